// Removing one line of a saved transaction from the transaction viewer: the
// line, what hangs on it (its open item) and, when it was the last line of
// its transaction, the header, as one record-manager transaction. A failure
// at any step leaves every file as it was. The line is named by its
// record-manager position on lineHandle; handles belong to the caller.
// Statuses: 0, or the failing step's (its file, operation and key in result).
#pragma once
#include <cstdint>

#include "core/export.h"
#include "posting/postresult.h"

class KyOIHeader;
struct TagGLHeader;
struct TagCashHeader;

// A whole transaction (its header current on hdrHandle) with its lines and
// their open items, deleted.
ZORBASE_API int32_t GLTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, TagGLHeader* header, PostResult* result);
ZORBASE_API int32_t CashTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle,
                                        TagCashHeader* header, PostResult* result);

ZORBASE_API int32_t GLTranLineRemove(int16_t hdrHandle, int16_t lineHandle, uint32_t linePosition,
                                     PostResult* result);
// The open item of a receivables or payables line goes with it (oiHeader
// objects may be null).
ZORBASE_API int32_t CashTranLineRemove(int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle,
                                       uint32_t linePosition, PostResult* result, KyOIHeader* apOiHeader = nullptr,
                                       KyOIHeader* arOiHeader = nullptr);
