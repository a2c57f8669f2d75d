// Bad input: refused specifications create nothing; files that are not ours,
// empty, cut short or garbage open with a status and never crash.
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <fstream>
#include <memory>

#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace {

struct SpecCase {
  const char* name;
  Layout layout;
  int16_t status;
};

void PrintTo(const SpecCase& c, std::ostream* os) { *os << c.name; }

Layout With(int16_t recordLength, std::vector<std::vector<NxKeySpec>> keys, int16_t pageSize = 1024) {
  Layout l;
  l.recordLength = recordLength;
  l.pageSize = pageSize;
  for (auto& k : keys) l.Key(k);
  return l;
}

std::vector<SpecCase> SpecCases() {
  Layout tooManyKeys = With(64, {});
  tooManyKeys.keyCount = 120;
  Layout shortSpecs = With(64, {{Seg(1, 4)}});
  shortSpecs.keyCount = 2;
  Layout inconsistent = With(64, {{Seg(1, 4, kKeyDuplicates), Seg(5, 4, 0)}});
  return {
      {"RecordTooShort", With(3, {{Seg(1, 2)}}), kInvalidRecordLength},
      {"RecordLengthZero", With(0, {}), kInvalidRecordLength},
      {"PageSizeNotMultipleOf512", With(64, {{Seg(1, 4)}}, 700), kPageSizeError},
      {"PageSizeTooSmall", With(64, {{Seg(1, 4)}}, 256), kPageSizeError},
      {"PageSizeTooLarge", With(64, {{Seg(1, 4)}}, 16896), kPageSizeError},
      {"MoreThan119Keys", tooManyKeys, kNumberOfKeys},
      {"FewerSegmentsThanKeys", shortSpecs, kNumberOfKeys},
      {"UnknownType", With(64, {{Seg(1, 4, 0, 7)}}), kKeyTypeError},
      {"NullKeyFlag", With(64, {{Seg(1, 4, 0x0008)}}), kInconsistentKeyFlags},
      {"ManualNullKeyFlag", With(64, {{Seg(1, 4, 0x0200)}}), kInconsistentKeyFlags},
      {"SegmentsDisagreeOnDuplicates", inconsistent, kInconsistentKeyFlags},
      {"IntegerOfThreeBytes", With(64, {{Seg(1, 3, 0, kTypeInteger)}}), kInvalidKeyLength},
      {"FloatOfTwoBytes", With(64, {{Seg(1, 2, 0, kTypeFloat)}}), kInvalidKeyLength},
      {"AutoIncrementOfEightBytes", With(64, {{Seg(1, 8, 0, kTypeAutoIncrement)}}), kInvalidKeyLength},
      {"EmptySegment", With(64, {{Seg(1, 0)}}), kInvalidKeyLength},
      {"KeyLongerThan255", With(400, {{Seg(1, 200), Seg(201, 100)}}), kInvalidKeyLength},
      {"PositionZero", With(64, {{Seg(0, 4)}}), kInvalidKeyPosition},
      {"SegmentBeyondRecord", With(64, {{Seg(60, 8)}}), kInvalidKeyPosition},
  };
}

class BadSpec : public ::testing::TestWithParam<SpecCase> {};

TEST_P(BadSpec, IsRefusedAndCreatesNothing) {
  nxtest::TempDir dir;
  std::string path = dir.File("BAD.DB");
  EXPECT_EQ(GetParam().layout.Create(path), GetParam().status);
  EXPECT_EQ(NxExists(path.c_str()), kFileNotFound);
  // Nothing left behind in the folder either.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

INSTANTIATE_TEST_SUITE_P(Create, BadSpec, ::testing::ValuesIn(SpecCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each cause of a failed open or create gives its own status.
TEST(BadInput, StatusNamesTheCause) {
  nxtest::TempDir dir;
  Layout l;
  l.Key({Seg(1, 8)});
  ASSERT_EQ(l.Create(dir.File("GOOD.DB")), kOk);
  std::string longName = dir.File(std::string(300, 'N') + ".DB");
  std::string longPath = dir.Path();
  while (longPath.size() < 5000) longPath += "/subfolder";
  longPath += "/X.DB";
  struct Case {
    const char* name;
    std::string path;
    int16_t status;
  } cases[] = {
      {"NameTooLong", longName, kInvalidFileName},
      {"PathTooLong", longPath, kInvalidFileName},
      {"FolderMissing", dir.File("NONE/X.DB"), kFileNotFound},
      {"FolderIsAFile", dir.File("nexdb.lock/X.DB"), kFileNotFound},
      {"ReservedName", dir.File("nexdb.sqlite"), kInvalidFileName},
  };
  for (const Case& c : cases) {
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, c.path.c_str(), kModeNormal), c.status) << c.name;
    EXPECT_EQ(l.Create(c.path), c.status) << c.name;
  }
}

TEST(BadInput, TooManyOpenFilesIsSaidSo) {
  nxtest::TempDir dir;
  Layout l;
  l.Key({Seg(1, 8)});
  ASSERT_EQ(l.Create(dir.File("GOOD.DB")), kOk);
  NxIdle();
  pid_t pid = fork();
  if (pid == 0) {
    // No descriptor left for the folder's database or its lock file.
    int top = 0;
    for (int fd = 0; fd < 4096; ++fd)
      if (fcntl(fd, F_GETFD) != -1) top = fd;
    rlimit rl{rlim_t(top + 1), rlim_t(top + 1)};
    setrlimit(RLIMIT_NOFILE, &rl);
    while (open("/dev/null", O_RDONLY) >= 0) {
    }
    int16_t h = 0;
    _exit(NxOpen(&h, dir.File("GOOD.DB").c_str(), kModeNormal) == kFileTableFull ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(BadInput, CollatingSequenceMustCarryItsMark) {
  nxtest::TempDir dir;
  Layout l;
  l.Key({Seg(1, 8, kKeyAltCollating)});
  l.acs.assign(kCollatingSequenceSize, 0);
  EXPECT_EQ(l.Create(dir.File("ACS.DB")), kInvalidCollatingSequence);
  EXPECT_EQ(NxExists(dir.File("ACS.DB").c_str()), kFileNotFound);
  EXPECT_EQ(NxCollatingSequence(nullptr), kInvalidCollatingSequence);
}

class BadFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    good = dir.File("GOOD.DB");
    ASSERT_EQ(CreateLikeGood(good), kOk);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, good.c_str(), kModeNormal), kOk);
    for (int i = 0; i < 3000; ++i) {
      Rec r(64);
      r.Str(0, std::to_string(100000 + i), 8);
      ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
    }
    ASSERT_EQ(NxClose(h), kOk);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string p = dir.File(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // A data file of GOOD.DB's layout.
  static int16_t CreateLikeGood(const std::string& p) {
    Layout l;
    l.recordLength = 64;
    l.Key({Seg(1, 8)});
    return l.Create(p);
  }
  static int16_t OpenStatus(const std::string& p, int16_t mode = kModeNormal) {
    int16_t h = 0;
    int16_t st = NxOpen(&h, p.c_str(), mode);
    if (st == kOk) NxClose(h);
    return st;
  }
  nxtest::TempDir dir;
  std::string good;
};

TEST_F(BadFiles, OpenGivesAStatus) {
  EXPECT_EQ(OpenStatus(dir.File("MISSING.DB")), kFileNotFound);
  EXPECT_EQ(OpenStatus(dir.File("NODIR/X.DB")), kFileNotFound);
  EXPECT_EQ(OpenStatus(""), kInvalidFileName);
  // A plain file under a data file's name is not ours, whatever it holds.
  EXPECT_EQ(OpenStatus(Write("EMPTY.DB", "")), kNotRecordManagerFile);
  EXPECT_EQ(OpenStatus(Write("TEXT.DB", "not a data file\n")), kNotRecordManagerFile);
  std::string garbage(8192, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) & 0xff);
  EXPECT_EQ(OpenStatus(Write("GARBAGE.DB", garbage)), kNotRecordManagerFile);
  EXPECT_EQ(OpenStatus(dir.Path()), kNotRecordManagerFile);
  // Somebody else's SQLite database.
  std::string foreign = dir.File("FOREIGN.DB");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(OpenStatus(foreign), kNotRecordManagerFile);
  EXPECT_EQ(NxVerify(foreign.c_str()), kNotRecordManagerFile);
  // The good file is untouched by all this.
  EXPECT_EQ(OpenStatus(good), kOk);
  EXPECT_EQ(NxVerify(good.c_str()), kOk);
}

// A catalog entry whose table, or one of whose key columns, another program
// removed is refused at the open, before any record of it is read.
TEST_F(BadFiles, AFileWhoseTableOrKeyColumnIsGoneIsNotOurs) {
  std::string other = dir.File("OTHER.DB");
  ASSERT_EQ(CreateLikeGood(other), kOk);
  NxIdle();
  {
    nxtest::RawDb db(dir.Database());
    ASSERT_TRUE(db.Ok());
    const std::string table = db.RecordTable("good.db");
    ASSERT_FALSE(table.empty());
    ASSERT_EQ(db.Exec("DROP TABLE " + table), SQLITE_OK);
    const std::string keyed = db.RecordTable("other.db");
    ASSERT_FALSE(keyed.empty());
    ASSERT_EQ(db.Exec("ALTER TABLE " + keyed + " RENAME COLUMN k0 TO gone"), SQLITE_OK);
  }
  // In a process of its own: this one keeps both files prepared from before.
  auto freshOpen = [](const std::string& p) {
    pid_t pid = fork();
    if (pid == 0) _exit(OpenStatus(p));
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(freshOpen(good), kNotRecordManagerFile);
  EXPECT_EQ(freshOpen(other), kNotRecordManagerFile);
}

// A folder without a database is looked through for data files of an older
// form: a pipe or device among its files is passed over, never opened and
// waited on (a pipe with no writer would hold the open for ever).
TEST_F(BadFiles, AFolderWithAPipeIsLookedThroughWithoutWaiting) {
  nxtest::TempDir fresh;
  ASSERT_EQ(mkfifo(fresh.File("PIPE.DB").c_str(), 0600), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(120);  // a hang fails the test instead of holding the run
    _exit(OpenStatus(fresh.File("X.DB")) == kFileNotFound ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The folder's database itself damaged: each image goes into a fresh folder,
// so that nothing of this process's earlier look at a folder is reused.
class BadDatabase : public BadFiles {
 protected:
  void SetUp() override {
    BadFiles::SetUp();
    whole = nxtest::DatabaseImage(dir);
    ASSERT_GT(whole.size(), 8192u);
  }
  // Opens GOOD.DB in a fresh folder whose database is image; the status of the
  // open and of the check.
  std::pair<int16_t, int16_t> Try(const std::string& image) {
    auto fresh = std::make_unique<nxtest::TempDir>();
    nxtest::WriteBytes(fresh->Database(), image);
    std::string p = fresh->File("GOOD.DB");
    int16_t opened = OpenStatus(p);
    int16_t verified = NxVerify(p.c_str());
    folders.push_back(std::move(fresh));
    return {opened, verified};
  }
  std::string whole;
  std::vector<std::unique_ptr<nxtest::TempDir>> folders;
};

TEST_F(BadDatabase, CutShortOrForeignGivesAStatus) {
  // The image as taken opens: the cuts below are what fails.
  EXPECT_EQ(Try(whole), std::make_pair(kOk, kOk));
  // Cut anywhere, even to nothing, it is damaged, never "not ours".
  for (size_t cut : {size_t(0), size_t(50), size_t(100), size_t(4096), whole.size() / 2, whole.size() - 1}) {
    EXPECT_EQ(Try(whole.substr(0, cut)), std::make_pair(kFileDamaged, kFileDamaged)) << "cut at " << cut;
  }
  EXPECT_EQ(Try("not a database\n").first, kNotRecordManagerFile);
  // Somebody else's SQLite database under the folder database's name.
  nxtest::TempDir other;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.File("x.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db,
               "CREATE TABLE nx_files(id INTEGER PRIMARY KEY, name TEXT);"
               " INSERT INTO nx_files VALUES(1, 'GOOD.DB');",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(Try(nxtest::ReadBytes(other.File("x.sqlite"))),
            std::make_pair(kNotRecordManagerFile, kNotRecordManagerFile));
}

TEST_F(BadDatabase, DamagedPageIsCaughtByTheCheck) {
  std::string damaged = whole;
  for (size_t i = whole.size() / 2; i < whole.size() / 2 + 600; ++i) damaged[i] = char(0x5A);
  auto fresh = std::make_unique<nxtest::TempDir>();
  nxtest::WriteBytes(fresh->Database(), damaged);
  std::string p = fresh->File("GOOD.DB");
  EXPECT_EQ(NxVerify(p.c_str()), kFileDamaged);
  // A database this small is checked whole before anything of it is used.
  int16_t h = 0;
  EXPECT_EQ(NxOpen(&h, p.c_str(), kModeNormal), kFileDamaged);
  EXPECT_EQ(h, 0);
  folders.push_back(std::move(fresh));
}

// One page of a data file's key overwritten, its records intact: the folder
// opens, its other files as ever; the damaged file is named, refused to every
// open but one to read, and its records read in physical order. A copy that
// takes its place (delete, then rename, in one transaction) leaves the
// database whole; taken back, it leaves the damage as it was.
TEST_F(BadDatabase, ADamagedKeyPageRefusesOnlyItsFileUntilItIsReplaced) {
  std::string other = dir.File("OTHER.DB");
  Layout l;
  l.recordLength = 64;
  l.Key({Seg(1, 8)});
  ASSERT_EQ(l.Create(other), kOk);
  NxIdle();
  // A copy of the database and its log, made whole where nothing else has it open.
  auto fresh = std::make_unique<nxtest::TempDir>();
  nxtest::WriteBytes(fresh->Database(), nxtest::ReadBytes(dir.Database()));
  nxtest::WriteBytes(fresh->Database() + "-wal", nxtest::ReadBytes(dir.Database() + "-wal"));
  int64_t page = 0, pageSize = 0;
  {
    nxtest::RawDb db(fresh->Database());
    ASSERT_EQ(db.CheckpointTruncate(), SQLITE_OK);
    const std::string table = db.RecordTable("GOOD.DB");
    page = db.Int("SELECT pageno FROM dbstat WHERE name = '" + table + "_i0' AND pagetype = 'leaf' LIMIT 1 OFFSET 2");
    pageSize = db.Int("PRAGMA page_size");
  }
  ASSERT_GT(page, 1);
  std::string image = nxtest::ReadBytes(fresh->Database());
  image.replace(size_t((page - 1) * pageSize), size_t(pageSize), size_t(pageSize), char(0x5A));
  nxtest::WriteBytes(fresh->Database(), image);
  const std::string damaged = fresh->File("GOOD.DB"), fresh2 = fresh->File("GOOD.NEW");

  char names[64] = {};
  int32_t count = -1;
  EXPECT_EQ(NxDamagedFiles(fresh->Path().c_str(), names, sizeof names, &count), kOk);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(names, "GOOD.DB");
  for (int16_t mode : {kModeNormal, kModeExclusive, kModeAccelerated})
    EXPECT_EQ(OpenStatus(damaged, mode), kFileDamaged) << mode;
  EXPECT_EQ(OpenStatus(fresh->File("OTHER.DB")), kOk);
  EXPECT_EQ(NxVerify(fresh->File("OTHER.DB").c_str()), kOk);

  // The replacement, as a recovery makes it; once taken back, once kept
  // (the whole check then finds no page of no table either).
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "taken back");
    int16_t from = 0, to = 0;
    ASSERT_EQ(NxOpen(&from, damaged.c_str(), kModeReadOnly), kOk);
    ASSERT_EQ(NxBegin(), kOk);
    ASSERT_EQ(l.Create(fresh2, 1), kOk);
    ASSERT_EQ(NxOpen(&to, fresh2.c_str(), kModeAccelerated), kOk);
    Rec r(64);
    uint8_t k[16];
    int copied = 0;
    int16_t st = NxRead(kOpStepFirst, from, k, r.data(), 0);
    for (; st == kOk; st = NxRead(kOpStepNext, from, k, r.data(), 0)) {
      ASSERT_EQ(NxWrite(kOpInsert, to, nullptr, r.data(), 0), kOk);
      ++copied;
    }
    EXPECT_EQ(st, kEndOfFile);
    EXPECT_EQ(copied, 3000);
    NxClose(from);
    NxClose(to);
    EXPECT_EQ(NxDelete(damaged.c_str()), kOk);
    EXPECT_EQ(NxRename(fresh2.c_str(), damaged.c_str()), kOk);
    if (!keep) {
      ASSERT_EQ(NxAbort(), kOk);
      EXPECT_EQ(OpenStatus(damaged), kFileDamaged);
      EXPECT_EQ(NxVerifyFolder(fresh->Path().c_str(), names, sizeof names, &count), kFileDamaged);
      EXPECT_EQ(count, 1);
      continue;
    }
    ASSERT_EQ(NxEnd(), kOk);
  }
  EXPECT_EQ(NxVerifyFolder(fresh->Path().c_str(), names, sizeof names, &count), kOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(NxDamagedFiles(fresh->Path().c_str(), names, sizeof names, &count), kOk);
  EXPECT_EQ(count, 0);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, damaged.c_str(), kModeNormal), kOk);
  EXPECT_EQ(NxRecordCount(h), 3000);
  Rec r(64);
  uint8_t k[16] = {};
  std::memcpy(k, "100777  ", 8);
  EXPECT_EQ(NxRead(kOpGetEqual, h, k, r.data(), 0), kOk);
  NxClose(h);
  folders.push_back(std::move(fresh));
}

// A database that passed the whole check at an open is not checked whole
// again while it stays as that check saw it; damage written into it in place
// afterwards (its length and inode kept, as a tool writing a page leaves
// them) is found by the next process's open all the same, and named.
TEST_F(BadDatabase, DamageWrittenAfterASoundOpenIsFoundByTheNextOpen) {
  auto fresh = std::make_unique<nxtest::TempDir>();
  nxtest::WriteBytes(fresh->Database(), whole);
  int64_t page = 0, pageSize = 0;
  {
    nxtest::RawDb db(fresh->Database());
    const std::string table = db.RecordTable("GOOD.DB");
    page = db.Int("SELECT pageno FROM dbstat WHERE name = '" + table + "_i0' AND pagetype = 'leaf' LIMIT 1 OFFSET 2");
    pageSize = db.Int("PRAGMA page_size");
  }
  ASSERT_GT(page, 1);
  // Written a while ago, as a company's database is when a session starts.
  const timespec past[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, fresh->Database().c_str(), past, 0), 0);
  // The sound open in a process of its own, as the session before.
  pid_t pid = fork();
  if (pid == 0) {
    char names[64] = {};
    int32_t count = -1;
    _exit(NxDamagedFiles(fresh->Path().c_str(), names, sizeof names, &count) == kOk && count == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string before = nxtest::ReadBytes(fresh->Database());
  ASSERT_EQ(before.size(), whole.size());
  if (getxattr(fresh->Database().c_str(), "user.vantrel.checked", nullptr, 0) <= 0)
    GTEST_SKIP() << "this file system keeps no mark of the check";

  std::string image = before;
  image.replace(size_t((page - 1) * pageSize), size_t(pageSize), size_t(pageSize), char(0x5A));
  nxtest::WriteBytes(fresh->Database(), image);
  char names[64] = {};
  int32_t count = -1;
  EXPECT_EQ(NxDamagedFiles(fresh->Path().c_str(), names, sizeof names, &count), kOk);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(names, "GOOD.DB");
  EXPECT_EQ(OpenStatus(fresh->File("GOOD.DB")), kFileDamaged);
  folders.push_back(std::move(fresh));
}

// A database too large to be checked whole at open: damage in one data
// file's pages is met by the read that reaches it, as damage, while the
// folder's other files stay usable; the folder check names that file.
TEST_F(BadDatabase, ALargeDatabaseReportsDamageWhereAReadMeetsIt) {
  std::string big = dir.File("BIG.DB");
  Layout l;
  l.recordLength = 4000;
  l.pageSize = 4096;
  l.Key({Seg(1, 8)});
  ASSERT_EQ(l.Create(big), kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, big.c_str(), kModeNormal), kOk);
  ASSERT_EQ(NxBegin(), kOk);
  // Records full of text: runs of zeros would be stored in a few bytes.
  Rec r(4000);
  std::fill(r.b.begin(), r.b.end(), uint8_t('x'));
  for (int i = 0; i < 9000; ++i) {
    r.Str(0, std::to_string(100000 + i), 8);
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk);
  }
  ASSERT_EQ(NxEnd(), kOk);
  ASSERT_EQ(NxClose(h), kOk);
  std::string image = nxtest::DatabaseImage(dir);
  ASSERT_GT(image.size(), size_t(33) << 20);
  int64_t page = 0, pageSize = 0;
  {
    nxtest::RawDb db(dir.Database());
    const std::string table = db.RecordTable("BIG.DB");
    page = db.Int("SELECT pageno FROM dbstat WHERE name = '" + table + "' AND pagetype = 'leaf' LIMIT 1 OFFSET 200");
    pageSize = db.Int("PRAGMA page_size");
  }
  ASSERT_GT(page, 1);
  image.replace(size_t((page - 1) * pageSize), size_t(pageSize), size_t(pageSize), char(0xA5));

  auto fresh = std::make_unique<nxtest::TempDir>();
  nxtest::WriteBytes(fresh->Database(), image);
  ASSERT_EQ(NxOpen(&h, fresh->File("BIG.DB").c_str(), kModeNormal), kOk);
  uint8_t k[16];
  int16_t st = NxRead(kOpGetFirst, h, k, r.data(), 0);
  for (int n = 0; st == kOk && n < 9000; ++n) st = NxRead(kOpGetNext, h, k, r.data(), 0);
  EXPECT_EQ(st, kFileDamaged);
  NxClose(h);
  EXPECT_EQ(OpenStatus(fresh->File("GOOD.DB")), kOk);

  char names[256] = {};
  int32_t count = -1;
  EXPECT_EQ(NxVerifyFolder(fresh->Path().c_str(), names, sizeof names, &count), kFileDamaged);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(names, "BIG.DB");
  EXPECT_EQ(NxVerifyFolder(dir.Path().c_str(), names, sizeof names, &count), kOk);
  EXPECT_EQ(count, 0);
  // Cut short, the catalog itself may be lost: the database is named alone.
  nxtest::WriteBytes(fresh->Database(), image.substr(0, 2048));
  EXPECT_EQ(NxVerifyFolder(fresh->Path().c_str(), names, sizeof names, &count), kFileDamaged);
  EXPECT_EQ(count, 0);
  folders.push_back(std::move(fresh));
}

TEST_F(BadFiles, VerifyFindsAKeyThatNoLongerMatchesItsRecord) {
  // A second file of the same folder keeps passing the check.
  std::string other = dir.File("OTHER.DB");
  ASSERT_EQ(CreateLikeGood(other), kOk);
  NxIdle();
  {
    nxtest::RawDb db(dir.Database());
    ASSERT_TRUE(db.Ok());
    std::string table = db.RecordTable("good.db");
    ASSERT_FALSE(table.empty());
    ASSERT_EQ(db.Exec("UPDATE " + table + " SET data = zeroblob(64) WHERE pos = 7"), SQLITE_OK);
    ASSERT_EQ(sqlite3_changes(db.Get()), 1);
  }
  EXPECT_EQ(NxVerify(good.c_str()), kFileDamaged);
  EXPECT_EQ(NxVerify(other.c_str()), kOk);
  EXPECT_EQ(NxVerify(dir.File("NONE.DB").c_str()), kFileNotFound);
}

// A folder this process may only read: its database without write
// permission, or, for root (whom permissions do not bind), the folder seen
// through a read-only mount.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const nxtest::TempDir& dir) {
    if (geteuid() != 0) {
      ok_ = chmod(dir.Database().c_str(), 0444) == 0;
      path_ = dir.Path();
      return;
    }
    char tmpl[] = "/tmp/nexdb_ro_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    mountPoint_ = tmpl;
    ok_ = mount(dir.Path().c_str(), tmpl, nullptr, MS_BIND, nullptr) == 0 &&
          mount(nullptr, tmpl, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    path_ = mountPoint_;
  }
  ~ReadOnlyFolder() {
    if (mountPoint_.empty()) return;
    umount2(mountPoint_.c_str(), MNT_DETACH);  // this process may still hold the database open
    rmdir(mountPoint_.c_str());
  }
  bool Ok() const { return ok_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  bool ok_ = false;
  std::string path_, mountPoint_;
};

TEST_F(BadDatabase, PermissionDeniedForWritingModesOnly) {
  nxtest::TempDir fresh;
  nxtest::WriteBytes(fresh.Database(), whole);
  ReadOnlyFolder ro(fresh);
  if (!ro.Ok()) GTEST_SKIP() << "no read-only view of the folder: " << strerror(errno);
  std::string p = ro.File("GOOD.DB");
  EXPECT_EQ(OpenStatus(p), kPermissionDenied);
  int16_t h = 0;
  EXPECT_EQ(NxOpen(&h, p.c_str(), kModeReadOnly), kOk);
  // Open to be read already, the file still refuses a writing open.
  for (int16_t mode : {kModeNormal, kModeAccelerated, kModeExclusive})
    EXPECT_EQ(OpenStatus(p, mode), kPermissionDenied) << "mode " << mode;
  Rec r(64);
  char key[8] = {};
  EXPECT_EQ(NxRead(kOpGetFirst, h, key, r.data(), 0), kOk);
  if (h) NxClose(h);
}

}  // namespace
