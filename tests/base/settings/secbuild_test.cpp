// The security function-table builder: the records and header lines of a
// list, the lines it skips, a failure that leaves the previous outputs, and
// the program's own list built record for record as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "core/filehandle.h"
#include "records/secfunction_record.h"
#include "settings/secbuild.h"
#include "core/users.h"
#include "usersfolder.h"
#include "zormenu.h"

namespace secbuild_test {

// Runs the security function-table builder on small lists written into the test's folder, and in
// two tests on the program's own list. Build hands the builder five paths and the message hook;
// the builder writes a header of defines and the table ZORGEN2.DB, which Read and Table load back
// for comparison. Message numbers gather in g_messages, a global because the hook is a plain
// function, so SetUp has to empty it before each test.
std::vector<int> g_messages;
void Hook(int number, const char*) { g_messages.push_back(number); }

class SecBuild : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    g_messages.clear();
    keyDefs_ = FilePath(kFileKeyDefinitions);
    // Both names begin with MNU_PRINT, so an abbreviated name in a list has to be settled by the
    // order of these two lines.
    Write("zormenu.h", "#define MNU_PRINTER 5\n#define MNU_PRINT_CHECKS 77\n");
  }
  // Clears the fault here too, because an ASSERT that fails while it is set skips the test's own
  // NxFaultClear.
  void TearDown() override {
    NxFaultClear();
    Company::TearDown();
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  void Write(const char* name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  std::string Read(const char* name) const {
    std::ifstream in(Path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Build(const std::string& source, const std::string& menu = "zormenu.h") {
    // A leading slash marks a path to use as it stands; other names go into the test's folder. The
    // strings are locals that must outlive the call, since p holds only their c_str pointers.
    const std::string src = source.rfind('/', 0) == 0 ? source : Path(source.c_str());
    const std::string hdr = menu.rfind('/', 0) == 0 ? menu : Path(menu.c_str());
    const std::string out = Path("function.h"), table = Path("ZORGEN2.DB");
    SecBuildPaths p{src.c_str(), hdr.c_str(), out.c_str(), table.c_str(), keyDefs_.c_str()};
    return SecFunctionsBuildAt(p, &Hook);
  }
  // A table that cannot be opened gives an empty map. The map orders the records by function
  // number, whatever order the list had.
  std::map<int, SecFunctionRec> Table() const {
    std::map<int, SecFunctionRec> out;
    FileHandle h;
    if (h.OpenPath(Path("ZORGEN2.DB").c_str(), nx::kModeReadOnly)) return out;
    SecFunctionRec r{};
    char key[nx::kMaxKeyLength + 1] = {};
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &r, sizeof r); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), key, &r, sizeof r))
      out[r.functionNumber] = r;
    h.Close();
    return out;
  }
  std::string keyDefs_;
};

TEST_F(SecBuild, RecordsAndHeaderLinesOfAList) {
  Write("function.dat",
        "{start},Heading,MNU_PRINTER,9,9,9,9,9\n"
        "Print Checks (All),12,MNU_PRINT_CH,1,2,3,-4,5\n"
        "\n"
        "  Zero  ,0,0\n"
        "Too High,501,MNU_PRINTER\n"
        ",7,MNU_PRINTER\n"
        "Printer,8,mnu_print\n"
        "Unknown Menu,9,MNU_NOTHING\n"
        "{END}\n"
        "After End,30,0\n");
  // Left out are the heading line with its {start}, the empty line, number 501, the line without a
  // name and what follows {END}; numbers 12, 0, 8 and 9 remain.
  ASSERT_EQ(Build("function.dat"), 0);
  const auto table = Table();
  ASSERT_EQ(table.size(), 4u);
  // MNU_PRINT_CH fits only MNU_PRINT_CHECKS and gives 77; mnu_print fits both names, regardless of
  // case, and takes the first, 5; a name not found gives 0. The right index is the number less
  // one, 12 giving 11, except that 0 stays 0.
  struct Want {
    int number, index, command;
    const char* name;
  } wants[] = {{12, 11, 77, "Print Checks (All)"}, {0, 0, 0, "Zero"}, {8, 7, 5, "Printer"}, {9, 8, 0, "Unknown Menu"}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(table.count(w.number));
    const SecFunctionRec& r = table.at(w.number);
    EXPECT_EQ(r.rightIndex, w.index);
    EXPECT_EQ(r.menuCommand, w.command);
    std::string name = w.name;
    name.resize(31, ' ');
    EXPECT_EQ(std::string(r.name, 32), name + '\0');
  }
  const SecFunctionRec& checks = table.at(12);
  EXPECT_EQ(std::vector<int16_t>(checks.extraNumbers, checks.extraNumbers + 5), (std::vector<int16_t>{1, 2, 3, -4, 5}));
  // Names are put in capitals, with underscores for blanks and parentheses, and padded to 40
  // columns before four spaces and the number. The lines keep the order of the list, 12 before 0.
  EXPECT_EQ(Read("function.h"),
            "#define  _SEC_PRINT_CHECKS__ALL_" + std::string(40 - 18, ' ') + "    12\n" +
                "#define  _SEC_ZERO" + std::string(36, ' ') + "    0\n" +
                "#define  _SEC_PRINTER" + std::string(33, ' ') + "    8\n" +
                "#define  _SEC_UNKNOWN_MENU" + std::string(28, ' ') + "    9\n");
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(SecBuild, AZeroMenuFieldNeverReadsTheHeader) {
  Write("function.dat", "One,1,0\nTwo,2,0x\n");
  ASSERT_EQ(Build("function.dat", "missing.h"), 0);
  EXPECT_TRUE(g_messages.empty()) << "the header was looked for";
  EXPECT_EQ(Table().size(), 2u);
  EXPECT_EQ(SecMenuCommandOf(Path("missing.h").c_str(), "0", &Hook), 0);
  EXPECT_TRUE(g_messages.empty());
  EXPECT_EQ(SecMenuCommandOf(Path("missing.h").c_str(), "MNU_PRINTER", &Hook), 0);
  EXPECT_EQ(g_messages, std::vector<int>{kMsgSecTextFile});
}

TEST_F(SecBuild, AFailureLeavesThePreviousTableAndHeader) {
  Write("function.dat", "A,1,0\nB,2,0\nC,3,0\n");
  ASSERT_EQ(Build("function.dat"), 0);
  const std::string header = Read("function.h");
  Write("function.dat", "{START},x\nN1,11,0\nN2,12,0\nN3,13,0\nN4,14,0\nN5,15,0\nN6,16,0\n");
  // The fifth write fails with status 18 while the list holds six new records, so the build breaks
  // off partway and its partial result must not replace the old table.
  ASSERT_EQ(NxFaultSet(nullptr, nx::kFaultWrite, 5, 18), 0);
  EXPECT_EQ(Build("function.dat"), 1);
  NxFaultClear();
  const auto table = Table();
  EXPECT_EQ(table.size(), 3u);
  EXPECT_TRUE(table.count(1) && table.count(3));
  EXPECT_EQ(Read("function.h"), header);
  // A missing list: -1 after message 1491, nothing replaced.
  g_messages.clear();
  EXPECT_EQ(Build("nothing.dat"), -1);
  EXPECT_EQ(g_messages, std::vector<int>{kMsgSecTextFile});
  EXPECT_EQ(Table().size(), 3u);
  EXPECT_EQ(Read("function.h"), header);
}

TEST_F(SecBuild, TheProgramsListBuildsTheTableAsBefore) {
  ASSERT_EQ(Build(VANTREL_SOURCE_DIR "/resources/security/zorgen2.txt", VANTREL_SOURCE_DIR "/inc/zormenu.h"), 0);
  std::ifstream dump(VANTREL_SOURCE_DIR "/tests/base/settings/secbuild_zorgen2.hex");
  std::vector<std::string> want;
  for (std::string line; std::getline(dump, line);)
    if (!line.empty()) want.push_back(line);
  std::vector<std::string> got;
  for (const auto& [number, r] : Table()) {
    std::string hex;
    char b[3];
    for (size_t i = 0; i < sizeof r; ++i) {
      std::snprintf(b, sizeof b, "%02x", reinterpret_cast<const unsigned char*>(&r)[i]);
      hex += b;
    }
    got.push_back(hex);
  }
  ASSERT_GT(want.size(), 50u);
  EXPECT_EQ(got, want);
}

// A command the dispatchers check against the list must have its right there:
// one left out is refused to every user without a word.
TEST_F(SecBuild, EveryCheckedMenuCommandHasItsRight) {
  ASSERT_EQ(Build(VANTREL_SOURCE_DIR "/resources/security/zorgen2.txt", VANTREL_SOURCE_DIR "/inc/zormenu.h"), 0);
  std::set<int> guarded;
  for (const auto& [number, r] : Table()) guarded.insert(r.menuCommand);
  auto ownRights = [](int command) {
    // The row with command 9999 ends the table; commands found before it have rights of their own
    // there and need no entry in the list.
    for (const EditRightsRow* r = EditRightsTable; r->command != 9999; ++r)
      if (r->command == command) return true;
    return false;
  };
  for (const MenuCommandInfo& c : kMenuCommands) {
    if (c.menu == 0 || ownRights(c.number)) continue;
    // The File menu checks commands after Convert Company Data only; these
    // two need no right.
    if (c.number <= kCmdConvertCompanyData || c.number == kCmdOpenCompany || c.number == kCmdFileUtilities) continue;
    EXPECT_TRUE(guarded.count(c.number)) << "command " << c.number << " (" << c.screen << ")";
  }
}

}  // namespace secbuild_test
