// The receivables transaction's credit check: when it is asked, and what it
// answers for each setting, at the header page and at the save, with a
// customer that cannot be read refused.
#include "maint/custvend/recpay_credit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bookscheck.h"
#include "company.h"
#include "creditcustomer.h"
#include "core/filehandle.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "usersfolder.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "screens.h"
#include "syspreftyped.h"
#include "core/codekeys.h"

namespace recpay_credit_test {

// C100: limit 1000, balance 800, nothing open: 200 available.
class RecPayCredit : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    creditcustomer::Made(dir_);
    if (HasFatalFailure()) return;
    files.Open({kCustomerFile, kOIFileReceivables});
  }
  void TearDown() override {
    NxFaultClear();
    files.Close();
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }
  // The two checks typed on System Preferences; the record as stored.
  static TagSystemPref Sys(char limit, char pastDue) {
    syspreftyped::Change({{kSysOptCreditLimitCheck, limit}, {kSysOptPastDueCheck, pastDue}});
    return syspreftyped::Stored();
  }
  int16_t Customers() const { return files[0]; }
  int16_t Items() const { return files[1]; }
  company::OpenedFiles files;
};

TEST_F(RecPayCredit, AskedOnlyForUnpostedChargesOfCheckedCustomersWithASettingOn) {
  TagCustVend plain{}, cash{};
  cash.recordMark = 'C';
  const struct {
    char type;
    const TagCustVend* customer;
    char posted, limit, pastDue;
    bool asked;
  } cases[] = {
      {'I', &plain, 'N', 'N', 'N', false},  // both settings off
      {'I', &plain, 'N', 'W', 'N', true},   {'D', &plain, 0, 'N', 'E', true}, {'F', &plain, 'N', 'E', 'N', true},
      {'C', &plain, 'N', 'E', 'E', false},  // a credit memo lowers the balance
      {'I', &cash, 'N', 'E', 'E', false},   {'I', &plain, 'Y', 'E', 'E', false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + " limit " + c.limit + " past due " + c.pastDue);
    EXPECT_EQ(RecPayCreditApplies(c.type, *c.customer, c.posted, Sys(c.limit, c.pastDue)), c.asked);
  }
}

// At the save the limit is asked again with the control line's amount: 300
// exceeds the 200 available.
TEST_F(RecPayCredit, EachSettingAnswersAsItSays) {
  const struct {
    const char* name;
    char limit;
    const char* keys;
    bool goOn;
    const char* screen;  // the screen that must have shown, or none
  } cases[] = {
      {"no check", 'N', "", true, nullptr},
      {"warning passed", 'W', "Enter", true, "Credit Limit Warning"},
      {"warning stopped", 'W', "Esc", false, "Credit Limit Warning"},
      {"limit enforced", 'E', "Esc", false, "Credit Limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TagSystemPref sys = Sys(c.limit, 'N');
    ScreenRecorder screens(c.keys);
    RecPayCreditState state{false, true, true, 0};
    EXPECT_EQ(RecPayCreditCheck(sys, Customers(), Items(), "C100", "INV1", 300, true, &state), c.goOn);
    if (c.screen) EXPECT_TRUE(screens.Saw(c.screen)) << screens.All();
    else EXPECT_EQ(screens.Waits(), 0u) << screens.All();
  }
  // Within the limit nothing is shown, and the header page notes the pass.
  const TagSystemPref enforced = Sys('E', 'N');
  ScreenRecorder none;
  RecPayCreditState state;
  EXPECT_TRUE(RecPayCreditCheck(enforced, Customers(), Items(), "C100", "INV1", 0, false, &state));
  EXPECT_TRUE(state.limitOk);
  EXPECT_EQ(none.Waits(), 0u);
}

TEST_F(RecPayCredit, ACustomerThatCannotBeReadIsRefused) {
  const TagSystemPref warned = Sys('W', 'W');
  RecPayCreditState state;
  EXPECT_FALSE(RecPayCreditCheck(warned, Customers(), Items(), "C999", "INV1", 0, false, &state));
  EXPECT_TRUE(ReportedOn(nx::kKeyNotFound, "ZORCUST"));
  ASSERT_EQ(NxFaultSet("ZORCUST.DB", nx::kFaultRead, 1, nx::kIoError), 0);
  EXPECT_FALSE(RecPayCreditCheck(warned, Customers(), Items(), "C100", "INV1", 0, false, &state));
  EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORCUST"));
}

}  // namespace recpay_credit_test
