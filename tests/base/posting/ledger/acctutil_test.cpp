// Reading accounts, the checks before a change or a delete, the difference
// account, type names and period totals.
#include <cstddef>

#include "core/filehandle.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "ledgerfolder.h"
#include "maint/bipocode/bipocode_screen.h"
#include "mastertyped.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "settingstyped.h"


// A namespace of its own: test sources may be compiled together.
namespace acctutiltest {
using ledgertest::LedgerFolder;
using ledgertest::Pad;
using ledgertest::Recorder;

// Adds nothing to LedgerFolder. TEST_F takes the suite name from the fixture class, so the derived
// class gives these tests a suite of their own.
class AcctUtil : public LedgerFolder {};

// A company as File > New makes it, its chart typed on the account screen;
// the records that name accounts are typed on their screens by each test.
class SetupUses : public company::CompanyFolder {
 protected:
  // A fatal assertion inside a called function leaves only that function. HasFatalFailure is
  // therefore asked after each step, or the chart would be typed into a company that was never
  // made.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Setup Uses Company");
    if (HasFatalFailure()) return;
    std::vector<mastertyped::ChartRow> chart;
    // The SetupUses tests put these numbers into interface, tax and code records. 1000 is named by
    // none of them and serves as the account that is not in use.
    for (const char* a : {"1000", "1300", "2100", "4100", "5100", "5800", "5900"}) chart.push_back({.number = a});
    mastertyped::Chart(chart);
  }
  // A code typed on the billing or purchase code screen on the account.
  static void Code(int file, const char* code, const char* account) {
    // The typist is built before the edit call below and asked for missed keys after it, so it has
    // to outlive the screen.
    fieldtypist::Typist typed(std::string("\"") + code + "\" Enter",
                              {{kBiPoFieldDescription, std::string("\"Code ") + code + "\" Enter"},
                               {kBiPoFieldAccount, std::string("\"") + account + "\" Enter"}},
                              "F10 Esc");
    // Any file number other than kBillingCodeFile leads to the purchase code screen.
    file == kBillingCodeFile ? EditBillCode(nullptr) : EditPOCode(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
  }
  // Cleared before each account in the setup test, so that a message from the previous account
  // cannot satisfy Saw.
  Recorder recorder_;
};

TEST_F(AcctUtil, ReadingByNumber) {
  Chain(kAcctTypeAsset);
  // Inactive ('I') and sorted after the chain's accounts, so a search for an active account from
  // here runs off the end of the file.
  Add("2000", "", '1', kAcctTypeLiability, 'D', 'I');
  TagAccount a;
  // An empty number, a null one and one not on file all give false, and none of them leaves a
  // report: a plain miss is not an error.
  EXPECT_FALSE(AcctRead(acct_.get(), "", &a));
  EXPECT_FALSE(AcctRead(acct_.get(), nullptr, &a));
  EXPECT_TRUE(AcctRead(acct_.get(), "1110", &a));
  EXPECT_EQ(Pad("1110"), a.accountNumber);
  EXPECT_FALSE(AcctRead(acct_.get(), "1111", &a));
  EXPECT_TRUE(corefiles::Reports().empty());

  // Starts at -1, so a 0 afterwards must have been written by the call.
  int status = -1;
  EXPECT_TRUE(AcctReadActive(acct_.get(), Pad("1100").c_str(), &a, &status));
  EXPECT_EQ(status, 0);
  // Greater-or-equal lands on a neighbour: not the account asked for.
  EXPECT_FALSE(AcctReadActive(acct_.get(), "1105", &a, &status));
  EXPECT_EQ(status, nx::kKeyNotFound);
  // Inactive accounts are stepped over; past the last one is end of file.
  EXPECT_FALSE(AcctReadActive(acct_.get(), "2000", &a, &status));
  EXPECT_EQ(status, nx::kEndOfFile);
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(AcctUtil, AnUnexpectedReadFailureIsReportedAndGivesFalse) {
  Chain(kAcctTypeAsset);
  TagAccount a;
  std::memset(&a, 0x5A, sizeof a);
  // The number is copied before Close, so both reads below get a handle that is no longer open.
  int16_t closed = acct_.get();
  acct_.Close();
  int status = 0;
  EXPECT_FALSE(AcctRead(closed, "1110", &a));
  EXPECT_FALSE(AcctReadActive(closed, "1110", &a, &status));
  EXPECT_EQ(status, nx::kFileNotOpen);
  // One report for each of the two calls. AcctReadActive also hands the status back to its caller;
  // AcctRead has only its false.
  ASSERT_EQ(corefiles::Reports().size(), 2u);
  EXPECT_EQ(corefiles::Reports()[0].status, nx::kFileNotOpen);
}

TEST_F(AcctUtil, SubAccountsAndAncestorsGiveTheHandleBack) {
  Chain(kAcctTypeAsset);
  // The one account below 1200 is the inactive 1210. It counts when the last argument of
  // AcctHasSubAccounts is false and is passed over when it is true.
  Add("1200", "1000", '2', kAcctTypeAsset, 'G');
  Add("1210", "1200", '3', kAcctTypeAsset, 'D', 'I');
  Add("1300", "1000", '2', kAcctTypeAsset, 'G');
  Get("1100");
  // The handle gets a position and a key path other than the default before the calls, so that the
  // end of the test can tell whether both were restored.
  ASSERT_EQ(NxSetDefaults(acct_.get(), 1, -1), 0);

  EXPECT_TRUE(AcctHasSubAccounts(acct_.get(), "1100", false));
  EXPECT_TRUE(AcctHasSubAccounts(acct_.get(), "1200", false));
  EXPECT_FALSE(AcctHasSubAccounts(acct_.get(), "1200", true));
  EXPECT_FALSE(AcctHasSubAccounts(acct_.get(), "1110", false));
  // Any depth counts: 1110 is under 1100 directly and under 1000 by way of 1100. An account is not
  // under itself.
  EXPECT_TRUE(AcctIsUnder(acct_.get(), "1110", "1100"));
  EXPECT_TRUE(AcctIsUnder(acct_.get(), "1110", "1000"));
  EXPECT_FALSE(AcctIsUnder(acct_.get(), "1110", "1200"));
  EXPECT_FALSE(AcctIsUnder(acct_.get(), "1000", "1000"));

  // Key path 1 (descriptions, here the numbers) and the record "1100" are
  // the handle's again: the walk goes on from there.
  int16_t path = -1;
  NxGetDefaults(acct_.get(), &path, nullptr);
  EXPECT_EQ(path, 1);
  TagAccount next;
  char key[256] = {};
  ASSERT_EQ(NxRead(nx::kOpGetNext, acct_.get(), key, &next, sizeof next), 0);
  EXPECT_EQ(Pad("1110"), next.accountNumber);
}

TEST_F(AcctUtil, RecordTests) {
  TagAccount a = Account("1000", "", '1', kAcctTypeAsset);
  EXPECT_EQ(AcctHasAmounts(&a), 0);
  // Slot 25 is the last period. The result tells what was found: 0 for nothing, 2 for period
  // amounts alone, 1 for a balance, which wins when both are there.
  a.periodAmounts[25] = 3.0;
  EXPECT_EQ(AcctHasAmounts(&a), 2);
  a.balance = 0.004;  // below half a cent is zero
  EXPECT_EQ(AcctHasAmounts(&a), 2);
  a.balance = 1.0;
  EXPECT_EQ(AcctHasAmounts(&a), 1);

  EXPECT_FALSE(AcctHasHistory(&a));
  // The last of the thirteen entries in the second set, and negative: a search that stopped early
  // or looked only for positive amounts would miss it.
  a.historyAmounts2[12] = -1.0;
  EXPECT_TRUE(AcctHasHistory(&a));

  // Starts as "x" to show that a type without a name empties the buffer instead of leaving the old
  // text in it.
  char name[kAcctTypeNameSize] = "x";
  EXPECT_FALSE(AcctTypeName(name, 0));
  EXPECT_STREQ(name, "");
  EXPECT_FALSE(AcctTypeName(name, 8));
  EXPECT_TRUE(AcctTypeName(name, 7));
  EXPECT_STREQ(name, "Other Dr");
  EXPECT_TRUE(AcctTypeName(name, 2));
  EXPECT_STREQ(name, "Liability");

  // Blanks before or after the letter do not matter, so the padded form from the file matches as
  // well as a short one.
  EXPECT_TRUE(AcctIsDifference("D         "));
  EXPECT_TRUE(AcctIsDifference(" D"));
  EXPECT_FALSE(AcctIsDifference("DD"));
  EXPECT_FALSE(AcctIsDifference(nullptr));

  TagAccount fresh;
  // Filled with nonzero bytes, so the zeros checked below must come from AcctInitRecord and not
  // from what the memory held before.
  std::memset(&fresh, 0x77, sizeof fresh);
  EXPECT_EQ(AcctInitRecord(&fresh), 0);
  EXPECT_EQ(fresh.accountClass, 'G');
  EXPECT_EQ(fresh.accountType, 1);
  EXPECT_EQ(fresh.bankFlag, 'N');
  EXPECT_EQ(fresh.nextCheckNumber, 1);
  EXPECT_EQ(fresh.nextTransNumber, 1);
  EXPECT_EQ(fresh.activeFlag, 'A');
  EXPECT_EQ(fresh.accountNumber[0], 0);
  EXPECT_EQ(fresh.balance, 0.0);
}

TEST_F(AcctUtil, RecordChangedLooksAtTheFieldsTheScreenShows) {
  TagAccount a = Account("1000", "", '1', kAcctTypeAsset);
  a.historyAmounts1[5] = 10.0;
  TagAccount b = a;
  EXPECT_FALSE(AcctRecordChanged(13, &a, &b));
  b.balance = 99.0;  // posting moves amounts the screen does not compare
  EXPECT_FALSE(AcctRecordChanged(13, &a, &b));
  // 10.001 is within half a cent of 10.00 and counts as the same amount; 10.01 is a whole cent
  // away and counts as a change.
  b.historyAmounts1[5] = 10.001;
  EXPECT_FALSE(AcctRecordChanged(13, &a, &b));
  b.historyAmounts1[5] = 10.01;
  EXPECT_TRUE(AcctRecordChanged(13, &a, &b));
  // The first argument is how many history amounts are compared. Five covers indexes 0 to 4, so
  // the change at index 5 goes unseen.
  EXPECT_FALSE(AcctRecordChanged(5, &a, &b));
  EXPECT_TRUE(AcctRecordChanged(100, &a, &b));  // counts beyond the set stop at 13
  b = a;
  b.bankFlag = 'Y';
  // With a count of 0 no history is compared, so the answer can only come from the record's other
  // fields.
  EXPECT_TRUE(AcctRecordChanged(0, &a, &b));
  b = a;
  std::strcpy(b.consolidationNumber, "X");
  EXPECT_TRUE(AcctRecordChanged(0, &a, &b));
}

TEST_F(AcctUtil, DifferenceAccountIsMadeOnFirstUse) {
  Chain(kAcctTypeAsset);
  TagAccount d;
  ASSERT_TRUE(AcctDifferenceGet(acct_.get(), 0, &d));
  EXPECT_EQ(Pad("D"), d.accountNumber);
  EXPECT_STREQ(d.description, "Difference");
  EXPECT_EQ(d.level, '1');
  EXPECT_EQ(d.accountType, kAcctTypeOtherDr);
  EXPECT_STREQ(d.typeName, "Other Dr");
  EXPECT_EQ(d.accountClass, 'D');
  EXPECT_EQ(d.bankFlag, 'N');
  EXPECT_EQ(d.activeFlag, 0);
  // Counted after the account has been made. If the second call leaves the count as it is, it
  // found the account and did not add another.
  int32_t before = NxRecordCount(acct_.get());
  // Without a record the handle's place is kept.
  Get("1100");
  ASSERT_TRUE(AcctDifferenceGet(acct_.get(), nx::kLockMultipleNoWait, nullptr));
  EXPECT_EQ(NxRecordCount(acct_.get()), before);
  TagAccount next;
  char key[256] = {};
  ASSERT_EQ(NxRead(nx::kOpGetNext, acct_.get(), key, &next, sizeof next), 0);
  EXPECT_EQ(Pad("1110"), next.accountNumber);
  // The second call asked for a lock, which is given up here.
  NxUnlock(nx::kOpUnlockAll, acct_.get(), 0);
}

TEST_F(AcctUtil, DifferenceAccountHeldByAnotherStationIsReportedInUse) {
  TagAccount d;
  // Made in advance, so that both stations find the account on file and only the lock decides the
  // outcome.
  ASSERT_TRUE(AcctDifferenceGet(acct_.get(), 0, &d));
  // Closed before the fork, so the child does not inherit open files. It opens its own handle and
  // so acts as a separate station.
  CloseAll();
  // "up" carries the child's word that it holds the lock; "down" carries the parent's word that it
  // may let go.
  int up[2], down[2];
  ASSERT_EQ(pipe(up), 0);
  ASSERT_EQ(pipe(down), 0);
  pid_t pid = fork();
  if (pid == 0) {
    FileHandle h;
    TagAccount x;
    // The child writes only after it has the account with its lock, then waits in the read below
    // so that the lock stays held.
    if (h.Open(kAcctFile) == 0 && AcctDifferenceGet(h.get(), nx::kLockMultipleNoWait, &x))
      (void)!write(up[1], "L", 1);
    char c;
    (void)!read(down[0], &c, 1);
    // Ends the child at once. Returning would run the rest of the test and the fixture's clean-up
    // a second time.
    _exit(0);
  }
  char c = 0;
  // Waits for the child's word before the files are opened, so the lock is certain to be there
  // when the parent asks.
  ASSERT_EQ(read(up[0], &c, 1), 1);
  OpenAll();
  // The no-wait lock makes this call fail instead of blocking until the child lets go.
  EXPECT_FALSE(AcctDifferenceGet(acct_.get(), nx::kLockMultipleNoWait, &d));
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(corefiles::Reports().back().status, nx::kTransactionActive);
  (void)!write(down[1], "x", 1);
  int status = 0;
  waitpid(pid, &status, 0);
  for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
}

TEST_F(AcctUtil, PeriodTotals) {
  TagAccount a = Account("1000", "", '1', kAcctTypeAsset);
  a.beginningBalance = 100.0;
  // Slot i holds i + 1, so a total shows exactly which slots went into it.
  for (int i = 0; i < kAccountPeriodSlots; ++i) a.periodAmounts[i] = i + 1;
  int any = -1;
  double ty = -1, ny = -1;
  // The arguments are the last period index, the periods in a year and whether to start from the
  // beginning balance. This year takes indexes below the period count. Next year starts at 13
  // whatever the count, so index 14 adds slots 13 and 14.
  EXPECT_EQ(AcctPeriodTotals(14, 12, true, &any, &ty, &ny, &a), 0);
  EXPECT_DOUBLE_EQ(ty, 100.0 + 78.0);  // periods 0-11 hold 1..12
  EXPECT_DOUBLE_EQ(ny, 14.0 + 15.0);   // periods 13 and 14
  EXPECT_EQ(any, 1);
  // Index 5 ends within this year: 1 + 2 + ... + 6 = 21 on top of the 100, and nothing for next
  // year.
  EXPECT_EQ(AcctPeriodTotals(5, 12, true, &any, &ty, &ny, &a), 0);
  EXPECT_DOUBLE_EQ(ty, 100.0 + 21.0);
  EXPECT_DOUBLE_EQ(ny, 0.0);
  // Indexes from the period count to 12 add nothing further.
  EXPECT_EQ(AcctPeriodTotals(12, 12, false, &any, &ty, &ny, &a), 0);
  EXPECT_DOUBLE_EQ(ty, 78.0);
  EXPECT_DOUBLE_EQ(ny, 0.0);
  // Out-of-range indexes stay inside the record.
  EXPECT_EQ(AcctPeriodTotals(40, 13, false, &any, &ty, &ny, &a), 0);
  // With thirteen periods index 12 belongs to this year, 78 + 13 = 91. Index 40 is cut back to the
  // last slot, 25, so next year sums slots 13 to 25.
  EXPECT_DOUBLE_EQ(ty, 91.0);
  EXPECT_DOUBLE_EQ(ny, 14.0 + 15 + 16 + 17 + 18 + 19 + 20 + 21 + 22 + 23 + 24 + 25 + 26);

  a.accountType = kAcctTypeExpense;
  EXPECT_EQ(AcctPeriodTotals(14, 12, true, &any, &ty, &ny, &a), 0);
  // An expense account starts from nothing: the 100 is left out although the flag asks for it.
  EXPECT_DOUBLE_EQ(ty, 78.0);

  TagAccount empty = Account("2000", "", '1', kAcctTypeRevenue);
  empty.beginningBalance = 50.0;  // not taken for revenue
  EXPECT_EQ(AcctPeriodTotals(3, 12, true, &any, &ty, &ny, &empty), 0);
  // No period amount is set and the 50 does not count, so there is nothing to report.
  EXPECT_EQ(any, 0);
}

TEST_F(AcctUtil, TypePeriodTotalsSumActiveDetailAccountsOfOneType) {
  struct Row {
    const char* number;
    uint8_t type;
    char cls;
    char active;
    double period2;
  };
  // Of the revenue rows, 4000 is left out for its class G and 4200 for being inactive; 5100 and
  // 3100 are of other types. A blank active flag counts as active, so 4100 and 4300 remain: 10 +
  // 30 = 40, and a tenth of that for next year.
  const Row rows[] = {{"4000", kAcctTypeRevenue, 'G', 'A', 1000.0}, {"4100", kAcctTypeRevenue, 'D', 'A', 10.0},
                      {"4200", kAcctTypeRevenue, 'D', 'I', 20.0},   {"4300", kAcctTypeRevenue, 'D', ' ', 30.0},
                      {"5100", kAcctTypeExpense, 'D', 'A', 40.0},   {"3100", kAcctTypeCapital, 'D', 'A', 50.0}};
  for (const Row& r : rows) {
    TagAccount a = Account(r.number, "", '1', r.type, r.cls, r.active);
    a.periodAmounts[2] = r.period2;
    a.periodAmounts[14] = r.period2 / 10;
    Insert(a);
  }
  NxSetDefaults(acct_.get(), 1, -1);
  double ty = 0, ny = 0;
  EXPECT_EQ(AcctTypePeriodTotals(char(kAcctTypeRevenue), acct_.get(), 14, 12, &ty, &ny), 0);
  EXPECT_DOUBLE_EQ(ty, 40.0);
  EXPECT_DOUBLE_EQ(ny, 4.0);
  int16_t path = -1;
  NxGetDefaults(acct_.get(), &path, nullptr);
  EXPECT_EQ(path, 1);
  // No account of this type is on file. The total is set to 0 and does not keep the 40 from the
  // call before.
  EXPECT_EQ(AcctTypePeriodTotals(char(kAcctTypeOtherDr), acct_.get(), 14, 12, &ty, &ny), 0);
  EXPECT_DOUBLE_EQ(ty, 0.0);
}

TEST_F(SetupUses, UsedInSetupNamesWhereTheAccountIsUsed) {
  settingstyped::Interface({{kIfaceSecondVendorAccount, "1300"}});
  // The last billing entry of one code, the purchasing account of another.
  std::vector<mastertyped::TaxEntry> lastOnly(kTaxBillingEntries - 1, {"", ""});
  // Follows blank entries that fill all places but the last, so a search that stopped one short
  // would miss 5800.
  lastOnly.push_back({"5800", "1"});
  const TagTax tx = mastertyped::TaxEntries("TX", lastOnly, {"2100", "1"});
  // The stored record is checked first: 5800 has to sit in the last billing entry for its case
  // below to prove anything.
  ASSERT_EQ(FieldTrimmedOf(tx.billing[kTaxBillingEntries - 1].account, kAccountNumberSize), "5800");
  ASSERT_EQ(FieldTrimmedOf(tx.billing[0].account, kAccountNumberSize), "");
  mastertyped::TaxEntries("TY", {{"2100", "1"}}, {"5900", "1"});
  Code(kBillingCodeFile, "BC", "4100");
  Code(kPurchaseCodeFile, "PC", "5100");
  struct Case {
    const char* account;
    bool used;
    const char* text;
  } cases[] = {{"1300", true, "interface account"},
               {"5800", true, "tax code"},
               {"5900", true, "tax code"},
               {"4100", true, "billing code"},
               {"5100", true, "purchasing code"},
               {"1000", false, nullptr}};
  for (const Case& c : cases) {
    // A null text in a case means that no message may appear, which holds only if the recorder is
    // emptied first.
    recorder_.Clear();
    EXPECT_EQ(AcctUsedInSetup(Pad(c.account).c_str()), c.used) << c.account;
    if (c.text) {
      EXPECT_TRUE(recorder_.Saw(c.text)) << c.account;
    } else {
      EXPECT_TRUE(recorder_.Seen().empty());
    }
  }
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(AcctUtil, UsedInSetupAndInterfaceTestSayYesWhenTheyCannotTell) {
  // No "0Interface" record: both answer true, without a message.
  EXPECT_TRUE(AcctUsedInSetup("1000"));
  EXPECT_TRUE(AcctIsInterfaceAcct("1000"));
  EXPECT_TRUE(recorder_.Seen().empty());
}

TEST_F(SetupUses, InterfaceTestAndAMissingCodeFile) {
  settingstyped::Interface({{kIfacePayables, "2100"}});
  EXPECT_TRUE(AcctIsInterfaceAcct("2100"));
  EXPECT_FALSE(AcctIsInterfaceAcct("1000"));
  // A code file that is missing: reported, and the account counts as used.
  ASSERT_EQ(NxDelete(FilePath(kPurchaseCodeFile)), 0);
  // Emptied so that the single report counted below comes from AcctUsedInSetup.
  corefiles::Reports().clear();
  // No record names 1000, so the missing file alone turns the answer to true.
  EXPECT_TRUE(AcctUsedInSetup("1000"));
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].operation, -100);
}

TEST_F(AcctUtil, DeletingAnAccountTakesItsHistoryOutOfEveryParent) {
  Chain(kAcctTypeAsset);
  Add("1120", "1100", '3', kAcctTypeAsset);
  // Both ancestors start with 30 and 7. The account taken out carries 20 and 7, so each must end
  // with 10 and 0.
  for (const char* n : {"1000", "1100"}) {
    TagAccount p = Get(n);
    p.historyAmounts2[0] = 30.0;
    p.historyAmounts2[4] = 7.0;
    Put(p);
  }
  // The history is set only in memory; AcctParentsSubtract takes the amounts from the record it is
  // given.
  TagAccount gone = Get("1120");
  gone.historyAmounts2[0] = 20.0;
  gone.historyAmounts2[4] = 7.0;
  // The parents are locked before they are changed, and the locks are kept until the subtraction
  // is done. The walk starts from the parent's number, not from the account's own.
  ASSERT_TRUE(AcctLockParents(acct_.get(), gone.parentNumber));
  ASSERT_EQ(AcctParentsSubtract(acct_.get(), &gone), 0);
  NxUnlock(nx::kOpUnlockAll, acct_.get(), 0);
  for (const char* n : {"1000", "1100"}) {
    TagAccount p = Get(n);
    EXPECT_DOUBLE_EQ(p.historyAmounts2[0], 10.0) << n;
    EXPECT_DOUBLE_EQ(p.historyAmounts2[4], 0.0) << n;
  }
  // A parent chain that breaks half-way changes no parent.
  Add("2100", "2000", '2', kAcctTypeAsset, 'G');
  // 2110 is never put on file. Its parent 2100 is there, but 2100 names 2000, which is not, so the
  // walk fails after it has already reached a parent that could have been changed.
  TagAccount orphan = Account("2110", "2100", '3', kAcctTypeAsset);
  orphan.historyAmounts2[1] = 5.0;
  EXPECT_EQ(AcctParentsSubtract(acct_.get(), &orphan), nx::kKeyNotFound);
  EXPECT_DOUBLE_EQ(Get("2100").historyAmounts2[1], 0.0);
}

TEST_F(AcctUtil, LockParentsHoldsTheChainAgainstOtherStations) {
  Chain(kAcctTypeAsset);
  CloseAll();
  int up[2], down[2];
  ASSERT_EQ(pipe(up), 0);
  ASSERT_EQ(pipe(down), 0);
  pid_t pid = fork();
  if (pid == 0) {
    FileHandle h;
    // The child starts its walk at 1100 and the test starts at 1110, so the two meet higher up in
    // the same chain.
    if (h.Open(kAcctFile) == 0 && AcctLockParents(h.get(), "1100")) (void)!write(up[1], "L", 1);
    char c;
    (void)!read(down[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(up[0], &c, 1), 1);
  OpenAll();
  // The top of the chain is held: the walk from the leaf fails there.
  EXPECT_FALSE(AcctLockParents(acct_.get(), "1110"));
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(corefiles::Reports().back().status, nx::kRecordLocked);
  // The failed walk may have locked accounts before it was stopped, so whatever it holds is given
  // up.
  NxUnlock(nx::kOpUnlockAll, acct_.get(), 0);
  (void)!write(down[1], "x", 1);
  int status = 0;
  // The child's end is what frees its locks, so it has to be waited for before the chain is tried
  // again.
  waitpid(pid, &status, 0);
  for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
  // Released with the other station's end: now the chain can be had.
  EXPECT_TRUE(AcctLockParents(acct_.get(), "1110"));
  NxUnlock(nx::kOpUnlockAll, acct_.get(), 0);
}

TEST_F(AcctUtil, GLAccountObject) {
  // An Other Dr account is the kind IsMemo answers true for; the asset further down is the
  // counterexample.
  Add("7000", "", '1', kAcctTypeOtherDr);
  {
    ns_BaseGLAcct::CBaseGLAcct gl;
    EXPECT_EQ(gl.AcctHdl(), 0);
    ASSERT_TRUE(gl.OpenTables());
    ASSERT_NE(gl.AcctHdl(), 0);
    int16_t h = gl.AcctHdl();
    // A second OpenTables succeeds and keeps the handle already open, so callers need not ask
    // first.
    EXPECT_TRUE(gl.OpenTables());
    EXPECT_EQ(gl.AcctHdl(), h);
    // IsMemo without an argument judges the object's own record, so that is read in first. The
    // form with an argument judges the record passed and leaves the object's own out of it.
    ASSERT_TRUE(AcctRead(gl.AcctHdl(), "7000", gl.GetAcctPtr()));
    EXPECT_TRUE(gl.IsMemo());
    TagAccount asset = Account("1000", "", '1', kAcctTypeAsset);
    EXPECT_FALSE(gl.IsMemo(asset));
    {
      // Shares the owner's handle and is destroyed at the end of this inner block while gl is
      // still in use. A destructor that closed the handle would make the next read fail.
      ns_BaseGLAcct::CBaseGLAcct copy(gl);
      EXPECT_EQ(copy.AcctHdl(), h);
    }
    // The copy left the handle open for its owner.
    TagAccount a;
    EXPECT_TRUE(AcctRead(gl.AcctHdl(), "7000", &a));
    gl.CloseTables();
    EXPECT_EQ(gl.AcctHdl(), 0);
  }
}

}  // namespace acctutiltest
