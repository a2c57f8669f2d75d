// Conversion of the preference records of ZORGNRL (data file 29) written by
// older releases: the copy of a pre-8.0 general file into the new one, the
// in-place chains of the 8.0 to 13.0 upgrades, and the single-record
// converters of the second older layout.
//
// Every read of an older record takes the first bytes of a longer one and
// zeros past the end of a shorter one. A converter whose older and new
// lengths differ leaves a record that is already at the new length as it is
// (its form-file copies still run), so a record converted once is never
// read again as an older one.
#pragma once
#include <cstdint>

#include "export.h"

// Releases of the in-place chains.
inline constexpr int kPrefRelease8 = 8;
inline constexpr int kPrefRelease9 = 9;   // the same chain as 8.0
inline constexpr int kPrefRelease10 = 10;
inline constexpr int kPrefRelease11 = 11;
inline constexpr int kPrefRelease12 = 12;
inline constexpr int kPrefRelease13 = 13;

inline constexpr int kMsgFormFileNotCopied = 835;

// Copies the pre-8.0 general file (oldHandle) into the new one (newHandle),
// rebuilding each record on the way and writing the data-files version
// record last. Stops at the first failure, reported on file 29 (operation
// 5 for a read, 2 for an insert) and returned; 0 when done.
ZOR1_API int ConvertGeneralFile(int16_t newHandle, int16_t oldHandle);

// The in-place chain of a release (8 or 9, 10 to 13) on the work copy of the
// general file: each converter runs only when the one before returned 0.
// 0, the first failing status (not reported: the upgrade reports it on file
// 29), or -1 for a release without a chain.
ZOR1_API int ConvertPrefsChain(int16_t handle, int release);

// The chain converters, each 0 or the status of its read or update.
ZOR1_API int ConvertLookUps8(int16_t handle);
ZOR1_API int ConvertLookUpsFlag(int16_t handle);
// "0Defaults" of release 8 (also 9), 10, 11, 12 or 13; -1 for another.
ZOR1_API int ConvertDefaultsOf(int16_t handle, int release);
// "0System" of release 8 (also 9), 10, 11, 12 or 13; -1 for another.
ZOR1_API int ConvertSystemOf(int16_t handle, int release);
// "0Format" read with 272 bytes (PLAINRCT, DEFCHECK and QUOTES added) or
// with 336 (DEFCHECK and QUOTES); the three or two form files are copied
// from the base folder into the company folder (once the records are
// committed, inside a run's transaction: see AfterCommit), a failed copy
// shown with message 835 without stopping; a form the company has is kept.
ZOR1_API int ConvertFormatFirst(int16_t handle);
ZOR1_API int ConvertFormatSecond(int16_t handle);
ZOR1_API int ConvertTransInfo(int16_t handle);
ZOR1_API int ConvertCompany(int16_t handle);

// Converters of the second older layout, in place; failures are reported on
// file 29 and returned.
ZOR1_API int ConvertCompanySecond(int16_t handle);
ZOR1_API int ConvertDefaultsSecond(int16_t handle);
ZOR1_API int ConvertDefaultsSecondWide(int16_t handle);
ZOR1_API int ConvertTransInfoBom(int16_t handle);
ZOR1_API int ConvertFormatBom(int16_t handle);
ZOR1_API int ConvertSystemSecond(int16_t handle);
ZOR1_API int ConvertTransInfoSecond(int16_t handle);
// The whole general file at gnrlPath of the second older layout: its
// "0Periods" (462 bytes) into periods, the file name shown in field 0 of the
// status window, the version record, "0TransInfo", "0System", "0Defaults"
// and "0LookUps". The file is opened and closed here. 0, or the first
// failing status.
ZOR1_API int ConvertGeneralFileSecond(const char* gnrlPath, void* periods);
