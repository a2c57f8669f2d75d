// Versions of the program files: the marks the build puts into every file,
// the newest file, the version line and the size texts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/sharedstate.h"
#include "core/version.h"
#include "corefiles.h"
#include "fileversion.h"

namespace versiontest {

// A file with filler bytes and one version mark after them.
void WriteMarked(const std::string& path, int major, int minor, int build, int revision, size_t before = 100) {
  FileVersionMark mark{};
  // Sixteen bytes: the byte 0x7F, the fourteen letters and the string's terminator, which is part
  // of the magic.
  std::memcpy(mark.magic, "\177VantrelVersion", 16);
  const int parts[4] = {major, minor, build, revision};
  for (int k = 0; k < 4; ++k) mark.version[k] = static_cast<uint16_t>(parts[k]);
  std::memcpy(mark.end, "VtVerEnd", 8);
  std::ofstream out(path, std::ios::binary);
  // The filler runs right up to the mark, so the byte before the true start looks like a start
  // too. A search that gives up too much after a mismatch would step over the mark.
  std::string filler(before, '\x7F');  // the magic's first byte, over and over
  out.write(filler.data(), static_cast<std::streamsize>(filler.size()));
  out.write(reinterpret_cast<const char*>(&mark), sizeof mark);
}

// Program files are looked up in the folder named in the shared state, so pointing that at the
// test's own folder lets small marked files stand in for the real ones.
class VersionTest : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    UseProgramFolder(dir_);
  }
  void UseProgramFolder(const std::string& folder) {
    SharedState* st = SharedStateGet();
    std::memset(st->programFolder, 0, sizeof st->programFolder);
    std::snprintf(st->programFolder, sizeof st->programFolder, "%s", folder.c_str());
  }
  // Every program file at 1.0.0.1, but the one at index `newer` with its own version.
  void WriteAll(int newer = -1, int major = 1, int minor = 0, int build = 0, int revision = 1) {
    // All files have to be written, because a single one without a version makes the newest
    // unknown. The default index of -1 matches no file and leaves them all alike.
    for (int i = 0; i < kProgramFileCount; ++i) {
      if (i == newer)
        WriteMarked(dir_ + "/" + ProgramFileName(i), major, minor, build, revision);
      else
        WriteMarked(dir_ + "/" + ProgramFileName(i), 1, 0, 0, 1);
    }
  }
};

TEST_F(VersionTest, TheBuiltFilesCarryOneVersion) {
  // Replaces the temporary folder from SetUp by the one with the built files.
  UseProgramFolder(corefiles::ProgDir());
  int v[4] = {-1, -1, -1, -1};
  ASSERT_TRUE(FileVersionGet("vantrel", &v[0], &v[1], &v[2], &v[3]));
  for (int i = 0; i < kProgramFileCount; ++i) {
    int w[4] = {-1, -1, -1, -1};
    EXPECT_TRUE(FileVersionGet(ProgramFileName(i), &w[0], &w[1], &w[2], &w[3])) << ProgramFileName(i);
    // Compares all four parts at once, as the arrays have the same size and type.
    EXPECT_EQ(std::memcmp(v, w, sizeof v), 0) << ProgramFileName(i);
  }
  char name[kVersionFileNameSize] = {};
  // Outputs may be null one by one, as long as at least one is asked for; here it is the name.
  ASSERT_TRUE(FileVersionNewest(nullptr, nullptr, nullptr, nullptr, name));
  EXPECT_STREQ(name, "vantrel") << "a tie keeps the main program";
  char text[kVersionTextSize];
  char want[kVersionTextSize];
  // Two digits for major, minor and build, three for the revision.
  std::snprintf(want, sizeof want, "Version %02d.%02d.%02d.%03d", v[0], v[1], v[2], v[3]);
  EXPECT_EQ(VersionGetText(text), 0);
  EXPECT_STREQ(text, want);
  // The test program is no program file of the product.
  EXPECT_FALSE(FileVersionGet(nullptr, nullptr, nullptr, nullptr, nullptr));
  // The calls that return a single part have no way to signal failure, so they give 0 when there
  // is no version.
  EXPECT_EQ(FileVersionMajor(nullptr), 0);
}

TEST_F(VersionTest, ALibraryNewerThanTheProgramGivesTheVersionLine) {
  WriteAll(5, 2, 1, 3, 7);  // libreptor.so
  int v[4] = {};
  char name[kVersionFileNameSize] = {};
  ASSERT_TRUE(FileVersionNewest(&v[0], &v[1], &v[2], &v[3], name));
  EXPECT_STREQ(name, "libreptor.so");
  // Puts the four parts into one number, 2000 + 100 + 30 + 7; this works only while each part
  // after the first is below ten.
  EXPECT_EQ(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], 2137);
  // Asking for all files gives the parts of the newest one, while a file's name gives that file's
  // own: 2 here, but 1 for the main program below.
  EXPECT_EQ(FileVersionMajor(kVersionAllFiles), 2);
  EXPECT_EQ(FileVersionMinor(kVersionAllFiles), 1);
  EXPECT_EQ(FileVersionBuild(kVersionAllFiles), 3);
  EXPECT_EQ(FileVersionRevision(kVersionAllFiles), 7);
  EXPECT_EQ(FileVersionMajor("vantrel"), 1);
  char text[kVersionTextSize];
  EXPECT_EQ(VersionGetText(text), 0);
  EXPECT_STREQ(text, "Version 02.01.03.007");
}

TEST_F(VersionTest, VersionsCompareMajorMinorThenBuildRevision) {
  struct Case {
    int v[4];
    bool newer;  // than 1.0.0.1
  };
  const Case cases[] = {
      {{1, 0, 0, 2}, true}, {{1, 0, 1, 0}, true}, {{1, 1, 0, 0}, true},  {{2, 0, 0, 0}, true},
      {{1, 0, 0, 1}, false}, {{1, 0, 0, 0}, false}, {{0, 9, 9, 9}, false},
  };
  for (const Case& c : cases) {
    // Rewrites every file, so no version from the case before is left.
    WriteAll(3, c.v[0], c.v[1], c.v[2], c.v[3]);  // libpanelkit.so
    char name[kVersionFileNameSize] = {};
    ASSERT_TRUE(FileVersionNewest(nullptr, nullptr, nullptr, nullptr, name));
    // A library has to be strictly newer to take the place of the main program; an equal one does
    // not.
    EXPECT_STREQ(name, c.newer ? "libpanelkit.so" : "vantrel") << c.v[0] << c.v[1] << c.v[2] << c.v[3];
  }
  // Two files alike and newest: the earlier one.
  WriteAll(3, 3, 0, 0, 0);
  WriteMarked(dir_ + "/libZor-2.so", 3, 0, 0, 0);
  char name[kVersionFileNameSize] = {};
  ASSERT_TRUE(FileVersionNewest(nullptr, nullptr, nullptr, nullptr, name));
  EXPECT_STREQ(name, "libpanelkit.so");
}

// Both a file without a mark and a missing file leave the newest version unknown, rather than
// being passed over in favour of the others.
TEST_F(VersionTest, AFileWithoutAVersionMakesTheNewestUnknown) {
  int major = 0;
  EXPECT_FALSE(FileVersionNewest(nullptr, nullptr, nullptr, nullptr, nullptr)) << "no output asked for";
  WriteAll();
  // Still false with every file marked, so this result comes from the lack of outputs and not from
  // the files.
  EXPECT_FALSE(FileVersionNewest(nullptr, nullptr, nullptr, nullptr, nullptr)) << "no output asked for";
  ASSERT_TRUE(FileVersionNewest(&major, nullptr, nullptr, nullptr, nullptr));
  // The temporary stream replaces the old content and is closed at the end of the statement, so
  // the text is on disk before the next line reads it.
  std::ofstream(dir_ + "/libnexdb.so") << "no mark in here";
  EXPECT_FALSE(FileVersionGet("libnexdb.so", &major, nullptr, nullptr, nullptr));
  EXPECT_FALSE(FileVersionNewest(&major, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(FileVersionMajor(kVersionAllFiles), 0);
  char text[kVersionTextSize];
  // The return value 1 tells that there is no version, but the text is still filled and can be
  // shown.
  EXPECT_EQ(VersionGetText(text), 1);
  EXPECT_STREQ(text, "No version information available.");
  std::filesystem::remove(dir_ + "/libnexdb.so");
  EXPECT_FALSE(FileVersionNewest(&major, nullptr, nullptr, nullptr, nullptr)) << "a missing file";
}

TEST_F(VersionTest, AMarkIsFoundWhereverItStands) {
  // Across the reader's 1 MB steps, and after a false start.
  for (size_t before : {size_t{0}, size_t{(1u << 20) - 10}, size_t{(1u << 20)}, size_t{3u << 20}}) {
    // At 1,048,566 bytes of filler the 32-byte mark has 10 bytes before the first 1 MB boundary
    // and 22 after it. The other sizes put it at the very start, exactly on a boundary and after
    // three full steps.
    WriteMarked(dir_ + "/big", 4, 5, 6, 7, before);
    int v[4] = {};
    // A full path is accepted as well as the bare names used in the other tests.
    ASSERT_TRUE(FileVersionGet((dir_ + "/big").c_str(), &v[0], &v[1], &v[2], &v[3])) << before;
    EXPECT_EQ(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], 4567) << before;
  }
  // A magic whose end is wrong is no mark.
  std::string bad = std::string("\177VantrelVersion", 16) + std::string(8, '\1') + "VtVerEnX";
  // These 32 bytes differ from a mark in the last one only, an X for the d.
  std::ofstream(dir_ + "/bad", std::ios::binary) << bad;
  EXPECT_FALSE(FileVersionGet((dir_ + "/bad").c_str(), nullptr, nullptr, nullptr, nullptr));
}

TEST(VersionSizeText, UnitsChangeAboveAWholeMegabyteAndGigabyte) {
  const struct {
    double bytes;
    const char* text;
  } cases[] = {
      {0, "0.00 KB"},           {1024, "1.00 KB"},          {1048576, "1024.00 KB"},
      {1048577, "1.00 MB"},     {1073741824, "1024.00 MB"}, {1073741825, "1.00 GB"},
      {-1048577 * 2.0, "-2048.00 KB"}, {8589934592.0, "8.00 GB"},
  };
  for (const auto& c : cases) {
    char out[32];
    EXPECT_STREQ(VersionSizeText(c.bytes, out, sizeof out), c.text) << c.bytes;
  }
}

TEST(EngineVersionText, NamesTheRecordManagerThatRuns) {
  char text[kEngineTextSize];
  ASSERT_EQ(EngineVersionText(text), 0);
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix. The text after "3." is left open, so another SQLite 3 release passes too.
  EXPECT_EQ(std::string(text).rfind("Nexdb on SQLite 3.", 0), 0u) << text;
  EXPECT_NE(std::string(text).find(" Version 1.0"), std::string::npos) << text;
}

}  // namespace versiontest
