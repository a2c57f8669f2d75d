// The cash account on-line balance over transactions typed on their screens:
// the unposted receipts and disbursements of each source, net change in the
// account's normal sign, the amount the cash screens pass, the cash handles
// left as found, and the screen's account checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "builders.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "corefiles.h"
#include "docs/doc_keys.h"
#include "docs/doc_session_fixture.h"
#include "glsave.h"
#include "maint/cash/cashbalance_screen.h"
#include "mastertyped.h"
#include "panelkit/panelkit.h"
#include "posting/cash/cashbalance.h"
#include "recpay_keys.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "records/recpay_record.h"

namespace cashbalancetest {

constexpr char kBank[] = "1020";       // Asset, opening balance 1,000.00
constexpr char kCardBank[] = "2100";   // Liability, opening balance 1,000.00
constexpr char kOtherBank[] = "1030";  // Asset, opening balance 1,000.00

class CashBalanceTest : public cashposttest::CashScreenCompany {
 protected:
  // The ledger off: each source's row holds that source alone.
  explicit CashBalanceTest(bool ledgerOnLine = false) : CashScreenCompany({.ledgerOnLine = ledgerOnLine}) {}

  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    BankAccount(kBank, kAcctTypeAsset);
    BankAccount(kCardBank, kAcctTypeLiability);
    BankAccount(kOtherBank, kAcctTypeAsset);
    // The opening balances, booked and posted as a journal entry.
    glsave::Save({.lines = {{kBank, kGLSideDebit, 1000.00},
                            {kOtherBank, kGLSideDebit, 1000.00},
                            {kCardBank, kGLSideCredit, 1000.00},
                            {"4000", kGLSideCredit, 1000.00}},
                  .posted = kGLPosted});
    for (const char* bank : {kBank, kCardBank, kOtherBank}) ASSERT_DOUBLE_EQ(BalanceOf(bank), 1000.00) << bank;
  }
  void TearDown() override {
    h_.Close();
    CashScreenCompany::TearDown();
  }

  // A detail account of the type typed on the account screen, then made a
  // bank account there.
  void BankAccount(const char* number, uint8_t type) {
    mastertyped::Accounts({{number, "Bank", type == kAcctTypeLiability ? "L" : "A"}});
    Bank(number);
  }
  double BalanceOf(const char* number) {
    char key[kAccountNumberSize] = {};
    AcctNumberPut(key, number);
    return ReadBack<TagAccount>(kAcctFile, key, kAcctNumberChars).balance;
  }

  // A check written by hand (kind 'P') or a deposit ('R') to a ledger payee on
  // the bank account, typed with its lines and saved; its header as saved.
  TagCashHeader Typed(char kind, const char* bank, const char* amount, const std::vector<cashkeys::Split>& lines) {
    const bool deposit = kind == kCashKindDeposit;
    const std::string script = cashkeys::LedgerPayee(kind, bank, amount, lines, "Walk-in", deposit ? nullptr : "1044");
    const size_t before = Headers().size();
    ScreenRecorder keys(script);
    Run(deposit ? kCmdDeposits : kCmdChecks);
    const std::vector<TagCashHeader> headers = Headers();
    EXPECT_EQ(headers.size(), before + 1) << keys.All();
    if (headers.size() != before + 1) return {};
    const TagCashHeader& h = headers.back();
    EXPECT_EQ(cashposttest::Trim(h.bankAccount), bank) << keys.All();
    EXPECT_DOUBLE_EQ(h.amount, std::stod(amount)) << keys.All();
    EXPECT_EQ(LinesOf(h).size(), lines.size()) << keys.All();
    return h;
  }

  // No screen posts a receivables or payables transaction: the conversion
  // of older files carries posted ones, marked as here.
  static void MarkLastPosted(int file) {
    const std::vector<TagRecPayHeader> headers = All<TagRecPayHeader>(file);
    ASSERT_FALSE(headers.empty());
    TagRecPayHeader h = headers.back();
    recpaykeys::MarkedPosted(file, &h);
  }

  // What billing needs beyond the cash company, set up as a user does: the
  // files of the invoice window, the accounts an invoice books to typed with
  // their types, the interface accounts with these as sales and freight,
  // and the service sold typed on its screen at 100.00.
  void Billing() {
    Create({kServiceFile, kUDFServiceFile, kPriceBreakFile, kAltAddressFile, kDocInvoiceLineFile, kProductFile,
            kAssemblyFile, kProductAltFile, kProductHistoryFile, kUDFProductFile, kProductPictureFile, kWeightUnitFile,
            kMasterItemFile, kPhysicalCountFile, kAssemblyHeaderFile, kSerialNumberFile, kSerialDetailFile, kUserFile,
            kUserWarehouseFile, kFileItemDetail, kBillingCodeFile, kPurchaseCodeFile, kDocOrderHeaderFile,
            kDocOrderLineFile, kDocReceivingLineFile, kDocQuoteHeaderFile, kDocQuoteLineFile, kPromoHeaderFile,
            kPromoDetailFile, kPromoCustomerFile});
    mastertyped::Accounts({{"4010", "Service sales", "R"}, {"4500", "Freight", "R"}});
    settingstyped::Interface({{kIfaceCash, "1000"},
                              {kIfaceReceivables, "1200"},
                              {kIfacePayables, "2000"},
                              {kIfaceInventory, "1300"},
                              {kIfaceCostOfSales, "5000"},
                              {kIfaceSales, "4010"},
                              {kIfaceSalesReturns, "4100"},
                              {kIfaceReceiptDiscounts, "4900"},
                              {kIfacePaymentDiscounts, "5900"},
                              {kIfaceFreight, "4500"}});
    const ServiceRec service =
        mastertyped::Service("SRV", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "100"}});
    ASSERT_DOUBLE_EQ(service.retailPrice, 100.00);
  }
  // An invoice of the service to C1 typed on the invoice window on the
  // 15th; in its footer F9 takes the payment into this bank account, then
  // no freight and the amount paid. The header as stored.
  static TagBiPoHeader PaidInvoice(double paid) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", paid);
    const std::string footer = "F9 " + dockeys::Typed(kBank) + " Enter F10 " + dockeys::Typed("0.00") +
                               " Enter Enter " + dockeys::Typed(amount) + " Enter \"ADV1\" Enter";
    const TagBiPoHeader h = docsessiontest::TypedDocument(kDocInvoice, "C1", dockeys::Row("SRV", 1), footer, "031524");
    EXPECT_EQ(cashposttest::Trim(h.advBankAcct), kBank);
    EXPECT_DOUBLE_EQ(h.advPayment, paid);
    EXPECT_DOUBLE_EQ(h.total, 100.00);
    return h;
  }
  // Only a billing posting program outside this one marks an invoice posted.
  static void MarkedPosted(const TagBiPoHeader& h) { docsessiontest::MarkedPosted(h); }

  void OpenSet() {
    h_.Open({kCashHeaderFile, kCashLineFile, kDocInvoiceHeaderFile, kGLHeaderFile, kGLLineFile, kRecHeaderFile,
             kRecLineFile, kPayHeaderFile, kPayLineFile, kAcctFile});
    ASSERT_EQ(h_.size(), size_t(kCashSlots));
  }
  CashBalance Compute(const char* account, CashBalancePassed passed = {}) {
    if (h_.size() == 0) OpenSet();
    CashBalance b;
    EXPECT_EQ(CashBalanceCompute(h_.data(), account, passed, &b), 0);
    return b;
  }

  company::OpenedFiles h_;
};

TEST_F(CashBalanceTest, NetChangeFollowsTheAccountsNormalSide) {
  const struct {
    const char* bank;
    double net, after;
  } cases[] = {{kBank, 60.00, 1060.00}, {kCardBank, -60.00, 940.00}};
  for (const auto& c : cases) {
    Typed(kCashKindDeposit, c.bank, "100", {{"6000", "100"}});
    Typed(kCashKindCheck, c.bank, "40", {{"6000", "40"}});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bank);
    const CashBalance b = Compute(c.bank);
    EXPECT_DOUBLE_EQ(b.receipts[kCashRowCash], 100.00);
    EXPECT_DOUBLE_EQ(b.disbursements[kCashRowCash], 40.00);
    EXPECT_DOUBLE_EQ(b.receipts[kCashRowTotal], 100.00);
    EXPECT_DOUBLE_EQ(b.disbursements[kCashRowTotal], 40.00);
    EXPECT_DOUBLE_EQ(b.netChange, c.net);
    EXPECT_DOUBLE_EQ(b.balance, 1000.00);
    EXPECT_DOUBLE_EQ(b.afterPosting, c.after);
  }
  h_.Close();
  // Posted, the transactions give the balance the screen promised.
  ASSERT_EQ(RunPost(), 0);
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(BalanceOf(c.bank), c.after) << c.bank;
  EXPECT_BOOKS_AGREE(dir_);
}

// With the on-line ledger on, a saved check, deposit or receivables
// transaction has its own ledger transaction: it counts once, in its own row.
class CashBalanceLedgerOnTest : public CashBalanceTest {
 protected:
  CashBalanceLedgerOnTest() : CashBalanceTest(true) {}
};

TEST_F(CashBalanceLedgerOnTest, ASavedTransactionCountsOnceAndPostingGivesWhatWasShown) {
  Typed(kCashKindDeposit, kBank, "100", {{"6000", "100"}});
  Typed(kCashKindCheck, kBank, "40", {{"6000", "40"}});
  recpaykeys::Enter({.party = "C1", .invoice = "R1", .amount = 7.00, .account = kBank});
  // A journal entry waiting: no other row counts it.
  glsave::Save({.lines = {{kBank, kGLSideDebit, 25.00}, {"4000", kGLSideCredit, 25.00}}});
  for (const TagCashHeader& h : Headers()) ASSERT_GT(h.glTranKey, 0) << h.transNumber;

  const CashBalance b = Compute(kBank);
  const struct {
    int row;
    double receipts, disbursements;
  } rows[] = {{kCashRowCash, 100.00, 40.00}, {kCashRowGL, 25.00, 0}, {kCashRowReceivables, 0, 7.00},
              {kCashRowTotal, 125.00, 47.00}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_DOUBLE_EQ(b.receipts[r.row], r.receipts);
    EXPECT_DOUBLE_EQ(b.disbursements[r.row], r.disbursements);
  }
  EXPECT_DOUBLE_EQ(b.afterPosting, 1078.00);
  h_.Close();

  // The cash posting run: the balance moves, the promise stays.
  ASSERT_EQ(RunPost(), 0);
  EXPECT_DOUBLE_EQ(BalanceOf(kBank), 1060.00);
  const CashBalance after = Compute(kBank);
  EXPECT_DOUBLE_EQ(after.receipts[kCashRowCash], 0);
  EXPECT_DOUBLE_EQ(after.disbursements[kCashRowCash], 0);
  EXPECT_DOUBLE_EQ(after.afterPosting, 1078.00);
  h_.Close();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashBalanceTest, EachSourceCountsItsUnpostedAmountsOnly) {
  Billing();
  // From the company's time with the ledger off, posted by the outside
  // posting programs (they count nothing: what they move is not in this
  // company's ledger): an invoice paid into this bank account, and a
  // receivables credit memo with its 700.00 on this account.
  MarkedPosted(PaidInvoice(30.00));
  recpaykeys::Enter({.party = "C1", .type = 'C', .invoice = "R2", .amount = 700.00, .account = kBank});
  MarkLastPosted(kRecHeaderFile);
  // The ledger on line: each row passes over what another row counts.
  Option(kSysOptGLOnLine, 'Y');

  // Cash: a transfer check written on another bank with a line on this one
  // is a receipt here; a transfer deposit from another bank a disbursement;
  // a deleted check and a posted one count nothing (the posted one is in
  // the balance).
  Typed(kCashKindCheck, kOtherBank, "80", {{kBank, "75"}, {"6000", "5"}});
  Typed(kCashKindDeposit, kOtherBank, "20", {{kBank, "20"}});
  const TagCashHeader removed = Typed(kCashKindCheck, kBank, "500", {{"6000", "500"}});
  {
    ScreenRecorder keys("F6 Enter Esc");
    Run(kCmdChecks, NumberOf(removed));
    ASSERT_EQ(cashposttest::Trim(HeaderOf(NumberOf(removed).c_str()).reference), kCashDeletedReference)
        << keys.All();
  }
  const TagCashHeader posted = Typed(kCashKindCheck, kBank, "300", {{"6000", "300"}});
  ASSERT_EQ(PostOne(NumberOf(posted).c_str()), 1);
  // Billing: an invoice with 30.00 of its 100.00 paid into this account.
  const TagBiPoHeader paid = PaidInvoice(30.00);
  ASSERT_GT(paid.glTranKey, 0);
  // Ledger: two entries waiting and one posted (in the balance).
  glsave::Save({.lines = {{kBank, kGLSideDebit, 25.00}, {"4000", kGLSideCredit, 25.00}}});
  glsave::Save({.lines = {{"6000", kGLSideDebit, 10.00}, {kBank, kGLSideCredit, 10.00}}});
  glsave::Save({.lines = {{kBank, kGLSideDebit, 800.00}, {"4000", kGLSideCredit, 800.00}}, .posted = kGLPosted});
  // Receivables and payables: an invoice each with its other side on this
  // account.
  recpaykeys::Enter({.party = "C1", .invoice = "R1", .amount = 7.00, .account = kBank});
  recpaykeys::Enter({.receivables = false, .party = "V2", .invoice = "P1", .amount = 3.00, .account = kBank});

  corefiles::Reports().clear();
  const CashBalance b = Compute(kBank);
  EXPECT_TRUE(corefiles::Reports().empty());
  const struct {
    int row;
    double receipts, disbursements;
  } rows[] = {{kCashRowCash, 75.00, 20.00},    {kCashRowBilling, 30.00, 0}, {kCashRowGL, 25.00, 10.00},
              {kCashRowReceivables, 0, 7.00},  {kCashRowPayables, 3.00, 0}, {kCashRowTotal, 133.00, 37.00}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_DOUBLE_EQ(b.receipts[r.row], r.receipts);
    EXPECT_DOUBLE_EQ(b.disbursements[r.row], r.disbursements);
  }
  EXPECT_DOUBLE_EQ(b.balance, 1500.00);
  EXPECT_DOUBLE_EQ(b.afterPosting, 1596.00);
  h_.Close();
  EXPECT_BOOKS_AGREE(dir_);
}

// A ledger line whose header is gone (a crash of an older program leaves
// one, and the books check reports it) is passed over.
TEST_F(CashBalanceTest, ALedgerLineWithoutItsHeaderIsPassedOver) {
  skipBooks_ = true;  // a ledger line planted without its header
  // Written first, it comes first on the account's key.
  TagLedgerDetail orphan{};
  std::memcpy(orphan.journalCode, "GJ    ", 6);
  GLNumberAlign(orphan.transNumber, "99");
  AcctNumberPut(orphan.account, kBank);
  orphan.side = kGLSideDebit;
  orphan.amount = 999.00;
  Insert(kGLLineFile, &orphan, sizeof orphan);
  glsave::Save({.lines = {{kBank, kGLSideDebit, 25.00}, {"4000", kGLSideCredit, 25.00}}});

  corefiles::Reports().clear();
  const CashBalance b = Compute(kBank);
  EXPECT_TRUE(corefiles::Reports().empty());
  EXPECT_DOUBLE_EQ(b.receipts[kCashRowGL], 25.00);
  EXPECT_DOUBLE_EQ(b.disbursements[kCashRowGL], 0);
  EXPECT_DOUBLE_EQ(b.afterPosting, 1025.00);
}

TEST_F(CashBalanceLedgerOnTest, DiscountsCountOnTheDiscountAccounts) {
  recpaykeys::Enter({.party = "C1", .invoice = "INV1", .amount = 100, .discount = 5});
  recpaykeys::Enter({.receivables = false, .party = "V2", .invoice = "INV2", .amount = 50, .discount = 2});
  {
    ScreenRecorder keys("Enter Enter Enter Enter Enter \"C1\" Enter Enter Enter Enter Enter Enter Enter Enter "
                        "Enter \"95\" Enter \"R\" Enter F7 F10 Esc");
    Run(kCmdDeposits);
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
    ASSERT_DOUBLE_EQ(Headers()[0].discount, 5.00) << keys.All();
  }
  {
    ScreenRecorder keys("Enter Enter Enter Enter \"1044\" Enter Enter \"V2\" Enter Enter Enter Enter Enter Enter "
                        "Enter Enter \"48\" Enter \"R1\" Enter F7 F10 Esc");
    Run(kCmdChecks);
    ASSERT_EQ(Headers().size(), 2u) << keys.All();
    ASSERT_DOUBLE_EQ(Headers()[1].discount, 2.00) << keys.All();
  }
  EXPECT_DOUBLE_EQ(Compute("4900").receipts[kCashRowCash], 5.00);
  EXPECT_DOUBLE_EQ(Compute("4900").disbursements[kCashRowCash], 0);
  EXPECT_DOUBLE_EQ(Compute("5900").disbursements[kCashRowCash], 2.00);
  EXPECT_DOUBLE_EQ(Compute("5900").receipts[kCashRowCash], 0);
  h_.Close();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashBalanceTest, ThePassedAmountCountsOnlyForThePassedAccount) {
  const struct {
    const char* shown;
    char side;
    double receipts, disbursements;
  } cases[] = {{kBank, 'D', 50.00, 0}, {kBank, 'C', 0, 50.00}, {kBank, 0, 0, 0}, {kCardBank, 'D', 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shown) + " " + (c.side ? c.side : '0'));
    CashBalancePassed passed;
    passed.account = kBank;
    passed.side = c.side;
    passed.amount = 50.00;
    const CashBalance b = Compute(c.shown, passed);
    EXPECT_DOUBLE_EQ(b.receipts[kCashRowCash], c.receipts);
    EXPECT_DOUBLE_EQ(b.disbursements[kCashRowCash], c.disbursements);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashBalanceTest, TheCashHandlesKeepTheirKeyPathAndRecord) {
  // Ledger-payee checks: their lines are walked for the other bank.
  for (int i = 0; i < 3; ++i) Typed(kCashKindCheck, kBank, "10", {{"6000", "10"}});
  OpenSet();
  // The caller stands on the second header by key 3 and the second line by key 0.
  char key[256] = {};
  TagCashHeader header{};
  TagCashDetail line{};
  NxSetDefaults(h_[kCashSlotCashHeaders], 3, -1);
  NxSetDefaults(h_[kCashSlotCashLines], 0, -1);
  ASSERT_EQ(NxRead(nx::kOpGetFirst, h_[kCashSlotCashHeaders], key, &header, sizeof header), 0);
  ASSERT_EQ(NxRead(nx::kOpGetNext, h_[kCashSlotCashHeaders], key, &header, sizeof header), 0);
  ASSERT_EQ(NxRead(nx::kOpGetFirst, h_[kCashSlotCashLines], key, &line, sizeof line), 0);
  ASSERT_EQ(NxRead(nx::kOpGetNext, h_[kCashSlotCashLines], key, &line, sizeof line), 0);
  uint32_t headerAt = 0, lineAt = 0;
  NxPosition(nx::kOpGetPosition, h_[kCashSlotCashHeaders], &headerAt);
  NxPosition(nx::kOpGetPosition, h_[kCashSlotCashLines], &lineAt);

  EXPECT_DOUBLE_EQ(Compute(kOtherBank).receipts[kCashRowCash], 0);

  for (int slot : {kCashSlotCashHeaders, kCashSlotCashLines}) {
    int16_t path = -1;
    NxGetDefaults(h_[slot], &path, nullptr);
    uint32_t at = 0;
    NxPosition(nx::kOpGetPosition, h_[slot], &at);
    EXPECT_EQ(path, slot == kCashSlotCashHeaders ? 3 : 0) << slot;
    EXPECT_EQ(at, slot == kCashSlotCashHeaders ? headerAt : lineAt) << slot;
  }
  TagCashHeader next{};
  ASSERT_EQ(NxRead(nx::kOpGetNext, h_[kCashSlotCashHeaders], key, &next, sizeof next), 0);
  EXPECT_EQ(std::string(next.transNumber), std::string(Headers()[2].transNumber));
  EXPECT_BOOKS_AGREE(dir_);
}

// The screen: a blank account is the interface cash account; accounts that
// are refused leave the previous one in the field; F5 chooses a bank account.
TEST_F(CashBalanceTest, ScreenShowsTheCashAccountAndRefusesOtherAccounts) {
  Typed(kCashKindDeposit, kBank, "100", {{"6000", "100"}});
  Typed(kCashKindCheck, kBank, "40", {{"6000", "40"}});
  const struct {
    const char* account;
    int message;
  } refused[] = {{"1200", 563}, {"9999", 69}, {"1900", 145}, {"6000", kMsgCashBalanceNotBank}};
  std::string script;
  for (const auto& r : refused) script += std::string("\"") + r.account + "\" Enter Enter ";
  // The list starts at the cash account 1000; the next bank account is 1020.
  ScreenRecorder keys(script + "F5 Down Enter Esc");
  EXPECT_EQ(CashOnlineBalanceShow("", 0, 0), 0);
  EXPECT_TRUE(keys.Saw("Cash Account On-Line Balance")) << keys.All();

  const std::vector<std::string>& seen = keys.Seen();
  auto accountLine = [](const std::string& screen) {
    const size_t at = screen.find("Account:");
    return at == std::string::npos ? std::string() : screen.substr(at, screen.find('\n', at) - at);
  };
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(accountLine(seen.front()).find("1000"), std::string::npos) << seen.front();
  for (const auto& r : refused) {
    SCOPED_TRACE(r.account);
    EXPECT_TRUE(keys.SawMessage(r.message)) << keys.All();
  }
  // Each refusal put 1000 back once its message was closed.
  std::vector<std::string> messageLines;
  ASSERT_EQ(PkMessageLines(kMsgCashBalanceNotBank, &messageLines), 0);
  int shown = 0;
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    if (seen[i].find(messageLines[0]) == std::string::npos) continue;
    ++shown;
    EXPECT_NE(accountLine(seen[i + 1]).find("1000"), std::string::npos) << seen[i + 1];
    EXPECT_EQ(accountLine(seen[i + 1]).find("6000"), std::string::npos) << seen[i + 1];
  }
  EXPECT_GT(shown, 0) << keys.All();
  EXPECT_TRUE(keys.Saw("Bank Accounts")) << keys.All();
  EXPECT_NE(accountLine(seen.back()).find(kBank), std::string::npos) << seen.back();
  EXPECT_TRUE(keys.Saw("1060.00")) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashbalancetest
