// Promotional price report sorted by product code over 10,000 and 100,000
// promotion lines (ten lines a promotion for every customer, a product for
// every ten lines, product codes scattered over the numbers), written to a
// paged text export. Each run goes from the report's start through the
// index over product and number, the walk with its product and header reads,
// to the finished file. Interleaved rounds (--rounds=N, 3 by default);
// medians. Columns: seconds_10k, seconds_100k (wall clock) and
// time_vs_10k, the ratio of the two (goal: at most 11).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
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
#include "nexdb/nexdb.h"
#include "records/product_record.h"
#include "records/promo_record.h"
#include "reports/promo_report.h"
#include "reports/writer/repengine.h"
#include "reports/writer/writer.h"

namespace {

using benchutil::Median;
using benchutil::PutText;

constexpr int kLinesAPromotion = 10;

// A company folder of its own holding the report's five files; the lines
// of one size at a time.
class Company {
 public:
  Company() {
    char tmpl[] = "/tmp/vantrel-bench-promo-XXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "";
    ok_ = !dir_.empty() && MakeCurrent() && CompanyFilesCreate(dir_.c_str()) == 0;
    ok_ = ok_ && benchutil::PutCompanyRecord("ACME Trading Company");
  }
  ~Company() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }
  bool MakeCurrent() const { return benchutil::UseCompanyFolder(dir_); }

  // The promotions, lines and products of size lines, the files opened in
  // the report's order into handles.
  bool Fill(int lines, int16_t handles[kPromoRepFiles]) {
    const int files[kPromoRepFiles] = {kPromoDetailFile, kPromoHeaderFile, kProductFile, kPromoCustomerFile,
                                       kCustomerFile};
    if (!MakeCurrent()) return false;
    for (int i = 0; i < kPromoRepFiles; ++i)
      if (NxOpen(&handles[i], FilePath(files[i]), 0) != 0) return false;
    const int products = lines / kLinesAPromotion;
    bool ok = NxBegin() == 0;
    for (int p = 0; ok && p < products; ++p) {
      TagProduct product{};
      std::snprintf(product.code, sizeof product.code, "P%07d", p);
      product.activeFlag = kItemActive;
      ok = NxWrite(nx::kOpInsert, handles[kPromoRepProducts], nullptr, &product, sizeof product) == 0;
    }
    for (int n = 0; ok && n < lines / kLinesAPromotion; ++n) {
      PromoHeaderRec header{};
      PutText(header.number, sizeof header.number, "%10d", n + 1);
      header.allCustomers = 'Y';
      header.deleted = 'N';
      ok = NxWrite(nx::kOpInsert, handles[kPromoRepHeaders], nullptr, &header, sizeof header) == 0;
    }
    for (int i = 0; ok && i < lines; ++i) {
      PromoLineRec line{};
      PutText(line.number, sizeof line.number, "%10d", i / kLinesAPromotion + 1);
      line.line = static_cast<int16_t>(i % kLinesAPromotion);
      // Scattered: the product order is far from the number order.
      PutText(line.product, sizeof line.product, "P%07d", static_cast<int>((i * 7919LL) % products));
      line.beginDate = 20250101;
      line.endDate = 20250131;
      line.priceKind = kPromoKindPercent;
      line.regularPrice = 20;
      line.amount = 10;
      line.promoPrice = 18;
      line.lowest = 'Y';
      ok = NxWrite(nx::kOpInsert, handles[kPromoRepLines], nullptr, &line, sizeof line) == 0;
    }
    return NxEnd() == 0 && ok;
  }

 private:
  std::string dir_;
  bool ok_ = false;
};

int16_t BenchPrinter(char* out, int32_t size) {
  std::snprintf(out, static_cast<size_t>(size), "%s", rp::kRpPdfFile);
  return 1;
}

struct Export {
  std::string path;
};

int StartExport(TagRepInfo* r, void* argument) {
  r->direct = 1;
  r->quiet = 1;
  r->outputKind = kRepExport;
  r->exportKind = kRepExportPaged;
  rp::TagRepSetup setup{};
  ReportSetupDefaults(&setup);
  std::snprintf(setup.printer, sizeof setup.printer, "%s", rp::kRpPdfFile);
  ReportSetupPut(r, setup);
  std::snprintf(r->exportPath, sizeof r->exportPath, "%s", static_cast<Export*>(argument)->path.c_str());
  return ReportOutputStart(r, kPromoReportTitle) == 1;
}

int NoBreak(void*) { return 0; }

int g_rounds = 3;

// Seconds of one report sorted by product; a negative value on failure.
double OneRun(const Company& company, const int16_t handles[kPromoRepFiles], int lines) {
  Export out{company.dir() + "/promo-" + std::to_string(lines) + ".txt"};
  PromoReportRun run;
  PromoSelectionSet(&run.sort, kPromoKeyProduct, "", "");
  PromoSelectionSet(&run.rank, kPromoKeyNumber, "", "");
  run.starter = &StartExport;
  run.starterArgument = &out;
  run.breakPoll = &NoBreak;
  const auto start = std::chrono::steady_clock::now();
  const int status = PromoReportPrint(&run, handles);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool written = std::filesystem::exists(out.path) && std::filesystem::file_size(out.path) > 0;
  std::remove(out.path.c_str());
  return status == 1 && run.indexed && written ? seconds : -1;
}

void BM_SortedByProduct(benchmark::State& state) {
  ReportEngineCalls calls;
  calls.defaultPrinter = &BenchPrinter;
  ReportEngineCallsSet(calls);
  const int sizes[2] = {10000, 100000};
  Company companies[2];
  int16_t handles[2][kPromoRepFiles] = {};
  for (int i = 0; i < 2; ++i) {
    if (!companies[i].ok() || !companies[i].Fill(sizes[i], handles[i])) {
      state.SkipWithError("the company files could not be made");
      return;
    }
  }
  std::vector<double> seconds[2];
  for (auto _ : state) {
    for (int round = 0; round < g_rounds; ++round) {
      for (int i = 0; i < 2; ++i) {
        // Each size's own folder is current while it runs.
        companies[i].MakeCurrent();
        const double s = OneRun(companies[i], handles[i], sizes[i]);
        if (s < 0) {
          state.SkipWithError("the report failed");
          return;
        }
        seconds[i].push_back(s);
      }
    }
  }
  state.counters["seconds_10k"] = Median(seconds[0]);
  state.counters["seconds_100k"] = Median(seconds[1]);
  state.counters["time_vs_10k"] = Median(seconds[1]) / Median(seconds[0]);
  for (auto& h : handles)
    for (int16_t f : h)
      if (f) NxClose(f);
}

BENCHMARK(BM_SortedByProduct)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchutil::Main(argc, argv, &g_rounds); }
