// Keys of the assembly files, shared by the assembly transaction writers.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/codekeys.h"
#include "nexdb/nexdb.h"
#include "records/assembly_record.h"

namespace assmkeys {

inline constexpr int kCodeChars = 14;

inline bool Exhausted(int status) { return status == nx::kEndOfFile || status == nx::kKeyNotFound; }

// A code or number as a key: the text, zeros after.
struct TextKey {
  explicit TextKey(const char* text, size_t width) {
    if (text) std::memcpy(bytes, text, strnlen(text, width));
  }
  char bytes[nx::kMaxKeyLength] = {};
};

// An item code (product, service, assembly, component) as a key, in its
// stored form whether typed or read from a record.
struct ItemKey {
  explicit ItemKey(const char* text) { ItemCodeForm(bytes, CodeView(text, kCodeChars)); }
  char bytes[nx::kMaxKeyLength] = {};
};

#pragma pack(push, 1)
struct LineKey {
  char number[kAssmTranNumberSize];
  int16_t sequence;
};
#pragma pack(pop)

inline LineKey LineKeyOf(const char* number, int16_t sequence) {
  LineKey k{};
  std::memcpy(k.number, number, strnlen(number, kAssmTranNumberSize - 1));
  k.sequence = sequence;
  return k;
}

}  // namespace assmkeys
