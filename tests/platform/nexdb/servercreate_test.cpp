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

// Drafts of the template that processes pid left on the server.
std::string DraftsOf(pid_t pid) {
  return Value("postgres", "SELECT count(*) FROM pg_database WHERE datname LIKE 'nx\\_template\\_" +
                               std::to_string(pid) + "\\_%'");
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

std::string Message() {
  char buf[512];
  NxServerMessage(buf, sizeof buf);
  return buf;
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
  EXPECT_EQ(DraftsOf(getpid()), "0") << "no draft left behind";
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
    if (pid == 0) {
      const int16_t st = NxServerCreateCompany(folder.c_str());
      if (st != kOk) std::fprintf(stderr, "station %d: %d %s\n", int(getpid()), st, Message().c_str());
      _exit(st);
    }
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
  for (pid_t pid : kids) EXPECT_EQ(DraftsOf(pid), "0");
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
  // A service the service file does not know: no server to ask.
  Link(a, db, "nosuchservice");
  EXPECT_EQ(NxServerCreateCompany(a.Path().c_str()), kIoError);
  EXPECT_NE(Message().find("(service nosuchservice, database " + db + "): cannot connect"), std::string::npos)
      << Message();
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

// A data file copied between a folder's own database and a server, either
// way: its keys (a segmented one, duplicates in their order, letters
// without regard to case), a variable-length record and every record; an
// existing target kept unless overwritten; a copy that fails leaves no file.
TEST(ServerCopy, AFileCopiedBetweenEnginesKeepsItsKeysAndRecords) {
  std::string why;
  ASSERT_TRUE(pgtest::Ready(&why)) << why;
  nxtest::TempDir local, server, back;
  ASSERT_TRUE(nxtest::LinkToServer(server));
  Layout l;
  l.recordLength = 16;
  l.flags = kFileVariableLength;
  l.Key({Seg(1, 4, 0, kTypeInteger)});
  l.Key({Seg(5, 6, kKeyDuplicates | kKeyCaseInsensitive), Seg(11, 2, kKeyDuplicates, kTypeInteger)});
  const std::string from = local.File("CUST.DB"), to = server.File("CUST.DB"), again = back.File("CUST.DB");
  ASSERT_EQ(l.Create(from), kOk);
  struct Row {
    int32_t id;
    const char* name;
    int16_t n;
    std::string tail;
  };
  const std::vector<Row> rows = {{1, "smith ", 2, ""}, {2, "SMITH ", 1, ""}, {3, "jones ", 0, "a longer tail"},
                                 {4, "Smith ", 2, ""}};
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, from.c_str(), kModeNormal), kOk);
  for (const Row& r : rows) {
    Rec rec(16 + int(r.tail.size()));
    rec.Put<int32_t>(0, r.id).Put<int16_t>(10, r.n);
    std::memcpy(rec.data() + 4, r.name, 6);
    std::memcpy(rec.data() + 16, r.tail.data(), r.tail.size());
    ASSERT_EQ(NxWrite(kOpInsert, h, nullptr, rec.data(), int32_t(rec.size())), kOk);
  }
  NxClose(h);

  // The ids along key 1, and the whole records by id.
  auto byName = [](const std::string& path, std::vector<std::string>* records) {
    std::vector<int32_t> ids;
    int16_t f = 0;
    EXPECT_EQ(NxOpen(&f, path.c_str(), kModeReadOnly), kOk) << path;
    NxSetDefaults(f, 1, -1);
    std::vector<uint8_t> buf(256), key(kMaxKeyLength + 1);
    for (int16_t st = NxRead(kOpGetFirst, f, key.data(), buf.data(), 256); st == kOk;
         st = NxRead(kOpGetNext, f, key.data(), buf.data(), 256)) {
      int32_t id;
      std::memcpy(&id, buf.data(), 4);
      ids.push_back(id);
      records->push_back(std::string(reinterpret_cast<char*>(buf.data()), size_t(NxLastLength(f))));
    }
    NxClose(f);
    return ids;
  };
  std::vector<std::string> original, copied, returned;
  const std::vector<int32_t> order = byName(from, &original);
  ASSERT_EQ(order, (std::vector<int32_t>{3, 2, 1, 4}));

  ASSERT_EQ(NxCopy(from.c_str(), to.c_str()), kOk) << Message();
  EXPECT_EQ(byName(to, &copied), order);
  EXPECT_EQ(copied, original);
  EXPECT_EQ(NxCopy(from.c_str(), to.c_str()), kFileExists);
  EXPECT_EQ(NxCopy(from.c_str(), to.c_str(), 1), kOk);
  ASSERT_EQ(NxCopy(to.c_str(), again.c_str()), kOk);
  EXPECT_EQ(byName(again, &returned), order);
  EXPECT_EQ(returned, original);

  // The third record written fails: nothing of the copy is left.
  const std::string lost = server.File("LOST.DB");
  ASSERT_EQ(NxFaultSet("LOST.DB", kFaultWrite, 3, kDiskFull), kOk);
  EXPECT_EQ(NxCopy(from.c_str(), lost.c_str()), kDiskFull);
  NxFaultClear();
  EXPECT_EQ(NxExists(lost.c_str()), kFileNotFound);
}

}  // namespace servercreatetest
