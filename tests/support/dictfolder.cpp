/*
 * Readies a scratch company folder for dictionary tests; the paths are set first, so that the file
 * checks and later creations by number resolve under them.
 */
#include "dictfolder.h"

#include <algorithm>

#include "core/datafiletable.h"

namespace dicttest {

void DictFolder::SetUp() {
  FolderTest::SetUp();
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
  ASSERT_TRUE(corefiles::DataFileExists(FilePath(kFileKeyDefinitions))) << "the build compiles WZORIDX.DB";
  ASSERT_TRUE(corefiles::DataFileExists(FilePath(kFileDictionary))) << "the build compiles WZORCCOL.DB";
}

void DictFolder::Create(int number) {
  ASSERT_EQ(FileCreate(number, 0, nullptr, nullptr, nullptr), 0) << number;
}

FileHandle DictFolder::OpenFile(int number, int16_t mode) {
  FileHandle h;
  EXPECT_EQ(h.Open(number, mode), 0) << FilePath(number);
  return h;
}

void Put(char* field, size_t size, const char* text) {
  // Needs a size of at least 1; with size 5, "AB" becomes A, B, two blanks and NUL, and longer
  // text is cut to 4 characters.
  std::memset(field, ' ', size - 1);
  std::memcpy(field, text, std::min(std::strlen(text), size - 1));
  field[size - 1] = 0;
}

}  // namespace dicttest
