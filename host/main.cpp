// vantrel: opens a company folder in the terminal, with the File, Edit and
// Transactions menus, and runs their commands through the menu libraries.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "company.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/startup.h"
#include "core/winposstore.h"
#include "links/chrolink_load.h"
#include "mainwindow.h"
#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/launch.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/util.h"
#include "zormenu.h"

namespace {

const char kHelp[] =
    "usage: vantrel [options] [--] [COMPANY-FOLDER]\n"
    "\n"
    "Opens the company in COMPANY-FOLDER, or without one the default company of\n"
    "the company list, with the File, Edit and Transactions menus. The first start\n"
    "offers the sample company. For a folder that holds no complete company the\n"
    "program asks whether to leave or to choose another company from the list.\n"
    "\n"
    "The terminal needs at least 80 columns and 25 rows. A smaller one is asked to\n"
    "grow (terminals that allow it do); otherwise the program says so and ends.\n"
    "\n"
    "Keys: Alt+F, Alt+E, Alt+T or F10 open the menus; arrows move, Enter or an\n"
    "entry's highlighted letter runs it; Esc closes a menu or leaves the program.\n"
    "Ctrl+C leaves at once: what is not saved yet is lost, what is saved stays\n"
    "whole. Ctrl+Z stops the program until fg. F4 sets the working date, F2 lists\n"
    "the keys. The bottom lines show the company folder and station, the keys,\n"
    "the company, the fiscal period of the working date and the date. Commands\n"
    "not built yet say so.\n"
    "\n"
    "options:\n"
    "  --station ID        the station of this session (its printers and window\n"
    "                      places), whether or not the company asks station ids\n"
    "  --keys SCRIPT       run without a terminal: take the keys from SCRIPT and\n"
    "                      print the screen when they run out (for tests)\n"
    "  --keys-file FILE    the same with the script read from FILE\n"
    "  --help              this text\n"
    "  --                  ends the options: what follows is the company folder\n"
    "\n"
    "Key scripts: \"typed text\" Enter Tab Esc F1..F10 Shift+F1..Shift+F10\n"
    "Alt+A..Alt+Z Up Down Left Right Home End PgUp PgDn Ctrl+Home Ctrl+End;\n"
    "Name*N repeats a key; ~ before a key or text marks it typed ahead, before\n"
    "the screen that reads it showed: a question box throws such keys away.\n"
    "\n"
    "Exit codes:\n"
    "  0  the program ended: left by the user, the key script ran out, or the\n"
    "     terminal went away\n"
    "  1  it could not start: no terminal or one too small, the company folder's\n"
    "     path is too long, or the program's own files are missing or damaged\n"
    "  2  wrong use: an unknown option, a missing argument, a bad key script\n"
    "  27 no company was opened: the start was left, or a sign-on refused\n"
    "Ctrl+C ends the program by its signal (shells show 130).\n";

// Headless keys; prints the screen once, when the script runs dry or the
// program ends.
class ScriptFrontEnd : public PkHeadless {
 public:
  int32_t ReadKey() override {
    int32_t key = PkHeadless::ReadKey();
    if (key == kPkKeyNone) Print();
    return key;
  }
  void Print() {
    if (printed_) return;
    printed_ = true;
    std::fputs(PkCp437ToUtf8(PkScreenDump()).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  bool printed_ = false;
};

constexpr int kExitOk = 0;
constexpr int kExitCannotStart = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotOpened = 27;
constexpr int32_t kResultLeft = 27;

std::string NamedText(const char* name, const char* fallback) {
  char text[256];
  return PkResourceTextGet(name, text, sizeof text) == 0 ? std::string(text) : std::string(fallback);
}

bool ReadScriptFile(const char* path, std::string* script, std::string* error) {
  struct stat st {};
  if (stat(path, &st) != 0) {
    *error = std::string("cannot read the key script ") + path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = std::string("the key script ") + path + " is a folder, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  if (!in || in.bad()) {
    *error = std::string("cannot read the key script ") + path;
    return false;
  }
  *script = ss.str();
  return true;
}

std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string p = path;
  return p.substr(0, p.rfind('/'));
}

// The program's own data files, which every installation carries: key
// definitions, column dictionary, security table, screens and messages.
constexpr int kProductFiles[] = {kFileKeyDefinitions, kFileDictionary, kSecurityFile, kResource1File,
                                 kResource2File,      kResource3File,  kResource4File, kResource5File,
                                 kFileMessages};

// The first product file that cannot be opened and read, reported on the
// screen under its own name; 0 when all can.
int ProductFilesCheck(int* failing) {
  for (int n : kProductFiles) {
    FileHandle file;
    int st = file.Open(n, nx::kModeReadOnly, OpenReport::kAll);
    if (st == 0) {
      char key[nx::kMaxKeyLength + 1];
      char record[4096];
      st = NxRead(nx::kOpGetFirst, file.get(), key, record, sizeof record);
      if (st == nx::kEndOfFile || st == nx::kDataBufferLength) st = 0;
      if (st) MsgDbError(st, 1, nx::kOpGetFirst, n, 0);
    }
    if (st) {
      *failing = n;
      return st;
    }
  }
  return 0;
}

// The menu libraries register their dispatchers when they are loaded. Their
// calls into the others are bound as each is first made, not all at the
// start (some thirteen hundred, most never made in a session): each library
// is linked against the ones it needs with none left unresolved, so a call
// cannot miss what the loader would have found.
bool MenuLibrariesLoad(const std::string& folder, std::string* error) {
  for (const char* name : {"libZor-2.so", "libZor-1.so"}) {
    std::string path = folder + "/" + name;
    if (!dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL)) {
      const char* why = dlerror();
      *error = why ? why : path;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script, company, station;
  bool headless = false;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      std::fputs(kHelp, stdout);
      return kExitOk;
    } else if (options && a == "--station") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vantrel: --station needs a station id (see --help)\n");
        return kExitUsage;
      }
      station = argv[++i];
    } else if (options && (a == "--keys" || a == "--keys-file")) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vantrel: %s needs %s (see --help)\n", a.c_str(),
                     a == "--keys" ? "a key script" : "the name of a key-script file");
        return kExitUsage;
      }
      headless = true;
      std::string error;
      if (a == "--keys") {
        script = argv[++i];
      } else if (!ReadScriptFile(argv[++i], &script, &error)) {
        std::fprintf(stderr, "vantrel: %s\n", error.c_str());
        return kExitUsage;
      }
      // Editors may begin a UTF-8 file with a byte-order mark.
      if (script.compare(0, 3, "\xEF\xBB\xBF") == 0) script.erase(0, 3);
    } else if (options && !a.empty() && a[0] == '-') {
      std::fprintf(stderr, "vantrel: unknown option %s (see --help)\n", a.c_str());
      return kExitUsage;
    } else if (company.empty()) {
      company = a;
    } else {
      std::fprintf(stderr, "vantrel: one company folder only (see --help)\n");
      return kExitUsage;
    }
  }

  std::string program = ProgramFolder();
  ZORCSetExePath(program.c_str());
  std::string error;
  if (!MenuLibrariesLoad(program, &error)) {
    std::fprintf(stderr, "vantrel: a menu library cannot be loaded: %s\n", error.c_str());
    return kExitCannotStart;
  }
  if (!company.empty()) {
    company = std::filesystem::absolute(company).lexically_normal().string();
    if (company.size() > 1 && company.back() == '/') company.pop_back();
  }

  // The time-billing link is bound for the session, before the screen
  // starts so that a library that cannot be loaded is named plainly. Without
  // its libraries every link call answers "not installed" and the work skips
  // itself.
  struct LinkHeld {
    LinkHeld() { ChrolinkLoad(0, 0); }
    ~LinkHeld() { ChrolinkUnload(); }
  } link;

  std::vector<Menu> menus = MainMenusLoad();
  if (menus.empty()) {
    std::fprintf(stderr, "vantrel: the menus cannot be read: %s\n", PkLastError());
    return kExitCannotStart;
  }

  std::unique_ptr<PkFrontEnd> terminal;
  ScriptFrontEnd* scripted = nullptr;
  if (headless) {
    auto front = std::make_unique<ScriptFrontEnd>();
    if (!front->Feed(script)) {
      std::fprintf(stderr, "vantrel: %s\n", front->Error().c_str());
      return kExitUsage;
    }
    scripted = front.get();
    PkFrontEndSet(scripted);
    terminal = std::move(front);
  } else {
    terminal = PkTerminalStart(&error);
    if (!terminal) {
      std::fprintf(stderr, "vantrel: %s\n", error.c_str());
      return kExitCannotStart;
    }
  }

  // A program file that is missing or damaged is named before any company
  // folder is touched.
  int failing = 0;
  if (int status = ProductFilesCheck(&failing)) {
    if (scripted) scripted->Print();
    PkFrontEndSet(nullptr);
    terminal.reset();
    std::fprintf(stderr, "vantrel: the program's file %s cannot be used: %s\n", FilePath(failing),
                 PkCp437ToUtf8(RecordManagerStatusText(status)).c_str());
    return kExitCannotStart;
  }

  // Both session dates become today; a missing base file is named on the
  // screen and ends the program.
  auto baseFilesCheck = reinterpret_cast<bool (*)()>(dlsym(RTLD_DEFAULT, "StartupBaseFilesCheck"));
  if (!baseFilesCheck || !baseFilesCheck()) {
    if (scripted) scripted->Print();
    PkFrontEndSet(nullptr);
    terminal.reset();
    std::fprintf(stderr, "vantrel: a file is missing from the base folder %s\n", SharedStateGet()->baseFolder);
    return kExitCannotStart;
  }

  // The session is started here: the launch flag, and the station id given.
  PkLaunchFlagSet(true);
  PkLaunchStationSet(station.c_str());
  SharedState* st = SharedStateGet();
  std::memset(st->companyFolder, 0, sizeof st->companyFolder);
  if (company.size() >= sizeof st->companyFolder) {
    if (scripted) scripted->Print();
    PkFrontEndSet(nullptr);
    terminal.reset();
    std::fprintf(stderr, "vantrel: %s\nvantrel: %s\nvantrel: %s\n",
                 PkCp437ToUtf8(NamedText("VtMsgPathTooLong", "The company folder's path is too long:")).c_str(),
                 company.c_str(), PkCp437ToUtf8(RecordManagerStatusText(nx::kInvalidFileName)).c_str());
    return kExitCannotStart;
  }
  // A folder given is opened as it stands, without the list's default.
  std::snprintf(st->companyFolder, sizeof st->companyFolder, "%s", company.c_str());
  PkDesktopFill(0xB1, 0x17);
  st->command = 0;
  st->previousCommand = 0;
  MenuCommandRun(kCmdStartupOpenCompany, "");
  if (st->command == kCmdHandOver && st->result != kResultLeft) {
    // The hand-over command is the main program's: the folder is named and
    // another company chosen from the list.
    std::string folder(st->companyFolder, strnlen(st->companyFolder, sizeof st->companyFolder));
    PkDesktopFill(0xB1, 0x17);
    PkMessageBox({NamedText("VtMsgNoCompleteCompany", "This folder holds no complete company:"), PkUtf8ToCp437(folder)},
                 nullptr, 0, kPkBoxPlain, " Vantrel ");
    st->command = 0;
    st->previousCommand = 0;
    st->result = 0;
    MenuCommandRun(kCmdOpenCompany, "");
  }
  const std::string opened(st->companyFolder, strnlen(st->companyFolder, sizeof st->companyFolder));
  const bool ready = st->result != kResultLeft && !opened.empty() &&
                     CompanyVersionDetect(opened.c_str(), nullptr) == kVersionNewest;
  int rc = kExitNotOpened;
  if (ready) {
    // Windows reopen where they stood on this station. The store lives in
    // the user's folder (UserFolder), so a company opened later keeps it; the station is
    // read at every load and save.
    WinPosOpen(kWinPosFileName);
    // The folder name is outside text (UTF-8); the screen holds CP437.
    MainWindow window(std::move(menus), PkUtf8ToCp437(opened));
    rc = window.Run();
    WinPosClose();
  }
  if (scripted) scripted->Print();
  PkFrontEndSet(nullptr);
  terminal.reset();
  if (!ready) std::fprintf(stderr, "vantrel: no company was opened\n");
  return rc;
}
