// The credit check over real customer and open-item files: the credit-limit
// and past-due rules, the modes and their screens run by key script, the
// answers that stick in a batch, and the override password. The customer's
// balance is its beginning balances posted on its balance screen; the items
// not posted yet are an invoice typed on the document window and receivables
// transactions typed on their screen, in a company made by File > New on
// 03/15/2024.
#include "maint/custvend/creditcheck.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../../../trans/docs/doc_keys.h"
#include "../custvend/creditcustomer.h"
#include "bookscheck.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/users.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "fieldtypist.h"
#include "lookupfolder.h"
#include "maint/custvend/custvend_balance_screen.h"
#include "mastertyped.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "records/systempref_record.h"
#include "records/terms_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "syspreftyped.h"

namespace creditcheck_test {

class Credit : public lookuptest::NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'Y', 100);
    const TagCustVend c = mastertyped::Customer("C100", {{kCVFieldName, "C100"},
                                                         {kCVFieldMethod, "O"},
                                                         {kCFieldControlAcct, "1200"},
                                                         {kCFieldTax, "STAX"},
                                                         {kCFieldTerms, "N30"},
                                                         {kCFieldCreditLimit, "1000"}});
    ASSERT_DOUBLE_EQ(c.creditLimit, 1000);
    mastertyped::Service("SRV", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "130"}});
    if (HasFatalFailure()) return;
    // A balance of 800 posted: an invoice and a debit memo, which do not
    // count as unposted.
    creditcustomer::PostedBalance("N30");
    // Unposted charges of 100: an invoice of 130 less a credit memo of 30.
    Invoice("INV1");
    Item("INV1", 'C', 30);
  }
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    NewCompany::TearDown();
  }
  // An invoice of the service (130) typed on the document window and saved.
  void Invoice(const char* number) {
    fieldtypist::Typist keys({{kHfNumber, std::string("\"") + number + "\" Enter"},
                              {kHfDate, "\"031524\" Enter"},
                              {kHfParty, "\"C100\" Enter"}},
                             "F10 " + dockeys::Row("SRV", 1) + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    bool billed = false;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables))
      billed = billed || (i.source == kOISourceBilling && i.amount == 130);
    ASSERT_TRUE(billed) << keys.All();
  }
  // A receivables invoice ('I') or credit memo ('C') of C100 typed on its
  // screen, due as given (MMDDYY).
  void Item(const char* invoice, char type, double amount, const char* due = "041424") {
    RecPay({.party = "C100", .type = type, .invoice = invoice, .amount = amount, .due = due,
            .discountDate = "030124"});
  }
  // The override switch typed on System Preferences (switched on with the
  // override password Credit9); the settings as stored.
  static TagSystemPref Sys(char overrideFlag) {
    if (syspreftyped::Stored().options[kSysOptCreditOverride] != overrideFlag) {
      // The switch's field is followed by the password and its confirmation.
      const int field = syspreftyped::OptionField(kSysOptCreditOverride);
      std::vector<std::pair<int, std::string>> fields = {{field, std::string("\"") + overrideFlag + "\" Enter"}};
      if (overrideFlag == 'Y')
        fields.insert(fields.end(), {{field + 1, "\"Credit9\" Enter"}, {field + 2, "\"Credit9\" Enter"}});
      fieldtypist::Typist keys(std::move(fields), "F10");
      EditSystemPref();
      EXPECT_EQ(keys.Missed(), "") << keys.All();
    }
    const TagSystemPref sys = syspreftyped::Stored();
    EXPECT_EQ(sys.options[kSysOptCreditOverride], overrideFlag);
    return sys;
  }
  // The object keeps the files it opened: set up in place, never copied.
  void Prepare(CBaseCreditCheck* check, char overrideFlag = 'Y', bool batch = false) {
    TagSystemPref sys = Sys(overrideFlag);
    check->SetSysPref(&sys);
    check->SetBatchProcess(batch);
    EXPECT_TRUE(check->SetCustNo("C100"));
  }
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
  Item("INV5", 'I', 10, "010124");  // paid off by a memo: never past due
  Item("INV5", 'C', 10, "010124");
  Item("INV6", 'I', 50, "032024");  // not due yet
  CBaseCreditCheck check;
  Prepare(&check);
  EXPECT_TRUE(check.CustPastDueInvoicesOk("", 0));
  EXPECT_EQ(check.GetProblem(), kCreditWithinRule);
  EXPECT_EQ(check.GetAction(), kCreditGoOn);

  Item("INV7", 'I', 20, "031424");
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
  Item("INV7", 'I', 20, "031424");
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
  Item("INV8", 'I', 105, "030124");
  Item("INV9", 'I', 105, "031524");
  ScreenRecorder screens("Tab Tab Enter Esc Tab Enter Enter Shift+Tab Shift+Tab Shift+Tab Enter");
  CBaseCreditCheck check;
  Prepare(&check);
  EXPECT_TRUE(check.CustAvailableCreditOk(150, "", kCreditModeWarn));
  EXPECT_EQ(check.GetAction(), kCreditGoOn) << screens.All();
  EXPECT_TRUE(screens.Saw("Overdue Invoices of C100")) << screens.All();
  EXPECT_TRUE(screens.Saw("INV8"));
  EXPECT_FALSE(screens.Saw("INV9")) << "due on the program's date: not overdue";
  EXPECT_EQ(screens.KeysLeft(), 0u);
}

// Every screen of both checks, alone and in a batch, with and without the
// override, opens and stops on Esc (the run-time checks each one's layout).
TEST_F(Credit, EveryScreenOpensAndEscStops) {
  Item("INV7", 'I', 20, "031424");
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
