// Each shared library shows other libraries and programs only what its
// headers mark with its export macro: every exported symbol belongs to a
// marked function or variable, a marked class, or a marked member of a
// class, and none is an instance of the standard library's templates.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

struct Library {
  const char* file;    // in the program folder
  const char* folder;  // below the source tree: its headers
  const char* mark;    // its export macro
};

const Library kZorBase = {"libZorBase.so", "base", "ZORBASE_API"};
const Library kOthers[] = {
    {"libnexdb.so", "platform/nexdb", "NEXDB_EXPORT"},
    {"libpanelkit.so", "platform/panelkit", "PANELKIT_EXPORT"},
    {"libfindery.so", "platform/findery", "FINDERY_EXPORT"},
    {"libreptor.so", "platform/reptor", "REPTOR_EXPORT"},
    {"libregstash.so", "platform/regstash", "REGSTASH_EXPORT"},
    {"libZor-1.so", "filemenu", "ZOR1_API"},
    {"libZor-2.so", "trans", "ZOR2_API"},
};

// The class whose body holds text[at], or "" outside any class.
std::string EnclosingClass(const std::string& text, size_t at, const std::string& mark) {
  int depth = 0;
  for (size_t i = at; i-- > 0;) {
    if (text[i] == '}') ++depth;
    if (text[i] != '{' || depth-- > 0) continue;
    size_t head = text.find_last_of(";{}", i - 1);
    head = head == std::string::npos ? 0 : head + 1;
    // The declaration before the brace, its comments left out.
    std::istringstream lines(text.substr(head, i - head));
    std::string declaration;
    for (std::string line; std::getline(lines, line);) declaration += line.substr(0, line.find("//")) + " ";
    std::istringstream words(declaration);
    std::string word;
    while (words >> word)
      if (word == "class" || word == "struct") {
        std::string name;
        words >> name;
        if (name == mark) words >> name;
        return name.substr(0, name.find(':'));
      }
    return {};
  }
  return {};
}

// Names marked in the headers: "class MARK Name", the function or variable a
// "MARK ..." declaration names ("Class::member" inside a class), and the
// class a macro declares when the mark is one of its arguments.
std::set<std::string> MarkedNames(const Library& lib) {
  std::set<std::string> names;
  const std::string root = std::string(VANTREL_SOURCE_DIR) + "/" + lib.folder;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string mark = lib.mark;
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
      if ((at >= 6 && text.compare(at - 6, 6, "class ") == 0) || (at >= 7 && text.compare(at - 7, 7, "struct ") == 0)) {
        size_t begin = at + mark.size() + 1;
        size_t end = begin;
        while (end < text.size() && IdentChar(text[end])) ++end;
        names.insert(text.substr(begin, end - begin));
        continue;
      }
      size_t before = text.find_last_not_of(' ', at - 1);
      if (before != std::string::npos && text[before] == ',') {
        // "MACRO(Name, MARK)": the macro declares Name with the mark.
        names.insert(IdentBefore(text, before));
        continue;
      }
      size_t end = text.find_first_of("([;=#", at);
      if (end == std::string::npos || text[end] == '#') continue;
      std::string name = IdentBefore(text, end);
      if (name == "operator") {
        size_t symbol = text.find("operator", at) + 8;
        name += text.substr(symbol, text.find('(', end) - symbol);
      } else if (end > name.size() && text[end - name.size() - 1] == '~') {
        name = "~" + name;
      }
      const std::string owner = EnclosingClass(text, at, mark);
      names.insert(owner.empty() ? name : owner + "::" + name);
    }
  }
  return names;
}

// The function, variable or class an exported symbol belongs to, and the
// member of that class it is ("" for none).
std::pair<std::string, std::string> Owner(std::string symbol) {
  for (const char* prefix : {"typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for ", "guard variable for "})
    if (symbol.rfind(prefix, 0) == 0) symbol.erase(0, std::string(prefix).size());
  symbol = symbol.substr(0, symbol.find('('));
  symbol = symbol.substr(0, symbol.find("[abi:"));
  if (symbol.rfind("ns_", 0) == 0) symbol.erase(0, symbol.find("::") + 2);
  const size_t scope = symbol.find("::");
  if (scope == std::string::npos) return {symbol, ""};
  const std::string member = symbol.substr(scope + 2);
  return {symbol.substr(0, scope), member.substr(0, member.find("::"))};
}

bool FromStandardLibrary(const std::string& symbol) {
  for (const char* ns : {"std::", "__gnu_cxx::"})
    if (symbol.find(ns) == 0 || symbol.find(std::string(" for ") + ns) != std::string::npos) return true;
  return false;
}

// SQLite's calls, which the record manager's library carries for the whole
// process; SQLite's insides (sqlite3 and a capital) stay hidden all the same.
bool SqliteCall(const Library& lib, const std::string& name) {
  if (std::string(lib.file) != "libnexdb.so") return false;
  for (const char* p : {"sqlite3_", "sqlite3changegroup_", "sqlite3changeset_", "sqlite3rebaser_", "sqlite3session_"})
    if (name.rfind(p, 0) == 0) return true;
  return false;
}

void ExpectOnlyTheMarkedInterface(const Library& lib, size_t atLeast) {
  const std::string nm = testrun::FindInPath("nm");
  if (nm.empty()) GTEST_SKIP() << "nm is not installed";
  testrun::Result r = testrun::Run({nm, "-D", "--defined-only", "-C", corefiles::ProgDir() + "/" + lib.file});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::set<std::string> marked = MarkedNames(lib);
  // ZorBase's C interfaces for other programs are declared in inc/zorc.h and
  // inc/alerts.h.
  if (lib.file == kZorBase.file)
    for (const char* mark : {"ZORC_API", "ALERTS_API"})
      for (const std::string& name : MarkedNames({lib.file, "inc", mark})) marked.insert(name);
  ASSERT_GE(marked.size(), atLeast);
  std::set<std::pair<std::string, std::string>> exported;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    // "address type symbol"
    size_t type = line.find(' ');
    if (type == std::string::npos || line.size() < type + 3) continue;
    const std::string symbol = line.substr(type + 3);
    // AddressSanitizer's one-definition mark of an exported variable; the
    // variable itself is checked under its own name.
    if (symbol.rfind("__odr_asan.", 0) == 0) continue;
    // The standard library's instances belong to every program that uses
    // them; exported, another library could come to use this one's.
    EXPECT_FALSE(FromStandardLibrary(symbol)) << lib.file << " exports " << symbol;
    // The type info of a run-time class a library derives from (the window-position
    // store) goes with the deriving library; the run-time's headers mark the class.
    if (symbol.rfind("typeinfo", 0) == 0 && lib.file != kOthers[1].file &&
        MarkedNames(kOthers[1]).count(Owner(symbol).first))
      continue;
    if (!FromStandardLibrary(symbol)) exported.insert(Owner(symbol));
  }
  ASSERT_GE(exported.size(), atLeast);
  for (const auto& [name, member] : exported)
    EXPECT_TRUE(marked.count(name) || marked.count(name + "::" + member) || (member.empty() && SqliteCall(lib, name)))
        << name << (member.empty() ? "" : "::" + member) << " is exported by " << lib.file << " but not marked";
}

TEST(ZorBaseExports, OnlyTheMarkedInterface) { ExpectOnlyTheMarkedInterface(kZorBase, 100); }

class LibraryExports : public testing::TestWithParam<Library> {};

TEST_P(LibraryExports, OnlyTheMarkedInterface) { ExpectOnlyTheMarkedInterface(GetParam(), 1); }

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryExports, testing::ValuesIn(kOthers),
                         [](const testing::TestParamInfo<Library>& info) {
                           std::string name = info.param.file;
                           name = name.substr(3, name.find('.') - 3);
                           for (char& c : name)
                             if (!IdentChar(c)) c = '_';
                           return name;
                         });

// A new library is held to the same rule once it has its line above.
TEST(LibraryExports, EveryLibraryOfTheProgramFolderIsChecked) {
  std::set<std::string> known = {kZorBase.file};
  for (const Library& lib : kOthers) known.insert(lib.file);
  for (const auto& entry : std::filesystem::directory_iterator(corefiles::ProgDir())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("lib", 0) == 0 && entry.path().extension() == ".so") {
      EXPECT_TRUE(known.count(name)) << name << " has no line in the table of libraries";
    }
  }
}

}  // namespace
