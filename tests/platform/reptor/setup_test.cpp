// The set-up store and the colour palette.
#include "nexdb/nexdb.h"
#include "peer.h"
#include "rptest.h"

using namespace rp;
using namespace rptest;

namespace {

// Everything outside the two key fields is zero, so the result serves both as the key for a read
// and as the start of a record to store.
TagRepSetup Named(const std::string& station, const std::string& report) {
  TagRepSetup s{};
  Copy(s.stationId, sizeof s.stationId, station);
  Copy(s.reportName, sizeof s.reportName, report);
  return s;
}

// A set-up with every byte outside the key chosen, so that any byte lost or
// moved shows.
TagRepSetup Distinct() {
  TagRepSetup s = Named("DEFAULT", "Generic Report");
  uint8_t* b = reinterpret_cast<uint8_t*>(&s);
  // Starts at byte 67, just behind the two key fields. Byte 67 becomes 67 * 7 + 3 = 472, which is
  // 216 in eight bits; neighbouring bytes differ, so a shift by one shows up.
  for (size_t i = 16 + 51; i < sizeof s; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  // Set after the pattern, which would otherwise overwrite these fields.
  Copy(s.printer, sizeof s.printer, "Office Laser");
  s.margins[kRpMarginTop] = 100;
  s.copies = 2;
  return s;
}

TEST(Setup, ASetupWrittenByOneProcessReadsBackByteForByteInAnother) {
  Scratch base;
  const std::string folder = base.path();
  Peer writer([folder](Peer&) {
    TagRepSetup s = Distinct();
    PEER_CHECK(ReportSetupUpdate(&s, folder.c_str()) == 1);
    TagRepSetup other = Named("STATION2", "Generic Report");
    ReportSetupDefaults(&other);
    other.copies = 5;
    PEER_CHECK(ReportSetupUpdate(&other, folder.c_str()) == 1);
    return 0;
  });
  // Waits until both updates are done; reading earlier could find the store half filled.
  ASSERT_EQ(writer.Join(), 0);
  TagRepSetup read = Named("DEFAULT", "Generic Report");
  ASSERT_EQ(ReportSetupRead(&read, folder.c_str()), 1);
  // Distinct gives the same bytes on each call, so the expected record is built afresh here and
  // need not come from the writer.
  TagRepSetup expected = Distinct();
  EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0);
  TagRepSetup second = Named("station2  ", "Generic Report");
  ASSERT_EQ(ReportSetupRead(&second, folder.c_str()), 1);
  EXPECT_EQ(second.copies, 5) << "station ids match without regard to case and trailing blanks";
  EXPECT_EQ(NxExists((folder + "/" + kRpSetupFile).c_str()), nx::kOk) << "the store is a record-manager file";
}

TEST(Setup, AnUpdateReplacesTheStoredRecord) {
  Scratch base;
  TagRepSetup s = Distinct();
  ASSERT_EQ(ReportSetupUpdate(&s, base.path().c_str()), 1);
  // Differs from the 2 that Distinct sets, so a read that still finds the first record fails.
  s.copies = 9;
  ASSERT_EQ(ReportSetupUpdate(&s, base.path().c_str()), 1);
  TagRepSetup read = Named("DEFAULT", "Generic Report");
  ASSERT_EQ(ReportSetupRead(&read, base.path().c_str()), 1);
  EXPECT_EQ(read.copies, 9);
}

TEST(Setup, AnUnknownPairReadsTheDefaults) {
  Scratch base;
  // The pair is read twice: first with no store at all, then with a store that holds only another
  // report.
  TagRepSetup read = Named("DEFAULT", "Never Stored");
  ASSERT_EQ(ReportSetupRead(&read, base.path().c_str()), 1) << "a missing store reads as the defaults";
  TagRepSetup stored = Distinct();
  ASSERT_EQ(ReportSetupUpdate(&stored, base.path().c_str()), 1);
  // The first read has filled the record, so it is reset; otherwise old defaults could pass for
  // the result of the second read.
  read = Named("DEFAULT", "Never Stored");
  ASSERT_EQ(ReportSetupRead(&read, base.path().c_str()), 1);
  EXPECT_STREQ(read.reportName, "Never Stored");
  EXPECT_STREQ(read.stationId, "DEFAULT");
  EXPECT_EQ(read.paperCode, kRpPaperLetter);
  EXPECT_EQ(read.copies, 1);
  EXPECT_EQ(read.orientation, 1);
  for (int32_t m : read.margins) EXPECT_EQ(m, 0);
  for (const TagRepSetupFont& f : read.fonts) {
    EXPECT_STREQ(f.face, "DejaVu Sans Mono");
    EXPECT_GT(f.size, 0);
  }
  // A set-up for this very pair has just been stored, and still it does not count as a custom
  // layout.
  EXPECT_EQ(ReportCustomLayoutExist("DEFAULT", "Generic Report", base.path().c_str()), 0);
}

TEST(Setup, PaletteColoursAreRgbValues) {
  // Indexes from -1 to 15 are valid, and both -1 and 0 give black. Outside that range the result
  // is -1, which no colour can equal because colours fill only the low three bytes.
  EXPECT_EQ(VorRepGetRGBColor(-1), 0);
  EXPECT_EQ(VorRepGetRGBColor(0), 0);
  EXPECT_EQ(VorRepGetRGBColor(4), 0x000080) << "red in the low byte";
  EXPECT_EQ(VorRepGetRGBColor(1), 0x800000) << "blue in the third";
  EXPECT_EQ(VorRepGetRGBColor(14), 0x00FFFF);
  EXPECT_EQ(VorRepGetRGBColor(15), 0xFFFFFF);
  EXPECT_EQ(VorRepGetRGBColor(16), -1);
  EXPECT_EQ(VorRepGetRGBColor(-2), -1);
}

}  // namespace
