#include "usersfolder.h"

#include "core/udflabels.h"
#include "records/passwordspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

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

void Company::SetUp() {
  CompanyFolder::SetUp();
  if (HasFatalFailure()) return;
  Create({kUsers, kWhse, kAudit});
  TagSystemPref sys = Keyed<TagSystemPref>(kPrefKeySystem);
  std::memset(sys.options, 'N', sizeof sys.options);
  Put(sys);
  Put(Keyed<PasswordsPref>(kPrefKeyPasswords));
  TransInfoPref info = Keyed<TransInfoPref>(kPrefKeyTransInfo);
  info.lastNumbers[20] = 41;
  Put(info);
  Opened();
}

}  // namespace users
