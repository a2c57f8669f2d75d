// Puts a finished work file in the place of the data file it replaces.
#pragma once
#include <string>

#include "core/dberror.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"

// target is removed and work takes its name, both in one transaction: a
// failure leaves both as they were. Neither may have been opened inside a
// transaction that is still running. Failures are reported and returned.
inline int FileSwap(const std::string& target, const std::string& work, int fileNumber) {
  TxnScope txn(fileNumber);
  int st = txn.Begin();
  if (st == 0 && (st = NxDelete(target.c_str()))) MsgDbErrorPath(st, 1, nx::kOpDelete, target.c_str(), 0);
  if (st == 0 && (st = NxRename(work.c_str(), target.c_str()))) MsgDbErrorPath(st, 1, 0, target.c_str(), 0);
  if (st == 0) st = txn.Commit();
  return st;
}
