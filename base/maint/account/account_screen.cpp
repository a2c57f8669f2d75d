/*
 * Runs the screen on which ledger accounts are entered, changed, deleted and purged, on top of the
 * general record frame. A binding table ties each screen field to its place in the account record,
 * and exit routines open or close fields as class, level and parent are answered. A save passes
 * through Collect, which checks the account against its parent and takes over the parent's type.
 * Deleting, deactivating and purging share one refusal check. Keys that open a sub-screen save
 * first and then read the account again, because the sub-screen works on the same file handle.
 */
#include "maint/account/account_screen.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "lookups/autolookup.h"
#include "lookups/flymaster.h"
#include "nexdb/nexdb.h"
#include "panelkit/messages.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "settings/interface_screen.h"
#include "records/acctnumber.h"

namespace {

// The interface options screen opens accounts here.
[[maybe_unused]] const InterfaceAccountRoutine kInterfaceEditorSet = InterfaceAccountEditorSet(&EditAccount);

// The last byte of a stored number is its NUL, so this is the count of usable characters.
constexpr int kNumberChars = kAccountNumberSize - 1;

// The box asks whether the account is inactive, so choice 1, No, pairs with the active code in
// kActiveCodes and choice 2, Yes, with the inactive one.
constexpr char kNoYes[] = "\x01No,Yes";
constexpr char kClasses[] = "\x01General,Detail";
constexpr char kTypes[] = "\x01" "Asset,Liability,Capital,Revenue,Expense,Other Cr,Other Dr";
constexpr char kCashFlows[] = "\x01Operating,Investing,Financial,Cash,None";
// Codes of the choices in choice order; type and cash flow are stored as
// the choice's number.
constexpr char kActiveCodes[] = {kAcctActive, kAcctInactive, 0};
// The order must follow kClasses: Detail is the second choice, which is what kChoiceDetail relies
// on.
constexpr char kClassCodes[] = {kAcctClassGroup, kAcctClassDetail, 0};
constexpr char kTypeCodes[] = "\x01\x02\x03\x04\x05\x06\x07";
constexpr char kCashFlowCodes[] = "\x01\x02\x03\x04\x05";
constexpr int kChoiceYes = 2;
constexpr int kChoiceDetail = 2;
// The fifth entry of kCashFlows. Since the stored value equals the choice number, this constant is
// compared both with the record's byte and with the choice on the screen.
constexpr uint8_t kCashFlowNone = 5;

// Key and exit routines are plain functions that receive only the form. Each of the adapters below
// finds its screen through the form's controller and stays on the field when there is none.
AccountScreen* Of(TagForm* form) { return PkController<AccountScreen>(form); }
int32_t ClassExitRoutine(TagForm* form) { return Of(form) ? Of(form)->ClassExit() : kPkStay; }
int32_t LevelExitRoutine(TagForm* form) { return Of(form) ? Of(form)->LevelExit() : kPkStay; }
int32_t ParentExitRoutine(TagForm* form) { return Of(form) ? Of(form)->ParentExit() : kPkStay; }
int32_t BalanceKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->BeginningBalanceKey() : kPkStay; }
int32_t HistoryKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->HistoryKey() : kPkStay; }
int32_t BankKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->BankKey() : kPkStay; }
int32_t SaveStayKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->SaveAndStayKey() : kPkStay; }
int32_t CheckFormsKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->CheckFormsKey() : kPkStay; }
int32_t PurgeKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->Purge() : kPkStay; }

// The inactive box is an input field here: the run-time shows a field of
// mode 1 only, and the box is changed by users holding right 226. The
// balance is shown, never collected.
FieldBindings AccountBindings() {
  using K = FieldKind;
  // Class, level and parent carry exit routines because their answers decide which other fields
  // are open or what those contain.
  return {
      FieldBind(kAcctFieldNumber, K::kCode, FIELD_AT(TagAccount, accountNumber), "%-10sC", 34).Dict(1),
      FieldBind(kAcctFieldDescription, K::kText, FIELD_AT(TagAccount, description), "%-25s", 35, 16).Dict(3),
      FieldBind(kAcctFieldInactive, K::kOption, FIELD_AT(TagAccount, activeFlag), "%-10sm", 1273, 16)
          .Choices(kNoYes, kActiveCodes)
          .UnknownFirst()
          .Dict(73),
      FieldBind(kAcctFieldClass, K::kOption, FIELD_AT(TagAccount, accountClass), "%-15sm", 36, 16)
          .Choices(kClasses, kClassCodes)
          .UnknownFirst()
          .Dict(9)
          .OnExit(&ClassExitRoutine),
      FieldBind(kAcctFieldLevel, K::kChar, FIELD_AT(TagAccount, level), "C", 37, 16).Dict(6).OnExit(&LevelExitRoutine),
      FieldBind(kAcctFieldParent, K::kCode, FIELD_AT(TagAccount, parentNumber), "%-10sC", 38)
          .Dict(2)
          .OnExit(&ParentExitRoutine),
      FieldBind(kAcctFieldType, K::kOption, FIELD_AT(TagAccount, accountType), "%-60sm", 39, 16)
          .Choices(kTypes, kTypeCodes)
          .UnknownFirst()
          .Dict(8),
      FieldBind(kAcctFieldConsolidation, K::kCode, FIELD_AT(TagAccount, consolidationNumber), "%-10sC", 40, 16)
          .Dict(5),
      FieldBind(kAcctFieldBank, K::kYesNo, FIELD_AT(TagAccount, bankFlag), "%-10sm", 41, 16).Choices(kNoYes).Dict(10),
      FieldUnbound(kAcctFieldBalance, "%12.2f", 1, 16),
      FieldBind(kAcctFieldCashFlow, K::kOption, FIELD_AT(TagAccount, cashFlowClass), "%-40sm", 471, 16)
          .Choices(kCashFlows, kCashFlowCodes)
          .Dict(7),
  };
}

MaintFrame::Settings AccountSettings() {
  MaintFrame::Settings s;
  s.file = kAcctFile;
  s.recordLength = kAccountRecordSize;
  s.codeLength = kAccountNumberSize;
  // Must agree with PadNumber, which builds the keys for parent reads in the same padded form.
  s.padCode = true;
  s.menuCommand = 120;
  s.menuRight = true;
  s.deleteRight = kRightDeleteAccount;
  s.addRight = kRightAddAccount;
  s.changeRight = kRightChangeAccount;
  // Alt+U is bound by the screen itself (with and without a caller); the
  // frame only needs to know it for the empty account number.
  s.purgeRight = 0;
  s.purgeKey = kPkKeyAltU;
  s.statusOffset = offsetof(TagAccount, activeFlag);
  s.purgeQuestion = kMsgAcctPurgeQuestion;
  s.deleteQuestion = kMsgAcctDeleteQuestion;
  s.emptyCodeMessage = kMsgAcctNumberMissing;
  s.entity = kEntityAccount;
  s.keyMessage = kMsgAcctKeys;
  s.colorsKind = 2;
  s.top = 3;
  s.left = 5;
  s.bottom = 17;
  s.right = 75;
  s.resource = "RSEditAccount";
  s.bindings = &AccountFieldTable();
  return s;
}

// Absent shared state counts as no transaction command running.
bool InTransactionCommand() {
  const SharedState* st = SharedStateGet();
  return st && st->inTransactionCommand != 0;
}

// A number blank-padded to 10 characters, as accounts are keyed.
void PadNumber(char* out, const std::string& text) {
  // Clearing first leaves a NUL in whatever part of the buffer AcctNumberPut does not fill.
  std::memset(out, 0, kAccountNumberSize);
  AcctNumberPut(out, text.c_str());
}

}  // namespace

// Built at the first call and kept for the life of the process, so the address that
// AccountSettings hands to the frame stays valid.
const FieldBindings& AccountFieldTable() {
  static const FieldBindings table = AccountBindings();
  return table;
}

AccountScreen::AccountScreen() : MaintFrame(AccountSettings()) {}
// A second call to Closing does nothing, so it does not matter whether the lookups were already
// released.
AccountScreen::~AccountScreen() { Closing(); }

void AccountScreen::Defaults(uint8_t* record) { AcctInitRecord(reinterpret_cast<TagAccount*>(record)); }

// Sets the field's state on the form and mirrors it in protected_ for field numbers 1 to 15; the
// range test keeps other numbers out of that set.
void AccountScreen::Protect(int field, bool on) {
  PkFieldState(Fields(), field, on ? kPkStateProtected : kPkStateOpen);
  if (field > 0 && field < 16) protected_[field] = on;
}

void AccountScreen::Show() {
  // The balance has no binding, so it is put into its field by hand before the frame shows the
  // rest.
  PkFieldSetNumber(Fields(), kAcctFieldBalance, Acct().balance);
  MaintFrame::Show();
}

// Opens the fields first and then closes those that the rights and the account forbid. The order
// matters: a Protect with false placed later would reopen a field that an earlier rule had closed.
void AccountScreen::FieldsFor(bool found) {
  for (int n = kAcctFieldNumber; n <= kAcctFieldCashFlow; ++n) Protect(n, false);
  Protect(kAcctFieldBalance, true);
  Protect(kAcctFieldInactive, lacksInactiveRight_);
  const TagAccount& a = Acct();
  const std::string number = FieldTextOf(a.accountNumber, sizeof a.accountNumber);
  if (!found) {
    // A new account: the class decides the bank and cash-flow fields, as
    // when the class field is left (its answer is not used).
    const bool general = PkChoiceGet(Fields(), kAcctFieldClass) != kChoiceDetail;
    for (int n : {kAcctFieldBank, kAcctFieldConsolidation, kAcctFieldCashFlow}) Protect(n, general);
    return;
  }
  // An account with amounts, history or sub-accounts, or one that AcctIsDifference accepts, keeps
  // its place in the tree: class, parent, level and type are closed together.
  const bool difference = AcctIsDifference(number.c_str());
  if (AcctHasAmounts(&a) || AcctHasHistory(&a) || difference ||
      AcctHasSubAccounts(FileHandle(), a.accountNumber, false)) {
    for (int n : {kAcctFieldClass, kAcctFieldParent, kAcctFieldLevel, kAcctFieldType}) Protect(n, true);
  }
  // Below level 1 the type comes from the parent; a level-1 account has none.
  if (a.level != '1') Protect(kAcctFieldType, true);
  else Protect(kAcctFieldParent, true);
  // For an account on file the stored class decides, whereas the branch for a new account looks at
  // the choice on the screen.
  if (a.accountClass == kAcctClassGroup || difference)
    for (int n : {kAcctFieldBank, kAcctFieldConsolidation, kAcctFieldCashFlow}) Protect(n, true);
}

void AccountScreen::InitKeys() {
  if (!InTransactionCommand()) {
    MaintFrame::InitKeys();
    return;
  }
  // Called while a transaction screen runs: the purge entry first, then the
  // standard keys without the screen's own.
  PkKeyClear(&form.keys);
  // The entry is added without a routine; MoreKeys either gives it one or unbinds it, depending on
  // the user's right.
  PkKeyEntry purge{};
  purge.code = kPkKeyAltU;
  purge.code2 = kPkKeyAltU;
  std::snprintf(purge.name, sizeof purge.name, "AltU");
  std::snprintf(purge.text1, sizeof purge.text1, "Purge Inactive");
  std::snprintf(purge.text2, sizeof purge.text2, "DELETE");
  purge.flags[0] = 1;
  PkKeyAdd(&form.keys, purge);
  ScreenKeysInit(&form.keys, 35, -1);
}

void AccountScreen::MoreKeys() {
  PkKeyTable* keys = &form.keys;
  // Inside a transaction command the screen offers neither its sub-screen keys nor F3. With a
  // caller but no such command, F3 remains, since CheckFormsKey does not save or leave the record.
  const bool own = !InTransactionCommand();
  const struct {
    int32_t key;
    PkRoutine routine;
  } saveFirst[] = {{kPkKeyShiftF3, &HistoryKeyRoutine},
                   {kPkKeyShiftF5, &BankKeyRoutine},
                   {kPkKeyF7, &BalanceKeyRoutine},
                   {kPkKeyShiftF7, &SaveStayKeyRoutine}};
  for (const auto& k : saveFirst) {
    // These leave the one record a caller handed over: not offered then.
    if (own && !Caller())
      PkKeyBind(keys, k.key, k.routine);
    else
      PkKeyUnbind(keys, k.key);
  }
  if (own)
    PkKeyBind(keys, kPkKeyF3, &CheckFormsKeyRoutine);
  else
    PkKeyUnbind(keys, kPkKeyF3);
  if (Caller()) PkKeyUnbind(keys, kPkKeyF6);
  if (UserHasRight(kRightPurgeAccounts, 0, SignedOnUserId().c_str(), kRightNoMessage)) {
    PkKeyBind(keys, kPkKeyAltU, &PurgeKeyRoutine);
    PkKeyCaption(keys, kPkKeyAltU, "Purge Inactive");
    PkKeyMenuText(keys, kPkKeyAltU, "DELETE");
  } else {
    // An entry without a routine would end the form.
    PkKeyUnbind(keys, kPkKeyAltU);
  }
}

// Creates the two lookups, which this screen owns, and lends them to the number and parent fields.
// Both work on the screen's file handle, so that has to be open by now.
void AccountScreen::Opened() {
  protected_.reset();
  lacksInactiveRight_ = !UserHasRight(kRightAccountInactive, 0, SignedOnUserId().c_str(), kRightNoMessage);
  numberLookup_ = new AutoLookupAccount(FileHandle());
  parentLookup_ = new AutoLookupActiveAcct(FileHandle());
  // A field number of zero ends the table.
  for (FieldTableEntry* f = Fields(); f->number; ++f) {
    if (f->number == kAcctFieldNumber) f->lookup = numberLookup_;
    if (f->number == kAcctFieldParent) f->lookup = parentLookup_;
  }
}

void AccountScreen::Closing() {
  if (!numberLookup_ && !parentLookup_) return;
  // The fields let go of the lookups before these are deleted, so that no field is left pointing
  // at freed memory.
  for (FieldTableEntry* f = Fields(); f && f->number; ++f) f->lookup = nullptr;
  delete numberLookup_;
  delete parentLookup_;
  numberLookup_ = nullptr;
  parentLookup_ = nullptr;
}

int32_t AccountScreen::Start() {
  const int32_t r = MaintFrame::Start();
  // Only a caller's record that was really read, with a position other than 0, gets the rules for
  // an account on file. In the other cases the screen starts with those for a new account.
  const bool onFile = Caller() && !NewRecord() && ReadPosition() != 0;
  FieldsFor(onFile);
  return r;
}

int32_t AccountScreen::CodeExit() {
  const int32_t r = MaintFrame::CodeExit();
  // An empty number or a refused exit leaves the field states as they were.
  if (r != kPkGoOn || PkFieldText(Fields(), kAcctFieldNumber).empty()) return r;
  // FieldsFor uses this flag for the inactive box, so it is renewed before that call.
  lacksInactiveRight_ = !UserHasRight(kRightAccountInactive, 0, SignedOnUserId().c_str(), kRightNoMessage);
  FieldsFor(!NewRecord());
  return r;
}

int32_t AccountScreen::Lookup() {
  const int32_t r = MaintFrame::Lookup();
  // An accepted lookup on the number field has brought in an account on file, so the field rules
  // for a found record apply.
  if (r == kPkAccepted && PkFieldCurrent(&form) == kAcctFieldNumber) FieldsFor(true);
  return r;
}

bool AccountScreen::PickList(const char* text) {
  // The chosen account goes straight into the screen's record, unlike in FieldLookup, where the
  // pick is only a parent.
  return FlyAccounts(text, 0, FileHandle(), Record(), 6, 1, 10, 65, nullptr, 0) != 0;
}

int32_t AccountScreen::FieldLookup(int field) {
  if (field != kAcctFieldParent) return kPkStay;
  // A buffer of its own keeps the picked parent from overwriting the account being edited.
  TagAccount picked{};
  const std::string text = PkFieldText(Fields(), kAcctFieldParent);
  if (!FlyAccounts(text.c_str(), 0, FileHandle(), &picked, 6, 1, 10, 65, nullptr, 1)) return kPkStay;
  PkFieldSet(Fields(), kAcctFieldParent, FieldTextOf(picked.accountNumber, sizeof picked.accountNumber).c_str());
  // A picked parent passes the same checks as a typed one. If it fails them, its number stays in
  // the field and the cursor does not move on.
  return ParentExit() == kPkGoOn ? kPkAccepted : kPkStay;
}

// Detail opens the bank, consolidation and cash-flow fields; any other choice closes them. A
// general account still marked as a bank, or with a cash-flow class, cannot leave the field. The
// user gets on by choosing Detail, which opens those fields again, and changing the answer there.
int32_t AccountScreen::ClassExit() {
  FieldTableEntry* f = Fields();
  if (PkChoiceGet(f, kAcctFieldClass) == kChoiceDetail) {
    for (int n : {kAcctFieldBank, kAcctFieldConsolidation, kAcctFieldCashFlow}) Protect(n, false);
    return kPkGoOn;
  }
  for (int n : {kAcctFieldBank, kAcctFieldConsolidation, kAcctFieldCashFlow}) Protect(n, true);
  if (PkChoiceGet(f, kAcctFieldBank) == kChoiceYes) {
    MsgShow(kMsgAcctGeneralBank, 1);
    return kPkStay;
  }
  if (PkChoiceGet(f, kAcctFieldCashFlow) != kCashFlowNone) {
    MsgShow(kMsgAcctGeneralCashFlow, 1);
    return kPkStay;
  }
  return kPkGoOn;
}

// Level 1 is the top of the tree: its type is chosen freely and its parent is emptied. Other
// levels take the type from the parent, so the two fields swap states. Whether the level is in
// range and fits the parent is checked in Collect.
int32_t AccountScreen::LevelExit() {
  FieldTableEntry* f = Fields();
  if (PkFieldText(f, kAcctFieldLevel) == "1") {
    Protect(kAcctFieldType, false);
    Protect(kAcctFieldParent, true);
    PkFieldSet(f, kAcctFieldParent, "");
    PkFieldRedisplay(f, 0);
  } else {
    Protect(kAcctFieldType, true);
    Protect(kAcctFieldParent, false);
  }
  return kPkGoOn;
}

int32_t AccountScreen::ParentExit() {
  FieldTableEntry* f = Fields();
  const std::string text = PkFieldText(f, kAcctFieldParent);
  // An empty parent may be passed here; Collect refuses it for accounts below level 1.
  if (text.empty()) return kPkGoOn;
  char key[nx::kMaxKeyLength] = {};
  PadNumber(key, text);
  TagAccount parent{};
  CDbTblActiveAcct table(FileHandle());
  const int st = table.Read(nx::kOpGetEqual, key, &parent, sizeof parent);
  if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAcctParentMissing, 1);
    return kPkStay;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return kPkStay;
  }
  if (parent.accountClass != kAcctClassGroup) {
    MsgShow(kMsgAcctParentNotGeneral, 1);
    return kPkStay;
  }
  TagAccount& a = Acct();
  // The type goes into the record at once, so that the screen shows what the account will inherit
  // before it is saved.
  std::memcpy(a.typeName, parent.typeName, sizeof a.typeName);
  a.accountType = parent.accountType;
  // Types 1 to 7 match the choice numbers: a parent of type 4 shows Revenue. A value outside that
  // range has no choice, so the first is shown, while the record receives the parent's own value.
  PkChoiceSet(f, kAcctFieldType, parent.accountType >= 1 && parent.accountType <= 7 ? parent.accountType : 1);
  PkFieldRedisplay(f, 0);
  return kPkGoOn;
}

// Moves the screen into the record and applies the rules that span several fields. Returns 0 when
// the save may go on, kPkCursorPlaced when a field has been chosen for correction, and kPkStay
// otherwise. The exit routines are not enough, since a save can be asked for without leaving the
// fields one by one.
int32_t AccountScreen::Collect() {
  FieldTableEntry* f = Fields();
  TagAccount& a = Acct();
  const std::string number = PkFieldText(f, kAcctFieldNumber);
  const std::string parentText = PkFieldText(f, kAcctFieldParent);
  // Tested before anything is collected, so this refusal leaves the record untouched.
  if (parentText == number) {
    MsgShow(kMsgAcctOwnParent, 1);
    PkFieldCursor(f, kAcctFieldParent);
    return kPkCursorPlaced;
  }

  // A bank account made now starts its numbers at 1.
  const bool wasBank = a.bankFlag == 'Y';
  MaintFrame::Collect();
  if (!wasBank && a.bankFlag == 'Y') {
    a.nextCheckNumber = 1;
    a.nextTransNumber = 1;
  }

  // A general account carries totals only: never a bank account, and of no
  // cash-flow class (the class field refuses both; F10 can skip it).
  if (a.accountClass == kAcctClassGroup && (a.bankFlag == 'Y' || a.cashFlowClass != kCashFlowNone)) {
    MsgShow(a.bankFlag == 'Y' ? kMsgAcctGeneralBank : kMsgAcctGeneralCashFlow, 1);
    PkFieldCursor(f, kAcctFieldClass);
    return kPkCursorPlaced;
  }

  // A top-level account stores a blank parent number with its NUL, and its type name is derived
  // from the type just collected.
  if (a.level == '1') {
    std::memset(a.parentNumber, ' ', kNumberChars);
    a.parentNumber[kNumberChars] = 0;
    AcctTypeName(a.typeName, a.accountType);
  } else {
    if (parentText.empty()) {
      MsgShow(kMsgAcctNumberMissing, 1);
      PkFieldCursor(f, kAcctFieldParent);
      return kPkCursorPlaced;
    }
    // Read into a buffer of its own; the save still acts on the record the
    // account number read (the frame makes it current again and compares).
    TagAccount parent{};
    char key[nx::kMaxKeyLength] = {};
    PadNumber(key, parentText);
    const int16_t st = NxRead(nx::kOpGetEqual, FileHandle(), key, &parent, sizeof parent);
    if (st == nx::kKeyNotFound) {
      MsgShow(kMsgAcctParentMissing, 1);
      PkFieldCursor(f, kAcctFieldParent);
      return kPkCursorPlaced;
    }
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
      return kPkStay;
    }
    if (parent.accountClass != kAcctClassGroup) {
      MsgShow(kMsgAcctParentNotGeneral, 1);
      PkFieldCursor(f, kAcctFieldParent);
      return kPkCursorPlaced;
    }
    // Levels are digit characters and must follow the parent's without a gap: under a parent at
    // '3' only '4' is accepted.
    if (a.level < '1' || a.level > '9' || a.level != parent.level + 1) {
      MsgShow(kMsgAcctLevelNotNext, 1);
      PkFieldCursor(f, kAcctFieldLevel);
      return kPkCursorPlaced;
    }
    // A general account at '9' could have no sub-accounts, because the next level would lie beyond
    // the accepted range.
    if (a.level == '9' && a.accountClass == kAcctClassGroup) {
      MsgShow(kMsgAcctGeneralLevel9, 1);
      PkFieldCursor(f, kAcctFieldLevel);
      return kPkCursorPlaced;
    }
    // Set after collecting, so the parent's type wins over whatever the type field held.
    a.accountType = parent.accountType;
    std::memcpy(a.typeName, parent.typeName, sizeof a.typeName);
  }
  // Deactivating has to pass the removal checks too. This comes last, when the other fields have
  // been accepted.
  if (a.activeFlag == kAcctInactive && RemovalChecks(a, true) != 0) return kPkStay;
  return 0;
}

int32_t AccountScreen::RemovalChecks(const TagAccount& account, bool deactivate, bool show) {
  return AcctRemovalRefused(FileHandle(), account, deactivate, show);
}

int32_t AccountScreen::DeleteChecks() { return RemovalChecks(Acct(), false); }

// Inactive accounts go unless the delete would be refused; a pass may free
// a parent whose last sub-accounts it deleted, so passes repeat until none
// deletes anything.
int32_t AccountScreen::Purge() {
  // Cancel is preselected; only the first button starts the purge.
  int choice = 2;
  if (MsgAsk(kMsgAcctPurgeQuestion, 1, &choice, "\x01 Continue,Cancel") != 0 || choice != 1) return kPkStay;
  const int16_t h = FileHandle();
  // The handle's key path and lock mode are changed for the scan and put back after the loop.
  // Failures therefore break out of the loops and do not return from within them.
  int16_t path = 0, lock = -1;
  NxGetDefaults(h, &path, &lock);
  NxSetDefaults(h, kAcctKeyNumber, -1);
  int kept = 0;
  int16_t failure = 0;
  bool shown = false;  // the audit trail's refusal, reported by it
  // Suppose 1000 is the parent of 1100, both inactive and otherwise unused. Pass one keeps 1000
  // because of its sub-account and deletes 1100, pass two deletes 1000, and pass three deletes
  // nothing and ends the loop.
  for (bool deleted = true; deleted && failure == 0;) {
    deleted = false;
    // Starts again with each pass, so the final count covers only the accounts that the last pass
    // could not delete.
    kept = 0;
    // The numbers are gathered before anything is deleted, so that deletions do not disturb the
    // position from which the scan reads on.
    std::vector<std::string> inactive;
    TagAccount a{};
    char key[nx::kMaxKeyLength] = {};
    int16_t st = NxRead(nx::kOpGetFirst, h, key, &a, sizeof a);
    for (; st == nx::kOk; st = NxRead(nx::kOpGetNext, h, key, &a, sizeof a))
      if (a.activeFlag == kAcctInactive) inactive.emplace_back(a.accountNumber, strnlen(a.accountNumber, kNumberChars));
    // The scan has to end at the end of the file. Any other status stops the purge before this
    // pass deletes anything.
    if (st != nx::kEndOfFile) {
      failure = st;
      break;
    }
    for (const std::string& number : inactive) {
      std::memset(key, 0, sizeof key);
      std::memcpy(key, number.data(), number.size());
      // Reading again makes the account the handle's current record and gives the checks its
      // present contents. One that has disappeared since the scan is passed over.
      st = NxRead(nx::kOpGetEqual, h, key, &a, sizeof a);
      if (st == nx::kKeyNotFound) continue;
      if (st != nx::kOk) {
        failure = st;
        break;
      }
      // Refusals are counted silently here; a message for each kept account would interrupt the
      // run.
      if (RemovalChecks(a, false, false) != 0) {
        ++kept;
        continue;
      }
      const std::string code = FieldTextOf(a.accountNumber, sizeof a.accountNumber);
      // The delete goes through the audit trail. Without one the status becomes a failure and
      // nothing is deleted.
      st = Audit() ? Audit()->ADbModify(kEntityAccount, code.c_str(), nx::kOpDelete, h, nullptr, &a, sizeof a, -1)
                   : nx::kFileNotOpen;
      if (st != nx::kOk) {
        failure = st;
        shown = Audit() && Audit()->EntryFailureShown();
        break;
      }
      deleted = true;
    }
  }
  NxSetDefaults(h, path, lock);
  // Accounts deleted before the failure stay deleted, and the number of kept ones is not reported
  // in this case.
  if (failure) {
    if (!shown) MsgDbError(failure, 1, nx::kOpDelete, kAcctFile, 0);
    return kPkStay;
  }
  if (kept > 0) {
    std::vector<std::string> lines;
    if (PkMessageRead(kMsgAcctPurgeKept, &lines) == 0) {
      std::vector<std::string> filled;
      std::vector<char*> pointers;
      for (const std::string& line : lines) {
        std::string text = line;
        const size_t at = text.find("%d");
        // The first %d in each line of the message is replaced by the count.
        if (at != std::string::npos) text.replace(at, 2, std::to_string(kept));
        filled.push_back(text);
      }
      // Pointers are taken only when the vector is complete: growing it could move the strings and
      // leave earlier pointers invalid.
      for (std::string& s : filled) pointers.push_back(s.data());
      pointers.push_back(nullptr);
      MsgBoxShow(pointers.data(), int(filled.size()), 0, 1, kMsgBoxPlain);
    } else {
      MsgShow(kMsgAcctPurgeKept, 1);
    }
  }
  // The account on the screen may be among those deleted, so the form starts over.
  return kPkStartOver;
}

// A sub-screen may have written the account and left the handle elsewhere:
// the account as on file becomes the record and the copy a save compares
// with.
void AccountScreen::Reread() {
  const int16_t h = FileHandle();
  int16_t path = 0, lock = -1;
  NxGetDefaults(h, &path, &lock);
  // The number in the record is the search key, so the read has to run on the number path; the
  // handle's former settings return at the end.
  NxSetDefaults(h, kAcctKeyNumber, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, Acct().accountNumber, kAccountNumberSize);
  TagAccount now{};
  const int16_t st = NxRead(nx::kOpGetEqual, h, key, &now, sizeof now);
  if (st == nx::kOk) {
    Acct() = now;
    Remember();
  } else {
    // On failure both the record and the comparison copy stay as they were.
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
  }
  NxSetDefaults(h, path, lock);
}

int32_t AccountScreen::BeginningBalanceKey() {
  int32_t r = Save();
  // These two results mean that the save went through. With any other, the account is not ready
  // for the sub-screen and the result is passed on.
  if (r != kPkEnd && r != kPkStartOver) return r;
  // The account is on file now, even if it was new a moment ago, so the rules for a found record
  // apply.
  FieldsFor(true);
  r = EditAcctBalance(FileHandle(), &Acct());
  if (r != 0) return r;
  Reread();
  // Frame bindings do not cover the balance, so the value read again is put into its field and
  // redrawn here.
  PkFieldSetNumber(Fields(), kAcctFieldBalance, Acct().balance);
  PkFieldRedisplay(Fields(), kAcctFieldBalance);
  return kPkStartOver;
}

int32_t AccountScreen::HistoryKey() {
  int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  FieldsFor(true);
  r = EditAcctHistory(FileHandle(), &Acct());
  // Read again whatever the history screen returned, whereas the balance key skips this on a
  // nonzero result.
  Reread();
  return r;
}

int32_t AccountScreen::BankKey() {
  int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  FieldsFor(true);
  TagAccount& a = Acct();
  // Looks at the record after the save, not at the screen, so a bank answer just given counts.
  if (a.bankFlag != 'Y') {
    MsgShow(kMsgAcctNotBank, 1);
  } else if (a.accountClass == kAcctClassDetail) {
    EditAcctBank(FileHandle(), &a);
    Reread();
  } else {
    MsgShow(kMsgAcctGeneralBank, 1);
  }
  return kPkStay;
}

int32_t AccountScreen::SaveAndStayKey() {
  // A failed save leaves the copy read last: comparing with what was typed
  // would report every later save as changed elsewhere.
  if (const int32_t r = Save(); r == kPkEnd || r == kPkStartOver) FieldsFor(true);
  return kPkStay;
}

// Works from the fields on the screen and saves nothing, so it can be used before the account is
// on file.
int32_t AccountScreen::CheckFormsKey() {
  FieldTableEntry* f = Fields();
  if (PkChoiceGet(f, kAcctFieldClass) != kChoiceDetail) {
    MsgShow(kMsgAcctParentNotGeneral, 1);
  } else if (PkChoiceGet(f, kAcctFieldBank) != kChoiceYes) {
    MsgShow(kMsgAcctNotBank, 1);
  } else if (PkFieldText(f, kAcctFieldNumber).empty()) {
    MsgShow(kMsgAcctNumberMissing, 1);
  } else {
    // Only the number is filled in. The copy stops one byte short of the field's size, so the zero
    // from the initialisation ends it.
    TagAccount account{};
    const std::string number = PkFieldText(f, kAcctFieldNumber);
    std::memcpy(account.accountNumber, number.data(), std::min(number.size(), sizeof account.accountNumber - 1));
    EditAcctTemplates(&account);
  }
  return kPkStay;
}

// Returns 0 when the account may go and kPkStay at the first reason against it, so at most one
// reason is reported. The amounts come from the record passed in, so callers must supply a fresh
// one. With show false the same checks run without messages, as the purge needs.
int32_t AcctRemovalRefused(int16_t handle, const TagAccount& account, bool deactivate, bool show) {
  auto refuse = [&](int message) {
    if (show) MsgShow(message, 1);
    return kPkStay;
  };
  const char* number = account.accountNumber;
  if (AcctHasAmounts(&account) || AcctHasHistory(&account)) return refuse(kMsgAcctHasAmounts);
  if (AcctHasSubAccounts(handle, number, deactivate)) return refuse(kMsgAcctHasSubAccounts);
  if (CustVendAcctUsed(number, 0, kCustomerFile)) return refuse(kMsgAcctCustomerUses);
  if (CustVendAcctUsed(number, 0, kVendorFile)) return refuse(kMsgAcctVendorUses);
  if (VendAcctUsed(number, 0)) return refuse(kMsgAcctVendorSecondUses);
  if (PurchaseAcctUsed(number, 0)) return refuse(kMsgAcctPurchaseUses);
  // This check receives show and reports for itself, so refuse is not used.
  if (AcctUsedInSetup(number, show)) return kPkStay;
  return 0;
}

// The screen lives only for this call; its destructor releases the lookups.
int32_t EditAccount(TagLookUp* caller) {
  AccountScreen screen;
  return screen.Run(caller);
}

int32_t EditAccountByParams(const char* params) {
  AccountScreen screen;
  return screen.RunLaunch(params);
}
