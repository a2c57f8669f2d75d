#include "recpack.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nx::detail {

namespace {

// A packed record is a run of tokens that spell out every byte of it, so
// that one cut anywhere reads as damage:
// 0x00-0x7F: that many + 1 bytes follow as they are;
// 0x80-0xFF: that many - 0x80 + kRunMin zero bytes.
// Runs of blanks use what the zeros-only form never writes: a literal
// shorter than kLiteralMax is never followed by another literal, nor a zero
// run shorter than kRunMax by another zero run. Right after either, the
// token of that same kind is a run of (its count) + kRunMin blanks instead,
// so a record of the older form reads as it always did.
constexpr size_t kLiteralMax = 0x80;
constexpr size_t kRunMin = 3;  // two zeros cost no less as bytes of a literal
constexpr size_t kRunMax = 0x7F + kRunMin;
constexpr uint8_t kBlank = 0x20;

// What the last token was, as far as a blank run may follow it.
enum class After { Other, ShortLiteral, ShortZeros };

bool Packed(const Meta& m, size_t stored) {
  return !(m.spec.flags & kFileVariableLength) && stored < size_t(uint16_t(m.spec.recordLength));
}

// Where the next run of at least kRunMin zeros (or blanks) starts at or
// after from; n when none does.
size_t NextRun(const uint8_t* r, size_t n, size_t from, bool blanks) {
  static_assert(kRunMin == 3);
#if defined(__SSE2__)
  // Sixteen places at a time: the bytes at each, one after and two after.
  const __m128i zero = _mm_setzero_si128(), blank = _mm_set1_epi8(char(kBlank));
  for (; from + 16 + kRunMin - 1 <= n; from += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + from + 1));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + from + 2));
    __m128i at = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero)), _mm_cmpeq_epi8(c, zero));
    if (blanks)
      at = _mm_or_si128(at, _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, blank), _mm_cmpeq_epi8(b, blank)),
                                          _mm_cmpeq_epi8(c, blank)));
    if (const int m = _mm_movemask_epi8(at)) return from + size_t(__builtin_ctz(unsigned(m)));
  }
#endif
  // A run through p + 2 starts no earlier than p: a byte that ends none
  // skips the three runs it would be part of.
  for (size_t p = from; p + kRunMin <= n;) {
    const uint8_t c = r[p + 2];
    if (c != 0 && !(blanks && c == kBlank)) {
      p += 3;
    } else if (r[p + 1] != c) {
      p += 2;
    } else if (r[p] != c) {
      p += 1;
    } else {
      return p;
    }
  }
  return n;
}

size_t RunLength(const uint8_t* r, size_t n, size_t at) {
  const uint8_t c = r[at];
  size_t z = 0;
#if defined(__SSE2__)
  const __m128i same = _mm_set1_epi8(char(c));
  for (; at + z + 16 <= n; z += 16) {
    const unsigned m = unsigned(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + at + z)), same)));
    if (m != 0xFFFF) return z + size_t(__builtin_ctz(~m));
  }
#else
  if (c == 0) {
    uint64_t w = 0;
    while (at + z + sizeof w <= n && (std::memcpy(&w, r + at + z, sizeof w), w == 0)) z += sizeof w;
  }
#endif
  while (at + z < n && r[at + z] == c) ++z;
  return z;
}

}  // namespace

const std::vector<uint8_t>& PackRecord(const Meta& m, const std::vector<uint8_t>& rec, std::vector<uint8_t>* buf,
                                       bool blanks) {
  const size_t n = rec.size();
  if (m.spec.flags & kFileVariableLength || n != size_t(uint16_t(m.spec.recordLength)) || n <= kRunMin) return rec;
  const uint8_t* r = rec.data();
  buf->resize(n);
  uint8_t* out = buf->data();
  size_t o = 0;
  After after = After::Other;
  for (size_t i = 0; i < n;) {
    // The literal runs up to the next run. A run of blanks needs a short
    // literal or zero run right before it: where neither would come, its
    // first blank goes to the literal.
    size_t j = NextRun(r, n, i, blanks);
    while (j < n && r[j] == kBlank && (j == i ? after != After::ShortZeros : (j - i) % kLiteralMax == 0))
      j = NextRun(r, n, j + 1, blanks);
    while (i < j) {
      const size_t c = std::min(j - i, kLiteralMax);
      if (o + 1 + c >= n) return rec;
      out[o++] = uint8_t(c - 1);
      std::memcpy(out + o, r + i, c);
      o += c;
      i += c;
      after = c < kLiteralMax ? After::ShortLiteral : After::Other;
    }
    if (i >= n) break;
    size_t z = RunLength(r, n, i);
    if (r[i] == kBlank) {
      // One token: the rest of a longer run starts the next literal.
      const size_t b = std::min(z, kRunMax);
      if (o + 1 >= n) return rec;
      out[o++] = uint8_t((after == After::ShortZeros ? 0x80 : 0) + b - kRunMin);
      i += b;
      after = After::Other;
      continue;
    }
    // A tail of fewer than kRunMin zeros goes to the next literal.
    for (; z >= kRunMin; i += std::min(z, kRunMax), z -= std::min(z, kRunMax)) {
      if (o + 1 >= n) return rec;
      out[o++] = uint8_t(0x80 + std::min(z, kRunMax) - kRunMin);
      after = std::min(z, kRunMax) < kRunMax ? After::ShortZeros : After::Other;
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
  After after = After::Other;
  for (size_t i = 0; i < n;) {
    const uint8_t t = p[i++];
    if ((after == After::ShortLiteral && !(t & 0x80)) || (after == After::ShortZeros && (t & 0x80))) {
      const size_t b = size_t(t & 0x7F) + kRunMin;
      if (at + b > length) return false;
      std::memset(out + at, kBlank, b);
      at += b;
      after = After::Other;
      continue;
    }
    if (t & 0x80) {
      const size_t z = size_t(t - 0x80) + kRunMin;
      if (at + z > length) return false;
      std::memset(out + at, 0, z);
      at += z;
      after = z < kRunMax ? After::ShortZeros : After::Other;
      continue;
    }
    const size_t k = size_t(t) + 1;
    if (i + k > n || at + k > length) return false;
    std::memcpy(out + at, p + i, k);
    i += k;
    at += k;
    after = k < kLiteralMax ? After::ShortLiteral : After::Other;
  }
  *rec = {buf->data(), length};
  return at == length;
}

}  // namespace nx::detail
