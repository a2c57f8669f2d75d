// The session interface for other programs (inc/zorc.h).
#include "zorc.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/sessiondates.h"
#include "core/companylist.h"
#include "core/codekeys.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/sharedstate.h"
#include "core/startup.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "core/winposstore.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "core/filehandle.h"
#include "core/gnrl.h"
#include "core/msglog.h"
#include "core/userfolder.h"
#include "lookups/flycustvend.h"
#include "lookups/flymaster.h"
#include "panelkit/boxes.h"
#include "posting/register/checkreg_repair.h"
#include "maint/custvend/creditcheck.h"
#include "posting/openitems/oiheader.h"
#include "reports/msglog_report.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/product_record.h"
#include "records/companypref_record.h"
#include "records/systempref_record.h"

namespace {

// What a session sets for the screen run-time; the run-time itself keeps only
// the title.
struct SessionSettings {
  int32_t numbers[7] = {1, 260, 1, 431, 0, 1, 1};
  const char* title = "Vantrel Accounting";
  const char* icon = "ZORACCT";
  const char* appKey = "ZorAcctV14";
  const char* module = "Accounting";
  const char* version = "14";
  const char* helpFile = "ZOR14.HLP";
  const char* helpIndex = "ZORCS14.HLP";
  std::string helpFolder;
  // The client's window, handed to the message boxes of VerifyOnline. ZORCStartSession carries it
  // over while the other settings return to these defaults.
  void* owner = nullptr;
};
SessionSettings g_session;
// The resource files held open during a session; 0 means not open.
int16_t g_resources[2] = {0, 0};

// A copy of the company list for one walk through it. What changes in the list after
// ZORCGetFirstAppCID is not seen until that is called again.
struct CompanyListCursor {
  std::vector<CompanyRecord> records;
  size_t next = 0;
};
// There is one for the whole process, so a second walk begun before the first has ended takes the
// first one's place.
CompanyListCursor g_cursor;

// Clears the whole buffer and keeps its last byte as the NUL: a size of 5 turns "COMPANY" into
// "COMP". The width bounds the reading, so a field filled to its last byte needs no NUL.
void CopyOut(char* out, int32_t size, const char* text, size_t width) {
  if (!out || size <= 0) return;
  std::memset(out, 0, size);
  size_t n = strnlen(text, width);
  if (n > static_cast<size_t>(size - 1)) n = size - 1;
  std::memcpy(out, text, n);
}

// Hands out the record at the cursor and steps on. Past the end it frees the list and returns 0,
// and goes on returning 0 until ZORCGetFirstAppCID reads the list again. Null outputs are skipped.
int32_t HandOut(char* name, int32_t nameSize, char* folder, int32_t folderSize, int32_t* number, char* kind) {
  if (g_cursor.next >= g_cursor.records.size()) {
    g_cursor.records.clear();
    g_cursor.next = 0;
    return 0;
  }
  const CompanyRecord& r = g_cursor.records[g_cursor.next++];
  CopyOut(name, nameSize, r.id, sizeof r.id);
  CopyOut(folder, folderSize, r.folder, sizeof r.folder);
  if (number) *number = r.entered;
  if (kind) *kind = r.flag;
  if (g_cursor.next >= g_cursor.records.size()) {
    // Handed out the last: the next call finds nothing.
    g_cursor.next = g_cursor.records.size();
  }
  return 1;
}

// Zeroing the handles lets this be called again, as happens when a session is stopped after a
// start that failed.
void CloseResources() {
  for (int16_t& h : g_resources) {
    if (h) NxClose(h);
    h = 0;
  }
}

// False for a null or empty path and for a path that names a file.
bool IsFolder(const char* path) {
  struct stat st{};
  return path && path[0] && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t RebuildOiHeader(int file, const char* code, const char* invoice) {
  // Codes and invoice numbers have at most 10 characters. A longer or missing one gives -1 before
  // the file is touched; the other results are 0 or the status of the step that failed.
  if (!code || !invoice || std::strlen(code) >= 11 || std::strlen(invoice) >= 11) return -1;
  KyOIHeader oih(file, -1, -1);
  if (!oih.Init()) return oih.GetResultError();
  // The key fields as the open items keep them: the invoice number as given
  // (a document's right-aligned, a typed one from the left).
  char c[kOICodeSize], inv[kOICodeSize];
  CustVendCodeForm(c, code);
  CodeStoredForm(inv, invoice, kOICodeSize - 1);
  // Delete and rebuild together: a failed rebuild keeps the old header.
  TxnScope txn(file);
  int st = txn.Begin();
  if (st != 0) return st;
  // A header that is not there yet is no error: the step is skipped and the rebuild below creates
  // it.
  if (oih.HdrExists(c, inv, false) && !oih.Delete()) return oih.GetResultError();
  // The same code and invoice are both ends of the range, so only this invoice's detail is
  // gathered.
  if (!oih.CompressFromExistingDtl(c, inv, c, inv, nullptr)) return oih.GetResultError();
  st = txn.Commit();
  return st;
}

// Where each text of ZORCUpdateCompanyInfo goes in "0Company": the field and
// its width (the last byte of it the NUL).
struct CompanyField {
  size_t offset;
  int width;
};
constexpr size_t kAddr = offsetof(CompanyRec, address);
// The order is that of the texts array in ZORCUpdateCompanyInfo, which pairs the two by index. The
// two tax ids must stay at 12 and 13, because that function treats entries from 12 on differently.
constexpr CompanyField kCompanyFields[] = {
    {kAddr + offsetof(NameAddressBlock, name), 41},         {kAddr + offsetof(NameAddressBlock, addressLine1), 41},
    {kAddr + offsetof(NameAddressBlock, addressLine2), 41}, {kAddr + offsetof(NameAddressBlock, addressLine3), 41},
    {kAddr + offsetof(NameAddressBlock, city), 16},         {kAddr + offsetof(NameAddressBlock, state), 4},
    {kAddr + offsetof(NameAddressBlock, zipCode), 11},      {kAddr + offsetof(NameAddressBlock, phone), 15},
    {kAddr + offsetof(NameAddressBlock, phone2), 15},       {kAddr + offsetof(NameAddressBlock, fax), 15},
    {kAddr + offsetof(NameAddressBlock, email), 41},        {kAddr + offsetof(NameAddressBlock, country), 14},
    {offsetof(CompanyRec, stateTaxId), 14},                 {offsetof(CompanyRec, federalTaxId), 14},
};
// The offsets belong to a stored record, so a change that moves one of these fields must stop the
// build and not write texts into the wrong place.
static_assert(kCompanyFields[1].offset == 98 && kCompanyFields[4].offset == 221 && kCompanyFields[7].offset == 252 &&
              kCompanyFields[11].offset == 341 && kCompanyFields[12].offset == 393 &&
              kCompanyFields[13].offset == 424 && offsetof(CompanyRec, shortName) == 517);

// The lookups' results: up to `chars` characters of a record text, ended.
template <size_t N, size_t M>
void Take(char (&out)[N], const char (&field)[M], size_t chars) {
  // With the result no wider than the record field, the length taken below cannot run past the
  // field even when it holds no NUL.
  static_assert(N <= M);
  // Takes the smallest of chars, N - 1 and the text's own length. With chars 5 and an out of 11
  // bytes, "ABCDEFG" becomes "ABCDE".
  size_t n = strnlen(field, chars < N - 1 ? chars : N - 1);
  std::memcpy(out, field, n);
  out[n] = 0;
}

// Other programs receive these structures as plain buffers of a fixed size, so a change of size or
// position must stop the build.
static_assert(sizeof(ZORCAccountResult) == ZORC_ACCOUNT_RESULT_SIZE);
static_assert(sizeof(ZORCCustomerResult) == ZORC_CUSTOMER_RESULT_SIZE &&
              offsetof(ZORCCustomerResult, salesPerson) == 63 && offsetof(ZORCCustomerResult, group) == 86);
static_assert(sizeof(ZORCVendorResult) == ZORC_VENDOR_RESULT_SIZE && offsetof(ZORCVendorResult, territory) == 74);
static_assert(sizeof(ZORCProductResult) == ZORC_PRODUCT_RESULT_SIZE && offsetof(ZORCProductResult, vendor) == 61 &&
              offsetof(ZORCProductResult, warehouse) == 72);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, zipCode) == 575 &&
              offsetof(TagCustVend, controlAccount) == 707 && offsetof(TagProduct, warehouseCode) == 637);

// Opens the master file, runs its pick list at row 4, column 4, 20 rows and
// hands the chosen record to fill. The result is cleared whole first: a C
// caller's buffer holds whatever was there before.
template <typename Record, typename List, typename Fill>
int32_t LookupRun(int file, void* result, size_t resultSize, List list, Fill fill) {
  FileHandle h;
  // Reported here; the caller gets the same 0 as when the user leaves the list without choosing.
  if (int st = h.Open(file, nx::kModeNormal)) {
    MsgDbError(st, 1, 0, file, nx::kModeNormal);
    return 0;
  }
  Record record{};
  const bool chosen = list(h.get(), &record);
  // With a null result the list still runs and a choice still answers 1; there is just nothing to
  // fill.
  if (chosen && result) {
    std::memset(result, 0, resultSize);
    fill(record, result);
  }
  return chosen ? 1 : 0;
}

// The on-line ledger or register checked in a session of its own.
struct VerifyTexts {
  // Name of the log file, which goes into the company folder.
  const char* logName;
  // Shown when the updater says it is not on line.
  const char* offMessage;
  // Written to the log when the updater counts no records.
  const char* nothingFound;
};

// Starts a session, lets the updater repair and then verify, and stops the session again. Returns
// 0 when both steps succeeded and 32 when one failed or the session did not start. The Updater
// type supplies the ledger or the register, and the texts go with it.
template <typename Updater>
int32_t VerifyOnline(const char* programFolder, const char* companyFolder, const VerifyTexts& texts) {
  if (!ZORCStartSession(programFolder, companyFolder)) {
    PkMessageBoxAnswer(g_session.owner, "Unable to start Vantrel Accounting.\n\nZORCStartSession failed.", PkAppTitle(),
                       kPkFlagsOk, 0);
    return 32;
  }
  bool ok = true;
  std::FILE* log = nullptr;
  {
    // Lives in a block of its own so that it is destroyed before ZORCStopSession clears the path
    // block.
    Updater updater;
    updater.SetOnLine();
    if (updater.IsOnLine()) {
      std::string path = companyFolder;
      if (!path.empty() && path.back() != '/') path += '/';
      path += texts.logName;
      // An earlier log goes first, so that if the new one cannot be created the old one is not
      // taken for this run's result.
      std::remove(path.c_str());
      log = std::fopen(path.c_str(), "w+b");
      // Without a log file the repair and the check still run, and the result still tells how they
      // went.
      if (log) updater.SetFileHandle(log);
      const MsgLogReportScope report;
      // The message log is opened only if it is not open yet, and closed below only if it was
      // opened here, so a log that a caller has open stays open.
      const bool opened = !MsgLogIsOpen() && MsgLogOpen() == 0;
      ok = updater.FixIntegrity();
      // Verify stands on the left so that it runs even after FixIntegrity has failed; the right
      // side keeps that earlier failure in the result.
      ok = updater.Verify() && ok;
      if (opened) MsgLogClose();
    } else {
      // A feature that is switched off is not a failure: ok stays true and the result is 0.
      PkMessageBoxAnswer(g_session.owner, texts.offMessage, PkAppTitle(), kPkFlagsOk, 0);
    }
    if (log) {
      if (updater.GetNumRecords() == 0) std::fputs(texts.nothingFound, log);
      // Taken back from the updater before the close, because the updater outlives the file and
      // would be left with a closed handle.
      updater.SetFileHandle(nullptr);
      std::fclose(log);
    }
  }
  ZORCStopSession();
  return ok ? 0 : 32;
}

}  // namespace

int32_t ZORCSetProgramDate(int32_t date) {
  PkProgramDateSet(date);
  return 0;
}

int32_t ZORCSetHelpPath(const char* folder) {
  g_session.helpFile = "ZOR14.HLP";
  // A null folder empties the setting.
  g_session.helpFolder = folder ? folder : "";
  return 1;
}

int32_t ZORCSetOwnerWnd(void* owner) {
  g_session.owner = owner;
  return 0;
}

int32_t ZORCStartSession(const char* programFolder, const char* companyFolder) {
  // A client names its window before it starts the session.
  void* const owner = g_session.owner;
  // A new start drops what an earlier one set, the help folder included, which is set anew below.
  g_session = SessionSettings{};
  g_session.owner = owner;
  PkAppTitleSet(g_session.title);
  // The screen-resource library of other systems has no counterpart: the
  // run-time reads its layouts from the resource files opened below.
  std::string program = programFolder ? programFolder : ProgramPath();
  ZORCSetHelpPath(program.c_str());
  // Tested before the files path and the path block are changed, so a wrong folder leaves those
  // and the open resource files as they were.
  if (!IsFolder(companyFolder)) {
    MsgDbErrorPath(nx::kFileNotFound, 1, -100, companyFolder ? companyFolder : "", 0);
    return 0;
  }
  ZORCSetFilesPath(companyFolder);
  PathBlock block{};
  if (!PathBlockBuild(&block)) {
    MsgDbErrorPath(nx::kFileNotFound, 1, -100, companyFolder, 0);
    return 0;
  }
  NxSetPathBlock(&block);
  // A second start without a stop would otherwise overwrite handles that are still open.
  CloseResources();
  for (int i = 0; i < 2; ++i) {
    // The two resource files have consecutive numbers, so i picks both the handle and the file.
    int16_t st = NxOpen(&g_resources[i], FilePath(kResource1File + i), nx::kModeReadOnly);
    if (st != 0) {
      // Set back to 0 so that CloseResources closes just the file that did open: when the second
      // fails, the first is closed again.
      g_resources[i] = 0;
      MsgDbError(st, 1, -100, kResource1File + i, nx::kModeReadOnly);
      CloseResources();
      return 0;
    }
  }
  WinPosOpen(kWinPosFileName);
  return 1;
}

int32_t ZORCStopSession(void) {
  CloseResources();
  WinPosClose();
  PathBlock block{};
  // The empty block takes the place of the company's, so a later use of the files needs a new
  // ZORCStartSession.
  NxSetPathBlock(&block);
  return 1;
}

int32_t ZORCCheckUser(int32_t* securityOn, const char* userId, int32_t* idValid, const char* password,
                      int32_t* passwordValid) {
  // Locals take the answers so that the caller may pass null for those it does not need. The
  // return value is that of CheckSilentUserId, passed on unchanged.
  int s = 0, i = 0, p = 0;
  int r = CheckSilentUserId(&s, userId, &i, password, &p);
  if (securityOn) *securityOn = s;
  if (idValid) *idValid = i;
  if (passwordValid) *passwordValid = p;
  return r;
}

int32_t ZORCGetUserPermit(int32_t right, const char* userId) { return UserHasRight(right, 0, userId, 0) ? 1 : 0; }

int32_t ZORCDataFilesVersion(const char* folder, int32_t* missing) {
  int m = 0;
  int v = CompanyVersionDetect(folder, &m);
  if (missing) *missing = m;
  // The detected numbers 10 to 16 are handed out as 8 to 14, so 16 becomes 14. Anything outside
  // that range gives -1.
  return v >= 10 && v <= 16 ? v - 2 : -1;
}

int32_t ZORCDataFilesExist(const char* folder, int32_t* missing) {
  int m = 0;
  bool ok = CompanyFilesExist(folder, &m);
  if (missing) *missing = m;
  return ok ? 1 : 0;
}

const char* ZORCFileName(int32_t number) { return FileName(number); }

int32_t ZORCGetGeneralFileVer(const char* folder, int32_t* version) {
  int raw = 0, status = 0;
  bool ok = CompanyVersionRead(&raw, folder, &status);
  // The stored number takes two forms: 8, 9 and 10 stand for themselves, while later ones are in
  // hundreds, so 1400 gives 14. Any other number gives 0. The version is handed out even when the
  // read failed; the return value tells the two apart.
  int v = 0;
  switch (raw) {
    case 8: case 9: case 10: v = raw; break;
    case 1100: v = 11; break;
    case 1200: v = 12; break;
    case 1300: v = 13; break;
    case 1400: v = 14; break;
    default: v = 0;
  }
  if (version) *version = v;
  return ok ? 1 : 0;
}

int32_t ZORCFilesInFolder(const char* folder, int32_t* found) {
  // Reset first, so that 0 stands for "none" on the early return as well.
  if (found) *found = 0;
  // A null folder means the current data folder.
  std::string dir = folder ? folder : DataPath();
  if (!IsFolder(dir.c_str())) return 0;
  // The normalizing works in place on a C text, so it gets a writable copy with its own NUL.
  std::vector<char> clean(dir.begin(), dir.end());
  clean.push_back(0);
  PkTextNormalize(clean.data(), 5);
  dir = clean.data();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (int n = 1; n <= 101; ++n) {
    if (n == 30 || n == 44 || n == 45 || n == 46 || n == 49 || n == 50 || n == 51) continue;
    if (!FileIsCompanyFile(n)) continue;
    // 0 from NxExists counts as found. The search ends at the first such file, so found holds the
    // lowest number present and not a count.
    if (NxExists((dir + FileName(n)).c_str()) == 0) {
      if (found) *found = n;
      return 1;
    }
  }
  return 0;
}

int32_t ZORCGetFirstAppCID(int32_t, char* name, int32_t nameSize, char* folder, int32_t folderSize,
                           int32_t* number, char* kind) {
  g_cursor.records.clear();
  g_cursor.next = 0;
  int count = 0;
  // Called without a buffer to learn the count, then again with one of that size. If the second
  // read brings fewer records, the resize to got drops the empty ones at the end.
  CompanyIdListRead(UserFolder(), nullptr, 0, &count);
  if (count > 0) {
    g_cursor.records.resize(count);
    int got = 0;
    CompanyIdListRead(UserFolder(), g_cursor.records.data(), count, &got);
    g_cursor.records.resize(got > 0 ? got : 0);
  }
  // An empty list gives 0 at this first call already.
  return HandOut(name, nameSize, folder, folderSize, number, kind);
}

int32_t ZORCGetNextAppCID(int32_t, char* name, int32_t nameSize, char* folder, int32_t folderSize,
                          int32_t* number, char* kind) {
  return HandOut(name, nameSize, folder, folderSize, number, kind);
}

int32_t ZORCUpdateAppCID(const char* name, const char* folder) {
  if (!name || !folder) return 0;
  int16_t h = 0;
  if (CompanyListOpen(&h, UserFolder(), nx::kModeNormal, nullptr) != 0) return 0;
  bool found = false, hasDefault = false;
  CompanyRecord r{};
  char key[255] = {};
  int16_t st = NxRead(nx::kOpGetFirst, h, key, &r, sizeof r);
  for (; st == 0; st = NxRead(nx::kOpGetNext, h, key, &r, sizeof r)) {
    // Ends the stored folder text before it is compared.
    r.folder[sizeof r.folder - 1] = 0;
    // The folder alone decides whether a company is listed, without regard to case. One that is
    // listed keeps its old name, and the answer is 1 with nothing added.
    if (::strcasecmp(r.folder, folder) == 0) found = true;
    if (r.flag == 'D') hasDefault = true;
  }
  bool ok = found;
  // The loop runs until a status other than 0. Only 4 and 9 are taken as its normal end; after
  // another status the list may not have been read through, so nothing is added.
  if (!found && (st == 0 || st == 4 || st == 9)) {
    CompanyRecord add{};
    // The record was cleared above and at most size - 1 characters are copied, so a long name is
    // cut and still ends with a NUL.
    std::strncpy(add.id, name, sizeof add.id - 1);
    std::strncpy(add.folder, folder, sizeof add.folder - 1);
    // The list needs one default: the new company becomes 'D' only if the scan met no other, as
    // with an empty list, and 'N' otherwise.
    add.flag = hasDefault ? 'N' : 'D';
    add.entered = SessionWorkingDate();
    int16_t ins = NxWrite(nx::kOpInsert, h, nullptr, &add, sizeof add);
    if (ins != 0) MsgDbError(ins, 1, nx::kOpInsert, kCompanyListFile, 0);
    ok = ins == 0;
  }
  NxClose(h);
  return ok ? 1 : 0;
}

// Returns 0 when the header was rebuilt, -1 for a missing or too long text, and otherwise the
// status of the failed step.
int32_t ZORCUpdateApOiHeader(const char* vendor, const char* invoice) {
  return RebuildOiHeader(kOIHdrFilePayables, vendor, invoice);
}

// The same as for payables, with the same results, on the receivables header file.
int32_t ZORCUpdateArOiHeader(const char* customer, const char* invoice) {
  return RebuildOiHeader(kOIHdrFileReceivables, customer, invoice);
}

int32_t ZORCCustomerCreditCheck(void* owner, const char* customer, const char* text, double amount) {
  ZORCSetOwnerWnd(owner);
  TagSystemPref sys{};
  GnrlRecordRead(sizeof sys, kPrefKeySystem, &sys);
  CBaseCreditCheck check;
  // The preferences are handed over only once the customer number has been accepted.
  if (check.SetCustNo(customer)) check.SetSysPref(&sys);
  // A check that is not asked counts as yes.
  bool credit = true, pastDue = true;
  const char limit = sys.options[kSysOptCreditLimitCheck];
  if (limit != 'N') {
    // 'W' asks for the check in mode 2; another setting except 'N' asks for mode 3.
    bool ran = check.CustAvailableCreditOk(amount, text, limit == 'W' ? 2 : 3);
    // A check that did not run or that found a problem leaves the decision to its action, and only
    // 1 counts as yes. One that ran and found nothing keeps the yes it started with.
    if (!ran || check.GetProblem() != 0) credit = check.GetAction() == 1;
  }
  const char due = sys.options[kSysOptPastDueCheck];
  // Not asked once the credit limit has said no, since the answer is 0 by then and the user would
  // face a second question for nothing.
  if (due != 'N' && credit) {
    bool ran = check.CustPastDueInvoicesOk(text, due == 'W' ? 2 : 3);
    if (!ran || check.GetProblem() != 0) pastDue = check.GetAction() == 1;
  }
  return credit && pastDue ? 1 : 0;
}

int32_t ZORCUpdateCompanyInfo(const char* name, const char* address1, const char* address2, const char* address3,
                              const char* city, const char* state, const char* zip, const char* phone,
                              const char* phone2, const char* fax, const char* email, const char* country,
                              const char* stateTaxId, const char* federalTaxId) {
  const char* texts[] = {name,  address1, address2, address3, city,    state,      zip,
                         phone, phone2,   fax,      email,    country, stateTaxId, federalTaxId};
  // A missing text would blank a field the caller may not mean to change.
  for (const char* t : texts)
    if (!t) return 0;
  FileHandle gnrl;
  if (int st = gnrl.Open(kFileGnrl, nx::kModeNormal)) {
    MsgDbError(st, 1, -100, kFileGnrl, nx::kModeNormal);
    return 0;
  }
  // No transaction around the read and the update: the update is refused
  // (80) when another station changed the record in between, and a failure's
  // box must not keep the general file from the other stations.
  CompanyRec company{};
  // The logo comes back in the images folder and is kept so.
  if (GnrlRecordGet(0, gnrl.get(), sizeof company, kPrefKeyCompany, &company) != 0) return 0;
  // The offsets in kCompanyFields count bytes from the start of the record.
  char* record = reinterpret_cast<char*>(&company);
  for (size_t i = 0; i < std::size(kCompanyFields); ++i) {
    const CompanyField& f = kCompanyFields[i];
    std::vector<char> field(f.width);
    // A longer text is cut to the width less one, so a city of width 16 takes 15 characters.
    PkTextPadCopy(field.data(), texts[i], f.width - 1);
    // Entries 12 and 13, the tax ids, lose their trailing blanks; the other fields are stored as
    // the copy made them.
    if (i >= 12) PkTextNormalize(field.data(), kPkTrimTrailing);
    std::memcpy(record + f.offset, field.data(), f.width);
  }
  // The short name has no text of its own in the call: it follows the company name, cut to its own
  // width.
  PkTextPadCopy(company.shortName, name, sizeof company.shortName - 1);
  // Writes the whole record back, so the fields that are not in the table keep what was read
  // above.
  int st = NxWrite(nx::kOpUpdate, gnrl.get(), nullptr, &company, sizeof company);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
    return 0;
  }
  return 1;
}

// The result must have room for ZORC_ACCOUNT_RESULT_SIZE bytes. Returns 1 with the chosen account;
// on 0 the buffer is not touched.
int32_t ZORCLookupAccount(void* result) {
  return LookupRun<TagAccount>(
      kAcctFile, result, ZORC_ACCOUNT_RESULT_SIZE,
      [](int16_t h, TagAccount* r) { return FlyAccounts(nullptr, 0, h, r, 4, 4, 20, '<', nullptr, 1) != 0; },
      [](const TagAccount& r, void* out) {
        auto& o = *static_cast<ZORCAccountResult*>(out);
        Take(o.number, r.accountNumber, 10);
        Take(o.description, r.description, 25);
      });
}

// Customers and vendors share one record type; the file opened and the list shown make the
// difference. The buffer needs ZORC_CUSTOMER_RESULT_SIZE bytes.
int32_t ZORCLookupCustomer(void* result) {
  return LookupRun<TagCustVend>(
      kCustomerFile, result, ZORC_CUSTOMER_RESULT_SIZE,
      [](int16_t h, TagCustVend* r) { return FlyCustomers(nullptr, 0, h, r, 4, 4, 20, '<', nullptr, 1); },
      [](const TagCustVend& r, void* out) {
        auto& o = *static_cast<ZORCCustomerResult*>(out);
        Take(o.code, r.code, 10);
        Take(o.name, r.address.name, 40);
        Take(o.zipCode, r.address.zipCode, 10);
        Take(o.salesPerson, r.salesPersonCode, 5);
        Take(o.account, r.controlAccount, 10);
        Take(o.department, r.departmentCode, 5);
        Take(o.group, r.billingGroupCode, 5);
      });
}

// Fills a layout of its own, with the territory and vendor type where the customer result has
// salesperson, department and group, so the two buffers cannot be exchanged.
int32_t ZORCLookupVendor(void* result) {
  return LookupRun<TagCustVend>(
      kVendorFile, result, ZORC_VENDOR_RESULT_SIZE,
      [](int16_t h, TagCustVend* r) { return FlyVendors(nullptr, 0, h, r, 4, 4, 20, '<', nullptr, 1); },
      [](const TagCustVend& r, void* out) {
        auto& o = *static_cast<ZORCVendorResult*>(out);
        Take(o.code, r.code, 10);
        Take(o.name, r.address.name, 40);
        Take(o.zipCode, r.address.zipCode, 10);
        Take(o.account, r.controlAccount, 10);
        Take(o.territory, r.territoryCode, 5);
        Take(o.type, r.vendorTypeCode, 5);
      });
}

int32_t ZORCLookupProduct(void* result) {
  return LookupRun<TagProduct>(
      kProductFile, result, ZORC_PRODUCT_RESULT_SIZE,
      [](int16_t h, TagProduct* r) { return FlyProducts(nullptr, 0, h, r, 4, 4, 20, '<', nullptr, 1); },
      [](const TagProduct& r, void* out) {
        auto& o = *static_cast<ZORCProductResult*>(out);
        Take(o.code, r.code, 14);
        Take(o.description, r.description, 30);
        Take(o.department, r.departmentCode, 5);
        Take(o.bin, r.bin, 8);
        // A product has a list of vendor codes; the result carries the first.
        Take(o.vendor, r.vendorCodes[0], 10);
        Take(o.warehouse, r.warehouseCode, 3);
      });
}

// Starts and stops its own session, so a session the caller has open is closed afterwards and must
// be started again. The findings go to ONLINEGL.LOG in the company folder.
int32_t ZORCVerifyOnlineGenLedger(const char* programFolder, const char* companyFolder) {
  return VerifyOnline<CBaseGLExt>(
      programFolder, companyFolder,
      {"ONLINEGL.LOG", "This feature will run only when the 'Update online general ledger' feature is enabled.",
       "No invalid transactions were detected in the GL.\r\n"});
}

// Runs the same steps with the check register's updater and writes ONLINECK.LOG, so the two logs
// can stand side by side.
int32_t ZORCVerifyOnlineCheckRegister(const char* programFolder, const char* companyFolder) {
  return VerifyOnline<CBaseCheckRegExt>(
      programFolder, companyFolder,
      {"ONLINECK.LOG", "This feature will run only when the 'Update online check register' feature is enabled.",
       "No invalid source transactions were detected in the check register.\r\n"});
}
