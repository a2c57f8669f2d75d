// File sets: a screen or batch job opens every data file it needs with one
// call and closes them with one call on every way out. Also the small
// record-manager wrappers every subsystem uses: opening in a folder, the
// presence and write test, statistics, supplemental-index drop and numbered
// work files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/export.h"

inline constexpr int kFileSetSize = 30;     // handles of one file set
inline constexpr int kTempFileMax = 25;     // name.001 .. name.025

// An entry of a file set: the low byte the data-file number, bits 8 to 15 the
// open mode (0, 0x200 read-only, 0x400 exclusive), kept in place.
constexpr int FileSetEntry(int fileNumber, int openMode) { return fileNumber | (openMode & 0xFF00); }

// Opens the files of the list (ended by 0, at most 30) into handles[0..]. The
// first company file of the list is refused when it is missing (12) or
// read-only (94). A failure is reported with the entry's open mode, every file
// opened is closed, all 30 handles are 0, and the status is returned.
ZORBASE_API int FilesOpen(int16_t* handles, ...);
// The same over an array of entries ended by 0; *failed (may be null)
// receives the data-file number of the entry that failed, else 0.
int FilesOpenList(int16_t* handles, const int* entries, int* failed = nullptr);
// Closes every non-zero handle of the 30 and sets all of them to 0. Returns 0.
ZORBASE_API int FilesClose(int16_t* handles);

// The file set of one screen or job as a scope: opened by one call, closed
// when the scope ends (or by Close), on every way out. Move-only.
class FileSet {
 public:
  FileSet() = default;
  ~FileSet() { Close(); }
  FileSet(FileSet&& other) noexcept;
  FileSet& operator=(FileSet&& other) noexcept;
  FileSet(const FileSet&) = delete;
  FileSet& operator=(const FileSet&) = delete;

  // As FilesOpen, after closing what the set holds: the entries of the list
  // (FileSetEntry values) go into slots 0.. in order. After a failure no
  // slot is open.
  int Open(std::initializer_list<int> entries);
  ZORBASE_API int OpenList(const int* entries);
  // Closes the slots this set opened and clears all of them. Returns 0.
  ZORBASE_API int Close();
  // Another set on the same handles that never closes them.
  FileSet Share() const;

  int16_t operator[](int slot) const { return handles_[slot]; }
  // The 30 slots, for calls that take a handle array.
  const int16_t* Handles() const { return handles_; }
  bool IsOpen() const { return handles_[0] != 0; }
  // The data-file number whose open failed last, else 0.
  int Failed() const { return failed_; }

 private:
  int16_t handles_[kFileSetSize] = {};
  bool owned_ = false;
  int failed_ = 0;
};

// Opens data file N in folder ('/' added when missing). Failures are reported
// and returned.
ZORBASE_API int FileOpenInFolder(int fileNumber, int16_t openMode, int16_t* handle, const char* folder);

// 12 when the data file is missing, 94 when it is there but its folder's
// database is read-only or not writable by this user, else 0.
int FileAccessCheck(const char* path);

// Drops the supplemental index that is the handle's key path. Failures are
// reported and returned.
ZORBASE_API int SupIndexDrop(int fileNumber, int16_t handle);

// Reads the file's statistics (and throws them away); a failure is reported.
// Always false.
bool FileStatsRead(int fileNumber, int16_t handle);

// Creates and opens the first free work file base.001 .. base.025 (base cut
// at its first '.', trimmed) in the company data folder, or in folder. path
// (pathSize bytes) receives the work file's path. fileSpec is the 16-byte
// file specification and keySpecs its key segments (as many as the key
// count in fileSpec asks). Failures are shown and returned; with all
// 25 names taken, 59 (file exists) and nothing is touched.
ZORBASE_API int TempFileCreate(int16_t openMode, int16_t* handle, char* path, const char* base, const void* fileSpec,
                               const void* keySpecs, size_t pathSize = 1088);
int TempFileCreateIn(int16_t openMode, int16_t* handle, char* path, const char* base, const char* folder,
                                 const void* fileSpec, const void* keySpecs, size_t pathSize = 1088);

// SupIndexCreate over three dictionary field numbers (-1 for none).
int SupIndexCreateFwd(int fileNumber, int16_t handle, int field1, int field2, int field3);
