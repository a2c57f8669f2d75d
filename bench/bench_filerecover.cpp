// Recovery of ZORGLTD holding 10,000 and then 100,000 records: records per
// second, and the cost of one record at 100,000 against 10,000 (goal within
// 1.2x: the copy is one pass in physical order, one insert per record).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "benchcompany.h"
#include "benchutil.h"
#include "core/datafiles.h"
#include "nexdb/nexdb.h"
#include "utilities/filerecover.h"

namespace {


void BM_FileRecover(benchmark::State& state) {
  const std::string folder = benchutil::CompanyWithGLLines("vantrel-bench-recover", state.range(0));
  if (folder.empty()) {
    state.SkipWithError("the company could not be made");
    return;
  }
  for (auto _ : state) {
    int cancel = 0;
    if (FileRecover(nullptr, kGLLineFile, &cancel, 1) != 0) state.SkipWithError("the recovery failed");
  }
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kGLLineFile), 0) != 0 || NxRecordCount(h) != state.range(0))
    state.SkipWithError("records lost");
  if (h) NxClose(h);
  state.counters["records/s"] =
      benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_FileRecover)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  // In the benchmark's unit, milliseconds.
  std::map<int64_t, double> ms = benchutil::TimesByArg(runs, "BM_FileRecover", {10000, 100000});
  if (ms.count(10000) && ms.count(100000) && ms[10000] > 0) {
    const double small = ms[10000] / 10000, large = ms[100000] / 100000;
    std::printf("recovery of ZORGLTD: %.0f records/s at 10,000, %.0f at 100,000; per-record cost ratio %.2f "
                "(goal within 1.2)\n",
                1000 / small, 1000 / large, large / small);
  }
  return 0;
}
