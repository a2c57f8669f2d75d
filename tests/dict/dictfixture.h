// A company folder in a scratch folder, the built key definitions and column
// dictionary, and small record helpers shared by the dictionary tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/dictionary.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"

namespace dicttest {

class DictFolder : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    ASSERT_TRUE(corefiles::DataFileExists(FilePath(kFileKeyDefinitions))) << "the build compiles WZORIDX.DB";
    ASSERT_TRUE(corefiles::DataFileExists(FilePath(kFileDictionary))) << "the build compiles WZORCCOL.DB";
  }

  void Create(int number) { ASSERT_EQ(FileCreate(number, 0, nullptr, nullptr, nullptr), 0) << number; }

  int16_t OpenFile(int number, int16_t mode = 0) {
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, FilePath(number), mode), 0) << FilePath(number);
    return h;
  }
};

// Copies text into a fixed field, blank-padded, NUL at the end of the field.
inline void Put(char* field, size_t size, const char* text) {
  std::memset(field, ' ', size - 1);
  std::memcpy(field, text, std::min(std::strlen(text), size - 1));
  field[size - 1] = 0;
}

}  // namespace dicttest
