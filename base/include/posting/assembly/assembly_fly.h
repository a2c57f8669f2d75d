// On-the-fly assembly: an assembled product built from document entry, its
// transaction written, adjusted line by line and posted at once.
//
// The file work of the screen lives here, each change one record-manager
// transaction: the build (header, a line per component of the bill, each
// product line holding its whole need on the committed quantity), a row
// stored or deleted with its reservation and the header's amount, the
// deletion of the whole transaction, and the posting of exactly this
// transaction (components, assembled product, history rows, the posted mark
// and the "AS" ledger entry land together or not at all).
//
// Products are read through the caller's product handle with the multiple
// no-wait lock: they stay locked until the caller unlocks the handle. A
// product another station holds is reported as locked, never taken for a
// service of that code nor called missing.
#pragma once
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "posting/assembly/assembly_lines.h"
#include "records/assembly_record.h"

inline constexpr int kMsgAssmFlyItemMissing = kMsgAssmComponentMissing;  // 293
inline constexpr int kMsgAssmFlyNonInventory = 565;
inline constexpr int kMsgAssmFlyNothingPosted = 197;
inline constexpr int kAssmFlyStatusWindow = 518;
inline constexpr int kAssmFlySummaryStatus = 511;
inline constexpr char kAssmFlyProgressName[] = "RSMsgCreateAssm";

// AssmFlyPost's results.
inline constexpr int kAssmFlyPosted = 0;
inline constexpr int kAssmFlyNotPosted = 32;

// Open handles; products and services are the caller's.
struct AssmFlyFiles {
  int16_t bills = 0, headers = 0, lines = 0, gnrl = 0, accounts = 0, glHeaders = 0, glLines = 0, journals = 0;
  int16_t products = 0, services = 0;
};

// A row made for a component: the product (locked) or else the service of
// that code. held: what this row's stored line holds already on that
// product's committed quantity, so it counts as available. row->needed is
// the need in single units; sequence and override are left as they are.
// 0; 293 or 565 (shown); or a record-manager status (reported), 84 for a
// product locked elsewhere.
ZORBASE_API int AssmFlyRowMake(const AssmFlyFiles& files, const char* code, double held, AssmTranRow* row);
// The figures of a row after its need changed: short, new on hand; a
// service's available follows the need.
ZORBASE_API void AssmFlyRowFigures(AssmTranRow* row);
// The stored line of a row for the header.
ZORBASE_API void AssmFlyLineOf(const AssmTranRow& row, const TagAssmHeader& header, TagAssmDetail* line);
// A stored line as a row again (its component's cost and kind left to
// AssmFlyRowMake or the caller).
ZORBASE_API void AssmFlyRowOf(const TagAssmDetail& line, AssmTranRow* row);
// Reads the line at a record position.
ZORBASE_API int AssmFlyLineAt(int16_t lines, uint32_t position, TagAssmDetail* line);

// Builds the transaction of header (number reserved, assembly, reference,
// dates, quantity, fraction and direction filled): the header, one line per
// component of the bill, each product line's whole need reserved, and the
// amount. positions: the lines' record positions in order; *nextSequence the
// sequence a further line takes. 0; 87, 293 or 565 (shown); or a status
// (reported). Nothing is left written on any failure.
ZORBASE_API int AssmFlyBuild(const AssmFlyFiles& files, TagAssmHeader* header, std::vector<uint32_t>* positions,
                             int16_t* nextSequence);
// Stores a row: at *position when the row was stored (entry: its line as it
// was, whose reservation is given back first), else as a new line with
// *nextSequence (then counted on, and *position set). The new need is
// reserved and the header's amount follows. 0, or the status (reported;
// nothing written).
ZORBASE_API int AssmFlyRowStore(const AssmFlyFiles& files, TagAssmHeader* header, const AssmTranRow& row,
                                const TagAssmDetail* entry, uint32_t* position, int16_t* nextSequence);
// Deletes the line at position with its reservation and amount.
ZORBASE_API int AssmFlyRowDelete(const AssmFlyFiles& files, TagAssmHeader* header, uint32_t position);
// Marks the transaction deleted and removes its lines with their
// reservations. 0, or the status (reported; nothing written).
ZORBASE_API int AssmFlyDelete(const AssmFlyFiles& files, TagAssmHeader* header);

// Posts the transaction of onScreen and no other: its checks, then
// components, assembled product, history rows, the posted mark and the "AS"
// entry posted to the accounts as one record-manager transaction, then the
// summary. kAssmFlyPosted (with *header as posted) or kAssmFlyNotPosted
// (every file as before).
ZORBASE_API int AssmFlyPost(const AssmFlyFiles& files, TagAssmHeader* header);
