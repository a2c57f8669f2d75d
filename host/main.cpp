// vantrel: opens a company folder in the terminal, with the File, Edit and
// Transactions menus, and runs their commands through the menu libraries.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "company.h"
#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "core/startup.h"
#include "mainwindow.h"
#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/util.h"

namespace {

const char kHelp[] =
    "usage: vantrel [options] [COMPANY-FOLDER]\n"
    "\n"
    "Opens the company in COMPANY-FOLDER (default: the ZORFILES folder beside the\n"
    "program) with the File, Edit and Transactions menus. A folder without company\n"
    "files gets a new, empty company; a missing folder is made.\n"
    "\n"
    "Keys: Alt+F, Alt+E, Alt+T or F10 open the menus; arrows move, Enter or an\n"
    "entry's highlighted letter runs it; Esc closes a menu or leaves the program.\n"
    "The bottom line shows the company folder and the working date. Commands\n"
    "that are not built yet say so.\n"
    "\n"
    "options:\n"
    "  --keys SCRIPT       run without a terminal: take the keys from SCRIPT and\n"
    "                      print the screen when they run out (for tests)\n"
    "  --keys-file FILE    the same with the script read from FILE\n"
    "  --help              this text\n"
    "\n"
    "Key scripts: \"typed text\" Enter Tab Esc F1..F10 Shift+F1..Shift+F10\n"
    "Alt+A..Alt+Z Up Down Left Right Home End PgUp PgDn Ctrl+Home Ctrl+End;\n"
    "Name*N repeats a key.\n";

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

std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string p = path;
  return p.substr(0, p.rfind('/'));
}

// The menu libraries register their dispatchers when they are loaded.
bool MenuLibrariesLoad(const std::string& folder, std::string* error) {
  for (const char* name : {"libZor-2.so", "libZor-1.so"}) {
    std::string path = folder + "/" + name;
    if (!dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
      const char* why = dlerror();
      *error = why ? why : path;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script, company;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if ((a == "--keys" || a == "--keys-file") && i + 1 < argc) {
      headless = true;
      if (a == "--keys") {
        script = argv[++i];
      } else {
        std::ifstream in(argv[++i]);
        if (!in) {
          std::fprintf(stderr, "vantrel: cannot read the key script %s\n", argv[i]);
          return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        script = ss.str();
      }
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "vantrel: unknown option %s (see --help)\n", a.c_str());
      return 2;
    } else if (company.empty()) {
      company = a;
    } else {
      std::fprintf(stderr, "vantrel: one company folder only (see --help)\n");
      return 2;
    }
  }

  std::string program = ProgramFolder();
  ZORCSetExePath(program.c_str());
  std::string error;
  if (!MenuLibrariesLoad(program, &error)) {
    std::fprintf(stderr, "vantrel: a menu library cannot be loaded: %s\n", error.c_str());
    return 1;
  }
  if (company.empty()) company = program + "/ZORFILES";
  company = std::filesystem::absolute(company).lexically_normal().string();
  if (company.size() > 1 && company.back() == '/') company.pop_back();

  std::vector<Menu> menus = MainMenusLoad();
  if (menus.empty()) {
    std::fprintf(stderr, "vantrel: the menus cannot be read: %s\n", PkLastError());
    return 1;
  }

  std::unique_ptr<PkFrontEnd> terminal;
  ScriptFrontEnd* scripted = nullptr;
  if (headless) {
    auto front = std::make_unique<ScriptFrontEnd>();
    if (!front->Feed(script)) {
      std::fprintf(stderr, "vantrel: %s\n", front->Error().c_str());
      return 2;
    }
    scripted = front.get();
    PkFrontEndSet(scripted);
    terminal = std::move(front);
  } else {
    terminal = PkTerminalStart(&error);
    if (!terminal) {
      std::fprintf(stderr, "vantrel: %s\n", error.c_str());
      return 1;
    }
  }

  SharedState* st = SharedStateGet();
  st->startDate = st->workingDate = PkDayNumber(PkToday());

  CompanyReady ready = CompanyPrepare(company);
  if (ready.ok) ZORCSetFilesPath(company.c_str());
  MainWindow window(std::move(menus), company);
  int rc = 0;
  if (!ready.message.empty()) {
    PkDesktopFill(0xB1, 0x17);
    PkMessageBox(ready.message, nullptr, 0, kPkBoxPlain, " Vantrel ");
  }
  if (ready.ok) {
    rc = window.Run();
  } else {
    rc = 1;
  }
  if (scripted) scripted->Print();
  PkFrontEndSet(nullptr);
  terminal.reset();
  if (!ready.ok) {
    for (const std::string& line : ready.message) std::fprintf(stderr, "vantrel: %s\n", line.c_str());
  }
  return rc;
}
