/*
 * Keeps the text notes that belong to records and to transactions. The free functions serve record
 * notes: the file name lives in the record, is made from its key on first use, and points into the
 * data folder. The classes serve transaction notes in a subfolder: a Form...Name method of a
 * derived class sets the name through NameSet, and the base class then edits, deletes or reads
 * that file. Reading needs NoteOpen first, then NoteReadFirst or NoteReadNext, with each line
 * fetched from NoteLine. Both families refuse names that could lead out of their folder.
 */
#include "maint/notes/notes.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/messages.h"
#include "maint/notes/noteeditor.h"
#include "maint/notes/texteditor.h"
#include "panelkit/files.h"
#include "panelkit/text.h"

namespace {

constexpr int kMsgNoteOpen = 827;
constexpr int kLedgerReceivables = 6;
constexpr const char* kNotesFolder = "NOTES";
constexpr const char* kNoteExt = ".ext";

// An empty data path stays empty, without a slash, so that names stay relative and do not start at
// the root.
std::string DataFolder() {
  std::string folder = DataPath();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A name read from a record names a file of the company folder only.
bool InFolder(const char* name) {
  return name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

// The text is shortened in place, which leaves the string's size unchanged. Building a new string
// from c_str() drops what follows the new end.
std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  PkTextNormalize(s.data(), kPkTrimSpace);
  return std::string(s.c_str());
}

}  // namespace

const char* NoteFileExt(int dataFile) {
  switch (dataFile) {
    case kFixedAssetFile: return ".FAS";
    case kCustomerFile: return ".CST";
    case kProductFile: return ".PRD";
    case kServiceFile: return ".SRV";
    case kSerialNumberFile: return ".SNM";
    case kSalesPersonFile: return ".SPR";
    case kVendorFile: return ".VND";
    default: return nullptr;
  }
}

// The result is 0 on each path; success shows only in name, which stays blank when no file could
// be made. A name that is already filled is left alone, so a record keeps its file. The buffer
// must hold kNoteNameSize bytes. Key "A/B" of a customer gives "A_B.CST", and "A_B-1.CST" if that
// is taken.
int NoteFileNameForm(char* name, const char* key, int dataFile) {
  if (!name || !PkTextIsBlank(name)) return 0;
  const char* ext = NoteFileExt(dataFile);
  std::string base = Trimmed(key);
  if (!ext || base.empty()) return 0;
  for (char& c : base) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(u < 128 && (std::isalnum(u) || c == '_' || c == '-'))) c = '_';
  }
  // Characters left for the base once the extension and the closing zero are counted. A numbered
  // candidate cuts the base further, by 2 for "-1" and by 3 for "-12", so the suffix always fits.
  const size_t room = static_cast<size_t>(kNoteNameSize - 1) - std::strlen(ext);
  const std::string folder = DataFolder();
  for (int n = 0; n < 1000; ++n) {
    std::string candidate;
    if (n == 0) {
      candidate = base.substr(0, room);
    } else {
      const std::string suffix = "-" + std::to_string(n);
      candidate = base.substr(0, room - suffix.size()) + suffix;
    }
    candidate += ext;
    const std::string path = folder + candidate;
    if (PkFileExists(path.c_str()) == 0) continue;
    // The empty file keeps the name for this record until its note is saved.
    int handle = -1;
    if (PkFileCreateNew(path.c_str(), &handle) != 0) {
      // The file appeared between the check and the create, so the next number is tried. Other
      // errors end the search and leave the name blank.
      if (errno == EEXIST) continue;
      return 0;
    }
    PkFileClose(handle);
    std::snprintf(name, kNoteNameSize, "%s", candidate.c_str());
    return 0;
  }
  return 0;
}

// Asks only if the file exists; PkFileExists gives 0 for that. The result is 0 whatever the user
// chooses, and the name in the record is not cleared here.
int NoteFileDeleteAsk(const char* name) {
  if (PkTextIsBlank(name) || !InFolder(name)) return 0;
  const std::string path = DataFolder() + Trimmed(name);
  if (PkFileExists(path.c_str()) != 0) return 0;
  int choice = 1;
  MsgAsk(kMsgNoteDelete, kMsgOwnHelp, &choice, kButtonsYesNo, nullptr, 0, 0, 0, 5);
  if (choice == 1) PkFileDelete(path.c_str());
  return 0;
}

int NoteFileEdit(char* name, const char* key, int dataFile) {
  if (!name) return 0;
  // Fills only a blank name. If it is still blank afterwards, for lack of a key or a known data
  // file, no editor opens.
  NoteFileNameForm(name, key, dataFile);
  if (PkTextIsBlank(name) || !InFolder(name)) return 0;
  const std::string path = DataFolder() + Trimmed(name);
  int handle = -1;
  NoteEditorRun(1, 0, 23, 79, 0, &handle, path.c_str(), 0);
  return 0;
}

int NoteFileDelete(const char* name) {
  if (PkTextIsBlank(name) || !InFolder(name)) return 0;
  const std::string path = DataFolder() + Trimmed(name);
  return PkFileDelete(path.c_str()) == 0 ? 1 : 0;
}

namespace ns_BASETRANCOMMENTS {

CBaseTranComments::CBaseTranComments() : notesFolder_{}, noteName_{}, line_{}, reader_(-1), open_(0) {
  std::string folder = DataFolder() + kNotesFolder;
  std::snprintf(notesFolder_, sizeof notesFolder_, "%s", folder.c_str());
}

CBaseTranComments::~CBaseTranComments() { NoteClose(); }

// The members start out closed because the assignment calls NoteClose, which looks at open_.
CBaseTranComments::CBaseTranComments(const CBaseTranComments& other)
    : notesFolder_{}, noteName_{}, line_{}, reader_(-1), open_(0) {
  *this = other;
}

// Copies folder, name and current line but not the reader: with a shared reader, both objects
// would close it. The copy must call NoteOpen itself.
CBaseTranComments& CBaseTranComments::operator=(const CBaseTranComments& other) {
  if (this == &other) return *this;
  NoteClose();
  std::memcpy(notesFolder_, other.notesFolder_, sizeof notesFolder_);
  std::memcpy(noteName_, other.noteName_, sizeof noteName_);
  std::memcpy(line_, other.line_, sizeof line_);
  return *this;
}

void CBaseTranComments::SetPath(char* folder) {
  std::memset(notesFolder_, 0, sizeof notesFolder_);
  std::snprintf(notesFolder_, sizeof notesFolder_, "%s", folder ? folder : "");
}

void CBaseTranComments::SetName(char* name) {
  std::memset(noteName_, 0, sizeof noteName_);
  std::snprintf(noteName_, sizeof noteName_, "%s", name ? name : "");
}

char* CBaseTranComments::NoteName() { return noteName_; }
char* CBaseTranComments::NoteLine() { return line_; }

// Creates the folder on first need, so the constructor and SetPath touch no disk.
bool CBaseTranComments::VerifyNotesDir() {
  if (PkTextIsBlank(notesFolder_)) return false;
  return PkFolderExists(notesFolder_) || PkFolderCreate(notesFolder_) == 0;
}

bool CBaseTranComments::NameUsable() const { return !PkTextIsBlank(noteName_) && InFolder(noteName_); }

// Trims before the extension is added, so that blanks padding the name do not end up in front of
// it. Name "AR1001" ends as "AR1001.ext". The caller's buffer must hold kNotePathSize bytes.
void CBaseTranComments::FormNoteName(char* path) {
  if (!path) return;
  std::string p = notesFolder_;
  if (!p.empty() && p.back() != '/') p += '/';
  p += noteName_;
  PkTextNormalize(p.data(), kPkTrimBoth);
  p = std::string(p.c_str()) + kNoteExt;
  std::snprintf(path, kNotePathSize, "%s", p.c_str());
}

bool CBaseTranComments::NoteExist() {
  if (!VerifyNotesDir() || !NameUsable()) return false;
  char path[kNotePathSize];
  FormNoteName(path);
  return PkFileExists(path) == 0;
}

bool CBaseTranComments::NoteOpen() {
  NoteClose();
  char path[kNotePathSize];
  FormNoteName(path);
  int reader = -1;
  // An unusable name counts as a missing file and gets the same message, without any attempt to
  // open it.
  const int rc = NameUsable() ? PkTextFileOpen(&reader, path, kNoteReadLength, 4096) : kPkTextMissing;
  if (rc != kPkTextOk) {
    MsgShow(kMsgNoteOpen, kMsgOwnHelp);
    return false;
  }
  reader_ = reader;
  open_ = 1;
  return true;
}

bool CBaseTranComments::NoteReadFirst() {
  if (!open_ || PkTextFileRewind(reader_) != kPkTextOk) return false;
  return NoteReadNext();
}

// On false, line_ keeps the last line read. The text goes through a local buffer, so a failed read
// cannot spoil it.
bool CBaseTranComments::NoteReadNext() {
  if (!open_) return false;
  char buffer[kNoteReadLength + 1] = {};
  if (PkTextFileReadLine(reader_, buffer) != kPkTextOk) return false;
  // The editor ends the file with a Ctrl+Z byte: the end of the note, not a
  // line to print.
  if (buffer[0] == 26 && buffer[1] == '\0') return false;
  std::memset(line_, 0, sizeof line_);
  std::snprintf(line_, sizeof line_, "%s", buffer);
  return true;
}

// May be called at any time, also twice: open_ decides whether there is a reader to close.
void CBaseTranComments::NoteClose() {
  if (open_) PkTextFileClose(reader_);
  reader_ = -1;
  open_ = 0;
}

bool CBaseTranComments::NoteEdit() {
  if (!VerifyNotesDir() || !NameUsable()) return false;
  char path[kNotePathSize];
  FormNoteName(path);
  int handle = -1;
  TextEditorRun(1, 0, 23, 79, 132, &handle, path, false, 0);
  return true;
}

// True also when there is no note or the user declines; false means only that the notes folder is
// not available.
bool CBaseTranComments::NoteDelete(bool ask) {
  if (!VerifyNotesDir()) return false;
  if (!NoteExist()) return true;
  char path[kNotePathSize];
  FormNoteName(path);
  if (ask) {
    int choice = 1;
    MsgAsk(kMsgNoteDelete, kMsgOwnHelp, &choice, kButtonsYesNo);
    if (choice != 1) return true;
  }
  PkFileDelete(path);
  return true;
}

// The name is cleared first, so after a false return NameUsable fails and the other methods refuse
// to work. Both parts are needed: "GJ" and "1001" give "GJ1001".
bool CBaseTranComments::NameSet(const char* first, const char* second) {
  std::memset(noteName_, 0, sizeof noteName_);
  const std::string a = Trimmed(first), b = Trimmed(second);
  if (a.empty() || b.empty()) return false;
  const std::string name = a + b;
  if (!InFolder(name.c_str())) return false;
  std::snprintf(noteName_, sizeof noteName_, "%s", name.c_str());
  return true;
}

CBaseGLTranComments::CBaseGLTranComments() = default;
CBaseGLTranComments::~CBaseGLTranComments() = default;

bool CBaseGLTranComments::FormGLNoteName(char* journalCode, char* transactionNumber) {
  return NameSet(journalCode, transactionNumber);
}

CBaseRPTranComments::CBaseRPTranComments(int ledger) : ledger_(ledger) {}
CBaseRPTranComments::~CBaseRPTranComments() = default;

bool CBaseRPTranComments::IsAr() { return ledger_ == kLedgerReceivables; }

bool CBaseRPTranComments::FormRPNoteName(char* transactionNumber) {
  // Each ledger other than kLedgerReceivables gets "AP". The prefix keeps equal transaction
  // numbers of the two ledgers in separate files.
  return NameSet(IsAr() ? "AR" : "AP", transactionNumber);
}

CBaseCashTranComments::CBaseCashTranComments() = default;
CBaseCashTranComments::~CBaseCashTranComments() = default;

bool CBaseCashTranComments::FormCashNoteName(char* transactionNumber) { return NameSet("CH", transactionNumber); }

}  // namespace ns_BASETRANCOMMENTS
