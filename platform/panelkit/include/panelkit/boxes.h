// Message boxes, message screens, menus and the working, counting and
// progress boxes of the run-time. All of them read keys through the run-time
// and draw on its screen; a front end that runs dry closes them (Esc).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Message box kinds: 6 plain messages and error reports, 5 questions and
// amount messages; any other kind shows like 6.
inline constexpr int kPkBoxPlain = 6;
inline constexpr int kPkBoxQuestion = 5;

// Shows the lines in a box with a button row. buttons: the first byte is the
// number of the default button (any other byte: the first), then the names
// joined by commas ("\x01Yes,No", " Continue,Cancel"); null shows one "OK".
// Left/Right/Tab move between buttons, Enter chooses, a button's first letter
// chooses it. Returns the 1-based button chosen, 0 after Esc.
int PkMessageBox(const std::vector<std::string>& lines, const char* buttons, int help, int kind,
                 const char* title);
// The same for a null-terminated line list (at most count lines).
int PkMessageScreen(char** lines, int count, int help, int kind, bool helpKey, const char* buttons);
// Numbered message: loads its lines from the message file and shows them.
// -1 when the message is missing (PkLastError names it).
int PkMessageShow(int number, const char* buttons, int kind);

// Message-line loader: the lines of a numbered message into a list of at most
// listBytes / sizeof(char*) - 1 lines, each a copy the list owns, ended by a
// null pointer. 0 loaded; 1 missing or too long (the list is left empty).
int PkMessageLinesLoad(int number, char** list, int listBytes, int* count, int* width);
void PkMessageLinesFree(char** list);
int PkMessageLines(int number, std::vector<std::string>* lines);

// A menu of items; returns the 1-based item chosen, 0 after Esc.
int PkMenu(const char* title, const std::vector<std::string>& items, int start);

// Working box: a short text while a job runs. The name is a named text of the
// screen resources (the name itself shows when it has none). Handle > 0.
int PkWorkingOpen(const char* name);
int PkWorkingClose(int handle);
// Counting box: "count of total" with a bar.
int PkCountOpen(const char* name, int32_t total);
int PkCountStep(int handle, int32_t count);
int PkCountClose(int handle);
// Progress box: two text lines and a bar over a range; with Cancel, Esc read
// while the job polls (PkMessagePump) stays queued for the job to see.
int PkProgressOpen(const char* name, bool withCancel);
int PkProgressText(int handle, int line, const char* text);
int PkProgressRange(int handle, int32_t low, int32_t high);
int PkProgressStepSet(int handle, int32_t step);
int32_t PkProgressStep(int handle);  // the previous position, -1 for a bad handle
int PkProgressClose(int handle);
// Lets the screen show and takes waiting keys into the key queue.
void PkMessagePump();
