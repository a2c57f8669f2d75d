// GL transactions of billing and purchasing documents typed on their
// windows, as the lines they write: invoices under each department mode and
// costing method, sales returns, receivings paid at once, purchase orders,
// tax split over several accounts, both tax blocks of an older file,
// re-saving, and the failures that must leave nothing behind. Each test ends
// with the books checked.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../../trans/docs/doc_session_fixture.h"
#include "bookscheck.h"
#include "builders.h"
#include "company.h"
#include "core/codekeys.h"
#include "core/filehandle.h"
#include "core/sessiondates.h"
#include "filenew.h"
#include "maint/account/account_screen.h"
#include "maint/bipocode/bipocode_screen.h"
#include "maint/product/product_screen.h"
#include "maint/service/service_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "panelkit/text.h"
#include "posting/documents/doc_post.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/basegl.h"
#include "records/account_record.h"
#include "records/bipocode_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"
#include "screens.h"
#include "settings/interface_screen.h"
#include "settingstyped.h"
#include "storedforms.h"
#include "syspreftyped.h"

namespace {

struct Line {
  std::string account;
  char side;
  double amount;
  bool operator==(const Line& o) const { return account == o.account && side == o.side && std::abs(amount - o.amount) < 0.001; }
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{" << l.account << " " << l.side << " " << l.amount << "}";
}

// The session's start and working dates and the program date, kept at a
// test's start and put back at its end.
class DatesKept {
 public:
  void Keep() {
    saved_ = {SharedStateGet()->startDate, SharedStateGet()->workingDate, PkProgramDate()};
    kept_ = true;
  }
  bool Kept() const { return kept_; }
  void Restore() {
    if (!kept_) return;
    SharedStateGet()->startDate = saved_[0];
    SharedStateGet()->workingDate = saved_[1];
    PkProgramDateSet(saved_[2]);
  }

 private:
  std::array<int32_t, 3> saved_{};
  bool kept_ = false;
};

// A tax code typed on its screen with its billing parts (account, percent)
// and none for purchases.
void TaxTyped(const char* code, const std::vector<std::pair<const char*, const char*>>& parts) {
  std::string keys = std::string("\"") + code + "\" Enter Enter Enter";
  for (const auto& [account, percent] : parts)
    keys += std::string(" \"") + account + "\" Enter \"" + percent + "\" Enter";
  keys += std::string(" Ctrl+End Up \"") + parts.front().first + "\" Enter \"0\"";
  char key[sizeof(TagTax::code)] = {};
  TaxCodeForm(key, code);
  TaxCodeScreen screen;
  const TagTax t = mastertyped::SavedBy<TagTax>(screen, keys, kTaxFile, key);
  ASSERT_EQ(FieldTextOf(t.billing[parts.size() - 1].account, sizeof t.billing[0].account), parts.back().first);
}

// Documents typed on their windows and saved with the ledger on line, in
// the documents company: C1 on 1200 and V1 on 2000 (tax T5, 5 % on 2300),
// P1 at an average cost of 300.00, freight on 4500.
class TypedDocGL : public docsessiontest::DocSessionFixture {
 public:
  using company::CompanyFolder::All;

 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kShipViaFile, kUDFCustomerFile, kUDFVendorFile, kPromoHeaderFile, kPromoDetailFile, kPromoCustomerFile});
    dates_.Keep();
    SessionDatesSet(PkDayNumber(20240115), PkDayNumber(20240115));
  }
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    dates_.Restore();
    DocSessionFixture::TearDown();
  }
  // The GL transaction the stored document names, and its lines in the
  // order written.
  TagGLHeader GLOf(const TagBiPoHeader& h, int kind) {
    const int32_t key = OnFile(h, kind).glTranKey;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (g.tranKey == key) return g;
    ADD_FAILURE() << "no GL transaction " << key;
    return {};
  }
  std::vector<Line> LinesOf(const TagGLHeader& g) {
    std::vector<Line> out;
    for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile))
      if (std::memcmp(d.journalCode, g.journalCode, kGLTranKeySize) == 0)
        out.push_back({FieldTextOf(d.account, sizeof d.account), d.side, d.amount});
    return out;
  }
  // The tax part accounts 2301 to 2303, a tax code typed with its billing
  // parts (account, percent), and a customer C<n> of the code's digit typed
  // on 1200 with it.
  static void TaxParts(const char* code, const std::vector<std::pair<const char*, const char*>>& parts) {
    mastertyped::Accounts({{"2301", "Tax part 1", "L"}, {"2302", "Tax part 2", "L"}, {"2303", "Tax part 3", "L"}});
    TaxTyped(code, parts);
    const std::string customer = std::string("C") + (code + 1);
    mastertyped::Customer(customer.c_str(), {{kCVFieldName, customer}, {kCFieldControlAcct, "1200"},
                                             {kCFieldTax, code}, {kCFieldTerms, "N30"}});
  }
  DatesKept dates_;
};

// A company made as File > New on 15 March 2024 with the ledger switched on
// line, its chart typed: 1010 the bank, 1200, 1300, 2000, 2300 and 4500, and
// sales 4000, returns 4100 and cost of sales 5000 as group accounts, the
// bases of each department's accounts (4000AB, 4100AB, 5000AB...). The
// interface accounts and the department mode are typed on their screen
// first (the screen refuses a mode once parties or products are on file),
// then tax T5 (5 % on 2300), terms N30 and vendor V1 on 2000.
class DeptDocGL : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    dates_.Keep();
    PkProgramDateSet(20240315);
    filenew::Made(dir_, "Department Test Company");
    if (HasFatalFailure()) return;
    SessionDatesSet(PkDayNumber(20240315), PkDayNumber(20240315));
    SignedOnAs(kAccessSupervisor, nullptr);
  }
  void TearDown() override {
    if (!HasFatalFailure() && dates_.Kept()) {
      EXPECT_BOOKS_AGREE(dir_);
      storedforms::ExpectStoredForms(dir_);
    }
    NxFaultClear();
    dates_.Restore();
    CompanyFolder::TearDown();
  }

  // The chart with the departments' accounts, the mode as chosen on the
  // interface screen ('N' None, 'C' Customers/Vendors, 'P' Products/Services;
  // without departments the bases are detail accounts), and the codes every
  // test types.
  void Departments(char mode, std::initializer_list<const char*> departments) {
    const char* base = mode == 'N' ? "D" : "G";
    std::vector<mastertyped::ChartRow> chart = {
        {.number = "1010", .bank = true}, {.number = "1200"},           {.number = "1300"},
        {.number = "2000", .type = "L"},  {.number = "2300", .type = "L"}, {.number = "4500", .type = "R"},
        {.number = "4000", .type = "R", .cls = base}, {.number = "4100", .type = "R", .cls = base},
        {.number = "5000", .type = "E", .cls = base}};
    std::vector<std::string> numbers;
    for (const char* d : departments)
      for (const char* base : {"4000", "4100", "5000"}) numbers.push_back(std::string(base) + d);
    for (const std::string& n : numbers)
      chart.push_back({.number = n.c_str(), .type = n[0] == '5' ? "E" : "R"});
    mastertyped::Chart(chart);
    ScreenRecorder keys(std::string("\"") + mode +
                        "\" Enter \"1010\" Enter \"1200\" Enter \"2000\" Enter \"1300\" Enter \"5000\" Enter "
                        "\"4000\" Enter \"4100\" Enter*6 \"4500\" F10");
    EditInterface();
    InterfacePref stored{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyInterface, &stored));
    ASSERT_EQ(stored.departmentMode, mode == 'P' ? 'I' : mode) << keys.All();
    ASSERT_EQ(FieldTextOf(stored.accounts[kIfaceFreight], sizeof stored.accounts[0]), "4500") << keys.All();
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Tax("T5", "2300", "5", "5");
    mastertyped::Vendor("V1", {{kCVFieldName, "V1"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T5"},
                               {kVFieldTerms, "N30"}});
  }
  // A customer on 1200 (tax T5, terms N30) and a product, each of the
  // department when given.
  static TagCustVend Customer(const char* code, const char* department = "") {
    std::vector<mastertyped::Typed> fields = {{kCVFieldName, code}};
    if (*department) fields.push_back({kCFieldDepartment, department});
    fields.insert(fields.end(), {{kCFieldControlAcct, "1200"}, {kCFieldTax, "T5"}, {kCFieldTerms, "N30"}});
    return mastertyped::Customer(code, fields);
  }
  static TagProduct Product(const char* code, const char* department = "") {
    std::vector<mastertyped::Typed> fields = {{kProdFieldDescription, std::string("Item ") + code}};
    if (*department) fields.push_back({kProdFieldDepartment, department});
    return mastertyped::Product(code, fields);
  }
  // The code removed on its screen with F6, each question answered with
  // its first button.
  template <typename Screen>
  static void Removed(const char* code) {
    ScreenRecorder keys(std::string("\"") + code + "\" Enter F6 Enter Enter Esc");
    Screen screen;
    screen.Run(nullptr);
    EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
  }
  // An invoice's footer with the freight typed.
  static std::string FreightFooter(const char* freight) { return dockeys::Typed(freight) + " Enter"; }
  // The stored document opened on its window and saved again, the header's
  // keys typed first.
  static void Resaved(int kind, const TagBiPoHeader& h, const std::string& head = "") {
    dockeys::DocKeys keys(head + " F10 F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(("tranno='" + dockeys::Number(h) + "'").c_str())), 1);
    EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
  }
  static TagBiPoHeader Typed(int kind, const char* party, const std::string& rows, const std::string& footer = "") {
    return docsessiontest::TypedDocument(kind, party, rows, footer, "031524");
  }
  static std::vector<Line> GLLines(const TagBiPoHeader& h, int kind) {
    const int32_t key =
        ReadBack<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile, &h, kBiPoHeaderKeySize).glTranKey;
    std::vector<Line> out;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) {
      if (g.tranKey != key) continue;
      for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile))
        if (std::memcmp(d.journalCode, g.journalCode, kGLTranKeySize) == 0)
          out.push_back({FieldTextOf(d.account, sizeof d.account), d.side, d.amount});
    }
    return out;
  }

  // The invoice typed and its save left on the window's message; the
  // screens seen.
  static std::string Refused(const std::string& rows, const std::string& footer = "") {
    dockeys::DocKeys keys("Enter \"031524\" Enter \"C1\" Enter F10 " + rows + " F10 " + footer + " F10 Esc Esc Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    EXPECT_TRUE(keys.SawMessage(kMsgDocLedgerFailed)) << keys.All();
    EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
    EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
    for (const TagBiPoHeader& d : All<TagBiPoHeader>(kDocInvoiceHeaderFile)) EXPECT_EQ(d.glTranKey, 0);
    EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
    return keys.All();
  }
  DatesKept dates_;
};

// The same company without departments: C1 on 1200 and product P1 typed.
class NewDocGL : public DeptDocGL {
 protected:
  void SetUp() override {
    DeptDocGL::SetUp();
    if (HasFatalFailure()) return;
    Departments('N', {});
    if (HasFatalFailure()) return;
    Customer("C1");
    Product("P1");
  }
};

// One P1 received at 300.00, then invoiced at 100.00 with 5.00 freight.
TEST_F(TypedDocGL, InvoiceGivesTheSixSummaryLinesInOrder) {
  Typed(kDocReceiving, "V1", Row("P1", 1, 300));
  corefiles::Reports().clear();
  const TagBiPoHeader h = Typed(kDocInvoice, "C1", Row("P1", 1, 100), InvoiceFooter(5, 0, ""));
  const TagGLHeader g = GLOf(h, kDocInvoice);
  std::vector<Line> want = {{"2300", 'C', 5.0},   {"4500", 'C', 5.0},   {"1200", 'D', 110.0},
                            {"1300", 'C', 300.0}, {"4000", 'C', 100.0}, {"5000", 'D', 300.0}};
  EXPECT_EQ(LinesOf(g), want);
  EXPECT_STREQ(g.journalCode, "BI    ");
  EXPECT_DOUBLE_EQ(g.total, 410.0);
  EXPECT_EQ(std::string(g.reference, 10), std::string(h.docNumber, 10));  // the number as stored
  EXPECT_EQ(std::string(g.sourceNumber, 10), std::string(h.docNumber, 10));
  EXPECT_EQ(g.transDate, h.docDate);
  // The window's own look-ups may report; the ledger's files never do.
  for (const corefiles::Report& r : corefiles::Reports())
    EXPECT_EQ(r.path.find("ZORGL"), std::string::npos) << "status " << r.status << " on " << r.path;
}

// Products in department AB: one P2 received at 60.00, then invoiced at
// 100.00 with 5.00 freight. The sales and the cost of each product line go
// to AB's accounts ahead of the summary lines; the invoice typed after it
// is not taken in when the first is saved again.
TEST_F(DeptDocGL, ItemizedInvoiceWritesSalesAndCostPerLine) {
  Departments('P', {"AB"});
  ASSERT_EQ(FieldTextOf(Product("P2", "AB").departmentCode, sizeof(TagProduct::departmentCode)), "AB");
  Customer("C1");
  Typed(kDocReceiving, "V1", dockeys::Row("P2", 2, 60));
  const TagBiPoHeader h = Typed(kDocInvoice, "C1", dockeys::Row("P2", 1, 100), FreightFooter("5.00"));
  const std::vector<Line> want = {{"4000AB", 'C', 100.0}, {"5000AB", 'D', 60.0}, {"2300", 'C', 5.0},
                                  {"4500", 'C', 5.0},     {"1200", 'D', 110.0},  {"1300", 'C', 60.0}};
  EXPECT_EQ(GLLines(h, kDocInvoice), want);
  Typed(kDocInvoice, "C1", dockeys::Row("P2", 1, 999));
  Resaved(kDocInvoice, h);
  EXPECT_EQ(GLLines(h, kDocInvoice), want);
}

// P3 of department ZZ, whose sales account 4000ZZ is then removed on the
// account screen (which does not look at the departments' products): the
// invoice's save says the ledger failed and keeps nothing of it.
TEST_F(DeptDocGL, ItemizedInvoiceFailsOnAMissingDepartmentAccount) {
  Departments('P', {"ZZ"});
  Product("P3", "ZZ");
  Customer("C1");
  {
    ScreenRecorder keys("\"4000ZZ\" Enter F6 Enter Esc");
    AccountScreen screen;
    screen.Run(nullptr);
    TagAccount gone{};
    ASSERT_FALSE(AcctRead(company::Opened(kAcctFile).get(), "4000ZZ", &gone)) << keys.All();
  }
  Refused(dockeys::Row("P3", 1, 100));
}

// C3 of department NE: two P1 (received at 60.00) at 50.00 and a service
// at 40.00. The summary lines take NE's sales and cost of sales accounts,
// products and services alike.
TEST_F(DeptDocGL, CustomerDepartmentAccountsForSummaryLines) {
  Departments('C', {"NE"});
  ASSERT_EQ(FieldTextOf(Customer("C3", "NE").departmentCode, sizeof(TagCustVend::departmentCode)), "NE");
  Product("P1");
  mastertyped::Service("S1", {{kServFieldDescription, "Labour"}});
  Typed(kDocReceiving, "V1", dockeys::Row("P1", 2, 60));
  const TagBiPoHeader h = Typed(kDocInvoice, "C3", dockeys::Row("P1", 2, 50) + dockeys::Row("S1", 1, 40));
  const std::vector<Line> want = {{"2300", 'C', 7.0}, {"1200", 'D', 147.0}, {"1300", 'C', 120.0},
                                  {"4000NE", 'C', 140.0}, {"5000NE", 'D', 120.0}};
  EXPECT_EQ(GLLines(h, kDocInvoice), want);
}


// P9 typed at a standard cost of 70.00 and a last purchase price of 66.00
// (a receiving's save leaves that price to the posting), received twice,
// two at 60.00 and two at 64.00 (an average of 62.00), and invoiced under
// each costing method chosen on System Preferences: the cost of sales and
// the stock take that cost.
TEST_F(NewDocGL, CostingMethodDecidesTheCost) {
  mastertyped::Product("P9",
                       {{kProdFieldDescription, "Item P9"}, {kProdFieldStandardCost, "70"}, {kProdFieldLastCost, "66"}});
  Typed(kDocReceiving, "V1", dockeys::Row("P9", 2, 60));
  Typed(kDocReceiving, "V1", dockeys::Row("P9", 2, 64));
  const struct {
    char method;
    double cost;
  } cases[] = {{'L', 66.0}, {'S', 70.0}, {'A', 62.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    syspreftyped::Change({{kSysOptCostingMethod, c.method}});
    const TagBiPoHeader h = Typed(kDocInvoice, "C1", dockeys::Row("P9", 1, 100));
    const std::vector<Line> want = {{"2300", 'C', 5.0},    {"1200", 'D', 105.0}, {"1300", 'C', c.cost},
                                    {"4000", 'C', 100.0},  {"5000", 'D', c.cost}};
    EXPECT_EQ(GLLines(h, kDocInvoice), want);
  }
}

// A sales return of one P1 at 100.00 with a restocking charge RST of 10.00
// on 4600, taxed with it (T5, 5 %): the control side takes them all.
TEST_F(TypedDocGL, SalesReturnWithCode) {
  mastertyped::Accounts({{"4600", "Restocking", "R"}});
  {
    char key[sizeof(BiPoCodeRec::code)] = {};
    CodeStoredForm(key, "RST", kBiPoCodeChars);
    BiPoCodeScreen screen(kBillingCodeFile);
    const BiPoCodeRec rst = mastertyped::TypedOn<BiPoCodeRec>(
        screen, BillCodeFieldTable(), "RST", {{kBiPoFieldDescription, "Restocking"}, {kBiPoFieldAccount, "4600"}},
        kBillingCodeFile, key);
    ASSERT_EQ(FieldTextOf(rst.account, sizeof rst.account), "4600");
  }
  const TagBiPoHeader h = Typed(kDocSalesReturn, "C1",
                                Row("P1", 1, 100) + "\"C RST\" Enter Enter " + dockeys::Typed("10.00") + " End ");
  const TagGLHeader g = GLOf(h, kDocSalesReturn);
  EXPECT_STREQ(g.journalCode, "BI    ");
  std::vector<Line> want = {{"4600", 'D', 10.0},  {"2300", 'D', 5.5},   {"1200", 'C', 115.5},
                            {"1300", 'D', 300.0}, {"4100", 'D', 100.0}, {"5000", 'C', 300.0}};
  EXPECT_EQ(LinesOf(g), want);
}

// Money taken with a billing document is an invoice's advance (a sales
// return's footer takes none): SRV at 500.00, tax 25.00, freight 10.00 and
// 100.00 paid into 1010 under ADV1. The bank is debited, the control
// account takes what is left, and the bank's line names the customer and
// the check number the footer gave.
TEST_F(TypedDocGL, InvoiceAdvanceIsTakenIn) {
  const TagBiPoHeader h = TypedInvoice();
  const TagGLHeader g = GLOf(h, kDocInvoice);
  const std::vector<Line> want = {{"2300", 'C', 25.0}, {"1010", 'D', 100.0}, {"4500", 'C', 10.0},
                                  {"1200", 'D', 435.0}, {"4000", 'C', 500.0}};
  EXPECT_EQ(LinesOf(g), want);
  for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile))
    if (FieldTextOf(d.account, sizeof d.account) == "1010") {
      EXPECT_EQ(std::string(d.description), "C1-" + std::string(h.advCheckNo)) << "the check number as stored";
    }
}

// V3 typed with 2050 as its second account, and a receiving of one P1 at
// 50.00 typed not on account (paid at once): the second account takes the
// whole, not the payables account. The window takes no payment with a
// receiving (only an invoice's footer has one), so none is booked here.
TEST_F(NewDocGL, ReceivingOnItsOwnAccount) {
  mastertyped::Accounts({{"2050", "Accrued receipts", "L"}});
  mastertyped::Vendor("V3", {{kCVFieldName, "V3"}, {kVFieldControlAcct, "2000"}, {kVFieldSecondAcct, "2050"},
                             {kVFieldTax, "T5"}, {kVFieldTerms, "N30"}});
  dockeys::DocKeys keys("Enter \"031524\" Enter \"V3\" Enter Enter \"N\" F10 " + dockeys::Row("P1", 1, 50) +
                        " F10 F10 Esc Esc");
  TagBiPoHeader h{};
  keys.probe = [&](int, TagForm* form) {
    if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
  };
  EXPECT_EQ(DocEntrySession(kDocReceiving, {}), 1);
  const TagBiPoHeader stored = ReadBack<TagBiPoHeader>(kDocReceivingHeaderFile, &h, kBiPoHeaderKeySize);
  ASSERT_EQ(stored.onAccount, 'N') << keys.All();
  EXPECT_EQ(FieldTextOf(stored.payAccount, sizeof stored.payAccount), "2050");
  const std::vector<Line> want = {{"2300", 'D', 2.5}, {"2050", 'C', 52.5}, {"1300", 'D', 50.0}};
  EXPECT_EQ(GLLines(stored, kDocReceiving), want);
  const TagGLHeader posted = All<TagGLHeader>(kGLHeaderFile).at(0);
  EXPECT_EQ(FieldTextOf(posted.journalCode, sizeof posted.journalCode), "PO");
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFilePayables).empty()) << "nothing is owed to V3";
}

// One P1 received at 300.00, one sent back at 30.00 (tax T5, 5 %): the
// vendor's account is debited, the stock and the tax paid credited.
TEST_F(TypedDocGL, PurchaseReturnToTheVendor) {
  Typed(kDocReceiving, "V1", Row("P1", 1, 300));
  const TagBiPoHeader h = Typed(kDocPurchaseReturn, "V1", Row("P1", 1, 30));
  const TagGLHeader g = GLOf(h, kDocPurchaseReturn);
  EXPECT_STREQ(g.journalCode, "PO    ");
  std::vector<Line> want = {{"2300", 'C', 1.5}, {"2000", 'D', 31.5}, {"1300", 'C', 30.0}};
  EXPECT_EQ(LinesOf(g), want);
}

// A purchase order of ten P1 and a handling charge, typed and saved with
// the ledger on: no GL transaction.
TEST_F(TypedDocGL, PurchaseOrderWritesNothing) {
  TagBiPoHeader h = Typed(kDocPurchaseOrder, "V1", Row("P1", 10, 30));
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  EXPECT_EQ(OnFile(h, kDocPurchaseOrder).glTranKey, 0);
  CBaseGL gl;
  EXPECT_TRUE(gl.UpdateFromPoTran(h));
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  // Built without writing, it has no lines either: none could carry a side.
  gl.GetBiPoPtr()->SetMsg(1);
  ASSERT_TRUE(gl.OpenTables(kDocReceivingHeaderFile, kDocReceivingLineFile, kCustomerFile, kVendorFile));
  ASSERT_TRUE(gl.BeginTran());
  EXPECT_TRUE(gl.BiPoTransaction(h));
  EXPECT_EQ(gl.GetBiPoPtr()->GetType(), kDocPurchaseOrder);
  EXPECT_TRUE(gl.GetLines().empty());
  gl.EndTran();
}

// T3 typed with three parts of 1 % (2301, 2302, 2303) for C3; a service
// at 33.33 carries 1.00 of tax, the rounding on the last part.
TEST_F(TypedDocGL, TaxSplitOverThreeAccounts) {
  TaxParts("T3", {{"2301", "1"}, {"2302", "1"}, {"2303", "1"}});
  const TagBiPoHeader h = Typed(kDocInvoice, "C3", Row("SRV", 1, 33.33));
  std::vector<Line> want = {{"2301", 'C', 0.33}, {"2302", 'C', 0.33}, {"2303", 'C', 0.34},
                            {"1200", 'D', 34.33}, {"4000", 'C', 33.33}};
  EXPECT_EQ(LinesOf(GLOf(h, kDocInvoice)), want);
}

// T2 of parts 1 %, 1 % and a last part of none for C2: a service at 50.50
// carries 1.01, whose rounding goes to the part before the empty one.
TEST_F(TypedDocGL, TaxRoundingLandsOnTheLastLineWritten) {
  TaxParts("T2", {{"2301", "1"}, {"2302", "1"}, {"2303", "0"}});
  const TagBiPoHeader h = Typed(kDocInvoice, "C2", Row("SRV", 1, 50.50));
  ASSERT_DOUBLE_EQ(h.tax1.amount, 1.01);
  auto lines = LinesOf(GLOf(h, kDocInvoice));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], (Line{"2301", 'C', 0.51}));
  EXPECT_EQ(lines[1], (Line{"2302", 'C', 0.50}));
  double debit = 0, credit = 0;
  for (const auto& l : lines) (l.side == 'D' ? debit : credit) += l.amount;
  EXPECT_NEAR(debit, credit, 0.001);
}

// The header total holds both taxes, and so do the customer's open items:
// the second tax is booked like the first, or the receivables control
// account parts from the open items by that tax.
// An invoice of an older file carries a second tax block, which the window
// never fills (TB, 0.75 % on 2310, beside TA: 5 % on 2301 and 2 % on 2302):
// saved again on its window, both taxes are booked, or the receivables
// control account parts from the open items by the second.
TEST_F(NewDocGL, BothTaxBlocksAreBooked) {
  mastertyped::Accounts({{"2301", "Tax part 1", "L"}, {"2302", "Tax part 2", "L"}, {"2310", "Second tax", "L"}});
  TaxTyped("TA", {{"2301", "5"}, {"2302", "2"}});
  TaxTyped("TB", {{"2310", "0.75"}});
  mastertyped::Service("S1", {{kServFieldDescription, "Labour"}});
  // The older file's invoice, as it was written there.
  const TagBiPoHeader h =
      build::PutDocument({.number = "1030",
                          .party = "C1",
                          .lines = {{.item = "S1", .price = 120, .kind = kLineService, .taxable1 = true, .taxable2 = true}},
                          .tax1 = {"TA", 7},
                          .tax2 = {"TB", 0.75f}})
          .header;
  ASSERT_DOUBLE_EQ(h.tax2.amount, 0.90);
  // The window asks for the terms the older file left blank.
  Resaved(kDocInvoice, h, "F10 Enter \"N30\"");
  const std::vector<Line> want = {{"2301", 'C', 6.00}, {"2302", 'C', 2.40}, {"2310", 'C', 0.90},
                                  {"1200", 'D', 129.30}, {"4000", 'C', 120.00}};
  EXPECT_EQ(GLLines(h, kDocInvoice), want);
}

// A service invoiced at 100.00 with its tax typed over as -8.00 on the
// footer: the tax line goes to the debit side.
TEST_F(TypedDocGL, NegativeTaxChangesSide) {
  const TagBiPoHeader h = Typed(kDocInvoice, "C1", Row("SRV", 1, 100), "Enter " + dockeys::Typed("-8.00") + " Enter");
  ASSERT_DOUBLE_EQ(h.tax1.amount, -8.0);
  std::vector<Line> want = {{"2300", 'D', 8.0}, {"1200", 'D', 92.0}, {"4000", 'C', 100.0}};
  EXPECT_EQ(LinesOf(GLOf(h, kDocInvoice)), want);
}

// A code an invoice names removed on its screen once the invoice is saved:
// the invoice saved again on its window says the ledger failed and keeps
// its lines and GL transaction as they were.
TEST_F(NewDocGL, FailuresLeaveNothingWritten) {
  mastertyped::Service("S1", {{kServFieldDescription, "Labour"}});
  mastertyped::Service("S2", {{kServFieldDescription, "Travel"}});
  TaxTyped("T7", {{"2300", "7"}});
  mastertyped::Customer("C7", {{kCVFieldName, "C7"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T7"},
                               {kCFieldTerms, "N30"}});
  const struct {
    const char* name;
    const char* party;
    const char* item;
    std::function<void()> removal;
  } cases[] = {
      {"service removed", "C1", "S2", [] { Removed<ServiceScreen>("S2"); }},
      {"tax code removed", "C7", "S1", [] { Removed<TaxCodeScreen>("T7"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TagBiPoHeader h = Typed(kDocInvoice, c.party, dockeys::Row(c.item, 1, 10));
    const std::vector<Line> before = GLLines(h, kDocInvoice);
    ASSERT_FALSE(before.empty());
    const std::vector<TagBiPoDetail> lines = All<TagBiPoDetail>(kDocInvoiceLineFile);
    c.removal();
    dockeys::DocKeys keys("F10 F10 F10 Esc Esc Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, DocLaunchParse(("tranno='" + dockeys::Number(h) + "'").c_str())), 1);
    EXPECT_TRUE(keys.SawMessage(kMsgDocLedgerFailed)) << keys.All();
    EXPECT_EQ(GLLines(h, kDocInvoice), before);
    EXPECT_EQ(All<TagBiPoDetail>(kDocInvoiceLineFile).size(), lines.size());
  }
}

// The freight slot blanked on the interface screen: an invoice with
// freight is not saved, and says so.
TEST_F(NewDocGL, MissingFreightAccount) {
  mastertyped::Service("S1", {{kServFieldDescription, "Labour"}});
  settingstyped::Interface({{kIfaceFreight, ""}});
  // The footer warns as the freight is typed.
  const std::string seen = Refused(dockeys::Row("S1", 1, 10), FreightFooter("3.00") + " Enter");
  EXPECT_NE(seen.find("No freight account is set"), std::string::npos) << seen;
}

// Invoices of an older file name what the screens would not let a user
// name: a product or a customer not on file, a tax code with no account,
// a customer with a blank control account. The ledger's updater refuses
// each but the missing customer (whose invoice takes the receivables
// account) and writes nothing; each is then deleted on its window, as a
// user clears them.
TEST_F(NewDocGL, OlderFileInvoices) {
  mastertyped::Service("S1", {{kServFieldDescription, "Labour"}});
  // The older file's tax code TB with no account and customer C4 with no
  // control account: their screens refuse both.
  {
    TagTax tb{};
    TaxCodeForm(tb.code, "TB");
    tb.billingRate = tb.purchaseRate = 5;
    Insert(kTaxFile, tb);
    Customer("C4");
    FileHandle customers = company::Opened(kCustomerFile);
    char key[nx::kMaxKeyLength] = {};
    CustVendCodeForm(key, "C4");
    TagCustVend c4{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, customers.get(), key, &c4, sizeof c4), 0);
    std::memset(c4.controlAccount, 0, sizeof c4.controlAccount);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, customers.get(), nullptr, &c4, sizeof c4), 0);
  }
  const struct {
    const char* name;
    build::Doc doc;
    int error;       // 0: written
    int reportFile;  // the file of the report, 0 for none
    const char* text;
  } cases[] = {
      {"product not on file", {.number = "901", .party = "C1", .lines = {{.item = "NOSUCH", .price = 10}}},
       kGLErrRecord, kProductFile, ""},
      {"tax code without an account",
       {.number = "902", .party = "C1", .lines = {{.item = "S1", .price = 10, .kind = kLineService, .taxable1 = true}},
        .tax1 = {"TB", 5}},
       kGLErrAccount, 0, ""},
      {"customer with a blank account", {.number = "903", .party = "C4", .lines = {{.item = "S1", .price = 10, .kind = kLineService}}},
       kGLErrAccount, 0, "Customer C4 has a blank account"},
      {"customer not on file", {.number = "904", .party = "C9", .lines = {{.item = "S1", .price = 10, .kind = kLineService}}},
       0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    corefiles::Reports().clear();
    const TagBiPoHeader h = build::PutDocument(c.doc).header;
    TagBiPoHeader stored = ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &h, kBiPoHeaderKeySize);
    {
      CBaseGL gl;
      EXPECT_EQ(gl.UpdateFromBiTran(stored), c.error == 0) << gl.GetError() << " " << gl.GetErrorStr();
      if (c.error) {
        EXPECT_EQ(gl.GetError(), c.error);
        if (*c.text) {
          EXPECT_STREQ(gl.GetErrorStr(), c.text);
        }
        if (c.reportFile) {
          EXPECT_EQ(gl.GetLastFile(), c.reportFile);
        }
        EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
        EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
        EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &h, kBiPoHeaderKeySize).glTranKey, 0);
      } else {
        const std::vector<Line> want = {{"1200", 'D', 10.0}, {"4000", 'C', 10.0}};
        EXPECT_EQ(GLLines(h, kDocInvoice), want);
      }
    }
    if (c.reportFile) {
      ASSERT_FALSE(corefiles::Reports().empty());
      EXPECT_EQ(corefiles::Reports()[0].status, nx::kKeyNotFound);
      EXPECT_EQ(corefiles::Reports()[0].path, FilePath(c.reportFile));
    }
    // The window deletes no document whose product is not on file: the
    // product is typed first.
    if (c.reportFile == kProductFile) Product("NOSUCH");
    FormProbe deleted("F6 Enter Esc Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, DocLaunchParse(("tranno='" + dockeys::Number(h) + "'").c_str())), 1);
    EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &h, kBiPoHeaderKeySize).deleted, 'Y') << deleted.All();
  }
}

// Two invoices of a service saved; the first's GL transaction then moved
// to journal BIX (by hand, as an outside program may), and the invoice
// saved again on its window.
TEST_F(TypedDocGL, ResavingKeepsJournalAndNumber) {
  const TagBiPoHeader h = Typed(kDocInvoice, "C1", Row("SRV", 1, 100));
  Typed(kDocInvoice, "C1", Row("SRV", 1, 5));
  const TagGLHeader first = GLOf(h, kDocInvoice);
  {
    FileHandle g = company::Opened(kGLHeaderFile), d = company::Opened(kGLLineFile);
    TagGLHeader rec{};
    char kb[nx::kMaxKeyLength] = {};
    std::memcpy(kb, &first, kGLTranKeySize);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, g.get(), kb, &rec, sizeof rec), 0);
    CodeFormPut(rec.journalCode, "BIX", kJournalCodeChars);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, g.get(), nullptr, &rec, sizeof rec), 0);
    TagLedgerDetail line{};
    std::memcpy(kb, &first, kGLTranKeySize);
    while (NxRead(nx::kOpGetGreaterOrEqual, d.get(), kb, &line, sizeof line) == 0 &&
           std::memcmp(&line, &first, kGLTranKeySize) == 0) {
      CodeFormPut(line.journalCode, "BIX", kJournalCodeChars);
      ASSERT_EQ(NxWrite(nx::kOpUpdate, d.get(), nullptr, &line, sizeof line), 0);
      std::memcpy(kb, &first, kGLTranKeySize);
    }
  }
  Changed(kDocInvoice, h, "F10 F10");
  const TagGLHeader moved = GLOf(h, kDocInvoice);
  EXPECT_STREQ(moved.journalCode, "BIX   ");
  EXPECT_STREQ(moved.transNumber, first.transNumber);
  EXPECT_NE(moved.tranKey, first.tranKey);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 2u);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 6u);  // tax, control and sales of each
  // The updater run again keeps it there; its own journal is BI after.
  CBaseGL gl;
  TagBiPoHeader stored = OnFile(h, kDocInvoice);
  ASSERT_TRUE(gl.UpdateFromBiTran(stored)) << gl.GetError() << " " << gl.GetErrorStr();
  EXPECT_STREQ(GLOf(h, kDocInvoice).journalCode, "BIX   ");
  EXPECT_STREQ(gl.GetBiPoPtr()->GetJrnlCode(), "BI");
}

// A line of its GL transaction that cannot be written: the save says so
// and keeps nothing of the invoice's lines, its GL transaction or its open
// item.
TEST_F(TypedDocGL, WrittenWholeOrNotAtAll) {
  ASSERT_EQ(NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  dockeys::DocKeys keys("Enter \"011524\" Enter \"C1\" Enter F10 " + Row("SRV", 1, 100) + " F10 F10 Esc Esc Esc Esc");
  EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
  NxFaultClear();
  EXPECT_TRUE(keys.SawMessage(kMsgDocLedgerFailed)) << keys.All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  // The number the header page took stays behind, deleted and empty.
  for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocInvoiceHeaderFile)) {
    EXPECT_EQ(h.deleted, 'Y');
    EXPECT_DOUBLE_EQ(h.total, 0);
    EXPECT_EQ(h.glTranKey, 0);
  }
  EXPECT_TRUE(All<TagBiPoDetail>(kDocInvoiceLineFile).empty());
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
}

// The ledger switched off line on System Preferences: a saved invoice and
// receiving write no GL transaction.
TEST_F(NewDocGL, OffLineWritesNothing) {
  settingstyped::Options({{kSysOptGLOnLine, 'N'}});
  const TagBiPoHeader r = Typed(kDocReceiving, "V1", dockeys::Row("P1", 1, 30));
  const TagBiPoHeader h = Typed(kDocInvoice, "C1", dockeys::Row("P1", 1, 100));
  EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocReceivingHeaderFile, &r, kBiPoHeaderKeySize).glTranKey, 0);
  EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &h, kBiPoHeaderKeySize).glTranKey, 0);
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
}

}  // namespace
