// Grid areas of a window and its output setting: cells put by row and
// column number into a rectangle of the window, kept as text so that a
// scroll or a redraw after the window was prepared again needs nothing of the
// screen that put them.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "internal.h"

namespace pk {
namespace {

// Finds the area as it stands, without running the draws put off on the window; AreaNow is the
// variant that runs them first. The pointer leads into w->areas, so it must not be kept across
// PkAreaDefine, which removes and appends entries.
Area* AreaOf(const PkWindowBlock* window, int number) {
  Win* w = WinOf(window);
  if (!w) return nullptr;
  for (Area& a : w->areas)
    if (a.number == number) return &a;
  return nullptr;
}

// The area as it stands once the draws put off on its window have run.
Area* AreaNow(const PkWindowBlock* window, int number) {
  Win* w = WinOf(window);
  if (!w) return nullptr;
  // These run before the search, so the pointer returned is taken after whatever they do to the
  // list of areas.
  if (!w->later.empty()) DrawsRunAreas(w);
  for (Area& a : w->areas)
    if (a.number == number) return &a;
  return nullptr;
}

// The output setting wins when there is one. 0 is a usable attribute, so "not set" is -1 and the
// test is >= 0.
uint8_t Plain(const Win* w) { return static_cast<uint8_t>(w->output >= 0 ? w->output : w->colors[kPkColorText]); }

// Paints one whole line of the area from its kept text; r must lie in 0..rows-1. A focus of -1
// matches no line, so all are then plain.
void DrawRow(Win* w, const Area& a, int r) {
  const uint8_t attr = r == a.focus ? w->colors[kPkColorCurrent] : Plain(w);
  WinText(w, a.row + r, a.col, attr, a.text[r], a.cols);
}

}  // namespace
}  // namespace pk

using pk::Area;
using pk::AreaNow;
using pk::AreaOf;

int PkWindowOutputGet(const PkWindowBlock* window) {
  const pk::Win* w = pk::WinOf(window);
  return w ? w->output : -1;
}

int PkWindowOutputSet(PkWindowBlock* window, int attribute) {
  pk::Win* w = pk::WinOf(window);
  if (!w) return -1;
  // Plain reads the setting at the time of drawing, so draws put off earlier must run before it
  // changes or they would take the new colour.
  if (!w->later.empty()) pk::DrawsRunAreas(w);
  w->output = attribute < 0 ? -1 : attribute & 0xFF;
  return 0;
}

// Defining a number again replaces that area, with its text, focus and hold. Nothing is painted
// here.
int PkAreaDefine(PkWindowBlock* window, int area, int row, int column, int rows, int columns) {
  pk::Win* w = pk::WinOf(window);
  if (!w || area < 1 || rows < 1 || columns < 1) return -1;
  if (!w->later.empty()) pk::DrawsRunAreas(w);
  Area a;
  a.number = area;
  a.row = row;
  a.col = column;
  a.rows = rows;
  a.cols = columns;
  a.text.assign(rows, std::string(columns, ' '));
  PkLayout layout;
  if (!w->layout.empty() && pk::LayoutFind(w->layout, &layout))
    for (const PkLayoutColumn& c : layout.columns) {
      // Column numbers count from 1: number 3 on an empty list grows it to three entries and fills
      // index 2.
      if (static_cast<int>(a.columns.size()) < c.number) a.columns.resize(c.number);
      a.columns[c.number - 1] = {c.row, c.col, c.width};
    }
  w->areas.erase(std::remove_if(w->areas.begin(), w->areas.end(), [&](const Area& o) { return o.number == area; }),
                 w->areas.end());
  w->areas.push_back(a);
  return 0;
}

int PkAreaRows(const PkWindowBlock* window, int area) {
  const Area* a = AreaOf(window, area);
  return a ? a->rows : -1;
}

// Cells put off earlier are placed by the old column entry, because AreaNow runs them before the
// entry changes.
int PkAreaColumnSet(PkWindowBlock* window, int area, int number, int rowBelow, int column, int width) {
  Area* a = AreaNow(window, area);
  if (!a || number < 1 || rowBelow < 0 || width < 1) return -1;
  if (static_cast<int>(a->columns.size()) < number) a->columns.resize(number);
  a->columns[number - 1] = {rowBelow, column, width};
  return 0;
}

namespace {
// The cell's row in the area and its column entry; null when it lies outside.
const pk::AreaColumn* Cell(const Area* a, int row, int number, int* at) {
  if (!a || number < 1 || number > static_cast<int>(a->columns.size())) return nullptr;
  const pk::AreaColumn& c = a->columns[number - 1];
  *at = row + c.row;
  if (c.width < 1 || row < 0 || *at >= a->rows || c.col >= a->cols) return nullptr;
  return &c;
}
}  // namespace

int PkAreaCellPut(PkWindowBlock* window, int area, int row, int number, const char* text) {
  Area* a = AreaNow(window, area);
  int at = 0;
  const pk::AreaColumn* c = Cell(a, row, number, &at);
  if (!c) return -1;
  std::string cell = text ? text : "";
  cell.resize(c->width, ' ');
  for (char& ch : cell)
    if (ch == '\0') ch = ' ';
  // Cut at the area's right edge: column 36, width 10 in 40 columns replaces 4 characters. As many
  // go in as come out, so the line keeps its length.
  a->text[at].replace(c->col, std::min<size_t>(cell.size(), a->cols - c->col), cell, 0,
                      std::min<size_t>(cell.size(), a->cols - c->col));
  if (a->held > 0) {
    // The text is already stored; under a hold the line is just marked, and PkAreaHold paints it
    // once on release.
    a->stale.resize(size_t(a->rows));
    a->stale[size_t(at)] = true;
  } else {
    pk::DrawRow(pk::WinOf(window), *a, at);
  }
  return 0;
}

int PkAreaHold(PkWindowBlock* window, int area, bool hold) {
  Area* a = AreaNow(window, area);
  if (!a) return -1;
  if (hold) {
    ++a->held;
    return 0;
  }
  // Holds nest: going from 2 to 1 paints nothing, from 1 to 0 paints the marked lines.
  if (a->held > 0 && --a->held > 0) return 0;
  pk::Win* w = pk::WinOf(window);
  for (size_t r = 0; r < a->stale.size(); ++r)
    if (a->stale[r] && int(r) < a->rows) pk::DrawRow(w, *a, int(r));
  a->stale.clear();
  return 0;
}

// An empty string means there is no such cell; a blank cell gives spaces. The text is shorter than
// the width where the area's edge cuts it.
std::string PkAreaCellText(const PkWindowBlock* window, int area, int row, int number) {
  const Area* a = AreaNow(window, area);
  int at = 0;
  const pk::AreaColumn* c = Cell(a, row, number, &at);
  return c ? a->text[at].substr(c->col, c->width) : std::string();
}

int PkAreaClear(PkWindowBlock* window, int area) {
  Area* a = AreaNow(window, area);
  if (!a) return -1;
  for (std::string& r : a->text) r.assign(a->cols, ' ');
  return PkAreaRedraw(window, area);
}

int PkAreaFocus(PkWindowBlock* window, int area, int row) {
  Area* a = AreaNow(window, area);
  if (!a || row >= a->rows) return -1;
  // A negative row takes the focus away. The full redraw also repaints the line that had it.
  a->focus = row < 0 ? -1 : row;
  return PkAreaRedraw(window, area);
}

int PkAreaFocusRow(const PkWindowBlock* window, int area) {
  const Area* a = AreaOf(window, area);
  return a ? a->focus : -1;
}

int PkAreaScroll(PkWindowBlock* window, int area, int rows) {
  Area* a = AreaNow(window, area);
  if (!a) return -1;
  const int n = std::min(std::abs(rows), a->rows);
  const std::string blank(a->cols, ' ');
  if (rows > 0) {
    a->text.erase(a->text.begin(), a->text.begin() + n);
    a->text.insert(a->text.end(), n, blank);
  } else if (rows < 0) {
    a->text.erase(a->text.end() - n, a->text.end());
    a->text.insert(a->text.begin(), n, blank);
  }
  return PkAreaRedraw(window, area);
}

int PkAreaColumn(PkWindowBlock* window, int area, int number) {
  Area* a = AreaOf(window, area);
  if (!a || number < 0) return -1;
  a->column = number;
  return 0;
}

int PkAreaColumnOf(const PkWindowBlock* window, int area) {
  const Area* a = AreaOf(window, area);
  return a ? a->column : -1;
}

int PkAreaRedraw(PkWindowBlock* window, int area) {
  pk::Win* w = pk::WinOf(window);
  Area* a = AreaNow(window, area);
  if (!w || !a) return -1;
  // Painted from the kept text even while the area is held.
  for (int r = 0; r < a->rows; ++r) pk::DrawRow(w, *a, r);
  return 0;
}
