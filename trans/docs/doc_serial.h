// The serial-number list of one line: what a document line or an inventory
// transaction writes into each movement it makes.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "records/serial_record.h"

// Who opens the list: a document line or an inventory transaction.
inline constexpr int kSerialSourceDocument = 230;
inline constexpr int kSerialSourceInventory = 205;

// The movement a row makes: documents by kind and the sign of the quantity
// shipped, inventory transactions by their type letter alone; 0 for kinds
// that move no stock.
constexpr char SerialMoveLetter(int source, int kindOrType, double qtyShipped) {
  if (source == kSerialSourceInventory) {
    if (kindOrType == '1' || kindOrType == '2') return kSerialMoveIn;
    if (kindOrType == '5' || kindOrType == '6') return kSerialMoveOut;
    return 0;
  }
  const bool incoming = kindOrType == 2 || kindOrType == 5;  // receiving, sales return
  const bool outgoing = kindOrType == 3 || kindOrType == 4;  // purchase return, invoice
  if (!incoming && !outgoing) return 0;
  return (qtyShipped >= 0) == incoming ? kSerialMoveIn : kSerialMoveOut;
}

// 'P' purchasing and 'B' billing documents, 'I' and 'O' inventory in and out.
constexpr char SerialSourceLetter(int source, int kindOrType) {
  if (source == kSerialSourceInventory) return kindOrType == '1' || kindOrType == '2' ? 'I' : 'O';
  return kindOrType <= 3 ? 'P' : 'B';
}

// Rows the list shows: the quantity, whole, from 2 to 10.
constexpr int SerialListRows(double quantity) {
  const double q = quantity < 0 ? -quantity : quantity;
  if (q >= 10) return 10;
  const int n = static_cast<int>(q);
  return n < 2 ? 2 : n;
}

struct TagBiPoDetail;
struct TagBiPoHeader;
struct ProdTranRec;

// The serial-number list of one line: each row one serial number, written
// (movement and serial record together) as the cursor leaves it. line is
// the document line (its SerialLink read and written; for inventory a blank
// buffer); header the document's (unused for inventory); inventory the
// inventory transaction (read for kSerialSourceInventory only). kind is the
// document kind, or the inventory type letter. The product and service
// handles are the caller's: never closed, their position and key path kept.
// 1 when the list ran, 0 when it could not start.
int SerialNumEntry(TagBiPoDetail* line, const TagBiPoHeader* header, const ProdTranRec* inventory, int source,
                   int kind, int16_t productHandle, int16_t serviceHandle);

// A new link number: the highest in ZORSNDT + 1 (1 when empty), the handle's
// key path and position kept. 0 or the failing status (reported).
int SerialNumNewLink(int16_t moves, int32_t* link);

// The letter of serial numbers F5 offers: 'N' (not in stock) for incoming
// movements, 'Y' for outgoing, 'L' (every number) otherwise.
constexpr char SerialLookupStatus(int source, int kindOrType) {
  if (source == kSerialSourceInventory) {
    if (kindOrType == '1' || kindOrType == '2') return 'N';
    if (kindOrType == '5' || kindOrType == '6') return 'Y';
    return 'L';
  }
  if (kindOrType == 2 || kindOrType == 5) return 'N';
  if (kindOrType == 3 || kindOrType == 4) return 'Y';
  return 'L';
}

// The serial list's field tables: the one hidden field of its frame and the
// three of each row.
const FieldBindings& SerialEntryFieldTable();
