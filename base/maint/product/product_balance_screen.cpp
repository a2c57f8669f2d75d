/*
 * Enters a starting quantity and value for a product and posts them to the ledger, the product
 * history and the product record. EditProdBal makes its checks, locks the difference account and
 * runs a small form. Leaving the quantity, cost or amount runs PreviewExit, which works out the
 * resulting product in a copy and shows it on the product screen behind. F10 runs Post, which
 * repeats the preview, checks the signs and calls Write to store everything in one transaction.
 * The caller's product changes only after that has succeeded.
 */
#include "maint/product/product_balance_screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "maint/product/product_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/prodhist.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/journal.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/prodtran_record.h"
#include "records/acctnumber.h"

namespace {

enum Field { kDate = 1, kReference = 2, kQuantity = 3, kUnitCost = 4, kAmount = 5 };
// Where another screen holds the number with a text of its own, this one
// has a number of its own (345 -> 3451, 1097 -> 10971).
constexpr int kMsgQuantityUnreadable = 3451;
constexpr int kMsgBelowCommitted = 231;
constexpr int kMsgOverBuyMeasures = 245;
constexpr int kMsgOverSellMeasures = 247;
constexpr int kMsgValueTooLarge = 267;
constexpr int kMsgNegativeQtyPositiveAmount = 537;
constexpr int kMsgPositiveQtyNegativeAmount = 539;
constexpr int kMsgHasStock = 10971;
constexpr int kMsgZeroAmount = 1099;
constexpr int kMsgZeroQuantity = 1101;
constexpr unsigned kPeriodChecks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
constexpr char kContinueCancel[] = "\x01 Continue,Cancel";
constexpr char kContinueCancelHelp[] = "\x01 Continue,Cancel,F1 Help";
constexpr double kMaxMeasures = 999999;
constexpr double kMaxValue = 99999999.99;

int32_t PreviewExit(TagForm* form);

// The reference is the only member the form copies.
struct Typed {
  // Ten characters, as the form's picture allows, and the closing zero.
  char reference[11];
};

FieldBindings Bindings() {
  using K = FieldKind;
  return {
      FieldUnbound(kDate, "nn/nn/nnnn", 96).Display(),
      FieldBind(kReference, K::kText, FIELD_AT(Typed, reference), "%-10sC", 96),
      FieldUnbound(kQuantity, "%11.4fF", 96, 0x90).OnExit(&PreviewExit),
      FieldUnbound(kUnitCost, "%11.4f", 97, 0x90).OnExit(&PreviewExit),
      FieldUnbound(kAmount, "%12.2f", 98, 0x90).OnExit(&PreviewExit),
  };
}

// State shared by the form's routines, which reach it through the controller pointer. The product
// belongs to the caller and is only read until Post succeeds; until then the results live in
// preview.
struct BalanceScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(ProductBalanceFieldTable());
  TagProduct* product = nullptr;
  TagProduct preview{};  // the product as F10 would leave it
  FieldTableEntry* productFields = nullptr;
  InterfacePref iface{};
  PeriodInfo period{};
  int32_t today = 0;
  int16_t accounts = 0, products = 0;
  bool posted = false;
};

BalanceScreen* Of(TagForm* form) { return PkController<BalanceScreen>(form); }

// A fraction below 1 counts as 1, because the callers divide by it.
int Buy(const TagProduct& p) { return p.buyFraction < 1 ? 1 : p.buyFraction; }
int Sell(const TagProduct& p) { return p.sellFraction < 1 ? 1 : p.sellFraction; }

// Reads the typed quantity into single units by way of the buy fraction. On false the message has
// been shown and units must not be used.
bool Quantity(BalanceScreen* s, double* units) {
  if (PkFieldQuantity(s->fields.data(), kQuantity, Buy(*s->product), units) == kPkQtyOk) return true;
  MsgShow(kMsgQuantityUnreadable, kMsgOwnHelp);
  return false;
}

// Shows s->preview, so PreviewExit has to fill that first. Without product fields there is nothing
// to update, and the posting works all the same.
void ShowOnProduct(BalanceScreen* s, double quantity, double cost, double amount) {
  FieldTableEntry* f = s->productFields;
  if (!f) return;
  const TagProduct& p = s->preview;
  PkFieldSetQuantity(f, kProdFieldOnHandSell, p.quantityOnHand, Sell(p));
  PkFieldSetQuantity(f, kProdFieldOnHandBuy, p.quantityOnHand, Buy(p));
  PkFieldSetNumber(f, kProdFieldAverageCost, p.averageCost);
  const bool keepValue = quantity < 0 && PkIsZero(cost) && PkIsZero(amount);
  PkFieldSetNumber(f, kProdFieldValue, keepValue ? s->product->inventoryValue : p.inventoryValue);
  if (!PkIsZero(cost)) PkFieldSetNumber(f, kProdFieldLastCost, cost);
  for (int n : {kProdFieldOnHandSell, kProdFieldOnHandBuy, kProdFieldAverageCost, kProdFieldValue,
                kProdFieldLastCost})
    PkFieldRedisplay(f, n);
}

// The product as the typed quantity, cost and amount leave it, shown on
// the product screen; a refusal names the field's fault and stays.
int32_t PreviewExit(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const TagProduct& p = *s->product;
  double q = 0;
  if (!Quantity(s, &q)) return kPkStay;
  const double c = PkFieldNumber(s->fields.data(), kUnitCost);
  // The unit cost is per buy measure while the quantity is in single units. With a buy fraction of
  // 12, a cost of 12.00 and 24 units, the amount is 12 * 24 / 12 = 24.00. A cost and a quantity
  // together override a typed amount; if either is zero, the typed amount counts.
  const double amount = !PkIsZero(c) && !PkIsZero(q) ? PkRound(c * q / Buy(p))
                                                     : PkRound(PkFieldNumber(s->fields.data(), kAmount));
  const double n = q + p.quantityOnHand;
  // A type byte of 0 is treated as Normal. Only Normal products are refused when the new quantity
  // falls below what is committed.
  const uint8_t type = p.productType ? p.productType : kProdTypeNormal;
  if (type == kProdTypeNormal && n < p.quantityCommitted) {
    MsgShow(kMsgBelowCommitted, kMsgOwnHelp);
    return kPkStay;
  }
  double value = PkRound(p.inventoryValue + amount), average = 0;
  // A new quantity of zero never reaches the division. The average then stays 0, which further
  // down means that the old average cost is kept.
  if (PkIsZero(n) && PkIsZero(p.inventoryValue)) value = 0;
  else if (!PkIsZero(n)) average = value / n * Buy(p);
  // The limit applies to measures, not units, and in both directions. With a buy fraction of 12,
  // 11999988 units are exactly 999999 measures and still pass.
  if (std::fabs(n / Buy(p)) > kMaxMeasures) {
    MsgShow(kMsgOverBuyMeasures, kMsgOwnHelp);
    return kPkStay;
  }
  if (std::fabs(n / Sell(p)) > kMaxMeasures) {
    MsgShow(kMsgOverSellMeasures, kMsgOwnHelp);
    return kPkStay;
  }
  if (std::fabs(value) > kMaxValue) {
    MsgShow(kMsgValueTooLarge, kMsgOwnHelp);
    return kPkStay;
  }
  // The preview is filled only after the refusals above, so a refused entry leaves the last good
  // one in place.
  s->preview = p;
  s->preview.quantityOnHand = n;
  // Taking stock away with neither cost nor amount leaves the value alone, so the average rises.
  // With a buy fraction of 1, 10 units worth 50.00 less 5 units leave 5 worth 50.00, an average of
  // 10.00.
  s->preview.inventoryValue = q < 0 && PkIsZero(c) && PkIsZero(amount) ? p.inventoryValue : value;
  s->preview.averageCost = PkIsZero(average) ? p.averageCost : std::round(average * 10000) / 10000;
  if (!PkIsZero(c)) s->preview.lastCost = c;
  ShowOnProduct(s, q, c, amount);
  // The worked-out amount goes back to the form because Post reads it from there.
  PkFieldSetNumber(s->fields.data(), kAmount, amount);
  PkFieldRedisplay(s->fields.data(), kAmount);
  return kPkGoOn;
}

// The history row of the quantity; nothing for a quantity of 0.
int16_t HistoryRow(BalanceScreen* s, double q, double amount, const char* reference) {
  // Returning here also keeps the unit cost below from dividing by zero.
  if (PkIsZero(q)) return 0;
  const TagProduct& p = *s->product;
  ProdTranRec row{};
  std::memcpy(row.ProductCode, p.code, sizeof row.ProductCode);
  std::memcpy(row.Reference, reference, sizeof row.Reference - 1);
  row.SourceKind = 'P';
  row.TranDate = s->today;
  row.PeriodDate = PeriodDateOfDate(s->today, nullptr);
  row.TranType = q > 0 ? kProdTranIncreaseQty : kProdTranDecreaseQty;
  row.Origin = kProdTranOriginBeginning;
  std::memcpy(row.Department, p.departmentCode, sizeof row.Department);
  row.Quantity = q;
  row.Amount = amount;
  row.BuyFraction = static_cast<int16_t>(Buy(p));
  row.SellFraction = static_cast<int16_t>(Sell(p));
  // Turns the amount back into a cost per buy measure, to four decimals: 24.00 for 24 units with a
  // buy fraction of 12 gives 12.0000.
  row.UnitCost = std::round(amount / q * Buy(p) * 10000) / 10000;
  // Quantity holds single units; this keeps the number as it stood in the field, before
  // conversion.
  row.QtyAsTyped = std::strtod(PkFieldText(s->fields.data(), kQuantity).c_str(), nullptr);
  return static_cast<int16_t>(ProdHistWrite(0, &p, nullptr, &row));
}

// Entry, postings, history row and product, all or nothing. False after a
// failure, which has been shown.
bool Write(BalanceScreen* s, double q, double amount) {
  Typed typed{};
  CollectFields(s->fields.data(), ProductBalanceFieldTable(), &typed);
  // The returns before the Commit at the end leave the transaction uncommitted, so a new step
  // belongs between Begin and Commit and must return false when it fails.
  TxnScope txn(kProductFile);
  if (txn.Begin() != 0) return false;
  // The handles follow the order of FilesOpen in EditProdBal: 0 is the journal file, 1 the ledger
  // lines, 2 the ledger headers.
  const int16_t* h = s->form.handles;
  // With a zero amount no journal number is taken and no account is posted; just the history row
  // and the product are written.
  if (!PkIsZero(amount)) {
    char journal[kJournalCodeSize + 1] = {};
    std::snprintf(journal, sizeof journal, "%s", kJournalSetup);
    char number[kTransNumberSize + 1] = {};
    if (JournalNextNumber(kJournalReserve, h[0], journal, number) != 0) return false;
    TagAccount account{};
    std::memcpy(account.accountNumber, s->iface.accounts[kIfaceInventory], sizeof account.accountNumber - 1);
    account.accountType = kAcctTypeAsset;
    char inventory[kAccountNumberSize] = {};
    std::memcpy(inventory, account.accountNumber, kAccountNumberSize - 1);
    char difference[kAccountNumberSize] = {};
    AcctNumberPut(difference, kAcctDifferenceNumber);
    const bool nextYear = s->period.nextYear != 0;
    // The entry and the two account postings carry the same amount, debited to inventory and
    // credited to the difference account, so the ledger stays in balance. A negative amount keeps
    // these sides and its sign.
    if (!GLEntryWriteWithDifference(h[2], h[1], kJournalSetup, number, "Summ. Product Setup", typed.reference,
                                    s->today, amount, &account) ||
        AcctPostAmount(s->accounts, inventory, kAcctSideDebit, nextYear, s->period.index, amount) != 0 ||
        AcctPostAmount(s->accounts, difference, kAcctSideCredit, nextYear, s->period.index, amount) != 0)
      return false;
  }
  int16_t st = HistoryRow(s, q, amount, typed.reference);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpInsert, kProductHistoryFile, 0);
    return false;
  }
  st = NxWrite(nx::kOpUpdate, s->products, nullptr, &s->preview, sizeof s->preview);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpUpdate, kProductFile, 0);
    return false;
  }
  return txn.Commit() == 0;
}

// Returning kPkStay leaves the user on the form to correct the entry, while kPkEnd closes it,
// after a posting or after a failed one.
int32_t Post(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkEnd;
  // The preview of the fields as they stand now.
  if (PreviewExit(form) != kPkGoOn) return kPkStay;
  const double amount = PkRound(PkFieldNumber(s->fields.data(), kAmount));
  double q = 0;
  if (!Quantity(s, &q)) return kPkStay;
  // A zero amount is allowed once confirmed. Otherwise a quantity and an amount of opposite signs
  // are refused, and a positive amount without a quantity needs a confirmation.
  if (PkIsZero(amount)) {
    int choice = 1;
    if (MsgAsk(kMsgZeroAmount, kMsgOwnHelp, &choice, kContinueCancelHelp) != 0 || choice != 1) return kPkStay;
  } else if (q < 0 && amount > 0) {
    MsgShow(kMsgNegativeQtyPositiveAmount, kMsgOwnHelp);
    return kPkStay;
  } else if (q > 0 && amount < 0) {
    MsgShow(kMsgPositiveQtyNegativeAmount, kMsgOwnHelp);
    return kPkStay;
  } else if (PkIsZero(q) && amount > 0) {
    int choice = 1;
    if (MsgAsk(kMsgZeroQuantity, kMsgOwnHelp, &choice, kContinueCancel) != 0 || choice != 1) return kPkStay;
  }
  if (!Write(s, q, amount)) {
    PkMessageBox({"Nothing was posted. The product is as it was."}, nullptr, 0, kPkBoxPlain, PkAppTitle());
    return kPkEnd;
  }
  *s->product = s->preview;
  // EditProdBal returns 0 only when this is set.
  s->posted = true;
  return kPkEnd;
}

int32_t Start(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkGoOn;
  PkFieldSetDate(s->fields.data(), kDate, s->today);
  PkFieldRedisplay(s->fields.data(), kDate);
  return kPkGoOn;
}

// Releases the lock that EditProdBal takes through AcctDifferenceGet.
void Unlock(int16_t handle) {
  const int16_t st = NxUnlock(nx::kOpUnlockAll, handle, 0);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUnlockAll, kAcctFile, 0);
}

}  // namespace

const FieldBindings& ProductBalanceFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

// Returns 0 after a posting and kPkStay in the other cases, whether refused, cancelled or failed.
// The checks that need no lock come first, so a refusal there has nothing to release.
int32_t EditProdBal(int16_t accountHandle, int16_t productHandle, TagProduct* product, FieldTableEntry* productFields) {
  if (!product) return kPkStay;
  if (!UserHasRight(kRightChangeProduct, 0, SignedOnUserId().c_str(), kRightMessageChange)) return kPkStay;
  if (product->productType == kProdTypeNonInventory) {
    MsgShow(kMsgProdBalanceNonInventory, 1);
    return kPkStay;
  }
  BalanceScreen screen;
  screen.today = SessionWorkingDate();
  if (PeriodInfoGet(kPeriodChecks, screen.today, &screen.period) != 0) return kPkStay;
  screen.product = product;
  screen.preview = *product;
  screen.productFields = productFields;
  screen.accounts = accountHandle;
  screen.products = productHandle;
  if (PrefRead(0, &screen.iface) != 0) return kPkStay;
  // From here on the account file is locked, and each later return has to pass through Unlock,
  // directly or by way of finish.
  if (!AcctDifferenceGet(accountHandle, nx::kLockMultipleNoWait, nullptr)) return kPkStay;
  if (!PkIsZero(product->quantityOnHand)) {
    int choice = 1;
    if (MsgAsk(kMsgHasStock, kMsgOwnHelp, &choice, kContinueCancel) != 0 || choice != 1) {
      Unlock(accountHandle);
      return kPkStay;
    }
  }
  TagForm& form = screen.form;
  // The form's routines find the screen through this pointer, so it must be set before the form
  // runs.
  form.controller = &screen;
  PkSessionStart(&form);
  if (FilesOpen(form.handles, kJournalFile, kGLLineFile, kGLHeaderFile, 0) != 0) {
    PkSessionEnd(&form);
    Unlock(accountHandle);
    return kPkStay;
  }
  form.handles[3] = accountHandle;
  form.handles[4] = productHandle;
  // Undoes the setup in reverse order. The flag says whether the window was opened and so has to
  // be closed.
  auto finish = [&](bool window) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    // These two handles belong to the caller and are cleared so that FilesClose does not close
    // them.
    form.handles[3] = form.handles[4] = 0;
    FilesClose(form.handles);
    Unlock(accountHandle);
    return screen.posted ? 0 : kPkStay;
  };
  if (!PkTemplateLoad(&form, screen.fields.data(), 0)) return finish(false);
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 4, 23, 10, 57, kPkFrameSingle, 0, 32, nullptr) != 0) return finish(false);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditProdBal");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  ScreenKeyBind(&form.keys, kPkKeyF10, &Post);
  PkKeyEnable(&form.keys, kPkKeyF4, false);
  PkKeyFinish(&form.keys);
  form.startRoutine = &Start;
  PkFormRun(&form);
  return finish(true);
}
