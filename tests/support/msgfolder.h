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
#include "panelkit/frontend.h"
#include "panelkit/messages.h"
#include "panelkit/panelkit.h"
#include "screens.h"

namespace msgtest {

using Screens = ScreenRecorder;

// The built program folder as base folder, a scratch company folder; failure
// reports go to the screen (no hook) unless a test installs one.
class MsgTest : public corefiles::FolderTest {
 protected:
  void SetUp() override;
  // Compiles messages into a base folder of the test's own and uses it.
  void OwnMessages(const std::string& source);
  void TearDown() override;
  std::string prog_, base_, ownBase_;
};

}  // namespace msgtest
