/*
 * Builds the key table a screen works with and supplies routines for its standard keys; it also
 * fills colour tables and moves grid cursors. ScreenKeysInit copies built-in entries into free
 * slots, renames F10 or Esc by flag, appends lines from a message, then binds the standard
 * routines. A screen then adds its own with the ScreenKeyBind functions, which bring in a missing
 * built-in key themselves. The calculator, date and version keys run through three pointers shared
 * by the whole process, so setting one affects tables that are already built.
 */
#include "core/screenkeys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/msgscreens.h"
#include "core/sharedstate.h"
#include "panelkit/boxes.h"
#include "panelkit/messages.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "records/prodtran_record.h"

namespace {

// Template for a PkKeyEntry: AddBuiltIn copies the description into both of the entry's texts. The
// second and third flags are the ones ScreenKeyBindChecked sets from fieldCheck and rowLeave.
struct BuiltInKey {
  int32_t code;
  int32_t menuKey;
  const char* name;
  const char* description;
  uint8_t flags[3];
};

// The literal is split because a hex escape takes every hex digit that follows: "\x18F1" would be
// read as one escape that swallows F1.
constexpr char kShiftF1[] = "\x18" "F1";
constexpr char kShiftF2[] = "\x18" "F2";
constexpr char kShiftF6[] = "\x18" "F6";
constexpr char kShiftF7[] = "\x18" "F7";
constexpr char kShiftF9[] = "\x18" "F9";
constexpr char kShiftF10[] = "\x18" "F10";

// The order matters. ScreenKeysInit adds entries 0 to 7 unconditionally and picks entries 8 to 15
// by flag bits 0 to 7, so bit 2 adds entry 10, "Line Delete". Moving a row changes what a flag
// means.
constexpr BuiltInKey kBuiltIn[16] = {
    {kPkKeyF1, 0, "F1", "Help", {1, 0, 0}},
    {kPkKeyShiftF1, kPkKeyF2, kShiftF1, "Contents and Index", {1, 0, 0}},
    {kPkKeyShiftF2, kPkKeyF2, kShiftF2, "Calculator", {1, 0, 0}},
    {kPkKeyF2, 0, "F2", "Options", {1, 0, 0}},
    {kPkKeyF4, kPkKeyF2, "F4", "Date", {1, 0, 0}},
    {kPkKeyF10, 0, "F10", "OK", {1, 1, 1}},
    {kPkKeyShiftF10, kPkKeyF2, kShiftF10, "Version", {1, 0, 0}},
    {kPkKeyEsc, 0, "ESC", "Close", {1, 0, 0}},
    {kPkKeyF5, 0, "F5", "LookUp", {1, 0, 0}},
    {kPkKeyF6, 0, "F6", "Delete", {1, 1, 1}},
    {kPkKeyShiftF6, kPkKeyF2, kShiftF6, "Line Delete", {1, 1, 1}},
    {kPkKeyShiftF7, kPkKeyF2, kShiftF7, "Insert", {1, 1, 1}},
    {kPkKeyF7, 0, "F7", "Print", {1, 0, 0}},
    {kPkKeyF8, 0, "F8", "Add", {1, 0, 0}},
    {kPkKeyF9, 0, "F9", "Edit", {1, 0, 0}},
    {kPkKeyShiftF9, 0, kShiftF9, "Switch Sort", {1, 0, 0}},
};

// Ten rows of five, one row per colour set; ColorTableInit copies the block whole when its flag is
// 0.
constexpr uint8_t kDefaultColors[kColorTableSize] = {
    7,   15,  15, 14, 15,   //
    71,  79,  79, 14, 79,   //
    23,  31,  78, 14, 31,   //
    112, 113, 78, 14, 112,  //
    63,  63,  78, 14, 10,   //
    112, 113, 78, 14, 112,  //
    79,  79,  78, 14, 79,   //
    14,  14,  14, 14, 14,   //
    7,   7,   7,  7,  7,    //
    0,   0,   0,  0,  0,
};

// A code of 0 marks an entry as free. A full table gives kPkKeyEntries, one past the end, so
// callers must test the result before indexing.
int FirstFree(const PkKeyTable* table) {
  for (int i = 0; i < kPkKeyEntries; ++i)
    if (table->entries[i].code == 0) return i;
  return kPkKeyEntries;
}

// Cut to the field as snprintf cuts; every screen opened builds its key
// table through here, so no format parsing.
void Copy(char* dst, size_t size, const char* src) {
  // With size 0, the size - 1 below would wrap round to a huge length.
  if (size == 0) return;
  // A null source gives an empty string. One byte is kept for the NUL, so "Help" in a 4-byte field
  // becomes "Hel".
  const size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Returns the index used, or -1 when the table is full. It does not look for the key first, so
// adding one twice takes two entries; ScreenKeyBind does that lookup before calling.
int AddBuiltIn(PkKeyTable* table, const BuiltInKey& k) {
  int i = FirstFree(table);
  if (i >= kPkKeyEntries) return -1;
  PkKeyEntry& e = table->entries[i];
  e = PkKeyEntry{};
  e.code = k.code;
  e.menuKey = k.menuKey;
  Copy(e.name, sizeof e.name, k.name);
  Copy(e.text1, sizeof e.text1, k.description);
  Copy(e.text2, sizeof e.text2, k.description);
  // Only F2, the key other entries name as their menuKey, carries this mark; ScreenKeyLineAdd
  // keeps the same rule.
  e.mark = k.code == kPkKeyF2 ? 32 : 0;
  e.code2 = k.code;
  std::memcpy(e.flags, k.flags, 3);
  return i;
}

// Routines of standard keys owned elsewhere; null until set.
PkRoutine g_calculator = nullptr;
PkRoutine g_systemDate = nullptr;
PkRoutine g_about = nullptr;

int32_t KeyEsc(TagForm* form) {
  form->lastKey = kPkKeyEsc;
  return kPkGoOn;
}

// The topic is the help number of the current field. It stays 0 without a form or a matching
// field; the scan ends at the entry numbered 0.
int32_t KeyHelp(TagForm* form) {
  int topic = 0;
  if (form && form->fields) {
    int n = PkFieldCurrent(form);
    for (FieldTableEntry* f = form->fields; f->number; ++f)
      if (f->number == n) topic = f->help;
  }
  HelpShowOnForm(form, topic);
  return kPkStay;
}

int32_t KeyHelpIndex(TagForm*) {
  HelpIndex();
  return kPkStay;
}

// Until a routine has been set, the key only beeps and the form stays.
int32_t Forward(PkRoutine r, TagForm* form) {
  if (r) return r(form);
  PkBeep();
  return kPkStay;
}
// Only these three keys have a replaceable routine; null tells the callers that the key has none.
PkRoutine* RoutineSlot(int32_t key) {
  return key == kPkKeyShiftF2 ? &g_calculator
         : key == kPkKeyF4     ? &g_systemDate
         : key == kPkKeyShiftF10 ? &g_about
                                 : nullptr;
}

// Key tables are bound to these wrappers, not to the pointers' values, so the pointer is read at
// each key press.
int32_t KeyCalculator(TagForm* form) { return Forward(g_calculator, form); }
int32_t KeySystemDate(TagForm* form) { return Forward(g_systemDate, form); }
int32_t KeyAbout(TagForm* form) { return Forward(g_about, form); }

// Key code of a key text: "|X" Alt keys, "F1".."F10", shift mark + "F1"..
int32_t KeyCodeOf(const char* text) {
  if (text[0] == '|') {
    char c = text[1];
    // Neighbouring keys lie 0x100 apart: '3' gives kPkKeyAlt1 + 0x200. '0' has its own constant.
    if (c >= '1' && c <= '9') return PkSignExtend16(kPkKeyAlt1 + (c - '1') * 0x100);
    if (c == '0') return kPkKeyAlt0;
    if (c >= 'A' && c <= 'Z') return PkAltKey(c);
    return 0;
  }
  bool shift = text[0] == kShiftMark;
  const char* p = text + (shift ? 1 : 0);
  if (*p != 'F') return 0;
  char* end = nullptr;
  long n = std::strtol(p + 1, &end, 10);
  // Refuses "F" without digits, trailing characters as in "F5x", and numbers outside 1 to 10.
  if (end == p + 1 || *end != 0 || n < 1 || n > 10) return 0;
  return (shift ? kPkKeyShiftF1 : kPkKeyF1) + static_cast<int32_t>(n - 1) * 0x100;
}

}  // namespace

// Hands back the previous routine so a caller can restore it. Null means either that none was set
// or that the key has no slot; setting null brings back the beep.
PkRoutine ScreenKeyRoutineSet(int32_t key, PkRoutine routine) {
  PkRoutine* slot = RoutineSlot(key);
  if (!slot) return nullptr;
  PkRoutine previous = *slot;
  *slot = routine;
  return previous;
}

PkRoutine ScreenKeyRoutine(int32_t key) {
  PkRoutine* slot = RoutineSlot(key);
  return slot ? *slot : nullptr;
}

// A key the table lacks is first added from kBuiltIn, so a screen can bind F8 without having asked
// for it in its flags. Gives -1 for a null table or when the built-in entry finds no room.
int ScreenKeyBind(PkKeyTable* table, int32_t key, PkRoutine routine) {
  if (!table) return -1;
  if (PkKeyLookup(table, key) < 0)
    for (const BuiltInKey& k : kBuiltIn)
      if (k.code == key && AddBuiltIn(table, k) < 0) return -1;
  return PkKeyBind(table, key, routine);
}

// The bind result doubles as the entry index, so a negative one must return before the flags are
// written. A null caption keeps the present one.
int ScreenKeyBindChecked(PkKeyTable* table, int32_t key, PkRoutine routine, bool fieldCheck, bool rowLeave,
                         const char* caption) {
  const int i = ScreenKeyBind(table, key, routine);
  if (i < 0) return i;
  table->entries[i].flags[1] = fieldCheck ? 1 : 0;
  table->entries[i].flags[2] = rowLeave ? 1 : 0;
  if (caption) PkKeyCaption(table, key, caption);
  return i;
}

// Takes a line of up to six fields: key, text, first flag, menu flag, second flag, third flag.
// "F8,Add,1,0,1,0," gives F8 with both texts "Add", no menu key and flags 1, 1, 0.
int ScreenKeyLineAdd(PkKeyTable* table, const char* line) {
  if (!table || !line) return -1;
  int i = FirstFree(table);
  if (i >= kPkKeyEntries) return -1;
  PkKeyEntry e{};
  const char* p = line;
  for (int field = 0; field < 6; ++field) {
    const char* comma = std::strchr(p, ',');
    // A field counts only if a comma follows it, the last one included: "F8,Add" stores the key
    // but no text.
    if (!comma || comma == p) break;  // no comma left, or an empty field
    char text[48] = {};
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(comma - p), p);
    switch (field) {
      case 0:
        e = PkKeyEntry{};
        e.code = KeyCodeOf(text);
        if (text[0] == '|')
          std::snprintf(e.name, sizeof e.name, "Alt%.8s", text + 1);
        else
          Copy(e.name, sizeof e.name, text);
        e.code2 = e.code;
        if (e.code == kPkKeyF2) e.mark = 32;
        break;
      case 1:
        Copy(e.text1, sizeof e.text1, text);
        Copy(e.text2, sizeof e.text2, text);
        break;
      case 2: e.flags[0] = text[0] == '1'; break;
      case 3: e.menuKey = text[0] == '1' ? kPkKeyF2 : 0; break;
      case 4: e.flags[1] = text[0] == '1'; break;
      case 5: e.flags[2] = text[0] == '1'; break;
    }
    p = comma + 1;
  }
  // The pointer has not moved, so not even a key was read and the table is left alone.
  if (p == line) return -1;
  // An unrecognised key text leaves code 0, so this slot still counts as free and the next add
  // overwrites it.
  table->entries[i] = e;
  return i;
}

// A negative messageNo adds to the entries already there, 0 starts from a cleared table, and a
// positive one also appends that message's lines. Returns 1 for a null table or a message that
// fails to load.
int ScreenKeysInit(PkKeyTable* table, unsigned flags, int messageNo) {
  if (!table) return 1;
  if (messageNo >= 0) PkKeyClear(table);
  for (int k = 0; k < 8; ++k) AddBuiltIn(table, kBuiltIn[k]);
  // Only the first matching flag acts: with Continue and Cancel both set, F10 is renamed and Esc
  // keeps "Close".
  if (flags & kKeysF10Continue) {
    PkKeyCaption(table, kPkKeyF10, "Continue");
    PkKeyMenuText(table, kPkKeyF10, "Continue");
  } else if (flags & kKeysF10Save) {
    PkKeyCaption(table, kPkKeyF10, "Save");
    PkKeyMenuText(table, kPkKeyF10, "Save");
  } else if (flags & kKeysF10Process) {
    PkKeyCaption(table, kPkKeyF10, "Process");
    PkKeyMenuText(table, kPkKeyF10, "Process");
  } else if (flags & kKeysEscCancel) {
    PkKeyCaption(table, kPkKeyEsc, "Cancel");
  }
  for (int bit = 0; bit < 8; ++bit)
    if (flags & (1u << bit)) AddBuiltIn(table, kBuiltIn[8 + bit]);
  if (messageNo > 0) {
    char* lines[kPkMessageMaxLines + 1] = {};
    int count = 0, width = 0;
    // Failure leaves before the bindings below, so the table then has entries without their
    // standard routines.
    if (PkMessageLinesLoad(messageNo, lines, sizeof lines, &count, &width) != 0) return 1;
    for (int i = 0; lines[i]; ++i) ScreenKeyLineAdd(table, lines[i]);
    PkMessageLinesFree(lines);
  }
  // F2 and F10 were added above but get no routine here.
  PkKeyBind(table, kPkKeyEsc, &KeyEsc);
  PkKeyBind(table, kPkKeyF1, &KeyHelp);
  PkKeyBind(table, kPkKeyShiftF1, &KeyHelpIndex);
  PkKeyBind(table, kPkKeyShiftF2, &KeyCalculator);
  PkKeyBind(table, kPkKeyF4, &KeySystemDate);
  PkKeyBind(table, kPkKeyShiftF10, &KeyAbout);
  PkKeyFinish(table);
  return 0;
}

// Flag 0 copies the default colours. Otherwise sets 7 and 8 are uniform, set 9 is zero, and set 2
// differs from the common row only in its second byte, 14 instead of 15.
int ColorTableInit(uint8_t* table, int flag) {
  if (!table) return 0;
  if (flag == 0) {
    std::memcpy(table, kDefaultColors, kColorTableSize);
    return 0;
  }
  const uint8_t common[5] = {10, 15, 15, 112, 10};
  const uint8_t set2[5] = {10, 14, 15, 112, 10};
  for (int s = 0; s < 10; ++s) {
    uint8_t* p = table + s * kColorSetSize;
    if (s == 2) std::memcpy(p, set2, 5);
    else if (s == 7 || s == 8) std::memset(p, 112, 5);
    else if (s == 9) std::memset(p, 0, 5);
    else std::memcpy(p, common, 5);
  }
  return 0;
}

int ColorTableInitMono(uint8_t* table) {
  if (!table) return 0;
  const uint8_t plain[5] = {112, 112, 15, 15, 15};
  for (int s = 0; s < 10; ++s) {
    uint8_t* p = table + s * kColorSetSize;
    if (s <= 6) std::memcpy(p, plain, 5);
    else if (s <= 8) std::memset(p, 112, 5);
    else std::memset(p, 0, 5);
  }
  return 0;
}

// Reads the shared table, so it returns whatever colours were last put there. A kind outside 0 to
// 9, such as -1 or 10, falls back to set 0.
int ScreenColorsGet(uint8_t* set, int kind) {
  if (!set) return 0;
  if (kind < 0 || kind > 9) kind = 0;
  std::memcpy(set, SharedStateGet()->colorTable + kind * kColorSetSize, kColorSetSize);
  return 0;
}

// Saved and current start out equal. A null context or a bad slot changes nothing yet still
// returns 0, and field is stored in one byte.
int GridCursorSet(GridCursorContext* context, int slot, int row, int field) {
  if (!context || slot < 0 || slot >= kGridCursorSlots) return 0;
  GridCursorPos pos{row, static_cast<uint8_t>(field)};
  context->slots[slot].saved = pos;
  context->slots[slot].current = pos;
  return 0;
}

// Returns 0 only when the grid accepted the move; a missing grid, a bad slot or a refused move
// gives kPkStay.
int GridCursorGoto(GridCursorContext* context, int slot, int argument, bool saved) {
  if (!context || !context->grid || slot < 0 || slot >= kGridCursorSlots) return kPkStay;
  const GridCursorPos& pos = saved ? context->slots[slot].saved : context->slots[slot].current;
  return PkGridCursorMove(context->grid, pos.row, pos.field) == 0 ? 0 : kPkStay;
}

// The result is that of the bind alone.
int ScreenKeyBindNamed(PkKeyTable* table, int32_t key, PkRoutine routine, const char* caption, const char* menuText) {
  const int st = ScreenKeyBind(table, key, routine);
  PkKeyCaption(table, key, caption);
  PkKeyMenuText(table, key, menuText);
  return st;
}
