// Commands 101 and 110: a company is opened, the station settled, and the
// user signed on; no company stays open without its sign-on.
#include <cstring>

#include "company/companyopen.h"
#include "company/station.h"
#include "core/companyversion.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "core/startup.h"
#include "core/syspref.h"
#include "core/udflabels.h"
#include "core/users.h"
#include "import/gltransfer.h"
#include "lookups/lookupprefs.h"
#include "panelkit/keywaits.h"
#include "panelkit/launch.h"
#include "records/user_record.h"
#include "reports/companystatus.h"
#include "zormenu.h"

namespace {

constexpr int kResultCancelled = 27;

// The open company and signed-on user, to come back to when a sign-on for
// another company fails.
struct SessionSnapshot {
  char folder[kFolderSize];
  uint8_t record[sizeof SharedState::companyRecord];
  char userId[sizeof SharedState::userId];
  int32_t accessLevel;

  SessionSnapshot() {
    const SharedState* st = SharedStateGet();
    std::memcpy(folder, st->companyFolder, sizeof folder);
    std::memcpy(record, st->companyRecord, sizeof record);
    std::memcpy(userId, st->userId, sizeof userId);
    accessLevel = st->accessLevel;
  }
  void Restore() const {
    SharedState* st = SharedStateGet();
    std::memcpy(st->companyRecord, record, sizeof record);
    std::memcpy(st->userId, userId, sizeof userId);
    st->accessLevel = accessLevel;
    char copy[kFolderSize];
    std::memcpy(copy, folder, sizeof copy);
    if (copy[0]) {
      ZORCSetFilesPath(copy);
      PkOpenFolderSet(copy);
    }
    SysPrefLoad(0, nullptr);
    LookupPrefsRead(0, nullptr);
    CompanyBannerShow(0);
    CompanyPeriodShow();
  }
};

void CompanyShown() {
  CompanyBannerShow(0);
  CompanyPeriodShow();
  CKyUDFSMngr::SetGrlTableId(kFileGnrl);
}

}  // namespace

int StartupOpenCompany(const char*) {
  SharedState* st = SharedStateGet();
  bool offer = true, refused = false;
  for (;;) {
    int listCreated = 0, defaultSet = 0;
    if (!CompanyOpenSelect(offer ? 1 : 0, &listCreated, &defaultSet)) {
      if (refused || (!PkLaunchFlag() && (listCreated || !defaultSet))) st->result = kResultCancelled;
      return 0;
    }
    if (st->companyFolder[0] == 0) return 0;
    const bool handOver = st->command == kCmdHandOver;
    // The list left without a company: nothing is open to sign on to, and
    // asking again would never end.
    if (!handOver && CompanyVersionDetect(st->companyFolder, nullptr) != kVersionNewest) {
      st->result = kResultCancelled;
      return 0;
    }
    // A folder handed to 602 holds no complete company: nothing of it is
    // read, and the main program chooses another one.
    if (handOver) {
      st->result = 0;
      return 0;
    }
    ItemDetailFileEnsure();
    ShortCodesKeyForm();
    SysPrefLoad(0, nullptr);
    LookupPrefsRead(0, nullptr);
    st->result = 0;
    int settled = 0;
    if (!StationDateValidate(&settled)) {
      st->result = kResultCancelled;
      return 0;
    }
    if (!settled) AskStationId();
    DesktopFillChar();
    CompanyShown();
    char id[kUserIdSize + 2] = {}, password[kUserIdSize + 2] = {};
    int retry = 0, signedOn = 0;
    const int silent = UserSilentLogin(id, password, &retry, &signedOn);
    std::memset(password, 0, sizeof password);
    if (!silent || retry) {
      st->result = kResultCancelled;
      return 0;
    }
    if (!signedOn && !UserLogin()) {
      // Refused with no keys left to try again (a hang-up at the sign-on):
      // asking again would never end.
      if (PkInputEnded()) {
        st->result = kResultCancelled;
        return 0;
      }
      refused = true;
      offer = false;
      continue;
    }
    ImportPendingGLTransfer();
    return 0;
  }
}

int OpenCompanyCommand(const char*) {
  SharedState* st = SharedStateGet();
  for (;;) {
    const SessionSnapshot previous;
    int listCreated = 0, defaultSet = 0;
    if (!CompanyOpenSelect(0, &listCreated, &defaultSet) || !CompanyOpenedLast()) break;
    ItemDetailFileEnsure();
    ShortCodesKeyForm();
    SysPrefLoad(0, nullptr);
    LookupPrefsRead(0, nullptr);
    st->accessLevel = kAccessUser;
    CompanyShown();
    if (UserLogin()) {
      ImportPendingGLTransfer();
      break;
    }
    // The new company is not kept under the old user: back to the one before.
    previous.Restore();
  }
  return 0;
}
