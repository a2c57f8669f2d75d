// The note window: a multi-line edit area in a framed window.
#include "panelkit/notewindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "panelkit/keys.h"
#include "panelkit/panelkit.h"

namespace {

// A place in the text, counted from zero. The line decides before the column, so {1,40} comes
// before {2,0}; SelectionRange relies on this order.
struct Pos {
  int line = 0, column = 0;
  bool operator<(const Pos& o) const { return line != o.line ? line < o.line : column < o.column; }
  bool operator==(const Pos& o) const { return line == o.line && column == o.column; }
};

struct Snapshot {
  std::vector<std::string> lines;
  Pos caret;
};

constexpr int32_t kCtrlZ = 26;

}  // namespace

// lines holds at least one string, without line ends, and the caret stands inside it. Edits must
// keep both rules, because the methods index lines[caret.line] unchecked.
struct PkNoteWindow {
  PkNoteBlock block;
  std::string fileName;
  PkWindowBlock window{};
  bool open = false;
  bool running = false;
  std::vector<std::string> lines{std::string()};
  Pos caret;
  Pos anchor;           // the other end of the selection
  bool selecting = false;
  int top = 0, first = 0;  // first visible line and column
  bool changed = false;
  bool hasUndo = false;
  Snapshot undo;

  int Rows() const { return block.bottom - block.top - 1; }
  int Columns() const { return block.right - block.left - 1; }

  bool HasSelection() const { return selecting && !(anchor == caret); }
  void SelectionRange(Pos* from, Pos* to) const {
    *from = std::min(anchor, caret);
    *to = std::max(anchor, caret);
  }

  // Copies all the lines, so it must run before the edit it should take back. It overwrites the
  // earlier snapshot: there is one step of undo.
  void Remember() {
    undo.lines = lines;
    undo.caret = caret;
    hasUndo = true;
  }

  // Removes the text up to, but not including, to; from must not come after it. Erasing {0,1} to
  // {1,2} in "abc", "def" leaves "af". Both pieces are copied first, since the erase may remove
  // the line that holds the tail.
  void EraseRange(const Pos& from, const Pos& to) {
    std::string head = lines[from.line].substr(0, static_cast<size_t>(from.column));
    std::string tail = lines[to.line].substr(static_cast<size_t>(to.column));
    lines.erase(lines.begin() + from.line + 1, lines.begin() + to.line + 1);
    lines[from.line] = head + tail;
    caret = from;
  }

  void DeleteSelection() {
    Pos from, to;
    SelectionRange(&from, &to);
    EraseRange(from, to);
    selecting = false;
  }

  void InsertText(const std::string& text) {
    std::vector<std::string> parts{std::string()};
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      // The '\r' of a "\r\n" pair is dropped and the '\n' then splits the line; a '\r' anywhere
      // else stays as a character.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      if (c == '\n') {
        parts.emplace_back();
        continue;
      }
      parts.back() += c;
    }
    // The text behind the caret is cut off and put back after the last inserted part, leaving the
    // caret between the two. cur must not be used after the insert below, which may move the
    // strings.
    std::string& cur = lines[caret.line];
    std::string tail = cur.substr(static_cast<size_t>(caret.column));
    cur.resize(static_cast<size_t>(caret.column));
    cur += parts[0];
    if (parts.size() == 1) {
      caret.column = static_cast<int>(cur.size());
      cur += tail;
      return;
    }
    std::vector<std::string> rest(parts.begin() + 1, parts.end());
    caret.line += static_cast<int>(rest.size());
    caret.column = static_cast<int>(rest.back().size());
    rest.back() += tail;
    lines.insert(lines.begin() + (caret.line - static_cast<int>(rest.size()) + 1), rest.begin(), rest.end());
  }

  // An edit: the selection goes, the text comes in.
  void Replace(const std::string& text, bool undoable) {
    // Taken before the selection goes, so one undo restores it and removes the new text together.
    // When undoable is false the older snapshot stays, and a later undo goes back past this change
    // too.
    if (undoable) Remember();
    if (HasSelection()) DeleteSelection();
    // An empty selection is dropped as well; otherwise the caret would move off the anchor and the
    // inserted text would become selected.
    selecting = false;
    InsertText(text);
    changed = true;
  }

  void ClampCaret() {
    caret.line = std::clamp(caret.line, 0, static_cast<int>(lines.size()) - 1);
    caret.column = std::clamp(caret.column, 0, static_cast<int>(lines[caret.line].size()));
  }

  // Vertical moves may step outside the text until ClampCaret brings them back. A column cut by a
  // short line is not restored: from column 30 through a line of 10 characters the caret goes on
  // at 10.
  void Move(int32_t key) {
    const int rows = std::max(1, Rows());
    switch (key) {
      case kPkKeyUp:
      case kPkKeyShiftUp: --caret.line; break;
      case kPkKeyDown:
      case kPkKeyShiftDown: ++caret.line; break;
      case kPkKeyLeft:
      case kPkKeyShiftLeft:
        if (caret.column > 0) {
          --caret.column;
        } else if (caret.line > 0) {
          --caret.line;
          caret.column = static_cast<int>(lines[caret.line].size());
        }
        break;
      case kPkKeyRight:
      case kPkKeyShiftRight:
        if (caret.column < static_cast<int>(lines[caret.line].size())) {
          ++caret.column;
        } else if (caret.line + 1 < static_cast<int>(lines.size())) {
          ++caret.line;
          caret.column = 0;
        }
        break;
      case kPkKeyHome: caret.column = 0; break;
      case kPkKeyEnd: caret.column = static_cast<int>(lines[caret.line].size()); break;
      case kPkKeyPgUp: caret.line -= rows; break;
      case kPkKeyPgDn: caret.line += rows; break;
      case kPkKeyCtrlHome: caret = Pos{}; break;
      case kPkKeyCtrlEnd:
        caret.line = static_cast<int>(lines.size()) - 1;
        caret.column = static_cast<int>(lines[caret.line].size());
        break;
      default: break;
    }
    ClampCaret();
  }

  static bool IsShiftMove(int32_t key) {
    return key == kPkKeyShiftUp || key == kPkKeyShiftDown || key == kPkKeyShiftLeft || key == kPkKeyShiftRight;
  }
  static bool IsMove(int32_t key) {
    return IsShiftMove(key) || key == kPkKeyUp || key == kPkKeyDown || key == kPkKeyLeft || key == kPkKeyRight ||
           key == kPkKeyHome || key == kPkKeyEnd || key == kPkKeyPgUp || key == kPkKeyPgDn ||
           key == kPkKeyCtrlHome || key == kPkKeyCtrlEnd;
  }

  void EditKey(int32_t key) {
    if (IsMove(key)) {
      if (IsShiftMove(key)) {
        // The anchor is set before the first move and later shift moves keep it, so the selection
        // can grow or shrink on either side.
        if (!selecting) {
          selecting = true;
          anchor = caret;
        }
      } else {
        selecting = false;
      }
      Move(key);
      return;
    }
    if (key == kCtrlZ || key == kPkKeyAltBackspace) {
      PkNoteWindowUndo(this);
      return;
    }
    if (key == kPkKeyEnter) {
      Replace("\r\n", true);
      return;
    }
    if (key == kPkKeyBackspace || key == kPkKeyDel) {
      if (HasSelection()) {
        Remember();
        DeleteSelection();
        changed = true;
        return;
      }
      selecting = false;
      Pos from = caret, to = caret;
      if (key == kPkKeyBackspace) {
        if (caret.column > 0) {
          from.column = caret.column - 1;
        } else if (caret.line > 0) {
          from.line = caret.line - 1;
          from.column = static_cast<int>(lines[from.line].size());
        } else {
          return;
        }
      } else {
        if (caret.column < static_cast<int>(lines[caret.line].size())) {
          to.column = caret.column + 1;
        } else if (caret.line + 1 < static_cast<int>(lines.size())) {
          to.line = caret.line + 1;
          to.column = 0;
        } else {
          return;
        }
      }
      // Comes after the returns for the two ends of the text, so a key that erases nothing does
      // not overwrite the undo snapshot.
      Remember();
      EraseRange(from, to);
      changed = true;
      return;
    }
    if (key >= 32 && key <= 255 && key != 127) {
      Replace(std::string(1, static_cast<char>(key)), true);
      return;
    }
    PkBeep();
  }

  void Scroll() {
    const int rows = std::max(1, Rows()), cols = std::max(1, Columns());
    if (caret.line < top) top = caret.line;
    if (caret.line >= top + rows) top = caret.line - rows + 1;
    if (caret.column < first) first = caret.column;
    if (caret.column >= first + cols) first = caret.column - cols + 1;
  }

  void Draw() {
    // Does nothing while closed, so the calls that change the text can end with Draw whether or
    // not the window is shown.
    if (!open) return;
    Scroll();
    const int rows = Rows(), cols = Columns();
    const uint8_t text = window.colors[kPkColorText] ? window.colors[kPkColorText] : 0x07;
    const uint8_t marked = window.colors[kPkColorCurrent] ? window.colors[kPkColorCurrent] : 0x70;
    Pos from, to;
    const bool sel = HasSelection();
    if (sel) SelectionRange(&from, &to);
    for (int r = 0; r < rows; ++r) {
      const int n = top + r;
      std::string cells(static_cast<size_t>(cols), ' ');
      if (n < static_cast<int>(lines.size())) {
        const std::string& l = lines[n];
        for (int c = 0; c < cols && first + c < static_cast<int>(l.size()); ++c) cells[c] = l[first + c];
      }
      PkWindowWrite(&window, r + 1, 1, text, cells.c_str());
      if (!sel || n < from.line || n > to.line) continue;
      // The selected part of the row, with the line end as one cell.
      const int len = n < static_cast<int>(lines.size()) ? static_cast<int>(lines[n].size()) : 0;
      const int a = n == from.line ? from.column : 0;
      const int b = n == to.line ? to.column : len + 1;
      for (int c = std::max(a, first); c < b && c - first < cols; ++c) {
        char one[2] = {cells[c - first], 0};
        if (!one[0]) one[0] = ' ';
        PkWindowWrite(&window, r + 1, 1 + c - first, marked, one);
      }
    }
    PkCursorSet(block.top + 1 + (caret.line - top), block.left + 1 + (caret.column - first), true);
    PkKeyBarShow(block.keys);
  }
};

// Makes a window that is not open yet, or returns null when the frame leaves the screen or has no
// room for a cell inside. The caller frees it with PkNoteWindowDestroy.
PkNoteWindow* PkNoteWindowCreate(const PkNoteBlock& block) {
  if (block.top < 0 || block.left < 0 || block.bottom >= kPkScreenRows || block.right >= kPkScreenColumns ||
      block.bottom - block.top < 2 || block.right - block.left < 2)
    return nullptr;
  auto* note = new PkNoteWindow;
  note->block = block;
  note->fileName = block.fileName ? block.fileName : "";
  // The name is copied above, so the caller's string may go. keys is kept as given and is used at
  // each draw.
  note->block.fileName = nullptr;
  std::copy(block.colors, block.colors + 5, note->window.colors);
  return note;
}

// Not to be called from the key handler, because PkNoteWindowRun reads the note again after the
// handler returns; PkNoteWindowClose ends the loop from there.
void PkNoteWindowDestroy(PkNoteWindow* note) {
  if (!note) return;
  if (note->open) PkWindowClose(&note->window);
  delete note;
}

int PkNoteWindowShow(PkNoteWindow* note) {
  if (!note) return -1;
  if (note->open) return 0;
  const std::string title = static_cast<int>(note->fileName.size()) + 2 <= note->Columns() ? note->fileName : "";
  if (PkWindowOpen(&note->window, note->block.top, note->block.left, note->block.bottom, note->block.right,
                   kPkFrameSingle, 0, 32, title.c_str()) != 0)
    return -1;
  note->open = true;
  note->Draw();
  return 0;
}

int PkNoteWindowRun(PkNoteWindow* note) {
  if (!note || !note->open) return -1;
  note->running = true;
  while (note->running && note->open) {
    note->Draw();
    PkScreenFlush();
    const int32_t key = PkKeyRead();
    if (key == kPkKeyNone) break;
    PkStatusText(nullptr);
    // The handler sees the key first, and true keeps it from EditKey. If no key comes
    // (kPkKeyNone), the loop has already ended above with the window still open.
    if (note->block.keyHandler && note->block.keyHandler(note, key)) continue;
    note->EditKey(key);
  }
  note->running = false;
  PkCursorSet(0, 0, false);
  return 0;
}

// The text, caret and undo stay, so PkNoteWindowShow can open the note again as it was.
int PkNoteWindowClose(PkNoteWindow* note) {
  if (!note) return -1;
  note->running = false;
  if (note->open) PkWindowClose(&note->window);
  note->open = false;
  return 0;
}

bool PkNoteWindowIsOpen(const PkNoteWindow* note) { return note && note->open; }

int PkNoteWindowTextSet(PkNoteWindow* note, const std::string& text) {
  if (!note) return -1;
  note->lines.assign(1, std::string());
  note->caret = Pos{};
  note->selecting = false;
  // Loaded text is split by the same rules as typed text. The caret ends behind it, hence the
  // second reset, and the result counts as unchanged with nothing to undo.
  note->InsertText(text);
  note->caret = Pos{};
  note->top = note->first = 0;
  note->changed = false;
  note->hasUndo = false;
  note->Draw();
  return 0;
}

std::string PkNoteWindowTextFetch(const PkNoteWindow* note) {
  std::string out;
  if (!note) return out;
  for (size_t i = 0; i < note->lines.size(); ++i) {
    // Line ends go between lines. A text that ends in one holds an empty last line, so "a\nb\n"
    // comes back as "a\r\nb\r\n".
    if (i) out += "\r\n";
    out += note->lines[i];
  }
  return out;
}

int PkNoteWindowReplaceSelection(PkNoteWindow* note, const std::string& text, bool undo) {
  if (!note) return -1;
  note->Replace(text, undo);
  note->Draw();
  return 0;
}

int PkNoteWindowUndo(PkNoteWindow* note) {
  if (!note || !note->hasUndo) return -1;
  // The present state changes places with the snapshot, so a second undo redoes the change.
  Snapshot now{note->lines, note->caret};
  note->lines = std::move(note->undo.lines);
  note->caret = note->undo.caret;
  note->undo = std::move(now);
  // The anchor may lie outside the restored text.
  note->selecting = false;
  note->changed = true;
  note->ClampCaret();
  note->Draw();
  return 0;
}

std::string PkNoteWindowSelection(const PkNoteWindow* note) {
  if (!note || !note->HasSelection()) return {};
  Pos from, to;
  note->SelectionRange(&from, &to);
  std::string out;
  for (int l = from.line; l <= to.line; ++l) {
    const std::string& s = note->lines[l];
    const size_t a = l == from.line ? static_cast<size_t>(from.column) : 0;
    const size_t b = l == to.line ? static_cast<size_t>(to.column) : s.size();
    out += s.substr(a, b - a);
    if (l != to.line) out += "\r\n";
  }
  return out;
}

void PkNoteWindowCaret(const PkNoteWindow* note, int* line, int* column) {
  if (line) *line = note ? note->caret.line : 0;
  if (column) *column = note ? note->caret.column : 0;
}

bool PkNoteWindowChanged(const PkNoteWindow* note) { return note && note->changed; }
void PkNoteWindowChangedSet(PkNoteWindow* note, bool changed) {
  if (note) note->changed = changed;
}

int PkNoteWindowFileHandle(const PkNoteWindow* note) { return note ? note->block.fileHandle : -1; }
void PkNoteWindowFileHandleSet(PkNoteWindow* note, int handle) {
  if (note) note->block.fileHandle = handle;
}
// The pointer belongs to the note and ends with it.
const char* PkNoteWindowFileName(const PkNoteWindow* note) { return note ? note->fileName.c_str() : ""; }
PkKeyTable* PkNoteWindowKeys(const PkNoteWindow* note) { return note ? note->block.keys : nullptr; }
void* PkNoteWindowOwner(const PkNoteWindow* note) { return note ? note->block.owner : nullptr; }
PkWindowBlock* PkNoteWindowBlock(PkNoteWindow* note) { return note ? &note->window : nullptr; }
