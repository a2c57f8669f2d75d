/*
 * Reads ledger accounts, tests them, posts amounts to them and up their parent chains, and checks
 * or adjusts what depends on an account before it goes. Numbers are blank-padded to 10 characters
 * before they serve as a key. Each account names its parent and level '1' ends the climb, so the
 * walks carry a limit in case the parents form a loop. A posting batch works in two phases: it
 * locks an account with its parents and queues the amount on each, then writes them inside a
 * transaction. Lookups share the caller's handle, so several save its position and put it back.
 */
#include "posting/ledger/acctutil.h"

#include <cstring>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/bipocode_record.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "records/acctnumber.h"

namespace {

constexpr int kKeyBufferSize = 256;
// The number without its closing NUL: 10 characters, the length that is compared and used as the
// batch's index key.
constexpr int kNumberChars = kAccountNumberSize - 1;
// Levels run from '1' to '9'; a walk longer than this has met a loop.
constexpr int kMaxChainDepth = 32;

void Report(int status, int operation, int file = kAcctFile) { MsgDbError(status, 1, operation, file, 0); }

// The number as a key: blank-padded to 10 characters.
void PadNumber(char* out, const char* number) { AcctNumberPut(out, number ? number : ""); }

// Only null and the empty string count as blank here; a text of spaces does not.
bool Blank(const char* text) { return text == nullptr || *text == 0; }

// Two account texts of at most 10 characters, compared padded.
bool SameNumber(const char* a, const char* b) {
  // Padding both sides makes "1000" equal to "1000" followed by six blanks, so a typed number
  // matches a stored one. A null becomes an all-blank number and therefore equals an empty one.
  char pa[kAccountNumberSize], pb[kAccountNumberSize];
  PadNumber(pa, a);
  PadNumber(pb, b);
  return std::memcmp(pa, pb, kNumberChars) == 0;
}

// The text of a fixed-width field, NUL-terminated within the width.
bool SameField(const char* a, const char* b, size_t width) { return std::strncmp(a, b, width) == 0; }

// Indexed by account type minus 1, so the order must follow the type codes: type 4 gives index 3,
// "Revenue".
constexpr const char* kTypeNames[] = {"Asset", "Liability", "Capital", "Revenue", "Expense", "Other Cr", "Other Dr"};

}  // namespace

// ---- Reading ------------------------------------------------------------------

bool AcctRead(int16_t handle, const char* account, TagAccount* out) {
  // Looks the number up along whatever key path the handle has at the moment. AcctHasSubAccounts
  // relies on this to search by parent, while callers that want the account itself must have the
  // number path set. A missing record returns false without a message; other failures are reported
  // first.
  if (Blank(account) || out == nullptr) return false;
  char key[kKeyBufferSize] = {};
  PadNumber(key, account);
  int16_t status = NxRead(nx::kOpGetEqual, handle, key, out, sizeof(TagAccount));
  if (status == nx::kOk) return true;
  if (status != nx::kKeyNotFound) Report(status, nx::kOpGetEqual);
  return false;
}

// Finds an active account by reading the first one at or after the number and then checking that
// the key still matches. With 1000 absent and 1010 next, the read succeeds on 1010, the keys
// differ, and the result is false with kKeyNotFound. In that case out holds the other account, so
// its content counts only when the function returns true. A blank number or null out returns
// before status is set.
bool AcctReadActive(int16_t handle, const char* account, TagAccount* out, int* status) {
  if (Blank(account) || out == nullptr) return false;
  char key[kKeyBufferSize] = {};
  PadNumber(key, account);
  char wanted[kAccountNumberSize];
  // The read replaces the key with the one it found, so the wanted number needs its own copy for
  // the comparison.
  std::memcpy(wanted, key, sizeof wanted);
  CDbTblActiveAcct reader(handle);
  int st = reader.Read(nx::kOpGetGreaterOrEqual, key, out, sizeof(TagAccount));
  if (st == nx::kOk) {
    bool same = std::strncmp(key, wanted, kAccountNumberSize) == 0;
    if (status) *status = same ? nx::kOk : nx::kKeyNotFound;
    return same;
  }
  if (status) *status = st;
  // Running off the end of the file is just another way of not finding the number, so it gives no
  // message.
  if (st != nx::kKeyNotFound && st != nx::kEndOfFile) Report(st, nx::kOpGetGreaterOrEqual);
  return false;
}

// Searches by the parent key: a record found under this number is a child of the account. One hit
// is enough, so no children are counted. With activeOnly, inactive children do not count.
bool AcctHasSubAccounts(int16_t handle, const char* account, bool activeOnly) {
  uint32_t position = 0;
  bool result;
  {
    LookScope look(handle, false);
    NxSetDefaults(handle, kAcctKeyParent, -1);
    int16_t ps = NxPosition(nx::kOpGetPosition, handle, &position);
    // Zero stands for no position to return to, and the restore below is then skipped.
    if (ps != nx::kOk) position = 0;
    TagAccount scratch;
    result = activeOnly ? AcctReadActive(handle, account, &scratch) : AcctRead(handle, account, &scratch);
  }
  // Done after the block has closed, so that the destructor of look has already run when the
  // position is put back.
  if (position != 0) NxPosition(nx::kOpRestorePosition, handle, &position);
  return result;
}

// Climbs from the account through its parents and compares each parent number with the ancestor.
// For 1110 under 1100 under 1000, asking about 1000 compares 1100, reads that account, then
// matches 1000. The account is not tested against itself. A missing account, a missing parent or
// the depth limit ends the climb with false.
bool AcctIsUnder(int16_t handle, const char* account, const char* ancestor) {
  if (Blank(account) || Blank(ancestor)) return false;
  uint32_t position = 0;
  bool found = false;
  {
    LookScope look(handle, false);
    NxSetDefaults(handle, kAcctKeyNumber, -1);
    if (NxPosition(nx::kOpGetPosition, handle, &position) != nx::kOk) position = 0;
    TagAccount rec;
    bool ok = AcctRead(handle, account, &rec);
    for (int depth = 0; ok && depth < kMaxChainDepth; ++depth) {
      // The parent number of a level '1' account is ignored, whatever the field holds.
      if (rec.level != '1' && SameNumber(rec.parentNumber, ancestor)) {
        found = true;
        break;
      }
      if (rec.level == '1') break;
      char parent[kAccountNumberSize];
      std::memcpy(parent, rec.parentNumber, sizeof parent);
      // The fixed-width field may lack a NUL, so one is forced before it is used as text.
      parent[kNumberChars] = 0;
      ok = AcctRead(handle, parent, &rec);
    }
  }
  if (position != 0) NxPosition(nx::kOpRestorePosition, handle, &position);
  return found;
}

// ---- Tests on one record --------------------------------------------------------

int AcctHasAmounts(const TagAccount* account) {
  if (!PkIsZero(account->balance)) return 1;
  for (double amount : account->periodAmounts)
    if (!PkIsZero(amount)) return 2;
  return 0;
}

bool AcctHasHistory(const TagAccount* account) {
  for (int i = 0; i < kAccountHistorySlots; ++i)
    if (!PkIsZero(account->historyAmounts1[i]) || !PkIsZero(account->historyAmounts2[i])) return true;
  return false;
}

// Writes at most "Liability" and its NUL, so out needs 10 bytes. An unknown type leaves an empty
// text and returns false.
bool AcctTypeName(char* out, uint8_t type) {
  if (type < kAcctTypeAsset || type > kAcctTypeOtherDr) {
    out[0] = 0;
    return false;
  }
  std::strcpy(out, kTypeNames[type - 1]);
  return true;
}

bool AcctIsDifference(const char* account) {
  if (account == nullptr) return false;
  char work[16] = {};
  // Copies at most 15 characters into 16 zeroed bytes, so the text stays terminated. The blanks of
  // a padded number are then trimmed away, because the comparison is with the unpadded constant.
  std::strncpy(work, account, 15);
  PkTextNormalize(work, kPkTrimBoth);
  return std::strcmp(work, kAcctDifferenceNumber) == 0;
}

int AcctInitRecord(TagAccount* account) {
  std::memset(account, 0, sizeof *account);
  account->accountClass = kAcctClassGroup;
  account->accountType = kAcctTypeAsset;
  account->bankFlag = 'N';
  account->nextCheckNumber = 1;
  account->nextTransNumber = 1;
  account->activeFlag = kAcctActive;
  return 0;
}

// Compares the texts, the type, level, class and bank flag, and the first count entries of
// historyAmounts1. Balance, period amounts and historyAmounts2 are left out, so a difference there
// alone gives false. Text after a NUL within a field is ignored as well.
bool AcctRecordChanged(int count, const TagAccount* a, const TagAccount* b) {
  if (!SameField(a->accountNumber, b->accountNumber, sizeof a->accountNumber) ||
      !SameField(a->parentNumber, b->parentNumber, sizeof a->parentNumber) ||
      !SameField(a->description, b->description, sizeof a->description) ||
      !SameField(a->consolidationNumber, b->consolidationNumber, sizeof a->consolidationNumber))
    return true;
  if (a->accountType != b->accountType || a->level != b->level || a->accountClass != b->accountClass ||
      a->bankFlag != b->bankFlag)
    return true;
  // The count is cut to the array's size; zero or less skips the amounts altogether.
  if (count > kAccountHistorySlots) count = kAccountHistorySlots;
  for (int i = 0; i < count; ++i)
    if (PkCompare(a->historyAmounts1[i], b->historyAmounts1[i]) != 0) return true;
  return false;
}

int AcctTypePeriodTotals(char type, int16_t handle, int periodIndex, int periodsThisYear, double* thisYear,
                         double* nextYear) {
  CDbTblActiveAcct reader(handle);
  // The walk takes a plain callback with a context pointer. The lambda captures nothing and gets
  // the reader back from that pointer, so the walk sees only what the active-account reader lets
  // through.
  AcctTypeReader read = [](void* context, int16_t operation, void* key, TagAccount* record) {
    return static_cast<CDbTblActiveAcct*>(context)->Read(operation, key, record, sizeof *record);
  };
  int st = AcctTypeTotalsWalk(type, handle, periodIndex, periodsThisYear, thisYear, nextYear, read, &reader);
  if (st != nx::kOk) Report(st, nx::kOpGetNext);
  return st;
}

// ---- Posting ---------------------------------------------------------------------

namespace {

// Posting and taking back share this code and differ only in sign, so the two cannot drift apart.
// If a signed amount is -100, posting moves balance and period by -100, and taking back moves both
// by +100. nextYear chooses only the pair of debit and credit totals; the period slot comes from
// periodIndex alone. The index is not checked here, so direct callers must keep it below
// kAccountPeriodSlots; the batch checks it in Post.
void ApplyAmount(TagAccount* account, char side, bool nextYear, int periodIndex, double amount, double sign) {
  AcctSideTotalAdd(side, amount, nextYear ? &account->nextYearDebits : &account->yearDebits,
                   nextYear ? &account->nextYearCredits : &account->yearCredits, sign);
  double signedAmount = AcctSignedAmount(account->accountType, side, amount);
  account->balance += sign * signedAmount;
  account->periodAmounts[periodIndex] += sign * signedAmount;
}

}  // namespace

void AcctApplyAmount(TagAccount* account, char side, bool nextYear, int periodIndex, double amount) {
  ApplyAmount(account, side, nextYear, periodIndex, amount, 1.0);
}

void AcctTakeBackAmount(TagAccount* account, char side, bool nextYear, int periodIndex, double amount) {
  ApplyAmount(account, side, nextYear, periodIndex, amount, -1.0);
}

AcctPostBatch::AcctPostBatch(int16_t handle) : handle_(handle) {}

AcctPostBatch::~AcctPostBatch() { Release(); }

// Unlocks each record through the handle that locked it, then restores the key path that Chain
// replaced. Both are reset afterwards, so the destructor finds nothing left to do after an
// explicit call.
void AcctPostBatch::Release() {
  for (auto [handle, position] : locked_) NxUnlock(nx::kOpUnlockOne, handle, position);
  locked_.clear();
  if (savedKeyPath_ >= 0) NxSetDefaults(handle_, savedKeyPath_, -1);
  savedKeyPath_ = -1;
}

// Locks one account and keeps a copy of it, or returns the index of the copy the batch already
// has. The number must already be padded, since exactly 10 characters form the index key. On
// failure no entry is added, though a refused inactive account still leaves a lock for Release to
// free.
int AcctPostBatch::Lock(const char* number, size_t* index, bool report) {
  // A batch that spans many postings meets the same accounts again and again.
  auto known = index_.find(std::string(number, kNumberChars));
  if (known != index_.end()) {
    *index = known->second;
    return 0;
  }
  char key[kKeyBufferSize] = {};
  std::memcpy(key, number, kAccountNumberSize);
  TagAccount rec;
  // Each new account takes the next spare handle, and the batch's own handle serves once they run
  // out. With two spares, entries 0 and 1 use them and entry 2 onward shares handle_. A spare
  // holds one account only, which lets Write update it without another read.
  const int16_t handle = entries_.size() < spares_.size() ? spares_[entries_.size()] : handle_;
  if (handle != handle_) NxSetDefaults(handle, kAcctKeyNumber, -1);
  CDbTblActiveAcct reader(handle);
  // With waitFirstOnly_ the batch waits only while it holds no lock. Waiting with locks in hand
  // could deadlock two stations that each want the other's account.
  const bool noWait = noWait_ || (waitFirstOnly_ && !locked_.empty());
  int16_t bias = noWait ? nx::kLockMultipleNoWait : nx::kLockMultipleWait;
  int st = reader.Read(int16_t(nx::kOpGetEqual + bias), key, &rec, sizeof rec);
  // Stays 0 when the position cannot be read; Write then looks the account up by its number.
  uint32_t position = 0;
  if (st == nx::kOk || st == kStatusInactiveRecord) {
    // An inactive account was read, and locked, before the filter refused it.
    if (NxPosition(nx::kOpGetPosition, handle, &position) == nx::kOk && position != 0)
      locked_.push_back({handle, position});
  }
  if (st == nx::kKeyNotFound) {
    // The batch is written inside a posting's transaction: shown once it has ended.
    if (report) AfterTransaction([] { MsgShow(kMsgAcctNotFound, kMsgOwnHelp); });
    return st;
  }
  // A busy record is an expected answer when not waiting, so it goes back without a message even
  // if report is set.
  if (noWait && (st == nx::kRecordLocked || st == nx::kFileLocked)) return st;
  if (st != nx::kOk) {
    if (report) Report(st, nx::kOpGetEqual);
    return st;
  }
  Entry e{};
  std::memcpy(e.number, number, kAccountNumberSize);
  // A parent kept shorter than 10 characters is found by its padded form.
  char parent[kAccountNumberSize];
  std::memcpy(parent, rec.parentNumber, sizeof parent);
  parent[kNumberChars] = 0;
  PadNumber(e.parent, parent);
  e.top = rec.level == '1';
  // Anything other than 'N' counts as a bank account, a zero byte included.
  e.bank = rec.bankFlag != 'N';
  e.handle = handle;
  e.position = position;
  e.record = rec;
  entries_.push_back(e);
  *index = entries_.size() - 1;
  index_.emplace(std::string(number, kNumberChars), *index);
  return 0;
}

// Answers from the accounts already locked and reads nothing: 1 for a bank account, 0 for another,
// and -1 when the batch has not met the number.
int AcctPostBatch::BankKnown(const char* number) const {
  char padded[kAccountNumberSize];
  PadNumber(padded, number);
  auto known = index_.find(std::string(padded, kNumberChars));
  if (known == index_.end()) return -1;
  return entries_[known->second].bank ? 1 : 0;
}

int AcctPostBatch::Add(const char* account, char side, bool nextYear, int periodIndex, double amount) {
  return Post(account, side, nextYear, periodIndex, amount, false);
}

int AcctPostBatch::TakeBack(const char* account, char side, bool nextYear, int periodIndex, double amount) {
  return Post(account, side, nextYear, periodIndex, amount, true);
}

// Locks the account and its parents without queuing an amount or showing a message. A failure here
// does not mark the batch as failed, so the caller may go on or try again.
int AcctPostBatch::Walk(const char* account, size_t maxRecords) {
  std::vector<size_t> chain;
  return Chain(account, &chain, maxRecords, false);
}

// Collects the entry indexes from the account up to its level '1' parent, locking each on the way.
// Locks taken before a failure stay with the batch until Release.
int AcctPostBatch::Chain(const char* account, std::vector<size_t>* chain, size_t maxRecords, bool report) {
  // Only the first chain saves the key path. Later ones would save the batch's own setting and
  // Release would restore the wrong one.
  if (savedKeyPath_ < 0) {
    int16_t path = 0;
    if (NxGetDefaults(handle_, &path, nullptr) == nx::kOk) {
      savedKeyPath_ = path;
      NxSetDefaults(handle_, kAcctKeyNumber, -1);
    }
  }
  char number[kAccountNumberSize];
  PadNumber(number, account);
  for (;;) {
    // Tested before the next lock, so a chain of exactly maxRecords accounts passes. With a limit
    // of 3, a three-level account returns at its top, and a fourth level gives
    // kAcctStatusChainLoop.
    if (chain->size() >= maxRecords) {
      if (report) Report(kAcctStatusChainLoop, nx::kOpGetEqual);
      return kAcctStatusChainLoop;
    }
    size_t index = 0;
    int st = Lock(number, &index, report);
    if (st != 0) return st;
    // If A names B and B names A, the third step gets A's index again and stops here, well before
    // the depth limit. Without this the amount would be queued twice on the same account.
    for (size_t seen : *chain) {
      if (seen == index) {
        if (report) Report(kAcctStatusChainLoop, nx::kOpGetEqual);
        return kAcctStatusChainLoop;
      }
    }
    chain->push_back(index);
    if (entries_[index].top) return 0;
    std::memcpy(number, entries_[index].parent, sizeof number);
  }
}

int AcctPostBatch::Post(const char* account, char side, bool nextYear, int periodIndex, double amount,
                        bool takeBack) {
  // The first failure sticks: later Add, TakeBack, Write and Apply calls return it, so a batch
  // lacking one of its postings is never written.
  if (failed_) return failed_;
  if ((side != kAcctSideDebit && side != kAcctSideCredit) || periodIndex < 0 ||
      periodIndex >= kAccountPeriodSlots) {
    Report(kAcctStatusBadArgument, nx::kOpUpdate);
    return failed_ = kAcctStatusBadArgument;
  }
  std::vector<size_t> chain;
  int st = Chain(account, &chain, size_t(kMaxChainDepth), true);
  if (st != 0) return failed_ = st;
  // Queued only once the whole chain is locked, so no account gets an amount that its parents
  // lack. An account with two levels above it adds the same posting to three entries. The records
  // themselves do not change until Write.
  for (size_t index : chain) entries_[index].postings.push_back({side, nextYear, periodIndex, amount, takeBack});
  return 0;
}

// Writes each entry with its queued postings applied. It opens no transaction: a failure midway
// leaves the entries before it written, so the caller must have one open and abort it, as Apply
// does.
int AcctPostBatch::Write() {
  if (failed_) return failed_;
  // The last account locked is still the handle's record: it is written as
  // that read found it. One changed since through another handle of ours
  // gives 80, and is read again.
  uint32_t current = 0;
  if (!entries_.empty() && NxPosition(nx::kOpGetPosition, handle_, &current) != nx::kOk) current = 0;
  // Runs from the last entry to the first, because only the last account read through handle_ can
  // still be its current record. Testing before the decrement also ends the unsigned count
  // correctly and copes with an empty batch.
  for (size_t i = entries_.size(); i-- > 0;) {
    Entry& e = entries_[i];
    TagAccount rec;
    // Works on whatever rec holds when called. After a conflict rec is read afresh, so the
    // postings go onto the new content once and not on top of the first attempt.
    auto postedWrite = [&] {
      for (const Posting& p : e.postings)
        (p.takeBack ? AcctTakeBackAmount : AcctApplyAmount)(&rec, p.side, p.nextYear, p.periodIndex, p.amount);
      return NxWrite(nx::kOpUpdate, e.handle, nullptr, &rec, sizeof rec);
    };
    // Starting as a conflict sends an entry whose handle is no longer on its record straight to
    // the fresh read.
    int16_t st = nx::kConflict;
    // A spare handle is the batch's alone: still on the account it locked.
    uint32_t at = 0;
    const bool onIt = e.handle != handle_ ? NxPosition(nx::kOpGetPosition, e.handle, &at) == nx::kOk
                                          : current != 0;
    if (onIt && e.position == (e.handle != handle_ ? at : current)) {
      rec = e.record;
      st = postedWrite();
    }
    // The first entry on the shared handle uses up its position; reads and writes for later ones
    // move it, so they must read again.
    if (e.handle == handle_) current = 0;
    if (st == nx::kConflict) {
      // Our lock keeps the account where the locked read found it: read
      // there, not through the key.
      char key[kKeyBufferSize] = {};
      int16_t op = nx::kOpGetDirect;
      st = nx::kKeyNotFound;
      if (e.position != 0) {
        std::memcpy(key, &e.position, sizeof e.position);
        st = NxRead(op, e.handle, key, &rec, sizeof rec);
        // A position alone does not prove which account is there. If the number differs, the
        // record is treated as not found and looked up by key.
        if (st == nx::kOk && std::memcmp(rec.accountNumber, e.number, kAccountNumberSize) != 0) st = nx::kKeyNotFound;
      }
      if (st != nx::kOk) {
        op = nx::kOpGetEqual;
        std::memset(key, 0, sizeof key);
        std::memcpy(key, e.number, kAccountNumberSize);
        if (e.handle != handle_) NxSetDefaults(e.handle, kAcctKeyNumber, -1);
        st = NxRead(op, e.handle, key, &rec, sizeof rec);
      }
      if (st != nx::kOk) {
        Report(st, op);
        return st;
      }
      st = postedWrite();
    }
    if (st != nx::kOk) {
      Report(st, nx::kOpUpdate);
      return st;
    }
  }
  return 0;
}

// Runs Write inside a transaction of its own, so all accounts of the batch change or none do.
// Callers that already have a transaction open call Write instead.
int AcctPostBatch::Apply() {
  if (failed_) return failed_;
  LedgerTxn txn;
  int st = txn.Begin();
  if (st == 0) st = Write();
  if (st == 0) return txn.Commit();
  txn.Abort();
  return st;
}

// A batch of one posting. Its destructor frees the locks and restores the key path on both
// returns.
int AcctPostAmount(int16_t handle, const char* account, char side, bool nextYear, int periodIndex,
                   double amount) {
  AcctPostBatch batch(handle);
  int st = batch.Add(account, side, nextYear, periodIndex, amount);
  if (st != 0) return st;
  return batch.Apply();
}

// ---- The difference account ---------------------------------------------------------

bool AcctDifferenceGet(int16_t handle, int lockBias, TagAccount* out) {
  TagAccount scratch;
  TagAccount* rec = out ? out : &scratch;
  uint32_t position = 0;
  bool keep = false;
  if (out == nullptr) keep = NxPosition(nx::kOpGetPosition, handle, &position) == nx::kOk && position != 0;
  bool result = false;
  {
    LookScope look(handle, false);
    NxSetDefaults(handle, kAcctKeyNumber, -1);
    char key[kKeyBufferSize] = {};
    PadNumber(key, kAcctDifferenceNumber);
    int16_t op = static_cast<int16_t>(nx::kOpGetEqual + lockBias);
    int16_t st = NxRead(op, handle, key, rec, sizeof *rec);
    if (st == nx::kKeyNotFound) {
      std::memset(rec, 0, sizeof *rec);
      PadNumber(rec->accountNumber, kAcctDifferenceNumber);
      std::strcpy(rec->description, "Difference");
      // Created at the top level, so climbing from it needs no parent.
      rec->level = '1';
      rec->accountType = kAcctTypeOtherDr;
      AcctTypeName(rec->typeName, kAcctTypeOtherDr);
      rec->accountClass = kAcctClassDetail;
      rec->bankFlag = 'N';
      st = NxWrite(nx::kOpInsert, handle, nullptr, rec, sizeof *rec);
      if (st != nx::kOk && st != nx::kDuplicateKey) {
        // Another station may have made it meanwhile: then it is read below.
        Report(st, nx::kOpInsert);
      } else {
        PadNumber(key, kAcctDifferenceNumber);
        // Read again with the caller's lock, since the insert takes none. This also picks up the
        // record another station wrote when the insert met a duplicate.
        st = NxRead(op, handle, key, rec, sizeof *rec);
        if (st == nx::kOk)
          result = true;
        else
          Report(st, nx::kOpGetEqual);
      }
    } else if (st == nx::kOk) {
      result = true;
    } else if (st == nx::kRecordLocked || st == nx::kFileLocked) {
      Report(nx::kTransactionActive, nx::kOpGetEqual);
    } else {
      Report(st, nx::kOpGetEqual);
    }
  }
  if (result && keep) NxPosition(nx::kOpRestorePosition, handle, &position);
  return result;
}

// ---- Set-up use ------------------------------------------------------------------

namespace {

// An account field of a record, when it names the account.
bool FieldNamesAccount(const char (&field)[kAccountNumberSize], const char* account) {
  char text[kAccountNumberSize];
  std::memcpy(text, field, sizeof text);
  text[kNumberChars] = 0;
  return !PkTextIsBlank(text) && SameNumber(text, account);
}

bool TaxCodeUsesAccount(const char* account, const TagTax& tax) {
  for (const TaxDistEntry& entry : tax.billing)
    if (FieldNamesAccount(entry.account, account)) return true;
  return FieldNamesAccount(tax.purchase.account, account);
}

// True when the code file names the account (message shown) or cannot be read.
bool CodeFileUsesAccount(const char* account, int fileNumber, int message, bool show) {
  FileHandle file;
  if (file.Open(fileNumber, nx::kModeNormal, OpenReport::kAll)) return true;
  BiPoCodeRec rec;
  char key[kKeyBufferSize] = {};
  int16_t st = NxRead(nx::kOpGetFirst, file.get(), key, &rec, sizeof rec);
  while (st == nx::kOk) {
    if (FieldNamesAccount(rec.account, account)) {
      if (show) MsgShow(message, kMsgOwnHelp);
      break;
    }
    st = NxRead(nx::kOpGetNext, file.get(), key, &rec, sizeof rec);
  }
  file.Close();
  // The loop leaves kOk only by its break, so this status means a match. The normal end of the
  // file means the code file does not use the account.
  if (st == nx::kOk) return true;
  if (st == nx::kEndOfFile) return false;
  MsgDbError(st, 1, nx::kOpGetNext, fileNumber, 0);
  return true;
}

bool InterfaceRead(InterfacePref* iface) { return PrefRead(0, iface) == 0; }

}  // namespace

// Looks through the interface accounts, the tax codes, the billing codes and the purchase codes in
// turn and stops at the first use, so at most one usage message appears. Interface settings that
// cannot be read, or a file that cannot be opened, also give true, so a caller must not take true
// as proof of use.
bool AcctUsedInSetup(const char* account, bool show) {
  InterfacePref iface;
  if (!InterfaceRead(&iface)) return true;
  for (const auto& slot : iface.accounts) {
    if (FieldNamesAccount(slot, account)) {
      if (show) MsgShow(kMsgAcctInterface, kMsgOwnHelp);
      return true;
    }
  }

  FileHandle taxes;
  if (taxes.Open(kTaxFile, nx::kModeNormal, OpenReport::kAll)) return true;
  TagTax tax;
  char key[kKeyBufferSize] = {};
  bool used = false;
  int16_t st = NxRead(nx::kOpGetFirst, taxes.get(), key, &tax, sizeof tax);
  while (st == nx::kOk && !used) {
    used = TaxCodeUsesAccount(account, tax);
    if (!used) st = NxRead(nx::kOpGetNext, taxes.get(), key, &tax, sizeof tax);
  }
  taxes.Close();
  if (used) {
    if (show) MsgShow(kMsgAcctTaxCode, kMsgOwnHelp);
    return true;
  }
  if (CodeFileUsesAccount(account, kBillingCodeFile, kMsgAcctBillingCode, show)) return true;
  return CodeFileUsesAccount(account, kPurchaseCodeFile, kMsgAcctPurchaseCode, show);
}

// Checks only the receivables, payables and inventory slots, while AcctUsedInSetup goes through
// the whole list. Unreadable settings give true here too.
bool AcctIsInterfaceAcct(const char* account) {
  InterfacePref iface;
  if (!InterfaceRead(&iface)) return true;
  for (int slot : {kIfaceReceivables, kIfacePayables, kIfaceInventory}) {
    char text[kAccountNumberSize];
    std::memcpy(text, iface.accounts[slot], sizeof text);
    text[kNumberChars] = 0;
    if (!PkTextIsBlank(text) && SameNumber(text, account)) return true;
  }
  return false;
}

// ---- Deleting an account ---------------------------------------------------------------

bool AcctLockParents(int16_t handle, const char* account) {
  if (Blank(account)) return false;
  LookScope look(handle, false);
  NxSetDefaults(handle, kAcctKeyNumber, -1);
  char key[kKeyBufferSize] = {};
  PadNumber(key, account);
  TagAccount rec;
  for (int depth = 0; depth < kMaxChainDepth; ++depth) {
    int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, handle, key, &rec, sizeof rec);
    if (st != nx::kOk) {
      Report(st, nx::kOpGetEqual);
      return false;
    }
    if (rec.level == '1') return true;
    char parent[kAccountNumberSize];
    std::memcpy(parent, rec.parentNumber, sizeof parent);
    parent[kNumberChars] = 0;
    std::memset(key, 0, sizeof key);
    PadNumber(key, parent);
  }
  Report(kAcctStatusChainLoop, nx::kOpGetEqual);
  return false;
}

// Takes the deleted account's historyAmounts2 out of each account above it. If slot 0 held 50, a
// parent with 200 drops to 150 and its own parent with 500 to 450. The climb begins at the parent
// number, so the deleted account itself is neither read nor changed, and it must have a parent.
int AcctParentsSubtract(int16_t handle, const TagAccount* deleted) {
  LookScope look(handle, false);
  NxSetDefaults(handle, kAcctKeyNumber, -1);
  LedgerTxn txn;
  int st = txn.Begin();
  if (st != 0) return st;
  char number[kAccountNumberSize];
  std::memcpy(number, deleted->parentNumber, sizeof number);
  number[kNumberChars] = 0;
  for (int depth = 0; depth < kMaxChainDepth; ++depth) {
    char key[kKeyBufferSize] = {};
    PadNumber(key, number);
    TagAccount rec;
    int16_t rs = NxRead(nx::kOpGetEqual, handle, key, &rec, sizeof rec);
    if (rs != nx::kOk) {
      Report(rs, nx::kOpGetEqual);
      return rs;  // the transaction is abandoned: no parent changes
    }
    for (int i = 0; i < kAccountHistorySlots; ++i)
      if (!PkIsZero(deleted->historyAmounts2[i])) rec.historyAmounts2[i] -= deleted->historyAmounts2[i];
    rs = NxWrite(nx::kOpUpdate, handle, nullptr, &rec, sizeof rec);
    if (rs != nx::kOk) {
      Report(rs, nx::kOpUpdate);
      return rs;
    }
    // Tested after the update, so the top account is reduced as well. This is the only commit: a
    // chain that breaks off or loops changes nothing.
    if (rec.level == '1') return txn.Commit();
    std::memcpy(number, rec.parentNumber, sizeof number);
    number[kNumberChars] = 0;
  }
  Report(kAcctStatusChainLoop, nx::kOpGetEqual);
  return kAcctStatusChainLoop;
}

// ---- CBaseGLAcct -----------------------------------------------------------------------

namespace ns_BaseGLAcct {

CBaseGLAcct::CBaseGLAcct() : openStatus_(0), account_{} {}

CBaseGLAcct::~CBaseGLAcct() = default;

// Calling it again while the file is open succeeds without opening anything. After a failure
// openStatus_ keeps the code.
bool CBaseGLAcct::OpenTables() {
  openStatus_ = 0;
  if (files_.IsOpen()) return true;
  openStatus_ = static_cast<int16_t>(files_.Open({kAcctFile}));
  return openStatus_ == 0;
}

void CBaseGLAcct::CloseTables() { files_.Close(); }

// Index 0 is the account file, the only one OpenTables opens; call that first.
int16_t CBaseGLAcct::AcctHdl() const { return files_[0]; }

// Points into the object itself, so it is valid only as long as the object lives, and its content
// changes when IsMemo is given an account.
TagAccount* CBaseGLAcct::GetAcctPtr() { return &account_; }

bool CBaseGLAcct::IsMemo() const {
  return account_.accountType == kAcctTypeOtherCr || account_.accountType == kAcctTypeOtherDr;
}

// Not a pure test: the account is copied over the held record, replacing whatever was there.
bool CBaseGLAcct::IsMemo(const TagAccount& account) {
  account_ = account;
  return IsMemo();
}

}  // namespace ns_BaseGLAcct
