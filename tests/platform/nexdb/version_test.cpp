/*
 * Checks that NxVersion succeeds and fills in a plausible engine version.
 */
#include <gtest/gtest.h>

#include "nexdb/nexdb.h"

TEST(NexdbVersion, ReportsEngine) {
  int16_t major = 0, minor = -1;
  char kind = 0;
  EXPECT_EQ(NxVersion(&major, &minor, &kind), nx::kOk);
  EXPECT_GE(major, 1);
  EXPECT_NE(kind, 0);
}
