// Command 392: the bank reconciliation screen "RSCashReconcile" and its
// adjustment sub-screen "RSCashAdjustments".
#pragma once

// Returns 0 on every path.
int BankReconRun();
