// Keeping a serial number (ZORSNUM) consistent with its movements (ZORSNDT):
// the routines the document and inventory lines and the serial-number screen
// share. Statuses are the record manager's; failures are reported through
// MsgDbError where they happen unless a routine says otherwise. A routine
// that writes both files does so in one transaction, or in the caller's when
// one is open (the caller's end or abort then decides).
#pragma once
#include <cstdint>

#include "core/export.h"
#include "posting/postresult.h"
#include "records/serial_record.h"

// Reverses a movement already gone from ZORSNDT on its serial record, read
// into *serial: deleteWhenLast non-zero removes a serial left without any
// movement; otherwise the flag is turned back and, when the movement carried
// the serial's date, the date is taken from what remains. A movement without
// a letter changes nothing; a serial not on file gives 4 or 9, unreported.
int SerialNumUndoMove(int16_t serials, int16_t moves, int deleteWhenLast, SerialNumRec* serial,
                      const SerialNumMove* move);

// Deletes the movement the ZORSNDT handle stands on (its contents in *move)
// and undoes it on the serial, as one unit: the first failure is returned and
// nothing of the pair stays.
ZORBASE_API int SerialNumDeleteMove(int16_t serials, int16_t moves, int deleteWhenLast, SerialNumRec* serial,
                        const SerialNumMove* move);

// Removes every movement of one document line and sets *link to 0. Nothing
// happens for a null pointer or a link of 0. It stops at the first movement
// that cannot be deleted (a peer's lock gives 84 at once): nothing is
// deleted then and the link is left. Returns the last read's status (4 or 9
// after a full pass) or the failure's.
ZORBASE_API int SerialNumDeleteInfo(int32_t* link);

// 1 when ZORSNDT holds a movement of the serial, else 0; the handle's key
// path and current record are kept.
int SerialNumMoveExists(int16_t moves, const SerialNumRec* serial);

// Deletes the serial the ZORSNUM handle stands on with all its movements in
// one transaction. ask non-zero asks first (27 when declined). result names
// the file, operation and key of a failure; nothing is reported here.
int SerialNumDelete(int16_t serials, int16_t moves, SerialNumRec* serial, SerialNumMove* work, PostResult* result,
                    int ask);

// Deletes the movements of the serial without undoing them; 4 or 9 after a
// full pass. result as for SerialNumDelete.
int SerialNumDeleteMoves(int16_t moves, const SerialNumRec& serial, SerialNumMove* work, PostResult* result);

// The serial's date after the removal of `removed`: the date of its latest
// movement left, 0 when it has none whatever the other serials' keys, and
// unchanged when ZORSNDT is empty.
int SerialNumDateRecompute(int16_t moves, SerialNumRec* serial, const SerialNumMove& removed);

// Writes one movement of the serial and the serial record it changes as one
// unit, so that the two never disagree. stored null: *move is inserted and
// its position goes to *position. Otherwise *move replaces the movement the
// ZORSNDT handle stands on, whose stored contents are *stored: a changed
// letter first undoes the stored one on the serial, and a movement that gave
// the serial its date and is moved back in time leaves the serial the date
// of its latest movement then. The serial is updated
// in memory only when all is written. 80 (a peer changed the movement since
// it was read) is reported and *move receives the movement as now stored.
int SerialMoveSave(int16_t serials, int16_t moves, SerialNumRec* serial, SerialNumMove* move,
                   const SerialNumMove* stored, uint32_t* position);

inline constexpr int kMsgSerialDeleteQuestion = 1335;
inline constexpr int kSerialDeclined = 27;
