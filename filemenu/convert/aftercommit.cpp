/*
 * Keeps the living holders as a stack linked through outer_, with g_innermost at its top, which
 * holds together only while holders end in the reverse order of their making.
 */
#include "convert/aftercommit.h"

#include <utility>

#include "core/heldnotices.h"
#include "nexdb/nexdb.h"

namespace {
AfterCommitHold* g_innermost = nullptr;
}  // namespace

AfterCommitHold::AfterCommitHold() : outer_(g_innermost) { g_innermost = this; }

AfterCommitHold::~AfterCommitHold() { g_innermost = outer_; }

void AfterCommitHold::Committed() {
  // held_ is emptied before anything runs, so a second call does not run the same work again.
  std::vector<std::function<void()>> work = std::exchange(held_, {});
  if (NxInWriteTransaction() != 0) {
    for (auto& w : work) {
      if (outer_)
        outer_->held_.push_back(std::move(w));
      else
        AfterTransaction(std::move(w));
    }
    return;
  }
  // Work that runs may start a transaction of its own: it is not held here.
  AfterCommitHold* const innermost = std::exchange(g_innermost, outer_);
  for (const auto& w : work) w();
  g_innermost = innermost;
}

void AfterCommit(std::function<void()> work) {
  if (g_innermost && NxInWriteTransaction() != 0)
    g_innermost->held_.push_back(std::move(work));
  else
    work();
}
