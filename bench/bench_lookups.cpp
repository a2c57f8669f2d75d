// The active-only product list opened on a start code, to its first rows,
// over 10,000 and 100,000 products (a third of them inactive): both times and
// their ratio. And the combined purchase-item lookup per typed character over
// 100,000 products (goal under 50 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "benchutil.h"
#include "core/datafiles.h"
#include "lookups/autolookup.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/messages.h"

namespace {

// Record length of the product file and the offset of the status, which is the record's last byte.
constexpr int kLength = 668, kStatus = 667;

std::string Company(int64_t products) {
  char tmpl[] = "/tmp/vantrel-bench-lookups-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string base = PkResourceFolder();
  const std::string prog = std::filesystem::path(base).parent_path().string();
  PathsSet(prog.c_str(), tmpl, base.c_str());
  if (CompanyFilesCreate(tmpl) != 0) return {};
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kProductFile), 0) != 0) return {};
  NxBegin();
  // One buffer serves all the records. The code, name and status are rewritten for each product
  // and the other bytes stay zero.
  std::vector<char> r(kLength, 0);
  for (int64_t i = 0; i < products; ++i) {
    // The zero padding makes text order follow number order: product 42 is P0000042.
    benchutil::PutText(r.data(), 15, "P%07lld", static_cast<long long>(i));
    std::snprintf(r.data() + 15, 30, "Product %lld", static_cast<long long>(i));
    // Products 0, 3, 6 and so on are inactive, 3,334 of 10,000.
    r[kStatus] = i % 3 == 0 ? 'I' : 'A';
    if (NxWrite(nx::kOpInsert, h, nullptr, r.data(), kLength) != 0) break;
  }
  NxEnd();
  NxClose(h);
  return tmpl;
}

void BM_ActiveProductListWithStartCode(benchmark::State& state) {
  const std::string folder = Company(state.range(0));
  int16_t h = 0;
  if (folder.empty() || NxOpen(&h, FilePath(kProductFile), 0) != 0) {
    state.SkipWithError("the company could not be made");
    return;
  }
  std::vector<uint8_t> out(kLength);
  char start[24];
  // The start code lies in the middle of the file: P0005000 of 10,000 and P0050000 of 100,000.
  // Neither number divides by three, so the product itself is active and belongs in the list.
  std::snprintf(start, sizeof start, "P%07lld", static_cast<long long>(state.range(0) / 2));
  for (auto _ : state) {
    // Each pass gets a new key script with a lone Esc, so the list is left without a user.
    PkHeadless keys("Esc");
    benchmark::DoNotOptimize(FlyProducts(start, 0, h, out.data(), 4, 9, 13, 60, nullptr, 1));
  }
  NxClose(h);
  std::filesystem::remove_all(folder);
}

void BM_PurchaseItemPerCharacter(benchmark::State& state) {
  const std::string folder = Company(100000);
  if (folder.empty()) {
    state.SkipWithError("the company could not be made");
    return;
  }
  // The last code of the first half. The prefixes narrow from P, which fits all 100,000 products,
  // to the full code, which fits one.
  const std::string typed = "P0049999";
  int64_t chars = 0;
  for (auto _ : state) {
    AutoLookupPurchaseItem item;
    // Each prefix is a complete lookup from defining the columns to closing, as after one more
    // typed character. Eight characters are counted in each iteration.
    for (size_t n = 1; n <= typed.size(); ++n) {
      AutoFill::Columns cols{};
      item.DefineColumns(cols);
      if (item.FindOpen(typed.substr(0, n).c_str())) {
        AutoFill::Item row{};
        int rows = 0;
        // Counts eight rows at most. The step runs before the test, so a ninth row is fetched, if
        // there is one, before the loop ends.
        for (bool ok = item.FindFirst(row); ok && rows < 8; ok = item.FindNext(row)) ++rows;
        benchmark::DoNotOptimize(rows);
      }
      // Runs whether or not FindOpen succeeded.
      item.FindClose();
      ++chars;
    }
  }
  // The inverted rate is time per character in seconds, and main multiplies it by 1000: 400
  // characters in 2 s give 0.005, printed as 5 ms.
  state.counters["ms_per_char"] =
      benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::filesystem::remove_all(folder);
}


}  // namespace

BENCHMARK(BM_ActiveProductListWithStartCode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PurchaseItemPerCharacter)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  std::map<int64_t, double> listSeconds =
      benchutil::TimesByArg(runs, "BM_ActiveProductListWithStartCode", {10000, 100000});
  // Stays negative when no run carries the counter, for instance when a filter left that benchmark
  // out, and the line about it is then not printed.
  double charMs = -1;
  for (const benchutil::Run& r : runs) {
    auto c = r.counters.find("ms_per_char");
    if (c != r.counters.end()) charMs = c->second.value * 1000.0;
  }
  // Both sizes must have run, and the smaller time must be above zero, because it is the divisor
  // of the ratio.
  if (listSeconds.count(10000) && listSeconds.count(100000) && listSeconds[10000] > 0)
    std::printf("active-only product list with a start code: %.2f ms at 10,000, %.2f ms at 100,000, ratio %.2f\n",
                listSeconds[10000], listSeconds[100000], listSeconds[100000] / listSeconds[10000]);
  if (charMs >= 0)
    std::printf("purchase-item lookup over 100,000 products: %.2f ms per typed character (goal under 50)\n", charMs);
  return 0;
}
