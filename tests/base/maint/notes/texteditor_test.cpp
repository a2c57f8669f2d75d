// The text editor driven by key scripts: what it writes back, the typed
// blank after text, tab stops, blocks through the scrap file, find, and a
// save that fails.
#include <cstring>
#include <filesystem>

#include "core/datafiles.h"
#include "lookups/flyvariables.h"
#include "maint/notes/texteditor.h"
#include "basefiles.h"
#include "editorfolder.h"
#include "panelkit/files.h"
#include "screens.h"

namespace texteditortest {

// Runs the text editor on files of a test folder with key scripts and compares the bytes it
// leaves. Run writes the file, edits it and returns the new content; a test that needs the
// messages or screens makes its own recorder and calls Edit. A save ends each line with CR LF and
// the text with Ctrl+Z, so a file still without its Ctrl+Z was not rewritten. Several tests pass a
// small line length to reach the limits with short texts.
class TextEditorTest : public EditorFolder {
 protected:
  // Runs the editor on a file of the folder; the recorder keeps the screens.
  int Edit(ScreenRecorder* keys, const std::string& name, int lineLength = 132) {
    int handle = -1;
    return TextEditorRun(1, 0, 23, 79, lineLength, &handle, Path(name.c_str()).c_str(), false, 0);
  }
  std::string Run(const std::string& script, const std::string& name, const std::string& before,
                  int lineLength = 132) {
    Write(Path(name.c_str()), before);
    // The recorder ends with this call, so its screens cannot be looked at afterwards.
    ScreenRecorder keys(script);
    EXPECT_EQ(Edit(&keys, name, lineLength), 0);
    return Read(Path(name.c_str()));
  }
};

TEST_F(TextEditorTest, SavingUnchangedKeepsTheFileThroughTwoRounds) {
  struct Case {
    const char* name;
    std::string before, after;
  };
  // The first save brings a text into the stored form: LF becomes CR LF, an unfinished last line
  // gets its end, and Ctrl+Z is added once. The second round then must change nothing. A file of a
  // lone Ctrl+Z gains no empty line.
  const Case cases[] = {
      {"with Ctrl+Z", std::string("one\r\ntwo\r\n\r\n  four\r\n\x1a"), std::string("one\r\ntwo\r\n\r\n  four\r\n\x1a")},
      {"without Ctrl+Z", "one\r\ntwo\r\n", std::string("one\r\ntwo\r\n\x1a")},
      {"LF ends", "one\ntwo\n", std::string("one\r\ntwo\r\n\x1a")},
      {"Ctrl+Z after the last line", std::string("one\r\ntwo\x1a"), std::string("one\r\ntwo\r\n\x1a")},
      {"only Ctrl+Z", std::string("\x1a"), std::string("\x1a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run("F10", "NOTE.TXT", c.before), c.after);
    EXPECT_EQ(Run("F10", "NOTE.TXT", c.after), c.after) << "second round";
  }
}

TEST_F(TextEditorTest, LongLinesAreCutAndTheMessageShowsOnce) {
  ScreenRecorder keys("Enter F10");
  // Two of the three lines are too long, yet the message must come once for the whole file.
  Write(Path("LONG.TXT"), "0123456789ABCDEF\r\nshort\r\nabcdefghijklmnop\r\n");
  EXPECT_EQ(Edit(&keys, "LONG.TXT", 10), 0);
  EXPECT_EQ(keys.Count("Some lines of the file were longer"), 1) << keys.All();
  // Loading keeps the full 10 characters, while typing stops one short of the line length, as
  // AFullLineRefusesTyping shows.
  EXPECT_EQ(Read(Path("LONG.TXT")), std::string("0123456789\r\nshort\r\nabcdefghij\r\n\x1a"));
}

TEST_F(TextEditorTest, ABlankTypedAfterTextIsStoredAs183) {
  struct Case {
    const char* script;
    std::string saved;
  };
  // The literal is split after \xB7 because the b behind it is a hex digit and would be read as
  // part of the escape.
  const Case cases[] = {
      {"\"a b\" F10", "a\xB7" "b\r\n\x1a"},
      {"\"a\" Home \" \" F10", " a\r\n\x1a"},
      {"Home \" a\" F10", " a\r\n\x1a"},  // the switch is the process's: Home puts it off
      {"Ins \"a\" Left \"b \" F10", "b\xB7\r\n\x1a"},  // overwrite mode: a blank turns it on too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Each case starts without a file, so what is saved comes from the typed keys alone.
    std::filesystem::remove(Path("NEW.TXT"));
    ScreenRecorder keys(c.script);
    EXPECT_EQ(Edit(&keys, "NEW.TXT"), 0);
    EXPECT_EQ(Read(Path("NEW.TXT")), c.saved);
  }
}

TEST_F(TextEditorTest, TabGoesToColumnsFiveAndTen) {
  // Home first: blanks typed while the after-text switch is off stay blanks.
  ScreenRecorder keys("Home Tab Tab \"x\" F10");
  EXPECT_EQ(Edit(&keys, "TAB.TXT"), 0);
  // Guards the indexing below. Screen 0 is the one before Home, so screens 2 and 3 show the cursor
  // after the first and second Tab.
  ASSERT_GE(keys.Seen().size(), 4u);
  EXPECT_NE(keys.Seen()[2].find("Col:    5"), std::string::npos) << keys.Seen()[2];
  EXPECT_NE(keys.Seen()[3].find("Col:   10"), std::string::npos) << keys.Seen()[3];
  // An x typed at column 10 has nine blanks before it.
  EXPECT_EQ(Read(Path("TAB.TXT")), std::string("         x\r\n\x1a"));
}

// 300 lines, some empty: 17 bytes a line alone passes 4,096.
std::string EditorBigText() {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += (i % 7 == 0 ? std::string() : "line " + std::to_string(i)) + "\r\n";
  return text;
}

TEST_F(TextEditorTest, ABigBlockGoesThroughTheScrapFileAndComesBackIdentical) {
  // Another editor's scrap file is left alone.
  Write(Path("SCRAP0.EDT"), "someone else's");
  // The first path is where the scrap file goes. Pointing it at the test folder lets the test see
  // which files are made and removed.
  ASSERT_EQ(PathsSet(folder_.c_str(), folder_.c_str(), (corefiles::ProgDir() + "/ZOR4BASE").c_str()), 0);
  const std::string text = EditorBigText();
  EXPECT_EQ(Run("Alt+B Down*299 Alt+C Ctrl+End Alt+I F10", "BIG.TXT", text), text + text + "\x1a");
  EXPECT_EQ(Read(Path("SCRAP0.EDT")), "someone else's");
  EXPECT_FALSE(Exists(Path("SCRAP1.EDT"))) << "the editor's own scrap file is deleted at the end";
}

TEST_F(TextEditorTest, OnlyABigBlockNeedsTheScrapFile) {
  // No program folder to write in: the scrap file cannot be made.
  ASSERT_EQ(PathsSet((folder_ + "/missing").c_str(), folder_.c_str(), (corefiles::ProgDir() + "/ZOR4BASE").c_str()),
            0);
  {
    // The Enter closes the message about the scrap file; F10 then ends the editor as usual.
    ScreenRecorder keys("Alt+B Down*299 Alt+C Enter F10");
    Write(Path("BIG.TXT"), EditorBigText());
    EXPECT_EQ(Edit(&keys, "BIG.TXT"), 0);
    EXPECT_TRUE(keys.SawMessage(3070)) << keys.All();
  }
  {
    // Three short lines, one of them empty, are copied and inserted with no folder to write in, so
    // a block of this size does not depend on the scrap file.
    const std::string small = "a\r\n\r\nc\r\n";
    ScreenRecorder keys("Alt+B Down*2 Alt+C Ctrl+End Alt+I F10");
    Write(Path("SMALL.TXT"), small);
    EXPECT_EQ(Edit(&keys, "SMALL.TXT"), 0);
    EXPECT_FALSE(keys.SawMessage(3070));
    EXPECT_EQ(Read(Path("SMALL.TXT")), small + small + "\x1a");
  }
}

TEST_F(TextEditorTest, FindGoesForwardAndDoesNotWrap) {
  const std::string text = "target here\r\nother\r\nlast\r\n";
  {
    // From line 2 the text on line 1 is not found.
    ScreenRecorder keys("Down Alt+F \"target\" Enter Enter Esc");
    Write(Path("FIND.TXT"), text);
    EXPECT_EQ(Edit(&keys, "FIND.TXT"), 0);
    EXPECT_TRUE(keys.SawMessage(296)) << keys.All();
  }
  {
    // Found further on; a repeat goes on after the text found.
    ScreenRecorder keys("Alt+F \"er\" Enter 0x0006 Esc");
    Write(Path("FIND.TXT"), text);
    EXPECT_EQ(Edit(&keys, "FIND.TXT"), 0);
    EXPECT_FALSE(keys.SawMessage(296));
    // Guards the index of the last screen but one, which shows the first find; the last screen
    // shows the repeat.
    ASSERT_GE(keys.Seen().size(), 4u);
    // In "target here" the first "er" starts at column 9. The repeat by Ctrl+F (0x0006) goes on to
    // "other", where it starts at column 4.
    EXPECT_NE(keys.Seen()[keys.Seen().size() - 2].find("Line:    1 Col:    9"), std::string::npos)
        << keys.Seen()[keys.Seen().size() - 2];
    EXPECT_NE(keys.Seen().back().find("Line:    2 Col:    4"), std::string::npos) << keys.Seen().back();
  }
}

TEST_F(TextEditorTest, ReplaceAllChangesEveryFoundText) {
  // Tab moves from the search text to the replacement, Enter starts, and A answers the first
  // question for all matches, the second one on the same line included.
  EXPECT_EQ(Run("Alt+R \"cat\" Tab \"dog\" Enter \"A\" F10", "REPL.TXT", "cat and cat\r\nno\r\ncat\r\n"),
            std::string("dog and dog\r\nno\r\ndog\r\n\x1a"));
}

TEST_F(TextEditorTest, EditingKeys) {
  struct Case {
    const char* script;
    std::string before, after;
  };
  const Case cases[] = {
      {"Enter F10", "abc\r\n", std::string("\r\nabc\r\n\x1a")},
      {"Right Enter F10", "abc\r\n", std::string("a\r\nbc\r\n\x1a")},
      {"End Del F10", "ab\r\ncd\r\n", std::string("abcd\r\n\x1a")},
      {"Right*4 Del F10", "ab\r\ncd\r\n", std::string("ab  cd\r\n\x1a")},
      {"Del F10", "ab\r\n", std::string("b\r\n\x1a")},
      {"Right Backspace F10", "ab\r\n", std::string("b\r\n\x1a")},
      {"Ins Right Backspace F10", "ab\r\n", std::string(" b\r\n\x1a")},
      {"Alt+D F10", "ab\r\ncd\r\n", std::string("cd\r\n\x1a")},
      {"Right Alt+K F10", "abc\r\n", std::string("a\r\n\x1a")},
      {"Alt+L F10", "ab\r\n", std::string("\r\nab\r\n\x1a")},
      {"0x000C F10", "ab\r\ncd\r\n", std::string("ab\r\n\r\ncd\r\n\x1a")},
      {"Alt+B Down Alt+X Down Alt+I F10", "1\r\n2\r\n3\r\n", std::string("3\r\n1\r\n2\r\n\x1a")},
      {"Alt+B Down Del F10", "1\r\n2\r\n3\r\n", std::string("3\r\n\x1a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script, "KEYS.TXT", c.before), c.after);
  }
}

TEST_F(TextEditorTest, KeysThatCannotDoTheirWorkSaySo) {
  struct Case {
    const char* script;
    int message;
    std::string after;  // the file after F10
  };
  const std::string before = "abcdef\r\nghij\r\n";
  // All cases run with a line length of 8. "abcdef" and "ghij" would join to 10 characters, so 7
  // are kept and the rest is lost. Putting "abcde" for "abc" would make "abcdef" 8 long, one more
  // than fits, so that replacement is refused and the text stays.
  const Case cases[] = {
      {"Alt+I Enter F10", 305, std::string("abcdef\r\nghij\r\n\x1a")},
      {"Down*5 Alt+B Enter F10", 304, std::string("abcdef\r\nghij\r\n\x1a")},
      // The joined line is cut at what a line may hold (7 of a length of 8).
      {"End Del Enter F10", 270, std::string("abcdefg\r\n\x1a")},
      // The replacement would make the first line reach the line length.
      {"Alt+R \"abc\" Tab \"abcde\" Enter Enter Enter F10", 297, std::string("abcdef\r\nghij\r\n\x1a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Write(Path("MSG.TXT"), before);
    ScreenRecorder keys(c.script);
    EXPECT_EQ(Edit(&keys, "MSG.TXT", 8), 0);
    // The Enter after the failing key closes this message; without it the F10 would not reach the
    // editor.
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    EXPECT_EQ(Read(Path("MSG.TXT")), c.after);
  }
}

// Esc ends the replacing but does not take back what was already replaced, so the F10 saves the
// changed second x.
TEST_F(TextEditorTest, ReplaceSkipsAndStopsWhenTold) {
  // Skip the first, replace the second, stop (Esc) at the third.
  EXPECT_EQ(Run("Alt+R \"x\" Tab \"y\" Enter \"S\" \"R\" Esc F10", "REPL.TXT", "x x x\r\n"),
            std::string("x y x\r\n\x1a"));
}

TEST_F(TextEditorTest, AltWSavesAndStays) {
  // The b makes the text changed again after the save, so Esc asks and D drops it.
  ScreenRecorder keys("\"a\" Alt+W \"b\" Esc \"D\"");
  Write(Path("W.TXT"), "");
  EXPECT_EQ(Edit(&keys, "W.TXT"), 0);
  EXPECT_EQ(Read(Path("W.TXT")), std::string("a\r\n\x1a")) << "what was typed after Alt+W is not saved";
  // The cursor starts at the front of the file, so the x goes before the a saved earlier.
  ScreenRecorder again("\"x\" Alt+W Esc");
  EXPECT_EQ(Edit(&again, "W.TXT"), 0);
  EXPECT_FALSE(again.SawMessage(1061)) << "Alt+W clears the changed mark";
  EXPECT_EQ(Read(Path("W.TXT")), std::string("xa\r\n\x1a"));
}

TEST_F(TextEditorTest, AFullLineRefusesTyping) {
  ScreenRecorder keys("\"abcde\" Enter F10");
  // With a line length of 5 a line takes 4 typed characters: the e is refused with a message, and
  // Enter closes it.
  EXPECT_EQ(Edit(&keys, "FULL.TXT", 5), 0);
  EXPECT_TRUE(keys.SawMessage(270));
  EXPECT_EQ(Read(Path("FULL.TXT")), std::string("abcd\r\n\x1a"));
}

TEST_F(TextEditorTest, EscapeAsksOnlyAfterAChange) {
  // The result has no Ctrl+Z, so Esc wrote nothing.
  EXPECT_EQ(Run("Esc", "ESC.TXT", "same\r\n"), "same\r\n");
  ScreenRecorder keys("\"x\" Esc \"D\"");
  Write(Path("ESC.TXT"), "same\r\n");
  EXPECT_EQ(Edit(&keys, "ESC.TXT"), 0);
  EXPECT_TRUE(keys.SawMessage(1061));
  EXPECT_EQ(Read(Path("ESC.TXT")), "same\r\n") << "left without saving";
  ScreenRecorder save("\"x\" Esc \"S\"");
  EXPECT_EQ(Edit(&save, "ESC.TXT"), 0);
  EXPECT_EQ(Read(Path("ESC.TXT")), std::string("xsame\r\n\x1a"));
}

TEST_F(TextEditorTest, ASaveIntoAReadOnlyFolderShows308AndLeavesTheFile) {
  const std::string folder = folder_ + "/ro";
  std::filesystem::create_directories(folder);
  Write(folder + "/NOTE.TXT", "kept\r\n");
  ReadOnlyFolder readOnly(folder);
  // Where permissions do not bind the user, the save would succeed and the test would prove
  // nothing.
  if (!readOnly.Works()) GTEST_SKIP() << "the folder stays writable here";
  // F10 fails and stays; Esc then saves, fails and stays; the last Esc leaves without saving.
  ScreenRecorder keys("\"new-\" F10 Enter Esc \"S\" Enter Esc \"D\"");
  int handle = -1;
  EXPECT_EQ(TextEditorRun(1, 0, 23, 79, 132, &handle, (folder + "/NOTE.TXT").c_str(), false, 0), 0);
  // Once for the F10 and once for the S at the close question.
  EXPECT_EQ(keys.Count("The file could not be saved."), 2) << keys.All();
  EXPECT_TRUE(keys.Saw("new-kept")) << "the text stays in the editor";
  EXPECT_EQ(Read(folder + "/NOTE.TXT"), "kept\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
      << "no work file left";
}

TEST_F(TextEditorTest, ASavedFileKeepsItsPermissions) {
  Write(Path("P.TXT"), "a\r\n");
  // Set tighter than a new file commonly gets, so a save that puts a fresh file in place without
  // carrying the mode over would show.
  ASSERT_EQ(::chmod(Path("P.TXT").c_str(), 0600), 0);
  EXPECT_EQ(Run("\"b\" F10", "P.TXT", "a\r\n"), std::string("ba\r\n\x1a"));
  struct stat st {};
  ASSERT_EQ(::stat(Path("P.TXT").c_str(), &st), 0);
  // The mask drops the file type, which st_mode holds in its higher bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(TextEditorTest, TheCallersHandleComesBackOpen) {
  Write(Path("H.TXT"), "a\r\n");
  int handle = -1;
  ASSERT_EQ(PkFileOpen(Path("H.TXT").c_str(), kPkFileReadWrite, &handle), 0);
  ScreenRecorder keys("\"b\" F10");
  ASSERT_EQ(TextEditorRun(1, 0, 23, 79, 132, &handle, Path("H.TXT").c_str(), false, 0), 0);
  // The caller gets an open handle back, though nothing promises the same number, so the variable
  // must be read again after the call.
  ASSERT_NE(handle, -1);
  char bytes[8] = {};
  int32_t got = 0;
  EXPECT_EQ(PkFileRead(handle, bytes, sizeof bytes, &got), 0);
  // The read gives the new text from its first byte, so the handle belongs to the saved file and
  // stands at its start.
  EXPECT_EQ(std::string(bytes, static_cast<size_t>(got)), std::string("ba\r\n\x1a"));
  // Closing the returned handle is the caller's task.
  EXPECT_EQ(PkFileClose(handle), 0);
}

TEST_F(TextEditorTest, F5TypesTheChosenFormVariableAtTheCursor) {
  basefiles::Create(kVariableFile, folder_);
  TagVariable date{};
  std::strcpy(date.code, "DATE");
  date.group = 3;  // option 1 of category 1
  date.fieldNumber = 1;
  date.type = 12;
  // The typed mark is as wide as the printed value: two braces, DATE and four dots make 10.
  date.printWidth = 10;
  basefiles::Insert(Path("WZORVAR.DB"), &date, kVarRecordSize);
  // Reset here so the list is built with the record just inserted, and again at the end so later
  // tests do not meet this variable.
  FlyVariablesReset();
  FlyVariablesSetType(1);
  struct Case {
    const char* keys;
    std::string saved;
    bool blockRefusal = false;
  };
  // In overwrite mode the 10 characters cover the two of "ab", while insert mode keeps both. Where
  // the list is left with Esc, or the key is refused in block mode, the text is saved without a
  // mark.
  const Case cases[] = {
      {"End F5 Enter Enter F10", "ab{DATE....}\r\n\x1a"},
      {"Right F5 Enter Enter F10", "a{DATE....}b\r\n\x1a"},  // inserted
      {"Ins F5 Enter Enter F10", "{DATE....}\r\n\x1a"},      // overwrites
      {"F5 Enter Esc F10", "ab\r\n\x1a"},                    // the list left
      {"Alt+B F5 Enter Esc F10", "ab\r\n\x1a", true},        // not in block mode
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Write(Path("V.TXT"), "ab\r\n");
    ScreenRecorder keys(c.keys);
    // This call passes no handle at all. The true turns the variables on; the last block passes
    // false.
    EXPECT_EQ(TextEditorRun(2, 1, 20, 77, 140, nullptr, Path("V.TXT").c_str(), true, 0), 0);
    EXPECT_EQ(Read(Path("V.TXT")), c.saved) << keys.All();
    EXPECT_FALSE(keys.SawMessage(310)) << "never 'not available'";
    // Compared both ways: the refusal must come in the block case and must stay away in the
    // others.
    EXPECT_EQ(keys.SawMessage(303), c.blockRefusal);
  }
  {
    ScreenRecorder keys("F5 Esc");
    EXPECT_EQ(TextEditorRun(2, 1, 20, 77, 140, nullptr, Path("V.TXT").c_str(), false, 0), 0);
    EXPECT_EQ(keys.Count("Product Variables"), 0) << "without variables F5 does nothing";
  }
  FlyVariablesReset();
}

TEST_F(TextEditorTest, ShiftF2OpensTheCalculator) {
  Write(Path("CALC.TXT"), "kept\r\n");
  ScreenRecorder keys("Shift+F2 Esc Esc");
  EXPECT_EQ(Edit(&keys, "CALC.TXT"), 0);
  EXPECT_TRUE(keys.Saw(" Calculator ")) << keys.All();
  // Unchanged and without a Ctrl+Z: using the calculator neither typed into the text nor saved it.
  EXPECT_EQ(Read(Path("CALC.TXT")), "kept\r\n");
}

}  // namespace texteditortest
