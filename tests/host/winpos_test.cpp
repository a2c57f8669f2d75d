// Windows reopen where they stood, per station: the program keeps their
// places in ZORWPOS.DB in its base folder. The run-time has no key that moves
// a window, so a place another session kept is written into the store here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/winpos_record.h"
#include "run.h"

namespace winpostest {

constexpr char kStation[] = "DEFAULT       ";  // a company that does not ask for stations
constexpr char kOther[] = "FRONT         ";
constexpr char kFrame[] = "\xE2\x95\x94";  // the calculator's top left corner, UTF-8

class WindowPlaces : public hostprog::CompanyTest {
 protected:
  WindowPlaces() : CompanyTest("winpos") {}

  std::string Store() const { return prog_ + "/ZOR4BASE/ZORWPOS.DB"; }
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }

  std::vector<TagWinPos> Records() {
    std::vector<TagWinPos> out;
    FileHandle h;
    if (h.OpenPath(Store().c_str()) != 0) return out;
    char key[nx::kMaxKeyLength + 1] = {};
    TagWinPos r{};
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, &r, sizeof r); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), key, &r, sizeof r))
      out.push_back(r);
    return out;
  }
  static const TagWinPos* Find(const std::vector<TagWinPos>& all, const char* station, const char* name) {
    for (const TagWinPos& r : all)
      if (std::strcmp(r.station, station) == 0 && std::strcmp(r.state.name, name) == 0) return &r;
    return nullptr;
  }
  // Writes the place of a window for a station, as a session that had moved
  // it would have kept it.
  void Keep(const char* station, const char* name, int top, int left) {
    TagWinPos r{};
    std::snprintf(r.station, sizeof r.station, "%s", station);
    std::snprintf(r.state.name, sizeof r.state.name, "%s", name);
    r.state.kind = kPkWinPosPlace;
    r.state.top = static_cast<int16_t>(top);
    r.state.left = static_cast<int16_t>(left);
    r.state.rows = 11;
    r.state.columns = 38;
    FileHandle h;
    ASSERT_EQ(h.OpenPath(Store().c_str()), 0);
    TagWinPos old{};
    TagWinPos key = r;
    int st = NxRead(nx::kOpGetEqual, h.get(), &key, &old, sizeof old);
    EXPECT_EQ(NxWrite(st == 0 ? nx::kOpUpdate : nx::kOpInsert, h.get(), &r, &r, sizeof r), 0);
  }
  // The screen's row, as the program printed it.
  static std::string Row(const std::string& screen, int row) {
    std::istringstream in(screen);
    std::string line;
    for (int i = 0; i <= row && std::getline(in, line); ++i) {
    }
    return line;
  }
  // Whether the calculator's frame starts at row, column (the desktop's
  // shade cells before it are three bytes each in UTF-8).
  static bool CalculatorAt(const std::string& screen, int row, int column) {
    std::string shade;
    for (int i = 0; i < column; ++i) shade += "\xE2\x96\x92";
    return Row(screen, row).rfind(shade + kFrame, 0) == 0;
  }
};

TEST_F(WindowPlaces, AWindowReopensWhereItStoodOnItsStation) {
  ASSERT_FALSE(std::filesystem::exists(Store()));
  // First run: the calculator stands centred and its place is kept when it
  // closes, for this station.
  testrun::Result first = Keys("Shift+F2 Esc");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::vector<TagWinPos> kept = Records();
  ASSERT_EQ(kept.size(), 1u);
  const TagWinPos* mine = Find(kept, kStation, "Calculator");
  ASSERT_NE(mine, nullptr) << kept[0].station << "/" << kept[0].state.name;
  EXPECT_EQ(mine->state.kind, kPkWinPosPlace);
  EXPECT_EQ(mine->state.top, 7);
  EXPECT_EQ(mine->state.left, 21);
  EXPECT_EQ(mine->state.rows, 11);
  EXPECT_EQ(mine->state.columns, 38);

  // The window stood elsewhere on this station, and elsewhere again on
  // another: the next run opens it where this station left it.
  Keep(kStation, "Calculator", 2, 5);
  Keep(kOther, "Calculator", 12, 40);
  testrun::Result second = Keys("Shift+F2");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(CalculatorAt(second.out, 2, 5)) << second.out;
  kept = Records();
  ASSERT_EQ(kept.size(), 2u) << "one record per station and window";
  ASSERT_NE(Find(kept, kStation, "Calculator"), nullptr);
  EXPECT_EQ(Find(kept, kStation, "Calculator")->state.top, 2);
  EXPECT_EQ(Find(kept, kStation, "Calculator")->state.left, 5);
  ASSERT_NE(Find(kept, kOther, "Calculator"), nullptr);
  EXPECT_EQ(Find(kept, kOther, "Calculator")->state.top, 12) << "another station's place is its own";
  EXPECT_EQ(Find(kept, kOther, "Calculator")->state.left, 40);

  // Only the other station knows a place: this one's window stands centred.
  FileHandle h;
  ASSERT_EQ(h.OpenPath(Store().c_str()), 0);
  TagWinPos key{};
  std::memcpy(key.station, kStation, sizeof kStation);
  std::snprintf(key.state.name, sizeof key.state.name, "Calculator");
  key.state.kind = kPkWinPosPlace;
  TagWinPos found{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), &key, &found, sizeof found), 0);
  ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, nullptr, 0), 0);
  h.Close();
  testrun::Result third = Keys("Shift+F2");
  ASSERT_EQ(third.exitCode, 0) << third.err;
  EXPECT_TRUE(CalculatorAt(third.out, 7, 21)) << third.out;
}

TEST_F(WindowPlaces, AStationNamedAtLaunchIsTheSessionsAlthoughTheCompanyAsksNoIds) {
  auto run = [&](const std::string& script) {
    return testrun::Run({Vantrel(), "--station", "front", "--keys", script, company_});
  };
  // An id not known yet is offered to be added ("Add Id" first).
  testrun::Result first = run("Enter Shift+F2 Esc");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("Station: FRONT"), std::string::npos) << first.out;
  std::vector<TagWinPos> kept = Records();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(Find(kept, kOther, "Calculator"), nullptr) << kept[0].station;

  // Known now: no question, and the window stands where this station left it.
  Keep(kOther, "Calculator", 12, 40);
  Keep(kStation, "Calculator", 2, 5);
  testrun::Result second = run("Shift+F2");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out.find("does not exist"), std::string::npos) << second.out;
  // The calculator's key bar stands where the station shows at the menus.
  EXPECT_NE(run("").out.find("Station: FRONT"), std::string::npos);
  EXPECT_TRUE(CalculatorAt(second.out, 12, 40)) << second.out;

  // Without the option the session is the default station's, as before.
  testrun::Result plain = Keys("Shift+F2");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_NE(plain.out.find("Station: DEFAULT"), std::string::npos) << plain.out;
  EXPECT_TRUE(CalculatorAt(plain.out, 2, 5)) << plain.out;
}

}  // namespace winpostest
