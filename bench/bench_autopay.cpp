// The automatic runs that write many entries at once: AutoPay checks (100
// and then 1,000 vendors of three due invoices each, every vendor paid by
// one check with its lines, applications, history, register and GL
// entries) and automatic purchase orders (100 and then 1,000 vendors of
// three products below their reorder level, one order each with its lines
// and the products' quantities on order). Entries are committed in groups.
// Prints the time of a check and of an order at both sizes and the ratio of
// the runs; goal: near 10 (an entry costs the same however many there are).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "benchcompany.h"
#include "benchledger.h"
#include "benchutil.h"
#include "core/datafiles.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/autopay.h"
#include "posting/documents/autopo.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/oihelpers.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

namespace {

constexpr int32_t kDate = 20240315;
constexpr int kPerVendor = 3;
std::map<int64_t, double> g_checks, g_orders;  // vendors -> seconds of one run

// Opens a file of the company, closed at the end of the scope.
class File {
 public:
  explicit File(int number) { ok_ = NxOpen(&h_, FilePath(number), 0) == 0; }
  ~File() {
    if (h_) NxClose(h_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool ok() const { return ok_; }
  int16_t get() const { return h_; }
  template <class Record>
  bool Insert(Record r) {
    return ok_ && NxWrite(nx::kOpInsert, h_, nullptr, &r, sizeof r) == 0;
  }

 private:
  int16_t h_ = 0;
  bool ok_ = false;
};

std::string VendorCode(int64_t n) {
  char code[40];
  std::snprintf(code, sizeof code, "V%05lld", static_cast<long long>(n));
  return code;
}

TagCustVend VendorRecord(int64_t n) {
  TagCustVend v{};
  const std::string code = VendorCode(n);
  PkTextPadCopy(v.code, code.c_str(), 10);
  PkTextPadCopy(v.controlAccount, "2000", 10);
  PkTextPadCopy(v.termsCode, "NET30", 5);
  PkTextPadCopy(v.taxCode, "TX", 5);
  std::snprintf(v.address.name, sizeof v.address.name, "Vendor %s", code.c_str());
  std::snprintf(v.checkName, sizeof v.checkName, "Vendor %s", code.c_str());
  v.balanceMethod = kBalanceOpenItem;
  v.activeFlag = kCustVendActive;
  return v;
}

std::string Company(const char* kind) {
  std::string tmpl = std::string("/tmp/vantrel-bench-") + kind + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) return {};
  if (!benchutil::UseCompanyFolder(tmpl) || CompanyFilesCreate(tmpl.c_str()) != 0) return {};
  PkProgramDateSet(kDate);
  return tmpl;
}

// Vendors with three invoices each, due before the payment date, written
// as the payables screens write them (items and their headers).
bool Payables(int64_t vendors) {
  File vend(kVendorFile), items(kOIFilePayables), gnrl(kFileGnrl);
  if (!vend.ok() || !items.ok() || !gnrl.ok()) return false;
  NxSetDefaults(items.get(), kOIKeyRecordId, -1);
  KyOIHeader oih(kOIHdrFilePayables, -1, items.get());
  bool ok = oih.Init() && NxBegin() == 0;
  for (int64_t n = 1; ok && n <= vendors; ++n) {
    ok = vend.Insert(VendorRecord(n));
    for (int i = 0; ok && i < kPerVendor; ++i) {
      TagOpenInvoice d{};
      PkTextPadCopy(d.code, VendorCode(n).c_str(), kOICodeSize - 1);
      char number[40];
      std::snprintf(number, sizeof number, "I%lld-%d", static_cast<long long>(n), i);
      PkTextPadCopy(d.invoiceNumber, number, kOICodeSize - 1);
      PkTextPadCopy(d.reference, number, 10);
      d.type = kOITypeInvoice;
      d.source = kOISourceArAp;
      d.kind = kOIKindInvoice;
      d.documentDate = d.otherDate = 20240201;
      d.dueDate = 20240310;
      d.discountDate = 20240211;
      d.amount = 40 + i;
      d.origin = kOIOriginCash;
      d.precedence = KyOIHeader::GetPrecedence(kOIFilePayables, d.kind);
      ok = OpenInvInsert(nx::kOpInsert, gnrl.get(), items.get(), kOIFilePayables, &d, &oih) == 0;
    }
  }
  return NxEnd() == 0 && ok;
}

// Vendors with three products each under their reorder level.
bool Purchasing(int64_t vendors) {
  File vend(kVendorFile), prod(kProductFile), terms(kTermsFile), tax(kTaxFile);
  TermsRec t{};
  PkTextPadCopy(t.code, "NET30", 5);
  PkTextPadCopy(t.description, "Net 30 days", sizeof t.description - 1);
  t.kind = kTermsNetDays;
  t.netDays = 30;
  TagTax x{};
  PkTextPadCopy(x.code, "TX", 5);
  x.purchaseRate = 10;
  bool ok = terms.Insert(t) && tax.Insert(x) && NxBegin() == 0;
  for (int64_t n = 1; ok && n <= vendors; ++n) {
    ok = vend.Insert(VendorRecord(n));
    for (int i = 0; ok && i < kPerVendor; ++i) {
      TagProduct p{};
      char code[40];
      std::snprintf(code, sizeof code, "P%05lld-%d", static_cast<long long>(n), i);
      PkTextPadCopy(p.code, code, 14);
      PkTextPadCopy(p.description, (std::string("Item ") + code).c_str(), sizeof p.description - 1);
      PkTextPadCopy(p.vendorCodes[0], VendorCode(n).c_str(), 10);
      PkTextPadCopy(p.buyMeasure, "BOX", sizeof p.buyMeasure - 1);
      p.productType = kProdTypeNormal;
      p.minimumStock = 10;
      p.reorderLevel = 6;
      p.quantityOnHand = 4;
      p.lastCost = 2;
      p.averageCost = 2.5;
      p.buyFraction = p.sellFraction = 1;
      p.taxableFlag = 'Y';
      p.secondTotalFlag = 'N';
      p.activeFlag = kItemActive;
      ok = prod.Insert(p);
    }
  }
  return NxEnd() == 0 && ok;
}

// Counts the records of a file.
int64_t Count(int number) {
  File f(number);
  char key[nx::kMaxKeyLength] = {};
  static char record[8192];
  int64_t n = 0;
  for (int st = NxRead(nx::kOpGetFirst, f.get(), key, record, sizeof record); st == 0;
       st = NxRead(nx::kOpGetNext, f.get(), key, record, sizeof record))
    ++n;
  return n;
}

// One run per iteration on a company made for it: prepare (untimed)
// makes what the run needs, run is timed, finish closes the run's session;
// then file holds one record an entry, one a vendor.
void Measure(benchmark::State& state, const char* kind, std::map<int64_t, double>* times, int file,
             const std::function<bool(int64_t)>& prepare, const std::function<int()>& run,
             const std::function<void()>& finish) {
  const int64_t vendors = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = Company(kind);
    if (folder.empty() || !prepare(vendors)) {
      state.SkipWithError("the company could not be made");
      return;
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const int st = run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    finish();
    const int64_t entries = Count(file);
    std::filesystem::remove_all(folder);
    if (st != 0 || entries != vendors) {
      state.SkipWithError("an entry was not written");
      return;
    }
    (*times)[vendors] = seconds;
    state.counters["entries_per_s"] = static_cast<double>(vendors) / seconds;
    state.ResumeTiming();
  }
}

void BM_AutoPayChecks(benchmark::State& state) {
  AutoPaySession s{};
  Measure(
      state, "autopay", &g_checks, kCashHeaderFile,
      [&s](int64_t vendors) {
        if (!benchledger::Preferences({kSysOptVendorHistory}) || !benchledger::Accounts() || !Payables(vendors) ||
            AutoPayInitialize(&s, kAutoPayKeepFiles, nullptr) != 0 || AutoPaySelectInvoices(&s, nullptr) != 0)
          return false;
        s.amountMode = kAutoPayNoLimit;
        return AutoPayApplyPayments(&s, nullptr) == 0;
      },
      [&s] { return AutoPayGeneratePayments(&s, nullptr, nullptr); }, [&s] { AutoPayFinalize(&s); });
}

void BM_AutoPurchaseOrders(benchmark::State& state) {
  AutoPoSession s{};
  Measure(
      state, "autopo", &g_orders, kDocOrderHeaderFile,
      [&s](int64_t vendors) {
        if (!benchledger::Preferences() || !Purchasing(vendors) || AutoPoInitialize(&s, nullptr) != 0) return false;
        s.selection.orderBasis = kAutoPoReorderUnits;
        s.selection.orderDate = kDate;
        return AutoPoSelectProducts(&s, nullptr) == 0;
      },
      [&s] { return AutoPoGenerateOrders(&s, nullptr); }, [&s] { AutoPoFinalize(&s); });
}

}  // namespace

BENCHMARK(BM_AutoPayChecks)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AutoPurchaseOrders)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  benchutil::Main(argc, argv, &rounds);
  for (const auto& [what, times] : {std::pair{"AutoPay checks of three lines", &g_checks},
                                    std::pair{"automatic purchase orders of three lines", &g_orders}}) {
    const double small = (*times)[100], large = (*times)[1000];
    std::printf("%s: 100 vendors %.3f ms each, 1,000 vendors %.3f ms each; ratio of the runs %.1f (goal near 10)\n",
                what, small * 1e3 / 100, large * 1e3 / 1000, small > 0 ? large / small : 0.0);
  }
  return 0;
}
