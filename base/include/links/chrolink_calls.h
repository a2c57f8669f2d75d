// The time-billing link's forwarders that the menu libraries call. Each is
// one of the entries of inc/chrolink.h, declared here with its export mark
// and the same signature (the forwarders' own declarations follow this one,
// so a signature that drifted does not compile).
#pragma once
#include <cstdint>

#include "core/export.h"

// Company links.
ZORBASE_API int16_t CLDbGetHandle(int32_t kind);
ZORBASE_API int32_t CLDbReadActiveCID();
ZORBASE_API void* CLDbGetCID();
ZORBASE_API void CLDbSetCID(const void* link);
ZORBASE_API int32_t CLDbChangeActiveCID(const void* link);
ZORBASE_API int32_t CLDbModifyCID(int16_t operation, void* link);
ZORBASE_API int32_t CLDbSlipDetailsExist();
ZORBASE_API int32_t CTDbExists(const char* folder);
