/*
 * Builds and edits the preference records in a company folder's general data file. Blank builders
 * fill caller-supplied buffers in memory, and BlankPrefsWrite inserts those records with several
 * defaults built elsewhere, then copies the form files, sets up the labels and stamps the version.
 * The single-setting changes share PrefChange, which reads one record, alters it and rewrites it,
 * so they need the record to be in the file already. TemplatePeriodsWrite alone copes with either
 * case, updating the periods record or inserting it.
 */
#include "company/newcompany_prefs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "company/companycreate.h"
#include "core/sessiondates.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/udflabels.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/lookuppref_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/pref_record.h"
#include "records/schedulepref_record.h"
#include "records/statementspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "settings/periodrules.h"

namespace {

// Blanks put into a company line; in CompanyPrefBlank the bytes past these stay zero, so a longer
// field still ends in a terminator.
constexpr int kCompanyLineBlanks = 30;
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// One band of days, counted downwards from the higher bound to the lower. The label is copied as
// exactly ten bytes without a terminator, so every label must be padded to that length.
struct ScheduleDefault {
  const char* label;
  int16_t from, to;
};
// The bands meet without gap or overlap: 60 down to 31 is followed by 30 down to 1, then 0 down to
// -30. The numbers count, not the label: "60/30" stops at 31, so day 30 falls in the next band.
constexpr ScheduleDefault kSchedule[7] = {{"9999/61   ", 9999, 61},  {"60/30     ", 60, 31},
                                          {"30/1      ", 30, 1},     {"0/-30     ", 0, -30},
                                          {"-31/-60   ", -31, -60},  {"-61/-90   ", -61, -90},
                                          {"-91/-9999 ", -91, -9999}};
constexpr int kTransInfoLinesEntry = 6;  // the one entry of a single line per item
// Account numbers are blank-padded to ten characters, and InterfaceKindSet copies them with their
// terminator, eleven bytes each.
constexpr char kIfaceCostAccount[] = "5101      ";
constexpr char kIfaceSalesAccount[] = "4101      ";
constexpr char kIfaceReturnsAccount[] = "4201      ";

// The folder's ZORGNRL, opened with the mode; failures reported on its path.
int GnrlOpen(const char* folder, int16_t mode, FileHandle* out) {
  const std::string path = GnrlPathOf(folder);
  int st = out->OpenPath(path.c_str(), mode);
  if (st != 0) MsgDbErrorPath(st, 1, -100, path.c_str(), mode);
  return st;
}

// Reads the preference record under its key, changes it and rewrites it.
template <class Record, class Change>
bool PrefChange(const char* folder, Change change) {
  // Works on the whole record, so fields the change leaves alone go back as they were read. A
  // missing record is a reported failure and is not inserted.
  FileHandle gnrl;
  if (GnrlOpen(folder, nx::kModeNormal, &gnrl) != 0) return false;
  Record r{};
  char key[nx::kMaxKeyLength + 1] = {};
  // The key comes from the record type, so a type used here needs its own kPrefKeyOf value; the
  // rest of the key buffer stays zero.
  std::memcpy(key, kPrefKeyOf<Record>, kPrefKeySize);
  const std::string path = GnrlPathOf(folder);
  int st = NxRead(nx::kOpGetEqual, gnrl.get(), key, &r, sizeof r);
  if (st != 0) {
    MsgDbErrorPath(st, 1, nx::kOpGetEqual, path.c_str(), 0);
    return false;
  }
  change(&r);
  st = NxWrite(nx::kOpUpdate, gnrl.get(), key, &r, sizeof r);
  if (st != 0) {
    MsgDbErrorPath(st, 1, nx::kOpInsert, path.c_str(), 0);
    return false;
  }
  return true;
}

// The shared state keeps a day number; the records take a stored date.
int32_t WorkingDate() { return SessionWorkingDate(); }

}  // namespace

std::string GnrlPathOf(const char* folder) {
  // A null folder counts as empty, and an empty one gets no slash, which leaves the bare file
  // name. "data/co" and "data/co/" both give the same path.
  std::string path = folder ? folder : "";
  if (!path.empty() && path.back() != '/') path += '/';
  return path + FileName(kFileGnrl);
}

int CompanyPrefBlank(void* record) {
  if (!record) return 0;
  CompanyRec* r = static_cast<CompanyRec*>(record);
  std::memset(r, 0, sizeof *r);
  std::memcpy(r->key, kPrefKeyCompany, kPrefKeySize);
  for (char* line : {r->address.name, r->address.addressLine1, r->address.addressLine2, r->address.addressLine3})
    std::memset(line, ' ', kCompanyLineBlanks);
  return 0;
}

int PeriodsPrefBlank(void* record) {
  if (!record) return 0;
  PeriodsRec* r = static_cast<PeriodsRec*>(record);
  std::memset(r, 0, sizeof *r);
  std::memcpy(r->key, kPrefKeyPeriods, sizeof r->key);
  r->currentPeriod = -1;
  for (int i = 0; i < kPeriodEntries; ++i) {
    PeriodEntry& e = r->entries[i];
    e.status = 'O';
    e.activeMark = 'I';
    // Both years use the same month names: the entry at kPeriodNextYearEntry gives month 0, "Jan"
    // again. An entry whose month comes to 12 or more keeps its zeroed name.
    const int month = i < kPeriodNextYearEntry ? i : i - kPeriodNextYearEntry;
    if (month < 12) std::snprintf(e.name, sizeof e.name, "%s", kMonths[month]);
  }
  return 0;
}

int SchedulePrefBlank(void* record) {
  if (!record) return 0;
  SchedulePref* r = static_cast<SchedulePref*>(record);
  std::memset(r, 0, sizeof *r);
  std::memcpy(r->key, kPrefKeySchedule, sizeof r->key);
  for (auto& schedule : r->schedules) {
    for (int i = 0; i < 7; ++i) {
      std::memcpy(schedule[i].label, kSchedule[i].label, 10);
      schedule[i].fromDays = kSchedule[i].from;
      schedule[i].toDays = kSchedule[i].to;
    }
  }
  return 0;
}

int TransInfoPrefBlank(void* record) {
  if (!record) return 0;
  TransInfoPref* r = static_cast<TransInfoPref*>(record);
  std::memset(r, 0, sizeof *r);
  std::memcpy(r->key, kPrefKeyTransInfo, sizeof r->key);
  for (int i = 0; i < kTransKinds; ++i) {
    TransInfoEntry& e = r->entries[i];
    e.quantityMode = 'F';
    e.printMethod = 'N';
    e.width = 'N';
    e.setupMark = 'Y';
    e.compactAddress = 'Y';
    e.wideDescription = 'Y';
    e.numberingFlag = 'N';
    e.firstPartLines = 6;
    // Items take two lines, except in the entry with index 6, which takes one.
    e.linesPerItem = i == kTransInfoLinesEntry ? 1 : 2;
  }
  return 0;
}

int BlankPrefsWrite(const char* folder, char kind) {
  FileHandle gnrl;
  // The first failure ends the work, and records inserted before it are not taken back out.
  if (int st = GnrlOpen(folder, nx::kModeAccelerated, &gnrl)) return st;
  CompanyRec company;
  CompanyPrefBlank(&company);
  InterfacePref iface{};
  std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
  // A kind other than 'C' or 'I' is stored as 'N'. The accounts stay zero here; InterfaceKindSet
  // fills them in.
  iface.departmentMode = kind == 'C' || kind == 'I' ? kind : 'N';
  PeriodsRec periods;
  PeriodsPrefBlank(&periods);
  PasswordsPref passwords{};
  std::memcpy(passwords.key, kPrefKeyPasswords, sizeof passwords.key);
  passwords.conversionMark = 'L';
  SchedulePref schedule;
  SchedulePrefBlank(&schedule);
  StatementsPref statements{};
  std::memcpy(statements.key, kPrefKeyStatements, sizeof statements.key);
  TagSystemPref system;
  SysPrefDefault(reinterpret_cast<char*>(&system));
  LookupPrefs lookups;
  LookupPrefsInit(reinterpret_cast<char*>(&lookups));
  TransInfoPref transInfo;
  TransInfoPrefBlank(&transInfo);
  const std::pair<void*, int> records[] = {
      {&company, sizeof company},       {&iface, sizeof iface},       {&periods, sizeof periods},
      {&passwords, sizeof passwords},   {&schedule, sizeof schedule}, {&statements, sizeof statements},
      {&system, sizeof system},         {&lookups, sizeof lookups},   {&transInfo, sizeof transInfo}};
  for (const auto& [record, size] : records) {
    // Each insert starts with a cleared key buffer; the record carries its own key in its data.
    char key[nx::kMaxKeyLength + 1] = {};
    if (int st = NxWrite(nx::kOpInsert, gnrl.get(), key, record, size)) {
      MsgDbErrorPath(st, 1, nx::kOpInsert, GnrlPathOf(folder).c_str(), 0);
      return st;
    }
  }
  FormatFilesCopy(gnrl.get(), folder);
  // The file is closed before the label setup and the version stamp, which are given only the
  // folder.
  gnrl.Close();
  if (!UDFSetupInitCompany(folder)) return 2;
  int status = 0;
  // The stamp can fail without setting a status; 1 is returned then, so that the failure is not
  // taken for success.
  if (!CompanyVersionStamp(folder, &status)) return status != 0 ? status : 1;
  return 0;
}

bool InterfaceKindSet(char kind, const char* folder) {
  // Succeeds without opening the file, so the stored mode stays whatever it was.
  if (kind == 'I') return true;
  return PrefChange<InterfacePref>(folder, [kind](InterfacePref* r) {
    r->departmentMode = kind;
    // For 'C' only the mode changes, and accounts already in the record are kept.
    if (kind != 'N') return;
    std::memcpy(r->accounts[kIfaceCostOfSales], kIfaceCostAccount, sizeof kIfaceCostAccount);
    std::memcpy(r->accounts[kIfaceSales], kIfaceSalesAccount, sizeof kIfaceSalesAccount);
    std::memcpy(r->accounts[kIfaceSalesReturns], kIfaceReturnsAccount, sizeof kIfaceReturnsAccount);
  });
}

bool SysSecurityOff(const char* folder) {
  return PrefChange<TagSystemPref>(folder, [](TagSystemPref* r) { r->options[kSysOptUserSecurity] = 'N'; });
}

bool CompanyNameSet(const char* folder, const char* name) {
  // Blank-padded to the line's width, as a new company's lines are.
  return PrefChange<CompanyRec>(folder, [name](CompanyRec* r) {
    std::memset(r->address.name, 0, sizeof r->address.name);
    PkTextCopy(r->address.name, sizeof r->address.name, name);
    // The padding starts on the terminator: a name of 4 characters gets blanks at positions 4 to
    // 29. A name of 30 or more gets none.
    for (size_t i = std::strlen(r->address.name); i < size_t(kCompanyLineBlanks); ++i) r->address.name[i] = ' ';
  });
}

bool SysProductHistoryOn(const char* folder) {
  return PrefChange<TagSystemPref>(folder, [](TagSystemPref* r) { r->options[kSysOptProductHistory] = 'Y'; });
}

bool UDFSetupInitCompany(const char* folder) {
  // The table id is set before Create and is not put back afterwards.
  CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  bool ok = CKyUDFSMngr::Create();
  if (ok) ok = CKyUDFSMngr::InitializeAll(folder);
  // Runs even when Create or InitializeAll failed, so the result is kept in ok first.
  CKyUDFSMngr::Destroy();
  return ok;
}

int TemplatePeriodsWrite(const char* folder) {
  int year = 0, month = 0, day = 0;
  PkDateSplit(WorkingDate(), &year, &month, &day);
  FileHandle gnrl;
  if (int st = GnrlOpen(folder, nx::kModeNormal, &gnrl)) return st;
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyPeriods, kPrefKeySize);
  // What the template or the blank record holds beyond the year's dates
  // (the thirteenth periods' marks) stays as it is.
  PeriodsRec periods{};
  int st = NxRead(nx::kOpGetEqual, gnrl.get(), key, &periods, sizeof periods);
  // The operation is fixed now, because st is reused for the write's own status.
  const int16_t op = st == 0 ? nx::kOpUpdate : nx::kOpInsert;
  // Drops whatever a failed read may have left in the buffer, so an inserted record starts from
  // zeros.
  if (st != 0) periods = PeriodsRec{};
  std::memcpy(periods.key, kPrefKeyPeriods, sizeof periods.key);
  periods.currentPeriod = -1;
  // Only the year of the working date counts: 17 May 2024 gives periods from 1 January 2024.
  PeriodsDefault(&periods, PkDateMake(year, 1, 1));
  periods.periodCount = 12;
  // Only a missing record leads to an insert; another read error skips the write and is reported
  // and returned below.
  if (st == 0 || st == nx::kKeyNotFound) st = NxWrite(op, gnrl.get(), key, &periods, sizeof periods);
  if (st != 0) MsgDbErrorPath(st, 1, op, GnrlPathOf(folder).c_str(), 0);
  return st;
}
