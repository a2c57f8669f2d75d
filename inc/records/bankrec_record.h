// The bank reconciliation's records: the adjustment an unfinished or current
// reconciliation holds in memory, and the two work files ZORRECD.DB
// (statuses chosen for register entries) and ZORRECA.DB (adjustments) that
// keep a reconciliation left before its update.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr char kReconStatusFileName[] = "ZORRECD.DB";
inline constexpr char kReconAdjustFileName[] = "ZORRECA.DB";
inline constexpr int kReconStatusSize = 22;
inline constexpr int kReconAdjustFileSize = 58;
inline constexpr int kReconAdjustmentSize = 54;
// ZORRECD.DB is read by account, reference and kind as one key.
inline constexpr int kReconStatusKeySize = 21;
inline constexpr char kReconAdjustReference[] = "Adjust ";

#pragma pack(push, 1)
// One adjustment of a reconciliation.
struct ReconAdjustment {
  char side;              // of the bank account: 'D' debit, 'C' credit
  char reference[9];      // always "Adjust "
  char account[11];       // the other side of the entry
  char description[25];   // up to 24 characters
  int32_t date;
  int32_t amount;         // hundredths, always positive
};

// ZORRECD.DB: the status kept for one register row.
struct ReconStatusRec {
  char bankAccount[11];
  char reference[9];      // the entry's check number or reference
  char kind;              // the entry's type letter
  char status;            // 'O' or 'C'
};

// ZORRECA.DB: one kept adjustment.
struct ReconAdjustRec {
  char bankAccount[11];
  int16_t sequence;       // 1, 2, ... in the order written
  char account[11];
  char description[25];
  char side;
  int32_t date;
  int32_t amount;         // hundredths
};
#pragma pack(pop)

static_assert(sizeof(ReconAdjustment) == kReconAdjustmentSize);
static_assert(offsetof(ReconAdjustment, reference) == 1);
static_assert(offsetof(ReconAdjustment, account) == 10);
static_assert(offsetof(ReconAdjustment, description) == 21);
static_assert(offsetof(ReconAdjustment, date) == 46);
static_assert(offsetof(ReconAdjustment, amount) == 50);
static_assert(sizeof(ReconStatusRec) == kReconStatusSize);
static_assert(offsetof(ReconStatusRec, reference) == 11);
static_assert(offsetof(ReconStatusRec, kind) == 20);
static_assert(offsetof(ReconStatusRec, status) == kReconStatusKeySize);
static_assert(sizeof(ReconAdjustRec) == kReconAdjustFileSize);
static_assert(offsetof(ReconAdjustRec, sequence) == 11);
static_assert(offsetof(ReconAdjustRec, account) == 13);
static_assert(offsetof(ReconAdjustRec, description) == 24);
static_assert(offsetof(ReconAdjustRec, side) == 49);
static_assert(offsetof(ReconAdjustRec, date) == 50);
static_assert(offsetof(ReconAdjustRec, amount) == 54);
