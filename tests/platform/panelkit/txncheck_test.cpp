// The run-time refuses to wait for a key while a write transaction of the
// record manager is open: every test program runs with the check on, so a
// screen that does it fails the suite. Here deliberately wrong screens trip it.
#include <gtest/gtest.h>

#include <string>

#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/report.h"

namespace txncheck_test {

// A transaction open for the test's length; the check on.
struct InTransaction : testing::Test {
  void SetUp() override {
    PkTransactionCheckSet(true);
    ASSERT_EQ(NxBegin(), 0);
  }
  void TearDown() override {
    if (NxInWriteTransaction()) NxAbort();
  }
};

constexpr const char* kRefused = "waits for a key inside a write transaction of the record manager";

// The record manager forgets its transaction in a forked child, so each
// wrong screen begins one inside the death test.
#define EXPECT_REFUSED(wait, named) \
  EXPECT_DEATH((NxBegin(), (void)(wait)), std::string(named) + " " + kRefused)

TEST(TransactionCheck, EveryKindOfKeyWaitEndsTheProcessNamingIt) {
  PkTransactionCheckSet(true);
  PkHeadless keys("Enter");
  EXPECT_REFUSED(PkMessageBox({"Check 1042 posted."}, nullptr, 0, kPkBoxPlain, nullptr),
                 "message box \"Check 1042 posted.\"");
  EXPECT_REFUSED(PkMessageBoxAnswer(nullptr, "Post anyway?", nullptr, kPkFlagsYesNo, 0),
                 "message box \"Post anyway\\?\"");
  EXPECT_REFUSED(PkMessageShow(1381, nullptr, kPkBoxPlain), "message 1381");
  EXPECT_REFUSED(PkMenu(" Print ", {"Screen", "Printer"}, 1), "menu \" Print \"");
  PkWindowBlock win{};
  ASSERT_EQ(PkWindowOpen(&win, 2, 2, 10, 40, kPkFrameDouble, 0, 32, " Cash Receipts "), 0);
  EXPECT_REFUSED(PkKeyRead(), "a key read in window \" Cash Receipts \"");
  PkWindowClose(&win);
}

TEST_F(InTransaction, APollTakesATypedKeyAndTheBoxShowsOnceTheTransactionEnds) {
  PkHeadless keys("Esc Enter");
  // A run polls for Esc between steps inside its transaction: that is no wait.
  PkKeyRecord record;
  ASSERT_TRUE(PkKeyPollAccept(&record));
  EXPECT_EQ(record.key, kPkKeyEsc);
  ASSERT_EQ(NxEnd(), 0);
  EXPECT_EQ(PkMessageBox({"Posting stopped."}, nullptr, 0, kPkBoxPlain, nullptr), 1);
}

TEST_F(InTransaction, TheCheckOffLetsTheBoxShow) {
  PkTransactionCheckSet(false);
  PkHeadless keys("Enter");
  EXPECT_EQ(PkMessageBox({"Posted."}, nullptr, 0, kPkBoxPlain, nullptr), 1);
  PkTransactionCheckSet(true);
}

}  // namespace txncheck_test
