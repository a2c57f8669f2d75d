/*
 * Prepares a run of vendor payments: it picks payable invoices into a temporary work file and
 * decides how much each gets. AutoPayInitialize fills an AutoPaySession with file handles,
 * defaults and a checked bank account, and AutoPayFinalize releases what the session holds.
 * AutoPaySelectInvoices walks the payables headers twice, first for invoices that are due and then
 * for credits, and writes each pick as an AutoPayLine. AutoPayApplyPayments then reads those lines
 * in date order and spends the available cash on them. The methods share the session and the
 * current index and position of its file handles, so a read in between can change what a following
 * "next" read returns.
 */
#include "posting/cash/autopay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/keypossaver.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/autopay_internal.h"
#include "posting/openitems/oiheader.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/acctnumber.h"

namespace autopay {

namespace {

// Objects named by handle: the fixed layouts have 32-bit slots where the
// objects' pointers would not fit.
template <typename T>
class Registry {
 public:
  // Hands out 1, 2, 3 and so on, so 0 stays free to mean "no object". The object is built in place
  // in the map and lives until Free.
  int32_t Create() {
    std::lock_guard<std::mutex> lock(mutex_);
    int32_t h = ++last_;
    if (h <= 0) h = last_ = 1;
    items_[h];
    return h;
  }
  // The lock covers the lookup alone; the object is used after it is released. The pointer
  // survives later Create calls, because an unordered_map does not move its elements when it
  // grows, but it dies with Free of the same handle.
  T* Of(int32_t h) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = items_.find(h);
    return it == items_.end() ? nullptr : &it->second;
  }
  void Free(int32_t h) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.erase(h);
  }

 private:
  std::mutex mutex_;
  int32_t last_ = 0;
  std::unordered_map<int32_t, T> items_;
};

// Built on first use. Maps and lists are numbered separately, so the same number can name one of
// each and must not be passed to the other's functions.
Registry<CheckMap>& Maps() {
  static Registry<CheckMap> r;
  return r;
}
Registry<LineList>& Lists() {
  static Registry<LineList> r;
  return r;
}

}  // namespace

// No exception leaves this function: a failed allocation comes back as handle 0, which
// AutoPayInitialize turns into its out-of-memory message.
int32_t CheckMapCreate() {
  try {
    return Maps().Create();
  } catch (...) {
    return 0;
  }
}
CheckMap* CheckMapOf(int32_t h) { return h ? Maps().Of(h) : nullptr; }
void CheckMapFree(int32_t h) {
  if (h) Maps().Free(h);
}
// Returns 0 when there is no memory. LineListOf gives null for that handle, so callers have to
// test the pointer before adding lines.
int32_t LineListCreate() {
  try {
    return Lists().Create();
  } catch (...) {
    return 0;
  }
}
LineList* LineListOf(int32_t h) { return h ? Lists().Of(h) : nullptr; }
void LineListFree(int32_t h) {
  if (h) Lists().Free(h);
}

// Identifies a payment by vendor code, total and the first and last positions of its group in the
// work file. With a total of 125.50 and positions 5 and 9, the code is followed by "      125.50"
// and "0000000500000009". A check number stored under this key is no longer found once the total
// or a position changes.
std::string PaymentKey(const AutoPayPayment& p) {
  char code[sizeof p.vendorCode + 1];
  CopyText(code, sizeof code, p.vendorCode, sizeof p.vendorCode);
  char key[260];
  std::snprintf(key, sizeof key, "%s%12.2f%08d%08d", code, p.paymentTotal, int(p.firstPosition),
                int(p.lastPosition));
  return key;
}

}  // namespace autopay

using namespace autopay;

namespace {

// One row per handle slot of the session. OpenSlots opens row i into handles[i], so the rows must
// keep the order of the slot constants used to index handles.
struct SessionFile {
  int file;
  bool selection;  // opened also in read-only use
};
constexpr SessionFile kSessionFiles[kAutoPayFiles] = {
    {kFileGnrl, true},      {kAcctFile, true},     {kVendorFile, true},     {kOIHdrFilePayables, true},
    {kOIFilePayables, false}, {kGLHeaderFile, false}, {kGLLineFile, false},   {kJournalFile, false},
    {kCashHeaderFile, false}, {kCashLineFile, false}, {kCheckRegFile, false},
};

// Zeroes each slot after closing it, so a second call does nothing and no stale handle can be
// closed twice.
void CloseSlots(AutoPaySession* s) {
  for (int16_t& h : s->handles) {
    if (h) NxClose(h);
    h = 0;
  }
}

// Opens the whole set or leaves none open: the first failure closes the slots filled so far and
// returns its status. In read-only mode the rows not marked for selection are skipped and their
// slots are not written.
int OpenSlots(AutoPaySession* s) {
  const bool readOnly = s->openMode == kAutoPayReadOnly;
  for (int i = 0; i < kAutoPayFiles; ++i) {
    if (readOnly && !kSessionFiles[i].selection) continue;
    FileHandle file;
    int st = file.Open(kSessionFiles[i].file, readOnly ? nx::kModeReadOnly : nx::kModeNormal, OpenReport::kAll);
    if (st != nx::kOk) {
      CloseSlots(s);
      return st;
    }
    // Ownership passes to the session here; from now on CloseSlots has to close the handle, not
    // the local FileHandle.
    s->handles[i] = file.Release();
  }
  return 0;
}

// Closes the work file before deleting it. An empty path means there is nothing to delete, so the
// call also suits a session that never made a work file, or one already cleaned up.
void CloseWork(AutoPaySession* s) {
  if (s->workHandle) NxClose(s->workHandle);
  s->workHandle = 0;
  if (s->workPath[0]) NxDelete(s->workPath);
  std::memset(s->workPath, 0, sizeof s->workPath);
}

// Empties the map but keeps its handle, so the session can go on storing check numbers after a new
// selection.
void ClearCheckMap(AutoPaySession* s) {
  if (CheckMap* map = CheckMapOf(s->checkMap)) map->clear();
}

// Describes one key segment. Positions count from 1 while offsetof counts from 0, so a field at
// offset 0 gets position 1.
nx::NxKeySpec Segment(size_t offset, int length, int16_t flags, uint8_t type) {
  nx::NxKeySpec k{};
  k.position = int16_t(offset + 1);
  k.length = int16_t(length);
  k.flags = int16_t(flags | nx::kKeyExtendedType);
  k.type = type;
  return k;
}

// Creates the empty work file and stores its handle and path in the session. The caller must have
// run CloseWork first, since both are overwritten.
int CreateWork(AutoPaySession* s) {
  nx::NxFileSpec spec{};
  spec.recordLength = kAutoPayLineSize;
  spec.pageSize = 4096;
  spec.keyCount = 6;
  constexpr int16_t dup = nx::kKeyDuplicates;
  constexpr int16_t seg = nx::kKeySegmented;
  const size_t vendor = offsetof(AutoPayLine, vendorCode), due = offsetof(AutoPayLine, dueDate),
               disc = offsetof(AutoPayLine, discountDate);
  // A segment flagged seg continues into the next row and one without it ends the key, so the 15
  // rows make keys 0 to 5: line number; vendor, due, discount; vendor, discount, due; due,
  // discount, vendor; discount, due, vendor; vendor, invoice. keyCount must agree with this. Keys
  // 0 and 5 carry no duplicates flag, and key 5 is what keeps an invoice from being listed twice.
  const nx::NxKeySpec keys[] = {
      Segment(offsetof(AutoPayLine, lineNumber), 4, 0, nx::kTypeAutoIncrement),
      Segment(vendor, 11, dup | seg, nx::kTypeZString),
      Segment(due, 4, dup | seg, nx::kTypeInteger),
      Segment(disc, 4, dup, nx::kTypeInteger),
      Segment(vendor, 11, dup | seg, nx::kTypeZString),
      Segment(disc, 4, dup | seg, nx::kTypeInteger),
      Segment(due, 4, dup, nx::kTypeInteger),
      Segment(due, 4, dup | seg, nx::kTypeInteger),
      Segment(disc, 4, dup | seg, nx::kTypeInteger),
      Segment(vendor, 11, dup, nx::kTypeZString),
      Segment(disc, 4, dup | seg, nx::kTypeInteger),
      Segment(due, 4, dup | seg, nx::kTypeInteger),
      Segment(vendor, 11, dup, nx::kTypeZString),
      Segment(vendor, 11, seg, nx::kTypeString),
      Segment(offsetof(AutoPayLine, invoiceNumber), 11, 0, nx::kTypeString),
  };
  // Larger than the session's workPath, so that a path too long to keep arrives whole and can
  // still be used to delete the file.
  char path[1088] = {};
  int st = TempFileCreate(nx::kModeNormal, &s->workHandle, path, "autopay", &spec, keys, sizeof path);
  if (path[0] && std::strlen(path) >= sizeof s->workPath) {
    // A path the session cannot keep would leave the file behind at the end.
    if (s->workHandle) NxClose(s->workHandle);
    s->workHandle = 0;
    NxDelete(path);
    MsgDbErrorPath(nx::kInvalidFileName, 1, -100, path, 0);
    return nx::kInvalidFileName;
  }
  // Copied before the status is looked at, because CloseWork needs the path to remove a file left
  // by a failed creation. The length check above guarantees that the text and its terminator fit.
  std::memcpy(s->workPath, path, std::strlen(path) + 1);
  if (st != nx::kOk) CloseWork(s);
  return st;
}

int32_t StartDate() { return SessionWorkingDate(); }

// Tests the vendor against the session's range, both ends included; a blank end is open. The
// comparison is plain text, character by character: with an upper end of "D", a name of "DELTA"
// sorts after it and falls outside, and "100" sorts before "20".
bool PassesRange(const AutoPaySession* s, const TagCustVend& v) {
  // value starts empty, so an unknown rankBy compares as an empty text: it fails a lower end that
  // is filled in and passes when there is none.
  char from[kAutoPayRankSize], to[kAutoPayRankSize], value[64] = {};
  CopyText(from, sizeof from, s->rankFrom, kAutoPayRankSize - 1);
  CopyText(to, sizeof to, s->rankTo, kAutoPayRankSize - 1);
  switch (s->rankBy) {
    case kAutoPayRankCode:
      CopyText(value, sizeof value, v.code, sizeof v.code);
      break;
    case kAutoPayRankName:
      CopyText(value, sizeof value, v.address.name, sizeof v.address.name);
      break;
    case kAutoPayRankTerritory:
      CopyText(value, sizeof value, v.territoryCode, sizeof v.territoryCode);
      break;
    case kAutoPayRankType:
      CopyText(value, sizeof value, v.vendorTypeCode, sizeof v.vendorTypeCode);
      break;
    case kAutoPayRankZip:
      CopyText(value, sizeof value, v.address.zipCode, sizeof v.address.zipCode);
      break;
    case kAutoPayRankAccount:
      CopyText(value, sizeof value, v.controlAccount, sizeof v.controlAccount);
      break;
    default:
      break;
  }
  // Both ends and the value lose their trailing blanks, since padding in a fixed-width field would
  // otherwise count in strcmp.
  PkTextNormalize(from, kPkTrimTrailing);
  PkTextNormalize(to, kPkTrimTrailing);
  PkTextNormalize(value, kPkTrimTrailing);
  if (!PkTextIsBlank(from) && std::strcmp(value, from) < 0) return false;
  if (!PkTextIsBlank(to) && std::strcmp(value, to) > 0) return false;
  return true;
}

// Builds a fresh, unselected line with no payment. Discounts already taken reduce both the balance
// and the discount still on offer: balance 100, taken 2 and available 5 give 98 and 3. The offer
// never drops below 0, so a credit or an overused discount yields none.
void LineFromHeader(const TagOpenInvoiceHdr& h, const char* vendorName, AutoPayLine* line) {
  std::memset(line, 0, sizeof *line);
  CopyText(line->invoiceNumber, sizeof line->invoiceNumber, h.invoiceNumber, sizeof h.invoiceNumber);
  CopyText(line->vendorCode, sizeof line->vendorCode, h.code, sizeof h.code);
  CopyText(line->vendorName, sizeof line->vendorName, vendorName, sizeof line->vendorName - 1);
  line->dueDate = h.dueDate;
  line->discountDate = h.discountDate;
  line->balance = h.balance - h.discountsTaken;
  line->discountAvailable = std::max(h.discountAvailable - h.discountsTaken, 0.0);
}

// Open mode 1 opens the selection's four files for one call and closes every
// slot again on every way out; open mode 0 keeps the session's own.
class AutoPayFileScope {
 public:
  explicit AutoPayFileScope(AutoPaySession* s) : s_(s) {}
  ~AutoPayFileScope() {
    if (opened_) CloseSlots(s_);
  }
  AutoPayFileScope(const AutoPayFileScope&) = delete;
  AutoPayFileScope& operator=(const AutoPayFileScope&) = delete;
  // Does nothing outside read-only mode, where the slots already belong to the session;
  // AutoPayInitialize therefore calls OpenSlots itself in that case.
  int Open() {
    if (s_->openMode != kAutoPayReadOnly) return 0;
    // Handles still in the slots would be overwritten by OpenSlots and could then never be closed.
    CloseSlots(s_);
    opened_ = true;
    return OpenSlots(s_);
  }

 private:
  AutoPaySession* s_;
  bool opened_ = false;
};

// A preselect file is a work file of this company's data folder: autopay.001
// to autopay.025, named without any folder.
bool PreselectNameValid(const char* name) {
  // Eight characters of prefix plus exactly three digits. The digits are checked one by one
  // because atoi would also take " 12" or "+12". "autopay.007" gives 7 and passes, while
  // "autopay.000" gives 0 and is refused.
  if (std::strlen(name) != 11 || std::strncmp(name, "autopay.", 8) != 0) return false;
  for (int i = 8; i < 11; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  const int n = std::atoi(name + 8);
  return n >= 1 && n <= kTempFileMax;
}

// The payables headers of the selection's first pass (due invoices, or those
// a preselect file names) and of its second (credits).
class DueHeaderWalk {
 public:
  // Copies the header handle out of the session, so the walk must be built after the files are
  // open and must not outlive them. It owns the preselect handle alone.
  explicit DueHeaderWalk(AutoPaySession* s) : s_(s), headers_(s->handles[kAutoPayOIHeader]) {}
  ~DueHeaderWalk() {
    if (preselect_) NxClose(preselect_);
  }
  DueHeaderWalk(const DueHeaderWalk&) = delete;
  DueHeaderWalk& operator=(const DueHeaderWalk&) = delete;

  // Opens the preselect file when one is named; a name outside the company's
  // work files is refused and not opened. A failed open leaves the walk
  // without one.
  void OpenPreselect() {
    char name[kAutoPayPreselectSize];
    CopyText(name, sizeof name, s_->preselect, kAutoPayPreselectSize - 1);
    PkTextNormalize(name, kPkTrimSpace);
    // A blank name is the ordinary case: no preselect file is used and Next reads the due headers
    // by balance.
    if (!name[0]) return;
    std::string path = DataPath();
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    // Checked after the path is put together so that the message can show the full path, but
    // before anything is opened.
    if (!PreselectNameValid(name)) {
      MsgDbErrorPath(nx::kInvalidFileName, 1, 0, path.c_str(), nx::kModeReadOnly);
      return;
    }
    int16_t h = 0;
    if (NxOpen(&h, path.c_str(), nx::kModeReadOnly) == nx::kOk)
      preselect_ = h;
    else
      MsgDbErrorPath(nx::kFileNotFound, 1, 0, path.c_str(), nx::kModeReadOnly);
  }

  // Sizes the progress display from the file that the first pass reads; a negative count becomes
  // 0.
  int32_t Range() const { return std::max(NxRecordCount(preselect_ ? preselect_ : headers_), 0); }

  // The first pass: 0 with the next header, 9 at its end, or a status.
  int Next(TagOpenInvoiceHdr* h) {
    char key[nx::kMaxKeyLength] = {};
    // Without a preselect file, the walk starts at the first balance of 0.001 or more and goes up,
    // which leaves out settled headers and credits. Later calls continue from the position held by
    // the header handle, so the caller must not move it between calls.
    if (!preselect_) {
      int16_t op = nx::kOpGetNext;
      if (!started_) {
        NxSetDefaults(headers_, kOIHdrKeyBalance, -1);
        const double least = 0.001;
        std::memcpy(key, &least, sizeof least);
        op = nx::kOpGetGreaterOrEqual;
        started_ = true;
      }
      return Check(NxRead(op, headers_, key, h, sizeof *h), op, kOIHdrFilePayables);
    }
    for (;;) {
      AutoPayLine line;
      // Two positions are in play: this read moves through the preselect file, while the header
      // handle is used for single lookups by vendor and invoice.
      int16_t op = started_ ? nx::kOpGetNext : nx::kOpGetFirst;
      if (!started_) {
        NxSetDefaults(headers_, kOIHdrKeyInvoice, -1);
        NxSetDefaults(preselect_, kAutoPayKeyLine, -1);
        started_ = true;
      }
      int st = NxRead(op, preselect_, key, &line, sizeof line);
      if (st != nx::kOk) {
        if (st != nx::kEndOfFile && st != nx::kKeyNotFound) return ReportWork(st, op);
        return nx::kEndOfFile;
      }
      // Lines left unselected in the preselect file are not offered, even if their invoice is
      // still due.
      if (!line.selected) continue;
      char hkey[nx::kMaxKeyLength] = {};
      // The invoice index of the headers is the vendor code followed by the invoice number, each
      // at its full field width.
      std::memcpy(hkey, line.vendorCode, sizeof line.vendorCode);
      std::memcpy(hkey + sizeof h->code, line.invoiceNumber, sizeof line.invoiceNumber);
      st = NxRead(nx::kOpGetEqual, headers_, hkey, h, sizeof *h);
      // An invoice paid or removed since is passed over; the others still count.
      if (st == nx::kKeyNotFound) continue;
      return Check(st, nx::kOpGetEqual, kOIHdrFilePayables);
    }
  }

  // The second pass, the credits from the smallest debt down.
  int NextCredit(TagOpenInvoiceHdr* h) {
    char key[nx::kMaxKeyLength] = {};
    int16_t op = nx::kOpGetPrevious;
    if (!creditsStarted_) {
      // The index is set again because a first pass with a preselect file leaves the handle on the
      // invoice index.
      NxSetDefaults(headers_, kOIHdrKeyBalance, -1);
      const double zero = 0.0;
      std::memcpy(key, &zero, sizeof zero);
      op = nx::kOpGetLessThan;
      creditsStarted_ = true;
    }
    return Check(NxRead(op, headers_, key, h, sizeof *h), op, kOIHdrFilePayables);
  }

 private:
  // Folds the two ways a read can run out into one end status, so callers test for a single value.
  // Other failures are reported here and then returned.
  static int Check(int st, int op, int file) {
    if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return nx::kEndOfFile;
    if (st != nx::kOk) MsgDbError(st, 1, op, file, 0);
    return st;
  }

  AutoPaySession* s_;
  int16_t headers_;
  int16_t preselect_ = 0;
  bool started_ = false;
  bool creditsStarted_ = false;
};

// The through date itself counts as due. A selectBy that is neither of the two choices selects
// nothing.
bool IsDue(const AutoPaySession* s, const TagOpenInvoiceHdr& h) {
  if (s->selectBy == kAutoPayByDueDate) return h.dueDate <= s->throughDate;
  if (s->selectBy == kAutoPayByDiscountDate) return h.discountDate <= s->throughDate;
  return false;
}

// Deletes the vendor's payables headers and builds them again from its open
// items. A failed delete is reported and the rest go on.
int RebuildVendorHeaders(AutoPaySession* s, const TagCustVend& v) {
  const int16_t hdr = s->handles[kAutoPayOIHeader];
  NxSetDefaults(hdr, kOIHdrKeyInvoice, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, v.code, sizeof v.code);
  TagOpenInvoiceHdr h;
  // The invoice part of the key is still zero, so this lands on the vendor's first header; the
  // loop ends at the first header with another code.
  int st = NxRead(nx::kOpGetGreaterOrEqual, hdr, key, &h, sizeof h);
  while (st == nx::kOk && CodeEqual(h.code, v.code, sizeof v.code)) {
    int del = NxWrite(nx::kOpDelete, hdr, nullptr, nullptr, 0);
    if (del == nx::kOk) {
      // The deleted header's key finds the one after it.
      std::memcpy(key, h.code, sizeof h.code);
      std::memcpy(key + sizeof h.code, h.invoiceNumber, sizeof h.invoiceNumber);
      key[sizeof h.code + sizeof h.invoiceNumber - 1] = 0;
      st = NxRead(nx::kOpGetGreaterOrEqual, hdr, key, &h, sizeof h);
    } else {
      MsgDbError(del, 1, nx::kOpDelete, kOIHdrFilePayables, 0);
      // Steps past the header that would not go. Searching by its key again would find the same
      // header and never end.
      st = NxRead(nx::kOpGetNext, hdr, key, &h, sizeof h);
    }
  }
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound)
    MsgDbError(st, 1, nx::kOpGetNext, kOIHdrFilePayables, 0);
  KyOIHeader oih(kOIHdrFilePayables, hdr, s->handles[kAutoPayOpenItem]);
  if (oih.Init()) {
    char code[sizeof v.code];
    CopyText(code, sizeof code, v.code, sizeof v.code);
    oih.CompressFromExistingDtl(code, nullptr, code, nullptr, nullptr);
  }
  return 0;
}

// Rebuilds the payables headers of the vendors inside the session's range, going through the
// vendor file once. An empty vendor file is no error. The handles must allow writing, so
// AutoPaySelectInvoices skips this in read-only mode.
int RebuildHeaders(AutoPaySession* s, const ProgressHook* hook) {
  const int16_t vend = s->handles[kAutoPayVendor];
  const int32_t count = NxRecordCount(vend);
  if (count <= 0) return 0;
  HookProgress progress(hook);
  progress.Open(count);
  progress.Text(kAutoPayTextVerifying);
  TagCustVend v;
  char key[nx::kMaxKeyLength] = {};
  int16_t op = nx::kOpStepFirst;
  int st = NxRead(op, vend, key, &v, sizeof v);
  while (st == nx::kOk) {
    if (PassesRange(s, v)) RebuildVendorHeaders(s, v);
    progress.Step(1);
    op = nx::kOpStepNext;
    st = NxRead(op, vend, key, &v, sizeof v);
  }
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return 0;
  MsgDbError(st, 1, op, kVendorFile, 0);
  return st;
}

// Copies the full width of the code field, so code must point to at least that many bytes, as a
// header's own code does. The status is returned unreported; the caller decides what to say.
int ReadVendor(const AutoPaySession* s, const char* code, TagCustVend* v) {
  const int16_t vend = s->handles[kAutoPayVendor];
  NxSetDefaults(vend, 0, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, code, sizeof v->code);
  return NxRead(nx::kOpGetEqual, vend, key, v, sizeof *v);
}

}  // namespace

// ---- Settings ---------------------------------------------------------------------

AutoPayParams::AutoPayParams(char* buffer, int size, AutoPaySession* session)
    : ParamString(buffer, size), session_(session) {}
AutoPayParams::~AutoPayParams() = default;

// Puts one setting into the session. Values are stored without checking them against the known
// choices, and text that is not a number becomes 0. An unknown name is accepted and ignored; false
// is returned only when there is no session.
bool AutoPayParams::Handle(const char* key, const char* value) {
  if (!session_) return false;
  AutoPaySession& s = *session_;
  if (!std::strcmp(key, "selectby"))
    s.selectBy = std::atoi(value);
  else if (!std::strcmp(key, "throughdate"))
    s.throughDate = PkDateFromText(value);
  else if (!std::strcmp(key, "rankby"))
    s.rankBy = std::atoi(value);
  else if (!std::strcmp(key, "rankbeg"))
    CopyText(s.rankFrom, sizeof s.rankFrom, value, kParamValueMax);
  else if (!std::strcmp(key, "rankend"))
    CopyText(s.rankTo, sizeof s.rankTo, value, kParamValueMax);
  else if (!std::strcmp(key, "preselect"))
    CopyText(s.preselect, sizeof s.preselect, value, kParamValueMax);
  return true;
}

// ---- Session ----------------------------------------------------------------------

int AutoPayInitialize(AutoPaySession* s, int openMode, const char* settings) {
  // Zero means "none" for each handle in the session, which lets AutoPayFinalize run after a
  // failure at any later step. A session still in use must be finalized first, or its handles and
  // work file are lost track of.
  std::memset(s, 0, sizeof *s);
  s->openMode = openMode;
  int st;
  {
    // The inner block ends the scope, and so closes read-only files, before AutoPayFinalize can
    // clear the session. The account check needs the files and therefore stays inside.
    AutoPayFileScope files(s);
    st = s->openMode == kAutoPayReadOnly ? files.Open() : OpenSlots(s);
    InterfacePref iface{};
    if (st == nx::kOk) st = PrefRead(s->handles[kAutoPayGnrl], &iface);
    if (st == nx::kOk) {
      s->checkMap = CheckMapCreate();
      if (!s->checkMap) {
        MsgShow(kMsgAutoPayNoMemory, kMsgOwnHelp);
        st = -5;
      }
    }
    if (st == nx::kOk) {
      // Defaults are set before the settings are parsed, so that a given through date replaces the
      // working date.
      s->paymentDate = s->throughDate = StartDate();
      s->checkKind = SysPrefGetChar(kAutoPayOptCheckKind) == 'C' ? kAutoPayPrinted : kAutoPayManual;
      CopyText(s->bankAccount, sizeof s->bankAccount, iface.accounts[kIfaceCash], sizeof iface.accounts[0]);
      if (settings && !PkTextIsBlank(settings)) {
        // The parser is given a writable copy, terminator included, which leaves the caller's text
        // untouched.
        std::vector<char> text(settings, settings + std::strlen(settings) + 1);
        AutoPayParams params(text.data(), int(text.size()), s);
        params.Parse();
      }
      // Passed as a copy because AutoPaySetCheckAcct writes s->bankAccount itself.
      char account[sizeof s->bankAccount];
      std::memcpy(account, s->bankAccount, sizeof account);
      st = AutoPaySetCheckAcct(s, account);
    }
  }
  if (st != nx::kOk) AutoPayFinalize(s);
  return st;
}

// Releases everything first and clears the session last, since the clearing wipes the handles that
// the other steps need. Empty slots, an empty path and map handle 0 are skipped, so it can be
// called on a half-built session or twice.
int AutoPayFinalize(AutoPaySession* s) {
  CloseSlots(s);
  ClearCheckMap(s);
  CloseWork(s);
  CheckMapFree(s->checkMap);
  std::memset(s, 0, sizeof *s);
  return 0;
}

// Looks the account up and makes it the session's bank account, with its balance. The session
// changes only after every check has passed, so a refused account leaves the previous one in
// place. The account file must be open in its slot.
int AutoPaySetCheckAcct(AutoPaySession* s, const char* account) {
  char key[nx::kMaxKeyLength] = {};
  if (account) AcctNumberPut(key, account);
  const int16_t h = s->handles[kAutoPayAccount];
  NxSetDefaults(h, 0, -1);
  TagAccount a;
  int st = NxRead(nx::kOpGetEqual, h, key, &a, sizeof a);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAutoPayAcctMissing, kMsgOwnHelp);
    return nx::kKeyNotFound;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return st;
  }
  // An account that is not a bank account returns the same status as a missing one; only the
  // message differs.
  if (a.bankFlag == 'N') {
    MsgShow(kMsgAutoPayNotBank, kMsgOwnHelp);
    return nx::kKeyNotFound;
  }
  CopyText(s->bankAccount, sizeof s->bankAccount, a.accountNumber, sizeof a.accountNumber);
  s->accountBalance = a.balance;
  // Under a fixed limit the cash figure is kept; otherwise it follows the balance of the account
  // just chosen.
  if (s->amountMode != kAutoPayFixedLimit) s->cashAvailable = a.balance;
  return 0;
}

// ---- Selection ----------------------------------------------------------------------

int AutoPaySelectInvoices(AutoPaySession* s, const ProgressHook* hook) {
  // Runs before the scope below, on the session's own writable handles. The selection then reads
  // the rebuilt headers.
  if (s->openMode != kAutoPayReadOnly) {
    int st = RebuildHeaders(s, hook);
    if (st != nx::kOk) return st;
  }
  AutoPayFileScope files(s);
  int st = files.Open();
  if (st != nx::kOk) return st;

  // Stored check numbers are keyed by positions in the old work file and would mean nothing in the
  // new one.
  ClearCheckMap(s);
  CloseWork(s);
  st = CreateWork(s);
  if (st != nx::kOk) return st;

  // Built after files.Open, because it copies the header handle, and declared later so that it is
  // destroyed before the files close.
  DueHeaderWalk walk(s);
  walk.OpenPreselect();
  HookProgress progress(hook);
  progress.Open(walk.Range());
  progress.Text(kAutoPayTextSelecting);

  TagOpenInvoiceHdr h;
  while ((st = walk.Next(&h)) == nx::kOk) {
    progress.Step(1);
    if (!IsDue(s, h)) continue;
    // The balance key counts discounts taken as owed: an invoice settled by
    // a payment and its discount would come back as a line of 0.00 and bring
    // its vendor's credits in, for a check that could only be negative.
    if (!PkIsPositive(PkRound(h.balance - h.discountsTaken))) continue;
    TagCustVend v;
    // A vendor that cannot be read costs only this invoice: the error is reported and the walk
    // goes on.
    int vs = ReadVendor(s, h.code, &v);
    if (vs != nx::kOk) {
      MsgDbError(vs, 1, nx::kOpGetEqual, kVendorFile, 0);
      continue;
    }
    if (!PassesRange(s, v)) continue;
    AutoPayLine line;
    LineFromHeader(h, v.address.name, &line);
    // A second line of the same invoice is refused by key 5 and not wanted.
    NxWrite(nx::kOpInsert, s->workHandle, nullptr, &line, sizeof line);
  }
  // A read failure ends the selection here. The lines written so far stay in the work file until
  // the next selection or AutoPayFinalize.
  if (st != nx::kEndOfFile) return st;

  const int16_t work = s->workHandle;
  while ((st = walk.NextCredit(&h)) == nx::kOk) {
    progress.Step(1);
    // The read below follows the index set on the work file, so it has to be in vendor order to
    // land on the first line at or after the credit's vendor.
    AutoPaySortInvoices(s, kAutoPaySortVendor);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, h.code, sizeof h.code);
    AutoPayLine first;
    int ws = NxRead(nx::kOpGetGreaterOrEqual, work, key, &first, sizeof first);
    if (ws != nx::kOk) {
      if (ws != nx::kEndOfFile && ws != nx::kKeyNotFound) return ReportWork(ws, nx::kOpGetGreaterOrEqual);
      continue;
    }
    if (std::strncmp(first.vendorCode, h.code, strnlen(h.code, sizeof h.code)) != 0) continue;
    AutoPayLine line;
    // The name comes from the line already there, which saves another read of the vendor. The
    // credit's own dates are not tested: it is offered whether or not it is due.
    LineFromHeader(h, first.vendorName, &line);
    NxWrite(nx::kOpInsert, work, nullptr, &line, sizeof line);
  }
  return st == nx::kEndOfFile ? 0 : st;
}

int AutoPayCountInvoices(AutoPaySession* s) {
  if (!s->workHandle) return 0;
  return std::max(NxRecordCount(s->workHandle), 0);
}

// Moves no data; it chooses the index that later reads of the work file follow. An unknown order
// returns an error status and leaves the index as it was.
int AutoPaySortInvoices(AutoPaySession* s, int order) {
  int16_t key;
  switch (order) {
    case kAutoPaySortVendor:
      // Vendor order has two forms, so that the lines within a vendor follow the same date the
      // selection was made by.
      key = s->selectBy == kAutoPayByDiscountDate ? kAutoPayKeyVendorDiscount : kAutoPayKeyVendorDue;
      break;
    case kAutoPaySortDueDate:
      key = kAutoPayKeyDue;
      break;
    case kAutoPaySortDiscountDate:
      key = kAutoPayKeyDiscount;
      break;
    default:
      return nx::kInvalidKeyNumber;
  }
  NxSetDefaults(s->workHandle, key, -1);
  return 0;
}

// Reads in the order last set by AutoPaySortInvoices. Running out of lines is returned without a
// message, as is having no work file; other failures are reported first.
int AutoPayGetFirstInvoice(AutoPaySession* s, AutoPayLine* line) {
  if (!s->workHandle) return nx::kEndOfFile;
  char key[nx::kMaxKeyLength] = {};
  int st = NxRead(nx::kOpGetFirst, s->workHandle, key, line, sizeof *line);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) ReportWork(st, nx::kOpGetFirst);
  return st;
}

// Continues from the position the work file's handle holds, so AutoPayGetFirstInvoice has to come
// first.
int AutoPayGetNextInvoice(AutoPaySession* s, AutoPayLine* line) {
  if (!s->workHandle) return nx::kEndOfFile;
  char key[nx::kMaxKeyLength] = {};
  int st = NxRead(nx::kOpGetNext, s->workHandle, key, line, sizeof *line);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) ReportWork(st, nx::kOpGetNext);
  return st;
}

// Writes back the four payment fields and takes the rest from the stored line, so changes to other
// fields of the caller's copy are dropped. None of the four is part of a key, so the line keeps
// its place in each index.
int AutoPayUpdateInvoice(AutoPaySession* s, const AutoPayLine* line) {
  const int16_t work = s->workHandle;
  // The lookup by line number moves the handle; the saver puts index and position back, which lets
  // a caller update a line in the middle of a GetNext loop.
  KeyPosSaver saver(work);
  NxSetDefaults(work, kAutoPayKeyLine, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &line->lineNumber, sizeof line->lineNumber);
  AutoPayLine stored;
  int st = NxRead(nx::kOpGetEqual, work, key, &stored, sizeof stored);
  if (st != nx::kOk) return ReportWork(st, nx::kOpGetEqual);
  stored.discountAvailable = line->discountAvailable;
  stored.discount = line->discount;
  stored.payment = line->payment;
  stored.selected = line->selected;
  st = NxWrite(nx::kOpUpdate, work, nullptr, &stored, sizeof stored);
  if (st != nx::kOk) return ReportWork(st, nx::kOpUpdate);
  return 0;
}

// ---- Payment amounts ---------------------------------------------------------------

int AutoPayClearPayment(AutoPaySession*, AutoPayLine* line) {
  line->discount = 0;
  line->payment = 0;
  line->selected = 0;
  return 0;
}

int AutoPayApplyPayment(AutoPaySession* s, AutoPayLine* line, double cashLeft) {
  // A credit is taken whole, whatever cash is left, with a negative payment and no discount.
  if (PkIsNegative(line->balance)) {
    line->discountAvailable = 0;
    line->payment = line->balance;
    line->selected = 1;
    return 0;
  }
  if (!PkIsPositive(line->balance)) return 0;
  double due = line->balance;
  // The discount still holds on its own date and lapses the day after. With a balance of 98 and 3
  // on offer, 95 is due in time and 98 later.
  if (line->discountDate < s->paymentDate) {
    line->discountAvailable = 0;
  } else {
    line->discount = line->discountAvailable;
    due = line->balance - line->discount;
  }
  // With 95 due and 60 left, the full amount does not fit: 60 is paid if partial payments are
  // allowed. Without a limit, cashLeft does not matter.
  if (s->amountMode == kAutoPayNoLimit || PkCompare(due, cashLeft) <= 0)
    line->payment = due;
  else if (s->partialPayments && PkIsPositive(cashLeft))
    line->payment = cashLeft;
  line->selected = PkIsPositive(line->payment) ? 1 : 0;
  return 0;
}

// Goes through the lines in date order, so the earliest dates get the cash first. The running cash
// is a local figure and the session's cashAvailable is not reduced. A failed update stops the run,
// with the earlier lines already stored.
int AutoPayApplyPayments(AutoPaySession* s, const ProgressHook* hook) {
  double cash = s->amountMode == kAutoPayNoLimit ? kAutoPayUnlimited : s->cashAvailable;
  const int16_t work = s->workHandle;
  KeyPosSaver saver(work);
  AutoPaySortInvoices(s, s->selectBy == kAutoPayByDueDate ? kAutoPaySortDueDate : kAutoPaySortDiscountDate);
  AutoPayLine line;
  int st = AutoPayGetFirstInvoice(s, &line);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) return st;
  HookProgress progress(hook);
  progress.Open(AutoPayCountInvoices(s));
  progress.Text(kAutoPayTextApplying);
  while (st == nx::kOk) {
    // When credits are not wanted, their lines are passed over and stay as stored.
    if (s->includeCredits || !PkIsNegative(line.balance)) {
      AutoPayApplyPayment(s, &line, cash);
      // A credit's payment is negative and adds cash: from 100, an invoice of 95 leaves 5 and a
      // credit of -20 raises that to 25. The gain helps only the lines that come after it.
      cash -= line.payment;
      st = AutoPayUpdateInvoice(s, &line);
      if (st != nx::kOk) return st;
    }
    progress.Step(1);
    st = AutoPayGetNextInvoice(s, &line);
  }
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}
