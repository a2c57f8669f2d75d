// The presets of a new product record, and the checks that a code typed for
// one kind of item is not already the other kind's.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/product_record.h"

inline constexpr int kMsgItemCodeTaken = 95;  // a product code that is a service code, or the reverse

// Assembly 'N', taxable 'Y', the flags at 264 and 265 'N', serialised 'N',
// type Normal, both fractions 1, status 'A'; every other byte (the kit flag
// and the code printing choice included) stays as found. Returns 0.
ZORBASE_API int InitProductRec(TagProduct* record);

// A new product of the product screen: cleared, then the template copied when
// one is given, else taxable 'Y', the flags at 264 and 265 'N', serialised
// 'N', code printing 'Y', assembly 'N', both fractions 1 (the type stays 0,
// which shows as Normal). Either way the history base, the weight unit and
// the weight are cleared and the status is 'A'.
void ProductRecPreset(TagProduct* record, const TagProduct* templ);

// The key of a product or service code in its stored form (ItemCodeForm's,
// kItemCodeSize bytes written) from typed or stored text.
ZORBASE_API void ItemCodeKey(char* key, const char* code);

// Whether the code is on the open ZORPROD (or ZORSERV) handle: 1 after
// message 95, 0 when it is not, or the status of a failed read after it was
// reported on the file. The buffer receives the record read.
ZORBASE_API int ProductCodeExists(int16_t handle, const char* code, TagProduct* buffer);
ZORBASE_API int ServiceCodeExists(int16_t handle, const char* code, ServiceRec* buffer);
