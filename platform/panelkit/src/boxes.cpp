// Message boxes, menus and the working, counting and progress boxes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#include "internal.h"
#include "panelkit/boxes.h"
#include "panelkit/status.h"
#include "panelkit/frontend.h"
#include "panelkit/messages.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"


namespace {

// Box and JobWindow copy all five bytes into the window block before opening, so both tables must
// keep five entries in the block's order.
constexpr uint8_t kBoxColors[5] = {0x4F, 0x4F, 0x70, 0x4E, 0x4F};
constexpr uint8_t kMenuColors[5] = {0x70, 0x70, 0x1F, 0x74, 0x70};

// chosen counts from 1, as the results of PkMessageBox do.
struct Buttons {
  std::vector<std::string> names;
  int chosen = 1;
};

// A list may begin with its default byte or, as a message's last line does,
// with the first name itself.
bool HasDefaultByte(const char* list) { return static_cast<unsigned char>(list[0]) <= ' '; }

// Turns a comma-separated list into names and a default: the bytes 2, "Yes,No" give Yes and No
// with No chosen. A null or empty list becomes a single OK button.
Buttons ParseButtons(const char* list) {
  Buttons b;
  if (!list || !list[0]) {
    b.names.push_back("OK");
    return b;
  }
  // A list starting with a blank counts as marked too: the blank is taken as default 32, which the
  // range test below turns into 1 for shorter lists.
  const bool marked = HasDefaultByte(list);
  int def = marked ? static_cast<unsigned char>(list[0]) : 1;
  std::string cur;
  for (const char* p = marked ? list + 1 : list;; ++p) {
    if (*p == ',' || *p == 0) {
      size_t s = cur.find_first_not_of(' ');
      size_t e = cur.find_last_not_of(' ');
      // An empty name keeps its place, so that the numbers of the buttons after it do not shift:
      // in "A,,B", B is button 3.
      b.names.push_back(s == std::string::npos ? std::string() : cur.substr(s, e - s + 1));
      cur.clear();
      if (!*p) break;
    } else {
      cur += *p;
    }
  }
  b.chosen = def >= 1 && def <= static_cast<int>(b.names.size()) ? def : 1;
  return b;
}

// Fills starts with the offset of each padded name in the row. Yes and No give " Yes " at 0 and,
// after two blanks, " No " at 7. PkMessageBox needs these offsets to colour one button and place
// the cursor.
std::string ButtonRow(const Buttons& b, std::vector<int>* starts) {
  std::string row;
  for (size_t i = 0; i < b.names.size(); ++i) {
    if (i) row += "  ";
    starts->push_back(static_cast<int>(row.size()));
    row += " " + b.names[i] + " ";
  }
  return row;
}

// One box on screen for as long as it lives.
struct Box {
  PkWindowBlock win{};
  Box(int rows, int cols, const uint8_t* colors, const char* title) {
    rows = std::min(rows, kPkLastWindowRow);
    cols = std::min(cols, kPkScreenColumns);
    // Centred, but moved up if the last line would pass kPkLastWindowRow; row 1 is the highest
    // place.
    int top = std::max(1, std::min((kPkScreenRows - rows) / 2, kPkLastWindowRow + 1 - rows));
    int left = std::max(0, (kPkScreenColumns - cols) / 2);
    std::memcpy(win.colors, colors, 5);
    PkWindowOpen(&win, top, left, top + rows - 1, left + cols - 1, kPkFrameDouble, 1, 32, title);
  }
  // PkMessageBox and PkMenu return from the middle of their key loops; the destructor closes the
  // window on each of those ways out.
  ~Box() { PkWindowClose(&win); }
};

}  // namespace

// Puts def in front as the default byte, in place of one already there. It must be 1 to 32 to be
// read back as a default: 0 would end the text at once, and a larger value would be read as part
// of the first name.
std::string PkButtonsWithDefault(const char* list, int def) {
  if (!list || !list[0]) return std::string();
  std::string out(1, static_cast<char>(def));
  return out + (HasDefaultByte(list) ? list + 1 : list);
}

// Returns the number of the chosen button from 1, or 0 for Esc, for no key and when the window
// could not be opened. Callers that must tell a refusal from an answer test for 0.
int PkMessageBox(const std::vector<std::string>& given, const char* buttons, int help, int kind,
                 const char* title) {
  if (pk::WaitRefused())
    pk::RefuseWait("message box \"" + (given.empty() ? std::string(title ? title : "") : given[0]) + "\"");
  Buttons b = ParseButtons(buttons);
  std::vector<int> starts;
  std::string row = ButtonRow(b, &starts);
  // A line wider than the screen wraps between words; a word wider than
  // the screen (a long path) loses its middle, not its end.
  constexpr size_t kRoom = kPkScreenColumns - 4;
  std::vector<std::string> lines;
  lines.reserve(given.size());
  for (const auto& l : given) {
    if (l.size() <= kRoom) {
      lines.push_back(l);
      continue;
    }
    std::string line;
    for (size_t at = 0; at < l.size();) {
      size_t end = l.find(' ', at);
      if (end == std::string::npos) end = l.size();
      const std::string word = PkTextShorten(l.substr(at, end - at), kRoom);
      // The 1 is the blank that would join the word to the line. Two blanks in a row yield an
      // empty word, which adds just its blank, so runs inside a line survive while those at its
      // start are dropped.
      if (!line.empty() && line.size() + 1 + word.size() > kRoom) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
      at = end + 1;
    }
    lines.push_back(line);
  }
  std::string caption = title ? PkTextShorten(title, kRoom - 2) : std::string();
  size_t width = row.size();
  for (const auto& l : lines) width = std::max(width, l.size());
  if (title) width = std::max(width, caption.size() + 2);
  // Four more columns: the frame and one blank on either side, which is why the lines are written
  // from column 2.
  width = std::min<size_t>(width + 4, kPkScreenColumns);
  // The four extra rows are the two of the frame, a blank one and the buttons. Three lines make 7
  // rows: text on 1 to 3, buttons on 5.
  int rows = static_cast<int>(lines.size()) + 4;
  Box box(rows, static_cast<int>(width), kBoxColors, title ? caption.c_str() : nullptr);
  pk::Win* w = pk::WinOf(&box.win);
  if (!w) return 0;
  // Box may have cut the height to fit the screen, so the real one is read back. The loop below
  // stops above the button row, and lines that do not fit are not shown.
  rows = w->rows;
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) + 1 < rows - 3 + 1; ++i)
    PkWindowWrite(&box.win, static_cast<int>(i) + 1, 2, -1, lines[i].c_str());
  int buttonRow = rows - 2;
  int left = std::max(1, (w->cols - static_cast<int>(row.size())) / 2);
  // A box that asks takes its answer only from keys typed once it shows:
  // letters typed on into the screen below must not choose for the user.
  bool asks = b.names.size() > 1;
  for (;;) {
    pk::WinText(w, buttonRow, 1, w->colors[kPkColorText], "", w->cols - 2);
    for (size_t i = 0; i < b.names.size(); ++i) {
      uint8_t a = static_cast<int>(i) + 1 == b.chosen ? w->colors[kPkColorCurrent] : w->colors[kPkColorText];
      pk::WinText(w, buttonRow, left + starts[i], a, " " + b.names[i] + " ");
    }
    // One past the start, so the cursor stands on the name's first letter and not on its padding.
    PkCursorSet(w->top + buttonRow, w->left + left + starts[b.chosen - 1] + 1, false);
    PkScreenFlush();
    // Done once, after the flush has put the box on the screen. A box with one button keeps the
    // typed-ahead keys, so an Enter among them closes it.
    if (asks) {
      PkTypeAheadDiscard();
      asks = false;
    }
    int32_t key = PkKeyRead();
    int n = static_cast<int>(b.names.size());
    switch (key) {
      // No key ends the box like Esc; going round again could loop without end.
      case kPkKeyNone:
      case kPkKeyEsc:
        return 0;
      case kPkKeyEnter:
        return b.chosen;
      case kPkKeyRight:
      case kPkKeyTab:
        // Round from the last to the first: with 3 buttons, 3 % 3 + 1 = 1.
        b.chosen = b.chosen % n + 1;
        continue;
      case kPkKeyLeft:
      case kPkKeyShiftTab:
        // The same backwards: from button 1 of 3, (1 + 3 - 2) % 3 + 1 = 3. Adding n keeps the left
        // side of % from going negative.
        b.chosen = (b.chosen + n - 2) % n + 1;
        continue;
      default:
        break;
    }
    char c = 0;
    if (key > 32 && key < 127) c = static_cast<char>(key);
    else if (char a = PkAltChar(key)) c = a;
    if (c) {
      // A first letter, plain or with Alt, chooses at once without Enter. Where two names share a
      // letter, the earlier button wins.
      for (int i = 0; i < n; ++i)
        if (!b.names[i].empty() && std::toupper(static_cast<unsigned char>(b.names[i][0])) ==
                                       std::toupper(static_cast<unsigned char>(c)))
          return i + 1;
    }
    // Help numbers 0 and 1 mean there is no help, and F1 then beeps like other unused keys.
    if (key == kPkKeyF1 && help > 1) {
      PkHelpCall(help);
      continue;
    }
    PkBeep();
  }
  (void)kind;
}

// Maps flag bits to a button list, shows it through PkMessageBox and turns the button number back
// into an answer code.
int PkMessageBoxAnswer(void* owner, const char* text, const char* caption, unsigned flags, int help) {
  (void)owner;
  struct Set {
    const char* buttons;  // names, without the default byte
    int answers[3];
    int onEsc;
  };
  // The index is the button field of the flags, so the order of the rows matters. Within a row the
  // answers stand in the order of the names.
  static const Set kSets[] = {
      {"OK", {kPkAnswerOk}, kPkAnswerOk},
      {"OK,Cancel", {kPkAnswerOk, kPkAnswerCancel}, kPkAnswerCancel},
      {"Abort,Retry,Ignore", {kPkAnswerAbort, kPkAnswerRetry, kPkAnswerIgnore}, kPkAnswerAbort},
      {"Yes,No,Cancel", {kPkAnswerYes, kPkAnswerNo, kPkAnswerCancel}, kPkAnswerCancel},
      {"Yes,No", {kPkAnswerYes, kPkAnswerNo}, kPkAnswerNo},
      {"Retry,Cancel", {kPkAnswerRetry, kPkAnswerCancel}, kPkAnswerCancel},
  };
  unsigned which = flags & kPkFlagsButtonMask;
  // A button field beyond the table gets the first set, plain OK.
  const Set& set = kSets[which < std::size(kSets) ? which : 0];
  int count = 1 + static_cast<int>(std::count(set.buttons, set.buttons + std::strlen(set.buttons), ','));
  // The default field counts from 0, button numbers from 1: a field of 1 makes the second button
  // the default. One past the last button falls back to the first.
  int def = 1 + static_cast<int>((flags & kPkFlagsDefaultMask) >> 8);
  std::string buttons(1, static_cast<char>(def <= count ? def : 1));
  buttons += set.buttons;
  std::vector<std::string> lines;
  std::string all = text ? text : "";
  for (size_t at = 0;;) {
    size_t end = all.find('\n', at);
    // Lines may end in LF or CR LF. A line feed at the end of the text leaves an empty last line,
    // and empty text gives one empty line.
    std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  int kind = (flags & kPkFlagsIconMask) == kPkFlagsIconQuestion ? kPkBoxQuestion : kPkBoxPlain;
  int chosen = PkMessageBox(lines, buttons.c_str(), help, kind, caption);
  // A result of 0, from Esc or from a window that did not open, becomes the set's own answer for
  // Esc.
  return chosen >= 1 && chosen <= count ? set.answers[chosen - 1] : set.onEsc;
}

int PkMessageScreen(const char* const* lines, int count, int help, int kind, bool helpKey, const char* buttons) {
  std::vector<std::string> v;
  // The count bounds the list before any line is looked at: a list of count
  // lines needs no null after them.
  for (int i = 0; lines && i < count && lines[i]; ++i) v.push_back(lines[i]);
  return PkMessageBox(v, buttons, helpKey ? help : 0, kind, nullptr);
}

// Returns 0 with the lines filled in, or 1. When the read fails the reason goes to PkLastErrorSet,
// where PkMessageShow picks it up, and lines is left empty rather than half filled.
int PkMessageLines(int number, std::vector<std::string>* lines) {
  if (!lines) return 1;
  lines->clear();
  int rc = PkMessageRead(number, lines);
  if (rc != 0) {
    const char* why = PkMessageLastError();
    PkLastErrorSet(why && *why ? why : "message " + std::to_string(number) + " is missing from the message file");
    lines->clear();
    return 1;
  }
  return 0;
}

// The caller owns the copies and gives them back through PkMessageLinesFree. On failure count and
// width stay 0.
int PkMessageLinesLoad(int number, char** list, int listBytes, int* count, int* width) {
  if (count) *count = 0;
  if (width) *width = 0;
  // listBytes is the size in bytes, with one slot kept for the closing null: 80 bytes of 8-byte
  // pointers leave room for 9 lines.
  int room = listBytes / static_cast<int>(sizeof(char*)) - 1;
  if (!list || room < 0) return 1;
  list[0] = nullptr;
  std::vector<std::string> lines;
  if (PkMessageLines(number, &lines) != 0) return 1;
  if (static_cast<int>(lines.size()) > room) {
    PkLastErrorSet("message " + std::to_string(number) + " has more lines than the list holds");
    return 1;
  }
  int w = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Zero-filled and at least one byte longer than the line, which supplies the closing NUL that
    // memcpy does not copy.
    char* copy = static_cast<char*>(std::calloc(1, std::max<size_t>(85, lines[i].size() + 1)));
    if (!copy) {
      PkMessageLinesFree(list);
      return 1;
    }
    std::memcpy(copy, lines[i].data(), lines[i].size());
    list[i] = copy;
    // The list is closed after each line, so that a failed allocation can free just the lines
    // copied so far.
    list[i + 1] = nullptr;
    w = std::max(w, static_cast<int>(lines[i].size()));
  }
  if (count) *count = static_cast<int>(lines.size());
  if (width) *width = w;
  return 0;
}

// Stops at the first null, so the list must be closed by one. Entries are cleared as they are
// freed, which makes a second call harmless.
void PkMessageLinesFree(char** list) {
  if (!list) return;
  for (int i = 0; list[i]; ++i) {
    std::free(list[i]);
    list[i] = nullptr;
  }
}

int PkMessageShow(int number, const char* buttons, int kind) {
  if (pk::WaitRefused()) pk::RefuseWait("message " + std::to_string(number));
  std::vector<std::string> lines;
  if (PkMessageLines(number, &lines) != 0) {
    // The error text is shown in place of the message. The result is then -1, whatever the user
    // pressed, to differ from 0 for Esc.
    PkMessageBox({PkLastError()}, nullptr, 0, kPkBoxPlain, " Error ");
    return -1;
  }
  // The help number follows from the message number: message 5 asks for help 2006.
  return PkMessageBox(lines, buttons, number + 2001, kind, nullptr);
}

// Returns the number of the chosen item from 1, or 0 for Esc, an empty list or a window that did
// not open.
int PkMenu(const char* title, const std::vector<std::string>& items, int start) {
  if (items.empty()) return 0;
  if (pk::WaitRefused()) pk::RefuseWait("menu \"" + std::string(title ? title : "") + "\"");
  size_t width = title ? std::strlen(title) : 0;
  for (const auto& i : items) width = std::max(width, i.size());
  int visible = std::min<int>(static_cast<int>(items.size()), kPkScreenRows - 6);
  Box box(visible + 2, static_cast<int>(width) + 4, kMenuColors, title);
  pk::Win* w = pk::WinOf(&box.win);
  if (!w) return 0;
  // start counts from 1 and is pulled into the list; from here on sel counts from 0.
  int sel = std::clamp(start, 1, static_cast<int>(items.size())) - 1;
  int first = 0;
  for (;;) {
    if (sel < first) first = sel;
    // Scrolls just far enough to keep the bar in sight: with 10 lines visible and sel 12, first
    // becomes 3 and the bar is on the last line.
    if (sel >= first + visible) first = sel - visible + 1;
    for (int r = 0; r < visible; ++r) {
      int i = first + r;
      uint8_t a = i == sel ? w->colors[kPkColorCurrent] : w->colors[kPkColorText];
      pk::WinText(w, r + 1, 1, a, " " + items[i], w->cols - 2);
    }
    PkCursorSet(w->top + 1 + sel - first, w->left + 2, false);
    PkScreenFlush();
    int32_t key = PkKeyRead();
    int n = static_cast<int>(items.size());
    switch (key) {
      case kPkKeyNone:
      case kPkKeyEsc: return 0;
      case kPkKeyEnter: return sel + 1;
      case kPkKeyDown: sel = std::min(n - 1, sel + 1); continue;
      case kPkKeyUp: sel = std::max(0, sel - 1); continue;
      case kPkKeyHome:
      case kPkKeyCtrlHome: sel = 0; continue;
      case kPkKeyEnd:
      case kPkKeyCtrlEnd: sel = n - 1; continue;
      case kPkKeyPgDn: sel = std::min(n - 1, sel + visible); continue;
      case kPkKeyPgUp: sel = std::max(0, sel - visible); continue;
      default: break;
    }
    if (key > 32 && key < 127) {
      // The search starts after the current item and comes back to it last, so typing the same
      // letter again steps through the items that share it. Unlike in PkMessageBox, a letter moves
      // the bar without choosing.
      for (int k = 1; k <= n; ++k) {
        int i = (sel + k) % n;
        size_t b = items[i].find_first_not_of(' ');
        if (b != std::string::npos && std::toupper(static_cast<unsigned char>(items[i][b])) == std::toupper(key)) {
          sel = i;
          break;
        }
      }
      continue;
    }
    PkBeep();
  }
}

// ---- Working, counting and progress boxes -------------------------------------------

namespace {

// State of one box for all three kinds: count and total serve the counting box, low to pos the
// progress box.
struct JobBox {
  PkWindowBlock win{};
  int kind = 0;  // 1 working, 2 counting, 3 progress
  int32_t total = 0, count = 0;
  int32_t low = 0, high = 100, step = 1, pos = 0;
  bool cancel = false;
  std::string line1, line2;
  // A working box opened under keys typed ahead: its window is made only
  // when something is about to be shown, so a box closed unseen costs none.
  bool deferred = false;
  // Name and height are kept for JobWindow, which a deferred box calls later.
  std::string name;
  int rows = 0;
};
// How many boxes still wait for their window. JobOpen raises it, and JobClose and WorkingBoxesShow
// lower it in step with the deferred flags.
int g_deferred = 0;

// Map entries keep their address when others come and go, so a pointer from Job holds until
// JobClose erases that entry.
std::map<int, JobBox>& Jobs() {
  static std::map<int, JobBox> jobs;
  return jobs;
}
// Handles count up from 1 and a closed one is not handed out again, so a stale handle finds no
// box.
int g_nextJob = 1;

std::string NamedText(const char* name) {
  if (!name || !name[0]) return {};
  char buf[262];
  // When no resource text is found under the name, the name itself is shown.
  if (PkResourceTextGet(name, buf, sizeof buf) == 0) return buf;
  return name;
}

constexpr int kJobWidth = 52;

// Also looks up the first line, so a deferred box gets its text when its window is made. Returns
// nonzero when the window did not open.
int JobWindow(JobBox& j, const char* name, int rows) {
  j.line1 = NamedText(name);
  std::memcpy(j.win.colors, kBoxColors, 5);
  int top = (kPkScreenRows - rows) / 2, left = (kPkScreenColumns - kJobWidth) / 2;
  return PkWindowOpen(&j.win, top, left, top + rows - 1, left + kJobWidth - 1, kPkFrameDouble, 1, 32, nullptr);
}

int JobOpen(int kind, const char* name, int rows, bool defer = false) {
  int id = g_nextJob++;
  JobBox& j = Jobs()[id];
  j.kind = kind;
  if (defer) {
    j.deferred = true;
    j.name = name ? name : "";
    j.rows = rows;
    ++g_deferred;
    return id;
  }
  // Without a window the entry is dropped again, and the caller gets -1 for a handle.
  if (JobWindow(j, name, rows)) {
    Jobs().erase(id);
    return -1;
  }
  return id;
}

std::string Bar(int32_t done, int32_t total, int width) {
  // 25 of 100 at width 48 fills 12. The product is taken in 64 bits, since 50,000,000 * 48 does
  // not fit in 32. A total of 0 or less gives an empty bar, and done is held within 0..total.
  int filled = total > 0 ? static_cast<int>(static_cast<int64_t>(std::clamp(done, 0, total)) * width / total) : 0;
  return std::string(filled, '\xDB') + std::string(width - filled, '\xB0');
}

// Repaints the box from its fields; the calls that change what is shown set a field and come here.
// A box without a window is passed over.
void JobDraw(JobBox& j, bool flush = true) {
  pk::Win* w = pk::WinOf(&j.win);
  if (!w) return;
  uint8_t a = w->colors[kPkColorText];
  int inner = kJobWidth - 4;
  pk::WinText(w, 1, 2, a, j.line1, inner);
  if (j.kind == 1) {
    pk::WinText(w, 2, 2, a, j.line2.empty() ? std::string("Working...") : j.line2, inner);
  } else if (j.kind == 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d of %d", j.count, j.total);
    pk::WinText(w, 2, 2, a, buf, inner);
    pk::WinText(w, 3, 2, a, Bar(j.count, j.total, inner), inner);
  } else {
    pk::WinText(w, 2, 2, a, j.line2, inner);
    // The bar counts from 0, so the range is shifted: low 20, high 120 and pos 45 draw 25 of 100.
    pk::WinText(w, 3, 2, a, Bar(j.pos - j.low, j.high - j.low, inner), inner);
    if (j.cancel) pk::WinText(w, 4, (kJobWidth - 10) / 2, w->colors[kPkColorCurrent], " Cancel ");
  }
  if (flush) PkScreenFlush();
}

// A handle of another kind is treated as unknown, so a counting box cannot be stepped as a
// progress box. Kind 0 matches any.
JobBox* Job(int handle, int kind) {
  auto it = Jobs().find(handle);
  return it == Jobs().end() || (kind && it->second.kind != kind) ? nullptr : &it->second;
}

int JobClose(int handle, int kind) {
  JobBox* j = Job(handle, kind);
  if (!j) return -1;
  // A deferred box has no window to close; only the count of waiting boxes goes down.
  if (j->deferred) --g_deferred;
  else PkWindowClose(&j->win);
  Jobs().erase(handle);
  // A working box under keys typed ahead was never shown: its going needs no painting either.
  if (kind != 1 || !PkKeyPending()) PkScreenFlush();
  return 0;
}

}  // namespace

void pk::WorkingBoxesShow() {
  if (g_deferred == 0) return;
  // Cleared before the windows are opened, so a call that comes back here during that returns at
  // once.
  g_deferred = 0;
  for (auto& [id, j] : Jobs()) {
    if (!j.deferred) continue;
    j.deferred = false;
    // If the window fails to open, the entry stays without one, and its handle can still be
    // closed.
    if (JobWindow(j, j.name.c_str(), j.rows) == 0) JobDraw(j, false);
  }
}

int PkWorkingOpen(const char* name) {
  // Keys typed ahead are taken unseen, and a working box shows no progress:
  // it is painted when the screen next is, if it is still there.
  if (PkKeyPending()) return JobOpen(1, name, 4, true);
  int h = JobOpen(1, name, 4);
  if (h > 0) JobDraw(*Job(h, 1));
  return h;
}
int PkWorkingClose(int handle) { return JobClose(handle, 1); }

// The total is set once the box exists, and the first drawing shows 0 of it.
int PkCountOpen(const char* name, int32_t total) {
  int h = JobOpen(2, name, 5);
  if (h > 0) {
    Job(h, 2)->total = total;
    JobDraw(*Job(h, 2));
  }
  return h;
}

int PkCountStep(int handle, int32_t count) {
  JobBox* j = Job(handle, 2);
  if (!j) return -1;
  // The count is the new standing, not an amount to add.
  j->count = count;
  JobDraw(*j);
  return 0;
}

int PkCountClose(int handle) { return JobClose(handle, 2); }

int PkProgressOpen(const char* name, bool withCancel) {
  // The sixth row holds the Cancel label, which JobDraw puts on row 4, just above the frame.
  int h = JobOpen(3, name, withCancel ? 6 : 5);
  if (h > 0) {
    Job(h, 3)->cancel = withCancel;
    JobDraw(*Job(h, 3));
  }
  return h;
}

int PkProgressText(int handle, int line, const char* text) {
  JobBox* j = Job(handle, 3);
  if (!j || line < 0 || line > 1) return -1;
  (line ? j->line2 : j->line1) = text ? text : "";
  JobDraw(*j);
  return 0;
}

int PkProgressRange(int handle, int32_t low, int32_t high) {
  JobBox* j = Job(handle, 3);
  if (!j) return -1;
  j->low = low;
  // Keeps the range at least 1 wide, because Bar shows nothing for an empty one: 5 to 5 becomes 5
  // to 6. The position starts again at low.
  j->high = high > low ? high : low + 1;
  j->pos = low;
  JobDraw(*j);
  return 0;
}

int PkProgressStepSet(int handle, int32_t step) {
  JobBox* j = Job(handle, 3);
  if (!j) return -1;
  j->step = step;
  return 0;
}

// Returns the position from before the step, like the counter of a loop.
int32_t PkProgressStep(int handle) {
  JobBox* j = Job(handle, 3);
  if (!j) return -1;
  int32_t before = j->pos;
  j->pos += j->step;
  // With 0 to 100 and a step of 10, 95 goes to 105 and wraps to 5. Landing exactly on high does
  // not wrap, so a full bar can be seen.
  if (j->pos > j->high) j->pos = j->low + (j->pos - j->high);  // wraps like a bar
  JobDraw(*j);
  return before;
}

int PkProgressClose(int handle) { return JobClose(handle, 3); }

// For long jobs to call between steps: shows what has been drawn and takes in a waiting key
// without stopping for one.
void PkMessagePump() {
  PkScreenFlush();
  PkFrontEnd* f = PkFrontEndGet();
  // One key per call: a job polls between steps. It joins the keys already
  // taken in earlier steps behind them, so type-ahead keeps its order.
  if (f && f->KeyWaiting()) {
    const int32_t k = f->ReadKey();
    // The key is queued with its typed-ahead mark. A read that yields no key adds nothing.
    if (k != kPkKeyNone) pk::KeyQueueLast(k, f->LastKeyTypedAhead());
  }
}
