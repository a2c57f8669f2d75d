// Form field codes: FormCodeFind over a 60-line billing form (three codes
// and text on every line) with the 92 entries the billing documents load and
// with 1,000 (a company dictionary grown with entries of its own), in
// interleaved rounds (--rounds=N, 3 by default); medians are reported.
// Columns, for each size: ns/lookup, the process's CPU time one code lookup
// takes (the line scan included). cost_vs_92 is the per-lookup cost with
// 1,000 entries over that with 92 (goal: within 1.5; the table is searched
// by halves).
#include <benchmark/benchmark.h>
#include <unistd.h>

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
#include "nexdb/nexdb.h"
#include "reports/forms/formdict.h"

namespace {

using benchutil::CpuSeconds;
using benchutil::Median;

int g_rounds = 3;
constexpr int kLines = 60;
constexpr int kPasses = 2000;  // scans of the whole form per measurement

const char* const kCodes[] = {"INVNO",  "INV_D",   "CV_NAME", "CV_ADDR1", "S_NAME",  "ITEM",  "DESC",
                              "ORDERED", "SHIPPED", "PRICE",   "EXT_AMT",  "SUBTOTAL", "TOTAL", "NET",
                              "CO_NAME", "PG",      "TER",     "VIA",      "FOB",     "DISC",  "MSR"};

// A company folder with a copy of the built dictionary, grown with entries
// of its own in the document header group until the billing groups hold
// `entries`.
class Company {
 public:
  explicit Company(int entries) {
    char tmpl[] = "/tmp/vantrel-bench-forms-XXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "";
    ok_ = !dir_.empty() && Use() && NxCopy(FilePath(kVariableFile), (dir_ + "/WZORVAR.DB").c_str(), 1) == 0;
    int16_t h = 0;
    ok_ = ok_ && NxOpen(&h, (dir_ + "/WZORVAR.DB").c_str(), 0) == 0;
    for (int i = 0; ok_ && i < entries - 92; ++i) {
      TagColumnVar v{};
      std::memset(v.code, ' ', kDictCodeSize);
      // Room for any int: the entries stay below 10,000, so the code fits its field.
      char code[32];
      std::snprintf(code, sizeof code, "MY_FIELD_%04d", i);
      std::memcpy(v.code, code, std::min(std::strlen(code), size_t(kDictCodeSize)));
      v.group = kDictGroupDocHeader;
      v.fieldNumber = int16_t(100 + i);
      v.justify = 'L';
      v.type = kFormTypeString;
      v.printWidth = 10;
      ok_ = NxWrite(nx::kOpInsert, h, nullptr, &v, sizeof v) == 0;
    }
    if (h) NxClose(h);
  }
  ~Company() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  bool Use() const { return benchutil::UseCompanyFolder(dir_); }

 private:
  std::string dir_;
  bool ok_ = false;
};

std::vector<std::string> Form() {
  std::vector<std::string> lines;
  const int n = int(sizeof kCodes / sizeof kCodes[0]);
  for (int i = 0; i < kLines; ++i) {
    char line[200];
    std::snprintf(line, sizeof line, "Line %02d {%s......} text {%s....} more {%s}", i, kCodes[i % n],
                  kCodes[(i * 7 + 3) % n], kCodes[(i * 5 + 1) % n]);
    lines.push_back(line);
  }
  return lines;
}

// CPU nanoseconds a code lookup takes over the loaded table; -1 when a code
// was not found.
double NsPerLookup(const std::vector<std::string>& form) {
  long found = 0;
  const double start = CpuSeconds();
  for (int pass = 0; pass < kPasses; ++pass) {
    for (const std::string& text : form) {
      char line[kFormLineMax + 1];
      std::memcpy(line, text.c_str(), text.size() + 1);
      int16_t position = 0, at = 0, length = 0, error = 0;
      TagColumnVar entry;
      while (FormCodeFind(0, &position, &at, &length, &error, line, &entry)) ++found;
      if (error != 0) return -1;
    }
  }
  const double seconds = CpuSeconds() - start;
  benchmark::DoNotOptimize(found);
  return found ? seconds * 1e9 / double(found) : -1;
}

void BM_CodeFind(benchmark::State& state) {
  const int sizes[2] = {92, 1000};
  Company small(sizes[0]), large(sizes[1]);
  if (!small.ok() || !large.ok()) {
    state.SkipWithError("the company folders could not be made");
    return;
  }
  const Company* companies[2] = {&small, &large};
  const std::vector<std::string> form = Form();
  FormDictAlloc();
  std::vector<double> cost[2];
  for (auto _ : state) {
    for (int round = 0; round < g_rounds; ++round) {
      for (int i = 0; i < 2; ++i) {
        if (!companies[i]->Use() || FormDictLoad(1, 1, 2, 5, 6, 7, 8, kDictEndOfGroups) != 0 ||
            FormDictCount() != sizes[i]) {
          state.SkipWithError("the dictionary did not load whole");
          FormDictFree();
          return;
        }
        const double ns = NsPerLookup(form);
        if (ns < 0) {
          state.SkipWithError("a code of the form was not found");
          FormDictFree();
          return;
        }
        cost[i].push_back(ns);
      }
    }
  }
  FormDictFree();
  const double a = Median(cost[0]), b = Median(cost[1]);
  state.counters["ns/lookup_92"] = a;
  state.counters["ns/lookup_1000"] = b;
  state.counters["cost_vs_92"] = b / a;
}

BENCHMARK(BM_CodeFind)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchutil::Main(argc, argv, &g_rounds); }
