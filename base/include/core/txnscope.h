// A record-manager transaction over every file of the process, for changes
// that must land together. When the caller has one open already, the scope
// joins it and the caller's end or abort decides for both. A scope that
// begins the transaction with nothing holding notices holds them itself:
// record-manager reports met inside wait for its end.
#pragma once
#include "core/export.h"

class HeldNotices;

class TxnScope {
 public:
  // file: the data-file number named when a begin or end fails (0: none).
  explicit TxnScope(int file = 0) : file_(file) {}
  ZORBASE_API ~TxnScope();  // rolls back what was begun here and not committed
  TxnScope(const TxnScope&) = delete;
  TxnScope& operator=(const TxnScope&) = delete;

  ZORBASE_API int Begin();   // 0, or the record manager's status (reported)
  ZORBASE_API int Commit();  // 0, or the status of a failed end (reported; nothing kept)
  ZORBASE_API void Abort();
  // Begun here, not joined: this scope's Commit ends the transaction.
  bool Own() const { return own_; }

 private:
  void Release();  // shows what the scope held

  int file_;
  HeldNotices* held_ = nullptr;  // owned; made after, and gone before, any HeldNotices around
  bool own_ = false;
  bool open_ = false;
};
