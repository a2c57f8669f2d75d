/*
 * Exercises the process-wide state behind menus and folders: commands are routed to handlers
 * registered in numbered slots, and the folder paths are copied out into a block. Both tests work
 * on the one object that SharedStateGet returns. Handlers stay registered once stored, so the
 * registry checks depend on their order: empty slots first, then registration, then routing. The
 * path test instead saves the state and puts it back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/sharedstate.h"

namespace {

// Handler27 notes its calls and its last argument here; the other handlers are told apart by what
// they return.
int g_calls;
const char* g_lastParams;
int Handler27(const char* params) {
  ++g_calls;
  g_lastParams = params;
  return 27;
}
int Handler5(const char*) { return 5; }
int Handler6(const char*) { return 6; }

}  // namespace

// Slots are filled once per process, so the registry cases run in one test.
TEST(MenuRegistry, RoutesCommandsBySlot) {
  SharedState* st = SharedStateGet();
  // Slot 3 no library fills (the File-menu library, linked for the users'
  // company, fills slot 0 as it loads).
  EXPECT_TRUE(MenuHandlerIsRegistered(nullptr, 3)) << "an empty slot holds no handler";
  EXPECT_TRUE(MenuHandlerRegister(nullptr, 3)) << "a null handler stores nothing; the slot stays empty";
  EXPECT_TRUE(MenuHandlerIsRegistered(nullptr, 3));
  EXPECT_FALSE(MenuHandlerRegister(&Handler27, 6));
  EXPECT_FALSE(MenuHandlerRegister(&Handler27, -1));

  ASSERT_TRUE(MenuHandlerRegister(&Handler27, 1));
  EXPECT_TRUE(MenuHandlerRegister(&Handler27, 1)) << "registering again is harmless";
  EXPECT_FALSE(MenuHandlerRegister(&Handler5, 1)) << "a taken slot is never replaced";
  ASSERT_TRUE(MenuHandlerRegister(&Handler5, 2));
  ASSERT_TRUE(MenuHandlerRegister(&Handler6, 5));
  EXPECT_FALSE(MenuHandlerIsRegistered(nullptr, 1));

  struct Case {
    int32_t command;
    int expected;
    bool stored;
  };
  // The hundreds choose the slot: 200 to 299 reach slot 1, 300 slot 2, and 600 to 699 slot 5, the
  // highest that can be filled. 392 is the exception: it goes to slot 1, not slot 2.
  const Case cases[] = {
      {392, 27, true}, {200, 27, true}, {299, 27, true}, {300, 5, true}, {600, 6, true}, {699, 6, true},
      {400, -1, false},  // slot 3 is empty
      {499, -1, false}, {99, -1, false}, {700, -1, false}, {-5, -1, false}, {-200, -1, false},
      {0, -1, false},
  };
  for (const Case& c : cases) {
    // Reset before each case, so a refused command is seen to leave the field alone.
    st->command = -1;
    EXPECT_EQ(MenuCommandRun(c.command, "cvno='X'"), c.expected) << c.command;
    EXPECT_EQ(st->command, c.stored ? c.command : -1) << c.command;
  }
  g_calls = 0;
  MenuCommandRun(211, nullptr);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_lastParams, nullptr);
}

TEST(SharedState, PathBlockCarriesTheFourFolders) {
  SharedState* st = SharedStateGet();
  const SharedState saved = *st;
  std::strcpy(st->programFolder, "/opt/vantrel");
  std::strcpy(st->baseFolder, "/opt/vantrel/ZOR4BASE");
  std::strcpy(st->dictionaryFolder, "/opt/vantrel/ZORCDICT");
  std::strcpy(st->companyFolder, "/data/acme");
  PathBlock block;
  // Filled with 0xAA so that the zeros checked below must have been written by PathBlockBuild.
  std::memset(&block, 0xAA, sizeof block);
  PathBlockBuild(&block);
  EXPECT_STREQ(block.programFolder, "/opt/vantrel");
  EXPECT_STREQ(block.baseFolder, "/opt/vantrel/ZOR4BASE");
  EXPECT_STREQ(block.dictionaryFolder, "/opt/vantrel/ZORCDICT");
  EXPECT_STREQ(block.companyFolder, "/data/acme");
  for (uint8_t b : block.zero) ASSERT_EQ(b, 0);
  EXPECT_EQ(block.flag1, 1);
  EXPECT_EQ(block.flag2, 1);
  *st = saved;
}
