// Function 4 of the file utilities: the records of a transaction file in a
// list, F6 removing the highlighted transaction (a header with its lines)
// or one line (with its header when it was the last); the records of the
// files without lines (assembly definitions, back orders, the check
// register, addresses, physical counts, sales details) one at a time.
#pragma once

inline constexpr int kMsgViewShortStock = 347;     // a removal would leave less on hand than committed
inline constexpr int kMsgViewNotListed = 3619;     // a file this function does not list
inline constexpr int kMsgViewRemoveHeader = 3621;  // remove the whole transaction?
inline constexpr int kMsgViewRemoveLine = 1333;    // remove the line?
inline constexpr int kMsgViewRemoveAddress = 1111; // delete the address?

// Opens the family of fileId (its own files accelerated when the system's
// flag 0 is set, else exclusive), lists fileId, closes
// the files and refreshes their file-status counts. 0.
int TranViewFileDispatch(int fileId);
// 1 for the files whose family is listed here.
bool TranViewListed(int fileId);

inline constexpr int kTranViewFields = 25;
// What one list shows: its title, the dictionary its columns come from and
// their field numbers (0 ends them).
struct TranViewColumns {
  int file;
  const char* title;
  int dictFile;
  int fields[kTranViewFields];
};
// The list of fileId, or null for a file not listed.
const TranViewColumns* TranViewColumnsOf(int fileId);
