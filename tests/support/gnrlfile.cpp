#include "gnrlfile.h"

#include <vector>

#include "core/datafiletable.h"

namespace gnrlfile {

void PutBytes(const void* record, int size) {
  int16_t h;
  ASSERT_EQ(NxOpen(&h, FilePath(kFileGnrl), nx::kModeNormal), 0);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, record, 16);
  std::vector<char> copy(static_cast<const char*>(record), static_cast<const char*>(record) + size), old(size);
  int16_t st = NxRead(nx::kOpGetEqual, h, key, old.data(), size);
  st = NxWrite(st == 0 ? nx::kOpUpdate : nx::kOpInsert, h, nullptr, copy.data(), size);
  NxClose(h);
  ASSERT_EQ(st, 0);
}

bool StoredBytes(const char* keyText, void* record, int size) {
  int16_t h;
  if (NxOpen(&h, FilePath(kFileGnrl), nx::kModeNormal)) return false;
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, keyText, 16);
  int16_t st = NxRead(nx::kOpGetEqual, h, key, record, size);
  NxClose(h);
  return st == 0;
}

void Delete(const char* keyText) {
  int16_t h;
  ASSERT_EQ(NxOpen(&h, FilePath(kFileGnrl), nx::kModeNormal), 0);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, keyText, 16);
  char data[4096];
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h, key, data, sizeof data), 0);
  ASSERT_EQ(NxWrite(nx::kOpDelete, h, nullptr, data, 0), 0);
  NxClose(h);
}

}  // namespace gnrlfile
