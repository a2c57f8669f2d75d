// Automatic payments: the payables invoices that fall due by a date are
// gathered into a work file ("autopay"), the cash a bank account holds (or a
// fixed or unlimited amount) is spread over them, the chosen lines are
// grouped into one check per vendor, and the checks are written as cash
// payment transactions.
//
// Everything works on a session record the caller owns; the screens read and
// write its fields directly, so its layout is fixed. Where the layout holds
// a pointer, it holds a 32-bit handle into the engine's registry instead.
// Progress goes to the caller's ProgressHook.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/auditlog.h"
#include "core/export.h"
#include "core/progresshook.h"

inline constexpr int kAutoPaySessionSize = 601;
inline constexpr int kAutoPaySelectionSize = 279;  // offsets 0..278: what starts a new selection
inline constexpr int kAutoPayLineSize = 108;
inline constexpr int kAutoPayPaymentSize = 97;
inline constexpr int kAutoPayRankSize = 41;        // 40 characters and NUL
inline constexpr int kAutoPayPreselectSize = 144;
inline constexpr int kAutoPayWorkPathSize = 290;
inline constexpr int kAutoPayFiles = 11;

// The session's data files, in the order of its handle table.
enum AutoPayFileSlot : int {
  kAutoPayGnrl = 0,      // ZORGNRL
  kAutoPayAccount,       // ZORACCT
  kAutoPayVendor,        // ZORVEND
  kAutoPayOIHeader,      // ZORAPOH
  kAutoPayOpenItem,      // ZORAPOP
  kAutoPayGLHeader,      // ZORGLTH
  kAutoPayGLLine,        // ZORGLTD
  kAutoPayJournal,       // ZORGLJL
  kAutoPayCashHeader,    // ZORCHTH
  kAutoPayCashLine,      // ZORCHTD
  kAutoPayRegister,      // ZORCHCK
};

// Open modes of AutoPayInitialize.
inline constexpr int32_t kAutoPayKeepFiles = 0;   // files open for the whole session
inline constexpr int32_t kAutoPayReadOnly = 1;    // selection only, files opened per call
// Select-by.
inline constexpr int32_t kAutoPayByDueDate = 0;
inline constexpr int32_t kAutoPayByDiscountDate = 1;
// Rank-by (vendor field of the range).
inline constexpr int32_t kAutoPayRankCode = 0;
inline constexpr int32_t kAutoPayRankName = 1;
inline constexpr int32_t kAutoPayRankTerritory = 2;
inline constexpr int32_t kAutoPayRankType = 3;
inline constexpr int32_t kAutoPayRankZip = 4;
inline constexpr int32_t kAutoPayRankAccount = 5;
// Check kinds.
inline constexpr int32_t kAutoPayPrinted = 0;
inline constexpr int32_t kAutoPayManual = 1;
// Amount modes.
inline constexpr int32_t kAutoPayAccountBalance = 0;
inline constexpr int32_t kAutoPayFixedLimit = 1;
inline constexpr int32_t kAutoPayNoLimit = 2;
// Orders of AutoPaySortInvoices.
inline constexpr int kAutoPaySortVendor = 0;
inline constexpr int kAutoPaySortDueDate = 1;
inline constexpr int kAutoPaySortDiscountDate = 2;

// Work-file keys.
inline constexpr int16_t kAutoPayKeyLine = 0;             // line number
inline constexpr int16_t kAutoPayKeyVendorDue = 1;        // vendor, due date, discount date
inline constexpr int16_t kAutoPayKeyVendorDiscount = 2;   // vendor, discount date, due date
inline constexpr int16_t kAutoPayKeyDue = 3;              // due date, discount date, vendor
inline constexpr int16_t kAutoPayKeyDiscount = 4;         // discount date, due date, vendor
inline constexpr int16_t kAutoPayKeyInvoice = 5;          // vendor, invoice number (unique)

// "0System" flag 17: 'C' when checks are printed by the computer.
inline constexpr int kAutoPayOptCheckKind = 17;
// At most this many invoices on a printed check.
inline constexpr int kAutoPayPrintedLines = 14;
// The cash of "no limit", and the cap of one check.
inline constexpr double kAutoPayUnlimited = 999999999999.0;
// Help context of the refused-payment box.
inline constexpr int kAutoPayVerifyHelp = 1252;
// Audit entity of a generated check.
inline constexpr ENTITY_TYPE kEntityAutopayGenerate = 22;

inline constexpr int kMsgAutoPayNoMemory = 1;
inline constexpr int kMsgAutoPayAcctMissing = 69;
inline constexpr int kMsgAutoPayNoNumber = 271;
inline constexpr int kMsgAutoPayNotBank = 571;
inline constexpr int kMsgAutoPayRegisterFailed = 1801;
inline constexpr int kMsgAutoPayLedgerFailed = 1809;

inline constexpr char kAutoPayTextVerifying[] = "Verifying vendor open invoices.";
inline constexpr char kAutoPayTextSelecting[] = "Selecting invoices that are due.";
inline constexpr char kAutoPayTextApplying[] = "Applying payements to selected invoices.";
inline constexpr char kAutoPayTextChecking[] = "Verifying cash payment transactions.";
inline constexpr char kAutoPayTextGenerating[] = "Generating cash payment transactions.";

#pragma pack(push, 1)
struct AutoPaySession {
  int32_t paymentDate;             // of the checks and of the discount test
  int32_t selectBy;                // kAutoPayBy...
  int32_t throughDate;             // due on or before
  int32_t rankBy;                  // kAutoPayRank...
  char rankFrom[kAutoPayRankSize]; // empty: no lower bound
  char rankTo[kAutoPayRankSize];   // empty: no upper bound
  int32_t checkKind;               // kAutoPayPrinted or kAutoPayManual
  char bankAccount[11];
  double accountBalance;           // of the bank account when it was set
  int32_t amountMode;              // kAutoPayAccountBalance, kAutoPayFixedLimit, kAutoPayNoLimit
  double cashAvailable;
  uint8_t partialPayments;         // pay what is left when it does not cover an invoice
  uint8_t includeCredits;          // credit lines take part in applying payments
  char preselect[kAutoPayPreselectSize];  // a work file whose selected lines name the invoices
  int32_t openMode;                // kAutoPayKeepFiles or kAutoPayReadOnly
  int16_t handles[kAutoPayFiles];  // AutoPayFileSlot order
  int16_t workHandle;              // the "autopay" work file, 0 none
  char workPath[kAutoPayWorkPathSize];
  int32_t checkMap;                // registry handle of the AutoPayCheckMap, 0 none
};

// One due invoice (or credit) of a vendor: the record of the work file.
struct AutoPayLine {
  int32_t lineNumber;              // autoincrement
  char invoiceNumber[11];
  char vendorCode[11];
  char vendorName[41];
  int32_t dueDate;
  int32_t discountDate;
  double balance;                  // less discounts taken; negative for a credit
  double discountAvailable;        // never negative
  double discount;                 // to take
  double payment;
  char selected;                   // 1 or 0
};

// One check to one vendor. Owned by the caller; its line list lives in the
// engine's registry until the payment is emptied again or released.
struct AutoPayPayment {
  char vendorCode[11];
  char vendorName[41];
  double discountTotal;            // of its selected lines
  double paymentTotal;             // the check amount
  int32_t checkKind;               // the session's
  char checkNumber[9];             // typed for manual checks
  uint32_t firstPosition;          // work-file position of its first line
  uint32_t lastPosition;           // of the last line read into it
  int32_t count;                   // selected lines
  int32_t lineList;                // registry handle of the copies of its selected lines, 0 none
};
#pragma pack(pop)

static_assert(sizeof(AutoPaySession) == kAutoPaySessionSize);
static_assert(offsetof(AutoPaySession, selectBy) == 4);
static_assert(offsetof(AutoPaySession, throughDate) == 8);
static_assert(offsetof(AutoPaySession, rankBy) == 12);
static_assert(offsetof(AutoPaySession, rankFrom) == 16);
static_assert(offsetof(AutoPaySession, rankTo) == 57);
static_assert(offsetof(AutoPaySession, checkKind) == 98);
static_assert(offsetof(AutoPaySession, bankAccount) == 102);
static_assert(offsetof(AutoPaySession, accountBalance) == 113);
static_assert(offsetof(AutoPaySession, amountMode) == 121);
static_assert(offsetof(AutoPaySession, cashAvailable) == 125);
static_assert(offsetof(AutoPaySession, partialPayments) == 133);
static_assert(offsetof(AutoPaySession, includeCredits) == 134);
static_assert(offsetof(AutoPaySession, preselect) == 135);
static_assert(offsetof(AutoPaySession, openMode) == kAutoPaySelectionSize);
static_assert(offsetof(AutoPaySession, handles) == 283);
static_assert(offsetof(AutoPaySession, workHandle) == 305);
static_assert(offsetof(AutoPaySession, workPath) == 307);
static_assert(offsetof(AutoPaySession, checkMap) == 597);

static_assert(sizeof(AutoPayLine) == kAutoPayLineSize);
static_assert(offsetof(AutoPayLine, invoiceNumber) == 4);
static_assert(offsetof(AutoPayLine, vendorCode) == 15);
static_assert(offsetof(AutoPayLine, vendorName) == 26);
static_assert(offsetof(AutoPayLine, dueDate) == 67);
static_assert(offsetof(AutoPayLine, discountDate) == 71);
static_assert(offsetof(AutoPayLine, balance) == 75);
static_assert(offsetof(AutoPayLine, discountAvailable) == 83);
static_assert(offsetof(AutoPayLine, discount) == 91);
static_assert(offsetof(AutoPayLine, payment) == 99);
static_assert(offsetof(AutoPayLine, selected) == 107);

static_assert(sizeof(AutoPayPayment) == kAutoPayPaymentSize);
static_assert(offsetof(AutoPayPayment, vendorName) == 11);
static_assert(offsetof(AutoPayPayment, discountTotal) == 52);
static_assert(offsetof(AutoPayPayment, paymentTotal) == 60);
static_assert(offsetof(AutoPayPayment, checkKind) == 68);
static_assert(offsetof(AutoPayPayment, checkNumber) == 72);
static_assert(offsetof(AutoPayPayment, firstPosition) == 81);
static_assert(offsetof(AutoPayPayment, lastPosition) == 85);
static_assert(offsetof(AutoPayPayment, count) == 89);
static_assert(offsetof(AutoPayPayment, lineList) == 93);

// ---- Session, selection and payment amounts ---------------------------------------

// Zeroes the session, opens its files (open mode 0 keeps them; 1 only for
// the call), sets the defaults and the bank account, and parses the settings
// text (null or blank: none). On any failure the session is finalized before
// the status is returned; -5 when the check-number map cannot be made.
ZORBASE_API int AutoPayInitialize(AutoPaySession* session, int openMode, const char* settings);
// Closes the files, deletes the work file, frees the map, zeroes the session.
ZORBASE_API int AutoPayFinalize(AutoPaySession* session);
// 0; 4 when the account is missing or not a bank account (session unchanged);
// or the read's status.
ZORBASE_API int AutoPaySetCheckAcct(AutoPaySession* session, const char* account);
// A new work file of the due invoices and their vendors' credits: 0 or a
// record-manager status.
ZORBASE_API int AutoPaySelectInvoices(AutoPaySession* session, const ProgressHook* hook);
ZORBASE_API int AutoPayCountInvoices(AutoPaySession* session);
// 0 vendor, 1 due date, 2 discount date; anything else 6, order unchanged.
ZORBASE_API int AutoPaySortInvoices(AutoPaySession* session, int order);
ZORBASE_API int AutoPayGetFirstInvoice(AutoPaySession* session, AutoPayLine* line);
ZORBASE_API int AutoPayGetNextInvoice(AutoPaySession* session, AutoPayLine* line);
// Writes the caller's discount available, discount, payment and selection
// into the stored line; the work file's order and position are kept.
ZORBASE_API int AutoPayUpdateInvoice(AutoPaySession* session, const AutoPayLine* line);
// Payment amounts of the caller's line; nothing is written.
ZORBASE_API int AutoPayClearPayment(AutoPaySession* session, AutoPayLine* line);
ZORBASE_API int AutoPayApplyPayment(AutoPaySession* session, AutoPayLine* line, double cashLeft);
// The cash over every line in date order: 0 or a record-manager status.
ZORBASE_API int AutoPayApplyPayments(AutoPaySession* session, const ProgressHook* hook);

// ---- Checks ---------------------------------------------------------------------------

// Payments: the selected lines of one vendor (at most 14 on a printed
// check). 0 for a payment, 9 after the last, or a status. A payment's check
// number comes back from the map while its vendor, total and lines stay the
// same; UpdatePayment stores it there. A payment handed in is zeroed or one
// the engine filled: its line list is freed before it is filled again.
ZORBASE_API int AutoPayGetFirstPayment(AutoPaySession* session, AutoPayPayment* payment);
ZORBASE_API int AutoPayGetNextPayment(AutoPaySession* session, AutoPayPayment* payment);
ZORBASE_API int AutoPayUpdatePayment(AutoPaySession* session, AutoPayPayment* payment);
// Frees the payment's line list; the payment is emptied.
ZORBASE_API void AutoPayReleasePayment(AutoPayPayment* payment);
// 0 when the check amount is positive, else -1 after the explanatory box.
int AutoPayVerifyPayment(AutoPaySession* session, AutoPayPayment* payment);
// 0 when every payment passes, -1 at the first refused, or a status.
ZORBASE_API int AutoPayVerifyPayments(AutoPaySession* session, AutoPayPayment* work, const ProgressHook* hook);
// Writes one check in one record-manager transaction: its number, cash
// header and the lines whose open-item application was accepted, history,
// register and GL entries and, for manual checks when the company posts at
// once, the posting. Each invoice's balance is read again inside the
// transaction: the line pays at most what is still owed, and an invoice
// paid meanwhile is left out (a line in the Message Log). An application
// written only in part is taken back with its line. A check whose register
// or GL entry fails, or that is left with nothing positive to pay, is not
// written. Messages wait until the transaction has ended. 0, or the audit
// log's status.
int AutoPayGeneratePayment(AutoPaySession* session, AutoPayPayment* payment, AuditLog* log);
// Every payment: 0 or a record-manager status.
ZORBASE_API int AutoPayGeneratePayments(AutoPaySession* session, const ProgressHook* hook, AuditLog* log);
