#include "core/userfolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "reptor/reptor.h"

namespace {

std::string g_base;      // the base folder the choice was made for
std::string g_user;      // UserFolder's answer
std::string g_settings;  // UserSettingsFolder's answer
std::string g_offered;   // FolderOffered's answer

std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// A user who can write the folder's database can keep their files in it.
bool Writable(const std::string& folder) {
  const std::string db = folder + "/" + nx::kFolderDatabase;
  return access(folder.c_str(), W_OK) == 0 && (access(db.c_str(), F_OK) != 0 || access(db.c_str(), W_OK) == 0);
}

// What the installation gives every user to start from: its stations and
// report set-ups. The company list is the user's own from the start.
void Seed(const std::string& base, const std::string& user) {
  const std::string names[] = {FileName(kStationFile), rp::kRpSetupFile};
  for (const std::string& name : names) {
    const std::string from = base + "/" + name, to = user + "/" + name;
    if (NxExists(to.c_str()) != nx::kOk && NxExists(from.c_str()) == nx::kOk) NxCopy(from.c_str(), to.c_str());
  }
}

std::string Home() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return Trimmed(home);
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? Trimmed(pw->pw_dir) : std::string("/");
}

}  // namespace

const char* UserSettingsFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // Only an absolute XDG_CONFIG_HOME counts; a relative one is ignored.
  if (xdg && xdg[0] == '/')
    g_settings = Trimmed(xdg) + "/vantrel";
  else if (home && home[0] == '/')
    g_settings = Trimmed(home) + "/.config/vantrel";
  else
    g_settings.clear();
  return g_settings.c_str();
}

const char* UserFolder() {
  const std::string base = Trimmed(BaseFolderText());
  if (base == g_base && !g_user.empty()) return g_user.c_str();
  g_base = base;
  g_user = base;
  if (!Writable(base)) {
    const std::string settings = UserSettingsFolder();
    if (!settings.empty() && PkFolderCreate(settings.c_str()) == 0 && Writable(settings)) {
      g_user = settings;
      Seed(base, settings);
    }
  }
  return g_user.c_str();
}

bool UserFileNumber(int number) { return number == kCompanyListFile || number == kStationFile; }

const char* FolderOffered(bool startHome) {
  const SharedState* st = SharedStateGet();
  if (Trimmed(UserFolder()) == Trimmed(BaseFolderText())) {
    g_offered = Trimmed(st->programFolder[0] ? std::string(st->programFolder) : std::string(ProgramPath()));
    return g_offered.c_str();
  }
  const std::string company(st->companyFolder, strnlen(st->companyFolder, sizeof st->companyFolder));
  g_offered = !startHome && !company.empty() && PkFolderExists(company.c_str()) ? Trimmed(company) : Home();
  return g_offered.c_str();
}
