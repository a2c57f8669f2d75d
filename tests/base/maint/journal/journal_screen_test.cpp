// Journal codes run headless: the range of the last number, numbers already
// used in the ledger, and what a caller's block gets back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "callerblock.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "lookups/flymaster.h"
#include "maint/journal/journal_screen.h"
#include "panelkit/text.h"
#include "posting/ledger/journal.h"
#include "records/gltran_record.h"
#include "screens.h"
#include "glsave.h"
#include "journalcompany.h"
#include "records/codeform.h"

namespace journaltest {

class JournalTest : public JournalCompany {
 protected:
  void SetUp() override {
    JournalSetUp({});
    if (HasFatalFailure()) return;
    ASSERT_EQ(h_.Open(kJournalFile), 0);
  }
  void TearDown() override {
    h_.Close();
    JournalCompany::TearDown();
  }
  // A journal and its last number typed on the journal-code screen.
  static void Journal(const char* code, int32_t last) { TypedJournal(code, last); }
  bool Get(const char* code, JournalRec* out) {
    NxSetDefaults(h_.get(), 0, -1);
    char key[16] = {};
    CodeFormPut(key, code, kJournalCodeChars);
    return NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
  }
  // A ledger transaction of the journal saved and posted as numbered: its
  // journal's last number typed one below first.
  static void Transaction(const char* code, int32_t number) {
    TypedJournal(code, number - 1);
    const build::GLEntryRecords saved = glsave::Save(
        {.journal = code, .date = kToday, .lines = {{"6000", kGLSideDebit, 1}, {"1000", kGLSideCredit, 1}}, .posted = 'Y'});
    char expected[kTransNumberSize] = {};
    GLNumberAlign(expected, std::to_string(number).c_str());
    EXPECT_EQ(std::string(saved.header.transNumber, sizeof saved.header.transNumber),
              std::string(expected, sizeof saved.header.transNumber));
  }
  void Run(const std::string& script) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    EXPECT_EQ(EditJournalCodes(nullptr), 0);
  }
  int32_t RunWithCaller(const std::string& script, int32_t key, JournalRec* record) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    TagLookUp* block = caller_.Set(kJournalFile, kJournalRecordSize, h_.get(), record, key);
    return EditJournalCodes(block);
  }

  FileHandle h_;
  CallerBlock caller_;
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(JournalTest, ANewJournalGivesOutNumberOne) {
  Run("\"PR\" Enter \"0\" Enter F10 Esc");
  JournalRec j{};
  ASSERT_TRUE(Get("PR", &j)) << keys_->All();
  EXPECT_EQ(j.counter, 0);
  char code[8] = "PR";
  char number[kTransNumberSize] = {};
  ASSERT_EQ(JournalNextNumber(kJournalReserve, h_.get(), code, number), 0);
  EXPECT_STREQ(number, "         1");
}

// Enter on the last field wraps to the code: leaving it again keeps what
// was typed.
TEST_F(JournalTest, BackOnTheCodeKeepsTheTypedNumber) {
  Journal("GJ", 5);
  Run("\"GJ\" Enter \"7\" Enter F10 Esc");
  JournalRec j{};
  ASSERT_TRUE(Get("GJ", &j));
  EXPECT_EQ(j.counter, 7) << keys_->All();
}

TEST_F(JournalTest, TheLastNumberRange) {
  const struct {
    const char* typed;
    bool accepted;
  } cases[] = {{"2147483647", true}, {"-1", false}, {"2147483648", false}, {"2000000001", true}, {"12x", false}};
  for (const auto& c : cases) {
    Journal("GJ", 5);
    Run("\"GJ\" Enter \"" + std::string(c.typed) + "\" Enter F10 Enter Esc Enter");
    JournalRec j{};
    ASSERT_TRUE(Get("GJ", &j));
    EXPECT_EQ(keys_->Saw("The Last Transaction must be between 0 and 2000000000"), !c.accepted)
        << c.typed << keys_->All();
    EXPECT_EQ(j.counter, c.accepted ? std::stoll(c.typed) : 5) << c.typed << keys_->All();
  }
}

TEST_F(JournalTest, NumbersUsedInTheLedgerAreNotGivenOutAgain) {
  // Numbered in the order a user raising the counter would give them; GJ's
  // last number is then 40.
  Transaction("GJ", 7);
  Transaction("GJ", 38);
  Transaction("GJ", 40);
  Transaction("AR", 900);  // another journal's number counts for nothing here

  Run("\"GJ\" Enter \"39\" Enter F10 Enter Esc Enter");
  JournalRec j{};
  ASSERT_TRUE(Get("GJ", &j));
  EXPECT_EQ(j.counter, 40) << keys_->All();
  EXPECT_TRUE(keys_->Saw("cannot be below 40")) << keys_->All();

  Run("\"GJ\" Enter \"40\" Enter F10 Esc");
  ASSERT_TRUE(Get("GJ", &j));
  EXPECT_EQ(j.counter, 40);

  Run("\"GJ\" Enter F6 Enter Enter Esc Enter");
  EXPECT_TRUE(Get("GJ", &j)) << "a journal with transactions stays";
  EXPECT_TRUE(keys_->Saw("has transactions")) << keys_->All();

  Journal("XX", 0);
  Run("\"XX\" Enter F6 Enter Esc");
  EXPECT_FALSE(Get("XX", &j)) << keys_->All();
}

TEST_F(JournalTest, ACallerGets0x4400OnlyAfterASave) {
  Journal("GJ", 5);
  JournalRec j{};
  ASSERT_TRUE(Get("GJ", &j));
  EXPECT_EQ(RunWithCaller("Esc", kPkKeyF9, &j), 0) << keys_->All();

  JournalRec fresh{};
  EXPECT_EQ(RunWithCaller("\"CD\" Enter \"12\" Enter F10 Esc", kPkKeyF8, &fresh), kPkKeyF10) << keys_->All();
  ASSERT_TRUE(Get("CD", &j));
  EXPECT_EQ(j.counter, 12);

  // The journal list's F8 opens the screen.
  keys_ = std::make_unique<ScreenRecorder>("F8 \"PY\" Enter \"3\" Enter F10 Esc Esc");
  JournalRec picked{};
  EXPECT_FALSE(FlyJournals(nullptr, h_.get(), &picked, 4, 9, 10, 60));
  EXPECT_TRUE(Get("PY", &j)) << keys_->All();
}

}  // namespace journaltest
