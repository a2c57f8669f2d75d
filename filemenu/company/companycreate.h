// Creating a company: the screen "RSFileCreate" of the company list's F8,
// the creation for another program, and the steps of a creation: the
// company files, the templates of the base folder unpacked or copied into
// them, the settings and the form files.
#pragma once
#include "core/screenfields.h"
#include <cstdint>

#include "export.h"

inline constexpr int kCompanyTypeCount = 11;
inline constexpr int kCompanyTypeBlank = 11;     // "Custom (Blank)": no template
inline constexpr int kCompanyTypeNonProfit = 6;  // no equity template
inline constexpr int64_t kSpaceNeededTemplate = 1348227;
inline constexpr int64_t kSpaceNeededBlank = 736000;
inline constexpr int kCreateSettingsFailed = 1;  // screen result when a settings change failed

// One entry of a template copy list: template number (1 to 48; 0 ends the
// list), the data file it becomes, and whether it is packed.
struct TemplateCopy {
  int templateNumber;
  int dataFile;
  bool packed;
};

// The base folder's file of template n (1 to 48), or null.
ZOR1_API const char* TemplateFileName(int number);
// Bytes a company of the type needs.
ZOR1_API int64_t CompanySpaceNeeded(int companyType);

// 0 created (or a current company taken into the list); -1 the folder holds
// older data the user chose to take; 27 cancelled, not enough space or an
// older generation; any other value: the failing status. name (19 bytes) and
// folder receive what was typed.
ZOR1_API int FileCreateScreen(int16_t listHandle, int firstRun, char* name, char* folder);
// For another program: 1 when the company was created (not entered in the
// company list), else 0; the three window values are the run-time's window
// context for the call.
extern "C" ZOR1_API int ZORCreateCompany(int companyType, char interfaceKind, int businessForm, const char* name,
                                         const char* folder, int32_t w1, int32_t w2, int32_t w3);
// The creation itself with the module's business form: 0 success, 1 failure
// (its status in *status; 0 when a settings change failed). A failure
// removes the files and the folder this call made.
ZOR1_API int CompanyCreateFiles(int16_t listHandle, int companyType, char interfaceKind, const char* folder,
                                const char* name, int noRegister, int* status, int32_t w1, int32_t w2, int32_t w3);
// The chart template, and the equity template when not 0, into the folder's
// chart. 0 or a failing status (3 when the chart conversion fails).
extern "C" ZOR1_API int TemplateUnzip(int chartTemplate, int equityTemplate, const char* folder,
                                      const char* baseFolder);
// The list's templates into the folder's data files. 0 or the first failing
// status (message 409 shown).
ZOR1_API int TemplateFilesCopy(const TemplateCopy* list, const char* folder, const char* baseFolder);
// sourceFolder's ZORWUNI.DB into the folder. 0 or the copy's status.
ZOR1_API int CopyWUnitFile(const char* folder, const char* sourceFolder);
// The form files the folder's "0Format" names, their plain forms, and the
// base folder's AV*.* and 43*.* files into the folder. handle: the folder's
// open ZORGNRL or 0. 0 or the first failing status of the form files.
ZOR1_API int FormatFilesCopy(int16_t handle, const char* folder);
// Packvault's KYQVUnZipFile, loaded from the program folder for the call;
// -1 when the library or the function is missing.
ZOR1_API int PackvaultUnzip(const char* zipPath, const char* targetPath, int flags, intptr_t window, int reserved);
// True, after message 351, when folder is the program folder.
ZOR1_API bool IsProgramFolder(const char* folder);

// The fields of Create New Company (tests check the layout with them).
const FieldBindings& FileCreateFieldTable();
