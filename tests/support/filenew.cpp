/*
 * Turns a test folder into a blank company by running the program's own creation and then loading
 * its system settings.
 */
#include "filenew.h"

#include <gtest/gtest.h>

#include "company/companycreate.h"
#include "company/newcompany_prefs.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "screens.h"

namespace filenew {

void Made(const std::string& folder, const char* name) {
  ASSERT_EQ(NxDelete(FilePath(kFileGnrl)), 0);
  ScreenRecorder quiet;
  // Success is 1 here, not 0; on failure the recorded screen text is printed.
  ASSERT_EQ(ZORCreateCompany(kCompanyTypeBlank, 'N', 1, name, folder.c_str(), 0, 0, 0), 1) << quiet.All();
  SysPrefLoad(0, nullptr);
}

void BlankCompanyAndPeriods(void* company, void* periods) {
  CompanyPrefBlank(company);
  PeriodsPrefBlank(periods);
}

}  // namespace filenew
