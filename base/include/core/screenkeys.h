// The standard key table of every screen, the colour tables and the small
// screen helpers.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "panelkit/panelkit.h"

// Optional keys of ScreenKeysInit, each a flag bit.
inline constexpr unsigned kKeysLookup = 0x01;       // F5 LookUp
inline constexpr unsigned kKeysDelete = 0x02;       // F6 Delete
inline constexpr unsigned kKeysLineDelete = 0x04;   // Shift+F6 Line Delete
inline constexpr unsigned kKeysInsert = 0x08;       // Shift+F7 Insert
inline constexpr unsigned kKeysPrint = 0x10;        // F7 Print
inline constexpr unsigned kKeysAdd = 0x20;          // F8 Add
inline constexpr unsigned kKeysEdit = 0x40;         // F9 Edit
inline constexpr unsigned kKeysSwitchSort = 0x80;   // Shift+F9 Switch Sort
// Captions of F10 and Esc (the first that is set counts).
inline constexpr unsigned kKeysF10Continue = 0x100;
inline constexpr unsigned kKeysF10Save = 0x200;
inline constexpr unsigned kKeysF10Process = 0x400;
inline constexpr unsigned kKeysEscCancel = 0x800;

// Shift written in key names (an up-arrow in the screen's character set).
inline constexpr char kShiftMark = '\x18';

// Builds the key table of a form: messageNo 0 or positive clears it first, a
// negative number adds after the entries there; the standard keys, the
// optional keys of flags, then one key per line of message messageNo when it
// is positive. Returns 0, or 1 when the message's key lines cannot be loaded
// (no routine is bound then).
ZORBASE_API int ScreenKeysInit(PkKeyTable* table, unsigned flags, int messageNo);

// Binds the key to the routine like PkKeyBind; a key the table had not held
// yet that is one of the standard or optional keys comes with its standard
// name, caption and flags, so that the key bar and the F2 menu name it.
ZORBASE_API int ScreenKeyBind(PkKeyTable* table, int32_t key, PkRoutine routine);
// The same with the key's own caption on the key bar and text in the F2 menu.
int ScreenKeyBindNamed(PkKeyTable* table, int32_t key, PkRoutine routine, const char* caption, const char* menuText);
// Binds like ScreenKeyBind and says what must pass before the routine runs:
// fieldCheck, the current field's exit check; rowLeave, in a grid, the row's
// leave routine too. A caption, when given, names the key on the key bar.
// The entry's index, or -1.
ZORBASE_API int ScreenKeyBindChecked(PkKeyTable* table, int32_t key, PkRoutine routine, bool fieldCheck, bool rowLeave,
                                     const char* caption);

// Adds the keys of one key line ("key,description,flag,menu,flag,flag,") to
// the table; the index of the entry, or -1 when no key was read or the table
// is full.
int ScreenKeyLineAdd(PkKeyTable* table, const char* line);

// Routines of the standard keys that other modules own (calculator on
// Shift+F2, system date on F4, About box on Shift+F10). Until one is set,
// the key beeps and the cursor stays. Returns the previous routine.
PkRoutine ScreenKeyRoutineSet(int32_t key, PkRoutine routine);
// The routine set for one of those keys, null when none; windows that are no
// form (the main window) call it with a null form.
ZORBASE_API PkRoutine ScreenKeyRoutine(int32_t key);

// Colour tables: ten sets of five PC text attributes (50 bytes).
inline constexpr int kColorTableSize = 50;
inline constexpr int kColorSetSize = 5;
// Screen kinds (colour set numbers).
inline constexpr int kColorsEntry = 2;
inline constexpr int kColorsHistory = 4;
inline constexpr int kColorsSubEntry = 5;
inline constexpr int kColorsPickList = 3;
inline constexpr int kColorsMessage = 6;
inline constexpr int kColorsReport = 8;

ZORBASE_API int ColorTableInit(uint8_t* table, int flag);  // 0 default, else alternate
int ColorTableInitMono(uint8_t* table);
// Set `kind` of the current table (shared state) into set (5 bytes).
// A kind outside 0..9 gives set 0.
ZORBASE_API int ScreenColorsGet(uint8_t* set, int kind);

// Grid cursor slots of a grid entry screen.
struct GridCursorPos {
  int32_t row;
  uint8_t field;
};
struct GridCursorSlot {
  GridCursorPos saved;
  GridCursorPos current;
};
inline constexpr int kGridCursorSlots = 4;
struct GridCursorContext {
  FieldTableEntry* grid;  // the grid's field table in the running form
  GridCursorSlot slots[kGridCursorSlots];
  int32_t currentSlot;
  int32_t otherSlot;
};
// Stores the position as the saved and the current one of the slot; 0.
int GridCursorSet(GridCursorContext* context, int slot, int row, int field);
// Moves the grid cursor to the slot's saved (saved true) or current position;
// 0 when it moved, 32 when the run-time refused.
int GridCursorGoto(GridCursorContext* context, int slot, int argument, bool saved);
