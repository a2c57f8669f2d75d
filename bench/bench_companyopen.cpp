// Opening the default company at start (command 101 to the point where the
// main window takes over, headless) over a company whose ZORGLTD holds 1,000
// and then 100,000 ledger lines. Opening reads no ledger lines, so the time
// should not grow with them: both times (goal under 50 ms) and their ratio
// (goal under 1.5) are printed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "benchutil.h"
#include "commandtable.h"
#include "core/companylist.h"
#include "core/datafiles.h"
#include "core/filesversion.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "filemenu.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "panelkit/frontend.h"
#include "panelkit/launch.h"
#include "panelkit/messages.h"
#include "records/companypref_record.h"
#include "records/filesversionpref_record.h"
#include "records/lookuppref_record.h"
#include "records/passwordspref_record.h"
#include "records/systempref_record.h"

namespace {


// Writes the five preference records an opening company is given here into its general file. After
// a failed insert the remaining ones are skipped, but the file is still closed.
bool Records(const std::string& folder) {
  int16_t h = 0;
  if (NxOpen(&h, (folder + "/ZORGNRL.DB").c_str(), 0) != 0) return false;
  FilesVersionRecord version;
  FilesVersionInit(&version);
  TagSystemPref system;
  SysPrefDefault(reinterpret_cast<char*>(&system));
  // Must follow SysPrefDefault, which fills the record this one option is then changed in.
  system.options[kSysOptUserSecurity] = 'N';
  PasswordsPref passwords{};
  std::memcpy(passwords.key, kPrefKeyPasswords, sizeof passwords.key);
  passwords.conversionMark = 'L';
  CompanyRec company{};
  std::memcpy(company.key, kPrefKeyCompany, sizeof company.key);
  std::snprintf(company.address.name, sizeof company.address.name, "Bench Company");
  LookupPrefs lookups;
  LookupPrefsInit(reinterpret_cast<char*>(&lookups));
  // The records differ in type and size, so each is listed as an address with its length and one
  // loop can insert them all.
  const std::pair<void*, int> records[] = {{&version, sizeof version},     {&system, sizeof system},
                                           {&passwords, sizeof passwords}, {&company, sizeof company},
                                           {&lookups, sizeof lookups}};
  bool ok = true;
  for (const auto& [record, size] : records) {
    char key[nx::kMaxKeyLength + 1] = {};
    ok = ok && NxWrite(nx::kOpInsert, h, key, record, size) == 0;
  }
  NxClose(h);
  return ok;
}

// A scratch folder with the company (base/ holds the list, company/ the data).
std::string Setup(int64_t lines) {
  char tmpl[] = "/tmp/vantrel-bench-open-XXXXXX";
  if (!mkdtemp(tmpl)) return {};
  const std::string dir = tmpl, company = dir + "/company", base = dir + "/base";
  std::filesystem::create_directories(company);
  std::filesystem::create_directories(base);
  const std::string progBase = PkResourceFolder();
  const std::string prog = std::filesystem::path(progBase).parent_path().string();
  // Two base folders are in play: PathsSet gets the build's own, while the shared state is pointed
  // at the scratch one, where the company list is created further down. That keeps the bench's
  // entry out of the build's list.
  PathsSet(prog.c_str(), company.c_str(), progBase.c_str());
  SharedState* st = SharedStateGet();
  std::snprintf(st->programFolder, sizeof st->programFolder, "%s", prog.c_str());
  std::snprintf(st->baseFolder, sizeof st->baseFolder, "%s", base.c_str());
  std::snprintf(st->dictionaryFolder, sizeof st->dictionaryFolder, "%s/ZORCDICT", prog.c_str());
  if (CompanyFilesCreate(company.c_str()) != 0 || !Records(company)) return {};
  int16_t h = 0;
  if (NxOpen(&h, FilePath(kGLLineFile), 0) != 0) return {};
  NxBegin();
  // Lines are 84 blanks with a running number at the start, so i = 7 begins with 0000000007; the
  // rest of the record is the same in every line.
  std::vector<char> r(84, ' ');
  for (int64_t i = 0; i < lines; ++i) {
    benchutil::PutText(r.data(), 12, "%010lld", static_cast<long long>(i));
    if (NxWrite(nx::kOpInsert, h, nullptr, r.data(), 84) != 0) break;
  }
  NxEnd();
  NxClose(h);
  int created = 0;
  // h was closed above and now takes the handle of the company list.
  if (CompanyListOpen(&h, base.c_str(), 0, &created) != 0) return {};
  CompanyRecord entry{};
  // Marks the entry as the default company, the one the startup command is meant to open.
  entry.flag = kCompanyDefault;
  // Pads the name to 18 characters: the 13 of Bench Company and five blanks.
  std::snprintf(entry.id, sizeof entry.id, "%-18s", "Bench Company");
  std::snprintf(entry.folder, sizeof entry.folder, "%s", company.c_str());
  entry.entered = 20240101;
  char key[nx::kMaxKeyLength + 1] = {};
  const int st2 = NxWrite(nx::kOpInsert, h, key, &entry, sizeof entry);
  NxClose(h);
  return st2 == 0 ? dir : std::string();
}

// Opens the same company over and over through the menu dispatcher. The command and its outcome
// travel in the shared state, which is therefore reset before each call; the setup runs once,
// before the timed loop.
void BM_OpenDefaultCompany(benchmark::State& state) {
  const std::string dir = Setup(state.range(0));
  if (dir.empty()) {
    state.SkipWithError("the company could not be made");
    return;
  }
  PkHeadless screen;
  PkFrontEndSet(&screen);
  PkLaunchFlagSet(true);
  SharedState* st = SharedStateGet();
  for (auto _ : state) {
    // Clears the folder the last iteration may have left, so each one starts with no company set,
    // as the program does.
    std::memset(st->companyFolder, 0, sizeof st->companyFolder);
    st->command = kCmdStartupOpenCompany;
    st->previousCommand = 0;
    // Any nonzero value would do: the test below passes only if the dispatch itself sets the
    // result to 0, so a command that did nothing counts as a failure.
    st->result = 27;
    FileMenuDispatch("");
    if (st->result != 0) {
      state.SkipWithError("the company was not opened");
      break;
    }
  }
  // The front end is detached while screen still exists, since it was given the address of a
  // local.
  PkFrontEndSet(nullptr);
  std::filesystem::remove_all(dir);
}


}  // namespace

// The sizes are a hundredfold apart, so an opening that did read the ledger lines would show
// clearly in the ratio.
BENCHMARK(BM_OpenDefaultCompany)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  const std::vector<benchutil::Run> runs = benchutil::RunAndKeep(&argc, argv);
  std::map<int64_t, double> seconds = benchutil::TimesByArg(runs, "BM_OpenDefaultCompany", {1000, 100000});
  if (seconds.count(1000) && seconds.count(100000) && seconds[1000] > 0) {
    std::printf("opening with 1,000 lines: %.2f ms, with 100,000: %.2f ms (goal under 50 ms each)\n",
                seconds[1000], seconds[100000]);
    // For example, 10 ms and 12 ms print 1.20, within the goal, while 10 ms and 20 ms print 2.00
    // and miss it.
    std::printf("ratio 100,000 / 1,000 lines: %.2f (goal under 1.5)\n", seconds[100000] / seconds[1000]);
  }
  return 0;
}
