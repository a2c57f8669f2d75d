#include "lookups/flytranp.h"

#include <cstdio>
#include <cstring>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/screenkeys.h"
#include "lookups/lookup.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "records/product_record.h"

namespace {
constexpr int kTranPTitle = 588;
}  // namespace

bool FlyTranP(const char* startText, int keepPosition, int16_t handle, void* record, int top, int left, int rows,
              int width) {
  if (!record) return false;
  char text[kPkTextMaxChars + 1] = {};
  PkTextGet(kTranPTitle, text, sizeof text);
  char title[kPkTextMaxChars + 32];
  std::snprintf(title, sizeof title, "%s - FlyTranP", text);

  TagLookUpField columns[14];
  if (DictFieldsGet(FileName(kProductHistoryFile), sizeof columns, columns, 2, 5, 10, 1, 12, 13, 14, 0) != 0)
    return false;

  uint32_t position = 0;
  if (keepPosition && NxPosition(nx::kOpGetPosition, handle, &position) != 0) position = 0;

  PkKeyTable keys{};
  ScreenKeysInit(&keys, kKeysLookup | kKeysDelete | kKeysAdd | kKeysEdit | kKeysSwitchSort, 0);
  PkKeyUnbind(&keys, kPkKeyF5);
  PkKeyUnbind(&keys, kPkKeyF8);
  PkKeyUnbind(&keys, kPkKeyF9);

  int16_t path = 0, lock = 0;
  NxGetDefaults(handle, &path, &lock);
  NxSetDefaults(handle, kProductHistoryKeyTranNumber, -1);

  uint8_t row[kProductHistoryRecordSize] = {};
  uint8_t work[kLookupWorkSize] = {};
  LookupDataBlock data{};
  data.keyNumber = kProductHistoryKeyTranNumber;
  data.fileNumber = kProductHistoryFile;
  data.dataLength = kProductHistoryRecordSize;
  data.handle = handle;
  data.record = row;
  TagLookUp lookup{};
  ScreenColorsGet(lookup.colors, kColorsPickList);
  lookup.top = static_cast<int16_t>(top);
  lookup.left = static_cast<int16_t>(left);
  lookup.rows = static_cast<int16_t>(rows);
  lookup.width = static_cast<int16_t>(width);
  lookup.title = title;
  lookup.fields = columns;
  lookup.prompt = "Search:";
  lookup.readRecord = &LookupReadRecord;
  lookup.rowPosition = &LookupReadPos;
  lookup.readSearch = &LookupReadSearch;
  lookup.keys = &keys;
  lookup.data = &data;
  lookup.work = work;
  if (!PkTextIsBlank(startText)) {
    PkTextCopy(data.keyBuffer, sizeof data.keyBuffer, startText);
    lookup.startMode = kFdStartKey;
  } else {
    lookup.startMode = kFdStartFirst;
  }

  const bool chosen = LookupRun(&lookup) != 0;
  if (chosen) {
    std::memcpy(record, row, kProductHistoryRecordSize);
    if (!keepPosition) {
      int st = NxPosition(nx::kOpGetPosition, handle, &position);
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpGetPosition, kProductHistoryFile, 0);
        position = 0;
      }
    }
  }
  NxSetDefaults(handle, path, lock);
  if (position) NxRead(nx::kOpGetDirect, handle, &position, row, kProductHistoryRecordSize);
  return chosen;
}
