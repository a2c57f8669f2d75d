// The text-file reader: line by line with a line length, by handle.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "panelkit/files.h"

namespace {

// The destructor body runs before the members are destroyed, so fclose still finds the buffer that
// stdio was given.
struct Reader {
  FILE* file = nullptr;
  int lineLength = 0;
  std::vector<char> buffer;  // stdio read-ahead
  ~Reader() {
    if (file) std::fclose(file);
  }
};

std::mutex g_mutex;
std::map<int, std::shared_ptr<Reader>> g_readers;
int g_next = 1;

// The lock covers the map alone. The returned shared_ptr keeps the reader alive while its caller
// uses it, even if another thread closes the handle.
std::shared_ptr<Reader> Find(int handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_readers.find(handle);
  return it == g_readers.end() ? nullptr : it->second;
}

}  // namespace

int PkTextFileOpen(int* handle, const char* name, int lineLength, int bufferSize) {
  if (!handle || lineLength <= 0) return kPkTextBadHandle;
  // A handle other than -1 must name an open reader. It is rewound and takes the new line length;
  // name and bufferSize are not looked at.
  if (*handle != -1) {
    auto r = Find(*handle);
    if (!r) return kPkTextBadHandle;
    r->lineLength = lineLength;
    std::rewind(r->file);
    return kPkTextOk;
  }
  char path[4096];
  if (!name || !PkPathResolve(name, path, sizeof path)) return kPkTextMissing;
  struct stat st;
  if (::stat(path, &st) != 0 || S_ISDIR(st.st_mode)) return kPkTextCannotOpen;
  auto r = std::make_shared<Reader>();
  r->file = std::fopen(path, "rbe");
  if (!r->file) return errno == ENOENT ? kPkTextMissing : kPkTextCannotOpen;
  r->lineLength = lineLength;
  r->buffer.resize(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 4096);
  // Must precede the first read, and the vector must not be resized afterwards, since stdio keeps
  // its address.
  std::setvbuf(r->file, r->buffer.data(), _IOFBF, r->buffer.size());
  std::lock_guard<std::mutex> lock(g_mutex);
  *handle = g_next++;
  g_readers[*handle] = std::move(r);
  return kPkTextOk;
}

// The caller's buffer needs lineLength + 1 bytes. The rest of an overlong line is read and
// dropped, so the next call starts on a new line.
int PkTextFileReadLine(int handle, char* buffer, int* cut) {
  if (cut) *cut = 0;
  auto r = Find(handle);
  if (!r || !buffer) return kPkTextBadHandle;
  const size_t limit = static_cast<size_t>(r->lineLength);
  std::string line;
  bool over = false, any = false;
  int c;
  while ((c = std::getc(r->file)) != EOF) {
    any = true;
    if (c == '\n') break;
    // With a limit of 5, "HELLO" and CR fill six places and the CR is then removed, so nothing
    // counts as cut; "HELLO!" also fills six but is shortened to five and reported.
    if (line.size() <= limit)  // one more than the limit, for a CR before LF
      line += static_cast<char>(c);
    else
      over = true;
  }
  // An empty line still read its LF, so only a true end of file lands here; a last line without LF
  // is returned normally.
  if (!any) return kPkTextEnd;
  if (!over && !line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > limit) {
    line.resize(limit);
    over = true;
  }
  std::memcpy(buffer, line.data(), line.size());
  buffer[line.size()] = 0;
  if (cut) *cut = over ? 1 : 0;
  return kPkTextOk;
}

int PkTextFileRewind(int handle) {
  auto r = Find(handle);
  if (!r) return kPkTextBadHandle;
  std::rewind(r->file);
  return kPkTextOk;
}

int PkTextFileClose(int handle) {
  std::shared_ptr<Reader> r;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_readers.find(handle);
    if (it == g_readers.end()) return kPkTextBadHandle;
    // Moved out so that the file is closed after the lock is released, or later still, when a read
    // under way lets go of it.
    r = std::move(it->second);
    g_readers.erase(it);
  }
  return kPkTextOk;
}
