// The note window of a record's notes: the run-time's multi-line edit area
// over a small text file, with date and time stamps, printing and a save
// that writes the text and one closing zero byte.
#pragma once
#include <cstddef>

// Edits fileName in a note window from (row, column) to (row + height,
// column + width). lineLength and the last argument are not used; lines are
// cut at 255 characters on loading. fileHandle (may be null): -1, or a
// handle of the file that is closed before saving (-1 is then given back).
// Returns 1.
int NoteEditorRun(int row, int column, int height, int width, int lineLength, int* fileHandle,
                              const char* fileName, int unused);

// The time stamp of Shift+F5: "hh:mm:ss AM" on a 12-hour clock (hour 0 and
// hour 12 both show as 12).
char* NoteTimeStampText(int hour, int minute, int second, char* out, size_t size);
