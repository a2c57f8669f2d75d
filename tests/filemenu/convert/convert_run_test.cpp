// The conversion engine and its front end: the space figures, the codes it
// refuses, a 5.0 folder converted file by file (and left whole by a failure
// or a kill), the users and purchase lines it brings over, and the screen.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "company.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "layoutcheck.h"
#include "convert/convert_run.h"
#include "convert/upgrade.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/filespec.h"
#include "msgfolder.h"
#include "nexdb/nexdb.h"
#include "oldfiles.h"
#include "ownprog.h"
#include "panelkit/files.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/companypref_record.h"
#include "records/defaultspref_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "peer.h"
#include "records/doc_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/pref_record.h"
#include "records/systempref_record.h"
#include "records/user_record.h"

namespace convertruntest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Gives one line per report with its status, operation and path, so that a failed expectation can
// print what went wrong below the conversion.
std::string ReportsText() {
  std::string out;
  for (const corefiles::Report& r : corefiles::Reports())
    out += std::to_string(r.status) + " op " + std::to_string(r.operation) + " " + r.path + "\n";
  return out;
}

// Builds a zeroed preference record with only its key filled in. The copy takes kPrefKeySize bytes
// whatever the text's length, so literal keys are padded with blanks, and length must be at least
// kPrefKeySize.
Bytes OlderPref(const char* key, int length) {
  Bytes b(static_cast<size_t>(length), 0);
  std::memcpy(b.data(), key, kPrefKeySize);
  return b;
}

// The total is odd, so a different rounding in either figure would show in the last digit. An
// empty company needs nothing either way.
TEST(ConvertFigures, SpaceNeededFromTheTotalAndTheLargestFile) {
  uint64_t keep = 0, deleting = 0;
  ConvertSpaceNeeded(1000001, 400000, &keep, &deleting);
  EXPECT_EQ(keep, 1500001u);
  EXPECT_EQ(deleting, 900001u);
  ConvertSpaceNeeded(0, 0, &keep, &deleting);
  EXPECT_EQ(keep + deleting, 0u);
}

// In the cases that have a text it is the code less two, so 7 gives 5.0 and 15 gives 13.0. Codes 6
// and 16 lie just outside that range and give N/A.
TEST(ConvertFigures, VersionTexts) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{7, "5.0"}, {9, "7.0"}, {10, "8.0"}, {12, "10.0"}, {15, "13.0"}, {16, "N/A"}, {6, "N/A"}, {0, "N/A"}};
  for (const auto& c : cases) {
    char text[8] = {};
    ConvertVersionText(text, c.code);
    EXPECT_STREQ(text, c.text) << c.code;
  }
}

// Runs the engine in a company folder of its own. Tests take Names() before a run and compare it
// afterwards, which shows that a refused run has neither made nor removed a file.
class ConvertRun : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    ownprog::Use(dir_);
  }
  void TearDown() override {
    // The fault and the set disk figure go before the base class cleans up, and also after a test
    // that an ASSERT ended early, so that neither is still in force there or in the next test.
    NxFaultClear();
    PkDiskFreeSet(-1);
    CompanyFolder::TearDown();
  }
  static std::vector<std::string> Names() { return oldfiles::Names(); }
  // Passes the same needed figure for keeping and for deleting, so deleteOld does not change the
  // space check; the defaults, 0 needed of 1 available, pass it. The engine returns 1 even when it
  // refuses, and the outcome comes through result, which starts at -5 so that a run that leaves it
  // unset shows.
  static int Run(int code, uint64_t needed = 0, uint64_t available = 1, int deleteOld = 0) {
    ConvertVersionSet(code);
    int result = -5;
    EXPECT_EQ(FileConvertRun(DataPath(), deleteOld, needed, needed, available, &result), 1);
    return result;
  }
  // A current company: every company file.
  void Current() {
    // Numbers 44 to 46 and 49 to 51 are left out here, as they are in the check of the converted
    // folder further down.
    for (int f = 1; f <= 101; ++f)
      if (FileIsCompanyFile(f) && f != 44 && f != 45 && f != 46 && f != 49 && f != 50 && f != 51) Create({f});
  }
  // Feeds keys to the screens and keeps what they showed. Clear it between two runs in one test,
  // or a message of the first run can satisfy the check on the second.
  msgtest::Screens keys_;
};

TEST_F(ConvertRun, NeededEqualToAvailablePassesOneByteMoreIsRefused) {
  Current();
  const auto names = Names();
  // The code of a current company ends the run with a message of its own, so seeing that message
  // shows that 900001 needed of 900001 available got past the space check, without converting
  // anything.
  EXPECT_EQ(Run(kUpgradeCodeCurrent, 900001, 900001), kConvertCancelled);
  EXPECT_FALSE(keys_.SawMessage(kMsgConvertNoSpace));
  EXPECT_TRUE(keys_.SawMessage(kMsgConvertCurrent)) << "the space check passed";
  keys_.Clear();
  EXPECT_EQ(Run(kUpgradeCode120, 900002, 900001), kConvertCancelled);
  EXPECT_TRUE(keys_.SawMessage(kMsgConvertNoSpace)) << keys_.All();
  EXPECT_EQ(Names(), names);
}

TEST_F(ConvertRun, CodesWithoutAConverterAreRefusedBeforeAnythingIsMade) {
  oldfiles::Create(kAcctFile, 100, {{0, 4}});
  const auto names = Names();
  // Code 9 is among them although ConvertVersionText gives it the text 7.0: a release can have a
  // name and still have no converter.
  for (int code : {8, 9, 20, 0, 2, 3, 4, 19}) {
    SCOPED_TRACE(code);
    keys_.Clear();
    EXPECT_EQ(Run(code), kConvertCancelled);
    EXPECT_TRUE(keys_.SawMessage(kMsgConvertRefused)) << keys_.All();
    EXPECT_EQ(Names(), names);
  }
  // The two kinds of code that do have a converter, for contrast: 7 is converted file by file, 12
  // in place.
  EXPECT_TRUE(ConvertCodeIsFileByFile(7));
  EXPECT_TRUE(UpgradeCodeIsInPlace(12));
}

TEST_F(ConvertRun, AnotherProgramWithTheCompanyOpenRefusesTheRun) {
  Current();
  NxIdle();
  // The peer sends 'L' once it holds the customer file and then waits for 'Q', so the checks in
  // between run while the file is open. Join gives its return value: 1 when the open failed, 2
  // when another letter came.
  Peer holder([](Peer& p) {
    FileHandle h;
    if (h.Open(kCustomerFile, nx::kModeNormal)) return 1;
    p.Send('L');
    if (p.Recv() != 'Q') return 2;
    return 0;
  });
  ASSERT_EQ(holder.Recv(), 'L');
  std::string name;
  EXPECT_TRUE(ConvertFolderInUse(DataPath(), &name));
  EXPECT_EQ(name, "ZORCUST.DB");
  EXPECT_EQ(Run(kUpgradeCode120), kConvertCancelled);
  EXPECT_TRUE(keys_.SawMessage(kMsgConvertInUse)) << keys_.All();
  holder.Send('Q');
  EXPECT_EQ(holder.Join(), 0);
  // With the holder gone the folder is free again, so the refusal came from the peer's open file
  // and not from something the first check left open.
  EXPECT_FALSE(ConvertFolderInUse(DataPath(), &name));
}

TEST_F(ConvertRun, TheEstimateCountsTheListedFilesThatArePresent) {
  for (int f : {kFileGnrl, kUserFile, kProductFile}) Create({f});
  // The buffer is a temporary that lives to the end of the statement, which is long enough for the
  // insert.
  Insert(kProductFile, Bytes(668, 'p').data(), 668);
  uint64_t largest = 0, total = 0, sum = 0, most = 0;
  for (int f : {kFileGnrl, kUserFile, kProductFile}) {
    int64_t bytes = 0;
    int32_t records = 0;
    ASSERT_EQ(NxFileSize(FilePath(f), &bytes, &records), 0);
    sum += static_cast<uint64_t>(bytes);
    most = std::max(most, static_cast<uint64_t>(bytes));
  }
  // Only three files are present, yet the estimate returns 0: a listed file that is absent adds
  // nothing and is no error. The sum and the largest size are worked out separately above.
  EXPECT_EQ(ConvertSpaceEstimate(DataPath(), &largest, &total, kUpgradeCode130), 0);
  EXPECT_EQ(total, sum);
  EXPECT_EQ(largest, most);
  // Code 7 counts another set of files, none of which is in this folder. Both figures must be set
  // to 0, not left at the values of the call before.
  EXPECT_EQ(ConvertSpaceEstimate(DataPath(), &largest, &total, 7), 0);
  EXPECT_EQ(total + largest, 0u);
}

// ---- Command 107's screen -------------------------------------------------------

TEST_F(ConvertRun, TheScreenShowsTheVersionAndTheSpaceAndEscConvertsNothing) {
  Current();
  // A fixed figure makes the shown text the same on every machine; 5000000 must appear with its
  // thousands separated.
  PkDiskFreeSet(5000000);
  const auto names = Names();
  keys_.FeedKeys({kPkKeyEsc, kPkKeyEnter});
  EXPECT_EQ(FileConvert(DataPath(), -1), kConvertCancelled);
  EXPECT_TRUE(keys_.Saw(" Convert Company Data ")) << keys_.All();
  EXPECT_TRUE(keys_.Saw("N/A")) << keys_.All();
  EXPECT_TRUE(keys_.Saw("5,000,000")) << keys_.All();
  EXPECT_EQ(Names(), names);
  // F10 on a folder of no release it knows: refused with its message.
  keys_.Clear();
  keys_.FeedKeys({kPkKeyF10, kPkKeyEnter});
  EXPECT_EQ(FileConvert(DataPath(), -1), kConvertCancelled);
  EXPECT_TRUE(keys_.SawMessage(kMsgConvertRefused)) << keys_.All();
  EXPECT_EQ(Names(), names);
}

// The numbers are the window's corners, rows 6 to 15 and columns 6 to 73, and must follow the
// window if it is moved or resized. An empty list of offences is the pass.
TEST(ConvertScreenLayout, FieldsStayInsideTheWindow) {
  const PkScreenResources res = SourceScreens();
  const auto offences =
      ScreenOffences(res, kConvertScreenName, 6, 6, 15, 73, kPkFrameDouble, FieldTableOf(FileConvertFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

// ---- A 5.0 folder, file by file ------------------------------------------------

class FileByFile : public ConvertRun {
 protected:
  // The older files of every step, empty, with the older general file and
  // the mark of the release.
  void OlderFolder() {
    // The current files go first, because a single one left in the folder makes the run refuse, as
    // the terms file does in AFileTheRunWouldMakeIsNeverMadeOver.
    for (int f = 1; f <= 101; ++f)
      if (FileIsCompanyFile(f) && NxExists(FilePath(f)) == 0) {
        ASSERT_EQ(NxDelete(FilePath(f)), 0) << "the fixture's own " << f;
      }
    // The files of the older release (1 to 66), but those no step reads.
    for (int f = 1; f <= 66; ++f) {
      // Without an older fixed-asset file its step has nothing to convert, which a later test
      // relies on. The general file needs real records and is written by OlderGeneral.
      if (!FileIsCompanyFile(f) || f == kFixedAssetFile || f == kFileGnrl) continue;
      if ((f >= 44 && f <= 46) || (f >= 49 && f <= 51) || f == 38 || f == 39 || (f >= 62 && f <= 65)) continue;
      if (f == 19 || f == 20 || f == 54 || f == 55 || f == 59 || f == 60) continue;
      // A record length of 100 and a 4-byte key will do for each of these files, since they stay
      // empty and no record is ever read from them.
      oldfiles::Create(f, 100, {{0, 4}});
    }
    oldfiles::Create(44, 100, {{0, 4}});  // XA43QCOL.DB tells the release
    oldfiles::CreateAt(DataFolderFile("XA43FCHG.DB"), 100, {{0, 4}});
    OlderGeneral();
  }
  // Writes one preference record of each kind in its older length. Apart from the keys all bytes
  // are zero, except in the passwords record.
  void OlderGeneral() {
    const std::string path = DataFolderFile(FileNameOld(kFileGnrl));
    oldfiles::CreateGeneral(path);
    FileHandle older;
    ASSERT_EQ(older.OpenPath(path.c_str()), 0);
    auto store = [&](const Bytes& b) {
      char k[nx::kMaxKeyLength + 1] = {};
      ASSERT_EQ(NxWrite(nx::kOpInsert, older.get(), k, const_cast<uint8_t*>(b.data()), static_cast<int32_t>(b.size())), 0);
    };
    store(OlderPref(kPrefKeyCompany, 394));
    store(OlderPref("0Interface     ", 182));
    store(OlderPref("0Statements    ", 426));
    store(OlderPref("0Schedule      ", 226));
    store(OlderPref(kPrefKeyPeriods, 462));
    Bytes passwords = OlderPref(kPrefKeyPasswords, 167);
    // Entries start at byte 17 and lie 15 bytes apart, so entry 2 begins at 17 + 30 = 47. Each
    // character is stored through PkCharToStored, and entries not written stay zero, which means
    // no password.
    auto entry = [&](int i, const char* text) {
      for (size_t c = 0; c < std::strlen(text); ++c)
        passwords[17 + 15 * i + c] = PkCharToStored(static_cast<unsigned char>(text[c]));
    };
    entry(0, "one");
    entry(2, "three");
    entry(4, "five");
    if (supervisor_) entry(5, "boss");
    store(passwords);
    store(OlderPref(kPrefKeyDefaults, 1871));
    store(OlderPref(kPrefKeySystem, 335));
    store(OlderPref(kPrefKeyTransInfo, 271));
  }
  // OlderFolder reads this when it writes the passwords, so a test that wants no supervisor's
  // password must clear it first.
  bool supervisor_ = true;
};

TEST_F(FileByFile, AFiveFolderBecomesACurrentCompanyWithItsUsers) {
  OlderFolder();
  ASSERT_EQ(CompanyVersionDetect(nullptr, nullptr), 7) << ::testing::PrintToString(Names());
  // The last argument is the delete flag. It is 0 here, so the older files must still be there at
  // the end of the test.
  EXPECT_EQ(FileConvertScreen(DataPath(), -1, 0, 0), 0) << keys_.All();
  int missing = 0;
  EXPECT_EQ(CompanyVersionDetect(nullptr, &missing), kVersionNewest) << missing;
  // Every company file is there at its current record length.
  for (int f = 1; f <= 101; ++f) {
    if (!FileIsCompanyFile(f) || (f >= 44 && f <= 46) || (f >= 49 && f <= 51)) continue;
    FileHandle h;
    ASSERT_EQ(h.OpenPath(FilePath(f)), 0) << f;
    nx::NxFileSpec spec{};
    ASSERT_EQ(FileSpecRead(h.get(), &spec), 0) << f;
    // The length is read from the file itself and compared with the table, so a file made with an
    // older layout fails here even when it is empty.
    EXPECT_EQ(spec.recordLength, kDataFiles[f].recordLength) << FileName(f);
  }
  // No fixed-asset step without XA43ASST.DB: the file is there, empty.
  EXPECT_EQ(NxExists(FilePath(kFixedAssetFile)), 0);
  int64_t bytes = 0;
  // Starts at -1 so that the 0 checked below must have come from NxFileSize.
  int32_t records = -1;
  ASSERT_EQ(NxFileSize(FilePath(kFixedAssetFile), &bytes, &records), 0);
  EXPECT_EQ(records, 0);
  // Old entries 0, 2 and 4 are users 1, 3 and 5, their passwords hashes.
  std::vector<std::string> ids;
  for (const auto& u : All<UserRec>(kUserFile)) {
    // Old entry i becomes user i + 1. The length is bounded because a stored id may fill its field
    // without a terminator.
    ids.emplace_back(u.userId, strnlen(u.userId, 5 + 1));
    std::string clear(u.password, strnlen(u.password, sizeof u.password));
    EXPECT_EQ(clear.find("one"), std::string::npos);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"USER_1", "USER_3", "USER_5"}));
  PasswordsPref pw{};
  ASSERT_TRUE(gnrlfile::StoredBytes(kPrefKeyPasswords, &pw, sizeof pw));
  EXPECT_EQ(pw.conversionMark, 'A');
  for (int i = 0; i < kSupervisorPasswordEntry; ++i) EXPECT_EQ(pw.entries[i][0], 0) << "no level password stays";
  // The supervisor's password came across: security stays on.
  TagSystemPref sys{};
  ASSERT_TRUE(gnrlfile::StoredBytes(kPrefKeySystem, &sys, sizeof sys));
  EXPECT_EQ(sys.options[16], 'Y');
  EXPECT_FALSE(keys_.SawMessage(kMsgConvertUnprotected));
  // The older files are kept.
  EXPECT_EQ(NxExists((fs::path(DataPath()) / "XA43ACCT.DB").c_str()), 0);
}

TEST_F(FileByFile, WithoutTheSupervisorsPasswordTheRunSaysTheCompanyIsUnprotected) {
  supervisor_ = false;
  OlderFolder();
  EXPECT_EQ(FileConvertScreen(DataPath(), -1, 0, 1), 0) << keys_.All() << ReportsText();
  EXPECT_TRUE(keys_.SawMessage(kMsgConvertUnprotected)) << keys_.All();
  // With the delete flag no older file of a step is left, nor the open items
  // and finance charges that later steps read.
  for (const std::string& name : Names())
    if (name.rfind("XA43", 0) == 0) {
      // XA43QCOL.DB belongs to no step; the fixture adds it only to tell the release, so it alone
      // may remain after a run with the delete flag.
      EXPECT_EQ(name, "XA43QCOL.DB");
    }
}

TEST_F(FileByFile, AFailureInTheFortiethFilesConverterLeavesOnlyTheOlderFiles) {
  OlderFolder();
  const auto names = Names();
  // The first read of this file fails when the files before it have already been converted. With
  // the delete flag set, unchanged names show both that the new files were taken back and that no
  // older file is deleted before the whole run has succeeded.
  NxFaultSet("XA43PODT.DB", nx::kFaultRead, 1, nx::kIoError);
  EXPECT_EQ(FileConvertScreen(DataPath(), -1, 0, 1), nx::kIoError);
  NxFaultClear();
  EXPECT_EQ(Names(), names);
  // The folder is still recognised as 5.0, so the conversion can be started again.
  EXPECT_EQ(CompanyVersionDetect(nullptr, nullptr), 7);
}

TEST_F(FileByFile, AKilledRunLeavesOnlyTheOlderFiles) {
  OlderFolder();
  const auto names = Names();
  NxIdle();
  pid_t pid = fork();
  if (pid == 0) {
    // The process dies at the read instead of getting an error, so no code of the run can tidy up
    // afterwards. What it had made by then must not show among the names.
    NxFaultSet("XA43PODT.DB", nx::kFaultRead, 1, nx::kFaultKill);
    FileConvertScreen(DataPath(), -1, 0, 1);
    // Reached only if the kill did not come; the parent then sees a normal exit and fails. _exit
    // keeps the child from going on into the fixture's clean-up of the folder it shares with the
    // parent.
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not killed";
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(FileConvertScreen(DataPath(), -1, 0, 0), 0) << "nothing half done stands in the way";
}

TEST_F(FileByFile, AFileTheRunWouldMakeIsNeverMadeOver) {
  OlderFolder();
  Create({kTermsFile});
  const auto names = Names();
  // One current file is enough to refuse the whole run, and the unchanged names show that no other
  // file was made before it was noticed.
  EXPECT_EQ(FileConvertScreen(DataPath(), -1, 0, 0), kConvertCancelled);
  EXPECT_TRUE(keys_.SawMessage(kMsgConvertFileThere)) << keys_.All();
  EXPECT_EQ(Names(), names);
}

TEST_F(FileByFile, AnOlderFileTheRecordManagerCannotReadIsRefusedByName) {
  OlderFolder();
  ASSERT_EQ(NxDelete(DataFolderFile("XA43TERM.DB").c_str()), 0);
  { FILE* f = std::fopen(DataFolderFile("XA43TERM.DB").c_str(), "w"); std::fputs("old", f); std::fclose(f); }
  // Taken after the swap, so the text file counts as part of the folder that the refused run must
  // leave as it was.
  const auto names = Names();
  EXPECT_EQ(FileConvertScreen(DataPath(), -1, 0, 0), kConvertCancelled);
  EXPECT_TRUE(keys_.SawMessage(kMsgConvertNotReadable)) << keys_.All();
  EXPECT_TRUE(keys_.Saw("XA43TERM.DB")) << keys_.All();
  EXPECT_EQ(Names(), names);
}

// ---- Purchase lines -------------------------------------------------------------

TEST_F(ConvertRun, PurchaseLinesShortOfTheirOrderAreComputedAgain) {
  Create({kDocOrderHeaderFile, kDocOrderLineFile});
  TagBiPoHeader header{};
  header.docType = 'O';
  std::snprintf(header.docNumber, sizeof header.docNumber, "%s", "PO-1");
  Insert(kDocOrderHeaderFile, &header, sizeof header);
  auto line = [&](int16_t number, double ordered, double received) {
    TagBiPoDetail d{};
    d.DocType = 'O';
    std::snprintf(d.DocNumber, sizeof d.DocNumber, "%s", "PO-1");
    d.LineNo = number;
    d.LineKind = 1;
    d.QtyOrdered = ordered;
    d.QtyShipped = received;
    d.UnitPrice = 10;
    Insert(kDocOrderLineFile, &d, sizeof d);
  };
  line(1, 5, 0);
  line(2, 5, 2);
  const auto before = All<TagBiPoDetail>(kDocOrderLineFile);
  EXPECT_EQ(ConvertPurchaseLines(), 0);
  const auto after = All<TagBiPoDetail>(kDocOrderLineFile);
  ASSERT_EQ(after.size(), 2u);
  // Whole records are compared, so the first line must come back with every byte the same. For the
  // second line it is only checked that something in the record changed.
  EXPECT_EQ(std::memcmp(&after[0], &before[0], sizeof after[0]), 0) << "5 and 0: left alone";
  EXPECT_NE(std::memcmp(&after[1], &before[1], sizeof after[1]), 0) << "5 and 2: computed again";
}

}  // namespace convertruntest
