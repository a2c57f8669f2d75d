// The station file: made on first use with the default station, upgraded
// from its older layouts through a work file, a failed upgrade leaving the
// old file, and the station a session settles on.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "company/station.h"
#include "core/filehandle.h"
#include "core/syspref.h"
#include "panelkit/launch.h"
#include "settings/stationprinter.h"
#include "usersfolder.h"

namespace fs = std::filesystem;

namespace station_test {

// Fourteen characters of id, padded with blanks, and the closing NUL: the same form Id() writes.
constexpr int kKeyLength = 15;

// Each test works in its own base folder, and the shared state is pointed at it so that the code
// under test looks there. The launch station is state outside the fixture, so it is cleared both
// before and after a test.
class Stations : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    base_ = dir_ + "/base";
    fs::create_directory(base_);
    SharedState* st = SharedStateGet();
    std::snprintf(st->baseFolder, sizeof st->baseFolder, "%s", base_.c_str());
    st->stationColorFlag = 0;
    PkLaunchStationSet(nullptr);
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT skips its own NxFaultClear, so a fault still set is
    // dropped here before it can reach the next test.
    NxFaultClear();
    PkLaunchStationSet(nullptr);
    Company::TearDown();
  }
  std::string In(const char* name) const { return base_ + "/" + name; }

  using Company::Stored;

 public:  // the fixture cases of a table call it
  // An old station file of records of the given length, keyed on the id.
  void OldFile(const char* name, int length, const std::vector<std::vector<char>>& records) {
    // Each record must hold at least the given length in bytes, because NxWrite is told to take
    // that many from it. A failed ASSERT leaves only this helper, and the calling test goes on.
    nx::NxFileSpec spec{};
    spec.recordLength = int16_t(length);
    spec.pageSize = 4096;
    spec.keyCount = 1;
    nx::NxKeySpec key{1, kKeyLength, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(NxCreate(In(name).c_str(), &spec, &key, sizeof key), 0);
    FileHandle h;
    ASSERT_EQ(h.OpenPath(In(name).c_str()), 0);
    // Taken by value: the vectors passed in are const, and the copy gives NxWrite a buffer it may
    // write to.
    for (auto r : records) {
      char k[nx::kMaxKeyLength + 1] = {};
      ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), k, r.data(), length), 0);
    }
  }

 protected:
  // The raw memory of the record, so the struct's size must agree with the record length given to
  // OldFile.
  template <typename T>
  static std::vector<char> Bytes(const T& r) {
    return std::vector<char>(reinterpret_cast<const char*>(&r), reinterpret_cast<const char*>(&r) + sizeof r);
  }
  static void Id(char* id, const char* text) { std::snprintf(id, kStationIdSize, "%-14s", text); }

  // The current file's records in key order. A file that cannot be opened gives an empty list, so
  // the size checks of the tests fail on it too.
  std::vector<StationRecord> OnFile() {
    std::vector<StationRecord> out;
    FileHandle h;
    if (h.OpenPath(In("ZORSTN.DB").c_str()) != 0) return out;
    StationRecord r{};
    char k[nx::kMaxKeyLength + 1] = {};
    for (int st = NxRead(nx::kOpGetFirst, h.get(), k, &r, sizeof r); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), k, &r, sizeof r))
      out.push_back(r);
    h.Close();
    return out;
  }
  // The id is padded before it is compared: "BACK" is looked for as BACK and ten blanks. The
  // result points into the list passed in, so a call on a temporary OnFile() may only be compared
  // with nullptr.
  static const StationRecord* Find(const std::vector<StationRecord>& all, const char* id) {
    char key[kStationIdSize];
    Id(key, id);
    for (const StationRecord& r : all)
      if (std::strcmp(r.id, key) == 0) return &r;
    return nullptr;
  }
  // The stored preference is read first so that only this one flag changes, and loaded again
  // afterwards so that the session sees it.
  void AskStation(bool on) {
    TagSystemPref sys;
    ASSERT_TRUE(Stored(kPrefKeySystem, &sys));
    sys.options[1] = on ? 'Y' : 'N';
    Put(sys);
    SysPrefLoad(0, nullptr);
  }
  // Gives only the status of the opening. The handle is closed at once, so a later OnFile() or
  // removal of the folder does not meet a file still held open here.
  int Open() {
    int16_t h = 0;
    const int st = StationFileOpen(&h, base_.c_str(), 0);
    if (h) NxClose(h);
    return st;
  }
  std::string SessionStation() const { return std::string(SharedStateGet()->stationId); }

  std::string base_;
};

// Marks are spread over the id, the carried bytes, a colour, the second printer and the far end of
// the block, so that a field copied short or to the wrong place shows up.
StationRecord720 Wide(const char* id, char drive1, char drive2) {
  StationRecord720 r{};
  std::snprintf(r.id, sizeof r.id, "%-14s", id);
  std::memcpy(r.carried, "\x01\x02\x03\x04", 4);
  r.colors[0] = 0x1F;
  std::snprintf(r.printers[1].name, sizeof r.printers[1].name, "LASER         ");
  r.printers[1].added[0] = 9;
  r.drive1 = drive1;
  r.drive2 = drive2;
  r.block[287] = 0x55;
  return r;
}

// The printer marks sit in the third entry: a wrong entry size in the conversion would shift that
// one furthest.
StationRecord714 Older(const char* id, char drive1, char drive2) {
  StationRecord714 r{};
  std::snprintf(r.id, sizeof r.id, "%-14s", id);
  r.colors[0] = 0x1F;
  std::snprintf(r.printers[2].name, sizeof r.printers[2].name, "DOT MATRIX    ");
  r.printers[2].block2[47] = 0x77;
  r.drive1 = drive1;
  r.drive2 = drive2;
  r.block[0] = 0x66;
  return r;
}

TEST_F(Stations, AnEmptyBaseFolderGetsTheDefaultStation) {
  ASSERT_EQ(Open(), 0);
  auto all = OnFile();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_STREQ(all[0].id, "DEFAULT       ");
  EXPECT_STREQ(all[0].printers[0].name, "IBM-Default   ");
  EXPECT_EQ(all[0].printers[0].flag1, 'N');
  EXPECT_EQ(all[0].printers[0].flag2, 1);
  EXPECT_EQ(StationFileVersion(base_.c_str()), kStationCurrent);
  EXPECT_EQ(NxExists(In("ZORSTN.TMP").c_str()), nx::kFileNotFound);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(OnFile().size(), 1u) << "opened again: one default";
}

TEST_F(Stations, OlderLayoutsAreUpgradedWithDrivePathsAndPrinters) {
  // oldFile is the name that must be gone after the upgrade. The 720-byte file already bears the
  // current name, which has to exist afterwards, so that case names the work file instead.
  struct Case {
    const char* name;
    std::function<void(Stations*)> make;
    int version;
    const char* oldFile;
  };
  const Case cases[] = {
      {"720 bytes under the current name",
       [](Stations* t) {
         t->OldFile("ZORSTN.DB", 720, {Bytes(Wide("FRONT", 'C', ' ')), Bytes(Wide("BACK", 0, 'D'))});
       },
       kStationWide720, "ZORSTN.TMP"},
      {"714 bytes under the older name",
       [](Stations* t) {
         t->OldFile("XA43STN.DB", 714, {Bytes(Older("FRONT", 'C', ' ')), Bytes(Older("BACK", 0, 'D'))});
       },
       kStationOlder714, "XA43STN.DB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would start with the current file left by the first.
    fs::remove_all(base_);
    fs::create_directory(base_);
    c.make(this);
    // Asked before Open(), which replaces the old layout.
    EXPECT_EQ(StationFileVersion(base_.c_str()), c.version);
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(NxExists(In(c.oldFile).c_str()), nx::kFileNotFound) << "old and work files are gone";
    EXPECT_EQ(NxExists(In("ZORSTN.TMP").c_str()), nx::kFileNotFound);
    EXPECT_EQ(StationFileVersion(base_.c_str()), kStationCurrent);
    auto all = OnFile();
    ASSERT_EQ(all.size(), 3u) << "the two stations and the default";
    const StationRecord* front = Find(all, "FRONT");
    const StationRecord* back = Find(all, "BACK");
    ASSERT_TRUE(front && back);
    // Drive letters become root paths: 'C' gives C:\, while a blank and a zero both give A:\. The
    // two stations swap which drive is missing, so both paths are tried with and without a letter.
    EXPECT_STREQ(front->path1, "C:\\");
    EXPECT_STREQ(front->path2, "A:\\") << "a blank drive letter";
    EXPECT_STREQ(back->path1, "A:\\") << "no drive letter";
    EXPECT_STREQ(back->path2, "D:\\");
    EXPECT_EQ(front->colors[0], 0x1F);
    if (c.version == kStationWide720) {
      EXPECT_STREQ(front->printers[1].name, "LASER         ");
      EXPECT_EQ(front->printers[1].added[0], 9) << "720-byte entries are copied whole";
      EXPECT_EQ(front->block[287], 0x55);
      EXPECT_EQ(std::memcmp(front->carried, "\x01\x02\x03\x04", 4), 0);
    } else {
      EXPECT_STREQ(front->printers[2].name, "DOT MATRIX    ");
      EXPECT_EQ(front->printers[2].block2[47], 0x77);
      // The older entry has no such bytes, so they must come out as zero.
      EXPECT_EQ(front->printers[2].added[0], 0);
      EXPECT_EQ(front->block[0], 0x66);
    }
  }
}

TEST_F(Stations, A420ByteFileKeepsItsPrinters) {
  StationRecord420 r{};
  std::snprintf(r.id, sizeof r.id, "%-14s", "OFFICE");
  std::snprintf(r.printers[0].name, sizeof r.printers[0].name, "INKJET        ");
  r.printers[0].flag1 = 'Y';
  r.printers[0].value2 = 7;
  r.printers[0].block1[0] = 0x42;
  OldFile("ZOR4STN.DB", 420, {Bytes(r)});
  EXPECT_EQ(StationFileVersion(base_.c_str()), kStationZor4);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(NxExists(In("ZOR4STN.DB").c_str()), nx::kFileNotFound);
  auto all = OnFile();
  const StationRecord* office = Find(all, "OFFICE");
  ASSERT_NE(office, nullptr);
  EXPECT_STREQ(office->printers[0].name, "INKJET        ");
  EXPECT_EQ(office->printers[0].flag1, 'Y');
  EXPECT_EQ(office->printers[0].value2, 7);
  EXPECT_EQ(office->printers[0].block1[0], 0x42);
  EXPECT_STREQ(office->path1, "") << "no drive letters in this layout";
  EXPECT_NE(Find(all, "DEFAULT"), nullptr);
}

TEST_F(Stations, AFailedUpgradeKeepsTheOldFileAndLeavesNoCurrentOne) {
  OldFile("XA43STN.DB", 714, {Bytes(Older("FRONT", 'C', ' ')), Bytes(Older("BACK", 0, 'D'))});
  // The fault is on writes to the work file and is counted, so the upgrade gets under way before
  // it fails.
  ASSERT_EQ(NxFaultSet("ZORSTN.TMP", nx::kFaultWrite, 2, nx::kIoError), 0);
  EXPECT_EQ(Open(), nx::kIoError);
  NxFaultClear();
  EXPECT_EQ(NxExists(In("XA43STN.DB").c_str()), 0) << "the old file stays";
  EXPECT_EQ(NxExists(In("ZORSTN.DB").c_str()), nx::kFileNotFound) << "no half-filled current file";
  EXPECT_EQ(NxExists(In("ZORSTN.TMP").c_str()), nx::kFileNotFound);
  // The next opening upgrades it whole.
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(OnFile().size(), 3u);

  // The retry above left an upgraded file, so the second half starts from an empty folder.
  fs::remove_all(base_);
  fs::create_directory(base_);
  OldFile("ZORSTN.DB", 720, {Bytes(Wide("FRONT", 'C', ' ')), Bytes(Wide("BACK", 0, 'D'))});
  ASSERT_EQ(NxFaultSet("ZORSTN.TMP", nx::kFaultWrite, 2, nx::kIoError), 0);
  EXPECT_EQ(Open(), nx::kIoError);
  NxFaultClear();
  // Here the old file has the current name, so its existence would prove nothing; its version
  // shows that it was not replaced.
  EXPECT_EQ(StationFileVersion(base_.c_str()), kStationWide720) << "the 720-byte file is untouched";
  EXPECT_EQ(NxExists(In("ZORSTN.TMP").c_str()), nx::kFileNotFound);
}

TEST_F(Stations, PrinterEntryConversionMovesTheBlocksAndClearsTheNewBytes) {
  StationPrinterOld from{};
  // The two sides are filled with different bytes, so a field the conversion skips keeps 0xCD and
  // fails its comparison, and the added bytes can be zero only if they were cleared.
  std::memset(&from, 0xAB, sizeof from);
  std::memcpy(from.name, "FOURTEEN CHARS", 15);
  StationPrinter to{};
  std::memset(&to, 0xCD, sizeof to);
  EXPECT_EQ(ConvertStationPrinterRec(&to, &from), 0);
  EXPECT_STREQ(to.name, "FOURTEEN CHARS");
  EXPECT_EQ(to.added[0], 0);
  EXPECT_EQ(to.added[1], 0);
  EXPECT_EQ(std::memcmp(to.block1, from.block1, 48), 0);
  EXPECT_EQ(std::memcmp(to.block2, from.block2, 48), 0);
  EXPECT_EQ(to.value1, from.value1);
  // The conversion has to end the name itself, at index 14, whatever the source holds.
  std::memset(from.name, 'X', sizeof from.name);  // no NUL in the source
  ConvertStationPrinterRec(&to, &from);
  EXPECT_EQ(to.name[14], 0);
}

// The steps build on each other: FRONT is added in the first and must be on file for the later
// one. The id is given in lower case and settles as upper case, padded to 14.
TEST_F(Stations, ALaunchIdNamesTheStationWhetherOrNotTheSystemAsks) {
  ASSERT_EQ(Open(), 0);
  PkLaunchStationSet("front");
  AskStation(false);
  int settled = 0;
  {
    users::Screens screens{kPkKeyEnter};  // "Add Id"
    ASSERT_TRUE(StationDateValidate(&settled));
    EXPECT_TRUE(screens.Saw("Station Id \"FRONT\" does not exist")) << screens.All();
  }
  EXPECT_EQ(settled, 1);
  EXPECT_EQ(SessionStation(), "FRONT         ") << "flag 1 off: the launch id still counts";
  EXPECT_NE(Find(OnFile(), "FRONT"), nullptr);
  PkLaunchStationSet(nullptr);
  ASSERT_TRUE(StationDateValidate(&settled));
  EXPECT_EQ(settled, 1) << "not asked for, none given: the default station";
  EXPECT_EQ(SessionStation(), "DEFAULT       ");

  PkLaunchStationSet("front");
  AskStation(true);
  {
    // FRONT is on file by now, so no box may appear even though the system asks for a station.
    users::Screens screens{kPkKeyEsc};  // a box would be left
    ASSERT_TRUE(StationDateValidate(&settled));
    EXPECT_FALSE(screens.Saw("does not exist")) << screens.All();
  }
  EXPECT_EQ(settled, 1);
  EXPECT_EQ(SessionStation(), "FRONT         ");

  {
    PkLaunchStationSet("BACK");
    // Continuing without adding falls back to the default station, and BACK must not be written.
    users::Screens screens{kPkKeyRight, kPkKeyEnter};  // "Continue"
    ASSERT_TRUE(StationDateValidate(&settled));
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(SessionStation(), "DEFAULT       ");
    EXPECT_EQ(Find(OnFile(), "BACK"), nullptr);
  }
  PkLaunchStationSet(nullptr);
  ASSERT_TRUE(StationDateValidate(&settled));
  // The call still returns true; settled alone tells the caller to ask. It was 1 from the step
  // before, so the call itself must have set it to 0.
  EXPECT_EQ(settled, 0) << "asked for, none given: the screen asks";
}

TEST_F(Stations, TheStationScreenTakesAKnownIdAndRefusesABlankNewOne) {
  ASSERT_EQ(Open(), 0);
  AskStation(true);
  {
    // F10 on an empty id brings message 21, and the keys after it leave the message and the
    // screen.
    users::Screens screens{kPkKeyF10, kPkKeyEnter, kPkKeyEsc, kPkKeyEnter};
    EXPECT_EQ(AskStationId(), 0);
    EXPECT_TRUE(screens.SawMessage(21)) << screens.All();
  }
  {
    users::Screens screens("\"default\" F10");
    EXPECT_EQ(AskStationId(), 0);
    EXPECT_EQ(SessionStation(), "DEFAULT       ");
  }
  {
    // An id not yet on file takes one more Enter than "default" did, and the station is then
    // added.
    users::Screens screens("\"till2\" F10 Enter");
    EXPECT_EQ(AskStationId(), 0);
    EXPECT_EQ(SessionStation(), "TILL2         ") << screens.All();
    EXPECT_NE(Find(OnFile(), "TILL2"), nullptr);
  }
}

}  // namespace station_test
