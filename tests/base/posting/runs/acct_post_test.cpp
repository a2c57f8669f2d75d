// The projection run: each ledger's unposted transactions land in the
// projected chart, period by period, and nothing of the company changes.
#include "core/codekeys.h"
#include "posting/runs/acct_post.h"
#include "records/acctnumber.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../../trans/docs/doc_session_fixture.h"
#include "bookscheck.h"
#include "builders.h"
#include "glsave.h"
#include "gnrlfile.h"
#include "ledgerfolder.h"
#include "maint/bipocode/bipocode_screen.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "cash_keys.h"
#include "mastertyped.h"
#include "recpay_keys.h"
#include "settingstyped.h"
#include "settings/password_screen.h"
#include "syspreftyped.h"
#include "transmenu.h"
#include "zormenu.h"
#include "links/acct_table.h"
#include "links/product_table.h"
#include "maint/account/acct_post_run.h"
#include "panelkit/keys.h"
#include "panelkit/util.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/bipocode_record.h"
#include "records/cash_record.h"
#include "records/interfacepref_record.h"
#include "records/physcount_record.h"
#include "records/recpay_record.h"
#include "records/taxcode_record.h"

namespace acct_post_test {

using dockeys::Row;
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

// A company whose masters are typed on their screens and whose documents are
// typed on the document window and saved with the ledger off, unposted as a
// user leaves them. Beside the documents chart: the customers' group 1100
// (C2's own account 1150), the tax parts, the accounts paid at once and of
// the billing code, the discount and assembly-service slots, and the
// department accounts of D1.
class AcctPostTest : public docsessiontest::DocSessionFixture {
 public:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kRecHeaderFile, kRecLineFile, kPayHeaderFile, kPayLineFile, kAssemblyLineFile, kCashHeaderFile,
            kCashLineFile, kPromoHeaderFile, kPromoDetailFile, kPromoCustomerFile});
    mastertyped::Chart({{"1100", "A", "Customer accounts", "G"},
                        {"1150", "A", "", "D", "", "1100"},
                        {"1160", "A", "", "D", "", "1100"},
                        {"2310", "L"},
                        {"2320", "L"},
                        {"2400", "L"},
                        {"2500", "L"},
                        {"4000D1", "R"},
                        {"4400", "R"},
                        {"4600", "R"},
                        {"4800", "R"},
                        {"5000D1", "E"},
                        {"5000X", "E"},
                        {"5900", "E"}});
    settingstyped::Interface(
        {{kIfaceReceiptDiscounts, "4400"}, {kIfacePaymentDiscounts, "5900"}, {kIfaceAssemblyServices, "4800"},
         {kIfaceSecondVendorAccount, "2400"}});
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyInterface, &iface_));
    // The company record as File > New blanks it, for the company screen
    // that moves the current period.
    {
      CompanyRec company;
      PeriodsRec blank;
      filenew::BlankCompanyAndPeriods(&company, &blank);
      PutPref(kPrefKeyCompany, &company, sizeof company);
    }
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods_));

    // Ten of each product in stock at 60.00: beginning balances, posted at
    // once with the ledger on line.
    SessionDatesSet(PkDayNumber(20240115), PkDayNumber(20240115));
    for (const char* code : {"PA", "PD"}) {
      std::vector<mastertyped::Typed> fields = {{kProdFieldDescription, std::string("Item ") + code},
                                                {kProdFieldAverageCost, "60"},
                                                {kProdFieldLastCost, "60"},
                                                {kProdFieldStandardCost, "60"},
                                                {kProdFieldPrice, "100"}};
      if (code[1] == 'D') fields.push_back({kProdFieldDepartment, "D1"});
      mastertyped::Product(code, fields);
      ASSERT_DOUBLE_EQ(mastertyped::Stock(code, "10", "60").quantityOnHand, 10);
    }
    mastertyped::Service("SA", {{kServFieldDescription, "Work"}, {kServFieldPrice, "100"}});
    {
      std::string keys = "\"T9\" Enter Enter Enter";
      for (const char* account : {"2300", "2310", "2320"}) keys += std::string(" \"") + account + "\" Enter \"3\" Enter";
      keys += " Ctrl+End Up \"2300\" Enter \"9\"";
      char key[sizeof(TagTax::code)] = {};
      TaxCodeForm(key, "T9");
      TaxCodeScreen screen;
      const TagTax t9 = mastertyped::SavedBy<TagTax>(screen, keys, kTaxFile, key);
      ASSERT_FLOAT_EQ(t9.billing[2].rate, 3);
    }
    {
      char key[sizeof(BiPoCodeRec::code)] = {};
      CodeStoredForm(key, "FRT", kBiPoCodeChars);
      BiPoCodeScreen screen(kBillingCodeFile);
      const BiPoCodeRec frt = mastertyped::TypedOn<BiPoCodeRec>(
          screen, BillCodeFieldTable(), "FRT", {{kBiPoFieldDescription, "Freight"}, {kBiPoFieldAccount, "4600"}},
          kBillingCodeFile, key);
      ASSERT_EQ(FieldTextOf(frt.account, sizeof frt.account), "4600");
    }
    // T0: two parts without a rate.
    {
      const char keys[] = "\"T0\" Enter Enter Enter \"2300\" Enter \"0\" Enter \"2310\" Enter \"0\" Enter "
                          "Ctrl+End Up \"2300\" Enter \"0\"";
      char key[sizeof(TagTax::code)] = {};
      TaxCodeForm(key, "T0");
      TaxCodeScreen screen;
      const TagTax t0 = mastertyped::SavedBy<TagTax>(screen, keys, kTaxFile, key);
      ASSERT_EQ(FieldTextOf(t0.billing[1].account, sizeof t0.billing[1].account), "2310");
    }
    for (const char* tax : {"T0", "T9"})
      mastertyped::Customer(tax[1] == '0' ? "C2" : "C9", {{kCVFieldName, "Customer"},
                                                          {kCFieldControlAcct, "1150"},
                                                          {kCFieldTax, tax},
                                                          {kCFieldTerms, "N30"}});
    mastertyped::Vendor("V2", {{kCVFieldName, "V2"},
                               {kVFieldControlAcct, "2500"},
                               {kVFieldSecondAcct, "2400"},
                               {kVFieldTax, "T0"},
                               {kVFieldTerms, "N30"}});
    // The supervisor's password typed on its screen: System Preferences
    // refuses a save with security on and none.
    {
      ScreenRecorder password("\"Harbour7\" Enter \"Harbour7\" F10");
      EditPassword();
    }
    // What follows is saved with the ledger off and left unposted.
    Ledger(false);
  }
  void TearDown() override {
    NxFaultClear();
    table_.Delete();
    // The run writes nothing: the books the screens left still agree.
    if (booksCheck_ && !HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    DocSessionFixture::TearDown();
  }
  // The ledger, register and costing options, checks written by hand (the
  // fixture's history and salesperson totals kept), typed on System
  // Preferences.
  void Ledger(bool online, char costing = 'A') {
    syspreftyped::Change({{kSysOptGLOnLine, online ? 'Y' : 'N'},
                          {kSysOptCheckRegisterOnLine, 'N'},
                          {kSysOptCostingMethod, costing},
                          {kSysOptCheckMode, kCashModeManual},
                          {kSysOptSalesPersonTotals, 'Y'},
                          {kSysOptCustomerHistory, 'Y'},
                          {kSysOptVendorHistory, 'Y'}});
  }

  // A document of the kind typed on its window on the 15th of the month.
  TagBiPoHeader Doc(int kind, const char* party, int month, const std::string& rows, const std::string& footer = "") {
    CurrentMonth(month);
    char date[16];
    std::snprintf(date, sizeof date, "%02d1524", month);
    return Typed(kind, party, rows, footer, date);
  }
  // The month made current with F3 on its row of the company screen, the
  // cursor watched: the periods' dates are protected once amounts are in.
  static void CurrentMonth(int month) {
    PeriodsRec periods{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    if (periods.currentPeriod == month) return;
    constexpr int kName = 1, kFirstPeriodName = 15;
    std::vector<std::pair<int, std::string>> fields = {{kFirstPeriodName + month - 1, "F3 Enter"}};
    CompanyRec company{};
    if (gnrlfile::Stored(kPrefKeyCompany, &company) && FieldTextOf(company.address.name, sizeof company.address.name).empty())
      fields.push_back({kName, "\"Projection Co.\" Enter"});
    fieldtypist::Typist keys(fields, "F10");
    EditCompanyId();
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    ASSERT_EQ(periods.currentPeriod, month) << keys.Missed() << keys.All();
  }
  // The any-account switch of System Preferences, the cursor watched:
  // without it new receivings are paid at once.
  static void AnyAccount(char value) {
    constexpr int kAnyAccountField = 9;
    fieldtypist::Typist keys({{kAnyAccountField, std::string("\"") + value + "\""}}, "F10");
    EditSystemPref();
    EXPECT_EQ(SysPrefGetChar(kSysOptAnyAccountEntry), value) << keys.Missed() << keys.All();
  }
  // The footer's tax amount typed over what the code's rate gives.
  static std::string TaxTyped(const char* amount) { return "Enter " + Typed(amount) + " Enter"; }
  static std::string Code(const char* code, double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return "\"C " + std::string(code) + "\" Enter Enter " + Typed(text) + " End ";
  }
  // A cash header: kind, the bank side's mode, source and payee.
  static TagCashHeader Cash(const char* number, int32_t date, char kind, char mode, char source, char payee,
                            const char* party, double amount, double discount = 0) {
    TagCashHeader h{};
    CashNumberAlign(h.transNumber, number);
    AcctNumberPut(h.bankAccount, "1010");
    CustVendCodeForm(h.custVendCode, party);
    h.kind = kind, h.checkMode = mode, h.source = source, h.payeeType = payee;
    h.posted = 'N', h.deleted = 'N';
    h.transDate = date;
    h.amount = amount, h.discount = discount;
    return h;
  }
  // C2's receivables invoice of 100.00 (its discount 5.00 through the
  // month) typed the month before, then a deposit of the amount paying it
  // typed on Deposits in the month, unposted.
  void Receipt(int month, const char* amount, const char* discount) {
    const std::string invoice = "RC" + std::to_string(++cash_);
    char date[16], due[16];
    CurrentMonth(month - 1);
    std::snprintf(date, sizeof date, "%02d0124", month - 1);
    std::snprintf(due, sizeof due, "%02d2824", month);
    recpaykeys::Enter({.party = "C2", .invoice = invoice.c_str(), .amount = 100, .discount = std::atof(discount),
                       .date = date, .due = due, .discountDate = due, .account = "4000"});
    CurrentMonth(month);
    SessionDatesSet(PkDayNumber(Date(month)), PkDayNumber(Date(month)));
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    ScreenRecorder keys(cashkeys::Paying(kCashKindDeposit, "C2", amount, "", discount));
    SharedStateGet()->command = kCmdDeposits;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagCashHeader> after = All<TagCashHeader>(kCashHeaderFile);
    ASSERT_EQ(after.size(), before + 1) << keys.All();
    EXPECT_EQ(after.back().transDate, Date(month)) << keys.All();
    EXPECT_DOUBLE_EQ(after.back().discount, std::atof(discount)) << keys.All();
  }
  // A check written by hand to V3 paying its payables invoice typed the
  // month before, unposted.
  void PaymentOfV3(int month, const char* amount) {
    // A vendor without an account of its own: only older files keep one.
    build::PutVendor({.code = "V3"});
    const std::string invoice = "PV" + std::to_string(++cash_);
    char date[16], due[16];
    CurrentMonth(month - 1);
    std::snprintf(date, sizeof date, "%02d0124", month - 1);
    std::snprintf(due, sizeof due, "%02d2824", month);
    recpaykeys::Enter({.receivables = false, .party = "V3", .invoice = invoice.c_str(), .amount = std::atof(amount),
                       .date = date, .due = due, .discountDate = due, .account = "5000"});
    CurrentMonth(month);
    SessionDatesSet(PkDayNumber(Date(month)), PkDayNumber(Date(month)));
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    ScreenRecorder keys(cashkeys::Paying(kCashKindCheck, "V3", amount, "1044"));
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagCashHeader> after = All<TagCashHeader>(kCashHeaderFile);
    ASSERT_EQ(after.size(), before + 1) << keys.All();
    EXPECT_EQ(after.back().transDate, Date(month)) << keys.All();
  }
  // C2's credit memo of 40.00 netted against its invoice of 100.00 (both
  // typed the month before) on Cash Adjustments, unposted.
  void CashAdjustment(int month) {
    char date[16], due[16];
    CurrentMonth(month - 1);
    std::snprintf(date, sizeof date, "%02d0124", month - 1);
    std::snprintf(due, sizeof due, "%02d2824", month);
    recpaykeys::Enter({.party = "C2", .invoice = "AJ1", .amount = 100, .date = date, .due = due,
                       .discountDate = due, .account = "4000"});
    recpaykeys::Enter({.party = "C2", .type = 'C', .invoice = "AJ0", .amount = 40, .date = date, .due = due,
                       .discountDate = due, .account = "4000"});
    CurrentMonth(month);
    SessionDatesSet(PkDayNumber(Date(month)), PkDayNumber(Date(month)));
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    // In invoice order: the memo AJ0, then AJ1.
    ScreenRecorder keys("Enter Enter Enter \"C2\" Enter \"R1\" Enter Enter \"40.00\" Enter Down Enter \"-40.00\" Enter "
                        "F10 Esc");
    SharedStateGet()->command = kCmdCashAdjustments;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagCashHeader> after = All<TagCashHeader>(kCashHeaderFile);
    ASSERT_EQ(after.size(), before + 1) << keys.All();
    size_t adjustments = 0;
    for (const TagCashHeader& h : after) adjustments += h.kind == kCashKindAdjustment && h.transDate == Date(month);
    EXPECT_EQ(adjustments, 1u) << keys.All();
  }

  // One AS built of one PA and an hour of labour SL (15.00), typed on
  // Assembly Transactions and saved, unposted; the items and the bill typed
  // on their screens the first time.
  void Assembly(int month) {
    if (All<BomComponentRec>(kAssemblyFile).empty()) {
      mastertyped::Product("AS", {{kProdFieldDescription, "Assembled"}});
      mastertyped::Service("SL", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "15"}});
      mastertyped::Bill("AS", {{"PA", "1"}, {"SL", "1"}});
      ASSERT_EQ(All<BomComponentRec>(kAssemblyFile).size(), 2u);
    }
    CurrentMonth(month);
    const size_t before = All<TagAssmHeader>(kAssemblyHeaderFile).size();
    char date[16];
    std::snprintf(date, sizeof date, "%02d1524", month);
    ScreenRecorder keys(std::string("Enter \"BUILD\" Enter \"") + date +
                        "\" Enter Enter \"AS\" Enter \"1\" Enter F10 Esc");
    SharedStateGet()->command = kCmdAssemblyTransactions;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagAssmHeader> after = All<TagAssmHeader>(kAssemblyHeaderFile);
    ASSERT_EQ(after.size(), before + 1) << keys.All();
    EXPECT_EQ(after.back().TranDate, Date(month)) << keys.All();
  }
  // A count as the count program outside this one leaves it: no screen of
  // this program writes one.
  void Count(const char* code, const char* counted) {
    FileHandle counts = company::Opened(kPhysicalCountFile);
    char key[256] = {};
    TagPhysCount old{};
    while (NxRead(nx::kOpGetFirst, counts.get(), key, &old, sizeof old) == 0)  // the count program's file
      ASSERT_EQ(NxWrite(nx::kOpDelete, counts.get(), nullptr, nullptr, 0), 0);
    TagPhysCount c{};
    ItemCodeForm(c.ProductCode, code);
    c.Counted = std::atof(counted);  // as the count program writes it
    ASSERT_EQ(NxWrite(nx::kOpInsert, counts.get(), nullptr, &c, sizeof c), 0);
  }
  // A receivables invoice of C2 typed on its screen and saved, unposted.
  void Receivable(int month, double amount) {
    CurrentMonth(month);
    char date[16], due[16];
    std::snprintf(date, sizeof date, "%02d1524", month);
    std::snprintf(due, sizeof due, "%02d2824", month);
    recpaykeys::Enter({.party = "C2", .invoice = "AR9", .amount = amount, .date = date, .due = due,
                       .discountDate = due, .account = "4000"});
  }
  // The tax code deleted on its screen.
  static void DeleteTax(const char* code) {
    HookRecorder typed(std::string("\"") + code + "\" Enter F6 Enter Esc");
    TaxCodeScreen screen;
    screen.Run(nullptr);
    char key[sizeof(TagTax::code)] = {};
    TaxCodeForm(key, code);
    for (const TagTax& t : company::CompanyFolder::All<TagTax>(kTaxFile))
      EXPECT_NE(std::memcmp(t.code, key, sizeof key), 0) << typed.All();
  }

  // Only this period open.
  void OnlyOpen(int slot) {
    for (PeriodEntry& e : periods_.entries) e.status = e.status ? 'C' : 0;
    periods_.entries[slot].status = 'O';
  }
  int Run(int target, AcctPostCgsPrompt prompt = nullptr) {
    FileHandle accounts = company::Opened(kAcctFile);
    EXPECT_EQ(table_.Create(accounts.get(), &periods_), 0);
    return AcctPostLedgersOn(table_, target, &iface_, prompt);
  }
  // The account as stored.
  static TagAccount Stored(const char* number) {
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, number);
    return ReadBack<TagAccount>(kAcctFile, key, sizeof key);
  }
  // The year moves of every detail account that moved.
  std::vector<Move> Moves(bool nextYear = false) {
    std::vector<Move> out;
    for (const char* n : {"1010", "1150", "1160", "1200", "1300", "2000", "2300", "2310", "2320", "2400", "2500",
                          "4000", "4000D1", "4100", "4400", "4500", "4600", "4800", "5000", "5000D1", "5000X",
                          "5900"}) {
      const AcctEntry* e = table_.Find(Pad(n).c_str());
      if (!e) continue;
      // What the run added to the account's own amounts.
      const TagAccount a = Stored(n);
      const double d = PkRound(nextYear ? e->nextYearDebits - a.nextYearDebits : e->yearDebits - a.yearDebits);
      const double c = PkRound(nextYear ? e->nextYearCredits - a.nextYearCredits : e->yearCredits - a.yearCredits);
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
  EscRecorder recorder_;
  bool booksCheck_ = true;
  int cash_ = 0, assemblies_ = 0;
};

// ---- Golden projections ---------------------------------------------------------------

TEST_F(AcctPostTest, EachKindOfDocumentPostsItsLedgerEffect) {
  struct Case {
    const char* name;
    char mode;
    std::function<void(AcctPostTest& t, int month)> put;
    std::vector<Move> want;
  };
  const std::vector<Case> cases = {
      {"invoice, no departments", 'N',
       [](AcctPostTest& t, int m) { t.Doc(kDocInvoice, "C2", m, Row("PA", 1, 100)); },
       {{"1150", 100, 0}, {"1300", 0, 60}, {"4000", 0, 100}, {"5000", 60, 0}}},
      {"invoice, product departments", 'I',
       [](AcctPostTest& t, int m) { t.Doc(kDocInvoice, "C2", m, Row("PD", 1, 100)); },
       {{"1150", 100, 0}, {"1300", 0, 60}, {"4000D1", 0, 100}, {"5000D1", 60, 0}}},
      {"receipt with discount", 'N',
       [](AcctPostTest& t, int m) { t.Receipt(m, "95", "5"); },
       {{"1010", 95, 0}, {"1150", 0, 100}, {"4400", 5, 0}}},
      {"payment to a vendor without an account", 'N',
       [](AcctPostTest& t, int m) { t.PaymentOfV3(m, "50"); },
       {{"1010", 0, 50}, {"2000", 50, 0}}},
      {"receiving paid at once", 'N',
       [](AcctPostTest& t, int m) {
         // New receivings are paid at once: the vendor's second account takes them.
         t.AnyAccount('N');
         const TagBiPoHeader r = t.Doc(kDocReceiving, "V2", m, Row("PD", 5, 10));
         t.AnyAccount('Y');
         EXPECT_EQ(r.onAccount, 'N');
       },
       {{"1300", 50, 0}, {"2400", 0, 50}}},
      {"receiving on account", 'N',
       [](AcctPostTest& t, int m) { EXPECT_EQ(t.Doc(kDocReceiving, "V2", m, Row("PD", 5, 10)).onAccount, 'Y'); },
       {{"1300", 50, 0}, {"2500", 0, 50}}},
      {"tax over three parts", 'N',
       [](AcctPostTest& t, int m) { t.Doc(kDocInvoice, "C9", m, Row("SA", 1, 100), TaxTyped("10.00")); },
       {{"1150", 110, 0}, {"2300", 0, 3.33}, {"2310", 0, 3.33}, {"2320", 0, 3.34}, {"4000", 0, 100}}},
      {"tax without a rate", 'N',
       [](AcctPostTest& t, int m) { t.Doc(kDocInvoice, "C2", m, Row("SA", 1, 100), TaxTyped("10.00")); },
       {{"1150", 110, 0}, {"2300", 0, 10}, {"4000", 0, 100}}},
      {"billing code, charge and payment", 'N',
       [](AcctPostTest& t, int m) { t.Doc(kDocInvoice, "C2", m, Code("FRT", 20), InvoiceFooter(5, 25)); },
       // The charge posts to its slot; the party nets to nothing after the payment.
       {{"1010", 25, 0}, {"4500", 0, 5}, {"4600", 0, 20}}},
      {"sales return", 'N',
       [](AcctPostTest& t, int m) { t.Doc(kDocSalesReturn, "C2", m, Row("PA", 1, 100)); },
       {{"1150", 0, 100}, {"1300", 60, 0}, {"4100", 100, 0}, {"5000", 0, 60}}},
      {"general ledger and receivables", 'N',
       [](AcctPostTest& t, int m) {
         glsave::Save({.date = Date(m), .lines = {{"1010", 'D', 30}, {"4000", 'C', 30}}});
         t.Receivable(m, 12);
       },
       {{"1010", 30, 0}, {"1150", 12, 0}, {"4000", 0, 42}}},
  };
  ASSERT_LE(cases.size(), 12u);
  int month = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++month;
    c.put(*this, month);
    if (HasFatalFailure()) return;
    OnlyOpen(month - 1);
    iface_.departmentMode = c.mode;
    ASSERT_EQ(Run(month), 0) << recorder_.All();
    EXPECT_EQ(Moves(), c.want);
  }
}

// No screen leaves an assembly and a document unposted side by side (each
// refuses while the other waits): the assembly is typed in a company of its
// own. Its services go to their slot, with the ledger on line as well.
TEST_F(AcctPostTest, AnAssemblyPostsItsServicesApartAlsoWithTheLedgerOnLine) {
  Assembly(3);
  OnlyOpen(2);
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  EXPECT_EQ(Moves(), (std::vector<Move>{{"1300", 75, 60}, {"4800", 0, 15}}));
  settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  EXPECT_EQ(Moves(), (std::vector<Move>{{"1300", 75, 60}, {"4800", 0, 15}}));
}

TEST_F(AcctPostTest, AccountsRollUpToTheirParents) {
  Doc(kDocInvoice, "C2", 3, Row("PA", 1, 100));
  glsave::Save({.date = Date(3), .lines = {{"4000", 'D', 30}, {"1160", 'C', 30}}});
  ASSERT_EQ(Run(3), 0);
  const AcctEntry* customers = table_.Find(Pad("1100").c_str());
  EXPECT_DOUBLE_EQ(customers->yearDebits, 100);
  EXPECT_DOUBLE_EQ(customers->yearCredits, 30);
  EXPECT_DOUBLE_EQ(customers->balance, 70);
  EXPECT_DOUBLE_EQ(customers->periodAmounts[2], 70);
  EXPECT_DOUBLE_EQ(table_.Find(Pad("1150").c_str())->periodAmounts[2], 100);
}

TEST_F(AcctPostTest, EachDocumentPostsOnlyItsOwnLines) {
  Doc(kDocInvoice, "C2", 3, Row("PA", 1, 100) + Row("PA", 1, 30));
  Doc(kDocInvoice, "C2", 3, Row("PA", 1, 50));
  ASSERT_EQ(Run(3), 0);
  EXPECT_DOUBLE_EQ(table_.Find(Pad("4000").c_str())->periodAmounts[2], 180);
}

TEST_F(AcctPostTest, ACountPostsTheDifferenceAtItsCost) {
  struct Case {
    const char* name;
    char mode;
    const char* counted;
    std::vector<Move> want;
  };
  const Case cases[] = {
      {"short", 'N', "8", {{"1300", 0, 10}, {"5000", 10, 0}}},
      {"over", 'N', "12", {{"1300", 10, 0}, {"5000", 0, 10}}},
      {"as on hand", 'N', "10", {}},
      {"product departments", 'I', "8", {{"1300", 0, 10}, {"5000D1", 10, 0}}},
  };
  // Average cost 5.00, ten on hand.
  mastertyped::Product("P3", {{kProdFieldDescription, "Item P3"}, {kProdFieldDepartment, "D1"}});
  mastertyped::Stock("P3", "10", "5");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Count("P3", c.counted);
    iface_.departmentMode = c.mode;
    ASSERT_EQ(Run(4), 0) << recorder_.All();
    EXPECT_EQ(Moves(), c.want);
  }
}

// ---- Costs carry, the company stays as it was ----------------------------------------------

TEST_F(AcctPostTest, CostsCarryFromDocumentToDocumentAndNothingOfTheCompanyIsWritten) {
  Ledger(false, 'L');
  Doc(kDocReceiving, "V2", 3, Row("PA", 5, 10));
  Doc(kDocInvoice, "C2", 3, Row("PA", 2, 100));
  const auto accounts = Raw(kAcctFile), products = Raw(kProductFile), lines = Raw(kDocInvoiceLineFile);
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  // Last cost 10.00 from the receiving: 2 x 10.00.
  const AcctEntry* cost = table_.Find(Pad("5000").c_str());
  EXPECT_DOUBLE_EQ(cost->yearDebits, 20);
  EXPECT_EQ(Raw(kAcctFile), accounts);
  EXPECT_EQ(Raw(kProductFile), products);
  EXPECT_EQ(Raw(kDocInvoiceLineFile), lines);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + kProductTableFileName));
  EXPECT_TRUE(ProductTableOfProcess().Path().empty());
}

TEST_F(AcctPostTest, NothingOnHandKeepsTheAverageCostAndAZeroFactorCountsAsOne) {
  // A product that may go below nothing, with nothing on hand, received as
  // nought, which leaves its average cost 0; the user types 7.00 back on the
  // product screen, then sells two.
  mastertyped::Product("P4", {{kProdFieldDescription, "Item P4"}, {kProdFieldType, "G"}});
  Doc(kDocReceiving, "V2", 3, Row("P4", 0, 10));
  ASSERT_DOUBLE_EQ(mastertyped::Product("P4", {{kProdFieldAverageCost, "7"}}).averageCost, 7);
  // A unit factor of 0: older files carry one, no screen saves it.
  {
    FileHandle products = company::Opened(kProductFile);
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, "P4");
    TagProduct p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, products.get(), key, &p, sizeof p), 0);
    p.buyFraction = 0;  // the older file's factor
    ASSERT_EQ(NxWrite(nx::kOpUpdate, products.get(), nullptr, &p, sizeof p), 0);
  }
  Doc(kDocInvoice, "C2", 3, Row("P4", 2, 100));
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  const AcctEntry* cost = table_.Find(Pad("5000").c_str());
  EXPECT_DOUBLE_EQ(cost->yearDebits, 14);
  for (const Move& m : Moves()) {
    EXPECT_TRUE(std::isfinite(m.debit) && std::isfinite(m.credit)) << m;
  }
}

// ---- The walk --------------------------------------------------------------------------------

// (Assemblies post with the ledger on line too: see the assembly test above.)
TEST_F(AcctPostTest, WithTheLedgerOnLineOnlyLedgerEntriesAndCountsPost) {
  Doc(kDocInvoice, "C2", 3, Row("PA", 1, 100));
  Receipt(3, "95", "5");
  Count("PA", "9");
  // Saved with the ledger off, left unposted; then the ledger is switched on
  // on System Preferences, which writes their ledger transactions.
  settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
  glsave::Save({.date = Date(3), .lines = {{"1010", 'D', 30}, {"4000", 'C', 30}}});
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  // Each amount once, through the ledger: the invoice (100.00 at cost
  // 60.00), the receivables invoice the receipt pays (100.00), the receipt
  // (95.00 and 5.00 discount), the journal entry (30.00) and the count
  // (one short at 60.00). The documents stay unposted: their own passes,
  // were they run, would count them twice.
  EXPECT_EQ(Moves(), (std::vector<Move>{{"1010", 125, 0},
                                        {"1150", 200, 100},
                                        {"1300", 0, 120},
                                        {"4000", 0, 230},
                                        {"4400", 5, 0},
                                        {"5000", 120, 0}}));
}

TEST_F(AcctPostTest, NoOpenPeriodUpToTheTargetPostsNothing) {
  glsave::Save({.date = Date(3), .lines = {{"1010", 'D', 30}, {"4000", 'C', 30}}});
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
    glsave::Save({.date = Date(month), .lines = {{"1010", 'D', 10.0 * month}, {"4000", 'C', 10.0 * month}}});
  }
  Count("PA", "8");
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  const AcctEntry* bank = table_.Find(Pad("1010").c_str());
  for (int slot : {0, 1, 2}) EXPECT_DOUBLE_EQ(bank->periodAmounts[slot], 10.0 * (slot + 1));
  const AcctEntry* inventory = table_.Find(Pad("1300").c_str());
  EXPECT_DOUBLE_EQ(inventory->yearCredits, 120);  // (10 - 8) x 60, once
  EXPECT_DOUBLE_EQ(inventory->periodAmounts[2], -120);
  // January and February keep the account's own amounts (the opening stock).
  const TagAccount stored = Stored("1300");
  EXPECT_DOUBLE_EQ(inventory->periodAmounts[0] + inventory->periodAmounts[1],
                   stored.periodAmounts[0] + stored.periodAmounts[1]);
}

TEST_F(AcctPostTest, OrdersPostedAndDeletedDocumentsAreSkipped) {
  // An order, and an invoice deleted on its window.
  Doc(kDocPurchaseOrder, "V2", 3, Row("PA", 1, 100));
  const TagBiPoHeader gone = Doc(kDocInvoice, "C2", 3, Row("PA", 1, 100));
  Changed(kDocInvoice, gone, "", "F6 Enter");
  ASSERT_EQ(OnFile(gone).deleted, 'Y');
  // Posted marks of every form older files carry: no run of this program
  // leaves a document unposted with one. Their stock never moved, so the
  // books check is not run here.
  booksCheck_ = false;
  for (char flag : {'Y', 'y', '\1'}) {
    TagBiPoHeader h = Doc(kDocInvoice, "C2", 3, Row("PA", 1, 100));
    h = MarkedPosted(h);
    FileHandle headers = company::Opened(kDocInvoiceHeaderFile);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &h, kBiPoHeaderKeySize);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, headers.get(), key, &h, sizeof h), 0);
    h.posted = flag;  // the older file's mark
    ASSERT_EQ(NxWrite(nx::kOpUpdate, headers.get(), nullptr, &h, sizeof h), 0);
  }
  glsave::Save({.date = Date(3), .lines = {{"1010", 'D', 30}, {"4000", 'C', 30}}, .posted = kGLPosted});
  // Older files mark a deleted entry by its reference alone.
  build::PutGLEntry({.number = "2", .date = Date(3), .lines = {{"1010", 'D', 30}, {"4000", 'C', 30}},
                     .reference = "DELETED"});
  // Older files mark a deleted cash transaction by its reference alone.
  TagCashHeader deleted = Cash("99", Date(3), 'R', 'D', 'R', 'C', "C2", 95);
  PkTextPadCopy(deleted.reference, "DELETED", 10);
  ASSERT_EQ(build::Insert(kCashHeaderFile, deleted), 0);
  CashAdjustment(3);
  OnlyOpen(2);
  ASSERT_EQ(Run(3), 0) << recorder_.All();
  // The posted entry's amounts are the accounts' own already: nothing is
  // added to them.
  EXPECT_TRUE(Moves().empty()) << ::testing::PrintToString(Moves());
  EXPECT_DOUBLE_EQ(Stored("1010").yearDebits, 30);
  EXPECT_DOUBLE_EQ(table_.Find(Pad("1010").c_str())->yearDebits, 30);
}

TEST_F(AcctPostTest, NextYearPeriodsFillTheNextYearPair) {
  glsave::Save({.date = Date(1, 15, 2025), .lines = {{"1010", 'D', 30}, {"4000", 'C', 30}}});
  OnlyOpen(kPeriodNextYearEntry);
  ASSERT_EQ(Run(13), 0);
  EXPECT_TRUE(Moves(false).empty());
  EXPECT_EQ(Moves(true), (std::vector<Move>{{"1010", 30, 0}, {"4000", 0, 30}}));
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
  Doc(kDocInvoice, "C2", 3, Row("PA", 1, 100));
  glsave::Save({.date = Date(3), .lines = {{"1010", 'D', 30}, {"4000", 'C', 30}}});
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
    FileHandle h;
    EXPECT_EQ(h.Open(file, nx::kModeExclusive), 0) << file;
  }
}

TEST_F(AcctPostTest, AProductTableThatCannotBeWrittenEndsBillingButLaterLedgersPost) {
  Doc(kDocInvoice, "C2", 3, Row("PA", 1, 100));
  Receipt(3, "95", "5");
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
  // NOPE, none on hand, is invoiced to C9 (the line back-orders it,
  // committing nothing), then deleted on its screen, which allows it.
  mastertyped::Product("NOPE", {{kProdFieldDescription, "Item NOPE"}});
  const TagBiPoHeader invoice = Doc(kDocInvoice, "C9", 3, Row("NOPE", 1, 100));
  {
    HookRecorder typed("\"NOPE\" Enter F6 Enter Esc");
    ProductScreen screen;
    screen.Run(nullptr);
    char key[sizeof(TagProduct::code)] = {};
    ItemCodeForm(key, "NOPE");
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      ASSERT_NE(std::memcmp(p.code, key, sizeof key), 0) << typed.All();
  }
  ASSERT_EQ(OnFile(invoice).deleted, 'N');
  Receipt(3, "95", "5");
  EXPECT_EQ(Run(3), nx::kKeyNotFound);
  EXPECT_TRUE(ReportedOn(nx::kKeyNotFound, "ZORPROD")) << recorder_.All();
  EXPECT_DOUBLE_EQ(table_.Find(Pad("1010").c_str())->yearDebits, 95);
}

TEST_F(AcctPostTest, AMissingTaxCodeStopsTheRun) {
  // The invoice's tax code deleted on its screen after the invoice was saved.
  Doc(kDocInvoice, "C9", 3, Row("SA", 1, 100));
  DeleteTax("T9");
  Receipt(3, "95", "5");
  EXPECT_EQ(Run(3), nx::kKeyNotFound);
  EXPECT_TRUE(ReportedOn(nx::kKeyNotFound, "ZORTXTB")) << recorder_.All();
  EXPECT_DOUBLE_EQ(table_.Find(Pad("1010").c_str())->yearDebits, 0);
}

TEST_F(AcctPostTest, CountsUnderCustomerDepartmentsAskForTheCostAccount) {
  Count("PA", "8");
  iface_.departmentMode = 'C';
  EXPECT_EQ(Run(3, [](char*) -> int32_t { return 0; }), 1);
  EXPECT_TRUE(Moves().empty());
  EXPECT_TRUE(ProductTableOfProcess().Path().empty());
  // An answer goes to the count's cost side; no prompt keeps slot 4.
  ASSERT_EQ(Run(3, [](char* account) -> int32_t {
              AcctNumberPut(account, "5000X");
              return 1;
            }),
            0);
  EXPECT_EQ(Moves(), (std::vector<Move>{{"1300", 0, 120}, {"5000X", 120, 0}}));
  ASSERT_EQ(Run(3), 0);
  EXPECT_EQ(Moves(), (std::vector<Move>{{"1300", 0, 120}, {"5000", 120, 0}}));
}

}  // namespace acct_post_test

namespace acct_post_test {

// The export posts to the process's table and asks on screen.
TEST_F(AcctPostTest, TheExportAsksForTheCostAccountOnScreen) {
  Count("PA", "8");
  iface_.departmentMode = 'C';
  FileHandle accounts = company::Opened(kAcctFile);
  ASSERT_EQ(AcctTableCreate(accounts.get(), &periods_), 0);
  EXPECT_EQ(AcctTablePostLedgers(3, &iface_), 1);  // the prompt closed with Esc
  EXPECT_GT(recorder_.Waits(), 0u);
  iface_.departmentMode = 'N';
  EXPECT_EQ(AcctTablePostLedgers(3, &iface_), 0);
  EXPECT_DOUBLE_EQ(AcctTableFind(Pad("1300").c_str())->yearCredits, 120);
  AcctTableDelete();
}

}  // namespace acct_post_test
