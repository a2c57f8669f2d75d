// Generating recurring invoices (command 235) for a billing group of 100 and
// then 1,000 customers, each billed from its own recurring invoice of five
// lines: header, lines, products, open item, history, salesperson totals and
// GL written whole for each invoice, invoices committed in groups. Prints the time of
// an invoice at both sizes and their ratio; goal: within 1.2 (an invoice
// costs the same however large the group).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "benchcompany.h"
#include "benchutil.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/syspref.h"
#include "inventory/recurbill_engine.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/indexvaluespref_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"

namespace {

// Falls in March 2024, the month that Preferences makes current and that the run asks for as
// period 3; change the three together.
constexpr int32_t kDate = 20240315;
// Sets both the number of products made and the lines of each recurring invoice, since line l
// bills product l. The text printed by main says "five" in words and does not follow it.
constexpr int kLinesEach = 5;
std::map<int64_t, double> g_seconds;  // customers -> seconds of one run

// Inserts into one file of the current company; false on the first failure.
class Writer {
 public:
  // A failed open is not reported here; it leaves ok_ false, and each later Put then returns false
  // without touching the file.
  explicit Writer(int file) { ok_ = NxOpen(&h_, FilePath(file), 0) == 0; }
  ~Writer() {
    if (h_) NxClose(h_);
  }
  template <class Record>
  bool Put(const Record& r) {
    // The write gets a buffer of its own, so the caller's record stays as it was. The size written
    // is that of the type passed, so Record has to be the file's full record type.
    Record copy = r;
    return ok_ && NxWrite(nx::kOpInsert, h_, nullptr, &copy, sizeof copy) == 0;
  }
  template <class Record>
  bool Pref(const char* key, Record r) {
    // Preference records of different kinds share one file and are told apart by their first 16
    // bytes. The key is laid over r, which is a copy, so the caller's record keeps its own start;
    // key must have 16 readable bytes.
    std::memcpy(&r, key, 16);
    return Put(r);
  }

 private:
  int16_t h_ = 0;
  bool ok_ = false;
};

// The ledger on line, the interface accounts, the counters and periods of
// 2024 (March the current one), a terms and a tax code.
bool Preferences() {
  Writer gnrl(kFileGnrl);
  TagSystemPref sys{};
  // Defaults go in first, so that they cannot overwrite the GL option set after them.
  SysPrefDefault(reinterpret_cast<char*>(&sys));
  sys.options[kSysOptGLOnLine] = 'Y';
  InterfacePref iface{};
  iface.departmentMode = 'N';
  // Each number here must also be in the list in Accounts, which creates the ledger accounts these
  // slots point to.
  const std::pair<int, const char*> slots[] = {{kIfaceCash, "1000"},       {kIfaceReceivables, "1200"},
                                                {kIfacePayables, "2000"},   {kIfaceInventory, "1300"},
                                                {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                                                {kIfaceSalesReturns, "4100"}};
  for (auto [slot, account] : slots) PkTextPadCopy(iface.accounts[slot], account, 10);
  bool ok = gnrl.Pref(kPrefKeySystem, sys) && gnrl.Pref(kPrefKeyInterface, iface) &&
            gnrl.Pref(kPrefKeyTransInfo, TransInfoPref{}) && gnrl.Pref(kPrefKeyIndexValues, IndexValuesRec{});
  // The load follows the inserts because the system record has to be in the file before it can be
  // read back.
  ok = ok && benchutil::PutPeriods(2024, 3) && SysPrefLoad(0, nullptr) == 0;
  TermsRec t{};
  PkTextPadCopy(t.code, "NET", 5);
  t.kind = 'N';
  t.netDays = 30;
  TagTax tax{};
  PkTextPadCopy(tax.code, "EXEMP", 5);
  // Each Writer is a temporary that opens its file, inserts one record and closes it when the
  // statement ends. If ok is already false, neither file is opened.
  return ok && Writer(kTermsFile).Put(t) && Writer(kTaxFile).Put(tax);
}

bool Accounts() {
  Writer accounts(kAcctFile);
  bool ok = true;
  // Covers the accounts of the interface slots; 1200 is also the control account given to each
  // customer.
  for (const char* number : {"1000", "1200", "1300", "2000", "4000", "4100", "5000"}) {
    TagAccount a{};
    PkTextPadCopy(a.accountNumber, number, 10);
    std::snprintf(a.description, sizeof a.description, "Account %s", number);
    a.level = '1';
    a.accountType = kAcctTypeAsset;
    a.accountClass = kAcctClassDetail;
    ok = ok && accounts.Put(a);
  }
  return ok;
}

// Five products well stocked, and count customers of group "G1", each with
// its own recurring invoice of a line of each product.
bool Customers(int64_t count) {
  Writer products(kProductFile), customers(kCustomerFile), headers(kDocRecurringHeaderFile),
      lines(kDocRecurringLineFile);
  // One transaction holds all the inserts: 5 products and 7 records a customer, so 7,005 records
  // for 1,000 customers.
  bool ok = NxBegin() == 0;
  // Room for a code of 14 characters and its terminator; the codes are kept because the invoice
  // lines below use them again.
  char items[kLinesEach][15] = {};
  for (int i = 0; ok && i < kLinesEach; ++i) {
    benchutil::PutText(items[i], sizeof items[i], "P%d", i + 1);
    TagProduct p{};
    PkTextPadCopy(p.code, items[i], 14);
    benchutil::PutText(p.description, sizeof p.description, "Item P%d", i + 1);
    p.salesPrice = 9;
    p.lastCost = p.averageCost = p.standardCost = 2;
    // Far above what a run can use: 1,000 invoices of 2 units take 2,000 of each product, so stock
    // never runs out.
    p.quantityOnHand = 1e7;
    p.buyFraction = p.sellFraction = 1;
    p.taxableFlag = 'N';
    p.secondTotalFlag = 'N';
    p.serialFlag = 'N';
    p.activeFlag = kItemActive;
    ok = products.Put(p);
  }
  for (int64_t n = 1; ok && n <= count; ++n) {
    char code[11] = {}, number[11] = {};
    // Zero padding gives codes of equal width, so C00002 sorts before C00010.
    benchutil::PutText(code, sizeof code, "C%05lld", static_cast<long long>(n));
    benchutil::PutText(number, sizeof number, "R%05lld", static_cast<long long>(n));
    TagCustVend c{};
    PkTextPadCopy(c.code, code, 10);
    PkTextPadCopy(c.controlAccount, "1200", 10);
    PkTextPadCopy(c.termsCode, "NET", 5);
    PkTextPadCopy(c.taxCode, "EXEMP", 5);
    PkTextPadCopy(c.billingGroupCode, "G1", 5);
    benchutil::PutText(c.address.name, sizeof c.address.name, "Customer %lld", static_cast<long long>(n));
    c.balanceMethod = kBalanceOpenItem;
    c.activeFlag = kCustVendActive;
    TagBiPoHeader h{};
    h.docType = kDocTypeInvoice;
    DocNumberPut(h.docNumber, number);
    std::memcpy(h.custVendCode, c.code, sizeof h.custVendCode);
    h.posted = h.deleted = 'N';
    h.onAccount = 'N';
    h.docDate = kDate;
    ok = customers.Put(c);
    for (int16_t l = 0; ok && l < kLinesEach; ++l) {
      TagBiPoDetail d{};
      // The line takes its leading key bytes from the header, which ties it to its invoice. The
      // header's type and number must therefore be set before this copy.
      std::memcpy(&d, &h, kBiPoHeaderKeySize);
      d.LineNo = static_cast<int16_t>(l + 1);
      PkTextPadCopy(d.ItemCode, items[l], 14);
      std::memcpy(d.CustVendCode, c.code, sizeof c.code);
      d.SellFraction = d.BuyFraction = 1;
      d.QtyOrdered = d.QtyShipped = 2;
      d.UnitPrice = 5;
      // Quantity 2 at price 5. Five such lines bring the header's subtotal to 50.
      d.ExtendedAmount = 10;
      d.PostedFlag = 'N';
      d.Tax1.taxable = d.Tax2.taxable = 'N';
      h.subtotal += d.ExtendedAmount;
      ok = lines.Put(d);
    }
    // The header is written after its lines because its totals are summed from them; the lines are
    // not taxable, so the net is the subtotal, 50.
    h.netToPay = h.subtotal;
    ok = ok && headers.Put(h);
  }
  // NxEnd stands first so that the transaction is ended even after a failed insert; with ok in
  // front it would be skipped. The Writers close their files only after this.
  return NxEnd() == 0 && ok;
}

// Returns the new folder's path, or an empty string if a step fails. The folder has to be made
// current and its files created before the three fillers run, as they open files through FilePath.
std::string Company(int64_t customers) {
  // mkdtemp replaces the X's in place, so this must be a writable array, and it holds the real
  // path afterwards.
  char tmpl[] = "/tmp/vantrel-bench-recurbill-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  if (!benchutil::UseCompanyFolder(tmpl) || CompanyFilesCreate(tmpl) != 0) return {};
  if (!Preferences() || !Accounts() || !Customers(customers)) return {};
  return tmpl;
}

void BM_GenerateRecurringInvoices(benchmark::State& state) {
  const int64_t customers = state.range(0);
  const std::vector<std::string> texts = {"Invoice Generation Report", "", "{customer}: no recurring invoice",
                                          "{customer}: failed", "", "Back order of {item} on {invoice} dropped",
                                          ""};
  for (auto _ : state) {
    // Building the company and opening its files stay outside the measured time.
    state.PauseTiming();
    const std::string folder = Company(customers);
    // In the run's slot order.
    const int numbers[kRbSlotCount] = {kCustomerFile,         kProductFile,          kServiceFile,
                                       kTermsFile,            kTaxFile,              kMessageCodeFile,
                                       kAltAddressFile,       kDocRecurringHeaderFile, kDocRecurringLineFile,
                                       kDocInvoiceHeaderFile, kDocInvoiceLineFile,   kOIFileReceivables,
                                       kPriceBreakFile,       kFileGnrl,             kSalesPersonFile};
    int16_t h[kRbSlotCount] = {};
    bool opened = !folder.empty();
    for (int i = 0; opened && i < kRbSlotCount; ++i) opened = NxOpen(&h[i], FilePath(numbers[i]), 0) == 0;
    if (!opened) {
      state.SkipWithError("the company could not be made");
      return;
    }
    // Needs the handle of the open item slot, so it comes after the loop that opens the files.
    NxSetDefaults(h[kRbOpenItems], kOIKeyRecordId, -1);
    RecurBillRequest request;
    request.invoiceDate = kDate;
    request.periodNumber = 3;
    // The group that Customers gives to every customer, so the run should make exactly as many
    // invoices as there are customers; the check after it relies on that.
    std::snprintf(request.group, sizeof request.group, "G1");
    // Credit checks off, as the screen passes them then.
    const RecurCreditFn credit;
    state.ResumeTiming();
    // A clock of its own around the one call, because main needs the seconds of each size to work
    // out the ratio.
    const auto start = std::chrono::steady_clock::now();
    const RecurBillOutcome outcome = RecurringInvoicesRun(h, request, texts, credit);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    // Handles are closed before the folder under them is removed.
    for (int16_t handle : h)
      if (handle) NxClose(handle);
    std::filesystem::remove_all(folder);
    // A run that made fewer invoices would look faster than it is, so its time is not recorded.
    if (outcome.stopped || outcome.invoices != customers) {
      std::fprintf(stderr, "%d of %lld invoices made\n", outcome.invoices, static_cast<long long>(customers));
      state.SkipWithError("an invoice failed to be made");
      return;
    }
    g_seconds[customers] = seconds;
    state.counters["invoices_per_s"] = static_cast<double>(customers) / seconds;
    state.ResumeTiming();
  }
}

}  // namespace

// One iteration for each size, since every iteration builds a whole company first; g_seconds thus
// holds one run a size.
BENCHMARK(BM_GenerateRecurringInvoices)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  int rounds = 1;
  benchutil::Main(argc, argv, &rounds);
  // Read only after the benchmarks have run. For example, 0.2 s for 100 and 2.2 s for 1,000 give
  // 2.0 and 2.2 ms an invoice, ratio 1.10. A size that did not finish reads as 0, and a zero small
  // prints a ratio of 0 instead of dividing by it.
  const double small = g_seconds[100] / 100, large = g_seconds[1000] / 1000;
  std::printf("recurring invoices of five lines, generated and posted: 100 customers %.3f ms an invoice, "
              "1,000 customers %.3f ms an invoice; ratio %.2f (goal within 1.2)\n",
              small * 1e3, large * 1e3, small > 0 ? large / small : 0.0);
  return 0;
}
