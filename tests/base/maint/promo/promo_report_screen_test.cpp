// The promotional price report's selection screen, run by key script: the
// keys and ranges typed reach the report, a bad date keeps the cursor, Esc
// prints nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "itemcompany.h"
#include "maint/promo/promo_report_screen.h"
#include "panelkit/files.h"
#include "panelkit/text.h"
#include "promosaved.h"
#include "records/promo_record.h"
#include "reports/writer/writer.h"
#include "screens.h"
#include "writertest.h"

namespace {

class PromoReportScreen : public wt::WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Acme Supply Co.");
    if (HasFatalFailure()) return;
    for (const char* code : {"APPLE", "BANANA"}) mastertyped::Product(code, {{kProdFieldPrice, "20"}});
    // Promotion 1 of January 2006 on BANANA, promotion 2 of December 2005 on
    // APPLE, both for every customer.
    promosaved::Typed("\"01012006\" Enter \"01312006\" Enter Enter Enter \"P\" Enter \"10\" Enter \"N\" Enter "
                      "\"BANANA\" Enter Enter Enter Enter F10");
    promosaved::Typed("\"12012005\" Enter \"12312005\" Enter Enter Enter \"P\" Enter \"10\" Enter \"N\" Enter "
                      "\"APPLE\" Enter Enter Enter Enter F10");
    ASSERT_EQ(All<PromoLineRec>(kPromoDetailFile).size(), 2u);
  }
  // The screen run on the script; the detail rows as "number|product" and
  // the heading's selection lines.
  struct Run {
    int result = -1;
    bool printed = false;
    std::vector<std::string> rows;
    std::vector<std::string> selection;
  };
  Run RunScript(ScreenRecorder& keys) {
    std::remove(wt::TextReportPath().c_str());
    Run r;
    r.result = PromoPriceReportTo(&wt::StartTextReport, const_cast<char*>(kPromoReportTitle));
    std::ifstream in(wt::TextReportPath(), std::ios::binary);
    r.printed = in.good();
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.find("Sorted by") != std::string::npos || l.find("Ranked by") != std::string::npos) {
        r.selection.push_back(l.substr(l.find_first_not_of(' ')));
        r.selection.back().erase(r.selection.back().find_last_not_of(' ') + 2);
      }
      if (l.size() > 110 && l.substr(108, 2) == "No") {
        auto field = [&](size_t c, size_t w) {
          std::string s = l.substr(c, w);
          s.erase(s.find_last_not_of(' ') + 1);
          return s;
        };
        r.rows.push_back(field(9, 10) + "|" + field(20, 20));
      }
    }
    EXPECT_TRUE(keys.Saw("Promotional Price Report")) << keys.All();
    return r;
  }
};

TEST_F(PromoReportScreen, TheKeysAndRangesTypedReachTheReport) {
  struct Case {
    const char* script;
    std::vector<std::string> rows;
    std::vector<std::string> selection;
    const char* shown = "";  // on the screen on the way
  } cases[] = {
      // Both keys left at Transaction Number, no range: number order.
      {"F10", {"1|BANANA", "2|APPLE"},
       {"Sorted by Transaction Number from FIRST to LAST ", "Ranked by Transaction Number from FIRST to LAST "}},
      // Product order; the number range's "2" is right-aligned as filed.
      {"\"P\" Enter Enter Enter \"T\" Enter \"2\" Enter F10", {"2|APPLE"},
       {"Sorted by Product Code from FIRST to LAST ", "Ranked by Transaction Number from 2 to LAST "},
       "From:             2"},
      {"\"P\" Enter F10", {"2|APPLE", "1|BANANA"},
       {"Sorted by Product Code from FIRST to LAST ", "Ranked by Transaction Number from FIRST to LAST "}},
      // Sorted by begin date from a day.
      {"\"B\" Enter \"010106\" Enter F10", {"1|BANANA"},
       {"Sorted by Begin Date from 01/01/06 to LAST ", "Ranked by Transaction Number from FIRST to LAST "}},
  };
  for (const Case& c : cases) {
    ScreenRecorder keys{c.script};
    const Run r = RunScript(keys);
    EXPECT_EQ(r.result, 1) << c.script;
    EXPECT_EQ(r.rows, c.rows) << c.script << "\n" << keys.All();
    EXPECT_EQ(r.selection, c.selection) << c.script;
    EXPECT_TRUE(keys.Saw(c.shown)) << c.script << "\n" << keys.All();
  }
}

TEST_F(PromoReportScreen, ABadDateKeepsTheCursorAndEscPrintsNothing) {
  ScreenRecorder keys{"\"B\" Enter \"133106\" Enter Esc Enter"};
  const Run r = RunScript(keys);
  EXPECT_EQ(r.result, 1);
  EXPECT_TRUE(keys.SawMessage(13)) << keys.All();
  EXPECT_FALSE(r.printed);
}

TEST_F(PromoReportScreen, F5ChoosesAProductForTheRange) {
  ScreenRecorder keys{"\"P\" Enter F5 Down Enter Enter F10"};
  const Run r = RunScript(keys);
  EXPECT_EQ(r.rows, (std::vector<std::string>{"1|BANANA"})) << keys.All();
}

}  // namespace
