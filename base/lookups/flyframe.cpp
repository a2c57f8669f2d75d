/*
 * Builds and runs one pick list from a declared FlyList. The constructor turns the declaration
 * into the dialog's descriptor, data block, key table and columns; the setters then adjust title,
 * window, columns and start key, and FilterRun passes it all to the dialog the list asks for. The
 * descriptor points into the frame itself, so the frame must stay in place while a dialog or
 * routine uses it. The helpers beside it save and put back a handle's key path and current record
 * around such a run.
 */
#include "lookups/flyframe.h"

#include <algorithm>
#include <cstring>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/screenkeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

namespace {

// Leaves at least one empty row after the last field: 16 fields with 17 rows reserved give 17
// rows, and so do 16 fields with 16. More than kFlyFields numbers give false before out is
// touched.
bool Fill(int dictFile, int rows, const int* fields, int count, std::vector<TagLookUpField>* out) {
  if (count > kFlyFields) return false;
  // Places past count stay 0, so the one fixed argument list below serves any number of fields.
  int f[kFlyFields + 1] = {};
  for (int i = 0; i < count; ++i) f[i] = fields[i];
  out->assign(rows > count ? rows : count + 1, TagLookUpField{});
  return DictFieldsGet(FileName(dictFile), int(out->size() * sizeof(TagLookUpField)), out->data(), f[0], f[1], f[2],
                       f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15], f[16],
                       f[17], f[18], f[19], f[20], f[21], f[22], f[23], f[24], 0) == 0;
}

// Stops at the first 0 or at room, so a completely filled array needs no closing 0.
int Count(const int* fields, int room) {
  int n = 0;
  while (n < room && fields[n]) ++n;
  return n;
}

// Copies the rows, so the caller's array need not outlive the call, and adds the empty row that
// ends a column list.
void Own(const TagLookUpField* rows, int count, std::vector<TagLookUpField>* out) {
  out->assign(rows, rows + count);
  out->push_back(TagLookUpField{});
}

}  // namespace

FlyFrame::FlyFrame(const FlyList& list, int16_t handle, void* state) {
  // At least one byte, so that record has a real address even when the list declares no length.
  row_.assign(list.recordLength > 0 ? list.recordLength : 1, 0);
  dialog_ = list.dialog;
  data.fileNumber = static_cast<int16_t>(list.file);
  data.dataLength = static_cast<int16_t>(list.recordLength);
  data.record = row_.data();
  data.handle = handle;
  lookup.runMode = list.runMode;
  lookup.data = &data;
  lookup.work = work_;
  lookup.keys = &keys;
  lookup.title = title_;
  lookup.prompt = "Search:";
  lookup.startMode = kFdStartFirst;
  lookup.routineData = state;
  ScreenColorsGet(lookup.colors, list.colors);
  if (list.title) Title(list.title);
  else if (list.titleText) Title(list.titleText);
  if (list.columnsFile) {
    ok_ = Fill(list.columnsFile, list.columnRows, list.fields, Count(list.fields, kFlyFields), &columns_);
    lookup.fields = columns_.data();
  }
  // Filter columns are read only after the main ones succeeded, so ok_ keeps the first failure.
  if (ok_ && list.filterFile)
    ok_ = Fill(list.filterFile, list.filterRows, list.filterFields, Count(list.filterFields, 4), &filter_);
  // The key table must be filled before the loop changes it. The list's own keys come on top of
  // the groups' keys, in declared order, up to the first entry without a key.
  keysOk_ = ScreenKeysInit(&keys, list.keyGroups, list.keyLines) == 0;
  for (const FlyKey& k : list.keys) {
    if (!k.key) break;
    switch (k.act) {
      case FlyKey::kBind: LookupKeyBind(&lookup, k.key, k.routine); break;
      case FlyKey::kUnbind: PkKeyUnbind(&keys, k.key); break;
      case FlyKey::kDisable: PkKeyEnable(&keys, k.key, false); break;
    }
  }
  data.keyNumber = list.keyNumber;
  lookup.readRecord = list.readRecord;
  lookup.readSearch = list.readSearch;
  lookup.rowPosition = list.rowPosition;
  // The standard file routines fill only the places left null, so a list can replace one of them
  // and keep the others.
  if (list.fileReaders) {
    if (!lookup.readRecord) lookup.readRecord = &LookupReadRecord;
    if (!lookup.readSearch) lookup.readSearch = &LookupReadSearch;
    if (!lookup.rowPosition) lookup.rowPosition = &LookupReadPos;
  }
  lookup.select = list.select;
  lookup.startFind = list.startFind;
  lookup.searchEdit = list.searchEdit;
  lookup.countRows = list.countRows;
  lookup.rowMark = list.rowMark;
  lookup.print = list.print;
  if (list.noPrompt) lookup.prompt = nullptr;
  lookup.noSearchKey = list.noSearchKey ? 1 : 0;
}

void FlyFrame::OwnColumns(const TagLookUpField* rows, int count) {
  Own(rows, count, &columns_);
  // Set again after the copy, because filling the vector can move its rows.
  lookup.fields = columns_.data();
}

// No pointer needs setting here: FilterRun takes the filter rows when it runs.
void FlyFrame::OwnFilter(const TagLookUpField* rows, int count) { Own(rows, count, &filter_); }

void FlyFrame::Subtitle(const char* text) { PkTextCopy(lookup.subtitle, sizeof lookup.subtitle, text); }

// Writes into title_, which lookup.title has pointed at since construction.
void FlyFrame::Title(int number) { PkTextGet(number, title_, sizeof title_); }

void FlyFrame::Title(const char* text) { PkTextCopy(title_, sizeof title_, text); }

void FlyFrame::AddEdit(LookupRoutine routine) {
  if (routine) {
    LookupKeyBind(&lookup, kPkKeyF8, routine);
    LookupKeyBind(&lookup, kPkKeyF9, routine);
  } else {
    PkKeyUnbind(&keys, kPkKeyF8);
    PkKeyUnbind(&keys, kPkKeyF9);
  }
}

void FlyFrame::Window(int top, int left, int rows, int width) {
  lookup.top = static_cast<int16_t>(top);
  lookup.left = static_cast<int16_t>(left);
  lookup.rows = static_cast<int16_t>(rows);
  lookup.width = static_cast<int16_t>(width);
}

// start wins over remembered. Both are copied as text, so a key made of several zero-ended parts
// must go through StartOnKey.
void FlyFrame::Start(const char* start, const char* remembered) {
  if (!PkTextIsBlank(start)) {
    PkTextCopy(data.keyBuffer, sizeof data.keyBuffer, start);
    lookup.startMode = kFdStartKey;
  } else if (remembered && !PkTextIsBlank(remembered)) {
    PkTextCopy(data.keyBuffer, sizeof data.keyBuffer, remembered);
    lookup.startMode = kFdStartKey;
  } else {
    lookup.startMode = kFdStartFirst;
  }
}

void FlyFrame::StartOnKey(const void* key, int length) {
  // Clearing the buffer first makes the bytes after a short key zero; a key longer than the buffer
  // is cut. The copy goes by length, which must not be negative, so zero bytes inside the key are
  // kept.
  std::memset(data.keyBuffer, 0, sizeof data.keyBuffer);
  std::memcpy(data.keyBuffer, key, std::min<size_t>(length, sizeof data.keyBuffer));
  lookup.startMode = kFdStartKey;
}

int FlyFrame::Run() { return FilterRun(nullptr); }

int FlyFrame::FilterRun(void** values) {
  // The filter takes part only when there are both values and filter columns.
  const TagLookUpField* filter = values && !filter_.empty() ? filter_.data() : nullptr;
  const int mode = lookup.runMode ? lookup.runMode : kLookupMode;
  // The plain and fixed-column dialogs take no filter, so values have no effect on them. A
  // standard list leaves the switch and runs below.
  switch (dialog_) {
    case FlyList::kPlain: return FdRun(&lookup, mode, kFdPlain);
    case FlyList::kColumns: return FdColumnsRun(&lookup, mode, filter, values);
    case FlyList::kVariables: return FdVariablesRun(&lookup, mode, filter, values);
    case FlyList::kFixedCols: return mode == kLookupMode ? LookupRunFixedCols(&lookup) : FdFixedColsRun(&lookup, mode);
    case FlyList::kStandard: break;
  }
  if (filter) return LookupFilterProcess(&lookup, filter, values);
  return LookupProcess(&lookup);
}

// Runs a routine outside the dialog, with the key number in the first four bytes of the work
// block. A null routine gives 0.
int32_t FlyFrame::Call(LookupRoutine routine, int32_t key) {
  std::memcpy(work_, &key, sizeof key);
  return routine ? routine(&lookup) : 0;
}

// No dialog runs: the frame only gives the editor a descriptor over the caller's record, with F9
// as the key. The temporary FlyList may go at once, since the constructor copies what it needs.
int32_t FlyEditRow(LookupRoutine editor, int file, int recordLength, int16_t handle, void* record) {
  FlyFrame frame(FlyList{.file = file, .recordLength = recordLength}, handle);
  frame.RowBuffer(record);
  return frame.Call(editor, kPkKeyF9);
}

FlyList FlyCheckList(int file, int recordLength, int title, std::initializer_list<int> fields,
                     const FlyCheckRoutines& routines) {
  constexpr int kKeyLines = 592;
  FlyList list;
  list.file = list.columnsFile = file;
  list.recordLength = recordLength;
  list.title = title;
  list.columnRows = int(fields.size()) + 1;
  // Fields beyond kFlyFields are dropped here.
  std::copy(fields.begin(), fields.begin() + std::min<size_t>(fields.size(), kFlyFields), list.fields);
  list.readRecord = routines.read;
  list.rowPosition = routines.position;
  list.keyGroups = kKeysLookup | kKeysDelete | kKeysAdd | kKeysEdit | kKeysSwitchSort;
  list.keyLines = kKeyLines;
  int n = 0;
  // The constructor applies these after the key groups, so F8 and F9 end up disabled although the
  // add and edit groups are asked for. With the three bindings below, list.keys needs room for
  // eight entries.
  for (int32_t key : {kPkKeyF5, kPkKeyF6, kPkKeyF8, kPkKeyF9, kPkKeyShiftF9}) list.keys[n++] = FlyDisable(key);
  list.keys[n++] = FlyKey{kPkKeyF3, routines.toggle};
  list.keys[n++] = FlyKey{kPkKeyF7, routines.all};
  list.keys[n++] = FlyKey{kPkKeyF10, routines.accept};
  list.noPrompt = true;
  return list;
}

void FlyCheckWindow(FlyFrame& frame) { frame.Window(6, 7, 10, 64); }

FlyKeyPath::FlyKeyPath(int16_t handle) : handle_(handle) {
  // When the defaults cannot be read, saved_ stays false and Restore leaves the handle alone.
  saved_ = NxGetDefaults(handle, &path_, &lock_) == 0;
}

void FlyKeyPath::Restore() {
  if (!saved_) return;
  // Cleared first, so the destructor does nothing after an explicit Restore.
  saved_ = false;
  NxSetDefaults(handle_, path_, -1);
}

// A failure shows no message; its 0 is what FlyStandOn takes as nothing to do.
uint32_t FlyPositionOf(int16_t handle) {
  uint32_t at = 0;
  return NxPosition(nx::kOpGetPosition, handle, &at) == 0 ? at : 0;
}

uint32_t FlyChosenPosition(int16_t handle, int file) {
  uint32_t at = 0;
  int st = NxPosition(nx::kOpGetPosition, handle, &at);
  if (st == 0) return at;
  MsgDbError(st, 1, nx::kOpGetPosition, file, 0);
  return 0;
}

// The read puts the record into buffer, which must hold length bytes; what stood there before is
// lost.
void FlyStandOn(int16_t handle, uint32_t position, void* buffer, int length) {
  if (!position) return;
  uint32_t at = position;
  NxRead(nx::kOpGetDirect, handle, &at, buffer, length);
}
