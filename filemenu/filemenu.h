// The File-menu library's entry: registration, the dispatcher of commands
// 100 to 199 (and of -100 and 251 when called directly), and the start-up
// check of the base folder.
#pragma once
#include "export.h"

ZOR1_API bool FileMenuRegister();
// Runs the shared state's current command. 0 when a command ran, whatever
// its outcome (that travels in the result code); -1 when it was refused, is
// not in the table, or has no screen yet (the current command is then -1).
ZOR1_API int FileMenuDispatch(const char* params);
// Both session dates become today; true when every base file is there,
// otherwise the first missing one is named and the result code stays 27.
// The program that loads the library finds it by this name.
extern "C" ZOR1_API bool StartupBaseFilesCheck();

// Whether a command above 107 may run although the passwords record could
// not be read (status): open company always (its sign-on follows), the file
// utilities and the hand-over only when the general file is damaged or
// unreadable (2, 14, 30, 54, 94).
ZOR1_API bool PasswordsFailureAllows(int command, int status);
