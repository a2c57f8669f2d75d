/*
 * Sorts account amounts into debit and credit totals, signs them by the account's normal side, and
 * adds up period amounts for this year and the next. AcctTypeTotalsWalk reads the accounts of one
 * type through the caller's reader and hands the detail accounts to AcctPeriodTotals. The other
 * functions work on their arguments alone.
 */
#include "core/acctamounts.h"

#include "nexdb/nexdb.h"
#include "panelkit/util.h"

namespace {

bool DebitNormal(uint8_t type) {
  return type == kAcctTypeAsset || type == kAcctTypeExpense || type == kAcctTypeOtherDr;
}
bool CreditNormal(uint8_t type) {
  return type == kAcctTypeLiability || type == kAcctTypeCapital || type == kAcctTypeRevenue ||
         type == kAcctTypeOtherCr;
}

}  // namespace

// A negative amount changes sides: side 'D' with -50 adds 50 to the credits. A sign of -1 takes an
// earlier amount out again.
void AcctSideTotalAdd(char side, double amount, double* debits, double* credits, double sign) {
  double magnitude = amount < 0 ? -amount : amount;
  bool toDebits = (side == 'D') == (amount >= 0);
  *(toDebits ? debits : credits) += sign * magnitude;
}

double AcctSignedAmount(uint8_t type, char side, double amount) {
  if ((DebitNormal(type) && side == 'C') || (CreditNormal(type) && side == 'D')) return -amount;
  return amount;
}

int AcctPeriodTotals(int periodIndex, int periodsThisYear, bool withBeginning, int* any, double* thisYear,
                     double* nextYear, const TagAccount* account) {
  *any = 0;
  *thisYear = 0;
  *nextYear = 0;
  if (withBeginning && account->accountType != kAcctTypeRevenue && account->accountType != kAcctTypeExpense) {
    *thisYear = account->beginningBalance;
    if (!PkIsZero(account->beginningBalance)) *any = 1;
  }
  for (int i = 0; i <= periodIndex && i < periodsThisYear && i < kAccountNextYearSlot; ++i) {
    *thisYear += account->periodAmounts[i];
    // This records activity, not a total: periods of 100 and -100 sum to 0 and still set it.
    if (!PkIsZero(account->periodAmounts[i])) *any = 1;
  }
  if (periodIndex < periodsThisYear) return 0;
  for (int i = kAccountNextYearSlot; i <= periodIndex && i < kAccountPeriodSlots; ++i) {
    *nextYear += account->periodAmounts[i];
    if (!PkIsZero(account->periodAmounts[i])) *any = 1;
  }
  return 0;
}

int AcctTypeTotalsWalk(char type, int16_t handle, int periodIndex, int periodsThisYear, double* thisYear,
                       double* nextYear, AcctTypeReader read, void* context) {
  constexpr int16_t kKeyType = 4;
  int16_t path = 0, bias = 0;
  // The walk changes the handle's default key path and bias, so the caller's are saved here and
  // put back after the loop.
  NxGetDefaults(handle, &path, &bias);
  *thisYear = 0;
  *nextYear = 0;
  NxSetDefaults(handle, kKeyType, -1);
  char key[256] = {};
  key[0] = type;
  TagAccount rec;
  int st = read(context, nx::kOpGetGreaterOrEqual, key, &rec);
  while (st == nx::kOk && rec.accountType == static_cast<uint8_t>(type)) {
    if (rec.accountClass == kAcctClassDetail) {
      int any = 0;
      double a = 0, b = 0;
      AcctPeriodTotals(periodIndex, periodsThisYear, false, &any, &a, &b, &rec);
      *thisYear += a;
      *nextYear += b;
    }
    st = read(context, nx::kOpGetNext, key, &rec);
  }
  NxSetDefaults(handle, path, bias);
  // The last type in the file ends at end of file, which is no error.
  return st == nx::kEndOfFile ? nx::kOk : st;
}
