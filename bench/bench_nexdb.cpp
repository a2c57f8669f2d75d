// Record manager against raw SQLite doing the same work on the same data.
//
// One data set is built per run (default 1,000,000 records of 569 bytes) in a
// nexdb file and in two plain SQLite databases with the same schema idea: one
// row per record, an index per key, WAL, synchronous=NORMAL. "raw" keeps
// SQLite's default memory settings; "tuned" adds a memory map and a larger
// page cache, as a program tuned for reading would. Each operation is measured
// on all three; the table at the end gives the rates, nexdb/raw and
// nexdb/tuned. Then a transaction over three files of one folder, and the
// memory a company of 90 open files takes.
//
//   bench_nexdb [--records=N] [--dir=FOLDER] [--keep] [benchmark options]
//
// Each benchmark runs 3 times, interleaved, unless --benchmark_repetitions
// says otherwise; the table takes the median.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchutil.h"
#include "nexdb/nexdb.h"
#include "nxengines.h"

namespace {

#pragma pack(push, 1)
// Packed, the fields take 12 + 4 + 553 = 569 bytes. Without packing, the alignment of the integer
// would round the size up to 572. The key positions in CreateBenchFile follow this layout, and the
// raw sides store the whole struct as one blob, so a changed field has to be followed there too.
struct BenchRecord {
  char code[12];   // key 0: unique string
  int32_t group;   // key 1: integer with many duplicates
  char body[553];
};
#pragma pack(pop)
static_assert(sizeof(BenchRecord) == 569);

// A million records give about 1,000 records per group, which makes key 1 a walk through long runs
// of duplicates.
constexpr int kGroups = 1000;
// 1,048,576 prepared picks. The benchmarks step through them with a modulo, so a longer run starts
// over at the first pick.
constexpr size_t kRandomKeys = size_t{1} << 20;
constexpr int kMultiFiles = 3;
constexpr int kMultiPerFile = 10;
constexpr int kCompanyFiles = 90;

struct Options {
  long records = 1000000;
  std::string dir;
  bool keep = false;
};

// One plain SQLite side of the comparison.
struct RawSide {
  // Also the part after the slash in the benchmark names, from which RateReporter finds the table
  // column.
  const char* name;
  const char* pragmas;  // memory settings on top of the common ones
  std::string path;
  sqlite3* db = nullptr;
  // BuildRaw sets this to the size of the loaded data and RawInsert counts on from there across
  // runs. It must not go back, since a repeated number gives a repeated code and the unique index
  // refuses it.
  long next = 0;         // next record number to insert
  long multiNext = 0;    // next record number of the three-table transaction
  // Where the side is in g_random, kept across the benchmark's repeated runs
  // so that a repetition does not meet the records (and pages) of the last one.
  size_t lookup = 0;
  // Starts half way through the picks, at 524,288, so that lookups and updates do not begin on the
  // same records.
  size_t update = kRandomKeys / 2;
};

Options g_opt;
std::string g_dir, g_nxPath;
// Handle of the main file: opened by BuildNexdb, shared by MemoryWalk and the nexdb benchmarks,
// closed at the end of main. The key path chosen on it outlasts a benchmark, so each reader sets
// its own first.
int16_t g_nx = 0;
int16_t g_multi[kMultiFiles] = {};
RawSide g_raw{"raw", "", {}};
// 1 GiB map and 64 MiB cache: the whole test data set of a quick run fits.
RawSide g_tuned{"tuned", "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-65536;", {}};
std::vector<uint32_t> g_random;  // record numbers for get-equal and update
// Like RawSide::next, it only moves forward, because key 0 takes no duplicate code.
long g_nxNext = 0;               // next record number to insert
long g_nxMultiNext = 0;
size_t g_nxLookup = 0, g_nxUpdate = kRandomKeys / 2;
// Every update writes a stamp never written before: SQLite skips writing a
// row that comes back unchanged, which would flatter a side.
uint64_t g_stamp = 0;

// Distinct codes for all record numbers below 2^32, not in insertion order.
uint32_t Scramble(uint64_t i) { return static_cast<uint32_t>(i * 2654435761u); }

// Turns a record number into its 12-byte code: a C and eleven digits, without a terminating zero.
// The multiplier in Scramble is odd, so no two numbers below 2^32 share a product modulo 2^32.
// Number 1 gives C02654435761; number 2 gives 5308871522 - 4294967296, so C01013904226, which
// sorts before it.
void MakeCode(uint64_t i, char code[12]) {
  char tmp[16];
  std::snprintf(tmp, sizeof tmp, "C%011" PRIu32, Scramble(i));
  std::memcpy(code, tmp, 12);
}

// The record depends on nothing but its number, so the sides load identical data and
// RawUpdateBlind can rebuild a record without reading it. Number 1 falls in group 2654435761 %
// 1000 = 761. The label goes into the first 24 bytes of the body; the updates write their stamp
// into the 24 bytes after it.
void MakeRecord(uint64_t i, BenchRecord* rec) {
  MakeCode(i, rec->code);
  rec->group = static_cast<int32_t>(Scramble(i) % kGroups);
  for (size_t k = 0; k < sizeof rec->body; ++k) rec->body[k] = static_cast<char>('A' + (i + k) % 26);
  benchutil::PutText(rec->body, 24, "record %" PRIu64, i);
}

// Ends the whole program, for setup steps without which no later figure would mean anything. A
// failed read or write inside a benchmark goes through SkipWithError instead, so the other
// benchmarks still run.
void Die(const char* what, long status) {
  std::fprintf(stderr, "bench_nexdb: %s failed (%ld)\n", what, status);
  std::exit(1);
}

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "bench_nexdb: %s: %s\n", sql.c_str(), err ? err : "?");
    std::exit(1);
  }
}

// The persistent flag tells SQLite that the statement will be kept and used many times. The caller
// owns the result and has to finalize it: sqlite3_close refuses to close a connection that still
// has statements.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bench_nexdb: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    std::exit(1);
  }
  return st;
}

// Needs g_dir to be set. A folder that already exists counts as a failure, so a side never starts
// on old files.
std::string MakeFolder(const std::string& name) {
  std::string dir = g_dir + "/" + name;
  if (mkdir(dir.c_str(), 0755) != 0) Die("mkdir", errno);
  return dir;
}

// The steady clock does not jump when the system time is corrected, so the difference is a true
// duration.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// VmRSS / VmHWM in KiB.
long ProcKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
  return -1;
}

// Lets the peak RSS show what happens from here on.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// --- data set ---------------------------------------------------------------

// A file of BenchRecords: code unique, group with duplicates.
void CreateBenchFile(const std::string& path) {
  nx::NxFileSpec layout{};
  layout.recordLength = sizeof(BenchRecord);
  layout.pageSize = 4096;
  layout.keyCount = 2;
  nx::NxKeySpec keys[2]{};
  // Positions count from 1: the code covers bytes 1 to 12 and the group starts at 13, which is
  // offset 12 in BenchRecord.
  keys[0].position = 1;
  keys[0].length = 12;
  keys[0].flags = nx::kKeyExtendedType;
  keys[0].type = nx::kTypeString;
  keys[1].position = 13;
  keys[1].length = 4;
  // The duplicates flag is needed here because the records share 1,000 group values. Key 0 goes
  // without it, which keeps the codes unique.
  keys[1].flags = nx::kKeyExtendedType | nx::kKeyDuplicates | nx::kKeyModifiable;
  keys[1].type = nx::kTypeInteger;
  int16_t st = NxCreate(path.c_str(), &layout, keys, sizeof keys, 1);
  if (st) Die("NxCreate", st);
}

// Creates and loads the main file, then creates the three empty files for NxMultiTxn. The handles
// stay open in g_nx and g_multi for the rest of the run.
double BuildNexdb() {
  CreateBenchFile(g_nxPath);
  int16_t st = NxOpen(&g_nx, g_nxPath.c_str(), nx::kModeNormal);
  if (st) Die("NxOpen", st);
  auto t0 = std::chrono::steady_clock::now();
  // One transaction spans the whole load, matching the BEGIN and COMMIT in BuildRaw.
  if ((st = NxBegin())) Die("NxBegin", st);
  BenchRecord rec;
  for (long i = 0; i < g_opt.records; ++i) {
    MakeRecord(i, &rec);
    if ((st = NxWrite(nx::kOpInsert, g_nx, nullptr, &rec, sizeof rec))) Die("NxWrite insert", st);
  }
  if ((st = NxEnd())) Die("NxEnd", st);
  // The load used numbers 0 to records - 1, so this is the first number whose code is still free.
  g_nxNext = g_opt.records;
  // The three files of the multi-file transaction, in the same folder.
  std::string folder = g_nxPath.substr(0, g_nxPath.rfind('/') + 1);
  for (int f = 0; f < kMultiFiles; ++f) {
    std::string path = folder + "MULTI" + std::to_string(f) + ".DB";
    CreateBenchFile(path);
    if ((st = NxOpen(&g_multi[f], path.c_str(), nx::kModeNormal))) Die("NxOpen multi", st);
  }
  return Seconds(t0);
}

// One table with the two keys of CreateBenchFile as indexes. The data column holds the complete
// 569-byte record; code and grp repeat its key fields so that they can be indexed. The pos column
// is SQLite's rowid, which the inserts leave out and SQLite assigns itself.
void CreateRawTable(sqlite3* db, const std::string& t) {
  Exec(db, "CREATE TABLE " + t +
               "(pos INTEGER PRIMARY KEY, code BLOB NOT NULL, grp INTEGER NOT NULL, data BLOB NOT NULL)");
  Exec(db, "CREATE UNIQUE INDEX " + t + "_code ON " + t + "(code)");
  Exec(db, "CREATE INDEX " + t + "_grp ON " + t + "(grp)");
}

double BuildRaw(RawSide& side) {
  sqlite3*& db = side.db;
  if (sqlite3_open_v2(side.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    Die("sqlite3_open_v2", sqlite3_errcode(db));
  // This has to come first: the page size can be chosen freely only while the database is empty
  // and not yet in WAL mode.
  Exec(db, "PRAGMA page_size=4096");
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "PRAGMA synchronous=NORMAL");
  if (*side.pragmas) Exec(db, side.pragmas);
  CreateRawTable(db, "rec");
  for (int f = 0; f < kMultiFiles; ++f) CreateRawTable(db, "multi" + std::to_string(f));
  // Prepared before the clock starts, so compiling the statement is not part of the load time.
  sqlite3_stmt* ins = Prepare(db, "INSERT INTO rec(code, grp, data) VALUES(?, ?, ?)");
  auto t0 = std::chrono::steady_clock::now();
  // Without an explicit transaction each insert would commit by itself.
  Exec(db, "BEGIN");
  BenchRecord rec;
  for (long i = 0; i < g_opt.records; ++i) {
    MakeRecord(i, &rec);
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes. That holds here
    // because rec is not refilled until the step that reads it has finished.
    sqlite3_bind_blob(ins, 1, rec.code, 12, SQLITE_STATIC);
    sqlite3_bind_int(ins, 2, rec.group);
    sqlite3_bind_blob(ins, 3, &rec, sizeof rec, SQLITE_STATIC);
    if (sqlite3_step(ins) != SQLITE_DONE) Die("raw insert", sqlite3_errcode(db));
    sqlite3_reset(ins);
  }
  Exec(db, "COMMIT");
  sqlite3_finalize(ins);
  side.next = g_opt.records;
  return Seconds(t0);
}

// The raw walk must come straight off its index, as nexdb's should.
void CheckRawPlan(const char* sql) {
  std::string q = std::string("EXPLAIN QUERY PLAN ") + sql;
  sqlite3_stmt* st = Prepare(g_raw.db, q);
  while (sqlite3_step(st) == SQLITE_ROW) {
    // Column 3 of a query plan row is its description. SQLite mentions a temporary b-tree there
    // when it has to sort, and the walk would then measure the sort as well. It is a warning and
    // the run goes on.
    const char* detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    if (detail && std::strstr(detail, "TEMP B-TREE")) std::fprintf(stderr, "warning: %s sorts: %s\n", sql, detail);
  }
  sqlite3_finalize(st);
}

// --- nexdb ------------------------------------------------------------------

void NxWalk(benchmark::State& state, int16_t key) {
  BenchRecord rec;
  char keyBuf[nx::kMaxKeyLength + 1];
  // NxRead takes no key number, so the key path is chosen here for the reads that follow.
  int16_t st = NxSetDefaults(g_nx, key, -1);
  if (!st) st = NxRead(nx::kOpGetFirst, g_nx, keyBuf, &rec, sizeof rec);
  if (st) return state.SkipWithError(("get-first status " + std::to_string(st)).c_str());
  for (auto _ : state) {
    st = NxRead(nx::kOpGetNext, g_nx, keyBuf, &rec, sizeof rec);
    // At the end the walk wraps to the first record, so this iteration costs two calls. RawWalk
    // does the same with a reset and a second step.
    if (st == nx::kEndOfFile) st = NxRead(nx::kOpGetFirst, g_nx, keyBuf, &rec, sizeof rec);
    if (st) return state.SkipWithError(("get-next status " + std::to_string(st)).c_str());
    benchmark::DoNotOptimize(rec);
  }
  state.SetItemsProcessed(state.iterations());
}

void NxGetEqual(benchmark::State& state) {
  BenchRecord rec;
  char keyBuf[nx::kMaxKeyLength + 1];
  // Set again in each run, since interleaving may have put a walk along key 1 just before this
  // one.
  int16_t st = NxSetDefaults(g_nx, 0, -1);
  if (st) return state.SkipWithError("NxSetDefaults");
  for (auto _ : state) {
    // The picks lie within the loaded records and no benchmark deletes any, so each lookup should
    // find its record. Key 0 is 12 bytes long, which is as much of the buffer as MakeCode fills.
    MakeCode(g_random[g_nxLookup++ % g_random.size()], keyBuf);
    st = NxRead(nx::kOpGetEqual, g_nx, keyBuf, &rec, sizeof rec);
    if (st) return state.SkipWithError(("get-equal status " + std::to_string(st)).c_str());
    benchmark::DoNotOptimize(rec);
  }
  state.SetItemsProcessed(state.iterations());
}

// There is no NxBegin here, just as RawInsert sends no BEGIN: each insert stands alone. The file
// keeps growing from run to run, which is why MemoryWalk has to count its records before the
// benchmarks start.
void NxInsert(benchmark::State& state) {
  BenchRecord rec;
  for (auto _ : state) {
    MakeRecord(g_nxNext++, &rec);
    int16_t st = NxWrite(nx::kOpInsert, g_nx, nullptr, &rec, sizeof rec);
    if (st) return state.SkipWithError(("insert status " + std::to_string(st)).c_str());
  }
  state.SetItemsProcessed(state.iterations());
}

// Find by code, change the body, write it back.
void NxUpdate(benchmark::State& state) {
  BenchRecord rec;
  char keyBuf[nx::kMaxKeyLength + 1];
  int16_t st = NxSetDefaults(g_nx, 0, -1);
  if (st) return state.SkipWithError("NxSetDefaults");
  for (auto _ : state) {
    MakeCode(g_random[g_nxUpdate++ % g_random.size()], keyBuf);
    st = NxRead(nx::kOpGetEqual, g_nx, keyBuf, &rec, sizeof rec);
    if (st) return state.SkipWithError(("get-equal status " + std::to_string(st)).c_str());
    // The stamp goes behind the label and leaves code and group as they are, so neither key value
    // changes.
    std::snprintf(rec.body + 24, 24, "upd %" PRIu64, ++g_stamp);
    // No key is passed: the update applies to the record the get-equal just read, so no other read
    // on this handle may come between the two.
    st = NxWrite(nx::kOpUpdate, g_nx, nullptr, &rec, sizeof rec);
    if (st) return state.SkipWithError(("update status " + std::to_string(st)).c_str());
  }
  state.SetItemsProcessed(state.iterations());
}

// One transaction: ten inserts into each of three files of the folder.
void NxMultiTxn(benchmark::State& state) {
  BenchRecord rec;
  for (auto _ : state) {
    // One iteration is a transaction of 30 inserts, and the reported rate counts transactions, not
    // records. The first one puts numbers 0 to 9 into the first file, 10 to 19 into the second and
    // 20 to 29 into the third. The counter never goes back, so no file meets a code twice.
    int16_t st = NxBegin();
    for (int f = 0; f < kMultiFiles && !st; ++f)
      for (int i = 0; i < kMultiPerFile && !st; ++i) {
        MakeRecord(g_nxMultiNext++, &rec);
        st = NxWrite(nx::kOpInsert, g_multi[f], nullptr, &rec, sizeof rec);
      }
    if (!st) st = NxEnd();
    // Reached by a failed begin, insert or end alike: st stops both loops at the first error, and
    // the end is tried only when it is still zero.
    if (st) {
      NxAbort();
      return state.SkipWithError(("multi-file transaction status " + std::to_string(st)).c_str());
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// --- raw SQLite -------------------------------------------------------------

void RawWalk(benchmark::State& state, RawSide& side, const char* sql) {
  BenchRecord rec;
  char keyBuf[nx::kMaxKeyLength + 1];
  sqlite3_stmt* st = Prepare(side.db, sql);
  for (auto _ : state) {
    int rc = sqlite3_step(st);
    // After the last row the query is rewound and stepped again, so the iteration still delivers a
    // row. An empty table would give SQLITE_DONE twice and end as an error.
    if (rc == SQLITE_DONE) {
      sqlite3_reset(st);
      rc = sqlite3_step(st);
    }
    if (rc != SQLITE_ROW) {
      sqlite3_finalize(st);
      return state.SkipWithError(sqlite3_errmsg(side.db));
    }
    // The same copies nexdb makes: key bytes and record into caller's buffers.
    std::memcpy(keyBuf, sqlite3_column_blob(st, 0), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    // The column pointers are valid only until the next step or reset, so the record is copied
    // now.
    std::memcpy(&rec, sqlite3_column_blob(st, 1), sizeof rec);
    benchmark::DoNotOptimize(rec);
    benchmark::DoNotOptimize(keyBuf);
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations());
}

const char* kRawWalk0 = "SELECT code, data FROM rec ORDER BY code";
// An index entry on grp ends with the rowid, which is pos. This order therefore matches the index
// as it lies, and rows of the same group come in insertion order.
const char* kRawWalk1 = "SELECT grp, data FROM rec ORDER BY grp, pos";

// Lookups inside one read transaction: the best raw SQLite can do.
void RawGetEqual(benchmark::State& state, RawSide& side) {
  BenchRecord rec;
  char keyBuf[nx::kMaxKeyLength + 1];
  sqlite3_stmt* st = Prepare(side.db, "SELECT code, data FROM rec WHERE code = ?");
  // The first lookup opens a read snapshot that lasts until the COMMIT. Without this, each lookup
  // would start and end a read transaction of its own.
  Exec(side.db, "BEGIN");
  for (auto _ : state) {
    MakeCode(g_random[side.lookup++ % g_random.size()], keyBuf);
    sqlite3_bind_blob(st, 1, keyBuf, 12, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_ROW) {
      state.SkipWithError("raw get-equal found nothing");
      break;
    }
    std::memcpy(keyBuf, sqlite3_column_blob(st, 0), 12);
    std::memcpy(&rec, sqlite3_column_blob(st, 1), sizeof rec);
    // The reset follows the copies because it invalidates the column pointers, and precedes the
    // next bind because SQLite refuses to bind to a statement that is still running.
    sqlite3_reset(st);
    benchmark::DoNotOptimize(rec);
  }
  Exec(side.db, "COMMIT");
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations());
}

void RawInsert(benchmark::State& state, RawSide& side) {
  BenchRecord rec;
  sqlite3_stmt* st = Prepare(side.db, "INSERT INTO rec(code, grp, data) VALUES(?, ?, ?)");
  // No BEGIN surrounds the loop, so each step commits its own insert.
  for (auto _ : state) {
    MakeRecord(side.next++, &rec);
    sqlite3_bind_blob(st, 1, rec.code, 12, SQLITE_STATIC);
    sqlite3_bind_int(st, 2, rec.group);
    sqlite3_bind_blob(st, 3, &rec, sizeof rec, SQLITE_STATIC);
    int rc = sqlite3_step(st);
    // Resetting before the test leaves the statement ready on either outcome. The outcome is kept
    // in rc, and the connection's error text still describes the failed step.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(side.db));
      break;
    }
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations());
}

// The same work as nexdb's update: find the record by code, change it, write
// it back, each step its own transaction.
void RawUpdate(benchmark::State& state, RawSide& side) {
  BenchRecord rec;
  char code[12];
  sqlite3_stmt* sel = Prepare(side.db, "SELECT data FROM rec WHERE code = ?");
  sqlite3_stmt* upd = Prepare(side.db, "UPDATE rec SET data = ? WHERE code = ?");
  for (auto _ : state) {
    MakeCode(g_random[side.update++ % g_random.size()], code);
    sqlite3_bind_blob(sel, 1, code, 12, SQLITE_STATIC);
    int rc = sqlite3_step(sel);
    // The copy has to come before the reset, which ends the life of the blob.
    if (rc == SQLITE_ROW) std::memcpy(&rec, sqlite3_column_blob(sel, 0), sizeof rec);
    // The select stopped on a row and is still open. Resetting it ends its read transaction, so
    // the update below begins one of its own.
    sqlite3_reset(sel);
    if (rc != SQLITE_ROW) {
      state.SkipWithError("raw update found nothing");
      break;
    }
    std::snprintf(rec.body + 24, 24, "upd %" PRIu64, ++g_stamp);
    sqlite3_bind_blob(upd, 1, &rec, sizeof rec, SQLITE_STATIC);
    sqlite3_bind_blob(upd, 2, code, 12, SQLITE_STATIC);
    rc = sqlite3_step(upd);
    sqlite3_reset(upd);
    if (rc != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(side.db));
      break;
    }
  }
  sqlite3_finalize(sel);
  sqlite3_finalize(upd);
  state.SetItemsProcessed(state.iterations());
}

// A raw program that already holds the record sends it without reading: a
// lower bound nexdb's read-then-write interface cannot reach, shown for
// reference beside the update above.
void RawUpdateBlind(benchmark::State& state, RawSide& side) {
  BenchRecord rec;
  sqlite3_stmt* st = Prepare(side.db, "UPDATE rec SET data = ? WHERE code = ?");
  for (auto _ : state) {
    // Rebuilds the record from its number in place of the select in RawUpdate. Both take their
    // picks from the same counter, so the one carries on where the other stopped.
    MakeRecord(g_random[side.update++ % g_random.size()], &rec);
    std::snprintf(rec.body + 24, 24, "upd %" PRIu64, ++g_stamp);
    sqlite3_bind_blob(st, 1, &rec, sizeof rec, SQLITE_STATIC);
    sqlite3_bind_blob(st, 2, rec.code, 12, SQLITE_STATIC);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    // An UPDATE that matches no row also ends with SQLITE_DONE, so the number of changed rows has
    // to be checked as well.
    if (rc != SQLITE_DONE || sqlite3_changes(side.db) != 1) {
      state.SkipWithError("raw update changed nothing");
      break;
    }
  }
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations());
}

// The same three-table transaction on a raw side.
void RawMultiTxn(benchmark::State& state, RawSide& side) {
  BenchRecord rec;
  sqlite3_stmt* ins[kMultiFiles];
  for (int f = 0; f < kMultiFiles; ++f)
    ins[f] = Prepare(side.db, "INSERT INTO multi" + std::to_string(f) + "(code, grp, data) VALUES(?, ?, ?)");
  // BEGIN and COMMIT are prepared like the inserts, so the loop does not compile SQL text each
  // time.
  sqlite3_stmt* begin = Prepare(side.db, "BEGIN");
  sqlite3_stmt* commit = Prepare(side.db, "COMMIT");
  for (auto _ : state) {
    int rc = sqlite3_step(begin);
    sqlite3_reset(begin);
    for (int f = 0; f < kMultiFiles && rc == SQLITE_DONE; ++f)
      for (int i = 0; i < kMultiPerFile && rc == SQLITE_DONE; ++i) {
        MakeRecord(side.multiNext++, &rec);
        sqlite3_bind_blob(ins[f], 1, rec.code, 12, SQLITE_STATIC);
        sqlite3_bind_int(ins[f], 2, rec.group);
        sqlite3_bind_blob(ins[f], 3, &rec, sizeof rec, SQLITE_STATIC);
        rc = sqlite3_step(ins[f]);
        sqlite3_reset(ins[f]);
      }
    // After a failed insert rc is no longer SQLITE_DONE and the commit is skipped, leaving the
    // transaction open for the ROLLBACK below.
    if (rc == SQLITE_DONE) rc = sqlite3_step(commit);
    sqlite3_reset(commit);
    if (rc != SQLITE_DONE) {
      // The message is taken before the ROLLBACK, which would replace the connection's error text.
      state.SkipWithError(sqlite3_errmsg(side.db));
      sqlite3_exec(side.db, "ROLLBACK", nullptr, nullptr, nullptr);
      break;
    }
  }
  for (sqlite3_stmt* st : ins) sqlite3_finalize(st);
  sqlite3_finalize(begin);
  sqlite3_finalize(commit);
  state.SetItemsProcessed(state.iterations());
}

// --- report -----------------------------------------------------------------

enum Side { kNexdb, kRaw, kTuned, kSides };
// Rates in operations per second, one list for each side with an entry per repetition. PrintRates
// reduces each list to its median.
struct Rates {
  std::vector<double> side[kSides];
};
// Table order; interleaved runs report in any order.
std::vector<std::string> g_order = {"BulkInsert", "GetNextKey0", "GetNextKey1", "GetEqualRandom", "Insert",
                                    "Update",     "UpdateBlind", "MultiFileTxn"};
std::map<std::string, Rates> g_rates;
// Rows whose nexdb side is measured under another name.
const std::map<std::string, std::string> kNexdbOf = {{"UpdateBlind", "Update"}};

// Operations not in g_order yet are added at its end, so a new benchmark gets a table row without
// being listed there.
void NoteRate(const std::string& op, Side side, double rate) {
  if (std::find(g_order.begin(), g_order.end(), op) == g_order.end()) g_order.push_back(op);
  g_rates[op].side[side].push_back(rate);
}

// Median of the repetitions (--benchmark_repetitions): one busy moment on
// the machine should not decide a ratio.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Prints the usual console output and on the way collects the rate of each run for the final
// table. The names given to reg in main must keep the form operation/side, since the table cell is
// found from the name.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  RateReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregate rows such as mean and median are passed over: PrintRates takes its own median,
      // and they would count as extra samples. Failed runs are left out, as is a run without
      // elapsed time, which would divide by zero.
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.real_accumulated_time <= 0) continue;
      std::string name = run.benchmark_name();
      size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      std::string op = name.substr(0, slash), side = name.substr(slash + 1);
      // UseRealTime adds a suffix to the name. "GetEqualRandom/tuned/real_time" gives the
      // operation GetEqualRandom and, with the rest cut off, the side tuned.
      size_t extra = side.find('/');
      if (extra != std::string::npos) side.resize(extra);
      Side which = side == "nexdb" ? kNexdb : side == "tuned" ? kTuned : kRaw;
      // An iteration is one operation and the accumulated time is in seconds: 500,000 iterations
      // in 2 seconds make 250,000 per second.
      NoteRate(op, which, static_cast<double>(run.iterations) / run.real_accumulated_time);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRates() {
  std::printf("\n%-16s %12s %12s %10s %12s %12s\n", "operation", "nexdb/s", "raw/s", "nexdb/raw", "tuned/s",
              "nexdb/tuned");
  bool allMet = true;
  // Gives the text of one ratio and clears allMet when it misses the goal; reference rows are
  // marked but do not count. 120,000 against 300,000 gives "0.40!". The unrounded value is tested,
  // so 0.498 appears as "0.50!".
  auto ratio = [](double nexdb, double other, bool reference, bool* allMet) -> std::string {
    if (nexdb <= 0 || other <= 0) return "-";
    double r = nexdb / other;
    if (!reference && r < 0.5) *allMet = false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f%s", r, r < 0.5 ? "!" : "");
    return buf;
  };
  for (const std::string& op : g_order) {
    auto other = kNexdbOf.find(op);
    bool reference = other != kNexdbOf.end();
    // For UpdateBlind the nexdb figure comes from Update, as kNexdbOf says; other rows use their
    // own name.
    double nexdb = Median(g_rates[reference ? other->second : op].side[kNexdb]);
    double raw = Median(g_rates[op].side[kRaw]);
    double tuned = Median(g_rates[op].side[kTuned]);
    if (nexdb <= 0 && raw <= 0 && tuned <= 0) continue;  // filtered out
    auto rate = [](double r) { return r > 0 ? std::to_string(std::lround(r)) : std::string("-"); };
    std::printf("%-16s %12s %12s %10s %12s %12s%s\n", op.c_str(), rate(nexdb).c_str(), rate(raw).c_str(),
                ratio(nexdb, raw, reference, &allMet).c_str(), rate(tuned).c_str(),
                ratio(nexdb, tuned, reference, &allMet).c_str(), reference ? "  (reference)" : "");
  }
  std::printf("%s\n", allMet ? "every ratio >= 0.5" : "GOAL MISSED: a ratio is below 0.5 (marked !)");
}

// A company of many small files, all open at once: what it costs in memory.
void CompanyOfManyFiles() {
  std::string folder = MakeFolder("company90");
  long rssStart = ProcKiB("VmRSS");
  std::vector<std::string> paths;
  BenchRecord rec;
  for (int f = 0; f < kCompanyFiles; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "/ZOR%03d.DB", f);
    paths.push_back(folder + name);
    CreateBenchFile(paths.back());
    int16_t h = 0;
    int16_t st = NxOpen(&h, paths.back().c_str(), nx::kModeNormal);
    // The loop begins with the status of the open, so a failed open skips both inserts and close
    // and ends in Die.
    for (int i = 0; i < 20 && !st; ++i) {
      MakeRecord(i, &rec);
      st = NxWrite(nx::kOpInsert, h, nullptr, &rec, sizeof rec);
    }
    if (!st) st = NxClose(h);
    if (st) Die("company file", st);
  }
  NxIdle();
  long rssBefore = ProcKiB("VmRSS");
  auto t0 = std::chrono::steady_clock::now();
  // The handles are kept so that the files are still open together when rssOpen is taken; they are
  // closed after the report.
  std::vector<int16_t> handles(kCompanyFiles);
  char keyBuf[nx::kMaxKeyLength + 1];
  for (int f = 0; f < kCompanyFiles; ++f) {
    int16_t st = NxOpen(&handles[f], paths[f].c_str(), nx::kModeNormal);
    if (!st) st = NxRead(nx::kOpGetFirst, handles[f], keyBuf, &rec, sizeof rec);
    if (st) Die("company open and read", st);
  }
  double secs = Seconds(t0);
  long rssOpen = ProcKiB("VmRSS");
  std::printf("company of %d files open, a record read from each: RSS %.1f MiB (%.1f MiB at start, %.1f MiB "
              "before opening; +%.1f MiB for the open files); opened and read in %.1f ms\n",
              kCompanyFiles, rssOpen / 1024.0, rssStart / 1024.0, rssBefore / 1024.0, (rssOpen - rssBefore) / 1024.0,
              secs * 1000);
  for (int16_t h : handles) NxClose(h);
}

// Reads the main file once along each key and shows whether memory grows with the walk. It has to
// run before the insert benchmarks, because it compares its count with the number of loaded
// records.
void MemoryWalk() {
  BenchRecord rec;
  char keyBuf[nx::kMaxKeyLength + 1];
  for (int16_t key = 0; key < 2; ++key) {
    long rssBefore = ProcKiB("VmRSS");
    // Without the reset, VmHWM would still show the peak left by the builds and hide that of the
    // walk.
    ResetPeakRss();
    long peakBefore = ProcKiB("VmHWM");
    auto t0 = std::chrono::steady_clock::now();
    long n = 0;
    int16_t st = NxSetDefaults(g_nx, key, -1);
    // The first pass gets the first record and later passes the next one. The read that fails ends
    // the loop uncounted, and a status other than end of file is an error.
    for (int16_t op = nx::kOpGetFirst; !st; op = nx::kOpGetNext) {
      st = NxRead(op, g_nx, keyBuf, &rec, sizeof rec);
      if (!st) ++n;
    }
    double secs = Seconds(t0);
    if (st != nx::kEndOfFile) Die("full walk", st);
    if (n != g_opt.records) std::fprintf(stderr, "warning: walk along key %d read %ld records\n", key, n);
    std::printf("full walk key %d: %ld records in %.2f s; RSS %.1f MiB before, peak %.1f MiB (%.1f at start), "
                "%.1f MiB after\n",
                key, n, secs, rssBefore / 1024.0, ProcKiB("VmHWM") / 1024.0, peakBefore / 1024.0,
                ProcKiB("VmRSS") / 1024.0);
  }
}

// Matches name=value and stores the value, which may be empty. "--records=500" has its equals sign
// at index 9 and gives "500"; "--recordset=5" has another character there and is refused.
bool TakeOption(const char* arg, const char* name, std::string* value) {
  size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  *value = arg + n + 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Gathers the program name and the arguments not recognized below, to be passed on to the
  // benchmark library.
  std::vector<char*> args{argv[0]};
  bool repetitionsGiven = false;
  bool engines = false;
  std::string service, dbname;
  for (int i = 1; i < argc; ++i) {
    std::string v;
    if (std::strcmp(argv[i], "--engine=pg") == 0) {
      engines = true;
    } else if (TakeOption(argv[i], "--service", &v)) {
      service = v;
    } else if (TakeOption(argv[i], "--dbname", &v)) {
      dbname = v;
    } else if (TakeOption(argv[i], "--records", &v)) {
      g_opt.records = std::atol(v.c_str());
      // atol gives 0 for text that is not a number, so that is refused here too.
      if (g_opt.records < 1 || g_opt.records > 100000000) {
        std::fprintf(stderr, "bench_nexdb: --records must be 1 to 100000000\n");
        return 1;
      }
    } else if (TakeOption(argv[i], "--dir", &v)) {
      g_opt.dir = v;
    } else if (std::strcmp(argv[i], "--keep") == 0) {
      g_opt.keep = true;
    } else {
      if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) repetitionsGiven = true;
      args.push_back(argv[i]);
    }
  }
  // The engine comparison is a run of its own: it uses its own folder and returns before the
  // benchmark library is set up.
  if (engines) {
    std::string base = g_opt.dir.empty() ? (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/var/tmp") : g_opt.dir;
    std::string tmpl = base + "/bench-engines-XXXXXX";
    if (!mkdtemp(tmpl.data())) Die("mkdtemp", errno);
    if (g_opt.records == 1000000) g_opt.records = 20000;
    int rc = nxengines::Run(g_opt.records, tmpl, service, dbname);
    if (!g_opt.keep) std::filesystem::remove_all(tmpl);
    return rc;
  }
  // Repetitions interleaved, so that a busy spell of the machine falls on
  // both sides alike.
  std::string defaultRepetitions = "--benchmark_repetitions=3";
  // Declared outside the if because args keeps pointers into both strings, which must live until
  // Initialize has read them.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (!repetitionsGiven) {
    args.push_back(defaultRepetitions.data());
    args.push_back(interleave.data());
  }
  // Counted before the null pointer is added: as with the argv of main, the terminator is not part
  // of the count.
  int benchArgc = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&benchArgc, args.data());
  // A mistyped option ends the program here, before a folder is made or any data is built.
  if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data())) return 1;

  std::string base = g_opt.dir;
  if (base.empty()) base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/var/tmp";
  std::string tmpl = base + "/bench-nexdb-XXXXXX";
  // mkdtemp replaces the six X characters in place, so the string holds the real folder name
  // afterwards.
  if (!mkdtemp(tmpl.data())) Die("mkdtemp", errno);
  g_dir = tmpl;
  // Each side in a folder of its own: the record manager owns its folder.
  g_nxPath = MakeFolder("company") + "/BENCH.DB";
  g_raw.path = MakeFolder("raw") + "/raw.sqlite";
  g_tuned.path = MakeFolder("tuned") + "/tuned.sqlite";

  std::printf("%ld records of %zu bytes in %s (SQLite %s)\n", g_opt.records, sizeof(BenchRecord), g_dir.c_str(),
              sqlite3_libversion());
  // First, while nothing else is in memory.
  CompanyOfManyFiles();
  double nxSecs = BuildNexdb();
  double rawSecs = BuildRaw(g_raw);
  double tunedSecs = BuildRaw(g_tuned);
  std::printf("bulk insert in one transaction: nexdb %.2f s, raw %.2f s, tuned %.2f s\n", nxSecs, rawSecs, tunedSecs);
  // The load is timed by the build functions, not by the library, so its rates are entered by
  // hand, with a single sample for each side.
  NoteRate("BulkInsert", kNexdb, g_opt.records / nxSecs);
  NoteRate("BulkInsert", kRaw, g_opt.records / rawSecs);
  NoteRate("BulkInsert", kTuned, g_opt.records / tunedSecs);
  CheckRawPlan(kRawWalk0);
  CheckRawPlan(kRawWalk1);

  // The fixed seed gives the same picks on each run of the same build with the same number of
  // records, so results can be compared.
  std::mt19937_64 rng(20240601);
  // Both bounds are included, hence records - 1 as the highest number.
  std::uniform_int_distribution<uint32_t> pick(0, static_cast<uint32_t>(g_opt.records - 1));
  g_random.resize(kRandomKeys);
  for (auto& r : g_random) r = pick(rng);

  MemoryWalk();

  auto reg = [](const char* name, auto fn) {
    benchmark::RegisterBenchmark(name, fn)->UseRealTime()->Unit(benchmark::kMicrosecond);
  };
  reg("GetNextKey0/nexdb", [](benchmark::State& s) { NxWalk(s, 0); });
  reg("GetNextKey1/nexdb", [](benchmark::State& s) { NxWalk(s, 1); });
  reg("GetEqualRandom/nexdb", NxGetEqual);
  reg("Insert/nexdb", NxInsert);
  reg("Update/nexdb", NxUpdate);
  reg("MultiFileTxn/nexdb", NxMultiTxn);
  // The lambdas capture the pointer by value. It points to a global, so it is still good when the
  // benchmarks run after this loop.
  for (RawSide* side : {&g_raw, &g_tuned}) {
    std::string n = std::string("/") + side->name;
    reg(("GetNextKey0" + n).c_str(), [side](benchmark::State& s) { RawWalk(s, *side, kRawWalk0); });
    reg(("GetNextKey1" + n).c_str(), [side](benchmark::State& s) { RawWalk(s, *side, kRawWalk1); });
    reg(("GetEqualRandom" + n).c_str(), [side](benchmark::State& s) { RawGetEqual(s, *side); });
    reg(("Insert" + n).c_str(), [side](benchmark::State& s) { RawInsert(s, *side); });
    reg(("Update" + n).c_str(), [side](benchmark::State& s) { RawUpdate(s, *side); });
    reg(("MultiFileTxn" + n).c_str(), [side](benchmark::State& s) { RawMultiTxn(s, *side); });
  }
  // Registered for raw alone, so the tuned columns of this row show "-".
  reg("UpdateBlind/raw", [](benchmark::State& s) { RawUpdateBlind(s, g_raw); });

  RateReporter reporter;
  // Each finished run passes through RateReporter into g_rates, which PrintRates then reads.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRates();

  NxClose(g_nx);
  for (int16_t h : g_multi) NxClose(h);
  sqlite3_close(g_raw.db);
  sqlite3_close(g_tuned.db);
  benchmark::Shutdown();
  if (!g_opt.keep) {
    // With an error code the removal reports a failure there instead of throwing, so leftover
    // files do not turn a finished run into a crash.
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
  } else {
    std::printf("files kept in %s\n", g_dir.c_str());
  }
  return 0;
}
