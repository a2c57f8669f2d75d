// A new user's first start: the first-run screen's "Add new company data"
// makes a retail company in the folder offered, lists it and opens it; a
// company made there or through F8 of the company list takes a journal entry
// at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/companylist.h"
#include "core/companyversion.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/gltran_record.h"
#include "run.h"
#include "storedforms.h"

namespace fs = std::filesystem;

namespace companycreatetest {

// Transactions > General Journal: journal GJ, the next number, a reference,
// the date offered; two lines of 50.00; saved with F10.
const char* const kJournalEntry =
    " Alt+T Enter \"GJ\" Enter Enter \"RENT\" Enter Enter Enter \"1400\" Enter \"Prepaid rent\" Enter \"50\" Enter"
    " \"2400\" Enter Enter Enter \"50\" F10";

// The company's journal headers.
std::vector<TagGLHeader> JournalEntries(const std::string& folder) {
  return hostprog::Records<TagGLHeader>(folder + "/ZORGLTH.DB");
}

// The status line of a new company at today's working date: its name, then
// the month's period of a fiscal year that starts in January.
std::string StatusLineOf(const std::string& name) {
  int year = 0, month = 0, day = 0;
  PkDateSplit(PkToday(), &year, &month, &day);
  const int32_t first = PkDateMake(year, month, 1);
  char from[16], to[16], period[64];
  PkDateText(first, from, true);
  PkDateText(PkDateAddDays(PkDateAddMonths(first, 1), -1), to, true);
  std::snprintf(period, sizeof period, "Period %2d  %s to %s", month, from, to);
  std::string line = " " + name;
  line.resize(25, ' ');
  return line + period;
}

// A company made with no other step takes a journal entry dated the working
// date, and the status line shows the company and its period.
void ExpectReadyToUse(const testrun::Result& run, const std::string& folder, const std::string& name) {
  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_EQ(run.out.find("outside the fiscal periods"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(StatusLineOf(name)), std::string::npos) << StatusLineOf(name) << "\n" << run.out;
  const std::vector<TagGLHeader> entries = JournalEntries(folder);
  ASSERT_EQ(entries.size(), 1u) << run.out;
  EXPECT_EQ(std::string(entries[0].reference).substr(0, 4), "RENT");
  EXPECT_EQ(entries[0].transDate, PkToday());
  EXPECT_DOUBLE_EQ(entries[0].total, 50.0);
}

// A scratch folder of the test's own, taken away at its end.
class NewUser : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vantrel-newuser-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    if (!dir_.empty()) storedforms::ExpectStoredFormsUnder(dir_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(NewUser, AddNewCompanyDataMakesARetailCompanyAndOpensIt) {
  const std::string& dir = dir_;
  const std::string prog = hostprog::ProgramCopy(dir);
  // Add new company data; a name; the folder offered; type Retail; F10; the
  // list shows the new company and Enter opens it.
  const testrun::Result run = testrun::Run(
      {prog + "/vantrel", "--keys", "Space F10 \"My Shop\" Enter Enter Enter Space*8 Enter F10 Enter"});
  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  const std::string folder = prog + "/ZORFILES";
  EXPECT_NE(run.out.find("Company: " + folder), std::string::npos) << run.out;
  EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNewest);

  std::vector<CompanyRecord> listed(5);
  int count = 0;
  CompanyIdListRead((prog + "/ZOR4BASE").c_str(), listed.data(), int(listed.size()), &count);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(listed[0].id, "My Shop           ");
  EXPECT_EQ(listed[0].flag, 'D');

  FileHandle h;
  ASSERT_EQ(h.OpenPath((folder + "/ZORACCT.DB").c_str(), nx::kModeReadOnly), 0);
  TagAccount account{};
  char key[nx::kMaxKeyLength + 1] = "4101      ";
  EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &account, sizeof account), 0);
  h.Close();
  EXPECT_EQ(std::string(account.description, 17), "Merchandise Sales") << "the retail chart";

  // The company record has the name; the first journal entry is taken.
  const testrun::Result entry = testrun::Run({prog + "/vantrel", "--keys", std::string(kJournalEntry)});
  ExpectReadyToUse(entry, folder, "My Shop");
}

// F8 of File > Open Company: a name, a folder, F10, and Enter opens the new
// company; the journal entry follows in the same session.
TEST_F(NewUser, ACompanyMadeWithF8TakesAJournalEntryAtOnce) {
  const std::string& dir = dir_;
  const std::string prog = hostprog::ProgramCopy(dir);
  const testrun::Result sample = testrun::Run({prog + "/vantrel", "--keys", "F10"});
  ASSERT_EQ(sample.exitCode, 0) << sample.err << sample.out;
  const std::string folder = dir + "/New Books";
  const testrun::Result run = testrun::Run(
      {prog + "/vantrel", "--keys",
       "Alt+F Enter F8 \"New Books\" Enter \"" + folder + "\" Enter F10 Enter" + kJournalEntry});
  ExpectReadyToUse(run, folder, "New Books");
}

// A folder typed relative is taken from the current folder, as on a command
// line, and the company made and opened there.
TEST_F(NewUser, ARelativeFolderIsTakenFromTheCurrentFolder) {
  const std::string& dir = dir_;
  fs::create_directory(dir + "/books");
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  struct Case {
    const char* typed;
    const char* made;  // under dir
  };
  const Case cases[] = {{"shop", "/shop"}, {"./books/../books/cafe/", "/books/cafe"}};
  // Each a first start, with a program folder of its own.
  std::vector<std::string> progs;
  for (size_t i = 0; i < std::size(cases); ++i) progs.push_back(hostprog::ProgramCopy(dir + "/run-" + std::to_string(i)));
  std::vector<testrun::Result> runs;
  for (const Case& c : cases)
    runs.push_back(testrun::Run({progs[runs.size()] + "/vantrel", "--keys",
                                 "Space F10 \"My Shop\" Enter \"" + std::string(c.typed) +
                                     "\" Enter Enter Space*8 Enter F10 Enter"}));
  fs::current_path(before);
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::string folder = dir + cases[i].made;
    EXPECT_EQ(runs[i].exitCode, 0) << cases[i].typed << "\n" << runs[i].err << runs[i].out;
    EXPECT_EQ(runs[i].out.find("The folder does not exist"), std::string::npos) << cases[i].typed << runs[i].out;
    EXPECT_NE(runs[i].out.find("Company: " + folder + " "), std::string::npos) << cases[i].typed << runs[i].out;
    EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNewest) << cases[i].typed;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace companycreatetest
