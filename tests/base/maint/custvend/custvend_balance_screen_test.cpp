// Beginning balances of customers and vendors, run headless: the lines, the
// discount, the posting of the golden case on both sides, and a failure
// that leaves nothing behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "builders.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "maint/custvend/custvend_balance_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/journal.h"
#include "records/gltran_record.h"
#include "records/history_record.h"
#include "records/indexvaluespref_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "mastertyped.h"
#include "filenew.h"
#include "settingstyped.h"
#include "syspreftyped.h"
#include "usersfolder.h"
#include "bookscheck.h"
#include "screens.h"
#include "records/acctnumber.h"
#include "core/codekeys.h"

namespace cvbaltest {

// Keys and numbers in the forms the screens store them in.
std::string Party(const char* code) {
  // One byte more than the code's width, for the terminator. The string returned ends at the first
  // zero byte, so it suits keys and text comparisons but carries nothing that follows that byte.
  char out[kCustVendCodeChars + 1];
  CustVendCodeForm(out, code);
  return out;
}
// The typed number goes through the same call a stored account number is put into form with, so a
// test can write "1200" or "D" and compare the result directly with a ledger line's account.
std::string Account(const char* number) {
  char out[kAcctNumberChars + 1];
  return AcctNumberPut(out, number);
}
// The counterpart for invoice numbers: what a test types, such as INV1, is turned into the stored
// form before it is compared with an item on file.
std::string Invoice(const char* typed) {
  char out[11];
  return OIInvoiceNumberPut(out, typed);
}

// The three lines of the golden case: an invoice of 100, a debit note of 30
// and a credit note of 20, each with its number, its type and its amount.
const char kGolden[] =
    "\"INV1\" Enter Enter Enter Enter Enter \"100\" Enter Enter "
    "\"DN1\" Enter \"D\" Enter Enter Enter Enter \"30\" Enter Enter "
    "\"CN1\" Enter \"C\" Enter Enter Enter Enter \"20\" Enter Enter ";

// A fresh company with a small chart, one open-item customer C1 and one open-item vendor V1. A
// test calls Run, which plays a key script through the balance screen, and then reads the files
// back to see what was posted. The file handles belong to the fixture and are lent to the screen,
// as a calling screen would lend its own.
class CVBal : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Beginning Balances Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    // The chart is typed first because the interface settings, the tax code and both parties below
    // refer to these accounts by number.
    mastertyped::Accounts({{"1200", "Receivables", "A"},
                           {"2100", "Payables", "L"},
                           {"2200", "Sales tax", "L"},
                           {"4000", "Sales", "R"},
                           {"4100", "Sales returns", "R"},
                           {"5000", "Cost of sales", "E"}});
    settingstyped::Interface({{kIfaceReceivables, "1200"},
                              {kIfacePayables, "2100"},
                              {kIfaceCostOfSales, "5000"},
                              {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "4100"}});
    // Both history options and the on-line ledger option are on, so a single run leaves history
    // records and a ledger transaction that the tests can read at once, with no separate posting
    // step.
    syspreftyped::Change({{kSysOptCustomerHistory, 'Y'}, {kSysOptVendorHistory, 'Y'}, {kSysOptGLOnLine, 'Y'}});
    settingstyped::CurrentPeriod(3);
    // The working date lies in the current period, March, and is the date new lines start with.
    // The dates expected later follow from it: 10 days on is 03/25, 30 days on is 04/14.
    SessionDatesSet(0, PkDayNumber(PkDateMake(2026, 3, 15)));
    mastertyped::Tax("ST", "2200", "0");
    mastertyped::Terms("N30", "Net 30", 30);
    mastertyped::Customer("C1", {{kCVFieldName, "C1 Ltd"},
                                 {kCVFieldMethod, "O"},
                                 {kCFieldControlAcct, "1200"},
                                 {kCFieldTax, "ST"},
                                 {kCFieldTerms, "N30"}});
    mastertyped::Vendor("V1", {{kCVFieldName, "V1 Ltd"},
                               {kCVFieldMethod, "O"},
                               {kVFieldControlAcct, "2100"},
                               {kVFieldTax, "ST"},
                               {kVFieldTerms, "N30"}});
    users::Opened();
    // These terms are built in memory and handed straight to the screen, so the discounts expected
    // in the tests come from here: 2 % within 10 days, net after 30. An invoice of 100 therefore
    // earns 2.00.
    terms_.kind = kTermsNetDays;
    terms_.discountPercent = 2;
    terms_.discountDays = 10;
    terms_.netDays = 30;
    // Opened once and kept by file number, so that Run can pick the files of either side and a
    // test can check afterwards that the screen has left the handles open.
    for (int file : {kCustomerFile, kVendorFile, kOIFileReceivables, kOIFilePayables, kAcctFile}) {
      h_[file] = company::Opened(file);
      ASSERT_TRUE(h_[file].IsOpen());
    }
  }
  // Clears an armed write fault first, so that a test which stopped half way cannot pass it on to
  // the next one, and lets go of the handles before the base class takes the company down.
  void TearDown() override {
    NxFaultClear();
    SessionDatesSet(0, 0);
    h_.clear();
    CompanyFolder::TearDown();
  }
  // The month of next year made current on the company screen (F3 on its
  // row, the second year asked for), the working date in it.
  void NextYear(int month, int32_t date) {
    // The rows of the periods start at 15 on that screen, so month 3 is row 17.
    fieldtypist::Typist keys({{15 + month - 1, "F3 Right Enter"}}, "F10");
    EditCompanyId();
    PeriodsRec periods{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
    // Periods are numbered on through the second year: with 12 periods to a year, month 3 of next
    // year is period 15. The assertion stops the test here if the keys did not get that far.
    ASSERT_EQ(periods.currentPeriod, periods.periodCount + month) << keys.All();
    SessionDatesSet(0, PkDayNumber(date));
  }
  // Reads the record with a lock as the caller does and runs the screen.
  int32_t Run(int side, const std::string& script, TagCustVend* record) {
    // The recorder is a member so that the screens and messages of the run can still be examined
    // after Run has returned. The next call replaces it.
    keys_ = std::make_unique<ScreenRecorder>(script);
    const int file = side ? kCustomerFile : kVendorFile;
    std::string key = Party(side ? "C1" : "V1");
    // The lock taken here is not released by Run. Tests that go on to use the same record again
    // unlock it themselves.
    EXPECT_EQ(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h_[file].get(), key.data(), record, sizeof *record), 0);
    const int oi = side ? kOIFileReceivables : kOIFilePayables;
    return EditCVBal(side, h_[file].get(), h_[oi].get(), h_[kAcctFile].get(), &terms_, record);
  }
  // The key follows from the file: C1 for the customer file, V1 for any other file passed.
  TagCustVend Stored(int file) {
    const std::string key = Party(file == kCustomerFile ? "C1" : "V1");
    return ReadBack<TagCustVend>(file, key.c_str(), 11);
  }
  TagAccount Acct(const char* number) {
    const std::string key = Account(number);
    return ReadBack<TagAccount>(kAcctFile, key.c_str(), 11);
  }
  // Gives the counter of the SU journal, which shows how many transaction numbers have been used.
  // A journal that is not on file also gives 0, so 0 means that none has been taken.
  int32_t JournalCounter() {
    for (const JournalRec& j : All<JournalRec>(kJournalFile))
      if (std::strncmp(j.code, "SU", 2) == 0) return j.counter;
    return 0;
  }
  TermsRec terms_{};
  std::map<int, FileHandle> h_;
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(CVBal, CustomerGoldenCasePostsEverythingOnce) {
  TagCustVend rec{};
  // Puts the open-item handle on key path 1 before the run, so that the check at the end can tell
  // whether the screen restored the path it found.
  NxSetDefaults(h_[kOIFileReceivables].get(), 1, -1);
  // The result 32 does not prove a posting: the runs below that are refused, abandoned or fail
  // return it as well. That is why the tests judge a run by the files and the recorded screens.
  EXPECT_EQ(Run(kCVBalSideCustomer, std::string(kGolden) + "F10", &rec), 32) << keys_->All();

  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), 1u) << keys_->All();
  EXPECT_EQ(std::string(headers[0].journalCode, 2), "SU");
  const auto lines = All<TagLedgerDetail>(kGLLineFile);
  // Three documents make one ledger transaction of two lines, at their net: 100 + 30 - 20 = 110
  // debited to receivables, with the same amount credited to the difference account "D".
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::string(lines[0].account), Account("1200")) << "the party's own account";
  EXPECT_EQ(lines[0].side, 'D');
  EXPECT_DOUBLE_EQ(lines[0].amount, 110);
  EXPECT_EQ(std::string(lines[1].account), Account("D"));
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_DOUBLE_EQ(lines[1].amount, 110);
  EXPECT_DOUBLE_EQ(Acct("1200").balance, 110);

  // Read in record-id order, which follows the order of writing, so that item i can be matched
  // with the i-th line typed.
  const auto items = All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId);
  ASSERT_EQ(items.size(), 3u);
  const char kinds[] = {'1', '2', '3'};
  const char* numbers[] = {"INV1", "DN1", "CN1"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::string(items[i].invoiceNumber), Invoice(numbers[i]));
    EXPECT_EQ(items[i].kind, kinds[i]);
    EXPECT_EQ(items[i].source, 'P');
    EXPECT_EQ(items[i].origin, 'S');
    EXPECT_EQ(std::string(items[i].reference), std::string(headers[0].transNumber)) << "the transaction number";
    // The script passes over the date fields with Enter, so these are the dates the screen
    // proposes: the working date, 30 days later and 10 days later.
    EXPECT_EQ(items[i].documentDate, 20260315);
    EXPECT_EQ(items[i].dueDate, 20260414);
    EXPECT_EQ(items[i].discountDate, 20260325);
  }
  EXPECT_DOUBLE_EQ(items[0].discountAvailable, 2) << "2 % of the invoice";
  EXPECT_DOUBLE_EQ(items[2].discountAvailable, 0) << "a receivables credit note earns none";
  // The three documents have different numbers, so each gets a header of its own.
  EXPECT_EQ(All<TagOpenInvoiceHdr>(kOIHdrFileReceivables).size(), 3u);
  const auto history = All<TagHistDetail>(kCustHistoryFile);
  EXPECT_EQ(history.size(), 3u);
  // Each names the ledger transaction as it is stored, so a look-up by
  // journal and number finds it.
  for (const TagHistDetail& d : history) {
    EXPECT_EQ(std::memcmp(d.journal, headers[0].journalCode, sizeof d.journal), 0)
        << std::string(d.journal, sizeof d.journal);
    EXPECT_EQ(std::memcmp(d.tranNumber, headers[0].transNumber, sizeof d.tranNumber), 0);
  }

  const TagCustVend stored = Stored(kCustomerFile);
  // Only the invoice adds to the count; the debit and credit notes change the sales figure, which
  // is the net 110, but not the number of invoices.
  EXPECT_EQ(stored.historyInvoiceCounts[kCustVendThisYearSlot], 1);
  EXPECT_DOUBLE_EQ(stored.historySales[kCustVendThisYearSlot], 110);
  EXPECT_DOUBLE_EQ(stored.balance, 110);
  // The net goes to the period as one debit of 110, not as debits of 130 and credits of 20.
  EXPECT_DOUBLE_EQ(stored.periodDebits, 110);
  EXPECT_EQ(std::memcmp(&stored, &rec, sizeof rec), 0) << "the caller's buffer is the record as written";
  EXPECT_EQ(JournalCounter(), 1);

  // The caller's handles stay open, the open-item handle on its key path.
  int16_t path = -1, lock = 0;
  for (int file : {kCustomerFile, kOIFileReceivables, kAcctFile})
    EXPECT_EQ(NxGetDefaults(h_[file].get(), &path, &lock), 0) << file;
  NxGetDefaults(h_[kOIFileReceivables].get(), &path, &lock);
  EXPECT_EQ(path, 1);
  EXPECT_BOOKS_AGREE(dir_);
}

// The same three lines, with the notes working the other way on this side: a debit note lowers
// what is owed and a credit note raises it, so 100 - 30 + 20 = 90, credited to payables and
// debited to "D".
TEST_F(CVBal, VendorGoldenCasePostsNinetyToPayables) {
  TagCustVend rec{};
  EXPECT_EQ(Run(kCVBalSideVendor, std::string(kGolden) + "F10", &rec), 32) << keys_->All();
  const auto lines = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(lines.size(), 2u) << keys_->All();
  EXPECT_EQ(std::string(lines[0].account), Account("2100"));
  EXPECT_EQ(lines[0].side, 'C');
  EXPECT_DOUBLE_EQ(lines[0].amount, 90);
  EXPECT_EQ(std::string(lines[1].account), Account("D"));
  EXPECT_EQ(lines[1].side, 'D');
  EXPECT_EQ(All<TagOpenInvoice>(kOIFilePayables).size(), 3u);
  EXPECT_EQ(All<TagHistDetail>(kVendHistoryFile).size(), 3u);
  const TagCustVend stored = Stored(kVendorFile);
  EXPECT_DOUBLE_EQ(stored.balance, 90);
  // As on the customer side the net is entered once, here as a credit, and the period's debits
  // stay at zero.
  EXPECT_DOUBLE_EQ(stored.periodCredits, 90);
  EXPECT_DOUBLE_EQ(stored.periodDebits, 0);
  EXPECT_EQ(stored.historyInvoiceCounts[kCustVendThisYearSlot], 1);
  EXPECT_BOOKS_AGREE(dir_);
}

// A balance on a blank own account could never be paid (cash posting refuses
// the party): refused before anything is asked or written, naming the party.
TEST_F(CVBal, ABlankOwnAccountIsRefusedNamingTheParty) {
  const struct {
    int side, file;
    const char* text;
  } cases[] = {{kCVBalSideCustomer, kCustomerFile, "Customer C1 has a blank account"},
               {kCVBalSideVendor, kVendorFile, "Vendor V1 has a blank account"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A party with a blank account and a balance, as an older file may hold it.
    TagCustVend r = Stored(c.file);
    // Everything else in the record stays as it was read, so the blank account is the one reason
    // for the refusal.
    std::memset(r.controlAccount, 0, sizeof r.controlAccount);
    r.balance = 5;  // would ask about the existing balance first
    char k[255] = {};
    std::memcpy(k, r.code, sizeof r.code);
    TagCustVend cur{};
    // Finds the party's record by its key before the update writes the changed copy over it. What
    // is read into cur is not used.
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h_[c.file].get(), k, &cur, sizeof cur), 0);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h_[c.file].get(), k, &r, sizeof r), 0);
    TagCustVend rec{};
    EXPECT_EQ(Run(c.side, std::string(kGolden) + "F10", &rec), 32);
    EXPECT_TRUE(keys_->Saw(c.text)) << keys_->All();
    // With a balance of 5 on file this question would appear if the account were checked later, so
    // its absence proves the order of the two checks.
    EXPECT_FALSE(keys_->Saw("Balances already exist")) << keys_->All();
    EXPECT_FALSE(keys_->Saw("Setup Balance")) << "the screen never opened";
    EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
    EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
    EXPECT_TRUE(All<TagOpenInvoice>(kOIFilePayables).empty());
    // The 5 put on file above must still be there: the refusal neither adds the scripted lines nor
    // resets the balance.
    EXPECT_DOUBLE_EQ(Stored(c.file).balance, 5);
    EXPECT_EQ(JournalCounter(), 0);
    NxUnlock(nx::kOpUnlockAll, h_[c.file].get(), 0);
  }
}

// The history slot follows the fiscal year of the current period, so an amount entered with next
// year's March current belongs to next year's figures and leaves this year's alone.
TEST_F(CVBal, NextYearsPeriodsTakeSlotFour) {
  // The working date has to move together with the period, since the lines take their date from
  // it.
  NextYear(3, PkDateMake(2027, 3, 15));
  TagCustVend rec{};
  EXPECT_EQ(Run(kCVBalSideCustomer, "\"INV1\" Enter Enter Enter Enter Enter \"100\" Enter Enter F10", &rec), 32)
      << keys_->All();
  const TagCustVend stored = Stored(kCustomerFile);
  EXPECT_EQ(stored.historyInvoiceCounts[kCustVendNextYearSlot], 1);
  EXPECT_DOUBLE_EQ(stored.historySales[kCustVendNextYearSlot], 100);
  EXPECT_EQ(stored.historyInvoiceCounts[kCustVendThisYearSlot], 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CVBal, DiscountByDateTypeAndSide) {
  struct Case {
    const char* name;
    int receivables;
    char type;
    int32_t invoiceDate, discountDate;
    double amount, discount;
  };
  // With 2 % terms, 100 earns 2.00 up to and including the discount date and nothing from the day
  // after. A credit note earns nothing for receivables but does for payables. For the payables
  // debit note of -50 the result is positive: 50 at 2 % is 1.00.
  const Case cases[] = {
      {"invoice on its discount date", 1, 'I', 20260325, 20260325, 100, 2},
      {"invoice before its discount date", 1, 'I', 20260315, 20260325, 100, 2},
      {"invoice after its discount date", 1, 'I', 20260326, 20260325, 100, 0},
      {"receivables credit note", 1, 'C', 20260315, 20260325, 100, 0},
      {"payables credit note", 0, 'C', 20260315, 20260325, 100, 2},
      {"payables debit note of a negative amount", 0, 'D', 20260315, 20260325, -50, 1},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CVBalDiscount(c.receivables, c.type, c.invoiceDate, c.discountDate, c.amount, &terms_),
                     c.discount)
        << c.name;
}

// The script shows the order of the fields: number, type, invoice date, discount date, one more
// date passed with Enter, then the amount. A typed discount date must survive the steps that
// follow it, although the invoice date had already worked one out.
TEST_F(CVBal, ANewInvoiceDateRecomputesBothDatesAndATypedDiscountDateStays) {
  TagCustVend rec{};
  // The invoice date 03/01/26 gives 03/11 and 03/31; the discount date is
  // then typed as 03/20/26; 100 on 03/01 earns 2.00.
  EXPECT_EQ(Run(kCVBalSideCustomer,
                "\"INV1\" Enter Enter \"030126\" Enter \"032026\" Enter Enter \"100\" Enter Enter F10", &rec),
            32)
      << keys_->All();
  const auto items = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(items.size(), 1u) << keys_->All();
  EXPECT_EQ(items[0].documentDate, 20260301);
  // 30 days from the typed 03/01, not from the working date, which would have given 04/14.
  EXPECT_EQ(items[0].dueDate, 20260331);
  EXPECT_EQ(items[0].discountDate, 20260320);
  EXPECT_DOUBLE_EQ(items[0].discountAvailable, 2);
}

// Refused dates and amounts say why and keep the cursor: each is followed by
// Enter to close its message, and the good value typed last in the same field
// is the one posted.
TEST_F(CVBal, ARefusedDateOrAmountSaysWhyAndTheCursorStays) {
  TagCustVend rec{};
  EXPECT_EQ(Run(kCVBalSideCustomer,
                "\"INV1\" Enter Enter \"023026\" Enter Enter \"999999\" Enter Enter \"030126\" Enter "
                "\"032026\" Enter Enter \"abc\" Enter Enter \"12.5.7-\" Enter Enter \"100\" Enter Enter F10",
                &rec),
            32)
      << keys_->All();
  // Both bad dates, 02/30/26 and 99/99/99, are typed in the invoice date field, and both bad
  // amounts, "abc" and "12.5.7-", in the amount field. A count of two shows that neither was let
  // through and that the cursor had not moved on in between.
  EXPECT_EQ(keys_->Count("The date is not valid."), 2) << keys_->All();
  EXPECT_EQ(keys_->Count("This is not a number the field takes."), 2) << keys_->All();
  const auto items = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(items.size(), 1u) << keys_->All();
  EXPECT_EQ(items[0].documentDate, 20260301);
  EXPECT_EQ(items[0].discountDate, 20260320);
  EXPECT_DOUBLE_EQ(items[0].amount, 100);
}

// A disk-full error is raised at three depths of the posting: at the start when the number is
// taken, after two open items are written, and between the two account updates. In each case the
// files must be byte for byte as before and the lines must still be on the form.
TEST_F(CVBal, FailuresLeaveNothingBehindAndKeepTheLines) {
  struct Fault {
    const char* name;
    const char* file;
    int nth;
  };
  // ZORACCT: the control account is written first, then "D". The number's
  // failure is shown once its transaction has ended.
  const Fault faults[] = {{"the transaction number", "ZORGLJL.DB", 1},
                          {"the third open item", "ZORAROP.DB", 3},
                          {"the difference account", "ZORACCT.DB", 2}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    TagAccount d{};
    // Done before the snapshots are taken, so that anything this call does to account "D" belongs
    // to the state before and cannot look like a leftover of the failed posting.
    ASSERT_TRUE(AcctDifferenceGet(h_[kAcctFile].get(), 0, &d));
    NxUnlock(nx::kOpUnlockAll, h_[kAcctFile].get(), 0);
    const TagAccount before1200 = Acct("1200"), beforeD = Acct("D");
    const TagCustVend beforeRec = Stored(kCustomerFile);
    // Armed right before the run, so that the writes are counted from the posting and not from the
    // preparations. For the open items, nth 3 lets INV1 and DN1 be written and fails on CN1.
    ASSERT_EQ(NxFaultSet(f.file, nx::kFaultWrite, f.nth, nx::kDiskFull), 0);
    TagCustVend rec{};
    EXPECT_EQ(Run(kCVBalSideCustomer, std::string(kGolden) + "F10", &rec), 32);
    NxFaultClear();
    EXPECT_TRUE(keys_->Saw("Nothing was posted")) << keys_->All();
    // After the failure the form still shows its lines.
    const std::string last = keys_->Seen().back();
    // The last screen recorded must still hold the first line typed; without it the user would
    // have to enter the whole balance again.
    EXPECT_NE(last.find("INV1"), std::string::npos) << last;
    EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
    EXPECT_TRUE(All<TagOpenInvoiceHdr>(kOIHdrFileReceivables).empty());
    EXPECT_TRUE(All<TagHistDetail>(kCustHistoryFile).empty());
    EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
    EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
    // The number is taken inside the work that is undone, so the counter goes back with the rest.
    EXPECT_EQ(JournalCounter(), 0) << "not even a transaction number is used";
    const TagAccount after1200 = Acct("1200"), afterD = Acct("D");
    EXPECT_EQ(std::memcmp(&before1200, &after1200, sizeof after1200), 0);
    EXPECT_EQ(std::memcmp(&beforeD, &afterD, sizeof afterD), 0);
    const TagCustVend afterRec = Stored(kCustomerFile);
    EXPECT_EQ(std::memcmp(&beforeRec, &afterRec, sizeof afterRec), 0);
    EXPECT_EQ(std::memcmp(&beforeRec, &rec, sizeof rec), 0) << "the caller's buffer unchanged";
    int16_t path = -1, lock = 0;
    for (int file : {kCustomerFile, kOIFileReceivables, kAcctFile})
      EXPECT_EQ(NxGetDefaults(h_[file].get(), &path, &lock), 0) << file;
    // Releases the lock Run took on the customer, so that the next fault starts from the same
    // state.
    NxUnlock(nx::kOpUnlockAll, h_[kCustomerFile].get(), 0);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CVBal, TheKeptLinesPostOnTheNextF10) {
  // The fault is not cleared between the two attempts. It strikes at the second open-item write of
  // the first F10 and does not return, so the second F10 can write its three items.
  ASSERT_EQ(NxFaultSet("ZORAROP.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  TagCustVend rec{};
  // The "nothing posted" box, then F10 again.
  EXPECT_EQ(Run(kCVBalSideCustomer, std::string(kGolden) + "F10 Enter F10", &rec), 32) << keys_->All();
  EXPECT_EQ(keys_->KeysLeft(), 0u);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFileReceivables).size(), 3u) << keys_->All();
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
  // Had the first attempt kept its number, the counter would stand at 2 here.
  EXPECT_EQ(JournalCounter(), 1) << "the failed attempt used no number";
  EXPECT_DOUBLE_EQ(Stored(kCustomerFile).balance, 110);
  EXPECT_DOUBLE_EQ(rec.balance, 110);
  EXPECT_BOOKS_AGREE(dir_);
}

// F10 on an empty form writes no ledger transaction and yet takes a number, so the counter moves
// to 1. Whoever changes the posting should know that this gap in the numbers is expected here.
TEST_F(CVBal, NoLinesUseOneNumberAndLeavingAsksFirst) {
  TagCustVend rec{};
  EXPECT_EQ(Run(kCVBalSideCustomer, "F10", &rec), 32) << keys_->All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_EQ(JournalCounter(), 1);
  // F6 asks before the lines are dropped; No stays, Yes leaves.
  EXPECT_EQ(Run(kCVBalSideCustomer, "\"INV1\" Enter Enter Enter Enter Enter \"5\" Enter Enter F6 Right Enter F6 Enter",
                &rec),
            32);
  // Reaching the end of the script shows that F6 asked twice: Right Enter answered No and kept the
  // form open, the later Enter answered Yes.
  EXPECT_EQ(keys_->KeysLeft(), 0u);
  EXPECT_TRUE(keys_->SawMessage(1053)) << keys_->All();
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
}

// The first run on each side posts a single cent, which is already enough for the next run to ask
// its question. Answering No must leave before the entry form is drawn.
TEST_F(CVBal, ABalanceWarnsFirstNamingTheSide) {
  struct Case {
    int side;
    int file;
    const char* word;
  };
  for (const Case& c : {Case{kCVBalSideCustomer, kCustomerFile, "customer"}, Case{kCVBalSideVendor, kVendorFile, "vendor"}}) {
    TagCustVend rec{};
    EXPECT_EQ(Run(c.side, "\"INV0\" Enter Enter Enter Enter Enter \"0.01\" Enter Enter F10", &rec), 32);
    ASSERT_DOUBLE_EQ(rec.balance, 0.01) << keys_->All();
    // The first run's lock is given back, because the second run reads the same record with a lock
    // again.
    NxUnlock(nx::kOpUnlockAll, h_[c.file].get(), 0);
    EXPECT_EQ(Run(c.side, "Right Enter", &rec), 32);  // No
    EXPECT_TRUE(keys_->Saw(std::string("Balances already exist for this ") + c.word + ".")) << keys_->All();
    EXPECT_FALSE(keys_->Saw("Setup Balance")) << "the screen never opened";
  }
  TagCustVend rec{};
  // The customer still has the 0.01 from the loop, so the question comes up once more. Yes is the
  // choice Enter takes, and this time the form opens.
  EXPECT_EQ(Run(kCVBalSideCustomer, "Enter F10", &rec), 32);  // Yes
  EXPECT_TRUE(keys_->Saw("Customer Setup Balance")) << keys_->All();
}

// After two complete lines the cursor is on a new third one. Up Up returns to INV1 and Shift+F6
// deletes it; Ctrl+End then leads to the blank line, where Enter brings the message that the next
// Enter closes. F10 posts what is left, INV2 with 40.
TEST_F(CVBal, ALineDeletedIsNotPostedAndABlankNumberIsRefused) {
  TagCustVend rec{};
  EXPECT_EQ(Run(kCVBalSideCustomer,
                "\"INV1\" Enter Enter Enter Enter Enter \"100\" Enter Enter "
                "\"INV2\" Enter Enter Enter Enter Enter \"40\" Enter Enter "
                "Up Up Shift+F6 Ctrl+End Enter Enter F10",
                &rec),
            32)
      << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(53)) << "Enter on a blank number";
  const auto items = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(items.size(), 1u) << keys_->All();
  EXPECT_EQ(std::string(items[0].invoiceNumber), Invoice("INV2"));
  EXPECT_DOUBLE_EQ(Stored(kCustomerFile).balance, 40);
  EXPECT_BOOKS_AGREE(dir_);
}

// The sample company as the program starts on it: its own files, the working
// date the program takes at start (today), a customer added on its chart.
class SampleCompany : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    namespace fs = std::filesystem;
    // The sample is copied into the test's own folder, so that what these tests post never reaches
    // the files it was taken from.
    const fs::path sample = fs::path(corefiles::ProgDir()) / "SAMPDATA";
    ASSERT_TRUE(fs::exists(sample / "nexdb.sqlite")) << sample;
    // Only the database and the forms: what a running program keeps beside it is no part of the company.
    for (const auto& entry : fs::directory_iterator(sample)) {
      const std::string name = entry.path().filename();
      if (name == "nexdb.sqlite" || entry.path().extension() == ".FMT")
        fs::copy_file(entry.path(), fs::path(dir_) / name);
    }
    // The program's paths and the shared company folder are both pointed at the copy before the
    // preferences are loaded, so that these come from the copied company.
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s", dir_.c_str());
    // The date is the real one, so these tests cannot expect fixed dates and compare with the
    // session's working date instead.
    SessionDatesToday();
    SysPrefLoad(0, nullptr);
  }
  void TearDown() override {
    SessionDatesSet(0, 0);
    FolderTest::TearDown();
  }
};

TEST_F(SampleCompany, TakesACustomersBeginningBalanceAtTheWorkingDate) {
  // Codes the sample company holds, typed on the customer screen.
  const auto terms = company::CompanyFolder::All<TermsRec>(kTermsFile);
  const auto taxes = company::CompanyFolder::All<TagTax>(kTaxFile);
  // The codes are taken from whatever the sample holds first, so the test needs at least one of
  // each and stops here otherwise.
  ASSERT_FALSE(terms.empty() || taxes.empty());
  const TagCustVend c = mastertyped::Customer(
      "NEW", {{kCVFieldName, "New Customer"},
              {kCVFieldMethod, "O"},
              {kCFieldControlAcct, "1200"},
              {kCFieldTax, FieldTextOf(taxes[0].code, sizeof taxes[0].code)},
              {kCFieldTerms, FieldTextOf(terms[0].code, sizeof terms[0].code)}});
  // The terms record handed to the balance screen further down is this same terms[0], so the
  // customer must really have been stored with its code.
  ASSERT_EQ(std::memcmp(c.termsCode, terms[0].code, sizeof c.termsCode), 0);

  // The balance screen as F7 opens it, with the customer read and locked.
  FileHandle custs = company::Opened(kCustomerFile), items = company::Opened(kOIFileReceivables),
             accts = company::Opened(kAcctFile);
  TagCustVend rec{};
  // The read is given a key buffer of its own, since the customer record returned above is
  // constant.
  char code[sizeof c.code];
  std::memcpy(code, c.code, sizeof code);
  ASSERT_EQ(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, custs.get(), code, &rec, sizeof rec), 0);
  ScreenRecorder keys("\"INV1\" Enter Enter Enter Enter Enter \"100\" Enter Enter F10");
  EditCVBal(kCVBalSideCustomer, custs.get(), items.get(), accts.get(), &terms[0], &rec);
  EXPECT_TRUE(keys.Saw("Customer Setup Balance")) << keys.All();
  EXPECT_FALSE(keys.SawMessage(19)) << "outside the fiscal periods";
  const std::string key = Party("NEW");
  EXPECT_DOUBLE_EQ(company::CompanyFolder::ReadBack<TagCustVend>(kCustomerFile, key.c_str(), 11).balance, 100)
      << keys.All();
  const auto posted = company::CompanyFolder::All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(posted.size(), 1u);
  // Nothing was typed in the date field, so the document must carry the date the session started
  // with.
  EXPECT_EQ(posted[0].documentDate, SessionWorkingDate());
}

// The sample company's tax and terms codes, typed on the customer screen as
// a user types them, are found both by the screen's checks and by F7, which
// opens the beginning-balance entry.
TEST_F(SampleCompany, F7OnTheCustomerScreenReachesTheBalanceEntry) {
  // One script serves both screens: the customer's name, 18 fields passed with Enter, the two
  // codes, and then F7, after which the remaining keys go to the balance entry. A field added
  // before the tax code changes the count of 18.
  HookRecorder keys("\"NEW\" Enter \"New Customer\" Enter*18 \"STAX\" Enter \"N30\" Enter F7 "
                    "\"INV1\" Enter Enter Enter Enter Enter \"100\" Enter Enter F10");
  CustVendScreen screen(true);
  screen.Run(nullptr);
  EXPECT_TRUE(keys.Saw("Customer Setup Balance")) << keys.All();
  const std::string key = Party("NEW");
  const TagCustVend c = company::CompanyFolder::ReadBack<TagCustVend>(kCustomerFile, key.c_str(), 11);
  char n30[sizeof c.termsCode];
  TermsCodeForm(n30, "N30");
  // The code is compared in its stored form, not as typed, because that is the form in which the
  // terms file is searched.
  EXPECT_STREQ(c.termsCode, n30);
  EXPECT_DOUBLE_EQ(c.balance, 100) << keys.All();
}
}  // namespace cvbaltest
