/*
 * Holds the calculations for the rows of an assembly or disassembly and stores them as a
 * transaction. AssmRowsBuild turns the bill into rows, bringing in what an already stored
 * transaction holds; AssmTranSave writes the rows, the product reservations and the header
 * together, and AssmTranDelete undoes the reservations and leaves a header marked deleted. Both
 * writers check inside their transaction that a stored header is still unposted. In these
 * functions a line reserves the stock it uses, not its whole need.
 */
#include "posting/assembly/assembly_lines.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/messages.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/bom_record.h"
#include "assembly_keys.h"

namespace {

using namespace assmkeys;

// Compares the digits' width only, without the terminator, so a number field need not end in a
// zero byte.
bool SameNumber(const char* a, const char* b) { return std::strncmp(a, b, kAssmTranNumberSize - 1) == 0; }

std::string CodeOf(const char* text) {
  std::string c(text, strnlen(text, kCodeChars + 1));
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

// The failure of one step, reported once; the caller's transaction is then
// abandoned.
int Failed(int status, int operation, int file) {
  MsgDbError(status, 1, operation, file, 0);
  return status;
}

int CommittedAdd(int16_t products, const std::string& code, double delta) {
  return AssmCommittedAdd(products, code.c_str(), delta);
}

// The stored line of a number and sequence: 0 read, else the status.
int LineRead(int16_t lines, const char* number, int16_t sequence, TagAssmDetail* line) {
  // The status is returned unreported, because for the callers a missing line is an ordinary case:
  // the row is simply new.
  LineKey key = LineKeyOf(number, sequence);
  NxSetDefaults(lines, kAssmLineKeyNumber, -1);
  return NxRead(nx::kOpGetEqual, lines, &key, line, sizeof *line);
}

// Every stored line of the number, in sequence order.
int LinesOf(int16_t lines, const char* number, std::vector<TagAssmDetail>* out) {
  LineKey key = LineKeyOf(number, INT16_MIN);
  TagAssmDetail line{};
  NxSetDefaults(lines, kAssmLineKeyNumber, -1);
  int st = NxRead(nx::kOpGetGreaterOrEqual, lines, &key, &line, sizeof line);
  while (st == 0 && SameNumber(line.TranNumber, number)) {
    out->push_back(line);
    st = NxRead(nx::kOpGetNext, lines, &key, &line, sizeof line);
  }
  return st == 0 || Exhausted(st) ? 0 : Failed(st, nx::kOpGetNext, kAssemblyLineFile);
}

// A product on file by code: 1 read, 0 on neither the file nor as active
// (when active is asked), else the status reported and -1.
int ProductRead(int16_t products, const char* code, bool active, TagProduct* p, int* status) {
  ItemKey key(code);
  CDbTblActiveProd table(products);
  // The active table can answer that a record is inactive, which counts as not found. Deleting a
  // transaction reads the plain file instead, so a component made inactive since then still gets
  // its reservation back.
  const int st = active ? table.Read(nx::kOpGetEqual, key.bytes, p, sizeof *p)
                        : NxRead(nx::kOpGetEqual, products, key.bytes, p, sizeof *p);
  *status = st;
  if (st == 0) return 1;
  if (Exhausted(st) || st == kStatusInactiveRecord) return 0;
  Failed(st, nx::kOpGetEqual, kProductFile);
  return -1;
}

// Answers like ProductRead: 1 read, 0 not found or inactive, -1 after a reported failure, whose
// code is in *status.
int ServiceRead(int16_t services, const char* code, ServiceRec* s, int* status) {
  ItemKey key(code);
  CDbTblActiveServ table(services);
  const int st = table.Read(nx::kOpGetEqual, key.bytes, s, sizeof *s);
  *status = st;
  if (st == 0) return 1;
  if (Exhausted(st) || st == kStatusInactiveRecord) return 0;
  Failed(st, nx::kOpGetEqual, kServiceFile);
  return -1;
}

// A header on file must still be open to changes: another station may have
// posted or deleted it since it was opened here.
int HeaderStillOpen(int16_t headers, const char* number, TagAssmHeader* onFile) {
  TextKey key(number, kAssmTranNumberSize - 1);
  const int st = NxRead(nx::kOpGetEqual, headers, key.bytes, onFile, sizeof *onFile);
  // The header is expected to be there, so even a missing one is reported as a failure. The result
  // is 0, a file status or a message number, and any value but 0 must stop the caller.
  if (st != 0) return Failed(st, nx::kOpGetEqual, kAssemblyHeaderFile);
  const AssmState state = AssmHeaderState(*onFile);
  if (state == AssmState::kUnposted) return 0;
  const int message = state == AssmState::kDeleted ? kMsgAssmDeleted : kMsgAssmPosted;
  MsgShow(message, kMsgOwnHelp);
  return message;
}

// What a stored disassembly holds on its assembled product.
double DisassemblyHeld(const TagAssmHeader* h) {
  if (!h || h->Direction != kAssmDirectionDisassemble) return 0;
  // The quantity is in measures and the reservation in units: 3 measures of 12 hold 36. An
  // assembly holds nothing on its assembled product.
  return h->Quantity * AssmFraction(h->BuyFraction);
}

std::string NumberText(const char* number) {
  std::string t(number, strnlen(number, kAssmTranNumberSize - 1));
  const size_t first = t.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : t.substr(first);
}

// The operation written and the one logged are separate, because a deletion updates the header on
// file while the audit log records it as a delete.
int HeaderWrite(int16_t headers, AuditLog* audit, TagAssmHeader* header, bool exists, int16_t logged) {
  TextKey key(header->TranNumber, kAssmTranNumberSize - 1);
  const int16_t op = exists ? nx::kOpUpdate : nx::kOpInsert;
  const std::string keyText = NumberText(header->TranNumber);
  const int st = audit->ADbModify(kEntityAssemblyTran, keyText.c_str(), op, headers, key.bytes, header,
                                  sizeof *header, logged);
  return st == 0 ? 0 : Failed(st, op, kAssemblyHeaderFile);
}

}  // namespace

int AssmCommittedAdd(int16_t products, const char* code, double delta) {
  // With no change the product is not even read, so saving an assembly does not depend on its
  // assembled product being on file.
  if (delta == 0) return 0;
  ItemKey key(code);
  TagProduct p{};
  int st = NxRead(nx::kOpGetEqual, products, key.bytes, &p, sizeof p);
  if (st != 0) return Failed(st, nx::kOpGetEqual, kProductFile);
  // The change is added to the quantity just read and not to a figure the caller remembers. The
  // caller's transaction has to cover both the read and the update.
  p.quantityCommitted += delta;
  st = NxWrite(nx::kOpUpdate, products, nullptr, &p, sizeof p);
  return st == 0 ? 0 : Failed(st, nx::kOpUpdate, kProductFile);
}

// A zero or negative count becomes 1, so amounts can be divided by the result without a check.
int16_t AssmFraction(int16_t unitsPerMeasure) { return unitsPerMeasure > 0 ? unitsPerMeasure : int16_t{1}; }

// Any costing option other than 'S' or 'L' falls back to the average cost.
double AssmProductCost(const TagProduct& product, char costing) {
  switch (costing) {
    case 'S': return product.standardCost;
    case 'L': return product.lastCost;
    default: return product.averageCost;
  }
}

// Disassembling adds components to stock, so nothing can be short: 8 available and 10 needed give
// 18. Assembling with the same figures gives a shortage of 2 and a new stock of 0, while 10
// available and 8 needed leave 2.
void AssmRowShortage(char direction, AssmTranRow* row) {
  if (direction == kAssmDirectionDisassemble) {
    row->shortQty = 0;
    row->newOnHand = row->available + row->needed;
  } else if (row->available < row->needed) {
    row->shortQty = row->needed - row->available;
    row->newOnHand = 0;
  } else {
    row->shortQty = 0;
    row->newOnHand = row->available - row->needed;
  }
}

void AssmRowProduct(const TagProduct& product, double held, char direction, char costing, AssmTranRow* row) {
  // What this transaction already holds is part of the committed quantity and is added back, or it
  // would compete with itself. With 20 on hand and 15 committed, 5 of them held here, 20 - (15 -
  // 5) gives 10 available. A negative result counts as 0.
  const double available = product.quantityOnHand - (product.quantityCommitted - held);
  row->available = available > 0 ? available : 0;
  row->fraction = AssmFraction(product.buyFraction);
  row->cost = AssmProductCost(product, costing);
  row->service = false;
  row->held = held;
  AssmRowShortage(direction, row);
}

// Available is set to the need, so row->needed must be filled before the call and a service never
// shows a shortage.
void AssmRowService(const ServiceRec& service, AssmTranRow* row) {
  row->available = row->needed;
  row->shortQty = 0;
  row->newOnHand = 0;
  row->fraction = AssmFraction(service.unitsCount);
  row->cost = service.retailPrice;  // a service's cost per measure
  row->service = true;
  row->held = 0;
}

double AssmRowAmount(const AssmTranRow& row, char direction) {
  const bool used = direction != kAssmDirectionDisassemble && !row.service;
  // Assembling values only the stock really taken, not the shortage. With 8 available, 10 needed,
  // a cost of 24 and a fraction of 12, it is 8 * 24 / 12 = 16.00. Services and disassembled
  // components are valued at the whole need.
  const double quantity = used ? row.available - row.newOnHand : row.needed;
  return PkRound(quantity * row.cost / AssmFraction(row.fraction), 2);
}

// The two rules differ when stock is short: with 8 available and 10 needed, kNeeded reserves 10
// and the other rule 8. What was reserved by one rule has to be released by the same one.
double AssmRowReservation(const AssmTranRow& row, char direction, AssmReserve rule) {
  if (row.service) return 0;
  if (rule == AssmReserve::kNeeded) return row.needed;
  return direction == kAssmDirectionDisassemble ? 0 : row.available - row.newOnHand;
}

// Same rules as for a row, but a stored line does not tell whether its item is a service, so
// callers have to leave services out themselves.
double AssmLineReservation(const TagAssmDetail& line, AssmReserve rule) {
  if (rule == AssmReserve::kNeeded) return line.Needed;
  return line.Direction == kAssmDirectionDisassemble ? 0 : line.Available - line.NewOnHand;
}

void AssmLineFromRow(const AssmTranRow& row, const char* number, char direction, TagAssmDetail* line) {
  *line = TagAssmDetail{};
  // The target line is zeroed beforehand and at most the number's width is copied, so the field
  // stays terminated.
  std::memcpy(line->TranNumber, number, strnlen(number, kAssmTranNumberSize - 1));
  line->Sequence = static_cast<int16_t>(row.sequence);
  ItemCodeForm(line->ComponentCode, CodeView(row.code, sizeof row.code));
  line->ShortOverride = row.override == 'Y' ? 'Y' : 'N';
  line->Direction = direction;
  line->Available = row.available;
  line->Needed = row.needed;
  line->ShortQty = row.shortQty;
  line->NewOnHand = row.newOnHand;
  line->AmountShifted = AssmRowAmount(row, direction);
  line->BuyFraction = row.fraction;
}

bool AssmTranNumberNext(int16_t gnrl, bool reserve, char* text) {
  return TransNumberNext(kAssmNumberKind, gnrl, reserve ? 1 : 0, text);
}

// Brings a typed number into its stored form: spaces are cut at both ends, text too long loses its
// end, and the rest is right-aligned. All numbers then have one width, so as keys 9 sorts before
// 10. Null or blank input gives a number of spaces only.
void AssmTranNumberForm(const char* typed, char number[kAssmTranNumberSize]) {
  std::string t = typed ? std::string(typed, strnlen(typed, 64)) : std::string();
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  if (t.size() > kAssmTranNumberSize - 1) t.resize(kAssmTranNumberSize - 1);
  std::snprintf(number, kAssmTranNumberSize, "%*s", kAssmTranNumberSize - 1, t.c_str());
}

int AssmHeaderRead(int16_t headers, const char* number, TagAssmHeader* header) {
  TextKey key(number, kAssmTranNumberSize - 1);
  NxSetDefaults(headers, kAssmHeaderKeyNumber, -1);
  return NxRead(nx::kOpGetEqual, headers, key.bytes, header, sizeof *header);
}

// Builds one row for each line of the bill; stored is null for a transaction not yet on file. The
// stock figures are read afresh, and from the stored lines only the override and the reservation
// are used.
int AssmRowsBuild(const AssmTranFiles& files, const char* assembly, int units, char direction,
                  const TagAssmHeader* stored, std::vector<AssmTranRow>* rows) {
  rows->clear();
  const char costing = SysPrefGetChar(kAssmCostingOption);
  ItemKey key(assembly);
  const std::string wanted = CodeOf(assembly);
  BomComponentRec bill{};
  NxSetDefaults(files.bills, kBomKeyAssembly, -1);
  int16_t op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, files.bills, key.bytes, &bill, sizeof bill);
  if (st != 0 && !Exhausted(st)) return Failed(st, op, kAssemblyFile);
  if (st != 0 || CodeOf(bill.assemblyCode) != wanted) {
    MsgShow(kMsgAssmNoBill, kMsgOwnHelp);
    return kMsgAssmNoBill;
  }
  while (st == 0 && CodeOf(bill.assemblyCode) == wanted) {
    AssmTranRow row;
    std::memcpy(row.code, bill.componentCode, sizeof row.code);
    row.code[sizeof row.code - 1] = 0;
    // The bill's line number serves as the sequence, and this is how the stored line of the same
    // component is found again below.
    row.sequence = bill.lineNumber;
    row.needed = units * bill.quantity;
    TagProduct p{};
    ServiceRec s{};
    int status = 0;
    const int isProduct = ProductRead(files.products, row.code, true, &p, &status);
    if (isProduct < 0) return status;
    const int isService = isProduct ? 0 : ServiceRead(files.services, row.code, &s, &status);
    if (isService < 0) return status;
    if (!isProduct && !isService) {
      MsgShow(kMsgAssmComponentMissing, kMsgOwnHelp);
      // A component that is neither an active product nor an active service spoils the whole list,
      // so the rows gathered so far are dropped.
      rows->clear();
      return kMsgAssmComponentMissing;
    }
    double held = 0;
    if (stored) {
      TagAssmDetail line{};
      const int lst = LineRead(files.lines, stored->TranNumber, bill.lineNumber, &line);
      if (lst == 0) {
        row.stored = true;
        row.override = line.ShortOverride == 'Y' ? 'Y' : 'N';
        // The row's own reservation is handed on so that reopening a transaction does not show its
        // stock as taken by someone else.
        if (isProduct) held = AssmLineReservation(line, AssmReserve::kUsed);
      } else if (!Exhausted(lst)) {
        return Failed(lst, nx::kOpGetEqual, kAssemblyLineFile);
      }
    }
    if (isProduct) AssmRowProduct(p, held, direction, costing, &row);
    else AssmRowService(s, &row);
    rows->push_back(row);
    op = nx::kOpGetNext;
    st = NxRead(op, files.bills, key.bytes, &bill, sizeof bill);
  }
  if (st != 0 && !Exhausted(st)) return Failed(st, op, kAssemblyFile);
  return 0;
}

int AssmTranSave(const AssmTranFiles& files, AuditLog* audit, TagAssmHeader* header,
                 const std::vector<AssmTranRow>& rows, const TagAssmHeader* stored) {
  TxnScope txn(kAssemblyHeaderFile);
  if (int st = txn.Begin()) return st;
  TagAssmHeader onFile{};
  if (stored)
    if (int st = HeaderStillOpen(files.headers, header->TranNumber, &onFile)) return st;
  const char direction = header->Direction;
  // What each product holds now against what it held when stored: only the
  // difference is written, so the committed quantities never pass through a
  // state without this transaction's share.
  std::map<std::string, double> change;
  double total = 0;
  for (const AssmTranRow& row : rows) {
    TagAssmDetail line{};
    AssmLineFromRow(row, header->TranNumber, direction, &line);
    // Each line decides for itself between insert and update, since the bill may have gained lines
    // after the transaction was stored.
    int16_t op = nx::kOpInsert;
    double held = 0;  // what the line on file holds, read inside this transaction
    if (stored) {
      TagAssmDetail onFile{};
      const int st = LineRead(files.lines, header->TranNumber, line.Sequence, &onFile);
      if (st == 0) {
        op = nx::kOpUpdate;
        if (!row.service) held = AssmLineReservation(onFile, AssmReserve::kUsed);
      } else if (!Exhausted(st)) {
        return Failed(st, nx::kOpGetEqual, kAssemblyLineFile);
      }
    }
    LineKey key = LineKeyOf(header->TranNumber, line.Sequence);
    if (int st = NxWrite(op, files.lines, &key, &line, sizeof line)) return Failed(st, op, kAssemblyLineFile);
    total += line.AmountShifted;
    // Changes are summed by code, so a component on two lines is updated once. If one line goes
    // from 8 to 10 and the other from 5 to 4, the product gets +1.
    if (!row.service) change[CodeOf(row.code)] += AssmRowReservation(row, direction, AssmReserve::kUsed) - held;
  }
  for (const auto& [code, delta] : change)
    if (int st = CommittedAdd(files.products, code, delta)) return st;
  header->reserved41 = 0;
  header->PostedFlag = 'N';
  header->DeletedFlag = 'N';
  header->Amount = PkRound(total, 2);
  const double held = direction == kAssmDirectionDisassemble ? header->Quantity * AssmFraction(header->BuyFraction) : 0;
  // The assembled product also gets only the difference, against the header as read in this
  // transaction. A disassembly going from 24 to 36 units adds 12; one changed into an assembly
  // gives its 24 back.
  if (int st = CommittedAdd(files.products, CodeOf(header->AssemblyCode), held - DisassemblyHeld(stored ? &onFile : nullptr)))
    return st;
  const int16_t logged = stored ? nx::kOpUpdate : nx::kOpInsert;
  if (int st = HeaderWrite(files.headers, audit, header, stored != nullptr, logged)) return st;
  return txn.Commit();
}

// A transaction never saved has no lines or reservations to undo, but a header marked deleted is
// still inserted for its number.
int AssmTranDelete(const AssmTranFiles& files, AuditLog* audit, TagAssmHeader* header, const TagAssmHeader* stored) {
  TxnScope txn(kAssemblyHeaderFile);
  if (int st = txn.Begin()) return st;
  TagAssmHeader record = *header;
  if (stored) {
    if (int st = HeaderStillOpen(files.headers, header->TranNumber, &record)) return st;
    // All lines are collected before the first one is deleted, so the deletions cannot disturb the
    // walk through the file.
    std::vector<TagAssmDetail> lines;
    if (int st = LinesOf(files.lines, header->TranNumber, &lines)) return st;
    for (TagAssmDetail& line : lines) {
      LineKey key = LineKeyOf(line.TranNumber, line.Sequence);
      TagAssmDetail onFile{};
      // Reading the line by its key makes it the current record, which is the one the delete works
      // on.
      int st = NxRead(nx::kOpGetEqual, files.lines, &key, &onFile, sizeof onFile);
      if (st == 0) st = NxWrite(nx::kOpDelete, files.lines, &key, &onFile, sizeof onFile);
      if (st != 0) return Failed(st, nx::kOpDelete, kAssemblyLineFile);
      TagProduct p{};
      int status = 0;
      const int isProduct = ProductRead(files.products, line.ComponentCode, false, &p, &status);
      if (isProduct < 0) return status;
      // A code that is not in the product file belongs to a service, or to a product no longer on
      // file, and there is nothing to release.
      if (isProduct)
        if (int err = CommittedAdd(files.products, CodeOf(line.ComponentCode),
                                   -AssmLineReservation(line, AssmReserve::kUsed)))
          return err;
    }
    // This has to come before the record's quantity, direction and fraction are overwritten below,
    // because the held units are worked out from them.
    if (int st = CommittedAdd(files.products, CodeOf(record.AssemblyCode), -DisassemblyHeld(&record))) return st;
  } else {
    std::memcpy(record.TranNumber, header->TranNumber, sizeof record.TranNumber);
    std::memcpy(record.AssemblyCode, header->AssemblyCode, sizeof record.AssemblyCode);
  }
  std::memset(record.Reference, 0, sizeof record.Reference);
  std::memcpy(record.Reference, kAssmDeletedReference, sizeof kAssmDeletedReference);
  record.DeletedFlag = 'Y';
  record.PostedFlag = 'N';
  record.TranDate = header->TranDate;
  record.reserved41 = 0;
  record.Direction = header->Direction;
  record.Quantity = 0;
  record.Amount = 0;
  record.BuyFraction = header->BuyFraction;
  if (int st = HeaderWrite(files.headers, audit, &record, stored != nullptr, nx::kOpDelete)) return st;
  if (int st = txn.Commit()) return st;
  *header = record;
  return 0;
}
