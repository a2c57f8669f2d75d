// The component lines of kits on billing documents: one description line
// per component after the kit's line, from the product's bill of materials
// or from the assembly transaction that built the kit on the fly, and their
// removal. Only the billing kinds carry them.
#pragma once
#include <cstdint>
#include <string>

#include "records/doc_record.h"

// The component text, 40 characters: the description cut after its 23rd
// character, " Qty " and the quantity in the fraction form of unitsPerMeasure
// right-aligned in 12.
std::string DocKitComponentText(const char* description, double quantity, int unitsPerMeasure);

// One line per bill-of-materials component of the kit line's product: the
// component quantity times the kit line's shipped quantity. products,
// services and detail are the caller's open ZORPROD, ZORSERV and detail
// file; the product and detail files are left where they were. *count
// receives the lines inserted. 1 (nothing done) on kinds without kits; 0;
// kMsgLineNumbersUsedUp (shown); or a record-manager status (reported).
// Moved lines and components land together or not at all.
int DocInsertKitLines(int kind, int16_t products, int16_t services, int16_t detail, int32_t* count,
                      const TagBiPoDetail* kitLine, const TagBiPoHeader* header);
// The same from the lines of assembly transaction tranNumber: each line's
// Needed over the transaction's Quantity / BuyFraction (a fraction of 0
// counted as 1), times the kit line's shipped quantity.
int DocInsertAssmTranLines(int kind, int16_t products, int16_t services, int16_t detail, int32_t* count,
                           const char* tranNumber, const TagBiPoDetail* kitLine, const TagBiPoHeader* header);
// Deletes the description and hidden lines right after the kit line, up to
// the first other line, together; the detail file is left where it was
// (also when that line was one of those deleted). 0 (also on kinds without
// kits) or the failing status (reported).
int DocDeleteKitLines(int kind, int16_t detail, const TagBiPoDetail* kitLine);
