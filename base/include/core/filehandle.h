// The one owner of a record-manager handle. A handle this object opened (or
// adopted) is closed when the object goes, on every way out; a borrowed one
// (the caller's) is used and never closed. Move-only: moving hands the
// closing over. Handles are positive: 0, or -1 as several interfaces write
// it, is no handle.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "nexdb/nexdb.h"

// Which open failures Open reports through MsgDbError (operation -100).
enum class OpenReport {
  kNone,
  kAll,
  kAllButMissing,  // a missing file (12) is the caller's to judge
};

class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept : handle_(other.handle_), owned_(other.owned_) { other.Forget(); }
  ZORBASE_API FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // The caller's open handle, never closed here.
  ZORBASE_API static FileHandle Borrow(int16_t handle);
  // An open handle whose closing passes to the object.
  ZORBASE_API static FileHandle Adopt(int16_t handle);

  // Opens data file N (or a path) after closing what is held. Returns the
  // record manager's status; on failure nothing is held.
  ZORBASE_API int Open(int fileNumber, int16_t mode = nx::kModeNormal, OpenReport report = OpenReport::kNone);
  ZORBASE_API int OpenPath(const char* path, int16_t mode = nx::kModeNormal, OpenReport report = OpenReport::kNone);
  // The common "handle, or none to open it here" argument: borrows given
  // when it is a handle, else opens data file N.
  int Use(int16_t given, int fileNumber, int16_t mode = nx::kModeNormal, OpenReport report = OpenReport::kNone);

  // Closes an owned handle and forgets either kind. The close status, or 0.
  ZORBASE_API int Close();
  // Forgets the handle without closing it and returns it.
  int16_t Release();
  // Another object on the same handle that never closes it.
  FileHandle Share() const { return Borrow(handle_); }

  int16_t get() const { return handle_; }
  // Where the handle is kept, for interfaces that hand out its address.
  const int16_t* Address() const { return &handle_; }
  bool IsOpen() const { return handle_ != 0; }
  bool Owns() const { return owned_; }

 private:
  void Forget() {
    handle_ = 0;
    owned_ = false;
  }

  int16_t handle_ = 0;
  bool owned_ = false;
};

// For the members of classes the system copies by value (their copy
// operators stay defaulted): a copy works on the same handles as its
// original and never closes them; moving hands the closing over.
template <class Owner>
class SharedOnCopy : public Owner {
 public:
  SharedOnCopy() = default;
  SharedOnCopy(Owner&& owner) noexcept : Owner(static_cast<Owner&&>(owner)) {}
  SharedOnCopy(const SharedOnCopy& other) : Owner(other.Share()) {}
  SharedOnCopy& operator=(const SharedOnCopy& other) {
    if (this != &other) Owner::operator=(other.Share());
    return *this;
  }
  SharedOnCopy(SharedOnCopy&&) noexcept = default;
  SharedOnCopy& operator=(SharedOnCopy&&) noexcept = default;
  SharedOnCopy& operator=(Owner&& owner) noexcept {
    Owner::operator=(static_cast<Owner&&>(owner));
    return *this;
  }
};
