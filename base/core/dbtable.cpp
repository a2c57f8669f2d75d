/*
 * Puts table classes over the record manager's handle-based calls and hands its status codes back
 * to the caller. The plain table wrapper answers -1 when it has no handle, and the active-record
 * reader sits on its Read, skipping records by their status byte. LookState keeps a handle's key
 * path, lock default and position so that another walk can use the handle in between.
 * CKyRelatedTable must be opened first; its reads go through TableRead and its inserts and updates
 * through TableWrite, sharing one key buffer, the caller's record buffer and the last status in
 * result_.
 */
#include "core/dbtable.h"

#include <cstdlib>
#include <cstring>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/filesets.h"
#include "nexdb/nexdb.h"

// ---- CDbTable ------------------------------------------------------------------

CDbTable::~CDbTable() = default;

// An open table returns 0 at once, without comparing fileNumber or openMode with those it was
// opened with. reserved is not used.
int CDbTable::Open(int fileNumber, int16_t openMode, int reserved) {
  if (file_.IsOpen()) return 0;
  return file_.Open(fileNumber, openMode);
}

int CDbTable::GetDefaults(int* keyPath, int* lockBias) {
  if (!Handle()) return -1;
  int16_t path = 0, bias = 0;
  int st = NxGetDefaults(Handle(), &path, &bias);
  if (keyPath) *keyPath = path;
  if (lockBias) *lockBias = bias;
  return st;
}

int CDbTable::OverRideDef(int keyPath, int lockBias) {
  if (!Handle()) return -1;
  return NxSetDefaults(Handle(), int16_t(keyPath), int16_t(lockBias));
}

int CDbTable::Read(int16_t operation, void* key, void* data, int16_t length) {
  if (!Handle()) return -1;
  return NxRead(operation, Handle(), key, data, length);
}

int CDbTable::Modify(int16_t operation, void* key, void* data, int16_t length) {
  if (!Handle()) return -1;
  return NxWrite(operation, Handle(), key, data, length);
}

int CDbTable::Position(int16_t operation, uint32_t* position) {
  if (!Handle()) return -1;
  return NxPosition(operation, Handle(), position);
}

int CDbTable::CreateSupIndex(int16_t fileNumber, int16_t field1, int16_t field2, int16_t field3) {
  if (!Handle()) return -1;
  return SupIndexCreate(fileNumber, Handle(), field1, field2, field3);
}

int CDbTable::DropSupIndex() {
  if (!Handle()) return -1;
  return NxSupIndexDrop(Handle());
}

int32_t CDbTable::GetNumRecs() {
  if (!Handle()) return -1;
  return NxRecordCount(Handle());
}

// A null position is passed on as 0.
int CDbTable::Unlock(int how, uint32_t* position) {
  if (!Handle()) return -1;
  return NxUnlock(int16_t(how), Handle(), position ? *position : 0);
}

// ---- CDbTblActiveRecs ------------------------------------------------------------

CDbTblActiveRecs::~CDbTblActiveRecs() = default;
CDbTblActiveAcct::~CDbTblActiveAcct() = default;
CDbTblActiveCustVend::~CDbTblActiveCustVend() = default;
CDbTblActiveProd::~CDbTblActiveProd() = default;
CDbTblActiveServ::~CDbTblActiveServ() = default;

// Splits the operation into a base and a bias in hundreds, so 206 gives base 6 and bias 200. If
// the first read lands on an inactive record, the search goes on in that read's direction with the
// same bias. An exact read must not slide to another key, so it answers kStatusInactiveRecord, as
// do bases not listed here.
int CDbTblActiveRecs::Read(int16_t operation, void* key, void* data, int16_t length) {
  const int base = operation % 100;
  const int bias = operation - base;
  auto active = [&]() {
    // A record too short to hold the status byte has no status to test.
    if (NxLastLength(Handle()) <= statusOffset_) return true;
    char c = static_cast<const char*>(data)[statusOffset_];
    // Records whose status byte was not filled in, zero or blank, pass as active too.
    return c == marker_ || c == 0 || c == ' ';
  };
  int st = CDbTable::Read(operation, key, data, length);
  if (st != 0 || active()) return st;

  int next;
  switch (base) {
    case nx::kOpGetEqual:
      return kStatusInactiveRecord;
    case nx::kOpGetNext:
    case nx::kOpGetGreaterOrEqual:
    case nx::kOpGetFirst:
      next = nx::kOpGetNext;
      break;
    case nx::kOpGetPrevious:
    case nx::kOpGetLast:
      next = nx::kOpGetPrevious;
      break;
    case nx::kOpStepNext:
    case nx::kOpStepFirst:
      next = nx::kOpStepNext;
      break;
    // A read by position hands the record over even when it is inactive.
    case nx::kOpGetDirect:
      return 0;
    default:
      return kStatusInactiveRecord;
  }
  // Ends at an active record or at the first nonzero status, so running off the file reaches the
  // caller as the read's own status.
  for (;;) {
    st = CDbTable::Read(int16_t(next + bias), key, data, length);
    if (st != 0 || active()) return st;
  }
}

// Builds an index on the status field, so the records to delete lie together and the pass can stop
// at the first other key. The callback runs after each delete, with the deleted record still in
// the buffer; a nonzero result from it stops the pass.
int CDbTblActiveRecs::DeleteInactiveRecords(int fileNumber, int16_t handle, int statusField, char marker,
                                            void* record, DeleteCallback callback, long cookie) {
  int16_t path = 0, bias = 0;
  NxGetDefaults(handle, &path, &bias);
  int st = SupIndexCreateFields(fileNumber, handle, statusField, -1);
  if (st != 0) return st;
  // The index stays the key path for the caller's drop; the saved path and
  // lock default come back once the pass is over.
  int16_t indexPath = 0, indexBias = 0;
  NxGetDefaults(handle, &indexPath, &indexBias);

  uint8_t key[256] = {};
  key[0] = uint8_t(marker);
  st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, record, 0);
  // No key at or above the marker means there is nothing to delete, which is success.
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    NxSetDefaults(handle, path, bias);
    return 0;
  }
  while (st == 0 && key[0] == uint8_t(marker)) {
    st = NxWrite(nx::kOpDelete, handle, nullptr, record, 0);
    if (st == 0 && callback) st = callback(record, cookie);
    // Goes on from the place of the record just deleted; key is refilled by the read and decides
    // whether the loop continues.
    if (st == 0) st = NxRead(nx::kOpGetNext, handle, key, record, 0);
  }
  if (st == nx::kEndOfFile) st = 0;
  NxSetDefaults(handle, path, bias);
  return st;
}

// ---- LookState -------------------------------------------------------------------

LookState::~LookState() = default;

// A position_ of 0 stands for none saved. If the position can't be had, its status is returned but
// the key path and lock default are already kept.
int LookState::Save(bool position) {
  int16_t path = 0, bias = 0;
  int st = NxGetDefaults(int16_t(handle_), &path, &bias);
  if (st != 0) return st;
  keyPath_ = path;
  lockBias_ = bias;
  position_ = 0;
  if (position) {
    uint32_t pos = 0;
    st = NxPosition(nx::kOpGetPosition, int16_t(handle_), &pos);
    if (st == 0) position_ = pos;
  }
  return st;
}

// Both steps are tried even if the first fails, and the first failure is the one returned. Two
// values of -1 mean there are no defaults to put back.
int LookState::Restore() {
  int st = 0;
  if (keyPath_ != -1 || lockBias_ != -1) st = NxSetDefaults(int16_t(handle_), int16_t(keyPath_), int16_t(lockBias_));
  if (position_ != 0) {
    uint32_t pos = position_;
    int s = NxPosition(nx::kOpRestorePosition, int16_t(handle_), &pos);
    if (st == 0) st = s;
  }
  return st;
}

// ---- CKyRelatedTable -------------------------------------------------------------

CKyRelatedTable::CKyRelatedTable(int masterFileNumber, int fileNumber, void* data)
    : data_(data), masterFileNumber_(masterFileNumber), fileNumber_(fileNumber) {}

CKyRelatedTable::~CKyRelatedTable() = default;

// The key occupies the first GetKeySize() bytes of the record; Save and Update rely on this when
// they pass data_ as the key.
void CKyRelatedTable::InitDataBuffer(const void* key) {
  if (!data_) return;
  std::memset(data_, 0, GetDataSize());
  if (key) std::memcpy(data_, key, GetKeySize());
}

void CKyRelatedTable::SetDataInfo(const void* data) {
  if (data_ && data) std::memcpy(data_, data, GetDataSize());
}

bool CKyRelatedTable::Open() {
  if (file_.IsOpen()) return true;
  result_ = file_.Open(fileNumber_, nx::kModeNormal, OpenReport::kAll);
  return result_ == 0;
}

void CKyRelatedTable::Close() { file_.Close(); }

// A scratch read goes into a throwaway block: it makes the record current and tells whether it
// exists, without overwriting the edits waiting in data_. A null key leaves key_ as the previous
// call left it, which ReadNext needs.
int CKyRelatedTable::TableRead(const void* key, int16_t operation, bool scratch) {
  void* target = data_;
  void* block = nullptr;
  if (scratch) {
    block = std::calloc(1, GetDataSize());
    if (!block) return result_ = nx::kDataBufferLength;
    target = block;
  }
  if (key) {
    std::memset(key_, 0, sizeof key_);
    std::memcpy(key_, key, GetKeySize());
  }
  result_ = NxRead(operation, file_.get(), key_, target, 0);
  std::free(block);
  return result_;
}

// An update replaces the current record, so a read must have made that record current beforehand.
int CKyRelatedTable::TableWrite(bool insert) {
  int16_t op = insert ? nx::kOpInsert : nx::kOpUpdate;
  result_ = NxWrite(op, file_.get(), key_, data_, GetDataSize());
  if (result_ != 0) MsgDbError(result_, 1, op, fileNumber_, 0);
  return result_;
}

namespace {
// Statuses that mean no such record rather than a failure; they are not reported.
bool Quiet(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }
}  // namespace

bool CKyRelatedTable::ReadFirst() {
  uint8_t key[255] = {};
  int st = TableRead(key, nx::kOpGetFirst, false);
  if (st != 0 && !Quiet(st)) MsgDbError(st, 1, nx::kOpGetFirst, fileNumber_, 0);
  return st == 0;
}

bool CKyRelatedTable::ReadNext() {
  int st = TableRead(nullptr, nx::kOpGetNext, false);
  if (st != 0 && !Quiet(st)) MsgDbError(st, 1, nx::kOpGetNext, fileNumber_, 0);
  return st == 0;
}

// False covers both a missing record and a failed read; result_ tells them apart.
bool CKyRelatedTable::Find(const void* key) {
  int st = TableRead(key, nx::kOpGetEqual, false);
  if (st != 0 && !Quiet(st)) MsgDbError(st, 1, nx::kOpGetEqual, fileNumber_, 0);
  return st == 0;
}

bool CKyRelatedTable::Insert() { return TableWrite(true) == 0; }

bool CKyRelatedTable::Delete() {
  result_ = NxWrite(nx::kOpDelete, file_.get(), nullptr, data_, 0);
  if (Quiet(result_)) return true;
  if (result_ != 0) MsgDbError(result_, 1, nx::kOpDelete, fileNumber_, 0);
  return result_ == 0;
}

// Without reread the caller must already have made the record current. A failed reread returns
// false with no report, even for a missing record.
bool CKyRelatedTable::Update(bool reread) {
  if (reread && TableRead(data_, nx::kOpGetEqual, true) != 0) return false;
  return TableWrite(false) == 0;
}

// Brings the file in line with data_: an empty record is deleted, an existing key is updated and a
// missing key is inserted. The scratch read picks the case and makes the record current for the
// write that follows.
bool CKyRelatedTable::Save() {
  if (IsDataEmpty(data_)) {
    // Delete works on the current record: make the key's record current first.
    int st = TableRead(data_, nx::kOpGetEqual, true);
    if (Quiet(st)) return true;
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, fileNumber_, 0);
      return false;
    }
    return Delete();
  }
  int st = TableRead(data_, nx::kOpGetEqual, true);
  if (st == 0) return TableWrite(false) == 0;
  if (Quiet(st)) return TableWrite(true) == 0;
  MsgDbError(st, 1, nx::kOpGetFirst, fileNumber_, 0);
  return false;
}
