// The layout editor: the fields a record type offers on the left, the
// layout's fields in order on the right; F8 (or Enter on the left) adds,
// F6 removes, Shift+F9 goes to the other list, F10 saves.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "import/import_layout.h"
#include "import/import_parse.h"
#include "import/import_record.h"
#include "import/picklist.h"
#include "panelkit/files.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"

namespace {

constexpr int kTypeField = 1;
constexpr int kNameField = 2;
constexpr int kAvailableField = 3;
constexpr int kSelectedField = 4;
constexpr int kNameWidth = 20;
// Where the layout's fields are listed below the selected-field choice.
constexpr int kListTop = 7;
constexpr int kListColumn = 32;
constexpr int kListRows = 8;
constexpr int kListWidth = 26;
constexpr int kMsgNoMemory = 1;
// The text of a list without entries; LayoutListShow starts its own choice texts with the same
// \x01 byte.
constexpr const char* kEmptyList = "\x01(Empty)";

// One record type of the editor: choice is its place in the text list, from 1, and code is the
// number compared with the request's type.
struct LayoutType {
  int choice = 0;
  int32_t code = 0;
  char key = 0;
  std::string name;
};

// State of one editor run. It lives on ImportLayoutEdit's stack, and the form's routines reach it
// through form.controller. The entries of the available list point at strings in names, and the
// selected list is filled from those entries, so both lists must be emptied before names is
// cleared.
struct LayoutEditor : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  ImportContext* context = nullptr;
  std::vector<LayoutType> types;
  PickList available, selected;
  std::deque<std::string> names;  // the entries' names; a deque keeps them in place
  std::string path;
  bool isNew = false;

  FieldTableEntry* Table() { return fields.data(); }
};

// Gives the editor behind a form; callers test for null before they use it.
LayoutEditor* Of(TagForm* form) { return PkController<LayoutEditor>(form); }

// Text list 401: a key letter, the name, and after the comma the type code;
// the first entry's comma stands for every entry's.
std::vector<LayoutType> LayoutTypeListBuild() {
  std::vector<LayoutType> out;
  const int n = PkTextListCount(kListLayoutTypes);
  size_t comma = std::string::npos;
  for (int i = 1; i <= n && i <= 7; ++i) {
    char text[128];
    if (PkTextListGet(kListLayoutTypes, i, text, sizeof text) != 0) break;
    const std::string e = text;
    // With "CCustomers,22" the comma is at 10: the key is 'C', the name is the nine characters
    // from 1, and the code is read from 11. Later entries are split at the same position, so their
    // names must be padded to that width.
    if (comma == std::string::npos) comma = e.find(',');
    // An entry must be longer than the comma's position, or the code would be read from beyond its
    // end.
    if (comma == std::string::npos || e.size() <= comma || comma < 1) break;
    LayoutType t;
    t.choice = i;
    t.key = e[0];
    t.code = std::atoi(e.c_str() + comma + 1);
    char name[128];
    PkTextCopy(name, sizeof name, e.substr(1, comma - 1).c_str());
    t.name = PkTextTrim(name);
    out.push_back(t);
  }
  return out;
}

// The layout's fields in order, the part around the chosen one, under the
// list's title line, and how many there are.
void SelectedDraw(LayoutEditor* s, int choice) {
  PickList& l = s->selected;
  l.rows = kListRows;
  // Choices count from 1 and list positions from 0. last is the index of the final entry, -1 for
  // an empty list, so last + 1 is the number of entries.
  if (choice >= 1 && choice <= l.last + 1) PickListGoTo(choice - 1, &l);
  // After the list was emptied or shortened, the old first row can lie past its end.
  if (l.firstVisible > l.last) l.firstVisible = 0;
  auto line = [&](int row, const std::string& text) {
    char cells[kListWidth + 1];
    // Padded and cut to exactly 26 cells, so a shorter text wipes out what the row showed before.
    std::snprintf(cells, sizeof cells, "%-*.*s", kListWidth, kListWidth, text.c_str());
    PkWindowWrite(&s->form.window, row, kListColumn, -1, cells);
  };
  line(kListTop - 1, PickListTitleLine(&l));
  // All eight rows are written, with blanks past the last entry, so that removed fields disappear
  // from the screen.
  for (int r = 0; r < kListRows; ++r) {
    const int i = l.firstVisible + r;
    char text[kListWidth + 8] = "";
    if (i <= l.last) std::snprintf(text, sizeof text, "%2d %s", i + 1, l.entries[i].name ? l.entries[i].name : "");
    line(kListTop + r, text);
  }
  const int count = l.last + 1;
  line(kListTop + kListRows, count == 1 ? "1 field" : std::to_string(count) + " fields");
}

// Rebuilds a choice field from its list. Names lose their padding and are joined by commas; a
// choice outside 1 to the number of entries becomes 1. The selected list is also drawn as numbered
// rows, since its field alone does not show the order.
void LayoutListShow(LayoutEditor* s, int field, const PickList& list, int choice) {
  std::string text = "\x01";
  for (int i = 0; i <= list.last; ++i) {
    char name[kNameWidth + 1];
    PkTextCopy(name, sizeof name, list.entries[i].name ? list.entries[i].name : "");
    PkTextTrim(name);
    text += std::string(i ? "," : "") + name;
  }
  if (list.last < 0) text = kEmptyList;
  if (choice < 1 || choice > list.last + 1) choice = 1;
  PkFieldChoicesSet(s->Table(), field, text.c_str(), choice);
  PkFieldRedisplay(s->Table(), field);
  if (field == kSelectedField) SelectedDraw(s, choice);
}

void ListsEmpty(LayoutEditor* s) {
  PickListClear(&s->available);
  PickListClear(&s->selected);
}

// The available list from the type's offered fields, named by the column
// dictionary; false when a name cannot be read (both lists stay empty).
bool AvailableBuild(LayoutEditor* s) {
  const std::vector<int32_t>& offered = ImportLayoutOffered(s->context->editor.type);
  if (offered.empty()) return false;
  int16_t raw = 0;
  if (DictOpen(&raw) != 0) return false;
  FileHandle dict = FileHandle::Adopt(raw);
  const char* file = kDataFiles[DictLayoutFile(s->context->editor.type)].name;
  std::vector<PickEntry> entries;
  // Earlier entries point into these strings, which is why LayoutEditLoad empties both lists
  // before it calls this.
  s->names.clear();
  for (int32_t number : offered) {
    char name[kNameWidth + 1];
    if (number == -2) {
      // The entry for -2 lands at index 0, so the real fields run from 1 to available.last.
      std::snprintf(name, sizeof name, "%-*s", kNameWidth, "All");
    } else {
      DictFieldDesc d{};
      // Returning here, before PickListOpen, leaves the available list as empty as the caller made
      // it.
      if (DictFieldRead(dict.get(), number, file, &d) != 0) return false;
      char heading[sizeof d.heading + 1] = {};
      // The heading is copied into a buffer one byte longer, so it is terminated even when it
      // fills its whole field.
      std::memcpy(heading, d.heading, sizeof d.heading);
      for (char* p = heading; *p; ++p)
        if (*p == ',') *p = ' ';  // the choice list is comma-separated
      std::snprintf(name, sizeof name, "%-*.*s", kNameWidth, kNameWidth, PkTextTrim(heading));
    }
    s->names.push_back(name);
    entries.push_back({number, s->names.back().c_str()});
  }
  // A default entry closes the array, because the call below is not told how many entries there
  // are.
  entries.push_back({});
  int current = 0;
  s->available.title = " Available Fields ";
  PickListOpen(&s->available, 11, 15, 22, 39, kColorsPickList, &current, true, entries.data(), kPickListMax);
  return true;
}

// The layout file into the selected list. 0, or the message that refuses it
// (the list is then left empty).
int LayoutFileRead(LayoutEditor* s) {
  int handle = -1;
  if (PkFileOpen(s->path.c_str(), kPkFileRead, &handle) != 0) return kMsgLayoutCannotOpen;
  char buffer[kImportLayoutReadMax] = {};
  int32_t got = 0;
  const bool read = PkFileRead(handle, buffer, kImportLayoutReadMax - 1, &got) == 0 && got > 0;
  // -1 is not a message number: the close was already given its own message, and the caller shows
  // only positive results.
  if (!ImportFileClose(handle, kMsgLayoutCannotClose)) return -1;
  if (!read) return kMsgLayoutCannotRead;
  PickList& sel = s->selected;
  PickListClear(&sel);
  const int refused = ImportLayoutScan(s->context->editor.type, buffer, [s, &sel](int32_t number) {
    // available.last equals the number of real fields, as index 0 is "All". Services offer nine,
    // so a tenth number is refused here, before it is looked at for being a duplicate.
    if (sel.last + 1 >= s->available.last) return kMsgLayoutTooManyFields;
    // A -2 in the file takes all offered fields. Returning -1 ends the scan as a success, and the
    // numbers after it are not read.
    if (number == -2) {
      PickListCopyRange(1, s->available.last, &sel, &s->available);
      return -1;
    }
    int at = -1;
    if (PickListFind(number, &at, &sel)) return kMsgLayoutFieldTwice;
    if (!PickListFind(number, &at, &s->available) || at == 0) return kMsgLayoutUnknownField;
    // The insert works from the current entry; pointing it at the last one keeps the order of the
    // file.
    sel.current = sel.last;
    PickListInsert(s->available.entries[at], &sel);
    return 0;
  });
  // A refusal can come after some fields were added, so the partial list is dropped.
  if (refused) PickListClear(&sel);
  return refused;
}

// The layout of the request into the lists; false when the editor is to end.
bool LayoutEditLoad(LayoutEditor* s) {
  if (!ImportLayoutPath(s->context->editor.name, &s->path)) {
    MsgShow(kMsgLayoutNameBlank, 1);
    PkFieldCursor(s->Table(), kNameField);
    return false;
  }
  // PkFileExists gives 0 for a file that is there, so any other result means a new layout.
  s->isNew = PkFileExists(s->path.c_str()) != 0;
  if (s->isNew) {
    int choice = 1;
    // A question that fails counts as a no.
    if (MsgAsk(kMsgLayoutCreateQuestion, 1, &choice, kButtonsYesNo) != 0 || choice != 1) return false;
  }
  ListsEmpty(s);
  // When the names cannot be read the editor still opens, with both lists empty.
  if (!AvailableBuild(s)) {
    ListsEmpty(s);
  } else if (!s->isNew) {
    const int refused = LayoutFileRead(s);
    if (refused > 0) MsgShow(refused, 1);
    // Both kinds of refusal end the editor, so a layout that was not fully understood cannot be
    // saved over.
    if (refused) return false;
  }
  s->selected.title = " Selected Fields ";
  LayoutListShow(s, kAvailableField, s->available, 1);
  LayoutListShow(s, kSelectedField, s->selected, 1);
  return true;
}

int32_t LayoutEditStart(TagForm* form) {
  LayoutEditor* s = Of(form);
  if (!s) return kPkEnd;
  // The first type's name is shown when no entry has the request's code; the request itself is not
  // changed.
  const LayoutType* type = s->types.empty() ? nullptr : &s->types[0];
  for (const LayoutType& t : s->types)
    if (t.code == s->context->editor.type) type = &t;
  PkFieldSet(s->Table(), kTypeField, type ? type->name.c_str() : "");
  char name[kImportPathSize];
  PkTextCopy(name, sizeof name, s->context->editor.name);
  const size_t n = std::strlen(name), e = std::strlen(kImportLayoutExt);
  // Only the displayed name loses its extension: "CUSIMPDF.IPT" shows as "CUSIMPDF" (12 - 4 = 8
  // characters). The path is built from the request's full name.
  if (n >= e && strcasecmp(name + n - e, kImportLayoutExt) == 0) name[n - e] = 0;
  PkFieldSet(s->Table(), kNameField, name);
  PkFieldRedisplay(s->Table(), 0);
  // The lists have to be loaded before the cursor goes to the available field.
  if (!LayoutEditLoad(s)) return kPkEnd;
  PkFieldCursor(s->Table(), kAvailableField);
  return kPkGoOn;
}

// Copies the chosen available field into the selected list. The available list keeps its entry, so
// a second add is caught by the search for duplicates. The result is kPkStay in each case, which
// leaves the cursor where it was.
int32_t LayoutFieldAdd(TagForm* form) {
  LayoutEditor* s = Of(form);
  if (!s || s->available.last < 0) return kPkStay;
  PickListGoTo(PkChoiceGet(s->Table(), kAvailableField) - 1, &s->available);
  const int at = s->available.current;
  if (at < 0) return kPkStay;
  if (s->available.entries[at].field == -2) {
    // Starting at 1 leaves out "All" itself, which must not end up among the layout's numbers.
    PickListCopyRange(1, s->available.last, &s->selected, &s->available);
    LayoutListShow(s, kSelectedField, s->selected, 1);
    return kPkStay;
  }
  if (PickListFind(s->available.entries[at].field, nullptr, &s->selected)) {
    MsgShow(kMsgLayoutAlreadySelected, 1);
    return kPkStay;
  }
  // The new field goes in relative to the entry chosen on the right. An empty list is skipped
  // because its only choice is the "(Empty)" text, not an entry.
  if (s->selected.last >= 0) s->selected.current = PkChoiceGet(s->Table(), kSelectedField) - 1;
  if (!PickListInsert(s->available.entries[at], &s->selected)) return kPkStay;
  LayoutListShow(s, kSelectedField, s->selected, s->selected.current + 1);
  return kPkStay;
}

int32_t LayoutFieldRemove(TagForm* form) {
  LayoutEditor* s = Of(form);
  if (!s) return kPkStay;
  if (s->selected.last < 0) {
    MsgShow(kMsgLayoutNothingSelected, 1);
    return kPkStay;
  }
  // The removal acts on the current entry, so the screen's choice is carried over first.
  s->selected.current = PkChoiceGet(s->Table(), kSelectedField) - 1;
  PickListRemove(&s->selected);
  // If the entry after the removal is out of range, LayoutListShow falls back to the first.
  LayoutListShow(s, kSelectedField, s->selected, s->selected.current + 1);
  return kPkStay;
}

int32_t LayoutListSwitch(TagForm* form) {
  LayoutEditor* s = Of(form);
  if (!s) return kPkStay;
  const bool onAvailable = PkFieldCurrent(form) == kAvailableField;
  // The focus marks are changed before SelectedDraw, which draws the title line from the selected
  // list's state.
  s->available.focus = !onAvailable;
  s->selected.focus = onAvailable;
  SelectedDraw(s, PkChoiceGet(s->Table(), kSelectedField));
  PkFieldCursor(s->Table(), onAvailable ? kSelectedField : kAvailableField);
  // Tells the form that the cursor has already been placed, so the key does not move it again.
  return kPkCursorPlaced;
}

int32_t LayoutEditSave(TagForm* form) {
  LayoutEditor* s = Of(form);
  if (!s) return kPkStay;
  std::vector<int32_t> numbers;
  // Position in the list is position in the import line, so the numbers are taken from top to
  // bottom.
  for (int i = 0; i <= s->selected.last && i < kPickListMax; ++i) numbers.push_back(s->selected.entries[i].field);
  std::vector<int32_t> ended = numbers;
  // The check needs a closing -1, but the file must not contain it, hence the second vector.
  ended.push_back(-1);
  if (!ImportRequiredFieldsCheck(s->context->editor.type, ended.data())) return kPkStay;
  // A failed check or write keeps the editor open with its lists intact, so the user can correct
  // the layout and press F10 again.
  return LayoutFileWrite(s->path.c_str(), s->context->editor.type, numbers) ? kPkEnd : kPkStay;
}

// Enter on the available fields adds the one chosen and stays there.
int32_t AvailableLeave(TagForm* form) {
  if (form->lastKey != kPkKeyEnter) return kPkGoOn;
  LayoutFieldAdd(form);
  return kPkStay;
}

// Moving on from the selected fields goes back to the available ones.
int32_t SelectedLeave(TagForm* form) {
  LayoutEditor* s = Of(form);
  if (!s) return kPkGoOn;
  const int32_t key = form->lastKey;
  // Only Enter, Tab and Down are turned back to the available list; with other keys the form goes
  // on as usual.
  if (key != kPkKeyEnter && key != kPkKeyTab && key != kPkKeyDown) return kPkGoOn;
  PkFieldCursor(s->Table(), kAvailableField);
  return kPkCursorPlaced;
}

}  // namespace

const FieldBindings& LayoutEditFieldTable() {
  // Shared by all runs; ImportLayoutEdit builds its own entries from it, and both lists show
  // "(Empty)" until LayoutEditLoad fills them.
  static const FieldBindings table = {
      FieldUnbound(kTypeField, "%-20s", 465).Display(),
      FieldUnbound(kNameField, "%-8sC", 465).Display(),
      FieldUnbound(kAvailableField, "%-24sm", 1144).Choices(kEmptyList).OnExit(&AvailableLeave),
      FieldUnbound(kSelectedField, "%-24sm", 1144).Choices(kEmptyList).OnExit(&SelectedLeave),
  };
  return table;
}

// Sets up the form, runs it and takes it down. Once the session has started, each way out has to
// end it, and the window is closed only if it was opened. A result of 1 says that the form ran,
// not that a layout was saved.
int ImportLayoutEdit(ImportContext* context) {
  if (!context) return 0;
  LayoutEditor screen;
  screen.context = context;
  screen.fields = FieldTableOf(LayoutEditFieldTable());
  screen.types = LayoutTypeListBuild();
  PickListClear(&screen.available);
  PickListClear(&screen.selected);
  TagForm& form = screen.form;
  // Set before the form runs, because the start routine and the key routines find the editor
  // through it.
  form.controller = &screen;
  form.slots[0] = context;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.Table(), kAvailableField)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 4, 9, 21, 70, kPkFrameDouble, 1, 32, nullptr) != 0) {
    MsgShow(kMsgNoMemory, 1);
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEILytFileSel");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysDelete | kKeysAdd | kKeysSwitchSort | kKeysF10Save, 0);
  ScreenKeyBind(&form.keys, kPkKeyF6, &LayoutFieldRemove);
  ScreenKeyBind(&form.keys, kPkKeyF8, &LayoutFieldAdd);
  ScreenKeyBind(&form.keys, kPkKeyShiftF9, &LayoutListSwitch);
  ScreenKeyBind(&form.keys, kPkKeyF10, &LayoutEditSave);
  PkKeyCaption(&form.keys, kPkKeyF6, "Remove");
  PkKeyCaption(&form.keys, kPkKeyF8, "Add");
  PkKeyCaption(&form.keys, kPkKeyShiftF9, "Switch List");
  PkKeyFinish(&form.keys);
  // The layout is loaded in the start routine, as filling the lists needs the open window and the
  // loaded fields.
  form.startRoutine = &LayoutEditStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 1;
}
