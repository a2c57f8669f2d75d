// Fields of a form: loading a field table, and reading and setting fields by
// table and number.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "form_state.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

using namespace pk;

namespace pk {

namespace {

// Maps the address of a table to the form state and section slot it is loaded in. Being local to
// the function, the map is built at the first call, so code that runs during static initialization
// could use it too.
std::unordered_map<const FieldTableEntry*, TableAt>& Tables() {
  static std::unordered_map<const FieldTableEntry*, TableAt> t;
  return t;
}

// The table asked for last: a screen's routines ask for the same table many
// times running, field after field.
struct LastFound {
  const FieldTableEntry* table = nullptr;
  TableAt at;
} g_last;

// Looks in the map and remembers a hit in g_last. A miss returns an empty TableAt, whose null st
// is what callers test, and leaves g_last as it was.
TableAt FindNew(const FieldTableEntry* table) {
  auto it = Tables().find(table);
  if (it == Tables().end()) return {};
  g_last = {table, it->second};
  return it->second;
}

// The null test keeps a null table from matching g_last after a reset, when g_last.table is null
// as well.
inline TableAt FindAt(const FieldTableEntry* table) {
  return table && table == g_last.table ? g_last.at : FindNew(table);
}

}  // namespace

TableAt TableFind(const FieldTableEntry* table) { return FindAt(table); }

// The map keeps one place per table, so setting a known table moves it. g_last holds a copy of a
// place and is emptied with each change to the map; otherwise FindAt could go on answering with
// the old one.
void TableSet(const FieldTableEntry* table, PkFormState* st, int slot) {
  g_last = {};
  Tables()[table] = {st, slot};
}

void TableErase(const FieldTableEntry* table) {
  g_last = {};
  Tables().erase(table);
}

// Drops the tables of one form state together, so that no later lookup leads to st. It compares
// pointers and does not read through st.
void TablesForget(const PkFormState* st) {
  g_last = {};
  std::erase_if(Tables(), [st](const auto& t) { return t.second.st == st; });
}

// Turns a table and a field number into state, section and index. On false, st and sec may already
// be set while idx is not, so the three results count only after true.
bool Find(const FieldTableEntry* table, int number, PkFormState** st, SectionRt** sec, int* idx) {
  const TableAt at = FindAt(table);
  if (!at.st) return false;
  *st = at.st;
  *sec = &at.st->sec[at.slot];
  // Fields numbered 1 to n need no search: number 3 is index 2, and with three fields number 4
  // fails.
  if ((*sec)->numberedInOrder) {
    if (number < 1 || static_cast<size_t>(number) > (*sec)->fields.size()) return false;
    *idx = number - 1;
    return true;
  }
  // Other numberings are searched in table order: with 10, 20, 30, number 20 gives index 1. A
  // number that occurs twice finds its first field.
  for (size_t i = 0; i < (*sec)->fields.size(); ++i) {
    if ((*sec)->fields[i].entry->number == number) {
      *idx = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// Fills a section from a table that ends at the entry numbered 0. Fields and values are built
// anew, so modes, states, choice keys and values set since the last load are lost. The caller must
// still register the table with TableSet, or Find will not know it.
void LoadFields(SectionRt& s, FieldTableEntry* table) {
  // A screen loads its table again for each document: the pictures it read
  // the last time stand while their texts do.
  std::vector<FieldRt> before;
  if (s.table == table) before.swap(s.fields);
  s.fields.clear();
  s.table = table;
  size_t count = 0;
  for (FieldTableEntry* e = table; e && e->number; ++e) ++count;
  s.fields.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    FieldTableEntry* e = table + i;
    FieldRt& f = s.fields.emplace_back();
    f.entry = e;
    const bool choice = IsChoiceList(e->choices);
    // Cut at kPictureMost as in PkFieldFormatSet, so that both store picFormat in the same form
    // and the comparison below holds.
    const std::string_view format(e->format, strnlen(e->format, kPictureMost));
    // A picture set by PkFieldFormatSet with another text fails this test, so a reload brings back
    // the table's own picture.
    if (i < before.size() && before[i].entry == e && before[i].picChoice == choice && before[i].picFormat == format) {
      f.pic = std::move(before[i].pic);
      f.picFormat = std::move(before[i].picFormat);
    } else {
      f.pic = PictureParse(e->format, choice);
      f.picFormat.assign(format);
    }
    f.picChoice = choice;
    // Split again even when the picture was kept, so a list replaced by PkFieldChoicesSet gives
    // way to the one in the table.
    if (f.pic.kind == Picture::kChoice) f.choices = ChoiceSplit(e->choices);
    f.mode = e->mode;
    f.row = e->row;
    f.col = e->column;
  }
  // Stays true when the numbers are exactly 1 to n in order, which Find relies on. One number out
  // of place, as in 1, 3, 2, turns it off for the whole section.
  s.numberedInOrder = true;
  for (size_t i = 0; i < s.fields.size(); ++i)
    s.numberedInOrder = s.numberedInOrder && s.fields[i].entry->number == static_cast<int>(i) + 1;
  s.values.assign(s.fields.size(), FieldValue{});
  for (size_t i = 0; i < s.fields.size(); ++i) {
    const FieldTableEntry* e = s.fields[i].entry;
    // Choices count from 1, so a field with options starts on the first and one without starts at
    // 0. For other fields, a choices string that is no choice list is the starting text.
    if (s.fields[i].pic.kind == Picture::kChoice)
      s.values[i].choice = s.fields[i].choices.empty() ? 0 : 1;
    else if (e->choices && !IsChoiceList(e->choices))
      s.values[i].text = e->choices;
  }
  s.defined = true;
}

// Text of a field as the screen shows it, width wide.
std::string Shown(const FieldRt& f, const FieldValue& v) {
  const Picture& p = f.pic;
  std::string t;
  switch (p.kind) {
    case Picture::kChoice:
      // A choice of 0 or one past the list shows as blanks.
      t = v.choice >= 1 && v.choice <= static_cast<int>(f.choices.size()) ? f.choices[v.choice - 1] : "";
      break;
    case Picture::kDate:
    case Picture::kMask:
      // The mask is a guide for typing: a field only shown shows nothing
      // when it holds nothing (a grid row without a date is no "  /  /").
      t = !v.text.empty() ? v.text : f.mode == kPkModeDisplay ? std::string() : MaskBlank(p);
      break;
    case Picture::kNumber:
      t = Trim(v.text);
      // Numbers stand at the right: "12.50" in a width of 8 gets three blanks in front.
      if (static_cast<int>(t.size()) < p.width) t = std::string(p.width - t.size(), ' ') + t;
      break;
    default:
      t = p.leftAlign ? v.text : Trim(v.text);
      if (!p.leftAlign && static_cast<int>(t.size()) < p.width) t = std::string(p.width - t.size(), ' ') + t;
      break;
  }
  // A number or date typed past its width shows its end, where the typing stopped.
  if ((p.kind == Picture::kNumber || p.kind == Picture::kDate) && static_cast<int>(t.size()) > p.width)
    t.erase(0, t.size() - p.width);
  // Pads or cuts at the right end. A number or date that was too long has lost its front by now:
  // "1234567" in a width of 5 is "34567".
  t.resize(p.width, ' ');
  return t;
}

// The value without padding. Dates and masks are read from v.text, so an empty one gives an empty
// string and not the blank mask that Shown may draw. A choice goes through Shown and is thus cut
// to the field's width.
std::string ValueText(const FieldRt& f, const FieldValue& v) {
  switch (f.pic.kind) {
    case Picture::kChoice:
      return RTrim(Shown(f, v));
    case Picture::kNumber:
      return Trim(v.text);
    default:
      return RTrim(v.text);
  }
}

}  // namespace pk

// ---- Templates ----------------------------------------------------------------------

int PkTemplateLoad(TagForm* form, FieldTableEntry* table, int firstField) {
  // Loads the table of section 0 and picks the field to start on. Returns 1, or 0 for a null
  // argument or a table without fields.
  if (!form || !table) return 0;
  if (!form->rt) PkSessionStart(form);
  PkFormState* st = form->rt;
  SectionRt& s = st->sec[0];
  // The old table must leave the map, or its address would still lead to this section once the
  // fields are replaced. A reload of the same table is entered again by TableSet below.
  if (s.table) TableErase(s.table);
  LoadFields(s, table);
  if (s.fields.empty()) return 0;
  TableSet(table, st, 0);
  form->sections[0].fields = table;
  form->fields = table;
  form->mode = 1;
  // -1 stands for not found. A firstField of 0 matches no entry, since 0 ends the table, and so
  // asks for the first field whose Input() is true; if there is none, index 0 stands.
  st->firstField = -1;
  for (size_t i = 0; i < s.fields.size(); ++i)
    if (s.fields[i].entry->number == firstField) st->firstField = static_cast<int>(i);
  if (st->firstField < 0) {
    st->firstField = 0;
    for (size_t i = 0; i < s.fields.size(); ++i)
      if (s.fields[i].Input()) {
        st->firstField = static_cast<int>(i);
        break;
      }
  }
  return 1;
}

// ---- Fields ---------------------------------------------------------------------------

static void EditingChanged(PkFormState* st, SectionRt* sec, int idx) {
  // Acts when the changed field is the current one of a running form. Callers store their change
  // before they come here.
  if (st->running && &st->sec[st->curSec] == sec && st->curField == idx && !sec->ctx) {
    LoopEditRestart(st);
  }
}

// Copies the text cut to size - 1 characters: with size 4, "12345" becomes "123". An unknown field
// leaves out empty, and the second Find tells it from a field that merely holds nothing.
int PkFieldGet(const FieldTableEntry* table, int number, char* out, int size) {
  if (!out || size <= 0) return -1;
  std::string t = PkFieldText(table, number);
  std::snprintf(out, size, "%s", t.c_str());
  PkFormState* st;
  SectionRt* sec;
  int idx;
  return Find(table, number, &st, &sec, &idx) ? 0 : -1;
}

// Returns the value, not a text laid over it by PkFieldOverlay. An unknown field gives an empty
// string.
std::string PkFieldText(const FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return {};
  return ValueText(sec->fields[idx], sec->Values()[idx]);
}

// Stores text as the value; null empties the field. The number, date and quantity setters end
// here, so the cutting and choice matching below apply to them too.
int PkFieldSet(FieldTableEntry* table, int number, const char* text) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  FieldRt& f = sec->fields[idx];
  FieldValue& v = sec->Values()[idx];
  std::string_view t = text ? text : "";
  if (f.pic.kind == Picture::kChoice) {
    std::string want = Trim(std::string(t));
    // Text that matches no option leaves 0, no choice, and the call still returns 0. Among equal
    // options the last one wins.
    v.choice = 0;
    for (size_t i = 0; i < f.choices.size(); ++i)
      if (Trim(f.choices[i]) == want) v.choice = static_cast<int>(i) + 1;
  } else {
    // A negative width counts as 0, because converted to size_t it would become a huge length.
    if (static_cast<int>(t.size()) > f.pic.width) t = t.substr(0, static_cast<size_t>(std::max(f.pic.width, 0)));
    // Text in which AnySlot finds nothing is stored empty, so that Shown and ValueText treat the
    // field as holding nothing.
    if ((f.pic.kind == Picture::kDate || f.pic.kind == Picture::kMask) && !AnySlot(f.pic, t)) t = {};
    v.text.assign(t);
  }
  v.overlaid = false;
  EditingChanged(st, sec, idx);
  MarkDirty();
  return 0;
}

// Lays a text over the field, cut to its width, without touching the value. Null takes it away, as
// does the next PkFieldSet.
int PkFieldOverlay(FieldTableEntry* table, int number, const char* text) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  FieldValue& v = sec->Values()[idx];
  v.overlaid = text != nullptr;
  v.overlay = text ? text : "";
  if (static_cast<int>(v.overlay.size()) > sec->fields[idx].pic.width) v.overlay.resize(sec->fields[idx].pic.width);
  MarkDirty();
  return 0;
}

// An unknown field reads as 0.0. A choice is stored as an index, so the text of its option is read
// instead: "12 months" gives 12.
double PkFieldNumber(const FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return 0.0;
  // Read as strtod reads it, past the blanks a field's text may have around it.
  if (sec->fields[idx].pic.kind != Picture::kChoice) return TextToDouble(sec->Values()[idx].text.c_str());
  std::string t = PkFieldText(table, number);
  return t.empty() ? 0.0 : std::strtod(t.c_str(), nullptr);
}

int PkFieldSetNumber(FieldTableEntry* table, int number, double value) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  // Works on a copy, so a field of another kind can be formatted as a number with two decimals
  // while its own picture stays.
  Picture p = sec->fields[idx].pic;
  if (p.kind != Picture::kNumber) {
    p.kind = Picture::kNumber;
    p.decimals = 2;
  }
  return PkFieldSet(table, number, FormatNumber(p, value).c_str());
}

int32_t PkFieldDate(const FieldTableEntry* table, int number) {
  std::string t = PkFieldText(table, number);
  return t.empty() ? 0 : PkDateFromText(t.c_str());
}

int PkFieldSetDate(FieldTableEntry* table, int number, int32_t ymd) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  char buf[16] = {};
  // A ymd of 0 leaves buf empty, which clears the field.
  if (ymd) PkDateText(ymd, buf, sec->fields[idx].pic.longYear);
  return PkFieldSet(table, number, buf);
}

// An unknown field reaches PkQtyParse as empty text, and the result is the parser's.
int PkFieldQuantity(const FieldTableEntry* table, int number, int factor, double* units) {
  std::string t = PkFieldText(table, number);
  return PkQtyParse(t.c_str(), factor, units);
}

int PkFieldSetQuantity(FieldTableEntry* table, int number, double units, int factor) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  char buf[64];
  PkQtyFormat(units, factor, sec->fields[idx].entry->format, buf, sizeof buf);
  return PkFieldSet(table, number, buf);
}

// Options count from 1; 0 means no choice, an unknown field or a field of another kind.
int PkChoiceGet(const FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx) || sec->fields[idx].pic.kind != Picture::kChoice) return 0;
  return sec->Values()[idx].choice;
}

int PkChoiceSet(FieldTableEntry* table, int number, int choice) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx) || sec->fields[idx].pic.kind != Picture::kChoice) return -1;
  if (choice < 1 || choice > static_cast<int>(sec->fields[idx].choices.size())) return -1;
  sec->Values()[idx].choice = choice;
  MarkDirty();
  return 0;
}

int PkFieldChoicesSet(FieldTableEntry* table, int number, const char* choices, int choice) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx) || sec->fields[idx].pic.kind != Picture::kChoice ||
      !IsChoiceList(choices))
    return -1;
  FieldRt& f = sec->fields[idx];
  f.choices = ChoiceSplit(choices);
  const int n = static_cast<int>(f.choices.size());
  // With three options, choice 2 stays 2 while 0 or 5 becomes 1; an empty list gives 0.
  sec->Values()[idx].choice = n == 0 ? 0 : choice >= 1 && choice <= n ? choice : 1;
  EditingChanged(st, sec, idx);
  MarkDirty();
  return 0;
}

int PkFieldChoiceKeys(FieldTableEntry* table, int number, const char* keys) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx) || sec->fields[idx].pic.kind != Picture::kChoice) return -1;
  std::string& hot = sec->fields[idx].choiceKeys;
  hot = keys ? keys : "";
  // The cast is needed because toupper is undefined for negative values, which a plain char may
  // hold.
  for (char& c : hot) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return 0;
}

int PkFieldState(FieldTableEntry* table, int number, int state) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  sec->fields[idx].state = state ? kPkStateProtected : kPkStateOpen;
  MarkDirty();
  return 0;
}

int PkFieldMode(FieldTableEntry* table, int number, int mode) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  // The range is tested before the narrowing to uint8_t, where 256 would turn into 0.
  if (!Find(table, number, &st, &sec, &idx) || mode < 0 || mode > 2) return -1;
  sec->fields[idx].mode = static_cast<uint8_t>(mode);
  MarkDirty();
  return 0;
}

int PkFieldModeOf(const FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  return sec->fields[idx].mode;
}

// Showing a hidden field brings back the table's mode, not one set by PkFieldMode before. A field
// the table itself hides becomes an input field, and one already visible keeps its mode.
int PkFieldShow(FieldTableEntry* table, int number, bool shown) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  FieldRt& f = sec->fields[idx];
  if (!shown) f.mode = kPkModeHidden;
  else if (f.mode == kPkModeHidden) f.mode = f.entry->mode == kPkModeHidden ? kPkModeInput : f.entry->mode;
  MarkDirty();
  return 0;
}

int PkFieldFormatSet(FieldTableEntry* table, int number, const char* picture) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx) || !picture) return -1;
  FieldRt& f = sec->fields[idx];
  // Screens set a column's picture again at every row: the same one, mostly.
  const std::string_view format(picture, strnlen(picture, kPictureMost));
  const bool choice = IsChoiceList(f.entry->choices);
  // The choice flag counts too, since PictureParse depends on it as well as on the text.
  if (format != f.picFormat || choice != f.picChoice) {
    f.pic = PictureParse(picture, choice);
    f.picFormat.assign(format);
    f.picChoice = choice;
  }
  EditingChanged(st, sec, idx);
  MarkDirty();
  return 0;
}

int PkFieldCursor(FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  st->pending = true;
  st->pendSec = sec->slot;
  st->pendField = idx;
  // firstField is an index into section 0, so a request for a grid field must not change it.
  if (!st->running && sec->slot == 0) st->firstField = idx;
  return 0;
}

// Number 0 skips the lookup, so it succeeds even for an unknown table. Other numbers are merely
// checked, as MarkDirty takes no field.
int PkFieldRedisplay(FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (number != 0 && !Find(table, number, &st, &sec, &idx)) return -1;
  MarkDirty();
  return 0;
}

// Returns the field's number, not its index, and 0 when the current index lies outside the
// section's fields.
int PkFieldCurrent(const TagForm* form) {
  if (!form || !form->rt) return 0;
  const PkFormState* st = form->rt;
  const SectionRt& s = st->sec[st->curSec];
  if (st->curField < 0 || st->curField >= static_cast<int>(s.fields.size())) return 0;
  return s.fields[st->curField].entry->number;
}

// A table loaded in another form gives -1, just like an unknown one.
int PkSectionOf(const TagForm* form, const FieldTableEntry* table) {
  const TableAt at = TableFind(table);
  if (!at.st || !form || at.st != form->rt) return -1;
  return at.slot;
}
