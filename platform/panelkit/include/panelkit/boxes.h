// Message boxes, message screens, menus and the working, counting and
// progress boxes of the run-time. All of them read keys through the run-time
// and draw on its screen; a front end that runs dry closes them (Esc).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "panelkit/export.h"

// Message box kinds: 6 plain messages and error reports, 5 questions and
// amount messages; any other kind shows like 6.
inline constexpr int kPkBoxPlain = 6;
inline constexpr int kPkBoxQuestion = 5;

// Shows the lines in a box with a button row. buttons: the names joined by
// commas, led by a byte that numbers the default button when that byte is a
// control byte or a blank (a blank, or a number out of range: the first):
// "\x01Yes,No", " Continue,Cancel"; "Leave,Choose" has no such byte and its
// first button is the default. Null shows one "OK".
// Left/Right/Tab move between buttons, Enter chooses, a button's first letter
// chooses it. Returns the 1-based button chosen, 0 after Esc. A line too wide
// for the screen loses its middle (PkTextShorten), never its end.
PANELKIT_EXPORT int PkMessageBox(const std::vector<std::string>& lines, const char* buttons, int help, int kind,
                                 const char* title);
// The same for a list of count lines; a null line ends it early.
PANELKIT_EXPORT int PkMessageScreen(const char* const* lines, int count, int help, int kind, bool helpKey, const char* buttons);
// The list with its default byte set to def: a byte it leads with is
// replaced, a list without one gets one; the names are kept whole. Empty for
// a null or empty list.
PANELKIT_EXPORT std::string PkButtonsWithDefault(const char* list, int def);
// Numbered message: loads its lines from the message file and shows them.
// -1 when the message is missing (PkLastError names it).
PANELKIT_EXPORT int PkMessageShow(int number, const char* buttons, int kind);

// The message box in the system's answer codes, for callers that test them:
// flags choose the buttons (low four bits), the default button (0x100 the
// second, 0x200 the third) and the icon (0x20, a question, shows as one);
// other bits are not used. text: lines split at '\n'; caption: the title or
// null; owner is not used. Esc, or a front end that runs dry, answers Cancel
// where the box has it, else OK, No or Abort.
inline constexpr int kPkAnswerOk = 1;
inline constexpr int kPkAnswerCancel = 2;
inline constexpr int kPkAnswerAbort = 3;
inline constexpr int kPkAnswerRetry = 4;
inline constexpr int kPkAnswerIgnore = 5;
inline constexpr int kPkAnswerYes = 6;
inline constexpr int kPkAnswerNo = 7;
inline constexpr unsigned kPkFlagsOk = 0x0;
inline constexpr unsigned kPkFlagsOkCancel = 0x1;
inline constexpr unsigned kPkFlagsAbortRetryIgnore = 0x2;
inline constexpr unsigned kPkFlagsYesNoCancel = 0x3;
inline constexpr unsigned kPkFlagsYesNo = 0x4;
inline constexpr unsigned kPkFlagsRetryCancel = 0x5;
inline constexpr unsigned kPkFlagsButtonMask = 0xF;
inline constexpr unsigned kPkFlagsIconQuestion = 0x20;
inline constexpr unsigned kPkFlagsIconMask = 0xF0;
inline constexpr unsigned kPkFlagsDefaultSecond = 0x100;
inline constexpr unsigned kPkFlagsDefaultThird = 0x200;
inline constexpr unsigned kPkFlagsDefaultMask = 0xF00;
PANELKIT_EXPORT int PkMessageBoxAnswer(void* owner, const char* text, const char* caption, unsigned flags, int help);

// Message-line loader: the lines of a numbered message into a list of at most
// listBytes / sizeof(char*) - 1 lines, each a copy the list owns, ended by a
// null pointer. 0 loaded; 1 missing or too long (the list is left empty).
PANELKIT_EXPORT int PkMessageLinesLoad(int number, char** list, int listBytes, int* count, int* width);
PANELKIT_EXPORT void PkMessageLinesFree(char** list);
PANELKIT_EXPORT int PkMessageLines(int number, std::vector<std::string>* lines);

// A menu of items; returns the 1-based item chosen, 0 after Esc.
PANELKIT_EXPORT int PkMenu(const char* title, const std::vector<std::string>& items, int start);

// Working box: a short text while a job runs. The name is a named text of the
// screen resources (the name itself shows when it has none). Handle > 0.
PANELKIT_EXPORT int PkWorkingOpen(const char* name);
PANELKIT_EXPORT int PkWorkingClose(int handle);
// Counting box: "count of total" with a bar.
PANELKIT_EXPORT int PkCountOpen(const char* name, int32_t total);
PANELKIT_EXPORT int PkCountStep(int handle, int32_t count);
PANELKIT_EXPORT int PkCountClose(int handle);
// Progress box: two text lines and a bar over a range; with Cancel, Esc read
// while the job polls (PkMessagePump) stays queued for the job to see.
PANELKIT_EXPORT int PkProgressOpen(const char* name, bool withCancel);
PANELKIT_EXPORT int PkProgressText(int handle, int line, const char* text);
PANELKIT_EXPORT int PkProgressRange(int handle, int32_t low, int32_t high);
PANELKIT_EXPORT int PkProgressStepSet(int handle, int32_t step);
PANELKIT_EXPORT int32_t PkProgressStep(int handle);  // the previous position, -1 for a bad handle
PANELKIT_EXPORT int PkProgressClose(int handle);
// Lets the screen show and takes waiting keys into the key queue.
PANELKIT_EXPORT void PkMessagePump();
