// Taking a deleted billing or purchasing document back out of what saving
// it posted: its open items, its salesperson's period totals, its
// check-register entry and its on-line GL transaction. Both routines join
// the caller's record-manager transaction; a failure is shown once (held
// until that transaction ends) and its status returned, so that the caller
// can abort everything.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/doc_record.h"

// The document's own open item and its advance payment's leave the
// open-items file with their headers' totals and history; the document item
// of an invoice or sales return leaves its salesperson's period totals.
// Purchase orders, and receivings and purchase returns paid at once, have
// none. 0 or the failing status.
ZORBASE_API int DocOpenItemsUnpost(int kind, int16_t openItems, const TagBiPoHeader* header);
// The check-register entry and the GL transaction the header keeps keys of
// are removed and the keys set to 0. 0 or the failing status (the keys are
// then as they were).
ZORBASE_API int DocRegisterLedgerUnpost(TagBiPoHeader* header);
