// The receivables open-item rebuild with 10,000 and then 100,000 items, half
// of them linked from unposted receivables transactions and half posted and
// carried over: items per second, and the cost of one item at 100,000
// against 10,000 (goal within 1.2x: one read by record id and one insert per
// item, the header kept in step as it goes).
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
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"
#include "posting/openitems/oihelpers.h"
#include "posting/runs/verify.h"
#include "records/companypref_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"

namespace {

// Makes a scratch company in a new temporary folder and returns its path, or an empty string when
// a checked step fails. On success the caller owns the folder and has to remove it. Items get the
// ids 1 to items, and an even id also gets an unposted transaction header that points back at it.
std::string Company(int64_t items) {
  char tmpl[] = "/tmp/vantrel-bench-oirebuild-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string base = PkResourceFolder();
  const std::string prog = std::filesystem::path(base).parent_path().string();
  PathsSet(prog.c_str(), tmpl, base.c_str());
  if (CompanyFilesCreate(tmpl) != 0) return {};
  int16_t oi = 0, rec = 0;
  if (NxOpen(&oi, FilePath(kOIFileReceivables), 0) != 0 || NxOpen(&rec, FilePath(kRecHeaderFile), 0) != 0) return {};
  NxBegin();
  for (int32_t id = 1; id <= items; ++id) {
    TagOpenInvoice d{};
    // 500 is even, so a customer's items are all of one sort: ids 2 and 502 both give C0002 and
    // are unposted, ids 1 and 501 give C0001 and are posted.
    std::snprintf(d.code, sizeof d.code, "C%04d     ", id % 500);
    std::snprintf(d.invoiceNumber, sizeof d.invoiceNumber, "%010d", id);
    d.type = kOITypeInvoice;
    d.kind = kOIKindInvoice;
    d.recordId = id;
    d.amount = 10;
    d.precedence = '1';
    const bool unposted = id % 2 == 0;
    d.source = unposted ? kOISourceArAp : kOISourcePosted;
    NxWrite(nx::kOpInsert, oi, nullptr, &d, sizeof d);
    if (!unposted) continue;
    TagRecPayHeader h{};
    std::snprintf(h.transNumber, sizeof h.transNumber, "%10d", id);
    std::memcpy(h.custVendCode, d.code, sizeof h.custVendCode);
    std::memcpy(h.invoiceNumber, d.invoiceNumber, sizeof h.invoiceNumber);
    h.transType = 'I';
    h.posted = 'N';
    h.openItemId = id;
    h.invoiceAmount = 10;
    NxWrite(nx::kOpInsert, rec, nullptr, &h, sizeof h);
  }
  NxEnd();
  NxClose(oi);
  NxClose(rec);
  if (OpenInvHeaderFileBuild(kOIHdrFileReceivables, nullptr) != 0) return {};
  return tmpl;
}

void BM_OpenItemsRebuild(benchmark::State& state) {
  const std::string folder = Company(state.range(0));
  if (folder.empty()) {
    state.SkipWithError("the company could not be made");
    return;
  }
  // Later iterations rebuild the files that the iteration before them left, not a fresh company.
  for (auto _ : state) {
    int flag = 0;
    VerifyCancel run;
    run.flag = &flag;
    if (OpenItemsRebuild(run, kOIFileReceivables) != 0) state.SkipWithError("the rebuild failed");
  }
  int16_t h = 0;
  // Checked once after the timing: a rebuild that dropped items would otherwise pass for a fast
  // one.
  if (NxOpen(&h, FilePath(kOIFileReceivables), 0) != 0 || NxRecordCount(h) != state.range(0))
    state.SkipWithError("items lost");
  if (h) NxClose(h);
  // This counter kind multiplies by the iterations before dividing by the time, so the value given
  // is the items of a single rebuild.
  state.counters["items/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_OpenItemsRebuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  std::map<int64_t, double> ms = benchutil::TimesByArg(runs, "BM_OpenItemsRebuild", {10000, 100000});
  if (ms.count(10000) && ms.count(100000) && ms[10000] > 0) {
    // Milliseconds for one item: 50 ms at 10,000 is 0.005 and 550 ms at 100,000 is 0.0055, a ratio
    // of 1.10. The rate is 1000 divided by that, here 200,000 items a second at the smaller size.
    const double small = ms[10000] / 10000, large = ms[100000] / 100000;
    std::printf("receivables open-item rebuild: %.0f items/s at 10,000, %.0f at 100,000; per-item cost ratio %.2f "
                "(goal within 1.2)\n",
                1000 / small, 1000 / large, large / small);
  }
  return 0;
}
