#include "core/filehandle.h"
#include "core/msglog.h"
#include "corefiles.h"

#include "pgscratch.h"
#include "screens.h"

namespace corefiles {

std::vector<Report>& Reports() {
  static std::vector<Report> reports;
  return reports;
}

void Capture(const DbErrorReport& r) {
  // The screen would show this report: the run-time's check holds for it too.
  if (NxInWriteTransaction() != 0)
    ADD_FAILURE() << "record-manager report inside a write transaction: status " << r.status << ", operation "
                  << r.operation << ", " << r.path;
  Reports().push_back({r.status, r.operation, r.path});
}

std::string ProgDir() {
  const char* env = std::getenv("VANTREL_PROG_DIR");
  return env && *env ? env : VANTREL_PROG_DIR;
}

void Touch(const std::string& path) {
  nx::NxFileSpec spec{};
  spec.recordLength = 4;
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec key{};
  key.position = 1;
  key.length = 4;
  key.flags = nx::kKeyDuplicates;
  ASSERT_EQ(NxCreate(path.c_str(), &spec, &key, sizeof key), nx::kOk) << path;
  FileHandle h;
  ASSERT_EQ(h.OpenPath(path.c_str()), nx::kOk) << path;
  char record[4] = {'x', ' ', ' ', ' '};
  EXPECT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, record, sizeof record), nx::kOk) << path;
}

void TouchPlain(const std::string& path) { std::ofstream(path) << "x"; }

bool DataFileExists(const std::string& path) { return NxExists(path.c_str()) == nx::kOk; }

void FolderTest::SetUp() {
  char tmpl[] = "/tmp/vantrel-core-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  // VANTREL_TEST_ON_SERVER=1: the folder's files go to a database of the
  // scratch server, so that a test program runs its company tests on the
  // server engine too.
  const bool server =
      engine_ == Engine::kServer || (engine_ == Engine::kAsEnvironment && std::getenv("VANTREL_TEST_ON_SERVER"));
  if (server) {
    std::string db = pgtest::NewDatabase();
    ASSERT_FALSE(db.empty());
    std::ofstream(dir_ + "/" + nx::kServerLinkFile) << "service=" << pgtest::kService << " dbname=" << db << "\n";
  }
  state_ = *SharedStateGet();
  program_ = ProgramPath();
  data_ = DataPath();
  base_ = BasePath();
  Reports().clear();
  previousHook_ = DbErrorHookSet(&Capture);
}

void FolderTest::TearDown() {
  // A message log a test left open would take the next test's lines.
  if (MsgLogIsOpen()) MsgLogClose();
  DbErrorHookSet(previousHook_);
  PathsSet(program_.c_str(), data_.c_str(), base_.c_str());
  *SharedStateGet() = state_;
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace corefiles

// With the reports it clears: a program that types on screens but captures
// no reports never links it.
ReportsAfter::ReportsAfter(const std::string& before, const std::string& after) : HookRecorder(before + " " + after) {
  std::vector<int32_t> keys;
  std::string error;
  EXPECT_TRUE(PkKeyScriptParse(before, &keys, &error)) << error;
  hookAt = keys.size() + 1;
  hook = [] { corefiles::Reports().clear(); };
}
