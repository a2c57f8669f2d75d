// Transactions > General Journal of vantrel in a terminal, as a new user
// meets it: a two-line entry typed and saved, found again with F5 and its
// lines shown, then the screen and the program left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gridshown.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/journal_record.h"
#include "records/gltran_record.h"
#include "run.h"

namespace gltranhosttest {

// The general journal's code in the form the program stores it.
bool OfTheGeneralJournal(const char* code) {
  const GLTranKey general = GLTranKeyMake("GJ", "");
  return std::memcmp(code, general.journalCode, kJournalCodeChars) == 0;
}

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
  // The credit line too, in its own row below.
  ASSERT_TRUE(tmux.WaitFor("\u2502 2400 ")) << tmux.Pane();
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
    if (OfTheGeneralJournal(h.journalCode)) entries.push_back(h);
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

// Back in the header from the lines and down again, an entry keeps the
// number it took and the lines on the screen (they are written only at the
// save). A new entry, its reference changed there, saved; then opened by
// its number, a line's description changed, the reference changed in the
// header, and saved again. After each save: the one live entry of journal
// GJ under the first number, its two lines as typed, and the books agree.
TEST_F(GeneralJournal, AnEntryVisitedAgainFromItsLinesKeepsItsNumberAndLines) {
  ASSERT_TRUE(LedgerOnLine());
  int number = 1;
  for (const JournalRec& j : All<JournalRec>("ZORGLJL.DB"))
    if (OfTheGeneralJournal(j.code)) number = j.counter + 1;
  const std::string opened = "Alt+T Enter \"GJ\" Enter \"" + std::to_string(number) + "\" Enter Enter Enter Enter ";
  const struct {
    const char* how;
    std::string script;
    const char* reference;
    const char* description;  // of the debit line
  } saves[] = {
      // From the last amount, Up to the first row and Shift+Tab up the
      // header to the reference; Enter down to the lines again.
      {"new", "Alt+T Enter \"GJ\" Enter Enter \"RENT\" Enter Enter Enter \"1400\" Enter \"Prepaid\" Enter \"50\" Enter "
              "\"2400\" Enter Enter Enter \"50\" Up*2 Shift+Tab*3 \"RENT2\" Enter Enter Enter F10 Esc \"y\"",
       "RENT2", "Prepaid"},
      // From the first line's debit, Shift+Tab past its description and
      // account up to the reference.
      {"opened", opened + "Enter \"Rent paid\" Enter Shift+Tab*5 \"RENT3\" Enter Enter Enter F10 Esc \"y\"", "RENT3",
       "Rent paid"},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.how);
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", save.script, company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<TagGLHeader> entries;
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
      if (OfTheGeneralJournal(h.journalCode) && !GLIsDeleted(h)) entries.push_back(h);
    ASSERT_EQ(entries.size(), 1u) << r.out;
    EXPECT_EQ(hostprog::Trim(entries[0].transNumber, sizeof entries[0].transNumber), std::to_string(number)) << r.out;
    EXPECT_EQ(hostprog::Trim(entries[0].reference, sizeof entries[0].reference), save.reference) << r.out;
    EXPECT_DOUBLE_EQ(entries[0].total, 50) << r.out;
    std::vector<std::string> lines;
    for (const TagLedgerDetail& d : All<TagLedgerDetail>("ZORGLTD.DB"))
      if (std::memcmp(d.journalCode, entries[0].journalCode, kGLTranKeySize) == 0)
        lines.push_back(hostprog::Trim(d.account, sizeof d.account) + " " + d.side + " " +
                        hostprog::Trim(d.description, sizeof d.description));
    EXPECT_EQ(lines.size(), 2u) << r.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("1400 D ") + save.description), lines.end()) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

// An entry of three or four lines saved and opened again by its number: on
// its lines page every line is drawn in its own row, in the order typed,
// with its account and its amount under Debit or Credit, not only the row
// the cursor stands on.
TEST_F(GeneralJournal, AnEntryOpenedAgainShowsEveryLineOnItsLinesPage) {
  ASSERT_TRUE(LedgerOnLine());
  struct Line {
    const char* account;
    const char* description;
    const char* debit;   // one of the two is empty
    const char* credit;
  };
  const std::vector<std::vector<Line>> entries = {
      {{"1400", "Prepaid", "50.00", ""}, {"6100", "Supplies", "25.00", ""}, {"2400", "Owed", "", "75.00"}},
      {{"1400", "Prepaid", "10.00", ""},
       {"2400", "Owed", "", "4.50"},
       {"6100", "Supplies", "7.25", ""},
       {"2400", "Owed more", "", "12.75"}},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.size());
    int number = 1;
    for (const JournalRec& j : All<JournalRec>("ZORGLJL.DB"))
      if (OfTheGeneralJournal(j.code)) number = j.counter + 1;
    std::string typed = "Alt+T Enter \"GJ\" Enter Enter \"SPLIT\" Enter Enter Enter ";
    for (const Line& l : entry) {
      typed += std::string("\"") + l.account + "\" Enter \"" + l.description + "\" Enter ";
      typed += *l.debit ? std::string("\"") + l.debit + "\" Enter " : std::string("Enter \"") + l.credit + "\" Enter ";
    }
    testrun::Result r = testrun::Run({Vantrel(), "--keys", typed + "F10 Esc \"y\"", company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Opened by its number; the keys end with the cursor on its first line.
    r = testrun::Run(
        {Vantrel(), "--keys", "Alt+T Enter \"GJ\" Enter \"" + std::to_string(number) + "\" Enter Enter Enter Enter",
         company_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const gridshown::Grid grid = gridshown::Read(r.out, {"Account", "Debit", "Credit"});
    ASSERT_GT(grid.rows.size(), entry.size()) << r.out;
    for (size_t i = 0; i < entry.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(grid.Under(i, "Account"), entry[i].account) << r.out;
      EXPECT_EQ(grid.Under(i, "Debit"), entry[i].debit) << r.out;
      EXPECT_EQ(grid.Under(i, "Credit"), entry[i].credit) << r.out;
    }
    // Below the last line, the empty row where a new one is typed.
    EXPECT_EQ(grid.Under(entry.size(), "Account"), "") << r.out;
  }
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace gltranhosttest
