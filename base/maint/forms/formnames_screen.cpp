/*
 * Edits the stored form names and runs the edit, print, compile and copy keys on the files they
 * name. EditFormatNames builds a FormNamesScreen on its stack, hangs it on the form as controller
 * and runs the form; the key routines fetch it back with Of. Show copies the names from the record
 * to the fields, and Save checks them and writes them back under a record lock. The file keys take
 * the name under the cursor as it stands on the screen, saved or not. CopyFormKey runs a second
 * screen with its own controller inside the first.
 */
#include "maint/forms/formnames_screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
#include "core/filehandle.h"
#include "core/gnrl.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/users.h"
#include "lookups/flyfiles.h"
#include "maint/notes/noteeditor.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/formatpref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formvalues.h"
#include "reports/forms/outside.h"
#include "reptor/reptor.h"

namespace {

constexpr int kRightFormNames = 41;
constexpr int kHelpName = 486;
constexpr int kMsgNameInvalid = 845;
constexpr int kMsgLaserAsk = 1133;
constexpr int kMsgWhichFolder = 1135;
constexpr int kMsgTargetExists = 557;
constexpr int kMsgSourceMissing = 837;
constexpr int kMsgCopyFailed = 838;
constexpr int kMsgTargetFolderMissing = 839;
constexpr int kEditorLineLength = 140;
constexpr int kNameWidth = 8;
constexpr int kNarrowColumns = 80;
constexpr const char* kFormExtension = ".FMT";

// Indexed by field number less one, this gives the place in formNames: field 8 lands in slot 0,
// field 9 in slot 14. The values are 0 to 18 once each, so no two fields share a slot. Show and
// Save must go through the same table, or a save would move names between documents.
constexpr int kSlots[kFormNameFields] = {1, 2, 3, 4, 5, 6, 7, 0, 14, 15, 16, 17, 8, 9, 10, 13, 11, 12, 18};

std::string Trimmed(std::string s) {
  // On a text of blanks find_first_not_of gives npos, which min cuts to the length, so the whole
  // text goes. Tabs are kept.
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Upper(std::string s) {
  // Without the unsigned char cast, a character above 127 could reach toupper as a negative value,
  // which is undefined.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// State of one run of the screen. The form works on the entries of fields through the pointer F()
// gives, so the vector must not be resized once the template is loaded.
struct FormNamesScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(FormNamesFieldTable());
  FileHandle gnrl;
  // The caller's record, not owned here, so it must outlive the screen. Show reads into it and
  // Save replaces it after a good write.
  FormatPref* formats = nullptr;
  TransInfoPref info{};
  int copyFrom = 1;
  FieldTableEntry* F() { return fields.data(); }
};

FormNamesScreen* Of(TagForm* form) { return PkController<FormNamesScreen>(form); }

// The field's name, trimmed; empty after message 845 when it breaks the
// form-name rule.
std::string ValidName(FormNamesScreen* s, int field) {
  const std::string name = Trimmed(PkFieldText(s->F(), field));
  if (FormNameValid(name.c_str())) return name;
  MsgShow(kMsgNameInvalid, kMsgOwnHelp);
  return {};
}

std::string DataFile(const std::string& name, const char* extension) {
  char path[kFormPathSize] = {};
  // Empty means that no path could be made; EditKey and CompileKey stop on it.
  if (!FormNamePath(name.c_str(), extension, path, sizeof path)) return {};
  return path;
}

int32_t Show(TagForm* form) {
  FormNamesScreen* s = Of(form);
  if (!s) return kPkEnd;
  if (FormFormatsGet(s->gnrl.get(), s->formats) != 0) return kPkEnd;
  for (int f = 1; f <= kFormNameFields; ++f) {
    char* name = s->formats->formNames[kSlots[f - 1]];
    // Ends the name after eight characters even when the stored slot has no terminator there; the
    // slot must therefore be longer than eight bytes.
    name[kNameWidth] = 0;
    PkFieldSet(s->F(), f, name);
    PkFieldRedisplay(s->F(), f);
  }
  return kPkGoOn;
}

int32_t PickKey(TagForm* form) {
  FormNamesScreen* s = Of(form);
  if (!s) return kPkStay;
  char folder[kFormPathSize] = {};
  std::snprintf(folder, sizeof folder, "%s", DataPath());
  // folder goes in as the place to look and comes back holding the picked file's path.
  if (!FlyFiles(folder, "*.FMT", 5, 5, 10, 40)) return kPkStay;
  std::string picked = folder;
  // Without a slash rfind gives npos, and adding one wraps it to 0, so a bare name is kept whole.
  // "/data/INVOICE1.FMT" becomes "INVOICE1".
  picked = picked.substr(picked.rfind('/') + 1);
  picked = picked.substr(0, picked.rfind('.')).substr(0, kNameWidth);
  PkFieldSet(s->F(), PkFieldCurrent(form), picked.c_str());
  return kPkAccepted;
}

int32_t EditKey(TagForm* form) {
  FormNamesScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string name = ValidName(s, PkFieldCurrent(form));
  if (name.empty()) return kPkStay;
  // The editor works on the .TXT text, which CompileKey turns into the .LZR form; the .FMT file is
  // left alone.
  const std::string path = DataFile(name, ".TXT");
  if (path.empty()) return kPkStay;
  NoteEditorRun(2, 1, 20, 77, kEditorLineLength, nullptr, path.c_str(), 0);
  return kPkStay;
}

// A form of no document type prints wide when one of its lines would not
// fit 80 columns.
bool FormIsWide(const std::string& path) {
  // Binary mode leaves carriage returns and the old end-of-file mark 0x1a in the lines, so they
  // are stripped before measuring. A file that can't be opened yields no lines and counts as
  // narrow.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == 0x1a)) line.pop_back();
    // Exactly 80 characters still fit; 81 make the form wide.
    if (line.size() > size_t(kNarrowColumns)) return true;
  }
  return false;
}

int32_t PrintKey(TagForm* form) {
  FormNamesScreen* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  const std::string name = ValidName(s, field);
  if (name.empty()) return kPkStay;
  const std::string file = name + kFormExtension;
  // The document type comes from the field's position, not from the name typed in it. A field
  // without a type gives -1, which must not be used as an index into entries.
  const int type = FormNamesDocType(field);
  int laser = 0;
  int wide = 0;
  if (type >= 0) {
    const TransInfoEntry& e = s->info.entries[type];
    // The question comes up for print method 'C' alone: 1 prints as laser, 2 as an ordinary form,
    // and another answer prints nothing.
    if (e.printMethod == 'C') {
      int choice = 1;
      MsgAsk(kMsgLaserAsk, kMsgOwnHelp, &choice);
      if (choice != 1 && choice != 2) return kPkStay;
      laser = choice == 1 ? 1 : 0;
    }
    wide = e.width != 'N' ? 1 : 0;
  } else {
    wide = FormIsWide(DataFile(name, kFormExtension)) ? 1 : 0;
  }
  FormPrintCustom(laser, file.c_str(), wide);
  return kPkStay;
}

// The compiler's failure with its status; what it left is removed, so that
// no half-made laser form is printed on later.
void CompileFailed(const std::string& output, int status) {
  std::remove(output.c_str());
  FormBldFailedShow(status);
}

int32_t CompileKey(TagForm* form) {
  FormNamesScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string name = ValidName(s, PkFieldCurrent(form));
  if (name.empty()) return kPkStay;
  const std::string text = DataFile(name, ".TXT");
  const std::string output = DataFile(name, ".LZR");
  if (text.empty() || output.empty()) return kPkStay;
  TagForm status{};
  const bool shown = EntryWindowOpen(&status, {"RSMsgCompileFormat", 10, 20, 14, 60, 0, kColorsMessage});
  // Brings the status window onto the screen before the compile call holds up the program.
  PkScreenFlush();
  char printer[260] = {};
  VorReportGetDefaultPrinter(printer, sizeof printer);
  const int st = FormBldCompile(text.c_str(), output.c_str(), printer);
  // The status window goes before a failure is shown, so that the message doesn't appear on top of
  // it.
  if (shown) PkWindowClose(&status.window);
  // Both kinds of nonzero status remove the .LZR file, even one left by an earlier good compile. A
  // compiler that did not run gets no message here.
  if (st != 0 && st != kFormBldNotRun) CompileFailed(output, st);
  else if (st == kFormBldNotRun) std::remove(output.c_str());
  return kPkStay;
}

// Works on a copy read fresh under a lock, so parts of the record that have no field keep their
// stored values. The write follows the loop, so one bad name stops the whole save. The caller's
// record changes only once the write has succeeded.
int32_t Save(TagForm* form) {
  FormNamesScreen* s = Of(form);
  if (!s) return kPkStay;
  FormatPref stored{};
  if (GnrlRecordGet(nx::kLockSingleNoWait, s->gnrl.get(), sizeof stored, kPrefKeyFormat, &stored) != 0) return kPkStay;
  for (int f = 1; f <= kFormNameFields; ++f) {
    const std::string name = Trimmed(PkFieldText(s->F(), f));
    if (!FormNameValid(name.c_str()) || name.size() > size_t(kNameWidth)) {
      // The lock is given up before the message, so the record isn't held while the user reads it.
      NxUnlock(nx::kOpUnlockSingle, s->gnrl.get(), 0);
      MsgShow(kMsgNameInvalid, kMsgOwnHelp);
      PkFieldCursor(s->F(), f);
      return kPkCursorPlaced;
    }
    char* slot = stored.formNames[kSlots[f - 1]];
    // Clearing the full slot first leaves no tail of a longer old name and ends the new one with a
    // zero: "INV" over "INVOICE1" leaves "INV" and zeros.
    std::memset(slot, 0, sizeof stored.formNames[0]);
    std::memcpy(slot, name.data(), name.size());
  }
  const int st = NxWrite(nx::kOpUpdate, s->gnrl.get(), nullptr, &stored, sizeof stored);
  if (st != 0) {
    NxUnlock(nx::kOpUnlockSingle, s->gnrl.get(), 0);
    MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
    return kPkStay;
  }
  *s->formats = stored;
  return kPkEnd;
}

// ---- The form file copy ---------------------------------------------------------
struct CopyScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(FormCopyFieldTable());
  std::string start;
  // Holds zero bytes between its parts, so it must be filled with an explicit length. The dialog
  // gets a pointer into it, so it has to live as long as the dialog runs.
  std::string filter;
  FieldTableEntry* F() { return fields.data(); }
};

CopyScreen* CopyOf(TagForm* form) { return PkController<CopyScreen>(form); }

int32_t CopyShow(TagForm* form) {
  CopyScreen* s = CopyOf(form);
  if (!s) return kPkEnd;
  // Source and destination begin with the same path; the user then changes the destination.
  for (int f = 1; f <= 2; ++f) {
    PkFieldSet(s->F(), f, s->start.c_str());
    PkFieldRedisplay(s->F(), f);
  }
  return kPkGoOn;
}

// F5: the form files of the company's folder or the program's, in the
// run-time's file dialog.
int32_t CopyPick(TagForm* form) {
  CopyScreen* s = CopyOf(form);
  if (!s) return kPkStay;
  int choice = 1;
  MsgAsk(kMsgWhichFolder, kMsgOwnHelp, &choice);
  if (choice != 1 && choice != 2) return kPkStay;
  const std::string folder = choice == 1 ? DataPath() : BasePath();
  const int field = PkFieldCurrent(form);
  PkFileDialog dialog;
  dialog.title = field == 1 ? "Select source file" : "Select destination file";
  dialog.filter = s->filter.c_str();
  // A source has to exist already, while a destination may be a new name in an existing folder.
  dialog.flags = kPkFileHideReadOnly | kPkFilePathMustExist | (field == 1 ? kPkFileMustExist : 0u);
  dialog.folder = folder.c_str();
  char path[kFormPathSize] = {};
  if (!PkFileChoose(dialog, path, sizeof path)) return kPkStay;
  std::string picked = path;
  const size_t dot = picked.rfind('.');
  // The dot counts only when it lies past the first character of the file name: "/data/INV.FMT"
  // becomes "/data/INV", while "/co.1/INV" keeps the dot of its folder. CopyKey puts .FMT on
  // again.
  if (dot != std::string::npos && dot > picked.rfind('/') + 1) picked.erase(dot);
  PkFieldSet(s->F(), field, picked.c_str());
  return kPkAccepted;
}

std::string WithExtension(std::string path) {
  const size_t slash = path.rfind('/');
  // The search for a dot starts after the last slash, so "/co.1/INV" still gets .FMT, while
  // "INV.TXT" stays as typed.
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += kFormExtension;
  return path;
}

// Shows the message and puts the cursor on the field at fault. The result tells the form that the
// cursor is already placed.
int32_t CopyTo(CopyScreen* s, int field, int message) {
  MsgShow(message, kMsgOwnHelp);
  PkFieldCursor(s->F(), field);
  return kPkCursorPlaced;
}

int32_t CopyKey(TagForm* form) {
  CopyScreen* s = CopyOf(form);
  if (!s) return kPkStay;
  const std::string target = WithExtension(Trimmed(PkFieldText(s->F(), 2)));
  // PkFileExists gives 0 for a file that is there. An existing target is refused, so a copy
  // doesn't replace a form.
  if (PkFileExists(target.c_str()) == 0) return CopyTo(s, 2, kMsgTargetExists);
  const std::string source = WithExtension(Trimmed(PkFieldText(s->F(), 1)));
  if (PkFileExists(source.c_str()) != 0) return CopyTo(s, 1, kMsgSourceMissing);
  const size_t slash = target.rfind('/');
  // A bare name means the current folder. A target such as "/INV.FMT" leaves an empty folder, for
  // which the folder check is skipped.
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
  if (!folder.empty() && !PkFolderExists(folder.c_str())) return CopyTo(s, 2, kMsgTargetFolderMissing);
  // The copy's name follows the form-name rule, so that a form can name it.
  const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
  const size_t dot = file.rfind('.');
  // The extension may be in either case, so "inv.fmt" passes this half of the test, but "INV.TXT"
  // is refused.
  if (dot == std::string::npos || Upper(file.substr(dot)) != kFormExtension ||
      !FormNameValid(file.substr(0, dot).c_str()))
    return CopyTo(s, 2, kMsgNameInvalid);
  // The target is the first argument. The screen closes after this call even when the copy failed
  // and the message was shown.
  if (PkFileCopy(target.c_str(), source.c_str()) != 0) MsgShow(kMsgCopyFailed, kMsgOwnHelp);
  return kPkEnd;
}

int32_t CopyFormKey(TagForm* form) {
  FormNamesScreen* names = Of(form);
  if (!names) return kPkStay;
  CopyScreen screen;
  screen.form.controller = &screen;
  names->copyFrom = PkFieldCurrent(form);
  screen.start = std::string(DataPath());
  if (!screen.start.empty() && screen.start.back() != '/') screen.start += '/';
  screen.start += Trimmed(PkFieldText(names->F(), names->copyFrom));
  char filter[128];
  // The %c arguments put zero bytes between descriptions and patterns. The returned length, 44,
  // counts them, so assign keeps the whole list; a plain C string copy would stop after "Form file
  // (*.fmt)". The string's own terminator supplies the second zero at the end.
  const int n = std::snprintf(filter, sizeof filter, "Form file (*%s)%c*%s%cAll files (*.*)%c*.*%c", ".fmt", 0, ".fmt",
                              0, 0, 0);
  screen.filter.assign(filter, size_t(n));
  TagForm& f = screen.form;
  PkSessionStart(&f);
  if (PkTemplateLoad(&f, screen.F(), 1) &&
      EntryWindowOpen(&f, {"RSFormatFileCopy", 10, 2, 13, 77, kKeysLookup | kKeysF10Process, kColorsSubEntry})) {
    ScreenKeysInit(&f.keys, kKeysLookup | kKeysF10Process, 0);
    ScreenKeyBind(&f.keys, kPkKeyF5, &CopyPick);
    ScreenKeyBindNamed(&f.keys, kPkKeyF10, &CopyKey, "Copy", "Copy the Form File");
    for (int32_t key : {kPkKeyF2, kPkKeyF6, kPkKeyF8, kPkKeyF9}) PkKeyUnbind(&f.keys, key);
    PkKeyFinish(&f.keys);
    f.startRoutine = &CopyShow;
    EntryFormRunClose(&f);
  }
  // Runs even when the template or the window failed, to pair with PkSessionStart.
  PkSessionEnd(&f);
  return kPkStay;
}

FieldBindings NameBindings() {
  FieldBindings t;
  // The fields are bound to no memory: Show fills them and Save reads them back by number.
  for (int f = 1; f <= kFormNameFields; ++f) t.push_back(FieldUnbound(f, "%-8sC", kHelpName));
  return t;
}

}  // namespace

const FieldBindings& FormNamesFieldTable() {
  static const FieldBindings table = NameBindings();
  return table;
}

const FieldBindings& FormCopyFieldTable() {
  static const FieldBindings table = {FieldUnbound(1, "%-60s", kHelpName), FieldUnbound(2, "%-60s", kHelpName)};
  return table;
}

int FormNamesSlot(int field) { return field >= 1 && field <= kFormNameFields ? kSlots[field - 1] : -1; }

// Fields 1 to 6 carry the document type of the same number, and 8, 9 and 19 are mapped by name.
// The rest give -1, on which PrintKey measures the file instead.
int FormNamesDocType(int field) {
  if (field >= 1 && field <= 6) return field;
  if (field == 8) return kDocumentTypePackingList;
  if (field == 9) return kDocumentTypeCheckList;
  if (field == 19) return kDocumentTypeQuote;
  return -1;
}

// Returns 0 after a normal run, and also when formats is null or the file can't be opened; a user
// without the right gets kPkStay. The right is checked before the file is opened.
int EditFormatNames(int row, int column, void* formats, const void* transInfo) {
  if (!formats) return 0;
  if (!UserHasRight(kRightFormNames, 0, SignedOnUserId().c_str(), 1)) return kPkStay;
  FormNamesScreen screen;
  screen.form.controller = &screen;
  screen.formats = static_cast<FormatPref*>(formats);
  if (screen.gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll) != 0) return 0;
  // The caller's settings win, so PrintKey can follow values not yet saved; transInfo must then
  // point to a full TransInfoPref. Without it the stored record is read, and if that fails the
  // entries start out empty.
  if (transInfo) std::memcpy(&screen.info, transInfo, sizeof screen.info);
  else if (GnrlRecordGet(0, screen.gnrl.get(), sizeof screen.info, kPrefKeyTransInfo, &screen.info) != 0)
    screen.info = TransInfoPref{};
  // The window stays on the screen whatever the caller's place.
  const int top = std::clamp(row, 0, kPkLastWindowRow - 20);
  const int left = std::clamp(column, 0, kPkScreenColumns - 1 - 48);
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (PkTemplateLoad(&form, screen.F(), 1)) {
    // Hidden, but still filled by Show and written by Save, so the names in slots 16 and 17 are
    // carried through.
    PkFieldShow(screen.F(), 11, false);
    PkFieldShow(screen.F(), 12, false);
    if (EntryWindowOpen(&form, {"RSEditFormatNames", top, left, top + 20, left + 48, kKeysLookup | kKeysF10Save,
                                kColorsSubEntry})) {
      ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Save, 0);
      ScreenKeyBindNamed(&form.keys, kPkKeyShiftF3, &CopyFormKey, "Copy", "Copy a Form File");
      ScreenKeyBindNamed(&form.keys, kPkKeyF3, &EditKey, "Edit", "Edit the Form Text");
      ScreenKeyBind(&form.keys, kPkKeyF5, &PickKey);
      ScreenKeyBindNamed(&form.keys, kPkKeyF7, &PrintKey, "Print", "Print the Alignment Pattern");
      ScreenKeyBindNamed(&form.keys, kPkKeyShiftF4, &CompileKey, "Compile", "Compile the Laser Form");
      ScreenKeyBind(&form.keys, kPkKeyF10, &Save);
      for (int32_t key : {kPkKeyF6, kPkKeyF8}) PkKeyUnbind(&form.keys, key);
      PkKeyFinish(&form.keys);
      form.startRoutine = &Show;
      form.leaveRoutine = &ScreenLeaveRoutine;
      EntryFormRunClose(&form);
    }
  }
  PkSessionEnd(&form);
  return 0;
}
