// The print invoices screen "RSPRINTINVOICES" (command 236): two ranges,
// each over a key chosen in its key field; its from and to fields take the
// key's picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/menunotice.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "docs/doc_kinds.h"
#include "docs/doc_printrun.h"
#include "docs/doc_printscreens.h"
#include "lookups/flycustvend.h"
#include "lookups/flytrans.h"
#include "lookups/flyvariables.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"

namespace {

// Each range takes three fields in a row: key, from, to. FromOf(range) + 1 is used as the end
// bound throughout, so the from and to fields must stay neighbours.
enum Field {
  kFieldList = 1,
  kFieldKey1,
  kFieldFrom1,
  kFieldTo1,
  kFieldKey2,
  kFieldFrom2,
  kFieldTo2,
  kFieldReprint,
  kFieldCopies,
};
constexpr int kMsgDateInvalid = 13;
// The keys in the order of the key fields' choices, and the picture of a
// range's bounds under each.
constexpr int32_t kKeys[] = {kInvoiceKeyNumber, kInvoiceKeyDate, kInvoiceKeyCode, kInvoiceKeyName};
// Runs parallel to kKeys, kKeyChoices and kKeyCodes. A new key needs an entry at the same position
// in all four, and the limit of 4 in KeyExit raised.
constexpr const char* kPictures[] = {"%-10sC", "nn/nn/nn", "%-10sC", "%-40s"};
constexpr char kKeyChoices[] = "\x01Invoice Number,Invoice Date,Customer Code,Customer Name";
constexpr char kKeyCodes[] = "IDCN";

// State of one run. The job keeps a pointer to info, so both live here together, and the form's
// callbacks reach them through the controller.
struct PrintInvoicesScreen : PkFormController {
  PrintInvoicesScreen() : fields(FieldTableOf(PrintInvoicesFieldTable())) {}
  std::vector<FieldTableEntry> fields;
  TagForm form{};
  InvoicePrintJob job;
  TransInfoPref info{};
  // Indexes kKeys and kPictures from 0. It changes when a key field is left, so it always matches
  // the picture the bounds now have.
  int shownKey[2] = {0, 0};  // choice index of the key the bounds follow
  FieldTableEntry* Fields() { return fields.data(); }
};

int FromOf(int range) { return range == 0 ? kFieldFrom1 : kFieldFrom2; }
int KeyField(int range) { return range == 0 ? kFieldKey1 : kFieldKey2; }
// The range (0 or 1) of a bound field, or false for another field.
bool RangeOf(int field, int* range) {
  // range is written just on a match, so callers must test the result before using it.
  for (int r = 0; r < 2; ++r)
    if (field == FromOf(r) || field == FromOf(r) + 1) {
      *range = r;
      return true;
    }
  return false;
}

// The range's bounds take the picture of its key, emptied.
void BoundsShow(PrintInvoicesScreen* s, int range) {
  // Text typed under the old key means nothing under the new one, a date read as a customer code
  // for example, so both bounds are emptied along with the change of picture.
  for (int f = FromOf(range); f <= FromOf(range) + 1; ++f) {
    PkFieldFormatSet(s->Fields(), f, kPictures[s->shownKey[range]]);
    PkFieldSet(s->Fields(), f, "");
    PkFieldRedisplay(s->Fields(), f);
  }
  DocPrintRangeMarkers(&s->form, s->Fields(), FromOf(range));
}

// Prepares the copies field, the key letters and both pairs of bounds, then reads the settings,
// ending the screen if that fails.
int32_t Start(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkEnd;
  PkFieldSet(s->Fields(), kFieldCopies, "1");
  // A key's letter picks it: I, D, C, N.
  PkFieldChoiceKeys(s->Fields(), kFieldKey1, kKeyCodes);
  PkFieldChoiceKeys(s->Fields(), kFieldKey2, kKeyCodes);
  // The table creates the bounds with the wide name picture; this gives them the picture of the
  // first key, the invoice number.
  BoundsShow(s, 0);
  BoundsShow(s, 1);
  if (PrefRead(s->job.Files()[kPrintSlotGnrl], &s->info) != 0) {
    MsgShow(kMsgDocPrintNoSettings, kMsgOwnHelp);
    return kPkEnd;
  }
  return kPkGoOn;
}

int32_t KeyExit(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkGoOn;
  const int range = PkFieldCurrent(form) == kFieldKey1 ? 0 : 1;
  // The field's choice counts from 1 and the tables from 0: Customer Code is choice 3, index 2.
  const int chosen = PkChoiceGet(s->Fields(), KeyField(range)) - 1;
  // Leaving the field with its key unchanged keeps the bounds already typed.
  if (chosen >= 0 && chosen < 4 && chosen != s->shownKey[range]) {
    s->shownKey[range] = chosen;
    BoundsShow(s, range);
  }
  return kPkGoOn;
}

// A date field's text may still hold its slashes, so a blank test would not do. A real date has at
// least one digit from 1 to 9, which makes both "  /  /  " and "00/00/00" empty.
bool DateEmpty(const std::string& text) { return text.find_first_of("123456789") == std::string::npos; }

// A number bound shows as stored; a date bound must be empty or a date.
int32_t BoundExit(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  int range = 0;
  if (!RangeOf(field, &range)) return kPkGoOn;
  // The key decides the check; code and name bounds are accepted as typed.
  const int32_t key = kKeys[s->shownKey[range]];
  if (key == kInvoiceKeyNumber) {
    DocPrintRangeFieldShow(form, s->Fields(), field, field == FromOf(range));
  } else if (key == kInvoiceKeyDate) {
    const std::string text = PkFieldText(s->Fields(), field);
    if (!DateEmpty(text) && PkFieldDate(s->Fields(), field) == 0) {
      MsgShow(kMsgDateInvalid, kMsgOwnHelp);
      // Staying keeps the cursor on the bound until the date is valid or emptied.
      return kPkStay;
    }
  }
  return kPkGoOn;
}

int32_t EditForm(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkStay;
  const int formType = DocPrintFormType(kDocInvoice, PkChoiceGet(s->Fields(), kFieldList) == 2);
  // The form type also picks the settings entry; any width other than 'N' opens the editor
  // condensed.
  DocPrintFormEdit(formType, s->job.Files()[kPrintSlotGnrl], s->info.entries[formType].width != 'N');
  return kPkStay;
}

// The range's key decides the list: customers for a code or name bound, invoices for a number or
// date bound. Leaving the list without a choice changes nothing.
int32_t Lookup(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  int range = 0;
  if (!RangeOf(field, &range)) return kPkStay;
  const int32_t key = kKeys[s->shownKey[range]];
  const std::string typed = FieldTextOf(PkFieldText(s->Fields(), field).c_str(), 64);
  std::string value;
  if (key == kInvoiceKeyCode || key == kInvoiceKeyName) {
    TagCustVend chosen{};
    if (!FlyCustomers(typed.c_str(), 0, s->job.Files()[kPrintSlotCustomers], &chosen, 4, 5, 13, 68, nullptr, 1))
      return kPkStay;
    // The same customer record serves both keys; the field receives the part that the range
    // compares.
    value = key == kInvoiceKeyCode ? FieldTextOf(chosen.code, sizeof chosen.code)
                                   : FieldTextOf(chosen.address.name, sizeof chosen.address.name);
  } else {
    TagBiPoHeader chosen{};
    int fromOrders = 0;
    if (!FlyInvc(typed.c_str(), 0, s->job.Files()[kPrintSlotHeader], &chosen, 3, 7, 15, 68, kDocInvoiceHeaderFile,
                 kDocInvoice, &fromOrders, 1))
      return kPkStay;
    if (key == kInvoiceKeyDate) {
      // A date goes in through the date setter, which is why this branch returns before the common
      // text path below.
      PkFieldSetDate(s->Fields(), field, chosen.docDate);
      PkFieldRedisplay(s->Fields(), field);
      return kPkAccepted;
    }
    value = std::string(chosen.docNumber, strnlen(chosen.docNumber, 10));
  }
  PkFieldSet(s->Fields(), field, value.c_str());
  PkFieldRedisplay(s->Fields(), field);
  return kPkAccepted;
}

// The shown pair of a range read into the job's range.
void RangeRead(PrintInvoicesScreen* s, int range) {
  InvoiceRange& r = s->job.ranges.range[range];
  const int key = s->shownKey[range];
  const int from = FromOf(range);
  // Reset first, so nothing from an earlier attempt stays behind when the user corrects a range
  // and prints again.
  r = InvoiceRange{};
  r.key = kKeys[key];
  const std::string fromText = PkFieldText(s->Fields(), from), toText = PkFieldText(s->Fields(), from + 1);
  if (r.key == kInvoiceKeyDate) {
    // The open flags are set apart from the dates, so a date of 0 here goes with an open bound and
    // is not read from the field.
    r.fromOpen = DateEmpty(fromText);
    r.toOpen = DateEmpty(toText);
    r.fromDate = r.fromOpen ? 0 : PkFieldDate(s->Fields(), from);
    r.toDate = r.toOpen ? 0 : PkFieldDate(s->Fields(), from + 1);
    return;
  }
  // The shown FIRST and LAST are not field text, so an open bound is found by a plain blank test.
  r.fromOpen = PkTextIsBlank(fromText.c_str());
  r.toOpen = PkTextIsBlank(toText.c_str());
  if (r.key == kInvoiceKeyNumber) {
    // Aligned as DocPrintRangeFieldShow does it, so the bounds have the form in which invoice
    // numbers are stored.
    r.from = DocPrintNumberAlign(fromText);
    r.to = DocPrintNumberAlign(toText);
  } else {
    r.from = FieldTextOf(fromText.c_str(), fromText.size());
    r.to = FieldTextOf(toText.c_str(), toText.size());
  }
}

// Both ranges read from the screen; a reversed one puts the cursor on its
// first bound (false).
bool PrintInvoicesValidate(PrintInvoicesScreen* s) {
  RangeRead(s, 0);
  RangeRead(s, 1);
  // Gives the index of the reversed range, or a negative number when both are in order; both
  // ranges must be read before the call.
  const int reversed = InvoiceRangesCheck(s->job.ranges);
  if (reversed < 0) return true;
  MsgShow(kMsgDocPrintRangeReversed, kMsgOwnHelp);
  PkFieldCursor(s->Fields(), FromOf(reversed));
  return false;
}

int32_t PrintInvoicesRun(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkEnd;
  // The validation has already placed the cursor, and kPkCursorPlaced tells the form to leave it
  // there. It also fills the job's ranges, so it must come before Run.
  if (!PrintInvoicesValidate(s)) return kPkCursorPlaced;
  s->job.choice.list = PkChoiceGet(s->Fields(), kFieldList) == 2;
  s->job.choice.reprint = PkChoiceGet(s->Fields(), kFieldReprint) == 2;
  s->job.choice.copies = std::atoi(PkFieldText(s->Fields(), kFieldCopies).c_str());
  s->job.info = &s->info;
  // The screen ends after the job whatever its outcome, unlike the one-kind screen, which stays
  // open when printing fails.
  s->job.Run(DocPrintEngine());
  return kPkEnd;
}

int32_t Leave(TagForm* form) { return ScreenLeaveRoutine(form); }

FieldBindings Bindings() {
  FieldBindings b;
  b.push_back(FieldUnbound(kFieldList, "%-10sm", 250).Choices("\x01No,Yes"));
  // Both ranges are built alike and share their exit routines, which find the range from the
  // current field.
  for (int range = 0; range < 2; ++range) {
    b.push_back(FieldUnbound(KeyField(range), "%-14sm", 1186).Choices(kKeyChoices, kKeyCodes).OnExit(&KeyExit));
    // The bounds are as wide as the widest key's (the name's); the picture
    // follows the key chosen.
    b.push_back(FieldUnbound(FromOf(range), "%-40s", 1186).OnExit(&BoundExit));
    b.push_back(FieldUnbound(FromOf(range) + 1, "%-40s", 1186).OnExit(&BoundExit));
  }
  b.push_back(FieldUnbound(kFieldReprint, "%-10sm", 252).Choices("\x01No,Yes"));
  b.push_back(FieldUnbound(kFieldCopies, "%3d", 253));
  return b;
}

}  // namespace

const FieldBindings& PrintInvoicesFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

// Returns 1 when the screen was left by a key other than Esc. Another kind, files that do not
// open, a screen that cannot be shown and Esc all give 0.
int PrintInvoices(int kind) {
  if (kind != kDocInvoice) return 0;
  PrintInvoicesScreen screen;
  FlyVariablesSetType(kFormVariableCategory);
  // Start reads the settings through the job's files, so they must be open before the screen runs.
  if (screen.job.FilesOpen() != 0) return 0;
  screen.form.controller = &screen;
  const DocPrintScreenParts parts{kPrintInvoicesScreenName, kPrintInvoicesWindowTop, kPrintInvoicesWindowLeft,
                                  kPrintInvoicesWindowBottom, kPrintInvoicesWindowRight, &Start, &Leave,
                                  &EditForm, &Lookup, &PrintInvoicesRun};
  if (DocPrintScreenRun(&screen.form, screen.Fields(), parts) != 0) return 0;
  return screen.form.lastKey == kPkKeyEsc ? 0 : 1;
}
