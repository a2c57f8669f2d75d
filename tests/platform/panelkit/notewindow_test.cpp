// The note window's edit area by key scripts: typing, line joins, the
// Shift+arrow selection that a replacement takes the place of, one-step
// undo, the text fetched and the changed flag.
#include <gtest/gtest.h>

#include <string>

#include "panelkit/frontend.h"
#include "panelkit/notewindow.h"

namespace notewindowtest {

// Returning 1 keeps F10 from the editor; 0 leaves the key to it, which is how the typed and arrow
// keys in the scripts take effect. Closing the window here is what ends a run whose script has
// F10.
int CloseOnF10(PkNoteWindow* note, int32_t key) {
  if (key != kPkKeyF10) return 0;
  PkNoteWindowClose(note);
  return 1;
}

struct Note {
  explicit Note(const std::string& text) {
    PkNoteBlock block;
    block.top = 1;
    block.left = 0;
    block.bottom = 10;
    block.right = 40;
    block.keyHandler = &CloseOnF10;
    note = PkNoteWindowCreate(block);
    PkNoteWindowShow(note);
    PkNoteWindowTextSet(note, text);
  }
  ~Note() { PkNoteWindowDestroy(note); }
  // The key script lives just as long as the run. The text can be fetched after F10 has closed the
  // window, since the note itself lasts until the destructor.
  std::string Run(const std::string& script) {
    PkHeadless keys(script);
    PkNoteWindowRun(note);
    return PkNoteWindowTextFetch(note);
  }
  PkNoteWindow* note = nullptr;
};

TEST(NoteWindow, EditKeys) {
  struct Case {
    const char* before;
    const char* script;
    const char* after;
  };
  // In the Shift+Down case the caret goes behind 'a', the selection then reaches behind 'c' on the
  // next line, and Del takes out 'b', the line end and 'c', leaving "ad".
  const Case cases[] = {
      {"", "\"ab\" Enter \"c\" F10", "ab\r\nc"},
      {"ab\r\ncd", "Down Backspace F10", "abcd"},
      {"ab\r\ncd", "End Del F10", "abcd"},
      {"ab\r\ncd", "Right Enter F10", "a\r\nb\r\ncd"},
      {"abc", "Shift+Right*2 \"X\" F10", "Xc"},
      {"ab\r\ncd", "Right Shift+Down Del F10", "ad"},
      {"abc", "End Shift+Left Shift+Left Backspace F10", "a"},
      {"abc", "Shift+Right Right \"X\" F10", "abXc"},  // a plain move ends the selection
      {"abc", "\"X\" 0x001A F10", "abc"},
      {"abc", "\"X\" 0x001A 0x001A F10", "Xabc"},  // undo again puts it back
      {"abc", "\"X\" Alt+Backspace F10", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Note n(c.before);
    EXPECT_EQ(n.Run(c.script), c.after);
    EXPECT_FALSE(PkNoteWindowIsOpen(n.note));
  }
}

TEST(NoteWindow, AReplacementTakesTheSelectionsPlaceAndIsUndone) {
  Note n("one two");
  // With no F10 the run ends when the keys run out, so the window stays open and the selection is
  // there for the calls below.
  n.Run("Shift+Right*3");
  EXPECT_EQ(PkNoteWindowSelection(n.note), "one");
  EXPECT_FALSE(PkNoteWindowChanged(n.note));
  PkNoteWindowReplaceSelection(n.note, "1\r\n2", true);
  EXPECT_EQ(PkNoteWindowTextFetch(n.note), "1\r\n2 two");
  EXPECT_TRUE(PkNoteWindowChanged(n.note));
  int line = 0, column = 0;
  PkNoteWindowCaret(n.note, &line, &column);
  // Both count from 0: the caret stands behind the '2' on the second line.
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(PkNoteWindowUndo(n.note), 0);
  EXPECT_EQ(PkNoteWindowTextFetch(n.note), "one two");
  // Lowered by hand, so the last check shows that setting a text does not raise it.
  PkNoteWindowChangedSet(n.note, false);
  PkNoteWindowTextSet(n.note, "fresh");
  EXPECT_EQ(PkNoteWindowUndo(n.note), -1) << "a new text has nothing to undo";
  EXPECT_FALSE(PkNoteWindowChanged(n.note));
}

TEST(NoteWindow, ThePlaceMustFitTheScreen) {
  PkNoteBlock block;
  block.top = 1;
  block.bottom = 25;
  block.right = 79;
  // Bottom 25 is refused as off the screen; bottom 2, tried next, leaves no row between it and top
  // 1.
  EXPECT_EQ(PkNoteWindowCreate(block), nullptr);
  block.bottom = 2;
  EXPECT_EQ(PkNoteWindowCreate(block), nullptr);
}

}  // namespace notewindowtest
