// Copying a company: the balances cleared in each master file, the settings
// of the copy, the three modes, the refusals, and a failure that must leave
// the target folder as it was.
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
#include "corefiles.h"
#include "nexdb/nexdb.h"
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

constexpr uint8_t kFill = 0x5A;

std::string PathOf(const std::string& folder, int file) { return folder + "/" + FileName(file); }

// Raw on purpose: a copy must carry every byte as it stands, so the records
// are filled with a pattern no screen writes.
void Put(const std::string& folder, int file, std::vector<uint8_t> record) {
  FileHandle h;
  ASSERT_EQ(h.OpenPath(PathOf(folder, file).c_str()), 0) << file;
  char key[nx::kMaxKeyLength + 1] = {};
  ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), key, record.data(), int32_t(record.size())), 0) << file;
}

void PutPref(const std::string& folder, const char* key, std::vector<uint8_t> record) {
  std::memcpy(record.data(), key, kPrefKeySize);
  FileHandle h;
  ASSERT_EQ(h.OpenPath(PathOf(folder, 29).c_str()), 0);
  char k[nx::kMaxKeyLength + 1] = {};
  std::memcpy(k, key, kPrefKeySize);
  std::vector<uint8_t> old(record.size() + 64);
  const int16_t op = NxRead(nx::kOpGetEqual, h.get(), k, old.data(), int32_t(old.size())) == 0 ? nx::kOpUpdate
                                                                                                : nx::kOpInsert;
  ASSERT_EQ(NxWrite(op, h.get(), k, record.data(), int32_t(record.size())), 0) << key;
}

// Every record of the file, as stored, in key order.
std::vector<std::vector<uint8_t>> All(const std::string& folder, int file) {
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

std::vector<uint8_t> Filled(size_t size, uint8_t first) {
  std::vector<uint8_t> r(size, kFill);
  r[0] = first;  // distinct keys
  return r;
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

class CompanyCopy : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    src_ = dir_ + "/src";
    dst_ = dir_ + "/dst";
    fs::create_directories(src_);
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), src_.c_str(), nullptr), 0);
    ASSERT_EQ(CompanyFilesCreate(src_.c_str()), 0);
  }
  void TearDown() override {
    NxFaultClear();
    FolderTest::TearDown();
  }
  // A source with amounts everywhere and settings worth keeping.
  void Fill() {
    Put(src_, 1, Filled(569, 'A'));
    Put(src_, 22, Filled(795, 'C'));
    Put(src_, 66, Filled(795, 'V'));
    Put(src_, 43, Filled(668, 'P'));
    Put(src_, 52, Filled(196, 'S'));
    Put(src_, 58, Filled(995, 'T'));
    Put(src_, 9, Filled(218, 'F'));
    Put(src_, 56, Filled(572, 'R'));
    Put(src_, 57, Filled(200, 'M'));  // terms: copied as they are
    PutPref(src_, kPrefKeySystem, Filled(kSystemPrefSize, 0));
    PutPref(src_, kPrefKeyTransInfo, Filled(kTransInfoPrefSize, 0));
    PutPref(src_, kPrefKeySetup, Filled(kSetupPrefSize, 0));
    PutPref(src_, kPrefKeyDefaults, Filled(kDefaultsPrefSize, 0));
    PutPref(src_, kPrefKeyStatements, Filled(kStatementsPrefSize, 0));
    PutPref(src_, kPrefKeyDialer, Filled(kDialerPrefSize, 0));
    PutPref(src_, kPrefKeyPasswords, Filled(kPasswordsPrefSize, 0));
    Touch(fs::path(src_) / "INVOICE.FMT", "form");
    Touch(fs::path(src_) / "notes.txt", "notes");
    Touch(fs::path(src_) / "keep.bin", "not a pattern");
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
  ASSERT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kAll), 0);
  int missing = -1;
  EXPECT_TRUE(CompanyFilesExist(dst_.c_str(), &missing)) << missing;

  const auto accounts = All(dst_, 1);
  ASSERT_EQ(accounts.size(), 1u);
  auto want = Filled(569, 'A');
  AccountBalancesClear(want.data());
  EXPECT_EQ(accounts[0], want);
  const struct {
    int file;
    size_t size;
    uint8_t first;
    CopyClearRoutine clear;
  } cleared[] = {{22, 795, 'C', CustVendBalancesClear}, {66, 795, 'V', CustVendBalancesClear},
                 {43, 668, 'P', ProductBalancesClear},  {52, 196, 'S', ServiceBalancesClear},
                 {58, 995, 'T', TaxBalancesClear},      {9, 218, 'F', AssetBalancesClear},
                 {56, 572, 'R', SalesPersonBalancesClear}};
  for (const auto& c : cleared) {
    const auto got = All(dst_, c.file);
    ASSERT_EQ(got.size(), 1u) << c.file;
    auto w = Filled(c.size, c.first);
    c.clear(w.data());
    EXPECT_EQ(got[0], w) << c.file;
  }
  EXPECT_EQ(All(dst_, 57), All(src_, 57));

  const auto company = Pref(dst_, "0Company       ");
  ASSERT_FALSE(company.empty());
  const auto passwords = Pref(dst_, kPrefKeyPasswords);
  ASSERT_EQ(passwords.size(), size_t(kPasswordsPrefSize));
  EXPECT_EQ(passwords[16], 'L');
  EXPECT_EQ(std::count(passwords.begin() + 17, passwords.end(), 0), kPasswordsPrefSize - 17);

  std::vector<char> sys(kSystemPrefSize);
  SysPrefDefault(sys.data());
  const auto system = Pref(dst_, kPrefKeySystem);
  ASSERT_EQ(system.size(), size_t(kSystemPrefSize));
  for (int i = 16; i < kSystemPrefSize; ++i) {
    const uint8_t expect = i == 320 ? 'N' : (i >= 304 && i < 344) ? kFill : uint8_t(sys[size_t(i)]);
    EXPECT_EQ(system[size_t(i)], expect) << "System byte " << i;
  }
  const auto trans = Pref(dst_, kPrefKeyTransInfo);
  ASSERT_EQ(trans.size(), size_t(kTransInfoPrefSize));
  for (int j = 0; j < kTransKinds; ++j) EXPECT_EQ(trans[size_t(142 + 13 * j + 6)], kFill) << j;
  TransInfoPref t{};
  std::memcpy(&t, trans.data(), sizeof t);
  for (int j = 0; j < kTransKinds; ++j) EXPECT_EQ(t.lastNumbers[j], 0u) << j;

  const auto setup = Pref(dst_, kPrefKeySetup);
  ASSERT_EQ(setup.size(), size_t(kSetupPrefSize));
  EXPECT_EQ(std::count(setup.begin() + 16, setup.end(), 0), 18);
  const auto defaults = Pref(dst_, kPrefKeyDefaults);
  ASSERT_EQ(defaults.size(), size_t(kDefaultsPrefSize));
  EXPECT_EQ(defaults[1000], kFill);  // kept where no preset falls
  EXPECT_EQ(Pref(dst_, kPrefKeyStatements), Pref(src_, kPrefKeyStatements));
  EXPECT_EQ(Pref(dst_, kPrefKeyDialer), Pref(src_, kPrefKeyDialer));

  EXPECT_EQ(Text(fs::path(dst_) / "INVOICE.FMT"), "form");
  EXPECT_EQ(Text(fs::path(dst_) / "notes.txt"), "notes");
  EXPECT_FALSE(fs::exists(fs::path(dst_) / "keep.bin"));
  // The source is as it was.
  EXPECT_EQ(All(src_, 1)[0], Filled(569, 'A'));
}

TEST_F(CompanyCopy, AccountsCarriesOnlyTheChartAndFormFiles) {
  Fill();
  ASSERT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kAccounts), 0);
  EXPECT_EQ(All(dst_, 1).size(), 1u);
  for (int file : {22, 66, 43, 52, 58, 9, 56, 57}) EXPECT_TRUE(All(dst_, file).empty()) << file;
  const auto defaults = Pref(dst_, kPrefKeyDefaults);
  ASSERT_EQ(defaults.size(), size_t(kDefaultsPrefSize));
  DefaultsPref preset{};
  InitCustVendRec(&preset.customer);
  InitCustVendRec(&preset.vendor);
  InitProductRec(&preset.product);
  EXPECT_EQ(std::memcmp(defaults.data() + 16, reinterpret_cast<uint8_t*>(&preset) + 16, kDefaultsPrefSize - 16), 0);
  EXPECT_TRUE(fs::exists(fs::path(dst_) / "INVOICE.FMT"));
  EXPECT_FALSE(fs::exists(fs::path(dst_) / "notes.txt"));
}

TEST_F(CompanyCopy, NoneCarriesEveryFileAsItIsAndAMissingOneStaysMissing) {
  Fill();
  ASSERT_EQ(NxDelete(PathOf(src_, 85).c_str()), 0);
  ASSERT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kNone), 0);
  for (int file : {1, 22, 66, 43, 52, 58, 9, 56, 57, 29}) EXPECT_EQ(All(dst_, file), All(src_, file)) << file;
  EXPECT_NE(NxExists(PathOf(dst_, 85).c_str()), 0);
}

// The time-billing link keeps its company links and slips in files of the
// company folder beside the numbered ones: "None" carries them too.
TEST_F(CompanyCopy, NoneCarriesTheTimeBillingLinkFiles) {
  Fill();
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
  fs::create_directories(dst_);
  ASSERT_EQ(CompanyFilesCreate(dst_.c_str()), 0);
  EXPECT_EQ(CompanyCopyFiles(src_.c_str(), dst_.c_str(), CopyMode::kAll), kCopyTargetHoldsCompany);
  EXPECT_TRUE(All(dst_, 1).empty());
  EXPECT_FALSE(fs::exists(fs::path(dst_) / "INVOICE.FMT"));
}

// The fifth master file (services) fails as it is cleared: the target keeps
// only what it held, its own same-named file included, and the source stays.
TEST_F(CompanyCopy, AFailureOnTheFifthMasterFileLeavesTheTargetAsItWas) {
  Fill();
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
  EXPECT_EQ(All(src_, 52)[0], Filled(196, 'S'));
}

// Another station commits accounts to the source and keeps the file open:
// a copy started after that carries every one of them.
TEST_F(CompanyCopy, RecordsAPeerCommittedAreCarriedWhileItKeepsTheFileOpen) {
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  NxIdle();
  const pid_t pid = fork();
  if (pid == 0) {
    int16_t h = 0;
    int rc = NxOpen(&h, PathOf(src_, 1).c_str(), nx::kModeNormal);
    for (int i = 0; rc == 0 && i < 200; ++i) {
      std::vector<uint8_t> r(569, 0);
      std::snprintf(reinterpret_cast<char*>(r.data()), 11, "%010d", i);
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
  EXPECT_EQ(All(dst_, 1).size(), 200u);
  EXPECT_EQ(All(dst_, 1), All(src_, 1));
}

TEST_F(CompanyCopy, SpaceNeededCountsTheDataAndAMargin) {
  const int64_t empty = CopySpaceNeeded(src_.c_str());
  EXPECT_GE(empty, kCopySpaceMargin);
  const std::string bare = dir_ + "/bare";
  fs::create_directories(bare);
  EXPECT_EQ(CopySpaceNeeded(bare.c_str()), kCopySpaceMargin);
  Touch(fs::path(bare) / "ZORNOTE.TXT", "12345");
  EXPECT_EQ(CopySpaceNeeded(bare.c_str()), kCopySpaceMargin + 5);
  Fill();
  EXPECT_GT(CopySpaceNeeded(src_.c_str()), empty);
}

}  // namespace companycopy_test
