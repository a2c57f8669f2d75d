// The ship-via screen (ZORSVIA, data file 85). Its record lives in its own
// state object: a caller's record buffer is read once (on F9), never written.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"
#include "findery/findery.h"
#include "records/shipvia_record.h"

inline constexpr int kMsgShipViaCodeMissing = 1713;
inline constexpr int kMsgShipViaDeleteQuestion = 1715;
inline constexpr int kAuditEntityShipVia = 13;

inline constexpr int kShipViaFieldCode = 1;
inline constexpr int kShipViaFieldName = 2;
inline constexpr int kShipViaFieldLine2 = 3;
inline constexpr int kShipViaFieldPhone = 4;

// The screen's fields and the record members they show.
const FieldBindings& ShipViaFieldTable();

// With a caller's block the final key cell (0x4400 saved, 0x4000 deleted,
// else 0), else 0; 0 too when the screen cannot start or the caller lacks
// the command right.
ZORBASE_API int32_t EditShipVia(TagLookUp* caller);
