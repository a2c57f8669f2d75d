// A company for the cash-posting tests: the ledger company with every
// company file, its name and the twelve periods of 2024 typed on the company
// screen, the ledger and register switches and the Cash journal's flags typed
// on System Preferences; banks, account types and parties typed on their
// screens; helpers that put the cash transactions only older files bring,
// write their applications as the cash screens do, run the posting, and read
// the books back.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "builders.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "core/periods.h"
#include "fieldtypist.h"
#include "glcompany.h"
#include "glsave.h"
#include "mastertyped.h"
#include "maint/account/account_screen.h"
#include "filenew.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/cash_apply.h"
#include "posting/cash/cash_post.h"
#include "posting/register/checkreg.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/oihelpers.h"
#include "records/acctnumber.h"
#include "records/companypref_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "reports/writer/repinfo.h"
#include "screens.h"
#include "settings/companyinfo.h"
#include "settings/periodrules.h"
#include "storedforms.h"
#include "syspreftyped.h"

namespace cashposttest {

inline std::string Trim(const char* text, size_t size = 11) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::string Number(const char* n) {
  char out[kCashTransNumberSize] = {};
  PkTextPadCopy(out, n, 10);
  PkTextRightJustify(out, 10);
  return out;
}

class CashPost : public gltest::GLCompany {
 protected:
  void SetUp() override {
    // A message of the posting inside its transaction fails the test.
    PkTransactionCheckSet(true);
    GLCompany::SetUp();
    if (HasFatalFailure()) return;
    // Every company file, as File > New makes them: the ledger's switches
    // reach each source.
    ASSERT_EQ(CompanyFilesCreate(nullptr), 0);
    // The company and periods records blanked as File > New blanks them,
    // beside the chart GLCompany has already put; the name and the periods
    // are then typed on the company screen.
    CompanyRec company;
    PeriodsRec blank;
    filenew::BlankCompanyAndPeriods(&company, &blank);
    PutPref(kPrefKeyCompany, &company, sizeof company);
    PutPref(kPrefKeyPeriods, &blank, sizeof blank);
    CompanyScreen("Cash Posting Co.", 1);
    Ledger(false);
  }
  // The company screen as a user fills it: the name when given, and the
  // month (1-12; 0 none) made current with F3 on its row among the twelve
  // months the screen offers from January of the working date's year (2024).
  static constexpr int kCompanyFieldName = 1;
  static constexpr int kCompanyFieldFirstPeriodName = 15;
  void CompanyScreen(const char* name, int currentMonth) {
    const int32_t today = PkProgramDate();
    PkProgramDateSet(20240315);
    std::vector<std::pair<int, std::string>> fields;
    if (currentMonth) fields.push_back({kCompanyFieldFirstPeriodName + currentMonth - 1, "F3 Enter"});
    if (*name) fields.push_back({kCompanyFieldName, "\"" + std::string(name) + "\" Enter"});
    fieldtypist::Typist keys(fields, "F10");
    EditCompanyId();
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    PkProgramDateSet(today);
    PeriodsRec periods{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    ASSERT_EQ(periods.periodCount, 12) << keys.All();
    if (currentMonth) {
      ASSERT_EQ(periods.currentPeriod, currentMonth) << keys.All();
    }
    ASSERT_EQ(periods.entries[0].startDate, PkDateMake(2024, 1, 1)) << keys.All();
    ASSERT_EQ(keys.KeysLeft(), 0u) << keys.All();
    CompanyRec company{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyCompany, &company));
    if (*name) {
      ASSERT_EQ(Trim(company.address.name, sizeof company.address.name), name) << keys.All();
    }
  }
  // The ledger and register options on System Preferences, and the Cash
  // journal's summary lines (detail ones when asked) with neither the
  // reference nor the check-first flag. The summary flag shows only with the
  // ledger off: a change of it is typed with the ledger off first.
  void Ledger(bool online, bool registerOnLine = false, bool detail = false) {
    const char summary = detail ? 'Y' : 'N';
    const char reg = registerOnLine ? 'Y' : 'N';
    const bool change = syspreftyped::Stored().journalFlags[syspreftyped::kCashJournal][0] != summary;
    if (change || !online)
      syspreftyped::Change({{kSysOptGLOnLine, 'N'}, {kSysOptCheckRegisterOnLine, reg}},
                           {{0, summary}, {2, 'N'}, {6, 'N'}});
    if (online)
      syspreftyped::Change({{kSysOptGLOnLine, 'Y'}, {kSysOptCheckRegisterOnLine, reg}}, {{2, 'N'}, {6, 'N'}});
  }
  void TearDown() override {
    Close();
    NxFaultClear();
    storedforms::ExpectStoredForms(dir_);
    GLCompany::TearDown();
  }
  // The audit trail that a change of a cash transaction is entered in: the
  // company's own, numbered on from the entries the set-up made.
  void AuditTrail() { Create({kAuditFile}); }
  template <class T>
  static std::string Bytes(int file) {
    return RecordBytes<T>(file);
  }
  // The last number drawn of the cash transactions' counter.
  uint32_t Counter() {
    TransInfoPref info{};
    char key[256] = {};
    std::memcpy(key, kPrefKeyTransInfo, 15);
    FileHandle h;
    EXPECT_EQ(h.Open(kFileGnrl), 0);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &info, sizeof info), 0);
    return info.lastNumbers[11];
  }

  // A new company, made as SetUp makes it, for the next case of one test:
  // no screen clears the books of one.
  void Fresh() {
    TearDown();
    SetUp();
  }

  // An option typed on System Preferences.
  void Option(int option, char value) { syspreftyped::Change({{option, value}}); }
  // A flag of the Cash journal typed on System Preferences; the summary
  // flag (0) with the ledger off, switched back on after when it was on.
  void SetJournalFlag(int flag, char value) {
    const bool online = syspreftyped::IsYes(syspreftyped::Stored().options[kSysOptGLOnLine]);
    if (flag != 0 || !online) return syspreftyped::Change({}, {{flag, value}});
    syspreftyped::Change({{kSysOptGLOnLine, 'N'}}, {{flag, value}});
    syspreftyped::Change({{kSysOptGLOnLine, 'Y'}});
  }

  // The account's bank field typed on the account screen and saved with
  // F10 (a bank account made so starts its numbers at 1), and its next check
  // number typed on its bank screen (Shift+F5) when given.
  static void Bank(const char* number, int32_t nextCheck = 0) { BankFlag(number, 'Y', nextCheck); }
  static void BankFlag(const char* number, char flag, int32_t nextCheck = 0) {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, number);
    TagAccount stored{};
    if (nextCheck) {
      ASSERT_EQ(flag, 'Y');
      stored = mastertyped::BankAccount(number, nextCheck);
      EXPECT_EQ(stored.nextCheckNumber, nextCheck) << number;
    } else {
      AccountScreen screen;
      stored = mastertyped::SavedBy<TagAccount>(
          screen, std::string("\"") + number + "\" Enter Ctrl+End Up \"" + flag + "\"", kAcctFile, key);
    }
    SharedStateGet()->accessLevel = level;
    EXPECT_EQ(stored.bankFlag, flag) << number;
  }
  // The bank field as above, and the balance brought to the amount by a
  // journal entry against account 6100, saved and posted as the general
  // journal posts one.
  void Bank(const char* number, char flag, double balance, int32_t nextCheck = 0) {
    BankFlag(number, flag, nextCheck);
    const double change = PkRound(balance - Balance(number));
    if (change == 0) return;
    const char debit = change > 0 ? kGLSideDebit : kGLSideCredit;
    const char credit = change > 0 ? kGLSideCredit : kGLSideDebit;
    EscRecorder boxes;
    glsave::Save({.journal = "GJ",
                  .date = PkDateMake(2024, 3, 1),
                  .lines = {{number, debit, std::fabs(change)}, {"6100", credit, std::fabs(change)}},
                  .posted = kGLPosted});
    ASSERT_FALSE(HasFailure()) << boxes.All();
    ASSERT_DOUBLE_EQ(Balance(number), PkRound(balance));
  }
  // The account's type typed on the account screen and saved with F10.
  static void AccountType(const char* number, uint8_t type) {
    const char* letter = type == kAcctTypeLiability ? "L"
                         : type == kAcctTypeCapital ? "C"
                         : type == kAcctTypeRevenue ? "R"
                         : type == kAcctTypeExpense ? "E"
                                                    : "A";
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, number);
    AccountScreen screen;
    const TagAccount stored = mastertyped::TypedOn<TagAccount>(screen, AccountFieldTable(), number,
                                                               {{kAcctFieldType, letter}}, kAcctFile, key);
    EXPECT_EQ(stored.accountType, type) << number;
  }

  // A customer or vendor typed on its screen by a supervisor and saved with
  // F10: named by its code unless given, on the control account (none: the
  // interface account), and on the open-item method with tax T0 and terms
  // N30 or on the cash method with neither.
  static TagCustVend Party(int file, const char* code, const char* account, const char* name = nullptr,
                           char method = kBalanceOpenItem) {
    const bool customer = file == kCustomerFile;
    std::vector<mastertyped::Typed> typed = {{kCVFieldName, name ? name : code}};
    if (method != kBalanceOpenItem) typed.push_back({kCVFieldMethod, std::string(1, method)});
    typed.push_back({customer ? kCFieldControlAcct : kVFieldControlAcct,
                     *account ? account : (customer ? "1200" : "2000")});
    if (method != kBalanceCash) {
      typed.push_back({customer ? kCFieldTax : kVFieldTax, "T0"});
      typed.push_back({customer ? kCFieldTerms : kVFieldTerms, "N30"});
    }
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    const TagCustVend stored = mastertyped::Party(customer, code, typed);
    SharedStateGet()->accessLevel = level;
    EXPECT_EQ(stored.balanceMethod, method) << code;
    return stored;
  }
  TagCustVend PartyOf(int file, const char* code) {
    char key[11] = {};
    PkTextPadCopy(key, code, 10);
    return ReadBack<TagCustVend>(file, key, 10);
  }
  TagOpenInvoice ItemOf(int file, int32_t id) {
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(file, kOIKeyRecordId))
      if (i.recordId == id) return i;
    ADD_FAILURE() << "no item " << id;
    return {};
  }

  static TagCashHeader Base(const char* number, const char* party, double amount, double discount) {
    TagCashHeader h{};
    PkTextPadCopy(h.transNumber, number, 10);
    PkTextRightJustify(h.transNumber, 10);
    PkTextPadCopy(h.bankAccount, "1000", 10);
    std::strcpy(h.checkNumber, "1044");
    if (*party) PkTextPadCopy(h.custVendCode, party, 10);
    h.posted = 'N';
    h.deleted = 'N';
    h.transDate = PkDateMake(2024, 3, 15);
    h.reserved112 = 1;
    h.amount = amount;
    h.discount = discount;
    std::strcpy(h.payee.name, "Acme Supplies");
    return h;
  }
  static TagCashHeader Receipt(const char* number, const char* party, double amount, double discount,
                               const char* payee = "Acme Supplies", const char* check = "1044") {
    TagCashHeader h = Base(number, party, amount, discount);
    h.kind = kCashKindDeposit;
    h.checkMode = kCashModeDeposit;
    h.payeeType = *party ? kCashPayeeCustomer : kCashPayeeGL;
    h.source = kCashSourceReceivables;
    std::memset(h.payee.name, 0, sizeof h.payee.name);
    std::strcpy(h.payee.name, payee);
    std::memset(h.checkNumber, 0, sizeof h.checkNumber);
    std::strcpy(h.checkNumber, check);
    return h;
  }
  static TagCashHeader Payment(const char* number, const char* party, double amount, double discount, char mode) {
    TagCashHeader h = Base(number, party, amount, discount);
    h.kind = kCashKindCheck;
    h.checkMode = mode;
    h.payeeType = *party ? kCashPayeeVendor : kCashPayeeGL;
    h.source = kCashSourcePayables;
    h.printDate = 0;
    return h;
  }
  // The transaction on file with its lines as records, as an older file or
  // another program leaves one the cash screens refuse (an amount of 0, a
  // party not on file, lines short of the amount); lines applied to invoices
  // are written with Applied.
  void Put(TagCashHeader h, const std::vector<TagCashDetail>& lines, int32_t date = 0) {
    if (date) h.transDate = date;
    Insert(kCashHeaderFile, &h, sizeof h);
    int16_t n = 0;
    for (TagCashDetail d : lines) {
      d.lineNumber = n++;
      Insert(kCashLineFile, &d, sizeof d);
    }
  }
  // A line of the transaction on file applied to the party's invoice (the
  // first item filed under its number) for the amount and discount, written
  // with its open item and history by the routine the Deposits and Checks
  // screens write one with. The item's record id.
  int32_t Applied(const TagCashHeader& h, const char* invoice, double amount, double discount = 0) {
    const int file = CashOpenItemFile(h.source);
    char code[sizeof h.custVendCode + 1] = {};
    std::memcpy(code, h.custVendCode, sizeof h.custVendCode);
    CashOpenInvoice listed;
    TagCashDetail line = CashLineNew(h);
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(file, kOIKeyRecordId))
      if (Trim(i.code, sizeof i.code) == Trim(code, sizeof code) && Trim(i.invoiceNumber) == invoice) {
        static_assert(sizeof listed.invoice == sizeof i.invoiceNumber);
        static_assert(sizeof line.invoiceNumber == sizeof i.invoiceNumber);
        std::memcpy(listed.invoice, i.invoiceNumber, sizeof listed.invoice);
        std::memcpy(line.invoiceNumber, i.invoiceNumber, sizeof line.invoiceNumber);
        listed.type = i.type;
        listed.dueDate = i.dueDate;
        listed.discountDate = i.discountDate;
        listed.originalDate = i.documentDate;
        break;
      }
    EXPECT_NE(listed.type, 0) << "no invoice " << invoice;
    TagCustVend payee{};
    FileHandle parties = company::Opened(h.source == kCashSourceReceivables ? kCustomerFile : kVendorFile);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, h.custVendCode, sizeof h.custVendCode);
    NxRead(nx::kOpGetEqual, parties.get(), key, &payee, sizeof payee);  // none: a party no longer on file
    FileHandle gnrl = company::Opened(kFileGnrl), items = company::Opened(file),
               lines = company::Opened(kCashLineFile);
    NxSetDefaults(items.get(), kOIKeyRecordId, -1);
    const CashApplyFiles files{gnrl.get(), items.get(), lines.get(), file, kCashLineFile};
    line.amount = PkRound(amount);
    line.discount = PkRound(discount);
    line.grossAmount = PkRound(amount + discount);
    uint32_t position = 0;
    EXPECT_EQ(CashApplicationWrite(files, h, payee, listed, &line, &position), 0) << invoice;
    return line.openItemId;
  }
  TagCashHeader HeaderOf(const char* number) {
    char key[kCashKeySize] = {};
    std::memcpy(key + kCashRecurCodeSize, Number(number).c_str(), 10);
    return ReadBack<TagCashHeader>(kCashHeaderFile, key, kCashKeySize);
  }

  // The files as the screen opens them.
  void Open() {
    Close();
    handles_.Open({kJournalFile, kOIFileReceivables, kOIFilePayables, kCashHeaderFile, kCashLineFile, kCheckRegFile,
                   kGLHeaderFile, kGLLineFile, kCustomerFile, kVendorFile, kAcctFile});
    ASSERT_EQ(handles_.size(), size_t(kCashHandleCount));
    ASSERT_EQ(apHdr_.Open(kOIHdrFilePayables), 0);
    ASSERT_EQ(arHdr_.Open(kOIHdrFileReceivables), 0);
    NxSetDefaults(handles_[kCashHdlAROpen], kOIKeyRecordId, -1);
    NxSetDefaults(handles_[kCashHdlAPOpen], kOIKeyRecordId, -1);
    ap_ = std::make_unique<KyOIHeader>(kOIHdrFilePayables, apHdr_.get(), handles_[kCashHdlAPOpen]);
    ar_ = std::make_unique<KyOIHeader>(kOIHdrFileReceivables, arHdr_.get(), handles_[kCashHdlAROpen]);
    ASSERT_TRUE(ap_->Init());
    ASSERT_TRUE(ar_->Init());
  }
  void Close() {
    ap_.reset();
    ar_.reset();
    handles_.Close();
    apHdr_.Close();
    arHdr_.Close();
  }

  // A run up to the end of March 2024.
  int RunPost(bool purge = false, int32_t date = 0) {
    Open();
    CashPostJob job;
    std::memcpy(job.handles, handles_.data(), sizeof job.handles);
    job.apOI = ap_.get();
    job.arOI = ar_.get();
    job.date = date ? date : PkDateMake(2024, 3, 31);
    std::strcpy(job.description, "RUN");
    job.purge = purge;
    int rc = CashPostRun(&job);
    last_ = job;
    Close();
    return rc;
  }
  // The exports, as the cash screens call them.
  int PostOne(const char* number) {
    Open();
    CashPostCtx ctx{};
    int rc = CashPostInit(&ctx, handles_.data(), PkDateMake(2024, 3, 31), "ONE", Number(number).c_str(), 0);
    if (rc == 1) {
      ctx.apOIHeader = CashOIHeaderRegister(ap_.get());
      ctx.arOIHeader = CashOIHeaderRegister(ar_.get());
      rc = CashPostTransaction(&ctx, 0);
      rc = CashPostFinish(&ctx, 0) && rc;
      CashOIHeaderRelease(ctx.apOIHeader);
      CashOIHeaderRelease(ctx.arOIHeader);
    }
    Close();
    return rc;
  }

  double Balance(const char* account) {
    char key[11] = {};
    PkTextPadCopy(key, account, 10);
    return PkRound(ReadBack<TagAccount>(kAcctFile, key, 10).balance);
  }
  // All accounts are assets: the balances sum to zero when debits equal credits.
  double TrialBalance() {
    double sum = 0;
    for (const TagAccount& a : All<TagAccount>(kAcctFile)) sum += a.balance;
    return PkRound(sum);
  }
  std::vector<TagGLHeader> RunGLHeaders() {
    std::vector<TagGLHeader> out;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (std::strncmp(g.journalCode, "CH", 2) == 0) out.push_back(g);
    return out;
  }
  std::vector<TagLedgerDetail> RunGLLines() { return All<TagLedgerDetail>(kGLLineFile); }
  bool RegisterHas(const char* bank, char letter, double amount) {
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
      if (Trim(r.bankAccount) == bank && r.typeLetter == letter && std::fabs(r.amount - amount) < 0.005) return true;
    return false;
  }
  // The register entry that posting wrote for cash transaction number.
  TagCheckRegister EntryOf(const char* number) {
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
      if (Trim(r.tranReference, sizeof r.tranReference) == Number(number) && r.sourceLetter == 'H') return r;
    ADD_FAILURE() << "no register entry for " << number;
    return {};
  }
  // The posted checks and deposits of the register that a void can take.
  std::vector<TagCheckRegister> Voidable() {
    std::vector<TagCheckRegister> out;
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
      if (r.sourceLetter == 'H' && r.postedFlag == 'Y' && r.status == 'O' &&
          (r.typeLetter == 'C' || r.typeLetter == 'M' || r.typeLetter == 'D'))
        out.push_back(r);
    return out;
  }
  // The ledger lines equal the accounts: each account's balance is the net of its lines.
  bool GLMatchesPosted() {
    std::map<std::string, double> net;
    for (const TagLedgerDetail& l : RunGLLines()) net[Trim(l.account)] += l.side == 'D' ? l.amount : -l.amount;
    for (const TagAccount& a : All<TagAccount>(kAcctFile)) {
      double want = net.count(Trim(a.accountNumber)) ? net[Trim(a.accountNumber)] : 0;
      if (std::fabs(PkRound(want) - PkRound(a.balance)) > 0.005) {
        ADD_FAILURE() << Trim(a.accountNumber) << " lines " << want << " account " << a.balance;
        return false;
      }
    }
    return true;
  }

  // An outside referee: the books recomputed from every stored line of the
  // posted GL transactions alone, each line taken to its account and every
  // parent, in the period of its header's date. Types and parents come from
  // the chart; the amounts never do.
  struct Refereed {
    double balance = 0, debits = 0, credits = 0, nextDebits = 0, nextCredits = 0;
    double periods[kAccountPeriodSlots] = {};
  };
  std::map<std::string, Refereed> Referee() {
    std::map<std::string, TagAccount> chart;
    for (const TagAccount& a : All<TagAccount>(kAcctFile)) chart[Trim(a.accountNumber)] = a;
    std::map<std::string, TagGLHeader> posted;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile))
      if (g.postedFlag == 'Y') posted[std::string(g.journalCode, kGLTranKeySize)] = g;
    std::map<std::string, Refereed> books;
    for (const TagLedgerDetail& l : All<TagLedgerDetail>(kGLLineFile)) {
      auto h = posted.find(std::string(l.journalCode, kGLTranKeySize));
      if (h == posted.end() || l.account[0] == kGLCommentLead) continue;
      PeriodInfo period{};
      if (PeriodInfoGet(0, h->second.transDate, &period) != 0) {
        ADD_FAILURE() << "no period for " << Trim(l.journalCode, 6) << Trim(l.transNumber);
        continue;
      }
      std::string account = Trim(l.account);
      for (int depth = 0; depth < 10; ++depth) {
        auto a = chart.find(account);
        if (a == chart.end()) {
          ADD_FAILURE() << "line on " << account << " not in the chart";
          break;
        }
        Refereed& r = books[account];
        const bool debit = l.side == 'D';
        (period.nextYear ? (debit ? r.nextDebits : r.nextCredits) : (debit ? r.debits : r.credits)) += l.amount;
        const uint8_t type = a->second.accountType;
        const bool debitNormal = type == kAcctTypeAsset || type == kAcctTypeExpense || type == kAcctTypeOtherDr;
        const double signedAmount = debit == debitNormal ? l.amount : -l.amount;
        r.balance += signedAmount;
        r.periods[period.index] += signedAmount;
        if (a->second.level == '1') break;
        account = Trim(a->second.parentNumber);
      }
    }
    return books;
  }
  // Every account agrees with the referee: balance, period amounts, and the
  // debit and credit totals of both years.
  void ExpectAccountsAgreeWithReferee() {
    std::map<std::string, Refereed> books = Referee();
    auto same = [](double a, double b) { return std::fabs(PkRound(a) - PkRound(b)) < 0.005; };
    for (const TagAccount& a : All<TagAccount>(kAcctFile)) {
      const std::string n = Trim(a.accountNumber);
      const Refereed r = books.count(n) ? books[n] : Refereed{};
      EXPECT_TRUE(same(a.balance, r.balance)) << n << " balance " << a.balance << " lines " << r.balance;
      EXPECT_TRUE(same(a.yearDebits, r.debits)) << n << " debits " << a.yearDebits << " lines " << r.debits;
      EXPECT_TRUE(same(a.yearCredits, r.credits)) << n << " credits " << a.yearCredits << " lines " << r.credits;
      EXPECT_TRUE(same(a.nextYearDebits, r.nextDebits)) << n << " next debits";
      EXPECT_TRUE(same(a.nextYearCredits, r.nextCredits)) << n << " next credits";
      for (int i = 0; i < kAccountPeriodSlots; ++i)
        EXPECT_TRUE(same(a.periodAmounts[i], r.periods[i]))
            << n << " period " << i << " " << a.periodAmounts[i] << " lines " << r.periods[i];
    }
  }

  company::OpenedFiles handles_;
  FileHandle arHdr_, apHdr_;
  std::unique_ptr<KyOIHeader> ap_, ar_;
  CashPostJob last_;
};

}  // namespace cashposttest
