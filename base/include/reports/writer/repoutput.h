// Where a report goes: the "Report Layout" dialog and what is done with its
// choice (paths completed, existing files replaced or appended to, export
// files checked), the text files of output kind 3 with their HTML and
// spreadsheet writers, saving chosen set-up values, the "Edit Default
// Printer" dialog and a printer's device.
//
// Paths use '/'. A file name without a folder lands in the program folder, a
// relative folder under it, an absolute path stays as typed; letter case is
// kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/export.h"
#include "reports/writer/repinfo.h"
#include "reptor/dialogs.h"

// ---- Messages ---------------------------------------------------------------------------
inline constexpr int kMsgNoFileName = 23;          // no usable file name
inline constexpr int kMsgFileOpenFailed = 367;     // the file cannot be created or opened
inline constexpr int kMsgTooManyFiles = 523;       // status 4
inline constexpr int kMsgHtmlTemplate = 610;       // the HTML file's 13 template lines
inline constexpr int kMsgFileExists = 1051;        // replace, append or cancel
inline constexpr int kMsgFileExistsNoAppend = 1439;  // replace or cancel
inline constexpr int kMsgNoLinesPerPage = 1581;

// ReportOutputApply's results.
inline constexpr int kRepApplyOpened = 1;
inline constexpr int kRepApplyNoLines = 27;
inline constexpr int kRepApplyBadPath = 128;
inline constexpr int kRepApplyNotOpened = 32;

// ReportFileOpen's status for "too many files are open" (message 523).
inline constexpr int kRepFileStatusTooMany = 4;

// ---- The layout dialog ------------------------------------------------------------------
// Runs "Report Layout" for the report: 1 when the user confirmed and the
// output opened, else 0.
int ReportLayoutDialog(TagRepInfo* report, const char* baseFolder, const char* stationId,
                                   const char* title);
// Copies the dialog's choice into the report.
void ReportLayoutApply(TagRepInfo* report, const rp::RpDialogRecord* record);
// Completes the chosen paths and opens the output: kRepApplyOpened, or
// kRepApplyNoLines (message 1581), kRepApplyBadPath (message 23, or a refused
// export file), kRepApplyNotOpened.
int ReportOutputApply(TagRepInfo* report);

// ---- Paths ------------------------------------------------------------------------------
// Completes a file path in place (size: the buffer's): 0; 1 empty; 2 no file
// name (or no room for the result). A missing extension is ".PRN" for
// formats 0 and 1, ".HTM" for 2 and ".CSV" for 3 to 6.
int ReportFilePathComplete(char* path, const char* programFolder, int fileFormat,
                                       size_t size = kRepOutputPathSize);
// The report's export path completed the same way; a missing extension is
// ".HTM" for export kind 3 and ".XLS" for spreadsheet automation. 0; 1
// empty; 2 no file name.
int ReportExportPath(TagRepInfo* report);
// Whether the export file may be written: a new file is tried (created and
// deleted); an existing one must open for writing and the user must agree to
// overwrite it (it is then deleted). 1 may be written, 0 not (after a box).
int ReportExportFileCheck(const char* path);

// ---- Text files -------------------------------------------------------------------------
// Opens the file for reading and writing: created when missing; when it
// exists the user replaces it (formats 0 and 1 may also append, then the
// file is at its end). 0 opened; 1 cancelled; otherwise the failure's status
// (kRepFileStatusTooMany, or the system's error number), after message 523 or
// 367.
int ReportFileOpen(int* handle, const char* path, int fileFormat);
// Output kind 3: the report's file opened in its format (formats 2 to 6 then
// start their writer); lines per page 64. 1 opened, 0 not.
int ReportTextFileOpen(TagRepInfo* report);
// The HTML file: its header from the template (message 610; the version in
// lines 4 and 5, the font size in line 6) and its end. The file is UTF-8;
// report text in it is escaped. 1 / 0.
int ReportHtmlStart(TagRepInfo* report);
int ReportHtmlEnd(TagRepInfo* report);
// The spreadsheet file (CSV) of formats 3 to 6. 1 / 0.
int ReportDataFileStart(TagRepInfo* report);
int ReportDataFileEnd(TagRepInfo* report);
// Text as HTML shows it: &, < and > as entities.
std::string ReportHtmlEscape(const std::string& text);

// ---- Set-up -----------------------------------------------------------------------------
// ReportSetupSave's flags: which values of the report's set-up are stored.
inline constexpr int kRepSaveMargin1 = 0x01;
inline constexpr int kRepSaveMargin3 = 0x02;
inline constexpr int kRepSaveMargin2 = 0x04;
inline constexpr int kRepSaveMargin4 = 0x08;
inline constexpr int kRepSaveOrientation = 0x10;
inline constexpr int kRepSaveCustomWidth = 0x20;
inline constexpr int kRepSaveCustomLength = 0x40;
inline constexpr int kRepSaveCopies = 0x80;
// Stores the flagged values of the report's set-up under the station and the
// report name, over what is stored. 1 stored; 0 when a custom layout exists
// or the set-up could not be read or stored.
ZORBASE_API int ReportSetupSave(const TagRepInfo* report, const char* reportName, int flags);
// The set-up store's custom-layout question (null: the engine's).
struct ReportSetupCalls {
  int16_t (*customLayoutExist)(const char* stationId, const char* reportName, const char* baseFolder) = nullptr;
};
ReportSetupCalls ReportSetupCallsSet(const ReportSetupCalls& calls);

// ---- Printers ---------------------------------------------------------------------------
// The report name of the File menu's printer set-up.
inline constexpr const char* kGenericReport = "Generic Report";
// Runs "Edit Default Printer" for the station and report name until it
// closes. 0.
ZORBASE_API int DefaultPrinterEdit(const char* baseFolder, const char* stationId, const char* reportName);
// The printer's device (64 bytes; empty when the printer is unknown). A
// blank name is the default printer.
void PrinterPortGet(const char* printer, char* port);
