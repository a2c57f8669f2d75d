// Numbered messages: every text the system shows the user is a message of
// the message file (data file 99, WZORRSC6.DAT of the base folder), read by
// number and shown in the run-time's message screen; questions take a button
// list. Also the message codes that customers, vendors, products and services
// carry (ZORMSGS).
//
// Line lists: arrays of char* ended by a null pointer, each line a block of
// the run-time's memory (PkMemGet), freed with MsgLinesFree. A list of S
// bytes holds S / sizeof(char*) - 1 lines: pass sizeof of the array.
#pragma once
#include <cstdint>

#include "core/export.h"

struct TagCustVend;
struct TagProduct;

inline constexpr int kMsgHelpBase = 2001;   // help context of message N is N + 2001
inline constexpr int kMsgOwnHelp = 1;       // "use the message's own help context"
inline constexpr int kMsgLineBlock = 85;    // bytes of one line copy
inline constexpr int kMsgListLines = 31;    // lines of the lists MsgShow and MsgAsk use
inline constexpr int kMsgErrorListLines = 21;  // lines of the error report's list

// Box kinds of MsgBoxShow (the run-time's kPkBoxPlain / kPkBoxQuestion).
inline constexpr int kMsgBoxPlain = 6;
inline constexpr int kMsgBoxQuestion = 5;

// Button lists: the first byte is the default button (1-based), then the
// names joined by commas.
inline constexpr const char* kButtonsYesNo = "\x01Yes,No";
inline constexpr const char* kButtonsNoYes = "\x01No,Yes";

// N + 2001.
ZORBASE_API int MsgHelpContext(int number);

// Shows message `number`. help 1 = the message's own (N + 2001). Returns 0,
// or the status of opening the message file (reported).
ZORBASE_API int MsgShow(int number, int help);

// Asks message `number`. choice (may be null): in, the default button (1 when
// not positive); out, the button chosen (0 when left with Esc). buttons: a
// button list, or null when the message's last line is the button list (that
// line is then not shown). The four arguments after buttons are not used; the
// last two go to the message screen unchanged. Returns 0 after the question
// was shown, 1 when the message could not be read, or the status of opening
// the message file.
ZORBASE_API int MsgAsk(int number, int help, int* choice, const char* buttons = nullptr, const void* unused1 = nullptr,
                       int unused2 = 0, int unused3 = 0, int unused4 = 0, int screenArg1 = 0,
                       const void* screenArg2 = nullptr);

// Message `number` whose last two lines are replaced by " <line> $ <amount>"
// of amount 1 and amount 2. Returns 0 (a message that cannot be loaded shows
// nothing).
int MsgShowAmounts(int number, int help, double amount1, double amount2);

// Shows count lines of the list (a null line ends it early). kind: 6 plain
// messages and error reports, 5 questions and amount messages. width and
// unused are not used. F1 is offered when help is greater than 1. Returns 0.
ZORBASE_API int MsgBoxShow(const char* const* lines, int count, int width, int help, int kind, int unused = 0,
                           int screenArg1 = 0, const void* screenArg2 = nullptr);

// Reads the lines of message `number` through an open handle of the message
// file into list (listBytes = sizeof the array). 0 with *count lines and the
// largest line width in *width; 1 when the message is missing (reported), has
// more lines than the list holds, or a read fails: the list is then freed.
ZORBASE_API int MsgReadLines(int number, int16_t handle, char** list, int* width, int* count, int listBytes);
// Frees the lines of a list (the array itself is the caller's).
ZORBASE_API void MsgLinesFree(char** list);

// Record-manager status -> the number of the message that explains it.
ZORBASE_API int DbStatusMessageNo(int status);

// The message code of a customer or vendor, shown with its credit figures
// (message 91). 0 when nothing was shown or the box was shown; 1 when message
// 91 could not be read or has no lines.
ZORBASE_API int CustVendMsgShow(const TagCustVend* record, int16_t msgsHandle);
// Reads the ZORMSGS record of a code (130 bytes) through handle (0: opened
// here). Returns the status; statuses other than 0 and 4 are reported.
int CustVendMsgRead(const char* code, int16_t msgsHandle, void* record);
// The pop-up messages of an item entered on an invoice (document kind 4).
// Returns 1, or 0 when a file could not be opened.
ZORBASE_API int ProdServMsgShow(int16_t itemDetailHandle, int16_t msgsHandle, int documentKind, const TagProduct* item);
