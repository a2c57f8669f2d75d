// Assembly transaction lines. One line maker serves both assembly screens
// (the assembly transactions command and the on-the-fly assembly of
// document entry): what is available, short and left of each component, its
// cost and the amount it moves, and what the line holds on the product's
// committed quantity under each screen's rule.
//
// The command's file work sits here too: its numbers, its component list
// from the bill of materials, and its save and deletion. A save or a
// deletion is one record-manager transaction, so lines, reservations and
// header land together or not at all. The component list is built in memory
// only: a stored transaction's reservation is counted back when its figures
// are worked out, and the net change is written with the save.
#pragma once
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "records/assembly_record.h"
#include "records/product_record.h"

class AuditLog;

inline constexpr int kAssmNumberKind = 10;        // counter of assembly transaction numbers
inline constexpr int32_t kEntityAssemblyTran = 32;
inline constexpr int kAssmCostingOption = 8;      // system option: 'A' average, 'S' standard, 'L' last

inline constexpr int kMsgAssmNoBill = 87;
inline constexpr int kMsgAssmComponentMissing = 293;
inline constexpr int kMsgAssmDeleted = 255;
inline constexpr int kMsgAssmPosted = 577;

// What a product line holds on the committed quantity: the assembly
// transactions command holds what an assembling line uses, the on-the-fly
// assembly a product line's whole need.
enum class AssmReserve { kUsed, kNeeded };

// One component of the list, from its bill-of-materials line.
struct AssmTranRow {
  char code[15] = {};
  int32_t sequence = 0;        // the bill's line number
  double available = 0;        // single units
  double needed = 0;
  double shortQty = 0;
  double newOnHand = 0;
  double cost = 0;             // per buying measure
  int16_t fraction = 1;        // single units per buying measure, at least 1
  char override = 'N';
  bool service = false;
  bool stored = false;         // the stored transaction has this line
  double held = 0;             // what the stored line holds on the product's committed quantity
};

// Units per measure of 0 or less count as 1.
int16_t AssmFraction(int16_t unitsPerMeasure);
// A product's cost per buying measure by the costing option.
ZORBASE_API double AssmProductCost(const TagProduct& product, char costing);
// A product row from row->needed: available is on hand less what others
// commit (committed less held, the row's own stored reservation), never
// below 0; then the shortage by direction.
void AssmRowProduct(const TagProduct& product, double held, char direction, char costing,
                                AssmTranRow* row);
// A service row: available equals needed, nothing short or left.
void AssmRowService(const ServiceRec& service, AssmTranRow* row);
// Short and new on hand from available and needed, by direction.
void AssmRowShortage(char direction, AssmTranRow* row);
// The cost moved by the row, rounded to 2 decimals.
double AssmRowAmount(const AssmTranRow& row, char direction);
// What the row holds on its product's committed quantity (0 for a service).
double AssmRowReservation(const AssmTranRow& row, char direction, AssmReserve rule);
// The same of a stored product line.
double AssmLineReservation(const TagAssmDetail& line, AssmReserve rule);
// The stored line of a row, its amount included.
void AssmLineFromRow(const AssmTranRow& row, const char* number, char direction, TagAssmDetail* line);

// Adds delta to the committed quantity of the product of that code: 0, or
// the failing status (reported).
int AssmCommittedAdd(int16_t products, const char* code, double delta);

// Open handles of the command's files.
struct AssmTranFiles {
  int16_t bills = 0, headers = 0, lines = 0, products = 0, services = 0, gnrl = 0;
};

// The next number of the counter, right-aligned in 10 characters (text
// holds 11). Reserving takes it for good. False when none could be drawn.
ZORBASE_API bool AssmTranNumberNext(int16_t gnrl, bool reserve, char* text);
// A typed number in its stored form: right-aligned in 10 characters.
ZORBASE_API void AssmTranNumberForm(const char* typed, char number[kAssmTranNumberSize]);
// Reads the header of a number: 0, or the record manager's status (not shown).
ZORBASE_API int AssmHeaderRead(int16_t headers, const char* number, TagAssmHeader* header);

// The rows of assembly's bill for units assemblies. stored: the transaction
// on file being edited (null for a new one); its lines give the overrides
// and what each holds. 0; kMsgAssmNoBill or kMsgAssmComponentMissing (shown);
// or a failing status (reported).
ZORBASE_API int AssmRowsBuild(const AssmTranFiles& files, const char* assembly, int units, char direction,
                              const TagAssmHeader* stored, std::vector<AssmTranRow>* rows);

// Saves header (filled but for its flags and amount) with rows, as one
// record-manager transaction: the lines, the net change of what the
// transaction holds on the committed quantities, and the header through the
// audit log. stored: the transaction as on file when it was opened, null for
// a new one. 0, or the failure (reported): nothing written then.
ZORBASE_API int AssmTranSave(const AssmTranFiles& files, AuditLog* audit, TagAssmHeader* header,
                             const std::vector<AssmTranRow>& rows, const TagAssmHeader* stored);
// Marks the transaction deleted, as one record-manager transaction: its
// lines go, what the stored one held is given back, and the header stays
// with "DELETED". header: number, product, date, direction and fraction
// filled. 0, or the failure (reported): nothing written then.
ZORBASE_API int AssmTranDelete(const AssmTranFiles& files, AuditLog* audit, TagAssmHeader* header,
                               const TagAssmHeader* stored);
