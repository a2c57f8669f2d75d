// The field lists of the layout editor: scrolling to an entry, inserting
// after the current one, removing at the end, finding and copying.
#include <gtest/gtest.h>

#include <vector>

#include "import/picklist.h"

namespace picklist_test {

// Builds field lists in memory and checks their positions after each call. Opened makes a list of
// numbered fields, while this helper reads the fields back up to last and checks the end mark
// behind them. The tests set current by hand where the next insert or removal depends on it.
std::vector<int32_t> Fields(const PickList& l) {
  std::vector<int32_t> out;
  for (int i = 0; i <= l.last; ++i) out.push_back(l.entries[i].field);
  EXPECT_EQ(l.entries[l.last + 1].field, -1) << "the end mark follows the last entry";
  return out;
}

// Entry i holds field i + 1, and the empty entry closes the array. The tests read the list after
// this vector is gone.
PickList Opened(int count, int rows) {
  static const char* name = "Field";
  std::vector<PickEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({i + 1, name});
  entries.push_back({});
  PickList l;
  int current = 0;
  PickListOpen(&l, 0, 0, rows + 1, 20, 3, &current, false, entries.data(), kPickListMax);
  return l;
}

TEST(PickList, GoingToAnEntryScrollsOnlyWhenItIsNotShown) {
  PickList l = Opened(10, 4);
  EXPECT_EQ(l.rows, 4 - 1);
  EXPECT_EQ(l.current, 0);
  PickListGoTo(2, &l);
  EXPECT_EQ(l.firstVisible, 0);
  EXPECT_EQ(l.cursorRow, 2);
  PickListGoTo(5, &l);
  EXPECT_EQ(l.firstVisible, 5);
  EXPECT_EQ(l.cursorRow, 0);
  // Ten entries in three rows: the last full page starts at 10 - 3 = 7, so entry 9 sits on row 9 -
  // 7 = 2.
  PickListGoTo(9, &l);
  EXPECT_EQ(l.firstVisible, 7) << "the box stays full at the end";
  EXPECT_EQ(l.cursorRow, 2);
  EXPECT_EQ(l.lastVisible, 9);

  PickList shrunk;
  const PickEntry two[] = {{1, "a"}, {2, "b"}, {}};
  int current = 5;
  PickListOpen(&shrunk, 3, 0, 20, 20, 3, &current, true, two, kPickListMax);
  EXPECT_EQ(shrunk.bottom, 3 + 2 + 1);
  EXPECT_EQ(current, 0) << "a current entry beyond the list becomes the first";
}

TEST(PickList, InsertRemoveFindAndCopy) {
  PickList l;
  PickListClear(&l);
  EXPECT_FALSE(PickListRemove(&l));
  ASSERT_TRUE(PickListInsert({7, "g"}, &l));
  ASSERT_TRUE(PickListInsert({9, "i"}, &l));
  // An insert goes in after the current entry, so 8 lands between 7 and 9 only from position 0.
  l.current = 0;
  ASSERT_TRUE(PickListInsert({8, "h"}, &l));
  EXPECT_EQ(Fields(l), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(l.current, 1);
  int at = 0;
  EXPECT_EQ(PickListFind(9, &at, &l), 1);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(PickListFind(4, &at, &l), 0);
  EXPECT_EQ(at, -1);

  l.current = 2;
  ASSERT_TRUE(PickListRemove(&l));
  EXPECT_EQ(Fields(l), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(l.current, 1) << "removing the last entry makes the one before current";

  PickList copy;
  const PickList full = Opened(kPickListMax, 5);
  // Both ends are included: positions 1 to kPickListMax - 1 give kPickListMax - 1 entries.
  PickListCopyRange(1, full.last, &copy, &full);
  EXPECT_EQ(copy.last, kPickListMax - 2);
  EXPECT_EQ(copy.entries[0].field, 2);

  PickList all = Opened(kPickListMax, 5);
  EXPECT_FALSE(PickListInsert({99, "x"}, &all)) << "the list is full";

  l.title = " Selected Fields ";
  EXPECT_EQ(PickListTitleLine(&l), " Selected Fields  ");
  l.focus = true;
  EXPECT_EQ(PickListTitleLine(&l), " Selected Fields +");
}

}  // namespace picklist_test
