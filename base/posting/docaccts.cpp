// Document totals and the rules by which a document's parts add to them.
#include "posting/docaccts.h"

#include <cmath>
#include <cstring>

#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

char OtherSide(char side) { return side == kGLSideDebit ? kGLSideCredit : kGLSideDebit; }

// A zeroed slot counts as empty, just like one marked kDocSideEmpty.
bool SideEmpty(char side) { return side == kDocSideEmpty || side == '\0'; }

// Interface accounts are 11-byte fields that need not end in a NUL.
void SetSlotAccount(TagLedgerDetail& slot, const char (&account)[11]) {
  // The length is the slot's own size less the byte kept for the NUL, so the account reads as a C
  // string even when the source field is full.
  std::memcpy(slot.account, account, sizeof slot.account - 1);
  slot.account[sizeof slot.account - 1] = '\0';
}

// The control side of a purchasing document goes to the offset slot when it
// pays against its own account.
int ControlSlot(bool offset) { return offset ? kDocSlotOffset : kDocSlotControl; }

}  // namespace

// Keeps each slot as one side and an amount that is not negative. A debit of 100 followed by a
// credit of 130 gives 100 - 130 = -30, which is stored as a credit of 30. Null totals or a slot
// out of range are ignored without a report.
void TotalAdd(DocAcctTotals* totals, char side, double amount, int slot) {
  if (!totals || slot < 0 || slot >= kDocTotalSlots) return;
  TagLedgerDetail& s = totals->slot[slot];
  // A debit of -20 is added as a credit of 20, so callers can pass corrections without choosing
  // the side themselves.
  if (amount < 0) {
    amount = -amount;
    side = OtherSide(side);
  }
  if (SideEmpty(s.side)) {
    s.side = side;
    s.amount = amount;
  } else if (s.side == side) {
    s.amount += amount;
  } else {
    s.amount -= amount;
    if (s.amount < 0) {
      s.side = OtherSide(s.side);
      s.amount = -s.amount;
    }
  }
  // A slot that balances out loses its side, so the next amount sets it afresh and no rounding
  // residue stays behind.
  if (PkIsZero(s.amount)) {
    s.side = kDocSideEmpty;
    s.amount = 0.0;
  }
}

// Without iface the accounts set earlier are kept and only sides and amounts are cleared, so the
// same totals can be added up again. With it everything is wiped first, and the offset, code and
// tax slots are left with a blank account.
void DocTotalsInit(DocAcctTotals* totals, const InterfacePref* iface, bool billing) {
  if (!totals) return;
  if (iface) {
    std::memset(totals, 0, sizeof *totals);
    SetSlotAccount(totals->slot[kDocSlotControl], iface->accounts[billing ? kIfaceReceivables : kIfacePayables]);
    SetSlotAccount(totals->slot[kDocSlotCash], iface->accounts[kIfaceCash]);
    SetSlotAccount(totals->slot[kDocSlotInventory], iface->accounts[kIfaceInventory]);
    SetSlotAccount(totals->slot[kDocSlotCostOfSales], iface->accounts[kIfaceCostOfSales]);
    SetSlotAccount(totals->slot[kDocSlotSales], iface->accounts[kIfaceSales]);
    SetSlotAccount(totals->slot[kDocSlotReturns], iface->accounts[kIfaceSalesReturns]);
    SetSlotAccount(totals->slot[kDocSlotFreight], iface->accounts[kIfaceFreight]);
  }
  for (auto& s : totals->slot) {
    s.side = kDocSideEmpty;
    s.amount = 0.0;
  }
}

bool DocUsesOffset(int kind, const TagBiPoHeader& header) {
  return (kind == kDocReceiving || kind == kDocPurchaseReturn) && header.onAccount == 'N';
}

// Debits and credits stay equal in each case. An invoice of 100 with cost 60 debits control 100
// and cost of sales 60, and credits inventory 60 and sales 100: 160 on both sides. The purchasing
// kinds ignore cost, and kinds without a case add nothing.
void DocTotalsProduct(DocAcctTotals* t, int kind, bool offset, double amount, double cost) {
  switch (kind) {
    case kDocReceiving:
      TotalAdd(t, kGLSideCredit, amount, ControlSlot(offset));
      TotalAdd(t, kGLSideDebit, amount, kDocSlotInventory);
      break;
    case kDocPurchaseReturn:
      TotalAdd(t, kGLSideDebit, amount, ControlSlot(offset));
      TotalAdd(t, kGLSideCredit, amount, kDocSlotInventory);
      break;
    case kDocInvoice:
      TotalAdd(t, kGLSideDebit, amount, kDocSlotControl);
      TotalAdd(t, kGLSideDebit, cost, kDocSlotCostOfSales);
      TotalAdd(t, kGLSideCredit, cost, kDocSlotInventory);
      TotalAdd(t, kGLSideCredit, amount, kDocSlotSales);
      break;
    case kDocSalesReturn:
      TotalAdd(t, kGLSideDebit, amount, kDocSlotReturns);
      TotalAdd(t, kGLSideDebit, cost, kDocSlotInventory);
      TotalAdd(t, kGLSideCredit, cost, kDocSlotCostOfSales);
      TotalAdd(t, kGLSideCredit, amount, kDocSlotControl);
      break;
    default:
      break;
  }
}

// Services touch no inventory or cost, and purchasing kinds add nothing here.
void DocTotalsService(DocAcctTotals* t, int kind, double amount) {
  if (kind == kDocInvoice) {
    TotalAdd(t, kGLSideDebit, amount, kDocSlotControl);
    TotalAdd(t, kGLSideCredit, amount, kDocSlotSales);
  } else if (kind == kDocSalesReturn) {
    TotalAdd(t, kGLSideDebit, amount, kDocSlotReturns);
    TotalAdd(t, kGLSideCredit, amount, kDocSlotControl);
  }
}

// All codes of a document share one slot, so codes of opposite sign net against each other.
void DocTotalsCode(DocAcctTotals* t, int kind, bool offset, double amount) {
  switch (kind) {
    case kDocReceiving:
      TotalAdd(t, kGLSideCredit, amount, ControlSlot(offset));
      TotalAdd(t, kGLSideDebit, amount, kDocSlotCodes);
      break;
    case kDocPurchaseReturn:
      TotalAdd(t, kGLSideDebit, amount, ControlSlot(offset));
      TotalAdd(t, kGLSideCredit, amount, kDocSlotCodes);
      break;
    case kDocInvoice:
      TotalAdd(t, kGLSideDebit, amount, kDocSlotControl);
      TotalAdd(t, kGLSideCredit, amount, kDocSlotCodes);
      break;
    case kDocSalesReturn:
      TotalAdd(t, kGLSideDebit, amount, kDocSlotCodes);
      TotalAdd(t, kGLSideCredit, amount, kDocSlotControl);
      break;
    default:
      break;
  }
}

void DocTotalsTax(DocAcctTotals* t, int kind, bool offset, double tax) {
  switch (kind) {
    case kDocReceiving:
      TotalAdd(t, kGLSideCredit, tax, ControlSlot(offset));
      TotalAdd(t, kGLSideDebit, tax, kDocSlotTax);
      break;
    case kDocPurchaseReturn:
      TotalAdd(t, kGLSideDebit, tax, ControlSlot(offset));
      TotalAdd(t, kGLSideCredit, tax, kDocSlotTax);
      break;
    case kDocInvoice:
      TotalAdd(t, kGLSideDebit, tax, kDocSlotControl);
      TotalAdd(t, kGLSideCredit, tax, kDocSlotTax);
      break;
    case kDocSalesReturn:
      TotalAdd(t, kGLSideDebit, tax, kDocSlotTax);
      TotalAdd(t, kGLSideCredit, tax, kDocSlotControl);
      break;
    default:
      break;
  }
}

// Payment works against the control side: a receiving of 80 credits it and 80 paid debits it,
// leaving that slot empty. The offset flag must be the one used for the document's other parts, or
// the two land in different slots. A negative paid reverses both halves.
void DocTotalsPaid(DocAcctTotals* t, int kind, bool offset, double paid) {
  if (PkIsZero(paid)) return;
  // A purchase order moves no money in the ledger: nothing of it is collected.
  if (kind == kDocPurchaseOrder) return;
  if (DocKindIsBilling(kind)) {
    TotalAdd(t, kGLSideDebit, paid, kDocSlotCash);
    TotalAdd(t, kGLSideCredit, paid, kDocSlotControl);
  } else {
    TotalAdd(t, kGLSideDebit, paid, ControlSlot(offset));
    TotalAdd(t, kGLSideCredit, paid, kDocSlotCash);
  }
}

// Only billing documents carry freight here, always against the control slot, since the offset
// slot belongs to purchasing.
void DocTotalsFreight(DocAcctTotals* t, int kind, double freight) {
  if (!DocKindIsBilling(kind) || PkIsZero(freight)) return;
  if (kind == kDocSalesReturn) {
    TotalAdd(t, kGLSideDebit, freight, kDocSlotFreight);
    TotalAdd(t, kGLSideCredit, freight, kDocSlotControl);
  } else {
    TotalAdd(t, kGLSideCredit, freight, kDocSlotFreight);
    TotalAdd(t, kGLSideDebit, freight, kDocSlotControl);
  }
}

double DocLineCost(int kind, uint8_t lineType, char costing, const TagProduct& product, double shipped) {
  if (!DocKindIsBilling(kind) || lineType == kLineNonInventory) return 0.0;
  double unit = costing == 'L' ? product.lastCost : costing == 'S' ? product.standardCost : product.averageCost;
  int16_t factor = product.buyFraction;
  // Costs are per purchase unit and shipped is in the units buyFraction counts: 24.00 / 12 * 5 =
  // 10.00. Rounding comes last, because 10.00 / 3 rounded first would make three pieces cost 9.99.
  return PkRound(PkDivide(unit, static_cast<double>(factor)) * shipped, 2);
}

// Packs the entries that have an account to the front of out, in their old order, and returns
// their number. For billing, out needs room for as many entries as tax.billing has; for
// purchasing, one is enough.
int TaxDistCompact(const TagTax& tax, bool billing, TaxDistEntry* out) {
  int n = 0;
  if (billing) {
    for (const TaxDistEntry& e : tax.billing) {
      // The account field may fill its whole width, so the blank test gets a copy with one more
      // byte for the NUL.
      char account[sizeof e.account + 1] = {};
      std::memcpy(account, e.account, sizeof e.account);
      if (!PkTextIsBlank(account)) out[n++] = e;
    }
  } else {
    char account[sizeof tax.purchase.account + 1] = {};
    std::memcpy(account, tax.purchase.account, sizeof tax.purchase.account);
    if (!PkTextIsBlank(account)) out[n++] = tax.purchase;
  }
  return n;
}
