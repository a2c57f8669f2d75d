// Cash posting: receipts, payments and cash adjustments saved by the cash
// screens are posted to the open invoices they pay, the check register,
// their customer's or vendor's totals and the general ledger, in a run over
// a period (CashPostProcess, started by maint/cash/cash_post_screen.h) or
// one by one (CashPostInit, CashPostTransaction, CashPostFinish).
//
// Each cash transaction is one record-manager transaction: its header read
// again under lock (passed over when another station posted it meanwhile),
// its open items, register entry, party totals, GL lines and their posting
// to the accounts, and its posted mark or removal land together or not at
// all. Off line, a run's "CH" transaction takes each transaction's share of
// the merged summary lines, the accounts and its running total in that same
// commit, so after any stop or crash it holds exactly the transactions
// marked posted.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/datafiletable.h"
#include "core/export.h"
#include "core/periods.h"
#include "posting/postresult.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"

class KyOIHeader;

inline constexpr char kCashPostJournal[] = "CH";
inline constexpr char kCashSummaryText[] = "Summary Cash Post";

inline constexpr int kMsgCashNothingPosted = 197;
inline constexpr int kMsgCashNoReference = 1381;
inline constexpr int kMsgCashNotPrinted = 1383;
inline constexpr int kMsgCashAcctMissing = 1385;
inline constexpr int kMsgCashUnbalanced = 1425;
inline constexpr int kMsgCashPartyMissing = 1437;
inline constexpr int kMsgCashCustMissing = 1343;
inline constexpr int kMsgCashVendMissing = 1345;
inline constexpr int kMsgCashAROpenMissing = 1347;
inline constexpr int kMsgCashAPOpenMissing = 1427;
inline constexpr int kMsgCashGLReadFailed = 1815;
inline constexpr int kMsgCashLinkSecurity = 42;
inline constexpr int kCashStatusWindow = 536;
inline constexpr int kCashSummaryStatus = 511;
// The command that F9 hands over to (a menu library outside these ones).
inline constexpr int kCashHandOverCommand = 602;

// Line numbers of generated GL lines.
inline constexpr int32_t kCashFirstCashLine = 10;
inline constexpr int32_t kCashFirstCreditLine = 10000;
inline constexpr int32_t kCashFirstControlLine = 1;

// Slots of CashPostCtx::handles.
enum CashPostHandle : int {
  kCashHdlJournal = 0,    // ZORGLJL
  kCashHdlAROpen = 1,     // ZORAROP (key 3)
  kCashHdlAPOpen = 2,     // ZORAPOP (key 3)
  kCashHdlHeader = 3,     // ZORCHTH
  kCashHdlLines = 4,      // ZORCHTD
  kCashHdlRegister = 5,   // ZORCHCK
  kCashHdlGLHeader = 6,   // ZORGLTH
  kCashHdlGLLines = 7,    // ZORGLTD
  kCashHdlCustomer = 8,   // ZORCUST
  kCashHdlVendor = 9,     // ZORVEND
  kCashHdlAccount = 10,   // ZORACCT
  kCashHandleCount = 11,
};

#pragma pack(push, 1)
struct CashPostCtx {
  int16_t handles[kCashHandleCount];
  int32_t detailMode;        // flag 0 of the Cash journal group
  int32_t nextCashLine;      // 10..
  int32_t nextCreditLine;    // 10000..
  int32_t nextControlLine;   // 1..
  int32_t yearSlot;          // 4 in next year's periods, else 2
  char description[11];
  int32_t date;
  TagCashHeader header;
  TagGLHeader glHeader;
  PostResult result;
  PeriodInfo period;
  InterfacePref iface;
  TagLedgerDetail line;
  // KyOIHeader objects as handles of CashOIHeaderRegister (0 none).
  int32_t apOIHeader;
  int32_t arOIHeader;
};
#pragma pack(pop)
static_assert(sizeof(CashPostCtx) == 1255);
static_assert(offsetof(CashPostCtx, detailMode) == 22);
static_assert(offsetof(CashPostCtx, nextCashLine) == 26);
static_assert(offsetof(CashPostCtx, nextCreditLine) == 30);
static_assert(offsetof(CashPostCtx, nextControlLine) == 34);
static_assert(offsetof(CashPostCtx, yearSlot) == 38);
static_assert(offsetof(CashPostCtx, description) == 42);
static_assert(offsetof(CashPostCtx, date) == 53);
static_assert(offsetof(CashPostCtx, header) == 57);
static_assert(offsetof(CashPostCtx, glHeader) == 582);
static_assert(offsetof(CashPostCtx, result) == 661);
static_assert(offsetof(CashPostCtx, period) == 936);
static_assert(offsetof(CashPostCtx, iface) == 981);
static_assert(offsetof(CashPostCtx, line) == 1163);
static_assert(offsetof(CashPostCtx, apOIHeader) == 1247);
static_assert(offsetof(CashPostCtx, arOIHeader) == 1251);

// A 32-bit handle for a KyOIHeader that the caller keeps alive while the
// handle is in use (0 for null); released with CashOIHeaderRelease.
int32_t CashOIHeaderRegister(KyOIHeader* header);
void CashOIHeaderRelease(int32_t handle);
KyOIHeader* CashOIHeaderOf(int32_t handle);

// ---- The exports: one cash transaction by its number -------------------------------

// 1 when the header with this number was read and is unposted (in the
// period of date, not after it); else 0 (message 197).
int CashPostInit(CashPostCtx* ctx, const int16_t* handles, int32_t date, const char* description,
                             const char* number, int box);
// CashPostInit in two steps, for a caller posting inside its own
// record-manager transaction: the set-up that may ask (period of date,
// interface accounts, preferences) before it begins, 1 ready; then inside
// it the header with this number, 1 read and unposted (else 0, message 197
// once the transaction has ended).
int CashPostPrepare(CashPostCtx* ctx, const int16_t* handles, int32_t date, const char* description);
int CashPostHeaderRead(CashPostCtx* ctx, const char* number, int box);
// Posts the transaction whole: 1 done (or already posted), 0 failed.
int16_t CashPostTransaction(CashPostCtx* ctx, int box);
// Shows a failure left by CashPostTransaction; 1 when nothing failed.
int CashPostFinish(CashPostCtx* ctx, int box);

// ---- The run ----------------------------------------------------------------------------

// One run over a period. Handles are the caller's open files.
struct CashPostJob {
  int16_t handles[kCashHandleCount] = {};
  int16_t apOIHeaders = 0;   // ZORAPOH
  int16_t arOIHeaders = 0;   // ZORAROH
  KyOIHeader* apOI = nullptr;
  KyOIHeader* arOI = nullptr;
  int32_t date = 0;
  char description[11] = {};
  bool purge = false;

  // What the run did.
  int met = 0;               // unposted headers met
  int posted = 0;            // headers posted into a GL transaction
  int handled = 0;           // headers marked posted or removed
  double debitTotal = 0;
  double creditTotal = 0;
  bool stopped = false;
  bool glMade = false;       // off line: the run's GL transaction
  TagGLHeader glHeader{};
};

// F10 with the ledger off line and on line. 0 after a run, 1 when stopped
// or nothing was there (message 197), else a status.
int CashPostProcess(CashPostJob* job);
int CashPostProcessOnline(CashPostJob* job);
// The one that fits the company's ledger option.
int CashPostRun(CashPostJob* job);


// ---- Steps ------------------------------------------------------------------------------

// Checks parties, lines and the total; state in result.reportState: 0
// clean, 1 stop, 2 skip.
int CashPostCheck(CashPostCtx* ctx, int16_t oiHandle, int32_t oiFile, KyOIHeader* oi);
// Marks every open item the lines pay as posted; the last read status.
int CashOpenInvApply(CashPostCtx* ctx, int16_t oiHandle, int32_t oiFile, KyOIHeader* oi);
// The GL-distribution lines into the GL transaction (merged unless detail).
// written, when given, receives each line as built.
int CashGLDistribute(CashPostCtx* ctx, void (*written)(const TagLedgerDetail*, void*), void* arg);
// "Summary Cash Post", or in detail mode the payee and check number.
void CashLineText(const TagCashHeader* header, int32_t detailMode, char* out, size_t size);
// The register entry of the transaction (line null) or of one of its bank
// lines; deleted: the void entry of a deleted check. 0 or a status.
int CashCheckRegUpdate(CashPostCtx* ctx, const TagCashDetail* line, bool deleted);
int CashCheckRegInsert(CashPostCtx* ctx, const char* account, const TagCashDetail* line, bool deleted);
// The party's totals and balance; reportState 1 on failure.
int CashCustVendUpdate(CashPostCtx* ctx);
// The transaction's pending time-billing slip into the time-billing database.
int CashTimeBillingPost(const TagCashHeader* header);
// The link's last error text, to stderr and a message box.
void CashTimeBillingError();
