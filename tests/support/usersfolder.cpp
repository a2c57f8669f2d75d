#include "usersfolder.h"

#include <functional>

#include "core/udflabels.h"
#include "filenew.h"
#include "settingstyped.h"

namespace users {

// The label settings are read from this company, as opening it arranges.
void Opened() {
  SharedState* s = SharedStateGet();
  s->accessLevel = kAccessUser;
  std::memset(s->userId, 0, sizeof s->userId);
  PkTextPadCopy(s->stationId, "DEFAULT", sizeof s->stationId - 1);
  ASSERT_EQ(PasswordsLoad(nullptr), 1);
  CKyUDFSMngr::ResetForTests();
  CKyUDFSMngr::SetGrlTableId(kFileGnrl);
}

namespace {
// The settings typed as the supervisor, who was signed on put back after.
void AsSupervisor(const std::function<void()>& typed) {
  SharedState* s = SharedStateGet();
  const int32_t level = s->accessLevel;
  char id[sizeof s->userId];
  std::memcpy(id, s->userId, sizeof id);
  s->accessLevel = kAccessSupervisor;
  typed();
  s->accessLevel = level;
  std::memcpy(s->userId, id, sizeof id);
}
}  // namespace

void SecurityOn(const char* password) {
  AsSupervisor([password] { settingstyped::SecurityOn(password); });
}

void SecurityOff() {
  AsSupervisor([] { settingstyped::Options({{kSysOptUserSecurity, 'N'}}); });
}

void Company::SetUp() {
  CompanyFolder::SetUp();
  if (HasFatalFailure()) return;
  filenew::Made(dir_, "Users Test Company");
  if (HasFatalFailure()) return;
  Opened();
}

}  // namespace users
