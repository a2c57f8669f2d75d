// Shared by the message tests: a company folder of its own, a front end that
// keeps the screen as it stood at every key read, and message files made for
// one test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "screens.h"
#include "panelkit/frontend.h"
#include "panelkit/messages.h"
#include "panelkit/panelkit.h"

namespace msgtest {

using Screens = ScreenRecorder;

// The built program folder as base folder, a scratch company folder; failure
// reports go to the screen (no hook) unless a test installs one.
class MsgTest : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    corefiles::FolderTest::SetUp();
    DbErrorHookSet(nullptr);
    prog_ = corefiles::ProgDir();
    base_ = prog_ + "/ZOR4BASE";
    ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), base_.c_str()), 0);
  }
  // Compiles messages into a base folder of the test's own and uses it.
  void OwnMessages(const std::string& source) {
    std::vector<PkMessageSource> msgs;
    std::string error;
    ASSERT_TRUE(PkMessageParse(source, "test", &msgs, &error)) << error;
    std::string base = dir_ + "/base";
    std::filesystem::create_directories(base);
    ASSERT_EQ(PkMessageFileWrite((base + "/" + kPkMessageFileName).c_str(), msgs, &error), 0) << error;
    for (const char* f : {"WZORIDX.DB", "WZORRSC1.DAT", "WZORRSC2.DAT", "WZORRSC3.DAT", "WZORRSC4.DAT", "WZORRSC5.DAT"})
      ASSERT_EQ(NxCopy((base_ + "/" + f).c_str(), (base + "/" + f).c_str()), 0) << f;
    ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), base.c_str()), 0);
    PkResourceFolderSet(base.c_str());
    ownBase_ = base;
  }
  void TearDown() override {
    if (!ownBase_.empty()) PkResourceFolderSet(nullptr);
    corefiles::FolderTest::TearDown();
  }
  std::string prog_, base_, ownBase_;
};

}  // namespace msgtest
