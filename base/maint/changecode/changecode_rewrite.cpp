/*
 * Changes the code of a customer, vendor, product or service in its master record and in the
 * dependent files listed in two tables. CodeChangeApply checks the request and builds a Change,
 * whose Run locks the master, opens the dependents exclusively and, inside one transaction,
 * rewrites them file by file and moves the master last. Most rewrites go through Pass, which
 * gathers record positions first and edits the records afterwards. Errors from the passes are kept
 * and shown only when the transaction, lock and files are released. On return the work buffer is
 * meant for the master as it then stands.
 */
#include "maint/changecode/changecode_rewrite.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "posting/register/checkreg.h"
#include "posting/trankind.h"
#include "records/altaddress_record.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/backorder_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/history_record.h"
#include "records/itemmsg_record.h"
#include "records/openinvoice_record.h"
#include "records/physcount_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"
#include "records/recpay_record.h"
#include "records/udf_record.h"
#include "records/vendpmt_record.h"

namespace {

// The first bit stands for customers and products, the second for vendors and services, as KindBit
// assigns them. A row marked with both serves either master of its table.
constexpr uint8_t kBoth = kCodeKindFirst | kCodeKindSecond;
constexpr int kWorkSize = kCodeChangeWorkSize;
// One byte more than the longest key, so a key built by CodeKey still ends in a NUL when the code
// fills it.
constexpr int kKeySize = nx::kMaxKeyLength + 1;
constexpr int kShownWidth = 14;
constexpr int kPhysicalSize = kPhysCountSize;
// A bill of materials: the assembly's code at 0, the component's at 17.
constexpr int kBomComponentOffset = offsetof(BomComponentRec, componentCode);

// Key paths the scans read on; -1 the path as opened.
constexpr int16_t kAsOpened = -1;

// Where the document files keep the party, the item and the number shown.
constexpr int32_t kHeaderCustVend = offsetof(TagBiPoHeader, custVendCode);
constexpr int32_t kHeaderNumber = offsetof(TagBiPoHeader, docNumber);
constexpr int32_t kLineCustVend = offsetof(TagBiPoDetail, CustVendCode);
constexpr int32_t kLineItem = offsetof(TagBiPoDetail, ItemCode);
constexpr int32_t kLineNumber = offsetof(TagBiPoDetail, DocNumber);

}  // namespace

namespace {

// The party's code in a transaction kind's headers (or lines), its number
// shown.
constexpr CodeRewriteEntry HeaderParty(TranKind kind, uint8_t kinds) {
  // The offsets come from the transaction kind's description, so these rows follow that layout
  // without numbers of their own.
  const TranKindDesc& k = TranKindOf(kind);
  return {k.headerFile, k.party.offset, k.number.offset, kinds, 0};
}
// Lines keep the party and the number at other offsets than headers do, hence lineParty and
// lineNumber.
constexpr CodeRewriteEntry LineParty(TranKind kind, uint8_t kinds) {
  const TranKindDesc& k = TranKindOf(kind);
  return {k.lineFile, k.lineParty.offset, k.lineNumber.offset, kinds, 0};
}
// A product's code in a document's lines, the document's number shown.
constexpr CodeRewriteEntry DocLineItem(int file, uint8_t kinds) {
  return {file, kLineItem, kLineNumber, kinds, 0};
}
// An open item's (or its header's) party, the invoice shown.
constexpr CodeRewriteEntry OpenItemParty(int file, uint8_t kinds) {
  return {file, offsetof(TagOpenInvoice, code), offsetof(TagOpenInvoice, invoiceNumber), kinds, 0};
}
// OpenItemParty takes its offsets from TagOpenInvoice but also serves the two header files. The
// build stops if the invoice number no longer sits at the same place in both records.
static_assert(offsetof(TagOpenInvoice, invoiceNumber) == offsetof(TagOpenInvoiceHdr, invoiceNumber));

}  // namespace

// Each row gives the file, the code's offset, the offset of the text shown as progress, the kinds
// it applies to, and a handle that OpenAll fills in its own copy. A shown offset of -1 shows the
// code itself. The row with file number 0 ends the table and must stay last. For some files
// Rewrite goes beyond the row's offset, as with a product's three vendor slots.
const CodeRewriteEntry kCustVendRewrites[] = {
    {kCustAddressFile, offsetof(AltAddressRec, ownerCode), -1, kCodeKindFirst, 0},
    OpenItemParty(kOIFileReceivables, kCodeKindFirst),
    HeaderParty(TranKind::kReceivables, kCodeKindFirst),
    LineParty(TranKind::kInvoice, kCodeKindFirst),
    HeaderParty(TranKind::kInvoice, kCodeKindFirst),
    // Recurring documents have the documents' layout.
    {kDocRecurringLineFile, kLineCustVend, kLineNumber, kCodeKindFirst, 0},
    {kDocRecurringHeaderFile, kHeaderCustVend, kHeaderNumber, kCodeKindFirst, 0},
    {kBackOrderFile, offsetof(BackOrderRec, CustomerCode), offsetof(BackOrderRec, DocNumber), kCodeKindFirst, 0},
    {kSalesDetailFile, 77, 1, kCodeKindFirst, 0},
    {kCustHistoryFile, offsetof(TagHistDetail, item.code), -1, kCodeKindFirst, 0},
    {kCustHistorySummaryFile, offsetof(TagHistSummary, code), -1, kCodeKindFirst, 0},
    {kUDFCustomerFile, offsetof(TagUDFCustVendRecord, code), -1, kCodeKindFirst, 0},
    OpenItemParty(kOIHdrFileReceivables, kCodeKindFirst),
    {kVendAddressFile, offsetof(AltAddressRec, ownerCode), -1, kCodeKindSecond, 0},
    OpenItemParty(kOIFilePayables, kCodeKindSecond),
    HeaderParty(TranKind::kPayables, kCodeKindSecond),
    LineParty(TranKind::kReceiving, kCodeKindSecond),
    HeaderParty(TranKind::kReceiving, kCodeKindSecond),
    HeaderParty(TranKind::kOrder, kCodeKindSecond),
    LineParty(TranKind::kOrder, kCodeKindSecond),
    {kVendHistoryFile, offsetof(TagHistDetail, item.code), -1, kCodeKindSecond, 0},
    {kVendHistorySummaryFile, offsetof(TagHistSummary, code), -1, kCodeKindSecond, 0},
    {kVendPaymentFile, offsetof(TagVendPmt, vendorCode), -1, kCodeKindSecond, 0},
    {kProductFile, offsetof(TagProduct, vendorCodes), -1, kCodeKindSecond, 0},
    {kUDFVendorFile, offsetof(TagUDFCustVendRecord, code), -1, kCodeKindSecond, 0},
    OpenItemParty(kOIHdrFilePayables, kCodeKindSecond),
    {kCheckRegFile, offsetof(TagCheckRegister, custVend), offsetof(TagCheckRegister, checkNumber), kBoth, 0},
    LineParty(TranKind::kCash, kBoth),
    HeaderParty(TranKind::kCash, kBoth),
    // Recurring checks have the cash transactions' layout; their code shown.
    {kRecurCashLineFile, offsetof(TagCashDetail, custVendCode), offsetof(TagCashDetail, recurCode), kBoth, 0},
    {kRecurCashHeaderFile, offsetof(TagCashHeader, custVendCode), offsetof(TagCashHeader, recurCode), kBoth, 0},
    {kSerialDetailFile, 49, 15, kBoth, 0},
    {0, 0, 0, 0, 0},
};

// The same layout for products (first kind) and services (second). Some files hold the code twice
// while the row names one place: for kAssemblyFile and kProductAltFile, Rewrite makes a second
// pass for the other.
const CodeRewriteEntry kProdServRewrites[] = {
    {kAssemblyFile, 0, -1, kBoth, 0},
    {kAssemblyLineFile, offsetof(TagAssmDetail, ComponentCode), offsetof(TagAssmDetail, TranNumber), kBoth, 0},
    {kAssemblyHeaderFile, offsetof(TagAssmHeader, AssemblyCode), offsetof(TagAssmHeader, TranNumber),
     kCodeKindFirst, 0},
    DocLineItem(kDocInvoiceLineFile, kBoth),
    DocLineItem(kDocRecurringLineFile, kBoth),
    {kBackOrderFile, offsetof(BackOrderRec, ProductCode), offsetof(BackOrderRec, DocNumber), kCodeKindFirst, 0},
    {kSalesDetailFile, 15, 1, kBoth, 0},
    {kSerialNumberFile, 0, 15, kBoth, 0},
    {kSerialDetailFile, 0, 15, kBoth, 0},
    {kPhysicalCountFile, 0, -1, kCodeKindFirst, 0},
    DocLineItem(kDocReceivingLineFile, kCodeKindFirst),
    DocLineItem(kDocOrderLineFile, kCodeKindFirst),
    {kProductHistoryFile, offsetof(ProdTranRec, ProductCode), offsetof(ProdTranRec, ProductCode), kCodeKindFirst, 0},
    {kFileItemDetail, offsetof(ItemMsgRow, itemCode), offsetof(ItemMsgRow, itemCode), kBoth, 0},
    {kUDFProductFile, offsetof(TagUDFProdServRecord, code), -1, kCodeKindFirst, 0},
    {kUDFServiceFile, offsetof(TagUDFProdServRecord, code), -1, kCodeKindSecond, 0},
    {kProductAltFile, 17, 0, kCodeKindFirst, 0},
    {0, 0, 0, 0, 0},
};

CodeChangeProgress::~CodeChangeProgress() = default;

namespace {

// Decides which table is used, how wide the code field is and which message says that a code is
// taken.
bool CustVendKind(int masterFile) { return masterFile == kCustomerFile || masterFile == kVendorFile; }

// Bytes of the code field, NUL included.
int CodeBytes(int masterFile) { return CustVendKind(masterFile) ? sizeof(TagCustVend::code) : kItemCodeSize; }

// Indexes kDataFiles without a check, so the file number must have passed CodeChangeKnownFile
// first.
int RecordLength(int masterFile) { return kDataFiles[masterFile].recordLength; }

// The text of a code field: up to its NUL or its last byte, trailing blanks
// left off.
std::string FieldText(const uint8_t* field, int bytes) {
  // The search stops one byte short of the field's end, so the last byte never counts as text. In
  // an 11-byte field, "AB10" followed by blanks gives "AB10".
  size_t n = strnlen(reinterpret_cast<const char*>(field), bytes - 1);
  while (n > 0 && field[n - 1] == ' ') --n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

// Unlike FieldText this also drops leading blanks, and it takes NULs off the end, so codes that
// come from padded buffers can be compared with stored ones.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == 0)) --e;
  return s.substr(b, e - b);
}

// Lengths are compared first, so "AB1" does not match "AB10". The cast to unsigned char is needed
// because tolower is undefined for negative values, which bytes above 127 can be.
bool SameText(const std::string& a, const std::string& b, bool anyCase) {
  if (a.size() != b.size()) return false;
  if (!anyCase) return a == b;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Padding does not matter here: a field filled up with blanks and one ended by a NUL both match
// the same code.
bool FieldIs(const uint8_t* field, int bytes, const std::string& code, bool anyCase) {
  return SameText(FieldText(field, bytes), code, anyCase);
}

// The code into a field in its stored form, blank-filled; the last byte is
// kept.
void FieldPut(uint8_t* field, int bytes, const std::string& code, char fill) {
  // A code longer than the field is cut. With 11 bytes and "NEW1", four bytes are copied, six are
  // filled, and the eleventh is left alone.
  const size_t n = std::min(code.size(), size_t(bytes - 1));
  std::memcpy(field, code.data(), n);
  std::memset(field + n, fill, bytes - 1 - n);
}

// A key that starts at the smallest record of the code: its text, then NULs.
void CodeKey(uint8_t* key, const std::string& code) {
  // NULs sort below blanks and letters, so a greater-or-equal read with this key lands on the
  // first record of the code however its field is padded. It may also land on a later code, so
  // callers must check what they got.
  std::memset(key, 0, kKeySize);
  std::memcpy(key, code.data(), std::min(code.size(), size_t(kKeySize - 1)));
}

// Gives the text for the progress display: the code itself when the offset is negative or beyond
// the record, otherwise at most 14 bytes. With a length of 100 and an offset of 95, only the 5
// bytes left are looked at.
std::string Shown(const uint8_t* record, int length, int offset, const std::string& code) {
  if (offset < 0 || offset >= length) return code;
  const char* p = reinterpret_cast<const char*>(record + offset);
  return std::string(p, strnlen(p, std::min(kShownWidth, length - offset)));
}

// Keeps a copy of the table row next to its open file, so clearing targets_ lets go of the files.
struct Target {
  CodeRewriteEntry entry;
  FileHandle file;
};

// One change: the master's handle, the codes, the open dependents.
class Change {
 public:
  // Without a caller's buffer, own_ is sized to kWorkSize and work_ points into it, so own_ must
  // stay declared before work_. A caller's buffer must hold kWorkSize bytes, because reads are
  // given that length. Without a progress object, the calls go to silent_, which spares the passes
  // a null test.
  Change(int masterFile, int16_t handle, const std::string& oldCode, const std::string& newCode,
         CodeChangeProgress* progress, void* work)
      : file_(masterFile),
        h_(handle),
        old_(Trim(oldCode)),
        new_(Trim(newCode)),
        bytes_(CodeBytes(masterFile)),
        length_(RecordLength(masterFile)),
        progress_(progress ? progress : &silent_),
        own_(work ? 0 : kWorkSize, 0),
        work_(work ? static_cast<uint8_t*>(work) : own_.data()),
        master_(std::max(length_, kWorkSize), 0) {}

  CodeChangeResult Run();

 private:
  using Match = std::function<bool(const uint8_t*, int)>;
  using Edit = std::function<void(uint8_t*, int)>;

  // Gives this master's bit, which OpenAll compares with the kinds of each row.
  uint8_t KindBit() const {
    return file_ == kCustomerFile || file_ == kProductFile ? kCodeKindFirst : kCodeKindSecond;
  }
  int16_t OpenAll();
  int16_t Rewrite(Target& t);
  int16_t ProductPass();
  int16_t MoveMaster();

  // Positions first, then the writes: a record whose key moves by the
  // rewrite is never met twice nor skipped. keyOrdered: read from the first
  // record of the code on the path as opened while the code at 0 matches
  // exactly; else every record of the file.
  int16_t Pass(int16_t h, int file, int16_t keyPath, bool keyOrdered, int shownOffset, const Match& match,
               const Edit& edit, uint32_t skip = 0);
  // The generic rewrite of the code at offset.
  int16_t Generic(Target& t, int16_t keyPath, int offset, const Match& extra = nullptr);
  int16_t KeyOrdered(Target& t);
  int16_t Physical(Target& t);
  // Keeps the first failure of a read or write for Run to show once the
  // transaction is over; returns st.
  int16_t Fail(int16_t st, int operation, int file) {
    if (!failure_.status) failure_ = {st, operation, file};
    return st;
  }

  // A status of 0 means that nothing has failed yet, which is how Fail tells the first failure
  // from later ones.
  struct Failure {
    int16_t status = 0;
    int operation = 0;
    int file = 0;
  };

  int file_;
  int16_t h_;
  std::string old_, new_;
  int bytes_;
  int length_;
  char fill_ = ' ';
  CodeChangeProgress silent_;
  CodeChangeProgress* progress_;
  std::vector<uint8_t> own_;
  uint8_t* work_;  // the records read, one at a time
  std::vector<uint8_t> master_;
  // Where the master record lies. Zero means the position could not be read, and Run then leaves
  // out rereading the old record after a failure.
  uint32_t masterPos_ = 0;
  std::vector<Target> targets_;
  Failure failure_;
};

int16_t Change::Pass(int16_t h, int file, int16_t keyPath, bool keyOrdered, int shownOffset, const Match& match,
                     const Edit& edit, uint32_t skip) {
  // Chooses the order of reading; a negative path leaves the handle as it is.
  if (keyPath >= 0) NxSetDefaults(h, keyPath, -1);
  uint8_t key[kKeySize];
  // Suppose A10 becomes M10 on a path keyed by the code: an update during the scan would put the
  // record ahead of the read, and the scan would come to it again. Positions do not depend on the
  // key, so they stay good while the keys change.
  std::vector<uint32_t> positions;
  int16_t st;
  if (keyOrdered) {
    CodeKey(key, old_);
    st = NxRead(nx::kOpGetGreaterOrEqual, h, key, work_, kWorkSize);
  } else {
    std::memset(key, 0, sizeof key);
    st = NxRead(nx::kOpGetFirst, h, key, work_, kWorkSize);
  }
  while (st == nx::kOk) {
    const int len = std::min<int>(NxLastLength(h), kWorkSize);
    // Records of one code lie together on this path, so the first one with another code ends the
    // scan.
    if (keyOrdered && !FieldIs(work_, bytes_, old_, false)) break;
    progress_->Record(Shown(work_, len, shownOffset, old_).c_str());
    // In a key-ordered pass match may be null, and calling an empty std::function throws, so
    // keyOrdered has to be tested first.
    if (keyOrdered || match(work_, len)) {
      uint32_t pos = 0;
      st = NxPosition(nx::kOpGetPosition, h, &pos);
      if (st != nx::kOk) break;
      // Leaves out the record the caller handles itself, as ProductPass does with the product
      // being changed.
      if (pos != skip) positions.push_back(pos);
    }
    st = NxRead(nx::kOpGetNext, h, key, work_, kWorkSize);
  }
  // End of file is the normal end of a scan. Key not found is accepted only for a key-ordered
  // pass, where it means the file holds nothing for the code.
  if (st != nx::kOk && st != nx::kEndOfFile && !(keyOrdered && st == nx::kKeyNotFound))
    return Fail(st, nx::kOpGetNext, file);
  for (uint32_t pos : positions) {
    uint32_t at = pos;
    // The record is read again by its position, because work_ holds whatever the scan read last
    // and the update needs this record to be the current one.
    st = NxRead(nx::kOpGetDirect, h, &at, work_, kWorkSize);
    if (st != nx::kOk) return Fail(st, nx::kOpGetNext, file);
    const int len = std::min<int>(NxLastLength(h), kWorkSize);
    edit(work_, len);
    // Written back with the length just read, so a record shorter than the buffer is not
    // lengthened.
    st = NxWrite(nx::kOpUpdate, h, nullptr, work_, len);
    if (st != nx::kOk) return Fail(st, nx::kOpUpdate, file);
  }
  return nx::kOk;
}

// Reads the whole file on the chosen path and compares without regard to case; the path sets only
// the order, not which records are met. extra can narrow the choice and is asked only after the
// code has matched.
int16_t Change::Generic(Target& t, int16_t keyPath, int offset, const Match& extra) {
  const int bytes = bytes_;
  auto match = [&](const uint8_t* r, int len) {
    // A record too short to hold the whole field is passed over, so the comparison does not read
    // stale bytes behind it.
    return offset + bytes <= len && FieldIs(r + offset, bytes, old_, true) && (!extra || extra(r, len));
  };
  auto edit = [&](uint8_t* r, int len) {
    if (offset + bytes <= len) FieldPut(r + offset, bytes, new_, fill_);
  };
  return Pass(t.file.get(), t.entry.fileNumber, keyPath, false, t.entry.shownOffset, match, edit);
}

// For files whose records and key path both begin with the code. Only that code's records are
// read, not the whole file, and no match function is needed.
int16_t Change::KeyOrdered(Target& t) {
  auto edit = [&](uint8_t* r, int len) {
    if (bytes_ <= len) FieldPut(r, bytes_, new_, fill_);
  };
  return Pass(t.file.get(), t.entry.fileNumber, kAsOpened, true, t.entry.shownOffset, nullptr, edit);
}

// A count moves by delete and insert: its key cannot be rewritten in place.
int16_t Change::Physical(Target& t) {
  const int16_t h = t.file.get();
  uint8_t key[kKeySize];
  CodeKey(key, old_);
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, h, key, work_, kWorkSize);
  // An item without a count is no failure; there is just nothing to move.
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return nx::kOk;
  if (st != nx::kOk) return Fail(st, nx::kOpGetEqual, t.entry.fileNumber);
  // The greater-or-equal read may have landed on the next item, whose count must not be touched.
  if (!FieldIs(work_, kItemCodeSize, old_, false)) return nx::kOk;
  progress_->Record(old_.c_str());
  // The count is set aside before the delete, so that the insert has the full record with only its
  // code replaced. If the insert fails, Run's Abort takes back the delete.
  uint8_t copy[kPhysicalSize];
  std::memcpy(copy, work_, sizeof copy);
  st = NxWrite(nx::kOpDelete, h, nullptr, work_, kPhysicalSize);
  if (st == nx::kOk) {
    FieldPut(copy, kItemCodeSize, new_, fill_);
    st = NxWrite(nx::kOpInsert, h, nullptr, copy, sizeof copy);
  }
  return st == nx::kOk ? st : Fail(st, nx::kOpUpdate, t.entry.fileNumber);
}

// Picks the kind of pass for one file. The master's kind is tested first because a file such as
// kBackOrderFile carries both a party and an item, each at its own offset. Returns zero or the
// status that stopped the pass.
int16_t Change::Rewrite(Target& t) {
  const int f = t.entry.fileNumber;
  if (CustVendKind(file_)) {
    switch (f) {
      // These three files begin with the owner's code, so the key-ordered pass reaches its records
      // directly.
      case kCustAddressFile:
      case kVendAddressFile:
      case kVendPaymentFile:
        return KeyOrdered(t);
      case kProductFile: {
        // A vendor's code in any of the three vendor slots of a product.
        constexpr int kSlots[] = {offsetof(TagProduct, vendorCodes), offsetof(TagProduct, vendorCodes) + 11,
                                  offsetof(TagProduct, vendorCodes) + 22};
        constexpr int kSlot = sizeof(TagProduct::vendorCodes[0]);
        auto match = [&](const uint8_t* r, int len) {
          for (int o : kSlots)
            if (o + kSlot <= len && FieldIs(r + o, kSlot, old_, true)) return true;
          return false;
        };
        // Each matching slot is replaced, not just the first, so a product that names the vendor
        // twice ends up with the new code in both places.
        auto edit = [&](uint8_t* r, int len) {
          for (int o : kSlots)
            if (o + kSlot <= len && FieldIs(r + o, kSlot, old_, true)) FieldPut(r + o, kSlot, new_, fill_);
        };
        return Pass(t.file.get(), f, kAsOpened, false, t.entry.shownOffset, match, edit);
      }
      // A recurring check has the cash header's layout: a vendor's must not
      // take a customer's new code.
      case kCashHeaderFile:
      case kRecurCashHeaderFile: {
        const char payee = file_ == kCustomerFile ? kCashPayeeCustomer : kCashPayeeVendor;
        // The payee type is a single byte of the header. It is read only when the record is long
        // enough to contain it, and a header without it is left alone.
        return Generic(t, kAsOpened, t.entry.codeOffset, [payee](const uint8_t* r, int len) {
          return len > int(offsetof(TagCashHeader, payeeType)) && r[offsetof(TagCashHeader, payeeType)] == payee;
        });
      }
      case kOIFileReceivables:
      case kOIFilePayables:
        return Generic(t, 3, t.entry.codeOffset);
      case kCustHistoryFile:
      case kCustHistorySummaryFile:
      case kVendHistoryFile:
      case kVendHistorySummaryFile:
      case kOIHdrFileReceivables:
      case kOIHdrFilePayables:
        return Generic(t, 1, t.entry.codeOffset);
      case kBackOrderFile:
        return Generic(t, 2, t.entry.codeOffset);
      case kSerialDetailFile:
        return Generic(t, 1, t.entry.codeOffset);
      // Enough for a file that holds the code once, at its row's offset. A new table row of that
      // sort needs no case here.
      default:
        return Generic(t, kAsOpened, t.entry.codeOffset);
    }
  }
  switch (f) {
    case kAssemblyFile: {
      // The code can stand in a bill as the assembly or as a component, so the file is read twice,
      // first for offset 0 and then for the component's. The second pass runs only if the first
      // succeeded.
      int16_t st = Generic(t, 1, 0);
      return st ? st : Generic(t, 0, kBomComponentOffset);
    }
    case kProductHistoryFile:
    case kFileItemDetail:
      return KeyOrdered(t);
    case kPhysicalCountFile:
      return Physical(t);
    case kProductAltFile: {
      // First the records that belong to the product, found by key at offset 0. Then the whole
      // file is read for records that name it at the row's offset, 17.
      int16_t st = KeyOrdered(t);
      return st ? st : Generic(t, kAsOpened, t.entry.codeOffset);
    }
    case kBackOrderFile:
    case kSerialNumberFile:
      return Generic(t, 2, t.entry.codeOffset);
    case kSerialDetailFile:
      return Generic(t, 1, t.entry.codeOffset);
    default:
      return Generic(t, kAsOpened, t.entry.codeOffset);
  }
}

// The two alternative products of every other product; the product being
// changed takes its own in the record that moves.
int16_t Change::ProductPass() {
  constexpr int kAlt = offsetof(TagProduct, altProductCodes);
  constexpr int kAltBytes = sizeof(TagProduct::altProductCodes[0]);
  // Tests the two slots separately, so only the one that holds the old code is changed. The length
  // test lets the same function serve both the master's copy and the records Pass reads.
  auto put = [&](uint8_t* r, int len) {
    for (int i = 0; i < 2; ++i) {
      const int o = kAlt + i * kAltBytes;
      if (o + kAltBytes <= len && FieldIs(r + o, kAltBytes, old_, true)) FieldPut(r + o, kAltBytes, new_, fill_);
    }
  };
  auto match = [&](const uint8_t* r, int len) {
    for (int i = 0; i < 2; ++i) {
      const int o = kAlt + i * kAltBytes;
      if (o + kAltBytes <= len && FieldIs(r + o, kAltBytes, old_, true)) return true;
    }
    return false;
  };
  progress_->File(kDataFiles[kProductFile].name);
  // Pass skips the master's own record, so its slots are changed in the copy in memory, which
  // MoveMaster then inserts. A product that names itself as an alternative thus gets its new code
  // there too.
  put(master_.data(), length_);
  int16_t st = Pass(h_, kProductFile, 0, false, -1, match, put, masterPos_);
  // The pass leaves the handle at the end of its scan; the path is set again for the steps that
  // follow.
  NxSetDefaults(h_, 0, -1);
  return st;
}

// The master changes its code by inserting a new record and deleting the old one. The insert comes
// first, so the old record is still in place if the new one is turned down.
int16_t Change::MoveMaster() {
  std::vector<uint8_t> moved(master_.begin(), master_.begin() + length_);
  FieldPut(moved.data(), bytes_, new_, fill_);
  int16_t st = NxWrite(nx::kOpInsert, h_, nullptr, moved.data(), length_);
  if (st != nx::kOk) return Fail(st, nx::kOpInsert, file_);
  // The insert may have changed which record is current, and a delete acts on the current one. The
  // old record is therefore read again by its position first.
  uint32_t at = masterPos_;
  st = NxRead(nx::kOpGetDirect, h_, &at, work_, kWorkSize);
  if (st == nx::kOk) st = NxWrite(nx::kOpDelete, h_, nullptr, work_, length_);
  return st == nx::kOk ? st : Fail(st, nx::kOpDelete, file_);
}

// Opens only the files whose row applies to this master, in table order, which is also the order
// Run rewrites them in. If one cannot be opened, the others are let go and no record has been
// changed.
int16_t Change::OpenAll() {
  const CodeRewriteEntry* table = CustVendKind(file_) ? kCustVendRewrites : kProdServRewrites;
  targets_.clear();
  for (const CodeRewriteEntry* e = table; e->fileNumber; ++e) {
    if (!(e->kinds & KindBit())) continue;
    Target t{*e, FileHandle()};
    // Exclusive: no other station writes these files while the codes move.
    int st = t.file.Open(e->fileNumber, nx::kModeExclusive, OpenReport::kAll);
    if (st != 0) {
      targets_.clear();
      return static_cast<int16_t>(st);
    }
    t.entry.handle = t.file.get();
    // The scans' own paths are set before each pass; the rest read on key 0.
    targets_.push_back(std::move(t));
  }
  return nx::kOk;
}

// The order is: lock the master, open the dependents, begin the transaction, test the new code,
// rewrite, move the master, commit. Each step runs only while st is still zero, so the first
// failure skips the rest and reaches the cleanup.
CodeChangeResult Change::Run() {
  NxSetDefaults(h_, 0, -1);
  // The master record, locked until the change is over.
  int16_t st = static_cast<int16_t>(CodeChangeReadMaster(file_, h_, old_, master_.data(), nx::kLockMultipleNoWait));
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, file_, 0);
    return CodeChangeResult::kNotRead;
  }
  // The master is found without regard to case, but key-ordered passes compare exactly. Typing
  // "ab10" for a stored "AB10" would find the master and then miss those records, so the stored
  // spelling takes over.
  old_ = FieldText(master_.data(), bytes_);
  if (NxPosition(nx::kOpGetPosition, h_, &masterPos_) != nx::kOk) masterPos_ = 0;
  // Used on both ways out once the lock is held; an early return added below must call it too.
  auto unlock = [&] { NxUnlock(nx::kOpUnlockAll, h_, 0); };

  if (OpenAll() != nx::kOk) {
    unlock();
    return CodeChangeResult::kOpenFailed;
  }

  CodeChangeResult result = CodeChangeResult::kFailed;
  int refusal = 0;
  progress_->Begin();
  TxnScope txn(file_);
  st = static_cast<int16_t>(txn.Begin());
  if (st == nx::kOk) {
    // Another station may have taken the code since it was asked.
    st = static_cast<int16_t>(CodeChangeNewCodeFree(file_, h_, new_, &refusal));
    if (st == nx::kOk && refusal) {
      // The -1 only stops the steps that follow. It is not kept as a failure, so the user sees the
      // refusal's message and no database error.
      result = CodeChangeResult::kRefused;
      st = -1;
    }
  }
  for (size_t i = 0; st == nx::kOk && i < targets_.size(); ++i) {
    progress_->File(kDataFiles[targets_[i].entry.fileNumber].name);
    st = Rewrite(targets_[i]);
  }
  if (st == nx::kOk && file_ == kProductFile) st = ProductPass();
  // Last of the writes, after all dependents have been rewritten. ProductPass has to come before
  // it, since it edits the copy of the master that is inserted here.
  if (st == nx::kOk) st = MoveMaster();
  if (st == nx::kOk) st = static_cast<int16_t>(txn.Commit());
  // Called on every path, after a good Commit as well, when it must find nothing left to undo.
  txn.Abort();
  if (st == nx::kOk) result = CodeChangeResult::kDone;
  progress_->End();
  unlock();
  targets_.clear();
  // Shown only now: a box waiting for a key must not keep the transaction,
  // the master's lock or the files open to this station alone.
  if (refusal) MsgShow(refusal, 1);
  if (failure_.status) MsgDbError(failure_.status, 1, failure_.operation, failure_.file, 0);
  // Leaves the buffer with the record the caller should go on with: the new one after a change,
  // the old one read again by its position after a failure or refusal.
  if (result == CodeChangeResult::kDone) {
    CodeChangeReadMaster(file_, h_, new_, work_);
  } else if (masterPos_) {
    uint32_t at = masterPos_;
    NxRead(nx::kOpGetDirect, h_, &at, work_, kWorkSize);
  }
  NxSetDefaults(h_, 0, -1);
  return result;
}

}  // namespace

bool CodeChangeKnownFile(int masterFile) {
  return masterFile == kCustomerFile || masterFile == kVendorFile || masterFile == kProductFile ||
         masterFile == kServiceFile;
}

// The characters a user may enter: the field without its closing byte.
int CodeChangeWidth(int masterFile) { return CodeBytes(masterFile) - 1; }

// Finds a master by its code without regard to case and copies it to record, which needs room for
// the file's full record length. On any other status than kOk, record is left untouched. A
// lockBias of zero reads without a lock.
int CodeChangeReadMaster(int masterFile, int16_t handle, const std::string& code, void* record, int16_t lockBias) {
  if (!CodeChangeKnownFile(masterFile)) return nx::kInvalidOperation;
  const std::string text = Trim(code);
  const int bytes = CodeBytes(masterFile);
  const int length = RecordLength(masterFile);
  std::vector<uint8_t> found(std::max(length, kWorkSize), 0);
  uint8_t key[kKeySize];
  CodeKey(key, text);
  // Codes are keyed without regard to case; stored padded or not.
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, found.data(), kWorkSize);
  // Running off the end of the file and landing on another code both mean the code is absent, so
  // callers have one status to test for.
  if (st == nx::kEndOfFile) return nx::kKeyNotFound;
  if (st != nx::kOk) return st;
  // A search for "AB1" in a file without it can land on "AB10"; the full comparison turns that
  // into not found.
  if (!FieldIs(found.data(), bytes, text, true)) return nx::kKeyNotFound;
  if (lockBias) {
    // The lock is taken by a second, exact read, so a neighbouring record met by the search is
    // never locked. The equal read needs the key just as stored, padding included, so it is built
    // from the record found.
    std::memset(key, 0, sizeof key);
    std::memcpy(key, found.data(), bytes);
    st = NxRead(static_cast<int16_t>(nx::kOpGetEqual + lockBias), handle, key, found.data(), kWorkSize);
    if (st != nx::kOk) return st;
  }
  std::memcpy(record, found.data(), length);
  return nx::kOk;
}

// The return value says whether the question could be answered, and *message whether the code is
// taken: zero in both means free. Since case is ignored, a new code that differs from the present
// one only in case counts as taken.
int CodeChangeNewCodeFree(int masterFile, int16_t handle, const std::string& newCode, int* message) {
  *message = 0;
  std::vector<uint8_t> found(kWorkSize, 0);
  int st = CodeChangeReadMaster(masterFile, handle, newCode, found.data());
  const bool items = !CustVendKind(masterFile);
  if (st == nx::kOk) {
    *message = items ? kMsgCodeItemExists : kMsgCodeExists;
    return 0;
  }
  // Any status but not found leaves the answer open, so it is shown and returned, and Run goes no
  // further.
  if (st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpGetEqual, masterFile, 0);
    return st;
  }
  if (!items) return 0;
  // A product code must not be a service code, nor the reverse.
  const int other = masterFile == kProductFile ? kServiceFile : kProductFile;
  FileHandle file;
  st = file.Open(other, nx::kModeNormal, OpenReport::kAll);
  if (st == 0) {
    st = CodeChangeReadMaster(other, file.get(), newCode, found.data());
    if (st != nx::kOk && st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetEqual, other, 0);
  }
  // Only a plain not found leaves the code free; a failed open or read of the other file refuses
  // it as well.
  if (st != nx::kKeyNotFound) *message = kMsgCodeItemExists;
  return 0;
}

// An unknown file or a new code of blanks only is refused here without a message. The test must
// come before Change is built, because its constructor looks up the record length by file number.
CodeChangeResult CodeChangeApply(int masterFile, int16_t handle, const std::string& oldCode,
                                 const std::string& newCode, CodeChangeProgress* progress, void* work) {
  if (!CodeChangeKnownFile(masterFile) || Trim(newCode).empty()) return CodeChangeResult::kRefused;
  Change change(masterFile, handle, oldCode, newCode, progress, work);
  return change.Run();
}
