// Seeded series of checks, deposits and transfers typed on their screens,
// paying invoices typed on the receivables and payables screens, posted in
// runs between which posted checks and deposits are voided: after every step
// each account agrees with a referee recomputed from the stored GL lines, and
// the books check passes. Every combination of the on-line ledger and
// register.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "posting/cash/voidcheck.h"
#include "records/checkreg_record.h"
#include "voidcheck_files.h"

namespace cashseriestest {

using cashposttest::Trim;

class CashTypedSeries : public cashposttest::CashScreenCompany, public testing::WithParamInterface<int> {
 protected:
  CashTypedSeries() : CashScreenCompany({.ledgerOnLine = bool(GetParam() & 1), .registerOnLine = bool(GetParam() & 2)}) {}
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    // The vendors' control account is a liability, as the books check reads
    // it; the transfers go to a second bank.
    AccountType("2010", kAcctTypeLiability);
    Bank("1010", 'Y', 0);
  }
  void TearDown() override {
    voids_.Close();
    CashScreenCompany::TearDown();
  }

  std::string Amount(int lo, int hi) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", lo + rng_() % (hi - lo + 1) + (rng_() % 100) / 100.0);
    return text;
  }
  std::string CheckNumber() { return std::to_string(2000 + ++checks_); }

  void Transaction() {
    const int pick = rng_() % 5;
    const std::string amount = Amount(20, 300);
    const std::string invoice = "N" + std::to_string(++invoices_);
    if (pick == 0 || pick == 1) {
      // An invoice of a new customer or vendor typed and paid whole, its
      // discount taken when it offers one: the invoice is the one the lines
      // list.
      const bool receivable = pick == 0;
      const std::string party = (receivable ? "S" : "P") + std::to_string(invoices_);
      Party(receivable ? kCustomerFile : kVendorFile, party.c_str(), receivable ? "1210" : "2010");
      const double discount = rng_() % 2 ? 2 : 0;
      Invoice(receivable ? kOIFileReceivables : kOIFilePayables, party.c_str(), invoice.c_str(), std::stod(amount),
              discount);
      char paid[32];
      std::snprintf(paid, sizeof paid, "%.2f", std::stod(amount) - discount);
      const std::string number =
          receivable
              ? Typed(kCashKindDeposit, cashkeys::Paying(kCashKindDeposit, party.c_str(), paid))
              : Typed(kCashKindCheck, cashkeys::Paying(kCashKindCheck, party.c_str(), paid, CheckNumber().c_str()));
      EXPECT_DOUBLE_EQ(HeaderOf(number.c_str()).discount, discount) << invoice;
      discounts_ += discount > 0;
    } else if (pick == 2) {  // a transfer to the second bank
      Typed(kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", amount.c_str(), {{"1010", amount.c_str()}},
                                                  "Walk-in", CheckNumber().c_str()));
      ++transfers_;
    } else if (pick == 3) {  // a check to a ledger payee deleted with F6 after its save
      const std::string number = Typed(
          kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, "1000", amount.c_str(), {{"6000", amount.c_str()}},
                                                "Walk-in", CheckNumber().c_str()));
      ScreenRecorder keys("F6 Enter Esc");
      Run(kCmdChecks, number);
      EXPECT_EQ(HeaderOf(number.c_str()).deleted, 'Y') << keys.All();
      ++deleted_;
    } else {  // a deposit of a ledger payee
      Typed(kCashKindDeposit,
            cashkeys::LedgerPayee(kCashKindDeposit, "1000", amount.c_str(), {{"4000", amount.c_str()}}));
    }
  }

  // A posted check or deposit of the register voided in March.
  void VoidOne() {
    const std::vector<TagCheckRegister> picks = Voidable();
    if (picks.empty()) return;
    const TagCheckRegister e = picks[rng_() % picks.size()];
    VoidCheckJob job;
    const int rc = voids_.Void(e, PkDateMake(2024, 3, 28), &job);
    // Purged transactions are no longer there to void.
    EXPECT_NE(rc, kVoidFailed) << Trim(e.tranReference, sizeof e.tranReference) << " status " << job.result.status
                               << " op " << job.result.operation << " file " << job.result.fileId;
    voided_ += rc == kVoidDone;
  }

  void Agree(const std::string& when) {
    SCOPED_TRACE(when);
    ExpectAccountsAgreeWithReferee();
    EXPECT_BOOKS_AGREE(dir_);
  }

  std::mt19937 rng_;
  voidtest::VoidFiles voids_;
  int checks_ = 0, invoices_ = 0, voided_ = 0, discounts_ = 0, transfers_ = 0, deleted_ = 0, purged_ = 0;
};

TEST_P(CashTypedSeries, RandomSeriesKeepTheBooksInAgreement) {
  for (uint32_t seed : {3u, 16u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rng_.seed(seed + GetParam());
    for (int run = 0; run < 3 && !HasFailure(); ++run) {
      for (int n = 0; n < 5; ++n) Transaction();
      Agree("before run " + std::to_string(run));
      const bool purge = rng_() % 2;
      ASSERT_EQ(RunPost(purge), 0) << recorder_.All();
      purged_ += purge;
      Agree("run " + std::to_string(run) + (purge ? " with purge" : ""));
      VoidOne();
      Agree("void after run " + std::to_string(run));
    }
  }
  for (int n = 0; n < 3; ++n) Transaction();
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  for (const TagCashHeader& h : Headers()) EXPECT_EQ(h.posted, 'Y') << Trim(h.transNumber);
  Agree("after the last run");
  // The series met what they are meant to.
  EXPECT_GT(voided_, 0);
  EXPECT_GT(discounts_, 0);
  EXPECT_GT(transfers_, 0);
  EXPECT_GT(deleted_, 0);
  EXPECT_GT(purged_, 0);
}

INSTANTIATE_TEST_SUITE_P(OnLineOptions, CashTypedSeries, testing::Range(0, 4), [](const auto& info) {
  return std::string(info.param & 1 ? "LedgerOn" : "LedgerOff") + (info.param & 2 ? "RegisterOn" : "RegisterOff");
});

}  // namespace cashseriestest
