// Data files by number: names, folders, full paths, existence checks and
// creation from the key definitions file, and the few preference reads of
// ZORGNRL that start-up needs.
//
// Folder buffers: the program, company data and base folders each live in a
// process-wide buffer. A path function builds its result in the buffer of the
// file's folder and returns it, so the text stays valid only until the next
// call that uses the same buffer; copy it to keep it longer. The folder
// functions cut their buffer back to the folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/datafiletable.h"
#include "core/export.h"
#include "nexdb/nexdb.h"
#include "records/hostdefaultspref_record.h"
#include "records/keydef_record.h"

inline constexpr int kFolderMax = 1023;       // longest folder PathsSet accepts
inline constexpr int kPathBufferSize = 1088;  // a folder, a sub-folder and a file name
inline constexpr int kAuxPathSize = 160;      // AuxFilePath: path-block folders are 144 bytes
inline constexpr int kHostDefaultsSize = kHostDefaultsPrefSize;

// What FileCreate hands to the record manager: the file specification and
// the key segments that follow it.
#pragma pack(push, 1)
struct FileCreateSpec {
  nx::NxFileSpec file;
  nx::NxKeySpec segments[kMaxKeySegments];
};
#pragma pack(pop)

ZORBASE_API bool FileIsCompanyFile(int number);  // 1..101 of kind 'D'
ZORBASE_API bool FileNumberValid(int number);    // 1..101

// Company and base folders default to the program folder plus "/ZORFILES"
// and "/ZOR4BASE". Arguments may point into the folder buffers themselves.
// Returns 0; -1 (nothing changed) when a folder is missing or too long.
ZORBASE_API int PathsSet(const char* programFolder, const char* companyFolder, const char* baseFolder);
ZORBASE_API const char* ProgramPath();
ZORBASE_API const char* DataPath();
ZORBASE_API const char* BasePath();
// The base folder as a copy: the folder buffer stays as it is.
std::string BaseFolderText();
const char* ImagesPath();  // company data folder + "IMAGES/"

// Full path of data file N; the entry-0 text for a number outside 1..101 or
// before the folders are set. The record manager finds a data file under any
// letter case of its name; for the plain help files, when the file is missing
// under its own name but exists in another letter case, that name is returned.
ZORBASE_API const char* FilePath(int number);
ZORBASE_API const char* FileName(int number);     // static buffer; ".DB" added for company files
ZORBASE_API const char* FileNameOld(int number);
// A file name in the company data folder, the separator put between them.
ZORBASE_API std::string DataFolderFile(const char* name);  // "XA43" + name without "ZOR" (+ ".DB")
// A base file the company data folder may hold a copy of (the form variables
// dictionary): that copy's path when it exists, else the program-wide one.
std::string FileCompanyFirstPath(int number);

// folder may be null: the company data folder for company files, else the
// base folder (the dictionary folder for dictionary files).
ZORBASE_API bool FileExists(const char* folder, int number);
// Walk 1..101 and stop at the first missing file of the set: false with its
// number in *missing, or true with 0.
// FilesComplete is the walk over the files inSet takes.
bool FilesComplete(const char* folder, int* missing, const std::function<bool(int)>& inSet);
ZORBASE_API bool BaseFilesExist(const char* folder, int* missing);     // base files but 87, 88, 93
bool CompanyFilesExist(const char* folder, int* missing);  // company files but 30, 44-46, 49-51

// Deletes the path with its extension replaced by "PRE". Always false.
bool PreImageFileDelete(const char* path);

// Creates data file N (1..90 or 93; -1 otherwise) in folder (default as for
// FileExists), with extension instead of the name's own when given. The key
// segments come from WZORIDX.DB through keyDefHandle (0: opened here). An
// existing file is replaced: rebuilds and conversions create over their own
// work files. spec (may be null) receives what was handed to the record
// manager. Failures are reported and returned.
ZORBASE_API int FileCreate(int number, int16_t keyDefHandle, const char* folder, const char* extension,
                           FileCreateSpec* spec);

// Every company file but the report files 44-46 and 49-51 that the folder
// (null: company data folder) does not hold yet; files already there are kept.
// All in one record-manager transaction (the caller's, when one is running):
// stops at the first failure and returns its status, and then none of the new
// files is kept.
ZORBASE_API int CompanyFilesCreate(const char* folder);
// The files CompanyFilesCreate would make in folder (null: company data
// folder), by number in order: at most capacity of them into numbers. Returns
// how many there are; a folder with every company file gives 0.
int CompanyFilesMissing(const char* folder, int* numbers, int capacity);

// The key segments of the named file (as the table writes it) from
// WZORIDX.DB: at most capacity of them into specs, the number of keys into
// *keyCount and of segments into *segmentCount. Failures are reported and
// returned; 9 when the file has no definitions.
ZORBASE_API int FileKeySpecsRead(const char* fileName, int16_t keyDefHandle, int* keyCount, nx::NxKeySpec* specs,
                                 int capacity = kMaxKeySegments, int* segmentCount = nullptr);

// The "0HostDefaults  " preference record, 290 bytes. Read: 1 when read, else
// 0. Write: buffer null writes an empty body; 1 on success, else 0.
ZORBASE_API int HostDefaultsRead(void* buffer);
ZORBASE_API int HostDefaultsWrite(const void* buffer);

// Option flags 18 and 19 of "0System        ". handle -1: ZORGNRL is opened
// and closed here. *status (may be null) receives the failing status.
ZORBASE_API bool SysPrefReadFlag18(int16_t handle, int* status);
ZORBASE_API bool SysPrefReadFlag19(int16_t handle, int* status);

// 1 when ZORITMD exists or was created, else 0.
ZORBASE_API int ItemDetailFileEnsure();

// Auxiliary work files -1..-6. out must hold 13 bytes for the name and
// size bytes (kAuxPathSize) for the path; other ids give an empty text.
ZORBASE_API char* AuxFileName(int id, char* out);
ZORBASE_API char* AuxFilePath(int id, char* out, size_t size = kAuxPathSize);
