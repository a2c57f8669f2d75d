// The window-position store: the run-time's half. The program's store object
// decides where the states live.
#include "panelkit/winpos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "internal.h"

namespace {

// Not owned: SetObject registers the store and its destructor withdraws it. While null, loads and
// saves return false.
CVorWinPosition* g_store = nullptr;

void StateKey(PkWinPosState* state, const char* name) {
  std::memset(state, 0, sizeof *state);
  // The cleared struct supplies the final NUL. Longer names are cut, so names that differ only
  // past the cut share one key.
  std::strncpy(state->name, name ? name : "", kPkWinPosNameSize - 1);
  state->kind = kPkWinPosPlace;
}

}  // namespace

CVorWinPosition::CVorWinPosition() = default;

CVorWinPosition::~CVorWinPosition() {
  // A store that has since been replaced must not unregister its successor.
  if (g_store == this) g_store = nullptr;
}

void CVorWinPosition::SetObject(CVorWinPosition* object) { g_store = object; }
CVorWinPosition* CVorWinPosition::GetObject() { return g_store; }

bool PkWinPosLoad(const char* name, int* top, int* left) {
  if (!g_store || !name || !name[0]) return false;
  PkWinPosState* state = g_store->State();
  StateKey(state, name);
  // Marks the place as not found, so a load that reports success without filling it in is still
  // refused below.
  state->top = state->left = -1;
  if (!g_store->LoadOrSave(false)) return false;
  // The outputs are written only after these tests, so a failed load leaves the caller's values
  // alone.
  if (state->kind != kPkWinPosPlace || state->top < 0 || state->left < 0) return false;
  if (top) *top = state->top;
  if (left) *left = state->left;
  return true;
}

bool PkWinPosSave(const char* name, int top, int left, int rows, int columns) {
  if (!g_store || !name || !name[0]) return false;
  // The state belongs to the store object and is filled in place; LoadOrSave takes no other data.
  PkWinPosState* state = g_store->State();
  StateKey(state, name);
  state->top = static_cast<int16_t>(top);
  state->left = static_cast<int16_t>(left);
  state->rows = static_cast<int16_t>(rows);
  state->columns = static_cast<int16_t>(columns);
  return g_store->LoadOrSave(true);
}

int PkWindowOpenKept(PkWindowBlock* window, const char* name, int rows, int columns, int frame, int shadow,
                     const char* title) {
  // These limits keep the positions computed below from going negative.
  if (!window || rows < 1 || columns < 1 || rows > kPkLastWindowRow + 1 || columns > kPkScreenColumns) return -1;
  // Centred, but raised when the bottom row would pass the last window row.
  int top = std::min((kPkScreenRows - rows) / 2, kPkLastWindowRow + 1 - rows);
  int left = (kPkScreenColumns - columns) / 2;
  int keptTop = 0, keptLeft = 0;
  if (PkWinPosLoad(name, &keptTop, &keptLeft)) {
    // A place kept on another screen size may not fit this one.
    top = std::min(keptTop, kPkLastWindowRow + 1 - rows);
    // On an 80-column screen, a window 40 wide kept at column 60 moves to 40.
    left = std::min(keptLeft, kPkScreenColumns - columns);
  }
  // The bottom and right edges are inclusive, hence the - 1.
  int st = PkWindowOpen(window, top, left, top + rows - 1, left + columns - 1, frame, shadow, 32, title);
  if (st != 0) return st;
  if (pk::Win* w = pk::WinOf(window)) w->keptName = name ? name : "";
  return 0;
}

// Returns -1, with the outputs untouched, when the block has no window behind it.
int PkWindowPosition(const PkWindowBlock* window, int* top, int* left) {
  pk::Win* w = pk::WinOf(window);
  if (!w) return -1;
  if (top) *top = w->top;
  if (left) *left = w->left;
  return 0;
}
