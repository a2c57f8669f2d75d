/*
 * Deletes back orders in bulk for a range of product or customer codes and a range of dates.
 * PurgeBackOrderScreen opens the files, reads the period of the working date and runs a form whose
 * routines reach their PurgeScreen through the form's controller pointer. F10 runs Purge, which
 * checks the ranges and the system option and hands the values to BackOrdersPurge. That walk reads
 * the file in the key order of the mode and asks BackOrderPurgeMatch about each record before
 * deleting it. The controller has to be set and the period read before the form runs, since
 * FormStart uses both.
 */
#include "inventory/backorder_purge.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "inventory/backorder_make.h"
#include "lookups/flycustvend.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"
#include "records/product_record.h"

namespace {

enum PurgeField { kMode = 1, kFromProduct, kToProduct, kFromCustomer, kToCustomer, kFromDate, kToDate };
// These index form.handles, so their order must follow the file arguments of FilesOpen in
// PurgeBackOrderScreen: back orders 0, products 1, customers 2.
enum PurgeSlot { kSlotBackOrders, kSlotProducts, kSlotCustomers };

// Choices count from 1 in this order, so Product is 1 and Customer 2; ProductMode tests for 2 and
// would turn round if the words were swapped.
constexpr char kModeChoices[] = "\x01" "Product,Customer";
constexpr int kHelp = 260;
constexpr int kMsgDateInvalid = 13;
// "0System" option 9: back orders may be purged.
constexpr int kSysOptPurgeBackOrders = 9;
constexpr char kProgress[] = "RSMsgDeletingBackOrders";

// The text of a code as the comparison takes it: up to its NUL, trailing
// blanks off, so that codes kept blank-padded compare as typed.
std::string CodeText(const char* code, size_t size) {
  std::string s(code, strnlen(code, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct PurgeScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(PurgeBackOrderFieldTable());
  PeriodInfo period{};
  FieldTableEntry* F() { return fields.data(); }
  bool ProductMode() { return PkChoiceGet(F(), kMode) != 2; }
  std::string Code(int field) {
    const std::string t = PkFieldText(F(), field);
    return BackOrderText(t.c_str(), t.size());
  }
};

PurgeScreen* Of(TagForm* form) { return PkController<PurgeScreen>(form); }

// Only the pair of code fields that belongs to the mode is open and visible. The hidden pair is
// not cleared here, as Purge reads the pair of the mode alone. Nothing is redrawn either: both
// callers redisplay the form afterwards.
void ModeShow(PurgeScreen* s) {
  const bool product = s->ProductMode();
  for (int f : {kFromProduct, kToProduct}) {
    PkFieldState(s->F(), f, product ? kPkStateOpen : kPkStateProtected);
    PkFieldShow(s->F(), f, product);
  }
  for (int f : {kFromCustomer, kToCustomer}) {
    PkFieldState(s->F(), f, product ? kPkStateProtected : kPkStateOpen);
    PkFieldShow(s->F(), f, !product);
  }
}

int32_t FormStart(TagForm* form) {
  PurgeScreen* s = Of(form);
  if (!s) return kPkEnd;
  const int32_t today = SessionWorkingDate();
  const bool inPeriod = s->period.number != 0;
  PkFieldSetDate(s->F(), kFromDate, inPeriod ? s->period.start : today);
  PkFieldSetDate(s->F(), kToDate, inPeriod ? s->period.end : today);
  ModeShow(s);
  PkFieldRedisplay(s->F(), 0);
  return kPkGoOn;
}

int32_t ModeExit(TagForm* form) {
  PurgeScreen* s = Of(form);
  if (!s) return kPkGoOn;
  ModeShow(s);
  PkFieldRedisplay(s->F(), 0);
  return kPkGoOn;
}

int32_t DateExit(TagForm* form) {
  PurgeScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (!PkDateTextValid(PkFieldText(s->F(), PkFieldCurrent(form)).c_str())) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  return kPkGoOn;
}

int32_t LookupKey(TagForm* form) {
  PurgeScreen* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  const std::string start = s->Code(field);
  std::string chosen;
  if (field == kFromProduct || field == kToProduct) {
    TagProduct p{};
    if (!FlyProducts(start.c_str(), 1, form->handles[kSlotProducts], &p, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
    chosen = BackOrderText(p.code, sizeof p.code);
  } else if (field == kFromCustomer || field == kToCustomer) {
    TagCustVend c{};
    if (!FlyCustomers(start.c_str(), 1, form->handles[kSlotCustomers], &c, 4, 9, 13, 60, nullptr, 1))
      return kPkStay;
    chosen = BackOrderText(c.code, sizeof c.code);
  } else {
    return kPkStay;
  }
  PkFieldSet(s->F(), field, chosen.c_str());
  PkFieldRedisplay(s->F(), field);
  return kPkAccepted;
}

int32_t Purge(TagForm* form) {
  PurgeScreen* s = Of(form);
  if (!s) return kPkStay;
  const int32_t fromDate = PkFieldDate(s->F(), kFromDate);
  const int32_t toDate = PkFieldDate(s->F(), kToDate);
  // Zero is an open end, so the dates can be reversed only when both are given.
  if (fromDate != 0 && toDate != 0 && toDate < fromDate) {
    MsgShow(kMsgPurgeDatesReversed, kMsgOwnHelp);
    return kPkStay;
  }
  const char allowed = SysPrefGetChar(kSysOptPurgeBackOrders);
  if (allowed == 'N' || allowed == 'n') {
    MsgShow(kMsgPurgeNothing, kMsgOwnHelp);
    return kPkStay;
  }
  const bool product = s->ProductMode();
  const std::string from = s->Code(product ? kFromProduct : kFromCustomer);
  const std::string to = s->Code(product ? kToProduct : kToCustomer);
  // An empty upper code means up to the last one: from M with nothing after it passes, from M to C
  // is refused.
  if (!to.empty() && std::strcmp(from.c_str(), to.c_str()) > 0) {
    MsgShow(kMsgPurgeCodesReversed, kMsgOwnHelp);
    return kPkStay;
  }
  int deleted = 0;
  const int box = PkWorkingOpen(kProgress);
  // The mode goes over as the number 1 or 2, not as a digit character, which BackOrderPurgeMatch
  // would take for customer mode.
  const int st = BackOrdersPurge(form->handles[kSlotBackOrders], product ? 1 : 2, from.c_str(), to.c_str(),
                                 fromDate, toDate, &deleted);
  PkWorkingClose(box);
  if (st == 0 && deleted == 0) MsgShow(kMsgPurgeNothing, kMsgOwnHelp);
  return kPkEnd;
}

FieldBindings Bindings() {
  return {
      FieldUnbound(kMode, "%-20sm", kHelp, kPkOptNoLookup).Choices(kModeChoices).OnExit(&ModeExit),
      FieldUnbound(kFromProduct, "%-14sC", kHelp),
      FieldUnbound(kToProduct, "%-14sC", kHelp),
      FieldUnbound(kFromCustomer, "%-10sC", kHelp),
      FieldUnbound(kToCustomer, "%-10sC", kHelp),
      FieldUnbound(kFromDate, "nn/nn/nn", kHelp, kPkOptNoLookup).OnExit(&DateExit),
      FieldUnbound(kToDate, "nn/nn/nn", kHelp, kPkOptNoLookup).OnExit(&DateExit),
  };
}

}  // namespace

// Both bounds are inclusive and compare whole codes, not prefixes: with from B and to C, the codes
// B7 and C pass, but C1 sorts after C and fails. An empty from is never above a code, so it needs
// no test of its own, while an empty to does.
bool BackOrderPurgeMatch(char mode, const char* fromCode, const char* toCode, int fromDate, int toDate,
                         const BackOrderRec* rec) {
  if (fromDate != 0 && rec->BackOrderDate < fromDate) return false;
  if (toDate != 0 && rec->BackOrderDate > toDate) return false;
  const std::string code = mode == 1 ? CodeText(rec->ProductCode, sizeof rec->ProductCode)
                                     : CodeText(rec->CustomerCode, sizeof rec->CustomerCode);
  const std::string from = fromCode ? CodeText(fromCode, 64) : std::string();
  const std::string to = toCode ? CodeText(toCode, 64) : std::string();
  return std::strcmp(from.c_str(), code.c_str()) <= 0 && (to.empty() || std::strcmp(to.c_str(), code.c_str()) >= 0);
}

int BackOrdersPurge(int16_t backOrders, char mode, const char* fromCode, const char* toCode, int fromDate,
                    int toDate, int* deleted) {
  *deleted = 0;
  // The key path and the start key must belong to the same code, or the first read would begin at
  // an unrelated place and skip matches.
  KeyPath path(backOrders, mode == 1 ? kBackOrderKeyProduct : kBackOrderKeyCustomer);
  char key[nx::kMaxKeyLength] = {};
  std::snprintf(key, sizeof key, "%s", fromCode ? fromCode : "");
  BackOrderRec b{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, backOrders, key, &b, sizeof b);
  while (st == 0) {
    if (BackOrderPurgeMatch(mode, fromCode, toCode, fromDate, toDate, &b)) {
      // The delete acts on the record just read and the next read goes on from there, so nothing
      // may move the position of this handle between the two.
      st = NxWrite(nx::kOpDelete, backOrders, nullptr, &b, sizeof b);
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpDelete, kBackOrderFile, 0);
        return st;
      }
      ++*deleted;
    }
    st = NxRead(nx::kOpGetNext, backOrders, key, &b, sizeof b);
  }
  // Running off the end and finding no code at or above the start are both normal ends, also for
  // an empty file.
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}

const FieldBindings& PurgeBackOrderFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

int PurgeBackOrderScreen() {
  PurgeScreen screen;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  PeriodInfoGet(0, SessionWorkingDate(), &screen.period);
  // Exclusive mode on the back-order file keeps other sessions out of it while the walk deletes.
  if (FilesOpen(form.handles, FileSetEntry(kBackOrderFile, nx::kModeExclusive), kProductFile, kCustomerFile, 0) !=
      0) {
    PkSessionEnd(&form);
    return 0;
  }
  // Used from here on, once the files are open. The exits before PkFormRun come while no window is
  // open, so the window is closed on the last path only.
  auto finish = [&](int rc) {
    FilesClose(form.handles);
    PkSessionEnd(&form);
    return rc;
  };
  if (!PkTemplateLoad(&form, screen.F(), kMode)) return finish(27);
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSPurgeBackOrder");
  if (PkWindowOpen(&form.window, 6, 18, 15, 63, kPkFrameDouble, 1, 32, nullptr) != 0) return finish(0);
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  for (int32_t key : {kPkKeyF6, kPkKeyF7, kPkKeyF8, kPkKeyF9}) PkKeyUnbind(&form.keys, key);
  PkKeyBind(&form.keys, kPkKeyF5, &LookupKey);
  PkKeyBind(&form.keys, kPkKeyF10, &Purge);
  PkKeyCaption(&form.keys, kPkKeyF10, "Purge");
  PkKeyFinish(&form.keys);
  form.startRoutine = &FormStart;
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  return finish(1);
}
