// Generation of recurring journal entries (menu command 243): for one date,
// every recurring entry of a code range that is still due becomes a general
// journal entry with its register entries, posted at once when asked, and
// the recurring entry counts it.
#pragma once
#include <cstdint>
#include <vector>

#include "core/screenfields.h"
#include "export.h"
#include "records/gltran_record.h"

// The controller of command 243. Returns 0.
ZOR2_API int GenRecurGLScreen();
// The screen's fields: date, code range, post now.
const FieldBindings& GenRecurGLFieldTable();

// The open files a run works on.
struct GenRecurFiles {
  int16_t glHeaders = 0;
  int16_t glLines = 0;
  int16_t journals = 0;
  int16_t recurHeaders = 0;
  int16_t recurLines = 0;
  int16_t accounts = 0;
};

struct GenRecurRequest {
  int32_t date = 0;
  const char* from = "";  // blank: from the first code
  const char* to = "";    // blank: to the last code
  bool post = false;
};

enum class GenRecurEnd {
  kDone,          // every due entry generated (and posted when asked)
  kNothingDue,    // no recurring entry of the range was due
  kFromAfterTo,   // the range is empty: nothing read
  kStopped,       // a failure ended the run (shown); the entries before it stay
};

struct GenRecurOutcome {
  GenRecurEnd end = GenRecurEnd::kDone;
  int generated = 0;
  int posted = 0;
};

// The run. Entries are made several to a record-manager transaction, each
// whole in a savepoint of its own: journal number, header, lines, register
// entries and the recurring entry's count and date land together or not at
// all; a failed entry leaves the ones before it to be committed and ends the
// run (a failed commit keeps none of its group). With post, each group is
// posted by the batch posting once committed, each entry whole; a posting
// that fails leaves its entry saved and unposted and ends the run.
ZOR2_API GenRecurEnd GenRecurGLGenerate(const GenRecurFiles& files, const GenRecurRequest& request,
                                        GenRecurOutcome* outcome);

// A blank end leaves that side of the range open; codes compare bytewise.
ZOR2_API bool GenRecurGLInRange(const char* from, const char* to, const char* code);
// Limit 'T': while fewer than the number of times were generated; any other
// limit: while the end date is not before the date.
ZOR2_API bool GenRecurGLIsDue(int32_t date, const TagGLRecurHeader& header);
// The amounts of percentage lines on a base balance of 100 * factor: each
// side's total is its percentages' sum times the factor rounded once, and
// the rest its lines' own rounding leaves goes on its largest line. Comment
// lines carry nothing.
ZOR2_API void GenRecurGLAmounts(std::vector<TagLedgerDetail>* lines, double factor);
