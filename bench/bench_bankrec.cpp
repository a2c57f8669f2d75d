// Loading a bank reconciliation: an account of 400 and of 4,000 check
// register entries judged against the statement date into the list. Prints
// each size's time and the ratio of the two; goal: near 10 (the load grows
// with the entries, no worse).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "benchutil.h"
#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "ledger/bank_recon.h"
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"
#include "panelkit/sysquery.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/checkreg_record.h"

namespace {

// Dates are whole numbers in year, month, day order, so judging an entry against the statement is
// a plain integer comparison.
constexpr int32_t kStatement = 20240331;
std::map<int64_t, double> g_seconds;  // entries -> seconds of one load

// A company whose bank account 1010 holds the entries, half of them dated
// after the statement.
std::string Company(int64_t entries) {
  // An array and not a string literal, because mkdtemp overwrites the X's in place; afterwards
  // tmpl is the folder's real name.
  char tmpl[] = "/tmp/vantrel-bench-bankrec-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string base = PkResourceFolder();
  const std::string prog = std::filesystem::path(base).parent_path().string();
  PathsSet(prog.c_str(), tmpl, base.c_str());
  if (CompanyFilesCreate(tmpl) != 0) return {};
  int16_t acct = 0, reg = 0;
  if (NxOpen(&acct, FilePath(kAcctFile), 0) || NxOpen(&reg, FilePath(kCheckRegFile), 0)) return {};
  TagAccount a{};
  PkTextPadCopy(a.accountNumber, "1010", 10);
  std::strcpy(a.description, "Operating bank");
  a.level = '1';
  a.accountType = kAcctTypeAsset;
  a.accountClass = kAcctClassDetail;
  a.bankFlag = 'Y';
  NxWrite(nx::kOpInsert, acct, nullptr, &a, sizeof a);
  NxBegin();
  for (int64_t n = 0; n < entries; ++n) {
    TagCheckRegister e{};
    PkTextPadCopy(e.bankAccount, "1010", 10);
    // Numbers run from 10000, so 4,000 entries take 10000 to 13999 without a repeat; the modulo
    // keeps them within seven digits.
    std::snprintf(e.checkNumber, sizeof e.checkNumber, "%d", static_cast<int>((10000 + n) % 10000000));
    std::snprintf(e.payee, sizeof e.payee, "Payee %lld", static_cast<long long>(n));
    e.status = 'O';
    e.typeLetter = n % 3 == 0 ? kCheckRegTypeDeposit : kCheckRegTypeComputer;
    // Odd n falls on the statement date and even n one above it, so 400 entries split into 200 and
    // 200.
    e.date = n % 2 ? kStatement : kStatement + 1;
    e.amount = 10 + n % 97;
    e.postedFlag = 'N';
    NxWrite(nx::kOpInsert, reg, nullptr, &e, sizeof e);
  }
  NxEnd();
  NxClose(acct);
  NxClose(reg);
  return tmpl;
}

// Times the account check, the reservation and the load together on a company built afresh for the
// run; building and removing it stay outside the clock.
void BM_ReconLoad(benchmark::State& state) {
  const int64_t entries = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = Company(entries);
    int16_t acct = 0, reg = 0;
    if (folder.empty() || NxOpen(&acct, FilePath(kAcctFile), 0) || NxOpen(&reg, FilePath(kCheckRegFile), 0)) {
      state.SkipWithError("the company could not be made");
      return;
    }
    PkMemoryFreeSet(1e9);
    state.ResumeTiming();
    // A clock of its own beside the library's, because main needs the seconds of each size after
    // the runs are over.
    auto start = std::chrono::steady_clock::now();
    Reconciliation recon;
    int st = ReconAccountCheck(acct, reg, "1010", &recon, nullptr);
    // The date has to be in place before ReconLoad, which judges the entries against it.
    recon.state.date = kStatement;
    if (st == 0) st = recon.Reserve();
    // st keeps the first failure and skips the steps after it, so one test below covers all three.
    if (st == 0) st = ReconLoad(&recon, reg, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    // Entries dated after the statement count too: with 400 written, 400 rows are expected, not
    // 200.
    if (st != 0 || static_cast<int64_t>(recon.rows.size()) != entries) state.SkipWithError("the list is not whole");
    g_seconds[entries] = seconds;
    state.counters["entries_per_s"] = static_cast<double>(entries) / seconds;
    // The list and both handles are released before the folder under them is deleted.
    recon.Free();
    NxClose(acct);
    NxClose(reg);
    PkMemoryFreeSet(-1);
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_ReconLoad)->Arg(400)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  benchutil::Main(argc, argv, &rounds);
  const double small = g_seconds[400], large = g_seconds[4000];
  // A load of 2 ms against one of 20 ms prints 10.0; a size with no stored time reads as 0 from
  // the map, and a zero for 400 prints 0.0 instead of dividing.
  std::printf("reconciliation load: 400 entries %.2f ms, 4,000 entries %.2f ms, ratio %.1f (goal near 10)\n",
              small * 1e3, large * 1e3, small > 0 ? large / small : 0.0);
  return 0;
}
