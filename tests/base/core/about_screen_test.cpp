// The About box run headless: both pages, the company read from its general
// file, and the file list marking a library newer than the program.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "company.h"
#include "core/datafiletable.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/version.h"
#include "fileversion.h"
#include "panelkit/resources.h"
#include "records/companypref_record.h"
#include "screens.h"

namespace abouttest {

// Writes a file that holds nothing but the mark. Opening the stream truncates, so a test can call
// this again to replace the mark SetUp planted for the same library.
void WriteMarked(const std::string& path, int major, int minor, int build, int revision) {
  FileVersionMark mark{};
  // The 16 bytes are the \177 byte, the 14 letters and the string's terminating zero. The end mark
  // below is 8 letters copied without its terminator.
  std::memcpy(mark.magic, "\177VantrelVersion", 16);
  const int parts[4] = {major, minor, build, revision};
  for (int k = 0; k < 4; ++k) mark.version[k] = static_cast<uint16_t>(parts[k]);
  std::memcpy(mark.end, "VtVerEnd", 8);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&mark), sizeof mark);
}

// Each test starts with a general file that has no company record and with each program file
// marked 1.0.0.1.
class AboutBox : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kFileGnrl});
    programs_ = dir_ + "/programs";
    std::filesystem::create_directories(programs_);
    SharedState* st = SharedStateGet();
    // Version() takes no arguments, so both folders have to be in the shared state before a test
    // calls it.
    std::snprintf(st->companyFolder, sizeof st->companyFolder, "%s", dir_.c_str());
    std::snprintf(st->programFolder, sizeof st->programFolder, "%s", programs_.c_str());
    // Equal marks mean no library is newer than the program until a test rewrites one.
    for (int i = 0; i < kProgramFileCount; ++i) WriteMarked(programs_ + "/" + ProgramFileName(i), 1, 0, 0, 1);
  }
  // Left out by the test that needs the company record missing.
  void Company(const char* name) {
    CompanyRec rec{};
    std::memcpy(rec.key, kPrefKeyCompany, 16);
    std::snprintf(rec.address.name, sizeof rec.address.name, "%s", name);
    PutPref(kPrefKeyCompany, &rec, sizeof rec);
  }
  std::string programs_;
};

TEST_F(AboutBox, ShowsBothPagesAndMarksTheNewestLibrary) {
  Company("Acme Hardware");
  WriteMarked(programs_ + "/libnexdb.so", 1, 2, 0, 0);
  ScreenRecorder keys("PgDn Esc");
  EXPECT_EQ(Version(), 0);
  EXPECT_EQ(keys.KeysLeft(), 0u);
  ASSERT_EQ(keys.Waits(), 2u);
  // Seen holds the screen as it stood at each wait for a key: entry 0 before PgDn, entry 1 before
  // Esc.
  const std::string& general = keys.Seen()[0];
  const std::string& files = keys.Seen()[1];
  for (const char* text : {" General ", " Version Detail ", "Database Information", "Acme Hardware",
                           "Version 01.02.00.000", "Nexdb on SQLite", "Physical Memory", " KB"}) {
    EXPECT_NE(general.find(text), std::string::npos) << text << "\n" << general;
  }
  // Only the first 40 characters are looked for, so a long folder path that is cut on the screen
  // still passes.
  EXPECT_NE(general.find(dir_.substr(0, 40)), std::string::npos) << "the database path\n" << general;
  for (const char* text : {"File Name", "File Version", "Version 01.02.00.000", "vantrel ",
                           "libnexdb.so *", "01.02.00.000", "libZor-2.so ", "01.00.00.001"}) {
    EXPECT_NE(files.find(text), std::string::npos) << text << "\n" << files;
  }
  EXPECT_EQ(files.find("vantrel *"), std::string::npos);
  EXPECT_EQ(files.find("Physical Memory"), std::string::npos) << "one page at a time";
}

TEST_F(AboutBox, TheProgramNewestMarksNothingAndUnversionedFilesAreNotListed) {
  Company("Acme Hardware");
  WriteMarked(programs_ + "/vantrel", 3, 0, 0, 0);
  // Overwrites the mark from SetUp with plain text, so the file exists but carries no version.
  std::ofstream(programs_ + "/libreptor.so") << "no version here";
  ScreenRecorder keys("Tab Esc");
  Version();
  ASSERT_EQ(keys.Waits(), 2u);
  const std::string& files = keys.Seen()[1];
  EXPECT_EQ(files.find(" *"), std::string::npos) << files;
  EXPECT_EQ(files.find("libreptor.so"), std::string::npos) << files;
  EXPECT_NE(files.find("libnexdb.so"), std::string::npos) << files;
  EXPECT_NE(files.find("No version information available."), std::string::npos) << files;
}

TEST_F(AboutBox, AMissingCompanyRecordIsSaidOnceAndLeavesTheNameEmpty) {
  // The fourth wait comes after PgUp, back on the first page. A count of 1 there shows that
  // returning to the page does not repeat the message.
  ScreenRecorder keys("Enter PgDn PgUp Esc");
  Version();
  EXPECT_EQ(keys.Count("Error in opening or reading the general file."), 1) << keys.All();
  ASSERT_GE(keys.Waits(), 4u);
  EXPECT_NE(keys.Seen()[3].find("Company Name"), std::string::npos);
}

TEST_F(AboutBox, ShiftF10OfAScreenOpensIt) {
  Company("Acme Hardware");
  TagForm form{};
  ASSERT_EQ(PkSessionStart(&form), 0);
  FieldTableEntry fields[2]{};
  fields[0].number = 1;
  fields[0].row = 1;
  fields[0].column = 2;
  std::snprintf(fields[0].format, sizeof fields[0].format, "%s", "%-10s");
  ASSERT_NE(PkTemplateLoad(&form, fields, 1), 0);
  ASSERT_EQ(PkWindowOpen(&form.window, 2, 5, 10, 60, kPkFrameSingle, 0, 32, " Screen "), 0);
  ScreenKeysInit(&form.keys, 0, 0);
  // Esc leaves the About box and F10 is for the form beneath it. No key left over shows that the
  // form went on running after the box closed.
  ScreenRecorder keys("Shift+F10 Esc F10");
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  EXPECT_TRUE(keys.Saw("Acme Hardware")) << keys.All();
  EXPECT_EQ(keys.KeysLeft(), 0u);
}

}  // namespace abouttest
