// Function 4 of the file utilities: the records of a transaction file in a
// list, F6 removing the highlighted transaction (a header with its lines)
// or one line (with its header when it was the last).
#pragma once

inline constexpr int kMsgViewNotListed = 3619;     // a file this function does not list
inline constexpr int kMsgViewRemoveHeader = 3621;  // remove the whole transaction?
inline constexpr int kMsgViewRemoveLine = 1333;    // remove the line?

// Opens the family of fileId (its own files shared unless the system flag 0
// asks for accelerated mode, the others exclusive), lists fileId, closes
// the files and refreshes their file-status counts. 0.
int TranViewFileDispatch(int fileId);
// 1 for the files whose family is listed here.
bool TranViewListed(int fileId);
