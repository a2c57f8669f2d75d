// The terminal front end on ncurses: keys in the system's codes, the virtual
// screen drawn with its colours and CP437 shown as Unicode. The terminal is
// given back as it was on every way out: the object's end, exit, and the
// fatal signals.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <map>
#include <unistd.h>

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace {

// CP437 to Unicode.
const char16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// PC colour numbers in curses order.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

volatile sig_atomic_t g_active = 0;
SCREEN* g_screen = nullptr;

void Restore() {
  if (!g_active) return;
  g_active = 0;
  endwin();
}

void OnFatalSignal(int sig) {
  Restore();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

class Terminal : public PkFrontEnd {
 public:
  ~Terminal() override {
    if (PkFrontEndGet() == this) PkFrontEndSet(previous_);
    Restore();
    if (g_screen) {
      delscreen(g_screen);
      g_screen = nullptr;
    }
  }

  bool Start(std::string* error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      *error = "the terminal front end needs a terminal";
      return false;
    }
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!std::getenv("ESCDELAY")) set_escdelay(25);
    g_screen = newterm(nullptr, stdout, stdin);
    if (!g_screen) {
      *error = "the terminal type is unknown to ncurses (TERM=" + std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ")";
      return false;
    }
    g_active = 1;
    std::atexit(Restore);
    for (int sig : kSignals) std::signal(sig, OnFatalSignal);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    int rows, cols;
    getmaxyx(stdscr, rows, cols);
    if (rows < kPkScreenRows || cols < kPkScreenColumns) {
      Restore();
      *error = "The screen needs at least 80 columns and 25 rows; this terminal has " + std::to_string(cols) +
               " columns and " + std::to_string(rows) + " rows.";
      return false;
    }
    if (has_colors()) {
      start_color();
      colors16_ = COLORS >= 16 && COLOR_PAIRS >= 129;
    }
    DefineKeys();
    previous_ = PkFrontEndGet();
    PkFrontEndSet(this);
    return true;
  }

  void Present() override {
    if (small_) return;
    for (int r = 0; r < kPkScreenRows; ++r) {
      for (int c = 0; c < kPkScreenColumns; ++c) {
        uint8_t ch = PkScreenChar(r, c);
        uint8_t a = PkScreenAttr(r, c);
        wchar_t w[2] = {static_cast<wchar_t>(kCp437[ch]), 0};
        attr_t attrs = 0;
        short pair = Pair(a, &attrs);
        cchar_t cc;
        setcchar(&cc, w, attrs, pair, nullptr);
        mvadd_wch(r, c, &cc);
      }
    }
    int row, col;
    bool visible;
    PkCursor(&row, &col, &visible);
    curs_set(visible ? 1 : 0);
    move(row, col);
    refresh();
  }

  void Beep() override { beep(); }

  bool KeyWaiting() override {
    nodelay(stdscr, TRUE);
    wint_t wch;
    int rc = wget_wch(stdscr, &wch);
    nodelay(stdscr, FALSE);
    if (rc == ERR) return false;
    if (rc == KEY_CODE_YES) ungetch(static_cast<int>(wch));
    else unget_wch(wch);
    return true;
  }

  int32_t ReadKey() override {
    for (;;) {
      wint_t wch;
      int rc = wget_wch(stdscr, &wch);
      if (rc == ERR) continue;
      if (rc == KEY_CODE_YES) {
        if (wch == KEY_RESIZE) {
          Resized();
          continue;
        }
        if (small_) continue;
        if (int32_t k = FunctionKey(static_cast<int>(wch))) return k;
        continue;
      }
      if (small_) continue;
      if (wch == 27) {
        // Esc alone, or Esc and a letter from a terminal that sends Alt so.
        timeout(30);
        wint_t next;
        int rc2 = wget_wch(stdscr, &next);
        timeout(-1);
        if (rc2 == OK && next < 128 && std::isalnum(static_cast<int>(next))) return PkAltKey(static_cast<char>(next));
        if (rc2 == KEY_CODE_YES) ungetch(static_cast<int>(next));
        else if (rc2 == OK) unget_wch(next);
        return kPkKeyEsc;
      }
      if (wch == '\r' || wch == '\n') return kPkKeyEnter;
      if (wch == '\t') return kPkKeyTab;
      if (wch == 127 || wch == 8) return kPkKeyBackspace;
      if (wch < 128) return static_cast<int32_t>(wch);
      for (int i = 128; i < 256; ++i)
        if (kCp437[i] == wch) return i;
      // A character CP437 lacks cannot be typed into a field.
    }
  }

 private:
  short Pair(uint8_t a, attr_t* attrs) {
    if (!has_colors()) {
      *attrs = (a & 0x70) ? A_REVERSE : A_NORMAL;
      return 0;
    }
    int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    short cfg = kPcToCurses[fg & 7], cbg = kPcToCurses[bg];
    int key;
    if (colors16_) {
      if (fg & 8) cfg = static_cast<short>(cfg + 8);
      key = (fg) + bg * 16;
    } else {
      if (fg & 8) *attrs |= A_BOLD;
      key = (fg & 7) + bg * 8;
    }
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    short pair = static_cast<short>(pairs_.size() + 1);
    init_pair(pair, cfg, cbg);
    pairs_[key] = pair;
    return pair;
  }

  void Resized() {
    int rows, cols;
    getmaxyx(stdscr, rows, cols);
    small_ = rows < kPkScreenRows || cols < kPkScreenColumns;
    erase();
    if (small_) {
      mvaddstr(0, 0, "Enlarge the terminal to at least 80 columns and 25 rows.");
      refresh();
      return;
    }
    Present();
  }

  // Sequences that terminfo descriptions often lack.
  void DefineKeys() {
    static const std::pair<const char*, int32_t> kSeq[] = {
        {"\033[1;2P", kPkKeyShiftF1},   {"\033[1;2Q", kPkKeyShiftF2},   {"\033[1;2R", kPkKeyShiftF3},
        {"\033[1;2S", kPkKeyShiftF4},   {"\033O2P", kPkKeyShiftF1},     {"\033O2Q", kPkKeyShiftF2},
        {"\033O2R", kPkKeyShiftF3},     {"\033O2S", kPkKeyShiftF4},     {"\033[15;2~", kPkKeyShiftF5},
        {"\033[17;2~", kPkKeyShiftF6},  {"\033[18;2~", kPkKeyShiftF7},  {"\033[19;2~", kPkKeyShiftF8},
        {"\033[20;2~", kPkKeyShiftF9},  {"\033[21;2~", kPkKeyShiftF10}, {"\033[1;5H", kPkKeyCtrlHome},
        {"\033[1;5F", kPkKeyCtrlEnd},   {"\033[7^", kPkKeyCtrlHome},    {"\033[8^", kPkKeyCtrlEnd},
        {"\033[1~", kPkKeyHome},        {"\033[4~", kPkKeyEnd},         {"\033[H", kPkKeyHome},
        {"\033[F", kPkKeyEnd},          {"\033OP", kPkKeyF1},           {"\033OQ", kPkKeyF2},
        {"\033OR", kPkKeyF3},           {"\033OS", kPkKeyF4},           {"\033[Z", kPkKeyShiftTab},
    };
    int next = KEY_MAX + 1;
    for (const auto& [seq, code] : kSeq) {
      int c = key_defined(seq);
      if (c <= 0) {
        while (keyname(next) && std::strcmp(keyname(next), "UNKNOWN KEY") != 0 && next < KEY_MAX + 400) ++next;
        if (define_key(seq, next) == OK) c = next++;
      }
      if (c > 0 && !extra_.count(c)) extra_[c] = code;
    }
  }

  int32_t FunctionKey(int k) {
    auto it = extra_.find(k);
    if (it != extra_.end()) return it->second;
    if (k >= KEY_F(1) && k <= KEY_F(10)) return kPkKeyF1 + ((k - KEY_F(1)) << 8);
    if (k >= KEY_F(13) && k <= KEY_F(22)) return kPkKeyShiftF1 + ((k - KEY_F(13)) << 8);
    switch (k) {
      case KEY_UP: return kPkKeyUp;
      case KEY_DOWN: return kPkKeyDown;
      case KEY_LEFT: return kPkKeyLeft;
      case KEY_RIGHT: return kPkKeyRight;
      case KEY_HOME: return kPkKeyHome;
      case KEY_END: return kPkKeyEnd;
      case KEY_PPAGE: return kPkKeyPgUp;
      case KEY_NPAGE: return kPkKeyPgDn;
      case KEY_IC: return kPkKeyIns;
      case KEY_DC: return kPkKeyDel;
      case KEY_BTAB: return kPkKeyShiftTab;
      case KEY_BACKSPACE: return kPkKeyBackspace;
      case KEY_ENTER: return kPkKeyEnter;
      default: break;
    }
    // Extended names of modified keys: kHOM5 is Ctrl+Home, kEND5 Ctrl+End.
    if (const char* name = keyname(k)) {
      if (!std::strcmp(name, "kHOM5")) return kPkKeyCtrlHome;
      if (!std::strcmp(name, "kEND5")) return kPkKeyCtrlEnd;
    }
    return 0;
  }

  PkFrontEnd* previous_ = nullptr;
  bool colors16_ = false;
  bool small_ = false;
  std::map<int, short> pairs_;
  std::map<int, int32_t> extra_;
};

}  // namespace

std::unique_ptr<PkFrontEnd> PkTerminalStart(std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  if (g_active) {
    *error = "the terminal front end is already running";
    return nullptr;
  }
  auto t = std::make_unique<Terminal>();
  if (!t->Start(*&error)) return nullptr;
  return t;
}
