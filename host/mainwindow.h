// The main window: the menu bar with the File, Edit, Setup, Transactions and
// Documents menus, the desktop with the company folder and station at its
// foot, the key bar and the status line. Commands run through the command runner.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "panelkit/panelkit.h"

struct MenuEntry {
  int32_t command = 0;
  std::string text;  // with '&' before the hot key
};

struct Menu {
  std::string title;  // with '&' before the hot key
  std::vector<MenuEntry> entries;
};

// The menus from the screen resources' text lists. Empty when a list is
// missing (PkLastError names it).
std::vector<Menu> MainMenusLoad();

// The hot key of a menu text (upper case), 0 when it has none.
char MenuHotKey(const std::string& text);
// The text without its '&'.
std::string MenuPlainText(const std::string& text);

class MainWindow {
 public:
  // companyFolder as the status line shows it (CP437).
  MainWindow(std::vector<Menu> menus, std::string companyFolder);
  // Runs until the user leaves; returns 0.
  int Run();

 private:
  void Draw();
  void DrawStatus();
  // The key a key of the F2 options menu stands for; the key itself otherwise.
  int32_t Chosen(int32_t key);
  // Opens menu `index` and runs what is chosen there. Returns false when the
  // user chose to leave the program.
  bool MenuLoop(int index);
  // The chosen command; 0 after Esc; -1/-2 for a move to the menu on the
  // left/right; kSwitchToMenu - i for Alt+hot key of menu i.
  int32_t DropDown(int index, int* selected);
  bool RunCommand(int32_t command, const std::string& text);
  bool ConfirmLeave();

  std::vector<Menu> menus_;
  std::string companyFolder_;
  std::vector<int> titleColumns_;
  PkKeyTable keys_{};
  bool leave_ = false;
};
