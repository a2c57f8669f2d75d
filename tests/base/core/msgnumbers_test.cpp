// Every message number the libraries pass as a literal, and every message and
// screen this module chooses by itself, is in the compiled resources.
//
// Scanned calls (the argument that holds the number): MsgShow, MsgAsk,
// MsgShowAmounts, MsgErrorScreen, MsgReadLines, MsgHeaderRead, MsgLinesWalk,
// PkMessageShow, PkMessageLines, PkMessageLinesLoad (first argument) and
// ScreenKeysInit (third). A call whose number is not a literal is not seen.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/msgscreens.h"
#include "core/statuswin.h"
#include "msgfolder.h"
#include "panelkit/resources.h"

namespace {

using msgtest::MsgTest;

struct Use {
  int number;
  std::string where;
};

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

bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

size_t SkipSpace(const std::string& t, size_t i) {
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  return i;
}

// The decimal number at *i, moving *i past it; false when there is none.
bool Number(const std::string& t, size_t* i, int* n) {
  size_t e = *i;
  while (e < t.size() && std::isdigit(static_cast<unsigned char>(t[e]))) ++e;
  if (e == *i) return false;
  *n = std::stoi(t.substr(*i, e - *i));
  *i = e;
  return true;
}

// After a name's "(" at i: the literal first argument, "( 12 ," or "(12)".
bool FirstArgument(const std::string& t, size_t i, int* n, size_t* end) {
  i = SkipSpace(t, i);
  if (!Number(t, &i, n)) return false;
  i = SkipSpace(t, i);
  if (i >= t.size() || (t[i] != ',' && t[i] != ')')) return false;
  *end = i + 1;
  return true;
}

// After ScreenKeysInit's "(" at i: the literal third and last argument.
bool ThirdArgument(const std::string& t, size_t i, int* n, size_t* end) {
  for (int comma = 0; comma < 2; ++comma) {
    i = t.find_first_of(",;", i);
    if (i == std::string::npos || t[i] != ',') return false;
    ++i;
  }
  i = SkipSpace(t, i);
  if (!Number(t, &i, n)) return false;
  i = SkipSpace(t, i);
  if (i >= t.size() || t[i] != ')') return false;
  *end = i + 1;
  return true;
}

// Every call in text of a scanned function with a literal number.
void ScanCalls(const std::string& text, const std::string& file, std::vector<Use>* uses) {
  static const std::set<std::string> first = {"MsgShow",        "MsgAsk",        "MsgShowAmounts",
                                              "MsgErrorScreen", "MsgReadLines",  "MsgHeaderRead",
                                              "MsgLinesWalk",   "PkMessageShow", "PkMessageLines",
                                              "PkMessageLinesLoad"};
  size_t i = 0;
  while (i < text.size()) {
    if (!IsWord(text[i]) || (i > 0 && IsWord(text[i - 1]))) {
      ++i;
      continue;
    }
    size_t e = i;
    while (e < text.size() && IsWord(text[e])) ++e;
    const std::string name = text.substr(i, e - i);
    const bool isFirst = first.count(name) > 0, isKeys = name == "ScreenKeysInit";
    size_t open = SkipSpace(text, e), end = 0;
    int n = 0;
    if ((isFirst || isKeys) && open < text.size() && text[open] == '(' &&
        (isFirst ? FirstArgument(text, open + 1, &n, &end) : ThirdArgument(text, open + 1, &n, &end))) {
      if (n > 0) uses->push_back({n, file + ": " + text.substr(i, end - i)});
      e = end;
    }
    i = e;
  }
}

std::vector<Use> LiteralUses() {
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
      ScanCalls(WithoutComments(ss.str()), e.path().lexically_relative(VANTREL_SOURCE_DIR).string(), &uses);
    }
  }
  return uses;
}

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
  std::set<int> numbers = {1, 91, 801, 803};
  for (int s = 0; s <= 100; ++s) numbers.insert(DbStatusMessageNo(s));
  for (int s : {-1, -2, -3, -4, -5, -6, 10000}) numbers.insert(DbStatusMessageNo(s));
  for (int n : numbers) EXPECT_TRUE(Defined(n)) << "message " << n;

  const int ids[] = {606, 527, 560, 506, 507, 508, 518, 530, 528, 529, 513, 514, 547, 531, 532, 519,
                     536, 510, 517, 520, 521, 553, 649, 648, 539, 511, 209, 212, 210, 211, 685, 538};
  std::vector<std::string> screens = {"RSGENERICMESSAGE", "RSProdServMessage", "RSWARNPURGINGPURCHTRANS"};
  for (int id : ids) {
    ASSERT_NE(StatusScreenName(id), nullptr) << id;
    screens.push_back(StatusScreenName(id));
  }
  for (const auto& name : screens) {
    PkLayout layout;
    EXPECT_TRUE(PkLayoutGet(name.c_str(), &layout)) << name;
  }
  FieldTableEntry table[9] = {};
  int count = 0;
  EXPECT_EQ(PkFieldTableSetup(table, 241, sizeof table, &count), 0);
  EXPECT_EQ(count, 3);
}

}  // namespace
