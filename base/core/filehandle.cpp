/*
 * Opens and closes record manager files while tracking whether the handle is this object's to
 * close. Opening or adopting makes it owned, borrowing does not, and Close acts on the difference.
 * Each open first closes what was held, so the old handle is gone even if the new open fails.
 */
#include "core/filehandle.h"

#include "core/datafiles.h"
#include "core/dberror.h"

namespace {

void Report(int status, OpenReport report, int fileNumber, const char* path, int16_t mode) {
  if (report == OpenReport::kNone || (report == OpenReport::kAllButMissing && status == nx::kFileNotFound)) return;
  if (path)
    MsgDbErrorPath(status, 1, -100, path, mode);
  else
    MsgDbError(status, 1, -100, fileNumber, mode);
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    owned_ = other.owned_;
    // The source must forget the handle, or both objects would own it.
    other.Forget();
  }
  return *this;
}

FileHandle FileHandle::Borrow(int16_t handle) {
  FileHandle h;
  h.handle_ = handle > 0 ? handle : 0;
  return h;
}

FileHandle FileHandle::Adopt(int16_t handle) {
  // Borrow turns a negative handle into 0, and 0 is never owned.
  FileHandle h = Borrow(handle);
  h.owned_ = h.handle_ != 0;
  return h;
}

int FileHandle::OpenPath(const char* path, int16_t mode, OpenReport report) {
  Close();
  int16_t h = 0;
  int16_t st = NxOpen(&h, path, mode, 0);
  if (st != nx::kOk) {
    Report(st, report, 0, path, mode);
    return st;
  }
  handle_ = h;
  owned_ = true;
  return 0;
}

int FileHandle::Open(int fileNumber, int16_t mode, OpenReport report) {
  Close();
  int16_t h = 0;
  int16_t st = NxOpen(&h, FilePath(fileNumber), mode, 0);
  if (st != nx::kOk) {
    Report(st, report, fileNumber, nullptr, mode);
    return st;
  }
  handle_ = h;
  owned_ = true;
  return 0;
}

// A positive given handle is borrowed and stays open for its owner; otherwise the file is opened
// and owned here.
int FileHandle::Use(int16_t given, int fileNumber, int16_t mode, OpenReport report) {
  if (given <= 0) return Open(fileNumber, mode, report);
  *this = Borrow(given);
  return 0;
}

int FileHandle::Close() {
  int st = 0;
  if (owned_ && handle_ != 0) st = NxClose(handle_);
  Forget();
  return st;
}

int16_t FileHandle::Release() {
  int16_t h = handle_;
  Forget();
  return h;
}
