// Ledger entries saved as the program saves them: through its ledger writer,
// numbered by their journal's counter, their lines numbered and dated by the
// writer, and posted by the routine a journal entry posted at once goes
// through. Only programs that link ZorBase call it.
#pragma once
#include "builders.h"

namespace glsave {

// Saves the entry (e.number is not used: the journal gives the next one) and
// posts it when e.posted is 'Y'. The header and lines as stored; a refusal
// fails the test.
build::GLEntryRecords Save(const build::GLEntry& e);

}  // namespace glsave
