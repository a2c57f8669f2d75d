// The variables dictionary screen over the company's copy of WZORVAR.DB: new
// entries and their defaults, stepping and group reads, the source file's
// name, delete, and that the company's copy is the one changed.
#include "settings/varsfile_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "basefiles.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "records/variable_record.h"
#include "usersfolder.h"

namespace varsfile_test {

// Runs the variables dictionary screen on scripted keys and compares the entries on file before
// and after. SetUp first lets the base class prepare the company folder, then copies the program's
// dictionary into it, so each test starts from the full set and changes only the copy. Entries
// reads a file in group and field-number order, which makes its front and back the entries where
// F8 and F9 have to stop. Find then picks an entry by those two numbers, which tells an update
// from an insert.
class VarsFile : public users::Company {
 protected:
  void SetUp() override {
    users::Company::SetUp();
    ASSERT_EQ(NxCopy(FilePath(kVariableFile), Copy().c_str(), 1), 0);
  }
  std::string Copy() const { return dir_ + "/WZORVAR.DB"; }
  // The entries of a file in group and field-number order.
  static std::vector<TagVariable> Entries(const std::string& path) {
    std::vector<TagVariable> all;
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, path.c_str(), nx::kModeReadOnly), 0);
    NxSetDefaults(h, kVarKeyGroup, -1);
    char key[nx::kMaxKeyLength] = {};
    TagVariable v{};
    for (int st = NxRead(nx::kOpGetFirst, h, key, &v, sizeof v); st == 0;
         st = NxRead(nx::kOpGetNext, h, key, &v, sizeof v))
      all.push_back(v);
    NxClose(h);
    return all;
  }
  // The pointer goes into the caller's vector, so keep that vector in a variable that outlives it.
  // It is null when no entry matches and must be checked before use.
  static const TagVariable* Find(const std::vector<TagVariable>& all, int group, int field) {
    for (const TagVariable& v : all)
      if (v.group == group && v.fieldNumber == field) return &v;
    return nullptr;
  }
};

TEST_F(VarsFile, ANewEntryStartsWithItsDefaultsAndF10InsertsItIntoTheCompanysCopy) {
  const size_t before = Entries(Copy()).size();
  const size_t program = Entries(FilePath(kVariableFile)).size();
  // Only the code, group 99 and field number 1 are typed, so the other values checked below are
  // the defaults of a new entry.
  ScreenRecorder keys("\"ZZNEW\" Enter \"99\" Enter \"1\" Enter F10 Esc");
  EXPECT_EQ(EditVarsFile(), 0);
  const std::vector<TagVariable> after = Entries(Copy());
  ASSERT_EQ(after.size(), before + 1) << keys.All();
  const TagVariable* v = Find(after, 99, 1);
  ASSERT_NE(v, nullptr);
  char code[sizeof v->code];
  // The length leaves out the last byte of the field, which is kept for the terminating null.
  CodeStoredForm(code, "ZZNEW", sizeof code - 1);
  EXPECT_STREQ(v->code, code) << "codes are kept blank-padded, as the printers find them";
  EXPECT_EQ(v->justify, 'L');
  EXPECT_EQ(v->type, 2);
  EXPECT_EQ(v->sourceFile, 32);
  EXPECT_EQ(v->printWidth, 0);
  EXPECT_EQ(Entries(FilePath(kVariableFile)).size(), program) << "the program's dictionary is left alone";
}

TEST_F(VarsFile, ABlankCodeIsRefused) {
  const size_t before = Entries(Copy()).size();
  ScreenRecorder keys("Enter F10 Enter Esc");
  EditVarsFile();
  EXPECT_TRUE(keys.SawMessage(2112)) << keys.All();
  EXPECT_EQ(Entries(Copy()).size(), before);
}

// F7 reads the first entry of the typed group; F10 then updates that entry.
TEST_F(VarsFile, F10AfterAReadUpdatesTheEntryRead) {
  const std::vector<TagVariable> all = Entries(Copy());
  ASSERT_FALSE(all.empty());
  const TagVariable first = all.front();
  // F7 is pressed on the group field and replaces the typed "X" with the entry it reads. The
  // twelve Enters then walk on to the description.
  const std::string script = "\"X\" Enter \"" + std::to_string(first.group) + "\" F7 Enter Enter Enter Enter Enter Enter " +
                             "Enter Enter Enter Enter Enter Enter \"CHANGED\" F10 Esc";
  ScreenRecorder keys(script);
  EditVarsFile();
  const std::vector<TagVariable> after = Entries(Copy());
  // An unchanged count shows that F10 updated the entry and did not insert a second one.
  EXPECT_EQ(after.size(), all.size()) << keys.All();
  const TagVariable* v = Find(after, first.group, first.fieldNumber);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->description, "CHANGED") << keys.All();
  EXPECT_STREQ(v->code, first.code);
}

TEST_F(VarsFile, F8AndF9StopAtTheEndsAndF7OnAnEmptyGroupChangesNothing) {
  const std::vector<TagVariable> all = Entries(Copy());
  ASSERT_GE(all.size(), 2u);
  {
    // From a new entry the first F8 reads the first entry, and the second has nowhere to go.
    ScreenRecorder keys("F8 F8 Esc");
    EditVarsFile();
    EXPECT_TRUE(keys.Saw(all.front().code)) << keys.All();
  }
  {
    ScreenRecorder keys("F9 F9 Esc");
    EditVarsFile();
    EXPECT_TRUE(keys.Saw(all.back().code)) << "F9 from a new entry reads the last\n" << keys.All();
  }
  // F8 reads the first entry and F9 steps on from it, so the second entry must appear.
  ScreenRecorder keys("F8 F9 Esc");
  EditVarsFile();
  EXPECT_TRUE(keys.Saw(all[1].code)) << keys.All();
  FormProbe probe("\"X\" Enter \"9999\" F7 Esc");
  EditVarsFile();
  ASSERT_GE(probe.visited.size(), 2u);
  // Esc is the last stop recorded, so the one before it is where F7 left the cursor; the size
  // check above keeps the index in range.
  EXPECT_EQ(probe.visited[probe.visited.size() - 2], 2) << "the cursor stays on the group";
  EXPECT_EQ(Entries(Copy()).size(), all.size());
}

TEST_F(VarsFile, TheSourceFileNameIsShownBesideIt) {
  // Five Enters lead from the code to the source file field, and the Enter after 22 makes its name
  // appear.
  ScreenRecorder keys("\"X\" Enter Enter Enter Enter Enter \"22\" Enter Esc");
  EditVarsFile();
  EXPECT_TRUE(keys.Saw("ZORCUST.DB")) << keys.All();
  ScreenRecorder none("\"X\" Enter Enter Enter Enter Enter \"0\" Enter Esc");
  EditVarsFile();
  EXPECT_FALSE(none.Saw("ZORCUST.DB"));
  const std::string file32 = FileName(32);
  EXPECT_TRUE(none.Saw(file32)) << "a new entry's file 32";
  std::string last;
  // A new entry shows file 32 before 0 is typed, so searching all screens would find its name.
  // Only the last screen that still has the label tells whether the name was blanked.
  for (const std::string& screen : none.Seen())
    if (screen.find("Source file:") != std::string::npos) last = screen;
  EXPECT_EQ(last.find(file32), std::string::npos) << "file 0 shows blanks\n" << last;
}

TEST_F(VarsFile, F6AsksAndDeletesTheEntryShown) {
  const std::vector<TagVariable> all = Entries(Copy());
  {
    ScreenRecorder keys("F8 F6 \"N\" Esc");
    EditVarsFile();
    EXPECT_TRUE(keys.SawMessage(2113)) << keys.All();
    EXPECT_EQ(Entries(Copy()).size(), all.size());
  }
  // Enter alone confirms the question, where "N" above kept the entry. F8 had read the first one,
  // so that is the one missing afterwards.
  ScreenRecorder keys("F8 F6 Enter Esc");
  EditVarsFile();
  const std::vector<TagVariable> after = Entries(Copy());
  EXPECT_EQ(after.size(), all.size() - 1) << keys.All();
  EXPECT_EQ(Find(after, all.front().group, all.front().fieldNumber), nullptr);
}


// F5 lists group 11; the entry chosen is the one F10 then updates.
TEST_F(VarsFile, F10AfterTheLookupUpdatesTheEntryChosen) {
  const std::vector<TagVariable> all = Entries(Copy());
  ScreenRecorder keys("F5 Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter "
                      "\"LOOKED UP\" F10 Esc");
  EditVarsFile();
  const std::vector<TagVariable> after = Entries(Copy());
  EXPECT_EQ(after.size(), all.size()) << keys.All();
  int changed = 0;
  for (const TagVariable& v : after) changed += std::strcmp(v.description, "LOOKED UP") == 0 ? 1 : 0;
  // Exactly one changed description, with the count of entries the same, means the chosen entry
  // was updated in place. Which one the list offers first is left open; only its group is checked.
  EXPECT_EQ(changed, 1) << keys.All();
  for (const TagVariable& v : after)
    if (std::strcmp(v.description, "LOOKED UP") == 0) {
      EXPECT_EQ(v.group, 11);
    }
}

}  // namespace varsfile_test
