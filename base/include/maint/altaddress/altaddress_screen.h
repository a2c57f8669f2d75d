// The alternate addresses of one owner (a customer, a vendor or the
// company): a pick list with delete and a small add/change editor, over the
// caller's open ZORCUSA, ZORVENA or ZORGNRA handle.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"
#include "records/altaddress_record.h"

inline constexpr int kMsgAltAddressDeleteQuestion = 1111;
inline constexpr int kMsgAltAddressSecondDefault = 601;
inline constexpr int kTextAltAddressTitle = 436;

// The editor's fields and the address members they show.
const FieldBindings& AltAddressFieldTable();

// ownerOnly 1 lists only owner's addresses, 0 the whole file (owner may be
// null). record receives the chosen address (401 bytes) and is untouched
// otherwise. file (21, 61 or 28) is named in error reports. allowDelete
// offers F6, allowAddChange F8 and F9. True when an address was chosen; the
// handle's key path and lock default are put back.
ZORBASE_API bool EditAlternative(int ownerOnly, const char* owner, int16_t handle, void* record, int top, int left,
                                 int rows, int width, int file, int allowDelete, int allowAddChange);
