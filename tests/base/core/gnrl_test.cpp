// Preference records read by key, the "0TransInfoExt" record, and the shared
// utilities: folders, addresses, amounts, markers, two-state and option
// fields, set-up steps and the links to sibling programs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "company.h"
#include "core/filehandle.h"
#include "core/gnrl.h"
#include "core/screenfields.h"
#include "core/utilities.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"
#include "peer.h"
#include "records/companypref_record.h"
#include "records/dialerpref_record.h"
#include "records/lookuppref_record.h"
#include "records/periodspref_record.h"
#include "records/setuppref_record.h"
#include "records/systempref_record.h"
#include "records/transinfoextpref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"

namespace fs = std::filesystem;
using corefiles::Reports;

namespace {

// Exercises the preference records against a real kFileGnrl in a company folder, then the shared
// helpers for addresses, amounts, menus and form fields. Records are stored with Put, read through
// the function under test and, where the stored form matters, fetched again with Stored. Database
// errors collect in Reports(), which a test clears before it expects a further single report.
// Screens are driven by a ScreenRecorder that supplies the keys and keeps what was shown. The
// address and number tests need no folder, and the form tests use a fixture of their own.
class GnrlRecords : public company::CompanyFolder {};

TEST_F(GnrlRecords, ReadsByKeyAndReportsWhatIsMissing) {
  auto periods = Keyed<PeriodsPref>(kPrefKeyPeriods);
  periods.periodCount = 12;
  Put(periods);
  PeriodsPref got{};
  ASSERT_EQ(GnrlRecordGet(0, 0, sizeof got, kPrefKeyPeriods, &got), 0);
  EXPECT_EQ(got.periodCount, 12);
  EXPECT_TRUE(Reports().empty());

  // A key that is not on file: reported with the read and its status, the
  // buffer left as it was.
  TransInfoPref info;
  // The fill pattern makes any write to the buffer visible; the first and last bytes are checked
  // afterwards.
  std::memset(&info, 0x5A, sizeof info);
  EXPECT_EQ(GnrlRecordGet(0, 0, sizeof info, kPrefKeyTransInfo, &info), nx::kKeyNotFound);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].status, nx::kKeyNotFound);
  EXPECT_EQ(Reports()[0].operation, nx::kOpGetEqual);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&info)[0], 0x5A);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&info)[sizeof info - 1], 0x5A);

  // A locking read on a kept handle reports its own operation too.
  FileHandle h;
  ASSERT_EQ(h.Open(kFileGnrl), 0);
  // Drops the report of the read before, so that the single report expected next can only come
  // from the locking read.
  Reports().clear();
  EXPECT_EQ(GnrlRecordGet(nx::kLockMultipleNoWait, h.get(), sizeof info, kPrefKeyTransInfo, &info), nx::kKeyNotFound);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].operation, nx::kOpGetEqual + nx::kLockMultipleNoWait);
  EXPECT_EQ(GnrlRecordGet(0, h.get(), sizeof got, kPrefKeyPeriods, &got), 0);
  EXPECT_GE(NxRecordCount(h.get()), 1);  // the caller's handle stays open
  // Must come before the delete below, because a file that a handle has open cannot be removed.
  h.Close();

  // No ZORGNRL at all: 12, and nothing shown.
  ASSERT_EQ(NxDelete(FilePath(kFileGnrl)), 0);
  Reports().clear();
  EXPECT_EQ(GnrlRecordGet(0, 0, sizeof got, kPrefKeyPeriods, &got), nx::kFileNotFound);
  EXPECT_TRUE(Reports().empty());
}

// Reading the company record replaces the folder part of the logo's name by the images folder.
// Both slash and backslash separate folders, and further dots belong to the name:
// C:\QV\PICS\acme.logo.png becomes acme.logo.png in the images folder. An empty name stays empty
// instead of turning into the bare folder.
TEST_F(GnrlRecords, TheCompanyLogoComesBackInTheImagesFolder) {
  const std::string images = ImagesPath();
  struct Case {
    const char* stored;
    std::string expected;
  };
  const Case cases[] = {
      {"/old/place/LOGO.BMP", images + "LOGO.BMP"},
      {"C:\\QV\\PICS\\acme.logo.png", images + "acme.logo.png"},
      {"plain.jpg", images + "plain.jpg"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Each round stores under the same key, so Put has to replace the record of the case before.
    auto company = Keyed<CompanyRec>(kPrefKeyCompany);
    std::snprintf(company.logoFile, sizeof company.logoFile, "%s", c.stored);
    Put(company);
    CompanyRec got{};
    ASSERT_EQ(GnrlRecordGet(0, 0, sizeof got, kPrefKeyCompany, &got), 0);
    EXPECT_EQ(std::string(got.logoFile), c.expected) << c.stored;
  }
}

TEST_F(GnrlRecords, PlainReadOfTheCompanyInTheSharedStateReportsNothing) {
  auto lookups = Keyed<LookupPrefs>(kPrefKeyLookUps);
  lookups.masterOrders[0] = 'N';
  Put(lookups);
  // The data-file folders point elsewhere: the shared state's company counts.
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), "/nonexistent", nullptr), 0);
  LookupPrefs got{};
  EXPECT_EQ(GnrlRecordRead(sizeof got, kPrefKeyLookUps, &got), 0);
  EXPECT_EQ(got.masterOrders[0], 'N');
  // No dialer record was stored. Unlike GnrlRecordGet, this read returns the missing key without
  // reporting it.
  EXPECT_EQ(GnrlRecordRead(sizeof got, kPrefKeyDialer, &got), nx::kKeyNotFound);
  // The shared folder may end in a slash or not; both forms lead to the same file. The folder x
  // below holds no such file, and that too gives only a status.
  std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s/", dir_.c_str());
  EXPECT_EQ(GnrlRecordRead(sizeof got, kPrefKeyLookUps, &got), 0);
  std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s/x", dir_.c_str());
  EXPECT_EQ(GnrlRecordRead(sizeof got, kPrefKeyLookUps, &got), nx::kFileNotFound);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(GnrlRecords, TransInfoExtIsCreatedWhenMissing) {
  TransInfoExtPref ext;
  // Filled with a value that is neither zero nor a valid count here, so the ones found below must
  // have been written by the call.
  std::memset(&ext, 0x77, sizeof ext);
  ASSERT_EQ(TransInfoExtRead(0, &ext), 0);
  EXPECT_EQ(std::memcmp(ext.key, kPrefKeyTransInfoExt, 16), 0);
  for (uint16_t copies : ext.copies) EXPECT_EQ(copies, 1);
  TransInfoExtPref stored{};
  ASSERT_TRUE(Stored(kPrefKeyTransInfoExt, &stored));
  // Compares the whole structure, so the caller gets exactly the bytes that were inserted.
  EXPECT_EQ(std::memcmp(&stored, &ext, sizeof ext), 0);

  // A changed count shows that the second call reads the stored record and does not build a new
  // one over it.
  stored.copies[4] = 3;
  Put(stored);
  ASSERT_EQ(TransInfoExtRead(0, &ext), 0);
  EXPECT_EQ(ext.copies[4], 3);
  EXPECT_TRUE(Reports().empty());

  // A file that cannot be written: the insert is reported and zeros come back.
  ASSERT_EQ(NxDelete(FilePath(kFileGnrl)), 0);
  ASSERT_EQ(FileCreate(kFileGnrl, 0, nullptr, nullptr, nullptr), 0);
  FileHandle h;
  // The new file has no such record, and the read-only handle allows the search but not the
  // insert. The missing key itself is not reported, which leaves one report. The buffer holds the
  // record as built, with counts of 1, even though the result is not 0.
  ASSERT_EQ(h.Open(kFileGnrl, nx::kModeReadOnly), 0);
  std::memset(&ext, 0x77, sizeof ext);
  EXPECT_NE(TransInfoExtRead(h.get(), &ext), 0);
  h.Close();
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].operation, nx::kOpInsert);
  EXPECT_EQ(ext.copies[0], 1);  // as built
}

// ---- Addresses ----

struct Address {
  // Five lines of 41 bytes, terminator included, start at 0, 41, 82, 123 and 164. The movable text
  // has 15 bytes at 325. Byte 356 is set to a marker so that a test can see whether a call wrote
  // beyond its own fields.
  char bytes[kNameAddressBlockSize];
  explicit Address(std::vector<const char*> lines, const char* movable = "") {
    std::memset(bytes, 0, sizeof bytes);
    for (size_t i = 0; i < lines.size(); ++i) std::snprintf(bytes + 41 * i, 41, "%s", lines[i]);
    std::snprintf(bytes + 325, 15, "%s", movable);
    bytes[356] = 'Z';  // the caller's own byte
  }
  std::string Line(int n) const { return std::string(bytes + 41 * (n - 1)); }
  std::vector<std::string> Lines() const { return {Line(1), Line(2), Line(3), Line(4), Line(5)}; }
};

using Lines = std::vector<std::string>;

TEST(Addresses, CompactionClosesUpBlankLines) {
  Address a({"One", "", "   ", "Four", "Five"});
  AddressLinesCompact(a.bytes, 0);
  EXPECT_EQ(a.Lines(), (Lines{"One", "", "Four", "Five", ""}));
  EXPECT_EQ(a.bytes[356], 'Z');

  Address b({"One", "", "   ", "Four", "Five"});
  AddressLinesCompact(b.bytes, 1);
  EXPECT_EQ(b.Lines(), (Lines{"One", "Four", "Five", "", ""}));

  Address c({"", "Two", "", "", "Five"});
  AddressLinesCompact(c.bytes, 0);
  EXPECT_EQ(c.Lines(), (Lines{"Five", "Two", "", "", ""}));
}

TEST(Addresses, TheMovableTextGoesIntoTheFirstBlankLine) {
  Address a({"One", "", "Three", "", ""}, "CANADA");
  AddressLineFill(a.bytes, 0);
  EXPECT_EQ(a.Lines(), (Lines{"One", "", "Three", "CANADA", ""}));
  EXPECT_EQ(std::string(a.bytes + 325), "");

  Address b({"One", "", "Three", "", ""}, "CANADA");
  AddressLineFill(b.bytes, 1);
  EXPECT_EQ(b.Line(2), "CANADA");

  Address full({"1", "", "3", "4", "5"}, "CANADA");
  AddressLineFill(full.bytes, 0);
  EXPECT_EQ(full.Lines(), (Lines{"1", "", "3", "4", "5"}));
  EXPECT_EQ(std::string(full.bytes + 325), "CANADA");
}

TEST(Addresses, CompanyLayoutDropsLineTwo) {
  Address a({"", "Two", "Three", "", "Five"});
  CompanyAddressCompact(a.bytes);
  EXPECT_EQ(a.Lines(), (Lines{"Three", "", "Five", "", ""}));
  Address b({"Acme", "Attn", "Street", "City", "Country"});
  CompanyAddressCompact(b.bytes);
  EXPECT_EQ(b.Lines(), (Lines{"Acme", "", "Street", "City", "Country"}));
}

// ---- Small utilities ----

TEST(Utilities, AmountDifferences) {
  // A difference of 0.004 counts as none here, while the raw form keeps it. The sign is that of
  // the second amount less the first: 0 - 7.25 = -7.25.
  EXPECT_EQ(AmountDelta(10.0, 10.004), 0.0);
  // Compared with a tolerance because 10.004 has no exact binary form; 2.5 and 7.25 do.
  EXPECT_NEAR(AmountDeltaRaw(10.0, 10.004), 0.004, 1e-12);
  EXPECT_DOUBLE_EQ(AmountDelta(10.0, 12.5), 2.5);
  EXPECT_DOUBLE_EQ(AmountDelta(0.0, 7.25), 7.25);
  EXPECT_DOUBLE_EQ(AmountDelta(7.25, 0.0), -7.25);
}

// Counting from 0, slot 3 keeps its value. Slots 0 and 1 take their right neighbour's, slot 2
// takes slot 4's, and slot 4 becomes 0. The second function does the same with two numbers to a
// slot, so elements 6 and 7 stay put.
TEST(Utilities, PositionShiftsLeaveSlotThree) {
  int32_t slots[5] = {10, 11, 12, 13, 14};
  PositionSlotsShift(slots);
  EXPECT_EQ(std::vector<int32_t>(slots, slots + 5), (std::vector<int32_t>{11, 12, 14, 13, 0}));
  int32_t pairs[10] = {0, 1, 10, 11, 20, 21, 30, 31, 40, 41};
  PositionPairsShift(pairs);
  EXPECT_EQ(std::vector<int32_t>(pairs, pairs + 10), (std::vector<int32_t>{10, 11, 20, 21, 40, 41, 30, 31, 0, 0}));
}

TEST(Utilities, MonthsAndVoid) {
  EXPECT_STREQ(DateMonthAbbr(20240115), "Jan");
  EXPECT_STREQ(DateMonthAbbr(20241231), "Dec");
  EXPECT_STREQ(DateMonthAbbr(0), "");
  char record[60] = {};
  // The word is looked for at offset 38, in either case, and text may follow it. Overwriting four
  // bytes gives "VOIX check", which differs in the last letter only.
  std::memcpy(record + 38, "void check", 10);
  EXPECT_TRUE(TextIsVoid(record));
  std::memcpy(record + 38, "VOIX", 4);
  EXPECT_FALSE(TextIsVoid(record));
  EXPECT_EQ(ScreenRefuse(), kPkStay);
  EXPECT_FALSE(MemoryShortCheck(1024));
}

TEST_F(GnrlRecords, FolderValidation) {
  ScreenRecorder screens;
  char blank[] = "   ";
  EXPECT_FALSE(PathValidate(blank));
  EXPECT_TRUE(screens.Saw("A folder must be given"));

  // Passed as a writable buffer with its own terminator, because the function trims the blanks and
  // the tab in place.
  std::string existing = "  " + dir_ + "\t";
  std::vector<char> text(existing.begin(), existing.end());
  text.push_back(0);
  EXPECT_TRUE(PathValidate(text.data()));
  EXPECT_STREQ(text.data(), dir_.c_str());  // cleaned in place

  // This test does not create NEWCO: a last folder that is missing is accepted as long as its
  // parent exists. For a/b below, the parent is missing too.
  std::string child = dir_ + "/NEWCO";
  std::vector<char> childText(child.begin(), child.end());
  childText.push_back(0);
  EXPECT_TRUE(PathValidate(childText.data()));
  // Taken after the message for the blank name, so the three refusals that follow must each show
  // exactly one more.
  size_t shown = screens.Waits();

  for (std::string missing : {dir_ + "/a/b", std::string("Q:"), std::string("nowhere")}) {
    std::vector<char> t(missing.begin(), missing.end());
    t.push_back(0);
    EXPECT_FALSE(PathValidate(t.data())) << missing;
  }
  EXPECT_TRUE(screens.Saw("The folder does not exist"));
  EXPECT_EQ(screens.Waits(), shown + 3);
}

// ---- Set-up steps ----

TEST_F(GnrlRecords, SetupStepStoresTheAnswer) {
  // The record has to exist beforehand; the step only updates it.
  Put(Keyed<SetupPref>(kPrefKeySetup));
  {
    ScreenRecorder yes({kPkKeyEnter});
    EXPECT_EQ(SetupStepConfirm(0, 2), 0);
    EXPECT_TRUE(yes.Saw("chart of accounts finished"));
  }
  {
    // The question opens on Yes, so Enter alone accepts, and Right moves to No first.
    ScreenRecorder no({kPkKeyRight, kPkKeyEnter});
    EXPECT_EQ(SetupStepConfirm(0, 6), 0);
    EXPECT_TRUE(no.Saw("set-up of services"));
  }
  SetupPref s{};
  ASSERT_TRUE(Stored(kPrefKeySetup, &s));
  EXPECT_EQ(s.stepDone[2], 1);
  EXPECT_EQ(s.stepDone[6], 0);
  {
    // The second round swaps the answers: step 6 goes from 0 to 1 and step 2 from 1 to 0. This
    // shows that No clears an earlier Yes and does not merely leave the record alone.
    ScreenRecorder yes({kPkKeyEnter});
    EXPECT_EQ(SetupStepConfirm(0, 6), 0);
    ScreenRecorder no({'n'});
    EXPECT_EQ(SetupStepConfirm(0, 2), 0);
  }
  ASSERT_TRUE(Stored(kPrefKeySetup, &s));
  EXPECT_EQ(s.stepDone[2], 0);
  EXPECT_EQ(s.stepDone[6], 1);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(GnrlRecords, SetupStepFailuresGive32) {
  ScreenRecorder screens({kPkKeyEnter, kPkKeyEnter, kPkKeyEnter});
  // No "0Setup" record: nothing shown for the read.
  EXPECT_EQ(SetupStepConfirm(0, 1), kPkStay);
  EXPECT_TRUE(Reports().empty());
  // A step outside the record asks nothing and writes nothing.
  size_t asked = screens.Waits();
  EXPECT_EQ(SetupStepConfirm(0, 7), kPkStay);
  EXPECT_EQ(screens.Waits(), asked);
  // A refused update is reported and gives 32 whatever its status.
  Put(Keyed<SetupPref>(kPrefKeySetup));
  FileHandle h;
  // Read-only lets the record be read, so it is the update that fails, and it gives the only
  // report.
  ASSERT_EQ(h.Open(kFileGnrl, nx::kModeReadOnly), 0);
  EXPECT_EQ(SetupStepConfirm(h.get(), 1), kPkStay);
  h.Close();
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].operation, nx::kOpUpdate);
  EXPECT_NE(Reports()[0].status, nx::kConflict);
  EXPECT_NE(Reports()[0].status, nx::kDuplicateKey);
}

// ---- Sibling programs ----

std::vector<int> g_enabled;
// A plain function has nowhere to keep state, so the commands go into a global list that each test
// clears before use.
int RecordEnable(int command) {
  g_enabled.push_back(command);
  return 0;
}

TEST_F(GnrlRecords, MenusOfInstalledSiblingProgramsAreEnabled) {
  auto sys = Keyed<TagSystemPref>(kPrefKeySystem);
  fs::create_directories(dir_ + "/pay");
  fs::create_directories(dir_ + "/jc");
  corefiles::TouchPlain(dir_ + "/pay/KYP14.EXE");
  corefiles::TouchPlain(dir_ + "/jc/KYJC13.EXE");
  // Leading blanks and a missing final slash are both tolerated. Slot 2 names a folder that does
  // not exist, so only slots 0 and 4 lead to a command.
  std::snprintf(sys.linkedFolders[0], 36, "  %s/pay", dir_.c_str());
  std::snprintf(sys.linkedFolders[2], 36, "%s/oe/", dir_.c_str());
  std::snprintf(sys.linkedFolders[4], 36, "%s/jc/", dir_.c_str());
  // A folder field has 36 bytes with its terminator. The longest text added to dir_ is 6
  // characters, two blanks and "/pay", so this guards against names cut short by snprintf.
  ASSERT_LT(dir_.size() + 8, 36u);
  Put(sys);
  g_enabled.clear();
  MenuEnableRoutine previous = MenuEnableRoutineSet(RecordEnable);
  EXPECT_EQ(ModuleLinkMenusEnable(), 0);
  // The former routine is put back before anything is checked, so a failed expectation cannot
  // leave RecordEnable installed for later tests.
  MenuEnableRoutineSet(previous);
  EXPECT_EQ(g_enabled, (std::vector<int>{701, 704}));
}

TEST_F(GnrlRecords, MenusStayAsTheyAreWithoutASystemRecord) {
  g_enabled.clear();
  MenuEnableRoutine previous = MenuEnableRoutineSet(RecordEnable);
  EXPECT_EQ(ModuleLinkMenusEnable(), nx::kKeyNotFound);
  MenuEnableRoutineSet(previous);
  EXPECT_TRUE(g_enabled.empty());
  EXPECT_TRUE(Reports().empty());
}

// ---- Fields of a form ----

FieldTableEntry Field(uint8_t n, uint8_t row, const char* format, const char* choices = nullptr) {
  FieldTableEntry e{};
  e.number = n;
  e.row = row;
  e.column = 20;
  std::snprintf(e.format, sizeof e.format, "%s", format);
  // Only the pointer is kept, so the choices must outlive the entry; the string literals used here
  // do.
  e.choices = choices;
  return e;
}

// An open window with five fields, built from a table that ends with a zeroed entry. The session
// is started first, then the table is loaded and the window opened; TearDown closes the window
// before it ends the session. The table lives in the fixture because the form goes on using it
// between calls.
class FormFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fields 2 and 3 list the same two choices in opposite order, so a test can tell meaning from
    // position. The literal of field 4 is split because C and a are hexadecimal digits and would
    // otherwise become part of the \x01 escape.
    fields_ = {Field(1, 1, "%-10s"), Field(2, 2, "%-3sm", "\x01Yes,No"), Field(3, 3, "%-3sm", "\x01No,Yes"),
               Field(4, 4, "%-5sm", "\x01" "Cash,Check,Card"), Field(5, 5, "%-3s"), FieldTableEntry{}};
    ASSERT_EQ(PkSessionStart(&form_), 0);
    ASSERT_NE(PkTemplateLoad(&form_, fields_.data(), 1), 0);
    ASSERT_EQ(PkWindowOpen(&form_.window, 2, 5, 14, 74, kPkFrameSingle, 0, 32, " Test "), 0);
  }
  void TearDown() override {
    PkWindowClose(&form_.window);
    PkSessionEnd(&form_);
  }
  FieldTableEntry* T() { return fields_.data(); }
  TagForm form_{};
  std::vector<FieldTableEntry> fields_;
};

// The marker picks the choice by its meaning: Y is choice 1 in field 2 but choice 2 in field 3. Y,
// y and the value 1 mean yes, N and 0 mean no, and reading back gives a capital Y or N in each
// case.
TEST_F(FormFields, TwoStateFieldsFollowTheirMarker) {
  struct Case {
    int field;
    char value;
    int choice;
  };
  for (Case c : {Case{2, 'Y', 1}, Case{2, 'y', 1}, Case{2, 1, 1}, Case{2, 'N', 2}, Case{2, 0, 2}, Case{3, 'Y', 2},
                 Case{3, 'N', 1}}) {
    FieldSetYN(T(), c.field, c.value);
    EXPECT_EQ(PkChoiceGet(T(), c.field), c.choice) << c.field << " " << int(c.value);
    bool yes = c.value == 'Y' || c.value == 'y' || c.value == 1;
    EXPECT_EQ(FieldGetYN(T(), c.field), yes ? 'Y' : 'N');
  }
}

TEST_F(FormFields, OptionFieldsByCodeCharacter) {
  PkChoiceSet(T(), 4, 2);
  // The codes stand in the order of the choices, and the final 0 ends the list. Choice 2 gives the
  // second code, K; choice 3 with only two codes gives a blank.
  EXPECT_EQ(FieldGetOption(T(), 4, 'C', 'K', 'R', 0), 'K');
  PkChoiceSet(T(), 4, 3);
  EXPECT_EQ(FieldGetOption(T(), 4, 'C', 'K', 0), ' ');  // beyond the list
}

TEST_F(FormFields, MarkersAreDrawnOverTheFieldAndTakenAway) {
  PkFieldSet(T(), 5, "AB");
  ASSERT_TRUE(FieldShowText(&form_, "FIRST", 5));
  std::string row = PkScreenRow(2 + 5);
  // The window's top row is 2 and field 5 lies on row 5 within it, hence screen row 7.
  size_t at = row.find("FIR");
  ASSERT_NE(at, std::string::npos) << row;
  EXPECT_EQ(row.find("FIRST"), std::string::npos);  // cut at the field's width
  ASSERT_TRUE(FieldRestoreText(&form_, "FIRST", 5));
  row = PkScreenRow(2 + 5);
  // Restoring redraws the field's own value, padded to its width of three, so nothing of the
  // marker is left behind.
  EXPECT_EQ(row.substr(at, 3), "AB ");
  EXPECT_FALSE(FieldShowText(&form_, "LAST ", 9));  // no such field

  // Outside a running form there is no current field to draw on.
  EXPECT_EQ(FieldShowFirst(&form_), 0);
  // Field number 0 stands for the current field, which exists only while a form runs.
  EXPECT_FALSE(FieldShowText(&form_, "FIRST", 0));
}

// Range fields of a running form: the markers stay while the form redraws,
// and typing replaces them.
int32_t ShowFirstOnEntry(TagForm* form) { return FieldShowFirst(form); }
int32_t ShowLastOnEntry(TagForm* form) { return FieldShowLast(form); }

TEST_F(FormFields, MarkersStayOverTheFieldsOfARunningForm) {
  fields_[0].entryRoutine = ShowFirstOnEntry;
  fields_[4].entryRoutine = ShowLastOnEntry;
  // SetUp loaded the table before the entry routines were set, so it is loaded again with them in
  // place.
  ASSERT_NE(PkTemplateLoad(&form_, fields_.data(), 1), 0);
  ScreenRecorder screens("Tab Tab Tab Tab \"XY\" Esc");
  PkFormRun(&form_);
  // Seen()[n] is the screen after n keys: 0 is field 1 before any key, 4 is field 5 after four
  // Tabs, and 5 comes once typing has begun. LAST shows as LAS in a field three wide.
  ASSERT_GE(screens.Seen().size(), 6u) << screens.All();
  EXPECT_NE(screens.Seen()[0].find("FIRST"), std::string::npos) << screens.Seen()[0];
  EXPECT_NE(screens.Seen()[4].find("FIRST"), std::string::npos) << "kept while another field is current\n"
                                                                 << screens.Seen()[4];
  EXPECT_NE(screens.Seen()[4].find("LAS"), std::string::npos) << screens.Seen()[4];
  EXPECT_EQ(screens.Seen()[5].find("LAS"), std::string::npos) << "typing replaces the marker\n" << screens.Seen()[5];
  EXPECT_EQ(PkFieldText(T(), 5), "XY");
}

TEST_F(FormFields, LeavingAskedOnlyWhenTheFirstFieldHoldsText) {
  {
    ScreenRecorder screens;
    // The first field is empty, so the answer is yes at once and no key is awaited.
    EXPECT_EQ(ScreenConfirmLeave(&form_), 1);
    EXPECT_EQ(screens.Waits(), 0u);
  }
  PkFieldSet(T(), 1, "ACME");
  {
    ScreenRecorder no({kPkKeyRight, kPkKeyEnter});
    EXPECT_EQ(ScreenConfirmLeave(&form_), 0);
    EXPECT_TRUE(no.Saw("Leave this screen without saving?"));
  }
  ScreenRecorder yes({kPkKeyEnter});
  EXPECT_EQ(ScreenConfirmLeave(&form_), 1);
  // Without a form there is no first field to look at, so the question is asked and No gives 0.
  ScreenRecorder asked({kPkKeyRight, kPkKeyEnter});
  EXPECT_EQ(ScreenConfirmLeave(nullptr), 0);
}

// As a leave routine, No must keep the form running: the question's 0 is the
// run-time's "go on", which would leave anyway.
TEST_F(FormFields, NoToTheLeaveQuestionKeepsTheFormOpen) {
  form_.leaveRoutine = &ScreenLeaveRoutine;
  ASSERT_NE(PkTemplateLoad(&form_, fields_.data(), 1), 0);
  // Typing A makes the first Esc ask, and Right Enter answers No. Four Tabs then lead to field 5,
  // which takes XY, and the second Esc is confirmed with Enter. XY can only arrive there if the
  // form was still running after No.
  ScreenRecorder screens("\"A\" Esc Right Enter Tab Tab Tab Tab \"XY\" Esc Enter");
  PkFormRun(&form_);
  EXPECT_EQ(PkFieldText(T(), 5), "XY") << screens.All();
}

}  // namespace
