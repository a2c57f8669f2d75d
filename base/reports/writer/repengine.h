// The report engine's command layer: the writer drives the engine through
// one entry, VorReportEngine(handle, op, packet), with little-endian packets
// of fixed layout (reptor/reptor.h). Here: opening a job with its set-up
// sequence, the text, rule, box, picture, font, block and page commands, the
// queries the writer relies on, and ending the job.
//
// A handle of 0 or less is "no job" (a text-file report): nothing is sent and
// commands answer 0. Commands answer 1 when the engine accepted them.
//
// Module state: the line at which the open block began and whether a block is
// open (then the line-height query is not sent: a line counts 1). It is shared
// by all jobs, so blocks of two reports must not interleave.
#pragma once
#include <cstdint>

#include "panelkit/panelkit.h"
#include "reports/writer/repinfo.h"

// ---- The engine's calls ------------------------------------------------------------
// The calls the writer makes of the report engine. A member left null is the
// engine's own; tests put a recording engine in their place.
struct ReportEngineCalls {
  int32_t (*engine)(int32_t handle, int32_t op, void* packet) = nullptr;
  int16_t (*defaultPrinter)(char* out, int32_t size) = nullptr;
  int16_t (*setupRead)(rp::TagRepSetup* setup, const char* baseFolder) = nullptr;
};
// Installs the calls; returns the ones installed before.
ReportEngineCalls ReportEngineCallsSet(const ReportEngineCalls& calls);
// The calls in force (null members filled with the engine's own).
ReportEngineCalls ReportEngineCallsGet();

// ---- Jobs ---------------------------------------------------------------------------
// Opens the job of a preview, printer or export report (output kinds 1, 2
// and 4) and sends its set-up: body font (247), title (1), 5, page layout
// (6), margins (4), copies (139), the 23 fonts (7) and document begin (128),
// stopping at the first refusal; then asks the lines per page. Stores the
// handle and the lines per page in the report. 1 when a job was opened, 0
// when none (another kind, no main window, or the engine refused the open).
int ReportEngineStart(TagRepInfo* report);
// Ends the job: the engine shows the preview, prints or writes the export. 1
// when the engine ended it.
int ReportEngineClose(int32_t handle);
// Drops the job with nothing shown, printed or written. 1 when the engine
// dropped it.
int ReportEngineCancel(int32_t handle);

// ---- Commands --------------------------------------------------------------------------
int ReportEngineRule(int32_t handle, int columnFrom, int lineFrom, int columnTo, int lineTo, char fill,
                                 int lineValue);
// At most 156 characters of text are sent, trailing blanks dropped; an
// alignment that is not negative goes as -2. The drill-down record (341
// bytes) goes along when given and its first byte is not 0.
int ReportEngineText(int32_t handle, int column, int line, const char* text, int width, int alignment,
                                 const void* drillDown = nullptr);
// At most 387 characters.
int ReportEngineTextPlain(int32_t handle, int column, int line, const char* text, int code);
int ReportEngineBox(int32_t handle, int columnFrom, int lineFrom, int columnTo, int lineTo, int style,
                                int32_t value);
// The path is cut to 259 characters (its field's room).
int ReportEnginePicture(int32_t handle, int column, int line, int height, const char* path,
                                    int widthCode, uint8_t value = 0);
int ReportFormOverlay(int32_t handle, const char* path);
int ReportEngineNewPage(int32_t handle, int32_t page);
int ReportEngineSelParams(const TagRepInfo* report, const TagDrillDownInfo* info);

// ---- Fonts and blocks ------------------------------------------------------------------
// Selects a font: the previous font, or -1 when refused.
int ReportEngineFontSelect(int32_t handle, int font);
// The current font (0 to 255); 0 when the query is refused.
int ReportEngineFontGet(int32_t handle);
// Nothing for text files and spreadsheet automation (0). Otherwise selects
// the font, begins the block at the report's line counter (-1 refused, else
// 1) and gives its first line the font.
int ReportEngineBlockBegin(TagRepInfo* report, int font);
// The font of the block's current line (from the last block start, open or
// not); 1 when accepted (the font is then selected too), else 0.
int ReportEngineBlockFont(TagRepInfo* report, int font);
// Ends the block: its height in lines (the report's line counter becomes the
// block start + it), or -1 when refused. Text files 1, automation 0.
int ReportEngineBlockEnd(TagRepInfo* report);

// ---- Queries -------------------------------------------------------------------------
// The 12760-byte state record into buffer; 1 when answered.
int ReportEngineQuery(int32_t handle, void* buffer);
// The state record's lines per page, or -1 when the query fails.
int ReportEngineLinesPerPage(int32_t handle);
// Lines the current line takes: 1 inside a block, else the engine's answer
// (0 when refused).
int ReportEngineLineHeight(int32_t handle);
// Line value of a font from the state record; 0 when the query fails.
int ReportEngineLineValue(int32_t handle, int font);

// ---- Two window operations of a status screen ------------------------------------
// Writes the blank row text into rows first to last of the window; last + 1,
// or 0 when the window is not open.
int WindowRowsClear(PkWindowBlock* window, int first, int last);
// Shows the prompt to press Enter at the row and reads keys until Enter (or
// until no key will come). 13, or 0 when the keys ran out.
int WindowWaitEnter(PkWindowBlock* window, int row);
