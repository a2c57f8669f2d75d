#include "maint/custvend/custvend_view_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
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

constexpr int kFieldCount = 19;
constexpr int kCodeChars = 10;

struct ViewTable {
  FieldTableEntry fields[kFieldCount + 1]{};
  ViewTable() {
    auto set = [&](int n, int row, int column, const char* format, int16_t help, int16_t options, uint8_t mode) {
      fields[n - 1] = FieldMake(n, row, column, format, help, options, mode);
    };
    set(1, 1, 16, "%-10sC", 45, 128, 0);
    set(2, 3, 10, "%-40s", 46, 128, 1);
    set(3, 4, 10, "%-40s", 47, 144, 1);
    set(4, 5, 10, "%-40s", 48, 144, 1);
    set(5, 6, 10, "%-40s", 48, 144, 1);
    set(6, 7, 10, "%-15s", 48, 144, 1);
    set(7, 7, 32, "%-3sC", 48, 144, 1);
    set(8, 7, 40, "ccccc-cccc", 48, 144, 1);
    set(9, 3, 61, "%-13s", 49, 144, 1);
    set(10, 4, 61, "(nnn) nnn-nnnn", 50, 144, 1);
    set(11, 5, 61, "(nnn) nnn-nnnn", 50, 144, 1);
    set(12, 6, 61, "(nnn) nnn-nnnn", 50, 144, 1);
    set(13, 7, 61, "%-13s", 48, 144, 1);
    set(14, 9, 20, "%11.2f", 1, 144, 1);
    set(15, 10, 20, "%11.2f", 1, 144, 1);
    set(16, 11, 20, "%11.2f", 1, 144, 1);
    set(17, 9, 60, "%11.2f", 1, 144, 1);
    set(18, 10, 60, "%11.2f", 1, 144, 1);
    set(19, 11, 60, "nn/nn/nn", 1, 144, 1);
  }
};
const ViewTable kView;

struct ViewScreen : PkFormController {
  TagForm form{};
  FieldTableEntry fields[kFieldCount + 1]{};
  int16_t customers = 0;
  int16_t openItems = 0;
  bool given = false;           // the caller gave a code
  char code[kCodeChars + 1] = {};  // the code buffer
  TagCustVend record{};
};

ViewScreen* Of(TagForm* form) { return PkController<ViewScreen>(form); }

std::string Text(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void PadCode(const char* text, char out[kCodeChars + 1]) {
  std::memset(out, ' ', kCodeChars);
  out[kCodeChars] = 0;
  if (text) std::memcpy(out, text, strnlen(text, kCodeChars));
}

void Show(ViewScreen* s) {
  const std::string typed = PkFieldText(s->fields, 1);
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
      std::memcpy(key, typed.data(), std::min<size_t>(typed.size(), kCodeChars));
      found = NxRead(nx::kOpGetEqual, s->customers, key, &r, sizeof r) == nx::kOk;
    }
  }
  if (!found) {
    r = TagCustVend{};
  } else {
    CustOpenItemTotals(s->openItems, &r, &current, &pastDue, &latest, &latestDate, PkToday());
  }
  const NameAddressBlock& a = r.address;
  auto text = [&](int field, const char* value, size_t size) {
    PkFieldSet(s->fields, field, found ? Text(value, size).c_str() : "");
  };
  text(2, a.name, sizeof a.name);
  text(3, a.contact, sizeof a.contact);
  text(4, a.addressLine1, sizeof a.addressLine1);
  text(5, a.addressLine2, sizeof a.addressLine2);
  text(6, a.city, sizeof a.city);
  text(7, a.state, sizeof a.state);
  text(8, a.zipCode, sizeof a.zipCode);
  text(9, r.taxId, sizeof r.taxId);
  text(10, a.phone, sizeof a.phone);
  text(11, a.phone2, sizeof a.phone2);
  text(12, a.fax, sizeof a.fax);
  text(13, a.country, sizeof a.country);
  PkFieldSetNumber(s->fields, 14, r.balance);
  PkFieldSetNumber(s->fields, 15, pastDue);
  PkFieldSetNumber(s->fields, 16, latest);
  PkFieldSetNumber(s->fields, 17, r.creditLimit);
  PkFieldSetNumber(s->fields, 18, r.creditLimit - r.balance);
  PkFieldSetDate(s->fields, 19, latestDate);
  PkFieldRedisplay(s->fields, 0);
}

int32_t Start(TagForm* form) {
  ViewScreen* s = Of(form);
  if (!s) return kPkEnd;
  PkFieldState(s->fields, 1, s->given ? kPkStateProtected : kPkStateOpen);
  PkFieldSet(s->fields, 1, Text(s->code, sizeof s->code).c_str());
  Show(s);
  return kPkGoOn;
}

int32_t CodeKeeper(TagForm* form) {
  if (ViewScreen* s = Of(form)) PadCode(PkFieldText(s->fields, 1).c_str(), s->record.code);
  return kPkGoOn;
}

int32_t CodeCheck(TagForm* form) {
  ViewScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string typed = PkFieldText(s->fields, 1);
  if (PkTextIsBlank(typed.c_str())) {
    MsgShow(kMsgCustViewCodeBlank, 0);
    return kPkStay;
  }
  char padded[kCodeChars + 1];
  PadCode(typed.c_str(), padded);
  if (std::memcmp(padded, s->record.code, kCodeChars) != 0) Show(s);
  return kPkGoOn;
}

int32_t OpenItemsKey(TagForm* form) {
  ViewScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string typed = PkFieldText(s->fields, 1);
  if (PkTextIsBlank(typed.c_str())) return kPkStay;
  TagOpenInvoice item{};
  FlyOpenItems(typed.c_str(), nullptr, kOpenItemsEvery, s->openItems, &item, kOIFileReceivables, 5, 0, 13, 80);
  return kPkStay;
}

int32_t Close(TagForm* form) {
  ViewScreen* s = Of(form);
  if (!s) return kPkEnd;
  std::memset(s->code, 0, sizeof s->code);
  return s->given ? kPkEnd : kPkStartOver;
}

}  // namespace

int32_t ViewCustHistory(const char* code, int16_t handle) {
  ViewScreen screen;
  std::memcpy(screen.fields, kView.fields, sizeof screen.fields);
  screen.fields[0].exitRoutine = &CodeCheck;
  screen.fields[0].entryRoutine = &CodeKeeper;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields, 1)) {
    PkSessionEnd(&form);
    return 0;
  }
  screen.given = !PkTextIsBlank(code);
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

  uint32_t position = 0;
  if (NxPosition(nx::kOpGetPosition, handle, &position) != nx::kOk) position = 0;
  int16_t path = 0, lock = -1;
  NxGetDefaults(handle, &path, &lock);
  NxSetDefaults(handle, kCustVendKeyCode, -1);

  form.startRoutine = &Start;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  openItems.Close();
  PkSessionEnd(&form);
  NxSetDefaults(handle, path, lock);
  if (position) {
    TagCustVend back{};
    NxRead(nx::kOpGetDirect, handle, &position, &back, sizeof back);
  }
  return 1;
}
