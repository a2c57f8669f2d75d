/*
 * Numbers, writes and posts ledger entries. Each journal has a record with a counter, from which
 * transaction numbers are peeked at or reserved under a lock. Two writers build a header and its
 * lines in memory, balance them against the difference account and insert them in one transaction.
 * Posting finds a stored entry by journal code and number, checks all its lines, gathers them in a
 * batch, and then writes the accounts and the header in one transaction. The journal code and
 * number form the key that ties lines to their header, so both must be in stored form everywhere.
 */
#include "posting/ledger/journal.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "records/acctnumber.h"

namespace {

constexpr int kKeyBufferSize = 256;
// A station that finds the counter locked waits for it this many times.
constexpr int kLockRetries = 10;
constexpr const char* kPostingBoxName = "RSMsgPostingCOA";
constexpr const char* kSystemJournals[] = {"AR", "AP", "CH", "BI", "PO", "IN", "PY", "JC", "AS", "FA"};

// In place: the caller's buffer holds the code in its stored form and its NUL.
void PadCode(char* code) {
  // Copied out first, because the stored form is written over the same buffer the typed code is
  // read from.
  const std::string typed(code, strnlen(code, kJournalCodeChars));
  CodeStoredForm(code, typed, kJournalCodeChars);
}

// Reads the journal record, waiting out a station that holds it for a
// moment; 4 when there is none.
int16_t ReadJournal(int16_t handle, int16_t op, JournalRec* rec) {
  int16_t st = 0;
  for (int attempt = 0; attempt < kLockRetries; ++attempt) {
    // The key is built afresh for each attempt, since a read may write to the key buffer. When
    // every attempt meets a lock, the last lock status goes back to the caller as the failure.
    char key[kKeyBufferSize] = {};
    std::memcpy(key, rec->code, kJournalCodeSize);
    st = NxRead(op, handle, key, rec, sizeof *rec);
    if (st != nx::kRecordLocked && st != nx::kFileLocked) return st;
    NxRetryWait(1);
  }
  return st;
}

// Reports nothing itself: a duplicate is an error to JournalCreate but acceptable to
// JournalNextNumber, so the caller judges the status. The counter starts at 0, which makes 1 the
// first number handed out.
int16_t InsertJournal(int16_t handle, const char* code, JournalRec* rec) {
  std::memset(rec, 0, sizeof *rec);
  CodeStoredForm(rec->code, std::string_view(code, strnlen(code, kJournalCodeChars)), kJournalCodeChars);
  rec->counter = 0;
  return NxWrite(nx::kOpInsert, handle, nullptr, rec, sizeof *rec);
}

bool SameTransaction(const char* code, const char* number, const TagGLHeader& header) {
  return std::strncmp(code, header.journalCode, kJournalCodeSize) == 0 &&
         std::strncmp(number, header.transNumber, kTransNumberSize) == 0;
}

// Shows the working box for as long as the object lives, so every early return of the posting
// takes it down. A handle of zero or less was not opened and is not closed.
class WorkingBox {
 public:
  WorkingBox() : handle_(PkWorkingOpen(kPostingBoxName)) {}
  ~WorkingBox() {
    if (handle_ > 0) PkWorkingClose(handle_);
  }

 private:
  int handle_;
};

}  // namespace

// A journal already on file counts as a failure here. The record, when asked for, is filled even
// if the insert failed, so go by the returned status.
int JournalCreate(int16_t handle, const char* code, char* record) {
  JournalRec rec;
  int16_t st = InsertJournal(handle, code, &rec);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpInsert, kJournalFile, 0);
  if (record) std::memcpy(record, &rec, sizeof rec);
  return st;
}

// Puts the journal's next number into number, which needs kTransNumberSize bytes, and rewrites
// code in its stored form. Returns 0 or the failing status. A peek stores no counter, yet it does
// create a journal that is missing.
int JournalNextNumber(int mode, int16_t handle, char* code, char* number) {
  PadCode(code);
  bool reserve = mode != kJournalPeek;
  // The lock is a bias added to the read operation. It does not wait, so the waiting is done by
  // the retries in ReadJournal.
  int16_t op = reserve ? int16_t(nx::kOpGetEqual + nx::kLockMultipleNoWait) : nx::kOpGetEqual;
  JournalRec rec{};
  std::memcpy(rec.code, code, kJournalCodeSize);
  int16_t st = ReadJournal(handle, op, &rec);
  if (st == nx::kKeyNotFound) {
    st = InsertJournal(handle, code, &rec);
    // A station that made the same journal meanwhile is as good as this one.
    if (st != nx::kOk && st != nx::kDuplicateKey) {
      MsgDbError(st, 1, nx::kOpInsert, kJournalFile, 0);
      return st;
    }
    // After the insert, reserving still needs a read that takes the lock. After a duplicate, rec
    // holds our zeroed counter and not the one the other station may have advanced. Only a peek at
    // a journal just made can go on with rec as it is.
    if (reserve || st == nx::kDuplicateKey) {
      std::memcpy(rec.code, code, kJournalCodeSize);
      st = ReadJournal(handle, op, &rec);
      if (st != nx::kOk) {
        MsgDbError(st, 1, nx::kOpGetEqual, kJournalFile, 0);
        return st;
      }
    }
  } else if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kJournalFile, 0);
    return st;
  }
  int32_t counter = rec.counter;
  // Tested before the increment, which would otherwise overflow. A counter of 41 gives 42;
  // 2147483647 or a negative value starts again at 1.
  if (counter >= INT_MAX || counter < 0) counter = 0;
  ++counter;
  // Right-aligned with leading blanks, so numbers of different length sort in numeric order as
  // text.
  std::snprintf(number, kTransNumberSize, "%*d", kTransNumberChars, counter);
  // A peeked number is not held: another station may reserve the same one before this caller does.
  if (!reserve) return 0;
  rec.counter = counter;
  st = NxWrite(nx::kOpUpdate, handle, nullptr, &rec, sizeof rec);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kJournalFile, 0);
  // The lock is released whether or not the update worked. number is already filled by then, so a
  // caller must not use it when the status is nonzero.
  NxUnlock(nx::kOpUnlockAll, handle, 0);
  return st;
}

bool JournalIsSystem(const char* code) {
  if (code == nullptr) return false;
  char work[12] = {};
  // Normalizing works in place, so it gets a copy; the twelfth byte stays zero and ends the text.
  std::strncpy(work, code, 11);
  PkTextNormalize(work, kPkTrimBoth);
  for (const char* system : kSystemJournals)
    if (std::strcmp(work, system) == 0) return true;
  return false;
}

namespace {

// Types whose balance grows with a debit. Every other type is treated as growing with a credit.
bool DebitNormal(uint8_t type) {
  return type == kAcctTypeAsset || type == kAcctTypeExpense || type == kAcctTypeOtherDr;
}

// Builds a header that is marked posted from the start. The total stays zero until the caller sets
// it, and without a reference the date's text stands in for one.
TagGLHeader SetupHeader(const char* journalCode, const char* transNumber, const char* reference, int32_t date) {
  TagGLHeader header;
  std::memset(&header, 0, sizeof header);
  // Codes are keys: in their stored form, whatever the caller handed in.
  CodeStoredForm(header.journalCode, std::string_view(journalCode, strnlen(journalCode, kJournalCodeChars)),
                 kJournalCodeChars);
  std::strncpy(header.transNumber, transNumber, kTransNumberSize - 1);
  header.transDate = date;
  header.postedFlag = kGLPosted;
  header.deletedFlag = 'N';
  header.reversingFlag = 'N';
  header.secondDate = date;
  if (reference) {
    std::strncpy(header.reference, reference, sizeof header.reference - 1);
  } else {
    char text[16] = {};
    PkDateText(date, text, false);
    // The text is copied without its NUL over a blank-filled field, so the rest of the field stays
    // blank up to the final NUL.
    std::memset(header.reference, ' ', sizeof header.reference - 1);
    std::memcpy(header.reference, text, strnlen(text, sizeof header.reference - 1));
  }
  return header;
}

// The key parts come from the finished header and not from the caller's text, so a line matches
// its header byte for byte.
TagLedgerDetail SetupLine(const TagGLHeader& header, const char* account, const char* description, char side,
                          double amount, int16_t number) {
  TagLedgerDetail line;
  std::memset(&line, 0, sizeof line);
  std::memcpy(line.journalCode, header.journalCode, kJournalCodeSize);
  std::memcpy(line.transNumber, header.transNumber, kTransNumberSize);
  line.lineNumber = number;
  AcctNumberPut(line.account, account);
  if (description) std::strncpy(line.description, description, sizeof line.description - 1);
  line.side = side;
  line.amount = amount;
  line.date = header.transDate;
  return line;
}

// Header and lines land together: never half an entry on file.
bool InsertEntry(int16_t headerHandle, int16_t lineHandle, const TagGLHeader& header,
                 std::vector<TagLedgerDetail>& lines) {
  LedgerTxn txn;
  if (txn.Begin() != 0) return false;
  TagGLHeader stored = header;
  int16_t st = NxWrite(nx::kOpInsert, headerHandle, nullptr, &stored, sizeof stored);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpInsert, kGLHeaderFile, 0);
    return false;
  }
  for (TagLedgerDetail& line : lines) {
    st = NxWrite(nx::kOpInsert, lineHandle, nullptr, &line, sizeof line);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpInsert, kGLLineFile, 0);
      return false;
    }
  }
  return txn.Commit() == 0;
}

std::string AccountText(const TagAccount& account) {
  return std::string(account.accountNumber, strnlen(account.accountNumber, kTransNumberChars));
}

}  // namespace

bool GLEntryWriteWithDifference(int16_t headerHandle, int16_t lineHandle, const char* journalCode,
                                const char* transNumber, const char* description, const char* reference,
                                int32_t date, double amount, const TagAccount* account) {
  // A positive amount goes to the account's normal side and a negative one to the other. An asset
  // with -50 is credited 50, a credit-normal account with -50 is debited 50, and the difference
  // line takes the opposite side.
  char side = DebitNormal(account->accountType) == (amount >= 0) ? kGLSideDebit : kGLSideCredit;
  double magnitude = amount < 0 ? -amount : amount;
  TagGLHeader header = SetupHeader(journalCode, transNumber, reference, date);
  header.total = magnitude;
  std::vector<TagLedgerDetail> lines = {
      SetupLine(header, AccountText(*account).c_str(), description, side, magnitude, 0),
      SetupLine(header, kAcctDifferenceNumber, description, side == kGLSideCredit ? kGLSideDebit : kGLSideCredit,
                magnitude, 1)};
  return InsertEntry(headerHandle, lineHandle, header, lines);
}

// Writes one entry for many accounts, with at most one difference line to balance it. Zero amounts
// get no line; if none is left, nothing is written and the result is still true.
bool GLEntryWriteWithDifference(int16_t headerHandle, int16_t lineHandle, const char* journalCode,
                                const char* transNumber, const char* description, const char* reference,
                                int32_t date, const std::vector<GLSetupAmount>& amounts) {
  TagGLHeader header = SetupHeader(journalCode, transNumber, reference, date);
  std::vector<TagLedgerDetail> lines;
  // Debit and credit lines are numbered in two separate runs, each from its own start, and the
  // difference line takes the next number of its side.
  int16_t debit = kGLSetupFirstDebitLine, credit = kGLSetupFirstCreditLine;
  double total = 0, debits = 0;
  for (const GLSetupAmount& a : amounts) {
    if (PkIsZero(a.amount)) continue;
    char side = DebitNormal(a.account.accountType) ? kGLSideDebit : kGLSideCredit;
    double magnitude = a.amount;
    if (magnitude < 0) {
      side = side == kGLSideDebit ? kGLSideCredit : kGLSideDebit;
      magnitude = -magnitude;
    }
    const int16_t number = side == kGLSideDebit ? debit++ : credit++;
    lines.push_back(SetupLine(header, AccountText(a.account).c_str(), description, side, magnitude, number));
    total += side == kGLSideDebit ? -magnitude : magnitude;
    if (side == kGLSideDebit) debits += magnitude;
  }
  if (lines.empty()) return true;
  // total is credits less debits, rounded so that a floating-point remainder makes no difference
  // line. An asset of 100 and a liability of 60 give -40: the difference account is credited 40
  // and the header total is 100.
  total = PkRound(total);
  if (!PkIsZero(total)) {
    const bool debitSide = total > 0;
    lines.push_back(SetupLine(header, kAcctDifferenceNumber, description, debitSide ? kGLSideDebit : kGLSideCredit,
                              debitSide ? total : -total, debitSide ? debit : credit));
    if (debitSide) debits += total;
  }
  header.total = PkRound(debits);
  return InsertEntry(headerHandle, lineHandle, header, lines);
}

// Posts a stored entry, of which header need only give the journal code and number. Returns 0, a
// database status, kGLDifferenceOutsideSU or kGLUnbalanced. *header is replaced only after the
// commit.
int GLEntryPostToAccounts(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle, int8_t nextYear,
                          int32_t periodIndex, TagGLHeader* header) {
  char key[kKeyBufferSize] = {};
  std::memcpy(key, header->journalCode, kJournalCodeSize);
  std::memcpy(key + kJournalCodeSize, header->transNumber, kTransNumberSize);
  NxSetDefaults(headerHandle, kGLHeaderKeyJournalNumber, -1);
  TagGLHeader stored;
  int16_t st = NxRead(nx::kOpGetEqual, headerHandle, key, &stored, sizeof stored);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kGLHeaderFile, 0);
    return st;
  }

  // Every line is read and checked before anything is posted.
  NxSetDefaults(lineHandle, kGLLineKeyJournalNumber, -1);
  GLLineKey lineKey;
  std::memset(&lineKey, 0, sizeof lineKey);
  std::memcpy(lineKey.journalCode, header->journalCode, kJournalCodeSize);
  std::memcpy(lineKey.transNumber, header->transNumber, kTransNumberSize);
  // The lowest possible line number, so the read lands on the entry's first line whatever number
  // it has.
  lineKey.lineNumber = INT16_MIN;
  std::memset(key, 0, sizeof key);
  std::memcpy(key, &lineKey, sizeof lineKey);
  std::vector<TagLedgerDetail> lines;
  TagLedgerDetail line;
  st = NxRead(nx::kOpGetGreaterOrEqual, lineHandle, key, &line, sizeof line);
  while (st == nx::kOk && SameTransaction(line.journalCode, line.transNumber, *header)) {
    lines.push_back(line);
    st = NxRead(nx::kOpGetNext, lineHandle, key, &line, sizeof line);
  }
  // Running out of records is a normal end of the lines. An entry without lines goes on with both
  // sums at zero.
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpGetNext, kGLLineFile, 0);
    return st;
  }

  char journal[kJournalCodeSize + 1] = {};
  std::memcpy(journal, header->journalCode, kJournalCodeSize);
  PkTextNormalize(journal, kPkTrimBoth);
  bool setupJournal = std::strcmp(journal, kJournalSetup) == 0;
  double debits = 0, credits = 0;
  for (const TagLedgerDetail& l : lines) {
    // Comment lines carry no account: they are left out of the sums here and out of the batch
    // below.
    if (l.account[0] == kGLCommentLead) continue;
    if (!setupJournal && AcctIsDifference(l.account)) {
      AfterTransaction([] { MsgShow(kMsgGLDifferenceOutsideSU, kMsgOwnHelp); });
      return kGLDifferenceOutsideSU;
    }
    (l.side == kGLSideDebit ? debits : credits) += l.amount;
  }
  if (PkCompare(debits, credits) != 0) {
    // A caller's transaction may be open around the posting: shown once it has ended.
    AfterTransaction([] { MsgShow(kMsgGLUnbalanced, kMsgOwnHelp); });
    return kGLUnbalanced;
  }

  WorkingBox box;
  AcctPostBatch batch(accountHandle);
  for (const TagLedgerDetail& l : lines) {
    if (l.account[0] == kGLCommentLead) continue;
    char account[kAccountNumberSize];
    std::memcpy(account, l.account, sizeof account);
    account[kAccountNumberSize - 1] = 0;
    int rs = batch.Add(account, l.side, nextYear != 0, periodIndex, l.amount);
    if (rs != 0) return rs;
  }

  // The stored header keeps its date, flags and keys: a caller may hand in
  // no more than the journal code and number.
  TagGLHeader posted = stored;
  posted.total = debits;
  posted.postedFlag = kGLPosted;
  // An entry that sums to zero is still marked posted, but its reference is replaced by the
  // deleted mark.
  if (PkIsZero(debits)) {
    std::memset(posted.reference, 0, sizeof posted.reference);
    std::strcpy(posted.reference, kGLDeletedReference);
  }

  LedgerTxn txn;
  // rs keeps the first failure and makes each later step fall through to the abort, so accounts
  // and header change together or not at all.
  int rs = txn.Begin();
  if (rs == 0) rs = batch.Write();
  if (rs == 0) {
    // The header read above is still the handle's current record.
    st = NxWrite(nx::kOpUpdate, headerHandle, nullptr, &posted, sizeof posted);
    if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kGLHeaderFile, 0);
    rs = st;
  }
  if (rs == 0) rs = txn.Commit();
  if (rs == 0) {
    *header = posted;
    return 0;
  }
  txn.Abort();
  return rs;
}
