// Reading numbered messages from the message file of the resource folder.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "nexdb/nexdb.h"
#include "panelkit/messages.h"

namespace {

// Guards g_folder. t_error needs no lock because each thread has its own copy.
std::mutex g_mutex;
std::string g_folder;  // empty: the default
thread_local std::string t_error;

// Asks the dynamic linker which binary holds this code and places the folder beside it:
// /opt/app/libx.so gives /opt/app/ZOR4BASE. A path without a slash gives ./ZOR4BASE.
std::string DefaultFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&PkResourceFolderSet), &info) && info.dli_fname) {
    std::string lib = info.dli_fname;
    const size_t slash = lib.rfind('/');
    return (slash == std::string::npos ? std::string(".") : lib.substr(0, slash)) + "/ZOR4BASE";
  }
  return "ZOR4BASE";
}

// Must match the two key segments that PkMessageFileWrite defines: message number, then line, 16
// bits each.
struct MessageKey {
  int16_t number;
  int16_t line;
};

}  // namespace

void PkResourceFolderSet(const char* base) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folder = base ? base : "";
  while (g_folder.size() > 1 && g_folder.back() == '/') g_folder.pop_back();
}

// Returns a copy, so a later PkResourceFolderSet in another thread cannot change it under the
// caller. The default is worked out once.
std::string PkResourceFolder() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_folder.empty()) return g_folder;
  }
  static const std::string folder = DefaultFolder();
  return folder;
}

// Valid until this thread's next PkMessageRead, which clears the text.
const char* PkMessageLastError() { return t_error.c_str(); }

int PkMessageRead(int number, std::vector<std::string>* lines) {
  t_error.clear();
  if (lines) lines->clear();
  const std::string path = PkResourceFolder() + "/" + kPkMessageFileName;
  char why[600];
  if (number < kPkMessageFirstNumber || number >= kPkMessageEndNumber) {
    std::snprintf(why, sizeof why, "message %d: no such message number", number);
    t_error = why;
    return nx::kKeyNotFound;
  }
  int16_t handle = -1;
  int16_t status = NxOpen(&handle, path.c_str(), nx::kModeReadOnly);
  if (status != nx::kOk) {
    std::snprintf(why, sizeof why, "message %d: the message file %s cannot be opened (status %d)", number,
                  path.c_str(), status);
    t_error = why;
    return status;
  }
  MessageKey key{static_cast<int16_t>(number), 0};
  PkMessageRecord rec{};
  status = NxRead(nx::kOpGetEqual, handle, &key, &rec, sizeof rec);
  if (status == nx::kOk) {
    for (;;) {
      std::memset(&rec, 0, sizeof rec);
      status = NxRead(nx::kOpGetNext, handle, &key, &rec, sizeof rec);
      // Reading past the last line is the normal end: for message 5 with two lines, the loop stops
      // at the first record numbered otherwise, or at the end of the file.
      if (status == nx::kEndOfFile || (status == nx::kOk && rec.number != number)) {
        status = nx::kOk;
        break;
      }
      if (status != nx::kOk) break;
      if (lines) lines->emplace_back(rec.text, strnlen(rec.text, sizeof rec.text));
    }
  }
  NxClose(handle);
  if (status != nx::kOk) {
    // A failure midway drops the lines already read, so the caller does not get part of a message.
    if (lines) lines->clear();
    if (status == nx::kKeyNotFound)
      std::snprintf(why, sizeof why, "message %d is not in the message file %s", number, path.c_str());
    else
      std::snprintf(why, sizeof why, "message %d: reading the message file %s failed (status %d)", number,
                    path.c_str(), status);
    t_error = why;
  }
  return status;
}
