// Storing the header of a saved invoice again: a changed date, customer or
// salesperson carried to its lines, history, totals and periods together,
// or, when any step fails, nothing changed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "docs/doc_accept.h"
#include "bookscheck.h"
#include "docs/doc_header.h"
#include "docs/doc_numbers.h"
#include "core/codekeys.h"
#include "docs/doc_session_fixture.h"
#include "docs/doc_tax.h"
#include "docs/doc_transfer.h"
#include "core/periods.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "posting/documents/salesterms.h"
#include "maint/promo/promo_screen.h"
#include "records/promo_record.h"
#include "records/terms_record.h"
#include "promosaved.h"
#include "screens.h"

namespace docsessiontest {

class DocStoreTest : public DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    CurrentPeriod(3);
    mastertyped::Customer("C2", {{kCVFieldName, "C2"},
                                 {kCFieldControlAcct, "1200"},
                                 {kCFieldTax, "T5"},
                                 {kCFieldTerms, "N30"},
                                 {kCFieldSalesPerson, "S1"}});
    // Its open items, history and salesperson totals come with the save.
    stored_ = TypedInvoice(100, "031524");
    ASSERT_NE(stored_.openItemId, 0);
    Open(kDocInvoice);
    w_->headerPage = &state_;
    DocSession& s = S();
    DocPrefsLoad(&s);
    ASSERT_EQ(PkSessionStart(&w_->form), 0);
    DocHeaderLayout(kDocInvoice, state_.fields);
    ASSERT_NE(PkTemplateLoad(&w_->form, state_.fields, 1), 0);
    ASSERT_EQ(PkWindowOpen(&w_->form.window, 0, 0, kPkLastWindowRow, kPkScreenColumns - 1, kPkFrameSingle, 0, 32,
                           nullptr), 0);
    std::snprintf(w_->form.window.resource, sizeof w_->form.window.resource, "%s", "RSBIEntry");
    PkWindowPrepare(&w_->form.window);
    PkAreaDefine(&w_->form.window, kDocGridArea, kDocGridRow, kDocGridColumn, kDocGridRows, kDocGridColumns);
    s.visibleLines = DocVisibleLines(&w_->form.window);
    ByNumber(stored_);
  }
  // The stored document opened as its number typed on the page opens it.
  void ByNumber(const TagBiPoHeader& h) {
    std::string number(h.docNumber, strnlen(h.docNumber, sizeof h.docNumber));
    number.erase(0, std::min(number.size(), number.find_first_not_of(' ')));
    state_.textOnEntry[0] = '\0';
    PkFieldSet(state_.fields, kHfNumber, number.c_str());
    ScreenRecorder quiet({kPkKeyEsc, kPkKeyEsc});
    ASSERT_EQ(DocNumberCheckAutomatic(&w_->form), kPkGoOn) << quiet.All();
    ASSERT_EQ(S().existingLoaded, 1);
  }
  void TearDown() override {
    if (w_) {
      PkWindowClose(&w_->form.window);
      PkSessionEnd(&w_->form);
    }
    DocSessionFixture::TearDown();
  }
  // The page's fields taken and the header stored, as F10 does past its
  // checks, with the date's period made the working one.
  int32_t StoreHeader() {
    const TagBiPoHeader kept = S().header;
    DocHeaderFromScreen(&w_->form);
    std::memcpy(S().header.docNumber, kept.docNumber, sizeof kept.docNumber);
    CustVendCodeForm(S().header.custVendCode, PkFieldText(state_.fields, kHfParty));
    PeriodInfo info{};
    if (PeriodInfoGet(0, S().header.docDate, &info) == 0) S().periodIndex = info.index;
    screen_ = std::make_unique<ScreenRecorder>(std::initializer_list<int32_t>{kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
    return DocHeaderStore(&w_->form);
  }
  static std::string Reported() {
    std::string out;
    for (const auto& r : corefiles::Reports())
      out += std::to_string(r.status) + "/" + std::to_string(r.operation) + " " + r.path + "\n";
    return out;
  }
  static char ActiveMark(int entry) {
    return ReadBack<PeriodsRec>(kFileGnrl, kPrefKeyPeriods, 16).entries[entry].activeMark;
  }
  static SalesPersonRec Person(const char* code) {
    char stored[sizeof(SalesPersonRec::code)] = {};
    SalesPersonCodeForm(stored, code);
    for (const SalesPersonRec& r : All<SalesPersonRec>(kSalesPersonFile))
      if (std::memcmp(r.code, stored, sizeof stored) == 0) return r;
    return SalesPersonRec{};
  }
  TagBiPoHeader stored_{};
  DocHeaderState state_;
  std::unique_ptr<ScreenRecorder> screen_;
};

TEST_F(DocStoreTest, ADateMovedToAnotherPeriodLetsTheOldOneGoInactive) {
  ASSERT_EQ(ActiveMark(2), 'A') << "March holds the invoice";
  PkFieldSetDate(state_.fields, kHfDate, 20240410);
  ASSERT_EQ(StoreHeader(), kDocHeaderStored) << Reported();
  EXPECT_EQ(OnFile(stored_).docDate, 20240410);
  EXPECT_EQ(ActiveMark(2), 'I') << "nothing unposted is left in March";
  EXPECT_EQ(ActiveMark(3), 'A');
  for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocInvoiceLineFile))
    EXPECT_EQ(l.PeriodDate, OnFile(stored_).period) << "the lines follow the date";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocStoreTest, ANewCustomerTakesTheOpenItemsHistory) {
  auto codes = [] {
    std::string out;
    for (const TagHistDetail& d : All<TagHistDetail>(kCustHistoryFile)) out += std::string(d.item.code, 2) + " ";
    return out;
  };
  ASSERT_EQ(codes(), "C1 C1 ") << "the invoice and its advance payment";
  PkFieldSet(state_.fields, kHfParty, "C2");
  ASSERT_EQ(StoreHeader(), kDocHeaderStored);
  EXPECT_EQ(codes(), "C2 C2 ");
  EXPECT_EQ(std::string(OnFile(stored_).custVendCode, 2), "C2");
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocStoreTest, AFailingLineUpdateChangesNothingAndKeepsThePage) {
  const auto before = Snapshot();
  const auto lines = All<TagBiPoDetail>(kDocInvoiceLineFile);
  PkFieldSet(state_.fields, kHfParty, "C2");
  PkFieldSetDate(state_.fields, kHfDate, 20240410);
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(StoreHeader(), kPkStay);
  NxFaultClear();
  EXPECT_TRUE(Snapshot() == before) << "header, history and totals as they were";
  const auto after = All<TagBiPoDetail>(kDocInvoiceLineFile);
  ASSERT_EQ(after.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(std::memcmp(&after[i], &lines[i], sizeof lines[i]), 0);
  EXPECT_EQ(ActiveMark(2), 'A');
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocStoreTest, AChangedSalespersonTakesTheDocumentsAmountWithIt) {
  const double first = Person("S1").sales[2];
  ASSERT_GT(first, 0);
  {
    FileHandle people = company::Opened(kSalesPersonFile);
    char code[kSalesPersonCodeSize] = {};
    SalesPersonCodeForm(code, "S2");
    SalesPersonRec s2{};
    ASSERT_EQ(SalesPersonCreate(people.get(), code, &s2), 0);
  }
  // Typed and left unsaved, nothing moves.
  PkFieldSet(state_.fields, kHfSalesPerson, "S2");
  EXPECT_DOUBLE_EQ(Person("S1").sales[2], first);
  ASSERT_EQ(StoreHeader(), kDocHeaderStored);
  EXPECT_DOUBLE_EQ(Person("S1").sales[2], 0);
  EXPECT_DOUBLE_EQ(Person("S2").sales[2], first);
  // The footer's save afterwards keeps the amount with the new salesperson.
  ByNumber(stored_);
  ScreenRecorder quiet({kPkKeyEsc, kPkKeyEsc});
  ASSERT_EQ(Save(), 1) << quiet.All();
  EXPECT_BOOKS_AGREE(dir_);
  EXPECT_DOUBLE_EQ(Person("S1").sales[2], 0);
  EXPECT_DOUBLE_EQ(Person("S2").sales[2], first);
}

// An invoice of 12 lines shown 4 at a time: a customer with a promotion
// re-prices every line, not only those on the grid, and the header's totals
// follow the stored lines.
TEST_F(DocStoreTest, ACustomerChangeRepricesEveryLineFromThePromotions) {
  skipBooks_ = true;  // the session is left open: its header is saved by F10 only
  // Stock for the twelve lines to ship; P9 at 10 percent off for C2 alone.
  PromotedP9ForC2();
  if (HasFatalFailure()) return;
  std::string rows;
  for (int i = 0; i < 12; ++i) rows += Row("P9", 1);
  const TagBiPoHeader twelve = Typed(kDocInvoice, "C1", rows, "", "031524");
  ByNumber(twelve);
  ASSERT_LT(S().visibleLines, 12);
  // The customer as the party field hands it on.
  CustVendCodeForm(S().header.custVendCode, "C2");
  int changed = 0;
  {
    ScreenRecorder screen({kPkKeyEnter, kPkKeyEnter});
    changed = DocPromoRecalc(&w_->form);
    EXPECT_EQ(screen.Count(kTextPromoRecalculated), 1) << screen.All();
  }
  EXPECT_EQ(changed, 12);
  double sum = 0;
  int lines = 0;
  for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocInvoiceLineFile)) {
    if (std::memcmp(l.DocNumber, twelve.docNumber, sizeof l.DocNumber) != 0) continue;
    ++lines;
    EXPECT_DOUBLE_EQ(l.UnitPrice, 450);
    sum += l.ExtendedAmount;
  }
  EXPECT_EQ(lines, 12);
  EXPECT_DOUBLE_EQ(S().header.subtotal, sum);
  EXPECT_DOUBLE_EQ(sum, 12 * 450.0);
  EXPECT_DOUBLE_EQ(S().header.netToPay, S().header.total - S().header.advPayment);
  // Nothing left to change: no message.
  ScreenRecorder again({kPkKeyEnter});
  EXPECT_EQ(DocPromoRecalc(&w_->form), 0);
  EXPECT_FALSE(again.Saw(kTextPromoRecalculated));
}

// The terms follow the date and the code; the same date and terms leave
// dates typed by hand alone; a stored invoice keeps its own description.
TEST_F(DocStoreTest, TermsDatesFollowTheDateAndTheCode) {
  const TermsRec terms = mastertyped::Terms("D30", "Net 30 days", 30, 5);
  ASSERT_EQ(terms.kind, kTermsNetDays);
  ASSERT_EQ(terms.discountDays, 5);
  FieldTableEntry* t = state_.fields;
  PkFieldSet(t, kHfTermsDesc, "Agreed in March");
  PkFieldSet(t, kHfTerms, "D30");
  PkFieldSetDate(t, kHfDate, 20240320);
  ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc});
  ASSERT_EQ(DocTermsApply(&w_->form), 0) << screen.All();
  EXPECT_EQ(S().header.docDate, 20240320);
  EXPECT_EQ(PkFieldDate(t, kHfDueDate), 20240419);
  EXPECT_EQ(PkFieldDate(t, kHfDiscountDate), 20240325);
  EXPECT_EQ(PkFieldText(t, kHfTermsDesc), "Agreed in March") << "a stored invoice keeps its description";

  // Dates typed by hand stay while neither the date nor the terms change.
  PkFieldSetDate(t, kHfDueDate, 20240501);
  std::snprintf(state_.textOnEntry, sizeof state_.textOnEntry, "D30");
  ASSERT_EQ(DocTermsApply(&w_->form), 0);
  EXPECT_EQ(PkFieldDate(t, kHfDueDate), 20240501);
  PkFieldSetDate(t, kHfDate, 20240322);
  ASSERT_EQ(DocTermsApply(&w_->form), 0);
  EXPECT_EQ(PkFieldDate(t, kHfDueDate), 20240421) << "a new date recomputes them";

  PkFieldSet(t, kHfTerms, "ZZZ");
  EXPECT_EQ(DocTermsApply(&w_->form), kPkStay);
  EXPECT_TRUE(screen.SawMessage(kMsgTermsUnknown)) << screen.All();
}

TEST_F(DocStoreTest, TheTaxCheckTakesAKnownCodeWithItsRate) {
  FieldTableEntry* t = state_.fields;
  const struct {
    const char* code;
    int32_t key;
    int32_t result;
    int message;
  } cases[] = {
      {"", kPkKeyEnter, kPkStay, kMsgEntryNeeded},
      {"", kPkKeyUp, kPkGoOn, 0},
      {"QQ", kPkKeyEnter, kPkStay, kMsgUnknownTaxCode},
      {"T5", kPkKeyEnter, kPkGoOn, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    state_.textOnEntry[0] = '\0';
    std::memset(S().header.tax1.code, 0, sizeof S().header.tax1.code);
    PkFieldSet(t, kHfTaxCode, c.code);
    w_->form.lastKey = c.key;
    ScreenRecorder screen({kPkKeyEsc});
    EXPECT_EQ(DocTaxCheck(&w_->form), c.result);
    if (c.message) {
      EXPECT_TRUE(screen.SawMessage(c.message)) << screen.All();
    }
  }
  EXPECT_EQ(PkFieldText(t, kHfTaxRate), "5.000");
  EXPECT_EQ(std::string(S().header.tax1.code, 2), "T5");
}

}  // namespace docsessiontest
