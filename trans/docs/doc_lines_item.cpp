// The item field of the lines page: the typed text resolved to a product,
// service, code, message or text line, the line filled from it, and the
// lookup, maintenance and substitute keys that find or add an item.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/users.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_kitlines.h"
#include "docs/doc_line.h"
#include "docs/doc_linebuild.h"
#include "docs/doc_lineinsert.h"
#include "docs/doc_lines.h"
#include "docs/doc_strip.h"
#include "docs/doc_tax.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "maint/bipocode/bipocode_screen.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/product/product_screen.h"
#include "maint/service/service_screen.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "posting/documents/billing_calc.h"
#include "records/altproduct_record.h"
#include "records/product_record.h"

namespace {

constexpr int32_t kKeyPlus = '+';

bool ReceivingOrReturn(int kind) { return kind == kDocReceiving || kind == kDocPurchaseReturn; }
bool ProductKind(int lk) { return lk == kLineProduct || lk == kLineNonInventory || lk == kLineNegativeStock; }

std::string Trim(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  size_t b = 0;
  while (b < t.size() && t[b] == ' ') ++b;
  return t.substr(b);
}
std::string TextOf(const char* field, size_t size) { return Trim(std::string(field, strnlen(field, size))); }

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(N - 1, text.size()));
}

struct Row {
  DocWindow* w = nullptr;
  DocSession* s = nullptr;
  DocRowEdit* r = nullptr;
  FieldTableEntry* t = nullptr;
};
bool RowOf(TagForm* form, Row* out) {
  out->w = DocWindowOf(form);
  if (!out->w || !out->w->rowEdit) return false;
  out->s = &out->w->session;
  out->r = out->w->rowEdit;
  out->t = out->r->fields.data();
  return true;
}

void ItemPut(const Row& row, const std::string& text) {
  PkFieldSet(row.t, kLfItem, text.c_str());
  PkFieldRedisplay(row.t, kLfItem);
}

std::string EntryText(const DocSession& s) { return Trim(s.lines.entryText); }

void ProductsUnlock(const DocSession& s) {
  const int16_t st = NxUnlock(nx::kOpUnlockAll, s.files[kDocSlotProducts], 0);
  if (st != 0) MsgDbError(st, 0, nx::kOpUnlockAll, kProductFile, 0);
}

void StripShow(DocWindow* w) {
  DocTotalsStripShow(w->session.kind, &w->session.header, &w->form.window, w->session.serviceLayout);
}

bool RowKey(int32_t key) {
  return key == kPkKeyUp || key == kKeyPlus || key == kPkKeyF10 || key == kPkKeyDown;
}

// The purchase-order line a receiving line receives, read with a lock when
// it holds the item typed. false after a reported failure.
bool OrderLineRead(const Row& row, const std::string& text) {
  DocSession& s = *row.s;
  row.r->orderLine = TagBiPoDetail{};
  if (row.r->line.OrderLineId <= 0) return true;
  const int16_t orders = s.files[kDocSlotOrderLines];
  KeyPath byId(orders, 5);
  int32_t id = row.r->line.OrderLineId;
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &id, sizeof id);
  TagBiPoDetail found{};
  int st = NxRead(nx::kOpGetEqual, orders, key, &found, sizeof found);
  if (st == nx::kKeyNotFound) return true;
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kDocOrderLineFile, 0);
    return false;
  }
  if (TextOf(found.ItemCode, sizeof found.ItemCode) != text) return true;
  std::memcpy(key, &id, sizeof id);
  st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, orders, key, &row.r->orderLine, sizeof row.r->orderLine);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kDocOrderLineFile, 0);
    row.r->orderLine = TagBiPoDetail{};
    return false;
  }
  return true;
}

// The rows again from the file after lines were taken out or put in.
void RowsReload(const Row& row) {
  DocLinesLoad(*row.s);
  DocLinesDrawAll(row.w);
  DocRowLineRead(*row.s, row.s->lines.currentRow, &row.s->line);
}

// A message's texts as text lines of their own: appended after the document's
// last line, or (a line put in and waiting) into that line and fresh lines
// after it. The cursor ends on the row of the last one.
int32_t MessageLinesWrite(const Row& row) {
  DocSession& s = *row.s;
  DocLinesState& L = s.lines;
  const int16_t detail = s.files[kDocSlotDetail];
  const int lineFile = DocKindInfoOf(s.kind)->lineFile;
  std::vector<std::string> texts;
  for (const auto& text : row.r->message.lines) {
    const std::string t = TextOf(text, sizeof text);
    if (!t.empty()) texts.push_back(t);
  }
  bool first = true;
  for (size_t i = 0; i < texts.size(); ++i) {
    TagBiPoDetail line{};
    DocLineDescription(s.kind, &s.header, &line);
    Put(line.Description, texts[i]);
    line.DiscountableFlag = line.TaxableTotalFlag = line.DiscountFlag = 'N';
    int st = 0;
    if (L.insertedLineNo != 0 && first) {
      line.LineNo = static_cast<int16_t>(L.insertedLineNo);
      BiPoLineKey k = DocLineKeyBuild(s.kind, DocHeaderKeyOf(s.header), line.LineNo);
      TagBiPoDetail stored{};
      st = NxRead(nx::kOpGetEqual, detail, &k, &stored, sizeof stored);
      if (st == 0) st = NxWrite(nx::kOpUpdate, detail, nullptr, &line, sizeof line);
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpUpdate, lineFile, 0);
        return kPkStay;
      }
    } else if (L.insertedLineNo != 0) {
      std::vector<TagBiPoDetail> one{line};
      int32_t n = 0;
      if (DocLinesInsertAfter(s.kind, detail, s.line, &one, &n) != 0) return kPkStay;
      line = one.front();
      BiPoLineKey k = DocLineKeyBuild(s.kind, DocHeaderKeyOf(s.header), line.LineNo);
      st = NxRead(nx::kOpGetEqual, detail, &k, &line, sizeof line);
    } else {
      line.LineNo = static_cast<int16_t>(L.nextLineNo);
      st = NxWrite(nx::kOpInsert, detail, nullptr, &line, sizeof line);
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpInsert, lineFile, 0);
        return kPkStay;
      }
      L.nextLineNo += 5;
    }
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, lineFile, 0);
      return kPkStay;
    }
    first = false;
    if (i > 0) {
      if (L.currentRow + 1 >= L.visibleRows) {
        L.firstShown += 1;
        DocLinesLoad(s);
        L.currentRow = std::max(L.visibleRows - 1, 0);
        DocLinesDrawAll(row.w);
      } else {
        ++L.currentRow;
      }
    }
    NxPosition(nx::kOpGetPosition, detail, &L.rowPos[L.currentRow]);
    if (L.currentRow == 0) L.firstShown = line.LineNo;
    s.line = line;
    DocGridLineShow(s.kind, L.currentRow, s.serviceLayout, &line, &row.w->form.window);
  }
  return kPkGoOn;
}

// The line being edited into the stored current line's state after the
// user's change could not be taken: the text on entry back, row redrawn.
int32_t Refuse(const Row& row) {
  ItemPut(row, EntryText(*row.s));
  DocRowShow(row.w, &row.r->line);
  return kPkStay;
}

// The item check with a key of the caller's, put back afterwards.
int32_t CheckWithKey(TagForm* form, int32_t key) {
  const int32_t saved = form->lastKey;
  form->lastKey = key;
  const int32_t result = DocLineItemCheck(form);
  form->lastKey = saved;
  return result;
}

// A chosen item into the field and through the item check.
int32_t ItemTake(TagForm* form, const Row& row, const std::string& text) {
  // Taken from a list away from the item field, the item is checked as if
  // typed over the row's own: the text on entry is the row's item, not the
  // other field's (else the row's own product taken again would start the
  // row over and leave its stock moved).
  if (PkFieldCurrent(form) != kLfItem) Put(row.s->lines.entryText, Trim(PkFieldText(row.t, kLfItem)));
  ItemPut(row, text);
  return CheckWithKey(form, form->lastKey);
}

// 0 given as 64: the field was filled by the routine.
int32_t Filled(int32_t result) { return result == kPkGoOn ? kPkAccepted : result; }

// A stored row's own item checked first; a refusal puts it back. Away from
// the item field the item was checked when the cursor left it, and the text
// on entry is another field's.
bool StoredRowChecked(TagForm* form, const Row& row, int32_t key) {
  if (!DocRowStored(*row.s) || row.s->lines.insertedLineNo != 0) return true;
  if (PkFieldCurrent(form) != kLfItem) return true;
  if (CheckWithKey(form, key) != kPkStay) return true;
  ItemPut(row, TextOf(row.s->line.ItemCode, sizeof row.s->line.ItemCode));
  DocRowShow(row.w, &row.r->line);
  return false;
}

// Runs a maintenance screen over a document file: true when it saved a record.
bool Maintain(int32_t (*edit)(TagLookUp*), int file, int length, int16_t handle, void* record) {
  return DocMaintenanceRun(edit, file, length, handle, record);
}

bool ProductReread(const DocSession& s, uint32_t position, TagProduct* product) {
  if (position == 0) return true;
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &position, sizeof position);
  const int st = NxRead(nx::kOpGetDirect, s.files[kDocSlotProducts], key, product, sizeof *product);
  if (st != 0) MsgDbError(st, 1, nx::kOpGetDirect, kProductFile, 0);
  return st == 0;
}

}  // namespace

int32_t DocLineItemCheck(TagForm* form) {
  Row row;
  if (!RowOf(form, &row)) return kPkGoOn;
  DocSession& s = *row.s;
  DocRowEdit& r = *row.r;
  const int32_t key = form->lastKey;
  const bool stored = DocRowStored(s);
  if (!ReceivingOrReturn(s.kind)) {
    if (PkFieldCurrent(form) == kLfItem) PkKeyEnable(&form->keys, kPkKeyAltP, true);
    if (key == kPkKeyAltP) return kPkGoOn;
  }
  std::string text = Trim(PkFieldText(row.t, kLfItem));
  if (s.posted == 'Y') {
    ItemPut(row, TextOf(r.line.ItemCode, sizeof r.line.ItemCode));
    const bool blank = TextOf(r.line.ItemCode, sizeof r.line.ItemCode).empty();
    if (blank && (key == kPkKeyEnter || key == kPkKeyDown || key == kKeyPlus)) {
      MsgShow(kMsgPostedNoChange, kMsgOwnHelp);
      return kPkStay;
    }
    return key == kPkKeyUp || key == kPkKeyDown || key == kPkKeyF10 ? kPkEnd : kPkGoOn;
  }
  if (key == kPkKeyF6) return kPkGoOn;
  if (key == kPkKeyShiftF7 && !stored && text.empty()) return kPkGoOn;  // nothing to put a line before
  if (s.lines.insertedLineNo != 0) {
    // Another line may go in before the empty one.
    if (key == kPkKeyShiftF6 || (key == kPkKeyShiftF7 && text.empty())) return kPkGoOn;
    if (text.empty()) {
      MsgShow(kMsgItemBlank, kMsgOwnHelp);
      return kPkStay;
    }
  }
  const std::string stock = TextOf(r.line.ItemCode, sizeof r.line.ItemCode);
  const bool rowChanged = std::memcmp(&r.line, &s.line, sizeof r.line) != 0 || text != stock;
  const std::string entry = EntryText(s);
  if (!(key == kPkKeyShiftF6 && stored && text.empty())) {
    if (RowKey(key) && !rowChanged) {
      if (key == kPkKeyF10 && s.lines.currentRow == 0 && !stored) {
        MsgShow(kMsgFirstRowEmpty, kMsgOwnHelp);
        return kPkStay;
      }
      if (key == kPkKeyUp || key == kPkKeyF10) return kPkEnd;
      if (key == kPkKeyDown && !text.empty()) return kPkEnd;
    }
    if (RowKey(key) && rowChanged && text == entry) return DocLineSave(form);
    if (text.empty()) {
      MsgShow(kMsgItemBlank, kMsgOwnHelp);
      return kPkStay;
    }
  }
  const char mode = key == kPkKeyShiftF6 || stored || (rowChanged && entry.empty()) ? 'B' : 0;
  DocLineItemTargets targets;
  targets.products = s.files[kDocSlotProducts];
  targets.services = s.files[kDocSlotServices];
  targets.codes = s.files[kDocSlotCodes];
  targets.messages = s.files[kDocSlotMessages];
  TagProduct found{};
  const int kindFound = DocLineItemResolve(targets, s.kind, text.c_str(), &found, &r.code, &r.message, mode);
  if (kindFound == 0) {
    ItemPut(row, entry);
    return kPkStay;
  }
  s.lastLineKind = static_cast<uint8_t>(kindFound);
  // The resolve holds a stock product under its lock on every kind but the
  // recurring invoice.
  const bool held = (kindFound == kLineProduct || kindFound == kLineNegativeStock) && s.kind != kDocRecurringInvoice;
  r.held = held ? found : TagProduct{};
  if (ProductKind(kindFound)) {
    char whse[sizeof found.warehouseCode + 1] = {};
    std::memcpy(whse, found.warehouseCode, sizeof found.warehouseCode);
    if (!PkTextIsBlank(whse) && !UserWarehouseAllowed(0, SignedOnUserId().c_str(), whse, 0)) {
      MsgShow(kMsgLineWarehouse, kMsgOwnHelp);
      ItemPut(row, entry);
      return kPkStay;
    }
  }
  const bool itemKind = ProductKind(kindFound) || kindFound == kLineService;
  if (itemKind && std::strncmp(found.code, r.product.code, sizeof found.code) != 0) {
    r.product = found;
    if (rowChanged && key != kPkKeyShiftF6 && s.kind == kDocInvoice)
      ProdServMsgShow(s.ItemMsgsHandle(), s.files[kDocSlotMessages], s.kind, &r.product);
    if (s.kind == kDocReceiving && (kindFound == kLineProduct || kindFound == kLineNegativeStock)) {
      if (!OrderLineRead(row, text)) return kPkStay;
    } else {
      r.orderLine = TagBiPoDetail{};
    }
  } else if (text != stock) {
    r.orderLine = TagBiPoDetail{};
  }
  if (!rowChanged || text == entry) {
    if (key == kPkKeyUp || key == kPkKeyDown || key == kPkKeyF10) return DocLineSave(form);
    if (!ReceivingOrReturn(s.kind)) PkKeyEnable(&form->keys, kPkKeyAltP, false);
    return kPkGoOn;
  }
  if (DocKindIsPurchase(s.kind) && (kindFound == kLineService || kindFound == kLineNonInventory)) {
    MsgShow(kindFound == kLineService ? kMsgPurchaseService : kMsgPurchaseNonInventory, kMsgOwnHelp);
    if (kindFound == kLineNonInventory) ProductsUnlock(s);
    r.product = r.held = TagProduct{};
    return Refuse(row);
  }
  if (stored && text != entry) {
    // The undo lets go of the old line's product, which may be this one.
    // The totals hold the row as it stands, and move from it to the new
    // line below: the undo leaves them alone.
    r.held = TagProduct{};
    int reported = 0;
    if (!DocLineStockUndo(s.kind, s.files[kDocSlotServices], s.files[kDocSlotProducts], s.yearSlot, &reported,
                          nullptr, &s.line, &r.line)) {
      ProductsUnlock(s);
      return kPkStay;
    }
    if (reported && !DocKindIsPurchase(s.kind)) {
      Put(s.lines.rowItem, text);
      DocDeleteKitLines(s.kind, s.files[kDocSlotDetail], &s.line);
      RowsReload(row);
    }
    r.before = r.line;
  }
  if (DocLineFill(form, kindFound) != kPkGoOn) return kPkStay;
  if (kindFound == kLineMessage && s.lines.rowPos[s.lines.currentRow] != 0 && entry.empty()) {
    // The texts were written as lines of their own: the row editor starts
    // again on the row of the last.
    StripShow(row.w);
    s.lines.insertedLineNo = 0;
    form->lastKey = kDocKeyRowRestart;
    return kPkEnd;
  }
  BillingLineCompute(s.kind, &r.line, DocRowHeld(r), s.WeightProductsHandle(), s.files[kDocSlotWeightUnits]);
  std::memcpy(r.line.CustVendCode, s.header.custVendCode, sizeof r.line.CustVendCode);
  DocRowShow(row.w, &r.line);
  BillingTotalsUpdate(&s.header, &r.line, &r.before);
  DocGridColumnNine(form);
  StripShow(row.w);
  s.lines.insertedLineNo = 0;
  Put(s.lines.entryText, text);
  if (key == kPkKeyUp || key == kPkKeyDown || key == kPkKeyF10) return DocLineSave(form);
  return kPkGoOn;
}

int32_t DocLineFill(TagForm* form, int kindFound) {
  Row row;
  if (!RowOf(form, &row)) return kPkStay;
  DocSession& s = *row.s;
  DocRowEdit& r = *row.r;
  TagBiPoDetail& line = r.line;
  switch (kindFound) {
    case kLineProduct:
    case kLineNonInventory:
    case kLineNegativeStock:
    case kLineService:
      DocRowFieldStates(row.w, static_cast<uint8_t>(kindFound));
      DocLineFromProduct(&s.price, s.kind, s.interfaceType, s.header.department, s.header.docNumber,
                         s.header.receiptNumber, &s.header, &line, &r.before, &r.product);
      if (s.kind == kDocPurchaseOrder) r.product.quantityOnOrder += line.QtyOrdered;
      line.LineKind = static_cast<uint8_t>(kindFound);
      LineTaxBlockFill(r.product.taxableFlag, s.header.tax1, &line.Tax1);
      LineTaxBlockFill(r.product.taxableFlag, s.header.tax2, &line.Tax2);
      line.DiscountableFlag = 'Y';
      line.TaxableTotalFlag = r.product.secondTotalFlag;
      line.DiscountFlag = 'Y';
      return kPkGoOn;
    case kLineCode:
      DocRowFieldStates(row.w, kLineCode);
      DocLineFromCode(s.kind, s.header.docNumber, s.header.receiptNumber, &r.code, &line, &r.before);
      line.LineKind = kLineCode;
      LineTaxBlockFill(r.code.taxableFlag, s.header.tax1, &line.Tax1);
      LineTaxBlockFill(r.code.taxableFlag, s.header.tax2, &line.Tax2);
      line.DiscountableFlag = r.code.flag71;
      line.TaxableTotalFlag = r.code.flag72;
      line.DiscountFlag = 'Y';
      return kPkGoOn;
    case kLineDescription:
    case kLineHidden:
      DocRowFieldStates(row.w, static_cast<uint8_t>(kindFound));
      r.before = line;
      DocLineDescription(s.kind, &s.header, &line);
      line.DiscountableFlag = line.TaxableTotalFlag = line.DiscountFlag = 'N';
      if (kindFound == kLineHidden) {
        std::snprintf(line.ItemCode, sizeof line.ItemCode, "H%13s", "");
        line.LineKind = kLineHidden;
      }
      return kPkGoOn;
    case kLineMessage:
      DocRowFieldStates(row.w, kLineMessage);
      if (EntryText(s).empty()) {
        if (MessageLinesWrite(row) != kPkGoOn) return kPkStay;
        line = s.line;
      } else {
        r.before = line;
        DocLineDescription(s.kind, &s.header, &line);
        Put(line.Description, TextOf(r.message.lines[0], sizeof r.message.lines[0]));
      }
      line.LineKind = kLineMessage;
      line.DiscountableFlag = line.TaxableTotalFlag = line.DiscountFlag = 'N';
      return kPkGoOn;
    default:
      return kPkGoOn;
  }
}

int32_t DocLineLookupMenu(TagForm* form) {
  Row row;
  if (!RowOf(form, &row)) return kPkStay;
  DocSession& s = *row.s;
  DocRowEdit& r = *row.r;
  // What was typed in the field the list is called from counts first: a
  // choice leaves that field as filled, and its own check (a quantity's
  // stock among them) would not run for it.
  if (const int32_t finished = DocRowFieldFinish(form); finished != kPkGoOn && finished != kPkAccepted)
    return finished;
  if (!StoredRowChecked(form, row, form->lastKey)) return kPkStay;
  // A list may change products: the one held is read again.
  r.held = TagProduct{};
  const bool purchase = DocKindIsPurchase(s.kind);
  int choice = 1;
  const int asked = MsgAsk(purchase ? kMsgLookupPurchase : kMsgLookupBilling, kMsgOwnHelp, &choice);
  if (asked != 0 || choice == 0) return kPkStay;
  if (purchase && choice >= 4) ++choice;  // no services on purchase kinds
  if (choice >= 6 || s.posted == 'Y') return kPkStay;
  const std::string text = Trim(PkFieldText(row.t, kLfItem));
  int32_t result = kPkStay;
  switch (choice) {
    case 1: {
      uint32_t position = 0;
      FilePositionGet(&position, s.files[kDocSlotProducts]);
      TagProduct chosen{};
      if (!FlyProducts(text.c_str(), 0, s.files[kDocSlotProducts], &chosen, 4, 9, 13, 60, nullptr, 1)) {
        ProductReread(s, position, &r.product);
        return kPkStay;
      }
      if (chosen.productType == kProdTypeService) {
        MsgShow(kMsgChoiceNotService, kMsgOwnHelp);
        return kPkStay;
      }
      const auto& vendorCode = chosen.vendorProductCodes[0];
      result = ItemTake(form, row, chosen.codePrinting == 'V' ? TextOf(vendorCode, sizeof vendorCode)
                                                              : TextOf(chosen.code, sizeof chosen.code));
      break;
    }
    case 2: {
      const int file = purchase ? kPurchaseCodeFile : kBillingCodeFile;
      if (!FlyBiPoCodes(text.c_str(), file, 0, s.files[kDocSlotCodes], &r.code, 5, 27, 10, 45, nullptr))
        return kPkStay;
      result = ItemTake(form, row, "C " + TextOf(r.code.code, sizeof r.code.code));
      break;
    }
    case 3: {
      MessageCodeRec message{};
      if (!FlyMessages(text.c_str(), 0, s.files[kDocSlotMessages], &message, 5, 13, 13, 55, nullptr))
        return kPkStay;
      result = ItemTake(form, row, "M " + TextOf(message.code, sizeof message.code));
      break;
    }
    case 4: {
      ServiceRec service{};
      if (!FlyServices(text.c_str(), 0, s.files[kDocSlotServices], &service, 4, 9, 13, 60, nullptr, 1))
        return kPkStay;
      TagProduct item{};
      ItemRecordFromService(&item, &service);
      if (item.productType != kProdTypeService) {
        MsgShow(kMsgChoiceWrongKind, kMsgOwnHelp);
        return kPkStay;
      }
      r.product = item;
      result = ItemTake(form, row, TextOf(item.code, sizeof item.code));
      break;
    }
    case 5: {
      uint8_t master[512] = {};
      TagProduct chosen{};
      if (!FlyMasterItems(text.c_str(), 0, s.files[kDocSlotMasterItems], master, 4, 9, 13, 60, nullptr, 1,
                          s.files[kDocSlotProducts], &chosen))
        return kPkStay;
      if (chosen.productType == kProdTypeService) {
        MsgShow(kMsgChoiceNotService, kMsgOwnHelp);
        return kPkStay;
      }
      result = ItemTake(form, row, TextOf(chosen.code, sizeof chosen.code));
      break;
    }
    default:
      return kPkStay;
  }
  return Filled(result);
}

int32_t DocLineEditItemMenu(TagForm* form) {
  Row row;
  if (!RowOf(form, &row)) return kPkStay;
  DocSession& s = *row.s;
  DocRowEdit& r = *row.r;
  // The row as typed is written before another screen runs: a maintenance
  // screen or the item it brings back never meets stock the line has not
  // taken yet.
  if (const int32_t finished = DocRowFieldFinish(form); finished != kPkGoOn && finished != kPkAccepted)
    return finished;
  if (!StoredRowChecked(form, row, form->lastKey)) return kPkStay;
  if (DocLineSave(form) != kPkEnd) return kPkStay;
  // The maintenance screen may change the product: it is read again.
  r.held = TagProduct{};
  const bool purchase = DocKindIsPurchase(s.kind);
  int choice = 1;
  if (MsgAsk(purchase ? kMsgEditPurchase : kMsgEditBilling, kMsgOwnHelp, &choice) != 0 || choice == 0)
    return kPkStay;
  if (choice >= (purchase ? 5 : 6)) return kPkStay;
  if (purchase && choice == 4) choice = 5;  // purchase kinds have no services
  const std::string text = Trim(PkFieldText(row.t, kLfItem));
  const bool serviceLine = s.line.LineKind == kLineService;
  uint32_t position = 0;
  FilePositionGet(&position, s.files[kDocSlotProducts]);
  int32_t result = kPkStay;
  switch (choice) {
    case 1: {
      TagProduct edited{};
      Put(edited.code, text);
      if (!Maintain(&EditProduct, kProductFile, sizeof edited, s.files[kDocSlotProducts], &edited)) {
        ProductReread(s, position, &r.product);
        return kPkStay;
      }
      if (serviceLine) {
        MsgShow(kMsgChoiceWrongKind, kMsgOwnHelp);
        return kPkStay;
      }
      result = ItemTake(form, row, TextOf(edited.code, sizeof edited.code));
      if (std::strncmp(r.product.code, edited.code, sizeof edited.code) == 0) r.product = edited;
      break;
    }
    case 2: {
      if (!Maintain(purchase ? &EditPOCode : &EditBillCode, purchase ? kPurchaseCodeFile : kBillingCodeFile,
                    sizeof r.code, s.files[kDocSlotCodes], &r.code))
        return kPkStay;
      result = ItemTake(form, row, "C " + TextOf(r.code.code, sizeof r.code.code));
      break;
    }
    case 3: {
      MessageCodeRec message{};
      if (!Maintain(&EditMsgCode, kMessageCodeFile, sizeof message, s.files[kDocSlotMessages], &message))
        return kPkStay;
      result = ItemTake(form, row, "M " + TextOf(message.code, sizeof message.code));
      break;
    }
    case 4: {
      ServiceRec service{};
      if (!Maintain(&EditService, kServiceFile, sizeof service, s.files[kDocSlotServices], &service))
        return kPkStay;
      result = ItemTake(form, row, TextOf(service.code, sizeof service.code));
      break;
    }
    default: {
      // The product the master item screen added comes back to the line.
      char made[kItemCodeSize] = {};
      EditMasterItemsForLine(made);
      const std::string code = TextOf(made, sizeof made);
      if (code.empty()) {
        ProductReread(s, position, &r.product);
        return kPkStay;
      }
      if (serviceLine) {
        MsgShow(kMsgChoiceWrongKind, kMsgOwnHelp);
        return kPkStay;
      }
      result = ItemTake(form, row, code);
      break;
    }
  }
  return Filled(result);
}

int32_t DocLineSubstitute(TagForm* form) {
  Row row;
  if (!RowOf(form, &row)) return kPkStay;
  DocSession& s = *row.s;
  if (ReceivingOrReturn(s.kind)) return kPkStay;
  auto refuse = [&](const std::string& back) {
    ItemPut(row, back);
    PkKeyEnable(&form->keys, kPkKeyAltP, true);
    return kPkStay;
  };
  if (DocRowStored(s) && s.lines.insertedLineNo == 0 && CheckWithKey(form, ' ') == kPkStay)
    return refuse(TextOf(s.line.ItemCode, sizeof s.line.ItemCode));
  std::string text = Trim(PkFieldText(row.t, kLfItem));
  const std::string back = text;
  if (text.empty()) {
    uint32_t position = 0;
    FilePositionGet(&position, s.files[kDocSlotProducts]);
    TagProduct chosen{};
    if (!FlyProducts(nullptr, 0, s.files[kDocSlotProducts], &chosen, 4, 9, 13, 60, nullptr, 1)) {
      ProductReread(s, position, &row.r->product);
      return refuse(back);
    }
    text = TextOf(chosen.code, sizeof chosen.code);
  }
  FileHandle alternatives;
  const int st = alternatives.Open(kProductAltFile);
  if (st != 0) {
    MsgDbError(st, 1, -100, kProductAltFile, 0);
    return refuse(back);
  }
  TagAltProduct alt{};
  const bool chosen = FlyProductSubstitutes(text.c_str(), nullptr, 0, alternatives.get(), &alt, 4, 9, 13, 60);
  alternatives.Close();
  if (!chosen || s.posted == 'Y') return refuse(back);
  ItemPut(row, TextOf(alt.altCode, sizeof alt.altCode));
  const int32_t result = CheckWithKey(form, ' ');
  if (result == kPkGoOn || result == kPkEnd) return Filled(result);
  return refuse(back);
}
