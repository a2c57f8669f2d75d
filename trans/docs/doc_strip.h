// What the document window shows beside the page being edited: the totals
// strip on row 21 and the line grid, where each document line takes two
// rows. The pages and the document loop redraw them whenever a value changes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "panelkit/panelkit.h"
#include "records/doc_record.h"

inline constexpr int kDocStripRow = 21;
inline constexpr int kDocStripCells = 8;

// Cell states: an input cell, a display cell, a hidden cell.
inline constexpr uint8_t kStripInput = 0;
inline constexpr uint8_t kStripDisplay = 1;
inline constexpr uint8_t kStripHidden = 2;

#pragma pack(push, 1)
// One cell of the strip, in the form the footer page takes as its field table.
struct DocStripCell {
  int16_t number;
  int16_t row;
  int16_t column;
  char format[21];
  int16_t help;
  int16_t flags;
  uint8_t state;
  uint8_t reserved[20];
};
#pragma pack(pop)
static_assert(sizeof(DocStripCell) == 52);
static_assert(offsetof(DocStripCell, format) == 6 && offsetof(DocStripCell, state) == 31);

// The kind's eight cells and the empty cell after them; kinds 4 and 18 share
// one table, 7 and any other kind take the last.
const DocStripCell* DocStripTable(int kind);

// Draws the strip from the header. serviceLayout: invoices show no freight.
void DocTotalsStripShow(int kind, const TagBiPoHeader* header, PkWindowBlock* window, int serviceLayout);
// Draws the line into visible grid line index (rows 2 x index and the one
// below). A line kind of 0 or blank is first set to 1.
void DocGridLineShow(int kind, int index, int serviceLayout, TagBiPoDetail* line, PkWindowBlock* window);
// The same, put off until the window is next looked at or written to (the
// line as it is now); asked again for the same line index, only the last is
// drawn.
void DocGridLineShowLater(int kind, int index, int serviceLayout, const TagBiPoDetail& line, PkWindowBlock* window);
// One numeric cell of grid row row: the text when given and not blank, else
// the value with its decimals unless blank is asked, right-aligned in width.
void DocGridCellShow(PkWindowBlock* window, int row, int column, int decimals, int width, const double* value,
                     bool blank, const char* text);
// A blank text becomes width - 1 blanks. Returns 0.
int TextBlankFill(char* text, int width);
// Lines-page callback: the grid's current column becomes 9. Returns 1.
int32_t DocGridColumnNine(TagForm* form);
