// Command 227 headless over the purchase-order company: the selection screen
// or a launch string, the suggested lines and their total, the order-number
// review, F10 writing the orders with their report, and the screens' layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "autopo_company.h"
#include "fieldtypist.h"
#include "inventory/autopo_internal.h"
#include "inventory/autopo_screen.h"
#include "layoutcheck.h"
#include "panelkit/util.h"
#include "records/companypref_record.h"
#include "records/doc_record.h"
#include "settings/companyinfo.h"
#include "settingstyped.h"
#include "settings/systemdate.h"
#include "transmenu.h"
#include "writertest.h"
#include "zormenu.h"

namespace autoposcreentest {

using autopotest::Item;

int Preview(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, wt::DefaultSetup());
  report->outputKind = kRepPreview;
  return ReportOutputOpen(report);
}

class AutoPoScreens : public autopotest::AutoPoCompany {
 protected:
  void SetUp() override {
    AutoPoCompany::SetUp();
    if (HasFatalFailure()) return;
    settingstyped::SecurityOn();
    SharedStateGet()->accessLevel = kAccessSupervisor;
    output_.Install();
    ReportOutputCalls calls;
    calls.layoutDialog = &Preview;
    ReportOutputCallsSet(calls);
    // The company named on its screen.
    {
      fieldtypist::Typist keys({{1, "\"Harbour Tools\" Enter"}}, "F10");
      EditCompanyId();
      ASSERT_EQ(keys.Missed(), "") << keys.All();
    }
    PkProgramDateSet(20240315);
    // Advised quantities: A 10 at 1.50 (V1); B 6 at 2.25 and C 6 at 1.00
    // (V2). The list, by vendor: A, B, C; the total 34.50.
    Products({{.code = "A", .level = 14, .lastCost = 1.5},
              {.code = "B", .vendor = "V2", .lastCost = 2.25},
              {.code = "C", .vendor = "V2", .lastCost = 1},
              {.code = "FULL", .onHand = 50}});
  }
  void TearDown() override {
    PkProgramDateSet(0);
    output_.Restore();
    AutoPoCompany::TearDown();
  }
  void ManualNumbers() { settingstyped::FormNumbering('O', kDocumentTypePurchaseOrder, 'Y', 100); }
  static int Dispatch(const char* settings) {
    SharedStateGet()->command = kCmdAutomaticPurchaseOrders;
    return TransMenuDispatch(settings);
  }
  std::vector<TagBiPoHeader> Headers() { return All<TagBiPoHeader>(kDocOrderHeaderFile); }
  static std::vector<std::string> ReportTexts() {
    std::vector<std::string> out;
    for (const wt::Sent& s : wt::Rec().sent)
      if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) out.push_back(s.Text());
    return out;
  }
  // The line of a screen that holds the label, from the label on.
  static std::string LineWith(const std::string& screen, const char* label) {
    const size_t at = screen.find(label);
    if (at == std::string::npos) return {};
    return screen.substr(at, screen.find('\n', at) - at);
  }

  static constexpr const char* kSettings = "selectby='0'";
  // From the order date into the first line's vendor.
  static constexpr const char* kToLines = "Enter Enter ";
  wt::RecordingOutput output_;
};

TEST_F(AutoPoScreens, ALaunchStringSelectsAtOnceAndF10WritesTheOrdersAndTheirReport) {
  ScreenRecorder keys("F10");
  ASSERT_EQ(Dispatch(kSettings), 0);
  EXPECT_FALSE(keys.Saw("Automatic Purchase Order Selection")) << keys.All();
  ASSERT_FALSE(keys.Seen().empty());
  const std::string& list = keys.Seen().front();
  EXPECT_NE(list.find("34.50"), std::string::npos) << list;
  EXPECT_EQ(list.find("FULL"), std::string::npos) << "a product above its level is not proposed\n" << list;
  const std::vector<TagBiPoHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 2u) << keys.All();
  std::vector<std::string> vendors;
  for (const TagBiPoHeader& h : headers) vendors.push_back(PoAutoText(h.custVendCode, sizeof h.custVendCode));
  EXPECT_EQ(vendors, (std::vector<std::string>{"V1", "V2"}));
  const std::vector<std::string> texts = ReportTexts();
  auto has = [&](const std::string& t) {
    for (const std::string& s : texts)
      if (s == t) return true;
    return false;
  };
  EXPECT_TRUE(has("Generated Purchase Orders")) << ::testing::PrintToString(texts);
  EXPECT_TRUE(has("Orders dated 03/15/2024"));
  EXPECT_TRUE(has("V1") && has("V2"));
  EXPECT_TRUE(has("       15.00") && has("       19.50")) << ::testing::PrintToString(texts);
}

TEST_F(AutoPoScreens, TheOrderDateMustBeADateAndDatesTheOrders) {
  ScreenRecorder bad("\"02302024\" Enter Enter Esc Enter");
  ASSERT_EQ(Dispatch(kSettings), 0);
  EXPECT_TRUE(bad.SawMessage(kMsgDateInvalid)) << bad.All();

  ScreenRecorder keys("\"04012024\" Enter F10");
  ASSERT_EQ(Dispatch(kSettings), 0);
  const std::vector<TagBiPoHeader> headers = Headers();
  ASSERT_EQ(headers.size(), 2u) << keys.All();
  for (const TagBiPoHeader& h : headers) EXPECT_EQ(h.docDate, 20240401);
  const std::vector<std::string> texts = ReportTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Orders dated 04/01/2024"), texts.end())
      << ::testing::PrintToString(texts);
}

TEST_F(AutoPoScreens, WithoutALaunchStringTheSelectionComesFirst) {
  ScreenRecorder esc("Esc");
  ASSERT_EQ(Dispatch(""), 0);
  EXPECT_TRUE(esc.Saw("Automatic Purchase Order Selection")) << esc.All();
  EXPECT_EQ(esc.Waits(), 1u) << "no list after the selection was left\n" << esc.All();

  // F10 there selects: the list follows with the three lines.
  ScreenRecorder keys("F10 Esc Enter");
  ASSERT_EQ(Dispatch(""), 0);
  EXPECT_TRUE(keys.Saw("34.50")) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgPoAutoLeave)) << "Esc with orders chosen asks";
  EXPECT_TRUE(Headers().empty());
}

TEST_F(AutoPoScreens, TheTotalFollowsTheQuantitiesAndTheChoices) {
  // A from 10 to 12 units at 1.50: 3.00 more. No on A takes its 18.00 off;
  // Yes computes 10 units again (15.00), not the 12 typed.
  ScreenRecorder keys(std::string(kToLines) + "Enter \"12\" Enter \"N\" Enter Up Enter Enter \"Y\" Enter Esc Enter");
  ASSERT_EQ(Dispatch(kSettings), 0);
  EXPECT_TRUE(keys.Saw("37.50")) << keys.All();
  EXPECT_TRUE(keys.Saw("18.00"));
  EXPECT_TRUE(keys.Saw("19.50")) << "A cleared\n" << keys.All();
  ASSERT_FALSE(keys.Seen().empty());
  const std::string& last = keys.Seen().back();
  EXPECT_NE(last.find("34.50"), std::string::npos) << last;
  EXPECT_EQ(last.find("18.00"), std::string::npos) << last;
  EXPECT_TRUE(Headers().empty());
}

TEST_F(AutoPoScreens, QuantitiesThatCannotStandAreRefused) {
  // Bought by the dozen: 3.12 is no quantity. The first line, by vendor.
  Products({{.code = "0D", .buy = 12}});
  for (const auto& [typed, message] : {std::pair{"-1", kMsgPoAutoNegative}, std::pair{"3.12", kMsgPoAutoBadQty}}) {
    SCOPED_TRACE(typed);
    ScreenRecorder keys(std::string(kToLines) + "Enter \"" + typed + "\" Enter Esc Esc Enter");
    ASSERT_EQ(Dispatch(kSettings), 0);
    EXPECT_TRUE(keys.SawMessage(message)) << keys.All();
  }
}

TEST_F(AutoPoScreens, WithNothingChosenF10OnlySwitchesItselfOffAndEscLeavesUnasked) {
  const std::string no = "Enter Enter \"N\" Enter ";
  ScreenRecorder keys(std::string(kToLines) + no + no + no + "F10 Esc");
  ASSERT_EQ(Dispatch(kSettings), 0);
  ASSERT_FALSE(keys.Seen().empty());
  EXPECT_NE(keys.Seen().front().find("F10 Generate"), std::string::npos) << keys.Seen().front();
  const std::string& last = keys.Seen().back();
  EXPECT_NE(last.find("0.00"), std::string::npos) << last;
  EXPECT_EQ(last.find("F10 Generate"), std::string::npos) << last;
  EXPECT_FALSE(keys.SawMessage(kMsgPoAutoLeave));
  EXPECT_TRUE(Headers().empty());
}

TEST_F(AutoPoScreens, AVendorMustBeAcceptedAndF5ListsThem) {
  // An unknown vendor stays (the engine's message); F5 chooses V2 instead.
  ScreenRecorder keys(std::string(kToLines) + "\"NOPE\" Enter Enter F5 Down Enter Enter Esc Enter");
  ASSERT_EQ(Dispatch(kSettings), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgAutoPoVendorMissing) || keys.SawMessage(kMsgAutoPoNoVendor)) << keys.All();
  ASSERT_FALSE(keys.Seen().empty());
  EXPECT_NE(keys.Seen().back().find("A              V2"), std::string::npos) << keys.Seen().back();
}

TEST_F(AutoPoScreens, ASelectionThatFindsNothingAsksAndNoLeavesAnEmptyList) {
  ScreenRecorder keys("Right Enter Esc");
  ASSERT_EQ(Dispatch("selectby='0' filterfrom='X'"), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgPoAutoNoneSelected)) << keys.All();
  EXPECT_FALSE(keys.Saw("Automatic Purchase Order Selection")) << "No opens no selection";
  EXPECT_FALSE(keys.SawMessage(kMsgPoAutoLeave));
  ASSERT_FALSE(keys.Seen().empty());
  EXPECT_NE(keys.Seen().back().find("Automatic Purchase Orders"), std::string::npos) << keys.Seen().back();
}

TEST_F(AutoPoScreens, F7ChangesTheSelectionOnlyWhenContinued) {
  // Group by product in the selection: 1821; Continue selects again and
  // lists by product code, Cancel keeps the list by vendor code.
  const struct {
    const char* answer;
    const char* order;
  } cases[] = {{"Enter", "Product Code"}, {"Right Enter", "Vendor Code "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ScreenRecorder keys(std::string("F7 Enter*6 \"P\" F10 ") + c.answer + " Esc Enter");
    ASSERT_EQ(Dispatch(kSettings), 0);
    EXPECT_TRUE(keys.Saw("Automatic Purchase Order Selection")) << keys.All();
    EXPECT_TRUE(keys.SawMessage(kMsgPoAutoReselect)) << keys.All();
    ASSERT_FALSE(keys.Seen().empty());
    EXPECT_NE(LineWith(keys.Seen().back(), "List order:").find(c.order), std::string::npos) << keys.Seen().back();
  }
  // Nothing changed: no question.
  ScreenRecorder same("F7 F10 Esc Enter");
  ASSERT_EQ(Dispatch(kSettings), 0);
  EXPECT_FALSE(same.SawMessage(kMsgPoAutoReselect)) << same.All();
}

TEST_F(AutoPoScreens, F10GoesToTheFirstChosenLineWithoutAVendor) {
  // No vendor: first by vendor code, last by product code.
  Products({{.code = "Z0", .vendor = ""}});
  const struct {
    const char* keys;
    int row;
  } cases[] = {{"F10 Enter Esc Enter", 0}, {"Enter \"P\" Enter F10 Enter Esc Enter", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    FormProbe keys(c.keys);
    const int after = c.row ? 5 : 2;  // the read after the message
    int index = -1, field = -1;
    keys.probe = [&](int i, TagForm* form) {
      if (i != after) return;
      index = form->mode == 2 ? PkGridCurrentIndex(form->sections[1].fields) : -1;
      field = PkFieldCurrent(form);
    };
    ASSERT_EQ(Dispatch(kSettings), 0);
    EXPECT_TRUE(keys.SawMessage(kMsgAutoPoNoVendor)) << keys.All();
    EXPECT_EQ(index, c.row) << keys.All();
    EXPECT_EQ(field, 2);
  }
  EXPECT_TRUE(Headers().empty());
}

// ---- The selection screen -------------------------------------------------------------

TEST_F(AutoPoScreens, ReorderUnitsShowTheSwitchesNoAndProtectedAndAdvisedShowsThemAgain) {
  // Count demand set to No while advised (read 4); reorder units (read 9)
  // show both No, and from the last pair field the cursor passes them to
  // group by (read 14); advised again (read 18) shows No and Yes as kept.
  FormProbe keys("Enter*4 \"N\" Up*4 \"R\" Enter*4 Up*4 \"A\" Enter Esc");
  ASSERT_EQ(Dispatch(""), 0);
  ASSERT_EQ(keys.Seen().size(), 21u) << keys.All();
  EXPECT_EQ(keys.visited[4], 15) << ::testing::PrintToString(keys.visited);
  const std::string& reorder = keys.Seen()[11];
  EXPECT_NE(LineWith(reorder, "Count demand:").find("No"), std::string::npos) << reorder;
  EXPECT_NE(LineWith(reorder, "Count on order:").find("No"), std::string::npos) << reorder;
  EXPECT_EQ(keys.visited[14], 17) << ::testing::PrintToString(keys.visited);
  const std::string& advised = keys.Seen().back();
  EXPECT_NE(LineWith(advised, "Count demand:").find("No"), std::string::npos) << advised;
  EXPECT_NE(LineWith(advised, "Count on order:").find("Yes"), std::string::npos) << advised;
}

TEST_F(AutoPoScreens, WarehouseShowsOnlyItsPairAndF5PutsInTheProductsWarehouse) {
  Products({{.code = "0W", .warehouse = "WH1"}});
  FormProbe keys("Enter \"W\" Enter F5 Enter Enter Esc");
  ASSERT_EQ(Dispatch(""), 0);
  // From select-by the cursor goes to warehouse from (13), then to (14),
  // then past every other pair to count demand (15).
  ASSERT_GE(keys.visited.size(), 6u) << keys.All();
  EXPECT_EQ(keys.visited[3], 13) << ::testing::PrintToString(keys.visited);
  const std::vector<int> tail(keys.visited.end() - 2, keys.visited.end());
  EXPECT_EQ(tail, (std::vector<int>{14, 15})) << ::testing::PrintToString(keys.visited);
  const std::string& last = keys.Seen().back();
  EXPECT_NE(LineWith(last, "From:").find("WH1"), std::string::npos) << last;
}

TEST_F(AutoPoScreens, ARangeFromAfterItsEndIsRefusedAndAnOpenEndPasses) {
  ScreenRecorder refused("Enter Enter \"B\" Enter \"A\" F10 Esc");
  ASSERT_EQ(Dispatch(""), 0);
  EXPECT_TRUE(refused.SawMessage(kMsgPoAutoRange)) << refused.All();

  // From "A" with no end: A, B and C (FULL needs nothing).
  ScreenRecorder open("Enter Enter \"A\" F10 Esc Enter");
  ASSERT_EQ(Dispatch(""), 0);
  EXPECT_FALSE(open.SawMessage(kMsgPoAutoRange)) << open.All();
  EXPECT_TRUE(open.Saw("34.50")) << open.All();
}

// ---- The order-number review ------------------------------------------------------------

TEST_F(AutoPoScreens, TypedNumbersMustBeGivenAndEachOnlyOnce) {
  ManualNumbers();
  // F10: the review. F10 with no number: 1827. Both orders "P-9", F10 on
  // the first: 1829 and the cursor on the second (read 13). Esc: back on
  // the list, nothing written.
  FormProbe keys("F10 F10 Enter \"P-9\" Down \"P-9\" Up F10 Esc Esc Esc Enter");
  int gridIndex = -1;
  keys.probe = [&](int i, TagForm* form) {
    if (i == 13) gridIndex = PkGridCurrentIndex(form->sections[1].fields);
  };
  ASSERT_EQ(Dispatch(kSettings), 0);
  EXPECT_TRUE(keys.Saw("Purchase Order Numbers")) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgAutoPoNumberEmpty)) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgAutoPoNumberUsed)) << keys.All();
  EXPECT_EQ(gridIndex, 1) << keys.All();
  EXPECT_TRUE(Headers().empty()) << "Esc in the review writes nothing";
  EXPECT_TRUE(keys.SawMessage(kMsgPoAutoLeave)) << "back on the list";
}

TEST_F(AutoPoScreens, OrdersPerProductAreHeadedByProductAndWrittenWithTheirNumbers) {
  ManualNumbers();
  // The selection: group by product; three orders, numbered N1 to N3.
  ScreenRecorder keys("Enter*6 \"P\" F10 F10 \"N1\" Down \"N2\" Down \"N3\" F10");
  ASSERT_EQ(Dispatch(""), 0);
  EXPECT_TRUE(keys.Saw("Purchase Order Numbers")) << keys.All();
  std::string review;
  for (const std::string& s : keys.Seen())
    if (s.find("Purchase Order Numbers") != std::string::npos) review = s;
  EXPECT_NE(review.find("Product        Product"), std::string::npos) << review;
  EXPECT_NE(review.find("Code           Description"), std::string::npos) << review;
  EXPECT_NE(review.find("Item A"), std::string::npos) << "the product's description\n" << review;
  std::vector<std::string> numbers;
  for (const TagBiPoHeader& h : Headers()) numbers.push_back(PoAutoText(h.docNumber, sizeof h.docNumber));
  // Stored right-aligned, as every document number.
  EXPECT_EQ(numbers, (std::vector<std::string>{"        N1", "        N2", "        N3"})) << keys.All();
}

TEST(AutoPoScreensLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  std::vector<std::string> offences;
  for (const auto& [layout, w, frame, fields] :
       {std::tuple{kPoAutoLayout, kPoAutoWindow, kPkFrameSingle, PoAutoHeaderFields()},
        std::tuple{kPoAutoSelLayout, kPoAutoSelWindow, kPkFrameDouble, PoAutoSelFields()},
        std::tuple{kPoAutoReviewLayout, kPoAutoReviewWindow, kPkFrameDouble, PoAutoReviewFields()}}) {
    const std::vector<std::string> found = ScreenOffences(res, layout, w[0], w[1], w[2], w[3], frame, fields);
    offences.insert(offences.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

}  // namespace autoposcreentest
