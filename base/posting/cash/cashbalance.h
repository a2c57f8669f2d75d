// The cash account on-line balance "RSCashOnLineBalance": for one bank
// account, its balance with the receipts and disbursements of every saved but
// unposted transaction, per kind of source, and the balance they give once
// posted. The check and deposit screens open its screen
// (maint/cash/cashbalance_screen.h) while a transaction is entered, passing
// its amount so that it is counted too. Read-only.
#pragma once
#include <cstdint>

#include "records/account_record.h"

// Rows of the two columns.
enum CashBalanceRow {
  kCashRowCash,
  kCashRowBilling,
  kCashRowGL,
  kCashRowReceivables,
  kCashRowPayables,
  kCashRowTotal,
  kCashRows
};

// The screen's files, in the order the balance reads them.
enum CashBalanceSlot {
  kCashSlotCashHeaders,   // ZORCHTH
  kCashSlotCashLines,     // ZORCHTD
  kCashSlotInvoices,      // ZORINHD
  kCashSlotGLHeaders,     // ZORGLTH
  kCashSlotGLLines,       // ZORGLTD
  kCashSlotRecHeaders,    // ZORARTH
  kCashSlotRecLines,      // ZORARTD
  kCashSlotPayHeaders,    // ZORAPTH
  kCashSlotPayLines,      // ZORAPTD
  kCashSlotAccounts,      // ZORACCT
  kCashSlots
};

struct CashBalance {
  double receipts[kCashRows] = {};
  double disbursements[kCashRows] = {};
  double netChange = 0;  // in the account's normal sign
  double balance = 0;
  double afterPosting = 0;
};

// The amount a cash screen passes: side 'D' a receipt, any other letter a
// disbursement, 0 none; counted only for the account it names.
struct CashBalancePassed {
  const char* account = nullptr;
  char side = 0;
  double amount = 0;
};

// Computes the balance of the account (number blank-padded or not) over the
// handles of the screen's files (CashBalanceSlot order). Every handle gets
// its key path and current record back. 0, or the
// status of reading the account (reported); a source walk that meets a read
// failure reports it and keeps what it had gathered.
int CashBalanceCompute(const int16_t* handles, const char* account, const CashBalancePassed& passed,
                                   CashBalance* out);

// The account (number blank-padded or not) over the handle of ZORACCT, whose
// key path and current record are put back. The record manager's status.
int CashBalanceAccountRead(int16_t handle, const char* number, TagAccount* out);
