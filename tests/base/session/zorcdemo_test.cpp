// The C example of the session interface, run as another program would run
// it, on a program folder and a company of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "company/companyopen.h"
#include "core/companylist.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "run.h"

namespace zorcdemo_test {

class Demo : public corefiles::FolderTest {};

TEST_F(Demo, ListsTheCompaniesOfItsProgramFolder) {
  const std::string prog = corefiles::ProgDir();
  const std::string base = dir_ + "/prog/ZOR4BASE", company = dir_ + "/books";
  std::filesystem::create_directories(base);
  std::filesystem::create_directories(company);
  ASSERT_EQ(PathsSet(prog.c_str(), dir_.c_str(), (prog + "/ZOR4BASE").c_str()), 0);
  for (const char* f : {"WZORRSC1.DAT", "WZORRSC2.DAT"})
    ASSERT_EQ(NxCopy((prog + "/ZOR4BASE/" + f).c_str(), (base + "/" + f).c_str()), 0);
  int16_t h = 0;
  ASSERT_EQ(CompanyListOpen(&h, base.c_str(), nx::kModeNormal, nullptr), 0);
  // Added as File > New and the company list add them: the first the
  // default, both entered today.
  EXPECT_EQ(CompanyListAdd(h, "Acme", "/books/acme"), 0);
  EXPECT_EQ(CompanyListAdd(h, "Bolt", "/books/bolt"), 0);
  NxClose(h);
  const std::string today = std::to_string(PkToday());
  corefiles::Touch(company + "/ZORGRAX.DB");
  corefiles::Touch(company + "/ZORCUST.DB");

  testrun::Result r = testrun::Run({prog + "/zorcdemo", dir_ + "/prog", company});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "version -1\n"
            "files yes 22\n"
            // The names as the list stores them, padded to their width.
            "company D Acme              |/books/acme|" + today + "\n"
            "company N Bolt              |/books/bolt|" + today + "\n");
  // Without its resource files the session does not start.
  std::filesystem::remove_all(dir_ + "/prog");
  std::filesystem::create_directories(dir_ + "/prog/ZOR4BASE");
  r = testrun::Run({prog + "/zorcdemo", dir_ + "/prog", company});
  EXPECT_EQ(r.exitCode, 3);
}

}  // namespace zorcdemo_test
