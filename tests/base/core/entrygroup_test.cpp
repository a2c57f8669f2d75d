// Entries committed in groups: each entry whole, the work left for after the
// commit done once it lands and dropped with a group whose commit failed.
#include "core/entrygroup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "records/terms_record.h"

namespace entrygroup_test {

// Drives an EntryGroup against a newly created terms file, to pin down what becomes of each entry,
// and of the work queued with Then, once an entry, the commit or one of the group's limits
// decides. Write inserts through the open handle and returns the record manager's status; the
// entry lambdas pass that on, and 0 means success. Codes reads the file back at the end to show
// which records stayed.
class EntryGroupTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kTermsFile});
    ASSERT_EQ(terms_.Open(kTermsFile), 0);
  }
  void TearDown() override {
    // Cleared before the file is closed, also when a test ended early, so that no fault set there
    // reaches the close or a later test.
    NxFaultClear();
    terms_.Close();
    CompanyFolder::TearDown();
  }
  int Write(const std::string& code) {
    TermsRec t{};
    std::snprintf(t.code, sizeof t.code, "%s", code.c_str());
    return NxWrite(nx::kOpInsert, terms_.get(), nullptr, &t, sizeof t);
  }
  std::vector<std::string> Codes() {
    std::vector<std::string> out;
    for (const TermsRec& t : All<TermsRec>(kTermsFile)) out.push_back(t.code);
    return out;
  }
  FileHandle terms_;
};

// The middle entry returns 1 if B1 is refused and 2 if the second A is. Expecting 2 proves that B1
// had landed before it was taken back.
TEST_F(EntryGroupTest, AFailedEntryIsTakenBackWholeAndTheWorkAfterWaitsForTheCommit) {
  std::vector<std::string> done;
  EntryGroup group(kTermsFile);
  group.Then([&] { done.push_back("no group: at once"); });
  EXPECT_EQ(group.Entry([&] { return Write("A"); }), 0);
  group.Then([&] { done.push_back("A"); });
  // Its first write landed, its second failed: neither stays.
  EXPECT_EQ(group.Entry([&] { return Write("B1") != 0 ? 1 : Write("A") == 0 ? 0 : 2; }), 2);
  EXPECT_EQ(group.Entry([&] { return Write("C"); }), 0);
  group.Then([&] { done.push_back("C"); });
  EXPECT_EQ(group.Made(), 2);
  EXPECT_EQ(done, std::vector<std::string>{"no group: at once"});
  ASSERT_TRUE(group.Commit());
  EXPECT_EQ(done, (std::vector<std::string>{"no group: at once", "A", "C"}));
  EXPECT_EQ(Codes(), (std::vector<std::string>{"A", "C"}));
}

// Each entry's second callback holds counted as it stood before that entry: 0 for A, 1 for B. Only
// A's runs, the entry that opened the group, so counted returns to 0 and lost is 1; with B's as
// well, lost would be 2.
TEST_F(EntryGroupTest, AFailedCommitKeepsNoneOfTheGroupPutsBackAndDropsTheWorkAfter) {
  int counted = 0, lost = 0;
  std::vector<std::string> done;
  EntryGroup group(kTermsFile);
  for (const char* code : {"A", "B"}) {
    ASSERT_EQ(group.Entry([&] { return Write(code); },
                          [&, before = counted] {
                            counted = before;
                            ++lost;
                          }),
              0);
    ++counted;
    // code is copied because the work would run at the commit, after the loop variable is gone.
    group.Then([&done, code] { done.push_back(code); });
  }
  // Set after both entries went in, so that the commit fails and not a write.
  ASSERT_EQ(NxFaultSet(FileName(kTermsFile), nx::kFaultCommit, 1, nx::kDiskFull), 0);
  EXPECT_FALSE(group.Commit());
  NxFaultClear();
  EXPECT_EQ(counted, 0) << "the counts as they stood when the group began";
  EXPECT_EQ(lost, 1);
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(Codes().empty());
  EXPECT_FALSE(group.IsOpen());
}

TEST_F(EntryGroupTest, AGroupIsFullAfterItsSizeOfEntries) {
  // Open far longer than the entries take on any machine: only their count closes it.
  EntryGroup group(kTermsFile, std::chrono::hours(1));
  EXPECT_FALSE(group.Full()) << "no group open";
  // Full must stay false before each entry, the last one included, and turn true only after it.
  for (int i = 0; i < EntryGroup::kSize; ++i) {
    EXPECT_FALSE(group.Full()) << i;
    ASSERT_EQ(group.Entry([&] { return Write("T" + std::to_string(i)); }), 0);
  }
  EXPECT_TRUE(group.Full());
  ASSERT_TRUE(group.Commit());
  EXPECT_FALSE(group.Full());
  EXPECT_EQ(Codes().size(), size_t(EntryGroup::kSize));
}

TEST_F(EntryGroupTest, AGroupIsFullOnceItsTimeIsUpWhateverItsEntries) {
  // With no time allowed, a single entry already makes the group full.
  EntryGroup group(kTermsFile, std::chrono::milliseconds(0));
  ASSERT_EQ(group.Entry([&] { return Write("T1"); }), 0);
  EXPECT_EQ(group.Made(), 1);
  EXPECT_TRUE(group.Full());
  ASSERT_TRUE(group.Commit());
  EXPECT_FALSE(group.Full()) << "no group open";
  EXPECT_EQ(Codes(), std::vector<std::string>{"T1"});
}

}  // namespace entrygroup_test
