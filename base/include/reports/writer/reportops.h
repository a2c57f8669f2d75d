// Small operations reports use on every page or in every loop: the standard
// page heading, the time, date and page-number texts, the break-off poll,
// one-call writers, the address block helpers and the system's default
// printer. All write through the report's own operations (writer.h).
#pragma once
#include <cstdint>

#include "core/export.h"

#include "reports/writer/repinfo.h"

// ---- Break-off poll -----------------------------------------------------------------
// The message asked when a key is waiting during a report.
inline constexpr int kMsgReportStop = 1057;

// Clears the 32-byte key record and polls the keyboard without waiting. No
// key (or none the run-time accepts): 0, nothing asked. Otherwise asks
// message 1057 (default answer 1) and returns 1 when its first answer was
// chosen.
ZORBASE_API int ReportCheckAbort(void* keyRecord);
// As ReportCheckAbort, except that on a paged export (output kind 4, export
// kind 4) a waiting key breaks off at once, without asking.
int ReportCheckAbortExport(const TagRepInfo* report, void* keyRecord);

// ---- Page heading and stamps ----------------------------------------------------------
// The standard heading (formats 0 and 2; never on a failed report or a paged
// export): the date, time and page block in font 5 and the company lines in
// fonts 0 to 3 with the phone line in font 4; the logo beside them when the
// company record asks for it. halfWidth non-zero: the heading is laid out on
// twice that width. The third argument is not used. 0.
ZORBASE_API int ReportPageHeader(TagRepInfo* report, int halfWidth, int unused);
// "Time : ..." and "Date : ..." of the report's start, as texts at the column.
void ReportWriteTime(TagRepInfo* report, int column, int lines);
ZORBASE_API void ReportWriteDate(TagRepInfo* report, int column, int lines);
// "Page no. " and the page number. Column -1 ends the text 9 columns before
// the line width; any other column is passed on (-6 right-aligns it). With
// spreadsheet automation only the lines are fed.
ZORBASE_API void ReportWritePageNo(TagRepInfo* report, int column, int lines);

// ---- One-call writers ----------------------------------------------------------------------
// count '-' at column 0, then lines.
void ReportWriteDashes(int count, int lines, TagRepInfo* report);
// The engine's box command; 1 when the engine took it.
int ReportWriteBox(int32_t handle, int columnFrom, int lineFrom, int columnTo, int lineTo, int style,
                               int32_t value);
// One left-aligned text field of that width at the column. 1.
int ReportWriteTextField(TagRepInfo* report, int column, const char* text, int width, int alignment,
                                     int lines);
// The pieces of the text (at most 259 characters) between occurrences of
// the separator, each from its first non-blank character, as text fields at
// column + the piece's position; stops at the first piece not written; then
// feeds the lines when lines > 0.
void ReportWriteTokens(TagRepInfo* report, const char* text, int column, int lines,
                                   const char* separator);
// As ReportWriteTokens, but pieces of only '-', '=' and blanks are drawn as
// rules (in a block in font 16) and pieces of only digits, '.' and blanks are
// right-aligned in their width.
void ReportWriteTokensRuled(TagRepInfo* report, const char* text, int column, int lines,
                                        const char* separator);

// ---- Address blocks ------------------------------------------------------------------------
// The block: five lines of 41 bytes, city (16), state (4), zip code (11).
inline constexpr int kAddressCityLineSize = 16 + 4 + 11 + 2;
// "city state zip" (city trimmed); a zip code ending in '-' with an empty
// extension loses the '-'. out holds kAddressCityLineSize bytes.
ZORBASE_API void AddressCityLine(const void* address, char* out);
// Moves the non-blank lines 1 to 4 up in order, the fifth line (or, when it is
// blank, the city) after them, and clears the rest of the block.
void AddressBlockCompact(void* address);

// ---- Default printer -----------------------------------------------------------------------
inline constexpr int kPrinterNameSize = 144;
// The engine's default printer, cut to 143 characters. 1, or 0 when there is
// none.
int DefaultPrinterName(char* out);
