// The virtual screen and its windows. Every window keeps its own cells; the
// screen is composed from the desktop and the visible windows in stack order,
// so that hiding or closing a window needs no saved-under copy.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "form_state.h"
#include "internal.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/keywaits.h"
#include "panelkit/panelkit.h"
#include "panelkit/winpos.h"

namespace pk {
namespace {

struct Screen {
  Cell desktop[kPkScreenRows][kPkScreenColumns];
  Cell composed[kPkScreenRows][kPkScreenColumns];
  bool dirty = true;
  std::vector<std::unique_ptr<Win>> stack;  // bottom first
  int nextId = 1;
  int curRow = 0, curCol = 0;
  bool curVisible = false;
  std::string status;
  std::string keyBar;
  std::string keyBarIdle;
  // The bars of the tables shown lately, each with a copy of its table as
  // it stood: a document's page and its grid row take turns.
  struct BarShown {
    const PkKeyTable* from = nullptr;
    size_t used = 0;  // entries of table that made the bar
    PkKeyTable table{};
    std::string bar;
  };
  BarShown barsShown[4];
  size_t barNext = 0;
  size_t barLast = 0;  // the copy matched or made last
  const PkKeyTable* barLater = nullptr;  // owed while barOwed
  bool barOwed = false;
  std::string title;
  std::string lastError;
  struct Queued {
    int32_t key;
    bool typedAhead;
  };
  std::deque<Queued> queue;
  std::vector<PkKeyTable*> keyStack;
  PkFrontEnd* front = nullptr;
  bool inputEnded = false;  // the front end gave kPkKeyNone
  Screen() {
    for (auto& row : desktop)
      for (auto& c : row) c = {' ', 0x07};
  }
};

Screen& S() {
  static Screen s;
  return s;
}

void BottomLine(Cell* row) {
  Screen& s = S();
  const bool plain = !s.status.empty() || s.keyBar.empty();
  const std::string& text = !s.status.empty() ? s.status : !s.keyBar.empty() ? s.keyBar : s.keyBarIdle;
  if (text.empty()) return;
  for (int c = 0; c < kPkScreenColumns; ++c) row[c] = {' ', 0x70};
  // Key names (up to the first blank of each item) stand out from their captions.
  bool name = true;
  for (int c = 0; c < kPkScreenColumns && c < static_cast<int>(text.size()); ++c) {
    char ch = text[c];
    if (plain) {
      row[c] = {static_cast<uint8_t>(ch), 0x70};
      continue;
    }
    if (ch == '\x01') {  // item separator
      name = true;
      row[c] = {' ', 0x70};
      continue;
    }
    if (ch == ' ') name = false;
    row[c] = {static_cast<uint8_t>(ch), static_cast<uint8_t>(name ? 0x74 : 0x70)};
  }
}

// Paints the forms (a form's loop leaves its paint to whoever looks next)
// and, when anything was drawn, lays the windows over the desktop.
void Compose() {
  WorkingBoxesShow();
  Screen& s = S();
  if (s.barOwed) PkKeyBarShow(s.barLater);
  for (auto& w : s.stack) DrawsRun(w.get());
  LoopDropsSettle();
  // A running form paints even in a hidden window: it places the cursor.
  for (auto& w : s.stack)
    if (w->form && (w->visible || w->form->running)) PaintForm(w->form);
  if (!s.dirty) return;
  std::memcpy(s.composed, s.desktop, sizeof(s.composed));
  if (!s.title.empty()) {
    Cell* row = s.composed[0];
    for (int c = 0; c < kPkScreenColumns; ++c) row[c] = {' ', 0x70};
    int start = std::max(0, (kPkScreenColumns - static_cast<int>(s.title.size())) / 2);
    for (size_t i = 0; i < s.title.size() && start + static_cast<int>(i) < kPkScreenColumns; ++i)
      row[start + i] = {static_cast<uint8_t>(s.title[i]), 0x70};
  }
  BottomLine(s.composed[kPkKeyBarRow]);
  for (auto& wp : s.stack) {
    Win* w = wp.get();
    if (!w->visible) continue;
    const int c0 = std::max(0, -w->left), c1 = std::min(w->cols, kPkScreenColumns - w->left);
    const int r0 = std::max(0, -w->top), r1 = std::min(w->rows, kPkScreenRows - w->top);
    if (c0 < c1)
      for (int r = r0; r < r1; ++r)
        std::memcpy(&s.composed[w->top + r][w->left + c0], &w->At(r, c0), sizeof(Cell) * (c1 - c0));
    if (w->shadow) {
      auto shade = [&](int sr, int sc) {
        if (sr >= 0 && sr < kPkScreenRows && sc >= 0 && sc < kPkScreenColumns)
          s.composed[sr][sc].attr = 0x08;
      };
      for (int r = 1; r <= w->rows; ++r) {
        shade(w->top + r, w->left + w->cols);
        shade(w->top + r, w->left + w->cols + 1);
      }
      for (int c = 2; c < w->cols + 2; ++c) shade(w->top + w->rows, w->left + c);
    }
  }
  s.dirty = false;
}

}  // namespace

void MarkDirty() { S().dirty = true; }

void KeyBarShowLater(const PkKeyTable* table) {
  Screen& s = S();
  s.barLater = table;
  s.barOwed = true;
}

void DrawsRun(Win* w) {
  // A draw writes to its window only; what it writes must not run it again.
  while (!w->later.empty()) {
    std::vector<DrawLater> run;
    run.swap(w->later);
    for (DrawLater& d : run) d.draw(&d.block, d.state.data());
  }
}

void DrawsRunRows(Win* w, int r0, int r1) {
  for (const DrawLater& d : w->later)
    if (d.firstRow <= r1 && r0 <= d.lastRow) return DrawsRun(w);
}

void DrawsRunAreas(Win* w) {
  for (const DrawLater& d : w->later)
    if (d.areas) return DrawsRun(w);
}

Win* WinFind(int id) {
  if (id <= 0) return nullptr;
  for (auto& w : S().stack)
    if (w->id == id) return w.get();
  return nullptr;
}

Win* WinOf(const PkWindowBlock* block) { return block ? WinFind(block->id) : nullptr; }

void WinText(Win* w, int row, int col, uint8_t attr, const std::string& text, int width) {
  if (!w || row < 0 || row >= w->rows) return;
  if (!w->later.empty()) DrawsRunRows(w, row, row);
  const int n = width < 0 ? static_cast<int>(text.size()) : width;
  const int from = std::max(0, -col), to = std::min(n, w->cols - col);
  // The text, then the blanks after it: a test per cell costs more than the
  // write itself on a screen repainted at every key.
  const int copied = std::min(to, static_cast<int>(text.size()));
  const uint8_t* src = reinterpret_cast<const uint8_t*>(text.data());
  Cell* out = &w->At(row, 0) + col;
  int i = from;
  for (; i < copied; ++i) out[i] = {src[i] ? src[i] : static_cast<uint8_t>(' '), attr};
  for (; i < to; ++i) out[i] = {static_cast<uint8_t>(' '), attr};
  MarkDirty();
}

void WinFill(Win* w, int row, int col, int rows, int cols, uint8_t ch, uint8_t attr) {
  if (!w->later.empty()) DrawsRunRows(w, row, row + rows - 1);
  const int r0 = std::max(row, 0), r1 = std::min(row + rows, w->rows);
  const int c0 = std::max(col, 0), c1 = std::min(col + cols, w->cols);
  if (c0 < c1)
    for (int r = r0; r < r1; ++r) std::fill(&w->At(r, c0), &w->At(r, c0) + (c1 - c0), Cell{ch, attr});
  MarkDirty();
}

void WinFrame(Win* w) {
  if (!w->frame || w->rows < 2 || w->cols < 2) return;
  DrawsRun(w);
  uint8_t a = w->colors[kPkColorFrame];
  bool dbl = w->frame == kPkFrameDouble;
  uint8_t h = dbl ? 0xCD : 0xC4, v = dbl ? 0xBA : 0xB3;
  for (int c = 1; c < w->cols - 1; ++c) {
    w->At(0, c) = {h, a};
    w->At(w->rows - 1, c) = {h, a};
  }
  for (int r = 1; r < w->rows - 1; ++r) {
    w->At(r, 0) = {v, a};
    w->At(r, w->cols - 1) = {v, a};
  }
  w->At(0, 0) = {static_cast<uint8_t>(dbl ? 0xC9 : 0xDA), a};
  w->At(0, w->cols - 1) = {static_cast<uint8_t>(dbl ? 0xBB : 0xBF), a};
  w->At(w->rows - 1, 0) = {static_cast<uint8_t>(dbl ? 0xC8 : 0xC0), a};
  w->At(w->rows - 1, w->cols - 1) = {static_cast<uint8_t>(dbl ? 0xBC : 0xD9), a};
  if (!w->title.empty()) {
    int len = std::min(static_cast<int>(w->title.size()), w->cols - 2);
    int start = (w->cols - len) / 2;
    WinText(w, 0, start, a, w->title.substr(0, len));
  }
  MarkDirty();
}

}  // namespace pk

using namespace pk;

// ---- Windows ---------------------------------------------------------------------

int PkWindowOpen(PkWindowBlock* window, int top, int left, int bottom, int right, int frame,
                 int shadow, int style, const char* title) {
  if (!window || bottom < top || right < left) return -1;
  WorkingBoxesShow();
  if (WinFind(window->id)) PkWindowClose(window);
  auto w = std::make_unique<Win>();
  Screen& s = S();
  w->id = s.nextId++;
  w->top = top;
  w->left = left;
  w->rows = bottom - top + 1;
  w->cols = right - left + 1;
  w->frame = frame;
  w->shadow = shadow != 0;
  w->title = title ? title : "";
  bool noColors = true;
  for (uint8_t c : window->colors) noColors = noColors && c == 0;
  std::memcpy(w->colors, noColors ? kDefaultColors : window->colors, 5);
  w->cells.assign(w->rows * w->cols, Cell{' ', w->colors[kPkColorText]});
  WinFrame(w.get());
  window->id = w->id;
  s.stack.push_back(std::move(w));
  MarkDirty();
  return 0;
}

int PkWindowClose(PkWindowBlock* window, int) {
  if (!window) return -1;
  auto& st = S().stack;
  for (auto it = st.begin(); it != st.end(); ++it) {
    if ((*it)->id == window->id) {
      const Win& w = **it;
      if (!w.keptName.empty()) PkWinPosSave(w.keptName.c_str(), w.top, w.left, w.rows, w.cols);
      st.erase(it);
      window->id = 0;
      MarkDirty();
      return 0;
    }
  }
  return -1;
}

int PkWindowShow(PkWindowBlock* window) {
  Win* w = WinOf(window);
  if (!w) return -1;
  w->visible = true;
  MarkDirty();
  return 0;
}

int PkWindowHide(PkWindowBlock* window) {
  Win* w = WinOf(window);
  if (!w) return -1;
  w->visible = false;
  MarkDirty();
  return 0;
}

int PkWindowWrite(PkWindowBlock* window, int row, int column, int attribute, const char* text) {
  Win* w = WinOf(window);
  if (!w || !text) return -1;
  const int plain = w->output >= 0 ? w->output : w->colors[kPkColorText];
  WinText(w, row, column, static_cast<uint8_t>(attribute < 0 ? plain : attribute), text);
  return 0;
}

int PkWindowTitle(PkWindowBlock* window, const char* title) {
  Win* w = WinOf(window);
  if (!w) return -1;
  w->title = title ? title : "";
  WinFrame(w);
  return 0;
}

int PkWindowPlace(PkWindowBlock* window, int top, int left) {
  Win* w = WinOf(window);
  if (!w) return -1;
  w->top = top;
  w->left = left;
  MarkDirty();
  return 0;
}

int PkWindowClear(PkWindowBlock* window) {
  Win* w = WinOf(window);
  if (!w) return -1;
  int b = w->frame ? 1 : 0;
  WinFill(w, b, b, w->rows - 2 * b, w->cols - 2 * b, ' ', w->colors[kPkColorText]);
  return 0;
}

int PkWindowDrawLater(PkWindowBlock* window, int firstRow, int lastRow, bool areas, PkDrawLater draw,
                      const void* state, size_t size, size_t coverBytes) {
  Win* w = WinOf(window);
  if (!w || !draw || (size && !state) || coverBytes > size) return -1;
  const auto* bytes = static_cast<const uint8_t*>(state);
  for (auto it = w->later.begin(); it != w->later.end(); ++it)
    if (it->draw == draw && it->coverBytes == coverBytes && it->state.size() >= coverBytes &&
        std::memcmp(it->state.data(), bytes, coverBytes) == 0) {
      w->later.erase(it);
      break;
    }
  DrawLater d;
  d.draw = draw;
  d.firstRow = std::min(firstRow, lastRow);
  d.lastRow = std::max(firstRow, lastRow);
  d.areas = areas;
  d.coverBytes = coverBytes;
  d.block = *window;
  d.state.assign(bytes, bytes + size);
  w->later.push_back(std::move(d));
  MarkDirty();
  return 0;
}

static PkWindowPrepareHook& PrepareHook() {
  static PkWindowPrepareHook hook = nullptr;
  return hook;
}

PkWindowPrepareHook PkWindowPrepareHookSet(PkWindowPrepareHook hook) {
  PkWindowPrepareHook previous = PrepareHook();
  PrepareHook() = hook;
  return previous;
}

int PkWindowPrepare(PkWindowBlock* window) {
  Win* w = WinOf(window);
  if (!w) return -1;
  DrawsRun(w);
  w->cells.assign(w->rows * w->cols, Cell{' ', w->colors[kPkColorText]});
  w->layout.clear();
  if (window->resource[0]) {
    PkLayout layout;
    if (!LayoutFind(window->resource, &layout)) {
      WinFrame(w);
      return -1;
    }
    if (!layout.title.empty() && w->title.empty()) w->title = layout.title;
    WinFrame(w);
    LayoutDraw(w, layout, w->colors);
    w->layout = window->resource;
    if (PrepareHook()) PrepareHook()(window);
  } else {
    WinFrame(w);
  }
  MarkDirty();
  return 0;
}

int PkWindowRows(const PkWindowBlock* window) {
  Win* w = WinOf(window);
  return w ? w->rows - (w->frame ? 2 : 0) : 0;
}

int PkWindowColumns(const PkWindowBlock* window) {
  Win* w = WinOf(window);
  return w ? w->cols - (w->frame ? 2 : 0) : 0;
}

int PkWindowRect(const PkWindowBlock* window, int* top, int* left, int* bottom, int* right, int* frame) {
  const Win* w = WinOf(window);
  if (!w) return -1;
  if (top) *top = w->top;
  if (left) *left = w->left;
  if (bottom) *bottom = w->top + w->rows - 1;
  if (right) *right = w->left + w->cols - 1;
  if (frame) *frame = w->frame;
  return 0;
}

// ---- Screen ------------------------------------------------------------------------

void PkDesktopFill(uint8_t ch, uint8_t attribute) {
  for (auto& row : S().desktop)
    for (auto& c : row) c = {ch, attribute};
  MarkDirty();
}

const Cell* pk::ScreenCells() {
  Compose();
  return &S().composed[0][0];
}

std::string PkScreenRow(int row) {
  if (row < 0 || row >= kPkScreenRows) return {};
  const Cell* cells = ScreenCells() + row * kPkScreenColumns;
  std::string out(kPkScreenColumns, ' ');
  for (int c = 0; c < kPkScreenColumns; ++c) out[c] = static_cast<char>(cells[c].ch);
  return out;
}

uint8_t PkScreenChar(int row, int column) {
  if (row < 0 || row >= kPkScreenRows || column < 0 || column >= kPkScreenColumns) return 0;
  return ScreenCells()[row * kPkScreenColumns + column].ch;
}

uint8_t PkScreenAttr(int row, int column) {
  if (row < 0 || row >= kPkScreenRows || column < 0 || column >= kPkScreenColumns) return 0;
  return ScreenCells()[row * kPkScreenColumns + column].attr;
}

namespace {
// A row of the screen composed last, trailing blanks dropped.
std::string ComposedRow(int row) {
  const Cell* cells = &S().composed[row][0];
  int end = kPkScreenColumns;
  while (end > 0 && cells[end - 1].ch == ' ') --end;
  std::string out(static_cast<size_t>(end), ' ');
  for (int c = 0; c < end; ++c) out[c] = static_cast<char>(cells[c].ch);
  return out;
}
}  // namespace

std::string PkScreenDump() {
  Compose();
  std::string out;
  for (int r = 0; r < kPkScreenRows; ++r) {
    out += ComposedRow(r);
    out += '\n';
  }
  return out;
}

bool PkScreenContains(const std::string& text) {
  Compose();
  for (int r = 0; r < kPkScreenRows; ++r) {
    std::string row(kPkScreenColumns, ' ');
    for (int c = 0; c < kPkScreenColumns; ++c) row[c] = static_cast<char>(S().composed[r][c].ch);
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

void pk::CursorPlaced(int* row, int* column, bool* visible) {
  *row = S().curRow;
  *column = S().curCol;
  if (visible) *visible = S().curVisible;
}

void PkCursor(int* row, int* column, bool* visible) {
  Compose();  // a running form places it when painted
  if (row) *row = S().curRow;
  if (column) *column = S().curCol;
  if (visible) *visible = S().curVisible;
}

void PkCursorSet(int row, int column, bool visible) {
  S().curRow = row;
  S().curCol = column;
  S().curVisible = visible;
}

void PkScreenFlush() {
  Compose();
  if (S().front) S().front->Present();
}

void PkBeep() {
  if (S().front) S().front->Beep();
}

void PkStatusText(const char* text) {
  S().status = text ? text : "";
  MarkDirty();
}

void PkKeyBarShow(const PkKeyTable* table) {
  // A form shows its keys before every key it reads: a table as it stood
  // when last shown needs no second look.
  Screen& sc = S();
  sc.barOwed = false;
  if (table) {
    // A copy holds its table up to and with the end mark: a table the same
    // in those bytes ends there too, so its length needs no count. The bar
    // matched last is tried first.
    const size_t n = std::size(sc.barsShown);
    for (size_t i = 0; i < n; ++i) {
      Screen::BarShown& shown = sc.barsShown[(sc.barLast + i) % n];
      if (shown.from != table || std::memcmp(table->entries, shown.table.entries, shown.used * sizeof(PkKeyEntry)) != 0)
        continue;
      sc.barLast = (sc.barLast + i) % n;
      if (shown.bar != sc.keyBar) {
        sc.keyBar = shown.bar;
        MarkDirty();
      }
      return;
    }
  }
  // Only the entries up to the empty one that ends the table make the bar.
  size_t used = 0;
  if (table) {
    while (used < std::size(table->entries) && table->entries[used].code) ++used;
    if (used < std::size(table->entries)) ++used;
  }
  const size_t usedBytes = used * sizeof(PkKeyEntry);
  // The screen's own keys first, then the keys every screen has (help, the
  // options menu, leaving); a key that no longer fits is left out, except F2,
  // whose menu names every key.
  std::vector<std::string> own, common;
  std::string options;
  if (table) {
    for (const PkKeyEntry& e : table->entries) {
      if (!e.code) break;
      if (!e.flags[0] || e.menuKey == kPkMenuKey || e.disabled || !e.name[0]) continue;
      if (&e != &table->entries[PkKeyLookup(table, e.code)]) continue;  // a later entry of a key never runs
      std::string item = e.name;
      if (e.text1[0]) item += std::string(" ") + e.text1;
      if (e.code == kPkMenuKey) options = item;
      else (e.code == kPkKeyF1 || e.code == kPkKeyEsc ? common : own).push_back(item);
    }
  }
  const std::string gap = "\x01\x01";
  size_t room = kPkScreenColumns - (options.empty() ? 0 : options.size() + gap.size());
  std::string bar;
  auto place = [&](const std::string& item) {
    const size_t need = item.size() + (bar.empty() ? 0 : gap.size());
    if (need > room) return;
    if (!bar.empty()) bar += gap;
    bar += item;
    room -= need;
  };
  for (const std::string& item : own) place(item);
  if (!options.empty()) {
    room += options.size() + gap.size();
    place(options);
  }
  for (const std::string& item : common) place(item);
  if (table) {
    sc.barLast = sc.barNext++ % std::size(sc.barsShown);
    Screen::BarShown& shown = sc.barsShown[sc.barLast];
    shown.from = table;
    shown.used = used;
    std::memcpy(shown.table.entries, table->entries, usedBytes);
    shown.bar = bar;
  }
  if (bar != sc.keyBar) {
    sc.keyBar = bar;
    MarkDirty();
  }
}

void PkKeyBarIdleText(const char* text) {
  S().keyBarIdle = text ? text : "";
  MarkDirty();
}

void PkAppTitleSet(const char* title) {
  S().title = title ? title : "";
  MarkDirty();
}

const char* PkAppTitle() { return S().title.c_str(); }

const char* PkLastError() { return S().lastError.c_str(); }
void PkLastErrorSet(const std::string& text) { S().lastError = text; }

// ---- Front end and keys ---------------------------------------------------------

void PkFrontEndSet(PkFrontEnd* frontEnd) {
  S().front = frontEnd;
  S().inputEnded = false;
  MarkDirty();
}

PkFrontEnd* PkFrontEndGet() { return S().front; }

namespace {
// Never destroyed: a front end held in a static may go after it at exit.
std::set<const PkFrontEnd*>& LiveFrontEnds() {
  static auto* live = new std::set<const PkFrontEnd*>;
  return *live;
}
}  // namespace

PkFrontEnd::PkFrontEnd() { LiveFrontEnds().insert(this); }

PkFrontEnd::~PkFrontEnd() {
  LiveFrontEnds().erase(this);
  if (S().front == this) PkFrontEndSet(nullptr);
}

bool PkFrontEndLive(const PkFrontEnd* frontEnd) { return frontEnd && LiveFrontEnds().count(frontEnd) != 0; }

namespace {
int g_txnCheck = -1;  // not set yet: the environment decides
}  // namespace

void PkTransactionCheckSet(bool on) { g_txnCheck = on ? 1 : 0; }

bool pk::WaitRefused() {
  if (g_txnCheck < 0) {
    const char* v = std::getenv("VANTREL_TXN_CHECK");
    g_txnCheck = v && *v && *v != '0' ? 1 : 0;
  }
  return g_txnCheck == 1 && NxInWriteTransaction() != 0;
}

void pk::RefuseWait(const std::string& what) {
  std::fprintf(stderr, "panelkit: %s waits for a key inside a write transaction of the record manager\n",
               what.c_str());
  std::fflush(stderr);
  std::abort();
}

int32_t PkKeyRead() {
  if (pk::WaitRefused()) {
    const auto& stack = S().stack;
    std::string title = stack.empty() ? std::string() : stack.back()->title;
    pk::RefuseWait(title.empty() ? "a key read" : "a key read in window \"" + title + "\"");
  }
  return pk::KeyTake();
}

namespace {
uint64_t g_keysTaken = 0;
}  // namespace

uint64_t PkKeysTaken() { return g_keysTaken; }

bool PkInputEnded() { return S().inputEnded; }

int32_t pk::KeyTake() {
  Screen& s = S();
  ++g_keysTaken;
  int32_t key;
  if (!s.queue.empty()) {
    key = s.queue.front().key;
    s.queue.pop_front();
  } else {
    // Painting waits for this: keys already typed are taken unseen, as a
    // terminal program does, and a wait shows the screen whole. Only a wait
    // lets go of the read snapshots: a key typed ahead is read at once.
    if (!s.front || !s.front->KeyWaiting()) {
      if (s.front) PkScreenFlush();
      NxIdle();
    }
    key = s.front ? s.front->ReadKey() : kPkKeyNone;
    if (key == kPkKeyNone && s.front) s.inputEnded = true;
  }
  if (!s.status.empty() && key != kPkKeyNone) {
    s.status.clear();
    MarkDirty();
  }
  return key;
}

void PkKeyQueue(int32_t key) { S().queue.push_front({key, false}); }

void pk::KeyQueueLast(int32_t key, bool typedAhead) { S().queue.push_back({key, typedAhead}); }

void PkTypeAheadDiscard() {
  Screen& s = S();
  std::erase_if(s.queue, [](const Screen::Queued& q) { return q.typedAhead; });
  if (s.front) s.front->DiscardTypeAhead();
}

bool PkKeyPending() { return !S().queue.empty() || (S().front && S().front->KeyWaiting()); }

void PkKeyPush(PkKeyTable* table) { S().keyStack.push_back(table); }

void PkKeyPop() {
  if (!S().keyStack.empty()) S().keyStack.pop_back();
}

PkKeyTable* PkKeyActive() { return S().keyStack.empty() ? nullptr : S().keyStack.back(); }
