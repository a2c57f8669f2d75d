// A list form: a header and a grid whose rows carry record positions, with
// the entry row after the last stored row.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace {

struct Rec {
  std::string code;
  double amount;
};
std::map<uint32_t, Rec> g_records;
uint32_t g_nextPosition = 0;
FieldTableEntry* g_grid = nullptr;
int g_rowShows = 0;

int32_t RowShow(TagForm*) {
  ++g_rowShows;
  if (!PkGridRowStored(g_grid)) {
    PkFieldSet(g_grid, 1, "");
    PkFieldSet(g_grid, 2, "");
    return 0;
  }
  const Rec& r = g_records[PkGridRowPosition(g_grid)];
  PkFieldSet(g_grid, 1, r.code.c_str());
  PkFieldSetNumber(g_grid, 2, r.amount);
  return 0;
}

// Writes the row when it changed: an update, or an insert that makes the
// entry row a stored row.
int32_t RowLeave(TagForm* form) {
  if (!form->sections[1].sectionChanged) return kPkStartOver;
  Rec r{PkFieldText(g_grid, 1), PkFieldNumber(g_grid, 2)};
  if (PkGridRowStored(g_grid)) {
    g_records[PkGridRowPosition(g_grid)] = r;
    return kPkStartOver;
  }
  if (r.code.empty()) return kPkStartOver;
  uint32_t pos = ++g_nextPosition;
  g_records[pos] = r;
  PkGridRowAttach(g_grid, PkGridRowCreate(pos), kPkAttachHere);
  return kPkStartOver;
}

int32_t LineInsert(TagForm*) {
  uint32_t pos = ++g_nextPosition;
  g_records[pos] = {"NEW", 0};
  PkGridRowAttach(g_grid, PkGridRowCreate(pos), kPkAttachBefore);
  return kPkGridRedraw;
}

int32_t LineDelete(TagForm*) {
  if (!PkGridRowStored(g_grid)) return kPkStay;
  g_records.erase(PkGridRowPosition(g_grid));
  PkGridRowRemove(g_grid);
  return kPkGridRedraw;
}

int32_t Done(TagForm*) { return kPkEnd; }

FieldTableEntry Field(uint8_t n, uint8_t row, uint8_t col, const char* format) {
  FieldTableEntry e{};
  e.number = n;
  e.row = row;
  e.column = col;
  snprintf(e.format, sizeof e.format, "%s", format);
  return e;
}

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_records.clear();
    g_nextPosition = 0;
    g_rowShows = 0;
    header_ = {Field(1, 1, 10, "%-10s"), FieldTableEntry{}};
    grid_ = {Field(1, 0, 1, "%-6sC"), Field(2, 0, 10, "%10.2f"), FieldTableEntry{}};
    g_grid = grid_.data();
    PkSessionStart(&form_);
    PkTemplateLoad(&form_, header_.data(), 1);
    // Three visible rows from window row 3 (screen rows 4 to 6).
    PkGridDefine(&form_, 1, grid_.data(), 3, 1, 3, 30, 1);
    form_.sections[1].rowShow = RowShow;
    form_.sections[1].rowLeave = RowLeave;
    PkWindowOpen(&form_.window, 1, 0, 8, 40, kPkFrameSingle, 0, 32, " Lines ");
    PkKeyBind(&form_.keys, kPkKeyF10, Done);
    PkKeyBind(&form_.keys, kPkKeyShiftF7, LineInsert);
    PkKeyBind(&form_.keys, kPkKeyShiftF6, LineDelete);
  }
  void TearDown() override {
    PkWindowClose(&form_.window);
    PkSessionEnd(&form_);
  }
  void Run(const std::string& script) {
    PkHeadless keys;
    ASSERT_TRUE(keys.Feed(script)) << keys.Error();
    PkFormRun(&form_);
    EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
    EXPECT_EQ(keys.KeysLeft(), 0u);
  }
  // The code column of the three visible grid rows.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (int r = 4; r <= 6; ++r) {
      std::string s = PkScreenRow(r).substr(2, 6);
      s.erase(s.find_last_not_of(' ') + 1);
      out.push_back(s);
    }
    return out;
  }
  std::vector<std::string> Stored() {
    std::vector<std::string> out;
    for (auto& [pos, r] : g_records) out.push_back(r.code);
    return out;
  }
  TagForm form_{};
  std::vector<FieldTableEntry> header_, grid_;
};

TEST_F(GridTest, AppendingRowsScrollsPastTheVisibleRows) {
  Run("\"Batch 1\" Enter "
      "\"a\" Tab \"1\" Enter \"b\" Tab \"2\" Enter \"c\" Tab \"3\" Enter \"d\" Tab \"4\" Enter \"e\" Tab \"5\" Enter F10");
  EXPECT_EQ(Stored(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(PkGridRowCount(g_grid), 5);
  // The entry row is current and last on screen; the first rows scrolled away.
  EXPECT_EQ(PkGridCurrentIndex(g_grid), 5);
  EXPECT_EQ(PkGridFirstIndex(g_grid), 3);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"D", "E", ""}));
  EXPECT_NE(PkScreenRow(5).find("5.00"), std::string::npos);
  EXPECT_EQ(PkFieldText(header_.data(), 1), "Batch 1");
}

TEST_F(GridTest, MovingUpAndPagingShowsTheStoredRowsAgain) {
  Run("Enter \"a\" Down \"b\" Down \"c\" Down \"d\" Down \"e\" Down Ctrl+Home F10");
  EXPECT_EQ(PkGridCurrentIndex(g_grid), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "C"}));
  Run("Enter PgDn F10");  // a new run starts in the header; Enter goes back to the row
  EXPECT_EQ(PkGridCurrentIndex(g_grid), 3);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"B", "C", "D"}));
  // Up from the first row goes back to the header.
  Run("Enter Ctrl+Home Up \"Head\" F10");
  EXPECT_EQ(PkFieldText(header_.data(), 1), "Head");
}

TEST_F(GridTest, InsertAndDeleteRedrawFromTheRowList) {
  Run("Enter \"a\" Down \"b\" Down \"c\" Down Ctrl+Home Down Shift+F7 F10");
  EXPECT_EQ(PkGridRowCount(g_grid), 4);
  EXPECT_EQ(PkGridCurrentIndex(g_grid), 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "NEW", "B"}));
  Run("Enter Shift+F6 Shift+F6 F10");  // the new row, then B
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "C", ""}));
  EXPECT_EQ(Stored(), (std::vector<std::string>{"A", "C"}));
  // Deleting on the entry row is refused by the screen's routine.
  Run("Enter Ctrl+End Shift+F6 F10");
  EXPECT_EQ(PkGridRowCount(g_grid), 2);
}

TEST_F(GridTest, AChangedStoredRowIsWrittenWhenLeft) {
  Run("Enter \"a\" Tab \"1\" Enter \"b\" Tab \"2\" Enter Up Up Tab \"9.5\" Down F10");
  EXPECT_DOUBLE_EQ(g_records[1].amount, 9.5);
  EXPECT_DOUBLE_EQ(g_records[2].amount, 2);
}

TEST_F(GridTest, RedrawShowsWhatTheRecordsNowHold) {
  Run("Enter \"a\" Down \"b\" Down F10");
  g_records[1].code = "CHANGED";
  EXPECT_EQ(Shown()[0], "A");
  PkGridRedraw(g_grid);
  EXPECT_EQ(Shown()[0], "CHANGE");  // six characters wide
  PkGridClear(g_grid);
  EXPECT_EQ(PkGridRowCount(g_grid), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", ""}));
}

// Rows carry the screen's own pointer: drawn rows see theirs, an attach over
// the entry row keeps the one hung on it, and a walk reads them in list order.
TEST_F(GridTest, RowsCarryTheScreensPointer) {
  Rec listed[3] = {{"X1", 1}, {"X2", 2}, {"X3", 3}};
  for (Rec& r : listed) ASSERT_EQ(PkGridRowAttach(g_grid, PkGridRowCreate(0, &r), kPkAttachEnd), 0);
  form_.sections[1].rowShow = [](TagForm*) -> int32_t {
    const Rec* r = static_cast<const Rec*>(PkGridRowPayload(g_grid));
    PkFieldSet(g_grid, 1, r ? r->code.c_str() : "");
    return 0;
  };
  PkGridRedraw(g_grid);
  Run("F10");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"X2", "X3", ""})) << "the entry row stays in sight";
  Rec extra{"X4", 4};
  PkGridCursorMove(g_grid, 3, 1);
  ASSERT_EQ(PkGridRowSetPayload(g_grid, &extra), 0);
  ASSERT_EQ(PkGridRowAttach(g_grid, PkGridRowCreate(7), kPkAttachHere), 0);
  EXPECT_EQ(PkGridRowPayload(g_grid), &extra);
  uint32_t position = 0;
  void* payload = nullptr;
  ASSERT_EQ(PkGridRowAt(g_grid, 3, &position, &payload), 0);
  EXPECT_EQ(position, 7u);
  EXPECT_EQ(payload, &extra);
  ASSERT_EQ(PkGridRowAt(g_grid, 0, &position, &payload), 0);
  EXPECT_EQ(payload, &listed[0]);
  EXPECT_EQ(PkGridRowAt(g_grid, 4, &position, &payload), -1);
  PkGridClear(g_grid);
  EXPECT_EQ(PkGridRowPayload(g_grid), nullptr) << "a cleared grid's entry row forgets its pointer";
}

// A field table belongs to the session that loaded it last, in the section
// it was defined in last: its fields are read and set there, right after a
// read of the old place.
TEST_F(GridTest, ATableReloadedElsewhereIsReadWhereItIsNow) {
  PkFieldSet(g_grid, 1, "OLD");
  ASSERT_EQ(PkSectionOf(&form_, g_grid), 1);
  PkGridDefine(&form_, 2, g_grid, 3, 1, 3, 30, 1);
  EXPECT_EQ(PkSectionOf(&form_, g_grid), 2);
  EXPECT_EQ(PkFieldText(g_grid, 1), "");
  PkFieldSet(g_grid, 1, "TWO");

  ASSERT_EQ(PkFieldText(header_.data(), 1), "");
  PkSessionEnd(&form_);
  EXPECT_EQ(PkFieldSet(header_.data(), 1, "GONE"), -1) << "an ended session's tables are no one's";
  TagForm other{};
  PkSessionStart(&other);
  PkTemplateLoad(&other, header_.data(), 1);
  EXPECT_EQ(PkSectionOf(&other, header_.data()), 0);
  EXPECT_EQ(PkFieldText(header_.data(), 1), "");
  PkFieldSet(header_.data(), 1, "NEW");
  EXPECT_EQ(PkFieldText(header_.data(), 1), "NEW");
  EXPECT_EQ(PkSectionOf(&form_, header_.data()), -1);
  PkSessionEnd(&other);
  PkSessionStart(&form_);  // for TearDown
}

}  // namespace
