// Starting and stopping customer and vendor history keeping for a screen or
// a posting run (the writers are in the posting library's history module).
#pragma once
#include "core/export.h"

struct TagOpenInvoice;
struct TagCustVend;
struct PostResult;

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

// Moves an item's history: with remove from oldAccount (marked an open-item
// account in the caller's record), with insert to newAccount (the item takes
// its code and salesperson). The last status, 0 when neither flag is set.
ZORBASE_API int HistReplace(TagOpenInvoice* item, TagCustVend* oldAccount, TagCustVend* newAccount,
                            const void* transaction, PostResult* result, bool insert, bool remove);
