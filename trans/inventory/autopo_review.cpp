// The order-number review of the automatic purchase orders: with numbers
// typed by hand, each order about to be written gets its number here.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "inventory/autopo_internal.h"
#include "inventory/autopo_screen.h"
#include "panelkit/text.h"

namespace {

// Field numbers start at 1, while the tables are filled from index 0, so a field's entry sits at
// its number minus one: kRNumber is 4 and its entry is grid[3].
enum ReviewHeader { kRCaption = 1 };
enum ReviewField { kRCode = 1, kRName, kRAmount, kRNumber };

// The two heading lines of the first two columns (window rows 2 and 3).
constexpr int kHeadingRow = 2;
constexpr int kCodeColumn = 2;
constexpr int kNameColumn = 17;

// The state of one run of the screen. It lives on the stack of PoAutoReview, and the key and row
// routines reach it through form.controller, so it has to outlast PkFormRun.
struct ReviewScreen : PkFormController {
  PoAutoBlock* block = nullptr;
  TagForm form{};
  FieldTableEntry header[kRCaption + 1]{};
  FieldTableEntry grid[kRNumber + 1]{};
  // The grid rows keep pointers to these elements. A deque leaves earlier elements where they are
  // when one is added at the end; a vector could move them and leave the rows pointing at nothing.
  std::deque<AutoPoOrder> orders;
  bool accepted = false;

  AutoPoSession* S() { return block->session; }
  bool PerProduct() { return S()->selection.groupBy == kAutoPoOrderPerProduct; }
  AutoPoOrder* Current() { return static_cast<AutoPoOrder*>(PkGridRowPayload(grid)); }
  // Takes at most 10 characters of the typed number into the order held in memory. The session
  // hears of it later, when PoAutoReviewAccept calls AutoPoUpdateOrder.
  void Store(AutoPoOrder* o) {
    PkTextCopy(o->orderNumber, sizeof o->orderNumber, PkFieldText(grid, kRNumber).substr(0, 10).c_str());
  }
};

ReviewScreen* Of(TagForm* form) { return PkController<ReviewScreen>(form); }

// Fills the fields of a row from its order. With an order per product the first item of the order
// supplies code and name; if the order has no item both stay blank, but amount and number are
// still shown.
int32_t ReviewRowShow(TagForm* form) {
  ReviewScreen* s = Of(form);
  const AutoPoOrder* o = s ? static_cast<const AutoPoOrder*>(PkGridRowPayload(s->grid)) : nullptr;
  if (!o) return kPkGoOn;
  std::string code, name;
  if (s->PerProduct()) {
    AutoPoLine line{};
    if (AutoPoGetFirstOrderItem(s->S(), o, &line) == 0) {
      code = PoAutoText(line.productCode, sizeof line.productCode);
      name = PoAutoText(line.description, sizeof line.description);
    }
  } else {
    code = PoAutoText(o->vendorCode, sizeof o->vendorCode);
    name = PoAutoText(o->vendorName, sizeof o->vendorName);
  }
  PkFieldSet(s->grid, kRCode, code.c_str());
  PkFieldSet(s->grid, kRName, name.c_str());
  PkFieldSetNumber(s->grid, kRAmount, o->amount);
  PkFieldSet(s->grid, kRNumber, PoAutoText(o->orderNumber, sizeof o->orderNumber).c_str());
  return kPkGoOn;
}

// The typed number is stored before the key is looked at, so it is kept even when the cursor may
// not leave the row. Up on the first row and Enter, Down or Tab on the last one stay: with 3 rows,
// Enter at index 2 meets 2 >= 3 - 1.
int32_t ReviewRowLeave(TagForm* form) {
  ReviewScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (AutoPoOrder* o = s->Current()) s->Store(o);
  const int32_t key = form->lastKey;
  const int index = PkGridCurrentIndex(s->grid);
  if ((key == kPkKeyUp || key == kPkKeyShiftTab) && index == 0) return kPkStay;
  if ((key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyTab) && index >= PkGridRowCount(s->grid) - 1)
    return kPkStay;
  return kPkStartOver;
}

// The caption is for display, so entering it passes straight on to the grid, provided there are
// rows to number.
int32_t ReviewEnterGrid(TagForm* form) {
  ReviewScreen* s = Of(form);
  return s && PkGridRowCount(s->grid) > 0 ? kPkGridEnter : kPkGoOn;
}

// F10: checks the orders from the first to the last and stops at the first bad one. Orders that
// passed before it have already gone to the session through AutoPoUpdateOrder; the next F10 goes
// through all of them again.
int32_t PoAutoReviewAccept(TagForm* form) {
  ReviewScreen* s = Of(form);
  if (!s) return kPkStay;
  // F10 can be pressed while a number is still being typed, before ReviewRowLeave has stored it.
  if (AutoPoOrder* o = s->Current()) s->Store(o);
  const int n = static_cast<int>(s->orders.size());
  for (int i = 0; i < n; ++i) {
    AutoPoOrder& o = s->orders[i];
    int at = -1;
    if (!AutoPoVerifyOrder(s->S(), &o)) {
      at = i;
    } else {
      // The engine sees only what is on file: two new orders may still
      // share a number.
      for (int j = 0; j < n && at < 0; ++j)
        if (j != i && std::memcmp(s->orders[j].orderNumber, o.orderNumber, sizeof o.orderNumber) == 0) at = j;
      if (at >= 0) MsgShow(kMsgAutoPoNumberUsed, kMsgOwnHelp);
    }
    if (at >= 0) {
      // The index into orders serves as the row index too, because rows are attached at the end in
      // the order the deque is filled.
      PkGridCursorMove(s->grid, at, kRNumber);
      return kPkGridRedraw;
    }
    AutoPoUpdateOrder(s->S(), &o);
  }
  s->accepted = true;
  return kPkEnd;
}

// Fills both tables for the running screen and for PoAutoReviewFields alike. The callers' arrays
// have one entry more than is filled here, left zeroed.
void ReviewTables(FieldTableEntry* h, FieldTableEntry* g) {
  h[0] = FieldMake(kRCaption, 0, 0, "%-60s", 1, 0, kPkModeDisplay);
  h[0].entryRoutine = &ReviewEnterGrid;
  g[0] = FieldMake(kRCode, 0, 0, "%-14sC", 1, 0, kPkModeDisplay);
  g[1] = FieldMake(kRName, 0, 15, "%-40s", 1, 0, kPkModeDisplay);
  g[2] = FieldMake(kRAmount, 0, 55, "%12.2f", 1, 0, kPkModeDisplay);
  g[3] = FieldMake(kRNumber, 0, 68, "%-10sC", 1269, kPkOptNoLookup);
}

}  // namespace

std::vector<FieldTableEntry> PoAutoReviewFields() {
  // The grid table is built only because ReviewTables fills both; the caller gets the header.
  std::vector<FieldTableEntry> t(kRCaption + 1), g(kRNumber + 1);
  ReviewTables(t.data(), g.data());
  return t;
}

// Returns 1 only after PoAutoReviewAccept has passed every order. Leaving with Esc, or a window
// that cannot be set up, gives 0, and PoAutoGenerate then writes no orders.
int PoAutoReview(PoAutoBlock* block) {
  ReviewScreen s;
  s.block = block;
  ReviewTables(s.header, s.grid);
  TagForm& form = s.form;
  form.controller = &s;
  PkSessionStart(&form);
  bool shown = false;
  const int* w = kPoAutoReviewWindow;
  // The grid begins below the two heading lines, at row 4. With window rows 4 to 20 its height
  // comes to 20 - 4 - 4 - 1 = 11.
  const int gridTop = kHeadingRow + 2;
  if (PkTemplateLoad(&form, s.header, kRCaption) &&
      PkGridDefine(&form, 1, s.grid, gridTop, 1, w[2] - w[0] - gridTop - 1, 78, 1) == 0) {
    ScreenColorsGet(form.window.colors, kColorsEntry);
    if (PkWindowOpen(&form.window, w[0], w[1], w[2], w[3], kPkFrameDouble, 1, 32, " Purchase Order Numbers ") == 0) {
      // Set as soon as the window is open, so that it is closed below even if PkWindowPrepare
      // fails.
      shown = true;
      std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kPoAutoReviewLayout);
      if (PkWindowPrepare(&form.window) == 0) {
        // Only orders per product rewrite the headings; otherwise those of the layout stand.
        if (s.PerProduct()) {
          PkWindowWrite(&form.window, kHeadingRow, kCodeColumn, -1, "Product");
          PkWindowWrite(&form.window, kHeadingRow + 1, kCodeColumn, -1, "Code   ");
          PkWindowWrite(&form.window, kHeadingRow, kNameColumn, -1, "Product");
          PkWindowWrite(&form.window, kHeadingRow + 1, kNameColumn, -1, "Description");
        }
        AutoPoOrder order{};
        for (int rc = AutoPoGetFirstOrder(s.S(), &order); rc == 0; rc = AutoPoGetNextOrder(s.S(), &order)) {
          s.orders.push_back(order);
          // The size is taken after the push, so rows are numbered from 1. The payload is the
          // deque's copy, as the local order is overwritten by the next read.
          PkGridRow* row = PkGridRowCreate(static_cast<uint32_t>(s.orders.size()), &s.orders.back());
          if (!row) {
            MsgShow(kMsgPoAutoNoMemory, kMsgOwnHelp);
            break;
          }
          PkGridRowAttach(s.grid, row, kPkAttachEnd);
        }
        char caption[64];
        std::snprintf(caption, sizeof caption, "%zu purchase orders to number", s.orders.size());
        PkFieldSet(s.header, kRCaption, caption);
        PkGridRedraw(s.grid);
        ScreenKeysInit(&form.keys, 0, 0);
        PkKeyUnbind(&form.keys, kPkKeyF4);
        ScreenKeyBindChecked(&form.keys, kPkKeyF10, &PoAutoReviewAccept, true, true, "Accept");
        PkKeyFinish(&form.keys);
        form.sections[1].rowShow = &ReviewRowShow;
        form.sections[1].rowLeave = &ReviewRowLeave;
        PkFormRun(&form);
      }
    }
  }
  if (shown) PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return s.accepted ? 1 : 0;
}
