/*
 * Asks for a product, a reference, a quantity and a number of copies, then hands them to the BOM
 * print. BomPrintScreen creates the work files, opens the data files and the window, binds the
 * keys and runs the form; ScreenInit sets the starting values and reads the job settings. The
 * handlers share one BomPrintScreenState, which they reach through the form's controller.
 * ProductCheck leaves the product record in that state and ScreenRead needs it to parse the
 * quantity, so PrintKey runs the check before it reads the screen.
 */
#include "maint/bom/bomprint_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/users.h"
#include "lookups/flymaster.h"
#include "maint/forms/formnames_screen.h"
#include "maint/notes/texteditor.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "reports/bomprint.h"
#include "reports/forms/formjob.h"

namespace {

constexpr int kHelpReference = 554;
constexpr int kHelpQuantity = 555;
constexpr int kHelpCopies = 556;
// BomPrintScreen returns this when the template or the window does not open. Work files or data
// files that cannot be opened give 0, the same as a normal run.
constexpr int kStopped = 27;
constexpr int kEditorLineLength = 140;

int32_t ProductCheck(TagForm* form);

struct BomPrintScreenState : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(BomPrintFieldTable());
  std::string callerCode;
  // The order counts: slot 0 is the product file for ProductCheck and the lookup, slot 1 is what
  // BomJobRead and BomPrintSelection are given.
  FileSet files;  // ZORPROD, ZORGNRL
  BomWorkFiles work;
  BomPrintJob job;
  // The record ProductCheck read last; a failed read clears it.
  TagProduct product{};
  FieldTableEntry* F() { return fields.data(); }
};

BomPrintScreenState* Of(TagForm* form) { return PkController<BomPrintScreenState>(form); }

FieldBindings Bindings() {
  return {
      FieldUnbound(kBomPrintFieldProduct, "%-14sC").OnExit(&ProductCheck),
      FieldUnbound(kBomPrintFieldReference, "%-10sC", kHelpReference),
      FieldUnbound(kBomPrintFieldQuantity, "%-4u", kHelpQuantity),
      FieldUnbound(kBomPrintFieldCopies, "%3d", kHelpCopies),
  };
}

// Strips blanks at both ends only, so "  AB 12 " becomes "AB 12" and a field of nothing but blanks
// becomes empty.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// The product of the code typed: 0 an assembly, else the screen stays.
int32_t ProductCheck(TagForm* form) {
  BomPrintScreenState* s = Of(form);
  if (!s) return kPkStay;
  const std::string code = Trimmed(PkFieldText(s->F(), kBomPrintFieldProduct));
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, code);
  NxSetDefaults(s->files[0], 0, -1);
  const int st = NxRead(nx::kOpGetEqual, s->files[0], key, &s->product, sizeof s->product);
  if (st == 0) {
    // Both 'N' and a zero byte mean that the product is no assembly; other values of the flag
    // pass.
    if (s->product.assemblyFlag != 'N' && s->product.assemblyFlag != 0) return kPkGoOn;
    MsgShow(kMsgBomNotAssembly, kMsgOwnHelp);
    return kPkStay;
  }
  // The read failed, so nothing of an earlier product may stay behind for ScreenRead to use.
  s->product = TagProduct{};
  // A missing key and the end of the file mean the same to the user: no such product. Other
  // statuses are reported as database errors.
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile) MsgShow(kMsgBomNoProduct, kMsgOwnHelp);
  else MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
  return kPkStay;
}

int32_t ScreenInit(TagForm* form) {
  BomPrintScreenState* s = Of(form);
  if (!s) return kPkEnd;
  PkFieldSet(s->F(), kBomPrintFieldCopies, "1");
  PkFieldSet(s->F(), kBomPrintFieldQuantity, "1");
  if (!PkTextIsBlank(s->callerCode.c_str())) {
    PkFieldSet(s->F(), kBomPrintFieldProduct, s->callerCode.c_str());
    // The result is not needed here: a refused code has shown its message, and the form still
    // opens with it in the field so that it can be corrected.
    ProductCheck(form);
  }
  // Relies on the field numbers running without a gap from the product to the copies.
  for (int f = kBomPrintFieldProduct; f <= kBomPrintFieldCopies; ++f) PkFieldRedisplay(s->F(), f);
  // Without the job settings F3, F9 and F10 have nothing to work on, so the form ends at once.
  if (!BomJobRead(s->files[1], &s->job)) return kPkEnd;
  return kPkGoOn;
}

int32_t FormEditKey(TagForm* form) {
  BomPrintScreenState* s = Of(form);
  if (!s) return kPkStay;
  if (!UserHasRight(kRightBomFormEdit, 0, SignedOnUserId().c_str(), 1)) return kPkStay;
  char path[kFormPathSize] = {};
  // The path depends on the formats in the job, so names changed with F9 count for the next F3.
  if (FormFilePath(FormTypeMap(kBomDocumentType), path, sizeof path, s->job.formats) != 0) return kPkStay;
  int handle = -1;
  TextEditorRun(2, 1, 20, 77, kEditorLineLength, &handle, path, true, 0);
  return kPkStay;
}

// F5: the products, from the text of the field the cursor is in.
int32_t LookupKey(TagForm* form) {
  BomPrintScreenState* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  TagProduct chosen{};
  if (!FlyProducts(PkFieldText(s->F(), field).c_str(), 0, s->files[0], &chosen, 4, 9, 14, '<', nullptr, 1))
    return kPkStay;
  // The code may fill its whole field with no terminator, so the length is bounded by the field
  // size.
  const std::string code(chosen.code, strnlen(chosen.code, sizeof chosen.code));
  PkFieldSet(s->F(), field, Trimmed(code).c_str());
  PkFieldRedisplay(s->F(), field);
  // ProductCheck has the last word: the key counts as accepted only when it passes, else its
  // message is shown and the cursor stays.
  return ProductCheck(form) == kPkGoOn ? kPkAccepted : kPkStay;
}

int32_t FormNamesKey(TagForm* form) {
  BomPrintScreenState* s = Of(form);
  if (s) EditFormatNames(2, 15, s->job.formats, &s->job.transInfo);
  return kPkStay;
}

// Call it only after ProductCheck has passed: the quantity is parsed with the buyFraction of the
// product now in the state.
void ScreenRead(BomPrintScreenState* s) {
  BomWorkFiles& w = s->work;
  const std::string code = Trimmed(PkFieldText(s->F(), kBomPrintFieldProduct));
  PkTextCopy(w.assemblyCode, sizeof w.assemblyCode, code.c_str());
  PkTextCopy(w.reference, sizeof w.reference, Trimmed(PkFieldText(s->F(), kBomPrintFieldReference)).c_str());
  // atoi turns blank text into 0, which is passed on as it is.
  w.copies = std::atoi(PkFieldText(s->F(), kBomPrintFieldCopies).c_str());
  double units = 0;
  PkQtyParse(PkFieldText(s->F(), kBomPrintFieldQuantity).c_str(), ProductFraction(s->product.buyFraction), &units, 1);
  w.quantity = units;
  w.date = SessionWorkingDate();
}

// F10: every print ends the screen; a form that cannot be opened keeps it.
int32_t PrintKey(TagForm* form) {
  BomPrintScreenState* s = Of(form);
  if (!s) return kPkStay;
  // Checked again at print time, so that the record in the state belongs to the code now on the
  // screen.
  if (ProductCheck(form) != kPkGoOn) {
    PkFieldCursor(s->F(), kBomPrintFieldProduct);
    return kPkCursorPlaced;
  }
  ScreenRead(s);
  return BomPrintSelection(&s->work, s->files[1], &s->job) ? kPkEnd : kPkStay;
}

}  // namespace

const FieldBindings& BomPrintFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

int BomPrintScreen(const char* code) {
  BomPrintScreenState screen;
  if (BomWorkCreate(&screen.work, DataPath()) != 1) return 0;
  // A std::string must not be built from a null pointer, so a null code becomes empty text.
  screen.callerCode = code ? code : "";
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  // The work files exist by now, so this way out has to remove them as well as end the session.
  if (screen.files.Open({kProductFile, kFileGnrl}) != 0) {
    BomWorkRemove(&screen.work);
    PkSessionEnd(&form);
    return 0;
  }
  int result = 0;
  if (PkTemplateLoad(&form, screen.F(), kBomPrintFieldProduct) &&
      EntryWindowOpen(&form, {"RSGetPrnBOM", 4, 19, 10, 59, kKeysLookup | kKeysF10Process, kColorsSubEntry})) {
    ScreenKeysInit(&form.keys, kKeysLookup | kKeysF10Process, 0);
    ScreenKeyBind(&form.keys, kPkKeyF3, &FormEditKey);
    PkKeyCaption(&form.keys, kPkKeyF3, "Edit Form");
    PkKeyMenuText(&form.keys, kPkKeyF3, "Edit the Form");
    ScreenKeyBind(&form.keys, kPkKeyF5, &LookupKey);
    ScreenKeyBind(&form.keys, kPkKeyF9, &FormNamesKey);
    PkKeyCaption(&form.keys, kPkKeyF9, "Forms");
    PkKeyMenuText(&form.keys, kPkKeyF9, "Form Names");
    ScreenKeyBind(&form.keys, kPkKeyF10, &PrintKey);
    PkKeyUnbind(&form.keys, kPkKeyF2);
    PkKeyFinish(&form.keys);
    form.startRoutine = &ScreenInit;
    EntryFormRunClose(&form);
  } else {
    result = kStopped;
  }
  PkSessionEnd(&form);
  // Reached whether the form ran or the window failed, so the work files do not outlive the
  // screen.
  BomWorkRemove(&screen.work);
  screen.files.Close();
  return result;
}
