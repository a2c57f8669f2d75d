// Which generation of data files a company folder holds. The answer, a
// version code, comes from the folder's version records in ZORGNRL, checked
// against the files that version must have; without them from the length of
// the "0Company" record and the names older generations left.
#pragma once
#include <cstdint>

#include "core/export.h"

// Version codes of CompanyVersionDetect: 2 to 9 older generations, 10 to 16
// current ones (16 the newest).
inline constexpr int kVersionNone = 0;
inline constexpr int kVersionNewest = 16;
inline constexpr int kVersionChartOnly = 19;   // only a chart file "1.COA"
inline constexpr int kVersionUnknown = 20;     // unknown version or incomplete files
inline constexpr int kVersionDamaged = 21;     // the folder's database is damaged
inline constexpr int kVersionUnreadable = 22;  // the folder's data could not be read (the failure was shown)

// A company creation writes this plain file into its folder before its first
// data file and removes it after its last step: a folder that holds it is
// never a complete company, whatever its data files say.
inline constexpr const char* kCreationMarkFile = ".vantrel-creating";

// Whether every file of version code's set is in folder (null: the company
// data folder): false with the first missing number in *missing, else true
// with 0. Codes 8 to 16; any other code is never complete.
bool VersionSetComplete(int code, const char* folder, int* missing);
// The set of versions 8 and 9.
bool CompanyFilesExistOld(const char* folder, int* missing);

// The version code of folder (null or empty: the company data folder);
// *missing (may be null) receives the first missing file of an incomplete set.
ZORBASE_API int CompanyVersionDetect(const char* folder, int* missing);

// True unless the folder's "0Company" record is longer than 484 bytes; false
// too, with the failing status in *status, when it cannot be read. A folder
// without ZORGNRL.DB gives false with status 0.
bool CompanyRecordIsShort(const char* folder, int* status);

// The folder's raw version: 1100 to 1400 from the data-files version record
// (20 for any other record), else 8 to 10 from "0ProgVersion" (10 turns 8
// when the customers' records are shorter than 718 bytes). True when one was
// read; *status is 0 when there was none to read, else the failing status.
bool CompanyVersionRead(int* version, const char* folder, int* status);

// Writes the current data-files version record into the folder's ZORGNRL;
// *status -1 when there is none. True on success.
ZORBASE_API bool CompanyVersionStamp(const char* folder, int* status);

// True when the folder's ZORCUST.DB has records of at least 718 bytes.
bool CustFileIsCurrent(const char* folder);
