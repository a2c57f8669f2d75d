// The alerts session: every condition over a small company, ranges and
// selectors, the projection account rules see (each session its own), and
// failures that make a check false instead of a partial answer.
#include "core/codekeys.h"
#include "links/alerts_session.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ledgerfolder.h"
#include "links/product_table.h"
#include "records/backorder_record.h"
#include "core/prefread.h"
#include "records/interfacepref_record.h"
#include "records/physcount_record.h"
#include "records/periodspref_record.h"
#include "records/product_record.h"
#include "records/salesperson_record.h"
#include "run.h"

namespace alerts_session_test {

using ledgertest::LedgerFolder;
using ledgertest::Pad;

constexpr int32_t Date(int month, int day = 15, int year = 2024) { return year * 10000 + month * 100 + day; }

std::string Padded(const char* code, int width) {
  std::string s(code);
  s.resize(size_t(width), ' ');
  return s;
}

class AlertsSessionTest : public LedgerFolder {
 protected:
  void SetUp() override {
    LedgerFolder::SetUp();
    if (HasFatalFailure()) return;
    Create({kProductFile, kServiceFile, kCustomerFile, kVendorFile, kSalesPersonFile, kRecHeaderFile, kRecLineFile,
            kPayHeaderFile, kPayLineFile, kAssemblyHeaderFile, kAssemblyLineFile, kPhysicalCountFile,
            kDocInvoiceHeaderFile, kDocInvoiceLineFile, kDocReceivingHeaderFile, kDocReceivingLineFile,
            kCashHeaderFile, kCashLineFile, kOIFileReceivables, kOIHdrFileReceivables, kOIFilePayables,
            kOIHdrFilePayables, kBackOrderFile, kDocOrderHeaderFile, kDocOrderLineFile});
    SystemPref(false, false, 'A');
    PeriodsRec periods{};
    std::memcpy(periods.key, kPrefKeyPeriods, sizeof periods.key);
    periods.periodCount = 12;
    for (int i = 0; i < 12; ++i)
      for (int year : {0, 1}) {
        PeriodEntry& e = periods.entries[i + year * kPeriodNextYearEntry];
        e.status = 'O';
        e.startDate = Date(i + 1, 1, 2024 + year);
        e.endDate = Date(i + 1, 28, 2024 + year);
      }
    PutPref(kPrefKeyPeriods, &periods, sizeof periods);
    InterfacePref iface{};
    std::memcpy(&iface, kPrefKeyInterface, 16);
    iface.departmentMode = 'N';
    const std::pair<int, const char*> slots[] = {{kIfaceCash, "1010"},      {kIfaceReceivables, "1100"},
                                                 {kIfacePayables, "2100"},  {kIfaceInventory, "1200"},
                                                 {kIfaceCostOfSales, "5100"}, {kIfaceSales, "4100"}};
    for (auto [slot, number] : slots) PkTextPadCopy(iface.accounts[slot], number, 10);
    PutPref(kPrefKeyInterface, &iface, sizeof iface);
    ServiceRec s1{};
    ItemCodeForm(s1.code, "S1");
    ASSERT_EQ(build::Insert(kServiceFile, s1), 0);
    ASSERT_EQ(alerts_.Open(dir_.c_str(), true), 0);
    session_.SetContext(alerts_.Handle(), Date(3));
  }
  void TearDown() override {
    NxFaultClear();
    session_.Close();
    alerts_.Close();
    LedgerFolder::TearDown();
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
  void ClearAlerts() {
    char key[256] = {};
    AlertRec rec{};
    while (NxRead(nx::kOpGetFirst, alerts_.Handle(), key, &rec, sizeof rec) == 0)
      ASSERT_EQ(NxWrite(nx::kOpDelete, alerts_.Handle(), nullptr, nullptr, 0), 0);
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
  static std::string KeyOf(std::initializer_list<std::pair<const char*, int>> parts) {
    std::string k;
    for (auto [text, width] : parts) {
      std::string part = Padded(text, width - 1);
      part.push_back('\0');
      k += part;
    }
    return k;
  }

  void Account(const char* number, uint8_t type, double balance, char cls = 'D') {
    TagAccount a = build::Account(number, "", '1', type, cls);
    a.balance = balance;
    Insert(a);
  }
  static TagProduct Product(const char* code, double onHand, double committed, int32_t reorder) {
    TagProduct p = build::ProductRecord({.code = code, .onHand = onHand});
    p.quantityCommitted = committed;
    p.minimumStock = reorder;
    return p;
  }
  static void PutCustomer(const char* code, double balance, double credit = 0, const char* account = "") {
    TagCustVend c = build::PartyRecord({.code = code, .controlAccount = account});
    c.balance = balance;
    c.creditLimit = credit;
    ASSERT_EQ(build::Insert(kCustomerFile, c), 0);
  }
  static void PutVendor(const char* code, double balance, double credit = 0, const char* account = "") {
    TagCustVend v = build::PartyRecord({.code = code, .controlAccount = account});
    v.balance = balance;
    v.creditLimit = credit;
    ASSERT_EQ(build::Insert(kVendorFile, v), 0);
  }
  static void PutDoc(const build::Document& d, int headerFile, int lineFile) {
    ASSERT_EQ(build::Insert(headerFile, d.header), 0);
    for (const TagBiPoDetail& l : d.lines) ASSERT_EQ(build::Insert(lineFile, l), 0);
  }

  AlertsAlertTable alerts_;
  AlertsSession session_;
};

// ---- One row per condition ----------------------------------------------------------------

TEST_F(AlertsSessionTest, CustomerBalancesCreditAndLatestInvoice) {
  PutCustomer("C1", 800, 1000);
  PutCustomer("C2", 500, 1000);
  SalesPersonRec sp{};
  PkTextPadCopy(sp.code, "SP", 5);
  std::snprintf(sp.name, sizeof sp.name, "Sam");
  std::snprintf(sp.text531, sizeof sp.text531, "North");
  ASSERT_EQ(build::Insert(kSalesPersonFile, sp), 0);
  {
    FileHandle h = company::Opened(kCustomerFile);
    TagCustVend c{};
    char key[256] = {};
    PkTextPadCopy(key, "C1", 10);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &c, sizeof c), 0);
    PkTextPadCopy(c.salesPersonCode, "SP", 5);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &c, sizeof c), 0);
  }
  build::PutOpenItem({.code = "C1", .invoice = "501", .date = Date(1, 10), .amount = 300, .due = Date(2, 10)});

  struct Case {
    int32_t code;
    const char* threshold;
    double withUnposted;
  };
  // C1: 800 posted, 300 unposted; C2 500 and nothing open.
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
    EXPECT_EQ(Key(a, 11), KeyOf({{"C1", 11}}));
    EXPECT_DOUBLE_EQ(At(a, 181), 1000);
    EXPECT_DOUBLE_EQ(At(a, 189), 800);
    EXPECT_DOUBLE_EQ(At(a, 197), c.withUnposted);
    EXPECT_DOUBLE_EQ(At(a, 205), 300);  // due 02/10: past due on 03/15
    EXPECT_EQ(IntAt(a, 221), Date(1, 10));
    EXPECT_DOUBLE_EQ(At(a, 225), 300);
    EXPECT_EQ(TextAt(a, 93, 6), Padded("SP", 5));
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
  PutCustomer("C1", 0);
  PutVendor("V1", 0);
  for (int file : {kOIFileReceivables, kOIFilePayables}) {
    const char* code = file == kOIFileReceivables ? "C1" : "V1";
    build::PutOpenItem({.file = file, .code = code, .invoice = "OLD", .id = 1, .date = Date(1, 5), .amount = 40,
                        .due = Date(1, 20)});
    build::PutOpenItem({.file = file, .code = code, .invoice = "NEW", .id = 2, .date = Date(3, 1), .amount = 60,
                        .due = Date(3, 10)});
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
    EXPECT_EQ(Key(got[0], 22), KeyOf({{c.party, 11}, {"OLD", 11}}));
    EXPECT_EQ(TextAt(got[0], c.docAt, 11), Padded("OLD", 10));
    EXPECT_EQ(IntAt(got[0], c.docAt + 16), Date(1, 20));
    EXPECT_DOUBLE_EQ(At(got[0], c.code == 328196 ? 261 : 165), 40);
  }
}

TEST_F(AlertsSessionTest, BackOrderedLinesOfUnpostedInvoicesAndBackOrders) {
  PutCustomer("C1", 0);
  build::Document inv = build::DocumentRecords(
      {.number = "1001", .party = "C1", .date = Date(3, 2), .lines = {{.item = "P1"}, {.item = "P2"}}});
  inv.lines[0].QtyOrdered = 5.123456;
  inv.lines[0].QtyShipped = 3;
  inv.lines[0].QtyBackOrdered = 2.123456;
  inv.lines[0].SellFraction = 1;
  inv.lines[1].QtyBackOrdered = 0;  // nothing owed: no alert
  PutDoc(inv, kDocInvoiceHeaderFile, kDocInvoiceLineFile);
  // A posted invoice of the customer is not looked at.
  build::Document posted = build::DocumentRecords({.number = "1002", .party = "C1", .date = Date(3, 2)});
  posted.header.posted = 'Y';
  posted.lines[0].QtyBackOrdered = 4;
  PutDoc(posted, kDocInvoiceHeaderFile, kDocInvoiceLineFile);
  BackOrderRec bo{};
  DocNumberPut(bo.DocNumber, "900");
  ItemCodeForm(bo.ProductCode, "P3");
  std::snprintf(bo.Description, sizeof bo.Description, "Third");
  PkTextPadCopy(bo.CustomerCode, "C1", 10);
  bo.BackOrderDate = Date(2, 2);
  bo.QtyOrdered = 6;
  bo.QtyBackOrdered = 1.99999;
  ASSERT_EQ(build::Insert(kBackOrderFile, bo), 0);

  ASSERT_TRUE(Check(Rule(66053, 513))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 2u);
  const AlertRec& line = got[0];
  EXPECT_EQ(Key(line, 37), KeyOf({{"C1", 11}}) + std::string(inv.lines[0].DocNumber, 11) +
                               std::string(inv.lines[0].ItemCode, 15));
  EXPECT_EQ(IntAt(line, 245), Date(3, 2));
  EXPECT_DOUBLE_EQ(At(line, 319), 5.1235);
  EXPECT_DOUBLE_EQ(At(line, 327), 3);
  EXPECT_DOUBLE_EQ(At(line, 335), 2.1235);
  const AlertRec& order = got[1];
  EXPECT_EQ(TextAt(order, 233, 11), "       900");
  EXPECT_EQ(TextAt(order, 273, 15), Padded("P3", 14));
  EXPECT_EQ(TextAt(order, 288, 31), "Third");
  EXPECT_EQ(IntAt(order, 245), Date(2, 2));
  EXPECT_DOUBLE_EQ(At(order, 335), 2);
}

TEST_F(AlertsSessionTest, VendorBalancesAndOldPurchaseLines) {
  PutVendor("V1", 700, 900);
  PutVendor("V2", 100, 900);
  build::PutOpenItem({.file = kOIFilePayables, .code = "V1", .invoice = "77", .date = Date(2, 1), .amount = 250,
                      .due = Date(4, 1)});
  build::Document old = build::DocumentRecords(
      {.kind = kDocPurchaseOrder, .number = "PO1", .party = "V1", .date = Date(1, 2), .lines = {{.item = "P1"}}});
  old.lines[0].QtyOrdered = 4;
  old.lines[0].QtyBackOrdered = 4;
  old.lines[0].BuyFraction = 1;
  PutDoc(old, kDocOrderHeaderFile, kDocOrderLineFile);
  build::Document recent = build::DocumentRecords(
      {.kind = kDocPurchaseOrder, .number = "PO2", .party = "V1", .date = Date(3, 10), .lines = {{.item = "P2"}}});
  recent.lines[0].QtyBackOrdered = 1;
  PutDoc(recent, kDocOrderHeaderFile, kDocOrderLineFile);

  for (int32_t code : {66305, 66306}) {
    SCOPED_TRACE(code);
    ClearAlerts();
    ASSERT_TRUE(Check(Rule(code, 769, "900"))) << recorder_.All();
    std::vector<AlertRec> got = Alerts();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Key(got[0], 11), KeyOf({{"V1", 11}}));
    EXPECT_DOUBLE_EQ(At(got[0], 93), 900);
    EXPECT_DOUBLE_EQ(At(got[0], 101), 700);
    EXPECT_DOUBLE_EQ(At(got[0], 109), 950);
    EXPECT_DOUBLE_EQ(At(got[0], 125), 250);
  }
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(66308, 769, "30"))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Key(got[0], 37), KeyOf({{"V1", 11}}) + std::string(old.lines[0].DocNumber, 11) +
                                 std::string(old.lines[0].ItemCode, 15));
  EXPECT_EQ(IntAt(got[0], 157), Date(1, 2));
  EXPECT_DOUBLE_EQ(At(got[0], 219), 4);
  EXPECT_DOUBLE_EQ(At(got[0], 235), 4);
}

TEST_F(AlertsSessionTest, ProductConditions) {
  TagProduct p1 = Product("P1", 12, 5, 10);  // 7 available, reorder 10
  p1.lastSaleDate = Date(1, 5);
  p1.quantityOnOrder = 24;
  p1.buyFraction = 12;
  PkTextPadCopy(p1.vendorCodes[0], "V1", 10);
  ASSERT_EQ(build::Insert(kProductFile, p1), 0);
  TagProduct p2 = Product("P2", 10, 0, 10);  // just at the reorder level
  p2.lastSaleDate = Date(3, 1);
  ASSERT_EQ(build::Insert(kProductFile, p2), 0);
  TagProduct p3 = Product("P3", 1, 3, 0);  // negative, but outside the stock rules
  p3.productType = kProdTypeNonInventory;
  ASSERT_EQ(build::Insert(kProductFile, p3), 0);
  TagProduct p4 = Product("P4", 24, 48, 0);  // a factor of 0 counts as 1
  p4.sellFraction = 0;
  ASSERT_EQ(build::Insert(kProductFile, p4), 0);
  PutVendor("V1", 0);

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
    for (const char* h : c.hits) want.push_back(Padded(h, 14));
    EXPECT_EQ(got, want);
  }
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(852993, 1025)));
  const AlertRec a = Alerts().at(0);
  EXPECT_EQ(Key(a, 15), KeyOf({{"P1", 15}}));
  EXPECT_DOUBLE_EQ(At(a, 54), 7.0);
  EXPECT_DOUBLE_EQ(At(a, 62), 10);
  EXPECT_DOUBLE_EQ(At(a, 78), 2);
  EXPECT_EQ(IntAt(a, 46), Date(1, 5));
  EXPECT_EQ(TextAt(a, 86, 11), Padded("V1", 10));
  EXPECT_EQ(TextAt(a, 97, 41), "V1");
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(852995, 1025, "0", "P4", "P4")));
  EXPECT_DOUBLE_EQ(At(Alerts().at(0), 54), -24);
}

TEST_F(AlertsSessionTest, OldPurchaseLinesOfAProduct) {
  ASSERT_EQ(build::Insert(kProductFile, Product("P1", 0, 0, 0)), 0);
  build::Document po = build::DocumentRecords({.kind = kDocPurchaseOrder, .number = "PO1", .party = "V1",
                                               .date = Date(1, 2), .lines = {{.item = "P1"}}});
  po.lines[0].QtyOrdered = 3;
  po.lines[0].QtyBackOrdered = 3;
  PutDoc(po, kDocOrderHeaderFile, kDocOrderLineFile);
  ASSERT_TRUE(Check(Rule(66566, 1025, "10"))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Key(got[0], 26), KeyOf({{"P1", 15}}) + std::string(po.lines[0].DocNumber, 11));
  EXPECT_EQ(IntAt(got[0], 190), Date(1, 2));
  EXPECT_DOUBLE_EQ(At(got[0], 194), 3);
  EXPECT_DOUBLE_EQ(At(got[0], 210), 3);
  // Within the days: nothing.
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(66566, 1025, "90")));
  EXPECT_TRUE(Alerts().empty());
}

// ---- Accounts and the projection -----------------------------------------------------------

TEST_F(AlertsSessionTest, ProjectedBalanceAboveAndBelow) {
  Account("1100", kAcctTypeAsset, 900);
  Account("4100", kAcctTypeRevenue, 0);
  Account("1010", kAcctTypeAsset, -40);  // a credit balance: normalised to 40
  PutCustomer("C1", 0);
  PutDoc(build::DocumentRecords({.number = "2001", .party = "C1", .date = Date(2),
                                 .lines = {{.item = "S1", .qty = 1, .price = 100, .kind = kLineService}}}),
         kDocInvoiceHeaderFile, kDocInvoiceLineFile);
  ASSERT_TRUE(Check(Rule(65793, 257, "950"))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Key(got[0], 11), Pad("1100") + std::string(1, '\0'));
  EXPECT_DOUBLE_EQ(At(got[0], 37), 1000);
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(65794, 257, "50")));
  got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(TextAt(got[0], 0, 11), Pad("1010"));
  EXPECT_DOUBLE_EQ(At(got[0], 37), 40);
  // A negative threshold counts as 0: every positive balance is above it.
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(65793, 257, "-5")));
  EXPECT_EQ(Alerts().size(), 3u);
}

TEST_F(AlertsSessionTest, AProductTableThatCannotBeWrittenMakesTheRuleFalse) {
  Account("1100", kAcctTypeAsset, 900);
  Account("1200", kAcctTypeAsset, 0);
  Account("4100", kAcctTypeRevenue, 0);
  Account("5100", kAcctTypeExpense, 0);
  PutCustomer("C1", 0);
  build::PutProduct({.code = "P1", .price = 100, .cost = 60, .onHand = 10});
  PutDoc(build::DocumentRecords({.number = "2001", .party = "C1", .date = Date(2),
                                 .lines = {{.item = "P1", .qty = 1, .price = 100}}}),
         kDocInvoiceHeaderFile, kDocInvoiceLineFile);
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
  Account("1200", kAcctTypeAsset, 0);
  Account("5100", kAcctTypeExpense, 0);
  build::PutProduct({.code = "P1", .cost = 60, .onHand = 10});
  TagPhysCount count{};
  ItemCodeForm(count.ProductCode, "P1");
  count.Counted = 8;
  ASSERT_EQ(build::Insert(kPhysicalCountFile, count), 0);
  InterfacePref iface{};
  ASSERT_EQ(PrefRead(0, &iface), 0);
  iface.departmentMode = 'C';
  PutPref(kPrefKeyInterface, &iface, sizeof iface);
  ASSERT_TRUE(Check(Rule(65793, 257, "100", "5100", "5100"))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_DOUBLE_EQ(At(got[0], 37), 120);  // two short at 60.00, on the interface account
  EXPECT_TRUE(recorder_.All().empty()) << recorder_.All();
}

TEST_F(AlertsSessionTest, EachSessionSeesItsOwnProjection) {
  Account("1100", kAcctTypeAsset, 900);
  Account("4100", kAcctTypeRevenue, 0);
  PutCustomer("C1", 0);
  PutDoc(build::DocumentRecords({.number = "2001", .party = "C1", .date = Date(4),
                                 .lines = {{.item = "S1", .qty = 1, .price = 100, .kind = kLineService}}}),
         kDocInvoiceHeaderFile, kDocInvoiceLineFile);
  AlertsSession march, may;
  march.SetContext(alerts_.Handle(), Date(3));
  may.SetContext(alerts_.Handle(), Date(5));
  AlertRuleRec rule = Rule(65793, 257, "0", "1100", "1100");
  ASSERT_TRUE(march.CheckRule(&rule, 0));
  ASSERT_TRUE(may.CheckRule(&rule, 0));
  EXPECT_EQ(march.PeriodNumber(), 3);
  EXPECT_EQ(may.PeriodNumber(), 5);
  ASSERT_TRUE(march.Projection().Exists());
  EXPECT_DOUBLE_EQ(march.Projection().Find(Pad("1100").c_str())->balance, 900);
  march.Close();
  ASSERT_TRUE(may.Projection().Exists());
  EXPECT_DOUBLE_EQ(may.Projection().Find(Pad("1100").c_str())->balance, 1000);
  // A new date: a new projection.
  may.SetContext(alerts_.Handle(), Date(3));
  ASSERT_TRUE(may.CheckRule(&rule, 0));
  EXPECT_DOUBLE_EQ(may.Projection().Find(Pad("1100").c_str())->balance, 900);
  may.Close();
}

TEST_F(AlertsSessionTest, BudgetRules) {
  TagAccount a = build::Account("5100", "", '1', kAcctTypeExpense);
  a.balance = 300;
  a.periodAmounts[2] = 300;
  a.historyAmounts2[0] = 100;
  a.historyAmounts2[1] = 100;
  a.historyAmounts2[2] = 200;
  Insert(a);
  TagAccount none = build::Account("5200", "", '1', kAcctTypeExpense);  // no budget: never
  none.balance = 50;
  none.periodAmounts[2] = 50;
  Insert(none);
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
    EXPECT_EQ(TextAt(got[0], 0, 11), Pad("5100"));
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
  Account("1150", kAcctTypeAsset, 200);
  PutCustomer("C1", 100, 0, "1150");
  PutCustomer("C2", 50, 0, "1150");
  PutCustomer("C3", 25, 0, "1999");  // no such account: not counted
  ASSERT_TRUE(Check(Rule(65799, 257))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Key(got[0], 64), std::string(64, '\0'));
  EXPECT_DOUBLE_EQ(At(got[0], 53), 150);
  EXPECT_DOUBLE_EQ(At(got[0], 61), 200);

  Account("2100", kAcctTypeLiability, 70);
  PutVendor("V1", 70, 0, "2100");
  ClearAlerts();
  ASSERT_TRUE(Check(Rule(65800, 257)));
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(AlertsSessionTest, InventoryAndSides) {
  Account("1200", kAcctTypeAsset, 500);
  Account("4100", kAcctTypeRevenue, 380);
  Account("1000", kAcctTypeAsset, 999, 'G');  // a group account takes no side
  TagProduct p = build::ProductRecord({.code = "P1"});
  p.inventoryValue = 450;
  ASSERT_EQ(build::Insert(kProductFile, p), 0);
  ASSERT_TRUE(Check(Rule(65801, 257))) << recorder_.All();
  std::vector<AlertRec> got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_DOUBLE_EQ(At(got[0], 53), 500);
  EXPECT_DOUBLE_EQ(At(got[0], 61), 450);

  ClearAlerts();
  AlertRuleRec sides = Rule(65802, 258);
  ASSERT_TRUE(session_.CheckRule(&sides, 0));
  EXPECT_EQ(sides.rangeSelector, 257);
  got = Alerts();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_DOUBLE_EQ(At(got[0], 53), 380);
  EXPECT_DOUBLE_EQ(At(got[0], 61), 500);
}

// ---- Ranges, rules and failures -------------------------------------------------------------

TEST_F(AlertsSessionTest, RangesAndRulesNotCheckedHere) {
  for (const char* code : {"P3", "P1", "P2"}) ASSERT_EQ(build::Insert(kProductFile, Product(code, 0, 1, 0)), 0);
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

  Account("1010", kAcctTypeAsset, 100);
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
  ASSERT_EQ(build::Insert(kProductFile, Product("P1", 0, 1, 0)), 0);
  ASSERT_TRUE(Check(Rule(852995, 1025)));
  ASSERT_TRUE(Check(Rule(852995, 1025)));
  EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(AlertsSessionTest, FailedAlertWritesAndReadsMakeTheCheckFalse) {
  ASSERT_EQ(build::Insert(kProductFile, Product("P1", 0, 1, 0)), 0);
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
  ASSERT_EQ(build::Insert(kProductFile, Product("P1", 0, 1, 0)), 0);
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
  ASSERT_EQ(build::Insert(kProductFile, Product("P1", 0, 1, 0)), 0);
  Account("1010", kAcctTypeAsset, 100);
  PutCustomer("C1", 800);
  build::PutOpenItem({.code = "C1", .invoice = "501", .date = Date(1, 10), .amount = 300, .due = Date(2, 10)});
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

class AlertsMissingFile : public LedgerFolder {};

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
