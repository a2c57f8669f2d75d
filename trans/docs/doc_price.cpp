/*
 * Works out a document line's unit price in stages: a base price from the product, then the
 * customer's price-break rule, then a promotion dated for the document. UnitPriceCompute drives
 * the stages and calls PriceBreakApply and PromoPrice, while PriceRound finishes percentage
 * discounts. The stages share a PriceCtx, which PriceCtxInit must set up before
 * PriceCtxSetCustomer, because it resets the column and level that the customer call fills in. The
 * promotion files are opened through that context on the first lookup and reused afterwards.
 */
#include "docs/doc_price.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/util.h"
#include "records/promo_record.h"

namespace {

// The field may fill its whole width with no terminator, so the scan is bounded by size. An
// all-space code comes back empty, which UnitPriceCompute takes as no rule.
std::string_view CodeText(const char* text, size_t size) {
  std::string_view s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool ListedOnly(char flag) { return flag == 'N' || flag == 'n' || flag == 0; }

// The nickel letter gets two decimals here because PriceRound first needs whole cents and then
// does the nickel step itself.
int RoundingDecimals(char letter) {
  switch (letter) {
    case kRoundNone: return 4;
    case kRoundPenny:
    case kRoundNickel: return 2;
    case kRoundDime: return 1;
    default: return 0;
  }
}

// Whole cents to the nickel by the cents digit: 0 to 2 down to the dime,
// 3 to 7 to the nickel, 8 and 9 up to the next dime.
long long NickelCents(long long cents) {
  // Expects cents of zero or more, as PriceRound passes them. 123 has digit 3 and gives 120 + 5 =
  // 125, while 198 has digit 8 and gives 190 + 10 = 200.
  const long long digit = cents % 10;
  const long long dime = cents - digit;
  if (digit <= 2) return dime;
  if (digit <= 7) return dime + 5;
  return dime + 10;
}

bool PromoFilesOpen(PriceCtx* ctx) {
  // Opened in this order, each reported as its own open failure.
  for (auto [file, number] : {std::pair{&ctx->promoDetails, kPromoDetailFile},
                              std::pair{&ctx->promoCustomers, kPromoCustomerFile},
                              std::pair{&ctx->promoHeaders, kPromoHeaderFile}}) {
    // Files already open are skipped, so after a failed open the next call tries just those still
    // closed.
    if (!file->IsOpen() && file->Open(number, nx::kModeNormal, OpenReport::kAll) != 0) return false;
  }
  return true;
}

// Whether the promotion of the detail applies to the header's customer; a
// failed read says no.
bool PromoCovers(PriceCtx* ctx, const PromoLineRec& detail, const TagBiPoHeader& header) {
  PromoHeaderRec promo{};
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, detail.number, sizeof detail.number);
  if (NxRead(nx::kOpGetEqual, ctx->promoHeaders.get(), key, &promo, sizeof promo) != 0) return false;
  // A removed promotion keeps its header but prices nothing.
  if (promo.deleted == 'Y' || promo.deleted == 'y') return false;
  // With the flag at anything but N, n or 0 the promotion holds for every customer and the
  // customer file is not read.
  if (!ListedOnly(promo.allCustomers)) return true;
  NxSetDefaults(ctx->promoCustomers.get(), kPromoCustomerKeyCustomer, -1);
  char ckey[nx::kMaxKeyLength] = {};
  std::memcpy(ckey, detail.number, sizeof detail.number);
  // The customer key is the promotion number directly followed by the customer code, so finding a
  // record is itself the answer.
  std::memcpy(ckey + sizeof detail.number, header.custVendCode, sizeof header.custVendCode);
  PromoCustomerRec customer{};
  return NxRead(nx::kOpGetEqual, ctx->promoCustomers.get(), ckey, &customer, sizeof customer) == 0;
}

}  // namespace

void PriceCtxInit(PriceCtx* ctx, int kind, int16_t taxHandle, int16_t priceBreakHandle) {
  ctx->promoDetails.Close();
  ctx->promoCustomers.Close();
  ctx->promoHeaders.Close();
  ctx->level = 'N';
  ctx->column = 'R';
  ctx->kind = kind;
  ctx->taxHandle = taxHandle;
  ctx->priceBreakHandle = priceBreakHandle;
}

void PriceCtxSetCustomer(PriceCtx* ctx, char priceColumn, char priceLevel) {
  ctx->column = priceColumn == 0 || priceColumn == 'R' || priceColumn == 'r' ? 'R' : 'W';
  // Kinds below kDocInvoice keep the level 'N' set by PriceCtxInit, so no price-break code is
  // looked up for them.
  if (ctx->kind >= kDocInvoice) ctx->level = priceLevel;
}

double PriceRound(const PriceBreakRec* rule, double price) {
  const int decimals = RoundingDecimals(rule->rounding);
  const double rounded = PkRound(price, decimals);
  if (rule->rounding != kRoundNickel) return rounded;
  // On whole cents: a formatted fraction would round its last digit once more.
  const long long cents = std::llround(std::fabs(rounded) * 100.0);
  // The step works on the absolute value and the sign is put back after it: -1.23 becomes 123,
  // then 125, then -1.25.
  const double nickel = static_cast<double>(NickelCents(cents)) / 100.0;
  return rounded < 0 ? -nickel : nickel;
}

double PriceBreakApply(const PriceBreakRec* rule, double basePrice, double quantity) {
  double percent = 0;
  switch (rule->kind) {
    case kBreakFlat: return rule->amount;
    // Flat and amount-off prices return without passing through PriceRound.
    case kBreakDollar: return basePrice - rule->amount < 0 ? 0 : basePrice - rule->amount;
    case kBreakPercent: percent = rule->amount; break;
    default: {
      const int32_t first = rule->levels[0].quantity;
      // The first level is the gate: when it is empty or not reached, the later levels are not
      // looked at.
      if (first == 0 || quantity < first) break;
      // Scanned from the last slot down, so the levels are expected in rising order. With 10 at 5%
      // and 50 at 8%, quantity 60 takes 8%, and a base of 20.00 becomes 18.40.
      for (int i = kPriceBreakLevels - 1; i >= 0; --i) {
        const PriceBreakLevel& level = rule->levels[i];
        if (level.quantity != 0 && level.quantity <= quantity) {
          percent = level.value;
          break;
        }
      }
    }
  }
  if (percent == 0) return basePrice;
  return PriceRound(rule, basePrice - basePrice * percent / 100.0);
}

double PromoPrice(PriceCtx* ctx, const TagBiPoDetail* line, const TagBiPoHeader* header, double price, char* rule) {
  *rule = 0;
  if (!PromoFilesOpen(ctx)) return price;
  const int16_t details = ctx->promoDetails.get();
  NxSetDefaults(details, kPromoLineKeyProduct, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, line->ItemCode, sizeof line->ItemCode);
  PromoLineRec detail{};
  int st = NxRead(nx::kOpGetEqual, details, key, &detail, sizeof detail);
  // Reading on by key runs into the next product's details, so the item code is compared again on
  // each turn.
  while (st == 0 && std::memcmp(detail.product, line->ItemCode, sizeof detail.product) == 0) {
    // Both end dates belong to the promotion.
    if (header->docDate >= detail.beginDate && header->docDate <= detail.endDate) {
      if (!PromoCovers(ctx, detail, *header)) break;
      *rule = detail.lowest;
      return detail.promoPrice;
    }
    st = NxRead(nx::kOpGetNext, details, key, &detail, sizeof detail);
  }
  return price;
}

double UnitPriceCompute(PriceCtx* ctx, const TagProduct* product, const TagBiPoHeader* header,
                        const TagBiPoDetail* line, double currentPrice, double quantity, int fraction,
                        bool newLine) {
  const double base = DocKindIsPurchase(ctx->kind) ? product->lastCost
                      : ctx->column == 'R'         ? product->salesPrice
                                                   : product->wholesalePrice;
  double price = newLine ? base : currentPrice;
  // These kinds take no price break and no promotion.
  if (ctx->kind == kDocPurchaseOrder || ctx->kind == kDocReceiving || ctx->kind == kDocSalesReturn) return price;

  if (ctx->level >= 'A' && ctx->level <= 'F') {
    // Level 'A' is index 0 and 'F' is index 5; the range check above keeps the index inside the
    // six codes.
    const char* code = product->priceBreakCodes[ctx->level - 'A'];
    const std::string_view text = CodeText(code, sizeof product->priceBreakCodes[0]);
    if (!text.empty()) {
      PriceBreakRec rec{};
      const int st = CodeRead(ctx->priceBreakHandle, text, sizeof rec.code - 1, &rec, sizeof rec);
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpGetEqual, kPriceBreakFile, 0);
        return currentPrice;
      }
      // Quantity rules are worked out again from the base price on every call, since the quantity
      // may have changed. The other rules apply just to a new line, so an existing line keeps its
      // current price. Rounding the quantity to four decimals keeps a division remainder from
      // missing a level.
      if (rec.kind != kBreakFlat && rec.kind != kBreakDollar && rec.kind != kBreakPercent)
        price = PriceBreakApply(&rec, base, PkRound(quantity / ProductFraction(static_cast<int16_t>(fraction)), 4));
      else if (newLine)
        price = PriceBreakApply(&rec, base, 0);
    }
  }

  char rule = 0;
  const double promo = PromoPrice(ctx, line, header, base, &rule);
  // With a break price of 9.00 and a promotion of 9.50, rule 'N' gives 9.50 and any other non-zero
  // rule leaves 9.00.
  if (rule == 'N') price = promo;
  else if (rule != 0 && promo < price) price = promo;
  return price;
}
