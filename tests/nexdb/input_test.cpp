// Bad input: refused specifications create nothing; files that are not ours,
// empty, cut short or garbage open with a status and never crash.
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

// Feeds the record manager bad specifications and bad files and compares the status it returns
// with the expected one. The SpecCase table drives the parameterised BadSpec test, which also
// checks that a refused creation leaves the folder empty. The BadFiles fixture builds a valid file
// of 3000 records for each test; its tests then cut, overwrite or edit that data, or change the
// file's permissions. Files are opened through OpenStatus, which closes what it opens, so one
// check does not hold a file open for the next.
struct SpecCase {
  const char* name;
  Layout layout;
  int16_t status;
};

// GoogleTest finds this overload by argument type and prints the case name in reports instead of a
// dump of the struct's bytes.
void PrintTo(const SpecCase& c, std::ostream* os) { *os << c.name; }

// Each inner list is one key and its elements are that key's segments; an empty outer list gives a
// layout with no keys.
Layout With(int16_t recordLength, std::vector<std::vector<NxKeySpec>> keys, int16_t pageSize = 1024) {
  Layout l;
  l.recordLength = recordLength;
  l.pageSize = pageSize;
  for (auto& k : keys) l.Key(k);
  return l;
}

std::vector<SpecCase> SpecCases() {
  // The count is raised by hand, one above the limit of 119, without adding segments.
  Layout tooManyKeys = With(64, {});
  tooManyKeys.keyCount = 120;
  Layout shortSpecs = With(64, {{Seg(1, 4)}});
  shortSpecs.keyCount = 2;
  // One key of two segments, of which just the first allows duplicates.
  Layout inconsistent = With(64, {{Seg(1, 4, kKeyDuplicates), Seg(5, 4, 0)}});
  // Cases aim at a single fault. 16896 is 33 times 512, so its size and not its divisibility is
  // wrong. Segments of 200 and 100 bytes fit a 400-byte record but make a 300-byte key. Positions
  // count from 1, so 8 bytes from position 60 end at 67, past a 64-byte record.
  return {
      {"RecordTooShort", With(3, {{Seg(1, 2)}}), kInvalidRecordLength},
      {"RecordLengthZero", With(0, {}), kInvalidRecordLength},
      {"PageSizeNotMultipleOf512", With(64, {{Seg(1, 4)}}, 700), kPageSizeError},
      {"PageSizeTooSmall", With(64, {{Seg(1, 4)}}, 256), kPageSizeError},
      {"PageSizeTooLarge", With(64, {{Seg(1, 4)}}, 16896), kPageSizeError},
      {"MoreThan119Keys", tooManyKeys, kNumberOfKeys},
      {"FewerSegmentsThanKeys", shortSpecs, kNumberOfKeys},
      {"UnknownType", With(64, {{Seg(1, 4, 0, 7)}}), kKeyTypeError},
      {"NullKeyFlag", With(64, {{Seg(1, 4, 0x0008)}}), kInconsistentKeyFlags},
      {"ManualNullKeyFlag", With(64, {{Seg(1, 4, 0x0200)}}), kInconsistentKeyFlags},
      {"SegmentsDisagreeOnDuplicates", inconsistent, kInconsistentKeyFlags},
      {"IntegerOfThreeBytes", With(64, {{Seg(1, 3, 0, kTypeInteger)}}), kInvalidKeyLength},
      {"FloatOfTwoBytes", With(64, {{Seg(1, 2, 0, kTypeFloat)}}), kInvalidKeyLength},
      {"AutoIncrementOfEightBytes", With(64, {{Seg(1, 8, 0, kTypeAutoIncrement)}}), kInvalidKeyLength},
      {"EmptySegment", With(64, {{Seg(1, 0)}}), kInvalidKeyLength},
      {"KeyLongerThan255", With(400, {{Seg(1, 200), Seg(201, 100)}}), kInvalidKeyLength},
      {"PositionZero", With(64, {{Seg(0, 4)}}), kInvalidKeyPosition},
      {"SegmentBeyondRecord", With(64, {{Seg(60, 8)}}), kInvalidKeyPosition},
  };
}

class BadSpec : public ::testing::TestWithParam<SpecCase> {};

TEST_P(BadSpec, IsRefusedAndCreatesNothing) {
  nxtest::TempDir dir;
  std::string path = dir.File("BAD.DB");
  EXPECT_EQ(GetParam().layout.Create(path), GetParam().status);
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0);
  // Nothing left behind in the folder either.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The case name becomes part of the test name, so names must be unique and made of letters and
// digits, without blanks.
INSTANTIATE_TEST_SUITE_P(Create, BadSpec, ::testing::ValuesIn(SpecCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadInput, CollatingSequenceMustCarryItsMark) {
  nxtest::TempDir dir;
  Layout l;
  l.Key({Seg(1, 8, kKeyAltCollating)});
  // The table has the full expected size, so its length cannot be the reason for the refusal.
  l.acs.assign(kCollatingSequenceSize, 0);
  EXPECT_EQ(l.Create(dir.File("ACS.DB")), kInvalidCollatingSequence);
  EXPECT_EQ(NxExists(dir.File("ACS.DB").c_str()), kFileNotFound);
  EXPECT_EQ(NxCollatingSequence(nullptr), kInvalidCollatingSequence);
}

class BadFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    good = dir.File("GOOD.DB");
    Layout l;
    l.recordLength = 64;
    l.Key({Seg(1, 8)});
    ASSERT_EQ(l.Create(good), kOk);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, good.c_str(), kModeNormal), kOk);
    // Keys run from "100000" to "102999", blank-padded to 8 bytes, so they are distinct and
    // ascending. The number of records also makes the file large enough for the cuts and the
    // mid-file damage below.
    for (int i = 0; i < 3000; ++i) {
      Rec r(64);
      r.Str(0, std::to_string(100000 + i), 8);
      ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
    }
    ASSERT_EQ(NxClose(h), kOk);
  }
  // Replaces an existing file of that name, which lets the loop below reuse CUT.DB. The temporary
  // stream is flushed and closed at the end of its statement, before the path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string p = dir.File(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static int16_t OpenStatus(const std::string& p) {
    int16_t h = 0;
    int16_t st = NxOpen(&h, p.c_str(), kModeNormal);
    if (st == kOk) NxClose(h);
    return st;
  }
  nxtest::TempDir dir;
  std::string good;
};

TEST_F(BadFiles, OpenGivesAStatus) {
  EXPECT_EQ(OpenStatus(dir.File("MISSING.DB")), kFileNotFound);
  EXPECT_EQ(OpenStatus(dir.File("NODIR/X.DB")), kFileNotFound);
  EXPECT_EQ(OpenStatus(""), kInvalidFileName);
  EXPECT_EQ(OpenStatus(Write("EMPTY.DB", "")), kNotRecordManagerFile);
  EXPECT_EQ(OpenStatus(Write("TEXT.DB", "not a data file\n")), kNotRecordManagerFile);
  std::string garbage(8192, '\0');
  // A fixed pattern rather than random bytes, so a failure repeats. The step is odd, so the
  // sequence runs through all 256 byte values: 13, then 252, and so on.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) & 0xff);
  EXPECT_EQ(OpenStatus(Write("GARBAGE.DB", garbage)), kNotRecordManagerFile);
  EXPECT_EQ(OpenStatus(dir.Path()), kNotRecordManagerFile);
  // Somebody else's SQLite database.
  std::string foreign = dir.File("FOREIGN.DB");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(OpenStatus(foreign), kNotRecordManagerFile);
  EXPECT_EQ(NxVerify(foreign.c_str()), kNotRecordManagerFile);
  // Ours, cut short at several places.
  std::ifstream in(good, std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 8192u);
  // 50 bytes end inside SQLite's 100-byte file header and 100 bytes leave the header alone; the
  // last cut drops a single byte from an otherwise whole file.
  for (size_t cut : {size_t(50), size_t(100), size_t(4096), whole.size() / 2, whole.size() - 1}) {
    std::string p = Write("CUT.DB", whole.substr(0, cut));
    EXPECT_EQ(OpenStatus(p), kNotRecordManagerFile) << "cut at " << cut;
    EXPECT_NE(NxVerify(p.c_str()), kOk) << "cut at " << cut;
  }
  // A damaged page in the middle of an intact-looking file is caught by the check.
  std::string damaged = whole;
  // Overwrites 600 bytes in place, so the file keeps its length and a size check alone cannot
  // notice the damage.
  for (size_t i = whole.size() / 2; i < whole.size() / 2 + 600; ++i) damaged[i] = char(0x5A);
  std::string p = Write("DAMAGED.DB", damaged);
  EXPECT_NE(NxVerify(p.c_str()), kOk);
  int16_t h = 0;
  // Either outcome of the open is accepted here. If it succeeds, the reads below must end with a
  // status.
  if (NxOpen(&h, p.c_str(), kModeNormal) == kOk) {
    // Reads end with a status, not a crash.
    Rec r(64);
    uint8_t k[16];
    int16_t st = NxRead(kOpGetFirst, h, k, r.data(), 0);
    // The limit of 5000 lies above the 3000 records written, so a walk that damaged pages send in
    // circles still stops. In that case st is still kOk and the check below fails.
    for (int n = 0; st == kOk && n < 5000; ++n) st = NxRead(kOpGetNext, h, k, r.data(), 0);
    EXPECT_NE(st, kOk);
    NxClose(h);
  }
  // The good file is untouched by all this.
  EXPECT_EQ(OpenStatus(good), kOk);
  EXPECT_EQ(NxVerify(good.c_str()), kOk);
}

TEST_F(BadFiles, VerifyFindsAKeyThatNoLongerMatchesItsRecord) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(good.c_str(), &db), SQLITE_OK);
  // Edits the row through SQLite directly, past the record manager. The new data is also 64 bytes
  // long, so the record length stays right and the content alone disagrees with the key.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE nx_rec SET data = zeroblob(64) WHERE pos = 7", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(NxVerify(good.c_str()), kNotRecordManagerFile);
  EXPECT_EQ(NxVerify(dir.File("NONE.DB").c_str()), kFileNotFound);
}

TEST_F(BadFiles, PermissionDeniedForWritingModesOnly) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  // With write permission gone, a normal open must fail while a read-only open of the same file
  // still works.
  ASSERT_EQ(chmod(good.c_str(), 0444), 0);
  EXPECT_EQ(OpenStatus(good), kPermissionDenied);
  int16_t h = 0;
  EXPECT_EQ(NxOpen(&h, good.c_str(), kModeReadOnly), kOk);
  if (h) NxClose(h);
}

}  // namespace
