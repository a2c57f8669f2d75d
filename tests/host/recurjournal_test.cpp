// Transactions > Recurring Journal Entries and Generate Recurring Journal
// Entries of vantrel from its menus, headless, with the on-line ledger on: a
// pattern of two lines, its header visited again from them, saved, turned
// into an entry, that entry opened in the general journal and saved again,
// the pattern saved again from its lines, and its lines shown once more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gridshown.h"
#include "hostprog.h"
#include "records/gltran_record.h"
#include "records/journal_record.h"
#include "run.h"

namespace recurhosttest {

// The general journal's code in the form the program stores it.
bool OfTheGeneralJournal(const char* code) {
  const GLTranKey general = GLTranKeyMake("GJ", "");
  return std::memcmp(code, general.journalCode, kJournalCodeChars) == 0;
}

class RecurringMenu : public hostprog::CompanyTest {
 protected:
  RecurringMenu() : CompanyTest("recurgl") {}

  // The number the journal GJ gives next.
  int NextGJ() {
    for (const JournalRec& j : All<JournalRec>("ZORGLJL.DB"))
      if (OfTheGeneralJournal(j.code)) return j.counter + 1;
    return 1;
  }
};

TEST_F(RecurringMenu, APatternSavedIsGeneratedAndOpensInTheGeneralJournal) {
  ASSERT_TRUE(LedgerOnLine());
  const int number = NextGJ();
  // Recurring Journal Entries is the fourteenth entry of the menu, Generate
  // the sixteenth, General Journal the first. From the last amount, Up to the
  // first row and Shift+Tab to the header's last field, the times to make
  // changed from 12 to 6, Enter back to the lines as typed.
  const std::string keys =
      "Alt+T Down*13 Enter \"RENT\" Enter \"1\" Enter \"GJ\" Enter Enter Enter \"12\" Enter "
      "\"1400\" Enter \"Prepaid rent\" Enter \"50\" Enter \"2400\" Enter Enter Enter \"50\" Up*2 Shift+Tab \"6\" "
      "Enter F10 Esc \"y\" "
      "Alt+T Down*15 Enter Enter Enter Enter F10 Enter "
      "Alt+T Enter \"GJ\" Enter \"" + std::to_string(number) + "\" Enter Enter Enter Enter";
  const testrun::Result r = testrun::Run({Vantrel(), "--keys", keys, company_});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::vector<TagGLRecurHeader> patterns = All<TagGLRecurHeader>("ZORGLRH.DB");
  ASSERT_EQ(patterns.size(), 1u) << r.out;
  EXPECT_EQ(patterns[0].timesLimit, 6);
  EXPECT_EQ(patterns[0].timesGenerated, 1);
  TagGLHeader made{};
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB"))
    if (OfTheGeneralJournal(h.journalCode) && std::atoi(h.transNumber) == number) made = h;
  EXPECT_DOUBLE_EQ(made.total, 50.0) << r.out;
  int lines = 0;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>("ZORGLTD.DB"))
    lines += std::memcmp(d.journalCode, made.journalCode, kGLTranKeySize) == 0;
  EXPECT_EQ(lines, 2);
  // The general journal opened it with its lines, each in its own row.
  EXPECT_NE(r.out.find("Prepaid rent"), std::string::npos) << r.out;
  const gridshown::Grid grid = gridshown::Read(r.out, {"Account", "Debit", "Credit"});
  EXPECT_EQ(grid.Under(0, "Account"), "1400") << r.out;
  EXPECT_EQ(grid.Under(0, "Debit"), "50.00") << r.out;
  EXPECT_EQ(grid.Under(1, "Account"), "2400") << r.out;
  EXPECT_EQ(grid.Under(1, "Credit"), "50.00") << r.out;
  EXPECT_BOOKS_AGREE(company_);

  // Opened there again and saved as it stands.
  const testrun::Result saved = testrun::Run(
      {Vantrel(), "--keys", "Alt+T Enter \"GJ\" Enter \"" + std::to_string(number) + "\" Enter Enter Enter Enter F10 Esc \"y\"",
       company_});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  lines = 0;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>("ZORGLTD.DB"))
    lines += std::memcmp(d.journalCode, made.journalCode, kGLTranKeySize) == 0;
  EXPECT_EQ(lines, 2) << saved.out;
  EXPECT_BOOKS_AGREE(company_);

  // The pattern opened by its code and number, through its header to its
  // lines, and saved again: still one pattern of two lines, made once.
  const testrun::Result again =
      testrun::Run({Vantrel(), "--keys", "Alt+T Down*13 Enter \"RENT\" Enter \"1\" Enter Enter*4 F10 Esc \"y\"", company_});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  patterns = All<TagGLRecurHeader>("ZORGLRH.DB");
  ASSERT_EQ(patterns.size(), 1u) << again.out;
  EXPECT_EQ(patterns[0].timesGenerated, 1) << again.out;
  EXPECT_EQ(All<TagLedgerDetail>("ZORGLRD.DB").size(), 2u) << again.out;
  int live = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) live += !GLIsDeleted(h);
  EXPECT_EQ(live, 1) << "the generated entry, once";
  EXPECT_BOOKS_AGREE(company_);

  // Opened once more and left in its lines: both are drawn, each in its row.
  const testrun::Result shown =
      testrun::Run({Vantrel(), "--keys", "Alt+T Down*13 Enter \"RENT\" Enter \"1\" Enter Enter*4", company_});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const gridshown::Grid pattern = gridshown::Read(shown.out, {"Account", "Debit", "Credit"});
  EXPECT_EQ(pattern.Under(0, "Account"), "1400") << shown.out;
  EXPECT_EQ(pattern.Under(0, "Debit"), "50.00") << shown.out;
  EXPECT_EQ(pattern.Under(1, "Account"), "2400") << shown.out;
  EXPECT_EQ(pattern.Under(1, "Credit"), "50.00") << shown.out;
}

}  // namespace recurhosttest
