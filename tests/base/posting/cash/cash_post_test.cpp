// Cash posting: runs over a period and the one-by-one exports, on a company
// with the ledger off line (and on line where said), receivables and
// payables open items, the register and the party records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "core/datafiles.h"
#include "links/chrolink.h"
#include "records/systempref_record.h"
#include "recpay_keys.h"

namespace cashposttest {

// A receivables transaction typed and saved on its screen in January, the
// company's current period.
void Entered(recpaykeys::Typed t) {
  t.date = "011524";
  t.due = "021424";
  t.discountDate = "013124";
  recpaykeys::Enter(t);
}

// Receipts of 0: the Deposits screen refuses them, so only older files or
// import bring one.
TEST_F(CashPost, AZeroReceiptWithDiscountWritesControlAndDiscountOnly) {
  skipBooks_ = true;  // a discount alone with nothing applied, which no screen saves: no item takes it
  Party(kCustomerFile, "CUST", "1200");
  Put(Receipt("1", "CUST", 0, 5), {});
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  std::map<std::string, double> byAccount;
  for (const TagLedgerDetail& l : RunGLLines())
    byAccount[Trim(l.account)] += l.side == 'D' ? l.amount : -l.amount;
  EXPECT_EQ(byAccount.size(), 2u);
  EXPECT_DOUBLE_EQ(byAccount["1200"], -5);
  EXPECT_DOUBLE_EQ(byAccount["4900"], 5);
  EXPECT_EQ(byAccount.count("1000"), 0u);
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
}

// The updater books nothing for it: no GL entry is no failure, and the
// applications post all the same. A receipt of 0, as above, applied to an
// invoice and a credit memo typed on the receivables screen.
TEST_F(CashPost, OnLineAZeroReceiptApplyingAnInvoiceAgainstACreditMemoPosts) {
  for (bool exports : {false, true}) {
    SCOPED_TRACE(exports ? "exports" : "run");
    if (exports) Fresh();
    ASSERT_FALSE(HasFatalFailure());
    Ledger(true);
    Party(kCustomerFile, "CUST", "1200");
    Entered({.party = "CUST", .invoice = "INV1", .amount = 50});
    Entered({.party = "CUST", .type = 'C', .invoice = "CM1", .amount = 50});
    const double owed = PartyOf(kCustomerFile, "CUST").balance;
    TagCashHeader h = Receipt("1", "CUST", 0, 0);
    Put(h, {});
    const int32_t inv = Applied(h, "INV1", 50);
    const int32_t memo = Applied(h, "CM1", -50);
    const size_t lines = RunGLLines().size();
    recorder_.Clear();
    if (exports)
      EXPECT_EQ(PostOne("1"), 1) << recorder_.All();
    else
      EXPECT_EQ(RunPost(), 0) << recorder_.All();
    EXPECT_FALSE(recorder_.SawMessage(kMsgCashGLReadFailed)) << recorder_.All();
    EXPECT_EQ(HeaderOf("1").posted, 'Y');
    EXPECT_EQ(HeaderOf("1").glTranKey, 0);
    EXPECT_EQ(ItemOf(kOIFileReceivables, inv).source, kOISourcePosted);
    EXPECT_EQ(ItemOf(kOIFileReceivables, memo).source, kOISourcePosted);
    EXPECT_EQ(RunGLLines().size(), lines);
    EXPECT_TRUE(RunGLHeaders().empty());
    EXPECT_DOUBLE_EQ(PartyOf(kCustomerFile, "CUST").balance, owed);
    EXPECT_DOUBLE_EQ(TrialBalance(), 0);
    EXPECT_BOOKS_AGREE(dir_);
  }
}

// The company ready for the Checks and Deposits screens, the ledger and
// register off line: CUST's invoice of 150.00 typed on the receivables
// screen, for the deposits to pay.
class CashPostTyped : public CashScreenCompany {
 protected:
  CashPostTyped() : CashScreenCompany({.ledgerOnLine = false, .registerOnLine = false}) {}
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    Party(kCustomerFile, "CUST", "1200");
    recpaykeys::Enter({.party = "CUST", .invoice = "INV1", .amount = 150});
  }
  // A deposit of the customer on 1 to 9 March typed on Deposits, paying the
  // amount on its invoice; saved under the number the counter gives.
  void Deposit(int day, double amount, const std::string& party = "CUST") {
    char date[8], money[16];
    std::snprintf(date, sizeof date, "03%02d24", day);
    std::snprintf(money, sizeof money, "%.2f", amount);
    const std::string q = "\"";
    const std::string keys = "Enter " + q + date + q + " Enter Enter Enter Enter " + q + party + q +
                             " Enter Enter Enter Enter Enter Enter Enter Enter Enter " + q + money + q +
                             " Enter \"R1\" Enter F7 F10 Esc";
    const std::string number = Typed(kCashKindDeposit, keys);
    const std::vector<TagCashDetail> lines = LinesOf(HeaderOf(number.c_str()));
    ASSERT_EQ(lines.size(), 1u) << number;
    EXPECT_DOUBLE_EQ(lines[0].amount, amount) << number;
  }
  // Planted: the customer deleted under its items and deposits, as an older
  // file leaves it (the customer screen keeps a customer with items).
  void Gone(const char* code) {
    skipBooks_ = true;  // a party deleted under its items, as another program leaves it
    FileHandle customers = company::Opened(kCustomerFile);
    char key[nx::kMaxKeyLength] = {};
    CustVendCodeForm(key, code);
    TagCustVend gone{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, customers.get(), key, &gone, sizeof gone), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, customers.get(), nullptr, &gone, 0), 0);  // planted
  }
  // A deposit of NOBODY paying its invoice of the same amount, typed as the
  // next deposit, then NOBODY gone (above).
  void Orphan(int n) {
    Party(kCustomerFile, "NOBODY", "1200");
    const std::string invoice = "INV" + std::to_string(100 + n);
    recpaykeys::Enter({.party = "NOBODY", .invoice = invoice.c_str(), .amount = 10.0 * n});
    Deposit(n, 10.0 * n, "NOBODY");
    Gone("NOBODY");
  }
};

TEST_F(CashPostTyped, AStopAtTheThirdOfFiveLeavesTwoPostedAndTheBooksConsistent) {
  for (int n = 1; n <= 5; ++n) n == 3 ? Orphan(n) : Deposit(n, 10.0 * n);
  for (const char* n : {"1", "2", "3", "4", "5"}) ASSERT_EQ(HeaderOf(n).transDate, PkDateMake(2024, 3, std::atoi(n)));
  EXPECT_EQ(RunPost(), 1);  // message 1343 for the third, Esc
  EXPECT_TRUE(recorder_.SawMessage(kMsgCashCustMissing)) << recorder_.All();
  EXPECT_EQ(HeaderOf("1").posted, 'Y');
  EXPECT_EQ(HeaderOf("2").posted, 'Y');
  for (const char* n : {"3", "4", "5"}) EXPECT_EQ(HeaderOf(n).posted, 'N') << n;
  EXPECT_DOUBLE_EQ(Balance("1000"), 30);
  EXPECT_DOUBLE_EQ(TrialBalance(), 0);
  ASSERT_EQ(RunGLHeaders().size(), 1u);
  EXPECT_DOUBLE_EQ(RunGLHeaders()[0].total, 30) << "the run's entry holds exactly the posted ones";
  EXPECT_TRUE(GLMatchesPosted());

  // The rest after the party is there.
  Party(kCustomerFile, "NOBODY", "1200");
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  EXPECT_DOUBLE_EQ(Balance("1000"), 150);
  EXPECT_TRUE(GLMatchesPosted());
  EXPECT_BOOKS_AGREE(dir_);
}

// The message waits for the unit's rollback; Continue then skips the unit.
TEST_F(CashPostTyped, AMessageMetInsideAUnitsTransactionSkipsTheUnitOnContinue) {
  for (int n = 1; n <= 3; ++n) n == 2 ? Orphan(n) : Deposit(n, 10.0 * n);
  {
    ScreenRecorder goOn("Enter");
    EXPECT_EQ(RunPost(), 0);
    EXPECT_TRUE(goOn.SawMessage(kMsgCashCustMissing)) << goOn.All();
  }
  EXPECT_EQ(HeaderOf("1").posted, 'Y');
  EXPECT_EQ(HeaderOf("2").posted, 'N');
  EXPECT_EQ(HeaderOf("3").posted, 'Y');
  EXPECT_DOUBLE_EQ(Balance("1000"), 40);
  EXPECT_TRUE(GLMatchesPosted());
}

// Lines short of the amount, and a party deleted under its deposit: states
// the screens refuse, left by older files or another program.
TEST_F(CashPostTyped, TheCheckFirstSkipsAnUnbalancedOrPartylessTransactionOnContinue) {
  SetJournalFlag(6, 'Y');
  TagCashHeader off = Receipt("1", "CUST", 60, 0);
  Put(off, {});
  Applied(off, "INV1", 50);
  syspreftyped::CashCounter(1);
  Party(kCustomerFile, "GHOST", "1200");
  recpaykeys::Enter({.party = "GHOST", .invoice = "INV2", .amount = 50});
  Deposit(2, 50, "GHOST");
  Deposit(3, 50);
  Gone("GHOST");
  {
    ScreenRecorder goOn("Enter Enter");
    EXPECT_EQ(RunPost(), 0);
    EXPECT_TRUE(goOn.SawMessage(kMsgCashUnbalanced)) << goOn.All();
    EXPECT_TRUE(goOn.SawMessage(kMsgCashPartyMissing)) << goOn.All();
  }
  EXPECT_EQ(HeaderOf("1").posted, 'N');
  EXPECT_EQ(HeaderOf("2").posted, 'N');
  EXPECT_EQ(HeaderOf("3").posted, 'Y');
  EXPECT_DOUBLE_EQ(Balance("1000"), 50);
}

// A time-billing link that answers from memory: one pending slip with an
// expense and a withdrawal detail.
struct FakeLink {
  static inline int created = 0, withdrawn = 0, deleted = 0, removed = 0, nextDetail = 0, failCreate = 0;
  static inline char detail[64] = {};
  static ChrolinkTable Table() {
    ChrolinkTable t{};
    t.ChrolinkActive = [] { return 1; };
    t.CLDbIsEmptyCID = [] { return 0; };
    t.CLDbReadSlip = [](int32_t, int16_t, const void*, void*) {
      nextDetail = 0;
      return 0;
    };
    t.CLDbReadSlipDetail = [](int16_t, void*, void*) {
      if (nextDetail >= 2) return 9;
      detail[kSlipDetailKindAt] = nextDetail++ == 0 ? 'E' : 'W';
      return 0;
    };
    t.CLDbGetSlipDetail = []() -> void* { return detail; };
    t.CTDbCreateSlip = [](void*) { return failCreate ? 1 : (++created, 0); };
    t.CTDbCreateWithdrawal = [](void*) { return ++withdrawn, 0; };
    t.CLDbDeleteSlipDetail = [](void*) { return ++deleted, 0; };
    t.CLDbModifySlip = [](int32_t, int16_t op, void*) { return op == 4 ? (++removed, 0) : 1; };
    t.ChrolinkGetErrorMsg = [](char* b, int16_t n) { std::snprintf(b, n, "slip store full\nsecond line"); };
    return t;
  }
};

// Deposits of a ledger payee typed on Deposits while no link is loaded.
TEST_F(CashPostTyped, APostedTransactionMovesItsPendingSlipIntoTimeBilling) {
  static const ChrolinkTable table = FakeLink::Table();
  const std::string first = Typed(kCashKindDeposit, cashkeys::Distributed(kCashKindDeposit, kCashModeManual, "10"));
  const ChrolinkTable* before = ChrolinkTableSet(&table);
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  EXPECT_EQ(HeaderOf(first.c_str()).posted, 'Y');
  EXPECT_EQ(FakeLink::created, 1);
  EXPECT_EQ(FakeLink::withdrawn, 1);
  EXPECT_EQ(FakeLink::deleted, 1);
  EXPECT_EQ(FakeLink::removed, 1);

  // A failure shows the link's error; the cash transaction stays posted.
  FakeLink::failCreate = 1;
  ChrolinkTableSet(before);
  const std::string second = Typed(kCashKindDeposit, cashkeys::Distributed(kCashKindDeposit, kCashModeManual, "20"));
  ChrolinkTableSet(&table);
  testing::internal::CaptureStderr();
  ASSERT_EQ(RunPost(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" Chronotab Database Error : slip store full"), std::string::npos) << err;
  EXPECT_EQ(HeaderOf(second.c_str()).posted, 'Y');
  EXPECT_EQ(FakeLink::removed, 1);
  ChrolinkTableSet(before);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashPost, WithoutALoadedLinkTheForwardersGiveTheirNotLoadedResults) {
  ASSERT_EQ(ChrolinkTableSet(nullptr), nullptr);
  EXPECT_EQ(ChrolinkActive(), 0);
  EXPECT_EQ(ChrolinkInit(), 1);
  EXPECT_EQ(CLDbConnect(2, "", "", 1), 1);
  EXPECT_EQ(CLDbReadActiveCID(), -1);
  EXPECT_EQ(CLDbIsEmptyCID(), 1);
  EXPECT_EQ(CLDbGetCIDPath(), nullptr);
  EXPECT_EQ(CTDbOpen("", nullptr), 0);
  EXPECT_EQ(CTDbPostInit(), 1);
  EXPECT_FALSE(ChrolinkTestPostSecurity());
  char text[8] = "x";
  ChrolinkGetErrorMsg(text, sizeof text);  // unbound, it leaves the buffer alone
  EXPECT_STREQ(text, "x");
}

}  // namespace cashposttest
