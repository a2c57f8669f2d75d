// The prompt that names the note file of a master record (fixed asset,
// customer, vendor, product, ...): a plain file of the company folder.
#pragma once

inline constexpr int kMsgNoteNameInvalid = 845;

// True when name (without extension) is a usable note name: letters, digits,
// '_' and '-' only, not empty. Anything else could name a file outside the
// company folder.
bool NoteNameValid(const char* name);

// Edits the note name of a record of dataFile. name (16 bytes) receives the
// accepted name with the file's note extension, or stays as it was after
// Esc; without a name the prompt starts on the record's code. 0.
int EditNoteName(char* name, const char* code, int dataFile);
