// History amounts of an account: the history beginning balance and two sets
// of period amounts, with the current and next year beside them. A save
// writes the account, the change on every parent and the balancing change
// on the difference account in one record-manager transaction.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "maint/account/account_screen.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "records/periodspref_record.h"

namespace {

constexpr int kFieldCount = 75;
constexpr int kBeginField = 1;
constexpr int kFirstSet = 2;    // 2-14
constexpr int kSecondSet = 15;  // 15-27
constexpr int kEndField = 28;
constexpr int kSecondTotal = 29;
constexpr int kNumberField = 30;
constexpr int kDescriptionField = 31;
constexpr int kYearField = 32;
constexpr int kBalanceField = 33;
constexpr int kYearBeginField = 34;
constexpr int kThisYear = 35;   // 35-47
constexpr int kCarriedField = 48;
constexpr int kNextYear = 49;   // 49-61
constexpr int kNames = 62;      // 62-74
constexpr int kPeriods = kAccountHistorySlots;

// The period amounts beyond the year's count are neither shown nor
// collected, and the years beside them are worked out: the screen fills
// them.
FieldBindings HistoryBindings() {
  using K = FieldKind;
  FieldBindings t = {
      FieldBind(kBeginField, K::kAmount, FIELD_AT(TagAccount, historyBeginBalance), "%12.2f", 43).Dict(15)};
  for (int n = kFirstSet; n < kEndField; ++n) t.push_back(FieldUnbound(n, "%12.2f", 43));
  t.push_back(FieldBind(kEndField, K::kAmount, FIELD_AT(TagAccount, historyEndBalance), "%12.2f").Display().Dict(16));
  t.push_back(FieldUnbound(kSecondTotal, "%12.2f").Display());
  t.push_back(FieldBind(kNumberField, K::kCode, FIELD_AT(TagAccount, accountNumber), "%-10sC", 34).Display().Dict(1));
  t.push_back(FieldBind(kDescriptionField, K::kText, FIELD_AT(TagAccount, description), "%-25s", 35).Display().Dict(3));
  for (int n = kYearField; n < kNames; ++n) t.push_back(FieldUnbound(n, "%12.2f").Display());
  for (int n = kNames; n <= kFieldCount; ++n) t.push_back(FieldUnbound(n, "%8s").Display());
  return t;
}

class HistoryScreen : public AmountColumnsForm {
 public:
  HistoryScreen() : AmountColumnsForm(AcctHistoryFieldTable()) {}

  int16_t handle = 0;
  TagAccount* record = nullptr;
  TagAccount saved{};
  PeriodsPref periods{};
  int count = 0;  // periods shown, at most 13

 protected:
  int TotalFieldOf(int field) const override { return field < kSecondSet ? kEndField : kSecondTotal; }
};

HistoryScreen* Of(TagForm* form) { return PkController<HistoryScreen>(form); }

bool DebitNormal(uint8_t type) {
  return type == kAcctTypeAsset || type == kAcctTypeExpense || type == kAcctTypeOtherDr;
}

void Number(HistoryScreen* s, int field, double value) { PkFieldSetNumber(s->Fields(), field, value); }

// Period amounts plain, or running from their starting values.
void ShowYears(HistoryScreen* s, bool running) {
  const TagAccount& a = *s->record;
  const int n = s->count;
  double year = a.beginningBalance;
  for (int i = 0; i < n; ++i) year += a.periodAmounts[i];
  const bool result = a.accountType == kAcctTypeRevenue || a.accountType == kAcctTypeExpense;
  double carried = result ? 0 : year;
  double thisRun = a.beginningBalance, nextRun = carried;
  for (int i = 0; i < kPeriods; ++i) {
    if (i >= n) {
      PkFieldSet(s->Fields(), kThisYear + i, "");
      PkFieldSet(s->Fields(), kNextYear + i, "");
      continue;
    }
    thisRun += a.periodAmounts[i];
    nextRun += a.periodAmounts[kAccountNextYearSlot + i];
    Number(s, kThisYear + i, running ? thisRun : a.periodAmounts[i]);
    Number(s, kNextYear + i, running ? nextRun : a.periodAmounts[kAccountNextYearSlot + i]);
  }
}

void ShowSets(HistoryScreen* s, bool running) {
  const TagAccount& a = *s->record;
  double first = PkFieldNumber(s->Fields(), kBeginField), second = 0;
  for (int i = 0; i < s->count; ++i) {
    // Running views read what the fields hold: typed changes count.
    const double v1 = running ? PkFieldNumber(s->Fields(), kFirstSet + i) : a.historyAmounts1[i];
    const double v2 = running ? PkFieldNumber(s->Fields(), kSecondSet + i) : a.historyAmounts2[i];
    first += v1;
    second += v2;
    Number(s, kFirstSet + i, running ? first : v1);
    Number(s, kSecondSet + i, running ? second : v2);
  }
}

void ShowAll(HistoryScreen* s) {
  const TagAccount& a = *s->record;
  const int n = s->count;
  ShowFields(s->Fields(), AcctHistoryFieldTable(), &a);
  double year = a.beginningBalance, next = 0;
  for (int i = 0; i < n; ++i) {
    year += a.periodAmounts[i];
    next += a.periodAmounts[kAccountNextYearSlot + i];
  }
  const bool result = a.accountType == kAcctTypeRevenue || a.accountType == kAcctTypeExpense;
  Number(s, kYearField, year);
  Number(s, kBalanceField, result ? next : a.balance);
  Number(s, kYearBeginField, a.beginningBalance);
  Number(s, kCarriedField, result ? 0 : year);
  ShowYears(s, false);
  for (int i = 0; i < kPeriods; ++i) {
    const std::string name =
        i < n ? FieldTextOf(s->periods.entries[i].name, sizeof s->periods.entries[i].name) : std::string();
    PkFieldSet(s->Fields(), kNames + i, name.c_str());
  }

  double second = 0;
  for (int i = 0; i < kPeriods; ++i) {
    const bool shown = i < n;
    PkFieldState(s->Fields(), kFirstSet + i, shown ? kPkStateOpen : kPkStateProtected);
    PkFieldState(s->Fields(), kSecondSet + i, shown ? kPkStateOpen : kPkStateProtected);
    if (!shown) {
      PkFieldSet(s->Fields(), kFirstSet + i, "");
      PkFieldSet(s->Fields(), kSecondSet + i, "");
      continue;
    }
    Number(s, kFirstSet + i, a.historyAmounts1[i]);
    Number(s, kSecondSet + i, a.historyAmounts2[i]);
    second += a.historyAmounts2[i];
  }
  Number(s, kSecondTotal, second);
  PkFieldRedisplay(s->Fields(), 0);
}

int32_t RunningBalances(TagForm* form) {
  HistoryScreen* s = Of(form);
  if (!s) return kPkStay;
  // The typed values are kept across the view.
  std::vector<std::string> typed;
  for (int n = kBeginField; n <= kSecondTotal; ++n) typed.push_back(PkFieldText(s->Fields(), n));
  ShowYears(s, true);
  ShowSets(s, true);
  PkFieldRedisplay(s->Fields(), 0);
  PkWindowBlock box{};
  ScreenColorsGet(box.colors, kColorsSubEntry);
  if (PkWindowOpen(&box, 18, 60, kPkLastWindowRow, 79, kPkFrameSingle, 1, 32, nullptr) == 0) {
    std::snprintf(box.resource, sizeof box.resource, "RsRunningBalance");
    PkWindowPrepare(&box);
    // Enter closes the view; Esc too, so that no box outlives its keys.
    for (int32_t key = PkKeyRead(); key != kPkKeyEnter && key != kPkKeyEsc; key = PkKeyRead()) {
    }
    PkWindowClose(&box);
  }
  ShowYears(s, false);
  for (int n = kBeginField; n <= kSecondTotal; ++n) PkFieldSet(s->Fields(), n, typed[n - kBeginField].c_str());
  PkFieldRedisplay(s->Fields(), 0);
  return kPkStay;
}

int32_t HistoryStart(TagForm* form) {
  HistoryScreen* s = Of(form);
  if (!s) return kPkGoOn;
  ShowAll(s);
  if (s->record->accountClass != kAcctClassGroup) return kPkGoOn;
  // A general account's history is its sub-accounts' sum: shown, not edited.
  for (;;) {
    int choice = 2;
    if (MsgAsk(kMsgAcctHistoryGeneral, 1, &choice, "\x02 Running Balance,Close") != 0 || choice != 1) break;
    RunningBalances(form);
  }
  return kPkEnd;
}

// Adds the changes to one account read by number on the handle and updates
// it (the caller's transaction holds it all).
int16_t AddToAccount(int16_t handle, TagAccount* account, double sign, const double* first, const double* second,
                     int n, double beginChange, double firstTotal) {
  for (int i = 0; i < n; ++i) {
    account->historyAmounts1[i] += sign * first[i];
    if (second) account->historyAmounts2[i] += sign * second[i];
  }
  account->historyBeginBalance += sign * beginChange;
  account->historyEndBalance += sign * (beginChange + firstTotal);
  return NxWrite(nx::kOpUpdate, handle, nullptr, account, sizeof *account);
}

int32_t HistorySave(TagForm* form) {
  HistoryScreen* s = Of(form);
  if (!s) return kPkStay;
  TagAccount& a = *s->record;
  const int n = s->count;
  const int16_t h = s->handle;

  // a, b: the fields into the record, and what changed against the copy read.
  CollectFields(s->Fields(), AcctHistoryFieldTable(), &a);
  double first[kPeriods] = {}, second[kPeriods] = {}, firstTotal = 0;
  for (int i = 0; i < n; ++i) {
    a.historyAmounts1[i] = PkFieldNumber(s->Fields(), kFirstSet + i);
    a.historyAmounts2[i] = PkFieldNumber(s->Fields(), kSecondSet + i);
    if (!PkIsZero(a.historyAmounts1[i] - s->saved.historyAmounts1[i]))
      first[i] = a.historyAmounts1[i] - s->saved.historyAmounts1[i];
    second[i] = a.historyAmounts2[i] - s->saved.historyAmounts2[i];
    firstTotal += first[i];
  }
  const double beginChange = a.historyBeginBalance - s->saved.historyBeginBalance;

  // c: the account as on file now, by its position.
  int16_t path = 0, lock = -1;
  NxGetDefaults(h, &path, &lock);
  NxSetDefaults(h, kAcctKeyNumber, -1);
  auto back = [&](int32_t result) {
    NxSetDefaults(h, path, lock);
    return result;
  };
  TagAccount now{};
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, a.accountNumber, kAccountNumberSize);
  uint32_t position = 0;
  int16_t st = NxRead(nx::kOpGetEqual, h, key, &now, sizeof now);
  if (st == nx::kOk) st = NxPosition(nx::kOpGetPosition, h, &position);
  if (st == nx::kOk) st = NxRead(nx::kOpGetDirect, h, &position, &now, sizeof now);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetDirect, kAcctFile, 0);
    return back(kPkEnd);
  }
  if (AcctRecordChanged(n, &now, &s->saved)) {
    MsgDbError(80, 1, nx::kOpUpdate, kAcctFile, 0);
    s->saved = now;
    a = now;
    ShowAll(s);
    return back(kPkStartOver);
  }

  // d-f in one transaction.
  TxnScope txn(kAcctFile);
  if (txn.Begin() != 0) return back(kPkEnd);
  auto fail = [&](int16_t status, int operation) {
    if (status) MsgDbError(status, 1, operation, kAcctFile, 0);
    txn.Abort();
    // Nothing was kept: the form's record is the one on file again.
    a = s->saved;
    return back(kPkEnd);
  };
  // The history as typed onto the account as read just now: amounts posted
  // meanwhile at another station stay.
  TagAccount edited = a;
  a = now;
  a.historyBeginBalance = edited.historyBeginBalance;
  for (int i = 0; i < n; ++i) {
    a.historyAmounts1[i] = edited.historyAmounts1[i];
    a.historyAmounts2[i] = edited.historyAmounts2[i];
  }
  a.historyEndBalance = now.historyEndBalance + beginChange + firstTotal;
  st = NxWrite(nx::kOpUpdate, h, nullptr, &a, sizeof a);
  if (st != nx::kOk) return fail(st, nx::kOpUpdate);
  if (a.accountClass != kAcctClassGroup) {
    TagAccount parent = a;
    for (int depth = 0; parent.level > '1' && depth < 9; ++depth) {
      char pkey[nx::kMaxKeyLength] = {};
      std::memcpy(pkey, parent.parentNumber, kAccountNumberSize);
      st = NxRead(nx::kOpGetEqual, h, pkey, &parent, sizeof parent);
      if (st != nx::kOk) return fail(st, nx::kOpGetEqual);
      st = AddToAccount(h, &parent, 1, first, second, n, beginChange, firstTotal);
      if (st != nx::kOk) return fail(st, nx::kOpUpdate);
    }
    // The first set balances against the difference account; the second
    // set is not balanced.
    TagAccount difference{};
    if (!AcctDifferenceGet(h, 0, &difference)) return fail(0, nx::kOpGetEqual);
    const double sign = DebitNormal(a.accountType) ? -1 : 1;
    st = AddToAccount(h, &difference, sign, first, nullptr, n, beginChange, firstTotal);
    if (st != nx::kOk) return fail(st, nx::kOpUpdate);
  }
  if (txn.Commit() != 0) {
    a = s->saved;
    return back(kPkEnd);
  }
  s->saved = a;
  return back(kPkEnd);
}

}  // namespace

const FieldBindings& AcctHistoryFieldTable() {
  static const FieldBindings table = HistoryBindings();
  return table;
}

int32_t EditAcctHistory(int16_t handle, TagAccount* account) {
  if (!account) return 0;
  // Reached by keys that save first, and exported: the change right is
  // asked here.
  const std::string user = SignedOnUserId();
  if (!UserHasRight(kRightChangeAccount, 0, user.c_str(), kRightMessageChange)) return kPkStay;

  HistoryScreen screen;
  screen.handle = handle;
  screen.record = account;
  if (PrefRead(0, &screen.periods) != 0) return 0;
  screen.count = std::min<int>(std::max<int>(screen.periods.periodCount, 0), kPeriods);
  screen.TrackAmounts(kBeginField, kSecondSet + kPeriods - 1);

  // 3: the account as on file, and the copy a save compares with.
  {
    int16_t path = 0, lock = -1;
    NxGetDefaults(handle, &path, &lock);
    NxSetDefaults(handle, kAcctKeyNumber, -1);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, account->accountNumber, kAccountNumberSize);
    const int16_t st = NxRead(nx::kOpGetEqual, handle, key, account, sizeof *account);
    NxSetDefaults(handle, path, lock);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
      return st;
    }
  }
  screen.saved = *account;

  if (!screen.Open(kBeginField, kColorsSubEntry, 2, 0, 21, 79, "RSEditAcctHist")) return 0;
  TagForm& form = screen.form;
  ScreenKeysInit(&form.keys, 35, kMsgAcctHistoryKeys);
  for (int32_t key : {kPkKeyF5, kPkKeyF6, kPkKeyF8}) PkKeyUnbind(&form.keys, key);
  PkKeyBind(&form.keys, kPkKeyShiftF3, &RunningBalances);
  PkKeyBind(&form.keys, kPkKeyF10, &HistorySave);
  PkKeyFinish(&form.keys);
  form.startRoutine = &HistoryStart;
  return screen.RunAndClose() ? kPkStay : kPkStartOver;
}
