/*
 * Checks the lines of an assembly transaction, moves stock and value between its component
 * products and the assembled product, and builds the balancing ledger lines. AssmPostVerify only
 * reads and lets the user continue past problems; AssmPostItems walks the same lines again, stops
 * at the first problem, hands product lines to AssmComponentUpdate and totals the service lines.
 * The caller carries that total on to AssmGLLinesWrite. A product update rewrites the record its
 * handle last read, so the read must come directly before it, and a history row follows. Outcomes
 * travel in PostResult: status for the database, reportState for whether to go on.
 */
#include "posting/assembly/assembly_post.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/datafiletable.h"
#include "core/heldnotices.h"
#include "core/msgscreens.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/glpost.h"
#include "posting/documents/prodhist.h"
#include "records/acctnumber.h"
#include "records/account_record.h"
#include "records/prodtran_record.h"

namespace {

constexpr int kKeyBufferSize = 256;
// Field tables of the error screens.
constexpr int kFieldTableAccount = 268;
constexpr int kFieldTableItem = 269;
constexpr int kFieldTableShort = 270;
// Error screens stop unless left with Continue.
constexpr int kScreenContinued = 2;

void Clear(PostResult* r) { std::memset(r, 0, sizeof *r); }

// Only 'Y' lets a short line through: 'N' and blank both hold it.
bool Overridden(char flag) { return flag == 'Y' || flag == 'y'; }

// A NUL-terminated copy of a fixed text.
template <size_t N>
struct Text {
  // One byte longer than the field and zero-filled, so the text ends in a NUL even when the field
  // is full and has none of its own.
  char s[N + 1] = {};
  explicit Text(const char (&field)[N]) { std::memcpy(s, field, N); }
};

// Ends the scans below: a greater-or-equal read lands on another transaction's line when this one
// has none, and get-next runs on into the following transaction.
bool LineOf(const TagAssmDetail& line, const char* code) {
  return std::strncmp(line.TranNumber, code, kAssmTranNumberSize) == 0;
}

int ShowDbError(const PostResult* r) {
  return MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy, r->status, r->operation, r->fileId, nullptr);
}

// Inside a transaction the report waits for its end.
void ShowDbErrorAfter(const PostResult* r) {
  // The lambda holds its own copy of the result, because the caller's may be changed or gone by
  // the time it runs.
  AfterTransaction([r = *r] { ShowDbError(&r); });
}

int UnitsPerItem(const TagProduct& p) { return ProductFraction(p.buyFraction); }

// The history row of a movement on the product, written through ProdHistWrite.
int HistoryWrite(const TagProduct& product, const TagAssmHeader& header, char type, double quantity, double value,
                 double unitCost) {
  // Quantity and value arrive signed, negative for stock going out; fields not set here stay zero.
  ProdTranRec row{};
  std::memcpy(row.ProductCode, product.code, sizeof row.ProductCode);
  row.SourceKind = 'P';
  row.PeriodDate = header.PeriodDate;
  row.TranDate = header.TranDate;
  row.TranType = type;
  row.Origin = kProdTranOriginAssembly;
  row.Status = kProdTranOriginAssembly;
  std::memcpy(row.AssmReference, header.TranNumber, sizeof header.TranNumber);
  std::memcpy(row.Reference, header.Reference, sizeof row.Reference);
  // The copy fills the whole field, so the last byte is given up to guarantee a terminator.
  row.Reference[sizeof row.Reference - 1] = '\0';
  std::memcpy(row.Department, product.departmentCode, sizeof row.Department);
  row.Quantity = quantity;
  row.Amount = value;
  // Stores an exact 0 in place of a remainder too small to count at four places.
  if (PkIsZero(unitCost, 4)) unitCost = 0;
  row.UnitCost = unitCost;
  row.SellFraction = product.sellFraction;
  row.BuyFraction = product.buyFraction;
  char typed[32] = {};
  PkQtyFormat(quantity, product.buyFraction, "%11.4fF", typed, sizeof typed);
  // The quantity goes through its printed form in the buying fraction and back; atof keeps only
  // the leading number of that text.
  row.QtyAsTyped = std::atof(typed);
  return ProdHistWrite(0, &product, nullptr, &row);
}

// Value per buying measure, not per single unit: 24 on hand at 12 units per item is 2 items, so a
// value of 60 gives 30. Callers test for zero on hand first.
double AverageCost(const TagProduct& p) {
  return PkDivide(p.inventoryValue, PkDivide(p.quantityOnHand, UnitsPerItem(p)));
}

}  // namespace

int AssmPostVerify(int16_t lineHandle, int16_t accountHandle, int16_t productHandle, int16_t serviceHandle,
                   int32_t* serviceChecked, const InterfacePref* iface, const char* tranCode, PostResult* result) {
  Clear(result);
  *serviceChecked = 0;
  struct {
    char s[kAssmTranNumberSize] = {};
  } code;
  // The array starts zeroed and one byte is held back, so a longer code is cut but still
  // terminated; a null code becomes an empty one.
  std::strncpy(code.s, tranCode ? tranCode : "", kAssmTranNumberSize - 1);
  char key[kKeyBufferSize] = {};
  std::memcpy(key, code.s, sizeof code.s);
  int checked = 0;
  bool problem = false;
  // A message shown: false when the user chose to stop.
  auto shown = [&](int answer) {
    // Stays set even when the user continues, so a run with any message ends as kPostReportWentOn
    // and not as clean.
    problem = true;
    return answer == kScreenContinued;
  };
  TagAssmDetail line{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, lineHandle, key, &line, sizeof line);
  while (st == nx::kOk && LineOf(line, code.s)) {
    Text<sizeof line.ComponentCode> item(line.ComponentCode);
    TagProduct product{};
    PostResult read{};
    if (PostReadRecord(productHandle, kProductFile, item.s, &product, &read) == nx::kOk) {
      ++checked;
      if (line.ShortQty > 0 && !Overridden(line.ShortOverride) &&
          !shown(MsgErrorScreen(kMsgAssmShort, kFieldTableShort, kButtonContinue, kLogCopy, item.s, code.s,
                                nullptr))) {
        result->reportState = kPostReportShown;
        return result->reportState;
      }
    } else {
      // An item not read as a product is tried as a service; only when the service file lacks it
      // too is it reported missing.
      ServiceRec service{};
      int ss = PostReadRecord(serviceHandle, kServiceFile, item.s, &service, &read);
      if (ss == nx::kKeyNotFound) {
        if (!shown(MsgErrorScreen(kMsgAssmItemMissing, kFieldTableItem, kButtonContinue, kLogCopy, item.s, code.s,
                                  nullptr))) {
          result->reportState = kPostReportShown;
          return result->reportState;
        }
      } else if (ss != nx::kOk) {
        *result = read;
        if (!shown(ShowDbError(result))) {
          result->reportState = kPostReportShown;
          return result->reportState;
        }
      } else {
        ++checked;
        // Service lines share one interface account, so it is looked up at the first service only
        // and a missing account is reported once.
        if (!*serviceChecked) {
          *serviceChecked = 1;
          char account[kKeyBufferSize] = {};
          std::memcpy(account, iface->accounts[kAssmServiceSlot], sizeof iface->accounts[kAssmServiceSlot]);
          TagAccount acct{};
          if (PostReadAcct(1, accountHandle, account, &acct, result) != nx::kOk &&
              !shown(MsgErrorScreen(kMsgAssmAccountMissing, kFieldTableAccount, kButtonContinue, kLogCopy,
                                    result->keyText, code.s, nullptr))) {
            result->reportState = kPostReportShown;
            return result->reportState;
          }
        }
      }
    }
    st = NxRead(nx::kOpGetNext, lineHandle, key, &line, sizeof line);
  }
  // End of file and key not found are the normal ways to run out of lines; any other status is a
  // real read failure.
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    result->status = st;
    result->operation = nx::kOpGetNext;
    result->fileId = kAssemblyLineFile;
    ShowDbError(result);
    result->reportState = kPostReportShown;
    return result->reportState;
  }
  result->reportState = (checked == 0 || problem) ? kPostReportWentOn : kPostReportNone;
  return result->reportState;
}

int AssmComponentUpdate(int32_t mode, int16_t productHandle, TagProduct* product, const TagAssmDetail* line,
                        const TagAssmHeader* header) {
  const double q = line->Needed;
  const double value = line->AmountShifted;
  char type;
  double quantity, amount;
  if (line->Direction == kAssmDirectionAssemble) {
    // With 10 needed and 4 short, an overridden line takes 6 off the quantity on hand, and 6 (mode
    // 0) or 10 (other modes) off the committed quantity. Without the override both fall by the
    // full 10.
    if (!Overridden(line->ShortOverride)) {
      product->quantityCommitted -= q;
      product->quantityOnHand -= q;
    } else {
      const double s = line->ShortQty;
      product->quantityOnHand -= q - s;
      product->quantityCommitted -= mode == 0 ? q - s : q;
    }
    product->inventoryValue -= value;
    type = kProdTranDecreaseQty;
    quantity = -q;
    amount = -value;
  } else {
    product->quantityOnHand += q;
    product->inventoryValue += value;
    // Recomputed only when stock comes back in. At zero on hand there is nothing to divide by, so
    // the previous average stays.
    if (!PkIsZero(product->quantityOnHand, 4)) product->averageCost = AverageCost(*product);
    type = kProdTranIncreaseQty;
    quantity = q;
    amount = value;
  }
  // Updates the handle's current record: moving productHandle between the caller's read and this
  // write would hit another product. A failed update returns before the history row is written.
  int st = NxWrite(nx::kOpUpdate, productHandle, nullptr, product, sizeof *product);
  if (st != nx::kOk) return st;
  // Amount and quantity carry the same sign, so the unit cost comes out positive in both
  // directions: -60 / -24 x 12 = 30.
  return HistoryWrite(*product, *header, type, quantity, amount,
                      PkDivide(amount, quantity) * UnitsPerItem(*product));
}

int AssmPostItems(int32_t mode, int16_t lineHandle, int16_t productHandle, int16_t serviceHandle,
                  double* serviceTotal, const TagAssmHeader* header, PostResult* result) {
  *serviceTotal = 0;
  Clear(result);
  // The lines' problems stop the posting; they are shown once its
  // transaction has ended.
  HeldNotices held;
  // Must stay below held: locals are destroyed in reverse order, so the transaction scope ends
  // before the notices are released.
  TxnScope txn(kProductFile);
  if (int st = txn.Begin()) {
    result->status = st;
    result->reportState = kPostReportShown;
    return result->reportState;
  }
  // Each failure leaves through here and so never reaches txn.Commit().
  auto stop = [&] {
    result->reportState = kPostReportShown;
    return result->reportState;
  };
  Text<kAssmTranNumberSize> code(header->TranNumber);
  char key[kKeyBufferSize] = {};
  std::memcpy(key, code.s, std::strlen(code.s));
  int lines = 0;
  TagAssmDetail line{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, lineHandle, key, &line, sizeof line);
  while (st == nx::kOk && LineOf(line, code.s)) {
    ++lines;
    Text<sizeof line.ComponentCode> item(line.ComponentCode);
    TagProduct product{};
    PostResult read{};
    // Read afresh for each line, so a product that stands on two lines has the first line's update
    // in it when the second is applied. It also makes the product the handle's current record for
    // AssmComponentUpdate.
    int ps = PostReadRecord(productHandle, kProductFile, item.s, &product, &read);
    if (ps == nx::kOk) {
      // Tested again because the user may have continued past the same message in AssmPostVerify;
      // here a short line without its override ends the posting.
      if (line.ShortQty > 0 && !Overridden(line.ShortOverride)) {
        // Captured by value, since item and code are locals that no longer exist when the notice
        // is finally shown.
        AfterTransaction([item, code] {
          MsgErrorScreen(kMsgAssmShort, kFieldTableShort, kButtonContinue, kLogCopy, item.s, code.s, nullptr);
        });
        return stop();
      }
      int us = AssmComponentUpdate(mode, productHandle, &product, &line, header);
      if (us != nx::kOk) {
        result->status = us;
        result->operation = nx::kOpUpdate;
        result->fileId = kProductFile;
        std::snprintf(result->keyText, sizeof result->keyText, "%s", item.s);
        ShowDbErrorAfter(result);
        return stop();
      }
    } else {
      ServiceRec service{};
      int ss = PostReadRecord(serviceHandle, kServiceFile, item.s, &service, &read);
      if (ss == nx::kOk) {
        *serviceTotal += line.Direction == kAssmDirectionAssemble ? line.AmountShifted : -line.AmountShifted;
      } else {
        if (ss == nx::kKeyNotFound) {
          AfterTransaction([item, code] {
            MsgErrorScreen(kMsgAssmItemMissing, kFieldTableItem, kButtonContinue, kLogCopy, item.s, code.s, nullptr);
          });
        } else {
          *result = read;
          ShowDbErrorAfter(result);
        }
        return stop();
      }
    }
    st = NxRead(nx::kOpGetNext, lineHandle, key, &line, sizeof line);
  }
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    result->status = st;
    result->operation = nx::kOpGetNext;
    result->fileId = kAssemblyLineFile;
    ShowDbErrorAfter(result);
    return stop();
  }
  // Nothing has been written at this point, so there is nothing to commit.
  if (lines == 0) {
    result->reportState = kPostReportWentOn;
    return result->reportState;
  }
  if (int cs = txn.Commit()) {
    result->status = cs;
    return stop();
  }
  // Still 0 from the Clear at the top: read failures go into the separate read result and reach
  // this one only on the way to a stop.
  return result->reportState;
}

int AssmProdUpdate(int16_t productHandle, TagProduct* product, const TagAssmHeader* header) {
  // The header counts assembled items while stock is kept in units: 2 items at 12 units each move
  // 24.
  const double q = UnitsPerItem(*product) * header->Quantity;
  const double v = header->Amount;
  char type;
  double quantity, amount;
  if (header->Direction == kAssmDirectionAssemble) {
    product->quantityOnHand += q;
    product->inventoryValue += v;
    // A transaction dated before the last purchase leaves the newer cost and date alone. The cost
    // is per item, so 60 for 2 items gives 30.
    if (product->lastPurchaseDate <= header->TranDate) {
      product->lastCost = PkDivide(v, header->Quantity);
      product->lastPurchaseDate = header->TranDate;
    }
    type = kProdTranIncreaseQty;
    quantity = q;
    amount = v;
  } else {
    product->quantityOnHand -= q;
    product->quantityCommitted -= q;
    product->inventoryValue -= v;
    type = kProdTranDecreaseQty;
    quantity = -q;
    amount = -v;
  }
  if (!PkIsZero(product->quantityOnHand, 4)) product->averageCost = AverageCost(*product);
  // The product in memory is already changed here, so after a failure the caller must read it
  // again before using it.
  TxnScope txn(kProductFile);
  if (int st = txn.Begin()) return st;
  int st = NxWrite(nx::kOpUpdate, productHandle, nullptr, product, sizeof *product);
  if (st != nx::kOk) return st;
  // Cost per buying measure, as every history row holds it.
  st = HistoryWrite(*product, *header, type, quantity, amount, PkDivide(amount, quantity) * UnitsPerItem(*product));
  if (st != nx::kOk) return st;
  return txn.Commit();
}

// A null description leaves the reference as it was, which is why the caller has to clear the
// header first.
int AssmGLHeaderInit(const char* description, int32_t date, TagGLHeader* header) {
  std::memcpy(header->journalCode, kAssmJournal, sizeof kAssmJournal);
  if (description) {
    std::strncpy(header->reference, description, sizeof header->reference - 1);
    header->reference[sizeof header->reference - 1] = '\0';
  }
  header->postedFlag = kGLNotPosted;
  header->deletedFlag = 'N';
  header->reversingFlag = 'N';
  header->transDate = date;
  header->secondDate = date;
  return 0;
}

int AssmGLLineBuild(char side, const char* account, double amount, TagLedgerDetail* line, const TagGLHeader* header) {
  std::memset(line, 0, sizeof *line);
  // Copies kGLTranKeySize bytes starting at journalCode, so both records must share the same
  // layout from there, and the header's key must be complete before lines are built.
  std::memcpy(line->journalCode, header->journalCode, kGLTranKeySize);
  if (account) AcctNumberPut(line->account, account);
  std::memcpy(line->description, kAssmLineDescription, sizeof kAssmLineDescription);
  line->side = side;
  line->amount = amount;
  line->date = header->transDate;
  return 0;
}

int AssmGLLinesWrite(int16_t lineHandle, double serviceTotal, double componentValue, const InterfacePref* iface,
                     TagGLHeader* header, PostResult* result) {
  Clear(result);
  // Debits and credits count from separate starts; both counters live outside the loop and are
  // passed by address, so numbering can carry from line to line.
  int32_t nextDebit = kAssmFirstDebitLine, nextCredit = kAssmFirstCreditLine;
  TxnScope txn(kGLLineFile);
  if (int st = txn.Begin()) {
    result->status = st;
    result->reportState = kPostReportShown;
    return st;
  }
  struct Planned {
    char side;
    int slot;
    double amount;
  };
  Planned lines[3];
  int count = 0;
  // With services of 20 and components of 80, inventory is debited 100 and credited 80, and the
  // service account is credited 20. The two sides stay equal, also when the zero service line is
  // left out.
  lines[count++] = {kGLSideDebit, kAssmInventorySlot, serviceTotal + componentValue};
  if (!PkIsZero(serviceTotal)) lines[count++] = {kGLSideCredit, kAssmServiceSlot, serviceTotal};
  lines[count++] = {kGLSideCredit, kAssmInventorySlot, componentValue};
  // Stops at the first line that leaves a status in result, so that status is the one reported.
  for (int i = 0; i < count && result->status == 0; ++i) {
    char account[sizeof iface->accounts[0] + 1] = {};
    std::memcpy(account, iface->accounts[lines[i].slot], sizeof iface->accounts[0]);
    TagLedgerDetail line;
    AssmGLLineBuild(lines[i].side, account, lines[i].amount, &line, header);
    PostGLSummaryLine(0, lineHandle, &nextDebit, &nextCredit, &line, result);
  }
  // Commits only when all planned lines went in; a failed commit is then handled like a failed
  // line.
  if (result->status == 0) result->status = txn.Commit();
  if (result->status != 0) {
    txn.Abort();
    ShowDbErrorAfter(result);
    result->reportState = kPostReportShown;
  }
  return result->status;
}
