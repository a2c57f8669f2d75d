/*
 * Makes the test's scratch folder the company folder, in the paths and the shared state, then
 * creates kGnrl there.
 */
#include "prefsfolder.h"

#include <cstdio>

namespace prefs {

void CompanyFolder::SetUp() {
  FolderTest::SetUp();
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
  std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s", dir_.c_str());
  ASSERT_EQ(FileCreate(kGnrl, 0, nullptr, nullptr, nullptr), 0);
}

}  // namespace prefs
