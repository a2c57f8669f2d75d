// Reads, writes, positions, locks and supplemental keys.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "file.h"
#include "ops.h"
#include "server.h"

using namespace nx;
using namespace nx::detail;

namespace nx::detail {

int16_t CountRecords(File* f, int64_t* n) {
  int rc = sqlite3_step(f->count);
  if (rc == SQLITE_ROW) *n = sqlite3_column_int64(f->count, 0);
  sqlite3_reset(f->count);
  return rc == SQLITE_ROW ? kOk : MapSqlite(rc);
}

}  // namespace nx::detail

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

struct Row {
  int64_t pos = 0;
  int64_t ver = 0;
  const uint8_t* data = nullptr;
  int len = 0;
  const uint8_t* k = nullptr;
  int klen = 0;
  int64_t s = 0;
};

const uint8_t* AcsTable(const File* f) { return f->meta.acs.empty() ? nullptr : f->meta.acs.data() + 9; }

// The temporary key is read as one path past the file's own keys.
int TempPath(const Handle* h) { return int(h->f->meta.keys.size()); }
bool IsTemp(const Handle* h, int path) { return h->hasTemp && path == TempPath(h); }
const KeyDef& KeyAt(const Handle* h, int path) { return IsTemp(h, path) ? h->temp : h->f->meta.keys[path]; }
int PathOf(const Handle* h) {
  if (h->hasTemp && h->keyPath == h->temp.number) return TempPath(h);
  return KeyIndex(h->f->meta, h->keyPath);
}
std::string TempTable(const Handle* h) { return "temp.nx_t" + std::to_string(h->id); }
const uint8_t* TempAcs(const Handle* h) { return h->tempAcs.empty() ? AcsTable(h->f) : h->tempAcs.data() + 9; }
const uint8_t* AcsFor(const Handle* h, int path) { return IsTemp(h, path) ? TempAcs(h) : AcsTable(h->f); }

// The temporary key of a record (short records read as zero-padded).
void TempKeyOf(const Handle* h, const uint8_t* data, int len, std::vector<uint8_t>& out) {
  std::vector<uint8_t> rec(std::max<int>(len, uint16_t(h->f->meta.spec.recordLength)) + kMaxKeyLength, 0);
  if (data && len > 0) std::memcpy(rec.data(), data, len);
  out.assign(h->temp.length, 0);
  EncodeKey(h->temp, rec.data(), TempAcs(h), out.data());
}

// Columns: pos, ver, data, key, sequence.
void FillRow(sqlite3_stmt* st, int kcol, Row& r) {
  r.pos = sqlite3_column_int64(st, 0);
  r.ver = sqlite3_column_int64(st, 1);
  r.data = static_cast<const uint8_t*>(sqlite3_column_blob(st, 2));
  r.len = sqlite3_column_bytes(st, 2);
  r.k = static_cast<const uint8_t*>(sqlite3_column_blob(st, kcol));
  r.klen = sqlite3_column_bytes(st, kcol);
  r.s = sqlite3_column_int64(st, kcol + 1);
}

std::string CursorSql(const std::string& table, const KeyDef* k, int kind) {
  static const char* const cmp[] = {" > ", " >= ", " < ", " <= "};
  const char* dir = kind < 2 ? "" : " DESC";
  if (k == nullptr) {
    return "SELECT pos, ver, data, NULL, pos FROM " + table + " WHERE pos" + cmp[kind] + "?2 ORDER BY pos" + dir;
  }
  std::string kc = "k" + std::to_string(k->col), sc = "s" + std::to_string(k->col);
  std::string sql = "SELECT pos, ver, data, " + kc + ", " + sc + " FROM " + table + " WHERE ";
  if (k->duplicates) {
    sql += "(" + kc + ", " + sc + ")" + cmp[kind] + "(?1, ?2) ORDER BY " + kc + dir + ", " + sc + dir;
  } else {
    sql += kc + cmp[kind] + "?1 ORDER BY " + kc + dir;
  }
  return sql;
}

std::string TempCursorSql(const Handle* h, int kind) {
  static const char* const cmp[] = {" > ", " >= ", " < ", " <= "};
  const char* dir = kind < 2 ? "" : " DESC";
  return "SELECT d.pos, d.ver, d.data, x.k, x.s FROM " + TempTable(h) + " x JOIN " + h->f->table +
         " d ON d.pos = x.pos WHERE (x.k, x.s)" + cmp[kind] + "(?1, ?2) ORDER BY x.k" + dir + ", x.s" + dir;
}

int CursorIndex(int path, int kind) { return (path + 1) * 4 + kind; }

Cursor* GetCursor(Handle* h, int path, int kind, int16_t* status) {
  File* f = h->f;
  if (h->cursorMetaGen != f->metaGen || h->cursors.empty()) {
    for (Cursor& c : h->cursors) {
      if (c.st) sqlite3_finalize(c.st);
    }
    h->cursors.assign((f->meta.keys.size() + 2) * 4, Cursor{});
    h->cursorMetaGen = f->metaGen;
    h->live = -1;
  }
  Cursor& c = h->cursors[CursorIndex(path, kind)];
  if (c.st == nullptr) {
    const std::string sql = IsTemp(h, path) ? TempCursorSql(h, kind)
                                            : CursorSql(f->table, path >= 0 ? &f->meta.keys[path] : nullptr, kind);
    int rc = Prepare(f->db, sql, &c.st);
    if (rc != SQLITE_OK) {
      *status = MapSqlite(rc);
      return nullptr;
    }
  }
  return &c;
}

int16_t StepCursor(Handle* h, int idx, Row& row) {
  Cursor& c = h->cursors[idx];
  int rc = sqlite3_step(c.st);
  if (rc == SQLITE_ROW) {
    FillRow(c.st, 3, row);
    c.active = true;
    c.gen = h->f->fo->gen;
    c.lastPos = row.pos;
    h->live = idx;
    return kOk;
  }
  sqlite3_reset(c.st);
  c.active = false;
  if (h->live == idx) h->live = -1;
  return rc == SQLITE_DONE ? kEndOfFile : MapSqlite(rc);
}

int16_t Seek(Handle* h, int path, int kind, const uint8_t* k, int klen, int64_t s, Row& row) {
  int16_t status = kOk;
  Cursor* c = GetCursor(h, path, kind, &status);
  if (c == nullptr) return status;
  sqlite3_reset(c->st);
  c->active = false;
  if (path >= 0) sqlite3_bind_blob(c->st, 1, k ? k : reinterpret_cast<const uint8_t*>(""), klen, SQLITE_TRANSIENT);
  sqlite3_bind_int64(c->st, 2, s);
  return StepCursor(h, CursorIndex(path, kind), row);
}

// The handle's live cursor continues from exactly the current record.
bool LiveContinues(Handle* h, int path, bool forward) {
  if (h->live < 0 || !h->hasCur || h->curDeleted || h->cursorMetaGen != h->f->metaGen) return false;
  int idx = h->live;
  if (idx / 4 - 1 != path || ((idx % 4) < 2) != forward) return false;
  const Cursor& c = h->cursors[idx];
  return c.active && c.gen == h->f->fo->gen && c.lastPos == h->curPos;
}

}  // namespace

namespace nx::detail {

int16_t FetchByPos(File* f, int64_t pos) {
  sqlite3_reset(f->byPos);
  sqlite3_bind_int64(f->byPos, 1, pos);
  int rc = sqlite3_step(f->byPos);
  if (rc == SQLITE_ROW) return kOk;
  sqlite3_reset(f->byPos);
  return rc == SQLITE_DONE ? kKeyNotFound : MapSqlite(rc);
}

}  // namespace nx::detail

namespace {

// The current record's key and sequence on a key path.
int16_t CurrentOn(Handle* h, int path, std::vector<uint8_t>& k, int64_t& s) {
  if (!h->hasCur) return kInvalidPositioning;
  if (path < 0) {
    s = h->curPos;
    return kOk;
  }
  if (h->curPath == KeyAt(h, path).number) {
    k = h->curK;
    s = h->curS;
    return kOk;
  }
  if (IsTemp(h, path)) {
    if (h->curDeleted) return kInvalidPositioning;
    File* f = h->f;
    int16_t st = FetchByPos(f, h->curPos);
    if (st == kKeyNotFound) return kInvalidPositioning;
    if (st != kOk) return st;
    TempKeyOf(h, static_cast<const uint8_t*>(sqlite3_column_blob(f->byPos, 2)), sqlite3_column_bytes(f->byPos, 2), k);
    s = h->curPos;
    sqlite3_reset(f->byPos);
    return kOk;
  }
  if (h->curDeleted) {
    if (path >= int(h->delSnap.size()) || h->delSnapGen != h->f->metaGen) return kInvalidPositioning;
    k = h->delSnap[path].first;
    s = h->delSnap[path].second;
    return kOk;
  }
  File* f = h->f;
  int16_t st = FetchByPos(f, h->curPos);
  if (st == kKeyNotFound) return kInvalidPositioning;
  if (st != kOk) return st;
  const uint8_t* kb = static_cast<const uint8_t*>(sqlite3_column_blob(f->byPos, 3 + 2 * path));
  k.assign(kb, kb + sqlite3_column_bytes(f->byPos, 3 + 2 * path));
  s = sqlite3_column_int64(f->byPos, 4 + 2 * path);
  sqlite3_reset(f->byPos);
  return kOk;
}

void SetCurrent(Handle* h, int path, const Row& row) {
  h->hasCur = true;
  h->curDeleted = false;
  h->curPos = row.pos;
  h->curVer = row.ver;
  h->curPath = path >= 0 ? KeyAt(h, path).number : -1;
  if (row.k) {
    h->curK.assign(row.k, row.k + row.klen);
  } else {
    h->curK.clear();
  }
  h->curS = row.s;
  h->delSnap.clear();
  h->edge = 0;
}

int16_t CopyOut(Handle* h, int path, const Row& row, void* keyBuf, void* data, int32_t dataLen, bool giveKey) {
  const File* f = h->f;
  int32_t cap = dataLen == 0 ? int32_t(uint16_t(f->meta.spec.recordLength)) : dataLen;
  int n = std::min<int32_t>(row.len, cap);
  if (data && n > 0) std::memcpy(data, row.data, n);
  h->lastLen = row.len;
  if (giveKey && keyBuf && path >= 0 && row.len >= uint16_t(f->meta.spec.recordLength))
    RawKey(KeyAt(h, path), row.data, static_cast<uint8_t*>(keyBuf));
  return row.len > cap ? kDataBufferLength : kOk;
}


int16_t Position(Handle* h, int base, int path, const void* keyBuf, Row& row) {
  static const uint8_t kEmpty[1] = {0};
  switch (base) {
    case kOpGetFirst:
    case kOpStepFirst:
      return Seek(h, path, kGe, kEmpty, 0, INT64_MIN, row);
    case kOpGetLast:
    case 34: {
      uint8_t top[kMaxKeyLength + 1];
      std::memset(top, 0xFF, sizeof top);
      int len = path >= 0 ? KeyAt(h, path).length + 1 : 0;
      return Seek(h, path, kLe, top, len, INT64_MAX, row);
    }
    case kOpGetNext:
    case kOpStepNext:
    case kOpGetPrevious:
    case 35: {
      bool forward = base == kOpGetNext || base == kOpStepNext;
      if (!h->hasCur) return kInvalidPositioning;
      // Back from beyond an end: the record at that end.
      int number = path >= 0 ? KeyAt(h, path).number : -1;
      if (h->edge == (forward ? -1 : 1) && h->curPath == number) {
        uint8_t top[kMaxKeyLength + 1];
        std::memset(top, 0xFF, sizeof top);
        if (forward) return Seek(h, path, kGe, kEmpty, 0, INT64_MIN, row);
        return Seek(h, path, kLe, top, path >= 0 ? KeyAt(h, path).length + 1 : 0, INT64_MAX, row);
      }
      if (LiveContinues(h, path, forward)) return StepCursor(h, h->live, row);
      std::vector<uint8_t> k;
      int64_t s = 0;
      int16_t st = CurrentOn(h, path, k, s);
      if (st != kOk) return st;
      return Seek(h, path, forward ? kGt : kLt, k.data(), int(k.size()), s, row);
    }
    default:
      break;
  }
  // Lookups by a key value.
  if (keyBuf == nullptr) return kKeyBufferTooShort;
  const KeyDef& key = KeyAt(h, path);
  uint8_t enc[kMaxKeyLength];
  EncodePackedKey(key, static_cast<const uint8_t*>(keyBuf), AcsFor(h, path), enc);
  switch (base) {
    case kOpGetEqual: {
      int16_t st = Seek(h, path, kGe, enc, key.length, INT64_MIN, row);
      if (st == kEndOfFile) return kKeyNotFound;
      if (st != kOk) return st;
      if (row.klen != key.length || std::memcmp(row.k, enc, key.length) != 0) {
        h->live = -1;
        return kKeyNotFound;
      }
      return kOk;
    }
    case kOpGetGreaterOrEqual:
      return Seek(h, path, kGe, enc, key.length, INT64_MIN, row);
    case 8:
      return Seek(h, path, kGt, enc, key.length, INT64_MAX, row);
    case kOpGetLessThan:
      return Seek(h, path, kLt, enc, key.length, INT64_MIN, row);
    case 11:
      return Seek(h, path, kLe, enc, key.length, INT64_MAX, row);
    default:
      return kInvalidOperation;
  }
}

// Takes the lock a read asked for; the record is read again under the lock,
// so what the caller gets is what it will update. current: the row was read
// inside this process's write transaction, so no other process can have
// changed it since, and it stands as read.
int16_t LockAndRefresh(Handle* h, int bias, Row& row, std::vector<uint8_t>& keep, bool current) {
  File* f = h->f;
  bool single = bias == kLockSingleWait || bias == kLockSingleNoWait;
  bool wait = bias == kLockSingleWait || bias == kLockMultipleWait;
  int64_t pos = row.pos;
  bool held = single ? h->singleLock == pos
                     : std::find(h->multiLocks.begin(), h->multiLocks.end(), pos) != h->multiLocks.end();
  if (!held) {
    int16_t st = AcquireRecordLock(f, pos, wait);
    if (st != kOk) return st;
    if (single) {
      if (h->singleLock) ReleaseRecordLock(f, h->singleLock);
      h->singleLock = pos;
    } else {
      h->multiLocks.push_back(pos);
    }
  }
  if (current) return kOk;
  if (f->fo->txn == Txn::Read) EndRead(f->fo);
  int16_t st = BeginRead(f->fo);
  if (st == kOk) st = FetchByPos(f, pos);
  if (st != kOk) return st == kKeyNotFound ? kConflict : st;
  // Keep the row beyond the statement's reset.
  const uint8_t* d = static_cast<const uint8_t*>(sqlite3_column_blob(f->byPos, 2));
  int dl = sqlite3_column_bytes(f->byPos, 2);
  keep.assign(d, d + dl);
  row.ver = sqlite3_column_int64(f->byPos, 1);
  row.data = keep.data();
  row.len = dl;
  return kOk;
}

}  // namespace

int16_t NxRead(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen) {
  if (ServerHandle(handle)) return ServerRead(op, handle, keyBuf, data, dataLen);
  Lock lock(G().mu);
  Sweep();
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  int base = op, bias = 0;
  if (op == 517) {
    base = kOpGetEqual;
  } else if (op >= 100 && op < 500) {
    base = op % 100;
    bias = op - base;
  }
  if (!IsReadOp(base)) return kInvalidOperation;
  if (bias == 0 && h->lockBias != 0) bias = h->lockBias;
  if (dataLen < 0) return kDataBufferLength;
  File* f = h->f;
  if (int16_t fault = ReadFault(f)) return fault;
  MaybeExpire(f->fo, NowMs());
  if (bias != 0 && f->fo->txn == Txn::Read) EndRead(f->fo);  // a locked read sees the latest commit
  int16_t st = BeginRead(f->fo);
  if (st != kOk) return st;

  int path = -1;
  if (!Physical(base)) {
    path = PathOf(h);
    if (path < 0) return kInvalidKeyNumber;
  }
  std::vector<uint8_t> tempKey;

  Row row;
  bool giveKey = !Physical(base) && base != kOpGetDirect;
  if (base == kOpGetDirect) {
    if (keyBuf == nullptr) return kInvalidRecordAddress;
    uint32_t pos;
    std::memcpy(&pos, keyBuf, 4);
    if (pos == 0) return kInvalidRecordAddress;
    st = FetchByPos(f, pos);
    if (st == kKeyNotFound) return kInvalidRecordAddress;
    if (st != kOk) return st;
    if (IsTemp(h, path)) {
      FillRow(f->byPos, 3, row);
      TempKeyOf(h, row.data, row.len, tempKey);
      row.k = tempKey.data();
      row.klen = int(tempKey.size());
      row.s = row.pos;
    } else {
      FillRow(f->byPos, 3 + 2 * path, row);
    }
  } else {
    st = Position(h, base, path, keyBuf, row);
    if (st == kEndOfFile && (base == kOpGetNext || base == kOpStepNext || base == kOpGetPrevious || base == 35)) {
      bool forward = base == kOpGetNext || base == kOpStepNext;
      int number = path >= 0 ? KeyAt(h, path).number : -1;
      if (h->curPath == number || h->edge == 0) {
        h->edge = forward ? 1 : -1;
        h->curPath = number;
      }
    }
    if (st != kOk) return st;
  }

  if (bias != 0) {
    // The lock may wait and re-read: keep the key of the row first.
    std::vector<uint8_t> k(row.k, row.k + row.klen);
    int64_t s = row.s;
    std::vector<uint8_t> keep;
    // A direct read's row goes with the statement reset here.
    bool current = f->fo->txn == Txn::User && base != kOpGetDirect;
    if (base == kOpGetDirect) sqlite3_reset(f->byPos);
    st = LockAndRefresh(h, bias, row, keep, current);
    if (st != kOk) {
      sqlite3_reset(f->byPos);
      return st;
    }
    sqlite3_reset(f->byPos);
    row.k = k.data();
    row.klen = int(k.size());
    row.s = s;
    SetCurrent(h, path, row);
    return CopyOut(h, path, row, keyBuf, data, dataLen, giveKey);
  }
  SetCurrent(h, path, row);
  st = CopyOut(h, path, row, keyBuf, data, dataLen, giveKey);
  if (base == kOpGetDirect) sqlite3_reset(f->byPos);
  return st;
}

namespace {

// Record length to store for a write of dataLen bytes; 0 when refused.
int32_t WriteLength(const File* f, int32_t dataLen) {
  int32_t fixed = uint16_t(f->meta.spec.recordLength);
  if (dataLen == 0) return fixed;
  if (dataLen < fixed) return 0;
  if (f->meta.spec.flags & kFileVariableLength) return dataLen;
  return fixed;
}

void EncodeAll(File* f, const uint8_t* rec) {
  const auto& keys = f->meta.keys;
  for (size_t i = 0; i < keys.size(); ++i) EncodeKey(keys[i], rec, AcsTable(f), f->enc.data() + f->encOff[i]);
}

}  // namespace

// Shared with the folder database's engine behind the engine interface.
namespace nx::detail {

bool SequenceKnown(const File* f) {
  return f->seqSerial != 0 && f->seqSerial == f->fo->writeSerial && f->seqId == f->id && f->seqMetaGen == f->metaGen;
}

// The position after the last one handed out; Issued records it once used.
int16_t NextSequence(File* f, int64_t* seq) {
  if (SequenceKnown(f)) {
    *seq = f->seqTop + 1;
    return kOk;
  }
  int rc = sqlite3_step(f->seqGet);
  *seq = rc == SQLITE_ROW ? sqlite3_column_int64(f->seqGet, 0) + 1 : 1;
  sqlite3_reset(f->seqGet);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return MapSqlite(rc);
  f->seqTop = *seq - 1;
  f->seqSerial = f->fo->writeSerial;
  f->seqId = f->id;
  f->seqMetaGen = f->metaGen;
  return kOk;
}

void Issued(File* f, int64_t seq) {
  if (SequenceKnown(f)) f->seqTop = std::max(f->seqTop, seq);
}

int16_t StepWrite(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return kOk;
  if ((rc & 0xff) == SQLITE_CONSTRAINT) return kDuplicateKey;
  return MapSqlite(rc);
}

// Stores seq as handed out, for when no row holds it any more.
int16_t KeepSequence(File* f, int64_t seq) {
  sqlite3_bind_int64(f->seqSet, 1, seq);
  int16_t st = StepWrite(f->seqSet);
  if (st == kOk && sqlite3_changes(f->db) == 0) {
    std::string sql = "INSERT INTO sqlite_sequence(name, seq) VALUES('" + f->table + "', " + std::to_string(seq) + ")";
    int rc = sqlite3_exec(f->db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) st = MapSqlite(rc);
  }
  if (st == kOk) Issued(f, seq);
  return st;
}

}  // namespace nx::detail

namespace {

int16_t Insert(Handle* h, void* keyBuf, void* data, int32_t dataLen) {
  File* f = h->f;
  int32_t len = WriteLength(f, dataLen);
  if (len == 0 || data == nullptr) return kDataBufferLength;
  int16_t st = BeginWrite(f->fo);
  if (st != kOk) return st;
  std::vector<uint8_t>& rec = f->scratch;
  rec.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
  const auto& keys = f->meta.keys;
  for (size_t i = 0; i < keys.size() && st == kOk; ++i) {
    const Segment& seg = keys[i].segs[0];
    if (!keys[i].autoInc || LoadAutoInc(seg, rec.data()) != 0) continue;
    int64_t top = 0;
    int rc = sqlite3_step(f->maxKey[i]);
    if (rc == SQLITE_ROW && sqlite3_column_bytes(f->maxKey[i], 0) >= seg.length)
      top = DecodeAutoInc(seg, static_cast<const uint8_t*>(sqlite3_column_blob(f->maxKey[i], 0)));
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      st = MapSqlite(rc);
    sqlite3_reset(f->maxKey[i]);
    StoreAutoInc(seg, rec.data(), std::max<int64_t>(top, 0) + 1);
  }
  int64_t pos = 0;
  if (st == kOk) st = NextSequence(f, &pos);
  if (st == kOk) st = WriteFault(f);
  if (st == kOk) {
    EncodeAll(f, rec.data());
    sqlite3_bind_int64(f->insert, 1, pos);
    sqlite3_bind_blob(f->insert, 2, rec.data(), len, SQLITE_STATIC);
    for (size_t i = 0; i < keys.size(); ++i) {
      sqlite3_bind_blob(f->insert, 3 + 2 * int(i), f->enc.data() + f->encOff[i], keys[i].length, SQLITE_STATIC);
      sqlite3_bind_int64(f->insert, 4 + 2 * int(i), pos);
    }
    st = StepWrite(f->insert);
    if (st == kOk) {
      CountWrite(f->fo);
      Issued(f, pos);
      int64_t& top = f->fo->issued[f->table];
      top = std::max(top, pos);
    }
  }
  int16_t end = EndWrite(f->fo, st == kOk);
  if (st == kOk) st = end;
  if (st != kOk) return st;
  for (const KeyDef& k : keys) {
    if (k.autoInc) {
      const Segment& seg = k.segs[0];
      std::memcpy(static_cast<uint8_t*>(data) + seg.position - 1, rec.data() + seg.position - 1, seg.length);
    }
  }
  int path = KeyIndex(f->meta, h->keyPath);
  Row row;
  row.pos = pos;
  row.ver = 1;
  row.data = rec.data();
  row.len = len;
  if (path >= 0) {
    row.k = f->enc.data() + f->encOff[path];
    row.klen = keys[path].length;
    row.s = pos;
  } else {
    row.s = pos;
  }
  SetCurrent(h, path, row);
  if (keyBuf && path >= 0) RawKey(keys[path], rec.data(), static_cast<uint8_t*>(keyBuf));
  return kOk;
}

int16_t UpdateOrDelete(Handle* h, int op, void* keyBuf, void* data, int32_t dataLen) {
  File* f = h->f;
  if (!h->hasCur || h->curDeleted) return kInvalidPositioning;
  int32_t len = 0;
  if (op == kOpUpdate) {
    len = WriteLength(f, dataLen);
    if (len == 0 || data == nullptr) return kDataBufferLength;
  }
  int16_t st = BeginWrite(f->fo);
  if (st != kOk) return st;
  const auto& keys = f->meta.keys;
  int64_t pos = h->curPos;
  st = FetchByPos(f, pos);
  if (st == kKeyNotFound) st = kConflict;
  if (st == kOk && sqlite3_column_int64(f->byPos, 1) != h->curVer) st = kConflict;
  // A process that locked the record keeps others' writes off it; one that
  // locks it after this check re-reads under its lock and sees this write.
  if (st == kOk && LockedElsewhere(f, pos)) st = kRecordLocked;
  std::vector<std::pair<std::vector<uint8_t>, int64_t>> old;
  if (st == kOk) {
    old.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      const uint8_t* kb = static_cast<const uint8_t*>(sqlite3_column_blob(f->byPos, 3 + 2 * int(i)));
      old[i].first.assign(kb, kb + sqlite3_column_bytes(f->byPos, 3 + 2 * int(i)));
      old[i].second = sqlite3_column_int64(f->byPos, 4 + 2 * int(i));
    }
  }
  sqlite3_reset(f->byPos);
  if (st == kOk) st = WriteFault(f);
  std::vector<uint8_t>& rec = f->scratch;
  if (st == kOk && op == kOpUpdate) {
    rec.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
    EncodeAll(f, rec.data());
    std::string mask(keys.size(), '0');
    bool any = false;
    for (size_t i = 0; i < keys.size(); ++i) {
      const uint8_t* e = f->enc.data() + f->encOff[i];
      bool changed = int(old[i].first.size()) != keys[i].length || std::memcmp(old[i].first.data(), e, keys[i].length);
      if (changed && !keys[i].modifiable) st = kKeyNotModifiable;
      if (changed) mask[i] = '1';
      any = any || changed;
    }
    // A changed key goes to the end of its duplicates: a fresh sequence.
    int64_t seq = 0;
    if (st == kOk && any) {
      st = NextSequence(f, &seq);
      if (st == kOk) st = KeepSequence(f, seq);
    }
    sqlite3_stmt* upd = st == kOk ? UpdateStatement(f, mask) : nullptr;
    if (st == kOk && upd == nullptr) st = kIoError;
    if (st == kOk) {
      sqlite3_bind_int64(upd, 1, pos);
      sqlite3_bind_blob(upd, 2, rec.data(), len, SQLITE_STATIC);
      for (size_t i = 0; i < keys.size(); ++i) {
        if (mask[i] != '1') continue;
        sqlite3_bind_blob(upd, 3 + 2 * int(i), f->enc.data() + f->encOff[i], keys[i].length, SQLITE_STATIC);
        sqlite3_bind_int64(upd, 4 + 2 * int(i), seq);
        old[i].second = seq;
        old[i].first.assign(f->enc.data() + f->encOff[i], f->enc.data() + f->encOff[i] + keys[i].length);
      }
      st = StepWrite(upd);
    }
  } else if (st == kOk) {
    // The highest position, deleted, would be handed out again.
    int64_t next = 0;
    st = NextSequence(f, &next);
    if (st == kOk) {
      sqlite3_bind_int64(f->del, 1, pos);
      st = StepWrite(f->del);
    }
    if (st == kOk && pos >= next - 1) st = KeepSequence(f, pos);
  }
  if (st == kOk) CountWrite(f->fo);
  int16_t end = EndWrite(f->fo, st == kOk);
  if (st == kOk) st = end;
  if (st != kOk) return st;

  if (op == kOpUpdate) {
    h->curVer++;
    int cur = h->curPath >= 0 ? KeyIndex(f->meta, h->curPath) : -1;
    if (h->hasTemp && h->curPath == h->temp.number) {
      TempKeyOf(h, rec.data(), len, h->curK);
      h->curS = pos;
    } else if (cur >= 0) {
      h->curK = old[cur].first;
      h->curS = old[cur].second;
    }
    if (h->singleLock == pos) {
      ReleaseRecordLock(f, pos);
      h->singleLock = 0;
    }
    int path = PathOf(h);
    if (keyBuf && path >= 0) RawKey(KeyAt(h, path), rec.data(), static_cast<uint8_t*>(keyBuf));
  } else {
    h->curDeleted = true;
    h->delSnap = std::move(old);
    h->delSnapGen = f->metaGen;
    if (h->singleLock == pos) {
      ReleaseRecordLock(f, pos);
      h->singleLock = 0;
    }
    auto it = std::find(h->multiLocks.begin(), h->multiLocks.end(), pos);
    if (it != h->multiLocks.end()) {
      h->multiLocks.erase(it);
      ReleaseRecordLock(f, pos);
    }
  }
  return kOk;
}

}  // namespace

int16_t NxWrite(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen) {
  if (ServerHandle(handle)) return ServerWrite(op, handle, keyBuf, data, dataLen);
  Lock lock(G().mu);
  Sweep();
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  if (op != kOpInsert && op != kOpUpdate && op != kOpDelete) return kInvalidOperation;
  if (h->readOnly) return kAccessDenied;
  if (dataLen < 0) return kDataBufferLength;
  if (op == kOpInsert) return Insert(h, keyBuf, data, dataLen);
  return UpdateOrDelete(h, op, keyBuf, data, dataLen);
}

int16_t NxPosition(int16_t op, int16_t handle, uint32_t* position) {
  if (ServerHandle(handle)) return ServerPosition(op, handle, position);
  Lock lock(G().mu);
  Sweep();
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  if (position == nullptr) return kInvalidOperation;
  if (op == kOpGetPosition) {
    if (!h->hasCur || h->curDeleted) return kInvalidPositioning;
    *position = uint32_t(h->curPos);
    return kOk;
  }
  if (op != kOpRestorePosition) return kInvalidOperation;
  File* f = h->f;
  if (*position == 0) return kInvalidRecordAddress;
  MaybeExpire(f->fo, NowMs());
  int16_t st = BeginRead(f->fo);
  if (st != kOk) return st;
  int path = PathOf(h);
  st = FetchByPos(f, *position);
  if (st == kKeyNotFound) return kInvalidRecordAddress;
  if (st != kOk) return st;
  Row row;
  std::vector<uint8_t> tempKey;
  if (IsTemp(h, path)) {
    FillRow(f->byPos, 3, row);
    TempKeyOf(h, row.data, row.len, tempKey);
    row.k = tempKey.data();
    row.klen = int(tempKey.size());
    row.s = row.pos;
  } else if (path >= 0) {
    FillRow(f->byPos, 3 + 2 * path, row);
  } else {
    row.pos = sqlite3_column_int64(f->byPos, 0);
    row.ver = sqlite3_column_int64(f->byPos, 1);
    row.s = row.pos;
  }
  SetCurrent(h, path, row);
  sqlite3_reset(f->byPos);
  return kOk;
}

int16_t NxGetDefaults(int16_t handle, int16_t* keyPath, int16_t* lockBias) {
  if (ServerHandle(handle)) return ServerGetDefaults(handle, keyPath, lockBias);
  Lock lock(G().mu);
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  if (keyPath) *keyPath = h->keyPath;
  if (lockBias) *lockBias = h->lockBias;
  return kOk;
}

int16_t NxSetDefaults(int16_t handle, int16_t keyPath, int16_t lockBias) {
  if (ServerHandle(handle)) return ServerSetDefaults(handle, keyPath, lockBias);
  Lock lock(G().mu);
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  if (lockBias != -1 && lockBias != 0 && lockBias != kLockSingleWait && lockBias != kLockSingleNoWait &&
      lockBias != kLockMultipleWait && lockBias != kLockMultipleNoWait)
    return kInvalidOperation;
  if (keyPath != -1) h->keyPath = keyPath;
  if (lockBias != -1) h->lockBias = lockBias;
  return kOk;
}

int16_t NxUnlock(int16_t op, int16_t handle, uint32_t position) {
  if (ServerHandle(handle)) return ServerUnlock(op, handle, position);
  Lock lock(G().mu);
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  File* f = h->f;
  switch (op) {
    case kOpUnlockSingle:
      if (h->singleLock) ReleaseRecordLock(f, h->singleLock);
      h->singleLock = 0;
      return kOk;
    case kOpUnlockOne: {
      auto it = std::find(h->multiLocks.begin(), h->multiLocks.end(), int64_t(position));
      if (it != h->multiLocks.end()) {
        h->multiLocks.erase(it);
        ReleaseRecordLock(f, position);
      }
      return kOk;
    }
    case kOpUnlockAll:
      ReleaseHandleLocks(h);
      return kOk;
    default:
      return kInvalidOperation;
  }
}

int32_t NxLastLength(int16_t handle) {
  if (ServerHandle(handle)) return ServerLastLength(handle);
  Lock lock(G().mu);
  Handle* h = GetHandle(handle);
  return h ? h->lastLen : -1;
}

// ---- supplemental keys ------------------------------------------------------

namespace {

int16_t ExecStatus(sqlite3* db, const std::string& sql) {
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return kOk;
  if ((rc & 0xff) == SQLITE_CONSTRAINT) return kDuplicateKey;
  return MapSqlite(rc);
}

int16_t WriteMeta(File* f, const Meta& m) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(f->db, "UPDATE nx_files SET keys=?1, acs=?2, nextcol=?3, gen=gen+1 WHERE id=?4", -1, &st,
                              nullptr);
  if (rc == SQLITE_OK) {
    std::vector<uint8_t> ks = SerializeKeys(m.keys);
    sqlite3_bind_blob(st, 1, ks.data(), int(ks.size()), SQLITE_TRANSIENT);
    if (m.acs.empty()) {
      sqlite3_bind_null(st, 2);
    } else {
      sqlite3_bind_blob(st, 2, m.acs.data(), kCollatingSequenceSize, SQLITE_TRANSIENT);
    }
    sqlite3_bind_int(st, 3, m.nextCol);
    sqlite3_bind_int64(st, 4, f->id);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? kOk : MapSqlite(rc);
}

// Runs a change of the key set under a savepoint and reloads the keys.
template <typename Fn>
int16_t ChangeKeys(File* f, Fn&& fn) {
  ResetCursors(f->fo);  // no statement may be reading a table whose schema changes
  int16_t st = BeginWrite(f->fo);
  if (st != kOk) return st;
  st = ExecStatus(f->db, "SAVEPOINT nx_keys");
  if (st == kOk) {
    st = fn();
    if (st == kOk) {
      st = ExecStatus(f->db, "RELEASE nx_keys");
    } else {
      sqlite3_exec(f->db, "ROLLBACK TO nx_keys; RELEASE nx_keys", nullptr, nullptr, nullptr);
    }
  }
  int16_t end = EndWrite(f->fo, st == kOk);
  if (st == kOk) st = end;
  // Statements and the key list follow the schema as it now stands.
  f->fo->schemaVersion = -1;
  Meta m;
  int64_t gen = -1;
  if (LoadMeta(f->fo, f->id, m, &gen) == kOk) {
    f->meta = std::move(m);
    f->catalogGen = gen;
  }
  int16_t p = PrepareStatements(f);
  return st != kOk ? st : p;
}

}  // namespace

namespace nx::detail {

int16_t AddStoredKey(File* f, KeyDef key, const uint8_t* acs, int* number) {
  *number = 0;
  return ChangeKeys(f, [&]() -> int16_t {
    // The keys as they stand now that the write lock is held.
    Meta m = f->meta;
    if (m.keys.size() >= size_t(kMaxKeys)) return kNumberOfKeys;
    // A new number above every key, so that no handle's key changes meaning;
    // the lowest free one only when the numbers run out.
    for (const KeyDef& k : m.keys) *number = std::max(*number, k.number + 1);
    for (int n = 0; *number >= kMaxKeys && n < kMaxKeys; ++n) {
      if (KeyIndex(m, n) < 0) *number = n;
    }
    key.number = *number;
    key.col = m.nextCol++;
    if (key.usesAcs && m.acs.empty()) {
      const uint8_t* named = acs ? acs : DefaultCollatingSequence();
      m.acs.assign(named, named + kCollatingSequenceSize);
    }
    std::string c = std::to_string(key.col);
    const std::string& t = f->table;
    int16_t s = ExecStatus(f->db, "ALTER TABLE " + t + " ADD COLUMN k" + c + " BLOB; ALTER TABLE " + t + " ADD COLUMN s" + c +
                                      " INTEGER");
    if (s != kOk) return s;
    m.keys.push_back(key);
    // nx_key reads the file's key list: give it the new one for the fill.
    KeyFunctionMeta(&m);
    s = ExecStatus(f->db, "UPDATE " + t + " SET k" + c + " = nx_key(" + std::to_string(m.keys.size() - 1) +
                              ", data), s" + c + " = pos");
    KeyFunctionMeta(nullptr);
    if (s == kOk) s = ExecStatus(f->db, KeyIndexSql(t, key));
    if (s == kOk) s = WriteMeta(f, m);
    return s;
  });
}

int16_t DropStoredKey(File* f, int number) {
  return ChangeKeys(f, [&]() -> int16_t {
    Meta m = f->meta;
    int path = KeyIndex(m, number);
    if (path < 0 || !m.keys[path].supplemental) return kInvalidKeyNumber;
    std::string c = std::to_string(m.keys[path].col);
    const std::string& t = f->table;
    int16_t s = ExecStatus(f->db, "DROP INDEX " + t + "_i" + c + "; ALTER TABLE " + t + " DROP COLUMN k" + c +
                                      "; ALTER TABLE " + t + " DROP COLUMN s" + c);
    m.keys.erase(m.keys.begin() + path);
    if (s == kOk) s = WriteMeta(f, m);
    return s;
  });
}

}  // namespace nx::detail

int16_t NxSupIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber) {
  if (ServerHandle(handle)) return ServerSupIndexCreate(handle, specLength, keySpecs, keyNumber);
  Lock lock(G().mu);
  Sweep();
  if (keyNumber) *keyNumber = -1;
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  if (h->readOnly) return kAccessDenied;
  File* f = h->f;
  if (f->meta.keys.size() >= size_t(kMaxKeys)) return kNumberOfKeys;
  std::vector<KeyDef> parsed;
  int used = 0;
  const uint8_t* specs = static_cast<const uint8_t*>(keySpecs);
  int16_t st = ParseKeys(specs, specLength, 1, uint16_t(f->meta.spec.recordLength), DefaultCollatingSequence() + 9,
                         parsed, used);
  if (st != kOk) return st;
  KeyDef key = parsed[0];
  key.supplemental = true;
  const uint8_t* given = nullptr;
  st = TrailingSequence(specs, specLength, used, key.usesAcs, &given);
  if (st != kOk) return st;
  // One sequence serves every key of a file.
  bool named = specLength - used >= kCollatingSequenceSize;
  if (key.usesAcs && !f->meta.acs.empty() && named &&
      std::memcmp(f->meta.acs.data(), given, kCollatingSequenceSize) != 0)
    return kInvalidCollatingSequence;
  int number = 0;
  for (Handle* o : f->handles) o->live = -1;
  st = AddStoredKey(f, key, given, &number);
  if (st == kOk) {
    h->keyPath = int16_t(number);  // later reads on the handle use the new key
    if (keyNumber) *keyNumber = int16_t(number);
  }
  return st;
}

int16_t NxSupIndexDrop(int16_t handle) {
  if (ServerHandle(handle)) return ServerSupIndexDrop(handle);
  Lock lock(G().mu);
  Sweep();
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  // The handle's own temporary key goes as it came, read-only or not.
  if (h->hasTemp && h->keyPath == h->temp.number) {
    if (h->f->fo->txn == Txn::Read) EndRead(h->f->fo);
    DropTempKey(h);
    return kOk;
  }
  if (h->readOnly) return kAccessDenied;
  File* f = h->f;
  int path = KeyIndex(f->meta, h->keyPath);
  if (path < 0) return kInvalidKeyNumber;
  if (!f->meta.keys[path].supplemental) return kInvalidKeyNumber;
  int dropped = f->meta.keys[path].number;
  int16_t st = DropStoredKey(f, dropped);
  if (st == kOk) {
    // Other keys keep their numbers; currency read by the dropped key is kept by position.
    for (Handle* o : f->handles) {
      if (o->curDeleted) o->hasCur = false;
      if (o->curPath == dropped) o->curPath = -2;
      o->delSnap.clear();
    }
  }
  return st;
}

// ---- temporary keys --------------------------------------------------------

namespace {

// nx_tkey(handle, data): the handle's temporary key of a record.
void TempKeyFunction(sqlite3_context* ctx, int, sqlite3_value** v) {
  const int id = sqlite3_value_int(v[0]);
  Handle* h = id > 0 && id < int(G().handles.size()) ? G().handles[id] : nullptr;
  if (h == nullptr || !h->hasTemp) {
    sqlite3_result_null(ctx);
    return;
  }
  std::vector<uint8_t> k;
  TempKeyOf(h, static_cast<const uint8_t*>(sqlite3_value_blob(v[1])), sqlite3_value_bytes(v[1]), k);
  sqlite3_result_blob(ctx, k.data(), int(k.size()), SQLITE_TRANSIENT);
}

void ForgetCursors(Handle* h) {
  for (Cursor& c : h->cursors) {
    if (c.st) sqlite3_finalize(c.st);
  }
  h->cursors.clear();
  h->live = -1;
}

}  // namespace

namespace nx::detail {

void DropTempKey(Handle* h) {
  if (!h->hasTemp) return;
  ForgetCursors(h);
  const std::string t = "nx_t" + std::to_string(h->id);
  sqlite3_exec(h->f->db,
               ("DROP TRIGGER IF EXISTS temp." + t + "_i; DROP TRIGGER IF EXISTS temp." + t +
                "_u; DROP TRIGGER IF EXISTS temp." + t + "_d; DROP TABLE IF EXISTS temp." + t)
                   .c_str(),
               nullptr, nullptr, nullptr);
  if (h->curPath == h->temp.number) h->curPath = -2;
  if (h->keyPath == h->temp.number) h->keyPath = 0;
  h->hasTemp = false;
  h->temp = KeyDef{};
  h->tempAcs.clear();
}

}  // namespace nx::detail

int16_t NxTempIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber) {
  if (ServerHandle(handle)) return ServerTempIndexCreate(handle, specLength, keySpecs, keyNumber);
  Lock lock(G().mu);
  Sweep();
  if (keyNumber) *keyNumber = -1;
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  if (h->hasTemp) return kNumberOfKeys;
  File* f = h->f;
  std::vector<KeyDef> parsed;
  int used = 0;
  const uint8_t* specs = static_cast<const uint8_t*>(keySpecs);
  int16_t st = ParseKeys(specs, specLength, 1, uint16_t(f->meta.spec.recordLength), DefaultCollatingSequence() + 9,
                         parsed, used);
  if (st != kOk) return st;
  KeyDef key = parsed[0];
  const uint8_t* given = nullptr;
  st = TrailingSequence(specs, specLength, used, key.usesAcs, &given);
  if (st != kOk) return st;
  // The file's own sequence serves its temporary keys too; a file without
  // one lends the key the sequence it names.
  const bool named = specLength - used >= kCollatingSequenceSize;
  if (key.usesAcs && !f->meta.acs.empty() && named &&
      std::memcmp(f->meta.acs.data(), given, kCollatingSequenceSize) != 0)
    return kInvalidCollatingSequence;
  key.number = kTempKeyNumber;
  key.supplemental = true;
  key.duplicates = true;
  if (!f->fo->tempKeyFunction) {
    if (sqlite3_create_function_v2(f->db, "nx_tkey", 2, SQLITE_UTF8, nullptr, TempKeyFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
      return kIoError;
    f->fo->tempKeyFunction = true;
  }
  if (f->fo->txn == Txn::Read) EndRead(f->fo);
  ForgetCursors(h);
  h->temp = key;
  h->hasTemp = true;
  h->tempAcs.clear();
  if (key.usesAcs && f->meta.acs.empty()) h->tempAcs.assign(given, given + kCollatingSequenceSize);
  const std::string id = std::to_string(h->id), t = "nx_t" + id, main = "main." + f->table;
  const std::string sql =
      "CREATE TEMP TABLE " + t + "(k BLOB, s INTEGER, pos INTEGER PRIMARY KEY);"
      "CREATE INDEX temp." + t + "_k ON " + t + "(k, s);"
      "INSERT INTO temp." + t + "(k, s, pos) SELECT nx_tkey(" + id + ", data), pos, pos FROM " + main + ";"
      "CREATE TEMP TRIGGER " + t + "_i AFTER INSERT ON " + main + " BEGIN INSERT OR REPLACE INTO " + t +
      "(k, s, pos) VALUES (nx_tkey(" + id + ", NEW.data), NEW.pos, NEW.pos); END;"
      "CREATE TEMP TRIGGER " + t + "_u AFTER UPDATE ON " + main + " BEGIN UPDATE " + t + " SET k = nx_tkey(" +
      id + ", NEW.data) WHERE pos = NEW.pos; END;"
      "CREATE TEMP TRIGGER " + t + "_d AFTER DELETE ON " + main + " BEGIN DELETE FROM " + t +
      " WHERE pos = OLD.pos; END;";
  char* err = nullptr;
  int rc = sqlite3_exec(f->db, sql.c_str(), nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) {
    DropTempKey(h);
    return MapSqlite(rc);
  }
  h->keyPath = kTempKeyNumber;  // later reads on the handle use the new key
  if (keyNumber) *keyNumber = kTempKeyNumber;
  return kOk;
}

int16_t NxTempIndexDrop(int16_t handle) {
  if (ServerHandle(handle)) return ServerTempIndexDrop(handle);
  Lock lock(G().mu);
  Sweep();
  Handle* h = GetHandle(handle);
  if (h == nullptr) return kFileNotOpen;
  if (!h->hasTemp) return kInvalidKeyNumber;
  if (h->f->fo->txn == Txn::Read) EndRead(h->f->fo);
  DropTempKey(h);
  return kOk;
}

// ---- whole-file check --------------------------------------------------------

namespace {

// A connection of its own for a check: it never disturbs the process's
// handles, and opens a database that the folder's connection refuses.
sqlite3* CheckConnection(const std::string& dbPath) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return db;
}

// The database's header: ours, and as long as it says. 30 for a database
// of another program; kFileDamaged when it cannot be read as one or is cut.
int16_t HeaderCheck(sqlite3* db, const std::string& dbPath) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  int64_t appId = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return UnreadableDatabase(dbPath, rc);
  if (uint32_t(appId) != kApplicationId) return CutBeforeItsFirstPage(dbPath) ? kFileDamaged : kNotRecordManagerFile;
  return CutShort(db, dbPath) ? kFileDamaged : kOk;
}

std::string DatabaseOf(const std::string& dir) { return (dir == "/" ? "" : dir) + "/" + kFolderDatabase; }

}  // namespace

int16_t NxVerify(const char* path) {
  if (ServerPath(path)) return ServerVerify(path);
  if (path == nullptr || *path == 0) return kInvalidFileName;
  std::string dir, name;
  if (!SplitDataPath(path, &dir, &name)) return kInvalidFileName;
  std::string dbPath = DatabaseOf(dir);
  struct stat sb;
  if (stat(dbPath.c_str(), &sb) != 0) return PlainFileNamed(dir, name) ? kNotRecordManagerFile : kFileNotFound;
  if (!S_ISREG(sb.st_mode)) return kNotRecordManagerFile;
  if (sb.st_size == 0) return kFileDamaged;
  sqlite3* db = CheckConnection(dbPath);
  if (db == nullptr) return kNotRecordManagerFile;
  Meta meta;
  auto scalar = [&](const std::string& sql, int64_t* num) -> bool {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    if (ok && num) *num = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
  };
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  int16_t result = HeaderCheck(db, dbPath);
  if (result == kOk) {
    int64_t id = 0;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT id FROM nx_files WHERE name=?1", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) id = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    std::string t = TableOf(id);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      result = MapSqlite(rc) == kFileDamaged ? kFileDamaged : kNotRecordManagerFile;
    } else if (id == 0) {
      result = PlainFileNamed(dir, name) ? kNotRecordManagerFile : kFileNotFound;
    } else if (LoadMeta(db, id, meta, nullptr) != kOk) {
      result = kFileDamaged;
    } else {
      for (const char* tbl : {"nx_files", t.c_str()}) {
        if (result == kOk) result = QuickCheck(db, tbl) == kOk ? kOk : kFileDamaged;
      }
      RegisterKeyFunction(db, &meta);
      int64_t bad = 0;
      int32_t fixed = uint16_t(meta.spec.recordLength);
      if (result == kOk &&
          (!scalar("SELECT count(*) FROM " + t + " WHERE length(data) < " + std::to_string(fixed), &bad) || bad))
        result = kFileDamaged;
      for (size_t i = 0; result == kOk && i < meta.keys.size(); ++i) {
        std::string c = std::to_string(meta.keys[i].col);
        if (!scalar("SELECT count(*) FROM " + t + " WHERE k" + c + " IS NOT nx_key(" + std::to_string(i) +
                        ", data) OR s" + c + " IS NULL",
                    &bad) ||
            bad)
          result = kFileDamaged;
      }
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  return result;
}

int16_t NxVerifyFolder(const char* folder, char* names, int32_t size, int32_t* count) {
  if (ServerFolder(folder)) return ServerVerifyFolder(folder, names, size, count);
  if (count) *count = 0;
  if (folder == nullptr || *folder == 0) return kInvalidFileName;
  std::string dir(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string dbPath = DatabaseOf(dir);
  struct stat sb;
  if (stat(dbPath.c_str(), &sb) != 0) return kFileNotFound;
  if (!S_ISREG(sb.st_mode)) return kNotRecordManagerFile;
  if (sb.st_size == 0) return kFileDamaged;
  sqlite3* db = CheckConnection(dbPath);
  if (db == nullptr) return kNotRecordManagerFile;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  int16_t result = HeaderCheck(db, dbPath);
  if (result == kOk) result = QuickCheck(db, nullptr);
  // Which data files the damage touches, as far as the catalog can be read.
  NameList list{names, size};
  if (result == kFileDamaged && QuickCheck(db, "nx_files") == kOk) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, name FROM nx_files ORDER BY name", -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string t = TableOf(sqlite3_column_int64(st, 0));
        if (QuickCheck(db, t.c_str()) != kOk) list.Add(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  if (count) *count = list.count;
  return result == kFileDamaged && list.shortBuf ? kDataBufferLength : result;
}

// ---- record object -------------------------------------------------------------

struct NxRecord {
  int16_t handle = 0;
  int32_t recordLength = 0;
  std::vector<uint8_t> data;
  std::vector<uint8_t> key;
};

NxRecord* NxRecordCreate(int32_t recordLength, int16_t keyLength) {
  if (recordLength <= 0) return nullptr;
  NxRecord* r = new (std::nothrow) NxRecord;
  if (r == nullptr) return nullptr;
  r->recordLength = recordLength;
  r->data.assign(recordLength, 0);
  r->key.assign(std::max<int>(keyLength, kMaxKeyLength + 1), 0);
  return r;
}

int16_t NxRecordOpen(NxRecord* rec, int16_t mode, const char* path) {
  if (rec == nullptr) return kFileNotOpen;
  if (rec->handle) NxClose(rec->handle);
  rec->handle = 0;
  return NxOpen(&rec->handle, path, mode, 0);
}

int16_t NxRecordClose(NxRecord* rec) {
  if (rec == nullptr || rec->handle == 0) return kFileNotOpen;
  int16_t st = NxClose(rec->handle);
  rec->handle = 0;
  return st;
}

void NxRecordFree(NxRecord* rec) {
  if (rec == nullptr) return;
  if (rec->handle) NxClose(rec->handle);
  delete rec;
}

int16_t NxRecordInsert(NxRecord* rec) {
  if (rec == nullptr || rec->handle == 0) return kFileNotOpen;
  return NxWrite(kOpInsert, rec->handle, rec->key.data(), rec->data.data(), rec->recordLength);
}

int16_t NxRecordRead(NxRecord* rec, int16_t op, int16_t keyNumber) {
  if (rec == nullptr || rec->handle == 0) return kFileNotOpen;
  int16_t st = NxSetDefaults(rec->handle, keyNumber, -1);
  if (st != kOk) return st;
  return NxRead(op, rec->handle, rec->key.data(), rec->data.data(), rec->recordLength);
}

int16_t NxRecordHandle(const NxRecord* rec) { return rec ? rec->handle : 0; }
void* NxRecordData(NxRecord* rec) { return rec ? rec->data.data() : nullptr; }
void* NxRecordKey(NxRecord* rec) { return rec ? rec->key.data() : nullptr; }

namespace nx::detail {

bool IsReadOp(int base) {
  switch (base) {
    case kOpGetEqual:
    case kOpGetNext:
    case kOpGetPrevious:
    case 8:  // greater than
    case kOpGetGreaterOrEqual:
    case kOpGetLessThan:
    case 11:  // less than or equal
    case kOpGetFirst:
    case kOpGetLast:
    case kOpGetDirect:
    case kOpStepNext:
    case kOpStepFirst:
    case 34:  // step last
    case 35:  // step previous
      return true;
    default:
      return false;
  }
}

bool Physical(int base) { return base == kOpStepNext || base == kOpStepFirst || base == 34 || base == 35; }

int16_t StatOut(const Meta& m, int64_t count, const std::function<int16_t(size_t, int64_t*)>& distinct, void* buffer,
                uint16_t bufferLength, uint16_t* returnedLength) {
  std::vector<uint8_t> out(16);
  NxFileSpec spec = m.spec;
  spec.keyCount = int16_t(m.keys.size());
  spec.recordCount = int32_t(count);
  std::memcpy(out.data(), &spec, 16);
  bool anyAcs = false;
  for (size_t k = 0; k < m.keys.size(); ++k) {
    const KeyDef& key = m.keys[k];
    size_t at = out.size();
    out.resize(at + 16 * key.segs.size());
    KeySpecsOut(key, key.number, out.data() + at);
    int64_t unique = count;
    if (key.duplicates) {
      if (int16_t s = distinct(k, &unique)) return s;
    }
    for (size_t i = 0; i < key.segs.size(); ++i) {
      int32_t u = int32_t(unique);
      std::memcpy(out.data() + at + 16 * i + 6, &u, 4);
    }
    anyAcs = anyAcs || key.usesAcs;
  }
  if (anyAcs && !m.acs.empty()) out.insert(out.end(), m.acs.begin(), m.acs.end());
  size_t n = std::min<size_t>(out.size(), bufferLength);
  if (buffer) std::memcpy(buffer, out.data(), n);
  if (returnedLength) *returnedLength = uint16_t(n);
  return n < out.size() ? kDataBufferLength : kOk;
}

}  // namespace nx::detail
