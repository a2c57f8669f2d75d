// Document forms: invoices of 10 lines printed one after another on the
// shipped INVOICE form to a text file, 1,000 and 10,000 of them in one job,
// in interleaved rounds (--rounds=N, 3 by default); medians are reported.
// Columns, for each count: us/doc, the process's CPU time one invoice takes
// (reading its lines included); peak_kb, the most heap the job held at once
// (sampled every 100 invoices; the record manager's mapped file pages, which
// follow the data read, are not the printer's).
// cost_vs_1000 is the per-invoice cost of 10,000 over that of 1,000 (goal:
// within 1.2); kb_vs_1000 the same for the peak (goal: flat, within 1.2).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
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
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/doc_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/docform.h"
#include "reports/forms/formjob.h"
#include "reports/writer/writer.h"

namespace {

using benchutil::CpuSeconds;
using benchutil::Median;
using benchutil::PutText;

int g_rounds = 3;
constexpr int kLinesPerInvoice = 10;
// ToFile gets no path from its caller, so PrintAll leaves the name of each job's output file here
// before the job starts.
std::string g_path;

// Takes the place of the layout dialog, so that a job needs no user: it fills in a text file at
// g_path as the output, opens it and passes on the status of the opening.
int ToFile(TagRepInfo* report, const char*, const char*, const char*) {
  report->outputKind = kRepTextFile;
  report->fileFormat = kRepFormatText;
  std::snprintf(report->outputPath, sizeof report->outputPath, "%s", g_path.c_str());
  return ReportOutputOpen(report);
}

// Company and PrintAll both build the header of invoice n here, so the key stored with the lines
// and the key of the printed header agree. The number is right-aligned in ten columns: 42 becomes
// eight spaces and 42, which keeps text order the same as number order. The total is that of the
// ten lines, 10 x 12.345 = 123.45.
TagBiPoHeader Header(int n) {
  TagBiPoHeader h{};
  h.docType = kDocTypeInvoice;
  PutText(h.docNumber, sizeof h.docNumber, "%10d", n);
  PutText(h.billTo.name, sizeof h.billTo.name, "Customer %d", n);
  h.total = h.subtotal = h.netToPay = 123.45;
  return h;
}

// A company with `count` invoice line sets on file and the shipped form.
std::string Company(int count) {
  const std::string dir = benchutil::CompanyWithGLLines("vantrel-bench-docform", 0);
  if (dir.empty() || !benchutil::PutCompanyRecord("Bench Company")) return {};
  std::error_code ec;
  std::filesystem::copy_file(std::string(PkResourceFolder()) + "/INVOICE.FMT", dir + "/INVOICE.FMT", ec);
  // Without an overwrite option copy_file also reports an INVOICE.FMT already in the folder as an
  // error, and the company then counts as not made.
  if (ec) return {};
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kDocInvoiceLineFile), 0) != 0) return {};
  // One NxBegin and NxEnd pair spans all the inserts, 100,000 of them for 10,000 invoices. A
  // failed insert ends both loops through ok instead of returning, so NxEnd and NxClose still run.
  NxBegin();
  bool ok = true;
  for (int n = 1; ok && n <= count; ++n) {
    const TagBiPoHeader head = Header(n);
    for (int16_t i = 1; ok && i <= kLinesPerInvoice; ++i) {
      TagBiPoDetail l{};
      // The line takes the header's leading key bytes as its own, which needs both records to
      // begin with the same layout.
      std::memcpy(&l, &head, kBiPoHeaderKeySize);
      l.LineNo = i;
      l.LineKind = kLineService;
      PutText(l.ItemCode, sizeof l.ItemCode, "SRV%02d", int(i));
      PutText(l.Description, sizeof l.Description, "Service line %d", int(i));
      l.SellFraction = l.BuyFraction = 1;
      l.QtyShipped = 1;
      l.UnitPrice = l.ExtendedAmount = 12.345;
      ok = NxWrite(nx::kOpInsert, h, nullptr, &l, sizeof l) == 0;
    }
  }
  NxEnd();
  NxClose(h);
  return ok ? dir : std::string();
}

// usPerDoc stays at -1 unless the whole job printed; the caller takes a negative value as failure.
struct Result {
  double usPerDoc = -1;
  long peakKb = 0;
};

// Prints invoices 1 to count as one job and measures it. The round goes into the output name, so
// each job writes a file of its own, removed once the clock has stopped.
Result PrintAll(const std::string& dir, int count, int round) {
  Result r;
  if (!benchutil::UseCompanyFolder(dir)) return r;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  g_path = dir + "/out" + std::to_string(round) + ".prn";
  int16_t lines = 0;
  if (NxOpen(&lines, FilePath(kDocInvoiceLineFile), 0) != 0) return r;
  FormFileBlock form;
  FormPrintState state;
  TransInfoPref info{};
  info.entries[kDocInvoice].width = 'N';
  info.entries[kDocInvoice].quantityMode = 'D';
  TagRepInfo report{};
  // The baseline is taken before the form is opened, so the form's own buffers count in the peak.
  // most starts at the same value, which keeps the difference from going below zero.
  const size_t before = mallinfo2().uordblks;
  size_t most = before;
  const double start = CpuSeconds();
  // The clock already runs, so opening and scanning the form is part of the cost. It happens once
  // a job and therefore weighs ten times more on an invoice in the job of 1,000.
  bool ok = FormPrintOpen(kFormPrintLineWidth, kFormPrintReadBuffer, (dir + "/INVOICE.FMT").c_str(), &form) &&
            FormPrintStart(0, kDocInvoice, 1, "INVOICE.FMT", &info, &report);
  if (ok) {
    FormLayoutScan(&state, &form);
    ok = FormTemplateLoad(kFormTemplateWidth, &state, &form);
    const FormDocFiles files{lines, 0, 0};
    for (int n = 1; ok && n <= count; ++n) {
      const int st = FormDocPrint(kDocInvoice, files, info.entries[kDocInvoice], Header(n), &form, &state, &report);
      ok = st == 0;
      if (n % 100 == 0) most = std::max(most, mallinfo2().uordblks);
    }
    // Also reached after an invoice failed, and still inside the timed part.
    FormPrintJobEnd(&report, "INVOICE.FMT", false);
  }
  const double seconds = CpuSeconds() - start;
  r.peakKb = long((most - before) / 1024);
  FormPrintClose(&form);
  NxClose(lines);
  std::error_code ec;
  std::filesystem::remove(g_path, ec);
  // For example, 0.25 s of CPU time over 1,000 invoices gives 250 us each.
  if (ok) r.usPerDoc = seconds * 1e6 / count;
  return r;
}

void BM_InvoicesToTextFile(benchmark::State& state) {
  const int counts[2] = {1000, 10000};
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
  // The former calls are kept and put back on both ways out below, after a failed job and after
  // the last round.
  const ReportOutputCalls before = ReportOutputCallsSet(output);
  std::vector<double> cost[2], peak[2];
  int round = 0;
  for (auto _ : state) {
    for (int k = 0; k < g_rounds; ++k) {
      for (int i = 0; i < 2; ++i) {
        // The round number runs on over both sizes, so with three rounds the small jobs are 1, 3
        // and 5 and the large ones 2, 4 and 6. Alternating lets a slow spell of the machine touch
        // both medians.
        const Result r = PrintAll(dirs[i], counts[i], ++round);
        if (r.usPerDoc < 0) {
          state.SkipWithError("an invoice did not print");
          ReportOutputCallsSet(before);
          return;
        }
        cost[i].push_back(r.usPerDoc);
        // At least 1 KB is recorded, so that kb_vs_1000 cannot divide by zero.
        peak[i].push_back(double(std::max(r.peakKb, 1L)));
      }
    }
  }
  ReportOutputCallsSet(before);
  for (const std::string& d : dirs) {
    std::error_code ec;
    std::filesystem::remove_all(d, ec);
  }
  state.counters["us/doc_1000"] = Median(cost[0]);
  state.counters["us/doc_10000"] = Median(cost[1]);
  state.counters["cost_vs_1000"] = Median(cost[1]) / Median(cost[0]);
  state.counters["peak_kb_1000"] = Median(peak[0]);
  state.counters["peak_kb_10000"] = Median(peak[1]);
  state.counters["kb_vs_1000"] = Median(peak[1]) / Median(peak[0]);
}

// A single iteration, since the body repeats the work itself, g_rounds times.
BENCHMARK(BM_InvoicesToTextFile)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchutil::Main(argc, argv, &g_rounds); }
