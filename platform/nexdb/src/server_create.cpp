// A new company on a database server: its database cloned from the server's
// company template, which holds the empty catalogue and is made once, on the
// first need. The statements go over a connection of their own to the
// server's maintenance database (a database cannot be created from inside
// one); the names in them come only from a checked link file or the
// template's checked name, and are quoted as identifiers.
#include <libpq-fe.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine.h"
#include "link.h"
#include "nexdb/nexdb.h"
#include "store.h"

namespace nx::detail {

namespace {

constexpr const char* kTemplateDefault = "vantrel_template";
constexpr const char* kTemplateSetting = "NX_SERVER_TEMPLATE";
constexpr const char* kMaintenanceDb = "postgres";
constexpr const char* kDuplicateDatabase = "42P04";
// Two names taken at once: the catalogue's unique index says so instead.
constexpr const char* kUniqueViolation = "23505";

bool NameTaken(const std::string& state) { return state == kDuplicateDatabase || state == kUniqueViolation; }

// What NxServerMessage gives: the same text the engine's failures leave.
void Note(const ServerLink& link, const std::string& what, const std::string& detail = std::string()) {
  std::string text = "database server (service " + link.service + ", database " + link.dbname + "): " + what;
  if (!detail.empty()) text += ": " + detail;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  NoteServerFailure(text);
}

int16_t StatusOf(const std::string& state) {
  if (state == "42501") return kPermissionDenied;  // no right to create databases
  if (state == "55006") return kFileLocked;        // the template is in use
  if (state == "3D000") return kFileNotFound;
  if (state == "53100") return kDiskFull;
  return kIoError;
}

// One connection of the service's, to database db.
class Session {
 public:
  Session(const ServerLink& link, const std::string& db) : link_(link) {
    const char* keys[] = {"service", "dbname", "application_name", nullptr};
    const char* vals[] = {link.service.c_str(), db.c_str(), "vantrel", nullptr};
    conn_ = PQconnectdbParams(keys, vals, 0);
  }
  ~Session() { PQfinish(conn_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // kOk, or the failure noted with what was being done.
  int16_t Connected(const std::string& what) {
    if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) return kOk;
    const std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
    Note(link_, what, msg);
    if (msg.find("permission denied") != std::string::npos) return kPermissionDenied;
    if (msg.find("does not exist") != std::string::npos) return kFileNotFound;
    return kIoError;
  }
  std::string Ident(const std::string& name) const {
    char* q = PQescapeIdentifier(conn_, name.c_str(), name.size());
    std::string out = q ? q : "";
    PQfreemem(q);
    return out;
  }
  // Runs sql with text parameters; *state receives the SQLSTATE of a failure,
  // noted with what (an empty what: not noted; the text stays in Error()).
  int16_t Run(const std::string& what, const std::string& sql, const std::vector<std::string>& params = {},
              std::string* state = nullptr, PGresult** keep = nullptr) {
    std::vector<const char*> v;
    for (const std::string& p : params) v.push_back(p.c_str());
    PGresult* r = PQexecParams(conn_, sql.c_str(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    const ExecStatusType t = PQresultStatus(r);
    int16_t s = kOk;
    if (t != PGRES_COMMAND_OK && t != PGRES_TUPLES_OK) {
      const char* code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      if (state) *state = code ? code : "";
      s = PQstatus(conn_) == CONNECTION_OK ? StatusOf(code ? code : "") : kIoError;
      error_ = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
      if (!what.empty()) Note(link_, what, error_);
    }
    if (keep != nullptr && s == kOk) {
      *keep = r;
    } else {
      PQclear(r);
    }
    return s;
  }
  const std::string& Error() const { return error_; }
  // The first value of a query's first row, as text ("" when there is none).
  int16_t Value(const std::string& what, const std::string& sql, const std::vector<std::string>& params,
                std::string* out) {
    PGresult* r = nullptr;
    int16_t s = Run(what, sql, params, nullptr, &r);
    *out = s == kOk && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return s;
  }

 private:
  ServerLink link_;
  PGconn* conn_ = nullptr;
  std::string error_;
};

// The template's name: the setting's when given, held to the link file's
// rules for a database name.
int16_t TemplateName(const ServerLink& link, std::string* out) {
  const char* set = getenv(kTemplateSetting);
  if (set == nullptr || *set == 0) {
    *out = kTemplateDefault;
    return kOk;
  }
  ServerLink checked;
  if (ParseServerLink("service=" + link.service + " dbname=" + set, &checked) != kOk) return kInvalidFileName;
  *out = checked.dbname;
  return kOk;
}

// The empty catalogue, made in database db the way the engine makes it for
// its first data file.
int16_t CatalogueMake(const ServerLink& link, const std::string& db) {
  std::unique_ptr<Store> store;
  int16_t s = OpenServerStore(ServerLink{link.service, db}, &store);
  if (s != kOk) return s;
  Meta meta;
  meta.spec.recordLength = 4;
  const std::string name = "NXTEMPLATE.DB";
  s = store->Create(name, meta, false);
  if (s == kOk) s = store->Drop(name);
  if (s != kOk) Note(link, "cannot make the company template", store->LastError());
  return s;
}

// Makes the template when the server has none. It is made under a name of
// its own and renamed when complete, so that no creation ever clones a
// template half made, and two stations making it at once both succeed.
int16_t TemplateEnsure(Session& admin, const ServerLink& link, const std::string& tmpl) {
  std::string found;
  int16_t s = admin.Value("cannot read the databases", "SELECT 1 FROM pg_database WHERE datname = $1", {tmpl}, &found);
  if (s != kOk || !found.empty()) return s;
  static std::atomic<int> counter{0};
  const std::string draft = "nx_template_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  const std::string d = admin.Ident(draft);
  s = admin.Run("cannot make the company template",
                "CREATE DATABASE " + d + " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'");
  if (s != kOk) return s;
  s = CatalogueMake(link, draft);
  // Any role that may create databases may clone it.
  if (s == kOk) s = admin.Run("cannot make the company template", "ALTER DATABASE " + d + " IS_TEMPLATE true");
  std::string state;
  if (s == kOk) {
    s = admin.Run("cannot make the company template", "ALTER DATABASE " + d + " RENAME TO " + admin.Ident(tmpl), {},
                  &state);
    if (s == kOk) return kOk;
    if (NameTaken(state)) s = kOk;  // another station made it meanwhile
  }
  admin.Run("", "ALTER DATABASE " + d + " IS_TEMPLATE false");
  admin.Run("", "DROP DATABASE IF EXISTS " + d);
  return s;
}

// The company's database was there already: taken when it holds no data
// file (empty, or left by a creation that failed), never written over when
// it holds a company or another program's tables.
int16_t ExistingCheck(const ServerLink& link) {
  Session co(link, link.dbname);
  int16_t s = co.Connected("cannot connect");
  if (s != kOk) return s;
  std::string catalogue, relations;
  s = co.Value("cannot read the database", "SELECT to_regclass('nx.files') IS NOT NULL", {}, &catalogue);
  if (s != kOk) return s;
  if (catalogue == "t") {
    std::string files;
    s = co.Value("cannot read the database", "SELECT count(*) FROM nx.files", {}, &files);
    if (s != kOk) return s;
    if (files == "0") return kOk;
    Note(link, "the database already holds a company; it is left as it is");
    return kFileExists;
  }
  s = co.Value("cannot read the database",
               "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
               "WHERE n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%'",
               {}, &relations);
  if (s != kOk) return s;
  if (relations == "0") return kOk;
  Note(link, "the database holds another program's tables; it is left as it is");
  return kNotRecordManagerFile;
}

int16_t CreateCompany(const char* folder) {
  if (folder == nullptr || *folder == 0) return kInvalidFileName;
  ServerLink link;
  int16_t s = ReadServerLink(folder, &link);
  if (s != kOk) return s;
  std::string tmpl;
  if ((s = TemplateName(link, &tmpl)) != kOk) return s;
  // The server's own databases are never a company's.
  for (const char* own : {kMaintenanceDb, "template0", "template1", tmpl.c_str()}) {
    if (link.dbname == own) {
      Note(link, "the database is the server's own, not a company's");
      return kInvalidFileName;
    }
  }
  Session admin(link, kMaintenanceDb);
  if ((s = admin.Connected("cannot connect")) != kOk) return s;
  if ((s = TemplateEnsure(admin, link, tmpl)) != kOk) return s;
  std::string state;
  s = admin.Run("", "CREATE DATABASE " + admin.Ident(link.dbname) + " TEMPLATE " + admin.Ident(tmpl), {}, &state);
  if (s != kOk && NameTaken(state)) return ExistingCheck(link);
  if (s != kOk) Note(link, "cannot create the company's database", admin.Error());
  return s;
}

}  // namespace

}  // namespace nx::detail

int16_t NxServerCreateCompany(const char* folder) { return nx::detail::CreateCompany(folder); }
