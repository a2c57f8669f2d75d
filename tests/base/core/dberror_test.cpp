// What a user is told when the system cannot use a data file: the status
// names the cause, the report names the file, and the message under it says
// what the cause is.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/dberrorline.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "panelkit/boxes.h"
#include "peer.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

// Holds the report's texts as strings of its own, and a status of -1 means that no report has been
// kept yet.
struct Seen {
  int status = -1, operation = 0, message = 0;
  std::string path, text;
};

// The hook is a plain function with no argument for context, so the place to store the report has
// to be a global. It is set inside the child process; while it is null, Keep does nothing.
Seen* g_seen = nullptr;
void Keep(const DbErrorReport& r) {
  // The first report wins. A failure can set off others further up, and those would hide the cause
  // under test. Null texts become empty strings, since a string cannot be built from null.
  if (g_seen && g_seen->status == -1)
    *g_seen = Seen{r.status, r.operation, r.messageNo, r.path ? r.path : "", r.text ? r.text : ""};
}

// Runs the cause in a process of its own (its user, its limits) and brings
// back the first report it made.
Seen InProcess(const std::function<void()>& cause) {
  Peer peer([&](Peer& self) {
    Seen seen;
    g_seen = &seen;
    DbErrorHookSet(&Keep);
    cause();
    std::ostringstream out;
    // One value to a line, in the order the parent reads them back below. The two must change
    // together, and neither path nor text may hold a line break.
    out << seen.status << '\n' << seen.operation << '\n' << seen.message << '\n' << seen.path << '\n' << seen.text;
    self.SendText(out.str());
    return 0;
  });
  std::istringstream in(peer.RecvAll());
  // The child's output is read to its end before the wait, so the child is not waited for while it
  // still has text to hand over.
  peer.Join();
  Seen seen;
  std::string line;
  // If nothing arrives, status keeps its -1 and the comparison in the test fails instead of
  // passing by chance.
  if (std::getline(in, line)) seen.status = std::stoi(line);
  if (std::getline(in, line)) seen.operation = std::stoi(line);
  if (std::getline(in, line)) seen.message = std::stoi(line);
  std::getline(in, seen.path);
  std::getline(in, seen.text);
  return seen;
}

// Gives each test a company folder, books, with a preference file already created in it, so that a
// later failure comes from the cause set up by the case and not from a file that was never there.
class Causes : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    company_ = dir_ + "/books";
    fs::create_directory(company_);
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), company_.c_str(), nullptr), 0);
    ASSERT_EQ(FileCreate(kFileGnrl, 0, nullptr, nullptr, nullptr), 0);
    NxIdle();
  }
  std::string company_;
};

// Opens the preference file as every screen does, reporting a failure.
void OpenPreferences() {
  FileHandle gnrl;
  gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll);
}

// Each cause runs in a child process, because a dropped user, a lowered descriptor limit or
// changed folders would otherwise stay in force for the cases after it.
TEST_F(Causes, EachCauseGivesItsStatusTheFileAndItsText) {
  const std::string gnrl = company_ + "/ZORGNRL.DB";
  const std::string deep = company_ + "/" + std::string(300, 'n');  // a name longer than the system allows
  std::string wide = dir_;  // longer than any path the data-file table builds
  // Six parts of 201 characters add 1206 to the path, though each part alone is short enough for
  // the system. That sets this case apart from deep, where a single name is too long.
  for (int i = 0; i < 6; ++i) wide += "/" + std::string(200, 'w');
  const std::string noBase = dir_ + "/nobase";
  const std::string badBase = dir_ + "/badbase";
  const std::string cut = dir_ + "/cut";
  const std::string newer = dir_ + "/newer";
  fs::create_directory(noBase);
  fs::create_directory(badBase);
  corefiles::TouchPlain(badBase + "/WZORIDX.DB");  // not a data file at all
  // Company files are named as the table names them, with their company.
  auto inGnrl = [](const std::string& folder) { return " on the preferences, ZORGNRL, of company " + folder + "."; };
  struct Case {
    const char* cause;
    std::function<void()> run;
    int status;
    std::string path;
    // Zero in the case whose path cannot even be built, -100 in the others.
    int operation;
    const char* says;   // in the message shown under the first line
    std::string names;  // the first line after the status
  };
  const Case cases[] = {
      {"permission",
       [&] {
         // Root is not held back by file modes, so a root run becomes an ordinary user instead.
         // The group changes first, since the right to change it goes with the root user. Without
         // root, taking away write permission is enough.
         if (geteuid() == 0) {
           if (setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 || setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
             return;
         } else {
           chmod((company_ + "/" + nx::kFolderDatabase).c_str(), 0444);
         }
         OpenPreferences();
       },
       nx::kPermissionDenied, gnrl, -100, "You do not have permission to use the file.", inGnrl(company_)},
      {"name too long",
       [&] {
         // Here the path can be built, and the system refuses it at the open.
         PathsSet(corefiles::ProgDir().c_str(), deep.c_str(), nullptr);
         OpenPreferences();
       },
       nx::kInvalidFileName, deep + "/ZORGNRL.DB", -100, "its path is too long", inGnrl(deep)},
      {"path too long to build",
       [&] { FileCreate(kFileGnrl, 0, wide.c_str(), nullptr, nullptr); }, nx::kInvalidFileName,
       wide + "/ZORGNRL.DB", 0, "its path is too long", inGnrl(wide)},
      {"too many open files",
       [&] {
         // Every descriptor below the limit is taken: the next open fails.
         int lowest = dup(0);
         close(lowest);
         // dup returned the lowest free descriptor and it was closed again. With 0 to 6 in use it
         // is 7, and a limit of 7 allows nothing above 6. Descriptors already open go on working
         // under the new limit.
         rlimit limit{rlim_t(lowest), rlim_t(lowest)};
         if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return;
         OpenPreferences();
       },
       nx::kFileTableFull, gnrl, -100, "too many files are open", inGnrl(company_)},
      {"missing base file",
       [&] {
         PathsSet(corefiles::ProgDir().c_str(), company_.c_str(), noBase.c_str());
         // Creating company files needs the key definitions of the base folder, so the report
         // names WZORIDX.DB there and not a company file.
         CompanyFilesCreate(nullptr);
       },
       nx::kFileNotFound, noBase + "/WZORIDX.DB", -100, "The file was not found.",
       " on the key definitions, WZORIDX.DB, in folder " + noBase + "."},
      {"damaged base file",
       [&] {
         PathsSet(corefiles::ProgDir().c_str(), company_.c_str(), badBase.c_str());
         CompanyFilesCreate(nullptr);
       },
       nx::kNotRecordManagerFile, badBase + "/WZORIDX.DB", -100, "not a data file of this system",
       " on the key definitions, WZORIDX.DB, in folder " + badBase + "."},
      {"damaged company database",
       [&] {
         // The company's database file copied alone and cut short.
         const std::string db = company_ + "/" + nx::kFolderDatabase;
         // The damage is done to a copy in a folder of its own, so the books database stays whole
         // for the other cases.
         fs::create_directory(cut);
         fs::copy_file(db, cut + "/" + nx::kFolderDatabase);
         if (truncate((cut + "/" + nx::kFolderDatabase).c_str(), fs::file_size(db) / 2) != 0) return;
         PathsSet(corefiles::ProgDir().c_str(), cut.c_str(), nullptr);
         OpenPreferences();
       },
       nx::kFileDamaged, cut + "/ZORGNRL.DB", -100, "The company's data is damaged", inGnrl(cut)},
      {"company database of a newer version",
       [&] {
         // The database's header says a newer build wrote it (user version, big-endian at 60).
         const std::string db = company_ + "/" + nx::kFolderDatabase;
         fs::create_directory(newer);
         fs::copy_file(db, newer + "/" + nx::kFolderDatabase);
         // Opening for both reading and writing keeps the content; opening for writing alone would
         // empty the file and leave a different fault to report.
         std::fstream f(newer + "/" + nx::kFolderDatabase, std::ios::in | std::ios::out | std::ios::binary);
         const char version[4] = {0, 0, 0, 99};
         f.seekp(60);
         f.write(version, sizeof version);
         // Closed before the open, so that the four bytes have left the stream's buffer and are in
         // the file when the record manager reads it.
         f.close();
         PathsSet(corefiles::ProgDir().c_str(), newer.c_str(), nullptr);
         OpenPreferences();
       },
       nx::kNewerFormat, newer + "/ZORGNRL.DB", -100, "written by a newer version of Vantrel", inGnrl(newer)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    Seen seen = InProcess(c.run);
    EXPECT_EQ(seen.status, c.status);
    EXPECT_EQ(seen.operation, c.operation);
    EXPECT_EQ(seen.path, c.path);
    EXPECT_EQ(seen.text, "Database error " + std::to_string(c.status) + c.names);
    std::vector<std::string> lines;
    ASSERT_EQ(PkMessageLines(seen.message, &lines), 0) << seen.message;
    std::string all;
    // The lines are joined with blanks because the message may break in the middle of the phrase
    // looked for.
    for (const std::string& l : lines) all += l + " ";
    EXPECT_NE(all.find(c.says), std::string::npos) << seen.message << ": " << all;
  }
}

TEST(DbErrorFirstLine, NamesTheFileByWhatItHoldsAndItsFolder) {
  struct Case {
    int status;
    const char* path;
    const char* shown;
  };
  // A company file is shown in capitals without its extension, while auxiliary and base files keep
  // theirs. A base file is placed in a folder, not a company. Without a folder in the path that
  // part is dropped, a name not in the tables is shown as its full path, and an empty or null path
  // leaves just the status.
  const Case cases[] = {
      {4, "/data/acme/ZORTXTB.DB", "Database error 4 on the tax codes, ZORTXTB, of company /data/acme."},
      {85, "/data/acme/zorcust.db", "Database error 85 on the customers, ZORCUST, of company /data/acme."},
      {2, "/data/acme/ZORRECA.DB", "Database error 2 on the reconciliation work files, ZORRECA.DB, of company /data/acme."},
      {12, "/opt/prog/WZORRSC6.DAT", "Database error 12 on the message texts, WZORRSC6.DAT, in folder /opt/prog."},
      {4, "ZORCUST.DB", "Database error 4 on the customers, ZORCUST."},
      {12, "/tmp/elsewhere/notes.txt", "Database error 12 on file /tmp/elsewhere/notes.txt."},
      {3, "", "Database error 3."},
      {3, nullptr, "Database error 3."},
  };
  for (const Case& c : cases) EXPECT_EQ(DbErrorFirstLine(c.status, c.path), c.shown) << (c.path ? c.path : "null");
}

}  // namespace
