// Painting a form: every defined section's fields, a grid's visible rows, and
// the cursor on the field being edited.
#include <algorithm>
#include <string>
#include <vector>

#include "form_state.h"

namespace pk {

void PaintForm(PkFormState* st) {
  TagForm* form = st->form;
  Win* w = WinOf(&form->window);
  if (!w) return;
  const uint8_t* col = w->colors;
  bool cursorSet = false;
  for (int si = 0; si < kPkSections; ++si) {
    SectionRt& s = st->sec[si];
    if (!s.defined) continue;
    auto paintRow = [&](PkGridRow* row, int baseRow, int baseCol, bool currentRow) {
      std::vector<FieldValue> empty;
      std::vector<FieldValue>* vals = &s.values;
      if (s.grid) {
        if (row) {
          row->values.resize(s.fields.size());
          vals = &row->values;
        } else {
          empty.resize(s.fields.size());
          vals = &empty;
        }
      } else {
        s.values.resize(s.fields.size());
      }
      for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < s.fields.size(); ++i) {
          FieldRt& f = s.fields[i];
          if ((pass == 0) != f.Hidden()) continue;
          int r = baseRow + f.row, c = baseCol + f.col;
          if (f.Hidden()) {
            // A field with no place of its own (0,0) was never shown: blanking
            // it would cut into the frame and its title.
            if (f.row || f.col) WinText(w, r, c, col[kPkColorText], "", f.pic.Columns());
            continue;
          }
          bool isCur = st->running && currentRow && st->curSec == si && st->curField == static_cast<int>(i);
          uint8_t attr = !f.Input() ? col[kPkColorText]
                         : isCur    ? col[kPkColorCurrent]
                         : (s.grid && !currentRow) ? col[kPkColorText]
                                                   : col[kPkColorField];
          std::string text;
          if (isCur && f.pic.kind != Picture::kChoice) {
            const FieldValue& v = (*vals)[i];
            text = !st->fresh ? st->edit : v.overlaid ? v.overlay : Shown(f, v);
            int cur = st->pos;
            const int columns = f.pic.Columns();
            if (columns < f.pic.width) {
              // Scrolled sideways so that the cursor stays in the field's columns.
              const int from = std::max(0, cur - (columns - 1));
              text = from < static_cast<int>(text.size()) ? text.substr(static_cast<size_t>(from)) : std::string();
              cur -= from;
            } else if (static_cast<int>(text.size()) > f.pic.width) {
              // Typed past the width: the end of the text shows, where the cursor is.
              const int past = static_cast<int>(text.size()) - f.pic.width;
              text.erase(0, past);
              cur = std::max(0, cur - past);
            }
            text.resize(static_cast<size_t>(columns), ' ');
            if (st->fresh && f.pic.kind == Picture::kNumber) {
              // A number shows right-aligned until the first key; the cursor
              // waits at its first digit.
              size_t b = text.find_first_not_of(' ');
              cur = b == std::string::npos ? 0 : static_cast<int>(b);
            }
            PkCursorSet(w->top + r, w->left + c + std::min(cur, std::max(0, columns - 1)), true);
            cursorSet = true;
          } else {
            const FieldValue& v = (*vals)[i];
            text = v.overlaid ? v.overlay : Shown(f, v);
            if (isCur) {
              PkCursorSet(w->top + r, w->left + c, true);
              cursorSet = true;
            }
          }
          if (f.pic.secret)
            for (char& ch : text)
              if (ch != ' ') ch = '*';
          WinText(w, r, c, attr, text, f.pic.Columns());
        }
      }
    };
    if (!s.grid) {
      paintRow(nullptr, 0, 0, true);
      continue;
    }
    // The rows are blanked inside the frame only, and as far as any column
    // reaches, whatever width the grid was given: a row emptied keeps nothing.
    const int inner = w->frame ? 1 : 0;
    int right = s.width > 0 ? s.left + s.width : w->cols;
    for (const FieldRt& f : s.fields) right = std::max(right, s.left + f.col + f.pic.Columns());
    right = std::min(right, w->cols - inner);
    const int left = std::max(s.left, inner);
    WinFill(w, s.top, left, s.height, right - left, ' ', col[kPkColorText]);
    int vis = s.Visible();
    for (int i = 0; i < vis; ++i) {
      PkGridRow* row = s.RowAt(s.first + i);
      if (!row) break;
      paintRow(row, s.top + i * s.lineRows, s.left, row == s.current);
    }
  }
  if (st->running && !cursorSet) {
    int r, c;
    CursorPlaced(&r, &c);
    PkCursorSet(r, c, false);
  }
}

}  // namespace pk
