// Runs the built nxdump on files made here and reads what it prints.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "nexdb/nexdb.h"
#include "pgscratch.h"
#include "run.h"

namespace {

namespace fs = std::filesystem;

using testrun::Result;

#pragma pack(push, 1)
// The fields are packed, so their offsets are fixed at 0, 8, 12 and 22, and the 18 filler bytes
// bring the record to 40. The key segments of the customer file name the same places counted from
// 1 (1, 9 and 13), and the hex test spells out the bytes. A change of layout must therefore be
// carried into both.
struct CustRecord {
  char code[8];
  int32_t group;
  char name[10];
  char filler[18];
};
#pragma pack(pop)
static_assert(sizeof(CustRecord) == 40);

// Positions count from 1, so the first byte of a record is 1, not 0. The extended-type flag is
// added to whatever flags the caller gives, which is why callers pass only the duplicate,
// modifiable and segment flags. The cast is there because the OR yields an int.
nx::NxKeySpec Segment(int16_t pos, int16_t len, int16_t flags, uint8_t type) {
  nx::NxKeySpec k{};
  k.position = pos;
  k.length = len;
  k.flags = static_cast<int16_t>(flags | nx::kKeyExtendedType);
  k.type = type;
  return k;
}

// Each test works in a temporary folder of its own. The data files are written here through the
// record manager and closed again, and the built tool then runs on them as a separate process, so
// the tests judge it by its exit code and its two output streams.
class NxdumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/nxdump-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // With an error code passed in, remove_all reports a failure there instead of throwing out of
    // the teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Argument vector, no shell: file names reach the tool as they are.
  Result Run(const std::vector<std::string>& args) {
    // The program's path goes in first, as the argument vector expects; the two adjacent literals
    // join at compile time.
    std::vector<std::string> argv{VANTREL_PROG_DIR "/nxdump"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testrun::Run(argv);
  }

  // Customers: key 0 the unique code; key 1 group (integer) then name, with
  // duplicates.
  std::string MakeCustomerFile(const std::string& name) {
    std::string path = (dir_ / name).string();
    nx::NxFileSpec spec{};
    spec.recordLength = sizeof(CustRecord);
    spec.pageSize = 1024;
    spec.keyCount = 2;
    // Three segments make two keys: the segmented flag on the group says that the next entry
    // continues the same key. That is why keyCount is 2 while the array holds three, and why the
    // size passed below covers the whole array.
    nx::NxKeySpec keys[] = {
        Segment(1, 8, 0, nx::kTypeString),
        Segment(9, 4, nx::kKeyDuplicates | nx::kKeyModifiable | nx::kKeySegmented, nx::kTypeInteger),
        Segment(13, 10, nx::kKeyDuplicates | nx::kKeyModifiable, nx::kTypeString),
    };
    EXPECT_EQ(NxCreate(path.c_str(), &spec, keys, sizeof keys), nx::kOk);
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, path.c_str(), nx::kModeNormal), nx::kOk);
    // The rows go in out of order for both keys, so a dump in insertion order cannot pass. Groups
    // 2 and 7 each occur twice, which makes the name segment decide between them, and the group of
    // -3 shows that the integer is compared with its sign: read as unsigned it would come last.
    struct { const char* code; int32_t group; const char* name; } rows[] = {
        {"C0000004", 2, "Dorothea"}, {"C0000001", 7, "Abel"},  {"C0000005", -3, "Edgar"},
        {"C0000002", 2, "Bertha"},   {"C0000003", 7, "Aaron"},
    };
    for (const auto& row : rows) {
      CustRecord rec;
      // Blanks fill the whole record first, so short names are padded and carry no terminator. The
      // hex test counts on these 20 bytes in the name and the filler.
      std::memset(&rec, ' ', sizeof rec);
      std::memcpy(rec.code, row.code, 8);
      rec.group = row.group;
      std::memcpy(rec.name, row.name, std::strlen(row.name));
      EXPECT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &rec, sizeof rec), nx::kOk) << row.code;
    }
    // Closed before the path is handed back, as the tool opens the file from another process.
    EXPECT_EQ(NxClose(h), nx::kOk);
    return path;
  }

  // A data file with one key and no records.
  void MakeEmptyFile(const std::string& name) {
    // The length of 569 and the single key differ from the customer file's 40 and 2, so the
    // listing's rows cannot be mistaken for each other.
    nx::NxFileSpec spec{};
    spec.recordLength = 569;
    spec.pageSize = 4096;
    spec.keyCount = 1;
    nx::NxKeySpec key = Segment(1, 12, 0, nx::kTypeString);
    EXPECT_EQ(NxCreate((dir_ / name).c_str(), &spec, &key, sizeof key), nx::kOk);
  }

  fs::path dir_;
};

// Index of each needle in text, in the order given; -1 where one is missing.
std::vector<long> Positions(const std::string& text, const std::vector<std::string>& needles) {
  // Finds the first occurrence of each needle, searching from the start of the text every time.
  // The result keeps the order of the needles, so a caller can compare neighbours to check the
  // sequence.
  std::vector<long> at;
  for (const auto& n : needles) {
    size_t p = text.find(n);
    // A needle at the very start gives 0, so a missing one needs a negative value to be told from
    // it.
    at.push_back(p == std::string::npos ? -1 : static_cast<long>(p));
  }
  return at;
}

TEST_F(NxdumpTest, StatNamesFileAndEverySegment) {
  std::string path = MakeCustomerFile("CUST.DB");
  // The segment rows read key, segment, position, length, type and flags. Keys count from 0 and
  // segments from 1, so the name is key 1, segment 2, position 13. The extended-type flag that
  // Segment adds is not among the flags printed: the code's row shows a plain dash.
  Result r = Run({"--stat", path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Record length:  40\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Page size:      1024\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Records:        5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Keys:           2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0    1    1        8      string    -\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1    1    9        4      integer   dup,mod,seg\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1    2    13       10     string    dup,mod\n"), std::string::npos) << r.out;
}

TEST_F(NxdumpTest, DumpFollowsTheChosenKey) {
  // A name a shell would take apart: the tool must get it whole.
  std::string path = MakeCustomerFile("cust file; $(touch x).DB");
  // The needles start with the bar that opens the text column. As the code is the first field of
  // the record, it stands right behind that bar in the record's first row. The first case gives no
  // key and must come out in the order of key 0, like the second.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> order;
  } cases[] = {
      {{path}, {"|C0000001", "|C0000002", "|C0000003", "|C0000004", "|C0000005"}},
      {{path, "--key", "0"}, {"|C0000001", "|C0000002", "|C0000003", "|C0000004", "|C0000005"}},
      // Group -3, then group 2 by name, then group 7 by name.
      {{path, "--key=1"}, {"|C0000005", "|C0000002", "|C0000004", "|C0000003", "|C0000001"}},
  };
  for (const auto& c : cases) {
    Result r = Run(c.args);
    // Stops here on a failed run, since the output would have no records to place.
    ASSERT_EQ(r.exitCode, 0) << c.args.back() << r.err;
    std::vector<long> at = Positions(r.out, c.order);
    // Comparing each position with the one before is enough to prove the whole sequence.
    for (size_t i = 0; i < at.size(); ++i) {
      ASSERT_GE(at[i], 0) << c.order[i] << " missing in\n" << r.out;
      if (i > 0) {
        EXPECT_LT(at[i - 1], at[i]) << c.args.back() << ": " << c.order[i] << "\n" << r.out;
      }
    }
    EXPECT_NE(r.out.find("length 40\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n5 records\n"), std::string::npos) << r.out;
  }
  EXPECT_FALSE(fs::exists(dir_ / "x"));
}

TEST_F(NxdumpTest, HexRowsShowOffsetBytesAndText) {
  std::string path = MakeCustomerFile("CUST.DB");
  // The group 7 appears as 07 00 00 00, low byte first, and bytes that are no printable text show
  // as dots in the right-hand column.
  Result r = Run({path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // First record along key 0: "C0000001", group 7, "Abel" padded with blanks.
  EXPECT_NE(r.out.find("00000000  43 30 30 30 30 30 30 31  07 00 00 00 41 62 65 6c  |C0000001....Abel|\n"),
            std::string::npos)
      << r.out;
  // The last row starts at 0x20, or 32, and holds the 8 bytes left of 40. The hex part is still
  // padded to its full width, which keeps the text column in line with the rows above.
  EXPECT_NE(r.out.find("00000020  20 20 20 20 20 20 20 20                           |        |\n"),
            std::string::npos)
      << r.out;
}

TEST_F(NxdumpTest, VariableLengthRecordIsShownWhole) {
  std::string path = (dir_ / "NOTES.DB").string();
  nx::NxFileSpec spec{};
  // With the variable-length flag this is the fixed part that a record starts with. The two
  // records below are one of exactly 16 bytes and one that runs 284 bytes past it.
  spec.recordLength = 16;
  spec.pageSize = 1024;
  spec.keyCount = 1;
  spec.flags = nx::kFileVariableLength;
  nx::NxKeySpec key = Segment(1, 4, 0, nx::kTypeInteger);
  ASSERT_EQ(NxCreate(path.c_str(), &spec, &key, sizeof key), nx::kOk);
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), nx::kModeNormal), nx::kOk);
  // The long record is inserted first but carries id 2, so key order differs from the order of
  // insertion.
  std::vector<uint8_t> longRec(300, 'v');
  int32_t id = 2;
  std::memcpy(longRec.data(), &id, 4);
  // The marker fills bytes 290 to 299, the very end. The last dump row starts at 288, so it shows
  // two fill letters and then the marker, 12 bytes in all; a record cut anywhere would lose part
  // of it.
  std::memcpy(longRec.data() + 290, "END-OF-REC", 10);
  ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, longRec.data(), 300), nx::kOk);
  std::vector<uint8_t> shortRec(16, 's');
  id = 1;
  std::memcpy(shortRec.data(), &id, 4);
  ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, shortRec.data(), 16), nx::kOk);
  ASSERT_EQ(NxClose(h), nx::kOk);

  Result stat = Run({"--stat", path});
  ASSERT_EQ(stat.exitCode, 0) << stat.err;
  EXPECT_NE(stat.out.find("0x0001 (variable-length)"), std::string::npos) << stat.out;

  Result r = Run({path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<long> at = Positions(r.out, {"length 16\n", "length 300\n", "|vvEND-OF-REC|", "\n2 records\n"});
  for (long a : at) EXPECT_GE(a, 0) << r.out;
  // Id 1 is the short record and must come first by key; the marker must then follow the heading
  // of the long one.
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
}

TEST_F(NxdumpTest, StatusListsEveryDataFileOfTheFolder) {
  MakeCustomerFile("CUST.DB");
  MakeEmptyFile("EMPTY.DB");
  std::ofstream(dir_ / "notes.txt") << "not a data file\n";
  std::ofstream(dir_ / "OLD.DB") << "a plain file with a data file's name\n";
  // Takes the write permission off the database file, so the listing is asked of a database marked
  // read-only.
  fs::permissions(dir_ / nx::kFolderDatabase, fs::perms::owner_read | fs::perms::group_read);

  Result r = Run({"--status", dir_.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Searching backwards from position 0 can match only at the start, so this tests that the output
  // begins with the version line.
  EXPECT_EQ(r.out.rfind("Record manager version ", 0), 0u) << r.out;
  // The columns are file name, record length, number of keys and number of records.
  EXPECT_NE(r.out.find("CUST.DB                        40     2          5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("EMPTY.DB                      569     1          0\n"), std::string::npos) << r.out;
  // Only the database's data files: no plain file, nor the database's own files.
  for (const char* other : {"notes.txt", "OLD.DB", nx::kFolderDatabase, nx::kFolderLockFile, "-wal", ".out"})
    EXPECT_EQ(r.out.find(other), std::string::npos) << other << " in\n" << r.out;
  EXPECT_NE(r.out.find("\n2 record-manager files\n"), std::string::npos) << r.out;

  // A folder without a database holds no data files.
  fs::create_directory(dir_ / "new");
  // An existing folder without a database is an empty result with exit code 0. A folder that does
  // not exist is an error, as the failure cases below show.
  Result none = Run({"--status", (dir_ / "new").string()});
  ASSERT_EQ(none.exitCode, 0) << none.err;
  EXPECT_NE(none.out.find("\n0 record-manager files\n"), std::string::npos) << none.out;
}

TEST_F(NxdumpTest, StatusAndVerifyWorkOnAFolderOnAServer) {
  std::string why;
  // An assertion and not a skip: without a usable server this test fails and says why.
  ASSERT_TRUE(pgtest::Ready(&why)) << why;
  std::string db = pgtest::NewDatabase();
  ASSERT_FALSE(db.empty());
  // The link file has to be in place before the data files are made, since it sends them to the
  // server's database. The temporary stream closes at the end of the statement, so the line is on
  // disk by then.
  std::ofstream(dir_ / nx::kServerLinkFile) << "service=" << pgtest::kService << " dbname=" << db << "\n";
  MakeCustomerFile("CUST.DB");
  MakeEmptyFile("EMPTY.DB");
  Result r = Run({"--status", dir_.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("CUST.DB                        40     2          5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n2 record-manager files\n"), std::string::npos) << r.out;
  r = Run({"--verify", dir_.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("\n2 files verified, 0 failed\n"), std::string::npos) << r.out;
  // Records cut short on the server behind the record manager's back.
  EXPECT_EQ(pgtest::Exec(db, "UPDATE nx.f_1 SET data = substring(data from 1 for 2)"), "");
  // The update left two bytes of each 40-byte customer record. The other file must still be
  // checked and pass, so one bad file gives exit code 1 while both are counted as verified.
  r = Run({"--verify", dir_.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err << r.out;
  EXPECT_NE(r.out.find("EMPTY.DB                 OK\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n2 files verified, 1 failed\n"), std::string::npos) << r.out;
}

TEST_F(NxdumpTest, VerifyNamesEveryDataFileWithItsResult) {
  MakeCustomerFile("CUST.DB");
  MakeEmptyFile("EMPTY.DB");
  std::ofstream(dir_ / "notes.txt") << "not a data file\n";
  Result r = Run({"--verify", dir_.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("CUST.DB                  OK\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("EMPTY.DB                 OK\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("notes.txt"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n2 files verified, 0 failed\n"), std::string::npos) << r.out;

  // Records cut below the record length behind the record manager's back.
  sqlite3* db = nullptr;
  // Opens the folder's database directly with SQLite, past the record manager, because the damage
  // wanted here is of a kind made outside it.
  ASSERT_EQ(sqlite3_open((dir_ / nx::kFolderDatabase).c_str(), &db), SQLITE_OK);
  std::vector<std::string> tables;
  sqlite3_stmt* st = nullptr;
  // Picks the tables by shape, not by name: whichever have a column called data. The test thus
  // needs no knowledge of how the record manager names its tables.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c "
                                   "WHERE m.type = 'table' AND c.name = 'data'", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  // The names are collected and the query finalized before the updates, so no open read stands in
  // the way of changing the tables.
  sqlite3_finalize(st);
  for (const std::string& t : tables)
    EXPECT_EQ(sqlite3_exec(db, ("UPDATE " + t + " SET data = substr(data, 1, 2)").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
  sqlite3_close(db);
  // Without this check an empty list would skip the damage, and the failures below would wrongly
  // point at the tool.
  ASSERT_FALSE(tables.empty()) << "no table of records found to damage";

  r = Run({"--verify", dir_.string()});
  EXPECT_EQ(r.exitCode, 1) << r.err << r.out;
  // The two blanks belong to the padding of the name column, so this finds the file's own result
  // row.
  size_t at = r.out.find("CUST.DB  ");
  ASSERT_NE(at, std::string::npos) << r.out;
  // Cut down to one row because the other file's OK is also in the output. The check below asks
  // only for some status, not for a certain number.
  std::string line = r.out.substr(at, r.out.find('\n', at) - at);
  EXPECT_EQ(line.find(" OK"), std::string::npos) << line;
  EXPECT_NE(line.find(" (status "), std::string::npos) << line;
  EXPECT_NE(r.out.find("EMPTY.DB                 OK\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n2 files verified, 1 failed\n"), std::string::npos) << r.out;
}

TEST_F(NxdumpTest, FailuresExitNonZeroWithAClearMessage) {
  std::string cust = MakeCustomerFile("CUST.DB");
  // The first 15 characters agree with the header of a real SQLite file, which goes on with a zero
  // byte where this has a question mark. Recognising the file by its opening words alone would not
  // be enough.
  std::ofstream(dir_ / "foreign.DB") << "SQLite format 3? no, just text\n";
  // Opening and closing the stream at once leaves a file of no bytes.
  std::ofstream(dir_ / "zero.DB");
  // A folder whose database is some other file.
  fs::create_directory(dir_ / "alien");
  std::ofstream(dir_ / "alien" / nx::kFolderDatabase) << "SQLite format 3? no, just text\n";
  const std::string alien = (dir_ / "alien").string();
  // Each case pairs the arguments with a part of the message expected on the error stream. Status
  // 12 stands for a file that is missing and 30 for one of another kind; a file asked for inside
  // the alien folder gives 30, because the folder's database is what cannot be read.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{(dir_ / "MISSING.DB").string()}, "MISSING.DB: file not found (status 12)"},
      {{"--stat", (dir_ / "MISSING.DB").string()}, "file not found (status 12)"},
      {{(dir_ / "foreign.DB").string()}, "not a record-manager file (status 30)"},
      {{"--stat", (dir_ / "zero.DB").string()}, "not a record-manager file (status 30)"},
      {{cust, "--key", "5"}, "key 5: no such key (status 6)"},
      {{"--status", (dir_ / "nofolder").string()}, "cannot read the folder"},
      {{"--verify", (dir_ / "nofolder").string()}, "cannot read the folder"},
      {{"--status", (dir_ / "foreign.DB").string()}, "cannot read the folder: not a folder"},
      {{"--status", alien}, "not a record-manager file (status 30)"},
      {{"--verify", alien}, "not a record-manager file (status 30)"},
      {{alien + "/CUST.DB"}, "not a record-manager file (status 30)"},
      {{"--verify"}, "--verify needs a folder"},
      {{cust, "--key", "x"}, "key number"},
      {{"--bogus", cust}, "unknown option --bogus"},
      {{}, "no file given"},
  };
  for (const auto& c : cases) {
    Result r = Run(c.args);
    // Any non-zero exit code will do here; the message is what tells the failures apart.
    EXPECT_NE(r.exitCode, 0) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << "expected \"" << c.message << "\" in:\n" << r.err;
  }
  // Help that was asked for is no failure, so it goes to the normal output with exit code 0.
  Result help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--status DIR"), std::string::npos);
  EXPECT_NE(help.out.find("--verify DIR"), std::string::npos);
}

// A folder its user may only read: checked as it stands when no log lies
// beside its database; with a log, named as a folder that may not be
// written, never as a file of another program.
TEST_F(NxdumpTest, VerifyOnAFolderThatMayOnlyBeReadChecksItOrSaysWhy) {
  // Changing to another user needs root, and root itself would not be held back by the permissions
  // set below.
  if (geteuid() != 0) GTEST_SKIP() << "runs the tool as another user, which needs root";
  MakeCustomerFile("CUST.DB");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / nx::kFolderDatabase).c_str(), &db), SQLITE_OK);
  // Moves what the write-ahead log holds into the database file and empties the log. Only the
  // database file is copied below, so records still in the log would be missing from the copies.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  constexpr uid_t kOther = 65534;
  const fs::path output = dir_ / "out.txt";
  // mkdtemp gives the folder to its owner alone; the other user must be able to pass through it to
  // reach the copies and the output file.
  fs::permissions(dir_, fs::perms::all);
  for (bool withLog : {false, true}) {
    SCOPED_TRACE(withLog ? "a log beside the database" : "no log");
    const fs::path folder = dir_ / (withLog ? "logged" : "plain");
    fs::create_directory(folder);
    fs::copy_file(dir_ / nx::kFolderDatabase, folder / nx::kFolderDatabase);
    // An empty log is enough, as the case turns on the log's presence and not on its content.
    if (withLog) std::ofstream(folder / (std::string(nx::kFolderDatabase) + "-wal"));
    // The files are set first and the folder last, once everything that belongs in it has been
    // created.
    for (const auto& e : fs::directory_iterator(folder)) fs::permissions(e.path(), fs::perms(0444));
    fs::permissions(folder, fs::perms(0555));
    // Created before the fork and outside the read-only folder, with its mode set explicitly so
    // that the process's umask has no say. It is emptied for each round.
    std::ofstream{output};
    fs::permissions(output, fs::perms(0666));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves only through exec or _exit. Returning or asserting here would run the rest
    // of the test, and its teardown, a second time.
    if (pid == 0) {
      const int fd = open(output.c_str(), O_WRONLY | O_TRUNC);
      // The order matters: the groups and the group id go while the process is still root, because
      // after setuid it may no longer change them. Exit code 125 marks a failure in this
      // preparation and 126 a tool that could not be started.
      if (fd < 0 || setgroups(0, nullptr) != 0 || setgid(kOther) != 0 || setuid(kOther) != 0) _exit(125);
      dup2(fd, 1);
      dup2(fd, 2);
      const std::string tool = VANTREL_PROG_DIR "/nxdump";
      // The argument list is variadic, so the closing null needs its pointer type spelled out.
      execl(tool.c_str(), tool.c_str(), "--verify", folder.c_str(), static_cast<char*>(nullptr));
      _exit(126);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::ifstream in(output);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(said.find("not a record-manager file"), std::string::npos) << said;
    // With a log the message is checked and the exit code is not; without one the check must run
    // through and succeed.
    if (withLog) {
      EXPECT_NE(said.find("permission denied"), std::string::npos) << said;
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << said;
      EXPECT_NE(said.find("CUST.DB                  OK\n"), std::string::npos) << said;
    }
    fs::permissions(folder, fs::perms::all);
  }
}

}  // namespace
