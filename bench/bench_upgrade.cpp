// The in-place upgrade of a 12.0 company folder holding 10,000 and 100,000
// ledger lines (and one record in each other listed file). Prints records
// per second of each size and the ratio of their per-record costs; goal:
// within 1.2 (the cost of a line does not grow with the file).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "benchcompany.h"
#include "convert/upgrade.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "records/companypref_record.h"
#include "records/defaultspref_record.h"
#include "records/formatpref_record.h"
#include "records/pref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace {

std::map<int64_t, double> g_seconds;  // lines -> seconds of one upgrade

// A data file at its current name with records of the older length, keyed
// on the first bytes.
bool OldFile(const std::string& path, int length, int64_t records, bool ledger) {
  nx::NxFileSpec spec{};
  spec.recordLength = static_cast<int16_t>(length);
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec key{};
  key.position = 1;
  key.length = ledger ? 13 : 4;
  key.flags = nx::kKeyDuplicates | nx::kKeyModifiable | nx::kKeyExtendedType;
  key.type = nx::kTypeString;
  if (NxCreate(path.c_str(), &spec, &key, sizeof key, 1) != 0) return false;
  int16_t h = 0;
  if (NxOpen(&h, path.c_str(), 0) != 0) return false;
  std::vector<char> r(static_cast<size_t>(length), 0);
  NxBegin();
  for (int64_t n = 0; n < records; ++n) {
    std::fill(r.begin(), r.end(), 0);
    if (ledger) {
      std::memcpy(r.data(), "GJ", 2);
      std::snprintf(r.data() + 7, 6, "%05lld", static_cast<long long>(n % 100000));
      std::memcpy(r.data() + 15, "1000", 4);
      r[51] = n % 2 ? 'D' : 'C';
      const double amount = 1.25 * static_cast<double>(n % 1000);
      std::memcpy(r.data() + 52, &amount, 8);
    } else {
      std::memset(r.data(), 'a' + static_cast<int>(n % 26), static_cast<size_t>(length));
    }
    if (NxWrite(nx::kOpInsert, h, nullptr, r.data(), length) != 0) break;
  }
  NxEnd();
  NxClose(h);
  return true;
}

bool Pref(int16_t gnrl, const char* key, int length) {
  std::vector<char> r(static_cast<size_t>(length), 0);
  std::memcpy(r.data(), key, kPrefKeySize);
  return NxWrite(nx::kOpInsert, gnrl, nullptr, r.data(), length) == 0;
}

std::string Company(int64_t lines) {
  std::string tmpl = "/tmp/vantrel-bench-upgrade-XXXXXX";
  if (!mkdtemp(tmpl.data()) || !benchutil::UseCompanyFolder(tmpl)) return {};
  if (FileCreate(kFileGnrl, 0, nullptr, nullptr, nullptr) != 0) return {};
  int16_t gnrl = 0;
  if (NxOpen(&gnrl, FilePath(kFileGnrl), 0) != 0) return {};
  const bool prefs = Pref(gnrl, kPrefKeyDefaults, 2224) && Pref(gnrl, kPrefKeySystem, 469) &&
                     Pref(gnrl, kPrefKeyFormat, 272) && Pref(gnrl, kPrefKeyTransInfo, 316) &&
                     Pref(gnrl, kPrefKeyCompany, 557);
  NxClose(gnrl);
  if (!prefs) return {};
  int count = 0;
  const int* list = UpgradeFileList(kUpgradeCode120, &count);
  for (int i = 0; i < count; ++i) {
    int older = 0, newer = 0;
    if (UpgradeRecordLengths(kUpgradeCode120, list[i], &older, &newer) != 0) continue;
    const bool ledger = list[i] == kGLLineFile;
    if (!OldFile(FilePath(list[i]), older, ledger ? lines : 1, ledger)) return {};
  }
  return tmpl;
}

void BM_Upgrade12(benchmark::State& state) {
  const int64_t lines = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = Company(lines);
    if (folder.empty()) {
      state.SkipWithError("the company could not be made");
      return;
    }
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    const int status = UpgradeRun(kUpgradeCode120, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    int64_t bytes = 0;
    int32_t records = 0;
    NxFileSize(FilePath(kGLLineFile), &bytes, &records);
    if (status != 0 || records != lines) state.SkipWithError("the upgrade did not complete");
    g_seconds[lines] = seconds;
    state.counters["records_per_s"] = static_cast<double>(lines) / seconds;
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_Upgrade12)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  benchutil::Main(argc, argv, &rounds);
  const double small = g_seconds[10000], large = g_seconds[100000];
  const double perSmall = small / 10000, perLarge = large / 100000;
  std::printf("upgrade of 12.0 data: 10,000 lines %.0f records/s, 100,000 lines %.0f records/s, "
              "per-record cost ratio %.2f (goal within 1.2)\n",
              small > 0 ? 10000 / small : 0.0, large > 0 ? 100000 / large : 0.0,
              perSmall > 0 ? perLarge / perSmall : 0.0);
  return 0;
}
