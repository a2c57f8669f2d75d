// Transactions > Bank Reconciliation of vantrel with the on-line ledger and
// register on: a deposit and a check typed on their screens for parties
// made with the shipped STAX and N30, reconciled with a bank charge while
// the check is outstanding, then again once it cleared. The books agree
// after each update.
#include <gtest/gtest.h>

#include <string>

#include "hostprog.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "run.h"

namespace bankreconhost {

class BankReconMenu : public hostprog::CompanyTest {
 protected:
  BankReconMenu() : CompanyTest("bankrecon") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
};

TEST_F(BankReconMenu, AStatementWithACheckOutstandingAndABankChargeThenTheCheckCleared) {
  ASSERT_TRUE(LedgerOnLine());
  // SMITH's invoice of 250.00 paid by deposit 501; ACE's bill of 80.00 paid
  // by manual check 1044.
  for (const char* script :
       {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+T \"r\" Enter \"SMITH\" Enter Enter \"INV1\" Enter*9 \"250\" Enter \"4101\" Enter Enter Enter \"250\" F10",
        "Alt+T Down*5 Enter Enter Enter Enter \"501\" Enter Enter \"SMITH\" Enter Enter*6 Enter \"4411\" Enter "
        "\"250\" Enter \"R1\" Enter F7 F10 Esc",
        "Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+T \"p\" Enter \"ACE\" Enter Enter \"B77\" Enter*9 Enter \"80\" Enter \"5201\" Enter Enter \"80\" F10",
        "Alt+T Down*6 Enter Enter Enter \"M\" Enter Enter \"1044\" Enter Enter \"ACE\" Enter*8 \"80\" Enter \"R1\" "
        "Enter F7 F10 Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  ASSERT_EQ(All<TagCheckRegister>("ZORCHCK.DB").size(), 2u);
  EXPECT_BOOKS_AGREE(company_);
  const struct {
    const char* step;
    const char* script;
    size_t entries;  // in the register after the update
  } steps[] = {
      // The bank shows 245.00: the deposit less a charge of 5.00, the check
      // not yet in. Down and F3 mark the check outstanding; F7 adds the
      // charge against 6100; F10 updates and Enter continues.
      {"check outstanding",
       "Alt+T Down*12 Enter Enter Enter \"245.00\" Enter Down F3 F7 Enter Enter Enter \"5\" Enter \"6100\" F10 F10 "
       "Enter Esc",
       3},
      // Next statement: 165.00, the check cleared.
      {"check cleared", "Alt+T Down*12 Enter Enter Enter \"165.00\" Enter F10 Enter Esc", 3},
  };
  int updates = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    const testrun::Result r = Keys(step.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ++updates;
    const auto entries = All<TagCheckRegister>("ZORCHCK.DB");
    EXPECT_EQ(entries.size(), step.entries) << r.out;
    int outstanding = 0;
    for (const TagCheckRegister& e : entries) outstanding += e.status == kCheckRegOutstanding;
    EXPECT_EQ(outstanding, updates == 1 ? 1 : 0) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
  // The charge is the one ledger transaction the reconciliation adds.
  int live = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) live += !GLIsDeleted(h);
  EXPECT_EQ(live, 5);
}

}  // namespace bankreconhost
