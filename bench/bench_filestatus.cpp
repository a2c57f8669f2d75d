// The file-status check over a company whose ZORGLTD holds 1,000 and then
// 100,000 records. The check reads each file's record count, so its time
// should hardly grow with the records: the ratio of the two is printed (goal
// under 2).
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
#include "core/filestatus.h"
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"

namespace {

void BM_FileStatusCheck(benchmark::State& state) {
  const std::string folder = benchutil::CompanyWithGLLines("vantrel-bench-status", state.range(0));
  if (folder.empty()) {
    state.SkipWithError("the company could not be made");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(FileStatusCheck(nullptr));
  if (FileStatusRecords(kGLLineFile) != state.range(0)) state.SkipWithError("wrong count");
  FileStatusRelease();
  std::filesystem::remove_all(folder);
}


}  // namespace

BENCHMARK(BM_FileStatusCheck)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  std::map<int64_t, double> seconds = benchutil::TimesByArg(runs, "BM_FileStatusCheck", {1000, 100000});
  if (seconds.count(1000) && seconds.count(100000) && seconds[1000] > 0)
    std::printf("file-status check, 100,000 against 1,000 GL lines: ratio %.2f (goal under 2)\n",
                seconds[100000] / seconds[1000]);
  return 0;
}
