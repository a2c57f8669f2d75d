// Installing the program folder outside the build: installing again keeps
// the books, and users who cannot write the installed folder can work.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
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
#include "core/companylist.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/custvend_record.h"
#include "run.h"
#include "storedforms.h"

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
    if (!dir_.empty()) storedforms::ExpectStoredFormsUnder(dir_);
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

  // Work done as kOtherUser, with home as HOME and the current folder, and
  // no XDG_CONFIG_HOME: the exit code of work, or -1.
  static int AsOtherUser(const std::string& home, const std::function<int()>& work) {
    return InChild([&] {
      if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) return 125;
      setenv("HOME", home.c_str(), 1);
      unsetenv("XDG_CONFIG_HOME");
      if (chdir(home.c_str()) != 0) return 125;
      return work();
    });
  }
  // The program run as kOtherUser; the screen it prints comes back in out.
  testrun::Result RunAsOtherUser(const std::string& home, const std::vector<std::string>& args) {
    const std::string screen = dir_ + "/screen.txt";
    std::ofstream{screen};  // the user may write it, not make it
    chmod(screen.c_str(), 0666);
    testrun::Result r;
    r.exitCode = AsOtherUser(home, [&] {
      int fd = open(screen.c_str(), O_WRONLY | O_TRUNC);
      if (fd < 0) return 126;
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      std::vector<std::string> argv = {prog_ + "/vantrel"};
      argv.insert(argv.end(), args.begin(), args.end());
      std::vector<char*> c;
      for (std::string& a : argv) c.push_back(a.data());
      c.push_back(nullptr);
      execv(c[0], c.data());
      return 127;
    });
    std::ifstream in(screen);
    r.out.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }

  std::string dir_, prog_;
};

TEST_F(InstallTest, InstallingAgainUpdatesTheProgramAndKeepsTheBooks) {
  testrun::Result first = Install();
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  // The optional office libraries are loaded from the program folder.
  for (const char* library : {"KyOffice.so", "ZorOffi.so"}) EXPECT_TRUE(fs::exists(prog_ + "/" + library)) << library;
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
    // The report on the screen names the file and its folder.
    const std::string file = c.file;
    const std::string name = file.substr(file.find('/') + 1), folder = prog + "/" + file.substr(0, file.find('/'));
    EXPECT_NE(r.out.find(name + ", in folder"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(folder + "."), std::string::npos) << r.out;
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
  std::vector<std::string> argv = {prog_ + "/vantrel", "--keys", "Alt+F \"s\" Esc", company};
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
    // Their settings folder goes in a home of the test's, not the real one.
    fs::create_directory(dir_ + "/home");
    argv.insert(argv.begin(), {"/usr/bin/env", "-u", "XDG_CONFIG_HOME", "HOME=" + dir_ + "/home"});
  }
  testrun::Result r = testrun::Run(argv);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Company: " + company), std::string::npos) << r.out;
  ExpectNoLogBeside("ZOR4BASE");
  ExpectNoLogBeside("ZORCDICT");

}

// A user who cannot write a program folder that root installed starts
// without a folder, makes a company in their home, opens it and saves a
// customer; their company list lives in their own settings folder.
TEST_F(InstallTest, AnOrdinaryUserMakesAndUsesACompanyOfTheirOwn) {
  if (geteuid() != 0)
    GTEST_SKIP() << "runs as root only: root installs the program and the test works as another user";
  testrun::Result installed = Install();
  ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  const std::string home = dir_ + "/home";
  fs::create_directory(home);
  ASSERT_EQ(chown(home.c_str(), kOtherUser, kOtherUser), 0);
  const std::string company = home + "/ZORFILES";
  const std::string baseDb = prog_ + "/ZOR4BASE/" + nx::kFolderDatabase;
  const auto baseWritten = fs::last_write_time(baseDb);

  // The first-run screen's "Add new company data" offers a folder in the
  // home, which is made; the list shows the new company and Enter opens it.
  testrun::Result made =
      RunAsOtherUser(home, {"--keys", "Space F10 \"My Shop\" Enter Enter Enter Space*8 Enter F10 Enter"});
  EXPECT_EQ(made.exitCode, 0) << made.out;
  ASSERT_NE(made.out.find("Company: " + company + " "), std::string::npos) << made.out;
  EXPECT_EQ(made.out.find("Error #"), std::string::npos) << made.out;
  struct stat st {};
  ASSERT_EQ(stat(company.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtherUser);
  EXPECT_EQ(CompanyVersionDetect(company.c_str(), nullptr), kVersionNewest);
  // The list is the user's: in their settings folder, not the program's.
  const std::string settings = home + "/.config/vantrel";
  EXPECT_EQ(InChild([&] {
              std::vector<CompanyRecord> listed(4);
              int count = 0;
              CompanyIdListRead(settings.c_str(), listed.data(), int(listed.size()), &count);
              return count == 1 && std::string(listed[0].folder) == company ? 0 : 1;
            }),
            0);
  EXPECT_EQ(fs::last_write_time(baseDb), baseWritten) << "nothing of the user's in the program folder";
  ExpectNoLogBeside("ZOR4BASE");

  // Started again without a folder, the user's default company opens and
  // takes a customer with the tax and terms codes the new company ships.
  testrun::Result saved = RunAsOtherUser(
      home, {"--keys", "Alt+E Down Enter \"C100\" Enter \"Acme Ltd\" Enter*18 \"STAX\" Enter \"N30\" Enter F10"});
  EXPECT_EQ(saved.exitCode, 0) << saved.out;
  EXPECT_NE(saved.out.find("My Shop"), std::string::npos) << saved.out;
  EXPECT_EQ(AsOtherUser(home,
                        [&] {
                          FileHandle h;
                          if (h.OpenPath((company + "/ZORCUST.DB").c_str(), nx::kModeReadOnly) != 0) return 1;
                          TagCustVend c{};
                          char key[nx::kMaxKeyLength + 1] = {};
                          if (NxRead(nx::kOpGetFirst, h.get(), key, &c, sizeof c) != 0) return 2;
                          if (hostprog::Trim(c.code, sizeof c.code) != "C100") return 3;
                          return hostprog::Trim(c.taxCode, sizeof c.taxCode) == "STAX" &&
                                         hostprog::Trim(c.termsCode, sizeof c.termsCode) == "N30"
                                     ? 0
                                     : 4;
                        }),
            0)
      << saved.out;
}

}  // namespace
