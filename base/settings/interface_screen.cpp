/*
 * Lets the user edit one preference record: a department mode and a row of account numbers, one
 * per slot. The init routine reads the system and interface records and paints the fields. The
 * save routine collects the fields into a copy, checks the mode, then the accounts, then
 * uniqueness, compares the stored record with the one first read, and only then writes. The
 * controller object carries the state the key routines share, so the record read at the start is
 * still at hand when saving. The account editor is plugged in from outside through a file-wide
 * pointer and may be null.
 */
#include "settings/interface_screen.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entryform.h"
#include "core/filesets.h"
#include "core/gnrl.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/systempref_record.h"
#include "records/acctnumber.h"

namespace {

InterfaceAccountRoutine g_accountEditor = nullptr;

constexpr int kFieldMode = 1;
constexpr int kFieldFirstAccount = 2;  // slot s is field 2 + s
// Slots count from 0, so field and slot convert by adding or subtracting 2: slot 3 is field 5, and
// the last field is one less than the first plus the slot count.
constexpr int kFieldLastAccount = kFieldFirstAccount + kInterfaceSlots - 1;
constexpr int kFieldCash = kFieldFirstAccount + kIfaceCash;
constexpr int kFieldCapital = kFieldFirstAccount + kIfaceCapital;
constexpr int kMsgAccountMissing = 69;
constexpr int kAccountChars = 10;

// Indexes into the FileSet, in the order in which EditInterface passes the files to Open; the two
// lists must change together.
enum : int { kSlotAcct = 0, kSlotGnrl = 1, kSlotCust = 2, kSlotProd = 3 };

struct InterfaceScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table = FieldTableOf(InterfaceFieldTable());
  // Points into table, so it has to be declared after it, and table must not grow or be reassigned
  // while the screen lives.
  FieldTableEntry* fields = table.data();
  FileSet files;            // ZORACCT, ZORGNRL, ZORCUST, ZORPROD
  InterfacePref record{};   // as read when the form started
  TagSystemPref system{};   // read only
  // Working row shared by the account lookup and the account editor; it is not part of what the
  // save writes.
  TagAccount account{};
};

InterfaceScreen* Screen(TagForm* form) { return PkController<InterfaceScreen>(form); }

// The department mode: 'N' none, 'C' customers and vendors, 'I' products
// and services; any other letter shows as none.
FieldBindings InterfaceBindings() {
  FieldBindings t = {FieldBind(kFieldMode, FieldKind::kOption, FIELD_AT(InterfacePref, departmentMode), "%-22sm", 832)
                         .Choices("\x01None,Customers/Vendors,Products/Services", "NCI")
                         .UnknownFirst()};
  // The slots form an array inside the record, so slot s lies s element sizes past slot 0 and
  // needs no member entry of its own.
  const FieldMember first = FIELD_AT(InterfacePref, accounts[0]);
  for (int slot = 0; slot < kInterfaceSlots; ++slot)
    t.push_back(FieldBind(kFieldFirstAccount + slot, FieldKind::kCode,
                          {uint16_t(first.offset + slot * first.size), first.size}, "%-10sC", 833));
  return t;
}

// Both records are read into locals and reach the screen object only when both reads succeed; a
// failed read ends the form.
int32_t InterfaceScreenInit(TagForm* form) {
  InterfaceScreen* s = Screen(form);
  if (!s) return kPkEnd;
  const int16_t gnrl = s->files[kSlotGnrl];
  TagSystemPref system{};
  InterfacePref record{};
  record.departmentMode = 'I';
  if (GnrlRecordGet(0, gnrl, sizeof system, kPrefKeySystem, &system) != 0) return kPkEnd;
  if (GnrlRecordGet(0, gnrl, sizeof record, kPrefKeyInterface, &record) != 0) return kPkEnd;
  s->system = system;
  // The save compares the stored bytes with this copy to detect a change, so it must stay exactly
  // as read and must not take on edited values.
  s->record = record;
  ShowFields(s->fields, InterfaceFieldTable(), &record);
  return kPkGoOn;
}

// The result has to be nonzero: ModeChangeCheck hands it on as a refusal, and the save takes zero
// as leave to go on.
int32_t CursorTo(InterfaceScreen* s, int field) {
  PkFieldCursor(s->fields, field);
  return kPkCursorPlaced;
}

int32_t Refuse(InterfaceScreen* s, int message, int field) {
  MsgShow(message, kMsgOwnHelp);
  return CursorTo(s, field);
}

// The account of the chart the field names is of the kind its slot needs;
// 0, or the message that refuses it.
int AccountKindMessage(InterfaceScreen* s, int field, char newMode) {
  const std::string text = PkFieldText(s->fields, field);
  // Tested before the chart is read, so a number of this kind is refused with its own message
  // whether or not an account carries it.
  if (AcctIsDifference(text.c_str())) return kMsgIfaceSuspense;
  TagAccount a{};
  if (!AcctRead(s->files[kSlotAcct], text.c_str(), &a)) return kMsgAccountMissing;
  // Only 'N' refuses a cash account. Passing this test or the capital one is not enough, since
  // both slots still go on to the detail test at the end.
  if (field == kFieldCash && a.bankFlag == 'N') return kMsgIfaceNotBank;
  if (field == kFieldCapital && a.accountType != kAcctTypeCapital) return kMsgIfaceCapitalNeeded;
  const int slot = field - kFieldFirstAccount;
  // The range test needs the slot constants from cost of sales to sales returns to stay
  // consecutive. Here the class depends on the mode being saved, not the stored one: after a
  // change from 'N' to 'C', a detail account that was accepted before is refused until a group
  // account replaces it.
  if (slot >= kIfaceCostOfSales && slot <= kIfaceSalesReturns) {
    if (newMode == 'C' || newMode == 'I') return a.accountClass == kAcctClassGroup ? 0 : kMsgIfaceGroupNeeded;
    return a.accountClass == kAcctClassDetail ? 0 : kMsgIfaceDetailNeeded;
  }
  return a.accountClass == kAcctClassDetail ? 0 : kMsgIfaceDetailNeeded;
}

// The mode change the files allow: 0 go on, else 128 after its message or
// a question answered No.
int32_t ModeChangeCheck(InterfaceScreen* s, char oldMode, char newMode) {
  // An unchanged mode is not questioned, even when customers or products exist.
  if (oldMode == newMode) return 0;
  const bool customers = NxRecordCount(s->files[kSlotCust]) > 0;
  const bool products = NxRecordCount(s->files[kSlotProd]) > 0;
  // Entering a mode is tested before leaving one. Going from 'C' to 'I' with products on file is
  // refused outright; with customers but no products the user is asked instead.
  if (newMode == 'C' && customers) return Refuse(s, kMsgIfaceCustomersExist, kFieldMode);
  if (newMode == 'I' && products) return Refuse(s, kMsgIfaceProductsExist, kFieldMode);
  int question = 0;
  if (oldMode == 'C' && customers) question = kMsgIfaceLeaveCustomers;
  else if (oldMode == 'I' && products) question = kMsgIfaceLeaveProducts;
  if (question == 0) return 0;
  // Starts on No; only 2, the Yes button, lets the change through, and any other value puts the
  // cursor back on the mode.
  int choice = 1;
  MsgAsk(question, kMsgOwnHelp, &choice, kButtonsNoYes);
  return choice == 2 ? 0 : CursorTo(s, kFieldMode);
}

int32_t InterfaceSave(TagForm* form) {
  InterfaceScreen* s = Screen(form);
  if (!s) return kPkStay;
  FieldTableEntry* f = s->fields;
  // Starting from the record as read carries over whatever bytes no field covers.
  InterfacePref updated = s->record;
  CollectFields(f, InterfaceFieldTable(), &updated);
  const char newMode = updated.departmentMode;
  const char oldMode = s->record.departmentMode;
  if (int32_t r = ModeChangeCheck(s, oldMode, newMode)) return r;

  for (int field = kFieldFirstAccount; field <= kFieldLastAccount; ++field) {
    // An empty slot is allowed here; only the last one may be demanded, further down.
    if (PkTextIsBlank(PkFieldText(f, field).c_str())) continue;
    if (int message = AccountKindMessage(s, field, newMode)) return Refuse(s, message, field);
  }
  // Receivables, payables and inventory stand in no other slot.
  constexpr int kUnique[3][2] = {{kFieldFirstAccount + kIfaceReceivables, kMsgIfaceSameAsReceivables},
                                 {kFieldFirstAccount + kIfacePayables, kMsgIfaceSameAsPayables},
                                 {kFieldFirstAccount + kIfaceInventory, kMsgIfaceSameAsInventory}};
  for (const auto& [field, message] : kUnique) {
    // Both numbers go through AcctNumberPut before they are compared, so the test works on its
    // output and not on the raw field text.
    char mine[16] = {};
    AcctNumberPut(mine, PkFieldText(f, field).c_str());
    if (PkTextIsBlank(mine)) continue;
    // The message speaks for the reserved slot, but the cursor goes to the other field holding the
    // same number. If receivables and payables are equal, the receivables pass finds it first and
    // stops on payables.
    for (int other = kFieldFirstAccount; other <= kFieldLastAccount; ++other) {
      if (other == field) continue;
      char theirs[16] = {};
      AcctNumberPut(theirs, PkFieldText(f, other).c_str());
      if (std::strcmp(mine, theirs) == 0) return Refuse(s, message, other);
    }
  }
  // The last slot may stay blank only when the system option holds 'Y'.
  if (s->system.options[kSysOptAnyAccountEntry] != 'Y' && PkTextIsBlank(PkFieldText(f, kFieldLastAccount).c_str()))
    return Refuse(s, kMsgIfaceLastMissing, kFieldLastAccount);

  const int16_t gnrl = s->files[kSlotGnrl];
  InterfacePref stored{};
  if (GnrlRecordGet(0, gnrl, sizeof stored, kPrefKeyInterface, &stored) != 0) return kPkEnd;
  // Nothing is locked: a change made since the form read the record is
  // shown, never overwritten.
  int16_t st = std::memcmp(&stored, &s->record, sizeof stored) != 0 ? nx::kConflict : nx::kOk;
  // A mismatch found above skips the write and is reported as a conflict, so it shares the message
  // and the restart with a conflict that NxWrite itself returns.
  if (st == nx::kOk) st = NxWrite(nx::kOpUpdate, gnrl, nullptr, &updated, sizeof updated);
  if (st == nx::kOk) return kPkEnd;
  MsgDbError(st, 0, nx::kOpUpdate, kFileGnrl, 0);
  // A conflict or duplicate key starts the form over; after other failures the user stays on the
  // form and can try again.
  return st == nx::kConflict || st == nx::kDuplicateKey ? kPkStartOver : kPkStay;
}

// Reads the pointer at call time, so the lookup uses whichever editor is set at that moment;
// without one it returns 0.
int32_t AccountHandler(TagLookUp* lookup) { return g_accountEditor ? g_accountEditor(lookup) : 0; }

bool IsAccountField(int field) { return field >= kFieldFirstAccount && field <= kFieldLastAccount; }

int32_t InterfaceAcctLookup(TagForm* form) {
  InterfaceScreen* s = Screen(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (!IsAccountField(field)) return kPkStay;
  const std::string text = PkFieldText(s->fields, field);
  // The field's present text is handed to the list, and the field is changed only when the list
  // reports a choice.
  if (!FlyAccounts(text.c_str(), 0, s->files[kSlotAcct], &s->account, 5, 12, 13, 54, &AccountHandler, 1))
    return kPkStay;
  PkFieldSet(s->fields, field, FieldTextOf(s->account.accountNumber, sizeof s->account.accountNumber).c_str());
  PkFieldRedisplay(s->fields, 0);
  return kPkAccepted;
}

int32_t InterfaceAcctEdit(TagForm* form) {
  InterfaceScreen* s = Screen(form);
  if (!s || !g_accountEditor) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (!IsAccountField(field)) return kPkStay;
  // The row may still hold an account from an earlier lookup, so it is reset before the typed
  // number goes in; otherwise old values would reach the editor.
  AcctInitRecord(&s->account);
  AcctNumberPut(s->account.accountNumber, PkFieldText(s->fields, field).c_str());
  const int32_t result =
      FlyEditRow(g_accountEditor, kAcctFile, kAccountRecordSize, s->files[kSlotAcct], &s->account);
  // Only F10 brings the number back into the field. Another nonzero result still counts as
  // accepted but leaves the field as it was.
  if (result == kPkKeyF10) {
    PkFieldSet(s->fields, field, FieldTextOf(s->account.accountNumber, sizeof s->account.accountNumber).c_str());
    PkFieldRedisplay(s->fields, 0);
  }
  return result != 0 ? kPkAccepted : kPkStay;
}

}  // namespace

// Passing null switches the F8 key off and makes AccountHandler return 0.
InterfaceAccountRoutine InterfaceAccountEditorSet(InterfaceAccountRoutine routine) {
  return g_accountEditor = routine;
}

// Built on the first call and then kept, so painting and collecting work from the same bindings.
const FieldBindings& InterfaceFieldTable() {
  static const FieldBindings table = InterfaceBindings();
  return table;
}

// The form runs only when the files open and the template loads, but the session is ended either
// way. The result is 0 in all cases and says nothing about whether something was saved.
int EditInterface() {
  InterfaceScreen screen;
  screen.form.controller = &screen;
  TagForm& form = screen.form;
  PkSessionStart(&form);
  if (screen.files.Open({FileSetEntry(kAcctFile, 0), FileSetEntry(kFileGnrl, 0), FileSetEntry(kCustomerFile, 0),
                         FileSetEntry(kProductFile, 0)}) == 0 &&
      PkTemplateLoad(&form, screen.fields, kFieldMode))
    EntryFormRun(&form, {"RSEditInterface", 5, 3, 14, 77, kKeysLookup | kKeysAdd | kKeysF10Save, kColorsEntry},
                 {{kPkKeyF5, InterfaceAcctLookup}, {kPkKeyF8, InterfaceAcctEdit}, {kPkKeyF10, InterfaceSave}},
                 InterfaceScreenInit, ScreenLeaveRoutine);
  PkSessionEnd(&form);
  return 0;
}
