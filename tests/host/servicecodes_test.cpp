// Edit > Services, Edit > Billing Codes and Edit > Purchase Codes in a
// terminal: a new service is saved and found again through the pick list; a
// billing and a purchase code are saved on an account of the chart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/filehandle.h"
#include "hostprog.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "records/bipocode_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "run.h"

namespace hostservicetest {

class ServicesAndCodes : public hostprog::CompanyTest {
 protected:
  ServicesAndCodes() : CompanyTest("services") {}
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    // A service is saved without a department: the sample company keeps none.
    InterfacePref iface{};
    ASSERT_TRUE(Interface(&iface));
    ASSERT_EQ(iface.departmentMode, 'N');
  }
};

TEST_F(ServicesAndCodes, AddAndFindInATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.Start(80, 25, prog_ + "/vantrel '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();

  tmux.Send("M-e");
  ASSERT_TRUE(tmux.WaitFor("Services...")) << tmux.Pane();
  tmux.Send("e");
  ASSERT_TRUE(tmux.WaitFor("Sell Unit:")) << tmux.Pane();
  for (const char* k : {"INSTALL", "Enter", "Installation", "F10"}) tmux.Send(k);
  // Saved, the screen starts over: the keys queue behind the save.
  tmux.Send("INST");
  tmux.Send("F5");
  ASSERT_TRUE(tmux.WaitFor("Installation")) << "the new service in the list\n" << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Description: Installation")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave this screen")) << tmux.Pane();
  tmux.Send("y");

  for (const char* hotkey : {"b", "u"}) {
    tmux.Send("M-e");
    ASSERT_TRUE(tmux.WaitFor("Billing Codes...")) << tmux.Pane();
    tmux.Send(hotkey);
    ASSERT_TRUE(tmux.WaitFor("Discountable:")) << tmux.Pane();
    for (const char* k : {"SETUP", "Enter", "Set-up fee", "Enter", "4401", "Enter"}) tmux.Send(k);
    ASSERT_TRUE(tmux.WaitFor("Reimbursed Expenses")) << "the account's name beside it\n" << tmux.Pane();
    tmux.Send("F10");
    tmux.Send("Escape");
  }
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();

  bool service = false;
  for (const ServiceRec& s : All<ServiceRec>("ZORSERV.DB"))
    service = service || (MemberBytes(s.code) == ItemCodeBytes("INSTALL") && std::strncmp(s.description, "Installation", 12) == 0);
  EXPECT_TRUE(service);
  for (const char* file : {"ZORBICD.DB", "ZORPOCD.DB"}) {
    bool code = false;
    for (const BiPoCodeRec& c : All<BiPoCodeRec>(file))
      code = code || (std::strncmp(c.code, "SETUP", 5) == 0 && std::strncmp(c.account, "4401", 4) == 0);
    EXPECT_TRUE(code) << file;
  }
}

}  // namespace hostservicetest
