// Assembly posting: the steps that move quantities and values between the
// components of an assembly transaction and its assembled product, write
// their history rows, and make the three-line "AS" summary entry.
//
// The on-the-fly assembly posting calls them in this order: periods; the
// next unposted header; the inventory interface account; AssmPostVerify;
// with a ledger journal AssmGLHeaderInit, the journal's next number and the
// header insert; AssmPostItems; the assembled product read and
// AssmProdUpdate; the header marked posted (or removed); AssmGLLinesWrite
// and the posting to the accounts. Every step writes inside the caller's
// record-manager transaction when one is open, so a run begun in one
// transaction keeps all of it or nothing; without one, each step's own
// writes land together.
//
// Handles belong to the caller. Messages and database errors are shown
// here; reportState 1 tells the caller to stop.
#pragma once
#include <cstdint>

#include "records/gltran_record.h"
#include "posting/postresult.h"
#include "records/assembly_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"

inline constexpr int kMsgAssmItemMissing = 1369;
inline constexpr int kMsgAssmAccountMissing = 1371;
inline constexpr int kMsgAssmShort = 1373;

// Interface slots of the assembly entry.
inline constexpr int kAssmInventorySlot = 3;
inline constexpr int kAssmServiceSlot = 11;

inline constexpr char kAssmJournal[] = "AS";
inline constexpr char kAssmLineDescription[] = "Summary Assembly Post";
inline constexpr int32_t kAssmFirstDebitLine = 1;
inline constexpr int32_t kAssmFirstCreditLine = 1000;

// Checks every line of the transaction: each item a product or a service, no
// product short without its override, and the service account on file once
// a service is met (*serviceChecked set to 1). Returns the report state: 0
// fine, 1 stopped, 2 problems shown or no line.
int AssmPostVerify(int16_t lineHandle, int16_t accountHandle, int16_t productHandle,
                               int16_t serviceHandle, int32_t* serviceChecked, const InterfacePref* iface,
                               const char* tranCode, PostResult* result);
// Applies every product line (AssmComponentUpdate) and sums the service
// lines into *serviceTotal (added for direction 'A', else taken off).
// Returns the report state: 0 done, 1 stopped, 2 no line.
int AssmPostItems(int32_t mode, int16_t lineHandle, int16_t productHandle, int16_t serviceHandle,
                              double* serviceTotal, const TagAssmHeader* header, PostResult* result);
// One product line on its product (the handle's current record, read into
// product): the stock moves, the product is updated and its history row
// written. mode 0 takes a short line's committed quantity down by the part
// on hand only. Returns the status of the update (or of the history row).
int AssmComponentUpdate(int32_t mode, int16_t productHandle, TagProduct* product,
                                    const TagAssmDetail* line, const TagAssmHeader* header);
// The assembled product (the handle's current record, read into product):
// units per item x the header quantity come in (or go out), with the
// header's value; its history row is written. A units per item of 0 counts
// as 1. Returns the status of the update (or of the history row).
int AssmProdUpdate(int16_t productHandle, TagProduct* product, const TagAssmHeader* header);
// The "AS" header of the summary entry; header must be cleared by the caller.
int AssmGLHeaderInit(const char* description, int32_t date, TagGLHeader* header);
// One summary line of the header's entry.
int AssmGLLineBuild(char side, const char* account, double amount, TagLedgerDetail* line,
                                const TagGLHeader* header);
// The summary lines: debit inventory with services + components, credit the
// service account with the services (when not zero), credit inventory with
// the components. Returns the status; reportState 1 after a failure.
int AssmGLLinesWrite(int16_t lineHandle, double serviceTotal, double componentValue,
                                 const InterfacePref* iface, TagGLHeader* header, PostResult* result);
