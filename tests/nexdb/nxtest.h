// Shared helpers of the record-manager tests: a temporary folder and small
// builders for file and key specifications.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "nexdb/nexdb.h"

namespace nxtest {

// Builds the specifications, folders and record buffers that the record-manager tests pass to the
// library. Seg makes one key segment, Layout gathers segments into keys and hands them to
// NxCreate, TempDir owns a scratch folder for its own lifetime, and Rec holds the bytes of a
// record. Segment positions count from 1 while Rec offsets count from 0, so Seg(1, 8) describes
// the field written by Str(0, text, 8).
inline nx::NxKeySpec Seg(int16_t position, int16_t length, int16_t flags = 0, uint8_t type = 0) {
  nx::NxKeySpec s{};
  s.position = position;
  s.length = length;
  s.flags = flags;
  s.type = type;
  if (type != 0) s.flags |= nx::kKeyExtendedType;
  return s;
}

// A file layout: record length, flags and key segments.
struct Layout {
  int16_t recordLength = 64;
  int16_t pageSize = 1024;
  int16_t flags = 0;
  int16_t keyCount = 0;
  std::vector<nx::NxKeySpec> segs;
  std::vector<uint8_t> acs;  // a collating sequence after the segments, when set

  // Adds one key. The segments before the last are flagged as continued, which is how the flat
  // list shows where a key ends: two segments add two entries to segs but raise keyCount by one.
  // Returns the layout so that calls can be chained.
  Layout& Key(std::vector<nx::NxKeySpec> keySegs) {
    for (size_t i = 0; i < keySegs.size(); ++i) {
      if (i + 1 < keySegs.size()) keySegs[i].flags |= nx::kKeySegmented;
      segs.push_back(keySegs[i]);
    }
    ++keyCount;
    return *this;
  }
  nx::NxFileSpec Spec() const {
    nx::NxFileSpec s{};
    s.recordLength = recordLength;
    s.pageSize = pageSize;
    s.keyCount = keyCount;
    s.flags = flags;
    return s;
  }
  // Passes segments and collating sequence as one buffer, the sequence directly behind the last
  // segment, with the total length in bytes. Counts and segments go through unchecked, so tests
  // can send mismatched ones.
  int16_t Create(const std::string& path, int16_t overwrite = 0) const {
    nx::NxFileSpec s = Spec();
    std::vector<uint8_t> bytes(segs.size() * sizeof(nx::NxKeySpec));
    if (!bytes.empty()) std::memcpy(bytes.data(), segs.data(), bytes.size());
    bytes.insert(bytes.end(), acs.begin(), acs.end());
    return NxCreate(path.c_str(), &s, bytes.data(), int16_t(bytes.size()), overwrite);
  }
};

class TempDir {
 public:
  TempDir() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/nexdb_test_XXXXXX";
    char* d = mkdtemp(tmpl);
    if (d) path_ = d;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A record buffer of the given length with helpers to put fields.
struct Rec {
  std::vector<uint8_t> b;
  explicit Rec(size_t n = 64) : b(n, 0) {}
  // Blanks the field first, then copies at most len bytes: short text ends up blank-padded and
  // long text is cut, with no terminator added.
  Rec& Str(int pos, const std::string& s, int len) {
    std::memset(&b[pos], ' ', len);
    std::memcpy(&b[pos], s.data(), std::min<size_t>(s.size(), len));
    return *this;
  }
  template <typename T>
  Rec& Put(int pos, T v) {
    // Copies the bytes in host order. The type of v decides how many are written, so callers must
    // pass the exact width of the field.
    std::memcpy(&b[pos], &v, sizeof v);
    return *this;
  }
  template <typename T>
  T Get(int pos) const {
    T v;
    std::memcpy(&v, &b[pos], sizeof v);
    return v;
  }
  std::string Text(int pos, int len) const { return std::string(reinterpret_cast<const char*>(&b[pos]), len); }
  uint8_t* data() { return b.data(); }
  int32_t size() const { return int32_t(b.size()); }
};

}  // namespace nxtest
