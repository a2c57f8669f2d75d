/*
 * Shows the cash position of one account: receipts and disbursements by row, the net change, the
 * balance and the balance after posting. CashOnlineBalanceShow opens files and window, settles the
 * starting account and the caller's amount, and runs the form, where BalanceStart draws the first
 * figures. A typed account goes to AccountCheck, and one picked with F5 reaches the same check
 * through AccountLookup. An accepted account replaces the one in the shared CashBalanceScreen and
 * BalanceShow computes again; a refused one leaves it alone, so its number can be put back.
 */
#include "maint/cash/cashbalance_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "lookups/flyrestricted.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/cashbalance.h"
#include "records/gltran_record.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/acctnumber.h"

namespace {

constexpr int kFieldTableSize = 24;  // the layout's numbering; fields 18 to 24 carry nothing
constexpr int kFieldAccount = 1;
constexpr int kFieldDescription = 2;
constexpr int kFieldFirstAmount = 3;  // receipts of row i at 3 + 2i, disbursements at 4 + 2i
constexpr int kFieldNetChange = 15;
constexpr int kFieldBalance = 16;
constexpr int kFieldAfter = 17;
constexpr int kAccountChars = 10;

struct CashBalanceScreen : SubForm {
  CashBalanceScreen() : SubForm(CashBalanceFieldTable()) {}
  FileSet files;
  InterfacePref iface{};
  // The last accepted account; AccountCheck compares against it and restores the field from it.
  TagAccount account{};
  char passedAccount[kAccountNumberSize] = {};
  // Its account pointer refers to passedAccount in this same object, so the object must not be
  // copied or moved once that is set.
  CashBalancePassed passed;
};

// An account number as its key: blank-padded to 10.
std::string AccountKey(const char* number) {
  char copy[kAccountNumberSize] = {};
  std::snprintf(copy, sizeof copy, "%s", number ? number : "");
  char key[kAccountNumberSize] = {};
  AcctNumberPut(key, copy);
  return std::string(key, kAccountChars);
}

int32_t BalanceShow(CashBalanceScreen* s) {
  CashBalance b;
  // Computed before a field is touched: on failure the screen keeps its former figures.
  if (CashBalanceCompute(s->files.Handles(), s->account.accountNumber, s->passed, &b) != 0) return kPkStay;
  ShowFields(s->Fields(), CashBalanceFieldTable(), &s->account);
  // Row 0 fills fields 3 and 4, row 5 fills 13 and 14. Six rows therefore take all the room before
  // kFieldNetChange at 15, and a seventh would write over the totals.
  for (int row = 0; row < kCashRows; ++row) {
    PkFieldSetNumber(s->Fields(), kFieldFirstAmount + 2 * row, b.receipts[row]);
    PkFieldSetNumber(s->Fields(), kFieldFirstAmount + 2 * row + 1, b.disbursements[row]);
  }
  PkFieldSetNumber(s->Fields(), kFieldNetChange, b.netChange);
  PkFieldSetNumber(s->Fields(), kFieldBalance, b.balance);
  PkFieldSetNumber(s->Fields(), kFieldAfter, b.afterPosting);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

int32_t BalanceStart(TagForm* form) {
  CashBalanceScreen* s = PkController<CashBalanceScreen>(form);
  if (!s) return kPkEnd;
  // The result is ignored, so the form opens even if the first computation fails and another
  // account can be entered.
  BalanceShow(s);
  return kPkGoOn;
}

// The account typed or chosen: a detail bank account the user may post to,
// else the previous account comes back.
int32_t AccountCheck(TagForm* form) {
  CashBalanceScreen* s = PkController<CashBalanceScreen>(form);
  if (!s) return kPkGoOn;
  const std::string typed = PkFieldText(s->Fields(), kFieldAccount);
  const std::string key = AccountKey(typed.c_str());
  // An unchanged account is let through without a read or a new computation, so the cursor can
  // pass over the field freely.
  if (key == AccountKey(s->account.accountNumber)) return kPkGoOn;
  // A true result refuses the account with no message from here. It works from iface, which must
  // have been read before the form runs.
  bool refused = AcctUsedByCustVend(key.c_str(), &s->iface);
  // Read into a local record, so the accepted account stays intact until the new one has passed
  // each test.
  TagAccount account{};
  if (!refused) {
    const int st = CashBalanceAccountRead(s->files[kCashSlotAccounts], key.c_str(), &account);
    if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
      MsgShow(kMsgAcctMissing, kMsgOwnHelp);
      refused = true;
    } else if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
      refused = true;
    } else if (account.accountClass != kAcctClassDetail) {
      MsgShow(kMsgAcctIsGroup, kMsgOwnHelp);
      refused = true;
    } else if (account.bankFlag == 'N') {
      // Only an explicit 'N' refuses the account; a blank flag passes.
      MsgShow(kMsgCashBalanceNotBank, kMsgOwnHelp);
      refused = true;
    }
  }
  if (refused) {
    PkFieldSet(s->Fields(), kFieldAccount, FieldTextOf(s->account.accountNumber, sizeof s->account.accountNumber).c_str());
    PkFieldRedisplay(s->Fields(), kFieldAccount);
    return kPkStay;
  }
  s->account = account;
  return BalanceShow(s);
}

// F5 on the account: the bank-account pick list, then the account's check.
int32_t AccountLookup(TagForm* form) {
  CashBalanceScreen* s = PkController<CashBalanceScreen>(form);
  // The pick list belongs to the account field; on another field F5 does nothing.
  if (!s || PkFieldCurrent(form) != kFieldAccount) return kPkStay;
  const std::string start = PkFieldText(s->Fields(), kFieldAccount);
  TagAccount chosen{};
  if (!FlyBankAccounts(start.c_str(), s->files[kCashSlotAccounts], &chosen, 4, 31, 8, '-', nullptr)) return kPkStay;
  PkFieldSet(s->Fields(), kFieldAccount, FieldTextOf(chosen.accountNumber, sizeof chosen.accountNumber).c_str());
  PkFieldRedisplay(s->Fields(), kFieldAccount);
  // The account was written by code and not typed, so the change is marked by hand.
  form->sections[0].fieldChanged = 1;
  const int32_t check = AccountCheck(form);
  // A pass becomes kPkAccepted because this answers a key and not a field exit; a refusal goes
  // back unchanged.
  return check == kPkGoOn ? kPkAccepted : check;
}

// The account and its name; the amounts are worked out from the cash
// transactions.
FieldBindings CashBalanceBindings() {
  using K = FieldKind;
  FieldBindings t = {
      FieldBind(kFieldAccount, K::kCode, FIELD_AT(TagAccount, accountNumber), "%-10sC").Dict(1).OnExit(&AccountCheck),
      FieldBind(kFieldDescription, K::kText, FIELD_AT(TagAccount, description), "%-25s").Display().Dict(3),
  };
  // Fields 3 to 17 are fifteen amounts: six rows of two, then the three totals. None can be typed
  // in.
  for (int n = kFieldFirstAmount; n <= kFieldAfter; ++n) t.push_back(FieldUnbound(n, "%12.2f").Display());
  // The layout numbers 24 fields, so 18 to 24 are bound as hidden ones to keep the table complete.
  for (int n = kFieldAfter + 1; n <= kFieldTableSize; ++n) {
    t.push_back(FieldUnbound(n, "%-1s"));
    t.back().mode = kPkModeHidden;
  }
  return t;
}

}  // namespace

const FieldBindings& CashBalanceFieldTable() {
  static const FieldBindings table = CashBalanceBindings();
  return table;
}

// Returns 0 once the form has run and 1 when the files, the template, the window or the
// preferences fail. The side and amount stay tied to the starting account, whichever account is
// looked at later.
int CashOnlineBalanceShow(const char* account, char side, double amount) {
  CashBalanceScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  // CashBalanceCompute gets these handles by position, so the order is fixed. The accounts come
  // tenth, at index 9, and kCashSlotAccounts has to match that.
  const int opened = screen.files.Open(
      {FileSetEntry(kCashHeaderFile, 0), FileSetEntry(kCashLineFile, 0), FileSetEntry(kDocInvoiceHeaderFile, 0),
       FileSetEntry(kGLHeaderFile, 0), FileSetEntry(kGLLineFile, 0), FileSetEntry(kRecHeaderFile, 0),
       FileSetEntry(kRecLineFile, 0), FileSetEntry(kPayHeaderFile, 0), FileSetEntry(kPayLineFile, 0),
       FileSetEntry(kAcctFile, 0)});
  if (opened != 0 || !PkTemplateLoad(&form, screen.Fields(), kFieldAccount)) {
    PkSessionEnd(&form);
    return 1;
  }
  ScreenColorsGet(form.window.colors, kColorsPickList);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kCashBalanceScreenName);
  // From row 3, column 14: 20 rows end at row 22 and 66 columns at column 79.
  if (PkWindowOpen(&form.window, 3, 14, 3 + 20 - 1, 14 + 66 - 1, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 1;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  PkKeyBind(&form.keys, kPkKeyF5, AccountLookup);
  PkKeyFinish(&form.keys);
  // Must come before the blank-account default below and before the form runs, since AccountCheck
  // uses the same record.
  if (PrefRead(0, &screen.iface) != 0) {
    PkWindowClose(&form.window);
    PkSessionEnd(&form);
    return 1;
  }
  // A blank account is the interface cash account, for the passed amount too.
  std::snprintf(screen.passedAccount, sizeof screen.passedAccount, "%s", account ? account : "");
  if (PkTextIsBlank(screen.passedAccount))
    std::memcpy(screen.passedAccount, screen.iface.accounts[0], sizeof screen.passedAccount);
  // Copies as many bytes as the record's field has, so that field must not be longer than
  // passedAccount.
  std::memcpy(screen.account.accountNumber, screen.passedAccount, sizeof screen.account.accountNumber);
  screen.passed.account = screen.passedAccount;
  screen.passed.side = side;
  screen.passed.amount = amount;
  form.startRoutine = BalanceStart;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}
