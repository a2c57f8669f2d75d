// New document lines: from a product, from a billing or purchase code, an
// empty description line; and on invoices the item's messages put in as
// description or hidden lines right after the item's line.
#pragma once
#include <cstdint>

#include "docs/doc_price.h"
#include "records/bipocode_record.h"
#include "records/doc_record.h"
#include "records/product_record.h"

// The line of a product. oldCopy (may be null) receives the line as it was.
// interfaceType 'C': billing lines take department, else the product's.
// UnitCost is the cost the costing option names over the buy fraction (0
// for a non-inventory product); purchase orders order the reorder quantity
// in buying measures. price: the document's pricing (null: no price).
// Returns 0.
int DocLineFromProduct(PriceCtx* price, int kind, char interfaceType, const char* department,
                       const char* docNumber, int32_t receiptNumber, const TagBiPoHeader* header,
                       TagBiPoDetail* line, TagBiPoDetail* oldCopy, const TagProduct* product);
// An empty description line of the header's document. Returns 1.
int DocLineDescription(int kind, const TagBiPoHeader* header, TagBiPoDetail* line);
// The line of a billing or purchase code: "C " and the code, with the code's
// amount, taxes and description. Returns 1.
int DocLineFromCode(int kind, const char* docNumber, int32_t receiptNumber, const BiPoCodeRec* code,
                    TagBiPoDetail* line, TagBiPoDetail* oldCopy);
// The header's key (type, number, receipt number) and customer or vendor
// into the line. Returns 0.
int DocLineKeyFromHeader(const TagBiPoHeader* header, TagBiPoDetail* line);
// The record manager's position of the file's current record, 0 when there
// is none. Returns 0.
int FilePositionGet(uint32_t* position, int16_t handle);

// Invoices: the item's message lines (pop-ups left out; 'H' rows as hidden
// lines) inserted after line, the following lines moved up as needed, all
// or nothing. itemMsgs, msgCodes 0: ZORITMD, ZORMSGS opened for the call.
// *count receives the lines inserted. 0, or the status that stopped it
// (reported).
int DocItemMsgsInsert(int kind, int16_t itemMsgs, int16_t msgCodes, int16_t detail, int32_t* count,
                      const TagBiPoDetail* line, const TagBiPoHeader* header);
