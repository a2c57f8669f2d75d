// The workstation list over a station file of the test's own, with the
// printers of a settings store of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "basefiles.h"
#include "core/filehandle.h"
#include "lookups/flystations.h"
#include "records/station_record.h"
#include "regstash/regstash.h"
#include "settings/stationprinter.h"
#include "usersfolder.h"

namespace flystationstest {

// Builds a raw record with its id space-padded to 14 characters, the form the tests compare
// against. The non-zero values in flag1, value1, block1 and colors are markers: a test that finds
// them intact knows the list changed only the printer name.
StationRecord Station(const char* id, const char* printer) {
  StationRecord s{};
  std::snprintf(s.id, sizeof s.id, "%-14s", id);
  std::snprintf(s.printers[0].name, sizeof s.printers[0].name, "%s", printer);
  s.printers[0].flag1 = 'Y';
  s.printers[0].value1 = 66;
  s.printers[0].block1[0] = 7;
  s.colors[0] = 23;
  return s;
}

// Each test gets four stations, inserted in id order, in a base folder of its own. Every record
// carries the printer name FILEPRN, but only OFFICE has an entry in the settings store, so a name
// on screen tells which source it came from. SHOP is the current station.
class Stations : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    base_ = dir_ + "/base";
    std::filesystem::create_directory(base_);
    basefiles::CopyResources(base_);
    basefiles::Create(kStationFile, base_);
    // Stays raw: other stations' records, with the printer settings their own set-up wrote.
    for (const char* id : {"DEFAULT", "OFFICE", "SHOP", "WAREHOUSE"}) {
      const StationRecord s = Station(id, "FILEPRN");
      basefiles::Insert(File(), &s, sizeof s);
    }
    // From here the program looks for its base files in the test's folder, where the station file
    // is already filled.
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), base_.c_str()), 0);
    RsStoreSet((dir_ + "/" + kRsStoreName).c_str());
    ASSERT_EQ(RsValueSet("Printers\\OFFICE - 1", "Name", "Laser 5"), 0);
    PkTextPadCopy(SharedStateGet()->stationId, "SHOP", 14);
  }
  void TearDown() override {
    // The store file lies inside the test's folder, so it is let go before the base class tears
    // down.
    RsStoreSet(nullptr);
    Company::TearDown();
  }
  std::string File() const { return base_ + "/ZORSTN.DB"; }
  // Passes handle 0, so the list opens the station file itself. The recorder stays in a member so
  // that a test can inspect screens and messages afterwards, and chosen_ is cleared so that no
  // earlier choice can pass for a new one.
  int Run(const std::string& script, const char* start = nullptr) {
    recorder_ = std::make_unique<ScreenRecorder>(script);
    chosen_ = StationRecord{};
    return FlyStations(start, 0, &chosen_, 4, 10, 8, 50);
  }
  // Reads the ids from the file itself, 14 characters each with a bar behind, so a deletion is
  // checked on disk and not on the screen.
  std::string Ids() {
    std::string ids;
    for (const std::string& r : basefiles::Records(File(), kStationRecordSize)) ids += std::string(r.c_str(), 14) + "|";
    return ids;
  }

  std::string base_;
  StationRecord chosen_{};
  std::unique_ptr<ScreenRecorder> recorder_;
};

TEST_F(Stations, RowsShowThePrinterOfTheSettingsStore) {
  ASSERT_EQ(Run("Down Enter"), 1);
  EXPECT_STREQ(chosen_.id, "OFFICE        ");
  EXPECT_STREQ(chosen_.printers[0].name, "Laser 5");
  const std::string& first = recorder_->Seen().at(0);
  EXPECT_NE(first.find("Workstations"), std::string::npos) << first;
  EXPECT_NE(first.find("Laser 5"), std::string::npos) << first;
  EXPECT_EQ(first.find("FILEPRN"), std::string::npos) << "a station without a store entry shows no printer\n" << first;
  const StationRecord on = Station("OFFICE", "");
  EXPECT_EQ(std::memcmp(chosen_.colors, on.colors, sizeof on.colors), 0);
  EXPECT_EQ(chosen_.printers[0].value1, 66);

  // Two steps down from DEFAULT is SHOP, whose record holds FILEPRN; the chosen copy comes back
  // with that name blanked.
  ASSERT_EQ(Run("Down Down Enter"), 1);
  EXPECT_STREQ(chosen_.printers[0].name, "") << "no entry: empty";
}

TEST_F(Stations, LongPrinterNameIsCutToTheNameField) {
  const std::string name(150, 'P');
  ASSERT_EQ(RsValueSet("Printers\\SHOP - 1", "Name", name.c_str()), 0);
  char got[200] = {};
  // The id is passed padded although the store key has it unpadded. The buffer of 200 has room for
  // all 150 characters, so the returned length is the getter's own limit and not the buffer's.
  EXPECT_EQ(StationPrinterNameGet("SHOP          ", got, sizeof got), kStationPrinterNameMax);
  ASSERT_EQ(Run("Enter", "SHOP"), 1);
  // Fourteen characters and the NUL are what the record's name keeps; a longer copy would run into
  // the settings checked next.
  EXPECT_EQ(std::string(chosen_.printers[0].name), std::string(14, 'P'));
  EXPECT_EQ(chosen_.printers[0].flag1, 'Y') << "the printer's settings behind its name stay";
  EXPECT_EQ(chosen_.printers[0].value1, 66);
  EXPECT_EQ(chosen_.printers[0].block1[0], 7);
}

TEST_F(Stations, DeleteSparesTheCurrentAndTheDefaultStation) {
  struct Case {
    const char* start;
    const char* keys;
    const char* left;
    bool refused;
  };
  // The cases share one file, so their order matters: OFFICE must survive the answer No before the
  // last case removes it.
  const Case cases[] = {
      {"SHOP", "F6 Enter Esc", "DEFAULT       |OFFICE        |SHOP          |WAREHOUSE     |", true},
      {"DEFAULT", "F6 Enter Esc", "DEFAULT       |OFFICE        |SHOP          |WAREHOUSE     |", true},
      {"OFFICE", "F6 Right Enter Esc", "DEFAULT       |OFFICE        |SHOP          |WAREHOUSE     |", false},  // No
      {"OFFICE", "F6 Enter Esc", "DEFAULT       |SHOP          |WAREHOUSE     |", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + ": " + c.keys);
    EXPECT_EQ(Run(c.keys, c.start), 0);
    EXPECT_EQ(Ids(), c.left);
    EXPECT_EQ(recorder_->SawMessage(1529), c.refused) << recorder_->All();
    // Message 1313 is the delete question: it appears for both answers on OFFICE, and not at all
    // when the station is refused.
    EXPECT_EQ(recorder_->SawMessage(1313), !c.refused);
  }
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(Stations, StartCodeStartsOnTheNextGreaterStation) {
  struct Case {
    const char* start;
    const char* chosen;
  };
  // No id starts with P, so the list moves on from OFFICE to SHOP. Blanks count as no start code,
  // and ZZZ, beyond the last id, falls back to the last station.
  const Case cases[] = {{"OFFICE", "OFFICE        "}, {"P", "SHOP          "}, {"   ", "DEFAULT       "},
                        {nullptr, "DEFAULT       "}, {"ZZZ", "WAREHOUSE     "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start ? c.start : "null");
    ASSERT_EQ(Run("Enter", c.start), 1);
    EXPECT_STREQ(chosen_.id, c.chosen);
  }
}

TEST_F(Stations, CallersHandleIsBorrowedAndAMissingFileReported) {
  FileHandle h;
  ASSERT_EQ(h.OpenPath(File().c_str()), 0);
  ScreenRecorder keys("End Enter");
  StationRecord out{};
  EXPECT_EQ(FlyStations(nullptr, h.get(), &out, 4, 10, 8, 50), 1);
  EXPECT_STREQ(out.id, "WAREHOUSE     ");
  StationRecord again{};
  char key[nx::kMaxKeyLength + 1] = {};
  // A read on the same handle succeeds only if the list left it open.
  EXPECT_EQ(NxRead(nx::kOpGetFirst, h.get(), key, &again, sizeof again), 0) << "still open";
  h.Close();

  ASSERT_EQ(NxDelete(File().c_str()), 0);
  EXPECT_EQ(Run("Enter"), 0);
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORSTN.DB"));
}

}  // namespace flystationstest
