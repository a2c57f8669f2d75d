// The lines of a stored document (a recurring invoice, a quote) copied onto
// a new invoice made without the document window: today's stock and prices
// applied to each quantity line, the header's totals following. Runs inside
// the caller's record-manager transaction; the caller aborts on a failure.
#pragma once
#include <cstdint>
#include <functional>

#include "docs/doc_price.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/taxcode_record.h"

struct GenLinesFiles {
  int16_t sourceLines = 0;  // the source's line file
  int16_t lines = 0;        // ZORINDT
  int16_t products = 0;
  int16_t services = 0;
};

struct GenLinesSource {
  int kind = 0;                       // of the source document
  int lineFile = 0;                   // its line file's data-file number, named in error boxes
  const TagBiPoHeader* header = nullptr;
};

struct GenLinesOptions {
  char interfaceType = 0;      // 'C' departments from the customer, 'I' from the item, else blank
  bool serviceLayout = false;  // nothing is ordered or back-ordered
  int itemMissingMsg = 0;      // a quantity line's item not on file
  // Under the service layout, told each line whose back order is dropped.
  std::function<void(const TagBiPoDetail&)> backOrderDropped;
};

inline constexpr int kGenLinesCopied = 1;
inline constexpr int kGenLinesNone = 0;     // the source has no line (nothing shown)
inline constexpr int kGenLinesFailed = -1;  // reported

// Copies the source's lines onto the invoice *h of customer, numbered from
// 5 up by 1, taxed at the tax record's billing rate. The item's retail price
// is the source line's unit price and no serial numbers are asked, for the
// pricing only: the stored product keeps its own.
int GenLinesCopy(const GenLinesFiles& files, const GenLinesSource& source, const GenLinesOptions& options,
                 const TagCustVend& customer, const TagTax& tax, PriceCtx* price, TagBiPoHeader* h);
