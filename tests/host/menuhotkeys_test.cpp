// The main window's menus from the compiled screen resources: every menu and
// every entry has a hot key of its own, and typing it runs that entry.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "core/sharedstate.h"
#include "mainwindow.h"
#include "screens.h"
#include "zormenu.h"

namespace {

std::vector<int32_t> g_ran;  // commands the dispatchers were handed, in order

int Record(const char*) {
  g_ran.push_back(SharedStateGet()->command);
  return 0;
}

class MenuHotKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int slot = 0; slot < kMenuSlots; ++slot) ASSERT_TRUE(MenuHandlerRegister(Record, slot)) << slot;
    menus_ = MainMenusLoad();
    ASSERT_EQ(menus_.size(), 5u);
  }
  // The command that the keys ran last on the main window.
  int32_t Run(const std::string& script) {
    g_ran.clear();
    ScreenRecorder keys(script);
    MainWindow(menus_, "ACME").Run();
    return g_ran.empty() ? 0 : g_ran.back();
  }
  std::vector<Menu> menus_;
};

TEST_F(MenuHotKeys, EveryMenuAndEntryHasAHotKeyOfItsOwn) {
  std::map<char, std::string> titles;
  for (const Menu& m : menus_) {
    const char title = MenuHotKey(m.title);
    ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(title))) << m.title;
    EXPECT_TRUE(titles.emplace(title, m.title).second) << m.title << " and " << titles[title];
    std::map<char, std::string> entries;
    for (const MenuEntry& e : m.entries) {
      const char key = MenuHotKey(e.text);
      ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(key))) << m.title << ": " << e.text;
      EXPECT_TRUE(entries.emplace(key, e.text).second) << m.title << ": " << e.text << " and " << entries[key];
    }
  }
}

TEST_F(MenuHotKeys, TypingAnEntrysLetterRunsThatEntry) {
  for (const Menu& m : menus_) {
    const std::string open = std::string("Alt+") + MenuHotKey(m.title);
    for (const MenuEntry& e : m.entries) {
      const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(MenuHotKey(e.text))));
      EXPECT_EQ(Run(open + " \"" + lower + "\""), e.command) << m.title << ": " << e.text;
    }
  }
  // From inside another open menu, and in upper case.
  EXPECT_EQ(Run("F10 Alt+T \"G\""), kCmdGeneralJournal);
  EXPECT_EQ(Run("Alt+D \"C\""), kCmdGenerateRecurringInvoices);
}

}  // namespace
