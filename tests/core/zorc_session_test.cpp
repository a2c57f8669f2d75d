// The session interface for other programs: a session on a fixture company,
// its arguments as a table, and the company list as other programs keep it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/companylist.h"
#include "core/winposstore.h"
#include "core/filesversion.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "oifolder.h"
#include "settings/prefrecords.h"
#include "zorc.h"

namespace zorc_session_test {

using oitest::Item;

// Runs the ZORC session calls against real company files in two settings. Session brackets its
// work with ZORCStartSession and ZORCStopSession, and looks at the position store and the path
// block to see what the session holds open and lets go. Arguments starts no session: it sets the
// paths itself and tries the calls that work from paths alone. Results differ by call: start and
// stop answer 1 for success and 0 for refusal, while a header rebuild answers 0 for success and -1
// for an argument it refuses.
class Session : public oitest::OIFolder {};

TEST_F(Session, StartRebuildHeaderStop) {
  ASSERT_EQ(ZORCStartSession(corefiles::ProgDir().c_str(), dir_.c_str()), 1);
  EXPECT_NE(CVorWinPosition::GetObject(), nullptr);  // the position store is open
  Item a;
  a.code = "C1";
  a.invoice = "INV1";
  a.id = 1;
  a.amount = 100;
  // Copied from the invoice so that customer and invoice number match and both items, 100 and -40,
  // fall under one header.
  Item pay = a;
  pay.type = kOITypePayment;
  pay.id = 2;
  pay.amount = -40;
  ASSERT_TRUE(Insert(a));
  ASSERT_TRUE(Insert(pay));
  TagOpenInvoiceHdr kept{}, rebuilt{};
  ASSERT_TRUE(Header(kOIFileReceivables, "C1", "INV1", &kept));

  // Rebuilt over the header on file, and again with none on file.
  EXPECT_EQ(ZORCUpdateArOiHeader("C1", "INV1"), 0);
  ASSERT_TRUE(Header(kOIFileReceivables, "C1", "INV1", &rebuilt)) << Headers(kOIFileReceivables).size();
  // The whole record is compared, so a rebuild that got one field wrong would show. Both start
  // zeroed.
  EXPECT_EQ(std::memcmp(&kept, &rebuilt, sizeof kept), 0);
  DeleteAllHeaders(kOIFileReceivables);
  EXPECT_EQ(ZORCUpdateArOiHeader("C1", "INV1"), 0);
  // The buffer was last filled with an equal header, so it is the successful read that shows the
  // header came back.
  ASSERT_TRUE(Header(kOIFileReceivables, "C1", "INV1", &rebuilt));
  EXPECT_EQ(std::memcmp(&kept, &rebuilt, sizeof kept), 0);
  // A rebuild has to replace the header; a second one beside it would make this 2.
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
  // Filled with a non-zero byte first, so zeros afterwards can only have been written by
  // NxGetPathBlock.
  std::memset(block, 0x55, sizeof block);
  NxGetPathBlock(block);
  // Both strings are built with an explicit length, so every byte counts and not just those before
  // the first NUL.
  EXPECT_EQ(std::string(block, sizeof block), std::string(sizeof block, '\0'));
}

TEST_F(Session, StartRefusesAMissingCompanyFolder) {
  EXPECT_EQ(ZORCStartSession(corefiles::ProgDir().c_str(), (dir_ + "/nowhere").c_str()), 0);
  EXPECT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(CVorWinPosition::GetObject(), nullptr);
}

TEST_F(Session, CreditCheckOffAsksNothing) {
  Create({kFileGnrl, kCustomerFile});
  SystemOptions({{kSysOptCreditLimitCheck, 'N'}, {kSysOptPastDueCheck, 'N'}});
  ASSERT_EQ(ZORCStartSession(corefiles::ProgDir().c_str(), dir_.c_str()), 1);
  // No such customer was added and the amount is huge, so 1 can only come from both checks being
  // off.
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
    // Turned to dir_ after the list is made there, so updates stay out of the program folder's
    // ZOR4BASE.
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

  // ZORGRAX.DB by itself does not make a folder count as holding data; ZORCUST.DB beside it does.
  // A folder that does not exist answers 0 as well.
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
  // Put below names no folder, so the paths must point at v16 before the version record is stored.
  ASSERT_EQ(PathsSet(prog_.c_str(), v16.c_str(), (prog_ + "/ZOR4BASE").c_str()), 0);
  ASSERT_EQ(CompanyFilesCreate(v16.c_str()), 0);
  FilesVersionRecord r;
  FilesVersionInit(&r);
  r.version = 14;
  r.zero = 0;
  gnrlfile::Put(r);
  EXPECT_EQ(ZORCDataFilesVersion(v16.c_str(), &missing), 14);
}

TEST_F(Arguments, CompanyListCursorAndUpdate) {
  OwnBase();
  char name[19], folder[144], kind = 0;
  int32_t number = 0;
  EXPECT_EQ(ZORCGetFirstAppCID(0, name, sizeof name, folder, sizeof folder, &number, &kind), 0);

  // Set before the updates, since each listed company is expected to carry this date as its
  // number.
  SharedStateGet()->workingDate = 20261214;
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
      if (i > 0) ASSERT_EQ(ZORCGetNextAppCID(0, name, sizeof name, folder, sizeof folder, &number, &kind), 1);
      EXPECT_STREQ(name, want[i].name);
      EXPECT_STREQ(folder, want[i].folder);
      EXPECT_EQ(kind, want[i].kind);
      EXPECT_EQ(number, 20261214);
    }
    // A marker: reaching the end must leave the caller's buffer alone.
    std::strcpy(name, "untouched");
    EXPECT_EQ(ZORCGetNextAppCID(0, name, sizeof name, folder, sizeof folder, &number, &kind), 0);
    EXPECT_STREQ(name, "untouched");
  }
  // A short buffer gets what fits, terminated.
  char small[6];
  ASSERT_EQ(ZORCGetFirstAppCID(0, small, sizeof small, folder, sizeof folder, &number, &kind), 1);
  // Of "First Co", five characters and the NUL fill the six bytes; the call still answers 1.
  EXPECT_STREQ(small, "First");
}

}  // namespace zorc_session_test
