// The in-place upgrade of a 12.0 company folder holding 10,000 and 100,000
// ledger lines (and one record in each other listed file). Prints records
// per second of each size and the ratio of their per-record costs; goal:
// within 1.2 (the cost of a line does not grow with the file).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench_convert_company.h"
#include "benchcompany.h"
#include "convert/upgrade.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"

namespace {

std::map<int64_t, double> g_seconds;  // lines -> seconds of one upgrade

std::string Company(int64_t lines) {
  std::string tmpl = "/tmp/vantrel-bench-upgrade-XXXXXX";
  if (!mkdtemp(tmpl.data()) || !benchutil::UseCompanyFolder(tmpl)) return {};
  return benchconvert::Company12(lines) ? tmpl : std::string();
}

void BM_Upgrade12(benchmark::State& state) {
  const int64_t lines = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = Company(lines);
    if (folder.empty()) {
      state.SkipWithError("the company could not be made");
      return;
    }
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    const int status = UpgradeRun(kUpgradeCode120, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    int64_t bytes = 0;
    int32_t records = 0;
    NxFileSize(FilePath(kGLLineFile), &bytes, &records);
    if (status != 0 || records != lines) state.SkipWithError("the upgrade did not complete");
    g_seconds[lines] = seconds;
    state.counters["records_per_s"] = static_cast<double>(lines) / seconds;
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Upgrade12)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  benchutil::Main(argc, argv, &rounds);
  const double small = g_seconds[10000], large = g_seconds[100000];
  const double perSmall = small / 10000, perLarge = large / 100000;
  std::printf("upgrade of 12.0 data: 10,000 lines %.0f records/s, 100,000 lines %.0f records/s, "
              "per-record cost ratio %.2f (goal within 1.2)\n",
              small > 0 ? 10000 / small : 0.0, large > 0 ? 100000 / large : 0.0,
              perSmall > 0 ? perLarge / perSmall : 0.0);
  return 0;
}
