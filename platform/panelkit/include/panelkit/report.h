// Run-time services the report writer leans on: the keyboard poll and its
// second check, the printed width of a format text, the decimal mark of
// number texts, text files for people (UTF-8), the main window, opening a
// finished file with the desktop's viewer, and a window's blank rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "panelkit/export.h"
#include "panelkit/panelkit.h"

// ---- Keyboard poll -------------------------------------------------------------
// The 32-byte key record a poll fills.
struct PkKeyRecord {
  int32_t key;        // the key taken by the second check; 0 none
  uint8_t rest[28];   // zero
};
static_assert(sizeof(PkKeyRecord) == 32);

// True when a key is waiting (queued or at the front end); never waits.
PANELKIT_EXPORT bool PkKeyPoll();
// The poll's second check: takes the waiting key into the record (cleared
// first) and says whether it is a key the user pressed. The end of a key
// script (kPkKeyNone) is not. Without a waiting key: false, nothing taken.
PANELKIT_EXPORT bool PkKeyPollAccept(PkKeyRecord* record);

// ---- Format texts -----------------------------------------------------------------
// Characters a format text prints, read to its NUL or `size` bytes: a printf
// format counts its literal characters ("%%" one) and each conversion's field
// width (a "%.Ns" without width: N; no width: 0); picture letters that end
// the run-time's pictures ('C', 'm', 'u', 'F', 'P' after the last conversion)
// count nothing. A display mask without '%' ("nn/nn/nnnn", "(nnn) nnn-nnnn")
// prints its own length.
PANELKIT_EXPORT int PkPrintFormatWidth(const char* format, size_t size = 20);

// ---- Decimal mark ---------------------------------------------------------------
// The decimal mark of a number text as the formatter printed it (digits, at
// most one '.', a sign, blanks around): the whole part is grouped in threes
// and the decimal point becomes `point`; the group separator is ',' for the
// point '.', and '.' for any other point. Leading blanks make room for the
// separators, then trailing ones, so a number keeps its width while it has
// blanks to give. Text that is no such number (no digits, letters, a
// grouped whole part already) is left as it is. size: the buffer's size.
PANELKIT_EXPORT char* PkNumberMark(char* text, size_t size, char point = '.');

// ---- Text for people ------------------------------------------------------------
// CP437 bytes as UTF-8 for a file people read: every character as
// PkCp437ToUtf8 shows it, except that TAB, LF, FF and CR stay themselves.
PANELKIT_EXPORT std::string PkTextForPeople(const char* cp437, size_t length);

// ---- Main window and the desktop ----------------------------------------------
// The main window's number, which owns report jobs and boxes: 1 while the
// run-time's screen stands (always, in this run-time).
PANELKIT_EXPORT int32_t PkMainWindow();

// Opens a finished file with the desktop's viewer: `xdg-open FILE` started
// with an argument vector (no shell), standard input and output on /dev/null,
// and waited for at most a few seconds. 0 when it ran and said it opened the
// file; -1 when it is not there, could not start or failed.
PANELKIT_EXPORT int PkShellOpen(const char* path);

// ---- Window rows ------------------------------------------------------------------
// The prompt that waits for Enter under a window's rows.
inline constexpr int kPkMsgPressEnter = 30007;
// Writes the blank row text into a row inside the window's frame (row 1 is
// the first inside a framed window). 0, or -1 when the window is not open.
PANELKIT_EXPORT int PkWindowRowClear(PkWindowBlock* window, int row);
// Whether the window block names an open window.
PANELKIT_EXPORT bool PkWindowIsOpen(const PkWindowBlock* window);
