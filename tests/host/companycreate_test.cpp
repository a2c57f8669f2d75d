// A new user's first start: the first-run screen's "Add new company data"
// makes a retail company in the folder offered, lists it and opens it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/companylist.h"
#include "core/companyversion.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/account_record.h"
#include "run.h"

namespace fs = std::filesystem;

namespace companycreatetest {

TEST(NewUser, AddNewCompanyDataMakesARetailCompanyAndOpensIt) {
  char tmpl[] = "/tmp/vantrel-newuser-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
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
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A folder typed relative is taken from the current folder, as on a command
// line, and the company made and opened there.
TEST(NewUser, ARelativeFolderIsTakenFromTheCurrentFolder) {
  char tmpl[] = "/tmp/vantrel-relative-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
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
