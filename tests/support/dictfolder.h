// A company folder in a scratch folder, the built key definitions and column
// dictionary, and small record helpers shared by the dictionary tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"

namespace dicttest {

class DictFolder : public corefiles::FolderTest {
 protected:
  void SetUp() override;
  void Create(int number);
  FileHandle OpenFile(int number, int16_t mode = 0);
};

// Copies text into a fixed field, blank-padded, NUL at the end of the field.
void Put(char* field, size_t size, const char* text);

}  // namespace dicttest
