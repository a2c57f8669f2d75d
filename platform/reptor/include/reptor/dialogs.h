// The engine's two dialogs, as forms of the screen run-time: "Report Layout"
// (where a report goes: preview, printer, a file in one of seven formats or
// an export, with the printer's paper, margins and copies) and "Edit Default
// Printer" (the stored set-up of one station and report name). A caller
// fills a dialog record, copies the dialog's built-in key table into it (and
// may take keys out), and runs it modally with RepDialogRun; the record
// carries the choice back.
//
// Printers are CUPS destinations ("lpstat -a") and the "PDF file"
// destination; a name may also be typed.
#pragma once
#include <cstdint>

#include "panelkit/panelkit.h"
#include "reptor/reptor.h"

namespace rp {

inline constexpr int kRpOutputPathSize = 780;
inline constexpr int kRpExportPathSize = 260;
inline constexpr int kRpCaptionSize = 64;
inline constexpr int kRpPortSize = 64;

// What the layout dialog shows first and hands back. Output kinds 1 preview,
// 2 printer, 3 file, 4 export; file formats 0 to 6; export kinds 1
// spreadsheet, 3 HTML, 4 paged. For the printer "PDF file" the export path is
// the PDF file's path.
struct RpLayoutChoice {
  uint8_t outputKind;
  uint8_t fileFormat;
  uint8_t quoteChar;
  uint8_t delimiter;
  char outputPath[kRpOutputPathSize];
  TagRepSetup setup;
  uint8_t exportKind;
  char exportPath[kRpExportPathSize];
  int32_t openWhenDone;
  uint8_t exportByte;
  uint8_t callerByte;
};

struct RpDialogRecord;
// The test-page key's call: the caller's argument and the choice as the
// dialog shows it now.
using RpTestPageHook = int (*)(void* argument, const RpLayoutChoice* choice);
using RpDialogCallback = int32_t (*)(RpDialogRecord* record);

// What the caller gives a dialog. Texts are read, never kept past the run.
struct RpDialogParams {
  const char* baseFolder;      // where the set-up store lies
  const char* dataFolder;      // the company's folder
  const char* stationId;
  const char* title;           // the report's title; the set-up's report name
  const int32_t* layoutFonts;  // fonts offered, ended by -1 (may be null)
  uint8_t callerByte;
  uint8_t flags;
  RpTestPageHook testPage;     // null: no test page
  void* testPageArgument;
  const TagRepSetup* setup;    // the report's set-up when the dialog opens
};

struct RpDialogRecord {
  PkKeyTable keys;             // the dialog's keys (a copy of its built-in table)
  char caption[kRpCaptionSize];
  RpDialogCallback callback;   // ReportDisposition or EditPrinters
  RpDialogParams params;
  RpLayoutChoice choice;       // in: what the dialog shows first; out: the choice
};

}  // namespace rp

// The built-in key tables: "Report Layout" (F1 Help, F5 the printer list,
// F8 Test Page, F10 Close on the key bar; F3 Restore Default, F4 Undo, F6
// Set As Default, F7 Defaults and F9 Alignment in the F2 options menu) and
// "Edit Default Printer" (F1 Help, F5 the printer list, F7 Defaults, F10
// Close). Esc leaves either without a choice. A report that brings no
// set-up of its own (no printer, no copies) is shown the stored one.
REPTOR_EXPORT void RepLayoutKeysGet(PkKeyTable* keys);
REPTOR_EXPORT void RepPrinterKeysGet(PkKeyTable* keys);

// The dialogs. ReportDisposition: 1 when the user closed it with a choice
// (then in record->choice), 0 after Esc. EditPrinters: stores the set-up of
// the station and report name when closed with F10 (1), 0 after Esc or when
// the store refused it.
REPTOR_EXPORT int32_t ReportDisposition(rp::RpDialogRecord* record);
REPTOR_EXPORT int32_t EditPrinters(rp::RpDialogRecord* record);
// Runs the record's dialog modally until it closes: its callback's result,
// or 0 for a record without one.
REPTOR_EXPORT int32_t RepDialogRun(rp::RpDialogRecord* record);

// ---- Printers -----------------------------------------------------------------------
// The names of the CUPS destinations that accept jobs ("lpstat -a"), one
// after another, each NUL-terminated, the list ended by an empty name; at
// most size bytes. The number of names (0 without a spooler).
REPTOR_EXPORT int32_t VorReportPrinters(char* out, int32_t size);
// The device URI of a destination ("lpstat -v NAME"); an empty text when the
// destination is unknown. 1 found, 0 not.
REPTOR_EXPORT int16_t VorReportPrinterPort(const char* printer, char* out, int32_t size);
