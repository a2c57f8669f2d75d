// Entries of a run committed together: a commit costs more than an entry.
// Each entry is whole in a savepoint of its own: one that fails is taken
// back and the entries before it stay. What the entries leave to do once
// they are kept (log and audit lines, report lines, calls back) waits for
// the group's commit and is dropped when that commit fails. The group holds
// the company's files while it is open: callers commit it before anything
// may ask or show a box (record-manager reports and AfterTransaction notices
// wait for its end on their own).
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/export.h"
#include "core/txnscope.h"

class EntryGroup {
 public:
  static constexpr int kSize = 64;
  static constexpr std::chrono::milliseconds kTime{40};

  // file: the data-file number named when a begin, savepoint or end fails;
  // time: how long a group stays open before Full.
  explicit EntryGroup(int file, std::chrono::milliseconds time = kTime) : file_(file), time_(time) {}
  // Commits what is open: only whole entries are in it.
  ZORBASE_API ~EntryGroup();
  EntryGroup(const EntryGroup&) = delete;
  EntryGroup& operator=(const EntryGroup&) = delete;

  // Begins the group unless it is open. lost runs when its commit fails
  // (it puts the run's counts back as they stood when the group began).
  // 0, or the status (reported).
  ZORBASE_API int Open(std::function<void()> lost = {});
  bool IsOpen() const { return txn_ != nullptr; }
  // kSize entries kept, or open its time: time to commit.
  ZORBASE_API bool Full() const;
  // One entry, in the group (opened as by Open when it is not): write's 0
  // keeps what it wrote, any other status takes all of it back. The status;
  // a savepoint that cannot be taken or kept is reported.
  ZORBASE_API int Entry(const std::function<int()>& write, std::function<void()> lost = {});
  // Work for after the commit, in the order given; done now when no group
  // is open.
  ZORBASE_API void Then(std::function<void()> work);
  // false when the commit failed (reported): none of the group's entries
  // was kept, lost has run and the work waiting was dropped.
  ZORBASE_API bool Commit();
  // Entries kept in the open group.
  int Made() const { return made_; }

 private:
  int file_;
  std::chrono::milliseconds time_;
  std::unique_ptr<TxnScope> txn_;
  std::chrono::steady_clock::time_point end_;
  int made_ = 0;
  std::function<void()> lost_;
  std::vector<std::function<void()>> then_;
};
