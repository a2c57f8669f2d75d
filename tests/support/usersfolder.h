// A company as File > New makes it (security off, no one signed on): the
// sign-on and screen tests' company; settings a test needs are typed on their
// screens (settingstyped.h, syspreftyped.h). Only programs that link the
// File-menu library use it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/user_record.h"
#include "screens.h"

namespace users {

inline constexpr int kGnrl = kFileGnrl;
inline constexpr int kUsers = kUserFile;
inline constexpr int kAudit = kAuditFile;
inline constexpr int kWhse = kUserWarehouseFile;

using Screens = ScreenRecorder;

class Company : public company::CompanyFolder {
 public:
  void SetUp() override;
};

// A company made another way (File > New) left as Company leaves its own:
// this station, no one signed on (a plain user), the passwords loaded and
// the label settings read from it.
void Opened();

// The supervisor password typed on its screen, then security switched on on
// System Preferences, as the supervisor does it; who is signed on is kept.
void SecurityOn(const char* password = "Boss1");
// Security switched off on System Preferences by the supervisor; who is
// signed on is kept.
void SecurityOff();

}  // namespace users
