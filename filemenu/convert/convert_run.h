// The conversion of a company folder written by an older release: the
// front end (command 107's screen "RSFILECONVERT", or no screen when a
// company is being opened) and the engine behind it, which either upgrades
// 8.0 to 13.0 data in place or converts older data file by file from its
// XA43*.DB files.
//
// Every change to the folder's data files is one record-manager transaction
// (in place: one for the upgrade, one for the rebuilds that need the renamed
// files), so a failure or a killed process leaves the folder as it was.
// Plain files (import layouts, form files) change only after the commit.
#pragma once
#include <cstdint>
#include <string>

#include "core/screenfields.h"
#include "export.h"
#include "records/periodspref_record.h"

inline constexpr int kConvertCancelled = 27;
inline constexpr const char* kConvertScreenName = "RSFILECONVERT";
inline constexpr const char* kConvertStatusName = "RSMsgConversionStatus";

// Messages.
inline constexpr int kMsgConvertNoSpace = 12607;        // too little disk space
inline constexpr int kMsgConvertCurrent = 403;          // the data is current already
inline constexpr int kMsgConvertRefused = 12608;        // a release without a converter
inline constexpr int kMsgConvertInUse = 12609;          // another program has the company open
inline constexpr int kMsgConvertUnprotected = 12610;    // the old company's password did not come across
inline constexpr int kMsgConvertFileThere = 12611;      // a file the conversion would make exists already
inline constexpr int kMsgConvertNotReadable = 12612;    // an older file the record manager cannot read

// The version code of the run in hand (CompanyVersionDetect), kept by the
// front end for the engine.
void ConvertVersionSet(int code);
int ConvertVersionGet();
// Whether a code is converted file by file (5.0 and before: 5 to 7).
bool ConvertCodeIsFileByFile(int code);

// The text of a version code: "5.0" ... "13.0", "N/A" for any other.
ZOR1_API void ConvertVersionText(char* text, int code);
// For codes 10 to 15, the total and the largest size of the files of the
// code's upgrade list present in folder; both 0 for other codes. Returns 0.
ZOR1_API int ConvertSpaceEstimate(const char* folder, uint64_t* largest, uint64_t* total, int code);
// The space needed when the old files are kept (K) and when they are
// deleted (D) from the estimate's total and largest size.
void ConvertSpaceNeeded(uint64_t total, uint64_t largest, uint64_t* keep, uint64_t* deleting);

// Command 107: the screen on the folder; the value is not used. The result:
// 0 converted, 27 left or refused, else the first failing status.
ZOR1_API int FileConvert(const char* folder, int value);
// The front end: with showScreen 0 the engine runs at once with deleteOld as
// the answer to deleting the old files. -1 when the screen cannot open.
ZOR1_API int FileConvertScreen(const char* folder, int value, int showScreen, int deleteOld);

// The fields of "RSFILECONVERT" (tests check the layout with them).
const FieldBindings& FileConvertFieldTable();

// The engine. *result: 0, 27 for a refusal (nothing changed), 2 when the
// user-defined fields cannot be set up, else the first failing status.
// Always returns 1.
ZOR1_API int FileConvertRun(const char* folder, int deleteOld, uint64_t needDeleting, uint64_t needKeeping,
                            uint64_t available, int* result);

// Its steps, each on the company data folder.
// Creates every company file the folder lacks (not the report files).
// 0 or the first failing status (reported).
int ConvertCreateMissingFiles();
// The "0Periods" record of the older general file: 1 read, else 0 (reported;
// the buffer is cleared).
int ConvertOldPeriodsRead(PeriodsPref* buffer);
// The older release's five level passwords become users USER_1 to USER_5
// with the rights their level had; the supervisor's stays the supervisor's.
// Passwords are stored as hashes. 1 done, 0 failed (reported).
int ConvertUsers(bool* unprotected = nullptr);
int ConvertUserRecord(int index, const char* oldEntry);
// Purchase lines whose ordered quantity exceeds the received one (not
// zero) are computed again with their header's totals. 0 or a status.
int ConvertPurchaseLines();
// Each line of detailFile takes its header's posted flag. 0 or a status.
int ConvertCopyHeaderFlag(int headerFile, int detailFile);

// Whether another program holds a data file of folder open: the name of
// the first such file in *name.
bool ConvertFolderInUse(const char* folder, std::string* name);
