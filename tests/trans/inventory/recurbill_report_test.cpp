// The invoice generation report in the preview and in a text file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/recurbill_report.h"
#include "panelkit/files.h"
#include "writertest.h"

namespace recurbillreporttest {
using namespace wt;

// Both tests feed the same three report lines to RecurBillReportWrite, so preview and file can
// differ only in layout. Texts reads back what was sent to the preview, FileLines what landed in
// the file.
class RecurReport : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    ChooseOutputs();
  }
  static std::vector<RecurReportLine> Lines() {
    // One line for each form the report takes: an invoice made, a customer skipped with no invoice
    // number and amount 0, and a bare text that replaces the columns.
    RecurReportLine made{"500", "1001", "A1", 1234.5, "Overriden: Over credit limit", ""};
    RecurReportLine skipped{"501", "", "A2", 0, "Skipped: Over credit limit", ""};
    RecurReportLine none{"", "", "A3", 0, "", "A3: no recurring invoice"};
    return {made, skipped, none};
  }
  static std::vector<std::string> Texts() {
    std::vector<std::string> out;
    bool seen = false;
    for (const Sent& s : Rec().sent)
      if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) {
        // Texts sent before the title are dropped. The flag is set before it is tested, so the
        // title itself is kept as the first entry.
        seen = seen || s.Text() == "Invoice Generation Report";
        if (seen) out.push_back(s.Text());
      }
    return out;
  }
  std::vector<std::string> FileLines(const std::string& path) const {
    return ReportLinesFrom(Read(path), "Invoice Generation Report");
  }
};

TEST_F(RecurReport, ThreeCustomersInThePreview) {
  ASSERT_TRUE(RecurBillReportWrite(Lines()));
  // The skipped customer's blank invoice number still takes a text of its own, but its zero amount
  // sends none: four texts for 501 against five for 500.
  const std::vector<std::string> golden = {
      "Invoice Generation Report",
      "Transaction Number", "Invoice Number", "Customer Number", "Invoice Amount", "Credit Check",
      "500", "1001", "A1", "    1,234.50", "Overriden: Over credit limit",
      "501", "", "A2", "Skipped: Over credit limit",
      "A3: no recurring invoice",
  };
  EXPECT_EQ(Texts(), golden) << ::testing::PrintToString(Texts());
}

TEST_F(RecurReport, ThreeCustomersInAFile) {
  g_chosenKind = kRepTextFile;
  g_nextFormat = kRepFormatText;
  const std::string path = dir_ + "/recur.prn";
  // The file has to exist, with its handle in g_nextHandle, before the report is written.
  ASSERT_EQ(PkFileCreate(path.c_str(), &g_nextHandle), 0);
  ASSERT_TRUE(RecurBillReportWrite(Lines()));
  const std::vector<std::string> golden = {
      std::string(55, ' ') + "Invoice Generation Report",
      "",
      "          Transaction Number   Invoice Number       Customer Number      Invoice Amount     Credit Check",
      "          ---------------      ---------------      ---------------      ------------       "
      "----------------------",
      "          500                  1001                 A1                       1,234.50       "
      "Overriden: Over credit limit",
      "          501                                       A2                                      "
      "Skipped: Over credit limit",
      "          A3: no recurring invoice",
  };
  EXPECT_EQ(FileLines(path), golden) << Read(path);
}

}  // namespace recurbillreporttest
