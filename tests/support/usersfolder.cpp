#include "records/passwordspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "records/user_record.h"
#include "records/userwhse_record.h"
#include "usersfolder.h"

#include <cstdio>

namespace users {

void Company::SetUp() {
  FolderTest::SetUp();
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
  SharedState* s = SharedStateGet();
  std::snprintf(s->companyFolder, sizeof s->companyFolder, "%s", dir_.c_str());
  s->accessLevel = kAccessUser;
  std::memset(s->userId, 0, sizeof s->userId);
  PkTextPadCopy(s->stationId, "DEFAULT", sizeof s->stationId - 1);
  for (int file : {kGnrl, kUsers, kWhse, kAudit}) ASSERT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0);
  TagSystemPref sys = Keyed<TagSystemPref>(kPrefKeySystem);
  std::memset(sys.options, 'N', sizeof sys.options);
  Put(sys);
  Put(Keyed<PasswordsPref>(kPrefKeyPasswords));
  TransInfoPref info = Keyed<TransInfoPref>(kPrefKeyTransInfo);
  info.lastNumbers[20] = 41;
  Put(info);
  ASSERT_EQ(PasswordsLoad(nullptr), 1);
}

void Company::Security(bool on) {
  TagSystemPref sys;
  ASSERT_TRUE(Stored(kPrefKeySystem, &sys));
  sys.options[16] = on ? 'Y' : 'N';
  Put(sys);
}

void Company::AddUser(const char* id, const char* password, std::initializer_list<int> rights, bool restricted,
                      const char* legacy) {
  UserRec rec{};
  std::strncpy(rec.userId, id, sizeof rec.userId - 1);
  for (char& c : rec.rights) c = static_cast<char>(PkCharToStored('N'));
  for (int r : rights) rec.rights[r - 1] = static_cast<char>(PkCharToStored('Y'));
  rec.warehouseLimit = restricted ? 'Y' : 'N';
  if (legacy) {
    std::strncpy(rec.password, legacy, sizeof rec.password - 1);
    PkTextToStored(rec.password, sizeof rec.password);
  }
  int16_t h;
  ASSERT_EQ(NxOpen(&h, FilePath(kUsers), nx::kModeNormal), 0);
  ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &rec, sizeof rec), 0);
  NxClose(h);
  if (!legacy && password && *password) {
    ASSERT_EQ(UserPasswordSet(0, id, password), 0);
  }
}

bool Company::ReadUser(const char* id, UserRec* rec) {
  int16_t h;
  if (NxOpen(&h, FilePath(kUsers), nx::kModeNormal)) return false;
  char key[15] = {};
  std::strncpy(key, id, 14);
  int16_t st = NxRead(nx::kOpGetEqual, h, key, rec, sizeof *rec);
  NxClose(h);
  return st == 0;
}

void Company::AllowWarehouse(const char* id, const char* code) {
  UserWhseRow row{};
  std::strncpy(row.userId, id, sizeof row.userId - 1);
  std::memcpy(row.warehouseCode, code, strnlen(code, sizeof row.warehouseCode));
  int16_t h;
  ASSERT_EQ(NxOpen(&h, FilePath(kWhse), nx::kModeNormal), 0);
  ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &row, sizeof row), 0);
  NxClose(h);
}

void Company::SignedOnAs(int level, const char* id) {
  SharedState* s = SharedStateGet();
  s->accessLevel = level;
  std::memset(s->userId, 0, sizeof s->userId);
  if (id) std::strncpy(s->userId, id, 14);
}

std::string Company::UserIdNow() { return std::string(SharedStateGet()->userId, strnlen(SharedStateGet()->userId, 20)); }

bool Company::ReportedOn(int status, const char* name) {
  for (const auto& r : corefiles::Reports())
    if (r.status == status && r.path.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace users
