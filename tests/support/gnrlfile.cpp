/*
 * Builds period tables and writes, reads and deletes records of kFileGnrl, found by their 16-byte
 * key. Each file call opens its own handle. Update and delete pass no key of their own, so they
 * follow a read that has found the record.
 */
#include "core/filehandle.h"
#include "gnrlfile.h"

#include <vector>

#include "core/datafiletable.h"
#include "panelkit/util.h"

namespace gnrlfile {

PeriodsRec TwelvePeriods(int year, int current) {
  PeriodsRec p{};
  std::memcpy(p.key, kPrefKeyPeriods, sizeof p.key);
  p.periodCount = 12;
  p.currentPeriod = static_cast<int16_t>(current);
  for (int y = 0; y < 2; ++y)
    for (int m = 1; m <= 12; ++m) {
      // The years lie 13 entries apart: December of the first is entry 11, January of the second
      // entry 13, and entry 12 stays zero.
      PeriodEntry& e = p.entries[y * 13 + m - 1];
      e.status = 'O';
      e.activeMark = 'A';
      e.startDate = PkDateMake(year + y, m, 1);
      e.endDate = PkDateMake(year + y, m, PkDaysInMonth(year + y, m));
    }
  return p;
}

void PutBytes(const void* record, int size) {
  FileHandle h;
  ASSERT_EQ(h.Open(kFileGnrl), 0);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, record, 16);
  std::vector<char> copy(static_cast<const char*>(record), static_cast<const char*>(record) + size), old(size);
  // Status 0 means the key is on file, so the write replaces that record; otherwise it inserts.
  int16_t st = NxRead(nx::kOpGetEqual, h.get(), key, old.data(), size);
  st = NxWrite(st == 0 ? nx::kOpUpdate : nx::kOpInsert, h.get(), nullptr, copy.data(), size);
  h.Close();
  ASSERT_EQ(st, 0);
}

bool StoredBytes(const char* keyText, void* record, int size) {
  FileHandle h;
  if (h.Open(kFileGnrl)) return false;
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, keyText, 16);
  int16_t st = NxRead(nx::kOpGetEqual, h.get(), key, record, size);
  h.Close();
  return st == 0;
}

void Delete(const char* keyText) {
  FileHandle h;
  ASSERT_EQ(h.Open(kFileGnrl), 0);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, keyText, 16);
  char data[4096];
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, data, sizeof data), 0);
  ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, data, 0), 0);
}

}  // namespace gnrlfile
