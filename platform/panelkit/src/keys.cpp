// Key names and key tables.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "internal.h"

#include "panelkit/boxes.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"

namespace {

// Scan codes of the letters A..Z on the PC keyboard.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

struct Named {
  std::string_view name;
  int32_t code;
};
// The order matters: PkKeyName gives the first name that has the code, so kPkKeyEsc reads back as
// "Esc". The aliases further down, such as "Escape", are understood by KeyFromName but not given
// out.
constexpr Named kNames[] = {
    {"Enter", kPkKeyEnter},     {"Esc", kPkKeyEsc},         {"Tab", kPkKeyTab},
    {"Shift+Tab", kPkKeyShiftTab}, {"Backspace", kPkKeyBackspace}, {"Space", kPkKeySpace},
    {"Home", kPkKeyHome},       {"End", kPkKeyEnd},         {"Up", kPkKeyUp},
    {"Down", kPkKeyDown},       {"Left", kPkKeyLeft},       {"Right", kPkKeyRight},
    {"PgUp", kPkKeyPgUp},       {"PgDn", kPkKeyPgDn},       {"Ins", kPkKeyIns},
    {"Del", kPkKeyDel},         {"Ctrl+Home", kPkKeyCtrlHome}, {"Ctrl+End", kPkKeyCtrlEnd},
    {"Escape", kPkKeyEsc},      {"Return", kPkKeyEnter},    {"PageUp", kPkKeyPgUp},
    {"PageDown", kPkKeyPgDn},   {"Insert", kPkKeyIns},      {"Delete", kPkKeyDel},
    {"BS", kPkKeyBackspace},    {"BTab", kPkKeyShiftTab},
    {"Shift+Up", kPkKeyShiftUp}, {"Shift+Down", kPkKeyShiftDown}, {"Shift+Left", kPkKeyShiftLeft},
    {"Shift+Right", kPkKeyShiftRight}, {"Alt+Backspace", kPkKeyAltBackspace},
};

// Case-insensitive, ASCII only: key names are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

// 1..10 for "F1".."F10", else 0.
int FNumber(std::string_view s) {
  if (s.size() < 2 || Lower(s[0]) != 'f') return 0;
  int n = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    // The cap at 100 keeps a long run of digits from overflowing while leaving it out of range:
    // "F1000000" ends at 100 and gives 0.
    n = std::min(n * 10 + (s[i] - '0'), 100);
  }
  return n >= 1 && n <= 10 ? n : 0;
}

}  // namespace

// An Alt key has its scan code in the high byte and 0 in the low one: 'a' gives 0x1E00 and '1'
// gives 0x7800. '9' reaches 0x8000, beyond a signed 16-bit value, which is why the digits go
// through PkSignExtend16.
int32_t PkAltKey(char c) {
  unsigned char u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  if (u >= 'A' && u <= 'Z') return kLetterScan[u - 'A'] << 8;
  if (u >= '1' && u <= '9') return PkSignExtend16((0x78 + (u - '1')) << 8);
  if (u == '0') return kPkKeyAlt0;
  return 0;
}

char PkAltChar(int32_t code) {
  // Undoes the sign extension: -32768 becomes 0x8000, whose scan code 0x80 is '9'. A code with
  // anything in its low byte is no Alt key.
  if (code < 0) code += 0x10000;
  if (code & 0xFF) return 0;
  int scan = code >> 8;
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == scan) return static_cast<char>('A' + i);
  if (scan >= 0x78 && scan <= 0x80) return static_cast<char>('1' + scan - 0x78);
  if (scan == 0x81) return '0';
  return 0;
}

std::string PkKeyName(int32_t code) {
  if (code == kPkKeyNone) return "(none)";
  for (const Named& n : kNames)
    if (n.code == code) return std::string(n.name);
  // The function keys lie 0x100 apart, so the difference shifted right by 8 is 0 for F1 and 9 for
  // F10. The low byte is tested because codes between two function keys fall in the range too.
  if (code >= kPkKeyF1 && code <= kPkKeyF10 && !(code & 0xFF))
    return "F" + std::to_string(((code - kPkKeyF1) >> 8) + 1);
  if (code >= kPkKeyShiftF1 && code <= kPkKeyShiftF10 && !(code & 0xFF))
    return "Shift+F" + std::to_string(((code - kPkKeyShiftF1) >> 8) + 1);
  if (char c = PkAltChar(code)) return std::string("Alt+") + c;
  // The quoted form is for display; KeyFromName does not read it back.
  if (code > 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  char buf[16];
  // The mask drops the sign-extended upper half, so a negative code prints as four digits, which
  // KeyFromName turns into the same code again.
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(code) & 0xFFFFu);
  return buf;
}

int32_t pk::KeyFromName(std::string_view name) {
  for (const Named& n : kNames)
    if (SameText(name, n.name)) return n.code;
  if (int n = FNumber(name)) return kPkKeyF1 + ((n - 1) << 8);
  if (StartsWith(name, "Shift+"))
    if (int n = FNumber(name.substr(6))) return kPkKeyShiftF1 + ((n - 1) << 8);
  // Exactly one character may follow "Alt+"; the longer "Alt+Backspace" has already been found in
  // kNames.
  if (StartsWith(name, "Alt+") && name.size() == 5) return PkAltKey(name[4]);
  if (StartsWith(name, "0x") && name.size() > 2) {
    int32_t v = 0;
    for (char c : name.substr(2)) {
      const char l = Lower(c);
      if (l >= '0' && l <= '9') v = v * 16 + (l - '0');
      else if (l >= 'a' && l <= 'f') v = v * 16 + (l - 'a' + 10);
      else return 0;
      // Tested after each digit, so v cannot overflow however long the text is: "0x12345" is
      // refused at its fifth digit.
      if (v > 0xFFFF) return 0;
    }
    if (v > 0) return PkSignExtend16(v);
  }
  return 0;
}

int32_t PkKeyFromName(const std::string& name) { return pk::KeyFromName(name); }

// ---- Key tables ---------------------------------------------------------------

int PkKeyLookup(const PkKeyTable* table, int32_t key) {
  // Key 0 is refused because it would match any entry whose code2 is 0.
  if (!table || !key) return -1;
  // A second key runs the entry it was given with, unless some entry has it
  // as its own key. One pass: most keys read are typed characters, in no entry.
  const PkKeyEntry* const first = table->entries;
  const PkKeyEntry* const end = first + kPkKeyEntries;
  const PkKeyEntry* second = nullptr;
  // Entries are packed from the front, and the first one with code 0 ends the table.
  for (const PkKeyEntry* e = first; e != end && e->code; ++e) {
    if (e->code == key) return static_cast<int>(e - first);
    if (e->code2 == key && !second) second = e;
  }
  return second ? static_cast<int>(second - first) : -1;
}

// As the entries are packed, the index found is also the number in use; -1 means the table is
// full.
static int FreeEntry(const PkKeyTable* table) {
  for (int i = 0; i < kPkKeyEntries; ++i)
    if (!table->entries[i].code) return i;
  return -1;
}

// The key is not checked for duplicates. PkKeyLookup returns the earliest entry with a given code,
// so a second one is stored but not reached by its key.
int PkKeyAdd(PkKeyTable* table, const PkKeyEntry& entry) {
  if (!table || !entry.code) return -1;
  int i = FreeEntry(table);
  if (i < 0) return -1;
  table->entries[i] = entry;
  return i;
}

int PkKeyInsertAt(PkKeyTable* table, int index, int32_t key, const char* label, const char* caption,
                  const char* hint, int32_t key2) {
  if (!table || !key || index < 0) return -1;
  const int used = FreeEntry(table);
  if (used < 0) return -1;
  // An index past the end is lowered to the first free entry, since a gap would end every lookup
  // there.
  if (index > used) index = used;
  // Moves from the back so that nothing is overwritten before it is copied: with 3 entries and
  // index 1, entry 2 goes to 3, then 1 to 2.
  for (int i = used; i > index; --i) table->entries[i] = table->entries[i - 1];
  PkKeyEntry& e = table->entries[index];
  e = PkKeyEntry{};
  e.code = key;
  e.code2 = key2 ? key2 : key;
  std::snprintf(e.name, sizeof e.name, "%s", label ? label : PkKeyName(key).c_str());
  std::snprintf(e.text1, sizeof e.text1, "%s", caption ? caption : "");
  std::snprintf(e.text2, sizeof e.text2, "%s", hint ? hint : "");
  e.flags[0] = 1;
  return index;
}

// Works by position, so it also reaches an entry that PkKeyLookup would pass over for an earlier
// one with the same key.
int PkKeyEntryEnable(PkKeyTable* table, int index, bool enabled) {
  if (!table || index < 0 || index >= kPkKeyEntries || !table->entries[index].code) return -1;
  table->entries[index].disabled = enabled ? 0 : 1;
  return 0;
}

int PkKeyOption(PkKeyTable* table, int32_t key, int option, bool on) {
  const int i = PkKeyLookup(table, key);
  if (i < 0 || option < 0 || option > 2) return -1;
  table->entries[i].flags[option] = on ? 1 : 0;
  return 0;
}

int PkKeyBind(PkKeyTable* table, int32_t key, PkRoutine routine) {
  if (!table || !key) return -1;
  // The key may match as an entry's second key; the routine is then replaced for that entry's own
  // key as well.
  int i = PkKeyLookup(table, key);
  if (i < 0) {
    PkKeyEntry e{};
    e.code = key;
    e.code2 = key;
    std::snprintf(e.name, sizeof e.name, "%s", PkKeyName(key).c_str());
    // An entry made by binding alone has this flag at 0, where PkKeyInsertAt sets it to 1.
    e.flags[0] = 0;
    i = PkKeyAdd(table, e);
    if (i < 0) return -1;
  }
  table->entries[i].routine = routine;
  return i;
}

int PkKeyUnbind(PkKeyTable* table, int32_t key) {
  int i = PkKeyLookup(table, key);
  if (i < 0) return -1;
  // Closes the gap, as lookups stop at an empty entry. Entries behind the removed one move down,
  // so an index kept for them is then one too high. Clearing the last entry gives a full table a
  // free place again.
  for (int j = i; j + 1 < kPkKeyEntries; ++j) table->entries[j] = table->entries[j + 1];
  table->entries[kPkKeyEntries - 1] = PkKeyEntry{};
  return 0;
}

int PkKeyEnable(PkKeyTable* table, int32_t key, bool enabled) {
  int i = PkKeyLookup(table, key);
  if (i < 0) return -1;
  // The entry keeps its place and its routine. Given a second key, this switches the whole entry,
  // its own key included.
  table->entries[i].disabled = enabled ? 0 : 1;
  return 0;
}

int PkKeyCaption(PkKeyTable* table, int32_t key, const char* text) {
  int i = PkKeyLookup(table, key);
  if (i < 0) return -1;
  // Text longer than the field is cut, and null empties it.
  std::snprintf(table->entries[i].text1, sizeof table->entries[i].text1, "%s", text ? text : "");
  return 0;
}

int PkKeyMenuText(PkKeyTable* table, int32_t key, const char* text) {
  int i = PkKeyLookup(table, key);
  if (i < 0) return -1;
  std::snprintf(table->entries[i].text2, sizeof table->entries[i].text2, "%s", text ? text : "");
  return 0;
}

void PkKeyClear(PkKeyTable* table) {
  if (table) *table = PkKeyTable{};
}

int PkKeyFinish(PkKeyTable* table) {
  if (!table) return -1;
  table->finished = 1;
  return 0;
}

// Returns the code of the key chosen, or 0 for none; running its routine is left to the caller.
// items and codes grow together, so a menu position leads straight to its key.
int32_t PkOptionsMenu(const PkKeyTable* table) {
  if (!table) return 0;
  std::vector<std::string> items;
  std::vector<int32_t> codes;
  for (const PkKeyEntry& e : table->entries) {
    if (!e.code) break;
    if (e.code == kPkMenuKey || e.disabled) continue;
    // The lookup cannot give -1 here, since e itself has this code and lies before the end.
    if (&e != &table->entries[PkKeyLookup(table, e.code)]) continue;  // a later entry of a key never runs
    // F2 keys by their menu text, key-bar keys by their caption.
    const char* text = e.menuKey == kPkMenuKey && e.text2[0] ? e.text2 : e.text1[0] ? e.text1 : e.text2;
    char line[64];
    std::snprintf(line, sizeof line, "%-10s%s", e.name, text);
    items.push_back(line);
    codes.push_back(e.code);
  }
  if (items.empty()) {
    PkBeep();
    return 0;
  }
  int choice = PkMenu(" Options ", items, 1);
  // PkMenu counts from 1: choice 1 is codes[0].
  return choice > 0 ? codes[choice - 1] : 0;
}
