/*
 * Keeps a serial number record and its movement records in step when movements are saved, removed
 * or deleted in bulk. The work that touches both files runs inside a TxnScope, and an early return
 * without Commit rolls it back. SerialNumUndoMove and SerialNumDeleteMoves open no transaction
 * themselves and rely on their caller's. Deletes and updates pass no key and act on the record the
 * handle stands on, so a read of that record on the same handle must come before them.
 */
#include "maint/serial/serial_routines.h"

#include <cstdint>
#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"

namespace {

bool Ended(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

// Works on either record type because both begin with the same key bytes, item code then serial
// number. The comparison is bytewise, so both sides must already be in key form.
bool SameSerial(const void* a, const void* b) { return std::memcmp(a, b, kSerialKeySize) == 0; }

// The inverse of SerialNumApplyMove's flag change.
void ReverseFlag(SerialNumRec* serial, char movement) {
  // The flag turns back only if it still has the value the movement would have left. Undoing an
  // Out with the flag at 'N' gives 'Y'; with the flag already at 'Y' nothing changes.
  if (movement == kSerialMoveOut && serial->inStock == 'N') serial->inStock = 'Y';
  else if (movement == kSerialMoveIn && serial->inStock == 'Y') serial->inStock = 'N';
}

#pragma pack(push, 1)
// Byte image of a kSerialMoveKeyDate key: 36 bytes of serial key, 4 of date and 4 of link make the
// 44 asserted below. Order and packing must match the index, or the searches land in the wrong
// place.
struct MoveDateKey {
  char serial[kSerialKeySize];
  int32_t date;
  int32_t link;
};
#pragma pack(pop)
static_assert(sizeof(MoveDateKey) == 44);

}  // namespace

// Returns 1 if a movement is on file for the serial, else 0. The handle's position is saved first
// and put back last, so a caller working through the same handle does not lose its place.
int SerialNumMoveExists(int16_t moves, const SerialNumRec* serial) {
  uint32_t position = 0;
  const bool positioned = NxPosition(nx::kOpGetPosition, moves, &position) == nx::kOk;
  int found = 0;
  {
    // The inner block ends path's life before the position is restored, so its destructor has
    // already run by then.
    KeyPath path(moves, kSerialMoveKeySerial);
    char key[kSerialKeySize];
    std::memcpy(key, serial, sizeof key);
    SerialNumMove move{};
    const int st = NxRead(nx::kOpGetEqual, moves, key, &move, sizeof move);
    if (st == nx::kOk) found = SameSerial(&move, serial) ? 1 : 0;
    else if (!Ended(st)) MsgDbError(st, 1, nx::kOpGetEqual, kSerialDetailFile, 0);
  }
  if (positioned) NxPosition(nx::kOpRestorePosition, moves, &position);
  return found;
}

// Sets lastDate to the date of the serial's latest remaining movement. It looks for the first key
// at or after the day following the removed date, then steps back one record. With movements dated
// 90 and 100 and the latter removed, the search starts at 101 and the step back lands on 90. Only
// the record in memory changes; the caller writes it.
int SerialNumDateRecompute(int16_t moves, SerialNumRec* serial, const SerialNumMove& removed) {
  MoveDateKey key{};
  std::memcpy(key.serial, &removed, kSerialKeySize);
  // The date must be below INT32_MAX or this addition overflows, which is why SerialMoveSave
  // probes with INT32_MAX - 1.
  key.date = removed.date + 1;
  key.link = removed.link;
  KeyPath path(moves, kSerialMoveKeyDate);
  SerialNumMove found{};
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, moves, &key, &found, sizeof found);
  // A later record found means the file holds movements, even when none
  // comes before the key.
  const bool later = st == nx::kOk;
  if (st == nx::kOk) {
    op = nx::kOpGetPrevious;
    st = NxRead(op, moves, &key, &found, sizeof found);
  } else if (st == nx::kEndOfFile) {
    // Nothing lies at or after the key, so the last record of the file is the one just before it.
    op = nx::kOpGetLast;
    st = NxRead(op, moves, &key, &found, sizeof found);
  }
  if (st == nx::kOk) {
    // The neighbour may belong to another serial, in which case this one has no earlier movement
    // and the date becomes 0.
    serial->lastDate = SameSerial(&found, serial) ? found.date : 0;
    return 0;
  }
  if (st != nx::kEndOfFile) return MsgDbError(st, 1, op, kSerialDetailFile, 0), st;
  if (later) serial->lastDate = 0;
  return 0;
}

// Takes a movement's effect back out of its serial, which is read from file into *serial. The
// movement must already be deleted: both the check for remaining movements and the date search
// would otherwise find it again. A not-found status means the serial itself is missing, and no
// message is shown for it.
int SerialNumUndoMove(int16_t serials, int16_t moves, int deleteWhenLast, SerialNumRec* serial,
                      const SerialNumMove* move) {
  if (move->movement == 0) return 0;
  char key[kSerialKeySize];
  std::memcpy(key, move, sizeof key);
  int st = NxRead(nx::kOpGetEqual, serials, key, serial, sizeof *serial);
  if (Ended(st)) return st;
  if (st != nx::kOk) return MsgDbError(st, 1, nx::kOpGetEqual, kSerialNumberFile, 0), st;
  if (deleteWhenLast != 0 && SerialNumMoveExists(moves, serial) == 0) {
    st = NxWrite(nx::kOpDelete, serials, nullptr, serial, sizeof *serial);
    if (st != nx::kOk) MsgDbError(st, 1, nx::kOpDelete, kSerialNumberFile, 0);
    return st;
  }
  ReverseFlag(serial, move->movement);
  // Only a movement carrying the serial's last date can have set it; removing an older one leaves
  // the date alone.
  if (move->date == serial->lastDate) {
    st = SerialNumDateRecompute(moves, serial, *move);
    if (st != nx::kOk) return st;
  }
  st = NxWrite(nx::kOpUpdate, serials, nullptr, serial, sizeof *serial);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kSerialNumberFile, 0);
  return st;
}

int SerialNumDeleteMove(int16_t serials, int16_t moves, int deleteWhenLast, SerialNumRec* serial,
                        const SerialNumMove* move) {
  TxnScope txn(kSerialDetailFile);
  int st = txn.Begin();
  if (st != nx::kOk) return st;
  // The delete works on a copy, so the caller's movement stays as read for the undo that follows.
  SerialNumMove copy = *move;
  st = NxWrite(nx::kOpDelete, moves, nullptr, &copy, sizeof copy);
  if (st != nx::kOk) return MsgDbError(st, 1, nx::kOpDelete, kSerialDetailFile, 0), st;
  st = SerialNumUndoMove(serials, moves, deleteWhenLast, serial, move);
  // A serial that is not on file has nothing to undo.
  if (st != nx::kOk && !Ended(st)) return st;
  return txn.Commit();
}

namespace {

// Deletes every movement under one link, along with serials left without movements, in one
// transaction. Success is reported as the not-found status that ended the loop, not as kOk.
int LinkMovesDelete(int16_t serials, int16_t moves, int32_t* link) {
  NxSetDefaults(moves, kSerialMoveKeyLink, -1);
  TxnScope txn(kSerialDetailFile);
  int st = txn.Begin();
  if (st != nx::kOk) return st;
  int32_t key = *link;
  SerialNumMove move{};
  SerialNumRec serial{};
  st = NxRead(nx::kOpGetEqual, moves, &key, &move, sizeof move);
  if (st != nx::kOk && !Ended(st)) MsgDbError(st, 1, nx::kOpGetEqual, kSerialDetailFile, 0);
  const bool any = st == nx::kOk;
  while (st == nx::kOk) {
    const int failed = SerialNumDeleteMove(serials, moves, 1, &serial, &move);
    if (failed != nx::kOk) return failed;  // the scope rolls back what was deleted
    // The record just read is gone, so the same equal read finds the next one left. Three
    // movements under a link take four reads, the last finding nothing.
    key = *link;
    st = NxRead(nx::kOpGetEqual, moves, &key, &move, sizeof move);
  }
  if (!Ended(st)) return st;
  const int end = txn.Commit();
  if (end != nx::kOk) return end;
  // Cleared only after the commit, so a failed run leaves the caller's link usable.
  if (any) *link = 0;
  return st;
}

}  // namespace

// Returns 0 when there is no link or a file does not open, and otherwise the status of
// LinkMovesDelete. *link turning 0 is what shows that movements were deleted.
int SerialNumDeleteInfo(int32_t* link) {
  if (link == nullptr || *link == 0) return 0;
  FileHandle serials, moves;
  if (serials.Open(kSerialNumberFile, nx::kModeNormal, OpenReport::kAll) != nx::kOk) return 0;
  if (moves.Open(kSerialDetailFile, nx::kModeNormal, OpenReport::kAll) != nx::kOk) return 0;
  const int box = PkWorkingOpen("RSMsgDeletingSNInfo");
  const int st = LinkMovesDelete(serials.get(), moves.get(), link);
  if (box > 0) PkWorkingClose(box);
  return st;
}

// Deletes all movements of one serial without undoing their effect, since the serial goes too. A
// completed pass never returns kOk; on a failure, result names the operation that stopped it.
int SerialNumDeleteMoves(int16_t moves, const SerialNumRec& serial, SerialNumMove* work, PostResult* result) {
  std::memset(result->keyText, 0, sizeof result->keyText);
  std::memcpy(result->keyText, &serial, kSerialKeySize);
  result->fileId = kSerialDetailFile;
  result->operation = nx::kOpGetGreaterOrEqual;
  KeyPath path(moves, kSerialMoveKeySerial);
  char key[kSerialKeySize];
  std::memcpy(key, &serial, sizeof key);
  int st = NxRead(nx::kOpGetGreaterOrEqual, moves, key, work, sizeof *work);
  while (st == nx::kOk && SameSerial(work, &serial)) {
    st = NxWrite(nx::kOpDelete, moves, nullptr, work, sizeof *work);
    if (st != nx::kOk) {
      result->operation = nx::kOpDelete;
      break;
    }
    st = NxRead(nx::kOpGetNext, moves, key, work, sizeof *work);
    if (st != nx::kOk) result->operation = nx::kOpGetNext;
  }
  // Past the serial's last movement: a full pass.
  if (st == nx::kOk) st = nx::kEndOfFile;
  if (st != nx::kOk) std::memcpy(result->keyText, work, kSerialKeySize);
  result->status = st;
  return st;
}

// Deletes the movements first, then the serial, in one transaction. The serials handle must stand
// on the serial's record. Declining returns kSerialDeclined before anything is touched, result
// included.
int SerialNumDelete(int16_t serials, int16_t moves, SerialNumRec* serial, SerialNumMove* work, PostResult* result,
                    int ask) {
  if (ask != 0) {
    int choice = 1;
    if (MsgAsk(kMsgSerialDeleteQuestion, 1, &choice, kButtonsYesNo) != 0 || choice != 1) return kSerialDeclined;
  }
  TxnScope txn(kSerialNumberFile);
  int st = txn.Begin();
  if (st != nx::kOk) return st;
  st = SerialNumDeleteMoves(moves, *serial, work, result);
  if (st != nx::kOk && !Ended(st)) return st;
  // Until here result describes the movement pass; from here on it describes the delete of the
  // serial.
  std::memset(result, 0, sizeof *result);
  result->fileId = kSerialNumberFile;
  result->operation = nx::kOpDelete;
  std::memcpy(result->keyText, serial, kSerialKeySize);
  st = NxWrite(nx::kOpDelete, serials, nullptr, serial, sizeof *serial);
  if (st == nx::kOk) st = txn.Commit();
  result->status = st;
  return st;
}

// Inserts the movement when stored is null, else updates the record the moves handle stands on,
// and carries the effect to the serial. *serial and *position change only after the commit. On a
// conflict, *move is overwritten with the record as it is on file.
int SerialMoveSave(int16_t serials, int16_t moves, SerialNumRec* serial, SerialNumMove* move,
                   const SerialNumMove* stored, uint32_t* position) {
  SerialNumRec changed = *serial;
  if (stored == nullptr) {
    SerialNumApplyMove(&changed, *move);
  } else if (stored->movement != move->movement) {
    // The old movement's effect comes off before the new one is applied, or the flag would reflect
    // both.
    ReverseFlag(&changed, stored->movement);
    SerialNumApplyMove(&changed, *move);
  } else if (move->date > changed.lastDate && move->movement != 0) {
    changed.lastDate = move->date;
  }
  // A correction that moves the serial's latest movement back in time leaves
  // the serial's date to whatever movement is now the latest.
  const bool redate = stored != nullptr && stored->date == serial->lastDate && move->date < stored->date;
  TxnScope txn(kSerialDetailFile);
  int st = txn.Begin();
  if (st != nx::kOk) return st;
  uint32_t at = 0;
  if (stored == nullptr) {
    st = NxWrite(nx::kOpInsert, moves, nullptr, move, sizeof *move);
    if (st != nx::kOk) return MsgDbError(st, 1, nx::kOpInsert, kSerialDetailFile, 0), st;
    st = NxPosition(nx::kOpGetPosition, moves, &at);
    if (st != nx::kOk) return MsgDbError(st, 1, nx::kOpGetPosition, kSerialDetailFile, 0), st;
  } else {
    // Taken before the update so that a conflict can be answered by rereading the same record.
    st = NxPosition(nx::kOpGetPosition, moves, &at);
    if (st == nx::kOk) st = NxWrite(nx::kOpUpdate, moves, nullptr, move, sizeof *move);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpUpdate, kSerialDetailFile, 0);
      // Last writer does not win: the user sees what the other station wrote.
      if (st == nx::kConflict) NxRead(nx::kOpGetDirect, moves, &at, move, sizeof *move);
      return st;
    }
  }
  // Must follow the update, because the search reads the file and has to meet the corrected date
  // there.
  if (redate) {
    SerialNumMove probe = *move;
    probe.date = INT32_MAX - 1;  // past every real date: the recompute finds the latest
    probe.link = INT32_MAX;
    if ((st = SerialNumDateRecompute(moves, &changed, probe)) != nx::kOk) return st;
  }
  // The serial handle may have moved since the serial was read.
  SerialNumRec onFile{};
  char key[kSerialKeySize];
  std::memcpy(key, &changed, sizeof key);
  // op follows the current step so that the message below names the one that failed.
  int op = nx::kOpGetEqual;
  st = NxRead(op, serials, key, &onFile, sizeof onFile);
  if (st == nx::kOk) {
    op = nx::kOpUpdate;
    st = NxWrite(op, serials, nullptr, &changed, sizeof changed);
  }
  if (st != nx::kOk) return MsgDbError(st, 1, op, kSerialNumberFile, 0), st;
  st = txn.Commit();
  if (st != nx::kOk) return st;
  *serial = changed;
  if (position != nullptr) *position = at;
  return 0;
}
