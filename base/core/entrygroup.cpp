/*
 * Gathers several writes into one transaction. Entry opens it when needed and wraps each write in
 * a savepoint, so a failed write is rolled back without giving up the earlier ones. Commit ends
 * the group, then runs the work queued by Then, or the lost callback if the commit failed.
 */
#include "core/entrygroup.h"

#include <utility>

#include "core/dberror.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"

namespace {
// Operation code named when a savepoint cannot be taken or kept.
constexpr int kOpSavepoint = 19;
}  // namespace

EntryGroup::~EntryGroup() { Commit(); }

int EntryGroup::Open(std::function<void()> lost) {
  // An open group keeps its first lost callback, its count and its deadline; the new callback is
  // ignored.
  if (txn_) return 0;
  auto txn = std::make_unique<TxnScope>(file_);
  const int st = txn->Begin();
  if (st != 0) return st;
  txn_ = std::move(txn);
  end_ = std::chrono::steady_clock::now() + time_;
  made_ = 0;
  lost_ = std::move(lost);
  return 0;
}

bool EntryGroup::Full() const { return txn_ && (made_ >= kSize || std::chrono::steady_clock::now() >= end_); }

int EntryGroup::Entry(const std::function<int()>& write, std::function<void()> lost) {
  int st = Open(std::move(lost));
  if (st != 0) return st;
  st = NxSavepoint();
  if (st != nx::kOk) {
    MsgDbError(st, 1, kOpSavepoint, file_, 0);
    return st;
  }
  st = write();
  if (st == 0 && (st = NxSavepointRelease()) != nx::kOk) MsgDbError(st, 1, kOpSavepoint, file_, 0);
  if (st != 0) {
    NxSavepointRollback();
    return st;
  }
  ++made_;
  return 0;
}

void EntryGroup::Then(std::function<void()> work) {
  if (txn_) then_.push_back(std::move(work));
  else if (work) work();
}

bool EntryGroup::Commit() {
  if (!txn_) return true;
  const int st = txn_->Commit();
  txn_.reset();
  // State is moved out before the callbacks run, so one that opens a new group does not have that
  // group's state cleared afterwards.
  std::vector<std::function<void()>> then = std::move(then_);
  then_.clear();
  std::function<void()> lost = std::move(lost_);
  lost_ = nullptr;
  made_ = 0;
  if (st != 0) {
    if (lost) lost();
    return false;
  }
  for (auto& work : then)
    if (work) work();
  return true;
}
