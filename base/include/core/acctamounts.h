// The arithmetic of account amounts shared by the ledger on file and the
// projected chart held in memory: how one line's amount lands on an
// account's year totals and balance, and the period totals of an account.
#pragma once
#include <cstdint>

#include "records/account_record.h"

// The year total a line adds to: a debit or a negative credit goes to the
// debits, a credit or a negative debit to the credits, always as a positive
// amount; sign -1 takes it back.
void AcctSideTotalAdd(char side, double amount, double* debits, double* credits, double sign = 1.0);
// The line's amount in the normal sign of an account of type: a credit to an
// Asset, Expense or Other Dr account, or a debit to a Liability, Capital,
// Revenue or Other Cr account, lowers the balance.
double AcctSignedAmount(uint8_t type, char side, double amount);

// Totals of one account up to periodIndex (0-12 this year, 13-25 next year)
// with periodsThisYear periods in this year. *any is set when an amount
// summed (or the beginning balance taken) is not zero. Returns 0.
int AcctPeriodTotals(int periodIndex, int periodsThisYear, bool withBeginning, int* any, double* thisYear,
                     double* nextYear, const TagAccount* account);

// Sums AcctPeriodTotals (without beginning balance) over the detail accounts
// of one type, read on the handle's key path 4 (account type first) through
// read (get-greater-or-equal, then get-next); group accounts are skipped.
// The handle's key settings are given back on every way out. 0 (end of file
// included) or the failing read's status, which the reader reports.
using AcctTypeReader = int (*)(void* context, int16_t operation, void* key, TagAccount* record);
int AcctTypeTotalsWalk(char type, int16_t handle, int periodIndex, int periodsThisYear, double* thisYear,
                       double* nextYear, AcctTypeReader read, void* context);
