// Link files: the only thing a folder on a server holds. The text is checked
// against a closed set of keywords and characters, so that nothing in it can
// add connection settings the service file does not give.
#include "link.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "nexdb/status.h"

namespace nx::detail {

namespace {

constexpr size_t kMaxValue = 63;   // the server's longest name
constexpr size_t kMaxLinkBytes = 512;

bool ValueChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

std::string LinkPath(const std::string& dir) { return (dir == "/" ? "" : dir) + "/" + kServerLinkFile; }

}  // namespace

int16_t ParseServerLink(std::string_view text, ServerLink* out) {
  *out = ServerLink{};
  if (text.size() > kMaxLinkBytes) return kInvalidFileName;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  bool haveService = false, haveDb = false;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    std::string_view word = text.substr(i, end - i);
    i = end;
    size_t eq = word.find('=');
    if (eq == std::string_view::npos) return kInvalidFileName;
    std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
    if (value.empty() || value.size() > kMaxValue) return kInvalidFileName;
    for (char c : value) {
      if (!ValueChar(c)) return kInvalidFileName;
    }
    if (key == "service" && !haveService) {
      out->service = value;
      haveService = true;
    } else if (key == "dbname" && !haveDb) {
      out->dbname = value;
      haveDb = true;
    } else {
      return kInvalidFileName;  // another keyword, or one given twice
    }
  }
  if (!haveService || !haveDb) {
    *out = ServerLink{};
    return kInvalidFileName;
  }
  return kOk;
}

int16_t ReadServerLink(const std::string& dir, ServerLink* out) {
  *out = ServerLink{};
  int fd = open(LinkPath(dir).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kFileNotFound : kIoError;
  char buf[kMaxLinkBytes + 2];
  ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  if (n < 0) return kIoError;
  return ParseServerLink(std::string_view(buf, size_t(n)), out);
}

bool HasServerLink(const std::string& dir) {
  struct stat st;
  return stat(LinkPath(dir).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace nx::detail
