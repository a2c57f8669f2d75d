// The key segments of one data file, read from the compiled key definitions
// (WZORIDX.DB), for the kinds that create data files of their own.
#pragma once
#include <string>
#include <vector>

#include "nexdb/nexdb.h"

namespace rc {

// Appends the segments of `table` (a data-file name such as "ZORGEN2.DB") in
// key order and sets *keyCount. 0, or the failing status after a message
// that begins with `tool`.
int ReadKeySpecs(const std::string& keyDefs, const char* table, const char* tool, std::vector<nx::NxKeySpec>* specs,
                 int* keyCount);

}  // namespace rc
