// ZorBase's objects linked into a test program find their own folder in the
// program's, where the shared library, loaded from the program folder, finds
// that one. Every test program that links them starts as the library would.
#include <gtest/gtest.h>

#include "core/startup.h"
#include "corefiles.h"

namespace progfolder {

class ProgramFolder : public testing::Environment {
  void SetUp() override { ZORCSetExePath(corefiles::ProgDir().c_str()); }
};

const testing::Environment* const kProgramFolder = testing::AddGlobalTestEnvironment(new ProgramFolder);

}  // namespace progfolder
