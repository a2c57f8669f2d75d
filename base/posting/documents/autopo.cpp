/*
 * Proposes purchase orders from the product file. AutoPoInitialize opens the session's files, then
 * AutoPoSelectProducts works out a quantity for each product that passes the filter and stores the
 * lines to be ordered in a temporary work file. Callers read and change those lines, after which
 * AutoPoGetFirstOrder and AutoPoGetNextOrder walk the file by vendor or product and stamp each
 * line with its order's group. The order item calls find lines by that stamp, so they need such a
 * walk first. All of these share one work-file handle with a single current key and position,
 * which is why key and position are so often set, saved or restored. AutoPoFinalize closes the
 * files and deletes the work file.
 */
#include "posting/documents/autopo.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/keypossaver.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/autopo_internal.h"
#include "records/backorder_record.h"
#include "records/transinfopref_record.h"

// Byte 155 of "0TransInfo": purchase orders are numbered by the user.
static_assert(offsetof(TransInfoPref, entries) + sizeof(TransInfoEntry) * kDocPurchaseOrder +
                  offsetof(TransInfoEntry, numberingFlag) ==
              155);

namespace autopo {

// Cuts src to fit and clears the rest of dst, so records and selections hold no stale bytes after
// the text. src may lack a NUL within srcWidth, but must not overlap dst, which is wiped first.
// dstSize must be at least 1.
void CopyText(char* dst, int dstSize, const char* src, int srcWidth) {
  std::memset(dst, 0, size_t(dstSize));
  if (!src) return;
  size_t n = strnlen(src, size_t(srcWidth));
  std::memcpy(dst, src, std::min(n, size_t(dstSize - 1)));
}

// Compares without trailing blanks, so a padded field equals its trimmed form, but case still
// counts. Text beyond 63 characters is not compared.
bool CodeEqual(const char* a, const char* b, int width) {
  char x[64], y[64];
  CopyText(x, sizeof x, a, width);
  CopyText(y, sizeof y, b, width);
  PkTextNormalize(x, kPkTrimTrailing);
  PkTextNormalize(y, kPkTrimTrailing);
  return std::strcmp(x, y) == 0;
}

// Hands the status back so that callers can report and return in one statement.
int ReportWork(int status, int operation) {
  MsgDbError(status, 1, operation, 0, 0);
  return status;
}

// The number is captured by value because the lambda may run after this function has returned.
void MessageAfter(int number) {
  AfterTransaction([number] { MsgShow(number, kMsgOwnHelp); });
}

// Reports every failure itself, so callers need only test the status. A blank code is answered as
// not found before any read, and vendor is then left unfilled.
int VendorRead(const AutoPoSession* s, const char* code, TagCustVend* vendor) {
  if (!code || PkTextIsBlank(code)) {
    MessageAfter(kMsgAutoPoNoVendor);
    return nx::kKeyNotFound;
  }
  CDbTblActiveCustVend vendors(s->handles[kAutoPoVendor]);
  char key[nx::kMaxKeyLength] = {};
  CodeStoredForm(key, CodeView(code, sizeof vendor->code), kCustVendCodeChars);
  int st = vendors.Read(nx::kOpGetEqual, key, vendor, sizeof *vendor);
  if (st == nx::kKeyNotFound)
    MessageAfter(kMsgAutoPoVendorMissing);
  else if (st != nx::kOk)
    MsgDbError(st, 1, nx::kOpGetEqual, kVendorFile, 0);
  return st;
}

// On false the user has already been given the reason, so callers must not add a message of their
// own.
bool VendorAccepted(const AutoPoSession* s, const char* code, TagCustVend* vendor) {
  if (VendorRead(s, code, vendor) != nx::kOk) return false;
  // Vendors paid in cash only are not ordered from.
  if (vendor->balanceMethod == kBalanceCash) {
    MessageAfter(kMsgAutoPoVendorRefused);
    return false;
  }
  return true;
}

}  // namespace autopo

using namespace autopo;

namespace {

struct SessionFile {
  int file;
  int16_t mode;
};
// Row i is opened into handles[i], so the rows must stay in the order of the kAutoPo slot
// constants used to index the handles.
constexpr SessionFile kSessionFiles[kAutoPoFiles] = {
    {kFileGnrl, nx::kModeNormal},           {kDocOrderHeaderFile, nx::kModeNormal},
    {kDocOrderLineFile, nx::kModeNormal},   {kDocReceivingHeaderFile, nx::kModeReadOnly},
    {kProductFile, nx::kModeNormal},        {kVendorFile, nx::kModeNormal},
    {kTermsFile, nx::kModeReadOnly},        {kTaxFile, nx::kModeReadOnly},
};

// Closes before deleting, and clears both handle and path so that a second call does nothing. It
// also serves a creation that failed halfway.
void CloseWork(AutoPoSession* s) {
  if (s->workHandle) NxClose(s->workHandle);
  s->workHandle = 0;
  if (s->workPath[0]) NxDelete(s->workPath);
  std::memset(s->workPath, 0, sizeof s->workPath);
}

// Key positions count from 1 while offsetof counts from 0: a field at offset 20 gets position 21.
nx::NxKeySpec Segment(int offset, int length, int16_t flags, uint8_t type) {
  nx::NxKeySpec k{};
  k.position = int16_t(offset + 1);
  k.length = int16_t(length);
  k.flags = int16_t(flags | nx::kKeyExtendedType);
  k.type = type;
  return k;
}

int CreateWork(AutoPoSession* s) {
  nx::NxFileSpec spec{};
  spec.recordLength = kAutoPoLineSize;
  spec.pageSize = 4096;
  // Counts keys, not segments. The seven specs below form four keys, as a spec flagged
  // kKeySegmented is continued by the next one.
  spec.keyCount = 4;
  // Group and vendor change after a line is inserted, so their keys must be modifiable. They also
  // repeat between lines, unlike the line number, which stays unique and identifies a line.
  constexpr int16_t dup = nx::kKeyDuplicates | nx::kKeyModifiable;
  constexpr int16_t seg = nx::kKeySegmented;
  const int group = offsetof(AutoPoLine, orderGroup), product = offsetof(AutoPoLine, productCode),
            vendor = offsetof(AutoPoLine, vendorCode);
  // In order: line number, group with product, product with vendor, vendor with product. The
  // kAutoPoKey constants pick a key by its place here, so the two must be changed together.
  const nx::NxKeySpec keys[] = {
      Segment(offsetof(AutoPoLine, lineNumber), 4, 0, nx::kTypeAutoIncrement),
      Segment(group, 4, dup | seg, nx::kTypeInteger),
      Segment(product, 15, dup, nx::kTypeZString),
      Segment(product, 15, dup | seg, nx::kTypeString),
      Segment(vendor, 11, dup, nx::kTypeString),
      Segment(vendor, 11, dup | seg, nx::kTypeString),
      Segment(product, 15, dup, nx::kTypeString),
  };
  char path[1088] = {};
  int st = TempFileCreate(nx::kModeNormal, &s->workHandle, path, "autopo", &spec, keys, sizeof path);
  if (path[0] && std::strlen(path) >= sizeof s->workPath) {
    // A path the session cannot keep would leave the file behind at the end.
    if (s->workHandle) NxClose(s->workHandle);
    s->workHandle = 0;
    NxDelete(path);
    MsgDbErrorPath(nx::kInvalidFileName, 1, -100, path, 0);
    return nx::kInvalidFileName;
  }
  // Kept even when st is a failure, so that CloseWork can still delete whatever was created. The
  // check above guarantees that path and its NUL fit.
  std::memcpy(s->workPath, path, std::strlen(path) + 1);
  return st;
}

// Flags may be stored as a letter or as a binary 1.
bool IsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }

// Customer back orders of a product: unshipped quantities of the invoice
// lines not yet posted, and the back-order records. A file that cannot be
// opened adds nothing (its open failure is reported).
double BackOrders(const TagProduct& p) {
  double sum = 0;
  // Placed after the product code in both search keys, this starts the read at the first quantity
  // above zero. With quantities 0, 2 and 5 the walk begins at 2 and adds up to 7.
  const double least = 0.001;
  FileHandle lines;
  if (lines.Open(kDocInvoiceLineFile, nx::kModeReadOnly, OpenReport::kAll) == nx::kOk) {
    NxSetDefaults(lines.get(), kBiPoDetailKeyBackOrders, -1);
    char key[nx::kMaxKeyLength] = {};
    key[0] = kDocTypeInvoice;
    key[1] = 'N';
    std::memcpy(key + 2, p.code, sizeof p.code);
    std::memcpy(key + 2 + sizeof p.code, &least, sizeof least);
    TagBiPoDetail d;
    int16_t st = NxRead(nx::kOpGetGreaterOrEqual, lines.get(), key, &d, sizeof d);
    // The key is sorted by type, posted flag and product, so the first line that differs in one of
    // them ends the product's run.
    while (st == nx::kOk && d.DocType == kDocTypeInvoice &&
           (d.PostedFlag == 'N' || d.PostedFlag == 'n' || d.PostedFlag == 0) &&
           CodeEqual(d.ItemCode, p.code, sizeof p.code)) {
      sum += d.QtyBackOrdered;
      st = NxRead(nx::kOpGetNext, lines.get(), key, &d, sizeof d);
    }
    // Running out of records is the normal end of the walk; other failures are reported, and the
    // sum reached so far is still used.
    if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile)
      MsgDbError(st, 1, nx::kOpGetNext, kDocInvoiceLineFile, 0);
  }
  FileHandle backOrders;
  if (backOrders.Open(kBackOrderFile, nx::kModeReadOnly, OpenReport::kAll) == nx::kOk) {
    NxSetDefaults(backOrders.get(), kBackOrderKeyProductQty, -1);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, p.code, sizeof p.code);
    std::memcpy(key + sizeof p.code, &least, sizeof least);
    BackOrderRec b;
    int16_t st = NxRead(nx::kOpGetGreaterOrEqual, backOrders.get(), key, &b, sizeof b);
    // Only the product is tested, since the starting key has already passed over the zero
    // quantities.
    while (st == nx::kOk && CodeEqual(b.ProductCode, p.code, sizeof p.code)) {
      sum += b.QtyBackOrdered;
      st = NxRead(nx::kOpGetNext, backOrders.get(), key, &b, sizeof b);
    }
    if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile)
      MsgDbError(st, 1, nx::kOpGetNext, kBackOrderFile, 0);
  }
  return sum;
}

// The result points into p and need not end in a NUL, so it must be copied by width while p still
// exists. Null means that the product has no vendor.
const char* FirstVendor(const TagProduct& p) {
  for (const auto& code : p.vendorCodes) {
    char text[sizeof code + 1];
    CopyText(text, sizeof text, code, sizeof code);
    if (!PkTextIsBlank(text)) return code;
  }
  return nullptr;
}

// Quantities are brought to single units, and the factor beside each tells how many make up its
// sales or purchase unit. With buyFraction 12, a reorder field of 2 becomes 24 units, and a last
// cost of 24.00 becomes 2.00 a unit. A product without a vendor still gets a line, with a blank
// vendor code.
void LineFromProduct(const TagProduct& p, AutoPoLine* line) {
  // Also leaves lineNumber at 0, for the work file's autoincrement key to number the line.
  std::memset(line, 0, sizeof *line);
  CopyText(line->productCode, sizeof line->productCode, p.code, sizeof p.code);
  CopyText(line->description, sizeof line->description, p.description, sizeof p.description);
  if (const char* vendor = FirstVendor(p))
    CopyText(line->vendorCode, sizeof line->vendorCode, vendor, sizeof p.vendorCodes[0]);
  const int32_t sales = p.sellFraction, purchase = p.buyFraction;
  // Committed stock is taken off here, so the need worked out later must not subtract it again.
  line->stock = p.quantityOnHand - p.quantityCommitted;
  line->stockFactor = sales;
  // The product's minimum stock is the level it is reordered at; its
  // reorder field is the quantity bought, in purchase units.
  line->reorderLevel = double(p.minimumStock) * sales;
  line->reorderLevelFactor = sales;
  line->backOrders = BackOrders(p);
  line->backOrderFactor = sales;
  line->onOrder = p.quantityOnOrder;
  line->onOrderFactor = purchase;
  line->reorderQty = double(p.reorderLevel) * purchase;
  line->reorderQtyFactor = purchase;
  line->orderQtyFactor = purchase;
  line->unitCost = PkDivide(p.lastCost, purchase);
}

// Both bounds are inclusive and a blank one is open. The comparison is plain text, so an upper
// bound of C admits C but not C10. Only normal and negative-type products pass, and only from
// warehouses the current user may work with.
bool PassesFilter(const AutoPoSession* s, const TagProduct& p) {
  char from[kAutoPoFilterSize], to[kAutoPoFilterSize], value[kAutoPoFilterSize];
  CopyText(from, sizeof from, s->selection.filterFrom, kAutoPoFilterSize - 1);
  CopyText(to, sizeof to, s->selection.filterTo, kAutoPoFilterSize - 1);
  PkTextNormalize(from, kPkTrimTrailing);
  PkTextNormalize(to, kPkTrimTrailing);
  AutoPoGetFilterByValue(s->selection, p, value, sizeof value);
  if (!PkTextIsBlank(from) && std::strcmp(value, from) < 0) return false;
  if (!PkTextIsBlank(to) && std::strcmp(value, to) > 0) return false;
  if (p.productType != kProdTypeNormal && p.productType != kProdTypeNegative) return false;
  char warehouse[sizeof p.warehouseCode + 1];
  CopyText(warehouse, sizeof warehouse, p.warehouseCode, sizeof p.warehouseCode);
  const SharedState* state = SharedStateGet();
  char user[sizeof state->userId + 1];
  CopyText(user, sizeof user, state->userId, sizeof state->userId);
  return UserWarehouseAllowed(0, user, warehouse, 0);
}

// Adds one work-file line to the order being built; the line read last is
// the handle's current record.
int AddLine(AutoPoSession* s, AutoPoOrder* order, AutoPoLine* line) {
  // Taken before anything else uses the handle. It is stored as lastPosition, from which
  // AutoPoGetNextOrder later resumes.
  uint32_t position = 0;
  int st = NxPosition(nx::kOpGetPosition, s->workHandle, &position);
  if (st != nx::kOk) return ReportWork(st, nx::kOpGetPosition);
  if (line->selected) {
    // The first selected line opens the order. Its line number serves as the group because no two
    // lines share one, and its order number becomes that of the whole order.
    if (order->count == 0) {
      order->group = line->lineNumber;
      CopyText(order->orderNumber, sizeof order->orderNumber, line->orderNumber, sizeof line->orderNumber);
      TagCustVend vendor;
      // A failed vendor read does not stop the walk. The order keeps the line's own code, and
      // AutoPoVerifyOrder looks that vendor up again.
      if (VendorRead(s, line->vendorCode, &vendor) == nx::kOk) {
        CopyText(order->vendorCode, sizeof order->vendorCode, vendor.code, sizeof vendor.code);
        CopyText(order->vendorName, sizeof order->vendorName, vendor.address.name, sizeof vendor.address.name);
      } else {
        // Never an earlier order's vendor: the check refuses this one.
        CopyText(order->vendorCode, sizeof order->vendorCode, line->vendorCode, sizeof line->vendorCode);
        std::memset(order->vendorName, 0, sizeof order->vendorName);
      }
      order->firstPosition = position;
    }
    line->orderGroup = order->group;
    CopyText(line->orderNumber, sizeof line->orderNumber, order->orderNumber, sizeof order->orderNumber);
    // The group must reach the work file, since the order item calls look lines up by it.
    st = AutoPoUpdateProduct(s, line);
    if (st != nx::kOk) return st;
    order->amount += line->amount;
    ++order->count;
  }
  // Moves on for deselected lines too; otherwise the walk would come back to the same line for
  // ever.
  order->lastPosition = position;
  return nx::kOk;
}

// An earlier walk's groups go first: a line moved to another vendor since,
// or grouped otherwise, would still be found among the lines of its former
// order and be ordered twice.
int ClearGroups(AutoPoSession* s) {
  const int16_t work = s->workHandle;
  // Walks by line number, which the update does not change. On the group key, a line set to 0
  // would move within the index being walked.
  NxSetDefaults(work, kAutoPoKeyLine, -1);
  AutoPoLine line;
  char key[nx::kMaxKeyLength] = {};
  int st = NxRead(nx::kOpGetFirst, work, key, &line, sizeof line);
  while (st == nx::kOk) {
    if (line.orderGroup != 0) {
      line.orderGroup = 0;
      st = NxWrite(nx::kOpUpdate, work, nullptr, &line, sizeof line);
      if (st != nx::kOk) return ReportWork(st, nx::kOpUpdate);
    }
    st = NxRead(nx::kOpGetNext, work, key, &line, sizeof line);
  }
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return 0;
  return ReportWork(st, nx::kOpGetNext);
}

// Looks among both purchase orders and receivings, so a number already received under cannot be
// ordered under again.
bool OrderNumberUsed(const AutoPoSession* s, const char* number) {
  const struct {
    int slot;
    int file;
    char type;
  } kinds[] = {{kAutoPoOrderHeader, kDocOrderHeaderFile, kDocTypeOrder},
               {kAutoPoReceiving, kDocReceivingHeaderFile, kDocTypeInvoice}};
  for (const auto& k : kinds) {
    const int16_t h = s->handles[k.slot];
    // The number as documents store it; a receiving's receipts follow it in
    // the key, so the first at or after receipt 0 is looked at.
    BiPoHeaderKey wanted{};
    wanted.docType = k.type;
    DocNumberPut(wanted.docNumber, number);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &wanted, sizeof wanted);
    TagBiPoHeader header;
    // The handle is shared by the session, so its key is set before each search.
    NxSetDefaults(h, kBiPoHeaderKeyNumber, -1);
    int16_t st = NxRead(nx::kOpGetGreaterOrEqual, h, key, &header, sizeof header);
    if (st == nx::kKeyNotFound || st == nx::kEndOfFile) continue;
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, k.file, 0);
      // If the file cannot be read the number counts as used, which refuses the order rather than
      // risk a duplicate.
      return true;
    }
    // The read also lands on the next higher document when the wanted one does not exist, so type
    // and number are both compared.
    if (header.docType == wanted.docType &&
        std::memcmp(header.docNumber, wanted.docNumber, sizeof wanted.docNumber) == 0)
      return true;
  }
  return false;
}

}  // namespace

// ---- Settings ---------------------------------------------------------------------

AutoPoParams::AutoPoParams(char* buffer, int size, AutoPoSelection* selection)
    : ParamString(buffer, size), selection_(selection) {}
AutoPoParams::~AutoPoParams() = default;

// Names are matched without regard to case, and unknown ones are passed over with true. False is
// returned only when there is no selection to fill. A selectBy that is not a number becomes 0.
bool AutoPoParams::Handle(const char* key, const char* value) {
  if (!selection_) return false;
  if (!strcasecmp(key, "selectBy"))
    selection_->selectBy = std::atoi(value);
  else if (!strcasecmp(key, "filterFrom"))
    CopyText(selection_->filterFrom, sizeof selection_->filterFrom, value, kParamValueMax);
  else if (!strcasecmp(key, "filterTo"))
    CopyText(selection_->filterTo, sizeof selection_->filterTo, value, kParamValueMax);
  else if (!strcasecmp(key, "preselect"))
    CopyText(selection_->preselect, sizeof selection_->preselect, value, kParamValueMax);
  return true;
}

// ---- Session ----------------------------------------------------------------------

int AutoPoInitialize(AutoPoSession* s, const char* settings) {
  // Zero handles mark files not yet opened, so AutoPoFinalize can clean up after a failure at any
  // row. s must not hold a running session, whose handles would be lost here.
  std::memset(s, 0, sizeof *s);
  for (int i = 0; i < kAutoPoFiles; ++i) {
    FileHandle file;
    int st = file.Open(kSessionFiles[i].file, kSessionFiles[i].mode, OpenReport::kAll);
    if (st != nx::kOk) {
      AutoPoFinalize(s);
      return st;
    }
    // From here the session owns the handle; without the release, the local FileHandle would close
    // it at the end of this pass.
    s->handles[i] = file.Release();
  }
  AutoPoSelection& sel = s->selection;
  // Defaults go in before the settings text is parsed, so a setting overrides its default and an
  // absent one leaves it.
  sel.orderDate = SessionWorkingDate();
  sel.orderBasis = kAutoPoAdvised;
  sel.selectBy = kAutoPoByProduct;
  sel.groupBy = kAutoPoOrderPerVendor;
  sel.countBackOrders = 1;
  sel.countOnOrder = 1;

  TransInfoPref info;
  // Without a readable record manualNumbers stays 0, and order numbers are then not checked.
  if (PrefRead(s->handles[kAutoPoGnrl], &info, {.reportMissingRecord = false}) == nx::kOk)
    s->manualNumbers = IsYes(info.entries[kDocPurchaseOrder].numberingFlag) ? 1 : 0;

  FileHandle addresses;
  if (addresses.Open(kAltAddressFile, nx::kModeReadOnly, OpenReport::kAllButMissing) == nx::kOk) {
    AltAddressRec alt;
    char key[nx::kMaxKeyLength] = {};
    // Only the last address record is looked at. If it is not marked as the default, defaultShipTo
    // stays zeroed.
    if (NxRead(nx::kOpGetLast, addresses.get(), key, &alt, sizeof alt) == nx::kOk &&
        alt.defaultFlag == kAltAddressDefault)
      s->defaultShipTo = alt;
  }

  if (settings && !PkTextIsBlank(settings)) {
    // The parser takes a writable buffer, so it works on a copy of the caller's text.
    std::vector<char> text(settings, settings + std::strlen(settings) + 1);
    AutoPoParams params(text.data(), int(text.size()), &sel);
    params.Parse();
  }
  return 0;
}

// Works on a session that was opened only in part and may be called twice, since handles and path
// are cleared as they are released.
int AutoPoFinalize(AutoPoSession* s) {
  for (int16_t& h : s->handles) {
    if (h) NxClose(h);
    h = 0;
  }
  CloseWork(s);
  std::memset(s, 0, sizeof *s);
  return 0;
}

// An unknown selectBy, or a product without a vendor, gives an empty text. In PassesFilter that
// fails any lower bound but passes when only an upper bound is set.
void AutoPoGetFilterByValue(AutoPoSelection selection, TagProduct product, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  std::memset(buffer, 0, size_t(size));
  const char* field = nullptr;
  int width = 0;
  switch (selection.selectBy) {
    case kAutoPoByProduct:
      field = product.code, width = sizeof product.code;
      break;
    case kAutoPoByDescription:
      field = product.description, width = sizeof product.description;
      break;
    case kAutoPoByDepartment:
      field = product.departmentCode, width = sizeof product.departmentCode;
      break;
    case kAutoPoByBin:
      field = product.bin, width = sizeof product.bin;
      break;
    case kAutoPoByVendor:
      field = FirstVendor(product), width = sizeof product.vendorCodes[0];
      break;
    case kAutoPoByWarehouse:
      field = product.warehouseCode, width = sizeof product.warehouseCode;
      break;
    default:
      break;
  }
  if (field) CopyText(buffer, size, field, width);
  PkTextNormalize(buffer, kPkTrimTrailing);
}

// Compares raw bytes, including those after a text's NUL and any padding, so both selections must
// come from zeroed memory and have their texts set by CopyText.
int AutoPoSelectEqual(const AutoPoSelection* a, const AutoPoSelection* b) {
  return std::memcmp(a, b, sizeof *a) == 0 ? 1 : 0;
}

// ---- Proposal lines -----------------------------------------------------------------

int AutoPoSelectProducts(AutoPoSession* s, const ProgressHook* hook) {
  // The former proposal is dropped with all its edits before the new one is built.
  CloseWork(s);
  int st = CreateWork(s);
  if (st != nx::kOk) {
    CloseWork(s);
    return st;
  }
  const int16_t prod = s->handles[kAutoPoProduct];
  CDbTblActiveProd products(prod);
  products.SelectIndex(0);
  TagProduct p;
  char key[nx::kMaxKeyLength] = {};
  st = products.Read(nx::kOpGetFirst, key, &p, sizeof p);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetFirst, kProductFile, 0);
    return st;
  }
  HookProgress progress(hook);
  progress.Open(std::max(NxRecordCount(prod), 0));
  char title[256] = {};
  PkTextGet(kTextAutoPoSelecting, title, sizeof title);
  progress.Text(title);
  while (st == nx::kOk) {
    if (PassesFilter(s, p)) {
      AutoPoLine line;
      LineFromProduct(p, &line);
      // Sets selected only when there is something to order, so other products get no line in the
      // work file.
      AutoPoApplyOrderQty(s, &line);
      if (line.selected) NxWrite(nx::kOpInsert, s->workHandle, nullptr, &line, sizeof line);
    }
    progress.Step(1);
    st = products.Read(nx::kOpGetNext, key, &p, sizeof p);
  }
  // Reaching the end is success, also when no product passed. After a read error the lines
  // gathered so far stay until the next selection or AutoPoFinalize.
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return 0;
  MsgDbError(st, 1, nx::kOpGetNext, kProductFile, 0);
  return st;
}

// Includes lines that were deselected after the selection, as they stay in the work file.
int AutoPoCountProducts(AutoPoSession* s) {
  if (!s->workHandle) return 0;
  return std::max(NxRecordCount(s->workHandle), 0);
}

// Sets the key that AutoPoGetFirstProduct and AutoPoGetNextProduct follow. Walking the orders or
// their items switches the key, so a caller returning to the product list must sort again.
int AutoPoSortProducts(AutoPoSession* s, int order) {
  if (order != kAutoPoSortProduct && order != kAutoPoSortVendor) return nx::kInvalidKeyNumber;
  return NxSetDefaults(s->workHandle, order == kAutoPoSortProduct ? kAutoPoKeyProduct : kAutoPoKeyVendor, -1);
}

// End of file and not found are returned without a message, as they only mean that the list is
// empty.
int AutoPoGetFirstProduct(AutoPoSession* s, AutoPoLine* line) {
  char key[nx::kMaxKeyLength] = {};
  int st = NxRead(nx::kOpGetFirst, s->workHandle, key, line, sizeof *line);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) ReportWork(st, nx::kOpGetFirst);
  return st;
}

// Continues from the handle's current key and position, so no other walk may come between two
// calls unless it restores them.
int AutoPoGetNextProduct(AutoPoSession* s, AutoPoLine* line) {
  char key[nx::kMaxKeyLength] = {};
  int st = NxRead(nx::kOpGetNext, s->workHandle, key, line, sizeof *line);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) ReportWork(st, nx::kOpGetNext);
  return st;
}

// Reads the stored line again by its number and takes over only the fields that may change. Stock,
// factors, cost and texts remain as selected, whatever the caller's copy holds.
int AutoPoUpdateProduct(AutoPoSession* s, const AutoPoLine* line) {
  const int16_t work = s->workHandle;
  // Callers are often in the middle of a walk on another key and read their next line straight
  // after this call.
  KeyPosSaver saver(work);
  NxSetDefaults(work, kAutoPoKeyLine, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &line->lineNumber, sizeof line->lineNumber);
  AutoPoLine stored;
  int st = NxRead(nx::kOpGetEqual, work, key, &stored, sizeof stored);
  if (st != nx::kOk) return ReportWork(st, nx::kOpGetEqual);
  stored.orderGroup = line->orderGroup;
  std::memcpy(stored.orderNumber, line->orderNumber, sizeof stored.orderNumber);
  std::memcpy(stored.vendorCode, line->vendorCode, sizeof stored.vendorCode);
  stored.orderQty = line->orderQty;
  stored.orderQtyFactor = line->orderQtyFactor;
  stored.amount = line->amount;
  stored.selected = line->selected;
  st = NxWrite(nx::kOpUpdate, work, nullptr, &stored, sizeof stored);
  if (st != nx::kOk) return ReportWork(st, nx::kOpUpdate);
  return 0;
}

// Changes the caller's copy only; AutoPoUpdateProduct has to store it.
int AutoPoClearOrderQty(AutoPoSession*, AutoPoLine* line) {
  line->orderQty = 0;
  line->amount = 0;
  line->selected = 0;
  return 0;
}

// Level 10, stock 4, back orders 3 and on order 2 give a need of 10 - 4 + 3 - 2 = 7. With a
// reorder quantity of 24 the line orders 24; a need of 30 would order 30. On the reorder-units
// basis stock is ignored and the reorder quantity itself is the need. A need of zero or less
// leaves the line cleared and deselected.
int AutoPoApplyOrderQty(AutoPoSession* s, AutoPoLine* line) {
  AutoPoClearOrderQty(s, line);
  const AutoPoSelection& sel = s->selection;
  double need = line->reorderQty;
  if (sel.orderBasis != kAutoPoReorderUnits) {
    need = line->reorderLevel - line->stock;
    if (sel.countBackOrders) need += line->backOrders;
    if (sel.countOnOrder) need -= line->onOrder;
  }
  if (PkIsPositive(need)) {
    line->orderQty = std::max(line->reorderQty, need);
    AtuoPoUpdateOrderQty(s, line);
  }
  return 0;
}

// Returns 1 when the vendor was taken over and 0 when the line was left as it was. The code copied
// is the one on the vendor's record, not the caller's text.
int AutoPoApplyVendor(AutoPoSession* s, AutoPoLine* line, const char* vendorCode) {
  TagCustVend vendor;
  if (!VendorAccepted(s, vendorCode, &vendor)) return 0;
  CopyText(line->vendorCode, sizeof line->vendorCode, vendor.code, sizeof vendor.code);
  return 1;
}

// Selection follows the quantity: 24 units at 2.00 make 48.00 and select the line, while 0
// deselects it.
int AtuoPoUpdateOrderQty(AutoPoSession*, AutoPoLine* line) {
  line->amount = line->orderQty * line->unitCost;
  line->selected = PkIsPositive(line->orderQty) ? 1 : 0;
  return 1;
}

// ---- Orders ------------------------------------------------------------------------

int AutoPoGetFirstOrder(AutoPoSession* s, AutoPoOrder* order) {
  // Starts a new grouping, so groups held from an earlier walk no longer find their lines. The
  // zeroed lastPosition tells AutoPoGetNextOrder to begin at the first line.
  std::memset(order, 0, sizeof *order);
  int st = ClearGroups(s);
  if (st != nx::kOk) return st;
  return AutoPoGetNextOrder(s, order);
}

int AutoPoGetNextOrder(AutoPoSession* s, AutoPoOrder* order) {
  const int16_t work = s->workHandle;
  const bool perVendor = s->selection.groupBy != kAutoPoOrderPerProduct;
  // Orders whose lines are all deselected are passed over.
  for (;;) {
    // Between two calls the caller may have read order items on the group key, so the walk's own
    // key is set again each time and the position restored below.
    NxSetDefaults(work, perVendor ? kAutoPoKeyVendor : kAutoPoKeyProduct, -1);
    AutoPoLine line;
    char key[nx::kMaxKeyLength] = {};
    int st;
    int op = nx::kOpGetFirst;
    if (order->lastPosition != 0) {
      uint32_t position = order->lastPosition;
      op = nx::kOpGetNext;
      st = NxPosition(nx::kOpRestorePosition, work, &position);
      if (st == nx::kOk) st = NxRead(nx::kOpGetNext, work, key, &line, sizeof line);
    } else {
      st = NxRead(nx::kOpGetFirst, work, key, &line, sizeof line);
    }
    if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return nx::kEndOfFile;
    if (st != nx::kOk) return ReportWork(st, op);

    // Tax and total are only cleared here; the walk itself adds up count and amount.
    order->count = 0;
    order->amount = order->tax = order->total = 0;
    do {
      st = AddLine(s, order, &line);
      if (st != nx::kOk) return st;
      // The line that ends the order has been read but not added. It is found again next time, as
      // lastPosition still names the last line that was.
      st = NxRead(nx::kOpGetNext, work, key, &line, sizeof line);
    } while (st == nx::kOk && perVendor && CodeEqual(line.vendorCode, order->vendorCode, sizeof line.vendorCode));
    if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) return ReportWork(st, nx::kOpGetNext);
    // A deselected line at the start names no vendor for the order, so the inner loop may stop
    // after it with a count of 0. The outer loop then goes on from lastPosition.
    if (order->count > 0) return 0;
  }
}

// Writes the order number to each line of the group. That also makes it outlast a new walk:
// ClearGroups leaves numbers alone, and AddLine takes the order's number from its first selected
// line.
int AutoPoUpdateOrder(AutoPoSession* s, const AutoPoOrder* order) {
  KeyPosSaver saver(s->workHandle);
  AutoPoLine line;
  int st = AutoPoGetFirstOrderItem(s, order, &line);
  while (st == nx::kOk) {
    CopyText(line.orderNumber, sizeof line.orderNumber, order->orderNumber, sizeof line.orderNumber - 1);
    st = AutoPoUpdateProduct(s, &line);
    if (st != nx::kOk) return st;
    st = AutoPoGetNextOrderItem(s, order, &line);
  }
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}

// The rest of the key is zero, so the search finds the group's first product. If the group has no
// lines it lands on a later one: looking for 5 among groups 3 and 7 finds 7, which is answered as
// end of file. The handle stays on the group key.
int AutoPoGetFirstOrderItem(AutoPoSession* s, const AutoPoOrder* order, AutoPoLine* line) {
  const int16_t work = s->workHandle;
  NxSetDefaults(work, kAutoPoKeyGroup, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &order->group, sizeof order->group);
  int st = NxRead(nx::kOpGetGreaterOrEqual, work, key, line, sizeof *line);
  if (st == nx::kOk && line->orderGroup != order->group) return nx::kEndOfFile;
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) ReportWork(st, nx::kOpGetGreaterOrEqual);
  return st;
}

// Needs the handle where the previous item call left it. The first line of another group ends the
// order.
int AutoPoGetNextOrderItem(AutoPoSession* s, const AutoPoOrder* order, AutoPoLine* line) {
  char key[nx::kMaxKeyLength] = {};
  int st = NxRead(nx::kOpGetNext, s->workHandle, key, line, sizeof *line);
  if (st == nx::kOk && line->orderGroup != order->group) return nx::kEndOfFile;
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) ReportWork(st, nx::kOpGetNext);
  return st;
}

// Returns 1 if the order may be placed and 0 after a message. The number is checked only when
// users number purchase orders themselves.
int AutoPoVerifyOrder(AutoPoSession* s, const AutoPoOrder* order) {
  TagCustVend vendor;
  if (!VendorAccepted(s, order->vendorCode, &vendor)) return 0;
  if (s->manualNumbers) {
    char number[sizeof order->orderNumber];
    CopyText(number, sizeof number, order->orderNumber, sizeof order->orderNumber);
    if (PkTextIsBlank(number)) {
      MessageAfter(kMsgAutoPoNumberEmpty);
      return 0;
    }
    if (OrderNumberUsed(s, number)) {
      MessageAfter(kMsgAutoPoNumberUsed);
      return 0;
    }
  }
  return 1;
}

// Groups the lines anew and stops at the first refused order with -1, so later orders are not
// checked. Any other nonzero result is a database status. Having no orders at all counts as
// success.
int AutoPoVerifyOrders(AutoPoSession* s, const ProgressHook* hook) {
  KeyPosSaver saver(s->workHandle);
  AutoPoOrder order;
  int st = AutoPoGetFirstOrder(s, &order);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) return st;
  HookProgress progress(hook);
  progress.Open(AutoPoCountProducts(s));
  char title[256] = {};
  PkTextGet(kTextAutoPoChecking, title, sizeof title);
  progress.Text(title);
  while (st == nx::kOk) {
    if (!AutoPoVerifyOrder(s, &order)) return -1;
    // Steps by selected lines while the total counts all lines, so the bar can end short of full
    // when some are deselected.
    progress.Step(order.count);
    st = AutoPoGetNextOrder(s, &order);
  }
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}
