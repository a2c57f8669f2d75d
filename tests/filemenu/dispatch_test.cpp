// The File-menu dispatcher: its command table, the access check above 107,
// the preference reloads, the banner rule, the leave question, and the
// start-up check of the base folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "commandtable.h"
#include "core/menunotice.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/msgscreens.h"
#include "core/sharedstate.h"
#include "filemenu.h"
#include "filenew.h"
#include "lookups/lookupprefs.h"
#include "panelkit/status.h"
#include "panelkit/util.h"
#include "peer.h"
#include "records/companypref_record.h"
#include "records/lookuppref_record.h"
#include "ownprog.h"
#include "settingstyped.h"
#include "usersfolder.h"

namespace fs = std::filesystem;

namespace {

using users::Company;
using users::Screens;

// Text looked for on the captured screens. Its presence proves the not-available entry ran and its
// absence is used as proof of a real handler, so it has to match the wording of the notice.
constexpr const char* kNotAvailable = "not available yet";

// A company made by File > New, a supervisor signed on.
class Dispatch : public company::CompanyFolder {
 protected:
  // The company has to exist before users::Opened and SignedOnAs run, so the order here matters. A
  // fatal assertion inside a called function ends only that function, hence the HasFatalFailure
  // checks that stop the set-up after a failed step.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Harbour Tools");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    // A remembered start-up open would suppress the banner redraw, so each test begins with no
    // saved command.
    SharedStateGet()->previousCommand = 0;
    // The company list and station file of a folder of the test's own.
    std::filesystem::create_directory(dir_ + "/base");
    std::snprintf(SharedStateGet()->baseFolder, sizeof SharedStateGet()->baseFolder, "%s", (dir_ + "/base").c_str());
    PkStatusReset();
  }
  void TearDown() override {
    // Takes back the program date that the base folder test changes, since it is held outside the
    // fixture and would carry over into the next test.
    PkProgramDateSet(0);
    PkStatusReset();
    CompanyFolder::TearDown();
  }

  // Runs the command through the dispatcher as the runner hands it over.
  static int Run(int32_t command) {
    // The command number travels in the shared state and not as an argument. The dispatcher may
    // overwrite it with -1, so tests read the field again after the call to learn how the command
    // ended.
    SharedStateGet()->command = command;
    return FileMenuDispatch("");
  }
};

enum Reach { kHandler, kNotAvailableEntry, kNotInTable };

// The outcome the tests expect, kept as two hand-written sets apart from the program's own table.
// 104 gives kHandler and 108 gives kNotInTable. A number in neither set falls through to
// kNotAvailableEntry, so a command that gains a handler or leaves the table has to be moved here
// too.
Reach Expected(int32_t command) {
  static const std::set<int32_t> handlers = {100, 101, 102, 103, 104, 105, 106, 110, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 133,
                                             134, 135, 136, 137, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 151, 152, 153,
                                             251, 116, 113, 114, 115, 112, 117, 111, 150, -100, 107};
  static const std::set<int32_t> absent = {108, 109, 118, 119, 132, 138, 139};
  if (handlers.count(command)) return kHandler;
  if (absent.count(command)) return kNotInTable;
  return kNotAvailableEntry;
}

TEST_F(Dispatch, EveryCommandReachesItsHandlerOrTheNotAvailableEntry) {
  // Static because a lambda without captures cannot use an automatic local variable.
  static std::vector<int> topics;
  HelpHookSet([](int, int topic) { topics.push_back(topic); });
  // These two lie outside the range 100 to 153 that the loop adds. The loop contributes 54 numbers
  // less the two that open a company, so 54 commands are run in all.
  std::vector<int32_t> commands = {-100, 251};
  // Opening a company (101, 110) reads the program-wide company list: its own tests.
  for (int32_t c = 100; c <= 153; ++c)
    if (c != kCmdStartupOpenCompany && c != kCmdOpenCompany) commands.push_back(c);
  for (int32_t command : commands) {
    SCOPED_TRACE(command);
    SharedStateGet()->result = 13;  // command 100 shows the message of the result code
    // Fresh keys and a fresh screen record for each command, so text shown by one command cannot
    // satisfy or spoil the check of the next.
    users::Screens screens{kPkKeyEsc, kPkKeyEsc, kPkKeyEsc};
    const int result = Run(command);
    const int32_t after = SharedStateGet()->command;
    // The return value and the command field are checked together: a handled command gives 0 and
    // normally keeps its number, while the other two outcomes both return -1 and are told apart by
    // whether anything was shown.
    switch (Expected(command)) {
      case kHandler:
        EXPECT_EQ(result, 0);
        // The set-up wizard leaves no current command behind it.
        EXPECT_EQ(after, command == kCmdSetupWizard ? -1 : command);
        EXPECT_FALSE(screens.Saw(kNotAvailable)) << screens.All();
        break;
      case kNotAvailableEntry:
        EXPECT_EQ(result, -1);
        EXPECT_EQ(after, -1) << "so that no caller takes it as done";
        EXPECT_TRUE(screens.Saw(kNotAvailable)) << screens.All();
        break;
      case kNotInTable:
        EXPECT_EQ(result, -1);
        EXPECT_EQ(screens.Waits(), 0u) << "shows nothing\n" << screens.All();
        break;
    }
  }
  // The loop uses only EXPECT checks, which do not leave the test, so the hook is removed even
  // after a failure and cannot record help calls made by later tests.
  HelpHookSet(nullptr);
  EXPECT_EQ(topics.size(), 2u) << "the two help commands";
}

TEST_F(Dispatch, UserAccessMakesANewUserWithNoRights) {
  // The script mixes quoted text to type with the names of keys; the raw literal saves escaping
  // the inner quotes.
  users::Screens screens(R"("NEWONE" Enter F10 "N" Enter F10 "Y")");
  EXPECT_EQ(Run(kCmdUserAccess), 0);
  EXPECT_EQ(screens.Count("No access rights have been granted for NEWONE."), 2) << screens.All();
  UserRec u{};
  ASSERT_TRUE(ReadUser("NEWONE", &u));
  // The rights are built into a string by explicit length, not by looking for a terminator.
  // Comparing whole strings also checks that the field holds exactly kUserRightCount characters,
  // each the stored form of N.
  EXPECT_EQ(std::string(u.rights, sizeof u.rights), std::string(kUserRightCount, char(PkCharToStored('N'))));
}

// Every File-menu command has its screen now; the notice names the menu text.
TEST_F(Dispatch, TheNotAvailableNoticeNamesTheMenuText) {
  users::Screens screens{kPkKeyEnter};
  // Called directly, because through the dispatcher this command would reach its own handler and
  // not the notice.
  CommandNotAvailableShow(kCmdSetupWizard);
  // The ampersand marks the menu's shortcut letter; the notice may show the text with or without
  // it.
  EXPECT_TRUE(screens.Saw("\"&Setup Wizard...\"") || screens.Saw("\"Setup Wizard...\""))
      << screens.All();
}

TEST_F(Dispatch, TheDefaultPrinterIsTheStationsForTheGenericReport) {
  users::Screens screens{kPkKeyEsc, kPkKeyEsc};
  EXPECT_EQ(Run(kCmdDefaultPrinter), 0);
  EXPECT_TRUE(screens.Saw("Edit Default Printer")) << screens.All();
}

TEST_F(Dispatch, PriceBreaksRunOnlyOnADirectCall) {
  {
    // The runner gives 251 to the Transactions library's slot, never here
    // (this program links that library, whose dispatcher takes the slot).
    const MenuCommandInfo* info = MenuCommandFind(kCmdPriceBreaks);
    // Fatal on purpose, as the entry is dereferenced on the next line.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(MenuCommandDispatcher(*info), kMenuSlotTrans);
    EXPECT_FALSE(MenuHandlerIsRegistered(&FileMenuDispatch, kMenuSlotTrans));
  }
  users::Screens screens{kPkKeyEsc};
  EXPECT_EQ(Run(kCmdPriceBreaks), 0);
  EXPECT_TRUE(screens.Saw("Price Breaks")) << screens.All();
  EXPECT_FALSE(screens.Saw(kNotAvailable)) << screens.All();
}

TEST_F(Dispatch, RegisteringTwiceRegistersOnce) {
  EXPECT_TRUE(FileMenuRegister());
  EXPECT_TRUE(FileMenuRegister());
  EXPECT_TRUE(MenuHandlerIsRegistered(&FileMenuDispatch, kMenuSlotFile));
}

TEST_F(Dispatch, ThePathBlockGoesToTheRecordManagerFirst) {
  users::Screens screens;
  Run(kCmdRedrawDesktop);
  // The redraw command serves only to make the dispatcher run. A block built afresh is then
  // compared with the one the record manager holds, over its full size, so every byte counts and
  // not just the visible path text.
  PathBlock expected, got;
  PathBlockBuild(&expected);
  ASSERT_EQ(NxGetPathBlock(&got), 0);
  EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0);
}

// ---- Access ---------------------------------------------------------------------------

// Whether the command got past the access check: it reached the table.
bool Reached(int32_t command) {
  users::Screens screens{kPkKeyEsc, kPkKeyEsc};
  SharedStateGet()->command = command;
  FileMenuDispatch("");
  return screens.Saw(kNotAvailable) || screens.Saw("System Date") || screens.Saw("Open Company") ||
         screens.Saw("File Utilities") ||
         screens.Saw("Convert Company Data");
}

TEST_F(Dispatch, TheSupervisorPassesEveryCommandAboveSevenWithoutRights) {
  settingstyped::SecurityOn();
  // HasFailure also counts non-fatal failures inside the helper, so the test stops if security was
  // not fully switched on.
  ASSERT_FALSE(HasFailure());
  AddUser("CLERK", "pw");
  ASSERT_EQ(NxDelete(FilePath(users::kUsers)), 0) << "no rights to read";
  SignedOnAs(kAccessSupervisor, nullptr);
  for (int32_t command = 108; command <= 153; ++command) {
    if (Expected(command) != kNotAvailableEntry && command != kCmdOpenCompany) continue;
    EXPECT_TRUE(Reached(command)) << command;
  }
}

TEST_F(Dispatch, ARefusalLeavesTheCommandRefused) {
  settingstyped::SecurityOn();
  ASSERT_FALSE(HasFailure());
  AddUser("CLERK", "pw");
  ASSERT_EQ(SupervisorPasswordSet("boss"), 0);
  SignedOnAs(kAccessUser, "CLERK");
  users::Screens screens{kPkKeyEnter, kPkKeyEnter};
  EXPECT_EQ(Run(kCmdCopyCompany), -1) << "right 1 is not the clerk's";
  EXPECT_EQ(SharedStateGet()->command, -1);
  // A refusal and the not-available entry both leave -1 in the result and in the command, so only
  // the missing notice shows that the access check turned the command away.
  EXPECT_FALSE(screens.Saw(kNotAvailable)) << screens.All();
}

TEST_F(Dispatch, AnUnreadablePasswordsRecord) {
  ASSERT_EQ(NxDelete(FilePath(users::kGnrl)), 0);  // the load fails with 12
  SignedOnAs(kAccessUser, nullptr);
  EXPECT_FALSE(Reached(kCmdFileUtilities)) << "12 is no damage the utilities could mend";
  EXPECT_EQ(SharedStateGet()->command, -1);
  EXPECT_TRUE(Reached(kCmdOpenCompany)) << "another company asks its own sign-on";
  EXPECT_EQ(Run(kCmdSystemDate), 0) << "102 is not checked";
  // The number is still in place, where the refused command above left -1.
  EXPECT_EQ(SharedStateGet()->command, kCmdSystemDate);
  EXPECT_TRUE(Reached(kCmdConvertCompanyData)) << "107 is not checked";
  EXPECT_FALSE(Reached(kCmdCustomers));
}

TEST_F(Dispatch, AGeneralFileAnotherUserHoldsLetsOnlyOpenCompanyRun) {
  // The peer opens the file exclusively, reports L and keeps it open until it receives Q. Its
  // return value comes back through Join: 1 if the open failed, 2 if the wrong letter arrived, 0
  // if all went well.
  Peer holder([](Peer& p) {
    FileHandle h;
    if (h.Open(users::kGnrl, nx::kModeExclusive)) return 1;
    p.Send('L');
    if (p.Recv() != 'Q') return 2;
    h.Close();
    return 0;
  });
  // Waiting for L guarantees that the file is already held before the sign-on and the checks
  // below.
  ASSERT_EQ(holder.Recv(), 'L');
  SignedOnAs(kAccessUser, nullptr);
  EXPECT_FALSE(Reached(kCmdFileUtilities)) << "85 is no damage the utilities could mend";
  EXPECT_FALSE(Reached(kCmdCustomers));
  EXPECT_TRUE(Reached(kCmdOpenCompany));
  holder.Send('Q');
  EXPECT_EQ(holder.Join(), 0);
}

// Needs no company folder, since the rule is asked with plain command and status numbers. Status 2
// lets 116, 602 and 110 run but not 120, while 110 also passes with 12 and 85, which stop 116.
TEST(PasswordsFailure, WhatMayRunWithoutThePasswordsRecord) {
  const struct {
    int command, status;
    bool allowed;
  } cases[] = {
      {116, 2, true},    {116, 14, true},  {116, 30, true},   {116, 54, true},  {116, 94, true},
      {602, 2, true},    {116, 12, false}, {116, 85, false},  {116, 4, false},  {110, 12, true},
      {110, 85, true},   {110, 2, true},   {120, 2, false},   {111, 85, false}, {153, 30, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PasswordsFailureAllows(c.command, c.status), c.allowed) << c.command << " with " << c.status;
}

// ---- Around every command -----------------------------------------------------------------

TEST_F(Dispatch, PreferencesAreReadAgainBeforeEveryCommand) {
  // Changed in place between commands, as another station saves them.
  LookupPrefs lookups;
  LookupPrefsInit(reinterpret_cast<char*>(&lookups));
  // Two different values are stored in turn, N and then C. Seeing each one after the next command
  // shows that the preferences were read again and not kept from the first load.
  lookups.masterOrders[0] = 'N';
  Put(lookups);
  users::Screens screens;
  Run(kCmdRedrawDesktop);
  EXPECT_EQ(LookupPrefsCopy()->masterOrders[0], 'N');
  lookups.masterOrders[0] = 'C';
  Put(lookups);
  Run(kCmdRedrawDesktop);
  EXPECT_EQ(LookupPrefsCopy()->masterOrders[0], 'C');
  EXPECT_EQ(SharedStateGet()->reducedProductScreen, 0);
}

TEST_F(Dispatch, TheBannerIsRedrawnAfterACommandButNotAfterOpeningOrRedrawing) {
  users::Screens screens{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
  // Each row gives a command, the previous command saved before it and how many banner draws it
  // should add. Customers adds one draw with 0 saved but none with the start-up open saved, so the
  // saved command decides.
  const struct {
    int32_t command, saved;
    uint32_t shows;
  } cases[] = {
      {kCmdRedrawDesktop, 0, 1},
      {kCmdStartupOpenCompany, 0, 1},  // its own drawing as it opens the company
      {kCmdRedrawMainWindow, 0, 1},  // its own drawing only
      {kCmdRedrawDesktop, kCmdStartupOpenCompany, 0},
      {kCmdCustomers, kCmdStartupOpenCompany, 0},
      {kCmdCustomers, 0, 1},
  };
  for (const auto& c : cases) {
    SharedStateGet()->previousCommand = c.saved;
    // The counter keeps running through the test, so each row is measured by the difference.
    const uint32_t before = PkBannerShows();
    Run(c.command);
    EXPECT_EQ(PkBannerShows() - before, c.shows) << c.command << " saved " << c.saved;
  }
  EXPECT_EQ(PkBannerTextGet(), "Harbour Tools");
}

TEST_F(Dispatch, TheStartMessageUsesItsOwnHelpUnlessOneIsGiven) {
  static std::vector<int> topics;
  HelpHookSet([](int, int topic) { topics.push_back(topic); });
  SharedState* st = SharedStateGet();
  st->result = 13;
  // Zero means no topic was given, and F1 then asks for the message number plus 2001: 13 becomes
  // 2014. A non-zero value such as 777 is used as it stands.
  st->startMessageHelp = 0;
  {
    users::Screens screens{kPkKeyF1, kPkKeyEnter};
    EXPECT_EQ(Run(kCmdShowMessage), 0);
    EXPECT_TRUE(screens.SawMessage(13)) << screens.All();
  }
  st->startMessageHelp = 777;
  {
    users::Screens screens{kPkKeyF1, kPkKeyEnter};
    EXPECT_EQ(Run(kCmdShowMessage), 0);
  }
  st->startMessageHelp = 0;
  HelpHookSet(nullptr);
  // Fatal so that the two entries are not read from a shorter list; the hook has already been
  // removed by then.
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0], 13 + 2001);
  EXPECT_EQ(topics[1], 777);
}

TEST_F(Dispatch, LeavingAsksAndYesSetsTheResult) {
  SharedState* st = SharedStateGet();
  {
    // Cleared before each answer so that a 27 from an earlier block cannot be mistaken for a new
    // one. Run returns 0 for both Yes and No, which leaves this field as the only sign that the
    // user chose to leave.
    st->result = 0;
    users::Screens screens{kPkKeyEnter};
    EXPECT_EQ(Run(kCmdExit), 0);
    EXPECT_TRUE(screens.SawMessage(1215)) << screens.All();
    EXPECT_EQ(st->result, 27) << "Yes is the default";
  }
  {
    st->result = 0;
    users::Screens screens{kPkKeyRight, kPkKeyEnter};
    EXPECT_EQ(Run(kCmdExit), 0);
    EXPECT_EQ(st->result, 0) << "No stays";
  }
  {
    st->result = 0;
    users::Screens screens{kPkKeyEsc};
    Run(kCmdExit);
    EXPECT_EQ(st->result, 0) << "Esc stays";
  }
}

// ---- Start-up check of the base folder ----------------------------------------------------

TEST_F(Dispatch, TheBaseFolderCheck) {
  SharedState* st = SharedStateGet();
  const std::string own = corefiles::ProgDir() + "/ZOR4BASE";
  // An old program date and zeroed start and working dates make sure that today's values, checked
  // below, were put there by the start-up check.
  PkProgramDateSet(20200101);
  st->startDate = st->workingDate = 0;
  std::snprintf(st->baseFolder, sizeof st->baseFolder, "%s", own.c_str());
  {
    users::Screens screens;
    EXPECT_TRUE(StartupBaseFilesCheck()) << screens.All();
    EXPECT_EQ(screens.Waits(), 0u);
  }
  // PkToday gives a calendar date, while the shared state holds day numbers, so it is converted
  // before comparing.
  const int32_t today = PkDayNumber(PkToday());
  EXPECT_EQ(st->startDate, today);
  EXPECT_EQ(st->workingDate, today);
  EXPECT_EQ(PkProgramDate(), PkToday()) << "the run-time's date is the working date";

  // Copied through the record manager: other test programs may be writing the
  // build's base folder, and a byte copy of a live database can catch it half-way.
  const std::string copy = dir_ + "/base";
  ownprog::CopyDataFiles(own, copy);
  // Only the copy loses a file; the build's own base folder stays complete. The check must then
  // fail, name this file on the screen and set 27, the same result as leaving with Yes.
  ASSERT_EQ(NxDelete((copy + "/WZORVAR.DB").c_str()), 0);
  std::snprintf(st->baseFolder, sizeof st->baseFolder, "%s", copy.c_str());
  st->result = 0;
  users::Screens screens{kPkKeyEnter};
  EXPECT_FALSE(StartupBaseFilesCheck());
  EXPECT_TRUE(screens.Saw(" A file is missing from the Vantrel BASE subdirectory : WZORVAR.DB ")) << screens.All();
  EXPECT_EQ(st->result, 27);
  // Points the shared state back at a complete folder, as it outlives this test.
  std::snprintf(st->baseFolder, sizeof st->baseFolder, "%s", own.c_str());
}

}  // namespace
