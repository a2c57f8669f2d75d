// The alerts session: every condition over a small company, ranges and
// selectors, the projection account rules see (each session its own), and
// failures that make a check false instead of a partial answer.
#include "core/codekeys.h"
#include "links/alerts_session.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/prefread.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/users.h"
#include "docs/doc_keys.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "filenew.h"
#include "glsave.h"
#include "inventory/backorder_make.h"
#include "ledgerfolder.h"
#include "links/product_table.h"
#include "maint/salesperson/salesperson_screen.h"
#include "mastertyped.h"
#include "panelkit/util.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/physcount_record.h"
#include "records/product_record.h"
#include "recpay_keys.h"
#include "run.h"
#include "screens.h"
#include "settingstyped.h"

namespace alerts_session_test {

constexpr int32_t Date(int month, int day = 15, int year = 2024) { return year * 10000 + month * 100 + day; }

// Codes in their stored form, their NUL included.
std::string PartyCode(const char* code) {
  char key[kCustVendCodeChars + 1] = {};
  CustVendCodeForm(key, code);
  return std::string(key, sizeof key);
}
std::string ItemCode(const char* code) {
  char key[kItemCodeChars + 1] = {};
  ItemCodeForm(key, code);
  return std::string(key, sizeof key);
}
// The stored form as text, without its NUL.
std::string Text(const std::string& stored) { return stored.c_str(); }

// An account number in its stored form.
std::string Acct(const char* number) {
  char key[kAccountNumberSize] = {};
  AcctNumberPut(key, number);
  return key;
}

// A date as typed on the screens (MMDDYY).
std::string TypedDate(int32_t date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", date / 100 % 100, date % 100, date / 10000 % 100);
  return text;
}

// A company made as File > New makes it on 15 March 2024, March its current
// period, the on-line ledger on; cash 1010, receivables 1100, inventory
// 1200, payables 2100, sales 4100 (returns 4200) and cost of sales 5100
// typed on the account and interface screens; terms N30, tax STAX (0 % on
// 2300) and the service S1 at 100.00.
class AlertsSessionTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(Date(3));
    filenew::Made(dir_, "Alerts Test Company");
    if (HasFatalFailure()) return;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    settingstyped::CurrentPeriod(3);
    mastertyped::Accounts({{"1010", "Cash", "A"},
                           {"1100", "Receivables", "A"},
                           {"1200", "Inventory", "A"},
                           {"2100", "Payables", "L"},
                           {"2300", "Sales tax", "L"},
                           {"4100", "Sales", "R"},
                           {"4200", "Sales returns", "R"},
                           {"5100", "Cost of sales", "E"}});
    mastertyped::BankAccount("1010", 1);
    settingstyped::Interface({{kIfaceCash, "1010"},
                              {kIfaceReceivables, "1100"},
                              {kIfacePayables, "2100"},
                              {kIfaceInventory, "1200"},
                              {kIfaceCostOfSales, "5100"},
                              {kIfaceSales, "4100"},
                              {kIfaceSalesReturns, "4200"}});
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
    if (HasFatalFailure()) return;
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Tax("STAX", "2300", "0");
    mastertyped::Service("S1", {{kServFieldDescription, "Service S1"}, {kServFieldPrice, "100"}});
    if (HasFatalFailure()) return;
    ASSERT_EQ(alerts_.Open(dir_.c_str(), true), 0);
    session_.SetContext(alerts_.Handle(), Date(3));
  }
  void TearDown() override {
    NxFaultClear();
    session_.Close();
    alerts_.Close();
    // What the typing saved keeps the books; a test that plants another
    // program's state says so.
    if (!HasFatalFailure() && !outsideState_) EXPECT_BOOKS_AGREE(dir_);
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }

  static AlertRuleRec Rule(int32_t code, int32_t selector, const char* threshold = "0", const char* from = "",
                           const char* to = "") {
    AlertRuleRec r{};
    std::snprintf(r.name, sizeof r.name, "rule %d", code);
    r.condition = code;
    r.rangeSelector = selector;
    std::snprintf(r.threshold, sizeof r.threshold, "%s", threshold);
    std::snprintf(r.rangeFrom, sizeof r.rangeFrom, "%s", from);
    std::snprintf(r.rangeTo, sizeof r.rangeTo, "%s", to);
    return r;
  }
  bool Check(AlertRuleRec rule) { return session_.CheckRule(&rule, 0); }

  std::vector<AlertRec> Alerts() {
    std::vector<AlertRec> out;
    char key[256] = {};
    AlertRec rec{};
    NxSetDefaults(alerts_.Handle(), 0, -1);
    for (int st = NxRead(nx::kOpGetFirst, alerts_.Handle(), key, &rec, sizeof rec); st == 0;
         st = NxRead(nx::kOpGetNext, alerts_.Handle(), key, &rec, sizeof rec))
      out.push_back(rec);
    return out;
  }
  // The alert file emptied between checks through the alert table's own
  // routines.
  void ClearAlerts() {
    AlertRec rec{};
    while (alerts_.GetFirst(&rec, sizeof rec) == 0) ASSERT_EQ(alerts_.Delete(), 0);
  }
  static double At(const AlertRec& a, int offset) {
    double v;
    std::memcpy(&v, a.data + offset, sizeof v);
    return v;
  }
  static int32_t IntAt(const AlertRec& a, int offset) {
    int32_t v;
    std::memcpy(&v, a.data + offset, sizeof v);
    return v;
  }
  static std::string TextAt(const AlertRec& a, int offset, int size) {
    return std::string(reinterpret_cast<const char*>(a.data) + offset,
                       strnlen(reinterpret_cast<const char*>(a.data) + offset, size_t(size)));
  }
  static std::string Key(const AlertRec& a, int size) { return std::string(a.entityKey, size_t(size)); }

  // ---- Records made as a user makes them ----

  // Detail accounts of level 1 typed on the account screen: number and the
  // letter of its type.
  static void Accounts(std::vector<std::pair<const char*, const char*>> accounts) {
    std::vector<mastertyped::DetailAccount> rows;
    for (auto [number, type] : accounts) rows.push_back({number, number, type});
    mastertyped::Accounts(rows);
  }
  // A journal entry saved and posted at once on the working date.
  static void Journal(std::vector<build::GLLine> lines) {
    EscRecorder boxes;
    glsave::Save({.journal = "GJ", .date = Date(3), .lines = std::move(lines), .posted = kGLPosted});
    EXPECT_FALSE(::testing::Test::HasFailure()) << boxes.All();
  }
  // A customer or vendor typed on its screen: named after its code, on terms
  // N30 and tax STAX, its control account (the interface's when blank), its
  // credit limit and (customers) its salesperson when given.
  static TagCustVend Party(bool customer, const char* code, const char* credit = "", const char* account = "",
                           const char* salesperson = "") {
    std::vector<mastertyped::Typed> typed = {
        {kCVFieldName, code},
        {customer ? kCFieldControlAcct : kVFieldControlAcct, *account ? account : customer ? "1100" : "2100"},
        {customer ? kCFieldTax : kVFieldTax, "STAX"},
        {customer ? kCFieldTerms : kVFieldTerms, "N30"}};
    if (*credit) typed.push_back({customer ? kCFieldCreditLimit : kVFieldCreditLimit, credit});
    if (*salesperson) typed.push_back({kCFieldSalesPerson, salesperson});
    return mastertyped::Party(customer, code, typed);
  }
  // The beginning balance of the party on file entered with F7 on its
  // screen: one invoice of the amount, dated and due as given. The party as
  // stored.
  static TagCustVend Balance(bool customer, const char* code, const char* invoice, double amount, int32_t date,
                             int32_t due) {
    char money[32];
    std::snprintf(money, sizeof money, "%.2f", amount);
    HookRecorder typed(std::string("\"") + code + "\" Enter F7 \"" + invoice + "\" Enter Enter \"" +
                       TypedDate(date) + "\" Enter Enter \"" + TypedDate(due) + "\" Enter \"" + money +
                       "\" Enter Enter F10 Esc");
    CustVendScreen screen(customer);
    screen.Run(nullptr);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    char key[sizeof(TagCustVend::code)] = {};
    CustVendCodeForm(key, code);
    return ReadBack<TagCustVend>(customer ? kCustomerFile : kVendorFile, key, sizeof key);
  }
  // An invoice (receivables) or one from a vendor (payables) typed on the
  // transactions screen and saved: its open item is not posted.
  static void OpenInvoice(bool receivables, const char* party, const char* invoice, double amount, int32_t date,
                          int32_t due) {
    const std::string dated = TypedDate(date), dueOn = TypedDate(due);
    // Dated in the current period: the user moves it there and back.
    const int month = date / 100 % 100;
    if (month != 3) settingstyped::CurrentPeriod(month);
    recpaykeys::Enter({.receivables = receivables,
                       .party = party,
                       .invoice = invoice,
                       .amount = amount,
                       .date = dated.c_str(),
                       .due = dueOn.c_str(),
                       .discountDate = dated.c_str(),
                       .account = receivables ? "4100" : "5100"});
    if (month != 3) settingstyped::CurrentPeriod(3);
  }
  // A salesperson typed on its screen: code, name and the text below it.
  static void SalesPerson(const char* code, const char* name, const char* text) {
    HookRecorder typed(std::string("\"") + code + "\" Enter \"" + name + "\" Enter \"" + text + "\" F10 Esc");
    SalesPersonScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
  // A product typed on its screen, its reorder level when not 0, and a
  // beginning balance (F7) of onHand buying units at 1.00 each.
  static TagProduct Product(const char* code, double onHand = 0, int32_t reorder = 0,
                            std::vector<mastertyped::Typed> fields = {}) {
    fields.push_back({kProdFieldDescription, code});
    if (reorder) fields.push_back({kProdFieldMinimum, std::to_string(reorder)});
    TagProduct p = mastertyped::Product(code, fields);
    if (onHand > 0) p = mastertyped::Stock(code, Amount(onHand).c_str(), "1.00");
    return p;
  }
  static std::string Amount(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  // A document of the kind typed on its window for the party and saved
  // (not posted): dated, its rows' keys (dockeys::Row). The header as
  // stored.
  static TagBiPoHeader Document(int kind, const char* party, int32_t date, const std::string& rows) {
    const int headerFile = DocKindInfoOf(kind)->headerFile;
    const size_t before = All<TagBiPoHeader>(headerFile).size();
    // An invoice is dated in the current period: the user moves it there
    // and back.
    const int month = date / 100 % 100;
    const bool moved = kind == kDocInvoice && month != 3;
    if (moved) settingstyped::CurrentPeriod(month);
    dockeys::DocKeys keys("Enter \"" + TypedDate(date) + "\" Enter \"" + party + "\" Enter F10 " + rows +
                          " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
    const std::vector<TagBiPoHeader> stored = All<TagBiPoHeader>(headerFile);
    EXPECT_EQ(stored.size(), before + 1) << keys.All();
    if (moved) settingstyped::CurrentPeriod(3);
    return stored.empty() ? TagBiPoHeader{} : stored.back();
  }
  static std::vector<TagBiPoDetail> LinesOf(int kind, const TagBiPoHeader& h) {
    std::vector<TagBiPoDetail> out;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(DocKindInfoOf(kind)->lineFile))
      if (std::memcmp(l.DocNumber, h.docNumber, sizeof h.docNumber) == 0) out.push_back(l);
    return out;
  }
  // Units of the product sold on an invoice of the customer saved, not
  // posted: they are committed.
  static TagBiPoHeader Sold(const char* customer, const char* item, double qty, int32_t date = Date(3)) {
    return Document(kDocInvoice, customer, date, dockeys::Row(item, qty));
  }
  // A purchase order of the vendor for the units, saved.
  static TagBiPoHeader Ordered(const char* vendor, const char* item, double qty, int32_t date = Date(3)) {
    return Document(kDocPurchaseOrder, vendor, date, dockeys::Row(item, qty));
  }
  // The product's last sale, as only the posting of another program or an
  // older file leaves it.
  static void LastSale(const char* code, int32_t date) {
    FileHandle h = company::Opened(kProductFile);
    char key[sizeof(TagProduct::code)] = {};
    ItemCodeForm(key, code);
    TagProduct p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
    p.lastSaleDate = date;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
  }

  // A product whose stock may go below zero (type Negative): what is sold
  // is shipped with none on hand.
  static TagProduct ShortProduct(const char* code, double onHand = 0) {
    const TagProduct p = Product(code, onHand, 0, {{kProdFieldType, "G"}});
    EXPECT_EQ(p.productType, kProdTypeNegative);
    return p;
  }
  // C1 sold one P1 with none on hand: one short.
  static void SoldShort() {
    Party(true, "C1");
    ShortProduct("P1");
    Sold("C1", "P1", 1);
  }
  // The stored invoice marked posted, as the posting of another program
  // leaves it: no run of this system does.
  static void MarkedPosted(TagBiPoHeader* h) {
    FileHandle headers = company::Opened(kDocInvoiceHeaderFile);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, h, kBiPoHeaderKeySize);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, headers.get(), key, h, sizeof *h), 0);
    h->posted = 'Y';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, headers.get(), nullptr, h, sizeof *h), 0);
  }

  AlertsAlertTable alerts_;
  AlertsSession session_;
  EscRecorder recorder_;
  bool outsideState_ = false;
};

// ---- One row per condition ----------------------------------------------------------------

TEST_F(AlertsSessionTest, CustomerBalancesCreditAndLatestInvoice) {
  SalesPerson("SP", "Sam", "North");
  Party(true, "C1", "1000", "", "SP");
  Party(true, "C2", "1000");
  // Posted: beginning balances, not yet due; C2's too recent for the days.
  ASSERT_DOUBLE_EQ(Balance(true, "C1", "B1", 800, Date(1, 5), Date(4, 30)).balance, 800);
  ASSERT_DOUBLE_EQ(Balance(true, "C2", "B2", 500, Date(3, 1), Date(4, 30)).balance, 500);
  OpenInvoice(true, "C1", "501", 300, Date(1, 10), Date(2, 10));

  struct Case {
    int32_t code;
    const char* threshold;
    double withUnposted;
  };
  // C1: 800 posted, 300 unposted; C2 500 posted.
  const Case cases[] = {{852481, "1000", 1100}, {852482, "0", 1100}, {852483, "30", 1100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ClearAlerts();
    ASSERT_TRUE(Check(Rule(c.code, 513, c.threshold))) << recorder_.All();
    std::vector<AlertRec> got = Alerts();
    ASSERT_EQ(got.size(), 1u);
    const AlertRec& a = got[0];
    int32_t code;
    std::memcpy(&code, a.condition, 4);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Key(a, 11), PartyCode("C1"));
    EXPECT_DOUBLE_EQ(At(a, 181), 1000);
    EXPECT_DOUBLE_EQ(At(a, 189), 800);
    EXPECT_DOUBLE_EQ(At(a, 197), c.withUnposted);
    EXPECT_DOUBLE_EQ(At(a, 205), 300);  // due 02/10: past due on 03/15
    EXPECT_DOUBLE_EQ(At(a, 213), 800);
    EXPECT_EQ(IntAt(a, 221), Date(1, 10));
    EXPECT_DOUBLE_EQ(At(a, 225), 300);
    char person[kSalesPersonCodeChars + 1] = {};
    SalesPersonCodeForm(person, "SP");
    EXPECT_EQ(TextAt(a, 93, 6), person);
    EXPECT_EQ(TextAt(a, 99, 41), "Sam");
    EXPECT_EQ(TextAt(a, 140, 41), "North");
  }
  // Just missing: the threshold equal to the balance, the latest invoice 65 days old.
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(852481, 513, "1100")));
  ASSERT_TRUE(Check(Rule(852483, 513, "65")));
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(AlertsSessionTest, OldOpenInvoicesOfCustomersAndVendors) {
  Party(true, "C1");
  Party(false, "V1");
  for (bool receivables : {true, false}) {
    const char* code = receivables ? "C1" : "V1";
    OpenInvoice(receivables, code, "OLD", 40, Date(1, 5), Date(1, 20));
    OpenInvoice(receivables, code, "NEW", 60, Date(3, 1), Date(3, 10));
  }
  struct Case {
    int32_t code;
    int32_t selector;
    const char* party;
    int docAt;
  };
  for (const Case& c : {Case{328196, 513, "C1", 233}, Case{66307, 769, "V1", 145}}) {
    SCOPED_TRACE(c.code);
    ClearAlerts();
    ASSERT_TRUE(Check(Rule(c.code, c.selector, "30"))) << recorder_.All();
    std::vector<AlertRec> got = Alerts();
    ASSERT_EQ(got.size(), 1u);
    // The invoice number as its open item keeps it.
    std::string old;
    for (const TagOpenInvoice& item : All<TagOpenInvoice>(c.code == 328196 ? kOIFileReceivables : kOIFilePayables))
      if (std::string(item.invoiceNumber).find("OLD") != std::string::npos)
        old = std::string(item.invoiceNumber, sizeof item.invoiceNumber);
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(Key(got[0], 22), PartyCode(c.party) + old);
    EXPECT_EQ(TextAt(got[0], c.docAt, 11), Text(old));
    EXPECT_EQ(IntAt(got[0], c.docAt + 16), Date(1, 20));
    EXPECT_DOUBLE_EQ(At(got[0], c.code == 328196 ? 261 : 165), 40);
  }
}

TEST_F(AlertsSessionTest, BackOrderedLinesOfUnpostedInvoicesAndBackOrders) {
  Party(true, "C1");
  Product("P1", 100, 0, {{kProdFieldSellFraction, "12"}});
  Product("P2", 10);
  Product("P3", 10);
  // P1, sold by twelve: 5.7 ordered (5 twelves and 7), 3 shipped; P2 shipped
  // whole (nothing owed: no alert).
  const std::string owed = "\"P1\" Enter Enter " + dockeys::Typed("5.7") + " Enter " + dockeys::Typed("3") + " End ";
  const TagBiPoHeader inv = Document(kDocInvoice, "C1", Date(3, 2), owed + dockeys::Row("P2", 1));
  const std::vector<TagBiPoDetail> invLines = LinesOf(kDocInvoice, inv);
  ASSERT_EQ(invLines.size(), 2u);
  // A posted invoice of the customer is not looked at; the back order the
  // back-order list makes of its owed line is.
  const std::string third = "\"P3\" Enter Enter " + dockeys::Typed("6") + " Enter " + dockeys::Typed("4") + " End ";
  TagBiPoHeader posted = Document(kDocInvoice, "C1", Date(2, 2), third);
  MarkedPosted(&posted);
  outsideState_ = true;
  {
    FileHandle headers = company::Opened(kDocInvoiceHeaderFile), lines = company::Opened(kDocInvoiceLineFile),
               orders = company::Opened(kBackOrderFile);
    int made = 0;
    ASSERT_EQ(BackOrdersMake(headers.get(), lines.get(), orders.get(), &made), 0);
    ASSERT_EQ(made, 1);
  }

  ASSERT_TRUE(Check(Rule(66053, 513))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 2u);
  const AlertRec& line = got[0];
  EXPECT_EQ(Key(line, 37), PartyCode("C1") + std::string(invLines[0].DocNumber, 11) +
                               std::string(invLines[0].ItemCode, 15));
  EXPECT_EQ(IntAt(line, 245), Date(3, 2));
  // As the screen shows them: 67 units are 5.07 twelves.
  EXPECT_DOUBLE_EQ(invLines[0].QtyOrdered, 67);
  EXPECT_DOUBLE_EQ(At(line, 319), 5.07);
  EXPECT_DOUBLE_EQ(At(line, 327), 3);
  EXPECT_DOUBLE_EQ(At(line, 335), 2.07);
  const AlertRec& order = got[1];
  EXPECT_EQ(TextAt(order, 233, 11), std::string(posted.docNumber, strnlen(posted.docNumber, 11)));
  EXPECT_EQ(TextAt(order, 273, 15), Text(ItemCode("P3")));
  EXPECT_EQ(TextAt(order, 288, 31), "P3");
  EXPECT_EQ(IntAt(order, 245), Date(2, 2));
  EXPECT_DOUBLE_EQ(At(order, 335), 2);
}

TEST_F(AlertsSessionTest, VendorBalancesAndOldPurchaseLines) {
  Party(false, "V1", "900");
  Party(false, "V2", "900");
  ASSERT_DOUBLE_EQ(Balance(false, "V1", "B1", 700, Date(3, 1), Date(4, 30)).balance, 700);
  ASSERT_DOUBLE_EQ(Balance(false, "V2", "B2", 100, Date(3, 1), Date(4, 30)).balance, 100);
  OpenInvoice(false, "V1", "77", 250, Date(2, 1), Date(4, 1));
  Product("P1");
  Product("P2");
  const TagBiPoHeader old = Ordered("V1", "P1", 4, Date(1, 2));
  Ordered("V1", "P2", 1, Date(3, 10));

  for (int32_t code : {66305, 66306}) {
    SCOPED_TRACE(code);
    ClearAlerts();
    ASSERT_TRUE(Check(Rule(code, 769, "900"))) << recorder_.All();
    std::vector<AlertRec> got = Alerts();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Key(got[0], 11), PartyCode("V1"));
    EXPECT_DOUBLE_EQ(At(got[0], 93), 900);
    EXPECT_DOUBLE_EQ(At(got[0], 101), 700);
    EXPECT_DOUBLE_EQ(At(got[0], 109), 950);
    EXPECT_DOUBLE_EQ(At(got[0], 125), 950);  // the beginning balance and 77, not yet due
  }
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(66308, 769, "30"))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocPurchaseOrder, old);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Key(got[0], 37), PartyCode("V1") + std::string(lines[0].DocNumber, 11) +
                                 std::string(lines[0].ItemCode, 15));
  EXPECT_EQ(IntAt(got[0], 157), Date(1, 2));
  EXPECT_DOUBLE_EQ(At(got[0], 219), 4);
  EXPECT_DOUBLE_EQ(At(got[0], 235), 4);
}

TEST_F(AlertsSessionTest, ProductConditions) {
  Party(false, "V1");
  Party(true, "C1");
  // Bought by twelve: one box on hand. 7 available, reorder 10.
  Product("P1", 1, 10, {{kProdFieldBuyFraction, "12"}, {kProdFieldVendor1, "V1"}});
  Sold("C1", "P1", 5);
  Ordered("V1", "P1", 2);  // two of twelve
  LastSale("P1", Date(1, 5));
  Product("P2", 10, 10);  // just at the reorder level
  LastSale("P2", Date(3, 1));
  // A non-inventory product sold: nothing to hold, never short (the screen
  // keeps the type of a product that holds stock).
  const TagProduct p3 = Product("P3", 0, 0, {{kProdFieldType, "I"}});
  ASSERT_EQ(p3.productType, kProdTypeNonInventory);
  Sold("C1", "P3", 3);
  ShortProduct("P4", 24);
  Sold("C1", "P4", 48);
  {
    // An older file's product without a selling factor: it counts as 1.
    FileHandle h = company::Opened(kProductFile);
    char key[sizeof(TagProduct::code)] = {};
    ItemCodeForm(key, "P4");
    TagProduct p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
    p.sellFraction = 0;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
  }

  struct Case {
    int32_t code;
    const char* threshold;
    std::vector<const char*> hits;
  };
  const Case cases[] = {
      {852993, "0", {"P1"}},
      {852994, "9", {"P2"}},
      {852995, "0", {"P4"}},
      {852996, "30", {"P1"}},
      {852997, "30", {"P2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ClearAlerts();
    ASSERT_TRUE(Check(Rule(c.code, 1025, c.threshold))) << recorder_.All();
    std::vector<std::string> got;
    for (const AlertRec& a : Alerts()) got.push_back(TextAt(a, 0, 15));
    std::vector<std::string> want;
    for (const char* h : c.hits) want.push_back(Text(ItemCode(h)));
    EXPECT_EQ(got, want);
  }
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(852993, 1025)));
  const AlertRec a = Alerts().at(0);
  EXPECT_EQ(Key(a, 15), ItemCode("P1"));
  EXPECT_DOUBLE_EQ(At(a, 54), 7.0);
  EXPECT_DOUBLE_EQ(At(a, 62), 10);
  EXPECT_DOUBLE_EQ(At(a, 78), 2);
  EXPECT_EQ(IntAt(a, 46), Date(1, 5));
  EXPECT_EQ(TextAt(a, 86, 11), Text(PartyCode("V1")));
  EXPECT_EQ(TextAt(a, 97, 41), "V1");
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(852995, 1025, "0", "P4", "P4")));
  EXPECT_DOUBLE_EQ(At(Alerts().at(0), 54), -24);
}

TEST_F(AlertsSessionTest, OldPurchaseLinesOfAProduct) {
  Party(false, "V1");
  Product("P1");
  const TagBiPoHeader po = Ordered("V1", "P1", 3, Date(1, 2));
  const std::vector<TagBiPoDetail> lines = LinesOf(kDocPurchaseOrder, po);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(Check(Rule(66566, 1025, "10"))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Key(got[0], 26), ItemCode("P1") + std::string(lines[0].DocNumber, 11));
  EXPECT_EQ(IntAt(got[0], 190), Date(1, 2));
  EXPECT_DOUBLE_EQ(At(got[0], 194), 3);
  EXPECT_DOUBLE_EQ(At(got[0], 210), 3);
  // Within the days: nothing.
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(66566, 1025, "90")));
  EXPECT_TRUE(Alerts().empty());
}

// ---- Accounts and the projection -----------------------------------------------------------

// The account numbers of the alerts, with their first amount.
std::vector<std::pair<std::string, double>> AccountHits(const std::vector<AlertRec>& alerts) {
  std::vector<std::pair<std::string, double>> out;
  for (const AlertRec& a : alerts) {
    std::string number(reinterpret_cast<const char*>(a.data), strnlen(reinterpret_cast<const char*>(a.data), 11));
    while (!number.empty() && number.back() == ' ') number.pop_back();
    double amount;
    std::memcpy(&amount, a.data + 37, sizeof amount);
    out.emplace_back(number, amount);
  }
  return out;
}

TEST_F(AlertsSessionTest, ProjectedBalanceAboveAndBelow) {
  Party(true, "C1");
  Balance(true, "C1", "B1", 900, Date(3, 1), Date(4, 30));  // 900.00 on 1100, against D
  // 1010 ends on the credit side: normalised to 40.
  Journal({{"5100", kGLSideDebit, 40}, {"1010", kGLSideCredit, 40}});
  Document(kDocInvoice, "C1", Date(2), dockeys::Row("S1", 1));
  ASSERT_TRUE(Check(Rule(65793, 257, "950"))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Key(got[0], 11), Acct("1100") + std::string(1, '\0'));
  EXPECT_DOUBLE_EQ(At(got[0], 37), 1000);
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(65794, 257, "50")));
  using Hits = std::vector<std::pair<std::string, double>>;
  EXPECT_EQ(AccountHits(Alerts()),
            (Hits{{"1010", 40}, {"1200", 0}, {"2100", 0}, {"2300", 0}, {"4200", 0}, {"5100", 40}}));
  // A negative threshold counts as 0: every positive balance is above it.
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(65793, 257, "-5")));
  EXPECT_EQ(AccountHits(Alerts()), (Hits{{"1010", 40}, {"1100", 1000}, {"4100", 100}, {"5100", 40}, {"D", 900}}));
}

TEST_F(AlertsSessionTest, AProductTableThatCannotBeWrittenMakesTheRuleFalse) {
  Party(true, "C1");
  Balance(true, "C1", "B1", 900, Date(3, 1), Date(4, 30));
  Product("P1", 0, 0, {{kProdFieldPrice, "100"}});
  mastertyped::Stock("P1", "1", "6.00");
  Sold("C1", "P1", 1);
  NxFaultSet(kProductTableFileName, nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_FALSE(Check(Rule(65793, 257, "950")));
  EXPECT_TRUE(Alerts().empty());
  EXPECT_FALSE(session_.Projection().Exists());
  // The next rule builds it again.
  NxFaultClear();
  EXPECT_TRUE(Check(Rule(65793, 257, "950")));
  EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(AlertsSessionTest, CountsUnderCustomerDepartmentsPostWithoutAQuestion) {
  Product("P1");
  mastertyped::Stock("P1", "10", "60.00");
  // The count comes from the counting program.
  TagPhysCount count{};
  ItemCodeForm(count.ProductCode, "P1");
  count.Counted = 8;
  Insert(kPhysicalCountFile, count);
  // Departments of customers: the bases of cost of sales, sales and returns
  // are general accounts.
  mastertyped::Chart({{.number = "4000", .type = "R", .cls = "G"},
                      {.number = "4050", .type = "R", .cls = "G"},
                      {.number = "5000", .type = "E", .cls = "G"}});
  {
    ScreenRecorder keys("\"C\" Enter Enter Enter Enter Enter \"5000\" Enter \"4000\" Enter \"4050\" F10");
    EditInterface();
    InterfacePref iface{};
    ASSERT_EQ(PrefRead(0, &iface), 0);
    ASSERT_EQ(iface.departmentMode, 'C') << keys.All();
  }
  ASSERT_TRUE(Check(Rule(65793, 257, "100", "5000", "5000"))) << recorder_.All();
  // Two short at 60.00, on the interface account.
  ASSERT_TRUE(session_.Projection().Exists());
  EXPECT_DOUBLE_EQ(session_.Projection().Find(Acct("5000").c_str())->balance, 120);
  // A general account raises no alert of its own.
  EXPECT_TRUE(Alerts().empty());
  EXPECT_TRUE(recorder_.All().empty()) << recorder_.All();
}

TEST_F(AlertsSessionTest, EachSessionSeesItsOwnProjection) {
  Party(true, "C1");
  Balance(true, "C1", "B1", 900, Date(3, 1), Date(4, 30));
  Document(kDocInvoice, "C1", Date(4), dockeys::Row("S1", 1));
  AlertsSession march, may;
  march.SetContext(alerts_.Handle(), Date(3));
  may.SetContext(alerts_.Handle(), Date(5));
  AlertRuleRec rule = Rule(65793, 257, "0", "1100", "1100");
  ASSERT_TRUE(march.CheckRule(&rule, 0));
  ASSERT_TRUE(may.CheckRule(&rule, 0));
  EXPECT_EQ(march.PeriodNumber(), 3);
  EXPECT_EQ(may.PeriodNumber(), 5);
  ASSERT_TRUE(march.Projection().Exists());
  EXPECT_DOUBLE_EQ(march.Projection().Find(Acct("1100").c_str())->balance, 900);
  march.Close();
  ASSERT_TRUE(may.Projection().Exists());
  EXPECT_DOUBLE_EQ(may.Projection().Find(Acct("1100").c_str())->balance, 1000);
  // A new date: a new projection.
  may.SetContext(alerts_.Handle(), Date(3));
  ASSERT_TRUE(may.CheckRule(&rule, 0));
  EXPECT_DOUBLE_EQ(may.Projection().Find(Acct("1100").c_str())->balance, 900);
  may.Close();
}

TEST_F(AlertsSessionTest, BudgetRules) {
  Accounts({{"5200", "E"}});
  Journal({{"5100", kGLSideDebit, 300}, {"5200", kGLSideDebit, 50}, {"1010", kGLSideCredit, 350}});
  {
    // The budget: the second set of history amounts (Shift+F3), periods 1 to 3.
    fieldtypist::Typist keys("\"5100\" Enter Shift+F3", {{15, "\"100\""}, {16, "\"100\""}, {17, "\"200\""}}, "F10 Esc");
    AccountScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, "5100");
    const TagAccount a = ReadBack<TagAccount>(kAcctFile, key, sizeof key);
    ASSERT_DOUBLE_EQ(a.historyAmounts2[2], 200) << keys.All();
    ASSERT_DOUBLE_EQ(a.periodAmounts[2], 300);
  }
  struct Case {
    int32_t code;
    bool hit;
    double amount1, amount2;
  };
  const Case cases[] = {
      {65795, true, 300, 200}, {65796, false, 0, 0}, {65797, false, 0, 0}, {65798, true, 300, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ClearAlerts();
    ASSERT_TRUE(Check(Rule(c.code, 257))) << recorder_.All();
    std::vector<AlertRec> got = Alerts();
    ASSERT_EQ(got.size(), c.hit ? 1u : 0u);
    if (!c.hit) continue;
    EXPECT_EQ(TextAt(got[0], 0, 11), Acct("5100"));
    EXPECT_DOUBLE_EQ(At(got[0], 37), c.amount1);
    EXPECT_DOUBLE_EQ(At(got[0], 45), c.amount2);
  }
  // As of next year's period, or of a date in no period: nothing.
  for (int32_t asOf : {Date(2, 15, 2025), Date(6, 15, 2030)}) {
    SCOPED_TRACE(asOf);
    ClearAlerts();
    AlertsSession later;
    later.SetContext(alerts_.Handle(), asOf);
    for (int32_t code : {65795, 65796, 65797, 65798}) {
      AlertRuleRec rule = Rule(code, 257);
      EXPECT_TRUE(later.CheckRule(&rule, 0));
    }
    EXPECT_TRUE(Alerts().empty());
  }
}

TEST_F(AlertsSessionTest, PartyTotalsCountASharedAccountOnce) {
  Accounts({{"1150", "A"}});
  Party(true, "C1", "", "1150");
  Party(true, "C2", "", "1150");
  Party(true, "C3", "", "1150");
  Balance(true, "C1", "B1", 100, Date(3, 1), Date(4, 30));
  Balance(true, "C2", "B2", 50, Date(3, 1), Date(4, 30));
  Journal({{"1150", kGLSideDebit, 50}, {"4100", kGLSideCredit, 50}});
  {
    // An older file's customer on an account no longer in the chart: not counted.
    FileHandle h = company::Opened(kCustomerFile);
    char key[sizeof(TagCustVend::code)] = {};
    CustVendCodeForm(key, "C3");
    TagCustVend c{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &c, sizeof c), 0);
    AcctNumberPut(c.controlAccount, "1999");
    c.balance = 25;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &c, sizeof c), 0);
    outsideState_ = true;
  }
  ASSERT_TRUE(Check(Rule(65799, 257))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Key(got[0], 64), std::string(64, '\0'));
  EXPECT_DOUBLE_EQ(At(got[0], 53), 150);
  EXPECT_DOUBLE_EQ(At(got[0], 61), 200);

  Party(false, "V1");
  Balance(false, "V1", "B1", 70, Date(3, 1), Date(4, 30));
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(65800, 257)));
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(AlertsSessionTest, InventoryAndSides) {
  mastertyped::Chart({{.number = "1000", .type = "A", .cls = "G"}, {.number = "1050", .parent = "1000"}});
  Product("P1");
  mastertyped::Stock("P1", "10", "45.00");  // 450.00 on 1200
  Journal({{"1200", kGLSideDebit, 50}, {"1050", kGLSideDebit, 30}, {"4100", kGLSideCredit, 80}});
  ASSERT_TRUE(Check(Rule(65801, 257))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_DOUBLE_EQ(At(got[0], 53), 500);
  EXPECT_DOUBLE_EQ(At(got[0], 61), 450);

  {
    // A balance lost, as only a damaged file holds it: the sides differ.
    FileHandle h = company::Opened(kAcctFile);
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, "4100");
    TagAccount a{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &a, sizeof a), 0);
    a.balance = 0;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &a, sizeof a), 0);
    outsideState_ = true;
  }
  ClearAlerts();
  AlertRuleRec sides = Rule(65802, 258);
  ASSERT_TRUE(session_.CheckRule(&sides, 0));
  EXPECT_EQ(sides.rangeSelector, 257);
  got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  // The group account 1000 (30.00, its child's) takes no side.
  EXPECT_DOUBLE_EQ(At(got[0], 53), 450);
  EXPECT_DOUBLE_EQ(At(got[0], 61), 530);
}

// ---- Ranges, rules and failures -------------------------------------------------------------

TEST_F(AlertsSessionTest, RangesAndRulesNotCheckedHere) {
  Party(true, "C1");
  for (const char* code : {"P3", "P1", "P2"}) {
    ShortProduct(code);
    Sold("C1", code, 1);
  }
  auto hits = [&] {
    std::vector<std::string> out;
    for (const AlertRec& a : Alerts()) out.push_back(TextAt(a, 0, 2));
    return out;
  };
  // Blank bounds: the whole file in key order.
  ASSERT_TRUE(Check(Rule(852995, 1025)));
  EXPECT_EQ(hits(), (std::vector<std::string>{"P1", "P2", "P3"}));
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(852995, 1025, "0", "P2", "P2")));
  EXPECT_EQ(hits(), std::vector<std::string>{"P2"});
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(852995, 1025, "0", "P2")));
  EXPECT_EQ(hits(), (std::vector<std::string>{"P2", "P3"}));

  Journal({{"1010", kGLSideDebit, 100}, {"4100", kGLSideCredit, 100}});
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(65793, 258, "0", "1010")));
  EXPECT_TRUE(Alerts().empty());
  // Not checked here, an unknown entity, a selector outside the table or of
  // another entity: false, nothing written.
  EXPECT_FALSE(Check(Rule(852995 & ~0x10000, 1025)));
  EXPECT_FALSE(Check(Rule(0x10900 | 1, 1025)));
  EXPECT_FALSE(Check(Rule(852995, 1099)));
  EXPECT_FALSE(Check(Rule(852995, 513)));
  EXPECT_TRUE(Alerts().empty());
}

// Each selector walks a key path that begins with the field it compares.
TEST_F(AlertsSessionTest, EverySelectorWalksTheKeyOfItsField) {
  const std::pair<int, int> entities[] = {{kAlertEntityAccount, kAcctFile},
                                          {kAlertEntityCustomer, kCustomerFile},
                                          {kAlertEntityVendor, kVendorFile},
                                          {kAlertEntityProduct, kProductFile}};
  int checked = 0;
  for (auto [entity, file] : entities) {
    FileHandle h = company::Opened(file);
    for (int32_t selector = entity * 256; selector < entity * 256 + 256; ++selector) {
      const AlertsRange* range = AlertsRangeOf(selector);
      if (!range) continue;
      SCOPED_TRACE(selector);
      ++checked;
      EXPECT_EQ(range->entity, entity);
      nx::NxKeySpec segs[24]{};
      int16_t count = 0;
      ASSERT_EQ(NxKeyDef(h.get(), segs, range->keyPath, &count), 0);
      ASSERT_GT(count, 0);
      if (range->length == 0) continue;
      EXPECT_EQ(segs[0].position, range->offset + 1);
      EXPECT_EQ(segs[0].length, range->length);
    }
  }
  EXPECT_EQ(checked, 21);
  EXPECT_EQ(AlertsRangeOf(1031), nullptr);
  EXPECT_EQ(AlertsRangeOf(0), nullptr);
}

TEST_F(AlertsSessionTest, ASecondCheckUpdatesTheAlert) {
  SoldShort();
  ASSERT_TRUE(Check(Rule(852995, 1025)));
  ASSERT_TRUE(Check(Rule(852995, 1025)));
  EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(AlertsSessionTest, FailedAlertWritesAndReadsMakeTheCheckFalse) {
  SoldShort();
  NxFaultSet(kAlertsAlertFile, nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_FALSE(Check(Rule(852995, 1025)));
  NxFaultClear();
  NxFaultSet("ZORPROD.DB", nx::kFaultRead, 1, nx::kDiskFull);
  EXPECT_FALSE(Check(Rule(852995, 1025)));
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORPROD"));
  EXPECT_TRUE(Alerts().empty());
}

// ---- Through the C table ----------------------------------------------------------------------

TEST_F(AlertsSessionTest, TheCTableDrivesASession) {
  SoldShort();
  IAlertsSession* s = nullptr;
  ASSERT_EQ(AlertsCreateSession(&s), 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->entries->SetContext(s, alerts_.Handle(), Date(3)), 1);
  AlertRuleRec rule = Rule(852995, 1025);
  EXPECT_EQ(s->entries->CheckRule(s, &rule, 0), 1);
  EXPECT_EQ(s->entries->Close(s), 1);
  s->entries->Release(s);
  EXPECT_EQ(Alerts().size(), 1u);
  // The caller's alerts file stays open.
  EXPECT_EQ(NxSetDefaults(alerts_.Handle(), 0, -1), 0);
}

// ---- The outside program ----------------------------------------------------------------------

// Rules put in a folder of the alerts program's own, checked by the C program
// as a new user would run it.
TEST_F(AlertsSessionTest, TheCheckProgramTriesTheRulesOfAFolder) {
  SoldShort();
  Journal({{"1010", kGLSideDebit, 100}, {"2300", kGLSideCredit, 40}, {"4100", kGLSideCredit, 30},
           {"5100", kGLSideCredit, 30}});
  Balance(true, "C1", "B1", 800, Date(1, 5), Date(4, 30));
  OpenInvoice(true, "C1", "501", 300, Date(1, 10), Date(2, 10));
  const std::string prog = corefiles::ProgDir(), folder = dir_ + "/alerts";
  std::filesystem::create_directories(dir_ + "/prog/ZOR4BASE");
  std::filesystem::create_directories(folder);
  for (const char* f : {"WZORRSC1.DAT", "WZORRSC2.DAT"})
    ASSERT_EQ(NxCopy((prog + "/ZOR4BASE/" + f).c_str(), (dir_ + "/prog/ZOR4BASE/" + f).c_str()), 0);
  {
    AlertsRuleTable rules;
    ASSERT_EQ(rules.Open(folder.c_str(), true), 0);
    for (AlertRuleRec r :
         {Rule(852995, 1025), Rule(65793, 257, "50"), Rule(132360, 1025), Rule(852481, 513, "1000")}) {
      ASSERT_EQ(rules.RuleInsert(&r), 0);
    }
  }
  testrun::Result r = testrun::Run({prog + "/alertcheck", dir_ + "/prog", dir_, folder, "20240315"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "rule rule 132360 132360 false\n"
            "rule rule 65793 65793 checked\n"
            "rule rule 852481 852481 checked\n"
            "rule rule 852995 852995 checked\n"
            "alert 65793 1010\n"
            "alert 65793 1100\n"
            "alert 65793 4100\n"
            "alert 65793 D\n"
            "alert 852481 C1\n"
            "alert 852995 P1\n");
  // A folder the alerts file cannot be made in; one without rules, as every
  // folder is until the alerts program has saved some.
  r = testrun::Run({prog + "/alertcheck", dir_ + "/prog", dir_, dir_ + "/none", "20240315"});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_NE(r.err.find("cannot be opened or made"), std::string::npos) << r.err;
  std::filesystem::create_directories(dir_ + "/norules");
  r = testrun::Run({prog + "/alertcheck", dir_ + "/prog", dir_, dir_ + "/norules", "20240315"});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_NE(r.err.find("holds no rule file (KYBCARUL.DB)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("does not make alert rules"), std::string::npos) << r.err;
  EXPECT_EQ(testrun::Run({prog + "/alertcheck", dir_ + "/prog"}).exitCode, 1);
}

// A company folder that lacks the files a rule reads, as a damaged one does.
class AlertsMissingFile : public ledgertest::LedgerFolder {};

TEST_F(AlertsMissingFile, AFileThatDoesNotOpenMakesTheCheckFalse) {
  Create({kCustomerFile});
  AlertsAlertTable alerts;
  ASSERT_EQ(alerts.Open(dir_.c_str(), true), 0);
  IAlertsSession* s = nullptr;
  ASSERT_EQ(AlertsCreateSession(&s), 0);
  s->entries->SetContext(s, alerts.Handle(), Date(3));
  AlertRuleRec rule{};
  rule.condition = 852481;
  rule.rangeSelector = 513;
  EXPECT_EQ(s->entries->CheckRule(s, &rule, 0), 0);
  s->entries->Release(s);
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORSPER"));
}

}  // namespace alerts_session_test
