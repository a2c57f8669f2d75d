// The screen run-time: one process-wide virtual screen of character cells
// with PC colour attributes, a stack of windows, forms built from field tables
// and named screen layouts, the input loop and its routine results, key
// tables and grids. Front ends (headless, terminal) only read keys and show
// the screen; see panelkit/frontend.h.
//
// Text is CP437 bytes everywhere in here. Functions return integer statuses
// and never throw.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "panelkit/export.h"
#include "panelkit/keys.h"

class AutoFill;
class PkFormController;
struct TagForm;
struct FieldTableEntry;
struct PkFileDialog;

// Every field, key, start, row and leave routine receives the form block.
using PkRoutine = int32_t (*)(TagForm* form);

// ---- Routine results ---------------------------------------------------------
// One table for every routine of every screen. A field exit routine decides
// whether the cursor may leave; a key routine decides what happens after its
// key; a row-leave routine whether the row move proceeds.
inline constexpr int32_t kPkGoOn = 0;           // accepted; the cursor goes on as usual
inline constexpr int32_t kPkEnd = 1;            // leave the input loop, accepting the key
inline constexpr int32_t kPkStartOver = 2;      // record or row done: the form starts over on a
                                                // fresh record (start routine, first field); from
                                                // a row-leave routine: the row move proceeds
inline constexpr int32_t kPkToGrid = 4;         // from the header into the grid (current row)
inline constexpr int32_t kPkToHeader = 8;       // from the grid back to the header
inline constexpr int32_t kPkRestartFromGrid = 10;  // start over, the cursor in the grid
inline constexpr int32_t kPkStay = 32;          // nothing accepted; the cursor stays
inline constexpr int32_t kPkAccepted = 64;      // the routine filled the field (a pick list) and
                                                // it is accepted: fields are redrawn and the
                                                // cursor goes on as after a normal exit
inline constexpr int32_t kPkCursorPlaced = 128; // the routine put the cursor on a field itself
inline constexpr int32_t kPkFilled = 256;       // the routine put values into fields itself, or
                                                // refused a move into the grid: redraw and stay
inline constexpr int32_t kPkGridReload = 0x10002;  // the grid's rows were reloaded: redraw them
                                                   // from the row list; the row move proceeds
inline constexpr int32_t kPkGridEnter = 0x10006;   // leave the header, enter the first grid row
inline constexpr int32_t kPkGridEmpty = 0x40000;   // added to a result: empty the grid first
inline constexpr int32_t kPkGridEmptyEnd = 0x40001;        // empty the grid, end the loop
inline constexpr int32_t kPkGridEmptyStartOver = 0x40002;  // empty the grid, start over
inline constexpr int32_t kPkGridEmptyLeave = 0x40006;      // empty, leave the grid, start over
                                                           // on the header's first field
inline constexpr int32_t kPkGridRedraw = 0x80002;  // redraw the grid from its row list and go
                                                   // on in it (after an insert or a delete)

// ---- Field tables ------------------------------------------------------------
// Field modes (FieldTableEntry::mode, PkFieldMode).
inline constexpr uint8_t kPkModeInput = 0;
inline constexpr uint8_t kPkModeDisplay = 1;
inline constexpr uint8_t kPkModeHidden = 2;
// Field states (PkFieldState).
inline constexpr int kPkStateOpen = 0;
inline constexpr int kPkStateProtected = 1;
// Option bits (FieldTableEntry::options).
inline constexpr int16_t kPkOptNoLookup = 0x10;  // F5 (lookup) is refused on the field
inline constexpr int16_t kPkOptEntryField = 0x80;  // kept as given; no effect of its own
// Byte of the run-time area that a screen sets on its amount columns.
inline constexpr int kPkRuntimeAmountColumn = 2;

// One field of a screen. A table ends with an entry whose number is 0.
// Rows and columns count inside the window (row 0 and column 0 are its
// frame); 0 and 0 leave the placement to the screen layout.
struct FieldTableEntry {
  uint8_t number;
  uint8_t row;
  uint8_t column;
  char format[16];        // picture: "%-10sC", "%12.2f", "%6lu", "%11.4fF", "nn/nn/nnnn", ...
                          // a text picture ending in 'P' shows typed text as '*' (passwords)
  const char* choices;    // byte 1, then the choices joined by commas; other text: initial text
  int16_t help;
  int16_t options;
  PkRoutine exitRoutine;  // when the cursor leaves the field; decides whether it may
  PkRoutine entryRoutine; // when the cursor enters the field
  uint8_t mode;           // 0 input, 1 display only, 2 hidden
  uint8_t runtime[12];    // zero in the table; the run-time's (amount-column byte at 2)
  AutoFill* lookup;       // type-ahead lookup attached at run time, or null
};

// ---- Key tables -------------------------------------------------------------
inline constexpr int kPkKeyEntries = 41;
inline constexpr int32_t kPkMenuKey = kPkKeyF2;  // menuKey of keys listed in the F2 menu

// A free entry has code 0; the table ends at the first free entry.
// flags[0]: shown on the key bar; flags[1]: the current field's exit check
// must pass before the routine runs; flags[2]: in a grid, the row-leave
// routine must pass too. A key in the table without a routine ends the input
// loop with that key as the last key (pages hand such keys to their caller).
struct PkKeyEntry {
  int32_t code;
  int32_t menuKey;
  char name[12];
  char text1[40];   // caption on the key bar
  char text2[40];   // text in the F2 options menu
  int32_t mark;
  int32_t code2;
  uint8_t flags[3];
  uint8_t disabled;
  PkRoutine routine;
};
struct PkKeyTable {
  PkKeyEntry entries[kPkKeyEntries];
  int32_t finished;
};

// Index of the entry for the key, -1 when none.
PANELKIT_EXPORT int PkKeyLookup(const PkKeyTable* table, int32_t key);
// Binds the key to the routine, adding an entry named after the key when the
// table has none. Returns the entry's index, -1 when the table is full.
PANELKIT_EXPORT int PkKeyBind(PkKeyTable* table, int32_t key, PkRoutine routine);
// Takes the key's entry out (the entries after it move up). 0, or -1.
PANELKIT_EXPORT int PkKeyUnbind(PkKeyTable* table, int32_t key);
PANELKIT_EXPORT int PkKeyEnable(PkKeyTable* table, int32_t key, bool enabled);
PANELKIT_EXPORT int PkKeyCaption(PkKeyTable* table, int32_t key, const char* text);
PANELKIT_EXPORT int PkKeyMenuText(PkKeyTable* table, int32_t key, const char* text);
// Adds a copy of the entry after the last one; its index or -1.
PANELKIT_EXPORT int PkKeyAdd(PkKeyTable* table, const PkKeyEntry& entry);
// Puts an entry for key at index (the entries from there move down; past the
// last entry it is added at the end): its key-bar label, caption, the hint
// the F2 menu shows and a second key that runs it too (0 none). It shows on
// the key bar, without a routine. Its index, -1 when the table is full.
PANELKIT_EXPORT int PkKeyInsertAt(PkKeyTable* table, int index, int32_t key, const char* label,
                                  const char* caption, const char* hint, int32_t key2);
// Switches entry number index off (kept in its place, neither shown nor
// taken) or on again. 0, or -1 past the entries.
PANELKIT_EXPORT int PkKeyEntryEnable(PkKeyTable* table, int index, bool enabled);
// Sets one option of the key's entry: 0 shown on the key bar, 1 the current
// field's check first, 2 the grid row's check too. 0, or -1.
PANELKIT_EXPORT int PkKeyOption(PkKeyTable* table, int32_t key, int option, bool on);
PANELKIT_EXPORT void PkKeyClear(PkKeyTable* table);
// The table is complete: the key bar may show it.
PANELKIT_EXPORT int PkKeyFinish(PkKeyTable* table);
// The active key table (message boxes and menus read keys through it).
PANELKIT_EXPORT void PkKeyPush(PkKeyTable* table);
PANELKIT_EXPORT void PkKeyPop();
PANELKIT_EXPORT PkKeyTable* PkKeyActive();
// Next key: a queued one first, else one from the front end.
PANELKIT_EXPORT int32_t PkKeyRead();
// Waiting for a key while this process holds a write transaction of the
// record manager stops every other station's saves. With the check on, a key
// read, a message box or a menu inside one ends the process at once, naming
// it on stderr. The tests turn it on; so does VANTREL_TXN_CHECK=1.
PANELKIT_EXPORT void PkTransactionCheckSet(bool on);
// Puts a key in front of the keys still to come.
PANELKIT_EXPORT void PkKeyQueue(int32_t key);
PANELKIT_EXPORT bool PkKeyPending();
// Throws away the keys typed ahead that no one has read: those the front end
// holds and those a job took from it into the queue (keys the program queued
// itself stay).
PANELKIT_EXPORT void PkTypeAheadDiscard();
// The F2 options menu of a table: every key the table takes (all but F2
// itself and disabled keys), the F2 keys' menu texts and the others' key-bar
// captions. Returns the chosen key, 0 when left with Esc.
PANELKIT_EXPORT int32_t PkOptionsMenu(const PkKeyTable* table);

// ---- Windows ----------------------------------------------------------------
inline constexpr int kPkScreenRows = 25;
inline constexpr int kPkScreenColumns = 80;
// The two bottom rows belong to no window: the running screen's key bar (or a
// status text) above the program's status line.
inline constexpr int kPkKeyBarRow = kPkScreenRows - 2;
inline constexpr int kPkStatusRow = kPkScreenRows - 1;
inline constexpr int kPkLastWindowRow = kPkKeyBarRow - 1;

// Colour set slots of a window (one PC attribute each).
inline constexpr int kPkColorText = 0;     // window text and labels
inline constexpr int kPkColorField = 1;    // input fields
inline constexpr int kPkColorCurrent = 2;  // the field under the cursor, the chosen button
inline constexpr int kPkColorHot = 3;      // key names on the key bar, highlights
inline constexpr int kPkColorFrame = 4;    // frame and title

// Window styles (first style value of PkWindowOpen).
inline constexpr int kPkFrameNone = 0;
inline constexpr int kPkFrameSingle = 1;
inline constexpr int kPkFrameDouble = 2;

struct PkWindowBlock {
  uint8_t colors[5];
  char resource[40];   // the screen layout's name
  int32_t id;          // the run-time's window number, 0 while not open
};

// top, left, bottom, right are screen rows and columns (inclusive). Returns 0
// when open. frame: kPkFrame*; shadow: 1 draws a shadow; the third style value
// is kept for callers that pass it (32).
PANELKIT_EXPORT int PkWindowOpen(PkWindowBlock* window, int top, int left, int bottom, int right, int frame,
                                 int shadow, int style, const char* title);
PANELKIT_EXPORT int PkWindowClose(PkWindowBlock* window, int flag = 1);
PANELKIT_EXPORT int PkWindowShow(PkWindowBlock* window);
PANELKIT_EXPORT int PkWindowHide(PkWindowBlock* window);
// attribute -1: the window's text colour. Text is clipped to the window.
PANELKIT_EXPORT int PkWindowWrite(PkWindowBlock* window, int row, int column, int attribute, const char* text);
PANELKIT_EXPORT int PkWindowTitle(PkWindowBlock* window, const char* title);
PANELKIT_EXPORT int PkWindowPlace(PkWindowBlock* window, int top, int left);
// Clears the inside, draws the frame, title and the screen layout named in the
// window block. 0, or -1 when the layout is missing (PkLastError names it).
PANELKIT_EXPORT int PkWindowPrepare(PkWindowBlock* window);
// Called after a window is prepared from its layout (a check of every window
// a program draws, forms or not). Returns the hook it replaces.
using PkWindowPrepareHook = void (*)(const PkWindowBlock* window);
PANELKIT_EXPORT PkWindowPrepareHook PkWindowPrepareHookSet(PkWindowPrepareHook hook);
// Fills the part of the window inside its frame.
PANELKIT_EXPORT int PkWindowClear(PkWindowBlock* window);
// A draw put off until the window is next looked at. It runs before the screen
// is composed, before anything else writes to rows firstRow..lastRow of the
// window (or, for a draw that puts grid-area cells, touches one of its areas
// or its output setting), and not at all when the window is closed first. It
// gets copies of the window block and of state as they are now, so it shows
// what drawing at once would have shown. A draw of the same routine pending
// on the window whose first coverBytes of state are the same is replaced: the
// caller names by them a set of cells that the routine writes whole.
using PkDrawLater = void (*)(PkWindowBlock* window, const void* state);
PANELKIT_EXPORT int PkWindowDrawLater(PkWindowBlock* window, int firstRow, int lastRow, bool areas, PkDrawLater draw,
                                      const void* state, size_t size, size_t coverBytes);
// Window size inside the frame.
PANELKIT_EXPORT int PkWindowRows(const PkWindowBlock* window);
PANELKIT_EXPORT int PkWindowColumns(const PkWindowBlock* window);
// Where the window stands on the screen (outer rows and columns, frame
// included) and its frame (kPkFrame*). 0, or -1 when it is not open.
PANELKIT_EXPORT int PkWindowRect(const PkWindowBlock* window, int* top, int* left, int* bottom, int* right,
                                 int* frame);

// The output setting of a window: the attribute of writes that name none
// (PkWindowWrite with -1, grid-area cells). -1 is the window's text colour.
// A routine that draws in a colour of its own saves it and puts it back.
PANELKIT_EXPORT int PkWindowOutputGet(const PkWindowBlock* window);
PANELKIT_EXPORT int PkWindowOutputSet(PkWindowBlock* window, int attribute);

// ---- Grid areas of a window ------------------------------------------------------
// A window may hold numbered cell grids of its own, apart from any form: a
// rectangle inside the window (row 0 and column 0 are the frame) whose text
// the screen puts cell by cell. A cell is a numbered column of a grid row;
// the columns take their places from the window's layout ("column N ROW COL
// WIDTH", ROW counted below the grid row the cell is put on) or from
// PkAreaColumnSet. All calls return 0 (or what they name), -1 when the
// window is not open, the area is not defined or the cell is not placed.
PANELKIT_EXPORT int PkAreaDefine(PkWindowBlock* window, int area, int row, int column, int rows, int columns);
// Rows of the area.
PANELKIT_EXPORT int PkAreaRows(const PkWindowBlock* window, int area);
PANELKIT_EXPORT int PkAreaColumnSet(PkWindowBlock* window, int area, int number, int rowBelow, int column, int width);
// Puts the text into the cell, cut or blank-filled to the column's width.
PANELKIT_EXPORT int PkAreaCellPut(PkWindowBlock* window, int area, int row, int number, const char* text);
// While an area is held (hold true, nested calls counted), the cells put are
// drawn when the last hold is let go (hold false), each row once: the same
// screen as drawing each put, as long as nothing else writes to the window
// in between.
PANELKIT_EXPORT int PkAreaHold(PkWindowBlock* window, int area, bool hold);
// The text of a cell as it stands (width characters), empty when none.
PANELKIT_EXPORT std::string PkAreaCellText(const PkWindowBlock* window, int area, int row, int number);
// Blanks every row of the area.
PANELKIT_EXPORT int PkAreaClear(PkWindowBlock* window, int area);
// The row shown in the current-field colour; -1 takes the focus away.
PANELKIT_EXPORT int PkAreaFocus(PkWindowBlock* window, int area, int row);
PANELKIT_EXPORT int PkAreaFocusRow(const PkWindowBlock* window, int area);
// Moves the text up (rows > 0, to show what comes below) or down by the
// given rows; the rows freed are blank. One document line of two rows
// scrolls by 2.
PANELKIT_EXPORT int PkAreaScroll(PkWindowBlock* window, int area, int rows);
// The current column of the area (the one an entry routine works on).
PANELKIT_EXPORT int PkAreaColumn(PkWindowBlock* window, int area, int number);
PANELKIT_EXPORT int PkAreaColumnOf(const PkWindowBlock* window, int area);
// Draws the area's text into the window again (after a prepare cleared it).
PANELKIT_EXPORT int PkAreaRedraw(PkWindowBlock* window, int area);

// ---- The screen ---------------------------------------------------------------
PANELKIT_EXPORT void PkDesktopFill(uint8_t ch, uint8_t attribute);
// Text of one screen row (CP437, 80 bytes) and the attribute of one cell, with
// every window drawn in its place.
PANELKIT_EXPORT std::string PkScreenRow(int row);
PANELKIT_EXPORT uint8_t PkScreenChar(int row, int column);
PANELKIT_EXPORT uint8_t PkScreenAttr(int row, int column);
// All rows joined with '\n', trailing blanks of each row dropped.
PANELKIT_EXPORT std::string PkScreenDump();
// True when the text is on screen (inside one row).
PANELKIT_EXPORT bool PkScreenContains(const std::string& text);
// Cursor (screen row and column) and whether it shows.
PANELKIT_EXPORT void PkCursor(int* row, int* column, bool* visible);
PANELKIT_EXPORT void PkCursorSet(int row, int column, bool visible);
// Draws the screen through the front end. A key read that has to wait does
// it; a key already typed is read without it. Every reader of the screen
// (rows, cells, the cursor) sees the forms painted as they stand.
PANELKIT_EXPORT void PkScreenFlush();
PANELKIT_EXPORT void PkBeep();
// A short text on the key-bar row in place of the key bar, until cleared.
PANELKIT_EXPORT void PkStatusText(const char* text);
// The key bar on its row (kPkKeyBarRow), from the table; null clears it.
PANELKIT_EXPORT void PkKeyBarShow(const PkKeyTable* table);
// What the key bar's row shows while no screen shows keys there.
PANELKIT_EXPORT void PkKeyBarIdleText(const char* text);
// Application title, shown on the top line when set.
PANELKIT_EXPORT void PkAppTitleSet(const char* title);
PANELKIT_EXPORT const char* PkAppTitle();
// Text of the last error of the run-time (a missing layout names itself).
PANELKIT_EXPORT const char* PkLastError();
PANELKIT_EXPORT void PkLastErrorSet(const std::string& text);

// ---- Forms ------------------------------------------------------------------
inline constexpr int kPkFileSlots = 30;
inline constexpr int kPkUserSlots = 16;
inline constexpr int kPkSections = 4;   // slot 0 the main field table, 1..3 grids

struct PkGridRow;
struct PkFormState;

// One section of a form: the main table (slot 0) or a grid (slots 1..).
struct PkSection {
  FieldTableEntry* fields;
  // Grid placement (screen rows and columns of the window's inside) and the
  // number of screen rows one grid line takes.
  int16_t top, left, height, width, lineRows;
  PkRoutine rowEnter;    // a row (or, in slot 0, the section) is entered
  PkRoutine rowLeave;    // a row is left: 0 or 2 lets the move go on, 32 refuses
  PkRoutine rowShow;     // shows the current row from its record (grids)
  PkRoutine leaveCheck;  // Esc in the section: 0 or 1 closes the form, else stays
  PkRoutine refuse;      // a key nothing else takes
  uint8_t accept;        // cleared by a routine to refuse the key being handled
  uint8_t fieldChanged;  // the current field was edited
  uint8_t sectionChanged;  // something in the section (a grid: the current row) was edited
  int32_t rowLock;       // free for the screen's use (kept by the run-time)
};

// The form block: one per run of a screen.
struct TagForm {
  int16_t handles[kPkFileSlots];
  void* slots[kPkUserSlots];    // record and user pointers of the screen's routines
  PkRoutine startRoutine;       // runs when the loop starts and after every start over
  PkRoutine leaveRoutine;       // Esc: 0 or 1 lets the form close, any other value keeps it
  PkRoutine redrawRoutine;      // the grid is to be shown again from its rows
  PkRoutine refuseRoutine;      // a key nothing else takes
  int32_t lastKey;
  PkWindowBlock window;
  PkKeyTable keys;
  FieldTableEntry* fields;      // the current field table (the section under the cursor)
  PkSection sections[kPkSections];
  uint8_t mode;                 // 1 main table current, 2 a grid current
  int32_t currentSlot;
  int32_t currentGrid;
  PkFormState* rt;              // the run-time's own state (session start creates it)
  PkFormController* controller; // the screen's state (not owned), or null
};

// ---- Screen controllers ----------------------------------------------------------
// A screen keeps its state (records, open files, counters, what its routines
// decided) in one object derived from PkFormController, never in file-scope
// variables: a screen started again from one of its own routines, or two
// forms open at once, then each keep their own. The form points to the
// object; every routine reaches it from the form it receives. A new screen
// copies this shape:
//
//   struct TaxCodeScreen : PkFormController {
//     TagForm form{};
//     FieldTableEntry fields[3]{};
//     FileHandle taxes;
//     int saved = 0;
//   };
//
//   int32_t TaxCodeSave(TagForm* form) {
//     TaxCodeScreen* screen = PkController<TaxCodeScreen>(form);
//     if (!screen) return kPkStay;
//     // ... write the record through screen->taxes ...
//     ++screen->saved;
//     return kPkStartOver;
//   }
//
//   int EditTaxCode() {
//     TaxCodeScreen screen;
//     screen.form.controller = &screen;
//     PkSessionStart(&screen.form);
//     PkTemplateLoad(&screen.form, screen.fields, 1);
//     PkKeyBind(&screen.form.keys, kPkKeyF10, TaxCodeSave);
//     PkFormRun(&screen.form);
//     PkSessionEnd(&screen.form);
//     return screen.saved;
//   }
class PANELKIT_EXPORT PkFormController {
 public:
  virtual ~PkFormController();
};

// The form's controller as the screen's own type; null when the form has
// none or one of another type.
template <class Controller>
Controller* PkController(const TagForm* form) {
  static_assert(std::is_base_of_v<PkFormController, Controller>, "a controller derives from PkFormController");
  return form ? dynamic_cast<Controller*>(form->controller) : nullptr;
}

// Session: creates and frees the run-time's state of the form. A session
// started on a form that has one is reset.
PANELKIT_EXPORT int PkSessionStart(TagForm* form);
PANELKIT_EXPORT void PkSessionEnd(TagForm* form);
// Loads the main field table; the cursor starts on firstField (0: the first
// input field). Non-zero when loaded.
PANELKIT_EXPORT int PkTemplateLoad(TagForm* form, FieldTableEntry* table, int firstField);
// Declares a grid section: its table (rows and columns relative to a grid
// line), its place inside the window and the screen rows of one line.
PANELKIT_EXPORT int PkGridDefine(TagForm* form, int slot, FieldTableEntry* table, int top, int left, int height,
                                 int width, int lineRows);
// Runs the input loop. flag 1: the start routine does not run at the start.
// Returns the last key (27 after Esc).
PANELKIT_EXPORT int32_t PkFormRun(TagForm* form, int flag = 0);
// Called when a form's input loop starts, its window open and its layout
// drawn (a check of every screen a program runs). Returns the hook it
// replaces; null removes it.
using PkFormStartHook = void (*)(const TagForm* form);
PANELKIT_EXPORT PkFormStartHook PkFormStartHookSet(PkFormStartHook hook);
// True when the loop was left with Esc.
PANELKIT_EXPORT bool PkExitKeyTest(int32_t lastKey);
inline bool PkFormEscaped(const TagForm* form) { return PkExitKeyTest(form->lastKey); }
// The form whose input loop runs (innermost), or null.
PANELKIT_EXPORT TagForm* PkFormCurrent();

// ---- Fields --------------------------------------------------------------------
// A field is addressed by its table and number. Field text comes back without
// trailing blanks (numbers trimmed on both sides); a grid table addresses the
// current row (during a row redraw, the row being drawn).
PANELKIT_EXPORT int PkFieldGet(const FieldTableEntry* table, int number, char* out, int size);
PANELKIT_EXPORT std::string PkFieldText(const FieldTableEntry* table, int number);
PANELKIT_EXPORT int PkFieldSet(FieldTableEntry* table, int number, const char* text);
PANELKIT_EXPORT double PkFieldNumber(const FieldTableEntry* table, int number);
PANELKIT_EXPORT int PkFieldSetNumber(FieldTableEntry* table, int number, double value);
PANELKIT_EXPORT int32_t PkFieldDate(const FieldTableEntry* table, int number);            // 0 when blank/invalid
PANELKIT_EXPORT int PkFieldSetDate(FieldTableEntry* table, int number, int32_t ymd);
// A factored quantity field ("%11.4fF"): whole measures, a point and single
// units, `factor` single units a measure. Reads 0 (kPkQtyOk) with the
// quantity in single units, or the reason the text cannot stand ("3.12" of
// 12 is refused).
PANELKIT_EXPORT int PkFieldQuantity(const FieldTableEntry* table, int number, int factor, double* units);
PANELKIT_EXPORT int PkFieldSetQuantity(FieldTableEntry* table, int number, double units, int factor);
// 1-based choice; 0 when the field is no choice field.
PANELKIT_EXPORT int PkChoiceGet(const FieldTableEntry* table, int number);
PANELKIT_EXPORT int PkChoiceSet(FieldTableEntry* table, int number, int choice);
// Replaces the choices of a choice field (byte 1, then the choices joined by
// commas) and makes choice current (the first when it is out of range). 0, or
// -1 when the field is no choice field or the text no choice list.
PANELKIT_EXPORT int PkFieldChoicesSet(FieldTableEntry* table, int number, const char* choices, int choice);
// A choice field's hot keys, one letter a choice in order ("NIG"): a letter
// picks its choice, other letters nothing; null or "" goes back to picking
// by first letters. 0, or -1 when the field is no choice field.
PANELKIT_EXPORT int PkFieldChoiceKeys(FieldTableEntry* table, int number, const char* keys);
// 0 open, 1 protected.
PANELKIT_EXPORT int PkFieldState(FieldTableEntry* table, int number, int state);
// 0 input, 1 display only, 2 hidden.
PANELKIT_EXPORT int PkFieldMode(FieldTableEntry* table, int number, int mode);
// The mode a field of a loaded table runs in now (PkFieldMode, PkFieldShow
// change it); -1 when the table or field is not loaded.
PANELKIT_EXPORT int PkFieldModeOf(const FieldTableEntry* table, int number);
PANELKIT_EXPORT int PkFieldShow(FieldTableEntry* table, int number, bool shown);
// Changes a field's picture (a comment line's amount columns take "%12s").
PANELKIT_EXPORT int PkFieldFormatSet(FieldTableEntry* table, int number, const char* picture);
// Puts the cursor on the field (a routine then returns 128).
PANELKIT_EXPORT int PkFieldCursor(FieldTableEntry* table, int number);
// Redraws one field (0: every field of the table).
PANELKIT_EXPORT int PkFieldRedisplay(FieldTableEntry* table, int number);
// Shows text over the field in place of its value, cut at the field's width,
// until the value is set or edited; null takes it away. 0, or -1.
PANELKIT_EXPORT int PkFieldOverlay(FieldTableEntry* table, int number, const char* text);
// F5 on the field opens the folder choice (PkFolderChoose) starting at start
// with text above it; the folder chosen becomes the field's text. 0, or -1.
PANELKIT_EXPORT int PkFieldFolderPrompt(FieldTableEntry* table, int number, const char* start, const char* text);
// F5 on the field opens the file dialog (PkFileChoose); the path taken
// becomes the field's text (cut to its width). The dialog's texts are
// copied. 0, or -1.
PANELKIT_EXPORT int PkFieldFilePrompt(FieldTableEntry* table, int number, const PkFileDialog& dialog);
// Number of the field under the cursor in the form's current table.
PANELKIT_EXPORT int PkFieldCurrent(const TagForm* form);
// The section (slot) of a table in the running form, -1 when none.
PANELKIT_EXPORT int PkSectionOf(const TagForm* form, const FieldTableEntry* table);
// Width of a picture on screen.
PANELKIT_EXPORT int PkFormatWidth(const char* picture);

// ---- Grids ---------------------------------------------------------------------
// A grid keeps its rows as a doubly linked list; each row carries the 4-byte
// record position of its stored record and a pointer the screen may hang its
// own data on (the run-time never frees it). After the last row comes the
// entry row, which has no position until the screen attaches one.
inline constexpr int kPkAttachHere = 0;    // the current row (the entry row becomes stored)
inline constexpr int kPkAttachBefore = 1;  // before the current row; it becomes current
inline constexpr int kPkAttachEnd = 2;     // after the last stored row

PANELKIT_EXPORT PkGridRow* PkGridRowCreate(uint32_t position, void* payload = nullptr);
PANELKIT_EXPORT int PkGridRowAttach(FieldTableEntry* grid, PkGridRow* row, int where);
// Removes the current row (the next one becomes current). 0, or -1 on the entry row.
PANELKIT_EXPORT int PkGridRowRemove(FieldTableEntry* grid);
PANELKIT_EXPORT int PkGridClear(FieldTableEntry* grid);
PANELKIT_EXPORT int PkGridRowCount(const FieldTableEntry* grid);        // stored rows
PANELKIT_EXPORT bool PkGridRowStored(const FieldTableEntry* grid);      // the current row holds a stored record
PANELKIT_EXPORT uint32_t PkGridRowPosition(const FieldTableEntry* grid);  // of the current row, 0 when none
PANELKIT_EXPORT int PkGridRowSetPosition(FieldTableEntry* grid, uint32_t position);
// The screen's pointer of the current row (during a row redraw, the row being
// drawn; the entry row has one too). Null when none.
PANELKIT_EXPORT void* PkGridRowPayload(const FieldTableEntry* grid);
PANELKIT_EXPORT int PkGridRowSetPayload(FieldTableEntry* grid, void* payload);
// The stored row at index (0-based, in list order): its position and pointer.
// 0, or -1 past the last stored row.
PANELKIT_EXPORT int PkGridRowAt(const FieldTableEntry* grid, int index, uint32_t* position, void** payload);
PANELKIT_EXPORT int PkGridCurrentIndex(const FieldTableEntry* grid);    // 0-based over all rows
PANELKIT_EXPORT int PkGridFirstIndex(const FieldTableEntry* grid);      // of the first visible row
PANELKIT_EXPORT int PkGridVisibleRows(const FieldTableEntry* grid);
// Moves the current row (0-based; the entry row is index PkGridRowCount).
PANELKIT_EXPORT int PkGridCursorMove(FieldTableEntry* grid, int index, int field);
// Shows every visible row again through the grid's row-show routine.
PANELKIT_EXPORT int PkGridRedraw(FieldTableEntry* grid);
