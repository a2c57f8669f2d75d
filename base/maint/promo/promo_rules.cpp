/*
 * Turns a promotion's header and grid rows into stored details, and tests two promotions for
 * overlap. For a save, PromoLinesForSave and PromoCustomersForSave number the rows, and the two
 * store functions rely on that numbering to find what to discard. Nothing is shown to the user
 * here; a failed store comes back as a status for the caller to handle.
 */
#include "maint/promo/promo_rules.h"

#include <algorithm>
#include <cstring>

#include "core/transnumber.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"

// At 19.99, 15 percent takes off 2.9985 and leaves 16.9915; a flat 25 off 20 gives -5, which is
// raised to 0. Other kinds keep the regular price, rounded.
double PromoPriceCompute(uint8_t kind, double regularPrice, double amount) {
  double price = regularPrice;
  if (kind == kPromoKindFlat) price = regularPrice - amount;
  if (kind == kPromoKindPercent) price = regularPrice - regularPrice * amount / 100.0;
  price = PkRound(price, 4);
  return price < 0 ? 0 : price;
}

void PromoLineGenerate(const PromoHeaderRec& header, const TagProduct& product, PromoLineRec* line) {
  *line = PromoLineRec{};
  std::memcpy(line->number, header.number, sizeof line->number);
  std::memcpy(line->product, product.code, sizeof line->product);
  // A code that fills the whole field brings no terminator with it, so the last byte is forced to
  // end the string.
  line->product[sizeof line->product - 1] = 0;
  line->beginDate = header.beginDate;
  line->endDate = header.endDate;
  line->priceKind = header.priceKind;
  line->lowest = header.lowest;
  line->regularPrice = product.salesPrice;
  line->amount = header.priceKind == kPromoKindPrice ? 0 : header.amount;
  line->promoPrice = PromoPriceCompute(line->priceKind, line->regularPrice, line->amount);
}

namespace {

constexpr int kNotFound = 4;
constexpr int kEndOfFile = 9;

bool Blank(const char* text, size_t width) {
  // Stops at the terminator or the width, so an empty code and one of spaces are both blank.
  for (size_t i = 0; i < width && text[i]; ++i)
    if (text[i] != ' ') return false;
  return true;
}

// Both detail records start with the number and the line number, so key 0
// is the same 13 bytes for each.
template <typename Rec>
std::vector<Rec> Numbered(const PromoHeaderRec& header, const std::vector<Rec>& rows, const char* (*code)(const Rec&),
                          size_t width) {
  std::vector<Rec> out;
  for (const Rec& row : rows) {
    if (Blank(code(row), width)) continue;
    Rec r = row;
    std::memcpy(r.number, header.number, sizeof r.number);
    r.line = static_cast<int16_t>(out.size());
    out.push_back(r);
  }
  return out;
}

template <typename Rec>
int Store(int16_t handle, const char* number, const std::vector<Rec>& records, const PromoStoreProgress& progress) {
  long written = 0, discarded = 0;
  for (const Rec& rec : records) {
    if (progress.written) progress.written(++written);
    uint8_t key[13] = {};
    std::memcpy(key, rec.number, 11);
    std::memcpy(key + 11, &rec.line, 2);
    Rec stored{};
    int st = NxRead(nx::kOpGetEqual, handle, key, &stored, sizeof stored);
    if (st == 0) {
      // Compares the whole record byte by byte; an exact match needs no write.
      if (std::memcmp(&stored, &rec, sizeof rec) == 0) continue;
      Rec copy = rec;
      st = NxWrite(nx::kOpUpdate, handle, key, &copy, sizeof copy);
    } else if (st == kNotFound) {
      Rec copy = rec;
      st = NxWrite(nx::kOpInsert, handle, key, &copy, sizeof copy);
    }
    if (st != 0) return st;
  }
  // The discarded details: everything of this number from the new count on.
  for (;;) {
    uint8_t key[13] = {};
    std::memcpy(key, number, 11);
    const int16_t count = static_cast<int16_t>(records.size());
    std::memcpy(key + 11, &count, 2);
    Rec stored{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &stored, sizeof stored);
    if (st == kEndOfFile || st == kNotFound) return 0;
    if (st != 0) return st;
    // The search can land on another promotion's record, which must not be deleted.
    if (std::memcmp(stored.number, number, 11) != 0) return 0;
    if (progress.discarded) progress.discarded(++discarded);
    st = NxWrite(nx::kOpDelete, handle, key, &stored, sizeof stored);
    if (st != 0) return st;
  }
}

}  // namespace

std::vector<PromoLineRec> PromoLinesForSave(const PromoHeaderRec& header, const std::vector<PromoLineRec>& rows) {
  std::vector<PromoLineRec> out =
      Numbered<PromoLineRec>(header, rows, [](const PromoLineRec& r) -> const char* { return r.product; },
                             sizeof(PromoLineRec::product));
  // Header values replace the rows' own, but amounts and prices stay as the grid has them; nothing
  // is recomputed here.
  for (PromoLineRec& line : out) {
    line.beginDate = header.beginDate;
    line.endDate = header.endDate;
    line.priceKind = header.priceKind;
    line.lowest = header.lowest;
  }
  return out;
}

std::vector<PromoCustomerRec> PromoCustomersForSave(const PromoHeaderRec& header,
                                                    const std::vector<PromoCustomerRec>& rows) {
  return Numbered<PromoCustomerRec>(header, rows, [](const PromoCustomerRec& r) -> const char* { return r.customer; },
                                    sizeof(PromoCustomerRec::customer));
}

// The number has to be the one inside the lines: writing goes by each record's own, discarding by
// this one, read as 11 bytes.
int PromoLinesStore(int16_t handle, const char* number, const std::vector<PromoLineRec>& lines,
                    const PromoStoreProgress& progress) {
  return Store(handle, number, lines, progress);
}

int PromoCustomersStore(int16_t handle, const char* number, const std::vector<PromoCustomerRec>& customers,
                        const PromoStoreProgress& progress) {
  return Store(handle, number, customers, progress);
}

bool PromoOverlaps(const PromoCoverage& a, const PromoCoverage& b) {
  // Both end days count: a period ending on day 120 meets one beginning on 120, but not one
  // beginning on 121.
  if (a.endDate < b.beginDate || b.endDate < a.beginDate) return false;
  auto shares = [](const std::vector<std::string>& x, const std::vector<std::string>& y) {
    return std::any_of(x.begin(), x.end(),
                       [&](const std::string& v) { return std::find(y.begin(), y.end(), v) != y.end(); });
  };
  if (!shares(a.products, b.products)) return false;
  // Decided before the lists are compared, because a promotion for every customer overlaps even
  // one whose list is empty.
  if (PromoForAllCustomers(a.allCustomers) || PromoForAllCustomers(b.allCustomers)) return true;
  return shares(a.customers, b.customers);
}

bool PromoNumberNext(char number[11]) { return TransInfoCounterNext(kPromoCounter, 0, 1, number); }
