// The computer's facts as the About box shows them.
#include <gtest/gtest.h>

#include "panelkit/sysquery.h"

namespace sysquerytest {

TEST(SystemQueries, DiskMemoryAndNames) {
  // Starting from -1 shows that the call really wrote both figures.
  double total = -1, available = -1;
  ASSERT_EQ(PkDiskSpace("/tmp", &total, &available), 0);
  EXPECT_GT(total, 0);
  EXPECT_GE(available, 0);
  EXPECT_LE(available, total);
  // An unknown folder and an empty path both give -1.
  EXPECT_EQ(PkDiskSpace("/no/such/folder", &total, &available), -1);
  EXPECT_EQ(PkDiskSpace("", &total, &available), -1);
  PkMemoryStatus memory;
  ASSERT_EQ(PkMemoryStatusGet(&memory), 0);
  EXPECT_GT(memory.physicalTotal, 0);
  EXPECT_LE(memory.physicalFree, memory.physicalTotal);
  EXPECT_LE(memory.pagingFree, memory.pagingTotal);
  // Replaces only the free figure; the total is still the machine's. A value of -1 ends the
  // replacement, so the last query is back to real figures.
  PkMemoryFreeSet(4096);
  ASSERT_EQ(PkMemoryStatusGet(&memory), 0);
  EXPECT_EQ(memory.physicalFree, 4096) << "the test seam answers its figure";
  EXPECT_GT(memory.physicalTotal, 0);
  PkMemoryFreeSet(-1);
  ASSERT_EQ(PkMemoryStatusGet(&memory), 0);
  EXPECT_LE(memory.physicalFree, memory.physicalTotal);
  EXPECT_FALSE(PkProcessorName().empty());
  // Only the start is fixed, as the rest differs between machines.
  EXPECT_EQ(PkSystemName().rfind("Linux ", 0), 0u) << PkSystemName();
}

}  // namespace sysquerytest
