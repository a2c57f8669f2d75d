/*
 * Shows two lists for one customer or vendor code: its open items, and the invoice headers that
 * are overdue. The item list has two modes sharing one handle: a row per item, or a row per
 * invoice, where the first item stands for the invoice and carries its balance. In the second mode
 * the position of that first item is the state that passes from step to step, and the handle is
 * put back on it after a balance is worked out. The overdue list steps over headers that do not
 * qualify. Both lists restore the caller's key path when they finish.
 */
#include "lookups/flyopenitems.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "lookups/flyframe.h"
#include "lookups/lookupprefs.h"
#include "lookups/lookupprint.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/openitems/aging.h"
#include "records/openinvoice_record.h"

namespace {

// Codes and invoice numbers are both compared over this many bytes.
constexpr int kCodeChars = 10;
constexpr int kTitlePayables = 738;
constexpr int kTitleReceivables = 739;
constexpr int kTitleOverdue = 714;
constexpr int kPrintTitleOverdue = 715;
constexpr int kOpenItemKeys = 343;
// The number under which the overdue list's defaults and last choice are remembered.
constexpr int kOverdueType = 12;

// The code as the files hold it.
void PadCode(const char* code, char out[kOICodeSize]) {
  // Reads at most ten characters, so a full-length code needs no terminator. A null code is
  // treated as an empty one.
  CodeStoredForm(out, code ? std::string_view(code, strnlen(code, kCodeChars)) : std::string_view(),
                 kCustVendCodeChars);
}

// Compares raw bytes, so padding and case count: the code must already be in the stored form that
// PadCode makes.
bool HasCode(const void* row, const char* code) { return std::memcmp(row, code, kCodeChars) == 0; }

bool SameInvoice(const TagOpenInvoice& a, const TagOpenInvoice& b) {
  return std::memcmp(a.code, b.code, kCodeChars) == 0 &&
         std::memcmp(a.invoiceNumber, b.invoiceNumber, kCodeChars) == 0;
}

int16_t Read(int16_t op, int16_t handle, char* key, TagOpenInvoice* row) {
  return NxRead(op, handle, key, row, sizeof *row);
}

// Reads by record position instead of by key; the position travels in the key argument.
int16_t ReadAt(int16_t handle, uint32_t position, void* row, int length) {
  uint32_t at = position;
  return NxRead(nx::kOpGetDirect, handle, &at, row, length);
}

// The handle's position into *position; a failure is shown and gives 0.
void TakePosition(int16_t handle, int file, uint32_t* position) {
  uint32_t at = 0;
  const int16_t st = NxPosition(nx::kOpGetPosition, handle, &at);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetPosition, file, 0);
    at = 0;
  }
  *position = at;
}

int32_t RunTimeDate() { return SessionWorkingDate(); }

// Builds a search key of the code followed by zeros; the buffer must be kFdKeyBufferSize long.
// With past set, the byte after the ten characters becomes 1, so the key sorts after entries of
// the code that hold 0 there, and a greater-or-equal read lands beyond them.
void CodeKey(char* key, const char* code, bool past) {
  std::memset(key, 0, kFdKeyBufferSize);
  std::memcpy(key, code, kCodeChars);
  if (past) ++key[kCodeChars];
}

// ---- the invoice steps ----

int First(int file, int16_t handle, const char* code, char* key, TagOpenInvoice* record, uint32_t* position) {
  // Record and position are cleared before the read, so a code without items leaves both zero.
  std::memset(record, 0, sizeof *record);
  CodeKey(key, code, false);
  *position = 0;
  TagOpenInvoice row{};
  const int16_t st = Read(nx::kOpGetGreaterOrEqual, handle, key, &row);
  if (st == nx::kEndOfFile) return st;
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, file, 0);
    return st;
  }
  // A greater-or-equal read runs on into the following code when this one has no items, and that
  // counts as the end.
  if (!HasCode(row.code, code)) return nx::kEndOfFile;
  *record = row;
  TakePosition(handle, file, position);
  return 0;
}

// Steps back from row over the items of its invoice and stands on the
// first; row receives it.
int WalkToFirst(int file, int16_t handle, char* key, TagOpenInvoice* row) {
  // On entry the handle must stand on the item in row. Take items A, A, B, B, B with the handle on
  // the fifth: the walk passes the fourth and third, meets the second, which belongs to A, and one
  // step forward stands on the third.
  for (;;) {
    TagOpenInvoice prev{};
    int16_t st = Read(nx::kOpGetPrevious, handle, key, &prev);
    // Stepping back off the start of the file means the invoice's first item is the first record.
    if (st == nx::kEndOfFile) return Read(nx::kOpGetFirst, handle, key, row);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetPrevious, file, 0);
      return st;
    }
    // An advance is a row of its own, so it ends the walk even when its invoice number matches.
    if (!SameInvoice(prev, *row) || OpenItemIsAdvance(&prev)) return Read(nx::kOpGetNext, handle, key, row);
    *row = prev;
  }
}

// Finds the code's last invoice by going just past the code and stepping back, then walks to the
// invoice's first item. Record and position stay zero when the code has no items.
int Last(int file, int16_t handle, const char* code, char* key, TagOpenInvoice* record, uint32_t* position) {
  std::memset(record, 0, sizeof *record);
  CodeKey(key, code, true);
  *position = 0;
  TagOpenInvoice row{};
  int16_t st = Read(nx::kOpGetGreaterOrEqual, handle, key, &row);
  // A hit is the first record after the code, so the one before it is the candidate. With nothing
  // after the code, the candidate is the last record of the file.
  if (st == 0) st = Read(nx::kOpGetPrevious, handle, key, &row);
  else if (st == nx::kEndOfFile) st = Read(nx::kOpGetLast, handle, key, &row);
  if (st != 0 && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, file, 0);
    return st;
  }
  // The step back can land in an earlier code or off the start of the file; either way this code
  // has no items.
  if (st != 0 || !HasCode(row.code, code)) return nx::kEndOfFile;
  if (!OpenItemIsAdvance(&row)) {
    st = static_cast<int16_t>(WalkToFirst(file, handle, key, &row));
    if (st != 0) return st;
  }
  *record = row;
  TakePosition(handle, file, position);
  return 0;
}

// Moves to the next invoice of the code. When there is none, record and position keep the current
// invoice.
int Next(int file, int16_t handle, char* key, TagOpenInvoice* record, uint32_t* position) {
  const uint32_t from = *position;
  TagOpenInvoice current{};
  // Stands on the current invoice again first, since the handle may have been moved since the last
  // step.
  int16_t st = ReadAt(handle, from, &current, sizeof current);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetDirect, file, 0);
    return st;
  }
  for (;;) {
    TagOpenInvoice row{};
    st = Read(nx::kOpGetNext, handle, key, &row);
    if (st != 0) break;
    // The neighbouring code's item ends the list in the same way as the end of the file.
    if (std::memcmp(row.code, current.code, kCodeChars) != 0) {
      st = nx::kEndOfFile;
      break;
    }
    // Further items of the current invoice are passed over. An advance stops the loop whatever its
    // number.
    if (OpenItemIsAdvance(&row) || !SameInvoice(row, current)) {
      *record = row;
      TakePosition(handle, file, position);
      return 0;
    }
  }
  if (st != nx::kEndOfFile) MsgDbError(st, 1, nx::kOpGetNext, file, 0);
  // The loop has left the current invoice, so the handle is put back on its first item; the read
  // goes into a scratch record.
  TagOpenInvoice back{};
  const int16_t re = ReadAt(handle, from, &back, sizeof back);
  if (re != 0) MsgDbError(re, 1, nx::kOpGetDirect, file, 0);
  return st;
}

// Counts on the position being the invoice's first item, so that a single step back already leaves
// the invoice.
int Previous(int file, int16_t handle, char* key, TagOpenInvoice* record, uint32_t* position) {
  TagOpenInvoice current{};
  int16_t st = ReadAt(handle, *position, &current, sizeof current);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetDirect, file, 0);
    return st;
  }
  TagOpenInvoice row{};
  st = Read(nx::kOpGetPrevious, handle, key, &row);
  if (st == 0 && std::memcmp(row.code, current.code, kCodeChars) != 0) st = nx::kEndOfFile;
  // The step back meets the last item of the earlier invoice, and the list needs its first.
  if (st == 0 && !OpenItemIsAdvance(&row)) st = static_cast<int16_t>(WalkToFirst(file, handle, key, &row));
  if (st == 0) {
    *record = row;
    TakePosition(handle, file, position);
    return 0;
  }
  if (st != nx::kEndOfFile) MsgDbError(st, 1, nx::kOpGetPrevious, file, 0);
  // With no earlier invoice, the handle returns to where it started, and record and position are
  // unchanged.
  TagOpenInvoice back{};
  const int16_t re = ReadAt(handle, *position, &back, sizeof back);
  if (re != 0) MsgDbError(re, 1, nx::kOpGetDirect, file, 0);
  return st;
}

// ---- FlyOpenItems ----

// One open-items list's run; F9 switches its mode.
struct OpenItemsRun {
  // Kept in stored form, as HasCode and the key compare raw bytes.
  char code[kOICodeSize] = {};
  int file = 0;
  int mode = kOpenItemsEvery;
  // The first item of the invoice on show. The row-per-item reader does not keep it up to date.
  uint32_t invoicePosition = 0;
};

// The invoice of the item at position: the handle on its first item, that
// item in row and its position kept as the current invoice's.
int StandOnInvoice(OpenItemsRun& run, LookupDataBlock* db, uint32_t position) {
  auto* row = static_cast<TagOpenInvoice*>(db->record);
  int16_t st = ReadAt(db->handle, position, row, sizeof *row);
  if (st != 0) return st;
  if (!OpenItemIsAdvance(row)) {
    st = static_cast<int16_t>(WalkToFirst(db->fileNumber, db->handle, db->keyBuffer, row));
    if (st != 0) return st;
  }
  uint32_t at = 0;
  // If the engine cannot tell the position, the one asked for serves instead.
  run.invoicePosition = NxPosition(nx::kOpGetPosition, db->handle, &at) == 0 ? at : position;
  // The row shows the invoice's balance, as the reader gives it.
  TagOpenInvoice first = *row;
  // The balance is worked out from a copy, so that the row can receive the result while its input
  // stays intact.
  st = static_cast<int16_t>(OpenItemBalance(run.file, db->handle, RunTimeDate(), db->keyBuffer, &first, row));
  if (st != 0) return st;
  TagOpenInvoice again{};
  // Reads into a scratch record: this moves the handle back to the first item without overwriting
  // the balance in the row.
  return ReadAt(db->handle, run.invoicePosition, &again, sizeof again);
}

// Every item of the code, one row each.
int ItemRead(const OpenItemsRun& run, LookupDataBlock* db) {
  auto* record = static_cast<TagOpenInvoice*>(db->record);
  TagOpenInvoice row{};
  int16_t st;
  switch (db->operation) {
    case kFdOpNext:
    case kFdOpPrevious: {
      // The opposite step is kept at hand to undo a move that crosses into another code.
      const int16_t op = db->operation == kFdOpNext ? nx::kOpGetNext : nx::kOpGetPrevious;
      const int16_t back = db->operation == kFdOpNext ? nx::kOpGetPrevious : nx::kOpGetNext;
      st = Read(op, db->handle, db->keyBuffer, &row);
      if (st == 0 && HasCode(row.code, run.code)) {
        *record = row;
        return 0;
      }
      if (st != 0 && st != nx::kEndOfFile) {
        MsgDbError(st, 1, op, db->fileNumber, 0);
        return st;
      }
      // Past the code: stand on its last row again.
      if (st == 0) Read(back, db->handle, db->keyBuffer, &row);
      // The record still holds the last row shown, because the step was read into a local.
      return nx::kEndOfFile;
    }
    case kFdOpFirst: {
      // Discarded: this mode finds its place from the handle, not from the invoice position.
      uint32_t position = 0;
      return First(db->fileNumber, db->handle, run.code, db->keyBuffer, record, &position);
    }
    case kFdOpLast: {
      // Same approach as Last, but without the walk back, since here the very last item is a row
      // of its own.
      CodeKey(db->keyBuffer, run.code, true);
      st = Read(nx::kOpGetGreaterOrEqual, db->handle, db->keyBuffer, &row);
      if (st == 0) st = Read(nx::kOpGetPrevious, db->handle, db->keyBuffer, &row);
      else if (st == nx::kEndOfFile) st = Read(nx::kOpGetLast, db->handle, db->keyBuffer, &row);
      if (st != 0 && st != nx::kEndOfFile) {
        MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, db->fileNumber, 0);
        return st;
      }
      if (st != 0 || !HasCode(row.code, run.code)) return nx::kEndOfFile;
      *record = row;
      return 0;
    }
    default:
      // Other operations report success and leave the record alone.
      return 0;
  }
}

int32_t OpenItemListRead(TagLookUp* lookup) {
  OpenItemsRun& run = *FlyStateOf<OpenItemsRun>(lookup);
  LookupDataBlock* db = lookup->data;
  if (run.mode != kOpenItemsPerInvoice) return ItemRead(run, db);
  return OpenItemReadInvoice(db->operation, run.file, db->handle, RunTimeDate(), run.code, db->keyBuffer,
                             static_cast<TagOpenInvoice*>(db->record), &run.invoicePosition);
}

// Saves and restores the dialog's two row marks in whichever mode is on. A result of 1 means there
// was nothing to go back to.
int32_t OpenItemPosition(TagLookUp* lookup) {
  OpenItemsRun& run = *FlyStateOf<OpenItemsRun>(lookup);
  LookupDataBlock* db = lookup->data;
  switch (db->operation) {
    case kFdOpSave1:
    case kFdOpSave2: {
      uint32_t at = 0;
      // The mark is the invoice's first item, wherever the handle happens to be at that moment.
      if (run.mode == kOpenItemsPerInvoice) at = run.invoicePosition;
      else NxPosition(nx::kOpGetPosition, db->handle, &at);
      (db->operation == kFdOpSave1 ? db->position1 : db->position2) = at;
      return 0;
    }
    case kFdOpGoto1:
    case kFdOpGoto2: {
      const uint32_t at = db->operation == kFdOpGoto1 ? db->position1 : db->position2;
      // Position 0 stands for a mark that was not set.
      if (!at) return 1;
      // One row per invoice: a row returned to is its invoice, and the next
      // step starts from it.
      if (run.mode == kOpenItemsPerInvoice) return StandOnInvoice(run, db, at);
      return ReadAt(db->handle, at, db->record, db->dataLength);
    }
    default:
      return 1;
  }
}

// A search lands on an item; one row per invoice goes on from its invoice.
int32_t OpenItemSearch(TagLookUp* lookup) {
  OpenItemsRun& run = *FlyStateOf<OpenItemsRun>(lookup);
  const int st = LookupReadSearch(lookup);
  // The search may land in the middle of an invoice, and stepping from there would start midway,
  // so the row is replaced by its invoice. Status 2 is handled like a full match.
  if ((st == 0 || st == 2) && run.mode == kOpenItemsPerInvoice) {
    const uint32_t at = FlyPositionOf(lookup->data->handle);
    if (at) StandOnInvoice(run, lookup->data, at);
  }
  return st;
}

// Switches between the two modes. Going to a row per item starts again from the first row; going
// to a row per invoice reloads from the present place.
int32_t OpenItemMode(TagLookUp* lookup) {
  OpenItemsRun& run = *FlyStateOf<OpenItemsRun>(lookup);
  if (run.mode == kOpenItemsPerInvoice) {
    run.mode = kOpenItemsEvery;
    return kFdStartFirst;
  }
  run.mode = kOpenItemsPerInvoice;
  // The invoice steps rely on an invoice's items lying next to each other, so this mode goes back
  // to that key, in the list and on the handle alike.
  lookup->data->keyNumber = kOIKeyKind;
  NxSetDefaults(lookup->data->handle, kOIKeyKind, -1);
  return kFdReloadHere;
}

// Both ledgers' items show through the payables' dictionary.
const FlyList kOpenItems{
    .recordLength = kOpenInvoiceSize,
    .columnsFile = kOIFilePayables, .columnRows = 12, .fields = {2, 5, 15, 11, 10, 9, 6},
    .filterFile = kOIFilePayables, .filterRows = 2, .filterFields = {1},
    .keyLines = kOpenItemKeys,
    .keys = {{kPkKeyF9, &OpenItemMode}},
    .keyNumber = kOIKeyKind,
    .readRecord = &OpenItemListRead,
    .readSearch = &OpenItemSearch,
    .rowPosition = &OpenItemPosition,
};

// ---- FlyCustOpenInvoices ----

// The overdue list's customer and the date its headers fall due before.
struct OverdueRun {
  char code[kOICodeSize] = {};
  int32_t date = 0;
  // The due date must lie strictly before the date: with a date of 100, a header due on 99
  // qualifies and one due on 100 does not. Rounding first keeps out a balance that comes to
  // nothing, and credits fail the test as well.
  bool Qualifies(const TagOpenInvoiceHdr& h) const { return h.dueDate < date && PkRound(h.balanceLessDiscounts) > 0; }
};

// The list ends: the key buffer keeps what follows the code.
int LeaveOverdue(LookupDataBlock* db) {
  // Moves the rest of the buffer over the code and zeroes the freed tail. The two ranges overlap,
  // hence memmove.
  std::memmove(db->keyBuffer, db->keyBuffer + kOICodeSize, kFdKeyBufferSize - kOICodeSize);
  std::memset(db->keyBuffer + kFdKeyBufferSize - kOICodeSize, 0, kOICodeSize);
  return nx::kEndOfFile;
}

// Reads straight into the dialog's record, so headers that are passed over go through it too. A
// step goes on until a header qualifies or the code ends.
int32_t OverdueRead(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  auto* row = static_cast<TagOpenInvoiceHdr*>(db->record);
  std::memset(row, 0, sizeof *row);
  const OverdueRun& run = *FlyStateOf<OverdueRun>(lookup);
  const char* code = run.code;
  auto read = [&](int16_t op) { return NxRead(op, db->handle, db->keyBuffer, row, sizeof *row); };
  auto fail = [&](int16_t st) {
    MsgDbError(st, 1, nx::kOpGetEqual, db->fileNumber, 0);
    return st;
  };
  int16_t st;
  switch (db->operation) {
    case kFdOpFirst:
      CodeKey(db->keyBuffer, code, false);
      st = read(nx::kOpGetGreaterOrEqual);
      while (st == 0 && HasCode(row->code, code) && !run.Qualifies(*row)) st = read(nx::kOpGetNext);
      if (st != 0 && st != nx::kEndOfFile) return fail(st);
      if (st != 0 || !HasCode(row->code, code)) return LeaveOverdue(db);
      // Once the first row is found the block asks for the next one, so calling again with the
      // block unchanged goes on instead of starting over.
      db->operation = kFdOpNext;
      return 0;
    case kFdOpNext:
    case kFdOpPrevious: {
      const int16_t op = db->operation == kFdOpNext ? nx::kOpGetNext : nx::kOpGetPrevious;
      const int16_t back = db->operation == kFdOpNext ? nx::kOpGetPrevious : nx::kOpGetNext;
      CodeKey(db->keyBuffer, code, false);
      st = read(op);
      // Nothing lies beyond the current row, so the key buffer is left as it is and not shifted as
      // LeaveOverdue does.
      if (st == nx::kEndOfFile) return st;
      if (st != 0) return fail(st);
      while (st == 0 && HasCode(row->code, code) && !run.Qualifies(*row)) st = read(op);
      if (st != 0 && st != nx::kEndOfFile) return fail(st);
      if (st == 0 && HasCode(row->code, code)) return 0;
      // The step crossed into another code. One step back, read into a separate header, stands on
      // this code's outermost header, whether it qualifies or not.
      if (st == 0) {
        TagOpenInvoiceHdr other{};
        NxRead(back, db->handle, db->keyBuffer, &other, sizeof other);
      }
      return LeaveOverdue(db);
    }
    case kFdOpLast:
      CodeKey(db->keyBuffer, code, true);
      st = read(nx::kOpGetGreaterOrEqual);
      // When nothing follows the code, the last header of the file is the candidate; otherwise it
      // is the one just before the header found.
      if (st == nx::kEndOfFile) st = read(nx::kOpGetLast);
      else if (st == 0 && !HasCode(row->code, code)) st = read(nx::kOpGetPrevious);
      if (st != 0 && st != nx::kEndOfFile) return fail(st);
      // The last header of the code may not qualify either.
      while (st == 0 && HasCode(row->code, code) && !run.Qualifies(*row)) st = read(nx::kOpGetPrevious);
      if (st != 0 && st != nx::kEndOfFile) return fail(st);
      if (st == 0 && HasCode(row->code, code)) return 0;
      return LeaveOverdue(db);
    default:
      return 0;
  }
}

// A search lands on the first qualifying header at or after the key; the
// file's own search would show the headers the list steps over.
int32_t OverdueSearch(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  auto* row = static_cast<TagOpenInvoiceHdr*>(db->record);
  const OverdueRun& run = *FlyStateOf<OverdueRun>(lookup);
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, db->handle, db->keyBuffer, row, sizeof *row);
  while (st == 0 && HasCode(row->code, run.code) && !run.Qualifies(*row))
    st = NxRead(nx::kOpGetNext, db->handle, db->keyBuffer, row, sizeof *row);
  if (st != 0 && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, db->fileNumber, 0);
    return st;
  }
  // A header of another code counts as not found, even though the read itself succeeded.
  return st == 0 && HasCode(row->code, run.code) ? 0 : nx::kEndOfFile;
}

// A number typed into the balance column of the key is right-aligned.
int32_t OverdueSearchEdit(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  if (!lookup->fields) return 0;
  nx::NxKeySpec spec[24] = {};
  int16_t count = 0;
  // Needs a key of at least two parts, because the balance is looked for in the second. Otherwise
  // the typed text stays as it is.
  if (NxKeyDef(db->handle, spec, db->keyNumber, &count) != 0 || count < 2) return 0;
  // Key positions count from 1 and field offsets from 0, so a column at offset 20 matches a key
  // part at position 21.
  if (spec[1].position != lookup->fields[0].offset + 1) return 0;
  char text[kFdKeyBufferSize] = {};
  // Copies at most one byte less than the buffer, which leaves a terminator in place.
  std::memcpy(text, db->keyBuffer, strnlen(db->keyBuffer, kFdKeyBufferSize - 1));
  PkTextRightJustify(text, 10);
  // Clears the whole buffer first, so that no part of the earlier text is left behind the adjusted
  // one.
  std::memset(db->keyBuffer, 0, kFdKeyBufferSize);
  std::memcpy(db->keyBuffer, text, strnlen(text, kFdKeyBufferSize - 1));
  return 0;
}

const FlyList kOverdue{
    .recordLength = kOpenInvoiceHdrSize,
    .columnsFile = kOIHdrFileReceivables, .columnRows = 32, .fields = {10, 18, 2, 12},
    .filterFile = kOIHdrFileReceivables, .filterRows = 2, .filterFields = {1},
    .keys = {FlyDisable(kPkKeyF5)},
    .keyNumber = kOIHdrKeyCodeBalance,
    .readRecord = &OverdueRead,
    .readSearch = &OverdueSearch,
    .searchEdit = &OverdueSearchEdit,
    .print = &LookupPrint,
};

}  // namespace

// Steps to an invoice and returns its first item with the balance filled in. Next and previous
// start from *position, so it must come from an earlier call; first and last set it themselves.
// Missing pointers or an unknown operation give 0 with nothing read.
int OpenItemReadInvoice(int operation, int file, int16_t handle, int32_t date, const char* code, char* keyBuffer,
                        TagOpenInvoice* record, uint32_t* position) {
  if (!record || !position || !keyBuffer) return 0;
  char padded[kOICodeSize];
  PadCode(code, padded);
  int st;
  switch (operation) {
    case kFdOpFirst: st = First(file, handle, padded, keyBuffer, record, position); break;
    case kFdOpLast: st = Last(file, handle, padded, keyBuffer, record, position); break;
    case kFdOpNext: st = Next(file, handle, keyBuffer, record, position); break;
    case kFdOpPrevious: st = Previous(file, handle, keyBuffer, record, position); break;
    default: return 0;
  }
  // The end of the list leaves here too, before a balance is worked out.
  if (st != 0) return st;
  const TagOpenInvoice first = *record;
  TagOpenInvoice item = first;
  st = OpenItemBalance(file, handle, date, keyBuffer, &item, record);
  if (st != 0) return st;
  // Back on the invoice's first item.
  TagOpenInvoice again{};
  // The balance may have left the handle on another item. This read restores the place and leaves
  // the finished record untouched.
  st = ReadAt(handle, *position, &again, sizeof again);
  if (st != 0) MsgDbError(st, 1, nx::kOpGetDirect, file, 0);
  return st;
}

uint8_t FlyOpenItems(const char* code, const char* start, int mode, int16_t handle, TagOpenInvoice* record, int file,
                     int top, int left, int rows, int width) {
  if (!record || handle <= 0) return 0;
  // Taken before the key is changed below, so that Restore can give the caller's order back.
  FlyKeyPath caller(handle);
  OpenItemsRun run;
  PadCode(code, run.code);
  // A mode other than one row per invoice falls back to one row per item.
  run.mode = mode == kOpenItemsPerInvoice ? kOpenItemsPerInvoice : kOpenItemsEvery;
  run.file = file;

  // A copy, because file and title depend on the ledger while the shared declaration is constant.
  FlyList declared = kOpenItems;
  declared.file = file;
  declared.title = file == kOIFilePayables ? kTitlePayables : kTitleReceivables;
  // The readers get run back through FlyStateOf, so it has to outlive the frame.
  FlyFrame frame(declared, handle, &run);
  if (!frame.Ok()) return 0;
  NxSetDefaults(handle, kOIKeyKind, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start);
  void* values[1] = {run.code};
  const bool chosen = frame.FilterRun(values) != 0;
  // The caller's record is written on a choice and is left alone after a cancel.
  if (chosen) std::memcpy(record, frame.Row(), kOpenInvoiceSize);
  caller.Restore();
  return chosen ? 1 : 0;
}

uint8_t FlyCustOpenInvoices(const char* customer, int keep, int16_t handle, TagOpenInvoiceHdr* record, int top,
                            int left, int rows, int width, int file) {
  if (!record || handle <= 0) return 0;
  OverdueRun run;
  PadCode(customer, run.code);
  // Taken once, so the same cut-off date holds for as long as the list is open.
  run.date = RunTimeDate();

  FlyList declared = kOverdue;
  declared.file = file;
  FlyFrame frame(declared, handle, &run);
  FlyKeyPath caller(handle);

  int first = 0, second = 0, keyNumber = kOIHdrKeyCodeBalance;
  char remembered[42] = {};
  LookupTranTypeDefaults(&first, &second, &keyNumber, remembered, kOverdueType);
  // The text is a format for the code; a long code must not overrun the title.
  char format[kPkTextMaxChars + 1] = {};
  PkTextGet(kTitleOverdue, format, sizeof format);
  char trimmed[kOICodeSize] = {};
  std::memcpy(trimmed, run.code, kCodeChars);
  // The stored code is padded; trimming keeps the padding out of the title.
  PkTextTrimRight(trimmed);
  std::string title(format);
  // Replaces the first %s as plain text, without a format call. A title that has none is used as
  // it stands.
  const size_t at = title.find("%s");
  if (at != std::string::npos) title.replace(at, 2, trimmed);
  frame.Title(title.c_str());
  char printTitle[kPkTextMaxChars + 1] = {};
  PkTextGet(kPrintTitleOverdue, printTitle, sizeof printTitle);
  frame.PrintTitle(printTitle);

  if (!frame.Ok()) return 0;
  NxSetDefaults(handle, kOIHdrKeyCodeBalance, -1);
  frame.data.operation = kFdOpFirst;
  // Noted before the list moves the handle; without keep there is no place to return to.
  uint32_t position = keep ? FlyPositionOf(handle) : 0;

  frame.Window(top, left, rows, width);
  // With a customer given, the list starts on that code. Without one, it starts on the key of the
  // last choice, if there was one.
  if (!PkTextIsBlank(customer)) {
    frame.Start(run.code);
  } else {
    // One byte longer than the code and number together, so the copy ends in a zero.
    char slot[2 * kOICodeSize + 1] = {};
    std::memcpy(slot, LookupTranChoiceGet(kOverdueType), 2 * kOICodeSize);
    // The slot holds code and number with their NULs: blank when both are.
    bool blank = true;
    for (int i = 0; i < 2 * kOICodeSize; ++i) blank = blank && (slot[i] == 0 || slot[i] == ' ');
    if (!blank) frame.StartOnKey(slot, 2 * kOICodeSize);
  }
  void* values[1] = {run.code};
  const bool chosen = frame.FilterRun(values) != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kOpenInvoiceHdrSize);
    auto* slot = reinterpret_cast<char*>(LookupTranChoiceGet(kOverdueType));
    // Code and number are stored side by side, the number at offset kOICodeSize. This is the
    // layout StartOnKey reads back at the next opening.
    std::memcpy(slot, record->code, kOICodeSize);
    std::memcpy(slot + kOICodeSize, record->invoiceNumber, kOICodeSize);
    // A choice replaces the kept position, so keep makes a difference here after a cancel.
    position = FlyChosenPosition(handle, file);
  }
  // The caller's key order has to be back before the handle is placed, so that its position is set
  // under that order.
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kOpenInvoiceHdrSize);
  return chosen ? 1 : 0;
}
