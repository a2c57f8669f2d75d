// The re-order work file: made fresh for each use in a folder only this
// process can have made (mkdtemp), and gone with it whatever way the use ends.
#include "docs/doc_reorder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/dberror.h"
#include "docs/doc_kinds.h"
#include "docs/doc_line.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"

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
  key.flags = nx::kKeyDuplicates | nx::kKeyDescending;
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
