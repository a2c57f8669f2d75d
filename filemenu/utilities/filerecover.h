// Repairs of one data file, run from the file utilities for a file or a file
// group: dropping the supplemental indexes added at run time, and recovering
// a file by copying every record, in physical order, into a fresh file with
// the program's own keys that then takes its place. Both expect the caller's
// status window (the file in field 0; recovery writes the record number into
// field 1 and the percent into field 2).
#pragma once
#include <cstdint>
#include <string>

struct TagForm;

// Messages of the end of a recovery beyond the plain "recovered".
inline constexpr int kMsgRecoverRejects = 12011;     // records kept in a reject file
inline constexpr int kMsgRecoverNoPeriods = 12013;   // cash period dates left unfilled

// What a recovery (or a run of them) has to tell at its end.
struct RecoverNotes {
  int32_t rejects = 0;      // records kept in reject files, for a key already taken
  std::string rejectFile;   // the last reject file written
  bool noPeriods = false;   // cash headers recovered without their period dates
};

// 0 when at least one supplemental index was found (and dropped), 4 when the
// file has none, else a status. A missing file gives 12, or 0 when the file
// need not exist; a read-only folder 94.
int DropIndexes(TagForm* form, int fileId, int* cancel);

// 0, a record-manager status, 12 for a missing file that must exist, 94 for
// a read-only folder, -1 without a record buffer. The whole copy is one
// transaction: a failure leaves the file as it was and no work file. notes
// (may be null) gathers what the end message tells.
int FileRecover(TagForm* form, int fileId, int* cancel, int noPoll, RecoverNotes* notes = nullptr);

// Recovers every file of the company without a screen of its own; missing
// files are passed over. Always 0.
int RecoverAllFiles();
