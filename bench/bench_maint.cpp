// The warehouse delete check over 10,000 and 100,000 products: one read on
// the product file's warehouse key, so its time should hardly grow with the
// products (ratio printed, goal under 2). For comparison, the same check
// through a supplementary index built and dropped for each delete.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "benchutil.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dictionary.h"
#include "core/filesets.h"
#include "maint/warehouse/warehouse_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"
#include "records/product_record.h"

namespace {

// Number of the product file's warehouse key, used by the index variant to name the key on which
// each supplementary index is built.
constexpr int kWarehouseField = 82;

// Fills a new temporary company and returns its folder. The result is empty when the folder, the
// company files or the open product file cannot be had, so both benchmarks test for that before
// timing anything.
std::string Company(int64_t products) {
  char tmpl[] = "/tmp/vantrel-bench-whse-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string base = PkResourceFolder();
  const std::string prog = std::filesystem::path(base).parent_path().string();
  PathsSet(prog.c_str(), tmpl, base.c_str());
  if (CompanyFilesCreate(tmpl) != 0) return {};
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kProductFile), 0) != 0) return {};
  NxBegin();
  TagProduct p{};
  p.activeFlag = 'A';
  for (int64_t i = 0; i < products; ++i) {
    benchutil::PutText(p.code, sizeof p.code, "P%09lld", static_cast<long long>(i));
    // The codes cycle through W00 to W49, so each warehouse has 200 products out of 10,000 and
    // 2,000 out of 100,000. None of them is ZZZ, the code the checks look for.
    std::snprintf(p.warehouseCode, sizeof p.warehouseCode, "W%02d", static_cast<int>(i % 50));
    if (NxWrite(nx::kOpInsert, h, nullptr, &p, sizeof p) != 0) break;
  }
  NxEnd();
  NxClose(h);
  return tmpl;
}

// A warehouse no product names: the check has to look and find nothing.
void BM_WarehouseCheck(benchmark::State& state) {
  const std::string folder = Company(state.range(0));
  if (folder.empty()) {
    state.SkipWithError("the company could not be made");
    return;
  }
  // Building the company stays outside this loop and is not timed.
  for (auto _ : state) benchmark::DoNotOptimize(WarehouseInUse("ZZZ"));
  std::filesystem::remove_all(folder);
}

void BM_WarehouseCheckTempIndex(benchmark::State& state) {
  const std::string folder = Company(state.range(0));
  int16_t h = 0;
  if (folder.empty() || NxOpen(&h, FilePath(kProductFile), 0) != 0) {
    state.SkipWithError("the company could not be made");
    return;
  }
  // Create, lookup and drop all sit inside the timed loop, so the figure is the cost of one whole
  // delete check done this way.
  for (auto _ : state) {
    if (SupIndexCreate(kProductFile, h, kWarehouseField, -1, -1) != 0) {
      state.SkipWithError("no supplementary index");
      break;
    }
    // The initializer sets the bytes after ZZZ to zero, so the search key carries no stray stack
    // bytes.
    char key[8] = "ZZZ";
    TagProduct p{};
    benchmark::DoNotOptimize(NxRead(nx::kOpGetEqual, h, key, &p, sizeof p));
    SupIndexDrop(kProductFile, h);
  }
  NxClose(h);
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_WarehouseCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WarehouseCheckTempIndex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  for (const char* family : {"BM_WarehouseCheck", "BM_WarehouseCheckTempIndex"}) {
    std::map<int64_t, double> t = benchutil::TimesByArg(runs, family, {10000, 100000});
    // A benchmark filter can leave one or both sizes unmeasured, and then no ratio is printed.
    // Times of 10 and 12 would print 1.20.
    if (t.count(10000) && t.count(100000) && t[10000] > 0)
      std::printf("%s, 100,000 against 10,000 products: ratio %.2f\n", family, t[100000] / t[10000]);
  }
  return 0;
}
