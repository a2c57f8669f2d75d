// The footer page on a session holding a stored document: the totals it
// shows, the freight and tax exits, Esc on a document not posted, a purchase
// order's shorter footer, and saving through F10.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "panelkit/util.h"
#include "doc_session_fixture.h"
#include "records/account_record.h"
#include "docs/doc_footer.h"
#include "docs/doc_strip.h"
#include "docs/doc_striplabels.h"
#include "screens.h"

namespace docfootertest {

class DocFooterTest : public docsessiontest::DocSessionFixture {
 protected:
  // The session on the stored document with its window open, as the page
  // loop hands it to the footer.
  void OpenWindow(int kind, const TagBiPoHeader& stored) {
    Open(kind, stored);
    DocSession& s = S();
    ASSERT_EQ(PrefRead(s.files[kDocSlotGnrl], &s.interface), 0);
    TagForm& form = w_->form;
    ASSERT_EQ(PkWindowOpen(&form.window, 0, 0, kPkLastWindowRow, kPkScreenColumns - 1, kPkFrameSingle, 0, 32, nullptr),
              0);
    std::snprintf(form.window.resource, sizeof form.window.resource, "%s", DocKindInfoOf(kind)->screen);
    PkWindowPrepare(&form.window);
    windowOpen_ = true;
    // The supervisor holds every right of the page's keys.
    accessLevel_ = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
  }
  void TearDown() override {
    if (windowOpen_) {
      PkWindowClose(&w_->form.window);
      SharedStateGet()->accessLevel = accessLevel_;
    }
    DocSessionFixture::TearDown();
  }
  int32_t Run(std::vector<int32_t> keys) {
    ScreenRecorder screen(keys);
    const int32_t key = DocFooterPage(&w_->form);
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
  bool windowOpen_ = false;
  std::vector<std::string> seen_;
  decltype(SharedState::accessLevel) accessLevel_{};
  std::string last_;
  std::vector<int> messages_;
};

TEST_F(DocFooterTest, AnInvoiceShowsItsTotalsAndF10SavesIt) {
  build::Document d = Invoice();
  d.header.total = d.header.netToPay = 0;
  Store(d);
  OpenWindow(kDocInvoice, d.header);
  // Leaving the tax runs the totals; F10 saves.
  EXPECT_EQ(Run({kPkKeyEnter, kPkKeyEnter, kPkKeyF10, kPkKeyEsc, kPkKeyEsc, kPkKeyEsc}), kPkKeyF10) << last_;
  // Each label over its own value: the total and, less the advance, the net.
  EXPECT_EQ(Named(2, "Total"), "535.00") << last_;
  EXPECT_EQ(Named(2, "Advance"), "100.00") << last_;
  EXPECT_EQ(Named(2, "Net to pay"), "435.00") << last_;
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 2u);
  EXPECT_DOUBLE_EQ(OnFile(d.header).total, 535.00);
}

TEST_F(DocFooterTest, TaxableFreightMovesTheTaxAndBadFreightIsRefused) {
  build::Document d = Invoice();
  d.header.tax1.taxable = 200;
  d.header.tax1.amount = 10;
  d.header.advPayment = 0;
  Store(d);
  OpenWindow(kDocInvoice, d.header);
  S().freightTaxable = 1;
  // Negative freight: 1771, the field stays; then 30.00 is taken.
  Run(Join(Typed("-5", kPkKeyEnter), Join({kPkKeyEnter}, Join(Typed("30", kPkKeyEnter), {kPkKeyEsc, kPkKeyEnter,
                                                                                        kPkKeyEsc, kPkKeyEsc}))));
  EXPECT_TRUE(Saw(kMsgFreightNegative)) << last_;
  EXPECT_DOUBLE_EQ(S().header.tax1.taxable, 220.00);
  EXPECT_DOUBLE_EQ(S().header.tax1.amount, 11.00);
  EXPECT_DOUBLE_EQ(S().header.freight, 30.00);
  EXPECT_TRUE(Saw(kMsgFooterSaveOrDelete)) << "Esc on a document not posted stays: " << last_;
}

TEST_F(DocFooterTest, FreightWithoutAFreightAccountIsNamedWhenTheLedgerIsOnLine) {
  InterfacePref iface{};
  ASSERT_EQ(PrefRead(0, &iface), 0);
  std::memset(iface.accounts[kIfaceFreight], 0, sizeof iface.accounts[kIfaceFreight]);
  PutPref(kPrefKeyInterface, &iface, sizeof iface);
  build::Document d = Invoice();
  d.header.freight = 0;
  Store(d);
  OpenWindow(kDocInvoice, d.header);
  Run(Join(Typed("12", kPkKeyEnter), {kPkKeyEnter, kPkKeyEsc, kPkKeyEnter, kPkKeyEsc, kPkKeyEsc}));
  EXPECT_TRUE(Saw(kMsgFreightAccountMissing)) << last_;
  EXPECT_DOUBLE_EQ(S().header.freight, 12.00);
}

TEST_F(DocFooterTest, APurchaseOrderHasFiveFieldsAndUpOnItsTaxGoesBackToTheLines) {
  build::Document d = build::DocumentRecords({.kind = kDocPurchaseOrder, .number = "P1", .party = "V1",
                                             .lines = {{.item = "P1", .qty = 1, .price = 40}}});
  d.header.subtotal = 40;
  Store(d, kDocPurchaseOrder);
  OpenWindow(kDocPurchaseOrder, d.header);
  EXPECT_EQ(Run(Typed("2", kPkKeyUp)), kPkKeyUp) << last_;
  EXPECT_DOUBLE_EQ(S().header.tax1.amount, 2.00);
  EXPECT_DOUBLE_EQ(S().header.total, 42.00);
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
  build::Document d = Invoice();
  d.header.advPayment = 0;
  Store(d);
  OpenWindow(kDocInvoice, d.header);
  // The working date outside the periods: message 19, the document stays.
  SessionDatesSet(0, PkDayNumber(20260601));
  {
    ScreenRecorder screen({kPkKeyF6, kPkKeyLeft, kPkKeyEnter, kPkKeyEnter, kPkKeyEsc, kPkKeyEnter, kPkKeyEsc, kPkKeyEsc});
    DocFooterPage(&w_->form);
    EXPECT_TRUE(screen.SawMessage(19)) << screen.All();
  }
  EXPECT_NE(OnFile(d.header).deleted, 'Y');
  SessionDatesSet(0, PkDayNumber(20240115));
  {
    ScreenRecorder screen({kPkKeyF6, kPkKeyLeft, kPkKeyEnter, kPkKeyEsc, kPkKeyEsc});
    EXPECT_EQ(DocFooterPage(&w_->form), kPkKeyF6) << screen.All();
  }
  SessionDatesToday();
  EXPECT_EQ(OnFile(d.header).deleted, 'Y');
}

TEST_F(DocFooterTest, APostedDocumentLeavesWithEscAndKeepsItsTax) {
  build::Document d = Invoice();
  d.header.posted = 'Y';
  Store(d);
  OpenWindow(kDocInvoice, d.header);
  S().posted = 'Y';
  EXPECT_EQ(Run({kPkKeyEsc}), kPkKeyEsc) << last_;
  EXPECT_FALSE(Saw(kMsgFooterSaveOrDelete));
  EXPECT_EQ(Run({kPkKeyF10}), kPkKeyF10) << "an unchanged tax closes the footer: " << last_;
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
}

TEST_F(DocFooterTest, TheBankPopUpTakesOnlyABankAccountAndItsCheckNumber) {
  {
    FileHandle accounts = company::Opened(kAcctFile);
    char key[nx::kMaxKeyLength] = {};
    PkTextPadCopy(key, "1020", 10);
    Insert(kAcctFile, build::Account("1020", "", '1', kAcctTypeAsset, 'D'));
    TagAccount a{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, accounts.get(), key, &a, sizeof a), 0);
    a.bankFlag = 'Y';
    a.nextCheckNumber = 4711;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, accounts.get(), nullptr, &a, sizeof a), 0);
  }
  build::Document d = Invoice();
  Store(d);
  OpenWindow(kDocInvoice, d.header);
  std::vector<int32_t> keys(11, kPkKeyDel);
  for (char c : std::string("4000")) keys.push_back(c);
  keys.insert(keys.end(), {kPkKeyEnter, kPkKeyEnter});  // not a bank account: 571
  keys.insert(keys.end(), 4, kPkKeyBackspace);
  keys.insert(keys.end(), 11, kPkKeyDel);
  for (char c : std::string("1020")) keys.push_back(c);
  keys.insert(keys.end(), {kPkKeyEnter, kPkKeyF10});
  ScreenRecorder screen(keys);
  DocBankScreen(w_.get());
  EXPECT_TRUE(screen.SawMessage(571)) << screen.All();
  EXPECT_STREQ(S().header.advBankAcct, "1020");
  EXPECT_STREQ(S().header.advCheckNo, "    4711");
  EXPECT_STREQ(S().lastCheckNo, "    4711");
}

TEST_F(DocFooterTest, TheFooterTextIsKeptWithF10AndNotWithEsc) {
  build::Document d = Invoice();
  Store(d);
  OpenWindow(kDocInvoice, d.header);
  {
    ScreenRecorder screen({'T', 'h', 'a', 'n', 'k', 's', kPkKeyF10});
    DocFooterTextScreen(w_.get());
  }
  EXPECT_STREQ(S().header.footerLines[0], "Thanks");
  {
    ScreenRecorder screen({'X', kPkKeyEsc, kPkKeyEsc});
    DocFooterTextScreen(w_.get());
  }
  EXPECT_STREQ(S().header.footerLines[0], "Thanks");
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
