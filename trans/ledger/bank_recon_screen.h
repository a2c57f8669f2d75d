// Command 392: the bank reconciliation screen "RSCashReconcile" and its
// adjustment sub-screen "RSCashAdjustments".
#pragma once
#include <vector>

#include "panelkit/panelkit.h"

// The windows: the screen fills rows 1 to 22; the sub-screen sits over it.
inline constexpr int kReconWindowTop = 1;
// 76 columns inside the reconciliation's frame, which takes column 79.
inline constexpr int kReconAdjustTop = 3;
inline constexpr int kReconAdjustLeft = 3;
inline constexpr int kReconAdjustBottom = 11;
inline constexpr int kReconAdjustRight = 78;

// The header's fields and the sub-screen's, in layout order, routines bound
// (each table ends with an empty entry).
std::vector<FieldTableEntry> ReconHeaderFieldTable();
std::vector<FieldTableEntry> ReconAdjustFieldTable();

// Returns 0 on every path.
int BankReconRun();
