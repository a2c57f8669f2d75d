// The text editor: a full-screen line editor for plain text files inside a
// run-time window (transaction notes, form texts). The file is kept as lines
// from the editor's pool and written back with CR LF line ends and one
// closing Ctrl+Z byte, through a work file that replaces it whole.
#pragma once
#include <cstdint>

#include "core/export.h"

// Edits fileName in a window from (row, column) to (row + height, column +
// width + 1). lineLength: the longest line kept. fileHandle: -1, or a handle
// of the file that is closed before saving and given back open (read-write)
// afterwards. variablesAllowed offers F5; reportOption goes to the report
// writer when printing. 0 after the editor ran; 1 when its window cannot be
// opened or memory for the text cannot be had (message 292).
ZORBASE_API int TextEditorRun(int row, int column, int height, int width, int lineLength, int* fileHandle,
                              const char* fileName, bool variablesAllowed, int reportOption);
