// Creating companies from the templates of the base folder, the screen
// "RSFileCreate" headless, and a program folder without the unpacker.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "company/companycreate.h"
#include "company/companyopen.h"
#include "core/sessiondates.h"
#include "records/acctnumber.h"
#include "core/companylist.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "ownprog.h"
#include "panelkit/files.h"
#include "panelkit/util.h"
#include "peer.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/companypref_record.h"
#include "records/periodspref_record.h"
#include "records/pref_record.h"
#include "screens.h"
#include "zormenu.h"

namespace fs = std::filesystem;

namespace companycreate_test {

// Pairs a chart record with the length the record manager gave for it, so a test can check how the
// record is stored as well as what its fields hold.
struct Account {
  int32_t length;
  TagAccount record;
};

// Every chart record of the folder by its trimmed number.
std::map<std::string, Account> Chart(const std::string& folder) {
  std::map<std::string, Account> out;
  FileHandle h;
  // A chart that does not open gives an empty map. Callers notice it by the missing accounts, so
  // they check the size or the count before they look up a number.
  if (h.OpenPath((folder + "/ZORACCT.DB").c_str()) != 0) return out;
  char key[nx::kMaxKeyLength + 1] = {};
  uint8_t buf[1024];
  // One handle and one key buffer carry the position from read to read. Any status other than 0
  // ends the walk, whether it is the end of the file or a failed read.
  for (int st = NxRead(nx::kOpGetFirst, h.get(), key, buf, sizeof buf); st == 0;
       st = NxRead(nx::kOpGetNext, h.get(), key, buf, sizeof buf)) {
    // The length belongs to the last read on this handle, so it is taken before the loop reads
    // again.
    Account a{NxLastLength(h.get()), {}};
    std::memcpy(&a.record, buf, sizeof a.record);
    std::string number(a.record.accountNumber);
    number.erase(number.find_last_not_of(' ') + 1);
    out[number] = a;
  }
  h.Close();
  return out;
}

// Fetches the one general-file record whose key kPrefKeyOf gives for the type. A file that does
// not open gives the zeroed record, so the caller's checks on its fields fail.
template <class Record>
Record Pref(const std::string& folder) {
  Record r{};
  FileHandle h;
  if (h.OpenPath((folder + "/ZORGNRL.DB").c_str()) != 0) return r;
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyOf<Record>, kPrefKeySize);
  NxRead(nx::kOpGetEqual, h.get(), key, &r, sizeof r);
  h.Close();
  return r;
}

// Cuts the padding blanks: "4101  " has its last other character at position 3, so the erase
// starts at 4. A blank or empty text finds npos, npos + 1 wraps round to 0, and the result is
// empty.
std::string Trimmed(const char* text) {
  std::string s(text);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Gives each test its own folder, with the company list in a subfolder and the new companies
// beside it. Tests call ZORCreateCompany directly, or go through Screen(), which types a script
// into the create screen.
class CreateCompany : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    // No base folder is named here. The test of the missing templates passes its own as the third
    // argument.
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    list_ = dir_ + "/list";
    fs::create_directories(list_);
    SharedState* st = SharedStateGet();
    std::snprintf(st->baseFolder, sizeof st->baseFolder, "%s", list_.c_str());
    std::snprintf(st->programFolder, sizeof st->programFolder, "%s", ProgramPath());
    // A known command to start from, because the screen may leave another one here, as the wizard
    // test checks.
    st->command = kCmdOpenCompany;
  }
  void TearDown() override {
    // Takes back the free space that a test may have set, so the next test does not create its
    // companies against it.
    PkDiskFreeSet(-1);
    FolderTest::TearDown();
  }
  // The caller owns the handle and closes it with NxClose. A failed open is recorded as a test
  // failure, and the call still returns.
  int16_t List() {
    int16_t h = 0;
    EXPECT_EQ(CompanyListOpen(&h, list_.c_str(), 0, nullptr), 0);
    return h;
  }
  // Reads the list again from its folder, so it shows what was stored and not what a screen held.
  // Twenty entries are more than any test here adds.
  std::vector<std::string> Listed() {
    std::vector<CompanyRecord> out(20);
    int count = 0;
    CompanyIdListRead(list_.c_str(), out.data(), int(out.size()), &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(Trimmed(out[size_t(i)].id));
    return names;
  }
  // Runs the screen on the script with the list open; its result.
  int Screen(const std::string& script, ScreenRecorder* screens) {
    // The keys have to be queued before the call, because the screen runs on them until it
    // returns.
    EXPECT_TRUE(screens->Feed(script)) << screens->Error();
    const int16_t h = List();
    // The name takes 18 characters, the most the list holds, and the terminator.
    char name[19] = {}, folder[kFolderSize] = {};
    // In the tests below 0 means that the company was made or listed, and 27 that the screen ended
    // without one.
    const int result = FileCreateScreen(h, 0, name, folder);
    NxClose(h);
    return result;
  }
  std::string list_;
};

// Makes one company of each type from 1 to 10 and reads it back from its files: version, name,
// forms, chart, interface accounts and periods. The blank type has a test of its own.
TEST_F(CreateCompany, EveryTemplateTypeMakesACompleteChartWithItsEquityAndTheWorkingYear) {
  // A fixed date in 2027 settles the working year, and the period dates checked at the end follow
  // from it.
  SessionDatesSet(0, PkDayNumber(20270315));
  struct Case {
    int type, form;
    const char* account3100;  // the equity account the form adds; null: none
  };
  // The form decides the equity account: 1 gives Owner's Capital, 2 Common Stock, 3 Partner A
  // Capital and 4 Members' Capital. Type 6 is the exception, with form 1 but Unrestricted Net
  // Assets.
  const Case cases[] = {{1, 1, "Owner's Capital"},   {2, 2, "Common Stock"},      {3, 3, "Partner A Capital"},
                        {4, 1, "Owner's Capital"},   {5, 2, "Common Stock"},      {6, 1, "Unrestricted Net Assets"},
                        {7, 3, "Partner A Capital"}, {8, 2, "Common Stock"},      {9, 1, "Owner's Capital"},
                        {10, 4, "Members' Capital"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string folder = dir_ + "/t" + std::to_string(c.type);
    ScreenRecorder screens;
    ASSERT_EQ(ZORCreateCompany(c.type, 'I', c.form, "T", folder.c_str(), 0, 0, 0), 1) << screens.All();
    // Detection also tells whether the set of files is complete: a company that lacks just its
    // ZORCUST.DB comes out as kVersionUnknown in a test further down.
    EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNewest);
    // The company record carries the name it was made under.
    EXPECT_EQ(Trimmed(Pref<CompanyRec>(folder).address.name), "T");
    // The default check and receipt forms come with their layouts.
    for (const char* form : {"/DEFCHECK.FMT", "/PLAINRCT.FMT"}) {
      // A form that is missing reads as an empty text, so the search below fails for it too.
      std::ifstream in(folder + form);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_NE(text.find("{CK_WORDS"), std::string::npos) << form;
    }
    const auto chart = Chart(folder);
    // Stops here on a chart that is empty or hardly filled, because the at() calls below throw on
    // a number that is not there.
    ASSERT_GT(chart.size(), 30u);
    for (const auto& [number, a] : chart) {
      // The accounts of the template and the equity account added for the form must be stored at
      // the same length.
      EXPECT_EQ(a.length, 569) << number;
      EXPECT_EQ(a.record.activeFlag, 'A') << number;
    }
    for (const char* number : {"4101", "4201", "5101"}) EXPECT_EQ(chart.count(number), 1u) << number;
    // These four types sell goods and the others services, which shows in the name of account
    // 4101: type 9 has Merchandise Sales, type 1 Service Sales.
    const bool retail = c.type == 3 || c.type == 4 || c.type == 8 || c.type == 9;
    EXPECT_EQ(Trimmed(chart.at("4101").record.description), retail ? "Merchandise Sales" : "Service Sales");
    ASSERT_EQ(chart.count("3100"), 1u);
    EXPECT_EQ(Trimmed(chart.at("3100").record.description), c.account3100);
    EXPECT_EQ(Trimmed(chart.at("3000").record.description), c.type == 6 ? "Net Assets" : "Equity");

    const InterfacePref iface = Pref<InterfacePref>(folder);
    int slots = 0;
    for (int slot = 0; slot < kInterfaceSlots; ++slot) {
      const std::string number = Trimmed(iface.accounts[slot]);
      // A slot may be left blank. Those that are filled are counted, and the count is checked
      // after the loop.
      if (number.empty()) continue;
      ++slots;
      // Kind 'I' builds these from a base and a department: 01 is the template's own.
      const bool base = slot == kIfaceCostOfSales || slot == kIfaceSales || slot == kIfaceSalesReturns;
      if (base) {
        // The slot holds the front part of the number: a base of 41 with department 01 gives 4101,
        // and that number has to be in the chart.
        const std::string built = number + "01";
        ASSERT_EQ(chart.count(built), 1u) << "slot " << slot << " with department 01 names " << built;
        EXPECT_EQ(chart.at(built).record.accountClass, kAcctClassDetail) << built;
        // The base by itself need not be an account, so the check for whole numbers below is
        // passed over.
        continue;
      }
      ASSERT_EQ(chart.count(number), 1u) << "slot " << slot << " names " << number;
      // Being in the chart is not enough: the account a slot names must also be of the detail
      // class.
      EXPECT_EQ(chart.at(number).record.accountClass, kAcctClassDetail) << number;
    }
    // Without a lower limit a record of blank slots would pass the loop without a single check.
    EXPECT_GE(slots, 10);
    // InterfaceAcctsSet takes no folder, so the data path has to point at the new company before
    // it is asked.
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), folder.c_str(), nullptr), 0);
    EXPECT_TRUE(InterfaceAcctsSet(1, 1, 2, 3, 4, 5, 6, 8, 9, 0));

    const PeriodsRec periods = Pref<PeriodsRec>(folder);
    EXPECT_EQ(periods.periodCount, 12);
    // Entries 0 to 11 are the twelve months of the working year and 13 to 24 those of the next, so
    // 2028 starts at index 13 and not at 12. Index 5 is the sixth month, June.
    EXPECT_EQ(periods.entries[0].startDate, 20270101);
    EXPECT_EQ(periods.entries[11].endDate, 20271231);
    EXPECT_EQ(periods.entries[13].startDate, 20280101);
    EXPECT_EQ(periods.entries[24].endDate, 20281231);
    EXPECT_STREQ(periods.entries[5].name, "Jun");
    // Asked twice, as a plain file and through the record manager, so the work file may not remain
    // in either form.
    EXPECT_FALSE(fs::exists(folder + "/EQUITY.DB"));
    EXPECT_NE(NxExists((folder + "/EQUITY.DB").c_str()), 0) << "the equity work file is removed";
  }
}

// A blank company takes the working year too: its first entry finds a
// period without a trip to the company information first.
TEST_F(CreateCompany, ABlankCompanyHasTheWorkingYearsPeriods) {
  // The same date as in the template test, so the first and the last day of the working year must
  // come out the same here.
  SessionDatesSet(0, PkDayNumber(20270315));
  const std::string folder = dir_ + "/blank";
  ScreenRecorder screens;
  ASSERT_EQ(ZORCreateCompany(kCompanyTypeBlank, 'I', 1, "B", folder.c_str(), 0, 0, 0), 1) << screens.All();
  const PeriodsRec periods = Pref<PeriodsRec>(folder);
  EXPECT_EQ(periods.periodCount, 12);
  EXPECT_EQ(periods.entries[0].startDate, 20270101);
  EXPECT_EQ(periods.entries[11].endDate, 20271231);
}

// Makes two companies that differ in nothing but kind and name. With 'N' the three slots hold
// whole account numbers, with 'I' the interface record stays byte for byte that of the template.
TEST_F(CreateCompany, KindNNamesTheThreeAccountsAndKindIKeepsTheTemplatesRecord) {
  ScreenRecorder screens;
  ASSERT_EQ(ZORCreateCompany(9, 'N', 1, "N", (dir_ + "/n").c_str(), 0, 0, 0), 1);
  ASSERT_EQ(ZORCreateCompany(9, 'I', 1, "I", (dir_ + "/i").c_str(), 0, 0, 0), 1);
  const InterfacePref n = Pref<InterfacePref>(dir_ + "/n");
  EXPECT_EQ(n.departmentMode, 'N');
  const auto chart = Chart(dir_ + "/n");
  for (int slot : {kIfaceCostOfSales, kIfaceSales, kIfaceSalesReturns})
    EXPECT_EQ(chart.count(Trimmed(n.accounts[slot])), 1u) << slot;
  // AcctNumberPut fills this buffer and returns it, so each line can use it again. The comparison
  // is with the number as the record stores it, not with the trimmed digits.
  char account[kAcctNumberChars + 1];
  EXPECT_STREQ(n.accounts[kIfaceCostOfSales], AcctNumberPut(account, "5101"));
  EXPECT_STREQ(n.accounts[kIfaceSales], AcctNumberPut(account, "4101"));
  EXPECT_STREQ(n.accounts[kIfaceSalesReturns], AcctNumberPut(account, "4201"));
  InterfacePref templ{};
  {
    FileHandle h;
    // Opened for reading only, because the base folder is shared and in use while the tests run.
    ASSERT_EQ(h.OpenPath((std::string(BasePath()) + "/ZORGNRL.DB").c_str(), nx::kModeReadOnly), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, kPrefKeyInterface, kPrefKeySize);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &templ, sizeof templ), 0);
  }
  const InterfacePref i = Pref<InterfacePref>(dir_ + "/i");
  // Compares the whole record, so a change in a field that no test names would show as well.
  EXPECT_EQ(std::memcmp(&i, &templ, sizeof i), 0);
}

// Tries two kinds of partial folder: a company that has lost one file, and a folder with nothing
// but a chart. Both must give message 353 and keep what they hold.
TEST_F(CreateCompany, AFolderHoldingPartOfACompanyIsRefusedAndLeftAsItWas) {
  ScreenRecorder quiet;
  const std::string incomplete = dir_ + "/incomplete";
  // Starts from a complete company and takes one file away, so a single missing file is what makes
  // it incomplete.
  ASSERT_EQ(ZORCreateCompany(11, 'I', 1, "P", incomplete.c_str(), 0, 0, 0), 1);
  ASSERT_EQ(NxDelete((incomplete + "/ZORCUST.DB").c_str()), 0);
  // Makes sure of the starting point: a folder still seen as a current company would not test the
  // refusal of a partial one.
  ASSERT_EQ(CompanyVersionDetect(incomplete.c_str(), nullptr), kVersionUnknown);
  const std::string chartOnly = dir_ + "/chart";
  fs::create_directories(chartOnly);
  // Touch leaves a data file that the record manager can open, which the record count below needs.
  corefiles::Touch(chartOnly + "/ZORACCT.DB");
  for (const std::string& folder : {incomplete, chartOnly}) {
    SCOPED_TRACE(folder);
    int32_t before = 0, after = 0;
    int64_t bytes = 0;
    // The number of records is what gets compared. A chart written over by the template's would
    // have another count.
    ASSERT_EQ(NxFileSize((folder + "/ZORACCT.DB").c_str(), &bytes, &before), 0);
    ScreenRecorder screens;
    EXPECT_EQ(ZORCreateCompany(1, 'I', 1, "P", folder.c_str(), 0, 0, 0), 0);
    EXPECT_TRUE(screens.SawMessage(353)) << screens.All();
    ASSERT_EQ(NxFileSize((folder + "/ZORACCT.DB").c_str(), &bytes, &after), 0);
    EXPECT_EQ(after, before) << "not written over";
    // ZORCUST.DB is absent from both folders before the call, so finding it afterwards would mean
    // that the creation had started to add files.
    EXPECT_NE(NxExists((folder + "/ZORCUST.DB").c_str()), 0) << "nothing added";
  }
}

// A creation killed at any commit leaves a folder that never opens as a
// company; the next creation in it takes away what the killed one made, and
// the one that is not killed makes a complete company there. Each attempt
// runs where the one before was killed.
TEST_F(CreateCompany, ACreationKilledHalfwayNeverLeavesACompanyAndCreatingAgainWorks) {
  const std::string folder = dir_ + "/killed";
  fs::create_directories(folder);
  corefiles::TouchPlain(folder + "/NOTES.TXT");  // the user's own, kept throughout
  int killedAt = 0;
  // Killed at its first commit, then its second, and so on, until one runs
  // past its last commit.
  for (int nth = 1; nth < 1000; ++nth) {
    SCOPED_TRACE(nth);
    // The creation runs in a peer, so the kill ends the peer and leaves the test running to look
    // at the folder.
    Peer creation([&](Peer&) {
      ScreenRecorder quiet;
      // Set inside the peer, so the fault does not touch the test's own use of the record manager.
      // No file is named, because the count runs over the commits of the whole creation.
      NxFaultSet(nullptr, nx::kFaultCommit, nth, nx::kFaultKill);
      // Turns the result 1 into exit code 0, so a killed creation and a refused one both read as
      // not done.
      return ZORCreateCompany(1, 'I', 1, "K", folder.c_str(), 0, 0, 0) == 1 ? 0 : 1;
    });
    const int code = creation.Join();
    const bool done = code == 0;
    if (!done) killedAt = nth;
    // Checked in both directions: the folder is a current company if the attempt got through, and
    // is not one if it was killed.
    EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr) == kVersionNewest, done) << "exit " << code;
    // PkFileExists answers 0 for a file that is there. The mark must therefore be present after a
    // kill and gone after a complete creation.
    EXPECT_EQ(PkFileExists((folder + "/" + kCreationMarkFile).c_str()) == 0, !done);
    EXPECT_EQ(PkFileExists((folder + "/NOTES.TXT").c_str()), 0);
    if (done) break;
  }
  // If the fault never struck, the first attempt would succeed and killedAt would stay 0, with
  // nothing tested.
  EXPECT_GT(killedAt, 10) << "the creation's commits are many";
  EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNewest);
  EXPECT_EQ(Trimmed(Pref<CompanyRec>(folder).address.name), "K");
}

// The creation needs a work file for the equity accounts. With EQUITY.DB taken by a file of the
// folder, it must use another name and remove only its own.
TEST_F(CreateCompany, AFileOfTheFolderNamedLikeTheEquityWorkFileIsKept) {
  const std::string folder = dir_ + "/mine";
  fs::create_directories(folder);
  corefiles::Touch(folder + "/EQUITY.DB");
  ScreenRecorder screens;
  ASSERT_EQ(ZORCreateCompany(1, 'I', 2, "E", folder.c_str(), 0, 0, 0), 1) << screens.All();
  int64_t bytes = 0;
  int32_t records = 0;
  ASSERT_EQ(NxFileSize((folder + "/EQUITY.DB").c_str(), &bytes, &records), 0);
  // The one record Touch put there is still the only one, so the equity accounts were not written
  // into this file.
  EXPECT_EQ(records, 1);
  EXPECT_EQ(Trimmed(Chart(folder).at("3100").record.description), "Common Stock");
  EXPECT_NE(NxExists((folder + "/EQUITY1.DB").c_str()), 0) << "the work file is removed";
}

// Takes away one thing the creation needs at a time, first the unpacker and then a single
// template. Each case must end with 409 and without a new folder.
TEST_F(CreateCompany, WithoutTheUnpackerOrATemplateTheCreationFailsWith409AndLeavesNothing) {
  // A program folder without Packvault.so, and base folders that each miss
  // a template.
  const std::string program = dir_ + "/prog";
  fs::create_directories(program);
  // The other libraries are linked in, so the unpacker is the one thing this program folder lacks.
  for (const auto& e : fs::directory_iterator(corefiles::ProgDir()))
    if (e.path().extension() == ".so" && e.path().filename() != "Packvault.so")
      fs::create_symlink(e.path(), program + "/" + e.path().filename().string());
  // Copies the base folder under a new name, takes one file out of the copy and returns its path.
  // The installed folder stays as it is.
  auto baseWithout = [&](const std::string& name, const std::string& missing) {
    const std::string base = dir_ + "/" + name;
    // Through the record manager: a byte copy of the shared, live base folder can catch a write half-way.
    ownprog::CopyDataFiles(corefiles::ProgDir() + "/ZOR4BASE", base);
    // A packed template is a plain file and is removed as one. A data file that does not show
    // under its plain name is deleted through the record manager.
    if (fs::exists(base + "/" + missing))
      fs::remove(base + "/" + missing);
    else
      EXPECT_EQ(NxDelete((base + "/" + missing).c_str()), 0) << missing;
    return base;
  };
  struct Case {
    std::string program, base;
    int type;
  };
  const std::string installed = corefiles::ProgDir() + "/ZOR4BASE";
  // The first case has a full base folder but no unpacker. The other three have the unpacker, and
  // each lacks one template.
  const Case cases[] = {{program, installed, 1},
                        {corefiles::ProgDir(), baseWithout("noterms", "ZORTERM.ZIP"), 1},
                        {corefiles::ProgDir(), baseWithout("nogeneral", "ZORGNRL.DB"), 9},
                        {corefiles::ProgDir(), baseWithout("nounits", "ZORWUNI.DB"), 11}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base + " " + std::to_string(c.type));
    ASSERT_EQ(PathsSet(c.program.c_str(), dir_.c_str(), c.base.c_str()), 0);
    // A name not used before, so a folder found after the call can come from nothing but the
    // failed creation.
    const std::string folder = dir_ + "/new" + std::to_string(++n);
    ScreenRecorder screens;
    EXPECT_EQ(ZORCreateCompany(c.type, 'I', 1, "U", folder.c_str(), 0, 0, 0), 0);
    EXPECT_TRUE(screens.SawMessage(409)) << screens.All();
    EXPECT_FALSE(fs::exists(folder));
  }
  // The last case left a program folder that has the unpacker, so the paths are set back before
  // the unpacking call is asked directly.
  ASSERT_EQ(PathsSet(program.c_str(), dir_.c_str(), installed.c_str()), 0);
  EXPECT_EQ(PackvaultUnzip("x.zip", "y.db", 0, 0, 0), -1);
}

// Three refusals of the create screen, each with its own recorder, so that a message from one part
// cannot satisfy the check of another.
TEST_F(CreateCompany, TheScreenRefusesTheProgramFolderAListedNameAndTooLittleSpace) {
  {
    ScreenRecorder screens;
    // The script never presses F10, so message 351 has to come from entering the folder and not
    // from creating the company.
    const std::string script = "\"Acme\" Enter \"" + std::string(ProgramPath()) + "\" Enter Esc Esc Enter";
    Screen(script, &screens);
    EXPECT_TRUE(screens.SawMessage(351)) << screens.All();
  }
  {
    const int16_t h = List();
    ASSERT_EQ(CompanyListAdd(h, "Acme", "/somewhere"), 0);
    // Closed here because Screen opens the list for itself.
    NxClose(h);
    ScreenRecorder screens;
    Screen("\"Acme\" F10 Enter Esc Enter", &screens);
    EXPECT_TRUE(screens.Saw("Company name already exist.")) << screens.All();
  }
  struct Space {
    int typeChoices;  // Space presses on the type field
    int64_t free;
    bool created;
  };
  // The limits are tried from both sides: one less than needed is refused, exactly the needed
  // space is enough. No press of Space keeps the first type, a template, and ten presses reach the
  // blank one.
  const Space cases[] = {{0, kSpaceNeededTemplate - 1, false},
                         {10, kSpaceNeededBlank - 1, false},
                         {10, kSpaceNeededBlank, true}};
  int n = 0;
  for (const Space& c : cases) {
    // n is raised after this, so the traces read 0, 1, 2 for the folders s1, s2, s3.
    SCOPED_TRACE(n);
    const std::string folder = dir_ + "/s" + std::to_string(++n);
    PkDiskFreeSet(c.free);
    ScreenRecorder screens;
    std::string script = "\"Co" + std::to_string(n) + "\" Enter \"" + folder + "\" Enter Enter";
    if (c.typeChoices) script += " Space*" + std::to_string(c.typeChoices);
    script += " Enter F10 Enter";
    const int result = Screen(script, &screens);
    EXPECT_EQ(result, c.created ? 0 : 27) << screens.All();
    EXPECT_EQ(fs::exists(folder), c.created);
    if (!c.created) {
      EXPECT_TRUE(screens.Saw("not enough free disk space")) << screens.All();
    }
  }
}

// The folder offered is one a new company can take: not the program folder
// itself, and not a folder that is there already.
TEST_F(CreateCompany, TheFolderOfferedIsANewOneThatIsTaken) {
  ScreenRecorder screens;
  // The second Enter accepts the folder as offered, with nothing typed over it.
  Screen("\"Acme\" Enter Enter Esc Esc Enter", &screens);
  EXPECT_FALSE(screens.SawMessage(351)) << screens.All();
  const std::string offered = std::string(ProgramPath()) + "/Company1";
  EXPECT_TRUE(screens.Saw(offered)) << screens.All();
  EXPECT_FALSE(fs::exists(offered)) << "nothing is made before F10";
}

// A name longer than the list holds stops at 18 characters, and the screen
// says where the full name goes.
TEST_F(CreateCompany, ANameTooLongForTheListSaysWhereTheFullNameGoes) {
  ScreenRecorder screens;
  // The first 18 of these 26 characters are "Harbour Tools and ", with the blank after "and" as
  // the last.
  Screen("\"Harbour Tools and Supplies\" Esc Esc Enter", &screens);
  EXPECT_TRUE(screens.Saw("the full name goes in the company information")) << screens.All();
  EXPECT_TRUE(screens.Saw("Harbour Tools and ")) << screens.All();
}

// What the screen shows whole: a long company type, and the folder chooser's
// note on what to choose.
TEST_F(CreateCompany, TheTypeAndTheFolderChoiceShowWhole) {
  ScreenRecorder chooser;
  // F5 opens the chooser from the folder field, so one more Esc is needed to get out than in the
  // other scripts.
  Screen("\"Acme\" Enter F5 Esc Esc Esc Enter", &chooser);
  EXPECT_TRUE(chooser.Saw("Choose the folder of an existing company, or where the new one goes."))
      << chooser.All();
  ScreenRecorder type;
  // Six presses of Space move from the first type to the seventh.
  Screen("\"Acme\" Enter \"" + dir_ + "/a\" Enter Enter Space*6 Esc Esc Enter", &type);
  // The blank after the name belongs to the check: it shows that the text ends inside its field
  // and is not cut off.
  EXPECT_TRUE(type.Saw("Professional Practice Company ")) << type.All();
}

// Enters the folder of an existing company under a new list name. The screen asks with message
// 1219, and Enter accepts.
TEST_F(CreateCompany, ACurrentCompanyAnsweredYesIsOnlyListed) {
  const std::string folder = dir_ + "/acme";
  ScreenRecorder quiet;
  ASSERT_EQ(ZORCreateCompany(11, 'I', 1, "Acme", folder.c_str(), 0, 0, 0), 1);
  // Size and time of last writing are kept for each file, so a file rewritten with the same length
  // would still show.
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> before;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) before[e.path().filename()] = {e.file_size(), e.last_write_time()};
  ScreenRecorder screens;
  EXPECT_EQ(Screen("\"Acme Books\" Enter \"" + folder + "\" F10 Enter", &screens), 0) << screens.All();
  EXPECT_TRUE(screens.SawMessage(1219)) << screens.All();
  // The list takes the name typed on the screen, not the "Acme" inside the company.
  EXPECT_EQ(Listed(), std::vector<std::string>{"Acme Books"});
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> after;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename() != "nexdb.lock")
      after[e.path().filename()] = {e.file_size(), e.last_write_time()};
  // The lock file is left out on both sides, since merely using the record manager on the folder
  // may change it.
  before.erase("nexdb.lock");
  EXPECT_EQ(after, before) << "no file changed";
}

TEST_F(CreateCompany, RunTheWizardAfterwardsSetsCommand111ButNotForABlankCompany) {
  struct Case {
    int typeChoices;
    int32_t command;
  };
  const Case cases[] = {{0, kCmdSetupWizard}, {10, kCmdOpenCompany}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeChoices);
    // Set again for each case, because the first one leaves the wizard's command behind and the
    // second expects the command unchanged.
    SharedStateGet()->command = kCmdOpenCompany;
    const std::string folder = dir_ + "/w" + std::to_string(++n);
    ScreenRecorder screens;
    // The Space between the two Enters turns the wizard choice on. The free-space test passes the
    // same field with Enter alone.
    std::string script = "\"W" + std::to_string(n) + "\" Enter \"" + folder + "\" Enter Space Enter";
    if (c.typeChoices) script += " Space*" + std::to_string(c.typeChoices);
    script += " Enter F10";
    EXPECT_EQ(Screen(script, &screens), 0) << screens.All();
    EXPECT_EQ(SharedStateGet()->command, c.command);
    EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNewest);
  }
  EXPECT_EQ(Listed(), (std::vector<std::string>{"W1", "W2"}));
}

}  // namespace companycreate_test
