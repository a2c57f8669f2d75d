// The conversion engine: the checks that refuse a run before anything is
// made, the in-place road of 8.0 to 13.0 data and the file-by-file road of
// older data, each in one record-manager transaction.
#include "convert/convert_run.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company/companycreate.h"
#include "company/newcompany_prefs.h"
#include "convert/aftercommit.h"
#include "convert/convert.h"
#include "convert/convert_layoutrecs.h"
#include "convert/convert_layouts.h"
#include "convert/upgrade.h"
#include "core/codekeys.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/progress.h"
#include "core/sharedstate.h"
#include "core/statuswin.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "panelkit/memory.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/billing_calc.h"
#include "posting/openitems/oihelpers.h"
#include "records/doc_record.h"
#include "records/passwordspref_record.h"
#include "records/systempref_record.h"
#include "records/user_record.h"
#include "utilities/filerecover.h"
#include "utilities/utility_screen.h"

namespace {

// Release code of the data being converted, shared by the whole run: ConvertVersionSet must store
// it before FileConvertRun, which picks its road by it, and before ConvertCreateMissingFiles,
// which reads it again to decide on the weight unit file.
int g_versionCode = 0;

constexpr int16_t kOpenNew = nx::kModeAccelerated;
constexpr int16_t kOpenOld = nx::kModeNormal;
constexpr int kOpOpen = -100;
constexpr int kSecurityOption = 16;  // "0System": user security
constexpr int kRightsMapSize = 65;
// The map record holds a 16-bit right number at byte 49 and 16-bit levels from byte 53, one per
// password entry. Entry 0 reads bytes 53 and 54, and entry 5 reads bytes 63 and 64, the last of
// the 65, so an index above 5 would read past the map.
constexpr int kRightsMapIndexAt = 49;
constexpr int kRightsMapLevelsAt = 53;
constexpr int kPurchaseKind = 1;

// Report files, never made by a conversion.
bool IsReportFile(int f) { return f == 44 || f == 45 || f == 46 || f == 49 || f == 50 || f == 51; }
// Files the file-by-file loop passes over: the report files, the purchase
// files the order steps fill, and files no older release kept.
bool LoopSkips(int f) {
  return IsReportFile(f) || f == kDocOrderLineFile || f == kDocOrderHeaderFile || f == 62 || f == 63 || f == 64 ||
         f == 65;
}
// Files made empty: histories, serial numbers, and the cash lines that the
// cash headers' step fills.
bool StaysEmpty(int f) { return f == 17 || f == 19 || f == 20 || f == 54 || f == 55 || f == 59 || f == 60; }

// A null or empty folder gives the bare name, and a slash is added only when the folder lacks one:
// "data" and "data/" both lead to "data/NAME".
std::string InFolder(const char* folder, const char* name) {
  std::string dir = folder ? folder : "";
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + name;
}
// DataPath() is asked at each call, so the older files are looked for in whatever folder PathsSet
// chose last. FileConvertRun therefore sets the paths before anything here uses an older path.
std::string OldPath(const char* name) { return InFolder(DataPath(), name); }
std::string OldPath(int file) { return OldPath(FileNameOld(file)); }

// The converter number of a data file's step, 0 for a file left empty.
int StepExport(int f) {
  // The result is the number FileStep hands to ConvertExportRun. Several files share one
  // converter, which can tell them apart by call.fileNumber. A 0 also takes the file out of the
  // loop and out of the checks made before the run, so a new case here changes all three.
  switch (f) {
    case 1: return 3;
    case 2: case 5: return 59;
    case 3: case 6: case 23: case 24: case 25: case 26: case 35: case 47: case 57: return 13;
    case 4: case 7: return 82;
    case 8: return 30;
    case 9: return 35;
    case 10: return 6;
    case 11: return 7;
    case 12: case 37: return 28;
    case 13: return 14;
    case 14: return 22;
    case 15: return 25;
    case 16: case 18: return 26;
    case 21: case 28: case 61: return 4;
    case 22: case 66: return 31;
    case 27: return 36;
    case 29: return 38;
    case 30: return 47;
    case 31: case 33: case 40: return 19;
    case 32: case 34: case 41: return 16;
    case 36: return 61;
    case 42: return 62;
    case 43: return 63;
    case 48: return 67;
    case 52: return 84;
    case 53: return 86;
    case 56: return 89;
    case 58: return 91;
    default: return 0;
  }
}

// Closes the handles of a file set on every way out.
struct SlotsClosed {
  // Only a pointer is kept, so the handle array must be declared before this object and outlive
  // it. Since the handles are read at destruction, files opened into the array after the closer
  // was made are closed too.
  int16_t* slots;
  ~SlotsClosed() { FilesClose(slots); }
};

struct NoteFile {
  const char* name;
  int file;
};
constexpr NoteFile kNoteFiles[] = {{"XA43ASSN.DB", kFixedAssetFile}, {"XA43CUSN.DB", kCustomerFile},
                                   {"XA43PRON.DB", kProductFile},    {"XA43SERN.DB", kServiceFile},
                                   {"XA43VENN.DB", kVendorFile}};

// A message followed by one line of its own (a file name).
void MessageWithLine(int number, const std::string& extra) {
  // Without the message file no box appears and the caller simply goes on. The extra line is
  // dropped when the message already fills the list; otherwise its block goes into the list so
  // that MsgLinesFree releases it with the message's own lines. The array's additional entry keeps
  // a null after a full list.
  FileHandle file;
  if (file.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return;
  char* list[kMsgListLines + 1] = {};
  int count = 0, width = 0;
  if (MsgReadLines(number, file.get(), list, &width, &count, sizeof list) != 0) return;
  if (count < kMsgListLines) {
    if (auto* text = static_cast<char*>(PkMemGet(1, kMsgLineBlock))) {
      std::snprintf(text, kMsgLineBlock, "  %s", extra.c_str());
      list[count++] = text;
    }
  }
  MsgBoxShow(list, count, width, MsgHelpContext(number), kMsgBoxPlain);
  MsgLinesFree(list);
}

// Opens data file N (its current path) into one slot and the older file at
// oldPath into another. Failures are reported; the status is returned.
int OpenPair(int16_t* slots, int newSlot, int newFile, int oldSlot, const std::string& oldPath) {
  // When the second open fails, the first handle stays in its slot: closing is left to the caller,
  // which must run FilesClose on the array whatever the status.
  int st = NxOpen(&slots[newSlot], FilePath(newFile), kOpenNew);
  if (st != 0) {
    MsgDbError(st, 0, kOpOpen, newFile, kOpenNew);
    return st;
  }
  st = NxOpen(&slots[oldSlot], oldPath.c_str(), kOpenOld);
  if (st != 0) MsgDbErrorPath(st, 0, kOpOpen, oldPath.c_str(), kOpenOld);
  return st;
}
int OpenOld(int16_t* slot, int file, int reportFile) {
  const std::string path = OldPath(file);
  const int st = NxOpen(slot, path.c_str(), kOpenOld);
  if (st != 0) MsgDbError(st, 0, kOpOpen, reportFile, kOpenOld);
  return st;
}

// One file's step of the file-by-file conversion: its older file (and the
// extra files of the step) opened, its converter run, everything closed.
int FileStep(int f, const PeriodsPref* periods) {
  // Slot use is a convention shared with the converters: 0 is the new file and 1 its older one, 2
  // and 3 hold an extra pair (or 2 alone a single extra file), and 6 the older tax file. The array
  // starts as zeros so that unused slots hold no handle when the closer runs.
  int16_t slots[kConvertSlotCount] = {};
  const SlotsClosed closer{slots};
  if (int st = OpenPair(slots, 0, f, 1, OldPath(f))) return st;
  ConvertCall call;
  call.periods = periods;
  call.fileNumber = f;
  int st = 0;
  switch (f) {
    case 4:
    case 7: {
      const int items = f == 4 ? kOIFilePayables : kOIFileReceivables;
      if ((st = OpenPair(slots, 2, items, 3, OldPath(items)))) return st;
      call.openItemFile = items;
      break;
    }
    case 10:
      if ((st = OpenOld(&slots[2], kAssemblyHeaderFile, kAssemblyHeaderFile))) return st;
      break;
    case 31:
    case 33:
    case 40: {
      const int headers = f == 31 ? kDocInvoiceHeaderFile : f == 33 ? kDocRecurringHeaderFile
                                                                    : kDocReceivingHeaderFile;
      if ((st = OpenOld(&slots[2], headers, headers))) return st;
      // The receiving lines' converter is given the header file's number instead of 40, unlike the
      // steps of 31 and 33, which keep their own.
      if (f == 40) call.fileNumber = kDocReceivingHeaderFile;
      break;
    }
    case 32:
    case 41: {
      const int items = f == 32 ? kOIFileReceivables : kOIFilePayables;
      if ((st = OpenPair(slots, 2, items, 3, OldPath(items)))) return st;
      if ((st = OpenOld(&slots[6], kTaxFile, kTaxFile))) return st;
      call.openItemFile = items;
      break;
    }
    case 34: call.openItemFile = kOIFileReceivables; break;
    case 48:
      if ((st = NxOpen(&slots[2], FilePath(kReportDetailFile), kOpenNew))) {
        MsgDbError(st, 0, kOpOpen, kReportDetailFile, kOpenNew);
        return st;
      }
      break;
    default: break;
  }
  // The call gets copies of the handles; the slots array still owns them and closes them on
  // return, so a converter must not keep one.
  std::memcpy(call.slot, slots, sizeof slots);
  st = ConvertExportRun(StepExport(f), call);
  // Files below 29 are converted with the periods read from the older general file, later ones
  // with the record read back here. The write through the const pointer is allowed because the
  // object is FileByFile's own non-const variable, and it reaches every later step.
  if (st == 0 && f == kFileGnrl) {
    // Later steps turn dates into periods by the converted record.
    st = PrefRead(slots[0], kPrefKeyPeriods, const_cast<PeriodsPref*>(periods));
  } else if (st == 0 && f == kCashHeaderFile) {
    // The cash lines go with their headers and the open items they pay.
    int16_t lines[kConvertSlotCount] = {};
    // The loop passes over the cash line file itself, so this is where it is filled. It needs the
    // new cash headers still open in slots[0], and the new and older open items of both kinds; a
    // failed open skips the rest, but the second array is closed either way.
    st = OpenPair(lines, 0, kCashLineFile, 1, OldPath(kCashLineFile));
    if (st == 0) st = OpenPair(lines, 2, kOIFilePayables, 3, OldPath(kOIFilePayables));
    if (st == 0) st = OpenPair(lines, 4, kOIFileReceivables, 5, OldPath(kOIFileReceivables));
    if (st == 0) {
      ConvertCall cash;
      std::memcpy(cash.slot, lines, sizeof lines);
      cash.headers = slots[0];
      cash.periods = periods;
      cash.fileNumber = kCashLineFile;
      st = ConvertExportRun(24, cash);
    }
    FilesClose(lines);
  }
  if (st != 0) MsgDbError(st, 0, nx::kOpInsert, f, 0);
  return st;
}

// A file that NxExists does not find counts as deleted, so optional older files need no test of
// their own before the call.
int Deleted(const std::string& path) {
  if (NxExists(path.c_str()) != 0) return 0;
  const int st = NxDelete(path.c_str());
  if (st != 0) MsgDbErrorPath(st, 0, -100, path.c_str(), 0);
  return st;
}

// The steps of the older data, inside the run's transaction.
int FileByFile(bool deleteOld, bool* unprotected) {
  PeriodsPref periods{};
  ConvertOldPeriodsRead(&periods);
  // The new files must exist before the loop, because OpenPair opens its first file and does not
  // create it.
  if (int st = ConvertCreateMissingFiles()) return st;
  for (int f = 1; f <= 101; ++f) {
    // Files of later releases have no older file: they stay empty.
    if (!FileIsCompanyFile(f) || LoopSkips(f) || StaysEmpty(f) || StepExport(f) == 0) continue;
    // The fixed asset file is the one older file that may be absent; FileByFileMayStart lets the
    // same absence pass, so both places must agree.
    if (f == kFixedAssetFile && NxExists(OldPath(f).c_str()) != 0) continue;
    if (int st = FileStep(f, &periods)) return st;
    // The older open item files are read by several steps (4, 7, 32, 41 and the cash headers), so
    // they are kept until the loop is over and deleted near the end of this function. Deleting
    // them after their first use would make a later OpenPair fail.
    if (deleteOld && f != kOIFilePayables && f != kOIFileReceivables) {
      if (int st = Deleted(OldPath(f))) return st;
      if (f == kCashHeaderFile)
        if (int st = Deleted(OldPath(kCashLineFile))) return st;
    }
  }
  // Note files are optional and go into files that the loop has already filled, so this pass has
  // to follow it.
  for (const NoteFile& n : kNoteFiles) {
    const std::string path = OldPath(n.name);
    if (NxExists(path.c_str()) != 0) continue;
    int16_t slots[kConvertSlotCount] = {};
    int st = OpenPair(slots, 0, n.file, 1, path);
    if (st == 0) st = ConvertNoteFileNames(slots[0], slots[1], n.file);
    FilesClose(slots);
    if (st != 0) {
      MsgDbError(st, 0, nx::kOpUpdate, n.file, 0);
      return st;
    }
    if (deleteOld)
      if ((st = Deleted(path))) return st;
  }
  if (int st = ConvertCreateMissingFiles()) return st;
  if (deleteOld) {
    for (const std::string& path : {OldPath(kOIFileReceivables), OldPath(kOIFilePayables), OldPath("XA43FCHG.DB")})
      if (int st = Deleted(path)) return st;
  }
  // ConvertUsers answers 1 for success and 0 for failure, the reverse of the status functions
  // around it, so its failure becomes -1 to stop the run before the commit.
  if (!ConvertUsers(unprotected)) return -1;
  return ConvertPurchaseLines();
}

// The older files a file-by-file run reads, for the checks before it.
std::vector<std::string> OlderFilesRead() {
  // The filter matches that of the loop in FileByFile and must change with it, or a run could
  // start and then fail on an older file that was not checked. The cash lines are added by hand
  // because StaysEmpty takes them out while their headers' step still reads them.
  std::vector<std::string> out;
  for (int f = 1; f <= 101; ++f)
    if (FileIsCompanyFile(f) && !LoopSkips(f) && !StaysEmpty(f) && StepExport(f) != 0) out.push_back(OldPath(f));
  out.push_back(OldPath(kCashLineFile));
  return out;
}

// Whether a file-by-file run may start: none of the files it makes is there
// already, and every older file it reads is one the record manager keeps.
bool FileByFileMayStart() {
  for (int f = 1; f <= 101; ++f) {
    // Report files and the item detail file may already be there, as they do not show that the
    // folder holds converted data.
    if (!FileIsCompanyFile(f) || IsReportFile(f) || f == kFileItemDetail) continue;
    if (NxExists(FilePath(f)) == 0) {
      MessageWithLine(kMsgConvertFileThere, FileName(f));
      return false;
    }
  }
  for (const std::string& path : OlderFilesRead()) {
    const int st = NxExists(path.c_str());
    if (st == nx::kNotRecordManagerFile) {
      MessageWithLine(kMsgConvertNotReadable, path.substr(path.find_last_of('/') + 1));
      return false;
    }
    // Any other failing status is reported as file not found, whatever it was. Only the fixed
    // asset file may fail here without refusing the run.
    if (st != 0 && path != OldPath(kFixedAssetFile)) {
      MsgDbErrorPath(nx::kFileNotFound, 0, kOpOpen, path.c_str(), kOpenOld);
      return false;
    }
  }
  return true;
}

// The path block pointed at the converted folder, and handed back.
struct PathBlockScope {
  // Construct it after PathsSet has pointed the data path at the converted folder. The former
  // block comes back on every return, whereas the paths set by PathsSet stay changed.
  PathBlock saved{};
  PathBlockScope() {
    NxGetPathBlock(&saved);
    PathBlock block{};
    PathBlockBuild(&block);
    NxSetPathBlock(&block);
  }
  ~PathBlockScope() { NxSetPathBlock(&saved); }
};

// The company's files recovered once the run is committed. The base
// folder's program-wide files are not the conversion's: every station holds
// them open, and the Open Company list that may have started this run holds
// the company list.
void RecoverCompanyFiles() {
  const bool open = UtilityStatusOpen(kUtilityRecover, !StatusWindowHasHook());
  int cancel = 0;
  for (int f = 1; f <= 101 && !cancel; ++f) {
    if (!FileIsCompanyFile(f)) continue;
    StatusWindowSetText(0, 0, FileName(f));
    const int st = FileRecover(nullptr, f, &cancel, 1);
    // A missing file is passed over, while any other failure ends the whole pass; only the
    // permission, lock and mode conflicts are shown here. The outcome is not returned: the data is
    // already committed, so FileConvertRun still gives 0.
    if (st == 0 || st == nx::kFileNotFound) continue;
    if (st == nx::kPermissionDenied || st == nx::kFileLocked || st == nx::kIncompatibleMode)
      UtilityFileError(st, 1, kOpOpen, f, 0);
    break;
  }
  if (open) StatusWindowClose();
}

// Every early return leaves before txn.Commit() and afterCommit.Committed(). The hold is declared
// before the transaction and so is destroyed after it, which means the transaction has ended by
// the time the hold goes.
int InPlace(int code, bool deleteOld) {
  // One transaction from the first file to the version stamp: a run cut
  // short anywhere leaves the older company whole, to be converted again.
  // The upgrade's form files and password hashes wait for its commit.
  AfterCommitHold afterCommit;
  TxnScope txn(kFileGnrl);
  if (int st = txn.Begin()) return st;
  // Older releases stored codes as typed: the next open gives them their key form.
  if (int st = ShortCodesKeyFormOwed()) return st;
  if (int st = ConvertCreateMissingFiles()) return st;
  if (code < kUpgradeCode120 && !UDFSetupInitCompany(DataPath())) return 2;
  if (int st = UpgradeRun(code, deleteOld)) return st;
  // The two code tests leave a gap: up to kUpgradeCode110 the open invoice headers are built, from
  // kUpgradeCode120 the posted flag is copied from headers to lines, and a code between them gets
  // neither.
  if (code <= kUpgradeCode110) {
    if (int st = OpenInvHeadersBuild(DataPath())) return st;
  }
  if (code >= kUpgradeCode120) {
    if (int st = ConvertCopyHeaderFlag(kDocInvoiceHeaderFile, kDocInvoiceLineFile)) return st;
    if (int st = ConvertCopyHeaderFlag(kDocReceivingHeaderFile, kDocReceivingLineFile)) return st;
  }
  int stamp = 0;
  // The stamp comes last, so the new version is recorded only after every conversion step has
  // returned success. A failure that leaves stamp at 0 is turned into -1, since 0 would read as
  // success.
  if (!CompanyVersionStamp(DataPath(), &stamp)) return stamp ? stamp : -1;
  if (int st = txn.Commit()) return st;
  afterCommit.Committed();
  return 0;
}

}  // namespace

void ConvertVersionSet(int code) { g_versionCode = code; }
int ConvertVersionGet() { return g_versionCode; }
bool ConvertCodeIsFileByFile(int code) { return code >= 5 && code <= 7; }

bool ConvertFolderInUse(const char* folder, std::string* name) {
  for (int f = 1; f <= 101; ++f) {
    if (!FileIsCompanyFile(f)) continue;
    // Both the current and the older name are tried with an exclusive open, and only kFileLocked
    // means in use; a missing file or any other status is ignored. The handle is closed at once,
    // so the answer holds for that moment only.
    for (const std::string& path : {InFolder(folder, FileName(f)), InFolder(folder, FileNameOld(f))}) {
      int16_t h = 0;
      if (NxOpen(&h, path.c_str(), nx::kModeExclusive) == nx::kFileLocked) {
        if (name) *name = path.substr(path.find_last_of('/') + 1);
        return true;
      }
      if (h) NxClose(h);
    }
  }
  return false;
}

int ConvertCreateMissingFiles() {
  const int code = ConvertVersionGet();
  // The weight units are copied from the base folder before CompanyFilesCreate makes the missing
  // files, and only when the company has none, so a second call does not overwrite them.
  if (code < kUpgradeCode120 && !FileExists(nullptr, kWeightUnitFile)) {
    if (int st = CopyWUnitFile(DataPath(), BasePath())) return st;
  }
  {
    CProgress progress(kConvertStatusName, 1);
    if (int st = CompanyFilesCreate(nullptr)) return st;  // reported by the creation
    progress.Step();
  }
  return ItemDetailFileEnsure() ? 0 : -1;
}

// Returns 1 when the record was read and 0 otherwise. The buffer is cleared first and filled from
// a local copy, so a failed read leaves zeros and not part of a record.
int ConvertOldPeriodsRead(PeriodsPref* buffer) {
  *buffer = PeriodsPref{};
  FileHandle old;
  const std::string path = OldPath(kFileGnrl);
  int st = old.OpenPath(path.c_str(), kOpenOld);
  if (st != 0) {
    MsgDbError(st, 0, kOpOpen, kFileGnrl, kOpenOld);
    return 0;
  }
  PeriodsPref read{};
  if (PrefRead(old.get(), kPrefKeyPeriods, &read) != 0) return 0;  // reported
  *buffer = read;
  return 1;
}

int ConvertUserRecord(int index, const char* oldEntry) {
  int16_t handles[kFileSetSize] = {};
  if (FilesOpen(handles, kSecurityFile, kUserFile, 0) != 0) return 0;
  const SlotsClosed closer{handles};
  UserRec rec{};
  // Entry 0 becomes USER_1 and entry 4 USER_5; the remainder would turn entry 9 into USER_0,
  // keeping the number to one digit.
  const std::string id = "USER_" + std::to_string((index + 1) % 10);
  std::memset(rec.userId, ' ', sizeof rec.userId - 1);
  std::memcpy(rec.userId, id.data(), id.size());
  rec.userId[sizeof rec.userId - 1] = 0;
  uint8_t map[kRightsMapSize] = {};
  char key[nx::kMaxKeyLength + 1] = {};
  int st = 0;
  for (int16_t op = nx::kOpGetFirst; (st = NxRead(op, handles[0], key, map, sizeof map)) == 0; op = nx::kOpGetNext) {
    int16_t right = 0, level = 0;
    std::memcpy(&right, map + kRightsMapIndexAt, sizeof right);
    std::memcpy(&level, map + kRightsMapLevelsAt + 2 * index, sizeof level);
    // The right number comes from the file, so it is checked before it indexes the array. Any
    // level other than 0 grants the right.
    if (right >= 0 && right < kUserRightCount) rec.rights[right] = level != 0 ? 'Y' : 'N';
  }
  if (st != nx::kEndOfFile) {
    MsgDbError(st, 0, nx::kOpGetNext, kSecurityFile, 0);
    return 0;
  }
  // Rights that no map record mentioned are still 0 and become N, so a user gets only what the
  // older file granted.
  for (char& c : rec.rights) c = static_cast<char>(PkCharToStored(static_cast<unsigned char>(c ? c : 'N')));
  rec.warehouseLimit = 'N';
  char userKey[nx::kMaxKeyLength + 1] = {};
  if ((st = NxWrite(nx::kOpInsert, handles[1], userKey, &rec, sizeof rec)) != 0) {
    MsgDbError(st, 0, nx::kOpInsert, kUserFile, 0);
    return 0;
  }
  // The password is kept as a hash only.
  std::string clear(oldEntry, strnlen(oldEntry, 15));
  while (!clear.empty() && clear.back() == ' ') clear.pop_back();
  // The user record is inserted first, and the password is then set by its user id. At most 15
  // characters count, without trailing spaces, and an entry that is empty after trimming sets no
  // password.
  st = clear.empty() ? 0 : UserPasswordSet(handles[1], rec.userId, clear.c_str());
  std::fill(clear.begin(), clear.end(), '\0');
  return st == 0 ? 1 : 0;
}

int ConvertUsers(bool* unprotected) {
  if (unprotected) *unprotected = false;
  if (!PasswordsLoad(nullptr)) return 0;
  bool anyPassword = false;
  // Entries below the supervisor's are the level passwords. A blank one makes no user, and the
  // first failure ends the conversion of users.
  for (int i = 0; i < kSupervisorPasswordEntry; ++i) {
    const char* entry = PasswordEntryGet(i);
    std::string text(entry, strnlen(entry, 15));
    if (text.find_first_not_of(' ') == std::string::npos) continue;
    anyPassword = true;
    if (!ConvertUserRecord(i, entry)) return 0;
  }
  const char* supervisor = PasswordEntryGet(kSupervisorPasswordEntry);
  const std::string sup(supervisor, strnlen(supervisor, 15));
  const bool supervisorCame = sup.find_first_not_of(' ') != std::string::npos;
  anyPassword = anyPassword || supervisorCame;
  FileHandle gnrl;
  int st = gnrl.Open(kFileGnrl, nx::kModeNormal);
  if (st != 0) {
    MsgDbError(st, 0, kOpOpen, kFileGnrl, 0);
    return 0;
  }
  char key[nx::kMaxKeyLength + 1] = {};
  TagSystemPref sys{};
  std::memcpy(key, kPrefKeySystem, kPrefKeySize);
  if ((st = NxRead(nx::kOpGetEqual, gnrl.get(), key, &sys, sizeof sys)) == 0) {
    // Security stays on only when the supervisor's password came across.
    sys.options[kSecurityOption] = supervisorCame ? 'Y' : 'N';
    if ((st = NxWrite(nx::kOpUpdate, gnrl.get(), key, &sys, sizeof sys)) != 0)
      MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
  } else {
    MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
  }
  if (st != 0) return 0;
  PasswordsPref pw{};
  std::memcpy(key, kPrefKeyPasswords, kPrefKeySize);
  if ((st = NxRead(nx::kOpGetEqual, gnrl.get(), key, &pw, sizeof pw)) != 0) {
    MsgDbError(st, 0, nx::kOpGetEqual, kFileGnrl, 0);
    return 0;
  }
  pw.conversionMark = 'A';
  // The level passwords live on as the users' hashes only.
  for (int i = 0; i < kSupervisorPasswordEntry; ++i) std::memset(pw.entries[i], 0, sizeof pw.entries[i]);
  if ((st = NxWrite(nx::kOpUpdate, gnrl.get(), key, &pw, sizeof pw)) != 0) {
    MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
    return 0;
  }
  gnrl.Close();
  if ((st = PasswordsUpgrade()) != 0) return 0;
  // The warning is due when level passwords existed but the supervisor's was blank: the users were
  // made, yet the security option was just set to N. With no passwords at all there is nothing to
  // warn about.
  if (unprotected) *unprotected = anyPassword && !supervisorCame;
  return 1;
}

int ConvertPurchaseLines() {
  int16_t h[kFileSetSize] = {};
  if (FilesOpen(h, kDocOrderHeaderFile, kDocOrderLineFile, 0) != 0) return 0;
  const SlotsClosed closer{h};
  TagBiPoHeader header{};
  char hkey[nx::kMaxKeyLength + 1] = {};
  int st = 0;
  for (int16_t op = nx::kOpGetFirst; (st = NxRead(op, h[0], hkey, &header, sizeof header)) == 0; op = nx::kOpGetNext) {
    bool changed = false;
    TagBiPoDetail line{};
    char lkey[nx::kMaxKeyLength + 1] = {};
    // The line key starts like the header key: type at byte 0, document number from byte 1,
    // receipt number at byte 12. The rest stays zero, so the greater-or-equal read lands on the
    // order's first line.
    lkey[0] = header.docType;
    std::memcpy(lkey + 1, header.docNumber, sizeof header.docNumber);
    std::memcpy(lkey + 12, &header.receiptNumber, sizeof header.receiptNumber);
    for (int16_t lop = nx::kOpGetGreaterOrEqual; (st = NxRead(lop, h[1], lkey, &line, sizeof line)) == 0;
         lop = nx::kOpGetNext) {
      if (std::memcmp(line.DocNumber, header.docNumber, sizeof header.docNumber) != 0 ||
          line.ReceiptNo != header.receiptNumber)
        break;
      // Only partly received lines are recomputed: 10 ordered with 4 shipped qualifies, while 0 or
      // 10 shipped is passed over.
      if (!(line.QtyOrdered > 0.001 && line.QtyShipped < line.QtyOrdered && !PkIsZero(line.QtyShipped))) continue;
      // The copy from before the computation lets BillingTotalsUpdate work from the old and new
      // line together. The totals gather in the header in memory, which is written once after the
      // last line.
      const TagBiPoDetail before = line;
      BillingLineCompute(kPurchaseKind, &line);
      BillingTotalsUpdate(&header, &line, &before);
      if ((st = NxWrite(nx::kOpUpdate, h[1], lkey, &line, sizeof line)) != 0) {
        MsgDbError(st, 0, nx::kOpUpdate, kDocOrderLineFile, 0);
        break;
      }
      changed = true;
    }
    if (st != 0 && st != nx::kEndOfFile) {
      // Running out of lines, or finding none for this header, is normal and the next order
      // follows. Any other status leaves the outer loop and is returned.
      if (st == nx::kKeyNotFound) st = 0; else break;
    }
    st = 0;
    if (changed) {
      // The header's read position was lost to the lines: read it again.
      char again[nx::kMaxKeyLength + 1] = {};
      std::memcpy(again, hkey, sizeof again);
      // The record read into onFile is not used: the read only sets the position for the update,
      // which writes the header holding the new totals. The key is a copy, so hkey stays as the
      // outer loop's last read left it.
      TagBiPoHeader onFile{};
      if ((st = NxRead(nx::kOpGetEqual, h[0], again, &onFile, sizeof onFile)) == 0)
        st = NxWrite(nx::kOpUpdate, h[0], again, &header, sizeof header);
      if (st != 0) {
        MsgDbError(st, 0, nx::kOpUpdate, kDocOrderHeaderFile, 0);
        return st;
      }
    }
  }
  return st == nx::kEndOfFile ? 0 : st;
}

int ConvertCopyHeaderFlag(int headerFile, int detailFile) {
  int16_t h[kFileSetSize] = {};
  if (int st = FilesOpen(h, headerFile, detailFile, 0)) return st;
  const SlotsClosed closer{h};
  int64_t bytes = 0;
  int32_t records = 0;
  if (int st = NxFileSize(FilePath(detailFile), &bytes, &records)) {
    MsgDbError(st, 0, 15, detailFile, 0);
    return st;
  }
  CProgress progress(kConvertStatusName, records);
  TagBiPoDetail line{};
  char lkey[nx::kMaxKeyLength + 1] = {};
  int st = 0;
  for (int16_t op = nx::kOpGetFirst; (st = NxRead(op, h[1], lkey, &line, sizeof line)) == 0; op = nx::kOpGetNext) {
    progress.Step();
    char hkey[nx::kMaxKeyLength + 1] = {};
    hkey[0] = line.DocType;
    std::memcpy(hkey + 1, line.DocNumber, sizeof line.DocNumber);
    std::memcpy(hkey + 12, &line.ReceiptNo, sizeof line.ReceiptNo);
    TagBiPoHeader header{};
    st = NxRead(nx::kOpGetEqual, h[0], hkey, &header, sizeof header);
    // A line without a header keeps its flag and the loop goes on with the next line.
    if (st == nx::kKeyNotFound) continue;
    if (st != 0) {
      MsgDbError(st, 0, nx::kOpGetEqual, headerFile, 0);
      return st;
    }
    line.PostedFlag = header.posted;
    if ((st = NxWrite(nx::kOpUpdate, h[1], lkey, &line, sizeof line)) != 0) {
      MsgDbError(st, 0, nx::kOpUpdate, detailFile, 0);
      return st;
    }
  }
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}

// The return value is 1 in every case; the outcome is in *result, which stays kConvertCancelled
// when a check refuses the run and otherwise becomes 0 or the failing status. A null result is
// allowed.
int FileConvertRun(const char* folder, int deleteOld, uint64_t needDeleting, uint64_t needKeeping,
                   uint64_t available, int* result) {
  int dummy = 0;
  if (!result) result = &dummy;
  *result = kConvertCancelled;
  const int code = ConvertVersionGet();
  // Only a deleteOld of exactly 1 counts as deleting, here and later in the run. Space equal to
  // the need is enough.
  const uint64_t needed = deleteOld == 1 ? needDeleting : needKeeping;
  if (needed > available) {
    MsgShow(kMsgConvertNoSpace, kMsgOwnHelp);
    return 1;
  }
  if (code == kUpgradeCodeCurrent && NxExists(InFolder(folder, FileName(kAcctFile)).c_str()) == 0) {
    MsgShow(kMsgConvertCurrent, kMsgOwnHelp);
    return 1;
  }
  const bool inPlace = UpgradeCodeIsInPlace(code);
  if (!inPlace && !ConvertCodeIsFileByFile(code)) {
    MsgShow(kMsgConvertRefused, kMsgOwnHelp);
    return 1;
  }
  std::string busy;
  // This check takes the folder as an argument and runs before PathsSet, so a refusal up to here
  // leaves the program's paths as they were.
  if (ConvertFolderInUse(folder, &busy)) {
    MessageWithLine(kMsgConvertInUse, busy);
    return 1;
  }
  // The data paths stay pointed at the converted folder after the run.
  const std::string program = ProgramPath(), base = BasePath();
  if (PathsSet(program.c_str(), folder, base.c_str()) != 0) {
    MsgDbErrorPath(nx::kFileNotFound, 0, kOpOpen, folder, 0);
    return 1;
  }
  // It must follow PathsSet, since FilePath and OldPath look in the current data folder. A refusal
  // here leaves the paths pointing at that folder and *result as cancelled.
  if (!inPlace && !FileByFileMayStart()) return 1;
  PathBlockScope block;
  int status = 0;
  bool unprotected = false;
  if (inPlace) {
    status = InPlace(code, deleteOld == 1);
  } else {
    // Each step runs only while status is 0, so the first failure skips the commit. The
    // transaction object ends with this block, before the recovery below begins.
    TxnScope txn(kFileGnrl);
    status = txn.Begin();
    if (status == 0) status = ShortCodesKeyFormOwed();
    if (status == 0) status = FileByFile(deleteOld == 1, &unprotected);
    if (status == 0) status = txn.Commit();
    if (status == 0) {
      // Plain files change only once the records are committed.
      ConvertImportLayouts();
      if (unprotected) MsgShow(kMsgConvertUnprotected, kMsgOwnHelp);
    }
  }
  if (status == 0) RecoverCompanyFiles();
  *result = status;
  return 1;
}
