// Work of a conversion that must follow the commit of its records: changes
// to plain files (form files copied or rewritten), which the record manager
// cannot undo, and the steps that open the files the run has just renamed.
// While a holder lives and a write transaction is open, such work waits in
// the innermost holder; it runs when that holder is told its transaction
// committed, and is dropped when the holder ends without that (a failed run
// leaves no file it would have made).
#pragma once
#include <functional>
#include <vector>

class AfterCommitHold {
 public:
  AfterCommitHold();
  ~AfterCommitHold();  // drops what was neither run nor handed on
  AfterCommitHold(const AfterCommitHold&) = delete;
  AfterCommitHold& operator=(const AfterCommitHold&) = delete;

  // The holder's transaction (or savepoint) is committed: the work runs now,
  // or, while a transaction around it is still open, waits in the holder
  // around (without one, until that transaction ends: AfterTransaction).
  void Committed();

 private:
  friend void AfterCommit(std::function<void()> work);
  AfterCommitHold* outer_;
  std::vector<std::function<void()>> held_;
};

// Runs work now when no holder lives or no write transaction is open; else
// it waits in the innermost holder.
void AfterCommit(std::function<void()> work);
