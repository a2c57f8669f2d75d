// The system preferences screen: the journal area and its counters, the
// password pair, user security and the supervisor, and the conversions of
// the on-line switches with what a failure leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "posting/ledger/basegl.h"
#include "posting/register/checkreg.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "bookscheck.h"
#include "cash_keys.h"
#include "mastertyped.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"
#include "settings/syspref_screen.h"
#include "filenew.h"
#include "settingstyped.h"
#include "usersfolder.h"

namespace syspref_screen_test {

// Keeps the confirmation field's text at every key read.
class ConfirmProbe : public FormProbe {
 public:
  explicit ConfirmProbe(const std::string& script) : FormProbe(script) {}
  // One entry is kept per read, an empty one when no form is up, so the index counts key reads.
  // The text is taken before the key is fetched, so it shows the effect of the keys before it.
  int32_t ReadKey() override {
    TagForm* form = PkFormCurrent();
    confirm.push_back(form && form->fields ? PkFieldText(form->fields, 44) : "");
    return FormProbe::ReadKey();
  }
  std::vector<std::string> confirm;
};

// From field 1 to the journal field, and from there (General) to field 42.
const std::string kToJournal = "Enter*26 ";
// The nine Enters fit only while General is chosen: the journal decides which fields the cursor
// stops at, and with Billing it goes through 29, 31, 32, 33 and 35.
const std::string kToPasswordRequired = kToJournal + "Enter*9 ";

// A company made by File > New, a supervisor signed on, and the Billing
// and Receivables counters typed in the journal area.
class SysPrefScreen : public company::CompanyFolder {
 protected:
  // A fatal failure in a base SetUp or a helper returns only from that function, so the checks in
  // between keep later steps from running without a company. The supervisor is signed on before
  // the counters are typed.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Preferences Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    // This counter lands in lastNumbers[7], the next one in lastNumbers[8]; the tests below look
    // for 4711 and 815 there.
    settingstyped::JournalCounter('B', kDocumentTypeRecurringInvoice, 4, 4711);
    settingstyped::JournalCounter('R', 8, 4, 815);
  }
  void TearDown() override {
    NxFaultClear();
    CompanyFolder::TearDown();
  }
  // A failed read marks the test as failed but does not stop it, and a zeroed record comes back.
  static TagSystemPref StoredSystem() {
    TagSystemPref s{};
    EXPECT_TRUE(Stored(kPrefKeySystem, &s));
    return s;
  }
  static TransInfoPref StoredInfo() {
    TransInfoPref t{};
    EXPECT_TRUE(Stored(kPrefKeyTransInfo, &t));
    return t;
  }
  static bool SameSystem(const TagSystemPref& a, const TagSystemPref& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

// Every option is named on the screen, and the folders of a company made
// with the default record are shown whole.
TEST_F(SysPrefScreen, OptionsAreNamedAndDefaultFoldersShowWhole) {
  TagSystemPref sys = StoredSystem();
  TagSystemPref defaults{};
  // The default folders depend on the program folder: with /opt/zor the payroll folder checked
  // below is its sibling, /opt/KYPWIN. Only linkedFolders is copied from the defaults, so the
  // company's other preferences stay as they were made.
  ASSERT_EQ(PathsSet("/opt/zor", dir_.c_str(), nullptr), 0);
  SysPrefDefault(reinterpret_cast<char*>(&defaults));
  std::memcpy(sys.linkedFolders, defaults.linkedFolders, sizeof sys.linkedFolders);
  Put(sys);
  ScreenRecorder keys("Esc Enter");
  EditSystemPref();
  for (const char* placeholder : {"Option 2:", "Option 6:", "Option 10:", "Option 13:", "Option 21:"})
    EXPECT_FALSE(keys.Saw(placeholder)) << placeholder << "\n" << keys.All();
  for (const char* label : {"Ask station at start:", "Check stub captions:", "Moves at last cost:",
                            "Purge back orders:", "Service invoices:"})
    EXPECT_TRUE(keys.Saw(label)) << label << "\n" << keys.All();
  EXPECT_TRUE(keys.Saw("Payroll:          /opt/KYPWIN ")) << keys.All();
}

TEST_F(SysPrefScreen, TheJournalAreaShowsTheCounterOfTheJournalChosen) {
  // The argument is not itself the counter: 4 leads to 7 and 8 to 15, while 0 has none and gives
  // kSysJournalNoCounter.
  EXPECT_EQ(JournalCounterOf(0), kSysJournalNoCounter);
  EXPECT_EQ(JournalCounterOf(4), 7);
  EXPECT_EQ(JournalCounterOf(8), 15);
  {
    FormProbe general(kToJournal + "Enter Esc Enter");
    EditSystemPref();
    EXPECT_TRUE(general.Saw("System Preferences")) << general.All();
    EXPECT_FALSE(general.Saw("Last used")) << "General has no counter\n" << general.All();
  }
  // Billing: options 29, 31, 32 and 33, then its counter in field 35.
  FormProbe billing(kToJournal + "\"B\" Enter Enter*4 Esc Enter");
  EditSystemPref();
  EXPECT_TRUE(billing.Saw("Last used recurring invoice number:")) << billing.All();
  EXPECT_TRUE(billing.Saw("4711")) << billing.All();
  ASSERT_GE(billing.visited.size(), 3u);
  // The script ends with Esc and Enter, so the second visit from the end is the field the cursor
  // was on when Esc was read, after the four Enters had carried it from 29 over 31, 32 and 33.
  EXPECT_EQ(billing.visited[billing.visited.size() - 2], 35) << "the counter of Billing is field 35";
}

TEST_F(SysPrefScreen, ACounterIsStoredAndOneBeyondThirtyTwoBitsIsRefused) {
  // Receivables: options 29 to 32, then its counter in field 34.
  FormProbe refused(kToJournal + "\"R\" Enter Enter*4 \"4294967296\" Enter Enter Esc Enter");
  EditSystemPref();
  EXPECT_TRUE(refused.SawMessage(kMsgCounterRange)) << refused.All();
  // 4294967296 is 2 to the power 32, one more than an unsigned 32-bit counter holds. Cut to 32
  // bits it would become 0, so the stored 815 shows that it was refused and not wrapped.
  EXPECT_EQ(StoredInfo().lastNumbers[8], 815u);

  ScreenRecorder saved(kToJournal + "\"R\" Enter Enter*4 \"4294967295\" F10");
  EditSystemPref();
  EXPECT_EQ(StoredInfo().lastNumbers[8], 4294967295u) << saved.All();
  EXPECT_EQ(StoredInfo().lastNumbers[7], 4711u) << "other counters are kept";
}

TEST_F(SysPrefScreen, ThePasswordPairIsCheckedAndNeverShown) {
  {
    // Turning the option on without typing a password stops the save at F10; the Enter after it
    // closes the message and Esc leaves the screen.
    FormProbe missing(kToPasswordRequired + "\"Y\" Enter F10 Enter Esc Enter");
    EditSystemPref();
    EXPECT_TRUE(missing.SawMessage(kMsgSysPasswordMissing)) << missing.All();
    EXPECT_NE(StoredSystem().options[kSysOptPasswordRequired], 'Y') << "nothing written";
  }
  {
    ConfirmProbe differs(kToPasswordRequired + "\"Y\" Enter \"Quay12\" Enter \"Quay13\" Enter Enter Esc Enter");
    EditSystemPref();
    EXPECT_TRUE(differs.SawMessage(kMsgSysPasswordDiffers)) << differs.All();
    // The last entry but one was taken when Esc was read, after the message about Quay13 was
    // closed.
    ASSERT_GE(differs.confirm.size(), 3u);
    EXPECT_EQ(differs.confirm[differs.confirm.size() - 2], "") << "the confirmation is emptied";
  }
  FormProbe saved(kToPasswordRequired + "\"Y\" Enter \"Quay12\" Enter \"Quay12\" F10");
  EditSystemPref();
  EXPECT_EQ(StoredSystem().options[kSysOptPasswordRequired], 'Y') << saved.All();
  EXPECT_TRUE(OverridePasswordCheck("Quay12"));
  EXPECT_FALSE(saved.Saw("Quay12"));
  // Shown again: empty, and saving the empty pair keeps the password.
  ScreenRecorder again(kToPasswordRequired + "Enter F10");
  EditSystemPref();
  EXPECT_TRUE(OverridePasswordCheck("Quay12")) << again.All();
}

TEST_F(SysPrefScreen, SecurityWithoutASupervisorPasswordWarnsAndWritesNothing) {
  const TagSystemPref before = StoredSystem();
  // Enter*5 moves from field 1 to field 6, the user security option. The keys go on to F10 after
  // the option has been set to Yes, so the test covers the save as well as the field.
  ScreenRecorder keys("Enter*5 \"Y\" Enter Enter F10 Enter Esc Enter");
  EditSystemPref();
  EXPECT_TRUE(keys.Saw("A supervisor password must be assigned")) << keys.All();
  EXPECT_TRUE(SameSystem(StoredSystem(), before));
}

TEST_F(SysPrefScreen, BelowTheSupervisorSecuritySwitchesOnlyWithItsPassword) {
  // The password is set first so that the warning about a missing one does not apply here and the
  // access level alone decides.
  ASSERT_EQ(SupervisorPasswordSet("Boss1"), 0);
  SignedOnAs(kAccessUser, "CLERK");
  const TagSystemPref before = StoredSystem();
  ScreenRecorder refused("Enter*5 \"Y\" F10 \"Wrong\" Enter Enter Esc Enter Esc Enter");
  EditSystemPref();
  EXPECT_TRUE(refused.SawMessage(kMsgSecuritySupervisorOnly)) << refused.All();
  EXPECT_TRUE(SameSystem(StoredSystem(), before));
  EXPECT_EQ(SharedStateGet()->accessLevel, kAccessUser);

  // The right password does two things: it lets the option through and raises the session to
  // supervisor, where the wrong one above left it at user level.
  ScreenRecorder allowed("Enter*5 \"Y\" F10 \"Boss1\" Enter");
  EditSystemPref();
  EXPECT_EQ(StoredSystem().options[kSysOptUserSecurity], 'Y') << allowed.All();
  EXPECT_EQ(SharedStateGet()->accessLevel, kAccessSupervisor);
  EXPECT_TRUE(SysPrefIsYes(kSysOptUserSecurity)) << "the cache is reloaded";
}

TEST_F(SysPrefScreen, AChangeMadeMeanwhileIsShownNotOverwritten) {
  class Changer : public FormProbe {
   public:
    using FormProbe::FormProbe;
    int32_t ReadKey() override {
      // visited grows in the base ReadKey, so its size is 1 just once, at the second read: the
      // other change is stored after the form was filled and before F10. The namespace is spelled
      // out because this local class is not derived from the fixture.
      if (visited.size() == 1) {
        TagSystemPref other{};
        EXPECT_TRUE(gnrlfile::Stored(kPrefKeySystem, &other));
        other.options[1] = 'Y';  // field 2
        gnrlfile::Put(other);
      }
      return FormProbe::ReadKey();
    }
  } keys("Enter*2 \"N\" F10 Enter Esc Enter");
  // A new company keeps customer history: switching it off is the change.
  ASSERT_EQ(StoredSystem().options[kSysOptCustomerHistory], 'Y');
  EditSystemPref();
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORGNRL")) << keys.All();
  const TagSystemPref s = StoredSystem();
  EXPECT_EQ(s.options[1], 'Y');
  EXPECT_EQ(s.options[kSysOptCustomerHistory], 'Y') << "nothing is written";
  bool shown = false;
  // The first three snapshots are skipped, so the Yes has to come from a later one, after the
  // other change was stored and the form was loaded again.
  for (size_t i = 3; i < keys.Seen().size(); ++i)
    shown |= keys.Seen()[i].find("Ask station at start:       Yes") != std::string::npos;
  EXPECT_TRUE(shown) << "the stored values are shown\n" << keys.All();
}

// A company with every file and one unposted check written by hand on bank
// 1000, typed on Checks:
// the register conversion makes its entry, the ledger conversion its
// ledger transaction.
class SysPrefSwitches : public SysPrefScreen {
 protected:
  void SetUp() override {
    SysPrefScreen::SetUp();
    // The files are created before records are typed into them, the chart before the interface
    // accounts that name it, and both before the check, whose screen depends on them.
    ASSERT_EQ(CompanyFilesCreate(nullptr), 0);
    mastertyped::Chart({{.number = "1000", .type = "A", .bank = true},
                        {.number = "1200", .type = "A"},
                        {.number = "2000", .type = "L"},
                        {.number = "4900", .type = "R"},
                        {.number = "5000", .type = "E"},
                        {.number = "5900", .type = "E"}});
    if (HasFatalFailure()) return;
    // The Checks screen asks for the cash, receivables, payables and both
    // discount accounts.
    settingstyped::Interface({{kIfaceCash, "1000"},
                              {kIfaceReceivables, "1200"},
                              {kIfacePayables, "2000"},
                              {kIfaceReceiptDiscounts, "4900"},
                              {kIfacePaymentDiscounts, "5900"}});
    ScreenRecorder keys(cashkeys::LedgerPayee(kCashKindCheck, "1000", "60", {{"5000", "60"}}, "Acme Supplies", "1044"));
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    const std::vector<TagCashHeader> checks = All<TagCashHeader>(kCashHeaderFile);
    ASSERT_EQ(checks.size(), 1u) << keys.All();
    ASSERT_EQ(checks[0].posted, 'N');
    number_ = FieldTextOf(checks[0].transNumber, sizeof checks[0].transNumber);
    // Leading blanks of the fixed-width number are dropped so the text can be matched in a
    // message; a number of blanks only would come out empty, since npos erases the whole string.
    number_.erase(0, number_.find_first_not_of(' '));
  }
  std::string number_;
  // Returns -1 when the file cannot be opened, so that a test expecting 0 records does not pass on
  // a missing file.
  static int Count(int file) {
    FileHandle h;
    if (h.Open(file) != 0) return -1;
    const int n = NxRecordCount(h.get());
    h.Close();
    return n;
  }
  // Field 7 (ledger) and field 10 (register) switched on, both questions
  // answered with Continue.
  static std::string BothOn() { return "Enter*6 \"Y\" Enter*3 \"Y\" F10 Enter Enter"; }
};

TEST_F(SysPrefSwitches, BothSwitchedOnConvertTheRegisterThenTheLedger) {
  ScreenRecorder keys(BothOn());
  EditSystemPref();
  EXPECT_TRUE(keys.Saw("The check register goes on line")) << keys.All();
  EXPECT_TRUE(keys.Saw("The general ledger goes on line")) << keys.All();
  const TagSystemPref s = StoredSystem();
  EXPECT_EQ(s.options[kSysOptCheckRegisterOnLine], 'Y');
  EXPECT_EQ(s.options[kSysOptGLOnLine], 'Y');
  // One check was typed in SetUp, so exactly one register entry is expected, while the ledger only
  // has to hold at least one transaction.
  EXPECT_EQ(Count(kCheckRegFile), 1) << keys.All();
  EXPECT_GE(Count(kGLHeaderFile), 1) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(SysPrefSwitches, AFailedRegisterConversionLeavesTheLedgerAndTheRecordsAlone) {
  const TagSystemPref before = StoredSystem();
  // The first write to ZORCHCK.DB fails. The register is converted before the ledger, so its
  // failure must end the save before the ledger is touched, and neither option may be stored.
  NxFaultSet("ZORCHCK.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  ScreenRecorder keys(BothOn() + " Enter Esc Enter");
  EditSystemPref();
  NxFaultClear();
  EXPECT_TRUE(SameSystem(StoredSystem(), before));
  EXPECT_EQ(Count(kCheckRegFile), 0);
  EXPECT_EQ(Count(kGLHeaderFile), 0) << "the ledger is not converted";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(SysPrefSwitches, AFailedTransInfoWriteUndoesTheConversion) {
  const TagSystemPref before = StoredSystem();
  const TransInfoPref infoBefore = StoredInfo();
  // The register conversion writes no preference record: the first write
  // of ZORGNRL is "0System", the second "0TransInfo".
  NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 2, nx::kDiskFull);
  ScreenRecorder keys("Enter*9 \"Y\" F10 Enter Enter Esc Enter");
  EditSystemPref();
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORGNRL")) << keys.All();
  // The write of this record had already succeeded when the next one failed, so finding it
  // unchanged shows that the records and the register entries are undone together.
  EXPECT_TRUE(SameSystem(StoredSystem(), before)) << "\"0System\" is unchanged";
  const TransInfoPref infoAfter = StoredInfo();
  EXPECT_EQ(std::memcmp(&infoBefore, &infoAfter, sizeof infoBefore), 0);
  EXPECT_EQ(Count(kCheckRegFile), 0) << "the conversion is undone";
  EXPECT_FALSE(SysPrefIsYes(kSysOptCheckRegisterOnLine));

  ScreenRecorder again("Enter*9 \"Y\" F10 Enter");
  EditSystemPref();
  EXPECT_EQ(StoredSystem().options[kSysOptCheckRegisterOnLine], 'Y') << again.All();
  EXPECT_EQ(Count(kCheckRegFile), 1);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(SysPrefSwitches, SwitchedOffTheRegisterLosesItsUnpostedEntries) {
  ScreenRecorder on("Enter*9 \"Y\" F10 Enter");
  EditSystemPref();
  ASSERT_EQ(Count(kCheckRegFile), 1) << on.All();
  // Tab moves off Continue to Exit, so Enter declines; the later script presses Enter alone and so
  // accepts.
  ScreenRecorder exit("Enter*9 \"N\" F10 Tab Enter Esc Enter");
  EditSystemPref();
  EXPECT_TRUE(exit.Saw("The check register goes off line")) << exit.All();
  EXPECT_EQ(Count(kCheckRegFile), 1) << "Exit converts nothing";
  EXPECT_EQ(StoredSystem().options[kSysOptCheckRegisterOnLine], 'Y');
  ScreenRecorder off("Enter*9 \"N\" F10 Enter");
  EditSystemPref();
  EXPECT_EQ(Count(kCheckRegFile), 0) << off.All();
  EXPECT_EQ(StoredSystem().options[kSysOptCheckRegisterOnLine], 'N');
  EXPECT_BOOKS_AGREE(dir_);
}

// Switching the ledger off removes nothing when one source's GL transaction
// cannot be removed: the option stays on, the cursor on it, and the box says
// which source failed and why, after the removal was rolled back.
TEST_F(SysPrefSwitches, ALedgerThatCannotBeTakenOffLineStaysOnAndSaysWhy) {
  ScreenRecorder on("Enter*6 \"Y\" F10 Enter");
  EditSystemPref();
  ASSERT_EQ(StoredSystem().options[kSysOptGLOnLine], 'Y') << on.All();
  ASSERT_EQ(Count(kGLHeaderFile), 1);
  FileHandle gl;
  ASSERT_EQ(gl.Open(kGLHeaderFile), 0);
  char kb[256] = {};
  TagGLHeader before{};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, gl.get(), kb, &before, sizeof before), 0);
  gl.Close();

  // Finds out at each key read whether a transaction is open by trying to begin one: kOk means
  // none was, and the new one is aborted at once; kTransactionActive means the screen is waiting
  // for a key inside its own. inTxn stays true once set.
  class TxnProbe : public FormProbe {
   public:
    using FormProbe::FormProbe;
    int32_t ReadKey() override {
      const int16_t st = NxBegin();
      if (st == nx::kOk) NxAbort();
      inTxn |= st == nx::kTransactionActive;
      return FormProbe::ReadKey();
    }
    bool inTxn = false;
  } off("Enter*6 \"N\" F10 Enter Enter Esc Enter");
  // The fault is set only now, so that switching the ledger on above ran without it. kDiskFull is
  // the status 18 quoted in the message below.
  NxFaultSet("ZORCHTH.DB", nx::kFaultWrite, 1, nx::kDiskFull);
  EditSystemPref();
  NxFaultClear();
  EXPECT_TRUE(off.SawMessage(kMsgGLUndoFailed)) << off.All();
  EXPECT_TRUE(off.Saw("Cash transaction " + number_ + ": ZORCHTH.DB could not be updated (status 18)")) << off.All();
  EXPECT_FALSE(off.inTxn) << "a key was read inside a write transaction";
  ASSERT_GE(off.visited.size(), 2u);
  EXPECT_EQ(off.visited[off.visited.size() - 2], 7) << "the cursor stays on the option";
  EXPECT_EQ(StoredSystem().options[kSysOptGLOnLine], 'Y');
  ASSERT_EQ(gl.Open(kGLHeaderFile), 0);
  TagGLHeader after{};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, gl.get(), kb, &after, sizeof after), 0);
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << "the GL transaction is untouched";
  EXPECT_GT(Count(kGLLineFile), 0);
  FileHandle cash;
  ASSERT_EQ(cash.Open(kCashHeaderFile), 0);
  TagCashHeader h{};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, cash.get(), kb, &h, sizeof h), 0);
  // The check still points at the GL transaction that stayed, so neither half of the link was
  // lost.
  EXPECT_EQ(h.glTranKey, before.tranKey);

  EXPECT_BOOKS_AGREE(dir_);

  // Without the fault the same switch succeeds, and the GL lines that were kept above are removed.
  ScreenRecorder again("Enter*6 \"N\" F10 Enter");
  EditSystemPref();
  EXPECT_EQ(StoredSystem().options[kSysOptGLOnLine], 'N') << again.All();
  EXPECT_EQ(Count(kGLLineFile), 0);
}

TEST_F(SysPrefSwitches, ProductTransactionsOnFileAreAskedAboutFirst) {
  // A product's beginning balance entered with F7 while the new company
  // keeps product history, which is then switched off.
  mastertyped::Accounts({{"1300", "Inventory", "A"}, {"4000", "Sales", "R"}, {"4100", "Sales returns", "R"}});
  settingstyped::Interface(
      {{kIfaceInventory, "1300"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"}, {kIfaceSalesReturns, "4100"}});
  mastertyped::Product("P1", {{kProdFieldDescription, "P1"}});
  ASSERT_DOUBLE_EQ(mastertyped::Stock("P1", "2", "5").quantityOnHand, 2);
  ASSERT_EQ(Count(kProductHistoryFile), 1);
  settingstyped::Options({{kSysOptProductHistory, 'N'}});
  // HasFailure also counts the non-fatal failures of the helpers above, which HasFatalFailure
  // would pass over.
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(Count(kProductHistoryFile), 1) << "switched off, the history stays";
  // Enter*4 leads to field 5, the product history option. Tab and Enter choose Exit at the first
  // question, so the second must not come up; the later script answers both with Enter for
  // Continue.
  ScreenRecorder refused("Enter*4 \"Y\" F10 Tab Enter Esc Enter");
  EditSystemPref();
  EXPECT_TRUE(refused.Saw("Product transactions are already on file")) << refused.All();
  EXPECT_FALSE(refused.Saw("rebuilds the base quantities")) << "Exit ends the questions";
  EXPECT_EQ(StoredSystem().options[kSysOptProductHistory], 'N');

  ScreenRecorder rebuilt("Enter*4 \"Y\" F10 Enter Enter");
  EditSystemPref();
  EXPECT_TRUE(rebuilt.Saw("rebuilds the base quantities")) << rebuilt.All();
  EXPECT_EQ(StoredSystem().options[kSysOptProductHistory], 'Y') << rebuilt.All();
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace syspref_screen_test
