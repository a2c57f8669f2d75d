// The session interface for other programs: a session on a fixture company,
// its arguments as a table, and the company list as other programs keep it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "company.h"
#include "core/codekeys.h"
#include "core/companylist.h"
#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesversion.h"
#include "core/sessiondates.h"
#include "core/winposstore.h"
#include "corefiles.h"
#include "filenew.h"
#include "gnrlfile.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "oifolder.h"
#include "panelkit/util.h"
#include "peer.h"
#include "posting/register/checkreg.h"
#include "records/account_record.h"
#include "records/companypref_record.h"
#include "records/custvend_record.h"
#include "records/filesversionpref_record.h"
#include "records/pref_record.h"
#include "records/product_record.h"
#include "records/secfunction_record.h"
#include "records/systempref_record.h"
#include "reports/writer/repinfo.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "mastertyped.h"
#include "records/interfacepref_record.h"
#include "screens.h"
#include "settings/interface_screen.h"
#include "settings/useraccess.h"
#include "settingstyped.h"
#include "syspreftyped.h"
#include "usersfolder.h"
#include "zorc.h"

namespace zorc_session_test {

using oitest::Item;

class Session : public oitest::OIFolder {};

// An invoice of 100 and a payment of 40 saved by the routine the saves of
// transactions call, in a company made by File > New.
TEST_F(Session, StartRebuildHeaderStop) {
  MadeByFileNew("Session Co.");
  if (HasFatalFailure()) return;
  ASSERT_EQ(ZORCStartSession(corefiles::ProgDir().c_str(), dir_.c_str()), 1);
  EXPECT_NE(CVorWinPosition::GetObject(), nullptr);  // the position store is open
  Item a;
  a.code = "C1";
  a.invoice = "INV1";
  a.amount = 100;
  Item pay = a;
  pay.type = kOITypePayment;
  pay.amount = -40;
  ASSERT_NE(Saved(a), 0);
  ASSERT_NE(Saved(pay), 0);
  TagOpenInvoiceHdr kept{}, rebuilt{};
  ASSERT_TRUE(Header(kOIFileReceivables, "C1", "INV1", &kept));

  // Rebuilt over the header on file, and again with none on file.
  EXPECT_EQ(ZORCUpdateArOiHeader("C1", "INV1"), 0);
  ASSERT_TRUE(Header(kOIFileReceivables, "C1", "INV1", &rebuilt)) << Headers(kOIFileReceivables).size();
  EXPECT_EQ(std::memcmp(&kept, &rebuilt, sizeof kept), 0);
  DeleteAllHeaders(kOIFileReceivables);  // planted: a header lost
  EXPECT_EQ(ZORCUpdateArOiHeader("C1", "INV1"), 0);
  ASSERT_TRUE(Header(kOIFileReceivables, "C1", "INV1", &rebuilt));
  EXPECT_EQ(std::memcmp(&kept, &rebuilt, sizeof kept), 0);
  EXPECT_EQ(Headers(kOIFileReceivables).size(), 1u);

  // A failed rebuild keeps the old header.
  ASSERT_EQ(NxFaultSet("ZORAROH.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  EXPECT_NE(ZORCUpdateArOiHeader("C1", "INV1"), 0);
  NxFaultClear();
  ASSERT_TRUE(Header(kOIFileReceivables, "C1", "INV1", &rebuilt));
  EXPECT_EQ(std::memcmp(&kept, &rebuilt, sizeof kept), 0);

  EXPECT_EQ(ZORCStopSession(), 1);
  EXPECT_EQ(CVorWinPosition::GetObject(), nullptr);
  char block[nx::kPathBlockSize];
  std::memset(block, 0x55, sizeof block);
  NxGetPathBlock(block);
  EXPECT_EQ(std::string(block, sizeof block), std::string(sizeof block, '\0'));
}

TEST_F(Session, StartRefusesAMissingCompanyFolder) {
  EXPECT_EQ(ZORCStartSession(corefiles::ProgDir().c_str(), (dir_ + "/nowhere").c_str()), 0);
  EXPECT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(CVorWinPosition::GetObject(), nullptr);
}

// Both credit checks switched off on System Preferences in a company made
// by File > New.
TEST_F(Session, CreditCheckOffAsksNothing) {
  MadeByFileNew("Session Co.");
  if (HasFatalFailure()) return;
  users::Opened();
  SignedOnAs(kAccessSupervisor, nullptr);
  syspreftyped::Change({{kSysOptCreditLimitCheck, 'N'}, {kSysOptPastDueCheck, 'N'}});
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(ZORCStartSession(corefiles::ProgDir().c_str(), dir_.c_str()), 1);
  EXPECT_EQ(ZORCCustomerCreditCheck(nullptr, "NOBODY", "INV1", 1e9), 1);
  EXPECT_EQ(ZORCStopSession(), 1);
}

class Arguments : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    prog_ = corefiles::ProgDir();
    ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), (prog_ + "/ZOR4BASE").c_str()), 0);
  }
  // The test's own base folder with an empty company list.
  void OwnBase() {
    int16_t h = 0;
    ASSERT_EQ(CompanyListOpen(&h, dir_.c_str(), nx::kModeNormal, nullptr), 0);
    NxClose(h);
    ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), dir_.c_str()), 0);
  }
  std::string prog_;
  std::string Sub(const char* name) {
    std::string p = dir_ + "/" + name;
    std::filesystem::create_directories(p);
    return p;
  }
};

TEST_F(Arguments, RefusedAndAnsweredAsGiven) {
  EXPECT_EQ(ZORCUpdateArOiHeader("C1", "INV45678901"), -1);
  EXPECT_EQ(ZORCUpdateApOiHeader("V1", "INV45678901"), -1);
  EXPECT_EQ(ZORCUpdateArOiHeader(nullptr, "INV1"), -1);
  EXPECT_EQ(ZORCUpdateApOiHeader("V12345678901", "INV1"), -1);
  EXPECT_TRUE(corefiles::Reports().empty()) << "nothing was opened";

  std::string only = Sub("grax");
  corefiles::Touch(only + "/ZORGRAX.DB");
  int32_t found = -1;
  EXPECT_EQ(ZORCFilesInFolder(only.c_str(), &found), 0);
  EXPECT_EQ(found, 0);
  corefiles::Touch(only + "/ZORCUST.DB");
  EXPECT_EQ(ZORCFilesInFolder(only.c_str(), &found), 1);
  EXPECT_STREQ(ZORCFileName(found), "ZORCUST.DB");
  EXPECT_EQ(ZORCFilesInFolder((dir_ + "/none").c_str(), &found), 0);

  int32_t missing = 0;
  EXPECT_EQ(ZORCDataFilesVersion(Sub("empty").c_str(), &missing), -1);
  std::string v16 = Sub("v16");
  ASSERT_EQ(PathsSet(prog_.c_str(), v16.c_str(), (prog_ + "/ZOR4BASE").c_str()), 0);
  ASSERT_EQ(CompanyFilesCreate(v16.c_str()), 0);
  // Raw: an older release's files version.
  FilesVersionRecord r;
  FilesVersionInit(&r);
  r.version = 14;
  r.zero = 0;
  gnrlfile::Put(r);
  EXPECT_EQ(ZORCDataFilesVersion(v16.c_str(), &missing), 14);
  int32_t version = -1;
  EXPECT_EQ(ZORCGetGeneralFileVer(v16.c_str(), &version), 1);
  EXPECT_EQ(version, 14);
  EXPECT_EQ(ZORCGetGeneralFileVer(Sub("empty").c_str(), &version), 0);
  EXPECT_EQ(version, 0);

  // A null program folder changes no folder.
  const SharedState before = *SharedStateGet();
  EXPECT_EQ(ZORCSetExePath(nullptr), 0);
  EXPECT_EQ(std::memcmp(SharedStateGet(), &before, sizeof before), 0);
}

TEST_F(Arguments, CompanyListCursorAndUpdate) {
  OwnBase();
  char name[19], folder[144], kind = 0;
  int32_t number = 0;
  EXPECT_EQ(ZORCGetFirstAppCID(0, name, sizeof name, folder, sizeof folder, &number, &kind), 0);

  SessionDatesSet(0, PkDayNumber(20261214));
  EXPECT_EQ(ZORCUpdateAppCID("First Co", "/data/First"), 1);
  EXPECT_EQ(ZORCUpdateAppCID("Second Co", "/data/Second"), 1);
  EXPECT_EQ(ZORCUpdateAppCID("Again", "/DATA/FIRST"), 1);  // listed in other letter case

  struct Want {
    const char* name;
    const char* folder;
    char kind;
  };
  const Want want[] = {{"First Co", "/data/First", 'D'}, {"Second Co", "/data/Second", 'N'}};
  for (int pass = 0; pass < 2; ++pass) {  // the next "first" starts over
    ASSERT_EQ(ZORCGetFirstAppCID(0, name, sizeof name, folder, sizeof folder, &number, &kind), 1);
    for (size_t i = 0; i < 2; ++i) {
      if (i > 0) {
        ASSERT_EQ(ZORCGetNextAppCID(0, name, sizeof name, folder, sizeof folder, &number, &kind), 1);
      }
      EXPECT_STREQ(name, want[i].name);
      EXPECT_STREQ(folder, want[i].folder);
      EXPECT_EQ(kind, want[i].kind);
      EXPECT_EQ(number, 20261214);
    }
    std::strcpy(name, "untouched");
    EXPECT_EQ(ZORCGetNextAppCID(0, name, sizeof name, folder, sizeof folder, &number, &kind), 0);
    EXPECT_STREQ(name, "untouched");
  }
  // A short buffer gets what fits, terminated.
  char small[6];
  ASSERT_EQ(ZORCGetFirstAppCID(0, small, sizeof small, folder, sizeof folder, &number, &kind), 1);
  EXPECT_STREQ(small, "First");
}

// ---- Users, company information and a pick list's missing file, in a
// session on the users' fixture company.
class SessionUsers : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ZORCStartSession(corefiles::ProgDir().c_str(), dir_.c_str()), 1);
  }
  void TearDown() override {
    NxFaultClear();
    ZORCStopSession();
    Company::TearDown();
  }
};

std::string Field(const char* f, size_t n) { return std::string(f, n); }
std::string Padded(const char* text, size_t width) {
  std::string s = text;
  s.resize(width, ' ');
  return s + '\0';
}

// A user typed on the user-access screen: the id, the password and its
// confirmation, then F3's list of functions, where the right (in function
// order) is marked with F3 and the list accepted, which saves the user.
void TypedUser(const char* id, const char* password, int right) {
  int row = 0;
  for (const SecFunctionRec& f : company::CompanyFolder::All<SecFunctionRec>(kSecurityFile))
    row += f.functionNumber < right;
  std::string keys = std::string("\"") + id + "\" Enter \"" + password + "\" Enter \"" + password + "\" Enter F3";
  if (row > 0) keys += " Down*" + std::to_string(row);
  ScreenRecorder typed(keys + " F3 F10 Esc");
  EditUserAccess();
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
}

TEST_F(SessionUsers, CheckUserAndRightsWithSecurityOffAndOn) {
  TypedUser("CLERK", "s3cret!", 3);
  int32_t on = -1, idOk = -1, pwOk = -1;
  EXPECT_EQ(ZORCCheckUser(&on, "CLERK", &idOk, "anything", &pwOk), 1);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(ZORCGetUserPermit(4, "CLERK"), 1) << "without security every right is granted";

  // The supervisor sets a password and switches security on, as on the screens.
  SignedOnAs(kAccessSupervisor, nullptr);
  settingstyped::SecurityOn();
  ASSERT_FALSE(HasFatalFailure());
  SignedOnAs(kAccessUser, nullptr);
  const struct {
    const char* password;
    int32_t valid;
  } cases[] = {{"s3cret!", 1}, {"S3CRET!", 0}};
  for (const auto& c : cases) {
    on = idOk = pwOk = -1;
    EXPECT_EQ(ZORCCheckUser(&on, "CLERK", &idOk, c.password, &pwOk), 1) << c.password;
    EXPECT_EQ(on, 1);
    EXPECT_EQ(idOk, 1);
    EXPECT_EQ(pwOk, c.valid) << c.password;
  }
  EXPECT_EQ(ZORCGetUserPermit(3, "CLERK"), 1);
  EXPECT_EQ(ZORCGetUserPermit(4, "CLERK"), 0);
  EXPECT_EQ(ZORCGetUserPermit(3, "NOBODY"), 0);
}

TEST_F(SessionUsers, CompanyInfoFillsEachFieldAndKeepsTheRest) {
  // Raw: the contact, text and a logo path no screen of the company types
  // (an older file's), which the update must keep.
  CompanyRec before{};
  ASSERT_TRUE(Stored(kPrefKeyCompany, &before));
  std::strcpy(before.address.contact, "Keep me");
  std::strcpy(before.address.customerText, "own");
  std::strcpy(before.logoFile, "/elsewhere/logo.bmp");
  Put(before);
  const std::string longName(45, 'N');
  ASSERT_EQ(ZORCUpdateCompanyInfo(longName.c_str(), "1 Main St", "Suite 2", "", "Springfield", "IL", "62701-1234",
                                  "(217) 555-0100x9", "(217) 555-0101", "", "books@example.com", "USA", "ST-1   ",
                                  "FED-22"),
            1);
  CompanyRec after;
  ASSERT_TRUE(Stored(kPrefKeyCompany, &after));
  EXPECT_EQ(Field(after.address.name, 41), std::string(40, 'N') + '\0') << "cut to its field";
  EXPECT_EQ(Field(after.shortName, 24), std::string(23, 'N') + '\0');
  EXPECT_EQ(Field(after.address.addressLine1, 41), Padded("1 Main St", 40));
  EXPECT_EQ(Field(after.address.addressLine3, 41), Padded("", 40));
  EXPECT_EQ(Field(after.address.city, 16), Padded("Springfield", 15));
  EXPECT_EQ(Field(after.address.state, 4), Padded("IL", 3));
  EXPECT_EQ(Field(after.address.zipCode, 11), Padded("62701-1234", 10));
  EXPECT_EQ(Field(after.address.phone, 16), Padded("(217) 555-0100", 14) + '\0');
  EXPECT_EQ(Field(after.address.country, 14), Padded("USA", 13));
  EXPECT_STREQ(after.stateTaxId, "ST-1") << "tax ids lose their trailing blanks";
  EXPECT_STREQ(after.federalTaxId, "FED-22");
  EXPECT_STREQ(after.address.contact, "Keep me");
  EXPECT_STREQ(after.address.customerText, "own");
  EXPECT_EQ(std::string(after.logoFile), std::string(ImagesPath()) + "logo.bmp") << "kept as the read gives it";

  // A missing text or a failed update changes nothing.
  EXPECT_EQ(ZORCUpdateCompanyInfo("X", "", "", "", "", "", "", "", "", "", "", "", "", nullptr), 0);
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(ZORCUpdateCompanyInfo("X", "", "", "", "", "", "", "", "", "", "", "", "", ""), 0);
  NxFaultClear();
  EXPECT_FALSE(corefiles::Reports().empty());
  CompanyRec still;
  ASSERT_TRUE(Stored(kPrefKeyCompany, &still));
  EXPECT_EQ(std::memcmp(&still, &after, sizeof still), 0);
}

// Where the failure's box waits for a key, another station writes to the
// general file, as it may at any time.
DbErrorHook g_capture = nullptr;
int g_peerWrote = -1;
void WriteFromAnotherStation(const DbErrorReport& report) {
  if (g_capture) g_capture(report);
  if (g_peerWrote >= 0) return;
  const std::string path = FilePath(kFileGnrl);
  Peer other([path](Peer&) {
    NxFaultClear();
    FileHandle h;
    PEER_CHECK(h.OpenPath(path.c_str()) == 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, kPrefKeyCompany, kPrefKeySize - 1);
    CompanyRec r{};
    PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), key, &r, sizeof r) == 0);
    const int16_t st = NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r);  // raw: the other station's
    h.Close();
    PEER_CHECK(st == 0);
    return 0;
  });
  g_peerWrote = other.Join();
}

TEST_F(SessionUsers, AFailedCompanyInfoUpdateKeepsNoOtherStationWaiting) {
  g_peerWrote = -1;
  g_capture = DbErrorHookSet(&WriteFromAnotherStation);
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_EQ(ZORCUpdateCompanyInfo("X", "", "", "", "", "", "", "", "", "", "", "", "", ""), 0);
  NxFaultClear();
  DbErrorHookSet(g_capture);
  EXPECT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(g_peerWrote, 0);
}

// ---- The pick lists, in a session on a company made by File > New whose
// records are typed on their screens, its departments kept by customer.
class SessionLookups : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Lookup Co.");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    std::vector<mastertyped::ChartRow> chart = {
        {.number = "1000", .type = "A", .description = "Cash in bank", .bank = true},
        {.number = "1200"}, {.number = "1300"}, {.number = "2000", .type = "L"},
        {.number = "4000", .type = "R", .cls = "G"}, {.number = "4100", .type = "R", .cls = "G"},
        {.number = "5000", .type = "E", .cls = "G"}};
    std::vector<std::string> numbers;
    for (const char* base : {"4000", "4100", "5000"}) numbers.push_back(std::string(base) + "DEP");
    for (const std::string& n : numbers) chart.push_back({.number = n.c_str(), .type = n[0] == '5' ? "E" : "R"});
    mastertyped::Chart(chart);
    DepartmentsByCustomer();
    {
      char key[sizeof(SalesPersonRec::code)] = {};
      SalesPersonCodeForm(key, "SP1");
      SalesPersonScreen screen;
      mastertyped::SavedBy<SalesPersonRec>(screen, "\"SP1\" Enter \"Sam Person\"", kSalesPersonFile, key);
    }
    mastertyped::Customer("C1", {{kCVFieldName, "Acme Stores"},
                                 {kCVFieldZip, "62701"},
                                 {kCVFieldMethod, "C"},
                                 {kCFieldDepartment, "DEP"},
                                 {kCFieldControlAcct, "1200"},
                                 {kCFieldSalesPerson, "SP1"},
                                 {kCFieldShortCode, "GRP"}});
    mastertyped::Vendor("V1", {{kCVFieldName, "Acme Stores"},
                               {kCVFieldZip, "62701"},
                               {kCVFieldMethod, "C"},
                               {kVFieldControlAcct, "2000"},
                               {kVFieldShortCode1, "TER"},
                               {kVFieldShortCode2, "TYP"}});
    mastertyped::Product("BOLT",
                         {{kProdFieldDescription, "Hex bolt"}, {kProdFieldBin, "A-12"}, {kProdFieldVendor1, "V1"}});
    // BOLT kept in warehouse W1, as the master item screen lists it there.
    {
      ScreenRecorder typed("\"W1\" Enter \"Warehouse W1\" F10 Esc");
      EXPECT_EQ(EditWarehouses(nullptr), 0);
    }
    ScreenRecorder typed("\"MBOLT\" Enter \"Item BOLT\" Ctrl+End Enter \"BOLT\" Enter \"W1\" Enter Enter Enter Enter "
                         "Enter F10 Esc");
    EXPECT_EQ(EditMasterItems(nullptr), 0);
    ASSERT_EQ(ZORCStartSession(corefiles::ProgDir().c_str(), dir_.c_str()), 1);
  }
  void TearDown() override {
    NxFaultClear();
    ZORCStopSession();
    CompanyFolder::TearDown();
  }
  // Departments by customer chosen on the interface screen, with the cash,
  // receivables, payables, inventory, cost, sales and returns accounts (the
  // bases of the departments' accounts).
  static void DepartmentsByCustomer() {
    ScreenRecorder keys(
        "\"C\" Enter \"1000\" Enter \"1200\" Enter \"2000\" Enter \"1300\" Enter \"5000\" Enter "
        "\"4000\" Enter \"4100\" F10");
    EditInterface();
    InterfacePref stored{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyInterface, &stored));
    ASSERT_EQ(stored.departmentMode, 'C') << keys.All();
  }
};

TEST_F(SessionLookups, LookupsCopyTheChosenRecordsFields) {
  for (int t = 0; t < kLookupTypes; ++t) std::memset(LookupMasterChoiceGet(t), 0, sizeof(LookupMasterChoice));
  // What each result holds, field by field (offset, text): codes and
  // account numbers in their stored forms.
  const auto code = [](const char* typed, int width) {
    char m[32] = {};
    CodeStoredForm(m, typed, width);
    return std::string(m);
  };
  const auto acct = [](const char* typed) {
    char m[32] = {};
    AcctNumberPut(m, typed);
    return std::string(m);
  };
  struct Case {
    const char* name;
    int32_t (*lookup)(void*);
    size_t size;
    std::vector<std::pair<size_t, std::string>> fields;
  };
  const Case cases[] = {
      {"account", ZORCLookupAccount, ZORC_ACCOUNT_RESULT_SIZE, {{0, acct("1000")}, {11, "Cash in bank"}}},
      // The zip code as its field's mask keeps it.
      {"customer",
       ZORCLookupCustomer,
       ZORC_CUSTOMER_RESULT_SIZE,
       {{0, code("C1", kCustVendCodeChars)},
        {11, "Acme Stores"},
        {52, "62701-"},
        {63, code("SP1", kSalesPersonCodeChars)},
        {69, acct("1200")},
        {80, code("DEP", kDepartmentCodeChars)},
        {86, code("GRP", kBiPoCodeChars)}}},
      {"vendor",
       ZORCLookupVendor,
       ZORC_VENDOR_RESULT_SIZE,
       {{0, code("V1", kCustVendCodeChars)},
        {11, "Acme Stores"},
        {52, "62701-"},
        {63, acct("2000")},
        {74, code("TER", 5)},
        {80, code("TYP", 5)}}},
      {"product",
       ZORCLookupProduct,
       ZORC_PRODUCT_RESULT_SIZE,
       // Departments are kept by customer or by product, never both: the
       // product has none.
       {{0, code("BOLT", kItemCodeChars)},
        {15, "Hex bolt"},
        {52, code("A-12", 8)},  // the bin, left-aligned as the product screen keeps it
        {61, code("V1", kCustVendCodeChars)},
        {72, code("W1", kWarehouseCodeChars)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> out(c.size + 8, 0x55), want(c.size, 0);
    for (const auto& [at, text] : c.fields) std::memcpy(want.data() + at, text.data(), text.size());
    {
      ScreenRecorder keys("Enter");
      ASSERT_EQ(c.lookup(out.data()), 1);
    }
    EXPECT_EQ(std::string(out.data(), c.size), std::string(want.data(), c.size)) << "the fields, the rest cleared";
    EXPECT_EQ(out[c.size], 0x55) << "nothing written past the result";
    std::vector<char> before = out;
    {
      ScreenRecorder keys("Esc");
      EXPECT_EQ(c.lookup(out.data()), 0);
    }
    EXPECT_EQ(out, before) << "left without a choice: untouched";
    ScreenRecorder keys("Enter");
    EXPECT_EQ(c.lookup(nullptr), 1);
  }
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(SessionUsers, LookupOfAMissingFileReportsAndChoosesNothing) {
  ASSERT_EQ(NxDelete(FilePath(kAcctFile)), 0);  // a file lost from the company
  ZORCAccountResult out{};
  EscRecorder boxes;
  EXPECT_EQ(ZORCLookupAccount(&out), 0);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].operation, 0);
  EXPECT_NE(corefiles::Reports()[0].path.find("ZORACCT"), std::string::npos);
}

// ---- Verifying the on-line ledger and register in a session of their own.
// A company made by File > New, a supervisor signed on to type its
// switches on System Preferences.
class Verify : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Verify Co.");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
  }
  void TearDown() override {
    NxFaultClear();
    CompanyFolder::TearDown();
  }
  // The on-line ledger and register switches typed on System Preferences.
  static void Switches(bool gl, bool reg) {
    settingstyped::Options({{kSysOptGLOnLine, gl ? 'Y' : 'N'}, {kSysOptCheckRegisterOnLine, reg ? 'Y' : 'N'}});
  }
  std::string Log(const char* name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }
};

struct VerifyCase {
  const char* name;
  int32_t (*verify)(const char*, const char*);
  bool gl;
  const char* log;
  const char* nothingFound;
  const char* off;
};
const VerifyCase kVerifyCases[] = {
    {"ledger", ZORCVerifyOnlineGenLedger, true, "ONLINEGL.LOG", "No invalid transactions were detected in the GL.\r\n",
     "'Update online general ledger'"},
    {"register", ZORCVerifyOnlineCheckRegister, false, "ONLINECK.LOG",
     "No invalid source transactions were detected in the check register.\r\n",
     "'Update online check register'"},
};

TEST_F(Verify, OnWithNothingToRepairLogsSoOffSaysWhy) {
  const std::string prog = corefiles::ProgDir();
  for (const VerifyCase& c : kVerifyCases) {
    SCOPED_TRACE(c.name);
    Switches(c.gl, !c.gl);
    {
      EscRecorder boxes;
      EXPECT_EQ(c.verify(prog.c_str(), dir_.c_str()), 0) << boxes.All();
      EXPECT_FALSE(boxes.Saw(c.off));
    }
    EXPECT_EQ(Log(c.log), c.nothingFound);
    EXPECT_EQ(CVorWinPosition::GetObject(), nullptr) << "the session is stopped again";

    std::filesystem::remove(dir_ + "/" + c.log);
    Switches(!c.gl, c.gl);
    EscRecorder boxes;
    EXPECT_EQ(c.verify(prog.c_str(), dir_.c_str()), 0);
    // The sentence is wider than the screen: the box wraps it.
    EXPECT_TRUE(boxes.Saw("This feature will run only when the")) << boxes.All();
    EXPECT_TRUE(boxes.Saw(c.off)) << boxes.All();
    EXPECT_TRUE(boxes.Saw("is enabled.")) << boxes.All();
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + c.log)) << "nothing to log when off";
  }
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(Verify, RepairsAreLoggedInsteadOfTheAllClearAndAFailedOneFails) {
  Switches(false, true);
  // Planted: an unposted register entry whose ledger line is gone.
  TagCheckRegister e{};
  PkTextPadCopy(e.bankAccount, "1000", 10);
  std::strcpy(e.checkNumber, "D9");
  e.status = 'O';
  e.typeLetter = kCheckRegTypeDeposit;
  e.typeDigit = '1';
  e.sourceLetter = kCheckRegSourceLedger;
  e.postedFlag = 'N';
  Insert(kCheckRegFile, e);
  // A repair that fails is a failed verification.
  ASSERT_EQ(NxFaultSet("ZORCHCK.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  {
    EscRecorder boxes;
    EXPECT_EQ(ZORCVerifyOnlineCheckRegister(corefiles::ProgDir().c_str(), dir_.c_str()), 32);
  }
  NxFaultClear();
  EXPECT_EQ(Log("ONLINECK.LOG"), "Failed to delete check number D9 from account 1000. Invalid source transaction.\r\n");
  EXPECT_EQ(All<TagCheckRegister>(kCheckRegFile).size(), 1u);
  corefiles::Reports().clear();

  std::ofstream(dir_ + "/ONLINECK.LOG") << "an old log\r\n";
  EscRecorder boxes;
  EXPECT_EQ(ZORCVerifyOnlineCheckRegister(corefiles::ProgDir().c_str(), dir_.c_str()), 0) << boxes.All();
  const std::string log = Log("ONLINECK.LOG");
  EXPECT_EQ(log, "Deleted check number D9 from account 1000. Invalid source transaction.\r\n");
  EXPECT_TRUE(All<TagCheckRegister>(kCheckRegFile).empty());
}

TEST_F(Verify, ASessionThatCannotStartIsSaid) {
  for (const VerifyCase& c : kVerifyCases) {
    SCOPED_TRACE(c.name);
    EscRecorder boxes;
    EXPECT_EQ(c.verify(corefiles::ProgDir().c_str(), (dir_ + "/nowhere").c_str()), 32);
    EXPECT_TRUE(boxes.Saw("ZORCStartSession failed.")) << boxes.All();
  }
}

}  // namespace zorc_session_test
