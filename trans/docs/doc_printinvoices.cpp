// The print invoices screen "RSPRINTINVOICES" (command 236): two ranges,
// each over a key chosen in its key field; only the chosen key's from and
// to fields show.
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

enum Field {
  kFieldList = 1,
  kFieldKey1 = 2,
  kFieldFirstPair1 = 3,   // number 3-4, date 5-6, code 7-8, name 9-10
  kFieldKey2 = 11,
  kFieldFirstPair2 = 12,  // 12-13, 14-15, 16-17, 18-19
  kFieldReprint = 20,
  kFieldCopies = 21,
};
constexpr int kMsgDateInvalid = 13;
// The keys in the order of the key fields' choices.
constexpr int32_t kKeys[] = {kInvoiceKeyNumber, kInvoiceKeyDate, kInvoiceKeyCode, kInvoiceKeyName};
constexpr char kKeyChoices[] = "\x01Invoice Number,Invoice Date,Customer Code,Customer Name";

struct PrintInvoicesScreen : PkFormController {
  PrintInvoicesScreen() : fields(FieldTableOf(PrintInvoicesFieldTable())) {}
  std::vector<FieldTableEntry> fields;
  TagForm form{};
  InvoicePrintJob job;
  TransInfoPref info{};
  bool asTyped = false;
  int shownKey[2] = {0, 0};  // choice index of the pair shown
  FieldTableEntry* Fields() { return fields.data(); }
};

int FirstOfRange(int range) { return range == 0 ? kFieldFirstPair1 : kFieldFirstPair2; }
int KeyField(int range) { return range == 0 ? kFieldKey1 : kFieldKey2; }
// The range (0 or 1) and the key index (0 number ... 3 name) of a pair field,
// or false for another field.
bool PairOf(int field, int* range, int* key) {
  for (int r = 0; r < 2; ++r) {
    const int first = FirstOfRange(r);
    if (field >= first && field < first + 8) {
      *range = r;
      *key = (field - first) / 2;
      return true;
    }
  }
  return false;
}

void PairShow(PrintInvoicesScreen* s, int range) {
  const int first = FirstOfRange(range);
  for (int f = first; f < first + 8; ++f) PkFieldShow(s->Fields(), f, (f - first) / 2 == s->shownKey[range]);
  PkFieldRedisplay(s->Fields(), 0);
}

int32_t Start(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkEnd;
  PkFieldSet(s->Fields(), kFieldCopies, "1");
  PairShow(s, 0);
  PairShow(s, 1);
  if (PrefRead(s->job.Files()[kPrintSlotGnrl], &s->info) != 0) {
    MsgShow(kMsgDocPrintNoSettings, kMsgOwnHelp);
    return kPkEnd;
  }
  s->asTyped = DocPrintNumbersAsTyped(s->info, kDocInvoice);
  return kPkGoOn;
}

int32_t KeyExit(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkGoOn;
  const int range = PkFieldCurrent(form) == kFieldKey1 ? 0 : 1;
  const int chosen = PkChoiceGet(s->Fields(), KeyField(range)) - 1;
  if (chosen >= 0 && chosen < 4 && chosen != s->shownKey[range]) {
    s->shownKey[range] = chosen;
    PairShow(s, range);
  }
  return kPkGoOn;
}

int32_t NumberExit(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  int range = 0, key = 0;
  PairOf(field, &range, &key);
  DocPrintRangeFieldShow(form, s->Fields(), field, (field - FirstOfRange(range)) % 2 == 0, s->asTyped);
  return kPkGoOn;
}

bool DateEmpty(const std::string& text) { return text.find_first_of("123456789") == std::string::npos; }

int32_t DateExit(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  if (DateEmpty(PkFieldText(s->Fields(), field)) || PkFieldDate(s->Fields(), field) != 0) return kPkGoOn;
  MsgShow(kMsgDateInvalid, kMsgOwnHelp);
  return kPkStay;
}

int32_t EditForm(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkStay;
  const int formType = DocPrintFormType(kDocInvoice, PkChoiceGet(s->Fields(), kFieldList) == 2);
  DocPrintFormEdit(formType, s->job.Files()[kPrintSlotGnrl], s->info.entries[formType].width != 'N');
  return kPkStay;
}

int32_t Lookup(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  int range = 0, key = 0;
  if (!PairOf(field, &range, &key)) return kPkStay;
  const int first = FirstOfRange(range);
  const bool start = (field - first) % 2 == 0;
  const std::string typed = FieldTextOf(PkFieldText(s->Fields(), field).c_str(), 64);
  auto put = [&](int pairKey, const std::string& text) {
    const int f = first + 2 * pairKey + (start ? 0 : 1);
    PkFieldSet(s->Fields(), f, text.c_str());
    PkFieldRedisplay(s->Fields(), f);
  };
  if (key >= 2) {
    TagCustVend chosen{};
    if (!FlyCustomers(typed.c_str(), 0, s->job.Files()[kPrintSlotCustomers], &chosen, 4, 5, 13, 68, nullptr, 1))
      return kPkStay;
    put(2, FieldTextOf(chosen.code, sizeof chosen.code));
    put(3, FieldTextOf(chosen.address.name, sizeof chosen.address.name));
    return kPkAccepted;
  }
  TagBiPoHeader chosen{};
  int fromOrders = 0;
  if (!FlyInvc(typed.c_str(), 0, s->job.Files()[kPrintSlotHeader], &chosen, 3, 7, 15, 68, kDocInvoiceHeaderFile,
               kDocInvoice, &fromOrders, 1))
    return kPkStay;
  put(0, std::string(chosen.docNumber, strnlen(chosen.docNumber, 10)));
  const int dateField = first + 2 + (start ? 0 : 1);
  PkFieldSetDate(s->Fields(), dateField, chosen.docDate);
  PkFieldRedisplay(s->Fields(), dateField);
  return kPkAccepted;
}

int32_t FormNames(TagForm*) {
  ScreenNotAvailableShow("Form Names");
  return kPkStay;
}

// The shown pair of a range read into the job's range.
void RangeRead(PrintInvoicesScreen* s, int range) {
  InvoiceRange& r = s->job.ranges.range[range];
  const int key = s->shownKey[range];
  const int from = FirstOfRange(range) + 2 * key;
  r = InvoiceRange{};
  r.key = kKeys[key];
  const std::string fromText = PkFieldText(s->Fields(), from), toText = PkFieldText(s->Fields(), from + 1);
  if (r.key == kInvoiceKeyDate) {
    r.fromOpen = DateEmpty(fromText);
    r.toOpen = DateEmpty(toText);
    r.fromDate = r.fromOpen ? 0 : PkFieldDate(s->Fields(), from);
    r.toDate = r.toOpen ? 0 : PkFieldDate(s->Fields(), from + 1);
    return;
  }
  r.fromOpen = PkTextIsBlank(fromText.c_str());
  r.toOpen = PkTextIsBlank(toText.c_str());
  if (r.key == kInvoiceKeyNumber) {
    r.from = DocPrintNumberAlign(fromText, s->asTyped);
    r.to = DocPrintNumberAlign(toText, s->asTyped);
  } else {
    r.from = FieldTextOf(fromText.c_str(), fromText.size());
    r.to = FieldTextOf(toText.c_str(), toText.size());
  }
}

int32_t PrintKey(TagForm* form) {
  PrintInvoicesScreen* s = PkController<PrintInvoicesScreen>(form);
  if (!s) return kPkEnd;
  RangeRead(s, 0);
  RangeRead(s, 1);
  const int reversed = InvoiceRangesCheck(s->job.ranges);
  if (reversed >= 0) {
    MsgShow(kMsgDocPrintRangeReversed, kMsgOwnHelp);
    PkFieldCursor(s->Fields(), FirstOfRange(reversed) + 2 * s->shownKey[reversed]);
    return kPkCursorPlaced;
  }
  s->job.choice.list = PkChoiceGet(s->Fields(), kFieldList) == 2;
  s->job.choice.reprint = PkChoiceGet(s->Fields(), kFieldReprint) == 2;
  s->job.choice.copies = std::atoi(PkFieldText(s->Fields(), kFieldCopies).c_str());
  s->job.info = &s->info;
  s->job.Run(DocPrintEngine());
  return kPkEnd;
}

int32_t Leave(TagForm* form) { return ScreenLeaveRoutine(form); }

FieldBindings Bindings() {
  FieldBindings b;
  b.push_back(FieldUnbound(kFieldList, "%-10sm", 250).Choices("\x01No,Yes"));
  for (int range = 0; range < 2; ++range) {
    b.push_back(FieldUnbound(KeyField(range), "%-14sm", 1186).Choices(kKeyChoices, "IDCN").OnExit(&KeyExit));
    const int first = FirstOfRange(range);
    for (int side = 0; side < 2; ++side) b.push_back(FieldUnbound(first + side, "%-10sC", 1186).OnExit(&NumberExit));
    for (int side = 0; side < 2; ++side) b.push_back(FieldUnbound(first + 2 + side, "nn/nn/nn", 1186).OnExit(&DateExit));
    for (int side = 0; side < 2; ++side) b.push_back(FieldUnbound(first + 4 + side, "%-10sC", 1186));
    for (int side = 0; side < 2; ++side) b.push_back(FieldUnbound(first + 6 + side, "%-40s", 1186));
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

int PrintInvoices(int kind) {
  if (kind != kDocInvoice) return 0;
  PrintInvoicesScreen screen;
  FlyVariablesSetType(kFormVariableCategory);
  if (screen.job.FilesOpen() != 0) return 0;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.Fields(), 1)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kPrintInvoicesScreenName);
  if (PkWindowOpen(&form.window, kPrintInvoicesWindowTop, kPrintInvoicesWindowLeft, kPrintInvoicesWindowBottom,
                   kPrintInvoicesWindowRight, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  ScreenKeyBind(&form.keys, kPkKeyF3, &EditForm);
  ScreenKeyBind(&form.keys, kPkKeyF5, &Lookup);
  ScreenKeyBind(&form.keys, kPkKeyF9, &FormNames);
  ScreenKeyBind(&form.keys, kPkKeyF10, &PrintKey);
  PkKeyFinish(&form.keys);
  form.startRoutine = &Start;
  form.leaveRoutine = &Leave;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return form.lastKey == kPkKeyEsc ? 0 : 1;
}
