// Helpers every screen shares: field-table entries, FIRST/LAST markers over a
// field, check-box and option fields, and the leave and refuse routines of
// entry screens.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/export.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

// ---- Field tables ------------------------------------------------------------------
// One entry of a screen's field table, everything not given zero; a longer
// picture is cut to the entry's width.
inline FieldTableEntry FieldMake(int number, int row, int column, const char* format, int16_t help,
                                 int16_t options = 0, uint8_t mode = kPkModeInput, const char* choices = nullptr) {
  FieldTableEntry f{};
  f.number = static_cast<uint8_t>(number);
  f.row = static_cast<uint8_t>(row);
  f.column = static_cast<uint8_t>(column);
  std::snprintf(f.format, sizeof f.format, "%s", format);
  f.choices = choices;
  f.help = help;
  f.options = options;
  f.mode = mode;
  return f;
}

// A record's text member as a field shows it: up to its NUL, without
// trailing blanks.
inline std::string FieldTextOf(const char* member, size_t size) {
  std::string s(member, strnlen(member, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// One text member from a field: NUL-terminated inside the member, its bytes
// after the NUL cleared, nothing beyond it touched.
template <size_t N>
void FieldTake(char (&member)[N], const FieldTableEntry* fields, int number) {
  std::memset(member, 0, N);
  PkTextCopy(member, N, PkFieldText(fields, number).c_str());
}

// ---- FIRST/LAST markers over a field ---------------------------------------------
// field 0: the form's current field. False when the field does not exist.
bool FieldShowText(TagForm* form, const char* text, int field);
bool FieldRestoreText(TagForm* form, const char* marker, int field);
int FieldShowBlank(TagForm* form);
int FieldShowFirst(TagForm* form);
int FieldHideFirst(TagForm* form);
int FieldShowLast(TagForm* form);
int FieldHideLast(TagForm* form);

// ---- Check-box and option fields ---------------------------------------------
// A two-state field is a choice field of two choices; its marker is the first
// character of its first choice. With the marker 'Y', 'y' or 1, choice 1 is
// Yes; with any other marker choice 1 is No.
int FieldSetYN(FieldTableEntry* table, int field, char value);
char FieldGetYN(const FieldTableEntry* table, int field);
// The code characters follow as int arguments, ended by 0.
int FieldSetOption(FieldTableEntry* table, int field, int value, ...);
ZORBASE_API char FieldGetOption(const FieldTableEntry* table, int field, ...);

// One option of a choice field; a table ends with an entry whose text is null.
struct OptionEntry {
  char code;
  const char* text;
  int16_t value;
};
// "\x01" and the texts joined by commas, in a block of the run-time (free it
// with PkMemFree). 1 when there was no memory, else 0.
int OptionListBuild(const OptionEntry* options, char** out);
// The entry count as one byte, the code characters, NUL. True when the table
// has entries (buffer holds count + 2 bytes).
bool OptionCodesBuild(const OptionEntry* options, char* buffer);
// The value of the option at the field's choice; 0 when the choice is out of
// the table.
int16_t OptionFieldGetValue(const FieldTableEntry* table, const OptionEntry* options, int field);

// ---- Screen callbacks --------------------------------------------------------
// Asks whether to leave an entry screen whose field 1 is not blank: 0 stay,
// 1 leave.
ZORBASE_API int32_t ScreenConfirmLeave(TagForm* form);
// Always refuses (32).
int32_t ScreenRefuse(TagForm* form = nullptr);
