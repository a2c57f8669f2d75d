// What a document line does to its product's stock while it is entered:
// the item text resolved to a line kind, the ordered and shipped quantities
// applied to the product (purchase orders on order, receivings and returns
// on hand, invoices committed), the split of an invoice line into shipped
// and back-ordered by what is available, and the whole effect taken out
// again when a line or its document goes.
#pragma once
#include <cstdint>

#include "docs/doc_price.h"
#include "records/doc_record.h"
#include "records/product_record.h"

inline constexpr int kMsgShortStock = 347;        // not enough free stock of a normal product
inline constexpr int kMsgShipmentCut = 1305;      // shipped quantity cut to what is available
inline constexpr int kMsgItemNotFound = 1337;     // the item text names no product, service, code or message
inline constexpr int kMsgLineProductGone = 8611;  // a stored line's product is no longer on file

// Availability may end this far below zero before a normal product refuses.
inline constexpr double kStockTolerance = 0.001;

// The serial-number entry of a line: true when the numbers were taken (or
// none are needed), false when the user refused.
using DocSerialEntryFn = bool (*)(void* owner, const TagBiPoHeader* header, TagBiPoDetail* line, int kind);

// What the quantity routines use of the document session.
struct DocLineServices {
  PriceCtx* price = nullptr;               // null: unit prices are left alone
  DocSerialEntryFn serialEntry = nullptr;  // null: serial numbers are taken elsewhere
  void* serialOwner = nullptr;
};

// The document's product and service handles the serial-number entry reads
// through (the owner of DocLineSerialEntry).
struct DocSerialHandles {
  int16_t products = 0;
  int16_t services = 0;
};
// The serial-number entry of a document line: owner is a DocSerialHandles.
// false when the list could not run, or when it was left with no serial
// number on a line that moves stock.
bool DocLineSerialEntry(void* owner, const TagBiPoHeader* header, TagBiPoDetail* line, int kind);

// The records an item text may name beside a product or service.
struct DocLineItemTargets {
  int16_t products = 0;
  int16_t services = 0;
  int16_t codes = 0;     // the document's code file
  int16_t messages = 0;  // ZORMSGS
};

// The line kind the item text names (1 to 8), the product (or the service in
// product form) in *item, a code line's record in *codeRecord and a message
// line's in *msgRecord; 0 after message 1337 or a reported failure. Mode 'V'
// finds products by the vendor's product code only, 'Y' by their own code
// only. Stock products of every kind but recurring invoices are read under a
// no-wait lock.
int DocLineItemResolve(const DocLineItemTargets& files, int kind, const char* text, TagProduct* item,
                       void* codeRecord, void* msgRecord, char mode);

// A changed ordered quantity applied to the product (in memory; the caller
// writes it). false when refused: message shown, line and product as they
// were.
bool DocLineApplyQty(const DocLineServices& services, bool existingLine, int kind, TagProduct* product,
                     TagBiPoDetail* line, const TagBiPoDetail* oldLine, const TagBiPoHeader* header);
// A changed shipped (received) quantity applied to the product and, on a
// receiving made from an order, to the order line (both in memory). false
// when refused.
bool DocLineApplyShipped(const DocLineServices& services, int kind, TagProduct* product, TagBiPoDetail* line,
                         const TagBiPoDetail* oldLine, TagBiPoDetail* orderLine, const TagBiPoHeader* header);

// Takes the line's (or the replacement's) whole effect out of its product or
// service and clears its amounts out of the header's totals. The product and
// the purchase-order line are written inside one record-manager transaction
// (joining the caller's); *reported is set to 1 when the product carries
// dependent kit lines. true when taken out (or there was nothing to take).
bool DocLineStockUndo(int kind, int16_t services, int16_t products, int yearSlot, int* reported,
                      TagBiPoHeader* header, TagBiPoDetail* line, TagBiPoDetail* replacement);
// The line's stock effect taken out of the product in memory. orderLine:
// the purchase-order line a receiving line received against, as it stands
// after the receipt was taken off it (null: none).
void DocLineStockEffectRemove(int kind, int yearSlot, TagProduct* product, const TagBiPoDetail* line,
                              const TagBiPoDetail* orderLine);
// Zeroes the line's quantities, price, costs and amounts (not its discount
// percent) and takes the difference out of the header's totals.
void DocLineAmountsClear(TagBiPoHeader* header, TagBiPoDetail* line);
// Whether the digits after the point of a quantity typed form a number
// below the fraction (true without a point).
bool FractionDigitsValid(int fraction, const char* quantityText);
// Costs and stock figures that are zero to the cent are stored as 0.
void ProductStockNormalise(TagProduct* product);
// Whether a normal product (type 1, or 0) would be left with less on hand
// than is committed, beyond the tolerance.
bool ProductStockShort(const TagProduct& product, double onHandAfter);
// Stock value per buying measure, to 4 decimals; 0 when nothing is on hand.
double ProductAverageCost(const TagProduct& product);
