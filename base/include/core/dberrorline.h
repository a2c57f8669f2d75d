#pragma once
#include <string>

#include "core/export.h"

// "Database error 4 on the tax codes, ZORTXTB, of company /data/acme." (base
// files: "in folder ..."); a path the table does not know is shown whole.
ZORBASE_API std::string DbErrorFirstLine(int status, const char* path);
