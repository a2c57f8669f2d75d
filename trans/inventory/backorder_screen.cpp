/*
 * Turns open back orders of one customer or one product into invoices. BackOrderScreen first lets
 * BackOrdersMake write the records still owed, then runs a form: CodeExit or LookupKey passes a
 * code to CodeTake, which checks it and has BackOrderListFill build the picks and the grid rows.
 * The date and, where numbering is on, the first number lead to the list, where BackOrderQtyCheck
 * moves quantity between left and to ship. F10 then hands the picks to BackOrderInvoicesWrite. The
 * routines share one BackOrderScreenState through the form's controller, and grid row i stands for
 * picks[i].
 */
#include "inventory/backorder_screen.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "docs/doc_guards.h"
#include "inventory/backorder_invoice.h"
#include "inventory/backorder_make.h"
#include "lookups/autolookup.h"
#include "lookups/flycustvend.h"
#include "lookups/flymaster.h"
#include "lookups/flytrans.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/openitems/histkeeping.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/transinfopref_record.h"

namespace {

enum FormField { kMode = 1, kCustomer, kProduct, kName, kDate, kFirstNumber };
enum RowField { kColInvoice = 1, kColProduct, kColCustomer, kColLeft, kColShip };

// The literal is split because C is a hex digit: written in one piece, the escape would swallow
// the first letter of Customer. Customer is choice 1 here and Product 2, which ModeExit relies on.
constexpr char kModeChoices[] = "\x01" "Customer,Product";
constexpr char kButtonsContinue[] = " Continue,Cancel,F1 Help";
constexpr char kProgress[] = "RSMsgBackOrderGeneration";
constexpr int kMsgCustomerBlank = 31;
constexpr int kMsgProductBlank = 35;
constexpr int kMsgCustomerMissing = 71;
constexpr int kMsgProductMissing = 75;
constexpr int kFirstLine = 5;

int32_t Refuse(int message) {
  MsgShow(message, kMsgOwnHelp);
  return kPkStay;
}

int32_t Beep() {
  PkBeep();
  return kPkStay;
}

struct BackOrderScreenState : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(BackOrderFieldTable());
  std::vector<FieldTableEntry> grid = FieldTableOf(BackOrderRowTable());
  std::vector<BackOrderPick> picks;  // the list's entries, in list order
  bool productMode = false;
  char selected[15] = {};  // the listed code, blank-padded as on file
  int32_t periodNumber = 0;
  int32_t nextLine = kFirstLine;
  int32_t invoiceDate = 0;
  char numbering = 'N';
  char interfaceType = 0;
  BackOrderRec lastRead{};

  FieldTableEntry* F() { return fields.data(); }
  FieldTableEntry* G() { return grid.data(); }
  int16_t H(int slot) const { return form.handles[slot]; }
  int CodeField() const { return productMode ? kProduct : kCustomer; }
  // Null when the grid has no current row or the index lies outside picks, so callers must test
  // it. The pointer lasts only until picks is filled or cleared again.
  BackOrderPick* Current() {
    const int i = PkGridCurrentIndex(G());
    return i >= 0 && i < static_cast<int>(picks.size()) ? &picks[i] : nullptr;
  }
  // Leaves one code field open and blanks the other, so that a code typed in the former mode
  // cannot linger in the hidden field.
  void ModeShow() {
    PkFieldState(F(), kCustomer, productMode ? kPkStateProtected : kPkStateOpen);
    PkFieldState(F(), kProduct, productMode ? kPkStateOpen : kPkStateProtected);
    PkFieldShow(F(), kCustomer, !productMode);
    PkFieldShow(F(), kProduct, productMode);
    PkFieldSet(F(), productMode ? kCustomer : kProduct, "");
  }
  int32_t RowShow();
  int32_t CodeTake(const std::string& typed);
  // F10 stays off from FormStart until the list is entered. CodeExit and DateExit still turn it
  // down, since nothing switches it off again when the cursor goes back to the fields.
  int32_t EnterList() {
    PkKeyEnable(&form.keys, kPkKeyF10, true);
    return kPkGridEnter;
  }
};

BackOrderScreenState* Of(TagForm* form) { return PkController<BackOrderScreenState>(form); }


// ---- the selection fields ----

int32_t FormStart(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  if (!s) return kPkEnd;
  PkKeyEnable(&form->keys, kPkKeyF10, false);
  PkFieldSetDate(s->F(), kDate, SessionWorkingDate());
  // With numbering on, the next invoice number is proposed and the field opened; otherwise the
  // field is hidden and DateExit goes straight to the list.
  if (s->numbering == 'Y') {
    char number[11] = {};
    DocNextInvoiceNo(s->H(kBoHeaders), false, number);
    PkFieldShow(s->F(), kFirstNumber, true);
    PkFieldState(s->F(), kFirstNumber, kPkStateOpen);
    PkFieldSet(s->F(), kFirstNumber, BackOrderText(number, sizeof number).c_str());
  } else {
    PkFieldShow(s->F(), kFirstNumber, false);
    PkFieldState(s->F(), kFirstNumber, kPkStateProtected);
  }
  PkFieldSet(s->F(), s->CodeField(), "");
  PkFieldSet(s->F(), kName, "");
  s->nextLine = kFirstLine;
  PkFieldRedisplay(s->F(), 0);
  return kPkGoOn;
}

int32_t ModeExit(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  if (!s) return kPkGoOn;
  const bool product = PkChoiceGet(s->F(), kMode) == 2;
  if (product != s->productMode) {
    s->productMode = product;
    PkFieldSet(s->F(), kName, "");
    std::memset(s->selected, 0, sizeof s->selected);
  }
  s->ModeShow();
  PkFieldRedisplay(s->F(), 0);
  return kPkGoOn;
}

int32_t BackOrderScreenState::CodeTake(const std::string& typed) {
  const bool product = productMode;
  char key[nx::kMaxKeyLength] = {};
  // Codes are stored blank-padded, so the typed text is padded to the key width: AB gets 8 blanks
  // as a customer code, 12 as a product code.
  PkTextPadCopy(key, typed.c_str(), product ? 14 : 10);
  // Cleared before the read, so that after a refused code no earlier one is left as listed.
  std::memset(selected, 0, sizeof selected);
  std::string name;
  char code[15] = {};
  int st;
  if (product) {
    TagProduct p{};
    CDbTblActiveProd table(H(kBoProducts));
    st = table.Read(nx::kOpGetEqual, key, &p, sizeof p);
    if (st == 0) {
      std::memcpy(code, p.code, sizeof p.code);
      name = BackOrderText(p.description, sizeof p.description);
    }
  } else {
    TagCustVend c{};
    CDbTblActiveCustVend table(H(kBoCustomers));
    st = table.Read(nx::kOpGetEqual + nx::kLockSingleNoWait, key, &c, sizeof c);
    if (st == 0) {
      std::memcpy(code, c.code, sizeof c.code);
      name = BackOrderText(c.address.name, sizeof c.address.name);
    }
  }
  // An inactive record is refused like a missing one; the active tables report it by a status of
  // its own.
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile || st == kStatusInactiveRecord)
    return Refuse(product ? kMsgProductMissing : kMsgCustomerMissing);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, product ? kProductFile : kCustomerFile, 0);
    return kPkStay;
  }
  std::memcpy(selected, code, sizeof selected);
  PkFieldSet(F(), CodeField(), BackOrderText(code, sizeof code).c_str());
  PkFieldSet(F(), kName, name.c_str());
  PkFieldRedisplay(F(), 0);
  // The list is built as soon as the code is accepted, so a code without open back orders is
  // refused while the cursor is still on it. The code in selected must be set by now, as
  // BackOrderListFill reads it from there.
  return BackOrderListFill(&form);
}

int32_t CodeExit(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  if (!s) return kPkGoOn;
  if (form->lastKey == kPkKeyF10) return Beep();
  // Going up is allowed with a blank or wrong code; every other key but F10 has to bring a code
  // that CodeTake accepts.
  if (form->lastKey == kPkKeyUp) return kPkGoOn;
  const std::string typed = PkFieldText(s->F(), s->CodeField());
  if (PkTextIsBlank(typed.c_str())) return Refuse(s->productMode ? kMsgProductBlank : kMsgCustomerBlank);
  return s->CodeTake(typed);
}

// The fields after the code need a code first.
int32_t CodeMissing(BackOrderScreenState* s) {
  if (!PkTextIsBlank(PkFieldText(s->F(), s->CodeField()).c_str())) return kPkGoOn;
  MsgShow(s->productMode ? kMsgProductBlank : kMsgCustomerBlank, kMsgOwnHelp);
  PkFieldCursor(s->F(), s->CodeField());
  return kPkCursorPlaced;
}

int32_t NameEntry(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  return s ? CodeMissing(s) : kPkGoOn;
}

int32_t DateExit(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  if (!s) return kPkGoOn;
  if (int32_t rc = CodeMissing(s); rc != kPkGoOn) return rc;
  // Zero until the date is accepted, so leaving by Up or Esc cannot keep the period of an earlier
  // date.
  s->periodNumber = 0;
  const int32_t key = form->lastKey;
  if (key == kPkKeyUp || key == kPkKeyEsc) return kPkGoOn;
  if (key == kPkKeyF10) return Beep();
  int32_t date = 0;
  PeriodInfo info{};
  if (!PostingDateFieldCheck(s->F(), kDate, &date, &info)) return kPkStay;
  s->invoiceDate = date;
  s->periodNumber = info.number;
  return s->numbering == 'Y' ? kPkGoOn : s->EnterList();
}

int32_t FirstNumberExit(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  if (!s) return kPkGoOn;
  if (int32_t rc = CodeMissing(s); rc != kPkGoOn) return rc;
  if (form->lastKey == kPkKeyUp) return kPkGoOn;
  const std::string typed = PkFieldText(s->F(), kFirstNumber);
  if (PkTextIsBlank(typed.c_str())) return Refuse(kMsgBackOrderFirstNumber);
  BiPoHeaderKey key = DocHeaderKeyBuild(kDocInvoice, typed.c_str(), 0);
  TagBiPoHeader h{};
  if (NxRead(nx::kOpGetEqual, s->H(kBoHeaders), &key, &h, sizeof h) == 0)
    MsgShow(kMsgInvoiceNumberUsed, kMsgOwnHelp);
  return s->EnterList();
}

int32_t LookupKey(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  if (!s || form->mode != 1) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field == kFirstNumber) {
    TagBiPoHeader h{};
    int fromOrders = 0;
    FlyInvc("", 0, s->H(kBoHeaders), &h, 4, 10, 14, 60, kDocInvoiceHeaderFile, kDocInvoice, &fromOrders, 1);
    return kPkStay;
  }
  const std::string start = PkFieldText(s->F(), s->CodeField());
  char code[16] = {};
  if (s->productMode) {
    TagProduct p{};
    if (!FlyProducts(start.c_str(), 1, s->H(kBoProducts), &p, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
    std::memcpy(code, p.code, sizeof p.code);
  } else {
    TagCustVend c{};
    if (!FlyCustomers(start.c_str(), 1, s->H(kBoCustomers), &c, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
    std::memcpy(code, c.code, sizeof c.code);
  }
  PkFieldSet(s->F(), s->CodeField(), BackOrderText(code, sizeof code).c_str());
  PkFieldCursor(s->F(), s->CodeField());
  const int32_t rc = s->CodeTake(BackOrderText(code, sizeof code));
  return rc == kPkGoOn ? kPkAccepted : kPkStay;
}

// ---- the list ----

int32_t BackOrderScreenState::RowShow() {
  BackOrderPick* p = Current();
  if (!p) {
    for (int c : {kColInvoice, kColProduct, kColCustomer, kColLeft, kColShip}) PkFieldSet(G(), c, "");
    return kPkGoOn;
  }
  uint32_t pos = p->position;
  // The codes are not kept in the pick, so the record is read again by its position. This also
  // sets lastRead, from which BackOrderQtyCheck takes the product and sell fraction of the current
  // row.
  const int st = NxRead(nx::kOpGetDirect, H(kBoBackOrders), &pos, &lastRead, sizeof lastRead);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetDirect, kBackOrderFile, 0);
    return 27;
  }
  PkFieldSet(G(), kColInvoice, BackOrderText(lastRead.DocNumber, sizeof lastRead.DocNumber).c_str());
  PkFieldSet(G(), kColProduct, BackOrderText(lastRead.ProductCode, sizeof lastRead.ProductCode).c_str());
  PkFieldSet(G(), kColCustomer, BackOrderText(lastRead.CustomerCode, sizeof lastRead.CustomerCode).c_str());
  // Shipping more than is owed is possible, and then the rest goes below zero: 10 owed with 12 to
  // ship leaves -2, shown as 0.
  PkFieldSetQuantity(G(), kColLeft, p->qtyLeft < 0 ? 0 : p->qtyLeft, lastRead.SellFraction);
  PkFieldSetQuantity(G(), kColShip, p->qtyToShip, lastRead.SellFraction);
  PkFieldRedisplay(G(), 0);
  return kPkGoOn;
}

int32_t RowShow(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  return s ? s->RowShow() : kPkGoOn;
}

int32_t RowExit(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  if (!s) return kPkGoOn;
  // The quantity is taken over first, so that even a key held back at the edge of the list keeps
  // what was typed. Down and Enter stop at the last row, Up at the first.
  const int32_t rc = BackOrderQtyCheck(form);
  if (rc != kPkGoOn) return kPkStay;
  const int32_t key = form->lastKey;
  const bool last = PkGridCurrentIndex(s->G()) >= PkGridRowCount(s->G()) - 1;
  if (last && (key == kPkKeyDown || key == kPkKeyEnter)) return kPkStay;
  if (key == kPkKeyUp && PkGridCurrentIndex(s->G()) == 0) return kPkStay;
  return kPkGoOn;
}

int32_t ListLeave(TagForm*) {
  int choice = 1;
  MsgAsk(kMsgBackOrderListLeave, kMsgOwnHelp, &choice, kButtonsYesNo);
  return choice == 1 ? kPkGridEmptyLeave : kPkStay;
}

int32_t BackOrderInvoicesGenerate(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  if (!s || s->picks.empty()) return kPkGoOn;
  bool any = false;
  for (const BackOrderPick& p : s->picks) any = any || !PkIsZero(p.qtyToShip, 4);
  if (!any) {
    int choice = 1;
    MsgAsk(kMsgNothingToShip, kMsgOwnHelp, &choice, kButtonsContinue);
    return choice == 1 ? kPkGridEmptyLeave : kPkStay;
  }
  BackOrderRequest r;
  r.invoiceDate = s->invoiceDate;
  r.periodNumber = s->periodNumber;
  r.numbering = s->numbering;
  const std::string first = PkFieldText(s->F(), kFirstNumber);
  std::snprintf(r.firstNumber, sizeof r.firstNumber, "%s", first.c_str());
  r.interfaceType = s->interfaceType;
  r.costing = SysPrefGetChar(kSysOptCostingMethod);
  {
    const int box = PkWorkingOpen(kProgress);
    BackOrderInvoicesWrite(s->form.handles, r, s->picks, &s->nextLine);
    PkWorkingClose(box);
  }
  // BackOrderQtyCheck locks each product it reads and leaves it locked, so the stock behind the
  // accepted quantities is held until the invoices are written. Freeing the locks earlier would
  // let that stock change.
  if (const int st = NxUnlock(nx::kOpUnlockAll, s->H(kBoProducts), 0); st != 0)
    MsgDbError(st, 1, nx::kOpUnlockAll, kProductFile, 0);
  // Emptied so that F10 pressed again falls out at the empty test above instead of writing the
  // same picks twice.
  s->picks.clear();
  return kPkGridEmptyLeave;
}

FieldBindings FormBindings() {
  return {
      FieldUnbound(kMode, "%-17sm", 254, kPkOptNoLookup).Choices(kModeChoices).OnExit(&ModeExit),
      FieldUnbound(kCustomer, "%-10sC", 255).OnExit(&CodeExit),
      FieldUnbound(kProduct, "%-14sC", 255).OnExit(&CodeExit),
      FieldUnbound(kName, "%-40s", 256).Display().OnEntry(&NameEntry),
      FieldUnbound(kDate, "nn/nn/nn", 257, kPkOptNoLookup).OnExit(&DateExit),
      FieldUnbound(kFirstNumber, "nnnnnnnnnn", 258).OnExit(&FirstNumberExit),
  };
}

FieldBindings RowBindings() {
  return {
      FieldUnbound(kColInvoice, "%-10sC", 0).At(0, 2).Display(),
      FieldUnbound(kColProduct, "%-14sC", 0).At(0, 14).Display(),
      FieldUnbound(kColCustomer, "%-10sC", 0).At(0, 32).Display(),
      FieldUnbound(kColLeft, "%11.4fF", 0).At(0, 44).Display(),
      FieldUnbound(kColShip, "%11.4fF", 259, kPkOptNoLookup).At(0, 57).OnExit(&RowExit),
  };
}

// Refusals at the start show their own messages.
bool StartRefused(BackOrderScreenState* s) {
  InterfacePref iface{};
  PeriodsPref periods{};
  TransInfoPref info{};
  if (PrefRead(0, &iface) != 0 || PrefRead(0, &periods) != 0) return true;
  if (!InterfaceAcctsSet(0, kIfaceSales, kIfaceSalesReturns, kIfaceCostOfSales, kIfaceReceivables, kIfaceInventory, 0))
    return true;
  if (PrefRead(0, &info) != 0) return true;
  s->interfaceType = iface.departmentMode;
  s->numbering = info.entries[kDocInvoice].numberingFlag;
  return PhysCountInProgress() || AssemblyTranPending();
}

}  // namespace

// Rebuilds picks and grid together from the records of the listed code. The walk starts at the
// first record at or above the code and stops at the first with another code, which works only
// because the key order set here follows the same code. With no open quantity found it refuses,
// and the cursor stays.
int32_t BackOrderListFill(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  if (!s) return kPkStay;
  PkGridClear(s->G());
  s->picks.clear();
  const int16_t h = s->H(kBoBackOrders);
  NxSetDefaults(h, s->productMode ? kBackOrderKeyProduct : kBackOrderKeyCustomer, -1);
  const size_t width = s->productMode ? 15 : 11;
  const std::string code = BackOrderText(s->selected, width);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, code.data(), code.size());
  BackOrderRec b{};
  for (int st = NxRead(nx::kOpGetGreaterOrEqual, h, key, &b, sizeof b); st == 0;
       st = NxRead(nx::kOpGetNext, h, key, &b, sizeof b)) {
    const char* own = s->productMode ? b.ProductCode : b.CustomerCode;
    if (BackOrderText(own, width) != code) break;
    // A quantity that is zero to four decimals leaves nothing to ship, so the record is passed
    // over and the walk goes on.
    if (PkIsZero(b.QtyBackOrdered, 4)) continue;
    BackOrderPick p;
    // The position is that of the record just read, so it has to be asked for before the next
    // read.
    if (const int pst = NxPosition(nx::kOpGetPosition, h, &p.position); pst != 0) {
      MsgDbError(pst, 1, nx::kOpGetPosition, kBackOrderFile, 0);
      return kPkGoOn;
    }
    p.qtyLeft = b.QtyBackOrdered;
    p.sellFraction = b.SellFraction;
    s->picks.push_back(p);
  }
  if (s->picks.empty()) return Refuse(kMsgBackOrderNoneListed);
  // Rows are added at the end in the order of picks, which keeps row index and pick index equal,
  // as Current needs.
  for (const BackOrderPick& p : s->picks) PkGridRowAttach(s->G(), PkGridRowCreate(p.position), kPkAttachEnd);
  PkGridRedraw(s->G());
  return kPkGoOn;
}

// Takes the typed quantity into the current pick. The sum of qtyLeft and qtyToShip stays the
// quantity owed: with 10 owed, typing 4 gives 6 and 4, changing it to 7 moves 3 more and gives 3
// and 7, and typing 0 gives 10 and 0.
int32_t BackOrderQtyCheck(TagForm* form) {
  BackOrderScreenState* s = Of(form);
  BackOrderPick* pick = s ? s->Current() : nullptr;
  if (!pick) return kPkGoOn;
  const BackOrderRec& b = s->lastRead;
  TagProduct product{};
  {
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, b.ProductCode, sizeof b.ProductCode);
    CDbTblActiveProd table(s->H(kBoProducts));
    // Read with a lock before anything is decided, so that the stock checked below is current and
    // cannot move. The multiple-record lock lets the products of several rows stay locked
    // together.
    const int st = table.Read(nx::kOpGetEqual + nx::kLockMultipleNoWait, key, &product, sizeof product);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
      PkFieldSetQuantity(s->G(), kColShip, 0, b.SellFraction);
      PkFieldRedisplay(s->G(), kColShip);
      return 27;
    }
  }
  double quantity = 0;
  if (PkFieldQuantity(s->G(), kColShip, b.SellFraction, &quantity) != kPkQtyOk)
    return Refuse(kMsgBackOrderQtyInvalid);
  if (PkEqual(quantity, pick->qtyToShip, 4)) return kPkGoOn;
  if (PkIsZero(quantity, 4) || quantity < 0) {
    pick->qtyLeft += pick->qtyToShip;
    pick->qtyToShip = 0;
    if (quantity < 0) MsgShow(kMsgBackOrderQtyNegative, kMsgOwnHelp);
    s->RowShow();
    return quantity < 0 ? kPkStay : kPkGoOn;
  }
  // Only these product types are checked against stock; for the others the quantity is taken as
  // typed.
  if (product.productType == kProdTypeNormal || product.productType == 0) {
    double available = product.quantityOnHand - product.quantityCommitted;
    // In product mode all rows draw on the same stock, so what the other rows ship comes off
    // first: 20 on hand, 5 committed and 6 on other rows leave 9. This row's own figure is left
    // out because it is being replaced.
    if (s->productMode)
      for (const BackOrderPick& other : s->picks)
        if (&other != pick) available -= other.qtyToShip;
    if (available < 0.0001) {
      MsgShow(kMsgBackOrderNoStock, kMsgOwnHelp);
      s->RowShow();
      return kPkStay;
    }
    if (quantity > available) {
      int choice = 1;
      MsgAsk(kMsgBackOrderQtyAbove, kMsgOwnHelp, &choice, kButtonsContinue);
      if (choice != 1) return kPkStay;
      // Continuing ships what is available, not what was typed: 12 typed with 9 available becomes
      // 9.
      quantity = available;
    }
  }
  // Only the difference from the former figure moves, and it must be taken before qtyToShip is
  // overwritten.
  pick->qtyLeft -= quantity - pick->qtyToShip;
  pick->qtyToShip = quantity;
  s->RowShow();
  return kPkGoOn;
}

const FieldBindings& BackOrderFieldTable() {
  static const FieldBindings table = FormBindings();
  return table;
}

const FieldBindings& BackOrderRowTable() {
  static const FieldBindings table = RowBindings();
  return table;
}

int BackOrderScreen() {
  BackOrderScreenState screen;
  // Asked before the session and the files are opened, so a refusal needs no cleaning up.
  if (StartRefused(&screen)) return 0;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (FilesOpen(form.handles, kProductFile, kCustomerFile, kDocInvoiceHeaderFile, kDocInvoiceLineFile, kTermsFile,
                kTaxFile, kBackOrderFile, kOIFileReceivables, kAltAddressFile, kPriceBreakFile, kFileGnrl,
                kMessageCodeFile, kSalesPersonFile, kServiceFile, 0) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  NxSetDefaults(form.handles[kBoOpenItems], kOIKeyRecordId, -1);
  bool window = false;
  bool history = false;
  // Undoes only what was done so far, which the two flags record. The product locks have to go
  // while the product file is still open, hence before FilesClose.
  auto finish = [&]() {
    if (history) HistClose();
    if (form.handles[kBoProducts] != 0)
      if (const int st = NxUnlock(nx::kOpUnlockAll, form.handles[kBoProducts], 0); st != 0)
        MsgDbError(st, 1, nx::kOpUnlockAll, kProductFile, 0);
    if (window) PkWindowClose(&form.window);
    FilesClose(form.handles);
    PkSessionEnd(&form);
    return 0;
  };
  // Posted invoices' back orders become records before any is listed.
  if (BackOrdersMake(form.handles[kBoHeaders], form.handles[kBoLines], form.handles[kBoBackOrders], nullptr) != 0)
    return finish();
  if (!PkTemplateLoad(&form, screen.F(), kMode)) return finish();
  if (PkGridDefine(&form, 1, screen.G(), 8, 0, 12, 77, 1) != 0) return finish();
  HistOpen(kHistKindBilling);
  history = true;
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 1, 0, kPkLastWindowRow, 79, kPkFrameSingle, 0, 32, " Back Orders ") != 0)
    return finish();
  window = true;
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSBackOrder");
  if (PkWindowPrepare(&form.window) != 0) return finish();

  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  PkKeyUnbind(&form.keys, kPkKeyF6);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  ScreenKeyBind(&form.keys, kPkKeyF5, &LookupKey);
  ScreenKeyBind(&form.keys, kPkKeyF10, &BackOrderInvoicesGenerate);
  PkKeyCaption(&form.keys, kPkKeyF10, "Invoice");
  PkKeyFinish(&form.keys);
  form.startRoutine = &FormStart;
  form.sections[1].rowShow = &RowShow;
  form.sections[1].leaveCheck = &ListLeave;
  screen.ModeShow();

  std::unique_ptr<AutoFill> customers(new AutoLookupActiveCust(form.handles[kBoCustomers]));
  std::unique_ptr<AutoFill> products(new AutoLookupActiveProd(form.handles[kBoProducts]));
  // Field numbers count from 1 and the table from 0, so kCustomer, which is 2, is entry 1.
  screen.F()[kCustomer - 1].lookup = customers.get();
  screen.F()[kProduct - 1].lookup = products.get();
  PkFormRun(&form);
  // The lookups belong to the unique pointers, which are destroyed before screen is; clearing the
  // fields leaves no dangling pointers in it.
  for (FieldTableEntry& f : screen.fields) f.lookup = nullptr;
  return finish();
}
