// The document totals of the on-line ledger updater: ten accumulating lines
// that collect a billing or purchasing document's amounts by role, and the
// rules by which each part of a document adds to them. The summary lines of
// a document's GL transaction are made from these slots.
#pragma once
#include <cstdint>

#include "posting/ledger/basegl.h"
#include "records/doc_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"

// Roles of the ten slots.
enum DocTotalSlot : int {
  kDocSlotControl = 0,      // receivables (billing) or payables (purchasing)
  kDocSlotCash = 1,         // money received or paid with the document
  kDocSlotInventory = 2,
  kDocSlotCostOfSales = 3,
  kDocSlotReturns = 4,      // sales returns
  kDocSlotTax = 5,          // collected only: the tax lines are written apart
  kDocSlotSales = 6,
  kDocSlotCodes = 7,        // collected only: code lines are written per line
  kDocSlotFreight = 8,
  kDocSlotOffset = 9,       // the document's own payables account
};

// The empty side of a slot.
inline constexpr char kDocSideEmpty = ' ';

// Adds amount on side to a slot: a negative amount goes to the other side,
// the other side subtracts, and a slot that comes to zero is empty again.
void TotalAdd(DocAcctTotals* totals, char side, double amount, int slot);
// Clears every slot and sets the accounts of the control, cash, inventory,
// cost-of-sales, returns, sales and freight slots from the interface record
// (billing documents take the receivables account for the control slot,
// purchasing ones the payables account). Without the record only the sides
// and amounts are emptied.
void DocTotalsInit(DocAcctTotals* totals, const InterfacePref* iface, bool billing);

// Kinds 2 and 3 whose payables go to the document's own account.
bool DocUsesOffset(int kind, const TagBiPoHeader& header);

// What the parts of a document add (kinds 2 to 5; other kinds add nothing).
// L is the line amount, C the line cost.
void DocTotalsProduct(DocAcctTotals* totals, int kind, bool offset, double amount, double cost);
void DocTotalsService(DocAcctTotals* totals, int kind, double amount);
void DocTotalsCode(DocAcctTotals* totals, int kind, bool offset, double amount);
void DocTotalsTax(DocAcctTotals* totals, int kind, bool offset, double tax);
void DocTotalsPaid(DocAcctTotals* totals, int kind, bool offset, double paid);
void DocTotalsFreight(DocAcctTotals* totals, int kind, double freight);

// Cost of a product line under the costing method ('L' last, 'S' standard,
// any other letter average): the unit cost over the units factor, times the
// quantity shipped, rounded to cents. 0 for purchasing kinds and
// non-inventory lines.
double DocLineCost(int kind, uint8_t lineType, char costing, const TagProduct& product, double shipped);

// The tax distribution a document uses, in order: the non-blank billing
// entries for billing kinds, else the purchasing entry when not blank.
// Returns the count (0 to 8).
int TaxDistCompact(const TagTax& tax, bool billing, TaxDistEntry* out);
