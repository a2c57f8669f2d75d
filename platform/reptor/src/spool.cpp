// The spool of finished pages. A page is its items one after another, each a
// fixed record and its text; the file is gone from the folder as soon as it
// is made, so nothing is left behind however the process ends.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "job.h"

namespace rpi {

namespace {

#pragma pack(push, 1)
// Packed so that the bytes on file are just the fields: 4 + 8 + 6 + 4 + 2 = 24. textLength bytes
// of text follow each record.
struct SpoolItem {
  uint8_t kind;
  uint8_t font;
  int8_t align;
  uint8_t fill;
  int16_t column, line, column2, line2;
  int16_t width, height, style;
  int32_t value;
  uint16_t textLength;
};
#pragma pack(pop)
static_assert(sizeof(SpoolItem) == 24);

std::string SpoolFolder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

}  // namespace

Spool::~Spool() {
  // The file has no name any more, so this close gives its space back.
  if (fd_ >= 0) close(fd_);
}

bool Spool::Open(std::string* error) {
  std::string name = SpoolFolder() + "/vantrel-spool-XXXXXX";
  // mkostemp writes the chosen name over the Xs, so it needs a writable, NUL-ended copy.
  std::vector<char> path(name.begin(), name.end());
  path.push_back(0);
  fd_ = mkostemp(path.data(), O_CLOEXEC);
  if (fd_ < 0) {
    *error = "the report's spool file cannot be made in " + SpoolFolder() + ": " + std::strerror(errno);
    return false;
  }
  unlink(path.data());
  return true;
}

// Lays the whole page out in buffer_ and writes it at end_. offsets_ and end_ move only once every
// byte is written, so after a failure the next page goes over the broken one.
bool Spool::Append(const std::vector<Item>& items, std::string* error) {
  buffer_.clear();
  for (const Item& it : items) {
    // textLength has 16 bits, so longer text is cut at 65535 bytes.
    SpoolItem s{static_cast<uint8_t>(it.kind), it.font, it.align, it.fill, it.column, it.line, it.column2, it.line2,
                it.width, it.height, it.style, it.value, static_cast<uint16_t>(std::min<size_t>(it.text.size(), 65535))};
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&s);
    buffer_.insert(buffer_.end(), b, b + sizeof s);
    buffer_.insert(buffer_.end(), it.text.begin(), it.text.begin() + s.textLength);
  }
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = pwrite(fd_, buffer_.data() + done, buffer_.size() - done, static_cast<off_t>(end_ + done));
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno; it is reported as a full disk.
    if (n <= 0) {
      *error = std::string("the report's spool file cannot be written: ") + std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  offsets_.push_back(end_);
  end_ += buffer_.size();
  return true;
}

// Reads into the same buffer_ that Append fills, so the two must not run at once. A false return
// may leave items partly filled.
bool Spool::Load(int page, std::vector<Item>* items) const {
  items->clear();
  if (page < 0 || page >= Pages()) return false;
  uint64_t from = offsets_[page];
  // A page ends where the next begins, the last at end_: pages of 100 and 60 bytes have offsets 0
  // and 100, and end_ is 160.
  uint64_t to = page + 1 < Pages() ? offsets_[page + 1] : end_;
  buffer_.resize(to - from);
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = pread(fd_, buffer_.data() + done, buffer_.size() - done, static_cast<off_t>(from + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  size_t at = 0;
  while (at + sizeof(SpoolItem) <= buffer_.size()) {
    SpoolItem s;
    std::memcpy(&s, buffer_.data() + at, sizeof s);
    at += sizeof s;
    // Checked before the text is taken, since assign would otherwise read past the buffer.
    if (at + s.textLength > buffer_.size()) return false;
    Item it;
    it.kind = static_cast<ItemKind>(s.kind);
    it.font = s.font, it.align = s.align, it.fill = s.fill;
    it.column = s.column, it.line = s.line, it.column2 = s.column2, it.line2 = s.line2;
    it.width = s.width, it.height = s.height, it.style = s.style, it.value = s.value;
    it.text.assign(reinterpret_cast<const char*>(buffer_.data() + at), s.textLength);
    at += s.textLength;
    items->push_back(std::move(it));
  }
  return true;
}

}  // namespace rpi
