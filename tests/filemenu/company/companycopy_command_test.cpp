// Command 112 on the screen: the refusals of the copy screen, a failure that
// leaves the list and the session as they were, and a copy entered in the list.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "company/companycopy.h"
#include "company/companyopen.h"
#include "core/companylist.h"
#include "core/datafiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "usersfolder.h"

namespace fs = std::filesystem;

namespace companycopy_command_test {

// Plays key scripts into CompanyCopyCommand against a private base folder whose list holds Acme,
// with real company files, and Bolt, which is only a name and a path. SetUp points the shared
// state at that base folder, so the command reads and extends this list. The command returns 0
// whether it copies, refuses or fails, so the tests judge the outcome by the messages shown, the
// names in the list, the files in the target and the session's company folder.
class CopyCommand : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    base_ = dir_ + "/base";
    src_ = dir_ + "/src";
    dst_ = dir_ + "/dst";
    fs::create_directories(base_);
    fs::create_directories(src_);
    ASSERT_EQ(CompanyFilesCreate(src_.c_str()), 0);
    SharedState* st = SharedStateGet();
    std::snprintf(st->baseFolder, sizeof st->baseFolder, "%s", base_.c_str());
    std::memset(st->companyRecord, 0, sizeof st->companyRecord);
    int16_t h = 0;
    ASSERT_EQ(CompanyListOpen(&h, base_.c_str(), 0, nullptr), 0);
    ASSERT_EQ(CompanyListAdd(h, "Acme", src_.c_str()), 0);
    ASSERT_EQ(CompanyListAdd(h, "Bolt", (dir_ + "/bolt").c_str()), 0);
    NxClose(h);
    folderBefore_ = st->companyFolder;
  }
  // Undoes the write fault and the pretended disk space here too, because a failed ASSERT can
  // leave a test before its own reset.
  void TearDown() override {
    NxFaultClear();
    PkDiskFreeSet(-1);
    Company::TearDown();
  }
  std::vector<std::string> Names() {
    std::vector<CompanyRecord> out(10);
    int count = 0;
    CompanyIdListRead(base_.c_str(), out.data(), int(out.size()), &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      // Ids are stored padded with blanks. For an all-blank id the search gives npos, and adding 1
      // wraps to 0, so the name becomes empty.
      std::string id(out[size_t(i)].id);
      names.push_back(id.erase(id.find_last_not_of(' ') + 1));
    }
    return names;
  }
  // The list's first row (Acme) chosen, then the copy screen's keys.
  std::string Script(const std::string& name, const std::string& folder, const std::string& more) {
    // With nothing in more, the script ends on leaving the folder field, so a refusal seen then
    // came before F10.
    return "Enter \"" + name + "\" Enter \"" + folder + "\" Enter " + more;
  }
  std::string base_, src_, dst_, folderBefore_;
};

TEST_F(CopyCommand, TheScreenRefusesWhatCannotBeCopied) {
  struct Case {
    const char* what;
    std::string script;
    int message;          // or 0
    const char* text;     // or null
    std::function<void()> before;
  };
  // The last case must stay last: it fills dst_ with company files, which the cases before it need
  // to be free of.
  const Case cases[] = {
      {"the source's folder", Script("Copy", src_, ""), 963, nullptr, [] {}},
      {"a blank folder", Script("Copy", " ", ""), 23, nullptr, [] {}},
      {"a listed name", Script("Bolt", dst_, "F10"), 0, "Company name already exist.", [] {}},
      {"too little space", Script("Copy", dst_, "F10"), 1232, nullptr, [] { PkDiskFreeSet(24999); }},
      {"a company in the target", Script("Copy", dst_, "F10"), 353, nullptr,
       [this] {
         fs::create_directories(dst_);
         ASSERT_EQ(CompanyFilesCreate(dst_.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    // Runs before the screen opens. An ASSERT inside it ends only the lambda, and the case still
    // goes on.
    c.before();
    users::Screens screens(c.script);
    EXPECT_EQ(CompanyCopyCommand(""), 0) << c.what;
    if (c.message) {
      EXPECT_TRUE(screens.SawMessage(c.message)) << c.what << screens.All();
    }
    if (c.text) {
      EXPECT_TRUE(screens.Saw(c.text)) << c.what << screens.All();
    }
    // 1217 is the message a finished copy shows.
    EXPECT_FALSE(screens.SawMessage(1217)) << c.what;
    EXPECT_EQ(Names(), (std::vector<std::string>{"Acme", "Bolt"})) << c.what;
    // Otherwise the small figure would carry into the next case, which expects 353 and not 1232.
    PkDiskFreeSet(-1);
  }
  // NxExists answers 0 when the file is there.
  EXPECT_EQ(NxExists((dst_ + "/ZORACCT.DB").c_str()), 0) << "the target's own company is left";
}

TEST_F(CopyCommand, AFailedCopyLeavesTheListAndTheSessionAsTheyWere) {
  ASSERT_EQ(NxFaultSet("ZORSERV.DB", nx::kFaultWrite, 1, 80), 0);
  {
    users::Screens screens(Script("Copy", dst_, "F10 Enter Enter"));
    EXPECT_EQ(CompanyCopyCommand(""), 0);
    EXPECT_FALSE(screens.SawMessage(1217)) << screens.All();
  }
  NxFaultClear();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Acme", "Bolt"}));
  EXPECT_EQ(std::string(SharedStateGet()->companyFolder), folderBefore_);
  // Non-zero means absent: though the fault is on ZORSERV.DB, the accounts file must not stay
  // behind in the target either.
  EXPECT_NE(NxExists((dst_ + "/ZORACCT.DB").c_str()), 0);
}

TEST_F(CopyCommand, ACopyIsEnteredInTheListAndSaidSo) {
  users::Screens screens(Script("Copy", dst_, "F10 Enter"));
  EXPECT_EQ(CompanyCopyCommand(""), 0);
  EXPECT_TRUE(screens.SawMessage(1217)) << screens.All();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Acme", "Bolt", "Copy"}));
  EXPECT_EQ(std::string(SharedStateGet()->companyFolder), folderBefore_) << "the session keeps its company";
  int missing = 0;
  EXPECT_TRUE(CompanyFilesExist(dst_.c_str(), &missing)) << missing;
}

// The folder field holds as much as a company's folder may be (143
// characters), though it shows less; a longer one is refused with a message,
// never cut and copied into.
TEST_F(CopyCommand, AFolderUpToTheWidthIsCopiedIntoALongerOneRefused) {
  // Pads with 'd' to exactly the length asked for: a 40-character start gets 60 for 100. The start
  // must be shorter than the length, as the subtraction is unsigned.
  auto folderOf = [this](size_t length) {
    std::string f = dir_ + "/";
    f += std::string(length - f.size(), 'd');
    return f;
  };
  const std::string hundred = folderOf(100), longer = folderOf(200);
  {
    users::Screens screens(Script("Copy", longer, ""));
    EXPECT_EQ(CompanyCopyCommand(""), 0);
    EXPECT_TRUE(screens.SawMessage(12640)) << screens.All();
    EXPECT_FALSE(screens.SawMessage(1217)) << screens.All();
  }
  // The first 143 characters are the folder a cut path would have created.
  EXPECT_FALSE(fs::exists(longer.substr(0, 143)));
  EXPECT_FALSE(fs::exists(longer.substr(0, 200)));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Acme", "Bolt"}));
  {
    users::Screens screens(Script("Copy", hundred, "F10 Enter"));
    EXPECT_EQ(CompanyCopyCommand(""), 0);
    EXPECT_TRUE(screens.SawMessage(1217)) << screens.All();
  }
  int missing = 0;
  EXPECT_TRUE(CompanyFilesExist(hundred.c_str(), &missing)) << missing;
  std::vector<CompanyRecord> out(10);
  int count = 0;
  CompanyIdListRead(base_.c_str(), out.data(), int(out.size()), &count);
  // Checked before the third row is read. Names() gives only the ids, so the folder is taken from
  // the record to show that all 100 characters were stored.
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::string(out[2].folder), hundred);
}

}  // namespace companycopy_command_test
