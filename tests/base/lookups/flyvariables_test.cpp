// The form variable lists over a variables dictionary of the test's own, its
// variables typed on the variables dictionary screen: the code handed to the
// form, the group questions, which file is listed, and the keys that change
// how a variable prints.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "../../trans/docs/doc_keys.h"
#include "basefiles.h"
#include "core/filehandle.h"
#include "fieldtypist.h"
#include "lookups/flyvariables.h"
#include "settings/varsfile_screen.h"
#include "lookupfolder.h"

namespace flyvariablestest {

namespace fs = std::filesystem;

// Starts from a zeroed row and copies at most one byte less than the code field holds, so a long
// code still ends in a zero. Whatever isn't set here, such as the date format, the description and
// the width flag, stays zero.
VarRow Var(const char* code, int group, int field, int type = 2, int width = 10) {
  VarRow v{};
  std::strncpy(v.code, code, sizeof v.code - 1);
  v.group = int16_t(group);
  v.fieldNumber = int16_t(field);
  v.type = int16_t(type);
  v.printWidth = int16_t(width);
  v.justify = 'L';
  v.wordsOrFigures = 'N';
  return v;
}

// The choices behind the group question live outside the fixture, so they are reset both before
// and after a test; without that, an answer given in one test would be offered in the next.
class Variables : public lookuptest::NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the folder is used.
    if (HasFatalFailure()) return;
    FlyVariablesReset();
    base_ = dir_ + "/base";
    fs::create_directory(base_);
  }
  // The fault goes first, so that one a test left armed can't strike the file work of the base's
  // clean-up.
  void TearDown() override {
    NxFaultClear();
    FlyVariablesReset();
    NewCompany::TearDown();
  }
  std::string CompanyFile() const { return dir_ + "/WZORVAR.DB"; }
  // The company's own dictionary with these variables typed on its screen.
  void CompanyVars(std::initializer_list<VarRow> vars) {
    // Stays raw: no program run makes a company its own (empty) copy.
    basefiles::Create(kVariableFile, dir_);
    // Typed one after another into the file just created, which by then is the dictionary the
    // screen opens.
    for (const VarRow& v : vars) Typed(v);
  }
  // A new variable typed on the variables dictionary screen (the company's
  // copy when it has one, else the program's) and saved with F10.
  static void Typed(const VarRow& v) {
    // Each entry ends in Enter, which leaves the field once its number is typed.
    auto number = [](int n) { return dockeys::Typed(std::to_string(n)) + " Enter"; };
    // A zero letter is typed as a blank, since a zero byte would otherwise land inside the key
    // script.
    auto letter = [](char c) { return std::string("\"") + (c ? c : ' ') + "\" Enter"; };
    // Keys are paired with the number of the screen field they belong to. The description is not
    // among them, so a variable typed here starts without one and the F9 tests can tell what the
    // list itself wrote.
    fieldtypist::Typist keys({{1, std::string("\"") + v.code + "\" Enter"},
                              {2, number(v.group)},
                              {3, number(v.fieldNumber)},
                              {4, letter(v.justify)},
                              {5, letter(v.wordsOrFigures)},
                              {7, number(v.printWidth)},
                              {10, number(v.dateFormat)},
                              {11, number(v.type)},
                              {12, number(v.widthFollowsDescription)}},
                             "F10 Esc");
    // The typist must exist before the screen runs, as the screen takes its keys from it. Missed
    // fields fail here, with the whole session printed, and not later as a puzzling value on file.
    EXPECT_EQ(EditVarsFile(), 0);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
  }
  // The stored code without the blanks that pad it.
  static std::string Code(const char* stored) {
    // The length is bounded by the field because a full code may have no ending zero. For a code
    // of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty
    // string.
    std::string c(stored, strnlen(stored, sizeof(TagVariable::code)));
    return c.substr(0, c.find_last_not_of(' ') + 1);
  }
  // Reads the file's records directly and not through the list, so it shows what was really
  // written. The first record with the code wins; a miss fails the test but hands back a zeroed
  // row, letting the caller's comparisons run on.
  VarRow OnFile(const char* code) {
    for (const std::string& r : basefiles::Records(CompanyFile(), kVarRecordSize))
      if (Code(r.c_str()) == code) {
        VarRow v{};
        std::memcpy(&v, r.data(), kVarRecordSize);
        return v;
      }
    ADD_FAILURE() << code << " not on file";
    return VarRow{};
  }
  // The list of one group with handle -1, keys from the script.
  int List(int group, const std::string& script) {
    // Kept in a member so that a test can still ask what was on screen after the list has closed.
    recorder_ = std::make_unique<ScreenRecorder>(script);
    // Cleared so that a choice left by an earlier call can't pass for this one's.
    std::memset(chosen_, 0, sizeof chosen_);
    return FlyVariables(group, -1, chosen_, 4, 2, 10, 76);
  }
  // Runs the group question followed by the list. The result comes back as 1 with a code and 0
  // when either of them was left.
  std::string GetCode(const std::string& script, int* result = nullptr) {
    recorder_ = std::make_unique<ScreenRecorder>(script);
    char out[300];
    // Filled with 'x' so that the empty strings expected after a cancel can only come from the
    // function writing its own ending.
    std::memset(out, 'x', sizeof out);
    int r = FlyVariablesGetCode(4, 2, 10, 76, out);
    if (result) *result = r;
    return out;
  }

  // Stands in for the program's data folder; it matters only once a test passes it to PathsSet.
  std::string base_;
  char chosen_[kVarRecordSize] = {};
  std::unique_ptr<ScreenRecorder> recorder_;
};

// The print width counts the braces. DATE at width 10 becomes a brace, four letters, four dots and
// a brace, ten characters in all. A code too long for its width is printed whole, so INVOICENO at
// width 8 gives eleven characters. For the width of 1000 the expected text is 5 + (kVarCodeOutSize
// - 7) + 1 characters, one less than the buffer, which leaves room for the ending zero.
TEST_F(Variables, CodeIsPaddedToItsPrintWidthAndAlwaysClosed) {
  CompanyVars({Var("DATE", 3, 1, 12, 10), Var("INVOICENO", 3, 2, 2, 8), Var("AB", 3, 3, 2, 4), Var("ABC", 3, 4, 2, 4),
               Var("XY", 3, 5, 2, 0), Var("WIDE", 3, 6, 2, 1000)});
  struct Case {
    const char* keys;
    std::string code;
  };
  // The first Enter answers the group question, each Down moves one variable on in field number
  // order, and the last Enter takes the row.
  const Case cases[] = {
      {"Enter Enter", "{DATE....}"},
      {"Enter Down Enter", "{INVOICENO}"},  // nine characters in a width of 8
      {"Enter Down Down Enter", "{AB}"},    // exactly fits
      {"Enter Down Down Down Enter", "{ABC}"},
      {"Enter Down Down Down Down Enter", "{XY}"},  // no width at all
      {"Enter Down Down Down Down Down Enter", "{WIDE" + std::string(kVarCodeOutSize - 7, '.') + "}"},  // cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Set again for each case, so that the question starts on its first option whatever the case
    // before did.
    FlyVariablesSetType(1);  // option 1 of category 1: group 3
    int result = -1;
    EXPECT_EQ(GetCode(c.keys, &result), c.code);
    EXPECT_EQ(result, 1);
  }
  // Looks at the recorder of the last case, since every GetCode call puts a new one in place.
  EXPECT_TRUE(recorder_->Saw("Product Variables")) << recorder_->All();
}

// The calls build on each other: each question opens on the answer the one before it left, so
// moving or removing a call changes what the later key scripts reach.
TEST_F(Variables, CategoryQuestionDecidesTheGroupOrShowsNothing) {
  CompanyVars({Var("GENERAL", 1, 1), Var("STMT", 4, 1), Var("AGING", 10, 1)});
  int result = -1;
  // Categories without a question end at once, with an empty code and result 0, and no key is ever
  // waited for.
  for (int category : {0, 8, -3}) {
    SCOPED_TRACE(category);
    FlyVariablesSetType(category);
    EXPECT_EQ(GetCode("Enter Enter", &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(recorder_->Waits(), 0u) << "no question and no list";
  }
  FlyVariablesSetType(3);  // statements: 4, 2, 9, 10, 1 and cancel
  // Three steps right from option 1 reach option 4, which stands for group 10, where AGING is.
  EXPECT_EQ(GetCode("Right Right Right Enter Enter"), "{AGING...}");
  EXPECT_TRUE(recorder_->SawMessage(1153));
  // What is remembered is the option's place, counted from 1 and filed under the category, not the
  // group: 4 here, though the group is 10.
  EXPECT_EQ(FlyVariablesStateGet().choice[3], 4);
  EXPECT_EQ(GetCode("Enter Enter"), "{AGING...}") << "the answer is offered again";
  // One step on from the remembered option 4 is option 5, group 1; the next call's single step
  // then reaches the cancel option.
  EXPECT_EQ(GetCode("Right Enter Enter"), "{GENERAL.}");
  EXPECT_EQ(GetCode("Right Enter", &result), "") << "cancel";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GetCode("Esc", &result), "");
  EXPECT_EQ(result, 0);
  // Esc stores 0, which is no option, and the next question falls back to the first one, group 4.
  EXPECT_EQ(FlyVariablesStateGet().choice[3], 0);
  EXPECT_EQ(GetCode("Enter Enter"), "{STMT....}") << "after Esc the first option is offered";
  EXPECT_EQ(GetCode("Enter Esc", &result), "") << "the list left";
  EXPECT_EQ(result, 0);
  FlyVariablesSetType(3);
  EXPECT_EQ(FlyVariablesStateGet().choice[3], 1) << "a new screen starts on option 1";
}

// Goes through three states in turn: only the program's dictionary, both, and neither. The
// variables have different codes in the same group, so the code chosen tells which file was
// listed.
TEST_F(Variables, CompanyDictionaryBeforeTheProgramOne) {
  basefiles::CopyResources(base_);
  basefiles::Create(kVariableFile, base_);
  // Has to come before the typing, because the screen saves into whichever dictionary these paths
  // lead to.
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), base_.c_str()), 0);
  Typed(Var("PROGVAR", 1, 1));  // into the program's, the company having none

  ASSERT_EQ(List(1, "Enter"), 1);
  EXPECT_EQ(Code(chosen_), "PROGVAR") << "no company dictionary: the program's";

  CompanyVars({Var("COMPVAR", 1, 1)});
  ASSERT_EQ(List(1, "Enter"), 1);
  EXPECT_EQ(Code(chosen_), "COMPVAR");
  // The company's dictionary replaces the program's; the two are not merged into one list.
  EXPECT_FALSE(recorder_->Saw("PROGVAR"));

  ASSERT_EQ(NxDelete(CompanyFile().c_str()), 0);
  ASSERT_EQ(NxDelete((base_ + "/WZORVAR.DB").c_str()), 0);
  EXPECT_EQ(List(1, "Enter"), 0) << "neither: reported, nothing shown";
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "WZORVAR.DB"));
}

// The variables of the two groups are typed alternately, so a list that ran on in file order would
// show a row of the wrong group.
TEST_F(Variables, ListShowsOneGroupAndPutsTheCallersHandleBack) {
  CompanyVars({Var("G1A", 1, 1), Var("G2A", 2, 1), Var("G1B", 1, 2), Var("G2B", 2, 2)});
  FileHandle h;
  ASSERT_EQ(h.OpenPath(CompanyFile().c_str()), 0);
  // Gives the handle a default path of its own, 1, which the list must restore after using the
  // file its own way.
  ASSERT_EQ(NxSetDefaults(h.get(), 1, -1), 0);
  // Four steps right bring the fifth column into view; two Downs on a group of two try to go one
  // row too far.
  recorder_ = std::make_unique<ScreenRecorder>("Right Right Right Right Down Down Enter");
  ASSERT_EQ(FlyVariables(2, h.get(), chosen_, 4, 2, 10, 76), 1);
  EXPECT_EQ(Code(chosen_), "G2B") << "moving past the group's last stays on it";
  EXPECT_FALSE(recorder_->Saw("G1A"));
  EXPECT_TRUE(recorder_->Saw("Date Text")) << "the fifth column, once the list is moved sideways";
  int16_t path = -1, lock = -1;
  NxGetDefaults(h.get(), &path, &lock);
  EXPECT_EQ(path, 1);
  VarRow now{};
  uint32_t at = 0;
  // Asks the handle for its position and reads the record there, which proves where it stands
  // without relying on the chosen_ buffer.
  ASSERT_EQ(NxPosition(nx::kOpGetPosition, h.get(), &at), 0);
  ASSERT_EQ(NxRead(nx::kOpGetDirect, h.get(), &at, &now, kVarRecordSize), 0);
  EXPECT_EQ(Code(now.code), "G2B") << "the handle stands on the chosen variable";
}

// Each case: a variable, the keys pressed on it in its list, and what is on
// file afterwards.
TEST_F(Variables, KeysChangeHowTheVariablePrints) {
  struct Case {
    const char* name;
    VarRow var;
    const char* keys;
    char justify;
    char words;
    int width;
    int dateFormat;
  };
  // Changes a copy of the row, so each case below states only the fields its key depends on.
  auto with = [](VarRow v, char j, char w, int fmt = 0, int16_t follows = 0) {
    v.justify = j;
    v.wordsOrFigures = w;
    v.dateFormat = int16_t(fmt);
    v.widthFollowsDescription = follows;
    return v;
  };
  // Expected steps: F7 takes L to C, R to N and a blank to L, and four presses return to the
  // start. F8 takes an amount through N, W, F and back to N, but sets a date to blank. Shift+F4
  // moves to the next date format, from 9 or none to 1, and sets the width that goes with it, so 2
  // becomes 3 with width 14. F9 changes the width only when the flag is set and F10 saves: "AB"
  // gives 3, and "Net amount" gives 10 with its trailing blanks not counted.
  const Case cases[] = {
      {"F7 once from L", with(Var("J", 1, 1), 'L', 'N'), "F7", 'C', 'N', 10, 0},
      {"F7 once from R", with(Var("J", 1, 1), 'R', 'N'), "F7", 'N', 'N', 10, 0},
      {"F7 once from blank", with(Var("J", 1, 1), ' ', 'N'), "F7", 'L', 'N', 10, 0},
      {"F7 four times from L", with(Var("J", 1, 1), 'L', 'N'), "F7 F7 F7 F7", 'L', 'N', 10, 0},
      {"F7 four times from C", with(Var("J", 1, 1), 'C', 'N'), "F7 F7 F7 F7", 'C', 'N', 10, 0},
      {"F7 four times from R", with(Var("J", 1, 1), 'R', 'N'), "F7 F7 F7 F7", 'R', 'N', 10, 0},
      {"F7 four times from N", with(Var("J", 1, 1), 'N', 'N'), "F7 F7 F7 F7", 'N', 'N', 10, 0},
      {"F8 on an amount", with(Var("A", 1, 1, 10), 'L', 'N'), "F8", 'L', 'W', 10, 0},
      {"F8 twice on an amount", with(Var("A", 1, 1, 10), 'L', 'N'), "F8 F8", 'L', 'F', 10, 0},
      {"F8 thrice on an amount", with(Var("A", 1, 1, 10), 'L', 'N'), "F8 F8 F8", 'L', 'N', 10, 0},
      {"F8 on a date", with(Var("D", 1, 1, 3), 'L', 'W'), "F8", 'L', ' ', 10, 0},
      {"Shift+F4 from 9", with(Var("D", 1, 1, 12), 'L', ' ', 9), "Shift+F4", 'L', ' ', 8, 1},
      {"Shift+F4 from none", with(Var("D", 1, 1, 3), 'L', ' ', 0), "Shift+F4", 'L', ' ', 8, 1},
      {"Shift+F4 from 2", with(Var("D", 1, 1, 3), 'L', ' ', 2), "Shift+F4", 'L', ' ', 14, 3},
      {"Shift+F4 on text", with(Var("T", 1, 1, 2), 'L', 'N', 4), "Shift+F4", 'L', 'N', 10, 4},
      {"F9 with the width flag", with(Var("S", 1, 1), 'L', 'N', 0, 1), "F9 \"Net amount  \" F10", 'L', 'N', 10, 0},
      {"F9 short, with the flag", with(Var("S", 1, 1), 'L', 'N', 0, 1), "F9 \"AB\" F10", 'L', 'N', 3, 0},
      {"F9 without the flag", with(Var("S", 1, 1, 2, 25), 'L', 'N', 0, 0), "F9 \"AB\" F10", 'L', 'N', 25, 0},
      {"F9 left with Esc", with(Var("S", 1, 1), 'L', 'N', 0, 1), "F9 \"AB\" Esc", 'L', 'N', 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases reuse the same codes, so the file is made afresh; otherwise OnFile could return an
    // earlier case's variable.
    if (NxExists(CompanyFile().c_str()) == nx::kOk) {
      ASSERT_EQ(NxDelete(CompanyFile().c_str()), 0);
    }
    CompanyVars({c.var});
    // The list is left with Esc and returns 0, yet the change must be on file: a key writes when
    // it is pressed, not when a row is chosen.
    EXPECT_EQ(List(1, std::string(c.keys) + " Esc"), 0);
    const VarRow after = OnFile(c.var.code);
    EXPECT_EQ(after.justify, c.justify);
    EXPECT_EQ(after.wordsOrFigures, c.words);
    EXPECT_EQ(after.printWidth, c.width);
    EXPECT_EQ(after.dateFormat, c.dateFormat);
    EXPECT_TRUE(corefiles::Reports().empty());
  }
  // The description went in whole; the date sample shows in its column.
  EXPECT_STREQ(OnFile("S").description, "");
  NxDelete(CompanyFile().c_str());
  VarRow d = Var("D", 1, 1, 12);
  // Format 2 shows as MM/DD/YYYY at first, and Shift+F4 then makes it 3, whose sample is the one
  // with the month's name. The four steps right bring that column into view.
  d.dateFormat = 2;
  CompanyVars({d, Var("S", 1, 2)});
  EXPECT_EQ(List(1, "Right Right Right Right Shift+F4 Down F9 \"Net amount\" F10 Esc"), 0);
  EXPECT_STREQ(OnFile("S").description, "Net amount");
  EXPECT_TRUE(recorder_->Saw("MM/DD/YYYY")) << "the format on file before the key";
  EXPECT_TRUE(recorder_->Saw("Jan. 01, 1993")) << recorder_->All();
}

// The first F8 turns W into a blank and writes. The next two find the blank already there and must
// not write, which the fault armed for the second write would reveal.
TEST_F(Variables, WordsKeyOnADateWritesOnlyWhenItChangesSomething) {
  VarRow d = Var("D", 1, 1, 3);
  d.wordsOrFigures = 'W';
  CompanyVars({d});
  // A second write on the file would fail and be reported.
  ASSERT_EQ(NxFaultSet("WZORVAR.DB", nx::kFaultWrite, 2, 80), 0);
  EXPECT_EQ(List(1, "F8 F8 F8 Esc"), 0);
  EXPECT_EQ(OnFile("D").wordsOrFigures, ' ');
  EXPECT_TRUE(corefiles::Reports().empty());
}

// The variable is a date in every group, so only the group decides whether the key works: format 1
// becomes 2 in groups 1, 4, 5 and 9 and stays 1 in the others. The key's hint on the first screen
// has to agree.
TEST_F(Variables, DateFormatKeyOnlyInTheDateGroups) {
  for (int group : {1, 2, 4, 5, 6, 9, 14}) {
    SCOPED_TRACE(group);
    if (NxExists(CompanyFile().c_str()) == nx::kOk) {
      ASSERT_EQ(NxDelete(CompanyFile().c_str()), 0);
    }
    VarRow d = Var("D", group, 1, 12);
    d.dateFormat = 1;
    CompanyVars({d});
    EXPECT_EQ(List(group, "Shift+F4 Esc"), 0);
    const bool bound = group == 1 || group == 4 || group == 5 || group == 9;
    EXPECT_EQ(OnFile("D").dateFormat, bound ? 2 : 1);
    EXPECT_EQ(recorder_->Seen().at(0).find("F4 Format") != std::string::npos, bound) << recorder_->Seen().at(0);
  }
}

TEST_F(Variables, FailedWriteIsReportedAndTheListGoesOn) {
  CompanyVars({Var("J", 1, 1)});
  // Armed after the variable is typed, since saving it on the screen is a write too.
  ASSERT_EQ(NxFaultSet("WZORVAR.DB", nx::kFaultWrite, 1, 80), 0);
  // F7's write fails, but Enter still chooses the row, hence the result of 1.
  EXPECT_EQ(List(1, "F7 Enter"), 1);
  EXPECT_TRUE(ReportedOn(80, "WZORVAR.DB"));
  EXPECT_EQ(OnFile("J").justify, 'L');
}

TEST_F(Variables, KeysOnAnEmptyGroupWriteNothing) {
  // A date type is used so that Shift+F4 would have something to change if it acted on the row
  // left in the buffer.
  CompanyVars({Var("J", 1, 1, 12)});
  // Group 5 has no variables: the row buffer still holds the one the list
  // read and passed over.
  EXPECT_EQ(List(5, "F7 F8 Shift+F4 F9 \"X\" F10 Esc"), 0);
  const VarRow after = OnFile("J");
  EXPECT_EQ(after.justify, 'L');
  EXPECT_EQ(after.dateFormat, 0);
  EXPECT_STREQ(after.description, "");
  EXPECT_TRUE(corefiles::Reports().empty());
}

// Formats 1 to 9 have their own samples, and numbers outside that range are treated as 1. The
// width can't be taken from the sample's length: "Jan. 01, 1993" has 13 characters but its width
// is 14.
TEST(VariablesDates, SamplesAndWidths) {
  struct Case {
    int format;
    const char* sample;
    int width;
  };
  const Case cases[] = {{1, "MM/DD/YY", 8},       {2, "MM/DD/YYYY", 10}, {3, "Jan. 01, 1993", 14},
                        {4, "DD/MM/YY", 8},       {5, "DD/MM/YYYY", 10}, {6, "01 Jan., 1993", 14},
                        {7, "YY/MM/DD", 8},       {8, "YYYY/MM/DD", 10}, {9, "1993 Jan., 01", 14},
                        {0, "MM/DD/YY", 8},       {10, "MM/DD/YY", 8},   {-1, "MM/DD/YY", 8}};
  for (const Case& c : cases) {
    int width = 0;
    EXPECT_STREQ(FlyVariablesDateSample(c.format, &width), c.sample) << c.format;
    EXPECT_EQ(width, c.width) << c.format;
  }
}

}  // namespace flyvariablestest
