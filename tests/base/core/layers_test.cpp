// The layers of the source tree: every #include goes down to a lower folder,
// or across to a folder of the same layer that the table does not forbid.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layers_test {

namespace fs = std::filesystem;

struct Folder {
  const char* prefix;  // from the source root; the longest prefix decides
  const char* name;
  int layer;           // lowest first
};

constexpr Folder kFolders[] = {
    {"platform/", "platform", 0},
    {"inc/records/", "records", 1},
    {"inc/", "shared", 2},  // command numbers and the session interface
    {"base/core/", "core", 2},
    {"base/lookups/", "lookups", 3},
    {"base/posting/", "posting", 3},
    {"base/reports/", "reports", 3},
    {"base/settings/", "settings", 3},
    {"base/links/", "links", 3},
    {"base/maint/", "maint", 4},
    {"base/session/", "session", 5},
    // ZorBase's interface: each header on the layer of the folder it names.
    {"base/include/core/", "core", 2},
    {"base/include/lookups/", "lookups", 3},
    {"base/include/posting/", "posting", 3},
    {"base/include/reports/", "reports", 3},
    {"base/include/settings/", "settings", 3},
    {"base/include/links/", "links", 3},
    {"base/include/maint/", "maint", 4},
    {"base/include/session/", "session", 5},
    {"trans/", "trans", 6},
    {"filemenu/", "filemenu", 6},
    {"host/", "host", 7},
    {"tools/", "tools", 7},
};

// Folders of one layer that never include the other.
const std::set<std::pair<std::string, std::string>> kNeverAcross = {
    {"posting", "lookups"},  // posting runs no pick list
    {"trans", "filemenu"},
    {"filemenu", "trans"},
};

// The folder of a path from the source root; null for a file on no layer.
const Folder* FolderOf(const std::string& path) {
  const Folder* found = nullptr;
  for (const Folder& f : kFolders)
    if (path.rfind(f.prefix, 0) == 0 && (!found || std::string(f.prefix).size() > std::string(found->prefix).size()))
      found = &f;
  return found;
}

struct Include {
  std::string from;  // the including file, from the source root
  std::string to;    // the included file, from the source root
};

// The includes that go up a layer or across where the table forbids it, as
// "from -> to".
std::vector<std::string> UpwardIncludes(const std::vector<Include>& includes) {
  std::vector<std::string> wrong;
  for (const Include& inc : includes) {
    const Folder* from = FolderOf(inc.from);
    const Folder* to = FolderOf(inc.to);
    if (!from || !to || from == to) continue;
    const bool up = to->layer > from->layer;
    const bool forbiddenAcross = to->layer == from->layer && kNeverAcross.count({from->name, to->name}) > 0;
    if (!up && !forbiddenAcross) continue;
    wrong.push_back(inc.from + " -> " + inc.to);
  }
  return wrong;
}

// Where a quoted include names a file of the tree: beside the including
// file, under its top folder, or in one of the include folders the build
// gives (base/, inc/, each platform library's include/). Empty for a header
// of the system.
std::string Resolve(const fs::path& root, const std::string& from, const std::string& text) {
  std::vector<fs::path> candidates = {fs::path(from).parent_path() / text, fs::path("base") / text, fs::path("base/include") / text,
                                      fs::path("inc") / text};
  const std::string top = from.substr(0, from.find('/'));
  candidates.push_back(fs::path(top) / text);
  if (fs::is_directory(root / "platform"))
    for (const auto& lib : fs::directory_iterator(root / "platform"))
      candidates.push_back(fs::path("platform") / lib.path().filename() / "include" / text);
  for (const fs::path& c : candidates)
    if (fs::is_regular_file(root / c)) return c.lexically_normal().generic_string();
  return {};
}

// Every quoted include of the sources of the layers (tests are no layer).
std::vector<Include> TreeIncludes(const fs::path& root) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> includes;
  for (const char* top : {"platform", "inc", "base", "trans", "filemenu", "host", "tools"}) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
      const std::string from = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      std::smatch m;
      while (std::getline(in, line))
        if (std::regex_search(line, m, kInclude))
          if (std::string to = Resolve(root, from, m[1]); !to.empty()) includes.push_back({from, to});
    }
  }
  return includes;
}

TEST(Layers, TheCheckerCatchesAnIncludeThatGoesUpOrAcrossWhereForbidden) {
  const std::vector<Include> fake = {
      {"base/core/periods.cpp", "base/posting/glpost.h"},            // up
      {"base/posting/cashbalance.cpp", "base/lookups/lookup.h"},     // across, forbidden
      {"inc/records/cash_record.h", "base/core/datafiletable.h"},    // records are leaves
      {"base/lookups/flymaster.cpp", "base/maint/journal/journal_screen.h"},
      {"trans/commands.cpp", "filemenu/filemenu.h"},
      {"base/posting/glpost.cpp", "base/core/periods.h"},            // down
      {"base/settings/companyinfo.cpp", "base/lookups/flymaster.h"}, // across, allowed
      {"base/maint/cash/cash_post_screen.cpp", "base/maint/cash/cash_post_screen.h"},
      {"host/mainwindow.cpp", "inc/zormenu.h"},
      {"base/core/gnrl.cpp", "base/settings/systemdate.h"},          // up
      {"base/core/gnrl.cpp", "inc/records/companypref_record.h"},    // records are below core
  };
  EXPECT_EQ(UpwardIncludes(fake), (std::vector<std::string>{
                                      "base/core/periods.cpp -> base/posting/glpost.h",
                                      "base/posting/cashbalance.cpp -> base/lookups/lookup.h",
                                      "inc/records/cash_record.h -> base/core/datafiletable.h",
                                      "base/lookups/flymaster.cpp -> base/maint/journal/journal_screen.h",
                                      "trans/commands.cpp -> filemenu/filemenu.h",
                                      "base/core/gnrl.cpp -> base/settings/systemdate.h",
                                  }));
}

TEST(Layers, IncludesAreResolvedAsTheBuildFindsThem) {
  const fs::path root = VANTREL_SOURCE_DIR;
  EXPECT_EQ(Resolve(root, "base/core/periods.cpp", "core/periods.h"), "base/include/core/periods.h");
  EXPECT_EQ(Resolve(root, "base/core/gnrl.cpp", "core/gnrl.h"), "base/core/gnrl.h");
  EXPECT_EQ(Resolve(root, "base/core/gnrl.cpp", "records/account_record.h"), "inc/records/account_record.h");
  EXPECT_EQ(Resolve(root, "host/mainwindow.cpp", "mainwindow.h"), "host/mainwindow.h");
  EXPECT_EQ(Resolve(root, "host/mainwindow.cpp", "zormenu.h"), "inc/zormenu.h");
  EXPECT_EQ(Resolve(root, "base/core/periods.cpp", "nexdb/nexdb.h"), "platform/nexdb/include/nexdb/nexdb.h");
  EXPECT_EQ(Resolve(root, "base/core/periods.cpp", "cstdio"), "");
}

TEST(Layers, NoIncludeOfTheTreeGoesUp) {
  const std::vector<Include> includes = TreeIncludes(VANTREL_SOURCE_DIR);
  ASSERT_GT(includes.size(), 1000u) << "the sources were not found under " << VANTREL_SOURCE_DIR;
  std::string list;
  for (const std::string& wrong : UpwardIncludes(includes)) list += wrong + "\n";
  EXPECT_EQ(list, "");
}

// ZorBase's interface is its include/ folder: the export mark stands nowhere
// else, so what the other libraries may call is read in one place.
TEST(Layers, OnlyTheInterfaceFolderMarksExports) {
  const fs::path base = fs::path(VANTREL_SOURCE_DIR) / "base";
  std::string marked;
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string path = fs::relative(entry.path(), base).generic_string();
    if (path.rfind("include/", 0) == 0) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);)
      if (line.find("ZORBASE_API") != std::string::npos) {
        marked += path + "\n";
        break;
      }
  }
  EXPECT_EQ(marked, "");
}

}  // namespace layers_test
