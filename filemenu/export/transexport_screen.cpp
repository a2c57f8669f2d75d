/*
 * Runs the export form and the smaller form that clears marks, and hands checked values to the
 * export routines. ExportTransactions opens the form, whose start routine fills the defaults;
 * handlers then reach the shared ExportScreen through the form's controller pointer. F10 copies
 * the fields into its settings, checks them and sets accepted, and the export starts only after
 * the form has closed. F7 runs the clearing form on top and returns to the export form whatever
 * the outcome.
 */
#include "export/transexport_screen.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "export/transexport.h"
#include "import/import_parse.h"
#include "import/import_record.h"
#include "lookups/flytrans.h"
#include "panelkit/files.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/hostdefaultspref_record.h"

namespace {

// Field numbers within their own form, so the clearing form below starts again at 1.
constexpr int kModeField = 1;
constexpr int kPathField = 2;
constexpr int kBatchField = 3;
constexpr int kSeparatorField = 4;
constexpr int kQuoteField = 5;
constexpr int kFromField = 6;
constexpr int kToField = 7;
constexpr int kPurgeFromField = 1;
constexpr int kPurgeToField = 2;

constexpr int kMsgBadDate = 13;
constexpr int kMsgDatesReversed = 1461;
constexpr int kMsgPathBlank = 1019;
constexpr int kMsgPathFolder = 1021;
constexpr int kMsgExported = 1471;
constexpr int kMsgBatchZero = 1473;
constexpr int kMsgPathRejected = 1475;
constexpr int kMsgPathExists = 1477;
constexpr int kMsgQuoteBlank = 1479;
constexpr int kMsgWhichDocuments = 1481;
constexpr int kMsgPurgeAsk = 1483;

// The order gives choice 1 and choice 2, the same numbers as ExportSettings::mode. The literal is
// split because the E of Export would otherwise be read as another hex digit of the escape.
constexpr const char* kModeChoices = "\x01" "Export by dates,Export a batch again";

// Lives on the stack of ExportTransactions for as long as the form runs. The fields hold what is
// typed; settings is brought up to date from them when F10 is pressed.
struct ExportScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  ExportSettings settings;
  bool accepted = false;
  std::string filter;
  FieldTableEntry* Table() { return fields.data(); }
};

ExportScreen* Of(TagForm* form) { return PkController<ExportScreen>(form); }

// Blanks inside the text stay; a text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

void ShowSettings(ExportScreen* s) {
  const ExportSettings& e = s->settings;
  FieldTableEntry* t = s->Table();
  PkChoiceSet(t, kModeField, e.mode);
  PkFieldSet(t, kPathField, e.path.c_str());
  PkFieldSet(t, kBatchField, std::to_string(e.batch).c_str());
  PkFieldSet(t, kSeparatorField, std::string(1, e.separator).c_str());
  PkFieldSet(t, kQuoteField, std::string(1, e.quote).c_str());
  PkFieldSetDate(t, kFromField, e.fromDate);
  PkFieldSetDate(t, kToField, e.toDate);
  PkFieldRedisplay(t, 0);
}

// Start values: the program folder as path, and today's working date both as the range and as the
// batch number.
int32_t ExportStart(TagForm* form) {
  ExportScreen* s = Of(form);
  const int32_t today = SessionWorkingDate();
  s->settings = ExportSettings{};
  s->settings.path = ProgramPath();
  s->settings.batch = s->settings.fromDate = s->settings.toDate = today;
  char filter[256];
  // Each %c receives 0, so labels and patterns are separated by NULs, and n counts them. The last
  // one together with the string's own terminator makes the double NUL that ends the list.
  const int n = std::snprintf(filter, sizeof filter,
                              "Text file (*%s)%c*%s%cPrinter file (*%s)%c*%s%cAll files (*.*)%c*.*%c", ".txt", 0,
                              ".txt", 0, ".prn", 0, ".prn", 0, 0, 0);
  // Assigned by length because a plain string copy would stop at the first NUL. It is kept in the
  // screen, since the dialog holds a pointer into it.
  s->filter.assign(filter, size_t(n));
  PkFileDialog dialog;
  dialog.title = "Select Export Billing file";
  dialog.filter = s->filter.c_str();
  dialog.folder = ProgramPath();
  PkFieldFilePrompt(s->Table(), kPathField, dialog);
  ShowSettings(s);
  return kPkGoOn;
}

// Mode 2 starts from the last run's settings; its dates do not apply.
int32_t ExportModeCheck(TagForm* form) {
  ExportScreen* s = Of(form);
  const int mode = PkChoiceGet(s->Table(), kModeField);
  // Loads the stored settings only on the change to mode 2; leaving the field again in that mode
  // does not overwrite what has been typed since.
  if (mode == 2 && s->settings.mode != 2) {
    HostDefaultsPref last{};
    const int32_t today = SessionWorkingDate();
    ExportSettings& e = s->settings;
    if (HostDefaultsRead(&last)) {
      e.batch = last.batchNumber;
      e.fromDate = last.fromDate;
      e.toDate = last.toDate;
      e.path.assign(last.exportPath, strnlen(last.exportPath, sizeof last.exportPath));
      e.separator = last.separator;
      e.quote = last.quote;
    } else {
      // Without stored settings the defaults return, with an empty path that has to be filled in
      // before F10 is accepted.
      e = ExportSettings{};
      e.batch = e.fromDate = e.toDate = today;
    }
    e.mode = 2;
    ShowSettings(s);
  }
  s->settings.mode = mode == 2 ? 2 : 1;
  // A batch is found by its number alone, so the dates are closed to input in mode 2 and opened
  // again in mode 1.
  const int dates = mode == 2 ? kPkModeDisplay : kPkModeInput;
  PkFieldMode(s->Table(), kFromField, dates);
  PkFieldMode(s->Table(), kToField, dates);
  return kPkGoOn;
}

// Message 0 places the cursor silently, for the case where a question has just been answered.
int32_t Refuse(ExportScreen* s, int message, int field) {
  if (message) MsgShow(message, kMsgOwnHelp);
  PkFieldCursor(s->Table(), field);
  return kPkCursorPlaced;
}

// The checks run in a fixed order and the first one that fails puts the cursor on its field and
// keeps the form open. Nothing is stored until they have all passed.
int32_t ExportAcceptKey(TagForm* form) {
  ExportScreen* s = Of(form);
  FieldTableEntry* t = s->Table();
  ExportSettings& e = s->settings;
  e.mode = PkChoiceGet(t, kModeField) == 2 ? 2 : 1;
  // A text that is no number gives 0, which the test for batch 0 below refuses. Zero cannot serve
  // as a batch because it marks an invoice as not exported.
  e.batch = std::atoi(Trimmed(PkFieldText(t, kBatchField)).c_str());
  const std::string separator = PkFieldText(t, kSeparatorField);
  const std::string quote = PkFieldText(t, kQuoteField);
  // Both are taken untrimmed, since a blank is a possible separator; an emptied field counts as a
  // blank too. For the quote a blank is refused further down.
  e.separator = separator.empty() ? ' ' : separator[0];
  e.quote = quote.empty() ? ' ' : quote[0];
  const std::string path = Trimmed(PkFieldText(t, kPathField));
  if (path.empty()) return Refuse(s, kMsgPathBlank, kPathField);
  char folder[kImportPathSize * 2], name[kImportPathSize];
  PkTextCopy(folder, sizeof folder, path.c_str());
  ImportPathSplitName(name, sizeof name, folder);
  // Folder and name are measured together, because they are joined again below and the result must
  // leave room for its NUL within kImportPathSize. Wildcards and the other listed characters are
  // refused in the name.
  if (!ImportPathNormalize(folder, sizeof folder) || std::strlen(folder) + std::strlen(name) >= kImportPathSize ||
      name[0] == 0 || std::strpbrk(name, "*?<>|\"") != nullptr)
    return Refuse(s, kMsgPathRejected, kPathField);
  e.path = std::string(folder) + name;
  e.fromDate = PkFieldDate(t, kFromField);
  e.toDate = PkFieldDate(t, kToField);
  if (PkFolderExists(e.path.c_str())) return Refuse(s, kMsgPathFolder, kPathField);
  // Zero means the file is there. No is the first button and the preset answer, so only an
  // explicit Yes, choice 2, lets the file be replaced.
  if (PkFileExists(e.path.c_str()) == 0) {
    int choice = 1;
    MsgAsk(kMsgPathExists, kMsgOwnHelp, &choice, kButtonsNoYes);
    if (choice != 2) return Refuse(s, 0, kPathField);
  }
  if (e.batch == 0) return Refuse(s, kMsgBatchZero, kBatchField);
  // Without a quote a text could not hold the separator.
  if (e.quote == ' ' || e.quote == 0) return Refuse(s, kMsgQuoteBlank, kQuoteField);
  // Stored for ExportModeCheck to offer when a batch is wanted again. This happens before the
  // export runs, so the settings are kept even if that run fails.
  HostDefaultsPref last{};
  last.batchNumber = e.batch;
  last.fromDate = e.fromDate;
  last.toDate = e.toDate;
  PkTextCopy(last.exportPath, sizeof last.exportPath, e.path.c_str());
  last.separator = e.separator;
  last.quote = e.quote;
  HostDefaultsWrite(&last);
  s->accepted = true;
  return kPkEnd;
}

// F5: on the batch number the list of invoice headers gives the batch that
// exported one; on a date the invoice or sales-return list gives its date.
int32_t ExportLookupKey(TagForm* form) {
  ExportScreen* s = Of(form);
  const int field = PkFieldCurrent(form);
  if (field != kBatchField && field != kFromField && field != kToField) return kPkStay;
  // In mode 2 the date fields are for display, so a lookup must not change them.
  if (PkFieldModeOf(s->Table(), field) == kPkModeDisplay) return kPkStay;
  int choice = 1;
  // The question is put for the date fields only; an answer outside 1 and 2 counts as cancelled.
  if (field != kBatchField && (MsgAsk(kMsgWhichDocuments, kMsgOwnHelp, &choice) != 0 || choice < 1 || choice > 2))
    return kPkStay;
  FileHandle headers;
  if (headers.Open(kDocInvoiceHeaderFile, nx::kModeNormal, OpenReport::kAll) != 0) return kPkStay;
  TagBiPoHeader h{};
  int fromOrders = 0;
  const bool chosen =
      field == kBatchField
          ? FlyInvcHeaders(nullptr, headers.get(), kDocInvoiceHeaderFile, &h, 5, 10, 10, 60)
          : FlyInvc(nullptr, 0, headers.get(), &h, 3, 7, 12, 61, kDocInvoiceHeaderFile,
                    choice == 1 ? kDocInvoice : kDocSalesReturn, &fromOrders, 1);
  if (!chosen) return kPkStay;
  if (field == kBatchField) {
    int32_t mark;
    // The same four bytes that the export sets as its mark. An invoice never exported gives 0,
    // which F10 then refuses as a batch number.
    std::memcpy(&mark, h.reserved1249, sizeof mark);
    PkFieldSet(s->Table(), field, std::to_string(mark).c_str());
  } else {
    PkFieldSetDate(s->Table(), field, h.docDate);
  }
  PkFieldRedisplay(s->Table(), field);
  return kPkAccepted;
}

struct PurgeScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  int32_t from = 0, to = 0;
  bool accepted = false;
};

// Stops the cursor from leaving a date field that reads as 0.
int32_t PurgeDateCheck(TagForm* form) {
  PurgeScreen* s = PkController<PurgeScreen>(form);
  const int field = PkFieldCurrent(form);
  if (PkFieldDate(s->fields.data(), field) == 0) {
    MsgShow(kMsgBadDate, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkGoOn;
}

int32_t PurgeAccept(TagForm* form) {
  PurgeScreen* s = PkController<PurgeScreen>(form);
  s->from = PkFieldDate(s->fields.data(), kPurgeFromField);
  s->to = PkFieldDate(s->fields.data(), kPurgeToField);
  // Both dates are tested here as well as on leaving their fields. A zero upper date must not get
  // through, since ExportPurgeMarks would take it as no upper bound; equal dates pass and clear a
  // single day.
  if (s->from == 0 || s->to == 0) {
    MsgShow(kMsgBadDate, kMsgOwnHelp);
    PkFieldCursor(s->fields.data(), s->from == 0 ? kPurgeFromField : kPurgeToField);
    return kPkCursorPlaced;
  }
  if (s->to < s->from) {
    MsgShow(kMsgDatesReversed, kMsgOwnHelp);
    PkFieldCursor(s->fields.data(), kPurgeToField);
    return kPkCursorPlaced;
  }
  s->accepted = true;
  return kPkEnd;
}

// Runs a complete form of its own inside the F7 handler. It returns kPkStay on every path, so the
// export form stays open on the same field.
int32_t ExportPurgeKey(TagForm*) {
  PurgeScreen p;
  p.fields = FieldTableOf(ExportPurgeFieldTable());
  TagForm& form = p.form;
  form.controller = &p;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, p.fields.data(), kPurgeFromField)) {
    PkSessionEnd(&form);
    return kPkStay;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 11, 19, 15, 67, kPkFrameDouble, 1, 32, nullptr) != 0) {
    MsgShow(1, kMsgOwnHelp);
    PkSessionEnd(&form);
    return kPkStay;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSExtHdrPurgeDates");
  PkWindowPrepare(&form.window);
  const int32_t today = SessionWorkingDate();
  PkFieldSetDate(p.fields.data(), kPurgeFromField, today);
  PkFieldSetDate(p.fields.data(), kPurgeToField, today);
  ScreenKeysInit(&form.keys, kKeysF10Continue, 0);
  ScreenKeyBind(&form.keys, kPkKeyF10, &PurgeAccept);
  PkKeyCaption(&form.keys, kPkKeyF10, "Clear");
  PkKeyFinish(&form.keys);
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  // Esc overrides an earlier acceptance, as in ExportTransactions.
  const bool accepted = p.accepted && form.lastKey != kPkKeyEsc;
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  if (!accepted) return kPkStay;
  int choice = 1;
  MsgAsk(kMsgPurgeAsk, kMsgOwnHelp, &choice, kButtonsYesNo);
  // Here Yes is choice 1, the reverse of the question about replacing a file, so the two tests
  // cannot be exchanged.
  if (choice == 1) ExportPurgeMarks(p.from, p.to);
  return kPkStay;
}

}  // namespace

// Built once on the first call. The form works on a copy made by FieldTableOf, so typed values do
// not carry over to the next opening.
const FieldBindings& ExportFieldTable() {
  static const FieldBindings table = {
      FieldUnbound(kModeField, "%-22sm", 481).Choices(kModeChoices).OnExit(&ExportModeCheck),
      FieldUnbound(kPathField, "%-50s", 482),
      FieldUnbound(kBatchField, "%9ld", 483),
      FieldUnbound(kSeparatorField, "%1s", 484),
      FieldUnbound(kQuoteField, "%1s", 485),
      FieldUnbound(kFromField, "nn/nn/nn", 486),
      FieldUnbound(kToField, "nn/nn/nn", 487),
  };
  return table;
}

const FieldBindings& ExportPurgeFieldTable() {
  static const FieldBindings table = {
      FieldUnbound(kPurgeFromField, "nn/nn/nn", 488).OnExit(&PurgeDateCheck),
      FieldUnbound(kPurgeToField, "nn/nn/nn", 489).OnExit(&PurgeDateCheck),
  };
  return table;
}

int ExportTransactions() {
  ExportScreen screen;
  screen.fields = FieldTableOf(ExportFieldTable());
  TagForm& form = screen.form;
  // Set before the form runs, because the start routine and the key handlers fetch the screen
  // through it.
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.Table(), kModeField)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 5, 10, 15, 64, kPkFrameDouble, 1, 32, nullptr) != 0) {
    MsgShow(1, kMsgOwnHelp);
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSIETransactions");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Continue, 0);
  ScreenKeyBind(&form.keys, kPkKeyF5, &ExportLookupKey);
  ScreenKeyBind(&form.keys, kPkKeyF7, &ExportPurgeKey);
  ScreenKeyBind(&form.keys, kPkKeyF10, &ExportAcceptKey);
  PkKeyCaption(&form.keys, kPkKeyF5, "LookUp");
  PkKeyCaption(&form.keys, kPkKeyF7, "Clear Marks");
  PkKeyCaption(&form.keys, kPkKeyF10, "Export");
  PkKeyFinish(&form.keys);
  form.startRoutine = &ExportStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  const bool accepted = screen.accepted && form.lastKey != kPkKeyEsc;
  PkWindowClose(&form.window);
  int result = 0;
  // The window is closed by now, which leaves the display to the export's own progress window; the
  // session ends only after the run.
  if (accepted) result = ExportRun(screen.settings);
  PkSessionEnd(&form);
  // A result of 0 shows nothing further and is passed on to the caller.
  if (result) {
    int choice = 1;
    MsgAsk(kMsgExported, kMsgOwnHelp, &choice, "\x01 Continue");
  }
  return result;
}
