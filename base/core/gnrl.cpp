#include "core/gnrl.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/memory.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr int kVoidTextOffset = 38;

constexpr int kMsgOutOfMemory = 1;
constexpr int kMsgFolderBlank = 23;
constexpr int kMsgFolderMissing = 351;
constexpr int kMsgMemoryQuery = 525;
constexpr int kMsgLeaveScreen = 1053;
constexpr int kSetupStepMessages[kSetupSteps] = {1289, 1291, 1293, 1295, 1297, 1299, 1287};

MenuEnableRoutine g_menuEnable = nullptr;
char g_monthAbbr[4];

// The button chosen (1 Yes, 2 No, 0 after Esc or when the message cannot be read).
int AskYesNo(int number, int screenArg1 = 0) {
  int choice = 1;
  if (MsgAsk(number, kMsgOwnHelp, &choice, kButtonsYesNo, nullptr, 0, 0, 0, screenArg1, nullptr) != 0) return 0;
  return choice;
}

// ZORGNRL on the caller's handle, or opened here when the handle is 0: 0, or
// the open status (reported unless the file is missing).
int GnrlUse(FileHandle* file, int16_t handle) {
  return file->Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAllButMissing);
}

bool LineBlank(const char* line) {
  char text[kAddressLineSize];
  std::memcpy(text, line, kAddressLineSize - 1);
  text[kAddressLineSize - 1] = 0;
  return PkTextIsBlank(text);
}

char* Line(void* address, int index) { return static_cast<char*>(address) + index * kAddressLineSize; }

// The logo picture lives in the company's images folder whatever folder the
// record names.
void LogoRebase(CompanyRec* record) {
  char* logo = record->logoFile;
  char path[sizeof record->logoFile + 1];
  std::memcpy(path, logo, sizeof record->logoFile);
  path[sizeof record->logoFile] = 0;
  PkTextNormalize(path, kPkTrimBoth);
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  if (!*name) return;
  std::string rebased = ImagesPath();
  if (!rebased.empty() && rebased.back() != '/') rebased += '/';
  rebased += name;
  if (rebased.size() >= sizeof record->logoFile) return;  // would be cut: keep it
  std::memset(logo, 0, sizeof record->logoFile);
  std::memcpy(logo, rebased.data(), rebased.size());
}

// ---- Form fields ----

FieldTableEntry* FieldEntry(FieldTableEntry* table, int number) {
  if (!table) return nullptr;
  for (FieldTableEntry* e = table; e->number; ++e)
    if (e->number == number) return e;
  return nullptr;
}

// Row and column of a field inside the form's window: the table's own, or the
// screen layout's when the table leaves it to the layout.
bool FieldPlace(const TagForm* form, const FieldTableEntry* entry, int* row, int* column) {
  *row = entry->row;
  *column = entry->column;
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
  if (number == 0) number = PkFieldCurrent(form);
  FieldTableEntry* entry = FieldEntry(form->fields, number);
  if (!entry) return false;
  if (form->window.id == 0) return true;
  PkFieldOverlay(form->fields, number, overlay ? text.c_str() : nullptr);
  int row, column;
  if (!FieldPlace(form, entry, &row, &column)) return true;
  std::string shown = text;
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

bool MarkerIsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }

// The marker of a two-state field: the first character of its first choice.
char FieldMarker(const FieldTableEntry* table, int number) {
  const FieldTableEntry* e = FieldEntry(const_cast<FieldTableEntry*>(table), number);
  if (!e || !e->choices || !e->choices[0] || static_cast<unsigned char>(e->choices[0]) >= 32) return 'Y';
  return e->choices[1];
}

std::vector<int> CodeList(va_list args) {
  std::vector<int> codes;
  for (int c = va_arg(args, int); c != 0; c = va_arg(args, int)) codes.push_back(c);
  return codes;
}

}  // namespace

// ---- Preference records ----------------------------------------------------

int GnrlRecordGet(int lockBias, int16_t handle, int16_t length, const char* key, void* buffer) {
  if (!key || !buffer || length <= 0) return nx::kInvalidOperation;
  int result = PrefRecordRead(handle, key, buffer, length, {.lockBias = static_cast<int16_t>(lockBias)});
  if (result == 0 && std::strncmp(key, kPrefKeyCompany, kPrefKeySize - 1) == 0 &&
      length >= static_cast<int16_t>(sizeof(CompanyRec))) {
    CompanyRec company;
    std::memcpy(&company, buffer, sizeof company);
    LogoRebase(&company);
    std::memcpy(buffer, &company, sizeof company);
  }
  return result;
}

int GnrlRecordRead(int16_t length, const char* key, void* buffer) {
  if (!key || !buffer || length <= 0) return nx::kInvalidOperation;
  std::string path = SharedStateGet()->companyFolder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += FileName(kFileGnrl);
  FileHandle file;
  if (int st = file.OpenPath(path.c_str())) return st;
  return PrefRecordRead(file.get(), key, buffer, length, {.report = false});
}

int TransInfoExtRead(int16_t handle, void* buffer) {
  TransInfoExtPref record{};
  FileHandle file;
  int result = GnrlUse(&file, handle);
  if (result == 0) {
    int st = PrefRead(file.get(), &record, {.reportMissingRecord = false});
    if (st == nx::kKeyNotFound) {
      std::memcpy(record.key, kPrefKeyTransInfoExt, sizeof record.key);
      for (uint16_t& copies : record.copies) copies = 1;
      st = NxWrite(nx::kOpInsert, file.get(), nullptr, &record, sizeof record);
      if (st) {
        MsgDbError(st, 1, nx::kOpInsert, kFileGnrl, 0);
        result = st;
      }
    } else if (st) {
      result = st;
    }
  }
  if (buffer) std::memcpy(buffer, &record, sizeof record);
  return result;
}

// ---- Folders, memory, amounts, texts ------------------------------------------

bool PathValidate(char* folder) {
  if (!folder || PkTextIsBlank(folder)) {
    MsgShow(kMsgFolderBlank, kMsgOwnHelp);
    return false;
  }
  PkTextNormalize(folder, kPkTrimSpace);
  if (PkFolderExists(folder)) return true;
  // A drive letter alone ("Q:") has no folder above it to fall back on.
  bool bareDrive = std::strlen(folder) == 2 && folder[1] == ':';
  if (!bareDrive) {
    std::string parent = folder;
    size_t cut = parent.find_last_of('/');
    if (cut != std::string::npos) {
      parent.resize(cut == 0 ? 1 : cut);
      if (PkFolderExists(parent.c_str())) return true;
    }
  }
  MsgShow(kMsgFolderMissing, kMsgOwnHelp);
  return false;
}

bool MemoryShortCheck(unsigned size) {
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) {
    MsgShow(kMsgMemoryQuery, kMsgOwnHelp);
    return true;
  }
  unsigned long long available = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
  if (size >= available) {
    MsgShow(kMsgOutOfMemory, kMsgOwnHelp);
    return true;
  }
  return false;
}

double AmountDelta(double a, double b) {
  if (PkEqual(a, b)) return 0;
  return AmountDeltaRaw(a, b);
}

double AmountDeltaRaw(double a, double b) {
  if (a == 0) return b;
  if (b == 0) return -a;
  return b - a;
}

bool TextIsVoid(const void* record) {
  if (!record) return false;
  return strncasecmp(static_cast<const char*>(record) + kVoidTextOffset, "VOID", 4) == 0;
}

const char* DateMonthAbbr(int32_t date) {
  static const char* const kMonths[13] = {nullptr, "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul",   "Aug", "Sep", "Oct", "Nov", "Dec"};
  int year, month, day;
  PkDateSplit(date, &year, &month, &day);
  g_monthAbbr[0] = 0;
  if (month >= 1 && month <= 12) std::memcpy(g_monthAbbr, kMonths[month], 4);
  return g_monthAbbr;
}

// ---- Address blocks -----------------------------------------------------------

int AddressLinesCompact(void* address, int flag) {
  if (!address) return 0;
  char copy[kNameAddressBlockSize];
  std::memcpy(copy, address, sizeof copy);
  std::memset(copy, 0, kAddressLines * kAddressLineSize);
  int next = 0;
  for (int i = 0; i < kAddressLines; ++i) {
    if (!flag && i == 1) {
      std::memcpy(Line(copy, 1), Line(address, 1), kAddressLineSize);
      continue;
    }
    if (LineBlank(Line(address, i))) continue;
    if (!flag && next == 1) next = 2;
    std::memcpy(Line(copy, next++), Line(address, i), kAddressLineSize);
  }
  std::memcpy(address, copy, sizeof copy);
  return 0;
}

int AddressLineFill(void* address, int flag) {
  if (!address) return 0;
  char* text = static_cast<char*>(address) + kAddressMovableText;
  for (int i = 0; i < kAddressLines; ++i) {
    if (!flag && i == 1) continue;
    char* line = Line(address, i);
    if (!LineBlank(line)) continue;
    std::memset(line, 0, kAddressLineSize);
    std::memcpy(line, text, kAddressMovableSize);
    line[kAddressMovableSize] = 0;
    std::memset(text, 0, kAddressMovableSize);
    return 0;
  }
  return 0;
}

int CompanyAddressCompact(void* address) {
  if (!address) return 0;
  static constexpr int kSlots[] = {0, 2, 3, 4};
  char lines[kAddressLines][kAddressLineSize] = {};
  int next = 0;
  for (int i : kSlots) {
    if (LineBlank(Line(address, i))) continue;
    std::memcpy(lines[kSlots[next++]], Line(address, i), kAddressLineSize);
  }
  std::memcpy(address, lines, sizeof lines);
  return 0;
}

// ---- FIRST/LAST markers ----------------------------------------------------------

bool FieldShowText(TagForm* form, const char* text, int field) {
  return FieldDraw(form, field, text ? text : "", FieldWidth(form, field), true);
}

bool FieldRestoreText(TagForm* form, const char* marker, int field) {
  if (!form) return false;
  int number = field ? field : PkFieldCurrent(form);
  std::string value = PkFieldText(form->fields, number);
  size_t markerLength = marker ? std::strlen(marker) : 0;
  if (value.size() < markerLength) value.resize(markerLength + 1, ' ');
  return FieldDraw(form, number, value, FieldWidth(form, number), false);
}

int FieldShowBlank(TagForm* form) {
  int width = std::max(FieldWidth(form, 0), 5);
  FieldDraw(form, 0, "", width, true);
  return 0;
}

int FieldShowFirst(TagForm* form) {
  FieldShowText(form, "FIRST", 0);
  return 0;
}

int FieldHideFirst(TagForm* form) {
  FieldRestoreText(form, "FIRST", 0);
  return 0;
}

int FieldShowLast(TagForm* form) {
  FieldShowText(form, "LAST ", 0);
  return 0;
}

int FieldHideLast(TagForm* form) {
  FieldRestoreText(form, "LAST ", 0);
  return 0;
}

void PositionPairsShift(int32_t* block) {
  if (!block) return;
  auto move = [block](int to, int from) {
    block[2 * to] = block[2 * from];
    block[2 * to + 1] = block[2 * from + 1];
  };
  move(0, 1);
  move(1, 2);
  move(2, 4);
  block[8] = block[9] = 0;
}

void PositionSlotsShift(int32_t* block) {
  if (!block) return;
  block[0] = block[1];
  block[1] = block[2];
  block[2] = block[4];
  block[4] = 0;
}

// ---- Check-box and option fields -------------------------------------------------

int FieldSetYN(FieldTableEntry* table, int field, char value) {
  bool yes = MarkerIsYes(value);
  bool markerYes = MarkerIsYes(FieldMarker(table, field));
  PkChoiceSet(table, field, yes == markerYes ? 1 : 2);
  return 0;
}

char FieldGetYN(const FieldTableEntry* table, int field) {
  bool first = PkChoiceGet(table, field) == 1;
  bool markerYes = MarkerIsYes(FieldMarker(table, field));
  return first == markerYes ? 'Y' : 'N';
}

int FieldSetOption(FieldTableEntry* table, int field, int value, ...) {
  va_list args;
  va_start(args, value);
  std::vector<int> codes = CodeList(args);
  va_end(args);
  int choice = 1;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (static_cast<char>(codes[i]) == static_cast<char>(value)) {
      choice = static_cast<int>(i) + 1;
      break;
    }
  }
  PkChoiceSet(table, field, choice);
  return 0;
}

char FieldGetOption(const FieldTableEntry* table, int field, ...) {
  va_list args;
  va_start(args, field);
  std::vector<int> codes = CodeList(args);
  va_end(args);
  int choice = PkChoiceGet(table, field);
  if (choice < 1 || choice > static_cast<int>(codes.size())) return ' ';
  return static_cast<char>(codes[static_cast<size_t>(choice) - 1]);
}

int OptionListBuild(const OptionEntry* options, char** out) {
  if (!out) return 1;
  size_t size = 2;
  for (const OptionEntry* o = options; o && o->text; ++o) size += std::strlen(o->text) + 3;
  char* text = static_cast<char*>(PkMemGet(size, 1));
  *out = text;
  if (!text) return 1;
  text[0] = 1;
  size_t n = 1;
  for (const OptionEntry* o = options; o && o->text; ++o) {
    if (o != options) text[n++] = ',';
    size_t len = std::strlen(o->text);
    std::memcpy(text + n, o->text, len);
    n += len;
  }
  return 0;
}

bool OptionCodesBuild(const OptionEntry* options, char* buffer) {
  if (!buffer) return false;
  int count = 0;
  for (const OptionEntry* o = options; o && o->text; ++o) buffer[1 + count++] = o->code;
  buffer[0] = static_cast<char>(count);
  buffer[1 + count] = 0;
  return count > 0;
}

int16_t OptionFieldGetValue(const FieldTableEntry* table, const OptionEntry* options, int field) {
  int choice = PkChoiceGet(table, field);
  if (choice < 1 || !options) return 0;
  for (int i = 0; options[i].text; ++i)
    if (i == choice - 1) return options[i].value;
  return 0;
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
  return choice == 2 ? 0 : 1;
}

int32_t ScreenRefuse(TagForm*) { return kPkStay; }

// ---- Set-up steps and sibling programs ---------------------------------------------

int SetupStepConfirm(int16_t handle, unsigned step) {
  // A step outside the record would write past its words.
  if (step >= static_cast<unsigned>(kSetupSteps)) return kPkStay;
  FileHandle file;
  if (GnrlUse(&file, handle)) return kPkStay;
  int choice = AskYesNo(kSetupStepMessages[step]);
  SetupPref record;
  if (PrefRead(file.get(), &record, {.report = false}) != 0) return kPkStay;
  record.stepDone[step] = choice == 1 ? 1 : 0;
  int16_t st = NxWrite(nx::kOpUpdate, file.get(), nullptr, &record, sizeof record);
  if (st) {
    MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
    return kPkStay;
  }
  return 0;
}

MenuEnableRoutine MenuEnableRoutineSet(MenuEnableRoutine routine) {
  MenuEnableRoutine previous = g_menuEnable;
  g_menuEnable = routine;
  return previous;
}

int ModuleLinkMenusEnable() {
  struct Link {
    int slot;
    const char* program;
    int command;
  };
  static constexpr Link kLinks[] = {
      {0, "KYP14.EXE", 701}, {2, "KYQE14.EXE", 702}, {1, "KYQS14.EXE", 703}, {4, "KYJC13.EXE", 704}};
  TagSystemPref record;
  if (int st = GnrlRecordRead(sizeof record, kPrefKeySystem, &record)) return st;
  int result = 0;
  for (const Link& link : kLinks) {
    char folder[sizeof record.linkedFolders[0] + 1];
    std::memcpy(folder, record.linkedFolders[link.slot], sizeof record.linkedFolders[0]);
    folder[sizeof folder - 1] = 0;
    PkTextNormalize(folder, kPkTrimBoth);
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += link.program;
    result = PkFileExists(path.c_str());
    if (result == 0) result = g_menuEnable ? g_menuEnable(link.command) : 0;
  }
  return result;
}
