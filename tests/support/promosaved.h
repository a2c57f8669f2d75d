// Promotions as the promotion screen keeps them: typed on it, or through the
// save and delete routines its F10 and F6 call, numbered from the company's
// counter.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "maint/promo/promo_grids.h"
#include "maint/promo/promo_screen.h"
#include "screens.h"

namespace promosaved {

// A header as the form holds it before the first save: its days, price kind
// and amount, the lowest price not forced, no product or customer selection.
inline PromoHeaderRec Header(int32_t begin, int32_t end, uint8_t kind, double amount, char allCustomers) {
  PromoHeaderRec h{};
  std::snprintf(h.number, sizeof h.number, "%s", PromoNumberKey("").c_str());
  h.beginDate = begin;
  h.endDate = end;
  h.productSelection = kPromoProductsNone;
  h.priceKind = kind;
  h.amount = amount;
  h.lowest = 'N';
  h.deleted = 'N';
  h.customerSelection = kPromoCustomersNone;
  h.allCustomers = allCustomers;
  return h;
}

// A product row of the grid: the code typed, its regular price, the amount
// and the promotional price the row shows.
struct Line {
  const char* product;
  double regular;
  double amount;
  double promo;
};

class Files {
 public:
  Files()
      : files_({kProductFile, kPromoHeaderFile, kPromoDetailFile, kFileGnrl, kAcctFile, kTaxFile, kVendorFile,
                kCustomerFile, kPromoCustomerFile}) {}
  const int16_t* data() const { return files_.data(); }

 private:
  company::OpenedFiles files_;
};

// A new promotion with its rows and customers saved: the number it took.
inline std::string Saved(PromoHeaderRec h, const std::vector<Line>& lines,
                         const std::vector<const char*>& customers = {}) {
  std::vector<PromoLineRec> rows;
  for (const Line& typed : lines) {
    PromoLineRec l{};
    l.line = static_cast<int16_t>(rows.size());
    ItemCodeForm(l.product, typed.product);
    l.beginDate = h.beginDate;
    l.endDate = h.endDate;
    l.priceKind = h.priceKind;
    l.regularPrice = typed.regular;
    l.amount = typed.amount;
    l.promoPrice = typed.promo;
    l.lowest = h.lowest;
    rows.push_back(l);
  }
  std::vector<PromoCustomerRec> list;
  for (const char* code : customers) {
    PromoCustomerRec c{};
    c.line = static_cast<int16_t>(list.size());
    CustVendCodeForm(c.customer, code);
    list.push_back(c);
  }
  Files files;
  EXPECT_EQ(PromoSave(files.data(), &h, false, rows, list, nullptr), 0);
  return h.number;
}

// The promotion deleted as F6 deletes it.
inline void Deleted(const std::string& number) {
  Files files;
  EXPECT_EQ(PromoDelete(files.data(), number.c_str(), nullptr), 0);
}

// A new promotion typed on its screen after Enter on its number: the
// header's and rows' keys, F10 included.
inline void Typed(const std::string& keys) {
  ScreenRecorder typed("Enter " + keys + " Esc");
  EditPromotionalPrice();
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
}

// Types a new promotion on the promotion screen: all of 2024, the
// products P9 to P9 at 10 percent off; then, watching the cursor, Enter
// through the lines up to "all customers", No, and C2 on the customers'
// list; F10 saves.
class PromoForC2 : public FormProbe {
 public:
  PromoForC2()
      : FormProbe("Enter \"01012024\" Enter \"12312024\" Enter \"P\" Enter \"P9\" Enter \"P9\" Enter \"For C2\" "
                  "Enter \"P\" Enter \"10\" Enter Enter") {}
  int32_t ReadKey() override {
    if (KeysLeft() == 0 && !done_) {
      TagForm* form = PkFormCurrent();
      if (form && form->currentSlot == 0 && PkFieldCurrent(form) == kPromoAllCustomersField) {
        Feed("\"N\" Enter Enter");
      } else if (form && form->currentSlot == 2) {
        Feed("\"C2\" Enter F10 Esc Esc");
        done_ = true;
      } else if (++enters_ > 20) {
        ADD_FAILURE() << "the cursor never reached the customers' list";
        Feed("Esc Esc Esc");
        done_ = true;
      } else {
        Feed("Enter");
      }
    }
    return FormProbe::ReadKey();
  }

 private:
  static constexpr int kPromoAllCustomersField = 16;
  bool done_ = false;
  int enters_ = 0;
};

}  // namespace promosaved
