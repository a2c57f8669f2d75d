// A company folder holding ZORGNRL, records put into it and read back, the
// messages and screens the code shows, and a forked second user.
#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "peer.h"
#include "screens.h"

namespace prefs {

inline constexpr int kGnrl = kFileGnrl;

class CompanyFolder : public corefiles::FolderTest, public gnrlfile::Records {
 protected:
  void SetUp() override;
};

using Screens = ScreenRecorder;

using ::Peer;

}  // namespace prefs
