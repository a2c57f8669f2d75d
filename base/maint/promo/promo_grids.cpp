/*
 * Builds, reads back, checks, saves and deletes the product lines and customer list belonging to a
 * promotion header. A selection turns the header's from and to texts into rows by walking the
 * product or customer file along a matching key path; stored rows are found again by the promotion
 * number that leads their key. Saving and deleting each run in one transaction across header,
 * lines and list, so a failing step aborts the earlier ones. File handles belong to the callers,
 * and a key path changed here is put back through KeyPathKeep.
 */
#include "maint/promo/promo_grids.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/filesets.h"
#include "core/screenfields.h"
#include "core/transnumber.h"
#include "core/txnscope.h"
#include "maint/promo/promo_rules.h"
#include "nexdb/nexdb.h"
#include "records/custvend_record.h"
#include "records/product_record.h"

namespace {

// Field numbers for SupIndexCreateFields, since the city and state walks run on an index made for
// them; the kCustKey values are key paths set directly.
constexpr int kCustDictCity = 58;
constexpr int kCustDictState = 59;
constexpr int16_t kCustKeyDepartment = 3;
constexpr int16_t kCustKeyBillingGroup = 6;

// A data-buffer-length status counts as a good read and its record is used. Writes are held to
// exactly 0 instead.
bool Ok(int st) { return st == nx::kOk || st == nx::kDataBufferLength; }
bool WalkEnd(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
// Strips leading blanks; a field of only blanks gives an empty string, which Blank and the open
// end of a range rely on.
std::string Trimmed(const char* text, size_t size) {
  std::string s = FieldTextOf(text, size);
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// A selection's range over one text member of the records walked: the
// walk starts at the from text, and the end is compared without regard to
// case (an empty end is open).
struct Range {
  std::string from;
  std::string to;
  size_t offset = 0;
  // Must be at least 1 when Start runs: it copies at most width - 1 bytes, leaving a NUL within
  // the field's part of the key.
  size_t width = 0;

  // NUL after the text sorts before the blanks of a padded code too.
  void Start(char* key) const {
    std::memset(key, 0, nx::kMaxKeyLength);
    std::memcpy(key, from.data(), std::min(from.size(), width - 1));
  }
  // The end is a whole text, not a prefix: with an end of "SM", "sm" is still inside but "SMITH"
  // is past, because a longer text sorts after its own beginning.
  bool Past(const void* record) const {
    if (to.empty()) return false;
    const std::string value = Upper(Trimmed(static_cast<const char*>(record) + offset, width));
    return value.compare(0, std::string::npos, Upper(to)) > 0;
  }
};

Range RangeOf(const char* from, const char* to, size_t fromSize, size_t offset, size_t width) {
  Range r;
  r.from = Trimmed(from, fromSize);
  r.to = Trimmed(to, fromSize);
  r.offset = offset;
  r.width = width;
  return r;
}

// Keeps a handle's key path for the length of a walk.
class KeyPathKeep {
 public:
  // The destructor restores the path on every way out of the scope, early error returns included.
  // Copying is deleted because a second object would restore the path again at its own end.
  explicit KeyPathKeep(int16_t handle) : handle_(handle) { NxGetDefaults(handle, &path_, &bias_); }
  ~KeyPathKeep() { NxSetDefaults(handle_, path_, -1); }
  KeyPathKeep(const KeyPathKeep&) = delete;
  KeyPathKeep& operator=(const KeyPathKeep&) = delete;

 private:
  int16_t handle_;
  int16_t path_ = 0, bias_ = 0;
};

// Reads from the range's start along the table's current key path and stops at the first record
// past the end, so the path must order records by the same member the range tests. Running out of
// records, or finding none, returns 0; another status comes back for the caller to report. The one
// record buffer is refilled by each read, so make must copy what it keeps.
template <typename Rec, typename Make>
int Walk(CDbTblActiveRecs& table, const Range& range, Rec* record, Make make) {
  char key[nx::kMaxKeyLength];
  range.Start(key);
  int st = table.Read(nx::kOpGetGreaterOrEqual, key, record, sizeof *record);
  while (Ok(st) && !range.Past(record)) {
    make(*record);
    st = table.Read(nx::kOpGetNext, key, record, sizeof *record);
  }
  return Ok(st) || WalkEnd(st) ? 0 : st;
}

void NumberKey(char* key, const char* number, int16_t line) {
  std::memset(key, 0, nx::kMaxKeyLength);
  std::memcpy(key, number, 11);
  std::memcpy(key + 11, &line, sizeof line);
}

// The stored details of a promotion whose code is still an active record.
template <typename Rec>
int DetailsRead(int16_t details, int detailFile, int16_t masters, int masterFile, const char* number,
                const char* (*code)(const Rec&), size_t codeSize, std::vector<Rec>* rows) {
  // Walks the details while the number matches and looks up each one's product or customer by
  // code. A code that is not found or is inactive drops the detail from rows without a message;
  // any other lookup failure is shown and ends the read, leaving in rows what was gathered so far.
  rows->clear();
  KeyPathKeep keep(details);
  NxSetDefaults(details, 0, -1);
  char key[nx::kMaxKeyLength];
  NumberKey(key, number, 0);
  Rec rec{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, details, key, &rec, sizeof rec);
  int op = nx::kOpGetGreaterOrEqual;
  const bool products = masterFile == kProductFile;
  CDbTblActiveRecs master =
      products ? CDbTblActiveRecs(masters, offsetof(TagProduct, activeFlag), kItemActive)
               : CDbTblActiveRecs(masters, offsetof(TagCustVend, activeFlag), kCustVendActive);
  std::vector<uint8_t> buffer(std::max(sizeof(TagProduct), sizeof(TagCustVend)));
  while (Ok(st) && std::memcmp(rec.number, number, 11) == 0) {
    char mkey[nx::kMaxKeyLength] = {};
    // The callers pass the member's size less one, so the zeroed key keeps a NUL after even a
    // full-length code.
    std::memcpy(mkey, code(rec), codeSize);
    const int16_t length = products ? int16_t(sizeof(TagProduct)) : int16_t(sizeof(TagCustVend));
    const int found = master.Read(nx::kOpGetEqual, mkey, buffer.data(), length);
    if (Ok(found)) {
      rows->push_back(rec);
    } else if (found != nx::kKeyNotFound && found != kStatusInactiveRecord) {
      MsgDbError(found, 1, nx::kOpGetEqual, masterFile, 0);
      return found;
    }
    op = nx::kOpGetNext;
    st = NxRead(nx::kOpGetNext, details, key, &rec, sizeof rec);
  }
  if (!Ok(st) && !WalkEnd(st)) {
    MsgDbError(st, 1, op, detailFile, 0);
    return st;
  }
  return 0;
}

bool Blank(const char* text, size_t size) { return Trimmed(text, size).empty(); }

// Every detail of the promotion deleted from key 0 on.
template <typename Rec>
int DetailsDelete(int16_t handle, int file, const char* number, const PromoProgress& progress, int* failedOp) {
  KeyPathKeep keep(handle);
  NxSetDefaults(handle, 0, -1);
  long count = 0;
  if (progress) progress(kPromoDeletingText, number, 0);
  for (;;) {
    char key[nx::kMaxKeyLength];
    NumberKey(key, number, 0);
    Rec rec{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &rec, sizeof rec);
    if (WalkEnd(st) || (Ok(st) && std::memcmp(rec.number, number, 11) != 0)) return 0;
    if (!Ok(st)) {
      *failedOp = nx::kOpGetGreaterOrEqual;
      return st;
    }
    if (progress) progress(kPromoDeletingText, number, ++count);
    st = NxWrite(nx::kOpDelete, handle, key, &rec, sizeof rec);
    if (st != 0) {
      *failedOp = nx::kOpDelete;
      (void)file;
      return st;
    }
  }
}

// The save's texts for the records written and the discarded ones deleted.
PromoStoreProgress Shown(const PromoProgress& progress, const char* number) {
  PromoStoreProgress p;
  if (!progress) return p;
  // The callbacks hold their own copies of the number and of progress, so they don't depend on the
  // caller's buffer; strnlen bounds a number that fills all 11 bytes.
  const std::string n(number, strnlen(number, 11));
  p.written = [progress, n](long count) { progress(kPromoSavingText, n.c_str(), count); };
  p.discarded = [progress, n](long count) { progress(kPromoDeletingText, n.c_str(), count); };
  return p;
}

}  // namespace

// Gives the number as stored in keys: trimmed, cut to its first 10 characters and right-justified.
// "123 " becomes seven blanks and "123"; empty input becomes ten blanks.
std::string PromoNumberKey(const std::string& typed) {
  std::string t = typed;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  const size_t b = t.find_first_not_of(' ');
  t = b == std::string::npos ? std::string() : t.substr(b);
  if (t.size() > 10) t.resize(10);
  char out[11];
  std::snprintf(out, sizeof out, "%10s", t.c_str());
  return out;
}

int PromoLinesSelect(int16_t products, const PromoHeaderRec& header, std::vector<PromoLineRec>* rows) {
  rows->clear();
  // A selection kind outside the known range is no error: rows come back empty with status 0. The
  // code key serves as the default below, and vendor and department replace path, offset and width
  // together.
  if (header.productSelection < kPromoProductsByCode || header.productSelection > kPromoProductsByDept) return 0;
  KeyPathKeep keep(products);
  int16_t path = kProductKeyCode;
  size_t offset = offsetof(TagProduct, code), width = sizeof(TagProduct::code);
  if (header.productSelection == kPromoProductsByVendor) {
    path = kProductKeyVendor;
    offset = offsetof(TagProduct, vendorCodes);
    width = sizeof(TagProduct::vendorCodes[0]);
  } else if (header.productSelection == kPromoProductsByDept) {
    path = kProductKeyDepartment;
    offset = offsetof(TagProduct, departmentCode);
    width = sizeof(TagProduct::departmentCode);
  }
  NxSetDefaults(products, path, -1);
  const Range range = RangeOf(header.productFrom, header.productTo, sizeof header.productFrom, offset, width);
  CDbTblActiveProd table(products);
  TagProduct product{};
  const int st = Walk(table, range, &product, [&](const TagProduct& p) {
    // A vendor selection takes the products that have a first vendor.
    if (header.productSelection == kPromoProductsByVendor && Blank(p.vendorCodes[0], sizeof p.vendorCodes[0])) return;
    PromoLineRec line;
    PromoLineGenerate(header, p, &line);
    // Lines are numbered from 0 in walk order, counting only the products taken.
    line.line = static_cast<int16_t>(rows->size());
    rows->push_back(line);
  });
  if (st != 0) MsgDbError(st, 1, nx::kOpGetNext, kProductFile, 0);
  return st;
}

int PromoCustomersSelect(int16_t customers, const PromoHeaderRec& header, std::vector<PromoCustomerRec>* rows) {
  rows->clear();
  const uint8_t kind = header.customerSelection;
  if (kind < kPromoCustomersByCode || kind > kPromoCustomersByState) return 0;
  KeyPathKeep keep(customers);
  size_t offset = offsetof(TagCustVend, code), width = sizeof(TagCustVend::code);
  bool madeIndex = false;
  switch (kind) {
    case kPromoCustomersByBillingGroup:
      NxSetDefaults(customers, kCustKeyBillingGroup, -1);
      offset = offsetof(TagCustVend, billingGroupCode);
      width = sizeof(TagCustVend::billingGroupCode);
      break;
    case kPromoCustomersByDept:
      NxSetDefaults(customers, kCustKeyDepartment, -1);
      offset = offsetof(TagCustVend, departmentCode);
      width = sizeof(TagCustVend::departmentCode);
      break;
    case kPromoCustomersByCity:
    case kPromoCustomersByState: {
      const bool city = kind == kPromoCustomersByCity;
      // City and state walks need an index built first. If that fails there is nothing to drop
      // yet, so the status is returned directly, without a message from here.
      const int st = SupIndexCreateFields(kCustomerFile, customers, city ? kCustDictCity : kCustDictState, 0);
      if (st != 0) return st;
      madeIndex = true;
      offset = offsetof(TagCustVend, address) +
               (city ? offsetof(NameAddressBlock, city) : offsetof(NameAddressBlock, state));
      width = city ? sizeof(NameAddressBlock::city) : sizeof(NameAddressBlock::state);
      break;
    }
    default: NxSetDefaults(customers, kCustVendKeyCode, -1); break;
  }
  const Range range = RangeOf(header.customerFrom, header.customerTo, sizeof header.customerFrom, offset, width);
  CDbTblActiveCustVend table(customers);
  TagCustVend customer{};
  const int st = Walk(table, range, &customer, [&](const TagCustVend& c) {
    PromoCustomerRec rec{};
    std::memcpy(rec.number, header.number, sizeof rec.number);
    rec.line = static_cast<int16_t>(rows->size());
    std::memcpy(rec.customer, c.code, sizeof rec.customer);
    rec.customer[sizeof rec.customer - 1] = 0;
    rows->push_back(rec);
  });
  // Walk hands back a failure as a status, so the drop below is reached either way, and it runs
  // before keep restores the old path.
  if (st != 0) MsgDbError(st, 1, nx::kOpGetNext, kCustomerFile, 0);
  // The index was made for this walk only.
  if (madeIndex) SupIndexDrop(kCustomerFile, customers);
  return st;
}

int PromoLinesRead(int16_t lines, int16_t products, const char* number, std::vector<PromoLineRec>* rows) {
  return DetailsRead<PromoLineRec>(
      lines, kPromoDetailFile, products, kProductFile, number, [](const PromoLineRec& r) -> const char* { return r.product; },
      sizeof(PromoLineRec::product) - 1, rows);
}

int PromoCustomersRead(int16_t list, int16_t customers, const char* number, std::vector<PromoCustomerRec>* rows) {
  return DetailsRead<PromoCustomerRec>(
      list, kPromoCustomerFile, customers, kCustomerFile, number,
      [](const PromoCustomerRec& r) -> const char* { return r.customer; }, sizeof(PromoCustomerRec::customer) - 1,
      rows);
}

// Returns the index of the first row whose product is already in another promotion that shares a
// day and a customer with this one, or -1 if there is none. A failed read also returns the row's
// index after its message, so a check that could not finish counts as an overlap.
int PromoOverlapFind(const int16_t* files, const PromoHeaderRec& header, bool stored,
                     const std::vector<PromoLineRec>& rows, const std::vector<PromoCustomerRec>& customers) {
  const int16_t lines = files[kPromoSlotLines], headers = files[kPromoSlotHeaders],
                list = files[kPromoSlotCustomerList];
  KeyPathKeep keepLines(lines);
  KeyPathKeep keepList(list);
  NxSetDefaults(lines, kPromoLineKeyProduct, -1);
  NxSetDefaults(list, kPromoCustomerKeyCustomer, -1);
  const bool ours = PromoForAllCustomers(header.allCustomers);

  // Whether the other promotion applies to one of our customers.
  auto customersShared = [&](const char* number) {
    // A promotion for all customers shares some with whichever other one is found, so no reads are
    // needed.
    if (ours) return true;
    PromoHeaderRec other{};
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, number, 11);
    // The header handle's place and key path are the screen's: kept.
    uint32_t at = 0;
    const bool placed = NxPosition(nx::kOpGetPosition, headers, &at) == nx::kOk;
    int st;
    {
      KeyPathKeep keepHeaders(headers);
      NxSetDefaults(headers, kPromoHeaderKeyNumber, -1);
      st = NxRead(nx::kOpGetEqual, headers, key, &other, sizeof other);
    }
    if (placed) NxPosition(nx::kOpRestorePosition, headers, &at);
    // If the other header is not found, the search still goes on to its customer list.
    if (Ok(st) && PromoForAllCustomers(other.allCustomers)) return true;
    if (!Ok(st) && st != nx::kKeyNotFound) {
      MsgDbError(st, 1, nx::kOpGetEqual, kPromoHeaderFile, 0);
      return true;
    }
    for (const PromoCustomerRec& c : customers) {
      if (Blank(c.customer, sizeof c.customer)) continue;
      char ckey[nx::kMaxKeyLength] = {};
      std::memcpy(ckey, number, 11);
      std::memcpy(ckey + 11, c.customer, sizeof c.customer);
      PromoCustomerRec found{};
      st = NxRead(nx::kOpGetEqual, list, ckey, &found, sizeof found);
      if (Ok(st)) return true;
      if (st != nx::kKeyNotFound) {
        MsgDbError(st, 1, nx::kOpGetEqual, kPromoCustomerFile, 0);
        return true;
      }
    }
    return false;
  };

  for (size_t i = 0; i < rows.size(); ++i) {
    const PromoLineRec& row = rows[i];
    if (Blank(row.product, sizeof row.product)) continue;
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, row.product, sizeof row.product);
    PromoLineRec other{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, lines, key, &other, sizeof other);
    int op = nx::kOpGetGreaterOrEqual;
    // The callback above reads only the header and list handles, so the place in lines holds for
    // the next read.
    while (Ok(st) && std::strncmp(other.product, row.product, sizeof other.product) == 0) {
      // Both end days count: a promotion ending on the 20th and one beginning on the 20th share
      // that day. The stored copy of this same promotion is passed over, or each resave would
      // collide with itself.
      const bool sharesDay = !(other.endDate < header.beginDate || header.endDate < other.beginDate);
      const bool own = stored && std::memcmp(other.number, header.number, 11) == 0;
      if (sharesDay && !own && customersShared(other.number)) return static_cast<int>(i);
      op = nx::kOpGetNext;
      st = NxRead(nx::kOpGetNext, lines, key, &other, sizeof other);
    }
    if (!Ok(st) && !WalkEnd(st)) {
      MsgDbError(st, 1, op, kPromoDetailFile, 0);
      return static_cast<int>(i);
    }
  }
  return -1;
}

int PromoSave(const int16_t* files, PromoHeaderRec* header, bool stored, const std::vector<PromoLineRec>& rows,
              const std::vector<PromoCustomerRec>& customers, const PromoProgress& progress) {
  // Works on a copy, and the caller's header takes the new number only after the commit, so a
  // failed save leaves it as it was. Returns 0 when written, -1 when the transaction or the number
  // counter fails, or else the database status, after the abort and a message.
  PromoHeaderRec h = *header;
  TxnScope txn(kPromoHeaderFile);
  if (txn.Begin() != 0) return -1;
  int st = 0, file = kPromoHeaderFile, op = stored ? nx::kOpUpdate : nx::kOpInsert;
  if (!stored) {
    char number[11] = {};
    // The reservation counts only when the promotion is written with it.
    if (!TransInfoCounterNext(kPromoCounter, files[kPromoSlotGeneral], 1, number)) return -1;
    std::memcpy(h.number, number, sizeof h.number);
  }
  if (progress) progress(kPromoSavingText, h.number, 0);
  // Saving clears the mark that PromoDelete sets.
  h.deleted = 'N';
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, h.number, sizeof h.number);
  const int16_t headers = files[kPromoSlotHeaders];
  if (stored) {
    PromoHeaderRec old{};
    KeyPathKeep keep(headers);
    NxSetDefaults(headers, kPromoHeaderKeyNumber, -1);
    st = NxRead(nx::kOpGetEqual, headers, key, &old, sizeof old);
    if (Ok(st)) st = NxWrite(nx::kOpUpdate, headers, key, &h, sizeof h);
    else op = nx::kOpGetEqual;
  } else {
    st = NxWrite(nx::kOpInsert, headers, key, &h, sizeof h);
  }
  if (st == 0) {
    file = kPromoDetailFile;
    op = nx::kOpInsert;
    // Built from h, not from the caller's header, because only h carries a newly reserved number.
    const std::vector<PromoLineRec> lines = PromoLinesForSave(h, rows);
    KeyPathKeep keep(files[kPromoSlotLines]);
    NxSetDefaults(files[kPromoSlotLines], kPromoLineKeyNumber, -1);
    st = PromoLinesStore(files[kPromoSlotLines], h.number, lines, Shown(progress, h.number));
  }
  if (st == 0) {
    file = kPromoCustomerFile;
    const std::vector<PromoCustomerRec> list = PromoCustomersForSave(h, customers);
    KeyPathKeep keep(files[kPromoSlotCustomerList]);
    NxSetDefaults(files[kPromoSlotCustomerList], kPromoCustomerKeyNumber, -1);
    st = PromoCustomersStore(files[kPromoSlotCustomerList], h.number, list, Shown(progress, h.number));
  }
  if (st != 0) {
    txn.Abort();
    MsgDbError(st, 1, op, file, 0);
    return st;
  }
  if (txn.Commit() != 0) return -1;
  *header = h;
  return 0;
}

// Details and customer list are removed from their files, while the header stays and is only
// marked 'Y'. The steps share one transaction, so a failure part way aborts the deletes already
// made; op and file follow the steps so that the message names the one that failed.
int PromoDelete(const int16_t* files, const char* number, const PromoProgress& progress) {
  NxUnlock(nx::kOpUnlockAll, files[kPromoSlotHeaders], 0);
  TxnScope txn(kPromoHeaderFile);
  if (txn.Begin() != 0) return -1;
  int op = 0, file = kPromoDetailFile;
  int st = DetailsDelete<PromoLineRec>(files[kPromoSlotLines], kPromoDetailFile, number, progress, &op);
  if (st == 0) {
    file = kPromoCustomerFile;
    st = DetailsDelete<PromoCustomerRec>(files[kPromoSlotCustomerList], kPromoCustomerFile, number, progress, &op);
  }
  if (st == 0) {
    file = kPromoHeaderFile;
    const int16_t headers = files[kPromoSlotHeaders];
    KeyPathKeep keep(headers);
    NxSetDefaults(headers, kPromoHeaderKeyNumber, -1);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, number, 11);
    PromoHeaderRec h{};
    op = nx::kOpGetEqual;
    st = NxRead(nx::kOpGetEqual, headers, key, &h, sizeof h);
    // A header that is already gone counts as deleted, and the removal of its details is still
    // committed.
    if (st == nx::kKeyNotFound) st = 0;
    else if (Ok(st)) {
      h.deleted = 'Y';
      op = nx::kOpUpdate;
      st = NxWrite(nx::kOpUpdate, headers, key, &h, sizeof h);
    }
  }
  if (st != 0) {
    txn.Abort();
    MsgDbError(st, 1, op, file, 0);
    return st;
  }
  return txn.Commit() == 0 ? 0 : -1;
}
