// Companies on a database server from the program: F8 of File > Open Company
// makes one in a folder holding a link file, and a second station, with a
// folder of its own holding the same link, takes it into its list and
// opens it; both stations' entries land in the one company.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/companyversion.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "pgscratch.h"
#include "records/gltran_record.h"
#include "run.h"
#include "storedforms.h"

namespace fs = std::filesystem;

namespace servercompanytest {

// Transactions > General Journal: journal GJ, the next number, a reference,
// the date offered; two lines of 50.00; saved with F10.
std::string JournalEntry(const std::string& reference) {
  return " Alt+T Enter \"GJ\" Enter Enter \"" + reference +
         "\" Enter Enter Enter \"1400\" Enter \"Prepaid rent\" Enter \"50\" Enter"
         " \"2400\" Enter Enter Enter \"50\" F10";
}

// The references of the company's journal entries, in key order.
std::vector<std::string> References(const std::string& folder) {
  std::vector<std::string> out;
  for (const TagGLHeader& r : hostprog::Records<TagGLHeader>(folder + "/ZORGLTH.DB"))
    out.push_back(hostprog::Trim(r.reference, sizeof r.reference));
  return out;
}

class ServerCompany : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(pgtest::Ready(&why)) << why;
    char tmpl[] = "/tmp/vantrel-srvco-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    static std::atomic<int> counter{0};
    db_ = "vt_books_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  }
  void TearDown() override {
    if (!dir_.empty()) storedforms::ExpectStoredFormsUnder(dir_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A station's folder of the company: the link file and nothing else.
  std::string Linked(const std::string& name) const {
    const std::string folder = dir_ + "/" + name;
    fs::create_directories(folder);
    std::ofstream(folder + "/" + nx::kServerLinkFile) << "service=" << pgtest::kService << " dbname=" << db_ << "\n";
    return folder;
  }
  // A station: a program folder of its own whose company list holds the sample.
  std::string Station(const std::string& name) const {
    const std::string prog = hostprog::ProgramCopy(dir_ + "/" + name);
    const testrun::Result sample = testrun::Run({prog + "/vantrel", "--keys", "F10"});
    EXPECT_EQ(sample.exitCode, 0) << sample.err << sample.out;
    return prog;
  }
  std::string dir_, db_;
};

TEST_F(ServerCompany, F8MakesTheCompanyOnTheServerAndAnotherStationOpensIt) {
  const std::string first = Station("station1");
  const std::string folder = Linked("Server Books");
  ASSERT_NE(pgtest::Exec(db_, "SELECT 1"), "") << "no such database yet";
  const testrun::Result made = testrun::Run(
      {first + "/vantrel", "--keys",
       "Alt+F Enter F8 \"Server Books\" Enter \"" + folder + "\" Enter F10 Enter" + JournalEntry("FIRST")});
  EXPECT_EQ(made.exitCode, 0) << made.err << made.out;
  EXPECT_NE(made.out.find(" Server Books            Period"), std::string::npos) << made.out;
  EXPECT_EQ(pgtest::Exec(db_, "SELECT 1"), "") << "the company's database was made";
  EXPECT_FALSE(fs::exists(folder + "/" + nx::kFolderDatabase)) << "nothing of the company in the folder itself";
  EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNewest);
  EXPECT_EQ(References(folder), (std::vector<std::string>{"FIRST"}));

  // Another station: its own folder with the same link; F8 finds the
  // company there, takes it into the list, and Enter opens it.
  const std::string second = Station("station2");
  const std::string other = Linked("Books There");
  const testrun::Result opened = testrun::Run(
      {second + "/vantrel", "--keys",
       "Alt+F Enter F8 \"Server Books\" Enter \"" + other + "\" Enter F10 Enter Enter" + JournalEntry("SECOND")});
  EXPECT_EQ(opened.exitCode, 0) << opened.err << opened.out;
  EXPECT_NE(opened.out.find(" Server Books            Period"), std::string::npos) << opened.out;
  EXPECT_EQ(References(folder), (std::vector<std::string>{"FIRST", "SECOND"}));
}

// A database that holds another program's tables is never made over: the
// creation is refused with the server's word, and the tables stay.
TEST_F(ServerCompany, ADatabaseOfAnotherProgramIsNotMadeACompany) {
  const std::string prog = Station("station");
  db_ = pgtest::NewDatabase();
  ASSERT_FALSE(db_.empty());
  ASSERT_EQ(pgtest::Exec(db_, "CREATE TABLE ledger(x int); INSERT INTO ledger VALUES (1)"), "");
  const std::string folder = Linked("Books");
  const testrun::Result refused = testrun::Run(
      {prog + "/vantrel", "--keys", "Alt+F Enter F8 \"Books\" Enter \"" + folder + "\" Enter F10"});
  EXPECT_EQ(refused.exitCode, 0) << refused.err << refused.out;
  EXPECT_NE(refused.out.find("could not be made on the database server"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("holds another program's tables"), std::string::npos) << refused.out;
  EXPECT_EQ(pgtest::Exec(db_, "SELECT 1/count(*) FROM ledger"), "") << "its tables stay";
  EXPECT_NE(pgtest::Exec(db_, "SELECT 1 FROM nx.files"), "") << "no catalogue put in";
  EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNone);
}

}  // namespace servercompanytest
