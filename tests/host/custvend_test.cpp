// Edit > Customers of vantrel in a terminal, as a new user meets it: a
// customer added with terms and tax, found again with F5, its city changed
// and saved, the screen and the program left; beginning balances of a
// customer and a vendor typed with F7 post to the ledger and the books agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "run.h"

namespace custvendhosttest {

class Customers : public hostprog::CompanyTest {
 protected:
  Customers() : CompanyTest("custvend") {}
};

TEST_F(Customers, AddFindChangeAndLeaveInATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.Start(80, 25, prog_ + "/vantrel '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-e");
  ASSERT_TRUE(tmux.WaitFor("Customers...")) << tmux.Pane();
  tmux.Send("Down");
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Receivables acct:")) << tmux.Pane();

  // Code and name; tax and terms are the 19th and 20th input fields.
  for (const char* k : {"C100", "Enter", "Acme Ltd", "Enter"}) tmux.Send(k);
  for (int i = 3; i < 20; ++i) tmux.Send("Enter");
  // The tax and terms codes a new company ships with.
  for (const char* k : {"STAX", "Enter", "N30", "Enter"}) tmux.Send(k);
  ASSERT_TRUE(tmux.WaitFor("Net 30")) << tmux.Pane();
  // The form starts over on a fresh record once a save is done.
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitGone("Acme Ltd")) << tmux.Pane();

  // F5 on the empty code lists the customers; the one saved comes back.
  tmux.Send("F5");
  ASSERT_TRUE(tmux.WaitFor("Acme Ltd")) << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("C100")) << tmux.Pane();
  for (int i = 2; i < 8; ++i) tmux.Send("Enter");
  tmux.Send("Austin");
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitGone("Austin")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("File   Edit   Setup   Transactions")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();

  const std::vector<TagCustVend> customers = All<TagCustVend>("ZORCUST.DB");
  ASSERT_EQ(customers.size(), 1u);
  EXPECT_EQ(std::string(customers[0].code), "C100      ");
  EXPECT_STREQ(customers[0].address.name, "Acme Ltd");
  EXPECT_STREQ(customers[0].address.city, "Austin");
  EXPECT_STREQ(customers[0].taxCode, "STAX ");
  EXPECT_STREQ(customers[0].termsCode, "N30  ");
}

// Letters typed on while Esc's question opens ('~': typed before the box
// showed) do not answer it: the customer typed so far stays on the screen,
// and a key typed once the box shows answers it as before.
TEST_F(Customers, KeysTypedAheadOfTheLeaveQuestionDoNotAnswerIt) {
  const std::string typed = "Alt+E Down Enter \"NEWC\" Enter \"Fresh Name\" Esc ";
  struct Case {
    const char* then;
    bool stays;    // on the customer with the name typed
    bool asking;   // the question still waits
  };
  const Case cases[] = {
      {"~\"yes\"", true, true},
      {"~\"yes\" \"n\"", true, false},
      {"\"y\"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then);
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", typed + c.then, company_});
    EXPECT_EQ(r.out.find("Fresh Name") != std::string::npos, c.stays) << r.out;
    EXPECT_EQ(r.out.find("without saving?") != std::string::npos, c.asking) << r.out;
  }
  for (const TagCustVend& customer : All<TagCustVend>("ZORCUST.DB"))
    EXPECT_NE(hostprog::Trim(customer.code, sizeof customer.code), "NEWC");
}

}  // namespace custvendhosttest

namespace custvendhosttest {

// F7 on a customer and on a vendor with the shipped STAX and N30, the ledger
// and register on: an invoice of 100.00, a debit note of 30.00 and a credit
// note of 20.00 posted with F10, then (past the warning that a balance
// exists) a second invoice of 50.00. The open items, the party's balance and
// one "SU" entry a posting follow, and the books agree after each.
TEST_F(Customers, BeginningBalancesTypedWithF7PostToTheLedger) {
  ASSERT_TRUE(LedgerOnLine());
  const std::string first =
      " F7 \"INV1\" Enter Enter Enter Enter Enter \"100\" Enter Enter \"DM1\" Enter \"D\" Enter Enter Enter Enter "
      "\"30\" Enter Enter \"CR1\" Enter \"C\" Enter Enter Enter Enter \"20\" Enter Enter F10 Esc";
  const std::string second = " F7 Enter \"INV2\" Enter Enter Enter Enter Enter \"50\" Enter Enter F10 Esc";
  const struct {
    const char* menu;
    const char* masters;
    const char* items;
    double balance[2];  // a debit note adds to a customer's and takes from a vendor's
  } sides[] = {
      {"c", "ZORCUST.DB", "ZORAROP.DB", {110, 160}},
      {"v", "ZORVEND.DB", "ZORAPOP.DB", {90, 140}},
  };
  size_t entries = 0;
  for (const auto& s : sides) {
    SCOPED_TRACE(s.menu);
    const std::string open = std::string("Alt+E \"") + s.menu + "\" \"SMITH\" Enter";
    const std::string scripts[] = {open + " \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
                                   open + first, open + second};
    for (size_t i = 0; i < 3; ++i) {
      const testrun::Result r = testrun::Run({Vantrel(), "--keys", scripts[i], company_});
      ASSERT_EQ(r.exitCode, 0) << r.err;
      if (i == 0) continue;
      const std::vector<TagCustVend> parties = All<TagCustVend>(s.masters);
      ASSERT_EQ(parties.size(), 1u) << r.out;
      EXPECT_NEAR(parties[0].balance, s.balance[i - 1], 0.005) << scripts[i] << "\n" << r.out;
      EXPECT_EQ(All<TagOpenInvoice>(s.items).size(), i == 1 ? 3u : 4u) << r.out;
      size_t su = 0;
      for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
        su += std::strncmp(h.journalCode, "SU", 2) == 0 && !GLIsDeleted(h);
      EXPECT_EQ(su, ++entries) << r.out;
      EXPECT_BOOKS_AGREE(company_);
    }
  }
}

}  // namespace custvendhosttest
