// The audit trail: a change and its entry are written together, numbered
// from counter 20, only while user security is on, and never over another
// entry.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/auditlog.h"
#include "core/filehandle.h"
#include "panelkit/util.h"
#include "records/audit_record.h"
#include "records/transinfopref_record.h"
#include "records/userwhse_record.h"
#include "usersfolder.h"

namespace {

using users::Company;

// Keeps the user warehouse file open for the whole test. Its rows are the records whose changes
// are audited, while the audit file is opened only for the moment it is read or planted.
class AuditTest : public Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // open would go ahead with no company behind it.
    if (HasFatalFailure()) return;
    ASSERT_EQ(rows_.Open(users::kWhse), 0);
  }
  void TearDown() override {
    // Closed before the base class takes the company down, so the handle does not outlive it.
    rows_.Close();
    Company::TearDown();
  }

  // The row starts as zeros because its bytes also serve as the search key further down, where
  // stray padding would miss the record. The user id keeps a terminator, while a warehouse code
  // may fill its field without one.
  static UserWhseRow Row(const char* id, const char* code) {
    UserWhseRow row{};
    std::strncpy(row.userId, id, sizeof row.userId - 1);
    std::memcpy(row.warehouseCode, code, strnlen(code, sizeof row.warehouseCode));
    return row;
  }
  int32_t RowCount() { return NxRecordCount(rows_.get()); }

  std::vector<AuditEntry> Entries() {
    std::vector<AuditEntry> out;
    FileHandle h;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(h.Open(users::kAudit), 0);
    AuditEntry e;
    char key[nx::kMaxKeyLength + 1];
    // Any status other than 0 ends the loop, so the callers' checks on the size are what would
    // show a read that stopped early.
    for (int16_t op = nx::kOpGetFirst; NxRead(op, h.get(), key, &e, sizeof e) == 0; op = nx::kOpGetNext) out.push_back(e);
    h.Close();
    return out;
  }
  // Inserts straight into the file, past AuditLog, so the counter does not learn of the number.
  void PutEntry(int32_t number) {
    AuditEntry e{};
    e.number = number;
    std::strcpy(e.keyText, "older entry");
    FileHandle h;
    ASSERT_EQ(h.Open(users::kAudit), 0);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, &e, sizeof e), 0);
  }
  uint32_t Counter() {
    TransInfoPref info;
    EXPECT_TRUE(Stored(kPrefKeyTransInfo, &info));
    return info.lastNumbers[kAuditCounter];
  }
  // Reads the whole record first and changes one number, which keeps the other counters as they
  // were.
  void SetCounter(uint32_t value) {
    TransInfoPref info;
    ASSERT_TRUE(Stored(kPrefKeyTransInfo, &info));
    info.lastNumbers[kAuditCounter] = value;
    Put(info);
  }

  FileHandle rows_;
};

TEST_F(AuditTest, ChangeAndEntryWithSecurityOn) {
  users::SecurityOn();
  AuditLog log;
  log.SetUser("CLERK-WITH-A-LONG-NAME");
  UserWhseRow row = Row("CLERK", "W1");
  // Stored like every other date of the files: year, month and day.
  const int32_t today = PkToday();
  // The last argument is the change type to log. With -1 the entry takes the operation itself,
  // here an insert.
  ASSERT_EQ(log.ADbModify(16, "CLERK W1", nx::kOpInsert, rows_.get(), nullptr, &row, 0, -1), 0);
  EXPECT_EQ(RowCount(), 1);
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  const AuditEntry& e = entries[0];
  // A new company's audit counter starts at 0.
  EXPECT_EQ(e.number, 1);
  // The user name is cut to its first 14 characters.
  EXPECT_STREQ(e.user, "CLERK-WITH-A-L");
  // The next day is accepted too, in case midnight passes between taking the date and writing the
  // entry.
  EXPECT_TRUE(e.date == today || e.date == PkDateAddDays(today, 1)) << e.date;
  EXPECT_EQ(e.entity, 16);
  EXPECT_EQ(e.changeType, nx::kOpInsert);
  EXPECT_STREQ(e.keyText, "CLERK W1");
  char hhmm[16];
  // The time is hours times 100 plus minutes: 1405 gives 14 and 5, shown as 14:05.
  std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", e.time / 100, e.time % 100);
  EXPECT_STREQ(e.timeText, hhmm);
  EXPECT_EQ(Counter(), 1u);

  // A delete logged as an update, and an entity that writes no entry.
  ASSERT_EQ(log.ADbModify(35, "CLERK W1", nx::kOpDelete, rows_.get(), nullptr, &row, 0, nx::kOpUpdate), 0);
  EXPECT_EQ(RowCount(), 0);
  UserWhseRow other = Row("CLERK", "W2");
  ASSERT_EQ(log.ADbModify(kEntityNone, "x", nx::kOpInsert, rows_.get(), nullptr, &other, 0, -1), 0);
  entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].number, 2);
  EXPECT_EQ(entries[1].changeType, nx::kOpUpdate);
  // W1 was deleted and W2 inserted, so one row remains even though W2 left no entry.
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(AuditTest, SecurityOffWritesTheRecordOnly) {
  AuditLog log;
  log.SetUser("MASTERUSER");
  UserWhseRow row = Row("CLERK", "W1");
  ASSERT_EQ(log.ADbModify(2, "C1", nx::kOpInsert, rows_.get(), nullptr, &row, 0, -1), 0);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(Counter(), 0u);
  // Returns 0 with security off as well, so a caller cannot take success to mean that an entry was
  // written.
  EXPECT_EQ(log.RegTransactionLog(18, nx::kOpInsert, "GL 1"), 0);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(AuditTest, FailedEntryLeavesTheRecordAsItWas) {
  users::SecurityOn();
  AuditLog log;
  log.SetUser("CLERK");
  UserWhseRow row = Row("CLERK", "W1");
  ASSERT_EQ(log.ADbModify(16, "W1", nx::kOpInsert, rows_.get(), nullptr, &row, 0, -1), 0);
  // Without this record no number can be given, so the entry fails and the change to the row has
  // to be undone with it.
  DeletePref(kPrefKeyTransInfo);  // the counter cannot be read
  corefiles::Reports().clear();
  UserWhseRow more = Row("CLERK", "W2");
  EXPECT_EQ(log.ADbModify(16, "W2", nx::kOpInsert, rows_.get(), nullptr, &more, 0, -1), nx::kKeyNotFound);
  EXPECT_TRUE(ReportedOn(nx::kKeyNotFound, "ZORGNRL"));
  // The record read last is the one to delete; after the failure it is still there.
  char key[nx::kMaxKeyLength + 1] = {};
  // The row's bytes are its whole key. This read makes W1 the current record for the delete that
  // follows.
  std::memcpy(key, &row, sizeof row);
  UserWhseRow read;
  ASSERT_EQ(NxRead(nx::kOpGetEqual, rows_.get(), key, &read, sizeof read), 0);
  EXPECT_EQ(log.ADbModify(16, "W1", nx::kOpDelete, rows_.get(), nullptr, &read, 0, -1), nx::kKeyNotFound);
  // W1 is still there after the failed delete, and the read below finds no W2 from the failed
  // insert. The one entry left belongs to the first insert.
  EXPECT_EQ(RowCount(), 1);
  std::memcpy(key, &more, sizeof more);
  EXPECT_EQ(NxRead(nx::kOpGetEqual, rows_.get(), key, &read, sizeof read), nx::kKeyNotFound);
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(AuditTest, NumbersNeverReplaceAnEntry) {
  users::SecurityOn();
  // Entries left by an older counter: a planted state.
  PutEntry(1);
  PutEntry(16);
  AuditLog log;
  log.SetUser("CLERK");
  // The counter still stands at 0, so the next number would be 1, which is taken. The new entry
  // gets 17, one past the highest on file, and not the free number 2. The counter then moves to 17
  // as well.
  EXPECT_EQ(log.RegTransactionLog(18, nx::kOpInsert, "GL 1"), 0);
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_STREQ(entries[0].keyText, "older entry");
  EXPECT_STREQ(entries[1].keyText, "older entry");
  EXPECT_EQ(entries[2].number, 17);
  EXPECT_STREQ(entries[2].keyText, "GL 1");
  EXPECT_EQ(Counter(), 17u);
}

TEST_F(AuditTest, CounterWrapsToOne) {
  users::SecurityOn();
  // The largest 32-bit value. Adding one would give 0, and the test expects 0 to be skipped and 1
  // used.
  SetCounter(4294967295u);
  AuditLog log;
  log.SetUser("CLERK");
  EXPECT_EQ(log.RegMasterTableLog(1, nx::kOpUpdate, "1000"), 0);
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].number, 1);
  EXPECT_EQ(Counter(), 1u);
}

// The name functions are static and need no company folder, hence a plain TEST. A number without a
// name can still get its prefix, as 99 does, while 450 gives two empty strings.
TEST(AuditNamesTest, EntityAndChangeNames) {
  struct {
    ENTITY_TYPE entity;
    const char* longName;
    const char* shortName;
  } cases[] = {
      {35, "POS Inventory Adjustments", "Inventory"},
      {23, "ACCT Payment Transaction", "Cash Payment"},
      {1, "ACCT Edit Accounts", "Account"},
      {38, "OE Invoices Entry", "Invoice"},
      {44, "PR Edit State Tax", "State Tax"},
      {102, "POS Edit Customers", "Customer"},
      {341, "PR Edit Employee", "Employee"},
      {99, "ACCT ", ""},
      {450, "", ""},
  };
  for (const auto& c : cases) {
    char shortName[kAuditShortNameSize], longName[kAuditLongNameSize];
    AuditLog::GetEntityStringNames(c.entity, shortName, longName);
    EXPECT_STREQ(longName, c.longName) << c.entity;
    EXPECT_STREQ(shortName, c.shortName) << c.entity;
  }
  char text[kAuditChangeTypeSize];
  const char* expected[] = {"", "", "Insert", "Update", "Delete", ""};
  // The operation is the index into the expected texts. The buffer is reused, so operation 5 must
  // clear the Delete left by operation 4.
  for (int16_t op = 0; op <= 5; ++op) {
    AuditLog::GetChangeType(op, text);
    EXPECT_STREQ(text, expected[op]) << op;
  }
}

}  // namespace

namespace {

// Opens no file before the fork, unlike AuditTest, so the two processes do not share a handle.
class AuditUsersTest : public users::Company {};

// Two users writing at once get distinct numbers and lose no entry.
TEST_F(AuditUsersTest, TwoProcessesNumberApart) {
  users::SecurityOn();
  constexpr int kEach = 15;
  // Returns the number of failed writes, at most 15, which fits in the exit status. That is how
  // the child's result reaches the parent, since a failed check inside the child would not.
  auto write = [] {
    AuditLog log;
    log.SetUser("PEER");
    int failures = 0;
    for (int i = 0; i < kEach; ++i) failures += log.RegTransactionLog(18, nx::kOpInsert, "GL") != 0;
    return failures;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the test framework's teardown on the company folder that
  // the parent is still using.
  if (child == 0) _exit(write());
  // The parent writes before it waits, so that both processes can compete for the counter.
  EXPECT_EQ(write(), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  FileHandle h;
  ASSERT_EQ(h.Open(users::kAudit), 0);
  EXPECT_EQ(NxRecordCount(h.get()), 2 * kEach);
  h.Close();
  TransInfoPref info;
  ASSERT_TRUE(Stored(kPrefKeyTransInfo, &info));
  // 30 entries and a counter of 30 mean that no number was lost or skipped.
  EXPECT_EQ(info.lastNumbers[kAuditCounter], uint32_t(2 * kEach));
}

}  // namespace
