// Interface accounts and the account-in-use checks.
#include "posting/interfaceaccts.h"

#include <cstdarg>
#include <cstring>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>
#include <panelkit/text.h>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/gnrl.h"
#include "core/messages.h"
#include "core/syspref.h"
#include "posting/acctutil.h"
#include "posting/basegl.h"
#include "records/doc_record.h"

namespace {

constexpr int16_t kCustVendKeyAccount = 2;
constexpr int16_t kVendKeySecondAccount = 3;

// The record is cleared before the read, so a failed read leaves no stray bytes in the account
// slots. The status is handed out only to callers that ask for it.
bool ReadInterface(InterfacePref* iface, int* status = nullptr) {
  std::memset(iface, 0, sizeof *iface);
  int st = GnrlRecordGet(0, 0, kInterfacePrefSize, kPrefKeyInterface, iface);
  if (status) *status = st;
  return st == 0;
}

// A slot's text as a NUL-terminated string.
const char* Slot(const InterfacePref* iface, int n) { return iface->accounts[n]; }

// The comparison is exact within the slot's width: trailing blanks count, and an empty slot equals
// an empty account.
bool SlotEquals(const InterfacePref* iface, int n, const char* account) {
  return std::strncmp(Slot(iface, n), account, sizeof iface->accounts[n]) == 0;
}

void Show(int number) { MsgShow(number, kMsgOwnHelp); }

// A file opened for one call, or the caller's handle with its state kept.
class FileUse {
 public:
  FileUse(int16_t handle, int fileNumber) : handle_(handle), file_(fileNumber) {}
  ~FileUse() { Done(); }
  int Open() {
    // Both 0 and -1 mean that the caller has no file open. With a real handle the position is
    // saved first, so that the search done here does not move the caller's place in the file.
    if (handle_ != 0 && handle_ != -1) {
      pos_.SetHdl(handle_);
      pos_.Save();
      saved_ = true;
      return 0;
    }
    int16_t st = NxOpen(&handle_, FilePath(file_), nx::kModeNormal);
    if (st != nx::kOk) {
      MsgDbError(st, 1, -100, file_, 0);
      handle_ = 0;
      return st;
    }
    opened_ = true;
    return 0;
  }
  // Clearing the flags makes a second call harmless. Methods can therefore release the file early,
  // and the destructor still covers the other ways out.
  void Done() {
    if (saved_) pos_.Restore();
    if (opened_) NxClose(handle_);
    saved_ = opened_ = false;
  }
  int16_t Handle() const { return handle_; }

 private:
  int16_t handle_;
  int file_;
  CBtrPos pos_;
  bool saved_ = false;
  bool opened_ = false;
};

// Found: 1; nothing: 0; a read failure: its status (reported).
int PurchaseDocsUseAccount(const char* account, int16_t handle, char type) {
  NxSetDefaults(handle, kBiPoHeaderKeyPayAccount, -1);
  char kb[nx::kMaxKeyLength] = {};
  // The search key is the document type, an 'N' for onAccount and then up to 10 characters of the
  // account, with zeros behind a shorter one.
  kb[0] = type;
  kb[1] = 'N';
  std::memcpy(kb + 2, account, strnlen(account, 10));
  TagBiPoHeader doc{};
  int16_t st = NxRead(nx::kOpGetEqual, handle, kb, &doc, sizeof doc);
  while (st == nx::kOk) {
    // Documents with equal keys follow one another, so the first one that differs in any key part
    // ends the search with nothing found.
    if (doc.docType != type || doc.onAccount != 'N' ||
        std::strncmp(doc.payAccount, kb + 2, sizeof doc.payAccount) != 0)
      return 0;
    // Only an unposted document that is not marked deleted in its reference counts as using the
    // account. Others are passed over and the search goes on.
    if (doc.posted == 'N' && std::strncmp(doc.yourRef, kDocDeletedRef, sizeof doc.yourRef) != 0) return 1;
    st = NxRead(nx::kOpGetNext, handle, kb, &doc, sizeof doc);
  }
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return 0;
  MsgDbError(st, 1, nx::kOpGetEqual, kDocReceivingHeaderFile, 0);
  return st;
}

}  // namespace

// The slot list ends with 0, so slot 0 cannot be named in it and has its own flag.
// InterfaceAcctsSet(1, 3, 5, 0) checks the cash slot, then 3 and 5. The closing 0 is required, and
// numbers outside 1 to 9 are ignored.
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
      // The loop is left instead of the function, because va_end has to run before returning.
      break;
    }
  }
  va_end(ap);
  return ok;
}

// Takes its slots in the same way as InterfaceAcctsSet, with a closing 0. The result is true only
// if the account matches none of the slots asked for; a null account or an unreadable interface
// record gives false.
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

char InterfaceModeGet() {
  InterfacePref iface;
  // A result of 0 also stands for an interface record that could not be read.
  return ReadInterface(&iface) ? iface.departmentMode : 0;
}

// Base and code are trimmed before they are joined, so padding cannot end up inside the number:
// "4000  " and " 12" make "400012". A null part counts as empty.
int DeptAcctBuild(char* out, const char* base, const char* code) {
  std::memset(out, 0, kAccountNumberSize);
  char a[kAccountNumberSize * 2] = {}, b[kAccountNumberSize * 2] = {};
  if (base) std::memcpy(a, base, strnlen(base, sizeof a - 1));
  if (code) std::memcpy(b, code, strnlen(code, sizeof b - 1));
  PkTextNormalize(a, kPkTrimBoth);
  PkTextNormalize(b, kPkTrimBoth);
  char joined[sizeof a + sizeof b] = {};
  std::strcat(joined, a);
  std::strcat(joined, b);
  PkTextPadCopy(out, joined, kAccountNumberSize - 1);
  return 0;
}

bool DeptAcctExists(int16_t acctHandle, int slot, const char* code, const InterfacePref* iface) {
  int missing = 0, group = 0;
  // Only these three slots are combined with a department code. Another slot gives false without a
  // message.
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
  // A group account cannot serve as a department's account, even though the number exists.
  if (scratch.accountClass == 'G') {
    Show(group);
    return false;
  }
  return true;
}

// Works in two directions. With a code, the accounts built from it must exist for all three slots,
// and account is not touched. Without one, account must be given: its number is split, and on
// success its number field holds only the department code.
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
  // The extra byte guarantees a closing NUL even when the number fills its whole field.
  char number[kAccountNumberSize + 1] = {};
  std::memcpy(number, account->accountNumber, kAccountNumberSize);
  const char* rest = nullptr;
  // The first slot whose base starts the number wins, in this order. With base "4000" the number
  // "400012" leaves "12" as the department code.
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
  // A remainder of more than six characters with a blank in sixth place is cut to five, so that
  // padding does not make it too long: "400ABCDE  " with base "400" leaves "ABCDE  ", which
  // becomes "ABCDE".
  if (len > 6 && deptCode[5] == ' ') {
    deptCode[5] = 0;
    len = 5;
  }
  std::memset(account->accountNumber, 0, kAccountNumberSize);
  std::memcpy(account->accountNumber, deptCode, std::strlen(deptCode));
  // A number that is nothing but the base leaves length 0 and is refused, like a code of more than
  // six characters.
  if (len >= 1 && len <= 6) return true;
  Show(kMsgDeptCodeLong);
  return false;
}

bool CustVendAcctUsed(const char* account, int16_t handle, int fileNumber) {
  if (!account) return false;
  FileUse use(handle, fileNumber);
  if (use.Open() != 0) return false;
  NxSetDefaults(use.Handle(), kCustVendKeyAccount, -1);
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, account, strnlen(account, sizeof(TagCustVend::controlAccount)));
  TagCustVend party{};
  // The read finds the first record at or after the account, which may belong to another one:
  // looking for "1200" can return "1210". That is why the account is compared again at the end.
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, use.Handle(), kb, &party, sizeof party);
  // The record is already copied into party, so the file can be released before the status is
  // examined.
  use.Done();
  if (st == nx::kEndOfFile) return false;
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, fileNumber, 0);
    return false;
  }
  return std::strncmp(party.controlAccount, account, sizeof party.controlAccount) == 0;
}

bool AcctUsedByCustVend(const char* account, const InterfacePref* iface) {
  // The receivables, payables and inventory slots count as use in their own right, even if no
  // customer or vendor carries the account.
  bool control = SlotEquals(iface, kIfaceReceivables, account) || SlotEquals(iface, kIfacePayables, account) ||
                 SlotEquals(iface, kIfaceInventory, account);
  bool customer = CustVendAcctUsed(account, 0, kCustomerFile);
  if (PkTextIsBlank(Slot(iface, kIfaceReceivables)) && customer) return false;
  bool vendor = CustVendAcctUsed(account, 0, kVendorFile);
  if (PkTextIsBlank(Slot(iface, kIfacePayables)) && vendor) return false;
  if (customer || vendor || control) {
    Show(kMsgIfaceAcctUsed);
    return true;
  }
  return false;
}

bool VendAcctUsed(const char* account, int16_t handle) {
  if (!account) return false;
  FileUse use(handle, kVendorFile);
  if (use.Open() != 0) return false;
  NxSetDefaults(use.Handle(), kVendKeySecondAccount, -1);
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, account, strnlen(account, sizeof(TagCustVend::secondAccount)));
  TagCustVend vendor{};
  // An exact-key read is enough here: a hit proves the use, so no comparison follows as in
  // CustVendAcctUsed.
  int16_t st = NxRead(nx::kOpGetEqual, use.Handle(), kb, &vendor, sizeof vendor);
  use.Done();
  if (st == nx::kOk) return true;
  if (st != nx::kKeyNotFound && st != nx::kEndOfFile) MsgDbError(st, 1, nx::kOpGetEqual, kVendorFile, 0);
  return false;
}

bool PurchaseAcctUsed(const char* account, int16_t handle) {
  if (!account) return false;
  FileUse use(handle, kDocReceivingHeaderFile);
  if (use.Open() != 0) return false;
  int found = PurchaseDocsUseAccount(account, use.Handle(), kDocTypeInvoice);
  // Returns are searched only when the invoices gave 0. A hit or a read failure ends the check at
  // once.
  if (found == 0) found = PurchaseDocsUseAccount(account, use.Handle(), kDocTypeReturn);
  use.Done();
  return found == 1;
}

// The return value and *accepted answer different questions. False means that the check could not
// be carried out because a file or the interface record failed; a refused account returns true
// with *accepted false. Callers have to look at both.
bool AcctEntryValidate(const char* account, bool* accepted, int16_t* status, int16_t acctHandle,
                       const InterfacePref* iface, bool allowEmpty, bool skip, bool show) {
  bool dummyAccepted = false;
  int16_t dummyStatus = 0;
  if (!accepted) accepted = &dummyAccepted;
  if (!status) status = &dummyStatus;
  *accepted = false;
  *status = 0;
  bool optionYes = SysPrefIsYes(kSysOptOffsetAccount);
  // With skip set and the option on, the entry is accepted unseen, even a blank one.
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
  int16_t handle = acctHandle;
  bool opened = false;
  // Only -1 makes this function open the account file itself, and only then does it close it again
  // after the read.
  if (handle == -1) {
    int16_t st = NxOpen(&handle, FilePath(kAcctFile), nx::kModeNormal);
    *status = st;
    if (st != nx::kOk) {
      if (show) MsgDbError(st, 1, -100, kAcctFile, 0);
      return false;
    }
    opened = true;
  }
  TagAccount scratch{};
  bool found = AcctRead(handle, account, &scratch);
  if (opened) NxClose(handle);
  if (!found) {
    if (show) Show(kMsgAcctMissing);
    return true;
  }
  // Entries go to accounts of class 'D' only; others are refused.
  if (scratch.accountClass != 'D') {
    if (show) Show(kMsgAcctIsGroup);
    return true;
  }
  // Declared outside the block below because iface may point to it until the end of the function.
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

bool AcctEntryValidateEither(const char* first, const char* second, bool* accepted, int16_t* status,
                             int16_t acctHandle, const InterfacePref* iface, bool skip, bool show) {
  bool dummy = false;
  if (!accepted) accepted = &dummy;
  // The second account is looked at only if the first is blank or refused, and its verdict then
  // replaces the first one's. A check that could not be carried out on the first ends the call.
  if (!PkTextIsBlank(first)) {
    if (!AcctEntryValidate(first, accepted, status, acctHandle, iface, false, skip, show)) return false;
    if (*accepted) return true;
  }
  return AcctEntryValidate(second, accepted, status, acctHandle, iface, false, skip, show);
}

// The specific account goes before the fallback. If both are blank, out is left untouched and the
// result is false.
bool AcctPickDefault(const char* specific, const char* fallback, char* out) {
  const char* pick = !PkTextIsBlank(specific) ? specific : !PkTextIsBlank(fallback) ? fallback : nullptr;
  if (!pick) return false;
  // out is cleared before the chosen text is copied, so it must not be the same buffer as specific
  // or fallback. Copying one character less than the size keeps the closing NUL.
  std::memset(out, 0, kAccountNumberSize);
  std::memcpy(out, pick, strnlen(pick, kAccountNumberSize - 1));
  return true;
}
