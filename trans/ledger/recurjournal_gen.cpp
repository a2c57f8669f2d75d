#include "ledger/recurjournal_gen.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/glpost.h"
#include "posting/ledger/journal.h"
#include "posting/register/checkreg.h"
#include "records/account_record.h"
#include "records/acctnumber.h"

namespace {

constexpr int kMsgRegisterFailed = 1803;
// Entries posted together by the batch posting.
constexpr size_t kPostGroup = 64;

std::string CodeText(const char* code, size_t width) {
  std::string s(code, strnlen(code, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t lead = 0;
  while (lead < s.size() && s[lead] == ' ') ++lead;
  return s.substr(lead);
}

bool IsComment(const TagLedgerDetail& l) { return l.account[0] == kGLCommentLead; }

// The recurring lines of one entry, in line order; a failure is reported.
int RecurLinesRead(int16_t handle, const GLTranKey& tran, std::vector<TagLedgerDetail>* out) {
  GLLineKey key = GLLinesStart(tran);
  TagLedgerDetail l{};
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(nx::kOpGetGreaterOrEqual, handle, &key, &l, sizeof l);
  while (st == nx::kOk && GLLineOf(l, tran)) {
    out->push_back(l);
    op = nx::kOpGetNext;
    st = NxRead(nx::kOpGetNext, handle, &key, &l, sizeof l);
  }
  if (st == nx::kOk || st == nx::kKeyNotFound || st == nx::kEndOfFile) return nx::kOk;
  MsgDbError(st, 1, op, kRecurGLLineFile, 0);
  return st;
}

// The base account's balance over 100; false after a failure (reported).
bool BaseFactor(int16_t accounts, const TagGLRecurHeader& r, double* factor) {
  TagAccount a{};
  char key[sizeof a.accountNumber] = {};
  AcctNumberPut(key, CodeText(r.baseAccount, sizeof r.baseAccount).c_str());
  const int st = NxRead(nx::kOpGetEqual, accounts, key, &a, sizeof a);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return false;
  }
  *factor = a.balance / 100.0;
  return true;
}

// The pattern's lines (amounts already worked out) written as the lines of
// the new entry h. 0 or the failing status (reported).
int GenRecurGLLinesCopy(const GenRecurFiles& f, const TagGLHeader& h, int32_t date,
                        std::vector<TagLedgerDetail>* lines) {
  for (TagLedgerDetail& l : *lines) {
    std::memcpy(l.journalCode, h.journalCode, kGLTranKeySize);
    l.date = date;
    std::memset(l.reserved73, 0, sizeof l.reserved73);
    const int st = NxWrite(nx::kOpInsert, f.glLines, nullptr, &l, sizeof l);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpInsert, kGLLineFile, 0);
      return st;
    }
  }
  return nx::kOk;
}

// Operation code named when a savepoint cannot be taken.
constexpr int kOpSavepoint = 19;

// One entry made whole inside the group's transaction, in a savepoint of its
// own: 0, or the failure's status (shown once the transaction has ended),
// with nothing of the entry left. header receives the entry made.
int EntryMake(const GenRecurFiles& f, CBaseCheckReg* reg, const TagGLRecurHeader& recur,
              std::vector<TagLedgerDetail> lines, int32_t date, TagGLHeader* header) {
  int st = NxSavepoint();
  if (st != nx::kOk) {
    MsgDbError(st, 1, kOpSavepoint, kGLHeaderFile, 0);
    return st;
  }
  auto undo = [](int failed) {
    NxSavepointRollback();
    return failed;
  };
  TagGLHeader h{};
  std::memcpy(h.journalCode, recur.journalCode, kJournalCodeSize);
  char number[kTransNumberSize] = {};
  st = JournalNextNumber(kJournalReserve, f.journals, h.journalCode, number);
  if (st != 0) return undo(st);
  std::memcpy(h.transNumber, number, kTransNumberSize);
  std::memcpy(h.reference, recur.reference, sizeof h.reference);
  h.reference[sizeof h.reference - 1] = 0;
  h.postedFlag = kGLNotPosted;
  h.reversingFlag = 'N';
  h.transDate = date;
  for (const TagLedgerDetail& l : lines)
    if (!IsComment(l) && l.side == kGLSideDebit) h.total += l.amount;
  h.total = PkRound(h.total);
  st = NxWrite(nx::kOpInsert, f.glHeaders, nullptr, &h, sizeof h);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpInsert, kGLHeaderFile, 0);
    return undo(st);
  }
  // Read back: the record manager gave it its transaction key.
  GLTranKey key = GLTranKeyOf(&h);
  st = NxRead(nx::kOpGetEqual, f.glHeaders, &key, &h, sizeof h);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kGLHeaderFile, 0);
    return undo(st);
  }
  st = GenRecurGLLinesCopy(f, h, date, &lines);
  if (st != nx::kOk) return undo(st);
  // The count read again under the transaction: another station's
  // generation of the same entry counts too.
  TagGLRecurHeader onFile{};
  GLTranKey rkey = GLTranKeyOf(&recur);
  st = NxRead(nx::kOpGetEqual, f.recurHeaders, &rkey, &onFile, sizeof onFile);
  if (st == nx::kOk) {
    onFile.timesGenerated += 1;
    onFile.lastDate = date;
    st = NxWrite(nx::kOpUpdate, f.recurHeaders, nullptr, &onFile, sizeof onFile);
    if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kRecurGLHeaderFile, 0);
  } else {
    MsgDbError(st, 1, nx::kOpGetEqual, kRecurGLHeaderFile, 0);
  }
  if (st != nx::kOk) return undo(st);
  if (!reg->UpdateFromGLTran(h)) {
    AfterTransaction([] { MsgShow(kMsgRegisterFailed, kMsgOwnHelp); });
    return undo(kMsgRegisterFailed);
  }
  st = NxSavepointRelease();
  if (st != nx::kOk) {
    MsgDbError(st, 1, kOpSavepoint, kGLHeaderFile, 0);
    return undo(st);
  }
  *header = h;
  return 0;
}

// The entries of one record-manager transaction: committing one entry at a
// time cost more than making it. Each entry stays whole in its savepoint; a
// failed one leaves the group's earlier entries to be committed.
class EntryGroup {
 public:
  EntryGroup(const GenRecurFiles& f, bool post, GenRecurOutcome* outcome) : f_(f), post_(post), out_(outcome) {}
  EntryGroup(const EntryGroup&) = delete;
  EntryGroup& operator=(const EntryGroup&) = delete;

  // 0, or the status of a failure (shown once the group's transaction ends).
  int Make(const TagGLRecurHeader& recur, std::vector<TagLedgerDetail> lines, int32_t date) {
    if (!txn_) {
      txn_ = std::make_unique<TxnScope>(kGLHeaderFile);
      const int st = txn_->Begin();
      if (st != 0) {
        txn_.reset();
        return st;
      }
    }
    TagGLHeader made{};
    const int st = EntryMake(f_, &reg_, recur, std::move(lines), date, &made);
    if (st != 0) return st;
    made_.push_back(made);
    ++out_->generated;
    return 0;
  }
  bool Full() const { return made_.size() >= kPostGroup; }

  // Commits the entries made, then posts them when asked: false when the
  // commit failed (nothing of the group kept) or a posting failed (message
  // shown by the posting; that entry stays saved and unposted).
  bool Finish() {
    if (!txn_) return true;
    const int st = txn_->Commit();
    txn_.reset();
    if (st != 0) {
      out_->generated -= int(made_.size());
      made_.clear();
      return false;
    }
    if (!post_ || made_.empty()) {
      made_.clear();
      return true;
    }
    std::vector<int32_t> posted(made_.size(), 0);
    const int done = PostGLTransaction(f_.glHeaders, f_.glLines, f_.accounts, f_.journals, made_.data(),
                                       int32_t(made_.size()), posted.data());
    out_->posted += done;
    const bool all = size_t(done) == made_.size();
    made_.clear();
    return all;
  }

 private:
  const GenRecurFiles& f_;
  bool post_;
  GenRecurOutcome* out_;
  std::unique_ptr<TxnScope> txn_;
  CBaseCheckReg reg_;  // the register's files stay open for the run
  std::vector<TagGLHeader> made_;
};

}  // namespace

bool GenRecurGLInRange(const char* from, const char* to, const char* code) {
  const std::string c = CodeText(code, kJournalCodeSize);
  const std::string lo = CodeText(from ? from : "", kJournalCodeSize);
  const std::string hi = CodeText(to ? to : "", kJournalCodeSize);
  if (!lo.empty() && std::strcmp(c.c_str(), lo.c_str()) < 0) return false;
  if (!hi.empty() && std::strcmp(c.c_str(), hi.c_str()) > 0) return false;
  return true;
}

bool GenRecurGLIsDue(int32_t date, const TagGLRecurHeader& header) {
  if (header.limitKind == kGLRecurLimitTimes) return header.timesGenerated < header.timesLimit;
  return header.endDate >= date;
}

void GenRecurGLAmounts(std::vector<TagLedgerDetail>* lines, double factor) {
  for (char side : {kGLSideDebit, kGLSideCredit}) {
    double percents = 0;
    double rounded = 0;
    TagLedgerDetail* largest = nullptr;
    for (TagLedgerDetail& l : *lines) {
      if (IsComment(l)) {
        l.amount = 0;
        continue;
      }
      if (l.side != side) continue;
      percents += l.amount;
      l.amount = PkRound(l.amount * factor);
      rounded += l.amount;
      if (!largest || std::fabs(l.amount) > std::fabs(largest->amount)) largest = &l;
    }
    if (!largest) continue;
    const double total = PkRound(PkRound(percents, 3) * factor);
    largest->amount = PkRound(largest->amount + (total - rounded));
  }
}

GenRecurEnd GenRecurGLGenerate(const GenRecurFiles& f, const GenRecurRequest& request, GenRecurOutcome* outcome) {
  GenRecurOutcome local;
  GenRecurOutcome* out = outcome ? outcome : &local;
  *out = GenRecurOutcome{};
  const std::string from = CodeText(request.from ? request.from : "", kJournalCodeSize);
  const std::string to = CodeText(request.to ? request.to : "", kJournalCodeSize);
  if (!from.empty() && !to.empty() && std::strcmp(from.c_str(), to.c_str()) > 0)
    return out->end = GenRecurEnd::kFromAfterTo;
  bool due = false;
  EntryGroup group(f, request.post, out);
  auto stop = [&] {
    group.Finish();
    return out->end = GenRecurEnd::kStopped;
  };
  TagGLRecurHeader r{};
  GLTranKey key{};
  int op = nx::kOpGetFirst;
  int st = NxRead(op, f.recurHeaders, &key, &r, sizeof r);
  while (st == nx::kOk) {
    if (GenRecurGLInRange(from.c_str(), to.c_str(), r.recurCode) && GenRecurGLIsDue(request.date, r)) {
      due = true;
      std::vector<TagLedgerDetail> lines;
      if (RecurLinesRead(f.recurLines, GLTranKeyOf(&r), &lines) != nx::kOk) return stop();
      if (r.kind == kGLRecurKindPercent) {
        // The base balance counts the entries made before this one.
        if (request.post && !group.Finish()) return out->end = GenRecurEnd::kStopped;
        double factor = 0;
        if (!BaseFactor(f.accounts, r, &factor)) return stop();
        GenRecurGLAmounts(&lines, factor);
      }
      if (group.Make(r, std::move(lines), request.date) != 0) return stop();
      if (group.Full() && !group.Finish()) return out->end = GenRecurEnd::kStopped;
      // The walk goes on from this entry: the writes moved the handle.
      key = GLTranKeyOf(&r);
      st = NxRead(nx::kOpGetEqual, f.recurHeaders, &key, &r, sizeof r);
      if (st != nx::kOk) {
        MsgDbError(st, 1, nx::kOpGetEqual, kRecurGLHeaderFile, 0);
        return stop();
      }
    }
    op = nx::kOpGetNext;
    st = NxRead(op, f.recurHeaders, &key, &r, sizeof r);
  }
  if (st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, op, kRecurGLHeaderFile, 0);
    return stop();
  }
  if (!group.Finish()) return out->end = GenRecurEnd::kStopped;
  return out->end = due ? GenRecurEnd::kDone : GenRecurEnd::kNothingDue;
}
