/*
 * Runs the entry screen where assembly transactions are entered, changed, printed and deleted
 * before posting. AssemblyTranEntry opens the files, binds keys and handlers, and runs the form
 * with one AssemblyScreen as controller; the handlers reach it through Of and share its state.
 * NumberCheck settles whether the transaction is new or stored, ProductCheck loads the product,
 * and QuantityExit calls ListBuild, which fills rows and moves into the grid. From there the list
 * is left by save, print or delete, each of which rebuilds the header record with HeaderFill and
 * hands it to the posting routines.
 */
#include "inventory/assembly_screen.h"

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
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/users.h"
#include "docs/doc_guards.h"
#include "ledger/ledger_engine.h"
#include "lookups/autolookup.h"
#include "lookups/flymaster.h"
#include "lookups/flytrans.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/assembly/assembly_lines.h"
#include "records/doc_record.h"
#include "records/periodspref_record.h"
#include "reports/bomprint.h"

namespace {

// These are the table's own field numbers, counted from 1. AssemblyTranEntry indexes the header
// entries with kProduct - 1, so the order in HeaderBindings must follow them.
enum HeaderField { kNumber = 1, kReference = 2, kDate = 3, kDirection = 4, kProduct = 5, kDescription = 6, kQuantity = 7 };
enum RowColumn { kColCode = 1, kColAvailable = 2, kColNeeded = 3, kColShort = 4, kColNewOnHand = 5, kColOverride = 6 };
// Follows the order in which AssemblyTranEntry names the files to FilesOpen; moving a file in one
// place means moving it in the other, or handles get swapped.
enum Slot { kSlotBills, kSlotHeaders, kSlotLines, kSlotProducts, kSlotServices, kSlotCounts, kSlotGnrl };

// The literal is split because a hex escape takes in every hex digit after it: written in one
// piece, the A of Assemble would become part of the character. Assemble is choice 1 and
// Disassemble choice 2, which the comparisons in NumberCheck and QuantityExit count on.
constexpr char kDirectionChoices[] = "\x01" "Assemble,Disassemble";
constexpr char kYesNoChoices[] = "\x01" "Yes,No";
constexpr unsigned kPeriodChecks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
constexpr int kCodeChars = 14;

// Reads at most size bytes, so a record field that fills its width without a NUL is fine. Blanks
// go from both ends; an all-blank field gives an empty string.
std::string Trimmed(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// Keys that move back through the header. The exits let them leave a blank product or a zero
// quantity, where going forward would be refused.
bool BackKey(int32_t key) { return key == kPkKeyUp || key == kPkKeyShiftTab || key == kPkKeyHome; }

// State of one run of the screen. Grid rows and the rows vector match by position, so both must be
// refilled together, as ListBuild does.
struct AssemblyScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> header = FieldTableOf(AssemblyTranFieldTable());
  std::vector<FieldTableEntry> grid = FieldTableOf(AssemblyTranRowTable());
  AssmTranFiles files;
  AuditLog audit;
  PeriodsPref periods{};

  bool existingTran = false;
  char tranDirection = kAssmDirectionAssemble;
  // Number of the transaction on screen, stored ones included. NumberCheck compares against it to
  // accept an unknown number as new, and HeaderFill writes it into the record.
  char proposedNumber[kAssmTranNumberSize] = {};
  char assemblyProduct[15] = {};
  // On hand less committed, in stock units; dividing by productFraction turns it into whole
  // assemblies.
  double productAvailable = 0;
  int16_t productFraction = 1;
  int productType = kProdTypeNormal;
  int unitsEntered = 0;
  double quantityOnEntry = 0;
  TagAssmHeader stored{};  // the transaction as opened, while existingTran
  std::vector<AssmTranRow> rows;
  // Set once ListBuild has succeeded; save, print and delete do nothing before that.
  bool listShown = false;

  FieldTableEntry* H() { return header.data(); }
  FieldTableEntry* G() { return grid.data(); }
  void KeysEnable(bool on) {
    for (int32_t key : {kPkKeyF6, kPkKeyF10, kPkKeyShiftF7}) PkKeyEnable(&form.keys, key, on);
  }
  // The description is left out because it is display only.
  void HeaderOpen(bool open) {
    for (int f : {kNumber, kReference, kDate, kDirection, kProduct, kQuantity})
      PkFieldState(H(), f, open ? kPkStateOpen : kPkStateProtected);
  }
  // Grid positions count from 1 and the vector from 0. Position 0, or one past the rows, gives
  // null, so callers must test the result.
  AssmTranRow* Current() {
    const uint32_t at = PkGridRowPosition(G());
    return at >= 1 && at <= rows.size() ? &rows[at - 1] : nullptr;
  }
  // The grid index counts from 0: with three rows, index 2 gives 3 >= 3. An empty list also counts
  // as being on its last row.
  bool LastRow() { return PkGridCurrentIndex(G()) + 1 >= int(rows.size()); }
  void NumberShow(const char* number) {
    PkFieldSet(H(), kNumber, Trimmed(number, kAssmTranNumberSize - 1).c_str());
    PkFieldRedisplay(H(), kNumber);
  }
  void Clear(std::initializer_list<int> fields) {
    for (int f : fields) PkFieldSet(H(), f, "");
  }
  int32_t ProductTake(const TagProduct& p);
  int32_t ProductCheck(const std::string& code);
  int32_t NumberCheck();
  int32_t ListBuild();
  bool Save();
  void HeaderFill(TagAssmHeader* h);
};

AssemblyScreen* Of(TagForm* form) { return PkController<AssemblyScreen>(form); }

int32_t Beep() {
  PkBeep();
  return kPkStay;
}

// Returns kPkStay so that a handler can show the message and hold the cursor in one return
// statement.
int32_t Refuse(int message) {
  MsgShow(message, kMsgOwnHelp);
  return kPkStay;
}

// ---- the header ----

int32_t FormStart(TagForm* form) {
  // Puts back what the previous transaction left behind: fields protected by ListBuild are opened
  // again, the list is emptied and its keys are switched off until a new one is built.
  AssemblyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->existingTran = false;
  s->listShown = false;
  s->rows.clear();
  s->stored = TagAssmHeader{};
  s->unitsEntered = 0;
  PkGridClear(s->G());
  s->HeaderOpen(true);
  s->Clear({kNumber, kReference, kProduct, kDescription, kQuantity});
  PkFieldSetDate(s->H(), kDate, SessionWorkingDate());
  s->KeysEnable(false);
  PkFieldRedisplay(s->H(), 0);
  return kPkGoOn;
}

// The refusal comes before anything is stored, so a refused product leaves the earlier product's
// code, available quantity and fraction untouched. The code buffer is zeroed first and takes at
// most 14 characters, which keeps its fifteenth byte as the NUL.
int32_t AssemblyScreen::ProductTake(const TagProduct& p) {
  const int type = p.productType == 0 ? kProdTypeNormal : p.productType;
  if (int message = AssemblyProductRefusal(p)) return Refuse(message);
  std::memset(assemblyProduct, 0, sizeof assemblyProduct);
  std::memcpy(assemblyProduct, p.code, strnlen(p.code, kCodeChars));
  productAvailable = p.quantityOnHand - p.quantityCommitted;
  productFraction = p.buyFraction;
  productType = type;
  AssemblyProductShow(H(), kProduct, kDescription, p);
  return kPkGoOn;
}

int32_t AssemblyScreen::ProductCheck(const std::string& code) {
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, code);
  TagProduct p{};
  CDbTblActiveProd table(files.products);
  const int st = table.Read(nx::kOpGetEqual, key, &p, sizeof p);
  // Missing and inactive products get the same message; any other status is reported as a database
  // error. Both keep the cursor in place.
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile || st == kStatusInactiveRecord)
    return Refuse(kMsgAssmProductMissing);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return kPkStay;
  }
  return ProductTake(p);
}

// A blank number starts a new transaction under a proposed number. A typed one is looked up: if
// found it must be unposted, and if not found it is accepted only when it equals the proposal, as
// happens when the user passes over the field again.
int32_t AssemblyScreen::NumberCheck() {
  existingTran = false;
  // An earlier stored transaction may have left these two protected.
  for (int f : {kDirection, kProduct}) PkFieldState(H(), f, kPkStateOpen);
  const std::string typed = PkFieldText(H(), kNumber);
  if (PkTextIsBlank(typed.c_str())) {
    tranDirection = kAssmDirectionAssemble;
    char next[kAssmTranNumberSize] = {};
    // Passing false only proposes the number; ListBuild asks again with true.
    if (!AssmTranNumberNext(files.gnrl, false, next)) return Refuse(kMsgAssmNumberUnavailable);
    std::memcpy(proposedNumber, next, sizeof proposedNumber);
    NumberShow(next);
    Clear({kReference, kProduct, kDescription, kQuantity});
    PkChoiceSet(H(), kDirection, 1);
    PkFieldRedisplay(H(), 0);
    return kPkGoOn;
  }
  char number[kAssmTranNumberSize];
  AssmTranNumberForm(typed.c_str(), number);
  const bool proposed = std::memcmp(number, proposedNumber, sizeof number) == 0;
  TagAssmHeader h{};
  const int st = AssmHeaderRead(files.headers, number, &h);
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    if (!proposed) {
      PkFieldSet(H(), kNumber, "");
      return Refuse(kMsgAssmNumberUnknown);
    }
  } else if (st != 0) {
    // Fails closed: a number that cannot be read is never taken for a new one.
    MsgDbError(st, 1, nx::kOpGetEqual, kAssemblyHeaderFile, 0);
    return kPkStay;
  } else {
    const AssmState state = AssmHeaderState(h);
    if (state != AssmState::kUnposted) {
      PkFieldSet(H(), kNumber, "");
      PkFieldRedisplay(H(), kNumber);
      return Refuse(state == AssmState::kDeleted ? kMsgAssmDeleted : kMsgAssmPosted);
    }
    existingTran = true;
  }
  std::memcpy(proposedNumber, number, sizeof proposedNumber);
  NumberShow(number);
  if (!existingTran) return kPkGoOn;
  // Kept as it was read: ListBuild, Save and DeleteKey pass it on so that the posting routines
  // know what the transaction held before the changes.
  stored = h;
  PkFieldSet(H(), kReference, Trimmed(h.Reference, sizeof h.Reference).c_str());
  PkFieldSetDate(H(), kDate, h.TranDate);
  PkChoiceSet(H(), kDirection, h.Direction == kAssmDirectionAssemble ? 1 : 2);
  char quantity[16];
  std::snprintf(quantity, sizeof quantity, "%d", int(h.Quantity));
  PkFieldSet(H(), kQuantity, quantity);
  tranDirection = h.Direction == kAssmDirectionDisassemble ? kAssmDirectionDisassemble : kAssmDirectionAssemble;
  unitsEntered = int(h.Quantity);
  // The product is read afresh for its current stock and type. The result is held back until the
  // fields are protected and redrawn, so a product that is now refused still shows the transaction
  // but keeps the cursor here.
  const int32_t product = ProductCheck(Trimmed(h.AssemblyCode, sizeof h.AssemblyCode));
  for (int f : {kDirection, kProduct}) PkFieldState(H(), f, kPkStateProtected);
  PkFieldRedisplay(H(), 0);
  return product;
}

int32_t NumberExit(TagForm* form) {
  AssemblyScreen* s = Of(form);
  return s ? s->NumberCheck() : kPkGoOn;
}

// F10 has nothing to save while the cursor is in the header, so it only beeps.
int32_t PlainExit(TagForm* form) { return form->lastKey == kPkKeyF10 ? Beep() : kPkGoOn; }

int32_t DateExit(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (form->lastKey == kPkKeyF10) return Beep();
  // Moving back skips the check; ListBuild tests the date's period again before any list is built.
  if (BackKey(form->lastKey)) return kPkGoOn;
  return PostingDateFieldCheck(s->H(), kDate) ? kPkGoOn : kPkStay;
}

int32_t ProductExit(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (form->lastKey == kPkKeyF10) return Beep();
  const std::string code = PkFieldText(s->H(), kProduct);
  if (PkTextIsBlank(code.c_str())) return BackKey(form->lastKey) ? kPkGoOn : Refuse(kMsgAssmProductBlank);
  return s->ProductCheck(code);
}

// For a stored transaction, QuantityExit adds this figure to what can be taken apart.
int32_t QuantityEntry(TagForm* form) {
  if (AssemblyScreen* s = Of(form)) s->quantityOnEntry = PkFieldNumber(s->H(), kQuantity);
  return kPkGoOn;
}

// Checks the quantity and, on a forward key, builds the list. Fractions are cut off, so 2.7 counts
// as 2 units.
int32_t QuantityExit(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (key == kPkKeyF10) return Beep();
  // A stored transaction keeps its direction, whose field is protected.
  if (!s->existingTran)
    s->tranDirection = PkChoiceGet(s->H(), kDirection) == 2 ? kAssmDirectionDisassemble : kAssmDirectionAssemble;
  const std::string text = PkFieldText(s->H(), kQuantity);
  s->unitsEntered = int(std::floor(PkFieldNumber(s->H(), kQuantity)));
  if (s->tranDirection == kAssmDirectionDisassemble && s->productType == kProdTypeNormal && s->productFraction > 0) {
    // With 24 available, a fraction of 12 and a stored quantity of 1, the limit is 24 / 12 + 1 = 3
    // units. The limit holds only for the normal stock type; kProdTypeNegative passes without it.
    const double most = s->productAvailable / s->productFraction + (s->existingTran ? s->quantityOnEntry : 0);
    if (s->unitsEntered > most) return Refuse(kMsgAssmTooMany);
  }
  if (s->unitsEntered <= 0) return BackKey(key) ? kPkGoOn : Refuse(kMsgAssmQuantityZero);
  const bool build = key == kPkKeyTab || key == kPkKeyEnter || key == kPkKeyDown ||
                     (key == kPkKeyShiftF2 && !PkTextIsBlank(text.c_str()));
  return build ? s->ListBuild() : kPkGoOn;
}

// ---- the component list ----

int32_t AssemblyScreen::ListBuild() {
  // The product, the period, the rows and the number are settled in that order, and each failure
  // returns before the list or the header's protection changes. Taking the number last means that
  // a failed build uses none up.
  if (PkTextIsBlank(PkFieldText(H(), kProduct).c_str())) return Refuse(kMsgAssmProductBlank);
  PeriodInfo info{};
  if (PeriodInfoGet(kPeriodChecks, PkFieldDate(H(), kDate), &info) != 0) {
    // The cursor is sent to the date, since that is what must change, and the return value tells
    // the form that it has already been placed.
    PkFieldCursor(H(), kDate);
    return kPkCursorPlaced;
  }
  // Built aside, so that a failure leaves the current rows as they were.
  std::vector<AssmTranRow> built;
  if (AssmRowsBuild(files, assemblyProduct, unitsEntered, tranDirection, existingTran ? &stored : nullptr,
                    &built) != 0)
    return kPkStay;
  // A new transaction's number is taken for good only now: one proposed and
  // never built is offered again.
  if (!existingTran) {
    char number[kAssmTranNumberSize] = {};
    if (!AssmTranNumberNext(files.gnrl, true, number)) return Refuse(kMsgAssmNumberUnavailable);
    // The number from this second call replaces the proposal, so the record carries the one that
    // was really taken.
    std::memcpy(proposedNumber, number, sizeof proposedNumber);
    NumberShow(number);
  }
  // The rows must be in place before the grid is redrawn, because RowShow reads them through
  // Current.
  rows = std::move(built);
  PkGridClear(G());
  for (size_t i = 0; i < rows.size(); ++i) PkGridRowAttach(G(), PkGridRowCreate(uint32_t(i + 1)), kPkAttachEnd);
  // Entering the grid draws only its first row; the rest are drawn here.
  PkGridRedraw(G());
  // The rows were worked out from the header's product, quantity and direction; the header is
  // protected so that they cannot drift apart.
  HeaderOpen(false);
  KeysEnable(true);
  listShown = true;
  PkFieldRedisplay(H(), 0);
  return kPkGridEnter;
}

int32_t RowShow(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  FieldTableEntry* g = s->G();
  const AssmTranRow* r = s->Current();
  if (!r) {
    for (int c : {kColCode, kColAvailable, kColNeeded, kColShort, kColNewOnHand}) PkFieldSet(g, c, "");
    return kPkGoOn;
  }
  PkFieldSet(g, kColCode, Trimmed(r->code, sizeof r->code).c_str());
  PkFieldSetQuantity(g, kColAvailable, r->available, r->fraction);
  PkFieldSetQuantity(g, kColNeeded, r->needed, r->fraction);
  PkFieldSetQuantity(g, kColShort, r->shortQty, r->fraction);
  PkFieldSetQuantity(g, kColNewOnHand, r->newOnHand, r->fraction);
  // A service shows No whatever its row holds, as OverrideTake never changes one.
  PkChoiceSet(g, kColOverride, !r->service && r->override == 'Y' ? 1 : 2);
  return kPkGoOn;
}

// The override of the row under the cursor, as column 6 shows it.
void OverrideTake(AssemblyScreen* s) {
  AssmTranRow* r = s->Current();
  // Only stock components of a build take an override; services and breakdowns keep what
  // AssmRowsBuild gave them.
  if (!r || r->service || s->tranDirection != kAssmDirectionAssemble) return;
  if (PkChoiceGet(s->G(), kColOverride) == 1) {
    r->override = 'Y';
  } else {
    r->override = 'N';
    // With 10 available and 4 needed, the shortage goes to 0; with 3 available and 5 needed, it
    // stays as it was.
    if (r->available >= r->needed) r->shortQty = 0;
  }
  PkFieldSetQuantity(s->G(), kColShort, r->shortQty, r->fraction);
  PkFieldRedisplay(s->G(), kColShort);
}

// Takes the override only when something in the row changed, so merely moving through the list
// leaves the rows alone.
int32_t RowLeave(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (s && form->sections[1].sectionChanged) OverrideTake(s);
  return kPkGoOn;
}

// The list holds exactly the bill's components: the cursor never leaves it
// above the first row or below the last.
int32_t OverrideExit(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  if (key == kPkKeyUp && PkGridCurrentIndex(s->G()) == 0) return kPkStay;
  // On the last row only Up and F10 get out of the field. In a list of one row Up is stopped by
  // the test before, which leaves F10.
  if (s->LastRow() && key != kPkKeyUp && key != kPkKeyF10) return kPkStay;
  return kPkGoOn;
}

// Esc cannot abandon the list; by then a new transaction's number has already been taken.
int32_t ListEsc(TagForm*) { return Refuse(kMsgAssmListEsc); }

// Shared by save, print and delete so that all three describe the transaction alike. The record is
// cleared first, and a reference too long for its field is cut.
void AssemblyScreen::HeaderFill(TagAssmHeader* h) {
  *h = TagAssmHeader{};
  std::memcpy(h->TranNumber, proposedNumber, sizeof h->TranNumber);
  std::memcpy(h->AssemblyCode, assemblyProduct, sizeof h->AssemblyCode);
  const std::string reference = PkFieldText(H(), kReference);
  std::snprintf(h->Reference, sizeof h->Reference, "%s", reference.c_str());
  h->TranDate = PkFieldDate(H(), kDate);
  // The period comes from the preferences read when the screen started.
  h->PeriodDate = PeriodDateOfDate(h->TranDate, &periods);
  h->Direction = tranDirection;
  h->Quantity = unitsEntered;
  h->BuyFraction = productFraction;
}

bool AssemblyScreen::Save() {
  // The save key can arrive while the cursor is still in a row whose override RowLeave has not yet
  // taken.
  OverrideTake(this);
  TagAssmHeader h{};
  HeaderFill(&h);
  return AssmTranSave(files, &audit, &h, rows, existingTran ? &stored : nullptr) == 0;
}

// A failed save stays in the list with its rows intact, so the user can try again.
int32_t SaveKey(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (!s || !s->listShown) return kPkStay;
  return s->Save() ? kPkGridEmptyLeave : kPkStay;
}

int32_t PrintKey(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (!s || !s->listShown) return kPkStay;
  if (PkTextIsBlank(PkFieldText(s->H(), kNumber).c_str())) return Refuse(kMsgAssmNoBill);
  // Saving comes first, so nothing is printed for a transaction that could not be stored.
  if (!s->Save()) return kPkStay;
  TagAssmHeader h{};
  s->HeaderFill(&h);
  BomPrintAssembly(h.TranNumber, s->files.gnrl, &h);
  return kPkGridEmptyLeave;
}

int32_t DeleteKey(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (!s || !s->listShown) return kPkStay;
  int choice = 1;
  // Both a failed prompt and any answer but the first choice keep the transaction.
  if (MsgAsk(kMsgAssmDelete, kMsgOwnHelp, &choice, "\x01Yes,No") != 0 || choice != 1) return kPkStay;
  TagAssmHeader h{};
  s->HeaderFill(&h);
  return AssmTranDelete(s->files, &s->audit, &h, s->existingTran ? &s->stored : nullptr) == 0 ? kPkGridEmptyLeave
                                                                                               : kPkStay;
}

// Works on the number and product fields only. A picked value counts as a field change, set by
// hand here because the user did not type it.
int32_t LookupKey(TagForm* form) {
  AssemblyScreen* s = Of(form);
  if (!s || form->mode != 1) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field == kNumber) {
    TagAssmHeader picked{};
    const std::string typed = PkFieldText(s->H(), kNumber);
    char start[kAssmTranNumberSize] = {};
    if (!PkTextIsBlank(typed.c_str())) AssmTranNumberForm(typed.c_str(), start);
    if (!FlyAssemblyTrans(start, 1, s->files.headers, &picked, 4, 10, 14, 60)) return kPkStay;
    if (AssmHeaderDeleted(picked)) return Refuse(kMsgAssmDeleted);
    s->NumberShow(picked.TranNumber);
    // Clearing the proposal makes NumberCheck refuse a picked number that has since gone from the
    // file, where it might otherwise pass as new.
    std::memset(s->proposedNumber, 0, sizeof s->proposedNumber);
    form->sections[0].fieldChanged = 1;
    return s->NumberCheck() == kPkGoOn ? kPkAccepted : kPkStay;
  }
  if (field == kProduct) {
    TagProduct picked{};
    if (!FlyProducts(PkFieldText(s->H(), kProduct).c_str(), 1, s->files.products, &picked, 4, 9, 13, 60, nullptr,
                     1))
      return kPkStay;
    if (s->ProductTake(picked) != kPkGoOn) return kPkStay;
    for (int f : {kDirection, kProduct}) PkFieldState(s->H(), f, kPkStateOpen);
    form->sections[0].fieldChanged = 1;
    return kPkAccepted;
  }
  return kPkStay;
}

// ---- start ----

bool StartRefused() {
  // Stops at the first condition that holds, so the later ones are not tested.
  return PhysCountInProgress(kMsgAssmPhysCount) ||
         UnpostedDocumentPending(kDocReceivingHeaderFile, kMsgAssmDocumentsPending) ||
         UnpostedDocumentPending(kDocInvoiceHeaderFile, kMsgAssmDocumentsPending);
}

// The letters "AD" stand for the direction choices in their listed order. Number, description and
// quantity are tied to no record field; the handlers convert them.
FieldBindings HeaderBindings() {
  using K = FieldKind;
  using R = TagAssmHeader;
  return {
      FieldUnbound(kNumber, "%-10sC", 262).OnExit(&NumberExit),
      FieldBind(kReference, K::kText, FIELD_AT(R, Reference), "%-10s", 263).Dict(3).OnExit(&PlainExit),
      FieldBind(kDate, K::kDate, FIELD_AT(R, TranDate), "nn/nn/nn", 264).Dict(4).OnExit(&DateExit),
      FieldBind(kDirection, K::kOption, FIELD_AT(R, Direction), "%-24sm", 265)
          .Choices(kDirectionChoices, "AD", 1)
          .Dict(12)
          .OnExit(&PlainExit),
      FieldBind(kProduct, K::kText, FIELD_AT(R, AssemblyCode), "%-14sC", 266).Dict(2).OnExit(&ProductExit),
      FieldUnbound(kDescription, "%-30s", 0).Display(),
      FieldUnbound(kQuantity, "%4u", 267).OnEntry(&QuantityEntry).OnExit(&QuantityExit),
  };
}

// Only the override can be entered; the other columns are filled by RowShow.
FieldBindings RowBindings() {
  return {
      FieldUnbound(kColCode, "%-14sC", 0).At(0, 2).Display(),
      FieldUnbound(kColAvailable, "%11.4fF", 0).At(0, 17).Display(),
      FieldUnbound(kColNeeded, "%11.4fF", 0).At(0, 29).Display(),
      FieldUnbound(kColShort, "%11.4fF", 0).At(0, 42).Display(),
      FieldUnbound(kColNewOnHand, "%11.4fF", 0).At(0, 55).Display(),
      FieldUnbound(kColOverride, "%-4sm", 268).At(0, 71).Choices(kYesNoChoices).OnExit(&OverrideExit),
  };
}

}  // namespace

// The assembly flag is tested first, so a product failing both tests is reported as not being an
// assembly. A stock type of 0 counts as normal.
int AssemblyProductRefusal(const TagProduct& p) {
  const int type = p.productType == 0 ? kProdTypeNormal : p.productType;
  if (p.assemblyFlag != 'Y') return kMsgAssmNotAssembly;
  if (type != kProdTypeNormal && type != kProdTypeNegative) return kMsgAssmStockType;
  return 0;
}

void AssemblyProductShow(FieldTableEntry* table, int codeField, int descriptionField, const TagProduct& p) {
  PkFieldSet(table, codeField, Trimmed(p.code, sizeof p.code).c_str());
  PkFieldSet(table, descriptionField, Trimmed(p.description, sizeof p.description).c_str());
  PkFieldRedisplay(table, codeField);
  PkFieldRedisplay(table, descriptionField);
}

// Built on the first call and then reused. Each screen works on its own copy from FieldTableOf, so
// attaching a lookup leaves this table unchanged.
const FieldBindings& AssemblyTranFieldTable() {
  static const FieldBindings table = HeaderBindings();
  return table;
}

const FieldBindings& AssemblyTranRowTable() {
  static const FieldBindings table = RowBindings();
  return table;
}

// Failures before the session starts return directly; after that, every way out goes through
// finish, which closes the window only if it was opened, then ends the session and closes the
// files.
int AssemblyTranEntry() {
  AssemblyScreen screen;
  if (PrefRead(0, &screen.periods) != 0) return 0;
  TagForm& form = screen.form;
  form.controller = &screen;
  if (FilesOpen(form.handles, kAssemblyFile, kAssemblyHeaderFile, kAssemblyLineFile, kProductFile, kServiceFile,
                kPhysicalCountFile, kFileGnrl, 0) != 0)
    return 0;
  screen.files.bills = form.handles[kSlotBills];
  screen.files.headers = form.handles[kSlotHeaders];
  screen.files.lines = form.handles[kSlotLines];
  screen.files.products = form.handles[kSlotProducts];
  screen.files.services = form.handles[kSlotServices];
  screen.files.gnrl = form.handles[kSlotGnrl];

  PkSessionStart(&form);
  bool window = false;
  auto finish = [&]() {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return 0;
  };
  if (!PkTemplateLoad(&form, screen.H(), kNumber)) return finish();
  if (PkGridDefine(&form, 1, screen.G(), 9, 0, 11, 77, 1) != 0) return finish();
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 1, 0, kPkLastWindowRow, 79, kPkFrameSingle, 0, 32, " Assembly Transactions ") != 0)
    return finish();
  window = true;
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSAMTran");
  if (PkWindowPrepare(&form.window) != 0) return finish();

  ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysF10Save, 0);
  LedgerKeyBind(&form.keys, kPkKeyF5, &LookupKey, false, false, nullptr);
  LedgerKeyBind(&form.keys, kPkKeyF6, &DeleteKey, false, true, "Delete");
  LedgerKeyBind(&form.keys, kPkKeyF10, &SaveKey, false, true, "Save");
  LedgerKeyBind(&form.keys, kPkKeyShiftF7, &PrintKey, false, true, "Print");
  PkKeyFinish(&form.keys);
  screen.audit.SetUser(SignedOnUserId().c_str());

  form.startRoutine = &FormStart;
  form.sections[0].leaveCheck = &ScreenConfirmLeave;
  form.sections[1].leaveCheck = &ListEsc;
  form.sections[1].rowShow = &RowShow;
  form.sections[1].rowLeave = &RowLeave;

  if (StartRefused()) return finish();
  // The field entry holds only a bare pointer, so the lookup must outlive PkFormRun, and the
  // pointer is cleared before its owner goes away.
  std::unique_ptr<AutoFill> products(new AutoLookupActiveProd(screen.files.products));
  screen.H()[kProduct - 1].lookup = products.get();
  PkFormRun(&form);
  screen.H()[kProduct - 1].lookup = nullptr;
  return finish();
}
