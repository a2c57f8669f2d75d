// Screen resources: the source format, the resource files written through the
// record manager, and forms laid out from them.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "panelkit/frontend.h"
#include "panelkit/messages.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

namespace {

// Covers the block kinds the parser takes: screen, fields, text, list and name. The raw string
// passes the backslashes in "Second \"quoted\"" through untouched, so the parser has to undo that
// quoting itself. Text 588, list 401, fields 7 and the places in RSTestForm are checked by value
// in the tests below, so a change here must be made there too.
const char* kSource = R"(# a test screen
screen RSTestForm " Test Form " help=8010
  text 1 2 "Code:"
  text 2 2 "Class:"
  box 4 1 7 40 double
  field 1 1 10
  field 2 2 10
end

fields 7
  field 1 1 10 "%-10sC" help=34 options=16
  field 2 2 10 "%-10sm" help=36 mode=0 choices="General,Detail"
  field 3 0 0 "%12.2f" mode=1
end

text 588 "Product History"
list 401
  "First"
  "Second \"quoted\""
end
name RSMsgUpdatingOnlineGL "Updating the on-line general ledger"
)";

class ResourcesTest : public ::testing::Test {
 protected:
  // mkdtemp writes the unique name over the X characters, so it needs a writable array and not a
  // literal. Each test gets an empty folder of its own, and a failed ASSERT here keeps the test
  // body from running.
  void SetUp() override {
    char dir[] = "/tmp/pkrscXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    PkResourceFolderSet(dir_.c_str());
  }
  // The run-time is taken off the folder before its files go. rmdir removes only an empty folder,
  // so the entries are unlinked first. One test also calls this by hand with dir_ pointing
  // elsewhere.
  void TearDown() override {
    PkResourceFolderSet(nullptr);
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") unlink((dir_ + "/" + name).c_str());
      }
      closedir(d);
    }
    rmdir(dir_.c_str());
  }
  // Parses the source and writes the result into the current dir_, where the Get calls then find
  // it. Calling it again in the same test replaces the resource files.
  void Compile(const std::string& source) {
    PkScreenResources res;
    std::string error;
    ASSERT_TRUE(PkScreenSourceParse(source, "test.scr", &res, &error)) << error;
    ASSERT_EQ(PkScreenResourcesWrite(res, dir_.c_str(), &error), 0) << error;
  }
  std::string dir_;
};

TEST_F(ResourcesTest, EveryKindOfResourceIsReadBackByNameOrNumber) {
  Compile(kSource);
  PkLayout layout;
  ASSERT_TRUE(PkLayoutGet("rstestform", &layout)) << PkLastError();  // names ignore case
  EXPECT_EQ(layout.name, "RSTestForm");
  // The blanks round the title belong to it and must survive both the parser and the record.
  EXPECT_EQ(layout.title, " Test Form ");
  EXPECT_EQ(layout.help, 8010);
  ASSERT_EQ(layout.texts.size(), 2u);
  EXPECT_EQ(layout.texts[1].text, "Class:");
  ASSERT_EQ(layout.boxes.size(), 1u);
  // The word "double" in the source comes back as kind 2.
  EXPECT_EQ(layout.boxes[0].kind, 2);
  char text[80];
  ASSERT_EQ(PkTextGet(588, text, sizeof text), 0);
  EXPECT_STREQ(text, "Product History");
  // List entries count from 1, so 2 is the last of the two and 3 gives -1.
  ASSERT_EQ(PkTextListGet(401, 2, text, sizeof text), 0);
  EXPECT_STREQ(text, "Second \"quoted\"");
  EXPECT_EQ(PkTextListCount(401), 2);
  EXPECT_EQ(PkTextListGet(401, 3, text, sizeof text), -1);
  ASSERT_EQ(PkResourceTextGet("RSMsgUpdatingOnlineGL", text, sizeof text), 0);
  EXPECT_STREQ(text, "Updating the on-line general ledger");

  // Three fields and the closing entry, whose number is 0, make four. The count that comes back
  // leaves the closing entry out.
  FieldTableEntry table[4];
  int count = 0;
  ASSERT_EQ(PkFieldTableSetup(table, 7, sizeof table, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(table[0].format, "%-10sC");
  EXPECT_EQ(table[0].help, 34);
  EXPECT_EQ(table[0].options, 16);
  // The table holds a byte of value 1 ahead of the choices as written in the source. The escape
  // ends before the G because G is no hexadecimal digit.
  EXPECT_STREQ(table[1].choices, "\x01General,Detail");
  EXPECT_EQ(table[2].mode, 1);
  EXPECT_EQ(table[3].number, 0);
  // The size is in bytes. Room for three entries would take the three fields but not the closing
  // one, and a table without its end is refused with -2.
  EXPECT_EQ(PkFieldTableSetup(table, 7, sizeof(FieldTableEntry) * 3, &count), -2);  // no room for the end
}

TEST_F(ResourcesTest, AMissingResourceNamesItself) {
  Compile(kSource);
  PkLayout layout;
  EXPECT_FALSE(PkLayoutGet("RSNoSuchScreen", &layout));
  EXPECT_NE(std::string(PkLastError()).find("RSNoSuchScreen"), std::string::npos) << PkLastError();
  char text[80];
  EXPECT_EQ(PkTextGet(589, text, sizeof text), -1);
  EXPECT_NE(std::string(PkLastError()).find("589"), std::string::npos);
  // A form on a missing layout does not run; the error box names it.
  FieldTableEntry fields[2] = {};
  // Only the first entry is filled in; the second stays zero and closes the table.
  fields[0].number = 1;
  // The doubled percent sign is for snprintf; the stored picture is "%-5s".
  snprintf(fields[0].format, sizeof fields[0].format, "%%-5s");
  TagForm form{};
  PkSessionStart(&form);
  PkTemplateLoad(&form, fields, 1);
  PkWindowOpen(&form.window, 2, 2, 10, 50, kPkFrameSingle, 0, 32, nullptr);
  snprintf(form.window.resource, sizeof form.window.resource, "RSNoSuchScreen");
  // The Enter is there for the error box; the form itself never gets as far as reading a field.
  PkHeadless keys("Enter");
  EXPECT_EQ(PkFormRun(&form), -1);
  EXPECT_NE(std::string(PkLastError()).find("RSNoSuchScreen"), std::string::npos);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
}

TEST_F(ResourcesTest, ALongLayoutSpansSeveralRecords) {
  std::string src = "screen RSLong\n";
  // Each line is about 84 characters, so the layout comes to roughly 1,700. A label inside a
  // screen may be 70 characters long, unlike a text block, which stops at 64.
  for (int r = 1; r <= 20; ++r)
    src += "  text " + std::to_string(r) + " 1 \"" + std::string(70, static_cast<char>('a' + r % 26)) + "\"\n";
  src += "end\n";
  Compile(src);
  PkLayout layout;
  ASSERT_TRUE(PkLayoutGet("RSLong", &layout)) << PkLastError();
  ASSERT_EQ(layout.texts.size(), 20u);
  EXPECT_EQ(layout.texts[19].text, std::string(70, 'u'));
}

// Layouts are kept once read; a rebuilt resource file or another folder must
// still give its own layout, never the one read before.
TEST_F(ResourcesTest, ALayoutReadOnceIsReadAgainAfterARebuildOrInAnotherFolder) {
  // Fetches the layout anew on each call, so every check goes through whatever the run-time has
  // kept.
  auto Title = [](const char* name) {
    PkLayout layout;
    EXPECT_TRUE(PkLayoutGet(name, &layout)) << PkLastError();
    return layout.title;
  };
  Compile("screen RSKept \" First \"\nend\n");
  EXPECT_EQ(Title("RSKept"), " First ");
  EXPECT_EQ(Title("rskept"), " First ");
  // The rebuild follows the read within moments, often in the same second, so comparing file times
  // in whole seconds would not be enough to notice it.
  Compile("screen RSKept \" Second \"\nend\n");
  EXPECT_EQ(Title("RSKept"), " Second ");

  // The second folder holds a layout of the same name, so one kept by name alone would wrongly
  // answer " Second " after the switch.
  char other[] = "/tmp/pkrscXXXXXX";
  ASSERT_NE(mkdtemp(other), nullptr);
  PkScreenResources res;
  std::string error;
  ASSERT_TRUE(PkScreenSourceParse("screen RSKept \" Other \"\nend\n", "o.scr", &res, &error)) << error;
  ASSERT_EQ(PkScreenResourcesWrite(res, other, &error), 0) << error;
  PkResourceFolderSet(other);
  EXPECT_EQ(Title("RSKept"), " Other ");
  // Going back must give this folder's rebuilt title, neither the other folder's nor the first one
  // read.
  PkResourceFolderSet(dir_.c_str());
  EXPECT_EQ(Title("RSKept"), " Second ");
  // TearDown works on dir_, so it is lent the other folder and then gets its own back for the
  // fixture's final call. TearDown also resets the resource folder, which is why that is set again
  // afterwards.
  std::string keep = dir_;
  dir_ = other;
  TearDown();  // the other folder's files go the fixture's way
  dir_ = keep;
  PkResourceFolderSet(dir_.c_str());
}

TEST_F(ResourcesTest, AFormTakesItsLabelsAndPlacesFromTheLayout) {
  Compile(kSource);
  FieldTableEntry table[4];
  int count = 0;
  ASSERT_EQ(PkFieldTableSetup(table, 7, sizeof table, &count), 0);
  // A row and column of 0 leave the place to the layout, which puts field 1 at row 1, column 10.
  table[0].row = table[0].column = 0;  // placed by the layout
  TagForm form{};
  PkSessionStart(&form);
  ASSERT_NE(PkTemplateLoad(&form, table, 1), 0);
  ASSERT_EQ(PkWindowOpen(&form.window, 3, 5, 12, 50, kPkFrameSingle, 0, 32, nullptr), 0);
  snprintf(form.window.resource, sizeof form.window.resource, "RSTestForm");
  // "ab" goes into field 1, whose C picture turns it into AB. Enter moves to field 2, where "d"
  // picks Detail from the choices, and F10 ends the form.
  PkHeadless keys("\"ab\" Enter \"d\" F10");
  PkKeyBind(&form.keys, kPkKeyF10, [](TagForm*) -> int32_t { return kPkEnd; });
  EXPECT_EQ(PkFormRun(&form), kPkKeyF10);
  EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
  // Choices count from 1: General is 1 and Detail 2.
  EXPECT_EQ(PkChoiceGet(table, 2), 2);
  // Row 1 of the window is screen row 4; the label at column 2, the field at 10.
  EXPECT_EQ(PkScreenRow(4).substr(7, 15), "Code:   AB     ");
  EXPECT_EQ(PkScreenRow(5).substr(7, 16), "Class:  Detail  ");
  EXPECT_TRUE(PkScreenContains(" Test Form "));
  // The window starts at row 3, column 5 and the box at 4, 1 inside it, which gives screen row 7,
  // column 6. 0xC9 is the double top left corner in code page 437.
  EXPECT_EQ(static_cast<unsigned char>(PkScreenChar(7, 6)), 0xC9);  // the double box's corner
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
}

TEST(ScreenSource, MistakesAreReportedWithFileAndLine) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"screen RSA\n  text 1 2 Code\nend\n", "bad.scr:2:"},
      {"screen RSA\nend\nscreen rsa\nend\n", "bad.scr:3: screen rsa is defined twice"},
      {"text 5 \"" "01234567890123456789012345678901234567890123456789012345678901234" "\"\n",
       "bad.scr:1: text 5 is longer than 64 characters"},
      {"\n\nfields 3\n  field 1 1 1 \"%-5s\" colour=3\nend\n", "bad.scr:4: unknown field setting 'colour'"},
      {"list 4\n  \"a\"\n", "bad.scr:1: the block opened here has no 'end'"},
      {"frobnicate\n", "bad.scr:1: unknown word 'frobnicate'"},
      {"name RSX \"open\n", "bad.scr:1: a quoted text is not closed"},
      {"screen RSA \" A \" help=x\nend\n", "bad.scr:1: bad value for help"},
      {"screen RSA help=0\nend\n", "bad.scr:1: bad value for help"},
  };
  for (const Case& c : cases) {
    PkScreenResources res;
    std::string error;
    EXPECT_FALSE(PkScreenSourceParse(c.source, "bad.scr", &res, &error)) << c.source;
    // rfind from position 0 can match only at the very start, so this tests that the message
    // begins with the expected text.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
  }
}

TEST(ScreenSource, LayoutsGivenByTheProgramComeFirst) {
  PkScreenResources res;
  std::string error;
  ASSERT_TRUE(PkScreenSourceParse("screen RSOwn\n  text 1 1 \"Own\"\nend\n", "own", &res, &error)) << error;
  // Adds the layout to the run-time's own store without any resource file. Nothing here takes it
  // out again, so the name must not be one that another test expects from a file.
  PkScreenResourcesAdd(res);
  PkLayout layout;
  ASSERT_TRUE(PkLayoutGet("RSOWN", &layout));
  EXPECT_EQ(layout.texts[0].text, "Own");
  // The text form a record holds reads back the same.
  PkScreenResources again;
  // Turns the layout back into source and parses that, so the writer and the parser have to agree
  // on the format.
  ASSERT_TRUE(PkScreenSourceParse(PkLayoutSource(layout), "again", &again, &error)) << error;
  EXPECT_EQ(again.layouts.begin()->second.texts[0].text, "Own");
}

// The prepare hook sees a window drawn from a layout, once drawn, and no
// window prepared without one.
std::vector<std::string> g_prepared;
// The hook is a plain function pointer and cannot capture, so it records into a global. The screen
// is checked in here because only at this moment can the order of drawing and calling be seen.
void PreparedRecord(const PkWindowBlock* window) {
  g_prepared.push_back(window->resource);
  EXPECT_TRUE(PkScreenContains("Hooked")) << "called after the layout is drawn";
}

TEST(ScreenSource, ThePrepareHookSeesWindowsDrawnFromALayout) {
  PkScreenResources res;
  std::string error;
  ASSERT_TRUE(PkScreenSourceParse("screen RSHooked\n  text 1 1 \"Hooked\"\nend\n", "own", &res, &error)) << error;
  PkScreenResourcesAdd(res);
  g_prepared.clear();
  // The hook is one setting for the whole process. The one before it is kept and put back below,
  // where the return value also proves that this hook was still in place.
  const PkWindowPrepareHook previous = PkWindowPrepareHookSet(PreparedRecord);
  PkWindowBlock drawn{}, plain{};
  std::snprintf(drawn.resource, sizeof drawn.resource, "RSHooked");
  ASSERT_EQ(PkWindowOpen(&drawn, 2, 2, 8, 40, kPkFrameSingle, 0, 32, nullptr), 0);
  // The second window has no resource name, so preparing it must leave the record at its single
  // entry.
  ASSERT_EQ(PkWindowOpen(&plain, 10, 2, 14, 40, kPkFrameSingle, 0, 32, nullptr), 0);
  EXPECT_EQ(PkWindowPrepare(&drawn), 0);
  EXPECT_EQ(PkWindowPrepare(&plain), 0);
  EXPECT_EQ(PkWindowPrepareHookSet(previous), PreparedRecord);
  PkWindowClose(&plain);
  PkWindowClose(&drawn);
  EXPECT_EQ(g_prepared, std::vector<std::string>{"RSHooked"});
}

}  // namespace
