// The in-place upgrades of releases 8.0 to 13.0: the lists of files, the work
// and old names, and the run over one record-manager transaction.
#include "convert/upgrade.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert/aftercommit.h"
#include "convert/convert_prefs.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesversion.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/progress.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "panelkit/memory.h"

namespace {

const int kList80[] = {43, 62, 29, 64, 22, 66, 5,  2,  19, 59, 18, 58, 32, 34, 39, 41, 31, 33,
                       38, 40, 56, 4,  7,  14, 17, 15, 3,  6,  26, 24, 27, 25, 11, 10, 52, 1};
const int kList100[] = {29, 14, 18, 16, 17, 15, 32, 41, 39, 34, 7,  4,  6,  3,  26, 24, 27, 25,
                        11, 10, 22, 66, 31, 40, 38, 33, 5,  2,  19, 59, 43, 58, 56, 64, 52, 1};
const int kList110[] = {29, 14, 18, 16, 17, 15, 32, 39, 41, 34, 7,  4,  6,  3,  26, 24, 27, 25,
                        11, 10, 22, 66, 31, 33, 38, 40, 2,  5,  19, 59, 43, 58, 56, 64, 52, 1};
const int kList120[] = {29, 14, 18, 16, 17, 15, 32, 41, 39, 34, 7,  4,  6,  3,  26,
                        24, 27, 25, 11, 10, 22, 66, 31, 40, 38, 33, 64, 43, 52, 1};
const int kList130[] = {29, 64, 43, 52, 1, 22};

std::string WithExtension(const std::string& path, const char* extension) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  const std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
  return stem + "." + extension;
}
std::string WorkName(const std::string& path) { return WithExtension(path, kUpgradeWorkExtension); }

// The notice of the users whose rights were all refused by the upgrade: the
// message, then their ids.
void RightsResetShow(const std::string& users) {
  if (users.empty()) return;
  FileHandle file;
  if (file.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return;
  char* list[kMsgListLines + 1] = {};
  int count = 0, width = 0;
  if (MsgReadLines(kMsgUpgradeRightsReset, file.get(), list, &width, &count, sizeof list) != 0) return;
  std::string line;
  // Ids that no longer fit the box are left off.
  auto flush = [&] {
    auto* text = line.empty() || count >= kMsgListLines ? nullptr : static_cast<char*>(PkMemGet(1, kMsgLineBlock));
    if (text) {
      std::snprintf(text, kMsgLineBlock, "%s", line.c_str());
      list[count++] = text;
      width = std::max(width, static_cast<int>(line.size()));
    }
    line.clear();
  };
  size_t at = 0;
  while (at < users.size()) {
    const size_t end = users.find('\n', at);
    const std::string id = users.substr(at, end - at);
    at = end == std::string::npos ? users.size() : end + 1;
    if (line.size() + id.size() + 2 > 70) flush();
    line += line.empty() ? "  " + id : ", " + id;
  }
  flush();
  MsgBoxShow(list, count, width, MsgHelpContext(kMsgUpgradeRightsReset), kMsgBoxPlain);
  MsgLinesFree(list);
}

// Fills the work copy of one listed file from the old file, inside the
// run's transaction; both are closed again. Failures are reported.
int FileConvert(int versionCode, int file, CProgress& progress) {
  const std::string path = FilePath(file);
  const std::string work = WorkName(path);
  int status = 0;
  if (file == kFileGnrl) {
    // The general file keeps every record no converter touches.
    status = NxCopy(path.c_str(), work.c_str(), 1);
    if (status != 0) {
      MsgDbError(status, 0, nx::kOpInsert, file, 0);
      return status;
    }
  } else if ((status = FileCreate(file, 0, nullptr, kUpgradeWorkExtension, nullptr)) != 0) {
    return status;  // reported by the creation
  }
  FileHandle fresh, old;
  status = fresh.OpenPath(work.c_str(), nx::kModeAccelerated, OpenReport::kAll);
  if (status == 0) status = old.OpenPath(path.c_str(), nx::kModeNormal, OpenReport::kAll);
  if (status != 0) return status;
  progress.Step();
  status = UpgradeFileConvert(versionCode, file, fresh.get(), old.get());
  // The version record goes with the records it describes: a run cut short
  // never leaves current files that still read as an older release.
  if (status == 0 && file == kFileGnrl) status = FilesVersionStamp(work.c_str(), fresh.get());
  if (status != 0) MsgDbError(status, 0, nx::kOpInsert, file, 0);
  return status;
}

// Puts the work copy in the old file's place, the old file kept under its
// release mark or deleted. This comes after every file is converted: the
// customers read the old general file's interface accounts.
int FileReplace(int versionCode, int file, bool deleteOld, CProgress& progress) {
  const std::string path = FilePath(file);
  const std::string kept = UpgradeOldName(versionCode, path);
  int status = deleteOld ? NxDelete(path.c_str()) : NxRename(path.c_str(), kept.c_str());
  if (status != 0) {
    MsgDbErrorPath(status, 0, -100, deleteOld ? path.c_str() : kept.c_str(), 0);
    return status;
  }
  status = NxRename(WorkName(path).c_str(), path.c_str());
  if (status != 0) {
    MsgDbErrorPath(status, 0, -100, path.c_str(), 0);
    return status;
  }
  if (versionCode != kUpgradeCode100) progress.Step();
  return 0;
}

int FilesUpgrade(int versionCode, bool deleteOld) {
  int count = 0;
  const int* list = UpgradeFileList(versionCode, &count);
  CProgress progress(kUpgradeProgressName, UpgradeProgressTotal(versionCode));
  for (int i = 0; i < count; ++i)
    if (int status = FileConvert(versionCode, list[i], progress)) return status;
  for (int i = 0; i < count; ++i)
    if (int status = FileReplace(versionCode, list[i], deleteOld, progress)) return status;
  return 0;
}

}  // namespace

bool UpgradeCodeIsInPlace(int versionCode) {
  return versionCode >= kUpgradeCode80 && versionCode <= kUpgradeCode130;
}

const int* UpgradeFileList(int versionCode, int* count) {
  auto give = [count](const int* list, size_t n) {
    *count = static_cast<int>(n);
    return list;
  };
  switch (versionCode) {
    case kUpgradeCode80:
    case kUpgradeCode90: return give(kList80, std::size(kList80));
    case kUpgradeCode100: return give(kList100, std::size(kList100));
    case kUpgradeCode110: return give(kList110, std::size(kList110));
    case kUpgradeCode120: return give(kList120, std::size(kList120));
    case kUpgradeCode130: return give(kList130, std::size(kList130));
    default: *count = 0; return nullptr;
  }
}

int UpgradeProgressTotal(int versionCode) {
  int count = 0;
  UpgradeFileList(versionCode, &count);
  return 2 * count;
}

int UpgradePrefRelease(int versionCode) {
  switch (versionCode) {
    case kUpgradeCode80: return kPrefRelease8;
    case kUpgradeCode90: return kPrefRelease9;
    case kUpgradeCode100: return kPrefRelease10;
    case kUpgradeCode110: return kPrefRelease11;
    case kUpgradeCode120: return kPrefRelease12;
    case kUpgradeCode130: return kPrefRelease13;
    default: return -1;
  }
}

std::string UpgradeOldName(int versionCode, const std::string& path) {
  if (versionCode < kUpgradeCode80 || versionCode > kUpgradeCodeCurrent) return path;
  return WithExtension(path, ("V" + std::to_string(versionCode - 2)).c_str());
}

int UpgradeRun(int versionCode, bool deleteOld) {
  if (!UpgradeCodeIsInPlace(versionCode)) return -1;
  UpgradeRightsResetClear();
  // What must follow the commit waits here, and is dropped with a failure.
  AfterCommitHold afterCommit;
  int status = 0;
  {
    // Reports met inside wait for the transaction's end: no box is shown
    // while the folder's other stations are held.
    HeldNotices held;
    const bool joined = NxInWriteTransaction() != 0;
    status = joined ? NxSavepoint() : NxBegin();
    if (status != 0) {
      MsgDbError(status, 0, -100, kFileGnrl, 0);
      return status;
    }
    status = FilesUpgrade(versionCode, deleteOld);
    if (status == 0) {
      // No password stays reversible once the records are current.
      const std::string users = UpgradeRightsResetUsers();
      AfterCommit([users] {
        PasswordsUpgrade();
        RightsResetShow(users);
      });
      // Form files of releases up to 11.0 carry plain blanks where the forms
      // now hold the byte 183.
      if (versionCode <= kUpgradeCode110) AfterCommit([] { FormFilesRewrite(); });
      status = joined ? NxSavepointRelease() : NxEnd();
      if (status != 0) MsgDbError(status, 0, -100, kFileGnrl, 0);
    } else {
      if (joined) NxSavepointRollback(); else NxAbort();
    }
  }
  if (status != 0) {
    UpgradeRightsResetClear();
    return status;
  }
  // Run now, or, in the caller's transaction, once the caller commits.
  afterCommit.Committed();
  return 0;
}

int Upgrade8(int versionCode, bool deleteOld) {
  return versionCode == kUpgradeCode80 || versionCode == kUpgradeCode90 ? UpgradeRun(versionCode, deleteOld) : -1;
}
int Upgrade10(bool deleteOld) { return UpgradeRun(kUpgradeCode100, deleteOld); }
int Upgrade11(bool deleteOld) { return UpgradeRun(kUpgradeCode110, deleteOld); }
int Upgrade12(bool deleteOld) { return UpgradeRun(kUpgradeCode120, deleteOld); }
int Upgrade13(bool deleteOld) { return UpgradeRun(kUpgradeCode130, deleteOld); }
