// Beginning balance of an account: one "SU" entry against the difference
// account, and the amount on the account, its parents and the difference
// account. Everything is written in one record-manager transaction, so a
// failure at any step leaves nothing behind.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/ledger/journal.h"

namespace {

// Checks whether an account may take a beginning balance, then runs a small form whose F10 key
// posts the typed amount. EditAcctBalance makes its checks first, then fills a BalanceScreen on
// its own stack and hangs it on the form, where BalanceStart and BalancePost find it again through
// Of. BalancePost reports success only through the form's last key, which decides what
// EditAcctBalance returns. Once the difference account is locked, each way out has to unlock the
// handle, and the caller's record is read again by position before the final unlock.
enum BalanceField { kDate = 1, kNumber = 2, kDescription = 3, kAmount = 4 };
constexpr char kSetupText[] = "Summ. GL Accts Setup";
constexpr unsigned kPeriodChecks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;

// The date and the amount belong to the entry the screen posts, not to the
// account.
FieldBindings BalanceBindings() {
  using K = FieldKind;
  return {
      FieldUnbound(kDate, "nn/nn/nnnn", 42).Display(),
      FieldBind(kNumber, K::kCode, FIELD_AT(TagAccount, accountNumber), "%-10sC", 42).Display().Dict(1),
      FieldBind(kDescription, K::kText, FIELD_AT(TagAccount, description), "%-25s", 42).Display().Dict(3),
      FieldUnbound(kAmount, "%12.2f", 42),
  };
}

struct BalanceScreen : PkFormController {
  TagForm form{};
  // The screen's own vector of entries, so what is typed stays apart from the static binding
  // table.
  std::vector<FieldTableEntry> fields = FieldTableOf(AcctBalanceFieldTable());
  int16_t account = 0;
  int16_t journals = 0, lines = 0, headers = 0;
  // The caller's record, not a copy: BalancePost takes the number and type from it, and it must
  // outlive the form.
  TagAccount* record = nullptr;
  int32_t date = 0;
  PeriodInfo period{};
};

BalanceScreen* Of(TagForm* form) { return PkController<BalanceScreen>(form); }

// Types other than these three count as credit accounts. BalancePost picks the side of the entry
// from this.
bool DebitNormal(uint8_t type) {
  return type == kAcctTypeAsset || type == kAcctTypeExpense || type == kAcctTypeOtherDr;
}

// The date has no record member behind it, so it is set by hand; ShowFields supplies the number
// and description from the record.
int32_t BalanceStart(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkGoOn;
  PkFieldSetDate(s->fields.data(), kDate, s->date);
  ShowFields(s->fields.data(), AcctBalanceFieldTable(), s->record);
  PkFieldRedisplay(s->fields.data(), 0);
  return kPkGoOn;
}

// Always ends the form. The last key says whether all was written: Esc
// (cancelled) unless the transaction committed.
int32_t BalancePost(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkEnd;
  form->lastKey = kPkKeyEsc;
  const double amount = PkFieldNumber(s->fields.data(), kAmount);
  // A zero amount posts nothing and leaves Esc as the last key, so the caller sees it as a cancel.
  if (PkIsZero(amount)) return kPkEnd;
  TagAccount& a = *s->record;
  // The side follows the account type, not the sign of the amount. For an asset, 500.00 goes as a
  // debit of 500.00 to the account and a credit of 500.00 to the difference account; for a type
  // that is not debit normal the two sides swap.
  const char side = DebitNormal(a.accountType) ? kAcctSideDebit : kAcctSideCredit;
  const char other = side == kAcctSideDebit ? kAcctSideCredit : kAcctSideDebit;
  char account[kAccountNumberSize] = {};
  // The last byte is left out and stays zero from the initializer, so the copy is terminated even
  // when the number fills the field.
  std::memcpy(account, a.accountNumber, kAccountNumberSize - 1);

  TxnScope txn(kAcctFile);
  if (txn.Begin() != 0) return kPkEnd;
  char journal[kJournalCodeSize + 1] = {};
  std::snprintf(journal, sizeof journal, "%s", kJournalSetup);
  char number[kTransNumberSize + 1] = {};
  // Reserved after Begin, and needed before the entry is written, because the entry carries this
  // number.
  if (JournalNextNumber(kJournalReserve, s->journals, journal, number) != 0) return kPkEnd;
  if (!GLEntryWriteWithDifference(s->headers, s->lines, kJournalSetup, number, kSetupText, nullptr, s->date, amount,
                                  &a))
    return kPkEnd;
  AcctPostBatch batch(s->account);
  // Both additions use the same year flag, period and amount with opposite sides, which keeps the
  // posting in balance.
  if (batch.Add(account, side, s->period.nextYear != 0, s->period.index, amount) != 0) return kPkEnd;
  if (batch.Add(kAcctDifferenceNumber, other, s->period.nextYear != 0, s->period.index, amount) != 0) return kPkEnd;
  if (batch.Write() != 0) return kPkEnd;
  if (txn.Commit() != 0) return kPkEnd;
  // Cleared only after the commit; every earlier return leaves the Esc set at the top.
  form->lastKey = 0;
  return kPkEnd;
}

bool ReadInterface(InterfacePref* iface) { return PrefRead(0, iface) == 0; }

// True when the slot holds this account. A blank slot is no match, otherwise an unset preference
// would equal a blank number. The strnlen bound keeps the blank test from running past a slot
// without a terminator.
bool SlotNames(const InterfacePref& iface, int slot, const char* account) {
  return std::strncmp(iface.accounts[slot], account, kAccountNumberSize - 1) == 0 &&
         !PkTextIsBlank(std::string(iface.accounts[slot], strnlen(iface.accounts[slot], 11)).c_str());
}

// A failed unlock is reported but not returned, so callers carry on with their own cleanup.
void Unlock(int16_t handle) {
  const int16_t st = NxUnlock(nx::kOpUnlockAll, handle, 0);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUnlockAll, kAcctFile, 0);
}

}  // namespace

const FieldBindings& AcctBalanceFieldTable() {
  static const FieldBindings table = BalanceBindings();
  return table;
}

// Returns 0 only when the form ran and was not cancelled; each refusal, failure or cancel gives
// kPkStay. The handle stays the caller's: its key path and lock defaults are put back after the
// first read, and it is never closed here.
int32_t EditAcctBalance(int16_t handle, TagAccount* account) {
  if (!account) return kPkStay;
  // Reached by keys that save first, and exported: the change right is
  // asked here, before anything is read or locked.
  const std::string user = SignedOnUserId();
  if (!UserHasRight(kRightChangeAccount, 0, user.c_str(), kRightMessageChange)) return kPkStay;

  // 1: the account's position, with the account made current first.
  uint32_t position = 0;
  {
    // Read into a local record, so the caller's copy stays as it was while the position is
    // fetched.
    TagAccount current{};
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, account->accountNumber, kAccountNumberSize);
    int16_t path = 0, lock = -1;
    NxGetDefaults(handle, &path, &lock);
    NxSetDefaults(handle, kAcctKeyNumber, -1);
    int16_t st = NxRead(nx::kOpGetEqual, handle, key, &current, sizeof current);
    if (st == nx::kOk) st = NxPosition(nx::kOpGetPosition, handle, &position);
    // Restored before the status is tested, so a failed read does not leave the handle on the
    // number key.
    NxSetDefaults(handle, path, lock);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetPosition, kAcctFile, 0);
      return kPkStay;
    }
  }

  // 2, 3: the period of the date, and the accounts that take no balance here.
  const int32_t date = SessionWorkingDate();  // the shared state keeps a day number
  PeriodInfo period{};
  if (PeriodInfoGet(kPeriodChecks, date, &period) != 0) return kPkStay;
  InterfacePref iface{};
  if (!ReadInterface(&iface)) return kPkStay;
  const char* number = account->accountNumber;
  if (account->accountClass == kAcctClassGroup) {
    MsgShow(kMsgAcctBalanceGeneral, 1);
    return kPkStay;
  }
  if (SlotNames(iface, kIfaceReceivables, number) || SlotNames(iface, kIfacePayables, number) ||
      SlotNames(iface, kIfaceInventory, number) || CustVendAcctUsed(number, 0, kCustomerFile) ||
      CustVendAcctUsed(number, 0, kVendorFile)) {
    MsgShow(kMsgAcctBalanceInUse, 1);
    return kPkStay;
  }
  // The difference account takes the other side of the entry, so a balance on it would be posted
  // against itself.
  if (AcctIsDifference(FieldTextOf(number, kAccountNumberSize).c_str())) {
    MsgShow(kMsgAcctBalanceDifference, 1);
    return kPkStay;
  }

  // 4, 5.
  if (!AcctDifferenceGet(handle, nx::kLockMultipleNoWait, nullptr)) return kPkStay;
  if (!PkIsZero(account->balance)) {
    int choice = 1;
    // A failed prompt counts as Cancel. The lock is already held, so it is released before
    // leaving.
    if (MsgAsk(kMsgAcctBalanceNotZero, 1, &choice, "\x01 Continue,Cancel") != 0 || choice != 1) {
      Unlock(handle);
      return kPkStay;
    }
  }

  // 6: the screen.
  BalanceScreen screen;
  screen.account = handle;
  screen.record = account;
  screen.date = date;
  screen.period = period;
  TagForm& form = screen.form;
  form.controller = &screen;
  if (FilesOpen(form.handles, kJournalFile, kGLLineFile, kGLHeaderFile, 0) != 0) {
    Unlock(handle);
    return kPkStay;
  }
  screen.journals = form.handles[0];
  screen.lines = form.handles[1];
  screen.headers = form.handles[2];
  form.handles[3] = handle;
  // Shared cleanup. The window is closed only if it was opened, and slot 3 is emptied first so
  // that FilesClose does not get the caller's handle.
  auto finish = [&](bool window) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    form.handles[3] = 0;
    FilesClose(form.handles);
  };
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields.data(), kAmount)) {
    Unlock(handle);
    finish(false);
    return kPkStay;
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 5, 20, 11, 60, kPkFrameDouble, 1, 32, nullptr) != 0) {
    Unlock(handle);
    finish(false);
    return kPkStay;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditAcctBal");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &BalancePost);
  PkKeyUnbind(&form.keys, kPkKeyF4);
  PkKeyFinish(&form.keys);
  form.startRoutine = &BalanceStart;
  PkFormRun(&form);
  const bool cancelled = PkFormEscaped(&form);

  // 9: the account as it is now.
  form.handles[3] = 0;
  // The posting changed the account on file, not the caller's record, so it is read again by the
  // position saved at the start. A kDataBufferLength status is let through without a message.
  uint32_t at = position;
  const int16_t st = NxRead(nx::kOpGetDirect, handle, &at, account, sizeof *account);
  if (st != nx::kOk && st != nx::kDataBufferLength) MsgDbError(st, 1, nx::kOpGetDirect, kAcctFile, 0);
  Unlock(handle);
  finish(true);
  return cancelled ? kPkStay : 0;
}
