/*
 * Builds document lines in memory from a product, a message or charge code, or nothing but a
 * header, and puts an item's stored messages into an invoice as text lines. The product and code
 * builders save the caller's old line first, wipe the line and then fill it, so nothing of the
 * earlier item remains. DocItemMsgsInsert is the one routine here that adds lines to the file: it
 * reads the item's messages, makes a text line of each that is not a popup, and inserts them
 * together after the given line.
 */
#include "docs/doc_linebuild.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/keypath.h"
#include "core/progress.h"
#include "core/syspref.h"
#include "docs/doc_lineinsert.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "posting/assembly/assembly_lines.h"
#include "posting/documents/itemmsg_lines.h"
#include "records/itemmsg_record.h"
#include "records/msgcode_record.h"
#include "records/systempref_record.h"

namespace {

constexpr char kTextInsertingMessages[] = "RSMsgInsertDesc";
constexpr char kItemMsgHidden = 'H';

// Copies up to the first NUL, at most width characters, and leaves the field's last byte alone. No
// terminator is written and no old tail is cleared, so the field must hold zeros beforehand.
template <size_t N>
void Put(char (&field)[N], const char* text, size_t width) {
  std::memcpy(field, text, std::min({N - 1, width, strnlen(text, width)}));
}

void NumberPut(TagBiPoDetail* line, int kind, const char* docNumber, int32_t receiptNumber) {
  line->DocType = DocTypeLetter(kind);
  if (docNumber != nullptr) Put(line->DocNumber, docNumber, sizeof line->DocNumber);
  line->ReceiptNo = receiptNumber;
}

// The caller's handle, or the file opened for the call (failures reported).
int GivenOrOpened(FileHandle* file, int16_t given, int fileNumber) {
  // A handle of 0 or less means the caller has none open.
  if (given > 0) {
    *file = FileHandle::Borrow(given);
    return 0;
  }
  return file->Open(fileNumber, nx::kModeNormal, OpenReport::kAll);
}

}  // namespace

int DocLineKeyFromHeader(const TagBiPoHeader* header, TagBiPoDetail* line) {
  // The line record begins with the same key bytes as the header, so one block copy sets them.
  std::memcpy(line, header, kBiPoHeaderKeySize);
  std::memcpy(line->CustVendCode, header->custVendCode, sizeof line->CustVendCode);
  return 0;
}

int DocLineFromProduct(PriceCtx* price, int kind, char interfaceType, const char* department,
                       const char* docNumber, int32_t receiptNumber, const TagBiPoHeader* header,
                       TagBiPoDetail* line, TagBiPoDetail* oldCopy, const TagProduct* product) {
  if (oldCopy != nullptr) *oldCopy = *line;
  *line = TagBiPoDetail{};
  NumberPut(line, kind, docNumber, receiptNumber);
  Put(line->ItemCode, product->code, sizeof product->code);
  line->SellFraction = product->sellFraction;
  line->BuyFraction = product->buyFraction;
  Put(line->VendorProductCode, product->vendorProductCodes[0], sizeof product->vendorProductCodes[0]);
  const char* measure = DocKindIsPurchase(kind) ? product->buyMeasure : product->sellMeasure;
  Put(line->Measure, measure, sizeof product->buyMeasure);
  // The caller's department replaces the product's only on billing documents with interface type
  // 'C', and only when one was given.
  const bool ownDepartment = DocKindIsBilling(kind) && interfaceType == 'C' && department != nullptr;
  Put(line->Department, ownDepartment ? department : product->departmentCode, sizeof line->Department - 1);
  Put(line->Tax2.code, product->taxCode2, sizeof product->taxCode2);
  Put(line->Tax1.code, product->taxCode1, sizeof product->taxCode1);
  Put(line->Description, product->description, sizeof product->description);
  // The cost is divided down from the buying measure to the single unit: 24 for a measure of 12
  // gives 2.
  if (product->productType != kProdTypeNonInventory)
    line->UnitCost = AssmProductCost(*product, SysPrefGetChar(kSysOptCostingMethod)) /
                     ProductFraction(product->buyFraction);
  // A new purchase order line proposes the reorder level in single units: a level of 5 with a
  // buying fraction of 12 gives 60. It is set before the price, which depends on the quantity.
  if (kind == kDocPurchaseOrder)
    line->QtyOrdered = static_cast<double>(product->buyFraction) * product->reorderLevel;
  if (price != nullptr)
    line->UnitPrice =
        UnitPriceCompute(price, product, header, line, 0, line->QtyOrdered, line->SellFraction, true);
  return 0;
}

// The anchor carries only the document's key, with line number 0, which is all that is needed to
// make an empty, visible text line for this document.
int DocLineDescription(int kind, const TagBiPoHeader* header, TagBiPoDetail* line) {
  TagBiPoDetail anchor{};
  const BiPoLineKey key = DocLineKeyBuild(kind, DocHeaderKeyOf(*header), 0);
  std::memcpy(&anchor, &key.header, sizeof key.header);
  *line = DocTextLineMake(anchor, header->custVendCode, false, nullptr);
  return 1;
}

int DocLineFromCode(int kind, const char* docNumber, int32_t receiptNumber, const BiPoCodeRec* code,
                    TagBiPoDetail* line, TagBiPoDetail* oldCopy) {
  if (oldCopy != nullptr) *oldCopy = *line;
  *line = TagBiPoDetail{};
  CodeLineItemForm(line->ItemCode, std::string_view(code->code, strnlen(code->code, sizeof code->code - 1)));
  line->LineKind = kLineCode;
  line->ExtendedAmount = PkIsZero(code->amount) ? 0 : code->amount;
  Put(line->Tax1.code, code->taxCode1, sizeof code->taxCode1);
  Put(line->Tax2.code, code->taxCode2, sizeof code->taxCode2);
  Put(line->Description, code->description, sizeof code->description);
  NumberPut(line, kind, docNumber, receiptNumber);
  // The department is filled with spaces, and its last byte keeps the zero from the wipe as
  // terminator.
  std::memset(line->Department, ' ', sizeof line->Department - 1);
  return 1;
}

// The result is 0 even when the position cannot be read; the caller sees that as a position of 0.
int FilePositionGet(uint32_t* position, int16_t handle) {
  if (NxPosition(nx::kOpGetPosition, handle, position) != 0) *position = 0;
  return 0;
}

int DocItemMsgsInsert(int kind, int16_t itemMsgs, int16_t msgCodes, int16_t detail, int32_t* count,
                      const TagBiPoDetail* line, const TagBiPoHeader* header) {
  *count = 0;
  if (kind != kDocInvoice) return 0;
  FileHandle rows, codes;
  int st = GivenOrOpened(&rows, itemMsgs, kFileItemDetail);
  if (st == 0) st = GivenOrOpened(&codes, msgCodes, kMessageCodeFile);
  if (st != 0) return st;
  char code[sizeof line->ItemCode] = {};
  std::memcpy(code, line->ItemCode, sizeof code - 1);
  std::vector<ItemMsgLine> texts;
  // Declared after the file handles so that the key paths are put back first, while files opened
  // here are still open.
  KeyPath rowsByItem(rows.get(), 0);
  KeyPath codesByCode(codes.get(), kMsgCodeKeyCode);
  st = ItemMsgLinesRead(rows.get(), codes.get(), code, false, &texts);
  if (st != 0) return st;
  // Most items have no message lines: no progress window for nothing.
  if (std::none_of(texts.begin(), texts.end(), [](const ItemMsgLine& t) { return t.kind != kItemMsgPopup; }))
    return 0;
  // Only the lines put in move the lines file from where the caller left it.
  FilePlace place(detail);
  ProgDlg progress(0, 100, 1, false, true, true, nullptr);
  progress.SetTextRes(0, kTextInsertingMessages);
  progress.SetRange(0, static_cast<int>(texts.size()));
  std::vector<TagBiPoDetail> lines;
  for (const ItemMsgLine& t : texts) {
    progress.StepIt();
    // Popups move the progress bar but give no line: three messages with one popup among them make
    // three steps and two lines.
    if (t.kind == kItemMsgPopup) continue;
    lines.push_back(DocTextLineMake(*line, header->custVendCode, t.kind == kItemMsgHidden, t.text));
  }
  // The lines go in as one batch, and the insert's status is the routine's result.
  st = DocLinesInsertAfter(kind, detail, *line, &lines, count);
  progress.Destroy();
  return st;
}
