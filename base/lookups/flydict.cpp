/*
 * Two pick lists: the columns of one table, read from the data dictionary, and the report headers.
 * For the columns, FlyDictColumns puts the table name and an optional start field into a
 * ColumnList, which the frame passes to the routines as their data. FlyDictColumnRead keeps the
 * movement inside that table, and ColumnStart finds the first row to show. FlyReportHeaders runs a
 * plain list over its file and then settles the caller's handle on a record.
 */
#include "lookups/flydict.h"

#include <strings.h>

#include <cstddef>
#include <cstring>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/screenkeys.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"

namespace {

constexpr int kReportTitle = 477;

// What the column list keeps for its routines.
struct ColumnList {
  // Padded with blanks to the full size because it is compared byte for byte with the name in the
  // entries; the extra byte keeps it terminated.
  char table[kDictTableNameSize + 1] = {};      // blank-padded
  char startField[kDictFieldNameSize + 1] = {};  // blank-padded
};

// The reader takes the table from the start of the routine data.
static_assert(offsetof(ColumnList, table) == 0);

ColumnList* ListOf(TagLookUp* lookup) { return static_cast<ColumnList*>(lookup->routineData); }
// Reads the name without going through ColumnList, so FlyDictColumnRead works with any routine
// data that begins with a padded table name.
const char* TableOf(TagLookUp* lookup) { return static_cast<const char*>(lookup->routineData); }

const TagDictRecord* EntryOf(TagLookUp* lookup) { return static_cast<const TagDictRecord*>(lookup->data->record); }

// Tests both parts, since an entry of another list group may carry the same table name.
bool OfTable(TagLookUp* lookup) {
  const TagDictRecord* e = EntryOf(lookup);
  return e->listGroup == 0 && std::memcmp(e->tableName, TableOf(lookup), kDictTableNameSize) == 0;
}

int16_t Read(TagLookUp* lookup, int16_t op) {
  LookupDataBlock* db = lookup->data;
  int16_t st = NxRead(op, db->handle, db->keyBuffer, db->record, db->dataLength);
  // A buffer length status counts as a good read, so the callers below need to test for 0 alone.
  return st == nx::kDataBufferLength ? nx::kOk : st;
}

// The key of key 4 that comes before every entry of the table.
void TableKey(TagLookUp* lookup) {
  char* key = lookup->data->keyBuffer;
  // Byte 0 stays zero for list group 0 and the name follows from byte 1. The zeros after it sort
  // ahead of any field name.
  std::memset(key, 0, sizeof lookup->data->keyBuffer);
  std::memcpy(key + 1, TableOf(lookup), kDictTableNameSize);
}

// Positions on the start field: 2 there, or 1 after reading the table's
// first field instead.
int32_t ColumnStart(TagLookUp* lookup) {
  ColumnList* list = ListOf(lookup);
  TableKey(lookup);
  // The field name follows the group byte and the table name, which makes the key complete down to
  // one column.
  std::memcpy(lookup->data->keyBuffer + 1 + kDictTableNameSize, list->startField, kDictFieldNameSize);
  const int16_t st = Read(lookup, nx::kOpGetGreaterOrEqual);
  const TagDictRecord* e = EntryOf(lookup);
  // Only the field itself: a name the table does not have starts on its
  // first field, not on whichever field happens to follow the name.
  if (st == 0 && e->listGroup == 0 && strncasecmp(e->tableName, list->table, kDictTableNameSize) == 0 &&
      strncasecmp(e->fieldName, list->startField, kDictFieldNameSize) == 0) {
    // The search key held group, table and field; on success the buffer is left with the field
    // name alone.
    std::memset(lookup->data->keyBuffer, 0, sizeof lookup->data->keyBuffer);
    std::memcpy(lookup->data->keyBuffer, list->startField, kDictFieldNameSize);
    return 2;
  }
  // The operation is changed to "first" because FlyDictColumnRead decides by it what to read.
  lookup->data->operation = kFdOpFirst;
  FlyDictColumnRead(lookup);
  return 1;
}

const FlyList kColumnsList{
    .file = kFileDictionary,
    .recordLength = kDictRecordSize,
    .titleText = " Column LookUp ",
    .keyGroups = kKeysLookup | kKeysDelete | kKeysAdd | kKeysEdit | kKeysSwitchSort,
    .keyNumber = kDictKeyListGroup,
    .startFind = &ColumnStart,
    .noSearchKey = true,
    .dialog = FlyList::kColumns,
};

static_assert(kReportHeaderRecordSize == 1314);
const FlyList kReportList{
    .file = kReportHeaderFile,
    .recordLength = kReportHeaderRecordSize,
    .title = kReportTitle,
    .columnsFile = kReportHeaderFile,
    .columnRows = 2,
    .fields = {1},
    .keyGroups = kKeysLookup | kKeysDelete | kKeysAdd,
    .keys = {FlyDisable(kPkKeyF5), FlyDisable(kPkKeyF8), FlyDisable(kPkKeyF9)},
    .fileReaders = true,
};

}  // namespace

// Moves through the entries of one table and returns 0 on a row, nx::kEndOfFile at the table's
// edge, or the failing read's status. Operations it does not know return 0 without reading.
int FlyDictColumnRead(TagLookUp* lookup) {
  if (!lookup || !lookup->data || !lookup->routineData) return nx::kFileNotOpen;
  int16_t st = 0;
  switch (lookup->data->operation) {
    case kFdOpFirst:
      TableKey(lookup);
      st = Read(lookup, nx::kOpGetGreaterOrEqual);
      if (st != 0) return st;
      return OfTable(lookup) ? 0 : nx::kEndOfFile;
    case kFdOpLast: {
      TableKey(lookup);
      // Past every field of the table: its 11th character one higher.
      char& eleventh = lookup->data->keyBuffer[1 + 10];
      // A padded name of eight letters has a blank there, 0x20, which becomes 0x21. The key then
      // sorts behind all fields of that name, and the entry before it is the table's last.
      eleventh = static_cast<char>(eleventh + 1);
      st = Read(lookup, nx::kOpGetGreaterOrEqual);
      if (st == nx::kEndOfFile) {
        // Nothing in the file sorts behind the key, so the file's last entry is the candidate; the
        // test below decides whether it belongs to the table.
        st = Read(lookup, nx::kOpGetLast);
        if (st != 0) return st;
      } else if (st != 0) {
        return st;
      } else if (OfTable(lookup)) {
        return 0;
      } else {
        // The read landed on the first entry behind the table, so the table's last field, if it
        // has one, is a single step back.
        st = Read(lookup, nx::kOpGetPrevious);
        if (st != 0) return st;
        if (EntryOf(lookup)->listGroup != 0) return nx::kEndOfFile;
      }
      return OfTable(lookup) ? 0 : nx::kEndOfFile;
    }
    case kFdOpNext:
      st = Read(lookup, nx::kOpGetNext);
      if (st != 0) return st;
      if (OfTable(lookup)) return 0;
      // Steps back onto the table's last field, so that the handle does not stay on the
      // neighbouring table and a later step starts from the right row.
      Read(lookup, nx::kOpGetPrevious);
      return nx::kEndOfFile;
    case kFdOpPrevious:
      st = Read(lookup, nx::kOpGetPrevious);
      if (st != 0) return st;
      if (std::memcmp(EntryOf(lookup)->tableName, TableOf(lookup), kDictTableNameSize) == 0) return 0;
      // Undoes the step in the same way at the upper edge, returning to the table's first field.
      Read(lookup, nx::kOpGetNext);
      return nx::kEndOfFile;
    default:
      return 0;
  }
}

// Returns 1 if a column was chosen and 0 otherwise. The entry may be null; if given, it must hold
// kDictRecordSize bytes and is written only on a choice.
int FlyDictColumns(const char* tableName, const char* startField, int16_t handle, void* entry, int top, int left,
                   int rows, int width) {
  if (handle <= 0) return 0;
  int16_t savedPath = 0, savedLock = 0;
  // Path and lock are both saved here and put back together at the end, because the list reads the
  // caller's handle by the list group key.
  NxGetDefaults(handle, &savedPath, &savedLock);
  NxSetDefaults(handle, kDictKeyListGroup, -1);

  ColumnList list;
  if (tableName) PkTextPadCopy(list.table, tableName, kDictTableNameSize);
  FlyFrame frame(kColumnsList, handle, &list);
  if (!PkTextIsBlank(startField)) {
    PkTextPadCopy(list.startField, startField, kDictFieldNameSize);
    // Makes the list open through ColumnStart; without a start field this is not set.
    frame.lookup.startMode = kFdStartFind;
  }
  TagLookUpField columns[2] = {};
  FdColumnField(1, &columns[0]);
  FdColumnField(3, &columns[1]);
  frame.OwnColumns(columns, 2);
  TagLookUpField filter[2] = {};
  FdColumnField(2, &filter[0]);
  FdColumnField(0, &filter[1]);
  frame.OwnFilter(filter, 2);
  uint8_t group = 0;
  // The values pair up with the filter fields by position: group 0 first, then the padded table
  // name. Both are locals that must last until FilterRun returns.
  void* values[2] = {&group, list.table};
  frame.Window(top, left, rows, width);
  const bool chosen = frame.FilterRun(values) != 0;
  if (chosen && entry) std::memcpy(entry, frame.Row(), kDictRecordSize);
  NxSetDefaults(handle, savedPath, savedLock);
  return chosen ? 1 : 0;
}

int FlyReportHeaders(const char* startCode, int keepPosition, int16_t handle, void* record, int top, int left, int rows,
                     int width) {
  if (handle <= 0) return 0;
  FlyFrame frame(kReportList, handle);
  if (!frame.Ok()) return 0;
  // Kept for the case that nothing is chosen: the handle then goes back to the entry position, or
  // is given 0 if the caller did not ask to keep it.
  uint32_t position = keepPosition ? FlyPositionOf(handle) : 0;
  frame.Window(top, left, rows, width);
  frame.Start(startCode);
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    // A null record is allowed, and the choice then shows only in the return value and in where
    // the handle stands.
    if (record) std::memcpy(record, frame.Row(), kReportHeaderRecordSize);
    position = FlyChosenPosition(handle, kReportHeaderFile);
  }
  FlyStandOn(handle, position, frame.Row(), kReportHeaderRecordSize);
  return chosen ? 1 : 0;
}
