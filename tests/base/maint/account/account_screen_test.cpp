// The chart-of-accounts screen run headless: saves and their refusals, the
// removal checks, the purge, the rights, and the sub-screens' postings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "builders.h"
#include "callerblock.h"
#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sessiondates.h"
#include "maint/account/account_screen.h"
#include "panelkit/util.h"
#include "peer.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/journal.h"
#include "records/custvend_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "filenew.h"
#include "settingstyped.h"
#include "mastertyped.h"
#include "records/acctnumber.h"
#include "core/codekeys.h"

namespace accountscreentest {

// The number in the padded form the account file keeps, for use as a key and for comparing with
// stored fields. It comes back as a std::string, so nothing refers to the local buffer after the
// return.
std::string Pad(const char* number) {
  char out[kAccountNumberSize];
  return AcctNumberPut(out, number);
}

// Each test works in a company of its own, with h_ as a second way into the account file. The
// screens run from scripted keys, and the tests then read the outcome through h_ rather than
// trusting what was displayed.
class AccountTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal failure inside a called function ends that function alone, so it has to be asked for
    // here before going on with a half-made company.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Accounts Test Company");
    if (HasFatalFailure()) return;
    // Period 3 and the working date of 15 March 2026 go together: postings made under them land in
    // periodAmounts[2], which the balance tests check.
    settingstyped::CurrentPeriod(3);
    users::Opened();
    SessionDatesSet(0, PkDayNumber(PkDateMake(2026, 3, 15)));
    ASSERT_EQ(h_.Open(kAcctFile), 0);
  }
  void TearDown() override {
    // Faults and session dates outlive a test, so both are put back here. The fault goes first, or
    // it could still strike the file work of the books check. The handle is closed before the base
    // class takes the folder down.
    NxFaultClear();
    SessionDatesSet(0, 0);
    h_.Close();
    // The balances posted keep the books; amounts put in place say they
    // are not checked.
    if (!HasFatalFailure() && !changed_) EXPECT_BOOKS_AGREE(dir_);
    changed_ = false;
    CompanyFolder::TearDown();
  }

  // An account typed on the account screen (its type's letter at level 1,
  // its parent's type below), made inactive there when so given.
  void Add(const char* number, const char* parent, char level, uint8_t type, char cls = 'D', char active = 'A') {
    // A type that is none of the four named here becomes an asset.
    const char* letter = type == kAcctTypeLiability ? "L"
                         : type == kAcctTypeCapital ? "C"
                         : type == kAcctTypeRevenue ? "R"
                         : type == kAcctTypeExpense ? "E"
                                                     : "A";
    mastertyped::Chart({{.number = number, .type = letter, .cls = cls == 'G' ? "G" : "D", .parent = parent,
                         .level = level}});
    if (active == 'I') Inactive(number);
  }
  // The account on file made inactive on its screen.
  void Inactive(const char* number) {
    // The first Enter reads the account, the second passes the name, "Y" ticks the inactive box
    // and F10 saves. The check after it catches a refused save, which would otherwise surface
    // later as a puzzling failure in the calling test.
    RunPlain(std::string("\"") + number + "\" Enter Enter \"Y\" F10 Esc");
    ASSERT_EQ(Acct(number).activeFlag, 'I') << keys_->All();
  }
  // Reads by account number whatever key path was in use before, and leaves h_ on path 0. A test
  // that wants to see the path a screen left must ask for it before calling this or a helper built
  // on it. A successful read also leaves h_ positioned on the record, which Change relies on.
  bool Get(const char* number, TagAccount* out) {
    NxSetDefaults(h_.get(), 0, -1);
    const std::string key = Pad(number);
    return NxRead(nx::kOpGetEqual, h_.get(), const_cast<char*>(key.c_str()), out, sizeof *out) == 0;
  }
  TagAccount Acct(const char* number) {
    TagAccount a{};
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. A missing
    // account marks the test failed, and the caller still goes on with a record.
    EXPECT_TRUE(Get(number, &a)) << number;
    return a;
  }
  // Whether the account on file is byte for byte the one given.
  bool Unchanged(const TagAccount& before) {
    // The number is taken by length, so no terminator is needed in the field. The comparison
    // covers the whole record, amounts and history included, and so finds changes no test thought
    // to name.
    const TagAccount now = Acct(std::string(before.accountNumber, kAccountNumberSize - 1).c_str());
    return std::memcmp(&before, &now, sizeof now) == 0;
  }
  // The account on file rewritten as postings (amounts, history) or an
  // older file leave it: no screen sets what is changed here.
  void Change(const char* number, const std::function<void(TagAccount&)>& edit) {
    // This read gives the update its record: the write passes no key and rewrites the one h_
    // stands on. An edit that uses h_ for another account would move that position.
    TagAccount a = Acct(number);
    edit(a);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h_.get(), nullptr, &a, sizeof a), 0);
    // Amounts written straight into one account have no ledger lines and no share in the parent,
    // so the books could not agree at the end. The flag stays set for the rest of the test, even
    // when the account is put back.
    changed_ = true;
  }
  int32_t RunPlain(const std::string& script) {
    // The key script must exist before the screen starts reading keys. Both objects are kept after
    // the run so that a test can ask what was shown and which fields ended up protected; the next
    // run replaces them.
    keys_ = std::make_unique<HookRecorder>(script);
    screen_ = std::make_unique<AccountScreen>();
    return screen_->Run(nullptr);
  }
  int32_t RunWithCaller(const std::string& script, int32_t key, TagAccount* record) {
    keys_ = std::make_unique<HookRecorder>(script);
    // The caller's block carries h_ itself, so the screen works on the test's own handle and can
    // disturb its key path. The record is both what the screen starts from and where the saved
    // account comes back.
    TagLookUp* block = caller_.Set(kAcctFile, kAccountRecordSize, h_.get(), record, key);
    screen_ = std::make_unique<AccountScreen>();
    return screen_->Run(block);
  }
  // Answers for the latest run alone, since each run brings a new recorder, and is false before
  // the first run.
  bool Saw(int message) const { return keys_ && keys_->SawMessage(message); }
  static bool Reported(int status) {
    for (const auto& r : corefiles::Reports())
      if (r.status == status) return true;
    return false;
  }
  // A small chart: Asset 1000 (general, level 1) > 1100 (general, level 2)
  // > 1110 (detail, level 3), 1000 > 1200 (general, level 2, nothing under
  // it); Revenue 4000 (general, level 1).
  void Chart() {
    // Parents come before the accounts under them, as each one is typed with its parent's number.
    Add("1000", "", '1', kAcctTypeAsset, 'G');
    Add("1100", "1000", '2', kAcctTypeAsset, 'G');
    Add("1110", "1100", '3', kAcctTypeAsset, 'D');
    Add("1200", "1000", '2', kAcctTypeAsset, 'G');
    Add("4000", "", '1', kAcctTypeRevenue, 'G');
  }

  FileHandle h_;
  // Set by Change; it tells TearDown to leave out the books check.
  bool changed_ = false;
  std::unique_ptr<HookRecorder> keys_;
  std::unique_ptr<AccountScreen> screen_;
  CallerBlock caller_;
};

// Each case types a new account (number, name, class, level, parent, type)
// and saves it; a refused save names its message and what a follow-up on
// the field the cursor went to makes of it.
struct SaveCase {
  const char* name;
  const char* script;
  int message;             // 0: none expected
  const char* saved;       // the account on file afterwards, or null
  // Called when saved is given, so a case that names an account there must also supply this
  // function.
  std::function<void(const TagAccount&)> check;
};

TEST_F(AccountTest, SaveCases) {
  Chart();
  // Builds a chain of groups, one per level: i = 3 gives L3 under L2 on level 3. It ends with L8
  // on level 8, which the level 9 case needs as a parent. For i = 1 the parent text would be L0,
  // so a blank is passed instead.
  for (int i = 1; i <= 8; ++i) {
    char number[8], parent[8];
    std::snprintf(number, sizeof number, "L%d", i);
    std::snprintf(parent, sizeof parent, "L%d", i - 1);
    Add(number, i == 1 ? "" : parent, char('0' + i), kAcctTypeExpense, 'G');
  }
  // Fields after the name: inactive box, class, level, parent (type and
  // the rest follow); Enter on each.
  const SaveCase cases[] = {
      {"level 1 takes a blank parent and its type's name",
       "\"1500\" Enter \"Loans\" Enter Enter \"G\" Enter \"1\" Enter \"L\" Enter F10 Esc Enter", 0, "1500",
       [](const TagAccount& a) {
         // A blank parent is stored as ten spaces, not as an empty string.
         EXPECT_EQ(std::string(a.parentNumber), std::string(10, ' '));
         EXPECT_EQ(a.accountType, kAcctTypeLiability);
         EXPECT_STREQ(a.typeName, "Liability");
         EXPECT_EQ(a.level, '1');
       }},
      {"level 2 under a level-1 group takes the group's type and name",
       "\"4100\" Enter \"Sales\" Enter Enter \"D\" Enter \"2\" Enter \"4000\" Enter F10 Esc Enter", 0, "4100",
       [](const TagAccount& a) {
         // The script never types a type for this account; Revenue can come only from the parent,
         // 4000.
         EXPECT_EQ(a.accountType, kAcctTypeRevenue);
         EXPECT_STREQ(a.typeName, "Revenue");
         EXPECT_EQ(a.parentNumber, Pad("4000"));
         EXPECT_EQ(a.accountClass, 'D');
       }},
      {"a level-2 parent gives 209 and the cursor on the level",
       "\"1120\" Enter \"Cash\" Enter Enter \"D\" Enter \"2\" Enter \"1100\" Enter F10 Enter \"3\" F10 Esc Enter", 209,
       "1120", [](const TagAccount& a) { EXPECT_EQ(a.level, '3') << "typed where the cursor went"; }},
      {"a group on level 9 gives 211",
       "\"L9\" Enter \"Deep\" Enter Enter \"G\" Enter \"9\" Enter \"L8\" Enter F10 Enter Esc Enter", 211, nullptr,
       nullptr},
      {"a detail parent gives 147",
       "\"1111\" Enter \"Under detail\" Enter Enter \"D\" Enter \"4\" Enter \"1110\" Enter Enter Esc Enter", 147, nullptr,
       nullptr},
      {"its own parent gives 533",
       "\"1200\" Enter Enter Enter Enter Enter \"1200\" F10 Enter Esc Enter", 533, nullptr, nullptr},
      // A bank account made general: the class field refuses it.
      {"general with bank Yes gives 295",
       "\"1130\" Enter \"Bank\" Enter Enter \"D\" Enter \"1\" Enter \"A\" Enter Enter \"Y\" Enter "
       "Up Up Up Up Up \"G\" Enter Enter Esc Enter",
       295, nullptr, nullptr},
  };
  // The cases share one company, so an account saved by one is still on file for those after it. A
  // new case needs a number that is not taken yet, unless it means to change that account.
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Read afresh for each case. 1100 serves as the parent typed for 1120, so the screen has its
    // record in hand and could write to it by mistake.
    const TagAccount before1100 = Acct("1100");
    RunPlain(c.script);
    if (c.message) {
      EXPECT_TRUE(Saw(c.message)) << keys_->All();
    }
    TagAccount a{};
    if (c.saved) {
      ASSERT_TRUE(Get(c.saved, &a)) << keys_->All();
      c.check(a);
    }
    EXPECT_TRUE(Unchanged(before1100)) << "1100 is left alone";
    // These three numbers belong to refused saves. They are looked for after each case, so a
    // wrongly saved one is noticed at once.
    EXPECT_FALSE(Get("L9", &a));
    EXPECT_FALSE(Get("1111", &a));
    EXPECT_FALSE(Get("1130", &a));
  }
}

TEST_F(AccountTest, ALowerLevelAccountSavesAfterItsParentWasRead) {
  Chart();
  RunPlain("\"1110\" Enter \"Petty cash\" Enter F10 Esc");
  EXPECT_STREQ(Acct("1110").description, "Petty cash") << keys_->All();
  // Status 80 is what a save gets when the record on file no longer matches the one read. Showing
  // 1110 also reads its parent 1100, and a save compared with that record would be refused
  // although nobody else touched the file.
  EXPECT_FALSE(Reported(80)) << "compared with the account the number read, not its parent";
}

TEST_F(AccountTest, AmountsOrHistoryRefuseDeleteAndDeactivationAndProtectTheStructure) {
  Chart();
  const struct {
    const char* name;
    std::function<void(TagAccount&)> give;
  } holds[] = {
      {"balance", [](TagAccount& a) { a.balance = 5; }},
      {"period amount", [](TagAccount& a) { a.periodAmounts[20] = -3; }},
      {"history amount", [](TagAccount& a) { a.historyAmounts2[4] = 1; }},
  };
  // The account as typed, without amounts. It is written back after each round, so the next kind
  // of amount is tested on its own and not together with the one before.
  const TagAccount typed = Acct("1110");
  for (const auto& h : holds) {
    SCOPED_TRACE(h.name);
    Change("1110", h.give);
    // Taken after the amount was put in, so the later comparison expects that amount to be there
    // still.
    const TagAccount before = Acct("1110");
    RunPlain("\"1110\" Enter F6 Enter Esc Enter");
    EXPECT_TRUE(Saw(kMsgAcctHasAmounts)) << keys_->All();
    // These fields place the account in the chart. Moving it while it holds amounts would leave
    // its old parents with sums that no longer belong to them, whereas the description can change
    // freely.
    for (int f : {kAcctFieldClass, kAcctFieldLevel, kAcctFieldParent, kAcctFieldType})
      EXPECT_TRUE(screen_->FieldProtected(f)) << f;
    EXPECT_FALSE(screen_->FieldProtected(kAcctFieldDescription));
    RunPlain("\"1110\" Enter Enter \"Y\" F10 Enter Esc Enter");
    EXPECT_TRUE(Saw(kMsgAcctHasAmounts)) << keys_->All();
    EXPECT_TRUE(Unchanged(before)) << "neither deleted nor inactive";
    Change("1110", [&typed](TagAccount& a) { a = typed; });
  }
}

TEST_F(AccountTest, SubAccountsBlockDeactivationOnlyWhileActive) {
  Chart();
  // Three steps on the same pair: with 1110 active, 1100 cannot be made inactive; once 1110 is
  // inactive, it can; and even then 1100 cannot be deleted, because 1110 would be left without its
  // parent.
  RunPlain("\"1100\" Enter Enter \"Y\" F10 Enter Esc Enter");
  EXPECT_TRUE(Saw(kMsgAcctHasSubAccounts)) << keys_->All();
  EXPECT_EQ(Acct("1100").activeFlag, 'A');

  Inactive("1110");
  RunPlain("\"1100\" Enter Enter \"Y\" F10 Esc");
  EXPECT_EQ(Acct("1100").activeFlag, 'I') << keys_->All();
  RunPlain("\"1100\" Enter F6 Enter Esc Enter");
  EXPECT_TRUE(Saw(kMsgAcctHasSubAccounts)) << "an inactive sub-account still blocks the delete\n" << keys_->All();
  TagAccount a{};
  EXPECT_TRUE(Get("1100", &a));
}

TEST_F(AccountTest, ACustomersControlAccountIsInUse) {
  Chart();
  // What the customer screen asks for: the sales accounts, tax and terms.
  mastertyped::Accounts({{"2100", "Sales tax", "L"},
                         {"4100", "Sales", "R"},
                         {"4200", "Sales returns", "R"},
                         {"5000", "Cost of sales", "E"}});
  // The accounts named here were typed just above, and the customer below draws on these settings,
  // the tax code and the terms. The order of the steps follows from that.
  settingstyped::Interface(
      {{kIfaceReceivables, "1110"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4100"}, {kIfaceSalesReturns, "4200"}});
  mastertyped::Tax("ST", "2100", "0");
  mastertyped::Terms("N30", "Net 30", 30);
  const TagCustVend customer = mastertyped::Customer("C1", {{kCVFieldName, "C1 Ltd"},
                                                            {kCVFieldMethod, "O"},
                                                            {kCFieldControlAcct, "1110"},
                                                            {kCFieldTax, "ST"},
                                                            {kCFieldTerms, "N30"}});
  char control[sizeof customer.controlAccount] = {};
  AcctNumberPut(control, "1110");
  // Makes sure the customer really points at 1110. The account has no amounts and nothing under
  // it, so the customer is what is left to refuse the delete.
  ASSERT_EQ(std::memcmp(customer.controlAccount, control, sizeof control), 0);
  RunPlain("\"1110\" Enter F6 Enter Esc Enter");
  EXPECT_TRUE(Saw(kMsgAcctCustomerUses)) << keys_->All();
  TagAccount a{};
  EXPECT_TRUE(Get("1110", &a));
}

TEST_F(AccountTest, DeleteAsksAndWritesOneAuditEntry) {
  Chart();
  // Security goes on after the chart was typed, so those five accounts leave no audit entries and
  // the single one expected below is the delete's.
  users::SecurityOn();
  SignedOnAs(kAccessSupervisor, nullptr);
  RunPlain("\"1110\" Enter F6 Enter Esc");
  TagAccount a{};
  EXPECT_FALSE(Get("1110", &a)) << keys_->All();
  EXPECT_TRUE(Saw(kMsgAcctDeleteQuestion));
  const auto entries = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].changeType, nx::kOpDelete);
}

TEST_F(AccountTest, WithoutTheChangeRightNothingIsWrittenAndACallerGetsZero) {
  Chart();
  users::SecurityOn();
  // This user may add accounts but not change them, so the refusals below come from the missing
  // change right and not from having no rights at all.
  AddUser("CLERK", "pw", {kRightAddAccount});
  SignedOnAs(0, "CLERK");
  TagAccount rec = Acct("1110");
  // A separate copy, because the screen is handed rec itself and may alter it.
  const TagAccount before = rec;
  EXPECT_EQ(RunWithCaller("Down \"Changed\" Enter F10 Enter Esc Enter", kPkKeyF9, &rec), 0) << keys_->All();
  EXPECT_TRUE(Unchanged(before));
  RunPlain("\"1110\" Enter \"Changed\" Enter F10 Enter Esc Enter");
  EXPECT_TRUE(Unchanged(before)) << keys_->All();
  EXPECT_TRUE(All<AuditEntry>(kAuditFile).empty());
}

TEST_F(AccountTest, ACallerGetsTheSavedAccountAndItsKeyPathBack) {
  Chart();
  // A path other than the default, so that a screen which fails to restore it can be told apart
  // from one that never moved it.
  NxSetDefaults(h_.get(), kAcctKeyParent, -1);
  TagAccount rec{};
  // The script ends at F10 with no Esc: started by a caller, the screen closes on a successful
  // save and returns the key that saved.
  EXPECT_EQ(RunWithCaller("\"1120\" Enter \"Bank\" Enter Enter \"D\" Enter \"3\" Enter \"1100\" Enter F10",
                          kPkKeyF8, &rec),
            kPkKeyF10)
      << keys_->All();
  EXPECT_EQ(std::string(rec.accountNumber), Pad("1120"));
  int16_t path = -1, lock = -1;
  // Asked before Unchanged, whose read would set the path back to 0.
  NxGetDefaults(h_.get(), &path, &lock);
  EXPECT_EQ(path, kAcctKeyParent);
  EXPECT_TRUE(Unchanged(rec));
}

TEST_F(AccountTest, PurgeKeepsAccountsItCouldNotDeleteAndSaysHowMany) {
  Chart();
  Add("1500", "1000", '2', kAcctTypeAsset, 'D', 'I');  // nothing holds it
  // Typed active and made inactive two lines on, since a group cannot be made inactive while it
  // has an active sub-account. In number order 1600 comes before 1610, so a purge that tried each
  // account once in that order would find 1600 still in use and keep it.
  Add("1600", "1000", '2', kAcctTypeAsset, 'G');  // parent of an inactive one
  Add("1610", "1600", '3', kAcctTypeAsset, 'D', 'I');
  Inactive("1600");
  Add("1700", "1000", '2', kAcctTypeAsset, 'D', 'I');
  // The balance goes in after the account was made inactive; the screen refuses to deactivate an
  // account that holds amounts. This is the one account the purge has to keep, hence the count of
  // 1.
  Change("1700", [](TagAccount& a) { a.balance = 12; });
  RunPlain("Alt+U Left Enter Enter Esc");
  TagAccount a{};
  EXPECT_FALSE(Get("1500", &a)) << keys_->All();
  EXPECT_FALSE(Get("1610", &a));
  EXPECT_FALSE(Get("1600", &a)) << "its sub-account went first";
  ASSERT_TRUE(Get("1700", &a)) << "ledger amounts stay";
  EXPECT_DOUBLE_EQ(a.balance, 12);
  EXPECT_TRUE(keys_->Saw("Inactive accounts kept: 1")) << keys_->All();
}

TEST_F(AccountTest, PurgeTheAuditTrailCannotEnterKeepsTheAccountAndNamesTheTrail) {
  Chart();
  Add("1500", "1000", '2', kAcctTypeAsset, 'D', 'I');
  users::SecurityOn();
  SignedOnAs(kAccessSupervisor, nullptr);
  // With security on, a delete has to be entered in the audit trail. Removing the trail's file
  // makes that entry fail while the account file itself still works.
  ASSERT_EQ(NxDelete(FilePath(kAuditFile)), 0);
  RunPlain("Alt+U Left Enter Esc");
  TagAccount a{};
  EXPECT_TRUE(Get("1500", &a)) << keys_->All();
  // Without this check the loop below would pass on an empty list. The loop then makes sure no
  // report blames a file other than the trail.
  ASSERT_FALSE(corefiles::Reports().empty());
  for (const auto& r : corefiles::Reports()) EXPECT_NE(r.path.find("ZORAULG"), std::string::npos) << r.path;
}

// ---- Beginning balance --------------------------------------------------------

class BalanceTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    if (HasFatalFailure()) return;
    Add("5000", "", '1', kAcctTypeExpense, 'G');
    Add("5100", "5000", '2', kAcctTypeExpense, 'D');
  }
  // Opens the balance screen directly, without the account screen around it. The result is 0 once
  // a balance is posted and kPkStay when nothing was.
  int32_t Balance(const std::string& script, TagAccount* a) {
    keys_ = std::make_unique<HookRecorder>(script);
    return EditAcctBalance(h_.get(), a);
  }
  int32_t JournalCounter() {
    // Compares two characters, so the code needs no terminator. A journal file without SU counts
    // as 0, the same as one never used.
    for (const JournalRec& j : All<JournalRec>(kJournalFile))
      if (std::strncmp(j.code, "SU", 2) == 0) return j.counter;
    return 0;
  }
};

TEST_F(BalanceTest, OneHundredOnALevelTwoExpenseAccount) {
  TagAccount a = Acct("5100");
  // The 100 makes two ledger lines, a debit on 5100 and a credit on the difference account D, so
  // the entry balances. The group 5000 rises by 100 through the roll-up, without a line of its
  // own.
  EXPECT_EQ(Balance("\"100\" F10", &a), 0) << keys_->All();
  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(std::string(headers[0].journalCode, 2), "SU");
  const auto lines = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::string(lines[0].account), Pad("5100"));
  EXPECT_EQ(lines[0].side, 'D');
  EXPECT_DOUBLE_EQ(lines[0].amount, 100);
  EXPECT_EQ(std::string(lines[1].account), Pad("D"));
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_DOUBLE_EQ(lines[1].amount, 100);
  EXPECT_DOUBLE_EQ(Acct("5100").balance, 100);
  EXPECT_DOUBLE_EQ(Acct("5000").balance, 100);
  EXPECT_DOUBLE_EQ(Acct("5100").periodAmounts[2], 100) << "period 3 of the working date";
  EXPECT_DOUBLE_EQ(a.balance, 100) << "the buffer holds the account as re-read";
  EXPECT_EQ(JournalCounter(), 1);
}

TEST_F(BalanceTest, ZeroWritesNothingAndABalanceAsksFirst) {
  TagAccount a = Acct("5100");
  EXPECT_EQ(Balance("\"0\" F10", &a), kPkStay);
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_DOUBLE_EQ(Acct("5100").balance, 0);

  EXPECT_EQ(Balance("\"40\" F10", &a), 0) << keys_->All();
  ASSERT_DOUBLE_EQ(Acct("5100").balance, 40);
  // The account now holds 40, and that is what makes the screen ask before taking another
  // beginning balance. Right moves to Cancel, so the one header already on file stays the only
  // one.
  a = Acct("5100");
  EXPECT_EQ(Balance("Right Enter", &a), kPkStay) << "Cancel";
  EXPECT_TRUE(Saw(kMsgAcctBalanceNotZero)) << keys_->All();
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u) << "the first balance's alone";
  EXPECT_DOUBLE_EQ(Acct("5100").balance, 40);
}

TEST_F(BalanceTest, AFailedParentPostingLeavesNoTrace) {
  TagAccount d{};
  // D has to be on file for the copy taken below. Asking for it before the fault is set also keeps
  // anything this call writes out of the fault's count.
  ASSERT_TRUE(AcctDifferenceGet(h_.get(), 0, &d));
  const TagAccount before5000 = Acct("5000"), before5100 = Acct("5100"), beforeD = Acct("D");
  // The account is written first, then its parent: the parent's write fails.
  ASSERT_EQ(NxFaultSet("ZORACCT.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  TagAccount a = Acct("5100");
  EXPECT_EQ(Balance("\"100\" F10 Enter Enter Enter", &a), kPkStay) << keys_->All();
  // Cleared before the checks, so that they read the files undisturbed.
  NxFaultClear();
  EXPECT_TRUE(Reported(nx::kDiskFull)) << "the failure is reported";
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  EXPECT_EQ(JournalCounter(), 0);
  // The write to 5100 had succeeded before the one to 5000 failed, so an unchanged 5100 shows that
  // the whole posting was taken back and not merely stopped.
  EXPECT_TRUE(Unchanged(before5000));
  EXPECT_TRUE(Unchanged(before5100));
  EXPECT_TRUE(Unchanged(beforeD));
}

TEST_F(BalanceTest, TheChangeRightIsAskedByTheScreenItself) {
  users::SecurityOn();
  AddUser("CLERK", "pw", {kRightAddAccount});
  SignedOnAs(0, "CLERK");
  TagAccount a = Acct("5100");
  // The leading Enter answers the refusal. The amount and F10 after it would post 100 if the
  // screen let the user go on, so the empty ledger below means something.
  EXPECT_EQ(Balance("Enter \"100\" F10", &a), kPkStay);
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_DOUBLE_EQ(Acct("5100").balance, 0);
}

// ---- History ----------------------------------------------------------------------

class HistoryTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    if (HasFatalFailure()) return;
    Add("1000", "", '1', kAcctTypeAsset, 'G');
    Add("1100", "1000", '2', kAcctTypeAsset, 'D');
    TagAccount d{};
    // The difference account takes the other side of a history change, and the first test reads it
    // back, so it has to be on file.
    ASSERT_TRUE(AcctDifferenceGet(h_.get(), 0, &d));
  }
  int32_t History(const std::string& script, TagAccount* a) {
    keys_ = std::make_unique<HookRecorder>(script);
    return EditAcctHistory(h_.get(), a);
  }
};

TEST_F(HistoryTest, PeriodThreeUpByFiftyRollsUpAndBalancesAgainstTheDifference) {
  TagAccount a = Acct("1100");
  // Three Enters pass the beginning balance and periods 1 and 2, so 50 lands in period 3, index 2
  // of the array. The end balance goes from 0 to 50 on the account and its parent, and to -50 on
  // D.
  EXPECT_EQ(History("Enter Enter Enter \"50\" Enter F10", &a), kPkStartOver) << keys_->All();
  const TagAccount acct = Acct("1100"), parent = Acct("1000"), diff = Acct("D");
  EXPECT_DOUBLE_EQ(acct.historyAmounts1[2], 50);
  EXPECT_DOUBLE_EQ(acct.historyEndBalance, 50);
  EXPECT_DOUBLE_EQ(parent.historyAmounts1[2], 50);
  EXPECT_DOUBLE_EQ(parent.historyEndBalance, 50);
  EXPECT_DOUBLE_EQ(diff.historyAmounts1[2], -50);
  EXPECT_DOUBLE_EQ(diff.historyEndBalance, -50);
}

TEST_F(HistoryTest, TwelvePeriodsProtectTheThirteenthAndHideItsName) {
  // A thirteenth period's name, as a company once of thirteen periods keeps it.
  PeriodsRec periods{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
  // The key counts below hold for twelve periods; with another number the script would type into
  // the wrong fields.
  ASSERT_EQ(periods.periodCount, 12);
  std::snprintf(periods.entries[12].name, sizeof periods.entries[12].name, "P13");
  PutPref(kPrefKeyPeriods, &periods, sizeof periods);
  // The length is bounded by the field, so a name that fills it completely is still read
  // correctly.
  const std::string twelfth(periods.entries[11].name, strnlen(periods.entries[11].name, sizeof periods.entries[11].name));
  TagAccount a = Acct("1100");
  // From the beginning balance, thirteen Enters pass periods 1 to 12 of the
  // first set: the next open field is period 1 of the second set.
  std::string script;
  for (int i = 0; i < 13; ++i) script += "Enter ";
  script += "\"7\" Enter ";
  // After the 7 the cursor is on period 2 of the second set, and eleven Enters pass periods 2 to
  // 12. If period 13 were open, the 9 would be stored there.
  for (int i = 0; i < 11; ++i) script += "Enter ";
  script += "\"9\" Enter F10";
  History(script, &a);
  const TagAccount stored = Acct("1100");
  EXPECT_DOUBLE_EQ(stored.historyAmounts2[0], 7) << keys_->All();
  EXPECT_DOUBLE_EQ(stored.historyAmounts1[12], 0);
  EXPECT_DOUBLE_EQ(stored.historyAmounts2[12], 0) << "period 13 of the second set is passed over too";
  EXPECT_TRUE(keys_->Saw(twelfth)) << twelfth;
  EXPECT_FALSE(keys_->Saw("P13")) << keys_->All();
}

TEST_F(HistoryTest, AnAccountAPeerChangedMeanwhileGives80AndShowsAsOnFile) {
  TagAccount a = Acct("1100");
  keys_ = std::make_unique<HookRecorder>("Enter \"50\" Enter F10 Enter Esc Enter");
  const std::string path = FilePath(kAcctFile);
  keys_->hookAt = 3;  // after the amount was typed, before F10
  keys_->hook = [path] {
    // The peer opens the file by its full path on a handle of its own, so its update counts as
    // another station's.
    Peer peer([path](Peer&) {
      FileHandle h;
      PEER_CHECK(h.OpenPath(path.c_str()) == 0);
      TagAccount r{};
      std::string key = Pad("1100");
      PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), key.data(), &r, sizeof r) == 0);
      std::snprintf(r.description, sizeof r.description, "Changed by peer");
      PEER_CHECK(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r) == 0);
      h.Close();
      return 0;
    });
    // Waiting here holds back the screen's next key until the peer's change is on file, so the F10
    // always meets a changed record.
    EXPECT_EQ(peer.Join(), 0);
  };
  EditAcctHistory(h_.get(), &a);
  EXPECT_TRUE(Reported(80)) << keys_->All();
  const TagAccount stored = Acct("1100");
  EXPECT_STREQ(stored.description, "Changed by peer");
  EXPECT_DOUBLE_EQ(stored.historyAmounts1[0], 0) << "nothing of the stale save";
  // The roll-up to the parent must be dropped along with the refused save, or 1000 would hold 50
  // that 1100 does not.
  EXPECT_DOUBLE_EQ(Acct("1000").historyEndBalance, 0);
  EXPECT_TRUE(keys_->Saw("Changed by peer")) << "shown as now on file";
}

TEST_F(HistoryTest, AGeneralAccountsHistoryIsShownNotEdited) {
  TagAccount a = Acct("1000");
  // 1000 gets its history from the accounts under it, as the roll-up test shows; an amount typed
  // here would not match their sum.
  History("Enter", &a);
  EXPECT_TRUE(Saw(kMsgAcctHistoryGeneral)) << keys_->All();
  const TagAccount stored = Acct("1000");
  EXPECT_DOUBLE_EQ(stored.historyEndBalance, 0);
}

// ---- Bank settings ------------------------------------------------------------------

TEST_F(AccountTest, BankNumbersZeroShowAsOne) {
  Add("1000", "", '1', kAcctTypeAsset, 'G');
  Add("1010", "1000", '2', kAcctTypeAsset, 'D');
  // A bank account whose numbers an older file left at 0.
  Change("1010", [](TagAccount& a) {
    a.bankFlag = 'Y';
    a.nextCheckNumber = 0;
    a.nextTransNumber = 0;
  });
  TagAccount a = Acct("1010");
  // Nothing is typed, so the 1s found on file afterwards are the numbers the screen put in place
  // of the 0s and saved.
  keys_ = std::make_unique<HookRecorder>("F10");
  EXPECT_EQ(EditAcctBank(h_.get(), &a), kPkStartOver) << keys_->All();
  const TagAccount stored = Acct("1010");
  EXPECT_EQ(stored.nextCheckNumber, 1);
  EXPECT_EQ(stored.nextTransNumber, 1);
}

// ---- Keys ----------------------------------------------------------------------------

TEST_F(AccountTest, TheSubScreenKeysAreOffWhileATransactionCommandRuns) {
  Chart();
  // This first run proves that the key opens the history here. Without it, the missing title in
  // the second run could simply be due to a wrong script.
  RunPlain("\"1110\" Enter Shift+F3 Esc Esc Enter");
  EXPECT_TRUE(keys_->Saw("Account History")) << keys_->All();
  SharedStateGet()->inTransactionCommand = 1;
  RunPlain("\"1110\" Enter Shift+F3 Esc Enter");
  // The flag is shared by the whole program, so it is cleared before the checks and cannot leak
  // into later tests.
  SharedStateGet()->inTransactionCommand = 0;
  EXPECT_FALSE(keys_->Saw("Account History")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("Purge Inactive"));
}

TEST_F(AccountTest, CheckFormSettingsAreForDetailBankAccounts) {
  Chart();
  Add("1120", "1100", '3', kAcctTypeAsset, 'D');
  // Both 1110 and 1120 are detail accounts under 1100; being a bank account is what sets them
  // apart in the cases below.
  mastertyped::BankAccount("1120", 1);
  const struct {
    const char* account;
    int message;  // 0: the check-form settings
  } cases[] = {{"1100", kMsgAcctParentNotGeneral}, {"1110", kMsgAcctNotBank}, {"1120", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    RunPlain(std::string("\"") + c.account + "\" Enter F3 Enter Esc Enter");
    if (c.message)
      EXPECT_TRUE(Saw(c.message)) << keys_->All();
    else
      EXPECT_TRUE(keys_->Saw("Edit Forms")) << keys_->All();
  }
}

// ---- Cost-of-goods-sold prompt -------------------------------------------------------

TEST_F(AccountTest, TheCostOfGoodsSoldPromptTakesADetailAccountOnly) {
  Chart();
  TagAccount d{};
  // D must exist, so that it is refused for being the difference account and not as a missing
  // number like 9999.
  ASSERT_TRUE(AcctDifferenceGet(h_.get(), 0, &d));
  const struct {
    const char* typed;
    int message;
  } refused[] = {{"1100", kMsgAcctCgsGeneral}, {"D", kMsgAcctCgsDifference}, {"9999", kMsgAcctParentMissing}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.typed);
    // A marker text shows that a refused or cancelled prompt leaves the caller's buffer alone; an
    // accepted one returns 1 and fills it with the padded number.
    char out[kAccountNumberSize] = "untouched";
    keys_ = std::make_unique<HookRecorder>(std::string("\"") + r.typed + "\" Enter Enter Esc");
    EXPECT_EQ(CGSEntryPrompt(out), 0);
    EXPECT_TRUE(Saw(r.message)) << keys_->All();
    EXPECT_STREQ(out, "untouched");
  }
  char out[kAccountNumberSize] = {};
  keys_ = std::make_unique<HookRecorder>("\"1110\" Enter");
  EXPECT_EQ(CGSEntryPrompt(out), 1) << keys_->All();
  EXPECT_EQ(std::string(out), Pad("1110"));
}

}  // namespace accountscreentest
