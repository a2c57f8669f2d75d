/*
 * Saves a file by writing the bytes to a new work file, syncing and closing it, and then renaming
 * it over the target. The first failure is kept through the later steps. It skips the rename and
 * has the work file deleted.
 */
#include "core/filereplace.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "panelkit/files.h"

int FileWriteReplace(const char* path, const std::string& bytes) {
  if (!path || !*path) return EINVAL;
  // A work file of our own: another save of the same file never shares it.
  std::string work;
  int handle = -1;
  for (int n = 0; n < 100 && handle < 0; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".~%02d", n);
    work = std::string(path) + suffix;
    if (PkFileCreateNew(work.c_str(), &handle) != 0) {
      handle = -1;
      // Just a name already taken is worth another try, up to .~99; the fallback to EIO keeps a
      // failure from returning 0, which means success.
      if (errno != EEXIST) return errno ? errno : EIO;
    }
  }
  if (handle < 0) return EEXIST;
  int32_t written = 0;
  int error = 0;
  if (PkFileWrite(handle, bytes.data(), static_cast<int32_t>(bytes.size()), &written) != 0 ||
      PkFileSync(handle) != 0)
    error = errno ? errno : EIO;
  if (PkFileClose(handle) != 0 && !error) error = errno ? errno : EIO;
  // The file keeps its permissions.
  std::error_code ec;
  const std::filesystem::file_status old = std::filesystem::status(path, ec);
  // A new target has no permissions to copy, and failing to set them does not stop the save.
  if (!error && !ec && std::filesystem::exists(old))
    std::filesystem::permissions(work, old.permissions(), std::filesystem::perm_options::replace, ec);
  if (!error && PkFileRename(work.c_str(), path) != 0) error = errno ? errno : EIO;
  if (error) PkFileDelete(work.c_str());
  return error;
}
