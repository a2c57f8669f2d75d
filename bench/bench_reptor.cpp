// Report engine: 1,000 and 10,000 pages of a ledger listing to PDF and to a
// text export, each run from the open packet to the finished file, in
// interleaved rounds (--rounds=N, 3 by default) so that a busy moment of the
// machine falls on both sizes alike; medians are reported. Columns, for each
// size: pages/s (wall clock); us/page, the process's CPU time a page, and
// end_us/page of it spent rendering at the end; peak_MB, the process's peak
// resident memory during a run (reset before it). cost_vs_1k is the
// per-page CPU cost at 10,000 pages over that at 1,000 (goal: within 1.2);
// peak_vs_1k the same for peak memory (goal: flat, about 1).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <string>
#include <vector>

#include "reptor/reptor.h"
#include "benchutil.h"

using namespace rp;

namespace {

using benchutil::CpuSeconds;
using benchutil::Median;
using benchutil::PeakKb;
using benchutil::ResetPeak;

void Copy(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

class Sender {
 public:
  explicit Sender(int32_t handle) : handle_(handle), buf_(512) {}
  void Text(int column, int line, const char* text, int8_t align = -2, int width = 0) {
    RpTextPacket t{};
    size_t n = std::strlen(text);
    t.h.code = kRpText;
    t.h.length = static_cast<int16_t>(sizeof t + n);
    t.column = static_cast<int16_t>(column);
    t.line = static_cast<int16_t>(line);
    t.alignment = align;
    t.font = 16;
    t.textLength = static_cast<int16_t>(n);
    t.width = static_cast<int16_t>(width ? width : n);
    std::memcpy(buf_.data(), &t, sizeof t);
    std::memcpy(buf_.data() + sizeof t, text, n);
    Send(buf_.data());
  }
  template <typename T>
  void Send(T* p) {
    if (VorReportEngine(handle_, kRpOpCommand, p) != 0) failed_ = true;
  }
  bool failed() const { return failed_; }

 private:
  int32_t handle_;
  std::vector<uint8_t> buf_;
  bool failed_ = false;
};

// One page of a general-ledger listing: a heading, column titles and a rule,
// then 54 detail lines of five fields.
void LedgerPage(Sender& s, int page) {
  char buf[64];
  s.Text(0, 0, "ACME Trading Company");
  std::snprintf(buf, sizeof buf, "Page %d", page);
  s.Text(70, 0, buf);
  s.Text(0, 2, "Account   Date        Reference   Description");
  s.Text(60, 2, "Amount", -3, 14);
  auto rule = RpPacket<RpRulePacket>(kRpRule);
  rule.columnFrom = 0, rule.lineFrom = 3, rule.columnTo = 80, rule.lineTo = 3, rule.fill = '-', rule.lineValue = 1;
  s.Send(&rule);
  for (int l = 4; l < 58; ++l) {
    std::snprintf(buf, sizeof buf, "%04d-%02d", 1000 + page % 9000, l);
    s.Text(0, l, buf);
    s.Text(10, l, "03/14/2025");
    std::snprintf(buf, sizeof buf, "INV%06d", page * 100 + l);
    s.Text(22, l, buf);
    s.Text(34, l, "Sales \x82 services \xC4 March");
    std::snprintf(buf, sizeof buf, "%d,%03d.%02d", page % 97, l * 7, l);
    s.Text(60, l, buf, -3, 14);
  }
}


struct Run {
  double pagesPerSecond = 0;
  double usPerPage = 0;
  double endUsPerPage = 0;
  double peakMb = 0;
};

int g_rounds = 3;

// One job of the given pages, from the open packet to the finished file.
bool OneRun(const char* kind, int pages, Run* run, std::string* error) {
  std::string path = std::string("/tmp/vantrel-bench-reptor-") + std::to_string(getpid()) + "." + kind;
  ResetPeak();
  auto start = std::chrono::steady_clock::now();
  double cpuStart = CpuSeconds();
  auto open = RpPacket<RpOpenPacket>(kRpOpenCode);
  open.device = kRpDeviceExport;
  open.paperCode = kRpPaperLetter;
  open.orientation = 1;
  Copy(open.exportPath, sizeof open.exportPath, path);
  Copy(open.title, sizeof open.title, "General Ledger");
  int32_t h = VorReportEngine(-1, kRpOpOpen, &open);
  if (h <= 0) {
    *error = VorReportLastMessage();
    return false;
  }
  Sender s(h);
  auto layout = RpPacket<RpPageLayoutPacket>(kRpPageLayout);
  layout.pitch = 10;
  layout.lineSpacing = 6;
  s.Send(&layout);
  for (int p = 1; p <= pages; ++p) {
    LedgerPage(s, p);
    if (p < pages) {
      auto np = RpPacket<RpNewPagePacket>(kRpNewPage);
      np.page = p;
      s.Send(&np);
    }
  }
  double cpuEnd = CpuSeconds();
  int32_t rc = VorReportEngine(h, kRpOpEnd, nullptr);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double now = CpuSeconds();
  run->pagesPerSecond = pages / wall;
  run->usPerPage = (now - cpuStart) * 1e6 / pages;
  run->endUsPerPage = (now - cpuEnd) * 1e6 / pages;
  run->peakMb = PeakKb() / 1024.0;
  std::remove(path.c_str());
  if (rc != kRpEnded || s.failed()) {
    *error = VorReportLastMessage();
    return false;
  }
  return true;
}

void BM_Pages(benchmark::State& state, const char* kind) {
  const int sizes[2] = {1000, 10000};
  std::vector<Run> runs[2];
  for (auto _ : state) {
    for (int r = 0; r < g_rounds; ++r) {
      for (int i = 0; i < 2; ++i) {
        Run run;
        std::string error;
        if (!OneRun(kind, sizes[i], &run, &error)) {
          state.SkipWithError(error.c_str());
          return;
        }
        runs[i].push_back(run);
      }
    }
  }
  Run median[2];
  for (int i = 0; i < 2; ++i) {
    std::vector<double> pps, us, end, peak;
    for (const Run& r : runs[i]) {
      pps.push_back(r.pagesPerSecond), us.push_back(r.usPerPage), end.push_back(r.endUsPerPage);
      peak.push_back(r.peakMb);
    }
    median[i] = Run{Median(pps), Median(us), Median(end), Median(peak)};
    std::string n = i ? "_10k" : "_1k";
    state.counters["pages/s" + n] = median[i].pagesPerSecond;
    state.counters["us/page" + n] = median[i].usPerPage;
    state.counters["end_us/page" + n] = median[i].endUsPerPage;
    state.counters["peak_MB" + n] = median[i].peakMb;
  }
  state.counters["cost_vs_1k"] = median[1].usPerPage / median[0].usPerPage;
  state.counters["peak_vs_1k"] = median[1].peakMb / median[0].peakMb;
}

BENCHMARK_CAPTURE(BM_Pages, pdf, "pdf")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Pages, text, "txt")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchutil::Main(argc, argv, &g_rounds); }
