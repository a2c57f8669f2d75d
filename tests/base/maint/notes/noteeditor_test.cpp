// The note editor in the run-time's note window, by key scripts: what a
// save writes, the stamps, the close question and a save that fails.
#include <filesystem>
#include <memory>

#include "maint/notes/noteeditor.h"
#include "editorfolder.h"
#include "panelkit/util.h"
#include "screens.h"

namespace noteeditortest {

// Runs the note editor on NOTE.CST with a key script and reads the file back. NoteEditorRun
// returns 1 whether the text was saved, dropped or could not be saved, and the handle stays -1, so
// the file's bytes and the recorded screens have to show what happened. A saved note has CR LF
// between its lines and one zero byte at the end, so a file without that byte was not rewritten.
class NoteEditorTest : public EditorFolder {
 protected:
  std::string Run(const std::string& script, const std::string& before) {
    // Written anew for each run, so two runs in one test do not build on each other.
    Write(Path("NOTE.CST"), before);
    keys_ = std::make_unique<ScreenRecorder>(script);
    int handle = -1;
    EXPECT_EQ(NoteEditorRun(1, 0, 23, 79, 0, &handle, Path("NOTE.CST").c_str(), 0), 1);
    EXPECT_EQ(handle, -1);
    return Read(Path("NOTE.CST"));
  }
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(NoteEditorTest, TwoLinesSaveWithCrLfAndOneZeroByte) {
  // The note must not exist yet. Run would write one first, so this test calls the editor itself.
  std::filesystem::remove(Path("NOTE.CST"));
  keys_ = std::make_unique<ScreenRecorder>("\"line 1\" Enter \"line 2\" F10");
  int handle = -1;
  EXPECT_EQ(NoteEditorRun(1, 0, 23, 79, 0, &handle, Path("NOTE.CST").c_str(), 0), 1);
  // The length is given because a plain C string would stop at the zero: 6 + 2 + 6 characters and
  // the zero byte make 15.
  EXPECT_EQ(Read(Path("NOTE.CST")), std::string("line 1\r\nline 2\0", 15));
  EXPECT_FALSE(keys_->SawMessage(1061)) << "a saved text closes without a question";
  // Loaded again and saved unchanged, the file stays the same.
  const std::string saved = Read(Path("NOTE.CST"));
  // The zero byte read back is neither taken as text nor doubled by the second save.
  EXPECT_EQ(Run("F10", saved), saved);
}

TEST_F(NoteEditorTest, EscapeOnAnUnchangedTextClosesWithoutAQuestion) {
  EXPECT_EQ(Run("Esc \"x\"", "kept\r\n"), "kept\r\n");
  EXPECT_FALSE(keys_->SawMessage(1061));
  EXPECT_EQ(keys_->KeysLeft(), 1u) << "closed at the Esc";
}

TEST_F(NoteEditorTest, EscapeOnAChangedTextAsks) {
  // C keeps the window open, so the second Esc asks again, and D then drops the typed text.
  EXPECT_EQ(Run("\"new \" Esc \"C\" Esc \"D\"", "kept"), "kept");
  EXPECT_EQ(keys_->Count("Save it before closing?"), 2) << "Cancel stays in the window";
  EXPECT_EQ(Run("\"new \" Esc \"S\"", "kept"), std::string("new kept\0", 9));
}

TEST_F(NoteEditorTest, TheTimeStampUsesATwelveHourClock) {
  struct Case {
    int hour, minute, second;
    const char* text;
  };
  // Hour 0 shows as 12 AM, hour 12 as 12 PM, and 13 as 01 PM.
  const Case cases[] = {
      {12, 5, 0, "12:05:00 PM"}, {0, 5, 0, "12:05:00 AM"},   {13, 0, 9, "01:00:09 PM"},
      {11, 59, 59, "11:59:59 AM"}, {23, 30, 0, "11:30:00 PM"},
  };
  for (const Case& c : cases) {
    char text[32] = {};
    EXPECT_STREQ(NoteTimeStampText(c.hour, c.minute, c.second, text, sizeof text), c.text) << c.hour;
  }
}

TEST_F(NoteEditorTest, AStampReplacesTheSelectionAndCanBeTakenBack) {
  // The program date belongs to the whole process, so it is kept here and put back at the end for
  // the tests that follow.
  const int32_t before = PkProgramDate();
  PkProgramDateSet(20260315);
  // The date takes the place of the four selected X's: 10 characters, the 5 of " rest" and the
  // zero byte make 16.
  EXPECT_EQ(Run("Shift+Right*4 Shift+F4 F10", "XXXX rest"), std::string("03/15/2026 rest\0", 16));
  // 0x001A is Ctrl+Z. One press removes the stamp and brings back the selected text it replaced.
  EXPECT_EQ(Run("Shift+Right*4 Shift+F4 0x001A F10", "XXXX rest"), std::string("XXXX rest\0", 10));
  // The time comes from the clock, so its shape is checked and not its value: the length, the
  // colon and the AM or PM.
  const std::string timed = Run("End Shift+F5 F10", "at ");
  ASSERT_EQ(timed.size(), std::string("at 12:05:00 PM").size() + 1) << timed;
  // "at " fills places 0 to 2 and the hour 3 and 4, which puts the first colon at 5.
  EXPECT_EQ(timed[5], ':');
  EXPECT_TRUE(timed.find(" AM") != std::string::npos || timed.find(" PM") != std::string::npos) << timed;
  PkProgramDateSet(before);
}

TEST_F(NoteEditorTest, LongLinesAreCutAt255) {
  const std::string line(300, 'a');
  // Enter closes the message about the cut. The save then writes the shortened line, so the 45
  // characters beyond 255 are gone from the file.
  EXPECT_EQ(Run("Enter F10", line + "\r\nb"), std::string(255, 'a') + "\r\nb" + std::string(1, '\0'));
  EXPECT_TRUE(keys_->SawMessage(288));
}

TEST_F(NoteEditorTest, AFailedSaveKeepsTheWindowWithTheText) {
  // A folder of its own, so the write lock does not touch the rest of the company folder.
  const std::string folder = folder_ + "/ro";
  std::filesystem::create_directories(folder);
  Write(folder + "/NOTE.CST", "kept");
  ReadOnlyFolder readOnly(folder);
  // File permissions do not hold back a root user, for one, and then the save could not fail as
  // this test needs.
  if (!readOnly.Works()) GTEST_SKIP() << "the folder stays writable here";
  // F10: 308, then the close question; Cancel stays; Esc and Don't Save leave.
  ScreenRecorder keys("\"new-\" F10 Enter \"C\" Esc \"D\"");
  int handle = -1;
  EXPECT_EQ(NoteEditorRun(1, 0, 23, 79, 0, &handle, (folder + "/NOTE.CST").c_str(), 0), 1);
  EXPECT_TRUE(keys.SawMessage(308)) << keys.All();
  EXPECT_EQ(keys.Count("Save it before closing?"), 2);
  EXPECT_TRUE(keys.Saw("new-kept"));
  EXPECT_EQ(Read(folder + "/NOTE.CST"), "kept");
  // One entry means the failed save left no work file beside the note.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(NoteEditorTest, TheStandardKeysOpenTheCalculator) {
  // Shift+F2 runs the calculator with no field to paste into; the text stays.
  EXPECT_EQ(Run("Shift+F2 Esc Esc", "kept"), "kept");
  EXPECT_TRUE(keys_->Saw(" Calculator ")) << keys_->All();
}

}  // namespace noteeditortest
