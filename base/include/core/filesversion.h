// The data-files version record "0KYFilesVersion" of a company's ZORGNRL:
// which generation of data files the folder holds.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/filesversionpref_record.h"

// Fills record with the key, the current version (14) and 0.
ZORBASE_API void FilesVersionInit(FilesVersionRecord* record);

// Writes the current version record into the ZORGNRL at gnrlPath, or through
// handle when it is not 0: inserted when missing, updated otherwise. -1 when
// the file is not there; other failures are returned, not shown.
ZORBASE_API int FilesVersionStamp(const char* gnrlPath, int16_t handle);

// Reads the version record of the ZORGNRL at gnrlPath; -1 when the file is
// not there, else the read's status (4 when the record is missing).
int FilesVersionRead(FilesVersionRecord* record, const char* gnrlPath);
