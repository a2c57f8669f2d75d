// Seeded random series of invoices and cash transactions posted in runs that
// the user may stop: after every run the books agree with themselves.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cash_post_company.h"
#include "corefiles.h"
#include "posting/glpost.h"

namespace cashposttest {

// Builds a random company and checks it after each posting run. Invoice leaves balances, open
// items and ledger in agreement; CashTransaction then saves cash entries whose open items are
// changed at once, while party balances and ledger wait for RunPost. Invariants allows for that
// gap, so it holds before, between and after the runs. All choices come from rng_, so adding or
// removing a draw changes everything that follows it for a seed.
class CashPostSeries : public CashPost {
 protected:
  std::mt19937 rng_;
  int invoices_ = 0;
  // Set for each seed before Ledger is called; CashTransaction also reads it to avoid zero
  // receipts on line.
  bool online_ = false;
  std::vector<std::string> customers_{"C01", "C02", "C03"}, vendors_{"V01", "V02", "V03"};
  // Party code and invoice number of each invoice made for the current seed; cash is applied only
  // to these.
  std::vector<std::pair<std::string, std::string>> arInvoices_, apInvoices_;

  // Both ends are included and up to 99 cents come on top, so Amount(1, 5) can reach 5.99.
  double Amount(int lo, int hi) { return PkRound(lo + rng_() % (hi - lo + 1) + (rng_() % 100) / 100.0); }

  void AddToAccount(const char* account, char side, double amount) {
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, FilePath(kAcctFile), 0), 0);
    PeriodInfo period{};
    // Looks up the period of March 2024, the month in which CashTransaction dates its entries too.
    ASSERT_EQ(PeriodInfoGet(0, PkDateMake(2024, 3, 1), &period), 0);
    PostResult r{};
    char a[11] = {};
    PkTextPadCopy(a, account, 10);
    ASSERT_EQ(PostAmountToAccount(h, a, side, period.nextYear, period.index, amount, &r), 0);
    NxClose(h);
  }
  // Adds to the balance on file. Amounts owed to vendors are positive here, although their ledger
  // account is a credit.
  void AddToBalance(int file, const std::string& code, double amount) {
    SetBalance(file, code.c_str(), PartyOf(file, code.c_str()).balance + amount);
  }

  // An invoice as the billing or payables screens leave it: its open item,
  // the party's balance and its posted ledger lines.
  void Invoice(bool receivable) {
    // Customers and vendors share the counter, and it runs on from seed to seed, so no invoice
    // number comes up twice.
    const std::string inv = "N" + std::to_string(++invoices_);
    const double amount = Amount(50, 500);
    if (receivable) {
      const std::string& c = customers_[rng_() % customers_.size()];
      OpenItem(kOIFileReceivables, c.c_str(), inv.c_str(), kOITypeInvoice, amount);
      AddToBalance(kCustomerFile, c, amount);
      // The debit and the credit are equal, which keeps the trial balance at zero, and account
      // 1200 grows by the same amount as the customer's balance.
      AddToAccount("1200", 'D', amount);
      AddToAccount("4000", 'C', amount);
      arInvoices_.push_back({c, inv});
    } else {
      const std::string& v = vendors_[rng_() % vendors_.size()];
      OpenItem(kOIFilePayables, v.c_str(), inv.c_str(), kOITypeInvoice, amount);
      AddToBalance(kVendorFile, v, amount);
      AddToAccount("6000", 'D', amount);
      // The credit makes account 2000 negative, which is why Invariants turns its sign before
      // comparing it with the vendors.
      AddToAccount("2000", 'C', amount);
      apInvoices_.push_back({v, inv});
    }
  }

  // Adds an open item, then finds it again by its record id to mark it as cash. The id returned
  // goes into the transaction line through Apply, which ties the two together.
  int32_t CashItem(int file, const std::string& code, const std::string& inv, char type, double a, double d) {
    int32_t id = OpenItem(file, code.c_str(), inv.c_str(), type, a, d);
    // Items of a saved cash transaction carry source 'C' until posting.
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, FilePath(file), 0), 0);
    NxSetDefaults(h, kOIKeyRecordId, -1);
    char key[256] = {};
    // The key is the id's raw bytes, not its digits.
    std::memcpy(key, &id, sizeof id);
    TagOpenInvoice item{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h, key, &item, sizeof item), 0);
    item.source = kOISourceCash;
    EXPECT_EQ(NxWrite(nx::kOpUpdate, h, nullptr, &item, sizeof item), 0);
    NxClose(h);
    return id;
  }

  void CashTransaction(int n) {
    const std::string num = std::to_string(n);
    const int32_t date = PkDateMake(2024, 3, 1 + rng_() % 28);
    // Picks 0 to 3 make a receipt, 4 to 7 a payment, 8 an adjustment and 9 a deleted check. A
    // branch whose invoice list is empty passes on to the next: pick 5 without vendor invoices
    // becomes an adjustment.
    const int pick = rng_() % 10;
    if (pick < 4 && !arInvoices_.empty()) {  // a receipt, sometimes of a discount alone
      auto [c, inv] = arInvoices_[rng_() % arInvoices_.size()];
      // The on-line updater makes no entry for a zero amount: those go off line only.
      const double a = rng_() % 8 == 0 && !online_ ? 0 : Amount(1, 100);
      const double d = rng_() % 3 == 0 ? Amount(1, 5) : 0;
      TagCashHeader h = Receipt(num.c_str(), c.c_str(), a, d);
      Put(h, {Apply(h, CashItem(kOIFileReceivables, c, inv, kOITypePayment, a, d), a, d)}, date);
    } else if (pick < 8 && !apInvoices_.empty()) {  // a payment, manual or computer-printed
      auto [v, inv] = apInvoices_[rng_() % apInvoices_.size()];
      const double a = Amount(1, 100);
      const double d = rng_() % 3 == 0 ? Amount(1, 5) : 0;
      TagCashHeader h = Payment(num.c_str(), v.c_str(), a, d, rng_() % 2 ? kCashModeManual : kCashModeComputer);
      // About one computer check in three keeps a print date of 0. Such unprinted checks are what
      // a run may stop at, and they may stay unposted to the end.
      if (h.checkMode == kCashModeComputer && rng_() % 3) h.printDate = date;
      Put(h, {Apply(h, CashItem(kOIFilePayables, v, inv, kOITypePayment, a, d), a, d)}, date);
    } else if (pick < 9 && !arInvoices_.empty()) {  // an adjustment between two items of one invoice
      auto [c, inv] = arInvoices_[rng_() % arInvoices_.size()];
      const double x = Amount(1, 20);
      TagCashHeader h = Receipt(num.c_str(), c.c_str(), x, 0);
      h.kind = kCashKindAdjustment;
      // The payment item and the invoice item are for the same amount and cancel out, so the
      // invoice's open balance does not change. Invariants leaves adjustments out of the pending
      // sums for that reason.
      Put(h, {Apply(h, CashItem(kOIFileReceivables, c, inv, kOITypePayment, x, 0), x, 0),
              Apply(h, CashItem(kOIFileReceivables, c, inv, kOITypeInvoice, x, 0), x, 0)},
          date);
    } else {  // a manual check deleted after it was written
      // Has no lines and no open item, and needs no invoice, so this branch works when the lists
      // are empty.
      TagCashHeader h = Payment(num.c_str(), vendors_[0].c_str(), Amount(1, 50), 0, kCashModeManual);
      h.deleted = 'Y';
      std::strcpy(h.reference, "DELETED");
      Put(h, {}, date);
    }
  }

  void Invariants(const std::string& when) {
    SCOPED_TRACE(when);
    // Debits and credits over all accounts have to cancel out.
    EXPECT_DOUBLE_EQ(TrialBalance(), 0);
    double customers = 0, vendors = 0;
    for (const TagCustVend& p : All<TagCustVend>(kCustomerFile)) customers += p.balance;
    for (const TagCustVend& p : All<TagCustVend>(kVendorFile)) vendors += p.balance;
    EXPECT_DOUBLE_EQ(Balance("1200"), PkRound(customers));
    EXPECT_DOUBLE_EQ(-Balance("2000"), PkRound(vendors));
    // The open items already carry the payments not posted yet.
    double pendingAR = 0, pendingAP = 0;
    // Saving a payment lowers the open items, but the party's balance falls only on posting. With
    // an invoice of 100 and an unposted receipt of 30 plus 2 discount, the customer still owes
    // 100, the open items show 68 and 32 is pending.
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (h.posted == 'N' && h.deleted != 'Y' && h.kind != kCashKindAdjustment)
        (h.source == kCashSourceReceivables ? pendingAR : pendingAP) += h.amount + h.discount;
    double ar = 0, ap = 0;
    for (const TagOpenInvoiceHdr& h : All<TagOpenInvoiceHdr>(kOIHdrFileReceivables)) ar += h.balanceLessDiscounts;
    for (const TagOpenInvoiceHdr& h : All<TagOpenInvoiceHdr>(kOIHdrFilePayables)) ap += h.balanceLessDiscounts;
    EXPECT_DOUBLE_EQ(PkRound(ar), PkRound(customers - pendingAR));
    EXPECT_DOUBLE_EQ(PkRound(ap), PkRound(vendors - pendingAP));
    // The register has to add up to the cash account: type 'D' adds, 'V' counts as nothing and the
    // rest is taken off.
    double bank = 0;
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
      bank += r.typeLetter == 'D' ? r.amount : r.typeLetter == 'V' ? 0 : -r.amount;
    EXPECT_DOUBLE_EQ(Balance("1000"), PkRound(bank));
  }
};

TEST_F(CashPostSeries, RandomSeriesKeepTheBooksInAgreement) {
  // Counted over all seeds, because a single seed need not meet a stop or a purge.
  int stops = 0, purged = 0;
  for (uint32_t seed : {3u, 8u, 21u, 34u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    rng_.seed(seed);
    Reset();
    arInvoices_.clear();
    apInvoices_.clear();
    // Seeds 8 and 34 run on line, 3 and 21 off line.
    online_ = seed % 2 == 0;
    Ledger(online_);
    SetJournalFlag(0, rng_() % 2 ? 'Y' : 'N');
    for (const auto& c : customers_) Party(kCustomerFile, c.c_str(), "1200");
    for (const auto& v : vendors_) Party(kVendorFile, v.c_str(), "2000");
    for (int i = 0; i < 6; ++i) Invoice(rng_() % 2);
    for (int n = 1; n <= 30; ++n) CashTransaction(n);
    Invariants("before posting");
    // Runs the user may stop at an unprinted check.
    for (int run = 0; run < 4 && !HasFailure(); ++run) {
      std::vector<int32_t> keys;
      // Enter comes about twice as often as Esc, so some runs go on past a question and others
      // stop there.
      for (int k = 0; k < 6; ++k) keys.push_back(rng_() % 3 ? kPkKeyEnter : kPkKeyEsc);
      ScreenRecorder answers(keys);
      const bool purge = rng_() % 2;
      RunPost(purge);
      stops += last_.stopped;
      // A purge counts only when the run also handled something.
      purged += purge && last_.handled > 0;
      Invariants("run " + std::to_string(run));
    }
    // Every transaction that can be posted is posted in the end.
    {
      // More answers than the 30 transactions, all Enter, so that this run is not stopped by the
      // user.
      ScreenRecorder goOn(std::vector<int32_t>(40, kPkKeyEnter));
      RunPost(false);
      for (int m : {1815, 1343, 1345, 1347, 1427, 1425, 1437, 1385, 1351, 1355})
        EXPECT_FALSE(goOn.SawMessage(m)) << m;
      // Any error the record manager reported along the way fails the test, even if the books
      // agree.
      for (const auto& r : corefiles::Reports()) ADD_FAILURE() << "db " << r.status << " op " << r.operation << " " << r.path;
    }
    Invariants("after the last run");
    // Whatever is still unposted has to be a computer check that was never printed.
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (h.posted == 'N')
        EXPECT_TRUE(h.checkMode == kCashModeComputer && h.printDate == 0)
            << Trim(h.transNumber) << " kind " << h.kind << " mode " << h.checkMode << " amount " << h.amount << " disc "
            << h.discount << " gl " << h.glTranKey;
    // Only the items of transactions still unposted keep the cash source.
    int waiting = 0, cashItems = 0;
    // Counts lines, not headers, since each line has an open item of its own; an adjustment has
    // two.
    for (const TagCashDetail& d : All<TagCashDetail>(kCashLineFile))
      if (HeaderOf(Trim(d.transNumber).c_str()).posted == 'N') ++waiting;
    for (int file : {kOIFileReceivables, kOIFilePayables})
      for (const TagOpenInvoice& i : All<TagOpenInvoice>(file, kOIKeyRecordId)) cashItems += i.source == kOISourceCash;
    EXPECT_EQ(cashItems, waiting);
  }
  // The series met what they are meant to.
  EXPECT_GT(stops, 0);
  // Guards against random series that pass only because no purging run had anything to do.
  EXPECT_GT(purged, 0);
}

}  // namespace cashposttest
