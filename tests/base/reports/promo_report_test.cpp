// The promotional price report over a small set of promotions, read back as
// (line, column, text) from its text file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "itemcompany.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/text.h"
#include "promosaved.h"
#include "records/promo_record.h"
#include "reports/promo_report.h"
#include "maint/promo/promo_screen.h"
#include "reports/writer/writer.h"
#include "screens.h"
#include "writertest.h"

namespace {

// Builds a small company with two promotions typed through the screen, prints the report from it
// and checks the text file by column. Print is the centre: it opens the files, sets the sort and
// rank selections, runs the report and gathers what it left behind in a Result. Rows and With then
// pick detail rows and heading lines out of that Result.
class PromoReport : public wt::WriterTest {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal failure inside a called function only returns from that function, so it is asked for
    // after each step. Otherwise the next step would build on a half-made company.
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Promo Report Company");
    if (HasFatalFailure()) return;
    output_.Install();
    for (const char* code : {"APPLE", "BANANA"}) mastertyped::Product(code, {{kProdFieldPrice, "20"}});
    mastertyped::Product("CHERRY", {{kProdFieldPrice, "20"}});
    itemcompany::Customer("X");
    itemcompany::Customer("Y");
    // Promotion 1 of January 2006, 10 percent off BANANA and APPLE (typed in
    // that order) for every customer; promotion 2 of December 2005 on APPLE
    // and CHERRY for X and Y, the lowest price taken in both.
    promosaved::Typed("\"01012006\" Enter \"01312006\" Enter Enter Enter \"P\" Enter \"10\" Enter \"Y\" Enter "
              "\"BANANA\" Enter Enter Enter Enter \"APPLE\" Enter Enter Enter Enter F10");
    promosaved::Typed("\"12012005\" Enter \"12312005\" Enter Enter Enter \"P\" Enter \"10\" Enter \"Y\" Enter "
              "\"APPLE\" Enter Enter Enter Enter \"CHERRY\" Enter Enter Enter Enter Enter \"N\" Enter Enter "
              "\"X\" Enter \"Y\" Enter F10");
    // The promotions are typed blind, so these counts prove that both headers and two lines for
    // each were stored. A changed screen order shows here and not as a puzzling row difference.
    ASSERT_EQ(All<PromoHeaderRec>(kPromoHeaderFile).size(), 2u);
    ASSERT_EQ(All<PromoLineRec>(kPromoDetailFile).size(), 4u);
    // Y and CHERRY made inactive once the promotion holds them.
    itemcompany::Customer("Y", {{kCVFieldInactive, "Y"}});
    mastertyped::Product("CHERRY", {{kProdFieldInactive, "Y"}});
  }
  void TearDown() override {
    // The index test leaves its read fault set. Clearing it first keeps it out of the base class's
    // tear-down and of the next test.
    NxFaultClear();
    WriterTest::TearDown();
  }
  static int Declined(TagRepInfo*, void*) { return 0; }
  static int BreakAtOnce(void*) { return 1; }

  struct Result {
    int status;
    bool indexed;
    bool indexLeft;
    bool nothing;
    std::vector<std::string> lines;
  };
  // The from value limits the sort selection only. Its upper limit and both rank limits stay
  // empty, which the headings print as FIRST and LAST.
  Result Print(int sortKind, int rankKind, const char* from = "",
               int (*starter)(TagRepInfo*, void*) = &wt::StartTextReport,
               int (*poll)(void*) = nullptr) {
    // A run that never starts writes no file, so without this the rows of the run before would be
    // read as its own.
    std::remove(wt::TextReportPath().c_str());
    company::OpenedFiles f{kPromoDetailFile, kPromoHeaderFile, kProductFile, kPromoCustomerFile, kCustomerFile};
    PromoReportRun run;
    EXPECT_TRUE(PromoSelectionSet(&run.sort, sortKind, from, ""));
    EXPECT_TRUE(PromoSelectionSet(&run.rank, rankKind, "", ""));
    run.starter = starter;
    run.starterArgument = const_cast<char*>(kPromoReportTitle);
    run.breakPoll = poll;
    ScreenRecorder keys{kPkKeyEnter};
    Result r{};
    r.status = PromoReportPrint(&run, f.data());
    r.indexed = run.indexed;
    // Dropping the index is the probe: answer 6 counts as no index there, any other answer as one
    // the report left behind.
    r.indexLeft = NxTempIndexDrop(f[0]) != 6;
    int16_t path = -1, bias = 0;
    NxGetDefaults(f[0], &path, &bias);
    // The detail file must be back on path 0 however the report ended. The start value -1 makes an
    // unfilled answer fail too.
    EXPECT_EQ(path, 0);
    r.nothing = keys.SawMessage(kMsgPromoReportNothing);
    std::ifstream in(wt::TextReportPath(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      r.lines.push_back(line);
    }
    return r;
  }
  // The detail rows: (transaction, product, customer) in print order.
  static std::vector<std::string> Rows(const Result& r) {
    std::vector<std::string> out;
    for (const std::string& l : r.lines) {
      // The Yes at column 108 marks a detail row. The length test comes first because substr
      // throws when it starts past the end; 118 characters guarantee one at column 117.
      if (l.size() < 118 || l.substr(108, 3) != "Yes") continue;
      auto field = [&](size_t c, size_t w) {
        std::string s = l.substr(c, w);
        // For a field of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // string is erased and an empty field results.
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
      };
      out.push_back(field(9, 10) + "|" + field(20, 20) + "|" + field(117, 10));
    }
    return out;
  }
  // The pointer leads into r.lines, so it holds only until that Result is assigned again. Callers
  // may step from it to the following line.
  static const std::string* With(const Result& r, const std::string& text) {
    for (const std::string& l : r.lines)
      if (l.find(text) != std::string::npos) return &l;
    return nullptr;
  }
};

TEST_F(PromoReport, ByNumberTheLinesPrintInNumberAndLineOrderWithoutAnIndex) {
  const Result r = Print(kPromoKeyNumber, kPromoKeyNumber);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(r.indexed);
  EXPECT_FALSE(r.indexLeft);
  // "All" once for each line of promotion 1; of promotion 2 only the active
  // customer X, and nothing of the inactive product.
  EXPECT_EQ(Rows(r), (std::vector<std::string>{"1|BANANA|All", "1|APPLE|All", "2|APPLE|X"}));
  const std::string* row = With(r, "BANANA");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->substr(41, 8), "01/01/06");
  EXPECT_EQ(row->substr(52, 8), "01/31/06");
  EXPECT_EQ(row->substr(63, 7), "Percent");
  EXPECT_EQ(row->substr(74, 12), "     20.0000");
  EXPECT_EQ(row->substr(87, 7), " 10.000");
  // 10 percent of 20.0000 is 2, which leaves 18.0000, padded on the left to 12 characters.
  EXPECT_EQ(row->substr(95, 12), "     18.0000");
  EXPECT_NE(With(r, "Promotional Price Listing"), nullptr);
  EXPECT_NE(With(r, "Sorted by Transaction Number from FIRST to LAST "), nullptr);
  EXPECT_NE(With(r, "Ranked by Transaction Number from FIRST to LAST "), nullptr);
  const std::string* first = With(r, "Beginning");
  const std::string* second = With(r, "Lowest");
  ASSERT_TRUE(first && second && first + 1 == second) << "the two heading lines in order";
  EXPECT_EQ(first->substr(41, 9), "Beginning");
  EXPECT_EQ(first->substr(95, 11), "Promotional");
  EXPECT_EQ(second->substr(9, 11), "Transaction");
  EXPECT_EQ(second->substr(117, 8), "Customer");
  EXPECT_EQ(second[1].substr(9, 10), std::string(10, '-')) << "each column underlined";
}

TEST_F(PromoReport, ByProductTheLinesPrintInProductOrderAndTheIndexGoesOnEveryWayOut) {
  Result r = Print(kPromoKeyProduct, kPromoKeyNumber);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.indexed);
  EXPECT_FALSE(r.indexLeft);
  EXPECT_EQ(Rows(r), (std::vector<std::string>{"1|APPLE|All", "2|APPLE|X", "1|BANANA|All"}));
  // A user break, a declined start and a read failing in the walk.
  r = Print(kPromoKeyProduct, kPromoKeyNumber, "", &wt::StartTextReport, &BreakAtOnce);
  // The break is met after the index is built but before a row is printed, so the index must still
  // be dropped.
  EXPECT_TRUE(r.indexed);
  EXPECT_FALSE(r.indexLeft);
  EXPECT_TRUE(Rows(r).empty());
  r = Print(kPromoKeyProduct, kPromoKeyNumber, "", &Declined);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.indexLeft);
  NxFaultSet("ZORPPHD.DB", nx::kFaultRead, 1, 80);
  r = Print(kPromoKeyProduct, kPromoKeyNumber);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.indexed);
  EXPECT_FALSE(r.indexLeft);
  EXPECT_TRUE(ReportedOn(80, "ZORPPHD"));
}

TEST_F(PromoReport, ABeginDateRangeIsNamedInTheHeadingAndAnEmptyRangeIsTold) {
  Result r = Print(kPromoKeyBegin, kPromoKeyNumber, "01/01/06");
  // Promotion 1 begins on the limit itself and is kept, so the lower limit is inclusive. Promotion
  // 2 begins on 12/01/05 and drops out.
  EXPECT_EQ(Rows(r), (std::vector<std::string>{"1|BANANA|All", "1|APPLE|All"}));
  EXPECT_NE(With(r, "Sorted by Begin Date from 01/01/06 to LAST "), nullptr);
  EXPECT_FALSE(r.nothing);
  r = Print(kPromoKeyBegin, kPromoKeyNumber, "02/01/06");
  // A range that selects nothing is told by a message and is not a failure, so the status stays 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Rows(r).empty());
  EXPECT_TRUE(r.nothing);
}

}  // namespace
