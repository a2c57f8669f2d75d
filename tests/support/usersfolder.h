// A company folder with the preference, user, warehouse and audit files, the
// program's own function table, users put on file, and a front end that
// keeps every screen shown while a key was awaited.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "screens.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "settings/prefrecords.h"
#include "settings/userrecords.h"

namespace users {

inline constexpr int kGnrl = kFileGnrl;
inline constexpr int kUsers = kUserFile;
inline constexpr int kAudit = kAuditFile;
inline constexpr int kWhse = kUserWarehouseFile;

using Screens = ScreenRecorder;

class Company : public corefiles::FolderTest, public gnrlfile::Records {
 public:
  void SetUp() override;

  void DeletePref(const char* keyText) { gnrlfile::Delete(keyText); }

  void Security(bool on);

  // A user with the rights given, every warehouse unless restricted; the
  // password is set through the program (hashed) unless legacy is given,
  // which is stored in the older reversible form.
  void AddUser(const char* id, const char* password, std::initializer_list<int> rights = {},
               bool restricted = false, const char* legacy = nullptr);
  bool ReadUser(const char* id, UserRec* rec);
  void AllowWarehouse(const char* id, const char* code);
  void SignedOnAs(int level, const char* id);

  static std::string UserIdNow();
  // Whether a record-manager failure with the status was reported on a file
  // whose path holds the name.
  static bool ReportedOn(int status, const char* name);
};

}  // namespace users
