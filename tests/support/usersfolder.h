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
#include "records/user_record.h"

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

  // Inserts the record (a failed insert fails the test).
  template <typename Record>
  static void Insert(int file, Record r) {
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, FilePath(file), nx::kModeNormal), 0) << file;
    EXPECT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &r, sizeof r), 0) << file;
    NxClose(h);
  }
  // Every record of the file on its first key; none when it does not open.
  template <typename Record>
  static std::vector<Record> All(int file) {
    std::vector<Record> out;
    int16_t h = 0;
    if (NxOpen(&h, FilePath(file), nx::kModeNormal) != 0) return out;
    Record r{};
    char key[nx::kMaxKeyLength] = {};
    for (int st = NxRead(nx::kOpGetFirst, h, key, &r, sizeof r); st == 0;
         st = NxRead(nx::kOpGetNext, h, key, &r, sizeof r))
      out.push_back(r);
    NxClose(h);
    return out;
  }

  static std::string UserIdNow();
  // Whether a record-manager failure with the status was reported on a file
  // whose path holds the name.
  static bool ReportedOn(int status, const char* name);
};

}  // namespace users
