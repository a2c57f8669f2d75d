// The server engine: a company folder's data files as tables of one
// PostgreSQL database. A data file is the table nx."f_<id>" (pos, ver, data,
// and per key k<col>/s<col> under a btree index), its keys and specification a
// row of nx.files. Every value travels as a bound parameter in binary form;
// the only names spliced into SQL are the generated table names of the
// catalogue, quoted. Writers of one company are serialized by one advisory
// lock, so no write can deadlock or fail half way, and no statement is sent
// that can fail in an expected way (ON CONFLICT, guards, polling locks).
#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "link.h"
#include "store.h"

namespace nx::detail {

namespace {

constexpr int kFormat = 1;
constexpr int kLockWaitMs = 3000;  // as the local engine's bound
// A station's session ends a moment after its process does: a refusal
// without waiting is only given once that moment has passed.
constexpr int kSessionEndMs = 100;
constexpr int kMaxRecordLength = 65535;
// A read snapshot is kept as long as the local engine keeps one.
constexpr int64_t kSnapshotHoldMs = 50;
// Statements kept prepared per connection: each file's few shapes for a
// company of a few hundred files; past it, a new shape goes unnamed.
constexpr size_t kMaxPrepared = 4096;

// ---- binary parameters and results ----

std::string Int8(int64_t v) {
  std::string b(8, '\0');
  for (int i = 0; i < 8; ++i) b[i] = char(uint64_t(v) >> (56 - 8 * i));
  return b;
}
std::string Int4(int32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char(uint32_t(v) >> (24 - 8 * i));
  return b;
}
std::string Bytes(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }
std::string Bytes(const std::vector<uint8_t>& v) { return Bytes(v.data(), v.size()); }

int64_t GetInt8(const PGresult* r, int row, int col) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(PQgetvalue(r, row, col));
  if (PQgetlength(r, row, col) == 4) {
    uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return int32_t(v);
  }
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return int64_t(v);
}
bool GetBool(const PGresult* r, int row, int col) {
  return !PQgetisnull(r, row, col) && PQgetlength(r, row, col) == 1 && PQgetvalue(r, row, col)[0] != 0;
}
std::vector<uint8_t> GetBytes(const PGresult* r, int row, int col) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(PQgetvalue(r, row, col));
  return std::vector<uint8_t>(p, p + PQgetlength(r, row, col));
}

// A 32-bit position as the second half of an advisory lock key.
int32_t LockKey(int64_t pos) { return int32_t(uint32_t(pos)); }

// A lock that is free is taken at once, without the waiting function: the
// usual case costs no procedural call (nor, in a new session, the function's
// compilation). OR stops at its first true operand.
std::string RecordLockSql(bool wait) {
  return "SELECT pg_try_advisory_lock($1::int4, $2::int4) OR nx.lock_wait($1::int4, $2::int4, " +
         std::to_string(wait ? kLockWaitMs : kSessionEndMs) + ")";
}
std::string WriteLockSql(int f, int p) {
  const std::string a = "$" + std::to_string(f) + "::int4, $" + std::to_string(p) + "::int4";
  return "pg_try_advisory_xact_lock(" + a + ") OR nx.write_lock(" + a + ", " + std::to_string(kSessionEndMs) + ")";
}

struct Stmt {
  std::string sql;
  std::vector<std::string> params;  // binary; each cast in the SQL text
  // Posted: the answer is a write's (lock had, key free, version) that must
  // have gone through, as its caller was told.
  bool mustWrite = false;
};

struct Results {
  std::vector<PGresult*> r;
  ~Results() { Clear(); }
  // A reused block frees what its last run left.
  void Clear() {
    for (PGresult* x : r) PQclear(x);
    r.clear();
  }
  PGresult* operator[](size_t i) const { return i < r.size() ? r[i] : nullptr; }
};

std::string& LastFailure() {
  static std::string* last = new std::string;
  return *last;
}

int16_t MapSqlState(const char* state) {
  if (state == nullptr) return kIoError;
  std::string s(state);
  if (s == "23505") return kDuplicateKey;
  if (s == "53100") return kDiskFull;
  if (s == "42501") return kPermissionDenied;
  if (s == "55P03") return kFileLocked;
  if (s == "40P01" || s == "40001") return kConflict;
  if (s == "3D000") return kFileNotFound;  // no such database
  return kIoError;                         // class 08 and the rest
}

std::string Quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string Upper(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
  return s;
}

// The generated names of catalogue entry id's table and position sequence.
std::string TableName(int64_t id) { return "nx." + Quoted("f_" + std::to_string(id)); }
std::string SequenceName(int64_t id) { return "nx." + Quoted("f_" + std::to_string(id) + "_pos"); }

class PgStore;

// A page of records as a read of a write transaction found them.
struct Page {
  std::vector<StoredRow> rows;
  bool exhausted = false;
  int asked = 0;  // rows the read asked for
};

std::span<const uint8_t> GetSpan(const PGresult* r, int row, int col) {
  return {reinterpret_cast<const uint8_t*>(PQgetvalue(r, row, col)), size_t(PQgetlength(r, row, col))};
}

// A read batch is the page of rows one statement fetched, in the result as
// libpq received it.
class PgBatch final : public Batch {
 public:
  PgBatch(PGresult* r, size_t keys, bool exhausted)
      : r_(r), rows_(PQntuples(r)), keys_(keys), seqs_(keys), exhausted_(exhausted) {}
  ~PgBatch() override { PQclear(r_); }
  PgBatch(const PgBatch&) = delete;
  PgBatch& operator=(const PgBatch&) = delete;

  bool Next(RowRef* row) override {
    if (next_ >= rows_) return false;
    const int i = next_++;
    row->pos = GetInt8(r_, i, 0);
    row->ver = GetInt8(r_, i, 1);
    row->data = GetSpan(r_, i, 2);
    for (size_t k = 0; k < keys_.size(); ++k) {
      keys_[k] = GetSpan(r_, i, 3 + 2 * int(k));
      seqs_[k] = GetInt8(r_, i, 4 + 2 * int(k));
    }
    row->keys = keys_;
    row->seqs = seqs_;
    return true;
  }
  bool Exhausted() const override { return exhausted_ && next_ >= rows_; }

 private:
  PGresult* r_;
  int rows_, next_ = 0;
  std::vector<std::span<const uint8_t>> keys_;
  std::vector<int64_t> seqs_;
  bool exhausted_;
};

class PgTable final : public Table {
 public:
  PgTable(PgStore* st, int64_t id, std::string name, Meta meta)
      : st_(st), id_(id), name_(std::move(name)), meta_(std::move(meta)) {
    table_ = TableName(id_);
    seq_ = SequenceName(id_);
    cols_ = RecordColumns(meta_);
  }
  const Meta& meta() const override { return meta_; }
  const std::string& name() const override { return name_; }
  int64_t id() const { return id_; }
  int16_t Read(const ReadBound& from, int rowsWanted, std::unique_ptr<Batch>* out) override;
  int16_t ReadAt(int64_t pos, StoredRow* out) override;
  int16_t LockAndReadAt(int64_t pos, bool wait, StoredRow* out) override;
  bool LockAsRead(int64_t pos, bool wait, int16_t* st) override;
  int16_t Insert(const std::vector<uint8_t>& rec, const std::vector<std::vector<uint8_t>>& keys,
                 const InsertFill* fill, int64_t* pos) override;
  int16_t Update(int64_t pos, int64_t ver, const std::vector<uint8_t>& rec,
                 const std::vector<std::vector<uint8_t>>& keys, const std::vector<bool>& changed, int64_t* newVer,
                 std::vector<int64_t>* seqs) override;
  int16_t Delete(int64_t pos, int64_t ver) override;
  int16_t Count(int64_t* n) override;
  int16_t DistinctCount(int path, int64_t* n) override;
  int16_t ReadSome(const std::vector<int64_t>& pos, std::vector<StoredRow>* out) override;
  int16_t ScanBytes(int from, int len, std::vector<std::pair<int64_t, std::vector<uint8_t>>>* out) override;
  int16_t InsertRow(const std::vector<uint8_t>& rec, const std::vector<std::vector<uint8_t>>& keys, bool own,
                    int64_t* pos);
  const std::string& table() const { return table_; }
  const std::string& sequence() const { return seq_; }
  const std::string& columns() const { return cols_; }

 private:
  void Parse(const PGresult* r, int row, StoredRow* out) const {
    out->pos = GetInt8(r, row, 0);
    out->ver = GetInt8(r, row, 1);
    out->data = GetBytes(r, row, 2);
    size_t n = meta_.keys.size();
    out->keys.resize(n);
    out->seqs.resize(n);
    for (size_t i = 0; i < n; ++i) {
      out->keys[i] = GetBytes(r, row, 3 + 2 * int(i));
      out->seqs[i] = GetInt8(r, row, 4 + 2 * int(i));
    }
  }
  std::string K(int path) const { return "k" + std::to_string(meta_.keys[path].col); }
  std::string S(int path) const { return "s" + std::to_string(meta_.keys[path].col); }

  PgStore* st_;
  int64_t id_;
  std::string name_;
  Meta meta_;
  std::string table_, seq_, cols_;
};

class PgStore final : public Store {
 public:
  explicit PgStore(ServerLink link) : link_(std::move(link)) {}
  ~PgStore() override {
    if (conn_) PQfinish(conn_);
  }
  // Forgets the connection without a word to the server: a forked child
  // shares its socket with the parent.
  void Abandon() {
    conn_ = nullptr;
    posted_ = 0;
    postedNames_.clear();
    answers_.clear();
    answered_ = 0;
  }

  int16_t Connect();
  // A file the caller opens is locked in its open mode next: the shared
  // lock is had with the catalogue's answer, and given back with the next
  // trip when no lock of that mode is asked for at once.
  int16_t Open(const std::string& name, bool write, std::unique_ptr<Table>* out) override {
    return OpenTable(name, write, true, out);
  }
  int16_t Create(const std::string& name, const Meta& meta, bool overwrite) override;
  int16_t Drop(const std::string& name) override;
  int16_t Rename(const std::string& from, const std::string& to) override;
  int16_t Copy(const std::string& from, const std::string& to, bool overwrite) override;
  int16_t Export(const std::string& name, const RowSink& sink, int64_t* top) override;
  int16_t Import(const std::string& name, const Meta& meta, bool overwrite, const RowSource& source) override;
  int16_t Exists(const std::string& name) override;
  int16_t List(std::vector<std::string>* names) override;
  int16_t Size(const std::string& name, int64_t* bytes, int64_t* records) override;
  int16_t Begin() override {
    if (want_) return kTransactionActive;
    want_ = true;
    failed_ = kOk;
    return kOk;
  }
  int16_t Commit() override { return Finish(true); }
  int16_t Rollback() override { return Finish(false); }
  bool InTransaction() const override { return want_; }
  int16_t Savepoint(int level) override;
  int16_t SavepointRelease(int level) override;
  int16_t SavepointRollback(int level) override;
  int16_t LockRecord(Table* t, int64_t pos, bool wait) override;
  void UnlockRecord(Table* t, int64_t pos) override;
  int16_t LockOpenMode(Table* t, bool exclusive) override;
  void UnlockOpenMode(Table* t) override;
  int16_t Verify(const std::string& name) override;
  void EndReads() override {
    if (snap_) endSnap_ = true;
  }
  void Idle() override;
  // Nothing is kept to tell a change by; a snapshot kept for reads ends, so
  // that the reads after the stamp see every commit made before it.
  uint64_t ChangeStamp(Table*) override {
    if (snap_) endSnap_ = true;
    return 0;
  }
  int16_t VerifyIn(const std::string& name);
  int16_t InSnapshot(const std::function<int16_t()>& fn);
  uint64_t Epoch() const override { return epoch_; }
  uint64_t RoundTrips() const override { return trips_; }
  std::string LastError() const override { return error_; }

  // How a call stands to the read snapshot. Reads outside a write
  // transaction see one snapshot of every file of the company, taken with
  // the first of them and given up as the local engine gives up its own;
  // anything else ends it first, but for what cannot see data (kKeep).
  enum class Snap { kEnd, kRead, kKeep };
  // Runs the statements in one round trip. write: they change data, so the
  // company's writer lock comes first (and BEGIN, opening a user transaction).
  int16_t Run(std::vector<Stmt> sts, Results* out, bool write, Snap snap = Snap::kEnd);
  // Sends statements whose answers nobody waits for (locks given back, a
  // read snapshot ended): the server does them at once, in order with the
  // rest, and their answers are read before the next trip.
  void Post(const std::vector<Stmt>& given);
  // Reads the answers of what was posted.
  void Drain();
  // A statement of its own, waited for, after what was posted.
  PGresult* Exec(const char* sql) {
    Drain();
    ++trips_;
    return PQexec(conn_, sql);
  }
  int16_t Read(std::vector<Stmt> sts, Results* out) { return Run(std::move(sts), out, false, Snap::kRead); }

 private:
  int16_t Finish(bool commit);
  int16_t Failure(const char* what, const PGresult* r);
  int16_t EnsureSchema();
  // ahead: the file's shared open-mode lock is asked for in the same trip
  // (column 7 says whether it was had).
  int16_t Lookup(const std::string& name, int64_t* id, std::string* stored, Results* keep, const PGresult** row,
                 bool ahead = false);
  int16_t OpenTable(const std::string& name, bool write, bool ahead, std::unique_ptr<Table>* out);
  // Where a new file name goes: *old receives the file it replaces (0: none);
  // 59 when one is there and overwrite is not asked.
  int16_t Target(const std::string& name, bool overwrite, int64_t* old);
  // A write of a whole file: its own transaction with a synced commit, or
  // the user transaction's part.
  int16_t BeginWhole();
  int16_t EndWhole(int16_t s);
  // Removes catalogue entry id in the running transaction; 85 while another
  // station has the file open.
  int16_t DropIn(int64_t id);
  // Makes the catalogue entry and the table of a new file; *id receives it.
  int16_t MakeIn(const std::string& name, const Meta& meta, int64_t* id);

  ServerLink link_;
  PGconn* conn_ = nullptr;
  bool want_ = false;     // a user transaction is running
  bool open_ = false;     // its BEGIN went to the server
  int16_t failed_ = kOk;  // the server took it back: every later call of it fails so
  int savepoints_ = 0;    // asked for before the transaction reached the server
  uint64_t epoch_ = 0;
  uint64_t trips_ = 0;
  std::string error_;
  bool snap_ = false;     // a read snapshot is open on the server
  bool endSnap_ = false;  // it ends before the next read
  int hold_ = 0;          // kept past its time (a whole file read as one)
  int64_t snapStart_ = 0;
  uint64_t snapGen_ = 0;  // snapshots begun on this connection
  int64_t ahead_ = 0;     // the file whose shared open-mode lock Open had ahead (0: none)
  // The catalogue's file names as the snapshot of generation namesGen_ sees
  // them (0: none read).
  std::unordered_set<std::string> names_;
  uint64_t namesGen_ = 0;
  // Whether the next read is served by the snapshot open now.
  bool SnapshotKept() const {
    return snap_ && !endSnap_ && !(want_ && open_) && (hold_ > 0 || NowMs() - snapStart_ <= kSnapshotHoldMs);
  }
  // Statements prepared on this connection, by their text.
  std::unordered_map<std::string, std::string> prepared_;
  uint64_t nextName_ = 0;
  // The name a statement is sent under ("": unnamed); *make: it is prepared
  // with this send, under a name new to the connection.
  std::string NameOf(const std::string& sql, bool* make);
  int posted_ = 0;                        // posted pipelines whose answers are not read yet
  std::vector<std::string> postedNames_;  // texts first prepared by them
  // What each answer still to be read belongs to, in order.
  enum class Answer { kPrepare, kQuery, kWrite, kSync };
  std::vector<Answer> answers_;
  size_t answered_ = 0;
  // Record locks this session holds: (file, position).
  std::unordered_set<std::string> held_;
  // Records written in the write transaction: their locks are its own until it ends.
  std::unordered_set<std::string> written_;
  // Records as the write transaction read or wrote them, by file and
  // position, and by each unique key: while it holds the company's writer
  // lock nobody else commits, so they stay as they are but for its own writes.
  struct Rows {
    std::unordered_map<int64_t, StoredRow> at;
    std::unordered_map<std::string, int64_t> byKey;  // key index, then the encoded key
  };
  std::unordered_map<int64_t, Rows> rows_;
  // A record lock taken with a read by key in the write transaction, ahead
  // of the locked read its caller makes next (as posting locks what it
  // reads): given to that lock without a trip, or given back with the next
  // trip. Files whose last such read was followed by the lock: *lockAfter_.
  int64_t aheadId_ = 0, aheadPos_ = 0;
  int64_t readId_ = 0, readPos_ = 0;  // the last read by key, for the lock that follows
  std::unordered_set<int64_t> lockAfter_;
  // The statement that gives back a lock taken ahead and not asked for.
  bool LetGoAhead(Stmt* st) {
    if (aheadId_ == 0) return false;
    lockAfter_.erase(aheadId_);
    *st = {"SELECT pg_advisory_unlock($1::int4, $2::int4)", {Int4(int32_t(aheadId_)), Int4(LockKey(aheadPos_))}};
    aheadId_ = aheadPos_ = 0;
    return true;
  }
  // Pages of records the write transaction read along a key, by file and
  // statement: the same read again gets the same page until this process
  // writes the file.
  std::unordered_map<int64_t, std::unordered_map<std::string, Page>> pages_;
  void ForgetRows() {
    rows_.clear();
    written_.clear();
    pages_.clear();
  }
  // Records added (removed) per file in the user transaction, by savepoint
  // level: kept here and written with the commit, so that a long
  // transaction does not rewrite one catalogue row at every insert.
  std::vector<std::unordered_map<int64_t, int64_t>> counts_;

 public:
  bool Deferred() const { return want_; }
  // After a write that began its own transaction: nothing of it stays open.
  void EndOwn() {
    Drain();
    if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
      PQclear(Exec("ROLLBACK"));
  }
  void Counted(int64_t id, int64_t d) {
    if (counts_.empty()) counts_.resize(1);
    counts_.back()[id] += d;
  }
  static std::string LockName(int64_t id, int64_t pos) { return std::to_string(id) + ":" + std::to_string(pos); }
  bool Holds(int64_t id, int64_t pos) const {
    const std::string n = LockName(id, pos);
    return held_.count(n) || written_.count(n);
  }
  void Held(int64_t id, int64_t pos) { held_.insert(LockName(id, pos)); }
  // A read by key of the write transaction found the record at pos; *locked:
  // its lock was taken with it.
  void ReadByKey(int64_t id, int64_t pos, bool locked) {
    readId_ = id;
    readPos_ = pos;
    if (!locked) return;
    if (held_.count(LockName(id, pos))) {
      // Had already: the session counts the lock twice, so once goes back.
      Post({{"SELECT pg_advisory_unlock($1::int4, $2::int4)", {Int4(int32_t(id)), Int4(LockKey(pos))}}});
      return;
    }
    aheadId_ = id;
    aheadPos_ = pos;
  }
  bool LocksAfterRead(int64_t id) const { return lockAfter_.count(id) != 0; }
  // A call that needs no trip gives back a lock taken ahead all the same.
  void LetGoUnasked() {
    if (aheadId_ != 0) Post({});
  }
  // A lock asked for: the one taken ahead when it is that record's.
  bool TakeAhead(int64_t id, int64_t pos) {
    if (readId_ == id && readPos_ == pos) lockAfter_.insert(id);
    readId_ = readPos_ = 0;
    if (aheadId_ != id || aheadPos_ != pos) return false;
    aheadId_ = aheadPos_ = 0;
    Held(id, pos);
    return true;
  }
  // Records the transaction reads and writes are kept while it runs
  // (writes by all handles of this process go through here).
  bool Caching() const { return want_ && open_ && failed_ == kOk; }
  const StoredRow* Cached(int64_t id, int64_t pos) const {
    auto t = rows_.find(id);
    if (t == rows_.end()) return nullptr;
    auto r = t->second.at.find(pos);
    return r == t->second.at.end() ? nullptr : &r->second;
  }
  const StoredRow* CachedByKey(int64_t id, int path, const uint8_t* k, size_t n) const {
    auto t = rows_.find(id);
    if (t == rows_.end()) return nullptr;
    auto p = t->second.byKey.find(std::to_string(path) + ":" + std::string(reinterpret_cast<const char*>(k), n));
    return p == t->second.byKey.end() ? nullptr : Cached(id, p->second);
  }
  void Uncache(int64_t id, int64_t pos) {
    auto t = rows_.find(id);
    if (t == rows_.end()) return;
    auto r = t->second.at.find(pos);
    if (r == t->second.at.end()) return;
    for (auto k = t->second.byKey.begin(); k != t->second.byKey.end();)
      k = k->second == pos ? t->second.byKey.erase(k) : std::next(k);
    t->second.at.erase(r);
  }
  void Cache(int64_t id, const Meta& m, StoredRow row) {
    if (!Caching()) return;
    Uncache(id, row.pos);
    Rows& t = rows_[id];
    for (size_t i = 0; i < m.keys.size() && i < row.keys.size(); ++i) {
      if (m.keys[i].duplicates) continue;
      const auto& k = row.keys[i];
      t.byKey[std::to_string(i) + ":" + std::string(reinterpret_cast<const char*>(k.data()), k.size())] = row.pos;
    }
    const int64_t pos = row.pos;
    t.at[pos] = std::move(row);
  }
  void Wrote(int64_t id, int64_t pos) {
    if (want_ && open_) written_.insert(LockName(id, pos));
  }
  // Any write of file id, sent or about to be.
  void Changes(int64_t id) { pages_.erase(id); }
  const Page* PageOf(int64_t id, const std::string& read) const {
    auto f = pages_.find(id);
    if (f == pages_.end()) return nullptr;
    auto p = f->second.find(read);
    return p == f->second.end() ? nullptr : &p->second;
  }
  void KeepPage(int64_t id, std::string read, Page page) {
    if (Caching()) pages_[id][std::move(read)] = std::move(page);
  }

  int64_t Pending(int64_t id) const {
    int64_t n = 0;
    for (const auto& level : counts_) {
      auto it = level.find(id);
      if (it != level.end()) n += it->second;
    }
    return n;
  }

 private:
  // Open-mode locks this session holds per file: shared, exclusive.
  std::unordered_map<int64_t, std::pair<int, int>> modeHolds_;
};

int16_t PgStore::Failure(const char* what, const PGresult* r) {
  const char* msg = r ? PQresultErrorMessage(r) : (conn_ ? PQerrorMessage(conn_) : "");
  error_ = std::string("database server (service ") + link_.service + ", database " + link_.dbname + "): " + what +
           ": " + (msg && *msg ? msg : "no answer");
  while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' ')) error_.pop_back();
  LastFailure() = error_;
  int16_t s = r ? MapSqlState(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : kIoError;
  if (conn_ == nullptr || PQstatus(conn_) == CONNECTION_BAD) s = kIoError;
  return s;
}

int16_t PgStore::Connect() {
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) return kOk;
  if (conn_) {
    PQfinish(conn_);
    conn_ = nullptr;
    ++epoch_;  // every lock of the old session went with it
    modeHolds_.clear();
  }
  ahead_ = 0;
  snap_ = endSnap_ = false;
  prepared_.clear();
  posted_ = 0;
  postedNames_.clear();
  answers_.clear();
  answered_ = 0;
  held_.clear();
  ForgetRows();
  aheadId_ = aheadPos_ = readId_ = readPos_ = 0;
  // Only the service and the database come from the link file, each as its
  // own parameter (never parsed as a connection string). A station whose
  // machine dies loses its locks when the keepalives give up on it. They are
  // TCP's: over a Unix socket the client library ignores them, and needs
  // none, for the station is then on the server's own machine and the kernel
  // ends the session the moment the station's process goes.
  const char* keys[] = {"service", "dbname", "application_name", "keepalives", "keepalives_idle",
                        "keepalives_interval", "keepalives_count", nullptr};
  const char* vals[] = {link_.service.c_str(), link_.dbname.c_str(), "vantrel", "1", "30", "10", "3", nullptr};
  conn_ = PQconnectdbParams(keys, vals, 0);
  ++trips_;
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    int16_t s = Failure("cannot connect", nullptr);
    if (conn_ && std::strstr(PQerrorMessage(conn_), "does not exist")) s = kFileNotFound;
    if (conn_ && std::strstr(PQerrorMessage(conn_), "permission denied")) s = kPermissionDenied;
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    return s;
  }
  PGresult* r = PQexec(conn_, "SET client_min_messages = warning; SET idle_in_transaction_session_timeout = '5min'; "
                       "SET lock_timeout = '5s'");
  ++trips_;
  PQclear(r);
  return kOk;
}

// Whether a statement is kept prepared: those that read or write records
// and the catalogue, made again and again; not transaction control or DDL.
bool Preparable(const std::string& sql) {
  for (const char* head : {"SELECT ", "WITH ", "INSERT ", "UPDATE ", "DELETE "})
    if (sql.compare(0, std::strlen(head), head) == 0) return true;
  return false;
}

std::string PgStore::NameOf(const std::string& sql, bool* make) {
  *make = false;
  if (!Preparable(sql)) return {};
  auto it = prepared_.find(sql);
  if (it != prepared_.end()) return it->second;
  if (prepared_.size() >= kMaxPrepared) return {};
  *make = true;
  return "nx" + std::to_string(++nextName_);
}

void PgStore::Post(const std::vector<Stmt>& given) {
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) return;  // the session's locks went with it
  std::vector<Stmt> sts;
  Stmt back;
  if (LetGoAhead(&back)) sts.push_back(std::move(back));
  sts.insert(sts.end(), given.begin(), given.end());
  if (posted_ == 0 && !PQenterPipelineMode(conn_)) {
    Results r;
    Run(sts, &r, false, Snap::kKeep);
    return;
  }
  bool sent = true;
  for (const Stmt& st : sts) {
    bool make = false;
    const std::string name = NameOf(st.sql, &make);
    std::vector<const char*> v;
    std::vector<int> len, fmt;
    for (const std::string& x : st.params) {
      v.push_back(x.data());
      len.push_back(int(x.size()));
      fmt.push_back(1);
    }
    if (make) {
      // Known as prepared from now on: what follows on the connection comes
      // after the preparation.
      sent = sent && PQsendPrepare(conn_, name.c_str(), st.sql.c_str(), int(v.size()), nullptr);
      prepared_.emplace(st.sql, name);
      postedNames_.push_back(st.sql);
      answers_.push_back(Answer::kPrepare);
    }
    answers_.push_back(st.mustWrite ? Answer::kWrite : Answer::kQuery);
    if (!name.empty()) {
      sent = sent && PQsendQueryPrepared(conn_, name.c_str(), int(v.size()), v.data(), len.data(), fmt.data(), 1);
    } else {
      sent = sent &&
             PQsendQueryParams(conn_, st.sql.c_str(), int(v.size()), nullptr, v.data(), len.data(), fmt.data(), 1);
    }
  }
  sent = sent && PQpipelineSync(conn_);
  answers_.push_back(Answer::kSync);
  ++posted_;
  if (!sent) Drain();
}

void PgStore::Drain() {
  if (posted_ == 0) return;
  int16_t failed = kOk;
  const PGresult* why = nullptr;
  int empty = 0;  // one empty answer ends each statement's; two, the queue
  while (posted_ > 0 && conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) {
    PGresult* r = PQgetResult(conn_);
    if (r == nullptr) {
      if (++empty > 1) break;
      continue;
    }
    empty = 0;
    const Answer a = answered_ < answers_.size() ? answers_[answered_++] : Answer::kQuery;
    ExecStatusType t = PQresultStatus(r);
    if (t == PGRES_PIPELINE_SYNC) {
      --posted_;
    } else if (t != PGRES_COMMAND_OK && t != PGRES_TUPLES_OK) {
      if (failed == kOk && t != PGRES_PIPELINE_ABORTED) {
        failed = Failure("a statement failed", r);
        why = r;
      }
    } else if (a == Answer::kWrite && failed == kOk) {
      // A write sent without waiting was sure to go through; had it not,
      // its transaction fails whole.
      if (!GetBool(r, 0, 0)) failed = kRecordLocked;
      else if (GetBool(r, 0, 1)) failed = kDuplicateKey;
      else if (PQgetisnull(r, 0, 2)) failed = kConflict;
    }
    if (r != why) PQclear(r);
  }
  if (why) PQclear(const_cast<PGresult*>(why));
  if (conn_ != nullptr) PQexitPipelineMode(conn_);
  // A preparation that may have failed is made again when next needed.
  if (failed != kOk || posted_ > 0)
    for (const std::string& text : postedNames_) prepared_.erase(text);
  if (posted_ > 0 && failed == kOk) failed = Failure("no answer", nullptr);
  posted_ = 0;
  postedNames_.clear();
  answers_.clear();
  answered_ = 0;
  if (failed != kOk && want_ && open_) {
    // The server took the transaction back, or will: so does the record manager.
    if (failed_ == kOk) failed_ = failed;
    ForgetRows();
    if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      ++trips_;
      PQclear(PQexec(conn_, "ROLLBACK"));
    }
  }
}

int16_t PgStore::Run(std::vector<Stmt> sts, Results* out, bool write, Snap snap) {
  out->Clear();
  Drain();
  Stmt back;
  const bool letGo = LetGoAhead(&back);
  if (want_ && failed_ != kOk && (write || open_)) {
    if (letGo) Post({back});
    return failed_;
  }
  if (int16_t s = Connect()) {
    if (want_ && open_) failed_ = s;
    return s;
  }
  if (snap_ && PQtransactionStatus(conn_) != PQTRANS_INTRANS) snap_ = endSnap_ = false;
  std::vector<Stmt> pre;
  if (letGo) pre.push_back(std::move(back));
  if (ahead_ != 0) {
    pre.push_back({"SELECT pg_advisory_unlock_shared($1::int4, 0)", {Int4(int32_t(ahead_))}});
    ahead_ = 0;
  }
  // Inside a write transaction reads see it, and nobody else commits
  // meanwhile (the writer lock): no snapshot of their own. So inside a
  // transaction of a call's own (a whole file written).
  const bool inWrite = (want_ && open_) || (!snap_ && PQtransactionStatus(conn_) != PQTRANS_IDLE);
  if (snap_ && !inWrite) {
    bool expired = hold_ == 0 && NowMs() - snapStart_ > kSnapshotHoldMs;
    if (write || snap == Snap::kEnd || (snap == Snap::kRead && (endSnap_ || expired))) {
      pre.push_back({"COMMIT", {}});
      snap_ = endSnap_ = false;
    }
  }
  if (snap == Snap::kRead && !inWrite && !snap_) {
    // A snapshot may be kept a while without a call (a peer waits on a
    // screen): the server must not end the session, and its locks, for it.
    pre.push_back({"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}});
    pre.push_back({"SET LOCAL idle_in_transaction_session_timeout = 0", {}});
    snap_ = true;
    ++snapGen_;
    snapStart_ = NowMs();
  }
  const size_t ends = pre.size();  // what a failure at the start may leave
  if (write) {
    if (want_ && !open_) {
      pre.push_back({"BEGIN", {}});
      pre.push_back({"SELECT pg_advisory_xact_lock(0, 0)", {}});
      for (int i = 1; i <= savepoints_; ++i) pre.push_back({"SAVEPOINT nx_sp" + std::to_string(i), {}});
    } else if (!want_) {
      pre.push_back({"SELECT pg_advisory_xact_lock(0, 0)", {}});  // the pipeline is one implicit transaction
    }
  }
  const size_t lead = pre.size();
  sts.insert(sts.begin(), pre.begin(), pre.end());
  ++trips_;
  // Each statement's name when it is prepared already or is prepared in
  // this trip (made[i]); empty: sent unnamed.
  std::vector<std::string> names(sts.size());
  std::vector<bool> made(sts.size(), false);
  size_t sends = sts.size();
  for (size_t i = 0; i < sts.size(); ++i) {
    bool again = false;  // the same text twice in one trip: prepared once
    for (size_t j = 0; j < i && !again; ++j) {
      again = made[j] && sts[j].sql == sts[i].sql;
      if (again) names[i] = names[j];
    }
    if (again) continue;
    bool make = false;
    names[i] = NameOf(sts[i].sql, &make);
    made[i] = make;
    if (make) ++sends;
  }
  int16_t s = kOk;
  std::vector<PGresult*> res;
  std::vector<std::pair<std::string, std::string>> madeNow;  // text, name: prepared by the server
  auto send = [&](size_t i) {
    const Stmt& st = sts[i];
    std::vector<const char*> v;
    std::vector<int> len, fmt;
    for (const std::string& p : st.params) {
      v.push_back(p.data());
      len.push_back(int(p.size()));
      fmt.push_back(1);
    }
    if (made[i] && !PQsendPrepare(conn_, names[i].c_str(), st.sql.c_str(), int(v.size()), nullptr)) return 0;
    if (!names[i].empty())
      return PQsendQueryPrepared(conn_, names[i].c_str(), int(v.size()), v.data(), len.data(), fmt.data(), 1);
    return PQsendQueryParams(conn_, st.sql.c_str(), int(v.size()), nullptr, v.data(), len.data(), fmt.data(), 1);
  };
  // The first result of one query; the rest of it is dropped.
  auto take = [&]() -> PGresult* {
    PGresult* first = nullptr;
    while (PGresult* r = PQgetResult(conn_)) {
      if (first == nullptr) {
        first = r;
      } else {
        PQclear(r);
      }
    }
    return first;
  };
  if (sends == 1) {
    if (send(0)) {
      while (PGresult* r = PQgetResult(conn_)) res.push_back(r);
    }
  } else if (PQenterPipelineMode(conn_)) {
    bool sent = true;
    for (size_t i = 0; i < sts.size(); ++i) sent = sent && send(i);
    sent = sent && PQpipelineSync(conn_);
    if (sent) {
      for (size_t i = 0; i < sts.size(); ++i) {
        if (made[i]) {
          PGresult* p = take();
          if (p == nullptr) break;
          if (PQresultStatus(p) == PGRES_COMMAND_OK) madeNow.emplace_back(sts[i].sql, names[i]);
          PQclear(p);
        }
        PGresult* first = take();
        if (first == nullptr) break;
        res.push_back(first);
      }
      // The end of the pipeline.
      while (PGresult* r = PQgetResult(conn_)) {
        bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync) break;
      }
    }
    PQexitPipelineMode(conn_);
  }
  for (auto& [text, name] : madeNow) prepared_.emplace(std::move(text), std::move(name));
  const PGresult* bad = nullptr;
  for (PGresult* r : res) {
    ExecStatusType t = PQresultStatus(r);
    if (t != PGRES_TUPLES_OK && t != PGRES_COMMAND_OK) {
      bad = r;
      break;
    }
  }
  // The snapshot is gone with any end of the server's transaction.
  auto settle = [&] {
    if (snap_ && (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK ||
                  PQtransactionStatus(conn_) != PQTRANS_INTRANS))
      snap_ = endSnap_ = false;
  };
  if (bad != nullptr || res.size() != sts.size()) {
    s = Failure("a statement failed", bad);
    size_t at = bad ? size_t(std::find(res.begin(), res.end(), bad) - res.begin()) : res.size();
    for (PGresult* r : res) PQclear(r);
    res.clear();
    // Refused at the start of a transaction (the writer lock not had in
    // time): nothing of it was done, and the caller may try again.
    bool atStart = want_ && !open_ && at >= ends && at < lead && conn_ && PQstatus(conn_) == CONNECTION_OK;
    if (atStart) {
      if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        PQclear(Exec("ROLLBACK"));
      }
      settle();
      return s;
    }
    if (want_ && (open_ || write)) {
      // The server takes back the whole transaction on any error; so does
      // the record manager: nothing of it is kept, and it says so at its end.
      failed_ = s;
      ForgetRows();
      if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        PQclear(Exec("ROLLBACK"));
      }
    } else if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
      PQclear(Exec("ROLLBACK"));
    }
    settle();
    return s;
  }
  settle();
  if (write && want_) open_ = true;
  for (size_t i = 0; i < res.size(); ++i) {
    if (i < lead) {
      PQclear(res[i]);
    } else {
      out->r.push_back(res[i]);
    }
  }
  return kOk;
}

void PgStore::Idle() {
  // Nobody waits on a snapshot while the program waits for a key: it ends
  // now, not when the server's patience does; nor on a lock had ahead.
  if ((!snap_ && ahead_ == 0 && aheadId_ == 0) || conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) return;
  std::vector<Stmt> sts;
  if (ahead_ != 0) sts.push_back({"SELECT pg_advisory_unlock_shared($1::int4, 0)", {Int4(int32_t(ahead_))}});
  if (snap_) sts.push_back({"COMMIT", {}});
  Post(sts);
  ahead_ = 0;
  snap_ = endSnap_ = false;
}

int16_t PgStore::Finish(bool commit) {
  if (!want_) return kNoTransaction;
  Drain();
  int16_t s = failed_;
  if (open_ && s == kOk) {
    // The record counts the transaction changed, with its commit.
    std::vector<Stmt> sts;
    if (commit) {
      std::unordered_map<int64_t, int64_t> total;
      for (const auto& level : counts_)
        for (const auto& [id, d] : level) total[id] += d;
      for (const auto& [id, d] : total) {
        if (d != 0) sts.push_back({"UPDATE nx.files SET nrec = nrec + $1::int8 WHERE id = $2::int8", {Int8(d), Int8(id)}});
      }
    }
    sts.push_back({commit ? "COMMIT" : "ROLLBACK", {}});
    Results r;
    s = Run(sts, &r, false);
  } else if (open_ && conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    PQclear(Exec("ROLLBACK"));
  }
  if (aheadId_ != 0) Post({});
  want_ = open_ = false;
  failed_ = kOk;
  savepoints_ = 0;
  counts_.clear();
  ForgetRows();
  return commit ? s : kOk;
}

int16_t PgStore::Savepoint(int level) {
  if (!want_) return kNoTransaction;
  counts_.resize(size_t(level) + 1);
  if (!open_) {
    savepoints_ = level;
    return kOk;
  }
  Results r;
  return Run({{"SAVEPOINT nx_sp" + std::to_string(level), {}}}, &r, false);
}

int16_t PgStore::SavepointRelease(int level) {
  if (int(counts_.size()) > level && level > 0) {
    for (const auto& [id, d] : counts_[level]) counts_[level - 1][id] += d;
    counts_.resize(size_t(level));
  }
  if (!open_) {
    savepoints_ = level - 1;
    return kOk;
  }
  Results r;
  return Run({{"RELEASE SAVEPOINT nx_sp" + std::to_string(level), {}}}, &r, false);
}

int16_t PgStore::SavepointRollback(int level) {
  if (int(counts_.size()) > level && level > 0) counts_.resize(size_t(level));
  ForgetRows();
  if (!open_) {
    savepoints_ = level - 1;
    return kOk;
  }
  Results r;
  std::string n = "nx_sp" + std::to_string(level);
  return Run({{"ROLLBACK TO SAVEPOINT " + n, {}}, {"RELEASE SAVEPOINT " + n, {}}}, &r, false);
}

int16_t PgStore::LockRecord(Table* t, int64_t pos, bool wait) {
  auto* pt = static_cast<PgTable*>(t);
  if (TakeAhead(pt->id(), pos)) return kOk;
  Results r;
  int16_t s = Run({{RecordLockSql(wait), {Int4(int32_t(pt->id())), Int4(LockKey(pos))}}}, &r, false);
  if (s != kOk) return s;
  if (!GetBool(r[0], 0, 0)) return kRecordLocked;
  Held(pt->id(), pos);
  return kOk;
}

void PgStore::UnlockRecord(Table* t, int64_t pos) {
  auto* pt = static_cast<PgTable*>(t);
  held_.erase(LockName(pt->id(), pos));
  Post({{"SELECT pg_advisory_unlock($1::int4, $2::int4)", {Int4(int32_t(pt->id())), Int4(LockKey(pos))}}});
}

int16_t PgStore::LockOpenMode(Table* t, bool exclusive) {
  auto* pt = static_cast<PgTable*>(t);
  if (!exclusive && ahead_ == pt->id()) {
    // Had after the snapshot began: reads from now on see what was
    // committed before it, as after a lock of a trip of its own.
    ahead_ = 0;
    if (snap_) endSnap_ = true;
    ++modeHolds_[pt->id()].first;
    return kOk;
  }
  Results r;
  // Position 0 names no record: it is the file's open-mode lock. An
  // exclusive open takes it over the shared one this process may hold.
  int16_t s = Run({{"SELECT CASE WHEN $2::bool THEN pg_try_advisory_lock($1::int4, 0) ELSE "
                    "pg_try_advisory_lock_shared($1::int4, 0) END OR nx.mode_lock($1::int4, $2::bool, " +
                        std::to_string(kSessionEndMs) + ")",
                    {Int4(int32_t(pt->id())), std::string(1, exclusive ? '\1' : '\0')}}},
                  &r, false);
  if (s != kOk) return s;
  if (!GetBool(r[0], 0, 0)) return kFileLocked;
  auto& holds = modeHolds_[pt->id()];
  ++(exclusive ? holds.second : holds.first);
  return kOk;
}

void PgStore::UnlockOpenMode(Table* t) {
  auto* pt = static_cast<PgTable*>(t);
  auto it = modeHolds_.find(pt->id());
  if (it == modeHolds_.end()) return;
  auto [shared, exclusive] = it->second;
  modeHolds_.erase(it);
  // Every hold of this session on the file, shared and exclusive.
  Post({{"SELECT count(pg_advisory_unlock_shared($1::int4, 0)) FROM generate_series(1, $2::int4)",
         {Int4(int32_t(pt->id())), Int4(shared)}},
        {"SELECT count(pg_advisory_unlock($1::int4, 0)) FROM generate_series(1, $2::int4)",
         {Int4(int32_t(pt->id())), Int4(exclusive)}}});
}

// The record table of catalogue entry id with its key indexes.
std::vector<Stmt> TableDdl(int64_t id, const Meta& meta) {
  std::string t = TableName(id);
  std::string seq = Quoted("f_" + std::to_string(id) + "_pos");
  std::string sql = "CREATE TABLE " + t + "(pos bigint GENERATED BY DEFAULT AS IDENTITY (SEQUENCE NAME nx." + seq +
                    " MINVALUE 1 MAXVALUE 4294967295 NO CYCLE) PRIMARY KEY, ver bigint NOT NULL, data bytea NOT NULL";
  for (const KeyDef& k : meta.keys) {
    std::string c = std::to_string(k.col);
    sql += ", k" + c + " bytea NOT NULL, s" + c + " bigint NOT NULL";
  }
  sql += ") WITH (fillfactor = 90)";
  std::vector<Stmt> ddl{{sql, {}}};
  for (const KeyDef& k : meta.keys) {
    std::string c = std::to_string(k.col);
    std::string ix = Quoted("f_" + std::to_string(id) + "_k" + c);
    ddl.push_back({k.duplicates ? "CREATE INDEX " + ix + " ON " + t + " (k" + c + ", s" + c + ")"
                                : "CREATE UNIQUE INDEX " + ix + " ON " + t + " (k" + c + ")",
                   {}});
  }
  return ddl;
}

constexpr char kSchemaSql[] =
    "CREATE SCHEMA nx;"
    "CREATE TABLE nx.format(version int NOT NULL);"
    "CREATE TABLE nx.files(id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text COLLATE \"C\" NOT NULL,"
    " uname text COLLATE \"C\" NOT NULL UNIQUE, spec bytea NOT NULL, keys bytea NOT NULL, acs bytea,"
    " nextcol int NOT NULL, nrec bigint NOT NULL DEFAULT 0);"
    "CREATE FUNCTION nx.lock_wait(f int, p int, ms int) RETURNS boolean LANGUAGE plpgsql AS $$"
    " DECLARE deadline timestamptz := clock_timestamp() + ms * interval '1 ms';"
    " BEGIN LOOP"
    "  IF pg_try_advisory_lock(f, p) THEN RETURN true; END IF;"
    "  IF clock_timestamp() >= deadline THEN RETURN false; END IF;"
    "  PERFORM pg_sleep(0.01);"
    " END LOOP; END $$;"
    "CREATE FUNCTION nx.mode_lock(f int, exclusive boolean, ms int) RETURNS boolean LANGUAGE plpgsql AS $$"
    " DECLARE deadline timestamptz := clock_timestamp() + ms * interval '1 ms';"
    " BEGIN LOOP"
    "  IF exclusive AND pg_try_advisory_lock(f, 0) THEN RETURN true; END IF;"
    "  IF NOT exclusive AND pg_try_advisory_lock_shared(f, 0) THEN RETURN true; END IF;"
    "  IF clock_timestamp() >= deadline THEN RETURN false; END IF;"
    "  PERFORM pg_sleep(0.01);"
    " END LOOP; END $$;"
    "CREATE FUNCTION nx.refuse() RETURNS int LANGUAGE plpgsql AS $$"
    " BEGIN RAISE EXCEPTION 'the file is open at another station' USING ERRCODE = '55P03'; END $$;"
    "CREATE FUNCTION nx.write_lock(f int, p int, ms int) RETURNS boolean LANGUAGE plpgsql AS $$"
    " DECLARE deadline timestamptz := clock_timestamp() + ms * interval '1 ms';"
    " BEGIN LOOP"
    "  IF pg_try_advisory_xact_lock(f, p) THEN RETURN true; END IF;"
    "  IF clock_timestamp() >= deadline THEN RETURN false; END IF;"
    "  PERFORM pg_sleep(0.01);"
    " END LOOP; END $$;"
    "CREATE FUNCTION nx.drop_lock(f int, ms int) RETURNS boolean LANGUAGE plpgsql AS $$"
    " DECLARE deadline timestamptz := clock_timestamp() + ms * interval '1 ms';"
    " BEGIN LOOP"
    "  IF pg_try_advisory_xact_lock(f, 0) THEN RETURN true; END IF;"
    "  IF clock_timestamp() >= deadline THEN RETURN false; END IF;"
    "  PERFORM pg_sleep(0.01);"
    " END LOOP; END $$;";

// The company's catalogue: made by the first create in an empty database.
int16_t PgStore::EnsureSchema() {
  Results r;
  int16_t s = Run({{"SELECT to_regclass('nx.files') IS NOT NULL, (SELECT count(*) FROM pg_class c JOIN pg_namespace n "
                    "ON n.oid = c.relnamespace WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', "
                    "'pg_toast'))",
                    {}}},
                  &r, false);
  if (s != kOk) return s;
  if (GetBool(r[0], 0, 0)) return kOk;
  if (GetInt8(r[0], 0, 1) != 0) return kNotRecordManagerFile;  // another program's database
  // The catalogue is made in a transaction of its own: before the user's
  // has sent anything (a company's files made together), not in the middle.
  if (want_ && open_) return kTransactionActive;
  std::string sql = std::string("BEGIN; SELECT pg_advisory_xact_lock(0, 0); ") +
                    "DO $do$ BEGIN IF to_regclass('nx.files') IS NULL THEN EXECUTE $s$" + kSchemaSql +
                    "$s$; INSERT INTO nx.format VALUES (" + std::to_string(kFormat) + "); END IF; END $do$; COMMIT";
  PGresult* x = Exec(sql.c_str());
  bool ok = PQresultStatus(x) == PGRES_COMMAND_OK;
  if (!ok) s = Failure("cannot make the catalogue", x);
  PQclear(x);
  if (!ok && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
    PQclear(Exec("ROLLBACK"));
  return ok ? kOk : s;
}

int16_t PgStore::Lookup(const std::string& name, int64_t* id, std::string* stored, Results* keep,
                        const PGresult** row, bool ahead) {
  *id = 0;
  int16_t s = Run({{std::string("SELECT id, name, spec, keys, acs, nextcol, coalesce((SELECT has_table_privilege(t, "
                                "'INSERT') AND has_table_privilege(t, 'UPDATE') AND has_table_privilege(t, 'DELETE') "
                                "FROM to_regclass(format('nx.%I', 'f_' || id)) t), false)") +
                        (ahead ? ", pg_try_advisory_lock_shared(id::int4, 0)" : "") +
                        " FROM nx.files WHERE uname = $1::text",
                    {Upper(name)}}},
                  keep, false, Snap::kRead);
  if (s == kOk && PQresultStatus((*keep)[0]) == PGRES_TUPLES_OK && PQntuples((*keep)[0]) == 1) {
    *id = GetInt8((*keep)[0], 0, 0);
    if (ahead && GetBool((*keep)[0], 0, 7)) ahead_ = *id;
    if (stored) *stored = PQgetvalue((*keep)[0], 0, 1);
    if (row) *row = (*keep)[0];
  }
  if (s == kIoError) {
    // A database without the catalogue is not a company's.
    Results chk;
    if (conn_ && PQstatus(conn_) == CONNECTION_OK &&
        Read({{"SELECT to_regclass('nx.files') IS NOT NULL", {}}}, &chk) == kOk && !GetBool(chk[0], 0, 0))
      return kFileNotFound;
  }
  return s;
}

int16_t PgStore::OpenTable(const std::string& name, bool write, bool ahead, std::unique_ptr<Table>* out) {
  int64_t id = 0;
  std::string stored;
  Results r;
  const PGresult* row = nullptr;
  int16_t s = Lookup(name, &id, &stored, &r, &row, ahead);
  if (s != kOk) return s;
  if (id == 0) return kFileNotFound;
  // A role that may only read the company's files.
  if (write && !GetBool(row, 0, 6)) return kPermissionDenied;
  Meta m;
  bool ok = PQgetlength(row, 0, 2) == int(sizeof(NxFileSpec));
  if (ok) std::memcpy(&m.spec, PQgetvalue(row, 0, 2), sizeof(NxFileSpec));
  ok = ok && DeserializeKeys(reinterpret_cast<const uint8_t*>(PQgetvalue(row, 0, 3)), PQgetlength(row, 0, 3), m.keys);
  if (!PQgetisnull(row, 0, 4) && PQgetlength(row, 0, 4) == kCollatingSequenceSize) {
    const uint8_t* a = reinterpret_cast<const uint8_t*>(PQgetvalue(row, 0, 4));
    m.acs.assign(a, a + kCollatingSequenceSize);
  }
  m.nextCol = int(GetInt8(row, 0, 5));
  if (!ok || m.spec.recordLength < 4) return kNotRecordManagerFile;
  *out = std::make_unique<PgTable>(this, id, stored, std::move(m));
  return kOk;
}

int16_t PgStore::Target(const std::string& name, bool overwrite, int64_t* old) {
  int16_t s = EnsureSchema();
  Results r;
  if (s == kOk) s = Lookup(name, old, nullptr, &r, nullptr);
  if (s != kOk) return s;
  return *old != 0 && !overwrite ? kFileExists : kOk;
}

int16_t PgStore::Create(const std::string& name, const Meta& meta, bool overwrite) {
  int64_t old = 0;
  Results r;
  int16_t s = Target(name, overwrite, &old);
  if (s != kOk) return s;
  if (old != 0) {
    s = Drop(name);  // refused while the old file is open anywhere
    if (s != kOk) return s;
  }
  bool own = !want_;
  if (own && (s = Run({{"BEGIN", {}}, {"SELECT pg_advisory_xact_lock(0, 0)", {}}}, &r, false)) != kOk) return s;
  int64_t id = 0;
  s = MakeIn(name, meta, &id);
  if (own && s == kOk) s = Run({{"COMMIT", {}}}, &r, false);
  if (s != kOk && own && conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
    PQclear(Exec("ROLLBACK"));
  return s;
}

int16_t PgStore::MakeIn(const std::string& name, const Meta& meta, int64_t* id) {
  std::vector<uint8_t> keys = SerializeKeys(meta.keys);
  Results r;
  // Another station may have made the name since it was looked up: that is
  // the name taken, as the lookup would have said, and leaves a caller's
  // transaction running.
  int16_t s = Run({{"INSERT INTO nx.files(name, uname, spec, keys, acs, nextcol) VALUES ($1::text, $2::text, "
                    "$3::bytea, $4::bytea, NULLIF($5::bytea, ''::bytea), $6::int4) ON CONFLICT (uname) DO NOTHING "
                    "RETURNING id",
                    {name, Upper(name), Bytes(reinterpret_cast<const uint8_t*>(&meta.spec), sizeof meta.spec),
                     Bytes(keys), Bytes(meta.acs), Int4(meta.nextCol)}}},
                  &r, want_);
  if (s != kOk) return s;
  if (PQntuples(r[0]) != 1) return kFileExists;
  *id = GetInt8(r[0], 0, 0);
  return Run(TableDdl(*id, meta), &r, want_);
}

int16_t PgStore::BeginWhole() {
  Results r;
  if (want_) return Run({{"SET LOCAL synchronous_commit = on", {}}}, &r, true);
  return Run({{"BEGIN", {}}, {"SELECT pg_advisory_xact_lock(0, 0)", {}}, {"SET LOCAL synchronous_commit = on", {}}},
             &r, false);
}

int16_t PgStore::EndWhole(int16_t s) {
  if (want_) return s;
  Results r;
  if (s == kOk) return Run({{"COMMIT", {}}}, &r, false);
  if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    PQclear(Exec("ROLLBACK"));
  }
  return s;
}

int16_t PgStore::DropIn(int64_t id) {
  ForgetRows();
  Results r;
  int16_t s = Run({{"SELECT nx.drop_lock($1::int4, " + std::to_string(kSessionEndMs) + ")", {Int4(int32_t(id))}}},
                  &r, want_);
  if (s != kOk) return s;
  if (!GetBool(r[0], 0, 0)) return kFileLocked;
  return Run({{"DROP TABLE " + TableName(id), {}}, {"DELETE FROM nx.files WHERE id = $1::int8", {Int8(id)}}}, &r,
             want_);
}

int16_t PgStore::Copy(const std::string& from, const std::string& to, bool overwrite) {
  std::unique_ptr<Table> src;
  int16_t s = OpenTable(from, false, false, &src);
  if (s != kOk) return s;
  auto* ps = static_cast<PgTable*>(src.get());
  int64_t old = 0;
  Results r;
  s = Lookup(to, &old, nullptr, &r, nullptr);
  if (s != kOk) return s;
  if (old == ps->id() || (old != 0 && !overwrite)) return kFileExists;
  if ((s = BeginWhole()) != kOk) return s;
  int64_t id = 0;
  if (old != 0) s = DropIn(old);
  if (s == kOk) s = MakeIn(to, ps->meta(), &id);
  if (s == kOk) {
    // One statement reads the source: one state of it, whatever others write.
    const std::string& cols = ps->columns();
    std::string t = TableName(id);
    s = Run({{"INSERT INTO " + t + " (" + cols + ") SELECT " + cols + " FROM " + ps->table(), {}},
             {"SELECT setval('" + SequenceName(id) + "', v) FROM (SELECT greatest((SELECT CASE WHEN is_called THEN "
              "last_value ELSE 0 END FROM " + ps->sequence() + "), (SELECT max(pos) FROM " + t + ")) AS v) x WHERE v > 0",
              {}},
             {"UPDATE nx.files SET nrec = (SELECT count(*) FROM " + t + ") WHERE id = $1::int8", {Int8(id)}}},
            &r, want_);
  }
  return EndWhole(s);
}

int16_t PgStore::Export(const std::string& name, const RowSink& sink, int64_t* top) {
  *top = 0;
  return InSnapshot([&]() -> int16_t {
    std::unique_ptr<Table> t;
    int16_t s = OpenTable(name, false, false, &t);
    if (s != kOk) return s;
    auto* pt = static_cast<PgTable*>(t.get());
    ReadBound b;  // by position, after 0
    std::vector<StoredRow> rows;
    std::unique_ptr<Batch> batch;
    for (bool end = false; !end;) {
      if ((s = pt->Read(b, 512, &batch)) != kOk) return s;
      size_t n = 0;
      for (RowRef row; batch->Next(&row);) {
        if (n == rows.size()) rows.emplace_back();
        Keep(row, &rows[n++]);
      }
      rows.resize(n);
      end = batch->Exhausted();
      if (rows.empty()) break;
      if ((s = sink(rows)) != kOk) return s;
      b.s = rows.back().pos;
    }
    Results r;
    s = Read({{"SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM " + pt->sequence(), {}}}, &r);
    if (s == kOk) *top = GetInt8(r[0], 0, 0);
    return s;
  });
}

int16_t PgStore::Import(const std::string& name, const Meta& meta, bool overwrite, const RowSource& source) {
  int64_t old = 0;
  Results r;
  int16_t s = Target(name, overwrite, &old);
  if (s != kOk || (s = BeginWhole()) != kOk) return s;
  int64_t id = 0, rows = 0, top = 0, highest = 0;
  if (old != 0) s = DropIn(old);
  if (s == kOk) s = MakeIn(name, meta, &id);
  if (s == kOk) {
    const std::string head = "INSERT INTO " + TableName(id) + " (" + RecordColumns(meta) + ") VALUES ";
    const size_t perRow = 3 + 2 * meta.keys.size();
    const size_t perStatement = std::max<size_t>(1, std::min<size_t>(256, 60000 / perRow));
    s = source(
        [&](const std::vector<StoredRow>& page) -> int16_t {
          for (size_t at = 0; at < page.size(); at += perStatement) {
            Stmt st{head, {}};
            for (size_t i = at; i < std::min(page.size(), at + perStatement); ++i) {
              const StoredRow& row = page[i];
              if (row.keys.size() != meta.keys.size() || row.seqs.size() != meta.keys.size()) return kFileDamaged;
              std::string marks;
              auto mark = [&](std::string v, const char* type) {
                st.params.push_back(std::move(v));
                marks += (marks.empty() ? "$" : ", $") + std::to_string(st.params.size()) + type;
              };
              mark(Int8(row.pos), "::int8");
              mark(Int8(row.ver), "::int8");
              mark(Bytes(row.data), "::bytea");
              for (size_t k = 0; k < row.keys.size(); ++k) {
                mark(Bytes(row.keys[k]), "::bytea");
                mark(Int8(row.seqs[k]), "::int8");
              }
              st.sql += (i > at ? ", (" : "(") + marks + ")";
              highest = std::max(highest, row.pos);
              ++rows;
            }
            Results w;
            if (int16_t e = Run({st}, &w, want_)) return e;
          }
          return kOk;
        },
        &top);
  }
  if (s == kOk) {
    std::vector<Stmt> sts{{"UPDATE nx.files SET nrec = $1::int8 WHERE id = $2::int8", {Int8(rows), Int8(id)}}};
    // Positions go on from where the source's stood, never given twice.
    if (std::max(top, highest) > 0)
      sts.push_back({"SELECT setval('" + SequenceName(id) + "', $1::int8)", {Int8(std::max(top, highest))}});
    s = Run(sts, &r, want_);
  }
  return EndWhole(s);
}

int16_t PgStore::Drop(const std::string& name) {
  int64_t id = 0;
  Results r;
  int16_t s = Lookup(name, &id, nullptr, &r, nullptr);
  if (s != kOk) return s;
  if (id == 0) return kFileNotFound;
  // Refused (85) while any other station has the file open: its exclusive
  // open-mode lock first, until the transaction ends.
  std::string guard = "nx.drop_lock($1::int4, " + std::to_string(kSessionEndMs) + ")";
  s = Run({{"SELECT " + guard, {Int4(int32_t(id))}}}, &r, want_);
  if (s != kOk) return s;
  std::vector<Stmt> sts{{"DROP TABLE nx." + Quoted("f_" + std::to_string(id)), {}},
                        {"DELETE FROM nx.files WHERE id = $1::int8", {Int8(id)}}};
  if (want_) return GetBool(r[0], 0, 0) ? Run(sts, &r, true) : kFileLocked;
  // Outside a user transaction the check and the removal are one
  // transaction of their own; the guard aborts it when the file is open.
  sts.insert(sts.begin(), {{"BEGIN", {}},
                           {"SELECT pg_advisory_xact_lock(0, 0)", {}},
                           {"SELECT CASE WHEN " + guard + " THEN 1 ELSE nx.refuse() END", {Int4(int32_t(id))}}});
  sts.push_back({"COMMIT", {}});
  return Run(sts, &r, false);
}

int16_t PgStore::Rename(const std::string& from, const std::string& to) {
  int64_t id = 0, other = 0;
  Results r, r2;
  int16_t s = Lookup(from, &id, nullptr, &r, nullptr);
  if (s == kOk && id == 0) s = kFileNotFound;
  if (s == kOk) s = Lookup(to, &other, nullptr, &r2, nullptr);
  if (s != kOk) return s;
  if (other != 0 && other != id) return kFileExists;
  s = Run({{"SELECT pg_try_advisory_xact_lock($1::int4, 0)", {Int4(int32_t(id))}},
           {"UPDATE nx.files SET name = $1::text, uname = $2::text WHERE id = $3::int8 AND "
            "pg_try_advisory_xact_lock($4::int4, 0) AND NOT EXISTS (SELECT 1 FROM nx.files o WHERE o.uname = $2::text "
            "AND o.id <> $3::int8) RETURNING id",
            {to, Upper(to), Int8(id), Int4(int32_t(id))}}},
          &r, true);
  if (s != kOk) return s;
  if (!GetBool(r[0], 0, 0)) return kFileLocked;
  return PQntuples(r[1]) == 1 ? kOk : kFileExists;
}

int16_t PgStore::Exists(const std::string& name) {
  // A read snapshot sees the catalogue stand still: its names are read once
  // for every check of it (a program checks each company file at start).
  if (!(want_ && open_)) {
    if (namesGen_ != snapGen_ || !SnapshotKept()) {
      Results r;
      if (Read({{"SELECT uname FROM nx.files", {}}}, &r) == kOk && snap_) {
        names_.clear();
        for (int i = 0; i < PQntuples(r[0]); ++i) names_.insert(PQgetvalue(r[0], i, 0));
        namesGen_ = snapGen_;
      }
    }
    if (snap_ && namesGen_ == snapGen_) return names_.count(Upper(name)) ? kOk : kFileNotFound;
  }
  int64_t id = 0;
  Results r;
  int16_t s = Lookup(name, &id, nullptr, &r, nullptr);
  if (s != kOk) return s;
  return id ? kOk : kFileNotFound;
}

int16_t PgStore::List(std::vector<std::string>* names) {
  names->clear();
  Results r;
  int16_t s = Read({{"SELECT name FROM nx.files ORDER BY name", {}}}, &r);
  if (s != kOk) {
    Results chk;
    if (conn_ && PQstatus(conn_) == CONNECTION_OK &&
        Read({{"SELECT to_regclass('nx.files') IS NOT NULL", {}}}, &chk) == kOk && !GetBool(chk[0], 0, 0))
      return kOk;  // nothing made yet
    return s;
  }
  for (int i = 0; i < PQntuples(r[0]); ++i) names->push_back(PQgetvalue(r[0], i, 0));
  return kOk;
}

int16_t PgStore::Size(const std::string& name, int64_t* bytes, int64_t* records) {
  int64_t id = 0;
  Results r;
  int16_t s = Lookup(name, &id, nullptr, &r, nullptr);
  if (s != kOk) return s;
  if (id == 0) return kFileNotFound;
  s = Read({{"SELECT pg_total_relation_size(to_regclass($1::text))::int8, nrec FROM nx.files WHERE id = $2::int8",
             {"nx." + Quoted("f_" + std::to_string(id)), Int8(id)}}},
           &r);
  if (s != kOk) return s;
  if (PQntuples(r[0]) != 1) return kFileNotFound;
  *bytes = GetInt8(r[0], 0, 0);
  *records = GetInt8(r[0], 0, 1);
  return kOk;
}

int16_t PgStore::Verify(const std::string& name) {
  return InSnapshot([&] { return VerifyIn(name); });
}

int16_t PgStore::InSnapshot(const std::function<int16_t()>& fn) {
  // One snapshot for every read of fn, however long it takes, whatever
  // others commit meanwhile (outside a write transaction of this process's).
  if (want_ && open_) return fn();
  EndReads();
  ++hold_;
  int16_t s = fn();
  --hold_;
  return s;
}

int16_t PgStore::VerifyIn(const std::string& name) {
  std::unique_ptr<Table> t;
  int16_t s = OpenTable(name, false, false, &t);
  if (s != kOk) return s;
  auto* pt = static_cast<PgTable*>(t.get());
  const Meta& m = pt->meta();
  // Every key recomputed from its record, one page at a time; the record
  // count kept by the writes against the rows.
  ReadBound b;
  b.path = -1;
  b.kind = 0;  // kGt
  b.s = 0;
  std::unique_ptr<Batch> batch;
  std::vector<uint8_t> enc;
  const uint8_t* acs = m.acs.empty() ? nullptr : m.acs.data() + 9;
  int64_t seen = 0;
  for (;;) {
    s = pt->Read(b, 512, &batch);
    if (s != kOk) return s;
    int64_t before = seen;
    for (RowRef row; batch->Next(&row);) {
      ++seen;
      if (int(row.data.size()) < uint16_t(m.spec.recordLength) || row.keys.size() != m.keys.size()) return kFileDamaged;
      for (size_t i = 0; i < m.keys.size(); ++i) {
        enc.assign(m.keys[i].length, 0);
        EncodeKey(m.keys[i], row.data.data(), acs, enc.data());
        if (!std::equal(enc.begin(), enc.end(), row.keys[i].begin(), row.keys[i].end())) return kFileDamaged;
      }
      b.s = row.pos;
    }
    if (batch->Exhausted() || seen == before) break;
  }
  int64_t n = 0;
  s = pt->Count(&n);
  if (s != kOk) return s;
  return n == seen ? kOk : kFileDamaged;
}

// ---- tables ----

int16_t PgTable::Read(const ReadBound& from, int rowsWanted, std::unique_ptr<Batch>* out) {
  out->reset();
  const int rows = std::max(rowsWanted, 1);
  // A record the write transaction has by a unique key's value is the
  // first at or after that value.
  // kind 0: after the bound, 1: at or after it.
  const bool atOrAfter = (from.kind == 0 && from.s == INT64_MIN) || (from.kind == 1 && from.s != INT64_MAX);
  const bool byKey = rows == 1 && from.path >= 0 && !meta_.keys[size_t(from.path)].duplicates && atOrAfter &&
                     from.klen == meta_.keys[size_t(from.path)].length;
  if (byKey && st_->Caching()) {
    if (const StoredRow* c = st_->CachedByKey(id_, from.path, from.k, size_t(from.klen))) {
      *out = std::make_unique<RowsBatch>(std::vector<StoredRow>{*c}, false);
      st_->LetGoUnasked();
      return kOk;
    }
  }
  bool forward = from.kind == 0 || from.kind == 1;
  std::string where, order;
  std::vector<std::string> params;
  if (from.path < 0) {
    static const char* ops[] = {">", ">=", "<", "<="};
    where = "pos " + std::string(ops[from.kind]) + " $1::int8";
    order = forward ? "pos" : "pos DESC";
    params.push_back(Int8(from.s));
  } else {
    const KeyDef& k = meta_.keys[from.path];
    params.push_back(Bytes(from.k, size_t(from.klen)));
    if (k.duplicates) {
      static const char* ops[] = {">", ">=", "<", "<="};
      where = "(" + K(from.path) + ", " + S(from.path) + ") " + ops[from.kind] + " ($1::bytea, $2::int8)";
      order = forward ? K(from.path) + ", " + S(from.path) : K(from.path) + " DESC, " + S(from.path) + " DESC";
      params.push_back(Int8(from.s));
    } else {
      // One record per key value: the sequence only says whether the bound
      // value itself qualifies.
      const char* op = nullptr;
      switch (from.kind) {
        case 0: op = from.s == INT64_MIN ? ">=" : ">"; break;
        case 1: op = from.s == INT64_MAX ? ">" : ">="; break;
        case 2: op = from.s == INT64_MAX ? "<=" : "<"; break;
        default: op = from.s == INT64_MIN ? "<" : "<="; break;
      }
      where = K(from.path) + " " + op + " $1::bytea";
      order = forward ? K(from.path) : K(from.path) + " DESC";
    }
  }
  std::string sql = "SELECT " + cols_ + " FROM " + table_ + " WHERE " + where + " ORDER BY " + order + " LIMIT " +
                    std::to_string(rows);
  // The file's records are locked after they are read by key here: the
  // lock comes with the read, in a column after the record's.
  const bool lockToo = byKey && st_->Caching() && st_->LocksAfterRead(id_);
  if (lockToo) {
    params.push_back(Int4(int32_t(id_)));
    sql = "SELECT r.*, pg_try_advisory_lock($" + std::to_string(params.size()) +
          "::int4, (r.pos - CASE WHEN r.pos >= 2147483648 THEN 4294967296 ELSE 0 END)::int4) FROM (" + sql + ") r";
  }
  // Small pages only: a walk's first few rows, read again by a posting.
  const bool paged = !byKey && rows <= 16 && st_->Caching();
  std::string read;
  if (paged) {
    // The same read asking for no more rows than the page has, or all there are.
    read = where + "\x01" + order;
    for (const std::string& x : params) read += "\x01" + std::to_string(x.size()) + ":" + x;
    const Page* had = st_->PageOf(id_, read);
    if (had && (had->exhausted || had->asked >= rows)) {
      const size_t n = std::min(had->rows.size(), size_t(rows));
      std::vector<StoredRow> some(had->rows.begin(), had->rows.begin() + std::ptrdiff_t(n));
      *out = std::make_unique<RowsBatch>(std::move(some), had->exhausted && n == had->rows.size());
      st_->LetGoUnasked();
      return kOk;
    }
  }
  Results r;
  int16_t s = st_->Read({{sql, params}}, &r);
  if (s != kOk) return s;
  PGresult* page = r.r[0];
  if (paged) {
    Page kept;
    kept.rows.resize(size_t(PQntuples(page)));
    for (size_t i = 0; i < kept.rows.size(); ++i) Parse(page, int(i), &kept.rows[i]);
    kept.exhausted = PQntuples(page) < rows;
    kept.asked = rows;
    st_->KeepPage(id_, std::move(read), std::move(kept));
  }
  if (rows == 1 && PQntuples(page) == 1 && st_->Caching()) {
    StoredRow row;
    Parse(page, 0, &row);
    if (byKey) st_->ReadByKey(id_, row.pos, lockToo && GetBool(page, 0, 3 + 2 * int(meta_.keys.size())));
    st_->Cache(id_, meta_, std::move(row));
  }
  r.r[0] = nullptr;  // the batch keeps it
  *out = std::make_unique<PgBatch>(page, meta_.keys.size(), PQntuples(page) < rows);
  return kOk;
}

int16_t PgTable::ReadAt(int64_t pos, StoredRow* out) {
  if (st_->Caching()) {
    if (const StoredRow* c = st_->Cached(id_, pos)) {
      *out = *c;
      st_->LetGoUnasked();
      return kOk;
    }
  }
  Results r;
  int16_t s = st_->Read({{"SELECT " + cols_ + " FROM " + table_ + " WHERE pos = $1::int8", {Int8(pos)}}}, &r);
  if (s != kOk) return s;
  if (PQntuples(r[0]) != 1) return kKeyNotFound;
  Parse(r[0], 0, out);
  st_->Cache(id_, meta_, *out);
  return kOk;
}

int16_t PgTable::LockAndReadAt(int64_t pos, bool wait, StoredRow* out) {
  if (st_->Caching()) {
    if (const StoredRow* c = st_->Cached(id_, pos)) {
      const StoredRow row = *c;
      int16_t s = kOk;
      LockAsRead(pos, wait, &s);
      if (s == kOk) *out = row;
      return s;
    }
  }
  Results r;
  std::vector<std::string> key{Int4(int32_t(id_)), Int4(LockKey(pos))};
  int16_t s = st_->Run({{RecordLockSql(wait), key},
                        {"SELECT " + cols_ + " FROM " + table_ + " WHERE pos = $1::int8", {Int8(pos)}}},
                       &r, false);
  if (s != kOk) return s;
  if (!GetBool(r[0], 0, 0)) return kRecordLocked;
  st_->Held(id_, pos);
  if (PQntuples(r[1]) != 1) return kKeyNotFound;
  Parse(r[1], 0, out);
  st_->Cache(id_, meta_, *out);
  return kOk;
}

bool PgTable::LockAsRead(int64_t pos, bool wait, int16_t* st) {
  // Under the company's writer lock what this transaction read stays.
  if (!st_->Caching()) return false;
  *st = st_->LockRecord(this, pos, wait);
  return true;
}

int16_t PgTable::Insert(const std::vector<uint8_t>& rec, const std::vector<std::vector<uint8_t>>& keys,
                        const InsertFill* fill, int64_t* pos) {
  // A fill reads the greatest keys under the company's writer lock and the
  // insert follows in the same transaction: one more trip than the insert
  // alone, and the lock held across it (outside a user transaction).
  bool own = false;
  if (fill) {
    std::vector<Stmt> sts;
    own = !st_->Deferred();
    if (own) sts = {{"BEGIN", {}}, {"SELECT pg_advisory_xact_lock(0, 0)", {}}};
    const size_t lead = sts.size();
    for (int path : fill->paths) {
      // A descending key's greatest number has the smallest encoded key.
      const char* order = meta_.keys[size_t(path)].segs[0].descending ? " ASC" : " DESC";
      sts.push_back({"SELECT " + K(path) + " FROM " + table_ + " ORDER BY " + K(path) + order + " LIMIT 1", {}});
    }
    Results r;
    int16_t s = st_->Run(sts, &r, !own);
    std::vector<std::vector<uint8_t>> tops(fill->paths.size());
    for (size_t i = 0; s == kOk && i < tops.size(); ++i) {
      if (PQntuples(r[lead + i]) == 1) tops[i] = GetBytes(r[lead + i], 0, 0);
    }
    if (s == kOk) s = fill->fill(tops);
    if (s == kOk) s = InsertRow(rec, keys, own, pos);
    if (own) st_->EndOwn();
    return s;
  }
  return InsertRow(rec, keys, false, pos);
}

int16_t PgTable::InsertRow(const std::vector<uint8_t>& rec, const std::vector<std::vector<uint8_t>>& keys, bool own,
                           int64_t* pos) {
  if (rec.size() > size_t(kMaxRecordLength)) return kDataBufferLength;
  st_->Changes(id_);
  std::string cols = "pos, ver, data", vals = "n.p, 1, $1::bytea";
  std::vector<std::string> params{Bytes(rec)};
  for (size_t i = 0; i < keys.size(); ++i) {
    params.push_back(Bytes(keys[i]));
    cols += ", " + K(int(i)) + ", " + S(int(i));
    vals += ", $" + std::to_string(params.size()) + "::bytea, n.p";
  }
  bool deferred = st_->Deferred();
  std::string count;
  if (!deferred) {
    params.push_back(Int8(id_));
    count = ", c AS (UPDATE nx.files SET nrec = nrec + (SELECT count(*) FROM i) WHERE id = $" +
            std::to_string(params.size()) + "::int8)";
  }
  std::string sql = "WITH n AS (SELECT nextval('" + seq_ + "') AS p), i AS (INSERT INTO " + table_ + " (" + cols +
                    ") SELECT " + vals + " FROM n ON CONFLICT DO NOTHING RETURNING pos)" + count +
                    " SELECT (SELECT pos FROM i)";
  Results r;
  std::vector<Stmt> sts{{sql, params}};
  if (own) sts.push_back({"COMMIT", {}});
  int16_t s = st_->Run(sts, &r, !own);
  if (s != kOk) return s;
  if (PQgetisnull(r[0], 0, 0)) return kDuplicateKey;
  *pos = GetInt8(r[0], 0, 0);
  if (deferred) {
    st_->Counted(id_, 1);
    StoredRow row;
    row.pos = *pos;
    row.ver = 1;
    row.data = rec;
    row.keys = keys;
    row.seqs.assign(keys.size(), *pos);
    st_->Cache(id_, meta_, std::move(row));
  }
  return kOk;
}

int16_t PgTable::Update(int64_t pos, int64_t ver, const std::vector<uint8_t>& rec,
                        const std::vector<std::vector<uint8_t>>& keys, const std::vector<bool>& changed,
                        int64_t* newVer, std::vector<int64_t>* seqs) {
  st_->Changes(id_);
  std::vector<std::string> params{Int8(pos), Int8(ver), Bytes(rec), Int4(int32_t(id_)), Int4(LockKey(pos))};
  std::string set = "ver = t.ver + 1, data = $3::bytea", dup, ret = "t.ver";
  bool any = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    ret += ", t." + S(int(i));
    if (!changed[i]) continue;
    any = true;
    params.push_back(Bytes(keys[i]));
    std::string p = "$" + std::to_string(params.size()) + "::bytea";
    set += ", " + K(int(i)) + " = " + p + ", " + S(int(i)) + " = q.v";
    if (!meta_.keys[i].duplicates) dup += (dup.empty() ? "" : " OR ") + ("o." + K(int(i)) + " = " + p);
  }
  std::string sql = "WITH free AS (SELECT " + WriteLockSql(4, 5) + " AS ok), dup AS (SELECT " +
                    (dup.empty() ? std::string("false") :
                                   "EXISTS (SELECT 1 FROM " + table_ + " o WHERE (" + dup + ") AND o.pos <> $1::int8)") +
                    " AS taken), q AS (SELECT " + (any ? "nextval('" + seq_ + "')" : std::string("0::int8")) +
                    " AS v), u AS (UPDATE " + table_ + " t SET " + set +
                    " FROM free, dup, q WHERE free.ok AND NOT dup.taken AND t.pos = $1::int8 AND t.ver = $2::int8 "
                    "RETURNING " + ret + ") SELECT (SELECT ok FROM free), (SELECT taken FROM dup), u.* FROM "
                    "(SELECT 1) one LEFT JOIN u ON true";
  const StoredRow* had = st_->Caching() ? st_->Cached(id_, pos) : nullptr;
  if (had && had->ver == ver && !any && st_->Holds(id_, pos)) {
    // Sure to go through: the record as this transaction has it, its lock
    // this station's, no key moved. Sent without waiting for the answer.
    StoredRow row = *had;
    st_->Post({{sql, params, true}});
    *newVer = ver + 1;
    seqs->clear();
    row.ver = *newVer;
    row.data = rec;
    st_->Cache(id_, meta_, std::move(row));
    st_->Wrote(id_, pos);
    return kOk;
  }
  Results r;
  int16_t s = st_->Run({{sql, params}}, &r, true);
  if (s != kOk) return s;
  const PGresult* x = r[0];
  int16_t refused = kOk;
  if (!GetBool(x, 0, 0)) refused = kRecordLocked;
  else if (GetBool(x, 0, 1)) refused = kDuplicateKey;
  else if (PQgetisnull(x, 0, 2)) refused = kConflict;
  if (refused != kOk) {
    st_->Uncache(id_, pos);
    return refused;
  }
  *newVer = GetInt8(x, 0, 2);
  seqs->resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) (*seqs)[i] = GetInt8(x, 0, 3 + int(i));
  st_->Wrote(id_, pos);
  StoredRow row;
  row.pos = pos;
  row.ver = *newVer;
  row.data = rec;
  row.keys = keys;
  row.seqs = *seqs;
  st_->Cache(id_, meta_, std::move(row));
  return kOk;
}

int16_t PgTable::Delete(int64_t pos, int64_t ver) {
  st_->Changes(id_);
  bool deferred = st_->Deferred();
  std::vector<std::string> params{Int8(pos), Int8(ver), Int4(int32_t(id_)), Int4(LockKey(pos))};
  std::string count;
  if (!deferred) {
    params.push_back(Int8(id_));
    count = "c AS (UPDATE nx.files SET nrec = nrec - (SELECT count(*) FROM d) WHERE id = $5::int8) ";
  }
  std::string sql = "WITH free AS (SELECT " + WriteLockSql(3, 4) + " AS ok), d AS (DELETE FROM " +
                    table_ + " t USING free WHERE free.ok AND t.pos = $1::int8 AND t.ver = $2::int8 RETURNING t.pos)" +
                    (deferred ? std::string(" ") : ", " + count) + "SELECT (SELECT ok FROM free), (SELECT pos FROM d)";
  Results r;
  int16_t s = st_->Run({{sql, params}}, &r, true);
  if (s != kOk) return s;
  if (!GetBool(r[0], 0, 0)) return kRecordLocked;
  st_->Uncache(id_, pos);
  if (PQgetisnull(r[0], 0, 1)) return kConflict;
  if (deferred) st_->Counted(id_, -1);
  st_->Wrote(id_, pos);
  return kOk;
}

int16_t PgTable::Count(int64_t* n) {
  Results r;
  int16_t s = st_->Read({{"SELECT nrec FROM nx.files WHERE id = $1::int8", {Int8(id_)}}}, &r);
  if (s != kOk) return s;
  if (PQntuples(r[0]) != 1) return kFileNotFound;
  *n = GetInt8(r[0], 0, 0) + st_->Pending(id_);
  return kOk;
}

int16_t PgTable::DistinctCount(int path, int64_t* n) {
  Results r;
  int16_t s = st_->Read({{"SELECT count(DISTINCT " + K(path) + ")::int8 FROM " + table_, {}}}, &r);
  if (s != kOk) return s;
  *n = GetInt8(r[0], 0, 0);
  return kOk;
}

int16_t PgTable::ReadSome(const std::vector<int64_t>& pos, std::vector<StoredRow>* out) {
  out->clear();
  if (pos.empty()) return kOk;
  Stmt st{"", {}};
  std::string in;
  for (int64_t p : pos) {
    st.params.push_back(Int8(p));
    in += (in.empty() ? "$" : ", $") + std::to_string(st.params.size()) + "::int8";
  }
  st.sql = "SELECT " + cols_ + " FROM " + table_ + " WHERE pos IN (" + in + ")";
  Results r;
  int16_t s = st_->Read({st}, &r);
  if (s != kOk) return s;
  out->resize(size_t(PQntuples(r[0])));
  for (size_t i = 0; i < out->size(); ++i) Parse(r[0], int(i), &(*out)[i]);
  return kOk;
}

int16_t PgTable::ScanBytes(int from, int len, std::vector<std::pair<int64_t, std::vector<uint8_t>>>* out) {
  out->clear();
  Results r;
  int16_t s = st_->Read(
      {{"SELECT pos, substring(data from $1::int4 for $2::int4) FROM " + table_, {Int4(from), Int4(len)}}}, &r);
  if (s != kOk) return s;
  int n = PQntuples(r[0]);
  out->reserve(size_t(n));
  for (int i = 0; i < n; ++i) out->emplace_back(GetInt8(r[0], i, 0), GetBytes(r[0], i, 1));
  return kOk;
}

}  // namespace

int16_t OpenServerStore(const ServerLink& link, std::unique_ptr<Store>* out) {
  auto st = std::make_unique<PgStore>(link);
  int16_t s = st->Connect();
  if (s != kOk) return s;
  *out = std::move(st);
  return kOk;
}

const std::string& LastServerFailure() { return LastFailure(); }
void NoteServerFailure(const std::string& text) { LastFailure() = text; }

// A forked child must not speak on its parent's connection.
void AbandonServerStore(Store* st) { static_cast<PgStore*>(st)->Abandon(); }
}  // namespace nx::detail
