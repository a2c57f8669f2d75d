// Interface accounts and the account-in-use checks.
#include "posting/ledger/interfaceaccts.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>
#include <panelkit/text.h>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/syspref.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/basegl.h"
#include "records/doc_record.h"
#include "records/acctnumber.h"

namespace {

// The record is cleared before the read. The status goes out only when the caller passes a place
// for it, and callers use the slots only after a true return.
bool ReadInterface(InterfacePref* iface, int* status = nullptr) {
  std::memset(iface, 0, sizeof *iface);
  int st = PrefRead(0, iface);
  if (status) *status = st;
  return st == 0;
}

// A slot's text as a NUL-terminated string.
const char* Slot(const InterfacePref* iface, int n) { return iface->accounts[n]; }

// The comparison stops at the slot's size, so a text that fills the slot needs no terminator.
// Blanks count as characters here: "4000" and "4000 " are different accounts.
bool SlotEquals(const InterfacePref* iface, int n, const char* account) {
  return std::strncmp(Slot(iface, n), account, sizeof iface->accounts[n]) == 0;
}

// Cash posting's set-up checks run inside AutoPay's check transaction when it
// posts at once: their box waits for its end.
void Show(int number) { AfterTransaction([number] { MsgShow(number, kMsgOwnHelp); }); }

// Found: 1; nothing: 0; a read failure: its status (reported).
int PurchaseDocsUseAccount(const char* account, int16_t handle, char type) {
  NxSetDefaults(handle, kBiPoHeaderKeyPayAccount, -1);
  // The search key is the document type, then 'N', then up to ten characters of the account, with
  // zeros after it. Writing it in any other order would miss the documents on this key path.
  char kb[nx::kMaxKeyLength] = {};
  kb[0] = type;
  kb[1] = 'N';
  std::memcpy(kb + 2, account, strnlen(account, 10));
  TagBiPoHeader doc{};
  int16_t st = NxRead(nx::kOpGetEqual, handle, kb, &doc, sizeof doc);
  while (st == nx::kOk) {
    if (doc.docType != type || doc.onAccount != 'N' ||
        std::strncmp(doc.payAccount, kb + 2, sizeof doc.payAccount) != 0)
      return 0;
    // A posted document or one carrying the deleted mark in yourRef does not count as a use, so
    // the walk goes on to the next document instead of ending here.
    if (doc.posted == 'N' && std::strncmp(doc.yourRef, kDocDeletedRef, sizeof doc.yourRef) != 0) return 1;
    st = NxRead(nx::kOpGetNext, handle, kb, &doc, sizeof doc);
  }
  // Running out of records is the ordinary answer "nothing", not a failure, and must not raise a
  // database error.
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return 0;
  MsgDbError(st, 1, nx::kOpGetEqual, kDocReceivingHeaderFile, 0);
  return st;
}

}  // namespace

// The numbers after checkSlot0 are int slot numbers closed by a 0, and a caller that leaves out
// the 0 makes the loop read past its arguments. As 0 ends the list, the cash slot cannot be asked
// for there and has its own flag. Numbers outside 1 to 9 are passed over: a list of 3, 12, 0 tests
// slot 3 alone.
bool InterfaceAcctsSet(int checkSlot0, ...) {
  InterfacePref iface;
  if (!ReadInterface(&iface)) return false;
  if (checkSlot0 && PkTextIsBlank(Slot(&iface, kIfaceCash))) {
    Show(kMsgIfaceSlotEmpty);
    return false;
  }
  va_list ap;
  va_start(ap, checkSlot0);
  bool ok = true;
  for (int n = va_arg(ap, int); n != 0; n = va_arg(ap, int)) {
    if (n >= 1 && n <= 9 && PkTextIsBlank(Slot(&iface, n))) {
      Show(kMsgIfaceSlotEmpty);
      ok = false;
      // Leaving the loop at the first empty slot gives the user one box, and using break instead
      // of return lets va_end run.
      break;
    }
  }
  va_end(ap);
  return ok;
}

// True means that the account is free of the slots asked about. A failed preference read or a null
// account gives false before any slot is compared, so false alone does not prove a clash. The slot
// list follows the rules of InterfaceAcctsSet, with a closing 0.
bool InterfaceAcctNotUsed(const char* account, int checkSlot0, ...) {
  InterfacePref iface;
  if (!ReadInterface(&iface) || !account) return false;
  if (checkSlot0 && SlotEquals(&iface, kIfaceCash, account)) {
    Show(kMsgIfaceSlotEmpty);
    return false;
  }
  va_list ap;
  va_start(ap, checkSlot0);
  bool ok = true;
  for (int n = va_arg(ap, int); n != 0; n = va_arg(ap, int)) {
    if (n >= 1 && n <= 9 && SlotEquals(&iface, n, account)) {
      Show(kMsgIfaceAcctUsed);
      ok = false;
      break;
    }
  }
  va_end(ap);
  return ok;
}

// A failed read gives 0, so callers must not take 0 as proof of a stored mode.
char InterfaceModeGet() {
  InterfacePref iface;
  return ReadInterface(&iface) ? iface.departmentMode : 0;
}

// Joins the trimmed base and department code and hands the result to AcctNumberPut: base "4000 "
// and code " 12" become "400012". A null base or code counts as empty text. The return value is 0
// on every path, so it tells nothing about whether such an account exists; DeptAcctExists reads
// the file for that.
int DeptAcctBuild(char* out, const char* base, const char* code) {
  std::memset(out, 0, kAccountNumberSize);
  char a[kAccountNumberSize * 2] = {}, b[kAccountNumberSize * 2] = {};
  if (base) std::memcpy(a, base, strnlen(base, sizeof a - 1));
  if (code) std::memcpy(b, code, strnlen(code, sizeof b - 1));
  PkTextNormalize(a, kPkTrimBoth);
  PkTextNormalize(b, kPkTrimBoth);
  // Each part holds at most one character less than its buffer, so both together and the
  // terminator fit.
  char joined[sizeof a + sizeof b] = {};
  std::strcat(joined, a);
  std::strcat(joined, b);
  AcctNumberPut(out, joined);
  return 0;
}

// The slot selects both the base account and the pair of messages. A slot other than the three
// department ones gives false without a box. The built account must be on file and must not be of
// class 'G'.
bool DeptAcctExists(int16_t acctHandle, int slot, const char* code, const InterfacePref* iface) {
  int missing = 0, group = 0;
  switch (slot) {
    case kIfaceCostOfSales: missing = kMsgDeptCostMissing; group = kMsgDeptCostGroup; break;
    case kIfaceSales: missing = kMsgDeptSalesMissing; group = kMsgDeptSalesGroup; break;
    case kIfaceSalesReturns: missing = kMsgDeptReturnsMissing; group = kMsgDeptReturnsGroup; break;
    default: return false;
  }
  char built[kAccountNumberSize];
  DeptAcctBuild(built, Slot(iface, slot), code);
  TagAccount scratch{};
  if (!AcctRead(acctHandle, built, &scratch)) {
    Show(missing);
    return false;
  }
  if (scratch.accountClass == 'G') {
    Show(group);
    return false;
  }
  return true;
}

// Works in two ways. With a code, the code must give a usable account for all three department
// slots, and account is not touched. Without one, account must be given: its number is split into
// an interface base and a department code, and the code then replaces the number in the caller's
// record.
bool DeptAcctCheck(int16_t acctHandle, const char* code, TagAccount* account) {
  InterfacePref iface;
  if (!ReadInterface(&iface)) return false;
  if (code) {
    for (int slot : {kIfaceSales, kIfaceCostOfSales, kIfaceSalesReturns})
      if (!DeptAcctExists(acctHandle, slot, code, &iface)) return false;
    return true;
  }
  if (account->accountClass == 'G') {
    Show(kMsgAcctIsGroup);
    return false;
  }
  char number[kAccountNumberSize + 1] = {};
  std::memcpy(number, account->accountNumber, kAccountNumberSize);
  const char* rest = nullptr;
  // The first slot whose trimmed text begins the number wins, so the order of the slots matters
  // when one base is the start of another. With base "4000" the number "400012" leaves "12" as the
  // rest.
  for (int slot : {kIfaceSales, kIfaceSalesReturns, kIfaceCostOfSales}) {
    char base[sizeof iface.accounts[0] + 1] = {};
    std::memcpy(base, Slot(&iface, slot), sizeof iface.accounts[0]);
    PkTextNormalize(base, kPkTrimBoth);
    size_t n = std::strlen(base);
    // An empty slot is no base: it would match every number.
    if (n > 0 && std::strncmp(number, base, n) == 0) {
      rest = number + n;
      break;
    }
  }
  if (!rest) {
    Show(kMsgDeptNoBase);
    return false;
  }
  char deptCode[kAccountNumberSize + 1] = {};
  std::strcpy(deptCode, rest);
  size_t len = std::strlen(deptCode);
  // Cuts off trailing padding. A rest of "AB" and eight blanks is ten long with a blank at index
  // 5, so it shrinks to "AB" and three blanks, length 5, and passes the length test below.
  if (len > 6 && deptCode[5] == ' ') {
    deptCode[5] = 0;
    len = 5;
  }
  std::memset(account->accountNumber, 0, kAccountNumberSize);
  std::memcpy(account->accountNumber, deptCode, std::strlen(deptCode));
  if (len >= 1 && len <= 6) return true;
  Show(kMsgDeptCodeLong);
  return false;
}

namespace {

// The answers of the control-account check while nothing of the folder has
// changed since (its change stamp): every account typed on a line asks it.
struct ControlAnswers {
  int fileNumber = 0;
  // 0 stands for no stamp: CustVendAcctUsed then neither looks up nor stores answers.
  uint64_t stamp = 0;
  std::vector<std::pair<std::string, bool>> known;  // account -> used
};
// Index 0 serves the customer file and index 1 the vendor file, so questions that alternate
// between the two do not empty each other's answers.
ControlAnswers g_controlAnswers[2];

}  // namespace

// Tells whether a customer or vendor record has this control account. Blank input is never in use.
// A file that cannot be opened or read also gives false, and that result is not remembered.
bool CustVendAcctUsed(const char* typed, int16_t handle, int fileNumber) {
  if (!typed || PkTextIsBlank(typed)) return false;
  char account[kAccountNumberSize];
  AcctNumberPut(account, typed);
  FileHandle file;
  if (file.Use(handle, fileNumber, nx::kModeNormal, OpenReport::kAll) != 0) return false;
  uint64_t stamp = 0;
  // The stamp is taken before the lookup. If the file changes in between, the answer is kept under
  // the older stamp, and the next call sees a new stamp and drops it.
  if (NxChangeStamp(file.get(), &stamp) != nx::kOk) stamp = 0;
  ControlAnswers* answers = nullptr;
  const std::string asked(account, sizeof account);
  if (stamp != 0 && (fileNumber == kCustomerFile || fileNumber == kVendorFile)) {
    answers = &g_controlAnswers[fileNumber == kCustomerFile ? 0 : 1];
    if (answers->stamp != stamp || answers->fileNumber != fileNumber) {
      answers->fileNumber = fileNumber;
      answers->stamp = stamp;
      answers->known.clear();
    }
    for (const auto& [number, used] : answers->known)
      if (number == asked) return used;
  }
  int16_t st;
  TagCustVend party{};
  {
    // The caller's handle keeps its place.
    LookScope look(file.get());
    NxSetDefaults(file.get(), kCustVendKeyAccount, -1);
    char kb[nx::kMaxKeyLength] = {};
    std::memcpy(kb, account, sizeof account);
    // This read lands on the first record at or after the account, so success alone proves
    // nothing. Asked for 1200 in a file that holds only 1300, it returns the 1300 record, and the
    // comparison below turns that into "not used".
    st = NxRead(nx::kOpGetGreaterOrEqual, file.get(), kb, &party, sizeof party);
  }
  if (st != nx::kOk && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetEqual, fileNumber, 0);
    return false;
  }
  const bool used = st == nx::kOk && std::memcmp(party.controlAccount, account, sizeof account) == 0;
  if (answers) {
    // Bounds the list, which is searched from its start on each call: at 256 answers it is emptied
    // and fills again.
    if (answers->known.size() >= 256) answers->known.clear();
    answers->known.emplace_back(asked, used);
  }
  return used;
}

// Customers are judged before vendors. An account found among customers while the receivables slot
// is blank gives false at once, and one found among vendors while the payables slot is blank does
// the same. Otherwise a match in either file or in the receivables, payables or inventory slot
// shows the box and gives true.
bool AcctUsedByCustVend(const char* typed, const InterfacePref* iface, int16_t customers, int16_t vendors) {
  char account[kAccountNumberSize];
  AcctNumberPut(account, typed);
  bool control = SlotEquals(iface, kIfaceReceivables, account) || SlotEquals(iface, kIfacePayables, account) ||
                 SlotEquals(iface, kIfaceInventory, account);
  bool customer = CustVendAcctUsed(account, customers, kCustomerFile);
  if (PkTextIsBlank(Slot(iface, kIfaceReceivables)) && customer) return false;
  bool vendor = CustVendAcctUsed(account, vendors, kVendorFile);
  if (PkTextIsBlank(Slot(iface, kIfacePayables)) && vendor) return false;
  if (customer || vendor || control) {
    Show(kMsgIfaceAcctUsed);
    return true;
  }
  return false;
}

// Looks by the vendor's second account, where CustVendAcctUsed looks by the control account. It
// keeps no answers, so each call with an account reads the file.
bool VendAcctUsed(const char* typed, int16_t handle) {
  if (!typed || PkTextIsBlank(typed)) return false;
  char account[kAccountNumberSize];
  AcctNumberPut(account, typed);
  FileHandle file;
  if (file.Use(handle, kVendorFile, nx::kModeNormal, OpenReport::kAll) != 0) return false;
  int16_t st;
  {
    LookScope look(file.get());
    NxSetDefaults(file.get(), kVendKeySecondAccount, -1);
    char kb[nx::kMaxKeyLength] = {};
    std::memcpy(kb, account, sizeof account);
    TagCustVend vendor{};
    st = NxRead(nx::kOpGetEqual, file.get(), kb, &vendor, sizeof vendor);
  }
  if (st == nx::kOk) return true;
  if (st != nx::kKeyNotFound && st != nx::kEndOfFile) MsgDbError(st, 1, nx::kOpGetEqual, kVendorFile, 0);
  return false;
}

bool PurchaseAcctUsed(const char* account, int16_t handle) {
  if (!account) return false;
  FileHandle file;
  if (file.Use(handle, kDocReceivingHeaderFile, nx::kModeNormal, OpenReport::kAll) != 0) return false;
  LookScope look(file.get());
  int found = PurchaseDocsUseAccount(account, file.get(), kDocTypeInvoice);
  // Returns are searched only when the invoices gave no hit and no read error.
  if (found == 0) found = PurchaseDocsUseAccount(account, file.get(), kDocTypeReturn);
  return found == 1;
}

// The return value and *accepted answer different questions. False means the check could not be
// carried out, with the reason in *status; true with *accepted false means the account was checked
// and refused. Callers must look at both. The tests run from the cheap ones on the text to those
// that read files.
bool AcctEntryValidate(const char* account, bool* accepted, int16_t* status, int16_t acctHandle,
                       const InterfacePref* iface, bool allowEmpty, bool skip, bool show) {
  bool dummyAccepted = false;
  int16_t dummyStatus = 0;
  if (!accepted) accepted = &dummyAccepted;
  if (!status) status = &dummyStatus;
  *accepted = false;
  *status = 0;
  bool optionYes = SysPrefIsYes(kSysOptOffsetAccount);
  // The caller's wish to skip counts only while the system option is on; then even an empty
  // account is accepted.
  if (skip && optionYes) {
    *accepted = true;
    return true;
  }
  if (PkTextIsBlank(account)) {
    if (allowEmpty)
      *accepted = true;
    else if (show)
      Show(optionYes ? kMsgAcctEmptyOpt : kMsgAcctEmpty);
    return true;
  }
  if (AcctIsDifference(account)) {
    if (show) Show(kMsgAcctDifference);
    return true;
  }
  FileHandle acct = FileHandle::Borrow(acctHandle);
  // A handle of -1 means the caller has no account file open, so one is opened here.
  if (acctHandle == -1) {
    *status = static_cast<int16_t>(acct.Open(kAcctFile, nx::kModeNormal, show ? OpenReport::kAll : OpenReport::kNone));
    if (*status != nx::kOk) return false;
  }
  TagAccount scratch{};
  bool found = AcctRead(acct.get(), account, &scratch);
  acct.Close();
  if (!found) {
    if (show) Show(kMsgAcctMissing);
    return true;
  }
  // Only class 'D' accounts can be entered; any other class is refused with the group message.
  if (scratch.accountClass != 'D') {
    if (show) Show(kMsgAcctIsGroup);
    return true;
  }
  // Declared outside the block below because iface may point to it until the last check has run.
  InterfacePref own;
  if (!iface) {
    int st = 0;
    if (!ReadInterface(&own, &st)) {
      *status = static_cast<int16_t>(st);
      return false;
    }
    iface = &own;
  }
  if (!AcctUsedByCustVend(account, iface)) *accepted = true;
  return true;
}

// The second account is tried when the first is blank or refused, and its result then replaces the
// first one's. A check of the first that could not be carried out ends the call without trying the
// second.
bool AcctEntryValidateEither(const char* first, const char* second, bool* accepted, int16_t* status,
                             int16_t acctHandle, const InterfacePref* iface, bool skip, bool show) {
  bool dummy = false;
  // The result of the first check is read below, so a place for it is needed even when the caller
  // wants none.
  if (!accepted) accepted = &dummy;
  if (!PkTextIsBlank(first)) {
    if (!AcctEntryValidate(first, accepted, status, acctHandle, iface, false, skip, show)) return false;
    if (*accepted) return true;
  }
  return AcctEntryValidate(second, accepted, status, acctHandle, iface, false, skip, show);
}

// The specific account wins unless it is blank. When both are blank the result is false and out
// keeps what it held.
bool AcctPickDefault(const char* specific, const char* fallback, char* out) {
  const char* pick = !PkTextIsBlank(specific) ? specific : !PkTextIsBlank(fallback) ? fallback : nullptr;
  if (!pick) return false;
  std::memset(out, 0, kAccountNumberSize);
  // Copying at most one character less than the cleared size keeps out terminated.
  std::memcpy(out, pick, strnlen(pick, kAccountNumberSize - 1));
  return true;
}
