// The C example of the session interface, run as another program would run
// it, on a program folder and a company of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/companylist.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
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
  const CompanyRecord rows[] = {{'D', "Acme", "/books/acme", 20260101}, {'N', "Bolt", "/books/bolt", 20260202}};
  for (CompanyRecord r : rows) ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &r, sizeof r), 0);
  NxClose(h);
  corefiles::Touch(company + "/ZORGRAX.DB");
  corefiles::Touch(company + "/ZORCUST.DB");

  testrun::Result r = testrun::Run({prog + "/zorcdemo", dir_ + "/prog", company});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "version -1\n"
            "files yes 22\n"
            "company D Acme|/books/acme|20260101\n"
            "company N Bolt|/books/bolt|20260202\n");
  // Without its resource files the session does not start.
  std::filesystem::remove_all(dir_ + "/prog");
  std::filesystem::create_directories(dir_ + "/prog/ZOR4BASE");
  r = testrun::Run({prog + "/zorcdemo", dir_ + "/prog", company});
  EXPECT_EQ(r.exitCode, 3);
}

}  // namespace zorcdemo_test
