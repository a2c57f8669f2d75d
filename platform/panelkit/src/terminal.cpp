// The terminal front end on ncurses: keys in the system's codes, the virtual
// screen drawn with its colours and CP437 shown as Unicode. The terminal is
// given back as it was on every way out: the object's end, exit, the fatal
// signals, and while the program is stopped (Ctrl+Z).
// The run-time's own header before curses, whose macros would rename its words.
#include "internal.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace {

// PC colour numbers in curses order.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

volatile sig_atomic_t g_active = 0;
volatile sig_atomic_t g_resumed = 0;  // set after a stop, until the screen is set up again
SCREEN* g_screen = nullptr;

// How long a terminal may take to grow to 80x25 when asked to.
constexpr auto kResizeWait = std::chrono::milliseconds(1000);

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

// Ctrl+Z: the terminal is given back before the program stops. Keypad mode
// and the screen come back in ReadKey, before the next key is read, since
// the read that the stop interrupted would otherwise take the first arrow
// key in the terminal's plain mode, as Esc.
void OnStop(int) {
  int saved = errno;
  bool active = g_active;
  if (active) endwin();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Here after fg.
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (active) g_resumed = 1;
  errno = saved;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// A hang-up, interrupt or quit that the caller ignores (nohup, a background
// job) stays ignored; the end of input still ends the program.
bool Ignored(int sig) {
  if (sig != SIGHUP && sig != SIGINT && sig != SIGQUIT && sig != SIGTERM) return false;
  struct sigaction old {};
  return sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

bool TerminalSize(int* rows, int* cols) {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  *rows = ws.ws_row;
  *cols = ws.ws_col;
  return true;
}

// Asks a terminal smaller than the screen to grow (the xterm window
// operation; terminals without it ignore the request) and waits a moment
// for it to happen.
void AskToGrow() {
  int rows, cols;
  if (!TerminalSize(&rows, &cols) || (rows >= kPkScreenRows && cols >= kPkScreenColumns)) return;
  std::string request = "\033[8;" + std::to_string(std::max(rows, int(kPkScreenRows))) + ";" +
                        std::to_string(std::max(cols, int(kPkScreenColumns))) + "t";
  if (write(STDOUT_FILENO, request.data(), request.size()) < 0) return;
  auto end = std::chrono::steady_clock::now() + kResizeWait;
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (TerminalSize(&rows, &cols) && rows >= kPkScreenRows && cols >= kPkScreenColumns) return;
  }
}

class Terminal : public PkFrontEnd {
 public:
  ~Terminal() override {
    if (PkFrontEndGet() == this) PkFrontEndSet(PkFrontEndLive(previous_) ? previous_ : nullptr);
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
    // The screen speaks UTF-8 whatever the user's locale. Its case rules
    // are left out too: a Turkish one keeps a typed i lower case, and a code
    // typed at that station would be stored apart from the same code typed
    // at any other.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
    if (!std::getenv("ESCDELAY")) set_escdelay(25);
    AskToGrow();
    // Before newterm, so that ncurses leaves the stop to this front end.
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    struct sigaction oldStop {};
    sigaction(SIGTSTP, nullptr, &oldStop);
    if (oldStop.sa_handler != SIG_IGN) sigaction(SIGTSTP, &stop, nullptr);
    g_screen = newterm(nullptr, stdout, stdin);
    if (!g_screen) {
      *error = "the terminal type is unknown to ncurses (TERM=" + std::string(std::getenv("TERM") ? std::getenv("TERM") : "") + ")";
      return false;
    }
    g_active = 1;
    std::atexit(Restore);
    for (int sig : kSignals)
      if (!Ignored(sig)) std::signal(sig, OnFatalSignal);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    // Reads never block inside ncurses: ReadKey waits in poll, where a stop,
    // a resize and the end of input are all seen.
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    int rows, cols;
    getmaxyx(stdscr, rows, cols);
    if (rows < kPkScreenRows || cols < kPkScreenColumns) {
      Restore();
      *error = "The screen needs at least 80 columns and 25 rows; this terminal has " + std::to_string(cols) +
               " columns and " + std::to_string(rows) +
               " rows.\nMake the terminal window larger (or its font smaller) and start again.";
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
    const pk::Cell* cells = pk::ScreenCells();
    for (int r = 0; r < kPkScreenRows; ++r) {
      for (int c = 0; c < kPkScreenColumns; ++c) {
        const uint8_t ch = cells[r * kPkScreenColumns + c].ch;
        const uint8_t a = cells[r * kPkScreenColumns + c].attr;
        wchar_t w[2] = {static_cast<wchar_t>(PkCp437Char(ch)), 0};
        attr_t attrs = 0;
        short pair = Pair(a, &attrs);
        cchar_t cc;
        setcchar(&cc, w, attrs, pair, nullptr);
        mvadd_wch(r, c, &cc);
      }
    }
    int row, col;
    bool visible;
    pk::CursorPlaced(&row, &col, &visible);
    curs_set(visible ? 1 : 0);
    move(row, col);
    refresh();
  }

  void Beep() override { beep(); }

  bool KeyWaiting() override {
    if (ended_) return false;
    wint_t wch;
    int rc = wget_wch(stdscr, &wch);
    if (rc == ERR) return false;
    if (rc == KEY_CODE_YES) ungetch(static_cast<int>(wch));
    else unget_wch(wch);
    return true;
  }

  // ncurses' own buffer holds the keys ungot by KeyWaiting too.
  void DiscardTypeAhead() override {
    if (!ended_) flushinp();
  }
  // A key read before the program asks for it (a job's poll) is type-ahead.
  bool LastKeyTypedAhead() const override { return true; }

  int32_t ReadKey() override {
    for (;;) {
      if (ended_) return kPkKeyNone;
      if (g_resumed) {
        g_resumed = 0;
        Resume();
      }
      wint_t wch;
      int rc = wget_wch(stdscr, &wch);
      if (rc == ERR) {
        WaitForInput();
        continue;
      }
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
        nodelay(stdscr, TRUE);
        if (rc2 == OK && next < 128 && std::isalnum(static_cast<int>(next))) return PkAltKey(static_cast<char>(next));
        if ((rc2 == OK && (next == 127 || next == 8)) || (rc2 == KEY_CODE_YES && next == KEY_BACKSPACE))
          return kPkKeyAltBackspace;
        if (rc2 == KEY_CODE_YES) ungetch(static_cast<int>(next));
        else if (rc2 == OK) unget_wch(next);
        return kPkKeyEsc;
      }
      if (wch == '\r' || wch == '\n') return kPkKeyEnter;
      if (wch == '\t') return kPkKeyTab;
      if (wch == 127 || wch == 8) return kPkKeyBackspace;
      if (wch < 128) return static_cast<int32_t>(wch);
      for (int i = 128; i < 256; ++i)
        if (PkCp437Char(static_cast<uint8_t>(i)) == wch) return i;
      // A character CP437 lacks is refused by the field, never changed.
      if (wch >= 0xA0) return kPkKeyUnstorable;
    }
  }

 private:
  // Waits for input, a signal (stop, resize) or the end of input: a hang-up,
  // or a terminal that reads as ready with nothing to read.
  void WaitForInput() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n = poll(&p, 1, -1);
    if (n < 0) {
      if (errno != EINTR) ended_ = true;
      return;
    }
    int waiting = 0;
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) ||
        ((p.revents & POLLIN) && (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0)))
      ended_ = true;
  }

  // Back from a stop: the shell may have changed the terminal's modes, and
  // endwin took keypad mode away.
  void Resume() {
    def_shell_mode();
    reset_prog_mode();
    keypad(stdscr, TRUE);
    clearok(curscr, TRUE);
    Resized();
  }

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
      case KEY_SR: return kPkKeyShiftUp;
      case KEY_SF: return kPkKeyShiftDown;
      case KEY_SLEFT: return kPkKeyShiftLeft;
      case KEY_SRIGHT: return kPkKeyShiftRight;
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
  bool ended_ = false;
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
