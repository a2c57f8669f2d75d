/*
 * Stamps a file with the current files version record and reads that record back. Stamping updates
 * the record, or inserts it where there is none. A result of -1 means the path is null or names no
 * file; other results are the record manager's status codes.
 */
#include "core/filesversion.h"

#include <cstring>

#include "core/filehandle.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"

namespace {

bool Missing(const char* path) { return !path || NxExists(path) == nx::kFileNotFound; }

}  // namespace

void FilesVersionInit(FilesVersionRecord* record) {
  if (!record) return;
  *record = {};
  std::memcpy(record->key, kPrefKeyFilesVersion, sizeof record->key);
  record->version = kFilesVersionCurrent;
  record->zero = 0;
}

int FilesVersionStamp(const char* gnrlPath, int16_t handle) {
  FileHandle gnrl;
  // A given handle is borrowed, so it stays open for the caller and the path is not looked at.
  if (handle) {
    gnrl = FileHandle::Borrow(handle);
  } else {
    if (Missing(gnrlPath)) return -1;
    if (int st = gnrl.OpenPath(gnrlPath, nx::kModeNormal)) return st;
  }
  FilesVersionRecord stamp;
  FilesVersionInit(&stamp);
  FilesVersionRecord stored{};
  // This read picks the write: kKeyNotFound leads to an insert, 0 to an update, and anything else
  // returns with nothing written.
  int st = PrefRead(gnrl.get(), &stored, {.report = false});
  if (st == nx::kKeyNotFound) return NxWrite(nx::kOpInsert, gnrl.get(), nullptr, &stamp, sizeof stamp);
  if (st) return st;
  return NxWrite(nx::kOpUpdate, gnrl.get(), nullptr, &stamp, sizeof stamp);
}

int FilesVersionRead(FilesVersionRecord* record, const char* gnrlPath) {
  if (!record) return nx::kInvalidOperation;
  if (Missing(gnrlPath)) return -1;
  FileHandle gnrl;
  if (int st = gnrl.OpenPath(gnrlPath, nx::kModeNormal)) return st;
  return PrefRead(gnrl.get(), record, {.report = false});
}
