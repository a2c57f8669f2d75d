// Grid areas of a window, the key-bar entries put in place and the window's
// output setting, read back from the screen text as a user sees them.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

namespace {

class Area : public ::testing::Test {
 protected:
  void SetUp() override {
    PkScreenResources res;
    std::string error;
    ASSERT_TRUE(PkScreenSourceParse("screen RSAreaTest \" Lines \"\n"
                                    "  column 1 0 0 6\n  column 2 0 7 10\n  column 3 1 2 8\nend\n",
                                    "area", &res, &error))
        << error;
    PkScreenResourcesAdd(res);
    std::snprintf(win_.resource, sizeof win_.resource, "RSAreaTest");
    ASSERT_EQ(PkWindowOpen(&win_, 0, 0, 12, 40, kPkFrameSingle, 0, 32, nullptr), 0);
    ASSERT_EQ(PkWindowPrepare(&win_), 0);
    ASSERT_EQ(PkAreaDefine(&win_, 1, 3, 1, 6, 30), 0);
  }
  void TearDown() override { PkWindowClose(&win_); }
  // Screen row of area row r (window top 0, frame row 0).
  static std::string Row(int r) { return PkScreenRow(3 + r).substr(1, 30); }

  PkWindowBlock win_{};
};

TEST_F(Area, CellsTakeTheirPlacesFromTheLayoutAndAreCutToTheirWidth) {
  EXPECT_EQ(PkAreaRows(&win_, 1), 6);
  EXPECT_EQ(PkAreaRows(&win_, 2), -1) << "an area not defined";
  ASSERT_EQ(PkAreaCellPut(&win_, 1, 2, 1, "WIDGET-LONG"), 0);
  ASSERT_EQ(PkAreaCellPut(&win_, 1, 2, 2, "Blue"), 0);
  ASSERT_EQ(PkAreaCellPut(&win_, 1, 2, 3, "12.50"), 0);
  EXPECT_EQ(Row(2).substr(0, 17), "WIDGET Blue      ");
  EXPECT_EQ(Row(3).substr(2, 8), "12.50   ") << "column 3 stands one row below";
  EXPECT_EQ(PkAreaCellText(&win_, 1, 2, 2), "Blue      ");
  // A cell outside the area or never placed is refused.
  EXPECT_EQ(PkAreaCellPut(&win_, 1, 5, 3, "x"), -1);
  EXPECT_EQ(PkAreaCellPut(&win_, 1, 0, 4, "x"), -1);
  ASSERT_EQ(PkAreaColumnSet(&win_, 1, 4, 1, 20, 5), 0);
  EXPECT_EQ(PkAreaCellPut(&win_, 1, 0, 4, "9"), 0);
  EXPECT_EQ(Row(1).substr(20, 5), "9    ");
}

TEST_F(Area, ScrollFocusRedrawAndTheCurrentColumn) {
  PkAreaCellPut(&win_, 1, 0, 1, "FIRST");
  PkAreaCellPut(&win_, 1, 2, 1, "SECOND");
  ASSERT_EQ(PkAreaScroll(&win_, 1, 2), 0);
  EXPECT_EQ(Row(0).substr(0, 6), "SECOND");
  EXPECT_EQ(Row(4).substr(0, 6), "      ") << "the rows freed are blank";
  ASSERT_EQ(PkAreaScroll(&win_, 1, -2), 0);
  EXPECT_EQ(Row(2).substr(0, 6), "SECOND");
  EXPECT_EQ(Row(0).substr(0, 6), "      ");
  // Focus shows the row in the current-field colour.
  ASSERT_EQ(PkAreaFocus(&win_, 1, 2), 0);
  EXPECT_EQ(PkAreaFocusRow(&win_, 1), 2);
  EXPECT_NE(PkScreenAttr(5, 1), PkScreenAttr(4, 1));
  // A prepare clears the window; the area draws its text again.
  ASSERT_EQ(PkWindowPrepare(&win_), 0);
  EXPECT_EQ(Row(2).substr(0, 6), "      ");
  ASSERT_EQ(PkAreaRedraw(&win_, 1), 0);
  EXPECT_EQ(Row(2).substr(0, 6), "SECOND");
  EXPECT_EQ(PkAreaColumn(&win_, 1, 9), 0);
  EXPECT_EQ(PkAreaColumnOf(&win_, 1), 9);
  ASSERT_EQ(PkAreaClear(&win_, 1), 0);
  EXPECT_EQ(Row(2).substr(0, 6), "      ");
}

TEST_F(Area, CellsPutWhileHeldAreDrawnWhenTheLastHoldIsLetGo) {
  PkAreaCellPut(&win_, 1, 0, 1, "OLD");
  ASSERT_EQ(PkAreaHold(&win_, 1, true), 0);
  ASSERT_EQ(PkAreaHold(&win_, 1, true), 0);
  PkAreaCellPut(&win_, 1, 0, 1, "NEW");
  PkAreaCellPut(&win_, 1, 0, 3, "BELOW");
  EXPECT_EQ(PkAreaCellText(&win_, 1, 0, 1), "NEW   ") << "the text changes at once";
  EXPECT_EQ(Row(0).substr(0, 6), "OLD   ");
  ASSERT_EQ(PkAreaHold(&win_, 1, false), 0);
  EXPECT_EQ(Row(0).substr(0, 6), "OLD   ") << "an outer hold still stands";
  ASSERT_EQ(PkAreaHold(&win_, 1, false), 0);
  EXPECT_EQ(Row(0).substr(0, 6), "NEW   ");
  EXPECT_EQ(Row(1).substr(2, 8), "BELOW   ");
  // Let go once more, nothing is held: puts are drawn at once again.
  EXPECT_EQ(PkAreaHold(&win_, 1, false), 0);
  PkAreaCellPut(&win_, 1, 0, 1, "AGAIN");
  EXPECT_EQ(Row(0).substr(0, 6), "AGAIN ");
  EXPECT_EQ(PkAreaHold(&win_, 2, true), -1) << "an area not defined";
}

TEST_F(Area, TheOutputSettingIsSavedAndPutBack) {
  const int saved = PkWindowOutputGet(&win_);
  EXPECT_EQ(saved, -1) << "the window's text colour";
  ASSERT_EQ(PkWindowOutputSet(&win_, 0x4F), 0);
  PkAreaCellPut(&win_, 1, 0, 1, "RED");
  PkWindowWrite(&win_, 10, 1, -1, "NOTE");
  EXPECT_EQ(PkScreenAttr(3, 1), 0x4F);
  EXPECT_EQ(PkScreenAttr(10, 1), 0x4F);
  ASSERT_EQ(PkWindowOutputSet(&win_, saved), 0);
  PkWindowWrite(&win_, 11, 1, -1, "PLAIN");
  EXPECT_NE(PkScreenAttr(11, 1), 0x4F);
  PkWindowBlock closed{};
  EXPECT_EQ(PkWindowOutputSet(&closed, 1), -1);
  EXPECT_EQ(PkAreaDefine(&closed, 1, 1, 1, 2, 2), -1);
}

// A put-off draw: a text at a row, or a cell of area 1 (row -1 for none).
struct LaterText {
  int row;
  int cell;
  char text[12];
};
int g_drawn = 0;
void WriteLater(PkWindowBlock* window, const void* state) {
  const auto& t = *static_cast<const LaterText*>(state);
  ++g_drawn;
  if (t.row >= 0) PkWindowWrite(window, t.row, 1, -1, t.text);
  if (t.cell > 0) PkAreaCellPut(window, 1, 0, t.cell, t.text);
}
int Later(PkWindowBlock* window, LaterText t, size_t cover = sizeof(int)) {
  const bool area = t.cell > 0;
  return PkWindowDrawLater(window, area ? 3 : t.row, area ? 3 : t.row, area, &WriteLater, &t, sizeof t, cover);
}

TEST_F(Area, ADrawPutOffShowsWhatDrawingAtOnceWouldHaveShown) {
  g_drawn = 0;
  // Asked again for the same cells: only the last one is drawn.
  ASSERT_EQ(Later(&win_, {10, 0, "FIRST"}), 0);
  ASSERT_EQ(Later(&win_, {10, 0, "SECOND"}), 0);
  PkWindowWrite(&win_, 11, 1, -1, "ELSEWHERE");
  EXPECT_EQ(g_drawn, 0) << "a write to other rows leaves it pending";
  EXPECT_EQ(PkScreenRow(10).substr(1, 6), "SECOND");
  EXPECT_EQ(g_drawn, 1);
  // Cells named otherwise are drawn both, in the order asked.
  ASSERT_EQ(Later(&win_, {10, 0, "LONGER"}, 0), 0);
  ASSERT_EQ(Later(&win_, {10, 0, "AB"}, sizeof(LaterText)), 0);
  EXPECT_EQ(PkScreenRow(10).substr(1, 6), "ABNGER");
  // A write to its rows comes after it, as it came after it was asked.
  ASSERT_EQ(Later(&win_, {10, 0, "PENDING"}), 0);
  PkWindowWrite(&win_, 10, 4, -1, "XY");
  EXPECT_EQ(PkScreenRow(10).substr(1, 7), "PENXYNG");
  ASSERT_EQ(PkWindowPrepare(&win_), 0);
  ASSERT_EQ(Later(&win_, {10, 0, "GONE"}), 0);
  const int drawn = g_drawn;
  PkWindowClose(&win_);
  EXPECT_EQ(PkScreenRow(10).find("GONE"), std::string::npos);
  EXPECT_EQ(g_drawn, drawn) << "a closed window's draws are dropped";
  PkWindowBlock closed{};
  EXPECT_EQ(Later(&closed, {10, 0, "X"}), -1);
}

TEST_F(Area, AnAreaDrawPutOffRunsBeforeTheAreaIsReadOrChanged) {
  ASSERT_EQ(Later(&win_, {-1, 1, "LATER"}), 0);
  EXPECT_EQ(PkAreaCellText(&win_, 1, 0, 1), "LATER ");
  ASSERT_EQ(Later(&win_, {-1, 1, "AGAIN"}), 0);
  PkAreaCellPut(&win_, 1, 0, 1, "PUT");
  EXPECT_EQ(Row(0).substr(0, 6), "PUT   ") << "a cell put afterwards wins";
  // Drawn in the colour that stood when it was asked.
  ASSERT_EQ(Later(&win_, {-1, 2, "PLAIN"}), 0);
  ASSERT_EQ(PkWindowOutputSet(&win_, 0x4F), 0);
  EXPECT_EQ(Row(0).substr(7, 5), "PLAIN");
  EXPECT_NE(PkScreenAttr(3, 8), 0x4F);
  ASSERT_EQ(PkWindowOutputSet(&win_, -1), 0);
  // Scrolled after it was asked: the text it put moves with the rest.
  ASSERT_EQ(Later(&win_, {-1, 1, "MOVED"}), 0);
  ASSERT_EQ(PkAreaScroll(&win_, 1, -2), 0);
  EXPECT_EQ(Row(2).substr(0, 6), "MOVED ");
  EXPECT_EQ(Row(0).substr(0, 6), "      ");
}

TEST(KeyBarEntries, PlacedSwitchedOffAndGivenOptions) {
  PkKeyTable keys{};
  PkKeyBind(&keys, kPkKeyF10, nullptr);
  PkKeyBind(&keys, kPkKeyEsc, nullptr);
  PkKeyOption(&keys, kPkKeyF10, 0, true);
  PkKeyCaption(&keys, kPkKeyF10, "Save");
  ASSERT_EQ(PkKeyInsertAt(&keys, 0, kPkKeyF6, "F6", "Delete", "Delete the document", kPkKeyShiftF6), 0);
  EXPECT_EQ(keys.entries[1].code, kPkKeyF10) << "the entries after it moved down";
  EXPECT_EQ(PkKeyLookup(&keys, kPkKeyShiftF6), 0) << "the second key runs it too";
  EXPECT_EQ(PkKeyInsertAt(&keys, 99, kPkKeyF7, "F7", "Print", "", 0), 3) << "past the last: at the end";
  PkKeyBarShow(&keys);
  const std::string bar = PkScreenRow(kPkKeyBarRow);
  EXPECT_LT(bar.find("F6 Delete"), bar.find("F10 Save")) << bar;
  EXPECT_NE(bar.find("F7 Print"), std::string::npos) << bar;
  ASSERT_EQ(PkKeyEntryEnable(&keys, 0, false), 0);
  EXPECT_EQ(PkKeyOption(&keys, kPkKeyF7, 0, false), 0);
  PkKeyBarShow(&keys);
  const std::string after = PkScreenRow(kPkKeyBarRow);
  EXPECT_EQ(after.find("F6 Delete"), std::string::npos) << after;
  EXPECT_EQ(after.find("F7 Print"), std::string::npos) << after;
  EXPECT_NE(after.find("F10 Save"), std::string::npos) << after;
  EXPECT_EQ(PkKeyEntryEnable(&keys, 30, false), -1);
  EXPECT_EQ(PkKeyOption(&keys, kPkKeyF9, 0, true), -1);
  PkKeyBarShow(nullptr);
}

// Bars are kept for the tables shown lately; a table changed since, in place
// or by an entry added past its old end or taken back, shows what it holds now.
TEST(KeyBarEntries, TablesTakingTurnsShowTheirKeysAsTheyStandNow) {
  PkKeyTable page{}, row{};
  for (PkKeyTable* t : {&page, &row}) {
    PkKeyBind(t, kPkKeyF10, nullptr);
    PkKeyOption(t, kPkKeyF10, 0, true);
  }
  PkKeyCaption(&page, kPkKeyF10, "Save");
  PkKeyCaption(&row, kPkKeyF10, "Done");
  auto shown = [](PkKeyTable* t) {
    PkKeyBarShow(t);
    return PkScreenRow(kPkKeyBarRow);
  };
  EXPECT_NE(shown(&page).find("F10 Save"), std::string::npos);
  EXPECT_NE(shown(&row).find("F10 Done"), std::string::npos);
  ASSERT_EQ(PkKeyInsertAt(&page, 99, kPkKeyF7, "F7", "Print", "", 0), 1);
  EXPECT_NE(shown(&page).find("F7 Print"), std::string::npos) << "an entry past the old end";
  EXPECT_NE(shown(&row).find("F10 Done"), std::string::npos);
  ASSERT_EQ(PkKeyUnbind(&page, kPkKeyF7), 0);
  EXPECT_EQ(shown(&page).find("F7 Print"), std::string::npos) << "the end mark moved back";
  page.entries[0].flags[0] = 0;  // as screens switch a key off in place
  EXPECT_EQ(shown(&page).find("F10 Save"), std::string::npos);
  page.entries[0].flags[0] = 1;
  EXPECT_NE(shown(&page).find("F10 Save"), std::string::npos);
  PkKeyBarShow(nullptr);
}

TEST(KeyBarEntries, AKeyOfItsOwnComesBeforeAnEarlierEntrysSecondKey) {
  PkKeyTable keys{};
  ASSERT_EQ(PkKeyInsertAt(&keys, 0, kPkKeyF6, "F6", "Delete", "", kPkKeyShiftF6), 0);
  ASSERT_EQ(PkKeyInsertAt(&keys, 1, kPkKeyShiftF6, "ShF6", "Void", "", 0), 1);
  ASSERT_EQ(PkKeyInsertAt(&keys, 2, kPkKeyF8, "F8", "Copy", "", kPkKeyF9), 2);
  ASSERT_EQ(PkKeyInsertAt(&keys, 3, kPkKeyF5, "F5", "List", "", kPkKeyF9), 3);
  EXPECT_EQ(PkKeyLookup(&keys, kPkKeyShiftF6), 1);
  EXPECT_EQ(PkKeyLookup(&keys, kPkKeyF9), 2) << "the first entry given it";
  EXPECT_EQ(PkKeyLookup(&keys, 'a'), -1);
}

}  // namespace
