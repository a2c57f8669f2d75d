// The owner of a record-manager handle and the file-set scope: what they
// opened is closed when they go, on every way out, and never what they were
// lent.
#include <gtest/gtest.h>

#include <utility>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"

namespace {

class Owners : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    for (int file : {kAcctFile, kFileGnrl}) ASSERT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0);
  }
  // A file that any handle has open cannot be removed (85).
  static bool Closed(int file) { return NxDelete(FilePath(file)) == nx::kOk; }
};

TEST_F(Owners, OpenedIsClosedOnceLentNever) {
  FileHandle lent;
  {
    FileHandle opened;
    ASSERT_EQ(opened.Open(kAcctFile), 0);
    FileHandle moved = std::move(opened);
    EXPECT_FALSE(opened.IsOpen());
    ASSERT_EQ(lent.Open(kFileGnrl), 0);
    FileHandle borrowed = FileHandle::Borrow(lent.get());
    FileHandle shared = moved.Share();
    EXPECT_EQ(shared.get(), moved.get());
    EXPECT_EQ(borrowed.Use(lent.get(), kFileGnrl), 0);
    EXPECT_FALSE(borrowed.Owns());
  }
  EXPECT_TRUE(Closed(kAcctFile)) << "the owner closed it, the share and the moved-from did not twice";
  EXPECT_EQ(lent.Close(), 0) << "a lent.get() handle stays open";
}

TEST_F(Owners, AFailingSetClosesWhatItOpenedAndNamesTheFile) {
  FileSet set;
  EXPECT_EQ(set.Open({kAcctFile, kFileGnrl, kTaxFile}), nx::kFileNotFound);
  EXPECT_EQ(set.Failed(), kTaxFile);
  EXPECT_FALSE(set.IsOpen());
  EXPECT_TRUE(Closed(kAcctFile));
  EXPECT_TRUE(Closed(kFileGnrl));

  ASSERT_EQ(FileCreate(kAcctFile, 0, nullptr, nullptr, nullptr), 0);
  {
    ASSERT_EQ(set.Open({kAcctFile}), 0);
    FileSet kept = std::move(set);
    EXPECT_NE(kept[0], 0);
    FileSet copy = kept.Share();
  }
  EXPECT_TRUE(Closed(kAcctFile));
}

}  // namespace
