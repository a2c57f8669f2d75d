// The form field-code dictionary: a form text writes every variable part as
// a code in braces ({INVNO}); the brace's column is where the value prints
// and the code's width as written is the room it gets. The dictionary file
// WZORVAR.DB (data file 91) says what each code prints; a form printer loads
// the groups it needs into one process-wide table sorted by code and finds
// the codes of each form line in it.
//
// Calling order: FormDictAlloc, FormDictLoad with the groups, FormCodeFind in
// a loop over every form line (FormCodeError when it stopped on an error),
// FormDictFree.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/variable_record.h"

// Groups: which record a value comes from.
enum FormDictGroup : int16_t {
  kDictGroupNone = 0,
  kDictGroupCtrl = 1,
  kDictGroupCompany = 2,
  kDictGroupProduct = 3,
  kDictGroupCustVend = 4,
  kDictGroupDocHeader = 5,
  kDictGroupDocLine = 6,
  kDictGroupDocAddress = 7,
  kDictGroupDocFooter = 8,
  kDictGroupStatementLine = 9,
  kDictGroupStatementFooter = 10,
  kDictGroupBomHeader = 11,
  kDictGroupBomDetail = 12,
  kDictGroupCheck = 13,      // a check's or receipt's header and body texts
  kDictGroupCheckStub = 14,  // a check's stub: its lines, with header values
};
inline constexpr int kDictGroupsBuiltIn = 12;
inline constexpr const char* kDictGroupNames[kDictGroupsBuiltIn + 1] = {
    "NONE",     "CTRL",     "COMP_ID",      "PROD",       "CUST",       "INV_HEAD",  "INV_DETAIL",
    "INV_ADDR", "INV_FOOT", "STATE_DETAIL", "STATE_FOOT", "BOM_HEADER", "BOM_DETAIL"};

// Data types of an entry.
enum FormDictType : int16_t {
  kFormTypeChar = 1,
  kFormTypeString = 2,
  kFormTypeDate = 3,
  kFormTypeUnsChar = 4,
  kFormTypeInt = 5,
  kFormTypeUnsInt = 6,
  kFormTypeLong = 7,
  kFormTypeUnsLong = 8,
  kFormTypeFloat = 9,
  kFormTypeDouble = 10,
  kFormTypeFraction = 11,
  kFormTypeExtDate = 12,
  kFormTypeTime = 13,
  kFormTypeMenu = 14,
  kFormTypeTextLabel = 15,
  kFormTypeLogo = 21,  // the company logo image
};
inline constexpr int kFormTypesNamed = 15;
inline constexpr const char* kFormTypeNames[kFormTypesNamed + 1] = {
    "",      "CHAR",   "STRING",   "DATE",     "UNS_CHAR", "INT",  "UNS_INT", "LONG",
    "UNS_LONG", "FLOAT", "DOUBLE", "FRACTION", "EXT_DATE", "TIME", "MENU",    "TEXTLABEL"};
inline constexpr const char* kFormTypeLogoName = "LOGO";

// Date formats 1 to 9 (0: no date).
inline constexpr int kDictDateFormats = 9;
inline constexpr const char* kDictDateFormatNames[kDictDateFormats + 1] = {
    "0",           "MM_DD_YY", "MM_DD_YYYY", "MONTH_DD_YYYY", "DD_MM_YY",
    "DD_MM_YYYY", "DD_MONTH_YYYY", "YY_MM_DD", "YYYY_MM_DD", "YYYY_MONTH_DD"};

inline constexpr int kDictCodeSize = 18;         // blank-padded code before its NUL
inline constexpr int kDictFormatSize = 18;
inline constexpr int kDictDescriptionSize = 39;
inline constexpr int kDictNewPageField = 4;      // {NEW_PG}: group 1, field 4
inline constexpr int kDictEndOfGroups = -1;      // ends FormDictLoad's group list
inline constexpr int kDictCheckEntries = 67;    // groups 13 and 14
inline constexpr int kDictBuiltInCount = 169 + kDictCheckEntries;
inline constexpr int kFormLineMax = 512;         // longest form line read

// Code errors of FormCodeFind.
inline constexpr int kCodeNoClosingBrace = -1;
inline constexpr int kCodeUnknown = -2;
inline constexpr int kMsgFormCodeError = 280;   // four lines: -1 uses 1 and 2, -2 uses 3 and 4

// The program's own entries, made by the build from the dictionary's source
// text: what FormDictRebuild writes. *count gets their number.
const TagColumnVar* FormDictBuiltIn(int* count);

// ---- The table ------------------------------------------------------------------
// Makes the table once (a second call keeps it); whether it exists.
ZORBASE_API bool FormDictAlloc();
// Frees the table. 0.
ZORBASE_API int FormDictFree();
// Opens the company folder's WZORVAR.DB, else the program-wide one (open mode
// 0) into *handle. The record manager's status, an open failure reported
// (operation -100).
ZORBASE_API int FormDictOpen(int16_t* handle);
// Loads the groups listed after the new-page flag, ended by -1, into the
// table (from entry 0) and sorts it by code. Every entry of the groups is
// kept, however many. The status; -1 without a table (nothing shown).
ZORBASE_API int FormDictLoad(int newPageFlag, ...);
// The same with the groups as an array ended by -1.
ZORBASE_API int FormDictLoadGroups(int newPageFlag, const int* groups);
// Appends the entries of one group read through handle (key 2) to the table
// from entry `first` on; *count gets their number. {NEW_PG} only with the
// flag. The status (end of file is an empty group, 0); other failures
// reported.
int FormDictLoadGroup(int16_t handle, int newPageFlag, int group, int* count, int first);
// True when the code (blanks at the ends ignored) is loaded: the entry into
// *entry with its code trimmed of blanks. A code longer than the code field is
// never found.
ZORBASE_API bool FormDictFind(const char* code, TagColumnVar* entry);
// Does nothing. 1.
int FormDictWalk();
// Number of loaded entries, and the table (null before FormDictAlloc).
ZORBASE_API int FormDictCount();
ZORBASE_API TagColumnVar* FormDictTable();

// ---- Codes in a form line ---------------------------------------------------------
// From *position finds the next code of the line. True with a known code: its
// brace's column in *start, its width (braces included) in *length, the entry
// in *entry, *position past the code, and with blankFlag the code in line
// overwritten by blanks. False: *error 0 at the end of the line, -1 for a
// brace without its closing brace (*start the brace), -2 for an unknown code
// (*position left on it, *start the brace).
ZORBASE_API bool FormCodeFind(int blankFlag, int16_t* position, int16_t* start, int16_t* length, int16_t* error,
                              char* line, TagColumnVar* entry);
// Collects the code of the brace at bracePosition: every character up to the
// closing brace but '.' and those outside '!' to 'z'. True when the closing
// brace was found; *length from brace to closing brace inclusive. code holds
// at least 256 bytes; a longer code is cut there.
ZORBASE_API bool FormCodeScan(int bracePosition, int16_t* length, char* code, const char* line);
inline constexpr int kCodeScanSize = 256;
// out becomes line with every character outside the codes blanked. 0.
ZORBASE_API int FormTextBlank(char* out, const char* line);
// Cuts the value to room when room is below the entry's width, then justifies
// it by the entry ('C', 'L', 'R'; others leave it). value holds at least
// max(room, width) + 1 bytes. True.
ZORBASE_API bool FormValueJustify(char* value, int room, const TagColumnVar* entry);
// Applies the entry's zero rule ('W' or 'F'). True when the value changed.
ZORBASE_API bool FormValueZeroRule(char* value, int room, const TagColumnVar* entry);
// Shows a code error (-1: line and column; -2: the code and the line) with
// message 280 and the help context. 0.
ZORBASE_API int FormCodeError(int help, int error, int line, int column, const char* code);

// The layout facts of a form file opened with the text-file reader
// (panelkit/files.h, lines of at most kFormLineMax). result: byte 2 an
// address line 3 code, 3 a country code, 4 a contact code, 5 the {NEW_PG}
// line is the last. *lineCount gets the lines. Returns the count.
ZORBASE_API int FormScanLayout(int* lineCount, uint8_t* result, int formFile);
// True when the code (its opening brace included, "{INVNO") is in the line
// from *position on (0 without position): *position its column.
ZORBASE_API bool FormCodeLocate(const char* code, const char* line, int* position);
// Blanks from start through the next closing brace (to the end without one).
// 1; 0 for an empty line or a negative start.
ZORBASE_API int FormCodeBlank(int start, char* line);

// ---- The dictionary file -----------------------------------------------------------
// Writes the dictionary file as the source of the program's table (CR LF
// lines). The status; read failures reported.
ZORBASE_API int FormDictDump(const char* outputPath);
// Replaces the dictionary file's records by the program's entries, in one
// transaction: a failure leaves the file as it was (reported, operation 2).
// The status.
ZORBASE_API int FormDictRebuild();
