// Generating checks from recurring checks (command 244): 100 and then 1,000
// patterns of three lines, each turned into a check whole (number, header,
// lines, register entry, on-line GL transaction) and posted at once, checks
// committed in groups. Prints the time of a check at both
// sizes and the ratio of the two runs; goal: near 10 (a check costs the
// same however many patterns there are).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "benchcompany.h"
#include "benchledger.h"
#include "benchutil.h"
#include "core/datafiles.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/recurcheck_gen.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace {

// The date asked for on the generated checks; the patterns themselves carry an earlier one,
// 20230101.
constexpr int32_t kDate = 20240315;
// One line is made for each account. With 20 a line they add up to the 60 in the pattern's header,
// so adding an account means changing that amount too.
constexpr const char* kLineAccounts[] = {"6000", "6100", "6200"};
std::map<int64_t, double> g_seconds;  // patterns -> seconds of one run

// Manual checks to the ledger: posted at once, nothing asked of them.
bool Patterns(int64_t count) {
  int16_t headers = 0, lines = 0;
  if (NxOpen(&headers, FilePath(kRecurCashHeaderFile), 0) || NxOpen(&lines, FilePath(kRecurCashLineFile), 0))
    return false;
  // One transaction for all patterns, at four records each: a header and three lines.
  bool ok = NxBegin() == 0;
  for (int64_t n = 1; ok && n <= count; ++n) {
    char code[kCashRecurCodeSize] = {};
    benchutil::PutText(code, sizeof code, "R%05lld", static_cast<long long>(n));
    // The same key is copied to the front of the header and of each line, which is what joins
    // them.
    const CashTranKey key = CashTranKeyMake(code, "1");
    TagCashHeader p{};
    std::memcpy(&p, &key, sizeof key);
    PkTextPadCopy(p.bankAccount, "1000", 10);
    // Numbers run from 1001 upward, so no two patterns share a check number.
    benchutil::PutText(p.checkNumber, sizeof p.checkNumber, "%lld", static_cast<long long>(1000 + n));
    p.kind = kCashKindRecurring;
    p.checkMode = kCashModeManual;
    p.payeeType = kCashPayeeGL;
    p.source = kCashSourceGL;
    p.posted = 'N';
    p.deleted = 'N';
    p.transDate = 20230101;
    p.amount = 60;
    benchutil::PutText(p.payee.name, sizeof p.payee.name, "Payee %lld", static_cast<long long>(n));
    ok = NxWrite(nx::kOpInsert, headers, nullptr, &p, sizeof p) == 0;
    int16_t sequence = 0;
    for (const char* account : kLineAccounts) {
      TagCashDetail d{};
      std::memcpy(&d, &key, sizeof key);
      d.lineNumber = sequence++;
      PkTextPadCopy(d.account, account, 10);
      d.kind = kCashKindRecurring;
      d.source = kCashSourceGL;
      d.amount = d.grossAmount = 20;
      // After a failure ok stays false, so the remaining inserts are skipped and the outer loop
      // stops.
      ok = ok && NxWrite(nx::kOpInsert, lines, nullptr, &d, sizeof d) == 0;
    }
  }
  // NxEnd is called whatever ok says, so a failed insert does not leave the transaction open.
  ok = NxEnd() == 0 && ok;
  NxClose(headers);
  NxClose(lines);
  return ok;
}

// Returns the folder's path, or an empty string when a step fails; the caller tests for empty
// before opening files.
std::string Company(int64_t patterns) {
  char tmpl[] = "/tmp/vantrel-bench-recurcheck-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  if (!benchutil::UseCompanyFolder(tmpl) || CompanyFilesCreate(tmpl) != 0) return {};
  if (!benchledger::Preferences() || !benchledger::Accounts() || !Patterns(patterns)) return {};
  return tmpl;
}

void BM_GenerateRecurringChecks(benchmark::State& state) {
  const int64_t patterns = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = Company(patterns);
    // The order matters, as handles are used by index below: 0 to 2 are the patterns, their lines
    // and the general file, 3 to 13 go to posting. A file added here shifts the later indexes and
    // changes the count of 14.
    const int numbers[] = {kRecurCashHeaderFile, kRecurCashLineFile, kFileGnrl,     kJournalFile, kOIFileReceivables,
                           kOIFilePayables,      kCashHeaderFile,    kCashLineFile, kCheckRegFile, kGLHeaderFile,
                           kGLLineFile,          kCustomerFile,      kVendorFile,   kAcctFile};
    int16_t h[14] = {};
    bool opened = !folder.empty();
    for (int i = 0; opened && i < 14; ++i) opened = NxOpen(&h[i], FilePath(numbers[i]), 0) == 0;
    if (!opened) {
      state.SkipWithError("the company could not be made");
      return;
    }
    // Slots 4 and 5 are the receivables and payables open item files; both get the same key path.
    NxSetDefaults(h[4], kCashOpenItemKeyPath, -1);
    NxSetDefaults(h[5], kCashOpenItemKeyPath, -1);
    RecurCheckFiles f;
    f.patterns = h[0];
    f.patternLines = h[1];
    f.gnrl = h[2];
    // Filled by position, so the handles must follow the order of the members of post.
    f.post = {h[3], h[4], h[5], h[6], h[7], h[8], h[9], h[10], h[11], h[12], h[13]};
    RecurCheckRequest request;
    request.date = kDate;
    // The same bank account that Patterns puts on each pattern.
    request.bankAccount = "1000";
    // Posting is part of the measured work, and the check after the run expects every pattern to
    // be posted.
    request.post = true;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    RecurCheckOutcome outcome;
    const RecurCheckEnd end = RecurCheckGenerate(f, request, &outcome);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    for (int16_t handle : h)
      if (handle) NxClose(handle);
    std::filesystem::remove_all(folder);
    // Both tests are needed: the run must end normally and must also have posted one check for
    // each pattern. Otherwise no time is recorded.
    if (end != RecurCheckEnd::kDone || outcome.posted != patterns) {
      state.SkipWithError("a check failed to be made or posted");
      return;
    }
    g_seconds[patterns] = seconds;
    state.counters["checks_per_s"] = static_cast<double>(patterns) / seconds;
    state.ResumeTiming();
  }
}

}  // namespace

// A single iteration a size, because each one builds a new company.
BENCHMARK(BM_GenerateRecurringChecks)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  benchutil::Main(argc, argv, &rounds);
  // These are the seconds of whole runs, so equal cost a check shows as a ratio of 10, not 1: 0.3
  // s and 3.0 s are both 3 ms a check and print 10.0. A missing run reads as 0, and the division
  // is skipped when small is 0.
  const double small = g_seconds[100], large = g_seconds[1000];
  std::printf("recurring checks of three lines, generated and posted: 100 patterns %.3f ms a check, "
              "1,000 patterns %.3f ms a check; ratio of the runs %.1f (goal near 10)\n",
              small * 1e3 / 100, large * 1e3 / 1000, small > 0 ? large / small : 0.0);
  return 0;
}
