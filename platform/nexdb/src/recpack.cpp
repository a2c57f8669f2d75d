#include "recpack.h"

#include <algorithm>
#include <cstring>

namespace nx::detail {

namespace {

// A packed record is a run of tokens that spell out every byte of it, so
// that one cut anywhere reads as damage:
// 0x00-0x7F: that many + 1 bytes follow as they are;
// 0x80-0xFF: that many - 0x80 + kRunMin zero bytes.
constexpr size_t kLiteralMax = 0x80;
constexpr size_t kRunMin = 3;  // two zeros cost no less as bytes of a literal
constexpr size_t kRunMax = 0x7F + kRunMin;

bool Packed(const Meta& m, size_t stored) {
  return !(m.spec.flags & kFileVariableLength) && stored < size_t(uint16_t(m.spec.recordLength));
}

}  // namespace

const std::vector<uint8_t>& PackRecord(const Meta& m, const std::vector<uint8_t>& rec, std::vector<uint8_t>* buf) {
  const size_t n = rec.size();
  if (m.spec.flags & kFileVariableLength || n != size_t(uint16_t(m.spec.recordLength)) || n <= kRunMin) return rec;
  const uint8_t* r = rec.data();
  buf->resize(n);
  uint8_t* out = buf->data();
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    // The literal runs up to the next kRunMin zeros.
    size_t j = i;
    while (j < n) {
      const void* z = std::memchr(r + j, 0, n - j);
      if (z == nullptr) {
        j = n;
        break;
      }
      j = size_t(static_cast<const uint8_t*>(z) - r);
      size_t k = j;
      while (k < n && r[k] == 0 && k - j < kRunMin) ++k;
      if (k - j >= kRunMin) break;
      j = k;
    }
    while (i < j) {
      const size_t c = std::min(j - i, kLiteralMax);
      if (o + 1 + c >= n) return rec;
      out[o++] = uint8_t(c - 1);
      std::memcpy(out + o, r + i, c);
      o += c;
      i += c;
    }
    if (i >= n) break;
    size_t z = 0;
    uint64_t w = 0;
    while (i + z + sizeof w <= n && (std::memcpy(&w, r + i + z, sizeof w), w == 0)) z += sizeof w;
    while (i + z < n && r[i + z] == 0) ++z;
    // A tail of fewer than kRunMin zeros goes to the next literal.
    for (; z >= kRunMin; i += std::min(z, kRunMax), z -= std::min(z, kRunMax)) {
      if (o + 1 >= n) return rec;
      out[o++] = uint8_t(0x80 + std::min(z, kRunMax) - kRunMin);
    }
  }
  buf->resize(o);
  return *buf;
}

bool UnpackRecord(const Meta& m, const uint8_t* p, size_t n, std::vector<uint8_t>* buf, std::span<const uint8_t>* rec) {
  if (!Packed(m, n)) {
    *rec = {p, n};
    return true;
  }
  const size_t length = uint16_t(m.spec.recordLength);
  buf->resize(length);
  uint8_t* out = buf->data();
  size_t at = 0;
  for (size_t i = 0; i < n;) {
    const uint8_t t = p[i++];
    if (t & 0x80) {
      const size_t z = size_t(t - 0x80) + kRunMin;
      if (at + z > length) return false;
      std::memset(out + at, 0, z);
      at += z;
      continue;
    }
    const size_t k = size_t(t) + 1;
    if (i + k > n || at + k > length) return false;
    std::memcpy(out + at, p + i, k);
    i += k;
    at += k;
  }
  *rec = {buf->data(), length};
  return at == length;
}

}  // namespace nx::detail
