/*
 * Runs the entry screen for inventory transactions: a number is proposed or loaded, fields are
 * checked as they are left, and F10 stores the result. One InvTranForm holds the state of a run,
 * and the routines reach it through Of. Show copies work.rec to the fields, and FromScreen reads
 * them back just before the save; in between the fields hold what was typed, while the record
 * already carries the item's fractions. NumberCheck settles whether the entry is new or loaded and
 * whether F10 is open. InvTranSave repeats the needed checks, as fields may have been skipped, and
 * hands work to the save routines.
 */
#include "inventory/invtran_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/keypath.h"
#include "core/launchcode.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "core/users.h"
#include "docs/doc_guards.h"
#include "inventory/invtran_post.h"
#include "ledger/ledger_engine.h"
#include "lookups/autolookup.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "lookups/flytranp.h"
#include "maint/product/product_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/periodspref_record.h"

namespace {

constexpr int kMsgDateInvalid = 13;
constexpr int kMsgAccountRequired = 27;
constexpr int kMsgItemMissing = 35;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgGroupAccount = 145;
constexpr int kMsgDeleted = 255;
constexpr int kMsgQuantityMissing = 291;
constexpr int kMsgNegative = 487;
constexpr int kMsgNoStockKept = 1655;
constexpr int kMsgSameProduct = 1657;
constexpr int kMsgFractionsDiffer = 1661;
constexpr int kMsgProductOrMaster = 1663;
constexpr int kMsgDifferenceAccount = 1679;
constexpr int kMsgNumberUsed = 1681;
constexpr int kMsgAmountNotPositive = 1793;
constexpr int kMsgNumberUnknown = 9751;
constexpr int kMsgQuantityInvalid = 9755;

// The order of the texts must follow the kProdTranChoice values, because the chosen position is
// compared with them and turned into the record's type.
constexpr char kTypeChoices[] =
    "\x01"
    "Increase Quantity,Transfer Quantity,Decrease Quantity,Increase Value,Decrease Value";
constexpr char kTypeLetters[] = "ITDNE";
constexpr int kAccountChars = 10;
constexpr int kNumberChars = 10;

// State of one run of the screen. fields is this run's own copy of the field table, so lookups and
// typed text never reach the shared one; work is what the save gets, and its pointers are set only
// at F10.
struct InvTranForm : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(InvTranFieldTable());
  InterfacePref iface{};
  AuditLog audit;
  InvTranWork work;
  char launch[kNumberChars + 1] = {};
  // The number last offered for a new entry, in key form. While it equals the number field, the
  // entry counts as a new one still in progress; empty means nothing is on offer.
  char lastProposed[kNumberChars + 1] = {};
  // The type the screen is laid out for. TypeChange compares with it to tell a real change from
  // merely leaving the field, and ItemFields uses it to know that a transfer was shown before.
  int lastChoice = kProdTranChoiceIncreaseQty;

  FieldTableEntry* F() { return fields.data(); }
  ProdTranRec& Rec() { return work.rec; }
  int16_t Handle(InvTranSlot slot) const { return form.handles[slot]; }
  int Choice() const { return PkChoiceGet(fields.data(), kInvTranType); }
  std::string Text(int field) { return FieldTextOf(PkFieldText(F(), field).c_str(), 64); }
  void Set(int field, const std::string& text) { PkFieldSet(F(), field, text.c_str()); }
  void Protect(int field, bool on) { PkFieldState(F(), field, on ? kPkStateProtected : kPkStateOpen); }
};

InvTranForm* Of(TagForm* form) { return PkController<InvTranForm>(form); }

// Text too long for the field is cut and the last byte stays 0.
template <size_t N>
void Put(char (&out)[N], const std::string& text) {
  std::memset(out, 0, N);
  std::memcpy(out, text.data(), std::min(N - 1, text.size()));
}

// A typed number as the file keeps it: right-aligned in 10 characters.
std::string NumberKey(const std::string& typed) {
  std::string t = typed;
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  char out[kNumberChars + 1] = {};
  // Blanks on both sides go first, then at most 10 characters are kept: "12" typed with blanks
  // around it becomes eight blanks and 12. An empty text becomes ten blanks, which is not an empty
  // string.
  std::snprintf(out, sizeof out, "%10s", t.substr(0, kNumberChars).c_str());
  return out;
}

std::string Inventory(const InvTranForm* s) {
  return FieldTextOf(s->iface.accounts[kIfaceInventory], sizeof s->iface.accounts[kIfaceInventory]);
}

// The active product of code: 0, kKeyNotFound, or another status.
int ProductGet(InvTranForm* s, const std::string& code, TagProduct* out) {
  // An empty field is answered as a missing product without reading the file.
  if (code.empty()) return nx::kKeyNotFound;
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, code);
  CDbTblActiveProd table(s->Handle(kInvTranSlotProducts));
  return table.Read(nx::kOpGetEqual, key, out, sizeof *out);
}

int AccountGet(InvTranForm* s, const std::string& number, TagAccount* out) {
  char key[nx::kMaxKeyLength] = {};
  CodeKeyForm(key, number, kAccountChars);
  CDbTblActiveAcct table(s->Handle(kInvTranSlotAccounts));
  return table.Read(nx::kOpGetEqual, key, out, sizeof *out);
}

// number must already be in the form NumberKey gives, since the key is compared as stored. The
// transaction handle has to stand on its number key, which InvTranScreen arranges.
int ProdTranGet(InvTranForm* s, const std::string& number, ProdTranRec* out) {
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, number.data(), std::min<size_t>(number.size(), kNumberChars));
  return NxRead(nx::kOpGetEqual, s->Handle(kInvTranSlotTrans), key, out, sizeof *out);
}

// A record that may be saved again: made by this command and not posted.
bool Editable(const ProdTranRec& r) {
  // Both saves store Posted 'Y', so a transaction they have written can be loaded and looked at,
  // but F10 stays off for it.
  return r.Origin == kProdTranOriginCommand && r.Posted == 'N' && ProdTranTypeKnown(r.TranType);
}

void KeySave(InvTranForm* s, bool on) { PkKeyEnable(&s->form.keys, kPkKeyF10, on); }

// Gives a blank "increase quantity" record dated with the session's working date. isNew is left to
// the caller. If the period preferences cannot be read, the record stays all zeros, without date
// or type.
void Reset(InvTranForm* s) {
  s->work.rec = ProdTranRec{};
  s->work.loaded = ProdTranRec{};
  std::memset(s->work.toCode, 0, sizeof s->work.toCode);
  PeriodsPref periods{};
  if (PrefRead(0, &periods) != 0) return;
  ProdTranRec& r = s->Rec();
  r.TranDate = SessionWorkingDate();
  r.Posted = 'N';
  r.TranType = kProdTranIncreaseQty;
  r.SourceKind = kProdTranSourceProduct;
  r.PeriodDate = PeriodDateOfDate(r.TranDate, &periods);
}

void AmountLabel(InvTranForm* s, char type) {
  s->Set(kInvTranAmountLabel, ProdTranValueOnly(type) ? "Adjust by:" : "Extended:");
}

// The item fields laid out for a transfer or a single item.
void ItemFields(InvTranForm* s, bool transfer) {
  if (transfer) {
    PkFieldShow(s->F(), kInvTranToItem, true);
    s->Set(kInvTranItemLabel, "From Item:");
    s->Set(kInvTranToItemLabel, "To Item:");
    return;
  }
  // Depends on lastChoice still naming the previous type, so callers update it only after this
  // call. Clearing the field keeps a hidden "To Item" from being left behind by a transfer.
  if (s->lastChoice == kProdTranChoiceTransfer) s->Set(kInvTranToItem, "");
  PkFieldShow(s->F(), kInvTranToItem, false);
  s->Set(kInvTranItemLabel, "Item:");
  s->Set(kInvTranToItemLabel, "");
}

void ProtectFields(InvTranForm* s) {
  const ProdTranRec& r = s->Rec();
  // A posted record, or one of a type this screen does not handle, is shown with its entry fields
  // shut.
  const bool shut = r.Posted != 'N' || !ProdTranTypeKnown(r.TranType);
  const int choice = ProdTranChoiceOf(r.TranType);
  for (int f : {kInvTranDate, kInvTranType, kInvTranItem, kInvTranDescription, kInvTranReference})
    s->Protect(f, shut);
  // Only an increase of quantity lets the user set a cost; the other quantity types use the
  // product's average cost.
  s->Protect(kInvTranUnitCost, shut || choice != kProdTranChoiceIncreaseQty);
  // Quantity and amount exclude each other: value-only types take a typed amount and no quantity,
  // the others a quantity from which the amount is worked out.
  s->Protect(kInvTranQuantity, shut || ProdTranValueOnly(r.TranType));
  s->Protect(kInvTranAmount, shut || !ProdTranValueOnly(r.TranType));
  if (r.TranType == kProdTranTransferEntry) {
    s->Protect(kInvTranToItem, shut);
    // In a transfer the account is fixed to the inventory account that Show puts there.
    s->Protect(kInvTranAccount, true);
  } else {
    s->Protect(kInvTranAccount, shut);
  }
}

void Show(InvTranForm* s) {
  ProdTranRec& r = s->Rec();
  AmountLabel(s, r.TranType);
  s->Set(kInvTranNumber, FieldTextOf(r.TranNumber, sizeof r.TranNumber));
  PkFieldSetDate(s->F(), kInvTranDate, r.TranDate);
  s->Set(kInvTranStatus, r.Posted == 'Y' ? "Posted" : "Not Posted");
  const int choice = ProdTranChoiceOf(r.TranType);
  PkChoiceSet(s->F(), kInvTranType, choice);
  const bool transfer = r.TranType == kProdTranTransferEntry;
  ItemFields(s, transfer);
  if (transfer) {
    s->Set(kInvTranToItem, FieldTextOf(s->work.toCode, sizeof s->work.toCode));
    // This changes the record as well as the screen: whatever account it held, a transfer is shown
    // with the inventory account of the preferences.
    CodeKeyForm(r.Account, Inventory(s));
  }
  s->lastChoice = choice;
  s->Set(kInvTranItem, FieldTextOf(r.ProductCode, sizeof r.ProductCode));
  s->Set(kInvTranDescription, FieldTextOf(r.Description, sizeof r.Description));
  s->Set(kInvTranReference, FieldTextOf(r.Reference, sizeof r.Reference));
  // A loaded decrease is stored negative. The screen shows the size only, as the type already
  // tells the direction, and FromScreen then reads back the positive figures the save expects.
  PkFieldSetQuantity(s->F(), kInvTranQuantity, std::fabs(r.Quantity), ProductFraction(r.BuyFraction));
  PkFieldSetNumber(s->F(), kInvTranAmount, PkRound(std::fabs(r.Amount)));
  PkFieldSetNumber(s->F(), kInvTranUnitCost, PkRound(r.UnitCost, 4));
  const std::string account = FieldTextOf(r.Account, sizeof r.Account);
  s->Set(kInvTranAccount, account);
  TagAccount a{};
  // The name is looked up afresh and left blank when the account is empty or cannot be read; this
  // raises no message.
  s->Set(kInvTranAccountName, !account.empty() && AccountGet(s, account, &a) == nx::kOk
                                  ? FieldTextOf(a.description, sizeof a.description)
                                  : "");
  PkFieldRedisplay(s->F(), 0);
  ProtectFields(s);
}

// The screen into the record. 0, or 32 when the periods cannot be read.
int FromScreen(InvTranForm* s) {
  ProdTranRec& r = s->Rec();
  Put(r.TranNumber, NumberKey(s->Text(kInvTranNumber)));
  r.TranDate = PkFieldDate(s->F(), kInvTranDate);
  PeriodsPref periods{};
  // The record is partly overwritten by then, which does no harm to the entry: the fields still
  // hold the typed values and the next save fills it again.
  if (PrefRead(0, &periods) != 0) return kPkStay;
  r.PeriodDate = PeriodDateOfDate(r.TranDate, &periods);
  r.TranType = ProdTranTypeOfChoice(s->Choice());
  // The receiving code is kept beside the record, which has room for one product only; the save
  // writes it into the second record.
  if (r.TranType == kProdTranTransferEntry) ItemCodeForm(s->work.toCode, s->Text(kInvTranToItem));
  ItemCodeForm(r.ProductCode, s->Text(kInvTranItem));
  Put(r.Description, PkFieldText(s->F(), kInvTranDescription));
  Put(r.Reference, PkFieldText(s->F(), kInvTranReference));
  double units = 0;
  // Uses the buying fraction that ItemFieldCheck or the loaded record put in r. With a fraction of
  // 12 a typed 3.02 gives 38 units.
  PkFieldQuantity(s->F(), kInvTranQuantity, ProductFraction(r.BuyFraction), &units);
  // As the stock takes it.
  r.Quantity = PkRound(units);
  r.UnitCost = PkFieldNumber(s->F(), kInvTranUnitCost);
  r.Amount = PkFieldNumber(s->F(), kInvTranAmount);
  CodeKeyForm(r.Account, s->Text(kInvTranAccount));
  return 0;
}

// Field 11 from the quantity and unit cost: quantity (single units) times
// the cost of one.
void Extend(InvTranForm* s, int16_t fraction) {
  double amount = 0;
  // A fraction of 0 gives an amount of 0 and avoids the division; CostCheck passes it on purpose
  // when the product cannot be read.
  if (fraction != 0) {
    double units = 0;
    PkFieldQuantity(s->F(), kInvTranQuantity, fraction, &units);
    // The unit cost is for one buying measure. At a cost of 24.00 and a fraction of 12 a single
    // unit costs 2.00, so 3.02 typed, or 38 units, extends to 76.00.
    amount = units * (PkFieldNumber(s->F(), kInvTranUnitCost) / fraction);
  }
  PkFieldSetNumber(s->F(), kInvTranAmount, PkRound(amount));
  PkFieldRedisplay(s->F(), kInvTranAmount);
}

// Offers the product's average cost and extends the amount with it, replacing any cost already
// typed. For value-only types or an unknown product just the field's protection is set.
void CostDefault(InvTranForm* s, int choice) {
  TagProduct p{};
  const bool found = ProductGet(s, s->Text(kInvTranItem), &p) == nx::kOk;
  s->Protect(kInvTranUnitCost, choice != kProdTranChoiceIncreaseQty);
  if (choice == kProdTranChoiceIncreaseValue || choice == kProdTranChoiceDecreaseValue || !found) return;
  PkFieldSetNumber(s->F(), kInvTranUnitCost, PkRound(p.averageCost, 4));
  PkFieldRedisplay(s->F(), kInvTranUnitCost);
  Extend(s, p.buyFraction);
}

int32_t Stay(int message) {
  MsgShow(message, kMsgOwnHelp);
  return kPkStay;
}

// For a refusal about a field other than the one being left, as at F10: the return value tells
// that the cursor has already been placed.
int32_t CursorTo(InvTranForm* s, int field, int message) {
  MsgShow(message, kMsgOwnHelp);
  PkFieldCursor(s->F(), field);
  return kPkCursorPlaced;
}

// rec is the copy the user edits, while loaded keeps the figures as stored, signs included, so
// that the save can take them back from the stock. F10 opens only for an editable record.
void Loaded(InvTranForm* s, const ProdTranRec& found) {
  s->work.isNew = false;
  s->work.rec = found;
  s->work.loaded = found;
  std::memset(s->work.toCode, 0, sizeof s->work.toCode);
  Show(s);
  KeySave(s, Editable(found));
}

// ---- field routines ----

int32_t NumberCheck(TagForm* form) {
  InvTranForm* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string typed = s->Text(kInvTranNumber);
  ProdTranRec found{};
  // Leaving the field empty asks for a new entry. The number is only proposed here; the save
  // reserves its own, so a cancelled entry uses none up.
  if (typed.empty()) {
    char next[kTransNumberTextSize] = {};
    if (!TransNumberNext(kProdTranCounter, 0, 0, next)) return kPkStay;
    const std::string number = NumberKey(next);
    if (ProdTranGet(s, number, &found) == nx::kOk) return Stay(kMsgNumberUsed);
    Put(s->lastProposed, number);
    // Reset wipes the record, so the number can go in only afterwards, and Show must come last to
    // put both on the screen.
    Reset(s);
    Put(s->Rec().TranNumber, number);
    Show(s);
    s->work.isNew = true;
    KeySave(s, true);
    return kPkGoOn;
  }
  const std::string number = NumberKey(typed);
  // The entry keeps its proposal even when another station stored that
  // number meanwhile: the save takes the next free one.
  if (s->work.isNew && number == s->lastProposed) return kPkGoOn;
  const int st = ProdTranGet(s, number, &found);
  if (st == nx::kOk) {
    if (found.Status == kProdTranStatusDeleted) return Stay(kMsgDeleted);
    Loaded(s, found);
    return kPkGoOn;
  }
  if (number == s->lastProposed) return kPkGoOn;
  // An unknown or unreadable number leaves no valid entry behind the screen, so F10 is shut until
  // a good number is given.
  KeySave(s, false);
  if (st == nx::kKeyNotFound) return Stay(kMsgNumberUnknown);
  MsgDbError(st, 1, nx::kOpGetEqual, kProductHistoryFile, 0);
  return kPkStay;
}

int32_t DateCheck(TagForm* form) {
  InvTranForm* s = Of(form);
  if (!s) return kPkGoOn;
  // An empty or unreadable date comes back as 0.
  const int32_t date = PkFieldDate(s->F(), kInvTranDate);
  if (date == 0) return Stay(kMsgDateInvalid);
  PeriodInfo info{};
  // The period is judged here, as the field is left; the ledger posting of the save asks for the
  // same period with no checks on.
  const unsigned checks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
  return PeriodInfoGet(checks, date, &info) == 0 ? kPkGoOn : kPkStay;
}

// A changed type starts the entry over: item, description, quantity, cost and account are emptied
// and the date returns to the working date. Only the number is carried across.
int32_t TypeChange(TagForm* form) {
  InvTranForm* s = Of(form);
  if (!s) return kPkGoOn;
  const int choice = s->Choice();
  const bool transfer = choice == kProdTranChoiceTransfer;
  ItemFields(s, transfer);
  if (!transfer) std::memset(s->Rec().Account, 0, sizeof s->Rec().Account);
  s->Protect(kInvTranAccount, transfer);
  // Leaving the field with the same choice ends here, so the typed values stay.
  if (choice == s->lastChoice) return kPkGoOn;
  CostDefault(s, choice);
  // Taken before Reset and Show, which would otherwise blank it.
  const std::string number = s->Text(kInvTranNumber);
  s->Set(kInvTranUnitCost, "");
  s->Set(kInvTranAmount, "");
  Reset(s);
  ProdTranRec& r = s->Rec();
  if (transfer) CodeKeyForm(r.Account, Inventory(s));
  Put(r.TranNumber, NumberKey(number));
  // NumberKey turns an empty text into ten blanks; the record is zeroed instead, so that "no
  // number" stays empty.
  if (number.empty()) std::memset(r.TranNumber, 0, sizeof r.TranNumber);
  // Must be set before Show, which derives the displayed choice, labels and protection from the
  // record's type.
  r.TranType = ProdTranTypeOfChoice(choice);
  AmountLabel(s, r.TranType);
  s->lastChoice = choice;
  Show(s);
  return kPkGoOn;
}

// Fields 5 and 6: an active product that keeps stock; in a transfer not the
// other item, and with the other item's fractions.
int32_t ItemFieldCheck(InvTranForm* s, int field) {
  const std::string code = s->Text(field);
  if (code.empty()) return Stay(kMsgItemMissing);
  TagProduct p{};
  const int st = ProductGet(s, code, &p);
  if (st == nx::kKeyNotFound) return Stay(kMsgInvTranProductMissing);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return kPkStay;
  }
  if (p.productType == kProdTypeNonInventory) return Stay(kMsgNoStockKept);
  // Either item field can be filled first, so the comparison is made from both sides and skipped
  // while the other field is empty.
  if (field == kInvTranToItem || s->Choice() == kProdTranChoiceTransfer) {
    const std::string other = s->Text(field == kInvTranItem ? kInvTranToItem : kInvTranItem);
    if (!other.empty() && other == code) return Stay(kMsgSameProduct);
    TagProduct o{};
    // Quantities are moved as one count of single units, so both products must divide their
    // measures alike. If the other product cannot be read, nothing is said here, as its own field
    // check reports it.
    if (!other.empty() && ProductGet(s, other, &o) == nx::kOk &&
        (o.buyFraction != p.buyFraction || o.sellFraction != p.sellFraction))
      return Stay(kMsgFractionsDiffer);
  }
  ProdTranRec& r = s->Rec();
  // FromScreen and Show turn quantities with these fractions, so they must follow the item field
  // at once.
  r.BuyFraction = p.buyFraction;
  r.SellFraction = p.sellFraction;
  r.SourceKind = kProdTranSourceProduct;
  CostDefault(s, s->Choice());
  if (field == kInvTranItem) {
    // The product's description replaces whatever the field held; the user may change it
    // afterwards.
    s->Set(kInvTranDescription, FieldTextOf(p.description, sizeof p.description));
  } else {
    // The receiving product's values are kept for now; the transfer save sets them again for each
    // of its two records.
    std::memcpy(r.ProductLinkCode, p.masterItemCode, sizeof r.ProductLinkCode);
    std::memcpy(r.Warehouse, p.warehouseCode, sizeof r.Warehouse);
  }
  PkFieldRedisplay(s->F(), 0);
  return kPkGoOn;
}

int32_t ItemCheck(TagForm* form) {
  InvTranForm* s = Of(form);
  return s ? ItemFieldCheck(s, kInvTranItem) : kPkGoOn;
}

int32_t ToItemCheck(TagForm* form) {
  InvTranForm* s = Of(form);
  return s ? ItemFieldCheck(s, kInvTranToItem) : kPkGoOn;
}

// Looks for the sign in the text, not at the value, so "-0" is refused as well.
bool TypedNegative(InvTranForm* s, int field) { return s->Text(field).find('-') != std::string::npos; }

int32_t QtyCheck(TagForm* form) {
  InvTranForm* s = Of(form);
  if (!s) return kPkGoOn;
  TagProduct p{};
  const int st = ProductGet(s, s->Text(kInvTranItem), &p);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    // Without a readable product the quantity cannot be extended, so an amount left from another
    // item is cleared.
    PkFieldSetNumber(s->F(), kInvTranAmount, 0);
    PkFieldRedisplay(s->F(), kInvTranAmount);
    return kPkStay;
  }
  if (TypedNegative(s, kInvTranQuantity)) return Stay(kMsgNegative);
  double units = 0;
  if (PkFieldQuantity(s->F(), kInvTranQuantity, ProductFraction(p.buyFraction), &units) != kPkQtyOk)
    return Stay(kMsgQuantityInvalid);
  // The stock moves by the quantity to the cent: the field shows what the
  // product and the transaction will both carry.
  if (PkRound(units) != units) {
    PkFieldSetQuantity(s->F(), kInvTranQuantity, PkRound(units), ProductFraction(p.buyFraction));
    PkFieldRedisplay(s->F(), kInvTranQuantity);
  }
  // Extend reads the quantity field again, so it has to run after the rounded figure is put back;
  // 2.126 units are extended as 2.13.
  Extend(s, p.buyFraction);
  return kPkGoOn;
}

int32_t CostCheck(TagForm* form) {
  InvTranForm* s = Of(form);
  if (!s) return kPkGoOn;
  if (TypedNegative(s, kInvTranUnitCost) || PkFieldNumber(s->F(), kInvTranUnitCost) < 0) return Stay(kMsgNegative);
  TagProduct p{};
  // An unknown product gives fraction 0 and so an amount of 0; the missing item itself is refused
  // by its own field or at F10.
  Extend(s, ProductGet(s, s->Text(kInvTranItem), &p) == nx::kOk ? p.buyFraction : 0);
  return kPkGoOn;
}

// Zero is refused as well as a negative amount. Used on leaving the field and again by InvTranSave
// for the value types.
int32_t AmountCheck(InvTranForm* s) {
  if (PkFieldNumber(s->F(), kInvTranAmount) > 0) return kPkGoOn;
  return CursorTo(s, kInvTranAmount, kMsgAmountNotPositive);
}

int32_t AmountEdit(TagForm* form) {
  InvTranForm* s = Of(form);
  // On F10 the save makes this check itself; testing here too would show the message twice.
  if (!s || form->lastKey == kPkKeyF10) return kPkGoOn;
  return AmountCheck(s);
}

// An account the entry may use: a detail account, no customer's or vendor's
// and not the difference account. The refusals show their message.
bool AccountUsable(InvTranForm* s, const TagAccount& a) {
  if (a.accountClass == kAcctClassGroup) {
    MsgShow(kMsgGroupAccount, kMsgOwnHelp);
    return false;
  }
  const std::string number = FieldTextOf(a.accountNumber, sizeof a.accountNumber);
  // This call and the difference test work on the account number, so the rule covers typed
  // accounts and those picked from the list.
  if (AcctUsedByCustVend(a.accountNumber, &s->iface)) return false;
  if (AcctIsDifference(number.c_str())) {
    MsgShow(kMsgDifferenceAccount, kMsgOwnHelp);
    return false;
  }
  return true;
}

int32_t AccountCheck(TagForm* form) {
  InvTranForm* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string number = s->Text(kInvTranAccount);
  // An empty account may be passed over while typing; InvTranSave refuses it.
  if (number.empty()) return kPkGoOn;
  TagAccount a{};
  const int st = AccountGet(s, number, &a);
  if (st != nx::kOk) {
    // Clears the name first, so the previous account's name does not stand beside a number that
    // was not found.
    s->Set(kInvTranAccountName, "");
    PkFieldRedisplay(s->F(), kInvTranAccountName);
    if (st == nx::kKeyNotFound) return Stay(kMsgAccountMissing);
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkStay;
  }
  if (a.accountClass == kAcctClassGroup) return Stay(kMsgGroupAccount);
  s->Set(kInvTranAccountName, FieldTextOf(a.description, sizeof a.description));
  PkFieldRedisplay(s->F(), kInvTranAccountName);
  return AccountUsable(s, a) ? kPkGoOn : kPkStay;
}

// ---- keys ----

// A product chosen from a list into the item field, checked as typed.
int32_t ItemChosen(InvTranForm* s, int field, const TagProduct& p) {
  s->Set(field, FieldTextOf(p.code, sizeof p.code));
  PkFieldRedisplay(s->F(), field);
  const int32_t r = ItemFieldCheck(s, field);
  return r == kPkGoOn || r == kPkAccepted ? kPkAccepted : kPkStay;
}

int32_t ItemLookup(InvTranForm* s, int field) {
  int choice = 1;
  // Asks which list to open; a cancelled question leaves the field unchanged.
  if (MsgAsk(kMsgProductOrMaster, kMsgOwnHelp, &choice) != 0 || choice == 0) return kPkStay;
  const std::string start = s->Text(field);
  const int16_t products = s->Handle(kInvTranSlotProducts);
  TagProduct p{};
  if (choice == 1) {
    if (!FlyProducts(start.c_str(), 0, products, &p, 4, 5, 13, 70, &EditProduct, 1)) return kPkStay;
    return ItemChosen(s, field, p);
  }
  FileHandle masters;
  if (const int st = masters.Open(kMasterItemFile)) {
    MsgDbError(st, 1, 0, kMasterItemFile, 0);  // the open
    return kPkStay;
  }
  TagMasterItem item{};
  // A master item is not a product itself: the list must also hand back one of its products in p.
  // With no code in p there is nothing to enter.
  if (!FlyMasterItems("", 0, masters.get(), &item, 4, 5, 13, 70, nullptr, 1, products, &p) || p.code[0] == 0)
    return kPkStay;
  return ItemChosen(s, field, p);
}

int32_t Lookup(TagForm* form) {
  InvTranForm* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field == kInvTranNumber) {
    ProdTranRec picked{};
    const std::string start = s->Text(kInvTranNumber);
    if (!FlyTranP(start.empty() ? "" : NumberKey(start).c_str(), 0, s->Handle(kInvTranSlotTrans), &picked, 4, 1, 14,
                  76))
      return kPkStay;
    if (picked.Status == kProdTranStatusDeleted) return Stay(kMsgDeleted);
    Loaded(s, picked);
    // A record picked from the list ends any offer of a new number, so the old proposal is no
    // longer recognised.
    std::memset(s->lastProposed, 0, sizeof s->lastProposed);
    return kPkAccepted;
  }
  if (field == kInvTranItem || field == kInvTranToItem) return ItemLookup(s, field);
  if (field == kInvTranAccount) {
    TagAccount a{};
    if (!FlyAccounts(s->Text(kInvTranAccount).c_str(), 0, s->Handle(kInvTranSlotAccounts), &a, 4, 5, 13, 70, nullptr,
                     1))
      return kPkAccepted;
    // Checked before the fields are set, so a refused account never replaces the one on the
    // screen.
    if (!AccountUsable(s, a)) return kPkStay;
    s->Set(kInvTranAccount, FieldTextOf(a.accountNumber, sizeof a.accountNumber));
    s->Set(kInvTranAccountName, FieldTextOf(a.description, sizeof a.description));
    PkFieldRedisplay(s->F(), 0);
  }
  return kPkAccepted;
}

int32_t InvTranSave(TagForm* form) {
  InvTranForm* s = Of(form);
  if (!s) return kPkStay;
  const int choice = s->Choice();
  const bool transfer = choice == kProdTranChoiceTransfer;
  if (s->Text(kInvTranItem).empty()) return CursorTo(s, kInvTranItem, kMsgItemMissing);
  // Relies on the quantity choices being numbered below the value choices: the first three need a
  // quantity, the last two an amount.
  if (choice < kProdTranChoiceIncreaseValue) {
    double units = 0;
    PkFieldQuantity(s->F(), kInvTranQuantity, ProductFraction(s->Rec().BuyFraction), &units);
    if (!(units > 0)) return CursorTo(s, kInvTranQuantity, kMsgQuantityMissing);
  }
  if (transfer && s->Text(kInvTranToItem).empty()) return CursorTo(s, kInvTranToItem, kMsgItemMissing);
  // AmountCheck has already shown its message and placed the cursor, so only the matching return
  // value is left to give.
  if (!transfer && choice >= kProdTranChoiceIncreaseValue && AmountCheck(s) != kPkGoOn) return kPkCursorPlaced;
  // A transfer normally has the inventory account here already, put there when its type was chosen
  // or shown.
  if (s->Text(kInvTranAccount).empty()) return CursorTo(s, kInvTranAccount, kMsgAccountRequired);
  // Only now does the record take the screen's values, after the required fields have been found
  // filled.
  if (FromScreen(s) != 0) return kPkStay;
  s->work.handles = form->handles;
  s->work.iface = &s->iface;
  s->work.audit = &s->audit;
  InvTranStored stored;
  const int st = transfer ? InvTranSaveTransfer(&s->work, &stored) : InvTranSavePlain(&s->work, &stored);
  // The save has shown its reason and stored nothing; staying keeps the typed entry for another
  // try.
  if (st != 0) return kPkStay;
  // The result is not used: the transaction is committed, and a product that could not be read has
  // been reported.
  InvTranSerials(s->work, stored);
  s->work.isNew = false;
  // The proposal is spent, so leaving the number field empty next time asks the counter again.
  std::memset(s->lastProposed, 0, sizeof s->lastProposed);
  return kPkStartOver;
}

int32_t Start(TagForm* form) {
  InvTranForm* s = Of(form);
  if (!s) return kPkGoOn;
  PkFieldChoiceKeys(s->F(), kInvTranType, kTypeLetters);
  Reset(s);
  Show(s);
  // Show writes the blank record's number; the field is emptied after it, so that pressing Enter
  // there asks for a new number.
  s->Set(kInvTranNumber, "");
  PkFieldRedisplay(s->F(), kInvTranNumber);
  PkFieldCursor(s->F(), kInvTranNumber);
  // A number handed over at launch is typed in for the user, and the queued Enter sends it through
  // NumberCheck. It is cleared so that it is used once only.
  if (s->launch[0]) {
    s->Set(kInvTranNumber, s->launch);
    std::memset(s->launch, 0, sizeof s->launch);
    PkKeyQueue(kPkKeyEnter);
  }
  return kPkGoOn;
}

// The fields are not tied to the record; Show and FromScreen carry the values. The quantity format
// has to stay the same as in InvTranQtyAsTyped, or the stored "as typed" figure would differ from
// the screen.
FieldBindings Bindings() {
  return {
      FieldUnbound(kInvTranNumber, "%-10sC", 1130).OnExit(&NumberCheck),
      FieldUnbound(kInvTranDate, "nn/nn/nn", 1131).OnExit(&DateCheck),
      FieldUnbound(kInvTranStatus, "%-12s").Display(),
      FieldUnbound(kInvTranType, "%-17sm", 1132).Choices(kTypeChoices).OnExit(&TypeChange),
      FieldUnbound(kInvTranItem, "%-14sC", 1133).OnExit(&ItemCheck),
      FieldUnbound(kInvTranToItem, "%-14sC", 1134).OnExit(&ToItemCheck),
      FieldUnbound(kInvTranDescription, "%-40s", 1135),
      FieldUnbound(kInvTranReference, "%-10s", 1136),
      FieldUnbound(kInvTranQuantity, "%11.4fF", 1137).OnExit(&QtyCheck),
      FieldUnbound(kInvTranUnitCost, "%11.4f", 1138).OnExit(&CostCheck),
      FieldUnbound(kInvTranAmount, "%12.2f", 1234).OnExit(&AmountEdit),
      FieldUnbound(kInvTranAccount, "%-10sC", 1139).OnExit(&AccountCheck),
      FieldUnbound(kInvTranAccountName, "%-25s").Display(),
      FieldUnbound(kInvTranItemLabel, "%-12s").Display(),
      FieldUnbound(kInvTranToItemLabel, "%-12s").Display(),
      FieldUnbound(kInvTranAmountLabel, "%12s").Display(),
  };
}

}  // namespace

// Built on the first call and then shared; each screen works on its own copy.
const FieldBindings& InvTranFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

int InvTranScreen(const char* launchCode) {
  SysPrefLoad(0, nullptr);
  // Refused before any file is opened or window shown, since a save would move stock figures these
  // two are working with.
  if (PhysCountInProgress() || AssemblyTranPending()) return 0;
  InvTranForm screen;
  if (launchCode) Put(screen.launch, FieldTextOf(launchCode, kNumberChars));
  // The interface preferences supply the inventory account, which both the transfer display and
  // the ledger entry need.
  if (PrefRead(0, &screen.iface) != 0) return 0;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  // The files must be listed in the order of InvTranSlot, because every later access picks its
  // handle by slot.
  if (FilesOpen(form.handles, kProductHistoryFile, kProductFile, kAcctFile, kServiceFile, kGLHeaderFile, kGLLineFile,
                kJournalFile, 0) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  // The common way out once the files are open; window tells whether there is a window to close.
  auto finish = [&](bool window) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return 0;
  };
  if (!PkTemplateLoad(&form, screen.F(), kInvTranNumber)) return finish(false);
  {
    // Numbers are read and checked on key 3 while the screen runs.
    KeyPath byNumber(form.handles[kInvTranSlotTrans], kProdTranKeyTranNumber);
    ScreenColorsGet(form.window.colors, kColorsEntry);
    std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kInvTranLayout);
    if (PkWindowOpen(&form.window, kInvTranWindowTop, kInvTranWindowLeft, kInvTranWindowBottom, kInvTranWindowRight,
                     kPkFrameSingle, 0, 32, " Inventory Transactions ") != 0)
      return finish(false);
    PkWindowPrepare(&form.window);
    ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Save, 0);
    LedgerKeyBind(&form.keys, kPkKeyF5, &Lookup, false, false, nullptr);
    LedgerKeyBind(&form.keys, kPkKeyF10, &InvTranSave, true, false, "Save");
    PkKeyFinish(&form.keys);
    // Set before the form runs, so the log entries of a save carry the signed-on user.
    screen.audit.SetUser(SignedOnUserId().c_str());
    // One list of active products serves both item fields.
    std::unique_ptr<AutoFill> products(new AutoLookupActiveProd(form.handles[kInvTranSlotProducts]));
    std::unique_ptr<AutoFill> accounts(new AutoLookupActiveAcct(form.handles[kInvTranSlotAccounts]));
    FieldTableEntry* fields = screen.F();
    // The table ends with an entry numbered 0. The lists stay owned by the pointers above; the
    // fields only borrow them.
    for (FieldTableEntry* f = fields; f->number; ++f) {
      if (f->number == kInvTranItem || f->number == kInvTranToItem) f->lookup = products.get();
      if (f->number == kInvTranAccount) f->lookup = accounts.get();
    }
    form.refuseRoutine = &ScreenRefuse;
    form.startRoutine = &Start;
    PkFormRun(&form);
    // The field table outlives the two lists, which go at the end of this block, so the borrowed
    // pointers are removed first.
    for (FieldTableEntry* f = fields; f->number; ++f) f->lookup = nullptr;
  }
  return finish(true);
}

int InvTranRun(const char* params) {
  char code[kNumberChars + 1] = {};
  // A launch text that yields no code opens the screen empty, just as no text at all does.
  if (params && *params && !LaunchCodeGet(params, code, sizeof code)) std::memset(code, 0, sizeof code);
  return InvTranScreen(code);
}
