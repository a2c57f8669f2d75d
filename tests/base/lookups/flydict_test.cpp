// The column list over the built column dictionary, and the report header
// list over a ZORREPH of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "basefiles.h"
#include "core/dictionary.h"
#include "lookups/flydict.h"
#include "usersfolder.h"

namespace flydicttest {

// Checks the column list of one table, the reader beneath it and the report header list, each with
// its own file handle. Columns opens the dictionary read-only on key path 1, and its TearDown
// expects that path again, so a list or a test that changes the path must restore it. The reader
// is also called directly, without a screen, to see its status at both ends of a table.
// ReportHeaders creates and fills its own file and looks at where the handle stands after a run.
class Columns : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    ASSERT_EQ(h_.Open(kFileDictionary, nx::kModeReadOnly), 0);
    ASSERT_EQ(NxSetDefaults(h_.get(), 1, -1), 0);
  }
  void TearDown() override {
    // The path is asked for before Close, while the handle is still valid; -1 makes a query that
    // sets nothing fail the check.
    int16_t path = -1, lock = -1;
    NxGetDefaults(h_.get(), &path, &lock);
    EXPECT_EQ(path, 1) << "the key path is put back";
    h_.Close();
    Company::TearDown();
  }
  // The field name of the entry chosen, trimmed; "-" when none was.
  std::string Choose(const char* table, const char* start, const std::string& keys) {
    recorder_ = std::make_unique<ScreenRecorder>(keys);
    TagDictRecord entry{};
    if (!FlyDictColumns(table, start, h_.get(), &entry, 4, 10, 8, 60)) return "-";
    // Table names are stored padded with blanks to 12 characters, so "STN" is compared with nine
    // blanks after it. The length is given because the field need not end in a zero byte.
    EXPECT_EQ(std::string(entry.tableName, 12), std::string(table) + std::string(12 - std::strlen(table), ' '));
    std::string name(entry.fieldName, sizeof entry.fieldName);
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
  FileHandle h_;
  std::unique_ptr<ScreenRecorder> recorder_;
};

// The stations' table: PATH1, PATH2, PRINTER1, PRINTER2, PRINTER3,
// STATIONID in the order of key 4.
TEST_F(Columns, StartFieldAndTheEndsOfTheTable) {
  struct Case {
    const char* start;
    const char* keys;
    const char* chosen;
  };
  // Each case gives the start field, the keys pressed and the field expected, with "-" for a list
  // that was left.
  const Case cases[] = {
      {nullptr, "Enter", "PATH1"},
      {"PRINTER2", "Enter", "PRINTER2"},
      {"PRINTER9", "Enter", "PATH1"},  // not in the table: its first field, not the next one
      {"NOSUCH", "Enter", "PATH1"},
      {"ZZZZ", "Enter", "PATH1"},
      {"   ", "Enter", "PATH1"},
      {"STATIONID", "Down Down Enter", "STATIONID"},  // past the last field: stays
      {nullptr, "End Down Enter", "STATIONID"},
      {nullptr, "Up Enter", "PATH1"},
      {"PATH1", "Up Up Enter", "PATH1"},
      {nullptr, "Esc", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start ? c.start : "null") + ": " + c.keys);
    EXPECT_EQ(Choose("STN", c.start, c.keys), c.chosen);
  }
  // recorder_ now holds only the last case, so this is the opening screen of a list without a
  // start field.
  const std::string& first = recorder_->Seen().at(0);
  EXPECT_NE(first.find("Column LookUp"), std::string::npos) << first;
  EXPECT_NE(first.find("PRINTER3"), std::string::npos) << first;
  EXPECT_EQ(first.find("USERID"), std::string::npos) << "only the table's fields\n" << first;
  EXPECT_TRUE(corefiles::Reports().empty());
}

// The reader on its own: each case runs operations in turn and gives the
// status and the field in the record buffer after each.
TEST_F(Columns, ColumnReaderKeepsToTheTable) {
  struct Step {
    int32_t op;
    int status;
    const char* field;
  };
  struct Case {
    const char* table;
    std::vector<Step> steps;
  };
  // Status 9 means there is no further row in the table, and the buffer then still holds the last
  // row read. For the first case: PATH1, on to PATH2, back to PATH1, then one more step back gives
  // 9 with PATH1 unchanged.
  const Case cases[] = {
      {"STN         ", {{kFdOpFirst, 0, "PATH1"}, {kFdOpNext, 0, "PATH2"}, {kFdOpPrevious, 0, "PATH1"},
                          {kFdOpPrevious, 9, "PATH1"}}},
      {"STN         ", {{kFdOpLast, 0, "STATIONID"}, {kFdOpNext, 9, "STATIONID"}, {kFdOpPrevious, 0, "PRINTER3"}}},
      {"WUNI        ", {{kFdOpLast, 0, "FACTOR"}, {kFdOpNext, 9, "FACTOR"}, {kFdOpFirst, 0, "CODE"}}},
      {"NOSUCH      ", {{kFdOpFirst, 9, nullptr}, {kFdOpLast, 9, nullptr}}},
      {"STN         ", {{kFdOpFirst, 0, "PATH1"}, {-3, 0, "PATH1"}}},  // no read
  };
  // The reader is called without the list around it, so the test itself sets the key path it reads
  // by.
  ASSERT_EQ(NxSetDefaults(h_.get(), kDictKeyListGroup, -1), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TagLookUp lookup{};
    LookupDataBlock data{};
    TagDictRecord row{};
    // The name is copied at its full padded width, so the table names in the cases carry their
    // blanks; the extra byte ends the string.
    char table[kDictTableNameSize + 1] = {};
    std::memcpy(table, c.table, kDictTableNameSize);
    data.handle = h_.get();
    data.dataLength = kDictRecordSize;
    data.record = &row;
    lookup.data = &data;
    lookup.routineData = table;
    // The steps of a case share one lookup and one row buffer, so each goes on from where the one
    // before stopped.
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.op);
      data.operation = step.op;
      EXPECT_EQ(FlyDictColumnRead(&lookup), step.status);
      // A null field means nothing was read for this table, so the buffer has no field to compare.
      if (!step.field) continue;
      std::string name(row.fieldName, sizeof row.fieldName);
      EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), step.field);
    }
  }
  // Back to path 1, which TearDown checks.
  ASSERT_EQ(NxSetDefaults(h_.get(), 1, -1), 0);
}

class ReportHeaders : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    ASSERT_EQ(FileCreate(kReportHeaderFile, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(h_.Open(kReportHeaderFile, nx::kModeNormal), 0);
    // Stays raw: report definitions are saved by the report writer, no screen of this library.
    for (const char* code : {"ALPHA", "BRAVO", "CHARLIE"}) {
      uint8_t rec[kReportHeaderRecordSize] = {};
      // The code starts the record; at most 14 characters and a zero byte are written, and the
      // rest of the record stays zero.
      std::snprintf(reinterpret_cast<char*>(rec), 15, "%s", code);
      ASSERT_EQ(NxWrite(nx::kOpInsert, h_.get(), nullptr, rec, sizeof rec), 0);
    }
  }
  void TearDown() override {
    h_.Close();
    Company::TearDown();
  }
  // Reads by whatever key path the handle is on. The key is zero-filled after the code, as the
  // records are.
  void StandOn(const char* code) {
    uint8_t rec[kReportHeaderRecordSize];
    char key[nx::kMaxKeyLength + 1] = {};
    std::snprintf(key, sizeof key, "%s", code);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h_.get(), key, rec, sizeof rec), 0);
  }
  std::string Current() {
    uint32_t at = 0;
    if (NxPosition(nx::kOpGetPosition, h_.get(), &at) != 0) return "<none>";
    uint8_t rec[kReportHeaderRecordSize] = {};
    if (NxRead(nx::kOpGetDirect, h_.get(), &at, rec, sizeof rec) != 0) return "<bad>";
    return reinterpret_cast<char*>(rec);
  }
  int Run(const char* start, int keep, const std::string& keys) {
    recorder_ = std::make_unique<ScreenRecorder>(keys);
    // Cleared before each run, so after Esc an empty out_ shows that nothing was copied.
    std::memset(out_, 0, sizeof out_);
    return FlyReportHeaders(start, keep, h_.get(), out_, 4, 10, 8, 40);
  }
  FileHandle h_;
  uint8_t out_[kReportHeaderRecordSize] = {};
  std::unique_ptr<ScreenRecorder> recorder_;
};

TEST_F(ReportHeaders, WhereTheFileStandsAfterwards) {
  struct Case {
    const char* start;
    int keep;
    const char* keys;
    int result;
    const char* chosen;
    const char* standsOn;
  };
  // Each case starts with the file on CHARLIE. "B" opens on BRAVO, the first code at or after it,
  // and "ZED" is past them all and opens on the last. Without a start the list opens on ALPHA even
  // with keep position, which is why one Down reaches BRAVO.
  const Case cases[] = {
      {"B", 0, "Enter", 1, "BRAVO", "BRAVO"},
      {nullptr, 0, "Enter", 1, "ALPHA", "ALPHA"},
      {nullptr, 1, "Down Enter", 1, "BRAVO", "BRAVO"},    // a choice wins over keep position
      {nullptr, 1, "Down Esc", 0, "", "CHARLIE"},         // kept
      {"ZED", 0, "Enter", 1, "CHARLIE", "CHARLIE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start ? c.start : "null") + ": " + c.keys);
    // Repeated for each case because a choice in the case before moves the file.
    StandOn("CHARLIE");
    EXPECT_EQ(Run(c.start, c.keep, c.keys), c.result);
    EXPECT_STREQ(reinterpret_cast<char*>(out_), c.chosen);
    EXPECT_EQ(Current(), c.standsOn);
  }
  EXPECT_TRUE(recorder_->Saw("Report Definitions"));
  EXPECT_TRUE(corefiles::Reports().empty());
}

}  // namespace flydicttest
