// The menu libraries loaded into a program that uses ZorBase's shared
// library: their entry routines register their dispatchers with it.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <string>

#include "core/sharedstate.h"

namespace {

TEST(MenuLibraries, RegisterTheirDispatchersWhenLoaded) {
  SharedState* st = SharedStateGet();
  st->command = 0;
  EXPECT_EQ(MenuCommandRun(211, nullptr), -1);
  EXPECT_EQ(st->command, 0) << "no Transactions-menu library yet: nothing is stored";
  for (const char* lib : {"/libZor-2.so", "/libZor-1.so"}) {
    std::string path = std::string(VANTREL_PROG_DIR) + lib;
    ASSERT_NE(dlopen(path.c_str(), RTLD_NOW), nullptr) << dlerror();
  }
  EXPECT_EQ(MenuCommandRun(211, nullptr), -1) << "no company: the passwords record cannot be read";
  EXPECT_EQ(st->command, -1) << "slot 1 is taken by the Transactions menu, which refused 211";
  EXPECT_EQ(MenuCommandRun(120, nullptr), -1);
  EXPECT_EQ(st->command, -1) << "slot 0 is taken by the File menu, which refuses 120 without a company";
  EXPECT_EQ(MenuCommandRun(340, nullptr), -1);
  EXPECT_EQ(st->command, -1) << "slot 2 belongs to no library here";
}

}  // namespace
