/*
 * Shows the form that picks a record type, layout, input file, delimiter and quote, then starts
 * the import. ImportExportMain owns the context and the screen for the whole session, and the key
 * and field handlers reach both through the form's controller. The handlers move values between
 * the form's fields and the context by hand, and ImportMainAccept ends the form only once its
 * checks for the chosen type have passed. The import itself runs after the form's window is
 * closed: the general ledger goes to GLTransferImport, the record types to ImportRun.
 */
#include "import/import_screen.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "import/gltransfer.h"
#include "import/import_layout.h"
#include "import/import_parse.h"
#include "import/import_record.h"
#include "import/import_run.h"
#include "lookups/flyfiles.h"
#include "panelkit/files.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

constexpr int kTypeField = 1;
constexpr int kLayoutField = 2;
constexpr int kInputField = 3;
constexpr int kDelimiterField = 4;
constexpr int kQuoteField = 5;
constexpr int kInputMax = 259;

constexpr int kMsgInputMissing = 977;
constexpr int kMsgInputBlank = 1019;
constexpr int kMsgInputRejected = 1023;
constexpr int kMsgLayoutBlank = 1039;
constexpr int kMsgLayoutMissing = 1047;

// One-based choices in the same order as kTypeCodes, so choice 2 (Vendor) is kTypeCodes[1]; change
// both together. The literal is split because "\x01C" would read the C as another hex digit.
constexpr const char* kTypeChoices = "\x01" "Customer,Vendor,Product,Service,Fixed Asset,General Ledger";
constexpr int32_t kTypeCodes[] = {kImportCustomers, kImportVendors, kImportProducts,
                                  kImportServices,  kImportAssets,  kImportLedger};

struct ImportScreen : PkFormController {
  TagForm form{};
  // Table() points into this vector, so it must not grow or shrink while the form is using it.
  std::vector<FieldTableEntry> fields;
  ImportContext* context = nullptr;
  // Set only by ImportMainAccept; ImportExportMain imports nothing without it.
  bool accepted = false;
  std::string filter;
  FieldTableEntry* Table() { return fields.data(); }
};

// Works only after form.controller has been set to the screen, which ImportExportMain does before
// the form runs.
ImportScreen* Of(TagForm* form) { return PkController<ImportScreen>(form); }

// Cuts blanks at both ends and keeps those inside: "  a b " gives b = 2 and a length of 4 - 2 + 1
// = 3, "a b". Text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

// The layout name without ".IPT" into field 2.
void LayoutShow(ImportScreen* s) {
  char name[kImportPathSize];
  PkTextCopy(name, sizeof name, s->context->layoutName);
  const size_t n = std::strlen(name), e = std::strlen(kImportLayoutExt);
  // The extension is matched in either case and cut from this copy only; the context keeps the
  // full file name.
  if (n >= e && strcasecmp(name + n - e, kImportLayoutExt) == 0) name[n - e] = 0;
  PkFieldSet(s->Table(), kLayoutField, name);
  PkFieldRedisplay(s->Table(), kLayoutField);
}

// Expects the name without its extension, which is always appended here; an empty name falls back
// to the default of the current type.
void LayoutNameSet(ImportContext* c, const std::string& name) {
  if (name.empty()) {
    ImportLayoutDefaultName(c->type, c->layoutName);
    return;
  }
  std::snprintf(c->layoutName, sizeof c->layoutName, "%s%s", name.c_str(), kImportLayoutExt);
}

void ImportMainShow(ImportScreen* s) {
  ImportContext* c = s->context;
  c->typeIndex = ImportTypeIndex(c->type);
  if (PkTextIsBlank(c->layoutName)) ImportLayoutDefaultName(c->type, c->layoutName);
  LayoutShow(s);
  PkFieldSet(s->Table(), kDelimiterField, c->delimiter);
  PkFieldSet(s->Table(), kQuoteField, c->quote);
  PkFieldRedisplay(s->Table(), 0);
}

int32_t ImportMainStart(TagForm* form) {
  ImportScreen* s = Of(form);
  std::string folder = ProgramPath();
  PkFieldSet(s->Table(), kInputField, folder.c_str());
  // Printer, text and import files, and all; the import files come first.
  char filter[256];
  const int n = std::snprintf(filter, sizeof filter,
                              "Printer file (*%s)%c*%s%cText file (*%s)%c*%s%cImport file (*%s)%c*%s%c"
                              "All files (*.*)%c*.*%c",
                              ".prn", 0, ".prn", 0, ".txt", 0, ".txt", 0, ".csv", 0, ".csv", 0, 0, 0);
  // The text has NULs inside, so it is assigned by length; a plain C-string copy would stop after
  // the first description. The NUL that c_str() adds follows the last pattern's own, which gives
  // the double NUL that ends the list.
  s->filter.assign(filter, size_t(n));
  PkFileDialog dialog;
  dialog.title = "Select import file";
  dialog.filter = s->filter.c_str();
  dialog.filterIndex = 3;
  dialog.flags = kPkFileHideReadOnly | kPkFilePathMustExist | kPkFileMustExist | kPkFileResizable;
  dialog.folder = folder.c_str();
  PkFieldFilePrompt(s->Table(), kInputField, dialog);
  // The type, delimiter and quote must be in the context before ImportMainShow, which fills the
  // fields from there.
  s->context->type = kImportCustomers;
  std::snprintf(s->context->delimiter, sizeof s->context->delimiter, ",");
  std::snprintf(s->context->quote, sizeof s->context->quote, "\"");
  PkChoiceSet(s->Table(), kTypeField, 1);
  ImportMainShow(s);
  return kPkGoOn;
}

int32_t ImportTypeFieldLeave(TagForm* form) {
  ImportScreen* s = Of(form);
  ImportContext* c = s->context;
  const int choice = PkChoiceGet(s->Table(), kTypeField);
  const int32_t type = choice >= 1 && choice <= 6 ? kTypeCodes[choice - 1] : kImportCustomers;
  // A new type drops the layout name, typed or not, and takes that type's default. With the type
  // unchanged, the typed name is kept, and a blank one becomes the default.
  if (type != c->type) {
    c->type = type;
    c->layoutName[0] = 0;
    ImportLayoutDefaultName(type, c->layoutName);
  } else {
    LayoutNameSet(c, Trimmed(PkFieldText(s->Table(), kLayoutField)));
  }
  c->typeIndex = ImportTypeIndex(type);
  LayoutShow(s);
  // The ledger transfer uses no layout, so its field is only displayed.
  PkFieldMode(s->Table(), kLayoutField, type == kImportLedger ? kPkModeDisplay : kPkModeInput);
  return kPkGoOn;
}

// Fills only the field, not the context; the name reaches the context when the type field is left,
// the layout is edited or the form is accepted.
int32_t ImportLayoutPickKey(TagForm* form) {
  ImportScreen* s = Of(form);
  if (PkFieldCurrent(form) != kLayoutField || s->context->type == kImportLedger) return kPkStay;
  char folder[kImportPathSize * 2];
  PkTextCopy(folder, sizeof folder, DataPath());
  if (!FlyFiles(folder, "*.IPT", 9, 22, 7, 35)) return kPkStay;
  char name[kImportPathSize];
  ImportPathSplitName(name, sizeof name, folder);
  ImportPathStripExt(name);
  PkFieldSet(s->Table(), kLayoutField, name);
  PkFieldRedisplay(s->Table(), kLayoutField);
  return kPkAccepted;
}

int32_t ImportLayoutEditKey(TagForm* form) {
  ImportScreen* s = Of(form);
  ImportContext* c = s->context;
  if (c->type == kImportLedger) return kPkStay;
  const std::string name = Trimmed(PkFieldText(s->Table(), kLayoutField));
  // Refused here because LayoutNameSet would quietly turn a blank name into the default layout.
  if (name.empty()) {
    MsgShow(kMsgLayoutBlank, 1);
    PkFieldCursor(s->Table(), kLayoutField);
    return kPkCursorPlaced;
  }
  LayoutNameSet(c, name);
  c->editor.type = c->type;
  PkTextCopy(c->editor.name, sizeof c->editor.name, c->layoutName);
  ImportLayoutEdit(c);
  return kPkStay;
}

// Message 0 only places the cursor, as after the required-fields check.
int32_t Refuse(ImportScreen* s, int message, int field) {
  if (message) MsgShow(message, 1);
  PkFieldCursor(s->Table(), field);
  return kPkCursorPlaced;
}

// Runs its checks in order and stops at the first failure, leaving the form open. Values already
// copied to the context stay there, and the next attempt overwrites them.
int32_t ImportMainAccept(TagForm* form) {
  ImportScreen* s = Of(form);
  ImportContext* c = s->context;
  // ImportMainCollect: the delimiter, quote, layout and input path.
  PkTextCopy(c->delimiter, sizeof c->delimiter, PkFieldText(s->Table(), kDelimiterField).c_str());
  PkTextCopy(c->quote, sizeof c->quote, PkFieldText(s->Table(), kQuoteField).c_str());
  if (c->type != kImportLedger) {
    const std::string name = Trimmed(PkFieldText(s->Table(), kLayoutField));
    if (name.empty()) return Refuse(s, kMsgLayoutBlank, kLayoutField);
    LayoutNameSet(c, name);
    std::string path;
    // A path as long as the buffer is refused too, since the terminating NUL needs a place.
    if (!ImportLayoutPath(c->layoutName, &path) || path.size() >= sizeof c->layoutPath)
      return Refuse(s, kMsgLayoutBlank, kLayoutField);
    PkTextCopy(c->layoutPath, sizeof c->layoutPath, path.c_str());
  }
  std::string input = Trimmed(PkFieldText(s->Table(), kInputField));
  if (input.size() > kInputMax) input.resize(kInputMax);
  // The cut at kInputMax can leave blanks at the new end, so the text is trimmed again.
  input = Trimmed(input);
  if (input.empty()) return Refuse(s, kMsgInputBlank, kInputField);
  char folder[kImportPathSize * 2], name[kImportPathSize];
  PkTextCopy(folder, sizeof folder, input.c_str());
  ImportPathSplitName(name, sizeof name, folder);
  // The length is tested after normalizing, on the folder and name that are joined below.
  if (!ImportPathNormalize(folder, sizeof folder) ||
      std::strlen(folder) + std::strlen(name) >= sizeof c->inputPath)
    return Refuse(s, kMsgInputRejected, kInputField);
  PkTextCopy(c->inputPath, sizeof c->inputPath, (std::string(folder) + name).c_str());
  // The ledger ends the form here, without the layout, file and ImportTypeSet steps below.
  if (c->type == kImportLedger) {
    s->accepted = true;
    return kPkEnd;
  }
  if (PkFileExists(c->layoutPath) != 0) return Refuse(s, kMsgLayoutMissing, kLayoutField);
  // An earlier attempt may have read a layout and then been refused, so its fields are dropped
  // before reading again.
  c->fields.clear();
  c->fieldCount = 0;
  if (!ImportLayoutRead(c) || !ImportFieldsDescribe(c)) return kPkStay;
  // ImportCheckRequiredAndInput.
  std::vector<int32_t> numbers;
  for (int i = 0; i < c->fieldCount; ++i) numbers.push_back(c->fields[size_t(i)].fieldNumber);
  // Ends the list, as the check is given no count.
  numbers.push_back(-1);
  if (!ImportRequiredFieldsCheck(c->type, numbers.data())) return Refuse(s, 0, kLayoutField);
  // The name is empty when the path ends in a folder; wildcards and the other listed characters
  // cannot name one input file.
  if (name[0] == 0 || std::strpbrk(name, "*?<>|\"") != nullptr) return Refuse(s, kMsgInputRejected, kInputField);
  if (PkFileExists(c->inputPath) != 0) return Refuse(s, kMsgInputMissing, kInputField);
  int handle = -1;
  // Opened only to prove that the file can be read; the handle is closed at once and not passed
  // on.
  if (PkFolderExists(c->inputPath) || PkFileOpen(c->inputPath, kPkFileRead, &handle) != 0)
    return Refuse(s, kMsgInputRejected, kInputField);
  PkFileClose(handle);
  // Comes last, so that the context is set up for the type before ImportRun gets it.
  if (!ImportTypeSet(c)) return kPkStay;
  s->accepted = true;
  return kPkEnd;
}

}  // namespace

// The fields are bound to no variables, so the handlers above set and read them by number. Leaving
// the type field updates the layout name.
const FieldBindings& ImportMainFieldTable() {
  static const FieldBindings table = {
      FieldUnbound(kTypeField, "%-15sm", 463).Choices(kTypeChoices).OnExit(&ImportTypeFieldLeave),
      FieldUnbound(kLayoutField, "%-8sC", 464),
      FieldUnbound(kInputField, "%-54s", 466),  // paths keep their case
      FieldUnbound(kDelimiterField, "%1s", 467),
      FieldUnbound(kQuoteField, "%1s", 468),
  };
  return table;
}

// Returns 0 only when the template or window could not be opened; 1 also covers a cancelled form
// and an import that failed. Each return after PkSessionStart must end the session first.
int ImportExportMain() {
  ImportContext context;
  ImportScreen screen;
  screen.context = &context;
  screen.fields = FieldTableOf(ImportMainFieldTable());
  TagForm& form = screen.form;
  form.controller = &screen;
  form.slots[0] = &context;
  context.form = &form;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.Table(), kTypeField)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 5, 2, 16, 77, kPkFrameDouble, 1, 32, nullptr) != 0) {
    MsgShow(kMsgImportNoMemory, 1);
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEIMainScreen");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Continue, 0);
  ScreenKeyBind(&form.keys, kPkKeyF3, &ImportLayoutEditKey);
  ScreenKeyBind(&form.keys, kPkKeyF5, &ImportLayoutPickKey);
  ScreenKeyBind(&form.keys, kPkKeyF10, &ImportMainAccept);
  PkKeyCaption(&form.keys, kPkKeyF3, "Edit Layout");
  PkKeyCaption(&form.keys, kPkKeyF5, "LookUp");
  PkKeyCaption(&form.keys, kPkKeyF10, "Import");
  PkKeyFinish(&form.keys);
  form.startRoutine = &ImportMainStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  // Leaving with Esc imports nothing, whatever the flag says.
  const bool accepted = screen.accepted && form.lastKey != kPkKeyEsc;
  PkWindowClose(&form.window);
  if (accepted) {
    // The completion message belongs to the record import and appears only when ImportRun returns
    // nonzero; nothing is shown here after the ledger transfer.
    if (context.type == kImportLedger) {
      GLTransferImport(context.inputPath, false);
    } else if (ImportRun(&context)) {
      int choice = 1;
      MsgAsk(kMsgImportDone, 1, &choice, "\x01 Continue", nullptr, 0, 0, 0, 5);
    }
  }
  PkSessionEnd(&form);
  return 1;
}
