// The past-due check of a new invoice after the customer's earlier invoice
// was paid on the Deposits screen: settled by a payment and the discount it
// took, that invoice owes nothing and is not past due; paid short, it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_keys.h"
#include "core/sharedstate.h"
#include "doc_session_fixture.h"
#include "maint/custvend/creditcheck.h"
#include "records/cash_record.h"
#include "records/interfacepref_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "transmenu.h"
#include "zormenu.h"

namespace doccredittest {

class DocCredit : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    // What the Deposits screen needs besides: its files and the discount
    // accounts of receipts and payments.
    Create({kCashHeaderFile, kCashLineFile, kVendPaymentFile});
    mastertyped::Accounts({{"4900", "Discounts allowed", "E"}, {"5900", "Discounts taken", "R"}});
    settingstyped::Interface({{kIfaceReceiptDiscounts, "4900"}, {kIfacePaymentDiscounts, "5900"}});
  }

  // A deposit of C1 typed on the Deposits screen paying its one invoice with
  // the amount and the discount typed.
  static void Deposit(const char* amount, const char* discount) {
    ScreenRecorder keys(cashkeys::Paying(kCashKindDeposit, "C1", amount, "1044", discount));
    SharedStateGet()->command = kCmdDeposits;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    EXPECT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u) << keys.All();
  }

  // Invoice of 535.00 dated 15 January, due 14 February, paid on 31 January
  // as given; on 1 March, March made the current period and the past-due
  // check an error that cannot be overridden, a new invoice of C1 is typed.
  // Whether the check stopped it.
  bool NewInvoiceStopped(const char* paid, const char* discount) {
    const TagBiPoHeader first = TypedInvoice(0);
    EXPECT_DOUBLE_EQ(first.netToPay, 535.00);
    ProgramDate("01312024");
    Deposit(paid, discount);
    const std::vector<TagOpenInvoiceHdr> headers = All<TagOpenInvoiceHdr>(kOIHdrFileReceivables);
    EXPECT_EQ(headers.size(), 1u);
    if (headers.size() == 1) {
      EXPECT_NEAR(headers[0].balance, 10.00, 0.001) << "discounts count on the balance key";
    }
    ProgramDate("03012024");
    CurrentPeriod(3);
    SessionOptions('N', 'E', 'N');
    ScreenRecorder typed("Enter \"030124\" Enter \"C1\" Enter F10 " + Row("SRV", 1) + " F10 F10 Esc Esc Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    const bool stopped = typed.Saw("past their due date");
    EXPECT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), stopped ? 1u : 2u) << typed.All();
    return stopped;
  }
};

TEST_F(DocCredit, AnInvoiceSettledByAPaymentAndItsDiscountIsNotPastDue) {
  EXPECT_FALSE(NewInvoiceStopped("525.00", "10.00"));
  EXPECT_EQ(All<TagOpenInvoiceHdr>(kOIHdrFileReceivables).size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocCredit, AnInvoicePaidShortIsPastDueAndStopsTheNewInvoice) {
  EXPECT_TRUE(NewInvoiceStopped("525.00", nullptr));
  EXPECT_EQ(All<TagOpenInvoiceHdr>(kOIHdrFileReceivables).size(), 1u);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace doccredittest
