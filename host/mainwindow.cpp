#include "mainwindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/menunotice.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "zormenu.h"
#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/status.h"
#include "panelkit/util.h"

namespace {

constexpr uint8_t kBarColor = 0x70;      // black on grey
constexpr uint8_t kBarHotColor = 0x74;   // red hot keys
constexpr uint8_t kBarCurrent = 0x07;    // the open menu's title
constexpr uint8_t kDesktopColor = 0x17;
constexpr uint8_t kMenuColors[5] = {0x70, 0x70, 0x07, 0x74, 0x70};
// DropDown answers this minus a menu index when Alt moves to another menu.
constexpr int32_t kSwitchToMenu = -1000;
constexpr int kDropRowsMax = kPkLastWindowRow - 2;  // room under the bar and above the key bar
constexpr int32_t kResultLeave = 27;                // the Exit command's Yes

std::string NamedText(const char* name, const char* fallback) {
  char text[256];
  return PkResourceTextGet(name, text, sizeof text) == 0 ? std::string(text) : std::string(fallback);
}

// Writes a menu text with its hot key in the hot colour.
void WriteHot(PkWindowBlock* win, int row, int col, const std::string& text, uint8_t color, uint8_t hot,
              int width) {
  std::string plain = MenuPlainText(text);
  plain.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  PkWindowWrite(win, row, col, color, plain.c_str());
  size_t amp = text.find('&');
  if (amp != std::string::npos && amp + 1 < text.size() && static_cast<int>(amp) < width) {
    char c[2] = {text[amp + 1], 0};
    PkWindowWrite(win, row, col + static_cast<int>(amp), hot, c);
  }
}

}  // namespace

char MenuHotKey(const std::string& text) {
  size_t amp = text.find('&');
  if (amp == std::string::npos || amp + 1 >= text.size()) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[amp + 1])));
}

std::string MenuPlainText(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '&') plain += c;
  return plain;
}

std::vector<Menu> MainMenusLoad() {
  std::vector<Menu> menus;
  for (int list : kMainMenuLists) {
    int count = PkTextListCount(list);
    if (count < 1) return {};
    Menu menu;
    char line[256];
    for (int i = 1; i <= count; ++i) {
      if (PkTextListGet(list, i, line, sizeof line) != 0) return {};
      if (i == 1) {
        menu.title = line;
        continue;
      }
      char* rest = nullptr;
      long number = std::strtol(line, &rest, 10);
      if (rest == line || number <= 0) continue;
      while (*rest == ' ') ++rest;
      menu.entries.push_back({static_cast<int32_t>(number), rest});
    }
    menus.push_back(std::move(menu));
  }
  return menus;
}

MainWindow::MainWindow(std::vector<Menu> menus, std::string companyFolder)
    : menus_(std::move(menus)), companyFolder_(std::move(companyFolder)) {
  int col = 2;
  for (const Menu& m : menus_) {
    titleColumns_.push_back(col);
    col += static_cast<int>(MenuPlainText(m.title).size()) + 3;
  }
  // The keys every screen has, shown and listed as a screen shows its own:
  // here F10 opens the menus and Esc leaves the program.
  ScreenKeysInit(&keys_, 0, 0);
  for (int32_t key : {kPkKeyF10, kPkKeyEsc}) {
    const char* text = key == kPkKeyF10 ? "Menu" : "Exit";
    PkKeyCaption(&keys_, key, text);
    PkKeyMenuText(&keys_, key, text);
  }
  // The system date, the one thing done at the menus without a menu, on
  // the bar after F10.
  if (int i = PkKeyLookup(&keys_, kPkKeyF4); i >= 0) {
    PkKeyEntry date = keys_.entries[i];
    date.menuKey = 0;
    PkKeyUnbind(&keys_, kPkKeyF4);
    PkKeyAdd(&keys_, date);
  }
  PkKeyEntry variables{};
  variables.code = variables.code2 = PkAltKey('V');
  variables.menuKey = kPkMenuKey;
  variables.flags[0] = 1;
  std::snprintf(variables.name, sizeof variables.name, "AltV");
  std::snprintf(variables.text1, sizeof variables.text1, "Variables Dictionary");
  std::snprintf(variables.text2, sizeof variables.text2, "Variables Dictionary");
  PkKeyAdd(&keys_, variables);
}

void MainWindow::Draw() {
  PkDesktopFill(0xB1, kDesktopColor);
  static PkWindowBlock bar{};
  std::copy(std::begin(kMenuColors), std::end(kMenuColors), bar.colors);
  if (!bar.id) PkWindowOpen(&bar, 0, 0, 0, kPkScreenColumns - 1, kPkFrameNone, 0, 32, nullptr);
  PkWindowClear(&bar);
  for (size_t i = 0; i < menus_.size(); ++i)
    WriteHot(&bar, 0, titleColumns_[i], menus_[i].title, kBarColor, kBarHotColor,
             static_cast<int>(MenuPlainText(menus_[i].title).size()));
  PkWindowWrite(&bar, 0, kPkScreenColumns - 9, kBarColor, "Vantrel");
  DrawStatus();
}

void MainWindow::DrawStatus() {
  // The folder and station at the foot of the desktop, the main window's
  // keys on the key bar's row, the company, its period and the working date
  // below.
  static PkWindowBlock place{};
  std::copy(std::begin(kMenuColors), std::end(kMenuColors), place.colors);
  if (!place.id)
    PkWindowOpen(&place, kPkLastWindowRow, 0, kPkLastWindowRow, kPkScreenColumns - 1, kPkFrameNone, 0, 32, nullptr);
  static PkWindowBlock status{};
  std::copy(std::begin(kMenuColors), std::end(kMenuColors), status.colors);
  if (!status.id)
    PkWindowOpen(&status, kPkStatusRow, 0, kPkStatusRow, kPkScreenColumns - 1, kPkFrameNone, 0, 32, nullptr);
  PkKeyBarShow(&keys_);
  const SharedState* st = SharedStateGet();
  std::string station(st->stationId, strnlen(st->stationId, sizeof st->stationId));
  station.erase(station.find_last_not_of(' ') + 1);
  std::string right = station.empty() ? std::string(" ") : " Station: " + station + " ";
  std::string text = " Company: " + companyFolder_;
  size_t room = kPkScreenColumns - right.size();
  if (text.size() > room) text = " Company: ..." + companyFolder_.substr(companyFolder_.size() - (room - 13));
  text.resize(room, ' ');
  PkWindowWrite(&place, 0, 0, kBarColor, (text + right).c_str());

  char date[16];
  PkDateText(PkDateOfDay(st->workingDate), date, true);
  std::string period = PkMainText(kPkMainText1);
  period.erase(period.find_last_not_of(' ') + 1);
  // The dates only when the working date lies in a period.
  if (period.find_first_of("0123456789") != std::string::npos) period += "  " + PkMainText(kPkMainText2);
  right = period + "   Date: " + std::string(date) + " ";
  std::string name = " " + PkMainText(kPkMainCompany);
  room = kPkScreenColumns - std::min<size_t>(right.size(), kPkScreenColumns);
  name.resize(room, ' ');
  PkWindowWrite(&status, 0, 0, kBarColor, (name + right).substr(0, kPkScreenColumns).c_str());
}

int MainWindow::Run() {
  // A company made at the start asking for the set-up wizard gets it first.
  const bool wizard = SharedStateGet()->command == kCmdSetupWizard;
  // The company's banner and period texts.
  MenuCommandRun(kCmdRedrawMainWindow, "");
  Draw();
  if (wizard) RunCommand(kCmdSetupWizard, "Setup Wizard");
  for (;;) {
    PkScreenFlush();
    int32_t key = PkKeyRead();
    if (key == kPkKeyNone) return 0;
    key = Chosen(key);
    int open = -1;
    if (key == kPkKeyF10) open = 0;
    if (key == kPkKeyF4) RunCommand(kCmdSystemDate, "System Date");
    if (key == kPkKeyF1) RunCommand(kCmdHelpContext, "Help");
    if (key == kPkKeyShiftF1) RunCommand(kCmdHelpIndex, "Help Contents and Index");
    // The calculator and the About box, as on every screen.
    if (key == kPkKeyShiftF2 || key == kPkKeyShiftF10) {
      if (PkRoutine routine = ScreenKeyRoutine(key))
        routine(nullptr);
      else
        PkBeep();
    }
    // The variables dictionary is on no menu: the File-menu library runs it.
    if (key == PkAltKey('V')) {
      MenuCommandRunAs(kCmdVariablesDictionary, kCmdSystemDate, "");
      Draw();
    }
    if (key == kPkKeyEsc && ConfirmLeave()) return 0;
    char alt = PkAltChar(key);
    for (size_t i = 0; alt && i < menus_.size(); ++i)
      if (MenuHotKey(menus_[i].title) == std::toupper(static_cast<unsigned char>(alt))) open = static_cast<int>(i);
    if (open >= 0 && !MenuLoop(open)) return 0;
    if (leave_) return 0;
  }
}

int32_t MainWindow::Chosen(int32_t key) {
  if (key != kPkMenuKey) return key;
  const int32_t chosen = PkOptionsMenu(&keys_);
  PkScreenFlush();
  return chosen;
}

bool MainWindow::MenuLoop(int index) {
  int selected = 0;
  for (;;) {
    int32_t chosen = DropDown(index, &selected);
    int n = static_cast<int>(menus_.size());
    if (chosen == -1 || chosen == -2) {
      index = (index + (chosen == -1 ? n - 1 : 1)) % n;
      selected = 0;
      continue;
    }
    if (chosen <= kSwitchToMenu) {
      index = kSwitchToMenu - chosen;
      selected = 0;
      continue;
    }
    if (chosen <= 0) return !leave_;
    const Menu& m = menus_[index];
    std::string text;
    for (const MenuEntry& e : m.entries)
      if (e.command == chosen) text = MenuPlainText(e.text);
    return RunCommand(chosen, text);
  }
}

int32_t MainWindow::DropDown(int index, int* selected) {
  const Menu& m = menus_[index];
  if (m.entries.empty()) return 0;
  size_t width = 0;
  for (const MenuEntry& e : m.entries) width = std::max(width, MenuPlainText(e.text).size());
  int n = static_cast<int>(m.entries.size());
  int visible = std::min(n, kDropRowsMax);
  int left = std::min(titleColumns_[index] - 1, kPkScreenColumns - static_cast<int>(width) - 5);
  PkWindowBlock drop{};
  std::copy(std::begin(kMenuColors), std::end(kMenuColors), drop.colors);
  if (PkWindowOpen(&drop, 1, left, visible + 2, left + static_cast<int>(width) + 3, kPkFrameSingle, 1, 32,
                   nullptr) != 0)
    return 0;
  // The open menu's title shows as chosen on the bar.
  PkWindowBlock title{};
  title.colors[0] = kBarCurrent;
  std::string plainTitle = " " + MenuPlainText(m.title) + " ";
  PkWindowOpen(&title, 0, titleColumns_[index] - 1, 0, titleColumns_[index] + static_cast<int>(plainTitle.size()) - 2,
               kPkFrameNone, 0, 32, nullptr);
  PkWindowWrite(&title, 0, 0, kBarCurrent, plainTitle.c_str());

  int sel = std::clamp(*selected, 0, n - 1);
  int first = 0;
  int32_t result = 0;
  for (;;) {
    if (sel < first) first = sel;
    if (sel >= first + visible) first = sel - visible + 1;
    for (int r = 0; r < visible; ++r) {
      int i = first + r;
      bool cur = i == sel;
      WriteHot(&drop, r + 1, 1, " " + m.entries[i].text + " ", cur ? kMenuColors[2] : kMenuColors[0],
               cur ? kMenuColors[2] : kMenuColors[3], static_cast<int>(width) + 2);
    }
    // Scroll marks on the frame when entries lie beyond the visible ones.
    PkWindowWrite(&drop, 0, static_cast<int>(width) + 2, kMenuColors[4], first > 0 ? "\x18" : "\xC4");
    PkWindowWrite(&drop, visible + 1, static_cast<int>(width) + 2, kMenuColors[4],
                  first + visible < n ? "\x19" : "\xC4");
    PkCursorSet(1 + 1 + sel - first, left + 2, false);
    PkScreenFlush();
    int32_t key = PkKeyRead();
    if (key == kPkKeyNone || key == kPkKeyEsc) break;
    if (key == kPkKeyEnter) {
      result = m.entries[sel].command;
      break;
    }
    if (key == kPkKeyLeft || key == kPkKeyRight) {
      result = key == kPkKeyLeft ? -1 : -2;
      break;
    }
    if (key == kPkKeyDown) sel = (sel + 1) % n;
    else if (key == kPkKeyUp) sel = (sel + n - 1) % n;
    else if (key == kPkKeyHome || key == kPkKeyCtrlHome) sel = 0;
    else if (key == kPkKeyEnd || key == kPkKeyCtrlEnd) sel = n - 1;
    else if (key == kPkKeyPgDn) sel = std::min(n - 1, sel + visible);
    else if (key == kPkKeyPgUp) sel = std::max(0, sel - visible);
    else if (char alt = PkAltChar(key)) {
      // Alt+letter of another menu switches to it.
      for (size_t i = 0; i < menus_.size(); ++i)
        if (static_cast<int>(i) != index &&
            MenuHotKey(menus_[i].title) == std::toupper(static_cast<unsigned char>(alt))) {
          result = kSwitchToMenu - static_cast<int32_t>(i);
        }
      if (result) break;
    } else if (key > 32 && key < 127) {
      // A hot key moves to the next entry that has it; when only one entry
      // has it, that entry runs at once.
      char want = static_cast<char>(std::toupper(key));
      int matches = 0, next = -1;
      for (int k = 1; k <= n; ++k) {
        int i = (sel + k) % n;
        if (MenuHotKey(m.entries[i].text) == want) {
          ++matches;
          if (next < 0) next = i;
        }
      }
      if (next >= 0) sel = next;
      if (matches == 1) {
        result = m.entries[sel].command;
        break;
      }
      if (matches == 0) PkBeep();
    }
  }
  *selected = sel;
  PkWindowClose(&title);
  PkWindowClose(&drop);
  return result;
}

bool MainWindow::RunCommand(int32_t command, const std::string& text) {
  SharedState* st = SharedStateGet();
  st->result = 0;
  int result = MenuCommandRun(command, "");
  // A command may leave the set-up wizard as the one to run next (a company
  // just made with the wizard asked for).
  if (command != kCmdSetupWizard && st->command == kCmdSetupWizard) result = MenuCommandRun(kCmdSetupWizard, "");
  // Another company may be open now.
  if (command == kCmdOpenCompany)
    companyFolder_ = PkUtf8ToCp437(std::string(st->companyFolder, strnlen(st->companyFolder, sizeof st->companyFolder)));
  // A dispatcher that took the command said what it had to; only a command
  // no dispatcher took (the current command unchanged) gets a notice here.
  if (result == -1 && st->command == command) {
    std::string line = NamedText("VtMsgNotAvailable", "This command is not available yet.");
    PkMessageBox({"\"" + text + "\"", line}, nullptr, 0, kPkBoxPlain, " Vantrel ");
  }
  Draw();
  if (command == kCmdExit && st->result == kResultLeave) leave_ = true;
  return !leave_;
}

bool MainWindow::ConfirmLeave() {
  SharedState* st = SharedStateGet();
  st->result = 0;
  MenuCommandRun(kCmdExit, "");
  Draw();
  return st->result == kResultLeave;
}
