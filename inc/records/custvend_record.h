// The customer and vendor record, one layout for ZORCUST (data file 22) and
// ZORVEND (data file 66), and the 357-byte name-and-address block it carries.
// The block is also the address of the company record, of alternate
// addresses, of cash payees and of document ship-to addresses.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kCustVendRecordSize = 795;
inline constexpr int kNameAddressBlockSize = 357;
inline constexpr int kAddressLineSize = 41;     // 40 characters and NUL
inline constexpr int kCustVendHistorySlots = 5;  // slot 2 this fiscal year, slot 4 next year
inline constexpr int kCustVendThisYearSlot = 2;
inline constexpr int kCustVendNextYearSlot = 4;

// Key paths: 0 the code, 2 the party's own account; ZORVEND also 3 its
// second account.
inline constexpr int16_t kCustVendKeyCode = 0;
inline constexpr int16_t kCustVendKeyAccount = 2;
inline constexpr int16_t kVendKeySecondAccount = 3;

inline constexpr char kCustVendActive = 'A';
inline constexpr char kCustVendInactive = 'I';
inline constexpr char kBalanceOpenItem = 'O';
inline constexpr char kBalanceForward = 'B';
inline constexpr char kBalanceCash = 'C';

#pragma pack(push, 1)
// Texts are NUL-terminated within their width. The address routines treat the
// first five members as five 41-byte lines and move the country into a line.
struct NameAddressBlock {
  char name[41];
  char contact[41];         // the company record's second line
  char addressLine1[41];
  char addressLine2[41];
  char addressLine3[41];    // customers and vendors: city, state and zip formatted for printing
  char city[16];
  char state[4];
  char zipCode[11];         // entry mask "ccccc-cccc"
  char phone[16];           // mask "(nnn) nnn-nnnn"
  char phone2[16];
  char fax[16];
  char email[41];
  char country[14];
  uint8_t reserved339[2];
  char customerText[16];    // a customer's own text field; unused by the other owners
};

struct TagCustVend {
  char code[11];              // key 0
  char taxCode[6];            // ZORTXTB
  char termsCode[6];          // ZORTERM
  char messageCode[6];        // ZORMSGS
  char defaultAccount[11];    // default ledger (distribution) account, a detail account
  char departmentCode[6];     // customers; the account-building code
  char salesPersonCode[6];    // customers; ZORSPER
  char territoryCode[6];      // vendors: first short code, ranks automatic payments
  char vendorTypeCode[6];     // vendors: second short code, ranks automatic payments
  char billingGroupCode[6];   // customers: short code; key 6
  char taxId[14];
  uint8_t reserved084[17];
  char noteFileName[16];      // up to 8 characters of the code and ".CST" or ".VND"
  char priceLevel;            // customers: 'N' none, 'A' to 'F'
  char balanceMethod;         // kBalanceOpenItem, kBalanceForward or kBalanceCash
  char extraFlag;             // 'Y' in new records; no screen shows it
  char vendor1099;            // vendors: 'Y' payments are totalled per year
  char recordMark;            // 'R' after conversion from older data
  float customerRate;         // customers; three decimals
  int32_t lastInvoiceDate;    // stored date, 0 none
  int32_t lastPaymentDate;
  double creditLimit;
  double periodStartBalance;
  double periodDebits;        // raised by a customer's beginning balance
  double periodCredits;       // raised by a vendor's beginning balance
  double balance;             // current balance of posted items
  double lastInvoiceAmount;
  double lastPaymentAmount;
  int32_t historyInvoiceCounts[kCustVendHistorySlots];
  int32_t historySecondCounts[kCustVendHistorySlots];
  double historySales[kCustVendHistorySlots];     // purchases for vendors
  double historyCosts[kCustVendHistorySlots];     // customers only
  double historyPayments[kCustVendHistorySlots];
  NameAddressBlock address;
  char controlAccount[11];    // receivables (customer) or payables (vendor) account; key 2
  char shipViaCode[16];       // ZORSVIA
  char activeFlag;            // kCustVendActive or kCustVendInactive; NUL and blank also count as active
  char secondAccount[11];     // vendors: pay-at-once account; ZORVEND key 3
  char checkName[41];         // vendors: name printed on checks
  double customerAmount;      // customers; two decimals
};
#pragma pack(pop)

static_assert(sizeof(NameAddressBlock) == kNameAddressBlockSize);
static_assert(offsetof(NameAddressBlock, name) == 0);
static_assert(offsetof(NameAddressBlock, contact) == 41);
static_assert(offsetof(NameAddressBlock, addressLine1) == 82);
static_assert(offsetof(NameAddressBlock, addressLine2) == 123);
static_assert(offsetof(NameAddressBlock, addressLine3) == 164);
static_assert(offsetof(NameAddressBlock, city) == 205);
static_assert(offsetof(NameAddressBlock, state) == 221);
static_assert(offsetof(NameAddressBlock, zipCode) == 225);
static_assert(offsetof(NameAddressBlock, phone) == 236);
static_assert(offsetof(NameAddressBlock, phone2) == 252);
static_assert(offsetof(NameAddressBlock, fax) == 268);
static_assert(offsetof(NameAddressBlock, email) == 284);
static_assert(offsetof(NameAddressBlock, country) == 325);
static_assert(offsetof(NameAddressBlock, reserved339) == 339);
static_assert(offsetof(NameAddressBlock, customerText) == 341);

static_assert(sizeof(TagCustVend) == kCustVendRecordSize);
static_assert(offsetof(TagCustVend, code) == 0);
static_assert(offsetof(TagCustVend, taxCode) == 11);
static_assert(offsetof(TagCustVend, termsCode) == 17);
static_assert(offsetof(TagCustVend, messageCode) == 23);
static_assert(offsetof(TagCustVend, defaultAccount) == 29);
static_assert(offsetof(TagCustVend, departmentCode) == 40);
static_assert(offsetof(TagCustVend, salesPersonCode) == 46);
static_assert(offsetof(TagCustVend, territoryCode) == 52);
static_assert(offsetof(TagCustVend, vendorTypeCode) == 58);
static_assert(offsetof(TagCustVend, billingGroupCode) == 64);
static_assert(offsetof(TagCustVend, taxId) == 70);
static_assert(offsetof(TagCustVend, reserved084) == 84);
static_assert(offsetof(TagCustVend, noteFileName) == 101);
static_assert(offsetof(TagCustVend, priceLevel) == 117);
static_assert(offsetof(TagCustVend, balanceMethod) == 118);
static_assert(offsetof(TagCustVend, extraFlag) == 119);
static_assert(offsetof(TagCustVend, vendor1099) == 120);
static_assert(offsetof(TagCustVend, recordMark) == 121);
static_assert(offsetof(TagCustVend, customerRate) == 122);
static_assert(offsetof(TagCustVend, lastInvoiceDate) == 126);
static_assert(offsetof(TagCustVend, lastPaymentDate) == 130);
static_assert(offsetof(TagCustVend, creditLimit) == 134);
static_assert(offsetof(TagCustVend, periodStartBalance) == 142);
static_assert(offsetof(TagCustVend, periodDebits) == 150);
static_assert(offsetof(TagCustVend, periodCredits) == 158);
static_assert(offsetof(TagCustVend, balance) == 166);
static_assert(offsetof(TagCustVend, lastInvoiceAmount) == 174);
static_assert(offsetof(TagCustVend, lastPaymentAmount) == 182);
static_assert(offsetof(TagCustVend, historyInvoiceCounts) == 190);
static_assert(offsetof(TagCustVend, historySecondCounts) == 210);
static_assert(offsetof(TagCustVend, historySales) == 230);
static_assert(offsetof(TagCustVend, historySales) + 8 * kCustVendThisYearSlot == 246);
static_assert(offsetof(TagCustVend, historySales) + 8 * kCustVendNextYearSlot == 262);
static_assert(offsetof(TagCustVend, historyCosts) == 270);
static_assert(offsetof(TagCustVend, historyPayments) == 310);
static_assert(offsetof(TagCustVend, address) == 350);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, contact) == 391);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, addressLine1) == 432);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, addressLine2) == 473);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, addressLine3) == 514);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, city) == 555);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, state) == 571);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, zipCode) == 575);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, phone) == 586);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, phone2) == 602);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, fax) == 618);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, email) == 634);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, country) == 675);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, reserved339) == 689);
static_assert(offsetof(TagCustVend, address) + offsetof(NameAddressBlock, customerText) == 691);
static_assert(offsetof(TagCustVend, controlAccount) == 707);
static_assert(offsetof(TagCustVend, shipViaCode) == 718);
static_assert(offsetof(TagCustVend, activeFlag) == 734);
static_assert(offsetof(TagCustVend, secondAccount) == 735);
static_assert(offsetof(TagCustVend, checkName) == 746);
static_assert(offsetof(TagCustVend, customerAmount) == 787);
