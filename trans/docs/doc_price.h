// The unit price of a document line made from a product: the base price of
// the document (last cost on purchasing documents, else the customer's
// retail or wholesale column), the customer's price level with its
// price-break rule and rounding, and promotions valid on the document date.
#pragma once
#include <cstdint>

#include "core/filehandle.h"
#include "records/doc_record.h"
#include "records/pricebreak_record.h"
#include "records/product_record.h"

// What pricing needs to know of the document in entry. The document session
// owns one and fills it per document window; the promotion files are opened
// on first use and stay open for the context's life.
struct PriceCtx {
  char level = 'N';   // 'N' none, 'A' to 'F'
  char column = 'R';  // 'R' retail, 'W' wholesale
  int32_t kind = 0;
  int16_t taxHandle = 0;
  int16_t priceBreakHandle = 0;
  FileHandle promoDetails;
  FileHandle promoCustomers;
  FileHandle promoHeaders;
};

// Clears the context (closing the promotion files) for a document of kind:
// retail column, no price level.
void PriceCtxInit(PriceCtx* ctx, int kind, int16_t taxHandle, int16_t priceBreakHandle);
// The customer's price column (0, 'R' or 'r' retail, anything else
// wholesale) and price level; the level counts on billing kinds only.
void PriceCtxSetCustomer(PriceCtx* ctx, char priceColumn, char priceLevel);

// The unit price of the line. quantity is in stocking units, fraction the
// line's selling fraction. A new line starts from the base price, an
// existing one from currentPrice. A price-break code that cannot be read is
// reported and currentPrice returned.
double UnitPriceCompute(PriceCtx* ctx, const TagProduct* product, const TagBiPoHeader* header,
                        const TagBiPoDetail* line, double currentPrice, double quantity, int fraction,
                        bool newLine);
// The price after the rule: a flat price, an amount off (not below 0), or a
// percent off (the rule's own, or the highest quantity level reached),
// rounded by the rule.
double PriceBreakApply(const PriceBreakRec* rule, double basePrice, double quantity);
// The price rounded by the rule's letter: 'O' four decimals, 'P' cents, 'D'
// dimes, 'N' cents and then to the nickel, any other letter whole units.
double PriceRound(const PriceBreakRec* rule, double price);
// The promotional price of the line's item on the document date for the
// header's customer, or price when none applies; *rule receives the
// promotion's rule ('N' replaces the price, any other keeps the lower; 0
// when none). A promotion file that cannot be opened is reported and price
// returned.
double PromoPrice(PriceCtx* ctx, const TagBiPoDetail* line, const TagBiPoHeader* header, double price,
                  char* rule);
