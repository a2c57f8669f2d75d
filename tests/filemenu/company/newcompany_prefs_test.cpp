// The records of a blank company, byte by byte, the settings every new
// company gets, and a creation whose every write to ZORGNRL fails in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "company/companycreate.h"
#include "company/newcompany_prefs.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "records/acctnumber.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "records/companypref_record.h"
#include "records/filesversionpref_record.h"
#include "records/formatpref_record.h"
#include "records/interfacepref_record.h"
#include "records/lookuppref_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/pref_record.h"
#include "records/schedulepref_record.h"
#include "records/statementspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "records/udflabelspref_record.h"
#include "screens.h"

namespace fs = std::filesystem;

namespace newcompany_prefs_test {

// The record under key in folder's ZORGNRL, as stored; empty when missing.
std::vector<uint8_t> Stored(const std::string& folder, const char* key, int size) {
  // The buffer holds 64 bytes more than the caller expects, so a record stored longer than
  // expected shows its real length. The size returned is the length the library reports, and the
  // callers compare that with the layout's size.
  std::vector<uint8_t> out(size_t(size) + 64);
  FileHandle h;
  if (h.OpenPath((folder + "/ZORGNRL.DB").c_str()) != 0) return {};
  // The key is copied into a zeroed buffer of the library's full key length, because NxRead takes
  // a writable key and the callers pass constants.
  char k[nx::kMaxKeyLength + 1] = {};
  std::memcpy(k, key, kPrefKeySize);
  const int st = NxRead(nx::kOpGetEqual, h.get(), k, out.data(), int32_t(out.size()));
  // The length belongs to the last read on this handle, so it is taken before Close. It is used
  // only when the read succeeded.
  const int32_t length = NxLastLength(h.get());
  h.Close();
  if (st != 0) return {};
  out.resize(size_t(length));
  return out;
}

// Copied out rather than read through a pointer, because the fields sit at odd offsets too. The
// first 16-bit value of a TransInfo entry is at 136 + 7 = 143.
int16_t At16(const std::vector<uint8_t>& r, size_t at) {
  int16_t v;
  std::memcpy(&v, r.data() + at, 2);
  return v;
}

// Points the program at the test's own folder, and makes sure that no write fault outlives the
// test that set it.
class NewCompanyPrefs : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
  }
  void TearDown() override {
    // An ASSERT that fails between NxFaultSet and NxFaultClear leaves the test at once, so the
    // fault is cleared here as well. Otherwise it would hit the next test's writes to ZORGNRL.
    NxFaultClear();
    FolderTest::TearDown();
  }
};

// Reads the records back as raw bytes instead of through their structs, so a struct whose layout
// shifts is caught even when writer and reader agree with each other.
TEST_F(NewCompanyPrefs, ABlankCompanyInAMissingFolderGetsEveryRecordWithItsBytes) {
  const std::string folder = dir_ + "/blank";
  ASSERT_EQ(ZORCreateCompany(11, 'N', 1, "X", folder.c_str(), 0, 0, 0), 1);
  int missing = -1;
  EXPECT_TRUE(CompanyFilesExist(folder.c_str(), &missing)) << "file " << missing;
  EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNewest);

  struct Size {
    const char* key;
    int size;
  };
  // Whole record sizes, key included; the data checked below starts at byte 16. The sizes follow
  // from the layouts: the periods record is 16 + 2 + 2 + 26 entries of 17 bytes = 462.
  const Size sizes[] = {{kPrefKeyCompany, 818},    {kPrefKeyInterface, 182}, {kPrefKeyPeriods, 462},
                        {kPrefKeyPasswords, 167},  {kPrefKeySchedule, 226},  {kPrefKeyStatements, 426},
                        {kPrefKeySystem, 469},     {kPrefKeyLookUps, 76},    {kPrefKeyTransInfo, 526},
                        {kPrefKeyUDFCustomer, 388}, {kPrefKeyUDFVendor, 388}, {kPrefKeyUDFProduct, 388},
                        {kPrefKeyUDFService, 388}, {kPrefKeyFormat, 496}};
  for (const Size& s : sizes) EXPECT_EQ(Stored(folder, s.key, s.size).size(), size_t(s.size)) << s.key;

  const auto company = Stored(folder, kPrefKeyCompany, 818);
  ASSERT_EQ(company.size(), 818u);
  // The name line carries the name the company was made under, blank-padded.
  for (size_t at : {16u, 98u, 139u, 180u}) {
    // Each line is 30 characters and a closing zero at its 31st byte. Only the line at 16 has
    // text: "X" and 29 blanks. The other three are blank, not zeroed.
    const std::string line = at == 16 ? "X" + std::string(29, ' ') : std::string(30, ' ');
    EXPECT_EQ(std::string(company.begin() + long(at), company.begin() + long(at) + 30), line) << at;
    EXPECT_EQ(company[at + 30], 0) << at;
  }

  const auto periods = Stored(folder, kPrefKeyPeriods, 462);
  ASSERT_EQ(periods.size(), 462u);
  EXPECT_EQ(At16(periods, 16), 12) << "the working date's year, as every new company";
  EXPECT_EQ(At16(periods, 18), -1);
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The 26 entries are two years of 13 slots. Slot 13 is January of the second year (13 - 13 = 0),
  // while slots 12 and 25 both give m = 12, the thirteenth period that twelve months leave without
  // a name or dates.
  for (int i = 0; i < 26; ++i) {
    // An entry is 17 bytes: two marks, a 7-byte name at 2, the start date at 9 and the end date at
    // 13. The entries follow the two 16-bit numbers at 16 and 18, hence the base of 20.
    const size_t e = 20 + size_t(i) * 17;
    EXPECT_EQ(periods[e], 'O') << i;
    EXPECT_EQ(periods[e + 1], 'I') << i;
    const int m = i < 13 ? i : i - 13;
    EXPECT_STREQ(reinterpret_cast<const char*>(&periods[e + 2]), m < 12 ? months[m] : "") << i;
    int32_t start, end;
    std::memcpy(&start, &periods[e + 9], 4);
    std::memcpy(&end, &periods[e + 13], 4);
    if (m < 12) {
      EXPECT_NE(start, 0) << i;
      EXPECT_GT(end, start) << i;
    } else {
      // The OR is 0 only when both dates are 0, so one check covers the pair.
      EXPECT_EQ(start | end, 0) << i;
    }
  }

  const auto info = Stored(folder, kPrefKeyTransInfo, 526);
  ASSERT_EQ(info.size(), 526u);
  // The 120 counter bytes from 16 to 135 must all be zero. The 30 entries of 13 bytes start right
  // after them and end the record: 136 + 390 = 526.
  for (size_t i = 16; i < 136; ++i) ASSERT_EQ(info[i], 0) << "counter byte " << i;
  for (int i = 0; i < 30; ++i) {
    const size_t e = 136 + size_t(i) * 13;
    EXPECT_EQ(std::string(info.begin() + long(e), info.begin() + long(e) + 7), "FNNYYYN") << i;
    EXPECT_EQ(At16(info, e + 7), 6) << i;
    // The seventh entry (i == 6) alone has 1 here; the other 29 have 2.
    EXPECT_EQ(At16(info, e + 9), i == 6 ? 1 : 2) << i;
    EXPECT_EQ(info[e + 11] | info[e + 12], 0) << i;
  }

  const auto schedule = Stored(folder, kPrefKeySchedule, 226);
  ASSERT_EQ(schedule.size(), 226u);
  struct Entry {
    const char* label;
    int16_t from, to;
  };
  // A label is 10 characters and a zero, so the two numbers lie at 11 and 13 of a 15-byte entry.
  // "60/30" runs from 60 to 31 and not to 30, because day 30 belongs to the entry after it.
  const Entry entries[] = {{"9999/61   ", 9999, 61}, {"60/30     ", 60, 31},   {"30/1      ", 30, 1},
                           {"0/-30     ", 0, -30},   {"-31/-60   ", -31, -60}, {"-61/-90   ", -61, -90},
                           {"-91/-9999 ", -91, -9999}};
  // The same seven entries are stored twice. The second table starts at 16 + 7 * 15 = 121 and ends
  // with the record at 121 + 105 = 226.
  for (size_t base : {16u, 121u}) {
    for (int i = 0; i < 7; ++i) {
      const size_t e = base + size_t(i) * 15;
      EXPECT_STREQ(reinterpret_cast<const char*>(&schedule[e]), entries[i].label) << base << " " << i;
      EXPECT_EQ(At16(schedule, e + 11), entries[i].from);
      EXPECT_EQ(At16(schedule, e + 13), entries[i].to);
    }
  }

  const auto system = Stored(folder, kPrefKeySystem, 469);
  ASSERT_EQ(system.size(), 469u);
  EXPECT_EQ(system[320], 'N') << "security off";
  EXPECT_EQ(system[319], 'Y') << "product history kept";
  EXPECT_EQ(Stored(folder, kPrefKeyPasswords, 167)[16], 'L');
  EXPECT_EQ(Stored(folder, kPrefKeyInterface, 182)[16], 'N');
  const auto version = Stored(folder, kPrefKeyFilesVersion, 18);
  ASSERT_EQ(version.size(), 18u);
  EXPECT_EQ(version[16], kFilesVersionCurrent);
}

TEST_F(NewCompanyPrefs, TheInterfaceKindChangesOnlyWhatItNames) {
  const std::string folder = dir_ + "/c";
  ASSERT_EQ(ZORCreateCompany(11, 'I', 1, "X", folder.c_str(), 0, 0, 0), 1);
  // The whole record is kept, so that a change to any byte by the 'I' call would show, not just
  // one to the kind at 16.
  const auto before = Stored(folder, kPrefKeyInterface, 182);
  EXPECT_TRUE(InterfaceKindSet('I', folder.c_str()));
  EXPECT_EQ(Stored(folder, kPrefKeyInterface, 182), before) << "'I' keeps the record";
  EXPECT_TRUE(InterfaceKindSet('C', folder.c_str()));
  auto after = Stored(folder, kPrefKeyInterface, 182);
  EXPECT_EQ(after[16], 'C');
  EXPECT_STREQ(reinterpret_cast<const char*>(&after[61]), "") << "'C' names no account";
  // 'N' is set after 'C' on purpose: 'C' has emptied the account at 61, so finding 5101 there
  // proves that this call wrote it. The three accounts stand 11 bytes apart, at 61, 72 and 83.
  EXPECT_TRUE(InterfaceKindSet('N', folder.c_str()));
  after = Stored(folder, kPrefKeyInterface, 182);
  EXPECT_EQ(after[16], 'N');
  char account[kAcctNumberChars + 1];
  EXPECT_STREQ(reinterpret_cast<const char*>(&after[61]), AcctNumberPut(account, "5101"));
  EXPECT_STREQ(reinterpret_cast<const char*>(&after[72]), AcctNumberPut(account, "4101"));
  EXPECT_STREQ(reinterpret_cast<const char*>(&after[83]), AcctNumberPut(account, "4201"));
  ScreenRecorder screens;
  EXPECT_FALSE(InterfaceKindSet('N', (dir_ + "/nowhere").c_str())) << "no ZORGNRL";
  EXPECT_FALSE(SysSecurityOff((dir_ + "/nowhere").c_str()));
  EXPECT_FALSE(SysProductHistoryOn((dir_ + "/nowhere").c_str()));
}

// Each write to ZORGNRL fails once in turn, the two settings changes last
// among them: a creation either fails and leaves no folder behind, or (a
// failed form-format record is not fatal) is a complete company.
TEST_F(NewCompanyPrefs, ACreationFailingAtAnyWriteOfItsSettingsLeavesNothing) {
  int failures = 0, lastFailure = 0;
  // The bound lies beyond the number of writes a creation makes. Once nth passes that number the
  // fault is never reached and the creation succeeds, which the check of lastFailure against 40
  // relies on. Each round has its own folder, so nothing is left over from the round before.
  for (int nth = 1; nth <= 40; ++nth) {
    SCOPED_TRACE(nth);
    const std::string folder = dir_ + "/f" + std::to_string(nth);
    ScreenRecorder screens;
    ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, nth, nx::kIoError), 0);
    const int created = ZORCreateCompany(11, 'N', 1, "X", folder.c_str(), 0, 0, 0);
    NxFaultClear();
    // Success means that the fault was not reached or hit a write that is not fatal. Either way
    // the company must be complete, and the round is not counted as a failure.
    if (created == 1) {
      EXPECT_EQ(CompanyVersionDetect(folder.c_str(), nullptr), kVersionNewest);
      continue;
    }
    ++failures;
    lastFailure = nth;
    EXPECT_FALSE(fs::exists(folder)) << "the folder this creation made is gone";
  }
  // 9 records + 1 for the labels + 1 for the stamp + 2 settings changes = 13. A write added to the
  // creation raises the count and still passes.
  EXPECT_GE(failures, 13) << "the nine records, the labels, the stamp and both settings changes";
  EXPECT_LT(lastFailure, 40) << "every write was tried";
  // The last write is the product-history setting: without it no company.
  const std::string folder = dir_ + "/last";
  ScreenRecorder screens;
  // lastFailure comes from the loop above, so this keeps aiming at the final fatal write when the
  // number of writes changes.
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, lastFailure, nx::kIoError), 0);
  EXPECT_EQ(ZORCreateCompany(11, 'N', 1, "X", folder.c_str(), 0, 0, 0), 0);
  NxFaultClear();
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(NewCompanyPrefs, AFailedCreationInAFolderThatWasThereRemovesOnlyItsOwnFiles) {
  const std::string folder = dir_ + "/there";
  fs::create_directories(folder);
  { std::ofstream(folder + "/notes.txt") << "mine"; }
  ScreenRecorder screens;
  // The third write fails after two have gone through, so ZORGNRL is already there and the
  // creation has files of its own to take away again.
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 3, nx::kIoError), 0);
  EXPECT_EQ(ZORCreateCompany(11, 'N', 1, "X", folder.c_str(), 0, 0, 0), 0);
  NxFaultClear();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  // The folder itself must stay too, and only the user's file in it. With a single name expected,
  // the order in which the directory is listed does not matter.
  EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
}

}  // namespace newcompany_prefs_test
