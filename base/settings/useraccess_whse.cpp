/*
 * Keeps one user's permitted warehouses as a map of marks. MarksLoad walks the warehouse file and
 * looks for a user row for each code, ListRun lets the marks be changed in a check list, and
 * MarksSave deletes the user's rows and inserts one for each marked warehouse. Changes in the list
 * stay in memory until MarksSave runs. A save works from the map alone, so MarksLoad for the same
 * user has to come first. The row methods share key_, which KeySet replaces whole.
 */
#include "settings/useraccess_whse.h"

#include <cstring>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/messages.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"

namespace {

constexpr int kOpOpen = -100;
constexpr int kTitle = 683;
constexpr int kMsgAllMarks = 1493;
constexpr int kListMode = 1193;
// The mark takes the last byte of a 362-byte record (362 - 1 = 361); a change of the record's size
// stops the build here.
static_assert(kWhseMarkOffset == 361);

UserWhseAccess* Owner(TagLookUp* lookup) { return FlyStateOf<UserWhseAccess>(lookup); }

}  // namespace

UserWhseAccess::UserWhseAccess() = default;

UserWhseAccess::UserWhseAccess(const UserWhseRow& key) : key_(key) {}

UserWhseAccess::~UserWhseAccess() = default;

// A file that is already open wins: a second call returns 0 without looking at the handle given.
int UserWhseAccess::Open(int16_t given) {
  if (rows_.IsOpen()) return 0;
  return rows_.Use(given, kUserWarehouseFile, nx::kModeNormal, OpenReport::kAll);
}

void UserWhseAccess::Close() { rows_.Close(); }

int UserWhseAccess::WhseOpen() {
  if (whse_.IsOpen()) return 0;
  return whse_.Open(kWarehouseFile, nx::kModeReadOnly, OpenReport::kAll);
}

void UserWhseAccess::WhseClose() { whse_.Close(); }

// Gives the map key. Loading, marking and looking up all pass through here, so a code matches
// wherever it came from; null gives an empty text.
std::string UserWhseAccess::CodeOf(const char* code) {
  char text[kWarehouseCodeSize + 1] = {};
  return code ? PkTextFromField(text, code, kWarehouseCodeSize) : text;
}

// The whole row is the key, so the bytes behind a short id or code must be zero for get-equal to
// match. An id is cut to 14 characters and a code to 3; without a code that field stays zero.
void UserWhseAccess::KeySet(const char* userId, const char* code) {
  UserWhseRow key{};  // userId may be the key's own
  if (userId) std::memcpy(key.userId, userId, strnlen(userId, sizeof key.userId - 1));
  if (code) WarehouseCodeForm(key.warehouseCode, CodeView(code, sizeof key.warehouseCode - 1));
  key_ = key;
}

// Reads through local copies, so key_ is unchanged. The status is left unreported because
// MarksLoad takes key-not-found as a plain "not assigned".
int UserWhseAccess::RowRead() {
  UserWhseRow key = key_;
  UserWhseRow row{};
  return NxRead(nx::kOpGetEqual, rows_.get(), &key, &row, sizeof row);
}

// The user comes from key_, so KeySet must have named one before; each insert keeps the user and
// replaces the code.
int UserWhseAccess::RowInsert(const char* code) {
  KeySet(key_.userId, code);
  UserWhseRow row = key_;
  char key[nx::kMaxKeyLength + 1];
  int st = NxWrite(nx::kOpInsert, rows_.get(), key, &row, sizeof row);
  if (st) MsgDbError(st, 1, nx::kOpInsert, kUserWarehouseFile, 0);
  return st;
}

// Starts from the user's id with a zeroed code and deletes forward. With rows 01 and 02, the first
// read finds 01, the search from the deleted 01 finds 02, and the next user's row or the end of
// the file stops the loop.
int UserWhseAccess::UserRowsDelete() {
  char user[sizeof key_.userId];
  std::memcpy(user, key_.userId, sizeof user);
  KeySet(user);
  UserWhseRow key = key_;
  UserWhseRow row{};
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, rows_.get(), &key, &row, sizeof row);
  while (st == 0 && std::memcmp(row.userId, user, sizeof user) == 0) {
    // op follows the operation in progress, so that the report below names the one that failed.
    if ((st = NxWrite(nx::kOpDelete, rows_.get(), &key, &row, sizeof row))) {
      op = nx::kOpDelete;
      break;
    }
    // After a delete the next row is found from the deleted one's key.
    key = row;
    op = nx::kOpGetGreaterOrEqual;
    st = NxRead(op, rows_.get(), &key, &row, sizeof row);
  }
  if (st == nx::kOk || st == nx::kEndOfFile || st == nx::kKeyNotFound) return 0;
  MsgDbError(st, 1, op, kUserWarehouseFile, 0);
  return st;
}

bool UserWhseAccess::MarksLoad(const void* userRecord) {
  std::memcpy(&user_, userRecord, sizeof user_);
  if (WhseOpen() || Open()) return false;
  // Cleared only after both files are open, so a failed open leaves the earlier marks in place.
  marks_.clear();
  TagWarehouse w{};
  char key[nx::kMaxKeyLength + 1] = {};
  int op = nx::kOpGetFirst;
  int st = NxRead(op, whse_.get(), key, &w, sizeof w);
  for (; st == 0; op = nx::kOpGetNext, st = NxRead(op, whse_.get(), key, &w, sizeof w)) {
    KeySet(user_.userId, w.code);
    int found = RowRead();
    if (found != 0 && found != nx::kKeyNotFound) {
      MsgDbError(found, 1, nx::kOpGetEqual, kUserWarehouseFile, 0);
      return false;
    }
    // Unassigned warehouses get an entry too, since MarksAll changes only entries that exist.
    marks_[CodeOf(w.code)] = found == 0;
  }
  if (st == nx::kEndOfFile) return true;
  MsgDbError(st, 1, op, kWarehouseFile, 0);
  return false;
}

bool UserWhseAccess::MarksSave(const void* userRecord) {
  std::memcpy(&user_, userRecord, sizeof user_);
  // Tested before the deletion, so a blank id touches no rows.
  if (PkTextIsBlank(std::string(user_.userId, strnlen(user_.userId, sizeof user_.userId)).c_str())) return false;
  if (WhseOpen() || Open()) return false;
  KeySet(user_.userId);
  // The old rows go before the new ones are written, so a false return can follow the deletion;
  // the caller's transaction is what allows it to be undone.
  if (UserRowsDelete()) return false;
  // Only warehouses still on file are written: one removed meanwhile is gone.
  TagWarehouse w{};
  char key[nx::kMaxKeyLength + 1] = {};
  int op = nx::kOpGetFirst;
  int st = NxRead(op, whse_.get(), key, &w, sizeof w);
  for (; st == 0; op = nx::kOpGetNext, st = NxRead(op, whse_.get(), key, &w, sizeof w)) {
    if (!Marked(w.code)) continue;
    char code[kWarehouseCodeSize] = {};
    std::memcpy(code, w.code, strnlen(w.code, sizeof code - 1));
    if (RowInsert(code)) return false;
  }
  if (st == nx::kEndOfFile) return true;
  MsgDbError(st, 1, op, kWarehouseFile, 0);
  return false;
}

// A code that is not in the map counts as unmarked, and asking does not add it.
bool UserWhseAccess::Marked(const char* code) const {
  auto it = marks_.find(CodeOf(code));
  return it != marks_.end() && it->second;
}

void UserWhseAccess::MarkSet(const char* code, bool marked) { marks_[CodeOf(code)] = marked; }

void UserWhseAccess::MarksAll(bool marked) {
  for (auto& [code, mark] : marks_) mark = marked;
}

void UserWhseAccess::Overlay(void* record) const {
  auto* w = static_cast<TagWarehouse*>(record);
  reinterpret_cast<uint8_t*>(record)[kWhseMarkOffset] = Marked(w->code) ? kWhseMarkAssigned : kWhseMarkNone;
}

// A fresh read fills the buffer from the file, so the mark has to be painted in again after each
// one that succeeds.
int32_t UserWhseAccess::ReadRow(TagLookUp* lookup) {
  int st = LookupReadRecord(lookup);
  if (st == 0) Owner(lookup)->Overlay(lookup->data->record);
  return st;
}

int32_t UserWhseAccess::PositionRow(TagLookUp* lookup) {
  const int32_t op = lookup->data->operation;
  int st = LookupReadPos(lookup);
  if (st == 0 && (op == kFdOpGoto1 || op == kFdOpGoto2)) Owner(lookup)->Overlay(lookup->data->record);
  return st;
}

int32_t UserWhseAccess::ToggleKey(TagLookUp* lookup) {
  if (!lookup->rowShown) {
    PkBeep();
    return 0;
  }
  UserWhseAccess* self = Owner(lookup);
  const auto* w = static_cast<const TagWarehouse*>(lookup->data->record);
  self->MarkSet(w->code, !self->Marked(w->code));
  LookupSendMsg(lookup, kFdMsgRowsChanged);
  return 1;
}

int32_t UserWhseAccess::AllKey(TagLookUp* lookup) {
  int choice = 1;
  // Answer 1 marks all and 2 clears all; a failed question or any other answer leaves the marks
  // alone.
  if (MsgAsk(kMsgAllMarks, 1, &choice) != 0 || (choice != 1 && choice != 2)) return 0;
  Owner(lookup)->MarksAll(choice == 1);
  LookupSendMsg(lookup, kFdMsgRowsChanged);
  return 1;
}

int32_t UserWhseAccess::AcceptKey(TagLookUp* lookup) {
  Owner(lookup)->accepted_ = true;
  return kFdEnd;
}

int32_t UserWhseAccess::KeyPathSwitch(TagLookUp* lookup) {
  if (!lookup || !lookup->data) return 0;
  lookup->data->keyNumber = lookup->data->keyNumber == kWarehouseKeyCode ? kWarehouseKeyName : kWarehouseKeyCode;
  NxSetDefaults(lookup->data->handle, lookup->data->keyNumber, -1);
  return kFdStartFirst;
}

bool UserWhseAccess::ListRun() {
  // Reset so that an earlier acceptance does not count for this run. Toggles go straight into the
  // map, so a false result does not bring back the former marks.
  accepted_ = false;
  if (WhseOpen()) return false;
  const int16_t h = whse_.get();
  FlyList declared = FlyCheckList(kWarehouseFile, kWarehouseRecordSize, kTitle, {1, 2, 16},
                                  {&ReadRow, &PositionRow, &ToggleKey, &AllKey, &AcceptKey});
  declared.keyNumber = kWarehouseKeyCode;
  declared.runMode = kListMode;
  // Passing this as the frame's state is what lets Owner find the object from the static
  // callbacks.
  FlyFrame frame(declared, h, this);
  if (!frame.Ok()) return false;
  FlyCheckWindow(frame);
  frame.RowBuffer(&whseRecord_);
  NxSetDefaults(h, kWarehouseKeyCode, -1);
  frame.Run();
  return accepted_;
}
