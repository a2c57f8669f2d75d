// The form field-code dictionary over a company copy of the built WZORVAR.DB:
// the loaded table, finding codes in form lines, justification and the zero
// rule, the dump and the rebuild from the program's own table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "basefiles.h"
#include "company.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/users.h"
#include "filenew.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "reports/forms/formdict.h"
#include "screens.h"
#include "settings/varsfile_screen.h"

namespace formdicttest {

// Runs the form code dictionary against a fresh company whose WZORVAR.DB is a copy of the built
// one. SetUp makes the company, signs on as supervisor, copies the file in and allocates the
// in-memory table. A test then loads groups of entries into that table with FormDictLoad, and the
// finding of codes in form lines works on what was loaded last. Tests of the file itself, the dump
// and the rebuild compare records or text instead and need no load. TearDown disarms write faults
// and frees the table before the folder goes.
class FormDict : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion ends just the function it stands in, so each helper that may assert is
    // followed by this check; without it the set-up would go on with a half-made company.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Form Dictionary Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    // The copy gives the company exactly the built entries, which the fixed counts in the tests
    // below depend on.
    ASSERT_EQ(NxCopy(FilePath(kVariableFile), CompanyFile().c_str(), 1), 0) << "the built dictionary";
    FormDictAlloc();
  }
  // The fault is cleared first so that one left armed by a test does not reach the later steps.
  // FormDictFree can run here for the second time, since one test frees the table itself.
  void TearDown() override {
    NxFaultClear();
    FormDictFree();
    CompanyFolder::TearDown();
  }
  std::string CompanyFile() const { return dir_ + "/WZORVAR.DB"; }
  // Cuts the file into records of kVarRecordSize bytes. Comparing two such vectors compares
  // content and order, so equal results mean the same records in the same places.
  static std::vector<std::string> Records(const std::string& path) {
    return basefiles::Records(path, kVarRecordSize);
  }
  // An entry of the company's copy typed on the variables dictionary
  // screen: its code, group and field number, the rest as a new entry starts.
  static void Entry(const std::string& code, int group, int field) {
    // The keys must be queued before the screen opens, because EditVarsFile runs until it is left.
    // F10 ends the entry and Esc the screen.
    ScreenRecorder keys("\"" + code + "\" Enter \"" + std::to_string(group) + "\" Enter \"" + std::to_string(field) +
                        "\" Enter F10 Esc");
    EXPECT_EQ(EditVarsFile(), 0);
    // A key left over means the screen closed before the typing was done, so the entry can't be
    // relied on.
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  // The group list is variable in length and must end with kDictEndOfGroups. These six groups hold
  // 10 + 11 + 16 + 16 + 27 + 12 = 92 entries; newPage decides whether NEW_PG is among those
  // loaded.
  void LoadBilling(int newPage = 0) {
    ASSERT_EQ(FormDictLoad(newPage, 1, 2, 5, 6, 7, 8, kDictEndOfGroups), 0);
  }
};

// The build made WZORVAR.DB and the program's table from one source: the same
// entries, record for record, and the entries the forms rely on as given.
TEST_F(FormDict, BuiltFileEqualsTheProgramTable) {
  int count = 0;
  const TagColumnVar* table = FormDictBuiltIn(&count);
  ASSERT_EQ(count, kDictBuiltInCount);
  FileHandle file;
  ASSERT_EQ(file.OpenPath(FilePath(kVariableFile), nx::kModeReadOnly), 0);
  // Reading by the group key makes position i in the file comparable with position i in the
  // program's table, so the table has to be kept in that key's order too.
  NxSetDefaults(file.get(), kVarKeyGroup, -1);
  char key[nx::kMaxKeyLength] = {};
  TagColumnVar v{};
  int i = 0;
  // Any status other than 0 ends the walk, an error as well as the end of the file; the comparison
  // of i with count after the loop catches one that stopped early.
  for (int st = NxRead(nx::kOpGetFirst, file.get(), key, &v, sizeof v); st == 0;
       st = NxRead(nx::kOpGetNext, file.get(), key, &v, sizeof v), ++i) {
    // Must be fatal: a file with more entries than the table would otherwise be compared beyond
    // the table's end.
    ASSERT_LT(i, count);
    // Compares whole records, so the bytes after the end of a text count as well, not just the
    // visible part.
    EXPECT_EQ(std::memcmp(&v, &table[i], sizeof v), 0) << "entry " << i << " " << table[i].code;
  }
  EXPECT_EQ(i, count);

  // Groups are numbered from 1, so element 0 stays zero and the array needs one element more than
  // the last group.
  int perGroup[kDictGroupCheckStub + 1] = {};
  for (int k = 0; k < count; ++k) {
    // Both bounds are fatal because the group is used as an index right after them.
    ASSERT_GE(table[k].group, 1);
    ASSERT_LE(table[k].group, kDictGroupCheckStub);
    ++perGroup[table[k].group];
  }
  const int expected[kDictGroupCheckStub + 1] = {0, 10, 11, 21, 27, 16, 16, 27, 12, 10, 8, 5, 6, 31, 36};
  for (int g = 1; g <= kDictGroupCheckStub; ++g) EXPECT_EQ(perGroup[g], expected[g]) << g;

  // Codes in the table are padded with blanks, so a match needs a blank straight after the given
  // letters. Without it "T" would also match any longer code of the group that starts with T.
  auto find = [&](const char* code, int group) {
    for (int k = 0; k < count; ++k)
      if (table[k].group == group && std::strncmp(table[k].code, code, std::strlen(code)) == 0 &&
          table[k].code[std::strlen(code)] == ' ')
        return table[k];
    ADD_FAILURE() << code << " missing";
    // A zeroed entry lets the expectations that follow run on and fail normally after the missing
    // code was reported.
    return TagColumnVar{};
  };
  const TagColumnVar ordered = find("ORDERED", 6);
  EXPECT_EQ(ordered.offset, 204);
  EXPECT_EQ(ordered.fractionOffset, 118);
  EXPECT_EQ(ordered.type, kFormTypeFraction);
  const TagColumnVar sal = find("SAL", 4);
  EXPECT_STREQ(sal.description, "Dear {NAME}:");
  EXPECT_EQ(sal.widthFollowsDescription, 1);
  EXPECT_EQ(sal.offset, -1);
  const TagColumnVar state = find("T", 9);
  EXPECT_EQ(state.printWidth, 3);
  EXPECT_EQ(state.type, kFormTypeChar);
}

TEST_F(FormDict, DumpWritesTheSourceOfTheTable) {
  const std::string out = dir_ + "/varsout";
  ASSERT_EQ(FormDictDump(out.c_str()), 0);
  // Binary mode keeps the carriage returns, which are part of the text compared here.
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string dump = text.str();
  // rfind with position 0 can match at the very start only, so this tests how the dump begins
  // without searching the rest.
  EXPECT_EQ(dump.rfind("//\r\n//\r\n//\r\n//\r\n#include <zormain.h>\r\n#include <zorccol.off>\r\n\r\n\r\n"
                       "struct TagColumnVar VARIABLES[] = {\r\n",
                       0),
            0u);
  const char* sDate =
      "   { \"S_DATE            \", _DD_GROUP_CTRL          ,   1, 'L', ' ',   0,   8,    0,    0, _MM_DD_YY   , "
      "_DATE       ,   0, \"%-10s             \", \"System Date                            \" },\r\n";
  const char* needed =
      "   { \"NEEDED            \", _DD_GROUP_BOM_DETAIL    ,   3, 'L', ' ',  10,  12,   38,   70, 0           , "
      "_FRACTION   ,   0, \"%11.4             \", \"Needed Units                           \" },\r\n";
  EXPECT_NE(dump.find(sDate), std::string::npos) << dump.substr(0, 600);
  EXPECT_NE(dump.find(needed), std::string::npos);
  // The closing lines are 8 and 7 characters with their line ends, 15 together.
  EXPECT_EQ(dump.substr(dump.size() - 15), "   {0}\r\n   };\r\n");
  // Nine lines come before the entries (four comment lines, two includes, two blank lines and the
  // struct line), then one line per entry and two closing lines.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 9 + kDictBuiltInCount + 2);
}

TEST_F(FormDict, BillingGroupsLoadSortedAndNewPageOnlyWhenAsked) {
  LoadBilling();
  // One less than the 92 entries of the six groups, because NEW_PG is left out.
  EXPECT_EQ(FormDictCount(), 91);
  const TagColumnVar* t = FormDictTable();
  // Neighbours may be equal, as the same code can stand in more than one group; only a descending
  // pair fails.
  for (int i = 1; i < FormDictCount(); ++i) EXPECT_LE(std::memcmp(t[i - 1].code, t[i].code, kDictCodeSize), 0) << i;
  EXPECT_FALSE(FormDictFind("NEW_PG", nullptr));
  // Adding to the first load would give 91 + 92 = 183 entries.
  LoadBilling(1);
  EXPECT_EQ(FormDictCount(), 92) << "a load starts again from the first entry";
  TagColumnVar found{};
  // Blanks around the code asked for don't matter. A null second argument, as above, asks just
  // whether the code is there.
  ASSERT_TRUE(FormDictFind("  NEW_PG ", &found));
  EXPECT_STREQ(found.code, "NEW_PG") << "the copy's code trimmed";

  ASSERT_EQ(FormDictLoad(0, 99, kDictEndOfGroups), 0) << "a group past the last is empty, not an error";
  EXPECT_EQ(FormDictCount(), 0);
  EXPECT_TRUE(corefiles::Reports().empty());
  FormDictFree();
  EXPECT_EQ(FormDictLoad(0, 1, kDictEndOfGroups), -1) << "no table";
}

// A company copy may hold far more entries than the program's: every one is
// loaded and found.
TEST_F(FormDict, EveryEntryOfTheGroupsIsKeptAndFound) {
  // Group 5 is one of the loaded groups, and field numbers 100 to 119 give each new entry its own.
  for (int i = 0; i < 20; ++i) {
    Entry("EXTRA_" + std::to_string(i), 5, 100 + i);
  }
  LoadBilling(1);
  // 92 built entries, NEW_PG included, and the 20 typed ones.
  EXPECT_EQ(FormDictCount(), 112);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(FormDictFind(("EXTRA_" + std::to_string(i)).c_str(), nullptr)) << i;
  // One built code that sorts before the EXTRA_ entries and one that sorts after them, to show the
  // additions displaced neither.
  EXPECT_TRUE(FormDictFind("ADVPAY", nullptr));
  EXPECT_TRUE(FormDictFind("TOTAL", nullptr));
}

TEST_F(FormDict, CodesInAFormLine) {
  LoadBilling();
  struct Case {
    const char* line;
    bool found;
    int error;
    const char* code;  // the entry found
    int start, length, position;
  };
  const std::string longCode = "{" + std::string(30, 'A') + "}";
  // Length counts both braces and position is the column after the closing one: in the first case
  // 4 + 8 = 12. Blanks and dots inside the braces are dropped before the lookup. NEW_PG is unknown
  // here because this load left it out.
  const Case cases[] = {
      {"No. {INV NO}", true, 0, "INVNO", 4, 8, 12},
      {"No. {INV.NO} x", true, 0, "INVNO", 4, 8, 12},
      {"ab {INVNO", false, kCodeNoClosingBrace, "", 3, 0, 0},
      {"  {NOSUCH} {INVNO}", false, kCodeUnknown, "", 2, 0, 0},
      {"{NEW_PG}", false, kCodeUnknown, "", 0, 0, 0},
      {longCode.c_str(), false, kCodeUnknown, "", 0, 0, 0},
      {"no codes here", false, 0, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    char line[kFormLineMax + 1];
    std::snprintf(line, sizeof line, "%s", c.line);
    // Start, length and error begin with values no case expects, so a result the function failed
    // to set shows up.
    int16_t position = 0, start = -1, length = -1, error = 9;
    TagColumnVar entry{};
    EXPECT_EQ(FormCodeFind(0, &position, &start, &length, &error, line, &entry), c.found);
    EXPECT_EQ(error, c.error);
    EXPECT_STREQ(entry.code, c.code);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(position, c.position) << "an unknown code keeps the scan where it was";
    EXPECT_STREQ(line, c.line) << "without the blank flag the line stays";
  }

  char line[] = "Inv {INVNO} of {INV_D}";
  int16_t position = 0, start = 0, length = 0, error = 0;
  TagColumnVar entry{};
  // The calls share one position, so the second search goes on behind the first code. The codes
  // start at columns 4 and 15; the third call finds no more and returns false with error 0, which
  // is how a scanning loop tells the end from a bad code.
  ASSERT_TRUE(FormCodeFind(1, &position, &start, &length, &error, line, &entry));
  ASSERT_TRUE(FormCodeFind(1, &position, &start, &length, &error, line, &entry));
  EXPECT_STREQ(entry.code, "INV_D");
  EXPECT_FALSE(FormCodeFind(1, &position, &start, &length, &error, line, &entry));
  EXPECT_EQ(error, 0);
  EXPECT_STREQ(line, "Inv         of        ") << "the blank flag blanks each code found";
}

TEST_F(FormDict, CodeErrorsNameTheColumnOrTheCode) {
  LoadBilling();
  // One Enter to answer each of the two messages.
  ScreenRecorder recorder{kPkKeyEnter, kPkKeyEnter};
  char line[] = "ab {INVNO";
  int16_t position = 0, start = 0, length = 0, error = 0;
  EXPECT_FALSE(FormCodeFind(0, &position, &start, &length, &error, line, nullptr));
  // Passes on the start that the failed search reported, 3, counted from 0.
  FormCodeError(1, error, 7, start, "");
  EXPECT_TRUE(recorder.Saw("line 7, column 3")) << recorder.All();
  FormCodeError(1, kCodeUnknown, 12, 0, "NOSUCH");
  EXPECT_TRUE(recorder.Saw("{NOSUCH} is not in the variables dictionary")) << recorder.All();
  EXPECT_TRUE(recorder.Saw("line 12 of the form")) << recorder.All();
}

TEST_F(FormDict, JustifyAndZeroRule) {
  struct Case {
    const char* name;
    char justify, zero;
    int type, width, room;
    const char* value;
    const char* printed;
  };
  const std::string name40 = "Northwind Trading Company of Springfield";
  // Width is the entry's own print width, room the space the form line leaves. Dropping ".00"
  // moves the figure right, so "   12.00" becomes "      12" and still fills 8 characters.
  const Case cases[] = {
      {"W blanks 0.00", 'N', 'W', kFormTypeDouble, 4, 6, "0.00", "    "},
      {"W keeps 0.50", 'N', 'W', kFormTypeDouble, 4, 6, "0.50", "0.50"},
      {"F drops .00", 'N', 'F', kFormTypeDouble, 8, 10, "   12.00", "      12"},
      {"F keeps 12.50", 'N', 'F', kFormTypeDouble, 8, 10, "   12.50", "   12.50"},
      {"no rule on text", 'N', 'W', kFormTypeString, 4, 6, "0.00", "0.00"},
      {"cut to the room", 'L', ' ', kFormTypeString, 40, 9, name40.c_str(), "Northwind"},
      {"left in its width", 'L', ' ', kFormTypeString, 6, 10, "  ab ", "ab    "},
      {"left: empty stays empty", 'L', ' ', kFormTypeString, 6, 10, "   ", ""},
      {"right", 'R', ' ', kFormTypeString, 6, 10, "ab  ", "    ab"},
      {"centre", 'C', ' ', kFormTypeString, 6, 10, "ab", "  ab  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TagColumnVar e{};  // the entry as the printer is handed it
    e.justify = c.justify;
    e.wordsOrFigures = c.zero;
    e.type = int16_t(c.type);
    e.printWidth = int16_t(c.width);
    char value[64];
    std::snprintf(value, sizeof value, "%s", c.value);
    // Justification comes first and the zero rule then works on the same buffer, so the expected
    // text is the result of both.
    EXPECT_TRUE(FormValueJustify(value, c.room, &e));
    FormValueZeroRule(value, c.room, &e);
    EXPECT_STREQ(value, c.printed);
  }
}

TEST_F(FormDict, LineHelpers) {
  char blanked[64];
  // The reverse of FormCodeBlank: text outside the braces is blanked, the code stays, and the
  // length doesn't change.
  FormTextBlank(blanked, "Inv {INVNO} x");
  EXPECT_STREQ(blanked, "    {INVNO}  ");
  int at = 0;
  // The code is given without its closing brace so that the fill dots in the form don't prevent a
  // match. The number passed in is the column to start from and receives the column found.
  EXPECT_TRUE(FormCodeLocate("{CV_ADDR3", "  {CV_ADDR3......}", &at));
  EXPECT_EQ(at, 2);
  // Starting at column 3 is already past the brace at column 2, so nothing is found.
  EXPECT_FALSE(FormCodeLocate("{CV_ADDR3", "  {CV_ADDR3......}", &(at = 3)));
  char line[] = "ab {CODE} cd";
  EXPECT_EQ(FormCodeBlank(3, line), 1);
  EXPECT_STREQ(line, "ab        cd");
  EXPECT_EQ(FormCodeBlank(-1, line), 0);

  const std::string form = dir_ + "/LAYOUT.FMT";
  std::ofstream(form) << "{CO_NAME}\n\n{S_CONTACT....}\n{CV_CNTRY}\n{NEW_PG}\n";
  int handle = -1, lines = 0;
  ASSERT_EQ(PkTextFileOpen(&handle, form.c_str(), kFormLineMax), kPkTextOk);
  // Filled with 9 to show which bytes the scan writes: the first two keep it, the other four
  // become 0 or 1.
  uint8_t result[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(FormScanLayout(&lines, result, handle), 5);
  // The empty second line is counted too.
  EXPECT_EQ(lines, 5);
  const uint8_t expected[6] = {9, 9, 0, 1, 1, 1};
  EXPECT_EQ(std::memcmp(result, expected, 6), 0);
  PkTextFileClose(handle);
}

TEST_F(FormDict, RebuildRestoresTheProgramEntriesInOneTransaction) {
  Entry("MINE", 5, 99);
  const std::vector<std::string> before = Records(CompanyFile());
  ASSERT_EQ(before.size(), size_t(kDictBuiltInCount + 1));

  // Every record is deleted first, then the program's entries inserted: the 50th insert is
  // write 170 + 50.
  ASSERT_EQ(NxFaultSet("WZORVAR.DB", nx::kFaultWrite, kDictBuiltInCount + 1 + 50, 80), 0);
  EXPECT_EQ(FormDictRebuild(), 80);
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(80, "WZORVAR.DB"));
  EXPECT_EQ(Records(CompanyFile()), before) << "the dictionary as it was";

  // With the fault gone the same call succeeds, and MINE is lost because entries outside the
  // program's table are not carried over.
  ASSERT_EQ(FormDictRebuild(), 0);
  const std::vector<std::string> after = Records(CompanyFile());
  EXPECT_EQ(after.size(), size_t(kDictBuiltInCount));
  EXPECT_EQ(after, Records(FilePath(kVariableFile))) << "the company copy as the build made the program's";
}

}  // namespace formdicttest
