// The key-position saver: a scan in between leaves the handle on the key path
// and record it was on, and a handle that had no record gets its key path
// back all the same.
#include <gtest/gtest.h>

#include <cstring>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/keypossaver.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "records/account_record.h"

namespace keypossaver_test {

class Saver : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    ASSERT_EQ(FileCreate(kAcctFile, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(h_.Open(kAcctFile), 0);
    // Numbers ascending, descriptions descending: key 1 runs the other way.
    const char* rows[][2] = {{"1000", "Z"}, {"2000", "Y"}, {"3000", "X"}};
    for (auto& r : rows) {
      TagAccount a{};
      std::strcpy(a.accountNumber, r[0]);
      std::strcpy(a.description, r[1]);
      ASSERT_EQ(NxWrite(nx::kOpInsert, h_.get(), nullptr, &a, sizeof a), 0);
    }
  }
  void TearDown() override {
    h_.Close();
    FolderTest::TearDown();
  }
  std::string Read(int16_t op) {
    TagAccount a{};
    char key[255] = {};
    return NxRead(op, h_.get(), key, &a, sizeof a) == 0 ? a.accountNumber : "";
  }
  int16_t KeyPath() {
    int16_t key = -1;
    NxGetDefaults(h_.get(), &key, nullptr);
    return key;
  }

  FileHandle h_;
};

TEST_F(Saver, KeyPathAndRecordComeBack) {
  NxSetDefaults(h_.get(), 0, nx::kLockSingleNoWait);
  ASSERT_EQ(Read(nx::kOpGetFirst), "1000");
  {
    KeyPosSaver saver(h_.get());
    EXPECT_EQ(saver.keyNumber(), 0);
    NxSetDefaults(h_.get(), 1, -1);
    EXPECT_EQ(Read(nx::kOpGetFirst), "3000");
  }
  EXPECT_EQ(KeyPath(), 0);
  EXPECT_EQ(Read(nx::kOpGetNext), "2000");
  int16_t bias = -1;
  NxGetDefaults(h_.get(), nullptr, &bias);
  EXPECT_EQ(bias, nx::kLockSingleNoWait);
}

TEST_F(Saver, NoRecordAtTheStartStillGetsItsKeyPathBack) {
  h_.Close();  // a fresh handle has no current record
  ASSERT_EQ(h_.Open(kAcctFile), 0);
  NxSetDefaults(h_.get(), 1, -1);
  KeyPosSaver saver(h_.get());
  EXPECT_EQ(saver.position(), 0u);
  NxSetDefaults(h_.get(), 0, -1);
  EXPECT_EQ(Read(nx::kOpGetLast), "3000");
  EXPECT_NE(saver.Restore(), 0);
  EXPECT_EQ(KeyPath(), 1);
}

}  // namespace keypossaver_test
