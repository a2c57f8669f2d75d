// The lookup settings screen: the letters of "0LookUps" as choices and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lookups/lookupprefs.h"
#include "settings/lookupsettings.h"
#include "usersfolder.h"

namespace lookupsettings_test {

// Runs the lookup settings screen from a key script and compares the preference record byte by
// byte before and after. Three tests store a prepared record with Put and one deletes it; then a
// ScreenRecorder takes the script, and only after that is EditSystemLook called, since the
// recorder supplies the keys the screen reads. StoredRecord fetches what the screen left behind.
class LookupSettings : public users::Company {
 protected:
  static LookupPrefs Defaults() {
    LookupPrefs r{};
    LookupPrefsInit(reinterpret_cast<char*>(&r));
    return r;
  }
  static LookupPrefs StoredRecord() {
    LookupPrefs r{};
    EXPECT_TRUE(Stored(kPrefKeyLookUps, &r));
    return r;
  }
  // Gives write access by byte offset, so a test can set and compare bytes without naming their
  // fields.
  static char& At(LookupPrefs& r, int offset) { return reinterpret_cast<char*>(&r)[offset]; }
};

TEST_F(LookupSettings, AnUnknownLetterShowsTheSecondChoiceAndIsSavedAsIt) {
  LookupPrefs r = Defaults();
  At(r, 20) = 'X';
  At(r, 32) = 'D';
  Put(r);
  ScreenRecorder keys("F10");
  EXPECT_EQ(EditSystemLook(), 0);
  EXPECT_TRUE(keys.Saw("Lookup Settings")) << keys.All();
  LookupPrefs saved = StoredRecord();
  EXPECT_EQ(At(saved, 20), 'D');
  EXPECT_EQ(At(saved, 32), 'D') << "stays a description list";
  LookupPrefs expected = r;
  At(expected, 20) = 'D';
  EXPECT_EQ(std::memcmp(&saved, &expected, sizeof saved), 0) << "no other byte changes";
}

TEST_F(LookupSettings, FirstChoicesWriteCodeAndNumberAndKeepTheRest) {
  LookupPrefs r{};
  // A filler outside the letters C, D and N makes a stray write visible in the byte loop below;
  // the key is put back because the record is stored and found by it.
  std::memset(&r, 'z', sizeof r);
  std::memcpy(r.key, kPrefKeyLookUps, sizeof r.key);
  for (int b = 16; b <= 28; ++b) At(r, b) = (b <= 18 || b == 24) ? 'N' : 'D';
  At(r, 32) = 'D';
  for (int b = 37; b <= 46; ++b) At(r, b) = 'C';
  Put(r);
  // Code for the master lists, Number for the document lists.
  std::string script;
  // Bytes 16 to 28 and byte 32 make 14 fields, bytes 37 to 46 another 10, so the script answers 24
  // fields, none of which starts with the letter typed into it.
  for (int f = 1; f <= 24; ++f) script += f <= 14 ? "\"C\" Enter " : "\"N\" Enter ";
  ScreenRecorder keys(script + "F10");
  EditSystemLook();
  LookupPrefs saved = StoredRecord();
  for (int b = 0; b < static_cast<int>(sizeof saved); ++b) {
    char want = At(r, b);
    if ((b >= 16 && b <= 28) || b == 32) want = 'C';
    if (b >= 37 && b <= 46) want = 'N';
    EXPECT_EQ(At(saved, b), want) << "byte " << b;
  }
  // The next command works with the new record.
  char copy[kLookupPrefsSize];
  ASSERT_EQ(LookupPrefsRead(0, copy), 0);
  EXPECT_EQ(LookupPrefsCopy()->masterOrders[0], 'C');
  EXPECT_EQ(LookupPrefsCopy()->transOrders[1], 'N');
}

TEST_F(LookupSettings, WithoutTheRecordTheScreenDoesNotOpen) {
  DeletePref(kPrefKeyLookUps);  // an older company's, without the record
  corefiles::Reports().clear();
  ScreenRecorder keys("Enter");
  EXPECT_EQ(EditSystemLook(), 0);
  EXPECT_TRUE(ReportedOn(nx::kKeyNotFound, "ZORGNRL"));
  EXPECT_FALSE(keys.Saw("Customers:")) << keys.All();
}

TEST_F(LookupSettings, EscLeavesTheRecordAsItWas) {
  LookupPrefs r = Defaults();
  Put(r);
  ScreenRecorder keys("\"N\" Esc Enter");
  EditSystemLook();
  LookupPrefs saved = StoredRecord();
  EXPECT_EQ(std::memcmp(&saved, &r, sizeof r), 0);
}

}  // namespace lookupsettings_test
