// Pick lists of the master files. Each shows its file's records through the
// lookup engine, lets the user search and choose, copies the chosen record
// into the caller's buffer and remembers its code for the next list of the
// kind. The caller's handle is borrowed: its key path is put back, and it
// stands on the chosen record afterwards, or on the caller's own record when
// keep position is set and the list says so (products always, the others
// only when nothing was chosen).
//
// Common arguments: start code (null or blank: the code remembered for the
// kind, else the first row), keep position, the open handle of the list's
// file, the caller's record buffer, the window (top, left, rows, width), a
// routine bound to F8 and F9 (null: the keys are taken out), and active only
// (only records whose status byte is 'A'). The lists give true when a row was
// chosen; false when left, or at once when the dictionary has no columns.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "lookups/lookup.h"

// The journal-code screen that F8 and F9 of the journal list open: the
// journal screens set it when the library loads (a pick list opens no screen
// of a family itself). Without one the keys do nothing. Returns the routine.
LookupRoutine FlyJournalEditorSet(LookupRoutine routine);

ZORBASE_API int16_t FlyAccounts(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                                int width, LookupRoutine keyRoutine, uint8_t activeOnly);
// Billing codes (file 12) or purchasing codes (any other number).
ZORBASE_API bool FlyBiPoCodes(const char* start, int file, int keep, int16_t handle, void* record, int top, int left,
                              int rows, int width, LookupRoutine keyRoutine);
bool FlyFixedAssets(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                                int width, LookupRoutine keyRoutine);
// The handle is read on its own key path and left as it was.
ZORBASE_API bool FlyJournals(const char* start, int16_t handle, void* record, int top, int left, int rows, int width);
ZORBASE_API bool FlyMessages(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                             int width, LookupRoutine keyRoutine);
// F8 and F9 stay off while the shared state marks the reduced product screen.
bool FlyPriceBreaks(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                                int width, LookupRoutine keyRoutine);
ZORBASE_API bool FlyProducts(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                             int width, LookupRoutine keyRoutine, uint8_t activeOnly);
bool FlyPromotions(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows, int width,
                   LookupRoutine keyRoutine);
ZORBASE_API bool FlySalesPersons(const char* start, int keep, int16_t handle, void* record, int top, int left,
                                 int rows, int width, LookupRoutine keyRoutine);
ZORBASE_API bool FlyServices(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                             int width, LookupRoutine keyRoutine, uint8_t activeOnly);
ZORBASE_API bool FlyShipVia(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                            int width, LookupRoutine keyRoutine);
ZORBASE_API bool FlyTaxCodes(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                             int width, LookupRoutine keyRoutine);
ZORBASE_API bool FlyTerms(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                          int width, LookupRoutine keyRoutine);
bool FlyWarehouses(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                               int width, LookupRoutine keyRoutine);
// F8 and F9 are bound to no routine.
ZORBASE_API bool FlyWUCodes(const char* start, int file, int keep, int16_t handle, void* record, int top, int left,
                            int rows, int width);

// What distinguishes one master list from another.
struct FlyMember {
  const char* name;
  int file;           // the data file (and its dictionary table)
  int recordLength;
  int type;           // remembered-choice slot, -1 none
  int title;          // numbered text
  int fields[17];     // dictionary fields of the columns, 0 ends them
  int columnRows;     // column rows reserved (the dictionary fills fewer)
  enum Keys : uint8_t { kRoutine, kRoutineOrNull, kNullRoutine, kJournal } keys;
  enum Switch : uint8_t { kSwitch, kSwitchOff, kSwitchNone } shiftF9;
  enum Readers : uint8_t { kLibrary, kDefaults, kProduct } readers;
  int nameOffset;     // remembered name, -1 none
  bool stayOnCaller;  // keep position puts the handle back even after a choice
  bool setsKeyPath;   // the list's key path is set on the handle
  int statusField;    // active-only form: the status byte's field, 0 none
};
// The member table, in the order of the lists above (promotions included).
const FlyMember* FlyMembers(int* count);
const FlyMember* FlyMemberOf(const char* name);
