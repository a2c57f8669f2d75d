// Journal codes and their counters (ZORGLJL, data file 23), and the two
// helpers that write and post a complete ledger transaction.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/datafiletable.h"
#include "core/export.h"
#include "records/account_record.h"
#include "records/gltran_record.h"
#include "records/journal_record.h"

// Modes of JournalNextNumber.
inline constexpr int kJournalPeek = 5;     // shows the next number, takes nothing
inline constexpr int kJournalReserve = 3;  // takes it (any mode but 5 does)

// Results of GLEntryPostToAccounts beside record-manager statuses.
inline constexpr int kGLUnbalanced = -1;
inline constexpr int kGLDifferenceOutsideSU = -12;

inline constexpr int kMsgGLUnbalanced = 273;
inline constexpr int kMsgGLDifferenceOutsideSU = 277;

// The journal whose entries may use the difference account.
inline constexpr char kJournalSetup[] = "SU";

// The next transaction number of the journal as 10 characters right-aligned
// (number holds 11 bytes). The code is blank-padded to 6 in place; a journal
// never used before is created. Mode 5 only looks; any other mode takes the
// number under a lock, so two stations never get the same one. A counter at
// 2147483647 or below zero starts again at 1.
ZORBASE_API int JournalNextNumber(int mode, int16_t handle, char* code, char* number);
// Inserts the journal with counter 0 (record receives it: 11 bytes).
int JournalCreate(int16_t handle, const char* code, char* record);
// "AR", "AP", "CH", "BI", "PO", "IN", "PY", "JC", "AS", "FA".
ZORBASE_API bool JournalIsSystem(const char* code);

// Writes a posted two-line transaction for a balance set-up: amount on the
// account's normal side (the other side when negative) and the same on the
// difference account "D", all or nothing. Account balances are the caller's.
bool GLEntryWriteWithDifference(int16_t headerHandle, int16_t lineHandle, const char* journalCode,
                                            const char* transNumber, const char* description, const char* reference,
                                            int32_t date, double amount, const TagAccount* account);

// One account's change of a set-up entry.
struct GLSetupAmount {
  TagAccount account;
  double amount;
};
inline constexpr int16_t kGLSetupFirstDebitLine = 1;
inline constexpr int16_t kGLSetupFirstCreditLine = 10000;
// Writes a posted transaction of many balance changes: a line per nonzero
// amount on the account's normal side (the other side when negative), debit
// lines numbered from 1 and credit lines from 10000, and one line on the
// difference account "D" for what they leave over, numbered next on its
// side. All or nothing; nothing at all (and true) when every amount is zero.
ZORBASE_API bool GLEntryWriteWithDifference(int16_t headerHandle, int16_t lineHandle, const char* journalCode,
                                            const char* transNumber, const char* description,
                                            const char* reference, int32_t date,
                                            const std::vector<GLSetupAmount>& amounts);

// Posts the lines of the saved transaction named by header (journal code and
// number) to the accounts and their parents and marks the header posted,
// all or nothing. Nothing is posted when the lines do not balance (message
// 273, -1) or use the difference account outside the "SU" journal (-12).
ZORBASE_API int GLEntryPostToAccounts(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle, int8_t nextYear,
                                      int32_t periodIndex, TagGLHeader* header);
