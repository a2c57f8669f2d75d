// Lookup preferences: the default record, reading "0LookUps" and what a
// failed read leaves; the starting columns of each list type and the
// choices remembered across companies.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "company.h"
#include "core/startup.h"
#include "filenew.h"
#include "lookups/lookupprefs.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "peer.h"
#include "screens.h"
#include "settings/lookupsettings.h"
#include "usersfolder.h"

namespace {

using corefiles::Reports;

// The record is not cleared before the call, so the bytes checked in the tests have to come from
// LookupPrefsInit itself.
LookupPrefs LookupDefaults() {
  LookupPrefs p;
  LookupPrefsInit(reinterpret_cast<char*>(&p));
  return p;
}

// A company as File > New makes it; its orders typed on the lookup settings
// screen.
class LookupPrefsRecord : public company::CompanyFolder {
 protected:
  // The company must be made before it is opened, and the reports are emptied last, so that a test
  // asking for none, or for one, counts only its own.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Lookup Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    Reports().clear();
  }
  // The screen's fields typed from the first, Enter between them; saved.
  static LookupPrefs Typed(const std::string& keys) {
    // The recorder supplies the keys, so it is set up before the screen runs; F10 is added here
    // and callers leave it out of their script.
    ScreenRecorder typed(keys + " F10");
    EXPECT_EQ(EditSystemLook(), 0);
    LookupPrefs stored{};
    // The record is fetched from the file after the screen has closed, so callers compare with
    // what was saved and not with what was typed.
    EXPECT_TRUE(Stored(kPrefKeyLookUps, &stored)) << typed.All();
    return stored;
  }
};

// An older company's ZORGNRL, made before the record was kept.
class LookupPrefsOlderFile : public company::CompanyFolder {};

// Checks the record byte by byte from its start: a 16-byte key, 'C' from 16 to 31, 'N' from 36 to
// 46, and zeros at the places listed last.
TEST_F(LookupPrefsRecord, TheDefaultRecord) {
  LookupPrefs p = LookupDefaults();
  // Eight characters and seven blanks make 15; the sixteenth byte compared is the literal's own
  // ending zero.
  EXPECT_EQ(std::memcmp(p.key, "0LookUps       ", 16), 0);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&p);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(b[i], 'C') << i;
  for (int i = 36; i < 47; ++i) EXPECT_EQ(b[i], 'N') << i;
  for (int i : {32, 33, 34, 35, 47, 60, 75}) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(LookupPrefsRecord, AStoredRecordIsReadAndKept) {
  // The second master list by name, the third document list by code.
  const LookupPrefs stored = Typed("Enter \"N\" Enter*15 \"C\"");
  // Makes sure the keys landed in the fields meant, as the comparisons below would hold just as
  // well for a record typed wrongly.
  ASSERT_EQ(stored.masterOrders[1], 'N');
  ASSERT_EQ(stored.transOrders[3], 'C');
  LookupPrefs got{};
  EXPECT_EQ(LookupPrefsRead(0, reinterpret_cast<char*>(&got)), 0);
  EXPECT_EQ(std::memcmp(&got, &stored, sizeof got), 0);
  EXPECT_EQ(std::memcmp(LookupPrefsCopy(), &stored, sizeof stored), 0) << "the copy follows the read";
  EXPECT_EQ(LookupPrefsRead(0, nullptr), 0) << "no buffer: one of its own";
  EXPECT_TRUE(Reports().empty());
}

TEST_F(LookupPrefsOlderFile, AMissingRecordGivesTheDefaultsAndOneReportOfTheRead) {
  LookupPrefs got{};
  // Filled with 'x' so that a match with the defaults shows the failed read wrote the whole
  // record.
  std::memset(&got, 'x', sizeof got);
  EXPECT_EQ(LookupPrefsRead(0, reinterpret_cast<char*>(&got)), nx::kKeyNotFound);
  LookupPrefs defaults = LookupDefaults();
  EXPECT_EQ(std::memcmp(&got, &defaults, sizeof got), 0);
  EXPECT_EQ(std::memcmp(LookupPrefsCopy(), &defaults, sizeof defaults), 0);
  ASSERT_EQ(Reports().size(), 1u) << "reported once";
  EXPECT_EQ(Reports()[0].status, nx::kKeyNotFound);
  EXPECT_EQ(Reports()[0].operation, nx::kOpGetEqual) << "the report names the read, not an open";
}

TEST_F(LookupPrefsRecord, NoGeneralFileIsSilentAndLeavesTheCopy) {
  ASSERT_EQ(Typed("\"N\"").masterOrders[0], 'N');
  // This read puts the typed record into the shared copy; it has to happen while the file still
  // exists.
  ASSERT_EQ(LookupPrefsRead(0, nullptr), 0);
  ASSERT_EQ(NxDelete(FilePath(kFileGnrl)), 0);
  LookupPrefs got{};
  EXPECT_EQ(LookupPrefsRead(0, reinterpret_cast<char*>(&got)), nx::kFileNotFound);
  EXPECT_TRUE(Reports().empty());
  // Unlike a missing record, which resets the copy to the defaults, a missing file leaves what was
  // read last, here the typed 'N'.
  EXPECT_EQ(LookupPrefsCopy()->masterOrders[0], 'N');
}

TEST(LookupTypeDefaults, StartingColumnsOfTheMasterLists) {
  const struct {
    int type, second;
  } cases[] = {{0, 3}, {1, 53}, {2, 53}, {3, 2}, {11, 3}, {17, 2}, {18, 7}, {19, 2}, {-1, 2}};
  for (const auto& c : cases) {
    // No list starts with -9, so a value the function failed to set would show up.
    int first = -9, second = -9, key = -9;
    char last[42];
    std::memset(last, 'x', sizeof last);
    EXPECT_EQ(LookupTypeDefaults(&first, &second, &key, last, c.type), 0);
    EXPECT_EQ(first, 1) << c.type;
    EXPECT_EQ(second, c.second) << c.type;
    EXPECT_EQ(key, 0) << c.type;
    // For types that do have a slot the text is not checked, since it may hold a remembered
    // choice.
    if (c.type < 0 || c.type > 18) {
      EXPECT_EQ(last[0], 0) << "no slot outside 0..18, cleared all the same";
    }
  }
}

// Type 12 is the one case here that starts on key 2; the others start on key 0. Type 25 shows the
// columns 1 and 2 given to a number beyond the listed ones.
TEST(LookupTypeDefaults, StartingColumnsAndKeyOfTheTransactionLists) {
  const struct {
    int type, first, second, key;
  } cases[] = {{0, 1, 2, 0},  {1, 1, 2, 0},  {3, 2, 6, 0},  {4, 2, 4, 0},  {9, 2, 4, 0},  {10, 1, 2, 0},
               {11, 2, 10, 0}, {12, 1, 2, 2}, {13, 2, 4, 0}, {14, 1, 2, 0}, {18, 1, 7, 0}, {25, 1, 2, 0}};
  for (const auto& c : cases) {
    int first = -9, second = -9, key = -9;
    char last[42];
    EXPECT_EQ(LookupTranTypeDefaults(&first, &second, &key, last, c.type), 0);
    EXPECT_EQ(first, c.first) << c.type;
    EXPECT_EQ(second, c.second) << c.type;
    EXPECT_EQ(key, c.key) << c.type;
  }
}

TEST_F(LookupPrefsRecord, RememberedChoicesOutlastOpeningAnotherCompany) {
  ASSERT_EQ(LookupMasterChoiceSet(1, "C100", "Acme Supply"), 0);
  // Nineteen characters, three more than a key keeps, so that the cut can be seen further down.
  ASSERT_EQ(LookupTranChoiceSet(12, "INV0000123456789XYZ", "second"), 0);
  // Types outside the table are refused, with -1 when setting and a null pointer when asking.
  EXPECT_EQ(LookupMasterChoiceSet(19, "X", "Y"), -1);
  EXPECT_EQ(LookupTranChoiceGet(-1), nullptr);

  std::string other = dir_ + "/other";
  std::filesystem::create_directories(other);
  // Points the program at another, empty folder; the choices must come through because they are
  // kept in the shared state and not in a company's files.
  ZORCSetFilesPath(other.c_str());

  int first, second, key;
  char last[42];
  LookupTypeDefaults(&first, &second, &key, last, 1);
  EXPECT_STREQ(last, "C100");
  EXPECT_STREQ(LookupMasterChoiceGet(1)->name, "Acme Supply");
  LookupTranTypeDefaults(&first, &second, &key, last, 12);
  EXPECT_EQ(std::string(last), "INV0000123456789") << "the key's 16 bytes";
  EXPECT_EQ(last[16], 0);
  // Where the shared state keeps them.
  const uint8_t* state = reinterpret_cast<const uint8_t*>(SharedStateGet());
  // A master slot takes 63 bytes, so type 1 begins at 1883 + 63 = 1946. A transaction slot takes
  // 37, so type 12 begins at 1143 + 444 = 1587. A change to the layout of the state breaks these
  // two lines.
  EXPECT_EQ(std::memcmp(state + 1883 + 63, "C100", 4), 0);
  EXPECT_EQ(std::memcmp(state + 1143 + 37 * 12, "INV0", 4), 0);
  // The shared state outlives the test, so the choices are emptied for the tests that follow.
  LookupMasterChoiceSet(1, "", "");
  LookupTranChoiceSet(12, "", "");
}

}  // namespace
