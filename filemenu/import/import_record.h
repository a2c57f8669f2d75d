// One line of the import input into the record buffer, and the file and path
// routines the import screens share.
#pragma once
#include <cstddef>

#include "import/import_context.h"

// The record buffer cleared to the type's record length, its text fields
// blank-padded, the type's defaults written, then the line's fields parsed
// into it (ImportLineFields) with the bad-field note in the context. 1, or 0
// after the message that refuses the line.
int ImportRecordParse(ImportContext* context);
// The same without a message: 0, or the message that refuses the line.
int ImportRecordFill(ImportContext* context);

// Closes a plain file: 1, or 0 after showing message.
int ImportFileClose(int handle, int message);

// Makes a folder path complete: blanks trimmed, '\' read as '/', a drive
// ("C:") dropped; a relative folder lies under the program folder. The
// result ends with '/' and keeps the user's case. False when it does not fit
// size bytes (folder unchanged).
bool ImportPathNormalize(char* folder, size_t size);
