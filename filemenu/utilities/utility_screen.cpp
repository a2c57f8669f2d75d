/*
 * Runs the screen from which a user drops indexes, recovers, verifies or views one data file or a
 * group of files. The code typed or picked with F5 becomes a file id through UtilityFileCodeParse;
 * F10 enters UtilityProcess, which checks the id and the user's right, opens the status window,
 * runs the function and shows its end message. Codes and group membership come from g_copy, a
 * table loaded with the library and refreshed when the screen opens. What belongs to one screen
 * hangs on the form's controller, including the progress box that UtilityCancelPoll opens and
 * UtilityProcess closes after the run.
 */
#include "utilities/utility_screen.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/statuswin.h"
#include "core/users.h"
#include "lookups/filestatus_lookup.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/memory.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "utilities/filerecover.h"
#include "utilities/tranview.h"
#include "utilities/verify.h"

namespace {

enum UtilityField { kFieldFile = 1, kFieldDescription = 2, kFieldFunction = 3 };
constexpr char kScreenName[] = "RSUtilityScreen";
// The literal is split because a hex escape takes in the hex digits that follow it: in "\x01Drop"
// the D would become part of the number.
constexpr char kFunctions[] = "\x01" "Drop Indexes,Recover,Verify,Transaction Viewing";
constexpr char kButtonContinue[] = " Continue";
constexpr int kHelpScreen = 8950;
constexpr int kMsgRecovered = 1201;
constexpr int kMsgIndexesDropped = 1327;
constexpr int kMsgStopped = 1571;
constexpr int kMsgStopAsk = 1573;
constexpr int kOpOpen = -100;
constexpr int32_t kKeyNoRun = 0x1111;
constexpr int kFirstRight = 12;  // rights 12 to 15, one per function
// Function n selects 506 + n - 1, so recovery, function 2, takes 507.
constexpr int kStatusFirst = 506;
// The highest code, 97, is entry 102, so the table must reach at least that far.
constexpr int kMaxListedCode = 97;
constexpr int kFileEntryOffset = 5;  // code n is entry n + 5

// Null until loaded, and still null if the memory could not be had, so readers of
// FileStatusCopyEntries test it.
FileStatusEntry* g_copy = nullptr;

// The copy lives as long as the library is loaded.
struct CopyLifetime {
  CopyLifetime() { FileStatusCopyLoad(); }
  ~CopyLifetime() { FileStatusCopyFree(); }
  CopyLifetime(const CopyLifetime&) = delete;
  CopyLifetime& operator=(const CopyLifetime&) = delete;
};
const CopyLifetime g_lifetime;

class UtilityScreenState : public PkFormController {
 public:
  std::vector<FieldTableEntry> fields = FieldTableOf(UtilityFieldTable());
  TagForm form{};
  FileStatusEntry entry{};
  int box = 0;  // the "Completing current file" box while one is open

  FieldTableEntry* Fields() { return fields.data(); }
};

UtilityScreenState* Of(const TagForm* form) { return form ? PkController<UtilityScreenState>(form) : nullptr; }

// Six ids count down from kFileStatusGrandTotal: the total itself for all files, then one for each
// of the five groups.
bool IsGroup(int id) { return id <= kFileStatusGrandTotal && id > kFileStatusGrandTotal - 6; }

// The text field 1 shows for an entry: its group letter, else its code.
std::string UtilityFileCodeText(int fileId) {
  // The distance from the total is the place of the letter: kFileStatusGrandTotal - 2 shows the
  // third letter. UtilityFileCodeParse does the reverse.
  if (IsGroup(fileId)) return std::string(1, kUtilityGroupLetters[kFileStatusGrandTotal - fileId]);
  const FileStatusEntry* copy = FileStatusCopyEntries();
  for (int i = kFileStatusFirstFile; copy && copy[i].fileId != 0; ++i)
    if (copy[i].fileId == fileId) return std::to_string(i - kFileEntryOffset);
  return "";
}

int32_t UtilityStart(TagForm* form) {
  UtilityScreenState* s = Of(form);
  if (!s) return kPkEnd;
  PkFieldSet(s->Fields(), kFieldFile, "");
  PkFieldSet(s->Fields(), kFieldDescription, "");
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

// May be called whether or not a box was opened; the number goes back to 0 so that the same box is
// not closed twice.
void BoxClose(TagForm* form) {
  UtilityScreenState* s = Of(form);
  if (s && s->box > 0) PkProgressClose(s->box);
  if (s) s->box = 0;
}

bool OpenErrorStatus(int st) {
  return st == nx::kPermissionDenied || st == nx::kFileLocked || st == nx::kFileNotFound ||
         st == nx::kIncompatibleMode;
}

// A message with its "%s" and "%d" filled in, shown with " Continue".
void ContinueBoxFilled(int message, const std::string& text, int32_t number) {
  std::vector<std::string> lines;
  if (PkMessageLines(message, &lines) != 0 || lines.empty()) {
    UtilityContinueBox(message);
    return;
  }
  for (std::string& line : lines) {
    // The number goes in before the text, so a %d that happens to stand in the file name is left
    // alone. Only the first of each mark on a line is filled.
    if (size_t at = line.find("%d"); at != std::string::npos) line.replace(at, 2, std::to_string(number));
    if (size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, text);
  }
  PkMessageBox(lines, kButtonContinue, MsgHelpContext(message), kPkBoxPlain, nullptr);
}

void RecoverEndShow(const RecoverNotes& notes) {
  if (notes.rejects) {
    ContinueBoxFilled(kMsgRecoverRejects, notes.rejectFile, notes.rejects);
  } else {
    UtilityContinueBox(kMsgRecovered);
  }
  if (notes.noPeriods) UtilityContinueBox(kMsgRecoverNoPeriods);
}

std::string UserId() {
  const SharedState* st = SharedStateGet();
  return std::string(st->userId, strnlen(st->userId, sizeof st->userId));
}

// The run of one function under its status window.
int RunDropIndexes(TagForm* form, int fileId, int* cancel, int16_t* current) {
  if (IsGroup(fileId)) return UtilityGroupRun(form, fileId, kUtilityDropIndexes, current, cancel, 0);
  *current = int16_t(fileId);
  const char* description = UtilityFileDescription(fileId);
  StatusWindowSetText(0, 0, description ? description : "");
  return DropIndexes(form, fileId, cancel);
}

int RunRecover(TagForm* form, int fileId, int* cancel, int16_t* current, RecoverNotes* notes) {
  int result = 0;
  if (IsGroup(fileId)) {
    result = UtilityGroupRun(form, fileId, kUtilityRecover, current, cancel, 0, notes);
    FileStatusRecheck(0, nullptr);
  } else {
    *current = int16_t(fileId);
    const char* description = UtilityFileDescription(fileId);
    StatusWindowSetText(0, 0, description ? description : "");
    result = FileRecover(form, fileId, cancel, 0, notes);
    FileStatusRecheck(fileId, nullptr);
  }
  return result;
}

// Each family reports its own failures where they happen.
int RunVerify(TagForm* form, int fileId, int* cancel) {
  StatusWindowSetText(0, 0, "");
  StatusWindowSetText(1, 0, "");
  if (IsGroup(fileId)) return VerifyAllFiles(form, cancel);
  if (!FileIsCompanyFile(fileId)) return 0;
  const char* description = UtilityFileDescription(fileId);
  StatusWindowSetText(0, 0, description ? description : "");
  return VerifyFileDispatch(form, fileId, cancel);
}

FieldBindings UtilityBindings() {
  return {
      FieldUnbound(kFieldFile, "%-4s", kHelpScreen).OnExit(&UtilityFileCodeCheck),
      FieldUnbound(kFieldDescription, "%-39s").Display(),
      FieldUnbound(kFieldFunction, "%-19sm", kHelpScreen).Choices(kFunctions),
  };
}

}  // namespace

const FieldBindings& UtilityFieldTable() {
  static const FieldBindings table = UtilityBindings();
  return table;
}

void FileStatusCopyLoad() {
  if (g_copy) return;
  // The refresh in UtilityScreen writes into this same block, so FileStatusCount must not grow
  // while the library is loaded.
  g_copy = static_cast<FileStatusEntry*>(PkMemGet(size_t(FileStatusCount()), sizeof(FileStatusEntry)));
  if (g_copy) FileStatusCopy(g_copy);
}

void FileStatusCopyFree() {
  PkMemFree(g_copy);
  g_copy = nullptr;
}

const FileStatusEntry* FileStatusCopyEntries() { return g_copy; }

const char* UtilityFileDescription(int fileId) {
  FileStatusEntry entry{};
  if (!FileStatusGet(fileId, &entry)) return nullptr;
  return entry.description ? entry.description : "";
}

int UtilityFileCodeParse(const char* text) {
  if (!text) return 0;
  std::string t = text;
  // For a text of blanks both searches give npos: the first erase empties it, and npos + 1 wraps
  // to 0 for the second, which then has nothing to remove.
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  if (t.empty()) return 0;
  const FileStatusEntry* copy = FileStatusCopyEntries();
  // For "12" the first character is no letter, strtol gives 12 and entry 17 supplies the id. In
  // "12B" the number wins as well, but in "98B" 98 is out of range and the loop goes on to look at
  // the letter. A text starting with a letter outside the groups reads as 0 in strtol, so digits
  // behind it are not taken.
  for (size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (!std::isalpha(c)) {
      // The number is read before any letter is looked at.
      const long value = std::strtol(t.c_str(), nullptr, 10);
      if (value >= 1 && value <= kMaxListedCode && copy) return copy[value + kFileEntryOffset].fileId;
    }
    if (const char* hit = std::strchr(kUtilityGroupLetters, std::toupper(c)); hit && *hit)
      return kFileStatusGrandTotal - int(hit - kUtilityGroupLetters);
  }
  return 0;
}

int32_t UtilityFileCodeCheck(TagForm* form) {
  UtilityScreenState* s = Of(form);
  if (!s) return kPkStay;
  const int id = UtilityFileCodeParse(PkFieldText(s->Fields(), kFieldFile).c_str());
  if (id != 0 && FileStatusGet(id, &s->entry)) {
    const char* description = UtilityFileDescription(id);
    PkFieldSet(s->Fields(), kFieldDescription, description ? description : "");
    PkFieldRedisplay(s->Fields(), kFieldDescription);
    return kPkGoOn;
  }
  PkBeep();
  PkFieldSet(s->Fields(), kFieldFile, "");
  PkFieldRedisplay(s->Fields(), kFieldFile);
  return kPkStay;
}

int32_t UtilityFilePick(TagForm* form) {
  UtilityScreenState* s = Of(form);
  if (!s) return kPkStay;
  FileStatusEntry picked{};
  if (!FileStatusLookup(&picked, 10, 7, 10, 50)) return kPkStay;
  s->entry = picked;
  // The code is written in the form UtilityFileCodeParse reads back, since UtilityProcess takes
  // the file from the field and not from entry.
  PkFieldSet(s->Fields(), kFieldFile, UtilityFileCodeText(picked.fileId).c_str());
  const char* description = UtilityFileDescription(picked.fileId);
  PkFieldSet(s->Fields(), kFieldDescription, description ? description : "");
  PkFieldRedisplay(s->Fields(), 0);
  return kPkAccepted;
}

// False only tells the caller that there is no window to close; UtilityProcess runs the function
// all the same.
bool UtilityStatusOpen(int function, bool show) {
  const int width = function == kUtilityDropIndexes ? 58 : 50;
  if (StatusWindowOpen(kColorsSubEntry, -1, -1, 4, width, nullptr) != 0) return false;
  StatusWindowSelect(kStatusFirst + function - 1);
  // Fields count from 1 here but from 0 in StatusWindowSetText: slot 0 is the file, slots 1 and 2
  // of a recovery its record number and percent.
  std::vector<FieldTableEntry> slots = {FieldMake(1, 1, 2, "%-34s", 0, 0, kPkModeDisplay)};
  if (function == kUtilityRecover) {
    slots.push_back(FieldMake(2, 2, 10, "%6ld", 0, 0, kPkModeDisplay));
    slots.push_back(FieldMake(3, 2, 20, "%3ld", 0, 0, kPkModeDisplay));
  } else if (function == kUtilityVerify) {
    slots.push_back(FieldMake(2, 2, 2, "%-10s", 0, 0, kPkModeDisplay));
  }
  StatusWindowSetFields(slots.data(), unsigned(slots.size() * sizeof(FieldTableEntry)));
  if (show) StatusWindowShow(1);
  if (function == kUtilityRecover) {
    const int32_t zero = 0;
    StatusWindowSetText(0, 0, "");
    StatusWindowSetText(1, 0, &zero);
    StatusWindowSetText(2, 0, &zero);
  }
  return true;
}

int32_t UtilityProcess(TagForm* form) {
  UtilityScreenState* s = Of(form);
  if (!s) return kPkStay;
  // Moving back with Up or Shift-Tab must not start a run.
  if (form->lastKey == kPkKeyUp || form->lastKey == kPkKeyShiftTab || form->lastKey == kKeyNoRun) return kPkGoOn;
  const int function = PkChoiceGet(s->Fields(), kFieldFunction);
  const int fileId = UtilityFileCodeParse(PkFieldText(s->Fields(), kFieldFile).c_str());
  if (function < kUtilityDropIndexes || function > kUtilityViewing) return kPkStay;
  if (fileId == 0 || !FileStatusGet(fileId, &s->entry)) {
    PkBeep();
    PkFieldCursor(s->Fields(), kFieldFile);
    return kPkCursorPlaced;
  }
  if (!UserHasRight(kFirstRight + function - 1, 0, UserId().c_str(), 1)) return kPkStay;
  if (function == kUtilityVerify && !IsGroup(fileId) && !VerifyFileSupported(fileId, 1)) return kPkStay;
  if (function == kUtilityViewing) {
    TranViewFileDispatch(fileId);
    return kPkStay;
  }
  int cancel = 0;
  // Starts as the chosen id, but in a group run it ends as the file being worked on, so the error
  // below names that file and not the group.
  int16_t current = int16_t(fileId);
  RecoverNotes notes;
  const bool open = UtilityStatusOpen(function, true);
  int result = 0;
  if (function == kUtilityDropIndexes) {
    result = RunDropIndexes(form, fileId, &cancel, &current);
    BoxClose(form);
    // kKeyNotFound means that DropIndexes found no supplemental index, which leaves the file in
    // the same state as having dropped them.
    if (!cancel && (result == 0 || result == nx::kKeyNotFound)) UtilityContinueBox(kMsgIndexesDropped);
    if (OpenErrorStatus(result)) UtilityFileError(result, 1, kOpOpen, current, 0);
  } else if (function == kUtilityRecover) {
    result = RunRecover(form, fileId, &cancel, &current, &notes);
    BoxClose(form);
    if (result != 0) UtilityFileError(result, 1, kOpOpen, current, 0);
    else if (!cancel) RecoverEndShow(notes);
  } else {
    result = RunVerify(form, fileId, &cancel);
    BoxClose(form);
    if (result == 0 && !cancel) UtilityContinueBox(kMsgVerifyComplete);
  }
  if (cancel) UtilityContinueBox(kMsgStopped);
  if (open) StatusWindowClose();
  return kPkStay;
}

int UtilityGroupRun(TagForm* form, int groupId, int function, int16_t* current, int* cancel, int noPoll,
                    RecoverNotes* notes) {
  int none = 0;
  if (!cancel) cancel = &none;
  const FileStatusEntry* copy = FileStatusCopyEntries();
  if (!copy) return 0;
  // Group 2 is kFileStatusGrandTotal - 2 and reads groups[1]; group 0 takes the files without that
  // test.
  const int group = kFileStatusGrandTotal - groupId;  // 0 all, 1..5 the groups
  int result = 0;
  // The first status other than 0 ends the run, so current and result keep the file and the cause
  // of the failure.
  for (int i = kFileStatusFirstFile; copy[i].fileId != 0 && result == 0; ++i) {
    const FileStatusEntry& e = copy[i];
    if (group != 0 && !e.groups[group - 1]) continue;
    if (current) *current = e.fileId;
    if (StatusWindowHasHook()) {
      char name[kAuxPathSize] = {};
      StatusWindowSetText(0, 0, e.fileId > 0 ? FileName(e.fileId) : AuxFileName(e.fileId, name));
    } else {
      const char* description = UtilityFileDescription(e.fileId);
      StatusWindowSetText(0, 0, description ? description : "");
    }
    if (function == kUtilityDropIndexes) {
      result = DropIndexes(form, e.fileId, cancel);
      if (result == nx::kKeyNotFound) result = 0;
    } else {
      result = FileRecover(form, e.fileId, cancel, noPoll, notes);
      // In a group a missing file is passed over; for a single file UtilityProcess reports it.
      if (result == nx::kFileNotFound) result = 0;
    }
    if (*cancel) break;
  }
  return result;
}

int UtilityCancelPoll(TagForm* form, int* cancel) {
  // A stop already given is not asked about again. A new Yes is told only by the return value: the
  // caller must set *cancel itself.
  if (cancel && *cancel) return 1;
  PkMessagePump();
  if (!PkKeyPending()) return 0;
  if (PkKeyRead() == kPkKeyNone) return 0;
  // No is the first button and the preset, so only a Yes, choice 2, stops the run.
  int choice = 1;
  MsgAsk(kMsgStopAsk, kMsgOwnHelp, &choice, kButtonsNoYes);
  if (choice != 2) return 0;
  // A caller without a screen still gets its 1, only without the box. The box stays up until
  // BoxClose after the run.
  if (UtilityScreenState* s = Of(form)) {
    s->box = PkProgressOpen("", false);
    if (s->box > 0) {
      PkProgressText(s->box, 0, "Completing current file");
      PkProgressText(s->box, 1, "Please wait");
    }
  }
  return 1;
}

void UtilityFileError(int status, int flag, int operation, int fileId, int openMode) {
  char aux[kAuxPathSize] = {};
  const char* path = fileId > 0 ? FilePath(fileId) : AuxFilePath(fileId, aux, sizeof aux);
  MsgDbErrorPath(status, flag, operation, path, openMode);
}

void UtilityContinueBox(int message) {
  int choice = 1;
  MsgAsk(message, kMsgOwnHelp, &choice, kButtonContinue);
}

int UtilityScreen() {
  if (!FileStatusCheck(nullptr)) return 0;
  // The copy may date from the loading of the library, so it is read again; if that loading failed
  // it is tried once more.
  if (g_copy) FileStatusCopy(g_copy);
  else FileStatusCopyLoad();
  UtilityScreenState screen;
  TagForm& form = screen.form;
  // The handlers reach the screen through this pointer, so it must be set before the form runs.
  // screen is a local that lasts until the form has ended.
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.Fields(), kFieldFile)) {
    // Each early way out undoes what was done up to there: the session first, then the file
    // status.
    PkSessionEnd(&form);
    FileStatusRelease();
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kScreenName);
  if (PkWindowOpen(&form.window, 3, 4, 14, 76, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    FileStatusRelease();
    return 0;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Process, 0);
  ScreenKeyBind(&form.keys, kPkKeyF5, &UtilityFilePick);
  ScreenKeyBind(&form.keys, kPkKeyF10, &UtilityProcess);
  PkKeyFinish(&form.keys);
  form.startRoutine = &UtilityStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  FileStatusRelease();
  return 0;
}
