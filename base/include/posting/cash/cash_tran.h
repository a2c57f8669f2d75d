// What the check and deposit screen asks of the postings when it saves,
// deletes, voids or posts a transaction: the transaction numbers of counter
// 11, the check-register entries and the on-line GL transaction of a header
// on file, its immediate posting, and the register entry of a printed check
// sent back for reprocessing. The writes join the caller's record-manager
// transaction when one is open, so a save or deletion lands whole.
#pragma once
#include <cstdint>
#include <memory>

#include "core/export.h"
#include "records/cash_record.h"

inline constexpr int kCashTranCounter = 11;
inline constexpr int kMsgCashRegisterFailed = 1801;
inline constexpr int kMsgCashLedgerFailed = 1809;
inline constexpr char kCashReprocessReference[] = "REPROCESS";

// The next cash transaction number, right-aligned in 10 characters (text
// holds 11). Reserving takes it for good. False when none could be drawn.
ZORBASE_API bool CashTranNumberNext(int16_t gnrl, bool reserve, char* text);

// The "cdno" value of a command's parameter string, blank-padded to 10
// characters in out (11 bytes); false without one.
ZORBASE_API bool CashTranLaunchNumber(const char* params, char* out);

// The period date of a transaction date (0 outside the periods).
ZORBASE_API int32_t CashTranPeriodDate(int32_t date);

// After the header was written: its register entries (the header's and its
// bank lines') and its on-line GL transaction, then the header read back
// from headerHandle into *header so that it holds the keys the updaters
// stored. 0, kMsgCashRegisterFailed or kMsgCashLedgerFailed.
ZORBASE_API int CashTranPostingsWrite(int16_t headerHandle, TagCashHeader* header);

// After the header was marked deleted: its register entry goes void, or
// goes altogether for a deposit or a computer check never printed, and its
// GL transaction goes; the header read back with its keys cleared. 0,
// kMsgCashRegisterFailed or kMsgCashLedgerFailed.
ZORBASE_API int CashTranPostingsRemove(int16_t headerHandle, TagCashHeader* header);

// Shift-F7 before the print: the register entry of the header on file and
// its key read back into *header. 0 or kMsgCashRegisterFailed.
ZORBASE_API int CashTranRegisterKey(int16_t headerHandle, TagCashHeader* header);

// The time-billing slip of a check or deposit, kept with its header: with
// the link active, a header write of operation (2 insert, 3 update, 4
// delete) creates, rewrites or removes the slip by the screen's choice
// (create) and whether one exists (*slip, updated). Does nothing without
// the link. 0, or the link's status.
ZORBASE_API int CashSlipHook(int operation, bool create, bool* slip, TagCashHeader* header);
// With the link active: whether the transaction on file has a slip.
ZORBASE_API bool CashSlipExists(const TagCashHeader& header);
// The link's session of checks and deposits while their screen runs: reset,
// for checks initialised (false: the command ends), and connected when the
// company's link is on (*connected; false when it cannot be, with nothing
// left open). Close ends a connected session.
ZORBASE_API bool CashSlipLinkOpen(bool checks, bool* connected);
ZORBASE_API void CashSlipLinkClose(bool connected);

// A printed check whose number is given up: a void "REPROCESS" entry for it
// in the register. 0, or the register's status (reported).
ZORBASE_API int CashTranReprocessEntry(const TagCashHeader& header);

// The immediate posting of the saved transaction with this number, dated
// date, through the screen's open files: ledger journals, receivables and
// payables items, cash headers and lines, register, GL headers and lines,
// customers, vendors, accounts. 1 posted (or nothing to post), 0 failed
// (shown by the posting).
struct CashTranPostFiles {
  int16_t journal, arOpen, apOpen, header, lines, reg, glHeader, glLines, customers, vendors, accounts;
};
ZORBASE_API int CashTranPostNow(const CashTranPostFiles& files, int32_t date, const TagCashHeader& header);

// The immediate posting in two steps, for a writer whose transaction and
// its posting land together in one record-manager transaction: Prepare
// before the transaction begins (the open-invoice headers, once, then the
// period of date, the interface accounts and the preferences: whatever may
// ask), Post inside it. Post's failures wait for the transaction's end.
class CashTranPosting {
 public:
  explicit CashTranPosting(const CashTranPostFiles& files);
  ~CashTranPosting();
  CashTranPosting(const CashTranPosting&) = delete;
  CashTranPosting& operator=(const CashTranPosting&) = delete;

  // The open-invoice headers of both sides; false when they cannot be set
  // up. Prepare calls it too.
  bool HeadersReady();
  // 1 ready to post a transaction dated date, 0 failed (shown).
  int Prepare(int32_t date);
  // 1 ready again as the last Prepare of this date left it, reading and
  // showing nothing (for use inside a transaction); 0 when there was none.
  int Again(int32_t date);
  // The saved transaction with this number, after Prepare: 1 posted (or
  // nothing to post), 0 failed.
  int Post(const TagCashHeader& header);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};
