// Installing the program folder outside the build: installing again keeps
// the books, and users who cannot write the installed folder can work.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "buildpaths.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "run.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody: no rights on what root installs

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vantrel-inst-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    chmod(dir_.c_str(), 0755);  // others reach the installation
    prog_ = dir_ + "/vantrel";
  }
  void TearDown() override {
    // A folder made read-only by the test can be removed again.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_, ec); it != fs::recursive_directory_iterator(); ++it)
      if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  testrun::Result Install() {
    return testrun::Run({VANTREL_CMAKE, "--install", VANTREL_BUILD_DIR, "--prefix", prog_});
  }
  // Nothing beside a base folder's database but its lock file.
  void ExpectNoLogBeside(const std::string& folder) {
    for (const char* side : {"-wal", "-shm", "-journal"}) {
      std::string p = prog_ + "/" + folder + "/" + nx::kFolderDatabase + side;
      EXPECT_FALSE(fs::exists(p)) << p;
    }
  }
  // A child process does the record-manager work, so that this process holds
  // no connection to the installed folders (which would keep their logs).
  static int InChild(const std::function<int()>& work) {
    pid_t pid = fork();
    if (pid == 0) _exit(work());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_, prog_;
};

TEST_F(InstallTest, InstallingAgainUpdatesTheProgramAndKeepsTheBooks) {
  testrun::Result first = Install();
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  ExpectNoLogBeside("ZOR4BASE");
  ExpectNoLogBeside("ZORCDICT");

  // The sample company beside the program, taken at the first start, and
  // the user's company list.
  testrun::Result demo = testrun::Run({prog_ + "/vantrel", "--keys", "F10"});
  ASSERT_EQ(demo.exitCode, 0) << demo.err;
  ASSERT_NE(demo.out.find("Company: " + prog_ + "/SAMPDATA"), std::string::npos) << demo.out;
  std::string base = prog_ + "/ZOR4BASE";
  // An older installation lacks a message file the program has now.
  ASSERT_EQ(InChild([&] { return int(NxDelete((base + "/WZORRSC6.DAT").c_str())); }), 0);

  testrun::Result again = Install();
  ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
  ExpectNoLogBeside("ZOR4BASE");
  ExpectNoLogBeside("ZORCDICT");
  EXPECT_EQ(InChild([&] { return int(NxExists((base + "/WZORRSC6.DAT").c_str())); }), 0)
      << "the program's own file is installed again";
  EXPECT_EQ(InChild([&] {
              FileHandle h;
              if (h.OpenPath((base + "/ZORCID.DB").c_str(), nx::kModeReadOnly) != 0) return 1;
              int32_t n = NxRecordCount(h.get());
              h.Close();
              return n == 1 ? 0 : 2;
            }),
            0)
      << "the company list keeps its entry";

  int missing = -1;
  EXPECT_TRUE(CompanyFilesExist((prog_ + "/SAMPDATA").c_str(), &missing)) << "missing file " << missing;
  testrun::Result reopened = testrun::Run({prog_ + "/vantrel", "--keys", ""});
  EXPECT_EQ(reopened.exitCode, 0) << reopened.err;
  EXPECT_NE(reopened.out.find("Company: " + prog_ + "/SAMPDATA"), std::string::npos) << reopened.out;
}

// The base files the start-up check asks for are installed with the
// program; one missing is named and the program ends.
TEST_F(InstallTest, TheBaseFilesAreInstalledAndAMissingOneIsNamed) {
  testrun::Result installed = Install();
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  for (const char* help : {"WZORDTL.HLP", "WZORNDX.HLP"})
    EXPECT_TRUE(fs::is_regular_file(prog_ + "/ZOR4BASE/" + help)) << help;
  for (const char* file : {"WZORPRN.DB", "WZORVAR.DB"})
    EXPECT_EQ(InChild([&] { return int(NxExists((prog_ + "/ZOR4BASE/" + file).c_str())); }), 0) << file;

  std::string prog = dir_ + "/novars";
  fs::copy(prog_, prog, fs::copy_options::recursive);
  ASSERT_EQ(InChild([&] { return int(NxDelete((prog + "/ZOR4BASE/WZORVAR.DB").c_str())); }), 0);
  std::string company = dir_ + "/books";
  testrun::Result r = testrun::Run({prog + "/vantrel", "--keys", "", company});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find(" A file is missing from the Vantrel BASE subdirectory : WZORVAR.DB "), std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(company)) << "no company folder is made";
}

// A program file that is missing or not a data file stops the program
// before it touches the company, and the message names that file.
TEST_F(InstallTest, AMissingOrDamagedProgramFileIsNamed) {
  testrun::Result installed = Install();
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  struct Case {
    const char* file;  // in the program folder
    bool foreign;      // replaced by a plain file that is not a data file, else removed
    const char* says;
  };
  const Case cases[] = {
      {"ZOR4BASE/WZORIDX.DB", false, "status 12: The file was not found."},
      {"ZOR4BASE/WZORRSC3.DAT", true, "status 30: The file is not a data file of this system."},
      {"ZOR4BASE/ZORGEN2.DB", true, "status 30"},
      {"ZORCDICT/WZORCCOL.DB", false, "status 12"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string prog = dir_ + "/copy" + std::to_string(++round);
    fs::copy(prog_, prog, fs::copy_options::recursive);
    std::string path = prog + "/" + c.file;
    ASSERT_EQ(InChild([&] { return int(NxDelete(path.c_str())); }), 0);
    if (c.foreign) std::ofstream(path) << "not a data file";
    std::string company = dir_ + "/books" + std::to_string(round);
    testrun::Result r = testrun::Run({prog + "/vantrel", "--keys", "", company});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("the program's file " + path + " cannot be used"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(c.file), std::string::npos) << "the report on the screen names it\n" << r.out;
    EXPECT_FALSE(fs::exists(company)) << "no company folder is made";
  }
}

TEST_F(InstallTest, AUserWhoCannotWriteTheProgramFolderOpensTheirCompany) {
  bool root = geteuid() == 0;
  std::string setpriv = testrun::FindInPath("setpriv");
  if (root && setpriv.empty()) GTEST_SKIP() << "as root, setpriv is needed to run the program as another user";
  testrun::Result installed = Install();
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;

  // The user's own company, in a folder of theirs.
  std::string company = dir_ + "/books";
  hostprog::CompanyMake(VANTREL_PROG_DIR, company);
  // The owner's first start makes the company list and the station file
  // that every user then reads.
  ASSERT_EQ(testrun::Run({prog_ + "/vantrel", "--keys", "", company}).exitCode, 0);
  std::vector<std::string> argv = {prog_ + "/vantrel", "--keys", "Alt+E Down Down Down Down Enter", company};
  if (root) {
    for (const auto& e : fs::recursive_directory_iterator(company))
      ASSERT_EQ(lchown(e.path().c_str(), kOtherUser, kOtherUser), 0) << e.path();
    ASSERT_EQ(chown(company.c_str(), kOtherUser, kOtherUser), 0);
    std::string id = std::to_string(kOtherUser);
    argv.insert(argv.begin(), {setpriv, "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  } else {
    // The program folder is taken away from its owner instead.
    const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& e : fs::recursive_directory_iterator(prog_))
      fs::permissions(e.path(), write, fs::perm_options::remove);
    fs::permissions(prog_, write, fs::perm_options::remove);
  }
  testrun::Result r = testrun::Run(argv);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"Master Items...\""), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("Company: " + company), std::string::npos) << r.out;
  ExpectNoLogBeside("ZOR4BASE");
  ExpectNoLogBeside("ZORCDICT");

}

}  // namespace
