// An invoice re-opened on its window and given a customer with a promotion:
// whichever way the user leaves it, its lines and its totals on file agree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "docs/doc_accept.h"
#include "docs/doc_header.h"
#include "docs/doc_session_fixture.h"
#include "formtextout.h"
#include "maint/promo/promo_screen.h"
#include "records/openinvoice_record.h"
#include "records/promo_record.h"
#include "promosaved.h"
#include "screens.h"

namespace docpromotest {

using docsessiontest::DocSessionFixture;

// On a stored document's header: Enter down to the customer (Up after lead
// keys, which leave the header on its last field), C2 typed over it, the
// recalculation's box taken with Enter, then the rest of the keys.
class CustomerChanged : public FormProbe {
 public:
  explicit CustomerChanged(std::string after, const std::string& lead = "")
      : FormProbe(lead), after_(std::move(after)), move_(lead.empty() ? "Enter" : "Up") {}
  int32_t ReadKey() override {
    if (KeysLeft() == 0 && step_ < 3) {
      TagForm* form = PkFormCurrent();
      DocWindow* w = form ? DocWindowOf(form) : nullptr;
      if (step_ == 0 && w && w->headerPage && PkFieldCurrent(form) == kHfParty) {
        Feed(dockeys::Typed("C2") + " Enter");
        step_ = 1;
      } else if (step_ == 0 && ++enters_ <= 20) {
        Feed(move_);
      } else if (step_ == 1 && PkScreenDump().find(kTextPromoRecalculated) != std::string::npos) {
        Feed("Enter");
        step_ = 2;
      } else {
        if (step_ == 0) ADD_FAILURE() << "the cursor never reached the customer";
        Feed(after_);
        step_ = 3;
      }
    }
    return FormProbe::ReadKey();
  }
  bool Repriced() const { return step_ >= 2 && Saw(kTextPromoRecalculated); }

 private:
  std::string after_;
  std::string move_;
  int step_ = 0;
  int enters_ = 0;
};

class DocPromoWalk : public DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    CurrentPeriod(3);
    mastertyped::Customer("C2", {{kCVFieldName, "C2"},
                                 {kCFieldControlAcct, "1200"},
                                 {kCFieldTax, "T5"},
                                 {kCFieldTerms, "N30"},
                                 {kCFieldSalesPerson, "S1"}});
    PromotedP9ForC2();
    if (HasFatalFailure()) return;
    invoice_ = Typed(kDocInvoice, "C1", Row("P9", 2) + Row("SRV", 1), "", "031524");
    ASSERT_DOUBLE_EQ(invoice_.subtotal, 2 * 500.0 + 500.0);
  }
  // The invoice re-opened by its number, the lead keys typed, the customer
  // changed to C2 and then the keys typed. The screens seen.
  std::string Rechosen(const std::string& after, const std::string& lead = "") {
    CustomerChanged keys(after, lead);
    EXPECT_EQ(DocEntrySession(kDocInvoice, DocLaunchParse(("tranno='" + Number(invoice_) + "'").c_str())), 1);
    EXPECT_TRUE(keys.Repriced()) << keys.All();
    return keys.All();
  }
  // The stored header against the stored lines: the subtotal and the first
  // taxable amount are their sums, the tax and the total follow from them.
  void ExpectLinesAndTotalsAgree(const std::string& seen) {
    const TagBiPoHeader h = OnFile(invoice_);
    double sum = 0, taxable = 0;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocInvoiceLineFile)) {
      if (std::memcmp(&l, &h, kBiPoHeaderKeySize) != 0) continue;
      sum += l.ExtendedAmount;
      if (l.Tax1.taxable == 'Y') taxable += l.ExtendedAmount;
    }
    EXPECT_NEAR(h.subtotal, sum, 0.005) << seen;
    EXPECT_NEAR(h.tax1.taxable, taxable, 0.005) << seen;
    EXPECT_NEAR(h.tax1.amount, std::round(h.tax1.rate * taxable) / 100, 0.005) << seen;
    EXPECT_NEAR(h.total, h.subtotal + h.tax1.amount + h.tax2.amount + h.freight, 0.005) << seen;
  }
  TagBiPoHeader invoice_{};
};

// Left by F7 from the header (the print cancelled, the header never
// stored), the invoice stays as it was, and so after Esc, which the header
// refuses once the lines were re-priced; saved with F10 through every page,
// it takes C2 and its price.
TEST_F(DocPromoWalk, TheLinesAndTotalsOnFileAgreeHoweverTheInvoiceIsLeft) {
  constexpr int kMsgLinesPending = 275;
  struct Case {
    const char* keys;
    const char* customer;
    double subtotal;
    bool escRefused;
  };
  const Case cases[] = {{"F7 Esc Esc Esc Esc", "C1", 2 * 500.0 + 500.0, false},
                        {"Esc F7 Esc Esc Esc Esc", "C1", 2 * 500.0 + 500.0, true},
                        {"F10 F10 F10 Esc Esc", "C2", 2 * 450.0 + 500.0, false}};
  std::vector<std::string> pending;
  ASSERT_EQ(PkMessageLines(kMsgLinesPending, &pending), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string seen = Rechosen(c.keys);
    EXPECT_EQ(seen.find(pending.at(0)) != std::string::npos, c.escRefused) << seen;
    ExpectLinesAndTotalsAgree(seen);
    const TagBiPoHeader h = OnFile(invoice_);
    EXPECT_EQ(std::string(h.custVendCode, 2), c.customer) << seen;
    EXPECT_NEAR(h.subtotal, c.subtotal, 0.005) << seen;
    EXPECT_BOOKS_AGREE(dir_);
  }
}

// F7 from the header prints the invoice as it is on file and marks that
// header: the customer never accepted stays off it and off its open item,
// also when the lines page ran before the user came back to the header.
TEST_F(DocPromoWalk, APrintFromTheHeaderMarksTheInvoiceOnFile) {
  wt::RecordingOutput output;
  output.Install();
  {
    formtextout::TextOutput preview("");
    for (const char* lead : {"", "F10 Home"}) {
      SCOPED_TRACE(lead);
      const std::string seen = Rechosen("F7 Enter Esc Esc Esc Esc", lead);
      ExpectLinesAndTotalsAgree(seen);
      const TagBiPoHeader h = OnFile(invoice_);
      EXPECT_EQ(h.printed, 'Y') << seen;
      EXPECT_EQ(std::string(h.custVendCode, 2), "C1") << seen;
      EXPECT_NEAR(h.subtotal, 2 * 500.0 + 500.0, 0.005) << seen;
      for (const TagOpenInvoice& item : All<TagOpenInvoice>(kOIFileReceivables))
        EXPECT_EQ(std::string(item.code, 2), "C1") << seen;
      EXPECT_BOOKS_AGREE(dir_);
    }
  }
  output.Restore();
}

}  // namespace docpromotest
