// Files and folders of the screen run-time: existence, delete, copy, folders,
// disk space, plain files by handle and the text-file reader. Paths use '/'.
// No routine starts a shell or another program.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "panelkit/export.h"

// 0 when the file or folder exists, -1 when it does not. A name that misses is
// also looked for without regard to case in the same folder (data-file names
// are written in capitals). mode is not used.
PANELKIT_EXPORT int PkFileExists(const char* path, int mode = 0);
// The path as it exists on disk: the path itself, or the case-insensitive match
// of its last component. False when neither exists or out has no room.
PANELKIT_EXPORT bool PkPathResolve(const char* path, char* out, size_t size);
PANELKIT_EXPORT bool PkFolderExists(const char* path);

// 0 when deleted, -1 when missing or not deleted (folders are not deleted).
PANELKIT_EXPORT int PkFileDelete(const char* path);
// Deletes the files of a folder whose names match the last component of
// pattern ('*' and '?', without regard to case), e.g. "/data/ZOR*.TMP".
// Returns the number deleted, or -1 when the folder cannot be read or a
// matching file could not be deleted.
PANELKIT_EXPORT int PkFileDeletePattern(const char* pattern);
// Copies source to target (replaced when it exists). The copy is written under
// a temporary name and renamed, so target is never left half written.
// 0 done, -1 failed.
PANELKIT_EXPORT int PkFileCopy(const char* target, const char* source);
// Creates a folder and any missing parents; 0 when it exists afterwards.
PANELKIT_EXPORT int PkFolderCreate(const char* path);
// Bytes free to this user on the file system that holds path, or -1.
PANELKIT_EXPORT int64_t PkDiskFree(const char* path);
// Test seam: PkDiskFree answers bytes for every existing path until the seam
// is cleared with -1.
PANELKIT_EXPORT void PkDiskFreeSet(int64_t bytes);
// A folder chosen from the folders below start, shown under text: Enter
// goes into the folder under the cursor, the first line takes the folder
// shown. True with the folder in out (no final '/'); false after Esc.
PANELKIT_EXPORT bool PkFolderChoose(const char* start, const char* text, char* out, size_t size);
// The file dialog: a list of the folders and of the files that match the
// filter chosen, below the folder shown, under the dialog's title. Its
// first line names the filter; Enter there moves to the next one. Enter on
// a folder goes into it, on ".." up, on a file takes it.
inline constexpr unsigned kPkFileHideReadOnly = 1;   // no read-only choice (the text list has none)
inline constexpr unsigned kPkFilePathMustExist = 2;  // the folder of the file taken must exist
inline constexpr unsigned kPkFileMustExist = 4;      // the file taken must exist
inline constexpr unsigned kPkFileResizable = 8;      // kept for callers; the list fits the screen
struct PkFileDialog {
  const char* title = nullptr;   // shown above the list
  // Pairs of a name and its patterns ("Text file (*.txt)", "*.txt"; several
  // patterns separated by ';'), each ended by a NUL, the list by a second
  // NUL. Null: every file.
  const char* filter = nullptr;
  int filterIndex = 1;           // the filter chosen first (1-based)
  unsigned flags = 0;
  const char* folder = nullptr;  // where the list starts (a missing one: its nearest parent)
};
// The filter's entries, name and pattern, in order.
PANELKIT_EXPORT std::vector<std::pair<std::string, std::string>> PkFileFilterParse(const char* filter);
// True with the path of the file taken in out; false after Esc, or when
// the path does not fit size bytes.
PANELKIT_EXPORT bool PkFileChoose(const PkFileDialog& dialog, char* out, size_t size);
// Sum of the sizes of the files matching pattern (as PkFileDeletePattern), or
// -1 when the folder cannot be read.
PANELKIT_EXPORT int64_t PkFolderSize(const char* pattern);

// ---- Plain files by handle ---------------------------------------------------
inline constexpr int kPkFileRead = 0;
inline constexpr int kPkFileWrite = 1;
inline constexpr int kPkFileReadWrite = 2;
// Opens an existing file. 0 and *handle, or -1 (*handle -1).
PANELKIT_EXPORT int PkFileOpen(const char* path, int mode, int* handle);
// Creates (or empties) a file for writing. 0 and *handle, or -1.
PANELKIT_EXPORT int PkFileCreate(const char* path, int* handle);
// Creates a file that does not exist yet, for writing (never one that another
// caller has just made). 0 and *handle, or -1 (also when it exists).
PANELKIT_EXPORT int PkFileCreateNew(const char* path, int* handle);
// Puts from in the place of to in one step (to is replaced when it exists).
// 0, or -1.
PANELKIT_EXPORT int PkFileRename(const char* from, const char* to);
// Writes the file's data through to the disk. 0, or -1.
PANELKIT_EXPORT int PkFileSync(int handle);
// Writes count bytes; *written receives the bytes written. 0 when all were.
PANELKIT_EXPORT int PkFileWrite(int handle, const void* bytes, int32_t count, int32_t* written);
// Reads up to count bytes; *got receives the bytes read (0 at end of file).
PANELKIT_EXPORT int PkFileRead(int handle, void* bytes, int32_t count, int32_t* got);
// 0, or -1 for a handle that is not open or when the data could not be written.
PANELKIT_EXPORT int PkFileClose(int handle);

// ---- Text-file reader ------------------------------------------------------------
// Reads a text file line by line; lines end with LF or CR LF (the line ends
// are not returned). A line longer than the line length is cut to it; the rest
// of that line is skipped.
inline constexpr int kPkTextOk = 0;
inline constexpr int kPkTextEnd = -1;        // end of file
inline constexpr int kPkTextMissing = -2;    // the file does not exist
inline constexpr int kPkTextCannotOpen = -3; // exists but cannot be read
inline constexpr int kPkTextBadHandle = -4;  // not an open reader, or bad arguments
// *handle -1 opens name; an open reader's handle is rewound and kept (name is
// then not used). lineLength: the longest line returned (the caller's buffer
// holds lineLength + 1 bytes). bufferSize is the read-ahead, 4096 when 0.
PANELKIT_EXPORT int PkTextFileOpen(int* handle, const char* name, int lineLength, int bufferSize = 0);
// 0 and the next line in buffer; *cut (when given) is set to 1 when the line
// was longer than the line length, else 0. kPkTextEnd at the end.
PANELKIT_EXPORT int PkTextFileReadLine(int handle, char* buffer, int* cut = nullptr);
PANELKIT_EXPORT int PkTextFileRewind(int handle);
PANELKIT_EXPORT int PkTextFileClose(int handle);
