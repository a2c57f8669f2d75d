// The footer page on a session holding a stored document: the totals it
// shows, the freight and tax exits, Esc on a document not posted, a purchase
// order's shorter footer, and saving through F10.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include "bookscheck.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "panelkit/util.h"
#include "records/acctnumber.h"
#include "doc_session_fixture.h"
#include "settingstyped.h"
#include "records/account_record.h"
#include "docs/doc_footer.h"
#include "docs/doc_strip.h"
#include "docs/doc_striplabels.h"
#include "screens.h"

namespace docfootertest {

class DocFooterTest : public docsessiontest::DocSessionFixture {
 protected:
  using DocSessionFixture::Typed;
  // The footer page run on the window opened over the stored document.
  int32_t Run(std::vector<int32_t> keys) {
    ScreenRecorder screen(keys);
    const int32_t key = DocFooterPage(&hooked_->form);
    last_ = screen.All();
    seen_ = screen.Seen();
    messages_.clear();
    for (int m : {kMsgFreightNegative, kMsgFreightAccountMissing, kMsgFooterSaveOrDelete})
      if (screen.SawMessage(m)) messages_.push_back(m);
    return key;
  }
  // Keys that empty a numeric field and type the text.
  static std::vector<int32_t> Typed(const char* text, int32_t then) {
    std::vector<int32_t> keys(13, kPkKeyDel);
    for (const char* c = text; *c; ++c) keys.push_back(*c);
    keys.push_back(then);
    return keys;
  }
  static std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  bool Saw(int message) const { return std::find(messages_.begin(), messages_.end(), message) != messages_.end(); }
  // The strip's row of the first screen recorded.
  static std::string StripRow(const std::string& screens) {
    std::istringstream in(screens);
    std::string line;
    for (int row = 0; std::getline(in, line); ++row)
      if (row == kDocStripRow) return line;
    return "";
  }
  // What the label names on the strip of the screen seen at key read i.
  std::string Named(size_t i, const std::string& label) const {
    std::istringstream in(seen_.at(i));
    std::string line, above, below;
    for (int row = 0; std::getline(in, line); ++row) {
      if (row == kDocStripRow - 1) above = line;
      if (row == kDocStripRow) below = line;
    }
    return docstriplabels::ValueOf(above, below, label);
  }
  // The invoice typed for a customer whose tax puts freight in its base,
  // the service at 200.00 and freight 10.00.
  TagBiPoHeader FreightTaxedInvoice() {
    const TagTax t = DocTaxTyped("TF", {{kTaxFieldFlag, "Y"},
                                        {TaxAccountField(0), "2300"},
                                        {TaxPercentField(0), "5"},
                                        {kTaxFieldPurchaseAccount, "2300"},
                                        {kTaxFieldPurchasePercent, "5"}});
    EXPECT_EQ(t.freightTaxable, 'Y');
    mastertyped::Customer("C3", {{kCVFieldName, "C3"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "TF"},
                                 {kCFieldTerms, "N30"}});
    return Typed(kDocInvoice, "C3", Row("SRV", 1, 200), InvoiceFooter(10, 0, ""));
  }
  std::vector<std::string> seen_;
  std::string last_;
  std::vector<int> messages_;
};

TEST_F(DocFooterTest, AnInvoiceShowsItsTotalsAndF10SavesIt) {
  const TagBiPoHeader stored = TypedInvoice();
  OnWindow(kDocInvoice, stored, [&] {
    // Leaving the tax runs the totals; F10 saves.
    EXPECT_EQ(Run({kPkKeyEnter, kPkKeyEnter, kPkKeyF10, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc}), kPkKeyF10) << last_;
    // Each label over its own value: the total and, less the advance, the net.
    EXPECT_EQ(Named(2, "Total"), "535.00") << last_;
    EXPECT_EQ(Named(2, "Advance"), "100.00") << last_;
    EXPECT_EQ(Named(2, "Net to pay"), "435.00") << last_;
  });
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 2u);
  EXPECT_DOUBLE_EQ(OnFile(stored).total, 535.00);
  EXPECT_BOOKS_AGREE(dir_);
}

// Freight in the tax base: 200.00 of service and 10.00 of freight, then
// the freight typed over.
TEST_F(DocFooterTest, TaxableFreightMovesTheTaxAndBadFreightIsRefused) {
  const TagBiPoHeader stored = FreightTaxedInvoice();
  EXPECT_DOUBLE_EQ(stored.tax1.taxable, 210.00);
  EXPECT_DOUBLE_EQ(stored.tax1.amount, 10.50);
  OnWindow(kDocInvoice, stored, [&] {
    // Negative freight: 1771, the field stays; then 30.00 is taken.
    Run(Join(Typed("-5", kPkKeyEnter),
             Join({kPkKeyEnter}, Join(Typed("30", kPkKeyEnter), {kPkKeyEsc, kPkKeyEnter, kPkKeyEsc, kPkKeyEsc}))));
    EXPECT_TRUE(Saw(kMsgFreightNegative)) << last_;
    EXPECT_DOUBLE_EQ(S().header.tax1.taxable, 230.00);
    EXPECT_DOUBLE_EQ(S().header.tax1.amount, 11.50);
    EXPECT_DOUBLE_EQ(S().header.freight, 30.00);
    EXPECT_TRUE(Saw(kMsgFooterSaveOrDelete)) << "Esc on a document not posted stays: " << last_;
  });
}

TEST_F(DocFooterTest, FreightWithoutAFreightAccountIsNamedWhenTheLedgerIsOnLine) {
  const TagBiPoHeader stored = TypedInvoice();
  settingstyped::Interface({{kIfaceFreight, ""}});
  OnWindow(kDocInvoice, stored, [&] {
    Run(Join(Typed("12", kPkKeyEnter), {kPkKeyEnter, kPkKeyEsc, kPkKeyEnter, kPkKeyEsc, kPkKeyEsc}));
    EXPECT_TRUE(Saw(kMsgFreightAccountMissing)) << last_;
    EXPECT_DOUBLE_EQ(S().header.freight, 12.00);
  });
}

TEST_F(DocFooterTest, APurchaseOrderHasFiveFieldsAndUpOnItsTaxGoesBackToTheLines) {
  const TagBiPoHeader stored = Typed(kDocPurchaseOrder, "V1", Row("P1", 1, 40));
  ASSERT_GT(stored.subtotal, 0);
  OnWindow(kDocPurchaseOrder, stored, [&] {
    EXPECT_EQ(Run(Typed("2", kPkKeyUp)), kPkKeyUp) << last_;
    EXPECT_DOUBLE_EQ(S().header.tax1.amount, 2.00);
    EXPECT_DOUBLE_EQ(S().header.total, stored.subtotal + 2.00);
  });
  // The strip as the page showed it: subtotal, tax and total, no freight and
  // nothing of an advance payment.
  const std::string strip = StripRow(last_);
  std::istringstream words(strip);
  std::vector<std::string> cells{std::istream_iterator<std::string>(words), {}};
  const auto amounts = std::count_if(cells.begin(), cells.end(),
                                     [](const std::string& c) { return c.find('.') != std::string::npos; });
  EXPECT_EQ(amounts, 3) << strip;
}

TEST_F(DocFooterTest, F6DeletesOnlyInsideTheWorkingPeriod) {
  const TagBiPoHeader stored = TypedInvoice(0);
  OnWindow(kDocInvoice, stored, [&] {
    // The working date outside the periods: message 19, the document stays.
    SessionDatesSet(0, PkDayNumber(20260601));
    {
      ScreenRecorder screen(
          {kPkKeyF6, kPkKeyLeft, kPkKeyEnter, kPkKeyEnter, kPkKeyEsc, kPkKeyEnter, kPkKeyEsc, kPkKeyEsc});
      DocFooterPage(&hooked_->form);
      EXPECT_TRUE(screen.SawMessage(19)) << screen.All();
    }
    EXPECT_NE(OnFile(stored).deleted, 'Y');
    SessionDatesSet(0, PkDayNumber(20240115));
    {
      ScreenRecorder screen({kPkKeyF6, kPkKeyLeft, kPkKeyEnter, kPkKeyEsc, kPkKeyEsc});
      EXPECT_EQ(DocFooterPage(&hooked_->form), kPkKeyF6) << screen.All();
    }
    SessionDatesToday();
  });
  EXPECT_EQ(OnFile(stored).deleted, 'Y');
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocFooterTest, APostedDocumentLeavesWithEscAndKeepsItsTax) {
  const TagBiPoHeader posted = MarkedPosted(TypedInvoice());
  OnWindow(kDocInvoice, posted, [&] {
    const auto before = Snapshot();
    EXPECT_EQ(Run({kPkKeyEsc}), kPkKeyEsc) << last_;
    EXPECT_FALSE(Saw(kMsgFooterSaveOrDelete));
    EXPECT_EQ(Run({kPkKeyF10}), kPkKeyF10) << "an unchanged tax closes the footer: " << last_;
    EXPECT_TRUE(Snapshot() == before) << "a posted document is not written again";
  }, "F10");
}

TEST_F(DocFooterTest, TheBankPopUpTakesOnlyABankAccountAndItsCheckNumber) {
  mastertyped::Accounts({{"1020", "Second bank", "A"}});
  ASSERT_EQ(mastertyped::BankAccount("1020", 4711).nextCheckNumber, 4711);
  const TagBiPoHeader stored = TypedInvoice();
  OnWindow(kDocInvoice, stored, [&] {
    std::vector<int32_t> keys(11, kPkKeyDel);
    for (char c : std::string("4000")) keys.push_back(c);
    keys.insert(keys.end(), {kPkKeyEnter, kPkKeyEnter});  // not a bank account: 571
    keys.insert(keys.end(), 4, kPkKeyBackspace);
    keys.insert(keys.end(), 11, kPkKeyDel);
    for (char c : std::string("1020")) keys.push_back(c);
    keys.insert(keys.end(), {kPkKeyEnter, kPkKeyF10});
    ScreenRecorder screen(keys);
    DocBankScreen(hooked_);
    EXPECT_TRUE(screen.SawMessage(571)) << screen.All();
    char bank[kAcctNumberChars + 1];
    EXPECT_STREQ(S().header.advBankAcct, AcctNumberPut(bank, "1020"));
    EXPECT_STREQ(S().header.advCheckNo, "    4711");
    EXPECT_STREQ(S().lastCheckNo, "    4711");
  });
}

TEST_F(DocFooterTest, TheFooterTextIsKeptWithF10AndNotWithEsc) {
  const TagBiPoHeader stored = TypedInvoice();
  OnWindow(kDocInvoice, stored, [&] {
    {
      ScreenRecorder screen({'T', 'h', 'a', 'n', 'k', 's', kPkKeyF10});
      DocFooterTextScreen(hooked_);
    }
    EXPECT_STREQ(S().header.footerLines[0], "Thanks");
    {
      ScreenRecorder screen({'X', kPkKeyEsc, kPkKeyEsc});
      DocFooterTextScreen(hooked_);
    }
    EXPECT_STREQ(S().header.footerLines[0], "Thanks");
  });
}

TEST_F(DocFooterTest, CheckNumbersOfDigitsAreRightAligned) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"778", "     778"}, {"  12  ", "      12"}, {"A12", "A12"}, {"", "        "}};
  for (const auto& c : cases) {
    char number[9] = {};
    std::strcpy(number, c.in);
    DocCheckNumberAlign(number);
    EXPECT_STREQ(number, c.out) << c.in;
  }
}

}  // namespace docfootertest
