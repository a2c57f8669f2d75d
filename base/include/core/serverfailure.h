// A company on a database server: once the server is gone every call fails
// alike, so what the user is told of it is the server's own words, naming
// the server and the database, once for one action.
#pragma once
#include "core/export.h"

// Shows message number with the server's words under it, in one box, when
// status at path is a failure of the server that holds the file; false
// (nothing shown) otherwise.
ZORBASE_API bool MsgShowServerFailure(int number, int help, int status, const char* path);
