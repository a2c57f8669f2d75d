#include "core/txnscope.h"

#include <utility>

#include "core/dberror.h"
#include "core/heldnotices.h"
#include "nexdb/nexdb.h"

namespace {
// Operation codes named in reports: begin and end of a transaction.
constexpr int kOpBegin = 19;
constexpr int kOpEnd = 20;
}  // namespace

TxnScope::~TxnScope() { Abort(); }

int TxnScope::Begin() {
  int16_t st = NxBegin();
  if (st == nx::kTransactionActive) {
    open_ = true;
    own_ = false;
    return 0;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, kOpBegin, file_, 0);
    return st;
  }
  open_ = own_ = true;
  if (!HeldNotices::Any()) held_ = new HeldNotices;
  return 0;
}

void TxnScope::Release() { delete std::exchange(held_, nullptr); }

int TxnScope::Commit() {
  if (!open_) return 0;
  open_ = false;
  if (!own_) return 0;
  own_ = false;
  int16_t st = NxEnd();
  // The transaction has ended whatever the status: the reports met in it
  // come first, then the failed end.
  Release();
  if (st != nx::kOk) MsgDbError(st, 1, kOpEnd, file_, 0);
  return st;
}

void TxnScope::Abort() {
  if (open_ && own_) NxAbort();
  open_ = own_ = false;
  Release();
}
