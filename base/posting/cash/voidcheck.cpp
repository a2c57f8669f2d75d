/*
 * Voids a posted check or deposit by booking its opposite on the void date. VoidCheckApply runs
 * each try in one transaction: it claims the register entry, then Void::Body finds the cash
 * transaction by the entry's reference and refuses what does not fit. Body then writes the ledger
 * entry and reverses the open items, the party's totals, the cash header and last the register
 * entry. The header copy h feeds these steps, so its amounts are zeroed only near the end. A
 * refusal sets job.message, a failure fills job.result, and both abort the transaction.
 */
#include "posting/cash/voidcheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/basegl.h"
#include "posting/cash/cash_post.h"
#include "posting/ledger/glpost.h"
#include "posting/openitems/history_post.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/oihelpers.h"
#include "posting/cash/vendpmt_post.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"
#include "records/acctnumber.h"

namespace {

// Counts the retries, not the tries: attempts 0 to 19 may start again and attempt 20 returns its
// failure, so a void runs at most 21 times.
constexpr int kContendedTries = 20;

template <size_t N>
std::string Text(const char (&field)[N]) {
  std::string s(field, strnlen(field, N));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool IsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }

bool Is(const char* field, size_t size, const char* word) {
  std::string s(field, strnlen(field, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s == word;
}

// The failed operation into the block; kVoidFailed.
int Fail(PostResult& r, int status, int operation, int file) {
  // A failure that comes with status 0 is stored as 1, so that the block does not read as success.
  r.status = status ? status : 1;
  r.operation = operation;
  r.fileId = file;
  return kVoidFailed;
}

// Changes only the caller's copy; the update that follows stores it. Letter and digit must change
// together, since the digit is part of the register's key by bank account and status.
void MakeVoidEntry(TagCheckRegister& e) {
  e.typeLetter = kCheckRegTypeVoid;
  e.typeDigit = CheckRegTypeDigit(kCheckRegTypeVoid);
  e.amount = 0;
  std::memset(e.reference, 0, sizeof e.reference);
  std::snprintf(e.reference, sizeof e.reference, "%s", kVoidReference);
}

// The state of one try. VoidCheckApply builds it anew each time, so the header copy, the party and
// the line counters do not carry over, while job and r belong to the caller.
struct Void {
  VoidCheckJob& job;
  PostResult& r;
  TagCashHeader h{};
  TagCustVend party{};
  bool hasParty = false;
  int16_t partyHandle = 0;
  int partyFile = 0;
  // PostGLSummaryLine gets the counters by address, so the numbering runs on across calls of Line;
  // the different starting values hold the groups of lines apart.
  int32_t nextDistribution = 10;  // distribution and bank lines
  int32_t nextControl = 1;        // control and discount lines
  int32_t nextCredit = 10000;

  int16_t H(int slot) const { return job.handles[slot]; }
  // The ledger sides below hang on this: a deposit debited the bank, so its void credits the bank
  // and debits the other accounts, and for a check it is the reverse.
  bool MoneyIn() const { return h.checkMode == kCashModeDeposit; }

  int Refuse(int message) {
    job.message = message;
    return kVoidRefused;
  }

  // Reads the party; kVoidDone, or a refusal or failure.
  int ReadParty() {
    const std::string code = Text(h.custVendCode);
    if (h.payeeType == kCashPayeeGL) {
      // A ledger payee needs no party: with no code, or a code not on file, hasParty stays false
      // and PartyTotals has nothing to do.
      if (code.empty()) return kVoidDone;
      partyHandle = H(kVoidHdlVendor), partyFile = kVendorFile;
    } else if (h.payeeType == kCashPayeeCustomer) {
      partyHandle = H(kVoidHdlCustomer), partyFile = kCustomerFile;
    } else {
      partyHandle = H(kVoidHdlVendor), partyFile = kVendorFile;
    }
    int st = PostReadRecord(partyHandle, partyFile, h.custVendCode, &party, &r);
    if (st == 0) {
      hasParty = true;
      return kVoidDone;
    }
    if (h.payeeType == kCashPayeeGL && (st == nx::kKeyNotFound || st == 9)) return kVoidDone;
    if (st == nx::kKeyNotFound)
      return Refuse(h.payeeType == kCashPayeeCustomer ? kMsgVoidCustMissing : kMsgVoidVendMissing);
    return Fail(r, st, nx::kOpGetEqual, partyFile);
  }

  // A party on file whose own account is blank is refused, as cash posting
  // refuses it: the interface account would part the ledger from its items.
  int RefuseBlankAccount() {
    const bool arap = h.source == kCashSourceReceivables || h.source == kCashSourcePayables;
    if (!arap || !hasParty || h.payeeType == kCashPayeeGL || Text(party.controlAccount) != "") return kVoidDone;
    r.fileId = partyFile;
    std::memcpy(r.keyText, party.code, sizeof party.code);
    return Refuse(kVoidPartyAccountBlank);
  }

  int Line(char side, const char* account, double amount, int32_t* counter) {
    TagLedgerDetail line{};
    // When GLLineBuild gives no line, nothing is written and the step still counts as done.
    if (!GLLineBuild(side, account, job.description, amount, &line, &job.glHeader)) return kVoidDone;
    if (PostGLSummaryLine(0, H(kVoidHdlGLLines), counter, &nextCredit, &line, &r) != 0 || r.status != 0)
      return kVoidFailed;
    return kVoidDone;
  }

  // The register entry of a transfer line: key 1 reaches the bank account,
  // status, type digit and check number; the transaction number picks it.
  int VoidTransferEntry(const TagCashDetail& d) {
    // The other bank account holds the opposite entry: a deposit here was drawn there as a manual
    // check, and a check here arrived there as a deposit.
    const char letter = MoneyIn() ? kCheckRegTypeManual : kCheckRegTypeDeposit;
    int16_t reg = H(kVoidHdlRegister);
    NxSetDefaults(reg, kCheckRegKeyBankStatus, -1);
    char key[nx::kMaxKeyLength] = {};
    TagCheckRegister e{};
    AcctNumberPut(e.bankAccount, Text(d.account).c_str());
    // The rest of the key stays zero, so the walk begins at the account's first entry and ends
    // when the account changes.
    std::memcpy(key, e.bankAccount, sizeof e.bankAccount);
    int st = NxRead(nx::kOpGetGreaterOrEqual, reg, key, &e, sizeof e);
    for (; st == 0 && Text(e.bankAccount) == Text(d.account); st = NxRead(nx::kOpGetNext, reg, key, &e, sizeof e)) {
      if (e.typeLetter == letter && Text(e.checkNumber) == Text(h.checkNumber) &&
          Text(e.tranReference) == Text(h.transNumber)) {
        MakeVoidEntry(e);
        st = NxWrite(nx::kOpUpdate, reg, nullptr, &e, sizeof e);
        return st == 0 ? kVoidDone : Fail(r, st, nx::kOpUpdate, kCheckRegFile);
      }
    }
    // Without its counterpart the transfer cannot be undone on both accounts, so the whole void
    // fails.
    return Fail(r, nx::kKeyNotFound, nx::kOpGetEqual, kCheckRegFile);
  }

  // Clears a line's amounts once reversed.
  int ClearLine(TagCashDetail& d) {
    d.amount = 0;
    d.discount = 0;
    int st = NxWrite(nx::kOpUpdate, H(kVoidHdlLines), nullptr, &d, sizeof d);
    return st == 0 ? kVoidDone : Fail(r, st, nx::kOpUpdate, kCashLineFile);
  }

  // Walks the transaction's lines by their shared key prefix, reversing each and then clearing it.
  // Ledger lines go back to their own accounts. Receivable and payable lines settle their open
  // items one by one, and in the ledger one control line and one discount line, taken from the
  // header, stand for them together.
  int Distribution() {
    int16_t lines = H(kVoidHdlLines);
    NxSetDefaults(lines, kCashLineKeyTran, -1);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &h, kCashKeySize);
    TagCashDetail d{};
    const bool arap = h.source == kCashSourceReceivables || h.source == kCashSourcePayables;
    if (h.source != kCashSourceGL && !arap) return kVoidDone;
    const bool ar = h.source == kCashSourceReceivables;
    const int16_t oi = H(ar ? kVoidHdlAROpen : kVoidHdlAPOpen);
    const int oiFile = ar ? kOIFileReceivables : kOIFilePayables;
    KyOIHeader* oih = ar ? job.arOI : job.apOI;
    if (arap) NxSetDefaults(oi, kOIKeyRecordId, -1);
    int st = NxRead(nx::kOpGetGreaterOrEqual, lines, key, &d, sizeof d);
    while (st == 0 && std::memcmp(&d, &h, kCashKeySize) == 0) {
      if (h.source == kCashSourceGL) {
        // Comment lines and zero amounts post nothing, yet ClearLine below still runs for them.
        if (d.account[0] != kGLCommentLead && !PkIsZero(d.amount)) {
          TagAccount acct{};
          char account[kAccountNumberSize] = {};
          std::memcpy(account, d.account, sizeof d.account);
          if (PostReadAcct(0, H(kVoidHdlAccount), account, &acct, &r) != 0)
            return Fail(r, r.status, nx::kOpGetEqual, kAcctFile);
          // A line on a bank account is a transfer, so the entry in that account's register is
          // voided too.
          if (IsYes(static_cast<char>(acct.bankFlag)) && VoidTransferEntry(d) != kVoidDone) return kVoidFailed;
          if (Line(MoneyIn() ? kGLSideDebit : kGLSideCredit, account, d.amount, &nextDistribution) != kVoidDone)
            return kVoidFailed;
        }
      } else {
        TagOpenInvoice item{};
        // A line without an item id goes the same way as one whose item is gone.
        int rs = d.openItemId > 0 ? PostOpenInvRead(oi, oiFile, d.openItemId, &item, &r, oih, false)
                                  : nx::kKeyNotFound;
        if (rs == 0) {
          TagOpenInvoice gone{};
          rs = OpenInvDelete(oi, oiFile, d.openItemId, &gone, oih);
          if (rs != 0) return Fail(r, rs, nx::kOpDelete, oiFile);
          if (HistWrite(4, 0, &item, hasParty ? &party : nullptr, &h, &r) != 0) return kVoidFailed;
        } else if (rs == nx::kKeyNotFound) {
          // The item is no longer open, so a memo over amount and discount takes its place: 95.00
          // paid with 5.00 discount comes back as 100.00, a credit memo for a check and a debit
          // memo for a deposit.
          TagOpenInvoice memo{};
          std::memcpy(memo.code, h.custVendCode, sizeof memo.code);
          std::memcpy(memo.invoiceNumber, d.invoiceNumber, sizeof memo.invoiceNumber);
          memo.type = MoneyIn() ? kOITypeDebitMemo : kOITypeCreditMemo;
          memo.kind = MoneyIn() ? kOIKindDebitMemo : kOIKindCreditMemo;
          memo.source = kOISourcePosted;
          memo.dueDate = memo.discountDate = memo.documentDate = job.voidDate;
          memo.amount = PkRound(d.amount + d.discount);
          memo.origin = kOIOriginCash;
          std::memcpy(memo.reference, d.transNumber, sizeof memo.reference);
          rs = OpenInvInsert(2, H(kVoidHdlGnrl), oi, oiFile, &memo, oih);
          if (rs != 0) return Fail(r, rs, nx::kOpInsert, oiFile);
          if (HistWrite(2, 0, &memo, hasParty ? &party : nullptr, &h, &r) != 0) return kVoidFailed;
        } else {
          return Fail(r, rs, nx::kOpGetEqual, oiFile);
        }
      }
      if (ClearLine(d) != kVoidDone) return kVoidFailed;
      st = NxRead(nx::kOpGetNext, lines, key, &d, sizeof d);
    }
    if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) return Fail(r, st, nx::kOpGetNext, kCashLineFile);
    if (!arap) return kVoidDone;
    // RefuseBlankAccount has made sure that a vendor's or customer's own account is filled by now;
    // the interface account serves the ledger payees.
    char control[11] = {};
    if (hasParty && h.payeeType != kCashPayeeGL)
      std::memcpy(control, party.controlAccount, sizeof control);
    else
      std::memcpy(control, job.iface.accounts[ar ? kIfaceReceivables : kIfacePayables], sizeof control);
    control[10] = 0;
    // A check of 95.00 with 5.00 discount credits the control account 100.00 and debits the
    // discount account 5.00; the bank line in Body debits the other 95.00, so the entry balances.
    if (Line(MoneyIn() ? kGLSideDebit : kGLSideCredit, control, PkRound(h.amount + h.discount), &nextControl) !=
        kVoidDone)
      return kVoidFailed;
    char discount[11] = {};
    std::memcpy(discount, job.iface.accounts[ar ? kIfaceReceiptDiscounts : kIfacePaymentDiscounts], 10);
    return Line(MoneyIn() ? kGLSideCredit : kGLSideDebit, discount, h.discount, &nextControl);
  }

  // The mirror of the payment's effect on its party.
  int PartyTotals() {
    if (!hasParty) return kVoidDone;
    const double a = h.amount;
    const double x = PkRound(h.amount + h.discount);
    // The history slot: 4 when the period falls in next year, otherwise 2.
    const int i = job.period.nextYear ? 4 : 2;
    const bool in = MoneyIn();
    const bool g = h.source == kCashSourceGL;
    const bool cashBasis = party.balanceMethod == 'C';
    TagCustVend& p = party;
    bool vendor1099 = false;
    // A voided receipt of 95.00 with 5.00 discount takes 95.00 off the customer's payments, puts
    // 100.00 back on the balance and takes 100.00 off the period credits.
    if (h.payeeType == kCashPayeeCustomer) {
      if (in) {
        p.historyPayments[i] -= a;
        if (g) p.historySales[i] -= a;
      } else {
        p.historyPayments[i] += a;
        if (g || cashBasis) p.historySales[i] += a;
      }
      // With balance method 'C' the balance and the period sums stay as they are; only the history
      // moves.
      if (!cashBasis) {
        if (in) {
          p.balance += x;
          p.periodCredits -= x;
        } else {
          p.balance -= x;
          p.periodDebits -= x;
        }
      }
    } else {
      if (in) {
        p.historyPayments[i] += a;
        if (g || cashBasis) p.historySales[i] += a;
      } else {
        p.historyPayments[i] -= a;
        if (g) p.historySales[i] -= a;
      }
      vendor1099 = true;
      // A ledger payee moves the history but not the vendor's balance.
      if (h.payeeType == kCashPayeeVendor && !cashBasis) {
        if (in) {
          p.balance -= x;
          p.periodCredits -= x;
        } else {
          p.balance += x;
          p.periodDebits -= x;
        }
      }
    }
    for (double* v : {&p.balance, &p.periodCredits, &p.periodDebits, &p.historyPayments[i], &p.historySales[i]})
      *v = PkRound(*v);
    if (vendor1099) {
      // The copy keeps the payment's own date, so a check of December voided in January lowers the
      // 1099 total of December's year, not that of the void.
      TagCashHeader negated = h;
      negated.amount = -h.amount;
      int st = VendPmt1099Post(&negated, &p, partyHandle, -1);
      if (st != 0 && st != nx::kKeyNotFound) return Fail(r, st, nx::kOpUpdate, kVendPaymentFile);
    }
    // The 1099 update may have moved the handle: current record again first.
    TagCustVend stored{};
    int st = PostReadRecord(partyHandle, partyFile, h.custVendCode, &stored, &r);
    if (st == 0) st = PostUpdateRecord(partyHandle, partyFile, &p, &r);
    return st == 0 ? kVoidDone : Fail(r, st, nx::kOpUpdate, partyFile);
  }

  int CashHeader() {
    std::memset(h.reference, 0, sizeof h.reference);
    PkTextPadCopy(h.reference, kVoidReference, 10);
    // The amounts may go only now, as the ledger lines and the party's totals were worked out from
    // them.
    h.amount = 0;
    h.discount = 0;
    AuditLog audit;
    if (job.user) audit.SetUser(job.user);
    char keyText[kAuditKeyTextSize] = {};
    std::snprintf(keyText, sizeof keyText, "%s", Text(h.transNumber).c_str());
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &h, kCashKeySize);
    int st = audit.ADbModify(kVoidAuditEntity, keyText, nx::kOpUpdate, H(kVoidHdlHeader), key, &h, sizeof h, -1);
    return st == 0 ? kVoidDone : Fail(r, st, nx::kOpUpdate, kCashHeaderFile);
  }

  // The chosen entry, read again and claimed under lock: a void of the same
  // check that came first makes it 'V' and this one is refused.
  int ClaimEntry(TagCheckRegister& e) {
    int16_t reg = H(kVoidHdlRegister);
    NxSetDefaults(reg, kCheckRegKeyTranKey, -1);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &job.entry.tranKey, sizeof job.entry.tranKey);
    // The lock does not wait: an entry held elsewhere comes back as a contended status, which
    // VoidCheckApply retries.
    int st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, reg, key, &e, sizeof e);
    if (st == 0) st = NxWrite(nx::kOpUpdate, reg, nullptr, &e, sizeof e);
    return st;
  }

  int Body(const TagCheckRegister& entry) {
    if (entry.typeLetter == kCheckRegTypeVoid) return Refuse(kMsgVoidAlready);
    // The cash transaction by the entry's transaction reference.
    int16_t hh = H(kVoidHdlHeader);
    NxSetDefaults(hh, kCashHeaderKeyTran, -1);
    char key[nx::kMaxKeyLength] = {};
    // The recurring code at the front of the key stays zero, as RecurCheckBuild leaves it in a
    // generated check, and the transaction number follows it.
    std::memcpy(key + kCashRecurCodeSize, entry.tranReference, std::min<size_t>(kCashTransNumberSize - 1, 14));
    int st = NxRead(nx::kOpGetEqual, hh, key, &h, sizeof h);
    if (st == nx::kKeyNotFound) return Refuse(kMsgVoidNoMatch);
    if (st != 0) return Fail(r, st, nx::kOpGetEqual, kCashHeaderFile);
    if (Is(h.reference, sizeof h.reference, kCashDeletedReference) || Is(h.reference, sizeof h.reference, kVoidReference))
      return Refuse(kMsgVoidTranVoid);
    // The register and the cash transaction must agree on the amount; if they differ, the
    // reference is not taken as a match and nothing is voided.
    if (PkCompare(h.amount, entry.amount) != 0) return Refuse(kMsgVoidNoMatch);
    if (int rc = ReadParty(); rc != kVoidDone) return rc;
    if (int rc = RefuseBlankAccount(); rc != kVoidDone) return rc;

    // The ledger header.
    TagGLHeader& g = job.glHeader;
    // The reversal is a ledger entry of its own. Its number is drawn before the header goes in,
    // and the header is on file before the lines that belong to it.
    g = TagGLHeader{};
    PkTextPadCopy(g.journalCode, kCashPostJournal, kJournalCodeSize - 1);
    PkTextPadCopy(g.reference, kVoidReference, 10);
    g.postedFlag = g.deletedFlag = g.reversingFlag = 'N';
    g.transDate = job.voidDate;
    g.secondDate = job.voidDate;
    char code[kJournalCodeSize];
    std::memcpy(code, g.journalCode, sizeof code);
    if (PostJournalNextNumber(H(kVoidHdlJournal), code, g.transNumber, &r) != 0 || r.status != 0) return kVoidFailed;
    if (PostGLHeaderInsert(H(kVoidHdlGLHeader), &g, &r) != 0 || r.status != 0) return kVoidFailed;
    NxSetDefaults(H(kVoidHdlGLLines), 1, -1);

    if (Distribution() != kVoidDone) return kVoidFailed;
    char bank[11] = {};
    std::memcpy(bank, h.bankAccount, 10);
    // The bank moves by the amount without the discount, as only that was paid or received.
    if (Line(MoneyIn() ? kGLSideCredit : kGLSideDebit, bank, h.amount, &nextDistribution) != kVoidDone)
      return kVoidFailed;
    if (PostGLToAccounts(H(kVoidHdlGLHeader), H(kVoidHdlGLLines), H(kVoidHdlAccount), &job.debitTotal,
                         &job.creditTotal, &job.period, &g, &r, 0) != 0 ||
        r.status != 0)
      return Fail(r, r.status, r.operation, r.fileId ? r.fileId : kGLHeaderFile);
    if (PartyTotals() != kVoidDone) return kVoidFailed;
    if (CashHeader() != kVoidDone) return kVoidFailed;

    TagCheckRegister e{};
    // Read again because a transfer line may have moved the register handle to another entry and
    // key path.
    if ((st = ClaimEntry(e)) != 0) return Fail(r, st, nx::kOpGetEqual, kCheckRegFile);
    MakeVoidEntry(e);
    st = NxWrite(nx::kOpUpdate, H(kVoidHdlRegister), nullptr, &e, sizeof e);
    if (st != 0) return Fail(r, st, nx::kOpUpdate, kCheckRegFile);
    // The caller's job now shows the void entry, so a second call with it is refused at once.
    job.entry = e;
    return kVoidDone;
  }
};

}  // namespace

// out must hold 25 characters: the payee in columns 0 to 14, a dash at 15, the check number from
// 16 to 23, and the ending NUL. Payee ABC and check 1001 give ABC, twelve blanks, the dash, 1001
// and four blanks.
void VoidCheckText(const TagCheckRegister* entry, char* out) {
  std::memset(out, ' ', 24);
  out[24] = 0;
  const std::string payee = Text(entry->payee).substr(0, 15);
  std::memcpy(out, payee.data(), payee.size());
  out[15] = '-';
  const std::string check = Text(entry->checkNumber);
  std::memcpy(out + 16, check.data(), std::min<size_t>(check.size(), 8));
}

// Gives kVoidDone, kVoidRefused with the reason in job->message, or kVoidFailed with the failed
// operation in job->result; a null job fails with nothing filled. The file handles in the job must
// be open before the call.
int VoidCheckApply(VoidCheckJob* job) {
  if (!job) return kVoidFailed;
  job->message = 0;
  job->debitTotal = job->creditTotal = 0;
  std::memset(&job->result, 0, sizeof job->result);
  // A quick answer from the caller's copy, which may be out of date; Body tests the entry again as
  // claimed.
  if (job->entry.typeLetter == kCheckRegTypeVoid) {
    job->message = kMsgVoidAlready;
    return kVoidRefused;
  }
  for (int attempt = 0;; ++attempt) {
    // Reset for each try, or the status and totals of an aborted one would carry over.
    std::memset(&job->result, 0, sizeof job->result);
    job->debitTotal = job->creditTotal = 0;
    TxnScope txn(kCheckRegFile);
    if (int st = txn.Begin(); st != 0) {
      if (nx::IsContended(st) && attempt < kContendedTries) {
        NxRetryWait(1);
        continue;
      }
      return Fail(job->result, st, 19, kCheckRegFile);
    }
    Void v{*job, job->result};
    // Claim the entry first: a second void of the same check waits here and
    // then finds it void.
    TagCheckRegister current{};
    int st = v.ClaimEntry(current);
    if (nx::IsContended(st) && attempt < kContendedTries) {
      // Locks and transaction are given up before the wait, so that this station does not hold up
      // the one it waits for.
      NxUnlock(nx::kOpUnlockAll, job->handles[kVoidHdlRegister], 0);
      txn.Abort();
      NxRetryWait(1);
      continue;
    }
    int rc = st == nx::kKeyNotFound ? (job->message = kMsgVoidNoMatch, kVoidRefused)
             : st != 0              ? Fail(job->result, st, nx::kOpGetEqual, kCheckRegFile)
                                    : v.Body(current);
    NxUnlock(nx::kOpUnlockAll, job->handles[kVoidHdlRegister], 0);
    if (rc == kVoidDone) {
      // A failed commit turns success into failure, so the abort and the retry below apply to it
      // as well.
      if (int cst = txn.Commit(); cst != 0) rc = Fail(job->result, cst, 20, kCheckRegFile);
    }
    if (rc != kVoidDone) txn.Abort();
    // Another station between the claim and the commit: nothing of this try
    // stays, so the void starts again and then finds the entry as it is now.
    if (rc == kVoidFailed && nx::IsContended(job->result.status) && attempt < kContendedTries) {
      NxRetryWait(1);
      continue;
    }
    // A refusal, or a failure other than contention, reaches the caller without another try;
    // contention does so once the retries are used up.
    return rc;
  }
}
