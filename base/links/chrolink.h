// The time-billing link: one forwarder per entry of the two link libraries
// (inc/chrolink.h). A forwarder calls its entry when it is bound and
// otherwise gives the entry's unbound answer, so that every caller runs
// unchanged while the time-billing product is not installed.
#pragma once
#include <cstdint>

#include <chrolink.h>  // the entries (inc/), not this file

#include "links/chrolink_calls.h"  // first: the exported ones keep their mark
#include "links/chrolink_load.h"

// Byte 20 of a slip detail: 'E' an expense.
inline constexpr int kSlipDetailKindAt = 20;
inline constexpr char kSlipDetailExpense = 'E';

// Why the last load failed, or empty: a library that is absent is no failure.
const char* ChrolinkLoadError();
// The folder the libraries are loaded from (an absolute path), in place of
// the program's own; empty or null returns to the program's. For tests.
void ChrolinkFolderSet(const char* folder);

// A table bound in place of the loaded libraries, or null (unbound). Returns
// the previous. Lets a test answer for the libraries without loading any.
const ChrolinkTable* ChrolinkTableSet(const ChrolinkTable* table);

// Whether the time-billing user may post: rights 60 and 63 in the current
// database (1), else 0.
int ChrolinkTestPostSecurity();

#define CHROLINK_FORWARDER_F(no, R, name, lib, params, args, unbound) R name params;
#define CHROLINK_FORWARDER_P(no, name, lib, params, args) void name params;
CHROLINK_ENTRIES(CHROLINK_FORWARDER_F, CHROLINK_FORWARDER_P)
#undef CHROLINK_FORWARDER_F
#undef CHROLINK_FORWARDER_P
// Asks with the two values the loader was given.
int32_t DB_HeaderRecords();
// Export 3340 forwards the same entry as 3339.
void* DB_CTOpenDefaultDatabase2(const char* folder, void* window);
