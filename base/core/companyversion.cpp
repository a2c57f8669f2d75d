/*
 * Works out which generation of company data a folder holds. CompanyVersionDetect leads: it takes
 * the version recorded in the general file through CompanyVersionRead, maps it to a code and
 * checks that the code's file set is complete. Without a recorded version it goes by the older
 * file set and the length of the "0Company" record, then by single files of still older programs.
 * Throughout, a false result with status 0 means "not there", while a nonzero status means it
 * could not be read, and the two must stay apart.
 */
#include "core/companyversion.h"

#include <string>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filespec.h"
#include "core/filesversion.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "records/companypref_record.h"
#include "records/filesversionpref_record.h"
#include "records/progversionpref_record.h"

namespace {

constexpr int kCompanyShortLength = 484;
// Shortest customer record that counts as current; anything below it turns a recorded version 10
// into 8.
constexpr int kCustCurrentLength = 718;

struct Range {
  int first, last;
};

// The files each version may lack beyond those no set holds (ZORGRAX and the
// report files). Code 16 is the whole company set.
struct VersionSet {
  int lowCode, highCode;
  Range notRequired[6];
};

// The code ranges do not overlap, so the order of the rows does not matter. Codes below 8 have no
// row, and VersionSetComplete is false for them.
constexpr VersionSet kVersionSets[] = {
    {16, 16, {}},
    {14, 15, {{75, 82}}},
    {13, 13, {{71, 82}}},
    {12, 12, {{67, 82}, {85, 85}}},
    {11, 11, {{67, 86}}},
    {10, 10, {{65, 65}, {67, 74}, {83, 86}}},
    {8, 9, {{38, 39}, {62, 65}, {67, 74}, {83, 86}}},
};

const VersionSet* SetOf(int code) {
  for (const VersionSet& s : kVersionSets)
    if (code >= s.lowCode && code <= s.highCode) return &s;
  return nullptr;
}

bool Required(const VersionSet& set, int n) {
  if (!FileIsCompanyFile(n) || n == kGraxFile) return false;
  if ((n >= kQueryColumnFile && n <= kQueryHeaderFile) || (n >= kReportFieldFile && n <= kReportTextFile))
    return false;
  // Unused places in the array are zero and are skipped by the test on first. For code 14, file 78
  // lies within 75 to 82 and may be missing, while 83 does not.
  for (const Range& r : set.notRequired)
    if (r.first && n >= r.first && n <= r.last) return false;
  return true;
}

// A null or empty folder means the data path; one made only of blanks ends up empty, and InFolder
// then gives bare file names.
std::string Trimmed(const char* folder) {
  std::string s = folder && *folder ? folder : DataPath();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string InFolder(const std::string& folder, const char* name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string GnrlOf(const std::string& folder) { return InFolder(folder, FileName(kFileGnrl)); }

// Only kOk counts, so a damaged file is absent to this test. That is why CompanyVersionDetect asks
// about damage before anything else.
bool DataFilePresent(const std::string& path) { return NxExists(path.c_str()) == nx::kOk; }

// A file left by an older generation: a data file, or a plain file of the folder.
bool AnyFilePresent(const std::string& path) { return DataFilePresent(path) || PkFileExists(path.c_str()) == 0; }

// Raw numbers come from two records: 8 to 10 from the program version, the hundreds from the files
// version. A files version of 12 arrives as 1200 and becomes code 14.
int RawToCode(int raw) {
  switch (raw) {
    case 8: return 10;
    case 9: return 11;
    case 10: return 12;
    case 1100: return 13;
    case 1200: return 14;
    case 1300: return 15;
    case 1400: return 16;
    default: return kVersionUnknown;
  }
}

}  // namespace

// False with missing at 0 can mean that the code has no set, not only that files are lacking.
bool VersionSetComplete(int code, const char* folder, int* missing) {
  if (missing) *missing = 0;
  const VersionSet* set = SetOf(code);
  if (!set) return false;
  const std::string dir = folder ? Trimmed(folder) : Trimmed(nullptr);
  return FilesComplete(dir.c_str(), missing, [set](int n) { return Required(*set, n); });
}

// Codes 8 and 9 share one set, so this cannot tell them apart; the length of the company record
// does.
bool CompanyFilesExistOld(const char* folder, int* missing) { return VersionSetComplete(8, folder, missing); }

// False covers both a shorter record and a file that could not be opened or measured; the latter
// has already been shown to the user.
bool CustFileIsCurrent(const char* folder) {
  const std::string path = InFolder(Trimmed(folder), FileName(kCustomerFile));
  NxRecord* rec = NxRecordCreate(kCustCurrentLength, nx::kMaxKeyLength);
  if (!rec) {
    MsgShow(1, 2);
    return false;
  }
  // Closes and frees the record on each return below, whether or not the open succeeded.
  struct Freed {
    NxRecord* r;
    ~Freed() {
      NxRecordClose(r);
      NxRecordFree(r);
    }
  } freed{rec};
  if (int st = NxRecordOpen(rec, nx::kModeNormal, path.c_str())) {
    MsgDbErrorPath(st, 1, -100, path.c_str(), 0);
    return false;
  }
  nx::NxFileSpec spec{};
  if (int st = FileSpecRead(NxRecordHandle(rec), &spec)) {
    MsgDbErrorPath(st, 1, -100, path.c_str(), 0);
    return false;
  }
  return spec.recordLength >= kCustCurrentLength;
}

// Measures the record by reading it into a buffer of 484 bytes: a read that fits means the short
// form, and kDataBufferLength means a longer one. False with status 0 is thus a longer record or
// no general file.
bool CompanyRecordIsShort(const char* folder, int* status) {
  if (status) *status = 0;
  const std::string gnrl = GnrlOf(Trimmed(folder));
  if (!DataFilePresent(gnrl)) return false;
  FileHandle file;
  int st = file.OpenPath(gnrl.c_str(), nx::kModeNormal);
  if (st) {
    MsgDbErrorPath(st, 1, -100, gnrl.c_str(), 0);
  } else {
    char record[kCompanyShortLength];
    st = PrefRead(file.get(), kPrefKeyCompany, &record, {.report = false});
    if (st == 0) return true;
    if (st == nx::kDataBufferLength) return false;
    MsgDbErrorPath(st, 1, nx::kOpGetEqual, gnrl.c_str(), 0);
  }
  // Without a "0Company" record to measure the folder is of no known generation.
  if (status) *status = st;
  return false;
}

// False with status 0 means no version is recorded, and the caller may go on to older signs; with
// a status set it must not.
bool CompanyVersionRead(int* version, const char* folder, int* status) {
  if (status) *status = 0;
  const std::string dir = Trimmed(folder);
  const std::string gnrl = GnrlOf(dir);
  if (!DataFilePresent(gnrl)) return false;
  FilesVersionRecord files{};
  const int filesStatus = FilesVersionRead(&files, gnrl.c_str());
  if (filesStatus == 0) {
    // A files version record that is present settles the matter even when its content is not
    // recognised: the answer is then kVersionUnknown with true, and the program version is not
    // consulted.
    const bool known = files.zero == 0 && files.version >= 11 && files.version <= 14;
    if (version) *version = known ? files.version * 100 : kVersionUnknown;
    return true;
  }
  FileHandle file;
  if (int st = file.OpenPath(gnrl.c_str(), nx::kModeNormal)) {
    MsgDbErrorPath(st, 1, -100, gnrl.c_str(), 0);
    if (status) *status = st;
    return false;
  }
  // The file opens, so the version record itself could not be read (a full
  // disk, a failing device): not a sign of older data.
  if (filesStatus != nx::kKeyNotFound && filesStatus != nx::kEndOfFile && filesStatus != -1) {
    MsgDbErrorPath(filesStatus, 1, nx::kOpGetEqual, gnrl.c_str(), 0);
    if (status) *status = filesStatus;
    return false;
  }
  ProgVersionPref prog{};
  int st = PrefRead(file.get(), &prog, {.report = false});
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return false;
  if (st) {
    MsgDbErrorPath(st, 1, nx::kOpGetEqual, gnrl.c_str(), 0);
    if (status) *status = st;
    return false;
  }
  int v = prog.version;
  file.Close();
  // Version 10 alone is not enough. With customer records of 700 bytes, below 718, it becomes 8
  // and so code 10; otherwise it stays 10 and becomes code 12.
  if (v == 10 && !CustFileIsCurrent(dir.c_str())) v = 8;
  if (version) *version = v;
  return true;
}

// The order of the tests matters, as each relies on the earlier ones having ruled their case out.
// missing is filled only when a recorded version's set is checked; the older checks leave it at 0.
int CompanyVersionDetect(const char* folder, int* missing) {
  if (missing) *missing = 0;
  const std::string dir = Trimmed(folder);
  // A damaged database must not pass for a folder without a company.
  if (NxExists(GnrlOf(dir).c_str()) == nx::kFileDamaged) return kVersionDamaged;
  // A folder with the creation mark is unknown whatever files it already holds, so its contents
  // are not judged.
  if (PkFileExists(InFolder(dir, kCreationMarkFile).c_str()) == 0) return kVersionUnknown;
  int raw = 0, st = 0;
  if (CompanyVersionRead(&raw, dir.c_str(), &st)) {
    const int code = RawToCode(raw);
    if (code == kVersionUnknown) return code;
    return VersionSetComplete(code, dir.c_str(), missing) ? code : kVersionUnknown;
  }
  if (st) return st == nx::kFileDamaged ? kVersionDamaged : kVersionUnreadable;
  // A full older set is 8 with a short company record and 9 with a longer one. If the record
  // cannot be measured, neither is claimed.
  if (CompanyFilesExistOld(dir.c_str(), nullptr)) {
    st = 0;
    if (CompanyRecordIsShort(dir.c_str(), &st)) return 8;
    return st ? kVersionUnknown : 9;
  }
  // A short company record is enough for 8 even when the set is incomplete.
  if (CompanyRecordIsShort(dir.c_str(), &st)) return 8;
  if (st) return kVersionUnknown;
  static constexpr struct {
    const char* name;
    int code;
  } kOlder[] = {{"XA43QCOL.DB", 7}, {"XA43CUSN.DB", 6}, {"XA43ACCT.DB", 5}, {"ZOR4ACCT.DB", 4},
                {"XA3-F00.DAT", 3}, {"ZOR-F00.DAT", 2}, {"1.COA", kVersionChartOnly}};
  // The table runs from the highest code down, so a folder with files of several generations gets
  // the newest one.
  for (const auto& o : kOlder)
    if (AnyFilePresent(InFolder(dir, o.name))) return o.code;
  return kVersionNone;
}

// Needs an existing general file and does not create one: without it the status is -1. True means
// that FilesVersionStamp returned 0.
bool CompanyVersionStamp(const char* folder, int* status) {
  if (status) *status = 0;
  const std::string gnrl = GnrlOf(Trimmed(folder));
  if (!DataFilePresent(gnrl)) {
    if (status) *status = -1;
    return false;
  }
  FileHandle file;
  int st = file.OpenPath(gnrl.c_str(), nx::kModeNormal);
  if (st) {
    MsgDbError(st, 1, -100, kFileGnrl, 0);
  } else {
    st = FilesVersionStamp(gnrl.c_str(), file.get());
  }
  if (status) *status = st;
  return st == 0;
}
