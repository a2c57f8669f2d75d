// The rules a promotion is saved by: the promotional price of a line, the
// numbering of lines and customers, the header's fields copied into every
// line, storing the details with the discarded ones removed, and whether two
// promotions overlap.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/product_record.h"
#include "records/promo_record.h"

// The promotional price of a line: Price keeps the regular price, Flat takes
// the amount off, Percent the percentage; rounded to 4 decimals, never
// below 0.
double PromoPriceCompute(uint8_t kind, double regularPrice, double amount);

// A line made from a product by the header's selection: the regular price is
// the product's selling price, the amount the header's (0 for Price).
void PromoLineGenerate(const PromoHeaderRec& header, const TagProduct& product, PromoLineRec* line);

// The rows of a grid as they will be stored: rows with an empty product (or
// customer) code dropped, the rest numbered 0, 1, ... in order under the
// header's number; lines also take the header's dates, kind and Lowest flag.
std::vector<PromoLineRec> PromoLinesForSave(const PromoHeaderRec& header, const std::vector<PromoLineRec>& rows);
std::vector<PromoCustomerRec> PromoCustomersForSave(const PromoHeaderRec& header,
                                                    const std::vector<PromoCustomerRec>& rows);

// Writes numbered details over the stored ones of the same promotion: a
// stored record that differs is updated, a missing one inserted, and those
// numbered at or past the new count deleted. Handles on ZORPPDD and ZORPPCU
// with key 0 free to use. Nothing is shown (the caller may be inside a
// transaction); the first failing status is returned. written and
// discarded, when set, hear the count of records written (from 1) and of
// discarded ones deleted (from 1) as they go.
struct PromoStoreProgress {
  std::function<void(long)> written;
  std::function<void(long)> discarded;
};
int PromoLinesStore(int16_t handle, const char* number, const std::vector<PromoLineRec>& lines,
                    const PromoStoreProgress& progress = {});
int PromoCustomersStore(int16_t handle, const char* number, const std::vector<PromoCustomerRec>& customers,
                        const PromoStoreProgress& progress = {});

// What a promotion applies to: its products, its period (both days
// included) and either every customer or its list.
struct PromoCoverage {
  std::vector<std::string> products;
  int32_t beginDate = 0;
  int32_t endDate = 0;
  char allCustomers = 'N';
  std::vector<std::string> customers;
};

// Two promotions overlap when they share a product, their periods share a day
// and either is for every customer or their lists share a customer.
bool PromoOverlaps(const PromoCoverage& a, const PromoCoverage& b);

// The next transaction number (counter 19), right-aligned in 10 characters.
bool PromoNumberNext(char number[11]);
