// From the menus as a new user would: Edit > Chart of Accounts, F3 on the
// checking account gives it a custom check form; Transactions > General
// Journal, Alt+P on a saved entry previews its voucher.
#include <gtest/gtest.h>

#include <string>

#include "hostprog.h"
#include "records/acctmap_record.h"
#include "records/gltran_record.h"
#include "run.h"

namespace hostcheckformstest {

class CheckForms : public hostprog::CompanyTest {
 protected:
  CheckForms() : CompanyTest("checkforms") {}
};

TEST_F(CheckForms, TheCheckingAccountTakesACustomFormFromTheChart) {
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys", "Alt+E Enter \"1110\" Enter F3 \"C\" Enter \"MYCHECK\" F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto entries = All<TagAcctMap>("ZORAMAP.DB");
  ASSERT_EQ(entries.size(), 1u) << r.out;
  EXPECT_STREQ(entries[0].account, "1110");
  EXPECT_EQ(entries[0].kind, kAcctMapCustom);
  EXPECT_STREQ(entries[0].formName, "MYCHECK");
}

TEST_F(CheckForms, AltPPreviewsTheVoucherOfASavedJournalEntry) {
  // A new entry of two lines is saved.
  const testrun::Result saved = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+T Enter \"GJ\" Enter Enter \"R1\" Enter Enter Enter \"6900\" Enter \"Fees\" Enter \"25\" Enter "
       "\"1110\" Enter \"Fees\" Enter Enter \"25\" Enter F10",
       company_});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  std::string number;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
    if (std::string(h.reference).rfind("R1", 0) == 0) number = hostprog::Trim(h.transNumber, sizeof h.transNumber);
  ASSERT_FALSE(number.empty()) << saved.out;
  // Opened again, Alt+P asks for the report's layout and F10 takes the
  // preview it offers.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys", "Alt+T Enter \"GJ\" Enter \"" + number + "\" Enter Enter Enter Enter Alt+P F10", company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("General Ledger Transaction"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Bank Charges"), std::string::npos) << "the entry's line: " << r.out;
  EXPECT_NE(r.out.find("Transaction: " + number), std::string::npos) << r.out;
}

}  // namespace hostcheckformstest
