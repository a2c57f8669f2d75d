// In-place upgrades of company data written by releases 8.0 to 13.0. The
// folder already has the current file names; each release's routine walks
// its list of files and, file by file, fills a work copy (extension "TMP")
// in the current layout from the old file, then puts the copy in the old
// file's place, keeping the old file under its release mark (".V8" ...) or
// deleting it. The general file is upgraded by its preference-record chain.
//
// A run is all or nothing: every file of the list is upgraded in one
// record-manager transaction (the caller's, when one is running), so a
// failure or a killed process leaves every file, name and record as it was.
// Form files (.FMT), plain files outside the record manager, are rewritten
// only once the records are committed. Nothing here leaves the library: the
// conversion engine and the company opening call it from within.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>


// Version codes of the releases (CompanyVersionDetect).
inline constexpr int kUpgradeCode80 = 10;
inline constexpr int kUpgradeCode90 = 11;
inline constexpr int kUpgradeCode100 = 12;
inline constexpr int kUpgradeCode110 = 13;
inline constexpr int kUpgradeCode120 = 14;
inline constexpr int kUpgradeCode130 = 15;
inline constexpr int kUpgradeCodeCurrent = 16;

inline constexpr const char* kUpgradeProgressName = "RSMsgConversionStatus";
inline constexpr const char* kUpgradeWorkExtension = "TMP";

// Messages.
inline constexpr int kMsgUpgradeRightsReset = 12605;  // users whose rights must be set again
inline constexpr int kMsgFormFileNotRewritten = 12606;

// Whether version code has an in-place upgrade (10 to 15).
bool UpgradeCodeIsInPlace(int versionCode);
// The release's upgrade list of data-file numbers, in order, with its length
// in *count; null (and 0) for a code without one.
const int* UpgradeFileList(int versionCode, int* count);
// The progress box's total of a release: two steps per listed file.
int UpgradeProgressTotal(int versionCode);
// The release's preference-record chain (kPrefRelease*), -1 for none.
int UpgradePrefRelease(int versionCode);

// The path with its extension replaced by the release mark of version code
// ("V8" for 10 ... "V14" for 16); other codes leave it unchanged.
std::string UpgradeOldName(int versionCode, const std::string& path);

// The upgrade of the company data folder from release versionCode (10 to
// 15): 0, the first failing status (reported), or -1 for a code without an
// in-place upgrade. With deleteOld the old files are not kept. The general
// file's data-files version record is stamped current with the rest, so the
// folder reads as upgraded exactly when its files are.
//
// A caller that runs it inside its own transaction holds an AfterCommitHold
// (and the notices: a TxnScope or HeldNotices) around it: the passwords made
// hashes, the notice of users whose rights were reset and the form-file
// copies and rewrite then run once the caller commits, and never after a
// rollback. The upgraded files open again inside the same transaction, so
// the work on them (the open-invoice header rebuild) can share its commit.
int UpgradeRun(int versionCode, bool deleteOld);
// The routines by release; Upgrade8 takes code 10 or 11 (the mark of the
// old files).
int Upgrade8(int versionCode, bool deleteOld);
int Upgrade10(bool deleteOld);
int Upgrade11(bool deleteOld);
int Upgrade12(bool deleteOld);
int Upgrade13(bool deleteOld);

// Converts every record of oldHandle (an old file of release versionCode)
// into newHandle for data file fileNumber. 0, the first failing status, or -1
// when the release keeps no such file in its list (nothing converted).
int UpgradeFileConvert(int versionCode, int fileNumber, int16_t newHandle, int16_t oldHandle);

// The record lengths of data file fileNumber before and after the upgrade
// of release versionCode: 0, or -1 (both 0) when the release does not list
// the file or upgrades it by its preference records (the general file).
int UpgradeRecordLengths(int versionCode, int fileNumber, int* older, int* newer);

// The user ids whose rights the last run reset (8.0 and 9.0 records carry
// none that can be trusted), one after another.
std::string UpgradeRightsResetUsers();
void UpgradeRightsResetClear();

// Rewrites every form file (.FMT, any letter case) of the company data
// folder: 1 when the folder could be searched, else 0. A form that cannot be
// rewritten is reported and left as it was.
int FormFilesRewrite();
// Rewrites one form file: each blank between two other characters becomes
// the byte 183 (not beside a blank, after '}' or before '{'), lines end in
// CR LF and one NUL follows the last. Written under the work name and
// renamed over the form when complete. 1 done, 0 not (the form unchanged).
int FormFileRewrite(const char* path);
// The rewrite of one line (without its ending), for the form files.
std::string FormLineRewrite(const std::string& line);
