#include "lookups/flyframe.h"

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/screenkeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

namespace {

bool Fill(int dictFile, int rows, const int* fields, int count, std::vector<TagLookUpField>* out) {
  if (count > 17) return false;
  int f[18] = {};
  for (int i = 0; i < count; ++i) f[i] = fields[i];
  out->assign(rows > count ? rows : count + 1, TagLookUpField{});
  return DictFieldsGet(FileName(dictFile), int(out->size() * sizeof(TagLookUpField)), out->data(), f[0], f[1], f[2],
                       f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15], f[16],
                       0) == 0;
}

}  // namespace

FlyFrame::FlyFrame(int file, int recordLength, int16_t handle) : row_(recordLength > 0 ? recordLength : 1, 0) {
  data.fileNumber = static_cast<int16_t>(file);
  data.dataLength = static_cast<int16_t>(recordLength);
  data.handle = handle;
  data.record = row_.data();
  lookup.data = &data;
  lookup.work = work_;
  lookup.keys = &keys;
  lookup.title = title_;
  lookup.prompt = "Search:";
  lookup.startMode = kFdStartFirst;
  ScreenColorsGet(lookup.colors, kColorsPickList);
}

bool FlyFrame::Columns(int dictFile, int rows, std::initializer_list<int> fields) {
  return Columns(dictFile, rows, fields.begin(), int(fields.size()));
}

bool FlyFrame::Columns(int dictFile, int rows, const int* fields, int count) {
  if (!Fill(dictFile, rows, fields, count, &columns_)) return false;
  lookup.fields = columns_.data();
  return true;
}

bool FlyFrame::FilterColumns(int dictFile, int rows, std::initializer_list<int> fields) {
  return Fill(dictFile, rows, fields.begin(), int(fields.size()), &filter_);
}

void FlyFrame::Title(int number) { PkTextGet(number, title_, sizeof title_); }

void FlyFrame::Title(const char* text) { PkTextCopy(title_, sizeof title_, text); }

void FlyFrame::Keys(unsigned groups, int message) {
  ScreenKeysInit(&keys, groups, message);
  PkKeyUnbind(&keys, kPkKeyF5);
}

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

void FlyFrame::DefaultReaders() {
  lookup.readRecord = &LookupReadRecord;
  lookup.readSearch = &LookupReadSearch;
  lookup.rowPosition = &LookupReadPos;
}

FlyKeyPath::FlyKeyPath(int16_t handle) : handle_(handle) {
  saved_ = NxGetDefaults(handle, &path_, &lock_) == 0;
}

void FlyKeyPath::Restore() {
  if (!saved_) return;
  saved_ = false;
  NxSetDefaults(handle_, path_, -1);
}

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

void FlyStandOn(int16_t handle, uint32_t position, void* buffer, int length) {
  if (!position) return;
  uint32_t at = position;
  NxRead(nx::kOpGetDirect, handle, &at, buffer, length);
}
