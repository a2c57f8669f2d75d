// Quotes turned into invoices: the stock question, the header taken from the
// quote and its customer, the invoice written whole or not at all, the ledger
// after it; and Alt+Q of the invoice header page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builders.h"
#include "core/datafiletable.h"
#include "core/sessiondates.h"
#include "core/users.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_quote.h"
#include "docs/doc_session.h"
#include "docs/doc_session_fixture.h"
#include "docs/doc_transfer.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "peer.h"
#include "posting/documents/invoice_close.h"
#include "records/altaddress_record.h"
#include "records/companypref_record.h"
#include "records/gltran_record.h"
#include "records/indexvaluespref_record.h"
#include "records/msgcode_record.h"
#include "records/openinvoice_record.h"
#include "records/systempref_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "bookscheck.h"
#include "core/codekeys.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "mastertyped.h"
#include "fieldtypist.h"
#include "screens.h"
#include "settings/syspref_screen.h"
#include "settingstyped.h"

namespace docquotetest {

std::string Trim(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

class QuoteTest : public docsessiontest::DocSessionFixture {
 protected:
  // A company made this year: a quote's conversion dates its invoice on the
  // machine's date.
  int32_t CompanyDate() const override { return PkToday(); }
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    today_ = PkToday();
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", today_ / 100 % 100, today_ % 100, today_ / 10000 % 100);
    date_ = text;
    settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'N', 500);
    mastertyped::Terms("NET", "NET terms", 30);
    mastertyped::Terms("CUST", "CUST terms", 60);
    mastertyped::Tax("T9", "2300", "9");
    // The customer's own terms and tax differ from the quote's.
    mastertyped::Customer("C1", {{kCFieldDepartment, "D1"}, {kCFieldTax, "T9"}, {kCFieldTerms, "CUST"}});
    EXPECT_EQ(mastertyped::ShipTo(true, "C1", "Dock 4", true).defaultFlag, kAltAddressDefault);
    EXPECT_EQ(mastertyped::Product("P2", Item("P2", true)).serialFlag, 'Y');
    mastertyped::Product("P3", Item("P3"));
    // The stock the quotes draw on comes in on a receiving, P2's with its
    // serial numbers.
    Create({kSerialNumberFile});
    Typed(kDocReceiving, "V1",
          "\"P2\" Enter Enter " + DocSessionFixture::Typed("4") +
              " Enter \"S1\" Enter \"S2\" Enter \"S3\" Enter \"S4\" Enter F10 Enter " +
              DocSessionFixture::Typed("2.00") + " End " + Row("P3", 50, 2),
          "", date_.c_str());
  }
  void TearDown() override {
    NxFaultClear();
    DocSessionFixture::TearDown();
  }

  // A product's fields as the quotes want it: price 9.00, cost 2.00.
  static std::vector<mastertyped::Typed> Item(const char* code, bool serial = false) {
    std::vector<mastertyped::Typed> fields = {{kProdFieldDescription, std::string("Item ") + code},
                                              {kProdFieldStandardCost, "2"},
                                              {kProdFieldAverageCost, "2"},
                                              {kProdFieldLastCost, "2"},
                                              {kProdFieldPrice, "9"}};
    if (serial) fields.push_back({kProdFieldSerial, "Y"});
    return fields;
  }

  // A quote of C1 typed on its window under the quote's own terms and tax,
  // carrier, references and bill-to name (reached by going up from the tax
  // code), rows at price 5. Without rows the header is stored with F10 at
  // its last field and the window left on the empty lines page. The quote
  // as stored.
  TagBiPoHeader Quote(const std::vector<std::pair<const char*, double>>& rows, const char* terms = "NET",
                      const char* tax = "T5") {
    std::string keys = "Enter \"" + date_ + "\" Enter \"C1\" Enter";
    keys += " Up Up Up Up Up Up Up Up Up \"Quoted To\" Enter Enter Enter Enter Enter Enter Enter Enter Enter Esc";
    keys += std::string(" \"") + tax + "\" Enter \"" + terms + "\" Enter Enter Enter Enter";
    keys += " \"PO-77\" Enter \"TRUCK\" Enter \"Q-REF\" Enter \"DOCK\" Enter ";
    // A quote's price follows its ordered quantity.
    for (const auto& [item, qty] : rows)
      keys += "\"" + std::string(item) + "\" Enter Enter " + DocSessionFixture::Typed(std::to_string(qty)) +
              " Enter " + DocSessionFixture::Typed("5") + " End ";
    keys += rows.empty() ? " Esc Esc Esc" : " F10 F10 Esc Esc";
    const size_t before = All<TagBiPoHeader>(kDocQuoteHeaderFile).size();
    FormProbe typed(keys);
    EXPECT_EQ(DocEntrySession(kDocQuote, {}), 1);
    const auto quotes = All<TagBiPoHeader>(kDocQuoteHeaderFile);
    EXPECT_EQ(quotes.size(), before + 1) << typed.All();
    EXPECT_EQ(typed.All().find("rror"), std::string::npos) << typed.All();
    return quotes.empty() ? TagBiPoHeader{} : quotes.back();
  }
  // Alt+Q on a new invoice, convert, the pick-th quote of the list (0 the
  // first), then the answers (the stock question). True when an invoice
  // came to be.
  bool Convert(const std::string& answers = "", int pick = 0) {
    std::string script = "Alt+Q Right Enter ";
    for (int i = 0; i < pick; ++i) script += "Down ";
    script += "Enter " + answers + " Esc Esc Esc Esc";
    const size_t before = All<TagBiPoHeader>(kDocInvoiceHeaderFile).size();
    FormProbe keys(script);
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    const auto invoices = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
    const bool made = invoices.size() > before;
    invoice_ = made ? invoices.back() : TagBiPoHeader{};
    seen_ = keys.All();
    sawShort_ = keys.SawMessage(kMsgQuoteShortStock);
    sawNoLines_ = keys.SawMessage(kMsgQuoteNoLines);
    sawLedger_ = keys.SawMessage(kMsgLedgerNotUpdated);
    sawWatched_ = watch_ != 0 && keys.SawMessage(watch_);
    return made;
  }
  static TagProduct ProductNow(const char* code) {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (Trim(p.code, sizeof p.code) == code) return p;
    return {};
  }
  static int32_t InvoiceCounter() {
    TransInfoPref info{};
    gnrlfile::Stored(kPrefKeyTransInfo, &info);
    return info.lastNumbers[kDocInvoice];
  }

  int32_t today_ = 0;
  std::string date_;  // today as typed
  TagBiPoHeader invoice_{};
  std::string seen_;
  bool sawShort_ = false, sawNoLines_ = false, sawLedger_ = false;
  int watch_ = 0;  // a message Convert looks for
  bool sawWatched_ = false;
};

// A quote whose lines were never typed: its header is stored from the header
// page and the lines page left empty.
TEST_F(QuoteTest, AQuoteWithoutLinesMakesNoInvoiceAndTakesNoNumber) {
  Quote({});
  EXPECT_FALSE(Convert());
  EXPECT_TRUE(sawNoLines_) << seen_;
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
  EXPECT_EQ(InvoiceCounter(), 500);
  EXPECT_BOOKS_AGREE(dir_);
}

// A non-inventory line is held against its on-hand and committed
// quantities as a stock line is.
TEST_F(QuoteTest, ShortStockAsksAndNoWritesNothing) {
  EXPECT_EQ(mastertyped::Product("N1", {{kProdFieldDescription, "Item N1"}, {kProdFieldType, "I"}, {kProdFieldPrice, "9"}})
                .productType,
            kProdTypeNonInventory);
  const char* items[] = {"P2", "N1"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(items[i]);
    Quote({{items[i], 10}});
    const TagProduct before = ProductNow(items[i]);
    EXPECT_FALSE(Convert("Right Enter", i));
    EXPECT_TRUE(sawShort_) << seen_;
    EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
    EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
    const TagProduct after = ProductNow(items[i]);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(InvoiceCounter(), 500);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Codes deleted since the quote was typed and a number already on file
// refuse the conversion with nothing written; a number the counter gave
// stays used.
TEST_F(QuoteTest, RefusalsWriteNoInvoice) {
  {
    ScreenRecorder typed("\"GONE\" Enter Enter Enter Enter Enter F10 Esc");
    EditTermsCode(nullptr);
  }
  mastertyped::Tax("TX", "2300", "5");
  // Invoice 501 typed under hand numbering before the counter reaches it.
  settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'Y', 500);
  {
    FormProbe keys("\"501\" Enter \"" + date_ + "\" Enter \"C1\" Enter F10 " + Row("SRV", 1) + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    ASSERT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 1u) << keys.All();
  }
  settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'N', 500);
  const struct {
    const char* terms;
    const char* tax;
    const char* deleted;  // typed on the terms or tax screen and deleted with F6
    bool taxScreen;
    int message;  // 0: none
    int32_t counter;
  } cases[] = {{"GONE", "T5", "GONE", false, kMsgQuoteTermsMissing, 500},
               {"NET", "TX", "TX", true, kMsgQuoteTaxMissing, 500},
               {"NET", "T5", nullptr, false, 0, 501}};
  int pick = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Quote({{"P3", 1}}, c.terms, c.tax);
    if (c.deleted) {
      ScreenRecorder keys(std::string("\"") + c.deleted + "\" Enter F6 Enter Esc Esc");
      if (c.taxScreen) EditTaxCode(nullptr);
      else EditTermsCode(nullptr);
    }
    const size_t headers = All<TagBiPoHeader>(kDocInvoiceHeaderFile).size();
    const size_t lines = All<TagBiPoDetail>(kDocInvoiceLineFile).size();
    const size_t items = All<TagOpenInvoice>(kOIFileReceivables).size();
    watch_ = c.message;
    EXPECT_FALSE(Convert("", pick++));
    if (c.message) {
      EXPECT_TRUE(sawWatched_) << seen_;
    }
    EXPECT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), headers);
    EXPECT_EQ(All<TagBiPoDetail>(kDocInvoiceLineFile).size(), lines);
    EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), items);
    EXPECT_NEAR(ProductNow("P3").quantityCommitted, 0, 1e-9);
    EXPECT_EQ(InvoiceCounter(), c.counter);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(QuoteTest, TheDateMustBeValidAndInsideThePeriods) {
  const struct {
    int32_t date;
    int message;
  } cases[] = {{20240231, 13}, {19990105, 19}};
  for (const auto& c : cases) {
    FormProbe keys("");
    QuoteConverter conv;
    ASSERT_TRUE(conv.Open());
    EXPECT_FALSE(conv.SetDate(c.date)) << c.date;
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    EXPECT_EQ(conv.Date(), 0);
  }
  QuoteConverter conv;
  ASSERT_TRUE(conv.Open());
  EXPECT_TRUE(conv.SetDate(today_));
  EXPECT_EQ(conv.Date(), today_);
  EXPECT_EQ(conv.PeriodNumber(), today_ / 100 % 100);
}

TEST_F(QuoteTest, YesShipsWhatIsOnHandAndBackOrdersTheRestWithTheProductsOwnPriceAndSerialFlag) {
  Quote({{"P2", 10}});
  ASSERT_TRUE(Convert("Enter")) << seen_;
  EXPECT_TRUE(sawShort_);
  const auto lines = All<TagBiPoDetail>(kDocInvoiceLineFile);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].QtyShipped, 4, 1e-9);
  EXPECT_NEAR(lines[0].QtyBackOrdered, 6, 1e-9);
  EXPECT_NEAR(lines[0].UnitPrice, 5, 1e-9) << "the quote's price";
  EXPECT_EQ(lines[0].LineNo, 5);
  EXPECT_EQ(Trim(lines[0].CustVendCode, sizeof lines[0].CustVendCode), "C1");
  const TagProduct p = ProductNow("P2");
  EXPECT_NEAR(p.quantityCommitted, 4, 1e-9);
  EXPECT_NEAR(p.salesPrice, 9, 1e-9);
  EXPECT_EQ(p.serialFlag, 'Y');
  // The quote is left for the caller.
  EXPECT_EQ(All<TagBiPoHeader>(kDocQuoteHeaderFile).size(), 1u);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(QuoteTest, TheInvoiceTakesTheQuotesCodesTheCustomersTermsCodeAndTodaysDate) {
  const TagBiPoHeader q = Quote({{"P3", 2}});
  EXPECT_STREQ(q.billTo.name, "Quoted To");
  const size_t ledger = All<TagGLHeader>(kGLHeaderFile).size();
  ASSERT_TRUE(Convert()) << seen_;
  EXPECT_EQ(InvoiceCounter(), 501);
  const auto headers = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  const TagBiPoHeader& h = headers[0];
  EXPECT_EQ(std::string(h.docNumber), "       501");
  EXPECT_EQ(h.docType, kDocTypeInvoice);
  EXPECT_EQ(h.docDate, today_);
  EXPECT_EQ(Trim(h.shipVia, sizeof h.shipVia), "TRUCK");
  EXPECT_STREQ(h.fob, "DOCK");
  EXPECT_STREQ(h.yourRef, "PO-77");
  EXPECT_STREQ(h.ourRef, "Q-REF");
  EXPECT_STREQ(h.billTo.name, "Quoted To");
  EXPECT_STREQ(h.shipTo.name, "Dock 4");
  EXPECT_EQ(Trim(h.tax1.code, sizeof h.tax1.code), "T5");
  EXPECT_NEAR(h.tax1.rate, 5, 1e-6);
  EXPECT_EQ(Trim(h.termsDesc, sizeof h.termsDesc), "NET terms");
  EXPECT_EQ(h.dueDate, PkDateAddDays(today_, 30));
  EXPECT_EQ(Trim(h.termsCode, sizeof h.termsCode), "CUST");
  EXPECT_EQ(Trim(h.department, sizeof h.department), "D1");
  EXPECT_NEAR(h.subtotal, 10, 1e-9);
  ASSERT_NE(h.openItemId, 0);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 1u);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), ledger + 1) << "posted to the ledger";
  EXPECT_NEAR(ProductNow("P3").quantityCommitted, 2, 1e-9);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(QuoteTest, TheThirdLineFailingLeavesNoInvoiceAndEveryProductAsItWas) {
  Quote({{"P3", 1}, {"P3", 2}, {"P2", 1}});
  const TagProduct p2 = ProductNow("P2"), p3 = ProductNow("P3");
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  EXPECT_FALSE(Convert());
  NxFaultClear();
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
  EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
  const TagProduct p2After = ProductNow("P2"), p3After = ProductNow("P3");
  EXPECT_EQ(std::memcmp(&p2, &p2After, sizeof p2), 0);
  EXPECT_EQ(std::memcmp(&p3, &p3After, sizeof p3), 0);
  EXPECT_EQ(InvoiceCounter(), 501) << "the reserved number stays used";
  EXPECT_BOOKS_AGREE(dir_);
}

// The invoice window refuses to open without its interface accounts, so the
// ledger's failure here is the disk's.
TEST_F(QuoteTest, ALedgerFailureShows1809AndLeavesNoInvoice) {
  Quote({{"P3", 1}});
  const TagProduct p3 = ProductNow("P3");
  const size_t ledger = All<TagGLHeader>(kGLHeaderFile).size();
  ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_FALSE(Convert()) << seen_;
  NxFaultClear();
  EXPECT_TRUE(sawLedger_) << seen_;
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
  EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), ledger);
  const TagProduct p3After = ProductNow("P3");
  EXPECT_EQ(std::memcmp(&p3, &p3After, sizeof p3), 0);
  EXPECT_EQ(InvoiceCounter(), 501) << "the reserved number stays used";
  EXPECT_BOOKS_AGREE(dir_);
}

// The header page of the window run on a key script; the lines and footer
// pages end at once. Each header page run notes its kind.
std::vector<int> kindsRun;
int32_t HeaderNoting(TagForm* form) {
  kindsRun.push_back(DocWindowOf(form)->session.kind);
  return DocHeaderPage(form);
}
int32_t HeaderAfterLines(TagForm* form) {
  DocWindowOf(form)->session.docFlag1 = 1;
  return HeaderNoting(form);
}
int32_t LinesEsc(TagForm*, int32_t) { return kPkKeyEsc; }
int32_t FooterEsc(TagForm*) { return kPkKeyEsc; }
constexpr DocPages kPages{&HeaderNoting, &LinesEsc, &FooterEsc};
constexpr DocPages kPagesBack{&HeaderAfterLines, &LinesEsc, &FooterEsc};

class QuotePageTest : public QuoteTest {
 protected:
  void SetUp() override {
    QuoteTest::SetUp();
    if (HasFatalFailure()) return;
    Create({kDocRecurringHeaderFile, kDocRecurringLineFile, kPhysicalCountFile, kAssemblyHeaderFile, kUserFile,
            kUserWarehouseFile});
    Security(false);
    SignedOnAs(kAccessSupervisor, nullptr);
    kindsRun.clear();
  }
  void DeleteQuotes(char flag) {
    // Typed on System Preferences.
    constexpr int kFieldDeleteQuotes = 23;
    fieldtypist::Typist keys({{kFieldDeleteQuotes, std::string("\"") + flag + "\" Enter"}}, "F10");
    EditSystemPref();
    TagSystemPref sys{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeySystem, &sys));
    ASSERT_EQ(sys.deleteQuotes, flag) << keys.All();
    SysPrefLoad(0, nullptr);
  }
  // The invoice window on the script; what the page showed after the
  // conversion: the field under the cursor and the header's number.
  struct After {
    int field = -1;
    std::string number;
    bool stored = false;  // a stored document opened
    bool hasAltQ = false;
  };
  After Run(const std::string& script, FormProbe* probe, const DocPages* pages = &kPages, int kind = kDocInvoice,
            int at = -1) {
    After after;
    probe->probe = [&](int index, TagForm* form) {
      DocHeaderRefs p;
      if (!DocHeaderRefsOf(form, &p)) return;
      if (index == 0) after.hasAltQ = PkKeyLookup(&form->keys, kPkKeyAltQ) >= 0;
      if (index == at) {
        after.field = PkFieldCurrent(form);
        after.number = PkFieldText(p.t, kHfNumber);
        after.stored = p.s->existingLoaded != 0;
      }
    };
    DocEntryParts parts;
    parts.pages = pages;
    EXPECT_EQ(DocEntrySession(kind, {}, parts), 1);
    return after;
  }
};

TEST_F(QuotePageTest, OnlyTheInvoicePageOffersAltQ) {
  for (int kind : {kDocQuote, kDocSalesReturn, kDocPurchaseOrder, kDocReceiving, kDocPurchaseReturn}) {
    FormProbe probe("Esc");
    EXPECT_FALSE(Run("Esc", &probe, &kPages, kind).hasAltQ) << kind;
  }
  FormProbe probe("Esc");
  EXPECT_TRUE(Run("Esc", &probe).hasAltQ);
}

TEST_F(QuotePageTest, AltQAfterTheLinesPageWasEnteredIsRefused) {
  FormProbe probe("Alt+Q Enter Esc Esc Esc");
  Run("", &probe, &kPagesBack);
  EXPECT_TRUE(probe.SawMessage(kMsgQuoteLinesEntered)) << probe.All();
  EXPECT_FALSE(probe.SawMessage(kMsgQuoteChoice));
}

TEST_F(QuotePageTest, TheFirstAnswerSwitchesToQuoteEntryAndBack) {
  FormProbe probe("Alt+Q Enter Esc Esc Esc");
  Run("", &probe);
  EXPECT_TRUE(probe.SawMessage(kMsgQuoteChoice)) << probe.All();
  ASSERT_GE(kindsRun.size(), 2u);
  EXPECT_EQ(kindsRun[0], kDocInvoice);
  EXPECT_EQ(kindsRun[1], kDocQuote);
}

TEST_F(QuotePageTest, ConvertingWithNoQuoteChosenLeavesThePageAsItWas) {
  Quote({{"P3", 1}});
  FormProbe probe("Alt+Q Right Enter Esc Esc Esc Esc");
  const After after = Run("", &probe, &kPages, kDocInvoice, 3);
  EXPECT_EQ(after.field, kHfNumber) << probe.All();
  EXPECT_EQ(after.number, "");
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
  EXPECT_EQ(InvoiceCounter(), 500);
  EXPECT_BOOKS_AGREE(dir_);
}

// A quote the option keeps can be converted again; once the option says
// so the conversion takes it and its lines away.
TEST_F(QuotePageTest, AConvertedQuoteOpensStoredWithTheCursorOnTheDateAndGoesOnlyWhenTheOptionSaysSo) {
  Quote({{"P3", 1}});
  for (char option : {'N', 'Y'}) {
    SCOPED_TRACE(option);
    DeleteQuotes(option);
    FormProbe probe("Alt+Q Right Enter Enter Esc Esc Esc Esc");
    const After after = Run("", &probe, &kPages, kDocInvoice, 4);
    const auto invoices = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
    ASSERT_FALSE(invoices.empty()) << probe.All();
    const TagBiPoHeader& made = invoices.back();
    EXPECT_EQ(after.field, kHfDate) << probe.All();
    EXPECT_EQ(Trim(after.number.c_str(), after.number.size()), Trim(made.docNumber, sizeof made.docNumber));
    EXPECT_EQ(!All<TagBiPoHeader>(kDocQuoteHeaderFile).empty(), option == 'N');
    EXPECT_EQ(All<TagBiPoDetail>(kDocQuoteLineFile).empty(), option == 'Y');
  }
  EXPECT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// Under numbers typed by hand the converter still numbers from the counter;
// the invoice it stored is the one the page opens.
TEST_F(QuotePageTest, UnderHandNumberingTheConvertedInvoiceOpensAsStored) {
  settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'Y', 500);
  Quote({{"P3", 1}});
  FormProbe probe("Alt+Q Right Enter Enter Esc Esc Esc Esc");
  const After after = Run("", &probe, &kPages, kDocInvoice, 4);
  const auto invoices = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(invoices.size(), 1u) << probe.All();
  EXPECT_EQ(std::string(invoices[0].docNumber, sizeof invoices[0].docNumber), std::string("       501\0", 11));
  EXPECT_EQ(after.field, kHfDate) << probe.All();
  EXPECT_TRUE(after.stored) << "the stored invoice, not a new one under its number";
  EXPECT_BOOKS_AGREE(dir_);
}

// In a company whose periods do not hold the machine's date, the invoice
// takes the working date the user set with F4, as every new document does.
TEST_F(QuotePageTest, AConvertedQuoteIsDatedOnTheWorkingDate) {
  Quote({{"P3", 1}});
  // Raw: the quote is dated today, and the company screen locks the dates of
  // a year with postings.
  PeriodsRec periods = gnrlfile::TwelvePeriods(2024, 3);
  PutPref(kPrefKeyPeriods, &periods, sizeof periods);
  FormProbe probe("F4 \"03062024\" Enter Alt+Q Right Enter Enter Esc Esc Esc Esc");
  Run("", &probe, &kPages, kDocInvoice, 4);
  SessionDatesSet(0, 0);
  const auto invoices = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(invoices.size(), 1u) << probe.All();
  EXPECT_EQ(invoices[0].docDate, 20240306);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(QuotePageTest, AQuoteLockedElsewhereStaysWith1879AndTheInvoiceStillOpens) {
  DeleteQuotes('Y');
  const TagBiPoHeader q = Quote({{"P3", 1}});
  Peer holder([q](Peer& self) {
    FileHandle f = company::Opened(kDocQuoteHeaderFile);
    BiPoHeaderKey k = DocHeaderKeyOf(q);
    TagBiPoHeader read{};
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, f.get(), &k, &read, sizeof read) == 0);
    self.Send('L');
    self.Recv();
    return 0;
  });
  ASSERT_EQ(holder.Recv(), 'L');
  FormProbe probe("Alt+Q Right Enter Enter Enter Esc Esc Esc Esc");
  const After after = Run("", &probe, &kPages, kDocInvoice, 5);
  holder.Send('E');
  EXPECT_EQ(holder.Join(), 0);
  EXPECT_TRUE(probe.SawMessage(kMsgQuoteNotDeleted)) << probe.All();
  EXPECT_EQ(All<TagBiPoHeader>(kDocQuoteHeaderFile).size(), 1u);
  ASSERT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 1u);
  EXPECT_EQ(after.field, kHfDate) << probe.All();
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docquotetest
