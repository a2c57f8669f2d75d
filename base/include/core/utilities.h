// Small utilities shared by every library: folder validation, the memory
// check, amount differences, texts and dates, address compaction and the
// shifting of position slots.
#pragma once
#include <cstdint>

#include "core/export.h"

// ---- Folders, memory, amounts, texts ------------------------------------------
// True when the folder, or the folder above it, exists. The text is trimmed
// in place. Blank: message 23; otherwise missing: message 351.
ZORBASE_API bool PathValidate(char* folder);
// True when memory is short or cannot be queried (a message is shown).
bool MemoryShortCheck(unsigned size);
// 0 when a and b are equal amounts, else b - a.
ZORBASE_API double AmountDelta(double a, double b);
ZORBASE_API double AmountDeltaRaw(double a, double b);
// Whether the text at byte 38 of the record begins with "VOID" (any case).
bool TextIsVoid(const void* record);
// "Jan" to "Dec" for the month of a stored date; "" for an invalid date.
const char* DateMonthAbbr(int32_t date);
// The document number (after the document record's first byte) without its
// leading zeros; out holds 11 bytes. Returns 0.
int DocNumberTrimZeros(const void* document, char* out);

// ---- Address blocks (357 bytes: five 41-byte lines at 0, 41, 82, 123, 164 and
// a 15-byte text at 325) ---------------------------------------------------------
// (kNameAddressBlockSize and kAddressLineSize: records/custvend_record.h)
inline constexpr int kAddressLines = 5;
inline constexpr int kAddressMovableText = 325;
inline constexpr int kAddressMovableSize = 15;
// Closes up blank lines. Without flag line 2 keeps its place and the others
// fill lines 1, 3, 4, 5; with flag line 2 is filled like the others.
int AddressLinesCompact(void* address, int flag);
// Moves the 15-byte text into the first blank line (line 2 only with flag)
// and clears it; nothing happens when no line is blank.
int AddressLineFill(void* address, int flag);
// Printing layout of the company address: lines 1, 3, 4, 5 closed up into
// 1, 3, 4, 5; line 2 blank.
int CompanyAddressCompact(void* address);

// Slots 1, 2, 4 of an int32 block move to 0, 1, 2 and slot 4 is cleared;
// slot 3 stays. Pairs: the same with pairs of int32.
void PositionPairsShift(int32_t* block);
void PositionSlotsShift(int32_t* block);

