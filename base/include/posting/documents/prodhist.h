// Product-transaction history rows (ZORPRTD), the bill-of-materials and
// item-message checks (ZORASSM, ZORITMD with ZORMSGS), and the two routines
// that prepare product records.
//
// A handle argument of 0 (or -1 where said) makes a routine open the file for
// the call and close it again; a caller's handle gets its key path and
// position back where said. Record-manager failures are reported where they
// happen; not found (4) and end of file (9) are results.
#pragma once
#include <cstdint>

#include "core/export.h"

#include "posting/documents/itemmsg_lines.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"

inline constexpr int kMsgProdHistDeleting = 609;   // first line shown while rows go
inline constexpr int kStatusProdHistBase = 606;    // status window of the rebuild
inline constexpr int kProdHistCounter = 15;        // "0TransInfo" counter of the row numbers

// Writes the row when product history is kept and its quantity or value is
// not zero (0 and nothing written otherwise). The number comes from counter
// 15; the product's department, link code and warehouse (or the service's
// department) are copied in, Posted 'Y'. Joins the caller's record-manager
// transaction when one is open. Returns the status.
ZORBASE_API int ProdHistWrite(int16_t handle, const TagProduct* product, const ServiceRec* service, ProdTranRec* row);
// Base quantity and value of every product set to its on-hand figures, less
// the unposted receivings and plus the unposted purchase returns. 0 done;
// the failing status, or 1 when the document pass ended on a read error.
int ProdHistBaseRebuild();
// 1 when a row of exactly that code exists. handle -1: opened here.
int ProdHistExists(const char* code, int16_t handle);
// Deletes every row of the code; 1 when at least one went.
int ProdHistDelete(const char* code, int16_t handle);
// 1 when the item is a component of some bill of materials (ZORASSM handle
// required; left on key path 0).
int AssmComponentExists(const char* code, int16_t handle);
// 1 when the item has a message row.
int ItemMsgExists(int16_t handle, const char* code);
// 1 when the item has a message row that is not a pop-up.
int ItemMsgNonPopupExists(int16_t handle, const char* code);
// Deletes every message row of the item; the last status (4 or 9 when all
// are gone).
int ItemMsgDeleteAll(int16_t handle, const char* code);
// A cleared product with the flags, fractions and status a new one starts with.
int ProdInitRecord(TagProduct* product);
// The five yes/no flags from assemblyFlag on: 'N', 'n' or 0 become 'N', all
// else 'Y'.
int ProdFlagsNormalize(TagProduct* product);
