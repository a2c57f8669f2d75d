// Companies and their files made on a database server from the folders of
// this machine.
#pragma once
#include <cstdint>

namespace nx::detail {

// A data file copied between a folder's own database and a server (either
// way), through the record manager's own calls: its specification and keys,
// then its records in the order of their positions in one transaction; a
// copy that fails takes away the file it made.
int16_t CopyAcrossEngines(const char* from, const char* to, int16_t overwrite);

}  // namespace nx::detail
