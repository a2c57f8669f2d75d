// The Transactions-menu library's entry: registration, the dispatcher of
// commands 201 to 260 and 392, and the hand-over to the print
// bill-of-materials screen.
#pragma once
#include "export.h"

// Puts the dispatcher into slot 1 once; true when it is there.
ZOR2_API bool TransMenuRegister();
// Runs the shared state's current command with its parameter string. 0 when
// a controller ran, whatever it answered; -1 when the command was refused
// (the current command is then -1) or has no entry (left as it was).
ZOR2_API int TransMenuDispatch(const char* params);
// Runs the print bill-of-materials screen with the assembly's code (null:
// none) and returns its result.
ZOR2_API int TransBomPrintScreen(const char* code = nullptr);

// Told of each controller the dispatcher runs: its name, its first argument
// (kind letter or number, 0 for none) and the parameter string it is handed
// (null when it takes none). Null stops the telling.
using TransControllerWatch = void (*)(const char* controller, int argument, const char* params);
ZOR2_API void TransControllerWatchSet(TransControllerWatch watch);
