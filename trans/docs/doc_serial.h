// The serial-number list of one line: what a document line or an inventory
// transaction writes into each movement it makes.
#pragma once
#include <cstdint>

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
