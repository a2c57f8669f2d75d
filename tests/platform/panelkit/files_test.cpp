/*
 * Checks the file, folder, text-reader and memory calls against real files on disk. Tests built on
 * the fixture work in a temporary folder of their own, preparing files with plain C++ streams and
 * often reading results back the same way, so a library call is not judged only by its own
 * counterpart. Handles pass from the open calls to the read, write and close calls, and are used
 * once more after closing to show that they are refused. The memory test needs no folder and
 * stands outside the fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "panelkit/files.h"
#include "panelkit/memory.h"

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so this must be a writable array;
    // dir_ keeps a copy because the array ends with the function.
    char tmpl[] = "/tmp/pkfilesXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& content) const {
    // The stream is a temporary, closed at the end of the statement, so the content is written out
    // before the next call looks at the file. Binary mode keeps line ends and null bytes as given.
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

TEST_F(Files, ExistsAndDeleteWithCapitalNames) {
  Write("ZORACCT.DB", "x");
  EXPECT_EQ(PkFileExists(Path("ZORACCT.DB").c_str()), 0);
  EXPECT_EQ(PkFileExists(Path("zoracct.db").c_str()), 0);  // case-insensitive second look
  EXPECT_EQ(PkFileExists(Path("ZORCUST.DB").c_str()), -1);
  EXPECT_EQ(PkFileExists(Path("none/ZORACCT.DB").c_str()), -1);
  EXPECT_EQ(PkFileExists(""), -1);
  EXPECT_EQ(PkFileExists(nullptr), -1);
  char resolved[512];
  ASSERT_TRUE(PkPathResolve(Path("ZorAcct.db").c_str(), resolved, sizeof resolved));
  EXPECT_EQ(std::string(resolved), Path("ZORACCT.DB"));

  EXPECT_EQ(PkFileDelete(Path("zoracct.db").c_str()), 0);
  EXPECT_EQ(PkFileExists(Path("ZORACCT.DB").c_str()), -1);
  EXPECT_EQ(PkFileDelete(Path("ZORACCT.DB").c_str()), -1);  // already gone
  EXPECT_EQ(PkFileDelete(dir_.c_str()), -1);                // folders are not deleted
  EXPECT_TRUE(PkFolderExists(dir_.c_str()));
}

TEST_F(Files, PatternDeleteAndFolderSize) {
  Write("A.TMP", "12345");
  Write("b.tmp", "123");
  Write("C.DAT", "1");
  ASSERT_EQ(PkFolderCreate(Path("SUB.TMP").c_str()), 0);  // a folder never matches
  // A.TMP and b.tmp give 5 + 3 = 8 bytes, so the pattern ignores case; the wider "*" below adds
  // the one byte of C.DAT for 9.
  EXPECT_EQ(PkFolderSize(Path("*.TMP").c_str()), 8);
  EXPECT_EQ(PkFolderSize(Path("*").c_str()), 9);
  EXPECT_EQ(PkFileDeletePattern(Path("*.TMP").c_str()), 2);
  EXPECT_EQ(PkFileExists(Path("C.DAT").c_str()), 0);
  EXPECT_EQ(PkFileExists(Path("A.TMP").c_str()), -1);
  EXPECT_TRUE(PkFolderExists(Path("SUB.TMP").c_str()));
  // No match in an existing folder counts as 0 deletions, while a missing folder is an error, -1.
  EXPECT_EQ(PkFileDeletePattern(Path("*.TMP").c_str()), 0);
  EXPECT_EQ(PkFileDeletePattern(Path("missing/*.TMP").c_str()), -1);
  EXPECT_EQ(PkFolderSize(Path("missing/*").c_str()), -1);
}

TEST_F(Files, CopyReplacesTargetWhole) {
  std::string big(200000, 'q');
  // A null byte inside the data would expose a copy that treats the content as a string.
  big[12345] = '\0';
  Write("SRC.DB", big);
  Write("DST.DB", "old contents");
  ASSERT_EQ(chmod(Path("SRC.DB").c_str(), 0640), 0);
  // The target comes first and the source second; the target must take over the source's
  // permission bits as well as its bytes.
  EXPECT_EQ(PkFileCopy(Path("DST.DB").c_str(), Path("SRC.DB").c_str()), 0);
  EXPECT_EQ(Read("DST.DB"), big);
  struct stat st;
  ASSERT_EQ(stat(Path("DST.DB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(PkFileCopy(Path("NEW.DB").c_str(), Path("MISSING.DB").c_str()), -1);
  EXPECT_EQ(PkFileExists(Path("NEW.DB").c_str()), -1);
  EXPECT_EQ(PkFileCopy(Path("nofolder/NEW.DB").c_str(), Path("SRC.DB").c_str()), -1);
  // No temporary file is left behind.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) entries += e.is_regular_file();
  // Only SRC.DB and DST.DB may remain, which also covers the two failed copies above.
  EXPECT_EQ(entries, 2);
}

TEST_F(Files, FoldersAndDiskSpace) {
  EXPECT_EQ(PkFolderCreate(Path("A/B/C").c_str()), 0);
  EXPECT_TRUE(PkFolderExists(Path("A/B/C").c_str()));
  EXPECT_EQ(PkFolderCreate(Path("A/B/C/").c_str()), 0);  // already there
  Write("FILE", "x");
  EXPECT_EQ(PkFolderCreate(Path("FILE").c_str()), -1);
  EXPECT_FALSE(PkFolderExists(Path("FILE").c_str()));
  EXPECT_GT(PkDiskFree(dir_.c_str()), 0);
  EXPECT_EQ(PkDiskFree(Path("missing").c_str()), -1);
}

TEST_F(Files, PlainFilesByHandle) {
  int h = 0;
  ASSERT_EQ(PkFileCreate(Path("OUT.TXT").c_str(), &h), 0);
  int32_t written = 0;
  EXPECT_EQ(PkFileWrite(h, "hello\r\n", 7, &written), 0);
  EXPECT_EQ(written, 7);
  EXPECT_EQ(PkFileClose(h), 0);
  EXPECT_EQ(PkFileClose(h), -1);  // not open any more
  EXPECT_EQ(PkFileWrite(h, "x", 1, &written), -1);
  EXPECT_EQ(Read("OUT.TXT"), "hello\r\n");

  ASSERT_EQ(PkFileOpen(Path("OUT.TXT").c_str(), kPkFileRead, &h), 0);
  char buf[16] = {};
  int32_t got = 0;
  EXPECT_EQ(PkFileRead(h, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 7);
  // The text is built from the returned count, since a read adds no terminating null.
  EXPECT_EQ(std::string(buf, got), "hello\r\n");
  EXPECT_EQ(PkFileClose(h), 0);
  EXPECT_EQ(PkFileOpen(Path("MISSING").c_str(), kPkFileRead, &h), -1);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(PkFileClose(0), -1);  // a descriptor this layer did not open is left alone
}

TEST_F(Files, TextFileReaderCutsLongLines) {
  Write("NOTE.TXT", "a\r\nbb\n\nlong line here\nfive5\r\nlast");
  int h = -1;
  // The handle is read as well as written: -1 starts a new reader, while an open handle is reused
  // further down.
  ASSERT_EQ(PkTextFileOpen(&h, Path("NOTE.TXT").c_str(), 5), kPkTextOk);
  struct Line { const char* text; int cut; } expected[] = {
      {"a", 0}, {"bb", 0}, {"", 0}, {"long ", 1}, {"five5", 0}, {"last", 0},
  };
  // Five characters, the limit given at opening, plus the terminating null. "long line here"
  // yields "long " with cut set to 1 and its rest is skipped, so the next read gives "five5",
  // which fits exactly and is not cut.
  char line[6];
  int cut = -1;
  for (const auto& e : expected) {
    ASSERT_EQ(PkTextFileReadLine(h, line, &cut), kPkTextOk);
    EXPECT_STREQ(line, e.text);
    EXPECT_EQ(cut, e.cut) << e.text;
  }
  EXPECT_EQ(PkTextFileReadLine(h, line, &cut), kPkTextEnd);
  EXPECT_EQ(PkTextFileReadLine(h, line), kPkTextEnd);
  EXPECT_EQ(PkTextFileRewind(h), kPkTextOk);
  ASSERT_EQ(PkTextFileReadLine(h, line), kPkTextOk);
  EXPECT_STREQ(line, "a");
  // Opening again on the reader's handle starts it over.
  ASSERT_EQ(PkTextFileReadLine(h, line), kPkTextOk);
  // The read just before consumed "a", so getting "a" again proves the restart; no path is needed
  // for an open handle.
  ASSERT_EQ(PkTextFileOpen(&h, nullptr, 5), kPkTextOk);
  ASSERT_EQ(PkTextFileReadLine(h, line), kPkTextOk);
  EXPECT_STREQ(line, "a");
  EXPECT_EQ(PkTextFileClose(h), kPkTextOk);
  EXPECT_EQ(PkTextFileReadLine(h, line), kPkTextBadHandle);
  EXPECT_EQ(PkTextFileClose(h), kPkTextBadHandle);

  int h2 = -1;
  EXPECT_EQ(PkTextFileOpen(&h2, Path("MISSING.TXT").c_str(), 80), kPkTextMissing);
  EXPECT_EQ(h2, -1);
  EXPECT_EQ(PkTextFileOpen(&h2, dir_.c_str(), 80), kPkTextCannotOpen);
  Write("EMPTY.TXT", "");
  ASSERT_EQ(PkTextFileOpen(&h2, Path("empty.txt").c_str(), 80), kPkTextOk);
  EXPECT_EQ(PkTextFileReadLine(h2, line), kPkTextEnd);
  EXPECT_EQ(PkTextFileClose(h2), kPkTextOk);
}

TEST(Memory, BlocksAreZeroedOrNull) {
  auto* block = static_cast<unsigned char*>(PkMemGet(85, 3));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 85 * 3; ++i) ASSERT_EQ(block[i], 0) << i;
  PkMemFree(block);
  EXPECT_EQ(PkMemGet(SIZE_MAX / 2, 4), nullptr);  // the product overflows
  // A request for zero bytes also gives null, so null alone does not mean that memory ran out.
  EXPECT_EQ(PkMemGet(0, 4), nullptr);
  PkMemFree(nullptr);
}

}  // namespace
