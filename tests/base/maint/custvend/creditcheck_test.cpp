// The credit check over real customer and open-item files: the credit-limit
// and past-due rules, the modes and their screens run by key script, the
// answers that stick in a batch, and the override password.
#include "maint/custvend/creditcheck.h"

#include <cstring>
#include <string>

#include "company.h"
#include "creditcustomer.h"
#include "core/filehandle.h"
#include "itemcompany.h"
#include "usersfolder.h"
#include "core/datafiletable.h"
#include "core/users.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"
#include "records/systempref_record.h"
#include "screens.h"
#include "core/codekeys.h"

namespace creditcheck_test {

std::string Pad(const char* text) {
  char out[kOICodeSize];
  PkTextPadCopy(out, text, kOICodeSize - 1);
  return out;
}

class Credit : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    creditcustomer::Made(dir_);
    if (HasFatalFailure()) return;
    // Unposted charges of 100: an invoice of 130 less an unposted credit
    // memo of 25 with 5 of discount taken; posted items do not count.
    Item("INV1", 'I', 'B', 130, 0);
    Item("INV1", 'C', 'A', 25, 5);
    Item("INV2", 'I', kOISourcePosted, 500, 0);
    Item("INV3", 'F', kOISourcePostedF, 40, 0);
  }
  void TearDown() override {
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }
  void Item(const char* invoice, char type, char source, double amount, double discount) {
    TagOpenInvoice i{};
    CustVendCodeForm(i.code, "C100");
    std::memcpy(i.invoiceNumber, Pad(invoice).c_str(), kOICodeSize);
    i.type = type;
    i.source = source;
    i.kind = type == 'I' ? '1' : '3';
    i.recordId = ++ids_;
    i.dueDate = 20240401;
    i.amount = amount;
    i.discountTaken = discount;
    Insert(kOIFileReceivables, i);
  }
  void Header(const char* invoice, double balance, int32_t due) {
    TagOpenInvoiceHdr h{};
    CustVendCodeForm(h.code, "C100");
    std::memcpy(h.invoiceNumber, Pad(invoice).c_str(), kOICodeSize);
    h.balance = balance;
    h.dueDate = due;
    Insert(kOIHdrFileReceivables, h);
  }
  TagSystemPref Sys(char overrideFlag) {
    TagSystemPref sys{};
    sys.options[kSysOptCreditOverride] = overrideFlag;
    return sys;
  }
  // The object keeps the files it opened: set up in place, never copied.
  void Prepare(CBaseCreditCheck* check, char overrideFlag = 'Y', bool batch = false) {
    TagSystemPref sys = Sys(overrideFlag);
    check->SetSysPref(&sys);
    check->SetBatchProcess(batch);
    EXPECT_TRUE(check->SetCustNo("C100"));
  }
  int32_t ids_ = 0;
};

TEST_F(Credit, CreditLimitCountsUnpostedItemsButNotTheInvoiceBeingChanged) {
  struct Case {
    double amount;
    const char* invoice;
    int mode;
    int problem, action;
  };
  const Case cases[] = {
      {100.00, "", 0, kCreditWithinRule, kCreditGoOn},     // 1000 - (800 + 100) >= 100
      {100.01, "", 0, kCreditRuleBroken, kCreditStop},
      {100.01, "", 1, kCreditRuleBroken, kCreditGoOn},
      {200.00, "INV1", 0, kCreditWithinRule, kCreditGoOn},  // INV1 is the one being saved again
      {200.01, "INV1", 0, kCreditRuleBroken, kCreditStop},
  };
  ScreenRecorder screens;  // no keys: a screen shown would be seen
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + " " + c.invoice + " mode " + std::to_string(c.mode));
    CBaseCreditCheck check;
    Prepare(&check);
    EXPECT_TRUE(check.CustAvailableCreditOk(c.amount, c.invoice, c.mode));
    EXPECT_EQ(check.GetProblem(), c.problem);
    EXPECT_EQ(check.GetAction(), c.action);
  }
  EXPECT_EQ(screens.Waits(), 0u) << screens.All();
}

TEST_F(Credit, PastDueLooksAtOpenBalancesOnly) {
  ScreenRecorder screens;
  Header("INV5", 0.0005, 20240101);  // practically paid: never past due
  Header("INV6", 50, 20240320);      // not due yet
  CBaseCreditCheck check;
  Prepare(&check);
  EXPECT_TRUE(check.CustPastDueInvoicesOk("", 0));
  EXPECT_EQ(check.GetProblem(), kCreditWithinRule);
  EXPECT_EQ(check.GetAction(), kCreditGoOn);

  Header("INV7", 20, 20240314);
  EXPECT_TRUE(check.CustPastDueInvoicesOk("", 0));
  EXPECT_EQ(check.GetProblem(), kCreditRuleBroken);
  EXPECT_EQ(check.GetAction(), kCreditStop);
  EXPECT_TRUE(check.CustPastDueInvoicesOk("INV7", 0)) << "the invoice being changed";
  EXPECT_EQ(check.GetProblem(), kCreditWithinRule);
  EXPECT_EQ(screens.Waits(), 0u);
}

TEST_F(Credit, NoCustomerMeansNoCheck) {
  CBaseCreditCheck check;
  EXPECT_FALSE(check.CustAvailableCreditOk(1, "", 0));
  EXPECT_FALSE(check.CustPastDueInvoicesOk("", 0));
  EXPECT_EQ(check.GetProblem(), kCreditNotChecked);
  EXPECT_FALSE(check.SetCustNo("NOBODY"));
  EXPECT_STREQ(check.GetCustNo(), "");
  EXPECT_FALSE(check.CustAvailableCreditOk(1, "", 0));
}

TEST_F(Credit, WarningScreenGoesOnOrStops) {
  {
    ScreenRecorder screens("Enter");
    CBaseCreditCheck check;
    Prepare(&check);
    EXPECT_TRUE(check.CustAvailableCreditOk(150, "", kCreditModeWarn));
    EXPECT_EQ(check.GetProblem(), kCreditRuleBroken);
    EXPECT_EQ(check.GetAction(), kCreditGoOn);
    EXPECT_TRUE(screens.Saw("Credit Limit Warning")) << screens.All();
    EXPECT_TRUE(screens.Saw("$     1000.00"));
    EXPECT_TRUE(screens.Saw("900.00"));   // balance with the unposted items
    EXPECT_TRUE(screens.Saw("100.00"));   // available
    EXPECT_FALSE(screens.Dry());
  }
  {
    ScreenRecorder screens("Esc");
    CBaseCreditCheck check;
    Prepare(&check);
    EXPECT_TRUE(check.CustAvailableCreditOk(150, "", kCreditModeWarn));
    EXPECT_EQ(check.GetAction(), kCreditStop);
  }
  {
    ScreenRecorder screens("Tab Enter");  // Stop
    CBaseCreditCheck check;
    Prepare(&check);
    EXPECT_TRUE(check.CustAvailableCreditOk(150, "", kCreditModeWarn));
    EXPECT_EQ(check.GetAction(), kCreditStop);
  }
}

TEST_F(Credit, BatchAnswerMadeToStickSkipsLaterScreens) {
  // On the yes/no field: Yes, then Continue.
  ScreenRecorder screens("Tab Tab Tab Tab \"Y\" Enter Enter");
  CBaseCreditCheck check;
  Prepare(&check, 'Y', true);
  EXPECT_TRUE(check.CustAvailableCreditOk(150, "", kCreditModeWarn));
  EXPECT_EQ(check.GetAction(), kCreditGoOn);
  EXPECT_FALSE(screens.Dry()) << screens.DryMessage() << screens.All();
  EXPECT_TRUE(screens.Saw("Use this answer for the rest of the batch:"));
  const size_t waits = screens.Waits();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(check.CustAvailableCreditOk(500, "", kCreditModeError));
    EXPECT_EQ(check.GetProblem(), kCreditRuleBroken);
    EXPECT_EQ(check.GetAction(), kCreditGoOn);
  }
  EXPECT_EQ(screens.Waits(), waits) << "no screen after the answer stuck";

  // The past-due check keeps its own answer.
  Header("INV7", 20, 20240314);
  ScreenRecorder pastDue("Esc");
  EXPECT_TRUE(check.CustPastDueInvoicesOk("", kCreditModeWarn));
  EXPECT_EQ(check.GetAction(), kCreditStop);
  EXPECT_TRUE(pastDue.Saw("Past-Due Invoices"));

  // Without the yes/no answer nothing sticks.
  ScreenRecorder again("Enter Enter");
  CBaseCreditCheck other;
  Prepare(&other, 'Y', true);
  EXPECT_TRUE(other.CustAvailableCreditOk(150, "", kCreditModeWarn));
  EXPECT_TRUE(other.CustAvailableCreditOk(150, "", kCreditModeWarn));
  EXPECT_EQ(other.GetAction(), kCreditGoOn);
  EXPECT_EQ(again.KeysLeft(), 0u);
}

TEST_F(Credit, ErrorIsOverriddenOnlyWithThePassword) {
  ASSERT_EQ(OverridePasswordSet("Credit9"), 0);
  {
    // Override, a wrong password (message 1543, the screen stays), the right one.
    ScreenRecorder screens("Enter \"wrong\" F10 Enter \"Credit9\" F10");
    CBaseCreditCheck check;
    Prepare(&check);
    EXPECT_TRUE(check.CustAvailableCreditOk(150, "", kCreditModeError));
    EXPECT_EQ(check.GetAction(), kCreditGoOn);
    EXPECT_TRUE(screens.SawMessage(kMsgCreditPasswordWrong)) << screens.All();
    EXPECT_TRUE(screens.Saw("Override password:"));
    EXPECT_EQ(screens.KeysLeft(), 0u);
    EXPECT_FALSE(screens.Saw("Credit9"));
  }
  {
    // Esc on the password screen: the error screen stays; Esc there stops.
    ScreenRecorder screens("Enter Esc Esc");
    CBaseCreditCheck check;
    Prepare(&check);
    EXPECT_TRUE(check.CustAvailableCreditOk(150, "", kCreditModeError));
    EXPECT_EQ(check.GetAction(), kCreditStop);
    EXPECT_EQ(screens.KeysLeft(), 0u);
  }
}

TEST_F(Credit, ErrorThatCannotBeOverridden) {
  ASSERT_EQ(OverridePasswordSet("Credit9"), 0);
  // The cursor starts past the disabled Override choice: Enter is Stop; going
  // back from it never reaches Override either.
  ScreenRecorder screens("Shift+Tab Enter Enter Tab Enter");
  CBaseCreditCheck check;
  Prepare(&check, 'N');
  EXPECT_TRUE(check.CustAvailableCreditOk(150, "", kCreditModeError));
  EXPECT_EQ(check.GetAction(), kCreditStop);
  EXPECT_TRUE(screens.Saw("The credit limit cannot be overridden.")) << screens.All();
  EXPECT_FALSE(screens.Saw("Override password:"));
}

TEST_F(Credit, ViewAndHelpKeepTheScreen) {
  // View lists the customer's overdue open invoices: due before the
  // program's date, with an amount.
  TagOpenInvoiceHdr h{};
  CustVendCodeForm(h.code, "C100");
  std::memcpy(h.invoiceNumber, Pad("INV1").c_str(), kOICodeSize);
  h.dueDate = 20240301;
  h.balance = h.balanceLessDiscounts = 105;
  Insert(kOIHdrFileReceivables, h);
  std::memcpy(h.invoiceNumber, Pad("INV9").c_str(), kOICodeSize);
  h.dueDate = 20240315;
  Insert(kOIHdrFileReceivables, h);
  ScreenRecorder screens("Tab Tab Enter Esc Tab Enter Enter Shift+Tab Shift+Tab Shift+Tab Enter");
  CBaseCreditCheck check;
  Prepare(&check);
  EXPECT_TRUE(check.CustAvailableCreditOk(150, "", kCreditModeWarn));
  EXPECT_EQ(check.GetAction(), kCreditGoOn) << screens.All();
  EXPECT_TRUE(screens.Saw("Overdue Invoices of C100")) << screens.All();
  EXPECT_TRUE(screens.Saw("INV1"));
  EXPECT_FALSE(screens.Saw("INV9")) << "due on the program's date: not overdue";
  EXPECT_EQ(screens.KeysLeft(), 0u);
}

// Every screen of both checks, alone and in a batch, with and without the
// override, opens and stops on Esc (the run-time checks each one's layout).
TEST_F(Credit, EveryScreenOpensAndEscStops) {
  Header("INV7", 20, 20240314);
  for (bool creditLimit : {true, false})
    for (int mode : {kCreditModeWarn, kCreditModeError})
      for (bool batch : {false, true})
        for (char overrideFlag : {'Y', 'N'}) {
          SCOPED_TRACE(std::string(creditLimit ? "credit limit" : "past due") +
                       (mode == kCreditModeWarn ? " warning" : " error") + (batch ? " batch" : "") + " override " +
                       overrideFlag);
          ScreenRecorder screens("Esc");
          CBaseCreditCheck check;
          Prepare(&check, overrideFlag, batch);
          EXPECT_TRUE(creditLimit ? check.CustAvailableCreditOk(150, "", mode)
                                  : check.CustPastDueInvoicesOk("", mode));
          EXPECT_EQ(check.GetAction(), kCreditStop);
          EXPECT_EQ(screens.KeysLeft(), 0u) << screens.All();
        }
}

}  // namespace creditcheck_test
