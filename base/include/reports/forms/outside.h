// The outside forms programs: the form compiler FORMBLD (waited for), the
// form designer QRX (left to run), the laser form a form job prints on, and
// the electronic forms package found through FRMPATH. Programs live in the
// program folder under those names, ".EXE" optional, and get an argument
// vector, never a command line.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/export.h"
#include "reports/writer/repinfo.h"

inline constexpr int kMsgOutsideProgramMissing = 857;
inline constexpr int kMsgFormsPathUnset = 625;
inline constexpr int kMsgFormsPackageMissing = 627;
inline constexpr const char* kSpawnError = " Error in spawning exe.";
inline constexpr const char* kFormsMarker = "1138.2EF";
inline constexpr const char* kFormsRemoveMarker = "1138.2RM";

// The compiler's status: 0 a laser form was written; its exit status when it
// failed; kFormBldNotRun when it is missing or could not start (reported);
// kFormBldNoOutput when it ended well but wrote nothing.
inline constexpr int kFormBldNotRun = -1;
inline constexpr int kFormBldNoOutput = -2;
int FormBldCompile(const char* formText, const char* output, const char* printer);
// The box of a compile that failed with the compiler's status (or
// kFormBldNoOutput).
ZORBASE_API void FormBldFailedShow(int status);
// Runs the compiler on the form text, writing output for printer, and waits
// for it. True only when it ended with status 0 and left a non-empty output.
ZORBASE_API bool FormBldRun(const char* formText, const char* output, const char* printer);
// Starts the designer on the form (the report's printer port, mode 0 or 2)
// and returns at once. Whether it started.
bool QrxRun(TagRepInfo* report, int mode, const char* formFile);
ZORBASE_API bool QrxRunModeZero(TagRepInfo* report, const char* formFile);
ZORBASE_API bool QrxRunModeTwo(TagRepInfo* report, const char* formFile);
// The designer's argument vector (for QrxRun and its tests).
std::vector<std::string> QrxArguments(const std::string& program, TagRepInfo* report, int mode, const char* formFile);
// The program `name` ("FORMBLD") in the program folder, with or without
// ".EXE"; empty when it is not there.
std::string OutsideProgramPath(const char* name);

// Compiles the form's text into a new temporary laser form of the data
// folder for printer. The temporary name, empty when none was made or the
// compile failed (the file is then gone).
std::string LaserFormCompile(const char* formFile, const char* printer);
// Compiles the form for the report's printer and lays it behind the report's
// pages. True only when compiled and taken by the engine.
ZORBASE_API bool LaserFormStart(TagRepInfo* report, const char* formFile);
ZORBASE_API bool LaserFormEnd(TagRepInfo* report, const char* formFile);
// Removes the temporary laser form of the last job (ReportEnd calls it). 1.
int LaserFormTempRemove();

// The forms package: its marker path into out; true when FRMPATH names a
// folder holding the marker (messages 625, 627 otherwise).
ZORBASE_API bool ExtFormsLocate(char* out, size_t size);
// The package's form name of a document type by its settings entry. 1.
ZORBASE_API int ExtFormsFormName(int type, char* out, size_t size, const void* entry);
ZORBASE_API int ExtFormsDownloadStart();
ZORBASE_API bool ExtFormsDownload(const char* name);
ZORBASE_API bool ExtFormsDownloadEnd(const char* formFile);
ZORBASE_API bool ExtFormsRemove();
// The message of a package status code (0 and -101 show nothing). 1.
ZORBASE_API int ExtFormsStatusShow(int status);
// The message number of a status code; 0 for none.
int ExtFormsStatusMessage(int status);
// The kept package folder (ending in '/'), empty when none is known.
std::string ExtFormsFolder();
