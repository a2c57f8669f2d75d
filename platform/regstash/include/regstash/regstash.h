// The settings store: text values by key and value name, as the program's
// settings outside any company (the printer of each station, for one). The
// store is one text file, "VANTREL.SET" beside the libraries, in sections:
//
//   [Printers\DEFAULT - 1]
//   Name=Office laser
//
// Keys and value names compare without regard to case; a value runs to the
// end of its line. A missing or unreadable store reads as empty.
#pragma once

#define REGSTASH_EXPORT __attribute__((visibility("default")))

inline constexpr const char* kRsStoreName = "VANTREL.SET";
inline constexpr int kRsTextMax = 1023;  // longest key, name or value kept

// The value `name` of `key` into out (size bytes: at most size - 1
// characters, cut there), or `fallback` (null: empty) when there is none.
// Returns the number of characters written; -1 when out is null or size < 1.
REGSTASH_EXPORT int RsValueGet(const char* key, const char* name, const char* fallback, char* out, int size);

// The value as a whole number, or fallback when there is none or it is not
// one (blanks around it are allowed; anything else after the digits is not).
REGSTASH_EXPORT long long RsValueGetInteger(const char* key, const char* name, long long fallback);

// Sets the value, adding the key or value when missing. The store is
// rewritten whole through a work file, so a reader never sees half of it.
// 0, or -1 when an argument is missing, holds a line end, a key holds ']', a
// name '=', or the store cannot be written.
REGSTASH_EXPORT int RsValueSet(const char* key, const char* name, const char* value);

// Removes the value (and its key when nothing is left under it). 0 also when
// there was none; -1 when the store cannot be written.
REGSTASH_EXPORT int RsValueDelete(const char* key, const char* name);

// Another store file (tests); null or empty goes back to the one beside the
// libraries.
REGSTASH_EXPORT void RsStoreSet(const char* path);
// The store file in use.
REGSTASH_EXPORT const char* RsStorePath();
