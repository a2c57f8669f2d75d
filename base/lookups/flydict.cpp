#include "lookups/flydict.h"

#include <strings.h>

#include <cstddef>
#include <cstring>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/screenkeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"

namespace {

constexpr int kReportTitle = 477;

// What the column list keeps for its routines.
struct ColumnList {
  char table[kDictTableNameSize + 1] = {};      // blank-padded
  char startField[kDictFieldNameSize + 1] = {};  // blank-padded
};

// The reader takes the table from the start of the routine data.
static_assert(offsetof(ColumnList, table) == 0);

ColumnList* ListOf(TagLookUp* lookup) { return static_cast<ColumnList*>(lookup->routineData); }
const char* TableOf(TagLookUp* lookup) { return static_cast<const char*>(lookup->routineData); }

const TagDictRecord* EntryOf(TagLookUp* lookup) { return static_cast<const TagDictRecord*>(lookup->data->record); }

bool OfTable(TagLookUp* lookup) {
  const TagDictRecord* e = EntryOf(lookup);
  return e->listGroup == 0 && std::memcmp(e->tableName, TableOf(lookup), kDictTableNameSize) == 0;
}

int16_t Read(TagLookUp* lookup, int16_t op) {
  LookupDataBlock* db = lookup->data;
  int16_t st = NxRead(op, db->handle, db->keyBuffer, db->record, db->dataLength);
  return st == nx::kDataBufferLength ? nx::kOk : st;
}

// The key of key 4 that comes before every entry of the table.
void TableKey(TagLookUp* lookup) {
  char* key = lookup->data->keyBuffer;
  std::memset(key, 0, sizeof lookup->data->keyBuffer);
  std::memcpy(key + 1, TableOf(lookup), kDictTableNameSize);
}

// Positions on the start field: 2 there, or 1 after reading the table's
// first field instead.
int32_t ColumnStart(TagLookUp* lookup) {
  ColumnList* list = ListOf(lookup);
  TableKey(lookup);
  std::memcpy(lookup->data->keyBuffer + 1 + kDictTableNameSize, list->startField, kDictFieldNameSize);
  const int16_t st = Read(lookup, nx::kOpGetGreaterOrEqual);
  const TagDictRecord* e = EntryOf(lookup);
  // Only the field itself: a name the table does not have starts on its
  // first field, not on whichever field happens to follow the name.
  if (st == 0 && e->listGroup == 0 && strncasecmp(e->tableName, list->table, kDictTableNameSize) == 0 &&
      strncasecmp(e->fieldName, list->startField, kDictFieldNameSize) == 0) {
    std::memset(lookup->data->keyBuffer, 0, sizeof lookup->data->keyBuffer);
    std::memcpy(lookup->data->keyBuffer, list->startField, kDictFieldNameSize);
    return 2;
  }
  lookup->data->operation = kFdOpFirst;
  FlyDictColumnRead(lookup);
  return 1;
}

}  // namespace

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
      eleventh = static_cast<char>(eleventh + 1);
      st = Read(lookup, nx::kOpGetGreaterOrEqual);
      if (st == nx::kEndOfFile) {
        st = Read(lookup, nx::kOpGetLast);
        if (st != 0) return st;
      } else if (st != 0) {
        return st;
      } else if (OfTable(lookup)) {
        return 0;
      } else {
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
      Read(lookup, nx::kOpGetPrevious);
      return nx::kEndOfFile;
    case kFdOpPrevious:
      st = Read(lookup, nx::kOpGetPrevious);
      if (st != 0) return st;
      if (std::memcmp(EntryOf(lookup)->tableName, TableOf(lookup), kDictTableNameSize) == 0) return 0;
      Read(lookup, nx::kOpGetNext);
      return nx::kEndOfFile;
    default:
      return 0;
  }
}

int FlyDictColumns(const char* tableName, const char* startField, int16_t handle, void* entry, int top, int left,
                   int rows, int width) {
  if (handle <= 0) return 0;
  int16_t savedPath = 0, savedLock = 0;
  NxGetDefaults(handle, &savedPath, &savedLock);
  NxSetDefaults(handle, kDictKeyListGroup, -1);

  ColumnList list;
  if (tableName) PkTextPadCopy(list.table, tableName, kDictTableNameSize);
  TagLookUp lookup{};
  if (!PkTextIsBlank(startField)) {
    PkTextPadCopy(list.startField, startField, kDictFieldNameSize);
    lookup.startMode = kFdStartFind;
  } else {
    lookup.startMode = kFdStartFirst;
  }

  TagLookUpField columns[3] = {};
  FdColumnField(1, &columns[0]);
  FdColumnField(3, &columns[1]);
  TagLookUpField filter[3] = {};
  FdColumnField(2, &filter[0]);
  FdColumnField(0, &filter[1]);
  uint8_t group = 0;
  void* values[2] = {&group, list.table};

  LookupDataBlock data{};
  uint8_t work[kLookupWorkSize] = {};
  TagDictRecord row{};
  PkKeyTable keys{};
  ScreenKeysInit(&keys, kKeysLookup | kKeysDelete | kKeysAdd | kKeysEdit | kKeysSwitchSort, 0);
  lookup.keys = &keys;
  lookup.title = " Column LookUp ";
  lookup.prompt = "Search:";
  ScreenColorsGet(lookup.colors, kColorsPickList);
  lookup.top = static_cast<int16_t>(top);
  lookup.left = static_cast<int16_t>(left);
  lookup.rows = static_cast<int16_t>(rows);
  lookup.width = static_cast<int16_t>(width);
  lookup.noSearchKey = 1;
  lookup.startFind = &ColumnStart;
  lookup.routineData = &list;
  lookup.fields = columns;
  lookup.work = work;
  data.fileNumber = kFileDictionary;
  data.dataLength = kDictRecordSize;
  data.handle = handle;
  data.keyNumber = kDictKeyListGroup;
  data.record = &row;
  lookup.data = &data;
  const bool chosen = LookupColumnsRun(&lookup, filter, values) != 0;
  if (chosen && entry) std::memcpy(entry, &row, kDictRecordSize);
  NxSetDefaults(handle, savedPath, savedLock);
  return chosen ? 1 : 0;
}

int FlyReportHeaders(const char* startCode, int keepPosition, int16_t handle, void* record, int top, int left, int rows,
                     int width) {
  if (handle <= 0) return 0;
  char title[kPkTextMaxChars + 1] = {};
  PkTextGet(kReportTitle, title, sizeof title);
  TagLookUpField columns[2] = {};
  if (DictFieldsGet(FileName(kReportHeaderFile), sizeof columns, columns, 1, 0) != 0) return 0;

  uint32_t position = 0;
  if (keepPosition && NxPosition(nx::kOpGetPosition, handle, &position) != 0) position = 0;

  TagLookUp lookup{};
  LookupDataBlock data{};
  uint8_t work[kLookupWorkSize] = {};
  static_assert(kReportHeaderRecordSize == 1314);
  uint8_t row[kReportHeaderRecordSize] = {};
  PkKeyTable keys{};
  ScreenKeysInit(&keys, kKeysLookup | kKeysDelete | kKeysAdd, 0);
  for (int32_t key : {kPkKeyF5, kPkKeyF8, kPkKeyF9}) PkKeyEnable(&keys, key, false);
  lookup.keys = &keys;
  ScreenColorsGet(lookup.colors, kColorsPickList);
  lookup.top = static_cast<int16_t>(top);
  lookup.left = static_cast<int16_t>(left);
  lookup.rows = static_cast<int16_t>(rows);
  lookup.width = static_cast<int16_t>(width);
  if (!PkTextIsBlank(startCode)) {
    PkTextCopy(data.keyBuffer, sizeof data.keyBuffer, startCode);
    lookup.startMode = kFdStartKey;
  } else {
    lookup.startMode = kFdStartFirst;
  }
  lookup.title = title;
  lookup.prompt = "Search:";
  lookup.fields = columns;
  lookup.work = work;
  lookup.readRecord = &LookupReadRecord;
  lookup.readSearch = &LookupReadSearch;
  lookup.rowPosition = &LookupReadPos;
  data.fileNumber = kReportHeaderFile;
  data.dataLength = kReportHeaderRecordSize;
  data.handle = handle;
  data.keyNumber = 0;
  data.record = row;
  lookup.data = &data;
  const bool chosen = LookupRun(&lookup) != 0;
  if (chosen) {
    if (record) std::memcpy(record, row, kReportHeaderRecordSize);
    uint32_t at = 0;
    if (int st = NxPosition(nx::kOpGetPosition, handle, &at)) {
      MsgDbError(st, 1, nx::kOpGetPosition, kReportHeaderFile, 0);
      position = 0;
    } else {
      position = at;
    }
  }
  if (position) NxRead(nx::kOpGetDirect, handle, &position, row, kReportHeaderRecordSize);
  return chosen ? 1 : 0;
}
