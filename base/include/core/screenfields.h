// Helpers every screen shares: field-table entries, FIRST/LAST markers over a
// field, check-box and option fields, and the leave and refuse routines of
// entry screens.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// ---- Fields bound to record members ----------------------------------------------
// A screen declares its fields as one table of bindings: each names the
// field's number, the record member it shows (offset, size, kind), its
// picture, help, options, choices and routines. The form's field table, the
// copying between record and fields, and the check against the column
// dictionary all come from that one table; a screen's routines keep only what
// is not plain copying.
enum class FieldKind : uint8_t {
  kNone,    // no member: the screen's routines fill and read the field
  kText,    // NUL-terminated text, cut to the picture's width
  kCode,    // blank-padded to the picture's width on file; an empty one stays zeros
  kChar,    // one character; blank or NUL when the field is empty
  kInt16,
  kInt32,
  kFloat,   // 4-byte percent or rate
  kAmount,  // 8-byte floating point
  kDate,    // int32 yyyymmdd, 0 when blank
  kYesNo,   // 'Y' / 'N' in a two-choice field (FieldSetYN)
  kOption,  // one code character per choice; an unknown one shows the last choice, or the one named
};

// Where a member lies in its record: FIELD_AT(TagTax, name).
struct FieldMember {
  uint16_t offset = 0;
  uint16_t size = 0;
};
#define FIELD_AT(Type, member) \
  FieldMember { uint16_t(offsetof(Type, member)), uint16_t(sizeof(std::declval<Type&>().member)) }

struct FieldBinding {
  int number = 0;
  FieldKind kind = FieldKind::kNone;
  FieldMember member;
  const char* format = "";
  int16_t help = 1;
  int16_t options = 0;
  uint8_t mode = kPkModeInput;
  const char* choices = nullptr;  // "\x01" and the choices joined by commas
  const char* codes = nullptr;    // kOption: the member's character of choice 1, 2, ...
  int otherChoice = 0;            // kOption: the choice an unknown character shows; 0 the last
  int row = 0, column = 0;        // 0, 0: the place the screen layout gives
  int dictField = 0;              // the member's field number in the column dictionary; 0 none
  PkRoutine exitRoutine = nullptr;
  PkRoutine entryRoutine = nullptr;

  // Setters for tables written one entry a line.
  FieldBinding& At(int r, int c) { row = r, column = c; return *this; }
  FieldBinding& Help(int16_t h) { help = h; return *this; }
  FieldBinding& Options(int16_t o) { options = o; return *this; }
  FieldBinding& Display() { mode = kPkModeDisplay; return *this; }
  FieldBinding& Choices(const char* text, const char* codeChars = nullptr, int unknownChoice = 0) {
    choices = text, codes = codeChars, otherChoice = unknownChoice;
    return *this;
  }
  FieldBinding& UnknownFirst() { otherChoice = 1; return *this; }
  FieldBinding& Dict(int field) { dictField = field; return *this; }
  FieldBinding& OnExit(PkRoutine r) { exitRoutine = r; return *this; }
  FieldBinding& OnEntry(PkRoutine r) { entryRoutine = r; return *this; }
};
using FieldBindings = std::vector<FieldBinding>;

// A field bound to a member, and one the screen fills itself.
inline FieldBinding FieldBind(int number, FieldKind kind, FieldMember member, const char* format, int16_t help = 1,
                              int16_t options = 0) {
  FieldBinding b;
  b.number = number;
  b.kind = kind;
  b.member = member;
  b.format = format;
  b.help = help;
  b.options = options;
  return b;
}
inline FieldBinding FieldUnbound(int number, const char* format, int16_t help = 1, int16_t options = 0) {
  return FieldBind(number, FieldKind::kNone, FieldMember{}, format, help, options);
}

// The form's field table of the bindings, ended by an entry of number 0.
ZORBASE_API std::vector<FieldTableEntry> FieldTableOf(const FieldBindings& bindings);
// Every bound member of record into its field, and every bound field into
// its member. Fields of kind kNone are left to the screen.
ZORBASE_API void ShowFields(FieldTableEntry* fields, const FieldBindings& bindings, const void* record);
ZORBASE_API void CollectFields(const FieldTableEntry* fields, const FieldBindings& bindings, void* record);
// Checks each binding that names a dictionary field against the column
// dictionary's entry of data file N: the same offset and width, and a type
// the kind can hold. One line per fault in *faults; their count, or -1 when
// the dictionary cannot be read.
int FieldBindingsCheck(int fileNumber, const FieldBindings& bindings, std::string* faults);

// The one key form of a short code (terms, tax, message, ship-via, journal
// and the others a record names by code), as kept on file and looked up:
// trailing blanks off, cut to width characters, blank-padded to width, NUL
// after. An empty code stays zeros. out holds width + 1 bytes.
ZORBASE_API void CodeKeyForm(char* out, std::string_view code, int width);
// A code member in its key form: width is the member's size less its NUL.
template <size_t N>
void CodeKeyForm(char (&member)[N], std::string_view code) {
  CodeKeyForm(member, code, int(N) - 1);
}

// A record's text member as a field shows it: up to its NUL, without
// trailing blanks.
inline std::string FieldTextOf(const char* member, size_t size) {
  std::string s(member, strnlen(member, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// The same trimmed of its leading blanks too (PkTextFromField).
inline std::string FieldTrimmedOf(const char* member, size_t size) {
  std::string out(size + 1, '\0');
  PkTextFromField(out.data(), member, static_cast<int>(size));
  out.resize(std::strlen(out.c_str()));
  return out;
}
// ---- FIRST/LAST markers over a field ---------------------------------------------
// field 0: the form's current field. False when the field does not exist.
ZORBASE_API bool FieldShowText(TagForm* form, const char* text, int field);
bool FieldRestoreText(TagForm* form, const char* marker, int field);
ZORBASE_API int FieldShowFirst(TagForm* form);
ZORBASE_API int FieldShowLast(TagForm* form);

// ---- Check-box and option fields ---------------------------------------------
// A two-state field is a choice field of two choices; its marker is the first
// character of its first choice. With the marker 'Y', 'y' or 1, choice 1 is
// Yes; with any other marker choice 1 is No.
int FieldSetYN(FieldTableEntry* table, int field, char value);
char FieldGetYN(const FieldTableEntry* table, int field);
// The choice's code character; the code characters follow as int
// arguments, ended by 0.
ZORBASE_API char FieldGetOption(const FieldTableEntry* table, int field, ...);


// ---- Screen callbacks --------------------------------------------------------
// Asks whether to leave an entry screen whose field 1 is not blank: 0 stay,
// 1 leave.
ZORBASE_API int32_t ScreenConfirmLeave(TagForm* form);
// The same question as a form's leave routine: kPkEnd leaves, kPkStay keeps the
// screen (ScreenConfirmLeave's 0 would read as "go on" and leave anyway).
ZORBASE_API int32_t ScreenLeaveRoutine(TagForm* form);
// Always refuses (32).
ZORBASE_API int32_t ScreenRefuse(TagForm* form = nullptr);

// ---- A posting date typed in a field -----------------------------------------------
struct PeriodInfo;
// An impossible date shows message 13; a possible one passes the period
// checks (a date outside the year shown, a closed or not-current period
// refused, their messages shown). True with the date and, when asked, its
// period; false refused.
ZORBASE_API bool PostingDateFieldCheck(const FieldTableEntry* fields, int field, int32_t* date = nullptr,
                                       PeriodInfo* period = nullptr);

// ---- A grid's field table made current for a block --------------------------------
// Makes a section of the form current (mode 1 with a non-zero flag, else 2,
// the grid's 0-based number) until the object goes out of scope, which puts
// back the table, mode and grid number the form had, however the block is
// left. Lives on the stack only.
class ZORBASE_API FieldTableSwap {
 public:
  FieldTableSwap(TagForm* form, int slot, int mainFlag, int grid);
  ~FieldTableSwap();
  FieldTableSwap(const FieldTableSwap&) = delete;
  FieldTableSwap& operator=(const FieldTableSwap&) = delete;

  // Shows the rows of the current section's grid again.
  void Redisplay();

 private:
  TagForm* m_Form;
  FieldTableEntry* m_SavedTable;
  int32_t m_SavedSlot;
  uint8_t m_SavedMode;
  int32_t m_SavedGrid;
  int32_t m_Active = 0;
};
