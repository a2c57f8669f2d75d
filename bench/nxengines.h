// bench_nexdb --engine=pg: the same work on a folder's own database and on a
// folder linked to a PostgreSQL database, each operation's time on both, the
// ratio, and the round trips the server engine made per operation.
//
//   bench_nexdb --engine=pg [--records=N] [--service=NAME --dbname=NAME]
//
// Without --service a scratch server is started (scripts/pgscratch.sh) under
// a temporary folder and stopped at the end; with it, dbname must be an empty
// database the service's role may create tables in.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "nexdb/nexdb.h"

namespace nxengines {

#pragma pack(push, 1)
struct Row {
  char code[12];   // key 0: unique
  int32_t group;   // key 1: duplicates
  char body[553];
};
#pragma pack(pop)
static_assert(sizeof(Row) == 569);

struct Side {
  std::string folder;
  int16_t h = 0;
  int16_t side[2] = {};
};

inline void Fail(const char* what, int16_t st) {
  std::fprintf(stderr, "bench_nexdb: %s: status %d\n", what, st);
  char msg[512];
  NxServerMessage(msg, sizeof msg);
  if (*msg) std::fprintf(stderr, "  %s\n", msg);
  std::exit(1);
}

inline Row Make(long i) {
  Row r{};
  char code[24];
  std::snprintf(code, sizeof code, "C%010ld", i % 10000000000L);
  std::memcpy(r.code, code, sizeof r.code);
  r.group = int32_t(i % 500);
  std::memset(r.body, 'x', sizeof r.body);
  return r;
}

inline int16_t CreateFile(const std::string& path) {
  nx::NxFileSpec spec{};
  spec.recordLength = sizeof(Row);
  spec.pageSize = 4096;
  spec.keyCount = 2;
  nx::NxKeySpec k[2] = {};
  k[0].position = 1;
  k[0].length = 12;
  k[1].position = 13;
  k[1].length = 4;
  k[1].flags = nx::kKeyDuplicates | nx::kKeyModifiable | nx::kKeyExtendedType;
  k[1].type = nx::kTypeInteger;
  return NxCreate(path.c_str(), &spec, k, sizeof k);
}

// Runs scripts/pgscratch.sh with verb on folder dir; true when it succeeded.
inline bool Scratch(const char* verb, const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(VANTREL_PG_SCRIPT, VANTREL_PG_SCRIPT, verb, dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A scratch server under a new temporary folder, its service file made the
// client library's, reached as service "nxtest", database "postgres": the
// folder (for ScratchStop), or empty when it would not start.
inline std::string ScratchStart() {
  char tmpl[] = "/tmp/vtpg.XXXXXX";  // the server's own user must reach it
  if (mkdtemp(tmpl) == nullptr) return {};
  if (!Scratch("start", tmpl)) return {};
  setenv("PGSERVICEFILE", (std::string(tmpl) + "/pg_service.conf").c_str(), 1);
  return tmpl;
}
inline void ScratchStop(const std::string& dir) {
  if (!dir.empty()) Scratch("stop", dir);
}

// Links folder to the database and removes the data files an earlier user
// of the database left there, so that the folder starts empty.
inline bool LinkFolder(const std::string& folder, const std::string& service, const std::string& dbname) {
  std::ofstream(folder + "/" + nx::kServerLinkFile) << "service=" << service << " dbname=" << dbname << "\n";
  std::vector<char> names(1 << 16);
  int32_t count = 0;
  if (NxListFiles(folder.c_str(), names.data(), int32_t(names.size()), &count) != nx::kOk) return false;
  for (const char* p = names.data(); count-- > 0; p += std::strlen(p) + 1)
    if (NxDelete((folder + "/" + p).c_str()) != nx::kOk) return false;
  return true;
}

// Round trips this process made to the server of folder (0 for a local one).
inline uint64_t Trips(const std::string& folder) {
  uint64_t t = 0;
  NxServerRoundTrips(folder.c_str(), &t);
  return t;
}

struct Result {
  std::string op;
  double local = 0, server = 0, trips = 0;
};


// Microseconds per operation of fn(i) for i in [0, n), and round trips per op.
inline std::pair<double, double> Time(const Side& s, long n, const std::function<void(long)>& fn) {
  uint64_t t0 = Trips(s.folder);
  auto a = std::chrono::steady_clock::now();
  for (long i = 0; i < n; ++i) fn(i);
  double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count() / double(n);
  return {us, double(Trips(s.folder) - t0) / double(n)};
}

inline int Run(long records, const std::string& base, std::string service, std::string dbname) {
  std::string scratch;
  if (service.empty()) {
    scratch = ScratchStart();
    if (scratch.empty()) {
      std::fprintf(stderr, "bench_nexdb: the scratch server would not start\n");
      return 1;
    }
    service = "nxtest";
    dbname = "postgres";
  }
  Side local, server;
  local.folder = base + "/local";
  server.folder = base + "/server";
  std::filesystem::create_directories(local.folder);
  std::filesystem::create_directories(server.folder);
  std::ofstream(server.folder + "/" + nx::kServerLinkFile) << "service=" << service << " dbname=" << dbname << "\n";
  std::vector<Result> results;
  auto both = [&](const std::string& op, long n, const std::function<void(Side&, long)>& fn) {
    Result r;
    r.op = op;
    r.local = Time(local, n, [&](long i) { fn(local, i); }).first;
    auto [us, trips] = Time(server, n, [&](long i) { fn(server, i); });
    r.server = us;
    r.trips = trips;
    results.push_back(r);
    NxIdle();
  };
  for (Side* s : {&local, &server}) {
    for (const char* f : {"/BENCH.DB", "/SIDE1.DB", "/SIDE2.DB"}) {
      if (int16_t st = CreateFile(s->folder + f)) Fail("create", st);
    }
    if (int16_t st = NxOpen(&s->h, (s->folder + "/BENCH.DB").c_str(), nx::kModeNormal)) Fail("open", st);
    if (int16_t st = NxOpen(&s->side[0], (s->folder + "/SIDE1.DB").c_str(), nx::kModeNormal)) Fail("open", st);
    if (int16_t st = NxOpen(&s->side[1], (s->folder + "/SIDE2.DB").c_str(), nx::kModeNormal)) Fail("open", st);
  }
  // Loaded in one transaction each.
  both("load, per record (one transaction)", 1, [&](Side& s, long) {
    NxBegin();
    for (long i = 0; i < records; ++i) {
      Row r = Make(i * 7919 % records);
      if (int16_t st = NxWrite(nx::kOpInsert, s.h, nullptr, &r, 0)) Fail("load", st);
    }
    if (int16_t st = NxEnd()) Fail("commit", st);
  });
  results.back().local /= double(records);
  results.back().server /= double(records);
  results.back().trips /= double(records);
  long n = std::min<long>(records, 2000);
  both("get-equal, unique key", n, [&](Side& s, long i) {
    Row r = Make(i * 104729 % records), out;
    if (int16_t st = NxRead(nx::kOpGetEqual, s.h, r.code, &out, 0)) Fail("get-equal", st);
  });
  both("get-equal, duplicate key", n, [&](Side& s, long i) {
    Row out;
    int32_t g = int32_t(i % 500);
    NxSetDefaults(s.h, 1, -1);
    if (int16_t st = NxRead(nx::kOpGetEqual, s.h, &g, &out, 0)) Fail("get-equal dup", st);
    NxSetDefaults(s.h, 0, -1);
  });
  both("get-direct by position", n, [&](Side& s, long i) {
    Row out;
    uint32_t pos = uint32_t(1 + i * 104729 % records);
    std::memcpy(&out, &pos, 4);
    if (int16_t st = NxRead(nx::kOpGetDirect, s.h, &out, &out, 0)) Fail("get-direct", st);
  });
  both("get-next, whole file (per record)", 1, [&](Side& s, long) {
    Row out;
    char key[12];
    long seen = 0;
    for (int16_t st = NxRead(nx::kOpGetFirst, s.h, key, &out, 0); st == 0; st = NxRead(nx::kOpGetNext, s.h, key, &out, 0))
      ++seen;
    if (seen != records) Fail("walk", int16_t(seen));
  });
  results.back().local /= double(records);
  results.back().server /= double(records);
  results.back().trips /= double(records);
  both("insert, own transaction", n, [&](Side& s, long i) {
    Row r = Make(records + i);
    if (int16_t st = NxWrite(nx::kOpInsert, s.h, nullptr, &r, 0)) Fail("insert", st);
  });
  both("read + update, own transaction", n, [&](Side& s, long i) {
    Row r = Make(i * 104729 % records), out;
    if (int16_t st = NxRead(nx::kOpGetEqual, s.h, r.code, &out, 0)) Fail("read", st);
    out.body[0] = char('a' + i % 26);
    if (int16_t st = NxWrite(nx::kOpUpdate, s.h, nullptr, &out, 0)) Fail("update", st);
  });
  both("locked read + unlock", n, [&](Side& s, long i) {
    Row r = Make(i * 104729 % records), out;
    if (int16_t st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, s.h, r.code, &out, 0)) Fail("lock", st);
    NxUnlock(nx::kOpUnlockSingle, s.h, 0);
  });
  both("3-file transaction (2 inserts, 1 update)", n, [&](Side& s, long i) {
    NxBegin();
    Row a = Make(10 * records + i), out;
    if (int16_t st = NxWrite(nx::kOpInsert, s.side[0], nullptr, &a, 0)) Fail("txn insert", st);
    Row key = Make(i * 104729 % records);
    if (int16_t st = NxRead(nx::kOpGetEqual, s.h, key.code, &out, 0)) Fail("txn read", st);
    out.body[1] = char('a' + i % 26);
    if (int16_t st = NxWrite(nx::kOpUpdate, s.h, nullptr, &out, 0)) Fail("txn update", st);
    if (int16_t st = NxWrite(nx::kOpInsert, s.side[1], nullptr, &a, 0)) Fail("txn insert", st);
    if (int16_t st = NxEnd()) Fail("txn commit", st);
  });
  for (Side* s : {&local, &server}) {
    NxClose(s->h);
    NxClose(s->side[0]);
    NxClose(s->side[1]);
    for (const char* f : {"/BENCH.DB", "/SIDE1.DB", "/SIDE2.DB"}) NxDelete((s->folder + f).c_str());
  }
  std::printf("%ld records of %zu bytes; server: service %s, database %s\n", records, sizeof(Row), service.c_str(),
              dbname.c_str());
  std::printf("%-42s %12s %12s %8s %12s\n", "operation (us per op)", "local", "server", "ratio", "trips/op");
  for (const Result& r : results)
    std::printf("%-42s %12.2f %12.2f %8.1f %12.3f\n", r.op.c_str(), r.local, r.server, r.server / r.local, r.trips);
  ScratchStop(scratch);
  return 0;
}

}  // namespace nxengines
