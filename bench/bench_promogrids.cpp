// The promotional price screen's heavy steps over company files: grid 1
// filled from a Vendor selection with both ends open over 10,000 and
// 100,000 products, and the overlap check of 1,000 product rows against
// 10,000 and 100,000 stored lines (none sharing a day, so every line of
// each product is read). Interleaved rounds (--rounds=N, 3 by default);
// medians. Columns per benchmark: seconds_10k, seconds_100k (wall clock)
// and time_vs_10k, the ratio. The fill reads every product (linear, near
// 10); the check reads the same lines per row whatever the file's size
// (near 1, the index's depth aside).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchcompany.h"
#include "benchutil.h"
#include "maint/promo/promo_grids.h"
#include "records/product_record.h"
#include "records/promo_record.h"

namespace {

using benchutil::Median;
using benchutil::PutText;

int g_rounds = 3;
constexpr int kLinesAProduct = 10;
constexpr int kCheckedRows = 1000;

// A company folder of its own with the screen's files open in its order.
class Company {
 public:
  Company() {
    char tmpl[] = "/tmp/vantrel-bench-promogrid-XXXXXX";
    dir_ = mkdtemp(tmpl) ? tmpl : "";
    ok_ = !dir_.empty() && benchutil::UseCompanyFolder(dir_) && CompanyFilesCreate(dir_.c_str()) == 0;
    const int files[kPromoSlots] = {kProductFile,  kPromoHeaderFile, kPromoDetailFile, kFileGnrl,         kAcctFile,
                                    kTaxFile,      kVendorFile,      kCustomerFile,    kPromoCustomerFile};
    for (int i = 0; ok_ && i < kPromoSlots; ++i) ok_ = NxOpen(&handles_[i], FilePath(files[i]), 0) == 0;
  }
  ~Company() {
    for (int16_t h : handles_)
      if (h) NxClose(h);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const int16_t* handles() const { return handles_; }
  void MakeCurrent() const { benchutil::UseCompanyFolder(dir_); }

  // size products, each with a first vendor.
  bool Products(int size) {
    bool ok = NxBegin() == 0;
    for (int p = 0; ok && p < size; ++p) {
      TagProduct product{};
      PutText(product.code, sizeof product.code, "P%07d", p);
      PutText(product.vendorCodes[0], sizeof product.vendorCodes[0], "V%04d", (p * 7919) % 1000);
      product.salesPrice = 20;
      product.activeFlag = kItemActive;
      ok = NxWrite(nx::kOpInsert, handles_[kPromoSlotProducts], nullptr, &product, sizeof product) == 0;
    }
    return NxEnd() == 0 && ok;
  }
  // size stored lines in February, kLinesAProduct a product, for all customers.
  bool Lines(int size) {
    bool ok = NxBegin() == 0;
    const int promotions = size / kLinesAProduct;
    for (int n = 0; ok && n < promotions; ++n) {
      PromoHeaderRec header{};
      PutText(header.number, sizeof header.number, "%10d", n + 1);
      header.allCustomers = 'Y';
      header.deleted = 'N';
      ok = NxWrite(nx::kOpInsert, handles_[kPromoSlotHeaders], nullptr, &header, sizeof header) == 0;
    }
    for (int i = 0; ok && i < size; ++i) {
      PromoLineRec line{};
      PutText(line.number, sizeof line.number, "%10d", i / kLinesAProduct + 1);
      line.line = static_cast<int16_t>(i % kLinesAProduct);
      PutText(line.product, sizeof line.product, "P%07d", static_cast<int>((i * 7919LL) % promotions));
      line.beginDate = 20250201;
      line.endDate = 20250228;
      line.priceKind = kPromoKindPercent;
      ok = NxWrite(nx::kOpInsert, handles_[kPromoSlotLines], nullptr, &line, sizeof line) == 0;
    }
    return NxEnd() == 0 && ok;
  }

 private:
  std::string dir_;
  bool ok_ = false;
  int16_t handles_[kPromoSlots] = {};
};

PromoHeaderRec January() {
  PromoHeaderRec h{};
  PutText(h.number, sizeof h.number, "%10s", "");
  h.beginDate = 20250101;
  h.endDate = 20250131;
  h.productSelection = kPromoProductsByVendor;
  h.priceKind = kPromoKindPercent;
  h.amount = 10;
  h.allCustomers = 'Y';
  return h;
}

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Fill, typename Run>
void Sized(benchmark::State& state, Fill fill, Run run) {
  const int sizes[2] = {10000, 100000};
  Company companies[2];
  for (int i = 0; i < 2; ++i) {
    if (!companies[i].ok() || !fill(companies[i], sizes[i])) {
      state.SkipWithError("the company files could not be made");
      return;
    }
  }
  std::vector<double> seconds[2];
  for (auto _ : state) {
    for (int round = 0; round < g_rounds; ++round) {
      for (int i = 0; i < 2; ++i) {
        companies[i].MakeCurrent();
        const auto start = std::chrono::steady_clock::now();
        if (!run(companies[i], sizes[i])) {
          state.SkipWithError("the run failed");
          return;
        }
        seconds[i].push_back(Seconds(start));
      }
    }
  }
  state.counters["seconds_10k"] = Median(seconds[0]);
  state.counters["seconds_100k"] = Median(seconds[1]);
  state.counters["time_vs_10k"] = Median(seconds[1]) / Median(seconds[0]);
}

void BM_VendorFill(benchmark::State& state) {
  Sized(
      state, [](Company& c, int size) { return c.Products(size); },
      [](Company& c, int size) {
        std::vector<PromoLineRec> rows;
        return PromoLinesSelect(c.handles()[kPromoSlotProducts], January(), &rows) == 0 &&
               static_cast<int>(rows.size()) == size;
      });
}

void BM_OverlapCheck(benchmark::State& state) {
  Sized(
      state, [](Company& c, int size) { return c.Lines(size); },
      [](Company& c, int size) {
        std::vector<PromoLineRec> rows(kCheckedRows);
        const int products = size / kLinesAProduct;
        for (int r = 0; r < kCheckedRows; ++r)
          PutText(rows[r].product, sizeof rows[r].product, "P%07d", (r * 104729) % products);
        return PromoOverlapFind(c.handles(), January(), false, rows, {}) == -1;
      });
}

BENCHMARK(BM_VendorFill)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_OverlapCheck)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return benchutil::Main(argc, argv, &g_rounds); }
