// Preview: the pages in the terminal, one at a time, read from the spool as
// they are shown.
#include <algorithm>
#include <cstdio>

#include "job.h"
#include "panelkit/panelkit.h"

namespace rpi {

namespace {

// One row goes to the title bar above and one to the key help below.
constexpr int kBodyRows = kPkScreenRows - 2;
constexpr uint8_t kBarAttr = 0x70;
constexpr uint8_t kPageAttr = 0x07;

// Cuts or pads to exactly width, so a shorter row wipes out whatever the screen showed there
// before.
std::string Fit(const std::string& s, size_t width) {
  std::string out = s.substr(0, std::min(s.size(), width));
  out.resize(width, ' ');
  return out;
}

}  // namespace

void Preview(Job& job) {
  PkWindowBlock win{};
  win.colors[0] = kPageAttr;
  if (PkWindowOpen(&win, 0, 0, kPkScreenRows - 1, kPkScreenColumns - 1, kPkFrameNone, 0, 32, nullptr) != 0) return;
  // An empty spool still shows one page: Load refuses page 0 and the message stands in its place.
  const int pages = std::max(1, job.spool.Pages());
  int page = 0, top = 0, left = 0, loaded = -1;
  std::vector<std::string> lines;
  std::vector<Item> items;
  for (;;) {
    // loaded starts at -1, which no page equals, so the first pass reads; afterwards scrolling
    // reuses lines without going back to the spool.
    if (loaded != page) {
      lines = job.spool.Load(page, &items) ? PageText(items) : std::vector<std::string>{"(this page cannot be read)"};
      loaded = page;
    }
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, static_cast<int>(l.size()));
    // The arrow keys move top and left without bounds and the next pass brings them back here.
    // With 10 lines more than the body holds, top stops at 10; on a page that fits it stays at 0.
    top = std::clamp(top, 0, std::max(0, static_cast<int>(lines.size()) - kBodyRows));
    left = std::clamp(left, 0, std::max(0, widest - kPkScreenColumns));

    char where[48];
    std::snprintf(where, sizeof where, "Page %d of %d ", page + 1, pages);
    std::string head = Fit(" " + job.title, kPkScreenColumns - std::string(where).size()) + where;
    PkWindowWrite(&win, 0, 0, kBarAttr, head.c_str());
    for (int r = 0; r < kBodyRows; ++r) {
      size_t i = static_cast<size_t>(top + r);
      // substr throws when left lies beyond the end, so shorter lines become blank instead.
      std::string text = i < lines.size() && static_cast<int>(lines[i].size()) > left ? lines[i].substr(left) : "";
      PkWindowWrite(&win, r + 1, 0, kPageAttr, Fit(text, kPkScreenColumns).c_str());
    }
    PkWindowWrite(&win, kPkScreenRows - 1, 0, kBarAttr,
                  Fit(" PgUp PgDn pages  Home End first, last  arrows scroll  Esc leaves", kPkScreenColumns).c_str());
    PkCursorSet(0, 0, false);
    PkScreenFlush();
    int32_t key = PkKeyRead();
    if (key == kPkKeyEsc || key == kPkKeyNone) break;
    int before = page;
    switch (key) {
      case kPkKeyPgDn: page = std::min(pages - 1, page + 1); break;
      case kPkKeyPgUp: page = std::max(0, page - 1); break;
      case kPkKeyHome:
      case kPkKeyCtrlHome: page = 0; break;
      case kPkKeyEnd:
      case kPkKeyCtrlEnd: page = pages - 1; break;
      case kPkKeyDown: ++top; break;
      case kPkKeyUp: --top; break;
      case kPkKeyRight: left += 10; break;
      case kPkKeyLeft: left -= 10; break;
      default: PkBeep(); break;
    }
    // PgDn on the last page changes nothing and keeps the scroll position; left is kept across
    // pages as well.
    if (page != before) top = 0;
  }
  PkWindowClose(&win);
  PkScreenFlush();
}

}  // namespace rpi
