// ZorBase shows other libraries and programs only what its headers mark with
// ZORBASE_API: every exported symbol belongs to a marked function, variable
// or class.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "corefiles.h"
#include "run.h"

namespace {

bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier that ends just before text[end] (blanks skipped).
std::string IdentBefore(const std::string& text, size_t end) {
  while (end > 0 && text[end - 1] == ' ') --end;
  size_t begin = end;
  while (begin > 0 && IdentChar(text[begin - 1])) --begin;
  return text.substr(begin, end - begin);
}

// Names marked in the headers: "class ZORBASE_API Name" and the function or
// variable a "ZORBASE_API ..." declaration names before its '(' or '['.
std::set<std::string> MarkedNames() {
  std::set<std::string> names;
  const std::string root = std::string(VANTREL_SOURCE_DIR) + "/base";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string mark = "ZORBASE_API";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size())) {
      if (at >= 8 && text.compare(at - 8, 8, "#define ") == 0) continue;
      size_t line = text.rfind('\n', at);
      size_t define = text.rfind("#define ", at);
      if (define != std::string::npos && (line == std::string::npos || define > line || text[line - 1] == '\\')) {
        // A macro that declares marked classes: the names are its arguments.
        size_t open = text.find('(', define);
        std::string macro = IdentBefore(text, open) + "(";
        for (size_t use = text.find(macro, open); use != std::string::npos; use = text.find(macro, use + 1)) {
          size_t close = text.find(')', use);
          if (use > 0 && IdentChar(text[use - 1])) continue;
          names.insert(text.substr(use + macro.size(), close - use - macro.size()));
        }
        continue;
      }
      if (at >= 6 && text.compare(at - 6, 6, "class ") == 0) {
        size_t begin = at + mark.size() + 1;
        size_t end = begin;
        while (end < text.size() && IdentChar(text[end])) ++end;
        names.insert(text.substr(begin, end - begin));
        continue;
      }
      size_t end = text.find_first_of("([;#", at);
      if (end != std::string::npos && (text[end] == '(' || text[end] == '[')) names.insert(IdentBefore(text, end));
    }
  }
  return names;
}

// The function, variable or class an exported symbol belongs to.
std::string Owner(std::string symbol) {
  for (const char* prefix : {"typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for "})
    if (symbol.rfind(prefix, 0) == 0) symbol.erase(0, std::string(prefix).size());
  symbol = symbol.substr(0, symbol.find('('));
  if (symbol.rfind("ns_", 0) == 0) symbol.erase(0, symbol.find("::") + 2);
  return symbol.substr(0, symbol.find("::"));
}

TEST(ZorBaseExports, OnlyTheMarkedInterface) {
  const std::string nm = testrun::FindInPath("nm");
  if (nm.empty()) GTEST_SKIP() << "nm is not installed";
  testrun::Result r = testrun::Run({nm, "-D", "--defined-only", "-C", corefiles::ProgDir() + "/libZorBase.so"});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  const std::set<std::string> marked = MarkedNames();
  ASSERT_GT(marked.size(), 100u);
  std::set<std::string> exported;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // "address type symbol"
    size_t type = line.find(' ');
    if (type == std::string::npos || line.size() < type + 3) continue;
    const std::string symbol = line.substr(type + 3);
    if (symbol.rfind("std::", 0) == 0) continue;  // the C++ library's own
    exported.insert(Owner(symbol));
  }
  ASSERT_GT(exported.size(), 100u);
  for (const std::string& name : exported) EXPECT_TRUE(marked.count(name)) << name << " is exported but not marked";
}

}  // namespace
