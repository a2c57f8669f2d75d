// What a write transaction of the record manager has to show, shown once it
// has ended: a box waits for a key, and an open transaction holds every other
// station's saves meanwhile. While a HeldNotices lives, the record-manager
// reports (MsgDbError) and the notices given to AfterTransaction wait in the
// innermost one while a write transaction is open; it shows them in order
// when it ends, or hands them to the one around it when a transaction is
// still open then.
#pragma once
#include <functional>
#include <vector>

#include "core/dberror.h"
#include "core/export.h"

class HeldNotices {
 public:
  ZORBASE_API HeldNotices();
  ZORBASE_API ~HeldNotices();
  HeldNotices(const HeldNotices&) = delete;
  HeldNotices& operator=(const HeldNotices&) = delete;

  // Held whatever the transaction's state, until Show or the end.
  void Add(std::function<void()> show) { held_.push_back(std::move(show)); }
  bool Empty() const { return held_.empty(); }
  // Shows what waits; call it once the transaction has ended.
  ZORBASE_API void Show();
  // Some HeldNotices lives: reports and notices have a place to wait.
  static bool Any();

 private:
  friend void AfterTransaction(std::function<void()> show);
  static void Hold(const DbErrorReport& report);
  // Where the reports went before the first holder around h.
  static DbErrorHook Bottom(const HeldNotices* h);

  HeldNotices* outer_;
  DbErrorHook previous_;
  std::vector<std::function<void()>> held_;
};

// show runs now when no write transaction is open or nothing holds notices;
// otherwise it waits in the innermost HeldNotices.
ZORBASE_API void AfterTransaction(std::function<void()> show);
