// A grid's field table made current for a block, and the form put back as
// it was however the block is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/screenfields.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace {

int g_shows[3] = {};
int32_t ShowGrid1(TagForm*) { return ++g_shows[1], 0; }
int32_t ShowGrid2(TagForm*) { return ++g_shows[2], 0; }

class Swap : public ::testing::Test {
 protected:
  void SetUp() override {
    g_shows[1] = g_shows[2] = 0;
    header_ = {FieldMake(1, 1, 10, "%-10s", 0), FieldTableEntry{}};
    grid1_ = {FieldMake(1, 0, 1, "%-6sC", 0), FieldTableEntry{}};
    grid2_ = {FieldMake(1, 0, 1, "%-6sC", 0), FieldTableEntry{}};
    PkSessionStart(&form_);
    PkTemplateLoad(&form_, header_.data(), 1);
    PkGridDefine(&form_, 1, grid1_.data(), 3, 1, 3, 30, 1);
    PkGridDefine(&form_, 2, grid2_.data(), 7, 1, 3, 30, 1);
    form_.sections[1].rowShow = ShowGrid1;
    form_.sections[2].rowShow = ShowGrid2;
    PkWindowOpen(&form_.window, 1, 0, 12, 40, kPkFrameSingle, 0, 32, " Grids ");
    PkGridRowAttach(grid2_.data(), PkGridRowCreate(1), kPkAttachEnd);
    form_.fields = header_.data();
    form_.currentSlot = 0;
    form_.mode = 1;
    form_.currentGrid = 0;
  }
  void TearDown() override {
    PkWindowClose(&form_.window);
    PkSessionEnd(&form_);
  }
  void ExpectMain() {
    EXPECT_EQ(form_.fields, header_.data());
    EXPECT_EQ(form_.currentSlot, 0);
    EXPECT_EQ(form_.mode, 1);
    EXPECT_EQ(form_.currentGrid, 0);
  }
  TagForm form_{};
  std::vector<FieldTableEntry> header_, grid1_, grid2_;
};

TEST_F(Swap, TheSecondGridIsCurrentInsideTheBlockAndRedrawnAndTheMainTableAfter) {
  {
    FieldTableSwap swap(&form_, 2, 0, 1);
    EXPECT_EQ(form_.fields, grid2_.data());
    EXPECT_EQ(form_.mode, 2);
    EXPECT_EQ(form_.currentGrid, 1);
    swap.Redisplay();
  }
  EXPECT_GT(g_shows[2], 0);
  EXPECT_EQ(g_shows[1], 0) << "only the swapped-in grid is redrawn";
  ExpectMain();
}

// Whatever the block changes and however it ends, the three members the
// guard saved come back.
TEST_F(Swap, AnEarlyReturnAndChangesInsideTheBlockStillRestoreTheForm) {
  auto block = [&](bool early) -> int {
    FieldTableSwap swap(&form_, 1, 0, 0);
    form_.currentGrid = 7;
    form_.mode = 1;
    form_.fields = grid2_.data();
    if (early) return -1;
    swap.Redisplay();
    return 0;
  };
  for (bool early : {true, false}) {
    EXPECT_EQ(block(early), early ? -1 : 0);
    ExpectMain();
  }
  // From grid mode it returns to grid mode.
  form_.fields = grid1_.data();
  form_.currentSlot = 1;
  form_.mode = 2;
  { FieldTableSwap swap(&form_, 2, 0, 1); }
  EXPECT_EQ(form_.fields, grid1_.data());
  EXPECT_EQ(form_.currentSlot, 1);
  EXPECT_EQ(form_.mode, 2);
  EXPECT_EQ(form_.currentGrid, 0);
  // A non-zero flag makes the slot current in main-table mode.
  FieldTableSwap swap(&form_, 0, 1, 0);
  EXPECT_EQ(form_.mode, 1);
}

}  // namespace
