// Binding the time-billing link libraries (KYCTLINK.so, CTDBAP32.so) from
// the program folder. The program binds them at start and frees them at exit.
#pragma once
#include <cstdint>

#include "core/export.h"

// Drops whatever an earlier load bound, then binds both libraries by their
// absolute paths in the program folder: one of the same name elsewhere on the
// system is never loaded. 0 when both were loaded, 1 when either could not
// be (the link library's entries stay bound without the database library).
// The two values are handed to DB_HeaderRecords.
ZORBASE_API int ChrolinkLoad(int32_t value1, int32_t value2);
// Frees both libraries; every forwarder gives its unbound answer after.
ZORBASE_API void ChrolinkUnload();
// A library that is there but could not be loaded, named in a box for a
// link command about to run: true when shown (the command then does nothing).
ZORBASE_API bool ChrolinkLoadFailureShown();
