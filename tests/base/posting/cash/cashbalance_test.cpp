// The cash account on-line balance: the unposted receipts and disbursements
// of each source, net change in the account's normal sign, the amount the
// cash screens pass, the cash handles left as found, and the screen's
// account checks.
#include "maint/cash/cashbalance_screen.h"
#include "posting/cash/cashbalance.h"

#include <cstring>
#include <string>

#include "builders.h"
#include "glcompany.h"
#include "records/recpay_record.h"

namespace cashbalance_test {

constexpr char kBank[] = "1020";       // Asset, balance 1,000.00
constexpr char kCardBank[] = "2100";   // Liability, balance 1,000.00
// Tests use this third bank as the far end of transfers, or as an account that no record touches.
// Like the other two it starts at 1,000.00.
constexpr char kOtherBank[] = "1030";

// The fixture stores records straight into the company files, then has CashBalanceCompute read
// them through the handles in h_. The handles go over as a bare array indexed by the kCashSlot
// constants, so the file list in SetUp must keep the order of those constants.
class CashBalanceTest : public gltest::GLCompany {
 protected:
  void SetUp() override {
    GLCompany::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this test
    // the inserts below would run on a company that was not made.
    if (HasFatalFailure()) return;
    Bank(kBank, kAcctTypeAsset);
    Bank(kCardBank, kAcctTypeLiability);
    Bank(kOtherBank, kAcctTypeAsset);
    h_.Open({kCashHeaderFile, kCashLineFile, kDocInvoiceHeaderFile, kGLHeaderFile, kGLLineFile, kRecHeaderFile,
             kRecLineFile, kPayHeaderFile, kPayLineFile, kAcctFile});
    // This catches a file left out of the list, but not two files in the wrong order.
    ASSERT_EQ(h_.size(), size_t(kCashSlots));
  }
  void TearDown() override {
    // The screen test has closed the handles by the time it gets here, so this can be a second
    // Close on the same set.
    h_.Close();
    GLCompany::TearDown();
  }

  // Every bank starts at 1,000.00, the figure that the expected balances after posting are built
  // on.
  void Bank(const char* number, uint8_t type) {
    TagAccount a = build::Account(number, "", '1', type);
    a.bankFlag = 'Y';
    a.balance = 1000.00;
    Insert(kAcctFile, &a, sizeof a);
  }

  // An unposted check ('P') or deposit ('R') on a bank account.
  TagCashHeader CashTran(const char* number, char kind, const char* bank, double amount) {
    // Only a header is built, with V1 as the payee. Tests that need another payee type set it
    // afterwards, and those that need distribution lines insert them separately.
    TagCashHeader h = Cash(number, 'C', 'V', kind == 'R' ? 'R' : 'P', "V1", amount, 0);
    h.kind = kind;
    PkTextPadCopy(h.bankAccount, bank, 10);
    return h;
  }
  void Put(const TagCashHeader& h) { Insert(kCashHeaderFile, &h, sizeof h); }

  // The line takes its journal code and number from the header, which is what ties the two
  // together. With header false the line is stored alone, as an orphan.
  void GLEntry(const char* number, char posted, const char* account, char side, double amount, bool header = true) {
    TagGLHeader h{};
    std::memcpy(h.journalCode, "GJ    ", 6);
    GLNumberAlign(h.transNumber, number);
    h.postedFlag = posted;
    if (header) Insert(kGLHeaderFile, &h, sizeof h);
    Insert(kGLLineFile, Line(h.journalCode, h.transNumber, account, side, amount));
  }
  // One flag picks the header file, the line file and the journal code, so a header and its line
  // cannot land on different sides.
  void RecPay(bool receivables, const char* number, char posted, const char* account, char side, double amount) {
    TagRecPayHeader h{};
    GLNumberAlign(h.transNumber, number);
    h.posted = posted;
    Insert(receivables ? kRecHeaderFile : kPayHeaderFile, &h, sizeof h);
    Insert(receivables ? kRecLineFile : kPayLineFile, Line(receivables ? "AR    " : "AP    ", h.transNumber, account,
                                                          side, amount));
  }
  // The journal code and number are copied as raw bytes, so callers must pass six characters
  // padded with blanks and a number already aligned by GLNumberAlign.
  static TagLedgerDetail Line(const char* journal, const char* number, const char* account, char side,
                              double amount) {
    TagLedgerDetail d{};
    std::memcpy(d.journalCode, journal, 6);
    std::memcpy(d.transNumber, number, kTransNumberSize);
    PkTextPadCopy(d.account, account, 10);
    d.side = side;
    d.amount = amount;
    return d;
  }

  CashBalance Compute(const char* account, CashBalancePassed passed = {}) {
    CashBalance b;
    // A fatal assertion cannot be used in a function that returns a value, so after a failure the
    // test goes on with whatever b holds.
    EXPECT_EQ(CashBalanceCompute(h_.data(), account, passed, &b), 0);
    return b;
  }

  company::OpenedFiles h_;
};

TEST_F(CashBalanceTest, NetChangeFollowsTheAccountsNormalSide) {
  // Both banks get the same 100.00 in and 40.00 out. The asset rises by 60.00 to 1,060.00, while
  // the liability, whose normal side is credit, falls by 60.00 to 940.00.
  const struct {
    const char* bank;
    double net, after;
  } cases[] = {{kBank, 60.00, 1060.00}, {kCardBank, -60.00, 940.00}};
  int n = 0;
  for (const auto& c : cases) {
    // Both banks' transactions are stored before anything is computed, so a result that mixed in
    // the other bank would show 200.00 and 80.00.
    Put(CashTran(std::to_string(++n).c_str(), 'R', c.bank, 100.00));
    Put(CashTran(std::to_string(++n).c_str(), 'P', c.bank, 40.00));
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
}

TEST_F(CashBalanceTest, EachSourceCountsItsUnpostedAmountsOnly) {
  // Cash: a transfer check written on another bank with a line on this one
  // is a receipt here; a transfer deposit from another bank a disbursement;
  // removed and posted checks count nothing.
  TagCashHeader transfer = CashTran("1", 'P', kOtherBank, 75.00);
  // Payee type G makes this a transfer. The header names the other bank, so the 75.00 can reach
  // this one only through its line, and the 5.00 line on 6000 must stay out.
  transfer.payeeType = 'G';
  Put(transfer);
  Insert(kCashLineFile, CashLine(transfer, 0, kBank, 75.00));
  Insert(kCashLineFile, CashLine(transfer, 1, "6000", 5.00));
  TagCashHeader back = CashTran("2", 'R', kOtherBank, 20.00);
  back.payeeType = 'G';
  Put(back);
  Insert(kCashLineFile, CashLine(back, 0, kBank, 20.00));
  TagCashHeader removed = CashTran("3", 'P', kBank, 500.00);
  // The reference text alone marks the check as removed; its posted flag stays as CashTran left
  // it.
  std::strcpy(removed.reference, "DELETED");
  Put(removed);
  TagCashHeader posted = CashTran("4", 'P', kBank, 300.00);
  posted.posted = 'Y';
  Put(posted);
  // Billing: a document paid into this bank account.
  TagBiPoHeader paid{};
  paid.docType = kDocTypeInvoice;
  DocNumberPut(paid.docNumber, "INV1");
  paid.posted = 'N';
  PkTextPadCopy(paid.advBankAcct, kBank, 10);
  paid.advPayment = 30.00;
  Insert(kDocInvoiceHeaderFile, &paid, sizeof paid);
  // The copy differs only in number and posted flag, so a billing row of 60.00 instead of 30.00
  // would mean the flag was ignored.
  TagBiPoHeader paidPosted = paid;
  DocNumberPut(paidPosted.docNumber, "INV2");
  paidPosted.posted = 'Y';
  Insert(kDocInvoiceHeaderFile, &paidPosted, sizeof paidPosted);
  // Ledger: a line whose header is missing comes first and is passed over.
  GLEntry("9", 'N', kBank, 'D', 999.00, false);
  GLEntry("10", 'N', kBank, 'D', 25.00);
  GLEntry("11", 'N', kBank, 'C', 10.00);
  GLEntry("12", 'Y', kBank, 'D', 800.00);
  // A debit to the bank counts as a receipt and a credit as a disbursement, for these two files as
  // for the ledger lines above.
  RecPay(true, "R1", 'N', kBank, 'D', 7.00);
  RecPay(true, "R2", 'Y', kBank, 'D', 700.00);
  RecPay(false, "P1", 'N', kBank, 'C', 3.00);

  // Clearing the reports first makes the check after Compute speak for that call alone: the ledger
  // line without a header must be passed over without a report.
  corefiles::Reports().clear();
  const CashBalance b = Compute(kBank);
  EXPECT_TRUE(corefiles::Reports().empty());
  const struct {
    int row;
    double receipts, disbursements;
  } rows[] = {{kCashRowCash, 75.00, 20.00},       {kCashRowBilling, 30.00, 0},   {kCashRowGL, 25.00, 10.00},
              {kCashRowReceivables, 7.00, 0},     {kCashRowPayables, 0, 3.00},   {kCashRowTotal, 137.00, 33.00}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_DOUBLE_EQ(b.receipts[r.row], r.receipts);
    EXPECT_DOUBLE_EQ(b.disbursements[r.row], r.disbursements);
  }
  // Receipts of 75 + 30 + 25 + 7 = 137.00 less disbursements of 20 + 10 + 3 = 33.00 give 104.00,
  // on top of the opening 1,000.00.
  EXPECT_DOUBLE_EQ(b.afterPosting, 1104.00);
}

TEST_F(CashBalanceTest, DiscountsCountOnTheDiscountAccounts) {
  // The payee type decides where a discount counts: the customer's 5.00 is a receipt on 4900 and
  // the vendor's 2.00 a disbursement on 5900. The opposite columns are checked for zero so that a
  // discount booked on both sides would fail.
  TagCashHeader receipt = CashTran("1", 'R', kBank, 95.00);
  receipt.payeeType = 'C';
  receipt.discount = 5.00;
  Put(receipt);
  TagCashHeader payment = CashTran("2", 'P', kBank, 48.00);
  payment.payeeType = 'V';
  payment.discount = 2.00;
  Put(payment);
  EXPECT_DOUBLE_EQ(Compute("4900").receipts[kCashRowCash], 5.00);
  EXPECT_DOUBLE_EQ(Compute("4900").disbursements[kCashRowCash], 0);
  EXPECT_DOUBLE_EQ(Compute("5900").disbursements[kCashRowCash], 2.00);
  EXPECT_DOUBLE_EQ(Compute("5900").receipts[kCashRowCash], 0);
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
}

TEST_F(CashBalanceTest, TheCashHandlesKeepTheirKeyPathAndRecord) {
  for (const char* n : {"1", "2", "3"}) {
    TagCashHeader t = CashTran(n, 'P', kBank, 10.00);
    // With payee type G and a line each, these checks give Compute a reason to read the line file
    // as well as the headers.
    t.payeeType = 'G';
    Put(t);
    Insert(kCashLineFile, CashLine(t, 0, kBank, 10.00));
  }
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
  // The positions are taken after the second read, so they identify the records the caller stands
  // on before Compute uses the same handles.
  NxPosition(nx::kOpGetPosition, h_[kCashSlotCashHeaders], &headerAt);
  NxPosition(nx::kOpGetPosition, h_[kCashSlotCashLines], &lineAt);

  EXPECT_DOUBLE_EQ(Compute(kOtherBank).receipts[kCashRowCash], 0);

  for (int slot : {kCashSlotCashHeaders, kCashSlotCashLines}) {
    // Starting from -1, which is neither expected path, keeps a call that fills in nothing from
    // passing.
    int16_t path = -1;
    NxGetDefaults(h_[slot], &path, nullptr);
    uint32_t at = 0;
    NxPosition(nx::kOpGetPosition, h_[slot], &at);
    EXPECT_EQ(path, slot == kCashSlotCashHeaders ? 3 : 0) << slot;
    EXPECT_EQ(at, slot == kCashSlotCashHeaders ? headerAt : lineAt) << slot;
  }
  TagCashHeader next{};
  // Reading on is the real test of the restored place: the next header by key 3 must be the third,
  // not the first or a repeat of the second.
  ASSERT_EQ(NxRead(nx::kOpGetNext, h_[kCashSlotCashHeaders], key, &next, sizeof next), 0);
  EXPECT_EQ(std::string(next.transNumber), std::string(CashTran("3", 'P', kBank, 0).transNumber));
}

// The screen: a blank account is the interface cash account; accounts that
// are refused leave the previous one in the field; F5 chooses a bank account.
TEST_F(CashBalanceTest, ScreenShowsTheCashAccountAndRefusesOtherAccounts) {
  Put(CashTran("1", 'R', kBank, 100.00));
  Put(CashTran("2", 'P', kBank, 40.00));
  // The screen is called without any handles, so the fixture lets go of its own first.
  h_.Close();
  const struct {
    const char* account;
    int message;
  } refused[] = {{"1200", 563}, {"9999", 69}, {"1900", 145}, {"6000", kMsgCashBalanceNotBank}};
  std::string script;
  // For each account the first Enter leaves the field and brings up the message, and the second
  // closes it, so the next account is typed into the restored field.
  for (const auto& r : refused) script += std::string("\"") + r.account + "\" Enter Enter ";
  ScreenRecorder keys(script + "F5 Enter Esc");
  EXPECT_EQ(CashOnlineBalanceShow("", 0, 0), 0);
  EXPECT_TRUE(keys.Saw("Cash Account On-Line Balance")) << keys.All();

  const std::vector<std::string>& seen = keys.Seen();
  auto accountLine = [](const std::string& screen) {
    const size_t at = screen.find("Account:");
    // If no line break follows, the length becomes huge and substr simply runs to the end of the
    // screen.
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
  // The text is looked up by message number, so rewording the message does not break the search
  // below.
  ASSERT_EQ(PkMessageLines(kMsgCashBalanceNotBank, &messageLines), 0);
  int shown = 0;
  // Each screen is compared with the one after it, so the loop stops one short of the end. It
  // follows the refusal of 6000, whose message it looks for.
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    if (seen[i].find(messageLines[0]) == std::string::npos) continue;
    ++shown;
    EXPECT_NE(accountLine(seen[i + 1]).find("1000"), std::string::npos) << seen[i + 1];
    EXPECT_EQ(accountLine(seen[i + 1]).find("6000"), std::string::npos) << seen[i + 1];
  }
  // Without this count the loop would pass even if the message never came up.
  EXPECT_GT(shown, 0) << keys.All();
  // F5 lists the bank accounts from 1000 on: the first, 1020, then shows
  // its rows and totals.
  EXPECT_TRUE(keys.Saw("Bank Accounts")) << keys.All();
  EXPECT_NE(accountLine(seen.back()).find(kBank), std::string::npos) << seen.back();
  // This is 1,000.00 plus the 100.00 deposit less the 40.00 check stored at the start.
  EXPECT_TRUE(keys.Saw("1060.00")) << keys.All();
}

}  // namespace cashbalance_test
