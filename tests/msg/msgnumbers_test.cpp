// Every message number the libraries pass as a literal, and every message and
// screen this module chooses by itself, is in the compiled resources.
//
// Scanned calls (the argument that holds the number): MsgShow, MsgAsk,
// MsgShowAmounts, MsgErrorScreen, MsgReadLines, MsgHeaderRead, MsgLinesWalk,
// PkMessageShow, PkMessageLines, PkMessageLinesLoad (first argument) and
// ScreenKeysInit (third). A call whose number is not a literal is not seen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/statuswin.h"
#include "msgtest.h"
#include "panelkit/resources.h"

namespace {

using msgtest::MsgTest;

// Checks two groups of numbers against the compiled resources: those found by scanning the source
// tree and those that lookup functions return at run time. LiteralUses reads the sources, strips
// comments with WithoutComments and collects a Use for each regex match, keeping file and call
// text for the failure report. Defined then asks the message file for the number. The second test
// feeds status codes and screen ids to the lookup functions and confirms that the messages and
// layouts they name exist.
struct Use {
  int number;
  std::string where;
};

// The block flag lives outside the line loop, so a block comment stays open across lines. Line
// breaks are kept even where a line's text is dropped, so tokens on neighbouring lines do not run
// together.
std::string WithoutComments(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  bool block = false;
  while (std::getline(in, line)) {
    std::string kept;
    for (size_t i = 0; i < line.size(); ++i) {
      if (block) {
        if (line.compare(i, 2, "*/") == 0) block = false, ++i;
        continue;
      }
      if (line.compare(i, 2, "/*") == 0) {
        block = true;
        ++i;
        continue;
      }
      if (line.compare(i, 2, "//") == 0) break;
      kept += line[i];
    }
    out += kept + "\n";
  }
  return out;
}

std::vector<Use> LiteralUses() {
  // The digits must be followed by a comma or closing parenthesis, so MsgShow(12, x) matches and
  // MsgShow(12 + n) does not. The leading word boundary keeps out longer names that merely end in
  // one of these.
  static const std::regex first(
      R"(\b(MsgShow|MsgAsk|MsgShowAmounts|MsgErrorScreen|MsgReadLines|MsgHeaderRead|MsgLinesWalk|PkMessageShow|PkMessageLines|PkMessageLinesLoad)\s*\(\s*(\d+)\s*[,)])");
  static const std::regex keys(R"(\bScreenKeysInit\s*\([^,;]*,[^,;]*,\s*(\d+)\s*\))");
  std::vector<Use> uses;
  for (const char* dir : {"base", "trans", "filemenu"}) {
    std::filesystem::path root = std::filesystem::path(VANTREL_SOURCE_DIR) / dir;
    if (!std::filesystem::exists(root)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path());
      std::stringstream ss;
      ss << in.rdbuf();
      std::string text = WithoutComments(ss.str());
      for (const std::regex* re : {&first, &keys}) {
        for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it) {
          // The number is the last capture group in both patterns: group 2 after the function name
          // in the first, group 1 in the second. A new pattern must keep it last.
          int n = std::stoi((*it)[it->size() - 1].str());
          if (n > 0) uses.push_back({n, e.path().lexically_relative(VANTREL_SOURCE_DIR).string() + ": " + it->str()});
        }
      }
    }
  }
  return uses;
}

// A message that reads without error but has no lines counts as missing.
bool Defined(int number) {
  std::vector<std::string> lines;
  return PkMessageRead(number, &lines) == 0 && !lines.empty();
}

TEST_F(MsgTest, EveryMessageNumberTheCodePassesIsInTheMessageFile) {
  std::vector<Use> uses = LiteralUses();
  EXPECT_FALSE(uses.empty());  // at least this module's own calls are found
  for (const Use& u : uses) EXPECT_TRUE(Defined(u.number)) << "message " << u.number << " is missing: " << u.where;
}

TEST_F(MsgTest, EveryMessageAndScreenChosenHereIsDefined) {
  // A set, because different statuses may map to the same message, which then needs looking up
  // just once.
  std::set<int> numbers = {1, 91, 801, 803};
  for (int s = 0; s <= 100; ++s) numbers.insert(DbStatusMessageNo(s));
  for (int s : {-1, -2, -3, -4, -5, -6, 10000}) numbers.insert(DbStatusMessageNo(s));
  for (int n : numbers) EXPECT_TRUE(Defined(n)) << "message " << n;

  const int ids[] = {606, 527, 560, 506, 507, 508, 518, 530, 528, 529, 513, 514, 547, 531, 532, 519,
                     536, 510, 517, 520, 521, 553, 649, 648, 539, 511, 209, 212, 210, 211, 685, 538};
  std::vector<std::string> screens = {"RSGENERICMESSAGE", "RSProdServMessage", "RSWARNPURGINGPURCHTRANS"};
  for (int id : ids) {
    // Must end the test on null, since the next line builds a std::string from the pointer.
    ASSERT_NE(StatusScreenName(id), nullptr) << id;
    screens.push_back(StatusScreenName(id));
  }
  for (const auto& name : screens) {
    PkLayout layout;
    EXPECT_TRUE(PkLayoutGet(name.c_str(), &layout)) << name;
  }
  FieldTableEntry table[9] = {};
  int count = 0;
  // The setup call gets the table size in bytes, not entries, and reports through count how many
  // fields it filled; the table has room for 9 and screen 241 is expected to use 3.
  EXPECT_EQ(PkFieldTableSetup(table, 241, sizeof table, &count), 0);
  EXPECT_EQ(count, 3);
}

}  // namespace
