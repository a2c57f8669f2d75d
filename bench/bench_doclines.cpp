// The lines page opening a stored document: going to its end (every line
// read once) and loading the rows shown, over an invoice of 500 lines and
// one of 5,000. Interleaved rounds (--rounds=N, 9 by default); medians.
// Columns: us_per_line_500, us_per_line_5000 and per_line_vs_500, the ratio
// of the costs of a line (goal: 1.2 or less).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchcompany.h"
#include "benchutil.h"
#include "docs/doc_kinds.h"
#include "docs/doc_lines.h"
#include "docs/doc_session.h"
#include "records/doc_record.h"

namespace {

using benchutil::Median;
using benchutil::PutText;

int g_rounds = 9;

// A company folder of its own holding one invoice of `lines` lines, with the
// invoice file set open in a session.
class Company {
 public:
  explicit Company(int lines) : lines_(lines) {
    char tmpl[] = "/tmp/vantrel-bench-doclines-XXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "";
    ok_ = !dir_.empty() && benchutil::UseCompanyFolder(dir_) && CompanyFilesCreate(dir_.c_str()) == 0;
    session_.kind = kDocInvoice;
    ok_ = ok_ && DocFileSetOpen(kDocInvoice, &session_.files);
    session_.header.docType = kDocTypeInvoice;
    PutText(session_.header.docNumber, sizeof session_.header.docNumber, "%10d", 1);
    ok_ = ok_ && NxBegin() == 0;
    for (int i = 0; ok_ && i < lines; ++i) {
      TagBiPoDetail line{};
      std::memcpy(&line, &session_.header, kBiPoHeaderKeySize);
      line.LineNo = static_cast<int16_t>(5 * (i + 1));
      line.LineKind = kLineProduct;
      PutText(line.ItemCode, sizeof line.ItemCode, "P%05d", i);
      ok_ = NxWrite(nx::kOpInsert, session_.files[kDocSlotDetail], nullptr, &line, sizeof line) == 0;
    }
    ok_ = NxEnd() == 0 && ok_;
    session_.lines.visibleRows = 4;
  }
  ~Company() {
    session_.files.Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  void MakeCurrent() const { benchutil::UseCompanyFolder(dir_); }
  // The page's opening of a stored document.
  bool Open() {
    if (DocLinesGoToEnd(session_) != 0 || DocLinesLoad(session_) != 0) return false;
    return session_.lines.nextLineNo == 5 * lines_ + 5 && session_.lines.rowPos[2] != 0;
  }
  int lines() const { return lines_; }

 private:
  int lines_;
  std::string dir_;
  bool ok_ = false;
  DocSession session_;
};

void BM_OpenAtTheEnd(benchmark::State& state) {
  Company small(500), large(5000);
  if (!small.ok() || !large.ok()) {
    state.SkipWithError("the company files could not be made");
    return;
  }
  Company* companies[2] = {&small, &large};
  std::vector<double> perLine[2];
  for (auto _ : state) {
    for (int round = 0; round < g_rounds; ++round) {
      for (int i = 0; i < 2; ++i) {
        companies[i]->MakeCurrent();
        const auto start = std::chrono::steady_clock::now();
        if (!companies[i]->Open()) {
          state.SkipWithError("the lines could not be read");
          return;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        perLine[i].push_back(s * 1e6 / companies[i]->lines());
      }
    }
  }
  state.counters["us_per_line_500"] = Median(perLine[0]);
  state.counters["us_per_line_5000"] = Median(perLine[1]);
  state.counters["per_line_vs_500"] = Median(perLine[1]) / Median(perLine[0]);
}

BENCHMARK(BM_OpenAtTheEnd)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchutil::Main(argc, argv, &g_rounds); }
