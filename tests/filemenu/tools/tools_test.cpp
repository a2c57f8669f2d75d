// The maintenance tools: the variables dictionary through "varsout" and back,
// a bad line that leaves it alone, and the date-field rewriter on a control
// file, its periods and the lines it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "basefiles.h"
#include "company.h"
#include "core/datafiles.h"
#include "core/periods.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/variable_record.h"
#include "screens.h"
#include "tools/datefield_rewriter.h"
#include "tools/vars_text.h"

namespace tools_test {

namespace fs = std::filesystem;

// Points the program folder at dir_/prog while the company folder stays dir_, so what the tools
// write lands in the test's own tree. Vars and Rewriter build on it: the first puts dictionary
// records in dir_ and looks for the text and the kept copy under prog_, the second writes a
// control file and calls the rewriter step by step, each step relying on the one before.
class Tools : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so it must be checked
    // before the folder is used.
    if (HasFatalFailure()) return;
    // The tools write beside the program: a program folder of the test's own.
    prog_ = dir_ + "/prog";
    fs::create_directory(prog_);
    const std::string base = BasePath();
    ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), base.c_str()), 0);
  }
  std::string prog_;
};

TagVariable Var(const char* code, int16_t group, int16_t field, const char* description, char justify = 'L',
                char words = 0) {
  // Zero-filled because the tests compare whole records as bytes: stray bytes after a short code
  // or description would make the comparison meaningless.
  TagVariable v{};
  std::snprintf(v.code, sizeof v.code, "%s", code);
  v.group = group;
  v.fieldNumber = field;
  v.justify = justify;
  v.wordsOrFigures = words;
  v.sourceFile = 32;
  v.printWidth = 12;
  v.offset = 397;
  v.dateFormat = 2;
  v.type = 3;
  // The doubled percent sign stores the literal text %-12s, which the dump then has to carry
  // through a text line.
  std::snprintf(v.printFormat, sizeof v.printFormat, "%%-12s");
  std::snprintf(v.description, sizeof v.description, "%s", description);
  return v;
}

class Vars : public Tools {
 protected:
  void SetUp() override {
    Tools::SetUp();
    if (HasFatalFailure()) return;
    basefiles::Create(kVariableFile, dir_);
    // Raw: the dictionary ships with the program; no screen writes it.
    for (const TagVariable& v : entries_) basefiles::Insert(Dict(), &v, sizeof v);
  }
  std::string Dict() const { return dir_ + "/WZORVAR.DB"; }
  std::vector<std::string> OnFile() const { return basefiles::Records(Dict(), kVarRecordSize); }
  // Deliberately out of group and field order: INVDATE (1, 2) stands before INVNO (1, 1), so a
  // dump in insertion order fails. Commas, quotes and zero or blank flags try the text format.
  const std::vector<TagVariable> entries_ = {
      Var("INVDATE", 1, 2, "Invoice date, as printed", 'L', 'N'), Var("INVNO", 1, 1, "Invoice number"),
      Var("CUST", 2, 1, "Customer code", 'R', ' '),   Var("AMT", 2, 4, "Amount, in words", 0, 'W'),
      Var("QTY", 3, 1, "Quantity"),                   Var("DESC", 3, 2, "Description \"quoted\""),
  };
};

TEST_F(Vars, DumpThenLoadGivesTheDictionaryBackRecordForRecord) {
  const std::vector<std::string> before = OnFile();
  EXPECT_EQ(VarsDump(Dict().c_str()), 32);
  std::ifstream in(prog_ + "/varsout");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Six entries and the end line make seven.
  ASSERT_EQ(lines.size(), entries_.size() + 1);
  EXPECT_EQ(lines[0].substr(0, 30), "INVNO             ,   1,   1,L") << "group and field order";
  EXPECT_EQ(lines.back().substr(0, 8), "@ENDFILE");
  EXPECT_EQ(lines[1].find('\0'), std::string::npos);

  EXPECT_EQ(VarsLoad(Dict().c_str()), 32);
  EXPECT_EQ(OnFile(), before) << "the description with a comma comes back whole";
  // The load leaves the dictionary as it stood before it in tempvar.db, beside the program.
  EXPECT_EQ(basefiles::Records(prog_ + "/tempvar.db", kVarRecordSize), before) << "the copy kept first";
}

TEST_F(Vars, ABadLineNamesItsNumberAndLeavesTheDictionaryAlone) {
  ASSERT_EQ(VarsDump(Dict().c_str()), 32);
  // Six entries: line 7 is the end line; put a bad entry there instead.
  std::ifstream in(prog_ + "/varsout");
  std::string text, l;
  for (int n = 1; std::getline(in, l); ++n) text += (n == 7 ? "EXTRA             ,   x,   1,L, ,   0,   0,   0,   0,   0,   0,   0,%s                ,Bad^ " : l) + "\n";
  in.close();
  // The temporary stream closes at the end of this statement, so the text is complete on disk
  // before the load reads it.
  std::ofstream(prog_ + "/varsout") << text;
  const std::vector<std::string> before = OnFile();
  ScreenRecorder screens("Enter");
  // The result is 32 here as after a good load, so only the message and the unchanged records show
  // the refusal.
  EXPECT_EQ(VarsLoad(Dict().c_str()), 32);
  EXPECT_TRUE(screens.Saw("Line 7 of the variables text file")) << screens.All();
  EXPECT_EQ(OnFile(), before);
}

class Rewriter : public Tools {
 protected:
  void SetUp() override {
    Tools::SetUp();
    if (HasFatalFailure()) return;
    Create({kOIFileReceivables});
    // Raw: an older file's periods of two-digit years, which the rewriter
    // converts; no screen writes them.
    PeriodsPref p{};
    std::memcpy(p.key, kPrefKeyPeriods, sizeof p.key);
    p.periodCount = 12;
    p.currentPeriod = 1;
    // Thirteen entries a year, the thirteenth left without dates. Entry 0 starts at 990101; entry
    // 13 has year 100 and starts at 1000101, the form in which 2000 follows 99.
    for (int i = 0; i < kPeriodEntries; ++i) {
      const int year = 99 + i / 13, month = i % 13 + 1;
      PeriodEntry& e = p.entries[i];
      e.status = 'O';
      e.activeMark = 'A';
      if (month > 12) continue;
      e.startDate = (year % 100) * 10000 + month * 100 + 1 + (year >= 100 ? 1000000 : 0);
      // Day 28 exists in each month, so no month lengths are needed.
      e.endDate = e.startDate + 27;
    }
    PutPref(kPrefKeyPeriods, &p, sizeof p);
  }
  void Control(const std::string& lines) {
    std::ofstream(dir_ + "/control.txt", std::ios::binary) << dir_ << "\r\n" << lines;
  }
  // Raw: an older file's open item dated with a two-digit year.
  static void PutItem(const char* code, int32_t old) {
    // Static, so record ids keep rising across calls and no two items share one.
    static int32_t id = 0;
    TagOpenInvoice r{};
    r.recordId = ++id;
    std::snprintf(r.code, sizeof r.code, "%s", code);
    // Puts the same date at byte 22 as well, giving the control line a plain offset to convert;
    // memcpy because that offset need not be aligned for an int32_t.
    std::memcpy(reinterpret_cast<char*>(&r) + 22, &old, sizeof old);
    r.documentDate = old;
    Insert(kOIFileReceivables, r);
  }
  static int32_t At(const TagOpenInvoice& r, int offset) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, sizeof v);
    return v;
  }
};

TEST_F(Rewriter, ConvertsTheListedDatesThePeriodDateAndThePeriods) {
  PutItem("C1", 990415);
  PutItem("C2", 20010310);
  Control("ZORAROP.DB,0,22,T54,P58\r\n");
  DateFieldRewriter rw((dir_ + "/control.txt").c_str());
  ASSERT_TRUE(rw.OpenControl());
  ASSERT_TRUE(rw.ReadFolderLine());
  ASSERT_TRUE(rw.LoadPeriods());
  // Converted before the file is rewritten, since the period date of an eight-digit date is looked
  // up in these entries.
  rw.ConvertPeriods();
  EXPECT_EQ(rw.Periods().entries[0].startDate, 19990101);
  EXPECT_EQ(rw.Periods().entries[13].startDate, 20000101);
  EXPECT_EQ(rw.Periods().entries[12].startDate, 0) << "an unused entry stays 0";
  ASSERT_GT(rw.ReadLine(), 0);
  ASSERT_TRUE(rw.ParseLine());
  EXPECT_EQ(rw.FileName(), "ZORAROP.DB");
  ASSERT_TRUE(rw.RewriteFile());
  const auto items = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(At(items[0], 22), 19990415);
  EXPECT_EQ(items[0].documentDate, 19990415);
  EXPECT_EQ(items[0].otherDate, PeriodDateOfDate(19990415, &rw.Periods()));
  // Entry 3 runs from 19990401 to 19990428, so April 15th takes its start date.
  EXPECT_EQ(items[0].otherDate, 19990401);
  EXPECT_EQ(items[1].documentDate, 20010310) << "a full date stays";
  ASSERT_TRUE(rw.SavePeriods());
  PeriodsPref saved{};
  ASSERT_TRUE(Stored(kPrefKeyPeriods, &saved));
  // Entry 24 is month 12 of year 100: 1001228 before conversion. It is read back from the stored
  // record, which proves the save and not just the copy in memory.
  EXPECT_EQ(saved.entries[24].endDate, 20001228);
  EXPECT_EQ(rw.ReadLine(), -1);
}

TEST_F(Rewriter, RefusesALineOfTooManyDatesOrAFieldOutsideTheRecord) {
  PutItem("C1", 990415);
  Control("ZORAROP.DB,0,1,2,3,4,5,6,7,8,9,10,11\r\nZORAROP.DB,0,54,200\r\nZORAROP.DB\r\n");
  DateFieldRewriter rw((dir_ + "/control.txt").c_str());
  ASSERT_TRUE(rw.OpenControl());
  ASSERT_TRUE(rw.ReadFolderLine());
  ScreenRecorder screens("Enter Enter");
  ASSERT_GT(rw.ReadLine(), 0);
  EXPECT_FALSE(rw.ParseLine());
  EXPECT_TRUE(screens.Saw("Line 2 of the control file lists more than ten")) << screens.All();
  ASSERT_GT(rw.ReadLine(), 0);
  ASSERT_TRUE(rw.ParseLine());
  EXPECT_FALSE(rw.RewriteFile());
  EXPECT_TRUE(screens.Saw("Line 3 of the control file names a field outside")) << screens.All();
  // Offset 54 on the same line is acceptable and comes first, yet the item is untouched: one bad
  // field stops the whole line.
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables)[0].documentDate, 990415) << "nothing rewritten";
  ASSERT_GT(rw.ReadLine(), 0);
  EXPECT_FALSE(rw.ParseLine()) << "no key number";
}

}  // namespace tools_test
