/*
 * Reads and updates keyed preference records in ZORGNRL. Most functions work on the caller's
 * handle and open the file for the call when it is 0, while GnrlRecordRead builds the path from
 * the shared state's company folder and opens it itself. A company record is changed on its way
 * out so that its logo path points into the images folder. The menu links need a system record
 * read this way and also a routine registered earlier through MenuEnableRoutineSet; without the
 * routine, no command is enabled.
 */
#include "core/gnrl.h"

#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/companypref_record.h"
#include "records/pref_record.h"
#include "records/setuppref_record.h"
#include "records/systempref_record.h"
#include "records/transinfoextpref_record.h"

namespace {

// Indexed by step, so the order matters: step 0 asks message 1289 and step 6 asks 1287, outside
// the run of the others. The number therefore cannot be computed from the step.
constexpr int kSetupStepMessages[kSetupSteps] = {1289, 1291, 1293, 1295, 1297, 1299, 1287};

MenuEnableRoutine g_menuEnable = nullptr;

// The button chosen (1 Yes, 2 No, 0 after Esc or when the message cannot be read).
int AskYesNo(int number, int screenArg1 = 0) {
  // MsgAsk takes the incoming value as the default button, so the 1 preselects Yes.
  int choice = 1;
  if (MsgAsk(number, kMsgOwnHelp, &choice, kButtonsYesNo, nullptr, 0, 0, 0, screenArg1, nullptr) != 0) return 0;
  return choice;
}

// ZORGNRL on the caller's handle, or opened here when the handle is 0: 0, or
// the open status (reported unless the file is missing).
int GnrlUse(FileHandle* file, int16_t handle) {
  return file->Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAllButMissing);
}

// The logo picture lives in the company's images folder whatever folder the
// record names.
void LogoRebase(CompanyRec* record) {
  char* logo = record->logoFile;
  // One byte longer than the field, because the stored name may fill the field with no NUL.
  char path[sizeof record->logoFile + 1];
  std::memcpy(path, logo, sizeof record->logoFile);
  path[sizeof record->logoFile] = 0;
  PkTextNormalize(path, kPkTrimBoth);
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  // A blank field, or a path ending in a separator, has no file name to move and stays as stored.
  if (!*name) return;
  std::string rebased = ImagesPath();
  if (!rebased.empty() && rebased.back() != '/') rebased += '/';
  rebased += name;
  if (rebased.size() >= sizeof record->logoFile) return;  // would be cut: keep it
  // The whole field is cleared first so that no tail of a longer old path remains. With an images
  // folder of /data/img, C:\art\logo.bmp becomes /data/img/logo.bmp.
  std::memset(logo, 0, sizeof record->logoFile);
  std::memcpy(logo, rebased.data(), rebased.size());
}

}  // namespace

// ---- Preference records ----------------------------------------------------

int GnrlRecordGet(int lockBias, int16_t handle, int16_t length, const char* key, void* buffer) {
  if (!key || !buffer || length <= 0) return nx::kInvalidOperation;
  int result = PrefRecordRead(handle, key, buffer, length, {.lockBias = static_cast<int16_t>(lockBias)});
  // The logo is touched only when the caller asked for at least a whole CompanyRec; with a shorter
  // buffer the copies below would run past its end.
  if (result == 0 && std::strncmp(key, kPrefKeyCompany, kPrefKeySize - 1) == 0 &&
      length >= static_cast<int16_t>(sizeof(CompanyRec))) {
    // The record goes through a local copy because buffer is untyped and may not be aligned for
    // CompanyRec.
    CompanyRec company;
    std::memcpy(&company, buffer, sizeof company);
    LogoRebase(&company);
    std::memcpy(buffer, &company, sizeof company);
  }
  return result;
}

int GnrlRecordRead(int16_t length, const char* key, void* buffer) {
  if (!key || !buffer || length <= 0) return nx::kInvalidOperation;
  std::string path = SharedStateGet()->companyFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += FileName(kFileGnrl);
  FileHandle file;
  if (int st = file.OpenPath(path.c_str())) return st;
  return PrefRecordRead(file.get(), key, buffer, length, {.report = false});
}

int TransInfoExtRead(int16_t handle, void* buffer) {
  TransInfoExtPref record{};
  FileHandle file;
  int result = GnrlUse(&file, handle);
  if (result == 0) {
    int st = PrefRead(file.get(), &record, {.reportMissingRecord = false});
    // A missing record is a normal first use: a default one is built, inserted and handed back.
    // Other read errors skip the insert, so a locked or damaged file is not taken for an empty
    // one.
    if (st == nx::kKeyNotFound) {
      std::memcpy(record.key, kPrefKeyTransInfoExt, sizeof record.key);
      for (uint16_t& copies : record.copies) copies = 1;
      st = NxWrite(nx::kOpInsert, file.get(), nullptr, &record, sizeof record);
      if (st) {
        MsgDbError(st, 1, nx::kOpInsert, kFileGnrl, 0);
        result = st;
      }
    } else if (st) {
      result = st;
    }
  }
  if (buffer) std::memcpy(buffer, &record, sizeof record);
  return result;
}
// ---- Set-up steps and sibling programs ---------------------------------------------

int SetupStepConfirm(int16_t handle, unsigned step) {
  // A step outside the record would write past its words.
  if (step >= static_cast<unsigned>(kSetupSteps)) return kPkStay;
  FileHandle file;
  if (GnrlUse(&file, handle)) return kPkStay;
  // The question comes before the read, so the record is not held in memory while the user decides
  // and the update writes back what was just read.
  int choice = AskYesNo(kSetupStepMessages[step]);
  SetupPref record;
  if (PrefRead(file.get(), &record, {.report = false}) != 0) return kPkStay;
  // No, Esc and an unreadable message all store 0, so a step marked done earlier is cleared again.
  // The other steps go back as they were read.
  record.stepDone[step] = choice == 1 ? 1 : 0;
  int16_t st = NxWrite(nx::kOpUpdate, file.get(), nullptr, &record, sizeof record);
  if (st) {
    MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
    return kPkStay;
  }
  return 0;
}

MenuEnableRoutine MenuEnableRoutineSet(MenuEnableRoutine routine) {
  MenuEnableRoutine previous = g_menuEnable;
  g_menuEnable = routine;
  return previous;
}

int ModuleLinkMenusEnable() {
  struct Link {
    int slot;
    const char* program;
    int command;
  };
  // The slots do not follow the command numbers: 702 looks in folder 2 and 703 in folder 1.
  static constexpr Link kLinks[] = {
      {0, "KYP14.EXE", 701}, {2, "KYQE14.EXE", 702}, {1, "KYQS14.EXE", 703}, {4, "KYJC13.EXE", 704}};
  TagSystemPref record;
  if (int st = GnrlRecordRead(sizeof record, kPrefKeySystem, &record)) return st;
  int result = 0;
  for (const Link& link : kLinks) {
    char folder[sizeof record.linkedFolders[0] + 1];
    std::memcpy(folder, record.linkedFolders[link.slot], sizeof record.linkedFolders[0]);
    folder[sizeof folder - 1] = 0;
    PkTextNormalize(folder, kPkTrimBoth);
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += link.program;
    // PkFileExists gives 0 for a file that is there, so a nonzero result leaves that command alone
    // and the loop goes on to the next link.
    result = PkFileExists(path.c_str());
    if (result == 0) result = g_menuEnable ? g_menuEnable(link.command) : 0;
  }
  return result;
}
