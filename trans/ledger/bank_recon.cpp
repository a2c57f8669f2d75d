/*
 * Keeps a bank reconciliation's list and running totals, and fills them from the check register.
 * ReconAccountCheck puts the account and its book balance in the state, and ReconLoad then reads
 * that account's entries into rows, so the check and Reserve must come first. Rows enter and leave
 * the outstanding and adjustment totals through Count, which keeps the totals in step with the
 * list. A changed statement date rebuilds the outstanding totals from the register.
 */
#include "ledger/bank_recon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/screenfields.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/sysquery.h"
#include "panelkit/text.h"
#include "records/acctnumber.h"

namespace {

constexpr int kMsgNoAccount = 27;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgNotBankAccount = 571;

bool Missing(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

bool SameText(const char* a, const char* b, int width) { return FieldTrimmedOf(a, width) == FieldTrimmedOf(b, width); }

bool OfAccount(const TagCheckRegister& e, const char* account) { return SameText(e.bankAccount, account, 11); }

// The entries of a deposit's group follow it in key order: the same account
// and reference, each a deposit.
bool SameGroup(const TagCheckRegister& first, const TagCheckRegister& next) {
  // Only next's type is tested, so the caller must first make sure that the first entry is a
  // deposit.
  return next.typeLetter == kCheckRegTypeDeposit && SameText(first.bankAccount, next.bankAccount, 11) &&
         SameText(first.checkNumber, next.checkNumber, 9);
}

// An entry dated on the statement date itself counts as cleared; only later ones are outstanding.
char Judged(int32_t statementDate, int32_t entryDate) {
  return statementDate < entryDate ? kReconOutstanding : kReconCleared;
}

// Null for other kinds: such rows can be listed but enter neither outstanding total.
Cents* OutstandingTotal(ReconState& s, char kind) {
  if (kind == kCheckRegTypeDeposit) return &s.outDebits;
  if (kind == kCheckRegTypeComputer || kind == kCheckRegTypeManual) return &s.outCredits;
  return nullptr;
}

}  // namespace

Cents ReconCents(double amount) { return PkScaledFromDouble(amount, 2); }
double ReconAmount(Cents cents) { return PkDoubleFromScaled(cents, 2); }
std::string ReconAmountText(Cents cents) {
  char text[40];
  std::snprintf(text, sizeof text, "%12.2f", ReconAmount(cents));
  return text;
}
// A zero byte counts as not posted, like N in either case; other values count as posted.
bool ReconNotPosted(char postedFlag) { return postedFlag == 'N' || postedFlag == 'n' || postedFlag == 0; }

// ---- The list ------------------------------------------------------------------

int Reconciliation::Reserve() {
  // Freeing first lets the old rows' memory count as available. With 150000 bytes free and a
  // reserve of 20000, 130000 remain, and at 27 bytes an entry the capacity is 4814.
  Free();
  const SharedState* st = SharedStateGet();
  const double reserve = st && st->listCapacity > 0 ? st->listCapacity : kReconDefaultReserve;
  PkMemoryStatus memory;
  if (PkMemoryStatusGet(&memory) != 0 || memory.physicalFree <= reserve) return -1;
  const double bytes = std::min(memory.physicalFree - reserve, kReconMemoryLimit);
  capacity_ = static_cast<int>(bytes / kReconEntryBytes);
  return capacity_ > 0 ? 0 : -1;
}

// Amounts keep their sign on asset, expense and other debit accounts and are negated on the rest.
Cents Reconciliation::Signed(Cents amount) const {
  const uint8_t t = state.accountType;
  return t == kAcctTypeAsset || t == kAcctTypeExpense || t == kAcctTypeOtherDr ? amount : -amount;
}

// Cleared register rows change no total. Status, kind and amount must be the same when a row is
// taken out as when it was counted, or the totals drift.
void Reconciliation::Count(const ReconRow& row, int sign) {
  const Cents amount = sign * Signed(row.amount);
  if (row.kind == kReconAdjustDebit) {
    state.debitAdjustments += amount;
  } else if (row.kind == kReconAdjustCredit) {
    state.creditAdjustments += amount;
  } else if (row.status == kReconOutstanding) {
    if (Cents* total = OutstandingTotal(state, row.kind)) *total += amount;
  }
}

ReconRow* Reconciliation::Append(ReconRow row) {
  if (Full()) return nullptr;
  Count(row, 1);
  rows.push_back(std::move(row));
  return &rows.back();
}

// The row is taken out under its old status and counted again under the new one. Clearing an
// outstanding check of 50.00 on an asset account lowers outCredits by 5000.
void Reconciliation::SetStatus(ReconRow* row, char status) {
  if (!row || row->IsAdjustment() || row->status == status) return;
  Count(*row, -1);
  row->status = status;
  Count(*row, 1);
}

// Finds the row by address, so a pointer from outside the list changes nothing. The row is
// uncounted before the erase destroys it; the caller's pointer is invalid afterwards.
void Reconciliation::Remove(ReconRow* row) {
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if (&*it != row) continue;
    Count(*it, -1);
    rows.erase(it);
    return;
  }
}

// With capacity 0 the list reports itself full, so Append refuses rows until Reserve runs again.
// The totals in the state are left alone.
void Reconciliation::Free() {
  rows.clear();
  capacity_ = 0;
  leftOut_ = 0;
}

void Reconciliation::Clear() {
  Free();
  state = ReconState{};
}

// ---- The account -------------------------------------------------------------

int ReconBookBalance(int16_t reg, const TagAccount& account, Cents* book) {
  Cents total = ReconCents(account.balance);
  const bool debitNature = account.accountType == kAcctTypeAsset || account.accountType == kAcctTypeExpense ||
                           account.accountType == kAcctTypeOtherDr;
  // The caller's key path is saved here and put back after the scan, on failure too.
  int16_t keyPath = 0;
  NxGetDefaults(reg, &keyPath, nullptr);
  NxSetDefaults(reg, kCheckRegKeyBankPosted, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, account.accountNumber, sizeof account.accountNumber);
  TagCheckRegister e{};
  // Every entry of the account is looked at: 'n' sorts after 'Y'.
  int st = NxRead(nx::kOpGetGreaterOrEqual, reg, key, &e, sizeof e);
  while (st == 0 && OfAccount(e, account.accountNumber)) {
    if (ReconNotPosted(e.postedFlag)) {
      const Cents amount = ReconCents(e.amount);
      const bool in = e.typeLetter == kCheckRegTypeDeposit || e.typeLetter == kCheckRegTypeAdjustIn;
      // Deposits raise a debit account and lower a credit one; other types do the reverse. An
      // asset balance of 1000.00 with an unposted deposit of 200.00 and check of 50.00 gives
      // 115000.
      total += in == debitNature ? amount : -amount;
    }
    st = NxRead(nx::kOpGetNext, reg, key, &e, sizeof e);
  }
  NxSetDefaults(reg, keyPath, -1);
  if (st != 0 && !Missing(st)) {
    MsgDbError(st, 1, nx::kOpGetNext, kCheckRegFile, 0);
    return st;
  }
  *book = total;
  return 0;
}

// The state is filled only after every check and the balance scan succeed, so a refused account
// leaves it as it was.
int ReconAccountCheck(int16_t accounts, int16_t reg, const char* account, Reconciliation* recon, TagAccount* out) {
  if (!account || PkTextIsBlank(account)) return kMsgNoAccount;
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, FieldTrimmedOf(account, 10).c_str());
  TagAccount a{};
  int16_t keyPath = 0;
  NxGetDefaults(accounts, &keyPath, nullptr);
  NxSetDefaults(accounts, 0, -1);
  const int st = NxRead(nx::kOpGetEqual, accounts, key, &a, sizeof a);
  NxSetDefaults(accounts, keyPath, -1);
  if (Missing(st)) return kMsgAccountMissing;
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return -1;
  }
  // An inactive account gets the same message as one that does not exist.
  if (a.activeFlag == kAcctInactive) return kMsgAccountMissing;
  if (a.bankFlag == 'N') return kMsgNotBankAccount;
  Cents book = 0;
  if (ReconBookBalance(reg, a, &book) != 0) return -1;
  ReconState& s = recon->state;
  std::memcpy(s.account, a.accountNumber, sizeof s.account);
  s.accountType = a.accountType;
  s.book = book;
  if (out) *out = a;
  return 0;
}

// Failures are returned without a message; the caller reports them.
int ReconEntryRead(int16_t reg, uint32_t position, TagCheckRegister* entry) {
  uint32_t pos = position;
  return NxRead(nx::kOpGetDirect, reg, &pos, entry, sizeof *entry);
}

// ---- Loading ---------------------------------------------------------------------

int ReconLoad(Reconciliation* recon, int16_t reg, ReconWorkFiles* work) {
  ReconState& s = recon->state;
  const bool saved = work && work->HasSavedRows(s.account);
  NxSetDefaults(reg, kCheckRegKeyBankCheck, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, s.account, sizeof s.account);
  TagCheckRegister e{};
  bool found = false;
  int st = NxRead(nx::kOpGetGreaterOrEqual, reg, key, &e, sizeof e);
  while (st == 0 && OfAccount(e, s.account)) {
    if (e.status == kCheckRegCleared) {
      st = NxRead(nx::kOpGetNext, reg, key, &e, sizeof e);
      continue;
    }
    found = true;
    if (recon->Full()) {
      // Not silently: the list is short and may not be updated.
      recon->NoteLeftOut();
      st = NxRead(nx::kOpGetNext, reg, key, &e, sizeof e);
      continue;
    }
    ReconRow row;
    row.status = Judged(s.date, e.date);
    row.kind = e.typeLetter;
    // The position must be taken before the next read moves on to another entry.
    if ((st = NxPosition(nx::kOpGetPosition, reg, &row.position)) != 0) break;
    row.amount = ReconCents(e.amount);
    const TagCheckRegister first = e;
    // Reads ahead, so the loop's next pass starts with the entry after this row or deposit group.
    st = NxRead(nx::kOpGetNext, reg, key, &e, sizeof e);
    if (first.typeLetter == kCheckRegTypeDeposit) {
      while (st == 0 && SameGroup(first, e)) {
        // Deposits of 100.00 and 50.00 under one reference become one row of 15000, with the first
        // entry's position and date judgement.
        row.amount += ReconCents(e.amount);
        row.multiDeposit = true;
        st = NxRead(nx::kOpGetNext, reg, key, &e, sizeof e);
      }
    }
    // A kept status overrides the date's judgement, but only if it is one of the two known values.
    // It must be set before Append counts the row.
    if (saved) {
      ReconStatusRec kept{};
      if (work->SavedStatus(s.account, first.checkNumber, first.typeLetter, &kept) == 0 &&
          (kept.status == kReconOutstanding || kept.status == kReconCleared))
        row.status = kept.status;
    }
    recon->Append(std::move(row));
  }
  if (st != 0 && !Missing(st)) MsgDbError(st, 1, nx::kOpGetNext, kCheckRegFile, 0);
  if (work && !recon->Full() && work->SavedAdjustments(s.account, recon)) found = true;
  // Must follow the reading of kept statuses and adjustments, since it deletes them.
  if (work) work->Clear(s.account);
  if (st != 0 && !Missing(st)) return st;
  return found ? 0 : nx::kEndOfFile;
}

int ReconDateChange(Reconciliation* recon, int16_t reg, int32_t date) {
  ReconState& s = recon->state;
  s.date = date;
  // Zeroed because each register row is counted afresh below. Adjustment totals do not depend on
  // the date and stay.
  s.outDebits = s.outCredits = 0;
  for (ReconRow& row : recon->rows) {
    if (row.IsAdjustment()) continue;
    TagCheckRegister e{};
    if (int st = ReconEntryRead(reg, row.position, &e); st != 0) {
      MsgDbError(st, 1, nx::kOpGetDirect, kCheckRegFile, 0);
      return st;
    }
    // Replaces statuses set by hand as well.
    row.status = Judged(date, e.date);
    recon->Count(row, 1);
  }
  return 0;
}
