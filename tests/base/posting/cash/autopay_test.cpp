// The AutoPay session: its start, bank account and defaults, and the payment
// amount of one line.
#include <cstring>

#include "autopay_company.h"
#include "core/filehandle.h"

namespace autopaytest {
namespace {

// Each line offers a discount of 2. The date is checked first, then the cash is compared with the
// balance less the discount, so 98 in cash settles a balance of 100.
TEST_F(AutoPay, DiscountOnlyUpToItsDateAndBalancesThatAreNotDue) {
  AutoPaySession s{};
  s.paymentDate = kToday;
  s.amountMode = kAutoPayAccountBalance;
  struct Case {
    const char* name;
    double balance;
    int32_t discountDate;
    double cash;
    double discount, payment, available;
    char selected;
  } cases[] = {
      {"discount date passed", 100, kToday - 1, 1000, 0, 100, 0, 1},
      {"discount date today", 100, kToday, 1000, 2, 98, 2, 1},
      {"cash covers it after the discount", 100, kToday, 98, 2, 98, 2, 1},
      {"zero balance", 0, kToday, 1000, 0, 0, 2, 0},
      {"credit", -30, kToday, 0, 0, -30, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoPayLine l{};
    l.balance = c.balance;
    l.discountAvailable = 2;
    l.discountDate = c.discountDate;
    // The call also rewrites the discount on offer: a passed date or a credit sets it to 0, while
    // a zero balance leaves it at 2 and the line unselected. A credit is taken even with no cash,
    // as a payment of -30.
    AutoPayApplyPayment(&s, &l, c.cash);
    EXPECT_DOUBLE_EQ(l.discount, c.discount);
    EXPECT_DOUBLE_EQ(l.payment, c.payment);
    EXPECT_DOUBLE_EQ(l.discountAvailable, c.available);
    EXPECT_EQ(l.selected, c.selected);
  }
}

// ---- Session -------------------------------------------------------------------------

TEST_F(AutoPay, StartTakesDefaultsAndTheBankAccount) {
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(s_.paymentDate, kToday);
  EXPECT_EQ(s_.throughDate, kToday);
  EXPECT_EQ(s_.checkKind, kAutoPayManual);
  EXPECT_EQ(Trim(s_.bankAccount), "1000");
  EXPECT_DOUBLE_EQ(s_.accountBalance, 500.00);
  EXPECT_DOUBLE_EQ(s_.cashAvailable, 500.00);
  for (int i = 0; i < kAutoPayFiles; ++i) EXPECT_NE(s_.handles[i], 0) << i;
  EXPECT_NE(s_.checkMap, 0);

  // With the first option 'C' the session starts on printed checks instead of manual ones.
  Options('C', 'N');
  ASSERT_EQ(Start(nullptr, kAutoPayReadOnly), 0);
  EXPECT_EQ(s_.checkKind, kAutoPayPrinted);
  for (int i = 0; i < kAutoPayFiles; ++i) EXPECT_EQ(s_.handles[i], 0) << i;  // opened for the call only
}

TEST_F(AutoPay, BankAccountMissingOrNotABankLeavesTheSessionAlone) {
  ASSERT_EQ(Start(), 0);
  // The limit of 75 differs from both bank balances, 500 and 900, so a change of account that
  // overwrote it would show.
  s_.amountMode = kAutoPayFixedLimit;
  s_.cashAvailable = 75;
  Bank("1010", 'N', 900);
  struct Case {
    const char* account;
    int message;
  } cases[] = {{"9999", kMsgAutoPayAcctMissing}, {"1010", kMsgAutoPayNotBank}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    recorder_.Clear();
    // Both refusals return the same status, so only the message tells a missing account from one
    // that is no bank.
    EXPECT_EQ(AutoPaySetCheckAcct(&s_, c.account), nx::kKeyNotFound);
    EXPECT_TRUE(recorder_.SawMessage(c.message)) << recorder_.All();
    EXPECT_EQ(Trim(s_.bankAccount), "1000");
    EXPECT_DOUBLE_EQ(s_.accountBalance, 500.00);
  }
  // The account just refused is accepted once it is marked as a bank, and its balance of 900
  // replaces the 500.
  Bank("1010", 'Y', 900);
  ASSERT_EQ(AutoPaySetCheckAcct(&s_, "1010"), 0);
  EXPECT_DOUBLE_EQ(s_.accountBalance, 900.00);
  EXPECT_DOUBLE_EQ(s_.cashAvailable, 75.00);  // a fixed limit stays
}

TEST_F(AutoPay, FailedStartLeavesNothingOpen) {
  // The default bank account is no longer a bank, so the start fails at the account check in both
  // modes.
  Bank("1000", 'N', 500);
  for (int mode : {kAutoPayKeepFiles, kAutoPayReadOnly}) {
    SCOPED_TRACE(mode);
    recorder_.Clear();
    // Filled with junk first, so that the zeros compared below can only come from the failed call,
    // which must clear the whole session.
    std::memset(&s_, 0x5A, sizeof s_);
    EXPECT_EQ(AutoPayInitialize(&s_, mode, nullptr), nx::kKeyNotFound);
    EXPECT_TRUE(recorder_.SawMessage(kMsgAutoPayNotBank));
    AutoPaySession zero{};
    EXPECT_EQ(std::memcmp(&s_, &zero, sizeof s_), 0);
  }
  // Nothing was left open: the files can be opened exclusively.
  for (int f : {kFileGnrl, kAcctFile, kVendorFile, kOIHdrFilePayables, kCashHeaderFile}) {
    // Checked after both modes have failed, so a handle kept by either one would show here.
    FileHandle h;
    EXPECT_EQ(h.Open(f, 0x400), 0) << f;
  }
}

}  // namespace
}  // namespace autopaytest
