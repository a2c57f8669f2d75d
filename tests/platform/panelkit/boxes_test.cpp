// Message boxes, menus, job boxes, key names and type-ahead lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/autofill.h"
#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace {

// Keys from a headless front end; the screen as it stood at each key read
// (the flush before the read shows a box). Installs itself.
struct ScreenAtKey : PkFrontEnd {
  ScreenAtKey(PkHeadless* keys, std::string* seen) : inner(keys), seen(seen) { PkFrontEndSet(this); }
  int32_t ReadKey() override {
    *seen = PkScreenDump();
    return inner->ReadKey();
  }
  PkHeadless* inner;
  std::string* seen;
};

int Ask(const std::string& script, const char* buttons) {
  PkHeadless keys(script);
  int answer = PkMessageBox({"Save the changes?"}, buttons, 0, kPkBoxQuestion, nullptr);
  EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
  return answer;
}

TEST(MessageBox, ButtonsAreChosenByKeysAndTheDefaultComesFromTheFirstByte) {
  struct Case {
    const char* script;
    const char* buttons;
    int expected;
  };
  const Case cases[] = {
      {"Enter", "\x01Yes,No", 1},           {"Enter", "\x02Yes,No", 2},
      {"Right Enter", "\x01Yes,No", 2},     {"Right Right Enter", "\x01Yes,No", 1},
      {"Left Enter", "\x01Yes,No", 2},      {"\"n\"", "\x01Yes,No", 2},
      {"Alt+C", " Continue,Cancel", 1},     {"Tab Enter", " Continue,Cancel", 2},
      {"Esc", "\x01Yes,No", 0},             {"Enter", nullptr, 1},
      {"\"x\" Enter", "\x09Yes,No", 1},  // an out-of-range default is the first button
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.script, c.buttons), c.expected) << c.script;
}

// Keys typed ahead of a question (marked '~') never answer it: the box
// throws them away when it opens and waits for a key typed after it shows.
// A box that only tells takes them as before, and keys typed after the box
// opened (unmarked) answer it as they always did.
TEST(MessageBox, AQuestionThrowsAwayWhatWasTypedAheadOfIt) {
  struct Case {
    const char* script;
    const char* buttons;
    int expected;
    size_t left;  // keys not read
  };
  const Case cases[] = {
      {"~\"yes\" \"n\"", "\x01Yes,No", 2, 0},   {"~Enter*2 Right Enter", "\x01Yes,No", 2, 0},
      {"~\"y\" Esc", "\x01Yes,No", 0, 0},         {"\"n\" ~\"y\"", "\x01Yes,No", 2, 1},
      {"~Enter \"x\"", nullptr, 1, 1},
  };
  for (const Case& c : cases) {
    PkHeadless keys(c.script);
    EXPECT_EQ(PkMessageBox({"Leave this screen without saving?"}, c.buttons, 0, kPkBoxQuestion, nullptr), c.expected)
        << c.script;
    EXPECT_EQ(keys.KeysLeft(), c.left) << c.script;
    EXPECT_FALSE(keys.Dry()) << c.script;
  }
  // Nothing typed after the box opened: it keeps waiting, as on a terminal.
  PkHeadless dry("~\"y\"");
  EXPECT_EQ(PkMessageBox({"Leave?"}, "\x01Yes,No", 0, kPkBoxQuestion, nullptr), 0);
  EXPECT_TRUE(dry.Dry());
  EXPECT_EQ(dry.KeysDiscarded(), 1u);
}

// Type-ahead a job took in while it ran goes too; a key the program put in
// front of the others itself stays and answers.
TEST(MessageBox, AQuestionKeepsTheKeysTheProgramQueuedAndDropsAJobsTypeAhead) {
  PkHeadless keys("~\"y\" \"n\"");
  PkMessagePump();
  EXPECT_EQ(PkMessageBox({"Leave?"}, "\x01Yes,No", 0, kPkBoxQuestion, nullptr), 2);
  EXPECT_EQ(keys.KeysLeft(), 0u);
  EXPECT_FALSE(keys.Dry());

  PkHeadless queued("~\"y\" \"n\"");
  PkMessagePump();
  PkKeyQueue(kPkKeyEnter);
  EXPECT_EQ(PkMessageBox({"Leave?"}, "\x01Yes,No", 0, kPkBoxQuestion, nullptr), 1);
  EXPECT_EQ(PkKeyRead(), 'n');
}

TEST(KeyScript, TypedAheadMarksAndTheirErrors) {
  std::vector<int32_t> keys;
  std::vector<bool> ahead;
  std::string error;
  ASSERT_TRUE(PkKeyScriptParse("Esc ~\"ab\" Enter ~F10*2", &keys, &error, &ahead)) << error;
  EXPECT_EQ(keys, (std::vector<int32_t>{kPkKeyEsc, 'a', 'b', kPkKeyEnter, kPkKeyF10, kPkKeyF10}));
  EXPECT_EQ(ahead, (std::vector<bool>{false, true, true, false, true, true}));
  for (const char* bad : {"~ Enter", "Enter ~", "~~Enter"}) {
    keys.clear();
    EXPECT_FALSE(PkKeyScriptParse(bad, &keys, &error)) << bad;
    EXPECT_NE(error.find('~'), std::string::npos) << error;
  }
}

// A list that leads with a name (as a message's last line may) keeps every
// letter of it; the first button is then the default.
TEST(MessageBox, AListWithoutADefaultByteKeepsItsFirstName) {
  struct Case {
    const char* script;
    const char* buttons;
    int expected;
    const char* shown;
  };
  const Case cases[] = {
      {"Enter", "Leave,Choose Company", 1, " Leave "},
      {"\"l\"", "Leave,Choose Company", 1, " Leave "},
      {"\"c\"", "Leave,Choose Company", 2, " Choose Company "},
      {"Enter", "\x02Leave,Choose Company", 2, " Leave "},
      {"Enter", " Leave,Choose Company", 1, " Leave "},
  };
  for (const Case& c : cases) {
    PkHeadless keys(c.script);
    std::string seen;
    ScreenAtKey peek(&keys, &seen);
    EXPECT_EQ(PkMessageBox({"Leave the program?"}, c.buttons, 0, kPkBoxQuestion, nullptr), c.expected) << c.script;
    EXPECT_NE(seen.find(c.shown), std::string::npos) << c.buttons << "\n" << seen;
    PkFrontEndSet(&keys);
  }
  EXPECT_EQ(PkButtonsWithDefault("Leave,Choose", 2), "\x02Leave,Choose");
  EXPECT_EQ(PkButtonsWithDefault(" Leave,Choose", 2), "\x02Leave,Choose");
  EXPECT_EQ(PkButtonsWithDefault("\x01Yes,No", 2), "\x02Yes,No");
  EXPECT_EQ(PkButtonsWithDefault("", 2), "");
  EXPECT_EQ(PkButtonsWithDefault(nullptr, 2), "");
}

TEST(MessageBox, TheBoxShowsItsLinesAndGoesAway) {
  PkHeadless keys;
  keys.FeedKeys({kPkKeyEnter});
  std::string during;
  ScreenAtKey peek(&keys, &during);
  PkMessageBox({"First line", "Second line"}, "\x01Yes,No", 0, kPkBoxQuestion, " Question ");
  EXPECT_NE(during.find("First line"), std::string::npos);
  EXPECT_NE(during.find(" Yes "), std::string::npos);
  EXPECT_NE(during.find(" Question "), std::string::npos);
  EXPECT_FALSE(PkScreenContains("First line"));
}

// A working box opened under keys typed ahead is shown only if the screen is
// looked at while it is open: then where it stood, under what came after it.
TEST(WorkingBox, UnderKeysTypedAheadItIsShownOnlyWhenTheScreenIs) {
  PkHeadless keys;
  keys.FeedKeys({kPkKeyEnter, kPkKeyEnter});
  const std::string before = PkScreenDump();
  int w = PkWorkingOpen("RSNoSuchText");
  ASSERT_GT(w, 0);
  EXPECT_EQ(PkWorkingClose(w), 0);
  EXPECT_EQ(PkScreenDump(), before);

  w = PkWorkingOpen("RSNoSuchText");
  std::string during;
  ScreenAtKey peek(&keys, &during);
  PkMessageBox({"Posting stopped here and there"}, "\x01OK", 0, kPkBoxQuestion, nullptr);
  const size_t working = during.find("Working");  // the rest lies under the message
  const size_t message = during.find("Posting stopped here and there");
  ASSERT_NE(working, std::string::npos) << during;
  ASSERT_NE(message, std::string::npos) << "the box opened later lies on top\n" << during;
  EXPECT_TRUE(PkScreenContains("Working..."));
  EXPECT_EQ(PkWorkingClose(w), 0);
  EXPECT_FALSE(PkScreenContains("Working..."));
}

// A list of exactly count lines (no null after them) is read no further
// than its count, which the sanitizer build checks; a null line ends a list
// early.
TEST(MessageBox, AScreenShowsItsCountOfLinesOrUpToANullLine) {
  struct Case {
    std::vector<const char*> lines;
    int count;
    const char* shown;
    const char* hidden;
  };
  const Case cases[] = {
      {{"First line", "Second line"}, 2, "Second line", nullptr},
      {{"First line", "Second line"}, 1, "First line", "Second line"},
      {{"First line", nullptr, "Third line"}, 3, "First line", "Third line"},
  };
  for (const Case& c : cases) {
    PkHeadless keys;
    keys.FeedKeys({kPkKeyEnter});
    std::string during;
    ScreenAtKey peek(&keys, &during);
    // On the heap at its exact size, so that a read past it is caught.
    auto list = std::make_unique<const char*[]>(c.lines.size());
    std::copy(c.lines.begin(), c.lines.end(), list.get());
    EXPECT_EQ(PkMessageScreen(list.get(), c.count, 0, kPkBoxPlain, false, nullptr), 1);
    EXPECT_NE(during.find(c.shown), std::string::npos) << c.shown;
    if (c.hidden) {
      EXPECT_EQ(during.find(c.hidden), std::string::npos) << c.hidden;
    }
  }
}

// The form that answers in the system's codes: each button set, the default
// button from the flags, and what Esc gives.
TEST(MessageBox, AnswerCodesOfTheButtonSets) {
  struct Case {
    unsigned flags;
    const char* script;
    int answer;
  };
  const Case cases[] = {
      {kPkFlagsOk, "Enter", kPkAnswerOk},
      {kPkFlagsOk, "Esc", kPkAnswerOk},
      {kPkFlagsOkCancel, "Right Enter", kPkAnswerCancel},
      {kPkFlagsOkCancel, "Esc", kPkAnswerCancel},
      {kPkFlagsAbortRetryIgnore, "\"r\"", kPkAnswerRetry},
      {kPkFlagsAbortRetryIgnore, "\"i\"", kPkAnswerIgnore},
      {kPkFlagsAbortRetryIgnore, "Esc", kPkAnswerAbort},
      {kPkFlagsYesNoCancel, "Enter", kPkAnswerYes},
      {kPkFlagsYesNoCancel | kPkFlagsDefaultThird, "Enter", kPkAnswerCancel},
      {kPkFlagsYesNoCancel, "Esc", kPkAnswerCancel},
      {kPkFlagsYesNo | kPkFlagsIconQuestion, "\"y\"", kPkAnswerYes},
      {kPkFlagsYesNo | kPkFlagsDefaultSecond, "Enter", kPkAnswerNo},
      {kPkFlagsYesNo, "Esc", kPkAnswerNo},
      {kPkFlagsRetryCancel, "Enter", kPkAnswerRetry},
      {kPkFlagsRetryCancel, "\"c\"", kPkAnswerCancel},
      {0xE, "Enter", kPkAnswerOk},  // an unknown set shows OK
  };
  for (const Case& c : cases) {
    PkHeadless keys(c.script);
    EXPECT_EQ(PkMessageBoxAnswer(nullptr, "Replace the file?\nIt holds 12 records.", " Vantrel ", c.flags, 0),
              c.answer)
        << std::hex << c.flags << " " << c.script;
    EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
  }
  // Running dry ends a box without Cancel too.
  PkHeadless dry;
  EXPECT_EQ(PkMessageBoxAnswer(nullptr, "Go on?", nullptr, kPkFlagsYesNo, 0), kPkAnswerNo);
}

TEST(MessageBox, EveryLineOfTheTextShowsAndALongPathKeepsItsFileName) {
  PkHeadless keys;
  keys.FeedKeys({kPkKeyEnter});
  std::string seen;
  ScreenAtKey peek(&keys, &seen);
  std::string path = "/srv/" + std::string(90, 'd') + "/BOOKS/ZORACCT.DB";
  PkMessageBoxAnswer(nullptr, ("First line\r\nSecond line\n" + path).c_str(), " Question ", kPkFlagsYesNo, 0);
  EXPECT_NE(seen.find("First line"), std::string::npos) << seen;
  EXPECT_NE(seen.find("Second line"), std::string::npos) << seen;
  EXPECT_NE(seen.find(".../BOOKS/ZORACCT.DB"), std::string::npos) << seen;
  EXPECT_NE(seen.find(" Yes "), std::string::npos) << seen;
  EXPECT_NE(seen.find(" No "), std::string::npos) << seen;
}

TEST(MessageBox, ALongSentenceWrapsBetweenWordsAndKeepsEveryWord) {
  PkHeadless keys;
  keys.FeedKeys({kPkKeyEnter});
  std::string seen;
  ScreenAtKey peek(&keys, &seen);
  const std::string text =
      "This feature will run only when the 'Update online general ledger' feature is enabled, and not before.";
  PkMessageBoxAnswer(nullptr, text.c_str(), " Vantrel ", kPkFlagsOk, 0);
  for (const char* part : {"This feature will run", "'Update online general ledger'", "and not before."})
    EXPECT_NE(seen.find(part), std::string::npos) << part << "\n" << seen;
  EXPECT_EQ(seen.find("..."), std::string::npos) << seen;
}

TEST(Menu, ArrowsLettersAndEsc) {
  const std::vector<std::string> items = {"Open", "Save", "Print", "Quit"};
  struct Case {
    const char* script;
    int start, expected;
  };
  const Case cases[] = {{"Enter", 1, 1}, {"Down Down Enter", 1, 3}, {"End Enter", 1, 4},
                        {"Up Enter", 3, 2}, {"\"q\" Enter", 1, 4}, {"Esc", 1, 0}};
  for (const Case& c : cases) {
    PkHeadless keys(c.script);
    EXPECT_EQ(PkMenu(" File ", items, c.start), c.expected) << c.script;
  }
}

TEST(JobBoxes, CountingAndProgressShowTheirState) {
  PkHeadless keys;
  int h = PkCountOpen("Records", 200);
  ASSERT_GT(h, 0);
  PkCountStep(h, 50);
  EXPECT_TRUE(PkScreenContains("50 of 200"));
  EXPECT_TRUE(PkScreenContains("Records"));  // a name without a text shows itself
  EXPECT_EQ(PkCountClose(h), 0);
  EXPECT_FALSE(PkScreenContains("50 of 200"));
  EXPECT_EQ(PkCountClose(h), -1);

  int p = PkProgressOpen(nullptr, true);
  PkProgressRange(p, 0, 10);
  PkProgressText(p, 0, "Verifying the ledger");
  EXPECT_EQ(PkProgressText(p, 2, "no such line"), -1);
  EXPECT_EQ(PkProgressStep(p), 0);
  EXPECT_EQ(PkProgressStep(p), 1);
  EXPECT_TRUE(PkScreenContains("Verifying the ledger"));
  // Esc pressed while the job runs stays queued for the job to read.
  keys.FeedKeys({kPkKeyEsc});
  PkMessagePump();
  EXPECT_TRUE(PkKeyPending());
  EXPECT_EQ(PkKeyRead(), kPkKeyEsc);
  // Keys typed during several steps are read in the order typed.
  keys.FeedKeys({'5', '0', kPkKeyF10});
  for (int i = 0; i < 3; ++i) PkMessagePump();
  EXPECT_EQ(PkKeyRead(), '5');
  EXPECT_EQ(PkKeyRead(), '0');
  EXPECT_EQ(PkKeyRead(), kPkKeyF10);
  PkProgressClose(p);
  int w = PkWorkingOpen("RSNoSuchText");
  EXPECT_TRUE(PkScreenContains("Working..."));
  PkWorkingClose(w);
}

TEST(KeyNames, RoundTripEveryKeyTheScreensUse) {
  std::vector<int32_t> codes = {kPkKeyEnter, kPkKeyEsc,   kPkKeyTab,    kPkKeyShiftTab, kPkKeyBackspace,
                                kPkKeyUp,    kPkKeyDown,  kPkKeyLeft,   kPkKeyRight,    kPkKeyHome,
                                kPkKeyEnd,   kPkKeyPgUp,  kPkKeyPgDn,   kPkKeyIns,      kPkKeyDel,
                                kPkKeyCtrlHome, kPkKeyCtrlEnd};
  for (int i = 0; i < 10; ++i) {
    codes.push_back(kPkKeyF1 + (i << 8));
    codes.push_back(kPkKeyShiftF1 + (i << 8));
  }
  for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(PkAltKey(c));
  for (char c = '0'; c <= '9'; ++c) codes.push_back(PkAltKey(c));
  for (int32_t code : codes) EXPECT_EQ(PkKeyFromName(PkKeyName(code)), code) << PkKeyName(code);
  EXPECT_EQ(PkAltKey('u'), 0x1600);
  EXPECT_EQ(PkAltKey('1'), 0x7800);
  EXPECT_EQ(PkAltKey('9'), -0x8000);  // sign-extended 0x8000
  EXPECT_EQ(PkAltKey('0'), 0x8100 - 0x10000);
  EXPECT_EQ(PkKeyName(kPkKeyShiftF10), "Shift+F10");
}

// A lookup over a fixed list of codes.
class CodeLookup : public AutoFill {
 public:
  bool FindOpen(const char* const text) override {
    typed_ = text;
    open_ = true;
    return true;
  }
  bool FindClose() override {
    open_ = false;
    return true;
  }
  bool FindFirst(Item& item) override {
    at_ = 0;
    return Next(item);
  }
  bool FindNext(Item& item) override { return Next(item); }
  bool open_ = false;

 private:
  bool Next(Item& item) {
    for (; at_ < codes_.size(); ++at_) {
      if (codes_[at_].compare(0, typed_.size(), typed_) == 0) {
        item.text1 = codes_[at_].c_str();
        item.text2 = nullptr;
        ++at_;
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> codes_ = {"ACME", "ADAMS", "BAKER", "ADLER"};
  std::string typed_;
  size_t at_ = 0;
};

// Field 1 of the table: a code with the lookup, on row 1.
void CodeField(FieldTableEntry* table, AutoFill* lookup) {
  table[0].number = 1;
  table[0].row = 1;
  table[0].column = 2;
  snprintf(table[0].format, sizeof table[0].format, "%%-10sC");
  table[0].lookup = lookup;
}

TEST(TypeAhead, TheDropDownFillsWhileTypingAndEnterTakesTheRow) {
  CodeLookup lookup;
  FieldTableEntry table[3] = {};
  CodeField(table, &lookup);
  table[1].number = 2;
  table[1].row = 2;
  table[1].column = 2;
  snprintf(table[1].format, sizeof table[1].format, "%%-10s");
  TagForm form{};
  PkSessionStart(&form);
  PkTemplateLoad(&form, table, 1);
  PkWindowOpen(&form.window, 2, 2, 12, 40, kPkFrameSingle, 0, 32, nullptr);
  PkKeyBind(&form.keys, kPkKeyF10, [](TagForm*) -> int32_t { return kPkEnd; });
  PkHeadless keys("\"ad\" Down Down Enter \"x\" F10");
  PkFormRun(&form);
  EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
  EXPECT_EQ(PkFieldText(table, 1), "ADLER");
  EXPECT_EQ(PkFieldText(table, 2), "x");
  EXPECT_FALSE(lookup.open_);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
}

// A key that opens a list of its own finds the type-ahead list gone: it
// would stay drawn under the new one.
TEST(TypeAhead, AKeysRoutineFindsTheDropDownClosed) {
  CodeLookup lookup;
  FieldTableEntry table[2] = {};
  CodeField(table, &lookup);
  TagForm form{};
  PkSessionStart(&form);
  PkTemplateLoad(&form, table, 1);
  PkWindowOpen(&form.window, 2, 2, 12, 40, kPkFrameSingle, 0, 32, nullptr);
  static bool dropShownAtF5;
  PkKeyBind(&form.keys, kPkKeyF5, [](TagForm*) -> int32_t {
    PkScreenFlush();
    dropShownAtF5 = PkScreenContains("ADLER");
    return kPkEnd;
  });
  PkHeadless keys("\"ad\" F5");
  std::string seen;
  ScreenAtKey at(&keys, &seen);
  PkFormRun(&form);
  EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
  EXPECT_NE(seen.find("ADLER"), std::string::npos) << seen;  // up when F5 was pressed
  EXPECT_FALSE(dropShownAtF5);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
}

}  // namespace
