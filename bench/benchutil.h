// What the page and record benchmarks share: process CPU time, the peak
// resident memory, medians of interleaved rounds, and a main that takes
// --rounds=N before handing the rest to Google Benchmark.
#pragma once
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace benchutil {

inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

inline long PeakKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Bytes this process has handed to write calls so far (wchar of
// /proc/self/io): what the database writes, log and checkpoints included.
inline long long WrittenBytes() {
  std::ifstream in("/proc/self/io");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("wchar:", 0) == 0) return std::atoll(line.c_str() + 6);
  return -1;
}

// The next peak is measured from now on.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

inline int Main(int argc, char** argv, int* rounds) {
  std::vector<char*> args{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) *rounds = std::max(1, std::atoi(argv[i] + 9));
    else args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Prints into a record field of size bytes, NUL included. A text too long
// for the field would be cut and repeat a key: the benchmark would measure
// something else, so it stops instead.
template <class... Args>
void PutText(char* field, size_t size, const char* format, Args... args) {
  char text[256];
  const int n = std::snprintf(text, sizeof text, format, args...);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    std::fprintf(stderr, "\"%s\" does not fit a field of %zu bytes\n", text, size);
    std::abort();
  }
  std::memcpy(field, text, static_cast<size_t>(n) + 1);
}

using Run = benchmark::BenchmarkReporter::Run;

// Runs every benchmark, printing as usual, and hands back the runs that
// finished, so a main can print its goals after the table.
inline std::vector<Run> RunAndKeep(int* argc, char** argv) {
  class Keep : public benchmark::ConsoleReporter {
   public:
    std::vector<Run> kept;
    void ReportRuns(const std::vector<Run>& runs) override {
      for (const Run& r : runs)
        if (!r.error_occurred && r.iterations > 0) kept.push_back(r);
      ConsoleReporter::ReportRuns(runs);
    }
  } reporter;
  benchmark::Initialize(argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.kept;
}

// A family's real times (in its unit) by its arguments, given in the order
// the family registered them.
inline std::map<int64_t, double> TimesByArg(const std::vector<Run>& runs, const std::string& family,
                                            const std::vector<int64_t>& args) {
  std::map<int64_t, double> times;
  for (const Run& r : runs)
    if (r.run_name.function_name == family && r.per_family_instance_index >= 0 &&
        static_cast<size_t>(r.per_family_instance_index) < args.size())
      times[args[r.per_family_instance_index]] = r.GetAdjustedRealTime();
  return times;
}

}  // namespace benchutil
