// The totals strip and the line grid of the document window.
#include "docs/doc_strip.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "docs/doc_session.h"
#include "panelkit/messages.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr int kStripTables = 6;

// Per table (kinds 1, 2, 3, 4 and 18, 5, 7): help and state of each cell.
struct CellVariants {
  int column;
  const char* format;
  int16_t help[kStripTables];
  uint8_t state[kStripTables];
};
constexpr CellVariants kCells[kDocStripCells] = {
    {1, "%13.2f", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},                     // subtotal
    {15, "%11.2f", {0, 0, 0, 1229, 1230, 0}, {2, 2, 2, 0, 0, 2}},              // freight
    {15, "%11.2f", {995, 996, 997, 994, 998, 245}, {0, 0, 0, 0, 0, 0}},        // first tax
    {15, "%11.2f", {0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2}},                    // total
    {28, "%13.2f", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},                    // total, as the footer shows it
    {42, "%11.2f", {0, 0, 0, 246, 0, 246}, {0, 2, 0, 0, 2, 0}},                // advance payment
    {55, "%-10s", {0, 0, 0, 247, 0, 247}, {0, 2, 0, 0, 2, 0}},                 // its reference
    {66, "%13.2f", {0, 0, 0, 0, 0, 0}, {1, 2, 1, 1, 2, 1}},                    // total less advance
};

struct StripTables {
  DocStripCell table[kStripTables][kDocStripCells + 1]{};
  StripTables() {
    for (int t = 0; t < kStripTables; ++t)
      for (int c = 0; c < kDocStripCells; ++c) {
        DocStripCell& cell = table[t][c];
        cell.number = static_cast<int16_t>(c + 1);
        cell.row = kDocStripRow;
        cell.column = static_cast<int16_t>(kCells[c].column);
        std::snprintf(cell.format, sizeof cell.format, "%s", kCells[c].format);
        cell.help = kCells[c].help[t];
        cell.state = kCells[c].state[t];
      }
  }
};

int TableIndex(int kind) {
  switch (kind) {
    case kDocPurchaseOrder: return 0;
    case kDocReceiving: return 1;
    case kDocPurchaseReturn: return 2;
    case kDocInvoice:
    case kDocQuote: return 3;
    case kDocSalesReturn: return 4;
    default: return 5;
  }
}

double CellValue(int cell, const TagBiPoHeader& h) {
  switch (cell) {
    case 1: return h.subtotal;
    case 2: return h.freight;
    case 3: return h.tax1.amount;
    case 4:
    case 5: return h.total;  // net to pay is the last cell, on the kinds with an advance
    case 6: return h.advPayment;
    default: return h.total - h.advPayment;
  }
}

// Where the cell stands: the window layout's place for it, else the table's.
void CellPlace(const PkLayout& layout, const DocStripCell& cell, int* row, int* column) {
  *row = cell.row;
  *column = cell.column;
  for (const PkLayoutField& f : layout.fields)
    if (f.number == cell.number) {
      *row = f.row;
      *column = f.col;
    }
}

constexpr int kColItem = 1, kColDescription = 2, kColDescriptionAgain = 3, kColOrdered = 4, kColShipped = 5,
              kColBackOrdered = 6, kColPrice = 7, kColDiscount = 8, kColAmount = 9;

bool LineKindWithoutQuantities(int lineKind) {
  return lineKind == kLineCode || lineKind == kLineDescription || lineKind == kLineMessage || lineKind == kLineHidden;
}

// Kinds whose grid keeps only one quantity and one description.
bool ReturnOrRecurring(int kind) {
  return kind == kDocPurchaseReturn || kind == kDocSalesReturn || kind == kDocRecurringInvoice;
}

std::string Cut(const char* text, size_t size, size_t width) {
  return std::string(text, strnlen(text, std::min(size, width)));
}

// The window's layout, parsed once for its resource and folder: the strip is
// shown again at every change of a row.
const PkLayout& StripLayout(const char* resource) {
  static std::string folder, name;
  static PkLayout layout;
  const std::string now = PkResourceFolder();
  if (name != resource || folder != now) {
    layout = PkLayout{};
    if (!PkLayoutGet(resource, &layout)) layout = PkLayout{};
    name = resource;
    folder = now;
  }
  return layout;
}

}  // namespace

const DocStripCell* DocStripTable(int kind) {
  static const StripTables tables;
  return tables.table[TableIndex(kind)];
}

namespace {

// What the strip shows, taken when it is asked for; the cells it writes lead.
struct StripDraw {
  int32_t kind;
  int16_t row[kDocStripCells];
  int16_t column[kDocStripCells];
  int8_t shown[kDocStripCells];  // per cell of the kind's table: kNotShown, kNumber or kReference
  uint8_t cells;                 // cells of the table
  uint8_t attribute;
  uint8_t reserved[2];
  double value[kDocStripCells];
  char advRef[sizeof TagBiPoHeader::advRef + 1];
};
constexpr size_t kStripCover = offsetof(StripDraw, reserved);
constexpr int8_t kNotShown = 0, kNumber = 1, kReference = 2;

void StripDrawNow(PkWindowBlock* window, const void* state) {
  const StripDraw& d = *static_cast<const StripDraw*>(state);
  const DocStripCell* cells = DocStripTable(d.kind);
  // Each shown cell's text is at least as wide as its picture, so it covers
  // the cell whole; only the cells left unfilled are cleared.
  char texts[kDocStripCells][64];
  bool covered[kDocStripCells] = {};
  for (int i = 0; i < d.cells; ++i) {
    if (d.shown[i] == kNotShown) continue;
    if (d.shown[i] == kReference) std::snprintf(texts[i], sizeof texts[i], "%-10s", d.advRef);
    else PkNumberFormatPicture(d.value[i], cells[i].format, texts[i], sizeof texts[i]);
    covered[i] = std::strlen(texts[i]) >= size_t(PkFormatWidth(cells[i].format));
  }
  // A value from the last document never stays in a cell left unfilled now.
  for (int i = 0; i < d.cells; ++i)
    if (!covered[i])
      PkWindowWrite(window, d.row[i], d.column[i], d.attribute,
                    std::string(PkFormatWidth(cells[i].format), ' ').c_str());
  for (int i = 0; i < d.cells; ++i)
    if (d.shown[i] != kNotShown) PkWindowWrite(window, d.row[i], d.column[i], d.attribute, texts[i]);
}

}  // namespace

void DocTotalsStripShow(int kind, const TagBiPoHeader* header, PkWindowBlock* window, int serviceLayout) {
  const DocStripCell* cells = DocStripTable(kind);
  static const PkLayout none;
  const PkLayout& layout = window->resource[0] ? StripLayout(window->resource) : none;
  const bool freightShown =
      (kind == kDocInvoice || kind == kDocSalesReturn || kind == kDocRecurringInvoice || kind == kDocQuote) &&
      !serviceLayout;
  StripDraw d{};
  d.kind = kind;
  d.attribute = window->colors[kPkColorField];
  int firstRow = kDocStripRow, lastRow = kDocStripRow;
  while (d.cells < kDocStripCells && cells[d.cells].number) {
    const int i = d.cells++;
    int row, column;
    CellPlace(layout, cells[i], &row, &column);
    d.row[i] = static_cast<int16_t>(row);
    d.column[i] = static_cast<int16_t>(column);
    firstRow = std::min(firstRow, row);
    lastRow = std::max(lastRow, row);
  }
  for (int i = 0; i < d.cells; ++i) {
    const DocStripCell& cell = cells[i];
    if (cell.state == kStripHidden) continue;
    const int n = cell.number;
    if (n == 2 && !freightShown) continue;
    if (n == 3 && kind == kDocRecurringInvoice) break;
    if (n >= 6 && (kind == kDocPurchaseOrder || kind == kDocPurchaseReturn)) break;
    if (n == 7) {
      d.shown[i] = kReference;
      std::memcpy(d.advRef, header->advRef, sizeof header->advRef);
      if (PkTextIsBlank(d.advRef)) TextBlankFill(d.advRef, sizeof d.advRef);
    } else {
      d.shown[i] = kNumber;
      d.value[i] = CellValue(n, *header);
    }
  }
  // Each row typed changes the strip two or three times; only the last is
  // ever seen.
  PkWindowDrawLater(window, firstRow, lastRow, false, &StripDrawNow, &d, sizeof d, kStripCover);
}

void DocGridCellShow(PkWindowBlock* window, int row, int column, int decimals, int width, const double* value,
                     bool blank, const char* text) {
  const double v = value && !PkIsZero(*value, decimals) ? *value : 0.0;
  std::string cell(width > 1 ? width - 1 : 0, ' ');
  if (text && !PkTextIsBlank(text)) {
    cell = text;
  } else if (!blank) {
    char number[48];
    PkNumberFormat(v, decimals, 0, number, sizeof number);
    cell = number;
  }
  char aligned[96];
  PkTextCopy(aligned, sizeof aligned, cell.c_str());
  PkTextRightJustify(aligned, std::min<int>(width, sizeof aligned - 1));
  PkAreaCellPut(window, kDocGridArea, row, column, aligned);
}

int TextBlankFill(char* text, int width) {
  if (PkTextIsBlank(text) && width > 0) {
    std::memset(text, ' ', width - 1);
    text[width - 1] = '\0';
  }
  return 0;
}

void DocGridLineShow(int kind, int index, int serviceLayout, TagBiPoDetail* line, PkWindowBlock* window) {
  if (!window || !window->id) return;
  // Nothing but the line's cells is written meanwhile: each row drawn once.
  struct Held {
    PkWindowBlock* window;
    explicit Held(PkWindowBlock* w) : window(w) { PkAreaHold(window, kDocGridArea, true); }
    ~Held() { PkAreaHold(window, kDocGridArea, false); }
  } held(window);
  if (line->LineKind == 0 || line->LineKind == ' ') line->LineKind = kLineProduct;
  const int row = 2 * index;
  const int lk = line->LineKind;
  const bool noItem = PkTextIsBlank(Cut(line->ItemCode, sizeof line->ItemCode, sizeof line->ItemCode).c_str());
  const bool noQuantities = LineKindWithoutQuantities(lk) || noItem;
  const bool servicesLayout = serviceLayout && kind == kDocInvoice;
  const bool oneQuantity = ReturnOrRecurring(kind);
  // A cell is written whole: only those this line leaves out are cleared.
  for (int c : {kColDescriptionAgain, kColOrdered, kColShipped, kColBackOrdered}) {
    const bool shown = c == kColOrdered ? !servicesLayout
                       : c == kColBackOrdered ? !oneQuantity && !servicesLayout
                                              : !oneQuantity;
    if (!shown) PkAreaCellPut(window, kDocGridArea, row, c, "");
  }

  PkAreaCellPut(window, kDocGridArea, row, kColItem,
                Cut(line->ItemCode, sizeof line->ItemCode, sizeof line->ItemCode).c_str());
  const size_t descWidth = LineKindWithoutQuantities(lk) ? 41 : 31;
  const std::string desc = Cut(line->Description, sizeof line->Description, descWidth);
  PkAreaCellPut(window, kDocGridArea, row, kColDescription, desc.c_str());
  if (!oneQuantity) PkAreaCellPut(window, kDocGridArea, row, kColDescriptionAgain, desc.c_str());

  const int fraction = DocKindIsPurchase(kind) ? line->BuyFraction : line->SellFraction;
  auto quantity = [&](int column, double units, bool blank) {
    char text[32] = {};
    if (!blank) PkQtyFormat(units, fraction, "%11.4fF", text, sizeof text);
    DocGridCellShow(window, row, column, 4, 12, &units, blank, blank ? nullptr : text);
  };
  const bool laterQuantitiesBlank = noQuantities || line->DocType == kDocTypeReturn;
  if (!servicesLayout) quantity(kColOrdered, line->QtyOrdered, noQuantities);
  if (!oneQuantity) {
    quantity(kColShipped, line->QtyShipped, laterQuantitiesBlank);
    if (!servicesLayout) quantity(kColBackOrdered, line->QtyBackOrdered, laterQuantitiesBlank);
  }
  DocGridCellShow(window, row, kColPrice, 4, 13, &line->UnitPrice, noQuantities, nullptr);
  const double discount = line->DiscountPct;
  DocGridCellShow(window, row, kColDiscount, 3, 8, &discount, noQuantities, nullptr);
  const bool amountBlank = noItem || (LineKindWithoutQuantities(lk) && lk != kLineCode);
  DocGridCellShow(window, row, kColAmount, 2, 13, &line->ExtendedAmount, amountBlank, nullptr);
}

namespace {

// A grid line to draw, taken when it is asked for; the cells it writes lead.
struct GridLineDraw {
  int32_t kind;
  int32_t index;
  int32_t serviceLayout;
  TagBiPoDetail line;
};
constexpr size_t kGridLineCover = offsetof(GridLineDraw, line);

void GridLineDrawNow(PkWindowBlock* window, const void* state) {
  GridLineDraw d;
  std::memcpy(&d, state, sizeof d);
  DocGridLineShow(d.kind, d.index, d.serviceLayout, &d.line, window);
}

}  // namespace

void DocGridLineShowLater(int kind, int index, int serviceLayout, const TagBiPoDetail& line, PkWindowBlock* window) {
  GridLineDraw d{};
  d.kind = kind;
  d.index = index;
  d.serviceLayout = serviceLayout;
  d.line = line;
  // Any write to the window runs it first: the fields of the row being
  // edited stand over the grid.
  PkWindowDrawLater(window, 0, PkWindowRows(window) + 1, true, &GridLineDrawNow, &d, sizeof d, kGridLineCover);
}

int32_t DocGridColumnNine(TagForm* form) {
  if (DocWindow* w = DocWindowOf(form)) PkAreaColumn(&w->form.window, kDocGridArea, 9);
  return 1;
}
