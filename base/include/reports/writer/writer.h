// The report writer: every report and printed list of the system is written
// through these operations over one caller-owned TagRepInfo.
//
// Calling order: ReportOutputStart; then fields, texts, fills, fonts and
// blocks with ReportLineFeed and ReportNewPage (the caller counts lines
// against linesPerPage and breaks pages itself); ReportEnd once. The same
// calls produce a screen preview, a printed report and exports through the
// report engine (repengine.h), or a text file: plain text, delimited text
// (RFC 4180), HTML, or a spreadsheet file written as CSV. Text files for
// people are UTF-8.
//
// One report at a time: blocks of the engine layer are shared by all reports.
// Once a write fails (the failed flag), every writing operation does nothing;
// ReportEnd still ends the job and closes the file.
#pragma once
#include <cstdint>

#include "core/export.h"

#include "reports/writer/repinfo.h"

// ---- Output set-up -------------------------------------------------------------------
// The parts of starting a report that the output set-up provides: the
// "Report Layout" dialog (1 when the user confirmed and the output opened),
// opening the text file of output kind 3 with its format's writer (1 opened;
// the report's outputFile, htmlWriter or dataFileWriter set), and the end of
// an HTML file. A member left null is the built-in one; tests hand a report a
// file of their own through fileOpen.
struct ReportOutputCalls {
  int (*layoutDialog)(TagRepInfo* report, const char* baseFolder, const char* stationId, const char* title) = nullptr;
  int (*fileOpen)(TagRepInfo* report) = nullptr;
  int (*htmlEnd)(TagRepInfo* report) = nullptr;
};
// Installs the calls; returns the ones installed before.
ReportOutputCalls ReportOutputCallsSet(const ReportOutputCalls& calls);

// ---- Start and end ----------------------------------------------------------------
// Starts the report: 1 started, 0 not (cancelled, no default printer, no
// company record, or the output could not be opened). Direct mode opens the
// output kind the caller set on the default printer's set-up; otherwise the
// layout dialog chooses (its default kind: the last one started).
ZORBASE_API int16_t ReportOutputStart(TagRepInfo* report, const char* title);
// Opens the output the record describes (after the dialog, or in direct
// mode): the text file, the engine job with its body font and lines per
// page, or spreadsheet automation. 1 opened, 0 not.
int ReportOutputOpen(TagRepInfo* report);
// Ends the report by its kind: closes the file, ends the engine job (which
// shows, prints or writes it), opens an export when asked. 0, or 1 when
// ending spreadsheet automation failed or the engine did not put the job
// out (a file it could not write, a print stopped).
ZORBASE_API int16_t ReportEnd(TagRepInfo* report);
// Ends a report that must not come out (its job could not start as asked):
// an engine job is dropped with nothing shown, printed or written; other
// kinds end as by ReportEnd. 0.
ZORBASE_API int16_t ReportCancel(TagRepInfo* report);
// Printer output: closes the work and output files when open. 1.
int16_t ReportPrinterFinish(TagRepInfo* report);

// ---- Fields ---------------------------------------------------------------------------
// Descriptors from templates (type, skip, format, column), ended by type 0.
// out holds one entry more than the templates before their end. 0.
int16_t ReportFieldsBuild(ReportField* out, const ReportFieldTemplate* templates);
// Every width from its format's printed width.
void ReportFieldsMeasure(ReportField* fields);
// Writes the fields on the current line, then feeds `lines`. 1 written, 0
// when nothing was (failed, or a font other than the body font on a data
// file).
ZORBASE_API int16_t ReportWriteFields(TagRepInfo* report, ReportField* fields, int lines);
// Draws each field's span with the fill character (a rule through the
// engine), then feeds `lines`. A first entry of width 0 has every width
// computed from the formats first.
ZORBASE_API int16_t ReportWriteFieldFill(TagRepInfo* report, ReportField* fields, int lines, char fill);
// The formatted text of one field as the writer writes it (number texts
// with their decimal mark, right-aligned when the field asks). False for a
// field without a value.
bool ReportFieldText(const TagRepInfo* report, const ReportField& field, char* out, size_t size);

// ---- Texts, fonts and blocks ---------------------------------------------------------
// A text at a column (or -6, -4, ... as a field) in formats 0 and 2; nothing
// for a null text.
ZORBASE_API void ReportWriteText(TagRepInfo* report, const char* text, int column, int lines);
// An engine text command sent directly.
int ReportWriteText(int32_t handle, int column, int line, const char* text, int width, int alignment);
void ReportSetFont(TagRepInfo* report, const TagRepFont& font);
ZORBASE_API void ReportSetFont(TagRepInfo* report, int font);
void ReportBlockBegin(TagRepInfo* report, const TagRepFont& font);
ZORBASE_API void ReportBlockBegin(TagRepInfo* report, int font);
// The block's height in lines (1 for a text file); the line counter moves
// below the block.
ZORBASE_API int ReportBlockEnd(TagRepInfo* report);
int ReportWriteSelParams(TagRepInfo* report, const TagDrillDownInfo* info);

// ---- Lines and pages ------------------------------------------------------------------
// Switches between 80 columns (body font 16) and 136 (font 17). 0.
ZORBASE_API int16_t ReportToggleWidth(TagRepInfo* report);
// 319 blanks.
void ReportLineClear(TagRepInfo* report);
// Places length bytes of text in the line buffer at the column: -6 right on
// the line width (0 when longer), -4 centred, other negatives 0. Returns the
// column, or 317 when the text would pass column 317 (then not placed).
int ReportLinePutText(TagRepInfo* report, int column, const char* text, int length);
// Writes (text file) or counts the current line.
void ReportLineFlush(TagRepInfo* report);
// Ends the current line and advances n lines.
ZORBASE_API void ReportLineFeed(TagRepInfo* report, int n);
// Ends the page: a form feed before the next page of a text file, its
// copies, the engine's new page. 1, or 0 when the engine refused (the report
// has then failed).
ZORBASE_API int16_t ReportNewPage(TagRepInfo* report);

// ---- Questions --------------------------------------------------------------------------
// A spreadsheet file or delimited text: free texts are not written.
bool ReportIsDataFile(const TagRepInfo* report);
// Output kind 4 with that export kind (0: any).
bool ReportIsExportKind(const TagRepInfo* report, int exportKind);
