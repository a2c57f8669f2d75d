// Pick-list dialogs over the screen run-time. A program fills a list
// descriptor (TagLookUp) and its data block, hands over its read, search and
// key routines, and runs the dialog; the dialog draws the rows through the
// routines, lets the user move, search and press keys, and returns whether a
// row was chosen (its record is then in the data block's record buffer).
//
// The descriptor, its data block, key table, column rows and work block are
// the caller's, for one run; nothing of them is kept afterwards.
#pragma once
#include <cstdint>

#include "panelkit/panelkit.h"

// The pick-list dialog exports only what is marked with this; everything else
// stays inside the library.
#define FINDERY_EXPORT __attribute__((visibility("default")))

struct TagLookUp;
// One list column: a 103-byte row (heading 40, edit format 19, int32 value
// type at 59, int32 offset at 63, int32 associated offset at 67, table name
// 12 at 71, field name 16 at 83, int32 alignment at 99), the program's
// column descriptor. The dialog reads the rows by that layout.
struct TagLookUpField;
inline constexpr int kFdFieldSize = 103;

// Every routine a list hands over receives the descriptor and returns an int.
using LookupRoutine = int32_t (*)(TagLookUp* lookup);
// The running dialog as its print routine (F7) receives it; the queries
// below read the list through it.
struct FdDialog;
using FdPrintRoutine = int32_t (*)(FdDialog* dialog);

// startMode values.
inline constexpr int16_t kFdStartFirst = 0x7700;  // the first row of the key order
inline constexpr int16_t kFdStartKey = 1;         // the key text in the key buffer
inline constexpr int16_t kFdStartFind = -4;       // the list's startFind routine

// Data block operations set before readRecord and rowPosition.
inline constexpr int32_t kFdOpNext = 6;
inline constexpr int32_t kFdOpPrevious = 7;
inline constexpr int32_t kFdOpFirst = 12;
inline constexpr int32_t kFdOpLast = 13;
inline constexpr int32_t kFdOpGoto1 = -1;   // back to the row at position1
inline constexpr int32_t kFdOpGoto2 = -2;   // back to the row at position2
inline constexpr int32_t kFdOpSave1 = -3;   // the current row's position into position1
inline constexpr int32_t kFdOpSave2 = -4;   // ... into position2

// Results of select and key routines. 0 carries on; from select, 1 takes the
// row as chosen and ends the list (from a key routine 1 carries on).
inline constexpr int32_t kFdEnd = -1;        // end the list (as chosen)
inline constexpr int32_t kFdReloadHere = -2; // re-read the rows where the list stands
inline constexpr int32_t kFdStartAtKey = -3; // start again at the key in the key buffer
inline constexpr int32_t kFdShowKey = -4;    // show the row whose key is in the key buffer
inline constexpr int32_t kFdReload = -5;     // the rows changed: re-read them
// kFdStartFirst (0x7700) from a key routine: start again on the first row.

// LookupSendMsg messages.
inline constexpr int kFdMsgChoose = 13;       // take the highlighted row as chosen
inline constexpr int kFdMsgRowsChanged = 20480;

// Dialog kinds.
inline constexpr int kFdPlain = 0;     // rows come only from the list's own routines
inline constexpr int kFdDatabase = 1;  // a file list: missing routines are the defaults below

inline constexpr int kFdKeyBufferSize = 255;
inline constexpr int kFdWorkSize = 32;
inline constexpr int kFdKeyRoutines = 16;

// The data block: what the dialog and the list's routines share.
struct LookupDataBlock {
  int16_t keyNumber;    // the key path the list reads on
  int16_t fileNumber;   // data-file number, for error reports; 0 without a file
  int16_t dataLength;   // bytes read into record
  int16_t handle;       // open record-manager handle; 0 for a list of its own
  int32_t operation;    // kFdOp..., set before readRecord and rowPosition
  char keyBuffer[kFdKeyBufferSize];  // start key, typed search text, key of the row read
  uint32_t position1;
  uint32_t position2;
  void* record;         // record buffer of the current row
};

// A key routine bound to a list's key (FdKeyBind).
struct FdKeyRoutine {
  int32_t key;
  LookupRoutine routine;
};

// The list descriptor. Clear it whole (TagLookUp lookup{}) before filling it.
struct TagLookUp {
  int16_t runMode;       // mode flags of the run
  int16_t top;           // screen row of the window's top line
  int16_t left;          // screen column of its left edge
  int16_t rows;          // visible rows
  int16_t width;         // width in character cells
  int16_t startMode;     // kFdStart...
  int16_t startRow;      // a key the list acts on first (with kFdStartFirst); 0 none
  const char* title;
  const char* prompt;    // "Search:", or null for a list without a search line
  uint8_t colors[5];
  void* routineData;     // the caller's data for its own routines
  LookupRoutine readRecord;   // reads the row of data->operation; 0, 9 at the end
  LookupRoutine readSearch;   // positions on the first key >= the key buffer
  LookupRoutine countRows;
  LookupRoutine rowPosition;  // saves and restores row positions
  LookupRoutine select;       // on the chosen row; null: choosing ends the list
  LookupRoutine startFind;    // kFdStartFind: 2 positioned, 1 read the first row instead
  LookupRoutine searchEdit;   // may rewrite the key buffer before a search
  FdPrintRoutine print;       // F7 prints the list (the dialog queries below)
  int32_t noSearchKey;        // 1: typed characters do not search
  PkKeyTable* keys;           // the list's keys (ScreenKeysInit and the run-time's bind/disable)
  LookupDataBlock* data;
  const TagLookUpField* fields;  // columns, ended by a row with an empty heading
  int32_t ctrlArg;
  void* work;                 // 32 bytes; first int32 the key being handled (27 when left)
  int32_t rowShown;           // non-zero while a row is highlighted
  const char* printTitle;
  char subtitle[137];
  FdKeyRoutine keyRoutines[kFdKeyRoutines];  // filled by FdKeyBind
  // Called with each row just read into the record buffer: non-zero shows
  // the row marked (in the window's field colour when not highlighted).
  LookupRoutine rowMark;
};

// Runs the dialog; mode is kept in runMode. Non-zero when a row was chosen
// (its record is in the record buffer and, for a file list, the file stands
// on it), 0 when the list was left.
FINDERY_EXPORT int FdRun(TagLookUp* lookup, int mode, int kind);

// FdRun with filter columns: a row whose filter fields (rows of the column
// layout, ended by an empty heading) differ from the values (one pointer per
// field) is never shown, whichever routine read it; moving past the last
// matching row stays on it. Without both arguments a plain FdRun.
FINDERY_EXPORT int FdFilterRun(TagLookUp* lookup, int mode, const TagLookUpField* filterFields, void** filterValues);

// FdFilterRun with the variables list of the form editor. The dialog keeps
// no column layouts between runs, so its date-text column is a text column
// of the row like any other.
FINDERY_EXPORT int FdVariablesRun(TagLookUp* lookup, int mode, const TagLookUpField* filterFields,
                                  void** filterValues);

// The column list over the column dictionary (130-byte entries) and its four
// fixed column descriptors: 0 the table name (12 characters at 0), 1 the
// field name (16 at 12), 2 the entry's byte at 38, 3 the description (32 at
// 40). FdColumnField fills one (103 bytes) and returns 0, or -1 for another
// index. FdColumnsRun is FdFilterRun in which a filter field that is one of
// these descriptors compares its whole width (the names are blank-padded,
// not ended by a NUL).
inline constexpr int kFdColumnFields = 4;
FINDERY_EXPORT int FdColumnField(int index, TagLookUpField* out);
FINDERY_EXPORT int FdColumnsRun(TagLookUp* lookup, int mode, const TagLookUpField* filterFields, void** filterValues);

// The fixed-column list of a customer's purchase history (107-byte rows,
// table name "PurcHist"): eight built-in columns. FdPurchaseColumnAt fills
// column index (0..7) and gives 0, or -1 for another index;
// FdPurchaseColumn finds the column by its table and field names (trailing
// blanks ignored) and gives 0, or 4 when none matches. FdFixedColsRun runs
// the list with each of lookup->fields replaced by the built-in column of
// its names; a column of other names is left out.
inline constexpr int kFdPurchaseColumns = 8;
FINDERY_EXPORT int FdPurchaseColumnAt(int index, TagLookUpField* out);
FINDERY_EXPORT int FdPurchaseColumn(const char* table, const char* field, TagLookUpField* out);
FINDERY_EXPORT int FdFixedColsRun(TagLookUp* lookup, int mode);

// The current row's place in the file as a percentage of its records (0 at
// the first row, 100 at the last), -1 without a row; and positioning on the
// row at the percentage held in the data block's operation (0..100),
// returning 0 or the read's status. Both count rows on the key path.
FINDERY_EXPORT int FdGetPercRelative(TagLookUp* lookup);
FINDERY_EXPORT int FdSeekPercRelative(TagLookUp* lookup);

// Binds a key of the list to a routine that receives the descriptor; the key
// is added to the key table when it has none. Its index, or -1 when full.
FINDERY_EXPORT int FdKeyBind(TagLookUp* lookup, int32_t key, LookupRoutine routine);

// To the running dialog of the descriptor: kFdMsgChoose or kFdMsgRowsChanged.
// 0, or -1 when the descriptor is not running.
FINDERY_EXPORT int FdSendMsg(TagLookUp* lookup, int message);

// Switches the list to the file's next key (after the last, key 0) and
// returns kFdReloadHere, so that a bound key re-reads the rows in the new
// order on the row it stood on. -1 for a list without a file.
FINDERY_EXPORT int FdSwitch(TagLookUp* lookup);

// What a print routine asks of its dialog: the descriptor, the columns
// (count, then up to count rows of 103 bytes copied into out; the number
// copied), and the rows in the list's order and filter: op 12 the first, 6
// the next, each into the data block's record buffer; 0, 9 at the end, or
// the read's status. The dialog returns to its highlighted row afterwards.
FINDERY_EXPORT TagLookUp* FdGetLookupSt(FdDialog* dialog);
FINDERY_EXPORT int FdColsCount(FdDialog* dialog);
FINDERY_EXPORT int FdGetLookupFields(FdDialog* dialog, TagLookUpField* out, int count);
FINDERY_EXPORT int FdLookUpRead(FdDialog* dialog, int op);

// Default routines of a file list, reading through the data block (handle,
// current key path, key buffer, record buffer, data length).
FINDERY_EXPORT int FdReadRecord(TagLookUp* lookup);   // 0, 9 at the end, or the status
FINDERY_EXPORT int FdReadPos(TagLookUp* lookup);      // 0, or the status of a failed return
FINDERY_EXPORT int FdReadSearch(TagLookUp* lookup);   // 0 positioned, 9 when every key is smaller
FINDERY_EXPORT int FdGetDbRecords(TagLookUp* lookup); // records in the file, -1 without one
