// Transaction numbering from the counters of "0TransInfo": peeks, reservations,
// the shared numbering of kinds 1 and 2, and other users holding the lock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <sstream>

#include "company.h"
#include "filenew.h"
#include "core/filehandle.h"
#include "core/transnumber.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "peer.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "syspreftyped.h"

namespace {

using corefiles::Reports;

class Numbering : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    record_ = Keyed<TransInfoPref>(kPrefKeyTransInfo);
    for (int t = 0; t < kTransKinds; ++t) record_.lastNumbers[t] = 1000u * static_cast<uint32_t>(t);
  }
  uint32_t Counter(int t) {
    TransInfoPref now{};
    EXPECT_TRUE(Stored(kPrefKeyTransInfo, &now));
    return now.lastNumbers[t];
  }
  TransInfoPref record_;
};

// A company made by File > New, its counters typed on the forms set-up
// screen and in the journal area of System Preferences.
class TypedNumbering : public Numbering {
 protected:
  void SetUp() override {
    Numbering::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Numbering Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    Reports().clear();
  }
};

TEST_F(TypedNumbering, APeekShowsTheNextNumberAndWritesNothing) {
  settingstyped::FormNumbering('R', kDocumentTypePurchaseReturn, 'N', 41);
  settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'Y', 41);
  settingstyped::JournalCounter('R', 8, 4, 41);
  settingstyped::JournalCounter('P', 9, 4, 4294967295u);
  // No screen marks a journal's entry typed by hand: another program's flag.
  TransInfoPref planted{};
  ASSERT_TRUE(Stored(kPrefKeyTransInfo, &planted));
  planted.entries[8].numberingFlag = 'Y';
  Put(planted);
  struct Case {
    int kind;
    const char* text;
  };
  // Left-aligned only when the kind's entry asks for it, and never for 7 to 12.
  for (Case c : {Case{3, "        42"}, Case{4, "42        "}, Case{8, "        42"}, Case{9, "4294967296"}}) {
    char text[kTransNumberTextSize];
    std::memset(text, 'x', sizeof text);
    ASSERT_TRUE(TransNumberNext(static_cast<int16_t>(c.kind), 0, 0, text)) << c.kind;
    EXPECT_STREQ(text, c.text) << c.kind;
  }
  int number = 0;
  ASSERT_TRUE(TransNumberNextInt(3, 0, 0, &number));
  EXPECT_EQ(number, 42);
  EXPECT_EQ(Counter(3), 41u);
  EXPECT_EQ(Counter(9), 4294967295u);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(TypedNumbering, ReservingKindTwoAdvancesOneAndTwo) {
  // The forms set-up screen keeps the orders' and receivings' counters
  // together: both start at 100.
  settingstyped::FormNumbering('O', kDocumentTypePurchaseOrder, 'N', 100);
  syspreftyped::CashCounter(11000);
  const uint32_t assembly = Counter(10);
  char text[kTransNumberTextSize];
  ASSERT_TRUE(TransNumberNext(2, 0, 1, text));
  EXPECT_STREQ(text, "       101");
  EXPECT_EQ(Counter(1), 101u);
  EXPECT_EQ(Counter(2), 101u);
  int number = 0;
  ASSERT_TRUE(TransNumberNextInt(1, 0, 1, &number));
  EXPECT_EQ(number, 102);
  EXPECT_EQ(Counter(1), 102u);
  EXPECT_EQ(Counter(2), 102u);
  ASSERT_TRUE(TransNumberNextInt(11, 0, 1, &number));
  EXPECT_EQ(number, 11001);
  EXPECT_EQ(Counter(11), 11001u);
  EXPECT_EQ(Counter(10), assembly);
}

TEST_F(TypedNumbering, ACallersHandleIsUsedAndLeftOpen) {
  settingstyped::FormNumbering('S', kDocumentTypeSalesReturn, 'N', 5000);
  FileHandle h;
  ASSERT_EQ(h.Open(kFileGnrl), 0);
  int number = 0;
  ASSERT_TRUE(TransNumberNextInt(5, h.get(), 1, &number));
  ASSERT_TRUE(TransNumberNextInt(5, h.get(), 1, &number));
  EXPECT_EQ(number, 5002);
  EXPECT_GE(NxRecordCount(h.get()), 1);  // still open
}

// Counters at their limit, the statements' one on no screen: an older file's.
TEST_F(Numbering, TheLargestCounterCannotBeReserved) {
  record_.lastNumbers[6] = 4294967295u;
  record_.lastNumbers[2] = 4294967295u;
  Put(record_);
  char text[kTransNumberTextSize];
  EXPECT_FALSE(TransNumberNext(6, 0, 1, text));
  EXPECT_FALSE(TransNumberNext(1, 0, 1, text));  // counter 2 would start over
  EXPECT_EQ(Counter(6), 4294967295u);
  EXPECT_EQ(Counter(1), 1000u);
}

// The integer form gives numbers up to the largest int and refuses the rest,
// peeking or reserving, without touching the counter.
TEST_F(TypedNumbering, TheIntegerFormRefusesNumbersAboveTheLargestInt) {
  struct Case {
    uint32_t counter;
    bool given;
  };
  for (Case c : {Case{2147483646u, true}, Case{2147483647u, false}, Case{2147483648u, false},
                 Case{4294967295u, false}}) {
    settingstyped::FormNumbering('S', kDocumentTypeSalesReturn, 'N', c.counter);
    for (int16_t reserve : {0, 1}) {
      int number = -7;
      EXPECT_EQ(TransNumberNextInt(5, 0, reserve, &number), c.given) << c.counter << " reserve " << reserve;
      if (c.given) {
        EXPECT_EQ(number, 2147483647) << c.counter;
      }
      if (!c.given) {
        EXPECT_EQ(number, -7) << c.counter;
      }
      if (!c.given || !reserve) {
        EXPECT_EQ(Counter(5), c.counter) << c.counter << " reserve " << reserve;
      }
    }
  }
  EXPECT_TRUE(Reports().empty());
}

// File > New always writes the record: a company without one is damaged.
TEST_F(Numbering, FailuresAreReportedAndGiveFalse) {
  char text[kTransNumberTextSize];
  EXPECT_FALSE(TransNumberNext(-1, 0, 0, text));
  EXPECT_FALSE(TransNumberNext(30, 0, 0, text));
  EXPECT_TRUE(Reports().empty());
  EXPECT_FALSE(TransNumberNext(3, 0, 0, text));  // no record
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].status, nx::kKeyNotFound);
  EXPECT_EQ(Reports()[0].operation, nx::kOpGetEqual);
  // Writing refused: the open mode allows no update.
  Put(record_);
  FileHandle h;
  ASSERT_EQ(h.Open(kFileGnrl, nx::kModeReadOnly), 0);
  Reports().clear();
  EXPECT_FALSE(TransNumberNext(3, h.get(), 1, text));
  h.Close();
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports()[0].operation, nx::kOpUpdate);
  EXPECT_EQ(Counter(3), 3000u);
}

// No screen marks entry 10 typed by hand, nor sets counters 1 and 2 apart: an older file's.
TEST_F(Numbering, TheCounterOfThePromotionalPrices) {
  record_.entries[10].numberingFlag = 'Y';
  record_.lastNumbers[1] = 7;
  record_.lastNumbers[2] = 70;
  Put(record_);
  char text[kTransNumberTextSize];
  ASSERT_TRUE(TransInfoCounterNext(10, 0, 0, text));
  EXPECT_STREQ(text, "     10001");
  ASSERT_TRUE(TransInfoCounterNext(10, 0, 1, text));
  ASSERT_TRUE(TransInfoCounterNext(2, 0, 1, text));
  EXPECT_STREQ(text, "        71");
  EXPECT_EQ(Counter(10), 10001u);
  EXPECT_EQ(Counter(2), 71u);
  EXPECT_EQ(Counter(1), 7u);  // no pairing here
}

// Another user holds the record lock for longer than all the retries.
TEST_F(TypedNumbering, ALockHeldElsewhereFailsAfterTheRetriesWithNothingWritten) {
  settingstyped::FormNumbering('R', kDocumentTypePurchaseReturn, 'N', 3000);
  Peer holder([](Peer& p) {
    FileHandle h;
    if (h.Open(kFileGnrl)) return 1;
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, kPrefKeyTransInfo, 15);
    TransInfoPref r;
    if (NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h.get(), key, &r, sizeof r)) return 2;
    p.Send('L');
    if (p.Recv() != 'Q') return 3;
    NxUnlock(nx::kOpUnlockAll, h.get(), 0);
    h.Close();
    return 0;
  });
  ASSERT_EQ(holder.Recv(), 'L');
  auto start = std::chrono::steady_clock::now();
  char text[kTransNumberTextSize];
  EXPECT_FALSE(TransNumberNext(3, 0, 1, text));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(seconds, 2.9);  // ten waits of 0.3 s
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].status, nx::kRecordLocked);
  EXPECT_EQ(Reports()[0].operation, nx::kOpGetEqual + nx::kLockMultipleNoWait);
  // A peek takes no lock and still sees the number.
  int number = 0;
  EXPECT_TRUE(TransNumberNextInt(3, 0, 0, &number));
  EXPECT_EQ(number, 3001);
  holder.Send('Q');
  EXPECT_EQ(holder.Join(), 0);
  EXPECT_EQ(Counter(3), 3000u);
}

// Two users reserving at the same time never get the same number.
TEST_F(TypedNumbering, TwoProcessesReservingAtOnceGetDistinctNumbers) {
  settingstyped::FormNumbering('O', kDocumentTypePurchaseOrder, 'N', 1000);
  constexpr int kEach = 25;
  auto reserver = [](Peer& p) {
    if (p.Recv() != 'G') return 1;
    std::ostringstream out;
    for (int i = 0; i < kEach; ++i) {
      int number = 0;
      if (TransNumberNextInt(i % 2 ? 1 : 2, 0, 1, &number)) out << number << ' ';
    }
    return p.SendText(out.str()) ? 0 : 2;
  };
  Peer a(reserver), b(reserver);
  a.Send('G');
  b.Send('G');
  std::string got = a.RecvAll() + b.RecvAll();
  EXPECT_EQ(a.Join(), 0);
  EXPECT_EQ(b.Join(), 0);
  std::istringstream in(got);
  std::set<int> numbers;
  int n, count = 0;
  while (in >> n) {
    ++count;
    EXPECT_TRUE(numbers.insert(n).second) << n << " was given twice";
  }
  EXPECT_GT(count, kEach);  // both got numbers
  EXPECT_EQ(Counter(2), 1000u + static_cast<uint32_t>(count));  // the screen set both to 1000
  EXPECT_EQ(Counter(1), 1000u + static_cast<uint32_t>(count));
}

}  // namespace
