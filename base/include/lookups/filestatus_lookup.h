// The pick list of the file-status table (core/filestatus.h).
#pragma once

#include "core/export.h"
#include "core/filestatus.h"

// The list of the table at the placement; true when the user chose an entry,
// which is then in entry.
ZORBASE_API bool FileStatusLookup(FileStatusEntry* entry, int row, int column, int height, int width);
