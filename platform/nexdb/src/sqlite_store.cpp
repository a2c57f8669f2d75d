// The folder database behind the engine interface: one SQLite database per
// folder holding the catalogue and a table per data file, with positions,
// record locks and open modes on the folder's database file.
#include "sqlite_store.h"

#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ops.h"
#include "recpack.h"

namespace nx::detail {

namespace {

// Columns as RecordColumns gives them: pos, ver, data, then each key and its
// sequence. False when the record does not unpack.
bool FillRow(const Meta& m, sqlite3_stmt* st, size_t keys, StoredRow* r) {
  r->pos = sqlite3_column_int64(st, 0);
  r->ver = sqlite3_column_int64(st, 1);
  const auto* d = static_cast<const uint8_t*>(sqlite3_column_blob(st, 2));
  std::span<const uint8_t> rec;
  if (!UnpackRecord(m, d, size_t(sqlite3_column_bytes(st, 2)), &r->data, &rec)) return false;
  if (rec.data() != r->data.data()) r->data.assign(rec.begin(), rec.end());
  r->keys.resize(keys);
  r->seqs.resize(keys);
  for (size_t i = 0; i < keys; ++i) {
    const int c = 3 + 2 * int(i);
    const auto* k = static_cast<const uint8_t*>(sqlite3_column_blob(st, c));
    r->keys[i].assign(k, k + sqlite3_column_bytes(st, c));
    r->seqs[i] = sqlite3_column_int64(st, c + 1);
  }
  r->keysWhole = true;
  r->keyPath = -1;
  return true;
}

// Rows from a bound along key index path (-1: by position), stepped as far
// as the reader goes.
std::string ReadSql(const File* f, int path, int kind) {
  static const char* const cmp[] = {" > ", " >= ", " < ", " <= "};
  const char* dir = kind < 2 ? "" : " DESC";
  if (path < 0) return "SELECT pos, ver, data FROM " + f->table + " WHERE pos" + cmp[kind] + "?2 ORDER BY pos" + dir;
  const KeyDef& k = f->meta.keys[path];
  const std::string kc = "k" + std::to_string(k.col), sc = "s" + std::to_string(k.col);
  // Only the walked key: a walked key's index holds the rest of the row.
  std::string sql = "SELECT pos, ver, data, " + kc + ", " + sc + " FROM " + f->table + " WHERE ";
  if (k.duplicates) return sql + "(" + kc + ", " + sc + ")" + cmp[kind] + "(?1, ?2) ORDER BY " + kc + dir + ", " + sc + dir;
  return sql + kc + cmp[kind] + "?1 ORDER BY " + kc + dir;
}

class SqliteTable;

// A read batch is the read statement itself, stepped row by row inside the
// folder's read snapshot; the rows are the statement's own columns.
class SqliteBatch final : public Batch {
 public:
  SqliteBatch(SqliteTable* t, Folder* fo) : t_(t), fo_(fo) {}
  ~SqliteBatch() override { End(); }
  SqliteBatch(const SqliteBatch&) = delete;
  SqliteBatch& operator=(const SqliteBatch&) = delete;

  const SqliteTable* table() const { return t_; }
  // Steps st, bound already, from here on.
  void Start(size_t slot, uint64_t gen, sqlite3_stmt* st, const Meta* meta, int path) {
    const size_t keys = meta->keys.size();
    meta_ = meta;
    slot_ = slot;
    path_ = path;
    gen_ = gen;
    st_ = st;
    resets_ = fo_->batchResets;
    keys_.assign(keys, {});
    seqs_.assign(keys, 0);
    done_ = exhausted_ = false;
    failure_ = 0;
  }
  // The statement goes back to the table.
  void End();
  bool Stop() override {
    End();
    return true;
  }
  // Binds a copy of key k that stays put while st is stepped.
  void Bind(sqlite3_stmt* st, const uint8_t* k, int klen) {
    bound_.assign(k, k + (k ? klen : 0));
    bound_.push_back(0);  // never empty: an empty blob binds, not a null
    sqlite3_bind_blob(st, 1, bound_.data(), k ? klen : 0, SQLITE_STATIC);
  }

  bool Next(RowRef* row) override {
    // Reset under it (a write of this process, the snapshot's end): the
    // reader reads again from its current record.
    if (done_ || fo_->batchResets != resets_) return false;
    int rc = sqlite3_step(st_);
    if (rc != SQLITE_ROW) {
      done_ = true;
      exhausted_ = rc == SQLITE_DONE;
      failure_ = exhausted_ ? 0 : MapSqlite(rc);
      return false;
    }
    row->pos = sqlite3_column_int64(st_, 0);
    row->ver = sqlite3_column_int64(st_, 1);
    const std::span<const uint8_t> stored = Blob(2);
    if (!UnpackRecord(*meta_, stored.data(), stored.size(), &rec_, &row->data)) {
      done_ = true;
      failure_ = kFileDamaged;
      return false;
    }
    if (path_ >= 0) {
      keys_[size_t(path_)] = Blob(3);
      seqs_[size_t(path_)] = sqlite3_column_int64(st_, 4);
    }
    row->keys = keys_;
    row->seqs = seqs_;
    row->keysWhole = false;
    row->keyPath = path_;
    return true;
  }
  bool Exhausted() const override { return exhausted_; }
  int16_t Failure() const override { return failure_; }

 private:
  std::span<const uint8_t> Blob(int col) const {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, col));
    return {p, size_t(sqlite3_column_bytes(st_, col))};
  }

  SqliteTable* t_;
  Folder* fo_;
  const Meta* meta_ = nullptr;
  std::vector<uint8_t> rec_;  // the current record, unpacked
  std::vector<uint8_t> bound_;  // the key the statement was bound to
  size_t slot_ = 0;
  int path_ = -1;
  uint64_t gen_ = 0;
  sqlite3_stmt* st_ = nullptr;
  uint64_t resets_ = 0;
  std::vector<std::span<const uint8_t>> keys_;
  std::vector<int64_t> seqs_;
  bool done_ = false, exhausted_ = false;
  int16_t failure_ = 0;
};

class SqliteTable : public Table {
 public:
  explicit SqliteTable(File* f) : f_(f), meta_(f->meta), metaGen_(f->metaGen) {
    ++f_->opens;
    f_->pendingClose = false;
  }

  ~SqliteTable() override {
    File* f = f_;
    if (--f->opens > 0) return;
    if (f->fo->txn == Txn::User) {
      f->pendingClose = true;  // closed when the transaction ends
      return;
    }
    EndRead(f->fo);
    CloseFile(f);
  }

  File* file() const { return f_; }
  // As last taken: the folder database reads a file's keys again when
  // another connection changed them and after every rollback, while the
  // layer above holds on to them across calls.
  const Meta& meta() const override { return meta_; }
  int16_t ReloadKeys(bool* changed) override {
    *changed = false;
    int16_t s = Snapshot(false);
    if (s != kOk || metaGen_ == f_->metaGen) return s;
    meta_ = f_->meta;
    metaGen_ = f_->metaGen;
    *changed = true;
    return kOk;
  }
  // The layer above takes the keys as they now stand (ReloadKeys) after either.
  int16_t AddKey(const KeyDef& key, const uint8_t* acs, int* number) override {
    NoteChange(f_);
    return AddStoredKey(f_, key, acs, number);
  }
  int16_t DropKey(int number) override {
    NoteChange(f_);
    return DropStoredKey(f_, number);
  }
  const std::string& name() const override { return f_->name; }

  // An earlier batch of this table in *out is taken up again.
  int16_t Read(const ReadBound& b, int, std::unique_ptr<Batch>* out) override {
    auto* batch = dynamic_cast<SqliteBatch*>(out->get());
    if (batch && batch->table() == this) {
      batch->End();
    } else {
      out->reset();
      batch = nullptr;
    }
    int16_t s = Snapshot();
    const size_t slot = size_t(b.path + 1) * 4 + size_t(b.kind);
    sqlite3_stmt* st = nullptr;
    if (s == kOk) s = TakeStatement(b.path, b.kind, slot, &st);
    if (s != kOk) {
      out->reset();
      return s;
    }
    Folder* fo = f_->fo;
    if (batch == nullptr) {
      auto made = std::make_unique<SqliteBatch>(this, fo);
      batch = made.get();
      *out = std::move(made);
    }
    // The bound key lives in the batch until its statement is reset.
    if (b.path >= 0) batch->Bind(st, b.k, b.klen);
    sqlite3_bind_int64(st, 2, b.s);
    fo->batchReads.push_back(st);
    batch->Start(slot, f_->readsGen, st, &f_->meta, b.path);
    return kOk;
  }

  // A batch's statement back, reset unless the folder reset it already.
  void GiveBack(size_t slot, uint64_t gen, sqlite3_stmt* st, bool pending) {
    if (pending) {
      sqlite3_reset(st);
      auto& r = f_->fo->batchReads;
      auto it = std::find(r.begin(), r.end(), st);
      if (it != r.end()) r.erase(it);
    }
    if (gen == f_->readsGen && f_->readsGen == f_->metaGen && slot < f_->reads.size()) {
      f_->reads[slot].push_back(st);
    } else {
      sqlite3_finalize(st);
    }
  }

  int16_t ReadAt(int64_t pos, StoredRow* out) override {
    int16_t s = Snapshot();
    return s == kOk ? FetchInto(pos, out) : s;
  }

  int16_t LockAndReadAt(int64_t pos, bool wait, StoredRow* out) override {
    int16_t s = AcquireRecordLock(f_, pos, wait);
    if (s != kOk) return s;
    // What stands under the lock, not what an older snapshot shows.
    if (f_->fo->txn == Txn::Read && !SnapshotIsNewest(f_->fo)) EndRead(f_->fo);
    return ReadAt(pos, out);
  }

  bool LockAsRead(int64_t pos, bool wait, int16_t* st) override {
    Folder* fo = f_->fo;
    if (fo->txn == Txn::Read) {
      // A snapshot nobody committed after shows what stands under the lock,
      // unless a commit comes in while the lock is taken.
      if (!SnapshotIsNewest(fo)) return false;
      *st = AcquireRecordLock(f_, pos, wait);
      if (*st != kOk || SnapshotIsNewest(fo)) return true;
      ReleaseRecordLock(f_, pos);
      return false;
    }
    if (fo->txn != Txn::Write && fo->txn != Txn::User) return false;
    *st = AcquireRecordLock(f_, pos, wait);
    return true;
  }

  int16_t Insert(const std::vector<uint8_t>& rec, const std::vector<std::vector<uint8_t>>& keys,
                 const InsertFill* fill, int64_t* pos) override {
    Folder* fo = f_->fo;
    int16_t st = BeginWrite(fo);
    if (st != kOk) return st;
    if (metaGen_ != f_->metaGen) return Refuse();
    NoteChange(f_);
    if (fill) st = Fill(*fill);
    int64_t p = 0;
    if (st == kOk) st = NextSequence(f_, &p);
    sqlite3_stmt* ins = nullptr;
    if (st == kOk) st = FileStatement(f_, FileSql::Insert, &ins);
    if (st == kOk) {
      const std::vector<uint8_t>& stored = PackRecord(f_->meta, rec, &packed_, fo->packBlanks);
      sqlite3_bind_int64(ins, 1, p);
      sqlite3_bind_blob(ins, 2, stored.data(), int(stored.size()), SQLITE_STATIC);
      for (size_t i = 0; i < keys.size(); ++i) {
        sqlite3_bind_blob(ins, 3 + 2 * int(i), keys[i].data(), int(keys[i].size()), SQLITE_STATIC);
        sqlite3_bind_int64(ins, 4 + 2 * int(i), p);
      }
      st = StepWrite(ins);
    }
    if (st == kOk) {
      Issued(f_, p);
      int64_t& top = fo->issued[f_->table];
      top = std::max(top, p);
      CountWrite(fo);
    }
    int16_t end = EndWrite(fo, st == kOk);
    if (st == kOk) st = end;
    if (st == kOk) *pos = p;
    return st;
  }

  int16_t Update(int64_t pos, int64_t ver, const std::vector<uint8_t>& rec,
                 const std::vector<std::vector<uint8_t>>& keys, const std::vector<bool>& changed, int64_t* newVer,
                 std::vector<int64_t>* seqs) override {
    Folder* fo = f_->fo;
    int16_t st = BeginWrite(fo);
    if (st != kOk) return st;
    if (metaGen_ != f_->metaGen) return Refuse();
    NoteChange(f_);
    std::string mask(keys.size(), '0');
    bool any = false;
    for (size_t i = 0; i < keys.size() && i < changed.size(); ++i) {
      if (changed[i]) mask[i] = '1';
      any = any || changed[i];
    }
    // No key moves: the write itself checks the version, and the row is
    // not read first.
    const bool versioned = !any && !LockedElsewhere(f_, pos);
    std::vector<int64_t> now;
    if (!versioned) st = Probe(pos, ver, &now);
    // A changed key goes to the end of its duplicates: a fresh sequence.
    int64_t seq = 0;
    if (st == kOk && any) {
      st = NextSequence(f_, &seq);
      if (st == kOk) st = KeepSequence(f_, seq);
    }
    sqlite3_stmt* upd = st != kOk ? nullptr : versioned ? VersionedUpdateStatement(f_) : UpdateStatement(f_, mask);
    if (st == kOk && upd == nullptr) st = kIoError;
    if (st == kOk) {
      const std::vector<uint8_t>& stored = PackRecord(f_->meta, rec, &packed_, fo->packBlanks);
      sqlite3_bind_int64(upd, 1, pos);
      sqlite3_bind_blob(upd, 2, stored.data(), int(stored.size()), SQLITE_STATIC);
      if (versioned) sqlite3_bind_int64(upd, 3, ver);
      for (size_t i = 0; i < keys.size(); ++i) {
        if (mask[i] != '1') continue;
        sqlite3_bind_blob(upd, 3 + 2 * int(i), keys[i].data(), int(keys[i].size()), SQLITE_STATIC);
        sqlite3_bind_int64(upd, 4 + 2 * int(i), seq);
        now[i] = seq;
      }
      st = StepWrite(upd);
      // Gone or changed since the caller read it, as the probe would say.
      if (st == kOk && versioned && sqlite3_changes(f_->db) == 0) st = kConflict;
    }
    if (st == kOk) CountWrite(fo);
    int16_t end = EndWrite(fo, st == kOk);
    if (st == kOk) st = end;
    if (st != kOk) return st;
    *newVer = ver + 1;
    *seqs = std::move(now);
    return kOk;
  }

  int16_t Delete(int64_t pos, int64_t ver) override {
    Folder* fo = f_->fo;
    int16_t st = BeginWrite(fo);
    if (st != kOk) return st;
    if (metaGen_ != f_->metaGen) return Refuse();
    NoteChange(f_);
    st = Probe(pos, ver, nullptr);
    // The highest position, deleted, would be handed out again.
    int64_t next = 0;
    if (st == kOk) st = NextSequence(f_, &next);
    sqlite3_stmt* del = nullptr;
    if (st == kOk) st = FileStatement(f_, FileSql::Del, &del);
    if (st == kOk) {
      sqlite3_bind_int64(del, 1, pos);
      st = StepWrite(del);
    }
    if (st == kOk && pos >= next - 1) st = KeepSequence(f_, pos);
    if (st == kOk) CountWrite(fo);
    int16_t end = EndWrite(fo, st == kOk);
    return st == kOk ? end : st;
  }

  int16_t Count(int64_t* n) override {
    int16_t s = Snapshot(false);
    return s == kOk ? CountRecords(f_, n) : s;
  }

  int16_t DistinctCount(int path, int64_t* n) override {
    int16_t s = Snapshot();
    if (s != kOk) return s;
    return Scalar("SELECT count(DISTINCT k" + std::to_string(f_->meta.keys[path].col) + ") FROM " + f_->table +
                      (Damaged(f_) ? " NOT INDEXED" : ""),
                  n);
  }

  int16_t ReadSome(const std::vector<int64_t>& pos, std::vector<StoredRow>* out) override {
    out->clear();
    int16_t s = Snapshot();
    for (size_t i = 0; i < pos.size() && s == kOk; ++i) {
      StoredRow row;
      s = FetchInto(pos[i], &row);
      if (s == kOk) out->push_back(std::move(row));
      if (s == kKeyNotFound) s = kOk;
    }
    return s;
  }

  int16_t ScanBytes(int from, int len, std::vector<std::pair<int64_t, std::vector<uint8_t>>>* out) override {
    out->clear();
    int16_t s = Snapshot(false);
    if (s != kOk) return s;
    sqlite3_stmt* st = nullptr;
    int rc = Prepare(f_->db, "SELECT pos, data FROM " + f_->table, &st);
    std::vector<uint8_t> buf;
    // As substr(data, from, len) reads the record: from counts from 1.
    const size_t skip = size_t(std::max(from, 1) - 1), want = size_t(std::max(len, 0));
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::span<const uint8_t> rec;
      const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
      if (!UnpackRecord(f_->meta, p, size_t(sqlite3_column_bytes(st, 1)), &buf, &rec)) {
        s = kFileDamaged;
        break;
      }
      const size_t at = std::min(skip, rec.size()), n = std::min(want, rec.size() - at);
      out->emplace_back(sqlite3_column_int64(st, 0), std::vector<uint8_t>(rec.begin() + at, rec.begin() + at + n));
      rc = SQLITE_OK;  // stepped again
    }
    sqlite3_finalize(st);
    if (s != kOk) return s;
    return rc == SQLITE_DONE ? kOk : MapSqlite(rc);
  }

 private:
  // Reads see the folder's read snapshot, taken again once it is older than
  // the folder database keeps one. keyed: the read gives or orders by
  // keys, which must then be those the layer above holds.
  int16_t Snapshot(bool keyed = true) {
    MaybeExpire(f_->fo, NowMs());
    int16_t s = BeginRead(f_->fo);
    return s == kOk && keyed && metaGen_ != f_->metaGen ? kKeysChanged : s;
  }

  // A write that met keys the layer above does not hold yet.
  int16_t Refuse() {
    EndWrite(f_->fo, false);
    return kKeysChanged;
  }

  // Inside the write transaction: the greatest keys no other station can
  // pass before it ends.
  int16_t Fill(const InsertFill& fill) {
    std::vector<std::vector<uint8_t>> tops(fill.paths.size());
    for (size_t i = 0; i < fill.paths.size(); ++i) {
      sqlite3_stmt* st = nullptr;
      if (int16_t s = MaxKeyStatement(f_, size_t(fill.paths[i]), &st)) return s;
      int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
        tops[i].assign(p, p + sqlite3_column_bytes(st, 0));
      }
      sqlite3_reset(st);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) return MapSqlite(rc);
    }
    return fill.fill(tops);
  }

  int16_t FetchInto(int64_t pos, StoredRow* out) {
    int16_t s = FetchByPos(f_, pos);
    if (s != kOk) return s;
    const bool whole = FillRow(f_->meta, f_->byPos, f_->meta.keys.size(), out);
    sqlite3_reset(f_->byPos);
    return whole ? kOk : kFileDamaged;
  }

  // Inside the write: kConflict when the record went or changed since
  // version ver was read, kRecordLocked when another process holds its lock.
  // seqs (when asked) receives its keys' sequences.
  int16_t Probe(int64_t pos, int64_t ver, std::vector<int64_t>* seqs) {
    int16_t st = FetchByPos(f_, pos);
    if (st == kKeyNotFound) return kConflict;
    if (st != kOk) return st;
    if (sqlite3_column_int64(f_->byPos, 1) != ver) st = kConflict;
    if (st == kOk && seqs) {
      seqs->resize(f_->meta.keys.size());
      for (size_t i = 0; i < seqs->size(); ++i) (*seqs)[i] = sqlite3_column_int64(f_->byPos, 4 + 2 * int(i));
    }
    sqlite3_reset(f_->byPos);
    // A process that locked the record keeps others' writes off it.
    if (st == kOk && LockedElsewhere(f_, pos)) st = kRecordLocked;
    return st;
  }

  int16_t Scalar(const std::string& sql, int64_t* n) {
    sqlite3_stmt* st = nullptr;
    int rc = Prepare(f_->db, sql, &st);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) *n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return rc == SQLITE_ROW ? kOk : MapSqlite(rc);
  }

  // A prepared read of (path, kind) that no batch holds.
  int16_t TakeStatement(int path, int kind, size_t slot, sqlite3_stmt** out) {
    if (f_->readsGen != f_->metaGen) {
      DropStatements();
      f_->readsGen = f_->metaGen;
    }
    if (slot >= f_->reads.size()) f_->reads.resize(slot + 1);
    std::vector<sqlite3_stmt*>& idle = f_->reads[slot];
    if (!idle.empty()) {
      *out = idle.back();
      idle.pop_back();
      return kOk;
    }
    int rc = Prepare(f_->db, ReadSql(f_, path, kind), out);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(*out);
      *out = nullptr;
      return MapSqlite(rc);
    }
    return kOk;
  }

  void DropStatements() {
    for (std::vector<sqlite3_stmt*>& idle : f_->reads) {
      for (sqlite3_stmt* st : idle) sqlite3_finalize(st);
      idle.clear();
    }
  }

  File* f_;
  Meta meta_;
  uint64_t metaGen_;  // the file's key generation meta_ belongs to
  std::vector<uint8_t> packed_;  // the record a write stores
};

void SqliteBatch::End() {
  if (st_) t_->GiveBack(slot_, gen_, st_, fo_->batchResets == resets_);
  st_ = nullptr;
  done_ = true;
}

File* FileOf(Table* t) { return static_cast<SqliteTable*>(t)->file(); }

class SqliteStore : public Store {
 public:
  explicit SqliteStore(std::string dir) : dir_(std::move(dir)) {}

  int16_t Open(const std::string& name, bool write, std::unique_ptr<Table>* out) override {
    Folder* fo = nullptr;
    int16_t s = FolderFor(dir_, false, &fo);
    if (s == kFileNotFound) return PlainFileNamed(dir_, name) ? kNotRecordManagerFile : kFileNotFound;
    if (s != kOk) return s;
    int64_t id = 0;
    std::string stored;
    File* f = nullptr;
    s = CatalogFind(fo, dir_, name, &id, &stored, &f);
    if (s == kOk && write && fo->dbReadOnly) s = kPermissionDenied;
    if (s == kOk && write && std::find(fo->damaged.begin(), fo->damaged.end(), id) != fo->damaged.end())
      s = kFileDamaged;
    if (s == kOk && f == nullptr) s = OpenFile(fo, id, stored, &f);
    if (s != kOk) {
      ReleaseFolderIfIdle(fo);
      return s;
    }
    *out = std::make_unique<SqliteTable>(f);
    return kOk;
  }

  int16_t Create(const std::string& name, const Meta& meta, bool overwrite) override {
    return CreateLocal(dir_, name, meta, overwrite);
  }
  int16_t Drop(const std::string& name) override { return DropLocal(dir_, name); }
  int16_t Rename(const std::string& from, const std::string& to) override { return RenameLocal(dir_, from, to); }
  int16_t Copy(const std::string& from, const std::string& to, bool overwrite) override {
    return CopyLocal(dir_, from, to, overwrite);
  }

  int16_t Export(const std::string& name, const RowSink& sink, int64_t* top) override {
    LocalFile lf;
    int16_t s = FindLocal(dir_, name, false, &lf);
    if (s == kOk && lf.id == 0) s = kFileNotFound;
    Meta meta;
    int64_t gen = 0;
    if (s == kOk) s = BeginRead(lf.fo);  // one snapshot for the layout and the records
    if (s == kOk) s = LoadMeta(lf.fo->db, lf.id, meta, &gen);
    if (s == kOk) s = ExportLocal(lf, meta, sink, top);
    if (lf.fo) ReleaseFolderIfIdle(lf.fo);
    return s;
  }
  int16_t Import(const std::string& name, const Meta& meta, bool overwrite, const RowSource& source) override {
    return ImportLocal(dir_, name, meta, overwrite, source);
  }

  int16_t Exists(const std::string& name) override { return ExistsLocal(dir_, name); }
  int16_t List(std::vector<std::string>* names) override { return ListLocal(dir_, names); }
  int16_t Size(const std::string& name, int64_t* bytes, int64_t* records) override {
    return SizeLocal(dir_, name, bytes, records);
  }

  // The layer above leaves a local folder's user transaction to the folder
  // database's calls (the first write joins it, savepoints and all, and the
  // transaction's end commits every folder that joined, the product folder
  // first), but for a failure it met first: then every folder goes back.
  int16_t Begin() override { return kOk; }
  int16_t Commit() override { return kOk; }
  int16_t Rollback() override {
    for (Folder* fo : G().folders) {
      if (fo->txn == Txn::User) FinishWrite(fo, false);
    }
    return kOk;
  }
  bool InTransaction() const override { return false; }
  int16_t Savepoint(int) override { return kOk; }
  int16_t SavepointRelease(int) override { return kOk; }
  int16_t SavepointRollback(int) override { return kOk; }

  int16_t LockRecord(Table* t, int64_t pos, bool wait) override { return AcquireRecordLock(FileOf(t), pos, wait); }
  void UnlockRecord(Table* t, int64_t pos) override { ReleaseRecordLock(FileOf(t), pos); }
  int16_t LockOpenMode(Table* t, bool exclusive) override {
    return SetModeLock(FileOf(t), exclusive) ? kOk : kFileLocked;
  }
  void UnlockOpenMode(Table* t) override {
    File* f = FileOf(t);
    f->modeLockOwed = 0;
    if (f->modeLocked && f->fo->lockFd >= 0) OfdLock(f->fo->lockFd, ModeLockOffset(f->id), F_UNLCK);
    f->modeLocked = false;
  }
  // A snapshot nobody committed after already sees every commit so far.
  void EndReads() override {
    Folder* fo = nullptr;
    if (FolderFor(dir_, false, &fo) == kOk && fo->txn == Txn::Read && !SnapshotIsNewest(fo)) EndRead(fo);
  }
  void EndReadsOf(Table* t) override {
    Folder* fo = FileOf(t)->fo;
    if (fo->txn == Txn::Read && !SnapshotIsNewest(fo)) EndRead(fo);
  }
  uint64_t ChangeStamp(Table* t) override { return FileStamp(FileOf(t)); }
  int16_t Verify(const std::string& name) override { return VerifyLocal(dir_, name); }
  uint64_t Epoch() const override { return 0; }
  uint64_t RoundTrips() const override { return 0; }
  std::string LastError() const override { return std::string(); }

 private:
  std::string dir_;
};

}  // namespace

int16_t OpenSqliteStore(const std::string& dir, std::unique_ptr<Store>* out) {
  *out = std::make_unique<SqliteStore>(dir);
  return kOk;
}

}  // namespace nx::detail
