// The lookup-list engine: every pick list of the system fills a TagLookUp
// (the pick-list dialog's descriptor), its data block and a 32-byte work
// block, all cleared first, and runs one of the run routines below. After a
// chosen row the record is in the data block's record buffer.
//
// The routines a list hands over (readRecord, readSearch, rowPosition,
// select, startFind, searchEdit, print and key routines bound with
// LookupKeyBind) receive the descriptor and return an int:
//   readRecord   the row of data->operation (6 next, 7 previous, 12 first,
//                13 last) into the record buffer; 0, or 9 at the end
//   rowPosition  -3 saves the current row's position into position1, -4 into
//                position2; -1 / -2 return to that row (re-reading it); 0
//   readSearch   the first row whose key >= the key buffer
//   startFind    2 positioned on the start value, 1 after reading the first row
//   select, keys -5 re-read the rows, -4 show the row whose key is in the key
//                buffer, -3 start again at the key buffer, -2 re-read in
//                place, 0x7700 start again on the first row, -1 end the list;
//                0 carries on (select: 1 takes the row and ends the list)
#pragma once
#include <cstdint>

#include "core/dictionary.h"
#include "core/export.h"
#include "findery/findery.h"

inline constexpr int kLookupWorkSize = kFdWorkSize;
inline constexpr int kLookupMode = 4;  // the mode of nearly every list

// The standard dialog in mode 4. Non-zero when a row was chosen.
int LookupRun(TagLookUp* lookup);
// The dialog in mode 4 with the purchase history's fixed columns. Non-zero
// when a row was chosen.
int LookupRunFixedCols(TagLookUp* lookup);
// With a handle in the data block the database dialog (missing readers are
// the defaults), else the plain dialog whose rows come only from the list's
// own routines. Non-zero when a row was chosen, 0 when the list was left.
int LookupRunMode(TagLookUp* lookup, int mode);
// The dialog in mode 4 with filter columns: rows whose filter fields (column
// rows ended by an empty heading) differ from the values (one pointer per
// field, same order) are never shown. Without both, as LookupRun.
int LookupFilterRun(TagLookUp* lookup, const TagLookUpField* filterFields, void** filterValues);
// As LookupFilterRun, with the variables list of the form editor and the
// column list of the column dictionary (its fixed columns: FdColumnField).
int LookupVariablesRun(TagLookUp* lookup, const TagLookUpField* filterFields, void** filterValues);
int LookupColumnsRun(TagLookUp* lookup, const TagLookUpField* filterFields, void** filterValues);
// A file list in mode 4 on columns the caller built by hand (no dictionary):
// the file's own reading when the list gives no readers.
int LookupNoDictRun(TagLookUp* lookup);
// The folder dialog: a list whose rows come only from its own routines
// (the files of a folder), in mode 4.
int LookupDirRun(TagLookUp* lookup);
// Runs a prepared descriptor in the mode it carries (4 when none), with or
// without filter columns.
int LookupProcess(TagLookUp* lookup);
int LookupFilterProcess(TagLookUp* lookup, const TagLookUpField* filterFields, void** filterValues);
// The current row's place as a percentage of the file's records (-1 without
// a row), and positioning on the percentage in the data block's operation.
int LookupGetPercRelative(TagLookUp* lookup);
int LookupSeekPercRelative(TagLookUp* lookup);

// 13 takes the highlighted row as chosen; 20480 tells the running list that
// the shown records changed. 0, or -1 when the list is not running.
ZORBASE_API int LookupSendMsg(TagLookUp* lookup, int message);
// Bound by lists to Shift+F9: the next key order, on the same row.
int LookupSwitch(TagLookUp* lookup);
// Binds a key of the list (added to its key table when missing) to a routine
// that receives the descriptor. The index, or -1 when no room is left.
int LookupKeyBind(TagLookUp* lookup, int32_t key, LookupRoutine routine);

// The standard routines of a list over one data file. A record-manager
// failure other than the end of the list is reported (MsgDbError with the
// operation and the data block's file number) and returned.
int LookupReadRecord(TagLookUp* lookup);
int LookupReadPos(TagLookUp* lookup);
int LookupReadSearch(TagLookUp* lookup);
// Records in the list's file; -1 without a file.
int LookupGetDbRecords(TagLookUp* lookup);

// Row routines (rowMark). LookupRowMark marks every row the record manager
// can place on the list's file; LookupRowMarkDoc only the rows of documents
// not posted (a document header's or line's posted flag 'N', 'n' or empty),
// whose removal still takes effects out of products and open items.
ZORBASE_API int LookupRowMark(TagLookUp* lookup);
ZORBASE_API int LookupRowMarkDoc(TagLookUp* lookup);

// Key routine that deletes the highlighted record after asking message 1313:
// 0 with nothing highlighted (a beep) or after "No"; otherwise -5 (the list
// re-reads its rows), a failed delete reported first.
ZORBASE_API int LookupDeleteRecord(TagLookUp* lookup);

// A supplemental index over (field offset, length) ahead of the handle's
// current key, which becomes the handle's key path. True when it was
// created; nothing is reported.
bool LookupTempIndexCreate(int16_t handle, int fieldOffset, int fieldLength);
