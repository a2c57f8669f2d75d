#include "posting/ledger/glpost.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/msgscreens.h"
#include "core/serverfailure.h"
#include "core/prefread.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/register/checkreg.h"
#include "posting/ledger/journal.h"
#include "posting/runs/tran_remove.h"
#include "posting/trankind.h"
#include "records/account_record.h"
#include "records/assembly_record.h"
#include "records/cash_record.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "records/recpay_record.h"
#include "records/systempref_record.h"

namespace {

constexpr int kKeyBufferSize = 255;
constexpr int kMsgInterfaceMissing = 1429;
constexpr int kFieldTableInterface = 309;
constexpr int kFieldTableAcctMissing = 257;
constexpr int kFieldTableUnbalanced = 258;
constexpr int kFieldTableDifference = 259;
constexpr char kJournalInventoryAdjust[] = "IA";

// The summary block's copy of a purchase document's pay account.
constexpr int kSummaryAccountText = 776;

void Clear(PostResult* r) { std::memset(r, 0, sizeof *r); }

// A key of fixed width from a record: its bytes as they stand.
void KeyBytes(PostResult* r, const void* key, size_t size) {
  std::memset(r->keyText, 0, sizeof r->keyText);
  std::memcpy(r->keyText, key, std::min(size, sizeof r->keyText - 1));
}

// A caller's text (an account or journal code): a code shorter than its
// field ends at its NUL, and nothing past that is read.
void KeyText(PostResult* r, const char* text, size_t most) {
  KeyBytes(r, text, strnlen(text, most));
}

bool FlagSet(char c) { return c == 'Y' || c == 'y' || c == 1; }
bool Unposted(char c) { return c == 'N' || c == 'n' || c == 0; }

bool IsDeletedText(const char* field) { return std::strncmp(field, kGLDeletedReference, 7) == 0; }

bool SameTransaction(const TagLedgerDetail& l, const TagGLHeader& h) {
  return std::memcmp(l.journalCode, h.journalCode, kGLTranKeySize) == 0;
}

// Key 0 of the lines positioned before the transaction's first line.
void LineKey(char* key, const TagGLHeader& h) {
  std::memset(key, 0, kKeyBufferSize);
  GLLineKey k{};
  std::memcpy(k.journalCode, h.journalCode, kGLTranKeySize);
  k.lineNumber = INT16_MIN;
  std::memcpy(key, &k, sizeof k);
}

void HeaderKey(char* key, const TagGLHeader& h) {
  std::memset(key, 0, kKeyBufferSize);
  std::memcpy(key, h.journalCode, kGLTranKeySize);
}

std::string Field(const char* text, size_t width) {
  char out[64] = {};
  PkTextFromField(out, text, static_cast<int>(std::min(width, sizeof out - 1)));
  return out;
}

bool JournalIs(const char* code, const char* name) {
  char work[kJournalCodeSize + 1] = {};
  std::memcpy(work, code, kJournalCodeSize);
  PkTextNormalize(work, kPkTrimBoth);
  return std::strcmp(work, name) == 0;
}

// A handle's key path given back on every way out.
class PathKeeper {
 public:
  PathKeeper(int16_t handle, int16_t path) : handle_(handle) {
    if (NxGetDefaults(handle, &saved_, nullptr) != nx::kOk) saved_ = -1;
    NxSetDefaults(handle, path, -1);
  }
  ~PathKeeper() {
    if (saved_ >= 0) NxSetDefaults(handle_, saved_, -1);
  }

 private:
  int16_t handle_;
  int16_t saved_ = -1;
};

class WorkingBox {
 public:
  WorkingBox() : handle_(PkWorkingOpen(kPostingBoxName)) {}
  ~WorkingBox() {
    if (handle_ > 0) PkWorkingClose(handle_);
  }

 private:
  int handle_;
};

// Reads the lines of one transaction (key path 0); the final status (0, or
// the failure of a read other than the end).
int ReadLines(int16_t handle, const TagGLHeader& h, std::vector<TagLedgerDetail>* lines, PostResult* r) {
  PathKeeper path(handle, kGLLineKeyJournalNumber);
  char key[kKeyBufferSize];
  LineKey(key, h);
  TagLedgerDetail line{};
  r->fileId = kGLLineFile;
  r->operation = nx::kOpGetGreaterOrEqual;
  int st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &line, sizeof line);
  while (st == nx::kOk && SameTransaction(line, h)) {
    lines->push_back(line);
    r->operation = nx::kOpGetNext;
    st = NxRead(nx::kOpGetNext, handle, key, &line, sizeof line);
  }
  if (st == nx::kOk || st == nx::kKeyNotFound || st == nx::kEndOfFile) st = 0;
  r->status = st;
  return st;
}

// The walk shared by the ledger and cash forms.
int Walk(char mode, int16_t op, int16_t handle, int32_t file, void* key, void* record, const PeriodInfo* period,
         PostResult* r, bool cash, int box) {
  Clear(r);
  r->fileId = file;
  r->operation = op;
  int32_t deleted = 0, date = 0;
  if (PostHeaderFields(&deleted, &date, file, record) == nullptr || (cash && file != kCashHeaderFile)) {
    r->status = kPostStatusBadFile;
    return r->status;
  }
  int32_t length = kDataFiles[file].recordLength;
  if (op == nx::kOpGetGreaterOrEqual) std::memcpy(key, &period->start, sizeof period->start);
  bool purge = FlagSet(mode);
  int st = NxRead(op, handle, key, record, length);
  int32_t count = 0;
  while (st == nx::kOk) {
    if (cash && box > 0) PkCountStep(box, ++count);
    char* posted = PostHeaderFields(&deleted, &date, file, record);
    if (date < period->start || date > period->end) {
      st = nx::kEndOfFile;
      break;
    }
    bool unposted = Unposted(*posted);
    if (cash && deleted && unposted) {
      const auto* h = static_cast<const TagCashHeader*>(record);
      // A manual check stays to be posted: the check was written.
      if (h->kind == 'P' && h->checkMode == 'M') break;
    }
    if (!deleted && unposted) break;
    if (deleted) {
      if (purge) {
        r->operation = nx::kOpDelete;
        st = NxWrite(nx::kOpDelete, handle, nullptr, record, length);
      } else {
        *posted = kGLPosted;
        r->operation = nx::kOpUpdate;
        st = NxWrite(nx::kOpUpdate, handle, nullptr, record, length);
      }
    }
    if (st == nx::kOk) {
      r->operation = nx::kOpGetNext;
      st = NxRead(nx::kOpGetNext, handle, key, record, length);
    }
  }
  r->status = st;
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) {
    // A run walking inside its transaction shows it once that has ended.
    const int op = r->operation;
    AfterTransaction([=] { MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy, st, op, file, nullptr); });
    r->reportState = kPostReportShown;
  }
  return st;
}

// Tries of a posting whose checks found a problem that then went.
constexpr int kContendedTries = 25;
// How long a posting that meets another station's change or lock keeps
// trying: that station's commit may take a while on a busy machine, and a
// user would rather wait than see the posting refused.
constexpr auto kContendedWait = std::chrono::seconds(20);
// A failure that another try would not mend.
constexpr int kNotPostable = -1;


// Accounts found whole (active, with every parent) while the run held the
// write lock: no other station can change them until its transaction ends.
using CheckedAccounts = std::set<std::string>;

// What the transactions of one posting run share.
struct PostRun {
  const PeriodsPref* periods = nullptr;  // null: read for each transaction
  // The caller's open ZORGNRL, read for what is not in periods; 0: each
  // reader opens its own.
  int16_t preferences = 0;
  bool settingsLoaded = false;  // the cache was reloaded from it in this transaction
  // The run's transaction holds the write lock that other stations wait
  // for: a posting waits for no lock (no posting shows a screen inside its
  // transaction at all).
  bool quiet = false;
  CheckedAccounts* checked = nullptr;  // used while quiet
  // Null: each posting locks, writes and releases its own accounts. Else
  // they gather here, each account locked once and written once, when the
  // run's transaction is about to end.
  AcctPostBatch* accounts = nullptr;
  // The single form's accounts as the checks locked and read them: the
  // posting adds to these and writes them itself.
  AcctPostBatch* walked = nullptr;
  // The caller's open ZORCHCK; 0: the register update opens it.
  int16_t registerFile = 0;
  // Where the caller's transaction inserted the header (0: it did not): no
  // other station can see or hold it, so it is not read and locked again.
  uint32_t headerInsertedAt = 0;
  // The caller's spare handles on the accounts file, for the single form's
  // chains.
  const int16_t* accountSpares = nullptr;
  int32_t spareCount = 0;
  // The transaction's lines as the checks just read them in the same
  // record-manager transaction; null: the posting reads them.
  const std::vector<TagLedgerDetail>* lines = nullptr;
  // Every line of the transaction as the caller's transaction inserted them,
  // in key order, with their positions; null: the checks read them.
  const std::vector<TagLedgerDetail>* written = nullptr;
  const std::vector<uint32_t>* writtenAt = nullptr;
  // With written: those lines are not on file yet, and the register keys of
  // their bank lines go here for the caller to insert them with.
  std::vector<int32_t>* registerKeys = nullptr;
  // The posting began its own transaction and tries it again when another
  // station holds one of its accounts: only then may its checks refuse to
  // wait for a lock while they hold others.
  bool retries = false;
};

int ToAccounts(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle, double* debitTotal,
               double* creditTotal, const PeriodInfo* period, TagGLHeader* header, PostResult* result,
               int32_t lockHeader, const PostRun& run);
int CheckLines(int16_t lineHandle, int16_t accountHandle, TagGLHeader* header, PostResult* result, bool quiet,
               CheckedAccounts* checked = nullptr, AcctPostBatch* walk = nullptr,
               std::vector<TagLedgerDetail>* read = nullptr, std::vector<uint32_t>* positions = nullptr,
               const std::vector<TagLedgerDetail>* given = nullptr, const std::vector<uint32_t>* givenAt = nullptr);

// A posting whose checks found a problem: nothing of it was written. Its
// checks' screens are shown once the transaction has ended.
constexpr int kShowsChecks = -2;

// The checks of a posting with their screens, outside any transaction: true
// when they found nothing (the posting is tried again).
bool ChecksPass(int16_t lh, int16_t ah, TagGLHeader header) {
  PostResult r{};
  return CheckLines(lh, ah, &header, &r, false) == kPostReportNone;
}

// The posting of one transaction and its reversing entry, inside the
// caller's record-manager transaction: 0 when all of it was written.
int PostWhole(int16_t hh, int16_t lh, int16_t ah, int16_t jh, TagGLHeader* header, int depth, const PostRun& run) {
  if (!Unposted(header->postedFlag)) return 0;
  PostResult r{};
  // Without a run's accounts the checks lock and read each chain once for
  // the posting, which then reads none of them again before its write.
  AcctPostBatch walked(ah);
  walked.LockWaitFirstOnly(run.retries);
  if (run.accountSpares && run.spareCount > 0) walked.SpareHandles(run.accountSpares, size_t(run.spareCount));
  PostRun own = run;
  if (!run.accounts) own.walked = &walked;
  // A reversing entry's lines are the transaction's own, checked already.
  std::vector<TagLedgerDetail> lines;
  std::vector<uint32_t> positions;
  // A reversing entry's header is not the caller's: its lines are read.
  const bool unwritten = depth == 0 && run.written && run.registerKeys;
  // A reversing entry is made from the lines on file; the register update
  // needs the chains walked here.
  if (unwritten && (GLReverses(*header) || run.accounts)) return kNotPostable;
  const bool given = depth == 0 && run.written &&
                     (unwritten || (run.writtenAt && run.written->size() == run.writtenAt->size()));
  if (CheckLines(lh, ah, header, &r, true, run.quiet ? run.checked : nullptr, own.walked, &lines,
                 unwritten ? nullptr : &positions, given ? run.written : nullptr,
                 given && !unwritten ? run.writtenAt : nullptr) != kPostReportNone) {
    // Another station holds an account of the chains: nothing was written,
    // and the posting is tried again once our locks are let go.
    if (r.fileId == kAcctFile && nx::IsContended(r.status)) return r.status;
    return depth == 0 ? kShowsChecks : kNotPostable;
  }
  PeriodInfo period{};
  int ps = 0;
  if (run.periods) {
    ps = PeriodInfoOf(0, header->transDate, run.periods, &period);
  } else if (run.preferences > 0) {
    PeriodsPref periods;
    ps = PrefRead(run.preferences, &periods);
    if (ps == 0) ps = PeriodInfoOf(0, header->transDate, &periods, &period);
  } else {
    ps = PeriodInfoGet(0, header->transDate, &period);
  }
  if (ps != 0) return kNotPostable;
  double debits = 0, credits = 0;
  own.lines = &lines;
  if (ToAccounts(hh, lh, ah, &debits, &credits, &period, header, &r, 1, own) != 0) return r.status;
  own.lines = nullptr;
  // Unlocked before a reversing entry, as an account batch of its own would be.
  walked.Release();
  // A reversing entry never asks for another one; depth guards a header that does.
  bool reversed = GLReverses(*header) && depth == 0;
  if (reversed) {
    TagGLHeader reversing{};
    if (GLReversingHeaderCreate(hh, jh, period.end, &reversing, header, &r) != 0) return r.status ? r.status : kNotPostable;
    if (GLReversingLinesCreate(lh, &reversing, header, &r) != kPostReportNone) return r.status ? r.status : kNotPostable;
    uint32_t position = 0;
    if (NxPosition(nx::kOpGetPosition, hh, &position) != nx::kOk) {
      MsgDbError(r.status, 1, nx::kOpGetPosition, kGLHeaderFile, 0);
      return kNotPostable;
    }
    TagGLHeader stored{};
    int st = GLTranHeaderCheck(hh, reversing.journalCode, reversing.transNumber, &stored, &r);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, kGLHeaderFile, 0);
      return st;
    }
    PostRun inner = run;
    inner.headerInsertedAt = 0;
    if (int st2 = PostWhole(hh, lh, ah, jh, &stored, depth + 1, inner); st2 != 0) return st2;
    char key[kKeyBufferSize] = {};
    std::memcpy(key, &position, sizeof position);
    TagGLHeader back{};
    st = NxRead(nx::kOpGetDirect, hh, key, &back, sizeof back);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetDirect, kGLHeaderFile, 0);
      return st;
    }
  }
  // PostGLToAccounts marked the header posted; after a reversing entry the
  // handle was moved, so the mark is written once more on the header itself.
  if (reversed) {
    TagGLHeader stored{};
    int st = GLTranHeaderCheck(hh, header->journalCode, header->transNumber, &stored, &r);
    if (st == 0) {
      stored.postedFlag = kGLPosted;
      st = NxWrite(nx::kOpUpdate, hh, nullptr, &stored, sizeof stored);
      if (st != 0) MsgDbError(st, 1, nx::kOpUpdate, kGLHeaderFile, 0);
    } else {
      MsgDbError(st, 1, nx::kOpGetEqual, kGLHeaderFile, 0);
    }
    if (st != 0) return st;
  }
  header->postedFlag = kGLPosted;
  // The cache is reloaded before every command; with the register off the
  // updater would write nothing.
  if (!SysPrefIsYes(kSysOptCheckRegisterOnLine)) return 0;
  // The posting's own handles: its lock on the header ended above.
  CBaseCheckReg reg(run.preferences, run.settingsLoaded);
  reg.SourceFilesGiven(hh, lh, ah);
  if (run.registerFile > 0 && run.preferences > 0) reg.RegisterGiven(run.registerFile);
  // The chains walked for this posting (none for a run's batch, nor after a
  // reversing entry) hold the lines' accounts as read under their locks.
  if (unwritten)
    reg.PostingGiven(own.walked, header, &lines, nullptr, run.registerKeys);
  else if (own.walked && !reversed && positions.size() == lines.size())
    reg.PostingGiven(own.walked, header, &lines, &positions);
  return reg.UpdateFromGLTran(*header) ? 0 : kNotPostable;
}

}  // namespace

char* PostHeaderFields(int32_t* deleted, int32_t* date, int32_t file, void* record) {
  const TranKindDesc* k = TranKindByHeaderFile(file);
  // Orders are never posted.
  if (!k || k->kind == TranKind::kOrder) return nullptr;
  std::memcpy(date, k->date.In(record), sizeof *date);
  // A kind whose removal keeps the header says so in its reference; the
  // documents by their deleted mark.
  *deleted = k->reference.Has() ? IsDeletedText(k->reference.In(record)) : FlagSet(k->deleted.Flag(record));
  return k->posted.In(record);
}

int PostGetNextUnposted(char mode, int16_t operation, int16_t handle, int32_t file, void* key, void* record,
                        const PeriodInfo* period, PostResult* result) {
  return Walk(mode, operation, handle, file, key, record, period, result, false, 0);
}

int PostGetNextUnpostedCash(char mode, int16_t operation, int16_t handle, int32_t file, void* key, void* record,
                            const PeriodInfo* period, PostResult* result, int box) {
  return Walk(mode, operation, handle, file, key, record, period, result, true, box);
}

int PostAmountToAccount(int16_t handle, const char* account, char side, char nextYear, int32_t periodIndex,
                        double amount, PostResult* result) {
  Clear(result);
  result->fileId = kAcctFile;
  result->operation = nx::kOpGetEqual;
  KeyText(result, account, kAccountNumberSize - 1);
  AcctPostBatch batch(handle);
  int st = batch.Add(account, side, FlagSet(nextYear), periodIndex, amount);
  if (st == 0) {
    result->operation = nx::kOpUpdate;
    st = batch.Apply();
  }
  result->status = st;
  return st;
}

int PostJournalNextNumber(int16_t handle, char* code, char* number, PostResult* result) {
  Clear(result);
  result->fileId = kJournalFile;
  result->operation = nx::kOpGetEqual;
  KeyText(result, code, kJournalCodeChars);
  // One numbering for every writer: the counter starts again after its limit.
  int st = JournalNextNumber(kJournalReserve, handle, code, number);
  KeyText(result, code, kJournalCodeChars);
  if (st != 0) result->operation = nx::kOpUpdate;
  result->status = st;
  return st;
}

int PostGLHeaderInsert(int16_t handle, TagGLHeader* header, PostResult* result) {
  Clear(result);
  result->fileId = kGLHeaderFile;
  result->operation = nx::kOpInsert;
  KeyBytes(result, header->journalCode, kGLTranKeySize);
  int st = NxWrite(nx::kOpInsert, handle, nullptr, header, sizeof *header);
  result->status = st;
  if (st != 0) return st;
  return GLTranHeaderCheck(handle, header->journalCode, header->transNumber, header, result);
}

int PostGLSummaryLine(int32_t merge, int16_t handle, int32_t* nextDebit, int32_t* nextCredit,
                      TagLedgerDetail* line, PostResult* result) {
  Clear(result);
  result->fileId = kGLLineFile;
  PathKeeper path(handle, 1);
  if (line->amount < 0) {
    line->amount = -line->amount;
    line->side = line->side == kGLSideDebit ? kGLSideCredit : kGLSideDebit;
  }
  char key[kKeyBufferSize] = {};
  std::memcpy(key, line->journalCode, kGLTranKeySize);
  std::memcpy(key + kGLTranKeySize, line->account, sizeof line->account);
  KeyBytes(result, key, kGLTranKeySize + sizeof line->account);
  TagLedgerDetail stored{};
  int st = nx::kKeyNotFound;
  if (merge) st = NxRead(nx::kOpGetEqual, handle, key, &stored, sizeof stored);
  if (st == nx::kOk) {
    result->operation = nx::kOpUpdate;
    if (stored.side == line->side) {
      stored.amount += line->amount;
    } else {
      stored.amount -= line->amount;
      if (stored.amount < 0) {
        stored.amount = -stored.amount;
        if (stored.side == kGLSideDebit) {
          stored.side = kGLSideCredit;
          stored.lineNumber = static_cast<int16_t>((*nextCredit)++);
        } else {
          stored.side = kGLSideDebit;
          stored.lineNumber = static_cast<int16_t>((*nextDebit)++);
        }
      }
    }
    st = NxWrite(nx::kOpUpdate, handle, nullptr, &stored, sizeof stored);
  } else if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    result->operation = nx::kOpInsert;
    int32_t* counter = line->side == kGLSideDebit ? nextDebit : nextCredit;
    line->lineNumber = static_cast<int16_t>((*counter)++);
    st = NxWrite(nx::kOpInsert, handle, nullptr, line, sizeof *line);
  } else {
    result->operation = nx::kOpGetEqual;
  }
  result->status = st;
  return st;
}

int PostGLToAccounts(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle, double* debitTotal,
                     double* creditTotal, const PeriodInfo* period, TagGLHeader* header, PostResult* result,
                     int32_t lockHeader) {
  HeldNotices held;
  return ToAccounts(headerHandle, lineHandle, accountHandle, debitTotal, creditTotal, period, header, result,
                    lockHeader, PostRun{});
}

namespace {

int ToAccounts(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle, double* debitTotal,
               double* creditTotal, const PeriodInfo* period, TagGLHeader* header, PostResult* result,
               int32_t lockHeader, const PostRun& run) {
  *debitTotal = 0;
  *creditTotal = 0;
  result->status = 0;
  result->ownError = 0;
  WorkingBox box;
  std::vector<TagLedgerDetail> read;
  int st = 0;
  if (run.lines) {
    result->fileId = kGLLineFile;
  } else {
    st = ReadLines(lineHandle, *header, &read, result);
    if (st != 0) return st;
  }
  const std::vector<TagLedgerDetail>& lines = run.lines ? *run.lines : read;

  // Everything is summed and checked before any account changes.
  bool setupJournal = JournalIs(header->journalCode, kJournalSetup);
  bool anyAmount = false;
  std::vector<const TagLedgerDetail*> postable;
  for (const TagLedgerDetail& l : lines) {
    if (l.account[0] == kGLCommentLead) continue;
    if (!setupJournal && AcctIsDifference(l.account)) {
      result->ownError = kPostErrDifferenceAcct;
      result->status = kPostErrDifferenceAcct;
      return result->status;
    }
    (l.side == kGLSideDebit ? *debitTotal : *creditTotal) += l.amount;
    if (!PkIsZero(l.amount)) anyAmount = true;
    postable.push_back(&l);
  }
  if (PkCompare(*debitTotal, *creditTotal) != 0) {
    result->ownError = kPostErrUnbalanced;
    result->status = kPostErrUnbalanced;
    return result->status;
  }

  // Chains are locked in account order, so two stations never wait on each other in turn.
  std::stable_sort(postable.begin(), postable.end(), [](const TagLedgerDetail* a, const TagLedgerDetail* b) {
    return std::memcmp(a->account, b->account, sizeof a->account) < 0;
  });
  AcctPostBatch own(accountHandle);
  AcctPostBatch& batch = run.accounts ? *run.accounts : run.walked ? *run.walked : own;
  result->fileId = kAcctFile;
  result->operation = nx::kOpGetEqual;
  for (const TagLedgerDetail* l : postable) {
    char account[kAccountNumberSize];
    std::memcpy(account, l->account, sizeof account);
    account[kAccountNumberSize - 1] = 0;
    st = batch.Add(account, l->side, period->nextYear != 0, period->index, l->amount);
    if (st != 0) {
      KeyText(result, account, kAccountNumberSize - 1);
      result->status = st;
      return st;
    }
  }

  TagGLHeader posted = *header;
  posted.total = *debitTotal;
  posted.postedFlag = kGLPosted;
  if (PkIsZero(*debitTotal) && !anyAmount && !JournalIs(header->journalCode, kJournalInventoryAdjust)) {
    posted.deletedFlag = 'Y';
    std::memset(posted.reference, 0, sizeof posted.reference);
    std::strcpy(posted.reference, kGLDeletedReference);
  }

  TxnScope txn(kGLHeaderFile);
  st = txn.Begin();
  if (st != 0) {
    result->status = st;
    return st;
  }
  result->fileId = kGLHeaderFile;
  result->operation = nx::kOpGetEqual;
  uint32_t at = 0;
  const bool inserted = run.headerInsertedAt != 0 &&
                        NxPosition(nx::kOpGetPosition, headerHandle, &at) == nx::kOk && at == run.headerInsertedAt;
  if (!inserted) {
    PathKeeper path(headerHandle, kGLHeaderKeyJournalNumber);
    char key[kKeyBufferSize];
    HeaderKey(key, *header);
    TagGLHeader current{};
    int16_t op = lockHeader ? int16_t(nx::kOpGetEqual + nx::kLockMultipleNoWait) : nx::kOpGetEqual;
    st = NxRead(op, headerHandle, key, &current, sizeof current);
    if (st != 0) {
      if (lockHeader) NxUnlock(nx::kOpUnlockAll, headerHandle, 0);
      // A quiet run tries a station's lock again after its transaction.
      if (!(run.quiet && nx::IsContended(st))) MsgDbError(st, 1, nx::kOpGetEqual, kGLHeaderFile, 0);
      result->status = st;
      return st;
    }
  }
  result->fileId = kAcctFile;
  result->operation = nx::kOpUpdate;
  st = run.accounts ? 0 : batch.Write();
  if (st == 0) {
    bool anyEntry = std::any_of(lines.begin(), lines.end(), [](const TagLedgerDetail& l) { return l.registerKey > 0; });
    if (anyEntry) {
      CBaseCheckReg reg;
      for (const TagLedgerDetail& l : lines) {
        if (l.registerKey <= 0 || reg.Post(l.registerKey, nullptr)) continue;
        // An entry the reconciliation deleted once cleared has nothing left
        // to mark; any other failure leaves the whole posting undone.
        if (reg.GetResult() == nx::kKeyNotFound) continue;
        result->fileId = kCheckRegFile;
        st = reg.GetResult() ? reg.GetResult() : nx::kFileNotOpen;
        break;
      }
    }
    if (st == 0) {
      result->fileId = kGLHeaderFile;
      result->operation = nx::kOpUpdate;
      st = NxWrite(nx::kOpUpdate, headerHandle, nullptr, &posted, sizeof posted);
    }
  }
  if (lockHeader) NxUnlock(nx::kOpUnlockAll, headerHandle, 0);
  if (st == 0) st = txn.Commit();
  result->status = st;
  if (st != 0) return st;
  *header = posted;
  return 0;
}

// Transactions of a run that share one commit, and the longest the run holds
// the write lock that other stations wait for.
constexpr int32_t kRunGroupSize = 64;
constexpr auto kRunGroupTime = std::chrono::milliseconds(40);

}  // namespace

int PostGLTransaction(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle, int16_t journalHandle,
                      TagGLHeader* header) {
  return PostGLTransaction(headerHandle, lineHandle, accountHandle, journalHandle, header, int16_t(0));
}

int PostGLTransaction(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle, int16_t journalHandle,
                      TagGLHeader* header, int16_t preferences, bool settingsLoaded, int16_t registerFile,
                      uint32_t insertedAt, const int16_t* accountSpares, int32_t spareCount,
                      const PeriodsPref* periods, const std::vector<TagLedgerDetail>* written,
                      const std::vector<uint32_t>* writtenAt, std::vector<int32_t>* registerKeys) {
  if (!Unposted(header->postedFlag)) return 1;
  TagGLHeader original = *header;
  const auto started = std::chrono::steady_clock::now();
  int failed = 0;
  for (int attempt = 0;; ++attempt) {
    int st = 0;
    bool own = false;
    {
      // What the posting reports waits until its transaction has ended.
      HeldNotices held;
      // Posting, reversing entry, posted marks and register land together.
      TxnScope txn(kGLHeaderFile);
      st = txn.Begin();
      own = txn.Own();
      PostRun single;
      single.retries = own;
      single.preferences = preferences;
      // Only inside the caller's transaction is its record still current.
      single.periods = own ? nullptr : periods;
      if (!own) {
        single.written = written;
        single.writtenAt = writtenAt;
        single.registerKeys = written ? registerKeys : nullptr;
        if (single.registerKeys) registerKeys->assign(written->size(), 0);
      }
      // Lines not on file can be posted only where the caller inserts them.
      if (st == 0 && registerKeys && (own || !written)) st = kNotPostable;
      single.settingsLoaded = settingsLoaded && preferences > 0;
      single.registerFile = registerFile;
      // Only the caller's transaction keeps the header it inserted.
      single.headerInsertedAt = own ? 0 : insertedAt;
      single.accountSpares = accountSpares;
      single.spareCount = spareCount;
      if (st == 0) st = PostWhole(headerHandle, lineHandle, accountHandle, journalHandle, header, 0, single);
      if (st == 0) st = txn.Commit();
      if (st == 0) return 1;
    }
    failed = st;
    *header = original;
    if (st == kShowsChecks) {
      // The transaction has ended: the checks show what they found, and a
      // posting whose problem went meanwhile is tried again. Inside a
      // caller's transaction they wait for its end.
      if (!own) {
        AfterTransaction([=] { ChecksPass(lineHandle, accountHandle, original); });
      } else if (ChecksPass(lineHandle, accountHandle, original) && attempt < kContendedTries) {
        continue;
      }
      break;
    }
    // Another station changed or held a record between our read and write:
    // nothing of ours was kept, so the whole posting runs again (not inside
    // a caller's transaction, which decides for itself).
    if (!own || !nx::IsContended(st) || std::chrono::steady_clock::now() - started >= kContendedWait) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + attempt, 50)));
  }
  // A server that went away is named with the message, in the same box.
  AfterTransaction([failed] {
    if (!MsgShowServerFailure(kMsgPostGLFailed, kMsgOwnHelp, failed, FilePath(kGLHeaderFile)))
      MsgShow(kMsgPostGLFailed, kMsgOwnHelp);
  });
  return 0;
}

int PostGLTransaction(int16_t headerHandle, int16_t lineHandle, int16_t accountHandle, int16_t journalHandle,
                      TagGLHeader* headers, int32_t count, int32_t* posted) {
  if (headers == nullptr || count <= 0) return 0;
  std::vector<int32_t> results;
  if (posted == nullptr) {
    results.resize(static_cast<size_t>(count));
    posted = results.data();
  }
  std::fill(posted, posted + count, 0);
  auto single = [&](int32_t i) {
    posted[i] = PostGLTransaction(headerHandle, lineHandle, accountHandle, journalHandle, &headers[i]);
  };
  // The periods are read once for each group on a handle kept for the run,
  // so a change made meanwhile counts from the next group on.
  FileHandle gnrl;
  bool gnrlOpen = gnrl.Open(kFileGnrl) == 0;
  // Transactions whose failure was met in a group and not yet dealt with:
  // the groups before them are posted first.
  std::map<int32_t, int> failures;
  // How often the first of a group was checked again after its checks
  // found a problem that then went.
  int rechecks = 0;
  int32_t i = 0;
  while (i < count) {
    auto failure = failures.find(i);
    if (failure != failures.end()) {
      // A station's lock or change is tried again the single way, waiting;
      // any other failure was shown as it happened.
      if (nx::IsContended(failure->second)) {
        single(i);
      } else {
        MsgShow(kMsgPostGLFailed, kMsgOwnHelp);
      }
      failures.erase(failure);
      ++i;
      continue;
    }
    int32_t limit = failures.empty() ? count : failures.begin()->first;
    // What the group reports waits until its transaction has ended.
    HeldNotices held;
    // The group's accounts, unlocked after the commit or the abort.
    AcctPostBatch accounts(accountHandle);
    TxnScope txn(kGLHeaderFile);
    if (txn.Begin() != 0 || !txn.Own()) {
      // Inside the caller's transaction its end decides: one at a time.
      txn.Abort();
      for (; i < limit; ++i) single(i);
      continue;
    }
    PostRun run;
    run.accounts = &accounts;
    CheckedAccounts checked;
    run.checked = &checked;
    PeriodsPref periods;
    if (gnrlOpen && PrefRead(gnrl.get(), &periods, {.report = false}) == 0) run.periods = &periods;
    if (gnrlOpen) run.preferences = gnrl.get();
    const int32_t first = i;
    std::vector<TagGLHeader> originals;
    auto deadline = std::chrono::steady_clock::now() + kRunGroupTime;
    int st = 0;
    for (; i < limit && i - first < kRunGroupSize; ++i) {
      if (i > first && std::chrono::steady_clock::now() >= deadline) break;
      originals.push_back(headers[i]);
      st = PostWhole(headerHandle, lineHandle, accountHandle, journalHandle, &headers[i], 0, run);
      if (st == kShowsChecks) {
        originals.pop_back();
        st = 0;
        break;
      }
      if (st != 0) break;
      posted[i] = 1;
      // Written: the group holds the write lock, so it shows no screen and
      // waits for no station's lock (that station may be waiting to write).
      if (Unposted(originals.back().postedFlag)) {
        run.quiet = true;
        accounts.LockNoWait(true);
      }
    }
    if (i == first && i < limit && st == 0) {
      // The group's first has checks to show: nothing was written, the
      // transaction ends, and the checks show what they found.
      txn.Abort();
      accounts.Release();
      held.Show();
      if (ChecksPass(lineHandle, accountHandle, headers[i]) && ++rechecks <= kContendedTries) continue;
      rechecks = 0;
      MsgShow(kMsgPostGLFailed, kMsgOwnHelp);
      ++i;
      continue;
    }
    bool failedInGroup = st != 0;
    if (!failedInGroup) {
      st = accounts.Write();
      if (st == 0) st = txn.Commit();
      if (st == 0) continue;
    }
    txn.Abort();
    accounts.Release();
    for (size_t k = 0; k < originals.size(); ++k) {
      headers[first + static_cast<int32_t>(k)] = originals[k];
      posted[first + static_cast<int32_t>(k)] = 0;
    }
    if (failedInGroup) {
      // The ones before it went through and go again as a group of their own.
      failures[i] = st;
    } else {
      // The accounts' write or the commit failed (shown): nothing of the
      // group was kept.
      for (int32_t k = first; k < i; ++k) single(k);
      continue;
    }
    i = first;
  }
  return static_cast<int>(std::count(posted, posted + count, 1));
}

int GLTranCheckLines(int16_t lineHandle, int16_t accountHandle, TagGLHeader* header, PostResult* result) {
  return CheckLines(lineHandle, accountHandle, header, result, false);
}

namespace {

// quiet: the first problem ends the check unshown (not kPostReportNone), for
// a run that must not wait on a screen while it holds the write lock.
// walk: the chains are locked and read through it, in the order a posting
// locks them (quiet checks only).
int CheckLines(int16_t lineHandle, int16_t accountHandle, TagGLHeader* header, PostResult* result, bool quiet,
               CheckedAccounts* checked, AcctPostBatch* walk, std::vector<TagLedgerDetail>* read,
               std::vector<uint32_t>* positions, const std::vector<TagLedgerDetail>* given,
               const std::vector<uint32_t>* givenAt) {
  if (read) read->clear();
  if (positions) positions->clear();
  Clear(result);
  std::string journal = Field(header->journalCode, kJournalCodeSize);
  std::string number = Field(header->transNumber, kTransNumberSize);
  bool setupJournal = JournalIs(header->journalCode, kJournalSetup);
  double debits = 0, credits = 0;
  bool problem = false, anyLine = false;
  // 1 from a screen: the user stopped.
  auto shown = [&](auto screen) {
    problem = true;
    return quiet || screen() != 2;
  };

  PathKeeper path(lineHandle, kGLLineKeyJournalNumber);
  char key[kKeyBufferSize];
  LineKey(key, *header);
  TagLedgerDetail line{};
  std::set<std::string> walkLater;  // by the raw field, as the posting sorts its lines
  // The caller's lines, or those on file.
  size_t next = 0;
  auto fetch = [&](int16_t op) -> int {
    if (!given) return NxRead(op, lineHandle, key, &line, sizeof line);
    if (next >= given->size()) return nx::kEndOfFile;
    line = (*given)[next++];
    return nx::kOk;
  };
  int st = fetch(nx::kOpGetGreaterOrEqual);
  while (st == nx::kOk && SameTransaction(line, *header)) {
    if (read) read->push_back(line);
    if (positions) {
      uint32_t at = given ? (*givenAt)[next - 1] : 0;
      // Without it the register reads the lines itself.
      if (given || NxPosition(nx::kOpGetPosition, lineHandle, &at) == nx::kOk) {
        if (at != 0) positions->push_back(at);
      }
    }
    if (line.account[0] != kGLCommentLead && walk) {
      anyLine = true;
      walkLater.emplace(line.account, sizeof line.account);
      if (!setupJournal && AcctIsDifference(line.account)) problem = true;
      (line.side == kGLSideDebit ? debits : credits) += line.amount;
    } else if (line.account[0] != kGLCommentLead) {
      anyLine = true;
      TagAccount acct{};
      PostResult read{};
      char account[kAccountNumberSize];
      std::memcpy(account, line.account, sizeof account);
      account[kAccountNumberSize - 1] = 0;
      bool known = checked && checked->count(account) != 0;
      int rs = known ? 0 : PostReadAcct(1, accountHandle, account, &acct, &read);
      if (rs == 0 && checked && !known) checked->insert(account);
      if (rs == nx::kKeyNotFound || rs == kAcctStatusInactive) {
        std::string text = Field(read.keyText, kAccountNumberSize - 1);
        if (shown([&] {
              return MsgErrorScreen(kMsgPostAcctMissing, kFieldTableAcctMissing, kButtonContinue, kLogCopy,
                                    text.c_str(), journal.c_str(), number.c_str(), static_cast<const void*>(nullptr));
            })) {
          *result = read;
          result->reportState = kPostReportShown;
          return result->reportState;
        }
      } else if (rs != 0) {
        if (shown([&] {
              return MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy, rs, nx::kOpGetEqual, kAcctFile,
                                      nullptr);
            })) {
          *result = read;
          result->reportState = kPostReportShown;
          return result->reportState;
        }
      }
      if (!setupJournal && AcctIsDifference(line.account)) {
        if (shown([&] {
              return MsgErrorScreen(kMsgPostDifferenceAcct, kFieldTableDifference, kButtonContinue, kLogCopy,
                                    journal.c_str(), number.c_str(), static_cast<const void*>(nullptr));
            })) {
          result->ownError = kPostErrDifferenceAcct;
          result->status = kPostErrDifferenceAcct;
          result->reportState = kPostReportShown;
          return result->reportState;
        }
      }
      (line.side == kGLSideDebit ? debits : credits) += line.amount;
    }
    st = fetch(nx::kOpGetNext);
  }
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    if (!quiet) MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy, st, nx::kOpGetNext, kGLLineFile, nullptr);
    result->fileId = kGLLineFile;
    result->operation = nx::kOpGetNext;
    result->status = st;
    result->reportState = kPostReportShown;
    return result->reportState;
  }
  for (const std::string& field : walkLater) {
    if (problem) break;
    char account[kAccountNumberSize];
    std::memcpy(account, field.data(), sizeof account);
    account[kAccountNumberSize - 1] = 0;
    // The reading of the checks without a walk allows as many records.
    constexpr size_t kCheckedChainRecords = 10;
    int rs = walk->Walk(account, kCheckedChainRecords);
    if (rs != 0) {
      problem = true;
      result->fileId = kAcctFile;
      result->operation = nx::kOpGetEqual;
      KeyText(result, account, kAccountNumberSize - 1);
      result->status = rs;
    }
  }
  if (walk && problem) {
    result->reportState = kPostReportShown;
    return result->reportState;
  }
  if (PkCompare(debits, credits) != 0) {
    if (shown([&] {
          return MsgErrorScreen(kMsgPostUnbalanced, kFieldTableUnbalanced, kButtonContinue, kLogCopy, &debits,
                                &credits, journal.c_str(), number.c_str(), static_cast<const void*>(nullptr));
        })) {
      result->ownError = kPostErrUnbalanced;
      result->status = kPostErrUnbalanced;
      result->reportState = kPostReportShown;
      return result->reportState;
    }
  }
  result->reportState = (problem || !anyLine) ? kPostReportWentOn : kPostReportNone;
  return result->reportState;
}

}  // namespace

int GLReversingHeaderCreate(int16_t headerHandle, int16_t journalHandle, int32_t date, TagGLHeader* newHeader,
                            TagGLHeader* reversed, PostResult* result) {
  Clear(result);
  *newHeader = *reversed;
  char code[kJournalCodeSize + 1] = {};
  std::memcpy(code, reversed->journalCode, kJournalCodeSize);
  char number[kTransNumberSize + 1] = {};
  if (JournalNextNumber(kJournalReserve, journalHandle, code, number) != 0) {
    result->reportState = kPostReportShown;
    return 1;
  }
  std::memcpy(newHeader->journalCode, code, kJournalCodeSize);
  std::memcpy(newHeader->transNumber, number, kTransNumberSize);
  newHeader->transDate = PkDateAddDays(date, 1);
  newHeader->secondDate = 0;
  newHeader->tranKey = 0;
  newHeader->postedFlag = kGLNotPosted;
  newHeader->reversingFlag = kGLNotPosted;
  result->fileId = kGLHeaderFile;
  KeyBytes(result, newHeader->journalCode, kGLTranKeySize);
  auto fail = [&](int st, int op) {
    result->operation = op;
    result->status = st;
    AfterTransaction([=] { MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy, st, op, kGLHeaderFile, nullptr); });
    result->reportState = kPostReportShown;
    return st;
  };
  uint32_t position = 0;
  bool keep = NxPosition(nx::kOpGetPosition, headerHandle, &position) == nx::kOk && position != 0;
  int st = NxWrite(nx::kOpInsert, headerHandle, nullptr, newHeader, sizeof *newHeader);
  if (st != 0) return fail(st, nx::kOpInsert);
  if (keep) {
    char key[kKeyBufferSize] = {};
    std::memcpy(key, &position, sizeof position);
    TagGLHeader back{};
    st = NxRead(nx::kOpGetDirect, headerHandle, key, &back, sizeof back);
    if (st != 0) return fail(st, nx::kOpGetDirect);
  }
  return 0;
}

int GLReversingLinesCreate(int16_t lineHandle, TagGLHeader* newHeader, TagGLHeader* reversed, PostResult* result) {
  Clear(result);
  result->fileId = kGLLineFile;
  auto fail = [&](int st, int op) {
    result->operation = op;
    result->status = st;
    AfterTransaction([=] { MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy, st, op, kGLLineFile, nullptr); });
    result->reportState = kPostReportShown;
    return result->reportState;
  };
  PathKeeper path(lineHandle, kGLLineKeyJournalNumber);
  char key[kKeyBufferSize];
  LineKey(key, *reversed);
  TagLedgerDetail line{};
  int16_t number = 0;
  int st = NxRead(nx::kOpGetGreaterOrEqual, lineHandle, key, &line, sizeof line);
  while (st == nx::kOk && SameTransaction(line, *reversed)) {
    TagLedgerDetail copy = line;
    std::memcpy(copy.journalCode, newHeader->journalCode, kGLTranKeySize);
    copy.lineNumber = number++;
    copy.date = newHeader->transDate;
    copy.registerKey = 0;
    if (copy.account[0] != kGLCommentLead) copy.side = copy.side == kGLSideDebit ? kGLSideCredit : kGLSideDebit;
    uint32_t position = 0;
    if (NxPosition(nx::kOpGetPosition, lineHandle, &position) != nx::kOk) return fail(st, nx::kOpGetPosition);
    st = NxWrite(nx::kOpInsert, lineHandle, nullptr, &copy, sizeof copy);
    if (st != 0) return fail(st, nx::kOpInsert);
    char back[kKeyBufferSize] = {};
    std::memcpy(back, &position, sizeof position);
    st = NxRead(nx::kOpGetDirect, lineHandle, back, &line, sizeof line);
    if (st != 0) return fail(st, nx::kOpGetDirect);
    st = NxRead(nx::kOpGetNext, lineHandle, key, &line, sizeof line);
  }
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) return fail(st, nx::kOpGetNext);
  return kPostReportNone;
}

int InterfaceAcctsVerify(int32_t climb, int16_t handle, void* account, const void* interfaceRecord,
                         PostResult* result, ...) {
  Clear(result);
  const auto* pref = static_cast<const InterfacePref*>(interfaceRecord);
  va_list args;
  va_start(args, result);
  int st = 0;
  for (;;) {
    int slot = va_arg(args, int);
    if (slot < 0 || slot >= kInterfaceSlots) break;
    char number[sizeof pref->accounts[0]];
    std::memcpy(number, pref->accounts[slot], sizeof number);
    number[sizeof number - 1] = 0;
    st = PostReadAcct(climb, handle, number, account, result);
    if (st == 0) continue;
    if (st == nx::kKeyNotFound || st == kAcctStatusInactive) {
      std::vector<std::string> labels;
      PkMessageLines(kMsgInterfaceSlotLabels, &labels);
      std::string label = slot < static_cast<int>(labels.size()) ? labels[slot] : std::string();
      std::string key = Field(result->keyText, kAccountNumberSize - 1);
      MsgErrorScreen(kMsgInterfaceMissing, kFieldTableInterface, kButtonCancel, kLogCopy, key.c_str(),
                     label.c_str(), static_cast<const void*>(nullptr));
    } else {
      MsgDbErrorScreen(kButtonCancel, kLogCopy, st, nx::kOpGetEqual, kAcctFile, nullptr);
    }
    break;
  }
  va_end(args);
  result->reportState = 0;
  return st;
}

bool AssemblyHasComponent(int16_t lineHandle, int16_t itemHandle, const char* code) {
  char key[kKeyBufferSize] = {};
  size_t length = strnlen(code, sizeof TagAssmDetail::TranNumber);
  std::memcpy(key, code, length);
  TagAssmDetail line{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, lineHandle, key, &line, sizeof line);
  while (st == nx::kOk && std::strncmp(line.TranNumber, code, length) == 0) {
    char itemKey[kKeyBufferSize] = {};
    std::memcpy(itemKey, line.ComponentCode, sizeof line.ComponentCode);
    // Any item file: room for the largest record.
    std::vector<char> item(8192);
    if (NxRead(nx::kOpGetEqual, itemHandle, itemKey, item.data(), static_cast<int32_t>(item.size())) == nx::kOk)
      return true;
    st = NxRead(nx::kOpGetNext, lineHandle, key, &line, sizeof line);
  }
  return false;
}

void SummaryAcctCopy(char* account, const TagBiPoHeader* document, char* summary) {
  std::memcpy(account, document->payAccount, sizeof document->payAccount);
  std::memcpy(summary + kSummaryAccountText, document->payAccount, sizeof document->payAccount);
}
