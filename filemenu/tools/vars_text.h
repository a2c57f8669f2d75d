// The form-variables dictionary (WZORVAR.DB) as a text file, "varsout" in the
// program folder, so that it can be edited as text and loaded back.
#pragma once

// dictionary: the file's path; none is the program's own (data file 91).

// Writes every entry in group and field order, then the "@ENDFILE" line.
// Returns 32.
int VarsDump(const char* dictionary = nullptr);
// Replaces the dictionary's entries by those of "varsout" after a copy of the
// dictionary was kept as "tempvar.db". The whole file is read first: a bad
// line is reported with its number and the dictionary stays as it was; the
// entries are then replaced in one record-manager transaction. Returns 32.
int VarsLoad(const char* dictionary = nullptr);

// The text line of an entry, and an entry from one (false: not an entry).
struct TagVariable;
bool VarsLineRead(const char* line, TagVariable* entry);
