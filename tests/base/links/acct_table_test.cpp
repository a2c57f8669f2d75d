// The projected chart of accounts: loading, posting up the parent chains,
// reading through the table, group totals and the small exports.
#include "links/acct_table.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dbtable.h"
#include "core/statuswin.h"
#include "filenew.h"
#include "ledgerfolder.h"
#include "maint/account/account_screen.h"
#include "mastertyped.h"
#include "usersfolder.h"

namespace acct_table_test {

using ledgertest::LedgerFolder;
using ledgertest::Pad;

// The structure starts zeroed and one byte less than the field is copied, so the account number
// stays terminated however long it is.
TagLedgerDetail Line(const char* account, char side, double amount) {
  TagLedgerDetail l{};
  std::strncpy(l.account, account, sizeof l.account - 1);
  l.side = side;
  l.amount = amount;
  return l;
}

class AcctTableTest : public LedgerFolder {
 protected:
  // A company made by File > New in place of the folder's own files.
  void SetUp() override {
    // Calls the grandparent's set-up and skips LedgerFolder's own, as the company made below takes
    // the place of its files.
    CompanyFolder::SetUp();
    // A failed assertion inside a helper leaves only that helper, so the set-up has to check and
    // stop by itself.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Account Table Company");
    if (HasFatalFailure()) return;
    users::Opened();
    OpenAll();
    // Tests below expect an exact number of reports, so whatever the set-up left is dropped.
    corefiles::Reports().clear();
  }
  // Accounts typed on the account screen: the letter of the type at level 1,
  // the parent's type below; made inactive there when so given.
  static const char* Letter(uint8_t type) {
    return type == kAcctTypeLiability ? "L"
           : type == kAcctTypeCapital ? "C"
           : type == kAcctTypeRevenue ? "R"
           : type == kAcctTypeExpense ? "E"
                                       : "A";
  }
  static mastertyped::ChartRow Row(const char* number, const char* parent, char level, uint8_t type, char cls) {
    return {.number = number, .type = Letter(type), .cls = cls == 'G' ? "G" : "D", .parent = parent, .level = level};
  }
  // Enters the account through the screen, so the record is one the program itself would write. An
  // inactive account takes a second visit to the screen, since it is first created as active.
  void Add(const char* number, const char* parent, char level, uint8_t type, char cls = 'D', char active = 'A') {
    mastertyped::Chart({Row(number, parent, level, type, cls)});
    if (active == kAcctInactive) {
      // The keys are queued before the screen runs and the recorder must live until it ends: the
      // number, two Enters, the Y, F10 to save and Esc to leave.
      HookRecorder typed(std::string("\"") + number + "\" Enter Enter \"Y\" F10 Esc");
      AccountScreen screen;
      screen.Run(nullptr);
      ASSERT_EQ(Get(number).activeFlag, kAcctInactive) << typed.All();
    }
  }
  // The chain most tests post into: 1110 is the detail account, under the groups 1100 and 1000,
  // all of one type.
  void Chain(uint8_t type) {
    mastertyped::Chart({Row("1000", "", '1', type, 'G'), Row("1100", "1000", '2', type, 'G'),
                        Row("1110", "1100", '3', type, 'D')});
  }
  // The process table and any fault still set would outlast the test, so both are cleared before
  // the folder is taken down.
  void TearDown() override {
    AcctTableDelete();
    NxFaultClear();
    LedgerFolder::TearDown();
  }
  int Make(AcctTable& table) { return table.Create(acct_.get(), &periods_); }
  // Every record of ZORACCT as stored, in key order.
  std::vector<std::string> RawAccounts() {
    std::vector<std::string> all;
    NxSetDefaults(acct_.get(), 0, -1);
    char key[256] = {};
    TagAccount a;
    for (int st = NxRead(nx::kOpGetFirst, acct_.get(), key, &a, sizeof a); st == 0;
         st = NxRead(nx::kOpGetNext, acct_.get(), key, &a, sizeof a))
      all.emplace_back(reinterpret_cast<const char*>(&a), sizeof a);
    return all;
  }
  // Gives the key path the file stands on; tests set it to 2 before a call into the table and
  // check that it is unchanged afterwards.
  int16_t KeyPath() {
    int16_t path = -1, bias = -1;
    NxGetDefaults(acct_.get(), &path, &bias);
    return path;
  }
  PeriodsRec periods_{};
};

// ---- Posting ---------------------------------------------------------------------

TEST_F(AcctTableTest, PostingAddsToEachAccountOfTheChainInItsOwnSign) {
  // Debits and credits are totalled as they come, but the balance and the period amount follow
  // each account's own type: a debit raises assets and expenses and lowers revenue. With an
  // expense under a revenue account, one debit of 100 therefore gives +100 on the child and -100
  // on the parent. A negative debit of 50 counts as a credit of 50.
  struct Case {
    const char* name;
    uint8_t childType, parentType;
    char side;
    double amount;
    bool nextYear;
    // Child then parent: debits, credits, balance, period slot.
    double child[4], parent[4];
  };
  const Case cases[] = {
      {"expense debit", kAcctTypeExpense, kAcctTypeExpense, 'D', 100, false, {100, 0, 100, 100}, {100, 0, 100, 100}},
      {"revenue credit", kAcctTypeRevenue, kAcctTypeRevenue, 'C', 100, false, {0, 100, 100, 100}, {0, 100, 100, 100}},
      {"revenue debit", kAcctTypeRevenue, kAcctTypeRevenue, 'D', 100, false, {100, 0, -100, -100},
       {100, 0, -100, -100}},
      {"asset negative debit", kAcctTypeAsset, kAcctTypeAsset, 'D', -50, false, {0, 50, -50, -50}, {0, 50, -50, -50}},
      {"expense under revenue", kAcctTypeExpense, kAcctTypeRevenue, 'D', 100, false, {100, 0, 100, 100},
       {100, 0, -100, -100}},
      {"next year", kAcctTypeExpense, kAcctTypeExpense, 'D', 100, true, {100, 0, 100, 100}, {100, 0, 100, 100}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Every case gets a parent and child of its own, P0 and C0 and so on, so amounts from one case
    // cannot show up in another.
    std::string parent = "P" + std::to_string(n), child = "C" + std::to_string(n++);
    Add(parent.c_str(), "", '1', c.parentType, 'G');
    if (c.childType == c.parentType)
      Add(child.c_str(), parent.c_str(), '2', c.childType, 'D');
    else  // a type the screen never gives below that parent, as an older file may hold it
      LedgerFolder::Add(child.c_str(), parent.c_str(), '2', c.childType, 'D');
  }
  AcctTable table;
  ASSERT_EQ(Make(table), 0);
  // Counts from 0 again, so the names match the accounts made in the first loop.
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string parent = "P" + std::to_string(n), child = "C" + std::to_string(n++);
    // Slots count from 0 and run on into next year, while the first argument of SetPosition is one
    // higher: 3 and 2 this year, 16 and 15 for next year.
    int slot = c.nextYear ? 15 : 2;
    ASSERT_TRUE(table.SetPosition(slot + 1, slot, c.nextYear));
    TagLedgerDetail line = Line(child.c_str(), c.side, c.amount);
    ASSERT_EQ(table.Post(&line), 0);
    for (auto [number, want] : {std::pair{child, c.child}, {parent, c.parent}}) {
      const AcctEntry* e = table.Find(Pad(number.c_str()).c_str());
      ASSERT_NE(e, nullptr) << number;
      EXPECT_EQ(c.nextYear ? e->nextYearDebits : e->yearDebits, want[0]) << number;
      EXPECT_EQ(c.nextYear ? e->nextYearCredits : e->yearCredits, want[1]) << number;
      // The year that was not posted to must stay at zero on both sides.
      EXPECT_EQ(c.nextYear ? e->yearDebits + e->yearCredits : e->nextYearDebits + e->nextYearCredits, 0)
          << number;
      EXPECT_EQ(e->balance, want[2]) << number;
      EXPECT_EQ(e->periodAmounts[slot], want[3]) << number;
    }
  }
  // A refused position changes nothing: the slot is still the 15 of the last case.
  EXPECT_FALSE(table.SetPosition(27, 26, true));
  EXPECT_EQ(table.Slot(), 15);
}

// 0.001 rounds to 0.00, and that is settled before the account is looked up. So even 9999, which
// is not on file, gives 0 and brings up no message.
TEST_F(AcctTableTest, AZeroAmountChangesNothingEvenForAMissingAccount) {
  Chain(kAcctTypeAsset);
  AcctTable table;
  ASSERT_EQ(Make(table), 0);
  for (const char* account : {"1110", "9999"}) {
    TagLedgerDetail line = Line(account, 'D', 0.001);
    EXPECT_EQ(table.Post(&line), 0);
  }
  EXPECT_EQ(table.Find(Pad("1110").c_str())->balance, 0);
  EXPECT_EQ(recorder_.Waits(), 0u);
}

// Find compares the number exactly as stored, padded to ten characters, so both a bare number and
// one blank too many miss. Post pads the number itself, which is why its callers need not.
TEST_F(AcctTableTest, NumbersAreFoundInTheFilesFormOnly) {
  Chain(kAcctTypeAsset);
  AcctTable table;
  ASSERT_EQ(Make(table), 0);
  EXPECT_NE(table.Find(Pad("1110").c_str()), nullptr);
  EXPECT_EQ(table.Find("1110"), nullptr);
  EXPECT_EQ(table.Find("1110       "), nullptr);  // eleven characters
  // A line's number is put in the file's form first, padded or not.
  for (const char* given : {"1110", "1110      "}) {
    TagLedgerDetail line = Line(given, 'D', 10);
    EXPECT_EQ(table.Post(&line), 0) << given;
  }
  // Both lines arrived, 10 each, and went up through 1100 to the top.
  EXPECT_EQ(table.Find(Pad("1000").c_str())->balance, 20);
}

// The account is looked up before anything is added, so a line that cannot be posted leaves the
// chain untouched.
TEST_F(AcctTableTest, AMissingAccountIsShownWithItsLineAndPostsNothing) {
  Chain(kAcctTypeAsset);
  AcctTable table;
  ASSERT_EQ(Make(table), 0);
  // The phase and the document text do not affect posting; they tell the user in the message which
  // step and which document the line came from.
  ASSERT_TRUE(table.SetPhase(kPhaseBilling));
  EXPECT_EQ(table.Message("Invoice 1001"), 0);
  TagLedgerDetail line = Line("9999", 'D', 100);
  // The same 4 that a read gives for a record not found.
  EXPECT_EQ(table.Post(&line), 4);
  EXPECT_TRUE(recorder_.SawMessage(kMsgAcctTableMissing)) << recorder_.All();
  for (const char* text : {"Billing", "Invoice 1001", "9999", "100.00"}) EXPECT_TRUE(recorder_.Saw(text)) << text;
  for (const char* number : {"1000", "1100", "1110"}) EXPECT_EQ(table.Find(Pad(number).c_str())->yearDebits, 0);
}

// The document text is put into field 2 of the status window on top. Without a window the call
// still succeeds, so callers need not check for one.
TEST_F(AcctTableTest, TheDocumentShowsInTheTopStatusWindow) {
  AcctTable table;
  EXPECT_EQ(table.Message("no window open"), 0);
  ASSERT_EQ(StatusWindowOpen(5, -1, -1, 7, 50, nullptr), 0);
  // Zeroed, so the other three fields have no format.
  FieldTableEntry defs[4] = {};
  // Only field 2 can show a text.
  defs[2].row = 3, defs[2].column = 2, std::strcpy(defs[2].format, "%-20s");
  ASSERT_EQ(StatusWindowSetFields(defs, sizeof defs), 0);
  ASSERT_EQ(StatusWindowShow(1), 0);
  EXPECT_EQ(table.Message("Invoice 1002"), 0);
  EXPECT_TRUE(PkScreenContains("Invoice 1002")) << PkScreenDump();
  EXPECT_EQ(table.Document(), "Invoice 1002");
  StatusWindowClose();
}

// Posting works upward and adds to each account before looking for its parent. When the parent is
// missing, the result is an error but the child's 100 is not taken back.
TEST_F(AcctTableTest, AMissingParentIsShownAndTheChildKeepsItsChange) {
  // A parent not on file, as an older file may hold it: the screen refuses one.
  LedgerFolder::Add("1110", "1100", '2', kAcctTypeAsset, 'D');
  AcctTable table;
  ASSERT_EQ(Make(table), 0);
  TagLedgerDetail line = Line("1110", 'D', 100);
  EXPECT_EQ(table.Post(&line), 4);
  EXPECT_TRUE(recorder_.SawMessage(kMsgAcctTableNoParent)) << recorder_.All();
  EXPECT_EQ(table.Find(Pad("1110").c_str())->balance, 100);
}

// From 1110 the climb goes to 1100 and back to 1110, and would never end by itself. The result is
// a code of its own, so it can be told apart from a missing account.
TEST_F(AcctTableTest, AParentChainThatLoopsStops) {
  // Each the other's parent: a planted fault no screen makes.
  LedgerFolder::Add("1100", "1110", '2', kAcctTypeAsset, 'G');
  LedgerFolder::Add("1110", "1100", '3', kAcctTypeAsset, 'D');
  AcctTable table;
  ASSERT_EQ(Make(table), 0);
  TagLedgerDetail line = Line("1110", 'D', 100);
  EXPECT_EQ(table.Post(&line), kAcctTableChainLoop);
}

// ---- Reading through the table ----------------------------------------------------

TEST_F(AcctTableTest, ReadsGiveProjectedAmountsWithTheFilesOtherFields) {
  Chain(kAcctTypeAsset);
  mastertyped::BankAccount("1110", 77);
  // A balance put as postings leave it: the table's own posting is tested.
  TagAccount leaf = Get("1110");
  // The year's debits are left alone, so the 60 read back there comes from the posted line only.
  leaf.balance = 40;
  leaf.periodAmounts[2] = 40;
  Put(leaf);
  Add("2000", "", '1', kAcctTypeLiability, 'D', kAcctInactive);
  // Taken after the last change to the file and before the table is built, so any later difference
  // would be the table's doing.
  const std::vector<std::string> before = RawAccounts();

  AcctTable table;
  ASSERT_EQ(Make(table), 0);
  ASSERT_TRUE(table.SetPosition(3, 2, false));
  TagLedgerDetail line = Line("1110", 'D', 60);
  ASSERT_EQ(table.Post(&line), 0);
  line = Line("2000", 'C', 5);
  ASSERT_EQ(table.Post(&line), 0);  // inactive accounts are in the table

  // The look-ups below go by account number, which is key path 0.
  NxSetDefaults(acct_.get(), 0, -1);
  char key[256] = {};
  std::strcpy(key, Pad("1110").c_str());
  TagAccount a;
  ASSERT_EQ(table.Read(nx::kOpGetEqual, acct_.get(), key, &a, 0), 0);
  EXPECT_EQ(a.balance, 100);
  EXPECT_EQ(a.yearDebits, 60);
  EXPECT_EQ(a.periodAmounts[2], 100);
  EXPECT_EQ(a.nextCheckNumber, 77);
  EXPECT_STREQ(a.description, "1110");

  // Inactive: shown by get-equal, stepped over by a walk.
  std::strcpy(key, Pad("2000").c_str());
  // Unlike a walk, a direct read of an inactive account gives a status of its own and one report.
  EXPECT_EQ(table.Read(nx::kOpGetEqual, acct_.get(), key, &a, 0), kStatusInactiveRecord);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].status, kStatusInactiveRecord);
  std::vector<std::string> walked;
  for (int st = table.Read(nx::kOpGetFirst, acct_.get(), key, &a, 0); st == 0;
       st = table.Read(nx::kOpGetNext, acct_.get(), key, &a, 0))
    walked.push_back(a.accountNumber);
  EXPECT_EQ(walked, (std::vector<std::string>{Pad("1000"), Pad("1100"), Pad("1110")}));

  // The projection never reaches the file.
  EXPECT_EQ(RawAccounts(), before);

  // An account added after the table was built is not in it.
  Add("3000", "", '1', kAcctTypeCapital);
  std::strcpy(key, Pad("3000").c_str());
  // The file has the record, but an account unknown to the table counts as not found.
  EXPECT_EQ(table.Read(nx::kOpGetEqual, acct_.get(), key, &a, 0), 4);

  // Without a table a read is a plain active read.
  table.Delete();
  std::strcpy(key, Pad("1110").c_str());
  // The same call as before now gives the stored 40 instead of the projected 100.
  ASSERT_EQ(table.Read(nx::kOpGetEqual, acct_.get(), key, &a, 0), 0);
  EXPECT_EQ(a.balance, 40);
  std::strcpy(key, Pad("3000").c_str());
  EXPECT_EQ(table.Read(nx::kOpGetEqual, acct_.get(), key, &a, 0), 0);
}

// ---- Loading -----------------------------------------------------------------------

TEST_F(AcctTableTest, EveryAccountLoadsWhateverCountWasExpected) {
  Add("0000", "", '1', kAcctTypeAsset, 'G');
  // 449 accounts, 1001 to 1449, which with their parent make 450.
  for (int i = 1; i < 450; ++i) Add(std::to_string(1000 + i).c_str(), "0000", '2', kAcctTypeAsset);
  // A path other than 0, so the check at the end of each pass shows that building the table put it
  // back.
  NxSetDefaults(acct_.get(), 2, -1);
  for (int64_t expected : {int64_t(1), int64_t(kAcctTableDefaultCapacity), int64_t(450)}) {
    AcctTable table;
    ASSERT_EQ(table.CreateSized(acct_.get(), &periods_, expected), 0) << expected;
    EXPECT_EQ(table.Count(), 450u) << expected;
    EXPECT_NE(table.Find(Pad("1449").c_str()), nullptr) << expected;
    TagLedgerDetail line = Line("1449", 'D', 1);
    EXPECT_EQ(table.Post(&line), 0);
    // Each pass builds a new table from the file, so the balance is 1 every time and does not add
    // up over the passes.
    EXPECT_EQ(table.Find(Pad("0000").c_str())->balance, 1) << expected;
    EXPECT_EQ(KeyPath(), 2) << expected;
  }
}

// An empty table is still a table: reads go by it and find nothing, even after an account has been
// added to the file. This differs from having no table, where reads go straight to the file.
TEST_F(AcctTableTest, AnEmptyChartGivesATableThatFindsNothing) {
  AcctTable table;
  ASSERT_EQ(Make(table), 0);
  EXPECT_TRUE(table.Exists());
  EXPECT_EQ(table.Count(), 0u);
  Add("1000", "", '1', kAcctTypeAsset);
  char key[256] = {};
  TagAccount a;
  EXPECT_EQ(table.Read(nx::kOpGetFirst, acct_.get(), key, &a, 0), 4);
  std::strcpy(key, Pad("1000").c_str());
  EXPECT_EQ(table.Read(nx::kOpGetEqual, acct_.get(), key, &a, 0), 4);
}

TEST_F(AcctTableTest, NoMemoryShowsMessageOneAndLeavesNoTable) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer ends the program where a failed new would throw; every
  // other build takes this path.
  GTEST_SKIP() << "no failed allocation reaches the program under AddressSanitizer";
#endif
  Chain(kAcctTypeAsset);
  AcctTable table;
  // A good table is built first, to show that a failed second build does not leave the old one in
  // use.
  ASSERT_EQ(Make(table), 0);
  // Room for 2 to the power of 40 entries, about a million million, which no allocation can give.
  EXPECT_EQ(table.CreateSized(acct_.get(), &periods_, int64_t(1) << 40), 1);
  EXPECT_FALSE(table.Exists());
  EXPECT_TRUE(recorder_.SawMessage(kMsgAcctTableNoMemory)) << recorder_.All();
}

TEST_F(AcctTableTest, AReadFailingPartWayIsReportedAndKeepsWhatWasRead) {
  Chain(kAcctTypeAsset);
  // Set only after the accounts have been typed, so the reads of the screen do not count. The
  // third read of the load fails, with 1000 and 1100 already in the table.
  NxFaultSet("ZORACCT.DB", nx::kFaultRead, 3, nx::kIoError);
  AcctTable table;
  EXPECT_EQ(Make(table), nx::kIoError);
  NxFaultClear();
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].status, nx::kIoError);
  // The part read so far stays in place, so only the returned status tells a caller that the table
  // is incomplete.
  EXPECT_TRUE(table.Exists());
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(KeyPath(), 0);
}

// ---- Group totals ------------------------------------------------------------------

TEST_F(AcctTableTest, GroupTotalsSumTheDetailAccountsOfOneType) {
  mastertyped::Chart({Row("4000", "", '1', kAcctTypeRevenue, 'G'), Row("4100", "4000", '2', kAcctTypeRevenue, 'D'),
                      Row("4200", "4000", '2', kAcctTypeRevenue, 'D'), Row("5100", "", '1', kAcctTypeExpense, 'D')});
  // Period amounts put as postings leave them (the table's own posting is
  // what is tested), and one on the group account, which no posting makes:
  // the total leaves it out.
  const auto amounts = [this](const char* number, std::initializer_list<std::pair<int, double>> slots) {
    TagAccount a = Get(number);
    for (const auto& [slot, amount] : slots) a.periodAmounts[slot] = amount;
    Put(a);
  };
  amounts("4000", {{0, 1000}});
  amounts("4100", {{0, 10}, {1, 20}, {13, 7}});
  amounts("4200", {{0, 5}});
  amounts("5100", {{0, 500}});
  NxSetDefaults(acct_.get(), 2, -1);

  AcctTable table;
  // Neither total can be -1, so a value the call failed to set would show.
  double thisYear = -1, nextYear = -1;
  EXPECT_EQ(table.GroupTotal(char(kAcctTypeRevenue), acct_.get(), 13, 12, &thisYear, &nextYear), 0);
  // Slots 0 and 1 give 10 + 20 + 5 for this year, and the 7 in slot 13 falls into the next. The
  // 1000 on the group and the 500 of the expense account are not in either.
  EXPECT_EQ(thisYear, 35);
  EXPECT_EQ(nextYear, 7);
  EXPECT_EQ(KeyPath(), 2);

  ASSERT_EQ(Make(table), 0);
  ASSERT_TRUE(table.SetPosition(2, 1, false));
  TagLedgerDetail line = Line("4100", 'C', 100);
  ASSERT_EQ(table.Post(&line), 0);
  // Now the range ends at slot 1: the 35 from the file and the 100 posted there make 135, and slot
  // 13 is no longer reached, so next year is 0.
  EXPECT_EQ(table.GroupTotal(char(kAcctTypeRevenue), acct_.get(), 1, 12, &thisYear, &nextYear), 0);
  EXPECT_EQ(thisYear, 135);
  EXPECT_EQ(nextYear, 0);
  EXPECT_EQ(KeyPath(), 2);
}

// ---- The small exports -------------------------------------------------------------

TEST(AcctTableSmall, FormatDescIndentsByLevel) {
  struct Case {
    int indent;
    char level;
    const char* want;
  } cases[] = {{1, '1', "Cash"}, {1, '3', "  Cash"}, {0, '3', "Cash"}, {1, '0', "Cash"}, {1, 'z', "        Cash"}};
  for (const Case& c : cases) {
    TagAccount a{};
    std::strcpy(a.description, "Cash");
    a.level = c.level;
    char out[40];
    // Filled with x, so a missing terminator would show up as extra letters.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(AcctFormatDesc(c.indent, out, &a), 0);
    EXPECT_STREQ(out, c.want) << c.indent << c.level;
  }
}

// The sum keeps its side until the other side outweighs it: a debit of 30 and a credit of 50 leave
// a credit of 20. A negative amount works against its own side, so a credit of 30 and a debit of
// -5 give a credit of 35. At exactly zero the side stays as it was.
TEST(AcctTableSmall, SummingLedgerLinesKeepsAPositiveAmountOnTheSideLeft) {
  struct Case {
    char sumSide;
    double sum;
    char addSide;
    double add;
    char wantSide;
    double want;
  } cases[] = {{'D', 30, 'C', 50, 'C', 20}, {'D', 30, 'D', -10, 'D', 20}, {'C', 30, 'C', 5, 'C', 35},
               {'C', 30, 'D', -5, 'C', 35}, {'D', 30, 'C', 30, 'D', 0}};
  for (const Case& c : cases) {
    TagLedgerDetail sum = Line("1000", c.sumSide, c.sum), add = Line("2000", c.addSide, c.add);
    // A copy taken beforehand, to prove that the added line is only read.
    const TagLedgerDetail addBefore = add;
    EXPECT_EQ(AcctTableSummGLDetail(&sum, &add), 0);
    EXPECT_EQ(sum.side, c.wantSide) << c.sumSide << c.sum << c.addSide << c.add;
    EXPECT_EQ(sum.amount, c.want) << c.sumSide << c.sum << c.addSide << c.add;
    EXPECT_STREQ(sum.account, "1000");
    EXPECT_EQ(std::memcmp(&add, &addBefore, sizeof add), 0);
  }
}

TEST_F(AcctTableTest, ReadItemReportsAllButNotFound) {
  Chain(kAcctTypeAsset);
  TagAccount a;
  NxSetDefaults(acct_.get(), 0, -1);
  EXPECT_EQ(AcctTableReadItem(acct_.get(), kAcctFile, Pad("1100").c_str(), &a), 0);
  EXPECT_STREQ(a.description, "1100");
  // Not found is an ordinary answer, returned as 4 and not reported.
  EXPECT_EQ(AcctTableReadItem(acct_.get(), kAcctFile, Pad("9999").c_str(), &a), 4);
  EXPECT_TRUE(corefiles::Reports().empty());
  // The number is kept before closing, so the next read is made with a handle that was valid until
  // just now.
  int16_t closed = acct_.get();
  acct_.Close();
  EXPECT_EQ(AcctTableReadItem(closed, kAcctFile, Pad("1100").c_str(), &a), nx::kFileNotOpen);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].operation, nx::kOpGetEqual);
}

// The free functions work on one table shared by the whole process, unlike the table objects of
// the other tests. Initialising does not create it; that takes AcctTableCreate.
TEST_F(AcctTableTest, TheExportsShareTheProcessTable) {
  Chain(kAcctTypeExpense);
  EXPECT_EQ(AcctTableInit(), 0);
  EXPECT_FALSE(AcctTableExists());
  ASSERT_EQ(AcctTableCreate(acct_.get(), &periods_), 0);
  EXPECT_TRUE(AcctTableExists());
  TagLedgerDetail line = Line("1110", 'D', 25);
  EXPECT_EQ(AcctTablePost(&line), 0);
  EXPECT_EQ(AcctTableFind(Pad("1000").c_str())->balance, 25);
  double thisYear = 0, nextYear = 0;
  // No position was set, and the range ends at slot 0, so the 25 must have been posted to the
  // first slot.
  EXPECT_EQ(AcctTableGroupTotal(char(kAcctTypeExpense), acct_.get(), 0, 12, &thisYear, &nextYear), 0);
  EXPECT_EQ(thisYear, 25);
  char key[256] = {};
  std::strcpy(key, Pad("1100").c_str());
  TagAccount a;
  NxSetDefaults(acct_.get(), 0, -1);
  EXPECT_EQ(AcctTableRead(nx::kOpGetEqual, acct_.get(), key, &a, 0), 0);
  EXPECT_EQ(a.balance, 25);
  EXPECT_EQ(AcctTableDelete(), 0);
  EXPECT_FALSE(AcctTableExists());
  EXPECT_EQ(AcctTableFind(Pad("1000").c_str()), nullptr);
  EXPECT_EQ(AcctTableRead(nx::kOpGetEqual, acct_.get(), key, &a, 0), 0);
  // Back to the stored 0: the posted 25 existed only in the table and went with it.
  EXPECT_EQ(a.balance, 0);
}

}  // namespace acct_table_test
