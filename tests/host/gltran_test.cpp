// Transactions > General Journal of vantrel in a terminal, as a new user
// meets it: a two-line entry typed and saved, found again with F5 and its
// lines shown, then the screen and the program left.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/gltran_record.h"
#include "run.h"

namespace gltranhosttest {

class GeneralJournal : public hostprog::CompanyTest {
 protected:
  GeneralJournal() : CompanyTest("gltran") {}
};

TEST_F(GeneralJournal, EnterSaveFindAgainAndLeaveInATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(LedgerOnLine());
  ASSERT_TRUE(tmux.Start(80, 25, prog_ + "/vantrel '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-t");
  ASSERT_TRUE(tmux.WaitFor("General Journal...")) << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("Journal:")) << tmux.Pane();

  // Journal GJ, the next number, a reference, today's date; then the lines.
  for (const char* k : {"GJ", "Enter", "Enter", "RENT", "Enter", "Enter", "Enter"}) tmux.Send(k);
  ASSERT_TRUE(tmux.WaitFor("Description")) << tmux.Pane();
  for (const char* k : {"1400", "Enter", "Prepaid rent", "Enter", "50", "Enter"}) tmux.Send(k);
  ASSERT_TRUE(tmux.WaitFor("Prepaid rent")) << tmux.Pane();
  for (const char* k : {"2400", "Enter", "Enter", "Enter", "50", "F10"}) tmux.Send(k);
  ASSERT_TRUE(tmux.WaitFor("Not Posted")) << tmux.Pane();

  // F5 on the number lists the entries; the one saved is chosen and its
  // lines come back.
  tmux.Send("Enter");
  tmux.Send("F5");
  ASSERT_TRUE(tmux.WaitFor("RENT")) << tmux.Pane();
  tmux.Send("Enter");
  for (const char* k : {"Enter", "Enter", "Enter"}) tmux.Send(k);
  ASSERT_TRUE(tmux.WaitFor("Prepaid rent")) << tmux.Pane();
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Journal:")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave this screen")) << tmux.Pane();
  tmux.Send("y");
  ASSERT_TRUE(tmux.WaitFor("File   Edit   Setup   Transactions")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();

  std::vector<TagGLHeader> entries;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
    if (std::strncmp(h.journalCode, "GJ    ", 6) == 0) entries.push_back(h);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::string(entries[0].reference).substr(0, 4), "RENT");
  EXPECT_DOUBLE_EQ(entries[0].total, 50.0);
  int lines = 0;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>("ZORGLTD.DB"))
    lines += std::memcmp(d.journalCode, entries[0].journalCode, kGLTranKeySize) == 0;
  EXPECT_EQ(lines, 2);
  EXPECT_BOOKS_AGREE(company_);
}

// After a save the form starts over on an empty grid: every grid row shows
// the frame on both sides and nothing of the lines saved.
TEST_F(GeneralJournal, TheGridIsEmptiedWholeInsideItsFrameAfterASave) {
  ASSERT_TRUE(LedgerOnLine());
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+T Enter \"GJ\" Enter Enter \"RENT\" Enter Enter Enter \"1400\" Enter \"Prepaid\" Enter \"50.25\" Enter "
       "\"2400\" Enter Enter Enter \"50.25\" F10",
       company_});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream screen(r.out);
  std::vector<std::string> rows;
  for (std::string row; std::getline(screen, row);) rows.push_back(row);
  ASSERT_GT(rows.size(), 21u) << r.out;
  ASSERT_NE(rows[9].find("Account"), std::string::npos) << r.out;
  for (size_t i = 10; i <= 20; ++i) {
    EXPECT_EQ(rows[i].rfind("\u2502", 0), 0u) << i << ": " << rows[i];
    EXPECT_EQ(rows[i].find_first_of("0123456789"), std::string::npos) << i << ": " << rows[i];
  }
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace gltranhosttest
