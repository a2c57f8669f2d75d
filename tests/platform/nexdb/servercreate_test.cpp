// A new company's database on a server: cloned from the company template
// made on the first need, never over a database that holds something, and
// only from a link file that says nothing but a service and a name.
#include <libpq-fe.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>

#include "nxtest.h"

using namespace nx;
using nxtest::Layout;
using nxtest::Rec;
using nxtest::Seg;

namespace servercreatetest {

// The first value of a query as the scratch server's superuser; "" when
// there is none or it fails.
std::string Value(const std::string& db, const std::string& sql) {
  const char* keys[] = {"service", "dbname", nullptr};
  const char* vals[] = {pgtest::kService, db.c_str(), nullptr};
  PGconn* c = PQconnectdbParams(keys, vals, 0);
  std::string out;
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) out = PQgetvalue(r, 0, 0);
    PQclear(r);
  }
  PQfinish(c);
  return out;
}

// A name no database of the scratch server has.
std::string FreshName(const std::string& stem) {
  static std::atomic<int> counter{0};
  return stem + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

std::string Oid(const std::string& db) {
  return Value("postgres", "SELECT oid FROM pg_database WHERE datname = '" + db + "'");
}

Layout KeyedByInt() {
  Layout l;
  l.recordLength = 16;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  return l;
}

// A data file made in the folder takes a record and gives it back.
void ExpectWorks(const nxtest::TempDir& dir, const std::string& label) {
  const std::string path = dir.File("WORK.DB");
  ASSERT_EQ(KeyedByInt().Create(path), kOk) << label;
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), kModeNormal), kOk) << label;
  Rec r(16);
  r.Put<int32_t>(0, 7);
  EXPECT_EQ(NxWrite(kOpInsert, h, nullptr, r.data(), 0), kOk) << label;
  int32_t key = 7;
  EXPECT_EQ(NxRead(kOpGetEqual, h, &key, r.data(), 0), kOk) << label;
  NxClose(h);
}

// Each test with a template of its own, so that its first need is this
// test's and no other test's creations touch it.
class ServerCreate : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(pgtest::Ready(&why)) << why;
    tmpl = FreshName("nxtpl");
    setenv("NX_SERVER_TEMPLATE", tmpl.c_str(), 1);
  }
  void TearDown() override { unsetenv("NX_SERVER_TEMPLATE"); }
  static void Link(const nxtest::TempDir& d, const std::string& db, const std::string& service = pgtest::kService) {
    nxtest::WriteBytes(d.File(kServerLinkFile), "service=" + service + " dbname=" + db + "\n");
  }
  static std::string Message() {
    char buf[512];
    NxServerMessage(buf, sizeof buf);
    return buf;
  }
  std::string tmpl;
  nxtest::TempDir a, b;
};

TEST_F(ServerCreate, TheTemplateIsMadeOnceAndEachCompanyIsClonedFromIt) {
  ASSERT_EQ(Oid(tmpl), "");
  const std::string first = FreshName("nxco"), second = FreshName("nxco");
  Link(a, first);
  ASSERT_EQ(NxServerCreateCompany(a.Path().c_str()), kOk) << Message();
  const std::string made = Oid(tmpl);
  ASSERT_NE(made, "") << "made on the first need";
  EXPECT_EQ(Value(tmpl, "SELECT count(*) FROM nx.files"), "0") << "the empty catalogue";
  EXPECT_EQ(Value("postgres", "SELECT datistemplate FROM pg_database WHERE datname = '" + tmpl + "'"), "t");
  EXPECT_EQ(Value("postgres", "SELECT count(*) FROM pg_database WHERE datname LIKE 'nx\\_template\\_%'"), "0")
      << "no draft left behind";
  EXPECT_EQ(Value(first, "SELECT count(*) FROM nx.files"), "0") << "the catalogue came with the clone";
  ExpectWorks(a, first);

  Link(b, second);
  ASSERT_EQ(NxServerCreateCompany(b.Path().c_str()), kOk) << Message();
  EXPECT_EQ(Oid(tmpl), made) << "the same template, not made again";
  EXPECT_EQ(nxtest::ListFiles(b.Path()), std::vector<std::string>{}) << "nothing of the first company";
  ExpectWorks(b, second);
  EXPECT_EQ(nxtest::ReadBytes(a.File(kFolderDatabase)), "") << "no database of the folder's own";
}

// Two stations making the first company of a server at once: one template,
// both companies made.
TEST_F(ServerCreate, TwoStationsMakingTheTemplateAtOnceBothSucceed) {
  const std::string first = FreshName("nxco"), second = FreshName("nxco");
  Link(a, first);
  Link(b, second);
  std::vector<pid_t> kids;
  for (const nxtest::TempDir* d : {&a, &b}) {
    const std::string folder = d->Path();
    pid_t pid = fork();
    if (pid == 0) _exit(NxServerCreateCompany(folder.c_str()));
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kOk);
  }
  EXPECT_NE(Oid(tmpl), "");
  EXPECT_NE(Oid(first), "");
  EXPECT_NE(Oid(second), "");
  EXPECT_EQ(Value("postgres", "SELECT count(*) FROM pg_database WHERE datname LIKE 'nx\\_template\\_%'"), "0");
}

// A database already there is taken only when it holds nothing.
TEST_F(ServerCreate, ADatabaseThatHoldsSomethingIsNeverWrittenOver) {
  // A company with a data file in it.
  const std::string company = FreshName("nxco");
  Link(a, company);
  ASSERT_EQ(NxServerCreateCompany(a.Path().c_str()), kOk) << Message();
  ASSERT_EQ(KeyedByInt().Create(a.File("KEPT.DB")), kOk);
  EXPECT_EQ(NxServerCreateCompany(a.Path().c_str()), kFileExists);
  EXPECT_NE(Message().find("database " + company + "): the database already holds a company"), std::string::npos)
      << Message();
  EXPECT_EQ(nxtest::ListFiles(a.Path()), std::vector<std::string>{"KEPT.DB"});

  // Another program's tables.
  const std::string foreign = pgtest::NewDatabase();
  ASSERT_EQ(pgtest::Exec(foreign, "CREATE TABLE ledger(x int)"), "");
  Link(b, foreign);
  EXPECT_EQ(NxServerCreateCompany(b.Path().c_str()), kNotRecordManagerFile);
  EXPECT_EQ(Value(foreign, "SELECT to_regclass('nx.files') IS NULL"), "t");

  // An empty database, as an administrator makes one: taken.
  nxtest::TempDir c;
  const std::string empty = pgtest::NewDatabase();
  Link(c, empty);
  EXPECT_EQ(NxServerCreateCompany(c.Path().c_str()), kOk) << Message();
  ExpectWorks(c, empty);
}

TEST_F(ServerCreate, OnlyAPlainLinkFileNamingACompanyDatabaseIsTaken) {
  struct Case {
    std::string link;
    int16_t status;
  };
  const std::string db = FreshName("nxco");
  const std::vector<Case> cases = {
      {"", kInvalidFileName},
      {"dbname=" + db, kInvalidFileName},
      {"service=nxtest dbname=" + db + " host=elsewhere", kInvalidFileName},
      {"service=nxtest dbname=" + db + ";DROP", kInvalidFileName},
      {"service=nxtest dbname=\"" + db + "\"", kInvalidFileName},
      {"service=nxtest dbname=postgres", kInvalidFileName},
      {"service=nxtest dbname=template1", kInvalidFileName},
      {"service=nxtest dbname=" + tmpl, kInvalidFileName},
  };
  for (const Case& c : cases) {
    nxtest::WriteBytes(a.File(kServerLinkFile), c.link);
    EXPECT_EQ(NxServerCreateCompany(a.Path().c_str()), c.status) << c.link;
  }
  EXPECT_EQ(Oid(db), "") << "nothing made";
  EXPECT_EQ(NxServerCreateCompany(b.Path().c_str()), kFileNotFound) << "no link file";
  EXPECT_EQ(NxServerCreateCompany(nullptr), kInvalidFileName);
  // The template's name is held to the same rules.
  setenv("NX_SERVER_TEMPLATE", "tpl;DROP", 1);
  Link(a, db);
  EXPECT_EQ(NxServerCreateCompany(a.Path().c_str()), kInvalidFileName);
  EXPECT_EQ(Oid(db), "");
}

// Capitals, a hyphen and a dot: the name reaches the server quoted, as
// written.
TEST_F(ServerCreate, ANameThatNeedsQuotesIsMadeAsWritten) {
  const std::string db = "Acme-Books." + FreshName("Co");
  Link(a, db);
  ASSERT_EQ(NxServerCreateCompany(a.Path().c_str()), kOk) << Message();
  EXPECT_NE(Oid(db), "");
  std::string folded = db;
  for (char& ch : folded) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(Oid(folded), "") << "not folded to small letters";
  ExpectWorks(a, db);
}

// A role that may not create databases gets 94 and the server's word.
TEST_F(ServerCreate, ARoleWithoutTheRightToCreateDatabasesIsRefused) {
  // The template is there: the refusal is the company's database's.
  Link(a, FreshName("nxco"));
  ASSERT_EQ(NxServerCreateCompany(a.Path().c_str()), kOk) << Message();
  const std::string role = FreshName("nxclerk");
  ASSERT_EQ(pgtest::Exec("postgres", "CREATE ROLE " + role + " LOGIN NOCREATEDB"), "");
  // A service file with the scratch server's entry and one for the role.
  const char* was = getenv("PGSERVICEFILE");
  ASSERT_NE(was, nullptr);
  const std::string previous = was;
  std::string text = nxtest::ReadBytes(previous);
  std::string clerk = text;
  clerk.replace(clerk.find("[nxtest]"), 8, "[nxclerk]");
  clerk.replace(clerk.find("user=nxtest"), 11, "user=" + role);
  nxtest::TempDir conf;
  nxtest::WriteBytes(conf.File("pg_service.conf"), text + "\n" + clerk);
  setenv("PGSERVICEFILE", conf.File("pg_service.conf").c_str(), 1);
  const std::string db = FreshName("nxco");
  Link(b, db, "nxclerk");
  EXPECT_EQ(NxServerCreateCompany(b.Path().c_str()), kPermissionDenied);
  EXPECT_NE(Message().find("service nxclerk, database " + db + "): cannot create the company's database"),
            std::string::npos)
      << Message();
  setenv("PGSERVICEFILE", previous.c_str(), 1);
  EXPECT_EQ(Oid(db), "");
}

}  // namespace servercreatetest
