// The window-position store: windows the run-time places come back where they
// were when a store is registered, and stand centred without one.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "panelkit/panelkit.h"
#include "panelkit/winpos.h"

namespace winpostest {

// A store in memory, keyed like the program's: station, name and kind.
class MemoryStore : public CVorWinPosition {
 public:
  // Constructing a store registers it at once, so a test has only to declare one for the windows
  // to use it.
  explicit MemoryStore(std::string station = "ST1") : station_(std::move(station)) { SetObject(this); }
  ~MemoryStore() = default;
  // State() is the record exchanged with the caller: its name and kind are already set on entry. A
  // save copies the record into the map; a load overwrites it with the kept one, or returns false
  // and leaves it alone.
  bool LoadOrSave(bool save) override {
    ++calls;
    std::string key = station_ + "|" + std::string(State()->name) + "|" + std::to_string(State()->kind);
    if (save) {
      // The refused save is still counted in calls, and an earlier kept place stays as it was.
      if (failSaves) return false;
      kept[key] = *State();
      return true;
    }
    // find, unlike operator[], adds no empty entry on a miss, so the size of kept counts real
    // saves only.
    auto it = kept.find(key);
    if (it == kept.end()) return false;
    *State() = it->second;
    return true;
  }
  void UseStation(const std::string& station) { station_ = station; }

  std::map<std::string, PkWinPosState> kept;
  int calls = 0;
  bool failSaves = false;

 private:
  std::string station_;
};

// The assertion returns from this helper only and the test goes on, so callers start top and left
// at -1, which matches no expected place.
void Where(PkWindowBlock* w, int* top, int* left) { ASSERT_EQ(PkWindowPosition(w, top, left), 0); }

// Needs an empty registration, which is why the tests that register a store clear it before they
// end. The expected place agrees with a screen of 25 by 80: (25 - 11) / 2 = 7 and (80 - 40) / 2 =
// 20.
TEST(WindowPositions, WithoutAStoreAWindowStandsCentred) {
  ASSERT_EQ(CVorWinPosition::GetObject(), nullptr);
  EXPECT_FALSE(PkWinPosLoad("Calculator", nullptr, nullptr));
  EXPECT_FALSE(PkWinPosSave("Calculator", 1, 1, 5, 5));
  PkWindowBlock w{};
  ASSERT_EQ(PkWindowOpenKept(&w, "Calculator", 11, 40, kPkFrameDouble, 1, " Calculator "), 0);
  int top = -1, left = -1;
  Where(&w, &top, &left);
  EXPECT_EQ(top, 7);
  EXPECT_EQ(left, 20);
  EXPECT_EQ(PkWindowClose(&w), 0);
}

TEST(WindowPositions, AWindowComesBackWhereItWasClosed) {
  MemoryStore store;
  PkWindowBlock w{};
  ASSERT_EQ(PkWindowOpenKept(&w, "Calculator", 11, 40, kPkFrameDouble, 1, nullptr), 0);
  EXPECT_EQ(store.calls, 1) << "the store was asked before the window was placed";
  // Closing saves the place the window has by then, so the move to 3, 5 is what must be kept, not
  // the centred place it opened at.
  PkWindowPlace(&w, 3, 5);
  PkWindowClose(&w);
  ASSERT_EQ(store.kept.size(), 1u);
  const PkWinPosState& s = store.kept.begin()->second;
  EXPECT_STREQ(s.name, "Calculator");
  EXPECT_EQ(s.kind, kPkWinPosPlace);
  EXPECT_EQ(s.top, 3);
  EXPECT_EQ(s.left, 5);
  EXPECT_EQ(s.rows, 11);
  EXPECT_EQ(s.columns, 40);

  int top = -1, left = -1;
  ASSERT_EQ(PkWindowOpenKept(&w, "Calculator", 11, 40, kPkFrameDouble, 1, nullptr), 0);
  Where(&w, &top, &left);
  EXPECT_EQ(top, 3);
  EXPECT_EQ(left, 5);
  PkWindowClose(&w);

  // Another window and another station have places of their own.
  PkWindowBlock other{};
  ASSERT_EQ(PkWindowOpenKept(&other, "Notes", 5, 20, kPkFrameSingle, 0, nullptr), 0);
  Where(&other, &top, &left);
  EXPECT_EQ(top, 10);
  EXPECT_EQ(left, 30);
  PkWindowClose(&other);
  // Only the station part of the key changes, so the same map now misses; switching back finds the
  // old entry.
  store.UseStation("ST2");
  EXPECT_FALSE(PkWinPosLoad("Calculator", &top, &left));
  store.UseStation("ST1");
  EXPECT_TRUE(PkWinPosLoad("Calculator", &top, &left));
  EXPECT_EQ(top, 3);
  CVorWinPosition::SetObject(nullptr);
}

TEST(WindowPositions, APlaceOffTheScreenIsMovedOntoIt) {
  MemoryStore store;
  // Saves a place without any window open: from row 24, column 79, a window of 11 by 40 would run
  // off the screen.
  ASSERT_TRUE(PkWinPosSave("Calculator", 24, 79, 11, 40));
  PkWindowBlock w{};
  ASSERT_EQ(PkWindowOpenKept(&w, "Calculator", 11, 40, kPkFrameDouble, 1, nullptr), 0);
  int top = -1, left = -1;
  Where(&w, &top, &left);
  // The window's last row is top + 11 - 1, which puts it exactly on kPkLastWindowRow.
  EXPECT_EQ(top, kPkLastWindowRow + 1 - 11);  // clear of the key bar and the status line
  EXPECT_EQ(left, kPkScreenColumns - 40);
  store.failSaves = true;  // a store that cannot write leaves the window to close as usual
  EXPECT_EQ(PkWindowClose(&w), 0);
  CVorWinPosition::SetObject(nullptr);
}

TEST(WindowPositions, AStoreGoneIsNoLongerAsked) {
  {
    MemoryStore store;
    EXPECT_EQ(CVorWinPosition::GetObject(), &store);
  }
  EXPECT_EQ(CVorWinPosition::GetObject(), nullptr) << "the destructor unregisters the object";
  MemoryStore first;
  {
    MemoryStore second;  // registers itself over the first
    // Hands the registration back before second is destroyed, so its destructor finds another
    // object registered and must leave it in place.
    CVorWinPosition::SetObject(&first);
  }
  EXPECT_EQ(CVorWinPosition::GetObject(), &first) << "only the registered object unregisters";
  CVorWinPosition::SetObject(nullptr);
}

}  // namespace winpostest
