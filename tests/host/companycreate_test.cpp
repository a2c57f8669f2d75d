// A new user's first start: the first-run screen's "Add new company data"
// makes a retail company in the folder offered, lists it and opens it.
#include <gtest/gtest.h>
#include <stdlib.h>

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

}  // namespace companycreatetest
