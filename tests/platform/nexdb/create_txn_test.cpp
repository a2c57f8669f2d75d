// Files made inside a transaction in a folder that holds none yet, as a new
// company's are: they land with the transaction's end or not at all, also
// when the server's database is empty and gets its catalogue first.
#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

class CreateInTransaction : public nxtest::EngineTest {};

TEST_P(CreateInTransaction, TheFirstFilesOfAFolderLandWithTheTransactionOrNotAtAll) {
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "aborted");
    const std::string a = dir.File("FIRST.DB"), b = dir.File("SECOND.DB");
    ASSERT_EQ(NxBegin(), kOk);
    ASSERT_EQ(l.Create(a), kOk);
    ASSERT_EQ(l.Create(b), kOk);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, a.c_str(), kModeNormal), kOk);
    Rec r(16);
    r.Put<int32_t>(0, 7);
    EXPECT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
    NxClose(h);
    ASSERT_EQ(commit ? NxEnd() : NxAbort(), kOk);
    const int16_t exists = commit ? kOk : kFileNotFound;
    EXPECT_EQ(NxExists(a.c_str()), exists);
    EXPECT_EQ(NxExists(b.c_str()), exists);
  }
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, dir.File("FIRST.DB").c_str(), kModeNormal), kOk);
  EXPECT_EQ(NxRecordCount(h), 1);
  NxClose(h);
}

INSTANTIATE_TEST_SUITE_P(Engines, CreateInTransaction, NXTEST_ENGINES);

}  // namespace
