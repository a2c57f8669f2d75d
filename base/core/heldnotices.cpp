/*
 * Queues notices raised inside a write transaction and shows them once a holder ends with no need
 * to keep them. Making a holder installs Hold as the database error hook and links to the holder
 * before it, so holders must go in the reverse order of their making.
 */
#include "core/heldnotices.h"

#include <string>
#include <utility>

#include "nexdb/nexdb.h"

namespace {

HeldNotices* g_current = nullptr;

// Runs show with no holder in place and the record-manager reports going
// where they went before the first holder.
void Bare(const std::function<void()>& show, DbErrorHook bottom) {
  // With no current holder, a notice raised by show itself appears at once instead of being queued
  // again.
  HeldNotices* current = std::exchange(g_current, nullptr);
  DbErrorHook hook = DbErrorHookSet(bottom);
  show();
  DbErrorHookSet(hook);
  g_current = current;
}

}  // namespace

HeldNotices::HeldNotices() : outer_(g_current), previous_(DbErrorHookSet(&Hold)) { g_current = this; }

HeldNotices::~HeldNotices() {
  DbErrorHookSet(previous_);
  g_current = outer_;
  // The transaction still runs and an outer holder exists, so the notices pass to it, after its
  // own.
  if (outer_ && NxInWriteTransaction() != 0) {
    for (auto& show : held_) outer_->held_.push_back(std::move(show));
    return;
  }
  Show();
}

bool HeldNotices::Any() { return g_current != nullptr; }

void HeldNotices::Show() {
  std::vector<std::function<void()>> shown = std::exchange(held_, {});
  for (const auto& show : shown) Bare(show, Bottom(this));
}

DbErrorHook HeldNotices::Bottom(const HeldNotices* h) {
  DbErrorHook bottom = h->previous_;
  for (h = h->outer_; h; h = h->outer_) bottom = h->previous_;
  return bottom;
}

void HeldNotices::Hold(const DbErrorReport& r) {
  // The path is copied because the notice may run long after the report is gone.
  std::string path = r.path ? r.path : "";
  const int status = r.status, operation = r.operation, mode = r.openMode;
  AfterTransaction([=] { MsgDbErrorPath(status, 1, operation, path.c_str(), mode); });
}

void AfterTransaction(std::function<void()> show) {
  if (g_current && NxInWriteTransaction() != 0) {
    g_current->held_.push_back(std::move(show));
    return;
  }
  if (g_current) {
    Bare(show, HeldNotices::Bottom(g_current));
  } else {
    show();
  }
}
