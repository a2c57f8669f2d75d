/*
 * Writes, finds and deletes product history rows, rebuilds the base figures that history starts
 * from, reads and deletes item messages, and sets up new product records. Most of the file
 * routines work on the caller's handle, or open the file themselves when it is not positive.
 * Searches by item code seek the first row at or after the code and stop at the first row carrying
 * another one. The base rebuild runs in one transaction: first the products, then the documents
 * not yet posted.
 */
#include "posting/documents/prodhist.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/memory.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/doc_record.h"
#include "records/itemmsg_record.h"
#include "records/msgcode_record.h"
#include "records/systempref_record.h"

namespace {

constexpr int kKeyBufferSize = 256;

// Both statuses mean that no further record fits, which ends a search normally and is not reported
// as a failure.
bool ReadEnd(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

// The key of an item code in its stored form. A read overwrites it with the
// key of the record found: compare against code, which keeps the code asked
// for.
struct ItemKey {
  char bytes[kKeyBufferSize] = {};
  char code[kItemCodeSize] = {};
  // Both fields start with the same bytes. Only code can still be trusted after a read, so a loop
  // that seeks again from the start builds a new key.
  explicit ItemKey(const char* text) {
    ItemCodeForm(code, CodeView(text, kItemCodeChars));
    std::memcpy(bytes, code, sizeof code);
  }
};

// A null code compares as empty text. The field's last byte is left out of the comparison.
bool SameCode(const char* stored, const char* code) {
  return std::strncmp(stored, code ? code : "", kItemCodeSize - 1) == 0;
}

// A caller's handle on key path 0 for the call, its path and record position
// given back afterwards; or the file opened here.
class KeyPathGuard {
 public:
  // The position and the path are both taken before the switch to the new path. A handle that has
  // no current record yet fails the first call, and Restore then puts back the path alone.
  KeyPathGuard(int16_t handle, int16_t keyPath) : handle_(handle) {
    positioned_ = NxPosition(nx::kOpGetPosition, handle_, &position_) == nx::kOk;
    NxGetDefaults(handle_, &path_, nullptr);
    NxSetDefaults(handle_, keyPath, -1);
  }
  // 0, or the status of a failed restore.
  int Restore() {
    // The path goes back first, so that the position is restored under the path it was taken on.
    NxSetDefaults(handle_, path_, -1);
    if (!positioned_) return 0;
    uint32_t position = position_;
    return NxPosition(nx::kOpRestorePosition, handle_, &position);
  }

 private:
  int16_t handle_;
  int16_t path_ = 0;
  uint32_t position_ = 0;
  bool positioned_ = false;
};

// Zero and negative handles are passed on as 0, which makes the file object open the file itself
// and own it.
int OpenOrUse(FileHandle* file, int16_t given, int fileNumber) {
  return file->Use(given > 0 ? given : 0, fileNumber, nx::kModeNormal, OpenReport::kAll);
}

// The first line of a message, or empty.
std::string FirstLine(int number) {
  FileHandle messages;
  if (messages.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return {};
  char* list[kMsgListLines + 1] = {};
  int width = 0, count = 0;
  if (MsgReadLines(number, messages.get(), list, &width, &count, sizeof list) != 0) return {};
  // Copied into a string before MsgLinesFree gives back the memory the list points to.
  std::string line = count > 0 && list[0] ? list[0] : "";
  MsgLinesFree(list);
  return line;
}

bool Blank(const char* text, size_t width) {
  // The field may have no terminator, so it is tested through a zeroed copy. At most 63 bytes are
  // looked at.
  char copy[64] = {};
  std::memcpy(copy, text, std::min(width, sizeof copy - 1));
  return PkTextIsBlank(copy);
}

}  // namespace

// ---- History rows ---------------------------------------------------------------

int ProdHistWrite(int16_t handle, const TagProduct* product, const ServiceRec* service, ProdTranRec* row) {
  // A missing row, the history option switched off, or an amount and quantity both zero return 0
  // with nothing written. These tests come before the counter, so a skipped row uses up no number.
  if (!row) return 0;
  if (!SysPrefIsYes(kSysOptProductHistory)) return 0;
  if (PkIsZero(row->Amount) && PkIsZero(row->Quantity)) return 0;
  FileHandle file;
  if (int st = OpenOrUse(&file, handle, kProductHistoryFile)) return st;
  char number[kTransNumberTextSize] = {};
  // Taken only after the file is open, so a failed open costs no number. The -1 tells this failure
  // from a file status.
  if (!TransNumberNext(kProdHistCounter, 0, 1, number)) return -1;
  std::memcpy(row->TranNumber, number, sizeof row->TranNumber);
  row->TranNumber[sizeof row->TranNumber - 1] = '\0';
  // The product wins when both are given, and a service supplies its department only. With
  // neither, the values the caller put in the row stay.
  if (product) {
    std::memcpy(row->Department, product->departmentCode, sizeof row->Department);
    std::memcpy(row->ProductLinkCode, product->masterItemCode, sizeof row->ProductLinkCode);
    // The row's field is 4 bytes wide: only the product's warehouse code.
    std::memcpy(row->Warehouse, product->warehouseCode, sizeof row->Warehouse);
  } else if (service) {
    std::memcpy(row->Department, service->departmentCode, sizeof row->Department);
  }
  // The copies can fill these fields to the last byte, so each is cut to end in a zero.
  row->Department[sizeof row->Department - 1] = '\0';
  row->ProductLinkCode[sizeof row->ProductLinkCode - 1] = '\0';
  row->Warehouse[sizeof row->Warehouse - 1] = '\0';
  row->Posted = 'Y';
  char key[kKeyBufferSize];
  int st = NxWrite(nx::kOpInsert, file.get(), key, row, sizeof *row);
  if (st != nx::kOk) MsgDbError(st, 0, nx::kOpInsert, kProductHistoryFile, 0);
  return st;
}

int ProdHistExists(const char* code, int16_t handle) {
  FileHandle file;
  if (OpenOrUse(&file, handle, kProductHistoryFile)) return 0;
  KeyPathGuard guard(file.get(), kProdTranKeyProduct);
  ItemKey key(code);
  ProdTranRec row{};
  // A blank code reads the very first row instead of seeking, and then counts as found only if
  // that row's code is blank too.
  const bool blank = PkTextIsBlank(key.code);
  int st = NxRead(blank ? nx::kOpGetFirst : nx::kOpGetGreaterOrEqual, file.get(), key.bytes, &row, sizeof row);
  if (st != nx::kOk && !ReadEnd(st)) MsgDbError(st, 0, blank ? nx::kOpGetFirst : nx::kOpGetGreaterOrEqual,
                                                kProductHistoryFile, 0);
  // The seek may land on a later code: asking for AB1 when only AB2 has rows reads AB2, and the
  // comparison turns that into 0.
  const int found = st == nx::kOk && SameCode(row.ProductCode, key.code) ? 1 : 0;
  // A file opened here closes with the object, so only a caller's handle needs its place back.
  if (file.Owns()) return found;
  if (int rs = guard.Restore()) MsgDbError(rs, 0, nx::kOpRestorePosition, kProductHistoryFile, 0);
  return found;
}

// Returns 1 only when at least one row went and nothing failed. A 0 can mean no rows, a file that
// did not open or a failure part way, and rows already deleted are not put back here.
int ProdHistDelete(const char* code, int16_t handle) {
  FileHandle file;
  if (OpenOrUse(&file, handle, kProductHistoryFile)) return 0;
  KeyPathGuard guard(file.get(), kProdTranKeyProduct);
  StatusWindowOpen(kColorsMessage, -1, -1, 4, 58, nullptr);
  StatusWindowShow(1);
  const std::string title = FirstLine(kMsgProdHistDeleting);
  StatusWindowWriteAt(2, 2, -1, title.c_str());
  int deleted = 0;
  int failed = 0;
  for (;;) {
    // The key is built anew for each round because the read replaced its bytes. With the last row
    // deleted, the same seek finds the next one.
    ItemKey key(code);
    ProdTranRec row{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, file.get(), key.bytes, &row, sizeof row);
    if (st != nx::kOk) {
      if (!ReadEnd(st)) {
        MsgDbError(st, 0, nx::kOpGetGreaterOrEqual, kProductHistoryFile, 0);
        failed = 1;
      }
      break;
    }
    if (!SameCode(row.ProductCode, key.code)) break;
    char number[sizeof row.TranNumber + 1] = {};
    std::memcpy(number, row.TranNumber, sizeof row.TranNumber);
    // Two columns are left after the title, which starts at column 2: a title of 10 characters
    // ends at 11 and the number begins at 14.
    StatusWindowWriteAt(2, 4 + static_cast<int>(title.size()), -1, number);
    // No key is given: the delete acts on the record just read, so no other read on this handle
    // may come in between.
    st = NxWrite(nx::kOpDelete, file.get(), nullptr, &row, sizeof row);
    if (st != nx::kOk) {
      if (!ReadEnd(st)) {
        MsgDbError(st, 0, nx::kOpDelete, kProductHistoryFile, 0);
        failed = 1;
      }
      break;
    }
    ++deleted;
  }
  StatusWindowClose();
  if (!file.Owns()) guard.Restore();
  if (failed) return 0;
  return deleted > 0 ? 1 : 0;
}

// Each product's base is first set to its present stock and value, and the second pass then
// applies the lines of documents not yet posted. Opening and the product pass return the failing
// status itself; the document pass and the commit return a plain 1.
int ProdHistBaseRebuild() {
  FileHandle products, documents, lines;
  if (int st = products.Open(kProductFile, nx::kModeNormal, OpenReport::kAll)) return st;
  if (int st = documents.Open(kDocReceivingHeaderFile, nx::kModeNormal, OpenReport::kAll)) return st;
  if (int st = lines.Open(kDocReceivingLineFile, nx::kModeNormal, OpenReport::kAll)) return st;
  // All products or none: a rebuild cut short would leave bases that ignore
  // the unposted documents.
  TxnScope txn(kProductFile);
  if (int st = txn.Begin()) return st;

  StatusWindowOpen(kColorsMessage, -1, -1, 4, 50, nullptr);
  StatusWindowSelect(kStatusProdHistBase);
  FieldTableEntry defs[2]{};
  defs[0].row = 1;
  defs[0].column = 2;
  std::snprintf(defs[0].format, sizeof defs[0].format, "%%-20s");
  defs[1].row = 2;
  defs[1].column = 2;
  std::snprintf(defs[1].format, sizeof defs[1].format, "%%-20s");
  StatusWindowSetFields(defs, sizeof defs);
  StatusWindowShow(1);

  char key[kKeyBufferSize] = {};
  TagProduct product{};
  StatusWindowSetText(0, -1, "Products");
  int st = NxRead(nx::kOpGetFirst, products.get(), key, &product, sizeof product);
  while (st == nx::kOk) {
    char code[kItemCodeSize] = {};
    std::memcpy(code, product.code, sizeof code - 1);
    StatusWindowSetText(1, -1, code);
    // Written over, not added to, so running the rebuild again starts afresh.
    product.historyBaseQuantity = product.quantityOnHand;
    product.historyBaseValue = product.inventoryValue;
    st = NxWrite(nx::kOpUpdate, products.get(), nullptr, &product, sizeof product);
    if (st != nx::kOk) {
      MsgDbError(st, 0, nx::kOpUpdate, kProductFile, 0);
      StatusWindowClose();
      return st;
    }
    st = NxRead(nx::kOpGetNext, products.get(), key, &product, sizeof product);
  }
  if (st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 0, nx::kOpGetNext, kProductFile, 0);
    StatusWindowClose();
    return st;
  }

  StatusWindowSetText(0, -1, "Documents");
  TagBiPoHeader doc{};
  char docKey[kKeyBufferSize] = {};
  int failed = 0;
  st = NxRead(nx::kOpGetFirst, documents.get(), docKey, &doc, sizeof doc);
  while (st == nx::kOk && !failed) {
    // Posted and deleted documents are passed over; only those marked 'N' for both change a base.
    if (doc.posted == 'N' && doc.deleted == 'N') {
      char number[sizeof doc.docNumber + 1] = {};
      std::memcpy(number, doc.docNumber, sizeof doc.docNumber);
      StatusWindowSetText(1, -1, number);
      char lineKey[kKeyBufferSize] = {};
      // Header and line records begin with the same key bytes. With the rest of the key zeroed the
      // seek lands on the document's first line, and comparing the starts of the two records tells
      // when its lines end.
      std::memcpy(lineKey, &doc, kBiPoHeaderKeySize);
      TagBiPoDetail line{};
      int ls = NxRead(nx::kOpGetGreaterOrEqual, lines.get(), lineKey, &line, sizeof line);
      while (ls == nx::kOk && std::memcmp(&line, &doc, kBiPoHeaderKeySize) == 0) {
        // Lines of other kinds are skipped and leave the bases alone.
        if (line.LineKind == kLineProduct || line.LineKind == kLineNegativeStock) {
          ItemKey pk(line.ItemCode);
          // The product is read again for every line, so two lines with the same item add up
          // instead of the second overwriting the first.
          int ps = NxRead(nx::kOpGetEqual, products.get(), pk.bytes, &product, sizeof product);
          if (ps != nx::kOk) {
            MsgDbError(ps, 0, nx::kOpGetEqual, kProductFile, 0);
            failed = ps;
            break;
          }
          // With a base of 10, a line of 4 gives 6 on an invoice and 14 on another document type.
          // The value moves the same way.
          const double sign = doc.docType == kDocTypeInvoice ? -1.0 : 1.0;
          product.historyBaseQuantity += sign * line.QtyShipped;
          product.historyBaseValue += sign * line.ExtendedAmount;
          ps = NxWrite(nx::kOpUpdate, products.get(), nullptr, &product, sizeof product);
          if (ps != nx::kOk) {
            MsgDbError(ps, 0, nx::kOpUpdate, kProductFile, 0);
            failed = ps;
            break;
          }
        }
        ls = NxRead(nx::kOpGetNext, lines.get(), lineKey, &line, sizeof line);
      }
      // A line of the next document also ends the loop, with a good status; only a real read
      // failure is shown. One already reported inside the loop is not shown twice.
      if (!failed && ls != nx::kOk && !ReadEnd(ls)) {
        MsgDbError(ls, 0, nx::kOpGetNext, kDocReceivingLineFile, 0);
        failed = ls;
      }
    }
    if (!failed) st = NxRead(nx::kOpGetNext, documents.get(), docKey, &doc, sizeof doc);
  }
  if (!failed && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 0, nx::kOpGetNext, kDocReceivingHeaderFile, 0);
    failed = st;
  }
  StatusWindowClose();
  // Returning without the commit leaves the product changes uncommitted, those of the first pass
  // included.
  if (failed) return 1;
  return txn.Commit() == 0 ? 0 : 1;
}

// ---- Bill of materials and item messages -------------------------------------------

int AssmComponentExists(const char* code, int16_t handle) {
  // The handle is used as given and must be open. Afterwards it is put on the assembly path,
  // whatever path it had before, and its record position is not given back. A failed read shows
  // nothing and counts as not found.
  NxSetDefaults(handle, kBomKeyComponent, -1);
  ItemKey key(code);
  BomComponentRec line{};
  int st = NxRead(nx::kOpGetEqual, handle, key.bytes, &line, sizeof line);
  NxSetDefaults(handle, kBomKeyAssembly, -1);
  return st == nx::kOk ? 1 : 0;
}

namespace {

// Walks the message rows of an item; each returns true to stop. The status
// that ended the walk (0 when stopped by the callback).
template <class Each>
int ItemMsgWalk(int16_t handle, const char* code, Each each) {
  // Uses the key path a caller's handle is on and leaves its position where the walk ended, so a
  // caller in the middle of its own reading has to find its place again.
  FileHandle file;
  if (int st = OpenOrUse(&file, handle, kFileItemDetail)) return st;
  ItemKey key(code);
  ItemMsgRow row{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, file.get(), key.bytes, &row, sizeof row);
  while (st == nx::kOk && SameCode(row.itemCode, key.code)) {
    if (each(row)) return 0;
    st = NxRead(nx::kOpGetNext, file.get(), key.bytes, &row, sizeof row);
  }
  if (st != nx::kOk && !ReadEnd(st)) {
    MsgDbError(st, 0, nx::kOpGetEqual, kFileItemDetail, 0);
    return st;
  }
  // Running into another item's row ends with a good status. It is turned into end of file,
  // because 0 is kept for a stop by the callback.
  return st == nx::kOk ? nx::kEndOfFile : st;
}

}  // namespace

int ItemMsgExists(int16_t handle, const char* code) {
  int found = 0;
  // The assignment itself yields true, so the walk stops at the first row. A failed walk also
  // leaves found at 0.
  ItemMsgWalk(handle, code, [&](const ItemMsgRow&) { return (found = 1) != 0; });
  return found;
}

int ItemMsgNonPopupExists(int16_t handle, const char* code) {
  int found = 0;
  ItemMsgWalk(handle, code, [&](const ItemMsgRow& row) {
    // Pop-up rows are passed over, and the first row of another kind ends the walk.
    if (row.kind != kItemMsgPopup) found = 1;
    return found != 0;
  });
  return found;
}

// Adds to out without clearing it. A row holds either its own text or a message code; a code
// brings in its lines from the message file, each with the row's kind, and blank lines are
// dropped.
int ItemMsgLinesRead(int16_t handle, int16_t msgsHandle, const char* code, bool popupOnly,
                     std::vector<ItemMsgLine>* out) {
  FileHandle msgs;
  int failed = 0;
  auto add = [&](char kind, const char* text, size_t width) {
    if (Blank(text, width)) return;
    ItemMsgLine line;
    line.kind = kind;
    std::memcpy(line.text, text, std::min(width, sizeof line.text - 1));
    out->push_back(line);
  };
  int st = ItemMsgWalk(handle, code, [&](const ItemMsgRow& row) {
    if (popupOnly && row.kind != kItemMsgPopup) return false;
    if (Blank(row.messageCode, sizeof row.messageCode)) {
      add(row.kind, row.text, sizeof row.text);
      return false;
    }
    // Opened at the first row that needs it, so an item with plain text rows alone never touches
    // the message file.
    if (!msgs.IsOpen()) {
      if ((failed = OpenOrUse(&msgs, msgsHandle, kMessageCodeFile)) != 0) return true;
    }
    char key[kKeyBufferSize] = {};
    std::memcpy(key, row.messageCode, sizeof row.messageCode);
    MessageCodeRec rec{};
    int rs = NxRead(nx::kOpGetEqual, msgs.get(), key, &rec, sizeof rec);
    // A code that is no longer on file is skipped and the walk goes on; other statuses stop it.
    if (rs == nx::kKeyNotFound) return false;
    if (rs != nx::kOk) {
      MsgDbError(rs, 0, nx::kOpGetEqual, kMessageCodeFile, 0);
      failed = rs;
      return true;
    }
    for (const auto& line : rec.lines) add(row.kind, line, sizeof line);
    return false;
  });
  // Looked at first, because a stop from the callback makes the walk return 0 and would hide the
  // failure.
  if (failed) return failed;
  return ReadEnd(st) ? 0 : st;
}

int ItemMsgLineCount(int16_t handle, int16_t msgsHandle, int32_t* count, const char* code, bool popupOnly) {
  std::vector<ItemMsgLine> lines;
  const int st = ItemMsgLinesRead(handle, msgsHandle, code, popupOnly, &lines);
  // Set after a failure too, then counting the lines gathered up to that point.
  if (count) *count = static_cast<int32_t>(lines.size());
  return st;
}

// Deletes from the front until the seek finds no more rows of the item. It never returns 0: key
// not found or end of file is the normal finish, also when there were no rows at all, and callers
// must not take those for errors.
int ItemMsgDeleteAll(int16_t handle, const char* code) {
  FileHandle file;
  if (int st = OpenOrUse(&file, handle, kFileItemDetail)) return st;
  for (;;) {
    ItemKey key(code);
    ItemMsgRow row{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, file.get(), key.bytes, &row, sizeof row);
    if (st != nx::kOk) return st;
    if (!SameCode(row.itemCode, key.code)) return nx::kKeyNotFound;
    st = NxWrite(nx::kOpDelete, file.get(), nullptr, &row, sizeof row);
    if (st != nx::kOk) {
      MsgDbError(st, 0, nx::kOpDelete, kFileItemDetail, 0);
      return st;
    }
  }
}

// ---- Product records -----------------------------------------------------------

int ProdInitRecord(TagProduct* product) {
  // A null product is ignored and still gives 0.
  if (!product) return 0;
  std::memset(product, 0, sizeof *product);
  product->assemblyFlag = 'N';
  product->taxableFlag = 'Y';
  product->secondTotalFlag = 'N';
  product->spareFlag = 'N';
  product->serialFlag = 'N';
  product->codePrinting = 'Y';
  // Set to 1 because the clearing above left both fractions at zero.
  product->buyFraction = 1;
  product->sellFraction = 1;
  product->activeFlag = kItemActive;
  return 0;
}

int ProdFlagsNormalize(TagProduct* product) {
  if (!product) return 0;
  // Turns 'N', 'n' and a zero byte into 'N' and everything else into 'Y', so 'y' and even a space
  // become 'Y'. The code printing and active flags are not touched.
  for (char* flag : {&product->assemblyFlag, &product->taxableFlag, &product->secondTotalFlag, &product->spareFlag,
                     &product->serialFlag})
    *flag = (*flag == 'N' || *flag == 'n' || *flag == 0) ? 'N' : 'Y';
  return 0;
}
