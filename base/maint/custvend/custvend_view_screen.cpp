/*
 * Shows one customer read-only on a file handle lent by the caller, then puts that handle's key
 * path and current record back. ViewCustHistory makes a ViewScreen the form's controller, and the
 * form's routines fetch it again through Of. Start and CodeCheck both lead to Show, which reads
 * the customer, has the open items totalled and fills the fields. CodeKeeper notes the code when
 * field 1 is entered, and CodeCheck compares against that note on the way out, so an unchanged
 * code costs no new read.
 */
#include "maint/custvend/custvend_view_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "lookups/flycustvend.h"
#include "lookups/flyopenitems.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/openitems/oihelpers.h"
#include "records/custvend_record.h"

namespace {

// F3 of the customer list opens the history.
[[maybe_unused]] const CustHistoryViewRoutine kHistoryViewSet = FlyCustHistoryViewSet(&ViewCustHistory);

constexpr int kCodeChars = 10;

struct ViewScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(CustViewFieldTable());
  // Neither handle is owned here: customers is the caller's, and openItems belongs to the
  // FileHandle in ViewCustHistory.
  int16_t customers = 0;
  int16_t openItems = 0;
  bool given = false;           // the caller gave a code
  char code[kCodeChars + 1] = {};  // the code buffer
  // Its code member also serves as CodeKeeper's note of the code on entry to field 1, so what
  // CodeCheck compares is not always the code of a record read.
  TagCustVend record{};
};

ViewScreen* Of(TagForm* form) { return PkController<ViewScreen>(form); }

// A null text counts as empty, and strnlen cuts anything longer than ten characters. The source
// therefore needs no terminator if it fills all ten.
void PadCode(const char* text, char out[kCodeChars + 1]) {
  CodeStoredForm(out, text ? std::string_view(text, strnlen(text, kCodeChars)) : std::string_view(),
                 kCustVendCodeChars);
}

// Looks the typed code up and fills the whole form from the result. Finding no customer is no
// error: the form is then blank with zero totals.
void Show(ViewScreen* s) {
  const std::string typed = PkFieldText(s->fields.data(), 1);
  char key[nx::kMaxKeyLength] = {};
  PadCode(typed.c_str(), key);
  TagCustVend& r = s->record;
  double current = 0, pastDue = 0, latest = 0;
  int32_t latestDate = 0;
  bool found = false;
  if (!PkTextIsBlank(typed.c_str())) {
    found = NxRead(nx::kOpGetEqual, s->customers, key, &r, sizeof r) == nx::kOk;
    if (!found) {
      // A code kept without its blanks.
      std::memset(key, 0, sizeof key);
      // Second try, with zero bytes after the typed characters where the first had the padded
      // form: "AB" is now followed by zeros up to the full key length.
      std::memcpy(key, typed.data(), std::min<size_t>(typed.size(), kCodeChars));
      found = NxRead(nx::kOpGetEqual, s->customers, key, &r, sizeof r) == nx::kOk;
    }
  }
  if (!found) {
    // Clearing the record keeps the previous customer's address and amounts off the form when the
    // new code is not found.
    r = TagCustVend{};
  } else {
    CustOpenItemTotals(s->openItems, &r, &current, &pastDue, &latest, &latestDate, SessionWorkingDate());
  }
  ShowFields(s->fields.data(), CustViewFieldTable(), &r);
  PkFieldSetNumber(s->fields.data(), 15, pastDue);
  PkFieldSetNumber(s->fields.data(), 16, latest);
  // Credit still available. A limit of 5000 with a balance of 1200 shows 3800; a balance of 1500
  // over a limit of 1000 shows -500.
  PkFieldSetNumber(s->fields.data(), 18, r.creditLimit - r.balance);
  PkFieldSetDate(s->fields.data(), 19, latestDate);
  PkFieldRedisplay(s->fields.data(), 0);
}

// Fills field 1 from the code buffer, not from the record, so what Close leaves in that buffer
// decides what a new start shows.
int32_t Start(TagForm* form) {
  ViewScreen* s = Of(form);
  if (!s) return kPkEnd;
  // A code chosen by the caller is locked, which ties the form to that one customer.
  PkFieldState(s->fields.data(), 1, s->given ? kPkStateProtected : kPkStateOpen);
  PkFieldSet(s->fields.data(), 1, FieldTextOf(s->code, sizeof s->code).c_str());
  Show(s);
  return kPkGoOn;
}

int32_t CodeKeeper(TagForm* form) {
  if (ViewScreen* s = Of(form)) PadCode(PkFieldText(s->fields.data(), 1).c_str(), s->record.code);
  return kPkGoOn;
}

// Refuses a blank code and reloads the form when the code differs from CodeKeeper's note. An
// unknown code still lets the cursor go on, over a blank form.
int32_t CodeCheck(TagForm* form) {
  ViewScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string typed = PkFieldText(s->fields.data(), 1);
  if (PkTextIsBlank(typed.c_str())) {
    MsgShow(kMsgCustViewCodeBlank, 0);
    return kPkStay;
  }
  // Both sides are compared in padded form, so trailing blanks alone do not count as a change.
  char padded[kCodeChars + 1];
  PadCode(typed.c_str(), padded);
  if (std::memcmp(padded, s->record.code, kCodeChars) != 0) Show(s);
  return kPkGoOn;
}

// Lists the open items for the code as typed, whether or not Show found a customer for it. The
// picked item is dropped and the form stays as it was.
int32_t OpenItemsKey(TagForm* form) {
  ViewScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string typed = PkFieldText(s->fields.data(), 1);
  if (PkTextIsBlank(typed.c_str())) return kPkStay;
  TagOpenInvoice item{};
  FlyOpenItems(typed.c_str(), nullptr, kOpenItemsEvery, s->openItems, &item, kOIFileReceivables, 5, 0, 13, 80);
  return kPkStay;
}

// With a caller's code there is nothing more to view and the form ends. Otherwise the cleared
// buffer makes the next Start ask for another code.
int32_t Close(TagForm* form) {
  ViewScreen* s = Of(form);
  if (!s) return kPkEnd;
  std::memset(s->code, 0, sizeof s->code);
  return s->given ? kPkEnd : kPkStartOver;
}

}  // namespace

// The code typed, the address block of the customer read (all blank when
// none), and the balance, open-item figures and credit beside it.
const FieldBindings& CustViewFieldTable() {
  using K = FieldKind;
  using R = TagCustVend;
  // Binds a member for display only; the last argument is its dictionary number.
  auto shown = [](int n, K kind, FieldMember m, const char* format, int16_t help, int16_t options, int dict) {
    return FieldBind(n, kind, m, format, help, options).Display().Dict(dict);
  };
  // Fields 15, 16, 18 and 19 have no member behind them, because Show calculates their values and
  // sets them by these same numbers. Renumbering here means changing Show as well.
  static const FieldBindings table = {
      FieldUnbound(1, "%-10sC", 45, 128).OnExit(&CodeCheck).OnEntry(&CodeKeeper),
      shown(2, K::kText, FIELD_AT(R, address.name), "%-40s", 46, 128, 53),
      shown(3, K::kText, FIELD_AT(R, address.contact), "%-40s", 47, 144, 54),
      shown(4, K::kText, FIELD_AT(R, address.addressLine1), "%-40s", 48, 144, 55),
      shown(5, K::kText, FIELD_AT(R, address.addressLine2), "%-40s", 48, 144, 56),
      shown(6, K::kText, FIELD_AT(R, address.city), "%-15s", 48, 144, 58),
      shown(7, K::kText, FIELD_AT(R, address.state), "%-3sC", 48, 144, 59),
      shown(8, K::kText, FIELD_AT(R, address.zipCode), "ccccc-cccc", 48, 144, 60),
      shown(9, K::kText, FIELD_AT(R, taxId), "%-13s", 49, 144, 11),
      shown(10, K::kText, FIELD_AT(R, address.phone), "(nnn) nnn-nnnn", 50, 144, 61),
      shown(11, K::kText, FIELD_AT(R, address.phone2), "(nnn) nnn-nnnn", 50, 144, 62),
      shown(12, K::kText, FIELD_AT(R, address.fax), "(nnn) nnn-nnnn", 50, 144, 63),
      shown(13, K::kText, FIELD_AT(R, address.country), "%-13s", 48, 144, 65),
      shown(14, K::kAmount, FIELD_AT(R, balance), "%11.2f", 1, 144, 25),
      FieldUnbound(15, "%11.2f", 1, 144).Display(),
      FieldUnbound(16, "%11.2f", 1, 144).Display(),
      shown(17, K::kAmount, FIELD_AT(R, creditLimit), "%11.2f", 1, 144, 21),
      FieldUnbound(18, "%11.2f", 1, 144).Display(),
      FieldUnbound(19, "nn/nn/nn", 1, 144).Display(),
  };
  return table;
}

int32_t ViewCustHistory(const char* code, int16_t handle) {
  ViewScreen screen;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields.data(), 1)) {
    PkSessionEnd(&form);
    return 0;
  }
  screen.given = !PkTextIsBlank(code);
  // Cuts a longer code to ten characters and ends it with a zero.
  if (code) std::snprintf(screen.code, sizeof screen.code, "%s", code);
  screen.customers = handle;
  FileHandle openItems;
  if (openItems.Open(kOIFileReceivables, nx::kModeNormal, OpenReport::kAll) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  screen.openItems = openItems.get();
  ScreenColorsGet(form.window.colors, kColorsEntry);
  if (PkWindowOpen(&form.window, 6, 1, 18, 77, kPkFrameSingle, 0, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSViewCustHistory");
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 35, kMsgCustViewKeys);
  for (int32_t key : {kPkKeyF5, kPkKeyF6, kPkKeyF8}) PkKeyUnbind(&form.keys, key);
  PkKeyBind(&form.keys, kPkKeyF7, &OpenItemsKey);
  PkKeyBind(&form.keys, kPkKeyF10, &Close);
  PkKeyFinish(&form.keys);

  // The caller's place is noted before the form reads anything. A position of 0 stands for no
  // current record, and then nothing is read back at the end.
  uint32_t position = 0;
  if (NxPosition(nx::kOpGetPosition, handle, &position) != nx::kOk) position = 0;
  int16_t path = 0, lock = -1;
  NxGetDefaults(handle, &path, &lock);
  // Show's reads name no key path, so the handle has to be on the customer code while the form
  // runs.
  NxSetDefaults(handle, kCustVendKeyCode, -1);

  form.startRoutine = &Start;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  openItems.Close();
  PkSessionEnd(&form);
  // The caller's path goes back first, so that the read by position below takes place on it.
  NxSetDefaults(handle, path, lock);
  if (position) {
    // The record goes into a scratch area: the read is made for the handle's place, not for the
    // data.
    TagCustVend back{};
    NxRead(nx::kOpGetDirect, handle, &position, &back, sizeof back);
  }
  return 1;
}
