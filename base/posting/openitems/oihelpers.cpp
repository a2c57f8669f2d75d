// Open-invoice helpers: record ids, inserting and deleting items with their
// headers, saved positions, open-item balances and the first build of the
// header files.
#include "posting/openitems/oihelpers.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/prefread.h"
#include "core/progress.h"
#include "core/screenkeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/report.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/register/checkreg.h"
#include "posting/openitems/oiheader.h"
#include "records/gltran_record.h"
#include "records/history_record.h"
#include "reports/writer/reportops.h"

namespace {

// Passed to PrefRecordRead as the number of tries and the wait between them, so a station that
// finds the counters record held by another does not give up at once.
constexpr int kIndexValuesTries = 10;
constexpr int16_t kIndexValuesWait = 3;

// Where each counted file keeps its record id, and the key its last record is
// found on.
struct CountedFile {
  // The counter is a pointer to a member, so one loop can serve every row of the table. idOffset
  // is the byte at which the id starts in the file's record, and keyPath is the key whose last
  // entry carries the highest id.
  int file;
  int32_t IndexValuesRec::*counter;
  int idOffset;
  int16_t keyPath;
};

// A history record wraps a whole open item, so its id offset is the item's offset plus the id's
// offset inside the item. A file that gets its own counter needs a row here; without one,
// IndexValuesNext gives it no id.
constexpr CountedFile kCounted[] = {
    {kOIFileReceivables, &IndexValuesRec::receivablesItemId, offsetof(TagOpenInvoice, recordId), kOIKeyRecordId},
    {kOIFilePayables, &IndexValuesRec::payablesItemId, offsetof(TagOpenInvoice, recordId), kOIKeyRecordId},
    {kCustHistoryFile, &IndexValuesRec::customerHistoryId,
     offsetof(TagHistDetail, item) + offsetof(TagOpenInvoice, recordId), kHistKeyRecordId},
    {kVendHistoryFile, &IndexValuesRec::vendorHistoryId,
     offsetof(TagHistDetail, item) + offsetof(TagOpenInvoice, recordId), kHistKeyRecordId},
    {kCheckRegFile, &IndexValuesRec::checkRegisterId, offsetof(TagCheckRegister, tranKey), kCheckRegKeyTranKey},
    {kGLHeaderFile, &IndexValuesRec::glHeaderId, offsetof(TagGLHeader, tranKey), kGLHeaderKeyTranKey},
};
// IndexValuesRebuild copies ids out of raw record bytes at these offsets. If a record's layout
// shifts, the build stops here instead of counters being filled from the wrong field.
static_assert(offsetof(TagOpenInvoice, recordId) == 42);
static_assert(offsetof(TagHistDetail, item) + offsetof(TagOpenInvoice, recordId) == 42);
static_assert(offsetof(TagCheckRegister, tranKey) == 114);
static_assert(offsetof(TagGLHeader, tranKey) == 64);

// Returns nullptr for a file that has no counter, and IndexValuesNext relies on that to leave the
// id alone.
const CountedFile* CountedOf(int file) {
  for (const CountedFile& c : kCounted)
    if (c.file == file) return &c;
  return nullptr;
}

// Zero is the counter of a file with no records, so the first id handed out after a reset is 1.
// The key goes in as well, because the record may be inserted straight from this buffer.
void IndexValuesReset(IndexValuesRec* rec) {
  std::memset(rec, 0, sizeof *rec);
  std::memcpy(rec->key, kPrefKeyIndexValues, sizeof rec->key);
}

// The header of the item's invoice follows the insert or the delete: through
// the caller's object, or one of the call's own on the same detail handle.
int HeaderFollow(KyOIHeader* header, int file, int16_t dtlHandle, const TagOpenInvoice& item, bool insertion) {
  // Both paths go through this one call, so an item is added to or taken from its header the same
  // way whoever owns the object.
  auto apply = [&](KyOIHeader& oih) {
    return insertion ? oih.UpdateDtlInsertion(item) : oih.UpdateDtlDeletion(item, false);
  };
  if (header) return apply(*header) ? 0 : header->GetResultError();
  // The temporary object needs Init to succeed before it is applied. The error is read from the
  // same object, so it has to stay alive until the return.
  KyOIHeader own(KyOIHeader::GetHdrFileId(file), -1, dtlHandle);
  if (!own.Init() || !apply(own)) return own.GetResultError();
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- counters

int IndexValuesNext(IndexValuesRec* rec, int32_t* id, int fileNumber) {
  // Only the record in memory moves; the caller must write it back while still holding the lock,
  // or another station can be given the same id. For a file without a counter the result is 0 and
  // *id is left unchanged.
  const CountedFile* c = CountedOf(fileNumber);
  if (!rec || !c) return 0;
  // The sum is made in 64 bits so that the top of the range does not overflow: 2147483647 gives
  // 2147483648, which is out of range and becomes 1. A counter of -1 would give 0 and also becomes
  // 1, so 0 is not handed out, and OpenInvDelete can take 0 to mean no item.
  int64_t next = static_cast<int64_t>(rec->*(c->counter)) + 1;
  if (next <= 0 || next > std::numeric_limits<int32_t>::max()) next = 1;
  rec->*(c->counter) = static_cast<int32_t>(next);
  if (id) *id = static_cast<int32_t>(next);
  return 0;
}

// The operation is a get-equal with a lock bias added; taking get-equal off again leaves the bias
// that PrefRecordRead wants. A missing record or a lock held elsewhere is returned without a
// message, since OpenInvInsert answers the first by rebuilding and passes the second on to its
// caller.
int IndexValuesRead(IndexValuesRec* rec, int16_t operation, int16_t gnrlHandle) {
  if (!rec) return nx::kInvalidOperation;
  PrefReadMode mode;
  mode.lockBias = static_cast<int16_t>(operation - nx::kOpGetEqual);
  mode.tries = kIndexValuesTries;
  mode.retryWait = kIndexValuesWait;
  mode.report = false;
  int st = PrefRecordRead(gnrlHandle, kPrefKeyIndexValues, rec, sizeof *rec, mode);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile && st != nx::kRecordLocked &&
      st != nx::kFileLocked)
    MsgDbError(st, 1, operation, kFileGnrl, 0);
  return st;
}

int IndexValuesWrite(IndexValuesRec* rec, int16_t operation, int16_t gnrlHandle) {
  if (!rec) return nx::kInvalidOperation;
  int st = NxWrite(operation, gnrlHandle, nullptr, rec, sizeof *rec);
  if (st != nx::kOk) MsgDbError(st, 1, operation, kFileGnrl, 0);
  return st;
}

// Finds each counter by reading the last record on the file's id key, which holds the highest id
// in use. An empty file leaves its counter at 0. Whatever was in *rec is lost at the start, even
// when the files then fail to open, so use the record only on a result of 0.
int IndexValuesRebuild(IndexValuesRec* rec) {
  if (!rec) return nx::kInvalidOperation;
  IndexValuesReset(rec);
  FileSet files;
  std::vector<int> entries;
  for (const CountedFile& c : kCounted) entries.push_back(FileSetEntry(c.file, nx::kModeNormal));
  // The zero ends the list that OpenList reads.
  entries.push_back(0);
  if (int st = files.OpenList(entries.data())) return st;
  std::vector<char> record;
  for (size_t i = 0; i < std::size(kCounted); ++i) {
    const CountedFile& c = kCounted[i];
    // The handles come in the order of the list, which was filled from kCounted, so handle i
    // belongs to row i. Reordering one without the other would read an id at another file's
    // offset.
    int16_t h = files[static_cast<int>(i)];
    NxSetDefaults(h, c.keyPath, -1);
    record.assign(static_cast<size_t>(kDataFiles[c.file].recordLength), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    int16_t st = NxRead(nx::kOpGetLast, h, key, record.data(), static_cast<int32_t>(record.size()));
    if (st == nx::kOk) {
      // Copied bytewise because an id at an offset such as 42 is not aligned for a direct 32-bit
      // read.
      std::memcpy(&(rec->*(c.counter)), record.data() + c.idOffset, sizeof(int32_t));
    } else if (st != nx::kKeyNotFound && st != nx::kEndOfFile) {
      MsgDbError(st, 1, nx::kOpGetLast, c.file, 0);
    }
  }
  return 0;
}

// Raises an item counter to the one of its history file, so that a new item does not get an id
// that history already holds. With receivables at 120 and customer history at 150, the item
// counter becomes 150 and the next id is 151. A counter that is already higher stays, and the
// history counters do not change.
void IndexValuesAlign(IndexValuesRec* rec) {
  if (!rec) return;
  if (rec->receivablesItemId < rec->customerHistoryId) rec->receivablesItemId = rec->customerHistoryId;
  if (rec->payablesItemId < rec->vendorHistoryId) rec->payablesItemId = rec->vendorHistoryId;
}

// ---------------------------------------------------------------- items

int OpenInvInsert(int16_t operation, int16_t gnrlHandle, int16_t dtlHandle, int fileNumber, TagOpenInvoice* item,
                  KyOIHeader* header) {
  if (gnrlHandle <= 0) {
    MsgDbError(-1, 1, nx::kOpGetEqual, kFileGnrl, 0);
    return -1;
  }
  if (!item) return nx::kInvalidOperation;
  // The lock on the counters record is held from this read to the update at the end. That is what
  // keeps two stations from drawing the same id.
  constexpr int16_t kLockedRead = nx::kOpGetEqual + nx::kLockMultipleNoWait;
  IndexValuesRec rec{};
  int st = IndexValuesRead(&rec, kLockedRead, gnrlHandle);
  // No counters record exists yet: build it from the files, insert it, then read it again, this
  // time with the lock. The insert alone would leave the record unlocked while the id is drawn.
  if (st == nx::kKeyNotFound) {
    if (int rst = IndexValuesRebuild(&rec)) return rst;
    IndexValuesAlign(&rec);
    st = IndexValuesWrite(&rec, nx::kOpInsert, gnrlHandle);
    // Another station made the record first: its counters are the ones to use.
    if (st == nx::kOk || st == nx::kDuplicateKey) st = IndexValuesRead(&rec, kLockedRead, gnrlHandle);
  }
  if (st != nx::kOk) return st;

  // The id is drawn whatever the operation. With anything but an insert, the call just reserves an
  // id in item->recordId and stores the advanced counter, without touching the detail file.
  IndexValuesNext(&rec, &item->recordId, fileNumber);
  int failure = 0;
  if (operation == nx::kOpInsert) {
    // Set before the write, so the stored item already carries the precedence that belongs to its
    // file and kind.
    item->precedence = KyOIHeader::GetPrecedence(fileNumber, item->kind);
    int16_t ist = NxWrite(nx::kOpInsert, dtlHandle, nullptr, item, sizeof *item);
    if (ist == nx::kDuplicateKey) {
      // The counters are behind the file: take them from the files once.
      // Counters that could not be rebuilt are not written back as zeros.
      IndexValuesRec rebuilt{};
      int rst = IndexValuesRebuild(&rebuilt);
      if (rst == 0) {
        // With the counter at 40 and 57 as the last id in the file, id 41 may collide; the rebuild
        // finds 57 and the second insert goes in as 58. There is one retry, and a second failure
        // is reported below.
        rec = rebuilt;
        IndexValuesAlign(&rec);
        IndexValuesNext(&rec, &item->recordId, fileNumber);
        ist = NxWrite(nx::kOpInsert, dtlHandle, nullptr, item, sizeof *item);
      } else {
        failure = rst;  // reported by the open
      }
    }
    if (failure == 0 && ist != nx::kOk) {
      MsgDbError(ist, 1, nx::kOpInsert, fileNumber, 0);
      failure = ist;
    }
    // The header counts the item only once the detail record is really in the file.
    if (failure == 0) failure = HeaderFollow(header, fileNumber, dtlHandle, *item, true);
  }
  // The rebuild may have replaced the key: the record written back is this one.
  std::memcpy(rec.key, kPrefKeyIndexValues, sizeof rec.key);
  // Written back after a failed insert too. The id drawn is then skipped, which does no harm,
  // while a counter left behind could collide again.
  st = IndexValuesWrite(&rec, nx::kOpUpdate, gnrlHandle);
  // Every path that got the lock and drew an id comes through here, so an early return added above
  // this line would have to release the lock itself.
  NxUnlock(nx::kOpUnlockAll, gnrlHandle, 0);
  // A failure of the item or its header outranks the status of the counter update.
  return failure != 0 ? failure : st;
}

// An id of 0 means there is no item, and counts as success. The item is read first because the
// delete works on the record the handle stands on, and because HeaderFollow needs the deleted
// item's contents, which stay in the caller's buffer.
int OpenInvDelete(int16_t dtlHandle, int fileNumber, int32_t recordId, TagOpenInvoice* buffer, KyOIHeader* header) {
  if (recordId == 0) return 0;
  if (!buffer) return nx::kInvalidOperation;
  char key[nx::kMaxKeyLength + 1] = {};
  // The key is the id's four raw bytes, so the handle's default key path must already be the one
  // on the record id.
  std::memcpy(key, &recordId, sizeof recordId);
  int st = NxRead(nx::kOpGetEqual, dtlHandle, key, buffer, sizeof *buffer);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, fileNumber, 0);
    return st;
  }
  st = NxWrite(nx::kOpDelete, dtlHandle, nullptr, buffer, sizeof *buffer);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpDelete, fileNumber, 0);
    return st;
  }
  return HeaderFollow(header, fileNumber, dtlHandle, *buffer, false);
}

// ---------------------------------------------------------------- positions

int DbPosSaveRestore(int16_t handle, int fileNumber, int16_t operation, int* keyPath, uint32_t* position) {
  // Save hands back the key path and the physical position; restore needs both. When the handle
  // has no position, *position is 0 and the status says why, so test the status before restoring.
  // Any other operation returns 0 and does nothing.
  if (operation == kDbPosSave) {
    int16_t path = 0, lock = 0;
    NxGetDefaults(handle, &path, &lock);
    if (keyPath) *keyPath = path;
    uint32_t pos = 0;
    int16_t st = NxPosition(nx::kOpGetPosition, handle, &pos);
    if (position) *position = st == nx::kOk ? pos : 0;
    return st;
  }
  if (operation == kDbPosRestore) {
    // The path is set before the direct read, so that later next and previous reads run along the
    // saved key and not the one used in between.
    NxSetDefaults(handle, static_cast<int16_t>(keyPath ? *keyPath : 0), -1);
    int length = fileNumber > 0 && fileNumber < kDataFileCount ? kDataFiles[fileNumber].recordLength : 0;
    // The read has to put the record somewhere although only the position matters. The buffer
    // takes the file's record length, or 4096 bytes when the file number is outside the table.
    std::vector<char> scratch(static_cast<size_t>(length > 0 ? length : 4096));
    uint32_t pos = position ? *position : 0;
    // A direct read takes the physical position in place of a key, so the address of pos goes in
    // as the key buffer.
    int16_t st = NxRead(nx::kOpGetDirect, handle, &pos, scratch.data(), static_cast<int32_t>(scratch.size()));
    if (st != nx::kOk) MsgDbError(st, 1, nx::kOpGetDirect, fileNumber, 0);
    return st;
  }
  return 0;
}

// ---------------------------------------------------------------- balances

namespace {

constexpr int kTotalsColors = 5;
constexpr int kTotalsCountRow = 2;
constexpr int kTotalsCountColumn = 28;

// Decides the sign of an item in OpenItemTotals: charges add to the sum, everything else is
// subtracted along with its discount. Finance charges count as charges only for customers.
bool IsCharge(char type, bool vendor) {
  if (vendor) return type == kOITypeInvoice || type == kOITypeCreditMemo;
  return type == kOITypeInvoice || type == kOITypeDebitMemo || type == kOITypeFinanceCharge;
}

// Posted items leave party->balance alone in OpenItemTotals; only the others move it.
bool IsPosted(const TagOpenInvoice& item) {
  return item.source == kOISourcePosted || item.source == kOISourcePostedF;
}

// The user's stop between invoices: a key pressed and message 1057 answered.
bool OpenItemsUserBreak() {
  PkKeyRecord keyRecord{};
  return ReportCheckAbort(&keyRecord) == 1;
}

// Walks the party's items in key order, invoice by invoice, and puts each invoice's net sum into
// either the current or the past-due total. Along the way unposted items are worked into
// party->balance, so the caller's record is changed, and the newest invoice is noted.
int OpenItemTotals(int file, int16_t handle, TagCustVend* party, double* current, double* pastDue,
                   double* latestAmount, int32_t* latestDate, int32_t date) {
  // Totals the caller does not want are pointed at local dummies, so the loop can write them
  // without testing. The resets that follow come before the party check, so a null party still
  // yields zeros.
  double ignored = 0;
  int32_t ignoredDate = 0;
  if (!current) current = &ignored;
  if (!pastDue) pastDue = &ignored;
  if (!latestAmount) latestAmount = &ignored;
  if (!latestDate) latestDate = &ignoredDate;
  *current = *pastDue = *latestAmount = 0;
  *latestDate = 0;
  if (!party) return 0;
  // Kept so that a stop by the user can undo the changes made to the balance so far.
  const double keptBalance = party->balance;
  const bool vendor = file == kOIFilePayables;

  PkWindowBlock window{};
  ScreenColorsGet(window.colors, kTotalsColors);
  if (PkWindowOpen(&window, 11, 22, 15, 70, kPkFrameSingle, 1, 32, nullptr) != 0) return 0;

  FileHandle items;
  if (items.Use(handle, file, nx::kModeNormal, OpenReport::kAll) != 0) {
    PkWindowClose(&window);
    return 0;
  }
  int16_t h = items.get();
  int keyPath = 0;
  uint32_t position = 0;
  // The caller may be in the middle of its own reading on this handle, so its path and position
  // are noted before the key path changes.
  const bool positioned = DbPosSaveRestore(h, file, kDbPosSave, &keyPath, &position) == nx::kOk;
  NxSetDefaults(h, kOIKeyKind, -1);

  char key[nx::kMaxKeyLength + 1] = {};
  // Only the code is filled in and the rest of the key stays zero, so greater-or-equal lands on
  // the party's first item.
  std::memcpy(key, party->code, kOICodeSize);
  TagOpenInvoice item{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, h, key, &item, sizeof item);
  long count = 0;
  int result = 1;
  while (st == nx::kOk) {
    if (std::strncmp(item.code, party->code, kOICodeSize) != 0) {
      result = 0;
      break;
    }
    // The copy is needed because each read overwrites item. The first item's invoice number marks
    // the group, and its due date speaks for the whole invoice.
    const TagOpenInvoice first = item;
    double sum = 0, discounts = 0;
    while (st == nx::kOk && std::strncmp(item.code, party->code, kOICodeSize) == 0 &&
           std::strncmp(item.invoiceNumber, first.invoiceNumber, sizeof item.invoiceNumber) == 0) {
      char text[24];
      std::snprintf(text, sizeof text, "%ld", ++count);
      PkWindowWrite(&window, kTotalsCountRow, kTotalsCountColumn, -1, text);
      if (IsCharge(item.type, vendor)) {
        // The comparison is strict, so of several invoices with the same latest date the first one
        // read gives the amount.
        if (item.type == kOITypeInvoice && item.documentDate > *latestDate) {
          *latestDate = item.documentDate;
          *latestAmount = item.amount;
        }
        if (!IsPosted(item)) party->balance += item.amount;
        sum += item.amount;
      } else {
        // An unposted payment of 90 with a discount of 10 takes 100 off the balance, which clears
        // an unposted invoice of 100.
        if (!IsPosted(item)) party->balance -= item.amount + item.discountTaken;
        sum -= item.amount;
        discounts += item.discountTaken;
      }
      st = NxRead(nx::kOpGetNext, h, key, &item, sizeof item);
    }
    // An invoice is past due when its first item fell due before the given date and its sum is not
    // negative. An overdue invoice with a sum of -30 goes to current and lowers it by 30. For an
    // invoice of 100 not yet due, paid with 90 and a discount of 10, the sum is 10 and 10 - 10
    // adds nothing.
    if (PkDayNumber(first.dueDate) < PkDayNumber(date) && PkCompare(sum, 0.0) >= 0)
      *pastDue += sum;
    else
      *current += sum - discounts;
    // Asked between invoices, so no invoice is left half counted. The balance goes back to its old
    // value, but the totals keep what was added up to here.
    if (OpenItemsUserBreak()) {
      party->balance = keptBalance;
      result = 0;
      break;
    }
  }
  PkWindowClose(&window);
  // The caller's key path returns first, then its place in the file, and the latter only if a
  // position was really saved.
  NxSetDefaults(h, static_cast<int16_t>(keyPath), -1);
  if (positioned) NxPosition(nx::kOpRestorePosition, h, &position);
  return result;
}

}  // namespace

int CustOpenItemTotals(int16_t handle, TagCustVend* customer, double* current, double* pastDue,
                       double* latestAmount, int32_t* latestDate, int32_t date) {
  return OpenItemTotals(kOIFileReceivables, handle, customer, current, pastDue, latestAmount, latestDate, date);
}

int VendOpenItemTotals(int16_t handle, TagCustVend* vendor, double* current, double* pastDue, double* latestAmount,
                       int32_t* latestDate, int32_t date) {
  return OpenItemTotals(kOIFilePayables, handle, vendor, current, pastDue, latestAmount, latestDate, date);
}

// ---------------------------------------------------------------- header files

char* OpenInvFolderPath(const char* folder, int fileNumber, char* out, size_t size) {
  // A blank or null folder gives the file's usual path. Otherwise the folder is trimmed and joined
  // to the file name with exactly one slash added if it lacks one. A result longer than the buffer
  // is cut to size.
  if (!out || size == 0) return out;
  if (!folder || PkTextIsBlank(folder)) {
    std::snprintf(out, size, "%s", FilePath(fileNumber));
    return out;
  }
  std::string path = folder;
  PkTextTrim(path.data());
  // The trim shortens the text inside the string's buffer without the string knowing, so its
  // length is taken again from the terminator. Otherwise the slash would be appended after the old
  // end.
  path.resize(std::strlen(path.c_str()));
  if (path.back() != '/') path += '/';
  path += FileName(fileNumber);
  std::snprintf(out, size, "%s", path.c_str());
  return out;
}

// Creates the header file, then fills it from the detail file in the same folder. The file must
// exist before it can be opened, and a failed creation ends the call before any detail is read.
int OpenInvHeaderFileBuild(int headerFile, const char* folder) {
  if (!KyOIHeader::IsHdrFileId(headerFile)) return nx::kInvalidOperation;
  std::string trimmed = folder ? folder : "";
  PkTextTrim(trimmed.data());
  trimmed.resize(std::strlen(trimmed.c_str()));
  if (int st = FileCreate(headerFile, 0, trimmed.empty() ? nullptr : trimmed.c_str(), nullptr, nullptr)) return st;

  const int detailFile = KyOIHeader::GetDtlFileId(headerFile);
  char path[kAuxPathSize * 2];
  FileHandle hdr, dtl;
  if (int st = hdr.OpenPath(OpenInvFolderPath(folder, headerFile, path, sizeof path), nx::kModeNormal,
                            OpenReport::kAll))
    return st;
  // The path buffer is used again here and from now on names the detail file, which is the file
  // the message after a failed NxStat should show.
  if (int st = dtl.OpenPath(OpenInvFolderPath(folder, detailFile, path, sizeof path), nx::kModeNormal,
                            OpenReport::kAll))
    return st;

  char stats[4096] = {};
  uint16_t length = 0;
  int16_t st = NxStat(dtl.get(), stats, sizeof stats, &length);
  if (st != nx::kOk) {
    MsgDbErrorPath(st, 1, 15, path, 0);
    return st;
  }
  nx::NxFileSpec spec{};
  // The reply begins with the file's own description and may carry more behind it, so only that
  // leading part is copied out, into a properly aligned structure.
  std::memcpy(&spec, stats, sizeof spec);
  // With no items to gather, the newly created empty header file is already complete.
  if (spec.recordCount <= 0) return 0;

  CProgress progress("RSMsgConversionStatus", spec.recordCount);
  KyOIHeader oih(headerFile, hdr.get(), dtl.get());
  // Init has to succeed before the details are gathered; both steps leave their error in the same
  // object.
  if (!oih.Init()) return oih.GetResultError();
  return oih.CompressFromExistingDtl(nullptr, nullptr, nullptr, nullptr, &progress) ? 0 : oih.GetResultError();
}

int OpenInvHeadersBuild(const char* folder) {
  // Payables come first, and a failure there leaves the receivables headers unbuilt.
  int st = OpenInvHeaderFileBuild(kOIHdrFilePayables, folder);
  if (st == 0) st = OpenInvHeaderFileBuild(kOIHdrFileReceivables, folder);
  return st;
}

char OpenItemPrecedence(int detailFile, char kind) { return KyOIHeader::GetPrecedence(detailFile, kind); }
