// The Transactions-menu dispatcher: its command table and the controllers'
// arguments, the access check, the flags around a command, the preference
// reloads, the banner redraw and the path block.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "commandtable.h"
#include "company.h"
#include "core/menunotice.h"
#include "core/sharedstate.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "gnrlfile.h"
#include "lookups/lookupprefs.h"
#include "panelkit/status.h"
#include "records/companypref_record.h"
#include "records/lookuppref_record.h"
#include "settings/companyinfo.h"
#include "settings/lookupsettings.h"
#include "transmenu.h"
#include "usersfolder.h"

namespace transdispatch {

using users::Screens;

// Part of the notice that a command without a screen shows; tests look for it on the recorded
// screens.
constexpr const char* kNotAvailable = "not available yet";

// What the dispatcher handed the controllers it ran.
struct Reached {
  std::string controller;
  int argument;
  // Kept next to the copied text so that a test can compare addresses and see that the very same
  // string was passed on. The copy stays valid after the call.
  const char* params;
  bool hadParams;
  std::string paramText;
  int32_t inTransaction;  // the transaction-command flag while it ran
  int32_t restricted;     // the restricted-launch flag while it ran
};
// Filled by Watch and shared by the tests. It is cleared in the set-up and again before each
// further command, so an entry always belongs to the last run.
std::vector<Reached> g_reached;

// Reads the shared flags at the moment a controller is reached, because the dispatcher may change
// them again before it returns. A null parameter pointer is stored as empty text with hadParams
// false, since a string cannot be built from null.
void Watch(const char* controller, int argument, const char* params) {
  const SharedState* st = SharedStateGet();
  g_reached.push_back({controller, argument, params, params != nullptr, params ? params : "", st->inTransactionCommand,
                       st->reducedProductScreen});
}

// A company made as File > New makes it.
class TransDispatch : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion inside a called function ends only that function, so the set-up has to ask
    // for itself whether to go on.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Harbour Tools");
    if (HasFatalFailure()) return;
    users::Opened();
    // Signed on as supervisor by default; a test about refusals signs on as somebody else.
    SignedOnAs(kAccessSupervisor, nullptr);
    PkStatusReset();
    g_reached.clear();
    // Installed last, after the recording has been cleared.
    TransControllerWatchSet(&Watch);
  }
  void TearDown() override {
    TransControllerWatchSet(nullptr);
    // Put back here too because a test that stops at a failed assertion can leave the flag set,
    // and it is shared with whatever runs next.
    SharedStateGet()->reducedProductScreen = 0;
    PkStatusReset();
    CompanyFolder::TearDown();
  }

  // The name typed over field 1 of the company screen and saved.
  static void CompanyNamed(const char* name) {
    // The script types the name over field 1, and F10 then saves the screen. The stored record is
    // read back below, so a name that was not saved fails here and not later as a wrong banner.
    fieldtypist::Typist keys({{1, std::string("\"") + name + "\" Enter"}}, "F10");
    EditCompanyId();
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    CompanyRec company{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyCompany, &company));
    EXPECT_STREQ(company.address.name, name) << keys.All();
  }
  // The customers' list order ("C" code, "N" name) chosen on the lookup
  // settings screen and saved.
  static void CustomerListBy(const char* letter) {
    // The letter is typed into the first field, and the first entry of the stored orders is then
    // checked: it is the customers' one.
    ScreenRecorder keys(std::string("\"") + letter + "\" Enter F10");
    EXPECT_EQ(EditSystemLook(), 0);
    LookupPrefs saved{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyLookUps, &saved));
    EXPECT_EQ(saved.masterOrders[0], letter[0]) << keys.All();
  }

  // The dispatcher takes the command number from the shared state, not as an argument, so it must
  // be set before the call. A test can read the same field afterwards to see what became of it.
  static int Run(int32_t command, const char* params = "") {
    SharedStateGet()->command = command;
    return TransMenuDispatch(params);
  }
};

// The commands whose screens are built: they run them, not "not available".
const std::set<int32_t> kBuiltCommands = {
    kCmdGeneralJournal, kCmdRecurringJournalEntries, kCmdGenerateRecurringJournal, kCmdPrintChecks,
    kCmdVoidCheck,      kCmdPostCash,                kCmdDepreciateFixedAssets,     kCmdPriceBreaks,
    kCmdBankReconciliation, kCmdChecks, kCmdDeposits, kCmdProducts,
    kCmdReceivablesTransactions, kCmdPayablesTransactions,
    kCmdAutomaticPayments, kCmdPrintDepositSlips, kCmdRecurringChecks, kCmdCashAdjustments, kCmdGenerateRecurringChecks,
    kCmdInventoryTransactions,
    kCmdAssemblyTransactions,
    kCmdAutomaticPurchaseOrders,
    kCmdPurchaseOrders, kCmdMerchandiseReceiving, kCmdPurchaseReturns, kCmdInvoices, kCmdSalesReturns,
    kCmdRecurringInvoices, kCmdQuotes,
    kCmdBackOrders, kCmdPurgeBackOrders,
    kCmdGenerateRecurringInvoices,
    kCmdPrintPurchaseOrders, kCmdPrintMerchandiseReceived, kCmdPrintPurchaseReturns, kCmdPrintInvoices,
    kCmdPrintSalesReturns, kCmdPrintQuotes,
    kCmdTimeBillingAllocation,
};

TEST_F(TransDispatch, EveryEntryReachesItsControllerWithItsArgument) {
  // The expected routing: command number, controller, argument, and whether the controller is
  // given the parameter string. One controller serves several commands and tells them apart by the
  // argument, so CashTranRun gets the letters R, P and r for 210, 211 and 241.
  const struct {
    int32_t command;
    const char* controller;
    int argument;
    bool params;
  } table[] = {
      {201, "GLTranEntry", 0, false},       {202, "RecPayTranRun", 1, true},       {203, "RecPayTranRun", 0, true},
      {204, "AssemblyTranEntry", 0, false}, {205, "InvTranRun", 0, true},          {210, "CashTranRun", 'R', true},
      {211, "CashTranRun", 'P', true},      {212, "CashAdjRun", 0, true},          {213, "CheckPrintScreen", 0, false},
      {214, "VoidCheckRun", 0, false},      {215, "DepSlipScreen", 0, false},      {216, "AutoPayRun", 0, true},
      {220, "DocEntryRun", 1, true},        {221, "DocEntryRun", 2, true},         {222, "DocEntryRun", 3, true},
      {223, "PrintDocumentForms", 1, false}, {225, "PrintDocumentForms", 2, false}, {226, "PrintDocumentForms", 3, false},
      {227, "PoAutoRun", 0, true},          {230, "DocEntryRun", 4, true},         {231, "BackOrderScreen", 0, false},
      {232, "PurgeBackOrderScreen", 0, false}, {233, "DocEntryRun", 5, true},      {234, "DocEntryRun", 7, true},
      {235, "GenRecurBillingScreen", 0, false}, {236, "PrintInvoices", 4, false},  {237, "PrintDocumentForms", 5, false},
      {238, "DocEntryRun", 18, true},       {239, "PrintDocumentForms", 18, false}, {240, "GLRecurEntry", 0, false},
      {241, "CashTranRun", 'r', true},      {243, "GenRecurGLScreen", 0, false},   {244, "RecurCheckGenRun", 0, false},
      {250, "EditProductByParams", 0, true}, {251, "EditPriceBreaks", 0, false},   {260, "CtAllocateScreen", 0, false},
      {392, "BankReconRun", 0, false},      {217, "CashPostScreen", 0, false},     {245, "DeprScreen", 0, false},
  };
  const char* params = "cdno='1234'";
  std::set<int32_t> routed;
  for (const auto& e : table) {
    SCOPED_TRACE(e.command);
    routed.insert(e.command);
    g_reached.clear();
    // Waiting keys, so that whatever screen the command opens can be left again.
    Screens screens{kPkKeyEnter, kPkKeyEnter};
    EXPECT_EQ(Run(e.command, params), 0) << "a controller ran, whatever it answered";
    EXPECT_EQ(SharedStateGet()->command, e.command);
    // Must stop here if nothing was recorded, as the next lines read the first entry.
    ASSERT_EQ(g_reached.size(), 1u);
    EXPECT_EQ(g_reached[0].controller, e.controller);
    EXPECT_EQ(g_reached[0].argument, e.argument);
    if (e.params) {
      // Both sides are character pointers, so this compares addresses; the line below compares the
      // text.
      EXPECT_EQ(g_reached[0].params, params) << "the string is handed through as it came";
      EXPECT_EQ(g_reached[0].paramText, "cdno='1234'");
    } else {
      EXPECT_FALSE(g_reached[0].hadParams);
    }
    // Built commands run their own screens instead.
    if (!kBuiltCommands.count(e.command)) {
      EXPECT_TRUE(screens.Saw(kNotAvailable)) << "no screen yet, and it says so\n" << screens.All();
    }
  }
  // Every number slot 1 receives without an entry: -1, nothing run, nothing shown.
  for (int32_t command = 201; command <= 299; ++command) {
    if (routed.count(command)) continue;
    SCOPED_TRACE(command);
    g_reached.clear();
    Screens screens;
    EXPECT_EQ(Run(command), -1);
    EXPECT_EQ(SharedStateGet()->command, command) << "left as it was";
    EXPECT_TRUE(g_reached.empty());
    EXPECT_EQ(screens.Waits(), 0u) << screens.All();
  }
}

// Every Transactions-menu command has its screen now; the notice a command
// without one gives is the one the File menu's still show.
TEST_F(TransDispatch, TheNoticeNamesTheMenuText) {
  // Calls the notice directly with a command from another menu, because the transaction commands
  // no longer lead to it.
  Screens screens{kPkKeyEnter};
  CommandNotAvailableShow(kCmdSetupWizard);
  EXPECT_TRUE(screens.Saw("\"Setup Wizard...\"")) << screens.All();
}

TEST_F(TransDispatch, RegisteringTwiceRegistersOnce) {
  // The second call must also answer true: being registered already counts as success.
  EXPECT_TRUE(TransMenuRegister());
  EXPECT_TRUE(TransMenuRegister());
  EXPECT_TRUE(MenuHandlerIsRegistered(&TransMenuDispatch, kMenuSlotTrans));
}

TEST_F(TransDispatch, TheRunnerBringsSlotOneHere) {
  for (int32_t command : {kCmdGeneralJournal, kCmdBankReconciliation}) {
    g_reached.clear();
    Screens screens{kPkKeyEnter};
    // Goes through the menu runner, while Run calls the handler itself, so this covers the way
    // from a menu number to the handler.
    EXPECT_EQ(MenuCommandRun(command, "x='1'"), 0) << command;
    EXPECT_EQ(g_reached.size(), 1u) << command;
  }
}

// ---- Refusals -------------------------------------------------------------------------

TEST_F(TransDispatch, ARefusedCommandRunsNoController) {
  // Security is switched on before the user is added, and the clerk is given no right at all.
  users::SecurityOn("boss");
  AddUser("CLERK", "pw");
  SignedOnAs(kAccessUser, "CLERK");
  Screens screens{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
  EXPECT_EQ(Run(kCmdChecks, "cdno='1234'"), -1);
  // Tells a refusal from an unknown number. Both return -1, but a refusal also puts -1 into the
  // shared command, while an unknown number leaves it as it was.
  EXPECT_EQ(SharedStateGet()->command, -1);
  EXPECT_TRUE(g_reached.empty());
  EXPECT_FALSE(screens.Saw(kNotAvailable)) << screens.All();
}

// Cash posting and depreciation each have a right of their own: from the
// menu, a user holding only the other one's is refused, and says so.
TEST_F(TransDispatch, CashPostingAndDepreciationAskTheirOwnRights) {
  // Each user below holds exactly one of these two rights. Every command is tried with the wrong
  // one first and then with the right one, so a mix-up of the two shows in either direction.
  constexpr int kRightPostCash = 85, kRightDepreciate = 86;
  users::SecurityOn("boss");
  AddUser("CASHIER", "pw", {kRightPostCash});
  AddUser("BOOKS", "pw", {kRightDepreciate});
  const struct {
    int32_t command;
    const char* allowed;
    const char* refused;
    const char* controller;
  } cases[] = {{kCmdPostCash, "CASHIER", "BOOKS", "CashPostScreen"},
               {kCmdDepreciateFixedAssets, "BOOKS", "CASHIER", "DeprScreen"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    g_reached.clear();
    SignedOnAs(kAccessUser, c.refused);
    {
      // The inner block ends this recorder before the next one is made for the allowed user.
      Screens screens{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
      EXPECT_EQ(MenuCommandRun(c.command, ""), -1);
      EXPECT_EQ(SharedStateGet()->command, -1);
      EXPECT_TRUE(g_reached.empty());
      EXPECT_TRUE(screens.Saw("You do not have the right")) << screens.All();
    }
    SignedOnAs(kAccessUser, c.allowed);
    Screens screens{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
    // The result is left unchecked because only the controller reached matters here.
    MenuCommandRun(c.command, "");
    ASSERT_EQ(g_reached.size(), 1u) << screens.All();
    EXPECT_EQ(g_reached[0].controller, c.controller);
  }
}

TEST_F(TransDispatch, AnUnreadablePasswordsRecordRefusesAfterSayingSo) {
  // The general file gone from under the program: a planted fault.
  ASSERT_EQ(NxDelete(FilePath(users::kGnrl)), 0);
  SignedOnAs(kAccessSupervisor, nullptr);
  Screens screens{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
  EXPECT_EQ(Run(kCmdChecks, "cdno='1234'"), -1);
  EXPECT_EQ(SharedStateGet()->command, -1);
  EXPECT_TRUE(g_reached.empty()) << "even the supervisor: nothing runs without the record";
  // Status 12 is the record manager's "file not found".
  EXPECT_TRUE(ReportedOn(12, "ZORGNRL")) << "the load said what failed";
  EXPECT_FALSE(screens.Saw(kNotAvailable)) << screens.All();
}

TEST_F(TransDispatch, AFolderTooLongForThePathBlockRefusesTheCommand) {
  SharedState* st = SharedStateGet();
  // Copied as raw bytes over the full field size, so the restore below puts back every byte,
  // terminator included.
  char saved[kFolderSize];
  std::memcpy(saved, st->dictionaryFolder, kFolderSize);
  // The limit is 143 characters and a terminator. Filling all 144 bytes goes one over it, and a
  // reader looking for the terminator would run on into whatever follows.
  std::memset(st->dictionaryFolder, 'd', kFolderSize);  // 144 characters, no terminator
  Screens screens{kPkKeyEnter, kPkKeyEnter};
  const int result = Run(kCmdChecks, "cdno='1234'");
  const int32_t after = st->command;
  PathBlock block;
  // Builds the block a second time, directly, to see what is left in it when the folder does not
  // fit.
  const bool fits = PathBlockBuild(&block);
  // The real folder is put back before anything is checked, so the checks and the teardown work
  // with a proper path. The values needed from the faulty state were taken above.
  std::memcpy(st->dictionaryFolder, saved, kFolderSize);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(after, -1);
  EXPECT_TRUE(g_reached.empty());
  EXPECT_TRUE(screens.Saw("longer than 143 characters")) << screens.All();
  EXPECT_FALSE(fits);
  // Even on failure the field holds 143 characters and a terminator.
  EXPECT_EQ(block.dictionaryFolder[kFolderSize - 1], '\0') << "cut, never unterminated";
  EXPECT_EQ(std::strlen(block.dictionaryFolder), size_t(kFolderSize - 1));
  EXPECT_EQ(block.companyFolder[0], st->companyFolder[0]) << "the next folder is untouched";
}

// ---- Around every command ---------------------------------------------------------------

TEST_F(TransDispatch, TheTransactionFlagIsSetOnlyWhileACommandRuns) {
  SharedState* st = SharedStateGet();
  // Set to 0 first, so that the 1 seen by the controller must come from the dispatcher.
  st->inTransactionCommand = 0;
  Screens screens{kPkKeyEnter};
  Run(kCmdGeneralJournal);
  ASSERT_EQ(g_reached.size(), 1u);
  EXPECT_EQ(g_reached[0].inTransaction, 1);
  EXPECT_EQ(st->inTransactionCommand, 0);
}

TEST_F(TransDispatch, TheRestrictedLaunchStaysOnlyForTheProductScreen) {
  SharedState* st = SharedStateGet();
  const struct {
    int32_t command;
    // The flag's value while the controller runs and after the command has returned. Only the
    // product screen keeps it at both times; for the others it is already gone when their
    // controller starts.
    int32_t during, after;
  } cases[] = {{kCmdProducts, 1, 1}, {kCmdChecks, 0, 0}, {kCmdPriceBreaks, 0, 0}, {kCmdBankReconciliation, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    g_reached.clear();
    st->reducedProductScreen = 1;  // as the main program sets it for a launch
    Screens screens{kPkKeyEnter};
    Run(c.command, "cdno='A100'");
    ASSERT_EQ(g_reached.size(), 1u);
    EXPECT_EQ(g_reached[0].restricted, c.during);
    EXPECT_EQ(st->reducedProductScreen, c.after);
  }
  // Set once more because the loop's last command cleared it.
  st->reducedProductScreen = 1;
  Screens screens;
  Run(206);
  EXPECT_EQ(st->reducedProductScreen, 0) << "a number without an entry clears it too";
}

TEST_F(TransDispatch, PreferencesAndTheBannerAreReadAgainForEveryCommand) {
  // Changed through the settings screens and saved, so the new values are in the file and the
  // command has to read them from there.
  CustomerListBy("N");
  CompanyNamed("Quay Supplies");
  {
    Screens screens{kPkKeyEnter};
    // The counter keeps running, so only its growth across the command is compared. It is read
    // after the settings screens have closed, so their own drawing does not count.
    const uint32_t before = PkBannerShows();
    Run(kCmdGeneralJournal);
    EXPECT_EQ(PkBannerShows() - before, 1u);
    EXPECT_EQ(PkBannerTextGet(), "Quay Supplies");
    EXPECT_EQ(LookupPrefsCopy()->masterOrders[0], 'N');
  }
  // Both values change again, so copies left from the first command would be noticed.
  CustomerListBy("C");
  CompanyNamed("Quay Supplies Ltd");
  // A refusal and a number without an entry still reload and redraw.
  for (int32_t command : {206, 211}) {
    SCOPED_TRACE(command);
    if (command == 211) {
      users::SecurityOn("boss");
      AddUser("CLERK", "pw");
      SignedOnAs(kAccessUser, "CLERK");
    }
    Screens screens{kPkKeyEnter, kPkKeyEnter};
    const uint32_t before = PkBannerShows();
    EXPECT_EQ(Run(command), -1);
    EXPECT_EQ(PkBannerShows() - before, 1u);
    EXPECT_EQ(PkBannerTextGet(), "Quay Supplies Ltd");
    EXPECT_EQ(LookupPrefsCopy()->masterOrders[0], 'C');
  }
}

TEST_F(TransDispatch, ThePathBlockGoesToTheRecordManagerFirst) {
  Screens screens{kPkKeyEnter};
  Run(kCmdGeneralJournal);
  PathBlock expected, got;
  // Builds the block again from the same shared folders and compares it byte for byte with the one
  // the record manager now holds.
  ASSERT_TRUE(PathBlockBuild(&expected));
  ASSERT_EQ(NxGetPathBlock(&got), 0);
  EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0);
}

TEST_F(TransDispatch, TheBillOfMaterialsPrintOpensItsScreen) {
  // This screen is called directly and not by a command number. The keys leave it again, and a
  // result of 0 without the notice shows that it really opened.
  Screens screens{kPkKeyEsc, kPkKeyEnter, kPkKeyEsc};
  EXPECT_EQ(TransBomPrintScreen(), 0);
  EXPECT_FALSE(screens.Saw(kNotAvailable)) << screens.All();
}

}  // namespace transdispatch
