// The general journal through command 201, headless: entering, balancing,
// inserting and saving lines, the number rules of the header, read-only
// entries, locks and writes between stations, and a save that fails half-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "posting/ledger/glpost.h"
#include "builders.h"
#include "journalcompany.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "gnrlfile.h"
#include "gridshown.h"
#include "ledger/gltran_screen.h"
#include "ledger/ledger_engine.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "peer.h"
#include "posting/register/checkreg.h"
#include "posting/ledger/journal.h"
#include "records/account_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/companypref_record.h"
#include "panelkit/files.h"
#include "reports/writer/writer.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "syspreftyped.h"
#include "settings/syspref_screen.h"
#include "transmenu.h"
#include "zormenu.h"

namespace gltrantest {

std::string Num(int n) {
  char out[16];
  std::snprintf(out, sizeof out, "%10d", n);
  return out;
}

using journaltest::Trim;

// A recorder that runs hook each time a key is read.
class KeyHook : public ScreenRecorder {
 public:
  explicit KeyHook(const std::string& script) : ScreenRecorder(script) {}
  int32_t ReadKey() override {
    if (hook) hook();
    return ScreenRecorder::ReadKey();
  }
  std::function<void()> hook;
};

// The other station's journal on the keys: once at holds it says 'H' and
// waits for the word to go on. 0 when it got that far.
int StationHeld(Peer& self, const std::string& script, const std::function<bool(const KeyHook&)>& at) {
  KeyHook keys(script);
  bool told = false;
  keys.hook = [&] {
    if (at(keys) && !told) {
      told = true;
      self.Send('H');
      self.Recv();
    }
  };
  GLTranEntry();
  return told ? 0 : 1;
}

// A company with a small chart: office supplies 6000 and 6100 under 6900,
// the bank 1000 under 1900 and accrued payables 2100 under 2900.
class Journal : public journaltest::JournalCompany {
 protected:
  void SetUp() override {
    JournalSetUp({.accounts = {{"6100", "6900", '2', kAcctTypeExpense, 'D'}},
                  .counter = 0,
                  .interfaceAccounts = true,
                  .postAtOnce = true});
  }

  // Runs command 201 on the keys of the script; the recorder keeps what was shown.
  static void Run(ScreenRecorder* keys) {
    (void)keys;
    EXPECT_EQ(GLTranEntry(), 0);
  }

  std::vector<TagCheckRegister> Register() { return All<TagCheckRegister>(kCheckRegFile); }

  // An entry of journal GJ typed on the screen with its lines and saved
  // (posted when the company posts at once); its number as typed to open it.
  std::string Stored(const std::vector<std::pair<const char*, double>>& lines) {
    std::string script = kNewEntry;
    for (auto& [account, amount] : lines) script += Line(account, "Stored", amount);
    ScreenRecorder keys(script + "F10 Esc");
    const size_t before = Headers().size();
    Run(&keys);
    const std::vector<TagGLHeader> headers = Headers();
    EXPECT_EQ(headers.size(), before + 1) << Failures() << keys.All();
    return headers.empty() ? "" : Trim(headers.back().transNumber, kTransNumberSize);
  }

  // Runs the screen on the keys; once the first entry is on file the peer
  // is told to make its change ('G') and answers when it has ('D'). False
  // when the first entry never came.
  bool RunWithChangeAfterFirstSave(KeyHook* keys, Peer* peer) {
    bool changed = false;
    keys->hook = [&] {
      if (changed || Headers().size() != 1) return;
      changed = true;
      peer->Send('G');
      EXPECT_EQ(peer->Recv(), 'D');
    };
    Run(keys);
    keys->hook = nullptr;
    EXPECT_EQ(peer->Join(), 0);
    return changed;
  }

  // The header of GJ on a new entry, into its lines.
  static constexpr const char* kNewEntry = "\"GJ\" Enter Enter \"R1\" Enter Enter Enter ";
  // One line: account, description, debit or credit.
  static std::string Line(const char* account, const char* description, double amount) {
    char text[160];
    const double a = amount < 0 ? -amount : amount;
    if (amount >= 0)
      std::snprintf(text, sizeof text, "\"%s\" Enter \"%s\" Enter \"%.2f\" Enter ", account, description, a);
    else
      std::snprintf(text, sizeof text, "\"%s\" Enter \"%s\" Enter Enter \"%.2f\" Enter ", account, description, a);
    return text;
  }
};

TEST_F(Journal, ThreeLinesSaveWithTheirRegisterEntryAndPostAtOnce) {
  ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "Office supplies", 500) + Line("1000", "Paper", -300) +
                      "\"2100\" Enter \"Paper\" Enter Enter \"200\" F10 Esc");
  SharedStateGet()->command = kCmdGeneralJournal;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  ASSERT_EQ(Headers().size(), 1u) << keys.All();
  const TagGLHeader h = Headers()[0];
  EXPECT_EQ(Trim(h.journalCode, 7), "GJ");
  EXPECT_EQ(std::string(h.transNumber), Num(1));
  EXPECT_EQ(h.postedFlag, 'Y');
  EXPECT_DOUBLE_EQ(h.total, 500);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  const struct {
    int16_t number;
    const char* account;
    char side;
    double amount;
  } want[] = {{10, "6000", 'D', 500}, {20, "1000", 'C', 300}, {30, "2100", 'C', 200}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].lineNumber, want[i].number);
    EXPECT_EQ(Trim(lines[i].account, 11), want[i].account);
    EXPECT_EQ(lines[i].side, want[i].side);
    EXPECT_DOUBLE_EQ(lines[i].amount, want[i].amount);
    EXPECT_EQ(lines[i].date, 20240315);
  }
  const auto reg = Register();
  ASSERT_EQ(reg.size(), 1u) << "the bank line only";
  EXPECT_EQ(Trim(reg[0].bankAccount, 11), "1000");
  EXPECT_DOUBLE_EQ(reg[0].amount, 300);
  // The entry is the bank line's, posted with it; the other lines have none.
  EXPECT_EQ(reg[0].postedFlag, 'Y');
  EXPECT_GT(reg[0].tranKey, 0);
  EXPECT_EQ(lines[1].registerKey, reg[0].tranKey);
  EXPECT_EQ(lines[0].registerKey, 0);
  EXPECT_EQ(lines[2].registerKey, 0);
  for (const char* a : {"6000", "6900"}) EXPECT_DOUBLE_EQ(Acct(a).yearDebits, 500) << a;
  for (const char* a : {"1000", "1900"}) EXPECT_DOUBLE_EQ(Acct(a).yearCredits, 300) << a;
  for (const char* a : {"2100", "2900"}) EXPECT_DOUBLE_EQ(Acct(a).yearCredits, 200) << a;
  EXPECT_BOOKS_AGREE(dir_);
}

// Two bank lines apart, each with its own entry; a reversing entry is made
// from the lines on file and reverses each.
TEST_F(Journal, EachBankLineOfANewEntryKeepsTheKeyOfItsOwnRegisterEntry) {
  const struct {
    const char* name;
    const char* reverse;  // typed in the reversing field
    size_t headers;
  } cases[] = {{"no reversing entry", "", 1}, {"a reversing entry", "\"Y\" ", 2}};
  size_t before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRecorder keys(std::string("\"GJ\" Enter Enter \"R1\" Enter ") + c.reverse + "Enter Enter " +
                        Line("1000", "Deposit", 70) + Line("6000", "Supplies", 50) + Line("1000", "Paid", -40) +
                        "\"2100\" Enter \"Owed\" Enter Enter \"80\" F10 Esc");
    Run(&keys);
    const auto headers = Headers();
    ASSERT_EQ(headers.size(), before + c.headers) << Failures() << keys.All();
    EXPECT_EQ(headers[before].postedFlag, 'Y');
    std::map<int32_t, TagCheckRegister> byKey;
    for (const TagCheckRegister& e : Register()) byKey[e.tranKey] = e;
    for (size_t h = before; h < headers.size(); ++h) {
      std::vector<std::pair<double, char>> banked;
      for (const TagLedgerDetail& l : Lines()) {
        if (std::memcmp(l.transNumber, headers[h].transNumber, sizeof l.transNumber) != 0) continue;
        if (Trim(l.account, 11) != "1000") {
          EXPECT_EQ(l.registerKey, 0) << Trim(l.account, 11);
          continue;
        }
        const auto e = byKey.find(l.registerKey);
        ASSERT_NE(e, byKey.end()) << "line " << l.lineNumber << " of " << h;
        EXPECT_DOUBLE_EQ(e->second.amount, l.amount);
        EXPECT_EQ(e->second.typeLetter, l.side == 'D' ? kCheckRegTypeDeposit : kCheckRegTypeManual);
        byKey.erase(e);
        banked.push_back({l.amount, l.side});
      }
      const std::vector<std::pair<double, char>> want =
          h == before ? std::vector<std::pair<double, char>>{{70, 'D'}, {40, 'C'}}
                      : std::vector<std::pair<double, char>>{{70, 'C'}, {40, 'D'}};
      EXPECT_EQ(banked, want) << "entry " << h;
    }
    before = headers.size();
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, WithoutPostingTheEntryStaysUnpostedAndTheAccountsUnchanged) {
  PostAtOnce(false);
  ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "Office supplies", 500) +
                      "\"1000\" Enter Enter Enter \"500\" F10 Esc");
  Run(&keys);
  ASSERT_EQ(Headers().size(), 1u) << Failures();
  EXPECT_EQ(Headers()[0].postedFlag, 'N');
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Register().size(), 1u);
  EXPECT_DOUBLE_EQ(Acct("6000").yearDebits, 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, F7BalancesOnTheShortSideAndF10RefusesAnUnbalancedEntry) {
  {
    // Debits 300, credits 250: F7 on the new line puts 50 on the credit side.
    ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "A", 300) + Line("1000", "B", -250) +
                        "\"2100\" Enter Enter F7 F10 Esc");
    Run(&keys);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u) << keys.All();
    EXPECT_EQ(lines[2].side, 'C');
    EXPECT_DOUBLE_EQ(lines[2].amount, 50);
  }
  {
    // 100 against 90: message 273, and nothing of the entry is kept.
    ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "A", 100) + "\"1000\" Enter Enter Enter \"90\" F10");
    Run(&keys);
    EXPECT_TRUE(keys.SawMessage(273)) << keys.All();
    EXPECT_EQ(Headers().size(), 1u) << "only the first entry";
    EXPECT_EQ(Lines().size(), 3u);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// F10 typed in the header, where the rows' own check is not met, refuses an
// entry whose lines do not balance even when no posting follows the save.
TEST_F(Journal, F10FromTheHeaderRefusesAnUnbalancedEntry) {
  PostAtOnce(false);
  ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "A", 50) + "Up Shift+Tab*2 F10");
  Run(&keys);
  EXPECT_TRUE(keys.SawMessage(273)) << keys.All();
  EXPECT_TRUE(Headers().empty()) << keys.All();
  EXPECT_TRUE(Lines().empty()) << keys.All();
}

// The number field left blank on an entry whose lines are typed shows the
// entry again: its totals stay those of its lines, and F10 there saves the
// header with their amount.
TEST_F(Journal, TheSameEntryShownAgainKeepsTheTotalsOfItsLines) {
  PostAtOnce(false);
  ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "A", 50) + Line("1000", "B", -50) +
                      "Up*2 Shift+Tab*4 \"99\" Enter Enter Enter Enter F10");
  Run(&keys);
  EXPECT_TRUE(keys.SawMessage(85)) << keys.All();
  ASSERT_EQ(Headers().size(), 1u) << keys.All();
  EXPECT_DOUBLE_EQ(Headers()[0].total, 50) << keys.All();
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, ALineInsertedBeforeLine20IsNumberedHalfwayAndRenumberedOnSave) {
  PostAtOnce(false);
  ASSERT_EQ(Stored({{"6000", 100}, {"1000", -100}}), "1");
  // Nothing of the edit reaches the file before F10: the lines on file are
  // noted at every key.
  std::vector<std::vector<int16_t>> onFile;
  KeyHook keys(
      "\"GJ\" Enter \"1\" Enter Enter Enter Enter Down Shift+F7 \"6100\" Enter Enter \"10\" Enter "
      "Ctrl+End \"1000\" Enter Enter Enter \"10\" F10 Esc");
  keys.hook = [&] {
    std::vector<int16_t> numbers;
    for (const TagLedgerDetail& d : Lines()) numbers.push_back(d.lineNumber);
    if (onFile.empty() || onFile.back() != numbers) onFile.push_back(numbers);
  };
  Run(&keys);
  keys.hook = nullptr;
  ASSERT_EQ(onFile.size(), 2u) << keys.All();
  EXPECT_EQ(onFile[0], (std::vector<int16_t>{10, 20})) << "until the save";
  std::vector<int16_t> numbers;
  std::vector<std::string> order;
  for (const TagLedgerDetail& d : Lines()) {
    numbers.push_back(d.lineNumber);
    order.push_back(Trim(d.account, 11));
  }
  EXPECT_EQ(numbers, (std::vector<int16_t>{10, 20, 30, 40})) << Failures();
  EXPECT_EQ(order, (std::vector<std::string>{"6000", "6100", "1000", "1000"}));
  EXPECT_BOOKS_AGREE(dir_);
}

TEST(LedgerLineNumbers, AnInsertedLineTakesTheNumberHalfwayOrWaitsForTheRenumbering) {
  const struct {
    int16_t current, previous, want;
    bool pending;
  } cases[] = {{20, 10, 15, false}, {15, 10, 13, false}, {10, 0, 5, false}, {11, 10, 10, true}, {1, 0, 0, true}};
  for (const auto& c : cases) {
    bool pending = false;
    EXPECT_EQ(LedgerInsertNumber(c.current, c.previous, &pending), c.want) << c.current << " after " << c.previous;
    EXPECT_EQ(pending, c.pending) << c.current << " after " << c.previous;
  }
}

TEST_F(Journal, SavingReDatesTheLinesAndRewritesNoLineThatDidNotChange) {
  PostAtOnce(false);
  ASSERT_EQ(Stored({{"6000", 100}, {"1000", -100}}), "1");
  {
    // Saved unchanged: any write to a line would fail here.
    NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 1, nx::kDiskFull);
    ScreenRecorder keys("\"GJ\" Enter \"1\" Enter Enter Enter Enter F10 Esc");
    Run(&keys);
    NxFaultClear();
    EXPECT_FALSE(keys.SawMessage(1893)) << Failures() << keys.All();
    ASSERT_EQ(Headers().size(), 1u);
    EXPECT_DOUBLE_EQ(Headers()[0].total, 100);
  }
  {
    ScreenRecorder keys("\"GJ\" Enter \"1\" Enter Enter Enter \"032024\" Enter F10 Esc");
    Run(&keys);
    ASSERT_EQ(Headers().size(), 1u);
    EXPECT_EQ(Headers()[0].transDate, 20240320) << Failures() << keys.All();
    for (const TagLedgerDetail& d : Lines()) EXPECT_EQ(d.date, 20240320) << d.lineNumber;
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, TheNumberFieldTakesThePeekedNumberOrAnEntryOnFile) {
  PostAtOnce(false);
  {
    // Any other missing number: 85, and nothing is written.
    ScreenRecorder keys("\"GJ\" Enter \"7\" Enter");
    Run(&keys);
    EXPECT_TRUE(keys.SawMessage(85)) << keys.All();
    EXPECT_TRUE(Headers().empty());
  }
  {
    // The peeked number typed by hand makes entry 1; after the save, field 1
    // left as it shows peeks a fresh number for the next entry.
    ScreenRecorder keys(std::string("\"GJ\" Enter \"1\" Enter Enter Enter Enter ") + Line("6000", "A", 5) +
                        "\"1000\" Enter Enter Enter \"5\" F10 Enter Enter Enter Enter Enter " +
                        Line("6000", "B", 7) + "\"1000\" Enter Enter Enter \"7\" F10 Esc");
    Run(&keys);
    std::vector<std::string> numbers;
    for (const TagGLHeader& h : Headers()) numbers.push_back(Trim(h.transNumber, 11));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2"})) << keys.All();
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Lines typed for a new entry, then the header changed to name another
// entry: F10 there saves nothing until that entry's lines are entered, where
// the lines typed went on file under the other entry's header.
TEST_F(Journal, AHeaderChangedToAnotherEntryIsNotSavedWithTheLinesTypedForTheFirst) {
  PostAtOnce(false);
  const std::string typed = std::string(kNewEntry) + Line("6000", "A", 50) + Line("1000", "B", -50) + "Up*2 ";
  // The journal field left for the number, or F10 typed while still in it.
  for (const char* other : {"\"XJ\" Enter Enter Enter F10", "\"XJ\" F10"}) {
    ScreenRecorder keys(typed + "Shift+Tab*5 " + other);
    Run(&keys);
    EXPECT_TRUE(Headers().empty()) << keys.All();
    EXPECT_TRUE(Lines().empty()) << keys.All();
  }
  // Another entry typed, then the number of one on file put in its header.
  const std::string stored = Stored({{"6000", 20}, {"1000", -20}});
  const std::vector<TagLedgerDetail> first = Lines();
  {
    ScreenRecorder keys(typed + "Shift+Tab*4 \"" + stored + "\" Enter Enter F10");
    Run(&keys);
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
    EXPECT_DOUBLE_EQ(Headers()[0].total, 20) << keys.All();
    ASSERT_EQ(Lines().size(), first.size()) << keys.All();
    for (size_t i = 0; i < first.size(); ++i) EXPECT_DOUBLE_EQ(Lines()[i].amount, first[i].amount);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, ASystemJournalEntryOpensReadOnly) {
  // The cash journal's entry of a check of 40.00 to 6000 typed on the Checks
  // screen with the on-line ledger on, not posted.
  TypedOptions({{kSysOptGLOnLine, 'Y'}, {kSysOptGLPostAtOnce, 'N'}, {kSysOptCheckRegisterOnLine, 'Y'}});
  // The Checks screen wants the parties' and the discounts' interface accounts.
  TypedAccounts({{"4900", "", '1', kAcctTypeAsset, 'D'}, {"5900", "", '1', kAcctTypeAsset, 'D'}});
  TypedInterface({{kIfaceReceiptDiscounts, "4900"}, {kIfacePaymentDiscounts, "5900"}});
  {
    ScreenRecorder keys(
        "Enter Enter \"C\" Enter Enter \"G\" Enter Enter \"Harbour Cleaning\" Enter Enter Enter Enter Enter Enter Enter \"R1\" Enter "
        "\"6000\" Enter Enter \"40\" Enter Enter Enter F10 Esc");
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    ASSERT_EQ(Headers().size(), 1u) << Failures() << keys.All();
  }
  const TagGLHeader cash = Headers()[0];
  ASSERT_EQ(Trim(cash.journalCode, 7), "CH");
  ASSERT_EQ(cash.postedFlag, 'N');
  ASSERT_EQ(Lines().size(), 2u);
  ScreenRecorder keys("\"CH\" Enter \"" + Trim(cash.transNumber, 11) + "\" Enter Ctrl+End \"9999\" Enter Enter Esc Esc");
  Run(&keys);
  EXPECT_TRUE(keys.Saw("Account 6000")) << "its lines are shown\n" << keys.All();
  EXPECT_TRUE(keys.SawMessage(1833)) << "no account goes onto a new line";
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Headers().size(), 1u);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, EscInTheLinesOfAnEditableEntryIsRefused) {
  ScreenRecorder keys(std::string(kNewEntry) + "Esc");
  Run(&keys);
  EXPECT_TRUE(keys.SawMessage(275)) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// Alt+P prints the voucher of a saved entry, for a user holding right 188.
// An entry never saved has no voucher: nothing is printed and the user is
// told why, however far its lines have come.
TEST_F(Journal, AltPPrintsASavedEntryOnlyAndNeedsRight188) {
  PostAtOnce(false);
  SharedStateGet()->accessLevel = kAccessSupervisor;
  {
    ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "Paper", 25) + "Alt+P");
    Run(&keys);
    EXPECT_TRUE(keys.SawMessage(6811)) << keys.All();
    EXPECT_FALSE(keys.Saw("Report Layout")) << keys.All();
  }
  EXPECT_TRUE(Headers().empty());
  {
    ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "Paper", 25) + Line("1000", "Paper", -25) + "F10 Esc");
    Run(&keys);
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
  }
  // The unsaved entry kept the number it took; the saved one has the next.
  const std::string saved = "\"GJ\" Enter \"" + Trim(Headers()[0].transNumber, 11) + "\" Enter Enter Enter Enter Alt+P";
  {
    ScreenRecorder keys(saved);
    Run(&keys);
    EXPECT_FALSE(keys.SawMessage(6811)) << keys.All();
    EXPECT_TRUE(keys.Saw("Report Layout")) << "the voucher's report starts: " << keys.All();
  }
  SharedStateGet()->accessLevel = 0;
  std::strcpy(SharedStateGet()->userId, "CLERK");
  {
    ScreenRecorder keys(saved);
    Run(&keys);
    EXPECT_FALSE(keys.Saw("Report Layout")) << keys.All();
  }
  SharedStateGet()->accessLevel = kAccessSupervisor;
  std::memset(SharedStateGet()->userId, 0, sizeof SharedStateGet()->userId);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, AFailedThirdLineLeavesNothingOfTheEntryAndItCanBeSavedAgain) {
  NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 3, nx::kDiskFull);
  KeyHook keys(std::string(kNewEntry) + Line("6000", "Office supplies", 500) + Line("1000", "Paper", -300) +
               "\"2100\" Enter \"Paper\" Enter Enter \"200\" F10 Enter F10 Esc");
  // What the files hold once the failure was shown, before F10 again.
  bool looked = false;
  size_t headers = 0, lines = 0, register_ = 0;
  double moved = 0;
  keys.hook = [&] {
    if (looked || !keys.SawMessage(1893)) return;
    looked = true;
    headers = Headers().size();
    lines = Lines().size();
    register_ = Register().size();
    for (const char* a : {"6000", "6900", "1000", "2100"}) moved += Acct(a).yearDebits + Acct(a).yearCredits;
  };
  Run(&keys);
  keys.hook = nullptr;
  NxFaultClear();
  ASSERT_TRUE(looked) << keys.All();
  EXPECT_EQ(headers, 0u);
  EXPECT_EQ(lines, 0u);
  EXPECT_EQ(register_, 0u);
  EXPECT_DOUBLE_EQ(moved, 0);
  // The entry stayed on the screen, and F10 once more saves it whole.
  ASSERT_EQ(Headers().size(), 1u) << Failures() << keys.All();
  EXPECT_EQ(Headers()[0].postedFlag, 'Y');
  EXPECT_EQ(Lines().size(), 3u);
  EXPECT_EQ(Register().size(), 1u);
  EXPECT_DOUBLE_EQ(Acct("6900").yearDebits, 500);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, AnEntryOpenAtOneStationCannotBeChangedAtAnother) {
  PostAtOnce(false);
  ASSERT_EQ(Stored({{"6000", 100}, {"1000", -100}}), "1");
  Peer peer([](Peer& self) {
    // The first station opens entry 1 and stays in its lines until told.
    return StationHeld(self, "\"GJ\" Enter \"1\" Enter Enter Enter Enter Down",
                       [](const KeyHook& keys) { return keys.KeysRead() == 8; });
  });
  ASSERT_EQ(peer.Recv(), 'H');
  corefiles::Reports().clear();
  ScreenRecorder keys("\"GJ\" Enter \"1\" Enter \"OTHER\" Enter Enter Enter");
  Run(&keys);
  bool locked = false;
  for (const corefiles::Report& r : corefiles::Reports())
    locked |= (r.status == nx::kRecordLocked || r.status == nx::kFileLocked) && r.path.find("ZORGLTH") != std::string::npos;
  EXPECT_TRUE(locked) << Failures() << keys.All();
  peer.Send('R');
  EXPECT_EQ(peer.Join(), 0);
  ASSERT_EQ(Headers().size(), 1u);
  EXPECT_NE(Trim(Headers()[0].reference, 11), "OTHER");
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, AnEntryPostedElsewhereAfterItWasShownIsNotOpenedForChange) {
  PostAtOnce(false);
  ASSERT_EQ(Stored({{"6000", 100}, {"1000", -100}}), "1");
  // Between the number and the date's Enter, another station posts entry 1
  // with the ledger's own posting.
  KeyHook keys("\"GJ\" Enter \"1\" Enter Enter Enter Enter Up");
  keys.hook = [&] {
    if (keys.KeysRead() != 7) return;
    FileHandle h, lh, ah, jh;
    ASSERT_EQ(h.Open(kGLHeaderFile), 0);
    ASSERT_EQ(lh.Open(kGLLineFile), 0);
    ASSERT_EQ(ah.Open(kAcctFile), 0);
    ASSERT_EQ(jh.Open(kJournalFile), 0);
    GLTranKey k = GLTranKeyMake("GJ", "1");
    TagGLHeader g{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), &k, &g, sizeof g), 0);
    ASSERT_EQ(PostGLTransaction(h.get(), lh.get(), ah.get(), jh.get(), &g), 1);
  };
  Run(&keys);
  keys.hook = nullptr;
  EXPECT_TRUE(keys.SawMessage(257)) << keys.All();
  EXPECT_FALSE(keys.Saw("Account 6000")) << "its lines are not entered";
  ASSERT_EQ(Headers().size(), 1u);
  EXPECT_EQ(Headers()[0].postedFlag, 'Y');
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, AnotherStationSavesAndPostsWhileLinesAreTypedHereUnsaved) {
  Peer peer([](Peer& self) {
    // The first station types a new entry's lines and waits before F10.
    return StationHeld(self,
                       std::string(kNewEntry) + Line("6000", "Theirs", 500) + Line("1000", "Theirs", -500) + "F10 Esc",
                       [](const KeyHook& keys) { return keys.KeysLeft() == 2; });
  });
  ASSERT_EQ(peer.Recv(), 'H');
  ScreenRecorder keys(std::string(kNewEntry) + Line("6100", "Mine", 70) +
                      "\"2100\" Enter Enter Enter \"70\" F10 Esc");
  Run(&keys);
  ASSERT_EQ(Headers().size(), 1u) << Failures() << keys.All();
  EXPECT_EQ(Trim(Headers()[0].transNumber, 11), "2") << "the first station took number 1";
  EXPECT_EQ(Headers()[0].postedFlag, 'Y');
  EXPECT_DOUBLE_EQ(Acct("6900").yearDebits, 70);
  peer.Send('R');
  EXPECT_EQ(peer.Join(), 0);
  std::vector<std::string> numbers;
  for (const TagGLHeader& h : Headers()) numbers.push_back(Trim(h.transNumber, 11));
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2"})) << "both saved";
  EXPECT_EQ(Lines().size(), 4u);
  EXPECT_DOUBLE_EQ(Acct("6900").yearDebits, 570);
  EXPECT_BOOKS_AGREE(dir_);
}

// The screen keeps the preferences open between saves: a setting another
// station changes while it is open counts from the next save.
TEST_F(Journal, SettingsChangedElsewhereWhileTheScreenIsOpenCountFromTheNextSave) {
  Peer peer([this](Peer& self) {
    if (self.Recv() != 'G') return __LINE__;
    syspreftyped::Change({{kSysOptGLPostAtOnce, 'N'}, {kSysOptCheckRegisterOnLine, 'N'}, {kSysOptUserSecurity, 'Y'}});
    PEER_CHECK(!::testing::Test::HasFailure());
    self.Send('D');
    return 0;
  });
  const std::string entry = std::string(kNewEntry) + Line("6000", "Paper", 40) + Line("1000", "Paper", -40) + "F10 ";
  KeyHook keys(entry + entry + "Esc");
  ASSERT_TRUE(RunWithChangeAfterFirstSave(&keys, &peer)) << keys.All();
  const std::vector<TagGLHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 2u) << Failures() << keys.All();
  EXPECT_EQ(headers[0].postedFlag, 'Y');
  EXPECT_NE(headers[1].postedFlag, 'Y') << "saved after posting at once was turned off";
  EXPECT_EQ(Register().size(), 1u) << "the second bank line saved with the register off";
  EXPECT_DOUBLE_EQ(Acct("6000").yearDebits, 40);
  EXPECT_BOOKS_AGREE(dir_);
}

// The date's periods are read on the screen's open preferences: another
// station moving the current period on while the screen is open counts at
// the next date typed.
TEST_F(Journal, APeriodMadeCurrentElsewhereWhileTheScreenIsOpenCountsAtTheNextDate) {
  Peer peer([](Peer& self) {
    if (self.Recv() != 'G') return __LINE__;
    settingstyped::CurrentPeriod(4);
    PEER_CHECK(!::testing::Test::HasFailure());
    self.Send('D');
    return 0;
  });
  const std::string entry = std::string(kNewEntry) + Line("6000", "Paper", 40) + Line("1000", "Paper", -40) + "F10 ";
  KeyHook keys(entry + entry + "Esc Esc");
  ASSERT_TRUE(RunWithChangeAfterFirstSave(&keys, &peer)) << keys.All();
  constexpr int kMsgNotCurrentPeriod = 17;
  EXPECT_TRUE(keys.SawMessage(kMsgNotCurrentPeriod)) << keys.All();
  EXPECT_EQ(Headers().size(), 1u) << "an entry dated in a period no longer current was saved";
  EXPECT_DOUBLE_EQ(Acct("6000").yearDebits, 40);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, ALineChangedElsewhereSinceItWasShownIsNotWrittenOver) {
  PostAtOnce(false);
  ASSERT_EQ(Stored({{"6000", 100}, {"1000", -100}}), "1");
  // In the first line's description "Mine" is typed; before F10 another
  // process changes that line. The stored line is shown, the user types
  // "Mine" again and saves.
  KeyHook keys("\"GJ\" Enter \"1\" Enter Enter Enter Enter Enter \"Mine\" F10 Enter Enter \"Mine\" F10 Esc");
  const std::string path = FilePath(kGLLineFile);
  auto firstLine = [&] {
    for (const TagLedgerDetail& d : Lines())
      if (d.lineNumber == 10) return Trim(d.description, 25);
    return std::string();
  };
  bool changed = false;
  std::string afterRefusal;
  keys.hook = [&] {
    if (keys.KeysRead() == 13 && !changed) {
      changed = true;
      // Another program's write: this program's journal screen finds the
      // entry held by the one open here.
      Peer other([&](Peer&) {
        FileHandle h;
        PEER_CHECK(h.OpenPath(path.c_str()) == 0);
        GLLineKey k{};
        PkTextPadCopy(k.journalCode, "GJ", kJournalCodeChars);
        std::memcpy(k.transNumber, Num(1).c_str(), kTransNumberSize);
        k.lineNumber = 10;
        TagLedgerDetail d{};
        PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), &k, &d, sizeof d) == 0);
        PkTextPadCopy(d.description, "Theirs", 24);
        PEER_CHECK(NxWrite(nx::kOpUpdate, h.get(), nullptr, &d, sizeof d) == 0);
        h.Close();
        return 0;
      });
      EXPECT_EQ(other.Join(), 0);
    }
    if (afterRefusal.empty() && keys.SawMessage(1891)) afterRefusal = firstLine();
  };
  Run(&keys);
  keys.hook = nullptr;
  ASSERT_TRUE(changed);
  EXPECT_TRUE(keys.SawMessage(1891)) << keys.All();
  EXPECT_TRUE(keys.Saw("Theirs")) << "the stored line is shown";
  EXPECT_EQ(afterRefusal, "Theirs") << "not written over";
  EXPECT_EQ(firstLine(), "Mine") << "typed again and saved\n" << Failures() << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, F6DeletesTheLinesOnlyWhenTheHeaderIsMarked) {
  PostAtOnce(false);
  ASSERT_EQ(Stored({{"6000", 100}, {"1000", -100}}), "1");
  const std::string open = "\"GJ\" Enter \"1\" Enter Enter Enter Enter ";
  {
    // The header's update when it is marked deleted fails: the lines stay,
    // and so does the entry on the screen.
    NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 1, nx::kDiskFull);
    ScreenRecorder keys(open + "F6 Enter Enter Esc");
    Run(&keys);
    NxFaultClear();
    EXPECT_TRUE(keys.SawMessage(1229)) << keys.All();
    EXPECT_TRUE(keys.SawMessage(1893));
    EXPECT_EQ(Lines().size(), 2u);
    ASSERT_EQ(Headers().size(), 1u);
    EXPECT_EQ(Headers()[0].deletedFlag, 'N');
  }
  {
    ScreenRecorder keys(open + "F6 Enter Esc");
    Run(&keys);
    EXPECT_TRUE(Lines().empty()) << Failures() << keys.All();
    ASSERT_EQ(Headers().size(), 1u);
    EXPECT_EQ(Trim(Headers()[0].reference, 11), "DELETED");
    EXPECT_EQ(Headers()[0].deletedFlag, 'Y');
  }
  {
    // A new entry deleted before its first save: its number stays used by a
    // deleted header, and none of its lines reaches the file.
    ScreenRecorder keys("\"J2\" Enter Enter Enter Enter Enter " + Line("6000", "A", 5) + "F6 Enter Esc");
    Run(&keys);
    ASSERT_EQ(Headers().size(), 2u) << Failures() << keys.All();
    const TagGLHeader h = Headers()[1];
    EXPECT_EQ(Trim(h.journalCode, 7) + Trim(h.transNumber, 11), "J21");
    EXPECT_EQ(Trim(h.reference, 11), "DELETED");
    EXPECT_EQ(h.deletedFlag, 'Y');
    EXPECT_TRUE(Lines().empty());
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// The record-manager failures reported while it is installed, each with
// whether this process had a transaction open at that moment.
class ReportProbe {
 public:
  ReportProbe() { next_ = DbErrorHookSet(&Probe); }
  ~ReportProbe() { DbErrorHookSet(next_); }
  static std::vector<std::pair<std::string, bool>>& Seen() {
    static std::vector<std::pair<std::string, bool>> seen;
    return seen;
  }

 private:
  static void Probe(const DbErrorReport& r) {
    const int st = NxBegin();
    if (st == nx::kOk) NxAbort();
    Seen().push_back({r.path ? r.path : "", st == nx::kTransactionActive});
    if (next_) next_(r);
  }
  static inline DbErrorHook next_ = nullptr;
};

TEST_F(Journal, AFailedSaveOrDeletionIsReportedAfterItsTransactionEnds) {
  PostAtOnce(false);
  ASSERT_EQ(Stored({{"6000", 100}, {"1000", -100}}), "1");
  PostAtOnce(true);
  const struct {
    const char* name;
    const char* file;
    std::string script;
  } cases[] = {
      {"a line's write", "ZORGLTD.DB", std::string(kNewEntry) + Line("6000", "A", 5) + Line("1000", "A", -5) + "F10 Enter Esc"},
      {"the header's write", "ZORGLTH.DB", std::string(kNewEntry) + Line("6000", "A", 5) + Line("1000", "A", -5) + "F10 Enter Esc"},
      {"the deletion's header", "ZORGLTH.DB", "\"GJ\" Enter \"1\" Enter Enter Enter Enter F6 Enter Enter Esc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportProbe probe;
    ReportProbe::Seen().clear();
    NxFaultSet(c.file, nx::kFaultWrite, 1, nx::kDiskFull);
    ScreenRecorder keys(c.script);
    Run(&keys);
    NxFaultClear();
    EXPECT_TRUE(keys.SawMessage(1893)) << keys.All();
    bool named = false;
    for (const auto& [path, open] : ReportProbe::Seen()) {
      named = named || path.find(c.file) != std::string::npos;
      EXPECT_FALSE(open) << path << ": reported while its transaction was open";
    }
    EXPECT_TRUE(named) << Failures();
  }
  EXPECT_EQ(Headers().size(), 1u) << "nothing saved, nothing deleted";
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, ABankLineThatLeavesItsAccountOrTheEntryLosesItsRegisterEntryAtTheSave) {
  PostAtOnce(false);
  const struct {
    const char* name;
    const char* edit;  // on the bank line (the second row), ending with F10
  } cases[] = {
      {"its account changed", "\"2100\" Enter Enter F10"},
      {"the line deleted", "Shift+F6 \"2100\" Enter Enter Enter \"100\" F10"},
      {"its account changed, then the line deleted", "\"2100\" Enter Shift+F6 \"2100\" Enter Enter Enter \"100\" F10"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    {
      ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "A", 100) + "\"1000\" Enter Enter Enter \"100\" F10");
      Run(&keys);
      ASSERT_EQ(Register().size(), 1u) << Failures() << keys.All();
    }
    ScreenRecorder keys("\"GJ\" Enter \"" + std::to_string(number) + "\" Enter Enter Enter Enter Down " + c.edit + " Esc");
    Run(&keys);
    EXPECT_TRUE(Register().empty()) << Failures() << keys.All();
    std::vector<std::string> accounts;
    for (const TagLedgerDetail& d : Lines())
      if (std::string(d.transNumber) == Num(number)) accounts.push_back(Trim(d.account, 11));
    EXPECT_EQ(accounts, (std::vector<std::string>{"6000", "2100"}));
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// The totals row of the last screen shown: "debits credits".
std::string TotalsShown(const ScreenRecorder& keys) {
  if (keys.Seen().empty()) return "";
  const std::string& screen = keys.Seen().back();
  const size_t at = screen.find("Totals:");
  if (at == std::string::npos) return "";
  const size_t end = screen.find('\n', at);
  char debits[32] = {}, credits[32] = {};
  if (std::sscanf(screen.substr(at + 7, end - at - 7).c_str(), "%31s %31s", debits, credits) != 2) return "";
  return std::string(debits) + " " + credits;
}

TEST_F(Journal, LineEditsKeepTheTotalsRight) {
  PostAtOnce(false);
  const std::string open = "\"GJ\" Enter \"" + Stored({{"6000", 50}, {"1000", -50}}) + "\" Enter Enter Enter Enter ";
  const struct {
    const char* name;
    std::string script;
    int message;        // 0: none expected
    const char* shown;  // text on some screen, or null
    const char* totals; // on the last screen
  } cases[] = {
      {"an amount without an account leaves the totals", std::string(kNewEntry) + Line("6000", "A", 100) + "F7 Up",
       0, nullptr, "100.00 0.00"},
      {"a debit typed and taken back opens the credit column again",
       std::string(kNewEntry) + "\"6000\" Enter Enter \"100\" Shift+Tab Tab \"0\" Tab \"7\" Tab", 0, nullptr,
       "0.00 7.00"},
      {"F3 balances on the difference account", std::string(kNewEntry) + Line("6000", "A", 100) + "F3", 0,
       "Reconcile Trans. Differ.", "100.00 100.00"},
      {"a stored line turned into a comment leaves the totals and the entry unbalanced",
       open + "\"COMMENT\" Enter Enter F10", 273, nullptr, "0.00 50.00"},
      {"F7 on a balanced entry", open + "Ctrl+End F7", 261, nullptr, "50.00 50.00"},
      {"F10 without lines", std::string(kNewEntry) + "F10", 489, nullptr, "0.00 0.00"},
      {"a note needs the journal and the number", "\"GJ\" Alt+N", 1889, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRecorder keys(c.script);
    Run(&keys);
    if (c.message) {
      EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    }
    if (c.shown) {
      EXPECT_TRUE(keys.Saw(c.shown)) << keys.All();
    }
    if (c.totals) {
      EXPECT_EQ(TotalsShown(keys), c.totals) << keys.All();
    }
  }
  // None of it was saved.
  EXPECT_EQ(Headers().size(), 1u);
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// Opened again, an entry of three lines shows each in its own row as soon as
// the cursor waits on the first.
TEST_F(Journal, AnEntryOpenedAgainDrawsEveryLineAtOnce) {
  PostAtOnce(false);
  const std::string number = Stored({{"6000", 500}, {"1000", -300}, {"2100", -200}});
  ScreenRecorder keys("\"GJ\" Enter \"" + number + "\" Enter Enter Enter Enter");
  Run(&keys);
  const auto inLines = std::find_if(keys.Seen().begin(), keys.Seen().end(), [](const std::string& screen) {
    return gridshown::Read(screen, {"Account", "Debit", "Credit"}).Under(0, "Account") == "6000";
  });
  ASSERT_NE(inLines, keys.Seen().end()) << keys.All();
  const gridshown::Grid grid = gridshown::Read(*inLines, {"Account", "Debit", "Credit"});
  const struct {
    const char* account;
    const char* debit;
    const char* credit;
  } want[] = {{"6000", "500.00", ""}, {"1000", "", "300.00"}, {"2100", "", "200.00"}};
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grid.Under(i, "Account"), want[i].account) << *inLines;
    EXPECT_EQ(grid.Under(i, "Debit"), want[i].debit) << *inLines;
    EXPECT_EQ(grid.Under(i, "Credit"), want[i].credit) << *inLines;
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, EscOnAnUnsavedEntryAsksBeforeItsNoteGoes) {
  const std::string notes = dir_ + "/NOTES";
  auto noteFiles = [&] {
    std::vector<std::string> names;
    if (std::filesystem::is_directory(notes))
      for (const auto& e : std::filesystem::directory_iterator(notes)) names.push_back(e.path().filename());
    return names;
  };
  // No keeps the form: Alt+N on it opens the same note again.
  {
    ScreenRecorder keys("\"GJ\" Enter Enter Alt+N \"remember\" F10 Esc \"N\" Alt+N End");
    Run(&keys);
    EXPECT_TRUE(keys.SawMessage(18891)) << keys.All();
    EXPECT_FALSE(keys.SawMessage(1053)) << "one question";
    const auto& seen = keys.Seen();
    auto asked =
        std::find_if(seen.begin(), seen.end(), [](const std::string& s) { return s.find("never saved") != s.npos; });
    EXPECT_TRUE(std::any_of(asked, seen.end(), [](const std::string& s) { return s.find("remember") != s.npos; }))
        << "the note opens again after No";
  }
  ASSERT_EQ(noteFiles().size(), 1u);
  // Yes leaves and deletes the note; the entry was never saved.
  {
    ScreenRecorder keys("\"GJ\" Enter Enter Esc \"Y\"");
    Run(&keys);
    EXPECT_TRUE(keys.SawMessage(18891)) << keys.All();
  }
  EXPECT_TRUE(noteFiles().empty());
  EXPECT_TRUE(Headers().empty());
  // Without a note Esc asks only whether to leave.
  {
    ScreenRecorder keys("\"GJ\" Enter Enter Esc \"Y\"");
    Run(&keys);
    EXPECT_FALSE(keys.SawMessage(18891));
    EXPECT_TRUE(keys.SawMessage(1053)) << keys.All();
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(Journal, NoteNamesStayInsideTheNotesFolder) {
  const struct {
    const char* text;
    bool safe;
  } cases[] = {{"GJ", true}, {"         1", true}, {"../x", false}, {"a/b", false}, {"a\\b", false},
               {"..", false}, {"A\x01", false}, {"A\x7f", false}};
  for (auto& c : cases) EXPECT_EQ(GLTranNotePartSafe(c.text), c.safe) << c.text;
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace gltrantest

namespace gltrantest {

std::string g_voucherPath;

int VoucherFileOpen(TagRepInfo* report) {
  int handle = -1;
  if (PkFileCreate(g_voucherPath.c_str(), &handle) != 0) return 0;
  report->outputFile = handle;
  return 1;
}

// The layout dialog's choice: a text file.
int VoucherToFile(TagRepInfo* report, const char*, const char*, const char*) {
  report->outputKind = kRepTextFile;
  report->fileFormat = kRepFormatText;
  return ReportOutputOpen(report);
}

TEST_F(Journal, ASavedEntryPrintsItsVoucherWhenTheLedgerAsksForOne) {
  {
    // The General journal's options on the System Preferences screen, then
    // its voucher printed.
    ScreenRecorder typed("Enter*26 Enter*4 \"Y\" F10");
    EditSystemPref();
    TagSystemPref sys{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeySystem, &sys));
    ASSERT_EQ(sys.voucherFlags[0][kSysVoucherPrint], 'Y') << typed.All();
  }
  g_voucherPath = std::string(SharedStateGet()->companyFolder) + "/voucher.txt";
  ReportOutputCalls calls;
  calls.layoutDialog = &VoucherToFile;
  calls.fileOpen = &VoucherFileOpen;
  const ReportOutputCalls before = ReportOutputCallsSet(calls);
  ScreenRecorder keys(std::string(kNewEntry) + Line("6000", "Office supplies", 500) + Line("1000", "Paper", -500) +
                      "F10 Esc");
  SharedStateGet()->command = kCmdGeneralJournal;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  ReportOutputCallsSet(before);
  std::ifstream in(g_voucherPath);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Headers().size(), 1u);
  EXPECT_NE(text.find("General Ledger Transaction"), std::string::npos) << keys.All();
  EXPECT_NE(text.find("Office supplies"), std::string::npos) << text;
  EXPECT_NE(text.find("Totals:"), std::string::npos) << text;
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace gltrantest
