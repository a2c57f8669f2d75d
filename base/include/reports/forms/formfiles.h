// The form-format record "0Format        ": the names of the company's form
// files, one slot per printed form, and the file name of a slot.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"

inline constexpr int kFormSlotsDefined = 19;  // slots 0 to 18 carry names
inline constexpr int kFormPathSize = 1088;     // a company folder and a form file name

// Messages of the form files.
inline constexpr int kMsgFormNameInvalid = 281;
inline constexpr int kMsgFormFileMissing = 282;
inline constexpr int kMsgFormFileUnreadable = 285;

// The one rule for form names, wherever a form file is named: letters,
// digits, '_' and '-' only, and not empty. A name that breaks it would reach
// outside the company's folder or name no file of its own.
ZORBASE_API bool FormNameValid(const char* name);
// The path of form `name` with extension (".FMT", ".TXT", ... or "") in the
// company data folder. False, out empty, after message 281 when the name
// breaks the rule (or out is too small).
ZORBASE_API bool FormNamePath(const char* name, const char* extension, char* out, size_t size);
// The same for a form file name as FormFileName gives it ("INVOICE.FMT"):
// the name before its extension follows the rule, the extension is letters
// or digits (at most three).
ZORBASE_API bool FormFilePathOf(const char* fileName, char* out, size_t size);

// "PACKLIST.FMT" for slot 0: the slot's name trimmed of blanks and ".FMT".
// record is the 496-byte form-format record. 0; -1 with out empty after
// message 281 when the stored name breaks the form-name rule.
ZORBASE_API int FormFileName(int slot, char* out, const void* record);
// ZORGNRL's handle, or 0 to open the company's file here. The record, made
// with the default names when the company has none. A missing ZORGNRL gives
// 12 without a message; other failures are reported on file 29 and returned.
ZORBASE_API int FormFormatsGet(int16_t handle, void* record);
// Zeroes the 496-byte buffer and sets the 19 default names (not the key). 0.
ZORBASE_API int FormFormatsInit(void* record);
