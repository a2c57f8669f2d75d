/*
 * Runs the entry screen for promotional prices: a header with number, dates, price kind and
 * selections, a grid of product lines and a grid of customers. EditPromotionalPrice opens the
 * files, defines the form and binds its keys, and the form then calls the routines here as the
 * cursor moves. Field texts go into the header and into a working line and customer, from there
 * into records kept in lists, and the grid rows point to those records. The header's selections
 * refill a grid when they differ from the snapshot of its last fill. F10 checks the three parts
 * and hands copies of the header and rows to PromoSave, while F6 deletes through PromoDelete.
 */
#include "maint/promo/promo_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/msgnamed.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "core/transnumber.h"
#include "lookups/flycustvend.h"
#include "lookups/flymaster.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/product/product_screen.h"
#include "maint/promo/promo_grids.h"
#include "maint/promo/promo_report_screen.h"
#include "maint/promo/promo_rules.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/util.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/product_record.h"

namespace {

// The values are positions in the header table, and code computes with them: a product To field is
// its From field plus 3 (5 and 8), a customer To field is its From field plus 5 (18 and 23). A new
// field must keep these distances and the order in HeaderBindings.
enum HeaderField {
  kNumber = 1, kBegin, kEnd, kProductKind,
  kProductFrom, kVendorFrom, kDeptFrom, kProductTo, kVendorTo, kDeptTo,
  kDescription, kPriceKind, kFlat, kPercent, kLowest, kAllCustomers, kCustomerKind,
  kCustFromFirst = 18, kCustFromLast = 22, kCustToFirst = 23, kCustToLast = 27,
};
enum LineField { kLineCode = 1, kLineDescription, kLineRegular, kLineFlat, kLinePercent, kLinePlace, kLinePromo };
enum CustomerField { kCustCode = 1, kCustName };

constexpr int kMsgDate = 13;
constexpr int kMsgProductCodeEmpty = 35;
constexpr int kMsgCustomerNotFound = 71;
constexpr int kMsgProductNotFound = 19705;  // 75 speaks of purchase orders
constexpr int kMsgNoRow = 2;
constexpr int kMsgNumberTaken = 1843;
constexpr int kMsgNotAPromotion = 1845;
constexpr int kMsgDeleted = 1847;
constexpr int kMsgDateEmpty = 1849;
constexpr int kMsgNoLines = 1855;
constexpr int kMsgOverlap = 1859;
constexpr int kMsgNoCustomers = 1863;
constexpr int kMsgDeleteAsk = 19703;      // 1841 says something else here
constexpr int kMsgEndBeforeBegin = 19704;  // 205 speaks of codes
constexpr int kTitleBillingGroups = 734;
constexpr int kTitleCities = 19706;       // 735 is a record-manager text here
constexpr int kTitleStates = 736;
constexpr int kMsgKeys = 19707;
constexpr int kHelp = 8316;
constexpr int32_t kKeyAlt2 = kPkKeyAlt1 + 0x100;

constexpr int kCustDictBillingGroup = 10;
constexpr int kCustDictCity = 58;
constexpr int kCustDictState = 59;

constexpr char kProductKinds[] = "\x01None,Product,Vendor,Dept";
constexpr char kPriceKinds[] = "\x01Price,Flat,Percent";
constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kCustomerKinds[] = "\x01None,Customer,Billing Group,Dept,City,State";

// The data-buffer-length status counts as a successful read along with kOk, so callers go on to
// use the record.
bool Ok(int st) { return st == nx::kOk || st == nx::kDataBufferLength; }
bool Back(int32_t key) { return key == kPkKeyUp || key == kPkKeyShiftTab; }
bool Ahead(int32_t key) { return key == kPkKeyEnter || key == kPkKeyTab || key == kPkKeyDown; }

std::string Text(const char* member, size_t size) { return FieldTextOf(member, size); }
// Clears the whole member first, then copies at most size - 1 bytes, so the text stays terminated
// and the rest is zero. The change tests compare ranges with memcmp and rely on that zero fill.
// Twenty characters put into a 15-byte member keep the first 14. The size must be at least 1.
void Put(char* member, size_t size, const std::string& text) {
  std::memset(member, 0, size);
  std::memcpy(member, text.data(), std::min(text.size(), size - 1));
}
template <size_t N>
void Put(char (&member)[N], const std::string& text) {
  Put(member, N, text);
}

// The selections each grid was last filled with, and the header as it was
// when the cursor last entered the number.
struct PromoSnapshot {
  // NumberCheck compares the typed number with this header's number, and NumberRevert puts that
  // number back.
  PromoHeaderRec header{};
  // Zero matches no choice, since ChoiceOf gives at least 1; after the snapshot is cleared the
  // first real selection therefore counts as changed.
  uint8_t productKind = 0;
  char productFrom[15] = {};
  char productTo[15] = {};
  uint8_t customerKind = 0;
  char customerFrom[15] = {};
  char customerTo[15] = {};
};

int32_t NumberEnter(TagForm* form);
int32_t NumberCheck(TagForm* form);
int32_t HeaderEnter(TagForm* form);
int32_t MarkerEnter(TagForm* form);
int32_t MarkerLeave(TagForm* form);
int32_t DateCheck(TagForm* form);
int32_t ProductKindCheck(TagForm* form);
int32_t PriceKindCheck(TagForm* form);
int32_t AmountCheck(TagForm* form);
int32_t LowestCheck(TagForm* form);
int32_t AllCustomersCheck(TagForm* form);
int32_t CustomerKindCheck(TagForm* form);
int32_t CustomerToLeave(TagForm* form);
int32_t LineEnter(TagForm* form);
int32_t LineCodeCheck(TagForm* form);
int32_t LinePriceCheck(TagForm* form);
int32_t LineAmountCheck(TagForm* form);
int32_t CustomerEnter(TagForm* form);
int32_t CustomerCodeCheck(TagForm* form);

FieldBindings HeaderBindings() {
  FieldBindings t;
  // Returns a reference into the vector, good only until the next push_back, so the handlers are
  // chained on in the same statement.
  auto add = [&](int n, const char* picture) -> FieldBinding& {
    t.push_back(FieldUnbound(n, picture, kHelp));
    return t.back();
  };
  add(kNumber, "%-10sC").OnEntry(&NumberEnter).OnExit(&NumberCheck);
  add(kBegin, "nn/nn/nnnn").OnEntry(&HeaderEnter).OnExit(&DateCheck);
  add(kEnd, "nn/nn/nnnn").OnEntry(&HeaderEnter).OnExit(&DateCheck);
  add(kProductKind, "%-28sm").Choices(kProductKinds).OnEntry(&HeaderEnter).OnExit(&ProductKindCheck);
  // These loops number the fields by their position in the table, first the three From fields,
  // then the three To fields. They must stand right after field 4 to come out as 5 to 10.
  for (const char* picture : {"%-14sC", "%-10sC", "%-5s"}) add(int(t.size()) + 1, picture);
  for (const char* picture : {"%-14sC", "%-10sC", "%-5s"}) add(int(t.size()) + 1, picture);
  add(kDescription, "%-25s").OnEntry(&HeaderEnter);
  add(kPriceKind, "%-22sm").Choices(kPriceKinds).OnEntry(&HeaderEnter).OnExit(&PriceKindCheck);
  add(kFlat, "%11.4f").OnEntry(&HeaderEnter).OnExit(&AmountCheck);
  add(kPercent, "%6.3fu").OnEntry(&HeaderEnter).OnExit(&AmountCheck);
  add(kLowest, "%-10sm").Choices(kYesNo).OnEntry(&HeaderEnter).OnExit(&LowestCheck);
  add(kAllCustomers, "%-10sm").Choices(kYesNo).OnEntry(&HeaderEnter).OnExit(&AllCustomersCheck);
  add(kCustomerKind, "%-49sm").Choices(kCustomerKinds).OnEntry(&HeaderEnter).OnExit(&CustomerKindCheck);
  const char* const pictures[] = {"%-10sC", "%-5sC", "%-5s", "%-15s", "%-3sC"};
  for (const char* picture : pictures) add(int(t.size()) + 1, picture);
  for (const char* picture : pictures) add(int(t.size()) + 1, picture).OnExit(&CustomerToLeave);
  // Runs over the finished table, so the handlers shared by the range fields are set in one place.
  for (FieldBinding& b : t) {
    const bool range = (b.number >= kProductFrom && b.number <= kDeptTo) || b.number >= kCustFromFirst;
    // Of the fields sharing a place only the selection's own are shown.
    if (range || b.number == kFlat || b.number == kPercent) b.mode = kPkModeHidden;
    if (!range) continue;
    b.OnEntry(&MarkerEnter);
    // The customer To fields have CustomerToLeave already, which draws the marker itself and then
    // moves on to the customer grid.
    if (b.number < kCustToFirst) b.OnExit(&MarkerLeave);
  }
  return t;
}

FieldBindings LineBindings() {
  // The amount columns share a place: the price kind shows one of them.
  FieldBindings t = {
      FieldUnbound(kLineCode, "%-14sC", kHelp).At(0, 1).OnEntry(&LineEnter).OnExit(&LineCodeCheck),
      FieldUnbound(kLineDescription, "%-22s", kHelp).At(0, 16).Display(),
      FieldUnbound(kLineRegular, "%11.4f", kHelp).At(0, 39).OnEntry(&LineEnter).OnExit(&LinePriceCheck),
      FieldUnbound(kLineFlat, "%11.4f", kHelp).At(0, 51).OnEntry(&LineEnter).OnExit(&LineAmountCheck),
      FieldUnbound(kLinePercent, "%6.3fu", kHelp).At(0, 51).OnEntry(&LineEnter).OnExit(&LineAmountCheck),
      FieldUnbound(kLinePlace, "%6.3fu", kHelp).At(0, 51).Display(),
      FieldUnbound(kLinePromo, "%11.4f", kHelp).At(0, 63).OnEntry(&LineEnter).OnExit(&LinePriceCheck),
  };
  // Indexes the table by field number less one, so the entries above must stay in LineField order.
  t[kLineFlat - 1].mode = t[kLinePercent - 1].mode = kPkModeHidden;
  return t;
}

FieldBindings CustomerBindings() {
  return {
      FieldUnbound(kCustCode, "%-10sC", kHelp).At(0, 1).OnEntry(&CustomerEnter).OnExit(&CustomerCodeCheck),
      FieldUnbound(kCustName, "%-41s", kHelp).At(0, 13).Display(),
  };
}

// The promotion being edited: its header, the product and customer rows
// being edited or made, the counter its numbers come from, and whether the
// header was read from the file.
struct PromoDoc {
  TagForm* form = nullptr;
  PromoHeaderRec header{};
  PromoLineRec line{};
  PromoCustomerRec customer{};
  int32_t counterIndex = kPromoCounter;
  uint8_t stored = 0;
};

// The state of one run of the screen. The members h, stored, line and customer are references into
// doc, so doc must be declared before them, and a copied screen would still refer to the first
// one's doc. The form and the grids get raw pointers to the field tables, so those vectors must
// not change size while the form runs.
struct PromoScreen : PkFormController {
  TagForm form{};
  PromoDoc doc{.form = &form};
  std::vector<FieldTableEntry> header = FieldTableOf(PromoHeaderFieldTable());
  std::vector<FieldTableEntry> lines = FieldTableOf(PromoLinesFieldTable());
  std::vector<FieldTableEntry> customers = FieldTableOf(PromoCustomersFieldTable());
  FileSet files;
  PromoHeaderRec& h = doc.header;
  uint8_t& stored = doc.stored;
  PromoSnapshot snap;
  // The rows' records; each grid row points to its own.
  std::list<PromoLineRec> lineRows;
  // A list keeps its elements in place when others are added or removed, which the grid rows'
  // pointers depend on; a vector would move them.
  std::list<PromoCustomerRec> customerRows;
  // Counts on across both grids and is not set back when a grid is cleared, so a row made later
  // gets a new id.
  uint32_t nextId = 0;
  PromoLineRec& line = doc.line;
  // The line as it was when the cursor entered the current field. LineCodeCheck and
  // LineAmountCheck compare with it to tell a real change from merely passing through.
  PromoLineRec lineAtEntry{};
  PromoCustomerRec& customer = doc.customer;
  PromoCustomerRec customerAtEntry{};
  int lineStarted = -1, customerStarted = -1;  // the grid row whose start ran
  // Where Alt+1 and Alt+2 take the cursor: section and field.
  int partSlot[2] = {0, 0};
  // Until a grid has been entered, Alt+1 and Alt+2 go to these header fields; LineEnter and
  // CustomerEnter then point them to the grids.
  int partField[2] = {kProductKind, kAllCustomers};

  FieldTableEntry* H() { return header.data(); }
  FieldTableEntry* G1() { return lines.data(); }
  FieldTableEntry* G2() { return customers.data(); }
  int16_t File(int slot) const { return files[slot]; }
};

PromoScreen* Of(TagForm* form) { return PkController<PromoScreen>(form); }

// ---- Progress -------------------------------------------------------------------

// One line of progress over the screen while a promotion is saved or deleted.
class ProgressLine {
 public:
  ProgressLine(const char* text, int) {
    // If the window can't be opened, open_ stays false and the later calls do nothing, so the save
    // or delete goes on without a progress line.
    open_ = StatusWindowOpen(kColorsSubEntry, -1, -1, 3, 56, nullptr) == 0;
    if (!open_) return;
    StatusWindowShow(1);
    SetText(text);
  }
  ~ProgressLine() { Close(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  void SetText(const char* text) {
    if (!open_) return;
    char line[60];
    // Pads or cuts to exactly 52 characters, so a shorter text wipes out what is left of a longer
    // one before it.
    std::snprintf(line, sizeof line, "%-52.52s", text ? text : "");
    StatusWindowWriteAt(1, 2, -1, line);
  }
  // May be called twice: clearing open_ keeps the destructor from closing a status window again
  // after an explicit Close.
  void Close() {
    if (open_) StatusWindowClose();
    open_ = false;
  }

 private:
  bool open_ = false;
};

// The returned function keeps a bare pointer to the line, so the ProgressLine must outlive it. The
// format has to take a string and then a long, in that order.
PromoProgress ProgressOf(ProgressLine* line) {
  return [line](const char* format, const char* number, long count) {
    char text[80];
    std::snprintf(text, sizeof text, format, number, count);
    line->SetText(text);
  };
}

// ---- Grids ----------------------------------------------------------------------------

FieldTableEntry* GridTable(PromoScreen* s, int n) { return n == 1 ? s->G1() : s->G2(); }

void GridRedisplay(PromoScreen* s, int n) {
  FieldTableSwap swap(&s->form, n, 0, n - 1);
  swap.Redisplay();
}

// The grid lets go of its rows before the list frees the records they point to. The started index
// goes back to -1, so entering the same row number later runs the row's start again.
void GridClear(PromoScreen* s, int n) {
  PkGridClear(GridTable(s, n));
  if (n == 1) {
    s->lineRows.clear();
    s->lineStarted = -1;
  } else {
    s->customerRows.clear();
    s->customerStarted = -1;
  }
}

void GridReset(PromoScreen* s, int n) {
  GridClear(s, n);
  GridRedisplay(s, n);
}

// Copies the record into the list and attaches a grid row that points to this copy. If the row
// can't be made or attached, the copy is taken out again, so that the list and the grid hold the
// same records.
template <typename Rec>
bool RowAppend(PromoScreen* s, std::list<Rec>* rows, FieldTableEntry* grid, const Rec& rec, int where) {
  rows->push_back(rec);
  PkGridRow* row = PkGridRowCreate(++s->nextId, &rows->back());
  if (!row || PkGridRowAttach(grid, row, where) != 0) {
    rows->pop_back();
    MsgShow(kMsgNoRow, kMsgOwnHelp);
    return false;
  }
  return true;
}

// Copies the records out in grid order. The list's order won't do, because a row inserted in the
// middle of the grid has its record at the end of the list.
template <typename Rec>
std::vector<Rec> RowsOf(FieldTableEntry* grid) {
  std::vector<Rec> out;
  uint32_t position = 0;
  void* payload = nullptr;
  for (int i = 0; PkGridRowAt(grid, i, &position, &payload) == 0; ++i)
    if (payload) out.push_back(*static_cast<Rec*>(payload));
  return out;
}

// Gives null on the row for a new entry. Otherwise the pointer leads into the list that owns the
// record, and it ends with GridClear or RowRemove.
template <typename Rec>
Rec* Stored(FieldTableEntry* grid) {
  return PkGridRowStored(grid) ? static_cast<Rec*>(PkGridRowPayload(grid)) : nullptr;
}

// The list passed must be the one belonging to grid n, since GridClear picks by n which list to
// empty. A row that fails stops the filling, and the rows added before it stay.
template <typename Rec>
void Fill(PromoScreen* s, int n, std::list<Rec>* rows, const std::vector<Rec>& records) {
  GridClear(s, n);
  for (const Rec& r : records)
    if (!RowAppend(s, rows, GridTable(s, n), r, kPkAttachEnd)) break;
  GridRedisplay(s, n);
}

// ---- Header ---------------------------------------------------------------------------

int ProductPair(uint8_t kind) {
  // Gives the From field of the pair, with the To field three further on: vendors give 6 and 9.
  // Zero means that no range belongs to the kind, and callers test for it.
  return kind == kPromoProductsByCode ? kProductFrom : kind == kPromoProductsByVendor ? kVendorFrom
                                                    : kind == kPromoProductsByDept   ? kDeptFrom
                                                                                     : 0;
}
// Turns a selection into its From field: kind 2 gives 18 + 2 - 2 = 18, kind 6 gives 22, and the To
// fields are 23 and 27. A kind outside the range gives 0.
int CustomerPair(uint8_t kind) {
  return kind >= kPromoCustomersByCode && kind <= kPromoCustomersByState ? kCustFromFirst + kind - 2 : 0;
}
// The number of characters HeaderRead keeps of a customer range. A city counts 14 though its field
// is 15 wide; HeaderShow adds one to it when showing a stored value. The default of 5 serves
// billing groups and departments.
size_t CustomerWidth(uint8_t kind) {
  switch (kind) {
    case kPromoCustomersByCode: return 10;
    case kPromoCustomersByCity: return 14;
    case kPromoCustomersByState: return 3;
    default: return 5;
  }
}

// Shows an empty range end as open by laying FIRST or LAST over the field, and takes the overlay
// away once the field has text. The blank after LAST makes both words equally long. Hidden fields
// are skipped, so the fields must be shown before this is called.
void Marker(PromoScreen* s, int field, bool from) {
  if (PkFieldModeOf(s->H(), field) == kPkModeHidden) return;
  PkFieldOverlay(s->H(), field, PkFieldText(s->H(), field).empty() ? (from ? "FIRST" : "LAST ") : nullptr);
}

// Exactly one of the three columns sharing a place is shown. The kind comes from the header record
// and not from the field, so the record must be up to date before the call.
void AmountColumns(PromoScreen* s) {
  const uint8_t kind = s->h.priceKind;
  PkFieldShow(s->G1(), kLineFlat, kind == kPromoKindFlat);
  PkFieldShow(s->G1(), kLinePercent, kind == kPromoKindPercent);
  PkFieldShow(s->G1(), kLinePlace, kind != kPromoKindFlat && kind != kPromoKindPercent);
}

// Raises a result below 1 to 1, the first entry of the list, which is None for the selections and
// Price for the price kind.
uint8_t ChoiceOf(PromoScreen* s, int field) { return static_cast<uint8_t>(std::max(1, PkChoiceGet(s->H(), field))); }

// Brings the visible and open fields into line with the choices now on the form. It is called
// after a choice changes and after the header is shown or read.
void FieldStates(PromoScreen* s) {
  FieldTableEntry* f = s->H();
  const int product = ProductPair(ChoiceOf(s, kProductKind));
  // Leaves just the chosen pair visible; with product at 0 the whole range is hidden.
  for (int n = kProductFrom; n <= kDeptTo; ++n) PkFieldShow(f, n, product && (n == product || n == product + 3));
  const uint8_t price = ChoiceOf(s, kPriceKind);
  PkFieldShow(f, kFlat, price == kPromoKindFlat);
  PkFieldShow(f, kPercent, price == kPromoKindPercent);
  const bool all = FieldGetYN(f, kAllCustomers) == 'Y';
  // Must come before the customer kind is read below: with all customers the kind is forced to
  // None, which hides the customer ranges as well.
  if (all) PkChoiceSet(f, kCustomerKind, kPromoCustomersNone);
  PkFieldState(f, kCustomerKind, all ? kPkStateProtected : kPkStateOpen);
  const int customer = CustomerPair(ChoiceOf(s, kCustomerKind));
  for (int n = kCustFromFirst; n <= kCustToLast; ++n)
    PkFieldShow(f, n, customer && (n == customer || n == customer + 5));
  if (product) {
    Marker(s, product, true);
    Marker(s, product + 3, false);
  }
  if (customer) {
    Marker(s, customer, true);
    Marker(s, customer + 5, false);
  }
  AmountColumns(s);
}

// Puts the header record on the form. With clear set, the range fields are emptied and both amount
// fields take the header's amount before the selections are filled in.
void HeaderShow(PromoScreen* s, bool clear) {
  FieldTableEntry* f = s->H();
  PromoHeaderRec& h = s->h;
  // Shows and opens the whole header while it is being filled; FieldStates at the end hides and
  // protects again what the choices rule out.
  for (int n = 1; n <= kCustToLast; ++n) {
    PkFieldShow(f, n, true);
    PkFieldState(f, n, kPkStateOpen);
  }
  PkFieldSet(f, kNumber, Text(h.number, sizeof h.number).c_str());
  PkFieldSet(f, kBegin, "");
  PkFieldSet(f, kEnd, "");
  // A date of zero or less leaves the field empty as set above.
  if (h.beginDate > 0) PkFieldSetDate(f, kBegin, h.beginDate);
  if (h.endDate > 0) PkFieldSetDate(f, kEnd, h.endDate);
  if (clear) {
    for (int n = kProductFrom; n <= kDeptTo; ++n) PkFieldSet(f, n, "");
    for (int n = kCustFromFirst; n <= kCustToLast; ++n) PkFieldSet(f, n, "");
    PkFieldSetNumber(f, kFlat, h.amount);
    PkFieldSetNumber(f, kPercent, h.amount);
  }
  const int product = ProductPair(h.productSelection);
  // A stored selection without a pair of fields is shown as None.
  PkChoiceSet(f, kProductKind, product ? h.productSelection : kPromoProductsNone);
  if (product) {
    const size_t width = h.productSelection == kPromoProductsByCode ? 14 : h.productSelection == kPromoProductsByVendor ? 10 : 5;
    PkFieldSet(f, product, Text(h.productFrom, sizeof h.productFrom).substr(0, width).c_str());
    PkFieldSet(f, product + 3, Text(h.productTo, sizeof h.productTo).substr(0, width).c_str());
  }
  PkFieldSet(f, kDescription, Text(h.description, sizeof h.description).c_str());
  const uint8_t price = h.priceKind == kPromoKindFlat || h.priceKind == kPromoKindPercent ? h.priceKind : kPromoKindPrice;
  PkChoiceSet(f, kPriceKind, price);
  if (price == kPromoKindFlat) PkFieldSetNumber(f, kFlat, h.amount);
  if (price == kPromoKindPercent) PkFieldSetNumber(f, kPercent, h.amount);
  FieldSetYN(f, kLowest, h.lowest == 'Y' || h.lowest == 'y' ? 'Y' : 'N');
  // A fresh record holds 0 here and means all customers. The default is written into the header
  // itself, not just shown.
  if (h.allCustomers == 0) h.allCustomers = 'Y';
  FieldSetYN(f, kAllCustomers, h.allCustomers == 'Y' || h.allCustomers == 'y' ? 'Y' : 'N');
  const int customer = CustomerPair(h.customerSelection);
  PkChoiceSet(f, kCustomerKind, customer ? h.customerSelection : kPromoCustomersNone);
  if (customer) {
    const size_t width = CustomerWidth(h.customerSelection) + (h.customerSelection == kPromoCustomersByCity ? 1 : 0);
    PkFieldSet(f, customer, Text(h.customerFrom, sizeof h.customerFrom).substr(0, width).c_str());
    PkFieldSet(f, customer + 5, Text(h.customerTo, sizeof h.customerTo).substr(0, width).c_str());
  }
  FieldStates(s);
  PkFieldRedisplay(f, 0);
}

// Takes the form's texts into the header record, the reverse of HeaderShow. Members without a
// field, such as the deleted flag, keep the values read from the file.
void HeaderRead(PromoScreen* s) {
  FieldTableEntry* f = s->H();
  PromoHeaderRec& h = s->h;
  const std::string number = PkFieldText(f, kNumber);
  // The number is brought into its key form here, so a header read from the form carries the same
  // form of the number as the one NumberCheck looks up.
  Put(h.number, number.empty() ? std::string() : PromoNumberKey(number));
  h.beginDate = PkFieldDate(f, kBegin);
  h.endDate = PkFieldDate(f, kEnd);
  h.productSelection = ChoiceOf(s, kProductKind);
  const int product = ProductPair(h.productSelection);
  Put(h.productFrom, product ? PkFieldText(f, product) : std::string());
  Put(h.productTo, product ? PkFieldText(f, product + 3) : std::string());
  Put(h.description, PkFieldText(f, kDescription));
  h.priceKind = ChoiceOf(s, kPriceKind);
  // With the price kind Price neither line applies and the amount stays as it was.
  if (h.priceKind == kPromoKindPercent) h.amount = PkFieldNumber(f, kPercent);
  if (h.priceKind == kPromoKindFlat) h.amount = PkFieldNumber(f, kFlat);
  h.lowest = FieldGetYN(f, kLowest) == 'Y' ? 'Y' : 'N';
  h.allCustomers = FieldGetYN(f, kAllCustomers) == 'Y' ? 'Y' : 'N';
  h.customerSelection = ChoiceOf(s, kCustomerKind);
  // Without a customer selection the two range members keep their old text. CustomersChanged
  // doesn't look at them then, because None ends its test first.
  if (const int customer = CustomerPair(h.customerSelection)) {
    const size_t width = CustomerWidth(h.customerSelection);
    Put(h.customerFrom, PkFieldText(f, customer).substr(0, width));
    Put(h.customerTo, PkFieldText(f, customer + 5).substr(0, width));
  }
  FieldStates(s);
}

// ---- Refreshing the grids from the selections ------------------------------------------

bool ProductsChanged(const PromoScreen* s) {
  const PromoHeaderRec& h = s->h;
  return h.productSelection != kPromoProductsNone &&
         (h.productSelection != s->snap.productKind || std::memcmp(h.productFrom, s->snap.productFrom, 15) != 0 ||
          std::memcmp(h.productTo, s->snap.productTo, 15) != 0);
}
// The same test for the customer list: customers typed in one by one stay as long as the selection
// is None.
bool CustomersChanged(const PromoScreen* s) {
  const PromoHeaderRec& h = s->h;
  return h.customerSelection != kPromoCustomersNone &&
         (h.customerSelection != s->snap.customerKind || std::memcmp(h.customerFrom, s->snap.customerFrom, 15) != 0 ||
          std::memcmp(h.customerTo, s->snap.customerTo, 15) != 0);
}

// Gives the header's price kind to the rows and to the working line. Their amounts and promotional
// prices are not recomputed; the amount merely appears in the column of the new kind.
void RowsTakeKind(PromoScreen* s) {
  for (PromoLineRec& r : s->lineRows) r.priceKind = s->h.priceKind;
  s->line.priceKind = s->h.priceKind;
  AmountColumns(s);
  GridRedisplay(s, 1);
}

// 0 unchanged, 1 filled anew, 2 failed.
int PromoLinesRefresh(PromoScreen* s) {
  if (!ProductsChanged(s)) {
    // Even when the selection is the same, the price kind may have changed since the rows were
    // made.
    RowsTakeKind(s);
    return 0;
  }
  std::vector<PromoLineRec> rows;
  // Selects into a separate vector first. On failure the grid and the snapshot are untouched, so
  // the next call tries again.
  if (PromoLinesSelect(s->File(kPromoSlotProducts), s->h, &rows) != 0) return 2;
  Fill(s, 1, &s->lineRows, rows);
  // From here on this selection counts as loaded, and passing through the header again leaves
  // edited lines alone.
  s->snap.productKind = s->h.productSelection;
  std::memcpy(s->snap.productFrom, s->h.productFrom, 15);
  std::memcpy(s->snap.productTo, s->h.productTo, 15);
  return 1;
}

// Returns the same results as PromoLinesRefresh, but there is nothing to hand on to the rows when
// the selection is unchanged.
int PromoCustomersRefresh(PromoScreen* s) {
  if (!CustomersChanged(s)) return 0;
  std::vector<PromoCustomerRec> rows;
  if (PromoCustomersSelect(s->File(kPromoSlotCustomers), s->h, &rows) != 0) return 2;
  Fill(s, 2, &s->customerRows, rows);
  s->snap.customerKind = s->h.customerSelection;
  std::memcpy(s->snap.customerFrom, s->h.customerFrom, 15);
  std::memcpy(s->snap.customerTo, s->h.customerTo, 15);
  return 1;
}

// Marks the header's present selections as already loaded, without filling anything.
void SnapSelections(PromoScreen* s) {
  s->snap.productKind = s->h.productSelection;
  std::memcpy(s->snap.productFrom, s->h.productFrom, 15);
  std::memcpy(s->snap.productTo, s->h.productTo, 15);
  s->snap.customerKind = s->h.customerSelection;
  std::memcpy(s->snap.customerFrom, s->h.customerFrom, 15);
  std::memcpy(s->snap.customerTo, s->h.customerTo, 15);
}

// The cursor into a grid's first row (its field 1).
int32_t GridGo(PromoScreen* s, int n) {
  FieldTableEntry* g = GridTable(s, n);
  if (PkGridCursorMove(g, 0, 1) != 0) return kPkFilled;
  return kPkCursorPlaced;
}

int32_t HeaderGo(PromoScreen* s, int field) {
  if (PkFieldCursor(s->H(), field) != 0) return kPkFilled;
  return kPkCursorPlaced;
}

// ---- Header routines --------------------------------------------------------------------

void Reset(PromoScreen* s) {
  s->line = PromoLineRec{};
  s->lineAtEntry = PromoLineRec{};
  s->customer = PromoCustomerRec{};
  s->customerAtEntry = PromoCustomerRec{};
  s->h = PromoHeaderRec{};
  s->stored = false;
  // Comes after the header is cleared, since it writes the empty record to the fields.
  HeaderShow(s, true);
  s->snap = PromoSnapshot{};
  SnapSelections(s);
  GridReset(s, 1);
  GridReset(s, 2);
  // F6 deletes a stored promotion, and there is none on the form yet; PromoOpen turns the key on.
  PkKeyEnable(&s->form.keys, kPkKeyF6, false);
}

int32_t Start(TagForm* form) {
  if (PromoScreen* s = Of(form)) Reset(s);
  return kPkGoOn;
}

// Shift+F6 removes a grid row, so it is off in the header. LineStart and CustomerStart turn it on
// for rows that have a record.
void KeysForHeader(TagForm* form) { PkKeyEnable(&form->keys, kPkKeyShiftF6, false); }

int32_t HeaderEnter(TagForm* form) {
  KeysForHeader(form);
  return kPkGoOn;
}

// Takes the header as it stands into the snapshot before the number can be changed. Without this,
// NumberCheck could not tell a new number from the old one.
int32_t NumberEnter(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  KeysForHeader(form);
  HeaderRead(s);
  s->snap.header = s->h;
  return kPkGoOn;
}

// Empties the form for a new promotion and numbers it from the counter.
void PromoNew(PromoScreen* s) {
  PromoHeaderRec& h = s->h;
  h = PromoHeaderRec{};
  h.productSelection = kPromoProductsNone;
  h.priceKind = kPromoKindPrice;
  h.customerSelection = kPromoCustomersNone;
  char number[kTransNumberTextSize] = {};
  // If the counter gives no number, the field is left empty.
  if (TransInfoCounterNext(s->doc.counterIndex, s->File(kPromoSlotGeneral), 0, number)) Put(h.number, number);
  HeaderShow(s, true);
  GridReset(s, 1);
  GridReset(s, 2);
  s->stored = false;
}

// Puts back the number that stood there when the cursor entered the field, and keeps the cursor on
// it.
int32_t NumberRevert(PromoScreen* s) {
  PkFieldSet(s->H(), kNumber, Text(s->snap.header.number, sizeof s->snap.header.number).c_str());
  PkFieldRedisplay(s->H(), kNumber);
  return kPkStay;
}

// Reads the promotion with this number, then its lines and customers, and fills the form. A
// missing number reverts the field; a deleted promotion gives a message and starts a new one.
int32_t PromoOpen(PromoScreen* s, const std::string& key) {
  PromoHeaderRec found{};
  char k[nx::kMaxKeyLength] = {};
  // The number takes up at most 10 bytes of the key; the rest stays zero.
  std::memcpy(k, key.data(), std::min<size_t>(key.size(), 10));
  const int16_t headers = s->File(kPromoSlotHeaders);
  NxSetDefaults(headers, kPromoHeaderKeyNumber, -1);
  const int st = NxRead(nx::kOpGetEqual, headers, k, &found, sizeof found);
  if (Ok(st) && found.deleted == 'Y') {
    MsgShow(kMsgDeleted, kMsgOwnHelp);
    PromoNew(s);
    PkKeyEnable(&s->form.keys, kPkKeyF6, false);
    return kPkStartOver;
  }
  if (!Ok(st)) {
    if (st == nx::kKeyNotFound || st == nx::kEndOfFile) MsgShow(kMsgNotAPromotion, kMsgOwnHelp);
    else MsgDbError(st, 1, nx::kOpGetEqual, kPromoHeaderFile, 0);
    return NumberRevert(s);
  }
  s->h = found;
  s->stored = true;
  // The selections stored with the promotion are marked as loaded. Otherwise the next step through
  // the header would replace the stored lines with a fresh selection.
  SnapSelections(s);
  HeaderShow(s, false);
  std::vector<PromoLineRec> lines;
  std::vector<PromoCustomerRec> customers;
  if (PromoLinesRead(s->File(kPromoSlotLines), s->File(kPromoSlotProducts), found.number, &lines) != 0 ||
      PromoCustomersRead(s->File(kPromoSlotCustomerList), s->File(kPromoSlotCustomers), found.number, &customers) != 0)
    return kPkStay;
  Fill(s, 1, &s->lineRows, lines);
  Fill(s, 2, &s->customerRows, customers);
  // Deleting becomes possible only now, after the header, lines and customers have been read.
  PkKeyEnable(&s->form.keys, kPkKeyF6, true);
  return kPkGoOn;
}

// Decides what the number field means when it is left: empty starts a new promotion, an unchanged
// number changes nothing, and another number opens that promotion.
int32_t NumberCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string typed = PkFieldText(s->H(), kNumber);
  if (typed.empty()) {
    PromoNew(s);
    PromoHeaderRec found{};
    char k[nx::kMaxKeyLength] = {};
    std::memcpy(k, s->h.number, 10);
    NxSetDefaults(s->File(kPromoSlotHeaders), kPromoHeaderKeyNumber, -1);
    // The counter may give a number that is in the file already, so the new number is looked up
    // before it is accepted.
    if (Ok(NxRead(nx::kOpGetEqual, s->File(kPromoSlotHeaders), k, &found, sizeof found))) {
      MsgShow(kMsgNumberTaken, kMsgOwnHelp);
      return NumberRevert(s);
    }
    const PromoHeaderRec kept = s->snap.header;
    // Clears the remembered selections but keeps the header, so the first selection made for the
    // new promotion fills the grid.
    s->snap = PromoSnapshot{};
    s->snap.header = kept;
    PkKeyEnable(&form->keys, kPkKeyF6, false);
    return kPkGoOn;
  }
  const std::string key = PromoNumberKey(typed);
  PkFieldSet(s->H(), kNumber, key.c_str());
  PkFieldRedisplay(s->H(), kNumber);
  // Leaving with the same number must not read the promotion again, as that would throw away what
  // was entered since.
  if (key == std::string(s->snap.header.number, strnlen(s->snap.header.number, 10))) return kPkGoOn;
  return PromoOpen(s, key);
}

// Takes FIRST or LAST off the field while the cursor is in it.
int32_t MarkerEnter(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  KeysForHeader(form);
  PkFieldOverlay(s->H(), PkFieldCurrent(form), nullptr);
  return kPkGoOn;
}

// Meant for range fields alone, as fields 1 to 4 would pass too. Field 7 is a From and 8 a To; 18
// is a From and 23 a To.
bool IsFrom(int field) { return field < kProductTo || (field >= kCustFromFirst && field <= kCustFromLast); }

int32_t MarkerLeave(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  Marker(s, field, IsFrom(field));
  return kPkGoOn;
}

// An empty date may be left going back; going forward it is refused like an unreadable one,
// because both give a date of 0.
int32_t DateCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  const bool empty = PkFieldText(s->H(), field).empty();
  // F10 and F6 judge the dates themselves.
  if (empty && (Back(form->lastKey) || form->lastKey == kPkKeyF10 || form->lastKey == kPkKeyF6)) return kPkGoOn;
  if (PkFieldDate(s->H(), field) == 0) {
    MsgShow(kMsgDate, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkGoOn;
}

int32_t ProductKindCheck(TagForm* form) {
  if (PromoScreen* s = Of(form)) FieldStates(s);
  return kPkGoOn;
}

// The header record takes the new kind first, because AmountColumns and RowsTakeKind both read it
// from there.
int32_t PriceKindCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->h.priceKind = ChoiceOf(s, kPriceKind);
  FieldStates(s);
  RowsTakeKind(s);
  return kPkGoOn;
}

// Serves the flat and the percent field, which share the header's one amount. Existing rows keep
// their own amounts; the new one goes to lines made later.
int32_t AmountCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  s->h.amount = PkFieldNumber(s->H(), PkFieldCurrent(form));
  return kPkGoOn;
}

// The last header field before the product grid. Going forward reads the header, refills the lines
// if the selection changed and puts the cursor into the grid; other keys leave in the usual way.
int32_t LowestCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s || !Ahead(form->lastKey)) return kPkGoOn;
  HeaderRead(s);
  if (PromoLinesRefresh(s) == 2) return kPkFilled;
  return GridGo(s, 1);
}

// The common way from the customer selection into the customer grid, used by the three checks
// below.
int32_t CustomersLeave(PromoScreen* s) {
  HeaderRead(s);
  if (PromoCustomersRefresh(s) == 2) return kPkFilled;
  return GridGo(s, 2);
}

// Answering Yes empties the customer list. Going back leads into the product grid, which lies
// between Lowest and this field on the cursor's path.
int32_t AllCustomersCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const bool all = FieldGetYN(s->H(), kAllCustomers) == 'Y';
  if (all) GridReset(s, 2);
  FieldStates(s);
  if (Back(form->lastKey)) return GridGo(s, 1);
  // With every customer the list has nothing to select by: on to it.
  if (all && Ahead(form->lastKey)) return CustomersLeave(s);
  return kPkGoOn;
}

// With None there is no range to fill in, so the cursor goes straight on to the list. Otherwise
// the range just shown by FieldStates comes next.
int32_t CustomerKindCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  FieldStates(s);
  if (ChoiceOf(s, kCustomerKind) == kPromoCustomersNone && Ahead(form->lastKey)) return CustomersLeave(s);
  return kPkGoOn;
}

int32_t CustomerToLeave(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  Marker(s, PkFieldCurrent(form), false);
  if (!Ahead(form->lastKey)) return kPkGoOn;
  return CustomersLeave(s);
}

// ---- Grid 1: product lines -------------------------------------------------------------

// A product or customer read by its code on key 0 for the text shown beside
// it; the handle keeps its key path. False when there is none to show.
bool ReadByCode(int16_t handle, int file, const char* code, size_t width, void* record, int16_t size) {
  char key[nx::kMaxKeyLength] = {};
  CodeStoredForm(key, CodeView(code, width), int(width));
  // An empty code reads nothing, so the row for a new entry costs no file access.
  if (!key[0]) return false;
  int16_t path = 0, bias = 0;
  // The same handle serves the lookups and the selections, so its key path is saved here and set
  // again after the read, found or not.
  NxGetDefaults(handle, &path, &bias);
  NxSetDefaults(handle, 0, -1);
  const int st = NxRead(nx::kOpGetEqual, handle, key, record, size);
  NxSetDefaults(handle, path, -1);
  // A code that isn't on file is no error here; the text beside it just stays empty.
  if (!Ok(st) && st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
  return Ok(st);
}

std::string ProductDescription(PromoScreen* s, const char* code) {
  TagProduct p{};
  if (!ReadByCode(s->File(kPromoSlotProducts), kProductFile, code, kItemCodeSize - 1, &p, sizeof p)) return "";
  return Text(p.description, sizeof p.description).substr(0, 22);
}

// Writes a line into the grid's current row. The amount goes into the column of the header's price
// kind and the other gets 0, so LineReadBack can read it from the same column.
void LineShow(PromoScreen* s, const PromoLineRec& line) {
  FieldTableEntry* g = s->G1();
  PkFieldSet(g, kLineCode, Text(line.product, sizeof line.product).c_str());
  PkFieldSet(g, kLineDescription, ProductDescription(s, line.product).c_str());
  PkFieldSetNumber(g, kLineRegular, line.regularPrice);
  PkFieldSetNumber(g, kLineFlat, s->h.priceKind == kPromoKindFlat ? line.amount : 0);
  PkFieldSetNumber(g, kLinePercent, s->h.priceKind == kPromoKindPercent ? line.amount : 0);
  PkFieldSet(g, kLinePlace, "");
  PkFieldSetNumber(g, kLinePromo, line.promoPrice);
  PkFieldRedisplay(g, 0);
}

// A new line starts with the header's number, dates, kind, amount and Lowest flag; the product and
// prices are empty until LineCodeCheck finds the product.
PromoLineRec FreshLine(const PromoScreen* s) {
  PromoLineRec l{};
  std::memcpy(l.number, s->h.number, sizeof l.number);
  l.beginDate = s->h.beginDate;
  l.endDate = s->h.endDate;
  l.priceKind = s->h.priceKind;
  l.amount = s->h.amount;
  l.lowest = s->h.lowest;
  return l;
}

// The row's fields into the line, with the header's number, dates, kind and
// Lowest flag.
void LineReadBack(PromoScreen* s) {
  FieldTableEntry* g = s->G1();
  PromoLineRec& l = s->line;
  std::memcpy(l.number, s->h.number, sizeof l.number);
  l.beginDate = s->h.beginDate;
  l.endDate = s->h.endDate;
  l.priceKind = s->h.priceKind;
  l.lowest = s->h.lowest;
  ItemCodeForm(l.product, PkFieldText(g, kLineCode));
  l.regularPrice = PkFieldNumber(g, kLineRegular);
  l.promoPrice = PkFieldNumber(g, kLinePromo);
  l.amount = s->h.priceKind == kPromoKindFlat      ? PkFieldNumber(g, kLineFlat)
             : s->h.priceKind == kPromoKindPercent ? PkFieldNumber(g, kLinePercent)
                                                   : 0;
}

// Copies the row's record into the working line, or starts a fresh line on the entry row. Edits go
// into this copy, and LineStore carries them to the record when the row is left.
int32_t LineStart(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (const PromoLineRec* stored = Stored<PromoLineRec>(s->G1())) {
    s->line = *stored;
    PkKeyEnable(&form->keys, kPkKeyShiftF6, true);
  } else {
    s->line = FreshLine(s);
    PkKeyEnable(&form->keys, kPkKeyShiftF6, false);
  }
  s->lineStarted = PkGridCurrentIndex(s->G1());
  AmountColumns(s);
  LineShow(s, s->line);
  return kPkGoOn;
}

// Shows a row from its own record and leaves the working line alone, since the row shown need not
// be the one being edited.
int32_t LineRowShow(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const PromoLineRec* rec = static_cast<const PromoLineRec*>(PkGridRowPayload(s->G1()));
  if (rec) {
    LineShow(s, *rec);
    return kPkGoOn;
  }
  // The row for a new line stays empty until the cursor is on it.
  for (int n = kLineCode; n <= kLinePromo; ++n) PkFieldSet(s->G1(), n, "");
  PkFieldRedisplay(s->G1(), 0);
  return kPkGoOn;
}

int32_t LineEnter(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // Starts the row here if that hasn't happened for this index; otherwise the working line would
  // still belong to another row.
  if (PkGridCurrentIndex(s->G1()) != s->lineStarted) LineStart(form);
  s->partSlot[0] = 1;
  s->partField[0] = PkFieldCurrent(form);
  // The entry copy is made from the fields as they read back, so the later comparison is between
  // values that took the same route.
  LineReadBack(s);
  s->lineAtEntry = s->line;
  return kPkGoOn;
}

bool OnEntryRow(FieldTableEntry* grid) { return !PkGridRowStored(grid); }

// Looks up a changed product code and builds the line from the product. An unchanged code returns
// early, so prices edited by hand survive a pass through the field. Clearing an existing code is
// refused.
int32_t LineCodeCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string typed = PkFieldText(s->G1(), kLineCode);
  const std::string before = Text(s->lineAtEntry.product, sizeof s->lineAtEntry.product);
  if (typed.empty() && before.empty()) {
    // Past the last product the customer part follows.
    if (OnEntryRow(s->G1()) && Ahead(form->lastKey)) return HeaderGo(s, kAllCustomers);
    return kPkGoOn;
  }
  if (typed == before) return kPkGoOn;
  LineReadBack(s);
  if (typed.empty()) {
    MsgShow(kMsgProductCodeEmpty, kMsgOwnHelp);
    return kPkStay;
  }
  const int16_t products = s->File(kPromoSlotProducts);
  int16_t path = 0, bias = 0;
  NxGetDefaults(products, &path, &bias);
  CDbTblActiveProd table(products);
  TagProduct p{};
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, typed);
  table.SelectIndex(kProductKeyCode);
  int st = table.Read(nx::kOpGetEqual, key, &p, sizeof p);
  // Whatever the reason the first read failed, the code is tried once more on the vendor product
  // key.
  if (!Ok(st)) {
    // The vendor's code of the product is taken too.
    std::memset(key, 0, sizeof key);
    // The key is built again instead of relying on what the first read left in the buffer.
    ItemCodeForm(key, typed);
    table.SelectIndex(kProductKeyVendorProduct);
    st = table.Read(nx::kOpGetEqual, key, &p, sizeof p);
    // A product with this flag is not accepted by its vendor code, though its own code still finds
    // it.
    if (Ok(st) && p.codePrinting == 'Y') st = nx::kKeyNotFound;
  }
  // Must run before the result is judged, so that the failing return leaves the shared handle on
  // its old key path too.
  NxSetDefaults(products, path, -1);
  if (!Ok(st)) {
    MsgShowNamed(kMsgProductNotFound, kMsgOwnHelp, {typed, FieldTrimmedOf(s->h.number, sizeof s->h.number)});
    return kPkStay;
  }
  PromoLineGenerate(s->h, p, &s->line);
  // The header's amount is set before the promotional price is computed from it.
  s->line.amount = s->h.amount;
  s->line.promoPrice = PromoPriceCompute(s->line.priceKind, s->line.regularPrice, s->line.amount);
  LineShow(s, s->line);
  // The found product becomes the entry state, so leaving the field again doesn't build the line a
  // second time.
  s->lineAtEntry = s->line;
  return kPkGoOn;
}

// Serves the regular and the promotional price. Neither recomputes the other, so a promotional
// price typed by hand stands until the amount or the product changes.
int32_t LinePriceCheck(TagForm* form) {
  if (PromoScreen* s = Of(form)) LineReadBack(s);
  return kPkGoOn;
}

int32_t LineAmountCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  LineReadBack(s);
  const int places = s->h.priceKind == kPromoKindPercent ? 3 : 4;
  if (PkRound(s->line.amount, places) != PkRound(s->lineAtEntry.amount, places)) {
    s->line.promoPrice = PromoPriceCompute(s->line.priceKind, s->line.regularPrice, s->line.amount);
    PkFieldSetNumber(s->G1(), kLinePromo, s->line.promoPrice);
    PkFieldRedisplay(s->G1(), kLinePromo);
  }
  return kPkGoOn;
}

// The row's fields into its record; a new row with a code is added.
void LineStore(PromoScreen* s) {
  LineReadBack(s);
  // An existing record takes the four values edited in the row. The price kind comes to it through
  // RowsTakeKind instead.
  if (PromoLineRec* rec = Stored<PromoLineRec>(s->G1())) {
    std::memcpy(rec->product, s->line.product, sizeof rec->product);
    rec->regularPrice = s->line.regularPrice;
    rec->amount = s->line.amount;
    rec->promoPrice = s->line.promoPrice;
    return;
  }
  // An entry row left without a product adds nothing.
  if (!s->line.product[0]) return;
  RowAppend(s, &s->lineRows, s->G1(), s->line, kPkAttachHere);
}

// These two sets are wider than Back and Ahead: they include the paging keys, which also leave a
// row.
bool UpKey(int32_t key) {
  return key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome || key == kPkKeyShiftTab;
}
bool DownKey(int32_t key) {
  return key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyPgDn || key == kPkKeyCtrlEnd || key == kPkKeyTab;
}

// Stores the row and decides whether the cursor leaves the grid: up from the first row to Lowest,
// down from an empty entry row to the customer part.
int32_t LineLeave(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // Both answers are taken before LineStore, because storing a new line turns the entry row into a
  // stored one.
  const bool entryRow = OnEntryRow(s->G1());
  const bool firstRow = PkGridCurrentIndex(s->G1()) == 0;
  LineStore(s);
  s->lineStarted = -1;
  const int32_t key = form->lastKey;
  if (UpKey(key) && firstRow) return HeaderGo(s, kLowest);
  if (DownKey(key) && entryRow && !s->line.product[0]) return HeaderGo(s, kAllCustomers);
  return kPkGoOn;
}

// ---- Grid 2: customers -------------------------------------------------------------------

std::string CustomerName(PromoScreen* s, const char* code) {
  TagCustVend c{};
  if (!ReadByCode(s->File(kPromoSlotCustomers), kCustomerFile, code, sizeof c.code - 1, &c, sizeof c)) return "";
  return Text(c.address.name, sizeof c.address.name);
}

void CustomerShow(PromoScreen* s, const PromoCustomerRec& rec) {
  PkFieldSet(s->G2(), kCustCode, Text(rec.customer, sizeof rec.customer).c_str());
  PkFieldSet(s->G2(), kCustName, CustomerName(s, rec.customer).c_str());
  PkFieldRedisplay(s->G2(), 0);
}

// The counterpart of LineStart for customers; a new row already carries the promotion's number.
int32_t CustomerStart(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (const PromoCustomerRec* stored = Stored<PromoCustomerRec>(s->G2())) {
    s->customer = *stored;
    PkKeyEnable(&form->keys, kPkKeyShiftF6, true);
  } else {
    s->customer = PromoCustomerRec{};
    std::memcpy(s->customer.number, s->h.number, sizeof s->customer.number);
    PkKeyEnable(&form->keys, kPkKeyShiftF6, false);
  }
  s->customerStarted = PkGridCurrentIndex(s->G2());
  CustomerShow(s, s->customer);
  return kPkGoOn;
}

int32_t CustomerRowShow(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const PromoCustomerRec* rec = static_cast<const PromoCustomerRec*>(PkGridRowPayload(s->G2()));
  CustomerShow(s, rec ? *rec : PromoCustomerRec{});
  return kPkGoOn;
}

// The entry copy takes its code from the field, so CustomerCodeCheck compares two texts read the
// same way.
int32_t CustomerEnter(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (PkGridCurrentIndex(s->G2()) != s->customerStarted) CustomerStart(form);
  s->partSlot[1] = 2;
  s->partField[1] = kCustCode;
  s->customerAtEntry = s->customer;
  CodeKeyForm(s->customerAtEntry.customer, PkFieldText(s->G2(), kCustCode));
  return kPkGoOn;
}

// Unlike a product code, a customer code may be cleared. The row then keeps an empty code, which
// CustomersCheck does not count as a customer.
int32_t CustomerCodeCheck(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string typed = PkFieldText(s->G2(), kCustCode);
  const std::string before = Text(s->customerAtEntry.customer, sizeof s->customerAtEntry.customer);
  if (typed == before) return kPkGoOn;
  if (typed.empty()) {
    std::memset(s->customer.customer, 0, sizeof s->customer.customer);
    PkFieldSet(s->G2(), kCustName, "");
    return kPkGoOn;
  }
  const int16_t customers = s->File(kPromoSlotCustomers);
  int16_t path = 0, bias = 0;
  NxGetDefaults(customers, &path, &bias);
  CDbTblActiveCustVend table(customers);
  table.SelectIndex(kCustVendKeyCode);
  char key[nx::kMaxKeyLength] = {};
  CodeKeyForm(key, typed, sizeof(TagCustVend::code) - 1);
  TagCustVend c{};
  const int st = table.Read(nx::kOpGetEqual, key, &c, sizeof c);
  NxSetDefaults(customers, path, -1);
  if (!Ok(st)) {
    // An inactive customer gets the same message as one that isn't there; other errors are shown
    // as file errors.
    if (st == nx::kKeyNotFound || st == kStatusInactiveRecord) MsgShow(kMsgCustomerNotFound, kMsgOwnHelp);
    else MsgDbError(st, 1, nx::kOpGetEqual, kCustomerFile, 0);
    return kPkStay;
  }
  std::memcpy(s->customer.number, s->h.number, sizeof s->customer.number);
  s->customer.line = 0;
  std::memcpy(s->customer.customer, c.code, sizeof s->customer.customer - 1);
  CustomerShow(s, s->customer);
  s->customerAtEntry = s->customer;
  return kPkGoOn;
}

// Takes the code from the field once more. A stored row's record gets the code alone, and a new
// row is added only if it has one.
void CustomerStore(PromoScreen* s) {
  CodeKeyForm(s->customer.customer, PkFieldText(s->G2(), kCustCode));
  if (PromoCustomerRec* rec = Stored<PromoCustomerRec>(s->G2())) {
    std::memcpy(rec->customer, s->customer.customer, sizeof rec->customer);
    return;
  }
  if (!s->customer.customer[0]) return;
  RowAppend(s, &s->customerRows, s->G2(), s->customer, kPkAttachHere);
}

int32_t CustomerLeave(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const bool firstRow = PkGridCurrentIndex(s->G2()) == 0;
  CustomerStore(s);
  s->customerStarted = -1;
  if (UpKey(form->lastKey) && firstRow) {
    // Looks backwards for the visible To field, so going up returns to the end of the range in
    // use: with City, the fifth kind, that is field 26.
    for (int n = kCustToLast; n >= kCustFromFirst; --n)
      if (PkFieldModeOf(s->H(), n) != kPkModeHidden) return HeaderGo(s, n);
    return HeaderGo(s, kCustomerKind);
  }
  return kPkGoOn;
}

// ---- Keys ----------------------------------------------------------------------------------

int32_t GridLeaveCheck(TagForm* form) {
  // The form's own leave question is asked with the swap set to section 0, the header, while the
  // cursor is in a grid.
  FieldTableSwap swap(form, 0, 1, 0);
  return ScreenConfirmLeave(form);
}

// Enters a value picked from a list as if it had been typed: the field is set and the changed
// flags are raised. If a check is given it runs at once, and a result other than going on keeps
// the cursor there, unless the check has placed it elsewhere.
int32_t Chosen(TagForm* form, FieldTableEntry* table, int field, const std::string& value, PkRoutine check) {
  PkFieldSet(table, field, value.c_str());
  PkFieldRedisplay(table, field);
  form->sections[form->currentSlot].fieldChanged = 1;
  form->sections[form->currentSlot].sectionChanged = 1;
  if (check) {
    const int32_t r = check(form);
    if (r != kPkGoOn) return r == kPkCursorPlaced ? r : kPkStay;
  }
  return kPkAccepted;
}

// Opens the list that suits the current header field, starting from the text already in it.
// Leaving the list without a choice changes nothing.
int32_t HeaderLookup(PromoScreen* s, TagForm* form) {
  FieldTableEntry* f = s->H();
  const int field = PkFieldCurrent(form);
  const std::string start = PkFieldText(f, field);
  if (field == kNumber) {
    PromoHeaderRec chosen{};
    if (!FlyPromotions(start.c_str(), 1, s->File(kPromoSlotHeaders), &chosen, 4, 9, 13, 62, nullptr)) return kPkStay;
    PkFieldSet(f, kNumber, Text(chosen.number, sizeof chosen.number).c_str());
    // A chosen promotion goes through NumberCheck, so it is opened exactly as if its number had
    // been typed.
    const int32_t r = NumberCheck(form);
    return r == kPkGoOn ? kPkAccepted : r;
  }
  if (field == kProductFrom || field == kProductTo) {
    TagProduct chosen{};
    if (!FlyProducts(start.c_str(), 1, s->File(kPromoSlotProducts), &chosen, 4, 9, 13, 62, &EditProduct, 1))
      return kPkStay;
    return Chosen(form, f, field, Text(chosen.code, sizeof chosen.code), nullptr);
  }
  if (field == kVendorFrom || field == kVendorTo) {
    TagCustVend chosen{};
    if (!FlyVendors(start.c_str(), 1, s->File(kPromoSlotVendors), &chosen, 4, 9, 13, 62, nullptr, 1)) return kPkStay;
    return Chosen(form, f, field, Text(chosen.code, sizeof chosen.code), nullptr);
  }
  if (field == kDeptFrom || field == kDeptTo || field == kCustFromFirst + 2 || field == kCustToFirst + 2) {
    TagAccount chosen{};
    if (!FlyAccounts(start.c_str(), 1, s->File(kPromoSlotAccounts), &chosen, 4, 9, 13, 62, nullptr, 1)) return kPkStay;
    // The list offers accounts in general, so the chosen one must pass as a department; its first
    // five characters are then the code.
    if (!DeptAcctCheck(s->File(kPromoSlotAccounts), nullptr, &chosen)) return kPkStay;
    return Chosen(form, f, field, Text(chosen.accountNumber, sizeof chosen.accountNumber).substr(0, 5), nullptr);
  }
  if (field == kCustFromFirst || field == kCustToFirst) {
    TagCustVend chosen{};
    if (!FlyCustomers(start.c_str(), 1, s->File(kPromoSlotCustomers), &chosen, 4, 9, 13, 62, &EditCustomer, 1))
      return kPkStay;
    return Chosen(form, f, field, Text(chosen.code, sizeof chosen.code), nullptr);
  }
  // Gives a From and its To field the same offset: 19 and 24 both give 1, the billing group.
  // Header fields before 18 come out negative and find no list.
  const int offset = field >= kCustToFirst ? field - kCustToFirst : field - kCustFromFirst;
  int dict = 0, title = 0;
  if (offset == 1) dict = kCustDictBillingGroup, title = kTitleBillingGroups;
  if (offset == 3) dict = kCustDictCity, title = kTitleCities;
  if (offset == 4) dict = kCustDictState, title = kTitleStates;
  if (field < kCustFromFirst || !dict) return kPkStay;
  CCustValueLookDlg list(dict, title);
  char value[64] = {};
  std::snprintf(value, sizeof value, "%s", start.c_str());
  if (!list.Run(value)) return kPkStay;
  return Chosen(form, f, field, value, nullptr);
}

// In the grids the choice is followed by the code's own check, which fills in the name or the
// prices. In the product grid the list opens on the code column alone.
int32_t Lookup(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkStay;
  if (form->currentSlot == 0) return HeaderLookup(s, form);
  if (form->currentSlot == 1) {
    if (PkFieldCurrent(form) != kLineCode) return kPkStay;
    TagProduct chosen{};
    const std::string start = PkFieldText(s->G1(), kLineCode);
    if (!FlyProducts(start.c_str(), 1, s->File(kPromoSlotProducts), &chosen, 4, 9, 13, 62, &EditProduct, 1))
      return kPkStay;
    return Chosen(form, s->G1(), kLineCode, Text(chosen.code, sizeof chosen.code), &LineCodeCheck);
  }
  TagCustVend chosen{};
  const std::string start = PkFieldText(s->G2(), kCustCode);
  if (!FlyCustomers(start.c_str(), 1, s->File(kPromoSlotCustomers), &chosen, 4, 9, 13, 62, &EditCustomer, 1))
    return kPkStay;
  return Chosen(form, s->G2(), kCustCode, Text(chosen.code, sizeof chosen.code), &CustomerCodeCheck);
}

// Removes a stored row that has a code. The record is found by its address, since two rows may
// hold equal values.
int32_t RowRemove(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s || form->currentSlot == 0) return kPkStay;
  FieldTableEntry* g = GridTable(s, form->currentSlot);
  if (!PkGridRowStored(g) || PkFieldText(g, 1).empty()) return kPkStay;
  void* payload = PkGridRowPayload(g);
  if (form->currentSlot == 1)
    s->lineRows.remove_if([payload](const PromoLineRec& r) { return &r == payload; });
  else
    s->customerRows.remove_if([payload](const PromoCustomerRec& r) { return &r == payload; });
  // The record has just been freed, so the grid row pointing to it must go before anything reads
  // its payload.
  PkGridRowRemove(g);
  // The next row moves up to the removed row's index. With the old index kept, that row would look
  // started and the working copy would still hold the removed one.
  s->lineStarted = s->customerStarted = -1;
  return kPkGridRedraw;
}

// Deletes after a Yes and then starts the form over. If PromoDelete fails, the promotion stays on
// the form.
int32_t DeleteKey(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgDeleteAsk, kMsgOwnHelp, &choice, kButtonsYesNo) != 0 || choice != 1) return kPkStay;
  if (form->currentSlot == 0) HeaderRead(s);
  ProgressLine progress("", 1);
  if (PromoDelete(s->files.Handles(), s->h.number, ProgressOf(&progress)) != 0) return kPkStay;
  progress.Close();
  return kPkStartOver;
}

// Moves to the product or customer part. A key for the grid the cursor is already in does nothing;
// another grid is entered at its first row.
int32_t PartKey(TagForm* form, int part) {
  PromoScreen* s = Of(form);
  if (!s) return kPkStay;
  const int slot = s->partSlot[part];
  if (form->currentSlot == slot && slot != 0) return kPkStay;
  if (slot == 0) return HeaderGo(s, s->partField[part]);
  return GridGo(s, slot);
}
int32_t ProductPartKey(TagForm* form) { return PartKey(form, 0); }
int32_t CustomerPartKey(TagForm* form) { return PartKey(form, 1); }

int32_t ReportKey(TagForm*) {
  PromoPriceReport(0);
  return kPkStay;
}

// The header's checks at F10: 0 when it may be saved.
int32_t HeaderCheck(PromoScreen* s) {
  if (s->h.deleted == 'Y') {
    MsgShow(kMsgDeleted, kMsgOwnHelp);
    return HeaderGo(s, kNumber);
  }
  // Brings the record up to date before the dates are judged, because the date check lets F10 pass
  // with an empty field.
  HeaderRead(s);
  if (s->h.beginDate == 0 || s->h.endDate == 0) {
    MsgShow(kMsgDateEmpty, kMsgOwnHelp);
    return HeaderGo(s, s->h.beginDate == 0 ? kBegin : kEnd);
  }
  // Equal dates pass, so a promotion may last a single day.
  if (s->h.endDate < s->h.beginDate) {
    MsgShow(kMsgEndBeforeBegin, kMsgOwnHelp);
    return HeaderGo(s, kBegin);
  }
  return kPkGoOn;
}

int32_t LinesCheck(PromoScreen* s) {
  // A refilled grid also stops the save, so the new lines are on the screen before F10 is pressed
  // again.
  if (PromoLinesRefresh(s) != 0) return kPkStay;
  const std::vector<PromoLineRec> rows = RowsOf<PromoLineRec>(s->G1());
  bool any = false;
  // Rows without a product code don't count as lines.
  for (const PromoLineRec& r : rows) any = any || r.product[0];
  if (!any) {
    MsgShow(kMsgNoLines, kMsgOwnHelp);
    return kPkStay;
  }
  const int row = PromoOverlapFind(s->files.Handles(), s->h, s->stored, rows,
                                   RowsOf<PromoCustomerRec>(s->G2()));
  if (row < 0) return kPkGoOn;
  MsgShow(kMsgOverlap, kMsgOwnHelp);
  // The result counts rows as RowsOf copied them, in grid order, so it also serves as the grid's
  // row number.
  PkGridCursorMove(s->G1(), row, kLineCode);
  return kPkCursorPlaced;
}

// Passes without any row when the promotion is for all customers; otherwise one row with a code is
// needed. The slot tells whether the cursor is already in the customer grid or must be moved
// there.
int32_t CustomersCheck(PromoScreen* s, int slot) {
  if (PromoCustomersRefresh(s) != 0) return kPkStay;
  if (PromoForAllCustomers(s->h.allCustomers)) return kPkGoOn;
  for (const PromoCustomerRec& r : RowsOf<PromoCustomerRec>(s->G2()))
    if (r.customer[0]) return kPkGoOn;
  MsgShow(kMsgNoCustomers, kMsgOwnHelp);
  return slot == 2 ? kPkStay : GridGo(s, 2);
}

// Saves when the three checks pass. The first one that doesn't ends the key, with the cursor where
// that check left it.
int32_t SaveKey(TagForm* form) {
  PromoScreen* s = Of(form);
  if (!s) return kPkStay;
  const int slot = form->currentSlot;
  // The part under the cursor first, then the others in order.
  const int order[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
  // From the customer grid the order is 2, 0, 1, so a mistake near the cursor is reported first. A
  // slot outside 0 to 2 uses the header's order.
  for (int part : order[slot < 0 || slot > 2 ? 0 : slot]) {
    int32_t r = kPkGoOn;
    if (part == 0) r = HeaderCheck(s);
    if (part == 1) r = LinesCheck(s);
    if (part == 2) r = CustomersCheck(s, slot);
    if (r != kPkGoOn) return r;
  }
  ProgressLine progress("", 1);
  // PromoSave works on this copy, so changes it makes to the header don't reach the form.
  PromoHeaderRec saved = s->h;
  // A failed save leaves the promotion on the form as entered.
  if (PromoSave(s->files.Handles(), &saved, s->stored, RowsOf<PromoLineRec>(s->G1()),
                RowsOf<PromoCustomerRec>(s->G2()), ProgressOf(&progress)) != 0)
    return kPkStay;
  progress.Close();
  s->stored = false;
  return kPkStartOver;
}

}  // namespace

// Built on the first call and shared from then on. PromoScreen makes its own field tables from it,
// as it does from the two tables below.
const FieldBindings& PromoHeaderFieldTable() {
  static const FieldBindings table = HeaderBindings();
  return table;
}

const FieldBindings& PromoLinesFieldTable() {
  static const FieldBindings table = LineBindings();
  return table;
}

const FieldBindings& PromoCustomersFieldTable() {
  static const FieldBindings table = CustomerBindings();
  return table;
}

// Sets up the screen, runs it and takes it down again. The result is that of the form, or 0 when
// the files, the template, a grid or the window can't be set up.
int32_t EditPromotionalPrice() {
  PromoScreen screen;
  TagForm& form = screen.form;
  // The routines reach the screen through this pointer, so it is set before the form can call
  // them.
  form.controller = &screen;
  // File() picks a handle by its position in this list, so the entries must stay in the order of
  // the slot constants.
  if (screen.files.Open({FileSetEntry(kProductFile, 0), FileSetEntry(kPromoHeaderFile, 0),
                         FileSetEntry(kPromoDetailFile, 0), FileSetEntry(kFileGnrl, 0), FileSetEntry(kAcctFile, 0),
                         FileSetEntry(kTaxFile, 0), FileSetEntry(kVendorFile, 0), FileSetEntry(kCustomerFile, 0),
                         FileSetEntry(kPromoCustomerFile, 0)}) != 0)
    return 0;
  // The common way out once the session has started. The window is closed only if it was opened,
  // and the files go last.
  auto finish = [&](bool window, int32_t result) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    screen.files.Close();
    return result;
  };
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.H(), kNumber) || PkGridDefine(&form, 1, screen.G1(), 8, 1, 5, 76, 1) != 0 ||
      PkGridDefine(&form, 2, screen.G2(), 17, 1, 3, 60, 1) != 0)
    return finish(false, 0);
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 1, 1, 22, 78, kPkFrameDouble, 0, 32, nullptr) != 0) return finish(false, 0);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kPromoScreenName);
  PkWindowPrepare(&form.window);

  ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysLineDelete, kMsgKeys);
  ScreenKeyBind(&form.keys, kPkKeyF5, &Lookup);
  // A negative result means the key has no entry, so there are no flags to change.
  if (const int f6 = ScreenKeyBind(&form.keys, kPkKeyF6, &DeleteKey); f6 >= 0)
    form.keys.entries[f6].flags[1] = form.keys.entries[f6].flags[2] = 0;
  if (const int f = ScreenKeyBind(&form.keys, kPkKeyShiftF6, &RowRemove); f >= 0)
    form.keys.entries[f].flags[1] = form.keys.entries[f].flags[2] = 0;
  ScreenKeyBind(&form.keys, kPkKeyF7, &ReportKey);
  ScreenKeyBind(&form.keys, kPkKeyF10, &SaveKey);
  ScreenKeyBind(&form.keys, kPkKeyAlt1, &ProductPartKey);
  ScreenKeyBind(&form.keys, kKeyAlt2, &CustomerPartKey);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  PkKeyFinish(&form.keys);

  // The routines must be in place before PkFormRun, which calls them until the user leaves.
  form.startRoutine = &Start;
  form.sections[0].leaveCheck = &ScreenConfirmLeave;
  form.sections[1].rowEnter = &LineStart;
  form.sections[1].rowShow = &LineRowShow;
  form.sections[1].rowLeave = &LineLeave;
  form.sections[1].leaveCheck = &GridLeaveCheck;
  form.sections[2].rowEnter = &CustomerStart;
  form.sections[2].rowShow = &CustomerRowShow;
  form.sections[2].rowLeave = &CustomerLeave;
  form.sections[2].leaveCheck = &GridLeaveCheck;
  const int32_t result = PkFormRun(&form);
  return finish(true, result);
}
