// Seeded random series of set-up balances, invoices, journal entries (some
// reversed) and cash transactions (transfers between two banks among them)
// posted in runs that the user may stop, with checks and transfers voided,
// AutoPay checks written, saved transactions removed, assets depreciated and
// on-line entries repaired between the runs: after every step the books
// agree with themselves and with a referee that recomputes every account
// from the stored GL lines, and each series ends with the books check.
// The set-up balances are typed on the parties' beginning-balance screens
// and posted there; the invoices and memos are typed on the receivables and
// payables screens (their posting is another program's: they stay
// unposted); receipts, checks (computer checks printed as they are saved or
// left to the check run), transfers and checks deleted after their save are
// typed on the Deposits and Checks screens, adjustments on the Cash
// Adjustments screen. Only what no screen saves is written as records: the
// receipts of 0 and the invoice netted against itself of an older file, in
// a case of their own, and on-line keys lost by a stopped station.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cash_keys.h"
#include "cash_screen_company.h"
#include "lookups/cashopeninvoices.h"
#include "writertest.h"
#include "glsave.h"
#include "recpay_keys.h"
#include "core/codekeys.h"
#include "core/filehandle.h"
#include "core/sessiondates.h"
#include "core/prefread.h"
#include "fieldtypist.h"
#include "maint/custvend/custvend_balance_screen.h"
#include "maint/fixedasset/fixedasset_screen.h"
#include "core/txnscope.h"
#include "corefiles.h"
#include "posting/cash/autopay.h"
#include "posting/runs/depreciation.h"
#include "posting/runs/tran_remove.h"
#include "records/acctnumber.h"
#include "records/fixedasset_record.h"
#include "records/transinfopref_record.h"
#include "posting/register/checkreg_repair.h"
#include "posting/ledger/glpost.h"
#include "bookscheck.h"
#include "records/terms_record.h"
#include "voidcheck_files.h"

namespace cashposttest {

class CashPostSeries : public CashScreenCompany {
 protected:
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    // The audit trail of voids, and the sources the repairs check.
    AuditTrail();
    Create({kRecHeaderFile, kRecLineFile, kPayHeaderFile, kPayLineFile, kDocInvoiceHeaderFile, kDocInvoiceLineFile,
            kDocReceivingHeaderFile, kDocReceivingLineFile, kFixedAssetFile});
    // The second bank of the transfers, and the account the assets'
    // depreciation accumulates on.
    mastertyped::Accounts(
        {{"1020", "Second bank", "A"}, {"1500", "Equipment", "A"}, {"1950", "Accumulated depreciation", "A"}});
    for (const char* bank : {"1000", "1020"}) Bank(bank);
    // AutoPay numbers its checks from the counter: above the series' own.
    syspreftyped::CashCounter(1000);
    output_.Install();
  }
  void TearDown() override {
    output_.Restore();
    PkProgramDateSet(0);
    CashScreenCompany::TearDown();
  }

  static std::string Text(double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
  }
  // The row of the invoice among the payee's open invoices as the cash
  // screens list them (by invoice number).
  int RowOf(const TagCashHeader& h, const std::string& invoice) {
    EXPECT_NE(syspreftyped::Stored().options[kSysOptOpenListOrder], 'D');
    const int file = CashOpenItemFile(h.source);
    FileHandle gnrl = company::Opened(kFileGnrl), items = company::Opened(file),
               lines = company::Opened(kCashLineFile);
    const CashApplyFiles files{gnrl.get(), items.get(), lines.get(), file, kCashLineFile};
    int row = 0, found = -1;
    CashOpenInvoicesLoad(files, h, [&](const CashOpenInvoice& e) {
      if (Trim(e.invoice) == invoice) found = row;
      ++row;
      return true;
    });
    EXPECT_GE(found, 0) << "invoice " << invoice << " not listed";
    return found < 0 ? 0 : found;
  }
  // A deposit from the customer or a check to the vendor (by hand, or by
  // computer and printed as it is saved when asked) typed on its screen on
  // the date, paying the amount and discount on the invoice. Its number.
  std::string TypedPaying(const TagCashHeader& h, const std::string& invoice, bool print) {
    const bool deposit = h.kind == kCashKindDeposit;
    const bool computer = h.checkMode == kCashModeComputer;
    const std::string q = "\"", party = Trim(h.custVendCode);
    const int row = RowOf(h, invoice);
    // Number and date (taken from the program's), then the bank and the
    // deposit's number, or the check's kind, bank and its number by hand.
    std::string keys = "Enter Enter ";
    if (deposit) keys += "Enter Enter ";
    else if (computer) keys += "\"C\" Enter Enter ";
    else keys += "\"M\" Enter Enter " + q + h.checkNumber + q + " Enter ";
    keys += "Enter " + q + party + q + " Enter Enter Enter Enter Enter Enter Enter Enter ";
    if (deposit) keys += "Enter ";
    if (!computer) keys += q + Text(h.amount) + q + " Enter ";
    keys += "\"R1\" Enter ";
    for (int i = 0; i < row; ++i) keys += "Down ";
    keys += "Enter " + q + Text(h.amount) + q + " Enter " + q + Text(h.discount) + q + " Enter ";
    keys += print ? "Shift+F7 F10 F10 Esc" : "F10 Esc";
    PkProgramDateSet(h.transDate);
    const std::string number = Typed(h.kind, keys);
    PkProgramDateSet(20240315);
    const TagCashHeader saved = HeaderOf(number.c_str());
    EXPECT_DOUBLE_EQ(saved.amount, h.amount) << invoice;
    EXPECT_DOUBLE_EQ(saved.discount, h.discount) << invoice;
    EXPECT_EQ(saved.transDate, h.transDate) << invoice;
    EXPECT_EQ(saved.printDate != 0, print) << invoice;
    return number;
  }
  // A check to a ledger payee by hand from the bank on the date, on one line
  // to the account. Its number.
  std::string TypedLedgerCheck(const char* bank, const char* account, double amount, int32_t date) {
    const std::string a = Text(amount);
    PkProgramDateSet(date);
    const std::string number = Typed(
        kCashKindCheck, cashkeys::LedgerPayee(kCashKindCheck, bank, a.c_str(), {{account, a.c_str()}}, "Walk-in",
                                              std::to_string(3000 + ++checks_).c_str()));
    PkProgramDateSet(20240315);
    return number;
  }

  std::mt19937 rng_;
  wt::RecordingOutput output_;
  int checks_ = 0, printed_ = 0, deleted_ = 0;
  int invoices_ = 0;
  bool online_ = false;
  bool registerOnline_ = false;
  voidtest::VoidFiles voids_;
  int voided_ = 0, repaired_ = 0, adjusted_ = 0, entries_ = 0, transfers_ = 0, voidedTransfers_ = 0, autoPaid_ = 0,
      removed_ = 0, depreciated_ = 0;
  std::set<std::string> transferNumbers_;
  std::vector<std::string> customers_{"C01", "C02", "C03"}, vendors_{"V01", "V02", "V03"};
  std::vector<std::pair<std::string, std::string>> arInvoices_, apInvoices_;

  double Amount(int lo, int hi) { return PkRound(lo + rng_() % (hi - lo + 1) + (rng_() % 100) / 100.0); }

  // A journal entry as the general journal saves it, posted at once ("post
  // now"); a reversing one is reversed the day after March ends.
  void JournalEntry(const char* journal, std::vector<build::GLLine> lines, char reversing = 'N') {
    EscRecorder boxes;
    glsave::Save({.journal = journal,
                  .date = PkDateMake(2024, 3, 1 + rng_() % 28),
                  .lines = std::move(lines),
                  .posted = kGLPosted,
                  .reference = "REF",
                  .reversing = reversing});
    ASSERT_FALSE(HasFailure()) << boxes.All();
    ++entries_;
  }
  // An accrual between two accounts that no party uses, sometimes reversed.
  void Accrual() {
    const double amount = Amount(10, 300);
    JournalEntry("GJ", {{"6100", kGLSideDebit, amount}, {"1010", kGLSideCredit, amount}}, rng_() % 2 ? 'Y' : 'N');
  }
  // What the receivables and payables transactions typed leave open: their
  // posting is another program's, so neither the parties' balances nor the
  // control accounts carry it.
  double unpostedAR_ = 0, unpostedAP_ = 0;

  // A set-up balance: the invoice typed as a line of the party's
  // beginning-balance screen (F7 on the customer or vendor screen, which
  // reads the party locked and its terms) and posted there with F10: a
  // posted item, the party's balance and the set-up entry of its control
  // account against the difference account.
  void BeginningBalance(bool receivable, const std::string& party, const std::string& invoice, double amount) {
    const int file = receivable ? kCustomerFile : kVendorFile;
    const double before = PartyOf(file, party.c_str()).balance;
    FileHandle parties = company::Opened(file),
               items = company::Opened(receivable ? kOIFileReceivables : kOIFilePayables),
               accounts = company::Opened(kAcctFile);
    char key[nx::kMaxKeyLength] = {};
    CustVendCodeForm(key, party);
    TagCustVend rec{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, parties.get(), key, &rec, sizeof rec), 0);
    TermsRec terms{};
    for (const TermsRec& t : All<TermsRec>(kTermsFile))
      if (Trim(t.code, sizeof t.code) == Trim(rec.termsCode, sizeof rec.termsCode)) terms = t;
    // A party with a balance is asked first whether to go on (Yes); then the
    // number, type, the invoice, discount and due dates, the amount and the
    // discount the terms offer.
    ScreenRecorder keys(std::string(PkIsZero(before) ? "" : "Enter ") + "\"" + invoice +
                        "\" Enter Enter \"030124\" Enter \"030124\" Enter \"033124\" Enter \"" + Text(amount) +
                        "\" Enter Enter F10");
    EditCVBal(receivable ? kCVBalSideCustomer : kCVBalSideVendor, parties.get(), items.get(), accounts.get(), &terms,
              &rec);
    NxUnlock(nx::kOpUnlockAll, parties.get(), 0);
    EXPECT_DOUBLE_EQ(PartyOf(file, party.c_str()).balance, PkRound(before + amount)) << keys.All();
  }

  // An invoice (or memo, by its type letter) typed on the receivables or
  // payables screen on 1 March; its open item falls due at the end of March.
  static void TypedRecPay(bool receivable, const std::string& party, const std::string& number, double amount,
                          char type = 'I') {
    recpaykeys::Enter({.receivables = receivable, .party = party.c_str(), .type = type, .invoice = number.c_str(),
                       .amount = amount, .date = "030124", .due = "033124", .discountDate = "030124"});
  }
  // An invoice typed on the receivables or payables screen, or a set-up
  // balance posted on the party's beginning-balance screen.
  void Invoice(bool receivable, bool setUp = false) {
    const std::string inv = "N" + std::to_string(++invoices_);
    const double amount = Amount(50, 500);
    const std::vector<std::string>& parties = receivable ? customers_ : vendors_;
    const std::string& p = parties[rng_() % parties.size()];
    if (setUp) {
      BeginningBalance(receivable, p, inv, amount);
    } else {
      TypedRecPay(receivable, p, inv, amount);
      (receivable ? unpostedAR_ : unpostedAP_) += amount;
    }
    (receivable ? arInvoices_ : apInvoices_).push_back({p, inv});
  }

  // A credit memo of a new customer, or a debit memo of a new vendor, netted
  // against its invoice on the Cash Adjustments screen; the memo lists first
  // (its number sorts before the invoice's).
  void Adjustment() {
    const bool receivable = rng_() % 2;
    const std::string n = std::to_string(++invoices_);
    const std::string party = (receivable ? "A" : "B") + n, invoice = "N" + n, memo = "M" + n;
    const double amount = Amount(50, 300), netted = Amount(10, 40);
    Party(receivable ? kCustomerFile : kVendorFile, party.c_str(), receivable ? "1200" : "2000");
    TypedRecPay(receivable, party, invoice, amount);
    TypedRecPay(receivable, party, memo, netted, receivable ? 'C' : 'D');
    (receivable ? unpostedAR_ : unpostedAP_) += amount - netted;
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    ScreenRecorder keys(std::string("Enter Enter ") + (receivable ? "" : "\"V\" ") + "Enter \"" + party +
                        "\" Enter \"R1\" Enter Enter \"" + Text(netted) + "\" Enter Down Enter \"-" + Text(netted) +
                        "\" Enter F10 Esc");
    Run(kCmdCashAdjustments);
    const std::vector<TagCashHeader> headers = All<TagCashHeader>(kCashHeaderFile);
    ASSERT_EQ(headers.size(), before + 1) << keys.All();
    EXPECT_EQ(headers.back().kind, kCashKindAdjustment) << keys.All();
    const std::vector<TagCashDetail> lines = LinesOf(headers.back());
    ASSERT_EQ(lines.size(), 2u) << keys.All();
    EXPECT_EQ(Trim(lines[0].invoiceNumber), memo) << keys.All();
    EXPECT_DOUBLE_EQ(lines[0].amount, netted) << keys.All();
    EXPECT_EQ(Trim(lines[1].invoiceNumber), invoice) << keys.All();
    EXPECT_DOUBLE_EQ(lines[1].amount, -netted) << keys.All();
    ++adjusted_;
  }

  void CashTransaction(int n) {
    const std::string num = std::to_string(n);
    const int32_t date = PkDateMake(2024, 3, 1 + rng_() % 28);
    const int pick = rng_() % 12;
    if (pick < 5 && !arInvoices_.empty()) {  // a receipt, with a discount at times
      auto [c, inv] = arInvoices_[rng_() % arInvoices_.size()];
      const double a = Amount(1, 100);
      const double d = rng_() % 3 == 0 ? Amount(1, 5) : 0;
      TagCashHeader h = Receipt(num.c_str(), c.c_str(), a, d);
      h.transDate = date;
      TypedPaying(h, inv, false);
    } else if (pick < 8 && !apInvoices_.empty()) {  // a payment, manual or computer-printed
      auto [v, inv] = apInvoices_[rng_() % apInvoices_.size()];
      const double a = Amount(1, 100);
      const double d = rng_() % 3 == 0 ? Amount(1, 5) : 0;
      TagCashHeader h = Payment(num.c_str(), v.c_str(), a, d, rng_() % 2 ? kCashModeManual : kCashModeComputer);
      const bool print = h.checkMode == kCashModeComputer && rng_() % 3;
      h.transDate = date;
      const std::string check = std::to_string(2000 + ++checks_);
      std::snprintf(h.checkNumber, sizeof h.checkNumber, "%.8s", check.c_str());
      TypedPaying(h, inv, print);
      printed_ += print;
    } else if (pick < 9) {
      Adjustment();
    } else if (pick >= 10) {  // a transfer from one bank to the other
      const bool fromFirst = rng_() % 3;
      const double a = Amount(1, 80);
      transferNumbers_.insert(Number(TypedLedgerCheck(fromFirst ? "1000" : "1020", fromFirst ? "1020" : "1000", a, date).c_str()));
      ++transfers_;
    } else {  // a check deleted with F6 after it was saved
      const std::string number = TypedLedgerCheck("1000", "6000", Amount(1, 50), date);
      ScreenRecorder keys("F6 Enter Esc");
      Run(kCmdChecks, number);
      EXPECT_EQ(HeaderOf(number.c_str()).deleted, 'Y') << keys.All();
      ++deleted_;
    }
  }

  // A posted check or deposit of the register voided at the end of March.
  void VoidOne() {
    std::vector<TagCheckRegister> picks = Voidable();
    if (picks.empty()) return;
    std::vector<TagCheckRegister> transfers;
    for (const TagCheckRegister& r : picks)
      if (transferNumbers_.count(Trim(r.tranReference, sizeof r.tranReference))) transfers.push_back(r);
    if (!transfers.empty() && rng_() % 2) picks = transfers;
    const TagCheckRegister e = picks[rng_() % picks.size()];
    VoidCheckJob job;
    const int rc = voids_.Void(e, PkDateMake(2024, 3, 28), &job);
    voided_ += rc == kVoidDone;
    voidedTransfers_ += rc == kVoidDone && transferNumbers_.count(Trim(e.tranReference, sizeof e.tranReference));
    // Purged transactions are no longer there to void.
    EXPECT_NE(rc, kVoidFailed) << Trim(e.tranReference, sizeof e.tranReference) << " status " << job.result.status
                               << " op " << job.result.operation << " file " << job.result.fileId;
  }

  // A station stopped after writing an unposted transaction's on-line
  // entries and before storing their keys: the repairs take the entries
  // away and the verifications write them again.
  void LoseKeysAndRepair() {
    std::vector<TagCashHeader> open;
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (h.posted == 'N' && h.deleted != 'Y' && (h.regTranKey > 0 || h.glTranKey > 0)) open.push_back(h);
    if (!open.empty()) {
      const TagCashHeader pick = open[rng_() % open.size()];
      FileHandle hh;
      ASSERT_EQ(hh.Open(kCashHeaderFile), 0);
      char key[256] = {};
      std::memcpy(key, &pick, kCashKeySize);
      TagCashHeader h{};
      ASSERT_EQ(NxRead(nx::kOpGetEqual, hh.get(), key, &h, sizeof h), 0);
      h.regTranKey = h.glTranKey = 0;  // the keys the stopped station never stored
      ASSERT_EQ(NxWrite(nx::kOpUpdate, hh.get(), nullptr, &h, sizeof h), 0);
      hh.Close();
      ++repaired_;
    }
    EscRecorder boxes;
    if (registerOnline_) {
      CBaseCheckRegExt reg;
      EXPECT_TRUE(reg.FixIntegrity()) << boxes.All();
      CBaseCheckReg verify;
      EXPECT_TRUE(verify.Verify()) << boxes.All();
    }
    if (online_) {
      CBaseGLExt gl;
      EXPECT_TRUE(gl.FixIntegrity()) << boxes.All();
      CBaseGL verify;
      verify.SetOnLine();
      EXPECT_TRUE(verify.Verify()) << boxes.All();
    }
    for (const auto& r : corefiles::Reports()) ADD_FAILURE() << "db " << r.status << " op " << r.operation << " " << r.path;
  }

  // AutoPay over the vendors' open invoices: the checks it writes wait for
  // the next run like any other saved payment.
  void AutoPayOnce() {
    PkProgramDateSet(PkDateMake(2024, 3, 20));
    AutoPaySession s{};
    ASSERT_EQ(AutoPayInitialize(&s, kAutoPayKeepFiles, nullptr), 0) << recorder_.All();
    // The series' invoices fall due at the end of March.
    s.throughDate = PkDateMake(2024, 3, 31);
    s.includeCredits = 1;
    s.amountMode = rng_() % 2 ? kAutoPayNoLimit : kAutoPayFixedLimit;
    s.cashAvailable = Amount(50, 400);
    s.partialPayments = rng_() % 2;
    EXPECT_EQ(AutoPaySelectInvoices(&s, nullptr), 0) << recorder_.All();
    EXPECT_EQ(AutoPayApplyPayments(&s, nullptr), 0) << recorder_.All();
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    AuditLog log;
    EXPECT_EQ(AutoPayGeneratePayments(&s, nullptr, &log), 0) << recorder_.All();
    autoPaid_ += int(All<TagCashHeader>(kCashHeaderFile).size() - before);
    AutoPayFinalize(&s);
    PkProgramDateSet(0);
    for (const auto& r : corefiles::Reports()) ADD_FAILURE() << "db " << r.status << " op " << r.operation << " " << r.path;
  }

  // A saved, unposted transaction removed as the cash screen removes it: its
  // on-line entries, its lines with their applications, and the header, in
  // one transaction.
  void RemoveOne() {
    std::vector<TagCashHeader> open;
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (h.posted == 'N' && h.deleted != 'Y') open.push_back(h);
    if (open.empty()) return;
    TagCashHeader pick = open[rng_() % open.size()];
    Open();
    {
      EscRecorder boxes;
      TxnScope txn(kCashHeaderFile);
      ASSERT_EQ(txn.Begin(), 0);
      const int16_t hh = handles_[kCashHdlHeader];
      NxSetDefaults(hh, 0, -1);
      char key[256] = {};
      std::memcpy(key, &pick, kCashKeySize);
      ASSERT_EQ(NxRead(nx::kOpGetEqual, hh, key, &pick, sizeof pick), 0);
      CBaseCheckReg reg;
      if (pick.regTranKey > 0) {
        EXPECT_TRUE(reg.Delete(pick.regTranKey)) << boxes.All();
      }
      for (const TagCashDetail& d : All<TagCashDetail>(kCashLineFile))
        if (std::memcmp(&d, &pick, kCashKeySize) == 0 && d.regTranKey > 0) {
          EXPECT_TRUE(reg.Delete(d.regTranKey)) << boxes.All();
        }
      CBaseGL gl;
      EXPECT_TRUE(gl.DeleteTran(pick)) << boxes.All();
      // The ledger's removal wrote the header back without its key.
      ASSERT_EQ(NxRead(nx::kOpGetEqual, hh, key, &pick, sizeof pick), 0);
      PostResult r{};
      ASSERT_EQ(CashTranRemove(nx::kOpDelete, hh, handles_[kCashHdlLines], handles_[kCashHdlAROpen],
                               handles_[kCashHdlAPOpen], &pick, &r, ap_.get(), ar_.get()),
                0)
          << "file " << r.fileId << " op " << r.operation << " status " << r.status;
      ASSERT_EQ(txn.Commit(), 0);
    }
    Close();
    ++removed_;
  }

  // The assets depreciated for one month and the run's entry posted at once.
  void Depreciate(int32_t date) {
    FileHandle headers, details, accounts, journals, assets;
    ASSERT_EQ(headers.Open(kGLHeaderFile), 0);
    ASSERT_EQ(details.Open(kGLLineFile), 0);
    ASSERT_EQ(accounts.Open(kAcctFile), 0);
    ASSERT_EQ(journals.Open(kJournalFile), 0);
    ASSERT_EQ(assets.Open(kFixedAssetFile), 0);
    DeprJob job;
    job.glHeaders = headers.get();
    job.glLines = details.get();
    job.journals = journals.get();
    job.assets = assets.get();
    job.date = date;
    std::strcpy(job.reference, "DEPR");
    job.detail = rng_() % 2;
    const int rc = DeprRun(&job);
    if (rc == -1) return;  // every asset fully depreciated
    ASSERT_EQ(rc, 0) << recorder_.All();
    if (!job.headerMade) return;  // only retirements
    EscRecorder boxes;
    ASSERT_EQ(PostGLTransaction(headers.get(), details.get(), accounts.get(), journals.get(), &job.header), 1)
        << boxes.All();
    ++depreciated_;
  }
  // Straight line over a few months with a remainder, and declining balance,
  // typed on the fixed assets screen on 1 March 2024 (their acquisition).
  void Assets() {
    const int32_t start = SharedStateGet()->startDate, working = SharedStateGet()->workingDate;
    SessionDatesSet(0, PkDayNumber(20240301));
    for (int i = 0; i < 2; ++i) {
      const std::string code = "A" + std::to_string(i);
      const int life = 3 + int(rng_() % 3);
      const double cost = Amount(500, 2000);
      const double salvage = rng_() % 2 ? Amount(10, 100) : 0;
      std::vector<std::pair<int, std::string>> fields = {{kFaDescription, "\"Asset " + code + "\" Enter"}};
      if (i == 1) {
        fields.push_back({kFaMethod, "\"A\" Enter"});
        fields.push_back({kFaRate, "\"10\" Enter"});
      }
      fields.insert(fields.end(), {{kFaLife, "\"" + std::to_string(life) + "\" Enter"},
                                   {kFaAssetAcct, "\"1500\" Enter"},
                                   {kFaAccumAcct, "\"1950\" Enter"},
                                   {kFaExpenseAcct, "\"6100\" Enter"},
                                   {kFaCost, "\"" + Text(cost) + "\" Enter"}});
      if (salvage > 0) fields.push_back({kFaSalvage, "\"" + Text(salvage) + "\" Enter"});
      fieldtypist::Typist typed("\"" + code + "\" Enter", fields, "F10 Esc");
      FixedAssetScreen screen;
      PrefRead(0, &screen.iface);
      screen.Run(nullptr);
      EXPECT_EQ(typed.Missed(), "") << typed.All();
      const std::vector<TagFixedAsset> stored = All<TagFixedAsset>(kFixedAssetFile);
      ASSERT_EQ(stored.size(), size_t(i + 1)) << typed.All();
      EXPECT_EQ(stored[i].method, i == 0 ? kAssetStraightLine : kAssetAccelerated) << typed.All();
      EXPECT_DOUBLE_EQ(stored[i].depreciable, PkRound(cost - salvage));
    }
    SharedStateGet()->startDate = start;
    SharedStateGet()->workingDate = working;
  }

  // Every unposted on-line entry belongs to a transaction that carries its key.
  void EntriesHaveTheirSources() {
    std::set<int32_t> regKeys, glKeys;
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      regKeys.insert(h.regTranKey), glKeys.insert(h.glTranKey);
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
      if (r.postedFlag != 'Y' && r.sourceLetter == 'H') {
        EXPECT_TRUE(regKeys.count(r.tranKey)) << "entry " << r.tranKey << " of " << Trim(r.tranReference, 15);
      }
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (std::strncmp(g.journalCode, "CH", 2) == 0 && g.postedFlag == 'N' && g.deletedFlag != 'Y' &&
          !PkTextIsBlank(g.sourceNumber)) {
        EXPECT_TRUE(glKeys.count(g.tranKey)) << "GL " << Trim(g.transNumber) << " of " << Trim(g.sourceNumber);
      }
  }

  void Invariants(const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_DOUBLE_EQ(TrialBalance(), 0);
    ExpectAccountsAgreeWithReferee();
    const std::map<std::string, Refereed> books = Referee();
    auto refereed = [&](const char* a) { return books.count(a) ? PkRound(books.at(a).balance) : 0.0; };
    double customers = 0, vendors = 0;
    for (const TagCustVend& p : All<TagCustVend>(kCustomerFile)) customers += p.balance;
    for (const TagCustVend& p : All<TagCustVend>(kVendorFile)) vendors += p.balance;
    EXPECT_DOUBLE_EQ(Balance("1200"), PkRound(customers));
    EXPECT_DOUBLE_EQ(-Balance("2000"), PkRound(vendors));
    // The open items already carry the payments not posted yet.
    double pendingAR = 0, pendingAP = 0;
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (h.posted == 'N' && h.deleted != 'Y' && h.kind != kCashKindAdjustment && h.source != kCashSourceGL)
        (h.source == kCashSourceReceivables ? pendingAR : pendingAP) += h.amount + h.discount;
    double ar = 0, ap = 0;
    for (const TagOpenInvoiceHdr& h : All<TagOpenInvoiceHdr>(kOIHdrFileReceivables)) ar += h.balanceLessDiscounts;
    for (const TagOpenInvoiceHdr& h : All<TagOpenInvoiceHdr>(kOIHdrFilePayables)) ap += h.balanceLessDiscounts;
    // The open items also hold the invoices and memos still to post, which
    // the balances do not.
    EXPECT_DOUBLE_EQ(PkRound(ar), PkRound(customers + unpostedAR_ - pendingAR));
    EXPECT_DOUBLE_EQ(PkRound(ap), PkRound(vendors + unpostedAP_ - pendingAP));
    // Every party has the one control account: its open items, with the
    // payments still to post and without the invoices, are what the referee
    // finds there.
    EXPECT_DOUBLE_EQ(PkRound(ar + pendingAR - unpostedAR_), refereed("1200"));
    EXPECT_DOUBLE_EQ(PkRound(ap + pendingAP - unpostedAP_), -refereed("2000"));
    // The entries of posted transactions only: on line the register also
    // holds those still to post.
    for (const char* account : {"1000", "1020"}) {
      double bank = 0;
      for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
        if (r.postedFlag == 'Y' && Trim(r.bankAccount) == account)
          bank += r.typeLetter == 'D' ? r.amount : r.typeLetter == 'V' ? 0 : -r.amount;
      EXPECT_DOUBLE_EQ(Balance(account), PkRound(bank)) << "bank " << account;
    }
    // What the assets accumulated is what their posted entries credited.
    double accumulated = 0;
    for (const TagFixedAsset& a : All<TagFixedAsset>(kFixedAssetFile)) {
      accumulated += a.accumulated;
      // A straight-line asset at the end of its life has depreciated all of it.
      if (a.method == kAssetStraightLine && a.monthsRemaining == 0) {
        EXPECT_DOUBLE_EQ(PkRound(a.accumulated), PkRound(a.cost - a.salvage)) << Trim(a.code, sizeof a.code);
      }
    }
    EXPECT_DOUBLE_EQ(-Balance("1950"), PkRound(accumulated));
  }
};

TEST_F(CashPostSeries, RandomSeriesKeepTheBooksInAgreement) {
  int stops = 0, purged = 0;
  // Every combination of the on-line ledger, the on-line register and
  // summary or detail lines, two seeds each. With the register on line its
  // entries are written as when the option is switched on, the ledger's too
  // where that is on line.
  for (int series = 0; series < 16; ++series) {
    const uint32_t seed = 3 + 13 * series;
    online_ = series & 1;
    registerOnline_ = series & 2;
    const bool detail = series & 4;
    SCOPED_TRACE("seed " + std::to_string(seed) + (online_ ? ", ledger on line" : "") +
                 (registerOnline_ ? ", register on line" : "") + (detail ? ", detail lines" : ", summary lines"));
    rng_.seed(seed);
    if (series > 0) Fresh();
    ASSERT_FALSE(HasFatalFailure());
    arInvoices_.clear();
    apInvoices_.clear();
    transferNumbers_.clear();
    unpostedAR_ = unpostedAP_ = 0;
    Ledger(online_, registerOnline_, detail);
    Assets();
    {
      FileHandle accounts;
      ASSERT_EQ(accounts.Open(kAcctFile), 0);
      TagAccount difference{};
      ASSERT_TRUE(AcctDifferenceGet(accounts.get(), 0, &difference));
    }
    for (const auto& c : customers_) Party(kCustomerFile, c.c_str(), "1200");
    for (const auto& v : vendors_) Party(kVendorFile, v.c_str(), "2000");
    for (int i = 0; i < 2; ++i) Invoice(rng_() % 2, true);
    for (int i = 0; i < 6; ++i) Invoice(rng_() % 2);
    for (int n = 1; n <= 30; ++n) {
      CashTransaction(n);
      if (rng_() % 6 == 0) Accrual();
    }
    if (registerOnline_) {
      EscRecorder boxes;
      CBaseCheckReg reg;
      ASSERT_TRUE(reg.Verify()) << boxes.All();
      if (online_) {
        CBaseGL gl;
        gl.SetOnLine();
        ASSERT_TRUE(gl.Verify()) << boxes.All();
      }
    }
    Invariants("before posting");
    // Runs the user may stop at an unprinted check.
    for (int run = 0; run < 4 && !HasFailure(); ++run) {
      std::vector<int32_t> keys;
      for (int k = 0; k < 6; ++k) keys.push_back(rng_() % 3 ? kPkKeyEnter : kPkKeyEsc);
      ScreenRecorder answers(keys);
      const bool purge = rng_() % 2;
      RunPost(purge);
      stops += last_.stopped;
      purged += purge && last_.handled > 0;
      Invariants("run " + std::to_string(run));
      VoidOne();
      Invariants("void after run " + std::to_string(run));
      if (rng_() % 2) {
        AutoPayOnce();
        Invariants("AutoPay after run " + std::to_string(run));
      }
      if (rng_() % 2) {
        RemoveOne();
        Invariants("removal after run " + std::to_string(run));
      }
      Depreciate(PkDateAddMonths(PkDateMake(2024, 3, 31), run));
      Invariants("depreciation after run " + std::to_string(run));
      if (online_ || registerOnline_) {
        LoseKeysAndRepair();
        EntriesHaveTheirSources();
        Invariants("repair after run " + std::to_string(run));
      }
    }
    // Every transaction that can be posted is posted in the end.
    {
      ScreenRecorder goOn(std::vector<int32_t>(40, kPkKeyEnter));
      RunPost(false);
      for (int m : {1815, 1343, 1345, 1347, 1427, 1425, 1437, 1385, 1351, 1355})
        EXPECT_FALSE(goOn.SawMessage(m)) << m;
      for (const auto& r : corefiles::Reports()) ADD_FAILURE() << "db " << r.status << " op " << r.operation << " " << r.path;
    }
    Invariants("after the last run");
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile))
      if (h.posted == 'N') {
        EXPECT_TRUE(h.checkMode == kCashModeComputer && h.printDate == 0)
            << Trim(h.transNumber) << " kind " << h.kind << " mode " << h.checkMode << " amount " << h.amount << " disc "
            << h.discount << " gl " << h.glTranKey;
      }
    // Only the items of transactions still unposted keep the cash source.
    int waiting = 0, cashItems = 0;
    for (const TagCashDetail& d : All<TagCashDetail>(kCashLineFile))
      if (HeaderOf(Trim(d.transNumber).c_str()).posted == 'N') ++waiting;
    for (int file : {kOIFileReceivables, kOIFilePayables})
      for (const TagOpenInvoice& i : All<TagOpenInvoice>(file, kOIKeyRecordId)) cashItems += i.source == kOISourceCash;
    EXPECT_EQ(cashItems, waiting);
    EXPECT_BOOKS_AGREE(dir_);
  }
  // The series met what they are meant to.
  EXPECT_GT(stops, 0);
  EXPECT_GT(purged, 0);
  EXPECT_GT(voided_, 0);
  EXPECT_GT(repaired_, 0);
  EXPECT_GT(entries_, 0);
  EXPECT_GT(transfers_, 0);
  EXPECT_GT(voidedTransfers_, 0);
  EXPECT_GT(autoPaid_, 0);
  EXPECT_GT(removed_, 0);
  EXPECT_GT(printed_, 0);
  EXPECT_GT(deleted_, 0);
  EXPECT_GT(depreciated_, 0);
  EXPECT_GT(adjusted_, 0);
}

// Receipts of 0 and an invoice netted against itself, as older files carry
// them (Deposits refuses a receipt of 0, Cash Adjustments lists an invoice
// once): written as records, their lines through the routine the cash
// screens apply with, and posted with the rest, on line and off.
TEST_F(CashPostSeries, OlderFilesReceiptsOfZeroAndAnInvoiceNettedAgainstItselfPost) {
  for (bool online : {false, true}) {
    SCOPED_TRACE(online ? "ledger and register on line" : "ledger and register off line");
    if (online) Fresh();
    ASSERT_FALSE(HasFatalFailure());
    online_ = registerOnline_ = online;
    unpostedAR_ = 0;
    Ledger(online, online);
    Party(kCustomerFile, "C01", "1200");
    TypedRecPay(true, "C01", "N1", 200);
    unpostedAR_ = 200;
    // Older files' records, which no screen saves: a receipt of a discount
    // alone, one of 0 listing the invoice twice, an adjustment of the same.
    TagCashHeader alone = Receipt("1", "C01", 0, 5), twice = Receipt("2", "C01", 0, 0),
                  netted = Receipt("3", "C01", 7, 0);
    netted.kind = kCashKindAdjustment;
    Put(alone, {});
    Applied(alone, "N1", 0, 5);
    Put(twice, {});
    Applied(twice, "N1", 12);
    Applied(twice, "N1", -12);
    Put(netted, {});
    Applied(netted, "N1", 7);
    Applied(netted, "N1", -7);
    if (online) {
      // Their on-line entries, as the verifications write them for records
      // that came without.
      EscRecorder boxes;
      CBaseCheckReg reg;
      ASSERT_TRUE(reg.Verify()) << boxes.All();
      CBaseGL gl;
      gl.SetOnLine();
      ASSERT_TRUE(gl.Verify()) << boxes.All();
    }
    Invariants("before posting");
    ScreenRecorder goOn(std::vector<int32_t>(10, kPkKeyEnter));
    EXPECT_EQ(RunPost(false), 0) << goOn.All() << recorder_.All();
    for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile)) EXPECT_EQ(h.posted, 'Y') << Trim(h.transNumber);
    EXPECT_DOUBLE_EQ(PartyOf(kCustomerFile, "C01").balance, -5);
    Invariants("after posting");
    EXPECT_BOOKS_AGREE(dir_);
  }
}

}  // namespace cashposttest
