// The general journal (menu command 201): journal code and number, the
// header, and the ledger lines of the engine in its general mode.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "export.h"
#include "records/gltran_record.h"

// The controller of command 201. Returns 0.
ZOR2_API int GLTranEntry();
// The header's fields: journal, number, reference, reversing, date, and the
// posted state and totals shown.
const FieldBindings& GLTranFieldTable();
// Whether the header may be changed: not posted, no system journal, no source.
ZOR2_API bool GLTranIsEditable(const TagGLHeader* header);
// A journal code or transaction number that may name a note file: no folder
// separators, no "..", no control characters.
ZOR2_API bool GLTranNotePartSafe(const char* text);
