// Starting and stopping customer and vendor history keeping for a screen or
// a posting run (the writers are in the posting library's history module).
#pragma once
#include "core/export.h"

// Source kinds of HistOpen.
inline constexpr int kHistKindReceivables = 1;
inline constexpr int kHistKindPayables = 2;
inline constexpr int kHistKindCash = 3;
inline constexpr int kHistKindBilling = 4;
inline constexpr int kHistKindPurchasing = 5;

// Keeps the kind and reads both options; with either set opens the four
// history files. 0, or the open's status (history is then off for the run).
ZORBASE_API int HistOpen(int kind);
ZORBASE_API int HistClose();
