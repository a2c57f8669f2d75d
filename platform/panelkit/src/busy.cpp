/*
 * Shows one small centred window with a caption and, if asked, a line of text, all kept in a
 * single shared state: showing opens it or redraws it, a new text redraws it, and closing resets
 * that state.
 */
#include <cstring>
#include <string>

#include "panelkit/busy.h"
#include "panelkit/panelkit.h"

namespace {

constexpr int kWidth = 40;
constexpr uint8_t kColors[5] = {0x4F, 0x4F, 0x70, 0x4E, 0x4F};

struct Busy {
  PkWindowBlock win{};
  bool shown = false;
  int kind = 0;
  bool withText = false;
  std::string text;
};
Busy g_busy;

void Draw() {
  const char* caption = g_busy.kind == 12 ? "Writing the report..." : "Working...";
  // Blanks are added and the result cut to 36 characters, so a short text wipes out a longer one
  // before it.
  PkWindowWrite(&g_busy.win, 1, 2, -1, (std::string(caption) + std::string(kWidth, ' ')).substr(0, kWidth - 4).c_str());
  if (g_busy.withText)
    PkWindowWrite(&g_busy.win, 2, 2, -1, (g_busy.text + std::string(kWidth, ' ')).substr(0, kWidth - 4).c_str());
  PkScreenFlush();
}

}  // namespace

int PkBusyShow(int kind, int flag) {
  g_busy.kind = kind;
  if (!g_busy.shown) {
    // The text line and the window height are settled when the window opens; a later call while it
    // is shown changes just the kind.
    g_busy.withText = flag == 1;
    g_busy.text.clear();
    int rows = g_busy.withText ? 4 : 3;
    int top = (kPkScreenRows - rows) / 2, left = (kPkScreenColumns - kWidth) / 2;
    std::memcpy(g_busy.win.colors, kColors, sizeof kColors);
    if (PkWindowOpen(&g_busy.win, top, left, top + rows - 1, left + kWidth - 1, kPkFrameSingle, 1, 32, nullptr) != 0)
      return -1;
    g_busy.shown = true;
  }
  Draw();
  return 0;
}

int PkBusyText(const char* text) {
  if (!g_busy.shown) return -1;
  g_busy.text = text ? text : "";
  Draw();
  return 0;
}

int PkBusyClose() {
  if (!g_busy.shown) return -1;
  PkWindowClose(&g_busy.win);
  g_busy = Busy{};
  PkScreenFlush();
  return 0;
}

bool PkBusyShown() { return g_busy.shown; }
