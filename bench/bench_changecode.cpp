// A customer code change over 10,000 and 100,000 records of the customer in
// the files that copy its code: every file of the customer table is read
// whole and each record of the code rewritten in one transaction, so the
// time should grow with the records (ratio printed, expected near 10).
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
#include "core/datafiletable.h"
#include "core/filesets.h"
#include "maint/changecode/changecode_rewrite.h"
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"

namespace {

// Files whose keys take any number of rows of one customer, and where the
// code sits in each.
struct Spread {
  int file;
  int offset;
};
constexpr Spread kSpread[] = {
    {kCustHistoryFile, 0}, {kSalesDetailFile, 77}, {kBackOrderFile, 67}, {kCashLineFile, 67}, {kRecurCashLineFile, 67},
};

bool Insert(int16_t h, int file, int offset, const char* code, int64_t i) {
  std::vector<uint8_t> r(kDataFiles[file].recordLength, 0);
  PkTextPadCopy(reinterpret_cast<char*>(r.data() + offset), code, 10);
  // A number of its own in a byte range no code uses.
  benchutil::PutText(reinterpret_cast<char*>(r.data() + offset + 11), 11, "%010lld", static_cast<long long>(i));
  return NxWrite(nx::kOpInsert, h, nullptr, r.data(), static_cast<int32_t>(r.size())) == 0;
}

// A company whose customer A has rows records in the spread files, and as
// many again of other customers beside them.
std::string Company(int64_t rows) {
  char tmpl[] = "/tmp/vantrel-bench-chcode-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string base = PkResourceFolder();
  const std::string prog = std::filesystem::path(base).parent_path().string();
  PathsSet(prog.c_str(), tmpl, base.c_str());
  if (CompanyFilesCreate(tmpl) != 0) return {};
  NxBegin();
  bool ok = true;
  {
    int16_t h = 0;
    ok = NxOpen(&h, FilePath(kCustomerFile), 0) == 0;
    TagCustVend c{};
    PkTextPadCopy(c.code, "A", 10);
    c.activeFlag = 'A';
    ok = ok && NxWrite(nx::kOpInsert, h, nullptr, &c, sizeof c) == 0;
    NxClose(h);
  }
  const int64_t per = rows / std::size(kSpread);
  for (const Spread& s : kSpread) {
    int16_t h = 0;
    if (!ok || NxOpen(&h, FilePath(s.file), 0) != 0) {
      ok = false;
      break;
    }
    for (int64_t i = 0; ok && i < per; ++i)
      ok = Insert(h, s.file, s.offset, "A", i) && Insert(h, s.file, s.offset, i % 2 ? "C1" : "Z9", i);
    NxClose(h);
  }
  NxEnd();
  return ok ? std::string(tmpl) : std::string();
}

// Each iteration moves the customer to the other code and back is the next
// one's start: A to B, then B to A.
void BM_CustomerCodeChange(benchmark::State& state) {
  const std::string folder = Company(state.range(0));
  int16_t h = 0;
  if (folder.empty() || NxOpen(&h, FilePath(kCustomerFile), 0) != 0) {
    state.SkipWithError("the company could not be made");
    return;
  }
  bool there = true;
  for (auto _ : state) {
    const char* from = there ? "A" : "B";
    const char* to = there ? "B" : "A";
    if (CodeChangeApply(kCustomerFile, h, from, to) != CodeChangeResult::kDone) {
      state.SkipWithError("the change failed");
      break;
    }
    there = !there;
  }
  state.counters["records"] = static_cast<double>(state.range(0));
  NxClose(h);
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_CustomerCodeChange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  std::map<int64_t, double> t = benchutil::TimesByArg(runs, "BM_CustomerCodeChange", {10000, 100000});
  if (t.count(10000) && t.count(100000) && t[10000] > 0)
    std::printf("BM_CustomerCodeChange: %.1f ms at 10,000, %.1f ms at 100,000 records, ratio %.2f\n", t[10000],
                t[100000], t[100000] / t[10000]);
  return 0;
}
