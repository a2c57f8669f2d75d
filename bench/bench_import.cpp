// Importing 10,000 and then 100,000 customer lines (validation pass and
// import pass): lines per second, the cost of one line at 100,000 against
// 10,000 (goal within 1.2x: each pass reads the file once and touches each
// record once), and the peak memory of the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "benchcompany.h"
#include "benchutil.h"
#include "core/datafiles.h"
#include "core/screenfields.h"
#include "import/import_layout.h"
#include "import/import_run.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

namespace {

// Inserts one record into a data file, opening and closing it around the write. The const record
// is copied first, so NxWrite works on a buffer of its own.
bool Put(int file, const void* record, int size) {
  int16_t h = 0;
  bool ok = NxOpen(&h, FilePath(file), 0) == 0;
  std::vector<char> copy(static_cast<const char*>(record), static_cast<const char*>(record) + size);
  ok = ok && NxWrite(nx::kOpInsert, h, nullptr, copy.data(), size) == 0;
  if (h) NxClose(h);
  return ok;
}

// Makes a company with the records the customer lines refer to (tax code T1, terms N30, account
// 1200) and writes the lines to customers.csv. An empty string means failure.
std::string Company(int64_t lines) {
  std::string tmpl = "/tmp/vantrel-bench-import-XXXXXX";
  // mkdtemp replaces the X's in place, so from here on tmpl holds the real folder name.
  if (!mkdtemp(tmpl.data())) return {};
  if (!benchutil::UseCompanyFolder(tmpl) || CompanyFilesCreate(tmpl.c_str()) != 0) return {};
  InterfacePref iface{};
  std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
  iface.departmentMode = 'N';
  // Eleven bytes hold the ten columns and the terminator: 1200 is followed by six spaces, the same
  // form as the account record's number below.
  std::snprintf(iface.accounts[kIfaceReceivables], 11, "%-10s", "1200");
  TagTax tax{};
  CodeKeyForm(tax.code, "T1");
  TagAccount account{};
  std::snprintf(account.accountNumber, sizeof account.accountNumber, "%-10s", "1200");
  account.accountClass = kAcctClassDetail;
  TermsRec terms{};
  CodeKeyForm(terms.code, "N30");
  if (!Put(kFileGnrl, &iface, sizeof iface) || !Put(kTaxFile, &tax, sizeof tax) || !Put(kTermsFile, &terms, sizeof terms) ||
      !Put(kAcctFile, &account, sizeof account))
    return {};
  std::ofstream out(tmpl + "/customers.csv", std::ios::binary);
  for (int64_t i = 0; i < lines; ++i) out << "C" << i << ",Customer number " << i << ",T1,N30,1200\r\n";
  return tmpl;
}

void BM_ImportCustomers(benchmark::State& state) {
  const std::string folder = Company(state.range(0));
  if (folder.empty()) {
    state.SkipWithError("the company could not be made");
    return;
  }
  PkHeadless keys("");
  // Reset once the company exists, so the peak reported is not that of making the files.
  benchutil::ResetPeak();
  for (auto _ : state) {
    ImportContext context;
    context.type = kImportCustomers;
    std::snprintf(context.inputPath, sizeof context.inputPath, "%s/customers.csv", folder.c_str());
    const std::string layout = folder + "/CUSIMPDF.IPT";
    // Five entries, as many as a line of customers.csv has columns.
    if (!LayoutFileWrite(layout.c_str(), kImportCustomers, {1, 53, 2, 3, 67})) state.SkipWithError("no layout");
    std::snprintf(context.layoutPath, sizeof context.layoutPath, "%s", layout.c_str());
    if (!ImportLayoutRead(&context) || !ImportFieldsDescribe(&context) || !ImportTypeSet(&context)) {
      state.SkipWithError("the layout could not be read");
      // Leaves the loop rather than the function, so the folder is still removed below.
      break;
    }
    // Success is 1 here, unlike the Nx calls, where it is 0.
    if (ImportRun(&context) != 1) state.SkipWithError("the import failed");
  }
  int16_t h = 0;
  // As the codes are all different, a full import leaves exactly one record for each line.
  if (NxOpen(&h, FilePath(kCustomerFile), 0) != 0 || NxRecordCount(h) != state.range(0))
    state.SkipWithError("customers lost");
  if (h) NxClose(h);
  state.counters["lines/s"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak KB"] = double(benchutil::PeakKb());
  std::filesystem::remove_all(folder);
}

}  // namespace

// One iteration only: the company is made outside the timed loop, so a second pass would import
// the same codes into a file that already holds them.
BENCHMARK(BM_ImportCustomers)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  std::map<int64_t, double> ms = benchutil::TimesByArg(runs, "BM_ImportCustomers", {10000, 100000});
  // count is asked first because reading a missing key with [] would add a zero entry. For
  // example, 500 ms for 10,000 lines is 0.05 ms a line, or 20,000 lines/s; 6,000 ms for 100,000 is
  // 0.06 ms, a ratio of 1.2.
  if (ms.count(10000) && ms.count(100000) && ms[10000] > 0) {
    const double small = ms[10000] / 10000, large = ms[100000] / 100000;
    std::printf("customer import: %.0f lines/s at 10,000, %.0f at 100,000; per-line cost ratio %.2f "
                "(goal within 1.2)\n",
                1000 / small, 1000 / large, large / small);
  }
  return 0;
}
