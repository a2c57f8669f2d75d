// A screen's state lives in its controller, which its routines reach from the
// form they receive, also while another form of the same screen runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace {

// A screen with one text field: F10 records the field's text in the screen's
// own state and ends; F9 runs a second copy of the screen over the first.
struct NoteScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[2]{};
  std::string saved;
  int saves = 0;
  std::string nestedSaved;  // what the copy started by F9 saved
};

struct OtherScreen : PkFormController {};

int RunNoteScreen(NoteScreen* screen, int top);

int32_t NoteSave(TagForm* form) {
  NoteScreen* screen = PkController<NoteScreen>(form);
  if (!screen) return kPkStay;
  screen->saved = PkFieldText(screen->fields, 1);
  ++screen->saves;
  return kPkEnd;
}

int32_t NoteNested(TagForm* form) {
  NoteScreen* outer = PkController<NoteScreen>(form);
  if (!outer) return kPkStay;
  NoteScreen inner;
  RunNoteScreen(&inner, 12);
  outer->nestedSaved = inner.saved;
  return kPkGoOn;
}

int RunNoteScreen(NoteScreen* screen, int top) {
  screen->form.controller = screen;
  FieldTableEntry& note = screen->fields[0];
  note.number = 1;
  note.row = 1;
  note.column = 2;
  std::snprintf(note.format, sizeof note.format, "%%-20s");
  PkSessionStart(&screen->form);
  PkTemplateLoad(&screen->form, screen->fields, 1);
  PkWindowOpen(&screen->form.window, top, 10, top + 4, 60, kPkFrameSingle, 0, 32, " Note ");
  PkKeyBind(&screen->form.keys, kPkKeyF10, NoteSave);
  PkKeyBind(&screen->form.keys, kPkKeyF9, NoteNested);
  int32_t last = PkFormRun(&screen->form);
  PkWindowClose(&screen->form.window);
  PkSessionEnd(&screen->form);
  return last;
}

// Runs the screen on the key script, which it must use up.
void RunOnKeys(NoteScreen* screen, const std::string& script) {
  PkHeadless keys;
  ASSERT_TRUE(keys.Feed(script)) << keys.Error();
  RunNoteScreen(screen, 2);
  EXPECT_EQ(keys.KeysLeft(), 0u);
}

TEST(FormController, ARoutineReachesItsScreenFromTheForm) {
  NoteScreen screen;
  RunOnKeys(&screen, "\"first note\" F10");
  EXPECT_EQ(screen.saved, "first note");
  EXPECT_EQ(screen.saves, 1);

  EXPECT_EQ(PkController<NoteScreen>(&screen.form), &screen);
  EXPECT_EQ(PkController<OtherScreen>(&screen.form), nullptr) << "a controller of another type is not handed out";
  TagForm bare{};
  EXPECT_EQ(PkController<NoteScreen>(&bare), nullptr);
  EXPECT_EQ(PkController<NoteScreen>(nullptr), nullptr);
}

TEST(FormController, TwoFormsOfOneScreenKeepTheirOwnState) {
  // The outer form takes its text, F9 opens the inner one over it, which
  // saves and ends; the outer form's F10 then saves its own text.
  NoteScreen outer;
  RunOnKeys(&outer, "\"outer\" F9 \"inner\" F10 F10");
  EXPECT_EQ(outer.nestedSaved, "inner");
  EXPECT_EQ(outer.saved, "outer") << "the inner form's save went to the outer screen";
  EXPECT_EQ(outer.saves, 1);
}

}  // namespace
