/*
 * Starts pick lists on the Fd engine and wraps its reads, row marks, row deletion and temporary
 * index for lists backed by a database file. The run functions settle a mode and a kind, then hand
 * the TagLookUp over; the read wrappers return the engine's status and show a message for failures
 * a list does not expect. They share the block at lookup->data, which carries the handle, record
 * buffer and file number.
 */
#include "lookups/lookup.h"

#include <cstring>
#include <vector>

#include "core/dberror.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "records/doc_record.h"

namespace {

void Report(const TagLookUp* lookup, int status, int operation) {
  MsgDbError(status, 1, operation, lookup->data->fileNumber, 0);
}

bool HasData(const TagLookUp* lookup) { return lookup && lookup->data; }

}  // namespace

int LookupRun(TagLookUp* lookup) { return LookupRunMode(lookup, kLookupMode); }

int LookupRunFixedCols(TagLookUp* lookup) { return lookup ? FdFixedColsRun(lookup, kLookupMode) : 0; }

// Only a data block with a nonzero handle makes this a database list; a missing block or a zero
// handle runs it as plain. A null lookup gives 0.
int LookupRunMode(TagLookUp* lookup, int mode) {
  if (!lookup) return 0;
  const int kind = lookup->data && lookup->data->handle ? kFdDatabase : kFdPlain;
  return FdRun(lookup, mode, kind);
}

int LookupFilterRun(TagLookUp* lookup, const TagLookUpField* filterFields, void** filterValues) {
  return FdFilterRun(lookup, kLookupMode, filterFields, filterValues);
}

int LookupVariablesRun(TagLookUp* lookup, const TagLookUpField* filterFields, void** filterValues) {
  return FdVariablesRun(lookup, kLookupMode, filterFields, filterValues);
}

int LookupColumnsRun(TagLookUp* lookup, const TagLookUpField* filterFields, void** filterValues) {
  return FdColumnsRun(lookup, kLookupMode, filterFields, filterValues);
}

int LookupNoDictRun(TagLookUp* lookup) {
  if (!lookup) return 0;
  return FdRun(lookup, kLookupMode, lookup->data && lookup->data->handle ? kFdDatabase : kFdPlain);
}

// Runs as plain even when the data block has a handle, which LookupRunMode would take for a
// database list.
int LookupDirRun(TagLookUp* lookup) {
  if (!lookup) return 0;
  return FdRun(lookup, kLookupMode, kFdPlain);
}

int LookupProcess(TagLookUp* lookup) {
  if (!lookup) return 0;
  return LookupRunMode(lookup, lookup->runMode ? lookup->runMode : kLookupMode);
}

int LookupFilterProcess(TagLookUp* lookup, const TagLookUpField* filterFields, void** filterValues) {
  if (!lookup) return 0;
  return FdFilterRun(lookup, lookup->runMode ? lookup->runMode : kLookupMode, filterFields, filterValues);
}

int LookupGetPercRelative(TagLookUp* lookup) { return FdGetPercRelative(lookup); }

// End of file goes back to the caller without a message. So does kFileNotOpen for a missing data
// block, since Report needs the file number from that block.
int LookupSeekPercRelative(TagLookUp* lookup) {
  if (!HasData(lookup)) return nx::kFileNotOpen;
  int st = FdSeekPercRelative(lookup);
  if (st != 0 && st != nx::kEndOfFile) Report(lookup, st, nx::kOpGetNext);
  return st;
}

int LookupSendMsg(TagLookUp* lookup, int message) { return FdSendMsg(lookup, message); }

int LookupSwitch(TagLookUp* lookup) { return FdSwitch(lookup); }

int LookupKeyBind(TagLookUp* lookup, int32_t key, LookupRoutine routine) { return FdKeyBind(lookup, key, routine); }

int LookupReadRecord(TagLookUp* lookup) {
  if (!HasData(lookup)) return nx::kFileNotOpen;
  int st = FdReadRecord(lookup);
  if (st != 0 && st != nx::kEndOfFile) Report(lookup, st, lookup->data->operation);
  return st;
}

int LookupReadPos(TagLookUp* lookup) {
  // Gives 0 here, where the other read wrappers give kFileNotOpen, so 0 alone does not prove that
  // a row was read.
  if (!HasData(lookup)) return 0;
  int st = FdReadPos(lookup);
  // Returning to a row that another station deleted is no error of the list:
  // it re-reads its rows from a neighbour.
  if (st != 0 && st != nx::kInvalidRecordAddress && st != nx::kKeyNotFound && st != nx::kInvalidPositioning)
    Report(lookup, st, nx::kOpGetPosition);
  return st;
}

int LookupReadSearch(TagLookUp* lookup) {
  if (!HasData(lookup)) return nx::kFileNotOpen;
  int st = FdReadSearch(lookup);
  if (st != 0 && st != nx::kEndOfFile) Report(lookup, st, nx::kOpGetGreaterOrEqual);
  return st;
}

int LookupGetDbRecords(TagLookUp* lookup) { return FdGetDbRecords(lookup); }

int LookupRowMark(TagLookUp* lookup) {
  if (!HasData(lookup) || !lookup->data->handle) return 0;
  uint32_t at = 0;
  // Asks only whether the handle stands on a row: the address is dropped, and a failing status
  // becomes 0 without a message.
  return NxPosition(nx::kOpGetPosition, lookup->data->handle, &at) == 0 ? 1 : 0;
}

int LookupRowMarkDoc(TagLookUp* lookup) {
  if (!LookupRowMark(lookup) || !lookup->data->record) return 0;
  const LookupDataBlock* db = lookup->data;
  // The record's type is told by its length alone. A length that fits neither structure keeps this
  // 'Y' and gives 0; a header whose flag is 'N' or zero gives 1.
  char flag = 'Y';
  if (db->dataLength == int16_t(sizeof(TagBiPoHeader)))
    flag = static_cast<const TagBiPoHeader*>(db->record)->posted;
  else if (db->dataLength == int16_t(sizeof(TagBiPoDetail)))
    flag = static_cast<const TagBiPoDetail*>(db->record)->PostedFlag;
  return flag == 'N' || flag == 'n' || flag == 0 ? 1 : 0;
}

int LookupDeleteRecord(TagLookUp* lookup) {
  if (!lookup || !lookup->rowShown || !lookup->data) {
    PkBeep();
    return 0;
  }
  // A question that could not be asked deletes nothing.
  int choice = 1;
  // choice already holds 1, the value that goes on to delete, so the status of the question has to
  // be tested as well as the answer.
  if (MsgAsk(1313, 1, &choice, kButtonsYesNo) != 0 || choice != 1) return 0;
  LookupDataBlock* db = lookup->data;
  int st = NxWrite(nx::kOpDelete, db->handle, nullptr, db->record, db->dataLength);
  if (st != 0) MsgDbError(st, 1, nx::kOpDelete, db->fileNumber, 0);
  return kFdReload;
}

// Builds a key from the given field followed by the segments of the handle's current key, so rows
// group by the field and keep their order within each group. The handle must still be on the key
// path to extend, because NxGetDefaults supplies the path that NxKeyDef describes. fieldOffset
// counts from 0, key positions from 1.
bool LookupTempIndexCreate(int16_t handle, int fieldOffset, int fieldLength) {
  int16_t path = 0, lock = 0;
  if (NxGetDefaults(handle, &path, &lock) != 0) return false;
  nx::NxKeySpec current[24] = {};
  int16_t available = 0;
  if (NxKeyDef(handle, current, path, &available) != 0) return false;
  // Segments of the current key: the first, then each one the previous one
  // says follows (a zero length ends the key).
  int count = available > 0 ? 1 : 0;
  while (count < available && (current[count - 1].flags & nx::kKeySegmented) && current[count].length != 0) ++count;
  int alternate = 0;
  for (int i = 0; i < count; ++i) alternate += (current[i].flags & nx::kKeyAltCollating) != 0;

  // One 16-byte specification for the field and one per segment, then a sequence for each
  // alternate segment: two segments, one of them alternate, take 48 bytes plus one sequence.
  const int size = 16 + 16 * count + nx::kCollatingSequenceSize * alternate;
  std::vector<uint8_t> spec(size, 0);
  nx::NxKeySpec first{};
  first.position = static_cast<int16_t>(fieldOffset + 1);
  first.length = static_cast<int16_t>(fieldLength);
  first.flags = nx::kKeyDuplicates | nx::kKeyModifiable | (count > 0 ? nx::kKeySegmented : 0);
  std::memcpy(spec.data(), &first, sizeof first);
  for (int i = 0; i < count; ++i) {
    nx::NxKeySpec s = current[i];
    s.flags = static_cast<int16_t>((s.flags & ~(nx::kKeyDuplicates | nx::kKeyModifiable | 0x08)) | nx::kKeyDuplicates |
                                   nx::kKeyModifiable);
    std::memcpy(spec.data() + 16 * (i + 1), &s, sizeof s);
  }
  if (alternate) {
    // The sequence the file's keys use, from its statistics (it follows the
    // file and key specifications there).
    std::vector<uint8_t> stat(16 + 16 * 24 * 24 + nx::kCollatingSequenceSize);
    uint16_t got = 0;
    // got is the length filled in, and the sequence is cut from its end; the lower bound keeps
    // that subtraction inside the buffer.
    if (NxStat(handle, stat.data(), static_cast<uint16_t>(stat.size()), &got) != 0 ||
        got < 16 + nx::kCollatingSequenceSize)
      return false;
    for (int i = 0; i < alternate; ++i)
      std::memcpy(spec.data() + 16 + 16 * count + i * nx::kCollatingSequenceSize,
                  stat.data() + got - nx::kCollatingSequenceSize, nx::kCollatingSequenceSize);
  }
  // Later reads on the handle use the new key; it is the handle's alone and
  // goes with the handle at the latest.
  return NxTempIndexCreate(handle, static_cast<int16_t>(size), spec.data()) == 0;
}
