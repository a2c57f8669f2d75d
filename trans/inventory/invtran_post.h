// The save of an inventory transaction: the product's stock figures, the
// "IA" ledger entry posted to the accounts, and the transaction record (two
// records for a transfer), all in one record-manager transaction. A failure
// anywhere takes every write back and leaves the products, the ledger, the
// counters and the file as they were. No box waits for a key inside the
// transaction: refusals and record-manager reports are shown once it ended,
// and the serial-number list runs after the commit.
#pragma once
#include <cstdint>

#include "core/auditlog.h"
#include "records/interfacepref_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"

// The files of the command, by slot.
enum InvTranSlot : int {
  kInvTranSlotTrans = 0,  // ZORPRTD
  kInvTranSlotProducts,   // ZORPROD
  kInvTranSlotAccounts,   // ZORACCT
  kInvTranSlotServices,   // ZORSERV
  kInvTranSlotGLHeaders,  // ZORGLTH
  kInvTranSlotGLLines,    // ZORGLTD
  kInvTranSlotJournals,   // ZORGLJL
};

inline constexpr char kInvTranJournal[] = "IA";
inline constexpr int16_t kInvTranDebitLine = 1;
inline constexpr int16_t kInvTranCreditLine = 10000;
// "0System" option: an increase, or a transfer to a product, carries its
// cost into the product's last cost.
inline constexpr int kSysOptLastCostFromInventory = 20;

inline constexpr int kMsgInvTranShort = 347;          // less on hand than committed
inline constexpr int kMsgInvTranProductMissing = 9753;
inline constexpr int kMsgInvTranNotSaved = 9761;

// What a save works on. rec is the transaction as the screen holds it:
// quantity (single units) and amount positive, the type of the choice ('3'
// for a transfer). loaded is the record as read from the file (zeros for a
// new one); toCode the receiving product of a transfer.
struct InvTranWork {
  const int16_t* handles = nullptr;  // by InvTranSlot
  const InterfacePref* iface = nullptr;
  AuditLog* audit = nullptr;
  ProdTranRec rec{};
  ProdTranRec loaded{};
  char toCode[kItemCodeSize] = {};
  bool isNew = true;
};

// What a save stored: one record, or the giving and receiving side of a
// transfer, as on file.
struct InvTranStored {
  ProdTranRec records[2]{};
  int count = 0;
};

// Quantity written in the fraction form of the buy fraction and read back
// as a number: 38 units of 12 read "3.02" and give 3.02.
double InvTranQtyAsTyped(double quantity, int16_t buyFraction);

// Average cost per buying measure: value / (on hand / fraction), each
// division by 0 giving 0, to 4 decimals.
double InvTranAverageCost(double value, double onHand, int16_t buyFraction);

// The plain save (types '1', '5', '7', '8') and the transfer ('3'). 0 when
// stored (*stored filled), else 32 with the reason shown and nothing changed.
int InvTranSavePlain(InvTranWork* work, InvTranStored* stored);
int InvTranSaveTransfer(InvTranWork* work, InvTranStored* stored);

// The serial numbers of each record stored, for a serialised product.
// True unless a product could not be read (reported).
bool InvTranSerials(const InvTranWork& work, const InvTranStored& stored);
