// Short codes (terms, tax, message and ship-via codes) are kept and looked
// up in one key form, CodeKeyForm's: blank-padded to their width. The reader
// of a record a code names, and the one-time re-keying of a company whose
// codes were written as typed.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/export.h"

// The record of the code on handle (key path 0), read get-equal by the
// code's key form of width characters: the read's status.
ZORBASE_API int16_t CodeRead(int16_t handle, std::string_view code, int width, void* record, uint16_t length);

// Brings the open company's short codes into their key form: every code
// record keyed otherwise is re-keyed, and every customer, vendor, default,
// ship-to address and document that names a code names it in that form, all
// in one write transaction. Nothing is written, and no transaction begun,
// when nothing needs it. A code whose key form is already on file keeps its
// record; the one keyed otherwise is left as it is. 0, or the status of the
// failure (reported; nothing kept).
ZORBASE_API int ShortCodesKeyForm();
