/*
 * Makes back orders from the posted invoices. BackOrdersMake walks the posted headers, and for
 * each invoice InvoiceBackOrders inserts a record for every line still owed and marks that line as
 * taken, so a later run passes it by. Each invoice is one entry of a commit group, and the count
 * of records made is set back if its group is lost.
 */
#include "inventory/backorder_make.h"

#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/keypath.h"
#include "core/entrygroup.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"

namespace {

bool Set(char flag) { return flag == 'Y' || flag == 'y' || flag == 1; }

// Both statuses mean that the reads ran out, which is the normal end of a walk.
bool Exhausted(int st) { return st == nx::kEndOfFile || st == nx::kKeyNotFound; }

int Failed(int st, int op, int file) {
  MsgDbError(st, 1, op, file, 0);
  return st;
}

// The invoice's owed lines into back orders, inside the caller's transaction.
int InvoiceBackOrders(const TagBiPoHeader& h, int16_t lines, int16_t backOrders, int* made) {
  // Line number 0 starts the walk at the invoice's lowest line; the untouched copy then tells when
  // a line belongs to another document.
  const BiPoLineKey first = DocLineKeyBuild(kDocInvoice, DocHeaderKeyOf(h), 0);
  BiPoLineKey key = first;  // the reads leave the key of the record read here
  TagBiPoDetail line{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, lines, &key, &line, sizeof line);
  for (; st == 0 && DocLineBelongs(line, first); st = NxRead(nx::kOpGetNext, lines, &key, &line, sizeof line)) {
    if (!BackOrderLineOwed(line)) continue;
    BackOrderRec b = BackOrderFromLine(h, line);
    st = NxWrite(nx::kOpInsert, backOrders, nullptr, &b, sizeof b);
    if (st != 0) return Failed(st, nx::kOpInsert, kBackOrderFile);
    // The mark is written in the same transaction as the insert. Without it the next run would
    // make the same back order again.
    line.BackOrderTaken = kBackOrderTaken;
    st = NxWrite(nx::kOpUpdate, lines, nullptr, &line, sizeof line);
    if (st != 0) return Failed(st, nx::kOpUpdate, kDocInvoiceLineFile);
    ++*made;
  }
  // Write failures have already returned, so this status comes from a read.
  if (st != 0 && !Exhausted(st)) return Failed(st, nx::kOpGetNext, kDocInvoiceLineFile);
  return 0;
}

}  // namespace

// Takes fields with no closing zero, as it never reads past size. "  AB " gives "AB"; inner spaces
// stay.
std::string BackOrderText(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

BackOrderRec BackOrderFromLine(const TagBiPoHeader& header, const TagBiPoDetail& line) {
  BackOrderRec b{};
  std::memcpy(b.DocNumber, line.DocNumber, sizeof b.DocNumber);
  std::memcpy(b.ProductCode, line.ItemCode, sizeof b.ProductCode);
  std::memcpy(b.Description, line.Description, sizeof b.Description);
  std::memcpy(b.CustomerCode, line.CustVendCode, sizeof b.CustomerCode);
  std::memcpy(b.SalesPerson, header.salesPerson, sizeof b.SalesPerson);
  b.SellFraction = line.SellFraction;
  b.BackOrderDate = header.docDate;
  // The three discount fields are copied as one block, so they must stay adjacent and match the
  // size of Discount.
  static_assert(sizeof b.Discount == sizeof line.DiscountFlag + sizeof line.DiscountPct + sizeof line.DiscountAmount);
  std::memcpy(b.Discount, &line.DiscountFlag, sizeof b.Discount);
  b.QtyOrdered = line.QtyOrdered;
  b.QtyShipped = line.QtyShipped;
  b.QtyBackOrdered = line.QtyBackOrdered;
  b.UnitPrice = line.UnitPrice;
  return b;
}

bool BackOrderLineOwed(const TagBiPoDetail& line) {
  const bool stock = line.LineKind == kLineProduct || line.LineKind == kLineNonInventory ||
                     line.LineKind == kLineNegativeStock;
  return stock && line.QtyBackOrdered >= kBackOrderLeast && line.BackOrderTaken != kBackOrderTaken;
}

int BackOrdersMake(int16_t headers, int16_t lines, int16_t backOrders, int* made) {
  int count = 0;
  if (made) *made = 0;
  KeyPath byPosted(headers, kBiPoHeaderKeyPosted);
  KeyPath byNumber(lines, 0);
  // Invoices committed together, each whole; a failed commit keeps none of
  // the group and ends the run.
  EntryGroup group(kBackOrderFile);
  // 'Y' followed by zeros is the lowest key of the posted invoices; the walk ends at the first
  // header that is not posted.
  char key[nx::kMaxKeyLength] = {'Y'};
  TagBiPoHeader h{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, headers, key, &h, sizeof h);
  for (; st == 0 && h.posted == 'Y'; st = NxRead(nx::kOpGetNext, headers, key, &h, sizeof h)) {
    if (h.docType != kDocTypeInvoice || Set(h.deleted)) continue;
    int here = 0;
    const int rc = group.Entry([&] { return InvoiceBackOrders(h, lines, backOrders, &here); },
                               [&count, made, before = count] {
                                 // Uses the count copied before this invoice, since count itself
                                 // has moved on by the time a commit fails.
                                 count = before;
                                 if (made) *made = before;
                               });
    // Invoices finished before the failing one are still committed; -1 says that this failed too.
    if (rc != 0) return group.Commit() ? rc : -1;
    count += here;
    if (made) *made = count;
    if (group.Full() && !group.Commit()) return -1;
  }
  // The group ends before a read error is reported, so the message does not hold the transaction
  // open.
  if (!group.Commit()) return -1;
  if (st != 0 && !Exhausted(st)) return Failed(st, nx::kOpGetNext, kDocInvoiceHeaderFile);
  return 0;
}
