/*
 * Runs the pick list of workstations, showing for a row the printer name from the settings store
 * in place of the one in the station file. The three read routines wrap the standard ones and
 * replace the name after a successful read, so the record handed to the caller carries it too.
 * Deleting goes through a check of its own before the standard delete. The file is either opened
 * for the call or borrowed from the caller.
 */
#include "lookups/flystations.h"

#include <strings.h>

#include <cstring>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "records/station_record.h"
#include "settings/stationprinter.h"

namespace {

constexpr int kStnFile = kStationFile;
constexpr int kTitle = 548;
constexpr int kMsgStationInUse = 1529;

StationRecord* RowOf(TagLookUp* lookup) { return static_cast<StationRecord*>(lookup->data->record); }

// The printer of the settings store over the first printer's name. Only the
// name is replaced: a longer name from the store is cut to the field, so the
// printer's own settings behind it in the record stay as they are.
void PrinterFill(TagLookUp* lookup) {
  StationRecord* row = RowOf(lookup);
  // One byte longer than the field and zeroed, since a station id may fill its width without a
  // terminator.
  char id[kStationIdSize + 1] = {};
  std::memcpy(id, row->id, kStationIdSize);
  char name[kStationPrinterNameMax + 1] = {};
  StationPrinterNameGet(id, name, sizeof name);
  PkTextCopy(row->printers[0].name, sizeof row->printers[0].name, name);
}

// This, the search and the position routine all need the overlay; a path without it would show the
// printer name stored in the file.
int32_t StationRead(TagLookUp* lookup) {
  int st = LookupReadRecord(lookup);
  if (st == 0) PrinterFill(lookup);
  return st;
}

int32_t StationSearch(TagLookUp* lookup) {
  int st = LookupReadSearch(lookup);
  if (st == 0) PrinterFill(lookup);
  return st;
}

int32_t StationPosition(TagLookUp* lookup) {
  const int32_t op = lookup->data->operation;
  int st = LookupReadPos(lookup);
  // Just the two goto operations are followed by the overlay, tested on the operation as it was
  // before the call.
  if (st == 0 && (op == kFdOpGoto1 || op == kFdOpGoto2)) PrinterFill(lookup);
  return st;
}

// Compares without regard to case or surrounding blanks, so "main  " matches "MAIN". The sizes
// bound the copies, as a field may lack a terminator; text beyond 127 bytes is ignored.
bool SameStation(const char* a, size_t aSize, const char* b, size_t bSize) {
  char x[128] = {}, y[128] = {};
  std::memcpy(x, a, std::min(aSize, sizeof x - 1));
  std::memcpy(y, b, std::min(bSize, sizeof y - 1));
  PkTextNormalize(x, kPkTrimBoth);
  PkTextNormalize(y, kPkTrimBoth);
  return strcasecmp(x, y) == 0;
}

int32_t StationDeleteKey(TagLookUp* lookup) {
  if (!lookup->rowShown) return LookupDeleteRecord(lookup);  // beeps
  const StationRecord* row = RowOf(lookup);
  const SharedState* state = SharedStateGet();
  // Without a shared state there is no current station to protect, and the check of the default id
  // stands alone.
  const bool current = state && SameStation(row->id, sizeof row->id, state->stationId, sizeof state->stationId);
  const bool standard = SameStation(row->id, sizeof row->id, kStationDefaultId, std::strlen(kStationDefaultId));
  if (current || standard) {
    MsgShow(kMsgStationInUse, 1);
    return 0;
  }
  return LookupDeleteRecord(lookup);
}

const FlyList kStations{
    .file = kStnFile,
    .recordLength = kStationRecordSize,
    .title = kTitle,
    .columnsFile = kStnFile,
    .columnRows = 3,
    .fields = {1, 2},
    .keyGroups = kKeysLookup | kKeysDelete | kKeysAdd,
    .keys = {FlyDisable(kPkKeyF5), {kPkKeyF6, &StationDeleteKey}},
    .keyNumber = kStationKeyId,
    .readRecord = &StationRead,
    .readSearch = &StationSearch,
    .rowPosition = &StationPosition,
};

}  // namespace

// Returns 1 for a choice even when record is null, so a caller may run the list without taking the
// row.
int FlyStations(const char* startCode, int16_t handle, void* record, int top, int left, int rows, int width) {
  FileHandle file;
  if (handle == 0) {
    if (int st = file.Open(kStnFile, nx::kModeNormal)) {
      MsgDbError(st, 1, -100, kStnFile, 0);
      return 0;
    }
  } else {
    // A borrowed handle stays the caller's and is left open, whereas one opened above is closed
    // when file goes out of scope.
    file = FileHandle::Borrow(handle);
  }
  FlyFrame frame(kStations, file.get());
  if (!frame.Ok()) return 0;
  frame.Window(top, left, rows, width);
  frame.Start(startCode);
  const bool chosen = frame.Run() != 0;
  if (chosen && record) std::memcpy(record, frame.Row(), kStationRecordSize);
  return chosen ? 1 : 0;
}
