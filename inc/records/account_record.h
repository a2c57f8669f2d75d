// The chart-of-accounts record of ZORACCT (data file 1). Maintenance, posting,
// the pick lists, the set-up steps and the balance projection all read and
// write this one layout: its offsets never move.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kAccountRecordSize = 569;
inline constexpr int kAccountNumberSize = 11;  // 10 characters blank-padded, then NUL
inline constexpr int kAccountPeriodSlots = 26;  // 0-12 this fiscal year, 13-25 next year
inline constexpr int kAccountNextYearSlot = 13;
inline constexpr int kAccountHistorySlots = 13;

// Account types (accountType) in the order of their choice list.
inline constexpr uint8_t kAcctTypeAsset = 1;
inline constexpr uint8_t kAcctTypeLiability = 2;
inline constexpr uint8_t kAcctTypeCapital = 3;
inline constexpr uint8_t kAcctTypeRevenue = 4;
inline constexpr uint8_t kAcctTypeExpense = 5;
inline constexpr uint8_t kAcctTypeOtherCr = 6;
inline constexpr uint8_t kAcctTypeOtherDr = 7;

inline constexpr char kAcctClassGroup = 'G';   // carries totals only
inline constexpr char kAcctClassDetail = 'D';  // takes postings
inline constexpr char kAcctActive = 'A';
inline constexpr char kAcctInactive = 'I';

#pragma pack(push, 1)
// Amounts are kept in the account's normal sign: positive is a debit balance
// for Asset, Expense and Other Dr, a credit balance for the other types.
struct TagAccount {
  char accountNumber[11];        // key 0
  char parentNumber[11];         // blank at level '1'; key 2
  char description[26];          // 25 characters
  char typeName[16];             // "Asset" ... "Other Dr", kept with accountType
  char consolidationNumber[11];  // number the account is exported under in a consolidation
  char level;                    // '1' top account without parent ... '9'
  uint8_t cashFlowClass;         // 1 Operating, 2 Investing, 3 Financial, 4 Cash, 5 None; 0 reads as 5
  uint8_t accountType;           // kAcctType...; key 4 begins with it
  char accountClass;             // kAcctClassGroup or kAcctClassDetail
  char bankFlag;                 // 'Y' bank account (lines go to the check register), 'N' not
  int32_t nextCheckNumber;       // offered first when checks of this bank account print
  int32_t nextTransNumber;       // proposed for a new cash transaction (deposit) on this account
  double beginningBalance;       // of the current fiscal year
  double balance;                // current balance
  double historyBeginBalance;
  double historyEndBalance;      // history beginning balance plus the first history set
  double yearDebits;
  double yearCredits;
  double nextYearDebits;
  double nextYearCredits;
  double periodAmounts[kAccountPeriodSlots];   // net amount per fiscal-period entry
  double historyAmounts1[kAccountHistorySlots];
  double historyAmounts2[kAccountHistorySlots];  // a parent holds the sum of its children's
  char activeFlag;               // kAcctActive or kAcctInactive; NUL and blank also count as active
};
#pragma pack(pop)

static_assert(sizeof(TagAccount) == kAccountRecordSize);
static_assert(offsetof(TagAccount, accountNumber) == 0);
static_assert(offsetof(TagAccount, parentNumber) == 11);
static_assert(offsetof(TagAccount, description) == 22);
static_assert(offsetof(TagAccount, typeName) == 48);
static_assert(offsetof(TagAccount, consolidationNumber) == 64);
static_assert(offsetof(TagAccount, level) == 75);
static_assert(offsetof(TagAccount, cashFlowClass) == 76);
static_assert(offsetof(TagAccount, accountType) == 77);
static_assert(offsetof(TagAccount, accountClass) == 78);
static_assert(offsetof(TagAccount, bankFlag) == 79);
static_assert(offsetof(TagAccount, nextCheckNumber) == 80);
static_assert(offsetof(TagAccount, nextTransNumber) == 84);
static_assert(offsetof(TagAccount, beginningBalance) == 88);
static_assert(offsetof(TagAccount, balance) == 96);
static_assert(offsetof(TagAccount, historyBeginBalance) == 104);
static_assert(offsetof(TagAccount, historyEndBalance) == 112);
static_assert(offsetof(TagAccount, yearDebits) == 120);
static_assert(offsetof(TagAccount, yearCredits) == 128);
static_assert(offsetof(TagAccount, nextYearDebits) == 136);
static_assert(offsetof(TagAccount, nextYearCredits) == 144);
static_assert(offsetof(TagAccount, periodAmounts) == 152);
static_assert(offsetof(TagAccount, periodAmounts) + 8 * kAccountNextYearSlot == 256);
static_assert(offsetof(TagAccount, historyAmounts1) == 360);
static_assert(offsetof(TagAccount, historyAmounts2) == 464);
static_assert(offsetof(TagAccount, activeFlag) == 568);
