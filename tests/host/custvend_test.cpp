// Edit > Customers of vantrel in a terminal, as a new user meets it: a
// customer added with terms and tax, found again with F5, its city changed
// and saved, the screen and the program left.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"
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
