// The preference records of the general file ZORGNRL (data file 29). Each
// begins with its 16-byte key: "0" and the name blank-padded to 15
// characters, then NUL. A reader passes the 15 characters as the key and the
// record's fixed size as the data length.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/custvend_record.h"
#include "records/product_record.h"

inline constexpr int kPrefKeySize = 16;

inline constexpr char kPrefKeyCompany[] = "0Company       ";
inline constexpr char kPrefKeyFormat[] = "0Format        ";
inline constexpr char kPrefKeyIndexValues[] = "0IndexValues   ";
inline constexpr char kPrefKeyInterface[] = "0Interface     ";
inline constexpr char kPrefKeyPeriods[] = "0Periods       ";
inline constexpr char kPrefKeyPasswords[] = "0Passwords     ";
inline constexpr char kPrefKeySchedule[] = "0Schedule      ";
inline constexpr char kPrefKeyStatements[] = "0Statements    ";
inline constexpr char kPrefKeySystem[] = "0System        ";
inline constexpr char kPrefKeyTransInfo[] = "0TransInfo     ";
inline constexpr char kPrefKeyTransInfoExt[] = "0TransInfoExt  ";
inline constexpr char kPrefKeySetup[] = "0Setup         ";
inline constexpr char kPrefKeyDefaults[] = "0Defaults      ";
inline constexpr char kPrefKeyDialer[] = "0dialer        ";
inline constexpr char kPrefKeyLookUps[] = "0LookUps       ";
inline constexpr char kPrefKeyLabelDefaults[] = "0LabelDefaults ";
inline constexpr char kPrefKeyHostDefaults[] = "0HostDefaults  ";
inline constexpr char kPrefKeyProgVersion[] = "0ProgVersion   ";
inline constexpr char kPrefKeyProdMask[] = "0ProdMask      ";
inline constexpr char kPrefKeyUDFCustomer[] = "0UDFCustomer   ";
inline constexpr char kPrefKeyUDFVendor[] = "0UDFVendor     ";
inline constexpr char kPrefKeyUDFProduct[] = "0UDFProduct    ";
inline constexpr char kPrefKeyUDFService[] = "0UDFService    ";
inline constexpr char kPrefKeyFilesVersion[] = "0KYFilesVersion";

// Every key text, the terminating NUL included, is exactly one key field.
static_assert(sizeof(kPrefKeyCompany) == kPrefKeySize);
static_assert(sizeof(kPrefKeyFormat) == kPrefKeySize);
static_assert(sizeof(kPrefKeyIndexValues) == kPrefKeySize);
static_assert(sizeof(kPrefKeyInterface) == kPrefKeySize);
static_assert(sizeof(kPrefKeyPeriods) == kPrefKeySize);
static_assert(sizeof(kPrefKeyPasswords) == kPrefKeySize);
static_assert(sizeof(kPrefKeySchedule) == kPrefKeySize);
static_assert(sizeof(kPrefKeyStatements) == kPrefKeySize);
static_assert(sizeof(kPrefKeySystem) == kPrefKeySize);
static_assert(sizeof(kPrefKeyTransInfo) == kPrefKeySize);
static_assert(sizeof(kPrefKeyTransInfoExt) == kPrefKeySize);
static_assert(sizeof(kPrefKeySetup) == kPrefKeySize);
static_assert(sizeof(kPrefKeyDefaults) == kPrefKeySize);
static_assert(sizeof(kPrefKeyDialer) == kPrefKeySize);
static_assert(sizeof(kPrefKeyLookUps) == kPrefKeySize);
static_assert(sizeof(kPrefKeyLabelDefaults) == kPrefKeySize);
static_assert(sizeof(kPrefKeyHostDefaults) == kPrefKeySize);
static_assert(sizeof(kPrefKeyProgVersion) == kPrefKeySize);
static_assert(sizeof(kPrefKeyProdMask) == kPrefKeySize);
static_assert(sizeof(kPrefKeyUDFCustomer) == kPrefKeySize);
static_assert(sizeof(kPrefKeyUDFVendor) == kPrefKeySize);
static_assert(sizeof(kPrefKeyUDFProduct) == kPrefKeySize);
static_assert(sizeof(kPrefKeyUDFService) == kPrefKeySize);
static_assert(sizeof(kPrefKeyFilesVersion) == kPrefKeySize);

inline constexpr int kSystemPrefSize = 469;
inline constexpr int kPeriodsPrefSize = 462;
inline constexpr int kPasswordsPrefSize = 167;
inline constexpr int kTransInfoPrefSize = 526;
inline constexpr int kTransInfoExtPrefSize = 76;
inline constexpr int kCompanyPrefSize = 818;
inline constexpr int kInterfacePrefSize = 182;
inline constexpr int kDefaultsPrefSize = 2274;
inline constexpr int kLookupPrefsSize = 76;
inline constexpr int kFormatPrefSize = 496;
inline constexpr int kSetupPrefSize = 34;
inline constexpr int kHostDefaultsPrefSize = 290;
inline constexpr int kIndexValuesPrefSize = 40;
inline constexpr int kFilesVersionPrefSize = 18;
inline constexpr int kProgVersionPrefSize = 18;
inline constexpr int kProductMaskPrefSize = 20;
inline constexpr int kSchedulePrefSize = 226;
inline constexpr int kStatementsPrefSize = 426;
inline constexpr int kLabelDefaultsPrefSize = 161;
inline constexpr int kDialerPrefSize = 45;
inline constexpr int kUDFSettingsSize = 388;

// ---------------------------------------------------------------- "0System"

// Option flags: option i is record byte 304 + i. The process-wide flag cache
// copies bytes 304 to 468, so a cache index is the same i throughout.
inline constexpr int kSysPrefCacheStart = 304;
inline constexpr int kSysPrefCacheSize = 165;
inline constexpr int kSysOptionCount = 28;
inline constexpr int kSysOptCashPostShared = 0;       // cash posting opens with mode 256, not 1024
inline constexpr int kSysOptCustomerHistory = 2;
inline constexpr int kSysOptVendorHistory = 3;
inline constexpr int kSysOptCostingMethod = 8;        // 'A' average, 'S' standard, 'L' last purchase
inline constexpr int kSysOptSalesPersonTotals = 11;   // salesperson totals are kept
inline constexpr int kSysOptBillingSettings = 13;     // kept in the billing settings block
inline constexpr int kSysOptProductHistory = 15;      // product-transaction history (ZORPRTD)
inline constexpr int kSysOptUserSecurity = 16;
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

// ---------------------------------------------------------------- "0Periods"

inline constexpr int kPeriodEntries = 26;       // 0-12 this fiscal year, 13-25 next year
inline constexpr int kPeriodNextYearEntry = 13;
inline constexpr int kPeriodsPerYearMax = 13;

struct PeriodEntry {
  char status;       // 'O' open, 'A' the current period, 'C' closed; blank unused
  char activeMark;   // 'A' active, 'I' not active
  char name[7];      // up to 6 characters
  int32_t startDate; // stored dates; both bounds belong to the period
  int32_t endDate;
};

struct PeriodsRec {
  char key[16];
  int16_t periodCount;    // per fiscal year, 1 to 13; 0 not set up
  int16_t currentPeriod;  // 1..count this year, count+1..2*count next year; -1 none
  PeriodEntry entries[kPeriodEntries];
};
using PeriodsPref = PeriodsRec;

// ---------------------------------------------------------------- "0Passwords"

inline constexpr int kPasswordEntries = 6;
inline constexpr int kSupervisorPasswordEntry = 5;

struct PasswordsPref {
  char key[16];
  char conversionMark;          // 'A' once older level passwords became user records
  char entries[kPasswordEntries][15];  // stored form; 0-4 older level passwords, 5 supervisor
  uint8_t reserved107[60];
};

// ---------------------------------------------------------------- "0TransInfo"

inline constexpr int kTransKinds = 30;  // document types 0 to 29; journal counters share them

struct TransInfoEntry {
  char quantityMode;      // 'D' decimal, 'F' fraction
  char printMethod;       // 'N' none, 'C' outside laser forms; 'P', 'S', 'T' older methods
  char width;             // 'N' 80 columns, 'C' 136 columns
  char setupMark;         // 'N' after every save of the form set-up
  char compactAddress;    // 'Y' compacts the address blocks of the form
  char wideDescription;   // 'Y' widens code, description and message lines to 40 characters
  char numberingFlag;     // 'Y': left-aligned number text; purchase orders: numbers are typed
  int16_t firstPartLines; // lines of the form's first part; 6 in a new company's record
  int16_t linesPerItem;   // form lines per document line; 0 reads as 1
  char checkKind;         // 'N' normal, 'C' custom, 'O' OCR
  char checkOption;       // 'Y'/'N'
};

struct TransInfoPref {
  char key[16];
  uint32_t lastNumbers[kTransKinds];  // last number given out per kind
  TransInfoEntry entries[kTransKinds];
};

struct TransInfoExtPref {
  char key[16];
  uint16_t copies[kTransKinds];  // copies printed per document type; 1 when created
};

// ---------------------------------------------------------------- "0Company"

struct CompanyRec {
  char key[16];
  NameAddressBlock address;   // name first; addressLine3 is the third street line here
  uint8_t reserved373[20];
  char stateTaxId[14];
  uint8_t reserved407[17];
  char federalTaxId[14];
  uint8_t reserved438[79];
  char shortName[24];         // the name cut to 23 characters, written by the session interface
  uint8_t reserved541[16];
  char printLogo;             // 'Y' or 'N'
  char logoFile[260];         // stored as name and extension; a read makes it a full path
};
using CompanyPref = CompanyRec;

// ---------------------------------------------------------------- "0Interface"

inline constexpr int kInterfaceSlots = 14;
inline constexpr int kIfaceCash = 0;          // also the default bank of automatic payments
inline constexpr int kIfaceReceivables = 1;
inline constexpr int kIfacePayables = 2;
inline constexpr int kIfaceInventory = 3;
inline constexpr int kIfaceCostOfSales = 4;   // slots 4 to 6: department account bases
inline constexpr int kIfaceSales = 5;
inline constexpr int kIfaceSalesReturns = 6;
inline constexpr int kIfaceReceiptDiscounts = 8;
inline constexpr int kIfacePaymentDiscounts = 9;
inline constexpr int kIfaceCapital = 10;
inline constexpr int kIfaceAssemblyServices = 11;
inline constexpr int kIfaceFreight = 12;
inline constexpr int kIfaceSecondVendorAccount = 13;  // preset into new vendors

struct InterfacePref {
  char key[16];
  char departmentMode;   // 'N' none, 'C' customers and vendors, 'I' products and services
  char accounts[kInterfaceSlots][11];  // account numbers, blank-padded to 10, or empty
  uint8_t reserved171[11];
};

// ---------------------------------------------------------------- "0Defaults"

// The starting values of new customers, vendors and products.
struct DefaultsPref {
  char key[16];
  TagCustVend customer;
  TagCustVend vendor;
  TagProduct product;
};

// ---------------------------------------------------------------- "0LookUps"

// Opening order of each pick list. The master lists keep one letter each from
// byte 16 ('C' code, else 'N' name or 'D' description), the transaction lists
// from byte 36 ('N' number, 'C' code).
struct LookupPrefs {
  char key[16];
  char masterOrders[16];  // the settings screen edits the first 13
  char list14Order;       // 'C' code, 'D' description; 0 in the default record
  uint8_t reserved33[3];
  char transOrders[11];   // the settings screen edits the last 10
  uint8_t reserved47[29];
};

// ---------------------------------------------------------------- "0Format"

inline constexpr int kFormSlots = 30;  // 0 to 18 in use, the rest zero

struct FormatPref {
  char key[16];
  char formNames[kFormSlots][16];  // form file name without ".FMT", at most 8 characters
};

// ---------------------------------------------------------------- "0Setup"

inline constexpr int kSetupSteps = 7;  // company, periods, accounts, customers, vendors,
                                       // products, services

struct SetupPref {
  char key[16];
  int16_t stepDone[kSetupSteps];  // non-zero once the step is confirmed finished
  uint8_t reserved30[4];
};

// ---------------------------------------------------------------- "0HostDefaults"

struct HostDefaultsPref {
  char key[16];
  int32_t batchNumber;     // of the last transaction export
  int32_t fromDate;
  int32_t toDate;          // 0: no upper bound
  char exportPath[260];
  char separator;
  char quote;
};

// ---------------------------------------------------------------- "0IndexValues"

// Last record ids given out, one counter per file.
struct IndexValuesRec {
  char key[16];
  int32_t receivablesItemId;   // ZORAROP
  int32_t payablesItemId;      // ZORAPOP
  int32_t customerHistoryId;   // ZORCUHD
  int32_t vendorHistoryId;     // ZORVEHD
  int32_t checkRegisterId;     // ZORCHCK
  int32_t glHeaderId;          // ZORGLTH
};

// ---------------------------------------------------------------- version records

inline constexpr uint8_t kFilesVersionCurrent = 14;

struct FilesVersionRecord {
  char key[16];       // "0KYFilesVersion" fills the 15 characters
  uint8_t version;    // 11 to 14
  uint8_t zero;       // a version counts only while this is 0
};

struct ProgVersionPref {
  char key[16];
  int16_t version;    // 8, 9 or 10
};

// ---------------------------------------------------------------- "0ProdMask"

struct TagProductMask {
  char key[16];
  uint8_t codeOrder;   // 1 master item first, 2 warehouse first
  uint8_t createMark;  // 2 when created; not read
  uint8_t reserved18;
  char separator;      // between the two code parts; blank or NUL for none
};

// ---------------------------------------------------------------- "0Schedule"

struct ScheduleEntry {
  char label[11];
  int16_t fromDays;
  int16_t toDays;
};

struct SchedulePref {
  char key[16];
  ScheduleEntry schedules[2][7];  // two aging schedules of seven entries
};

// ---------------------------------------------------------------- "0Statements"

struct StatementsPref {
  char key[16];
  uint8_t reserved016[410];
};

// ---------------------------------------------------------------- "0LabelDefaults"

inline constexpr int kLabelLayouts = 5;  // 0-3 for form slots 8, 9, 10 and 13; 4 has no form

struct LabelLayout {
  uint8_t condensed;        // 1 when the label form holds {COND}
  int16_t currentAcross;    // run-time counters, 1-based
  int16_t currentRow;
  int16_t labelType;        // 0 to 6
  int16_t labelsAcross;
  int16_t rowsPerPage;
  int16_t topLines;         // less 1 lines are fed after a new page
  int16_t linesPerLabel;
  int16_t linesBetweenRows;
  int16_t normalMargin;     // 1-based column
  int16_t normalWidth;
  int16_t normalSpacing;
  int16_t condensedMargin;
  int16_t condensedWidth;
  int16_t condensedSpacing;
};

struct LabelDefaultsPref {
  char key[16];
  LabelLayout layouts[kLabelLayouts];
};

// ---------------------------------------------------------------- "0dialer"

struct DialerPref {
  char key[16];
  char dialOne;           // 'Y' dial 1 before the number
  char dialAreaCode;      // 'Y' dial the area code
  uint8_t reserved18[2];
  char outsidePrefix[25]; // up to 3 characters
};

// ---------------------------------------------------------------- user-defined field labels

inline constexpr int kUDFLabelSize = 31;  // 30 characters blank-padded, NUL

struct TagUDFSettings {
  char key[16];           // "0UDFCustomer   ", "0UDFVendor     ", "0UDFProduct    " or "0UDFService    "
  char textLabels[6][kUDFLabelSize];
  char amountLabels[4][kUDFLabelSize];
  char dateLabels[2][kUDFLabelSize];
};
#pragma pack(pop)

// The key each record type is read by (PrefRead, core/prefread.h); records
// kept under several keys (the user-defined-field labels) have none.
template <class Record>
inline constexpr const char* kPrefKeyOf = nullptr;
template <> inline constexpr const char* kPrefKeyOf<TagSystemPref> = kPrefKeySystem;
template <> inline constexpr const char* kPrefKeyOf<PeriodsRec> = kPrefKeyPeriods;
template <> inline constexpr const char* kPrefKeyOf<PasswordsPref> = kPrefKeyPasswords;
template <> inline constexpr const char* kPrefKeyOf<TransInfoPref> = kPrefKeyTransInfo;
template <> inline constexpr const char* kPrefKeyOf<TransInfoExtPref> = kPrefKeyTransInfoExt;
template <> inline constexpr const char* kPrefKeyOf<CompanyRec> = kPrefKeyCompany;
template <> inline constexpr const char* kPrefKeyOf<InterfacePref> = kPrefKeyInterface;
template <> inline constexpr const char* kPrefKeyOf<DefaultsPref> = kPrefKeyDefaults;
template <> inline constexpr const char* kPrefKeyOf<LookupPrefs> = kPrefKeyLookUps;
template <> inline constexpr const char* kPrefKeyOf<FormatPref> = kPrefKeyFormat;
template <> inline constexpr const char* kPrefKeyOf<SetupPref> = kPrefKeySetup;
template <> inline constexpr const char* kPrefKeyOf<HostDefaultsPref> = kPrefKeyHostDefaults;
template <> inline constexpr const char* kPrefKeyOf<IndexValuesRec> = kPrefKeyIndexValues;
template <> inline constexpr const char* kPrefKeyOf<FilesVersionRecord> = kPrefKeyFilesVersion;
template <> inline constexpr const char* kPrefKeyOf<ProgVersionPref> = kPrefKeyProgVersion;
template <> inline constexpr const char* kPrefKeyOf<TagProductMask> = kPrefKeyProdMask;
template <> inline constexpr const char* kPrefKeyOf<SchedulePref> = kPrefKeySchedule;
template <> inline constexpr const char* kPrefKeyOf<StatementsPref> = kPrefKeyStatements;
template <> inline constexpr const char* kPrefKeyOf<LabelDefaultsPref> = kPrefKeyLabelDefaults;
template <> inline constexpr const char* kPrefKeyOf<DialerPref> = kPrefKeyDialer;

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

static_assert(sizeof(PeriodEntry) == 17);
static_assert(offsetof(PeriodEntry, status) == 0);
static_assert(offsetof(PeriodEntry, activeMark) == 1);
static_assert(offsetof(PeriodEntry, name) == 2);
static_assert(offsetof(PeriodEntry, startDate) == 9);
static_assert(offsetof(PeriodEntry, endDate) == 13);
static_assert(sizeof(PeriodsRec) == kPeriodsPrefSize);
static_assert(offsetof(PeriodsRec, periodCount) == 16);
static_assert(offsetof(PeriodsRec, currentPeriod) == 18);
static_assert(offsetof(PeriodsRec, entries) == 20);
static_assert(offsetof(PeriodsRec, entries) + 17 * kPeriodNextYearEntry == 241);

static_assert(sizeof(PasswordsPref) == kPasswordsPrefSize);
static_assert(offsetof(PasswordsPref, conversionMark) == 16);
static_assert(offsetof(PasswordsPref, entries) == 17);
static_assert(offsetof(PasswordsPref, entries) + 15 * kSupervisorPasswordEntry == 92);
static_assert(offsetof(PasswordsPref, reserved107) == 107);

static_assert(sizeof(TransInfoEntry) == 13);
static_assert(offsetof(TransInfoEntry, printMethod) == 1);
static_assert(offsetof(TransInfoEntry, width) == 2);
static_assert(offsetof(TransInfoEntry, setupMark) == 3);
static_assert(offsetof(TransInfoEntry, compactAddress) == 4);
static_assert(offsetof(TransInfoEntry, wideDescription) == 5);
static_assert(offsetof(TransInfoEntry, numberingFlag) == 6);
static_assert(offsetof(TransInfoEntry, firstPartLines) == 7);
static_assert(offsetof(TransInfoEntry, linesPerItem) == 9);
static_assert(offsetof(TransInfoEntry, checkKind) == 11);
static_assert(offsetof(TransInfoEntry, checkOption) == 12);
static_assert(sizeof(TransInfoPref) == kTransInfoPrefSize);
static_assert(offsetof(TransInfoPref, lastNumbers) == 16);
static_assert(offsetof(TransInfoPref, entries) == 136);
static_assert(offsetof(TransInfoPref, entries) + 13 * 1 + 6 == 155);    // purchase-order numbering
static_assert(offsetof(TransInfoPref, entries) + 13 * 4 + 6 == 194);    // invoice numbering
static_assert(offsetof(TransInfoPref, entries) + 13 * 17 + 11 == 368);  // check kind
static_assert(sizeof(TransInfoExtPref) == kTransInfoExtPrefSize);
static_assert(offsetof(TransInfoExtPref, copies) == 16);

static_assert(sizeof(CompanyRec) == kCompanyPrefSize);
static_assert(offsetof(CompanyRec, address) == 16);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, contact) == 57);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, addressLine1) == 98);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, addressLine2) == 139);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, addressLine3) == 180);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, city) == 221);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, state) == 237);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, zipCode) == 241);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, phone) == 252);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, phone2) == 268);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, fax) == 284);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, email) == 300);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, country) == 341);
static_assert(offsetof(CompanyRec, address) + offsetof(NameAddressBlock, reserved339) == 355);
static_assert(offsetof(CompanyRec, reserved373) == 373);
static_assert(offsetof(CompanyRec, stateTaxId) == 393);
static_assert(offsetof(CompanyRec, reserved407) == 407);
static_assert(offsetof(CompanyRec, federalTaxId) == 424);
static_assert(offsetof(CompanyRec, reserved438) == 438);
static_assert(offsetof(CompanyRec, shortName) == 517);
static_assert(offsetof(CompanyRec, reserved541) == 541);
static_assert(offsetof(CompanyRec, printLogo) == 557);
static_assert(offsetof(CompanyRec, logoFile) == 558);

static_assert(sizeof(InterfacePref) == kInterfacePrefSize);
static_assert(offsetof(InterfacePref, departmentMode) == 16);
static_assert(offsetof(InterfacePref, accounts) == 17);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceReceivables == 28);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfacePayables == 39);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceInventory == 50);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceCostOfSales == 61);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceSales == 72);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceSalesReturns == 83);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceAssemblyServices == 138);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceSecondVendorAccount == 160);
static_assert(offsetof(InterfacePref, reserved171) == 171);

static_assert(sizeof(DefaultsPref) == kDefaultsPrefSize);
static_assert(offsetof(DefaultsPref, customer) == 16);
static_assert(offsetof(DefaultsPref, vendor) == 811);
static_assert(offsetof(DefaultsPref, product) == 1606);

static_assert(sizeof(LookupPrefs) == kLookupPrefsSize);
static_assert(offsetof(LookupPrefs, masterOrders) == 16);
static_assert(offsetof(LookupPrefs, list14Order) == 32);
static_assert(offsetof(LookupPrefs, reserved33) == 33);
static_assert(offsetof(LookupPrefs, transOrders) == 36);
static_assert(offsetof(LookupPrefs, reserved47) == 47);

static_assert(sizeof(FormatPref) == kFormatPrefSize);
static_assert(offsetof(FormatPref, formNames) == 16);
static_assert(offsetof(FormatPref, formNames) + 16 * 15 == 256);
static_assert(offsetof(FormatPref, formNames) + 16 * 16 == 272);
static_assert(offsetof(FormatPref, formNames) + 16 * 17 == 288);
static_assert(offsetof(FormatPref, formNames) + 16 * 18 == 304);

static_assert(sizeof(SetupPref) == kSetupPrefSize);
static_assert(offsetof(SetupPref, stepDone) == 16);
static_assert(offsetof(SetupPref, reserved30) == 30);

static_assert(sizeof(HostDefaultsPref) == kHostDefaultsPrefSize);
static_assert(offsetof(HostDefaultsPref, batchNumber) == 16);
static_assert(offsetof(HostDefaultsPref, fromDate) == 20);
static_assert(offsetof(HostDefaultsPref, toDate) == 24);
static_assert(offsetof(HostDefaultsPref, exportPath) == 28);
static_assert(offsetof(HostDefaultsPref, separator) == 288);
static_assert(offsetof(HostDefaultsPref, quote) == 289);

static_assert(sizeof(IndexValuesRec) == kIndexValuesPrefSize);
static_assert(offsetof(IndexValuesRec, receivablesItemId) == 16);
static_assert(offsetof(IndexValuesRec, payablesItemId) == 20);
static_assert(offsetof(IndexValuesRec, customerHistoryId) == 24);
static_assert(offsetof(IndexValuesRec, vendorHistoryId) == 28);
static_assert(offsetof(IndexValuesRec, checkRegisterId) == 32);
static_assert(offsetof(IndexValuesRec, glHeaderId) == 36);

static_assert(sizeof(FilesVersionRecord) == kFilesVersionPrefSize);
static_assert(offsetof(FilesVersionRecord, version) == 16);
static_assert(offsetof(FilesVersionRecord, zero) == 17);
static_assert(sizeof(ProgVersionPref) == kProgVersionPrefSize);
static_assert(offsetof(ProgVersionPref, version) == 16);

static_assert(sizeof(TagProductMask) == kProductMaskPrefSize);
static_assert(offsetof(TagProductMask, codeOrder) == 16);
static_assert(offsetof(TagProductMask, createMark) == 17);
static_assert(offsetof(TagProductMask, reserved18) == 18);
static_assert(offsetof(TagProductMask, separator) == 19);

static_assert(sizeof(ScheduleEntry) == 15);
static_assert(offsetof(ScheduleEntry, fromDays) == 11);
static_assert(offsetof(ScheduleEntry, toDays) == 13);
static_assert(sizeof(SchedulePref) == kSchedulePrefSize);
static_assert(offsetof(SchedulePref, schedules) == 16);
static_assert(offsetof(SchedulePref, schedules) + 15 * 7 == 121);

static_assert(sizeof(StatementsPref) == kStatementsPrefSize);

static_assert(sizeof(LabelLayout) == 29);
static_assert(offsetof(LabelLayout, currentAcross) == 1);
static_assert(offsetof(LabelLayout, currentRow) == 3);
static_assert(offsetof(LabelLayout, labelType) == 5);
static_assert(offsetof(LabelLayout, labelsAcross) == 7);
static_assert(offsetof(LabelLayout, rowsPerPage) == 9);
static_assert(offsetof(LabelLayout, topLines) == 11);
static_assert(offsetof(LabelLayout, linesPerLabel) == 13);
static_assert(offsetof(LabelLayout, linesBetweenRows) == 15);
static_assert(offsetof(LabelLayout, normalMargin) == 17);
static_assert(offsetof(LabelLayout, normalWidth) == 19);
static_assert(offsetof(LabelLayout, normalSpacing) == 21);
static_assert(offsetof(LabelLayout, condensedMargin) == 23);
static_assert(offsetof(LabelLayout, condensedWidth) == 25);
static_assert(offsetof(LabelLayout, condensedSpacing) == 27);
static_assert(sizeof(LabelDefaultsPref) == kLabelDefaultsPrefSize);
static_assert(offsetof(LabelDefaultsPref, layouts) == 16);
static_assert(offsetof(LabelDefaultsPref, layouts) + 29 * 1 == 45);
static_assert(offsetof(LabelDefaultsPref, layouts) + 29 * 2 == 74);
static_assert(offsetof(LabelDefaultsPref, layouts) + 29 * 3 == 103);
static_assert(offsetof(LabelDefaultsPref, layouts) + 29 * 4 == 132);

static_assert(sizeof(DialerPref) == kDialerPrefSize);
static_assert(offsetof(DialerPref, dialOne) == 16);
static_assert(offsetof(DialerPref, dialAreaCode) == 17);
static_assert(offsetof(DialerPref, reserved18) == 18);
static_assert(offsetof(DialerPref, outsidePrefix) == 20);

static_assert(sizeof(TagUDFSettings) == kUDFSettingsSize);
static_assert(offsetof(TagUDFSettings, textLabels) == 16);
static_assert(offsetof(TagUDFSettings, amountLabels) == 202);
static_assert(offsetof(TagUDFSettings, dateLabels) == 326);
