// The import screen run headless: what F10 refuses and where it puts the
// cursor, F3 and F5, and a whole import from the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "import/import_screen.h"
#include "importfixture.h"

namespace import_screen_test {

using ImportScreenTest = importfixture::ImportTest;

// Drives the import screen with scripted keys and judges it from outside. The tests write layout
// and input files to the test's folder, hand a key script to ScreenRecorder and then call
// ImportExportMain, so the recorder has to exist before the call. Messages are looked for in the
// recorded screen text, log lines in what the report side sent, and the outcome in the customers
// on file.
TEST_F(ImportScreenTest, F10RefusesWhatCannotBeImportedWithItsMessage) {
  std::ofstream(Path("CUSIMPDF.IPT"), std::ios::binary) << "22:1,53,2,3,67.";
  std::ofstream(Path("in.csv"), std::ios::binary) << "S1,One,T1,N30,\n";
  // The quotes make the key script type the path as text instead of reading it as key names.
  const std::string in = "\"" + Path("in.csv") + "\"";
  struct Case {
    std::string keys;
    const char* seen;
  };
  const Case cases[] = {
      {"Enter \" \" Enter F10", "Enter the name of an import layout."},
      {"Enter \" \" F3", "Enter the name of an import layout."},
      {"Enter \"NOSUCH\" Enter F10", "This import layout does not exist."},
      {"Enter Enter \" \" F10", "Enter the import file."},
      {"Enter Enter \"" + Path("none.csv") + "\" F10", "The import file does not exist."},
      {"Enter Enter \"" + dir_ + "\" F10", "The import file cannot be used"},
      {"Enter Enter F5", "Select import file"},
      {"Space*5 Enter " + in + " F10", "Record No. 1"},  // the ledger transfer reads it: no date
  };
  // ImportExportMain returns 1 after a refusal as well, so the recorded text is what tells the
  // cases apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenRecorder screens(c.keys);
    EXPECT_EQ(ImportExportMain(), 1);
    EXPECT_TRUE(screens.Saw(c.seen)) << screens.All();
  }
  EXPECT_TRUE(Customers().empty());
}

TEST_F(ImportScreenTest, AWholeImportFromTheScreen) {
  std::ofstream(Path("CUSIMPDF.IPT"), std::ios::binary) << "22:1,53,2,3,67.";
  std::ofstream(Path("in.csv"), std::ios::binary) << "S1,One,T1,N30,\nS2,Two,ZZ,N30,\n";
  // A problem: the log in the preview, nothing on file.
  importfixture::g_kind = kRepPreview;
  {
    // This recorder lives in its own block, so it is gone before the corrected run makes another
    // with a longer script.
    ScreenRecorder screens("Enter Enter \"" + Path("in.csv") + "\" F10");
    EXPECT_EQ(ImportExportMain(), 1);
    EXPECT_FALSE(screens.Saw("The import is complete.")) << screens.All();
  }
  bool previewed = false;
  // The log lands in Rec().sent and not in the screens' text, so the two are searched separately.
  for (const wt::Sent& s : wt::Rec().sent)
    if (s.Text().find("Tax code not found in file.") != std::string::npos) previewed = true;
  EXPECT_TRUE(previewed);
  EXPECT_TRUE(Customers().empty());
  // Corrected: both on file.
  std::ofstream(Path("in.csv"), std::ios::binary) << "S1,One,T1,N30,\nS2,Two,T1,N30,\n";
  ScreenRecorder screens("Enter Enter \"" + Path("in.csv") + "\" F10 Enter");
  EXPECT_EQ(ImportExportMain(), 1);
  EXPECT_TRUE(screens.Saw("The import is complete.")) << screens.All();
  const std::vector<TagCustVend> all = Customers();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(Name(Find(all, "S2")), "Two");
}

TEST_F(ImportScreenTest, F5OnTheLayoutListsTheLayoutsAndTakesTheOneChosen) {
  // With a single layout in the folder, the Enter after F5 can only take this one; the text file
  // beside it shows that the list filters.
  std::ofstream(Path("MYLAYOUT.IPT"), std::ios::binary) << "22:1,53,2,3,67.";
  std::ofstream(Path("notes.txt"), std::ios::binary) << "x";
  ScreenRecorder screens("Enter F5 Enter");
  EXPECT_EQ(ImportExportMain(), 1);
  EXPECT_TRUE(screens.Saw("Layout:           MYLAYOUT")) << screens.All();
  EXPECT_FALSE(screens.Saw("notes.txt")) << "layouts only";
}

}  // namespace import_screen_test
