/*
 * Checks how the folders are found and turned into file paths: by the library's entry routine as
 * it loads, by the two setters, and by opening a data file in a given folder. The setters write
 * the shared state, and FilePath then builds each path from the folder its file number belongs to.
 * The tests therefore compare both the state and the finished paths.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "core/startup.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"

using corefiles::FolderTest;

TEST(Startup, LibraryEntryFindsTheProgramFolder) {
  // The entry routine ran when ZorBase was loaded: its folders are the
  // library's own, i.e. the program folder of the build.
  const SharedState* st = SharedStateGet();
  ASSERT_NE(st->programFolder[0], 0);
  EXPECT_EQ(std::string(st->baseFolder), std::string(st->programFolder) + "/ZOR4BASE");
  EXPECT_EQ(std::string(st->dictionaryFolder), std::string(st->programFolder) + "/ZORCDICT");
  EXPECT_EQ(std::string(ProgramPath()), st->programFolder);
}

TEST_F(FolderTest, FolderSettersFillSharedStateAndPaths) {
  SharedState* st = SharedStateGet();
  // A null path returns 0 like a real one, so the return does not say that a folder was set.
  EXPECT_EQ(ZORCSetExePath(nullptr), 0);
  ASSERT_EQ(ZORCSetExePath("/opt/vantrel"), 0);
  EXPECT_STREQ(st->programFolder, "/opt/vantrel");
  EXPECT_STREQ(st->baseFolder, "/opt/vantrel/ZOR4BASE");
  EXPECT_STREQ(st->dictionaryFolder, "/opt/vantrel/ZORCDICT");
  // File 99 lies in the base folder; below, 22 lies in the company folder and 92 in the dictionary
  // folder.
  EXPECT_STREQ(FilePath(99), "/opt/vantrel/ZOR4BASE/WZORRSC6.DAT");

  ASSERT_EQ(ZORCSetFilesPath(dir_.c_str()), 0);
  EXPECT_STREQ(st->companyFolder, dir_.c_str());
  EXPECT_EQ(std::string(FilePath(22)), dir_ + "/ZORCUST.DB");
  EXPECT_STREQ(FilePath(92), "/opt/vantrel/ZORCDICT/WZORCCOL.DB");

  // A new program folder keeps the open company.
  ASSERT_EQ(ZORCSetExePath("/srv/v"), 0);
  EXPECT_EQ(std::string(FilePath(22)), dir_ + "/ZORCUST.DB");
  EXPECT_EQ(ZORCSetFilesPath(nullptr), 0);
  // The null path above left the company folder as it was.
  EXPECT_EQ(std::string(DataPath()), dir_);
}

TEST_F(FolderTest, FileCanOpenInFolderWithOrWithoutSeparator) {
  ASSERT_EQ(FileCreate(22, 0, dir_.c_str(), nullptr, nullptr), 0);
  int status = -1;
  EXPECT_EQ(FileCanOpenInFolder(22, dir_.c_str(), &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FileCanOpenInFolder(22, (dir_ + "/").c_str(), nullptr), 1);
  // File 1 was never created here, so the status tells why the open failed.
  EXPECT_EQ(FileCanOpenInFolder(1, dir_.c_str(), &status), 0);
  EXPECT_EQ(status, nx::kFileNotFound);

  // An empty folder opens the bare file name.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  int bare = FileCanOpenInFolder(22, "", &status);
  // The working folder is put back before the result is checked, as it belongs to the whole
  // process.
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(bare, 1);
  EXPECT_EQ(status, 0);
}
