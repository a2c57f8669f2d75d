/*
 * Shows the suggested order lines of a session in an editable grid and has the engine write
 * purchase orders from the chosen ones. PoAutoRun starts the session and PoAutoScreen runs the
 * form over it; PoAutoStart then selects products and fills the list. Each grid row points at a
 * copy of its line in a deque, the field routines change that copy and write it back to the
 * session, and a running total of the selected amounts decides whether F10 is on. F7 changes the
 * selection and restarts the form, while F10 checks the vendors again, has the numbers reviewed if
 * they are typed by hand, and generates the orders. The list must be cleared before it is filled,
 * rows before lines.
 */
#include "inventory/autopo_screen.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "inventory/autopo_internal.h"
#include "inventory/autopo_status.h"
#include "lookups/autolookup.h"
#include "lookups/flycustvend.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"
#include "settings/systemdate.h"

namespace {

enum HeaderField { kHDate = 1, kHSort, kHTotal };
// These numbers count from 1 and the table from 0: kLSelected is 9 and its entry is g[8]. The
// order here has to match LineTable.
enum LineField { kLProduct = 1, kLVendor, kLAvailable, kLOnOrder, kLDemand, kLMinimum, kLOrderQty, kLAmount, kLSelected };

// Letter, text and the value kept in sortOrder; the empty entry ends the list for
// OptionFieldBuild.
constexpr OptionEntry kSortOptions[] = {{'P', "Product Code", kAutoPoSortProduct},
                                        {'V', "Vendor Code", kAutoPoSortVendor},
                                        {}};

// Everything one run of the list needs. It lives on the stack of PoAutoScreen and the routines
// find it through form.controller.
struct PoAutoScreenState : PkFormController {
  PoAutoBlock block;
  TagForm form{};
  FieldTableEntry header[kHTotal + 1]{};
  FieldTableEntry grid[kLSelected + 1]{};
  // A deque, because the rows hold pointers to its elements and adding at the end must not move
  // them. Line i belongs to row i, which PoAutoGenerate relies on when it places the cursor.
  std::deque<AutoPoLine> lines;  // the rows' own copies
  // Owned here and freed by the destructor. The header table's sort entry points at text inside
  // it, so it must live as long as the form does.
  OptionField* sort = nullptr;
  std::unique_ptr<AutoLookupActiveVend> vendors;

  ~PoAutoScreenState() override { OptionFieldFree(sort); }
  AutoPoSession* S() { return block.session; }
  AutoPoLine* Current() { return static_cast<AutoPoLine*>(PkGridRowPayload(grid)); }
  // F10 is on exactly while the chosen lines come to something.
  void TotalShow() {
    PkFieldSetNumber(header, kHTotal, block.total);
    PkKeyEnable(&form.keys, kPkKeyF10, PkRound(block.total) != 0);
    PkFieldRedisplay(header, kHTotal);
  }
  // Takes the difference, not the new amount: a line going from 120.00 to 90.00 passes -30.
  // Rounding at each step keeps small errors from adding up until the total misses zero.
  void TotalChange(double by) {
    block.total = PkRound(block.total + by);
    TotalShow();
  }
};

PoAutoScreenState* Of(TagForm* form) { return PkController<PoAutoScreenState>(form); }

// ---- Selecting ----------------------------------------------------------------------

// -1 the selection screen was left with Esc, 1 the settings changed and the
// products were selected again, 0 nothing changed.
int PoAutoSelect(PoAutoBlock* block, bool open, bool ask) {
  AutoPoSession* s = block->session;
  // PoAutoSelScreen edits the session's selection in place, so this copy is needed both to see
  // whether anything changed and to put the old settings back.
  const AutoPoSelection kept = s->selection;
  if (open && !PoAutoSelScreen(block)) return -1;
  bool changed = !AutoPoSelectEqual(&s->selection, &kept);
  if (changed && ask) {
    int choice = 1;
    MsgAsk(kMsgPoAutoReselect, kMsgOwnHelp, &choice);  // its last line names the buttons
    if (choice != 1) {
      // With the old settings back, the products already selected still fit them and the list can
      // stay as it is.
      s->selection = kept;
      changed = false;
    }
  }
  // Without ask the products are selected even if no setting changed; this is how the list gets
  // its first products at the start.
  if (changed || !ask) {
    {
      // The inner block ends the status display before a question may come up below.
      PoOpStatus status;
      AutoPoSelectProducts(s, status.GetHook());
    }
    if (AutoPoCountProducts(s) <= 0) {
      // No product fits: on Yes the selection screen opens again, and the nested call, with ask
      // off, selects anew and may ask the same again.
      int choice = 1;
      MsgAsk(kMsgPoAutoNoneSelected, kMsgOwnHelp, &choice, kButtonsYesNo);
      if (choice == 1) PoAutoSelect(block, true, false);
    }
    // A new selection brings back the sort order that suits its grouping, replacing one chosen on
    // the list.
    block->sortOrder = s->selection.groupBy == kAutoPoOrderPerProduct ? kAutoPoSortProduct : kAutoPoSortVendor;
  }
  return changed ? 1 : 0;
}

// ---- The list -----------------------------------------------------------------------

void ListClear(PoAutoScreenState* st) {
  PkGridClear(st->grid);
  st->lines.clear();
  st->block.total = 0;
  st->TotalShow();
}

// Appends to whatever is there, so callers run ListClear first. The total is summed anew from the
// selected lines.
void ListFill(PoAutoScreenState* st) {
  AutoPoSortProducts(st->S(), st->block.sortOrder);
  AutoPoLine line{};
  double total = 0;
  for (int rc = AutoPoGetFirstProduct(st->S(), &line); rc == 0; rc = AutoPoGetNextProduct(st->S(), &line)) {
    st->lines.push_back(line);
    // The payload is the copy in the deque; the local line is overwritten by the next read.
    PkGridRow* row = PkGridRowCreate(static_cast<uint32_t>(line.lineNumber), &st->lines.back());
    if (!row) {
      // The copy that got no row is taken out again, which keeps lines and rows in step and its
      // amount out of the total.
      st->lines.pop_back();
      MsgShow(kMsgPoAutoNoMemory, kMsgOwnHelp);
      break;
    }
    PkGridRowAttach(st->grid, row, kPkAttachEnd);
    if (line.selected) total += line.amount;
  }
  st->block.total = PkRound(total);
  st->TotalShow();
  FieldTableSwap swap(&st->form, 1, 0, 0);
  swap.Redisplay();
}

void PoAutoHeaderShow(PoAutoScreenState* st) {
  PkFieldSetDate(st->header, kHDate, st->S()->selection.orderDate);
  OptionFieldSetValue(st->sort, st->block.sortOrder);
  PkFieldRedisplay(st->header, 0);
}

// Prepares the list whenever the form starts. Esc on the selection screen ends the form; otherwise
// the flag is cleared, so a restart after PoAutoFilter, which has already selected the products,
// just fills the list again.
int32_t PoAutoStart(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  if (!st) return kPkEnd;
  if (st->block.selectAtStart) {
    if (PoAutoSelect(&st->block, st->block.selectionFirst, false) == -1) return kPkEnd;
    st->block.selectAtStart = false;
  }
  ListClear(st);
  OptionFieldKeys(st->sort);
  PoAutoHeaderShow(st);
  ListFill(st);
  return kPkGoOn;
}

// Tells the keys that move back through the fields, for which PoAutoHeaderRead skips its check.
bool GoingBack(const TagForm* form) {
  return form->lastKey == kPkKeyUp || form->lastKey == kPkKeyShiftTab || form->lastKey == kPkKeyPgUp;
}

// Header field 1: the order date.
int32_t PoAutoHeaderRead(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  // Going back leaves the date unread, so a half-typed one does not hold the cursor and the
  // session keeps its former date.
  if (!st || GoingBack(form)) return kPkGoOn;
  if (!IsValidDateText(PkFieldText(st->header, kHDate).c_str(), false)) return kPkStay;
  st->S()->selection.orderDate = PkFieldDate(st->header, kHDate);
  return kPkGoOn;
}

// Header field 2: another order refills the list.
int32_t PoAutoSortChange(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  if (!st) return kPkGoOn;
  const int32_t order = OptionFieldValue(st->sort);
  // Refilling only on a real change keeps the rows in place when the cursor merely passes through
  // the field.
  if (order != st->block.sortOrder) {
    st->block.sortOrder = order;
    ListClear(st);
    ListFill(st);
  }
  const int32_t key = form->lastKey;
  // The total after this field is for display, so moving forward goes straight to the grid, unless
  // the list is empty.
  if ((key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyTab) && PkGridRowCount(st->grid) > 0)
    return kPkGridEnter;
  return kPkGoOn;
}

// Copies the row's line into the grid fields. It runs as the grid's row routine and is also called
// by LineStore after a change.
int32_t PoAutoRowShow(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  const AutoPoLine* l = st ? static_cast<const AutoPoLine*>(PkGridRowPayload(st->grid)) : nullptr;
  if (!l) return kPkGoOn;
  FieldTableEntry* g = st->grid;
  PkFieldSet(g, kLProduct, PoAutoText(l->productCode, sizeof l->productCode).c_str());
  PkFieldSet(g, kLVendor, PoAutoText(l->vendorCode, sizeof l->vendorCode).c_str());
  PkFieldSetQuantity(g, kLAvailable, l->stock, l->stockFactor);
  PkFieldSetQuantity(g, kLOnOrder, l->onOrder, l->onOrderFactor);
  PkFieldSetQuantity(g, kLDemand, l->backOrders, l->backOrderFactor);
  PkFieldSetQuantity(g, kLMinimum, l->reorderLevel, l->reorderLevelFactor);
  PkFieldSetQuantity(g, kLOrderQty, l->orderQty, l->orderQtyFactor);
  PkFieldSetNumber(g, kLAmount, l->amount);
  // Choices count from 1 in the order "Yes,No", so a selected line shows 1 and the others 2.
  PkChoiceSet(g, kLSelected, l->selected ? 1 : 2);
  return kPkGoOn;
}

// A changed line is written back at once, shown and counted.
void LineStore(PoAutoScreenState* st, AutoPoLine* l, double oldAmount) {
  AutoPoUpdateProduct(st->S(), l);
  PoAutoRowShow(&st->form);
  PkFieldRedisplay(st->grid, 0);
  st->TotalChange(l->amount - oldAmount);
}

// Reads the input fields back into the line and writes it to the session before deciding where the
// cursor may go. Up on the first row leads to the header; moving forward from the last row stays.
int32_t PoAutoRowLeave(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  if (!st) return kPkGoOn;
  if (AutoPoLine* l = st->Current()) {
    PkTextCopy(l->vendorCode, sizeof l->vendorCode, PkFieldText(st->grid, kLVendor).substr(0, 10).c_str());
    double units = 0;
    // A negative or unreadable quantity is passed over here and the line keeps its old one; the
    // message for it comes from PoAutoQtyCheck.
    if (PkFieldNumber(st->grid, kLOrderQty) >= 0 &&
        PkFieldQuantity(st->grid, kLOrderQty, l->orderQtyFactor, &units) == kPkQtyOk)
      l->orderQty = units;
    l->selected = PkChoiceGet(st->grid, kLSelected) == 1 ? 1 : 0;
    AutoPoUpdateProduct(st->S(), l);
  }
  const int32_t key = form->lastKey;
  const int index = PkGridCurrentIndex(st->grid);
  if ((key == kPkKeyUp || key == kPkKeyShiftTab) && index == 0) return kPkToHeader;
  if ((key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyTab) && index >= PkGridRowCount(st->grid) - 1)
    return kPkStay;
  return kPkGoOn;
}

// Row field 2: F5 lists the vendors while the cursor is here.
int32_t PoAutoVendorEnter(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  if (st) PkKeyEnable(&form->keys, kPkKeyF5, true);
  return kPkGoOn;
}

// Runs on leaving the vendor field and after a pick. A code the engine refuses holds the cursor
// there with F5 still on; a blank one is accepted and clears the line's vendor.
int32_t PoAutoVendorCheck(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  AutoPoLine* l = st ? st->Current() : nullptr;
  if (!l) return kPkGoOn;
  const std::string code = PkFieldText(st->grid, kLVendor);
  if (!code.empty() && !AutoPoApplyVendor(st->S(), l, code.c_str())) return kPkStay;
  if (code.empty()) std::memset(l->vendorCode, 0, sizeof l->vendorCode);
  AutoPoUpdateProduct(st->S(), l);
  PkKeyEnable(&form->keys, kPkKeyF5, false);
  return kPkGoOn;
}

// F5 works only in the vendor field of the grid, which is mode 2. The picked code goes through
// PoAutoVendorCheck like a typed one, so the engine can still refuse it.
int32_t PoAutoVendorPick(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  if (!st || form->mode != 2 || PkFieldCurrent(form) != kLVendor) return kPkStay;
  TagCustVend v{};
  const std::string start = PkFieldText(st->grid, kLVendor);
  if (!FlyVendors(start.c_str(), 0, st->S()->handles[kAutoPoVendor], &v, 4, 20, 10, 58, nullptr, 1)) return kPkStay;
  PkFieldSet(st->grid, kLVendor, PoAutoText(v.code, sizeof v.code).c_str());
  PkFieldRedisplay(st->grid, kLVendor);
  const int32_t rc = PoAutoVendorCheck(form);
  return rc == kPkGoOn ? kPkAccepted : rc;
}

// Row field 7: the quantity to order, in the line's purchase measure.
int32_t PoAutoQtyCheck(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  AutoPoLine* l = st ? st->Current() : nullptr;
  if (!l) return kPkGoOn;
  if (PkFieldNumber(st->grid, kLOrderQty) < 0) {
    MsgShow(kMsgPoAutoNegative, kMsgOwnHelp);
    return kPkStay;
  }
  double units = 0;
  if (PkFieldQuantity(st->grid, kLOrderQty, l->orderQtyFactor, &units) != kPkQtyOk) {
    MsgShow(kMsgPoAutoBadQty, kMsgOwnHelp);
    return kPkStay;
  }
  // An unchanged quantity needs no recalculation and no write.
  if (units == l->orderQty) return kPkGoOn;
  const double old = l->amount;
  const double oldQty = l->orderQty;
  l->orderQty = units;
  if (!AtuoPoUpdateOrderQty(st->S(), l)) {
    // The engine refused the new quantity, so the line gets its old one back and the total is not
    // touched.
    l->orderQty = oldQty;
    return kPkStay;
  }
  LineStore(st, l, old);
  return kPkGoOn;
}

// Row field 9: No clears the line's order, Yes computes it anew.
int32_t PoAutoSelectedChange(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  AutoPoLine* l = st ? st->Current() : nullptr;
  if (!l) return kPkGoOn;
  const bool yes = PkChoiceGet(st->grid, kLSelected) == 1;
  // Passing through the field without changing it must do nothing, or a quantity typed by hand
  // would be replaced by the computed one.
  if (yes == (l->selected != 0)) return kPkGoOn;
  const double old = l->amount;
  if (yes)
    AutoPoApplyOrderQty(st->S(), l);
  else
    AutoPoClearOrderQty(st->S(), l);
  LineStore(st, l, old);
  return kPkGoOn;
}

// F7: opens the selection screen and asks before a changed selection replaces the list. A change
// restarts the form, from the grid if the cursor was there, and PoAutoStart refills it; no change,
// or a change taken back, only shows the header again; Esc stays.
int32_t PoAutoFilter(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  if (!st) return kPkStay;
  const int r = PoAutoSelect(&st->block, true, true);
  if (r == 1) return form->mode == 2 ? kPkRestartFromGrid : kPkStartOver;
  if (r == 0) {
    PoAutoHeaderShow(st);
    return kPkGoOn;
  }
  return kPkStay;
}

// F10: goes through the checks and, if all pass, writes the orders and empties the list. Any check
// that fails returns before the engine has generated anything.
int32_t PoAutoGenerate(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  if (!st) return kPkStay;
  if (PkRound(st->block.total) == 0) {
    PkKeyEnable(&form->keys, kPkKeyF10, false);
    return kPkStay;
  }
  for (int i = 0; i < static_cast<int>(st->lines.size()); ++i) {
    AutoPoLine& l = st->lines[i];
    if (!l.selected) continue;
    const std::string code = PoAutoText(l.vendorCode, sizeof l.vendorCode);
    // The vendor of each selected line is applied once more, and the first one refused gets the
    // cursor in its vendor field.
    if (AutoPoApplyVendor(st->S(), &l, code.c_str())) continue;
    PkGridCursorMove(st->grid, i, kLVendor);
    return form->mode == 2 ? kPkGridRedraw : kPkToGrid;
  }
  // With numbers typed by hand the review comes first; leaving it without accepting returns to the
  // list with the lines as they were.
  if (st->S()->manualNumbers && !PoAutoReview(&st->block)) return kPkStay;
  {
    // The object's end ends the report of the orders written.
    PoOpStatus status;
    AutoPoGenerateOrders(st->S(), status.GetHook());
  }
  st->lines.clear();
  // With the total at zero PoAutoLeave lets the form end without its question.
  st->block.total = 0;
  return kPkGridEmptyEnd;
}

// Serves as the leave routine of the form and as the leave check of both sections. It asks only
// while the chosen lines come to something; with a total of zero the user just leaves.
int32_t PoAutoLeave(TagForm* form) {
  PoAutoScreenState* st = Of(form);
  if (!st || PkRound(st->block.total) == 0) return kPkGoOn;
  int choice = 1;
  MsgAsk(kMsgPoAutoLeave, kMsgOwnHelp, &choice, kButtonsYesNo);
  return choice == 1 ? kPkGoOn : kPkStay;
}

// Also used by PoAutoHeaderFields. Rows and columns are 0 here because the layout supplies the
// positions.
void HeaderTable(FieldTableEntry* h) {
  h[0] = FieldMake(kHDate, 0, 0, "nn/nn/nnnn", 1264, kPkOptNoLookup);
  h[0].exitRoutine = &PoAutoHeaderRead;
  h[1] = FieldMake(kHSort, 0, 0, "%-12s", 1265, kPkOptNoLookup);
  h[1].exitRoutine = &PoAutoSortChange;
  h[2] = FieldMake(kHTotal, 0, 0, "%13.2f", 1, 0, kPkModeDisplay);
}

// One line takes two screen rows: what is known above, what is ordered below.
void LineTable(FieldTableEntry* g) {
  g[0] = FieldMake(kLProduct, 0, 0, "%-14sC", 1, 0, kPkModeDisplay);
  g[1] = FieldMake(kLVendor, 0, 15, "%-10sC", 1266);
  g[1].entryRoutine = &PoAutoVendorEnter;
  g[1].exitRoutine = &PoAutoVendorCheck;
  g[2] = FieldMake(kLAvailable, 0, 26, "%11.4fF", 1, 0, kPkModeDisplay);
  g[3] = FieldMake(kLOnOrder, 0, 38, "%11.4fF", 1, 0, kPkModeDisplay);
  g[4] = FieldMake(kLDemand, 0, 50, "%11.4fF", 1, 0, kPkModeDisplay);
  g[5] = FieldMake(kLMinimum, 0, 62, "%11.4fF", 1, 0, kPkModeDisplay);
  // Second screen row: the quantity to order stands in column 38, under the quantity on order, and
  // its amount in column 50.
  g[6] = FieldMake(kLOrderQty, 1, 38, "%11.4fF", 1267, kPkOptNoLookup);
  g[6].exitRoutine = &PoAutoQtyCheck;
  g[7] = FieldMake(kLAmount, 1, 50, "%13.2f", 1, 0, kPkModeDisplay);
  // The byte 1 before the texts is the same mark that OptionFieldBuild puts before the choices it
  // joins.
  g[8] = FieldMake(kLSelected, 1, 65, "%-3s", 1268, kPkOptNoLookup, kPkModeInput, "\x01Yes,No");
  g[8].exitRoutine = &PoAutoSelectedChange;
}

}  // namespace

std::vector<FieldTableEntry> PoAutoHeaderFields() {
  std::vector<FieldTableEntry> t(kHTotal + 1);
  HeaderTable(t.data());
  return t;
}

// Sets up tables, choice field and vendor lookup, then window, keys and routines, and runs the
// form. The tables have to be filled before OptionFieldBuild, which searches the header for its
// entry and points it at the choices.
int PoAutoScreen(AutoPoSession* session, bool selectionFirst) {
  PoAutoScreenState st;
  st.block.session = session;
  st.block.selectionFirst = selectionFirst;
  HeaderTable(st.header);
  LineTable(st.grid);
  st.sort = OptionFieldBuild(st.header, kHSort, kSortOptions);
  st.vendors = std::make_unique<AutoLookupActiveVend>(session->handles[kAutoPoVendor]);
  st.grid[kLVendor - 1].lookup = st.vendors.get();
  TagForm& form = st.form;
  form.controller = &st;
  PkSessionStart(&form);
  const int* w = kPoAutoWindow;
  // One way out for every path: the window is closed only if it was opened, and the session is
  // ended each time.
  auto finish = [&](bool window) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    return PkFormEscaped(&form) ? 0 : 1;
  };
  if (!PkTemplateLoad(&form, st.header, kHDate)) return finish(false);
  // Each line takes 2 screen rows, as LineTable lays it out, so the 14 rows of the grid show 7
  // lines.
  if (PkGridDefine(&form, 1, st.grid, 5, 1, 14, 77, 2) != 0) return finish(false);
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, w[0], w[1], w[2], w[3], kPkFrameSingle, 0, 32, " Automatic Purchase Orders ") != 0)
    return finish(false);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kPoAutoLayout);
  if (PkWindowPrepare(&form.window) != 0) return finish(true);

  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  PkKeyUnbind(&form.keys, kPkKeyF4);
  ScreenKeyBindChecked(&form.keys, kPkKeyF5, &PoAutoVendorPick, false, false, nullptr);
  // F5 starts switched off; PoAutoVendorEnter and PoAutoVendorCheck turn it on and off around the
  // vendor field.
  PkKeyEnable(&form.keys, kPkKeyF5, false);
  ScreenKeyBindChecked(&form.keys, kPkKeyF7, &PoAutoFilter, true, true, "Filter");
  ScreenKeyBindChecked(&form.keys, kPkKeyF10, &PoAutoGenerate, true, true, "Generate");
  PkKeyFinish(&form.keys);
  form.startRoutine = &PoAutoStart;
  form.leaveRoutine = &PoAutoLeave;
  form.sections[0].leaveCheck = &PoAutoLeave;
  form.sections[1].rowShow = &PoAutoRowShow;
  form.sections[1].rowLeave = &PoAutoRowLeave;
  form.sections[1].leaveCheck = &PoAutoLeave;
  PkFormRun(&form);
  return finish(true);
}

int PoAutoRun(const char* settings) {
  AutoPoSession session;
  // Clearing by bytes requires AutoPoSession to stay plain data; a member with a constructor, such
  // as a std::string, would be destroyed by it.
  std::memset(&session, 0, sizeof session);
  // A session that did not start is not finalized.
  if (AutoPoInitialize(&session, settings) != 0) return 0;
  PoAutoScreen(&session, !settings || PkTextIsBlank(settings));
  AutoPoFinalize(&session);
  return 0;
}
