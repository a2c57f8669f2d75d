// Removing a saved transaction with its lines and the open items it made, and
// checking that a transaction's header or lines exist. One family per kind of
// transaction: GL (ZORGLTH/ZORGLTD), receivables and payables
// (ZORARTH/ZORARTD, ZORAPTH/ZORAPTD), cash (ZORCHTH/ZORCHTD), documents
// (ZORINHD/ZORINDT, ZORPURH/ZORPURD, ZORPOHD/ZORPODT) and assembly
// (ZORASTH/ZORASTD).
//
// A removal takes operation 3 (the header stays, marked deleted, and is
// updated) or 4 (the header, which the caller made current, is deleted); the
// lines always go. Every member clears the caller's PostResult and leaves in
// it the file, operation, key text and status of its last step, and returns
// that status; 4 and 9 count as success. Nothing is shown here.
//
// Each removal is one record-manager transaction: lines, open items and
// their headers, history, product and order-line effects and the header go
// together or not at all. When the caller has a transaction open the removal
// joins it, and a failure is the caller's to abort.
//
// Handles belong to the caller; a handle's key path is given back.
#pragma once
#include <cstdint>

#include "records/gltran_record.h"
#include "posting/postresult.h"
#include "posting/documents/purchase_util.h"
#include "records/assembly_record.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/product_record.h"

class KyOIHeader;

// DocLineProdEffectUndo: the stock on hand would not cover what is committed.
inline constexpr int kRemoveErrShortStock = -10;
// The operation given is neither 3 nor 4 (record manager's "invalid operation").
inline constexpr int kRemoveBadOperation = 1;

// The line callback of document removal, of the form of DocLineProdUndo.
using DocLineCallback = int16_t (*)(int16_t productHandle, int32_t docKind, int32_t yearSlot, TagBiPoDetail* line,
                                    PostResult* result, PurchLineCtx* orderLine);

// ---- GL transactions
int32_t GLTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, TagGLHeader* header,
                                 PostResult* result);
int32_t GLTranDetailsDelete(int16_t lineHandle, const char* journal, const char* number,
                                        PostResult* result);
int32_t GLTranHeaderCheck(int16_t hdrHandle, const char* journal, const char* number,
                                      TagGLHeader* buffer, PostResult* result);
// 0 when the transaction has a line (read into buffer), else 4 or a status.
int32_t GLTranDetailCheck(int16_t lineHandle, const char* journal, const char* number,
                                      TagLedgerDetail* buffer, PostResult* result);

// ---- Receivables (header 7, lines 6, open items 5) and payables (4, 3, 2)
// oiHeader may be null: one is made for the call.
int32_t RecPayTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle,
                                     int32_t hdrFile, TagRecPayHeader* header, PostResult* result,
                                     KyOIHeader* oiHeader);
int32_t RecPayTranDetailsDelete(int16_t lineHandle, int32_t lineFile, const TagRecPayHeader* header,
                                            PostResult* result);
int32_t RecPayTranHeaderCheck(int16_t hdrHandle, int32_t file, const char* key, TagRecPayHeader* buffer,
                                          PostResult* result);
int32_t RecPayTranDetailCheck(int16_t lineHandle, int32_t lineFile, const char* number,
                                          TagLedgerDetail* buffer, PostResult* result);
// Only the header's own item (source 'A') goes.
int32_t RecPayTranOpenInvRemove(int16_t oiHandle, int32_t oiFile, const TagRecPayHeader* header,
                                            PostResult* result, KyOIHeader* oiHeader);

// ---- Cash transactions
int32_t CashTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, int16_t arOiHandle,
                                   int16_t apOiHandle, TagCashHeader* header, PostResult* result,
                                   KyOIHeader* apOiHeader, KyOIHeader* arOiHeader);
int32_t CashTranDetailsDelete(int16_t lineHandle, int16_t arOiHandle, int16_t apOiHandle,
                                          const char* number, PostResult* result, KyOIHeader* apOiHeader,
                                          KyOIHeader* arOiHeader);
int32_t CashTranHeaderCheck(int16_t hdrHandle, const char* number, TagCashHeader* buffer,
                                        PostResult* result);
int32_t CashTranDetailCheck(int16_t lineHandle, const char* number, TagCashDetail* buffer,
                                        PostResult* result);
// 'G' lines touch no open item; 'R' lines the receivables side, others the
// payables side; only items of source 'C' go.
int32_t CashTranOpenInvRemove(int16_t arOiHandle, int16_t apOiHandle, const TagCashDetail* line,
                                          PostResult* result, KyOIHeader* apOiHeader, KyOIHeader* arOiHeader);

// ---- Billing and purchasing documents (headers 32, 39, 41)
// A posted document keeps its product effects: the callback is not called.
int32_t DocTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, int16_t oiHandle,
                                  int16_t productHandle, int32_t hdrFile, DocLineCallback callback,
                                  TagBiPoHeader* header, PostResult* result, KyOIHeader* oiHeader);
int32_t DocTranDetailsDelete(int16_t lineHandle, int16_t productHandle, int32_t lineFile, char kind,
                                         const char* number, int32_t sequence, int32_t docDate,
                                         DocLineCallback callback, PostResult* result);
// One line's effects taken back before its delete (callback null: none):
// a receiving line of the receivings file gives its received quantity back
// to its order line, and a product line goes through the callback. 0 or the
// failing step's status.
int32_t DocTranLineUndo(int16_t productHandle, int32_t lineFile, int32_t docKind, int32_t yearSlot,
                        TagBiPoDetail* line, DocLineCallback callback, PostResult* result);
// A document not in the file is looked for once more as its purchase order
// (kind 'O'); for receivings (file 41) in the purchase-order file, and
// fileId then names it. Invoices (file 32) are not looked for again.
int32_t DocHeaderCheck(int16_t hdrHandle, int16_t file, char kind, const char* number, int32_t sequence,
                                   TagBiPoHeader* buffer, PostResult* result);
int32_t DocDetailCheck(int16_t lineHandle, int16_t lineFile, char kind, const char* number,
                                   int32_t sequence, TagBiPoDetail* buffer, PostResult* result);
int32_t DocOpenInvRemove(int16_t oiHandle, int16_t oiFile, const TagBiPoHeader* header,
                                     PostResult* result, KyOIHeader* oiHeader);
// The standard line callback: takes the line's effect out of its product
// (read with a no-wait lock and updated). A failed read or update gives file
// 43 with its operation; a refusal gives kRemoveErrShortStock as status and
// ownError.
int16_t DocLineProdUndo(int16_t productHandle, int32_t docKind, int32_t yearSlot, TagBiPoDetail* line,
                                    PostResult* result, PurchLineCtx* orderLine);
// 0, or kRemoveErrShortStock with the product unchanged. A year slot outside
// the product's history leaves the history alone.
int32_t DocLineProdEffectUndo(int32_t docKind, int32_t yearSlot, TagProduct* product,
                                          const TagBiPoDetail* line, const PurchLineCtx* orderLine);
// DocKind of a line file and header kind letter.
int32_t DocKindFromType(int32_t lineFile, char kind);
// The product-history slot of a document date: 4 in next year's periods, else
// 2 (date 0 too).
int32_t DocYearIndex(int32_t date);
// PurchOrderLineOpen and PurchOrderLineClose under the names removal uses.
int DocOrderLineOpen(PurchLineCtx* ctx, const int32_t* lineNumber, int16_t orderHandle,
                                 int16_t lineHandle, int bias);
int DocOrderLineClose(PurchLineCtx* ctx, int writeHeader, int writeLine);

// ---- Assembly transactions
int32_t AssmTranRemove(int16_t operation, int16_t hdrHandle, int16_t lineHandle, TagAssmHeader* header,
                                   PostResult* result);
int32_t AssmTranDetailsDelete(int16_t lineHandle, const char* code, PostResult* result);
int32_t AssmTranHeaderCheck(int16_t hdrHandle, const char* code, TagAssmHeader* buffer,
                                        PostResult* result);
int32_t AssmTranDetailCheck(int16_t lineHandle, const char* code, TagAssmDetail* buffer,
                                        PostResult* result);
