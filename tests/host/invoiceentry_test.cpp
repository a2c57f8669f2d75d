// An invoice typed as a new user types it: its totals follow the lines it
// keeps (a line left by Home or End is saved as Enter saves it, one left by
// Esc counts no more, a field holding no number keeps the row until it is
// mended), and F7 prints it to a PDF file or keeps it open when the output
// is refused or cancelled.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "hostprog.h"
#include "records/doc_record.h"
#include "run.h"

namespace invoiceentryhost {

class InvoiceEntry : public hostprog::CompanyTest {
 protected:
  InvoiceEntry() : CompanyTest("inventry") {}

  // With the ledger on: WIDGET at 25 with 50 in stock, and customer WALK
  // with the shipped STAX (6%) and N30, each made on its own screen.
  void SetUp() override {
    CompanyTest::SetUp();
    ASSERT_TRUE(LedgerOnLine());
    for (const char* script :
         {"Alt+E \"p\" \"WIDGET\" Enter \"Widget\" Tab*23 \"25\" F10 Esc",
          "Alt+T Down*4 Enter Enter Enter Enter \"WIDGET\" Enter Enter \"R1\" Enter \"50\" Enter \"3.00\" Enter "
          "\"6100\" F10",
          "Alt+E \"c\" \"WALK\" Enter \"Walk Stores\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc"}) {
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    }
  }

  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }

  // The invoices on file that hold a line: count of them, each of one line
  // of 250.00 with its 6% tax (an invoice left before its lines holds
  // nothing); and the books.
  void ExpectInvoicesOf250(size_t count, const std::string& out) {
    size_t withLine = 0;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>("ZORINHD.DB")) {
      if (h.subtotal == 0) continue;
      ++withLine;
      EXPECT_NEAR(h.subtotal, 250, 0.005) << out;
      EXPECT_NEAR(h.total, 265, 0.005) << out;
    }
    EXPECT_EQ(withLine, count) << out;
    const auto lines = All<TagBiPoDetail>("ZORINDT.DB");
    EXPECT_EQ(lines.size(), count) << out;
    for (const TagBiPoDetail& l : lines) EXPECT_NEAR(l.ExtendedAmount, 250, 0.005) << out;
    EXPECT_BOOKS_AGREE(company_);
  }

  static constexpr const char* kLine =
      "Alt+D \"i\" Enter Enter \"WALK\" Enter F10 \"WIDGET\" Enter Enter \"10\" Enter \"10\" Enter Enter ";
};

// A word typed into Disc % and End: the row stays with its amount and says
// why; with the field cleared End saves it, and the invoice is saved whole.
TEST_F(InvoiceEntry, EndOnAFieldWithoutANumberKeepsTheRowAndItsAmount) {
  const std::string typed = std::string(kLine) + "\"abc\" Enter Enter End";
  const testrun::Result r = Keys(typed + " Enter Del*3 End F10 F10 Esc Esc Esc Esc Esc Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  ExpectInvoicesOf250(1, r.out);
  // The refusal itself, last: this walk stops with its box open.
  const testrun::Result refused = Keys(typed);
  EXPECT_EQ(refused.exitCode, 0) << refused.err;
  EXPECT_NE(refused.out.find("This is not a number the field takes."), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("250.00"), std::string::npos) << "the row keeps its amount\n" << refused.out;
}

// Home and End on a row typed in full save it as Enter would; Esc leaves it
// unsaved and takes it out of the totals: the footer's F10 saves the
// invoice without the line and at nothing.
TEST_F(InvoiceEntry, HomeAndEndSaveATypedRowAndEscTakesItOutOfTheTotals) {
  size_t made = 0;
  for (const char* leave : {"Home", "End"}) {
    const testrun::Result r = Keys(std::string(kLine) + leave + " F10 F10 Esc Esc Esc Esc Esc Esc");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    SCOPED_TRACE(leave);
    ExpectInvoicesOf250(++made, r.out);
    if (HasFailure()) return;
  }
  const testrun::Result r = Keys(std::string(kLine) + "Esc F10 Esc Esc Esc Esc Esc Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto headers = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(headers.size(), 3u) << r.out;
  EXPECT_NEAR(headers[2].subtotal, 0, 0.005) << r.out;
  EXPECT_NEAR(headers[2].total, 0, 0.005) << r.out;
  ExpectInvoicesOf250(2, r.out);
}

// F7 on the footer of the invoice being entered, to a PDF file: a folder
// alone is refused in the layout box with the reason, and the file named then
// holds the invoice's line and totals.
TEST_F(InvoiceEntry, F7ToAPdfFilePrintsTheInvoiceAndAFolderAloneIsRefused) {
  const std::string pdftotext = testrun::FindInPath("pdftotext");
  ASSERT_FALSE(pdftotext.empty()) << "poppler-utils is missing";
  const std::string pdf = dir_ + "/invoice.pdf";
  const std::string toPdf = std::string(kLine) + "Enter F10 F7 Space Tab*5 \"PDF file\" Tab*10 ";
  const testrun::Result folder = Keys(toPdf + "\"" + dir_ + "/\" F10");
  EXPECT_EQ(folder.exitCode, 0) << folder.err;
  EXPECT_NE(folder.out.find("The PDF file needs a file name in a folder that exists:"), std::string::npos) << folder.out;
  EXPECT_FALSE(std::filesystem::exists(pdf));

  const testrun::Result r = Keys(toPdf + "\"" + dir_ + "/\" F10 Enter \"" + pdf + "\" F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(std::filesystem::exists(pdf)) << r.out;
  const std::string text = testrun::Run({pdftotext, "-layout", pdf, "-"}).out;
  EXPECT_NE(text.find("WIDGET"), std::string::npos) << text;
  EXPECT_NE(text.find("250.00"), std::string::npos) << text;
  EXPECT_NE(text.find("265.00"), std::string::npos) << "the total with its tax\n" << text;
  ExpectInvoicesOf250(2, r.out);  // one saved by each F7
  const auto headers = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[1].printed, 'Y');
}

// A print left in the layout box keeps the invoice open on its header; F7
// with no document on the screen prints nothing and says so.
TEST_F(InvoiceEntry, ACancelledPrintKeepsTheInvoiceOpenAndABlankScreenPrintsNothing) {
  const testrun::Result r = Keys(std::string(kLine) + "Enter F10 F7 Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Walk Stores"), std::string::npos) << "the invoice is still open\n" << r.out;
  EXPECT_NE(r.out.find("WIDGET"), std::string::npos) << r.out;

  const testrun::Result blank = Keys("Alt+D \"i\" F7");
  EXPECT_EQ(blank.exitCode, 0) << blank.err;
  EXPECT_NE(blank.out.find("There is no document to print yet."), std::string::npos) << blank.out;
  EXPECT_EQ(blank.out.find("Report Layout"), std::string::npos) << blank.out;
}

// The lines page of a quote names F7 for its print, beside F2's options.
TEST_F(InvoiceEntry, TheQuoteLinesKeyLineShowsF7ForThePrint) {
  const testrun::Result r = Keys("Alt+D \"q\" Enter Enter \"WALK\" Enter F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("F7 Print Quote"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("F2 Print Quote"), std::string::npos) << r.out;
}

}  // namespace invoiceentryhost
