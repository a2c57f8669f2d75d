/*
 * Runs the pick lists over the master files out of one table of declarations. A public list
 * function finds its row by name and hands it with the packed arguments to Run, which turns the
 * row into a FlyList, opens a FlyFrame on the caller's handle, copies the chosen row out and then
 * settles the handle's key path and position. Product lists use readers of their own that fill in
 * the available quantity. The journal list takes its edit routine from a file-level pointer, so
 * FlyJournalEditorSet has to be called before that list opens.
 */
#include "lookups/flymaster.h"

#include <algorithm>
#include <cstring>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/dberror.h"
#include "core/menunotice.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "lookups/flyframe.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "records/account_record.h"
#include "records/bipocode_record.h"
#include "records/fixedasset_record.h"
#include "records/journal_record.h"
#include "records/msgcode_record.h"
#include "records/product_record.h"
#include "records/salesperson_record.h"
#include "records/shipvia_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/warehouse_record.h"
#include "records/weightunit_record.h"

namespace {

// Null until set. Declared copies the pointer into the journal list's F8 and F9 bindings, so a
// later change does not reach a list that is already open.
LookupRoutine g_journalEditor = nullptr;

using M = FlyMember;

// clang-format off
const FlyMember kMembers[] = {
  {"FlyAccounts", kAcctFile, sizeof(TagAccount), 0, 433, {1, 3, 4, 9, 6, 2, 10}, 8, M::kRoutine, M::kSwitch, M::kLibrary, 22, false, true, 73},
  {"FlyBiPoCodes", kBillingCodeFile, sizeof(BiPoCodeRec), 5, 440, {1, 2, 3, 9, 6, 7}, 9, M::kRoutineOrNull, M::kSwitch, M::kDefaults, 6, false, true, 0},
  {"FlyFixedAssets", kFixedAssetFile, sizeof(TagFixedAsset), 7, 439, {1, 2, 13, 4, 3, 5, 14, 22, 6, 15, 16, 23, 25, 26, 17, 20}, 24, M::kRoutine, M::kSwitch, M::kDefaults, 9, false, true, 0},
  {"FlyJournals", kJournalFile, sizeof(JournalRec), -1, 449, {1, 2}, 6, M::kJournal, M::kSwitchOff, M::kDefaults, -1, false, false, 0},
  {"FlyMessages", kMessageCodeFile, sizeof(MessageCodeRec), 11, 447, {1, 3, 2}, 6, M::kRoutine, M::kSwitch, M::kDefaults, 7, false, true, 0},
  {"FlyPriceBreaks", kPriceBreakFile, kDataFiles[kPriceBreakFile].recordLength, 12, 444, {1, 2, 14, 15}, 16, M::kRoutine, M::kSwitch, M::kDefaults, 6, false, true, 0},
  {"FlyProducts", kProductFile, sizeof(TagProduct), 3, 437, {1, 2, 39, 31, 8, 26, 33, 34, 45, 46, 48}, 14, M::kRoutine, M::kSwitch, M::kProduct, 15, true, true, 86},
  {"FlyPromotions", kPromoHeaderFile, kDataFiles[kPromoHeaderFile].recordLength, 18, 733, {1, 7, 2, 3, 11}, 15, M::kRoutine, M::kSwitch, M::kDefaults, 50, false, true, 0},
  {"FlySalesPersons", kSalesPersonFile, sizeof(SalesPersonRec), 8, 442, {1, 2, 3}, 8, M::kRoutine, M::kSwitch, M::kDefaults, 6, false, true, 0},
  {"FlyServices", kServiceFile, sizeof(ServiceRec), 4, 438, {1, 2, 3, 14, 8, 12}, 8, M::kRoutine, M::kSwitch, M::kLibrary, 15, false, true, 26},
  {"FlyShipVia", kShipViaFile, sizeof(ShipViaRec), 16, 686, {1, 2, 3, 4}, 16, M::kRoutine, M::kSwitchNone, M::kDefaults, 16, false, true, 0},
  {"FlyTaxCodes", kTaxFile, sizeof(TagTax), 9, 445, {1, 2, 5, 6}, 16, M::kRoutine, M::kSwitch, M::kDefaults, 6, false, true, 0},
  {"FlyTerms", kTermsFile, sizeof(TermsRec), 10, 446, {1, 2, 3, 4, 5, 6, 7, 8}, 10, M::kRoutine, M::kSwitch, M::kDefaults, 6, false, true, 0},
  {"FlyWarehouses", kWarehouseFile, sizeof(TagWarehouse), 15, 669, {1, 2, 3}, 6, M::kRoutine, M::kSwitch, M::kDefaults, 4, false, true, 0},
  {"FlyWUCodes", kWeightUnitFile, sizeof(TagWeightUnit), 17, 708, {1, 2, 3, 4}, 9, M::kNullRoutine, M::kSwitch, M::kDefaults, 7, false, true, 0},
};
// clang-format on

// The lists show on hand less committed.
void ProductAmount(void* record) {
  // Overwrites the field in the record buffer and writes nothing to the file: 10 on hand with 3
  // committed shows as 7.
  auto* product = static_cast<TagProduct*>(record);
  product->quantityAvailable = product->quantityOnHand - product->quantityCommitted;
}

// The amount is worked out after the library read whatever its status, and that status goes back
// unchanged.
int32_t ProductRead(TagLookUp* lookup) {
  int st = LookupReadRecord(lookup);
  if (lookup && lookup->data && lookup->data->record) ProductAmount(lookup->data->record);
  return st;
}

// Unlike ProductRead, works the amount out on status 0 alone; other results leave the record as
// the search left it.
int32_t ProductSearch(TagLookUp* lookup) {
  int st = LookupReadSearch(lookup);
  if (st == 0 && lookup->data->record) ProductAmount(lookup->data->record);
  return st;
}

// Through the active-product reader, which steps over inactive products.
int32_t ActiveProductRead(TagLookUp* lookup) {
  if (!lookup || !lookup->data) return nx::kFileNotOpen;
  LookupDataBlock* db = lookup->data;
  CDbTblActiveProd active(db->handle);
  int st;
  if (db->operation == kFdOpLast) {
    // Last on the code key: the last product, then back over inactive ones.
    st = active.Read(nx::kOpGetLast, db->keyBuffer, db->record, db->dataLength);
  } else if (db->operation == kFdOpNext || db->operation == kFdOpPrevious || db->operation == kFdOpFirst) {
    // The dialog's operation number goes straight through as the engine's, so the two sets of
    // codes must agree for next, previous and first. Last is the one translated by hand above.
    st = active.Read(static_cast<int16_t>(db->operation), db->keyBuffer, db->record, db->dataLength);
  } else {
    // Going back to a saved row does not come through here: Declared gives that work to
    // LookupReadPos.
    return nx::kInvalidOperation;
  }
  // A length mismatch still counts as a row read, so the product is shown and its amount worked
  // out.
  if (st == nx::kDataBufferLength) st = 0;
  // The end of the file is the normal end of the list and is returned without a message; other
  // failures are shown first.
  if (st == 0) ProductAmount(db->record);
  else if (st != nx::kEndOfFile) MsgDbError(st, 1, db->operation, db->fileNumber, 0);
  return st;
}

// The caller's arguments in one bundle, so that Run has a single signature. Make fills it by
// position, so the two orders must stay the same.
struct Args {
  const char* start;
  int file;
  int keep;
  int16_t handle;
  void* record;
  int top, left, rows, width;
  LookupRoutine keyRoutine;
  bool activeOnly;
};

// The dialog's declaration of a member: the columns of its dictionary
// (the purchasing codes share the billing codes'), its keys and readers.
FlyList Declared(const FlyMember& m, int file, bool activeOnly) {
  FlyList list;
  list.file = file;
  list.recordLength = m.recordLength;
  list.title = m.title;
  list.columnsFile = m.file == kBillingCodeFile ? kBillingCodeFile : m.file;
  list.columnRows = m.columnRows;
  // Copies the full 16 slots. Rows that name fewer fields end in zeros, because the table's
  // initialiser zeroes what it does not list.
  std::copy(m.fields, m.fields + 16, list.fields);
  // The filter declares one field, the status. Its value is not part of the declaration: Run
  // supplies it to FilterRun.
  if (activeOnly) {
    list.filterFile = m.file;
    list.filterRows = 2;
    list.filterFields[0] = m.statusField;
  }
  list.keyGroups = kKeysLookup | kKeysDelete | kKeysAdd | kKeysEdit | kKeysSwitchSort;
  // Counts the key slots filled. The weight-unit row uses the most, four: F5 in slot 0, F8 and F9
  // in 1 and 2, Shift+F9 in 3.
  int n = 0;
  list.keys[n++] = FlyUnbind(kPkKeyF5);
  // The first two cases add nothing here because the routine belongs to the call, not to the
  // table; Run binds it once the frame exists.
  switch (m.keys) {
    case M::kRoutine: break;  // the call's routine
    case M::kRoutineOrNull: break;
    case M::kNullRoutine:
      list.keys[n++] = FlyKey{kPkKeyF8, nullptr};
      list.keys[n++] = FlyKey{kPkKeyF9, nullptr};
      break;
    case M::kJournal:
      list.keys[n++] = FlyKey{kPkKeyF8, g_journalEditor};
      list.keys[n++] = FlyKey{kPkKeyF9, g_journalEditor};
      break;
  }
  switch (m.shiftF9) {
    case M::kSwitch: list.keys[n++] = FlyKey{kPkKeyShiftF9, &LookupSwitch}; break;
    case M::kSwitchOff: list.keys[n++] = FlyDisable(kPkKeyShiftF9); break;
    case M::kSwitchNone: list.keys[n++] = FlyUnbind(kPkKeyShiftF9); break;
  }
  switch (m.readers) {
    case M::kDefaults: list.fileReaders = true; break;
    case M::kProduct:
      // The active-only form changes how rows are stepped through; searching and returning to a
      // saved row use the same routines in both forms.
      list.readRecord = activeOnly ? &ActiveProductRead : &ProductRead;
      list.readSearch = &ProductSearch;
      list.rowPosition = &LookupReadPos;
      break;
    case M::kLibrary: break;
  }
  return list;
}

// Runs one list from its declaration and returns 1 with the caller's record filled, or 0 when
// nothing was chosen or the list could not open. On 0 the record is untouched.
int Run(const FlyMember& m, const Args& a) {
  if (!a.record || a.handle <= 0) return 0;
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  // A negative type, as the journals have, has no remembered defaults: the key number stays 0 and
  // the remembered text empty.
  if (m.type >= 0) LookupTypeDefaults(&first, &second, &keyNumber, remembered, m.type);

  // A member without a status field ignores the request, since there would be no field to filter
  // on.
  const bool activeOnly = a.activeOnly && m.statusField > 0;
  FlyFrame frame(Declared(m, a.file, activeOnly), a.handle);
  if (!frame.Ok()) return 0;
  // The filter takes pointers to its values, so this byte has to live until FilterRun returns.
  char active = 'A';
  void* values[1] = {&active};

  // Read before the list runs, because stepping through rows moves the handle. Without keep it is
  // 0, meaning no place to go back to.
  uint32_t position = a.keep ? FlyPositionOf(a.handle) : 0;

  LookupRoutine keyRoutine = a.keyRoutine;
  // On the reduced product screen the price breaks lose the caller's edit routine.
  if (m.file == kPriceBreakFile && SharedStateGet() && SharedStateGet()->reducedProductScreen) keyRoutine = nullptr;
  if (m.keys == M::kRoutine) frame.AddEdit(keyRoutine);
  // These members get both keys bound directly, even when the call brings no routine.
  if (m.keys == M::kRoutineOrNull) {
    frame.Bind(kPkKeyF8, keyRoutine);
    frame.Bind(kPkKeyF9, keyRoutine);
  }

  int16_t savedPath = 0, savedLock = 0;
  // The caller's key path is saved here and put back after the list has run.
  NxGetDefaults(a.handle, &savedPath, &savedLock);
  // Members that set the key path open in the remembered order and the handle is switched to
  // match; the journals stay on the order the caller had.
  frame.KeyNumber(m.setsKeyPath ? static_cast<int16_t>(keyNumber) : savedPath);
  if (m.setsKeyPath) NxSetDefaults(a.handle, frame.data.keyNumber, -1);
  frame.Window(a.top, a.left, a.rows, a.width);
  frame.Start(a.start, remembered);

  // The active-only form is held to the status byte by the dialog's filter:
  // nothing is added to the file, so other stations and a crash see no index.
  const bool chosen = (activeOnly ? frame.FilterRun(values) : frame.Run()) != 0;

  const uint8_t* row = frame.Row();
  if (chosen) {
    // The caller's buffer must hold at least the member's record length.
    std::memcpy(a.record, row, m.recordLength);
    // Remembers the choice under the member's type. The code is taken from the start of the row
    // and the name from its offset in the table.
    if (m.type >= 0) {
      const char* name = m.nameOffset >= 0 ? reinterpret_cast<const char*>(row + m.nameOffset) : nullptr;
      LookupMasterChoiceSet(m.type, reinterpret_cast<const char*>(row), name);
    }
    // Decides where the handle ends up. Products opened with keep return to the caller's record
    // even after a choice; terms, for instance, end on the chosen row with or without keep. After
    // a cancel, position still holds the caller's place, or 0 without keep.
    if (!m.stayOnCaller || !a.keep) {
      const uint32_t chosenAt = FlyChosenPosition(a.handle, a.file);
      // The journal list leaves the handle as the list left it.
      if (m.setsKeyPath) position = chosenAt;
    }
  }
  // The key path goes back first, so that FlyStandOn places the handle under the caller's own key.
  if (m.setsKeyPath) NxSetDefaults(a.handle, savedPath, -1);
  FlyStandOn(a.handle, position, frame.Row(), m.recordLength);
  return chosen ? 1 : 0;
}

// Many of these arguments are plain ints side by side, so a swapped pair would compile without
// complaint.
Args Make(const char* start, int file, int keep, int16_t handle, void* record, int top, int left, int rows, int width,
          LookupRoutine keyRoutine, bool activeOnly) {
  return Args{start, file, keep, handle, record, top, left, rows, width, keyRoutine, activeOnly};
}

// The name must be in kMembers, spelled exactly, since the result is dereferenced at once.
const FlyMember& Member(const char* name) { return *FlyMemberOf(name); }

}  // namespace

// The count is optional, and the table lasts as long as the program, so the pointer may be kept.
const FlyMember* FlyMembers(int* count) {
  if (count) *count = int(sizeof kMembers / sizeof kMembers[0]);
  return kMembers;
}

// Compares with case and gives null for an unknown or null name.
const FlyMember* FlyMemberOf(const char* name) {
  for (const FlyMember& m : kMembers)
    if (name && std::strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

int16_t FlyAccounts(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows, int width,
                    LookupRoutine keyRoutine, uint8_t activeOnly) {
  return static_cast<int16_t>(Run(Member("FlyAccounts"), Make(start, kAcctFile, keep, handle, record, top, left, rows,
                                                               width, keyRoutine, activeOnly != 0)));
}

bool FlyBiPoCodes(const char* start, int file, int keep, int16_t handle, void* record, int top, int left, int rows,
                  int width, LookupRoutine keyRoutine) {
  // Works on a copy because the table row is shared and constant. A file other than the billing
  // codes is taken as the purchasing codes, with type 6 and title 441, while m.file still names
  // the billing codes for the columns.
  FlyMember m = Member("FlyBiPoCodes");
  const int number = file == kBillingCodeFile ? kBillingCodeFile : kPurchaseCodeFile;
  if (number != kBillingCodeFile) {
    m.type = 6;
    m.title = 441;
  }
  return Run(m, Make(start, number, keep, handle, record, top, left, rows, width, keyRoutine, false)) != 0;
}

// The function's own name becomes the lookup key through #Name, so a name used here must match a
// row of the table. These lists have no active-only form.
#define ZOR_FLY(Name, File)                                                                                     \
  bool Name(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows, int width, \
            LookupRoutine keyRoutine) {                                                                        \
    return Run(Member(#Name), Make(start, File, keep, handle, record, top, left, rows, width, keyRoutine, false)) != 0; \
  }
ZOR_FLY(FlyFixedAssets, kFixedAssetFile)
ZOR_FLY(FlyMessages, kMessageCodeFile)
ZOR_FLY(FlyPriceBreaks, kPriceBreakFile)
ZOR_FLY(FlyPromotions, kPromoHeaderFile)
ZOR_FLY(FlySalesPersons, kSalesPersonFile)
ZOR_FLY(FlyShipVia, kShipViaFile)
ZOR_FLY(FlyTaxCodes, kTaxFile)
ZOR_FLY(FlyTerms, kTermsFile)
ZOR_FLY(FlyWarehouses, kWarehouseFile)
#undef ZOR_FLY

bool FlyJournals(const char* start, int16_t handle, void* record, int top, int left, int rows, int width) {
  // Passes no keep and no routine: the edit keys come from g_journalEditor, and the handle is
  // finished with position 0 even after a choice.
  return Run(Member("FlyJournals"), Make(start, kJournalFile, 0, handle, record, top, left, rows, width, nullptr,
                                         false)) != 0;
}

bool FlyProducts(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows, int width,
                 LookupRoutine keyRoutine, uint8_t activeOnly) {
  return Run(Member("FlyProducts"), Make(start, kProductFile, keep, handle, record, top, left, rows, width, keyRoutine,
                                         activeOnly != 0)) != 0;
}

bool FlyServices(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows, int width,
                 LookupRoutine keyRoutine, uint8_t activeOnly) {
  // Services keep the library's readers, so the active-only form rests on the dialog's filter
  // alone.
  return Run(Member("FlyServices"), Make(start, kServiceFile, keep, handle, record, top, left, rows, width, keyRoutine,
                                         activeOnly != 0)) != 0;
}

bool FlyWUCodes(const char* start, int file, int keep, int16_t handle, void* record, int top, int left, int rows,
                int width) {
  // A file of 0 or less means the standard weight-unit file. There is no routine to pass, as the
  // table binds F8 and F9 to null.
  return Run(Member("FlyWUCodes"), Make(start, file > 0 ? file : kWeightUnitFile, keep, handle, record, top, left,
                                        rows, width, nullptr, false)) != 0;
}

// Returns the routine just set, not the one it replaces.
LookupRoutine FlyJournalEditorSet(LookupRoutine routine) { return g_journalEditor = routine; }
