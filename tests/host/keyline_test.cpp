// What a user sees of a screen's keys, through the program on the sample
// company: the key bar of the screen opened from the menus on the row above
// the company line, and an F2 menu that names every key the screen takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/custvend_record.h"
#include "run.h"

namespace keylinetest {

std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  rows.resize(25);
  return rows;
}

// The items of a key bar: "F3 Notes", "↑F8 Mail Merge", ...
std::vector<std::string> BarItems(const std::string& row) {
  std::vector<std::string> items;
  size_t at = row.find_first_not_of(' ');
  while (at != std::string::npos) {
    size_t end = row.find("  ", at);
    items.push_back(row.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? end : row.find_first_not_of(' ', end);
  }
  return items;
}

// A menu line of the F2 list: the key name in ten columns, then its text.
std::string MenuLine(const std::string& name, const std::string& text) {
  // The shift mark is one column and three bytes.
  const size_t columns = name.rfind("\u2191", 0) == 0 ? name.size() - 2 : name.size();
  return name + std::string(columns < 10 ? 10 - columns : 1, ' ') + text;
}

class KeyLine : public hostprog::CompanyTest {
 protected:
  KeyLine() : CompanyTest("keyline") {}
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(CustomerTyped("C100", "Acme Ltd"));
  }
  std::vector<std::string> Screen(const std::string& script) {
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    EXPECT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    return Rows(r.out);
  }
  // Both halves of a long F2 menu.
  std::string OptionsMenu(const std::string& script) {
    std::string out;
    for (const char* end : {" F2", " F2 End"})
      for (const std::string& row : Screen(script + end)) out += row + "\n";
    return out;
  }
};

const struct {
  const char* name;
  const char* script;
  std::vector<const char*> keys;                        // on the key bar
  std::vector<std::pair<const char*, const char*>> menu;  // in the F2 menu besides
} kScreens[] = {
    {"main window", "", {"F10 Menu", "F4 Date", "F2 Options", "F1 Help", "ESC Exit"},
     {{"\u2191F2", "Calculator"}, {"AltV", "Variables Dictionary"}}},
    {"chart of accounts", "Alt+E Enter", {"F7 Beg. Balance", "F5 LookUp", "F2 Options"}, {{"\u2191F3", "History"}}},
    {"customers", "Alt+E Down Enter", {"F3 Notes", "F9 Dial", "F5 LookUp", "F2 Options"}, {{"\u2191F9", "Defaults"}}},
    {"customer on file", "Alt+E Down Enter F5 Enter", {"F3 Notes", "F6 Delete", "F2 Options"}, {{"F6", "Delete"}}},
    {"customer list", "Alt+E Down Enter F5", {"F3 History", "F2 Options"}, {}},
    {"vendors", "Alt+E Down*2 Enter", {"F3 Notes", "F5 LookUp", "F2 Options"}, {{"\u2191F7", "1099 Information"}}},
    {"tax codes", "Alt+E Down*15 Enter", {"F5 LookUp", "F2 Options", "ESC Close"}, {{"\u2191F3", "Sales History"}}},
    {"price breaks", "Alt+E \"r\"", {"F5 LookUp", "F2 Options", "ESC Close"}, {}},
    {"price break list", "Alt+E \"r\" F5", {"F10 OK", "F6 Delete", "\u2191F9 Switch Sort"}, {}},
    {"product defaults", "Alt+S \"p\"", {"F10 OK", "F5 LookUp", "F2 Options"}, {}},
    {"price breaks of the product defaults", "Alt+S \"p\" Enter*9 F5", {"F8 Add", "F9 Edit", "F2 Options"}, {}},
    {"general journal", "Alt+T Enter", {"F5 LookUp", "F2 Options", "F1 Help"}, {}},
    {"general journal lines",
     "Alt+T Enter \"GJ\" Enter Enter \"RENT\" Enter Enter Enter",
     {"F10 Save", "F8 New Acct", "F2 Options"},
     {{"F3", "Diff. Line"}, {"F7", "Balance"}}},
};

TEST_F(KeyLine, EachScreenShowsItsKeysAboveTheCompanyLine) {
  // At the menus the company's folder and the station stand above the key bar.
  const std::vector<std::string> menus = Screen("");
  EXPECT_NE(menus[22].find("Company: " + company_), std::string::npos) << menus[22];
  EXPECT_NE(menus[22].find("Station: DEFAULT"), std::string::npos) << menus[22];
  for (const auto& s : kScreens) {
    SCOPED_TRACE(s.name);
    const std::vector<std::string> rows = Screen(s.script);
    for (const char* key : s.keys) EXPECT_NE(rows[23].find(key), std::string::npos) << rows[23];
    EXPECT_EQ(rows[23].find("Company: "), std::string::npos) << rows[23];
    EXPECT_NE(rows[24].find("Sample Company"), std::string::npos) << rows[24];
    EXPECT_NE(rows[24].find("Date: "), std::string::npos) << rows[24];
    // No window reaches the two rows: nothing of a frame on them.
    for (int r : {23, 24})
      for (const char* frame : {"\u2502", "\u2551", "\u2500", "\u2550"})
        EXPECT_EQ(rows[r].find(frame), std::string::npos) << r << ": " << rows[r];
  }
}

TEST_F(KeyLine, TheOptionsMenuNamesEveryKeyOfTheKeyBarWithItsCaption) {
  const std::regex bare("\u2551 (F[0-9]+|\u2191F[0-9]+|Alt[A-Z0-9]|ESC) +\u2551");
  for (const auto& s : kScreens) {
    SCOPED_TRACE(s.name);
    const std::vector<std::string> rows = Screen(s.script);
    const std::string menu = OptionsMenu(s.script);
    ASSERT_NE(menu.find(" Options "), std::string::npos) << menu;
    for (const auto& [name, text] : s.menu) EXPECT_NE(menu.find(MenuLine(name, text)), std::string::npos) << name;
    for (const std::string& item : BarItems(rows[23])) {
      const size_t blank = item.find(' ');
      const std::string name = item.substr(0, blank), caption = item.substr(blank + 1);
      if (name == "F2") continue;
      EXPECT_NE(menu.find(MenuLine(name, caption)), std::string::npos) << item << "\n" << menu;
    }
    std::smatch m;
    EXPECT_FALSE(std::regex_search(menu, m, bare)) << "a key without a text: " << m.str(0) << "\n" << menu;
  }
}

TEST_F(KeyLine, AKeyChosenInTheMainWindowsOptionsMenuRuns) {
  // F4 Date is the menu's second last line.
  const std::vector<std::string> rows = Screen("F2 End Up Enter");
  std::string screen;
  for (const std::string& row : rows) screen += row + "\n";
  EXPECT_NE(screen.find(" System Date "), std::string::npos) << screen;
}

TEST_F(KeyLine, TheCustomerOptionsMenuListsEveryKeyByWhatItDoes) {
  const std::string menu = OptionsMenu("Alt+E Down Enter F5 Enter");
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"F3", "Notes"},        {"F5", "LookUp"},    {"F6", "Delete"},          {"F8", "Add"},
      {"F9", "Dial"},         {"F10", "OK"},       {"AltT", "Transactions"}, {"AltU", "Purge Inactive"},
      {"AltB", "Backorders"}, {"AltI", "Invoice"}, {"\u2191F3", "Historical"}, {"\u2191F9", "Defaults"},
  };
  for (const auto& [name, text] : keys) EXPECT_NE(menu.find(MenuLine(name, text)), std::string::npos) << name << "\n" << menu;
  EXPECT_EQ(menu.find("DELETE"), std::string::npos) << menu;
}

}  // namespace keylinetest
