// The folder choice: a menu of the folders below the one shown, its first
// line taking the folder shown, and the F5 prompt that puts the choice into
// a field.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "form_state.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

constexpr const char* kTakeLine = "<this folder>";
constexpr const char* kUpLine = "..";

std::string Parent(const std::string& folder) {
  const size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return folder.substr(0, slash);
}

std::vector<std::string> SubFolders(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    struct stat st;
    if (::stat((folder == "/" ? "/" + name : folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool PkFolderChoose(const char* start, const char* text, char* out, size_t size) {
  if (!out || size == 0) return false;
  std::string folder = start && *start ? start : "/";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  while (!PkFolderExists(folder.c_str()) && folder != "/") folder = Parent(folder);
  PkWindowBlock note{};
  const bool shown = text && *text &&
                     PkWindowOpen(&note, 1, 1, 3, kPkScreenColumns - 2, kPkFrameSingle, 0, 32, nullptr) == 0;
  if (shown) PkWindowWrite(&note, 1, 1, -1, PkTextShorten(text, kPkScreenColumns - 6).c_str());
  bool chosen = false;
  for (;;) {
    // Folder names are UTF-8; the menu shows them as the screen holds text.
    std::vector<std::string> items = {kTakeLine};
    if (folder != "/") items.push_back(kUpLine);
    const size_t firstSub = items.size();
    const std::vector<std::string> subs = SubFolders(folder);
    for (const std::string& sub : subs) items.push_back(PkUtf8ToCp437(sub));
    const std::string title = " " + PkTextShorten(PkUtf8ToCp437(folder), kPkScreenColumns - 12) + " ";
    const int pick = PkMenu(title.c_str(), items, 1);
    if (pick <= 0) break;
    if (pick == 1) {
      chosen = folder.size() < size;
      if (chosen) std::snprintf(out, size, "%s", folder.c_str());
      break;
    }
    const size_t index = size_t(pick - 1);
    if (index < firstSub) {
      folder = Parent(folder);
    } else {
      const std::string& line = subs[index - firstSub];
      folder = folder == "/" ? "/" + line : folder + "/" + line;
    }
  }
  if (shown) PkWindowClose(&note);
  return chosen;
}

int PkFieldFolderPrompt(FieldTableEntry* table, int number, const char* start, const char* text) {
  PkFormState* st;
  pk::SectionRt* sec;
  int idx;
  if (!pk::Find(table, number, &st, &sec, &idx)) return -1;
  pk::FieldRt& f = sec->fields[size_t(idx)];
  f.folderPrompt = true;
  f.folderStart = start ? start : "";
  f.folderText = text ? text : "";
  return 0;
}
