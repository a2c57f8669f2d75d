// File sets, numbered work files and the table classes on real files in a
// scratch company folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dbtable.h"
#include "core/filesets.h"
#include "dictfolder.h"
#include "records/account_record.h"

using dicttest::DictFolder;
using dicttest::Put;

namespace {

// ---- file sets -------------------------------------------------------------------

int16_t* g_watched = nullptr;
// Holds the nonzero handles found in g_watched at the moment of each error report. It keeps
// growing from report to report, so a test clears it before the call it wants to observe.
std::vector<int16_t> g_openAtReport;

// Passes the report on to Capture first, so corefiles::Reports() still fills while this hook is
// set. With g_watched null it does nothing more.
void WatchHandles(const DbErrorReport& r) {
  corefiles::Capture(r);
  if (g_watched)
    for (int i = 0; i < kFileSetSize; ++i)
      if (g_watched[i]) g_openAtReport.push_back(g_watched[i]);
}

// Files 1, 22, 43 and 52 exist and 18 does not, so the fifth open fails. Zeros in the array alone
// would not prove that the four files were closed, so the hook records their handles during the
// report and NxClose is tried on each one afterwards.
TEST_F(DictFolder, FileSetWithAMissingFifthFileClosesWhatItOpened) {
  for (int n : {1, 22, 43, 52}) Create(n);
  int16_t handles[kFileSetSize] = {};
  g_watched = handles;
  g_openAtReport.clear();
  DbErrorHookSet(&WatchHandles);
  EXPECT_EQ(FilesOpen(handles, 1, 22, 43, 52, 18, 0), nx::kFileNotFound);
  // The hook stays set, and handles is a local array, so the pointer is cleared before a later
  // report could read through it.
  g_watched = nullptr;
  for (int16_t h : handles) EXPECT_EQ(h, 0);
  ASSERT_EQ(g_openAtReport.size(), 4u) << "the failure is reported while the four are open";
  for (int16_t h : g_openAtReport) EXPECT_EQ(NxClose(h), nx::kFileNotOpen) << "handle " << h << " was closed";
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(corefiles::Reports().back().operation, -100);
}

// With the database file set to 0444 both lists fail and leave all handles zero. After 0644 the
// same files open again.
TEST_F(DictFolder, ReadOnlyCompanyFileIsRefusedBeforeAnythingOpens) {
  Create(1);
  Create(22);
  // A company's files are written through the folder's one database.
  const std::string database = dir_ + "/" + nx::kFolderDatabase;
  ASSERT_EQ(chmod(database.c_str(), 0444), 0);
  int16_t handles[kFileSetSize] = {};
  EXPECT_EQ(FilesOpen(handles, 22, 1, 0), nx::kPermissionDenied);
  for (int16_t h : handles) EXPECT_EQ(h, 0);
  // The first company file of a list is tested, behind files of other folders too.
  g_watched = handles;
  g_openAtReport.clear();
  DbErrorHookSet(&WatchHandles);
  // File 22 is tested for writing even though its entry asks for read-only mode. The key
  // definitions come first in the list and are not refused, so one handle is open at the report,
  // and it too is zero afterwards.
  EXPECT_EQ(FilesOpen(handles, kFileKeyDefinitions, FileSetEntry(22, nx::kModeReadOnly), 0), nx::kPermissionDenied);
  g_watched = nullptr;
  EXPECT_EQ(g_openAtReport.size(), 1u) << "the key definitions were open";
  for (int16_t h : handles) EXPECT_EQ(h, 0);
  EXPECT_EQ(FileAccessCheck(FilePath(22)), nx::kPermissionDenied);
  EXPECT_EQ(FileAccessCheck(FilePath(1)), nx::kPermissionDenied);
  // A path that does not exist gives its own status, so a caller can tell a missing file from a
  // read-only one.
  EXPECT_EQ(FileAccessCheck((dir_ + "/NOSUCH.DB").c_str()), nx::kFileNotFound);

  ASSERT_EQ(chmod(database.c_str(), 0644), 0);
  EXPECT_EQ(FileAccessCheck(FilePath(1)), 0);
  EXPECT_EQ(FilesOpen(handles, 1, FileSetEntry(22, nx::kModeReadOnly), 0), 0);
  EXPECT_NE(handles[1], 0);
  EXPECT_EQ(FilesClose(handles), 0);
}

TEST_F(DictFolder, FileSetEntriesCarryTheirOpenModes) {
  Create(22);
  Create(1);
  int16_t handles[kFileSetSize] = {};
  // An entry is the mode plus the file number in one integer: 1024 is 0x0400 and 22 is 0x16,
  // together 0x0416. The next call passes that literal directly.
  EXPECT_EQ(FileSetEntry(22, 1024), 0x0416);
  ASSERT_EQ(FilesOpen(handles, 0x0416, FileSetEntry(1, nx::kModeReadOnly), 0), 0);
  TagAccount a{};
  Put(a.accountNumber, sizeof a.accountNumber, "1000");
  // handles[1] belongs to the second entry of the list, the account file opened read-only, so the
  // mode packed into an entry reaches its own file.
  EXPECT_EQ(NxWrite(nx::kOpInsert, handles[1], nullptr, &a, sizeof a), nx::kAccessDenied) << "read-only open";
  EXPECT_EQ(FilesClose(handles), 0);
  for (int16_t h : handles) EXPECT_EQ(h, 0);
  EXPECT_EQ(FilesClose(handles), 0) << "nothing open: nothing to do";
}

// dir_ is passed once without a trailing slash and once with one. The second call asks for file
// 22, which was never created, so it must fail. The single report at the end shows that the first
// call reported nothing.
TEST_F(DictFolder, FileOpenInFolderAddsTheSeparator) {
  Create(1);
  int16_t h = 0;
  ASSERT_EQ(FileOpenInFolder(1, 0, &h, dir_.c_str()), 0);
  NxClose(h);
  h = 0;
  EXPECT_EQ(FileOpenInFolder(22, 0, &h, (dir_ + "/").c_str()), nx::kFileNotFound);
  EXPECT_EQ(corefiles::Reports().size(), 1u);
}

// ---- numbered work files ---------------------------------------------------------

#pragma pack(push, 1)
struct WorkSpec {
  nx::NxFileSpec file;
  nx::NxKeySpec key;
};
#pragma pack(pop)

// One string key that allows duplicates, on records of 32 bytes. A record written to such a file
// must have that length, as rec in the next test does.
WorkSpec WorkFileSpec() {
  WorkSpec s{};
  s.file.recordLength = 32;
  s.file.pageSize = 4096;
  s.file.keyCount = 1;
  s.key = nx::NxKeySpec{1, 11, int16_t(nx::kKeyExtendedType | nx::kKeyDuplicates), 0, nx::kTypeString, 0, 0, 0, 0};
  return s;
}

// The first file still exists when the second is made, so the number moves from 001 to 002. The
// base name's own extension is dropped: "autopay.xyz" gives autopay.002.
TEST_F(DictFolder, WorkFileTakesTheFirstFreeNumber) {
  WorkSpec spec = WorkFileSpec();
  int16_t h1 = 0, h2 = 0;
  char path[1088];
  ASSERT_EQ(TempFileCreate(0, &h1, path, "autopay", &spec.file, &spec.key), 0);
  EXPECT_EQ(std::string(path), dir_ + "/autopay.001");
  ASSERT_EQ(TempFileCreate(0, &h2, path, "autopay.xyz", &spec.file, &spec.key), 0);
  EXPECT_EQ(std::string(path), dir_ + "/autopay.002");
  EXPECT_NE(h2, 0);
  uint8_t rec[32] = "ABC";
  EXPECT_EQ(NxWrite(nx::kOpInsert, h2, nullptr, rec, sizeof rec), 0) << "created and opened";
  NxClose(h1);
  NxClose(h2);
}

// Every number up to kTempFileMax is taken, number 2 by a plain file. The call must fail instead
// of reusing a name or running on to 026.
TEST_F(DictFolder, WorkFileNeverTakesOverAnExistingFile) {
  WorkSpec spec = WorkFileSpec();
  for (int n = 1; n <= kTempFileMax; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/autopo.%03d", n);
    // A plain file of the same name takes the number as well.
    if (n == 2)
      corefiles::TouchPlain(dir_ + name);
    else
      corefiles::Touch(dir_ + name);
  }
  // Starts at 7 so that the zero checked below must come from the failed call.
  int16_t h = 7;
  char path[1088] = "";
  EXPECT_EQ(TempFileCreate(0, &h, path, "autopo", &spec.file, &spec.key), nx::kFileExists);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(NxExists((dir_ + "/autopo.026").c_str()), nx::kFileNotFound);
  int64_t bytes = 0;
  int32_t records = -1;
  // The counts match what the loop left behind: one record in 001 and one byte in 002. records
  // starts at -1, so the 1 has to come from NxFileSize.
  ASSERT_EQ(NxFileSize((dir_ + "/autopo.001").c_str(), &bytes, &records), 0);
  EXPECT_EQ(records, 1) << "left as it was";
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/autopo.002"), 1u) << "left as it was";
}

// ---- table classes ---------------------------------------------------------------

class ActiveTable : public DictFolder {
 protected:
  // Leaves h_ open on six accounts, three of them flagged 'I'. The tests treat a blank or NUL flag
  // as active.
  void SetUp() override {
    DictFolder::SetUp();
    Create(1);
    h_ = OpenFile(1);
    // Key 0 order: 1000 A, 1100 I, 1200 blank, 1300 I, 1400 NUL, 1500 I.
    const std::pair<const char*, char> rows[] = {{"1000", 'A'}, {"1100", 'I'}, {"1200", ' '},
                                                 {"1300", 'I'}, {"1400", 0},   {"1500", 'I'}};
    for (auto [number, flag] : rows) Insert(number, flag);
  }
  void TearDown() override {
    // h_ is a member and would otherwise be destroyed only after TearDown, leaving the file open
    // while the base class cleans up the folder.
    h_.Close();
    DictFolder::TearDown();
  }
  // A failed ASSERT_EQ returns from this helper only; SetUp would go on with the next row.
  void Insert(const char* number, char flag) {
    TagAccount a{};
    Put(a.accountNumber, sizeof a.accountNumber, number);
    Put(a.description, sizeof a.description, number);
    a.activeFlag = flag;
    ASSERT_EQ(NxWrite(nx::kOpInsert, h_.get(), nullptr, &a, sizeof a), 0);
  }
  static std::string Number(const TagAccount& a) { return std::string(a.accountNumber, 4); }
  // Reads with first, then repeats next until the status is not 0, the key buffer being carried
  // from read to read. An error ends the walk just like the end of the file, so it shows up only
  // as a shorter list.
  std::vector<std::string> Walk(CDbTable& t, int16_t first, int16_t next) {
    std::vector<std::string> out;
    TagAccount a;
    uint8_t key[256] = {};
    for (int st = t.Read(first, key, &a, sizeof a); st == 0; st = t.Read(next, key, &a, sizeof a))
      out.push_back(Number(a));
    return out;
  }
  FileHandle h_;
};

TEST_F(ActiveTable, ReadsStepOverInactiveAccounts) {
  CDbTblActiveAcct t(h_.get());
  const std::vector<std::string> forward{"1000", "1200", "1400"};
  EXPECT_EQ(Walk(t, nx::kOpGetFirst, nx::kOpGetNext), forward);
  EXPECT_EQ(Walk(t, nx::kOpGetLast, nx::kOpGetPrevious), (std::vector<std::string>{"1400", "1200", "1000"}));
  // Step reads ignore the keys. They give the same list here because SetUp inserted the rows in
  // key order.
  EXPECT_EQ(Walk(t, nx::kOpStepFirst, nx::kOpStepNext), forward);

  TagAccount a;
  uint8_t key[256] = {};
  Put(reinterpret_cast<char*>(key), 11, "1100");
  // An exact read cannot step on to another account, so it returns a status of its own. The file
  // is still positioned on 1100, which the position call below relies on.
  EXPECT_EQ(t.Read(nx::kOpGetEqual, key, &a, sizeof a), kStatusInactiveRecord);
  uint32_t pos = 0;
  ASSERT_EQ(t.Position(nx::kOpGetPosition, &pos), 0);
  std::memcpy(key, &pos, sizeof pos);
  EXPECT_EQ(t.Read(nx::kOpGetDirect, key, &a, sizeof a), 0) << "by position the inactive record is delivered";
  EXPECT_EQ(Number(a), "1100");

  // The key buffer now holds the position bytes from the direct read, so the account number has to
  // be put in again.
  Put(reinterpret_cast<char*>(key), 11, "1100");
  ASSERT_EQ(t.Read(nx::kOpGetGreaterOrEqual, key, &a, sizeof a), 0);
  EXPECT_EQ(Number(a), "1200");
  Put(reinterpret_cast<char*>(key), 11, "1300");
  // The lock bias is added to the operation code, and the class must still recognise the exact
  // read underneath it.
  ASSERT_EQ(t.Read(nx::kOpGetEqual + nx::kLockSingleWait, key, &a, sizeof a), kStatusInactiveRecord);
  Put(reinterpret_cast<char*>(key), 11, "1500");
  // 1500 is the last account and is inactive, so stepping forward runs off the end.
  EXPECT_EQ(t.Read(nx::kOpGetGreaterOrEqual, key, &a, sizeof a), nx::kEndOfFile);
}

TEST_F(ActiveTable, FileOfInactiveRecordsGivesEndOfFile) {
  uint8_t key[256] = {};
  TagAccount a;
  // Reads through NxRead and not the class, and flags every account 'I', so that reads from either
  // end find nothing to deliver.
  for (int st = NxRead(nx::kOpGetFirst, h_.get(), key, &a, sizeof a); st == 0;
       st = NxRead(nx::kOpGetNext, h_.get(), key, &a, sizeof a)) {
    a.activeFlag = 'I';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h_.get(), nullptr, &a, sizeof a), 0);
  }
  CDbTblActiveAcct t(h_.get());
  EXPECT_EQ(t.Read(nx::kOpGetFirst, key, &a, sizeof a), nx::kEndOfFile);
  EXPECT_EQ(t.Read(nx::kOpGetLast, key, &a, sizeof a), nx::kEndOfFile);
}

int g_deleted = 0;
// Returning 0 lets the purge go on. The cookie is the last argument of DeleteInactiveRecords,
// handed through unchanged.
int CountDeleted(void* record, long cookie) {
  EXPECT_EQ(static_cast<TagAccount*>(record)->activeFlag, 'I');
  EXPECT_EQ(cookie, 42);
  ++g_deleted;
  return 0;
}

// The accounts 1100, 1300 and 1500 go, so the callback runs three times and three records remain.
// The second purge finds nothing to delete, yet it also leaves an index that the caller has to
// drop.
TEST_F(ActiveTable, PurgeDeletesOnlyInactiveRecords) {
  ASSERT_EQ(NxSetDefaults(h_.get(), 0, -1), 0);
  g_deleted = 0;
  TagAccount rec;
  EXPECT_EQ(DeleteInactiveRecords(1, h_.get(), 73, 'I', &rec, &CountDeleted, 42), 0);
  EXPECT_EQ(g_deleted, 3);
  int16_t path = -1, bias = 0;
  NxGetDefaults(h_.get(), &path, &bias);
  EXPECT_EQ(path, 0) << "the key path comes back";
  CDbTable plain(h_.get());
  EXPECT_EQ(Walk(plain, nx::kOpGetFirst, nx::kOpGetNext), (std::vector<std::string>{"1000", "1200", "1400"}));
  EXPECT_EQ(SupIndexDrop(1, h_.get()), 0) << "the purge's index is dropped by the caller";
  EXPECT_EQ(Walk(plain, nx::kOpGetLast, nx::kOpGetPrevious), (std::vector<std::string>{"1400", "1200", "1000"}));

  // Nothing left to purge.
  g_deleted = 0;
  EXPECT_EQ(DeleteInactiveRecords(1, h_.get(), 73, 'I', &rec, &CountDeleted, 42), 0);
  EXPECT_EQ(g_deleted, 0);
  EXPECT_EQ(NxRecordCount(h_.get()), 3);
  EXPECT_EQ(SupIndexDrop(1, h_.get()), 0);
}

// Any nonzero result stops the purge; 77 is easy to recognise when it comes back.
int StopAtFirst(void*, long) { return 77; }

TEST_F(ActiveTable, PurgeStopsOnTheCallbacksResult) {
  TagAccount rec;
  EXPECT_EQ(DeleteInactiveRecords(1, h_.get(), 73, 'I', &rec, &StopAtFirst, 0), 77);
  // Six less one: the record passed to the callback is deleted even though the callback asked to
  // stop.
  EXPECT_EQ(NxRecordCount(h_.get()), 5);
}

// A table built on a handle leaves it open when destroyed, while a table that opened its own file
// closes it. The value of own is kept outside the block so that NxClose can test it after the
// destructor has run.
TEST_F(ActiveTable, OwnedHandlesCloseAndAdoptedOnesStayOpen) {
  {
    CDbTblActiveAcct adopted(h_.get());
    // Open succeeds without opening anything, and Handle() still gives the caller's handle.
    EXPECT_EQ(adopted.Open(1), 0) << "a held handle is kept";
    EXPECT_EQ(adopted.Handle(), h_.get());
  }
  EXPECT_EQ(NxRecordCount(h_.get()), 6) << "the caller's handle is still open";

  int16_t own = 0;
  {
    CDbTblActiveAcct t;
    // Without an open file the count and the defaults both answer -1.
    EXPECT_EQ(t.GetNumRecs(), -1);
    int kp = 0, lb = 0;
    EXPECT_EQ(t.GetDefaults(&kp, &lb), -1);
    ASSERT_EQ(t.Open(1), 0);
    EXPECT_TRUE(t.Opened());
    own = t.Handle();
    EXPECT_EQ(t.GetNumRecs(), 6);
    EXPECT_EQ(t.SelectIndex(2), 0);
    ASSERT_EQ(t.GetDefaults(&kp, &lb), 0);
    EXPECT_EQ(kp, 2);
  }
  EXPECT_EQ(NxClose(own), nx::kFileNotOpen) << "closed by the destructor";

  CDbTable missing;
  // File 9 was never created. The failed open leaves the table closed, and closing it then is
  // harmless.
  EXPECT_EQ(missing.Open(9), nx::kFileNotFound);
  EXPECT_FALSE(missing.Opened());
  EXPECT_EQ(missing.Close(), 0);
}

// The state is saved on 1300 in key path 0, then disturbed by moving to the first record of path
// 1. After Restore the next read must give 1400, which needs both the path and the position back.
TEST_F(ActiveTable, LookStatePutsBackPathAndPosition) {
  uint8_t key[256] = {};
  TagAccount a;
  Put(reinterpret_cast<char*>(key), 11, "1300");
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h_.get(), key, &a, sizeof a), 0);
  LookState state(h_.get());
  ASSERT_EQ(state.Save(), 0);
  NxSetDefaults(h_.get(), 1, -1);
  ASSERT_EQ(NxRead(nx::kOpGetFirst, h_.get(), key, &a, sizeof a), 0);
  ASSERT_EQ(state.Restore(), 0);
  ASSERT_EQ(NxRead(nx::kOpGetNext, h_.get(), key, &a, sizeof a), 0);
  EXPECT_EQ(Number(a), "1400");
}

}  // namespace
