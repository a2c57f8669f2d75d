// On-the-fly assembly: from a document's line, the assembled product is
// built out of its components and posted at once, so that the document can
// sell it before its stock exists.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "export.h"
#include "records/product_record.h"

inline constexpr int kMsgAssmFlySelf = 183;
inline constexpr int kMsgAssmFlyNewRowDelete = 269;
inline constexpr int kMsgAssmFlyWhichList = 1077;

// The screen over the document's lines. product: the line's product, read
// again (and locked) on return when the transaction was built for it.
// productHandle and serviceHandle are the caller's open files, lent: their
// key path and position are given back and they stay open. date: the
// document's date. tranNumberOut (11 bytes): the posted transaction's
// number, or empty when nothing was posted; left as it was when the user
// may not run assembly transactions. Returns 0.
int AssemblyFlyTranEntry(TagProduct* product, int16_t productHandle, int16_t serviceHandle, int32_t date,
                         char* tranNumberOut);
// The header's fields: assembled product, its description, reference and
// quantity.
const FieldBindings& AssemblyFlyFieldTable();
// The component list's columns.
const FieldBindings& AssemblyFlyRowTable();
