// The weight units of ZORWUNI for the product screen, the billing
// calculations and the printed forms: the default unit, one unit by its code,
// the built-in unit "gm", whether a unit is in use, and converting a weight.
//
// Functions that take a handle keep its key path and put its record
// position back.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/weightunit_record.h"

inline constexpr char kWeightUnitBuiltIn[] = "gm";

// Messages of the weight units.
inline constexpr int kMsgWUnitDefaultExists = 1743;
inline constexpr int kMsgWUnitProductUses = 1745;
inline constexpr int kMsgWUnitCodeMissing = 1747;
inline constexpr int kMsgWUnitFactor = 1765;
inline constexpr int kMsgWUnitDeleteQuestion = 1767;
inline constexpr int kMsgWUnitInvoiceUses = 1775;
inline constexpr int kMsgWUnitBuiltIn = 1777;

// A unit code as stored: lower case, blank-padded to 6, NUL (out: 7 bytes).
void WUnitCodeKey(char* out, const char* code);

// 1 when a unit other than record's is marked as the default.
uint8_t WeightDefaultExist(const TagWeightUnit* record, int16_t handle);
// 1 when a product (handle: ZORPROD, or 0 to open it here) names the unit.
// A read that fails counts as in use.
uint8_t WUnitUsedInProduct(const TagWeightUnit* record, int16_t handle);
// The same over the invoice headers of ZORINHD.
uint8_t WUnitUsedInInvHeader(const TagWeightUnit* record, int16_t handle);
// The default unit, else "gm", else the first unit after it, into record (47
// bytes). 1 when one was copied. restorePosition puts the handle's record
// back (it is always put back when nothing was found).
ZORBASE_API int32_t GetWUnitDefault(void* record, int16_t handle, uint8_t restorePosition);
// 1 when the unit is the built-in "gm"; showMessage shows 1777 then.
uint8_t WUnitIsDefault(const TagWeightUnit* record, int16_t unused, uint8_t showMessage);

// The unit of exactly that code (lower-cased and padded as stored) into
// record (47 bytes). 1 when found. A failed read, a code not on file
// included, stores its status in *status when given (0 on success), else it
// is reported.
ZORBASE_API uint8_t GetWUnitRecord(const char* code, void* record, int16_t handle, int16_t* status);

// The weight times the unit's factor, rounded to 4 decimals; 0 when the unit
// cannot be read. handle < 0 opens ZORWUNI here.
double WUnitConvert(const char* code, double weight, int16_t handle);
