/*
 * Checks the numbered data file table and the path functions that read it. PathsSet fixes the
 * program, company and base folders for the whole process, and later lookups turn a number into a
 * name or a full path from them, so the order of calls matters. The paths returned point into
 * shared folder buffers, which a later call can cut back or overwrite. The remaining tests put
 * real files in a temporary folder to try the existence checks and the deletion of pre-image
 * files, and the last one builds auxiliary file paths from the record manager's path block.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"

namespace fs = std::filesystem;
using corefiles::FolderTest;
using corefiles::Touch;
using corefiles::TouchPlain;

namespace {

// Names and paths asked for with a number outside 1 to 101 come back as this text, not as null, so
// a caller can print the result unchecked but cannot tell failure by testing the pointer.
const char* const kInvalid = "Invalid file number or paths not initialized.";

TEST(DataFileTable, KindsAndNumbers) {
  EXPECT_FALSE(FileNumberValid(0));
  EXPECT_TRUE(FileNumberValid(1));
  EXPECT_TRUE(FileNumberValid(101));
  EXPECT_FALSE(FileNumberValid(102));
  EXPECT_FALSE(FileNumberValid(-1));
  EXPECT_TRUE(FileIsCompanyFile(1));
  EXPECT_TRUE(FileIsCompanyFile(86));
  EXPECT_FALSE(FileIsCompanyFile(87));
  EXPECT_FALSE(FileIsCompanyFile(0));
  EXPECT_FALSE(FileIsCompanyFile(-3)) << "auxiliary files are not numbered company files";
  EXPECT_STREQ(kDataFiles[0].name, kInvalid);
  // The page size changes between 93 and 94, while company files end at 86, so one range cannot be
  // worked out from the other.
  for (int n = 1; n <= 93; ++n) EXPECT_EQ(kDataFiles[n].pageSize, 4096) << n;
  for (int n = 94; n <= 101; ++n) EXPECT_EQ(kDataFiles[n].pageSize, 0) << n;
}

TEST(DataFileTable, NamesAndOlderNames) {
  struct Case {
    int number;
    const char* name;
    const char* old;
  };
  // The older name puts XA43 in place of ZOR, and XA43R in place of WZOR: ZORCUST.DB gives
  // XA43CUST.DB, WZORIDX.DB gives XA43RIDX.DB.
  const Case cases[] = {
      {1, "ZORACCT.DB", "XA43ACCT.DB"},   {22, "ZORCUST.DB", "XA43CUST.DB"},
      {86, "ZORGEN4.DB", "XA43GEN4.DB"},  {87, "ZORCID.DB", "XA43CID.DB"},
      {90, "WZORIDX.DB", "XA43RIDX.DB"},  {99, "WZORRSC6.DAT", "XA43RRSC6.DAT"},
      {0, kInvalid, kInvalid},            {102, kInvalid, kInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(FileName(c.number), c.name) << c.number;
    EXPECT_STREQ(FileNameOld(c.number), c.old) << c.number;
  }
}

TEST_F(FolderTest, FilePathsByKind) {
  // With a null base folder, PathsSet derives one by adding ZOR4BASE to the program folder, which
  // is why BasePath is /opt/zor/ZOR4BASE below.
  ASSERT_EQ(PathsSet("/opt/zor", "/data/acme", nullptr), 0);
  struct Case {
    int number;
    const char* path;
  };
  // Company files go to the company folder and 90 and 99 to the base folder, but 92 goes to
  // ZORCDICT under the program folder.
  const Case cases[] = {
      {22, "/data/acme/ZORCUST.DB"},
      {92, "/opt/zor/ZORCDICT/WZORCCOL.DB"},
      {99, "/opt/zor/ZOR4BASE/WZORRSC6.DAT"},
      {90, "/opt/zor/ZOR4BASE/WZORIDX.DB"},
      {0, kInvalid},
      {102, kInvalid},
      {-1, kInvalid},
  };
  for (const Case& c : cases) EXPECT_STREQ(FilePath(c.number), c.path) << c.number;
  EXPECT_STREQ(ProgramPath(), "/opt/zor");
  EXPECT_STREQ(DataPath(), "/data/acme");
  EXPECT_STREQ(BasePath(), "/opt/zor/ZOR4BASE");
  EXPECT_STREQ(ImagesPath(), "/data/acme/IMAGES/");

  // Folders that already end with a separator do not get a second one.
  ASSERT_EQ(PathsSet("/opt/zor/", "/data/acme/", "/base/"), 0);
  EXPECT_STREQ(FilePath(1), "/data/acme/ZORACCT.DB");
  EXPECT_STREQ(FilePath(93), "/base/ZORGEN2.DB");
  // An explicit base folder does not move file 92, which still hangs on the program folder.
  EXPECT_STREQ(FilePath(92), "/opt/zor/ZORCDICT/WZORCCOL.DB");
  EXPECT_STREQ(ImagesPath(), "/data/acme/IMAGES/");
}

TEST_F(FolderTest, PathResultsShareTheirFolderBuffer) {
  ASSERT_EQ(PathsSet("/opt/zor", "/data/acme", nullptr), 0);
  // Kept as a bare pointer on purpose, to show that a caller who needs the path after another call
  // must copy it first.
  const char* cust = FilePath(22);
  EXPECT_STREQ(cust, "/data/acme/ZORCUST.DB");
  // Called for its side effect: it ends the text in the company buffer after the folder, and the
  // file name that cust showed is gone.
  DataPath();
  EXPECT_STREQ(cust, "/data/acme") << "DataPath cuts the earlier path back to the folder";

  const char* base = FilePath(90);
  // Files 90 and 91 are both built in the base buffer, so the second name replaces the first under
  // the pointer still held.
  FilePath(91);
  EXPECT_STREQ(base, "/opt/zor/ZOR4BASE/WZORVAR.DB") << "same buffer, later result";
  const char* dict = FilePath(92);
  BasePath();
  EXPECT_STREQ(dict, "/opt/zor/ZORCDICT/WZORCCOL.DB") << "the dictionary path is in the program buffer";
}

TEST_F(FolderTest, PathsSetTakesItsOwnBuffersAndRefusesOverlongFolders) {
  ASSERT_EQ(PathsSet("/opt/zor", "/data/acme", nullptr), 0);
  // Setting the company folder passes the other two folders back in.
  ASSERT_EQ(PathsSet(ProgramPath(), "/data/other", BasePath()), 0);
  // The arguments above point into the very buffers PathsSet fills. These checks would fail if it
  // overwrote a folder before it had read it.
  EXPECT_STREQ(ProgramPath(), "/opt/zor");
  EXPECT_STREQ(BasePath(), "/opt/zor/ZOR4BASE");
  ASSERT_EQ(PathsSet(ProgramPath(), DataPath(), "/b"), 0);
  EXPECT_STREQ(DataPath(), "/data/other");

  std::string huge = "/" + std::string(kFolderMax + 10, 'a');
  // The folder is 11 characters over kFolderMax, and it is refused both as program folder and as
  // company folder.
  EXPECT_EQ(PathsSet(huge.c_str(), nullptr, nullptr), -1);
  EXPECT_EQ(PathsSet("/opt/zor", huge.c_str(), nullptr), -1);
  // The limit also binds the derived base folder. With the 9 characters of /ZOR4BASE added, this
  // folder comes to exactly kFolderMax; one character more, as in tooLongForBase, is refused.
  std::string justFits(kFolderMax - std::strlen("/ZOR4BASE"), 'c');
  EXPECT_EQ(PathsSet(justFits.c_str(), "/d", nullptr), 0);
  // The limit is on folders, not on whole paths: 21 characters are added here, so this path is 12
  // longer than kFolderMax and must still come back uncut.
  EXPECT_EQ(std::string(FilePath(92)).size(), justFits.size() + std::strlen("/ZORCDICT/WZORCCOL.DB"));
  std::string tooLongForBase(kFolderMax - std::strlen("/ZOR4BASE") + 1, 'c');
  EXPECT_EQ(PathsSet(tooLongForBase.c_str(), "/d", nullptr), -1);
  EXPECT_STREQ(DataPath(), "/d") << "a refused call changes nothing";

  // An empty company folder falls back to the default one.
  ASSERT_EQ(PathsSet("/opt/zor", "", nullptr), 0);
  EXPECT_STREQ(DataPath(), "/opt/zor/ZORFILES");
}

TEST_F(FolderTest, FilesAreFoundInAnyLetterCaseInTheirFolder) {
  ASSERT_EQ(PathsSet(dir_.c_str(), dir_.c_str(), dir_.c_str()), 0);
  Touch(dir_ + "/zorcust.db");
  Touch(dir_ + "/ZORACCT.DB");
  // Data files keep the table's name: the record manager matches any case.
  EXPECT_EQ(std::string(FilePath(22)), dir_ + "/ZORCUST.DB");
  FileHandle h;
  EXPECT_EQ(h.Open(22), 0) << "the file made as zorcust.db";
  h.Close();
  EXPECT_EQ(std::string(FilePath(1)), dir_ + "/ZORACCT.DB");
  EXPECT_EQ(std::string(FilePath(2)), dir_ + "/ZORAPOP.DB") << "a missing file keeps the table's name";
  // A null folder means the folder PathsSet gave for that kind of file; a folder passed in takes
  // its place.
  EXPECT_TRUE(FileExists(nullptr, 22));
  EXPECT_TRUE(FileExists(dir_.c_str(), 22));
  EXPECT_TRUE(FileExists((dir_ + "/").c_str(), 1));
  EXPECT_TRUE(FileExists((dir_ + "   ").c_str(), 1)) << "blank-padded folder fields";
  EXPECT_FALSE(FileExists(dir_.c_str(), 2));
  // The column dictionary lives in the program folder's ZORCDICT.
  fs::create_directory(dir_ + "/ZORCDICT");
  // The ZORCDICT folder alone is not enough, the dictionary file has to be in it.
  EXPECT_FALSE(FileExists(nullptr, 92));
  Touch(dir_ + "/ZORCDICT/wzorccol.db");
  EXPECT_TRUE(FileExists(nullptr, 92));
  EXPECT_EQ(std::string(FilePath(92)), dir_ + "/ZORCDICT/WZORCCOL.DB");
  EXPECT_FALSE(FileExists(dir_.c_str(), 0));
  EXPECT_FALSE(FileExists(dir_.c_str(), 102));
  // A plain file of the folder is no data file, whatever its name.
  TouchPlain(dir_ + "/ZORAPOP.DB");
  EXPECT_FALSE(FileExists(dir_.c_str(), 2));
  // Help files are plain files, found on disk in their own letter case.
  EXPECT_FALSE(FileExists(nullptr, 101));
  TouchPlain(dir_ + "/wzorndx.hlp");
  EXPECT_TRUE(FileExists(nullptr, 101));
  // Unlike a data file, a help file gets the name found on disk, since a plain open on a file
  // system that minds letter case would miss WZORNDX.HLP.
  EXPECT_EQ(std::string(FilePath(101)), dir_ + "/wzorndx.hlp");
}

TEST_F(FolderTest, SetChecksNameTheFirstMissingFile) {
  ASSERT_EQ(PathsSet(dir_.c_str(), dir_.c_str(), dir_.c_str()), 0);
  int missing = -1;
  EXPECT_FALSE(CompanyFilesExist(nullptr, &missing));
  EXPECT_EQ(missing, 1);
  // The seven numbers left out, 30, 44 to 46 and 49 to 51, are not required: the check passes
  // without them and reports 0 as the missing number.
  for (int n = 1; n <= 86; ++n)
    if (n != 30 && !(n >= 44 && n <= 46) && !(n >= 49 && n <= 51)) Touch(dir_ + "/" + FileName(n));
  EXPECT_TRUE(CompanyFilesExist(nullptr, &missing));
  EXPECT_EQ(missing, 0);
  // ZORTERM is file 57 and ZORWHSE file 83. With both gone the check names 57, and once ZORTERM is
  // back it names 83.
  ASSERT_EQ(NxDelete((dir_ + "/ZORTERM.DB").c_str()), 0);
  ASSERT_EQ(NxDelete((dir_ + "/ZORWHSE.DB").c_str()), 0);
  EXPECT_FALSE(CompanyFilesExist(dir_.c_str(), &missing));
  EXPECT_EQ(missing, 57) << "the walk stops at the lowest missing number";
  Touch(dir_ + "/zorterm.db");
  EXPECT_FALSE(CompanyFilesExist(dir_.c_str(), &missing));
  EXPECT_EQ(missing, 83);

  std::string base = dir_ + "/base";
  fs::create_directory(base);
  EXPECT_FALSE(BaseFilesExist(base.c_str(), &missing));
  // The walk over the base folder starts reporting at 89, since 87 and 88 are not required there.
  EXPECT_EQ(missing, 89);
  for (int n = 87; n <= 101; ++n) {
    if (n == 87 || n == 88 || n == 92 || n == 93) continue;
    if (n >= 100)
      TouchPlain(base + "/" + FileName(n));  // the help files
    else
      Touch(base + "/" + FileName(n));
  }
  EXPECT_TRUE(BaseFilesExist(base.c_str(), &missing)) << "company list, stations and security are not required";
  EXPECT_EQ(missing, 0);
  fs::remove(base + "/WZORNDX.HLP");
  // The caller may pass null when the number of the missing file is of no interest.
  EXPECT_FALSE(BaseFilesExist(base.c_str(), nullptr));
}

TEST_F(FolderTest, PreImageFileDeleteReplacesTheExtension) {
  // The dot in the folder name is there for the NOEXT case: a search for the last dot in the whole
  // path would find this one and build co.PRE.
  std::string sub = dir_ + "/co.2024";
  fs::create_directory(sub);
  TouchPlain(sub + "/ZORACCT.PRE");
  Touch(sub + "/ZORACCT.DB");
  TouchPlain(sub + "/NOEXT.PRE");
  // A false result goes with a deleted file here, so it must not be read as failure.
  EXPECT_FALSE(PreImageFileDelete((sub + "/ZORACCT.DB").c_str()));
  EXPECT_FALSE(fs::exists(sub + "/ZORACCT.PRE"));
  EXPECT_TRUE(corefiles::DataFileExists(sub + "/ZORACCT.DB"));
  // The folder's own dot is not the extension's.
  EXPECT_FALSE(PreImageFileDelete((sub + "/NOEXT").c_str()));
  EXPECT_FALSE(fs::exists(sub + "/NOEXT.PRE"));
  EXPECT_TRUE(fs::exists(sub));
}

TEST(AuxFiles, NamesAndPathsFromThePathBlock) {
  char text[kAuxPathSize];
  // Auxiliary files run from -1 to -7. Zero, positive numbers and -8 give an empty string, not the
  // invalid-number text of the main table.
  EXPECT_STREQ(AuxFileName(-1, text), "ZORMMCS.DB");
  EXPECT_STREQ(AuxFileName(-6, text), "KYCTSLDT.DB");
  EXPECT_STREQ(AuxFileName(0, text), "");
  EXPECT_STREQ(AuxFileName(-7, text), "KYCTCID.DB");
  EXPECT_STREQ(AuxFileName(-8, text), "");
  EXPECT_STREQ(AuxFileName(1, text), "");

  unsigned char saved[nx::kPathBlockSize];
  // The path block outlives the test, so it is saved here and put back at the end for the tests
  // that follow.
  NxGetPathBlock(saved);
  unsigned char block[nx::kPathBlockSize] = {};
  // The block holds four folders of 144 bytes each, at 0, 144, 288 and 432. AuxFilePath takes the
  // last one, and its closing slash is not doubled.
  std::strcpy(reinterpret_cast<char*>(block) + 0, "/opt/zor");
  std::strcpy(reinterpret_cast<char*>(block) + 144, "/opt/zor/ZOR4BASE");
  std::strcpy(reinterpret_cast<char*>(block) + 288, "/opt/zor/ZORCDICT");
  std::strcpy(reinterpret_cast<char*>(block) + 432, "/data/acme/");
  ASSERT_EQ(NxSetPathBlock(block), 0);
  EXPECT_STREQ(AuxFilePath(-3, text), "/data/acme/ZORRECA.DB");
  EXPECT_STREQ(AuxFilePath(-5, text), "/data/acme/KYCTSLHD.DB");
  EXPECT_STREQ(AuxFilePath(-7, text), "/data/acme/KYCTCID.DB");
  EXPECT_STREQ(AuxFilePath(-8, text), "");
  // A 144-byte folder without its NUL still gives a whole path, and a buffer
  // that cannot hold it gives nothing rather than a cut path.
  std::memset(block + 432, 'f', 144);
  ASSERT_EQ(NxSetPathBlock(block), 0);
  // The whole path is 144 + 11 = 155 characters, read without running on past the end of the
  // folder field.
  EXPECT_EQ(std::string(AuxFilePath(-4, text)), std::string(144, 'f') + "/ZORRECD.DB");
  char small[40];
  EXPECT_STREQ(AuxFilePath(-4, small, sizeof small), "");
  NxSetPathBlock(saved);
}

}  // namespace
