/*
 * Feeds lookup lists with rows from the data files. FindOpen notes the typed text and uses the
 * given handle or opens the file, FindFirst seeks the first key not below the text, FindNext steps
 * on, and FindClose puts the handle back as it was. AutoFilterLookup also holds rows to a field
 * value and stops at the first mismatch, while AutoLookupActive steps over mismatches. The
 * combined item lookups choose an inner lookup by the typed prefix and pass the calls on. A row's
 * texts point into the lookup's own buffers, so they last until the next row is read.
 */
#include "lookups/autolookup.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

// A text field read bounded by the room the record leaves, trailing blanks off.
void ColumnText(const TagLookUpField& c, const uint8_t* record, size_t size, char* out, size_t outSize) {
  // Set first, so a field whose offset lies outside the record gives an empty text.
  out[0] = 0;
  if (c.offset < 0 || size_t(c.offset) >= size) return;
  if (c.type == kLookText) {
    // Held to the smaller of what is left of the record and the room in out less its terminator,
    // as the field itself may have none.
    size_t n = strnlen(reinterpret_cast<const char*>(record + c.offset), std::min(size - c.offset, outSize - 1));
    std::memcpy(out, record + c.offset, n);
    out[n] = 0;
  } else {
    PkFormatTyped(record + c.offset, c.type, c.format, out, outSize);
    PkTextNormalize(out, kPkTrimLeading);
  }
  PkTextNormalize(out, kPkTrimTrailing);
}

void Heading(const TagLookUpField& c, char* out, size_t size) {
  size_t n = strnlen(c.heading, std::min(sizeof c.heading, size - 1));
  std::memcpy(out, c.heading, n);
  out[n] = 0;
  PkTextNormalize(out, kPkTrimTrailing);
}

int Width(const TagLookUpField& c) {
  // One byte longer than the stored format and zeroed, so a format that fills its field still
  // ends.
  char format[sizeof c.format + 1] = {};
  std::memcpy(format, c.format, sizeof c.format);
  return PkFormatWidth(format);
}

}  // namespace

// ---- AutoLookup ----------------------------------------------------------

AutoLookup::AutoLookup(int16_t handle, int file, int firstField, int secondField, int key)
    : file_(file), handle_(handle), field1_(firstField), field2_(secondField), keyNumber_(key), saved_() {}

// The assignment tests openedHere_ and handle_ before it sets them, so both need their starting
// values by this point.
AutoLookup::AutoLookup(const AutoLookup& other) : AutoFill(other) { *this = other; }

AutoLookup& AutoLookup::operator=(const AutoLookup& other) {
  if (this == &other) return *this;
  // This object's own file must be closed before its handle is overwritten, or the handle would
  // leak.
  if (openedHere_ && handle_ > 0) NxClose(handle_);
  file_ = other.file_;
  field1_ = other.field1_;
  field2_ = other.field2_;
  keyNumber_ = other.keyNumber_;
  std::memcpy(columns_, other.columns_, sizeof columns_);
  std::memcpy(typed_, other.typed_, sizeof typed_);
  std::memcpy(keyBuffer_, other.keyBuffer_, sizeof keyBuffer_);
  std::memcpy(record_, other.record_, sizeof record_);
  // A file the other one opened stays its own: this one opens its own and
  // stands where the other one's reads stand.
  if (other.openedHere_) {
    handle_ = 0;
    openedHere_ = 0;
    saved_ = LookState();
    int16_t h = 0;
    const char* path = FilePath(file_);
    if (other.handle_ > 0 && path && NxOpen(&h, path, nx::kModeReadOnly) == 0) {
      handle_ = h;
      openedHere_ = 1;
      if (keyNumber_ >= 0) NxSetDefaults(handle_, static_cast<int16_t>(keyNumber_), 0);
      int16_t path2 = 0, lock = 0;
      // Without a key number of its own, the new handle takes over the key that the other handle
      // is using now.
      if (keyNumber_ < 0 && NxGetDefaults(other.handle_, &path2, &lock) == 0) NxSetDefaults(handle_, path2, 0);
      uint8_t scratch[sizeof record_];
      char key[sizeof keyBuffer_];
      std::memcpy(key, keyBuffer_, sizeof key);
      // Puts the new handle on the record of the copied key, so that FindNext goes on from there.
      // The read works on a scratch record and a copy of the key, leaving the copied state
      // untouched, and its result is not needed.
      NxRead(nx::kOpGetEqual, handle_, key, scratch, sizeof scratch);
    }
  } else {
    // A handle that came from outside is shared. With openedHere_ at 0 this copy will not close
    // it.
    handle_ = other.handle_;
    openedHere_ = 0;
    saved_ = other.saved_;
  }
  return *this;
}

AutoLookup::~AutoLookup() {
  if (openedHere_ && handle_ > 0) NxClose(handle_);
}

// The columns are fetched from the dictionary once and then kept. A failed fetch clears them so
// that half-filled ones are not used. The answer is true just when the first column has a heading.
bool AutoLookup::DefineColumns(Columns& c) {
  c = Columns{};
  if (!HasColumns()) {
    const char* name = FileName(file_);
    // The -1 ends the field list, so a lookup made with -1 as its second field asks for one
    // column.
    if (!name || DictFieldsGet(name, sizeof columns_, columns_, field1_, field2_, -1) != 0) {
      std::memset(columns_, 0, sizeof columns_);
      return false;
    }
  }
  Heading(columns_[0], heading1_, sizeof heading1_);
  c.heading1 = heading1_;
  c.width1 = Width(columns_[0]);
  if (columns_[1].type != 0) {
    Heading(columns_[1], heading2_, sizeof heading2_);
    c.heading2 = heading2_;
    c.width2 = Width(columns_[1]);
  }
  return heading1_[0] != 0;
}

// A given handle is borrowed; with none, the file is opened here and openedHere_ makes FindClose
// close it. The answer tells whether there is a handle to read with, and a failed open leaves
// handle_ at 0, so Read answers kFileNotOpen.
bool AutoLookup::FindOpen(const char* const text) {
  std::memset(typed_, 0, sizeof typed_);
  if (text) std::memcpy(typed_, text, strnlen(text, sizeof typed_ - 1));
  if (handle_ < 1) {
    int16_t h = 0;
    const char* path = FilePath(file_);
    if (path && NxOpen(&h, path, nx::kModeReadOnly) == 0) {
      handle_ = h;
      openedHere_ = 1;
    } else {
      handle_ = 0;
    }
  }
  // DefineColumns has to run before the first row: DataToItem needs the columns, and a filter
  // lookup also learns the place and length of its filter field there.
  if (!HasColumns()) {
    Columns unused{};
    DefineColumns(unused);
  }
  saved_ = LookState(handle_);
  if (handle_ > 0) {
    // The caller's state is saved before the key is changed, so FindClose can bring it back.
    saved_.Save();
    if (keyNumber_ >= 0) NxSetDefaults(handle_, static_cast<int16_t>(keyNumber_), 0);
  }
  return handle_ > 0;
}

// Restoring comes before closing, since it needs a live handle. With handle_ back at 0, the next
// FindOpen opens the file again.
bool AutoLookup::FindClose() {
  if (handle_ > 0) saved_.Restore();
  saved_ = LookState();
  if (openedHere_) {
    NxClose(handle_);
    handle_ = 0;
    openedHere_ = 0;
  }
  return true;
}

int AutoLookup::Read(int16_t operation, void* key) {
  if (handle_ < 1) return nx::kFileNotOpen;
  int st = NxRead(operation, handle_, key, record_, sizeof record_);
  // A record that does not fit record_ still counts as read; the columns come from the part that
  // did.
  return st == nx::kDataBufferLength ? 0 : st;
}

// The typed text followed by zero bytes sorts at or before the keys that begin with it. Typing
// "AB" lands on "ABC" if that is the first such key; if it lands on "AC" instead, DataToItem
// refuses the row and the list is empty.
bool AutoLookup::FindFirst(Item& item) {
  std::memset(keyBuffer_, 0, sizeof keyBuffer_);
  std::memcpy(keyBuffer_, typed_, sizeof typed_);
  return Read(nx::kOpGetGreaterOrEqual, keyBuffer_) == 0 && DataToItem(item);
}

// Carries on from the key and handle position that the last read left, so FindFirst must have run.
bool AutoLookup::FindNext(Item& item) { return Read(nx::kOpGetNext, keyBuffer_) == 0 && DataToItem(item); }

// Fills the item and answers whether its first text still begins with the typed text, ignoring
// case. Since the rows come in key order, the first that does not ends the list. Empty typed text
// matches every row.
bool AutoLookup::DataToItem(Item& item) {
  item = Item{};
  text1_[0] = text2_[0] = 0;
  if (columns_[0].type != 0) {
    ColumnText(columns_[0], record_, sizeof record_, text1_, sizeof text1_);
    item.text1 = text1_;
  }
  if (columns_[1].type != 0) {
    ColumnText(columns_[1], record_, sizeof record_, text2_, sizeof text2_);
    item.text2 = text2_;
  }
  const size_t n = std::strlen(typed_);
  // Without columns the first field is unknown: the code at the record's start.
  const char* first = item.text1 ? text1_ : reinterpret_cast<const char*>(record_);
  return strncasecmp(first, typed_, n) == 0;
}

// ---- AutoFilterLookup ----------------------------------------------------

AutoFilterLookup::AutoFilterLookup(int16_t handle, int file, int firstField, int secondField, int key, int filterField,
                                   void* filterValue)
    : AutoLookup(handle, file, firstField, secondField, key), filterField_(filterField), filterValue_(filterValue) {}

AutoFilterLookup::AutoFilterLookup(const AutoFilterLookup& other) : AutoLookup(other) { Rebase(other); }

AutoFilterLookup& AutoFilterLookup::operator=(const AutoFilterLookup& other) {
  if (this != &other) {
    AutoLookup::operator=(other);
    Rebase(other);
  }
  return *this;
}

AutoFilterLookup::~AutoFilterLookup() = default;

// A filter value kept inside the other object is this object's own copy.
void AutoFilterLookup::Rebase(const AutoFilterLookup& other) {
  filterField_ = other.filterField_;
  filterOffset_ = other.filterOffset_;
  filterLength_ = other.filterLength_;
  const auto* begin = reinterpret_cast<const char*>(&other);
  const auto* value = static_cast<const char*>(other.filterValue_);
  if (value >= begin && value < begin + sizeof other)
    filterValue_ = reinterpret_cast<char*>(this) + (value - begin);
  else
    filterValue_ = other.filterValue_;
}

bool AutoFilterLookup::DefineColumns(Columns& c) {
  if (!AutoLookup::DefineColumns(c)) return false;
  // A positive length means that an earlier call has already found the field, so the dictionary is
  // not asked again.
  if (filterLength_ > 0) return true;
  TagLookUpField f[2] = {};
  const char* name = FileName(file_);
  if (!name || DictFieldsGet(name, sizeof f, f, filterField_, -1) != 0) return false;
  char format[sizeof f[0].format + 1] = {};
  std::memcpy(format, f[0].format, sizeof f[0].format);
  filterLength_ = GetDataLen(f[0].type, format);
  filterOffset_ = f[0].offset;
  return true;
}

// The number of bytes FilterMatches compares for a field of this type. Type 2 takes its length
// from the format. An unlisted type gives 0, and then no filtering takes place.
int16_t AutoFilterLookup::GetDataLen(int type, const char* format) {
  switch (type) {
    case 1: case 4: return 1;
    case 2: return GetCharWidthA(type, format);
    case 3: case 7: case 8: case 9: case 12: return 4;
    case 5: case 6: return 2;
    case 10: case 11: return 8;
    default: return 0;
  }
}

// A format that prints 8 wide gives 9 bytes.
short AutoFilterLookup::GetCharWidthA(int type, const char* format) {
  short width = static_cast<short>(PkFormatWidth(format) + 1);
  if (type == 12) width = std::max<short>(width, 11);
  return width;
}

// With no filter length or value every row passes, but a field that would reach past the record
// refuses the row instead of reading beyond it. The bytes must match exactly, including case and
// padding.
bool AutoFilterLookup::FilterMatches() const {
  if (filterLength_ <= 0 || !filterValue_) return true;
  if (filterOffset_ < 0 || filterOffset_ + filterLength_ > int(sizeof record_)) return false;
  return std::memcmp(record_ + filterOffset_, filterValue_, filterLength_) == 0;
}

// Builds the key as the filter value followed directly by the typed text: a one-byte filter 'A'
// and the text "10" give "A10". This needs an index that starts with the filter field.
void AutoFilterLookup::FilterKey() {
  std::memset(keyBuffer_, 0, sizeof keyBuffer_);
  // Held below the buffer's size, so the copies leave the last byte zero even with a long filter
  // value.
  int n = std::clamp<int>(filterLength_, 0, sizeof keyBuffer_ - 1);
  if (filterValue_) std::memcpy(keyBuffer_, filterValue_, n);
  std::memcpy(keyBuffer_ + n, typed_, std::min<size_t>(strnlen(typed_, 254), sizeof keyBuffer_ - 1 - n));
}

// The first row is held to the filter too, not only the rows after it.
bool AutoFilterLookup::FindFirst(Item& item) {
  FilterKey();
  return Read(nx::kOpGetGreaterOrEqual, keyBuffer_) == 0 && FilterMatches() && DataToItem(item);
}

// Stops at the first mismatch and does not search on: in an index led by the filter field, the
// rows with the same value lie together.
bool AutoFilterLookup::FindNext(Item& item) {
  return Read(nx::kOpGetNext, keyBuffer_) == 0 && FilterMatches() && DataToItem(item);
}

// ---- AutoLookupActive ----------------------------------------------------

AutoLookupActive::AutoLookupActive(int16_t handle, int file, int firstField, int secondField, int statusField,
                                   char marker)
    : AutoFilterLookup(handle, file, firstField, secondField, 0, statusField, &marker_), marker_(marker) {}

AutoLookupActive::AutoLookupActive(const AutoLookupActive& other)
    : AutoFilterLookup(other), marker_(other.marker_), indexMade_(0) {}

AutoLookupActive& AutoLookupActive::operator=(const AutoLookupActive& other) {
  if (this != &other) {
    AutoFilterLookup::operator=(other);
    marker_ = other.marker_;
    indexMade_ = 0;
  }
  return *this;
}

AutoLookupActive::~AutoLookupActive() = default;

// Takes the status of a read already made and goes on until a row passes. The text is tested
// before the status field, so the walk ends at the first row past the typed text instead of
// running through inactive rows to the end of the file.
bool AutoLookupActive::SkipInactive(Item& item, int status) {
  while (status == 0) {
    if (!DataToItem(item)) return false;
    if (FilterMatches()) return true;
    status = Read(nx::kOpGetNext, keyBuffer_);
  }
  return false;
}

// The code key with the typed text; the status field is tested on every row.
bool AutoLookupActive::FindFirst(Item& item) {
  // The status value is left out of the key, because matching and other rows are mixed in the
  // code's order.
  std::memset(keyBuffer_, 0, sizeof keyBuffer_);
  std::memcpy(keyBuffer_, typed_, sizeof typed_);
  return SkipInactive(item, Read(nx::kOpGetGreaterOrEqual, keyBuffer_));
}

bool AutoLookupActive::FindNext(Item& item) { return SkipInactive(item, Read(nx::kOpGetNext, keyBuffer_)); }

// ---- fixed lookups -------------------------------------------------------

AutoLookupBankAcct::AutoLookupBankAcct(int16_t handle)
    : AutoFilterLookup(handle, kAcctFile, 1, 3, 3, 10, &marker_), active_(handle) {}

AutoLookupBankAcct::AutoLookupBankAcct(const AutoLookupBankAcct& other)
    : AutoFilterLookup(other), marker_(other.marker_), active_(other.active_) {}

AutoLookupBankAcct& AutoLookupBankAcct::operator=(const AutoLookupBankAcct& other) {
  if (this != &other) {
    AutoFilterLookup::operator=(other);
    marker_ = other.marker_;
    active_ = other.active_;
  }
  return *this;
}

AutoLookupBankAcct::~AutoLookupBankAcct() = default;

// Straight through the active reader on the lookup's own handle, so that an
// inactive first bank account is stepped over and a lookup that opened its
// file reads it.
bool AutoLookupBankAcct::FindFirst(Item& item) {
  if (handle_ < 1) return false;
  // Made anew on each search, because a lookup constructed without a handle gets one in FindOpen.
  active_ = CDbTblActiveAcct(handle_);
  FilterKey();
  int st = active_.Read(nx::kOpGetGreaterOrEqual, keyBuffer_, record_, sizeof record_);
  if (st == nx::kDataBufferLength) st = 0;
  return st == 0 && FilterMatches() && DataToItem(item);
}

// Goes on from where active_ stands, so it needs a FindFirst before it.
bool AutoLookupBankAcct::FindNext(Item& item) {
  int st = active_.Read(nx::kOpGetNext, keyBuffer_, record_, sizeof record_);
  if (st == nx::kDataBufferLength) st = 0;
  return st == 0 && FilterMatches() && DataToItem(item);
}

// Field 1 is the filter and field 2 the text shown, with no second column. The base gets the
// address of type_ before type_ has its value, which works because its constructor just stores the
// pointer.
AutoLookupPurchase::AutoLookupPurchase(char type, int16_t handle)
    : AutoFilterLookup(handle, kDocOrderHeaderFile, 2, -1, 0, 1, &type_), type_(type) {}

AutoLookupInvoice::AutoLookupInvoice(char type, int16_t handle)
    : AutoFilterLookup(handle, kDocInvoiceHeaderFile, 2, -1, 0, 1, &type_), type_(type) {}

// Defines a constructor that takes a handle and fixes the rest of the base's arguments.
#define ZOR_FIXED(Name, Base, ...) \
  Name::Name(int16_t handle) : Base(handle, __VA_ARGS__) {}

// After the file come the first and second field. The last number is the key for an AutoLookup; an
// AutoLookupActive has a status field and the value wanted there instead, and uses key 0.
ZOR_FIXED(AutoLookupAccount, AutoLookup, kAcctFile, 1, 3, 0)
ZOR_FIXED(AutoLookupCustomer, AutoLookup, kCustomerFile, 1, 53, 0)
ZOR_FIXED(AutoLookupVendor, AutoLookup, kVendorFile, 1, 53, 0)
ZOR_FIXED(AutoLookupSalesperson, AutoLookup, kSalesPersonFile, 1, 2, 0)
ZOR_FIXED(AutoLookupProduct, AutoLookup, kProductFile, 1, 2, 0)
ZOR_FIXED(AutoLookupService, AutoLookup, kServiceFile, 1, 2, 0)
ZOR_FIXED(AutoLookupPurchasingCode, AutoLookup, kPurchaseCodeFile, 1, 2, 0)
ZOR_FIXED(AutoLookupBillingCode, AutoLookup, kBillingCodeFile, 1, 2, 0)
ZOR_FIXED(AutoLookupJournalCode, AutoLookup, kJournalFile, 1, -1, 0)
ZOR_FIXED(AutoLookupMessage, AutoLookup, kMessageCodeFile, 1, 3, 0)
ZOR_FIXED(AutoLookupPriceBreak, AutoLookup, kPriceBreakFile, 1, 2, 0)
ZOR_FIXED(AutoLookupShipping, AutoLookup, kShipViaFile, 1, 2, 0)
ZOR_FIXED(AutoLookupTax, AutoLookup, kTaxFile, 1, 2, 0)
ZOR_FIXED(AutoLookupTerms, AutoLookup, kTermsFile, 1, 2, 0)
ZOR_FIXED(AutoLookupWeightUnit, AutoLookup, kWeightUnitFile, 1, 2, 0)
ZOR_FIXED(AutoLookupActiveAcct, AutoLookupActive, kAcctFile, 1, 3, 73, 'A')
ZOR_FIXED(AutoLookupActiveCust, AutoLookupActive, kCustomerFile, 1, 53, 69, 'A')
ZOR_FIXED(AutoLookupActiveVend, AutoLookupActive, kVendorFile, 1, 53, 69, 'A')
ZOR_FIXED(AutoLookupActiveProd, AutoLookupActive, kProductFile, 1, 2, 86, 'A')
ZOR_FIXED(AutoLookupActiveServ, AutoLookupActive, kServiceFile, 1, 2, 26, 'A')
#undef ZOR_FIXED

// ---- combined item lookups -----------------------------------------------

AutoLookupPurchaseItem::AutoLookupPurchaseItem() = default;

// While this constructor runs, a virtual call reaches this class's NewInner and not a derived one,
// so a derived class has to do its own copying.
AutoLookupPurchaseItem::AutoLookupPurchaseItem(const AutoLookupPurchaseItem& other) : AutoFill(other) {
  *this = other;
}

// A copy gets an inner lookup of its own, in the state of the other's.
AutoLookupPurchaseItem& AutoLookupPurchaseItem::operator=(const AutoLookupPurchaseItem& other) {
  if (this == &other) return *this;
  std::memcpy(prefix_, other.prefix_, sizeof prefix_);
  std::memcpy(rowText_, other.rowText_, sizeof rowText_);
  // The spare is a closed lookup kept for reuse, so it is dropped and not copied from the other
  // object.
  delete spare_;
  spare_ = nullptr;
  if (inner_) {
    // Closing first gives the handle its saved state back; deleting alone would not.
    inner_->FindClose();
    delete inner_;
    inner_ = nullptr;
  }
  if (other.inner_) {
    inner_ = NewInner(prefix_);
    if (inner_) {
      // Two active lookups are assigned as such, so that the status filter and marker come along.
      // The plain assignment copies just the AutoLookup part.
      auto* to = dynamic_cast<AutoLookupActive*>(inner_);
      auto* from = dynamic_cast<const AutoLookupActive*>(other.inner_);
      if (to && from) *to = *from;
      else *inner_ = *other.inner_;
    }
  }
  return *this;
}

AutoLookupPurchaseItem::~AutoLookupPurchaseItem() {
  // One left open still holds the handle's saved state and maybe its file.
  if (inner_) {
    inner_->FindClose();
    delete inner_;
  }
  // FindClose had closed the spare before setting it aside, so deleting it is enough.
  delete spare_;
}

// The inner lookups get handle 0 and so open their own file in FindOpen. A failed allocation gives
// null, which the callers test for.
AutoLookup* AutoLookupPurchaseItem::NewInner(const char* prefix) const {
  if (std::strcmp(prefix, "C ") == 0) return new (std::nothrow) AutoLookupPurchasingCode(0);
  if (std::strcmp(prefix, "M ") == 0) return new (std::nothrow) AutoLookupMessage(0);
  return new (std::nothrow) AutoLookupActiveProd(0);
}

// There is no inner lookup before FindOpen or after FindClose, and then there are no columns to
// tell.
bool AutoLookupPurchaseItem::DefineColumns(Columns& columns) {
  if (!inner_) {
    columns = Columns{};
    return false;
  }
  return inner_->DefineColumns(columns);
}

bool AutoLookupPurchaseItem::FindOpen(const char* const text) {
  // A lookup still open is not replaced; FindClose must come first.
  if (inner_) return false;
  std::memset(prefix_, 0, sizeof prefix_);
  const char* search = text ? text : "";
  // "C 100" sets the prefix "C " and searches for "100". The test is exact, so "c 100" or "C100"
  // is looked up whole among the unprefixed items.
  if (std::strncmp(search, "C ", 2) == 0 || std::strncmp(search, "M ", 2) == 0) {
    std::memcpy(prefix_, search, 2);
    search += 2;
  }
  // The spare still has its columns, so using it again saves the dictionary reads. One with
  // another prefix stays put until FindClose replaces it.
  if (spare_ && std::memcmp(sparePrefix_, prefix_, sizeof prefix_) == 0) {
    inner_ = spare_;
    spare_ = nullptr;
  } else {
    inner_ = NewInner(prefix_);
  }
  if (!inner_) return false;
  // The drop-down shows the inner lookup's columns.
  Columns unused{};
  inner_->DefineColumns(unused);
  // If this fails inner_ stays set, so FindClose is still needed before the next FindOpen.
  return inner_->FindOpen(search);
}

// Puts the prefix back in front of the code, so "100" found under "C " is shown as "C 100" and
// leads to the same lookup when it is typed again.
bool AutoLookupPurchaseItem::Row(bool found, Item& item) {
  if (!found) return false;
  std::snprintf(rowText_, sizeof rowText_, "%s%s", prefix_, item.text1 ? item.text1 : "");
  item.text1 = rowText_;
  return true;
}

bool AutoLookupPurchaseItem::FindFirst(Item& item) { return inner_ && Row(inner_->FindFirst(item), item); }

bool AutoLookupPurchaseItem::FindNext(Item& item) { return inner_ && Row(inner_->FindNext(item), item); }

bool AutoLookupPurchaseItem::FindClose() {
  if (!inner_) return false;
  bool result = inner_->FindClose();
  // The older spare is freed before the lookup just closed takes its place, so there is at most
  // one. Its prefix is noted with it for the next FindOpen to compare.
  delete spare_;
  spare_ = inner_;
  std::memcpy(sparePrefix_, prefix_, sizeof prefix_);
  inner_ = nullptr;
  return result;
}

AutoLookupBillingItem::AutoLookupBillingItem(bool services) : services_(services) {}

// The base starts empty: its own copy would build a purchasing inner lookup,
// the assignment builds the billing one.
AutoLookupBillingItem::AutoLookupBillingItem(const AutoLookupBillingItem& other)
    : AutoLookupPurchaseItem(), services_(other.services_) {
  AutoLookupPurchaseItem::operator=(other);
}

AutoLookupBillingItem& AutoLookupBillingItem::operator=(const AutoLookupBillingItem& other) {
  // Set before the base assignment, because that calls NewInner, which chooses by services_.
  services_ = other.services_;
  AutoLookupPurchaseItem::operator=(other);
  return *this;
}

// The same prefixes as for purchases, but "C " means billing codes. Without a prefix, services_
// decides between active services and active products.
AutoLookup* AutoLookupBillingItem::NewInner(const char* prefix) const {
  if (std::strcmp(prefix, "C ") == 0) return new (std::nothrow) AutoLookupBillingCode(0);
  if (std::strcmp(prefix, "M ") == 0) return new (std::nothrow) AutoLookupMessage(0);
  if (services_) return new (std::nothrow) AutoLookupActiveServ(0);
  return new (std::nothrow) AutoLookupActiveProd(0);
}
