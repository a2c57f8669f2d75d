// The pick-list dialog driven by key scripts: a list of its own over an
// array (rows only through its routines), and file lists through the
// standard routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/filehandle.h"
#include "core/screenkeys.h"
#include "lookupfolder.h"
#include "panelkit/panelkit.h"

using lookuptest::History;
using lookuptest::HistoryFolder;
using lookuptest::TranNumber;

namespace {

#pragma pack(push, 1)
// Runs the pick-list dialog from key scripts and checks the row chosen, the screen and the beeps.
// The first half gives it a list in memory: the dialog calls the routines in TagLookUp to read, to
// save or restore a place and to search, and they move an index and point the data block at an
// entry. The second half hands it a file handle, and the record lands in the caller's buffer. A
// routine bound to a key steers the dialog by its return value. The last test builds a temporary
// index.
struct Entry {
  char code[8];
  int32_t number;
};
#pragma pack(pop)

// A list of its own: the row index travels as the saved position (+1).
struct OwnList {
  std::vector<Entry> entries;
  // -1 stands before the first row, so a step forward gives row 0, and the position saved from it
  // is 0, for no row.
  int index = -1;
  int selects = 0;
  int32_t selectResult = 0;
  int32_t workSeen = 0;
  int32_t rowShownSeen = -1;
};

OwnList* Of(TagLookUp* lk) { return static_cast<OwnList*>(lk->routineData); }

// The dialog names the read in data->operation: 12 first, 13 last, 6 next, 7 previous. Past either
// end or on an empty list the result is 9 and the index is left alone, so the place held before
// survives. The record is a pointer into the vector, not a copy, and holds until the entries
// change.
int32_t OwnRead(TagLookUp* lk) {
  OwnList* o = Of(lk);
  const int n = int(o->entries.size());
  int i = o->index;
  switch (lk->data->operation) {
    case 12: i = 0; break;
    case 13: i = n - 1; break;
    case 6: i = i + 1; break;
    case 7: i = i - 1; break;
    default: return 1;
  }
  if (n == 0 || i < 0 || i >= n) return 9;
  o->index = i;
  lk->data->record = &o->entries[i];
  return 0;
}

// -3 saves the place and -1 goes back to it. Row 0 is saved as 1, so a saved 0 turns into -1 and
// is refused with 4, as is a row that has gone from the end of the list. Other operations are
// accepted and do nothing.
int32_t OwnPosition(TagLookUp* lk) {
  OwnList* o = Of(lk);
  switch (lk->data->operation) {
    case -3: lk->data->position1 = uint32_t(o->index + 1); return 0;
    case -1: {
      int i = int(lk->data->position1) - 1;
      if (i < 0 || i >= int(o->entries.size())) return 4;
      o->index = i;
      lk->data->record = &o->entries[i];
      return 0;
    }
    default: return 0;
  }
}

int32_t OwnSearch(TagLookUp* lk) {
  OwnList* o = Of(lk);
  for (int i = 0; i < int(o->entries.size()); ++i) {
    // The entries are in ascending order, so the first code not below the text is the match: K
    // stops at K-05, which sorts after a bare K. With no match the result is 9 and the index
    // stays.
    if (std::strncmp(o->entries[i].code, lk->data->keyBuffer, sizeof o->entries[i].code) >= 0) {
      o->index = i;
      lk->data->record = &o->entries[i];
      return 0;
    }
  }
  return 9;
}

int32_t CountingSelect(TagLookUp* lk) {
  ++Of(lk)->selects;
  return Of(lk)->selectResult;
}

int32_t DeleteCurrent(TagLookUp* lk) {
  OwnList* o = Of(lk);
  std::memcpy(&o->workSeen, lk->work, sizeof o->workSeen);
  o->rowShownSeen = lk->rowShown;
  // The index is not changed by the erase, so it now names the follower, and the -5 makes the
  // dialog load the list again.
  if (o->index >= 0 && o->index < int(o->entries.size())) o->entries.erase(o->entries.begin() + o->index);
  return -5;
}

int32_t TakeRow(TagLookUp* lk) {
  EXPECT_EQ(LookupSendMsg(lk, 13), 0);
  return 0;
}

int32_t JumpToM(TagLookUp* lk) {
  // The buffer is cleared first so that nothing of an earlier key stays behind the M; the -4 then
  // makes the list go to that key.
  std::memset(lk->data->keyBuffer, 0, sizeof lk->data->keyBuffer);
  std::strcpy(lk->data->keyBuffer, "M");
  return -4;
}

class OwnListRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 10; ++i) {
      Entry e{};
      // The letters go up by two, from A-00 and C-01 to S-09, with numbers 100 to 109, so a search
      // can also fall between two codes.
      std::snprintf(e.code, sizeof e.code, "%c-%02d", 'A' + i * 2, i);
      e.number = 100 + i;
      list_.entries.push_back(e);
    }
    std::strcpy(columns_[0].heading, "Code");
    std::strcpy(columns_[0].format, "%-7s");
    columns_[0].type = kLookText;
    std::strcpy(columns_[1].heading, "Number");
    std::strcpy(columns_[1].format, "%6ld");
    columns_[1].type = kLookLong;
    columns_[1].offset = 8;
    ScreenKeysInit(&keys_, kKeysDelete, 0);
    data_.dataLength = sizeof(Entry);
    lk_.top = 3;
    lk_.left = 10;
    lk_.rows = 3;
    lk_.width = 40;
    lk_.title = " Own List ";
    lk_.prompt = "Search:";
    lk_.startMode = 0x7700;
    lk_.routineData = &list_;
    lk_.readRecord = &OwnRead;
    lk_.rowPosition = &OwnPosition;
    lk_.readSearch = &OwnSearch;
    lk_.keys = &keys_;
    lk_.data = &data_;
    lk_.fields = columns_;
    lk_.work = work_;
  }
  const Entry* Chosen() const { return static_cast<const Entry*>(data_.record); }
  int32_t Work() const {
    int32_t w;
    std::memcpy(&w, work_, sizeof w);
    return w;
  }

  OwnList list_;
  TagLookUpField columns_[3] = {};
  PkKeyTable keys_{};
  LookupDataBlock data_{};
  uint8_t work_[kLookupWorkSize] = {};
  TagLookUp lk_{};
};

TEST_F(OwnListRun, KeysReachTheRowThatIsChosen) {
  // With three rows a page, PgDn twice goes from row 0 to row 6, number 106, and PgUp from row 9
  // comes to the same row. KZ finds M-06; the Backspace searches again for K and comes back to
  // K-05.
  struct Case {
    const char* script;
    int32_t number;
  } cases[] = {
      {"Enter", 100},
      {"Down*4 Up Enter", 103},     // scrolls past the three visible rows
      {"End Enter", 109},
      {"End Up*3 Enter", 106},      // scrolls back above the last page
      {"PgDn PgDn Enter", 106},
      {"End PgUp Enter", 106},
      {"Down*20 Enter", 109},       // stops on the last row
      {"End Ctrl+Home Enter", 100},
      {"\"K\" Enter", 105},         // typed search: first code >= "K"
      {"\"KZ\" Backspace Enter", 105},
      {"\"Z\" Enter", 109},         // beyond every code: the last row
      {"Down F10", 101},            // F10 takes the row like Enter
  };
  for (const Case& c : cases) {
    list_.index = -1;
    ScreenRecorder keys(c.script);
    EXPECT_EQ(LookupRun(&lk_), 1) << c.script;
    ASSERT_NE(Chosen(), nullptr);
    EXPECT_EQ(Chosen()->number, c.number) << c.script;
    EXPECT_EQ(keys.KeysLeft(), 0u) << c.script;
  }
}

TEST_F(OwnListRun, ShowsTitleHeadingsRowsAndSearchLine) {
  ScreenRecorder keys("\"G\" Esc");
  EXPECT_EQ(LookupRun(&lk_), 0);
  ASSERT_GE(keys.Waits(), 2u);
  const std::string& first = keys.Seen()[0];
  EXPECT_NE(first.find("Own List"), std::string::npos) << first;
  EXPECT_NE(first.find("Code    Number"), std::string::npos) << first;
  // A-00 is padded to the seven characters of its format, one blank parts the columns, and 100
  // stands right-aligned in six, which makes the seven blanks between them.
  EXPECT_NE(first.find("A-00       100"), std::string::npos) << first;
  EXPECT_NE(first.find("E-02"), std::string::npos);
  EXPECT_EQ(first.find("G-03"), std::string::npos) << "three rows shown";
  EXPECT_NE(first.find("Search:"), std::string::npos);
  EXPECT_NE(first.find("F6 Delete"), std::string::npos) << "the key bar";
  EXPECT_NE(keys.Seen()[1].find("Search: G"), std::string::npos) << keys.Seen()[1];
  EXPECT_NE(keys.Seen()[1].find("G-03"), std::string::npos);
  EXPECT_FALSE(PkScreenContains("Own List")) << "the window closes";
}

TEST_F(OwnListRun, EscLeavesWithNothingChosen) {
  ScreenRecorder keys("Down Esc");
  EXPECT_EQ(LookupRun(&lk_), 0);
  // 27 is the code of Esc, left in the work area as the key that ended the list.
  EXPECT_EQ(Work(), 27);
  EXPECT_EQ(lk_.rowShown, 0);
}

TEST_F(OwnListRun, SelectRoutineDecidesWhetherTheListEnds) {
  // The blocks below end one ScreenRecorder before the next one starts. The routine's 0 keeps the
  // list open, while 1 and -1 both end it with a result of 1.
  lk_.select = &CountingSelect;
  {
    list_.selectResult = 0;  // carries on
    ScreenRecorder keys("Enter Down Enter Esc");
    EXPECT_EQ(LookupRun(&lk_), 0);
    EXPECT_EQ(list_.selects, 2);
  }
  {
    list_.selects = 0;
    list_.selectResult = 1;  // takes the row
    ScreenRecorder keys("Down*2 Enter");
    EXPECT_EQ(LookupRun(&lk_), 1);
    EXPECT_EQ(list_.selects, 1);
    EXPECT_EQ(Chosen()->number, 102);
  }
  {
    list_.selectResult = -1;  // ends the list
    ScreenRecorder keys("Enter");
    EXPECT_EQ(LookupRun(&lk_), 1);
  }
}

TEST_F(OwnListRun, KeyRoutinesSeeTheRowAndTheKeyAndReloadTheList) {
  ASSERT_GE(LookupKeyBind(&lk_, kPkKeyF6, &DeleteCurrent), 0);
  // Down stands on row 1, C-01. F6 finds its own key code in the work area and deletes the row;
  // E-02 moves up into row 1, and Enter takes its 102.
  ScreenRecorder keys("Down F6 Enter");
  EXPECT_EQ(LookupRun(&lk_), 1);
  EXPECT_EQ(list_.workSeen, kPkKeyF6);
  EXPECT_EQ(list_.rowShownSeen, 1);
  ASSERT_EQ(list_.entries.size(), 9u);
  EXPECT_EQ(Chosen()->number, 102) << "after the delete the list stands on the follower";
  EXPECT_EQ(Work(), 0);
}

TEST_F(OwnListRun, DisabledKeyRunsNothing) {
  ASSERT_GE(LookupKeyBind(&lk_, kPkKeyF6, &DeleteCurrent), 0);
  // The key stays bound but is turned off in the table, and that wins: there is a beep and the
  // routine does not run.
  PkKeyEnable(&keys_, kPkKeyF6, false);
  ScreenRecorder keys("F6 Esc");
  EXPECT_EQ(LookupRun(&lk_), 0);
  EXPECT_EQ(list_.entries.size(), 10u);
  EXPECT_EQ(keys.Beeps(), 1);
}

TEST_F(OwnListRun, RoutineCanTakeTheRowOrShowAKey) {
  ASSERT_GE(LookupKeyBind(&lk_, kPkKeyF10, &TakeRow), 0);
  ASSERT_GE(LookupKeyBind(&lk_, kPkKeyAltM, &JumpToM), 0);
  ScreenRecorder keys("Alt+M F10");
  EXPECT_EQ(LookupRun(&lk_), 1);
  EXPECT_EQ(Chosen()->number, 106) << "M-06";
  EXPECT_EQ(LookupSendMsg(&lk_, 13), -1) << "no longer running";
}

TEST_F(OwnListRun, StartRowIsTheFirstKey) {
  // startRow holds a key code here, not a row number: the list acts on Ctrl+End before it reads
  // the script.
  lk_.startRow = static_cast<int16_t>(kPkKeyCtrlEnd);
  ScreenRecorder keys("Enter");
  EXPECT_EQ(LookupRun(&lk_), 1);
  EXPECT_EQ(Chosen()->number, 109);
}

TEST_F(OwnListRun, EmptyListChoosesNothing) {
  list_.entries.clear();
  ScreenRecorder keys("Enter Down Esc");
  EXPECT_EQ(LookupRun(&lk_), 0);
  // Enter and Down each beep, as there is no row to take or to move to; Esc closes without one.
  EXPECT_EQ(keys.Beeps(), 2);
}

// ---- file lists -----------------------------------------------------------------

TEST_F(HistoryFolder, ListWithoutHandleRunsThePlainDialog) {
  FourTransactions();
  uint8_t row[lookuptest::kHistoryLength] = {};
  LookupDataBlock data{};
  data.fileNumber = lookuptest::kFileHistory;
  data.dataLength = lookuptest::kHistoryLength;
  data.record = row;
  TagLookUp lk{};
  lk.rows = 5;
  lk.width = 40;
  lk.startMode = 0x7700;
  lk.prompt = "Search:";
  lk.data = &data;
  ScreenRecorder keys("Enter Esc");
  EXPECT_EQ(LookupRun(&lk), 0) << "no rows: the file is not read without a handle";
  EXPECT_EQ(keys.Beeps(), 1);
  EXPECT_TRUE(corefiles::Reports().empty());

  // The same descriptor with the handle reads the file through the defaults.
  data.handle = h_.get();
  // The descriptor leaves keyNumber at 0, so the order by transaction number comes from path 3 set
  // on the handle.
  NxSetDefaults(h_.get(), 3, -1);
  ScreenRecorder again("Down Enter");
  EXPECT_EQ(LookupRun(&lk), 1);
  EXPECT_EQ(History(row).TranNo(), TranNumber(2));
}

class DeleteList : public HistoryFolder {
 protected:
  // The descriptor and the data block end with the call, while the row, the key table and the
  // recorder are members, so a test can still look at the row taken and the screens afterwards.
  int Run(const std::string& script, ScreenRecorder** shown = nullptr) {
    NxSetDefaults(h_.get(), 3, -1);
    ScreenKeysInit(&keys_, kKeysDelete, 0);
    LookupDataBlock data{};
    data.fileNumber = lookuptest::kFileHistory;
    data.dataLength = lookuptest::kHistoryLength;
    data.handle = h_.get();
    data.keyNumber = 3;
    data.record = row_;
    TagLookUp lk{};
    lk.rows = 6;
    lk.width = 60;
    lk.startMode = 0x7700;
    lk.readRecord = &LookupReadRecord;
    lk.rowPosition = &LookupReadPos;
    lk.keys = &keys_;
    lk.data = &data;
    EXPECT_GE(LookupKeyBind(&lk, kPkKeyF6, &LookupDeleteRecord), 0);
    recorder_ = std::make_unique<ScreenRecorder>(script);
    return LookupRun(&lk);
  }
  std::vector<std::string> TranNos() {
    std::vector<std::string> out;
    uint8_t rec[lookuptest::kHistoryLength];
    char key[255];
    NxSetDefaults(h_.get(), 3, -1);
    for (int16_t st = NxRead(nx::kOpGetFirst, h_.get(), key, rec, sizeof rec); st == 0;
         st = NxRead(nx::kOpGetNext, h_.get(), key, rec, sizeof rec))
      out.push_back(History(rec).TranNo());
    return out;
  }
  PkKeyTable keys_{};
  uint8_t row_[lookuptest::kHistoryLength] = {};
  std::unique_ptr<ScreenRecorder> recorder_;
};

TEST_F(DeleteList, YesDeletesTheHighlightedRecordAndTheListReloads) {
  FourTransactions();
  // The first Enter answers the question with Yes, and the second takes the row the list then
  // stands on.
  EXPECT_EQ(Run("Down F6 Enter Enter"), 1);
  EXPECT_TRUE(recorder_->Saw("Delete the highlighted record?"));
  EXPECT_EQ(TranNos(), (std::vector<std::string>{TranNumber(1), TranNumber(3), TranNumber(10)}));
  EXPECT_EQ(History(row_).TranNo(), TranNumber(3)) << "the list stands on the follower";
  // The message is built just when the check fails, so Reports()[0] is not read while the list is
  // empty.
  EXPECT_TRUE(corefiles::Reports().empty()) << "the deleted row is no error: " << corefiles::Reports()[0].status;
}

TEST_F(DeleteList, NoLeavesTheRecord) {
  FourTransactions();
  // Right moves from Yes to No; the first Enter gives that answer and the second takes the row,
  // still number 2.
  EXPECT_EQ(Run("Down F6 Right Enter Enter"), 1);
  EXPECT_EQ(TranNos().size(), 4u);
  EXPECT_EQ(History(row_).TranNo(), TranNumber(2));
}

TEST_F(DeleteList, EmptyListBeepsAndAsksNothing) {
  Open();
  EXPECT_EQ(Run("F6 Esc"), 0);
  EXPECT_EQ(recorder_->Beeps(), 1);
  EXPECT_FALSE(recorder_->Saw("Delete the highlighted record?"));
}

TEST_F(DeleteList, QuestionThatCannotBeAskedDeletesNothing) {
  FourTransactions();
  // A base folder without the message file.
  ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), dir_.c_str()), 0);
  EXPECT_EQ(Run("F6 Enter Enter"), 1);
  EXPECT_EQ(TranNos().size(), 4u);
}

TEST_F(DeleteList, FailedDeleteIsReportedAndTheListStillReloads) {
  FourTransactions();
  Open(nx::kModeReadOnly);
  EXPECT_EQ(Run("F6 Enter Enter"), 1);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].status, nx::kAccessDenied);
  EXPECT_EQ(corefiles::Reports()[0].operation, nx::kOpDelete);
  EXPECT_EQ(History(row_).TranNo(), TranNumber(1));
  EXPECT_EQ(TranNos().size(), 4u);
}

// ---- temporary index ----------------------------------------------------------------

TEST_F(HistoryFolder, TemporaryIndexGoesAheadOfTheCurrentKey) {
  // Stays raw: a scratch file of the test's own, three key segments for the index to go ahead of.
  const std::string path = dir_ + "/THREESEG.DB";
  nx::NxFileSpec spec{};
  spec.recordLength = 40;
  spec.pageSize = 4096;
  // One key of three parts: the first two carry the segmented flag and run on into the next, and
  // the third ends the key.
  spec.keyCount = 1;
  nx::NxKeySpec segs[3] = {};
  segs[0] = {1, 10, nx::kKeySegmented | nx::kKeyDuplicates, 0, 0, 0, 0, 0, 0};
  segs[1] = {11, 4, nx::kKeySegmented | nx::kKeyDuplicates | nx::kKeyExtendedType, 0, nx::kTypeInteger, 0, 0, 0, 0};
  segs[2] = {15, 5, nx::kKeyDuplicates, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(NxCreate(path.c_str(), &spec, segs, sizeof segs), 0);
  FileHandle h;
  ASSERT_EQ(h.OpenPath(path.c_str()), 0);
  uint8_t rec[40] = {};
  std::memcpy(rec, "KEY", 3);
  // This byte, number 30 counted from 0, is the one the new index leads with. Key positions count
  // from 1, hence the 31 below.
  rec[30] = 'Y';
  ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, rec, sizeof rec), 0);

  ASSERT_TRUE(LookupTempIndexCreate(h.get(), 30, 1));
  int16_t path0 = -1, lock = -1;
  NxGetDefaults(h.get(), &path0, &lock);
  EXPECT_EQ(path0, nx::kTempKeyNumber) << "the new index is read on";
  nx::NxKeySpec got[24] = {};
  int16_t count = 0;
  ASSERT_EQ(NxKeyDef(h.get(), got, nx::kTempKeyNumber, &count), 0);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(got[0].position, 31);
  EXPECT_EQ(got[0].length, 1);
  EXPECT_EQ(got[0].flags & 0x1F, 0x13);
  EXPECT_EQ(got[1].position, 1);
  EXPECT_EQ(got[2].position, 11);
  EXPECT_EQ(got[3].position, 15);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(got[i].flags & 0x03, 0x03) << "duplicates and modifiable";
  uint8_t out[40];
  // Under the old key nothing lies at or after Y, as KEY sorts before it, so a hit shows that the
  // read went by the new index.
  char key[255] = "Y";
  EXPECT_EQ(NxRead(nx::kOpGetGreaterOrEqual, h.get(), key, out, sizeof out), 0);
  EXPECT_EQ(std::memcmp(out, "KEY", 3), 0);
  EXPECT_EQ(NxSupIndexDrop(h.get()), 0);
}

}  // namespace
