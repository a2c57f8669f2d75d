// The row editor of the lines page: nine fields over the current grid row,
// their states by the kind of line, the row shown from and read into the
// line, and the exits of the quantity, price, discount and amount fields.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/users.h"
#include "docs/doc_footer.h"
#include "docs/doc_kinds.h"
#include "docs/doc_line.h"
#include "docs/doc_lines.h"
#include "docs/doc_strip.h"
#include "lookups/autolookup.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/billing_calc.h"

namespace {

// Edits one document line in place over its two grid rows and passes each change on to the
// document totals. DocLinesRowEdit builds the field table, points w->rowEdit at a DocRowEdit on
// its own stack and runs the form; the field and key routines reach that object through
// DocWindowOf(form). DocRowShow carries the line to the fields and DocRowRead carries it back.
// Between them a field exit recomputes the line and hands BillingTotalsUpdate both r.line and
// r.before, so r.before must hold what the header already counts before r.line is altered. At the
// end, totals touched by an unsaved row are rebuilt from the lines on file, and the ending key
// goes back to the page loop.
constexpr int kRightPriceBilling = 232;
constexpr int kRightPricePurchase = 238;
constexpr int kRightDiscountBilling = 233;
constexpr int kRightDiscountPurchase = 239;
constexpr unsigned kRowKeyGroups = 47;

// Row and column are offsets from the cell where the current line starts; rowBelow is 0 or 1
// because a line takes two grid rows. The entries of kPlaces must stay in field number order, as
// TableFor and the exits find a field at index number - 1.
struct FieldPlace {
  int number;
  int rowBelow;
  int column;
  const char* format;
};
// Placed over the grid's cells of the line.
constexpr FieldPlace kPlaces[kLfCount] = {
    {kLfItem, 0, 0, "%-14sC"},        {kLfDescription, 0, 16, "%-30s"}, {kLfText, 0, 16, "%-40s"},
    {kLfOrdered, 1, 0, "%11.4fF"},    {kLfShipped, 1, 13, "%11.4fF"},   {kLfBackOrdered, 1, 26, "%11.4fF"},
    {kLfPrice, 1, 39, "%12.4f"},      {kLfDiscount, 1, 54, "%7.3f"},    {kLfAmount, 1, 62, "%13.2f"}};

// Help of each field by kind: purchase orders, receivings, purchase returns,
// invoices, sales returns, recurring invoices; quotes take the invoices'.
constexpr int16_t kHelp[6][kLfCount] = {{862, 863, 863, 864, 1, 1, 865, 866, 867},
                                        {868, 869, 869, 870, 983, 1, 871, 872, 873},
                                        {874, 875, 875, 876, 1, 1, 877, 878, 879},
                                        {880, 881, 881, 882, 985, 1, 883, 884, 885},
                                        {886, 887, 887, 888, 1, 1, 889, 890, 891},
                                        {854, 855, 855, 856, 857, 1, 858, 859, 860}};

int HelpRow(int kind) {
  switch (kind) {
    case kDocPurchaseOrder: return 0;
    case kDocReceiving: return 1;
    case kDocPurchaseReturn: return 2;
    case kDocSalesReturn: return 4;
    case kDocRecurringInvoice: return 5;
    default: return 3;
  }
}

bool Billing(int kind) { return !DocKindIsPurchase(kind); }
// Text, message, hidden and code lines fall outside this set: DocRowShow leaves their quantity,
// price and discount fields empty, and DescriptionExit does not save them from the discount field.
bool QuantityKind(int lk) {
  return lk == kLineProduct || lk == kLineNonInventory || lk == kLineNegativeStock || lk == kLineService;
}
bool ReceivingOrReturn(int kind) { return kind == kDocReceiving || kind == kDocPurchaseReturn; }
// Kinds that show the shipped and back-ordered quantities.
bool ShipmentShown(int kind) {
  return kind == kDocPurchaseOrder || kind == kDocReceiving || kind == kDocInvoice || kind == kDocQuote;
}

// The table lives inside the DocRowEdit of the running row, so the pointer is good only during
// that run and is null outside it. An entry with number 0 ends the table.
FieldTableEntry* Fields(DocWindow* w) { return w && w->rowEdit ? w->rowEdit->fields.data() : nullptr; }

// Purchase documents count in the buying fraction and the others in the selling one. A fraction of
// 0 or less, as in a zeroed line, becomes 1, so quantity parsing and display get at least 1.
int Fraction(const DocSession& s, const TagBiPoDetail& line) {
  const int f = DocKindIsPurchase(s.kind) ? line.BuyFraction : line.SellFraction;
  return f > 0 ? f : 1;
}

// A field filled to its full size has no terminating zero, so the length is bounded by the size of
// the field.
std::string TextOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The exits compare the field with this text to tell whether anything was typed. It is stored when
// the cursor enters and again after an exit has applied a change; without the second store,
// leaving the field again would treat the same text as a new change.
void EntryTextStore(DocWindow* w, int number) {
  const std::string t = PkFieldText(Fields(w), number);
  std::snprintf(w->session.lines.entryText, sizeof w->session.lines.entryText, "%s", t.c_str());
}

// The field text as it was when the cursor came in, trimmed as field texts are.
std::string EntryText(const DocWindow* w) {
  // A row run starts with 14 blanks in this buffer, which trim to an empty string here.
  std::string t = w->session.lines.entryText;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  size_t b = 0;
  while (b < t.size() && t[b] == ' ') ++b;
  return t.substr(b);
}

int32_t FieldEntry(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (w && w->rowEdit) EntryTextStore(w, PkFieldCurrent(form));
  return kPkGoOn;
}

void Mark(DocWindow* w) { DocGridColumnNine(&w->form); }
void StripShow(DocWindow* w) {
  DocTotalsStripShow(w->session.kind, &w->session.header, &w->form.window, w->session.serviceLayout);
}

// The product's value follows a change of a receiving or return line.
void ReceivedValueFollow(DocSession& s, DocRowEdit& r) {
  const double sign = s.kind == kDocReceiving ? 1.0 : -1.0;
  TagProduct& p = r.product;
  // Only the difference is posted, since the product already carries the old amount: a receiving
  // line that goes from 100.00 to 120.00 adds 20.00 to the inventory value.
  const double change = sign * (r.line.ExtendedAmount - r.before.ExtendedAmount);
  p.inventoryValue += change;
  // The year slot comes from the document's period; when it lies outside the history arrays, only
  // the value and the average cost are changed.
  if (s.yearSlot >= 0 && s.yearSlot < kItemHistorySlots) {
    p.historyPurchases[s.yearSlot] += PkRound(change, 2);
    p.historyQtyPurchased[s.yearSlot] += sign * (r.line.QtyShipped - r.before.QtyShipped);
  }
  // The average is taken last, so that it is worked out from the product as already changed.
  p.averageCost = ProductAverageCost(p);
}

// A purchase return takes the change of its amount and quantity out of the
// product's value.
void ReturnValueFollow(DocSession& s, DocRowEdit& r) {
  TagProduct& p = r.product;
  const double change = r.line.ExtendedAmount - r.before.ExtendedAmount;
  p.inventoryValue -= change;
  if (s.yearSlot >= 0 && s.yearSlot < kItemHistorySlots) {
    p.historyPurchases[s.yearSlot] -= PkRound(change, 2);
    // A return counts by the ordered quantity, because its shipped field is hidden and DocRowRead
    // copies ordered into shipped. Going from 2 to 5 units and from 20.00 to 50.00 takes 3 off the
    // quantity purchased and 30.00 off the value.
    p.historyQtyPurchased[s.yearSlot] -= r.line.QtyOrdered - r.before.QtyOrdered;
  }
  p.averageCost = ProductAverageCost(p);
}

// The row shown, the totals taken and the strip redrawn after a change.
void ChangeShow(DocWindow* w) {
  DocRowEdit& r = *w->rowEdit;
  DocRowShow(w, &r.line);
  // The totals take the step from r.before to r.line, so this must run once per change and before
  // StripShow, which draws the header's figures.
  BillingTotalsUpdate(&w->session.header, &r.line, &r.before);
  Mark(w);
  StripShow(w);
}

bool EnterOrDown(const TagForm* form) { return form->lastKey == kPkKeyEnter || form->lastKey == kPkKeyDown; }

// Fields 2 and 3, and the end of fields 8 and 9: Enter or Down on the last
// field of the row saves the line.
int32_t DescriptionExit(TagForm* form, int field) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkGoOn;
  DocSession& s = w->session;
  const int lk = w->rowEdit->line.LineKind;
  // On a receiving, the ordered quantity is closed as the cursor leaves the description, and this
  // exit never saves the line.
  if (field == kLfDescription && s.kind == kDocReceiving) {
    PkFieldState(Fields(w), kLfOrdered, kPkStateProtected);
    return kPkGoOn;
  }
  if (field == kLfText && lk == kLineCode) return kPkGoOn;
  if (field == kLfDiscount && !QuantityKind(lk)) return kPkGoOn;
  // A field with open fields after it goes on to them.
  for (int f = field + 1; f <= kLfCount; ++f)
    if (PkFieldModeOf(Fields(w), f) == kPkModeInput && !w->rowEdit->protectedField[f]) return kPkGoOn;
  // Reached only when no later field is both an input field and unprotected. On an invoice's
  // product line the amount is protected, so Enter on the discount gets this far and saves; a key
  // other than Enter or Down just moves on.
  if (!EnterOrDown(form)) return kPkGoOn;
  return DocLineSave(form);
}

int32_t DescriptionExit2(TagForm* form) { return DescriptionExit(form, kLfDescription); }
int32_t DescriptionExit3(TagForm* form) { return DescriptionExit(form, kLfText); }

// Fields 4 and 5.
int32_t QuantityExit(TagForm* form, bool shipped) {
  // Parses the old and new text, applies the change to line and product through the quantity
  // services, then recomputes the line, the totals and the entry text in that order. A refusal
  // puts line, product and order line back and keeps the cursor in the field, before any totals
  // are touched.
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkGoOn;
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  FieldTableEntry* t = Fields(w);
  const int field = shipped ? kLfShipped : kLfOrdered;
  // Taken before DocRowRead overwrites the line: it is both the base for the totals' difference
  // and the copy a refused quantity goes back to.
  r.before = r.line;
  const int fraction = Fraction(s, r.line);
  const std::string text = PkFieldText(t, field);
  const std::string entry = EntryText(w);
  // Unchanged text normally ends the exit, but a shipped field that was empty on entry goes on
  // even when still empty, so that its quantity is applied once.
  if (text == entry && !(shipped && entry.empty())) return kPkGoOn;
  if (!FractionDigitsValid(fraction, text.c_str())) {
    MsgShow(kMsgQtyUnitsTooMany, kMsgOwnHelp);
    return kPkStay;
  }
  double before = 0, now = 0;
  PkQtyParse(entry.c_str(), fraction, &before);
  PkQtyParse(text.c_str(), fraction, &now);
  // The quantities are compared as numbers, not as text. An ordered 2 retyped in another form is
  // only formatted again, while an ordered quantity that was 0 on entry is applied even if it is
  // still 0.
  const bool processed = shipped ? (now != before || entry.empty()) : (now != before || PkIsZero(before, 4));
  if (!processed || (!shipped && now == before && !PkIsZero(before, 4))) {
    PkFieldSetQuantity(t, field, now, fraction);
    return kPkGoOn;
  }
  DocRowRead(w, &r.line);
  DocLineServices services;
  services.price = &s.price;
  // The services keep only a pointer to these handles, so they must stay in scope until the apply
  // call below has returned.
  DocSerialHandles serialFiles{s.files[kDocSlotProducts], s.files[kDocSlotServices]};
  services.serialEntry = &DocLineSerialEntry;
  services.serialOwner = &serialFiles;
  // A quantity refused after the stock moved (no serial numbers given) takes
  // the product and order line back with the line.
  const TagProduct productBefore = r.product;
  const TagBiPoDetail orderLineBefore = r.orderLine;
  const bool ok = shipped ? DocLineApplyShipped(services, s.kind, &r.product, &r.line, &r.before, &r.orderLine,
                                                &s.header)
                          : DocLineApplyQty(services, DocRowStored(s), s.kind, &r.product, &r.line, &r.before,
                                            &s.header);
  if (!ok) {
    r.line = r.before;
    r.product = productBefore;
    r.orderLine = orderLineBefore;
    DocRowShow(w, &r.line);
    return kPkStay;
  }
  ProductStockNormalise(&r.product);
  BillingLineCompute(s.kind, &r.line, DocRowHeld(r), s.WeightProductsHandle(), s.files[kDocSlotWeightUnits]);
  // These follow BillingLineCompute because they post the difference in ExtendedAmount, which is
  // still the old field's amount before it. A return's value moves with the ordered quantity and a
  // receiving's with the shipped one.
  if (!shipped && s.kind == kDocPurchaseReturn) ReturnValueFollow(s, r);
  if (shipped && s.kind == kDocReceiving) ReceivedValueFollow(s, r);
  ChangeShow(w);
  EntryTextStore(w, field);
  return kPkGoOn;
}

int32_t ShippedExit(TagForm* form) { return QuantityExit(form, true); }

// Fields 7 and 8.
int32_t PriceFieldExit(TagForm* form, int field) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkGoOn;
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  FieldTableEntry* t = Fields(w);
  const std::string text = PkFieldText(t, field);
  const bool receivingOrReturn = ReceivingOrReturn(s.kind);
  // An empty field goes on to the computation even when it was empty on entry. For kinds other
  // than receivings and returns, leaving the discount may end the row, so the call passes through
  // DescriptionExit both here and after a change.
  if (text == EntryText(w) && !text.empty()) {
    if (field == kLfDiscount && !receivingOrReturn) return DescriptionExit(form, kLfDiscount);
    return kPkGoOn;
  }
  r.before = r.line;
  DocRowRead(w, &r.line);
  if (r.line.DiscountPct > 100.0f) {
    r.line.DiscountPct = 100.0f;
    PkFieldSet(t, kLfDiscount, "100.000");
    DocRowShow(w, &r.line);
    PkFieldCursor(t, kLfDiscount);
    return kPkCursorPlaced;
  }
  BillingLineCompute(s.kind, &r.line, DocRowHeld(r), s.WeightProductsHandle(), s.files[kDocSlotWeightUnits]);
  // A service is a quantity kind but is left out here, so its price or discount changes the line
  // and the totals without touching the product's value.
  if (s.kind == kDocReceiving && QuantityKind(r.line.LineKind) && r.line.LineKind != kLineService)
    ReceivedValueFollow(s, r);
  if (s.kind == kDocPurchaseReturn && QuantityKind(r.line.LineKind) && r.line.LineKind != kLineService)
    ReturnValueFollow(s, r);
  ChangeShow(w);
  EntryTextStore(w, field);
  if (field == kLfDiscount && !receivingOrReturn) return DescriptionExit(form, kLfDiscount);
  return kPkGoOn;
}
int32_t PriceExit(TagForm* form) { return PriceFieldExit(form, PkFieldCurrent(form)); }

// Field 9.
int32_t AmountExit(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkGoOn;
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  const std::string text = PkFieldText(Fields(w), kLfAmount);
  if (text != EntryText(w)) {
    // BillingLineCompute is not called in this exit: the amount typed by the user stands as read,
    // and only its difference from the former amount goes to the product and the totals.
    r.before = r.line;
    DocRowRead(w, &r.line);
    const int lk = r.line.LineKind;
    if (s.kind == kDocReceiving && (lk == kLineProduct || lk == kLineNonInventory || lk == kLineNegativeStock))
      ReceivedValueFollow(s, r);
    if (s.kind == kDocPurchaseReturn && (lk == kLineProduct || lk == kLineNonInventory || lk == kLineNegativeStock))
      ReturnValueFollow(s, r);
    BillingTotalsUpdate(&s.header, &r.line, &r.before);
    // The header now counts this line as it stands, so r.before catches up and a further
    // difference starts from zero.
    r.before = r.line;
    DocRowShow(w, &r.line);
    Mark(w);
    StripShow(w);
    EntryTextStore(w, kLfAmount);
  }
  // The amount is the last field, so the search for a later open field finds none and Enter or
  // Down saves the line.
  return DescriptionExit(form, kLfAmount);
}

// Field 1's entry.
int32_t RowEntry(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkGoOn;
  DocSession& s = w->session;
  if (!ReceivingOrReturn(s.kind)) PkKeyEnable(&form->keys, kPkKeyAltP, true);
  EntryTextStore(w, kLfItem);
  // Only a row with a line on file has a line kind to set the fields by; an empty row keeps the
  // modes it already has.
  if (DocRowStored(s)) {
    DocRowFieldStates(w, w->rowEdit->line.LineKind);
    DocRowShow(w, &w->rowEdit->line);
    Mark(w);
  }
  return kPkGoOn;
}

// The form's start: the row shown, the document's tax code in the line.
int32_t TemplateStart(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkGoOn;
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  DocRowShow(w, &r.line);
  // The code goes into both the working line and s.line because DocLinesRowEdit compares the two
  // byte by byte afterwards. Set in one alone, it could make an untouched row look changed.
  std::memcpy(r.line.Tax1.code, s.header.tax1.code, sizeof r.line.Tax1.code);
  std::memcpy(s.line.Tax1.code, s.header.tax1.code, sizeof s.line.Tax1.code);
  Mark(w);
  // A posted document loses its delete, insert, edit and reorder keys. They are disabled in the
  // form's own key table, so the copy cached by KeysBind keeps them enabled for the next document.
  if (s.posted == 'Y')
    for (int32_t key : {kPkKeyF6, kPkKeyShiftF6, kPkKeyShiftF7, kPkKeyF8, kPkKeyAltH})
      PkKeyEnable(&form->keys, key, false);
  for (int f = 1; f <= kLfCount; ++f) r.savedModes[f] = static_cast<uint8_t>(PkFieldModeOf(Fields(w), f));
  return kPkGoOn;
}

// Home and End leave the row: what it holds is checked and saved first, as
// Enter would, so a line typed is neither lost nor left in the totals alone.
// A field that holds no number keeps the row.
int32_t RowLeave(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit) return kPkEnd;
  // A posted document's row is left at once, with no check and no save.
  if (w->session.posted == 'Y') return kPkEnd;
  FieldTableEntry* t = Fields(w);
  const int field = PkFieldCurrent(form);
  const std::string text = PkFieldText(t, field);
  if (field == kLfItem) {
    // The item is checked only if its text changed since entry, so passing over an unchanged item
    // does not run the check a second time.
    if (text != EntryText(w) && DocLineItemCheck(form) == kPkStay) return kPkStay;
  } else if (field > kLfItem && field <= kLfCount) {
    const bool number = field >= kLfOrdered;
    if (number && !text.empty() && !PkNumberTextValid(text.c_str())) {
      PkMessageBox({"This is not a number the field takes.",
                    "Type a number, or clear the field, before leaving the line."},
                   nullptr, 0, kPkBoxPlain, nullptr);
      return kPkStay;
    }
    // Home and End do not pass through the save in DescriptionExit, which wants Enter or Down, so
    // the exit only applies the field and the save follows below. Any other answer, such as a
    // cursor placed back on the discount, keeps the row.
    if (PkRoutine exit = t[field - 1].exitRoutine) {
      const int32_t r = exit(form);
      if (r != kPkGoOn && r != kPkAccepted && r != kPkEnd) return kPkStay;
    }
  }
  // Only a save that ends the form lets the row go; every other result leaves the cursor where it
  // is.
  return DocLineSave(form) == kPkEnd ? kPkEnd : kPkStay;
}

int32_t LeaveRows(TagForm*) { return kPkEnd; }

// Grid height changed: rows fit again and the cursor stays on a shown row.
int32_t GridResize(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w) return kPkGoOn;
  DocSession& s = w->session;
  const int before = s.lines.currentRow;
  s.lines.visibleRows = DocLinesVisibleOf(PkAreaRows(&form->window, kDocGridArea));
  // When the cursor's line no longer fits, the last row that does takes its place: a grid cut to
  // 12 rows shows at most 6 lines, so current row 8 becomes 5. With no room for a line, the
  // current row is left alone.
  if (s.lines.visibleRows > 0 && s.lines.currentRow >= s.lines.visibleRows) {
    DocLinesLoad(s);
    s.lines.currentRow = s.lines.visibleRows - 1;
    if (w->rowEdit) DocRowLineRead(s, s.lines.currentRow, &w->rowEdit->line);
  }
  DocLinesDrawAll(w);
  if (s.lines.currentRow != before) PkAreaFocus(&form->window, kDocGridArea, 2 * s.lines.currentRow);
  return kPkGoOn;
}

int32_t LookupKey(TagForm* form) { return DocLineLookupMenu(form); }
int32_t EditKey(TagForm* form) { return DocLineEditItemMenu(form); }
int32_t SubstituteKey(TagForm* form) { return DocLineSubstitute(form); }

std::vector<FieldTableEntry> TableFor(const DocSession& s) {
  std::vector<FieldTableEntry> out;
  // Each line above the current one takes two screen rows: for current row 3 the item sits 6 rows
  // below the top of the grid and the quantities 7.
  const int row = kDocGridRow + 2 * s.lines.currentRow;
  const int h = HelpRow(s.kind);
  for (const FieldPlace& p : kPlaces) {
    FieldTableEntry e{};
    e.number = static_cast<uint8_t>(p.number);
    e.row = static_cast<uint8_t>(row + p.rowBelow);
    e.column = static_cast<uint8_t>(kDocGridColumn + p.column);
    // At most one byte less than the buffer is copied into a zeroed entry, so the format always
    // stays terminated.
    std::memcpy(e.format, p.format, std::min(std::strlen(p.format), sizeof e.format - 1));
    e.help = kHelp[h][p.number - 1];
    e.entryRoutine = &FieldEntry;
    out.push_back(e);
  }
  // Replaces the general entry routine set in the loop; RowEntry stores the entry text itself, so
  // the item's exit can still detect a change.
  out[kLfItem - 1].entryRoutine = &RowEntry;
  out[kLfItem - 1].exitRoutine = &DocLineItemCheck;
  out[kLfDescription - 1].exitRoutine = &DescriptionExit2;
  out[kLfText - 1].exitRoutine = &DescriptionExit3;
  out[kLfText - 1].mode = kPkModeHidden;
  out[kLfOrdered - 1].exitRoutine = &DocLineOrderedExit;
  out[kLfShipped - 1].exitRoutine = &ShippedExit;
  out[kLfBackOrdered - 1].mode = kPkModeDisplay;
  out[kLfPrice - 1].exitRoutine = &PriceExit;
  out[kLfDiscount - 1].exitRoutine = &PriceExit;
  out[kLfAmount - 1].exitRoutine = &AmountExit;
  // A return has one quantity to type; DocRowRead takes the shipped one from the ordered one.
  if (s.kind == kDocPurchaseReturn) out[kLfShipped - 1].mode = out[kLfBackOrdered - 1].mode = kPkModeHidden;
  if (s.kind == kDocQuote) out[kLfShipped - 1].mode = kPkModeDisplay;
  // The closing entry with number 0 is what stops loops over the table, such as the one in
  // DocRowFieldFinish.
  out.push_back(FieldTableEntry{});
  return out;
}

void KeysBind(DocWindow* w) {
  DocSession& s = w->session;
  PkKeyTable& keys = w->form.keys;
  const bool mayDelete = s.HasRight(ReceivingOrReturn(s.kind) ? kRightDeletePurchasing : kRightDeleteBilling);
  // The bindings depend only on the document kind and the delete right, so a table built for the
  // same pair is copied instead of built again. A binding that comes to depend on anything else
  // must be added to this test, or rows would get stale keys.
  if (w->rowKeys && w->rowKeysKind == s.kind && w->rowKeysDelete == int(mayDelete)) {
    keys = *w->rowKeys;
    return;
  }
  ScreenKeysInit(&keys, kRowKeyGroups, 0);
  ScreenKeyBind(&keys, kPkKeyF5, &LookupKey);
  ScreenKeyBind(&keys, kPkKeyF8, &EditKey);
  PkKeyCaption(&keys, kPkKeyF8, "Edit Item");
  if (!ReceivingOrReturn(s.kind)) {
    ScreenKeyBind(&keys, kPkKeyAltP, &SubstituteKey);
    PkKeyCaption(&keys, kPkKeyAltP, "Substitutes");
  }
  ScreenKeyBind(&keys, kPkKeyF6, &DocDocumentDeleteKey);
  if (!mayDelete) PkKeyEnable(&keys, kPkKeyF6, false);
  if (s.kind != kDocPurchaseOrder && s.kind != kDocRecurringInvoice && s.kind != kDocQuote)
    ScreenKeyBind(&keys, kPkKeyF9, &DocLineSerialKey);
  if (s.kind == kDocInvoice) ScreenKeyBind(&keys, kPkKeyShiftF5, &DocLineAssemblyKey);
  ScreenKeyBind(&keys, kPkKeyShiftF6, &DocLineDelete);
  ScreenKeyBind(&keys, kPkKeyF10, &DocLineSave);
  PkKeyOption(&keys, kPkKeyF10, 1, true);
  ScreenKeyBind(&keys, kPkKeyShiftF7, &DocLineInsertKey);
  if (s.kind == kDocInvoice || s.kind == kDocSalesReturn) {
    // The key goes in at the place of Shift-F7, or at the end of the table if that key is not
    // found; F7 of the quotes is placed by F9 in the same way.
    const int at = PkKeyLookup(&keys, kPkKeyShiftF7);
    const char* caption = s.kind == kDocSalesReturn ? "AutoReturn" : "AutoReorder";
    PkKeyInsertAt(&keys, at < 0 ? kPkKeyEntries : at, kPkKeyAltH, "AltH", caption, "AutoReorder", 0);  // F2 stays the options menu
    PkKeyBind(&keys, kPkKeyAltH, &DocLinesReorder);
  }
  if (s.kind == kDocQuote) {
    const int at = PkKeyLookup(&keys, kPkKeyF9);
    PkKeyInsertAt(&keys, at < 0 ? kPkKeyEntries : at, kPkKeyF7, "F7", "Print Quote", "Print", 0);
    // On a quote F7 saves the line first; the page loop then returns F7 to its own caller.
    PkKeyBind(&keys, kPkKeyF7, &DocLineSave);
  }
  // Keys the page takes: the row editor ends with them.
  for (int32_t key : {kPkKeyHome, kPkKeyEnd}) PkKeyBind(&keys, key, &RowLeave);
  PkKeyFinish(&keys);
  // The copy is cached after PkKeyFinish, so a reused table needs no further preparation.
  w->rowKeys = std::make_shared<PkKeyTable>(keys);
  w->rowKeysKind = s.kind;
  w->rowKeysDelete = int(mayDelete);
}

}  // namespace

int32_t DocLineOrderedExit(TagForm* form) { return QuantityExit(form, false); }
int32_t DocLinePriceExit(TagForm* form, int field) { return PriceFieldExit(form, field); }

// Runs the exit of the field the cursor is in, so that text just typed takes effect without the
// cursor leaving it, and returns that exit's answer. The item field is left out, and a field with
// no exit routine counts as accepted.
int32_t DocRowFieldFinish(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  const int field = PkFieldCurrent(form);
  if (!w || !w->rowEdit || field == kLfItem) return kPkGoOn;
  for (const FieldTableEntry* e = Fields(w); e->number; ++e)
    if (e->number == field) return e->exitRoutine ? e->exitRoutine(form) : kPkGoOn;
  return kPkGoOn;
}

void DocRowFieldStates(DocWindow* w, uint8_t lineKind) {
  FieldTableEntry* t = Fields(w);
  if (!t) return;
  DocSession& s = w->session;
  const int k = s.kind;
  const bool text = lineKind == kLineDescription || lineKind == kLineMessage || lineKind == kLineHidden;
  const bool code = lineKind == kLineCode;
  const bool product = !text && !code;  // kinds 1 to 3, 6, and 0 (put in, not yet filled)
  const bool service = lineKind == kLineService;
  // The two text fields lie on the same cells, 30 characters wide for item lines and 40 for the
  // rest, so exactly one is shown. DocRowShow and DocRowRead pick the one in use by whether the
  // description is hidden.
  PkFieldShow(t, kLfDescription, product);
  PkFieldShow(t, kLfText, !product);
  auto open = [&](int f, bool yes) {
    PkFieldState(t, f, yes ? kPkStateOpen : kPkStateProtected);
    // The protection is also recorded by field number, since DescriptionExit consults it to decide
    // whether an open field remains or Enter should save.
    w->rowEdit->protectedField[f] = !yes;
  };
  // In the service layout of an invoice the ordered field is hidden by DocLinesRowEdit and its
  // state must not be changed here. On a receiving only service lines have it open.
  if (!(s.serviceLayout && k == kDocInvoice)) open(kLfOrdered, product && (service || k != kDocReceiving));
  if (ShipmentShown(k) && k != kDocQuote)
    open(kLfShipped, product && (k == kDocReceiving || k == kDocInvoice || k == kDocQuote));
  const bool billingRights = k == kDocInvoice || k == kDocSalesReturn || k == kDocQuote;
  open(kLfPrice, product && s.HasRight(Billing(k) ? kRightPriceBilling : kRightPricePurchase));
  open(kLfDiscount, product && s.HasRight(billingRights ? kRightDiscountBilling : kRightDiscountPurchase));
  // The amount can be typed on code lines, and on the stock and non-inventory lines of receivings
  // and returns; elsewhere it is the computed result.
  open(kLfAmount, code || (product && !service && ReceivingOrReturn(k)));
}

int DocTotalsFromLines(DocSession& s) {
  TagBiPoHeader& h = s.header;
  // A taxable freight stays in the first tax's base, where the footer put it.
  h.tax1.taxable = s.freightTaxable ? h.freight : 0;
  h.tax2.taxable = 0;
  // The sums start from zero because each line is added whole below; a figure left standing would
  // be counted twice.
  h.costTotal = h.subtotal = h.taxableTotal1 = h.taxableTotal2 = h.discountTotal = 0;
  h.totalWeight = 0;
  BillingHdrTaxCompute(&h.tax1, true);
  BillingHdrTaxCompute(&h.tax2, true);
  BillingTotalCompute(&h);
  const int16_t detail = s.files[kDocSlotDetail];
  const BiPoLineKey walk = DocLineKeyBuild(s.kind, DocHeaderKeyOf(h), 0);
  BiPoLineKey key = walk;
  TagBiPoDetail line{};
  // Compared with an empty line, the difference is the whole line, so the routine that posts
  // changes also serves to add lines up.
  const TagBiPoDetail none{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, detail, &key, &line, sizeof line);
  while (st == 0 && DocLineBelongs(line, walk)) {
    BillingTotalsUpdate(&h, &line, &none);
    st = NxRead(nx::kOpGetNext, detail, &key, &line, sizeof line);
  }
  // Running out of records is a normal end, as is meeting a line of another document. After any
  // other status the header holds partial sums, so a caller that needs the former ones must keep a
  // copy, as DocStoredTotalsRetake does.
  if (st != 0 && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetNext, DocKindInfoOf(s.kind)->lineFile, 0);
    return st;
  }
  return 0;
}

// Returns true only when the stored totals disagreed with the lines and the header now holds the
// retaken ones. If they agree, or the lines cannot be read, the stored header is put back and the
// result is false.
bool DocStoredTotalsRetake(DocSession& s) {
  const TagBiPoHeader stored = s.header;
  if (DocTotalsFromLines(s) != 0) {
    s.header = stored;
    return false;
  }
  TagBiPoHeader& h = s.header;
  // The difference is rounded, not each value: at 2 places 100.004 and 100.00 are the same, while
  // 100.01 and 100.00 are not.
  const auto same = [](double a, double b, int places) { return PkRound(a - b, places) == 0; };
  // The first tax's base of the lines alone: a freight in the stored one may
  // be there or not, as the tax code said when it was saved.
  const double linesTaxable1 = h.tax1.taxable - (s.freightTaxable ? h.freight : 0);
  // The first tax's base agrees with or without the freight: with 200.00 taxable on the lines and
  // a freight of 15.00, a stored base of either 200.00 or 215.00 passes.
  const bool agree = same(h.subtotal, stored.subtotal, 2) && same(h.costTotal, stored.costTotal, 2) &&
                     same(h.taxableTotal1, stored.taxableTotal1, 2) &&
                     same(h.taxableTotal2, stored.taxableTotal2, 2) &&
                     same(h.discountTotal, stored.discountTotal, 2) &&
                     same(h.totalWeight, stored.totalWeight, 4) && same(h.tax2.taxable, stored.tax2.taxable, 2) &&
                     (same(linesTaxable1, stored.tax1.taxable, 2) ||
                      same(linesTaxable1 + stored.freight, stored.tax1.taxable, 2));
  if (agree) {
    // The header as saved, to the byte: a tax typed on the footer stays.
    h = stored;
    return false;
  }
  return true;
}

void DocRowShow(DocWindow* w, TagBiPoDetail* line) {
  FieldTableEntry* t = Fields(w);
  DocSession& s = w->session;
  const int k = s.kind;
  DocGridLineShowLater(k, s.lines.currentRow, s.serviceLayout, *line, &w->form.window);
  // With no row editor running, only the grid cells are shown and there are no fields to fill.
  if (!t) return;
  PkFieldSet(t, kLfItem, TextOf(line->ItemCode, sizeof line->ItemCode).c_str());
  const std::string desc = TextOf(line->Description, sizeof line->Description);
  PkFieldSet(t, PkFieldModeOf(t, kLfDescription) == kPkModeHidden ? kLfText : kLfDescription, desc.c_str());
  const bool qk = QuantityKind(line->LineKind);
  const int fraction = Fraction(s, *line);
  const bool serviceLayout = s.serviceLayout && k == kDocInvoice;
  auto quantity = [&](int f, double units) {
    if (qk) PkFieldSetQuantity(t, f, units, fraction);
    else PkFieldSet(t, f, "");
  };
  if (!serviceLayout) quantity(kLfOrdered, line->QtyOrdered);
  if (ShipmentShown(k)) {
    quantity(kLfShipped, line->QtyShipped);
    quantity(kLfBackOrdered, line->QtyBackOrdered);
  }
  if (qk) {
    PkFieldSetNumber(t, kLfPrice, PkRound(line->UnitPrice, 4));
    PkFieldSetNumber(t, kLfDiscount, PkRound(line->DiscountPct, 3));
  } else {
    PkFieldSet(t, kLfPrice, "");
    PkFieldSet(t, kLfDiscount, "");
  }
  const int lk = line->LineKind;
  if (lk == kLineDescription || lk == kLineMessage || lk == kLineHidden) PkFieldSet(t, kLfAmount, "");
  else PkFieldSetNumber(t, kLfAmount, PkRound(line->ExtendedAmount, 2));
  PkFieldRedisplay(t, 0);
}

void DocRowRead(DocWindow* w, TagBiPoDetail* line) {
  FieldTableEntry* t = Fields(w);
  if (!t) return;
  DocSession& s = w->session;
  const int k = s.kind;
  // The whole field is cleared first and at most size - 1 bytes are copied, so no old text remains
  // behind a shorter one and the last byte stays zero.
  auto put = [](char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
  };
  const std::string item = PkFieldText(t, kLfItem);
  const int kind = line->LineKind;
  if (kind == kLineCode) {
    // The field shows "C " and the code.
    const size_t at = item.find(' ');
    CodeLineItemForm(line->ItemCode, at == std::string::npos ? std::string_view() : std::string_view(item).substr(at));
  } else if (!(LineKindHasQuantity(kind) && line->ItemCode[0] != '\0')) {
    // An item line keeps its product's code: the field may show the
    // vendor's code instead.
    ItemCodeForm(line->ItemCode, item);
  }
  const int descField = PkFieldModeOf(t, kLfDescription) == kPkModeHidden ? kLfText : kLfDescription;
  put(line->Description, sizeof line->Description, PkFieldText(t, descField));
  const int fraction = Fraction(s, *line);
  // A quantity that does not parse is not stored: the line keeps the one it had.
  double units = 0;
  if (!(s.serviceLayout && k == kDocInvoice) && PkQtyParse(PkFieldText(t, kLfOrdered).c_str(), fraction, &units) ==
                                                    kPkQtyOk)
    line->QtyOrdered = units;
  if (k == kDocReceiving || k == kDocInvoice || k == kDocQuote) {
    if (PkQtyParse(PkFieldText(t, kLfShipped).c_str(), fraction, &units) == kPkQtyOk) line->QtyShipped = units;
  } else if (k != kDocPurchaseOrder) {
    // Returns and recurring invoices have no shipped field of their own, so all that is ordered
    // counts as shipped. A purchase order keeps the shipped quantity its line already holds.
    line->QtyShipped = line->QtyOrdered;
  }
  line->UnitPrice = PkFieldNumber(t, kLfPrice);
  line->DiscountPct = static_cast<float>(PkFieldNumber(t, kLfDiscount));
  // This is the amount still on the screen, so after a changed quantity, price or discount the
  // caller must run BillingLineCompute before using it.
  line->ExtendedAmount = PkFieldNumber(t, kLfAmount);
  // Ordered 10 with 4 shipped leaves 6 back-ordered, and shipping more than was ordered leaves 0.
  // A receiving keeps the back-ordered quantity already in its line.
  if (k != kDocReceiving) line->QtyBackOrdered = std::max(0.0, line->QtyOrdered - line->QtyShipped);
  line->PeriodDate = s.header.period;
}

int32_t DocLinesRowEdit(DocWindow* w, int32_t entryKey) {
  DocSession& s = w->session;
  TagForm* form = &w->form;
  DocRowEdit r;
  r.fields = TableFor(s);
  DocFormKept kept(form);
  PkSessionStart(form);
  if (!PkTemplateLoad(form, r.fields.data(), kLfItem)) {
    PkSessionEnd(form);
    // The page loop takes a returned 0 as Esc, so a row whose form cannot be loaded ends the page
    // instead of running again.
    return 0;
  }
  w->rowEdit = &r;
  s.lines.kitPending = s.lines.msgsPending = 0;
  std::memset(s.lines.assemblyNo, 0, sizeof s.lines.assemblyNo);
  std::snprintf(s.lines.entryText, sizeof s.lines.entryText, "%14s", "");
  KeysBind(w);
  FieldTableEntry* t = r.fields.data();
  if (s.serviceLayout && s.kind == kDocInvoice) {
    PkFieldShow(t, kLfBackOrdered, false);
    PkFieldShow(t, kLfOrdered, false);
  }
  if (!ShipmentShown(s.kind)) {
    PkFieldShow(t, kLfShipped, false);
    PkFieldShow(t, kLfBackOrdered, false);
  }
  PkKeyBarShow(&form->keys);
  form->startRoutine = &TemplateStart;
  form->leaveRoutine = &LeaveRows;
  form->refuseRoutine = &ScreenRefuse;
  form->redrawRoutine = &GridResize;

  DocRowLineRead(s, s.lines.currentRow, &s.line);
  std::memcpy(s.lines.rowItem, s.line.ItemCode, sizeof s.lines.rowItem);
  if (s.line.ItemCode[0] == '\0') std::snprintf(s.line.ItemCode, sizeof s.line.ItemCode, "%14s", "");
  // s.line stays as the picture of the row at the start, while r.line is worked on. The blank item
  // code is filled in before the copy so that both begin with the same bytes for the comparison
  // after the run.
  r.line = r.before = s.line;
  if (DocRowStored(s)) DocRowFieldStates(w, s.line.LineKind);
  PkAreaFocus(&form->window, kDocGridArea, 2 * s.lines.currentRow);
  s.lines.firstRow = 1;

  std::unique_ptr<AutoFill> lookup;
  if (DocKindIsPurchase(s.kind)) lookup = std::make_unique<AutoLookupPurchaseItem>();
  else lookup = std::make_unique<AutoLookupBillingItem>(s.serviceLayout != 0);
  r.fields[kLfItem - 1].lookup = lookup.get();
  (void)entryKey;
  PkFormRun(form);
  // The table holds a bare pointer to the lookup, so it is cleared before the object is destroyed.
  r.fields[kLfItem - 1].lookup = nullptr;
  lookup.reset();

  int32_t key = form->lastKey;
  if (key == 27) key = kPkKeyEsc;
  // A row left unsaved (Esc, or its line refused) may still count in the
  // header: the totals are taken again from the lines on file.
  if (s.posted != 'Y' && key != kPkKeyF6 && std::memcmp(&r.line, &s.line, sizeof r.line) != 0) {
    // Adding up the stored lines gives the right totals however many field exits had already
    // counted this row.
    DocTotalsFromLines(s);
    StripShow(w);
  }
  PkSessionEnd(form);
  kept.Restore();
  // A line just put in waits for its item through the restart onto it.
  if (key != kDocKeyRowRestart) s.lines.insertedLineNo = 0;
  // Product locks still held when the row ends are released here; a failure is reported but does
  // not change the key returned.
  const int16_t st = NxUnlock(nx::kOpUnlockAll, s.files[kDocSlotProducts], 0);
  if (st != 0) MsgDbError(st, 0, nx::kOpUnlockAll, kProductFile, 0);
  if (key == kPkKeyF10 && !PkTextIsBlank(TextOf(r.line.ItemCode, sizeof r.line.ItemCode).c_str()))
    DocGridLineShow(s.kind, s.lines.currentRow, s.serviceLayout, &r.line, &form->window);
  // r goes out of scope on return; with the pointer cleared, routines called later find no row
  // editor and do nothing to it.
  w->rowEdit = nullptr;
  return key;
}
