// Creating data files from the built key definitions, and the preference
// records read at start-up, on real record-manager files in a scratch folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "records/gltran_record.h"
#include "records/keydef_record.h"
#include "records/openinvoice_record.h"
#include "records/prodtran_record.h"
#include "records/systempref_record.h"
#include "run.h"

namespace fs = std::filesystem;
using corefiles::DataFileExists;
using corefiles::Reports;

namespace {

bool IsReportFile(int n) { return (n >= 44 && n <= 46) || (n >= 49 && n <= 51); }

// The company folder is the scratch folder; key definitions come from the
// program folder of the build.
class CompanyFolder : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    ASSERT_TRUE(DataFileExists(FilePath(kFileKeyDefinitions))) << "the build compiles ZOR4BASE/WZORIDX.DB";
  }
  std::string In(const std::string& name) const { return dir_ + "/" + name; }
  // ZORTERM.DB of the company folder, with one record: data to keep.
  void TermsWithOneRecord() {
    ASSERT_EQ(FileCreate(57, 0, nullptr, nullptr, nullptr), 0);
    FileHandle h;
    ASSERT_EQ(h.Open(57), 0);
    unsigned char rec[36] = "NET30";
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, rec, sizeof rec), 0);
  }
};

struct FileStats {
  int status = -1;
  nx::NxFileSpec file{};
  std::vector<std::vector<nx::NxKeySpec>> keys;
};

FileStats Stats(const std::string& path) {
  FileStats s;
  FileHandle h;
  s.status = h.OpenPath(path.c_str());
  if (s.status) return s;
  unsigned char buf[sizeof(nx::NxFileSpec) + kMaxKeySegments * sizeof(nx::NxKeySpec) + nx::kCollatingSequenceSize];
  uint16_t length = 0;
  s.status = NxStat(h.get(), buf, sizeof buf, &length);
  h.Close();
  if (s.status) return s;
  std::memcpy(&s.file, buf, sizeof s.file);
  size_t at = sizeof s.file;
  for (int k = 0; k < s.file.keyCount; ++k) {
    s.keys.emplace_back();
    nx::NxKeySpec seg;
    do {
      std::memcpy(&seg, buf + at, sizeof seg);
      at += sizeof seg;
      s.keys.back().push_back(seg);
    } while ((seg.flags & nx::kKeySegmented) && at + sizeof seg <= length);
  }
  return s;
}

// The data files of a folder's database, as they were named when created.
std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<char> names(64 * 1024);
  int32_t count = 0;
  std::vector<std::string> out;
  if (NxListFiles(folder.c_str(), names.data(), int32_t(names.size()), &count) != 0) return out;
  for (const char* at = names.data(); int32_t(out.size()) < count; at += out.back().size() + 1) out.emplace_back(at);
  return out;
}

int32_t Records(const std::string& path) {
  FileHandle h;
  if (h.OpenPath(path.c_str())) return -1;
  int32_t n = NxRecordCount(h.get());
  h.Close();
  return n;
}

TEST_F(CompanyFolder, FilesOutsideTheCreatableSetAreRefused) {
  for (int n : {0, 91, 92, 94, 99, 100, 101, 102, -1, -3}) EXPECT_EQ(FileCreate(n, 0, nullptr, nullptr, nullptr), -1) << n;
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyFolder, PreferenceFileHasVariableLengthRecords) {
  FileCreateSpec spec;
  ASSERT_EQ(FileCreate(kFileGnrl, 0, nullptr, nullptr, &spec), 0);
  EXPECT_EQ(spec.file.recordLength, 16);
  EXPECT_EQ(spec.file.pageSize, 4096);
  EXPECT_EQ(spec.file.keyCount, 1);
  EXPECT_EQ(spec.file.flags & nx::kFileVariableLength, nx::kFileVariableLength);
  FileStats s = Stats(In("ZORGNRL.DB"));
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(s.file.flags & nx::kFileVariableLength, nx::kFileVariableLength);
  EXPECT_EQ(s.file.recordLength, 16);

  ASSERT_EQ(FileCreate(1, 0, nullptr, nullptr, &spec), 0);
  EXPECT_EQ(spec.file.flags, 0);
  EXPECT_EQ(spec.file.recordLength, 569);
  EXPECT_EQ(Stats(In("ZORACCT.DB")).file.flags & nx::kFileVariableLength, 0);
}

TEST_F(CompanyFolder, OtherFolderAndExtensionAndReplacement) {
  std::string sub = In("conv");
  fs::create_directory(sub);
  ASSERT_EQ(FileCreate(57, 0, (sub + "  ").c_str(), "TMP", nullptr), 0);
  ASSERT_TRUE(DataFileExists(sub + "/ZORTERM.TMP"));
  ASSERT_EQ(FileCreate(87, 0, sub.c_str(), ".TMP", nullptr), 0);
  EXPECT_TRUE(DataFileExists(sub + "/ZORCID.TMP"));

  FileHandle h;
  ASSERT_EQ(h.OpenPath((sub + "/ZORTERM.TMP").c_str()), 0);
  unsigned char rec[36] = "NET30";
  ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, rec, sizeof rec), 0);
  h.Close();
  ASSERT_EQ(Records(sub + "/ZORTERM.TMP"), 1);
  // Rebuilds and conversions create over their own work files.
  ASSERT_EQ(FileCreate(57, 0, sub.c_str(), "TMP", nullptr), 0);
  EXPECT_EQ(Records(sub + "/ZORTERM.TMP"), 0);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyFolder, CompanySetIsCreatedAndExistingFilesAreKept) {
  int numbers[3] = {};
  EXPECT_EQ(CompanyFilesMissing(nullptr, numbers, 3), 80) << "86 company files but the 6 report files";
  EXPECT_EQ(numbers[0], 1);
  EXPECT_EQ(numbers[2], 3);
  ASSERT_EQ(CompanyFilesCreate(nullptr), 0);
  EXPECT_EQ(CompanyFilesMissing(nullptr, numbers, 3), 0);
  int missing = -1;
  EXPECT_TRUE(CompanyFilesExist(nullptr, &missing));
  EXPECT_EQ(missing, 0);
  for (int n = 1; n <= 101; ++n) {
    bool expected = FileIsCompanyFile(n) && !IsReportFile(n);
    EXPECT_EQ(DataFileExists(In(FileName(n))), expected) << n << " " << FileName(n);
  }
  EXPECT_TRUE(Reports().empty());

  // Data already in the folder survives a second run, which only fills gaps.
  FileHandle h;
  ASSERT_EQ(h.Open(57), 0);
  unsigned char rec[36] = "NET30";
  ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, rec, sizeof rec), 0);
  h.Close();
  ASSERT_EQ(NxDelete(In("ZORWHSE.DB").c_str()), 0);
  ASSERT_EQ(NxRename(In("ZORACCT.DB").c_str(), In("zoracct.db").c_str()), 0);
  EXPECT_FALSE(CompanyFilesExist(dir_.c_str(), &missing));
  EXPECT_EQ(missing, 83);
  EXPECT_EQ(CompanyFilesMissing(dir_.c_str(), numbers, 3), 1) << "a file in another letter case is there";
  EXPECT_EQ(numbers[0], 83);

  ASSERT_EQ(CompanyFilesCreate(dir_.c_str()), 0);
  EXPECT_EQ(Records(In("ZORTERM.DB")), 1);
  EXPECT_TRUE(DataFileExists(In("ZORWHSE.DB")));
  std::vector<std::string> accounts;
  for (const std::string& name : FolderFiles(dir_))
    if (strcasecmp(name.c_str(), "ZORACCT.DB") == 0) accounts.push_back(name);
  EXPECT_EQ(accounts, std::vector<std::string>{"zoracct.db"}) << "a file in another letter case is the same file";
  EXPECT_TRUE(CompanyFilesExist(dir_.c_str(), &missing));
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyFolder, CompanySetIsCreatedWholeOrNotAtAll) {
  // A file already there, with a record of its own.
  TermsWithOneRecord();

  // The disk fills up as the files are committed: not one new file is left.
  ASSERT_EQ(NxFaultSet("ZORWHSE.DB", nx::kFaultCommit, 1, nx::kDiskFull), 0);
  EXPECT_EQ(CompanyFilesCreate(nullptr), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(FolderFiles(dir_), std::vector<std::string>{"ZORTERM.DB"});
  EXPECT_EQ(Records(In("ZORTERM.DB")), 1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].status, nx::kDiskFull);

  Reports().clear();
  ASSERT_EQ(CompanyFilesCreate(nullptr), 0);
  int missing = -1;
  EXPECT_TRUE(CompanyFilesExist(nullptr, &missing)) << missing;
  EXPECT_EQ(Records(In("ZORTERM.DB")), 1);
  EXPECT_TRUE(Reports().empty());
}

// The counting box runs over every file number while the files are made,
// and is gone when creation ends.
TEST_F(CompanyFolder, CompanyCreationCountsThroughEveryFileNumber) {
  struct Watch : PkHeadless {
    std::vector<std::string> screens;
    void Present() override { screens.push_back(PkScreenDump()); }
  } watch;
  ASSERT_EQ(CompanyFilesCreate(nullptr), 0);
  auto shown = [&](const std::string& text) {
    for (const std::string& s : watch.screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shown("Creating the company files"));
  EXPECT_TRUE(shown("1 of 101"));
  EXPECT_TRUE(shown("101 of 101"));
  EXPECT_FALSE(PkScreenContains("Creating the company files"));
}

// Replacing a file is one change: a replacement whose commit fails leaves
// the old file whole, records and keys.
TEST_F(CompanyFolder, AReplacementThatFailsKeepsTheOldFile) {
  TermsWithOneRecord();

  ASSERT_EQ(NxFaultSet("ZORTERM.DB", nx::kFaultCommit, 1, nx::kDiskFull), 0);
  EXPECT_EQ(FileCreate(57, 0, nullptr, nullptr, nullptr), nx::kDiskFull);
  NxFaultClear();
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].status, nx::kDiskFull);
  EXPECT_EQ(Reports()[0].path, In("ZORTERM.DB"));
  EXPECT_EQ(Records(In("ZORTERM.DB")), 1);
  EXPECT_EQ(NxVerify(In("ZORTERM.DB").c_str()), 0);
  EXPECT_EQ(FolderFiles(dir_), std::vector<std::string>{"ZORTERM.DB"});

  ASSERT_EQ(FileCreate(57, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Records(In("ZORTERM.DB")), 0);
  EXPECT_EQ(NxVerify(In("ZORTERM.DB").c_str()), 0);
}

// A creation killed as it commits leaves the folder as it was, and the next
// creation completes it.
TEST_F(CompanyFolder, ACreationKilledMidwayIsCompletedByTheNextOne) {
  ASSERT_EQ(FileCreate(57, 0, nullptr, nullptr, nullptr), 0);
  NxIdle();
  pid_t pid = fork();
  if (pid == 0) {
    NxFaultSet("ZORACCT.DB", nx::kFaultCommit, 1, nx::kFaultKill);
    CompanyFilesCreate(nullptr);
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the creation was not killed";
  EXPECT_EQ(FolderFiles(dir_), std::vector<std::string>{"ZORTERM.DB"});

  ASSERT_EQ(CompanyFilesCreate(nullptr), 0);
  int missing = -1;
  EXPECT_TRUE(CompanyFilesExist(nullptr, &missing)) << missing;
  for (const std::string& name : FolderFiles(dir_)) EXPECT_EQ(NxVerify(In(name).c_str()), 0) << name;
  EXPECT_TRUE(Reports().empty());
}

// ---- A disk that fills up ---------------------------------------------------

// Company folders on a small file system of their own (root only: it is
// mounted), filled up to a given room by a plain file.
class FullDisk : public CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    disk_ = dir_ + "/disk";
    ASSERT_TRUE(fs::create_directory(disk_));
    if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=32m") != 0)
      GTEST_SKIP() << "tmpfs mount failed: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    NxFaultClear();
    // Detached: the folders' databases may still be open in this process.
    if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
    CompanyFolder::TearDown();
  }
  // Takes every byte but `room` with a plain file.
  void FillUp(off_t room) {
    NxIdle();
    std::string filler = Filler();
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    std::vector<char> chunk(65536, 'x');
    bool full = false;
    for (int i = 0; i < 1024 && !full; ++i) full = write(fd, chunk.data(), chunk.size()) < 0;
    for (int i = 0; i < 64 && !full; ++i) full = write(fd, chunk.data(), 1) < 0;
    ASSERT_TRUE(full) << "the file system never filled up";
    off_t size = lseek(fd, 0, SEEK_END);
    ASSERT_EQ(ftruncate(fd, size > room ? size - room : 0), 0);
    close(fd);
  }
  void MakeRoom() { ASSERT_EQ(unlink(Filler().c_str()), 0); }
  std::string Filler() const { return disk_ + "/filler"; }

  std::string disk_;
  bool mounted_ = false;
};

// Only the record manager's own files: its database, log and lock file.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name != nx::kFolderDatabase && name != nx::kFolderLockFile && name != std::string(nx::kFolderDatabase) + "-wal" &&
        name != std::string(nx::kFolderDatabase) + "-shm")
      out.push_back(name);
  }
  return out;
}

// The disk fills up at different points of setting up a company: the
// creation gives 18 and keeps none of the new files, the file that was there
// stays whole, nothing is left beside the database; with room made, the same
// call completes the company and every file passes the check.
TEST_F(FullDisk, ACompanyCreatedOnAFullDiskIsWholeOrNotThere) {
  for (off_t room : {off_t(0), off_t(8) << 10, off_t(80) << 10, off_t(160) << 10}) {
    SCOPED_TRACE("room " + std::to_string(room));
    std::string company = disk_ + "/CO" + std::to_string(room);
    ASSERT_TRUE(fs::create_directory(company));
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), company.c_str(), nullptr), 0);
    TermsWithOneRecord();
    std::string terms = company + "/ZORTERM.DB";

    FillUp(room);
    Reports().clear();
    EXPECT_EQ(CompanyFilesCreate(nullptr), nx::kDiskFull);
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports().back().status, nx::kDiskFull);
    EXPECT_EQ(FolderFiles(company), std::vector<std::string>{"ZORTERM.DB"});
    EXPECT_EQ(Records(terms), 1);
    EXPECT_EQ(NxVerify(terms.c_str()), 0);
    EXPECT_EQ(Leftovers(company), std::vector<std::string>{});

    MakeRoom();
    Reports().clear();
    ASSERT_EQ(CompanyFilesCreate(nullptr), 0);
    int missing = -1;
    EXPECT_TRUE(CompanyFilesExist(nullptr, &missing)) << missing;
    for (const std::string& name : FolderFiles(company))
      EXPECT_EQ(NxVerify((company + "/" + name).c_str()), 0) << name;
    EXPECT_EQ(Records(terms), 1);
    EXPECT_EQ(Leftovers(company), std::vector<std::string>{});
    EXPECT_TRUE(Reports().empty());
  }
}

// A folder without a database yet, on a disk with no room at all.
TEST_F(FullDisk, ANewFolderOnAFullDiskGetsNothing) {
  std::string company = disk_ + "/NEW";
  ASSERT_TRUE(fs::create_directory(company));
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), company.c_str(), nullptr), 0);
  FillUp(0);
  EXPECT_EQ(CompanyFilesCreate(nullptr), nx::kDiskFull);
  EXPECT_EQ(FolderFiles(company), std::vector<std::string>{});
  EXPECT_EQ(Leftovers(company), std::vector<std::string>{});
  MakeRoom();
  Reports().clear();
  ASSERT_EQ(CompanyFilesCreate(nullptr), 0);
  for (const std::string& name : FolderFiles(company))
    EXPECT_EQ(NxVerify((company + "/" + name).c_str()), 0) << name;
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyFolder, EveryCreatableFileHasUsableKeyDefinitions) {
  for (int n = 1; n <= 93; ++n) {
    if (n == 91 || n == 92) continue;
    EXPECT_EQ(FileCreate(n, 0, dir_.c_str(), nullptr, nullptr), 0) << n << " " << FileName(n);
  }
  // The work files outside the numbered set are created with the same definitions.
  for (int id = -1; id >= -kAuxFileCount; --id) {
    const DataFileEntry& e = kAuxFiles[-id - 1];
    FileCreateSpec spec{};
    int keys = 0, segments = 0;
    ASSERT_EQ(FileKeySpecsRead(e.name, 0, &keys, spec.segments, kMaxKeySegments, &segments), 0) << e.name;
    spec.file.recordLength = int16_t(e.recordLength);
    spec.file.pageSize = int16_t(e.pageSize);
    spec.file.keyCount = int16_t(keys);
    EXPECT_EQ(NxCreate(In(e.name).c_str(), &spec.file, spec.segments, int16_t(segments * sizeof(nx::NxKeySpec))), 0)
        << e.name;
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyFolder, MissingKeyDefinitionsAreReported) {
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), In("nobase").c_str()), 0);
  EXPECT_EQ(CompanyFilesCreate(nullptr), nx::kFileNotFound);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].operation, -100);
  EXPECT_EQ(Reports()[0].path, In("nobase/WZORIDX.DB"));
  EXPECT_EQ(FileCreate(1, 0, nullptr, nullptr, nullptr), nx::kFileNotFound);
  EXPECT_FALSE(DataFileExists(In("ZORACCT.DB")));
}

// The keys other code relies on: file, key, and the key's leading segments.
TEST_F(CompanyFolder, CreatedFilesCarryTheKeysTheirReadersUse) {
  struct Seg {
    int offset, length;
    uint8_t type;
    int16_t flags;  // among duplicates, case-insensitive and descending
  };
  struct Case {
    int file, key;
    bool unique;
    std::vector<Seg> segments;
  };
  const uint8_t S = nx::kTypeString, I = nx::kTypeInteger, F = nx::kTypeFloat, U = nx::kTypeUnsignedBinary,
                A = nx::kTypeAutoIncrement;
  const int16_t NC = nx::kKeyCaseInsensitive;
  const Case cases[] = {
      {1, 0, true, {{0, 11, S, NC}}},                                   // account number
      {22, 0, true, {{0, 11, S, NC}}},                                  // customer code
      {22, 2, false, {{707, 11, S, 0}}},                                // customer's own account
      {66, 0, true, {{0, 11, S, NC}}},                                  // vendor code
      {43, 0, true, {{0, 15, S, NC}}},                                  // product code
      {27, 0, true, {{0, 7, S, 0}, {7, 11, S, 0}}},                     // journal code, number
      {27, 2, true, {{64, 4, A, 0}}},                                   // transaction key
      {25, 0, true, {{0, 7, S, 0}, {7, 11, S, 0}}},                     // recurring journal code, number
      {26, 0, false, {{0, 7, S, 0}, {7, 11, S, 0}, {18, 2, I, 0}}},     // journal lines by line number
      {24, 0, false, {{0, 7, S, 0}, {7, 11, S, 0}, {18, 2, I, 0}}},
      {6, 0, false, {{0, 7, S, 0}, {7, 11, S, 0}, {18, 2, I, 0}}},
      {3, 0, false, {{0, 7, S, 0}, {7, 11, S, 0}, {18, 2, I, 0}}},
      {14, 1, false, {{0, 11, S, 0}, {98, 1, S, 0}, {101, 1, S, 0}, {11, 9, S, 0}}},  // check register
      {14, 2, true, {{114, 4, A, 0}}},
      {71, 3, false, {{68, 8, F, 0}}},                                  // payables headers by balance
      {29, 0, true, {{0, 16, S, 0}}},                                   // preference record name
      {2, 3, true, {{42, 4, I, 0}}},                                    // payables open item id
      {5, 3, true, {{42, 4, I, 0}}},                                    // receivables open item id
      {32, 1, false, {{0, 1, S, 0}, {16, 11, S, 0}}},                   // invoices by type and customer
      {90, 0, true, {{0, 16, S, NC}, {16, 2, U, 0}}},                   // key definitions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FileName(c.file)) + " key " + std::to_string(c.key));
    std::string path = In(FileName(c.file));
    if (!DataFileExists(path)) {
      ASSERT_EQ(FileCreate(c.file, 0, dir_.c_str(), nullptr, nullptr), 0);
    }
    FileStats s = Stats(path);
    ASSERT_EQ(s.status, 0);
    ASSERT_LT(c.key, int(s.keys.size()));
    const std::vector<nx::NxKeySpec>& key = s.keys[c.key];
    ASSERT_GE(key.size(), c.segments.size());
    for (size_t i = 0; i < c.segments.size(); ++i) {
      const Seg& e = c.segments[i];
      const int16_t mask = nx::kKeyCaseInsensitive | nx::kKeyDescending;
      EXPECT_EQ(key[i].position, e.offset + 1) << "segment " << i;
      EXPECT_EQ(key[i].length, e.length) << "segment " << i;
      EXPECT_EQ(key[i].type, e.type) << "segment " << i;
      EXPECT_EQ(key[i].flags & mask, e.flags) << "segment " << i;
      EXPECT_EQ((key[i].flags & nx::kKeyDuplicates) == 0, c.unique) << "segment " << i;
    }
  }
}

TEST_F(CompanyFolder, HostDefaultsAreInsertedThenUpdated) {
  unsigned char body[kHostDefaultsSize];
  EXPECT_EQ(HostDefaultsRead(body), 0);
  ASSERT_EQ(Reports().size(), 1u) << "no preference file yet";
  EXPECT_EQ(Reports()[0].status, nx::kFileNotFound);
  EXPECT_EQ(Reports()[0].operation, -100);
  EXPECT_EQ(HostDefaultsWrite(body), 0);

  Reports().clear();
  ASSERT_EQ(FileCreate(kFileGnrl, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(HostDefaultsRead(body), 0);
  EXPECT_TRUE(Reports().empty()) << "a missing record is not an error";

  unsigned char mine[kHostDefaultsSize];
  for (int i = 0; i < kHostDefaultsSize; ++i) mine[i] = static_cast<unsigned char>(i * 7);
  ASSERT_EQ(HostDefaultsWrite(mine), 1);
  ASSERT_EQ(HostDefaultsRead(body), 1);
  EXPECT_EQ(std::memcmp(body, "0HostDefaults  ", 16), 0) << "the key is written over the body's start";
  EXPECT_EQ(std::memcmp(body + 16, mine + 16, kHostDefaultsSize - 16), 0);

  ASSERT_EQ(HostDefaultsWrite(nullptr), 1);
  ASSERT_EQ(HostDefaultsRead(body), 1);
  unsigned char zeros[kHostDefaultsSize] = {};
  EXPECT_EQ(std::memcmp(body + 16, zeros, kHostDefaultsSize - 16), 0);
  EXPECT_EQ(Records(FilePath(kFileGnrl)), 1) << "the second write updates the record";
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyFolder, SystemFlagsEighteenAndNineteen) {
  int status = -1;
  EXPECT_FALSE(SysPrefReadFlag18(-1, &status));
  EXPECT_EQ(status, nx::kFileNotFound);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].status, nx::kFileNotFound) << "the report names the real status";

  ASSERT_EQ(FileCreate(kFileGnrl, 0, nullptr, nullptr, nullptr), 0);
  Reports().clear();
  EXPECT_FALSE(SysPrefReadFlag19(-1, &status));
  EXPECT_EQ(status, nx::kKeyNotFound);
  EXPECT_EQ(Reports().size(), 1u);

  FileHandle h;
  ASSERT_EQ(h.Open(kFileGnrl), 0);
  unsigned char rec[kSystemPrefSize] = {};
  std::memcpy(rec, "0System        ", 16);
  rec[322] = 'Y';
  rec[323] = 'N';
  ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, rec, sizeof rec), 0);
  Reports().clear();
  EXPECT_TRUE(SysPrefReadFlag18(-1, &status));
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(SysPrefReadFlag19(-1, &status));
  EXPECT_TRUE(SysPrefReadFlag18(h.get(), nullptr)) << "the caller's open handle";
  EXPECT_FALSE(SysPrefReadFlag19(h.get(), nullptr));
  EXPECT_EQ(NxRecordCount(h.get()), 1) << "the caller's handle stays open";
  h.Close();
  EXPECT_TRUE(Reports().empty());
}

TEST_F(CompanyFolder, ItemDetailFileIsCreatedOnce) {
  EXPECT_EQ(ItemDetailFileEnsure(), 1);
  ASSERT_TRUE(DataFileExists(In("ZORITMD.DB")));
  FileHandle h;
  ASSERT_EQ(h.Open(kFileItemDetail), 0);
  unsigned char rec[64] = "ITEM";
  ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, rec, sizeof rec), 0);
  h.Close();
  EXPECT_EQ(ItemDetailFileEnsure(), 1);
  EXPECT_EQ(Records(In("ZORITMD.DB")), 1);
  EXPECT_TRUE(Reports().empty());
}

// People look into company files with nxdump: a created file shows its keys.
TEST_F(CompanyFolder, NxdumpShowsTheKeysOfACreatedFile) {
  ASSERT_EQ(FileCreate(27, 0, dir_.c_str(), nullptr, nullptr), 0);  // journal entry headers
  testrun::Result r = testrun::Run({corefiles::ProgDir() + "/nxdump", "--stat", dir_ + "/ZORGLTH.DB"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Record length:  79"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Keys:           3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2    1    65       4      autoinc"), std::string::npos) << r.out;
}

// The keys the reports walk end to end out of insertion order hold the
// record in their index; no other key of those files does.
TEST_F(CompanyFolder, KeysWalkedByReportsAreMarkedAndNoOthers) {
  struct Case {
    int file;
    int walked;
  };
  for (const Case& c : {Case{kGLLineFile, kGLLineKeyAccount},
                        Case{kOIFileReceivables, kOIKeyInvoice}, Case{kOIFilePayables, kOIKeyInvoice},
                        Case{kProductHistoryFile, kProdTranKeyProduct}, Case{kGLHeaderFile, -1}}) {
    FileCreateSpec spec;
    ASSERT_EQ(FileCreate(c.file, 0, nullptr, nullptr, &spec), 0) << c.file;
    // The mark rides on a key's first segment.
    int key = 0;
    bool first = true;
    for (int i = 0; key < spec.file.keyCount && i < kMaxKeySegments; ++i) {
      const bool marked = (spec.segments[i].flags & nx::kKeyWalked) != 0;
      EXPECT_EQ(marked, first && key == c.walked) << "file " << c.file << " key " << key << " segment " << i;
      first = (spec.segments[i].flags & nx::kKeySegmented) == 0;
      if (first) ++key;
    }
  }
}

}  // namespace

