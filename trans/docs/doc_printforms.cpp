// The print documents screen of one kind (commands 223, 225, 226, 237, 239)
// and the form editing both print screens share.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/menunotice.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/users.h"
#include "docs/doc_kinds.h"
#include "docs/doc_printrun.h"
#include "docs/doc_printscreens.h"
#include "lookups/flytrans.h"
#include "lookups/flyvariables.h"
#include "maint/forms/formnames_screen.h"
#include "maint/notes/texteditor.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/formatpref_record.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formjob.h"

namespace {

// kFieldTo must directly follow kFieldFrom, because DocPrintRangeMarkers reaches the end bound as
// from + 1.
enum Field { kFieldList = 1, kFieldFrom, kFieldTo, kFieldReprint, kFieldCopies };

// Everything one run of the screen needs. The form's callbacks get back to it through the
// controller pointer, so it must outlive DocPrintScreenRun. Each run has its own copy of the field
// table, leaving the shared static one untouched.
struct PrintFormsScreen : PkFormController {
  PrintFormsScreen() : fields(FieldTableOf(PrintFormsFieldTable())) {}
  std::vector<FieldTableEntry> fields;
  TagForm form{};
  int kind = 0;
  FileSet files;
  TransInfoPref info{};
  FieldTableEntry* Fields() { return fields.data(); }
};

// Choices count from 1, so in a "No,Yes" field 2 means Yes.
bool Yes(PrintFormsScreen* s, int field) { return PkChoiceGet(s->Fields(), field) == 2; }

int32_t PrintFormsStart(TagForm* form) {
  PrintFormsScreen* s = PkController<PrintFormsScreen>(form);
  if (!s) return kPkEnd;
  PkFieldSet(s->Fields(), kFieldCopies, "1");
  // PrintFormsRun hands these settings to the job, so the screen ends at once when they cannot be
  // read.
  if (PrefRead(s->files[kPrintSlotGnrl], &s->info) != 0) {
    MsgShow(kMsgDocPrintNoSettings, kMsgOwnHelp);
    return kPkEnd;
  }
  PkFieldRedisplay(s->Fields(), 0);
  // Comes after the redisplay because the markers are painted on the window and are not field
  // text.
  DocPrintRangeMarkers(form, s->Fields(), kFieldFrom);
  return kPkGoOn;
}

// A range bound shows as the kind stores numbers; an empty one is open.
int32_t RangeExit(TagForm* form) {
  PrintFormsScreen* s = PkController<PrintFormsScreen>(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  DocPrintRangeFieldShow(form, s->Fields(), field, field == kFieldFrom);
  return kPkGoOn;
}

int32_t EditForm(TagForm* form) {
  PrintFormsScreen* s = PkController<PrintFormsScreen>(form);
  if (!s) return kPkStay;
  // The List choice takes part in picking the form, so F3 edits the one that matches the screen's
  // current setting.
  DocPrintFormEdit(DocPrintFormType(s->kind, Yes(s, kFieldList)), s->files[kPrintSlotGnrl], false);
  return kPkStay;
}

int32_t Lookup(TagForm* form) {
  PrintFormsScreen* s = PkController<PrintFormsScreen>(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  // The lookup serves the two bounds; on any other field the key does nothing.
  if (field != kFieldFrom && field != kFieldTo) return kPkStay;
  TagBiPoHeader chosen{};
  int fromOrders = 0;
  const std::string typed = FieldTextOf(PkFieldText(s->Fields(), field).c_str(), 64);
  if (!FlyInvc(typed.c_str(), 0, s->files[kPrintSlotHeader], &chosen, 3, 7, 15, 68, DocKindInfoOf(s->kind)->headerFile,
               s->kind, &fromOrders, 1))
    return kPkStay;
  // The number field may fill all ten characters with no terminator, hence the bounded length.
  PkFieldSet(s->Fields(), field, std::string(chosen.docNumber, strnlen(chosen.docNumber, 10)).c_str());
  PkFieldRedisplay(s->Fields(), field);
  return kPkAccepted;
}

int32_t PrintFormsRun(TagForm* form) {
  PrintFormsScreen* s = PkController<PrintFormsScreen>(form);
  if (!s) return kPkEnd;
  DocRangeJob job;
  job.kind = s->kind;
  // The job borrows the settings from the screen object, which stays alive for the whole call.
  job.info = &s->info;
  job.choice.list = Yes(s, kFieldList);
  job.choice.reprint = Yes(s, kFieldReprint);
  // A blank or non-numeric field gives 0 copies here.
  job.choice.copies = std::atoi(PkFieldText(s->Fields(), kFieldCopies).c_str());
  // The bounds are aligned again here, so the job gets them in stored form whatever the exit
  // routine did to the shown text.
  job.from = DocPrintNumberAlign(PkFieldText(s->Fields(), kFieldFrom));
  job.to = DocPrintNumberAlign(PkFieldText(s->Fields(), kFieldTo));
  // The window closes when DocFormsPrint reports success; otherwise it stays with the entries in
  // place.
  return DocFormsPrint(job, s->files, DocPrintEngine()) ? kPkEnd : kPkStay;
}

int32_t Leave(TagForm*) { return kPkEnd; }

FieldBindings Bindings() {
  return {
      FieldUnbound(kFieldList, "%-10sm", 250).Choices("\x01No,Yes"),
      FieldUnbound(kFieldFrom, "%-10sC", 251).OnExit(&RangeExit),
      FieldUnbound(kFieldTo, "%-10sC", 251).OnExit(&RangeExit),
      FieldUnbound(kFieldReprint, "%-10sm", 252).Choices("\x01No,Yes"),
      FieldUnbound(kFieldCopies, "%3d", 253),
  };
}

// Null stands for the built-in engine. The pointer is borrowed, so an engine set here must stay
// alive while it is in use.
DocFormEngine* g_engine = nullptr;
// These words are shown on the window and never stored in a field, so an open bound still reads
// back as blank.
constexpr char kRangeStartMarker[] = "FIRST";
constexpr char kRangeEndMarker[] = "LAST";

}  // namespace

const FieldBindings& PrintFormsFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

const char* PrintFormsScreenName(int kind) {
  switch (kind) {
    case kDocPurchaseOrder: return "RSTitlePoPrint";
    case kDocReceiving: return "RSTitleMrPrint";
    case kDocPurchaseReturn: return "RSTitlePrPrint";
    case kDocInvoice: return "RSTitleInPrint";
    case kDocQuote: return "RSTitleQuPrint";
    default: return "RSTitleSrPrint";
  }
}

DocFormEngine& DocPrintEngine() { return g_engine ? *g_engine : DocFormEngineBuilt(); }
// Returns the engine set before, so a caller can put it back afterwards; passing null goes back to
// the built-in one.
DocFormEngine* DocPrintEngineSet(DocFormEngine* engine) {
  DocFormEngine* was = g_engine;
  g_engine = engine;
  return was;
}

void DocPrintRangeFieldShow(TagForm* form, FieldTableEntry* fields, int field, bool start) {
  const std::string typed = PkFieldText(fields, field);
  if (PkTextIsBlank(typed.c_str())) {
    // Typed spaces are cleared first, so the field holds an empty bound while the window shows the
    // marker.
    PkFieldSet(fields, field, "");
    FieldShowText(form, start ? kRangeStartMarker : kRangeEndMarker, field);
    return;
  }
  PkFieldSet(fields, field, DocPrintNumberAlign(typed).c_str());
  PkFieldRedisplay(fields, field);
}

// Paints both bounds of a pair, from and from + 1, and leaves a bound with text as it is.
void DocPrintRangeMarkers(TagForm* form, FieldTableEntry* fields, int from) {
  for (int field = from; field <= from + 1; ++field)
    if (PkTextIsBlank(PkFieldText(fields, field).c_str()))
      FieldShowText(form, field == from ? kRangeStartMarker : kRangeEndMarker, field);
}

// Returns 1 once the editor has run, and 0 when the user lacks the right or the form's path cannot
// be made.
int DocPrintFormEdit(int formType, int16_t gnrl, bool condensed) {
  if (!UserHasRight(kRightFormEdit, 0, SignedOnUserId().c_str(), 1)) return 0;
  char formats[kFormatPrefSize] = {};
  char path[kFormPathSize] = {};
  // The same name check as printing: a form name cannot reach outside the folder.
  if (FormFormatsGet(gnrl, formats) != 0 || FormFilePath(FormTypeMap(formType), path, sizeof path, formats) != 0)
    return 0;
  TextEditorRun(2, 1, 20, 77, kFormPrintLineWidth, nullptr, path, true, condensed ? 1 : 0);
  return 1;
}

int32_t DocPrintFormNames(TagForm*) {
  // The names are read when the screen shows and stored by its F10; the
  // next print reads them again.
  char formats[kFormatPrefSize] = {};
  EditFormatNames(2, 15, formats, nullptr);
  return kPkStay;
}

// Runs either print screen from its parts: session, template, window, keys, then the form until it
// ends. Returns 0 after a run and -1 when the template or window fails. The caller must have set
// form->controller beforehand, since the start routine and the key routines depend on it.
int DocPrintScreenRun(TagForm* form, FieldTableEntry* fields, const DocPrintScreenParts& parts) {
  PkSessionStart(form);
  if (!PkTemplateLoad(form, fields, 1)) {
    PkSessionEnd(form);
    return -1;
  }
  ScreenColorsGet(form->window.colors, kColorsEntry);
  std::snprintf(form->window.resource, sizeof form->window.resource, "%s", parts.resource);
  if (PkWindowOpen(&form->window, parts.top, parts.left, parts.bottom, parts.right, kPkFrameDouble, 1, 32,
                   nullptr) != 0) {
    // No window is open at this point, so the session is the one thing to undo.
    PkSessionEnd(form);
    return -1;
  }
  PkWindowPrepare(&form->window);
  // The key table is started first, then the screen's own keys are bound, and PkKeyFinish closes
  // the sequence before the form runs.
  ScreenKeysInit(&form->keys, kKeysLookup, 0);
  ScreenKeyBind(&form->keys, kPkKeyF3, parts.editForm);
  ScreenKeyBind(&form->keys, kPkKeyF5, parts.lookup);
  ScreenKeyBind(&form->keys, kPkKeyF9, &DocPrintFormNames);
  ScreenKeyBind(&form->keys, kPkKeyF10, parts.print);
  PkKeyFinish(&form->keys);
  form->startRoutine = parts.start;
  form->leaveRoutine = parts.leave;
  PkFormRun(form);
  PkWindowClose(&form->window);
  PkSessionEnd(form);
  return 0;
}

// Returns 0 for an unknown kind, for files that do not open and after a normal run; 27 means the
// screen could not be shown.
int PrintDocumentForms(int kind) {
  if (!DocKindInfoOf(kind)) return 0;
  PrintFormsScreen screen;
  screen.kind = kind;
  FlyVariablesSetType(kFormVariableCategory);
  // The files must be open before the screen runs, because PrintFormsStart reads the settings
  // through them.
  if (DocPrintFilesOpen(kind, &screen.files) != 0) return 0;
  screen.form.controller = &screen;
  const DocPrintScreenParts parts{PrintFormsScreenName(kind), kPrintFormsWindowTop, kPrintFormsWindowLeft,
                                  kPrintFormsWindowBottom, kPrintFormsWindowRight, &PrintFormsStart, &Leave,
                                  &EditForm, &Lookup, &PrintFormsRun};
  if (DocPrintScreenRun(&screen.form, screen.Fields(), parts) != 0) return 27;
  return 0;
}
