// Posting saved GL transactions to a three-level chart of accounts: 1,000
// and then 100,000 lines in transactions of 10 lines, each posted whole,
// once by the batch form of PostGLTransaction (the posting run) and once by
// the single form (the general journal's "post now"). Prints each form's
// lines per second and cost of a line at both sizes; goals: the batch form
// 50,000 lines a second, and for each form the cost of a line at 100,000
// within 1.5x of that at 1,000. The recurring-entry generation is measured
// the same way: 1,000 and 100,000 lines made from recurring entries of 10
// lines, each entry written whole and posted by the batch form. The GL
// lines are walked in key order, by account and by date at 10,000 and
// 100,000 lines; goal: the larger walk within 11 times the smaller.
//
// --engine=pg [--service=NAME --dbname=NAME] runs it all again with the
// companies on a database server (a scratch one unless a service is named;
// the database's files are replaced) and prints each measure beside the
// local engine's, their ratio and the server's round trips a GL line.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "benchcompany.h"
#include "benchutil.h"
#include "nxengines.h"
#include "ledger/recurjournal_gen.h"
#include "core/datafiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/glpost.h"
#include "posting/ledger/journal.h"
#include "records/account_record.h"
#include "records/periodspref_record.h"

namespace {

constexpr int kLinesPerTransaction = 10;
constexpr size_t kBatchTransactions = 500;
enum Form { kSingle, kBatch, kGenerate, kWalkKey, kWalkAccount, kWalkDate };
std::map<std::pair<int, int64_t>, double> g_perLine;  // (form, lines) -> seconds per line
std::map<std::pair<int, int64_t>, double> g_bytesPerLine;  // (form, lines) -> bytes written per line
std::map<std::pair<int, int64_t>, double> g_walkSeconds;  // (walk, lines) -> seconds of the walk
std::map<std::pair<int, int64_t>, double> g_tripsPerLine;  // (form, lines) -> server round trips a line
std::string g_service, g_dbname;                           // the server the companies go to, if any

struct Handles {
  int16_t acct = 0, jrnl = 0, lines = 0, headers = 0;
  void Close() {
    for (int16_t* h : {&acct, &jrnl, &lines, &headers})
      if (*h) NxClose(*h);
  }
};

TagAccount Account(const std::string& number, const std::string& parent, char level, uint8_t type, char cls) {
  TagAccount a;
  AcctInitRecord(&a);
  PkTextPadCopy(a.accountNumber, number.c_str(), kAccountNumberSize - 1);
  if (!parent.empty()) PkTextPadCopy(a.parentNumber, parent.c_str(), kAccountNumberSize - 1);
  std::strcpy(a.description, number.c_str());
  a.level = level;
  a.accountType = type;
  AcctTypeName(a.typeName, type);
  a.accountClass = cls;
  return a;
}

// A company with 3 x 3 x 4 accounts and lines/10 unposted transactions.
std::string Company(int64_t lines, std::vector<std::string>* leaves, bool recurring = false) {
  char tmpl[] = "/tmp/vantrel-bench-posting-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  if (!g_service.empty() && !nxengines::LinkFolder(tmpl, g_service, g_dbname)) return {};
  const std::string base = PkResourceFolder();
  const std::string prog = std::filesystem::path(base).parent_path().string();
  PathsSet(prog.c_str(), tmpl, base.c_str());
  if (CompanyFilesCreate(tmpl) != 0) return {};
  benchutil::PutPeriods(2024, 1);
  Handles h;
  if (NxOpen(&h.acct, FilePath(kAcctFile), 0) || NxOpen(&h.lines, FilePath(kGLLineFile), 0) ||
      NxOpen(&h.headers, FilePath(kGLHeaderFile), 0))
    return {};
  NxBegin();
  const uint8_t types[] = {kAcctTypeAsset, kAcctTypeRevenue, kAcctTypeExpense};
  for (int t = 0; t < 3; ++t) {
    std::string top = std::to_string(t + 1) + "000";
    TagAccount a = Account(top, "", '1', types[t], 'G');
    NxWrite(nx::kOpInsert, h.acct, nullptr, &a, sizeof a);
    for (int m = 1; m <= 3; ++m) {
      std::string mid = std::to_string(t + 1) + std::to_string(m) + "00";
      a = Account(mid, top, '2', types[t], 'G');
      NxWrite(nx::kOpInsert, h.acct, nullptr, &a, sizeof a);
      for (int l = 1; l <= 4; ++l) {
        std::string leaf = std::to_string(t + 1) + std::to_string(m) + std::to_string(l) + "0";
        a = Account(leaf, mid, '3', types[t], 'D');
        NxWrite(nx::kOpInsert, h.acct, nullptr, &a, sizeof a);
        leaves->push_back(leaf);
      }
    }
  }
  int16_t rh = 0, rl = 0;
  if (recurring && (NxOpen(&rh, FilePath(kRecurGLHeaderFile), 0) || NxOpen(&rl, FilePath(kRecurGLLineFile), 0)))
    return {};
  for (int64_t n = 1; recurring && n <= lines / kLinesPerTransaction; ++n) {
    TagGLRecurHeader r{};
    benchutil::PutText(r.recurCode, kGLRecurCodeChars + 1, "%04lld", static_cast<long long>(n % 10000));
    benchutil::PutText(r.recurNumber, sizeof r.recurNumber, "%*lld", kTransNumberChars, static_cast<long long>(n));
    PkTextPadCopy(r.journalCode, "GJ", kJournalCodeChars);
    r.alwaysN = 'N';
    r.kind = kGLRecurKindFlat;
    r.limitKind = kGLRecurLimitTimes;
    r.timesLimit = 1;
    NxWrite(nx::kOpInsert, rh, nullptr, &r, sizeof r);
    for (int i = 0; i < kLinesPerTransaction; ++i) {
      TagLedgerDetail d{};
      std::memcpy(d.journalCode, r.recurCode, kGLTranKeySize);
      d.lineNumber = static_cast<int16_t>(10 * (i + 1));
      const std::string& leaf = (*leaves)[static_cast<size_t>((n * 7 + i * 5) % static_cast<int64_t>(leaves->size()))];
      PkTextPadCopy(d.account, leaf.c_str(), kAccountNumberSize - 1);
      d.side = i % 2 == 0 ? 'D' : 'C';
      d.amount = 10.0 + static_cast<double>((n + i / 2) % 100);
      NxWrite(nx::kOpInsert, rl, nullptr, &d, sizeof d);
    }
  }
  if (rh) NxClose(rh);
  if (rl) NxClose(rl);
  for (int64_t n = 1; !recurring && n <= lines / kLinesPerTransaction; ++n) {
    TagGLHeader hd{};
    PkTextPadCopy(hd.journalCode, "GJ", kJournalCodeChars);
    benchutil::PutText(hd.transNumber, sizeof hd.transNumber, "%*lld", kTransNumberChars, static_cast<long long>(n));
    hd.transDate = 20240301 + static_cast<int32_t>(n % 28);
    hd.postedFlag = 'N';
    hd.deletedFlag = 'N';
    hd.reversingFlag = 'N';
    NxWrite(nx::kOpInsert, h.headers, nullptr, &hd, sizeof hd);
    for (int i = 0; i < kLinesPerTransaction; ++i) {
      TagLedgerDetail d{};
      std::memcpy(d.journalCode, hd.journalCode, kGLTranKeySize);
      d.lineNumber = static_cast<int16_t>(i);
      const std::string& leaf = (*leaves)[static_cast<size_t>((n * 7 + i * 5) % static_cast<int64_t>(leaves->size()))];
      PkTextPadCopy(d.account, leaf.c_str(), kAccountNumberSize - 1);
      d.side = i % 2 == 0 ? 'D' : 'C';
      d.amount = 10.0 + static_cast<double>((n + i / 2) % 100);
      d.date = hd.transDate;
      NxWrite(nx::kOpInsert, h.lines, nullptr, &d, sizeof d);
    }
  }
  NxEnd();
  h.Close();
  return tmpl;
}

void PostForm(benchmark::State& state, Form form) {
  const int64_t lines = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> leaves;
    const std::string folder = Company(lines, &leaves);
    Handles h;
    if (folder.empty() || NxOpen(&h.acct, FilePath(kAcctFile), 0) || NxOpen(&h.jrnl, FilePath(kJournalFile), 0) ||
        NxOpen(&h.lines, FilePath(kGLLineFile), 0) || NxOpen(&h.headers, FilePath(kGLHeaderFile), 0)) {
      state.SkipWithError("the company could not be made");
      return;
    }
    state.ResumeTiming();
    const long long written = benchutil::WrittenBytes();
    const uint64_t trips = nxengines::Trips(folder);
    auto start = std::chrono::steady_clock::now();
    int64_t failed = 0;
    const int64_t transactions = lines / kLinesPerTransaction;
    std::vector<TagGLHeader> batch;
    for (int64_t n = 1; n <= transactions; ++n) {
      char key[256] = {};
      PkTextPadCopy(key, "GJ", kJournalCodeChars);
      benchutil::PutText(key + kJournalCodeSize, kTransNumberSize, "%*lld", kTransNumberChars,
                         static_cast<long long>(n));
      TagGLHeader hd{};
      NxSetDefaults(h.headers, kGLHeaderKeyJournalNumber, -1);
      if (NxRead(nx::kOpGetEqual, h.headers, key, &hd, sizeof hd) != 0) {
        ++failed;
      } else if (form == kSingle) {
        // The single form, as the general journal's "post now" uses it.
        failed += 1 - PostGLTransaction(h.headers, h.lines, h.acct, h.jrnl, &hd);
        continue;
      } else {
        batch.push_back(hd);
      }
      // The batch form of PostGLTransaction, as a posting run uses it.
      if (batch.size() == kBatchTransactions || n == transactions) {
        int32_t count = static_cast<int32_t>(batch.size());
        failed += count - PostGLTransaction(h.headers, h.lines, h.acct, h.jrnl, batch.data(), count, nullptr);
        batch.clear();
      }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (failed) state.SkipWithError("a transaction failed to post");
    g_perLine[{form, lines}] = seconds / static_cast<double>(lines);
    g_tripsPerLine[{form, lines}] = static_cast<double>(nxengines::Trips(folder) - trips) / static_cast<double>(lines);
    g_bytesPerLine[{form, lines}] =
        static_cast<double>(benchutil::WrittenBytes() - written) / static_cast<double>(lines);
    state.counters["lines_per_s"] = static_cast<double>(lines) / seconds;
    h.Close();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

// The generation run's own entry point, posting what it makes.
void GenerateRun(benchmark::State& state) {
  const int64_t lines = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::string> leaves;
    const std::string folder = Company(lines, &leaves, true);
    Handles h;
    int16_t rh = 0, rl = 0;
    if (folder.empty() || NxOpen(&h.acct, FilePath(kAcctFile), 0) || NxOpen(&h.jrnl, FilePath(kJournalFile), 0) ||
        NxOpen(&h.lines, FilePath(kGLLineFile), 0) || NxOpen(&h.headers, FilePath(kGLHeaderFile), 0) ||
        NxOpen(&rh, FilePath(kRecurGLHeaderFile), 0) || NxOpen(&rl, FilePath(kRecurGLLineFile), 0)) {
      state.SkipWithError("the company could not be made");
      return;
    }
    state.ResumeTiming();
    const uint64_t trips = nxengines::Trips(folder);
    auto start = std::chrono::steady_clock::now();
    GenRecurFiles files{h.headers, h.lines, h.jrnl, rh, rl, h.acct};
    GenRecurRequest request;
    request.date = 20240315;
    request.post = true;
    GenRecurOutcome outcome;
    GenRecurGLGenerate(files, request, &outcome);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (outcome.posted != lines / kLinesPerTransaction) state.SkipWithError("an entry failed to be made or posted");
    g_perLine[{kGenerate, lines}] = seconds / static_cast<double>(lines);
    g_tripsPerLine[{kGenerate, lines}] =
        static_cast<double>(nxengines::Trips(folder) - trips) / static_cast<double>(lines);
    state.counters["lines_per_s"] = static_cast<double>(lines) / seconds;
    NxClose(rh);
    NxClose(rl);
    h.Close();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

// The walks are timed at both sizes in turn, each size the fastest of a
// number of rounds: one walk alone is short enough for the machine's other
// work to swamp it, and the two sizes timed minutes apart met the machine at
// different speeds (the ratio moved from 9.5 to 12 between runs). Each round
// walks a company twice and times the second walk, so that the smaller is
// timed from the processor's caches as a walk repeated is, not after the
// larger has emptied them. walk reads on the GL header and line handles and
// gives the lines it read.
constexpr int kWalkRounds = 20;
constexpr int64_t kWalkSizes[] = {10000, 100000};

struct WalkCompany {
  int64_t lines = 0;
  std::string folder;
  int16_t gh = 0, gl = 0;
  double seconds = 1e9;
  int64_t seen = 0;
  double tripsPerLine = 0;
  bool Open() {
    std::vector<std::string> leaves;
    folder = Company(lines, &leaves);
    return !folder.empty() && NxOpen(&gh, FilePath(kGLHeaderFile), 0) == 0 &&
           NxOpen(&gl, FilePath(kGLLineFile), 0) == 0;
  }
  void Close() {
    for (int16_t* h : {&gh, &gl})
      if (*h) NxClose(*h);
    gh = gl = 0;
    if (!folder.empty()) std::filesystem::remove_all(folder);
    folder.clear();
  }
};

void WalkRounds(const std::vector<WalkCompany*>& companies,
                const std::function<int64_t(int16_t headers, int16_t lines)>& walk) {
  std::vector<uint64_t> trips;
  for (WalkCompany* c : companies) trips.push_back(nxengines::Trips(c->folder));
  for (int round = 0; round < kWalkRounds; ++round) {
    for (WalkCompany* c : companies) {
      walk(c->gh, c->gl);
      auto start = std::chrono::steady_clock::now();
      c->seen = walk(c->gh, c->gl);
      c->seconds = std::min(c->seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  for (size_t i = 0; i < companies.size(); ++i)
    companies[i]->tripsPerLine = static_cast<double>(nxengines::Trips(companies[i]->folder) - trips[i]) /
                                 static_cast<double>(2 * kWalkRounds * companies[i]->lines);
}

// A server folder's companies share its one database, so there the sizes
// are made and walked one after the other.
void Walk(benchmark::State& state, Form form, const std::function<int64_t(int16_t headers, int16_t lines)>& walk) {
  for (auto _ : state) {
    WalkCompany small, large;
    small.lines = kWalkSizes[0];
    large.lines = kWalkSizes[1];
    bool made = true;
    if (g_service.empty()) {
      made = small.Open() && large.Open();
      if (made) WalkRounds({&small, &large}, walk);
    } else {
      for (WalkCompany* c : {&small, &large}) {
        made = made && c->Open();
        if (made) WalkRounds({c}, walk);
        c->Close();
      }
    }
    for (WalkCompany* c : {&small, &large}) {
      if (made && c->seen != c->lines) state.SkipWithError("the walk missed lines");
      g_walkSeconds[{form, c->lines}] = c->seconds;
      g_tripsPerLine[{form, c->lines}] = c->tripsPerLine;
      c->Close();
    }
    if (!made) {
      state.SkipWithError("the company could not be made");
      return;
    }
    state.counters["ratio"] = large.seconds / small.seconds;
  }
}

// Every GL line along one key of the line file, first to last.
int64_t Along(int16_t gl, int16_t keyPath) {
  char key[256] = {};
  TagLedgerDetail d{};
  NxSetDefaults(gl, keyPath, -1);
  int64_t seen = 0;
  for (int16_t s = NxRead(nx::kOpGetFirst, gl, key, &d, sizeof d); s == 0;
       s = NxRead(nx::kOpGetNext, gl, key, &d, sizeof d))
    ++seen;
  return seen;
}

// In the order of the file's first key (journal, number, line), as the
// ledger's own passes over the whole file read them.
int64_t ByKey(int16_t, int16_t gl) { return Along(gl, kGLLineKeyJournalNumber); }

// By account, as the ledger reports read them.
int64_t ByAccount(int16_t, int16_t gl) { return Along(gl, kGLLineKeyAccount); }

// Every GL line by date, as the journal reports read them: the headers by
// date, and the lines of each header by transaction.
int64_t ByDate(int16_t gh, int16_t gl) {
  char hkey[256] = {};
  TagGLHeader hd{};
  NxSetDefaults(gh, kGLHeaderKeyDate, -1);
  NxSetDefaults(gl, kGLLineKeyJournalNumber, -1);
  int64_t seen = 0;
  for (int16_t s = NxRead(nx::kOpGetFirst, gh, hkey, &hd, sizeof hd); s == 0;
       s = NxRead(nx::kOpGetNext, gh, hkey, &hd, sizeof hd)) {
    GLTranKey tran = GLTranKeyOf(&hd);
    GLLineKey key = GLLinesStart(tran);
    TagLedgerDetail d{};
    for (int16_t t = NxRead(nx::kOpGetGreaterOrEqual, gl, &key, &d, sizeof d); t == 0 && GLLineOf(d, tran);
         t = NxRead(nx::kOpGetNext, gl, &key, &d, sizeof d))
      ++seen;
  }
  return seen;
}

void BM_WalkGLLinesByKey(benchmark::State& state) { Walk(state, kWalkKey, ByKey); }
void BM_WalkGLLinesByAccount(benchmark::State& state) { Walk(state, kWalkAccount, ByAccount); }
void BM_WalkGLLinesByDate(benchmark::State& state) { Walk(state, kWalkDate, ByDate); }
void BM_PostGLTransactions(benchmark::State& state) { PostForm(state, kBatch); }
void BM_GenerateRecurringGL(benchmark::State& state) { GenerateRun(state); }
void BM_PostGLTransactionSingle(benchmark::State& state) { PostForm(state, kSingle); }

// Takes --engine=pg, --service=NAME and --dbname=NAME out of the arguments;
// true when the server run is asked for.
bool EngineOptions(int* argc, char** argv) {
  bool engines = false;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string a = argv[i];
    if (a == "--engine=pg") engines = true;
    else if (a.rfind("--service=", 0) == 0) g_service = a.substr(10);
    else if (a.rfind("--dbname=", 0) == 0) g_dbname = a.substr(9);
    else argv[kept++] = argv[i];
  }
  *argc = kept;
  return engines;
}

// Each measure in microseconds a GL line: the posting forms and the walks.
std::map<std::pair<int, int64_t>, double> MicrosPerLine() {
  std::map<std::pair<int, int64_t>, double> out;
  for (const auto& [key, seconds] : g_perLine) out[key] = seconds * 1e6;
  for (const auto& [key, seconds] : g_walkSeconds) out[key] = seconds * 1e6 / static_cast<double>(key.second);
  return out;
}

// The benchmarks on the local engine and again with the companies on the
// server, and each measure beside the local engine's.
int CompareOnServer(int argc, char** argv) {
  if (!g_service.empty() && g_dbname.empty()) {
    std::fprintf(stderr, "bench_posting: --service needs --dbname (a database the service's role may fill)\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto local = MicrosPerLine();
  std::string scratch;
  if (g_service.empty()) {
    scratch = nxengines::ScratchStart();
    if (scratch.empty()) {
      std::fprintf(stderr, "bench_posting: the scratch server would not start\n");
      return 1;
    }
    g_service = "nxtest";
    g_dbname = "postgres";
  }
  g_perLine.clear();
  g_walkSeconds.clear();
  std::printf("\nthe same work with the companies on the server (service %s, database %s)\n", g_service.c_str(),
              g_dbname.c_str());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto server = MicrosPerLine();
  nxengines::ScratchStop(scratch);
  const std::map<int, const char*> names = {{kBatch, "posting, batch form"},
                                            {kSingle, "posting, single form"},
                                            {kGenerate, "recurring generation"},
                                            {kWalkKey, "walk of the lines in key order"},
                                            {kWalkAccount, "walk of the lines by account"},
                                            {kWalkDate, "walk of the lines by date"}};
  std::printf("%-46s %10s %10s %8s %11s\n", "measure (us a GL line)", "local", "server", "ratio", "trips/line");
  for (const auto& [key, us] : server) {
    auto l = local.find(key);
    if (l == local.end() || l->second <= 0) continue;
    const std::string name = std::string(names.at(key.first)) + ", " + std::to_string(key.second) + " lines";
    std::printf("%-46s %10.2f %10.2f %8.1f %11.2f\n", name.c_str(), l->second, us, us / l->second,
                g_tripsPerLine[key]);
  }
  return 0;
}

}  // namespace

BENCHMARK(BM_PostGLTransactions)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostGLTransactionSingle)
    ->Arg(1000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_WalkGLLinesByKey)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkGLLinesByAccount)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkGLLinesByDate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_GenerateRecurringGL)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  if (EngineOptions(&argc, argv)) return CompareOnServer(argc, argv);
  benchutil::Main(argc, argv, &rounds);
  for (auto [form, name] : {std::pair{kBatch, "batch form"}, std::pair{kSingle, "single form"},
                            std::pair{kGenerate, "recurring generation"}}) {
    for (int64_t lines : {1000, 100000}) {
      auto it = g_perLine.find({form, lines});
      if (it == g_perLine.end() || it->second <= 0) continue;
      std::printf("posting GL lines, %s, %lld lines: %.0f lines per second, %.2f us a line, %.0f bytes written a line\n",
                  name, static_cast<long long>(lines), 1.0 / it->second, it->second * 1e6,
                  g_bytesPerLine[{form, lines}]);
    }
    auto small = g_perLine.find({form, 1000}), large = g_perLine.find({form, 100000});
    if (small != g_perLine.end() && large != g_perLine.end() && small->second > 0)
      std::printf("  %s: cost of a line, 100,000 against 1,000 lines: ratio %.2f (goal within 1.5)\n", name,
                  large->second / small->second);
  }
  std::printf("goal for the batch form and the recurring generation: 50,000 lines per second at 100,000\n");
  std::printf("goal for the single form: 20,000 lines per second and at most 4,096 bytes written a line\n");
  for (auto [form, name] : {std::pair{kWalkKey, "in key order"}, std::pair{kWalkAccount, "by account"},
                            std::pair{kWalkDate, "by date"}}) {
    const double small = g_walkSeconds[{form, 10000}], large = g_walkSeconds[{form, 100000}];
    if (small > 0)
      std::printf("walk of the GL lines %s: %.3f us a line at 10,000 lines, %.3f at 100,000; 100,000 lines cost %.2f "
                  "times 10,000 (goal at most 11)\n",
                  name, small * 1e6 / 10000, large * 1e6 / 100000, large / small);
  }
  return 0;
}
