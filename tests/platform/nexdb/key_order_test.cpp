// Walk order of every key type and flag: a table of cases, each a key
// definition, the records in insertion order and the expected walk.
#include <cmath>
#include <functional>

#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

// One row of the table. The test inserts the records in order, walks the key both ways and
// compares each walk with `expected`, so equal keys must also come in the order the row gives.
struct OrderCase {
  const char* name;
  std::vector<NxKeySpec> key;
  // Functions rather than bytes, because each runs twice on a fresh zeroed record: once for the
  // insert and once to rebuild the key for the lookup.
  std::vector<std::function<void(Rec&)>> records;  // insertion order
  // For records B, A, B, A the walk is {1, 3, 0, 2}: both As in insertion order, then both Bs.
  std::vector<int> expected;                       // indexes into records, in walk order
  // Set together with kKeyAltCollating in the key; it makes the test attach a collating sequence
  // to the layout.
  bool alternateCollating = false;
};

// Copies the value in the machine's own byte order. On a little-endian machine 0x100 is stored as
// 00 01 and 1 as 01 00, so a plain byte comparison would put them the wrong way round.
template <typename T>
std::function<void(Rec&)> At0(T v) {
  return [v](Rec& r) { r.Put<T>(0, v); };
}
// Pads with zeros, where Rec::Str pads with spaces, and copies by the string's size, so bytes
// after an embedded NUL reach the record. The ZString row builds its strings with an explicit
// length of 5 for the same reason.
std::function<void(Rec&)> Text(const std::string& s, int len = 8) {
  return [s, len](Rec& r) {
    std::memset(r.data(), 0, len);
    std::memcpy(r.data(), s.data(), std::min<size_t>(s.size(), len));
  };
}
// The text fills offsets 0 to 3 and the integer 4 to 7. Segment positions count from 1, so the key
// names them as 1 and 5.
std::function<void(Rec&)> TextInt(const std::string& s, int32_t v) {
  return [s, v](Rec& r) { r.Str(0, s, 4).Put<int32_t>(4, v); };
}

const int16_t D = kKeyDuplicates;

// Ties keep insertion order even in a descending key: 1, -5, 9, 1 walks as {2, 0, 3, 1}, which is
// 9, the first 1, the second 1, then -5. In the ZString row records 0 and 2 both count as "ab", so
// 0 comes first although its hidden bytes "zz" are the greater.
std::vector<OrderCase> Cases() {
  return {
      {"StringDuplicatesInInsertionOrder", {Seg(1, 8, D)},
       {Text("B"), Text("A"), Text("B"), Text("A")}, {1, 3, 0, 2}},
      {"ZStringIgnoresBytesAfterNul", {Seg(1, 8, D, kTypeZString)},
       {Text(std::string("ab\0zz", 5)), Text("a"), Text(std::string("ab\0aa", 5)), Text("abc")}, {1, 0, 2, 3}},
      {"SignedInt8", {Seg(1, 1, D, kTypeInteger)},
       {At0<int8_t>(5), At0<int8_t>(-128), At0<int8_t>(0), At0<int8_t>(127), At0<int8_t>(-1)}, {1, 4, 2, 0, 3}},
      {"SignedInt16", {Seg(1, 2, D, kTypeInteger)},
       {At0<int16_t>(300), At0<int16_t>(-300), At0<int16_t>(0), At0<int16_t>(-32768), At0<int16_t>(32767)},
       {3, 1, 2, 0, 4}},
      {"SignedInt32", {Seg(1, 4, D, kTypeInteger)},
       {At0<int32_t>(70000), At0<int32_t>(-1), At0<int32_t>(256), At0<int32_t>(INT32_MIN)}, {3, 1, 2, 0}},
      {"SignedInt64", {Seg(1, 8, D, kTypeInteger)},
       {At0<int64_t>(1LL << 40), At0<int64_t>(-(1LL << 40)), At0<int64_t>(1)}, {1, 2, 0}},
      {"Unsigned16", {Seg(1, 2, D, kTypeUnsignedBinary)},
       {At0<uint16_t>(0xFFFF), At0<uint16_t>(1), At0<uint16_t>(0x100)}, {1, 2, 0}},
      {"Unsigned32", {Seg(1, 4, D, kTypeUnsignedBinary)},
       {At0<uint32_t>(0x80000000u), At0<uint32_t>(7), At0<uint32_t>(0x10000)}, {1, 2, 0}},
      {"OldBinaryFlag", {Seg(1, 4, D | kKeyBinary)},
       {At0<uint32_t>(0x01000000u), At0<uint32_t>(0xFF), At0<uint32_t>(0x100)}, {1, 2, 0}},
      {"FloatNegativesBelowPositives", {Seg(1, 4, D, kTypeFloat)},
       {At0<float>(2.5f), At0<float>(-0.5f), At0<float>(0.0f), At0<float>(-100.0f), At0<float>(0.25f)},
       {3, 1, 2, 4, 0}},
      {"DoubleNegativesBelowPositives", {Seg(1, 8, D, kTypeFloat)},
       {At0<double>(1e10), At0<double>(-1e-3), At0<double>(-1e10), At0<double>(3.0)}, {2, 1, 3, 0}},
      {"DescendingInteger", {Seg(1, 4, D | kKeyDescending, kTypeInteger)},
       {At0<int32_t>(1), At0<int32_t>(-5), At0<int32_t>(9), At0<int32_t>(1)}, {2, 0, 3, 1}},
      {"DescendingString", {Seg(1, 8, D | kKeyDescending)}, {Text("B"), Text("C"), Text("A")}, {1, 0, 2}},
      {"CaseInsensitive", {Seg(1, 8, D | kKeyCaseInsensitive)},
       {Text("b"), Text("A"), Text("a"), Text("B"), Text("c")}, {1, 2, 0, 3, 4}},
      {"AutoIncrementAsSigned", {Seg(1, 4, 0, kTypeAutoIncrement)},
       {At0<int32_t>(10), At0<int32_t>(-2), At0<int32_t>(3)}, {1, 2, 0}},
      {"MultiSegmentStringThenDescendingInteger",
       {Seg(1, 4, D), Seg(5, 4, D | kKeyDescending, kTypeInteger)},
       {TextInt("B", 1), TextInt("A", 1), TextInt("A", 5), TextInt("B", 9)}, {2, 1, 3, 0}},
      {"AlternateCollatingReversesLetters", {Seg(1, 8, D | kKeyAltCollating)},
       {Text("A"), Text("C"), Text("B"), Text("1")}, {3, 1, 2, 0}, true},
  };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OrderCase; without it a failing case would be printed as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class KeyOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(KeyOrder, WalkForwardAndBackward) {
  const OrderCase& c = GetParam();
  // Both engines run inside one test, each in a new folder. A failed ASSERT on the local one
  // returns from the test, and the server is then not tried.
  for (nxtest::Engine engine : {nxtest::Engine::kLocal, nxtest::Engine::kServer}) {
    SCOPED_TRACE(engine == nxtest::Engine::kLocal ? "local" : "server");
    nxtest::TempDir dir;
    if (engine == nxtest::Engine::kServer) {
      // Has to come before the file is created, since the link file written here is what puts the
      // folder's data files on the server.
      ASSERT_TRUE(nxtest::LinkToServer(dir));
    }
    std::string path = dir.File("ORDER.DB");
    Layout l;
    if (c.alternateCollating) {
      // Letters sort Z..A, and after every digit.
      l.acs.assign(kCollatingSequenceSize, 0);
      l.acs[0] = 0xAC;
      std::memcpy(&l.acs[1], "REVERSE ", 8);
      for (int i = 0; i < 256; ++i) l.acs[9 + i] = uint8_t(i);
      // The weights start at offset 9 and begin as each byte's own value; only the capitals are
      // then moved. Z gets 0xC0 and A gets 0xC0 + 25 = 0xD9, while '1' stays at 0x31, so A, C, B,
      // 1 walks as 1, C, B, A.
      for (int i = 'A'; i <= 'Z'; ++i) l.acs[9 + i] = uint8_t(0xC0 + ('Z' - i));
    }
    l.recordLength = 32;
    // Segments of one key must agree on duplicates: the case's key is complete.
    l.Key(c.key);
    ASSERT_EQ(l.Create(path), kOk);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
    for (size_t i = 0; i < c.records.size(); ++i) {
      Rec r(32);
      c.records[i](r);
      // No key in the table reaches past offset 7, so the last four bytes are free. The index
      // tells records with equal keys apart.
      r.Put<int32_t>(28, int32_t(i));  // the record's index, outside the key
      ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk) << "record " << i;
    }
    std::vector<int> forward, backward;
    Rec r(32);
    uint8_t key[256];
    // Any status but kOk ends the loop, so a read error shows up as a list shorter than expected.
    for (int16_t st = NxRead(kOpGetFirst, h, key, r.data(), 0); st == kOk; st = NxRead(kOpGetNext, h, key, r.data(), 0))
      forward.push_back(r.Get<int32_t>(28));
    // Each record goes in at the front, which turns the backward walk round again and lets one
    // expected list serve both directions. Ties must therefore come back reversed too.
    for (int16_t st = NxRead(kOpGetLast, h, key, r.data(), 0); st == kOk;
         st = NxRead(kOpGetPrevious, h, key, r.data(), 0))
      backward.insert(backward.begin(), r.Get<int32_t>(28));
    EXPECT_EQ(forward, c.expected);
    EXPECT_EQ(backward, c.expected);
    // Every record is found again by its own key.
    for (size_t i = 0; i < c.records.size(); ++i) {
      Rec src(32);
      c.records[i](src);
      uint8_t k[256];
      int off = 0;
      // The lookup key is the segments' bytes joined without gaps, in segment order.
      for (const NxKeySpec& s : c.key) {
        std::memcpy(k + off, src.data() + s.position - 1, s.length);
        off += s.length;
      }
      // Only the status is compared: where several records share a key, the one returned need not
      // be record i.
      EXPECT_EQ(NxRead(kOpGetEqual, h, k, r.data(), 0), kOk) << "record " << i;
    }
    EXPECT_EQ(NxClose(h), kOk);
    EXPECT_EQ(NxVerify(path.c_str()), kOk);
  }
}

// The row's name becomes part of the test's name, so it must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Types, KeyOrder, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A walked key walks as a plain one does, through every insert, update and
// delete, and its walk reads the records from the index alone.
TEST(WalkedKey, WalksAsAPlainKeyAndReadsFromItsIndex) {
  nxtest::TempDir dir;
  // The two files differ only in the extra flag, so a difference between their walks comes from
  // the walked key.
  auto layout = [](int16_t extra) {
    Layout l;
    l.recordLength = 32;
    l.Key({Seg(1, 4, 0, kTypeInteger)}).Key({Seg(5, 4, kKeyDuplicates | kKeyModifiable | extra, kTypeInteger)});
    return l;
  };
  ASSERT_EQ(layout(kKeyWalked).Create(dir.File("W.DB")), kOk);
  ASSERT_EQ(layout(0).Create(dir.File("P.DB")), kOk);
  auto walk = [&](const char* name) {
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, dir.File(name).c_str(), 0), kOk);
    Rec r(32);
    char key[16] = {};
    // Records in insertion order; every third moves to another group, every
    // fifth is removed.
    for (int32_t i = 1; i <= 60; ++i) {
      r.Put<int32_t>(0, i).Put<int32_t>(4, i % 7).Str(8, "record " + std::to_string(i), 24);
      EXPECT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), r.size()), kOk);
    }
    for (int32_t i = 3; i <= 60; i += 3) {
      std::memcpy(key, &i, 4);
      EXPECT_EQ(NxRead(kOpGetEqual, h, key, r.data(), r.size()), kOk);
      // Record 6 moves from group 6 % 7 = 6 to 6 % 4 = 2. Record 3 stays in group 3 and changes
      // its text alone, so an index that carries the data must be rewritten even when the key
      // value stands.
      r.Put<int32_t>(4, i % 4).Str(8, "moved " + std::to_string(i), 24);
      EXPECT_EQ(NxWrite(kOpUpdate, h, key, r.data(), r.size()), kOk);
    }
    // Removes 12 of the 60 records, among them 15, 30, 45 and 60, which were updated just before.
    for (int32_t i = 5; i <= 60; i += 5) {
      std::memcpy(key, &i, 4);
      EXPECT_EQ(NxRead(kOpGetEqual, h, key, r.data(), r.size()), kOk);
      EXPECT_EQ(NxWrite(kOpDelete, h, key, r.data(), r.size()), kOk);
    }
    std::string out;
    // The lookups above go by the unique number at offset 0; from here the reads follow key 1, the
    // group.
    NxSetDefaults(h, 1, -1);
    for (int16_t st = NxRead(kOpGetFirst, h, key, r.data(), r.size()); st == kOk;
         st = NxRead(kOpGetNext, h, key, r.data(), r.size()))
      out += std::to_string(r.Get<int32_t>(4)) + ":" + r.Text(8, 24) + "|";
    NxClose(h);
    return out;
  };
  const std::string walked = walk("W.DB");
  EXPECT_EQ(walked, walk("P.DB"));
  // Two empty walks would be equal as well; this shows that updated text came through.
  EXPECT_NE(walked.find("moved 3"), std::string::npos);
  EXPECT_EQ(NxVerify(dir.File("W.DB").c_str()), kOk);
  nxtest::RawDb raw(dir.Database());
  const std::string t = raw.RecordTable("W.DB");
  sqlite3_stmt* st = nullptr;
  std::string plan;
  // SQLite reports a covering index when every column the query needs, here `data` too, comes from
  // the index without a visit to the table. Column 3 of the plan's rows holds that text.
  ASSERT_EQ(sqlite3_prepare_v2(raw.Get(), ("EXPLAIN QUERY PLAN SELECT pos, ver, data FROM " + t + " ORDER BY k1, s1").c_str(),
                               -1, &st, nullptr),
            SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
  sqlite3_finalize(st);
  EXPECT_NE(plan.find("COVERING INDEX"), std::string::npos) << plan;
}

}  // namespace

// A ledger line as dense as the screens write one (a full description, an
// amount of many digits, a register entry) walked by its account: its index
// entry keeps to one cell, so the walk reads no page of overflow.
TEST(WalkedKey, ADenseLedgerLineKeepsToOneCellOfItsIndex) {
  nxtest::TempDir dir;
  const std::string path = dir.File("LINES.DB");
  Layout l;
  l.recordLength = 84;
  l.Key({Seg(1, 7, kKeyDuplicates), Seg(8, 11, kKeyDuplicates)});
  // Position 21 is offset 20, where the account is written below.
  l.Key({Seg(21, 11, kKeyDuplicates | kKeyModifiable | kKeyWalked)});
  ASSERT_EQ(l.Create(path), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk);
  const char* const accounts[] = {"1400", "1110", "5101", "2400"};
  for (int32_t i = 0; i < 400; ++i) {
    Rec r(84);
    char number[12];
    // Four lines share each number: i = 0 to 3 give 12345000, and i = 399 gives 12345099.
    std::snprintf(number, sizeof number, "%10d", 12345000 + i / 4);
    r.Str(0, "GJ    ", 7).Str(7, number, 11).Put<int16_t>(18, int16_t(10 + i % 4 * 10));
    r.Str(20, std::string(accounts[i % 4]) + "      ", 11).Str(31, "Prepaid rent for the yea", 25);
    r.b[56] = 'D';
    r.Put<double>(57, 1234567.89 + i).Put<int32_t>(65, 20241231).Put<int32_t>(69, 70000 + i);
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), r.size()), kOk) << i;
  }
  char key[64] = {};
  Rec r(84);
  int walked = 0;
  NxSetDefaults(h, 1, -1);
  for (int16_t st = NxRead(kOpGetFirst, h, key, r.data(), r.size()); st == kOk;
       st = NxRead(kOpGetNext, h, key, r.data(), r.size()))
    ++walked;
  EXPECT_EQ(walked, 400);
  ASSERT_EQ(NxClose(h), kOk);
  nxtest::RawDb raw(dir.Database());
  const std::string t = raw.RecordTable("LINES.DB");
  // More than one leaf proves that the name matches a real, filled index; otherwise the zero below
  // could come from a name that matches nothing. Int returns -1 when a query fails, for instance
  // where SQLite lacks dbstat, and that fails both checks.
  EXPECT_GT(raw.Int("SELECT count(*) FROM dbstat WHERE name = '" + t + "_i1' AND pagetype = 'leaf'"), 1);
  EXPECT_EQ(raw.Int("SELECT count(*) FROM dbstat WHERE name = '" + t + "_i1' AND pagetype = 'overflow'"), 0);
}
