// SQLite's memory, taken from small lists of freed blocks kept per thread.
#pragma once

namespace nx::detail {

// Hands SQLite the allocator; once, before the library starts (refused
// harmlessly when something started it first).
void KeepSqliteMemoryAtHand();

}  // namespace nx::detail
