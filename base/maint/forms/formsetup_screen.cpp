/*
 * Edits the print settings of one document type at a time: width, numbering, last number, copies,
 * method and the check options. Show reads the two settings records under lock, and Fill puts the
 * current type's entry on the screen. Take moves the fields back into the records in memory; the
 * edit, names and save keys all go through TakeChecked first, but Save alone writes these records
 * to the file. Hide shows or hides fields by the bit mask of the current type. EditFormSetup runs
 * the form and drops the locks at the end.
 */
#include "maint/forms/formsetup_screen.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
#include "core/filehandle.h"
#include "core/gnrl.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/txnscope.h"
#include "lookups/flyvariables.h"
#include "maint/forms/formnames_screen.h"
#include "maint/notes/texteditor.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/formatpref_record.h"
#include "records/transinfoextpref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formjob.h"
#include "reports/forms/labels.h"

namespace {

constexpr int kMsgNumberRange = 1561;
constexpr int kMsgNumberLowered = 623;
constexpr int kMsgWhichStatement = 1103;
constexpr int kEditorLineLength = 140;
// The two form slots of a statement; the user picks between them in FormSlotForEdit.
constexpr int kFormatSlotState = 6;
constexpr int kFormatSlotStateBal = 7;

// The values are the field numbers of the screen, starting at 1, and also the bit positions in the
// masks of Fields and FormSetupHiddenFields. A new field changes both uses, and kFields must stay
// the last one.
enum Field {
  kFieldType = 1,
  kFieldWidth,
  kFieldQuantity,
  kFieldNumbering,
  kFieldLastNumber,
  kFieldCompact,
  kFieldWideText,
  kFieldLines,
  kFieldCopies,
  kFieldMethod,
  kFieldCheckKind,
  kFieldCheckOption,
};
constexpr int kFields = kFieldCheckOption;

struct DocKind {
  char letter;
  const char* name;
  int type;
};
// The order must match kTypeChoices and kTypeKeys, because a choice number is simply the index
// plus one: choice 4 is Sales Quotes in the list, 'Q' among the keys and kKinds[3] here.
constexpr DocKind kKinds[kFormSetupTypes] = {
    {'O', "Purchase Order", kDocumentTypePurchaseOrder},
    {'M', "Merchandise Received", kDocumentTypeMerchReceived},
    {'R', "Purchase Return", 3},
    {'Q', "Sales Quotes", kDocumentTypeQuote},
    {'I', "Invoices", kDocumentTypeInvoice},
    {'S', "Sales Returns", kDocumentTypeSalesReturn},
    {'P', "Billing Packing List", kDocumentTypePackingList},
    {'C', "Purchasing Check List", kDocumentTypeCheckList},
    {'T', "Statements", kDocumentTypeStatement},
    {'A', "Assembly Bill Of Materials", kDocumentTypeBillOfMaterials},
    {'H', "Cash Receipts", kDocumentTypeCashReceipt},
    {'K', "Checks", kDocumentTypeCheck},
};

constexpr const char* kTypeChoices =
    "\x01Purchase Order,Merchandise Received,Purchase Return,Sales Quotes,Invoices,Sales Returns,"
    "Billing Packing List,Purchasing Check List,Statements,Assembly Bill Of Materials,Cash Receipts,Checks";
constexpr const char* kTypeKeys = "OMRQISPCTAHK";

// Sets bit n for field n, so {3, 5} gives 8 + 32 = 40. Bit 0 stays free, as no field has number 0.
unsigned Fields(std::initializer_list<int> fields) {
  unsigned bits = 0;
  for (int f : fields) bits |= 1u << f;
  return bits;
}

int32_t TypeLeave(TagForm* form);
int32_t MethodLeave(TagForm* form);
int32_t NumberingLeave(TagForm* form);
int32_t LastNumberCheck(TagForm* form);
int32_t SmallNumberCheck(TagForm* form);

// The fields hold no pointers into the records; Fill and Take move the values. "\x01" stands apart
// from "Decimal" because D is a hex digit and would otherwise be read as part of the escape.
FieldBindings Bindings() {
  return {
      FieldUnbound(kFieldType, "%-27sm", 162).Choices(kTypeChoices).OnExit(&TypeLeave),
      FieldUnbound(kFieldWidth, "%-12sm", 481).Choices("\x01Large fonts,Small fonts"),
      FieldUnbound(kFieldQuantity, "%-9sm", 167).Choices("\x01" "Decimal,Fraction"),
      FieldUnbound(kFieldNumbering, "%-4sm", 165).Choices("\x01No,Yes").OnExit(&NumberingLeave),
      FieldUnbound(kFieldLastNumber, "%-11s", 166).OnExit(&LastNumberCheck),
      FieldUnbound(kFieldCompact, "%-4sm", 482).Choices("\x01Yes,No"),
      FieldUnbound(kFieldWideText, "%-4sm", 483).Choices("\x01Yes,No"),
      FieldUnbound(kFieldLines, "%3d", 485).OnExit(&SmallNumberCheck),
      FieldUnbound(kFieldCopies, "%3d", 563).OnExit(&SmallNumberCheck),
      FieldUnbound(kFieldMethod, "%-12sm", 163).Choices("\x01None,Laser forms").OnExit(&MethodLeave),
      FieldUnbound(kFieldCheckKind, "%-11sm", 1286).Choices("\x01Normal,Custom,OCR Checks"),
      FieldUnbound(kFieldCheckOption, "%-4sm", 1287).Choices("\x01Yes,No"),
  };
}

// State of one run. info and ext hold the entries of all the types, so changes taken for one type
// stay in memory while another is shown. type indexes the entries and must be a valid document
// type.
struct FormSetupScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(FormSetupFieldTable());
  FileHandle gnrl;
  FormatPref formats{};
  TransInfoPref info{};
  TransInfoExtPref ext{};
  int type = kDocumentTypePurchaseOrder;
  // The print method as last read or chosen. It may hold an older letter until Take turns that
  // into 'N'.
  char method = 'N';
  FieldTableEntry* F() { return fields.data(); }
};

FormSetupScreen* Of(TagForm* form) { return PkController<FormSetupScreen>(form); }

// The reverse of FormSetupType; a type missing from kKinds falls back to the first choice.
int ChoiceOfType(int type) {
  for (int i = 0; i < kFormSetupTypes; ++i)
    if (kKinds[i].type == type) return i + 1;
  return 1;
}

// The entry whose numbering option a type follows: the packing list the
// invoice's, the check list the purchase order's.
int NumberingOwner(int type) {
  if (type == kDocumentTypePackingList) return kDocumentTypeInvoice;
  if (type == kDocumentTypeCheckList) return kDocumentTypePurchaseOrder;
  return type;
}

void Hide(FormSetupScreen* s) {
  const unsigned hidden = FormSetupHiddenFields(s->type);
  // Sets both states, so fields hidden for the previous type come back. The type field itself is
  // left out and stays in view.
  for (int f = kFieldWidth; f <= kFields; ++f) PkFieldShow(s->F(), f, (hidden & (1u << f)) == 0);
}

void Fill(FormSetupScreen* s) {
  FieldTableEntry* f = s->F();
  const int t = s->type;
  const TransInfoEntry& e = s->info.entries[t];
  PkChoiceSet(f, kFieldWidth, e.width == 'N' ? 1 : 2);
  // Read from the owning entry, so a packing list shows the invoice's option even if its own flag
  // differs.
  PkChoiceSet(f, kFieldNumbering, s->info.entries[NumberingOwner(t)].numberingFlag == 'Y' ? 2 : 1);
  PkChoiceSet(f, kFieldQuantity, e.quantityMode == 'D' ? 1 : 2);
  PkChoiceSet(f, kFieldCompact, e.compactAddress == 'Y' ? 1 : 2);
  PkChoiceSet(f, kFieldWideText, e.wideDescription == 'Y' ? 1 : 2);
  PkFieldSet(f, kFieldLastNumber, std::to_string(s->info.lastNumbers[t]).c_str());
  PkFieldSetNumber(f, kFieldLines, e.linesPerItem);
  PkFieldSetNumber(f, kFieldCopies, s->ext.copies[t]);
  // The raw letter is kept, while the screen shows anything but 'C' as None.
  s->method = e.printMethod;
  PkChoiceSet(f, kFieldMethod, e.printMethod == 'C' ? 2 : 1);
  PkChoiceSet(f, kFieldCheckOption, e.checkOption == 'Y' ? 1 : 2);
  // A letter other than 'C' or 'O' shows as Normal, and Take then stores it as 'N'.
  PkChoiceSet(f, kFieldCheckKind, e.checkKind == 'C' ? 2 : e.checkKind == 'O' ? 3 : 1);
  for (int n = kFieldWidth; n <= kFields; ++n) PkFieldRedisplay(f, n);
}

// Field 5's text as a last-used number: digits only, at most 4294967295.
bool LastNumberOf(const std::string& text, uint32_t* out) {
  std::string t = text;
  // The trim works in place on the buffer, so the string is cut afterwards to the length up to the
  // new terminator.
  PkTextTrim(t.data());
  t.resize(std::strlen(t.c_str()));
  // Ten digits are the most a 32-bit number needs, and the limit keeps strtoull from overflowing.
  // 4294967296 passes this test but fails the next one.
  if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long v = std::strtoull(t.c_str(), nullptr, 10);
  if (v > UINT32_MAX) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// The fields into the current type's entry, with the settings other types
// share. False (the record untouched) when field 5 holds no number.
bool Take(FormSetupScreen* s) {
  // Hidden fields are read as well. They still hold what Fill put there, so their settings
  // survive.
  FieldTableEntry* f = s->F();
  uint32_t last = 0;
  // Must come before the first assignment, so that a bad number leaves the record as it was.
  if (!LastNumberOf(PkFieldText(f, kFieldLastNumber), &last)) return false;
  const int t = s->type;
  TransInfoPref& info = s->info;
  TransInfoEntry& e = info.entries[t];
  // Only 'C' survives: the older methods print as none, so they are stored so.
  if (s->method != 'C') s->method = 'N';
  e.setupMark = 'N';
  e.width = PkChoiceGet(f, kFieldWidth) == 1 ? 'N' : 'C';
  const char numbering = PkChoiceGet(f, kFieldNumbering) == 2 ? 'Y' : 'N';
  // These two types only follow another entry, so their own choice isn't stored; the lines further
  // down copy the owner's flag to them.
  if (t != kDocumentTypePackingList && t != kDocumentTypeCheckList) e.numberingFlag = numbering;
  if (t == kDocumentTypeInvoice) info.entries[kDocumentTypeRecurringInvoice].numberingFlag = numbering;
  e.quantityMode = PkChoiceGet(f, kFieldQuantity) == 1 ? 'D' : 'F';
  e.compactAddress = PkChoiceGet(f, kFieldCompact) == 1 ? 'Y' : 'N';
  e.wideDescription = PkChoiceGet(f, kFieldWideText) == 1 ? 'Y' : 'N';
  info.lastNumbers[t] = last;
  // Goods received share the purchase order's numbering. Saving an order with Yes and 500 gives
  // the receipt entry 'Y' and 500 too, and the check list gets 'Y' below.
  if (t == kDocumentTypePurchaseOrder) {
    info.lastNumbers[kDocumentTypeMerchReceived] = last;
    info.entries[kDocumentTypeMerchReceived].numberingFlag = e.numberingFlag;
  }
  info.entries[kDocumentTypePackingList].numberingFlag = info.entries[kDocumentTypeInvoice].numberingFlag;
  info.entries[kDocumentTypeCheckList].numberingFlag = info.entries[kDocumentTypePurchaseOrder].numberingFlag;
  // The casts rely on SmallNumberCheck having kept both fields within 0 to 999.
  e.linesPerItem = static_cast<int16_t>(PkFieldNumber(f, kFieldLines));
  s->ext.copies[t] = static_cast<uint16_t>(PkFieldNumber(f, kFieldCopies));
  e.printMethod = s->method;
  e.checkOption = PkChoiceGet(f, kFieldCheckOption) == 1 ? 'Y' : 'N';
  const int kind = PkChoiceGet(f, kFieldCheckKind);
  e.checkKind = kind == 2 ? 'C' : kind == 3 ? 'O' : 'N';
  return true;
}

// Takes the fields; a lowered last-used number goes on only when the user
// says so. False: the cursor stays and nothing was taken.
bool TakeChecked(FormSetupScreen* s) {
  // Compared with the number in memory, which Take replaces. Once 500 lowered to 400 has been
  // accepted, a later key compares with 400 and doesn't ask again.
  const uint32_t before = s->info.lastNumbers[s->type];
  uint32_t last = 0;
  if (!LastNumberOf(PkFieldText(s->F(), kFieldLastNumber), &last)) {
    MsgShow(kMsgNumberRange, kMsgOwnHelp);
    PkFieldCursor(s->F(), kFieldLastNumber);
    return false;
  }
  if (last < before) {
    int choice = 1;
    MsgAsk(kMsgNumberLowered, kMsgOwnHelp, &choice, "\x01" "Continue,Cancel,F1 Help");
    // Only the first button goes on; an equal or higher number gets here with no question at all.
    if (choice != 1) return false;
  }
  return Take(s);
}

int ReadLocked(FormSetupScreen* s, void* record, int size, const char* key) {
  // Uses the multiple-record lock, since the screen holds both settings records at once. The lock
  // doesn't wait, so a record held elsewhere comes back as an error status.
  return GnrlRecordGet(nx::kLockMultipleNoWait, s->gnrl.get(), static_cast<int16_t>(size), key, record);
}

int32_t Show(TagForm* form) {
  FormSetupScreen* s = Of(form);
  if (!s) return kPkEnd;
  if (FormFormatsGet(s->gnrl.get(), &s->formats) != 0) return kPkEnd;
  // A throwaway buffer: the locked read that follows is the one that fills s->ext.
  TransInfoExtPref made{};
  if (TransInfoExtRead(s->gnrl.get(), &made) != 0) return kPkEnd;
  if (ReadLocked(s, &s->ext, sizeof s->ext, kPrefKeyTransInfoExt) != 0) return kPkEnd;
  if (ReadLocked(s, &s->info, sizeof s->info, kPrefKeyTransInfo) != 0) return kPkEnd;
  // The type field has to be set here, because Fill starts at the width.
  PkChoiceSet(s->F(), kFieldType, ChoiceOfType(s->type));
  PkFieldRedisplay(s->F(), kFieldType);
  Fill(s);
  Hide(s);
  return kPkGoOn;
}

int32_t TypeLeave(TagForm* form) {
  FormSetupScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int type = FormSetupType(PkChoiceGet(s->F(), kFieldType));
  if (type < 0) return kPkStay;
  // Refills only on a real change, so passing through the field doesn't undo what was typed in the
  // others. On a change the new type's values replace the fields, and only what Take had already
  // stored of the old type remains.
  if (type != s->type) {
    s->type = type;
    Fill(s);
  }
  Hide(s);
  // F9 starts out disabled; leaving this field or the method field turns it on.
  PkKeyEnable(&form->keys, kPkKeyF9, true);
  return kPkGoOn;
}

int32_t NumberingLeave(TagForm* form) {
  FormSetupScreen* s = Of(form);
  if (s) Hide(s);
  return kPkGoOn;
}

int32_t MethodLeave(TagForm* form) {
  FormSetupScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const char chosen = PkChoiceGet(s->F(), kFieldMethod) == 2 ? 'C' : 'N';
  // Compares what the screen can show, so an older letter displayed as None doesn't count as
  // changed when None is left standing.
  const bool changed = chosen != (s->method == 'C' ? 'C' : 'N');
  PkKeyEnable(&form->keys, kPkKeyF9, true);
  if (!changed) return kPkGoOn;
  // Take stores s->method and not the field, so a new choice has to be recorded here.
  s->method = chosen;
  PkFieldRedisplay(s->F(), kFieldMethod);
  PkFieldCursor(s->F(), kFieldLines);
  return kPkCursorPlaced;
}

int32_t LastNumberCheck(TagForm* form) {
  FormSetupScreen* s = Of(form);
  if (!s) return kPkGoOn;
  uint32_t last = 0;
  if (LastNumberOf(PkFieldText(s->F(), kFieldLastNumber), &last)) return kPkGoOn;
  MsgShow(kMsgNumberRange, kMsgOwnHelp);
  return kPkStay;
}

// Lines per item and copies: 0 to 999 (a negative copies value would be
// stored as 65535 copies).
int32_t SmallNumberCheck(TagForm* form) {
  FormSetupScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const double v = PkFieldNumber(s->F(), PkFieldCurrent(form));
  if (v >= 0 && v <= 999) return kPkGoOn;
  MsgShow(kMsgNumberRange, kMsgOwnHelp);
  return kPkStay;
}

// Both records land together or neither does.
int32_t Save(TagForm* form) {
  FormSetupScreen* s = Of(form);
  if (!s) return kPkStay;
  // Comes before the transaction begins, because it may stop to ask the user about a lowered
  // number.
  if (!TakeChecked(s)) return kPkStay;
  TxnScope txn(kFileGnrl);
  if (txn.Begin() != 0) return kPkStay;
  TransInfoPref storedInfo{};
  // Read for its lock and to make this the current record, since the update is given no key; the
  // contents are dropped and s->info is written. The second record is read after the first update
  // for the same reason.
  if (ReadLocked(s, &storedInfo, sizeof storedInfo, kPrefKeyTransInfo) != 0) return kPkEnd;
  int st = NxWrite(nx::kOpUpdate, s->gnrl.get(), nullptr, &s->info, sizeof s->info);
  if (st == 0) {
    TransInfoExtPref storedExt{};
    if (ReadLocked(s, &storedExt, sizeof storedExt, kPrefKeyTransInfoExt) != 0) return kPkEnd;
    st = NxWrite(nx::kOpUpdate, s->gnrl.get(), nullptr, &s->ext, sizeof s->ext);
  }
  if (st != 0) {
    // Undoes a first update already made when the second fails, and does so before the message, so
    // the transaction isn't left open while the user reads it.
    txn.Abort();
    MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
    return kPkStay;
  }
  if (txn.Commit() != 0) return kPkStay;
  return kPkStartOver;
}

// The variables category of the form editor's F5 and the form slot of the
// current type; slot -1 when the user cancelled.
int FormSlotForEdit(FormSetupScreen* s) {
  // Besides returning the slot, this sets the variables category, so it must run before the editor
  // opens. Statements alone ask a question: answer 1 gives slot 6, answer 2 slot 7.
  switch (s->type) {
    case kDocumentTypeStatement: {
      FlyVariablesSetType(3);
      int choice = 1;
      MsgAsk(kMsgWhichStatement, kMsgOwnHelp, &choice);
      if (choice == 1) return kFormatSlotState;
      if (choice == 2) return kFormatSlotStateBal;
      return -1;
    }
    case kDocumentTypeCashReceipt:
    case kDocumentTypeCheck:
      FlyVariablesSetType(7);
      break;
    case kDocumentTypeBillOfMaterials:
      FlyVariablesSetType(6);
      break;
    default:
      FlyVariablesSetType(4);
  }
  return FormTypeMap(s->type);
}

int32_t EditKey(TagForm* form) {
  FormSetupScreen* s = Of(form);
  // The fields are taken first so that the editor below gets the width now on the screen. This
  // changes memory only; the file waits for Save.
  if (!s || !TakeChecked(s)) return kPkStay;
  const int slot = FormSlotForEdit(s);
  if (slot < 0) return kPkStay;
  char path[kFormPathSize] = {};
  if (FormFilePath(slot, path, sizeof path, &s->formats) != 0) return kPkStay;
  int handle = -1;
  TextEditorRun(2, 1, 20, 77, kEditorLineLength, &handle, path, true,
                s->info.entries[s->type].width == 'C' ? 1 : 0);
  TransInfoPref scratch{};
  // Read again for the lock after the editor; the contents go to scratch so that unsaved changes
  // in s->info aren't overwritten.
  if (ReadLocked(s, &scratch, sizeof scratch, kPrefKeyTransInfo) != 0) return kPkEnd;
  return kPkStay;
}

int32_t NamesKey(TagForm* form) {
  FormSetupScreen* s = Of(form);
  if (!s || !TakeChecked(s)) return kPkStay;
  // Hands over the settings just taken, so printing from the names screen follows them before they
  // are saved. A save there also updates s->formats, and EditKey then finds the renamed form
  // files.
  EditFormatNames(2, 15, &s->formats, &s->info);
  TransInfoPref scratch{};
  if (ReadLocked(s, &scratch, sizeof scratch, kPrefKeyTransInfo) != 0) return kPkEnd;
  return kPkStay;
}

// The test-printer screen's F3 reaches this screen from below.
[[maybe_unused]] const bool g_testPrinterHooked = (TestPrinterFormSetupSet(&EditFormSetup), true);

}  // namespace

const FieldBindings& FormSetupFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

// Gives -1 for a choice outside the list; TypeLeave then keeps the user in the field.
int FormSetupType(int choice) { return choice >= 1 && choice <= kFormSetupTypes ? kKinds[choice - 1].type : -1; }

unsigned FormSetupHiddenFields(int type) {
  switch (type) {
    case kDocumentTypePackingList:
    case kDocumentTypeMerchReceived:
    case kDocumentTypeCheckList:
      return Fields({kFieldNumbering, kFieldLastNumber, kFieldCheckKind, kFieldCheckOption});
    case kDocumentTypeStatement:
      return Fields({kFieldQuantity, kFieldNumbering, kFieldLastNumber, kFieldWideText, kFieldCheckKind,
                     kFieldCheckOption});
    case kDocumentTypeBillOfMaterials:
      return Fields({kFieldNumbering, kFieldLastNumber, kFieldWideText, kFieldCheckKind, kFieldCheckOption});
    case kDocumentTypeCashReceipt: {
      unsigned bits = 0;
      // Hides fields 3 to 12, mask 8184, so a cash receipt keeps just the type and the width.
      for (int f = kFieldQuantity; f <= kFieldCheckOption; ++f) bits |= 1u << f;
      return bits;
    }
    case kDocumentTypeCheck: {
      unsigned bits = 0;
      // Stops at field 10, mask 2040, so the check kind and check option stay in view. The other
      // types hide those two.
      for (int f = kFieldQuantity; f <= kFieldMethod; ++f) bits |= 1u << f;
      return bits;
    }
    default:
      return Fields({kFieldCheckKind, kFieldCheckOption});
  }
}

// Its address is also registered with TestPrinterFormSetupSet during static initialisation, so the
// signature must keep fitting that hook. It returns 0 even when the file or the template could not
// be opened.
int EditFormSetup() {
  FormSetupScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (screen.gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll) == 0 &&
      PkTemplateLoad(&form, screen.F(), kFieldType)) {
    PkFieldChoiceKeys(screen.F(), kFieldType, kTypeKeys);
    // Done before the window opens, so that the starting type's unused fields don't appear on it.
    Hide(&screen);
    if (EntryWindowOpen(&form, {"RSEditFormSetup", 5, 13, 19, 67, kKeysF10Save, kColorsEntry})) {
      ScreenKeysInit(&form.keys, kKeysF10Save, 0);
      ScreenKeyBindNamed(&form.keys, kPkKeyF3, &EditKey, "Edit Form", "Edit the Form");
      ScreenKeyBindNamed(&form.keys, kPkKeyF9, &NamesKey, "Forms", "Form Names");
      ScreenKeyBind(&form.keys, kPkKeyF10, &Save);
      PkKeyFinish(&form.keys);
      // Follows PkKeyFinish, when the key set is complete; TypeLeave or MethodLeave enables F9
      // later.
      PkKeyEnable(&form.keys, kPkKeyF9, false);
      form.startRoutine = &Show;
      form.leaveRoutine = &ScreenLeaveRoutine;
      EntryFormRunClose(&form);
    }
    // Releases the record locks taken through ReadLocked, however the form ended. It needs the
    // file handle, which stays open until screen goes out of scope.
    const int st = NxUnlock(nx::kOpUnlockAll, screen.gnrl.get(), 0);
    if (st != 0) MsgDbError(st, 0, -2, kFileGnrl, 0);
  }
  PkSessionEnd(&form);
  return 0;
}
