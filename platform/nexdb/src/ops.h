// Helpers shared by the operation files.
#pragma once
#include <functional>
#include <string>

#include "engine.h"

namespace nx::detail {

inline constexpr int kBusyTimeoutMs = 5000;
inline constexpr int kMaxOpenHandles = 4000;

void FinishPendingClose();
int16_t CountRecords(File* f, int64_t* n);
// The read operations of NxRead (without a lock bias), and those of them
// that go in physical order.
bool IsReadOp(int base);
bool Physical(int base);
// Statistics in their caller's layout: the file specification with count,
// every key's segments with its number of values (distinct(key index, &n)
// for a key with duplicates, count for the others), then the collating
// sequence when a key uses one. Copied to buffer as far as it goes.
int16_t StatOut(const Meta& m, int64_t count, const std::function<int16_t(size_t, int64_t*)>& distinct, void* buffer,
                uint16_t bufferLength, uint16_t* returnedLength);

}  // namespace nx::detail
