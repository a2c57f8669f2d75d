// A page on a grid of characters: the text export, the HTML export and the
// preview all show this.
#include <algorithm>

#include "job.h"
#include "panelkit/frontend.h"

namespace rpi {

// The span is the wider of field and text, so a text longer than its field starts at its own
// column whatever the alignment. With column 10, width 20 and length 5, align -3 gives 25, -1
// gives 17 (15 / 2 rounds down to 7) and other values give 10.
int TextStart(const Item& item, int length) {
  int span = std::max<int>(item.width, length);
  switch (item.align) {
    case -3: return item.column + span - length;
    case -1: return item.column + (span - length) / 2;
    default: return item.column;
  }
}

namespace {

// Rows grow on demand and gaps fill with blanks, so callers need no page size. Cells above, left
// of or beyond the column limit are dropped, and a later character replaces an earlier one.
void Put(std::vector<std::string>& rows, int line, int column, char ch) {
  if (line < 0 || column < 0 || column >= rp::kRpMaxColumn) return;
  if (static_cast<int>(rows.size()) <= line) rows.resize(line + 1);
  std::string& r = rows[line];
  if (static_cast<int>(r.size()) <= column) r.resize(column + 1, ' ');
  r[column] = ch;
}

}  // namespace

std::vector<std::string> PageText(const std::vector<Item>& items) {
  std::vector<std::string> rows;
  // Frames and rules first, so that a text placed on one stays readable.
  for (const Item& it : items) {
    if (it.kind == ItemKind::kBox) {
      for (int c = it.column; c <= it.column2; ++c) {
        char edge = c == it.column || c == it.column2 ? '+' : '-';
        Put(rows, it.line, c, edge);
        Put(rows, it.line2, c, edge);
      }
      // The sides leave out both edge lines, which keeps the '+' corners; a box one line high gets
      // no sides.
      for (int l = it.line + 1; l < it.line2; ++l) {
        Put(rows, l, it.column, '|');
        Put(rows, l, it.column2, '|');
      }
    } else if (it.kind == ItemKind::kRule) {
      // column2 is exclusive here, unlike a box's, but at least one column is drawn, so a vertical
      // rule with equal columns still shows.
      for (int l = it.line; l <= it.line2; ++l)
        for (int c = it.column; c < std::max<int>(it.column2, it.column + 1); ++c) Put(rows, l, c, static_cast<char>(it.fill));
    }
  }
  for (const Item& it : items) {
    if (it.kind != ItemKind::kText) continue;
    int start = TextStart(it, static_cast<int>(it.text.size()));
    for (size_t i = 0; i < it.text.size(); ++i) Put(rows, it.line, start + static_cast<int>(i), it.text[i]);
  }
  for (std::string& r : rows) {
    size_t e = r.find_last_not_of(' ');
    r.resize(e == std::string::npos ? 0 : e + 1);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::string Utf8(const std::string& cp437) { return PkCp437ToUtf8(cp437); }

}  // namespace rpi
