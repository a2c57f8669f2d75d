// Copying a company: the balances cleared in each master file, the settings
// of the copy, the three modes, the refusals, and a failure that must leave
// the target folder as it was. The source's records are typed on their
// screens and its entries posted with the ledger on line; each copy ends
// with its books checked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "company/companycopy.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/syspref.h"
#include "links/chrolink.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/product/product_init.h"
#include "bookscheck.h"
#include "corefiles.h"
#include "journalcompany.h"
// The File-menu library's "export.h" comes first on this program's path.
#include "../trans/export.h"
#include "ledger/gltran_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "records/defaultspref_record.h"
#include "records/dialerpref_record.h"
#include "records/passwordspref_record.h"
#include "records/pref_record.h"
#include "records/setuppref_record.h"
#include "records/statementspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace fs = std::filesystem;

namespace companycopy_test {

using journaltest::Trim;

constexpr uint8_t kFill = 0x5A;

std::string PathOf(const std::string& folder, int file) { return folder + "/" + FileName(file); }

// Every record of the file, as stored, in key order.
std::vector<std::vector<uint8_t>> RecordsIn(const std::string& folder, int file) {
  std::vector<std::vector<uint8_t>> out;
  FileHandle h;
  if (h.OpenPath(PathOf(folder, file).c_str()) != 0) return out;
  char key[nx::kMaxKeyLength + 1] = {};
  std::vector<uint8_t> r(8192);
  for (int16_t op = nx::kOpGetFirst; NxRead(op, h.get(), key, r.data(), int32_t(r.size())) == 0;
       op = nx::kOpGetNext)
    out.emplace_back(r.begin(), r.begin() + NxLastLength(h.get()));
  return out;
}

std::vector<uint8_t> Pref(const std::string& folder, const char* key) {
  FileHandle h;
  if (h.OpenPath(PathOf(folder, 29).c_str()) != 0) return {};
  char k[nx::kMaxKeyLength + 1] = {};
  std::memcpy(k, key, kPrefKeySize);
  std::vector<uint8_t> r(4096);
  if (NxRead(nx::kOpGetEqual, h.get(), k, r.data(), int32_t(r.size())) != 0) return {};
  r.resize(size_t(NxLastLength(h.get())));
  return r;
}

// The records of a file as stored, each cleared by the routine.
std::vector<std::vector<uint8_t>> Cleared(std::vector<std::vector<uint8_t>> records, CopyClearRoutine clear) {
  for (auto& r : records) clear(r.data());
  return records;
}

void Touch(const fs::path& p, const char* text) { std::ofstream(p) << text; }
std::string Text(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A byte range the clearing must set, and what to.
struct Range {
  int at, length;
  uint8_t value;  // 0, or the low byte of an int32 1
};

// The source is a company made by File > New with the ledger on line,
// posting at once and security on; the copy goes beside it.
class CompanyCopy : public journaltest::JournalCompany {
 protected:
  void SetUp() override {
    JournalSetUp({.accounts = {{"1300", "1900", '2', kAcctTypeAsset, 'D'},
                               {"4900", "", '1', kAcctTypeRevenue, 'G'},
                               {"4000", "4900", '2', kAcctTypeRevenue, 'D'},
                               {"4100", "4900", '2', kAcctTypeRevenue, 'D'},
                               {"5900", "", '1', kAcctTypeExpense, 'G'},
                               {"5000", "5900", '2', kAcctTypeExpense, 'D'}},
                  .interfaceAccounts = true,
                  .postAtOnce = true});
    if (HasFatalFailure()) return;
    TypedOptions({{kSysOptGLOnLine, 'Y'}});
    src_ = dir_;
    dst_ = dir_ + "/copy";
  }
  // A source with masters, balances and settings worth keeping: terms, a
  // tax code, a customer and a vendor, a service, a product with its
  // beginning stock, two journal entries posted at once, invoices numbered
  // by hand, the vendors' default city, and plain files beside the data.
  void Fill() {
    TypedInterface({{kIfaceCash, "1000"},
                    {kIfaceReceivables, "1200"},
                    {kIfacePayables, "2000"},
                    {kIfaceInventory, "1300"},
                    {kIfaceCostOfSales, "5000"},
                    {kIfaceSales, "4000"},
                    {kIfaceSalesReturns, "4100"}});
    mastertyped::Terms("N30", "Net 30", 30);
    mastertyped::Tax("STAX", "2100", "7");
    mastertyped::Customer("ACME", {{kCVFieldName, "Acme"},
                                   {kCFieldControlAcct, "1200"},
                                   {kCFieldTax, "STAX"},
                                   {kCFieldTerms, "N30"}});
    mastertyped::Vendor("SUPPLY", {{kCVFieldName, "Supply"},
                                   {kVFieldControlAcct, "2000"},
                                   {kVFieldTax, "STAX"},
                                   {kVFieldTerms, "N30"}});
    mastertyped::Service("LABOR", {{kServFieldDescription, "Labour"}});
    mastertyped::Product("BOLT", {{kProdFieldDescription, "Bolt"}});
    mastertyped::Stock("BOLT", "10", "2.50");
    Entry({{"6000", 120.50}, {"1000", -120.50}});
    Entry({{"1000", 300}, {"2100", -300}});
    settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'Y', 500);
    {
      ScreenRecorder keys("\"Austin\" F10");
      EXPECT_EQ(EditCustVendDefaults(nullptr, 0), 0) << keys.All();
    }
    if (HasFailure()) return;
    ASSERT_EQ(Headers().size(), 3u) << "two entries and the stock's" << Failures();
    EXPECT_BOOKS_AGREE(src_);
    Touch(fs::path(src_) / "INVOICE.FMT", "form");
    Touch(fs::path(src_) / "notes.txt", "notes");
    Touch(fs::path(src_) / "keep.bin", "not a pattern");
  }
  // A journal entry of GJ typed on its screen and saved.
  static void Entry(const std::vector<std::pair<const char*, double>>& lines) {
    std::string script = "\"GJ\" Enter Enter \"R1\" Enter Enter Enter ";
    for (const auto& [account, amount] : lines) {
      char text[120];
      std::snprintf(text, sizeof text, amount >= 0 ? "\"%s\" Enter \"Line\" Enter \"%.2f\" Enter "
                                                   : "\"%s\" Enter \"Line\" Enter Enter \"%.2f\" Enter ",
                    account, amount >= 0 ? amount : -amount);
      script += text;
    }
    ScreenRecorder keys(script + "F10 Esc");
    EXPECT_EQ(GLTranEntry(), 0) << keys.All();
  }
  std::string src_, dst_;
};

// Each clearing sets exactly its fields and leaves every other byte.
TEST(CopyClearing, EachRoutineSetsOnlyItsFields) {
  struct Case {
    const char* name;
    CopyClearRoutine clear;
    int size;
    std::vector<Range> ranges;
  };
  std::vector<Range> tax;
  for (int k = 0; k < 4; ++k) tax.push_back({162 + 208 * k, 208, 0});
  const Case cases[] = {
      {"account", AccountBalancesClear, 569, {{80, 1, 1}, {81, 3, 0}, {84, 1, 1}, {85, 3, 0}, {88, 480, 0}}},
      {"custvend", CustVendBalancesClear, 795, {{126, 8, 0}, {142, 48, 0}, {190, 20, 0}, {210, 20, 0}, {230, 120, 0}}},
      {"product", ProductBalancesClear, 668, {{282, 8, 0}, {306, 320, 0}}},
      {"service", ServiceBalancesClear, 196, {{95, 4, 0}, {115, 80, 0}}},
      {"tax", TaxBalancesClear, 995, tax},
      {"asset", AssetBalancesClear, 218, {{138, 2, 0}, {154, 4, 0}, {166, 4, 0}, {178, 40, 0}}},
      {"salesperson", SalesPersonBalancesClear, 572, {{99, 16, 0}, {115, 416, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> r(size_t(c.size) + 8, kFill);
    c.clear(r.data());
    std::vector<uint8_t> want(r.size(), kFill);
    for (const Range& g : c.ranges) std::memset(want.data() + g.at, g.value, size_t(g.length));
    EXPECT_EQ(r, want) << c.name;
  }
}

TEST_F(CompanyCopy, AllClearsTheMasterFilesAndRebuildsTheSettings) {
  Fill();
  ASSERT_FALSE(HasFailure());
  const auto accountsBefore = RecordsIn(src_, 1);
  const auto systemBefore = Pref(src_, kPrefKeySystem);
  const auto defaultsBefore = Pref(src_, kPrefKeyDefaults);
  ASSERT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kAll), 0);
  int missing = -1;
  EXPECT_TRUE(CompanyFilesExist(dst_.c_str(), &missing)) << missing;

  // The entries posted balances to the accounts: the copy has none of them.
  EXPECT_EQ(RecordsIn(dst_, 1), Cleared(accountsBefore, AccountBalancesClear));
  const struct {
    int file;
    CopyClearRoutine clear;
  } cleared[] = {{22, CustVendBalancesClear}, {66, CustVendBalancesClear}, {43, ProductBalancesClear},
                 {52, ServiceBalancesClear},  {58, TaxBalancesClear},      {9, AssetBalancesClear},
                 {56, SalesPersonBalancesClear}};
  for (const auto& c : cleared) EXPECT_EQ(RecordsIn(dst_, c.file), Cleared(RecordsIn(src_, c.file), c.clear)) << c.file;
  EXPECT_EQ(RecordsIn(dst_, 43).size(), 1u);
  EXPECT_EQ(RecordsIn(dst_, 57), RecordsIn(src_, 57));
  // The transactions stay behind.
  EXPECT_FALSE(RecordsIn(src_, kGLHeaderFile).empty());
  EXPECT_TRUE(RecordsIn(dst_, kGLHeaderFile).empty());

  const auto company = Pref(dst_, "0Company       ");
  ASSERT_FALSE(company.empty());
  // The source's supervisor password is not carried.
  const auto sourcePasswords = Pref(src_, kPrefKeyPasswords);
  ASSERT_EQ(sourcePasswords.size(), size_t(kPasswordsPrefSize));
  ASSERT_NE(std::count(sourcePasswords.begin() + 17, sourcePasswords.end(), 0), kPasswordsPrefSize - 17);
  const auto passwords = Pref(dst_, kPrefKeyPasswords);
  ASSERT_EQ(passwords.size(), size_t(kPasswordsPrefSize));
  EXPECT_EQ(passwords[16], 'L');
  EXPECT_EQ(std::count(passwords.begin() + 17, passwords.end(), 0), kPasswordsPrefSize - 17);

  // The options are kept, security off; the rest as a new company has it.
  std::vector<char> sys(kSystemPrefSize);
  SysPrefDefault(sys.data());
  ASSERT_EQ(systemBefore.size(), size_t(kSystemPrefSize));
  ASSERT_EQ(systemBefore[320], 'Y');
  const auto system = Pref(dst_, kPrefKeySystem);
  ASSERT_EQ(system.size(), size_t(kSystemPrefSize));
  for (int i = 16; i < kSystemPrefSize; ++i) {
    const uint8_t expect = i == 320 ? 'N' : (i >= 304 && i < 344) ? systemBefore[size_t(i)] : uint8_t(sys[size_t(i)]);
    EXPECT_EQ(system[size_t(i)], expect) << "System byte " << i;
  }
  // Invoices numbered by hand stay so; every counter starts again.
  const auto trans = Pref(dst_, kPrefKeyTransInfo);
  ASSERT_EQ(trans.size(), size_t(kTransInfoPrefSize));
  TransInfoPref t{};
  std::memcpy(&t, trans.data(), sizeof t);
  EXPECT_EQ(t.entries[kDocumentTypeInvoice].numberingFlag, 'Y');
  for (int j = 0; j < kTransKinds; ++j) EXPECT_EQ(t.lastNumbers[j], 0u) << j;

  const auto setup = Pref(dst_, kPrefKeySetup);
  ASSERT_EQ(setup.size(), size_t(kSetupPrefSize));
  EXPECT_EQ(std::count(setup.begin() + 16, setup.end(), 0), 18);
  // The defaults are kept but for the new records' presets.
  ASSERT_EQ(defaultsBefore.size(), size_t(kDefaultsPrefSize));
  DefaultsPref preset{};
  std::memcpy(&preset, defaultsBefore.data(), sizeof preset);
  InitCustVendRec(&preset.customer);
  InitCustVendRec(&preset.vendor);
  InitProductRec(&preset.product);
  const auto defaults = Pref(dst_, kPrefKeyDefaults);
  ASSERT_EQ(defaults.size(), size_t(kDefaultsPrefSize));
  EXPECT_EQ(std::memcmp(defaults.data() + 16, reinterpret_cast<uint8_t*>(&preset) + 16, kDefaultsPrefSize - 16), 0);
  EXPECT_STREQ(reinterpret_cast<const DefaultsPref*>(defaults.data())->vendor.address.city, "Austin");
  EXPECT_EQ(Pref(dst_, kPrefKeyStatements), Pref(src_, kPrefKeyStatements));
  EXPECT_EQ(Pref(dst_, kPrefKeyDialer), Pref(src_, kPrefKeyDialer));

  EXPECT_EQ(Text(fs::path(dst_) / "INVOICE.FMT"), "form");
  EXPECT_EQ(Text(fs::path(dst_) / "notes.txt"), "notes");
  EXPECT_FALSE(fs::exists(fs::path(dst_) / "keep.bin"));
  // The source is as it was.
  EXPECT_EQ(RecordsIn(src_, 1), accountsBefore);
  EXPECT_BOOKS_AGREE(src_);
  EXPECT_BOOKS_AGREE(dst_);
}

TEST_F(CompanyCopy, AccountsCarriesOnlyTheChartAndFormFiles) {
  Fill();
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kAccounts), 0);
  EXPECT_EQ(RecordsIn(dst_, 1), Cleared(RecordsIn(src_, 1), AccountBalancesClear));
  for (int file : {22, 66, 43, 52, 58, 9, 56, 57}) EXPECT_TRUE(RecordsIn(dst_, file).empty()) << file;
  const auto defaults = Pref(dst_, kPrefKeyDefaults);
  ASSERT_EQ(defaults.size(), size_t(kDefaultsPrefSize));
  DefaultsPref preset{};
  InitCustVendRec(&preset.customer);
  InitCustVendRec(&preset.vendor);
  InitProductRec(&preset.product);
  EXPECT_EQ(std::memcmp(defaults.data() + 16, reinterpret_cast<uint8_t*>(&preset) + 16, kDefaultsPrefSize - 16), 0);
  EXPECT_TRUE(fs::exists(fs::path(dst_) / "INVOICE.FMT"));
  EXPECT_FALSE(fs::exists(fs::path(dst_) / "notes.txt"));
  EXPECT_BOOKS_AGREE(dst_);
}

TEST_F(CompanyCopy, NoneCarriesEveryFileAsItIsAndAMissingOneStaysMissing) {
  Fill();
  ASSERT_FALSE(HasFailure());
  // A file lost from the source, as a damaged folder has it.
  ASSERT_EQ(NxDelete(PathOf(src_, 85).c_str()), 0);
  ASSERT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kNone), 0);
  for (int file : {1, 22, 66, 43, 52, 58, 9, 56, 57, 29, int(kGLHeaderFile), int(kGLLineFile)})
    EXPECT_EQ(RecordsIn(dst_, file), RecordsIn(src_, file)) << file;
  EXPECT_NE(NxExists(PathOf(dst_, 85).c_str()), 0);
  EXPECT_BOOKS_AGREE(dst_);
}

// The time-billing link keeps its company links and slips in files of the
// company folder beside the numbered ones: "None" carries them too.
TEST_F(CompanyCopy, NoneCarriesTheTimeBillingLinkFiles) {
  Fill();
  ASSERT_FALSE(HasFailure());
  ChrolinkFolderSet(VANTREL_TIMELINK_DIR);
  ASSERT_EQ(ChrolinkLoad(0, 0), 0) << ChrolinkLoadError();
  ASSERT_EQ(CLDbConnect(3, src_.c_str(), src_.c_str(), 1), 0);
  char link[60] = {};
  link[0] = 'N';
  std::strncpy(link + 1, "Main office", 18);
  std::memset(link + 20, ' ', 40);
  std::memcpy(link + 20, "/srv/tb", 7);
  ASSERT_EQ(CLDbModifyCID(2, link), 0);
  ASSERT_EQ(CLDbChangeActiveCID(link), 0);
  CLDbDisconnect(3, 0);
  ChrolinkUnload();
  ChrolinkFolderSet(nullptr);
  const char* linkFiles[] = {"KYCTCID.DB", "KYCTSLHD.DB", "KYCTSLDT.DB"};
  for (const char* name : linkFiles) ASSERT_EQ(NxExists((src_ + "/" + name).c_str()), 0) << name;
  ASSERT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kNone), 0);
  for (const char* name : linkFiles) {
    EXPECT_EQ(NxExists((dst_ + "/" + name).c_str()), 0) << name;
    int64_t bytes = 0;
    int32_t from = -1, to = -2;
    NxFileSize((src_ + "/" + name).c_str(), &bytes, &from);
    NxFileSize((dst_ + "/" + name).c_str(), &bytes, &to);
    EXPECT_EQ(to, from) << name;
  }
}

TEST_F(CompanyCopy, ATargetHoldingCompanyDataIsRefusedUntouched) {
  Fill();
  ASSERT_FALSE(HasFailure());
  fs::create_directories(dst_);
  ASSERT_EQ(CompanyFilesCreate(dst_.c_str()), 0);
  EXPECT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kAll), kCopyTargetHoldsCompany);
  EXPECT_TRUE(RecordsIn(dst_, 1).empty());
  EXPECT_FALSE(fs::exists(fs::path(dst_) / "INVOICE.FMT"));
}

// The fifth master file (services) fails as it is cleared: the target keeps
// only what it held, its own same-named file included, and the source stays.
TEST_F(CompanyCopy, AFailureOnTheFifthMasterFileLeavesTheTargetAsItWas) {
  Fill();
  ASSERT_FALSE(HasFailure());
  const auto services = RecordsIn(src_, 52);
  fs::create_directories(dst_);
  Touch(fs::path(dst_) / "mine.doc", "mine");
  Touch(fs::path(dst_) / "notes.txt", "target's own");
  ASSERT_EQ(NxFaultSet("ZORSERV.DB", nx::kFaultWrite, 1, 80), 0);
  EXPECT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kAll), kCopyFailed);
  NxFaultClear();
  for (int n = 1; n <= 86; ++n) {
    if (FileIsCompanyFile(n)) {
      EXPECT_NE(NxExists(PathOf(dst_, n).c_str()), 0) << n;
    }
  }
  EXPECT_EQ(Text(fs::path(dst_) / "mine.doc"), "mine");
  EXPECT_EQ(Text(fs::path(dst_) / "notes.txt"), "target's own");
  EXPECT_FALSE(fs::exists(fs::path(dst_) / "INVOICE.FMT"));
  EXPECT_EQ(RecordsIn(src_, 52), services);
  EXPECT_BOOKS_AGREE(src_);
}

// Another station commits accounts to the source and keeps the file open:
// a copy started after that carries every one of them.
TEST_F(CompanyCopy, RecordsAPeerCommittedAreCarriedWhileItKeepsTheFileOpen) {
  // The other station's accounts are copies of a typed one under numbers
  // of their own, written through the handle it keeps open.
  const auto typed = RecordsIn(src_, 1);
  ASSERT_FALSE(typed.empty());
  const std::vector<uint8_t> model = typed.back();
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  NxIdle();
  const pid_t pid = fork();
  if (pid == 0) {
    int16_t h = 0;
    int rc = NxOpen(&h, PathOf(src_, 1).c_str(), nx::kModeNormal);
    for (int i = 0; rc == 0 && i < 200; ++i) {
      std::vector<uint8_t> r = model;
      AcctNumberPut(reinterpret_cast<char*>(r.data()), ("7" + std::to_string(1000 + i)).c_str());
      char key[nx::kMaxKeyLength + 1] = {};
      rc = NxWrite(nx::kOpInsert, h, key, r.data(), int32_t(r.size()));
    }
    const char c = rc == 0 ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    char wait = 0;
    if (read(done[0], &wait, 1) != 1) _exit(3);
    NxClose(h);
    _exit(rc == 0 ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kNone), 0);
  const char go = 'g';
  EXPECT_EQ(write(done[1], &go, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  EXPECT_EQ(RecordsIn(dst_, 1).size(), typed.size() + 200);
  EXPECT_EQ(RecordsIn(dst_, 1), RecordsIn(src_, 1));
}

TEST_F(CompanyCopy, SpaceNeededCountsTheDataItsPassThroughTheLogAndAMargin) {
  const int64_t empty = CopySpaceNeeded(src_.c_str());
  EXPECT_GE(empty, kCopySpaceMargin);
  const std::string bare = dir_ + "/bare";
  fs::create_directories(bare);
  EXPECT_EQ(CopySpaceNeeded(bare.c_str()), kCopySpaceMargin);
  Touch(fs::path(bare) / "ZORNOTE.TXT", "12345");
  EXPECT_EQ(CopySpaceNeeded(bare.c_str()), kCopySpaceMargin + 5);
  Fill();
  EXPECT_GT(CopySpaceNeeded(src_.c_str()), empty);
  // Each file goes through the new folder's log whole before it reaches
  // the database: the largest counts twice.
  int64_t sum = 0, largest = 0;
  for (int n = 1; n <= 86; ++n) {
    int64_t bytes = 0;
    int32_t records = 0;
    if (!FileIsCompanyFile(n) || NxFileSize(PathOf(src_, n).c_str(), &bytes, &records) != 0) continue;
    sum += bytes;
    largest = std::max(largest, bytes);
  }
  ASSERT_GT(largest, 0);
  EXPECT_GE(CopySpaceNeeded(src_.c_str()), kCopySpaceMargin + sum + largest);
}

}  // namespace companycopy_test
