// The projection run: each ledger's unposted transactions land in the
// projected chart, period by period, and nothing of the company changes.
#include "core/codekeys.h"
#include "posting/runs/acct_post.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "glsave.h"
#include "gnrlfile.h"
#include "ledgerfolder.h"
#include "links/acct_table.h"
#include "links/product_table.h"
#include "maint/account/acct_post_run.h"
#include "panelkit/keys.h"
#include "panelkit/util.h"
#include "records/assembly_record.h"
#include "records/bipocode_record.h"
#include "records/cash_record.h"
#include "records/interfacepref_record.h"
#include "records/physcount_record.h"
#include "records/recpay_record.h"
#include "records/taxcode_record.h"

namespace acct_post_test {

using ledgertest::LedgerFolder;
using ledgertest::Pad;

constexpr int32_t Date(int month, int day = 15, int year = 2024) { return year * 10000 + month * 100 + day; }

struct Move {
  std::string account;
  double debit = 0, credit = 0;
  bool operator==(const Move& o) const {
    return account == o.account && PkEqual(debit, o.debit) && PkEqual(credit, o.credit);
  }
};
std::ostream& operator<<(std::ostream& os, const Move& m) {
  return os << m.account << " D" << m.debit << " C" << m.credit;
}

class AcctPostTest : public LedgerFolder {
 protected:
  void SetUp() override {
    LedgerFolder::SetUp();
    if (HasFatalFailure()) return;
    Create({kProductFile, kServiceFile, kCustomerFile, kVendorFile, kRecHeaderFile, kRecLineFile, kPayHeaderFile,
            kPayLineFile, kAssemblyHeaderFile, kAssemblyLineFile, kPhysicalCountFile, kDocInvoiceHeaderFile,
            kDocInvoiceLineFile, kDocReceivingHeaderFile, kDocReceivingLineFile, kCashHeaderFile, kCashLineFile});
    SystemPref(false, false, 'A');
    Add("1000", "", '1', kAcctTypeAsset, 'G');
    for (const char* n : {"1010", "1100", "1150", "1200"}) Add(n, "1000", '2', kAcctTypeAsset);
    Add("2000", "", '1', kAcctTypeLiability, 'G');
    for (const char* n : {"2100", "2200", "2210", "2220", "2300", "2400"}) Add(n, "2000", '2', kAcctTypeLiability);
    Add("4000", "", '1', kAcctTypeRevenue, 'G');
    for (const char* n : {"4100", "4100D1", "4200", "4300", "4400", "4500", "4600"})
      Add(n, "4000", '2', kAcctTypeRevenue);
    Add("5000", "", '1', kAcctTypeExpense, 'G');
    for (const char* n : {"5100", "5100D1", "5100X", "5900"}) Add(n, "5000", '2', kAcctTypeExpense);

    periods_.periodCount = 12;
    for (int i = 0; i < 12; ++i) {
      for (int year : {0, 1}) {
        PeriodEntry& e = periods_.entries[i + year * kPeriodNextYearEntry];
        e.status = 'O';
        e.startDate = Date(i + 1, 1, 2024 + year);
        e.endDate = Date(i + 1, 28, 2024 + year);
      }
    }
    iface_.departmentMode = 'N';
    const std::pair<int, const char*> slots[] = {
        {kIfaceCash, "1010"},         {kIfaceReceivables, "1100"}, {kIfacePayables, "2100"},
        {kIfaceInventory, "1200"},    {kIfaceCostOfSales, "5100"}, {kIfaceSales, "4100"},
        {kIfaceSalesReturns, "4200"}, {kIfaceReceiptDiscounts, "4400"}, {kIfacePaymentDiscounts, "5900"},
        {kIfaceAssemblyServices, "4500"}, {kIfaceFreight, "4300"}};
    for (auto [slot, number] : slots) PkTextPadCopy(iface_.accounts[slot], number, 10);
    std::memcpy(iface_.key, kPrefKeyInterface, sizeof iface_.key);
    PutPref(kPrefKeyInterface, &iface_, sizeof iface_);
    PeriodsRec company = gnrlfile::TwelvePeriods(2024);
    PutPref(kPrefKeyPeriods, &company, sizeof company);

    build::PutProduct({.code = "P1", .price = 100, .cost = 60, .onHand = 10});
    TagProduct p2 = build::ProductRecord({.code = "P2", .price = 100, .cost = 60, .onHand = 10});
    std::memcpy(p2.departmentCode, "D1", 2);
    ASSERT_EQ(build::Insert(kProductFile, p2), 0);
    ServiceRec s1{};
    ItemCodeForm(s1.code, "S1");
    ASSERT_EQ(build::Insert(kServiceFile, s1), 0);
    build::PutCustomer({.code = "C1", .controlAccount = "1150"});
    build::PutVendor({.code = "V1", .controlAccount = "2300"});
    build::PutVendor({.code = "V2"});
    PutTax("T9", 9, {{"2200", 3}, {"2210", 3}, {"2220", 3}});
    PutTax("T0", 0, {{"2200", 0}, {"2210", 0}});
    BiPoCodeRec code{};
    PkTextPadCopy(code.code, "FRT", 5);
    PkTextPadCopy(code.account, "4600", 10);
    ASSERT_EQ(build::Insert(kBillingCodeFile, code), 0);
  }
  void TearDown() override {
    NxFaultClear();
    table_.Delete();
    LedgerFolder::TearDown();
  }

  static void PutTax(const char* code, float rate, std::vector<std::pair<const char*, float>> parts) {
    TagTax t{};
    PkTextPadCopy(t.code, code, 5);
    t.billingRate = t.purchaseRate = rate;
    for (size_t i = 0; i < parts.size(); ++i) {
      PkTextPadCopy(t.billing[i].account, parts[i].first, 10);
      t.billing[i].rate = parts[i].second;
    }
    PkTextPadCopy(t.purchase.account, parts[0].first, 10);
    t.purchase.rate = parts[0].second;
    ASSERT_EQ(build::Insert(kTaxFile, t), 0);
  }
  // A cash header: kind, the bank side's mode, source and payee.
  static TagCashHeader Cash(const char* number, int32_t date, char kind, char mode, char source, char payee,
                            const char* party, double amount, double discount = 0) {
    TagCashHeader h{};
    CashNumberAlign(h.transNumber, number);
    PkTextPadCopy(h.bankAccount, "1010", 10);
    PkTextPadCopy(h.custVendCode, party, 10);
    h.kind = kind, h.checkMode = mode, h.source = source, h.payeeType = payee;
    h.posted = 'N', h.deleted = 'N';
    h.transDate = date;
    h.amount = amount, h.discount = discount;
    return h;
  }
  static build::Document Invoice(const char* number, int32_t date, std::vector<build::DocLine> lines,
                                 int kind = kDocInvoice, const char* party = "C1") {
    return build::DocumentRecords({.kind = kind, .number = number, .party = party, .date = date, .lines = lines});
  }
  // A service line of 100.00 with a tax of amount under code.
  static build::Document TaxedService(const char* number, int32_t date, const char* code, double amount) {
    build::Document i = Invoice(number, date, {{.item = "S1", .qty = 1, .price = 100, .kind = kLineService}});
    PkTextPadCopy(i.header.tax1.code, code, 5);
    i.header.tax1.amount = amount;
    return i;
  }
  static void Put(const build::Document& d) {
    const bool billing = d.header.receiptNumber == 0;
    ASSERT_EQ(build::Insert(billing ? kDocInvoiceHeaderFile : kDocReceivingHeaderFile, d.header), 0);
    for (const TagBiPoDetail& l : d.lines)
      ASSERT_EQ(build::Insert(billing ? kDocInvoiceLineFile : kDocReceivingLineFile, l), 0);
  }
  static void PutAssembly(const char* number, int32_t date, double amount,
                          std::vector<std::tuple<const char*, char, double>> lines) {
    TagAssmHeader h{};
    PkTextPadCopy(h.TranNumber, number, 10);
    ItemCodeForm(h.AssemblyCode, "P1");
    h.TranDate = date;
    h.PostedFlag = 'N', h.DeletedFlag = 'N';
    h.Amount = amount;
    ASSERT_EQ(build::Insert(kAssemblyHeaderFile, h), 0);
    int16_t n = 0;
    for (auto [code, direction, shifted] : lines) {
      TagAssmDetail l{};
      std::memcpy(l.TranNumber, h.TranNumber, sizeof l.TranNumber);
      l.Sequence = ++n;
      ItemCodeForm(l.ComponentCode, code);
      l.Direction = direction;
      l.AmountShifted = shifted;
      ASSERT_EQ(build::Insert(kAssemblyLineFile, l), 0);
    }
  }
  static void PutCount(const char* code, double counted) {
    TagPhysCount c{};
    ItemCodeForm(c.ProductCode, code);
    c.Counted = counted;
    ASSERT_EQ(build::Insert(kPhysicalCountFile, c), 0);
  }
  // Only this period open.
  void OnlyOpen(int slot) {
    for (PeriodEntry& e : periods_.entries) e.status = e.status ? 'C' : 0;
    periods_.entries[slot].status = 'O';
  }
  int Run(int target, AcctPostCgsPrompt prompt = nullptr) {
    EXPECT_EQ(table_.Create(acct_.get(), &periods_), 0);
    return AcctPostLedgersOn(table_, target, &iface_, prompt);
  }
  // The year moves of every detail account that moved.
  std::vector<Move> Moves(bool nextYear = false) {
    std::vector<Move> out;
    for (const char* n : {"1010", "1100", "1150", "1200", "2100", "2200", "2210", "2220", "2300", "2400", "4100",
                          "4100D1", "4200", "4300", "4400", "4500", "4600", "5100", "5100D1", "5100X", "5900"}) {
      const AcctEntry* e = table_.Find(Pad(n).c_str());
      if (!e) continue;
      const double d = nextYear ? e->nextYearDebits : e->yearDebits;
      const double c = nextYear ? e->nextYearCredits : e->yearCredits;
      if (!PkIsZero(d) || !PkIsZero(c)) out.push_back({n, d, c});
    }
    return out;
  }
  // Every record of a file as stored.
  static std::vector<std::string> Raw(int file) {
    FileHandle h = company::Opened(file);
    std::vector<std::string> all;
    char key[256] = {};
    char record[1400];
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, record, sizeof record); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), key, record, sizeof record))
      all.emplace_back(record, NxLastLength(h.get()));
    return all;
  }

  PeriodsRec periods_{};
  InterfacePref iface_{};
  AcctTable table_;
};

// ---- Golden projections ---------------------------------------------------------------

TEST_F(AcctPostTest, EachKindOfDocumentPostsItsLedgerEffect) {
  struct Case {
    const char* name;
    char mode;
    std::function<void(int32_t date)> put;
    std::vector<Move> want;
  };
  const std::vector<Case> cases = {
      {"invoice, no departments", 'N',
       [](int32_t d) { Put(Invoice("1001", d, {{.item = "P1", .qty = 1, .price = 100}})); },
       {{"1150", 100, 0}, {"1200", 0, 60}, {"4100", 0, 100}, {"5100", 60, 0}}},
      {"invoice, product departments", 'I',
       [](int32_t d) { Put(Invoice("1002", d, {{.item = "P2", .qty = 1, .price = 100}})); },
       {{"1150", 100, 0}, {"1200", 0, 60}, {"4100D1", 0, 100}, {"5100D1", 60, 0}}},
      {"receipt with discount", 'N',
       [](int32_t d) { ASSERT_EQ(build::Insert(kCashHeaderFile, Cash("1", d, 'R', 'D', 'R', 'C', "C1", 95, 5)), 0); },
       {{"1010", 95, 0}, {"1150", 0, 100}, {"4400", 5, 0}}},
      {"payment to a vendor without an account", 'N',
       [](int32_t d) { ASSERT_EQ(build::Insert(kCashHeaderFile, Cash("2", d, 'P', 'M', 'P', 'V', "V2", 50)), 0); },
       {{"1010", 0, 50}, {"2100", 50, 0}}},
      {"receiving paid at once", 'N',
       [](int32_t d) {
         build::Document r = Invoice("R1", d, {{.item = "P1", .qty = 5, .price = 10}}, kDocReceiving, "V1");
         r.header.onAccount = 'N';
         PkTextPadCopy(r.header.payAccount, "2400", 10);
         Put(r);
       },
       {{"1200", 50, 0}, {"2400", 0, 50}}},
      {"receiving on account", 'N',
       [](int32_t d) { Put(Invoice("R2", d, {{.item = "P1", .qty = 5, .price = 10}}, kDocReceiving, "V1")); },
       {{"1200", 50, 0}, {"2300", 0, 50}}},
      {"tax over three parts", 'N',
       [](int32_t d) { Put(TaxedService("1003", d, "T9", 10)); },
       {{"1150", 110, 0}, {"2200", 0, 3.33}, {"2210", 0, 3.33}, {"2220", 0, 3.34}, {"4100", 0, 100}}},
      {"tax without a rate", 'N',
       [](int32_t d) { Put(TaxedService("1004", d, "T0", 10)); },
       {{"1150", 110, 0}, {"2200", 0, 10}, {"4100", 0, 100}}},
      {"assembly with a service", 'N',
       [](int32_t d) { PutAssembly("A1", d, 100, {{"P1", 'A', 85}, {"S1", 'A', 15}}); },
       {{"1200", 100, 85}, {"4500", 0, 15}}},
      {"billing code, charge and payment", 'N',
       [](int32_t d) {
         build::Document i = Invoice("1005", d, {{.item = "C FRT", .qty = 1, .price = 20, .kind = kLineCode}});
         i.header.freight = 5;
         i.header.advPayment = 25;
         Put(i);
       },
       // The charge posts to its slot; the party nets to nothing after the payment.
       {{"1010", 25, 0}, {"4300", 0, 5}, {"4600", 0, 20}}},
      {"sales return", 'N',
       [](int32_t d) { Put(Invoice("1006", d, {{.item = "P1", .qty = 1, .price = 100}}, kDocSalesReturn)); },
       {{"1150", 0, 100}, {"1200", 60, 0}, {"4200", 100, 0}, {"5100", 0, 60}}},
      {"general ledger and receivables", 'N',
       [](int32_t d) {
         glsave::Save({.date = d, .lines = {{"1010", 'D', 30}, {"4100", 'C', 30}}});
         TagRecPayHeader h = RecPayHeaderNew(d);
         GLNumberAlign(h.transNumber, "9");
         ASSERT_EQ(build::Insert(kRecHeaderFile, h), 0);
         build::GLEntryRecords ar = build::GLEntryRecordsOf(
             {.journal = "AR", .number = "9", .date = d, .lines = {{"1150", 'D', 12}, {"4100", 'C', 12}}});
         for (TagLedgerDetail l : ar.lines) ASSERT_EQ(build::Insert(kRecLineFile, l), 0);
       },
       {{"1010", 30, 0}, {"1150", 12, 0}, {"4100", 0, 42}}},
  };
  ASSERT_LE(cases.size(), 12u);
  int month = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++month;
    c.put(Date(month));
    OnlyOpen(month - 1);
    iface_.departmentMode = c.mode;
    ASSERT_EQ(Run(month), 0) << recorder_.All();
    EXPECT_EQ(Moves(), c.want);
  }
}

TEST_F(AcctPostTest, AccountsRollUpToTheirParents) {
  Put(Invoice("1001", Date(3), {{.item = "P1", .qty = 1, .price = 100}}));
  ASSERT_EQ(Run(3), 0);
  const AcctEntry* assets = table_.Find(Pad("1000").c_str());
  EXPECT_DOUBLE_EQ(assets->yearDebits, 100);
  EXPECT_DOUBLE_EQ(assets->yearCredits, 60);
  EXPECT_DOUBLE_EQ(assets->balance, 40);
  EXPECT_DOUBLE_EQ(table_.Find(Pad("4000").c_str())->periodAmounts[2], 100);
  EXPECT_DOUBLE_EQ(table_.Find(Pad("4100").c_str())->periodAmounts[2], 100);
}

TEST_F(AcctPostTest, EachDocumentPostsOnlyItsOwnLines) {
  Put(Invoice("1001", Date(3), {{.item = "P1", .qty = 1, .price = 100}, {.item = "P1", .qty = 1, .price = 30}}));
  Put(Invoice("1002", Date(3), {{.item = "P1", .qty = 1, .price = 50}}));
  ASSERT_EQ(Run(3), 0);
  EXPECT_DOUBLE_EQ(table_.Find(Pad("4100").c_str())->periodAmounts[2], 180);
}

TEST_F(AcctPostTest, ACountPostsTheDifferenceAtItsCost) {
  struct Case {
    const char* name;
    char mode;
    double counted;
    std::vector<Move> want;
  };
  const Case cases[] = {
      {"short", 'N', 8, {{"1200", 0, 10}, {"5100", 10, 0}}},
      {"over", 'N', 12, {{"1200", 10, 0}, {"5100", 0, 10}}},
      {"as on hand", 'N', 10, {}},
      {"product departments", 'I', 8, {{"1200", 0, 10}, {"5100D1", 10, 0}}},
  };
  // Average cost 5.00 on file, ten on hand.
  TagProduct p = build::ProductRecord({.code = "P3", .cost = 5, .onHand = 10});
  std::memcpy(p.departmentCode, "D1", 2);
  ASSERT_EQ(build::Insert(kProductFile, p), 0);
  FileHandle counts = company::Opened(kPhysicalCountFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TagPhysCount count{};
    ItemCodeForm(count.ProductCode, "P3");
    count.Counted = c.counted;
    char key[256] = {};
    TagPhysCount old{};
    if (NxRead(nx::kOpGetFirst, counts.get(), key, &old, sizeof old) == 0) {
      ASSERT_EQ(NxWrite(nx::kOpDelete, counts.get(), nullptr, nullptr, 0), 0);
    }
    ASSERT_EQ(NxWrite(nx::kOpInsert, counts.get(), nullptr, &count, sizeof count), 0);
    iface_.departmentMode = c.mode;
    ASSERT_EQ(Run(4), 0) << recorder_.All();
    EXPECT_EQ(Moves(), c.want);
  }
}

// ---- Costs carry, the company stays as it was ----------------------------------------------

TEST_F(AcctPostTest, CostsCarryFromDocumentToDocumentAndNothingOfTheCompanyIsWritten) {
  SystemPref(false, false, 'L');
  Put(Invoice("R1", Date(3), {{.item = "P1", .qty = 5, .price = 10}}, kDocReceiving, "V1"));
  Put(Invoice("1001", Date(3), {{.item = "P1", .qty = 2, .price = 100}}));
  const auto accounts = Raw(kAcctFile), products = Raw(kProductFile), lines = Raw(kDocInvoiceLineFile);
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  // Last cost 10.00 from the receiving: 2 x 10.00.
  const AcctEntry* cost = table_.Find(Pad("5100").c_str());
  EXPECT_DOUBLE_EQ(cost->yearDebits, 20);
  EXPECT_EQ(Raw(kAcctFile), accounts);
  EXPECT_EQ(Raw(kProductFile), products);
  EXPECT_EQ(Raw(kDocInvoiceLineFile), lines);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + kProductTableFileName));
  EXPECT_TRUE(ProductTableOfProcess().Path().empty());
}

TEST_F(AcctPostTest, NothingOnHandKeepsTheAverageCostAndAZeroFactorCountsAsOne) {
  SystemPref(false, false, 'A');
  TagProduct p = build::ProductRecord({.code = "P4", .cost = 7, .onHand = 0});
  p.buyFraction = 0;
  ASSERT_EQ(build::Insert(kProductFile, p), 0);
  Put(Invoice("R1", Date(3), {{.item = "P4", .qty = 0, .price = 10}}, kDocReceiving, "V1"));
  Put(Invoice("1001", Date(3), {{.item = "P4", .qty = 2, .price = 100}}));
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  const AcctEntry* cost = table_.Find(Pad("5100").c_str());
  EXPECT_DOUBLE_EQ(cost->yearDebits, 14);
  for (const Move& m : Moves()) {
    EXPECT_TRUE(std::isfinite(m.debit) && std::isfinite(m.credit)) << m;
  }
}

// ---- The walk --------------------------------------------------------------------------------

TEST_F(AcctPostTest, WithTheLedgerOnLineOnlyLedgerAssemblyAndCountsPost) {
  SystemPref(true, false, 'A');
  Put(Invoice("1001", Date(3), {{.item = "P1", .qty = 1, .price = 100}}));
  ASSERT_EQ(build::Insert(kCashHeaderFile, Cash("1", Date(3), 'R', 'D', 'R', 'C', "C1", 95, 5)), 0);
  glsave::Save({.date = Date(3), .lines = {{"1010", 'D', 30}, {"4100", 'C', 30}}});
  PutAssembly("A1", Date(3), 40, {});
  PutCount("P1", 9);
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  EXPECT_EQ(Moves(), (std::vector<Move>{{"1010", 30, 0}, {"1200", 40, 100}, {"4100", 0, 30}, {"5100", 60, 0}}));
}

TEST_F(AcctPostTest, NoOpenPeriodUpToTheTargetPostsNothing) {
  glsave::Save({.date = Date(3), .lines = {{"1010", 'D', 30}, {"4100", 'C', 30}}});
  OnlyOpen(2);
  EXPECT_EQ(Run(2), 0);
  for (PeriodEntry& e : periods_.entries) e.status = e.status ? 'C' : 0;
  EXPECT_EQ(Run(20), 0);
  EXPECT_TRUE(Moves().empty());
  // Nothing was opened: the files open exclusively.
  FileHandle cash;
  EXPECT_EQ(cash.Open(kCashHeaderFile, nx::kModeExclusive), 0);
}

TEST_F(AcctPostTest, PeriodsPostInTheirSlotsAndACountOnlyInTheTarget) {
  for (int month : {1, 2, 3}) {
    glsave::Save({.date = Date(month), .lines = {{"1010", 'D', 10.0 * month}, {"4100", 'C', 10.0 * month}}});
  }
  PutCount("P1", 8);
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  const AcctEntry* bank = table_.Find(Pad("1010").c_str());
  for (int slot : {0, 1, 2}) EXPECT_DOUBLE_EQ(bank->periodAmounts[slot], 10.0 * (slot + 1));
  const AcctEntry* inventory = table_.Find(Pad("1200").c_str());
  EXPECT_DOUBLE_EQ(inventory->yearCredits, 120);  // (10 - 8) x 60, once
  EXPECT_DOUBLE_EQ(inventory->periodAmounts[2], -120);
  EXPECT_DOUBLE_EQ(inventory->periodAmounts[0] + inventory->periodAmounts[1], 0);
}

TEST_F(AcctPostTest, OrdersPostedAndDeletedDocumentsAreSkipped) {
  int n = 0;
  auto variant = [&](const std::function<void(TagBiPoHeader&)>& change) {
    std::string number = "9" + std::to_string(++n);
    build::Document d = Invoice(number.c_str(), Date(3), {{.item = "P1", .qty = 1, .price = 100}});
    change(d.header);
    for (TagBiPoDetail& l : d.lines) l.DocType = d.header.docType;
    Put(d);
  };
  variant([](TagBiPoHeader& h) { h.docType = kDocTypeOrder; });
  for (char flag : {'Y', 'y', '\1'}) {
    variant([flag](TagBiPoHeader& h) { h.posted = flag; });
    variant([flag](TagBiPoHeader& h) { h.deleted = flag; });
  }
  glsave::Save({.date = Date(3), .lines = {{"1010", 'D', 30}, {"4100", 'C', 30}}, .posted = kGLPosted});
  // Older files mark a deleted entry by its reference alone.
  build::PutGLEntry({.number = "2", .date = Date(3), .lines = {{"1010", 'D', 30}, {"4100", 'C', 30}},
                     .reference = "DELETED"});
  TagCashHeader deleted = Cash("1", Date(3), 'R', 'D', 'R', 'C', "C1", 95);
  PkTextPadCopy(deleted.reference, "DELETED", 10);
  ASSERT_EQ(build::Insert(kCashHeaderFile, deleted), 0);
  ASSERT_EQ(build::Insert(kCashHeaderFile, Cash("2", Date(3), 'A', 'D', 'G', 'G', "", 40)), 0);
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  // The posted entry's amounts are the accounts' own, counted once.
  EXPECT_EQ(Moves(), (std::vector<Move>{{"1010", 30, 0}, {"4100", 0, 30}}));
}

TEST_F(AcctPostTest, NextYearPeriodsFillTheNextYearPair) {
  glsave::Save({.date = Date(1, 15, 2025), .lines = {{"1010", 'D', 30}, {"4100", 'C', 30}}});
  OnlyOpen(kPeriodNextYearEntry);
  ASSERT_EQ(Run(13), 0);
  EXPECT_TRUE(Moves(false).empty());
  EXPECT_EQ(Moves(true), (std::vector<Move>{{"1010", 30, 0}, {"4100", 0, 30}}));
  EXPECT_DOUBLE_EQ(table_.Find(Pad("1010").c_str())->periodAmounts[kPeriodNextYearEntry], 30);
}

TEST(AcctPostPeriods, TheWalkStepsIntoNextYearAfterTheLastPeriod) {
  PeriodsRec p{};
  p.periodCount = 4;
  for (int i : {2, 3, 13}) p.entries[i].status = 'O';
  AcctPostPeriod at;
  ASSERT_TRUE(PostPeriodFirst(p, &at));
  EXPECT_EQ(at.number, 3);
  ASSERT_TRUE(PostPeriodNext(p, &at));
  EXPECT_EQ(at.number, 4);
  ASSERT_TRUE(PostPeriodNext(p, &at));
  EXPECT_EQ(at.number, 5);
  EXPECT_EQ(at.slot, 13);
  EXPECT_TRUE(at.nextYear);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostPeriodNext(p, &at));
  EXPECT_EQ(at.slot, 16);
  EXPECT_FALSE(PostPeriodNext(p, &at));
  p.entries[2].status = p.entries[3].status = 'C';
  ASSERT_TRUE(PostPeriodFirst(p, &at));
  EXPECT_EQ(at.number, 5);
  p.entries[13].status = 'C';
  EXPECT_FALSE(PostPeriodFirst(p, &at));
}

TEST(AcctPostBuckets, AmountsNetOnTheSideThatIsLeft) {
  struct Case {
    std::vector<std::pair<char, double>> adds;
    char side;
    double amount;
  };
  const Case cases[] = {
      {{{'D', 10}}, 'D', 10},
      {{{'D', -10}}, 'C', 10},
      {{{'D', 10}, {'D', 5}}, 'D', 15},
      {{{'D', 10}, {'C', 4}}, 'D', 6},
      {{{'D', 10}, {'C', 14}}, 'C', 4},
      {{{'D', 10}, {'C', 10.001}}, ' ', 0},
  };
  for (const Case& c : cases) {
    TagLedgerDetail b{};
    b.side = ' ';
    for (auto [side, amount] : c.adds) BucketAdd(&b, side, amount);
    EXPECT_EQ(b.side, c.side) << ::testing::PrintToString(c.adds);
    EXPECT_NEAR(b.amount, c.amount, 1e-9);
  }
}

// ---- Stops and failures ---------------------------------------------------------------------------

TEST_F(AcctPostTest, StoppingClosesEveryFileAndDropsTheProductTable) {
  Put(Invoice("1001", Date(3), {{.item = "P1", .qty = 1, .price = 100}}));
  glsave::Save({.date = Date(3), .lines = {{"1010", 'D', 30}, {"4100", 'C', 30}}});
  ScreenRecorder screens({kPkKeyEnter});
  PkKeyQueue('x');
  EXPECT_EQ(Run(3), kAcctPostStopped);
  EXPECT_TRUE(screens.SawMessage(1057)) << screens.All();
  EXPECT_TRUE(ProductTableOfProcess().Path().empty());
  for (int file : {kProductFile, kServiceFile, kBillingCodeFile, kPurchaseCodeFile, kTaxFile, kCustomerFile,
                   kVendorFile, kGLHeaderFile, kGLLineFile, kRecHeaderFile, kRecLineFile, kPayHeaderFile,
                   kPayLineFile, kAssemblyHeaderFile, kAssemblyLineFile, kPhysicalCountFile, kDocInvoiceHeaderFile,
                   kDocInvoiceLineFile, kDocReceivingHeaderFile, kDocReceivingLineFile, kCashHeaderFile,
                   kCashLineFile}) {
    if (file == kGLHeaderFile || file == kGLLineFile) continue;  // the fixture's own handles
    FileHandle h;
    EXPECT_EQ(h.Open(file, nx::kModeExclusive), 0) << file;
  }
}

TEST_F(AcctPostTest, AProductTableThatCannotBeWrittenEndsBillingButLaterLedgersPost) {
  Put(Invoice("1001", Date(3), {{.item = "P1", .qty = 1, .price = 100}}));
  ASSERT_EQ(build::Insert(kCashHeaderFile, Cash("1", Date(3), 'R', 'D', 'R', 'C', "C1", 95, 5)), 0);
  // The first write makes the table; the second is the product's copy.
  NxFaultSet(kProductTableFileName, nx::kFaultWrite, 2, nx::kDiskFull);
  EXPECT_EQ(Run(3), nx::kDiskFull);
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORPROD"));
  NxFaultClear();
  const AcctEntry* bank = table_.Find(Pad("1010").c_str());
  EXPECT_DOUBLE_EQ(bank->yearDebits, 95);
}

TEST_F(AcctPostTest, ALineOrPartyThatCannotBeReadMakesTheResultNonZero) {
  // A product the company lacks ends the billing pass; cash still posts.
  Put(Invoice("1001", Date(3), {{.item = "NOPE", .qty = 1, .price = 100}}));
  ASSERT_EQ(build::Insert(kCashHeaderFile, Cash("1", Date(3), 'R', 'D', 'R', 'C', "C1", 95, 5)), 0);
  EXPECT_EQ(Run(3), nx::kKeyNotFound);
  EXPECT_DOUBLE_EQ(table_.Find(Pad("1010").c_str())->yearDebits, 95);
}

TEST_F(AcctPostTest, AMissingTaxCodeStopsTheRun) {
  Put(TaxedService("1001", Date(3), "ZZ", 10));
  ASSERT_EQ(build::Insert(kCashHeaderFile, Cash("1", Date(3), 'R', 'D', 'R', 'C', "C1", 95, 5)), 0);
  EXPECT_EQ(Run(3), nx::kKeyNotFound);
  EXPECT_TRUE(ReportedOn(nx::kKeyNotFound, "ZORTXTB")) << recorder_.All();
  EXPECT_DOUBLE_EQ(table_.Find(Pad("1010").c_str())->yearDebits, 0);
}

TEST_F(AcctPostTest, CountsUnderCustomerDepartmentsAskForTheCostAccount) {
  PutCount("P1", 8);
  iface_.departmentMode = 'C';
  EXPECT_EQ(Run(3, [](char*) -> int32_t { return 0; }), 1);
  EXPECT_TRUE(Moves().empty());
  EXPECT_TRUE(ProductTableOfProcess().Path().empty());
  // An answer goes to the count's cost side; no prompt keeps slot 4.
  ASSERT_EQ(Run(3, [](char* account) -> int32_t {
              PkTextPadCopy(account, "5100X", 10);
              return 1;
            }),
            0);
  EXPECT_EQ(Moves(), (std::vector<Move>{{"1200", 0, 120}, {"5100X", 120, 0}}));
  ASSERT_EQ(Run(3), 0);
  EXPECT_EQ(Moves(), (std::vector<Move>{{"1200", 0, 120}, {"5100", 120, 0}}));
}

}  // namespace acct_post_test

namespace acct_post_test {

// The export posts to the process's table and asks on screen.
TEST_F(AcctPostTest, TheExportAsksForTheCostAccountOnScreen) {
  EntryPrefs("1010", "1100", "2100");
  PutCount("P1", 8);
  iface_.departmentMode = 'C';
  ASSERT_EQ(AcctTableCreate(acct_.get(), &periods_), 0);
  EXPECT_EQ(AcctTablePostLedgers(3, &iface_), 1);  // the prompt closed with Esc
  EXPECT_GT(recorder_.Waits(), 0u);
  iface_.departmentMode = 'N';
  EXPECT_EQ(AcctTablePostLedgers(3, &iface_), 0);
  EXPECT_DOUBLE_EQ(AcctTableFind(Pad("1200").c_str())->yearCredits, 120);
  AcctTableDelete();
}

}  // namespace acct_post_test
