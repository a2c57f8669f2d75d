// The whole file is checked before anything is written, and everything is
// written in one transaction, so a refused or failed file leaves the books
// and the journal counter as they were. The file is held under an exclusive
// lock from the header read to the mark, so two stations opening the company
// at once import it once.
#include "import/gltransfer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dberrorline.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/sharedstate.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "import/gltransfer_parse.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/util.h"
#include "posting/ledger/journal.h"
#include "posting/register/checkreg.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"

namespace {

constexpr int kInterfaceSlotsChecked = 3;

// The error box: where in the file, then the message's lines or the
// record manager's report of a status.
void GLTransferError(int record, int field, int message, int status = 0, int file = 0, int operation = 0) {
  std::vector<std::string> lines;
  lines.push_back("Record No. " + std::to_string(record));
  lines.push_back("Field  No. " + std::to_string(field));
  int shown = message;
  if (status != 0) {
    lines.push_back(" " + DbErrorFirstLine(status, FilePath(file)));
    shown = DbStatusMessageNo(status);
    if (operation == -100 && (status == 85 || status == 94)) shown = 803;
  }
  std::vector<std::string> more;
  if (shown > 0 && PkMessageLines(shown, &more) == 0) lines.insert(lines.end(), more.begin(), more.end());
  std::vector<char*> list;
  for (std::string& l : lines) list.push_back(l.data());
  MsgBoxShow(list.data(), static_cast<int>(list.size()), 0, MsgHelpContext(shown), kMsgBoxPlain);
}

// The open transfer file, locked for this import.
class TransferFile {
 public:
  ~TransferFile() { Close(); }
  // 0 opened and locked; 1 another station holds it; -1 cannot be opened.
  int Open(const char* path) {
    path_ = path;
    fd_ = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd_ < 0) return -1;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return 1;
    // Renamed or replaced while we waited: what we hold is not the file.
    struct stat held {}, now {};
    if (::fstat(fd_, &held) != 0 || ::stat(path, &now) != 0 || held.st_ino != now.st_ino || held.st_dev != now.st_dev)
      return 1;
    return 0;
  }
  bool ReadAll(std::string* out) {
    out->clear();
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
      if (got < 0) return false;
      if (got == 0) return true;
      out->append(buffer, static_cast<size_t>(got));
      at += got;
    }
  }
  bool GLTransferMarkDone() {
    return ::pwrite(fd_, kGLXferDoneCount, kGLXferCountWidth, kGLXferCountColumn) == kGLXferCountWidth &&
           ::fsync(fd_) == 0;
  }
  // Moves the file out of the way of the next open; the new name, or empty.
  std::string SetAside() {
    const std::string aside = path_ + ".IMP";
    return ::rename(path_.c_str(), aside.c_str()) == 0 ? aside : std::string();
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

struct Interface {
  bool read = false;
  char accounts[kInterfaceSlotsChecked][11] = {};
};

Interface InterfaceRead() {
  Interface out;
  InterfacePref iface{};
  PrefReadMode mode;
  mode.report = false;
  if (PrefRead(0, &iface, mode) != 0) return out;
  out.read = true;
  for (int slot = 1; slot <= kInterfaceSlotsChecked; ++slot) std::memcpy(out.accounts[slot - 1], iface.accounts[slot], 11);
  return out;
}

// An unreadable "0Interface" counts every account as one of its slots.
bool ControlAccount(const Interface& iface, const char* account) {
  if (!iface.read) return true;
  for (const auto& slot : iface.accounts)
    if (slot[0] && std::strncmp(slot, account, 10) == 0) return true;
  return false;
}

struct Parsed {
  GLXferHeader header;
  std::vector<GLXferLine> lines;
};

// Reads and checks every detail line. False after its error box.
bool GLTransferValidate(const std::string& bytes, int16_t accounts, Parsed* parsed) {
  const GLXferForm form = parsed->header.form;
  size_t pos = 0;
  std::string record;
  int number = 1, field = 0;
  // The header's own record or line.
  if (GLTransferLineRead(bytes, form, &pos, &record) != 0) return false;
  if (form == GLXferForm::kChronotab) pos = kGLXferRecordBytes;
  const Interface iface = InterfaceRead();
  double debits = 0, credits = 0;
  for (;;) {
    if (form == GLXferForm::kChronotab && static_cast<int>(parsed->lines.size()) == parsed->header.count) break;
    const int read = GLTransferLineRead(bytes, form, &pos, &record);
    if (read == 1) break;
    ++number;
    if (read != 0) {
      GLTransferError(number, 0, read);
      return false;
    }
    GLXferLine line;
    if (int m = GLTransferDetailParse(record, form, &line, &field)) {
      GLTransferError(number, field, m);
      return false;
    }
    TagAccount account{};
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, line.account, sizeof line.account);
    const int st = NxRead(nx::kOpGetEqual, accounts, key, &account, sizeof account);
    if (st != 0) {
      if (st == nx::kKeyNotFound) GLTransferError(number, 1, kMsgGLXferAccountMissing);
      else GLTransferError(number, 1, 0, st, kAcctFile, nx::kOpGetEqual);
      return false;
    }
    if (line.side != 'D' && line.side != 'C') {
      GLTransferError(number, 3, kMsgGLXferLetter);
      return false;
    }
    if (account.accountClass != kAcctClassDetail) {
      GLTransferError(number, 1, kMsgGLXferAccountGroup);
      return false;
    }
    if (ControlAccount(iface, line.account)) {
      GLTransferError(number, 1, kMsgGLXferControlAccount);
      return false;
    }
    (line.side == 'D' ? debits : credits) += line.amount;
    parsed->lines.push_back(line);
  }
  if (form == GLXferForm::kChronotab && static_cast<int>(parsed->lines.size()) < parsed->header.count) {
    GLTransferError(number, 0, kMsgGLXferReadFailed);
    return false;
  }
  if (!PkEqual(debits, credits)) {
    GLTransferError(number, field, kMsgGLXferUnbalanced);
    return false;
  }
  return true;
}

// A failed insert, shown once the transaction has been undone: no box waits
// for a key while other stations' saves are held.
struct WriteFault {
  int record = 0, field = 0, status = 0, file = 0;
};

// Counter, lines, header and register entries, all or nothing.
bool WriteAll(const Parsed& parsed, int16_t journal, int16_t lines, int16_t headers, int box, TagGLHeader* out,
              WriteFault* fault) {
  TxnScope scope(kGLHeaderFile);
  if (scope.Begin() != 0) return false;
  TagGLHeader h{};
  std::memcpy(h.journalCode, parsed.header.source, kJournalCodeSize);
  char code[kJournalCodeSize + 1] = {};
  std::memcpy(code, parsed.header.source, kJournalCodeChars);
  if (JournalNextNumber(kJournalReserve, journal, code, h.transNumber) != 0) return false;
  h.transDate = parsed.header.date;
  std::memcpy(h.reference, parsed.header.reference, 10);
  h.postedFlag = kGLNotPosted;
  h.reversingFlag = kGLNotPosted;
  int16_t number = 0;
  if (box > 0) PkProgressRange(box, 0, static_cast<int32_t>(parsed.lines.size()));
  for (const GLXferLine& l : parsed.lines) {
    if (box > 0) PkProgressStep(box);
    TagLedgerDetail d{};
    std::memcpy(d.journalCode, h.journalCode, sizeof d.journalCode);
    std::memcpy(d.transNumber, h.transNumber, sizeof d.transNumber);
    d.lineNumber = ++number;
    std::memcpy(d.account, l.account, sizeof d.account);
    std::memcpy(d.description, l.description, sizeof d.description);
    d.side = l.side;
    d.amount = l.amount;
    d.date = h.transDate;
    if (l.side == 'D') h.total += l.amount;
    if (int st = NxWrite(nx::kOpInsert, lines, nullptr, &d, sizeof d)) {
      *fault = {number + 1, 0, st, kGLLineFile};
      return false;
    }
  }
  if (int st = NxWrite(nx::kOpInsert, headers, nullptr, &h, sizeof h)) {
    *fault = {1, 1, st, kGLHeaderFile};
    return false;
  }
  CBaseCheckReg reg;
  if (!reg.UpdateFromGLTran(h)) return false;
  if (scope.Commit() != 0) return false;
  *out = h;
  return true;
}

bool Write(const Parsed& parsed, int16_t journal, int16_t lines, int16_t headers, int box, TagGLHeader* out) {
  WriteFault fault;
  if (WriteAll(parsed, journal, lines, headers, box, out, &fault)) return true;
  if (fault.status != 0) GLTransferError(fault.record, fault.field, 0, fault.status, fault.file, nx::kOpInsert);
  return false;
}

}  // namespace

bool GLTransferImport(const char* path, bool afterOpen) {
  struct stat info {};
  if (afterOpen && ::stat(path, &info) != 0) return true;
  TransferFile file;
  const int opened = file.Open(path);
  if (opened < 0) {
    MsgShow(afterOpen ? kMsgGLXferOpenAfterOpen : kMsgGLXferCannotOpen, kMsgOwnHelp);
    return false;
  }
  // Another station is importing it: the file is its.
  if (opened > 0) {
    if (!afterOpen) MsgShow(kMsgGLXferBusy, kMsgOwnHelp);
    return true;
  }
  std::string bytes;
  if (!file.ReadAll(&bytes)) {
    GLTransferError(1, 0, kMsgGLXferReadFailed);
    return true;
  }
  Parsed parsed;
  const int headerFault = GLTransferHeaderRead(bytes, &parsed.header);
  if (afterOpen && (headerFault == kMsgGLXferDone || parsed.header.form != GLXferForm::kChronotab)) return true;
  if (headerFault != 0) {
    GLTransferError(1, 0, headerFault);
    return true;
  }
  PeriodInfo period{};
  if (PeriodInfoGet(kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent, parsed.header.date, &period) != 0)
    return true;
  if (!afterOpen) {
    int choice = 1;
    MsgAsk(kMsgGLXferAsk, kMsgOwnHelp, &choice, kButtonsYesNo);
    if (choice != 1) return true;
  }
  FileHandle accounts, lines, headers, journal;
  if (accounts.Open(kAcctFile, nx::kModeNormal, OpenReport::kAll) != 0 ||
      lines.Open(kGLLineFile, nx::kModeNormal, OpenReport::kAll) != 0 ||
      headers.Open(kGLHeaderFile, nx::kModeNormal, OpenReport::kAll) != 0 ||
      journal.Open(kJournalFile, nx::kModeNormal, OpenReport::kAll) != 0)
    return false;
  const int box = PkProgressOpen("RSMsgImportFiles", false);
  TagGLHeader written{};
  bool done = GLTransferValidate(bytes, accounts.get(), &parsed) &&
              Write(parsed, journal.get(), lines.get(), headers.get(), box, &written);
  if (box > 0) PkProgressClose(box);
  if (!done) return true;
  if (parsed.header.form == GLXferForm::kChronotab && !file.GLTransferMarkDone()) {
    // Never imported twice: out of the next open's way, and said so.
    const bool aside = !file.SetAside().empty();
    file.Close();
    MsgShow(aside ? kMsgGLXferNotMarked : kMsgGLXferNotMarkedKept, kMsgOwnHelp);
  }
  file.Close();
  int choice = 1;
  MsgAsk(kMsgImportDoneGL, 1, &choice, "\x01 Continue", nullptr, 0, 0, 0, 5);
  return true;
}

int ImportPendingGLTransfer() {
  if (!UserHasRight(kRightImportPending, 0, SharedStateGet()->userId, 0)) return 1;
  std::string path = DataPath();
  if (!path.empty() && path.back() != '/') path += '/';
  path += kGLXferFileName;
  return GLTransferImport(path.c_str(), true) ? 1 : 0;
}
