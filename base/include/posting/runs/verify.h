// Verification of the transaction files: each family of a header file and its
// line file loses headers without lines and lines without a (live) header, one
// line per removal in the Message Log; receivables and payables lines are
// renumbered; the open items of either side are made again from their
// sources. Every family shows its files and keys in the caller's status
// window (field 0 the file, field 1 the key) and prints its Message Log when
// it ends. Failures are shown on the database error box and copied into the
// log.
#pragma once
#include <cstdint>

#include "core/export.h"

struct TagForm;

// How a run learns that it must stop. poll may ask the user and is never
// called inside a record-manager transaction; pending only tells whether a
// key waits (null: the keyboard is looked at). flag becomes 1 once a stop was
// asked for.
struct VerifyCancel {
  TagForm* form = nullptr;
  int* flag = nullptr;
  int (*poll)(TagForm* form, int* flag) = nullptr;
  bool (*pending)() = nullptr;
};

// Text lists of the families' Message Log lines.
inline constexpr int kVerifyListJournal = 231;
inline constexpr int kVerifyListRecPay = 232;
inline constexpr int kVerifyListAssembly = 233;
inline constexpr int kVerifyListCash = 234;
inline constexpr int kVerifyListDocuments = 235;
inline constexpr int kVerifyListOpenItems = 542;

// A documents or cash family whose open-invoice header could not be prepared.
inline constexpr int kVerifyNoOIHeader = 3;

// Each family: 0 or a record-manager status. fileId is the family's header
// file (27 journal, 11 assemblies, 18 cash, 7 or 4 receivables or payables,
// 32, 41 or 39 documents).
ZORBASE_API int VerifyJournal(const VerifyCancel& run, int fileId);
ZORBASE_API int VerifyDocuments(const VerifyCancel& run, int fileId);
ZORBASE_API int VerifyCash(const VerifyCancel& run, int fileId);
ZORBASE_API int VerifyAssemblies(const VerifyCancel& run, int fileId);
ZORBASE_API int VerifyRecPay(const VerifyCancel& run, int fileId);
// The open items of file 5 (receivables) or 2 (payables) and their headers
// rebuilt as one record-manager transaction: a failure or a stop leaves the
// old files and every source as they were.
ZORBASE_API int OpenItemsRebuild(const VerifyCancel& run, int fileId);
