// The form variable lists: while a form text is edited, the user picks a
// variable of the variables dictionary WZORVAR.DB (data file 91) and gets its
// code padded to the variable's print width, and sets in the same list how
// each variable prints (justification, words or figures, date format,
// description). Each form-editing screen first names its form category; the
// category's question then chooses the group of variables shown.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "lookups/lookup.h"
#include "records/variable_record.h"

inline constexpr int kVarRowSize = 114;  // the record and the date sample shown
inline constexpr int kVarCategories = 7;
inline constexpr int kVarDescriptionMax = 39;
inline constexpr int kVarDateFormats = 9;

#pragma pack(push, 1)
// One variable as the list reads it, with the list's date sample behind the
// record.
struct VarRow : TagVariable {
  char dateText[16];      // row buffer only
};
#pragma pack(pop)
static_assert(sizeof(VarRow) == kVarRowSize);

// Makes the category current and resets its remembered group choice to the
// first option. Another value is only kept: the next FlyVariablesGetCode
// then shows nothing. Returns 0.
ZORBASE_API int FlyVariablesSetType(int category);
// Keeps the value (nothing reads it). Returns 0.
int FlyVariablesSetMode(int value);
// Asks the current category's question, shows the chosen group's variables
// and writes the chosen code into out as "{CODE....}" over the variable's
// print width (at least the code and its braces). 1 when a variable was
// chosen; 0 otherwise, out then empty. At most kVarCodeOutSize bytes are
// written (a print width beyond it counts as its largest).
inline constexpr int kVarCodeOutSize = 256;
int FlyVariablesGetCode(int top, int left, int rows, int width, char* out);
// The variables of one group; handle -1 opens the company folder's
// WZORVAR.DB, or the program-wide one when the company has none, and closes
// it again. 1 with the chosen 98-byte record in record, else 0. The handle's
// key path and record are put back, on the chosen variable when one was
// chosen.
int FlyVariables(int group, int16_t handle, char* record, int top, int left, int rows, int width);

// The sample text and print width of a date format; any other number gives
// format 1.
const char* FlyVariablesDateSample(int format, int* width);
// The current category, its remembered choice, the current group and the
// kept mode value.
struct FlyVariablesState {
  int category;
  int choice[kVarCategories + 1];  // by category, [0] unused
  int group;
  int mode;
};
FlyVariablesState FlyVariablesStateGet();
// Back to the state at load: no category, every choice 0, no group.
void FlyVariablesReset();
