// The note-name prompt: what it starts on, what it accepts, and Esc.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "maint/notename/notename_screen.h"
#include "screens.h"
#include "usersfolder.h"

namespace notenametest {

// Runs the note-name prompt on a buffer and returns what the buffer holds afterwards, so each test
// compares that with the name it started on. The data file number decides the extension.
// EditNoteName gives 0 after Esc as well as after F10, so the buffer has to tell an accepted name
// from an abandoned prompt.
class NoteNameTest : public users::Company {
 protected:
  std::string Run(const std::string& script, const char* start, const char* code, int file) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    char name[16] = {};
    std::snprintf(name, sizeof name, "%s", start);
    EXPECT_EQ(EditNoteName(name, code, file), 0);
    return name;
  }
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(NoteNameTest, StartsOnTheCodeOrTheStoredName) {
  // With no stored name the prompt offers the code cut to eight characters: TRUCK-2024 becomes
  // TRUCK-20, then .FAS is added.
  EXPECT_EQ(Run("F10", "", "TRUCK-2024", kFixedAssetFile), "TRUCK-20.FAS") << keys_->All();
  EXPECT_EQ(Run("Enter", "", "CAR1", kFixedAssetFile), "CAR1.FAS");
  // A stored name wins over the code, so C1 plays no part here.
  EXPECT_EQ(Run("F10", "OLDNAME.CST", "C1", kCustomerFile), "OLDNAME.CST");
  EXPECT_EQ(Run("Esc", "OLDNAME.CST", "C1", kCustomerFile), "OLDNAME.CST");
  EXPECT_EQ(Run("Esc", "", "C1", kCustomerFile), "") << "Esc leaves the buffer";
}

TEST_F(NoteNameTest, OnlyPlainNamesAreAccepted) {
  // A null stored name marks an entry that must be refused.
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"AB CD", nullptr}, {"../x", nullptr}, {"a:b", nullptr}, {"a.b", nullptr}, {"a/b", nullptr},
      {"ABCD", "ABCD.CST"}, {"A_B-1", "A_B-1.CST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // One script serves both kinds. For a refused name F10 brings the message, Enter closes it and
    // Esc leaves; an accepted name needs no more than the F10.
    const std::string got = Run("\"" + std::string(c.typed) + "\" F10 Enter Esc", "", "C1", kCustomerFile);
    if (c.stored) {
      EXPECT_EQ(got, c.stored) << keys_->All();
    } else {
      EXPECT_EQ(got, "");
      EXPECT_TRUE(keys_->SawMessage(kMsgNoteNameInvalid)) << keys_->All();
    }
  }
  EXPECT_FALSE(NoteNameValid(""));
  EXPECT_FALSE(NoteNameValid(".."));
  EXPECT_TRUE(NoteNameValid("Note_1"));
}

TEST_F(NoteNameTest, F5PicksANoteFileOfTheCompanyFolder) {
  // OTHER sorts before PICKED, so Enter on the first row gives PICKED.CST only if the list is
  // narrowed to the customer extension. Each stream is a temporary, closed at the end of its
  // statement, so both files are complete before the prompt runs.
  std::ofstream(std::string(DataPath()) + "/OTHER.VND") << "x";
  std::ofstream(std::string(DataPath()) + "/PICKED.CST") << "x";
  EXPECT_EQ(Run("F5 Enter F10", "", "C1", kCustomerFile), "PICKED.CST") << keys_->All();
}

}  // namespace notenametest
