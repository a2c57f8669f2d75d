/*
 * Writes an inventory transaction to the product, ledger and history files as one unit. Both saves
 * pass their writes as a lambda to InOneTransaction, which commits when they return 0 and aborts
 * on anything else; *refusal is set as well when the user is to see a particular message. The
 * writes work on copies of work->rec, so a refused entry stays on the screen as it was. Stock is
 * moved first with positive figures, StoredSigns then gives them the signs of the file, and the
 * ledger entry of a plain save and the record follow. InvTranSerials expects the records of a
 * finished save.
 */
#include "inventory/invtran_post.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "core/txnscope.h"
#include "docs/doc_serial.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/glpost.h"
#include "posting/ledger/journal.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"

namespace {

// Reads of a product another station holds before the save gives up.
constexpr int kLockedReads = 20;

// The source may fill its field with no terminating zero, so its length is bounded by inSize. The
// target is cleared first and its last byte stays 0; longer text is cut.
template <size_t N>
void TextCopy(char (&out)[N], const char* in, size_t inSize) {
  std::memset(out, 0, N);
  std::memcpy(out, in, std::min(N - 1, strnlen(in, inSize)));
}

int16_t H(const InvTranWork& w, InvTranSlot slot) { return w.handles[slot]; }

// The active product of code, read under a record lock that waits a little
// for another station's save. 0, or the status (a missing product is
// kKeyNotFound, reported by the caller).
int ProductLockedRead(int16_t handle, const char* code, TagProduct* out) {
  // Only the two lock statuses lead to another try; success and every other status leave the loop
  // at once. When the tries run out, the lock status itself is returned and the save fails with
  // it.
  CDbTblActiveProd table(handle);
  int st = nx::kOk;
  for (int i = 0; i < kLockedReads; ++i) {
    // The key is built anew on each pass, so no try depends on what the read before left in the
    // buffer.
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, CodeView(code, kItemCodeChars));
    st = table.Read(nx::kOpGetEqual + nx::kLockMultipleNoWait, key, out, sizeof *out);
    if (st != nx::kRecordLocked && st != nx::kFileLocked) break;
    NxRetryWait(1);
  }
  return st;
}

// A product read and updated in the save: a missing one is a refusal shown
// after the transaction, other failures are reported.
int ProductRead(const InvTranWork& w, const char* code, TagProduct* out, int* refusal) {
  // Either way the status is nonzero and the caller must return it, which aborts the transaction.
  // The missing product is only noted in *refusal here, since InOneTransaction shows that message
  // later.
  const int st = ProductLockedRead(H(w, kInvTranSlotProducts), code, out);
  if (st == nx::kKeyNotFound) *refusal = kMsgInvTranProductMissing;
  else if (st != nx::kOk) MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
  return st;
}

// No key is given: p must be the product last read on the products handle, or another product's
// record would be overwritten.
int ProductUpdate(const InvTranWork& w, TagProduct* p) {
  const int st = NxWrite(nx::kOpUpdate, H(w, kInvTranSlotProducts), nullptr, p, sizeof *p);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kProductFile, 0);
  return st;
}

// A type of 0 counts as a stock item too. For the other types InvTranApplyStock returns 0 without
// touching the product, and the ledger entry and record are still written.
bool KeepsStock(const TagProduct& p) {
  return p.productType == 0 || p.productType == kProdTypeNormal || p.productType == kProdTypeNegative;
}

// The product's copies in the record.
void ItemDefaults(ProdTranRec* r, const TagProduct& p) {
  // The department is copied as text, the other two byte for byte over the full width of the
  // record's fields.
  TextCopy(r->Department, p.departmentCode, sizeof p.departmentCode);
  std::memcpy(r->ProductLinkCode, p.masterItemCode, sizeof r->ProductLinkCode);
  std::memcpy(r->Warehouse, p.warehouseCode, sizeof r->Warehouse);
}

// The plain save's stock figures. The loaded copy (an existing record
// saved again) is taken back with its stored signs before the new movement
// goes on. 0, or the status / refusal.
int InvTranApplyStock(const InvTranWork& w, const ProdTranRec& r, TagProduct* p, int* refusal) {
  // Expects r with positive quantity and amount, so it must run before StoredSigns. It also fills
  // *p for a product that keeps no stock, because the caller takes the item defaults from it.
  if (int st = ProductRead(w, r.ProductCode, p, refusal)) return st;
  if (!KeepsStock(*p)) return 0;
  const double loadedQty = w.isNew ? 0 : PkRound(w.loaded.Quantity);
  const double loadedAmount = w.isNew ? 0 : PkRound(w.loaded.Amount);
  const double q = PkRound(r.Quantity);
  const double amount = PkRound(r.Amount);
  const double cost = PkRound(r.UnitCost);
  // Subtracting the loaded figures undoes them whatever their sign. With 10 on hand after a stored
  // decrease of -5, 10 - (-5) gives 15, and a corrected decrease of 8 then leaves 7.
  double onHand = PkRound(p->quantityOnHand) - loadedQty;
  double value = PkRound(p->inventoryValue) - loadedAmount;
  const bool decrease = ProdTranStoredNegative(r.TranType);
  if (decrease) {
    // Committed stock cannot be taken: with 10 on hand and 4 committed a decrease of 6 passes, one
    // of 7 is refused.
    if (onHand - q - PkRound(p->quantityCommitted) < 0) {
      *refusal = kMsgInvTranShort;
      // The returned number only has to be nonzero to abort the writes; the message shown comes
      // from *refusal.
      return kMsgInvTranShort;
    }
    onHand -= q;
    value -= amount;
    // A rest that is only floating-point residue is set to a true 0, so that the average cost does
    // not come from dividing by it.
    if (PkIsZero(onHand)) onHand = 0;
    if (PkIsZero(value)) value = 0;
  } else {
    onHand += q;
    value += amount;
  }
  p->quantityOnHand = onHand;
  p->inventoryValue = value;
  // A plain decrease takes stock out and leaves the average as it stands; the other types change
  // the value or add to it, so the average is worked out again.
  if (r.TranType != kProdTranDecreaseQty) p->averageCost = InvTranAverageCost(value, onHand, p->buyFraction);
  if (r.TranType == kProdTranIncreaseQty && SysPrefGetChar(kSysOptLastCostFromInventory) == 'Y') p->lastCost = cost;
  return ProductUpdate(w, p);
}

// The next number of counter 15 not yet on file, right-aligned; the
// counter moves past every number taken. 0, or the status.
int NumberReserve(const InvTranWork& w, char (&number)[sizeof(ProdTranRec::TranNumber)]) {
  // Loops past numbers already on file, for instance ones typed or stored outside the counter.
  // Here "not found" is the good outcome and a found record means another round; -1 tells that the
  // counter gave no number.
  for (;;) {
    char text[kTransNumberTextSize] = {};
    if (!TransNumberNext(kProdTranCounter, 0, 1, text)) return -1;
    std::string t = text;
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Blanks are stripped and the number set right again, so 1234 becomes six blanks and 1234. The
    // number field of the screen builds its key the same way, and both must agree for a record to
    // be found again.
    std::snprintf(number, sizeof number, "%10s", t.c_str());
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, number, sizeof number);
    ProdTranRec found{};
    const int st = NxRead(nx::kOpGetEqual, H(w, kInvTranSlotTrans), key, &found, sizeof found);
    if (st == nx::kKeyNotFound) return 0;
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kProductHistoryFile, 0);
      return st;
    }
  }
}

// The record goes through the audit log, which does the write itself. TranNumber must be final by
// now, as it is both the file key and the text the log entry is made under.
int RecordWrite(const InvTranWork& w, ProdTranRec* r, bool insert) {
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, r->TranNumber, sizeof r->TranNumber);
  const std::string keyText(r->TranNumber, strnlen(r->TranNumber, sizeof r->TranNumber));
  const int16_t op = insert ? nx::kOpInsert : nx::kOpUpdate;
  if (!insert) {
    // An update writes the handle's current record: stand on it.
    ProdTranRec onFile{};
    // Read into a scratch record, because reading into *r would replace the new figures with the
    // old ones.
    if (int st = NxRead(nx::kOpGetEqual, H(w, kInvTranSlotTrans), key, &onFile, sizeof onFile)) {
      MsgDbError(st, 1, nx::kOpGetEqual, kProductHistoryFile, 0);
      return st;
    }
  }
  const int st = w.audit->ADbModify(kProdTranAuditEntity, keyText.c_str(), op, H(w, kInvTranSlotTrans), key, r,
                                    sizeof *r, -1);
  // The audit log may have shown its own failure already; the test keeps the user from getting two
  // messages for one error.
  if (st != nx::kOk && !w.audit->EntryFailureShown()) MsgDbError(st, 1, op, kProductHistoryFile, 0);
  return st;
}

// Call it once per record: a second call would turn a decrease positive again. TranType must be
// set before, as it decides the sign, and QtyAsTyped is derived last so that it carries the same
// sign.
void StoredSigns(ProdTranRec* r) {
  if (ProdTranStoredNegative(r->TranType)) {
    r->Quantity = -r->Quantity;
    r->Amount = -r->Amount;
  }
  r->QtyAsTyped = InvTranQtyAsTyped(r->Quantity, r->BuyFraction);
}

// The "IA" entry of a plain transaction: inventory against the offset
// account, written and posted to the accounts. 0, or the status.
int InvTranPostGL(const InvTranWork& w, const ProdTranRec& r) {
  TagGLHeader h{};
  char code[kJournalCodeSize] = {};
  std::memcpy(code, kInvTranJournal, sizeof kInvTranJournal - 1);
  // The journal number is taken inside the transaction, so an abort gives it back. Header and
  // lines share it as their link.
  if (int st = JournalNextNumber(kJournalReserve, H(w, kInvTranSlotJournals), code, h.transNumber)) {
    MsgDbError(st, 1, nx::kOpUpdate, kJournalFile, 0);
    return st;
  }
  std::memcpy(h.journalCode, code, sizeof h.journalCode);
  h.transDate = r.TranDate;
  TextCopy(h.reference, r.Reference, sizeof r.Reference);
  h.postedFlag = 'N';
  h.deletedFlag = 'N';
  h.reversingFlag = 'N';
  h.secondDate = r.TranDate;
  // StoredSigns has already run and r.Amount may be negative. The ledger wants a positive amount,
  // with the direction given by the debit or credit side.
  const double amount = std::fabs(r.Amount);
  h.total = amount;
  char inventory[11] = {};
  TextCopy(inventory, w.iface->accounts[kIfaceInventory], sizeof w.iface->accounts[kIfaceInventory]);
  const bool decrease = ProdTranStoredNegative(r.TranType);
  // An increase debits inventory and credits the typed account; a decrease swaps the two accounts.
  // Both lines carry the same amount, so the entry balances: a decrease of 76.00 debits r.Account
  // 76.00 and credits inventory 76.00.
  const struct {
    int16_t number;
    char side;
    const char* account;
  } lines[] = {{kInvTranDebitLine, kGLSideDebit, decrease ? r.Account : inventory},
               {kInvTranCreditLine, kGLSideCredit, decrease ? inventory : r.Account}};
  for (const auto& l : lines) {
    TagLedgerDetail d{};
    std::memcpy(d.journalCode, h.journalCode, sizeof d.journalCode);
    std::memcpy(d.transNumber, h.transNumber, sizeof d.transNumber);
    d.lineNumber = l.number;
    TextCopy(d.account, l.account, sizeof d.account);
    TextCopy(d.description, r.Description, sizeof d.description);
    d.side = l.side;
    d.amount = amount;
    d.date = r.TranDate;
    if (int st = NxWrite(nx::kOpInsert, H(w, kInvTranSlotGLLines), nullptr, &d, sizeof d)) {
      MsgDbError(st, 1, nx::kOpInsert, kGLLineFile, 0);
      return st;
    }
  }
  if (int st = NxWrite(nx::kOpInsert, H(w, kInvTranSlotGLHeaders), nullptr, &h, sizeof h)) {
    MsgDbError(st, 1, nx::kOpInsert, kGLHeaderFile, 0);
    return st;
  }
  PeriodInfo period{};
  PeriodInfoGet(0, r.TranDate, &period);
  double debits = 0, credits = 0;
  PostResult result{};
  // Posting comes after the lines and header are written, since it is given the file handles to
  // work from. Its status is returned, so a failed posting also takes the entry back.
  return PostGLToAccounts(H(w, kInvTranSlotGLHeaders), H(w, kInvTranSlotGLLines), H(w, kInvTranSlotAccounts), &debits,
                          &credits, &period, &h, &result, 1);
}

// Runs the writes in one transaction; a failure takes them back and shows
// why once the transaction has ended. Every product lock goes with it.
template <class Writes>
int InOneTransaction(const InvTranWork& w, Writes writes) {
  // Holds back the messages raised by the writes, so no box waits for a key while records are
  // locked. It must be created before the transaction starts and shown after it ends.
  HeldNotices held;
  int refusal = 0;
  int st;
  {
    TxnScope txn(kProductHistoryFile);
    st = txn.Begin();
    if (st == 0) st = writes(&refusal);
    if (st == 0) st = txn.Commit();
    if (st != 0) txn.Abort();
  }
  // Product locks are released on success and failure alike, and before any message is shown, so
  // that a waiting user does not block other stations.
  NxUnlock(nx::kOpUnlockAll, H(w, kInvTranSlotProducts), 0);
  held.Show();
  if (st == 0) return 0;
  // A refusal gives its own message; any other failure ends with the general "not saved" one,
  // after the held reports. Whatever the status was, callers get 32.
  MsgShow(refusal ? refusal : kMsgInvTranNotSaved, kMsgOwnHelp);
  return 32;
}

}  // namespace

// The number is taken through its printed form because the part after the point counts single
// units and is no decimal fraction. The format must match that of the quantity field.
double InvTranQtyAsTyped(double quantity, int16_t buyFraction) {
  char text[32] = {};
  PkQtyFormat(quantity, ProductFraction(buyFraction), "%11.4fF", text, sizeof text, 0);
  return std::atof(text);
}

// On hand is first turned into buying measures: a value of 100 with 18 units on hand and a
// fraction of 12 is 100 / 1.5 = 66.6667.
double InvTranAverageCost(double value, double onHand, int16_t buyFraction) {
  return PkRound(PkDivide(value, PkDivide(onHand, buyFraction)), 4);
}

int InvTranSavePlain(InvTranWork* work, InvTranStored* stored) {
  ProdTranRec r = work->rec;
  const int result = InOneTransaction(*work, [&](int* refusal) {
    TagProduct p{};
    // Stock goes first: it needs the positive quantity, and it reads the product that ItemDefaults
    // copies from.
    if (int st = InvTranApplyStock(*work, r, &p, refusal)) return st;
    ItemDefaults(&r, p);
    r.Status = kProdTranStatusCommand;
    r.Posted = 'Y';
    r.GLFlag = 'Y';
    StoredSigns(&r);
    if (work->isNew) {
      // A new record gets its number only now, replacing the one the screen proposed, so two
      // stations offered the same number do not collide. A record saved again keeps its number and
      // origin.
      if (int st = NumberReserve(*work, r.TranNumber)) return st;
      r.Origin = kProdTranOriginCommand;
    }
    if (int st = InvTranPostGL(*work, r)) return st;
    return RecordWrite(*work, &r, work->isNew);
  });
  if (result != 0) return result;
  work->isNew = false;
  // *stored is filled only after the commit, so on failure the caller's copy is untouched.
  stored->records[0] = r;
  stored->count = 1;
  return 0;
}

int InvTranSaveTransfer(InvTranWork* work, InvTranStored* stored) {
  ProdTranRec from = work->rec;
  ProdTranRec to = work->rec;
  const int result = InOneTransaction(*work, [&](int* refusal) {
    TagProduct source{}, target{};
    // Both products are read before anything is written, so a missing one is refused early and
    // both stay locked for the rest of the save.
    if (int st = ProductRead(*work, work->toCode, &target, refusal)) return st;
    if (int st = ProductRead(*work, from.ProductCode, &source, refusal)) return st;
    const double q = from.Quantity;
    const double amount = from.Amount;
    // The giving product may go down to exactly its committed quantity, but not below.
    if (source.quantityOnHand - q < source.quantityCommitted) {
      *refusal = kMsgInvTranShort;
      return kMsgInvTranShort;
    }
    const double lastCost = source.lastCost;
    source.quantityOnHand -= q;
    // The average cost of the giving product is left alone; only the receiving product gets a new
    // one below.
    source.inventoryValue -= amount;
    if (int st = ProductUpdate(*work, &source)) return st;
    // An update writes the handle's current record: the receiving one again.
    if (int st = ProductRead(*work, work->toCode, &target, refusal)) return st;
    target.quantityOnHand += q;
    target.inventoryValue += amount;
    target.averageCost = InvTranAverageCost(target.inventoryValue, target.quantityOnHand, target.buyFraction);
    // The last cost is carried over only when the transfer is dated after the receiving product's
    // last purchase, so an older transfer does not replace a newer purchase cost.
    if (SysPrefGetChar(kSysOptLastCostFromInventory) == 'Y' && from.TranDate > target.lastPurchaseDate)
      target.lastCost = lastCost;
    if (int st = ProductUpdate(*work, &target)) return st;

    for (ProdTranRec* r : {&from, &to}) {
      const bool giving = r == &from;
      r->Status = kProdTranStatusCommand;
      r->Posted = 'Y';
      // A transfer makes no ledger entry, which is why its records are flagged 'N' where the plain
      // save sets 'Y'.
      r->GLFlag = 'N';
      r->Origin = kProdTranOriginCommand;
      // The type has to be set before StoredSigns, which reads it to choose the sign of this side.
      r->TranType = giving ? kProdTranTransferOut : kProdTranTransferIn;
      if (!giving) TextCopy(r->ProductCode, work->toCode, sizeof work->toCode);
      ItemDefaults(r, giving ? source : target);
      StoredSigns(r);
      // Each side takes its own number and is inserted as a new record, even if work->isNew is
      // false.
      if (int st = NumberReserve(*work, r->TranNumber)) return st;
      if (int st = RecordWrite(*work, r, true)) return st;
    }
    return 0;
  });
  if (result != 0) return result;
  work->isNew = false;
  stored->records[0] = from;
  stored->records[1] = to;
  stored->count = 2;
  return 0;
}

// Works through the records in order and stops at the first product it cannot read, so later
// records then get no serial list. The stock is already committed by that time, and false undoes
// nothing.
bool InvTranSerials(const InvTranWork& work, const InvTranStored& stored) {
  for (int i = 0; i < stored.count; ++i) {
    const ProdTranRec& r = stored.records[i];
    TagProduct p{};
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, CodeView(r.ProductCode, sizeof r.ProductCode));
    CDbTblActiveProd table(H(work, kInvTranSlotProducts));
    const int st = table.Read(nx::kOpGetEqual, key, &p, sizeof p);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
      return false;
    }
    if (p.serialFlag != 'Y') continue;
    // The serial list is called with an empty line and header; the stored record and the inventory
    // source tell it what to work on.
    TagBiPoDetail line{};
    TagBiPoHeader header{};
    SerialNumEntry(&line, &header, &r, kSerialSourceInventory, r.TranType, H(work, kInvTranSlotProducts),
                   H(work, kInvTranSlotServices));
  }
  return true;
}
