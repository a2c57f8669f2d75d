// SQLite's page cache, kept by the record manager.
#pragma once

namespace nx::detail {

// Hands SQLite the cache; once, before the library starts (refused
// harmlessly when something started it first).
void KeepPagesOurWay();

}  // namespace nx::detail
