/*
 * Helpers for form fields on a text screen: temporary texts drawn over a field, two-state and
 * option fields, and the transfer between a record and its form. A list of bindings ties field
 * numbers to record members; FieldTableOf turns it into the form's table, ShowFields fills the
 * form from the record, and CollectFields writes the form back. FieldBindingsCheck compares the
 * same bindings with the data dictionary. The rest are callbacks for leaving a screen, a scoped
 * switch of the form's active table, and the check of a posting date.
 */
#include "core/screenfields.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "core/dictionary.h"
#include "core/messages.h"
#include "core/periods.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/codeform.h"

namespace {

constexpr int kMsgLeaveScreen = 1053;

// The button chosen (1 Yes, 2 No, 0 after Esc or when the message cannot be read).
int AskYesNo(int number, int screenArg1 = 0) {
  int choice = 1;
  if (MsgAsk(number, kMsgOwnHelp, &choice, kButtonsYesNo, nullptr, 0, 0, 0, screenArg1, nullptr) != 0) return 0;
  return choice;
}

// ---- Form fields ----

FieldTableEntry* FieldEntry(FieldTableEntry* table, int number) {
  if (!table) return nullptr;
  // The table has no length of its own; an entry with number 0 ends it, so 0 cannot be the number
  // of a field.
  for (FieldTableEntry* e = table; e->number; ++e)
    if (e->number == number) return e;
  return nullptr;
}

// Row and column of a field inside the form's window: the table's own, or the
// screen layout's when the table leaves it to the layout.
bool FieldPlace(const TagForm* form, const FieldTableEntry* entry, int* row, int* column) {
  *row = entry->row;
  *column = entry->column;
  // Row 0 with column 0 means the table gives no place; one of them being set is enough to use the
  // table's.
  if (*row || *column) return true;
  PkLayout layout;
  if (!PkLayoutGet(form->window.resource, &layout)) return false;
  for (const PkLayoutField& f : layout.fields) {
    if (f.number == entry->number) {
      *row = f.row;
      *column = f.col;
      return true;
    }
  }
  return false;
}

// Draws text over the field, blank-padded to width characters and cut there.
// overlay: the text stays over the field while the form redraws, until the
// value changes; otherwise the field shows its value again.
bool FieldDraw(TagForm* form, int number, const std::string& text, int width, bool overlay) {
  if (!form) return false;
  // Field 0 stands for the field the cursor is in.
  if (number == 0) number = PkFieldCurrent(form);
  FieldTableEntry* entry = FieldEntry(form->fields, number);
  if (!entry) return false;
  // A form whose window is not open has nothing to draw on. That counts as success, since the
  // field itself exists.
  if (form->window.id == 0) return true;
  // A null text removes the overlay, so that a redraw shows the value again.
  PkFieldOverlay(form->fields, number, overlay ? text.c_str() : nullptr);
  int row, column;
  if (!FieldPlace(form, entry, &row, &column)) return true;
  std::string shown = text;
  // Pads or cuts to the field's width, so a short text wipes out what stood there: "LAST " in a
  // field of 8 is written with three more blanks.
  shown.resize(static_cast<size_t>(width > 0 ? width : 0), ' ');
  PkWindowWrite(&form->window, row, column, -1, shown.c_str());
  return true;
}

int FieldWidth(const TagForm* form, int number) {
  if (!form) return 0;
  if (number == 0) number = PkFieldCurrent(form);
  FieldTableEntry* entry = FieldEntry(form->fields, number);
  return entry ? PkFormatWidth(entry->format) : 0;
}

// Accepts a stored binary 1 as well as the letter; anything else, a blank included, means No.
bool MarkerIsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }

// The marker of a two-state field: the first character of its first choice.
char FieldMarker(const FieldTableEntry* table, int number) {
  const FieldTableEntry* e = FieldEntry(const_cast<FieldTableEntry*>(table), number);
  // A marker is present only when the choices text starts with a control byte; the character after
  // it is then the marker. In other cases the first choice is taken to mean Yes.
  if (!e || !e->choices || !e->choices[0] || static_cast<unsigned char>(e->choices[0]) >= 32) return 'Y';
  return e->choices[1];
}

// Reads codes up to a closing 0. Callers must pass that 0, as the list has no other end, and 0
// itself can therefore not be a code.
std::vector<int> CodeList(va_list args) {
  std::vector<int> codes;
  for (int c = va_arg(args, int); c != 0; c = va_arg(args, int)) codes.push_back(c);
  return codes;
}

}  // namespace

// ---- FIRST/LAST markers ----------------------------------------------------------

bool FieldShowText(TagForm* form, const char* text, int field) {
  return FieldDraw(form, field, text ? text : "", FieldWidth(form, field), true);
}

bool FieldRestoreText(TagForm* form, const char* marker, int field) {
  if (!form) return false;
  // Resolved once here, because PkFieldText below needs a real number as well.
  int number = field ? field : PkFieldCurrent(form);
  std::string value = PkFieldText(form->fields, number);
  size_t markerLength = marker ? std::strlen(marker) : 0;
  if (value.size() < markerLength) value.resize(markerLength + 1, ' ');
  return FieldDraw(form, number, value, FieldWidth(form, number), false);
}

int FieldShowFirst(TagForm* form) {
  FieldShowText(form, "FIRST", 0);
  return 0;
}

int FieldShowLast(TagForm* form) {
  FieldShowText(form, "LAST ", 0);
  return 0;
}

// ---- Check-box and option fields -------------------------------------------------

int FieldSetYN(FieldTableEntry* table, int field, char value) {
  bool yes = MarkerIsYes(value);
  bool markerYes = MarkerIsYes(FieldMarker(table, field));
  // Choice 1 is Yes or No depending on the field's marker. With a first choice marked 'N', the
  // value 'Y' selects choice 2; with 'Y' it selects choice 1.
  PkChoiceSet(table, field, yes == markerYes ? 1 : 2);
  return 0;
}

char FieldGetYN(const FieldTableEntry* table, int field) {
  bool first = PkChoiceGet(table, field) == 1;
  bool markerYes = MarkerIsYes(FieldMarker(table, field));
  // The reverse of FieldSetYN: under the marker 'N', choice 2 gives 'Y' because neither side of
  // the comparison is true.
  return first == markerYes ? 'Y' : 'N';
}

// Returns the code at the position of the chosen option: with 'A', 'B', 0 as arguments, choice 2
// gives 'B'. The list must end in 0. A choice outside the list gives a blank.
char FieldGetOption(const FieldTableEntry* table, int field, ...) {
  va_list args;
  va_start(args, field);
  std::vector<int> codes = CodeList(args);
  va_end(args);
  int choice = PkChoiceGet(table, field);
  if (choice < 1 || choice > static_cast<int>(codes.size())) return ' ';
  return static_cast<char>(codes[static_cast<size_t>(choice) - 1]);
}

// ---- Fields bound to record members ---------------------------------------------

namespace {

// Characters a text member takes: its size less the NUL, and no more than the
// picture shows.
size_t TextRoom(const FieldBinding& b) {
  // A member of 11 bytes has room for 10 characters, and a picture 8 wide lowers that to 8. A size
  // of 0 gives no room instead of wrapping round to a huge number.
  size_t room = b.member.size > 0 ? b.member.size - 1u : 0u;
  const int width = PkFormatWidth(b.format);
  if (width > 0) room = std::min(room, size_t(width));
  return room;
}

template <class T>
T MemberValue(const uint8_t* at) {
  T v;
  // Copied bytewise because a member's offset in the record need not suit the alignment of T.
  std::memcpy(&v, at, sizeof v);
  return v;
}
template <class T>
void PutMember(uint8_t* at, T v) {
  std::memcpy(at, &v, sizeof v);
}

// Rounds halves away from zero and holds the result within T: for int16_t, 2.5 gives 3 and 40000
// gives 32767. The limits are tested before the cast, since casting a value out of range is
// undefined.
template <class T>
T Whole(double value) {
  const double r = std::round(value);
  if (r <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

// Each character of codes is one option, and its position plus 1 is the choice number.
int OptionCount(const FieldBinding& b) { return b.codes ? int(std::strlen(b.codes)) : 0; }

// A whole number: a digit mask ("nnnnnnnn") takes its digits as they are,
// a number picture its own layout.
void ShowWhole(FieldTableEntry* fields, const FieldBinding& b, int32_t value) {
  if (std::strchr(b.format, '%'))
    PkFieldSetNumber(fields, b.number, value);
  else
    PkFieldSet(fields, b.number, std::to_string(value).c_str());
}

// Kinds against dictionary types: the types each kind can hold.
bool KindFits(FieldKind kind, int16_t type) {
  switch (kind) {
    case FieldKind::kText:
    case FieldKind::kCode:
      return type == kDictText || type == kDictCode || type == kDictPhone || type == kDictZip;
    case FieldKind::kChar:
    case FieldKind::kYesNo:
      return type == kDictChar || type == kDictFlag || type == kDictUpperChar;
    case FieldKind::kOption:  // a code letter or a one-byte number
      return type == kDictChar || type == kDictFlag || type == kDictUpperChar || type == kDictByte ||
             type == kDictUByte;
    case FieldKind::kInt16: return type == kDictShort || type == kDictUShort;
    case FieldKind::kInt32: return type == kDictLong || type == kDictULong;
    case FieldKind::kFloat: return type == kDictFloat;
    case FieldKind::kAmount:
      return type == kDictDouble || type == kDictAmount || type == kDictCost || type == kDictQuantity;
    case FieldKind::kDate: return type == kDictDate;
    case FieldKind::kNone: return false;
  }
  return false;
}

}  // namespace

// Builds a form table in the order of the bindings. The form works with the vector's storage, so
// the vector must live as long as the form uses it.
std::vector<FieldTableEntry> FieldTableOf(const FieldBindings& bindings) {
  std::vector<FieldTableEntry> table;
  table.reserve(bindings.size() + 1);
  for (const FieldBinding& b : bindings) {
    FieldTableEntry f = FieldMake(b.number, b.row, b.column, b.format, b.help, b.options, b.mode, b.choices);
    f.exitRoutine = b.exitRoutine;
    f.entryRoutine = b.entryRoutine;
    table.push_back(f);
  }
  // The closing entry with number 0, where FieldEntry stops its search.
  table.push_back(FieldTableEntry{});
  return table;
}

// Fills the form from the record through the member offsets. The record must be the type the
// bindings were made for, as nothing here checks the offsets.
void ShowFields(FieldTableEntry* fields, const FieldBindings& bindings, const void* record) {
  const auto* rec = static_cast<const uint8_t*>(record);
  for (const FieldBinding& b : bindings) {
    const uint8_t* at = rec + b.member.offset;
    const auto* text = reinterpret_cast<const char*>(at);
    switch (b.kind) {
      case FieldKind::kNone: break;
      case FieldKind::kText:
      case FieldKind::kCode: PkFieldSet(fields, b.number, FieldTextOf(text, b.member.size).c_str()); break;
      case FieldKind::kChar: {
        // A stored blank is shown as an empty field; CollectFields turns an empty field back into
        // a blank.
        const char c[2] = {text[0] == ' ' ? '\0' : text[0], 0};
        PkFieldSet(fields, b.number, c);
        break;
      }
      case FieldKind::kInt16: ShowWhole(fields, b, MemberValue<int16_t>(at)); break;
      case FieldKind::kInt32: ShowWhole(fields, b, MemberValue<int32_t>(at)); break;
      case FieldKind::kFloat: PkFieldSetNumber(fields, b.number, MemberValue<float>(at)); break;
      case FieldKind::kAmount: PkFieldSetNumber(fields, b.number, MemberValue<double>(at)); break;
      case FieldKind::kDate: PkFieldSetDate(fields, b.number, MemberValue<int32_t>(at)); break;
      case FieldKind::kYesNo: FieldSetYN(fields, b.number, text[0]); break;
      case FieldKind::kOption: {
        const int count = OptionCount(b);
        // A zero byte is kept out of the search, because strchr would find the text's own closing
        // NUL and report a choice past the last code.
        const char* hit = count && text[0] ? std::strchr(b.codes, text[0]) : nullptr;
        // Choice for a value that is not among the codes: the one named by the binding, or else
        // the last. With codes "ABC" and none named, 'X' selects choice 3.
        const int other = b.otherChoice ? b.otherChoice : std::max(count, 1);
        PkChoiceSet(fields, b.number, hit ? int(hit - b.codes) + 1 : other);
        break;
      }
    }
  }
}

// Writes the form's values into the bound members and leaves the rest of the record alone, so a
// caller can start from the record as it was read.
void CollectFields(const FieldTableEntry* fields, const FieldBindings& bindings, void* record) {
  auto* rec = static_cast<uint8_t*>(record);
  for (const FieldBinding& b : bindings) {
    uint8_t* at = rec + b.member.offset;
    auto* text = reinterpret_cast<char*>(at);
    switch (b.kind) {
      case FieldKind::kNone: break;
      case FieldKind::kText: {
        const std::string value = PkFieldText(fields, b.number);
        // Cleared over the full width first, so that a shorter new text leaves no tail of the old
        // one behind.
        std::memset(at, 0, b.member.size);
        std::memcpy(at, value.data(), std::min(value.size(), TextRoom(b)));
        break;
      }
      case FieldKind::kCode:
        std::memset(at, 0, b.member.size);
        CodeKeyForm(text, PkFieldText(fields, b.number), int(TextRoom(b)));
        break;
      case FieldKind::kChar: {
        const std::string value = PkFieldText(fields, b.number);
        text[0] = value.empty() ? ' ' : value[0];
        break;
      }
      case FieldKind::kInt16: PutMember(at, Whole<int16_t>(PkFieldNumber(fields, b.number))); break;
      case FieldKind::kInt32: PutMember(at, Whole<int32_t>(PkFieldNumber(fields, b.number))); break;
      case FieldKind::kFloat: PutMember(at, static_cast<float>(PkFieldNumber(fields, b.number))); break;
      case FieldKind::kAmount: PutMember(at, PkFieldNumber(fields, b.number)); break;
      case FieldKind::kDate: PutMember(at, PkFieldDate(fields, b.number)); break;
      case FieldKind::kYesNo: text[0] = FieldGetYN(fields, b.number); break;
      case FieldKind::kOption: {
        const int choice = PkChoiceGet(fields, b.number);
        // A choice beyond the codes leaves the byte as it was. With codes "AB" and otherChoice 3,
        // a stored 'X' is shown as choice 3 and survives saving unless the user picks another.
        if (choice >= 1 && choice <= OptionCount(b)) text[0] = b.codes[choice - 1];
        break;
      }
    }
  }
}

void CodeKeyForm(char* out, std::string_view code, int width) { CodeFormPut(out, code, width); }

// Compares offset, width and type of each binding with its dictionary entry and returns the number
// of differences; one binding can add up to three. When faults is given, a line is appended for
// each. Returns -1 when the dictionary itself is not available, which is not the same as a result
// of 0.
int FieldBindingsCheck(int fileNumber, const FieldBindings& bindings, std::string* faults) {
  int count = 0;
  auto fault = [&](const FieldBinding& b, const std::string& what) {
    ++count;
    if (faults)
      *faults += "field " + std::to_string(b.number) + " (dictionary " + std::to_string(b.dictField) + "): " + what + "\n";
  };
  for (const FieldBinding& b : bindings) {
    // A binding without a dictionary field has nothing to be compared with.
    if (!b.dictField) continue;
    TagDictRecord rec{};
    const int st = DictEntryOf(fileNumber, b.dictField, &rec);
    if (st == nx::kFileNotFound || st == nx::kFileNotOpen) return -1;
    if (st != 0) {
      fault(b, "no entry (status " + std::to_string(st) + ")");
      // Without an entry the comparisons below would run against an empty record and report false
      // differences.
      continue;
    }
    if (rec.offset != b.member.offset)
      fault(b, "offset " + std::to_string(b.member.offset) + ", dictionary " + std::to_string(rec.offset));
    if (rec.length != b.member.size)
      fault(b, "width " + std::to_string(b.member.size) + ", dictionary " + std::to_string(rec.length));
    if (!KindFits(b.kind, rec.dictType)) fault(b, "dictionary type " + std::to_string(rec.dictType));
  }
  return count;
}

// ---- Screen callbacks ------------------------------------------------------------

int32_t ScreenConfirmLeave(TagForm* form) {
  if (form) {
    FieldTableEntry* entry = FieldEntry(form->fields, 1);
    int width = entry ? PkFormatWidth(entry->format) : 0;
    if (width <= 0) return 1;
    std::string text = PkFieldText(form->fields, 1);
    if (PkTextIsBlank(text.c_str())) return 1;
  }
  int choice = AskYesNo(kMsgLeaveScreen, 5);
  // Only a clear No keeps the user in the screen; Esc or a message that cannot be read counts as
  // leaving.
  return choice == 2 ? 0 : 1;
}

int32_t ScreenLeaveRoutine(TagForm* form) { return ScreenConfirmLeave(form) ? kPkEnd : kPkStay; }

int32_t ScreenRefuse(TagForm*) { return kPkStay; }

// Makes one section's field table the form's active one for as long as this object lives. The old
// table, slot, mode and grid are saved before the body changes them. The form must not be null,
// and slot must be a valid section.
FieldTableSwap::FieldTableSwap(TagForm* form, int slot, int mainFlag, int grid)
    : m_Form(form),
      m_SavedTable(form->fields),
      m_SavedSlot(form->currentSlot),
      m_SavedMode(form->mode),
      m_SavedGrid(form->currentGrid) {
  m_Active = 1;
  form->fields = form->sections[slot].fields;
  form->currentSlot = slot;
  form->mode = mainFlag ? 1 : 2;
  form->currentGrid = static_cast<int16_t>(grid);
}

// Puts the four saved values back, so the form has to outlive this object. Nested swaps on one
// form must end in reverse order, as locals in nested blocks do.
FieldTableSwap::~FieldTableSwap() {
  if (!m_Active || !m_Form) return;
  m_Form->fields = m_SavedTable;
  m_Form->currentSlot = m_SavedSlot;
  m_Form->mode = m_SavedMode;
  m_Form->currentGrid = m_SavedGrid;
  m_Form = nullptr;
}

void FieldTableSwap::Redisplay() {
  if (m_Active && m_Form && m_Form->fields) PkGridRedraw(m_Form->fields);
}

// Checks the typed date as text first and then against the periods, with the three refusals
// switched on. PeriodInfoGet shows the reason for a refusal itself, so the caller only has to keep
// the user in the field.
bool PostingDateFieldCheck(const FieldTableEntry* fields, int field, int32_t* date, PeriodInfo* period) {
  constexpr int kMsgDateInvalid = 13;
  constexpr unsigned kChecks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
  if (!PkDateTextValid(PkFieldText(fields, field).c_str())) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return false;
  }
  const int32_t typed = PkFieldDate(fields, field);
  PeriodInfo info{};
  if (PeriodInfoGet(kChecks, typed, &info) != 0) return false;
  // The outputs are written only after the checks have passed; on a refusal the caller's earlier
  // values stand.
  if (date) *date = typed;
  if (period) *period = info;
  return true;
}
