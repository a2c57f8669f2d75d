// Versions of the program files and the About box. ELF files have no version
// resource: vantrel and each library carry a version mark (inc/fileversion.h)
// that these functions read from the file itself.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kVersionTextSize = 64;        // VersionGetText's buffer
inline constexpr int kEngineTextSize = 96;         // EngineVersionText's buffer
inline constexpr int kVersionFileNameSize = 260;   // FileVersionNewest's file name
// The file name that stands for the newest version of all program files.
inline constexpr char kVersionAllFiles[] = "KYQueryALLFiles";

// The product's program files, the main program first, in the order the
// About box lists them; found in the program folder (the shared state's, or
// the folder this library was loaded from). Null outside 0..count-1.
inline constexpr int kProgramFileCount = 8;
const char* ProgramFileName(int index);

// The About box: the pages "General" and "Version Detail". Returns 0.
int Version();

// The record manager's name and version. 0, or the status of the engine's
// version query with an empty text. out holds kEngineTextSize bytes.
int EngineVersionText(char* out);
// "Version 01.00.00.001" of the newest program file, or "No version
// information available." (then 1). out holds kVersionTextSize bytes.
int VersionGetText(char* out);

// One part of a file's version; null is the running program, "KYQueryALLFiles"
// the newest program file. 0 when the version cannot be read.
int FileVersionMajor(const char* file);
int FileVersionMinor(const char* file);
int FileVersionBuild(const char* file);
int FileVersionRevision(const char* file);
// Reads a file's version (null: the running program's executable) into the
// outputs that are not null. A name without '/' is a program file of the
// program folder. False when the file holds no version mark.
bool FileVersionGet(const char* file, int* major, int* minor, int* build, int* revision);
// The newest version of the program files and the name of the file that has
// it (fileName holds kVersionFileNameSize bytes); a tie keeps the earlier
// file. False when every output is null, or a program file's version cannot
// be read.
bool FileVersionNewest(int* major, int* minor, int* build, int* revision, char* fileName);

// A number of bytes with two decimals and its unit: above 1 GB " GB", above
// 1 MB " MB", else (a negative number too) " KB".
char* VersionSizeText(double bytes, char* out, size_t size);
