/*
 * Lists the variables of one group, lets the user change how they print, and hands back the chosen
 * one as a record or as a code in braces. FlyVariablesGetCode asks which group of the current
 * category is wanted, calls FlyVariables and formats the result. FlyVariables runs the list, whose
 * readers add a date sample behind each record they load and whose keys edit the highlighted row
 * and write it to the file at once. The category, the group and the last answer per category are
 * kept in one state shared by all calls, so FlyVariablesSetType has to come before
 * FlyVariablesGetCode.
 */
#include "lookups/flyvariables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"

namespace {

constexpr int kVarFile = kVariableFile;
constexpr int kOutMax = kVarCodeOutSize - 1;  // longest code text handed out, braces and dots included
constexpr int kMinDescriptionWidth = 3;

struct Category {
  int message;
  int groups[6];  // by option; 0: the option lists no group (cancel)
};
// The answer to the message, less one, picks the group. In the first category answer 1 lists group
// 3, answer 2 lists group 1, and any further answer meets a zero and lists nothing.
constexpr Category kCategories[kVarCategories] = {
    {1149, {3, 1}},           {1151, {7, 1}},          {1153, {4, 2, 9, 10, 1}}, {1155, {5, 2, 6, 7, 8, 1}},
    {1157, {4, 1}},           {1441, {11, 2, 12, 3, 1}}, {1831, {13, 14, 2, 1}},
};

// Indexed by group number from 1 to 14; the leading zero only fills the unused place 0.
constexpr int kGroupTitles[] = {0, 485, 488, 486, 487, 489, 490, 491, 492, 493, 494, 554, 555, 730, 731};
constexpr int kGroupCount = 14;

struct DateFormat {
  const char* sample;
  int width;
};
constexpr DateFormat kDateFormats[kVarDateFormats + 1] = {
    {"MM/DD/YY", 8},      {"MM/DD/YY", 8},      {"MM/DD/YYYY", 10}, {"Jan. 01, 1993", 14}, {"DD/MM/YY", 8},
    {"DD/MM/YYYY", 10},   {"01 Jan., 1993", 14}, {"YY/MM/DD", 8},    {"YYYY/MM/DD", 10},    {"1993 Jan., 01", 14},
};

FlyVariablesState g_state{};

bool IsDate(const VarRow& row) { return row.type == 3 || row.type == 12; }

bool TakesNoWords(int type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 12: case 13: case 16: return true;
    default: return false;
  }
}

bool DateFormatKeyGroup(int group) { return group == 1 || group == 4 || group == 5 || group == 9; }

VarRow* RowOf(TagLookUp* lookup) {
  return lookup && lookup->data && lookup->data->record ? static_cast<VarRow*>(lookup->data->record) : nullptr;
}

// The date column shows the sample of a date variable's chosen format.
void DateTextFill(VarRow* row) {
  if (!row) return;
  // The row buffer is used again for each record, so the old sample has to go even when the new
  // row is no date.
  std::memset(row->dateText, 0, sizeof row->dateText);
  if (IsDate(*row) && row->dateFormat != 0)
    PkTextCopy(row->dateText, sizeof row->dateText, FlyVariablesDateSample(row->dateFormat, nullptr));
}

int32_t VarRead(TagLookUp* lookup) {
  int st = LookupReadRecord(lookup);
  if (st == 0) DateTextFill(RowOf(lookup));
  return st;
}

int32_t VarPosition(TagLookUp* lookup) {
  const int32_t op = lookup->data->operation;
  int st = LookupReadPos(lookup);
  // The text is refreshed only after the two goto operations; after any other the row's date text
  // is left alone.
  if (st == 0 && (op == kFdOpGoto1 || op == kFdOpGoto2)) DateTextFill(RowOf(lookup));
  return st;
}

int32_t VarSearch(TagLookUp* lookup) {
  int st = LookupReadSearch(lookup);
  if (st == 0) DateTextFill(RowOf(lookup));
  return st;
}

// The highlighted variable written back and the list told to show it again.
int32_t Rewrite(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  // Only the record's own length is written, which keeps the date sample behind it out of the
  // file.
  int st = NxWrite(nx::kOpUpdate, db->handle, nullptr, db->record, kVarRecordSize);
  if (st != 0) MsgDbError(st, 1, nx::kOpUpdate, kVarFile, 0);
  LookupSendMsg(lookup, kFdMsgRowsChanged);
  return 1;
}

// Nothing highlighted: the row buffer holds no variable of the list, and
// writing it would land on whatever record the file stands on.
VarRow* Highlighted(TagLookUp* lookup) {
  VarRow* row = RowOf(lookup);
  if (!row || !lookup->rowShown) {
    PkBeep();
    return nullptr;
  }
  return row;
}

int32_t JustifyKey(TagLookUp* lookup) {
  VarRow* row = Highlighted(lookup);
  if (!row) return 0;
  // The key steps through L, C, R and N and then starts again at L, with blank and zero counting
  // as N. Any other letter is kept.
  switch (row->justify) {
    case ' ': case 0: case 'N': row->justify = 'L'; break;
    case 'L': row->justify = 'C'; break;
    case 'C': row->justify = 'R'; break;
    case 'R': row->justify = 'N'; break;
    default: break;
  }
  return Rewrite(lookup);
}

int32_t WordsKey(TagLookUp* lookup) {
  VarRow* row = Highlighted(lookup);
  if (!row) return 0;
  if (TakesNoWords(row->type)) {
    // A type that takes no words can only be blank here, so a row that is blank already needs no
    // write.
    if (row->wordsOrFigures == ' ') return 1;
    row->wordsOrFigures = ' ';
    return Rewrite(lookup);
  }
  switch (row->wordsOrFigures) {
    case ' ': case 0: case 'N': row->wordsOrFigures = 'W'; break;
    case 'W': row->wordsOrFigures = 'F'; break;
    case 'F': row->wordsOrFigures = 'N'; break;
    default: break;
  }
  return Rewrite(lookup);
}

int32_t DateFormatKey(TagLookUp* lookup) {
  VarRow* row = Highlighted(lookup);
  if (!row || !IsDate(*row)) return 0;
  // Formats run from 1 to kVarDateFormats and then return to 1. An unset or out-of-range value
  // also becomes 1.
  row->dateFormat = static_cast<int16_t>(row->dateFormat >= 1 && row->dateFormat < kVarDateFormats ? row->dateFormat + 1 : 1);
  int width = 0;
  PkTextCopy(row->dateText, sizeof row->dateText, FlyVariablesDateSample(row->dateFormat, &width));
  // The print width follows the format's table entry, which is not a count of the sample: "Jan.
  // 01, 1993" has 13 characters and a width of 14.
  row->printWidth = static_cast<int16_t>(width);
  return Rewrite(lookup);
}

// The one-field description screen.
struct DescriptionScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[2]{};
  bool taken = false;
  char text[kVarDescriptionMax + 1] = {};
};

int32_t DescriptionTake(TagForm* form) {
  DescriptionScreen* screen = PkController<DescriptionScreen>(form);
  if (!screen) return kPkStay;
  PkFieldGet(screen->fields, 1, screen->text, sizeof screen->text);
  screen->taken = true;
  return kPkEnd;
}

int32_t DescriptionIgnore(TagForm*) { return kPkStay; }

// True with the typed text after F10; false after Esc.
bool DescriptionEdit(const char* current, char* out) {
  DescriptionScreen screen;
  screen.form.controller = &screen;
  FieldTableEntry& f = screen.fields[0];
  f.number = 1;
  f.row = 1;
  f.column = 15;
  std::snprintf(f.format, sizeof f.format, "%%-%ds", kVarDescriptionMax);
  f.help = 1;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  // Once the session has started, every way out has to end it, and after a successful open the
  // window is closed before that.
  if (!PkTemplateLoad(&form, screen.fields, 1)) {
    PkSessionEnd(&form);
    return false;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSVARDESCRIPTION");
  if (PkWindowOpen(&form.window, 10, 19, 12, 75, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return false;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, 0);
  // These keys are bound to a handler that just stays on the form, so that they do nothing here.
  for (int32_t key : {kPkKeyF2, kPkKeyF5, kPkKeyF6, kPkKeyF8}) PkKeyBind(&form.keys, key, &DescriptionIgnore);
  PkKeyBind(&form.keys, kPkKeyF10, &DescriptionTake);
  PkKeyFinish(&form.keys);
  char shown[kVarDescriptionMax + 1] = {};
  PkTextCopy(shown, sizeof shown, current);
  PkFieldSet(screen.fields, 1, shown);
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  if (!screen.taken) return false;
  // Copies the full buffer, so out must hold kVarDescriptionMax + 1 bytes. Leaving with Esc does
  // not touch it.
  std::memcpy(out, screen.text, sizeof screen.text);
  return true;
}

int32_t DescriptionKey(TagLookUp* lookup) {
  VarRow* row = Highlighted(lookup);
  if (!row) return 0;
  char current[kVarDescriptionMax + 1] = {};
  // The stored description may fill its field without a terminator; the extra zero byte here
  // supplies one.
  std::memcpy(current, row->description, kVarDescriptionMax);
  char typed[kVarDescriptionMax + 1] = {};
  if (!DescriptionEdit(current, typed)) return 0;
  std::memset(row->description, 0, sizeof row->description);
  std::memcpy(row->description, typed, std::strlen(typed));
  if (row->widthFollowsDescription) {
    char trimmed[kVarDescriptionMax + 1] = {};
    std::memcpy(trimmed, typed, sizeof trimmed);
    PkTextNormalize(trimmed, kPkTrimTrailing);
    // Trailing blanks do not count and the width never falls below 3: "Ab" gives 3, "Name"
    // followed by blanks gives 4.
    row->printWidth = static_cast<int16_t>(std::max<size_t>(std::strlen(trimmed), kMinDescriptionWidth));
  }
  return Rewrite(lookup);
}

// The date column (the fifth) is the list's own.
const FlyList kVariablesList{
    .file = kVarFile,
    .recordLength = kVarRowSize,
    .columnsFile = kVarFile,
    .columnRows = 8,
    .fields = {1, 14, 7, 4, 10, 5},
    .filterFile = kVarFile,
    .filterRows = 2,
    .filterFields = {2},
    .keyGroups = kKeysLookup | kKeysEdit,
    .keyLines = 315,
    .keys = {FlyDisable(kPkKeyF5), {kPkKeyF7, &JustifyKey}, {kPkKeyF8, &WordsKey}},
    .keyNumber = kVarKeyGroup,
    .readRecord = &VarRead,
    .readSearch = &VarSearch,
    .rowPosition = &VarPosition,
    .dialog = FlyList::kVariables,
};

}  // namespace

const char* FlyVariablesDateSample(int format, int* width) {
  // An unknown format falls back to entry 0, which equals format 1, so the result is never null.
  const DateFormat& f = kDateFormats[format >= 1 && format <= kVarDateFormats ? format : 0];
  if (width) *width = f.width;
  return f.sample;
}

int FlyVariablesSetType(int category) {
  g_state.category = category;
  // Choosing a category sets its remembered answer back to the first option.
  if (category >= 1 && category <= kVarCategories) g_state.choice[category] = 1;
  return 0;
}

int FlyVariablesSetMode(int value) {
  g_state.mode = value;
  return 0;
}

FlyVariablesState FlyVariablesStateGet() { return g_state; }

void FlyVariablesReset() { g_state = FlyVariablesState{}; }

int FlyVariablesGetCode(int top, int left, int rows, int width, char* out) {
  if (!out) return 0;
  out[0] = 0;
  const int category = g_state.category;
  if (category < 1 || category > kVarCategories) return 0;
  const Category& c = kCategories[category - 1];
  int choice = g_state.choice[category] > 0 ? g_state.choice[category] : 1;
  if (MsgAsk(c.message, 1, &choice) != 0) return 0;
  g_state.choice[category] = choice;
  // The group is looked up only after the range test, since the answer indexes a row of six.
  if (choice < 1 || choice > 6 || c.groups[choice - 1] == 0) return 0;

  VarRow row{};
  if (!FlyVariables(c.groups[choice - 1], -1, reinterpret_cast<char*>(&row), top, left, rows, width)) return 0;
  char code[sizeof row.code + 1] = {};
  std::memcpy(code, row.code, sizeof row.code);
  PkTextNormalize(code, kPkTrimBoth);
  const int n = int(std::strlen(code));
  // The limit leaves room for the terminator in a buffer of kVarCodeOutSize bytes, which the
  // caller must provide.
  const int w = std::min<int>(row.printWidth, kOutMax);
  if (n + 2 > w) {
    // Too narrow for its braces: the code whole, still closed, so that the
    // form can read it.
    std::snprintf(out, size_t(n) + 3, "{%s}", code);
    return 1;
  }
  // Dots fill the print width between the braces: code AB with width 6 becomes {AB..}. With width
  // 3 the four characters needed do not fit, so the branch above gives {AB}.
  std::memset(out, '.', size_t(w));
  out[0] = '{';
  out[w - 1] = '}';
  std::memcpy(out + 1, code, size_t(n));
  out[w] = 0;
  return 1;
}

int FlyVariables(int group, int16_t handle, char* record, int top, int left, int rows, int width) {
  FileHandle file;
  // A handle of -1 means the variables file is opened here for this call; a positive handle is
  // borrowed from the caller, and anything else is refused.
  if (handle == -1) {
    const std::string path = FileCompanyFirstPath(kVarFile);
    if (int st = file.OpenPath(path.c_str(), nx::kModeNormal)) {
      MsgDbErrorPath(st, 1, -100, path.c_str(), 0);
      return 0;
    }
  } else {
    if (handle <= 0) return 0;
    file = FileHandle::Borrow(handle);
  }
  const int16_t h = file.get();
  g_state.group = group;

  FlyFrame frame(kVariablesList, h);
  if (!frame.Ok()) return 0;
  // The date column shows the sample the reader puts behind the record.
  TagLookUpField& dateColumn = frame.ColumnRows()[4];
  // The fifth column is cleared of what the data file's definition gave it and pointed at the byte
  // just after the record, where DateTextFill puts the sample.
  dateColumn = TagLookUpField{};
  std::snprintf(dateColumn.heading, sizeof dateColumn.heading, "Date Text");
  std::snprintf(dateColumn.format, sizeof dateColumn.format, "%%14s");
  dateColumn.type = kLookText;
  dateColumn.offset = kVarRecordSize;
  int16_t groupValue = static_cast<int16_t>(group);
  void* values[1] = {&groupValue};
  if (DateFormatKeyGroup(group)) frame.Bind(kPkKeyShiftF4, &DateFormatKey);
  else PkKeyUnbind(&frame.keys, kPkKeyShiftF4);
  if (group >= 1 && group <= kGroupCount) frame.Title(kGroupTitles[group]);
  frame.Bind(kPkKeyF9, &DescriptionKey);

  // Position and key path are noted before the switch to the group key, and the path is restored
  // before the handle is stood on a record again.
  uint32_t position = FlyPositionOf(h);
  int16_t savedPath = 0, savedLock = 0;
  NxGetDefaults(h, &savedPath, &savedLock);
  NxSetDefaults(h, kVarKeyGroup, -1);
  frame.Window(top, left, rows, width);

  const bool chosen = frame.FilterRun(values) != 0;
  const VarRow& row = *reinterpret_cast<const VarRow*>(frame.Row());
  if (chosen) {
    std::memcpy(record, &row, kVarRecordSize);
    position = FlyChosenPosition(h, kVarFile);
  }
  NxSetDefaults(h, savedPath, savedLock);
  FlyStandOn(h, position, frame.Row(), kVarRecordSize);
  return chosen ? 1 : 0;
}
