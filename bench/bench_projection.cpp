// The projection run over a chart of about 1,000 accounts on four levels:
// 10,000 and 100,000 unposted ledger lines, then 1,000 and 10,000 invoices
// of three product lines. Lines per second for each size, and the per-line
// cost of the larger over the smaller (goal: within 1.3).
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
#include "core/syspref.h"
#include "links/acct_table.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/text.h"
#include "posting/runs/acct_post.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "records/systempref_record.h"

namespace {

// Invoice lines cycle through these 100 products, so a larger run adds lines, not products.
constexpr int kProducts = 100;
// Ledger headers all carry this date. Invoice dates are offset from it by plain integer
// arithmetic, which gives real dates only while the result stays within January.
constexpr int32_t kDate = 20240115;

// Keys never wait: the run is never stopped.
class NoKeys : public PkHeadless {
 public:
  bool KeyWaiting() override { return false; }
};

// Seconds per line of each case, keyed by its two arguments, ledger lines and invoices.
// BM_Projection fills it and main reads it once the benchmarks have run.
std::map<std::pair<int64_t, int64_t>, double> g_perLine;

// Opens the file, inserts one record and closes it again. The size is narrowed to 16 bits, so a
// record must be under 32,768 bytes.
bool Insert(int file, const void* record, int size) {
  int16_t h = 0;
  if (NxOpen(&h, FilePath(file), 0) != 0) return false;
  const bool ok = NxWrite(nx::kOpInsert, h, nullptr, const_cast<void*>(record), static_cast<int16_t>(size)) == 0;
  NxClose(h);
  return ok;
}

// The level digit, then the index in four digits: level 4, index 17 gives "40017". The leading
// digit keeps numbers apart across levels, where the index starts again from 0.
std::string Number(int level, int index) {
  char text[16];
  std::snprintf(text, sizeof text, "%d%04d", level, index);
  return text;
}

// 4 top accounts, 16 below them, 128 below those and 896 detail accounts;
// the detail numbers, in order.
std::vector<std::string> PutChart() {
  int16_t h = 0;
  std::vector<std::string> details;
  if (NxOpen(&h, FilePath(kAcctFile), 0) != 0) return details;
  NxBegin();
  // Children per parent at each level. The products give the level sizes: 4, 4 x 4 = 16, 16 x 8 =
  // 128 and 128 x 7 = 896, or 1,044 accounts in all.
  const int fan[] = {4, 4, 8, 7};
  // One empty parent makes the first pass run once and leaves the top accounts without a parent
  // number.
  std::vector<std::string> parents = {""};
  for (int level = 1; level <= 4; ++level) {
    std::vector<std::string> made;
    // Runs on across all parents of a level, so siblings under different parents never share a
    // number.
    int index = 0;
    for (const std::string& parent : parents)
      for (int k = 0; k < fan[level - 1]; ++k) {
        TagAccount a{};
        const std::string number = Number(level, index++);
        PkTextPadCopy(a.accountNumber, number.c_str(), 10);
        PkTextPadCopy(a.parentNumber, parent.c_str(), 10);
        std::snprintf(a.description, sizeof a.description, "Account %s", number.c_str());
        a.level = static_cast<char>('0' + level);
        a.accountType = kAcctTypeAsset;
        a.accountClass = level == 4 ? kAcctClassDetail : 'G';
        a.activeFlag = kAcctActive;
        NxWrite(nx::kOpInsert, h, nullptr, &a, sizeof a);
        made.push_back(number);
      }
    // The accounts just made become the parents of the next level. After the fourth pass this
    // holds the detail accounts, which are what the function returns.
    parents = made;
  }
  NxEnd();
  NxClose(h);
  return parents;
}

// Writes one header for every ten lines, so lines should be a multiple of ten. With zero lines it
// only opens and closes the files. The account list must not be empty, since its size is used as a
// divisor.
bool PutGLLines(const std::vector<std::string>& accounts, int64_t lines) {
  int16_t headers = 0, details = 0;
  if (NxOpen(&headers, FilePath(kGLHeaderFile), 0) || NxOpen(&details, FilePath(kGLLineFile), 0)) return false;
  NxBegin();
  for (int64_t n = 0; n < lines / 10; ++n) {
    TagGLHeader h{};
    PkTextPadCopy(h.journalCode, "GJ", 6);
    const std::string number = std::to_string(n + 1);
    GLNumberAlign(h.transNumber, number.c_str());
    h.transDate = kDate;
    h.postedFlag = 'N';
    NxWrite(nx::kOpInsert, headers, nullptr, &h, sizeof h);
    for (int16_t i = 0; i < 10; ++i) {
      TagLedgerDetail d{};
      // The line starts with the header's own key bytes, which ties it to its transaction. The
      // header's key fields must therefore be set before this copy.
      std::memcpy(&d, &h, kGLTranKeySize);
      d.lineNumber = static_cast<int16_t>(i + 1);
      const std::string& account = accounts[static_cast<size_t>(n * 10 + i) % accounts.size()];
      PkTextPadCopy(d.account, account.c_str(), 10);
      d.side = i % 2 ? 'C' : 'D';
      d.amount = 10 + i;
      NxWrite(nx::kOpInsert, details, nullptr, &d, sizeof d);
    }
  }
  NxEnd();
  NxClose(headers);
  NxClose(details);
  return true;
}

// The products are written even when no invoices are asked for.
bool PutInvoices(int64_t invoices) {
  int16_t products = 0, headers = 0, lines = 0;
  if (NxOpen(&products, FilePath(kProductFile), 0) || NxOpen(&headers, FilePath(kDocInvoiceHeaderFile), 0) ||
      NxOpen(&lines, FilePath(kDocInvoiceLineFile), 0))
    return false;
  NxBegin();
  for (int i = 0; i < kProducts; ++i) {
    TagProduct p{};
    const std::string code = "P" + std::to_string(i);
    PkTextPadCopy(p.code, code.c_str(), 14);
    p.productType = kProdTypeNormal;
    p.buyFraction = p.sellFraction = 1;
    p.averageCost = p.lastCost = p.standardCost = 6;
    p.quantityOnHand = 1e6;
    // Agrees with the fields above: 1,000,000 on hand at a cost of 6.
    p.inventoryValue = 6e6;
    NxWrite(nx::kOpInsert, products, nullptr, &p, sizeof p);
  }
  for (int64_t n = 0; n < invoices; ++n) {
    TagBiPoHeader h{};
    h.docType = kDocTypeInvoice;
    benchutil::PutText(h.docNumber, sizeof h.docNumber, "%010lld", static_cast<long long>(n + 1));
    PkTextPadCopy(h.custVendCode, "C1", 10);
    h.posted = h.deleted = 'N';
    // Runs from 20240101 for n = 0 to 20240128 for n = 27, then repeats.
    h.docDate = kDate - 14 + static_cast<int32_t>(n % 28);
    for (int16_t l = 0; l < 3; ++l) {
      TagBiPoDetail d{};
      std::memcpy(&d, &h, kBiPoHeaderKeySize);
      d.LineNo = static_cast<int16_t>(l + 1);
      d.LineKind = kLineProduct;
      // Consecutive lines take consecutive products: invoice n = 33 gets P99, P0 and P1.
      const std::string code = "P" + std::to_string((n * 3 + l) % kProducts);
      PkTextPadCopy(d.ItemCode, code.c_str(), 14);
      d.QtyShipped = 1;
      d.ExtendedAmount = 10;
      NxWrite(nx::kOpInsert, lines, nullptr, &d, sizeof d);
    }
    NxWrite(nx::kOpInsert, headers, nullptr, &h, sizeof h);
  }
  NxEnd();
  NxClose(products);
  NxClose(headers);
  NxClose(lines);
  return true;
}

// args: ledger lines, invoices.
void BM_Projection(benchmark::State& state) {
  const int64_t glLines = state.range(0), invoices = state.range(1);
  for (auto _ : state) {
    state.PauseTiming();
    // mkdtemp replaces the X's in place, so the path must be a writable string, and folder then
    // holds the real name.
    std::string folder = "/tmp/vantrel-bench-projection-XXXXXX";
    bool ok = mkdtemp(folder.data()) && benchutil::UseCompanyFolder(folder) && CompanyFilesCreate(folder.c_str()) == 0 &&
              benchutil::PutPeriods(2024, 1);
    TagSystemPref system{};
    SysPrefDefault(reinterpret_cast<char*>(&system));
    // Set after the defaults, which would otherwise overwrite it, and stored before SysPrefLoad
    // reads the preferences.
    system.options[kSysOptGLOnLine] = 'N';
    ok = ok && Insert(kFileGnrl, &system, sizeof system) && SysPrefLoad(0, nullptr) == 0;
    const std::vector<std::string> accounts = ok ? PutChart() : std::vector<std::string>{};
    // The size test comes first, so an empty chart never reaches the modulo in PutGLLines.
    ok = ok && accounts.size() > 12 && PutGLLines(accounts, glLines) && PutInvoices(invoices);
    InterfacePref iface{};
    iface.departmentMode = 'N';
    for (int slot = 0; slot < kInterfaceSlots; ++slot) PkTextPadCopy(iface.accounts[slot], accounts[slot].c_str(), 10);
    PeriodsRec periods{};
    int16_t acct = 0, gnrl = 0;
    if (ok && NxOpen(&gnrl, FilePath(kFileGnrl), 0) == 0) {
      char key[256] = {};
      std::memcpy(key, kPrefKeyPeriods, sizeof periods.key);
      ok = NxRead(nx::kOpGetEqual, gnrl, key, &periods, sizeof periods) == 0;
      NxClose(gnrl);
    }
    AcctTable table;
    if (!ok || NxOpen(&acct, FilePath(kAcctFile), 0) != 0 || table.Create(acct, &periods) != 0) {
      state.SkipWithError("the company could not be made");
      return;
    }
    NoKeys keys;
    state.ResumeTiming();
    // A clock of its own around the run alone; building the company and the account table stays
    // outside the reported rate.
    const auto start = std::chrono::steady_clock::now();
    const int status = AcctPostLedgersOn(table, 1, &iface, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (status != 0) state.SkipWithError("the run failed");
    // Each invoice has three lines, so 1,000 invoices count as 3,000.
    const double lines = static_cast<double>(glLines + 3 * invoices);
    state.counters["lines_per_s"] = lines / seconds;
    g_perLine[{glLines, invoices}] = seconds / lines;
    NxClose(acct);
    std::filesystem::remove_all(folder);
    // The timer must be running again when the loop comes round or ends, because the library stops
    // it there itself.
    state.ResumeTiming();
  }
}

}  // namespace

// Each case loads only one kind of line. The pairs are also the keys main looks up, so a changed
// size must be changed there too.
BENCHMARK(BM_Projection)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  benchutil::Main(argc, argv, &rounds);
  auto ratio = [](std::pair<int64_t, int64_t> small, std::pair<int64_t, int64_t> large) {
    // A case that did not run, for instance when filtered out, reads as 0 from the map. The ratio
    // is then 0.00 instead of a division by zero.
    return g_perLine[small] > 0 ? g_perLine[large] / g_perLine[small] : 0.0;
  };
  std::printf("ledger lines: per-line cost 100,000 over 10,000 %.2f (goal within 1.3)\n",
              ratio({10000, 0}, {100000, 0}));
  std::printf("invoice lines: per-line cost 10,000 over 1,000 invoices %.2f (goal within 1.3)\n",
              ratio({0, 1000}, {0, 10000}));
  return 0;
}
