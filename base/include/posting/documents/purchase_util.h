// The merchandise-receiving side of purchasing: choosing which receiving of
// a purchase order to work on (or starting a new one), reading an order and a
// receiving by key, creating a receiving from an order with all its open
// quantities, and a context that holds one order line and its order header
// while a receipt is applied to it.
//
// Purchase orders are headers of type 'O' in ZORPURH with lines in ZORPURD;
// receivings are headers of type 'I' in ZORPOHD with lines in ZORPODT. The
// document key is 16 bytes: type, number (11), sequence (int32; 0 for an
// order, the receipt number 1, 2, ... for its receivings).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "records/doc_record.h"
#include "records/periodspref_record.h"

#pragma pack(push, 1)
struct PurchDocKey {
  char type;
  char number[11];
  int32_t sequence;
};

// One purchase-order line and its order header, from PurchOrderLineOpen to
// PurchOrderLineClose. Owned by the caller.
struct PurchLineCtx {
  int16_t orderHandle;     // ZORPURH
  int16_t lineHandle;      // ZORPURD
  uint8_t reserved4[56];
  int32_t orderOpened;     // 1: opened by the context
  int32_t lineOpened;
  int32_t orderKeyPath;    // as found at opening
  int32_t lineKeyPath;
  int32_t lockBias;
  int32_t status;          // last record-manager status
  int32_t lineRead;
  int32_t headerRead;
  TagBiPoHeader header;
  TagBiPoDetail line;
};
#pragma pack(pop)

static_assert(sizeof(PurchDocKey) == kBiPoHeaderKeySize);
static_assert(offsetof(PurchDocKey, sequence) == 12);
static_assert(sizeof(PurchLineCtx) == 1664);
static_assert(offsetof(PurchLineCtx, orderOpened) == 60);
static_assert(offsetof(PurchLineCtx, lockBias) == 76);
static_assert(offsetof(PurchLineCtx, lineRead) == 84);
static_assert(offsetof(PurchLineCtx, headerRead) == 88);
static_assert(offsetof(PurchLineCtx, header) == 92);
static_assert(offsetof(PurchLineCtx, line) == 1403);

// The ZORPURD key of the lines' record number (offset 131).
inline constexpr int16_t kOrderLineKeyRecordNumber = 5;

// Texts and messages of the receiving list.
inline constexpr int kTextReceivingList = 472;
inline constexpr int kMsgReceivingListFull = 1485;
inline constexpr char kReceivingAddNew[] = "   Add New";

// Results of PurchRecvDocSelect (maint/purchase/purchase_lookup.h) beside
// record-manager statuses.
inline constexpr int kRecvChosen = 0;
inline constexpr int kRecvNoneOrNew = 4;   // the caller creates a receiving
inline constexpr int kRecvLeft = 9;
inline constexpr int kRecvListFailed = -1;

// Zeroes the context and opens (or takes) both order files; with a line
// number not 0 reads the line (key 5, the read with bias added) and its order
// header. 1 ready, 0 failed (reported; a missing line is not).
ZORBASE_API int PurchOrderLineOpen(PurchLineCtx* ctx, const int32_t* lineNumber, int16_t orderHandle,
                                   int16_t lineHandle, int bias);
// Writes back the header and line asked for through the files the context
// opened (a line only together with its order header) and closes them;
// handles handed in are left as they are. Returns 1.
ZORBASE_API int PurchOrderLineClose(PurchLineCtx* ctx, int writeHeader, int writeLine);
// Get-equal of the receiving; failures but 4 are reported.
ZORBASE_API int PurchRecvDocRead(int16_t receivingHandle, const PurchDocKey* key, TagBiPoHeader* header);
// Get-equal of the order (a key of type 'I' reads the order 'O' of the same
// number and sequence). handle 0: ZORPURH opened here. The read's status,
// unreported.
ZORBASE_API int PurchOrderRead(int16_t orderHandle, const PurchDocKey* key, TagBiPoHeader* header);
// A new receiving of the order with every line's open quantity, its header,
// and the order's receipt count raised, all written together or not at all.
// periods null: read here. order receives the new count. 0 or a status.
ZORBASE_API int PurchRecvCreateFromOrder(int16_t receivingHandle, int16_t receivingLineHandle, int unused,
                                         int16_t vendorHandle, const PeriodsPref* periods, TagBiPoHeader* order);
