// Print invoices (command 236) by customer name, then date, over 10,000 and
// 100,000 invoices of one line each: the run's index made, the invoices
// walked in its order, printed on the shipped INVOICE form to a text file
// and marked printed. Rounds interleave (--rounds=N, 1 by default); medians
// are reported. us/inv_N is the process's CPU time an invoice takes, index
// included; cost_vs_10000 the per-invoice cost of 100,000 over that of
// 10,000 (goal: within 1.2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "benchcompany.h"
#include "benchutil.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "docs/doc_printrun.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/doc_record.h"
#include "records/transinfopref_record.h"
#include "reports/writer/writer.h"

namespace {

using benchutil::CpuSeconds;
using benchutil::Median;
using benchutil::PutText;

int g_rounds = 1;
std::string g_path;

int ToFile(TagRepInfo* report, const char*, const char*, const char*) {
  report->outputKind = kRepTextFile;
  report->fileFormat = kRepFormatText;
  std::snprintf(report->outputPath, sizeof report->outputPath, "%s", g_path.c_str());
  return ReportOutputOpen(report);
}

// count invoices of one line, their customers' names spread over the
// numbers so that the name order is not the number order.
std::string Company(int count) {
  const std::string dir = benchutil::CompanyWithGLLines("vantrel-bench-prtinv", 0);
  if (dir.empty() || !benchutil::PutCompanyRecord("Bench Company")) return {};
  std::error_code ec;
  std::filesystem::copy_file(std::string(PkResourceFolder()) + "/INVOICE.FMT", dir + "/INVOICE.FMT", ec);
  if (ec) return {};
  int16_t headers = 0, lines = 0;
  if (NxOpen(&headers, FilePath(kDocInvoiceHeaderFile), 0) != 0) return {};
  if (NxOpen(&lines, FilePath(kDocInvoiceLineFile), 0) != 0) return {};
  NxBegin();
  bool ok = true;
  for (int n = 1; ok && n <= count; ++n) {
    TagBiPoHeader h{};
    h.docType = kDocTypeInvoice;
    PutText(h.docNumber, sizeof h.docNumber, "%10d", n);
    h.deleted = h.posted = 'N';
    h.printed = ' ';
    h.docDate = 20240101 + (n % 28);
    PutText(h.custVendCode, sizeof h.custVendCode, "C%05d", (n * 7919) % 5000);
    PutText(h.billTo.name, sizeof h.billTo.name, "Customer %05d", (n * 7919) % 5000);
    h.total = h.subtotal = h.netToPay = 12.34;
    ok = NxWrite(nx::kOpInsert, headers, nullptr, &h, sizeof h) == 0;
    TagBiPoDetail l{};
    std::memcpy(&l, &h, kBiPoHeaderKeySize);
    l.LineNo = 1;
    l.LineKind = kLineService;
    PutText(l.ItemCode, sizeof l.ItemCode, "SRV");
    PutText(l.Description, sizeof l.Description, "Service line");
    l.SellFraction = l.BuyFraction = 1;
    l.QtyShipped = 1;
    l.UnitPrice = l.ExtendedAmount = 12.34;
    ok = ok && NxWrite(nx::kOpInsert, lines, nullptr, &l, sizeof l) == 0;
  }
  NxEnd();
  NxClose(headers);
  NxClose(lines);
  return ok ? dir : std::string();
}

// One run by name, then date, every invoice reprinted: us an invoice, or -1.
double PrintAll(const std::string& dir, int count, int round) {
  if (!benchutil::UseCompanyFolder(dir)) return -1;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  g_path = dir + "/out" + std::to_string(round) + ".prn";
  TransInfoPref info{};
  info.entries[kDocInvoice].width = 'N';
  info.entries[kDocInvoice].quantityMode = 'D';
  const double start = CpuSeconds();
  InvoicePrintJob job;
  if (job.FilesOpen() != 0) return -1;
  job.ranges.range[0].key = kInvoiceKeyName;
  job.ranges.range[1].key = kInvoiceKeyDate;
  job.choice.reprint = true;
  job.info = &info;
  job.Run(DocFormEngineBuilt());
  const double seconds = CpuSeconds() - start;
  std::error_code ec;
  const auto size = std::filesystem::file_size(g_path, ec);
  std::filesystem::remove(g_path, ec);
  return size > 0 ? seconds * 1e6 / count : -1;
}

void BM_InvoicesByNameAndDate(benchmark::State& state) {
  const int counts[2] = {10000, 100000};
  std::string dirs[2];
  for (int i = 0; i < 2; ++i) {
    dirs[i] = Company(counts[i]);
    if (dirs[i].empty()) {
      state.SkipWithError("the company could not be made");
      return;
    }
  }
  ReportOutputCalls output;
  output.layoutDialog = &ToFile;
  const ReportOutputCalls before = ReportOutputCallsSet(output);
  std::vector<double> cost[2];
  int round = 0;
  for (auto _ : state) {
    for (int k = 0; k < g_rounds; ++k) {
      for (int i = 0; i < 2; ++i) {
        const double us = PrintAll(dirs[i], counts[i], ++round);
        if (us < 0) {
          state.SkipWithError("the run printed nothing");
          ReportOutputCallsSet(before);
          return;
        }
        cost[i].push_back(us);
      }
    }
  }
  ReportOutputCallsSet(before);
  for (const std::string& d : dirs) {
    std::error_code ec;
    std::filesystem::remove_all(d, ec);
  }
  state.counters["us/inv_10000"] = Median(cost[0]);
  state.counters["us/inv_100000"] = Median(cost[1]);
  state.counters["cost_vs_10000"] = Median(cost[1]) / Median(cost[0]);
}

BENCHMARK(BM_InvoicesByNameAndDate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchutil::Main(argc, argv, &g_rounds); }
