// The folder choice: a menu of the folders below the one shown, its first
// line taking the folder shown; the file dialog: the folders and the files a
// filter lets through; and the F5 prompts that put the choice into a field.
#include <dirent.h>
#include <fnmatch.h>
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

// "/a/b" gives "/a", while "/a" and a name without a slash both give "/", so climbing repeatedly
// ends at the root.
std::string Parent(const std::string& folder) {
  const size_t slash = folder.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return folder.substr(0, slash);
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folders (folders true) or the plain files below folder, sorted; files
// only when one of the patterns (';'-separated) matches, without regard to
// case.
std::vector<std::string> Entries(const std::string& folder, bool folders, const std::string& patterns = "*") {
  std::vector<std::string> masks;
  size_t from = 0;
  // Splits at ';' and strips blanks: "*.c; *.h" becomes "*.c" and "*.h". Empty pieces are dropped.
  while (from <= patterns.size()) {
    const size_t semi = patterns.find(';', from);
    std::string m = patterns.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
    while (!m.empty() && m.front() == ' ') m.erase(0, 1);
    while (!m.empty() && m.back() == ' ') m.pop_back();
    // Taken literally "*.*" would need a dot in the name; here it means every file.
    if (m == "*.*") m = "*";
    if (!m.empty()) masks.push_back(m);
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  // A folder that cannot be read looks like an empty one to the caller.
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Leaves out hidden names, and with them "." and "..".
    if (name.empty() || name[0] == '.') continue;
    struct stat st;
    // stat follows links, so a link to a folder is listed among the folders; a dangling link is
    // skipped.
    if (::stat(Joined(folder, name).c_str(), &st) != 0) continue;
    if (folders ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
    // With no mask left, none_of is true for every file and nothing is listed.
    if (!folders && std::none_of(masks.begin(), masks.end(), [&](const std::string& m) {
          return ::fnmatch(m.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        }))
      continue;
    names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Walks the folder tree through one menu after another until a folder is taken or the menu is
// left. Returns false, with out untouched, when the menu is left or the path does not fit.
bool PkFolderChoose(const char* start, const char* text, char* out, size_t size) {
  if (!out || size == 0) return false;
  // A start folder that no longer exists is replaced by its nearest existing parent, at worst the
  // root.
  std::string folder = start && *start ? start : "/";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  while (!PkFolderExists(folder.c_str()) && folder != "/") folder = Parent(folder);
  PkWindowBlock note{};
  // The note window above the menu is a help only: when it cannot be opened the choice goes on
  // without it, and it is closed only if it was opened.
  const bool shown = text && *text &&
                     PkWindowOpen(&note, 1, 1, 3, kPkScreenColumns - 2, kPkFrameSingle, 0, 32, nullptr) == 0;
  if (shown) PkWindowWrite(&note, 1, 1, -1, PkTextShorten(text, kPkScreenColumns - 6).c_str());
  bool chosen = false;
  for (;;) {
    // Folder names are UTF-8; the menu shows them as the screen holds text.
    std::vector<std::string> items = {kTakeLine};
    if (folder != "/") items.push_back(kUpLine);
    // Marks where the subfolders begin in the menu: 2 with the ".." line, 1 at the root, where
    // that line is missing.
    const size_t firstSub = items.size();
    const std::vector<std::string> subs = Entries(folder, true);
    for (const std::string& sub : subs) items.push_back(PkUtf8ToCp437(sub));
    const std::string title = " " + PkTextShorten(PkUtf8ToCp437(folder), kPkScreenColumns - 12) + " ";
    const int pick = PkMenu(title.c_str(), items, 1);
    if (pick <= 0) break;
    if (pick == 1) {
      // The path needs one byte more than its length; a longer one ends the choice as not chosen
      // instead of being cut.
      chosen = folder.size() < size;
      if (chosen) std::snprintf(out, size, "%s", folder.c_str());
      break;
    }
    // Picks count from 1. In "/home" with the subfolders a and b, pick 3 is index 2 and so
    // subs[0], which is a.
    const size_t index = size_t(pick - 1);
    if (index < firstSub) {
      folder = Parent(folder);
    } else {
      // Taken from the UTF-8 list and not from the menu line, where characters outside CP437 have
      // turned into '?'.
      const std::string& line = subs[index - firstSub];
      folder = Joined(folder, line);
    }
  }
  if (shown) PkWindowClose(&note);
  return chosen;
}

// Reads pairs of NUL-terminated strings ended by an empty one: "Text", "*.txt", "" gives one pair.
// A null filter gives an empty list.
std::vector<std::pair<std::string, std::string>> PkFileFilterParse(const char* filter) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!filter) return out;
  const char* p = filter;
  while (*p) {
    const std::string name = p;
    p += name.size() + 1;
    if (!*p) break;  // a name without its patterns ends the list
    const std::string patterns = p;
    p += patterns.size() + 1;
    out.emplace_back(name, patterns);
  }
  return out;
}

// Works like PkFolderChoose, with the type line on top and files after the folders. The result is
// always a file path; picking a folder opens it.
bool PkFileChoose(const PkFileDialog& dialog, char* out, size_t size) {
  if (!out || size == 0) return false;
  std::vector<std::pair<std::string, std::string>> filters = PkFileFilterParse(dialog.filter);
  if (filters.empty()) filters.emplace_back("All files (*.*)", "*");
  // The caller counts filters from 1; 0 or a number past the end selects the first.
  size_t filter = dialog.filterIndex >= 1 && size_t(dialog.filterIndex) <= filters.size()
                      ? size_t(dialog.filterIndex - 1) : 0;
  std::string folder = dialog.folder && *dialog.folder ? dialog.folder : "/";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  while (!PkFolderExists(folder.c_str()) && folder != "/") folder = Parent(folder);
  PkWindowBlock note{};
  const bool shown = dialog.title && *dialog.title &&
                     PkWindowOpen(&note, 1, 1, 3, kPkScreenColumns - 2, kPkFrameSingle, 0, 32, nullptr) == 0;
  if (shown) PkWindowWrite(&note, 1, 1, -1, PkTextShorten(dialog.title, kPkScreenColumns - 6).c_str());
  bool chosen = false;
  int start = 1;
  for (;;) {
    // Line 1 the filter, then "..", the folders (ending in '/'), the files.
    std::vector<std::string> items = {"Type: " + filters[filter].first};
    if (folder != "/") items.push_back(kUpLine);
    const size_t firstSub = items.size();
    const std::vector<std::string> subs = Entries(folder, true);
    for (const std::string& sub : subs) items.push_back(PkUtf8ToCp437(sub) + "/");
    // The items fall into ranges: 0 is the type, then ".." below firstSub, folders below
    // firstFile, files after that. With "..", one folder and one file, firstSub is 2, firstFile is
    // 3 and pick 4 is files[0].
    const size_t firstFile = items.size();
    const std::vector<std::string> files = Entries(folder, false, filters[filter].second);
    for (const std::string& file : files) items.push_back(PkUtf8ToCp437(file));
    const std::string title = " " + PkTextShorten(PkUtf8ToCp437(folder), kPkScreenColumns - 12) + " ";
    const int pick = PkMenu(title.c_str(), items, start);
    // Reset on each round, because a line number from one folder means nothing in the next.
    start = 1;
    if (pick <= 0) break;
    const size_t index = size_t(pick - 1);
    if (index == 0) {
      // Picking the type line steps to the next filter and wraps: with three filters, 2 is
      // followed by 0.
      filter = (filter + 1) % filters.size();
      continue;
    }
    if (index < firstSub) {
      folder = Parent(folder);
    } else if (index < firstFile) {
      folder = Joined(folder, subs[index - firstSub]);
    } else {
      const std::string path = Joined(folder, files[index - firstFile]);
      // The list is read once: the file may have gone (or its folder) since.
      const bool there = PkFileExists(path.c_str()) == 0;
      if (((dialog.flags & kPkFileMustExist) && !there) ||
          ((dialog.flags & kPkFilePathMustExist) && !PkFolderExists(folder.c_str()))) {
        // A refused file leaves the menu on the same line, and the lists are read again on the
        // next round.
        start = pick;
        continue;
      }
      chosen = path.size() < size;
      if (chosen) std::snprintf(out, size, "%s", path.c_str());
      break;
    }
  }
  if (shown) PkWindowClose(&note);
  return chosen;
}

// Just stores the prompt's settings on the field, so the table must already be loaded into a form;
// an unknown field gives -1.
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

// Stores the dialog's settings on the field; null texts are kept as empty ones.
int PkFieldFilePrompt(FieldTableEntry* table, int number, const PkFileDialog& dialog) {
  PkFormState* st;
  pk::SectionRt* sec;
  int idx;
  if (!pk::Find(table, number, &st, &sec, &idx)) return -1;
  pk::FieldRt& f = sec->fields[size_t(idx)];
  f.filePrompt = true;
  f.fileTitle = dialog.title ? dialog.title : "";
  // The filter keeps its NULs: copied up to the empty entry that ends it.
  f.fileFilter.clear();
  if (dialog.filter) {
    const char* p = dialog.filter;
    while (*p) {
      const size_t n = std::strlen(p);
      // One more than the length takes the NUL along: "Text" and "*.txt" fill 5 + 6 = 11 bytes.
      f.fileFilter.append(p, n + 1);
      p += n + 1;
    }
  }
  f.fileFilterIndex = dialog.filterIndex;
  f.fileFlags = dialog.flags;
  f.fileFolder = dialog.folder ? dialog.folder : "";
  return 0;
}
