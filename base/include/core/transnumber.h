// Transaction and document numbers from the counters of "0TransInfo     ".
// A peek (reserve 0) shows the next number and writes nothing; reserving
// advances the counter under a no-wait record lock, so several users on one
// company never get the same number. Kinds 1 and 2 share their numbering.
#pragma once
#include <cstdint>

#include "core/export.h"

inline constexpr int kTransNumberTextSize = 11;  // 10 characters and NUL
inline constexpr int kTransNumberReads = 10;     // reads of a locked record before giving up

// handle: an open ZORGNRL handle, or 0 to open and close it here. text gets
// the counter + 1 right-aligned in 10 characters (left-aligned for kinds other
// than 7 to 12 whose entry asks for it). True when a number was produced and,
// when reserving, stored. Kinds 0 to 29.
ZORBASE_API bool TransNumberNext(int16_t kind, int16_t handle, int16_t reserve, char* text);
ZORBASE_API bool TransNumberNextInt(int16_t kind, int16_t handle, int16_t reserve, int* number);
// The next number of a document kind (its numbering entry) in the one stored
// form of document numbers, whichever alignment the entry asks of the text.
ZORBASE_API bool DocNumberNext(int16_t kind, int16_t handle, int16_t reserve, char (&number)[11]);
// One counter with no pairing and no retries; always right-aligned.
bool TransInfoCounterNext(int16_t index, int16_t handle, int16_t reserve, char* text);
