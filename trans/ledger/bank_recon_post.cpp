// The reconciliation's update: register statuses, the adjustments' "AJ"
// entries posted at once with their cleared register entries, and the audit
// entry, all in one record-manager transaction.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/txnscope.h"
#include "ledger/bank_recon.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/glpost.h"
#include "posting/ledger/journal.h"
#include "posting/register/checkreg.h"

namespace {

constexpr char kAdjustJournal[] = "AJ";
// The adjustment sub-screen judges its date with the same three flags. A date is judged again at
// update because the periods may stand differently by then.
constexpr unsigned kPeriodChecks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
constexpr int kAuditInsert = 2;

// Carries one update's files and bank account through the rows. Its methods return 0 to go on, and
// anything else makes ReconUpdate stop and abort. A text that must wait until the transaction has
// ended is left in message.
struct Posting {
  const ReconFiles& files;
  const char* bank;
  int message = 0;

  int Fail(int st, int op, int file) {
    MsgDbError(st, 1, op, file, 0);
    return st;
  }

  int Line(const TagGLHeader& h, const ReconAdjustment& a, const char* account, char side, int* counter) {
    TagLedgerDetail d{};
    std::memcpy(d.journalCode, h.journalCode, kJournalCodeSize);
    std::memcpy(d.transNumber, h.transNumber, kTransNumberSize);
    d.lineNumber = static_cast<int16_t>(side == kGLSideDebit ? *counter : *counter + 100);
    ++*counter;
    // The full field width is copied whatever its content, so account must point to a whole
    // fixed-width account field, not a short string.
    std::memcpy(d.account, account, sizeof d.account);
    std::memcpy(d.description, a.description, sizeof d.description);
    d.side = side;
    d.amount = ReconAmount(a.amount);
    d.date = h.transDate;
    const int st = NxWrite(nx::kOpInsert, files.glLines, nullptr, &d, sizeof d);
    return st == 0 ? 0 : Fail(st, nx::kOpInsert, kGLLineFile);
  }

  int Adjustment(const ReconAdjustment& a, const PeriodInfo& period) {
    TagGLHeader h{};
    PkTextPadCopy(h.journalCode, kAdjustJournal, kJournalCodeChars);
    // The number must be taken first: the header, its key and both detail lines carry it.
    if (JournalNextNumber(kJournalReserve, files.journals, h.journalCode, h.transNumber) != 0) return -1;
    h.transDate = h.secondDate = a.date;
    // The header goes in as posted before the balances are touched. That holds because a failure
    // further down aborts the header too.
    h.postedFlag = kGLPosted;
    h.deletedFlag = 'N';
    h.reversingFlag = 'N';
    std::memcpy(h.reference, a.reference, 10);
    if (int st = NxWrite(nx::kOpInsert, files.glHeaders, nullptr, &h, sizeof h); st != 0)
      return Fail(st, nx::kOpInsert, kGLHeaderFile);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &h, kGLTranKeySize);
    NxSetDefaults(files.glHeaders, 0, -1);
    if (int st = NxRead(nx::kOpGetEqual, files.glHeaders, key, &h, sizeof h); st != 0)
      return Fail(st, nx::kOpGetEqual, kGLHeaderFile);

    // The adjustment's side is the side the bank takes, and the chosen account gets the opposite
    // one. A debit adjustment of 12.50 debits the bank 12.50 and credits the account 12.50, so the
    // entry balances.
    const char other = a.side == kGLSideDebit ? kGLSideCredit : kGLSideDebit;
    int counter = 0;
    if (int st = Line(h, a, a.account, other, &counter); st != 0) return st;
    if (int st = Line(h, a, bank, a.side, &counter); st != 0) return st;

    CBaseCheckReg reg;
    // Must be set before UpdateFromGLTran writes the register, as nothing afterwards changes the
    // status of what it wrote.
    reg.StatusClearedOn();
    if (!reg.UpdateFromGLTran(h)) {
      message = kMsgReconRegisterEntry;
      return -1;
    }
    double debits = 0, credits = 0;
    PostResult r{};
    if (PostGLToAccounts(files.glHeaders, files.glLines, files.accounts, &debits, &credits, &period, &h, &r, 0) != 0 ||
        r.status != 0)
      return Fail(r.status ? r.status : -1, r.operation, r.fileId ? r.fileId : kGLHeaderFile);
    return 0;
  }

  // The row's status on the entry, and on each entry of a deposit's group.
  int Register(const ReconRow& row) {
    NxSetDefaults(files.reg, kCheckRegKeyBankCheck, -1);
    TagCheckRegister e{};
    if (int st = ReconEntryRead(files.reg, row.position, &e); st != 0) {
      // The entry went since loading: nothing to mark.
      MsgDbError(st, 1, nx::kOpGetDirect, kCheckRegFile, 0);
      return 0;
    }
    if (e.status == row.status) return 0;
    // Each GetNext overwrites e, so the first entry is kept to tell where the deposit's group
    // ends. With three entries under one deposit number, three are updated and the fourth read,
    // having another number, ends the loop.
    const TagCheckRegister first = e;
    char key[nx::kMaxKeyLength] = {};
    for (;;) {
      e.status = row.status;
      if (int st = NxWrite(nx::kOpUpdate, files.reg, nullptr, &e, sizeof e); st != 0)
        return Fail(st, nx::kOpUpdate, kCheckRegFile);
      if (first.typeLetter != kCheckRegTypeDeposit) return 0;
      const int st = NxRead(nx::kOpGetNext, files.reg, key, &e, sizeof e);
      if (st == nx::kEndOfFile) return 0;
      if (st != 0) return Fail(st, nx::kOpGetNext, kCheckRegFile);
      if (e.typeLetter != kCheckRegTypeDeposit || std::memcmp(e.bankAccount, first.bankAccount, 11) != 0 ||
          std::memcmp(e.checkNumber, first.checkNumber, 9) != 0)
        return 0;
    }
  }
};

}  // namespace

int ReconUpdate(Reconciliation* recon, const ReconFiles& files, AuditLog* audit) {
  ReconState& s = recon->state;
  s.purge = 0;
  // Periods are judged before anything is written: their messages wait for
  // a key, which must not happen inside the transaction.
  std::vector<PeriodInfo> periods;
  // One period is kept for each adjustment, in row order. The posting loop takes them with next++
  // under the same IsAdjustment test, so both loops must walk the same unchanged rows.
  for (const ReconRow& row : recon->rows) {
    if (!row.IsAdjustment()) continue;
    PeriodInfo p{};
    if (PeriodInfoGet(kPeriodChecks, row.adjustment->date, &p) != 0) return kReconRefused;
    periods.push_back(p);
  }

  Posting post{files, s.account};
  int rc = kReconUpdated;
  {
    TxnScope txn(kCheckRegFile);
    if (txn.Begin() != 0) return kReconFailed;
    size_t next = 0;
    for (const ReconRow& row : recon->rows) {
      const int st = row.IsAdjustment() ? post.Adjustment(*row.adjustment, periods[next++]) : post.Register(row);
      if (st != 0) {
        rc = kReconFailed;
        break;
      }
    }
    if (rc == kReconUpdated) {
      char text[32];
      const int32_t d = s.date;
      // The date is held as yyyymmdd: 20240315 gives 03, 15 and 2024, hence "RECON-03-15-2024".
      std::snprintf(text, sizeof text, "RECON-%02d-%02d-%04d", (d / 100) % 100, d % 100, d / 10000);
      // Written before the commit, so an audit entry that fails undoes the postings as well.
      // Without an audit log the step is passed over.
      if (audit && audit->RegTransactionLog(kEntityBankRecon, kAuditInsert, text) != 0) rc = kReconFailed;
    }
    if (rc == kReconUpdated && txn.Commit() != 0) rc = kReconFailed;
    if (rc != kReconUpdated) txn.Abort();
    NxUnlock(nx::kOpUnlockAll, files.journals, 0);
  }
  // Shown only here, after the scope has closed, because the message waits for a key.
  if (rc != kReconUpdated && post.message) MsgShow(post.message, kMsgOwnHelp);
  return rc;
}
