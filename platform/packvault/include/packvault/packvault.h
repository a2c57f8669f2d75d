// Packvault: archives that carry one data file of the record manager. An
// archive holds a single entry, the folder database of a folder whose only
// data file is the one packed; unpacking puts that file's records at the
// target path and nothing else anywhere but a private scratch folder.
#pragma once
#include <cstdint>

#define PACKVAULT_EXPORT __attribute__((visibility("default")))

// The library's file name in the program folder.
inline constexpr const char* kPackvaultLibrary = "Packvault.so";

// Statuses of our own; any positive value is the record manager's status of
// writing the target.
inline constexpr int kPvOk = 0;
inline constexpr int kPvBadArguments = -2;
inline constexpr int kPvArchiveUnreadable = -3;  // missing, not an archive, damaged
inline constexpr int kPvNotOneDataFile = -4;     // not exactly one entry holding one data file
inline constexpr int kPvScratchFailed = -5;      // the scratch folder cannot be written
inline constexpr int kPvArchiveWrite = -6;       // the archive cannot be written

// The largest entry unpacked; a bigger one is refused, not written.
inline constexpr int64_t kPvEntryLimit = int64_t(512) << 20;

extern "C" {
// Unpacks the data file of zipPath to targetPath (replacing a data file
// there when it is not open). flags, window and reserved are not used.
PACKVAULT_EXPORT int KYQVUnZipFile(const char* zipPath, const char* targetPath, int flags, intptr_t window,
                                   int reserved);
// Packs the data file at dataPath into a new archive at zipPath (replaced).
PACKVAULT_EXPORT int KYQVZipFile(const char* dataPath, const char* zipPath);
}

// The signature PackvaultUnzip looks up by name.
using KYQVUnZipFileFn = int (*)(const char*, const char*, int, intptr_t, int);
