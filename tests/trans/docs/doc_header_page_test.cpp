// The header page run on the document window: what each kind shows, the
// keys and checks of the page, and deletion refused outside open periods.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "core/users.h"
#include "corefiles.h"
#include "docs/doc_company.h"
#include "docs/doc_genheader.h"
#include "doc_keys.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_numbers.h"
#include "docs/doc_session.h"
#include "docs/doc_transfer.h"
#include "inventory/backorder_invoice.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/openitems/oiheader.h"
#include "records/companypref_record.h"
#include "posting/documents/salesterms.h"
#include "records/interfacepref_record.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "mastertyped.h"
#include "syspreftyped.h"

namespace docheaderpagetest {

int32_t LinesEsc(TagForm*, int32_t) { return kPkKeyEsc; }
int32_t FooterEsc(TagForm*) { return kPkKeyEsc; }
constexpr DocPages kPages{&DocHeaderPage, &LinesEsc, &FooterEsc};
// The window's own lines page, which Up on its first row leaves for the
// header page; the header then starts on the kind's last field.
constexpr DocPages kPagesBack{&DocHeaderPage, &DocLinesPage, &FooterEsc};

// The keys of a new document for ACME: the number proposed, a date of the
// current period, the party, F10 to the lines and Up back to the header;
// then the keys given. visited holds the fields from the return on, and
// onHeader whether each of those reads waited on the header page.
class BackProbe : public FormProbe {
 public:
  explicit BackProbe(const std::string& keys) : FormProbe(std::string(kToLinesAndBack) + keys) {}
  int32_t ReadKey() override {
    TagForm* form = PkFormCurrent();
    if (reads_++ == kKeysToReturn) visited.clear();
    if (reads_ > kKeysToReturn) onHeader.push_back(form && DocHeaderStateOf(form));
    return FormProbe::ReadKey();
  }
  std::vector<bool> onHeader;

 private:
  static constexpr const char* kToLinesAndBack = "Enter \"031524\" Enter \"ACME\" Enter F10 Up ";
  // Enter, six digits, Enter, four letters, Enter, F10 and Up.
  static constexpr int kKeysToReturn = 15;
  int reads_ = 0;
};

// What the page showed when it first waited for a key.
struct Seen {
  int modes[kDocHeaderFields + 1] = {};
  std::string status;
  std::vector<int> fields;
};

class DocHeaderPageTest : public DocCompany {
 protected:
  void SetUp() override {
    // Period 3 of 2024 is current; period 1 is closed, as the period close
    // of another program leaves it (written so).
    DocSetUp(3);
    if (HasFatalFailure()) return;
    PeriodsRec periods{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    periods.entries[0].status = 'C';
    Put(periods);
    MasterScreenFiles();
    Chart();
  }
  // Runs the kind's window on the script, noting the page at the first key.
  Seen Run(int kind, const std::string& script, FormProbe* probe = nullptr, const DocPages* pages = &kPages,
           const TranKeyBlock& launch = {}) {
    Seen seen;
    std::optional<FormProbe> own;  // one front end at a time
    if (!probe) own.emplace(script);
    FormProbe& p = probe ? *probe : *own;
    auto inner = p.probe;
    p.probe = [&](int index, TagForm* form) {
      DocHeaderState* st = DocHeaderStateOf(form);
      if (index == 0 && st) {
        for (int f = 1; f <= kDocHeaderFields; ++f) seen.modes[f] = PkFieldModeOf(st->fields, f);
        seen.status = PkFieldText(st->fields, kHfStatus);
      }
      if (inner) inner(index, form);
    };
    DocEntryParts parts;
    parts.pages = pages;
    EXPECT_EQ(DocEntrySession(kind, launch, parts), 1);
    seen.fields = p.visited;
    return seen;
  }
  // A document of the kind typed on the whole window for ACME, dated in the
  // current period (or on date, MMDDYY), numbered after last by the counter,
  // the rows' keys typed and saved with F10 on its footer: its header as
  // stored.
  TagBiPoHeader Typed(int kind, int32_t last, const char* date = "031524", const std::string& rows = "",
                      const char* party = "ACME") {
    Parties();
    DocNumberNextTyped(kind, last + 1);
    TagBiPoHeader h{};
    FormProbe typed(std::string("Enter \"") + date + "\" Enter \"" + party + "\" Enter F10 " + rows + " F10 F10 Esc Esc");
    typed.probe = [&](int, TagForm* form) {
      if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
    };
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    std::string number = std::to_string(last + 1);
    number.insert(0, 10 - number.size(), ' ');
    EXPECT_EQ(std::string(h.docNumber), number) << typed.All();
    return ReadBack<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile, &h, kBiPoHeaderKeySize);
  }
  // The documents company's chart and its interface accounts.
  void Chart() {
    if (charted_) return;
    charted_ = true;
    DocChartAndInterface();
  }
  // ACME as customer and vendor, under N30 and T0 (a rate of 0, booked to
  // 2300).
  void Parties() {
    if (partied_) return;
    partied_ = true;
    Chart();
    mastertyped::Tax("T0", "2300", "0");
    mastertyped::Terms("N30", "", 30);
    Customer("ACME");
    mastertyped::Vendor("ACME", {{kCVFieldName, "ACME"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T0"},
                                 {kVFieldTerms, "N30"}});
  }
  static TagCustVend Customer(const char* code) {
    return mastertyped::Customer(
        code, {{kCVFieldName, code}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T0"}, {kCFieldTerms, "N30"}});
  }
  bool charted_ = false;
  bool partied_ = false;
  // Service SRV at 50.00 on file; the keys of a row of one of it.
  static std::string ServiceRow() {
    const ServiceRec service = mastertyped::Service("SRV", {{kServFieldPrice, "50"}});
    EXPECT_DOUBLE_EQ(service.retailPrice, 50);
    return dockeys::Row("SRV", 1);
  }
  // The files a saved invoice writes besides the window's.
  void SavingFiles() {
    Create({KyOIHeader::GetHdrFileId(kOIFileReceivables), kCheckRegFile, kGLHeaderFile, kGLLineFile, kJournalFile,
            kFileItemDetail, kPromoHeaderFile, kPromoDetailFile, kPromoCustomerFile});
    // Saved documents post as they go.
    syspreftyped::Change({{kSysOptGLOnLine, 'Y'}, {kSysOptCheckRegisterOnLine, 'Y'}});
  }
  // The receivings' counter at last: the number proposed is the order's.
  // Raw: no screen shows that counter; only saved receivings move it.
  static void ReceivingCounterAt(int32_t last) {
    TransInfoPref info{};
    EXPECT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
    info.lastNumbers[kDocReceiving] = last;
    Put(info);
  }
};

TEST_F(DocHeaderPageTest, EachKindShowsItsOwnFields) {
  const Seen order = Run(kDocPurchaseOrder, "Esc");
  EXPECT_EQ(order.modes[kHfStatus], 2) << "an order shows no status";
  EXPECT_EQ(order.modes[kHfSalesPerson], -1) << "nor a salesperson field";
  EXPECT_EQ(order.modes[kHfReceipt], 2);
  const Seen receiving = Run(kDocReceiving, "Esc");
  EXPECT_EQ(receiving.modes[kHfReceipt], 1) << "a receiving shows its receipt number";
  EXPECT_EQ(receiving.modes[kHfOnAccount], 0);
  const Seen quote = Run(kDocQuote, "Esc");
  EXPECT_EQ(quote.status, "") << "a quote's status is blank";
  EXPECT_EQ(quote.modes[kHfSalesPerson], 0);
  const Seen invoice = Run(kDocInvoice, "Esc");
  EXPECT_EQ(invoice.status, "Not Posted");
  EXPECT_EQ(invoice.modes[kHfOnAccount], 2);
  const Seen recurring = Run(kDocRecurringInvoice, "Esc");
  EXPECT_EQ(recurring.modes[kHfDate], 2) << "a recurring invoice has no date";
  EXPECT_EQ(recurring.modes[kHfStatus], 2);
  EXPECT_EQ(recurring.modes[18], -1);
}

TEST_F(DocHeaderPageTest, EnterOnTheQuotesField25CompletesTheHeaderWithoutVisiting26) {
  Parties();
  BackProbe probe("Enter");
  Run(kDocQuote, "", &probe, &kPagesBack);
  ASSERT_FALSE(probe.visited.empty());
  EXPECT_EQ(probe.visited[0], kHfFob);
  // Date and customer typed, the completion passes on to the lines.
  EXPECT_FALSE(probe.SawMessage(31)) << probe.All();
  EXPECT_FALSE(probe.SawMessage(13)) << probe.All();
  EXPECT_EQ(probe.onHeader, (std::vector<bool>{true, false})) << probe.All();
  for (int f : probe.visited) EXPECT_NE(f, kHfSalesPerson);
}

TEST_F(DocHeaderPageTest, WithoutTheTaxRightTheInvoicesTaxCodeCannotBeReached) {
  Parties();
  Security(true);
  AddUser("CLERK", "pw");
  SignedOnAs(kAccessUser, "CLERK");
  // Up from the salesperson field, past 17 (the rate, display only).
  BackProbe refused("Up*9");
  Run(kDocInvoice, "", &refused, &kPagesBack);
  ASSERT_GE(refused.visited.size(), 9u);
  EXPECT_EQ(refused.visited[0], kHfSalesPerson);
  EXPECT_EQ(refused.visited[8], kHfTerms);
  EXPECT_EQ(refused.visited.back(), kHfShipToMode) << "16 is protected";

  SignedOnAs(kAccessSupervisor, nullptr);
  BackProbe allowed("Up*9");
  Run(kDocInvoice, "", &allowed, &kPagesBack);
  EXPECT_EQ(allowed.visited.back(), kHfTaxCode);
}

TEST_F(DocHeaderPageTest, DatesOutsideTheOpenPeriodsAreRefusedWithThePeriodsOwnMessages) {
  const struct {
    const char* date;
    int message;
  } cases[] = {{"\"010120\"", 19}, {"\"011524\"", 15}, {"\"021524\"", 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    FormProbe probe(std::string("Enter ") + c.date + " Enter Enter Esc Esc");
    Run(kDocInvoice, "", &probe);
    EXPECT_TRUE(probe.SawMessage(c.message)) << probe.All();
  }
}

TEST_F(DocHeaderPageTest, F6OnAnInvoiceOfAClosedPeriodIsRefusedAndChangesNothing) {
  // Typed while January was the current period; closed since.
  PeriodsRec later{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &later));
  Put(gnrlfile::TwelvePeriods(2024, 1));
  const TagBiPoHeader stored = Typed(kDocInvoice, 299, "011524");
  Put(later);
  FormProbe probe("\"300\" Enter F6 Enter Enter Esc Esc");
  Run(kDocInvoice, "", &probe);
  EXPECT_TRUE(probe.SawMessage(15)) << probe.All();
  BiPoHeaderKey key{};
  std::memcpy(&key, &stored, sizeof key);
  const TagBiPoHeader after = ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &key, sizeof key);
  EXPECT_EQ(std::memcmp(&after, &stored, sizeof after), 0);
  EXPECT_BOOKS_AGREE(dir_);
}

// A blank receiving number looks for the receipts of the order under the
// number proposed; with none it offers to receive the order, and a
// receiving made that way may not be left with Esc before it is saved.
TEST_F(DocHeaderPageTest, ABlankReceivingNumberOffersToReceiveTheOrder) {
  Typed(kDocPurchaseOrder, 41);
  ReceivingCounterAt(41);
  // Enter: the proposed number; Enter: Yes to message 1487; Esc refused.
  FormProbe probe("Enter Enter Esc Enter");
  Run(kDocReceiving, "", &probe);
  EXPECT_TRUE(probe.SawMessage(kMsgReceiveOrder)) << probe.All();
  EXPECT_TRUE(probe.SawMessage(8904)) << probe.All();
  const auto receivings = All<TagBiPoHeader>(kDocReceivingHeaderFile);
  ASSERT_EQ(receivings.size(), 1u);
  EXPECT_EQ(receivings[0].docType, 'I');
  EXPECT_EQ(std::string(receivings[0].docNumber), "        42");
  EXPECT_EQ(receivings[0].receiptNumber, 1);
  EXPECT_BOOKS_AGREE(dir_);
}

// Choosing No leaves the order unreceived.
TEST_F(DocHeaderPageTest, NoToTheReceivingQuestionMakesNothing) {
  Typed(kDocPurchaseOrder, 41);
  ReceivingCounterAt(41);
  FormProbe probe("Enter Right Enter Esc");
  Run(kDocReceiving, "", &probe);
  EXPECT_TRUE(probe.SawMessage(kMsgReceiveOrder)) << probe.All();
  EXPECT_TRUE(All<TagBiPoHeader>(kDocReceivingHeaderFile).empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// Under numbers typed by hand, an invoice the quote conversion numbered from
// the counter and one the back-order run numbered from the typed first open
// when their numbers are typed; an untaken number starts a new invoice.
TEST_F(DocHeaderPageTest, UnderHandNumberingGeneratedInvoicesOpenByTheirTypedNumber) {
  settingstyped::FormNumbering('I', kDocInvoice, 'Y', 1000);
  // A quote for ACME of one service, typed and converted with Alt+Q on a
  // new invoice dated in the current period: the converter numbers it from
  // the counter. The files the conversion writes besides the window's.
  SavingFiles();
  Typed(kDocQuote, 0, "031524", ServiceRow());
  {
    FormProbe convert("F4 \"03152024\" Enter Alt+Q Right Enter Enter Esc Esc Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    const auto invoices = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
    ASSERT_EQ(invoices.size(), 1u) << convert.All();
    ASSERT_EQ(std::string(invoices[0].docNumber), "      1001");
  }
  // Back orders come only from posted invoices, which only the conversion
  // of older files writes: the run's number and its header routine stand in,
  // as it numbers and stores an invoice from the first typed.
  {
    char code[sizeof(TagCustVend::code)] = {};
    CustVendCodeForm(code, "ACME");
    const TagCustVend acme = ReadBack<TagCustVend>(kCustomerFile, code, sizeof code);
    char termsKey[sizeof(TermsRec::code)] = {};
    TermsCodeForm(termsKey, "N30");
    const TermsRec terms = ReadBack<TermsRec>(kTermsFile, termsKey, sizeof termsKey);
    TagBiPoHeader generated{};
    FileHandle addresses = company::Opened(kCustAddressFile);
    DocHeaderSetCustomer(addresses.get(), &acme, nullptr, &generated);
    generated.docDate = 20240315;
    DocHeaderSetTerms(&terms, &generated);
    generated.deleted = generated.printed = generated.posted = 'N';
    int32_t counter = 2000;
    BackOrderNumberTake(1, "", &counter, generated.docNumber);
    FileHandle messages = company::Opened(kMessageCodeFile);
    FileHandle invoices = company::Opened(kDocInvoiceHeaderFile);
    ASSERT_TRUE(BackOrderInvoiceHeaderInsert(messages.get(), invoices.get(), &generated));
  }
  const struct {
    const char* typed;
    bool stored;
  } cases[] = {{"1001", true}, {" 2000", true}, {"3000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    bool loaded = false;
    FormProbe probe(std::string("\"") + c.typed + "\" Enter Esc Esc Esc");
    probe.probe = [&](int, TagForm* form) {
      if (DocWindow* w = DocWindowOf(form)) loaded = loaded || w->session.existingLoaded;
    };
    Run(kDocInvoice, "", &probe);
    EXPECT_EQ(loaded, c.stored) << probe.All();
    EXPECT_FALSE(probe.SawMessage(kMsgNumberNotFound));
  }
  EXPECT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 2u) << "nothing new stored by typing";
  EXPECT_BOOKS_AGREE(dir_);
}

// Under a numbering mark left blank the number field proposes from the
// counter, and storing takes that number from it: two invoices typed one
// after the other are two, numbered 300 and 301.
TEST_F(DocHeaderPageTest, InvoicesTypedUnderABlankNumberingMarkTakeTheCountersNumbers) {
  DocNumberNextTyped(kDocInvoice, 300);
  TransInfoPref info{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  info.entries[kDocInvoice].numberingFlag = 0;  // raw: older files carry it blank; this system writes Y or N
  Put(info);
  const TagBiPoHeader first = Typed(kDocInvoice, 299);
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  ASSERT_EQ(info.entries[kDocInvoice].numberingFlag, 0);
  const TagBiPoHeader second = Typed(kDocInvoice, info.lastNumbers[kDocInvoice]);
  EXPECT_EQ(std::string(first.docNumber), "       300");
  EXPECT_EQ(std::string(second.docNumber), "       301");
  EXPECT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// A window launched for one stored document opens it without a key.
TEST_F(DocHeaderPageTest, ALaunchNumberOpensItsDocumentAtOnce) {
  Typed(kDocInvoice, 299);
  FormProbe probe("Esc");
  Run(kDocInvoice, "", &probe, &kPages, DocLaunchParse("tranno='300'"));
  ASSERT_FALSE(probe.visited.empty());
  EXPECT_EQ(probe.visited[0], kHfDate) << probe.All();
  EXPECT_TRUE(probe.Saw("Not Posted"));
  EXPECT_BOOKS_AGREE(dir_);
}

// F5 on the tax code lists the codes; the one chosen comes with its rate.
TEST_F(DocHeaderPageTest, F5OnTheTaxCodeTakesTheChosenCodeAndItsRate) {
  const TagTax tax =
      DocTaxTyped("ST", {{kTaxFieldName, "State"}, {TaxAccountField(0), "2300"}, {TaxPercentField(0), "6.5"}, {kTaxFieldPurchaseAccount, "2300"}});
  ASSERT_FLOAT_EQ(tax.billingRate, 6.5f);
  std::string code, rate;
  Parties();
  BackProbe probe("Up*9 F5 Home Enter Esc");
  probe.probe = [&](int index, TagForm* form) {
    if (DocHeaderState* st = DocHeaderStateOf(form)) {
      code = PkFieldText(st->fields, kHfTaxCode);
      rate = PkFieldText(st->fields, kHfTaxRate);
    }
  };
  Run(kDocInvoice, "", &probe, &kPagesBack);
  EXPECT_TRUE(probe.Saw("State")) << probe.All();
  EXPECT_EQ(code, "ST");
  EXPECT_EQ(rate, "6.500");
}

// With salesperson totals kept, a salesperson not on file keeps the cursor
// on the invoice's field 26, and no salesperson record changes.
TEST_F(DocHeaderPageTest, AnUnknownSalespersonKeepsTheCursor) {
  syspreftyped::Change({{kSysOptSalesPersonTotals, 'Y'}});
  Parties();
  BackProbe probe("\"ZZ\" Enter Enter \"x\"");
  Run(kDocInvoice, "", &probe, &kPagesBack);
  EXPECT_TRUE(probe.SawMessage(kMsgSalesPersonMissing)) << probe.All();
  EXPECT_FALSE(probe.SawMessage(13)) << "the header was not taken on to its completion";
  ASSERT_FALSE(probe.visited.empty());
  EXPECT_EQ(probe.visited.back(), kHfSalesPerson);
  EXPECT_TRUE(All<SalesPersonRec>(kSalesPersonFile).empty());
}

// A salesperson on file is taken whatever the case and padding it is typed in.
TEST_F(DocHeaderPageTest, ASalespersonOnFileIsTakenAsTyped) {
  syspreftyped::Change({{kSysOptSalesPersonTotals, 'Y'}});
  DocSalesPersonTyped("S1", "Sam");
  Parties();
  BackProbe probe("\"s1\" Enter Enter \"x\"");
  Run(kDocInvoice, "", &probe, &kPagesBack);
  EXPECT_FALSE(probe.SawMessage(kMsgSalesPersonMissing)) << probe.All();
  ASSERT_FALSE(probe.visited.empty());
  EXPECT_NE(probe.visited.back(), kHfSalesPerson) << probe.All();
}

// Two receipts of one order: the second picked from the list opens that
// receipt, not the first of the number.
TEST_F(DocHeaderPageTest, AReceiptPickedWithF5IsReadExactly) {
  // Order 55 received twice on the receiving window (the second receipt by
  // "Add New" below the first), each with its own reference typed.
  Typed(kDocPurchaseOrder, 54);
  for (int32_t receipt : {1, 2}) {
    std::string keys = "\"55\" Enter ";
    for (int i = 1; i < receipt; ++i) keys += "Down ";
    keys += receipt > 1 ? "Enter Enter " : "Enter ";
    // From the date past the party, its address, the tax and terms to the reference.
    keys += "\"031524\" Enter";
    for (int i = 0; i < 16; ++i) keys += " Enter";
    const std::string ref = "R" + std::to_string(receipt);
    FormProbe typed(keys + " \"" + ref + "\" F10 F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocReceiving, {}), 1);
    TagBiPoHeader key{};
    key.docType = kDocTypeInvoice;
    DocNumberPut(key.docNumber, "55");
    key.receiptNumber = receipt;
    const TagBiPoHeader stored = ReadBack<TagBiPoHeader>(kDocReceivingHeaderFile, &key, kBiPoHeaderKeySize);
    ASSERT_STREQ(stored.yourRef, ref.c_str()) << typed.All();
  }
  FormProbe probe("F5 Enter Down Enter Esc Esc Esc");  // the list of receivings, not of orders
  int32_t receipt = -1;
  std::string yourRef;
  probe.probe = [&](int, TagForm* form) {
    DocWindow* w = DocWindowOf(form);
    if (!w || !DocHeaderStateOf(form) || !w->session.existingLoaded) return;
    receipt = w->session.header.receiptNumber;
    yourRef = w->session.header.yourRef;
  };
  Run(kDocReceiving, "", &probe);
  EXPECT_EQ(receipt, 2) << probe.All();
  EXPECT_EQ(yourRef, "R2");
  EXPECT_BOOKS_AGREE(dir_);
}

// F5 on our reference of a sales return lists the open items of the
// customer in field 5 only; the chosen item's invoice number becomes the
// reference. The other pages refuse F5 there.
TEST_F(DocHeaderPageTest, F5OnOurReferenceTakesTheChosenOpenItemsInvoiceNumber) {
  // ACME's invoices 1001 and 1002 and OTHER's 999, typed and saved: each
  // leaves its open item.
  SavingFiles();
  const std::string row = ServiceRow();
  Typed(kDocInvoice, 1000, "031524", row);
  const TagBiPoHeader second = Typed(kDocInvoice, 1001, "031524", row);
  Customer("OTHER");
  Typed(kDocInvoice, 998, "031524", row, "OTHER");
  ASSERT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 3u);
  BackProbe probe("Up*2 F5 Down Enter Esc");
  std::string ourRef;
  const auto note = [&](int, TagForm* form) {
    if (DocHeaderState* st = DocHeaderStateOf(form)) ourRef = PkFieldText(st->fields, kHfOurRef);
  };
  probe.probe = note;
  Run(kDocSalesReturn, "", &probe, &kPagesBack);
  // The number as the item stores it: the return's own item takes its
  // invoice number from this reference and so meets the invoice's.
  std::string stored;
  for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFileReceivables))
    if (i.recordId == second.openItemId) stored = FieldTextOf(i.invoiceNumber, sizeof i.invoiceNumber);
  EXPECT_EQ(ourRef, stored) << probe.All();
  EXPECT_EQ(ourRef, dockeys::Number(second));
  EXPECT_EQ(dockeys::Number(second), "1002");
  BackProbe refused("Up*2 F5 Down Enter Esc");
  refused.probe = note;
  Run(kDocInvoice, "", &refused, &kPagesBack);
  EXPECT_EQ(ourRef, "");
  EXPECT_BOOKS_AGREE(dir_);
}

// F8 on the salesperson field opens the salesperson screen on a new record:
// saved there, its code comes into the field; left with Esc, nothing does.
TEST_F(DocHeaderPageTest, F8OnTheSalespersonFieldAddsOneAndTakesItsCode) {
  Parties();
  std::string code;
  const auto note = [&](int, TagForm* form) {
    if (DocHeaderState* st = DocHeaderStateOf(form)) code = PkFieldText(st->fields, kHfSalesPerson);
  };
  BackProbe left("F8 Esc Esc");
  left.probe = note;
  Run(kDocInvoice, "", &left, &kPagesBack);
  EXPECT_EQ(code, "");
  EXPECT_TRUE(All<SalesPersonRec>(kSalesPersonFile).empty());

  BackProbe saved("F8 \"S7\" Enter \"Sam\" F10 Esc");
  saved.probe = note;
  Run(kDocInvoice, "", &saved, &kPagesBack);
  EXPECT_EQ(code, "S7") << saved.All();
  const auto people = All<SalesPersonRec>(kSalesPersonFile);
  ASSERT_EQ(people.size(), 1u);
  EXPECT_STREQ(people[0].name, "Sam");
  char s7[sizeof people[0].code];
  SalesPersonCodeForm(s7, "S7");
  EXPECT_EQ(std::string(people[0].code, sizeof people[0].code), std::string(s7, sizeof s7));
}

}  // namespace docheaderpagetest
