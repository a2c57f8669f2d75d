// A company made in a folder holding a link file to a database server: its
// database made there first, its files in it; a creation that fails takes
// its files away and a second one in the same database succeeds; a database
// of another program is refused with the server's word.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "company/companycreate.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "pgscratch.h"
#include "screens.h"

namespace fs = std::filesystem;

namespace servercreate_test {

// Asks the record library for the names, not the directory, because with a link file in the folder
// the data files live in the server's database. A listing that fails gives an empty list.
std::vector<std::string> DataFiles(const std::string& folder) {
  std::vector<char> names(16384);
  int32_t count = 0;
  std::vector<std::string> out;
  if (NxListFiles(folder.c_str(), names.data(), int32_t(names.size()), &count) != nx::kOk) return out;
  // The names lie end to end, each closed by a zero, and count says when to stop. A 10-character
  // name moves p on by 11.
  for (const char* p = names.data(); count-- > 0; p += std::strlen(p) + 1) out.push_back(p);
  return out;
}

// Sorted, because a directory is listed in no fixed order and the tests compare whole lists.
std::vector<std::string> PlainFiles(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Each test has a folder "books" inside its own folder, and names the database with Link before it
// creates a company there. A server that is not ready fails the test in SetUp.
class ServerCreation : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    std::string why;
    ASSERT_TRUE(pgtest::Ready(&why)) << why;
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    folder_ = dir_ + "/books";
    fs::create_directories(folder_);
  }
  void TearDown() override {
    NxFaultClear();
    FolderTest::TearDown();
  }
  void Link(const std::string& db) {
    // The stream is a temporary, so the file is written and closed when this statement ends,
    // before a creation reads it.
    std::ofstream(folder_ + "/" + nx::kServerLinkFile) << "service=" << pgtest::kService << " dbname=" << db << "\n";
  }
  // Gives a name only; the database is left for the creation to make. The process id keeps test
  // programs running side by side apart, and the counter keeps apart the tests of one program:
  // process 4711 starts with vt_co_4711_1.
  static std::string FreshName() {
    static std::atomic<int> counter{0};
    return "vt_co_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  }
  std::string folder_;
};

TEST_F(ServerCreation, ACompanyIsMadeInItsDatabaseOnTheServer) {
  const std::string db = FreshName();
  Link(db);
  ScreenRecorder screens;
  ASSERT_EQ(ZORCreateCompany(kCompanyTypeBlank, 'N', 1, "X", folder_.c_str(), 0, 0, 0), 1);
  EXPECT_EQ(pgtest::Exec(db, "SELECT 1"), "") << "the database was made";
  int missing = -1;
  EXPECT_TRUE(CompanyFilesExist(folder_.c_str(), &missing)) << "file " << missing;
  EXPECT_EQ(CompanyVersionDetect(folder_.c_str(), nullptr), kVersionNewest);
  EXPECT_FALSE(fs::exists(folder_ + "/" + nx::kFolderDatabase)) << "no database of the folder's own";
}

TEST_F(ServerCreation, AFailedCreationTakesItsFilesAwayAndASecondOneSucceeds) {
  const std::string db = FreshName();
  Link(db);
  // Taken after Link, so the link file is part of what must remain.
  const std::vector<std::string> before = PlainFiles(folder_);
  {
    ScreenRecorder screens;
    ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 3, nx::kIoError), 0);
    EXPECT_EQ(ZORCreateCompany(kCompanyTypeBlank, 'N', 1, "X", folder_.c_str(), 0, 0, 0), 0);
    NxFaultClear();
  }
  EXPECT_EQ(DataFiles(folder_), std::vector<std::string>{});
  EXPECT_EQ(PlainFiles(folder_), before) << "the link file, and nothing the creation made";
  EXPECT_EQ(CompanyVersionDetect(folder_.c_str(), nullptr), kVersionNone);
  ScreenRecorder screens;
  // Runs against the same link file, so it meets the database that the failed attempt had used and
  // must fill it without stumbling over leftovers.
  ASSERT_EQ(ZORCreateCompany(kCompanyTypeBlank, 'N', 1, "X", folder_.c_str(), 0, 0, 0), 1);
  EXPECT_EQ(CompanyVersionDetect(folder_.c_str(), nullptr), kVersionNewest);
}

TEST_F(ServerCreation, ADatabaseOfAnotherProgramIsRefusedWithTheServersWord) {
  // Unlike FreshName, this makes the database at once, and the ledger table then marks it as
  // belonging to something else before the company is tried.
  const std::string db = pgtest::NewDatabase();
  ASSERT_FALSE(db.empty());
  ASSERT_EQ(pgtest::Exec(db, "CREATE TABLE ledger(x int)"), "");
  Link(db);
  ScreenRecorder screens;
  int status = 0;
  // Called directly rather than through ZORCreateCompany, because it hands back the library's
  // status. Here 1 means failure, whereas ZORCreateCompany returns 1 for success.
  EXPECT_EQ(CompanyCreateFiles(0, kCompanyTypeBlank, 'N', folder_.c_str(), "X", 0, &status, 0, 0, 0), 1);
  EXPECT_EQ(status, nx::kNotRecordManagerFile);
  EXPECT_TRUE(screens.Saw("could not be made on the database server")) << screens.All();
  EXPECT_TRUE(screens.Saw("holds another program's tables")) << screens.All();
  EXPECT_EQ(DataFiles(folder_), std::vector<std::string>{});
  EXPECT_EQ(PlainFiles(folder_), std::vector<std::string>{nx::kServerLinkFile});
}

}  // namespace servercreate_test
