// What a write transaction has to show waits for its end, in order, and an
// inner holder that ends inside the transaction hands its notices on.
#include "core/heldnotices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nexdb/nexdb.h"

namespace heldnotices_test {

std::vector<std::string> g_said;

void Capture(const DbErrorReport& r) { g_said.push_back("status " + std::to_string(r.status)); }

auto Say(const char* what) {
  return [what] { g_said.push_back(what); };
}

TEST(HeldNotices, WhatATransactionSaysIsShownInOrderOnceItHasEnded) {
  g_said.clear();
  DbErrorHook before = DbErrorHookSet(&Capture);
  {
    HeldNotices held;
    ASSERT_EQ(NxBegin(), 0);
    AfterTransaction(Say("first"));
    MsgDbErrorPath(18, 1, 2, "ZORGLTH.DB", 0);
    {
      HeldNotices inner;
      AfterTransaction(Say("inner"));
    }
    EXPECT_TRUE(g_said.empty());
    ASSERT_EQ(NxEnd(), 0);
    // No transaction open: at once.
    AfterTransaction(Say("after the end"));
    MsgDbErrorPath(3, 1, 2, "ZORACCT.DB", 0);
    EXPECT_EQ(g_said, (std::vector<std::string>{"after the end", "status 3"}));
  }
  EXPECT_EQ(g_said, (std::vector<std::string>{"after the end", "status 3", "first", "status 18", "inner"}));
  // With no holder the report goes where it went before.
  EXPECT_EQ(DbErrorHookSet(before), &Capture);
}

}  // namespace heldnotices_test
