#include "core/userfolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/datafiles.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "reptor/reptor.h"

namespace {

std::map<std::string, std::string> g_users;  // base folder -> UserFolder's answer
std::string g_settings;                      // UserSettingsFolder's answer
std::string g_offered;                       // FolderOffered's answer

std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// A user who can write the folder's database can keep their files in it.
// A folder that is not there says nothing: whoever uses it meets that.
bool Writable(const std::string& folder) {
  if (access(folder.c_str(), F_OK) != 0) return true;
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

const char* UserFolder(const char* base) {
  const std::string folder = Trimmed(base ? std::string(base) : BaseFolderText());
  auto known = g_users.find(folder);
  if (known != g_users.end()) return known->second.c_str();
  std::string user = folder;
  if (!Writable(folder)) {
    const std::string settings = UserSettingsFolder();
    if (!settings.empty() && PkFolderCreate(settings.c_str()) == 0 && Writable(settings)) {
      user = settings;
      Seed(folder, settings);
    }
  }
  return g_users.emplace(folder, user).first->second.c_str();
}

bool UserFileMoved(int number) {
  return (number == kCompanyListFile || number == kStationFile) && UserFolder() != Trimmed(BaseFolderText());
}

const char* FolderOffered(bool startHome, const char* program) {
  if (UserFolder() == Trimmed(BaseFolderText())) {
    g_offered = Trimmed(program && *program ? std::string(program) : std::string(ProgramPath()));
    return g_offered.c_str();
  }
  const SharedState* st = SharedStateGet();
  const std::string company(st->companyFolder, strnlen(st->companyFolder, sizeof st->companyFolder));
  g_offered = !startHome && !company.empty() && PkFolderExists(company.c_str()) ? Trimmed(company) : Home();
  return g_offered.c_str();
}
