// Copying a company in mode "All" from a source whose chart of accounts holds
// 10,000 and then 100,000 accounts: every one is copied and has its balances
// cleared, so the time should grow with the records: both times and their
// ratio (goal near 10) are printed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "benchcompany.h"
#include "benchutil.h"
#include "company/companycopy.h"
#include "core/datafiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"

namespace {

// Builds the source company in a subfolder and returns the scratch folder above it, so the copies
// can be made beside the source and one removal clears everything. Empty when the setup fails.
std::string Source(int64_t accounts) {
  char tmpl[] = "/tmp/vantrel-bench-copy-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string dir = tmpl, source = dir + "/source";
  std::filesystem::create_directories(source);
  if (!benchutil::UseCompanyFolder(source) || CompanyFilesCreate(source.c_str()) != 0) return {};
  int16_t h = 0;
  if (NxOpen(&h, (source + "/ZORACCT.DB").c_str(), 0) != 0) return {};
  NxBegin();
  // One zeroed buffer serves all the inserts; only the ten digits at its start differ between
  // records.
  std::vector<char> r(569, 0);
  for (int64_t i = 0; i < accounts; ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%010lld", static_cast<long long>(i));
    std::memcpy(r.data(), number, 10);
    // Offsets 88 to 560 in steps of 8 are 60 slots; each gets one nonzero byte, so the clearing of
    // balances has something to clear.
    for (int at = 88; at < 568; at += 8) r[size_t(at) + 6] = 0x40;
    if (NxWrite(nx::kOpInsert, h, nullptr, r.data(), 569) != 0) break;
  }
  NxEnd();
  NxClose(h);
  return dir;
}

void BM_CopyCompanyAll(benchmark::State& state) {
  const std::string dir = Source(state.range(0));
  if (dir.empty()) {
    state.SkipWithError("the source could not be made");
    return;
  }
  PkHeadless screen;
  PkFrontEndSet(&screen);
  int run = 0;
  for (auto _ : state) {
    // A new name for each iteration (copy0, copy1 and so on), so no copy lands on an earlier one.
    const std::string target = dir + "/copy" + std::to_string(run++);
    if (CompanyCopyFiles((dir + "/source").c_str(), target.c_str(), CopyMode::kAll) != 0) {
      state.SkipWithError("the copy failed");
      break;
    }
    // Deleting the copy is kept out of the measured time.
    state.PauseTiming();
    std::filesystem::remove_all(target);
    state.ResumeTiming();
  }
  // screen is a local, so the front end must let go of it before the function returns.
  PkFrontEndSet(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_CopyCompanyAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  std::map<int64_t, double> seconds = benchutil::TimesByArg(runs, "BM_CopyCompanyAll", {10000, 100000});
  // Both sizes must have run and the divisor be above zero; otherwise nothing is printed.
  if (seconds.count(10000) && seconds.count(100000) && seconds[10000] > 0) {
    std::printf("copy in mode All with 10,000 records: %.2f ms, with 100,000: %.2f ms\n", seconds[10000],
                seconds[100000]);
    std::printf("ratio 100,000 / 10,000 records: %.2f (goal near 10)\n", seconds[100000] / seconds[10000]);
  }
  return 0;
}
