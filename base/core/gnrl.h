// Preference records of the general file ZORGNRL read by key, the
// "0TransInfoExt" record, and the small utilities every screen shares:
// folder validation, address compaction, FIRST/LAST markers over a field,
// check-box and option fields, set-up step confirmation and the links to
// sibling programs.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "panelkit/panelkit.h"
#include "settings/prefrecords.h"

// ---- Preference records ----------------------------------------------------
// Reads the record with the 15-character key into buffer (length bytes).
// lockBias 0, or 400 to lock the record for a following update on the same
// handle. handle 0: ZORGNRL is opened and closed here; a missing file gives
// 12 without a report. A failed read is reported (with the read's operation
// and status) and returned; the buffer is then left as it was. A company
// record comes back with its logo file in the company's images folder.
ZORBASE_API int GnrlRecordGet(int lockBias, int16_t handle, int16_t length, const char* key, void* buffer);
// Reads a record from ZORGNRL of the shared state's company folder; reports
// nothing. Returns the open or read status.
ZORBASE_API int GnrlRecordRead(int16_t length, const char* key, void* buffer);
// The 76-byte "0TransInfoExt  " record; created (every value 1) when missing.
// buffer receives the record, or zeros after a failure. Returns the failing
// status, else 0.
ZORBASE_API int TransInfoExtRead(int16_t handle, void* buffer);

// ---- Folders, memory, amounts, texts ------------------------------------------
// True when the folder, or the folder above it, exists. The text is trimmed
// in place. Blank: message 23; otherwise missing: message 351.
ZORBASE_API bool PathValidate(char* folder);
// True when memory is short or cannot be queried (a message is shown).
ZORBASE_API bool MemoryShortCheck(unsigned size);
// 0 when a and b are equal amounts, else b - a.
ZORBASE_API double AmountDelta(double a, double b);
ZORBASE_API double AmountDeltaRaw(double a, double b);
// Whether the text at byte 38 of the record begins with "VOID" (any case).
ZORBASE_API bool TextIsVoid(const void* record);
// "Jan" to "Dec" for the month of a stored date; "" for an invalid date.
ZORBASE_API const char* DateMonthAbbr(int32_t date);

// ---- Address blocks (357 bytes: five 41-byte lines at 0, 41, 82, 123, 164 and
// a 15-byte text at 325) ---------------------------------------------------------
// (kNameAddressBlockSize and kAddressLineSize: records/custvend_record.h)
inline constexpr int kAddressLines = 5;
inline constexpr int kAddressMovableText = 325;
inline constexpr int kAddressMovableSize = 15;
// Closes up blank lines. Without flag line 2 keeps its place and the others
// fill lines 1, 3, 4, 5; with flag line 2 is filled like the others.
ZORBASE_API int AddressLinesCompact(void* address, int flag);
// Moves the 15-byte text into the first blank line (line 2 only with flag)
// and clears it; nothing happens when no line is blank.
ZORBASE_API int AddressLineFill(void* address, int flag);
// Printing layout of the company address: lines 1, 3, 4, 5 closed up into
// 1, 3, 4, 5; line 2 blank.
ZORBASE_API int CompanyAddressCompact(void* address);

// ---- FIRST/LAST markers over a field ---------------------------------------------
// field 0: the form's current field. False when the field does not exist.
ZORBASE_API bool FieldShowText(TagForm* form, const char* text, int field);
ZORBASE_API bool FieldRestoreText(TagForm* form, const char* marker, int field);
ZORBASE_API int FieldShowBlank(TagForm* form);
ZORBASE_API int FieldShowFirst(TagForm* form);
ZORBASE_API int FieldHideFirst(TagForm* form);
ZORBASE_API int FieldShowLast(TagForm* form);
ZORBASE_API int FieldHideLast(TagForm* form);

// Slots 1, 2, 4 of an int32 block move to 0, 1, 2 and slot 4 is cleared;
// slot 3 stays. Pairs: the same with pairs of int32.
ZORBASE_API void PositionPairsShift(int32_t* block);
ZORBASE_API void PositionSlotsShift(int32_t* block);

// ---- Check-box and option fields ---------------------------------------------
// A two-state field is a choice field of two choices; its marker is the first
// character of its first choice. With the marker 'Y', 'y' or 1, choice 1 is
// Yes; with any other marker choice 1 is No.
ZORBASE_API int FieldSetYN(FieldTableEntry* table, int field, char value);
ZORBASE_API char FieldGetYN(const FieldTableEntry* table, int field);
// The code characters follow as int arguments, ended by 0.
ZORBASE_API int FieldSetOption(FieldTableEntry* table, int field, int value, ...);
ZORBASE_API char FieldGetOption(const FieldTableEntry* table, int field, ...);

// One option of a choice field; a table ends with an entry whose text is null.
struct OptionEntry {
  char code;
  const char* text;
  int16_t value;
};
// "\x01" and the texts joined by commas, in a block of the run-time (free it
// with PkMemFree). 1 when there was no memory, else 0.
ZORBASE_API int OptionListBuild(const OptionEntry* options, char** out);
// The entry count as one byte, the code characters, NUL. True when the table
// has entries (buffer holds count + 2 bytes).
ZORBASE_API bool OptionCodesBuild(const OptionEntry* options, char* buffer);
// The value of the option at the field's choice; 0 when the choice is out of
// the table.
ZORBASE_API int16_t OptionFieldGetValue(const FieldTableEntry* table, const OptionEntry* options, int field);

// ---- Screen callbacks --------------------------------------------------------
// Asks whether to leave an entry screen whose field 1 is not blank: 0 stay,
// 1 leave.
ZORBASE_API int32_t ScreenConfirmLeave(TagForm* form);
// Always refuses (32).
ZORBASE_API int32_t ScreenRefuse(TagForm* form = nullptr);

// ---- Set-up steps and sibling programs ---------------------------------------
// Asks whether set-up step 0..6 is finished and stores the answer in
// "0Setup         ". 0, or 32 when nothing could be stored.
ZORBASE_API int SetupStepConfirm(int16_t handle, unsigned step);
// The terminal program's menu-enable routine for commands of sibling
// programs. Returns the previous routine.
using MenuEnableRoutine = int (*)(int command);
ZORBASE_API MenuEnableRoutine MenuEnableRoutineSet(MenuEnableRoutine routine);
// Enables the menu commands 701 to 704 of sibling programs whose program file
// is in the folder the "0System" record names. Returns the read's failing
// status, else the result of the last file test or menu call.
ZORBASE_API int ModuleLinkMenusEnable();
