// The alerts database: the files as created, alert writing with its severity
// rule, history, e-mail packing, numbered working copies between processes,
// a lent handle left as it was, and the preferences file.
#include "links/alerts_table.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "corefiles.h"
#include "peer.h"

namespace alerts_table_test {

using namespace nx;

// ---- The files as created ---------------------------------------------------

struct Seg {
  // Segments of one key share this number and stand in the order the file reports them. Positions
  // count from 1, so in the history file the field at 1 of length 4 is followed by the one at 5.
  int key;
  int position, length, flags;  // flags without the segmented flag
  int type;
};

// What one data file must look like on disk. The segments of all its keys form one flat list, in
// key order and then segment order, because the test builds its own list from the file the same
// way and compares index by index.
struct FileCase {
  const char* name;
  // Hands back a raw pointer that the caller owns; the test puts it into a unique_ptr at once,
  // whose destructor runs through the AlertsTable base.
  std::function<AlertsTable*()> make;
  int recordLength;
  // Compared under the kFileVariableLength mask, so other file flags may be set without failing
  // the test.
  int fileFlags;
  std::vector<Seg> segs;
};

// D, M and NC also form the mask applied to the flags read from a file. A key flag outside these
// three is dropped there and goes unnoticed by the comparison.
constexpr int D = kKeyDuplicates, M = kKeyModifiable, NC = kKeyCaseInsensitive;
constexpr int S = kTypeString, Z = kTypeZString, I = kTypeInteger, A = kTypeAutoIncrement;

// The expected layouts are written out as plain numbers rather than taken from the record structs,
// so a field that moves in a struct shows up as a difference here.
std::vector<FileCase> FileCases() {
  return {
      {"KYBCALRT.DB", [] { return new AlertsAlertTable; }, 856, 0,
       {{0, 1, 4, 0, A},
        {1, 261, 1, 0, S}, {1, 262, 1, 0, S}, {1, 265, 64, 0, S},
        {2, 5, 128, D | M, Z},
        {3, 262, 1, D, S},
        {4, 262, 1, D, S}, {4, 265, 11, D, S},
        {5, 262, 1, D, S}, {5, 265, 11, D, S},
        {6, 262, 1, D, S}, {6, 265, 11, D, S},
        {7, 262, 1, D, S}, {7, 265, 15, D, S},
        {8, 262, 1, D, S}, {8, 265, 11, D, S}}},
      {"KYBCARUL.DB", [] { return new AlertsRuleTable; }, 526, 0,
       {{0, 1, 128, NC | M, Z}, {1, 133, 4, 0, A}}},
      {"KYBCAHST.DB", [] { return new AlertsHistoryTable; }, 287, 0,
       {{0, 1, 4, D, I}, {1, 5, 4, 0, A}, {2, 1, 4, D, I}, {2, 5, 4, D, I}}},
      {"KYBCAEML.DB", [] { return new AlertsEmailTable; }, 148, kFileVariableLength,
       {{0, 1, 128, NC | D | M, Z}, {1, 129, 4, 0, A}}},
  };
}

class AlertsFiles : public corefiles::FolderTest {};

TEST_F(AlertsFiles, EachFileReadsBackAsDefined) {
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AlertsTable> t(c.make());
    // Room for 7 characters and the NUL, shorter than the real names on purpose: KYBCALRT.DB must
    // come back as KYBCALR, cut and still terminated.
    char name[8] = {};
    t->GetFileName(name, sizeof name);
    EXPECT_STREQ(name, std::string(c.name).substr(0, 7).c_str());
    ASSERT_EQ(t->Open(dir_.c_str(), true), kOk);
    uint8_t stat[1024] = {};
    uint16_t len = 0;
    ASSERT_EQ(NxStat(t->Handle(), stat, sizeof stat, &len), kOk);
    NxFileSpec spec{};
    // The file specification stands at the front of the stat buffer. Copying it out avoids reading
    // a struct through a byte array that may not be aligned for it.
    std::memcpy(&spec, stat, sizeof spec);
    EXPECT_EQ(spec.recordLength, c.recordLength);
    EXPECT_EQ(spec.pageSize, 4096);
    EXPECT_EQ(spec.flags & kFileVariableLength, c.fileFlags);
    // File to table: every key the file has, segment by segment.
    std::vector<Seg> got;
    // The loop runs over the key count the file reports, not the expected one, so a surplus key
    // ends up in the list and fails the size check.
    for (int k = 0; k < spec.keyCount; ++k) {
      NxKeySpec segs[24] = {};
      int16_t n = 0;
      ASSERT_EQ(NxKeyDef(t->Handle(), segs, int16_t(k), &n), kOk);
      for (int i = 0; i < n; ++i) {
        // A key's segments are chained by this flag: set on each segment but the last. For the
        // three segments of alert key 1 it is set, set, clear.
        EXPECT_EQ((segs[i].flags & kKeySegmented) != 0, i + 1 < n) << "key " << k;
        // The segmented flag has just been checked and is masked off here, which is why the
        // expected lists leave it out.
        got.push_back({k, segs[i].position, segs[i].length, segs[i].flags & (D | M | NC), segs[i].type});
      }
    }
    // Table to file: the same list, nothing more or less.
    ASSERT_EQ(got.size(), c.segs.size());
    // The size check above is an ASSERT, so a list of another length ends the test before this
    // index could run past the shorter one.
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].key, c.segs[i].key) << i;
      EXPECT_EQ(got[i].position, c.segs[i].position) << i;
      EXPECT_EQ(got[i].length, c.segs[i].length) << i;
      EXPECT_EQ(got[i].flags, c.segs[i].flags) << i;
      EXPECT_EQ(got[i].type, c.segs[i].type) << i;
    }
    EXPECT_EQ(t->RecordCount(), 0);
  }
}

// The order matters: the open without create has to come first, while the folder holds no alert
// file, since the second open makes one.
TEST_F(AlertsFiles, OpenWithoutCreateLeavesAMissingFileMissing) {
  AlertsAlertTable t;
  EXPECT_EQ(t.Open(dir_.c_str(), false), kFileNotFound);
  EXPECT_EQ(t.Handle(), 0);
  EXPECT_EQ(NxExists((dir_ + "/KYBCALRT.DB").c_str()), kFileNotFound);
  ASSERT_EQ(t.Open(dir_.c_str(), true), kOk);
  EXPECT_GT(t.Handle(), 0);
  EXPECT_EQ(t.RecordCount(), 0);
  // Remembered so that a repeated Open can be told from one that opens the file a second time and
  // would leave the first handle behind.
  const int16_t h = t.Handle();
  EXPECT_EQ(t.Open(dir_.c_str(), true), kOk);  // already open: the same handle
  EXPECT_EQ(t.Handle(), h);
  EXPECT_EQ(t.Close(), kOk);
  EXPECT_EQ(t.Handle(), 0);
}

// ---- Alerts -----------------------------------------------------------------

constexpr int32_t kBalanceAbove = 65793;  // accounts, checked here
// Differs from the code above in its lowest byte: 65793 is 0x010101 and 65794 is 0x010102. That
// byte is part of the alert's unique key, so the two conditions are separate alerts for one
// entity.
constexpr int32_t kBalanceBelow = 65794;

AlertRuleRec Rule(const char* name, int32_t code, const char* threshold) {
  AlertRuleRec r{};
  std::strncpy(r.name, name, sizeof r.name - 1);
  // Bit 16 is already set in the codes the tests pass in, so the value stays the same: 65793 |
  // 65536 is 65793.
  r.condition = code | (1 << 16);
  std::strncpy(r.threshold, threshold, sizeof r.threshold - 1);
  return r;
}

// An entity key at its full fixed width. strncpy fills the rest with zeros, so equal texts give
// equal bytes over the whole field. A temporary Key lives until the end of the full expression,
// long enough for the AlertWrite call that takes its bytes.
struct Key {
  char bytes[kAlertEntityKeySize] = {};
  explicit Key(const char* text) { std::strncpy(bytes, text, sizeof bytes); }
};

AlertAcctBlock Block(double balance) {
  AlertAcctBlock b{};
  std::strcpy(b.accountNumber, "1000");
  // The amount that Balance() reads back, which lets a test tell from the stored record which hit
  // wrote it.
  b.amount[0] = balance;
  return b;
}

class Alerts : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a table
    // that did not open.
    ASSERT_EQ(t_.Open(dir_.c_str(), true), kOk);
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave its fault set. Clearing it first keeps it
    // from hitting the close or a later test.
    NxFaultClear();
    t_.Close();
    FolderTest::TearDown();
  }
  // Reads the table in alert id order, which is the order of insertion. It changes the handle's
  // key path and position. The walk stops at the first status other than kOk, so a read error
  // gives a shorter list and not a failure.
  std::vector<AlertRec> All() {
    std::vector<AlertRec> out;
    NxSetDefaults(t_.Handle(), 0, -1);
    AlertRec r{};
    for (int16_t st = t_.GetFirst(&r, sizeof r); st == kOk; st = t_.GetNext(&r, sizeof r)) out.push_back(r);
    return out;
  }
  static double Balance(const AlertRec& r) {
    AlertAcctBlock b{};
    // The record holds the block as raw bytes, so it is copied into a real block before a double
    // is read from it.
    std::memcpy(&b, r.data, sizeof b);
    return b.amount[0];
  }

  AlertsAlertTable t_;
};

TEST_F(Alerts, WriteFillsTheRecordAndASecondInsertOfTheSameEntityGives5) {
  AlertRuleRec rule = Rule("High balance", kBalanceAbove, "500");
  std::memset(rule.threshold, '9', sizeof rule.threshold);  // no NUL: cut to 127
  ASSERT_EQ(t_.AlertWrite(rule, Key("1000").bytes, Block(750)), kOk);
  auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_GT(all[0].alertId, 0);
  EXPECT_STREQ(all[0].ruleName, "High balance");
  EXPECT_EQ(strnlen(all[0].threshold, sizeof all[0].threshold), 127u);
  // 65793 is 0x00010101, stored low byte first as 1, 1, 1, 0.
  const uint8_t code[4] = {1, 1, 1, 0};
  EXPECT_EQ(std::memcmp(all[0].condition, code, 4), 0);
  EXPECT_STREQ(all[0].entityKey, "1000");
  EXPECT_EQ(Balance(all[0]), 750);
  // The first byte after the account block: the unused part of the data area is zeroed.
  EXPECT_EQ(all[0].data[sizeof(AlertAcctBlock)], 0);

  // The copy still carries the stored alert's id. Key 0 allows no duplicates, so the inserts
  // further down can succeed only because AlertInsert lets the file assign a new id.
  AlertRec again = all[0];
  EXPECT_EQ(t_.AlertInsert(&again), kDuplicateKey);
  EXPECT_EQ(t_.RecordCount(), 1);
  // Another entity, another condition or another entity type is another alert.
  again = all[0];
  // Key 1 is the unique one: bytes 261 and 262 of the record, which are condition[0] and
  // condition[1], then the entity key at 265. Changing one of the three is enough for a new alert;
  // condition[2] and condition[3] are not in the key.
  again.entityKey[0] = '2';
  EXPECT_EQ(t_.AlertInsert(&again), kOk);
  again.condition[0] = 2;
  EXPECT_EQ(t_.AlertInsert(&again), kOk);
  again.condition[1] = 3;
  EXPECT_EQ(t_.AlertInsert(&again), kOk);
  EXPECT_EQ(t_.RecordCount(), 4);
}

// With equal thresholds neither hit is more severe, yet the stored data is still replaced, because
// the hit comes from the rule that owns the alert.
TEST_F(Alerts, SameRuleTwiceKeepsOneRecordWithTheSecondHitsData) {
  const AlertRuleRec a = Rule("A", kBalanceAbove, "500");
  ASSERT_EQ(t_.AlertWrite(a, Key("1000").bytes, Block(600)), kOk);
  ASSERT_EQ(t_.AlertWrite(a, Key("1000").bytes, Block(900)), kOk);
  auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Balance(all[0]), 900);
}

TEST_F(Alerts, AStricterRuleTakesTheAlertAndALaxerOneChangesNothing) {
  const AlertRuleRec a = Rule("A", kBalanceAbove, "500");
  // 1000 against 500 also shows that thresholds compare as numbers: as text, "500" would sort
  // after "1000" and rule B would lose.
  const AlertRuleRec b = Rule("B", kBalanceAbove, "1000");
  ASSERT_EQ(t_.AlertWrite(a, Key("1000").bytes, Block(1200)), kOk);
  ASSERT_EQ(t_.AlertWrite(b, Key("1000").bytes, Block(1300)), kOk);
  auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].ruleName, "B");
  EXPECT_STREQ(all[0].threshold, "1000");
  EXPECT_EQ(Balance(all[0]), 1300);
  ASSERT_EQ(t_.AlertWrite(a, Key("1000").bytes, Block(1400)), kOk);
  auto after = All();
  ASSERT_EQ(after.size(), 1u);
  // The whole record is compared, so the laxer hit may not touch the id, the rule, the threshold
  // or the data, even though its balance of 1400 is the latest.
  EXPECT_EQ(std::memcmp(&after[0], &all[0], sizeof all[0]), 0);
}

// The mirror of the test above: both rules hit the same entity, and 500 replaces 1000 because an
// account below 500 is the worse case. A text comparison would again choose wrongly.
TEST_F(Alerts, BelowConditionsTakeTheLowerThresholdAsStricter) {
  ASSERT_EQ(t_.AlertWrite(Rule("Low 1000", kBalanceBelow, "1000"), Key("1000").bytes, Block(400)), kOk);
  ASSERT_EQ(t_.AlertWrite(Rule("Low 500", kBalanceBelow, "500"), Key("1000").bytes, Block(300)), kOk);
  auto all = All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].ruleName, "Low 500");
  EXPECT_STREQ(all[0].threshold, "500");
  EXPECT_EQ(Balance(all[0]), 300);
}

TEST(AlertSeverity, DifferentCodesAreNeverMoreSevere) {
  AlertRec a{}, b{};
  std::strcpy(a.threshold, "5000");
  std::strcpy(b.threshold, "1");
  const int32_t above = kBalanceAbove | (1 << 16);
  std::memcpy(a.condition, &above, 4);
  std::memcpy(b.condition, &above, 4);
  // AlertMoreSevere asks whether its first argument is stricter than its second: 5000 beats 1 for
  // an "above" condition, and the swapped call must say no.
  EXPECT_TRUE(AlertsAlertTable::AlertMoreSevere(a, b));
  EXPECT_FALSE(AlertsAlertTable::AlertMoreSevere(b, a));
  // Severity compares the complete four-byte code, while the unique key holds just its first two
  // bytes. Two alerts can therefore collide on the key and still not be comparable, and then the
  // answer is false.
  a.condition[2] = 0;  // the same condition, other flags
  EXPECT_FALSE(AlertsAlertTable::AlertMoreSevere(a, b));
  a.condition[2] = 1;
  a.condition[0] = 2;
  EXPECT_FALSE(AlertsAlertTable::AlertMoreSevere(a, b));
  // Lower is stricter for these codes only.
  for (int32_t code : {65794, 132360, 262662, 524808, 852997}) {
    // Overwrites all four bytes in both records, so the edits made to a.condition above have no
    // effect here. The thresholds are still 5000 and 1, which makes b the stricter one.
    std::memcpy(a.condition, &code, 4);
    std::memcpy(b.condition, &code, 4);
    EXPECT_FALSE(AlertsAlertTable::AlertMoreSevere(a, b)) << code;
    EXPECT_TRUE(AlertsAlertTable::AlertMoreSevere(b, a)) << code;
  }
}

TEST_F(Alerts, TheCarriedFieldComesFromTheNewHitOnUpdate) {
  const AlertRuleRec a = Rule("A", kBalanceAbove, "500");
  ASSERT_EQ(t_.AlertWrite(a, Key("1000").bytes, Block(600)), kOk);
  // Starting from the stored record keeps its key fields, so AlertUpdateExisting finds that same
  // alert. Each field changed below then shows whether it is taken from the new hit.
  AlertRec newer = All()[0];
  newer.carried = 77;
  newer.program1 = 55;
  newer.data[0] = 'X';
  ASSERT_EQ(t_.AlertUpdateExisting(newer), kOk);
  const AlertRec stored = All()[0];
  EXPECT_EQ(stored.carried, 77);
  // program1 keeps the stored value 0 although the new hit brought 55; carried and the data area
  // are taken over.
  EXPECT_EQ(stored.program1, 0);
  EXPECT_EQ(stored.data[0], 'X');
  // Nothing stored for that entity: nothing to do.
  newer.entityKey[0] = '9';
  // No alert has this key, and that counts as success: the update does not fall back to an insert,
  // so the count stays at 1.
  EXPECT_EQ(t_.AlertUpdateExisting(newer), kOk);
  EXPECT_EQ(t_.RecordCount(), 1);
}

TEST_F(Alerts, WritesReturnTheFailingStatus) {
  const AlertRuleRec a = Rule("A", kBalanceAbove, "500");
  // Makes the first write to this file fail with the given status, which AlertWrite has to pass on
  // unchanged.
  ASSERT_EQ(NxFaultSet("KYBCALRT.DB", kFaultWrite, 1, kDiskFull), kOk);
  EXPECT_EQ(t_.AlertWrite(a, Key("1000").bytes, Block(600)), kDiskFull);
  NxFaultClear();
  EXPECT_EQ(t_.RecordCount(), 0);
  ASSERT_EQ(t_.AlertWrite(a, Key("1000").bytes, Block(600)), kOk);
  // The read of the stored alert, then its update.
  ASSERT_EQ(NxFaultSet("KYBCALRT.DB", kFaultRead, 1, kIoError), kOk);
  // This entity already has an alert, so the insert is refused as a duplicate and AlertWrite turns
  // to the stored record. The failed read must come back as kIoError rather than as kDuplicateKey
  // or success.
  EXPECT_EQ(t_.AlertWrite(a, Key("1000").bytes, Block(700)), kIoError);
  NxFaultClear();
  // Read after the fault is cleared and before the next one is set, so that the helper's own reads
  // are not the ones that fail.
  AlertRec newer = All()[0];
  newer.data[0] = 'Y';
  ASSERT_EQ(NxFaultSet("KYBCALRT.DB", kFaultWrite, 1, kDiskFull), kOk);
  EXPECT_EQ(t_.AlertUpdateExisting(newer), kDiskFull);
  NxFaultClear();
  EXPECT_EQ(Balance(All()[0]), 600);
  // A block longer than the record's data area is refused.
  std::vector<uint8_t> big(kAlertDataSize + 1);
  // One byte over the limit. The check comes before the insert, so the count below still shows the
  // one earlier alert.
  EXPECT_EQ(t_.AlertWriteData(a, Key("2000").bytes, big.data(), big.size()), kDataBufferLength);
  EXPECT_EQ(t_.RecordCount(), 1);
}

// The alerts session writes on the alerts program's handle: that program's
// key path and record are as they were after each write.
TEST_F(Alerts, ALentHandleKeepsItsKeyPathAndRecord) {
  for (const char* name : {"R1", "R2", "R3"})
    ASSERT_EQ(t_.AlertWrite(Rule(name, kBalanceAbove, "5"), Key(name).bytes, Block(10)), kOk);
  // A second handle on the same file, standing in for the alerts program. The fixture's own t_
  // stays open beside it.
  int16_t own = 0;
  ASSERT_EQ(NxOpen(&own, (dir_ + "/KYBCALRT.DB").c_str(), kModeNormal), kOk);
  ASSERT_EQ(NxSetDefaults(own, 2, -1), kOk);  // by rule name
  AlertRec r{};
  char key[255] = {};
  // Puts the handle on R1. This position and key path 2 are what the lent writes must restore.
  ASSERT_EQ(NxRead(kOpGetFirst, own, key, &r, sizeof r), kOk);
  ASSERT_STREQ(r.ruleName, "R1");
  {
    AlertsAlertTable lent;
    lent.SetHandle(own);
    // A new alert, then a duplicate that updates (keyed reads on key 1).
    ASSERT_EQ(lent.AlertWrite(Rule("R0", kBalanceAbove, "5"), Key("R0").bytes, Block(10)), kOk);
    ASSERT_EQ(lent.AlertWrite(Rule("R2", kBalanceAbove, "5"), Key("R2").bytes, Block(20)), kOk);
    int16_t path = -1;
    NxGetDefaults(own, &path, nullptr);
    EXPECT_EQ(path, 2);
    // The next record after R1 is R2. Had the handle been left on R2 by the update, this would
    // give R3; left on R0, it would give R1.
    ASSERT_EQ(NxRead(kOpGetNext, own, key, &r, sizeof r), kOk);
    EXPECT_STREQ(r.ruleName, "R2");
    // Forgets the handle without closing it. Handle() is then 0, and the destructor at the end of
    // the block has nothing to close.
    lent.ClearHandle();
    EXPECT_EQ(lent.Handle(), 0);
  }
  // Neither forgetting nor the destructor closed it.
  EXPECT_EQ(NxRead(kOpGetNext, own, key, &r, sizeof r), kOk);
  EXPECT_STREQ(r.ruleName, "R3");
  EXPECT_EQ(NxClose(own), kOk);
}

TEST_F(Alerts, ALentHandleWithoutARecordGetsItsKeyPathBack) {
  ASSERT_EQ(t_.AlertWrite(Rule("R1", kBalanceAbove, "5"), Key("R1").bytes, Block(10)), kOk);
  int16_t own = 0;
  ASSERT_EQ(NxOpen(&own, (dir_ + "/KYBCALRT.DB").c_str(), kModeNormal), kOk);
  // No read follows, so the handle has a key path but no current record. Restoring must cope with
  // that and still put path 3 back, after an update and after an insert.
  ASSERT_EQ(NxSetDefaults(own, 3, -1), kOk);
  {
    AlertsAlertTable lent;
    lent.SetHandle(own);
    ASSERT_EQ(lent.AlertWrite(Rule("R1", kBalanceAbove, "5"), Key("R1").bytes, Block(20)), kOk);
    ASSERT_EQ(lent.AlertWrite(Rule("R2", kBalanceAbove, "5"), Key("R2").bytes, Block(20)), kOk);
    lent.ClearHandle();
  }
  int16_t path = -1;
  NxGetDefaults(own, &path, nullptr);
  EXPECT_EQ(path, 3);
  EXPECT_EQ(NxClose(own), kOk);
}

// Every entity's block lands at the data area, the rest of it zero.
TEST_F(Alerts, EveryBlockKindIsStoredWhole) {
  AlertCustBlock cust{};
  AlertVendBlock vend{};
  AlertProdBlock prod{};
  AlertAcctBlock acct = Block(1);
  // Fills the blocks completely, padding included, so that one byte lost or shifted on the way to
  // the record shows.
  std::memset(&cust, 'c', sizeof cust);
  std::memset(&vend, 'v', sizeof vend);
  std::memset(&prod, 'p', sizeof prod);
  std::memset(&acct, 'a', sizeof acct);
  // One rule serves all four writes; the different entity keys keep them from being taken for the
  // same alert.
  const AlertRuleRec rule = Rule("R", kBalanceAbove, "1");
  ASSERT_EQ(t_.AlertWrite(rule, Key("A").bytes, acct), kOk);
  ASSERT_EQ(t_.AlertWrite(rule, Key("C").bytes, cust), kOk);
  ASSERT_EQ(t_.AlertWrite(rule, Key("V").bytes, vend), kOk);
  ASSERT_EQ(t_.AlertWrite(rule, Key("P").bytes, prod), kOk);
  const struct {
    char key;
    char fill;
    size_t size;
  } cases[] = {{'A', 'a', 70}, {'C', 'c', 343}, {'V', 'v', 243}, {'P', 'p', 218}};
  // Id order is the order of the writes, A, C, V, P, and the cases are listed to match. Their
  // sizes are plain numbers, so a block struct that changes its size fails here.
  auto all = All();
  ASSERT_EQ(all.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const AlertRec& r = all[i];
    EXPECT_EQ(r.entityKey[0], cases[i].key);
    // Built with an explicit length because the area contains zero bytes, where a string made from
    // a pointer alone would end.
    const std::string data(reinterpret_cast<const char*>(r.data), kAlertDataSize);
    EXPECT_EQ(data.substr(0, cases[i].size), std::string(cases[i].size, cases[i].fill));
    EXPECT_EQ(data.substr(cases[i].size), std::string(kAlertDataSize - cases[i].size, '\0'));
  }
}

// ---- Rules and history ------------------------------------------------------

class AlertsOther : public corefiles::FolderTest {};

TEST_F(AlertsOther, RulesGetIdsAndNamesAreUniqueWithoutRegardToCase) {
  AlertsRuleTable rules;
  ASSERT_EQ(rules.Open(dir_.c_str(), true), kOk);
  AlertRuleRec r = Rule("Overdue", 328196, "30");
  // The caller's id is ignored: the file assigns 1 and RuleInsert writes it back into the record.
  r.ruleId = 99;
  ASSERT_EQ(rules.RuleInsert(&r), kOk);
  EXPECT_EQ(r.ruleId, 1);
  AlertRuleRec same = Rule("OVERDUE", 328196, "60");
  EXPECT_EQ(rules.RuleInsert(&same), kDuplicateKey);
  AlertRuleRec other = Rule("Credit", 852482, "0");
  ASSERT_EQ(rules.RuleInsert(&other), kOk);
  // The refused insert before this used up no number, so the second stored rule gets 2.
  EXPECT_EQ(other.ruleId, 2);
}

TEST_F(AlertsOther, HistoryWalksOneAlertsEntriesOnly) {
  AlertsHistoryTable h;
  ASSERT_EQ(h.Open(dir_.c_str(), true), kOk);
  for (int32_t alert : {2, 1, 2, 3, 2}) {
    AlertHistoryRec e{};
    e.alertId = alert;
    // The letter is taken from the count before the insert, so the five entries are marked a to e.
    // Alert 2 owns the first, third and fifth, hence "ace".
    e.data[0] = uint8_t('a' + h.RecordCount());
    ASSERT_EQ(h.HistoryInsert(&e), kOk);
    EXPECT_EQ(e.entryId, h.RecordCount());
  }
  AlertHistoryRec e{};
  std::string seen;
  // HistoryNext needs the alert id as well: the key runs on into alert 3's entries, and the id
  // tells it where to stop.
  for (int16_t st = h.HistoryFirst(2, &e); st == kOk; st = h.HistoryNext(2, &e)) seen += char(e.data[0]);
  EXPECT_EQ(seen, "ace");
  EXPECT_EQ(h.HistoryFirst(4, &e), kEndOfFile);
  ASSERT_EQ(h.HistoryFirst(3, &e), kOk);
  // Alert 3 has one entry and is the highest id, so here the walk ends at the real end of the key.
  // The walk over alert 2 ended at another alert's entry; both report kEndOfFile.
  EXPECT_EQ(h.HistoryNext(3, &e), kEndOfFile);
}

// ---- E-mail definitions -----------------------------------------------------

AlertEmailEntry Entry(const char* name) {
  AlertEmailEntry e{};
  std::strncpy(e.name, name, sizeof e.name);
  return e;
}

TEST(AlertsEmailPack, TextsFollowOneAnother) {
  AlertEmailRec rec{};
  int32_t length = 0;
  AlertEmailEntry e = Entry("Empty");
  ASSERT_EQ(AlertsEmailTable::EmailPack(e, &rec, &length), kOk);
  // 148 fixed bytes plus six empty texts, each stored as its NUL.
  EXPECT_EQ(length, 154);
  EXPECT_EQ(rec.fixed.textLength, 6);

  std::strcpy(e.text1, "Hello");
  std::strcpy(e.text3, "abc");
  ASSERT_EQ(AlertsEmailTable::EmailPack(e, &rec, &length), kOk);
  // Each offset is the previous one plus that text's length and its NUL: "Hello" takes 6 bytes,
  // the empty second text 1, "abc" 4. The three empty texts at the end bring the area to 14.
  EXPECT_EQ(rec.fixed.textOffset[0], 0);
  EXPECT_EQ(rec.fixed.textOffset[1], 6);
  EXPECT_EQ(rec.fixed.textOffset[2], 7);
  EXPECT_EQ(rec.fixed.textOffset[3], 11);
  EXPECT_EQ(length, 148 + 14);
  // The literal spells out 13 bytes, and its own closing NUL is the fourteenth.
  EXPECT_EQ(std::memcmp(rec.text, "Hello\0\0abc\0\0\0", 14), 0);

  // A full field has no NUL of its own: its text ends at the field's end.
  e = Entry("Full");
  std::memset(e.text2, 'x', sizeof e.text2);
  std::memset(e.text3, 'y', 5);
  ASSERT_EQ(AlertsEmailTable::EmailPack(e, &rec, &length), kOk);
  // The empty first text takes 1 byte and the full second one 1024 plus an added NUL, so the third
  // starts at 1026.
  EXPECT_EQ(rec.fixed.textOffset[2], 1 + 1025);
  EXPECT_EQ(rec.text[1 + 1024], 0);
  EXPECT_EQ(std::string(rec.text + 1026), "yyyyy");
  AlertEmailEntry back{};
  AlertsEmailTable::EmailUnpack(rec, length, &back);
  // Compared as bytes because the unpacked field is full and has no NUL, as in the original entry.
  EXPECT_EQ(std::memcmp(back.text2, e.text2, sizeof e.text2), 0);
  EXPECT_EQ(std::string(back.text3), "yyyyy");
}

TEST(AlertsEmailPack, UnpackStaysInsideTheRecordAndEachField) {
  AlertEmailEntry e = Entry("Bad");
  std::strcpy(e.text1, "one");
  AlertEmailRec rec{};
  int32_t length = 0;
  ASSERT_EQ(AlertsEmailTable::EmailPack(e, &rec, &length), kOk);
  // Text 1 made longer than its field, text 2 pointing past the area.
  std::memset(rec.text, 'z', 300);
  rec.fixed.textLength = 301;
  rec.fixed.textOffset[1] = 4000;
  rec.fixed.textOffset[2] = -5;
  AlertEmailEntry out{};
  AlertsEmailTable::EmailUnpack(rec, 148 + 301, &out);
  // The text runs on for 300 characters, but copying stops at the field's size. The full field
  // then has no NUL, so strnlen reaches its limit.
  EXPECT_EQ(strnlen(out.text1, sizeof out.text1), sizeof out.text1);
  // An offset of 4000 lies beyond the 301 text bytes and -5 lies before them. Both give an empty
  // text instead of a read outside the area.
  EXPECT_EQ(out.text2[0], 0);
  EXPECT_EQ(out.text3[0], 0);
  // A record cut shorter than its length field says.
  AlertsEmailTable::EmailUnpack(rec, 148 + 10, &out);
  // The record length wins over the text length field. out still held a full text 1 from the call
  // before, so 10 also proves that the rest of the field was cleared.
  EXPECT_EQ(strnlen(out.text1, sizeof out.text1), 10u);
}

class AlertsEmail : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(t_.Open(dir_.c_str(), true), kOk);
  }
  void TearDown() override {
    t_.Close();
    FolderTest::TearDown();
  }
  // Looks the definition up by name on key 0 and gives its stored id, or -1 if the read does not
  // succeed.
  int32_t IdOf(const char* name) {
    AlertEmailRec rec{};
    t_.BuildKey(0, {name});
    return t_.GetEqual(&rec, sizeof rec) == kOk ? rec.fixed.emailId : -1;
  }
  AlertsEmailTable t_;
};

TEST_F(AlertsEmail, SaveAndReadRoundTripWithoutTheUnstoredBytes) {
  AlertEmailEntry e = Entry("Weekly");
  std::strcpy(e.text1, "to@example.com");
  std::strcpy(e.text2, "Body text");
  std::strcpy(e.text4, "four");
  std::strcpy(e.text5, "five");
  std::strcpy(e.text6, "six");
  e.flag1 = 1;
  e.flag2 = 2;
  // Given a pattern so that it would be seen if it reached the file or came back from it.
  std::memset(e.notStored, 0x5A, sizeof e.notStored);
  ASSERT_EQ(t_.EmailSave(e), kOk);
  AlertEmailEntry back{};
  // Filled with another pattern: EmailRead has to set every byte of the entry, including the tails
  // of short texts and the unstored area, which becomes zero.
  std::memset(&back, 0x33, sizeof back);
  ASSERT_EQ(t_.EmailRead("WEEKLY", &back), kOk);
  // Each term after 148 is a text with its NUL, 14 + 1 for the address down to 3 + 1 for "six";
  // the lone 1 is the empty third text. Together that is 188.
  EXPECT_EQ(NxLastLength(t_.Handle()), 148 + 15 + 10 + 1 + 5 + 5 + 4);
  std::memset(e.notStored, 0, sizeof e.notStored);
  EXPECT_EQ(std::memcmp(&back, &e, sizeof e), 0);
  EXPECT_EQ(t_.EmailRead("Monthly", &back), kKeyNotFound);
}

TEST_F(AlertsEmail, ASecondSaveKeepsTheIdAndDeleteOfAMissingNameIsFine) {
  AlertEmailEntry a = Entry("A");
  AlertEmailEntry b = Entry("B");
  ASSERT_EQ(t_.EmailSave(a), kOk);
  ASSERT_EQ(t_.EmailSave(b), kOk);
  const int32_t id = IdOf("B");
  ASSERT_GT(id, 0);
  std::memset(b.text6, 'q', 1000);  // the record grows
  // The name exists already, so this is an update of a record that is now 1000 bytes longer. The
  // id must survive it.
  ASSERT_EQ(t_.EmailSave(b), kOk);
  EXPECT_EQ(IdOf("B"), id);
  EXPECT_EQ(t_.RecordCount(), 2);
  AlertEmailEntry back{};
  ASSERT_EQ(t_.EmailRead("B", &back), kOk);
  EXPECT_EQ(strnlen(back.text6, sizeof back.text6), 1000u);

  EXPECT_EQ(t_.EmailDelete("Nobody"), kOk);
  // Names match without regard to case, so "a" removes "A".
  EXPECT_EQ(t_.EmailDelete("a"), kOk);
  EXPECT_EQ(t_.RecordCount(), 1);
  EXPECT_EQ(t_.EmailRead("A", &back), kKeyNotFound);
}

TEST_F(AlertsEmail, ADefinitionTooLongToReadBackIsRefused) {
  AlertEmailEntry e = Entry("Long");
  std::strcpy(e.text1, "short");
  ASSERT_EQ(t_.EmailSave(e), kOk);
  AlertEmailEntry huge = e;
  std::memset(huge.text2, 'b', sizeof huge.text2);
  std::memset(huge.text3, 'c', sizeof huge.text3);
  std::memset(huge.text4, 'd', sizeof huge.text4);
  std::memset(huge.text6, 'f', 1020);  // 5 + 3 * 1024 + 1020 + 6 = 4103
  // The text area may take 4096 bytes and this one needs 4103. The refusal comes before the stored
  // definition is touched, as the read below shows.
  EXPECT_EQ(t_.EmailSave(huge), kDataBufferLength);
  AlertEmailEntry back{};
  ASSERT_EQ(t_.EmailRead("Long", &back), kOk);
  EXPECT_EQ(std::memcmp(&back, &e, sizeof e), 0);
  // The largest that fits is taken and read back whole.
  std::memset(huge.text6 + 1013, 0, 7);
  // Seven characters fewer in text 6 bring the area to exactly 4096 bytes.
  ASSERT_EQ(t_.EmailSave(huge), kOk);
  ASSERT_EQ(t_.EmailRead("Long", &back), kOk);
  EXPECT_EQ(NxLastLength(t_.Handle()), kAlertEmailMaxRecordSize);
  EXPECT_EQ(std::memcmp(&back, &huge, sizeof huge), 0);
  EXPECT_EQ(t_.RecordCount(), 1);
}

// ---- Numbered working copies ------------------------------------------------

class AlertsCopies : public corefiles::FolderTest {
 protected:
  bool Exists(const char* name) { return NxExists((dir_ + "/" + name).c_str()) == kOk; }
};

TEST_F(AlertsCopies, EachProcessHasItsOwnCopyAndRemovesOnlyThat) {
  const std::string dir = dir_;
  // The folder name is captured by value, since the peer runs on its own and cannot reach the
  // fixture. Single letters passed both ways keep the two processes in step.
  Peer peer([dir](Peer& self) {
    {
      AlertsAlertTable t;
      PEER_CHECK(t.OpenNumberedCopy(dir.c_str()) == kOk);
      PEER_CHECK(t.CopyPath() == dir + "/alerts.001");
      // Sent while the copy is open, so the parent finds 001 held. The peer then waits for 'Q',
      // and its table is destroyed at the end of the block, before 'q' goes out.
      self.Send('1');
      PEER_CHECK(self.Recv() == 'Q');
    }
    self.Send('q');
    return 0;
  });
  ASSERT_EQ(peer.Recv(), '1');
  {
    AlertsAlertTable t;
    ASSERT_EQ(t.OpenNumberedCopy(dir_.c_str()), kOk);
    EXPECT_EQ(t.CopyPath(), dir_ + "/alerts.002");
    AlertRec r{};
    r.entityKey[0] = 'k';
    EXPECT_EQ(t.AlertInsert(&r), kOk);
  }
  // The destructor removed this process's copy although it held a record, and left the peer's
  // alone.
  EXPECT_FALSE(Exists("alerts.002"));
  EXPECT_TRUE(Exists("alerts.001"));
  peer.Send('Q');
  ASSERT_EQ(peer.Recv(), 'q');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_FALSE(Exists("alerts.001"));
}

TEST_F(AlertsCopies, AKilledProcesssLeftOverIsReplaced) {
  const std::string dir = dir_;
  Peer peer([dir](Peer& self) {
    AlertsAlertTable t;
    PEER_CHECK(t.OpenNumberedCopy(dir.c_str()) == kOk);
    AlertRec r{};
    PEER_CHECK(t.AlertInsert(&r) == kOk);
    self.Send('1');
    // Keeps the table open until the kill arrives, so no destructor runs and the file stays
    // behind.
    self.Recv();
    return 0;
  });
  ASSERT_EQ(peer.Recv(), '1');
  peer.Kill();
  ASSERT_TRUE(Exists("alerts.001"));
  {
    AlertsHistoryTable t;  // another layout under the same name
    ASSERT_EQ(t.OpenNumberedCopy(dir_.c_str()), kOk);
    EXPECT_EQ(t.CopyPath(), dir_ + "/alerts.001");
    EXPECT_EQ(t.RecordCount(), 0);
    uint8_t stat[512];
    uint16_t len = 0;
    ASSERT_EQ(NxStat(t.Handle(), stat, sizeof stat, &len), kOk);
    int16_t recordLength = 0;
    // The record length is the first two bytes of the stat data. The history size shows that the
    // file was created anew and not just emptied.
    std::memcpy(&recordLength, stat, 2);
    EXPECT_EQ(recordLength, kAlertHistoryRecordSize);
  }
  EXPECT_FALSE(Exists("alerts.001"));
}

TEST_F(AlertsCopies, NamesHeldOrNotOursAreSkipped) {
  AlertsAlertTable first;
  ASSERT_EQ(first.OpenNumberedCopy(dir_.c_str()), kOk);
  corefiles::TouchPlain(dir_ + "/alerts.002");  // a plain file, not a data file
  AlertsAlertTable second;
  ASSERT_EQ(second.OpenNumberedCopy(dir_.c_str()), kOk);
  EXPECT_EQ(second.CopyPath(), dir_ + "/alerts.003");
  // Checked through the file system because this is no data file, which is what NxExists is asked
  // about elsewhere.
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/alerts.002"));
  // Past the tenth name there is no copy, and nothing of the others goes.
  std::vector<std::unique_ptr<AlertsAlertTable>> more;
  // Seven more copies. With 001 and 003 open and the plain file on 002, all ten names are then
  // taken.
  for (int n = 4; n <= 10; ++n) {
    more.push_back(std::make_unique<AlertsAlertTable>());
    ASSERT_EQ(more.back()->OpenNumberedCopy(dir_.c_str()), kOk) << n;
  }
  {
    AlertsAlertTable last;
    EXPECT_NE(last.OpenNumberedCopy(dir_.c_str()), kOk);
    // A failed open leaves no handle and no path, so the destructor has no file of another table
    // to remove.
    EXPECT_EQ(last.Handle(), 0);
    EXPECT_TRUE(last.CopyPath().empty());
  }
  EXPECT_TRUE(Exists("alerts.010"));
  EXPECT_TRUE(Exists("alerts.001"));
}

// ---- Preferences ------------------------------------------------------------

class AlertsPrefs : public corefiles::FolderTest {
 protected:
  std::string Path() const { return dir_ + "/KYBCAPRF.DB"; }
  void WriteBytes(size_t n) {
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // bytes are on disk before the next read.
    std::ofstream(Path(), std::ios::binary) << std::string(n, 'p');
  }
  std::string Content() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(AlertsPrefs, ReadGivesZerosForAMissingOrEmptyFileAndFalseForAShortOne) {
  AlertsPrefsFile prefs(dir_.c_str());
  uint8_t buf[kAlertsPrefsSize];
  // Filled with a pattern before the read, so zeros afterwards must have come from PrefsRead. The
  // short files need this too: they return false and still clear the buffer.
  std::memset(buf, 0xEE, sizeof buf);
  EXPECT_TRUE(prefs.PrefsRead(buf));
  const uint8_t zeros[kAlertsPrefsSize] = {};
  EXPECT_EQ(std::memcmp(buf, zeros, sizeof buf), 0);
  WriteBytes(0);
  EXPECT_TRUE(prefs.PrefsRead(buf));
  for (size_t n : {1, 10, 18}) {
    WriteBytes(n);
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_FALSE(prefs.PrefsRead(buf)) << n;
    EXPECT_EQ(std::memcmp(buf, zeros, sizeof buf), 0) << n;
  }
  // Not a folder at all.
  AlertsPrefsFile nowhere((Path() + "/x").c_str());
  // Here the parent of the path is a regular file, so the open fails for another reason than a
  // file that is not there, and the result is false instead of zeros and true.
  EXPECT_FALSE(nowhere.PrefsRead(buf));
}

TEST_F(AlertsPrefs, NineteenBytesRoundTrip) {
  AlertsPrefsFile prefs(dir_.c_str());
  uint8_t buf[kAlertsPrefsSize], back[kAlertsPrefsSize];
  // 18 * 13 is 234, so the values fit a byte and are all different; a swapped or shifted byte
  // would show.
  for (int i = 0; i < kAlertsPrefsSize; ++i) buf[i] = uint8_t(i * 13);
  ASSERT_TRUE(prefs.PrefsWrite(buf));
  ASSERT_TRUE(prefs.PrefsRead(back));
  EXPECT_EQ(std::memcmp(buf, back, sizeof buf), 0);
  EXPECT_EQ(Content().size(), 19u);
  // Nothing of the work file is left behind.
  int files = 0;
  // Counts the names that start with KYBCAPRF. The preferences file itself is one of them, so the
  // total must be 1.
  for (auto& f : std::filesystem::directory_iterator(dir_))
    files += f.path().filename().string().rfind("KYBCAPRF", 0) == 0;
  EXPECT_EQ(files, 1);
}

TEST_F(AlertsPrefs, AWriteThatFailsMidwayKeepsTheOldBytes) {
  AlertsPrefsFile prefs(dir_.c_str());
  uint8_t old[kAlertsPrefsSize];
  std::memset(old, 'o', sizeof old);
  ASSERT_TRUE(prefs.PrefsWrite(old));
  // Files of this process may grow to 10 bytes only: the write stops there.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write returns an error that PrefsWrite can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Just the soft limit is lowered, because an ordinary process could not raise a lowered hard
  // limit again.
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  uint8_t fresh[kAlertsPrefsSize];
  std::memset(fresh, 'n', sizeof fresh);
  // Kept in a variable so that limit and signal are restored before anything is checked; a failure
  // message written to a log file would fall under the 10 bytes as well.
  const bool written = prefs.PrefsWrite(fresh);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  // All 19 old bytes are there, so the new ones did not go straight into the file: 10 bytes of 'n'
  // would show otherwise.
  EXPECT_EQ(Content(), std::string(19, 'o'));
  // A folder that is not there.
  AlertsPrefsFile nowhere((dir_ + "/missing").c_str());
  EXPECT_FALSE(nowhere.PrefsWrite(fresh));
}

}  // namespace alerts_table_test
