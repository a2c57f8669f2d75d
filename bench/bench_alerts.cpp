// Alert rules over 10,000 and 100,000 records: products below their reorder
// level (852993) and customers above a balance with their open items
// (852481), one record in ten a hit. Records per second for each size, and
// the per-record cost of the larger over the smaller (goal: within 1.3).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "benchcompany.h"
#include "links/alerts_session.h"
#include "links/alerts_table.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"

namespace {

constexpr int32_t kDate = 20240315;

// Keys never wait: no walk is ever stopped.
class NoKeys : public PkHeadless {
 public:
  bool KeyWaiting() override { return false; }
};

// Seconds per record by condition and record count; BM_Alerts fills it and main reads it after the
// runs.
std::map<std::pair<int32_t, int64_t>, double> g_perRecord;

bool PutProducts(int64_t count) {
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kProductFile), 0) != 0) return false;
  // One transaction around all the inserts spares a commit for each record.
  NxBegin();
  for (int64_t n = 0; n < count; ++n) {
    TagProduct p{};
    benchutil::PutText(p.code, sizeof p.code, "P%012lld", static_cast<long long>(n));
    p.productType = kProdTypeNormal;
    p.buyFraction = p.sellFraction = 1;
    p.quantityOnHand = 20;
    p.quantityCommitted = 5;
    // Stock is 20, or 15 after the 5 committed. Both are below 30 and above 10, so each tenth
    // product is a hit: 1,000 of 10,000.
    p.minimumStock = n % 10 == 0 ? 30 : 10;
    p.activeFlag = kItemActive;
    NxWrite(nx::kOpInsert, h, nullptr, &p, sizeof p);
  }
  NxEnd();
  NxClose(h);
  return true;
}

// Customers with one unposted invoice each in the open items.
bool PutCustomers(int64_t count) {
  int16_t customers = 0, items = 0;
  if (NxOpen(&customers, FilePath(kCustomerFile), 0) || NxOpen(&items, FilePath(kOIFileReceivables), 0)) return false;
  NxBegin();
  for (int64_t n = 0; n < count; ++n) {
    TagCustVend c{};
    benchutil::PutText(c.code, sizeof c.code, "C%09lld", static_cast<long long>(n));
    std::snprintf(c.address.name, sizeof c.address.name, "Customer %lld", static_cast<long long>(n));
    // The balance alone never passes the threshold of 1000. With the open item of 200, each tenth
    // customer reaches 1100 and the others 300, so hits appear only if the items are added in.
    c.balance = n % 10 == 0 ? 900 : 100;
    c.activeFlag = kCustVendActive;
    NxWrite(nx::kOpInsert, customers, nullptr, &c, sizeof c);
    TagOpenInvoice item{};
    // The same code in both records is what ties the invoice to its customer.
    std::memcpy(item.code, c.code, sizeof item.code);
    benchutil::PutText(item.invoiceNumber, sizeof item.invoiceNumber, "%010lld", static_cast<long long>(n));
    item.type = kOITypeInvoice;
    item.kind = kOIKindInvoice;
    item.source = kOISourceArAp;
    item.recordId = static_cast<int32_t>(n + 1);
    item.documentDate = 20240201;
    item.dueDate = 20240301;
    item.amount = 200;
    NxWrite(nx::kOpInsert, items, nullptr, &item, sizeof item);
  }
  NxEnd();
  NxClose(customers);
  NxClose(items);
  return true;
}

// args: condition code, records.
void BM_Alerts(benchmark::State& state) {
  const int32_t code = static_cast<int32_t>(state.range(0));
  const int64_t records = state.range(1);
  const bool products = code == 852993;
  for (auto _ : state) {
    // Building the company is far more work than should be measured, so the clock stands still
    // until the session is ready.
    state.PauseTiming();
    std::string folder = "/tmp/vantrel-bench-alerts-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so the later steps see the real folder name.
    // The chain stops at the first failure.
    bool ok = mkdtemp(folder.data()) && benchutil::UseCompanyFolder(folder) &&
              CompanyFilesCreate(folder.c_str()) == 0 && benchutil::PutPeriods(2024, 3);
    ok = ok && (products ? PutProducts(records) : PutCustomers(records));
    AlertsAlertTable alerts;
    if (!ok || alerts.Open(folder.c_str(), true) != 0) {
      state.SkipWithError("the company could not be made");
      return;
    }
    AlertRuleRec rule{};
    rule.condition = code;
    rule.rangeSelector = products ? 1025 : 513;
    std::snprintf(rule.threshold, sizeof rule.threshold, "1000");
    NoKeys keys;
    {
      // The inner block ends the session before the alert table is closed and the folder removed.
      AlertsSession session;
      session.SetContext(alerts.Handle(), kDate);
      state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      const bool checked = session.CheckRule(&rule, 0);
      // Measured apart from the library's timer because main needs the figure afterwards, and
      // taken before PauseTiming so that call is not counted.
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.PauseTiming();
      // An exact count of one in ten shows that the rule really examined the data; a fast run with
      // wrong hits is reported as an error.
      if (!checked || alerts.RecordCount() != records / 10) state.SkipWithError("the check failed");
      state.counters["records_per_s"] = static_cast<double>(records) / seconds;
      g_perRecord[{code, records}] = seconds / static_cast<double>(records);
    }
    alerts.Close();
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
}

}  // namespace

// One iteration each, since every iteration builds a whole company. The sizes must match those
// main looks up.
BENCHMARK(BM_Alerts)
    ->Args({852993, 10000})
    ->Args({852993, 100000})
    ->Args({852481, 10000})
    ->Args({852481, 100000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  benchutil::Main(argc, argv, &rounds);
  for (int32_t code : {852993, 852481}) {
    // A pair that did not run reads as 0, and the test on small then prints 0.00 instead of
    // dividing by zero. With 5 microseconds per record at 10,000 and 6 at 100,000 the result is
    // 1.20, within the goal.
    const double small = g_perRecord[{code, 10000}], large = g_perRecord[{code, 100000}];
    std::printf("rule %d: per-record cost 100,000 over 10,000 %.2f (goal within 1.3)\n", static_cast<int>(code),
                small > 0 ? large / small : 0.0);
  }
  return 0;
}
