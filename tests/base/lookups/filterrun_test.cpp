// Lists with filter columns, lists on hand-built columns and the percent
// pair, over a real product file: the products typed on their screen in a
// company made by File > New.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "core/datafiletable.h"
#include "core/screenkeys.h"
#include "lookups/lookup.h"
#include "lookupfolder.h"
#include "records/product_record.h"
#include "screens.h"

namespace filterruntest {

// Runs the lookup list by key scripts over five products, A1, B1, B2, C1 and D1, of which B1 and
// C1 are active. The fixture types the products, then ties columns, data block and work area into
// one TagLookUp that the tests hand to the filtered, no-dictionary and percent calls. The chosen
// row comes back in record_, the screens shown are kept by recorder_, and Current() asks the file
// itself where it stands.
constexpr int kLength = sizeof(TagProduct);
constexpr int kDesc = offsetof(TagProduct, description), kStatus = offsetof(TagProduct, activeFlag);

// A stored code without the blanks that pad it.
std::string Trimmed(const char* code) {
  // For a code of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
  // is empty.
  std::string c(code);
  return c.substr(0, c.find_last_not_of(' ') + 1);
}

TagLookUpField Column(const char* heading, const char* format, int type, int offset) {
  TagLookUpField f{};
  std::snprintf(f.heading, sizeof f.heading, "%s", heading);
  std::snprintf(f.format, sizeof f.format, "%s", format);
  f.type = type;
  f.offset = offset;
  return f;
}

class FilterRunTest : public lookuptest::NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before typing products.
    if (HasFatalFailure()) return;
    const std::pair<const char*, char> rows[] = {{"A1", 'I'}, {"B1", 'A'}, {"B2", 'I'}, {"C1", 'A'}, {"D1", 'I'}};
    for (auto [code, status] : rows) {
      // The code doubles as the description, so a list row shows it twice.
      std::vector<mastertyped::Typed> fields = {{kProdFieldDescription, code}};
      if (status == 'I') fields.push_back({kProdFieldInactive, "Y"});
      ASSERT_EQ(mastertyped::Product(code, fields).activeFlag, status) << code;
    }
    columns_[0] = Column("Code", "%-14s", 2, 0);
    columns_[1] = Column("Desc", "%-20s", 2, kDesc);
    data_.fileNumber = kProductFile;
    data_.dataLength = kLength;
    data_.handle = Open(kProductFile);
    data_.record = record_;
    lookup_.title = "Filter";
    lookup_.prompt = "Search:";
    lookup_.rows = 10;
    lookup_.width = 40;
    lookup_.startMode = kFdStartFirst;
    // No column count is passed along; the third entry of columns_ stays zeroed after the two that
    // are filled.
    lookup_.fields = columns_;
    lookup_.data = &data_;
    lookup_.work = work_;
  }
  int RunFiltered(const std::string& script) {
    recorder_ = std::make_unique<ScreenRecorder>(script);
    filter_[0] = Column("Status", "C", 1, kStatus);
    // The filter value goes in as a pointer, one for each filter column: values[0] belongs to
    // filter_[0], the status byte.
    static char active = 'A';
    void* values[1] = {&active};
    return LookupFilterRun(&lookup_, filter_, values);
  }
  // The code sits at offset 0 of the record, so the buffer can be read as a string from its start.
  std::string Chosen() const { return Trimmed(reinterpret_cast<const char*>(record_)); }
  // Takes the position from the file and reads that record again, so the answer does not rest on
  // what the list left in record_.
  std::string Current() {
    uint32_t at = 0;
    TagProduct p{};
    if (NxPosition(nx::kOpGetPosition, Open(kProductFile), &at) != 0 ||
        NxRead(nx::kOpGetDirect, Open(kProductFile), &at, &p, sizeof p) != 0)
      return "<none>";
    return Trimmed(p.code);
  }

  TagLookUpField columns_[3] = {};
  TagLookUpField filter_[2] = {};
  LookupDataBlock data_{};
  TagLookUp lookup_{};
  uint8_t work_[kLookupWorkSize] = {};
  uint8_t record_[kLength] = {};
  std::unique_ptr<ScreenRecorder> recorder_;
};

TEST_F(FilterRunTest, RowsThatDifferFromTheFilterAreNeverShown) {
  ASSERT_TRUE(RunFiltered("Enter"));
  EXPECT_EQ(Chosen(), "B1") << "the first row is held to the filter too";
  const std::string first = recorder_->Seen().at(0);
  EXPECT_NE(first.find("B1"), std::string::npos) << first;
  EXPECT_NE(first.find("C1"), std::string::npos);
  for (const char* hidden : {"A1", "B2", "D1"}) EXPECT_EQ(first.find(hidden), std::string::npos) << hidden;

  ASSERT_TRUE(RunFiltered("End Enter"));
  EXPECT_EQ(Chosen(), "C1") << "the last matching row";
  ASSERT_TRUE(RunFiltered("Down Down Down Enter"));
  EXPECT_EQ(Chosen(), "C1") << "past the last matching row the list stays on it";
  // B2 exists but is inactive, so the search moves on to C1.
  ASSERT_TRUE(RunFiltered("\"B2\" Enter"));
  EXPECT_EQ(Chosen(), "C1") << "a search lands on the next matching row";
  const std::string searched = recorder_->Seen().back();
  // Looks for the code twice, with the column padding between, which is a list row; a single B2
  // could also be the typed search text.
  EXPECT_EQ(searched.find("B2             B2"), std::string::npos) << searched;
}

TEST_F(FilterRunTest, WithoutFilterArgumentsEveryRowShows) {
  recorder_ = std::make_unique<ScreenRecorder>("Enter");
  ASSERT_TRUE(LookupFilterRun(&lookup_, nullptr, nullptr));
  EXPECT_EQ(Chosen(), "A1");
}

TEST_F(FilterRunTest, NoDictListShowsTheHandBuiltColumns) {
  recorder_ = std::make_unique<ScreenRecorder>("Down Enter");
  ASSERT_TRUE(LookupNoDictRun(&lookup_));
  EXPECT_EQ(Chosen(), "B1");
  const std::string first = recorder_->Seen().at(0);
  EXPECT_NE(first.find("Code"), std::string::npos) << first;
  EXPECT_NE(first.find("Desc"), std::string::npos);
}

TEST_F(FilterRunTest, PercentPairOverTheRecordCount) {
  NxSetDefaults(data_.handle, 0, -1);
  struct Case {
    int percent;
    const char* code;
    int back;
  };
  // With five rows the percentages fit (row - 1) / 4: B2 is the third row, so 2 / 4 gives 50, and
  // C1 gives 75. Values outside 0 to 100 end on the first or last row and read back as 0 or 100.
  const Case cases[] = {{0, "A1", 0}, {50, "B2", 50}, {75, "C1", 75}, {100, "D1", 100}, {250, "D1", 100}, {-5, "A1", 0}};
  for (auto [percent, code, back] : cases) {
    // The seek takes its percentage from the operation field of the data block.
    data_.operation = percent;
    ASSERT_EQ(LookupSeekPercRelative(&lookup_), 0) << percent;
    EXPECT_EQ(Chosen(), code) << percent;
    EXPECT_EQ(LookupGetPercRelative(&lookup_), back) << percent;
    EXPECT_EQ(Current(), code) << "the file stays on its row";
  }
  data_.handle = 0;
  EXPECT_EQ(LookupGetPercRelative(&lookup_), -1);
}

}  // namespace filterruntest
