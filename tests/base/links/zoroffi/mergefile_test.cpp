// The merge of one customer or vendor: the data file as written (quoted,
// formula-safe, UTF-8), the merge program started with its argument vector,
// and the boxes of every failure, which keep the screen where it is.
#include "mergefile.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "panelkit/text.h"
#include "recorder.h"
#include "regstash/regstash.h"
#include "screens.h"

namespace mergefiletest {

namespace fs = std::filesystem;

// Merges one record at a time in a company folder made for the test and looks at what is left
// behind: the data file, the arguments the program was started with, and the text on the screen.
// SetUp fills the master files and points the settings store into the test's folder; Program then
// writes a recording program and names it in that store, where MergeRun finds it. MergeRun gives
// kPkStay on success and on failure alike, so the tests tell the two apart by boxes and files.
class MergeFileTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    Create({kCustomerFile, kVendorFile});
    RsStoreSet((dir_ + "/" + kRsStoreName).c_str());
    std::snprintf(SharedStateGet()->stationId, sizeof SharedStateGet()->stationId, "%-10s", "7");
    TagCustVend c{};
    PkTextPadCopy(c.code, "C100", 10);
    // The values try the ways a field is written: a comma or a quote mark needs quoting, a leading
    // = or - gets an apostrophe, and the byte 0x82 becomes the two UTF-8 bytes of an e with an
    // acute accent.
    std::strcpy(c.address.name, "Smith, J");
    std::strcpy(c.address.contact, "=1+1");
    std::strcpy(c.address.addressLine1, "6\" pipe");
    std::strcpy(c.address.city, "Caf\x82");
    std::strcpy(c.address.email, "-x@y");
    Insert(kCustomerFile, c);
    TagCustVend v{};
    PkTextPadCopy(v.code, "V7", 10);
    std::strcpy(v.address.name, "Parts Inc");
    Insert(kVendorFile, v);
  }
  void TearDown() override {
    RsStoreSet(nullptr);
    SharedStateGet()->stationId[0] = 0;
    CompanyFolder::TearDown();
  }
  std::string Program(int exitCode) {
    const std::string p = recorder::Write(dir_, exitCode);
    EXPECT_EQ(RsValueSet(kMergeSettingsKey, kMergeSettingsName, p.c_str()), 0);
    return p;
  }
  std::string File(const char* name = "MERGE-CUST-7.csv") const { return (fs::path(DataPath()) / name).string(); }
};

TEST_F(MergeFileTest, TheRecordIsWrittenAndTheProgramStartedWithItsArguments) {
  const std::string program = Program(0);
  ScreenRecorder keys("Enter Enter");
  EXPECT_EQ(MergeRun(MergeKind::kCustomer, "C100"), kPkStay);
  // Two keys stand ready but none is asked for, which shows that no box came up.
  EXPECT_EQ(keys.Waits(), 0u) << keys.All();
  EXPECT_EQ(recorder::Read(dir_ + "/args"), program + "|" + File() + "|customer|C100|");
  EXPECT_EQ(recorder::Read(File()),
            "Code,Name,Contact,Address1,Address2,Address3,City,State,Zip,Country,Phone,Phone2,Fax,Email\r\n"
            "C100,\"Smith, J\",'=1+1,\"6\"\" pipe\",,,Caf\xC3\xA9,,,,,,,'-x@y\r\n");
  EXPECT_FALSE(fs::exists(File() + ".new"));

  EXPECT_EQ(MergeRun(MergeKind::kVendor, "V7  "), kPkStay);
  EXPECT_EQ(recorder::Read(dir_ + "/args"), program + "|" + File("MERGE-VEND-7.csv") + "|vendor|V7|");
}

TEST_F(MergeFileTest, EveryFailureSaysWhyAndStays) {
  const struct {
    const char* what;
    int exitCode;       // -1: no program named; -2: a program that is not there
    const char* code;
    const char* box;
  } cases[] = {
      {"the program fails", 1, "C100", "it ended with status 1"},
      {"no program", -1, "C100", "No mail-merge program is named"},
      {"not there", -2, "C100", "No such file or directory"},
      {"no such customer", 0, "C999", "C999 is not on file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A case makes its own setting, so nothing carries over from the one before. The unknown
    // customer gets a program that would succeed, which leaves the missing record as the sole
    // cause.
    if (c.exitCode >= 0) Program(c.exitCode);
    if (c.exitCode == -1) RsValueDelete(kMergeSettingsKey, kMergeSettingsName);
    if (c.exitCode == -2) RsValueSet(kMergeSettingsKey, kMergeSettingsName, (dir_ + "/none").c_str());
    ScreenRecorder keys("Enter");
    EXPECT_EQ(MergeRun(MergeKind::kCustomer, c.code), kPkStay);
    EXPECT_TRUE(keys.Saw(c.box)) << keys.All();
    // The box names the file the data was left in, for the user to merge by hand.
    if (c.exitCode < 0 || c.exitCode == 1) {
      EXPECT_TRUE(keys.Saw("MERGE-CUST-7.csv")) << keys.All();
    }
  }
}

// A write that fails part-way leaves the file before it whole and nothing
// else, and no program is started on half a file.
TEST_F(MergeFileTest, AFailedWriteKeepsTheFileBefore) {
  Program(0);
  { std::ofstream(File()) << "old"; }
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  // Without this the signal sent at the size limit would end the test process; with it ignored,
  // the write fails with an error instead.
  sigaction(SIGXFSZ, &ignore, &before);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // 16 bytes end inside the header line, so the write breaks off part-way. Lowering just the soft
  // limit lets it be raised again afterwards.
  small.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &small);
  ScreenRecorder keys("Enter");
  const int result = MergeRun(MergeKind::kCustomer, "C100");
  // The limit goes back before the signal handling and before the checks, whose own output could
  // otherwise run into it.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_EQ(result, kPkStay);
  EXPECT_TRUE(keys.Saw("could not be written")) << keys.All();
  EXPECT_EQ(recorder::Read(File()), "old");
  EXPECT_FALSE(fs::exists(File() + ".new"));
  EXPECT_FALSE(fs::exists(dir_ + "/args"));
}

TEST(MergeFileName, TheStationStaysInsideTheName) {
  char code[kCustVendCodeChars + 1];
  CustVendCodeForm(code, "12");
  EXPECT_EQ(MergeFileName(MergeKind::kCustomer, code), "MERGE-CUST-12.csv");
  // The two dots, the slash and the blank each become an underscore, so the name has no folder
  // part; an empty station gives 0.
  EXPECT_EQ(MergeFileName(MergeKind::kVendor, "../a b"), "MERGE-VEND-___a_b.csv");
  EXPECT_EQ(MergeFileName(MergeKind::kVendor, ""), "MERGE-VEND-0.csv");
}

}  // namespace mergefiletest
