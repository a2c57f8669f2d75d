// The general-ledger transfer import: one balanced entry from a Chronotab
// file or a comma file, checked whole, then written (counter, lines, header
// and check-register entries) in one record-manager transaction. Run from
// the import screen, and after a company is opened on its GLXFER.DAT.
#pragma once
#include "export.h"

inline constexpr char kGLXferFileName[] = "GLXFER.DAT";
inline constexpr int kRightImportPending = 154;

inline constexpr int kMsgGLXferCannotOpen = 1527;   // interactively
inline constexpr int kMsgGLXferOpenAfterOpen = 1515;
inline constexpr int kMsgGLXferAsk = 1517;
inline constexpr int kMsgGLXferNotMarked = 357;
inline constexpr int kMsgGLXferNotMarkedKept = 1535;  // nor could it be renamed
inline constexpr int kMsgGLXferReadFailed = 359;
inline constexpr int kMsgGLXferAccountMissing = 69;
inline constexpr int kMsgGLXferAccountGroup = 145;
inline constexpr int kMsgGLXferLetter = 547;
inline constexpr int kMsgGLXferUnbalanced = 549;
inline constexpr int kMsgGLXferControlAccount = 563;
inline constexpr int kMsgGLXferBusy = 1531;
inline constexpr int kMsgImportDoneGL = 1207;

// True when the file was imported, skipped or (after an open) absent; false
// when it or the data files could not be opened. Refusals are shown and end
// with true.
ZOR1_API bool GLTransferImport(const char* path, bool afterOpen);
// GLXFER.DAT of the company data folder after the sign-on: 1 without right
// 154, else the import's result (1 or 0).
ZOR1_API int ImportPendingGLTransfer();
