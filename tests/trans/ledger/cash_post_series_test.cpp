// Seeded series of checks, deposits and transfers typed on their screens,
// paying invoices typed on the receivables and payables screens, cash
// adjustments netting memos against invoices, payables invoices paid by the
// automatic payments, computer checks printed or left unprinted, posted in
// runs that the user may stop at an unprinted check, between which posted
// checks and deposits are voided: after every step each account agrees with
// a referee recomputed from the stored GL lines, and the books check passes.
// Every combination of the on-line ledger and register.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_keys.h"
#include "cash_screen_company.h"
#include "posting/cash/voidcheck.h"
#include "records/checkreg_record.h"
#include "recpay_keys.h"
#include "voidcheck_files.h"
#include "writertest.h"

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
    Bank("1010");
    // Computer checks are numbered from 5001, clear of those typed by hand.
    BankNumbers("1000", 1, 5001);
    output_.Install();
  }
  void TearDown() override {
    output_.Restore();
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
    const int pick = rng_() % 8;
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
    } else if (pick == 4) {  // a deposit of a ledger payee
      Typed(kCashKindDeposit,
            cashkeys::LedgerPayee(kCashKindDeposit, "1000", amount.c_str(), {{"4000", amount.c_str()}}));
    } else if (pick == 5) {
      // A computer check to a ledger payee, left to the check run or printed
      // as it is saved (Shift+F7).
      const bool print = rng_() % 3 == 0;
      const std::string number = Typed(
          kCashKindCheck, cashkeys::Distributed(kCashKindCheck, kCashModeComputer, amount.c_str(),
                                                print ? "Shift+F7 F10 F10" : "F10"));
      EXPECT_EQ(HeaderOf(number.c_str()).printDate != 0, print) << number;
      ++computer_;
    } else if (pick == 6) {
      Adjustment();
    } else {
      // A payables invoice of a new vendor, and at times a debit memo,
      // left to the automatic payments.
      const std::string party = "Q" + std::to_string(invoices_);
      Party(kVendorFile, party.c_str(), "2010");
      Invoice(kOIFilePayables, party.c_str(), invoice.c_str(), std::stod(amount), rng_() % 2 ? 2 : 0);
      if (rng_() % 2) {
        const std::string memo = "M" + std::to_string(invoices_);
        recpaykeys::Enter({.receivables = false,
                           .party = party.c_str(),
                           .type = 'D',
                           .invoice = memo.c_str(),
                           .amount = std::stod(Amount(5, 15))});
      }
    }
  }

  // What the items of the party's invoice leave open, in its side's signs:
  // payments (and their reversals) with the discount they took.
  double Owed(int file, const std::string& party, const std::string& invoice) {
    double owed = 0;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(file, kOIKeyRecordId)) {
      if (Trim(i.code) != party || Trim(i.invoiceNumber) != invoice) continue;
      if (i.type == kOITypePayment) {
        owed -= i.amount + i.discountTaken;
      } else {
        const bool raises = i.type == kOITypeInvoice || i.type == kOITypeFinanceCharge ||
                            i.type == (file == kOIFileReceivables ? kOITypeDebitMemo : kOITypeCreditMemo);
        owed += raises ? std::fabs(i.amount) : -std::fabs(i.amount);
      }
    }
    return PkRound(owed);
  }
  // The payables invoices that something is still owed on, by vendor.
  std::map<std::string, std::vector<std::string>> OwedInvoices() {
    std::map<std::string, std::vector<std::string>> out;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables, kOIKeyRecordId))
      if (i.type == kOITypeInvoice && Owed(kOIFilePayables, Trim(i.code), Trim(i.invoiceNumber)) > 0)
        out[Trim(i.code)].push_back(Trim(i.invoiceNumber));
    return out;
  }

  // A credit memo of a new customer, or a debit memo of a new vendor, netted
  // whole against its invoice on the cash adjustments screen.
  void Adjustment() {
    const bool receivable = rng_() % 2;
    const int file = receivable ? kOIFileReceivables : kOIFilePayables;
    const std::string n = std::to_string(++invoices_);
    const std::string party = (receivable ? "A" : "B") + n, invoice = "N" + n, memo = "M" + n;
    const double amount = std::stod(Amount(50, 300));
    const std::string netted = Amount(10, 40);
    Party(receivable ? kCustomerFile : kVendorFile, party.c_str(), receivable ? "1210" : "2010");
    Invoice(file, party.c_str(), invoice.c_str(), amount);
    recpaykeys::Enter({.receivables = receivable,
                       .party = party.c_str(),
                       .type = receivable ? 'C' : 'D',
                       .invoice = memo.c_str(),
                       .amount = std::stod(netted)});
    // The memo lists first: its number sorts before the invoice's.
    const size_t before = Headers().size();
    ScreenRecorder keys(std::string("Enter Enter ") + (receivable ? "" : "\"V\" ") + "Enter \"" + party +
                        "\" Enter \"R1\" Enter Enter \"" + netted + "\" Enter Down Enter \"-" + netted +
                        "\" Enter F10 Esc");
    Run(kCmdCashAdjustments);
    const std::vector<TagCashHeader> headers = Headers();
    ASSERT_EQ(headers.size(), before + 1) << keys.All();
    EXPECT_EQ(headers.back().kind, kCashKindAdjustment);
    EXPECT_DOUBLE_EQ(Owed(file, party, memo), 0) << keys.All();
    EXPECT_DOUBLE_EQ(Owed(file, party, invoice), PkRound(amount - std::stod(netted))) << keys.All();
    ++adjusted_;
    if (rng_() % 3) return;
    // Opened again and deleted with F6: its items go back.
    ScreenRecorder again("F6 Enter Esc");
    Run(kCmdCashAdjustments, NumberOf(headers.back()));
    EXPECT_EQ(HeaderOf(NumberOf(headers.back()).c_str()).deleted, 'Y') << again.All();
    EXPECT_DOUBLE_EQ(Owed(file, party, memo), -std::stod(netted)) << again.All();
    EXPECT_DOUBLE_EQ(Owed(file, party, invoice), amount) << again.All();
    ++adjustmentsDeleted_;
  }

  // Every payables invoice still owed on (those left unpaid, those a void
  // opened again, the rest of those adjusted) paid whole by the automatic
  // payments, on computer checks or on checks written by hand and numbered
  // on its screen: one check a vendor.
  void AutoPay() {
    const std::map<std::string, std::vector<std::string>> owed = OwedInvoices();
    if (owed.empty()) return;
    std::map<std::pair<std::string, std::string>, double> memos;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(kOIFilePayables, kOIKeyRecordId))
      if (i.type == kOITypeDebitMemo && i.origin != kOIOriginCash) {
        const double left = Owed(kOIFilePayables, Trim(i.code), Trim(i.invoiceNumber));
        if (left < 0) memos[{Trim(i.code), Trim(i.invoiceNumber)}] = left;
      }
    const bool computer = rng_() % 3, credits = rng_() % 2;
    const size_t before = Headers().size();
    // By due date through April, the computer or manual checks of 1000, no
    // limit, the vendors' debit memos applied or not; then generate.
    std::string script = std::string("Enter \"04/30/2024\" Enter Enter Enter Enter Enter ") +
                         (computer ? "\"C\"" : "\"M\"") + " Enter Enter \"N\" Enter " +
                         (credits ? "\"Y\"" : "\"N\"") + " F10 F10 ";
    if (!computer)
      for (size_t i = 0; i < owed.size(); ++i)
        script += "\"" + CheckNumber() + "\" " + (i + 1 < owed.size() ? "Down " : "F10 ");
    ScreenRecorder keys(script + "Esc");
    Run(kCmdAutomaticPayments);
    const std::vector<TagCashHeader> headers = Headers();
    ASSERT_EQ(headers.size(), before + owed.size()) << keys.All();
    for (size_t i = before; i < headers.size(); ++i) {
      EXPECT_EQ(headers[i].checkMode, computer ? kCashModeComputer : kCashModeManual) << keys.All();
      EXPECT_EQ(headers[i].printDate, 0);
    }
    for (const auto& [vendor, invoices] : owed)
      for (const std::string& invoice : invoices)
        EXPECT_EQ(Owed(kOIFilePayables, vendor, invoice), 0) << vendor << " " << invoice;
    // Applied, a paid vendor's open debit memos are used up by its check;
    // else they stay open.
    for (const auto& [memo, left] : memos) {
      const auto& [vendor, number] = memo;
      if (!owed.count(vendor)) continue;
      EXPECT_EQ(Owed(kOIFilePayables, vendor, number), credits ? 0 : left) << vendor << " " << number;
      withCredits_ += credits;
    }
    autoPaid_ += int(owed.size());
  }

  // The check run of bank account 1000 over its unprinted computer checks.
  void PrintChecks() {
    ScreenRecorder keys("\"1000\" F10 F10 Esc");
    Run(kCmdPrintChecks);
    for (const TagCashHeader& h : Headers())
      if (h.checkMode == kCashModeComputer && h.posted != 'Y' && h.deleted != 'Y') {
        EXPECT_NE(h.printDate, 0) << Trim(h.transNumber) << "\n" << keys.All();
      }
  }

  // A posting run that the user goes on past an unprinted check (Enter) or
  // stops at (Esc).
  void Post(bool purge, const std::vector<int32_t>& answers) {
    ScreenRecorder keys(answers);
    const int rc = RunPost(purge);
    ASSERT_TRUE(rc == 0 || (rc == 1 && last_.stopped)) << rc << "\n" << keys.All() << recorder_.All();
    stops_ += last_.stopped;
    std::vector<std::string> notPrinted;
    ASSERT_EQ(PkMessageLines(kMsgCashNotPrinted, &notPrinted), 0);
    passed_ += std::max(keys.Count(notPrinted.at(0)) - int(last_.stopped), 0);
  }

  // A posted check or deposit of the register voided in March; one a purge
  // took away is refused, so the pick is among those still on file.
  void VoidOne() {
    std::set<std::string> onFile;
    for (const TagCashHeader& h : Headers()) onFile.insert(Trim(h.transNumber));
    std::vector<TagCheckRegister> picks;
    for (const TagCheckRegister& e : Voidable())
      if (onFile.count(Trim(e.tranReference, sizeof e.tranReference))) picks.push_back(e);
    if (picks.empty()) return;
    const TagCheckRegister e = picks[rng_() % picks.size()];
    VoidCheckJob job;
    const int rc = voids_.Void(e, PkDateMake(2024, 3, 28), &job);
    EXPECT_EQ(rc, kVoidDone) << Trim(e.tranReference, sizeof e.tranReference) << " message " << job.message
                             << " status " << job.result.status << " op " << job.result.operation << " file "
                             << job.result.fileId;
    voided_ += rc == kVoidDone;
  }

  void Agree(const std::string& when) {
    SCOPED_TRACE(when);
    ExpectAccountsAgreeWithReferee();
    EXPECT_BOOKS_AGREE(dir_);
  }

  std::mt19937 rng_;
  voidtest::VoidFiles voids_;
  wt::RecordingOutput output_;
  int checks_ = 0, invoices_ = 0, voided_ = 0, discounts_ = 0, transfers_ = 0, deleted_ = 0, purged_ = 0;
  int computer_ = 0, adjusted_ = 0, adjustmentsDeleted_ = 0, withCredits_ = 0, autoPaid_ = 0, stops_ = 0, passed_ = 0;
};

TEST_P(CashTypedSeries, RandomSeriesKeepTheBooksInAgreement) {
  for (uint32_t seed : {15u, 16u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rng_.seed(seed + GetParam());
    for (int run = 0; run < 4 && !HasFailure(); ++run) {
      for (int n = 0; n < 6; ++n) Transaction();
      Agree("before run " + std::to_string(run));
      if (rng_() % 2) {
        AutoPay();
        Agree("automatic payments before run " + std::to_string(run));
      }
      if (rng_() % 4 == 0) {
        PrintChecks();
        Agree("check run before run " + std::to_string(run));
      }
      const bool purge = rng_() % 2;
      std::vector<int32_t> answers;
      for (int k = 0; k < 4; ++k) answers.push_back(rng_() % 2 ? kPkKeyEnter : kPkKeyEsc);
      Post(purge, answers);
      purged_ += purge;
      Agree("run " + std::to_string(run) + (purge ? " with purge" : ""));
      VoidOne();
      Agree("void after run " + std::to_string(run));
    }
  }
  for (int n = 0; n < 3; ++n) Transaction();
  AutoPay();
  PrintChecks();
  Agree("before the last run");
  Post(false, {});
  EXPECT_FALSE(last_.stopped);
  for (const TagCashHeader& h : Headers()) EXPECT_EQ(h.posted, 'Y') << Trim(h.transNumber);
  Agree("after the last run");
  // The series met what they are meant to.
  EXPECT_GT(voided_, 0);
  EXPECT_GT(discounts_, 0);
  EXPECT_GT(transfers_, 0);
  EXPECT_GT(deleted_, 0);
  EXPECT_GT(purged_, 0);
  EXPECT_GT(computer_, 0);
  EXPECT_GT(adjusted_, 0);
  EXPECT_GT(adjustmentsDeleted_, 0);
  EXPECT_GT(withCredits_, 0);
  EXPECT_GT(autoPaid_, 0);
  EXPECT_GT(stops_, 0);
  EXPECT_GT(passed_, 0);
}

INSTANTIATE_TEST_SUITE_P(OnLineOptions, CashTypedSeries, testing::Range(0, 4), [](const auto& info) {
  return std::string(info.param & 1 ? "LedgerOn" : "LedgerOff") + (info.param & 2 ? "RegisterOn" : "RegisterOff");
});

}  // namespace cashseriestest
