/*
 * Keeps clients, users, activities, funds, rights and slips in one SQLite file per folder. Create
 * has to come first, because the other operations refuse a folder without that file. They open a
 * Db of their own for the call and close it on return, so no connection is held between calls. An
 * SQLite failure passes through Db::Fail, which leaves its text in g_error for LastError.
 * Arguments refused beforehand leave that text as it was, and only Create clears it.
 */
#include "tbstore.h"

#include <sqlite3.h>

#include <sys/stat.h>

namespace tbstore {
namespace {

std::string g_error;

std::string PathOf(const std::string& folder) { return folder + "/" + kFileName; }

// SQL cannot bind a table name, so it is taken from this fixed list; callers refuse the null of an
// unknown number.
const char* TableName(int16_t table) {
  switch (table) {
    case kUsers: return "users";
    case kClients: return "clients";
    case kActivities: return "activities";
    case kFunds: return "funds";
    default: return nullptr;
  }
}

// An open database, closed with the object.
class Db {
 public:
  Db(const std::string& folder, bool create) {
    // Without the create flag a missing file is an error, not a new empty database.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(PathOf(folder).c_str(), &db_, flags, nullptr) != SQLITE_OK) Fail();
    // SQLite usually hands back a handle even when the open fails, so db_ is tested rather than
    // the result. Another connection's lock is waited for up to 5 seconds.
    if (db_) sqlite3_busy_timeout(db_, 5000);
  }
  ~Db() { sqlite3_close(db_); }
  bool ok() const { return db_ && ok_; }
  // Runs one statement with text and integer values bound in turn; each row
  // goes to the callback. False on an error (kept for LastError).
  template <class F>
  bool Run(const char* sql, std::initializer_list<std::string> texts, std::initializer_list<int64_t> ints, F row) {
    if (!ok()) return false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return Fail();
    int i = 1;
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
    for (const auto& t : texts) sqlite3_bind_text(st, i++, t.c_str(), -1, SQLITE_TRANSIENT);
    for (int64_t v : ints) sqlite3_bind_int64(st, i++, v);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? true : Fail();
  }
  bool Run(const char* sql, std::initializer_list<std::string> texts = {}, std::initializer_list<int64_t> ints = {}) {
    return Run(sql, texts, ints, [](sqlite3_stmt*) {});
  }
  bool Blob(const char* sql, int64_t kind, const void* data, size_t size) {
    sqlite3_stmt* st = nullptr;
    if (!ok() || sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return Fail();
    sqlite3_bind_int64(st, 1, kind);
    sqlite3_bind_blob(st, 2, data, static_cast<int>(size), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? true : Fail();
  }

 private:
  bool Fail() {
    // ok_ is not set back: after one failure every later Run on this object is refused.
    ok_ = false;
    g_error = db_ ? sqlite3_errmsg(db_) : "the time-billing database cannot be opened";
    return false;
  }
  sqlite3* db_ = nullptr;
  bool ok_ = true;
};

std::string Text(sqlite3_stmt* st, int col) {
  // SQL NULL comes as a null pointer, which a std::string must not be built from.
  const unsigned char* t = sqlite3_column_text(st, col);
  return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

const std::string& LastError() { return g_error; }

bool Exists(const std::string& folder) {
  struct stat st{};
  // An empty folder is refused, since its path would point into the root directory.
  return !folder.empty() && stat(PathOf(folder).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int Create(const std::string& folder) {
  g_error.clear();
  // A file already there counts as success and is left untouched.
  if (Exists(folder)) return 0;
  Db db(folder, true);
  const char* tables =
      "CREATE TABLE clients(id INTEGER PRIMARY KEY, code TEXT UNIQUE NOT NULL, name TEXT NOT NULL);"
      "CREATE TABLE users(id INTEGER PRIMARY KEY, code TEXT UNIQUE NOT NULL, name TEXT NOT NULL);"
      "CREATE TABLE activities(id INTEGER PRIMARY KEY, code TEXT UNIQUE NOT NULL, name TEXT NOT NULL);"
      "CREATE TABLE funds(id INTEGER PRIMARY KEY, client INTEGER NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL,"
      " UNIQUE(client, code));"
      "CREATE TABLE rights(number INTEGER PRIMARY KEY);"
      "CREATE TABLE slips(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, record BLOB NOT NULL);"
      // Every right at first: 1 to 127.
      "WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 127)"
      " INSERT INTO rights SELECT v FROM n;";
  // sqlite3_prepare_v2 compiles just the first statement of a text, so the script is cut at its
  // semicolons and run piece by piece. No statement in it may hold a semicolon inside a literal.
  for (const char* at = tables; db.ok() && *at;) {
    const char* end = at;
    while (*end && *end != ';') ++end;
    const std::string one(at, end);
    if (!db.Run(one.c_str())) return 1;
    at = *end ? end + 1 : end;
  }
  return db.ok() ? 0 : 1;
}

int Add(const std::string& folder, int16_t table, const std::string& code, const std::string& name) {
  const char* t = TableName(table);
  // A fund needs its client's id as well, so it goes through AddFund.
  if (!t || table == kFunds || code.empty() || !Exists(folder)) return 1;
  Db db(folder, false);
  const std::string sql = std::string("INSERT INTO ") + t + "(code, name) VALUES(?, ?)";
  // The code is cut before it is stored, so two codes alike in their first kCodeWidth bytes
  // collide on UNIQUE and the second gives 1.
  return db.Run(sql.c_str(), {code.substr(0, kCodeWidth), name.substr(0, kNameWidth)}) ? 0 : 1;
}

// The client is given by code and stored by id. An account code is unique within its client only,
// so two clients may both have "TRUST".
int AddFund(const std::string& folder, const std::string& client, const std::string& account, const std::string& name) {
  const int32_t id = IdOf(folder, kClients, client);
  if (id < 0 || account.empty()) return 1;
  Db db(folder, false);
  return db.Run("INSERT INTO funds(client, code, name) VALUES(?3, ?1, ?2)",
                {account.substr(0, kCodeWidth), name.substr(0, kNameWidth)}, {id})
             ? 0
             : 1;
}

// Gives rows in code order, funds grouped by client id first; the last field is 0 for tables
// without a client. rows is emptied even when the answer is false.
bool Rows(const std::string& folder, int16_t table, std::vector<Row>* rows) {
  const char* t = TableName(table);
  rows->clear();
  if (!t || !Exists(folder)) return false;
  Db db(folder, false);
  const std::string sql = table == kFunds ? "SELECT id, code, name, client FROM funds ORDER BY client, code"
                                          : std::string("SELECT id, code, name, 0 FROM ") + t + " ORDER BY code";
  return db.Run(sql.c_str(), {}, {}, [&](sqlite3_stmt* st) {
    rows->push_back({sqlite3_column_int(st, 0), Text(st, 1), Text(st, 2), sqlite3_column_int(st, 3)});
  });
}

// -1 stands for an unknown code, a refused table and a failed query alike. The comparison regards
// case.
int32_t IdOf(const std::string& folder, int16_t table, const std::string& code) {
  const char* t = TableName(table);
  if (!t || table == kFunds || !Exists(folder)) return -1;
  Db db(folder, false);
  int32_t id = -1;
  const std::string sql = std::string("SELECT id FROM ") + t + " WHERE code = ?";
  db.Run(sql.c_str(), {code}, {}, [&](sqlite3_stmt* st) { id = sqlite3_column_int(st, 0); });
  return id;
}

bool FundExists(const std::string& folder, const std::string& client, const std::string& account) {
  const int32_t id = IdOf(folder, kClients, client);
  if (id < 0) return false;
  Db db(folder, false);
  bool found = false;
  // The text is bound first, so the account is ?1 and the client id ?2 although the SQL names them
  // the other way round.
  db.Run("SELECT 1 FROM funds WHERE client = ?2 AND code = ?1", {account}, {id},
         [&](sqlite3_stmt*) { found = true; });
  return found;
}

// A right is held when its number has a row; a failed query counts as not held.
bool RightHeld(const std::string& folder, int16_t right) {
  if (!Exists(folder)) return false;
  Db db(folder, false);
  bool held = false;
  db.Run("SELECT 1 FROM rights WHERE number = ?", {}, {right}, [&](sqlite3_stmt*) { held = true; });
  return held;
}

int SlipStore(const std::string& folder, char kind, const void* record, size_t size) {
  if (!record || !Exists(folder)) return 1;
  Db db(folder, false);
  // kind is stored as its character code, 'A' as 65, and the record as raw bytes.
  return db.Blob("INSERT INTO slips(kind, record) VALUES(?, ?)", kind, record, size) ? 0 : 1;
}

}  // namespace tbstore
