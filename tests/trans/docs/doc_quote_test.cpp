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
#include "screens.h"

namespace docquotetest {

std::string Trim(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

class QuoteTest : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    today_ = PkToday();
    PeriodsRec periods = gnrlfile::TwelvePeriods(today_ / 10000);
    PutPref(kPrefKeyPeriods, &periods, sizeof periods);
    TransInfoPref numbers{};
    std::memcpy(numbers.key, kPrefKeyTransInfo, sizeof numbers.key);
    numbers.lastNumbers[kDocInvoice] = 500;
    PutPref(kPrefKeyTransInfo, &numbers, sizeof numbers);
    IndexValuesRec ids{};
    std::memcpy(ids.key, kPrefKeyIndexValues, sizeof ids.key);
    PutPref(kPrefKeyIndexValues, &ids, sizeof ids);
    for (const char* code : {"NET", "CUST"}) {
      TermsRec t{};
      PkTextPadCopy(t.code, code, 5);
      std::snprintf(t.description, sizeof t.description, "%s terms", code);
      t.kind = 'N';
      t.netDays = std::strcmp(code, "NET") == 0 ? 30 : 60;
      Insert(kTermsFile, t);
    }
    TagTax other{};
    PkTextPadCopy(other.code, "T9", 5);
    other.billingRate = 9;
    Insert(kTaxFile, other);
    // The customer's own terms and tax differ from the quote's.
    TagCustVend c = build::PartyRecord({.code = "C1", .controlAccount = "1200", .terms = "CUST", .tax = "T9"});
    PkTextPadCopy(c.departmentCode, "D1", 5);
    FileHandle customers = company::Opened(kCustomerFile);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, c.code, sizeof c.code);
    TagCustVend old{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, customers.get(), key, &old, sizeof old), 0);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, customers.get(), nullptr, &c, sizeof c), 0);
    AltAddressRec a{};
    std::memcpy(a.ownerCode, c.code, sizeof a.ownerCode);
    a.defaultFlag = kAltAddressDefault;
    std::strcpy(a.address.name, "Dock 4");
    Insert(kCustAddressFile, a);
    TagProduct p = build::ProductRecord({.code = "P2", .price = 9, .cost = 2, .onHand = 4});
    p.serialFlag = 'Y';
    Insert(kProductFile, p);
    TagProduct p3 = build::ProductRecord({.code = "P3", .price = 9, .cost = 2, .onHand = 50});
    Insert(kProductFile, p3);
  }
  void TearDown() override {
    NxFaultClear();
    DocSessionFixture::TearDown();
  }

  // A quote of C1 under the quote's own terms and tax, lines at price 5.
  static TagBiPoHeader Quote(const char* number, std::vector<build::DocLine> lines) {
    for (build::DocLine& l : lines) l.price = l.price == 0 ? 5 : l.price;
    build::Document d = build::DocumentRecords({.kind = kDocQuote, .number = number, .party = "C1", .lines = lines});
    TagBiPoHeader& h = d.header;
    DocNumberPut(h.docNumber, number);
    PkTextPadCopy(h.termsCode, "NET", 5);
    PkTextPadCopy(h.tax1.code, "T5", 5);
    std::strcpy(h.shipVia, "TRUCK");
    std::strcpy(h.fob, "DOCK");
    std::strcpy(h.yourRef, "PO-77");
    std::strcpy(h.ourRef, "Q-REF");
    std::strcpy(h.billTo.name, "Quoted To");
    Insert(kDocQuoteHeaderFile, h);
    for (TagBiPoDetail& l : d.lines) {
      std::memcpy(l.DocNumber, h.docNumber, sizeof l.DocNumber);
      Insert(kDocQuoteLineFile, l);
    }
    return h;
  }
  // One conversion of the quote on the key script (the stock question).
  bool Convert(const TagBiPoHeader& quote, const std::string& script = "") {
    FormProbe keys(script);
    recorder_ = &keys;
    QuoteConverter c;
    EXPECT_TRUE(c.Open());
    c.QuoteHeader() = quote;
    EXPECT_TRUE(c.SetDate(today_));
    const bool made = c.Convert();
    invoice_ = c.InvoiceHeader();
    seen_ = keys.All();
    sawShort_ = keys.SawMessage(kMsgQuoteShortStock);
    sawNoLines_ = keys.SawMessage(kMsgQuoteNoLines);
    sawLedger_ = keys.SawMessage(kMsgLedgerNotUpdated);
    recorder_ = nullptr;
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
  TagBiPoHeader invoice_{};
  std::string seen_;
  bool sawShort_ = false, sawNoLines_ = false, sawLedger_ = false;
  FormProbe* recorder_ = nullptr;
};

TEST_F(QuoteTest, AQuoteWithoutLinesMakesNoInvoiceAndTakesNoNumber) {
  const TagBiPoHeader q = Quote("Q1", {});
  EXPECT_FALSE(Convert(q));
  EXPECT_TRUE(sawNoLines_) << seen_;
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
  EXPECT_EQ(InvoiceCounter(), 500);
}

// A non-inventory line is held against its on-hand and committed
// quantities as a stock line is.
TEST_F(QuoteTest, ShortStockAsksAndNoWritesNothing) {
  TagProduct ni = build::ProductRecord({.code = "N1", .price = 9, .onHand = 1, .type = kProdTypeNonInventory});
  Insert(kProductFile, ni);
  const struct {
    const char* number;
    const char* item;
    uint8_t kind;
  } cases[] = {{"Q1", "P2", kLineProduct}, {"Q2", "N1", kLineNonInventory}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const TagBiPoHeader q = Quote(c.number, {{.item = c.item, .qty = 10, .kind = c.kind}});
    const TagProduct before = ProductNow(c.item);
    EXPECT_FALSE(Convert(q, "Right Enter"));
    EXPECT_TRUE(sawShort_) << seen_;
    EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
    EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
    const TagProduct after = ProductNow(c.item);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(InvoiceCounter(), 500);
  }
}

// Missing codes and a number already on file refuse the conversion with
// nothing written; a number the counter gave stays used.
TEST_F(QuoteTest, RefusalsWriteNoInvoice) {
  const struct {
    const char* terms;
    const char* tax;
    bool numberOnFile;
    int message;  // 0: none
    int32_t counter;
  } cases[] = {{"XX", "T5", false, kMsgQuoteTermsMissing, 500},
               {"NET", "XX", false, kMsgQuoteTaxMissing, 500},
               {"NET", "T5", true, 0, 501}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TagBiPoHeader q = Quote(("Q" + std::to_string(++n)).c_str(), {{.item = "P3", .qty = 1}});
    PkTextPadCopy(q.termsCode, c.terms, 5);
    PkTextPadCopy(q.tax1.code, c.tax, 5);
    TagBiPoHeader taken = build::DocHeaderOf(kDocTypeInvoice, "501", 0);
    DocNumberPut(taken.docNumber, "501");
    if (c.numberOnFile) Insert(kDocInvoiceHeaderFile, taken);
    const size_t before = All<TagBiPoHeader>(kDocInvoiceHeaderFile).size();
    FormProbe keys("");
    QuoteConverter conv;
    ASSERT_TRUE(conv.Open());
    conv.QuoteHeader() = q;
    ASSERT_TRUE(conv.SetDate(today_));
    EXPECT_FALSE(conv.Convert());
    if (c.message) {
      EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    }
    EXPECT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), before);
    EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
    EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
    EXPECT_NEAR(ProductNow("P3").quantityCommitted, 0, 1e-9);
    EXPECT_EQ(InvoiceCounter(), c.counter);
  }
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
  const TagBiPoHeader q = Quote("Q1", {{.item = "P2", .qty = 10}});
  ASSERT_TRUE(Convert(q, "Enter")) << seen_;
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
}

TEST_F(QuoteTest, TheInvoiceTakesTheQuotesCodesTheCustomersTermsCodeAndTodaysDate) {
  const TagBiPoHeader q = Quote("Q1", {{.item = "P3", .qty = 2}});
  ASSERT_TRUE(Convert(q)) << seen_;
  EXPECT_EQ(InvoiceCounter(), 501);
  const auto headers = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  const TagBiPoHeader& h = headers[0];
  EXPECT_EQ(std::string(h.docNumber), "       501");
  EXPECT_EQ(h.docType, kDocTypeInvoice);
  EXPECT_EQ(h.docDate, today_);
  EXPECT_STREQ(h.shipVia, "TRUCK");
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
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u) << "posted to the ledger";
  EXPECT_NEAR(ProductNow("P3").quantityCommitted, 2, 1e-9);
}

TEST_F(QuoteTest, TheThirdLineFailingLeavesNoInvoiceAndEveryProductAsItWas) {
  const TagBiPoHeader q =
      Quote("Q1", {{.item = "P3", .qty = 1}, {.item = "P3", .qty = 2}, {.item = "P2", .qty = 1}});
  const TagProduct p2 = ProductNow("P2"), p3 = ProductNow("P3");
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  EXPECT_FALSE(Convert(q));
  NxFaultClear();
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
  EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
  const TagProduct p2After = ProductNow("P2"), p3After = ProductNow("P3");
  EXPECT_EQ(std::memcmp(&p2, &p2After, sizeof p2), 0);
  EXPECT_EQ(std::memcmp(&p3, &p3After, sizeof p3), 0);
  EXPECT_EQ(InvoiceCounter(), 501) << "the reserved number stays used";
}

TEST_F(QuoteTest, ALedgerFailureShows1809AndLeavesNoInvoice) {
  InterfacePref iface{};
  gnrlfile::Stored(kPrefKeyInterface, &iface);
  std::memset(iface.accounts[kIfaceSales], 0, sizeof iface.accounts[kIfaceSales]);
  PutPref(kPrefKeyInterface, &iface, sizeof iface);
  const TagBiPoHeader q = Quote("Q1", {{.item = "P3", .qty = 1}});
  const TagProduct p3 = ProductNow("P3");
  EXPECT_FALSE(Convert(q)) << seen_;
  EXPECT_TRUE(sawLedger_) << seen_;
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
  EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  const TagProduct p3After = ProductNow("P3");
  EXPECT_EQ(std::memcmp(&p3, &p3After, sizeof p3), 0);
  EXPECT_EQ(InvoiceCounter(), 501) << "the reserved number stays used";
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
    CompanyRec company{};
    std::memcpy(company.key, kPrefKeyCompany, sizeof company.key);
    PutPref(kPrefKeyCompany, &company, sizeof company);
    Security(false);
    SignedOnAs(kAccessSupervisor, nullptr);
    kindsRun.clear();
  }
  void DeleteQuotes(char flag) {
    TagSystemPref sys{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeySystem, &sys));
    sys.deleteQuotes = flag;
    PutPref(kPrefKeySystem, &sys, sizeof sys);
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
  Quote("Q1", {{.item = "P3", .qty = 1}});
  FormProbe probe("Alt+Q Right Enter Esc Esc Esc Esc");
  const After after = Run("", &probe, &kPages, kDocInvoice, 3);
  EXPECT_EQ(after.field, kHfNumber) << probe.All();
  EXPECT_EQ(after.number, "");
  EXPECT_TRUE(All<TagBiPoHeader>(kDocInvoiceHeaderFile).empty());
  EXPECT_EQ(InvoiceCounter(), 500);
}

TEST_F(QuotePageTest, AConvertedQuoteOpensStoredWithTheCursorOnTheDateAndGoesOnlyWhenTheOptionSaysSo) {
  for (char option : {'N', 'Y'}) {
    SCOPED_TRACE(option);
    DeleteQuotes(option);
    Quote("Q1", {{.item = "P3", .qty = 1}});
    FormProbe probe("Alt+Q Right Enter Enter Esc Esc Esc Esc");
    const After after = Run("", &probe, &kPages, kDocInvoice, 4);
    const auto invoices = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
    ASSERT_FALSE(invoices.empty()) << probe.All();
    const TagBiPoHeader& made = invoices.back();
    EXPECT_EQ(after.field, kHfDate) << probe.All();
    EXPECT_EQ(Trim(after.number.c_str(), after.number.size()), Trim(made.docNumber, sizeof made.docNumber));
    const bool quoteLeft = !All<TagBiPoHeader>(kDocQuoteHeaderFile).empty();
    EXPECT_EQ(quoteLeft, option == 'N');
    EXPECT_EQ(All<TagBiPoDetail>(kDocQuoteLineFile).empty(), option == 'Y');
    if (quoteLeft) {
      FileHandle h = company::Opened(kDocQuoteHeaderFile);
      TagBiPoHeader q{};
      char key[nx::kMaxKeyLength] = {};
      ASSERT_EQ(NxRead(nx::kOpGetFirst, h.get(), key, &q, sizeof q), 0);
      ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &q, sizeof q), 0);
      FileHandle l = company::Opened(kDocQuoteLineFile);
      TagBiPoDetail line{};
      while (NxRead(nx::kOpGetFirst, l.get(), key, &line, sizeof line) == 0)
        ASSERT_EQ(NxWrite(nx::kOpDelete, l.get(), nullptr, &line, sizeof line), 0);
    }
  }
  EXPECT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 2u);
}

// Under numbers typed by hand the converter still numbers from the counter;
// the invoice it stored is the one the page opens.
TEST_F(QuotePageTest, UnderHandNumberingTheConvertedInvoiceOpensAsStored) {
  TransInfoPref numbers{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &numbers));
  numbers.entries[kDocInvoice].numberingFlag = 'Y';
  PutPref(kPrefKeyTransInfo, &numbers, sizeof numbers);
  Quote("Q1", {{.item = "P3", .qty = 1}});
  FormProbe probe("Alt+Q Right Enter Enter Esc Esc Esc Esc");
  const After after = Run("", &probe, &kPages, kDocInvoice, 4);
  const auto invoices = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(invoices.size(), 1u) << probe.All();
  EXPECT_EQ(std::string(invoices[0].docNumber, sizeof invoices[0].docNumber), std::string("       501\0", 11));
  EXPECT_EQ(after.field, kHfDate) << probe.All();
  EXPECT_TRUE(after.stored) << "the stored invoice, not a new one under its number";
}

// In a company whose periods do not hold the machine's date, the invoice
// takes the working date, as every new document does.
TEST_F(QuotePageTest, AConvertedQuoteIsDatedOnTheWorkingDate) {
  PeriodsRec periods = gnrlfile::TwelvePeriods(2024);
  PutPref(kPrefKeyPeriods, &periods, sizeof periods);
  SessionDatesSet(0, PkDayNumber(20240306));
  Quote("Q1", {{.item = "P3", .qty = 1}});
  FormProbe probe("Alt+Q Right Enter Enter Esc Esc Esc Esc");
  Run("", &probe, &kPages, kDocInvoice, 4);
  SessionDatesSet(0, 0);
  const auto invoices = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(invoices.size(), 1u) << probe.All();
  EXPECT_EQ(invoices[0].docDate, 20240306);
}

TEST_F(QuotePageTest, AQuoteLockedElsewhereStaysWith1879AndTheInvoiceStillOpens) {
  DeleteQuotes('Y');
  const TagBiPoHeader q = Quote("Q1", {{.item = "P3", .qty = 1}});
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
}

}  // namespace docquotetest
