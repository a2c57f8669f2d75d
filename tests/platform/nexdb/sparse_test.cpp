// Records of mostly zero bytes or blanks, as ledger, account and document
// records are: a folder database keeps them shorter than the record, and
// every read gives back the record as written, whatever path it takes.
#include <memory>

#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

constexpr int kSparseLength = 600;
constexpr int kSparseField = 200;  // 8 bytes between two stretches of zeros

// Id (int32, unique) at 0, a field at kSparseField, group (int32, walked) at the end.
Layout SparseLayout() {
  Layout l;
  l.recordLength = kSparseLength;
  l.Key({Seg(1, 4, 0, kTypeInteger)})
      .Key({Seg(kSparseLength - 3, 4, kKeyDuplicates | kKeyModifiable | kKeyWalked, kTypeInteger)});
  return l;
}

struct SparseShape {
  const char* name;
  bool sparse;  // stored shorter than the record in a database made now
  void (*fill)(Rec&);
};

// Every shape sets the id and the field afterwards.
const SparseShape kSparseShapes[] = {
    {"zeros", true, [](Rec&) {}},
    {"zero tail", true, [](Rec& r) { r.Str(8, "text then nothing", 40); }},
    {"runs of every length", true,
     [](Rec& r) {
       int at = 8;
       for (int run : {1, 2, 3, 4, 129, 130, 131, 132}) {
         r.b[size_t(at)] = 0xFF;
         at += run + 1;
       }
       r.Put<int32_t>(kSparseLength - 4, 7);
     }},
    {"bytes like its own marks", true,
     [](Rec& r) {
       for (int i = 8; i < 400; ++i) r.b[size_t(i)] = i % 5 == 0 ? 0 : uint8_t(0x7D + i % 7);
     }},
    {"long literal", true, [](Rec& r) {
       for (int i = 4; i < 420; ++i) r.b[size_t(i)] = uint8_t(1 + i % 251);
       r.Put<int32_t>(kSparseLength - 4, 3);
     }},
    {"no runs", false, [](Rec& r) {
       for (auto& b : r.b) b = uint8_t(1 + (&b - r.b.data()) % 254);
       r.Put<int32_t>(kSparseLength - 4, 3);
     }},
    {"all blanks", true, [](Rec& r) { std::memset(r.b.data(), ' ', r.b.size()); }},
    // Right after the id's zeros, between bytes, and up to the group at the end.
    {"blank runs of every length", true,
     [](Rec& r) {
       std::memset(r.b.data() + 4, ' ', kSparseLength - 8);
       int at = 8;
       for (int run : {1, 2, 3, 4, 127, 130, 131, 132}) {
         r.b[size_t(at)] = 0xFF;
         at += run + 1;
       }
       r.Put<int32_t>(kSparseLength - 4, 7);
     }},
    // Blanks after a literal of 128 bytes, after the longest run of zeros
    // and after a short one, and blanks running into zeros.
    {"blanks after every kind of run", true,
     [](Rec& r) {
       // With the id's three high zero bytes, 130 zeros.
       std::memset(r.b.data(), 'x', r.b.size());
       std::memset(r.b.data() + 4, 0, 127);
       std::memset(r.b.data() + 131, ' ', 20);
       std::memset(r.b.data() + 279, ' ', 40);
       std::memset(r.b.data() + 319, 0, 5);
       std::memset(r.b.data() + 324, ' ', 3);
       std::memset(r.b.data() + 327, 0, 100);
       r.Put<int32_t>(kSparseLength - 4, 5);
     }},
    {"zeros, blanks and bytes at random", true,
     [](Rec& r) {
       uint32_t seed = 12345;
       auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
       for (size_t i = 4; i < r.b.size();) {
         const uint32_t kind = next() % 3, run = 1 + next() % (next() % 2 ? 6 : 160);
         for (uint32_t k = 0; k < run && i < r.b.size(); ++k, ++i)
           r.b[i] = kind == 0 ? 0 : kind == 1 ? ' ' : uint8_t(next());
       }
       r.Put<int32_t>(kSparseLength - 4, 9);
     }},
};
constexpr int kSparseShapeCount = int(std::size(kSparseShapes));

Rec MakeSparse(int32_t id, int shape) {
  Rec r(kSparseLength);
  kSparseShapes[shape].fill(r);
  r.Put<int32_t>(0, id);
  // Eight bytes: padded, the field would be a run of blanks in every shape.
  r.Str(kSparseField, "F" + std::to_string(1000100 - id), 8);
  return r;
}

class Sparse : public nxtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    path = dir.File("SPARSE.DB");
    ASSERT_EQ(SparseLayout().Create(path), kOk);
    ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  }
  void TearDown() override {
    if (h) NxClose(h);
  }
  // The records along key path as read, each checked against what id was
  // written as.
  void ExpectWalk(int16_t handle, int16_t key, const std::vector<Rec>& written, const char* what) {
    ASSERT_EQ(NxSetDefaults(handle, key, -1), kOk) << what;
    Rec r(kSparseLength);
    uint8_t k[kMaxKeyLength + 1];
    size_t seen = 0;
    int16_t st = NxRead(kOpGetFirst, handle, k, r.data(), r.size());
    for (; st == kOk; st = NxRead(kOpGetNext, handle, k, r.data(), r.size()), ++seen) {
      const int32_t id = r.Get<int32_t>(0);
      ASSERT_TRUE(id >= 1 && id <= int32_t(written.size())) << what;
      EXPECT_EQ(r.b, written[size_t(id - 1)].b) << what << ": record " << id;
    }
    EXPECT_EQ(st, kEndOfFile) << what;
    EXPECT_EQ(seen, written.size()) << what;
  }
  std::string path;
  int16_t h = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, Sparse, NXTEST_ENGINES);

TEST_P(Sparse, EveryReadGivesTheRecordAsWritten) {
  std::vector<Rec> written;
  for (int i = 0; i < kSparseShapeCount; ++i) {
    written.push_back(MakeSparse(i + 1, i));
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, written.back().data(), 0), kOk) << kSparseShapes[i].name;
  }
  if (!OnServer()) {
    nxtest::RawDb raw(dir.Database());
    const std::string t = raw.RecordTable("SPARSE.DB");
    for (int i = 0; i < kSparseShapeCount; ++i) {
      const int64_t stored = raw.Int("SELECT length(data) FROM " + t + " WHERE pos = " + std::to_string(i + 1));
      EXPECT_EQ(stored < kSparseLength, kSparseShapes[i].sparse) << kSparseShapes[i].name << " stored in " << stored;
    }
  }
  // Each by its id, then each changed to the next shape.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kSparseShapeCount; ++i) {
      Rec r(kSparseLength);
      int32_t id = i + 1;
      ASSERT_EQ(NxSetDefaults(h, 0, -1), kOk);
      ASSERT_EQ(NxRead(kOpGetEqual, h, &id, r.data(), r.size()), kOk) << kSparseShapes[i].name;
      EXPECT_EQ(r.b, written[size_t(i)].b) << kSparseShapes[i].name << " pass " << pass;
      if (pass == 1) continue;
      written[size_t(i)] = MakeSparse(id, (i + 1) % kSparseShapeCount);
      ASSERT_EQ(NxWrite(kOpUpdate, h, &id, written[size_t(i)].data(), 0), kOk) << kSparseShapes[i].name;
    }
  }
  ExpectWalk(h, 1, written, "walked key");
  NxKeySpec field = Seg(kSparseField + 1, 8, kKeyDuplicates);
  int16_t number = -1;
  ASSERT_EQ(NxTempIndexCreate(h, int16_t(sizeof field), &field, &number), kOk);
  ExpectWalk(h, number, written, "temporary key");
  ASSERT_EQ(NxTempIndexDrop(h), kOk);
  ASSERT_EQ(NxSupIndexCreate(h, int16_t(sizeof field), &field, &number), kOk);
  ExpectWalk(h, number, written, "supplemental key");
  ASSERT_EQ(NxClose(h), kOk);
  h = 0;
  EXPECT_EQ(NxVerify(path.c_str()), kOk);

  // Copied into a folder of the other engine and back.
  nxtest::TempDir other;
  if (!OnServer()) {
    ASSERT_TRUE(nxtest::LinkToServer(other));
  }
  ASSERT_EQ(NxCopy(path.c_str(), other.File("OUT.DB").c_str()), kOk);
  ASSERT_EQ(NxCopy(other.File("OUT.DB").c_str(), dir.File("BACK.DB").c_str()), kOk);
  for (const std::string& copy : {other.File("OUT.DB"), dir.File("BACK.DB")}) {
    int16_t c = 0;
    ASSERT_EQ(NxOpen(&c, copy.c_str(), kModeNormal), kOk) << copy;
    ExpectWalk(c, 1, written, copy.c_str());
    NxClose(c);
  }
}

// A stored record that no longer unpacks to a whole record is damage: the
// check finds it and a read does not hand it out.
TEST(SparseDamage, ARecordThatDoesNotUnpackIsDamage) {
  nxtest::TempDir dir;
  const std::string path = dir.File("SPARSE.DB");
  ASSERT_EQ(SparseLayout().Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  for (int32_t id = 1; id <= 2; ++id) ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, MakeSparse(id, 1).data(), 0), kOk);
  ASSERT_EQ(NxClose(h), kOk);
  NxIdle();
  ASSERT_EQ(NxVerify(path.c_str()), kOk);
  {
    nxtest::RawDb raw(dir.Database());
    const std::string t = raw.RecordTable("SPARSE.DB");
    // Cut inside its first run of bytes.
    ASSERT_EQ(raw.Exec("UPDATE " + t + " SET data = substr(data, 1, 3) WHERE pos = 2"), SQLITE_OK);
  }
  EXPECT_EQ(NxVerify(path.c_str()), kFileDamaged);
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  Rec r(kSparseLength);
  int32_t id = 1;
  EXPECT_EQ(NxRead(kOpGetEqual, h, &id, r.data(), r.size()), kOk);
  id = 2;
  EXPECT_EQ(NxRead(kOpGetEqual, h, &id, r.data(), r.size()), kFileDamaged);
  NxClose(h);
}

// The folder's database with its format number (the header's user version)
// set to format, in a fresh folder: as another build left it.
std::unique_ptr<nxtest::TempDir> FolderOfFormat(const nxtest::TempDir& from, uint32_t format) {
  std::string image = nxtest::DatabaseImage(from);
  if (image.size() < 100) return nullptr;
  for (int i = 0; i < 4; ++i) image[size_t(60 + i)] = char(format >> (24 - 8 * i));
  auto fresh = std::make_unique<nxtest::TempDir>();
  nxtest::WriteBytes(fresh->Database(), image);
  return fresh;
}

const int kAllBlanks = 6;
const int kZeroTail = 1;

int64_t StoredLength(const nxtest::TempDir& dir, int32_t id) {
  NxIdle();
  nxtest::RawDb raw(dir.Database());
  return raw.Int("SELECT length(data) FROM " + raw.RecordTable("SPARSE.DB") + " WHERE pos = " + std::to_string(id));
}

// A database of the format before blank runs opens, reads and takes writes
// in its own form, which its older build reads; a copy of its file into a
// new folder packs blanks.
TEST(StoredForm, AnOlderDatabaseKeepsItsForm) {
  ASSERT_EQ(std::string(kSparseShapes[kAllBlanks].name), "all blanks");
  nxtest::TempDir made;
  ASSERT_EQ(SparseLayout().Create(made.File("SPARSE.DB")), kOk);
  auto older = FolderOfFormat(made, 2);
  ASSERT_TRUE(older);
  const std::string path = older->File("SPARSE.DB");
  const std::vector<Rec> written = {MakeSparse(1, kZeroTail), MakeSparse(2, kAllBlanks)};
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  for (Rec r : written) ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
  ASSERT_EQ(NxClose(h), kOk);
  EXPECT_LT(StoredLength(*older, 1), kSparseLength);
  EXPECT_EQ(StoredLength(*older, 2), kSparseLength) << "blanks packed in a database of the older form";
  EXPECT_EQ(nxtest::RawDb(older->Database()).Int("PRAGMA user_version"), 2);
  EXPECT_EQ(NxVerify(path.c_str()), kOk);

  nxtest::TempDir copy;
  ASSERT_EQ(NxCopy(path.c_str(), copy.File("SPARSE.DB").c_str()), kOk);
  EXPECT_LT(StoredLength(copy, 2), kSparseLength);
  for (const std::string& p : {path, copy.File("SPARSE.DB")}) {
    ASSERT_EQ(NxOpen(&h, p.c_str(), kModeNormal), kOk) << p;
    for (int32_t id = 1; id <= 2; ++id) {
      Rec r(kSparseLength);
      ASSERT_EQ(NxRead(kOpGetEqual, h, &id, r.data(), r.size()), kOk) << p;
      EXPECT_EQ(r.b, written[size_t(id - 1)].b) << p << ": record " << id;
    }
    NxClose(h);
  }
}

// A database of a newer format is refused by every call that would use it,
// and left as it was.
TEST(StoredForm, ANewerDatabaseIsRefusedUntouched) {
  nxtest::TempDir made;
  ASSERT_EQ(SparseLayout().Create(made.File("SPARSE.DB")), kOk);
  auto newer = FolderOfFormat(made, 4);
  ASSERT_TRUE(newer);
  const std::string before = nxtest::ReadBytes(newer->Database());
  const std::string path = newer->File("SPARSE.DB");
  int16_t h = 0;
  EXPECT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kNewerFormat);
  EXPECT_EQ(NxVerify(path.c_str()), kNewerFormat);
  EXPECT_EQ(SparseLayout().Create(newer->File("OTHER.DB")), kNewerFormat);
  nxtest::TempDir copy;
  EXPECT_EQ(NxCopy(path.c_str(), copy.File("SPARSE.DB").c_str()), kNewerFormat);
  NxIdle();
  EXPECT_EQ(nxtest::ReadBytes(newer->Database()), before);
  nxtest::ExpectOnlyFolderDatabase(*newer);
}

}  // namespace
