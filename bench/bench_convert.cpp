// The conversion of a 12.0 company folder (in place, version code 14) with
// 100,000 ledger lines, through the engine of command 107: once deleting the
// old files, once keeping them. A thread samples the size of the company
// folder's files (the database and its log) all through the run; printed:
// the largest size seen and its growth over the folder before the run,
// against the estimate the conversion screen shows for the answer (D when
// deleting, K when keeping), and the time of the run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_convert_company.h"
#include "benchutil.h"
#include "convert/convert_run.h"
#include "convert/upgrade.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/messages.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kLines = 100000;

struct Figures {
  uint64_t total = 0, largest = 0, keep = 0, deleting = 0;  // T, L, K, D
  uint64_t before = 0, peak = 0, after = 0;                 // folder bytes
  uint64_t peakLog = 0;                                     // the log's part of the peak
  double seconds = 0;
  int result = -1;
};
std::map<int, Figures> g_figures;  // by the delete flag

// Bytes of the files of folder (the database, its log and lock); the log's
// (the write-ahead log) into *log.
uint64_t FolderBytes(const std::string& folder, uint64_t* log = nullptr) {
  uint64_t sum = 0, wal = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const auto size = e.file_size(ec);
    if (ec) continue;
    sum += size;
    const std::string name = e.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "-wal") == 0) wal += size;
  }
  if (log) *log = wal;
  return sum;
}

// The record-manager files of from copied into to, and the plain files
// beside them (messages, forms).
bool CopyFolder(std::string from, const std::string& to) {
  while (!from.empty() && from.back() == '/') from.pop_back();
  fs::create_directories(to);
  std::vector<char> names(1 << 16);
  int32_t count = 0;
  if (NxListFiles(from.c_str(), names.data(), static_cast<int32_t>(names.size()), &count) != 0) return false;
  const char* name = names.data();
  for (int32_t i = 0; i < count; ++i, name += std::strlen(name) + 1)
    if (NxCopy((from + "/" + name).c_str(), (to + "/" + name).c_str()) != 0) return false;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(from, ec)) {
    const std::string leaf = e.path().filename().string();
    if (e.is_regular_file() && leaf.rfind("nexdb.", 0) != 0)
      fs::copy_file(e.path(), to + "/" + leaf, fs::copy_options::overwrite_existing, ec);
  }
  return true;
}

// dir/prog with its base and dictionary folders copied from the build's (a
// run touches no folder of the build), and the 12.0 company in dir/company
// made current; its folder, empty on failure.
std::string Folder(const std::string& dir) {
  const std::string base = PkResourceFolder();
  const std::string program = fs::path(base).parent_path().string();
  const std::string prog = dir + "/prog", company = dir + "/company";
  if (!CopyFolder(base, prog + "/ZOR4BASE") || !CopyFolder(program + "/ZORCDICT", prog + "/ZORCDICT")) return {};
  fs::create_directories(company);
  std::snprintf(SharedStateGet()->companyFolder, sizeof SharedStateGet()->companyFolder, "%s", company.c_str());
  if (PathsSet(prog.c_str(), company.c_str(), (prog + "/ZOR4BASE").c_str()) != 0) return {};
  return benchconvert::Company12(kLines) ? company : std::string();
}

void BM_Convert12(benchmark::State& state) {
  const int deleteOld = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = "/tmp/vantrel-bench-convert-XXXXXX";
    const std::string company = mkdtemp(dir.data()) ? Folder(dir) : std::string();
    if (company.empty()) {
      state.SkipWithError("the company could not be made");
      return;
    }
    NxIdle();
    Figures f;
    ConvertSpaceEstimate(company.c_str(), &f.largest, &f.total, kUpgradeCode120);
    ConvertSpaceNeeded(f.total, f.largest, &f.keep, &f.deleting);
    f.before = FolderBytes(company);
    const int64_t free = PkDiskFree(company.c_str());
    std::atomic<bool> running{true};
    uint64_t peak = f.before, peakLog = 0;  // the sampler's own until it is joined
    std::thread sampler([&] {
      while (running.load()) {
        uint64_t log = 0;
        const uint64_t now = FolderBytes(company, &log);
        if (now > peak) {
          peak = now;
          peakLog = log;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    ConvertVersionSet(kUpgradeCode120);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    FileConvertRun(company.c_str(), deleteOld, f.deleting, f.keep, free > 0 ? static_cast<uint64_t>(free) : 0,
                   &f.result);
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    NxIdle();
    running = false;
    sampler.join();
    uint64_t afterLog = 0;
    f.after = FolderBytes(company, &afterLog);
    f.peak = std::max(peak, f.after);
    f.peakLog = f.peak == peak ? peakLog : afterLog;
    int64_t bytes = 0;
    int32_t records = 0;
    NxFileSize(FilePath(kGLLineFile), &bytes, &records);
    if (f.result != 0 || records != kLines) state.SkipWithError("the conversion did not complete");
    g_figures[deleteOld] = f;
    state.counters["peak_MB"] = static_cast<double>(f.peak) / 1e6;
    fs::remove_all(dir);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Convert12)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  benchutil::Main(argc, argv, &rounds);
  for (const auto& [deleteOld, f] : g_figures) {
    const uint64_t growth = f.peak > f.before ? f.peak - f.before : 0;
    const uint64_t estimate = deleteOld ? f.deleting : f.keep;
    std::printf("12.0 conversion, %lld ledger lines, old files %s: result %d, %.2f s\n"
                "  listed files T %llu bytes, largest L %llu; estimate %s %llu\n"
                "  folder before %llu, peak %llu (log %llu; growth %llu, %.2f of the estimate), after %llu\n",
                static_cast<long long>(kLines), deleteOld ? "deleted" : "kept", f.result, f.seconds,
                static_cast<unsigned long long>(f.total), static_cast<unsigned long long>(f.largest),
                deleteOld ? "D" : "K", static_cast<unsigned long long>(estimate),
                static_cast<unsigned long long>(f.before), static_cast<unsigned long long>(f.peak),
                static_cast<unsigned long long>(f.peakLog), static_cast<unsigned long long>(growth),
                estimate ? static_cast<double>(growth) / static_cast<double>(estimate) : 0.0,
                static_cast<unsigned long long>(f.after));
  }
  return 0;
}
