// The "0System        " preference record of ZORGNRL: linked folders, the option
// bytes, the journal flags, the override password and the voucher settings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeySystem[] = "0System        ";
static_assert(sizeof(kPrefKeySystem) == kPrefKeySize);
inline constexpr int kSystemPrefSize = 469;

// Option flags: option i is record byte 304 + i. The process-wide flag cache
// copies bytes 304 to 468, so a cache index is the same i throughout.
inline constexpr int kSysPrefCacheStart = 304;
inline constexpr int kSysPrefCacheSize = 165;
inline constexpr int kSysOptionCount = 28;
inline constexpr int kSysOptCashPostShared = 0;       // cash posting opens with mode 256, not 1024
inline constexpr int kSysOptCustomerHistory = 2;
inline constexpr int kSysOptVendorHistory = 3;
inline constexpr int kSysOptOpenListOrder = 7;        // 'D' open invoices by due date, 'I' by invoice
inline constexpr int kSysOptCostingMethod = 8;        // 'A' average, 'S' standard, 'L' last purchase
inline constexpr int kSysOptSalesPersonTotals = 11;   // salesperson totals are kept
inline constexpr int kSysOptBillingSettings = 13;     // kept in the billing settings block
inline constexpr int kSysOptProductHistory = 15;      // product-transaction history (ZORPRTD)
inline constexpr int kSysOptUserSecurity = 16;
inline constexpr int kSysOptCheckMode = 17;           // 'C' a new check is by computer, else by hand
inline constexpr int kSysOptGLPostAtOnce = 18;
inline constexpr int kSysOptCashPostAtOnce = 19;
inline constexpr int kSysOptCashOrCheck = 21;         // 'C' cash, 'K' check
inline constexpr int kSysOptCreditLimitCheck = 22;    // 'N' none, 'W' warn, other enforce
inline constexpr int kSysOptPastDueCheck = 23;        // as the credit-limit check
inline constexpr int kSysOptPasswordRequired = 24;    // system password required
inline constexpr int kSysOptAnyAccountEntry = 25;
inline constexpr int kSysOptGLOnLine = 26;
inline constexpr int kSysOptCheckRegisterOnLine = 27;

// Journals of the option and voucher groups.
inline constexpr int kSysJournalCount = 9;  // General, Receivables, Payables, Cash, Billing,
                                            // Purchasing, Assembly, Physical Inventory,
                                            // Inventory Adjustments
inline constexpr int kSysJournalFlags = 7;
inline constexpr int kSysVoucherPrint = 1;     // index into voucherFlags[j]
inline constexpr int kSysVoucherPause = 2;
inline constexpr int kSysVoucherPerPage = 3;

#pragma pack(push, 1)
struct TagSystemPref {
  char key[16];
  char linkedFolders[5][36];     // 0 payroll, 1 point of sale, 2 order entry, 3 spare, 4 job cost
  uint8_t reserved196[108];
  char options[kSysOptionCount]; // kSysOpt...; 'Y', 'y' or 1 is yes unless letters are given
  char deleteQuotes;             // delete quotes when converted
  uint8_t reserved333[11];
  char journalFlags[kSysJournalCount][kSysJournalFlags];
  uint8_t reserved407[7];
  char overridePassword[15];     // system (credit-override) password, stored form
  char voucherFlags[kSysJournalCount][4];  // [0] unused, then kSysVoucher...
  uint8_t reserved465[4];
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<TagSystemPref> = kPrefKeySystem;

static_assert(sizeof(TagSystemPref) == kSystemPrefSize);
static_assert(offsetof(TagSystemPref, linkedFolders) == 16);
static_assert(offsetof(TagSystemPref, linkedFolders) + 36 * 1 == 52);
static_assert(offsetof(TagSystemPref, linkedFolders) + 36 * 2 == 88);
static_assert(offsetof(TagSystemPref, linkedFolders) + 36 * 3 == 124);
static_assert(offsetof(TagSystemPref, linkedFolders) + 36 * 4 == 160);
static_assert(offsetof(TagSystemPref, reserved196) == 196);
static_assert(offsetof(TagSystemPref, options) == kSysPrefCacheStart);
static_assert(kSysPrefCacheStart + kSysPrefCacheSize == kSystemPrefSize);
static_assert(offsetof(TagSystemPref, options) + kSysOptCustomerHistory == 306);
static_assert(offsetof(TagSystemPref, options) + kSysOptVendorHistory == 307);
static_assert(offsetof(TagSystemPref, options) + kSysOptOpenListOrder == 311);
static_assert(offsetof(TagSystemPref, options) + kSysOptCostingMethod == 312);
static_assert(offsetof(TagSystemPref, options) + kSysOptSalesPersonTotals == 315);
static_assert(offsetof(TagSystemPref, options) + kSysOptBillingSettings == 317);
static_assert(offsetof(TagSystemPref, options) + kSysOptProductHistory == 319);
static_assert(offsetof(TagSystemPref, options) + kSysOptUserSecurity == 320);
static_assert(offsetof(TagSystemPref, options) + kSysOptGLPostAtOnce == 322);
static_assert(offsetof(TagSystemPref, options) + kSysOptCashPostAtOnce == 323);
static_assert(offsetof(TagSystemPref, options) + 20 == 324);
static_assert(offsetof(TagSystemPref, options) + kSysOptCashOrCheck == 325);
static_assert(offsetof(TagSystemPref, options) + kSysOptCreditLimitCheck == 326);
static_assert(offsetof(TagSystemPref, options) + kSysOptPastDueCheck == 327);
static_assert(offsetof(TagSystemPref, options) + kSysOptPasswordRequired == 328);
static_assert(offsetof(TagSystemPref, options) + kSysOptAnyAccountEntry == 329);
static_assert(offsetof(TagSystemPref, options) + kSysOptGLOnLine == 330);
static_assert(offsetof(TagSystemPref, options) + kSysOptCheckRegisterOnLine == 331);
static_assert(offsetof(TagSystemPref, deleteQuotes) == 332);
static_assert(offsetof(TagSystemPref, reserved333) == 333);
static_assert(offsetof(TagSystemPref, journalFlags) == 344);
static_assert(offsetof(TagSystemPref, journalFlags) - kSysPrefCacheStart == 40);
static_assert(offsetof(TagSystemPref, journalFlags) + 7 * 3 + 1 == 366);  // cash group, flag 1
static_assert(offsetof(TagSystemPref, reserved407) == 407);
static_assert(offsetof(TagSystemPref, overridePassword) == 414);
static_assert(offsetof(TagSystemPref, voucherFlags) == 429);
static_assert(offsetof(TagSystemPref, voucherFlags) + kSysVoucherPrint == 430);
static_assert(offsetof(TagSystemPref, voucherFlags) + kSysVoucherPause == 431);
static_assert(offsetof(TagSystemPref, voucherFlags) + kSysVoucherPerPage == 432);
static_assert(offsetof(TagSystemPref, voucherFlags) + 4 * 2 + kSysVoucherPrint == 438);
static_assert(offsetof(TagSystemPref, reserved465) == 465);
