/*
 * Keeps no parsed copy between calls: a lookup reads the whole file into sections, and a change
 * loads them, edits them in memory and writes the file anew. g_lock is held over that whole
 * sequence, so threads of one process cannot overwrite each other's changes. Where a key or name
 * occurs more than once, a lookup takes the last one. Comment lines are skipped on loading and are
 * therefore gone after the next write.
 */
#include "regstash/regstash.h"

#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Section {
  std::string key;
  std::vector<std::pair<std::string, std::string>> values;
};

std::mutex g_lock;
std::string g_path;  // empty: beside the libraries

// dladdr finds the module that contains RsValueGet, so the folder follows the library and not the
// working directory. Without a folder in that name, the current one is used.
std::string DefaultPath() {
  Dl_info info{};
  std::string folder = ".";
  if (dladdr(reinterpret_cast<void*>(&RsValueGet), &info) && info.dli_fname) {
    std::string file = info.dli_fname;
    size_t slash = file.rfind('/');
    if (slash != std::string::npos) folder = file.substr(0, slash);
  }
  return folder + "/" + kRsStoreName;
}

// Call with g_lock held: the result may refer to g_path, which RsStoreSet changes. The default is
// worked out once, on first use.
const std::string& Path() {
  static std::string fallback = DefaultPath();
  return g_path.empty() ? fallback : g_path;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

std::vector<Section> Load() {
  std::vector<Section> out;
  std::ifstream in(Path());
  std::string line;
  while (std::getline(in, line)) {
    // Values are not trimmed, so the CR of a CRLF file would otherwise become part of them.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[' && t.back() == ']') {
      out.push_back({t.substr(1, t.size() - 2), {}});
      continue;
    }
    // Splits at the first '=', so a value may contain more of them. "Name = A" gives the name
    // "Name" and the value " A". Lines before the first section header are dropped.
    size_t eq = line.find('=');
    if (eq == std::string::npos || out.empty()) continue;
    out.back().values.emplace_back(Trim(line.substr(0, eq)), line.substr(eq + 1));
  }
  return out;
}

int Save(const std::vector<Section>& sections) {
  const std::string& path = Path();
  // The process id keeps two processes off the same work file. It lies beside the store because
  // rename does not work across file systems.
  const std::string work = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(work, std::ios::trunc);
    if (!out) return -1;
    for (const Section& s : sections) {
      // A section without values is left out, which is how a key disappears after its last value
      // is deleted.
      if (s.values.empty()) continue;
      out << '[' << s.key << "]\n";
      for (const auto& [name, value] : s.values) out << name << '=' << value << '\n';
      out << '\n';
    }
    // Brings buffered write errors to light before the rename replaces the old store.
    out.flush();
    if (!out) {
      std::remove(work.c_str());
      return -1;
    }
  }
  if (std::rename(work.c_str(), path.c_str()) != 0) {
    std::remove(work.c_str());
    return -1;
  }
  return 0;
}

bool Usable(const char* text, const char* forbidden) {
  if (!text || std::strlen(text) > size_t(kRsTextMax)) return false;
  return std::strpbrk(text, forbidden) == nullptr;
}

}  // namespace

int RsValueGet(const char* key, const char* name, const char* fallback, char* out, int size) {
  if (!out || size < 1) return -1;
  std::string value = fallback ? fallback : "";
  if (key && name) {
    std::lock_guard<std::mutex> guard(g_lock);
    for (const Section& s : Load()) {
      if (!Same(s.key, key)) continue;
      // No early exit, so a later duplicate overrides an earlier one.
      for (const auto& [n, v] : s.values)
        if (Same(n, name)) value = v;
    }
  }
  const size_t n = std::min(value.size(), size_t(size - 1));
  std::memcpy(out, value.data(), n);
  out[n] = 0;
  return int(n);
}

// " 12 " gives 12, while "12x", a blank value and a number too large for long long give the
// fallback.
long long RsValueGetInteger(const char* key, const char* name, long long fallback) {
  char text[64];
  if (RsValueGet(key, name, "", text, sizeof text) <= 0) return fallback;
  const std::string t = Trim(text);
  if (t.empty()) return fallback;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || end == t.c_str() || *end != 0) return fallback;
  return value;
}

int RsValueSet(const char* key, const char* name, const char* value) {
  // The value may be empty, but key and name may not. The forbidden characters are those that
  // would end the field early when Load reads it.
  if (!Usable(key, "]\r\n") || !Usable(name, "=\r\n") || !Usable(value, "\r\n") || !*key || !*name) return -1;
  if (Trim(key) != key || Trim(name) != name) return -1;  // would not read back the same
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<Section> sections = Load();
  Section* target = nullptr;
  // Runs to the end so that the last section of a repeated key is chosen, since later sections win
  // in RsValueGet.
  for (Section& s : sections)
    if (Same(s.key, key)) target = &s;
  if (!target) {
    sections.push_back({key, {}});
    // Taken after push_back, which may move the sections and invalidate earlier pointers.
    target = &sections.back();
  }
  for (auto& [n, v] : target->values)
    if (Same(n, name)) {
      v = value;
      return Save(sections);
    }
  target->values.emplace_back(name, value);
  return Save(sections);
}

int RsValueDelete(const char* key, const char* name) {
  if (!key || !name) return 0;
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<Section> sections = Load();
  bool changed = false;
  for (Section& s : sections) {
    if (!Same(s.key, key)) continue;
    // Goes backwards so that an erase does not shift entries still to be visited. Duplicates go
    // too, or an older value would reappear.
    for (size_t i = s.values.size(); i-- > 0;)
      if (Same(s.values[i].first, name)) {
        s.values.erase(s.values.begin() + long(i));
        changed = true;
      }
  }
  // Without a match the file is not rewritten.
  return changed ? Save(sections) : 0;
}

void RsStoreSet(const char* path) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_path = path ? path : "";
}

const char* RsStorePath() {
  std::lock_guard<std::mutex> guard(g_lock);
  // A copy for each thread, so the returned pointer survives a RsStoreSet elsewhere; it holds
  // until the same thread calls again.
  static thread_local std::string copy;
  copy = Path();
  return copy.c_str();
}
