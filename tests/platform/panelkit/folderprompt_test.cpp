// The folder choice: walking down and up the folders, taking one, and F5 on
// a field that has the prompt.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "panelkit/files.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace fs = std::filesystem;

namespace {

int32_t TakeField(TagForm*) { return kPkEnd; }

class FolderPrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vantrel-folders-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    for (const char* f : {"/alpha", "/beta/gamma", "/beta/delta"}) fs::create_directories(dir_ + f);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(FolderPrompt, EnterGoesDownOrUpAndTheFirstLineTakesTheFolderShown) {
  struct Case {
    const char* keys;
    bool chosen;
    std::string folder;
  };
  // Lines: <this folder>, .., then the sub-folders sorted.
  const Case cases[] = {{"Enter", true, ""},
                        {"Down*3 Enter Down*2 Enter Enter", true, "/beta/delta"},
                        {"Down*2 Enter Down Enter Enter", true, ""},
                        {"Down*3 Enter Esc", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    PkHeadless keys(c.keys);
    char out[512] = "untouched";
    EXPECT_EQ(PkFolderChoose(dir_.c_str(), "Choose the company folder.", out, sizeof out), c.chosen);
    if (c.chosen) {
      EXPECT_EQ(std::string(out), dir_ + c.folder);
    }
  }
}

TEST_F(FolderPrompt, F5OnTheFieldPutsTheChosenFolderInIt) {
  FieldTableEntry fields[3]{};
  fields[0].number = 1;
  fields[0].row = 1;
  fields[0].column = 2;
  snprintf(fields[0].format, sizeof fields[0].format, "%%-60s");
  fields[1].number = 2;
  fields[1].row = 2;
  fields[1].column = 2;
  snprintf(fields[1].format, sizeof fields[1].format, "%%-10s");
  TagForm form{};
  ASSERT_EQ(PkSessionStart(&form), 0);
  ASSERT_NE(PkTemplateLoad(&form, fields, 1), 0);
  ASSERT_EQ(PkWindowOpen(&form.window, 5, 2, 10, 77, kPkFrameSingle, 0, 32, nullptr), 0);
  PkKeyBind(&form.keys, kPkKeyF10, TakeField);
  ASSERT_EQ(PkFieldFolderPrompt(fields, 1, dir_.c_str(), "Choose."), 0);
  EXPECT_EQ(PkFieldFolderPrompt(fields, 9, dir_.c_str(), "Choose."), -1);
  PkHeadless keys("F5 Down*2 Enter Enter F10");
  PkFormRun(&form);
  EXPECT_EQ(PkFieldText(fields, 1), dir_ + "/alpha");
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
}

// The import screen's filter: printer, text, import and all files.
const char kFilter[] = "Printer file (*.prn)\0*.prn\0Text file (*.txt)\0*.txt\0Import file (*.csv)\0*.csv\0"
                       "All files (*.*)\0*.*\0";

TEST_F(FolderPrompt, TheFileDialogListsTheFilesTheFilterLetsThroughAndTakesOne) {
  for (const char* f : {"/b.csv", "/A.CSV", "/notes.txt", "/beta/in.csv"}) std::ofstream(dir_ + f) << "x";
  struct Case {
    const char* keys;
    int filterIndex;
    bool chosen;
    std::string path;
  };
  // Lines: the filter, .., the folders alpha/ and beta/, then the files
  // matching (sorted: A.CSV, b.csv).
  const Case cases[] = {
      {"Down*4 Enter", 3, true, "/A.CSV"},
      {"Down*5 Enter", 3, true, "/b.csv"},
      {"Down*3 Enter Down*4 Enter", 3, true, "/beta/in.csv"},  // beta: .., delta/, gamma/, in.csv
      {"Enter Down*6 Enter", 3, true, "/notes.txt"},  // the next filter: all files, sorted
      {"Down*4 Enter", 2, true, "/notes.txt"},
      {"Down*4 Esc", 3, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    PkHeadless keys(c.keys);
    PkFileDialog d;
    d.title = "Select import file";
    d.filter = kFilter;
    d.filterIndex = c.filterIndex;
    d.flags = kPkFileHideReadOnly | kPkFilePathMustExist | kPkFileMustExist | kPkFileResizable;
    d.folder = dir_.c_str();
    char out[512] = "untouched";
    EXPECT_EQ(PkFileChoose(d, out, sizeof out), c.chosen);
    if (c.chosen) {
      EXPECT_EQ(std::string(out), dir_ + c.path);
    }
  }
  EXPECT_EQ(PkFileFilterParse(kFilter).size(), 4u);
  EXPECT_EQ(PkFileFilterParse(kFilter)[2].second, "*.csv");
  // A path longer than the caller's room is not taken.
  PkHeadless keys("Down*4 Enter");
  PkFileDialog d;
  d.filter = kFilter;
  d.filterIndex = 3;
  d.folder = dir_.c_str();
  char tiny[8];
  EXPECT_FALSE(PkFileChoose(d, tiny, sizeof tiny));
}

TEST_F(FolderPrompt, F5OnAFieldWithTheFileDialogPutsThePathInIt) {
  std::ofstream(dir_ + "/in.csv") << "x";
  FieldTableEntry fields[2]{};
  fields[0].number = 1;
  fields[0].row = 1;
  fields[0].column = 2;
  snprintf(fields[0].format, sizeof fields[0].format, "%%-70s");
  TagForm form{};
  ASSERT_EQ(PkSessionStart(&form), 0);
  ASSERT_NE(PkTemplateLoad(&form, fields, 1), 0);
  ASSERT_EQ(PkWindowOpen(&form.window, 5, 2, 10, 77, kPkFrameSingle, 0, 32, nullptr), 0);
  PkKeyBind(&form.keys, kPkKeyF10, TakeField);
  PkFileDialog d;
  d.title = "Select import file";
  d.filter = kFilter;
  d.filterIndex = 3;
  d.folder = dir_.c_str();
  ASSERT_EQ(PkFieldFilePrompt(fields, 1, d), 0);
  EXPECT_EQ(PkFieldFilePrompt(fields, 9, d), -1);
  PkHeadless keys("F5 Down*4 Enter F10");
  PkFormRun(&form);
  EXPECT_EQ(PkFieldText(fields, 1), dir_ + "/in.csv");
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
}

TEST(DiskFreeSeam, AnswersTheSetBytesUntilCleared) {
  const int64_t real = PkDiskFree("/tmp");
  PkDiskFreeSet(12345);
  EXPECT_EQ(PkDiskFree("/tmp"), 12345);
  EXPECT_EQ(PkDiskFree("/no/such/folder"), -1) << "a missing path still fails";
  PkDiskFreeSet(-1);
  EXPECT_NE(PkDiskFree("/tmp"), 12345);
  EXPECT_GT(real, 0);
}

// A folder typed on the screen (CP437) names the folder on disk (UTF-8); a
// '?' typed for a character the screen lacks finds the one folder it fits.
TEST_F(FolderPrompt, ATypedFolderNamesTheFolderOnDisk) {
  const std::string books = dir_ + "/B\xC3\xBC" "cher";          // Bücher
  const std::string euro = dir_ + "/\xE2\x82\xAC" "-files";      // €-files
  for (const char* twin : {"/ax", "/ay"}) fs::create_directory(dir_ + twin);
  fs::create_directory(books);
  fs::create_directory(euro);
  struct Case {
    std::string typed, path;
  };
  const Case cases[] = {
      {dir_ + "/B\x81" "cher", books},    // ü as the screen holds it
      {dir_ + "/?-files", euro},         // one folder fits
      {dir_ + "/a?", dir_ + "/a?"},      // two fit: taken as typed
      {dir_ + "/z?", dir_ + "/z?"},      // none fits
      {dir_ + "/alpha", dir_ + "/alpha"},
  };
  for (const Case& c : cases) EXPECT_EQ(PkScreenPath(c.typed), c.path) << c.typed;
  // The choice shows the folder's name as the screen holds it and gives
  // the folder back as the file system names it.
  char out[512] = {};
  PkHeadless keys("Down Down Enter Enter");
  ASSERT_TRUE(PkFolderChoose(dir_.c_str(), nullptr, out, sizeof out));
  EXPECT_EQ(std::string(out), books);
}

}  // namespace
