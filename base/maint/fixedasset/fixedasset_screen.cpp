/*
 * Maintains fixed asset records on top of MaintFrame, adding the rules that tie status, dates,
 * life and amounts together. The status decides through ApplyStates which fields are open.
 * Acquisition date, end date, life and months remaining are worked out from one another as fields
 * are left. Typed values live on the form until Collect checks and moves them to the record, so
 * the checks read the form, while the saved copy tells what was on file. EditFixedAssets must load
 * the interface accounts before the form runs, as the account check uses them.
 */
#include "maint/fixedasset/fixedasset_screen.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/sessiondates.h"
#include "lookups/flyframe.h"
#include "maint/notes/notes.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "lookups/flymaster.h"
#include "maint/account/account_screen.h"
#include "maint/notename/notename_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/acctnumber.h"

namespace {

constexpr ENTITY_TYPE kEntityFixedAssets = 7;
constexpr char kStatuses[] = "\x01Open,Retired,Non-Depr";
constexpr char kMethods[] = "\x01Straight,Accelerated";
// Choice numbers count from 1 and follow the order of the words in kStatuses and kMethods; a new
// word in the middle shifts them.
constexpr int kChoiceOpen = 1, kChoiceRetired = 2, kChoiceNonDepr = 3;
constexpr int kChoiceStraight = 1, kChoiceAccelerated = 2;
constexpr int kAccountChars = kAccountNumberSize - 1;

FixedAssetScreen* Of(TagForm* form) { return PkController<FixedAssetScreen>(form); }
// The field and key tables take plain functions, so each of these finds the screen through the
// form and calls its method. Without a screen, entry routines let the cursor go on and the others
// hold it.
int32_t StatusEntryRoutine(TagForm* f) { return Of(f) ? Of(f)->StatusEntry() : kPkGoOn; }
int32_t StatusExitRoutine(TagForm* f) { return Of(f) ? Of(f)->StatusExit() : kPkStay; }
int32_t MethodExitRoutine(TagForm* f) { return Of(f) ? Of(f)->MethodExit() : kPkStay; }
int32_t DateExitRoutine(TagForm* f) { return Of(f) ? Of(f)->DateExit() : kPkStay; }
int32_t LifeEntryRoutine(TagForm* f) { return Of(f) ? Of(f)->LifeEntry() : kPkGoOn; }
int32_t LifeExitRoutine(TagForm* f) { return Of(f) ? Of(f)->LifeExit() : kPkStay; }
int32_t AccountExitRoutine(TagForm* f) { return Of(f) ? Of(f)->AccountExit() : kPkStay; }
int32_t AmountExitRoutine(TagForm* f) { return Of(f) ? Of(f)->AmountExit() : kPkStay; }
int32_t AddAccountRoutine(TagForm* f) { return Of(f) ? Of(f)->AddAccountKey() : kPkStay; }
int32_t NotesRoutine(TagForm* f) { return Of(f) ? Of(f)->NotesKey() : kPkStay; }
int32_t NoteNameRoutine(TagForm* f) { return Of(f) ? Of(f)->NoteNameKey() : kPkStay; }

// Stored codes in the same order as the choice words: the first code belongs to choice 1. The
// closing zero ends the list.
constexpr char kStatusCodes[] = {kAssetOpen, kAssetRetired, kAssetNotDepreciated, 0};
constexpr char kMethodCodes[] = {kAssetStraightLine, kAssetAccelerated, 0};

// The account names beside the accounts are read from the chart.
FieldBindings AssetBindings() {
  using K = FieldKind;
  // The three accounts share one exit routine, which learns from the cursor which of them is being
  // left.
  auto account = [](int field, FieldMember member, int16_t help, int dict) {
    return FieldBind(field, K::kCode, member, "%-10sC", help).Dict(dict).OnExit(&AccountExitRoutine);
  };
  return {
      FieldBind(kFaCode, K::kCode, FIELD_AT(TagFixedAsset, code), "%-8sC", 396, 128).Dict(1),
      FieldBind(kFaDescription, K::kText, FIELD_AT(TagFixedAsset, description), "%-25s", 397, 144).Dict(2),
      FieldBind(kFaStatus, K::kOption, FIELD_AT(TagFixedAsset, status), "%-25sm", 398, 144)
          .Choices(kStatuses, kStatusCodes)
          .UnknownFirst()
          .Dict(13)
          .OnEntry(&StatusEntryRoutine)
          .OnExit(&StatusExitRoutine),
      FieldBind(kFaAcquired, K::kDate, FIELD_AT(TagFixedAsset, acquisitionDate), "nn/nn/nnnn", 399, 144)
          .Dict(15)
          .OnExit(&DateExitRoutine),
      FieldBind(kFaText1, K::kText, FIELD_AT(TagFixedAsset, text1), "%-10s", 400, 144).Dict(4),
      FieldBind(kFaText2, K::kText, FIELD_AT(TagFixedAsset, text2), "%-10s", 401, 144).Dict(3),
      FieldBind(kFaText3, K::kText, FIELD_AT(TagFixedAsset, text3), "%-10s", 402, 144).Dict(5),
      FieldBind(kFaText4, K::kText, FIELD_AT(TagFixedAsset, text4), "%-20s", 403, 144).Dict(6),
      FieldBind(kFaMethod, K::kOption, FIELD_AT(TagFixedAsset, method), "%-25sm", 404, 144)
          .Choices(kMethods, kMethodCodes)
          .UnknownFirst()
          .Dict(14)
          .OnExit(&MethodExitRoutine),
      FieldBind(kFaRate, K::kAmount, FIELD_AT(TagFixedAsset, rate), "%6.3fu", 405, 144).Dict(22),
      FieldBind(kFaLife, K::kInt32, FIELD_AT(TagFixedAsset, life), "%6lu", 406, 144)
          .Dict(19)
          .OnEntry(&LifeEntryRoutine)
          .OnExit(&LifeExitRoutine),
      FieldBind(kFaEndDate, K::kDate, FIELD_AT(TagFixedAsset, endDate), "nn/nn/nnnn", 407, 144)
          .Display()
          .Dict(16)
          .OnExit(&DateExitRoutine),
      FieldBind(kFaLastDepr, K::kDate, FIELD_AT(TagFixedAsset, lastDeprDate), "nn/nn/nnnn", 408, 144).Display().Dict(17),
      FieldBind(kFaRemaining, K::kInt32, FIELD_AT(TagFixedAsset, monthsRemaining), "%6lu", 409, 144).Display().Dict(20),
      account(kFaAssetAcct, FIELD_AT(TagFixedAsset, assetAccount), 1011, 8),
      FieldUnbound(kFaAssetDesc, "%-25s", 1, 144).Display(),
      account(kFaAccumAcct, FIELD_AT(TagFixedAsset, accumAccount), 1012, 9),
      FieldUnbound(kFaAccumDesc, "%-25s", 1, 144).Display(),
      account(kFaExpenseAcct, FIELD_AT(TagFixedAsset, expenseAccount), 1013, 10),
      FieldUnbound(kFaExpenseDesc, "%-25s", 1, 144).Display(),
      FieldBind(kFaCost, K::kAmount, FIELD_AT(TagFixedAsset, cost), "%12.2f", 410, 144)
          .Dict(23)
          .OnExit(&AmountExitRoutine),
      FieldBind(kFaSalvage, K::kAmount, FIELD_AT(TagFixedAsset, salvage), "%12.2f", 411, 144)
          .Display()
          .Dict(24)
          .OnExit(&AmountExitRoutine),
      FieldBind(kFaDepreciable, K::kAmount, FIELD_AT(TagFixedAsset, depreciable), "%12.2f", 412, 144)
          .Display()
          .Dict(25),
      FieldBind(kFaAccumulated, K::kAmount, FIELD_AT(TagFixedAsset, accumulated), "%12.2f", 413, 144)
          .Display()
          .Dict(26)
          .OnExit(&AmountExitRoutine),
  };
}

MaintFrame::Settings AssetSettings() {
  MaintFrame::Settings s;
  s.file = kFixedAssetFile;
  s.recordLength = kFixedAssetRecordSize;
  s.codeLength = kFixedAssetCodeSize;
  s.padCode = true;
  s.menuCommand = kEditFixedAssetsCommand;
  s.deleteRight = kRightDeleteAsset;
  s.addRight = kRightAddAsset;
  s.changeRight = kRightChangeAsset;
  s.deleteQuestion = kMsgFaDeleteQuestion;
  s.emptyCodeMessage = kMsgFaCodeMissing;
  s.entity = kEntityFixedAssets;
  s.keyMessage = kMsgFaKeys;
  s.top = 3;
  s.left = 1;
  s.bottom = 20;
  s.right = 77;
  s.resource = "RSEditFixedAssets";
  // The table is a static, so this pointer stays good for as long as the frame uses it.
  s.bindings = &FixedAssetFieldTable();
  return s;
}

// Rounds before printing, so the text holds exactly the decimals asked for: 1234.5 with two
// decimals becomes "1234.50".
void SetDecimals(FieldTableEntry* fields, int number, double value, int decimals) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", decimals, PkRound(value, decimals));
  PkFieldSet(fields, number, text);
}

void SetWhole(FieldTableEntry* fields, int number, int32_t value) {
  PkFieldSet(fields, number, std::to_string(value).c_str());
}

// Blank text gives 0, which is why an empty life is refused with the same message as a zero one.
int32_t Whole(const FieldTableEntry* fields, int number) {
  return static_cast<int32_t>(std::strtol(PkFieldText(fields, number).c_str(), nullptr, 10));
}

// Counts on each account's name field being numbered directly after the account itself.
int DescFieldOf(int accountField) { return accountField + 1; }

}  // namespace

const FieldBindings& FixedAssetFieldTable() {
  static const FieldBindings table = AssetBindings();
  return table;
}

// Whole months only: from the 15th of January to the 14th of March is 1, to the 15th it is 2. A
// missing date, or an end before the start, gives 0.
int32_t AssetMonthsBetween(int32_t from, int32_t to) {
  if (!from || !to) return 0;
  int fy = 0, fm = 0, fd = 0, ty = 0, tm = 0, td = 0;
  PkDateSplit(from, &fy, &fm, &fd);
  PkDateSplit(to, &ty, &tm, &td);
  int32_t months = (ty - fy) * 12 + (tm - fm);
  if (td < fd) --months;
  return months < 0 ? 0 : months;
}

FixedAssetScreen::FixedAssetScreen() : MaintFrame(AssetSettings()) {}
FixedAssetScreen::~FixedAssetScreen() = default;

// The frame's defaults go in first, as they are given the whole record; the asset's own values are
// then set over them.
void FixedAssetScreen::Defaults(uint8_t* record) {
  MaintFrame::Defaults(record);
  auto* a = reinterpret_cast<TagFixedAsset*>(record);
  a->status = kAssetOpen;
  a->method = kAssetStraightLine;
  a->acquisitionDate = SessionWorkingDate();
}

void FixedAssetScreen::MoreKeys() {
  PkKeyTable* keys = &form.keys;
  PkKeyUnbind(keys, kPkKeyF7);
  PkKeyBind(keys, kPkKeyF3, &NotesRoutine);
  PkKeyBind(keys, kPkKeyShiftF4, &NoteNameRoutine);
  PkKeyBind(keys, kPkKeyF8, &AddAccountRoutine);
  // The delete key is taken away from a user without the right to delete assets.
  if (!deleteRight_.Holds()) PkKeyUnbind(keys, kPkKeyF6);
}

// Sets the mark that EditFixedAssets turns into its result. The chart of accounts may fail to open
// and the form still runs; AccountCheck then finds no account.
void FixedAssetScreen::Opened() {
  started_ = true;
  protected_.reset();
  accounts_.Open(kAcctFile, nx::kModeNormal, OpenReport::kAll);
}

void FixedAssetScreen::Closing() { accounts_.Close(); }

// Locks or opens one field and remembers which it did. End date, salvage and accumulated also
// change between display and input mode, because the field table starts them as display fields.
void FixedAssetScreen::Protect(int field, bool on) {
  PkFieldState(Fields(), field, on ? kPkStateProtected : kPkStateOpen);
  // Shown only until the status opens them: then the cursor stops there too.
  if (field == kFaEndDate || field == kFaSalvage || field == kFaAccumulated)
    PkFieldMode(Fields(), field, on ? kPkModeDisplay : kPkModeInput);
  if (field > 0 && field <= kFaAccumulated) protected_[field] = on;
}

// Takes the status from the form, since the record keeps its old one until Collect. No recognised
// choice counts as open.
char FixedAssetScreen::StatusOnForm() {
  switch (PkChoiceGet(Fields(), kFaStatus)) {
    case kChoiceRetired: return kAssetRetired;
    case kChoiceNonDepr: return kAssetNotDepreciated;
    default: return kAssetOpen;
  }
}

// Sets which fields can be typed in for a status. It reads the method from the form, so the form
// must be filled before the call.
void FixedAssetScreen::ApplyStates(char status) {
  static const int open[] = {kFaMethod, kFaLife, kFaAssetAcct, kFaAccumAcct, kFaExpenseAcct, kFaSalvage,
                             kFaAccumulated};
  if (status == kAssetNotDepreciated) {
    Protect(kFaAcquired, false);
    for (int n : {kFaMethod, kFaRate, kFaEndDate, kFaLife, kFaAssetAcct, kFaAccumAcct, kFaExpenseAcct, kFaSalvage,
                  kFaAccumulated})
      Protect(n, true);
    return;
  }
  // All are opened first and some locked again below, so this loop has to stay ahead of those
  // lines.
  for (int n : open) Protect(n, false);
  const bool retired = status == kAssetRetired;
  // Life and end date are never open together: a retired asset's life follows from its end date,
  // and an open asset's end date follows from its life.
  Protect(kFaLife, retired);
  Protect(kFaEndDate, !retired);
  // A rate can be typed only for the accelerated method; straight line has none.
  Protect(kFaRate, PkChoiceGet(Fields(), kFaMethod) != kChoiceAccelerated);
}

void FixedAssetScreen::Show() {
  ShowFields(Fields(), FixedAssetFieldTable(), &Asset());
  // Fills in the account names without messages, ahead of the single redisplay.
  for (int n : {kFaAssetAcct, kFaAccumAcct, kFaExpenseAcct}) AccountCheck(n, false);
  PkFieldRedisplay(Fields(), 0);
}

int32_t FixedAssetScreen::Start() {
  const int32_t r = MaintFrame::Start();
  ApplyStates(Asset().status);
  return r;
}

int32_t FixedAssetScreen::CodeExit() {
  const std::string typed = PkFieldText(Fields(), kFaCode);
  // Back on the code of the asset on the form: what was typed stays.
  if (!typed.empty() && typed == FieldTextOf(Asset().code, sizeof Asset().code) && (NewRecord() || ReadPosition() != 0)) {
    // The states come from the form here, because the user may have changed the status without
    // saving. After a real read they come from the record.
    ApplyStates(StatusOnForm());
    return kPkGoOn;
  }
  const int32_t r = MaintFrame::CodeExit();
  if (r == kPkGoOn && !typed.empty()) ApplyStates(Asset().status);
  return r;
}

bool FixedAssetScreen::PickList(const char* text) {
  return FlyFixedAssets(text, 0, FileHandle(), Record(), 4, 9, 13, 62, nullptr);
}

// The field is noted before the frame's lookup, which may move the cursor. A newly picked asset
// can have another status, so the states are set again.
int32_t FixedAssetScreen::Lookup() {
  const int field = PkFieldCurrent(&form);
  const int32_t r = MaintFrame::Lookup();
  if (r == kPkAccepted && field == kFaCode) ApplyStates(Asset().status);
  return r;
}

int32_t FixedAssetScreen::FieldLookup(int field) {
  if (field != kFaAssetAcct && field != kFaAccumAcct && field != kFaExpenseAcct) return kPkStay;
  TagAccount picked{};
  const std::string text = PkFieldText(Fields(), field);
  if (!FlyAccounts(text.c_str(), 0, accounts_.get(), &picked, 4, 9, 13, 62, &EditAccount, 1)) return kPkStay;
  PkFieldSet(Fields(), field, FieldTextOf(picked.accountNumber, sizeof picked.accountNumber).c_str());
  const int32_t r = AccountCheck(field, true);
  // Counts on kPkGoOn being 0: a passed check is reported as an accepted pick, and a refusal goes
  // back as it is.
  return r ? r : kPkAccepted;
}

int32_t FixedAssetScreen::StatusEntry() {
  statusOnEntry_ = PkChoiceGet(Fields(), kFaStatus);
  return kPkGoOn;
}

// Empties on the form what a non-depreciated asset does not use. The cost stays, so with salvage
// at zero the depreciable amount equals the cost; salvage must be cleared before that is shown.
void FixedAssetScreen::ClearDepreciation() {
  FieldTableEntry* f = Fields();
  SetDecimals(f, kFaRate, 0, 2);
  PkFieldSet(f, kFaEndDate, "");
  SetWhole(f, kFaLife, 0);
  SetWhole(f, kFaRemaining, 0);
  for (int n : {kFaAssetAcct, kFaAssetDesc, kFaAccumAcct, kFaAccumDesc, kFaExpenseAcct, kFaExpenseDesc})
    PkFieldSet(f, n, "");
  SetDecimals(f, kFaSalvage, 0, 2);
  SetDecimals(f, kFaAccumulated, 0, 2);
  ShowDepreciable();
}

int32_t FixedAssetScreen::StatusExit() {
  const int now = PkChoiceGet(Fields(), kFaStatus);
  // Passing through an unchanged status must not touch anything, or a retired asset would get
  // today's working date as its end date each time.
  if (now == statusOnEntry_) return kPkGoOn;
  FieldTableEntry* f = Fields();
  if (now == kChoiceOpen) {
    ApplyStates(kAssetOpen);
    // The end date comes first, because the months remaining are counted up to it.
    RecomputeEnd();
    RecomputeRemaining();
  } else if (now == kChoiceRetired) {
    // Retiring ends the asset on the working date, and the life is then counted back from there.
    // The status is already Retired on the form, so the months remaining become 0.
    PkFieldSetDate(f, kFaEndDate, SessionWorkingDate());
    ApplyStates(kAssetRetired);
    RecomputeLife();
  } else {
    int choice = 1;
    // Refusing keeps the cursor on the status and the noted old value, so the next exit asks again
    // before anything is cleared.
    if (MsgAsk(kMsgFaNonDeprQuestion, 1, &choice, "\x01 Continue,Cancel") != 0 || choice != 1) return kPkStay;
    ClearDepreciation();
    ApplyStates(kAssetNotDepreciated);
  }
  // Noted so that a second exit without a new entry does not carry out the change again.
  statusOnEntry_ = now;
  PkFieldRedisplay(f, 0);
  return kPkGoOn;
}

int32_t FixedAssetScreen::MethodExit() {
  FieldTableEntry* f = Fields();
  if (PkChoiceGet(f, kFaMethod) == kChoiceAccelerated) {
    Protect(kFaRate, false);
    return kPkGoOn;
  }
  PkFieldSet(f, kFaRate, "0.00");
  Protect(kFaRate, true);
  PkFieldRedisplay(f, 0);
  // Going backwards leaves the cursor to move as usual. Otherwise it is put on the life, past the
  // rate that was just locked.
  if (form.lastKey == kPkKeyUp || form.lastKey == kPkKeyShiftTab) return kPkGoOn;
  PkFieldCursor(f, kFaLife);
  return kPkCursorPlaced;
}

// Shared by the acquisition and end dates. Only the end date may be blank, and a non-depreciated
// asset needs nothing recalculated.
int32_t FixedAssetScreen::DateExit() {
  FieldTableEntry* f = Fields();
  const int field = PkFieldCurrent(&form);
  const std::string text = PkFieldText(f, field);
  const bool blank = PkTextIsBlank(text.c_str());
  // An end date may be left blank: the save works it out from the life.
  if ((blank && field == kFaAcquired) || (!blank && !PkDateTextValid(text.c_str()))) {
    MsgShow(kMsgFaInvalidDate, 1);
    return kPkStay;
  }
  const char status = StatusOnForm();
  if (status == kAssetNotDepreciated || blank) return kPkGoOn;
  // A new acquisition date on an open asset keeps the life and moves the end date. For a retired
  // asset, or when the end date itself was typed, the dates stand and the life follows.
  if (field == kFaAcquired && status != kAssetRetired) RecomputeEnd();
  else RecomputeLife();
  PkFieldRedisplay(f, 0);
  return kPkGoOn;
}

int32_t FixedAssetScreen::LifeEntry() {
  lifeOnEntry_ = Whole(Fields(), kFaLife);
  return kPkGoOn;
}

int32_t FixedAssetScreen::LifeExit() {
  FieldTableEntry* f = Fields();
  const int32_t life = Whole(f, kFaLife);
  Asset().life = life;
  if (life == 0) {
    MsgShow(kMsgFaLifeZero, 1);
    return kPkStay;
  }
  if (life < 0) {
    MsgShow(kMsgFaNegative, 1);
    return kPkStay;
  }
  RecomputeEnd();
  if (PkFieldDate(f, kFaLastDepr) != 0) {
    // Only the change in life is applied once depreciation has been taken: with 40 months
    // remaining, going from 60 to 72 gives 52, and going from 60 to 12 gives -8, shown as 0.
    int32_t remaining = Whole(f, kFaRemaining) + life - lifeOnEntry_;
    SetWhole(f, kFaRemaining, remaining < 0 ? 0 : remaining);
  } else {
    RecomputeRemaining();
  }
  // The new life becomes the base for the next difference, so another exit does not add the same
  // change twice.
  lifeOnEntry_ = life;
  PkFieldRedisplay(f, 0);
  return kPkGoOn;
}

void FixedAssetScreen::RecomputeEnd() {
  FieldTableEntry* f = Fields();
  const int32_t acquired = PkFieldDate(f, kFaAcquired);
  const int32_t life = Whole(f, kFaLife);
  // Without an acquisition date the end date is cleared.
  PkFieldSetDate(f, kFaEndDate, acquired ? PkDateAddMonths(acquired, life) : 0);
}

// Works the life out from the two dates and sets it on the form and in the record alike, then
// brings the months remaining into line.
void FixedAssetScreen::RecomputeLife() {
  FieldTableEntry* f = Fields();
  const int32_t life = AssetMonthsBetween(PkFieldDate(f, kFaAcquired), PkFieldDate(f, kFaEndDate));
  SetWhole(f, kFaLife, life);
  Asset().life = life;
  RecomputeRemaining();
}

// Uses the record as it was read, not the form, so a life being edited does not distort it: a life
// of 60 with 45 remaining means 15 months taken. A new asset, or one with no last depreciation
// date, has none.
int32_t FixedAssetScreen::MonthsDepreciated() {
  if (Asset().lastDeprDate == 0 || NewRecord()) return 0;
  const auto* read = reinterpret_cast<const TagFixedAsset*>(SavedCopy());
  const int32_t taken = read->life - read->monthsRemaining;
  return taken > 0 ? taken : 0;
}

// Only an open asset has months left. With 72 months between the dates and 15 taken, 57 remain,
// and a negative result becomes 0.
void FixedAssetScreen::RecomputeRemaining() {
  FieldTableEntry* f = Fields();
  int32_t remaining = 0;
  if (StatusOnForm() == kAssetOpen) {
    // Months the run has depreciated already are not depreciated again.
    remaining = AssetMonthsBetween(PkFieldDate(f, kFaAcquired), PkFieldDate(f, kFaEndDate)) - MonthsDepreciated();
    if (remaining < 0) remaining = 0;
  }
  SetWhole(f, kFaRemaining, remaining);
}

// Shows cost less salvage as on the form, so 5000 and 500 give 4500.00. The record's own figure is
// set in Collect.
void FixedAssetScreen::ShowDepreciable() {
  FieldTableEntry* f = Fields();
  SetDecimals(f, kFaDepreciable, PkRound(PkFieldNumber(f, kFaCost) - PkFieldNumber(f, kFaSalvage)), 2);
}

// Looks up one account and fills the name beside it. With show false it stops there, for filling
// the form; with show true it also refuses accounts an asset may not use and says why.
int32_t FixedAssetScreen::AccountCheck(int field, bool show) {
  FieldTableEntry* f = Fields();
  const std::string typed = PkFieldText(f, field);
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, typed.c_str());
  TagAccount account{};
  bool found = false;
  if (accounts_.IsOpen() && !typed.empty()) {
    int16_t st = NxRead(nx::kOpGetGreaterOrEqual, accounts_.get(), key, &account, sizeof account);
    // A read at or after the key can land on the next account, so the number itself must match. A
    // row longer than the buffer counts as read, since only its number and description are needed
    // here.
    found = (st == 0 || st == nx::kDataBufferLength) && std::memcmp(account.accountNumber, key, kAccountChars) == 0;
  }
  PkFieldSet(f, DescFieldOf(field), found ? FieldTextOf(account.description, sizeof account.description).c_str() : "");
  if (!show) return kPkGoOn;
  PkFieldRedisplay(f, 0);
  if (!found) {
    // A blank account is refused for an open asset and allowed otherwise; a typed one must exist
    // whatever the status.
    if (StatusOnForm() == kAssetOpen || !typed.empty()) {
      MsgShow(kMsgFaAccountNotOnFile, 1);
      return kPkStay;
    }
    return kPkGoOn;
  }
  if (AcctUsedByCustVend(key, &iface)) return kPkStay;
  if (account.accountClass == kAcctClassGroup) {
    MsgShow(kMsgFaGeneralAccount, 1);
    return kPkStay;
  }
  return kPkGoOn;
}

int32_t FixedAssetScreen::AccountExit() { return AccountCheck(PkFieldCurrent(&form), true); }

int32_t FixedAssetScreen::AmountExit() {
  FieldTableEntry* f = Fields();
  const int field = PkFieldCurrent(&form);
  // No amount checked here may be negative; only cost and salvage change the depreciable amount.
  if (PkIsNegative(PkFieldNumber(f, field))) {
    MsgShow(kMsgFaNegative, 1);
    return kPkStay;
  }
  if (field == kFaCost || field == kFaSalvage) {
    ShowDepreciable();
    PkFieldRedisplay(f, 0);
  }
  return kPkGoOn;
}

// Opens the account form with the typed number filled in, then checks the number that comes back.
// If it is still not on file, the cursor stays on the field.
int32_t FixedAssetScreen::AddAccountKey() {
  const int field = PkFieldCurrent(&form);
  if (field != kFaAssetAcct && field != kFaAccumAcct && field != kFaExpenseAcct) return kPkStay;
  TagAccount account{};
  AcctInitRecord(&account);
  AcctNumberPut(account.accountNumber, PkFieldText(Fields(), field).c_str());
  FlyEditRow(&EditAccount, kAcctFile, kAccountRecordSize, accounts_.get(), &account);
  PkFieldSet(Fields(), field, FieldTextOf(account.accountNumber, sizeof account.accountNumber).c_str());
  const int32_t r = AccountCheck(field, true);
  return r ? r : kPkAccepted;
}

// What an open asset needs before it is saved or given a note: a life, three accounts, and no more
// accumulated than is depreciable. It returns 0 or, with the cursor on the first field at fault,
// kPkCursorPlaced. With a cost of 5000 and salvage of 500, an accumulated 4500 passes and 4600
// does not.
int32_t FixedAssetScreen::SaveChecks() {
  FieldTableEntry* f = Fields();
  if (StatusOnForm() != kAssetOpen) return 0;
  if (Whole(f, kFaLife) == 0) {
    MsgShow(kMsgFaLifeZero, 1);
    PkFieldCursor(f, kFaLife);
    return kPkCursorPlaced;
  }
  for (int n : {kFaAssetAcct, kFaAccumAcct, kFaExpenseAcct}) {
    if (!PkFieldText(f, n).empty()) continue;
    MsgShow(kMsgFaAccountMissing, 1);
    PkFieldCursor(f, n);
    return kPkCursorPlaced;
  }
  const double depreciable = PkRound(PkFieldNumber(f, kFaCost) - PkFieldNumber(f, kFaSalvage));
  if (PkCompare(PkFieldNumber(f, kFaAccumulated), depreciable) > 0) {
    MsgShow(kMsgFaAccumulatedAbove, 1);
    PkFieldCursor(f, kFaAccumulated);
    return kPkCursorPlaced;
  }
  return 0;
}

int32_t FixedAssetScreen::Collect() {
  if (int32_t r = SaveChecks()) return r;
  FieldTableEntry* f = Fields();
  // An end date left blank is worked out before the frame's Collect copies the fields into the
  // record.
  if (!PkDateValid(PkFieldDate(f, kFaEndDate))) RecomputeEnd();
  TagFixedAsset& a = Asset();
  MaintFrame::Collect();
  a.rate = PkRound(a.rate, 3);
  a.cost = PkRound(a.cost);
  a.salvage = PkRound(a.salvage);
  // Calculated again from the rounded cost and salvage, so the stored figure does not depend on
  // what the display field held.
  a.depreciable = PkRound(a.cost - a.salvage);
  a.accumulated = PkRound(a.accumulated);
  // Asked only for a new open asset saved with F10; Cancel keeps the form.
  if (NewRecord() && a.status == kAssetOpen && PkIsZero(a.cost) && form.lastKey == kPkKeyF10) {
    int choice = 1;
    if (MsgAsk(kMsgFaCostZeroQuestion, 1, &choice, "\x01 Continue,Cancel") != 0 || choice != 1) return kPkStay;
  }
  return 0;
}

int32_t FixedAssetScreen::Delete() {
  // The note name is copied first, because the record may no longer hold it once the frame has
  // deleted the asset. The question about the note comes only after a delete that went through.
  char note[kNoteNameSize + 1] = {};
  std::memcpy(note, Asset().noteFile, sizeof Asset().noteFile);
  const int32_t r = MaintFrame::Delete();
  if (r == kPkStartOver) NoteFileDeleteAsk(note);
  return r;
}

// The asset has to pass the save checks before its note can be opened; either way the form stays.
int32_t FixedAssetScreen::NotesKey() {
  if (int32_t r = SaveChecks()) return r;
  const std::string code = PkFieldText(Fields(), kFaCode);
  NoteFileEdit(Asset().noteFile, code.c_str(), kFixedAssetFile);
  return kPkStay;
}

int32_t FixedAssetScreen::NoteNameKey() {
  if (int32_t r = SaveChecks()) return r;
  TagFixedAsset& a = Asset();
  const std::string code = FieldTextOf(a.code, sizeof a.code);
  EditNoteName(a.noteFile, code.c_str(), kFixedAssetFile);
  return kPkStay;
}

// Returns 0 when the user is not allowed in or the form opened, and 1 when the preferences could
// not be read or the form did not open.
int32_t EditFixedAssets() {
  if (!UserMenuAllowed(kEditFixedAssetsCommand, SignedOnUserId().c_str(), 1)) return 0;
  FixedAssetScreen screen;
  if (PrefRead(0, &screen.iface) != 0) return 1;
  screen.Run(nullptr);
  return screen.Started() ? 0 : 1;
}
