// Re-ordering from the history (Alt+H): the work file of the customer's
// earlier lines, made fresh for each use in a folder only this process can
// have made (mkdtemp) and gone with it whatever way the key ends, and the
// chosen line put into the grid as a new line.
#include "docs/doc_reorder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/dberror.h"
#include "core/messages.h"
#include "docs/doc_kinds.h"
#include "docs/doc_line.h"
#include "docs/doc_lines.h"
#include "docs/doc_price.h"
#include "lookups/flyhistory.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr char kWorkName[] = "REORDER.DB";
constexpr int kOpCreate = 14;

template <size_t N>
void TextPut(char (&field)[N], const char* text, size_t length) {
  std::memset(field, 0, N);
  std::memcpy(field, text, std::min(N - 1, strnlen(text, length)));
}

const char* ItemTypeOf(uint8_t lineKind) {
  switch (lineKind) {
    case kLineProduct:
    case kLineNonInventory:
    case kLineNegativeStock:
      return "Product";
    case kLineService:
      return "Service";
    case kLineCode:
      return "Billing Code";
    default:
      return nullptr;
  }
}

// A handle's key path and position, put back when it goes.
class PlaceKept {
 public:
  PlaceKept(int16_t handle, int16_t keyPath) : handle_(handle) {
    NxGetDefaults(handle, &keyPath_, nullptr);
    if (NxPosition(nx::kOpGetPosition, handle, &pos_) != 0) pos_ = 0;
    NxSetDefaults(handle, keyPath, -1);
  }
  // 0, or the status of reading the kept record again.
  int Restore() {
    NxSetDefaults(handle_, keyPath_, -1);
    if (pos_ == 0) return 0;
    uint32_t pos = pos_;
    return NxPosition(0, handle_, &pos);
  }

 private:
  int16_t handle_;
  int16_t keyPath_ = 0;
  uint32_t pos_ = 0;
};

}  // namespace

ReorderHistoryFile::~ReorderHistoryFile() { Remove(); }

void ReorderHistoryFile::Remove() {
  if (handle_ > 0) NxClose(handle_);
  handle_ = 0;
  if (!path_.empty()) NxDelete(path_.c_str());
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  path_.clear();
  folder_.clear();
}

int ReorderHistoryFile::Make() {
  Remove();
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return -1;
  std::string pattern = (base / "vantrel-reorder-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return -1;
  folder_ = pattern;
  path_ = folder_ + "/" + kWorkName;
  NxFolderScratch(folder_.c_str());
  nx::NxFileSpec spec{};
  spec.recordLength = kPurchaseHistoryRecordSize;
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec key{};
  key.position = 1;
  key.length = 4;
  // Without the extended type the engine compares the date's bytes, low
  // byte first, and the list is not newest first.
  key.flags = nx::kKeyDuplicates | nx::kKeyDescending | nx::kKeyExtendedType;
  key.type = nx::kTypeInteger;
  int st = NxCreate(path_.c_str(), &spec, &key, sizeof key, 1);
  if (st == 0) st = NxOpen(&handle_, path_.c_str(), nx::kModeNormal);
  if (st != 0) {
    handle_ = 0;
    MsgDbErrorPath(st, 1, kOpCreate, path_.c_str(), nx::kModeNormal);
    Remove();
  }
  return st;
}

int DocReorderHistoryFill(DocSession& s, int16_t work) {
  const int16_t headers = s.files[kDocSlotHeader];
  const int16_t detail = s.files[kDocSlotDetail];
  PlaceKept headerPlace(headers, 1);
  PlaceKept detailPlace(detail, 0);
  int written = 0;
  char key[nx::kMaxKeyLength] = {};
  key[0] = 'I';
  std::memcpy(key + 1, s.header.custVendCode, sizeof s.header.custVendCode);
  TagBiPoHeader h{};
  int st = NxRead(nx::kOpGetEqual, headers, key, &h, sizeof h);
  while (st == 0 && h.docType == 'I' &&
         std::strncmp(h.custVendCode, s.header.custVendCode, sizeof h.custVendCode) == 0) {
    const bool deleted = h.deleted == 'Y' || h.deleted == 'y' || h.deleted == 1;
    const bool self = std::memcmp(h.docNumber, s.header.docNumber, sizeof h.docNumber) == 0 &&
                      s.header.docType == 'I';
    if (!deleted && !self) {
      BiPoLineKey lk = DocLineKeyBuild(kDocInvoice, DocHeaderKeyOf(h), 0);
      const BiPoLineKey walk = lk;
      TagBiPoDetail line{};
      int ls = NxRead(nx::kOpGetGreaterOrEqual, detail, &lk, &line, sizeof line);
      while (ls == 0 && DocLineBelongs(line, walk)) {
        if (const char* type = ItemTypeOf(line.LineKind)) {
          PurchaseHistoryRec rec{};
          rec.docDate = h.docDate;
          TextPut(rec.itemType, type, std::strlen(type));
          TextPut(rec.itemCode, line.ItemCode, sizeof line.ItemCode);
          TextPut(rec.description, line.Description, sizeof line.Description);
          rec.sellFraction = line.SellFraction;
          rec.quantity = line.QtyOrdered;
          rec.unitPrice = line.UnitPrice;
          rec.discountPct = line.DiscountPct;
          rec.extendedAmount = line.ExtendedAmount;
          if (NxWrite(nx::kOpInsert, work, nullptr, &rec, sizeof rec) == 0) ++written;
        }
        ls = NxRead(nx::kOpGetNext, detail, &lk, &line, sizeof line);
      }
    }
    st = NxRead(nx::kOpGetNext, headers, key, &h, sizeof h);
  }
  if (int rs = headerPlace.Restore()) MsgDbError(rs, 1, nx::kOpGetDirect, kDocInvoiceHeaderFile, 0);
  if (int rs = detailPlace.Restore()) MsgDbError(rs, 1, nx::kOpGetDirect, kDocInvoiceLineFile, 0);
  return written;
}

namespace {

constexpr int kMsgReorderPriceChanged = 710;
constexpr int kMsgReorderPriceNow = 8929;
constexpr int kMsgReorderPriceBefore = 712;
constexpr size_t kReorderTextMax = 32;
constexpr char kReorderPriceButtons[] = "\x01" "Apply Current Price,Apply Previous Price";

bool Blank(const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; }

std::string TextOf(const char* field, size_t size) {
  std::string t(field, strnlen(field, size));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// A message's first line, as far as the box takes it.
std::string MessageText(int number) {
  std::vector<std::string> lines;
  if (PkMessageLines(number, &lines) != 0 || lines.empty()) return {};
  return lines.front().substr(0, kReorderTextMax);
}

std::string PriceLine(int number, double price) {
  char shown[40];
  PkNumberFormat(price, 4, 0, shown, sizeof shown);
  std::string amount = shown;
  amount.erase(0, amount.find_first_not_of(' '));
  return MessageText(number) + " " + amount;
}

// Today's price or the earlier one, as the user chooses; leaving the box
// keeps the earlier one.
double PriceChosen(double today, double earlier) {
  const std::vector<std::string> lines = {MessageText(kMsgReorderPriceChanged), "",
                                          PriceLine(kMsgReorderPriceNow, today),
                                          PriceLine(kMsgReorderPriceBefore, earlier)};
  const int chosen = PkMessageBox(lines, kReorderPriceButtons, MsgHelpContext(kMsgReorderPriceChanged),
                                  kPkBoxQuestion, nullptr);
  return chosen == 1 ? today : earlier;
}

// The row editor's buffers moved onto the empty line just put in on the
// current row, as a fresh visit of the row would start them.
void RowOnInsertedLine(DocWindow* w) {
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  DocRowLineRead(s, s.lines.currentRow, &s.line);
  std::memcpy(s.lines.rowItem, s.line.ItemCode, sizeof s.lines.rowItem);
  if (s.line.ItemCode[0] == '\0') std::snprintf(s.line.ItemCode, sizeof s.line.ItemCode, "%14s", "");
  r.line = r.before = s.line;
  r.product = r.held = TagProduct{};
  r.orderLine = TagBiPoDetail{};
  r.code = BiPoCodeRec{};
  r.message = MessageCodeRec{};
  DocRowShow(w, &r.line);
}

// The chosen earlier line into the row: its item through the item check,
// its quantity through the ordered-quantity exit, its price (or today's, as
// chosen) and discount through the price exit. kPkFilled, or the refusal
// of a check.
int32_t ChosenLineTake(TagForm* form, DocWindow* w, const PurchaseHistoryRec& chosen) {
  DocSession& s = w->session;
  DocRowEdit& r = *w->rowEdit;
  FieldTableEntry* t = r.fields.data();
  s.lines.entryText[0] = '\0';
  PkFieldSet(t, kLfItem, TextOf(chosen.itemCode, sizeof chosen.itemCode).c_str());
  PkFieldRedisplay(t, kLfItem);
  const int32_t checked = DocLineItemCheck(form);
  if (checked != kPkGoOn) return checked;

  const int fraction = r.line.SellFraction > 0 ? r.line.SellFraction : 1;
  const bool code = r.line.LineKind == kLineCode;
  if (!code && !r.protectedField[kLfOrdered] && PkFieldModeOf(t, kLfOrdered) != kPkModeHidden) {
    std::snprintf(s.lines.entryText, sizeof s.lines.entryText, "%s", PkFieldText(t, kLfOrdered).c_str());
    PkFieldSetQuantity(t, kLfOrdered, chosen.quantity, fraction);
    const int32_t ordered = DocLineOrderedExit(form);
    if (ordered != kPkGoOn) return ordered;
  }

  // Fields closed to the user (by the line's kind or by rights) keep what
  // the item check put there.
  const bool priceOpen = !r.protectedField[kLfPrice];
  double price = chosen.unitPrice;
  if (s.kind == kDocInvoice && priceOpen) {
    // Today's price for this document: its customer, date and price level.
    const double today = UnitPriceCompute(&s.price, &r.product, &s.header, &r.line, chosen.unitPrice,
                                          chosen.quantity, fraction, true);
    if (!PkIsZero(today - chosen.unitPrice, 4)) price = PriceChosen(today, chosen.unitPrice);
  }
  if (priceOpen) PkFieldSetNumber(t, kLfPrice, PkRound(price, 4));
  if (!r.protectedField[kLfDiscount]) PkFieldSetNumber(t, kLfDiscount, PkRound(chosen.discountPct, 3));
  s.lines.entryText[0] = '\0';
  const int32_t priced = DocLinePriceExit(form, kLfPrice);
  // The cursor's field takes its text as it now stands as the text on entry.
  std::snprintf(s.lines.entryText, sizeof s.lines.entryText, "%s", PkFieldText(t, PkFieldCurrent(form)).c_str());
  if (priced != kPkGoOn) return priced;
  return kPkFilled;
}

}  // namespace

int32_t DocLinesReorder(TagForm* form) {
  DocWindow* w = DocWindowOf(form);
  if (!w || !w->rowEdit || w->session.posted == 'Y') return kPkStay;
  DocSession& s = w->session;
  if (s.kind != kDocInvoice && s.kind != kDocSalesReturn) return kPkStay;
  FieldTableEntry* t = w->rowEdit->fields.data();
  if (PkFieldCurrent(form) == kLfItem && !Blank(PkFieldText(t, kLfItem))) {
    const int32_t checked = DocLineItemCheck(form);
    if (checked != kPkGoOn) return checked;
  }
  if (DocLineSave(form) != kPkEnd) return kPkStay;

  PurchaseHistoryRec chosen{};
  {
    ReorderHistoryFile work;
    if (work.Make() != 0) return kPkStay;
    DocReorderHistoryFill(s, work.handle());
    if (FlyCustPurchaseHistory(work.handle(), &chosen) == 0) return kPkStay;
  }

  // A row holding an item keeps it: the chosen line goes in above it.
  if (DocRowStored(s) && !Blank(PkFieldText(t, kLfItem))) {
    if (DocLineInsertBefore(w) <= 0) return kPkStay;
    RowOnInsertedLine(w);
  }
  return ChosenLineTake(form, w, chosen);
}
