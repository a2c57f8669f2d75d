// Report writer: 10,000 and 100,000 records of five fields a line, written
// through the writer in direct mode to "PDF file" and to a paged text export,
// each run from ReportOutputStart to the finished file, in interleaved rounds
// (--rounds=N, 3 by default) so that a busy moment of the machine falls on
// both sizes alike; medians are reported. Columns, for each size: records/s
// (wall clock); us/record, the process's CPU time a record; peak_MB, the
// process's peak resident memory during a run (reset before it). cost_vs_10k
// is the per-record CPU cost at 100,000 records over that at 10,000 (goal:
// within 1.2); peak_vs_10k the same for peak memory (goal: flat, about 1:
// pages are streamed).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "reports/writer/repengine.h"
#include "reports/writer/writer.h"
#include "benchcompany.h"
#include "benchutil.h"

namespace {

using benchutil::CpuSeconds;
using benchutil::Median;
using benchutil::PeakKb;
using benchutil::ResetPeak;

int16_t BenchPrinter(char* out, int32_t size) {
  std::snprintf(out, static_cast<size_t>(size), "%s", rp::kRpPdfFile);
  return 1;
}


// A company folder of its own with the "0Company" record the writer reads.
class Company {
 public:
  Company() {
    char tmpl[] = "/tmp/vantrel-bench-reports-XXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "";
    ok_ = !dir_.empty() && benchutil::UseCompanyFolder(dir_) && FileCreate(kFileGnrl, 0, dir_.c_str(), nullptr, nullptr) == 0;
    ok_ = ok_ && benchutil::PutCompanyRecord("ACME Trading Company", "12 Harbour Road");
  }
  ~Company() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  bool ok_ = false;
};

struct Run {
  double recordsPerSecond = 0;
  double usPerRecord = 0;
  double peakMb = 0;
};

int g_rounds = 3;

// One report of the given records, from the start to the finished file.
bool OneRun(const Company& company, const char* kind, int records, Run* run, std::string* error) {
  const bool pdf = std::strcmp(kind, "pdf") == 0;
  const std::string path = company.dir() + "/bench-" + std::to_string(records) + (pdf ? ".pdf" : ".txt");
  ResetPeak();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = CpuSeconds();

  TagRepInfo r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.direct = 1;
  r.quiet = 1;
  r.outputKind = pdf ? kRepPrinter : kRepExport;
  r.exportKind = kRepExportPaged;
  rp::TagRepSetup setup{};
  ReportSetupDefaults(&setup);
  std::snprintf(setup.printer, sizeof setup.printer, "%s", rp::kRpPdfFile);
  ReportSetupPut(&r, setup);
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", path.c_str());
  if (ReportOutputStart(&r, "General Ledger") != 1 || r.linesPerPage < 10) {
    *error = "the report did not start";
    return false;
  }

  char account[16], reference[16];
  int32_t date = 20250314;
  double amount = 0;
  ReportField f[6] = {};
  const char* formats[5] = {"%-8s", "nn/nn/nnnn", "%-10s", "%-30s", "%14.2f"};
  const int columns[5] = {0, 10, 22, 34, 64};
  const uint8_t types[5] = {2, 3, 2, 2, 10};
  const void* values[5] = {account, &date, reference, "Sales and services, March", &amount};
  for (int i = 0; i < 5; ++i) {
    f[i].type = types[i];
    std::snprintf(f[i].format, sizeof f[i].format, "%s", formats[i]);
    f[i].column = columns[i];
    f[i].value = values[i];
  }
  ReportField rule[2] = {};
  rule[0].type = 2;
  rule[0].width = 78;
  for (int n = 0; n < records; ++n) {
    if (r.lineCounter == 0) {
      ReportWriteText(&r, "ACME Trading Company", 0, 0);
      char page[32];
      std::snprintf(page, sizeof page, "Page no. %d", r.pageNumber);
      ReportWriteText(&r, page, kRepAlignRightLine, 1);
      ReportWriteFieldFill(&r, rule, 1, '-');
    }
    std::snprintf(account, sizeof account, "%04d-%02d", 1000 + n % 9000, n % 100);
    std::snprintf(reference, sizeof reference, "INV%07d", n);
    amount = (n % 100000) * 12.34;
    ReportWriteFields(&r, f, 1);
    if (r.lineCounter >= r.linesPerPage - 1) ReportNewPage(&r);
  }
  const bool failed = r.failed;
  ReportEnd(&r);

  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run->recordsPerSecond = records / wall;
  run->usPerRecord = (CpuSeconds() - cpuStart) * 1e6 / records;
  run->peakMb = PeakKb() / 1024.0;
  const bool written = std::filesystem::exists(path) && std::filesystem::file_size(path) > 0;
  std::remove(path.c_str());
  if (failed || !written) {
    *error = failed ? "a write failed" : "no file was written";
    return false;
  }
  return true;
}

void BM_Records(benchmark::State& state, const char* kind) {
  Company company;
  if (!company.ok()) {
    state.SkipWithError("the company folder could not be made");
    return;
  }
  ReportEngineCalls calls;
  calls.defaultPrinter = &BenchPrinter;
  ReportEngineCallsSet(calls);
  const int sizes[2] = {10000, 100000};
  std::vector<Run> runs[2];
  for (auto _ : state) {
    for (int round = 0; round < g_rounds; ++round) {
      for (int i = 0; i < 2; ++i) {
        Run run;
        std::string error;
        if (!OneRun(company, kind, sizes[i], &run, &error)) {
          state.SkipWithError(error.c_str());
          return;
        }
        runs[i].push_back(run);
      }
    }
  }
  Run median[2];
  for (int i = 0; i < 2; ++i) {
    std::vector<double> rps, us, peak;
    for (const Run& r : runs[i]) rps.push_back(r.recordsPerSecond), us.push_back(r.usPerRecord), peak.push_back(r.peakMb);
    median[i] = Run{Median(rps), Median(us), Median(peak)};
    const std::string n = i ? "_100k" : "_10k";
    state.counters["records/s" + n] = median[i].recordsPerSecond;
    state.counters["us/record" + n] = median[i].usPerRecord;
    state.counters["peak_MB" + n] = median[i].peakMb;
  }
  state.counters["cost_vs_10k"] = median[1].usPerRecord / median[0].usPerRecord;
  state.counters["peak_vs_10k"] = median[1].peakMb / median[0].peakMb;
}

BENCHMARK_CAPTURE(BM_Records, pdf, "pdf")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Records, text, "txt")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchutil::Main(argc, argv, &g_rounds); }
