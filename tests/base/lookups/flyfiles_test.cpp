// The folder file list and the audit-entity list, driven by key scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "lookups/flyfiles.h"
#include "screens.h"
#include "usersfolder.h"

namespace flyfilestest {

// Runs the list of files in a folder and the list of audit entities by key scripts. The fixture
// makes a folder with three files that match *.cst in mixed case and one that does not. FlyFiles
// gets the folder in a buffer and replaces it with the full path of the choice; when nothing is
// chosen the buffer has to stay as it was, which Run checks for every test that uses it.
class FolderList : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    folder_ = dir_ + "/notes";
    std::filesystem::create_directory(folder_);
    for (const char* name : {"alpha.cst", "Zeta.cst", "beta.CST", "other.vnd"}) std::ofstream(folder_ + "/" + name) << name;
  }
  // The chosen path, or "" when nothing was chosen (the buffer must then be
  // unchanged).
  std::string Run(const std::string& script, const std::string& folder, const char* pattern = "*.cst") {
    keys_ = std::make_unique<ScreenRecorder>(script);
    char buffer[512] = {};
    std::snprintf(buffer, sizeof buffer, "%s", folder.c_str());
    const int r = FlyFiles(buffer, pattern, 5, 5, 10, 40);
    if (!r) {
      EXPECT_EQ(std::string(buffer), folder) << "left unchanged";
      return "";
    }
    return buffer;
  }
  std::string folder_;
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(FolderList, ChoosesByOrderSearchAndMove) {
  struct Case {
    const char* script;
    // By bytes the order is Zeta, alpha, beta, since capital Z sorts before small a. A search
    // ignores case, so "zz" is past zeta too and ends on the last row, beta.
    const char* chosen;
  } cases[] = {
      {"Enter", "Zeta.cst"},          // byte order: capitals first
      {"Down Enter", "alpha.cst"},
      {"\"AL\" Enter", "alpha.cst"},  // typed search ignores case
      {"\"b\" Enter", "beta.CST"},    // pattern ignores case too
      {"\"zz\" Enter", "beta.CST"},   // past every name: the last
      {"Down*9 Enter", "beta.CST"},   // moving past the last stays there
      {"Esc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string got = Run(c.script, folder_);
    // An empty name stands for no choice, for which Run returns an empty string instead of a path.
    EXPECT_EQ(got, *c.chosen ? folder_ + "/" + c.chosen : "") << keys_->All();
  }
  EXPECT_FALSE(keys_->Saw("other.vnd"));
}

TEST_F(FolderList, AFolderEndingInASlashGetsNoSecond) {
  EXPECT_EQ(Run("Enter", folder_ + "/"), folder_ + "/Zeta.cst");
}

// Enter on an empty list chooses nothing, so both runs end as if the list had been left.
TEST_F(FolderList, AMissingFolderOrNoMatchIsAnEmptyList) {
  EXPECT_EQ(Run("Enter", folder_ + "/none"), "");
  EXPECT_EQ(Run("Enter", folder_, "*.prd"), "");
}

TEST_F(FolderList, AuditEntities) {
  const TagAuditEntity* table = AuditEntityTable();
  // In this entry the number is one more than the index.
  EXPECT_EQ(table[10].number, 11);
  EXPECT_STREQ(table[10].name, "Messages");
  char out[16] = "x";
  keys_ = std::make_unique<ScreenRecorder>("End Enter");
  ASSERT_EQ(FlyAuditEntities(nullptr, out, 2, 10, 12, 60), 1) << keys_->All();
  // The choice comes back as the entity's number in text, here that of the last row.
  EXPECT_STREQ(out, "33");
  EXPECT_TRUE(keys_->Saw("Physical Inventory")) << keys_->All();

  keys_ = std::make_unique<ScreenRecorder>("Down Enter");
  ASSERT_EQ(FlyAuditEntities(nullptr, out, 2, 10, 12, 60), 1);
  EXPECT_STREQ(out, "2");
  keys_ = std::make_unique<ScreenRecorder>("Esc");
  // Set again because the run before wrote "2"; Esc must leave it alone.
  std::strcpy(out, "x");
  EXPECT_EQ(FlyAuditEntities(nullptr, out, 2, 10, 12, 60), 0);
  EXPECT_STREQ(out, "x");
}

}  // namespace flyfilestest
