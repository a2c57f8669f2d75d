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
struct TagAssmHeader;
struct TagRecPayHeader;
struct TagBiPoHeader;

// In a result's ownError: a product's stock would not cover what is
// committed once a document line's effect is taken out of it.
inline constexpr int kTranViewShortStock = -10;

// A whole transaction (its header current on hdrHandle) with its lines and
// their open items, deleted.
ZORBASE_API int32_t GLTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, TagGLHeader* header, PostResult* result);
ZORBASE_API int32_t CashTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle,
                                        TagCashHeader* header, PostResult* result);
// Receivables or payables (header file 7 or 4): an unposted header's open
// item goes too. Documents (32, 39 or 41): an unposted document's lines
// take their effects out of their products and order lines.
ZORBASE_API int32_t RecPayTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle, int32_t hdrFile,
                                          TagRecPayHeader* header, PostResult* result);
ZORBASE_API int32_t DocTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle, int16_t productHandle,
                                       int32_t hdrFile, TagBiPoHeader* header, PostResult* result);

ZORBASE_API int32_t GLTranLineRemove(int16_t hdrHandle, int16_t lineHandle, uint32_t linePosition,
                                     PostResult* result);
// The open item of a receivables or payables line goes with it (oiHeader
// objects may be null).
ZORBASE_API int32_t CashTranLineRemove(int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle,
                                       uint32_t linePosition, PostResult* result, KyOIHeader* apOiHeader = nullptr,
                                       KyOIHeader* arOiHeader = nullptr);

// Receivables (header file 7) or payables (4): an unposted header's open
// item goes with it when its last line goes.
ZORBASE_API int32_t RecPayTranLineRemove(int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle, int32_t hdrFile,
                                         uint32_t linePosition, PostResult* result, KyOIHeader* oiHeader = nullptr);
// Documents (header file 32, 39 or 41): a product line of an unposted
// document takes its effect out of its product first, and a receiving line
// gives its received quantity back to its order line (the order's
// back-ordered quantity becomes ordered less received). A refusal for
// stock leaves kRemoveErrShortStock in the result's ownError. An unposted
// header's open items go with it when its last line goes.
ZORBASE_API int32_t DocTranLineRemove(int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle, int16_t productHandle,
                                      int32_t hdrFile, uint32_t linePosition, PostResult* result,
                                      KyOIHeader* oiHeader = nullptr);
ZORBASE_API int32_t AssmTranLineRemove(int16_t hdrHandle, int16_t lineHandle, uint32_t linePosition,
                                       PostResult* result);
// An unposted assembly gives each line's quantity (needed less short) back
// to the committed quantity of its product when the product keeps stock; a
// product no longer on file is passed over.
ZORBASE_API int32_t AssmTranWholeRemove(int16_t hdrHandle, int16_t lineHandle, int16_t productHandle,
                                        TagAssmHeader* header, PostResult* result);
