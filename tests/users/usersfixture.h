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

inline constexpr int kGnrl = 29;
inline constexpr int kUsers = 64;
inline constexpr int kAudit = 75;
inline constexpr int kWhse = 86;

using Screens = ScreenRecorder;

// Base for tests that need users on file. After SetUp the four files exist, every system option is
// 'N', and the session has user level with an empty user id; tests then add users, switch security
// on and sign on as they need.
class Company : public corefiles::FolderTest {
 public:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    SharedState* s = SharedStateGet();
    std::snprintf(s->companyFolder, sizeof s->companyFolder, "%s", dir_.c_str());
    s->accessLevel = kAccessUser;
    std::memset(s->userId, 0, sizeof s->userId);
    PkTextPadCopy(s->stationId, "DEFAULT", sizeof s->stationId - 1);
    for (int file : {kGnrl, kUsers, kWhse, kAudit}) ASSERT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0);
    TagSystemPref sys = Keyed<TagSystemPref>(kPrefKeySystem);
    // With every option at 'N', a later Security(true) changes a single known byte.
    std::memset(sys.options, 'N', sizeof sys.options);
    Put(sys);
    Put(Keyed<PasswordsPref>(kPrefKeyPasswords));
    TransInfoPref info = Keyed<TransInfoPref>(kPrefKeyTransInfo);
    info.lastNumbers[20] = 41;
    Put(info);
    // Loaded only after the preference records are written. Success is 1 here, not the 0 that the
    // file calls return.
    ASSERT_EQ(PasswordsLoad(nullptr), 1);
  }

  // This and the next three helpers forward to gnrlfile, so derived tests can call them without
  // naming it.
  template <typename Record>
  static Record Keyed(const char* keyText) {
    return gnrlfile::Keyed<Record>(keyText);
  }
  template <typename Record>
  void Put(const Record& record) {
    gnrlfile::Put(record);
  }
  template <typename Record>
  bool Stored(const char* keyText, Record* record) {
    return gnrlfile::Stored(keyText, record);
  }
  void DeletePref(const char* keyText) { gnrlfile::Delete(keyText); }

  // Reads the record, changes one option and writes it back, so the other options keep their
  // values. A failed ASSERT leaves only this helper; the calling test goes on unless it checks
  // HasFatalFailure.
  void Security(bool on) {
    TagSystemPref sys;
    ASSERT_TRUE(Stored(kPrefKeySystem, &sys));
    sys.options[16] = on ? 'Y' : 'N';
    Put(sys);
  }

  // A user with the rights given, every warehouse unless restricted; the
  // password is set through the program (hashed) unless legacy is given,
  // which is stored in the older reversible form.
  void AddUser(const char* id, const char* password, std::initializer_list<int> rights = {},
               bool restricted = false, const char* legacy = nullptr) {
    // Zeroed first: the copies below stop one byte short of their fields, so the last byte stays a
    // terminator.
    UserRec rec{};
    std::strncpy(rec.userId, id, sizeof rec.userId - 1);
    // Rights are kept in stored form, so each letter goes through PkCharToStored, while
    // warehouseLimit below is a plain letter.
    for (char& c : rec.rights) c = static_cast<char>(PkCharToStored('N'));
    // Rights are numbered from 1: right 1 lands in rights[0]. A 0 in the list would write before
    // the array.
    for (int r : rights) rec.rights[r - 1] = static_cast<char>(PkCharToStored('Y'));
    rec.warehouseLimit = restricted ? 'Y' : 'N';
    // The whole field is converted in place, padding included. UserPasswordSet is then skipped,
    // since it would set the password anew.
    if (legacy) {
      std::strncpy(rec.password, legacy, sizeof rec.password - 1);
      PkTextToStored(rec.password, sizeof rec.password);
    }
    int16_t h;
    ASSERT_EQ(NxOpen(&h, FilePath(kUsers), nx::kModeNormal), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &rec, sizeof rec), 0);
    NxClose(h);
    // The record must be on file before its password can be set by id. A null or empty password
    // leaves the field zeroed.
    if (!legacy && password && *password) {
      ASSERT_EQ(UserPasswordSet(0, id, password), 0);
    }
  }

  // False when the file does not open or the id is not read. The handle is closed before the
  // status is looked at, so neither outcome leaves it open.
  bool ReadUser(const char* id, UserRec* rec) {
    int16_t h;
    if (NxOpen(&h, FilePath(kUsers), nx::kModeNormal)) return false;
    char key[15] = {};
    std::strncpy(key, id, 14);
    int16_t st = NxRead(nx::kOpGetEqual, h, key, rec, sizeof *rec);
    NxClose(h);
    return st == 0;
  }

  void AllowWarehouse(const char* id, const char* code) {
    UserWhseRow row{};
    std::strncpy(row.userId, id, sizeof row.userId - 1);
    // A code that fills the field is stored without a terminator and a longer one is cut; a
    // shorter one keeps the zeros of the empty row behind it.
    std::memcpy(row.warehouseCode, code, strnlen(code, sizeof row.warehouseCode));
    int16_t h;
    ASSERT_EQ(NxOpen(&h, FilePath(kWhse), nx::kModeNormal), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &row, sizeof row), 0);
    NxClose(h);
  }

  // Writes the shared state directly, with no password check. A null id leaves the user id empty,
  // and clearing first keeps the tail of a longer earlier id from showing through.
  void SignedOnAs(int level, const char* id) {
    SharedState* s = SharedStateGet();
    s->accessLevel = level;
    std::memset(s->userId, 0, sizeof s->userId);
    if (id) std::strncpy(s->userId, id, 14);
  }

  // The length is bounded, so an id without a terminator is not read past 20 bytes.
  static std::string UserIdNow() { return std::string(SharedStateGet()->userId, strnlen(SharedStateGet()->userId, 20)); }
  // Whether a record-manager failure with the status was reported on a file
  // whose path holds the name.
  static bool ReportedOn(int status, const char* name) {
    // Status and name must match in the same report; the name may be any part of the path.
    for (const auto& r : corefiles::Reports())
      if (r.status == status && r.path.find(name) != std::string::npos) return true;
    return false;
  }
};

}  // namespace users
