// The report engine: takes a report writer's packets, keeps the pages and,
// when the job ends, shows them in the terminal, prints them (PDF through the
// system's print command), or writes them to an export file.
//
// One entry point does the work: VorReportEngine(handle, op, packet).
//   op 1 (kRpOpOpen)    packet: RpOpenPacket. Returns a new handle (> 0), or
//                       -1 when the packet is refused. The handle argument is
//                       -1 or any value; it is not used.
//   op 2 (kRpOpCommand) packet: any command packet below. 0 accepted, -1
//                       refused (the job goes on as if it had not been sent).
//   op 3 (kRpOpQuery)   packet: RpStateRecord (code 9), RpFontSelectPacket
//                       (248), RpBlockHeightPacket (252) or RpLineHeightPacket
//                       (253); the engine fills the answer. 0 answered, -1
//                       refused.
//   op 4 (kRpOpEnd)     packet: ignored. Renders by device and ends the job:
//                       kRpEnded, kRpEndFailed (nothing usable was produced;
//                       VorReportLastMessage says why), kRpEndCancelled (the
//                       user stopped it), or -1 for a handle that is not open.
//   op 5 (kRpOpCancel)  packet: ignored. Drops the job unrendered: nothing is
//                       shown, printed or written. kRpEndCancelled, or -1 for
//                       a handle that is not open.
// A handle is never given twice; after op 4 or 5, every op on it is refused.
//
// Every packet starts with an int16 code and an int16 length word that is the
// whole packet's length. A packet is checked before anything in it is used:
// its code, its exact length, texts NUL-terminated inside their fields (or
// within the given length), font numbers 0 to 22, lines 0 to kRpMaxLine and
// columns 0 to kRpMaxColumn. The caller's buffer must hold the length word's
// bytes; nothing past them is read.
//
// Lines and columns are the writer's: a column is one character at the job's
// pitch (10 or 17 a inch), a line one line at the job's line spacing. Inside a
// block (249 to 251) the writer counts one line a line; the block's lines are
// as high as their fonts need (their line values), and the engine places them
// so when the block ends.
//
// Texts are CP437. Exports are written in UTF-8. Nothing here throws; every
// call returns a status.
#pragma once
#include <cstddef>
#include <cstdint>

#define REPTOR_EXPORT __attribute__((visibility("default")))

namespace rp {

// ---- Operations and results ---------------------------------------------------
inline constexpr int32_t kRpOpOpen = 1;
inline constexpr int32_t kRpOpCommand = 2;
inline constexpr int32_t kRpOpQuery = 3;
inline constexpr int32_t kRpOpEnd = 4;
inline constexpr int32_t kRpOpCancel = 5;

inline constexpr int32_t kRpRefused = -1;
inline constexpr int32_t kRpEnded = 0;
inline constexpr int32_t kRpEndFailed = 1;
inline constexpr int32_t kRpEndCancelled = 27;  // the system's "the user cancelled"

// ---- Devices (RpOpenPacket::device) -------------------------------------------
inline constexpr uint8_t kRpDevicePreview = 0;  // pager in the terminal
inline constexpr uint8_t kRpDevicePrinter = 1;  // PDF to a printer, or the "PDF file" destination
inline constexpr uint8_t kRpDeviceHtml = 4;     // HTML export, one block a page
inline constexpr uint8_t kRpDeviceExport = 5;   // PDF for a ".pdf" export path, else text

// The printer name of the destination that writes a PDF file instead of
// printing (also the default printer when the system has none).
inline constexpr const char* kRpPdfFile = "PDF file";

// ---- Packet codes --------------------------------------------------------------
inline constexpr int16_t kRpOpenCode = 0;
inline constexpr int16_t kRpTitle = 1;
inline constexpr int16_t kRpMargins = 4;
inline constexpr int16_t kRpCode5 = 5;
inline constexpr int16_t kRpPageLayout = 6;
inline constexpr int16_t kRpFont = 7;
inline constexpr int16_t kRpState = 9;
inline constexpr int16_t kRpDocumentBegin = 128;
inline constexpr int16_t kRpText = 129;
inline constexpr int16_t kRpRule = 133;
inline constexpr int16_t kRpBox = 134;
inline constexpr int16_t kRpPicture = 135;
inline constexpr int16_t kRpOverlay = 136;
inline constexpr int16_t kRpPlainText = 137;
inline constexpr int16_t kRpCopies = 139;
inline constexpr int16_t kRpSelParams = 144;
inline constexpr int16_t kRpWidthFont = 247;
inline constexpr int16_t kRpFontSelect = 248;
inline constexpr int16_t kRpBlockBegin = 249;
inline constexpr int16_t kRpBlockFont = 250;
inline constexpr int16_t kRpBlockEnd = 251;
inline constexpr int16_t kRpBlockHeight = 252;
inline constexpr int16_t kRpLineHeight = 253;
inline constexpr int16_t kRpNewPage = 254;

// ---- Limits ------------------------------------------------------------------------
inline constexpr int kRpFonts = 23;          // font numbers 0..22
inline constexpr int kRpMaxColumn = 320;     // columns 0..320 (a rule may end at 320)
inline constexpr int kRpMaxLine = 32767;
inline constexpr int kRpTextMax = 156;       // text of code 129
inline constexpr int kRpPlainTextMax = 387;  // text of code 137
inline constexpr int kRpMaxCopies = 999;
inline constexpr int kRpStateSize = 12760;
inline constexpr int kRpSetupSize = 1554;

// Paper size codes (RpOpenPacket::paperCode, TagRepSetup::paperCode).
inline constexpr int16_t kRpPaperLetter = 1;     // 8.5 x 11 in
inline constexpr int16_t kRpPaperLegal = 5;      // 8.5 x 14 in
inline constexpr int16_t kRpPaperExecutive = 7;  // 7.25 x 10.5 in
inline constexpr int16_t kRpPaperA4 = 9;         // 210 x 297 mm
inline constexpr int16_t kRpPaperA5 = 11;        // 148 x 210 mm
inline constexpr int16_t kRpPaperCustom = 256;   // the custom length and width
// Orientation: 0 or 1 portrait, 2 landscape.
inline constexpr uint8_t kRpLandscape = 2;
// Font style bits.
inline constexpr int kRpStyleBold = 1;
inline constexpr int kRpStyleItalic = 4;
inline constexpr int kRpStyleUnderline = 8;
// Margins, in hundredths of an inch, in record order.
inline constexpr int kRpMarginLeft = 0;
inline constexpr int kRpMarginRight = 1;
inline constexpr int kRpMarginTop = 2;
inline constexpr int kRpMarginBottom = 3;

#pragma pack(push, 1)

struct RpHeader {
  int16_t code;
  int16_t length;
};
static_assert(sizeof(RpHeader) == 4);

// Op 1. Custom paper dimensions are the set-up's hundredths of an inch times
// 254 (micrometres).
struct RpOpenPacket {
  RpHeader h;                // 0, 775
  int32_t owner;             // the caller's window; not used
  uint8_t device;            // kRpDevice*
  char printer[144];         // blank: the default printer
  char programFolder[260];   // blank: the engine's own folder
  char exportPath[260];
  int16_t paperCode;
  char paperName[32];
  int32_t customLength;
  int32_t customWidth;
  uint8_t reserved[8];
  uint8_t orientation;
  char title[51];
};
static_assert(sizeof(RpOpenPacket) == 775);
static_assert(offsetof(RpOpenPacket, device) == 8 && offsetof(RpOpenPacket, printer) == 9);
static_assert(offsetof(RpOpenPacket, programFolder) == 153 && offsetof(RpOpenPacket, exportPath) == 413);
static_assert(offsetof(RpOpenPacket, paperCode) == 673 && offsetof(RpOpenPacket, paperName) == 675);
static_assert(offsetof(RpOpenPacket, customLength) == 707 && offsetof(RpOpenPacket, customWidth) == 711);
static_assert(offsetof(RpOpenPacket, orientation) == 723 && offsetof(RpOpenPacket, title) == 724);

struct RpTitlePacket {       // 1, 74
  RpHeader h;
  char product[32];
  char maker[32];
  int16_t values[3];
};
static_assert(sizeof(RpTitlePacket) == 74 && offsetof(RpTitlePacket, maker) == 36);

struct RpMarginsPacket {     // 4, 20
  RpHeader h;
  int32_t margins[4];        // kRpMargin* order, hundredths of an inch
};
static_assert(sizeof(RpMarginsPacket) == 20);

struct RpCode5Packet {       // 5, 5
  RpHeader h;
  uint8_t value;
};
static_assert(sizeof(RpCode5Packet) == 5);

struct RpPageLayoutPacket {  // 6, 22
  RpHeader h;
  uint8_t zero;
  uint8_t spacingMode;       // 0 a line spacing is set, 2 spacing from the fonts
  int32_t pitch;             // characters a inch: 10, or 17 at 136 columns
  int32_t lineSpacing;       // lines a inch; 0: from the body font (1.2 times its size)
  int32_t values[2];
};
static_assert(sizeof(RpPageLayoutPacket) == 22 && offsetof(RpPageLayoutPacket, lineSpacing) == 10);

struct RpFontPacket {        // 7, 44
  RpHeader h;
  uint8_t font;
  char face[32];
  int16_t size;              // points, 1..144
  uint8_t style;             // kRpStyle* bits
  int16_t colour;            // palette number 0..15, -1 none (black)
  int16_t fifteen;
};
static_assert(sizeof(RpFontPacket) == 44 && offsetof(RpFontPacket, size) == 37 &&
              offsetof(RpFontPacket, colour) == 40);

// Op 3, code 9. Beyond the fields named here the record is zero.
struct RpStateRecord {
  RpHeader h;                // 9, 12760
  int16_t pagesDone;         // pages finished so far
  uint8_t reserved1[940];
  int16_t lineValue[kRpFonts];  // lines a text of font n takes (1 unless taller than the spacing)
  uint8_t reserved2[11184];
  int16_t linesPerPage;      // paper length less the top and bottom margins, times lines a inch
  uint8_t reserved3[582];
};
static_assert(sizeof(RpStateRecord) == kRpStateSize);
static_assert(offsetof(RpStateRecord, lineValue) == 946 && offsetof(RpStateRecord, linesPerPage) == 12176);

struct RpDocumentBeginPacket {  // 128, 4
  RpHeader h;
};

// Code 129: 356 bytes, then textLength bytes of text (length word 356 + it).
struct RpTextPacket {
  RpHeader h;
  int16_t column;
  int16_t line;
  int8_t alignment;          // -6 right to the line, -5 left, -4 centred on the line,
                             // -3 right in the width, -2 left, -1 centred in the width
  uint8_t font;
  uint8_t zero;
  int16_t textLength;        // 0..156
  int16_t width;             // field width in columns
  uint8_t drillDown[341];
  // char text[textLength];
};
static_assert(sizeof(RpTextPacket) == 356 && offsetof(RpTextPacket, textLength) == 11 &&
              offsetof(RpTextPacket, drillDown) == 15);

struct RpRulePacket {        // 133, 22
  RpHeader h;
  int16_t columnFrom, lineFrom, columnTo, lineTo;
  uint8_t reserved;
  uint8_t fill;              // '-' a line, '=' a double line, any other: the character repeated
  int16_t three;
  int16_t lineValue;         // lines of the band the rule is drawn in
  int32_t zero;
};
static_assert(sizeof(RpRulePacket) == 22 && offsetof(RpRulePacket, fill) == 13 &&
              offsetof(RpRulePacket, lineValue) == 16);

struct RpBoxPacket {         // 134, 26
  RpHeader h;
  int16_t columnFrom, lineFrom, columnTo, lineTo;
  int16_t one;
  int16_t style;             // bit 1: a heavy frame
  int16_t zero[3];
  int32_t value;             // grey shade of the inside, percent (0 none)
};
static_assert(sizeof(RpBoxPacket) == 26 && offsetof(RpBoxPacket, value) == 22);

struct RpPicturePacket {     // 135, 276
  RpHeader h;
  char path[260];            // a PNG file
  uint8_t value;
  int16_t column;
  int16_t line;
  int16_t twentySix;
  int16_t height;            // lines
  int16_t widthCode;         // > 0: width in columns; else an alignment code (the width follows the height)
  uint8_t one;
};
static_assert(sizeof(RpPicturePacket) == 276 && offsetof(RpPicturePacket, column) == 265 &&
              offsetof(RpPicturePacket, height) == 271 && offsetof(RpPicturePacket, one) == 275);

struct RpOverlayPacket {     // 136, 265
  RpHeader h;
  char path[260];
  uint8_t one;
};
static_assert(sizeof(RpOverlayPacket) == 265);

// Code 137: 13 bytes, then textLength bytes of text (length word 13 + it).
struct RpPlainTextPacket {
  RpHeader h;
  int16_t column;
  int16_t line;
  int8_t code;               // an alignment code as in RpTextPacket
  uint8_t font;
  uint8_t zero;
  int16_t textLength;        // 0..387
  // char text[textLength];
};
static_assert(sizeof(RpPlainTextPacket) == 13);

struct RpCopiesPacket {      // 139, 6
  RpHeader h;
  int16_t copies;            // 1..999
};
static_assert(sizeof(RpCopiesPacket) == 6);

struct RpSelParamsPacket {   // 144, 345
  RpHeader h;
  uint8_t info[341];
};
static_assert(sizeof(RpSelParamsPacket) == 345);

struct RpWidthFontPacket {   // 247, 9
  RpHeader h;
  uint8_t font;              // the body font: 16, or 17 at 136 columns
  int32_t value;
};
static_assert(sizeof(RpWidthFontPacket) == 9);

struct RpFontSelectPacket {  // 248, 5; as a query the answer is the current font
  RpHeader h;
  uint8_t font;
};
static_assert(sizeof(RpFontSelectPacket) == 5);

struct RpBlockBeginPacket {  // 249, 8
  RpHeader h;
  int16_t line;
  int16_t font;
};
struct RpBlockFontPacket {   // 250, 8
  RpHeader h;
  int16_t line;              // within the block, from 1
  int16_t font;
};
struct RpBlockEndPacket {    // 251, 6
  RpHeader h;
  int16_t line;
};
struct RpBlockHeightPacket { // 252, 8 (query)
  RpHeader h;
  int16_t lines;             // lines used since the block began
  int16_t height;            // answer: the block's height in lines
};
struct RpLineHeightPacket {  // 253, 6 (query)
  RpHeader h;
  int16_t height;            // answer: lines the current line takes
};
struct RpNewPagePacket {     // 254, 8
  RpHeader h;
  int32_t page;              // number of the page that ends
};
static_assert(sizeof(RpBlockBeginPacket) == 8 && sizeof(RpBlockFontPacket) == 8 && sizeof(RpBlockEndPacket) == 6 &&
              sizeof(RpBlockHeightPacket) == 8 && sizeof(RpLineHeightPacket) == 6 && sizeof(RpNewPagePacket) == 8);

// ---- The report set-up record ---------------------------------------------------
struct TagRepSetupFont {
  char face[32];
  int16_t style;             // kRpStyle* bits
  int32_t size;              // points
  int32_t colour;            // palette number, -1 none
};
static_assert(sizeof(TagRepSetupFont) == 42);

// Stored per station id and report name. Texts NUL-terminated in their fields.
struct TagRepSetup {
  char stationId[16];
  char reportName[51];
  char printer[144];         // blank: the default printer
  uint8_t reserved1[64];
  TagRepSetupFont fonts[kRpFonts];
  uint8_t reserved2[126];
  int32_t paperCode;         // kRpPaper*
  char paperName[32];        // "Custom size" for kRpPaperCustom
  int32_t customLength;      // hundredths of an inch
  int32_t customWidth;
  uint8_t orientation;
  int32_t margins[4];        // kRpMargin* order, hundredths of an inch
  int32_t copies;
  uint8_t reserved3[8];
  int32_t layoutValues[2];   // sent with the page layout (code 6)
  int32_t bodyFontValue;     // sent with the body font (code 247)
  uint8_t keepLines;         // 'Y': kept lines are replayed at page ends
  uint8_t reserved4[101];
};
static_assert(sizeof(TagRepSetup) == kRpSetupSize);
static_assert(offsetof(TagRepSetup, reportName) == 16 && offsetof(TagRepSetup, printer) == 67);
static_assert(offsetof(TagRepSetup, fonts) == 275 && offsetof(TagRepSetup, paperCode) == 1367);
static_assert(offsetof(TagRepSetup, paperName) == 1371 && offsetof(TagRepSetup, customLength) == 1403);
static_assert(offsetof(TagRepSetup, customWidth) == 1407 && offsetof(TagRepSetup, orientation) == 1411);
static_assert(offsetof(TagRepSetup, margins) == 1412 && offsetof(TagRepSetup, copies) == 1428);
static_assert(offsetof(TagRepSetup, layoutValues) == 1440 && offsetof(TagRepSetup, bodyFontValue) == 1448);
static_assert(offsetof(TagRepSetup, keepLines) == 1452);

#pragma pack(pop)

// A packet of a fixed-length kind, zeroed, with its code and length word.
template <typename T>
T RpPacket(int16_t code) {
  T p{};
  p.h.code = code;
  p.h.length = static_cast<int16_t>(sizeof(T));
  return p;
}

// The set-up store: a record-manager file of the engine's own in the base
// folder, one record a station id and report name.
inline constexpr const char* kRpSetupFile = "REPTOR.DB";

}  // namespace rp

// The job entry point (see above).
REPTOR_EXPORT int32_t VorReportEngine(int32_t handle, int32_t op, void* packet);

// Why the last refusal or failed end happened (empty when none). Valid until
// the next call.
REPTOR_EXPORT const char* VorReportLastMessage();

// The system's default printer (CUPS, "lpstat -d"); kRpPdfFile when there is
// no spooler or no default. 1 and the name in out, 0 when out has no room.
REPTOR_EXPORT int16_t VorReportGetDefaultPrinter(char* out, int32_t size);

// RGB value (red in the low byte, blue in the third) of palette colour 0..15,
// in the order of the PC colour attributes. -1 (none) gives 0 (black); any
// other number gives -1.
REPTOR_EXPORT int32_t VorRepGetRGBColor(int32_t colour);

// Fills the record with the defaults: 23 fonts of DejaVu Sans Mono, letter
// paper, portrait, no margins, 1 copy, the default printer. Station id and
// report name are kept.
REPTOR_EXPORT void ReportSetupDefaults(rp::TagRepSetup* setup);

// Reads the set-up stored for the record's station id and report name
// (trailing blanks and letter case do not count) into the record; a pair
// never stored reads the defaults. 1 read, 0 the store cannot be read.
REPTOR_EXPORT int16_t ReportSetupRead(rp::TagRepSetup* setup, const char* baseFolder);
// Stores the record under its station id and report name, creating the store
// when it is missing. 1 stored, 0 not.
REPTOR_EXPORT int16_t ReportSetupUpdate(const rp::TagRepSetup* setup, const char* baseFolder);
// Custom layouts are not kept: always 0.
REPTOR_EXPORT int16_t ReportCustomLayoutExist(const char* stationId, const char* reportName, const char* baseFolder);
