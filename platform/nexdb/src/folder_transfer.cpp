// Whole data files between a folder database and another folder: every
// record with its position, version, keys and duplicate order, out of one
// read snapshot and into one write transaction.
#include <algorithm>
#include <string>
#include <vector>

#include "file.h"
#include "ops.h"
#include "recpack.h"
#include "sqlite_store.h"

namespace nx::detail {

int16_t FindLocal(const std::string& dir, const std::string& name, bool create, LocalFile* out) {
  int16_t s = FolderFor(dir, create, &out->fo);
  if (s != kOk) {
    out->fo = nullptr;
    return s;
  }
  if (out->fo->txn == Txn::Read) EndRead(out->fo);  // see files others made since the snapshot
  return CatalogLookup(out->fo, name, &out->id, nullptr);
}

namespace {

constexpr size_t kPageRows = 256;  // rows handed to a sink at once

int16_t LocalStatus(int rc) { return (rc & 0xff) == SQLITE_CONSTRAINT ? kDuplicateKey : MapSqlite(rc); }

int16_t ExecLocal(sqlite3* db, const std::string& sql) {
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? kOk : LocalStatus(rc);
}

// One statement with the table name t as :t and n as :n where it names them.
int16_t ExecLocal(sqlite3* db, const std::string& sql, const std::string& t, int64_t n) {
  sqlite3_stmt* st = nullptr;
  int rc = Prepare(db, sql, &st);
  if (rc == SQLITE_OK) {
    if (int i = sqlite3_bind_parameter_index(st, ":t")) sqlite3_bind_text(st, i, t.c_str(), -1, SQLITE_TRANSIENT);
    if (int i = sqlite3_bind_parameter_index(st, ":n")) sqlite3_bind_int64(st, i, n);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? kOk : LocalStatus(rc);
}

std::vector<uint8_t> Blob(sqlite3_stmt* st, int col) {
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, col));
  return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(st, col)) : std::vector<uint8_t>();
}

}  // namespace

// Every record of a local data file in its folder's read snapshot, then the
// highest position the file gave.
int16_t ExportLocal(const LocalFile& lf, const Meta& m, const RowSink& sink, int64_t* top) {
  *top = 0;
  const std::string table = TableOf(lf.id);
  sqlite3_stmt* st = nullptr;
  int rc = Prepare(lf.fo->db, "SELECT " + RecordColumns(m) + " FROM " + table, &st);
  int16_t s = rc == SQLITE_OK ? kOk : LocalStatus(rc);
  std::vector<StoredRow> page;
  while (s == kOk && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    StoredRow row;
    row.pos = sqlite3_column_int64(st, 0);
    row.ver = sqlite3_column_int64(st, 1);
    std::span<const uint8_t> rec;
    const auto* stored = static_cast<const uint8_t*>(sqlite3_column_blob(st, 2));
    if (!UnpackRecord(m, stored, size_t(sqlite3_column_bytes(st, 2)), &row.data, &rec)) {
      s = kFileDamaged;
      break;
    }
    if (rec.data() != row.data.data()) row.data.assign(rec.begin(), rec.end());
    for (int i = 0; i < int(m.keys.size()); ++i) {
      row.keys.push_back(Blob(st, 3 + 2 * i));
      row.seqs.push_back(sqlite3_column_int64(st, 4 + 2 * i));
    }
    page.push_back(std::move(row));
    if (page.size() == kPageRows) {
      s = sink(page);
      page.clear();
    }
  }
  if (s == kOk && rc != SQLITE_DONE) s = LocalStatus(rc);
  sqlite3_finalize(st);
  if (s == kOk && !page.empty()) s = sink(page);
  if (s != kOk) return s;
  rc = Prepare(lf.fo->db, "SELECT seq FROM sqlite_sequence WHERE name = ?1", &st);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) *top = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_OK ? kOk : LocalStatus(rc);
}

// In the folder's write transaction: the new data file name from source's
// records, positions and sequences kept, in place of catalogue entry old.
int16_t MakeLocal(Folder* fo, int64_t old, const std::string& name, const Meta& m, const RowSource& source) {
  int16_t s = kOk;
  if (old != 0) {
    s = HoldUnopened(fo, old);
    const std::string t = TableOf(old);
    if (s == kOk) s = ExecLocal(fo->db, "DROP TABLE " + t);
    if (s == kOk) s = ExecLocal(fo->db, "DELETE FROM sqlite_sequence WHERE name = :t", t, 0);
    if (s == kOk) s = ExecLocal(fo->db, "DELETE FROM nx_files WHERE id = :n", t, old);
    if (s == kOk) {
      if (File* f = OpenFileOf(fo, old)) f->catalogGen = -2;  // kept closed for the transaction: gone with it
    }
  }
  if (s != kOk) return s;
  if (std::find(fo->touched.begin(), fo->touched.end(), name) == fo->touched.end()) fo->touched.push_back(name);
  if ((s = InsertCatalog(fo, name, m)) != kOk) return s;
  sqlite3_stmt* st = nullptr;
  const std::string t = TableOf(sqlite3_last_insert_rowid(fo->db));
  if ((s = ExecLocal(fo->db, CreateTableSql(t, m))) != kOk) return s;
  std::string marks;
  for (size_t i = 1; i <= 3 + 2 * m.keys.size(); ++i) marks += (i > 1 ? ", ?" : "?") + std::to_string(i);
  int rc = Prepare(fo->db, "INSERT INTO " + t + "(" + RecordColumns(m) + ") VALUES(" + marks + ")", &st);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    return LocalStatus(rc);
  }
  int64_t top = 0;
  std::vector<uint8_t> packed;
  s = source(
      [&](const std::vector<StoredRow>& page) -> int16_t {
        for (const StoredRow& row : page) {
          if (row.keys.size() != m.keys.size() || row.seqs.size() != m.keys.size()) return kFileDamaged;
          sqlite3_bind_int64(st, 1, row.pos);
          sqlite3_bind_int64(st, 2, row.ver);
          const std::vector<uint8_t>& stored = PackRecord(m, row.data, &packed, fo->packBlanks);
          sqlite3_bind_blob(st, 3, stored.data(), int(stored.size()), SQLITE_STATIC);
          for (size_t i = 0; i < row.keys.size(); ++i) {
            sqlite3_bind_blob(st, int(4 + 2 * i), row.keys[i].data(), int(row.keys[i].size()), SQLITE_STATIC);
            sqlite3_bind_int64(st, int(5 + 2 * i), row.seqs[i]);
          }
          int r = sqlite3_step(st);
          sqlite3_reset(st);
          if (r != SQLITE_DONE) return LocalStatus(r);
        }
        return kOk;
      },
      &top);
  sqlite3_finalize(st);
  if (s != kOk) return s;
  // Positions go on from where the source's stood, never given twice.
  s = ExecLocal(fo->db, "DELETE FROM sqlite_sequence WHERE name = :t", t, 0);
  if (s != kOk) return s;
  return ExecLocal(fo->db, "INSERT INTO sqlite_sequence(name, seq) SELECT :t, max(:n, coalesce((SELECT max(pos) FROM " +
                               t + "), 0))", t, top);
}

// A local data file made from source's records, as the folder databases copy
// a file: whole, in the folder's write transaction (or the user's).
int16_t ImportLocal(const std::string& dir, const std::string& name, const Meta& m, bool overwrite,
                    const RowSource& source) {
  LocalFile d;
  int16_t s = FindLocal(dir, name, true, &d);
  const bool plain = s == kOk && d.id == 0 && PlainFileNamed(dir, name);
  if (s == kOk && (d.id != 0 || plain) && !overwrite) s = kFileExists;
  if (s == kOk && d.fo->dbReadOnly) s = kPermissionDenied;
  if (s != kOk) {
    if (d.fo) ReleaseFolderIfIdle(d.fo);
    return s;
  }
  Folder* fo = d.fo;
  // A move removes the source next: this commit reaches the disk first.
  const bool synced = fo->txn == Txn::None && ExecLocal(fo->db, "PRAGMA synchronous=FULL") == kOk;
  s = BeginWrite(fo);
  if (s == kOk) {
    s = MakeLocal(fo, d.id, name, m, source);
    if (fo->txn != Txn::User) {
      int16_t e = EndWrite(fo, s == kOk);
      if (s == kOk) s = e;
    }
  }
  if (synced) ExecLocal(fo->db, "PRAGMA synchronous=NORMAL");
  if (s == kOk && plain) unlink((dir + "/" + name).c_str());  // replaced, as asked
  ReleaseFolderIfIdle(fo);
  return s;
}

}  // namespace nx::detail
