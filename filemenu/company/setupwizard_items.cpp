// Steps 5 and 6 of the set-up wizard: "RSSetupProd" takes one product after
// another with its opening quantity and cost, and books a change of its
// stock value as an "SU" entry of the inventory account against the
// difference account; "RSSetupServ" takes one service after another. A code
// belongs to a product or to a service, never to both.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company/setupwizard.h"
#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/setupsteps.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "lookups/flymaster.h"
#include "maint/product/product_defaults.h"
#include "maint/product/product_init.h"
#include "maint/product/product_screen.h"
#include "maint/service/service_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/prodhist.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/ledger/journal.h"
#include "records/defaultspref_record.h"
#include "records/interfacepref_record.h"
#include "records/prodtran_record.h"

namespace {

// Indexes into SetupSteps counted from 0: entry 5 is "Add products" and entry 6 "Add services".
// SetupStepConfirm is given them when a step closes.
constexpr unsigned kStepProducts = 5, kStepServices = 6;
constexpr ENTITY_TYPE kEntityProduct = 4, kEntityService = 5;
constexpr char kLineText[] = "Summ. Product Setup";
constexpr char kReference[] = "Setup";
// "Continue" stands first in both lists, so ProductSave goes on only when the choice is 1.
constexpr char kContinueCancel[] = "\x01 Continue,Cancel";
constexpr char kContinueCancelHelp[] = "\x01 Continue,Cancel,F1 Help";

constexpr int kMsgProductCode = 35, kMsgServiceCode = 37, kMsgDepartment = 29, kMsgQuantityText = 345;
constexpr int kMsgQuantityTooLarge = 245, kMsgNegativeQty = 537, kMsgNegativeCost = 539, kMsgValueTooLarge = 267;
constexpr int kMsgNoStock = 129, kMsgCostNoQuantity = 1101, kMsgQuantityNoValue = 1099;
// Counted in whole measures, not in the smaller units in which the quantity on hand is kept.
constexpr double kMaxQuantity = 999999.0;
constexpr double kMaxValue = 99999999.99;

enum ProdField : int { kPDate = 1, kPCode, kPDescription, kPUnit, kPDepartment, kPTaxable, kPPrice, kPQuantity,
                       kPCost, kPValue };
enum ServField : int { kSCode = 1, kSDescription, kSUnit, kSDepartment, kSTaxable, kSPrice };
// These follow the order of the files in the FilesOpen call of SetupProductsStep. Change one
// without the other and reads and writes go to the wrong file.
enum ProdSlot : int { kSlotProd = 0, kSlotAcct, kSlotJournal, kSlotHeader, kSlotLine, kSlotGnrl, kSlotServ };
// The same pairing for SetupServicesStep. The names end in 2 because plain enums share one scope.
enum ServSlot : int { kSlotServ2 = 0, kSlotAcct2, kSlotProd2 };

// Units in one measure. With a factor of 12, a quantity on hand of 30 units is 2.5 measures.
int Factor(const TagProduct& p) { return ProductFraction(p.buyFraction); }

// ---- products ----

struct ProductStep : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(SetupProductsFieldTable());
  // The product as read or as defaulted. What the user types stays in the fields until ProductSave
  // collects it, so this also serves as the "before" picture.
  TagProduct rec{};
  // Decides between insert and update in ProductSave, and which user right is asked for.
  bool isNew = true;
  // Confirmed once when the step begins and used for each product after that, together with the
  // period.
  int32_t date = 0;
  PeriodInfo period{};
  std::string user;
  AuditLog* audit = nullptr;  // the step's, open while it runs
  FieldTableEntry* F() { return fields.data(); }
  int16_t H(int slot) const { return form.handles[slot]; }
};

ProductStep* OfProduct(TagForm* form) { return PkController<ProductStep>(form); }

// Replaces the whole record, so a code must be put in afterwards. When the defaults cannot be
// read, nothing is shown and a plain taxable product takes their place.
void ProductDefaults(ProductStep* s) {
  DefaultsPref d{};
  if (PrefRead(s->H(kSlotGnrl), &d, {.report = false}) == nx::kOk) {
    s->rec = d.product;
  } else {
    s->rec = TagProduct{};
    s->rec.assemblyFlag = 'N';
    s->rec.taxableFlag = 'Y';
    s->rec.productType = kProdTypeNormal;
    s->rec.buyFraction = s->rec.sellFraction = 1;
  }
  // Set after either branch, so stored defaults cannot bring in other values for these flags.
  s->rec.secondTotalFlag = s->rec.serialFlag = 'N';
  s->rec.activeFlag = kItemActive;
}

// ShowFields serves the bound fields. Date, quantity, cost and value are unbound and are set by
// hand; the quantity takes the factor because it is held in units.
void ProductShow(ProductStep* s) {
  FieldTableEntry* f = s->F();
  ShowFields(f, SetupProductsFieldTable(), &s->rec);
  PkFieldSetDate(f, kPDate, s->date);
  PkFieldSetQuantity(f, kPQuantity, s->rec.quantityOnHand, Factor(s->rec));
  PkFieldSetNumber(f, kPCost, s->rec.averageCost);
  PkFieldSetNumber(f, kPValue, s->rec.inventoryValue);
  PkFieldRedisplay(f, 0);
}

// What is on file already is not typed over here.
void ProtectStock(ProductStep* s) {
  // Either figure locks both fields: a product with a cost but no quantity is protected as well.
  const bool held = !PkIsZero(s->rec.quantityOnHand) || !PkIsZero(s->rec.averageCost);
  for (int field : {kPQuantity, kPCost}) PkFieldState(s->F(), field, held ? kPkStateProtected : kPkStateOpen);
}

// Leaves the posting date and the period alone, so the next product is booked like the last one.
int32_t ProductStart(TagForm* form) {
  ProductStep* s = OfProduct(form);
  if (!s) return kPkEnd;
  s->isNew = true;
  ProductDefaults(s);
  ProtectStock(s);
  ProductShow(s);
  return kPkGoOn;
}

// Only "not on file" begins a new product; another failure is reported and
// the code waits to be typed again.
int32_t ProductCodeExit(TagForm* form) {
  ProductStep* s = OfProduct(form);
  if (!s) return kPkStay;
  // This key passes before any test, so the field can be left even with an empty or unknown code.
  if (form->lastKey == kPkKeyShiftF6) return kPkGoOn;
  const std::string code = PkFieldText(s->F(), kPCode);
  if (code.empty()) {
    MsgShow(kMsgProductCode, kMsgOwnHelp);
    return kPkStay;
  }
  char key[nx::kMaxKeyLength + 1] = {};
  ItemCodeKey(key, code.c_str());
  // Coming back to the code of the product on the form keeps what is typed.
  if (std::memcmp(key, s->rec.code, sizeof s->rec.code) == 0) return kPkGoOn;
  // Read into a separate record, so a failed read leaves the product on the form as it was.
  TagProduct found{};
  const int16_t st = NxRead(nx::kOpGetEqual, s->H(kSlotProd), key, &found, sizeof found);
  if (st == nx::kOk) {
    s->isNew = false;
    s->rec = found;
  } else if (st == nx::kKeyNotFound) {
    ServiceRec service{};
    // A code already used by a service is refused here. The field is emptied, but the record is
    // still the earlier one because the defaults come later.
    if (ServiceCodeExists(s->H(kSlotServ), code.c_str(), &service) != 0) {
      PkFieldSet(s->F(), kPCode, "");
      return kPkStay;
    }
    // The defaults overwrite everything, so the code has to follow them. ProductShow then puts the
    // default values in the fields.
    ProductDefaults(s);
    std::memcpy(s->rec.code, key, sizeof s->rec.code);
    s->isNew = true;
  } else {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return kPkStay;
  }
  ProtectStock(s);
  ProductShow(s);
  return kPkGoOn;
}

// The factor turns the typed text into units. On false a message has been shown and the caller
// should stay on the form.
bool ReadQuantity(ProductStep* s, double* units) {
  if (PkFieldQuantity(s->F(), kPQuantity, Factor(s->rec), units) == kPkQtyOk) return true;
  MsgShow(kMsgQuantityText, kMsgOwnHelp);
  return false;
}

// The quantity and cost typed, checked, and the value they make: 0 or the
// message's stay.
int32_t StockCheck(ProductStep* s, double* quantity, double* value) {
  if (!ReadQuantity(s, quantity)) return kPkStay;
  const double cost = PkFieldNumber(s->F(), kPCost);
  // The limit is tested in measures: 24 units with a factor of 12 count as 2.
  const double measures = *quantity / Factor(s->rec);
  int message = 0;
  // The first test that matches picks the message. A zero quantity or a zero cost passes both sign
  // tests, so either field may be left before the other is filled. The value is worked out only
  // when the earlier tests pass.
  if (measures > kMaxQuantity) message = kMsgQuantityTooLarge;
  else if (*quantity < 0 && cost > 0) message = kMsgNegativeQty;
  else if (*quantity > 0 && cost < 0) message = kMsgNegativeCost;
  else if (!SetupProductValue(*quantity, cost, Factor(s->rec), value)) message = kMsgValueTooLarge;
  if (message) {
    MsgShow(message, kMsgOwnHelp);
    return kPkStay;
  }
  // Reached only when SetupProductValue has succeeded, since it does not set the value otherwise.
  PkFieldSetNumber(s->F(), kPValue, *value);
  PkFieldRedisplay(s->F(), kPValue);
  return kPkGoOn;
}

// Serves both quantity and cost, for the checks and the refreshed value field. The figures are
// dropped here, and ProductSave works them out again.
int32_t StockExit(TagForm* form) {
  ProductStep* s = OfProduct(form);
  if (!s) return kPkStay;
  double quantity = 0, value = 0;
  return StockCheck(s, &quantity, &value);
}

// A pick list puts the handle back where it was: an update stands on the
// record again first (false after a reported failure).
bool OnRecord(int16_t handle, const char* code, int file) {
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, code, kItemCodeSize);
  // Only the position in the file matters and the contents are thrown away. That is why a
  // complaint about the buffer length counts as success below, and one buffer can serve products
  // and services.
  uint8_t scratch[kProductRecordSize] = {};
  int16_t st = NxRead(nx::kOpGetEqual, handle, key, scratch, sizeof scratch);
  if (st == nx::kDataBufferLength) st = nx::kOk;
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
  return st == nx::kOk;
}

// Moves the cursor and hands back the matching result, so a check can return it straight to the
// form.
int32_t PlaceAt(FieldTableEntry* fields, int field) {
  PkFieldCursor(fields, field);
  return kPkCursorPlaced;
}

// The department a product or service must carry when accounts are built
// per department.
int32_t DepartmentCheck(FieldTableEntry* fields, int field, int16_t accounts) {
  // Handle 0 is passed because both steps share this check and the services step does not open
  // kFileGnrl itself.
  InterfacePref iface{};
  if (PrefRead(0, &iface) != nx::kOk) return kPkStay;
  // Only mode 'I' demands a department; in other modes a blank one passes.
  if (iface.departmentMode != 'I') return kPkGoOn;
  const std::string dept = PkFieldText(fields, field);
  if (dept.empty()) {
    MsgShow(kMsgDepartment, kMsgOwnHelp);
    return PlaceAt(fields, field);
  }
  TagAccount a{};
  // The department must also pass the account check. If it does not, the cursor goes back to the
  // field and the save stops.
  return DeptAcctCheck(accounts, dept.c_str(), &a) ? kPkGoOn : PlaceAt(fields, field);
}

// The entry of a change of stock value, posted to both accounts.
bool Book(ProductStep* s, double change) {
  InterfacePref iface{};
  if (PrefRead(s->H(kSlotGnrl), &iface) != nx::kOk) return false;
  // Tested before a number is reserved, so a missing difference account does not use one up.
  if (!AcctDifferenceGet(s->H(kSlotAcct), 0, nullptr)) return false;
  char journal[kJournalCodeSize + 1] = {};
  std::snprintf(journal, sizeof journal, "%s", kJournalSetup);
  char number[kTransNumberSize + 1] = {};
  if (JournalNextNumber(kJournalReserve, s->H(kSlotJournal), journal, number) != 0) return false;
  GLSetupAmount inventory{};
  // One byte less than the field is copied, so the zero from the initialisation stays as
  // terminator.
  std::memcpy(inventory.account.accountNumber, iface.accounts[kIfaceInventory],
              sizeof inventory.account.accountNumber - 1);
  inventory.account.accountType = kAcctTypeAsset;
  // The signed change, not the new total: a value going from 100 to 130 books 30, and one going
  // from 130 to 100 books -30.
  inventory.amount = change;
  if (!GLEntryWriteWithDifference(s->H(kSlotHeader), s->H(kSlotLine), kJournalSetup, number, kLineText, kReference,
                                  s->date, {inventory}))
    return false;
  // Only the journal code and the number are filled in; they name the entry just written for the
  // posting.
  TagGLHeader header{};
  std::memcpy(header.journalCode, journal, kJournalCodeSize);
  std::memcpy(header.transNumber, number, kTransNumberSize);
  // Posts into the period confirmed at the start of the step, so date and period must come from
  // the same confirmation.
  return GLEntryPostToAccounts(s->H(kSlotHeader), s->H(kSlotLine), s->H(kSlotAcct), int8_t(s->period.nextYear),
                               s->period.index, &header) == 0;
}

// Records the change, not the balance. The unit cost is per measure: 24 units worth 60 with a
// factor of 12 give 60 / 24 * 12 = 30.
int16_t HistoryRow(ProductStep* s, double quantityChange, double valueChange) {
  ProdTranRec row{};
  std::memcpy(row.ProductCode, s->rec.code, sizeof row.ProductCode);
  row.SourceKind = 'P';
  row.TranDate = s->date;
  row.PeriodDate = PeriodDateOfDate(s->date, nullptr);
  // The sign of the change picks the kind; a change of zero counts as an increase.
  row.TranType = quantityChange >= 0 ? kProdTranIncreaseQty : kProdTranDecreaseQty;
  row.Origin = kProdTranOriginBeginning;
  std::memcpy(row.Reference, kReference, sizeof kReference - 1);
  std::memcpy(row.Department, s->rec.departmentCode, sizeof row.Department);
  row.Quantity = quantityChange;
  row.Amount = valueChange;
  // No quantity moved: no cost a unit.
  row.UnitCost = PkIsZero(quantityChange) ? 0 : PkRound(valueChange / quantityChange * Factor(s->rec), 4);
  row.BuyFraction = s->rec.buyFraction;
  row.SellFraction = s->rec.sellFraction;
  row.QtyAsTyped = quantityChange;
  return int16_t(ProdHistWrite(0, &s->rec, nullptr, &row));
}

// The entry, the product and its history row are one transaction: a
// failure leaves none of them and the form as typed.
int32_t ProductSave(TagForm* form) {
  ProductStep* s = OfProduct(form);
  if (!s) return kPkStay;
  if (const int32_t r = DepartmentCheck(s->F(), kPDepartment, s->H(kSlotAcct)); r != kPkGoOn) return r;
  // Kept for two uses: the changes are measured against it, and it goes back into the form's
  // record when the save stops.
  const TagProduct before = s->rec;
  double quantity = 0, value = 0;
  if (StockCheck(s, &quantity, &value) != kPkGoOn) return kPkStay;
  // Borrows the form's record to gather the typed values. It is put back a few lines below, before
  // the tests that may refuse the save.
  CollectFields(s->F(), SetupProductsFieldTable(), &s->rec);
  // The form asks for one measure only, so buying takes the selling one.
  std::memcpy(s->rec.buyMeasure, s->rec.sellMeasure, sizeof s->rec.buyMeasure);
  const double cost = PkFieldNumber(s->F(), kPCost);
  const double measures = quantity / Factor(s->rec);
  TagProduct next = s->rec;
  next.quantityOnHand = quantity;
  next.inventoryValue = value;
  // Taken from the rounded value, so it can differ from the typed cost. With 3 units, a factor of
  // 12 and a cost of 1.3333, the value is 0.3333 and the average 0.3333 / 0.25 = 1.3332, while the
  // last cost stays 1.3333. Without a quantity it is 0, which avoids dividing by zero.
  next.averageCost = PkIsZero(measures) ? 0 : PkRound(value / measures, 4);
  next.lastCost = cost;
  const double valueChange = PkRound(value - before.inventoryValue);
  const double quantityChange = quantity - before.quantityOnHand;
  // From here on the new state lives only in next, so an early return leaves the record as it was.
  s->rec = before;
  // The changes are tested, not the levels, so other details of such a product can still be saved.
  if (next.productType == kProdTypeNonInventory && (!PkIsZero(valueChange) || !PkIsZero(quantityChange))) {
    MsgShow(kMsgNoStock, kMsgOwnHelp);
    return kPkStay;
  }
  int choice = 1;
  // Asks when a cost is given but no quantity moves, which includes a stocked product whose
  // figures are unchanged. A failed question counts as Cancel.
  if (!PkIsZero(cost) && PkIsZero(quantityChange) &&
      (MsgAsk(kMsgCostNoQuantity, kMsgOwnHelp, &choice, kContinueCancel) != 0 || choice != 1))
    return kPkStay;
  // The quantity moves but the value does not, so no ledger entry will be made; the user has to
  // agree to that.
  if (PkIsZero(valueChange) && !PkIsZero(quantityChange) &&
      (MsgAsk(kMsgQuantityNoValue, kMsgOwnHelp, &choice, kContinueCancelHelp) != 0 || choice != 1))
    return kPkStay;
  if (!UserHasRight(s->isNew ? kRightAddProduct : kRightChangeProduct, 0, s->user.c_str(),
                    s->isNew ? kRightMessageOpen : kRightMessageChange))
    return kPkStay;
  // The update acts on the current record of the handle, so the position is restored first. This
  // comes before the transaction, so a failure has nothing to undo.
  if (!s->isNew && !OnRecord(s->H(kSlotProd), next.code, kProductFile)) return kPkStay;
  TxnScope txn(kProductFile);
  // From here each part runs only if the one before it succeeded, and ok carries the result down
  // to the commit.
  bool ok = txn.Begin() == 0;
  ok = ok && (PkIsZero(valueChange) || Book(s, valueChange));
  const int16_t op = s->isNew ? nx::kOpInsert : nx::kOpUpdate;
  if (ok) {
    const std::string code = FieldTextOf(next.code, sizeof next.code);
    const int16_t st =
        s->audit->ADbModify(kEntityProduct, code.c_str(), op, s->H(kSlotProd), nullptr, &next, sizeof next, -1);
    // The audit log may already have shown its own message; this avoids a second one for the same
    // failure.
    if (st != nx::kOk && !s->audit->EntryFailureShown()) MsgDbError(st, 1, op, kProductFile, 0);
    ok = st == nx::kOk;
  }
  if (ok) {
    // HistoryRow reads the code, department and fractions from the form's record, so the new
    // product must be in place before the call.
    s->rec = next;
    const int16_t st = HistoryRow(s, quantityChange, valueChange);
    if (st != nx::kOk) MsgDbError(st, 1, nx::kOpInsert, kProductHistoryFile, 0);
    ok = st == nx::kOk;
  }
  // A commit that fails is handled like a failed write: abort, put the old record back and keep
  // the typed fields for another try.
  if (!ok || txn.Commit() != 0) {
    txn.Abort();
    s->rec = before;
    PkMessageBox({"Nothing was saved. The product is as typed."}, nullptr, 0, kPkBoxPlain, PkAppTitle());
    return kPkStay;
  }
  // Cleared only after the commit. After a failure it keeps its value, so the next try uses the
  // same operation.
  s->isNew = false;
  return kPkStartOver;
}

// Only the code and department fields have a list; elsewhere the key does nothing.
int32_t ProductPick(TagForm* form) {
  ProductStep* s = OfProduct(form);
  if (!s) return kPkStay;
  if (PkFieldCurrent(form) == kPDepartment) return SetupDepartmentPick(s->F(), kPDepartment, s->H(kSlotAcct));
  if (PkFieldCurrent(form) != kPCode) return kPkStay;
  TagProduct chosen{};
  const std::string start = PkFieldText(s->F(), kPCode);
  if (!FlyProducts(start.c_str(), 1, s->H(kSlotProd), &chosen, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
  PkFieldSet(s->F(), kPCode, FieldTextOf(chosen.code, sizeof chosen.code).c_str());
  // The chosen code takes the same path as a typed one, including the stock protection. Choosing
  // the product already on the form therefore keeps what was typed.
  ProductCodeExit(form);
  return kPkStay;
}

FieldBindings ProductBindings() {
  using K = FieldKind;
  using R = TagProduct;
  // ShowFields and CollectFields move the bound fields to and from the record. Quantity, cost and
  // value stay unbound because ProductSave must check them and work out the changes first.
  return {
      FieldUnbound(kPDate, "nn/nn/nnnn").Display(),
      FieldBind(kPCode, K::kCode, FIELD_AT(R, code), "%-14sC", 695).OnExit(&ProductCodeExit),
      FieldBind(kPDescription, K::kText, FIELD_AT(R, description), "%-30s", 696, 16),
      FieldBind(kPUnit, K::kText, FIELD_AT(R, sellMeasure), "%-8s", 697, 16),
      FieldBind(kPDepartment, K::kCode, FIELD_AT(R, departmentCode), "%-5s", 698),
      FieldBind(kPTaxable, K::kYesNo, FIELD_AT(R, taxableFlag), "%-10sm", 699, 16).Choices("\x01Yes,No"),
      FieldBind(kPPrice, K::kAmount, FIELD_AT(R, salesPrice), "%11.4f", 700, 16),
      FieldUnbound(kPQuantity, "%11.4fF", 448, 16).OnExit(&StockExit),
      FieldUnbound(kPCost, "%11.4f", 447, 16).OnExit(&StockExit),
      FieldUnbound(kPValue, "%11.4f", 1, 16).Display(),
  };
}

// ---- services ----

struct ServiceStep : PkFormController {
  // A service has no stock here, so unlike the product step this one holds no posting date and no
  // period.
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(SetupServicesFieldTable());
  ServiceRec rec{};
  bool isNew = true;
  std::string user;
  AuditLog* audit = nullptr;  // the step's, open while it runs
  FieldTableEntry* F() { return fields.data(); }
  int16_t H(int slot) const { return form.handles[slot]; }
};

ServiceStep* OfService(TagForm* form) { return PkController<ServiceStep>(form); }

// Fixed values, not read from a preference record as for products. The code is cleared too and
// must be filled in afterwards.
void ServiceDefaults(ServiceStep* s) {
  s->rec = ServiceRec{};
  s->rec.taxableFlag = 'Y';
  s->rec.secondTotalFlag = s->rec.spareFlag = s->rec.serialFlag = 'N';
  s->rec.unitsCount = 1;
  s->rec.activeFlag = kItemActive;
}

// No field of this form is unbound, so ShowFields covers them all.
void ServiceShow(ServiceStep* s) {
  ShowFields(s->F(), SetupServicesFieldTable(), &s->rec);
  PkFieldRedisplay(s->F(), 0);
}

int32_t ServiceStart(TagForm* form) {
  ServiceStep* s = OfService(form);
  if (!s) return kPkEnd;
  s->isNew = true;
  ServiceDefaults(s);
  ServiceShow(s);
  return kPkGoOn;
}

// The mirror of ProductCodeExit: a known code loads the service, an unknown one starts a new
// service unless a product has it, and another failure is reported.
int32_t ServiceCodeExit(TagForm* form) {
  ServiceStep* s = OfService(form);
  if (!s) return kPkStay;
  if (form->lastKey == kPkKeyShiftF6) return kPkGoOn;
  const std::string code = PkFieldText(s->F(), kSCode);
  if (code.empty()) {
    MsgShow(kMsgServiceCode, kMsgOwnHelp);
    return kPkStay;
  }
  char key[nx::kMaxKeyLength + 1] = {};
  ItemCodeKey(key, code.c_str());
  // The same code again keeps the typed fields; reading the record once more would overwrite them.
  if (std::memcmp(key, s->rec.code, sizeof s->rec.code) == 0) return kPkGoOn;
  ServiceRec found{};
  const int16_t st = NxRead(nx::kOpGetEqual, s->H(kSlotServ2), key, &found, sizeof found);
  if (st == nx::kOk) {
    s->isNew = false;
    s->rec = found;
  } else if (st == nx::kKeyNotFound) {
    TagProduct product{};
    // A product with this code blocks the service. The field is emptied and the record stays
    // unchanged.
    if (ProductCodeExists(s->H(kSlotProd2), code.c_str(), &product) != 0) {
      PkFieldSet(s->F(), kSCode, "");
      return kPkStay;
    }
    ServiceDefaults(s);
    std::memcpy(s->rec.code, key, sizeof s->rec.code);
    s->isNew = true;
  } else {
    MsgDbError(st, 1, nx::kOpGetEqual, kServiceFile, 0);
    return kPkStay;
  }
  ServiceShow(s);
  return kPkGoOn;
}

int32_t ServiceSave(TagForm* form) {
  ServiceStep* s = OfService(form);
  if (!s) return kPkStay;
  if (const int32_t r = DepartmentCheck(s->F(), kSDepartment, s->H(kSlotAcct2)); r != kPkGoOn) return r;
  if (!UserHasRight(s->isNew ? kRightAddService : kRightChangeService, 0, s->user.c_str(),
                    s->isNew ? kRightMessageOpen : kRightMessageChange))
    return kPkStay;
  // The typed values go into a copy, so a refused or failed save leaves the form's record
  // untouched.
  ServiceRec next = s->rec;
  CollectFields(s->F(), SetupServicesFieldTable(), &next);
  const int16_t op = s->isNew ? nx::kOpInsert : nx::kOpUpdate;
  if (!s->isNew && !OnRecord(s->H(kSlotServ2), next.code, kServiceFile)) return kPkStay;
  const std::string code = FieldTextOf(next.code, sizeof next.code);
  // A single audited write with no ledger entry or history row beside it, so no transaction is
  // opened here.
  const int16_t st =
      s->audit->ADbModify(kEntityService, code.c_str(), op, s->H(kSlotServ2), nullptr, &next, sizeof next, -1);
  if (st != nx::kOk) {
    if (!s->audit->EntryFailureShown()) MsgDbError(st, 1, op, kServiceFile, 0);
    return kPkStay;
  }
  // Taken over only after the write has succeeded.
  s->rec = next;
  s->isNew = false;
  return kPkStartOver;
}

int32_t ServicePick(TagForm* form) {
  ServiceStep* s = OfService(form);
  if (!s) return kPkStay;
  if (PkFieldCurrent(form) == kSDepartment) return SetupDepartmentPick(s->F(), kSDepartment, s->H(kSlotAcct2));
  if (PkFieldCurrent(form) != kSCode) return kPkStay;
  ServiceRec chosen{};
  const std::string start = PkFieldText(s->F(), kSCode);
  if (!FlyServices(start.c_str(), 1, s->H(kSlotServ2), &chosen, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
  // The chosen record goes straight into the form without a second read, replacing what was typed.
  // Clearing isNew makes the next save an update.
  s->rec = chosen;
  s->isNew = false;
  ServiceShow(s);
  return kPkAccepted;
}

FieldBindings ServiceBindings() {
  using K = FieldKind;
  using R = ServiceRec;
  return {
      FieldBind(kSCode, K::kCode, FIELD_AT(R, code), "%-14sC", 702).OnExit(&ServiceCodeExit),
      FieldBind(kSDescription, K::kText, FIELD_AT(R, description), "%-30s", 703, 16),
      FieldBind(kSUnit, K::kText, FIELD_AT(R, sellMeasure), "%-8s", 704, 16),
      FieldBind(kSDepartment, K::kCode, FIELD_AT(R, departmentCode), "%-5s", 705),
      FieldBind(kSTaxable, K::kYesNo, FIELD_AT(R, taxableFlag), "%-10sm", 706, 16).Choices("\x01Yes,No"),
      FieldBind(kSPrice, K::kAmount, FIELD_AT(R, retailPrice), "%11.4f", 707, 16),
  };
}

}  // namespace

// 30 units at a cost of 4 with a factor of 12 give 4 * (30 / 12) = 10. A factor below 1 counts as
// 1, so nothing is divided by zero.
bool SetupProductValue(double quantity, double cost, int factor, double* value) {
  const double v = PkRound(cost * (quantity / (factor < 1 ? 1 : factor)), 4);
  // The limit holds for negative values as well. On false the caller's value is not touched.
  if (std::fabs(v) > kMaxValue) return false;
  *value = v;
  return true;
}

const FieldBindings& SetupProductsFieldTable() {
  static const FieldBindings table = ProductBindings();
  return table;
}

const FieldBindings& SetupServicesFieldTable() {
  static const FieldBindings table = ServiceBindings();
  return table;
}

// The right and the period are checked before any file is open, so those returns need no clean-up.
// After FilesOpen succeeds, each way out must close the files.
int SetupProductsStep() {
  ProductStep s;
  s.user = SignedOnUserId();
  if (!UserMenuAllowed(kCmdEditProducts, s.user.c_str(), 1)) return kPkStay;
  // Tests the working date early; SetupPostingDateConfirm later replaces this period with that of
  // the confirmed date.
  if (PeriodInfoGet(kSetupPeriodChecks, SessionWorkingDate(), &s.period) != 0) return kPkStay;
  TagForm& form = s.form;
  form.controller = &s;
  if (FilesOpen(form.handles, kProductFile, kAcctFile, kJournalFile, kGLHeaderFile, kGLLineFile, kFileGnrl,
                kServiceFile, 0) != 0)
    return kPkStay;
  AuditLog audit;
  audit.SetUser(s.user.c_str());
  s.audit = &audit;
  InterfacePref iface{};
  // The record itself is not used here. Book needs it later, so an unreadable one stops the step
  // before anything is typed.
  if (PrefRead(s.H(kSlotGnrl), &iface) != nx::kOk || !SetupPostingDateConfirm(&s.date, &s.period)) {
    FilesClose(form.handles);
    return kPkStay;
  }
  if (!SetupStepOpen(&form, s.F(), kPCode, "RSSetupProd", 11, kKeysDelete | kKeysAdd)) {
    FilesClose(form.handles);
    return 0;
  }
  // Keys are bound between SetupStepOpen, which sets up the key table, and PkKeyFinish.
  ScreenKeyBind(&form.keys, kPkKeyF10, &ProductSave);
  ScreenKeyBind(&form.keys, kPkKeyF5, &ProductPick);
  ScreenKeyBind(&form.keys, kPkKeyShiftF9, &EditProductDefaults);
  // Here Shift+F9 edits the product defaults, not a sort order.
  PkKeyCaption(&form.keys, kPkKeyShiftF9, "Defaults");
  for (int32_t key : {kPkKeyF3, kPkKeyF4, kPkKeyF6, kPkKeyF8}) PkKeyEnable(&form.keys, key, false);
  PkKeyFinish(&form.keys);
  form.startRoutine = &ProductStart;
  PkFormRun(&form);
  // Asked once the form has ended, however it ended, and while the window is still open. The
  // wizard then reads the stored answer for its marks.
  SetupStepConfirm(0, kStepProducts);
  SetupStepClose(&form);
  FilesClose(form.handles);
  return 0;
}

// Asks for no posting date because saving a service books nothing.
int SetupServicesStep() {
  ServiceStep s;
  s.user = SignedOnUserId();
  TagForm& form = s.form;
  form.controller = &s;
  // The order of the files must match ServSlot; the 0 ends the list.
  if (FilesOpen(form.handles, kServiceFile, kAcctFile, kProductFile, 0) != 0) return 0;
  AuditLog audit;
  audit.SetUser(s.user.c_str());
  s.audit = &audit;
  if (!SetupStepOpen(&form, s.F(), kSCode, "RSSetupServ", 9, kKeysDelete | kKeysAdd)) {
    FilesClose(form.handles);
    return 0;
  }
  ScreenKeyBind(&form.keys, kPkKeyF10, &ServiceSave);
  ScreenKeyBind(&form.keys, kPkKeyF5, &ServicePick);
  // Unlike the products step, this leaves F4 as the key set-up made it.
  for (int32_t key : {kPkKeyF3, kPkKeyF6, kPkKeyF8}) PkKeyEnable(&form.keys, key, false);
  PkKeyFinish(&form.keys);
  form.startRoutine = &ServiceStart;
  PkFormRun(&form);
  SetupStepConfirm(0, kStepServices);
  SetupStepClose(&form);
  FilesClose(form.handles);
  return 0;
}
