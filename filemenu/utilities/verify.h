// Function 3 of the file utilities: the verification of one transaction
// family, or of all of them in order, under the caller's status window.
#pragma once

struct TagForm;

inline constexpr int kMsgVerifyNone = 593;        // a file that is not verified
inline constexpr int kMsgVerifyLineFile = 595;    // a line file: verified with its header file
inline constexpr int kMsgVerifyComplete = 1203;   // the verification ended

// 1 for the files that are verified (2, 4, 5, 7, 11, 18, 27, 32, 39, 41),
// else 0, then with show set message 595 for a line file and 593 otherwise.
int VerifyFileSupported(int fileId, int show);
// The family of fileId: 0 or a record-manager status; -1 for a file that is
// not verified (its message shown). cancel: 1 once a stop was asked for.
int VerifyFileDispatch(TagForm* form, int fileId, int* cancel);
// Every family in order: journal, invoices, receivings, purchase orders,
// cash, assemblies, receivables, payables, then both open-item rebuilds. A
// family ending with anything but 0, 4 or 9 ends the run with its status; a
// stop returns the last family's status.
int VerifyAllFiles(TagForm* form, int* cancel);
