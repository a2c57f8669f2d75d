// The customer history view, run headless over real files: available
// credit, the code given or typed, and the caller's handle afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "company.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "usersfolder.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/custvend/custvend_view_screen.h"
#include "nexdb/nexdb.h"
#include "records/custvend_record.h"
#include "screens.h"

namespace cvviewtest {

// Each test starts with three customers, C1 to C3, alike but for code and name, and with h_ open
// on the customer file. The view is handed that same handle, so the tests can check where it
// leaves it.
class CVView : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the failure has to
    // be tested here before building on it.
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "View Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    mastertyped::Accounts({{"2200", "Sales tax", "L"}});
    mastertyped::Tax("ST", "2200", "0");
    mastertyped::Terms("N30", "Net 30", 30);
    ASSERT_EQ(h_.Open(kCustomerFile), 0);
    for (const char* code : {"C1", "C2", "C3"}) {
      TagCustVend r = mastertyped::Customer(code, {{kCVFieldName, std::string("Name of ") + code},
                                                   {kCVFieldMethod, "O"},
                                                   {kCFieldTax, "ST"},
                                                   {kCFieldTerms, "N30"},
                                                   {kCFieldCreditLimit, "5000"}});
      // The balance comes from postings, which this program has not linked.
      r.balance = 1200;
      // The key is the code field at its full stored width, in a buffer zeroed to the longest key.
      char key[nx::kMaxKeyLength] = {};
      std::memcpy(key, r.code, sizeof r.code);
      TagCustVend now{};
      // Read for position only: the update below passes no key and rewrites the record found here,
      // and what lands in now is not used.
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h_.get(), key, &now, sizeof now), 0);
      ASSERT_EQ(NxWrite(nx::kOpUpdate, h_.get(), nullptr, &r, sizeof r), 0);
    }
  }
  void TearDown() override {
    h_.Close();
    CompanyFolder::TearDown();
  }
  FileHandle h_;
};

TEST_F(CVView, GivenCodeIsReadOnlyShowsCreditAndF10Closes) {
  // The caller stands on C3 by name (key 1).
  NxSetDefaults(h_.get(), 1, -1);
  TagCustVend r{};
  char key[255] = {};
  std::snprintf(key, sizeof key, "Name of C3");
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h_.get(), key, &r, sizeof r), 0);

  // X is typed at the first wait and F10 at the second, so Seen()[0] is the form before the typing
  // and Seen()[1] the form after it.
  ScreenRecorder keys("\"X\" F10");
  EXPECT_EQ(ViewCustHistory("C2", h_.get()), 1);
  ASSERT_EQ(keys.Waits(), 2u) << keys.All();
  const std::string& s = keys.Seen()[0];
  EXPECT_NE(s.find("Name of C2"), std::string::npos) << s;
  // Limit 5000 less balance 1200 leaves 3800.
  EXPECT_NE(s.find("3800.00"), std::string::npos) << "available credit\n" << s;
  EXPECT_NE(keys.Seen()[1].find("Customer code:C2"), std::string::npos) << "field 1 took no typing\n" << keys.Seen()[1];

  int16_t path = -1, lock = 0;
  NxGetDefaults(h_.get(), &path, &lock);
  EXPECT_EQ(path, 1) << "the caller's key path";
  // Had the view left the handle on C2, this would read C3 and return 0.
  ASSERT_EQ(NxRead(nx::kOpGetNext, h_.get(), key, &r, sizeof r), 9) << "still on C3, the last by name";
}

TEST_F(CVView, WithoutCodeF10ClearsAndWaitsForAnother) {
  // F10 closes the view when a code was given; here it only clears the form, and Esc ends the run.
  ScreenRecorder keys("\"C1\" Enter F10 \"C2\" Enter Esc");
  EXPECT_EQ(ViewCustHistory(nullptr, h_.get()), 1);
  EXPECT_TRUE(keys.Saw("Name of C1")) << keys.All();
  EXPECT_TRUE(keys.Saw("Name of C2")) << "the form waited for another code\n" << keys.All();
}

}  // namespace cvviewtest
