// Opening a company: the company list and its keys, the default company at
// start with its refusals and the first-run screen, the version check before
// opening, the opening for another program, and a refused sign-on after 110.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commandtable.h"
#include "corefiles.h"
#include "company/companyopen.h"
#include "core/companylist.h"
#include "core/companyversion.h"
#include "core/filehandle.h"
#include "core/filesversion.h"
#include "core/syspref.h"
#include "filemenu.h"
#include "lookups/lookupprefs.h"
#include "panelkit/launch.h"
#include "records/companypref_record.h"
#include "records/filesversionpref_record.h"
#include "records/lookuppref_record.h"
#include "records/passwordspref_record.h"
#include "records/systempref_record.h"
#include "usersfolder.h"

namespace fs = std::filesystem;

namespace companyopen_test {

// A company of current data in folder, as the sample company is made. Raw:
// File > New would add it to the company list these tests count.
void MakeCompany(const std::string& folder, const char* name, bool security = false) {
  fs::create_directories(folder);
  // Makes the data files. The records that turn them into a current company are inserted below.
  ASSERT_EQ(CompanyFilesCreate(folder.c_str()), 0);
  FileHandle h;
  ASSERT_EQ(h.OpenPath((folder + "/ZORGNRL.DB").c_str()), 0);
  FilesVersionRecord version;
  FilesVersionInit(&version);
  TagSystemPref system;
  SysPrefDefault(reinterpret_cast<char*>(&system));
  // Security is off unless asked for, so most tests open their company without a sign-on.
  system.options[kSysOptUserSecurity] = security ? 'Y' : 'N';
  // This record and the company record are zeroed and given their key by hand. The other three are
  // filled by their own functions.
  PasswordsPref passwords{};
  std::memcpy(passwords.key, kPrefKeyPasswords, sizeof passwords.key);
  passwords.conversionMark = 'L';
  CompanyRec company{};
  std::memcpy(company.key, kPrefKeyCompany, sizeof company.key);
  std::snprintf(company.address.name, sizeof company.address.name, "%s", name);
  LookupPrefs lookups;
  LookupPrefsInit(reinterpret_cast<char*>(&lookups));
  // The five records differ in type and size, so each goes into the list as an address with its
  // length and one loop inserts them.
  const std::pair<void*, int> records[] = {{&version, sizeof version},   {&system, sizeof system},
                                           {&passwords, sizeof passwords}, {&company, sizeof company},
                                           {&lookups, sizeof lookups}};
  for (const auto& [record, size] : records) {
    // A clean key buffer for each insert, so nothing of the record before carries over.
    char key[nx::kMaxKeyLength + 1] = {};
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), key, record, size), 0);
  }
  h.Close();
  // Checks the helper itself, so a test that expects the company to open does not fail later for a
  // reason that lies here.
  ASSERT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNewest);
}

// Adds a company list in a folder of its own to the users fixture. Tests fill the list with Add,
// run the list screen on queued keys, and read the outcome from the stored list and the shared
// state.
class OpenCompany : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    base_ = dir_ + "/base";
    fs::create_directory(base_);
    SharedState* st = SharedStateGet();
    std::snprintf(st->baseFolder, sizeof st->baseFolder, "%s", base_.c_str());
    // The shared state and the launch settings outlive a single test, so whatever an earlier one
    // left is cleared here.
    std::memset(st->companyRecord, 0, sizeof st->companyRecord);
    st->previousCommand = 0;
    PkLaunchFlagSet(false);
    PkLaunchTextSet(nullptr);
    PkLaunchStationSet(nullptr);
  }
  void TearDown() override {
    // The fixture's own settings are put back first, and then the base class takes down the
    // folder.
    PkLaunchFlagSet(false);
    PkOpenFolderSet(nullptr);
    Company::TearDown();
  }

  // The caller closes the handle. A failed open is recorded, and 0 comes back.
  int16_t List() {
    int16_t h = 0;
    EXPECT_EQ(CompanyListOpen(&h, base_.c_str(), 0, nullptr), 0);
    return h;
  }
  // Opens and closes the list around each entry, so no handle stays open while a screen runs. The
  // folder is not looked at and need not exist.
  void Add(const char* name, const std::string& folder) {
    int16_t h = List();
    ASSERT_EQ(CompanyListAdd(h, name, folder.c_str()), 0);
    NxClose(h);
  }
  std::vector<CompanyRecord> Listed() {
    std::vector<CompanyRecord> out(20);
    int count = 0;
    CompanyIdListRead(base_.c_str(), out.data(), int(out.size()), &count);
    // Cut to the number read, because tests compare the size and the unused places would count as
    // entries.
    out.resize(size_t(count));
    return out;
  }
  // name: flag of every entry, in the list's order.
  std::string Flags() {
    std::string s;
    for (const CompanyRecord& r : Listed()) {
      std::string id(r.id);
      id.erase(id.find_last_not_of(' ') + 1);
      // D marks the default and N the others. Each entry ends in a blank, so two companies give
      // "Acme:D Bolt:N " and the expected texts end the same way.
      s += id + ":" + r.flag + " ";
    }
    return s;
  }
  static std::string Folder() { return SharedStateGet()->companyFolder; }
  // Clears the whole field, which stands for a start without a company folder.
  static void NoCompanyFolder() { std::memset(SharedStateGet()->companyFolder, 0, kFolderSize); }

  std::string base_;
};

// The first company added becomes the default without being asked for. The folders are compared
// exactly, so a change between capitals and small letters would fail.
TEST_F(OpenCompany, TheFirstEntryIsTheDefaultAndFoldersKeepTheirSpelling) {
  Add("Acme", dir_ + "/Books/Acme");
  Add("Bolt", dir_ + "/books/bolt");
  EXPECT_EQ(Flags(), "Acme:D Bolt:N ");
  EXPECT_EQ(std::string(Listed()[0].folder), dir_ + "/Books/Acme") << "not in capitals";
  int16_t h = List();
  // One Enter is queued for the message about the existing name. The free name after it needs no
  // key.
  users::Screens screens{kPkKeyEnter};
  EXPECT_TRUE(CompanyNameExists("Acme", h));
  EXPECT_TRUE(screens.Saw("Company name already exist.")) << screens.All();
  EXPECT_FALSE(CompanyNameExists("Crane", h));
  NxClose(h);
}

// A folder outside ASCII shows as the status line shows it, and opens.
TEST_F(OpenCompany, AFolderOutsideAsciiShowsAsTheScreenHoldsItAndOpens) {
  // The literal is split because a hex escape takes in all the hex digits that follow, and the c
  // of "cher" is one. C3 BC is the letter in UTF-8, and the single byte 81 expected on the screen
  // is the same letter in the DOS code pages 437 and 850.
  const std::string folder = dir_ + "/B\xC3\xBC" "cher";  // Bücher
  MakeCompany(folder, "Books");
  Add("Books", folder);
  users::Screens screens("Enter");
  CompanyOpenSelect(0, nullptr, nullptr);
  EXPECT_TRUE(screens.Saw("/B\x81" "cher")) << screens.All();
  // The two UTF-8 bytes must not reach the screen, where they would show as two characters.
  EXPECT_FALSE(screens.Saw("/B\xC3\xBC")) << screens.All();
  EXPECT_EQ(Folder(), folder);
  EXPECT_EQ(std::string(Listed()[0].folder), folder) << "the list keeps the folder's own name";
}

TEST_F(OpenCompany, TwoStationsAddingTheirFirstCompanyNeverMakeTwoDefaults) {
  // Both handles are opened while the list is still empty. The second add has to look at the list
  // as it is then, not as it was when b was opened, or both entries would become D.
  int16_t a = List(), b = List();
  ASSERT_EQ(CompanyListAdd(a, "Acme", "/a"), 0);
  ASSERT_EQ(CompanyListAdd(b, "Bolt", "/b"), 0);
  NxClose(a);
  NxClose(b);
  EXPECT_EQ(Flags(), "Acme:D Bolt:N ");
}

TEST_F(OpenCompany, ShiftF8MovesTheDefault) {
  MakeCompany(dir_ + "/acme", "Acme");
  MakeCompany(dir_ + "/bolt", "Bolt");
  Add("Acme", dir_ + "/acme");
  Add("Bolt", dir_ + "/bolt");
  {
    // Down goes from Acme to Bolt, Shift+F8 makes it the default, and Esc leaves without opening
    // anything.
    users::Screens screens("Down Shift+F8 Esc");
    CompanyOpenSelect(0, nullptr, nullptr);
    EXPECT_TRUE(screens.Saw("Open Company")) << screens.All();
  }
  EXPECT_EQ(Flags(), "Acme:N Bolt:D ");
  // On the default itself nothing changes; on a folder without data a message.
  Add("Empty", dir_ + "/empty");
  {
    users::Screens screens("Down*2 Shift+F8 Enter Esc");
    CompanyOpenSelect(0, nullptr, nullptr);
    EXPECT_TRUE(screens.Saw("unable to locate all of your data files")) << screens.All();
  }
  EXPECT_EQ(Flags(), "Acme:N Bolt:D Empty:N ");
}

// Deletes in three steps: the default is refused with 101, a clerk without right 2 gets nowhere,
// and a supervisor succeeds after message 1225.
TEST_F(OpenCompany, F6RefusesTheDefaultAsksRight2AndDeletesOnlyTheEntry) {
  MakeCompany(dir_ + "/acme", "Acme");
  Add("Acme", dir_ + "/acme");
  Add("Bolt", dir_ + "/bolt");
  {
    users::Screens screens("F6 Enter Esc");
    CompanyOpenSelect(0, nullptr, nullptr);
    EXPECT_TRUE(screens.SawMessage(101)) << screens.All();
  }
  // Rights count only with security on, so it is switched on before the clerk signs on.
  users::SecurityOn();
  AddUser("CLERK", "pw");
  SignedOnAs(kAccessUser, "CLERK");
  {
    users::Screens screens("Down F6 Enter Esc");
    CompanyOpenSelect(0, nullptr, nullptr);
    EXPECT_FALSE(screens.SawMessage(1225)) << "right 2 is not the clerk's\n" << screens.All();
  }
  EXPECT_EQ(Listed().size(), 2u);
  SignedOnAs(kAccessSupervisor, nullptr);
  {
    // The same keys as for the clerk, so the difference in the outcome comes from the access
    // level.
    users::Screens screens("Down F6 Enter Esc");
    CompanyOpenSelect(0, nullptr, nullptr);
    EXPECT_TRUE(screens.SawMessage(1225)) << screens.All();
  }
  EXPECT_EQ(Flags(), "Acme:D ");
  EXPECT_TRUE(fs::exists(dir_ + "/acme"));
}

// Chooses a current company, a folder with a chart file under another name, and an empty folder.
// The last two must be told apart by their messages, 1223 and 365.
TEST_F(OpenCompany, ChoosingChecksTheVersionFirst) {
  MakeCompany(dir_ + "/acme", "Acme");
  fs::create_directories(dir_ + "/old");
  corefiles::Touch(dir_ + "/old/XA43ACCT.DB");
  fs::create_directories(dir_ + "/empty");
  struct Case {
    const char* folder;
    bool opens;
    int message;
  };
  const Case cases[] = {{"/acme", true, 0}, {"/old", false, 1223}, {"/empty", false, 365}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Cleared for each case, so the folder of the company opened first cannot pass for one set by
    // a refused choice.
    NoCompanyFolder();
    CompanyRecord r{};
    r.flag = 'N';
    // The name is padded with blanks to 18 characters, the form in which the list's names are
    // trimmed elsewhere in these tests.
    std::snprintf(r.id, sizeof r.id, "%-18s", "X");
    std::snprintf(r.folder, sizeof r.folder, "%s", (dir_ + c.folder).c_str());
    users::Screens screens{kPkKeyEnter};
    EXPECT_EQ(CompanySelect(&r, 1, 0), c.opens);
    if (c.message) {
      EXPECT_TRUE(screens.SawMessage(c.message)) << screens.All();
    }
    EXPECT_EQ(Folder(), c.opens ? dir_ + c.folder : std::string());
  }
  // The two refusals came after the opening, so the data path still at acme shows that they did
  // not move it.
  EXPECT_STREQ(DataPath(), (dir_ + "/acme").c_str()) << "the data files are looked for there";
}

TEST_F(OpenCompany, AFolderGivenAtStartIsOpenedWithoutTheDefault) {
  MakeCompany(dir_ + "/acme", "Acme");
  MakeCompany(dir_ + "/given", "Given");
  Add("Acme", dir_ + "/acme");
  // A folder already in the shared state stands for one given at the start. It is not in the list,
  // while the default, Acme, is.
  std::snprintf(SharedStateGet()->companyFolder, kFolderSize, "%s", (dir_ + "/given").c_str());
  users::Screens screens;
  EXPECT_TRUE(CompanyOpenSelect(1, nullptr, nullptr));
  EXPECT_EQ(Folder(), dir_ + "/given");
  EXPECT_STREQ(PkOpenFolder(), (dir_ + "/given").c_str());
  // No keys were queued, and no wait means that the opening asked nothing.
  EXPECT_EQ(screens.Waits(), 0u) << screens.All();
}

TEST_F(OpenCompany, AnEmptyFolderAtStartAsksMessage1197) {
  Add("Acme", dir_ + "/acme");
  fs::create_directories(dir_ + "/empty");
  SharedState* st = SharedStateGet();
  // Runs the question twice, once for each answer: the first ends the start, the second goes on to
  // command 602.
  for (int answer : {1, 2}) {
    SCOPED_TRACE(answer);
    std::snprintf(st->companyFolder, kFolderSize, "%s", (dir_ + "/empty").c_str());
    // Set up again for each answer, because the first one leaves result 27 and command 0 behind.
    st->command = kCmdStartupOpenCompany;
    st->previousCommand = 0;
    st->result = 0;
    st->accessLevel = kAccessUser;
    // Enter alone takes the first button. Right moves to the second before Enter.
    users::Screens screens(answer == 1 ? std::vector<int32_t>{kPkKeyEnter}
                                       : std::vector<int32_t>{kPkKeyRight, kPkKeyEnter});
    const bool opened = CompanyOpenSelect(1, nullptr, nullptr);
    EXPECT_TRUE(screens.SawMessage(1197)) << screens.All();
    if (answer == 1) {
      EXPECT_FALSE(opened);
      EXPECT_EQ(st->result, 27);
      EXPECT_EQ(st->command, 0);
    } else {
      EXPECT_TRUE(opened);
      EXPECT_EQ(st->command, 602);
      // The command it came from is kept, next to the new one.
      EXPECT_EQ(st->previousCommand, kCmdStartupOpenCompany);
      EXPECT_EQ(st->accessLevel, kAccessUser) << "602 runs under its own checks";
    }
  }
}

// A company whose data cannot be read at start (a full disk) is named by the
// failure itself, never called a folder without company data.
TEST_F(OpenCompany, ADefaultCompanyThatCannotBeReadSaysWhyAndAsksToLeaveOrChoose) {
  MakeCompany(dir_ + "/acme", "Acme");
  Add("Acme", dir_ + "/acme");
  SharedState* st = SharedStateGet();
  std::snprintf(st->companyFolder, kFolderSize, "%s", (dir_ + "/acme").c_str());
  st->command = kCmdStartupOpenCompany;
  st->previousCommand = 0;
  st->result = 0;
  // The first read of ZORGNRL.DB fails with the disk-full status, although the company itself is
  // complete.
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultRead, 1, nx::kDiskFull), 0);
  users::Screens screens{kPkKeyEnter, kPkKeyEnter};
  const bool opened = CompanyOpenSelect(1, nullptr, nullptr);
  // Cleared before the checks, because a failed ASSERT leaves the test at once and the fault would
  // stay for the next one.
  NxFaultClear();
  EXPECT_FALSE(opened);
  // An ASSERT, since back() must not be called on an empty list of reports.
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(corefiles::Reports().back().status, nx::kDiskFull);
  EXPECT_NE(corefiles::Reports().back().path.find("ZORGNRL"), std::string::npos);
  EXPECT_TRUE(screens.Saw("could not be read:")) << screens.All();
  EXPECT_FALSE(screens.SawMessage(1197)) << screens.All();
  EXPECT_EQ(st->result, 27);
}

// Starts twice without a company folder. The first start makes the list and says that the default
// cannot be opened, the second finds the list and says that no default is set.
TEST_F(OpenCompany, StartWithoutADefault) {
  NoCompanyFolder();
  {
    users::Screens screens{kPkKeyEnter};
    // Both begin with the opposite of what is expected, so the call has to write them for the
    // checks to pass.
    int created = 0, set = 1;
    EXPECT_FALSE(CompanyOpenSelect(1, &created, &set));
    EXPECT_TRUE(screens.Saw("Cannot open default company.")) << screens.All();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(set, 0);
  }
  {
    users::Screens screens{kPkKeyEnter};
    int created = 0, set = 1;
    EXPECT_FALSE(CompanyOpenSelect(1, &created, &set));
    EXPECT_TRUE(screens.Saw("Default company is not set.")) << screens.All();
    EXPECT_EQ(set, 0);
  }
}

TEST_F(OpenCompany, TheFirstRunOffersTheSampleCompany) {
  NoCompanyFolder();
  const std::string program = dir_ + "/prog";
  std::snprintf(SharedStateGet()->programFolder, kFolderSize, "%s", program.c_str());
  // The launch flag brings up the first-run screen. The other fixtures of this class start with it
  // off.
  PkLaunchFlagSet(true);
  {
    // F10 takes the first choice, the sample, whose folder does not exist yet. Enter answers the
    // message, and the two Esc leave the first-run screen and the list.
    users::Screens screens("F10 Enter Esc Esc");
    CompanyOpenSelect(1, nullptr, nullptr);
    EXPECT_EQ(Folder(), "") << "nothing opened";
    EXPECT_TRUE(screens.Saw("Open the sample company data")) << screens.All();
    EXPECT_TRUE(screens.Saw("The sample company cannot be opened from")) << screens.All();
    EXPECT_TRUE(screens.Saw("Its files are missing: install the program again")) << screens.All();
  }
  // Made only now, so that the part above ran without the sample.
  MakeCompany(program + "/SAMPDATA", "Sample Company");
  {
    // Down moves to the second choice, as Space does: no sample is opened.
    users::Screens screens("Down F10 Esc Esc");
    CompanyOpenSelect(1, nullptr, nullptr);
    EXPECT_EQ(Folder(), "") << screens.All();
  }
  // Up undoes Down, so F10 takes the first choice again, and this time the sample is there.
  users::Screens screens("Down Up F10");
  EXPECT_TRUE(CompanyOpenSelect(1, nullptr, nullptr)) << screens.All();
  // Opening the sample also enters it in the list, and as its first entry it is the default.
  EXPECT_EQ(Flags(), "Sample Company:D ");
  EXPECT_EQ(Folder(), program + "/SAMPDATA");
}

// Leaving the first-run screen opens the list; its first F8 offers the
// program's company folder, a second F8 a new folder beside it.
TEST_F(OpenCompany, OnlyTheFirstF8AfterTheFirstRunOffersTheCompanyFolder) {
  NoCompanyFolder();
  const std::string program = dir_ + "/prog";
  std::snprintf(SharedStateGet()->programFolder, kFolderSize, "%s", program.c_str());
  PkLaunchFlagSet(true);
  const std::string offered = program + "/ZORFILES";
  int once = 0, created = 0;
  {
    users::Screens screens("Esc F8 Esc Esc");
    CompanyOpenSelect(1, nullptr, nullptr);
    // The counts of this run with a single F8 are the measure for the second run.
    once = screens.Count(offered);
    created = screens.Count("Create New Company");
    EXPECT_GT(once, 0) << screens.All();
  }
  users::Screens screens("Esc F8 Esc F8 Esc Esc");
  CompanyOpenSelect(1, nullptr, nullptr);
  EXPECT_GT(screens.Count("Create New Company"), created) << screens.All();
  // Two F8 must show the create screen more often but the company folder no more often than one F8
  // did, so the second F8 offered something else.
  EXPECT_EQ(screens.Count(offered), once) << screens.All();
}

TEST_F(OpenCompany, ForAnotherProgramACurrentFolderOpensWithoutAListEntry) {
  MakeCompany(dir_ + "/acme", "Acme");
  // Easily told from the 7, 8, 9 passed to the call below, so a context that was not put back
  // would show.
  PkWindowContextSet(PkWindowContext{1, 2, 3});
  users::Screens screens;
  EXPECT_EQ(ZORCFileOpenSelect("Acme", (dir_ + "/acme").c_str(), 20240101, 0, 7, 8, 9, nullptr), 1);
  EXPECT_EQ(Folder(), dir_ + "/acme");
  EXPECT_TRUE(Listed().empty()) << "the list is made but gets no entry";
  // The opening leaves a current list file behind, although no company was entered in it.
  EXPECT_EQ(CompanyListKind(base_.c_str()), kCompanyListCurrent);
  EXPECT_EQ(PkWindowContextGet().window, 1) << "the caller's context is put back";
  EXPECT_EQ(ZORCFileOpenSelect("None", (dir_ + "/none").c_str(), 0, 0, 7, 8, 9, nullptr), 0);
  // The context outlives the test, so it is emptied again.
  PkWindowContextSet(PkWindowContext{});
}

// Opens Acme, then picks a company that asks for a sign-on and refuses it. Folder, data path,
// company record and access level must all be those from before.
TEST_F(OpenCompany, ARefusedSignOnAfter110KeepsThePreviousCompanyAndUser) {
  MakeCompany(dir_ + "/acme", "Acme");
  MakeCompany(dir_ + "/locked", "Locked", true);
  Add("Acme", dir_ + "/acme");
  Add("Locked", dir_ + "/locked");
  CompanyRecord acme = Listed()[0];
  // Opened directly, so there is a previous company to return to.
  ASSERT_TRUE(CompanySelect(&acme, 0, 0));
  SignedOnAs(kAccessSupervisor, nullptr);
  SharedState* st = SharedStateGet();
  st->command = kCmdOpenCompany;
  // Down and Enter choose Locked, the first Esc refuses its sign-on, and the second leaves the
  // list.
  users::Screens screens("Down Enter Esc Esc");
  EXPECT_EQ(FileMenuDispatch(""), 0);
  EXPECT_TRUE(screens.Saw("Sign On")) << screens.All();
  EXPECT_EQ(Folder(), dir_ + "/acme");
  EXPECT_STREQ(DataPath(), (dir_ + "/acme").c_str());
  // The name starts at the second byte of the record, so four characters are compared from there.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(st->companyRecord) + 1, 4), "Acme");
  EXPECT_EQ(st->accessLevel, kAccessSupervisor);
}

}  // namespace companyopen_test

namespace companyopen_test {

TEST_F(OpenCompany, AListThatCannotBeReadAnswersFalse) {
  // ZORCID.DB of an unknown record length is never replaced: the list cannot be read.
  nx::NxFileSpec spec{};
  spec.recordLength = 99;
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec key{1, 10, 0, 0, 0, 0, 0, 0, 0};
  // Put where the list belongs, so opening the list meets this file and not a missing one, which
  // would simply be made.
  ASSERT_EQ(NxCreate((base_ + "/ZORCID.DB").c_str(), &spec, &key, sizeof key), 0);
  users::Screens screens{kPkKeyEnter, kPkKeyEnter};
  EXPECT_FALSE(CompanyOpenSelect(0, nullptr, nullptr)) << "110 would otherwise ask again without end";
  // The same state is met once more through the menu command, which has to end and not return to
  // the list.
  SharedStateGet()->command = kCmdOpenCompany;
  EXPECT_EQ(FileMenuDispatch(""), 0) << "110 ends";
}

// Presses F8 as the same clerk three times: with security off, with it on, and with a general file
// that cannot be read. The create screen may come up only the first time.
TEST_F(OpenCompany, F8AsksRight3WhenTheSystemRecordCannotBeRead) {
  Add("Acme", dir_ + "/acme");
  AddUser("CLERK", "pw");
  SignedOnAs(kAccessUser, "CLERK");
  {
    users::Screens screens("F8 Enter Esc");
    CompanyOpenSelect(0, nullptr, nullptr);
    EXPECT_TRUE(screens.Saw("Create New Company")) << "security off: no right asked\n" << screens.All();
  }
  users::SecurityOn();
  {
    users::Screens screens("F8 Enter Esc");
    CompanyOpenSelect(0, nullptr, nullptr);
    EXPECT_FALSE(screens.Saw("Create New Company")) << "right 3 is not the clerk's\n" << screens.All();
  }
  // A general file that is there but cannot be read counts as security on.
  Security(false);
  // The data file is replaced by a plain file of the same name, so it is found but cannot be
  // opened as data.
  ASSERT_EQ(NxDelete(FilePath(users::kGnrl)), 0);
  corefiles::TouchPlain(FilePath(users::kGnrl));
  {
    // One more Enter than above, for a further message that the unreadable file may bring up.
    users::Screens screens("F8 Enter Enter Esc");
    CompanyOpenSelect(0, nullptr, nullptr);
    EXPECT_FALSE(screens.Saw("Create New Company")) << screens.All();
  }
}

}  // namespace companyopen_test
