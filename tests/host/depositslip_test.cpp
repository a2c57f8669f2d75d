// Transactions > Print Deposit Slips and the reconciliation report of
// Transactions > Bank Reconciliation, run from the menus of vantrel as a new
// user would, each report shown in the report writer's preview.
#include <gtest/gtest.h>

#include <string>

#include "hostprog.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "run.h"

namespace depositsliphost {

class BankReports : public hostprog::CompanyTest {
 protected:
  BankReports() : CompanyTest("deposits") {}

  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    bank_ = CashAccount();
    ASSERT_FALSE(bank_.empty());
  }

  // A check deposited under the deposit number, typed on the Deposits screen
  // (the sixth entry): a new number, today, the company's bank account, the
  // deposit number, a ledger payer, the check, its amount and one line on
  // 4101; F10 saves.
  void Deposit(const char* number, const char* check, const char* amount) {
    const std::string keys = std::string("Alt+T Down*5 Enter Enter Enter Enter \"") + number +
                             "\" Enter \"G\" Enter Enter Enter*6 Enter \"" + check + "\" Enter \"" + amount +
                             "\" Enter \"R1\" Enter \"4101\" Enter Enter \"" + amount + "\" Enter F10 Esc";
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", keys, company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }

  std::string bank_;
};

TEST_F(BankReports, PrintDepositSlipsPrintsARangeOfDepositsToThePreview) {
  Deposit("99", "4411", "15");
  Deposit("100", "4412", "20");
  Deposit("120", "4413", "30");
  Deposit("1000", "4414", "40");
  ASSERT_EQ(All<TagCashHeader>("ZORCHTH.DB").size(), 4u);
  // Print Deposit Slips is the eleventh entry; the bank account comes from the
  // company; the range 100 to 120; F10 runs, F10 takes the layout dialog's
  // preview.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys", "Alt+T Down*10 Enter Enter Enter \"100\" Enter \"120\" Enter F10 F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("4412"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("4413"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("4411"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("4414"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("50.00"), std::string::npos) << "the slip's total\n" << r.out;
}

TEST_F(BankReports, ARangeFromAfterItsEndIsRefusedAndNothingPrints) {
  Deposit("100", "4412", "20");
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys", "Alt+T Down*10 Enter Enter Enter \"120\" Enter \"100\" Enter F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("The first code comes after the last code."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("4412"), std::string::npos) << r.out;
}

TEST_F(BankReports, ShiftF7OnTheReconciliationPrintsItsReport) {
  // The register on; manual check 7301 of 80.00 to Harbour Cleaning, a
  // ledger payee, on 6100, typed on the Checks screen.
  ASSERT_TRUE(LedgerOnLine());
  const testrun::Result check = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"7301\" Enter \"G\" Enter Enter \"Harbour Cleaning\" Enter "
       "Enter*6 \"80\" Enter \"R1\" Enter \"6100\" Enter Enter \"80\" Enter F10 Esc",
       company_});
  ASSERT_EQ(check.exitCode, 0) << check.err;
  ASSERT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), 1u) << check.out;
  // Bank Reconciliation is the thirteenth entry; account and date as they
  // come, a statement balance, Shift+F7 on the list, F10 for the preview.
  const testrun::Result r =
      testrun::Run({Vantrel(), "--keys", "Alt+T Down*12 Enter Enter Enter \"100.00\" Enter Shift+F7 F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Reconciliation Summary"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("M7301"), std::string::npos) << "the manual check by its type and number\n" << r.out;
}

}  // namespace depositsliphost
