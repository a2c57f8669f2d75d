// Helpers shared by the operation files.
#pragma once
#include <string>

#include "engine.h"

namespace nx::detail {

inline constexpr int kBusyTimeoutMs = 5000;
inline constexpr int kMaxOpenHandles = 4000;

Handle* GetHandle(int16_t id);
void ReleaseHandleLocks(Handle* h);
void FinishPendingClose();
// Drops the handle's temporary key and what holds its entries.
void DropTempKey(Handle* h);
int16_t CountRecords(File* f, int64_t* n);
std::string KeyIndexSql(const KeyDef& k);

}  // namespace nx::detail
