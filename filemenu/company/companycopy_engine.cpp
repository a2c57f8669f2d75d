// The copy of a company's files. Data files are copied by the record manager
// so each is one consistent state even while another station writes it.
#include "company/companycopy.h"

#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "company/newcompany_prefs.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/progress.h"
#include "core/syspref.h"
#include "lookups/lookupprefs.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/product/product_init.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/files.h"
#include "records/companypref_record.h"
#include "records/defaultspref_record.h"
#include "records/dialerpref_record.h"
#include "records/lookuppref_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/schedulepref_record.h"
#include "records/setuppref_record.h"
#include "records/statementspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace fs = std::filesystem;

namespace {

// Copies a company's files into another folder and takes the work back if a step fails.
// CompanyCopyFiles refuses a target that holds company data, then follows one of three routes:
// master files with their balances cleared, accounts and settings only, or each data file as it
// is. The first two lay down a blank company and copy over it, then clear records through
// RecordsRewrite and rebuild ZORGNRL through CopyPrefsRewrite. Plain files follow last. A
// CopyJournal shared by the steps notes what was made, and ends in either Commit or Rollback.
constexpr int kLastCompanyDataFile = kUserWarehouseFile;
constexpr int kLastFileNumber = kDataFileCount - 1;

struct MasterFile {
  int number;
  // The routine changes one record in memory; RecordsRewrite does the reading and writing around
  // it. It must know the record's byte layout, so a changed layout needs a changed routine.
  CopyClearRoutine clear;  // null: copied as it is
};
// In copy order; ZORGNRL gets its settings rebuilt instead of a clearing.
constexpr MasterFile kMasterFiles[] = {
    {kAcctFile, AccountBalancesClear},       {kCustomerFile, CustVendBalancesClear},
    {kVendorFile, CustVendBalancesClear},    {kProductFile, ProductBalancesClear},
    {kServiceFile, ServiceBalancesClear},    {kFileGnrl, nullptr},
    {kTaxFile, TaxBalancesClear},            {kFixedAssetFile, AssetBalancesClear},
    {kSalesPersonFile, SalesPersonBalancesClear},
    {kCustAddressFile, nullptr}, {kVendAddressFile, nullptr}, {kTermsFile, nullptr},
    {kMessageCodeFile, nullptr}, {kPriceBreakFile, nullptr}, {kAssemblyFile, nullptr},
    {kPurchaseCodeFile, nullptr}, {kBillingCodeFile, nullptr}, {kGraxFile, nullptr},
    {kReportDetailFile, nullptr}, {kReportHeaderFile, nullptr}, {kQueryColumnFile, nullptr},
    {kQueryExpressionFile, nullptr}, {kQueryHeaderFile, nullptr}, {kReportFieldFile, nullptr},
    {kReportHeadingFile, nullptr}, {kReportTextFile, nullptr}, {kMasterItemFile, nullptr},
    {kWarehouseFile, nullptr}, {kShipViaFile, nullptr}, {kUDFCustomerFile, nullptr},
    {kUDFVendorFile, nullptr}, {kUDFProductFile, nullptr}, {kUDFServiceFile, nullptr},
    {kWeightUnitFile, nullptr}, {kProductAltFile, nullptr}};

constexpr const char* kProgressName = "RSMsgCopyCompanyFiles";

// The first entry has to stay first: an accounts-only copy takes just that one pattern, while the
// other modes take the whole list.
constexpr const char* kOtherPatterns[] = {"*.FMT", "*.PRD", "*.SRV", "*.CST", "*.VND",
                                          "*.FAS", "*.IPT", "*.HTM", "*.HTML", "*.TXT",
                                          "*.CSV", "*.TSV", "*.PRN", "*.DOC", "*.XLS"};

// Works on bytes because offsets such as 126 are not multiples of four, where access through an
// int pointer would be misaligned. The offset counts from the start of the record.
void Zero32(uint8_t* r, int at) { std::memset(r + at, 0, 4); }
void ZeroAmounts(uint8_t* r, int at, int count) { std::memset(r + at, 0, 8 * static_cast<size_t>(count)); }
void ZeroInts(uint8_t* r, int at, int count) { std::memset(r + at, 0, 4 * static_cast<size_t>(count)); }

std::string WithSlash(const char* folder) {
  // A null or empty folder stays empty, with no slash added, so the file name is then taken
  // relative to the working directory instead of the root.
  std::string s = folder ? folder : "";
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}
std::string DataPath(const char* folder, int number) { return WithSlash(folder) + FileName(number); }
bool DataExists(const std::string& path) { return NxExists(path.c_str()) == 0; }

// Plain files of folder whose names match the pattern in any letter case.
std::vector<fs::path> PlainMatches(const char* folder, const char* pattern) {
  std::vector<fs::path> out;
  std::error_code ec;
  // A folder that cannot be opened sets ec and gives an empty list, not a failure. An error
  // further on ends the walk with the names found so far. Subfolders are not entered.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (fnmatch(pattern, it->path().filename().c_str(), FNM_CASEFOLD) == 0) out.push_back(it->path());
  }
  return out;
}

// What a copy made in the target, so a failure takes back only that: data
// files it created, plain files it added, and plain files it replaced (kept
// aside until the copy is done).
class CopyJournal {
 public:
  CopyJournal(std::string target, int32_t steps) : target_(std::move(target)), progress_(kProgressName, steps) {}
  void Step() { progress_.Step(); }
  // Takes only files that were absent from the target before the copy, because Rollback deletes
  // every path noted here.
  void DataMade(const std::string& path) { data_.push_back(path); }
  int PlainCopy(const fs::path& from) {
    const fs::path to = fs::path(target_) / from.filename();
    std::error_code ec;
    if (fs::exists(to, ec)) {
      // An existing A.TXT is first renamed to A.TXT.copy-aside. If the rename fails, the original
      // is still in place and nothing is noted, so Rollback leaves it alone.
      fs::path aside = to;
      aside += ".copy-aside";
      fs::rename(to, aside, ec);
      if (ec) return kCopyFailed;
      replaced_.push_back({to, aside});
    } else {
      // Noted before the copy starts, so that a file left half written by a failed copy is removed
      // as well.
      added_.push_back(to);
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return ec ? kCopyFailed : 0;
  }
  void Commit() {
    std::error_code ec;
    // Until this point the replaced files still exist under their aside names; removing them makes
    // the copy final. It must therefore come after the last step that can fail.
    for (auto& r : replaced_) fs::remove(r.second, ec);
    Forget();
  }
  void Rollback() {
    std::error_code ec;
    // Files come out before the folder, since fs::remove takes a folder only when it is empty.
    // Renaming an aside file back also overwrites whatever the failed copy left under the old
    // name.
    for (auto it = data_.rbegin(); it != data_.rend(); ++it) NxDelete(it->c_str());
    for (auto& p : added_) fs::remove(p, ec);
    for (auto& r : replaced_) fs::rename(r.second, r.first, ec);
    if (folderMade_) fs::remove(target_, ec);  // only when left empty
    Forget();
  }
  void FolderMade() { folderMade_ = true; }

 private:
  void Forget() {
    data_.clear();
    added_.clear();
    replaced_.clear();
  }
  std::string target_;
  std::vector<std::string> data_;
  std::vector<fs::path> added_;
  std::vector<std::pair<fs::path, fs::path>> replaced_;
  bool folderMade_ = false;
  CProgress progress_;
};

// Makes the files of a blank company the target lacks, noting each.
int BlankFilesCreate(const char* target, CopyJournal* journal) {
  // The missing files are listed before anything is created, as afterwards a new blank file looks
  // the same as one that was there before.
  std::vector<int> lacking;
  for (int n = 1; n <= kLastFileNumber; ++n)
    if (FileIsCompanyFile(n) && !DataExists(DataPath(target, n))) lacking.push_back(n);
  const int st = CompanyFilesCreate(target);
  for (int n : lacking)
    if (DataExists(DataPath(target, n))) journal->DataMade(DataPath(target, n));
  // The status is judged only after the new files have been noted. If creation stops after the
  // first of two missing files, that first one is in the journal and Rollback can delete it.
  return st == 0 ? 0 : kCopyFailed;
}

int DataCopy(const char* source, const char* target, int number, CopyJournal* journal) {
  journal->Step();
  const std::string to = DataPath(target, number);
  // Asked before the copy, which would make the answer true in any case. On the usual path the
  // blank file is already there and already noted, so it is not noted twice.
  const bool existed = DataExists(to);
  const int st = NxCopy(DataPath(source, number).c_str(), to.c_str(), 1);
  if (st != 0) {
    MsgDbError(st, 1, -100, number, 0);
    return kCopyFailed;
  }
  if (!existed) journal->DataMade(to);
  return 0;
}

// Runs on the target's ZORGNRL after it has been copied, since the rebuild reads the old settings
// from that same file. The mode matters only for the defaults record.
int GnrlRewrite(const char* target, CopyMode mode) {
  const std::string path = DataPath(target, kFileGnrl);
  FileHandle gnrl;
  if (int st = gnrl.OpenPath(path.c_str(), nx::kModeNormal)) {
    MsgDbError(st, 1, -100, kFileGnrl, nx::kModeNormal);
    return kCopyFailed;
  }
  return CopyPrefsRewrite(gnrl.get(), mode) == 0 ? 0 : kCopyFailed;
}

int CopyMasterFiles(const char* source, const char* target, CopyJournal* journal) {
  // The whole blank company comes first, so a master file the source lacks still exists in the
  // copy, and files outside the table exist there empty.
  if (BlankFilesCreate(target, journal) != 0) return kCopyFailed;
  for (const MasterFile& m : kMasterFiles) {
    if (!DataExists(DataPath(source, m.number))) continue;  // the blank file stays
    if (DataCopy(source, target, m.number, journal) != 0) return kCopyFailed;
    if (m.number == kFileGnrl) {
      if (GnrlRewrite(target, CopyMode::kAll) != 0) return kCopyFailed;
    } else if (m.clear && RecordsRewrite(DataPath(target, m.number).c_str(), m.clear) != 0) {
      return kCopyFailed;
    }
  }
  return 0;
}

int CopyAccountsOnly(const char* source, const char* target, CopyJournal* journal) {
  if (BlankFilesCreate(target, journal) != 0) return kCopyFailed;
  // The source must have both of these files: a missing one fails the copy, whereas
  // CopyMasterFiles passes over it and keeps the blank.
  if (DataCopy(source, target, kAcctFile, journal) != 0) return kCopyFailed;
  if (DataCopy(source, target, kFileGnrl, journal) != 0) return kCopyFailed;
  if (RecordsRewrite(DataPath(target, kAcctFile).c_str(), AccountBalancesClear) != 0) return kCopyFailed;
  return GnrlRewrite(target, CopyMode::kAccounts);
}

// Every data file of the source folder, in its name's order: the numbered
// company files and the others beside them (the time-billing link's files).
std::vector<std::string> SourceDataFiles(const char* source, int* status) {
  std::vector<std::string> out;
  // The names arrive back to back, each with its own terminator. With A and BC and a count of 2,
  // the pointer moves on by 2 and then by 3. An empty result can also mean a failure, so the
  // caller has to look at the status first.
  std::vector<char> names(1 << 16);
  int32_t count = 0;
  *status = NxListFiles(source, names.data(), static_cast<int32_t>(names.size()), &count);
  if (*status != 0) return out;
  for (const char* n = names.data(); count-- > 0; n += std::strlen(n) + 1) out.emplace_back(n);
  return out;
}

int CopyAllFiles(const char* source, const char* target, CopyJournal* journal) {
  // This route makes no blank files and clears nothing. The target is checked against the full
  // list of names before the first copy, which also covers files that have no number and which
  // CompanyCopyFiles could not test. As none existed, each copied file may go into the journal.
  int st = 0;
  const std::vector<std::string> names = SourceDataFiles(source, &st);
  if (st != 0) {
    MsgDbErrorPath(st, 1, -100, source, 0);
    return kCopyFailed;
  }
  // A file of the target's own would be written over past recall.
  for (const std::string& name : names)
    if (DataExists(WithSlash(target) + name)) return kCopyTargetHoldsCompany;
  for (const std::string& name : names) {
    journal->Step();
    const std::string to = WithSlash(target) + name;
    if ((st = NxCopy((WithSlash(source) + name).c_str(), to.c_str(), 0)) != 0) {
      MsgDbErrorPath(st, 1, -100, to.c_str(), 0);
      return kCopyFailed;
    }
    journal->DataMade(to);
  }
  return 0;
}

int CopyOtherFiles(const char* source, CopyMode mode, CopyJournal* journal) {
  journal->Step();
  const size_t count = mode == CopyMode::kAccounts ? 1 : std::size(kOtherPatterns);
  std::set<std::string> done;  // "*.HTM" and "*.HTML" never take a file twice
  for (size_t i = 0; i < count; ++i) {
    for (const fs::path& p : PlainMatches(source, kOtherPatterns[i])) {
      if (!done.insert(p.filename().string()).second) continue;
      if (journal->PlainCopy(p) != 0) return kCopyFailed;
    }
  }
  return 0;
}

}  // namespace

// The two integers at bytes 80 and 84 are set to 1, not 0. The 60 amounts after them fill bytes 88
// to 567.
void AccountBalancesClear(uint8_t* r) {
  const int32_t one = 1;
  std::memcpy(r + 80, &one, 4);
  std::memcpy(r + 84, &one, 4);
  ZeroAmounts(r, 88, 60);
}

// Bytes 134 to 141 are left alone. The four runs from 142 on join without a gap: 6 amounts end at
// 189, two sets of 5 integers at 209 and 229, and 15 amounts at 349.
void CustVendBalancesClear(uint8_t* r) {
  Zero32(r, 126);
  Zero32(r, 130);
  ZeroAmounts(r, 142, 6);
  ZeroInts(r, 190, 5);
  ZeroInts(r, 210, 5);
  ZeroAmounts(r, 230, 15);
}

// Clears bytes 282 to 289 and 306 to 625; the 16 bytes in between keep their values.
void ProductBalancesClear(uint8_t* r) {
  Zero32(r, 282);
  Zero32(r, 286);
  ZeroAmounts(r, 306, 40);
}

void ServiceBalancesClear(uint8_t* r) {
  Zero32(r, 95);
  ZeroAmounts(r, 115, 10);
}

void TaxBalancesClear(uint8_t* r) {
  // Each block is 26 amounts of 8 bytes, which is 208, the same as the step. The blocks start at
  // 162, 370, 578 and 786 and so clear bytes 162 to 993 without a gap.
  for (int k = 0; k < 4; ++k) ZeroAmounts(r, 162 + 208 * k, 26);
}

// The cleared fields lie apart, and the bytes between them, such as 158 to 165 and 170 to 177, are
// kept.
void AssetBalancesClear(uint8_t* r) {
  r[138] = 0;
  r[139] = 0;
  Zero32(r, 154);
  Zero32(r, 166);
  ZeroAmounts(r, 178, 5);
}

void SalesPersonBalancesClear(uint8_t* r) {
  // 2 amounts end at byte 114 and 52 more start at 115, so bytes 99 to 530 are cleared in one
  // stretch.
  ZeroAmounts(r, 99, 2);
  ZeroAmounts(r, 115, 52);
}

int RecordsRewrite(const char* path, CopyClearRoutine clear) {
  FileHandle file;
  if (int st = file.OpenPath(path, nx::kModeAccelerated)) {
    MsgDbErrorPath(st, 1, -100, path, nx::kModeAccelerated);
    return kCopyFailed;
  }
  std::vector<uint8_t> record(8192);
  char key[nx::kMaxKeyLength + 1] = {};
  int16_t op = nx::kOpGetFirst;
  for (;;) {
    // Wiped before each read, so that a short record is not followed by the tail of the one before
    // it.
    std::memset(record.data(), 0, record.size());
    const int st = NxRead(op, file.get(), key, record.data(), static_cast<int32_t>(record.size()));
    // The normal way out. An empty file ends here on its first read and counts as done.
    if (st == nx::kEndOfFile) return 0;
    if (st != 0) {
      MsgDbErrorPath(st, 1, op, path, 0);
      return kCopyFailed;
    }
    op = nx::kOpGetNext;
    // Taken between the read and the update, so that the record goes back with the length it came
    // with and not with the size of the buffer.
    const int32_t length = NxLastLength(file.get());
    clear(record.data());
    // A failure here leaves the earlier records already cleared. The file is a copy, and the
    // caller answers with a rollback instead of resuming.
    if (int w = NxWrite(nx::kOpUpdate, file.get(), key, record.data(), length)) {
      MsgDbErrorPath(w, 1, nx::kOpUpdate, path, 0);
      return kCopyFailed;
    }
  }
}

int CopyPrefsRewrite(int16_t handle, CopyMode mode) {
  enum Rule { kBlank, kKept, kPasswords, kSystem, kTransInfo, kSetup, kDefaults };
  struct Pref {
    const char* key;
    int size;
    Rule rule;
    int (*blank)(void*);
  };
  // The table needs plain pointers of one type. A lambda without captures converts to one and
  // adapts the argument on the way.
  static int (*const lookups)(void*) = [](void* r) { return LookupPrefsInit(static_cast<char*>(r)); };
  static int (*const schedule)(void*) = [](void* r) { return SchedulePrefBlank(r); };
  const Pref prefs[] = {
      {kPrefKeyCompany, kCompanyPrefSize, kBlank, CompanyPrefBlank},
      {kPrefKeyPeriods, kPeriodsPrefSize, kBlank, PeriodsPrefBlank},
      {kPrefKeyPasswords, kPasswordsPrefSize, kPasswords, nullptr},
      {kPrefKeySchedule, kSchedulePrefSize, kBlank, schedule},
      {kPrefKeyStatements, kStatementsPrefSize, kKept, nullptr},
      {kPrefKeySystem, kSystemPrefSize, kSystem, nullptr},
      {kPrefKeyLookUps, kLookupPrefsSize, kBlank, lookups},
      {kPrefKeyTransInfo, kTransInfoPrefSize, kTransInfo, nullptr},
      {kPrefKeySetup, kSetupPrefSize, kSetup, nullptr},
      {kPrefKeyDefaults, kDefaultsPrefSize, kDefaults, nullptr},
      {kPrefKeyDialer, kDialerPrefSize, kKept, nullptr},
  };
  for (const Pref& p : prefs) {
    // Both buffers start as zeros and have 64 bytes to spare. The read may fill the spare part,
    // but the write below sends exactly p.size bytes.
    std::vector<uint8_t> old(static_cast<size_t>(p.size) + 64, 0);
    std::vector<uint8_t> rec(static_cast<size_t>(p.size) + 64, 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, p.key, kPrefKeySize);
    const int st = NxRead(nx::kOpGetEqual, handle, key, old.data(), static_cast<int32_t>(old.size()));
    // A missing record is no failure: it is built from blanks and inserted below. Any other status
    // stops the rewrite.
    if (st != 0 && st != nx::kKeyNotFound) {
      MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
      return st;
    }
    const bool found = st == 0;
    switch (p.rule) {
      case kKept:
        // Continues the loop over the records, not just the switch, so the write below is skipped
        // and the copied record stays as it is.
        continue;  // nothing to change, and nothing to keep when missing
      case kBlank:
        p.blank(rec.data());
        break;
      case kPasswords:
        // The rest of the record stays zero; nothing from the source's passwords record is carried
        // over.
        rec[16] = 'L';
        break;
      case kSystem:
        SysPrefDefault(reinterpret_cast<char*>(rec.data()));
        // Bytes 304 to 343 of the old record replace the defaults. Byte 320 lies inside that
        // range, so it must be set after the copy or the old value would win.
        if (found) std::memcpy(rec.data() + 304, old.data() + 304, 40);
        rec[320] = 'N';
        break;
      case kTransInfo:
        TransInfoPrefBlank(rec.data());
        // Each kind's numbering flag (byte 6 of its entry) is kept.
        if (found)
          for (int j = 0; j < kTransKinds; ++j) {
            const size_t at = offsetof(TransInfoPref, entries) + sizeof(TransInfoEntry) * size_t(j) +
                              offsetof(TransInfoEntry, numberingFlag);
            rec[at] = old[at];
          }
        break;
      case kSetup:
        // Nothing is filled in: the record is written as zeros behind its key, whatever the source
        // held.
        break;
      case kDefaults: {
        // An accounts-only copy starts from zeros, the others from the old record. The customer,
        // vendor and product parts are initialised afterwards in either case, so those routines
        // have the last word.
        if (found && mode != CopyMode::kAccounts) std::memcpy(rec.data(), old.data(), static_cast<size_t>(p.size));
        auto* d = reinterpret_cast<DefaultsPref*>(rec.data());
        InitCustVendRec(&d->customer);
        InitCustVendRec(&d->vendor);
        InitProductRec(&d->product);
        break;
      }
    }
    // Set last, because the steps above may fill or copy the whole record, including its first
    // bytes, which hold the key.
    std::memcpy(rec.data(), p.key, kPrefKeySize);
    // A record the source lacked is added, so the copy has all nine rebuilt records even when the
    // source did not.
    const int16_t op = found ? nx::kOpUpdate : nx::kOpInsert;
    if (int w = NxWrite(op, handle, key, rec.data(), p.size)) {
      MsgDbError(w, 1, nx::kOpUpdate, kFileGnrl, 0);
      return w;
    }
  }
  return 0;
}

int64_t CopySpaceNeeded(const char* folder) {
  int64_t total = kCopySpaceMargin;
  std::error_code ec;
  for (const fs::path& p : PlainMatches(folder, "ZOR*.*")) total += static_cast<int64_t>(fs::file_size(p, ec));
  // Kept apart from the total because the largest file counts twice. With 1,000,000 bytes of plain
  // files and data files of 5,120,000 and 10,240,000, the total with its margin is 16,385,000. The
  // log adds 10,240,000 and, for 20,000 pages, 480,000 of headers, which makes 27,105,000.
  int64_t largest = 0;
  for (int n = 1; n <= kLastCompanyDataFile; ++n) {
    if (!FileIsCompanyFile(n)) continue;
    int64_t bytes = 0;
    int32_t records = 0;
    if (NxFileSize(DataPath(folder, n).c_str(), &bytes, &records) == 0) {
      total += bytes;
      largest = std::max(largest, bytes);
    }
  }
  // Each file is copied in one transaction: the new folder's log holds the
  // whole of it, a header of 24 bytes on each 512-byte page, until it moves
  // into the database. Without room for that the copy stops halfway on a
  // full disk, which leaves it no room to take back what it made.
  return total + largest + largest / 512 * 24;
}

int64_t CopySpaceFree(const char* folder) {
  fs::path p(folder ? folder : "");
  std::error_code ec;
  // Climbs to the nearest folder that exists: for /data/new/copy with only /data present, the free
  // space of /data is returned. At the root the parent equals the path itself, which ends the
  // loop. A single relative name climbs to an empty path, and the current folder is used.
  while (!p.empty() && !fs::exists(p, ec)) {
    const fs::path parent = p.parent_path();
    if (parent == p) break;
    p = parent;
  }
  if (p.empty()) p = ".";
  return PkDiskFree(p.c_str());
}

int CompanyCopyFiles(const char* source, const char* target, CopyMode mode) {
  // One step is allowed for each data copy and one more for the plain files: 36 for the master
  // files and 3 for accounts only. Master files the source lacks take no step, so that count is an
  // upper limit.
  const int32_t steps = mode == CopyMode::kAll        ? int32_t(std::size(kMasterFiles))
                        : mode == CopyMode::kAccounts ? 2
                                                      : kLastCompanyDataFile;
  CopyJournal journal(target, steps + 1);
  std::error_code ec;
  // Has to be asked before the folder is created. A folder made here needs no search for company
  // data, and only such a folder may be removed by a rollback.
  const bool existed = fs::exists(target, ec);
  if (!existed) {
    if (PkFolderCreate(target) != 0) return kCopyFolderNotMade;
    journal.FolderMade();
  }
  // Any company data already there would be overwritten and could not be
  // given back on a failure: such a folder is refused.
  for (int n = 1; existed && n <= kLastCompanyDataFile; ++n) {
    if (FileIsCompanyFile(n) && DataExists(DataPath(target, n))) return kCopyTargetHoldsCompany;
  }
  int st = 0;
  switch (mode) {
    case CopyMode::kAll: st = CopyMasterFiles(source, target, &journal); break;
    case CopyMode::kAccounts: st = CopyAccountsOnly(source, target, &journal); break;
    case CopyMode::kNone: st = CopyAllFiles(source, target, &journal); break;
  }
  // Plain files are copied only once the data files are complete, and a failure among them takes
  // the data files back too.
  if (st == 0) st = CopyOtherFiles(source, mode, &journal);
  if (st != 0) {
    journal.Rollback();
    // The unnumbered files are checked only inside CopyAllFiles, so its refusal comes back this
    // way and is passed on; every other failure becomes kCopyFailed.
    return st == kCopyTargetHoldsCompany ? st : kCopyFailed;
  }
  journal.Commit();
  return 0;
}
