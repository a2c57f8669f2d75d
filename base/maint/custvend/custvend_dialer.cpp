/*
 * Lets the user pick one of a customer's or vendor's phone numbers and hands it to an outside dial
 * program. EditDialer builds the choice list and runs the form; DialerStart loads the stored dial
 * options into the fields, and F10 runs DialerDial, which saves changed options, finds the chosen
 * number, turns it into a dial string and starts the program. The screen's fields come from two
 * tables, one bound to the record and one to the options, joined in the order of their field
 * numbers.
 */
#include "maint/custvend/custvend_dialer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/process.h"
#include "panelkit/text.h"
#include "regstash/regstash.h"

namespace {

constexpr char kApplicationName[] = "Vantrel";
constexpr char kNoNumber[] = "\x01(Empty)";
// One numbering runs across both field tables: 1 to 3 belong to the record, 4 to 6 to the dial
// options.
enum DialField { kName = 1, kContact = 2, kNumber = 3, kDialOne = 4, kArea = 5, kPrefix = 6 };
constexpr char kNoYes[] = "\x01No,Yes";

// The record's name and contact beside the number to dial; the number's
// choices are the record's numbers, set when the screen opens.
FieldBindings DialerBindings() {
  using K = FieldKind;
  using R = TagCustVend;
  // As wide as a number field, so the choice fits the window.
  static const std::string numberFormat = "%-" + std::to_string(sizeof(R::address.phone)) + "sm";
  return {
      FieldBind(kName, K::kText, FIELD_AT(R, address.name), "%-40s", 48, 144).Display().Dict(53),
      FieldBind(kContact, K::kText, FIELD_AT(R, address.contact), "%-40s", 442, 144).Display().Dict(54),
      FieldUnbound(kNumber, numberFormat.c_str(), 978, 144).Choices(kNoNumber),
  };
}

FieldBindings DialerPrefsBindings() {
  using K = FieldKind;
  return {
      FieldBind(kDialOne, K::kYesNo, FIELD_AT(TagDialerPrefs, dialOne), "%-10sm", 456, 144).Choices(kNoYes),
      FieldBind(kArea, K::kYesNo, FIELD_AT(TagDialerPrefs, areaCode), "%-10sm", 457, 144).Choices(kNoYes),
      FieldBind(kPrefix, K::kText, FIELD_AT(TagDialerPrefs, prefix), "%3sC", 458, 144),
  };
}

// The record's fields must come first, so that field n sits at index n - 1; EditDialer relies on
// this to reach the number field.
FieldBindings DialerScreenBindings() {
  FieldBindings all = DialerFieldTable();
  all.insert(all.end(), DialerPrefsFieldTable().begin(), DialerPrefsFieldTable().end());
  return all;
}

// prefs holds the options being edited and read the same options as loaded, so that DialerDial can
// tell whether they changed. record belongs to the caller. choices must stay unchanged while the
// form runs, because the number field points into its text.
struct DialerScreen : SubForm {
  DialerScreen() : SubForm(DialerScreenBindings()) {}
  TagDialerPrefs prefs{};
  TagDialerPrefs read{};
  TagCustVend* record = nullptr;
  std::string choices;
};

DialerScreen* Of(TagForm* form) { return PkController<DialerScreen>(form); }

// Strips spaces from both ends, no other white space; a text of spaces becomes empty.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// Tells a real number from an empty template: "(   )    -    " has no digit. The scan stops at
// size as well as at the terminator, so a full member is not overrun.
bool HasDigit(const char* number, size_t size) {
  for (size_t i = 0; i < size && number[i]; ++i)
    if (std::isdigit(static_cast<unsigned char>(number[i]))) return true;
  return false;
}

// The whole record is zeroed, not just the fields, since DialerDial compares the options byte by
// byte.
void NewPrefs(TagDialerPrefs* p) {
  std::memset(p, 0, sizeof *p);
  std::memcpy(p->key, kPrefKeyDialer, sizeof kPrefKeyDialer);
  p->dialOne = 'N';
  p->areaCode = 'N';
}

// Reads "0dialer", creating it the first time: 0, or the failure shown.
int PrefsRead(TagDialerPrefs* p) {
  FileHandle file;
  if (int st = file.Open(kFileGnrl, nx::kModeNormal)) {
    MsgDbError(st, 1, -100, kFileGnrl, 0);
    return st;
  }
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, kPrefKeyDialer, sizeof kPrefKeyDialer);
  int16_t st = NxRead(nx::kOpGetEqual, file.get(), key, p, sizeof *p);
  if (st == nx::kKeyNotFound) {
    NewPrefs(p);
    st = NxWrite(nx::kOpInsert, file.get(), nullptr, p, sizeof *p);
    if (st != 0) MsgDbError(st, 1, nx::kOpInsert, kFileGnrl, 0);
    return st;
  }
  // A length mismatch still counts as a successful read; PrefsSave treats that status the same
  // way.
  if (st == nx::kDataBufferLength) st = 0;
  if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
  return st;
}

// Reads the record first to decide between update and insert, so the options are also stored if
// their record has gone since the screen opened.
void PrefsSave(const TagDialerPrefs& p) {
  FileHandle file;
  if (int st = file.Open(kFileGnrl, nx::kModeNormal)) {
    MsgDbError(st, 1, -100, kFileGnrl, 0);
    return;
  }
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, kPrefKeyDialer, sizeof kPrefKeyDialer);
  TagDialerPrefs old{};
  int16_t st = NxRead(nx::kOpGetEqual, file.get(), key, &old, sizeof old);
  int16_t op = nx::kOpUpdate;
  if (st == nx::kKeyNotFound) {
    op = nx::kOpInsert;
  } else if (st != 0 && st != nx::kDataBufferLength) {
    MsgDbError(st, 1, nx::kOpGetEqual, kFileGnrl, 0);
    return;
  }
  // p is const, so the write is given a copy of its own.
  TagDialerPrefs copy = p;
  st = NxWrite(op, file.get(), nullptr, &copy, sizeof copy);
  if (st != 0) MsgDbError(st, 1, nx::kOpInsert, kFileGnrl, 0);
}

int32_t DialerStart(TagForm* form) {
  DialerScreen* s = Of(form);
  if (!s) return kPkEnd;
  const TagCustVend& r = *s->record;
  // With no options to show, the screen closes at once; the failure has already been reported.
  if (PrefsRead(&s->prefs) != 0) return kPkEnd;
  // The snapshot is taken before the fields are filled, so later edits show up as a difference.
  s->read = s->prefs;
  ShowFields(s->Fields(), DialerFieldTable(), &r);
  ShowFields(s->Fields(), DialerPrefsFieldTable(), &s->prefs);
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

// Options are saved before the number is looked at, so a change is kept even when there is nothing
// to dial.
int32_t DialerDial(TagForm* form) {
  DialerScreen* s = Of(form);
  if (!s) return kPkEnd;
  TagDialerPrefs& p = s->prefs;
  CollectFields(s->Fields(), DialerPrefsFieldTable(), &p);
  if (std::memcmp(&p, &s->read, sizeof p) != 0) PrefsSave(p);

  // Item n of the choice list, n the field's choice.
  std::string number;
  if (!s->choices.empty()) {
    // Drops the leading byte 1. With "(212) 555-0100,(212) 555-0199" and n = 2, the comma is at
    // 14, start becomes 15 and the second number is taken. A choice past the last item leaves
    // number empty.
    std::string list = s->choices.substr(1);
    int n = PkChoiceGet(s->Fields(), kNumber);
    size_t start = 0;
    for (int i = 1; i < n && start != std::string::npos; ++i) {
      start = list.find(',', start);
      if (start != std::string::npos) ++start;
    }
    if (start != std::string::npos) number = Trim(list.substr(start, list.find(',', start) - start).substr(0, 16));
  }
  // The prefix alone dials nothing useful.
  if (number.empty()) {
    MsgShow(kMsgDialNoNumber, 1);
    return kPkEnd;
  }
  const std::string dial = DialString(p.prefix, number.c_str(), p.dialOne == 'Y', p.areaCode == 'Y');
  PkWindowBlock window{};
  ScreenColorsGet(window.colors, kColorsEntry);
  if (PkWindowOpen(&window, 17, 19, 22, 66, kPkFrameDouble, 1, 32, nullptr) != 0) return kPkEnd;
  // The window is written before the call and closed after it, so it stays up while the program is
  // being run.
  PkWindowWrite(&window, 2, 3, window.colors[0], ("Dialing " + dial).c_str());
  if (DialerCall(dial, FieldTextOf(s->record->address.name, sizeof s->record->address.name)) != 0) MsgShow(kMsgDialNoProgram, 1);
  PkWindowClose(&window);
  return kPkEnd;
}

}  // namespace

const FieldBindings& DialerFieldTable() {
  static const FieldBindings table = DialerBindings();
  return table;
}

const FieldBindings& DialerPrefsFieldTable() {
  static const FieldBindings table = DialerPrefsBindings();
  return table;
}

std::string DialerChoices(const TagCustVend& record) {
  std::string list;
  // Numbers without digits are left out, so a choice counts list items, not members: with an empty
  // second phone, the fax is item 2.
  for (const char* n : {record.address.phone, record.address.phone2, record.address.fax}) {
    if (!HasDigit(n, sizeof record.address.phone)) continue;
    if (!list.empty()) list += ',';
    list += Trim(std::string(n, strnlen(n, sizeof record.address.phone)));
  }
  return list.empty() ? list : "\x01" + list;
}

// With prefix "9,", dialOne and areaCode, "(212) 555-0100" gives "9,12125550100"; without areaCode
// it gives "9,15550100". The prefix is trimmed but otherwise kept, while the number is reduced to
// its digits.
std::string DialString(const char* prefix, const char* number, bool dialOne, bool areaCode) {
  std::string dial = Trim(prefix ? prefix : "");
  std::string n = number ? number : "";
  if (!areaCode) {
    // The area code is whatever ends at the first ')'. A number without a bracket is dialled
    // whole.
    const size_t close = n.find(')');
    if (close != std::string::npos) n = n.substr(close + 1);
  }
  if (dialOne) dial += '1';
  for (char c : n)
    if (std::isdigit(static_cast<unsigned char>(c))) dial += c;
  return dial;
}

int DialerCall(const std::string& dial, const std::string& party) {
  char program[kRsTextMax + 1] = {};
  RsValueGet(kDialerSettingsKey, kDialerSettingsName, nullptr, program, sizeof program);
  const std::string path = Trim(program);
  if (path.empty()) return -1;
  const PkRunResult r = PkProgramRun({path, dial, party, kApplicationName});
  return r.started && r.exitCode == 0 ? 0 : 1;
}

int EditDialer(TagCustVend* record) {
  if (!record) return 0;
  DialerScreen screen;
  screen.record = record;
  screen.choices = DialerChoices(*record);
  // With no numbers the field keeps its "(Empty)" choice, and DialerDial sees the empty list and
  // refuses. The pointer must be set before the form is opened and run.
  if (!screen.choices.empty()) screen.Fields()[kNumber - 1].choices = screen.choices.c_str();
  if (!screen.Open(kNumber, kColorsSubEntry, 5, 6, 14, 72, "RSEditDialer")) return 0;
  TagForm& form = screen.form;
  ScreenKeysInit(&form.keys, 35, 0);
  PkKeyBind(&form.keys, kPkKeyF10, &DialerDial);
  for (int32_t key : {kPkKeyF5, kPkKeyF6, kPkKeyF8}) PkKeyUnbind(&form.keys, key);
  PkKeyFinish(&form.keys);
  form.startRoutine = &DialerStart;
  screen.RunAndClose();
  return 0;
}
