#include "lookups/flymaster.h"

#include <cstring>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/dberror.h"
#include "core/menunotice.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "lookups/lookupprefs.h"
#include "maint/journal/journal_screen.h"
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
  auto* product = static_cast<TagProduct*>(record);
  product->quantityAvailable = product->quantityOnHand - product->quantityCommitted;
}

int32_t ProductRead(TagLookUp* lookup) {
  int st = LookupReadRecord(lookup);
  if (lookup && lookup->data && lookup->data->record) ProductAmount(lookup->data->record);
  return st;
}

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
    st = active.Read(static_cast<int16_t>(db->operation), db->keyBuffer, db->record, db->dataLength);
  } else {
    return nx::kInvalidOperation;
  }
  if (st == nx::kDataBufferLength) st = 0;
  if (st == 0) ProductAmount(db->record);
  else if (st != nx::kEndOfFile) MsgDbError(st, 1, db->operation, db->fileNumber, 0);
  return st;
}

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

int Run(const FlyMember& m, const Args& a) {
  if (!a.record || a.handle <= 0) return 0;
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  if (m.type >= 0) LookupTypeDefaults(&first, &second, &keyNumber, remembered, m.type);

  char title[kPkTextMaxChars + 1] = {};
  PkTextGet(m.title, title, sizeof title);

  // The billing and purchasing codes share the billing codes' columns.
  const int dictFile = m.file == kBillingCodeFile ? kBillingCodeFile : m.file;
  std::vector<TagLookUpField> columns(m.columnRows > 0 ? m.columnRows : 1);
  const int* f = m.fields;
  if (DictFieldsGet(FileName(dictFile), int(columns.size() * sizeof(TagLookUpField)), columns.data(), f[0], f[1],
                    f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15], 0) != 0)
    return 0;
  TagLookUpField filter[2] = {};
  char active = 'A';
  void* values[1] = {&active};
  const bool activeOnly = a.activeOnly && m.statusField > 0;
  if (activeOnly && DictFieldsGet(FileName(m.file), sizeof filter, filter, m.statusField, 0) != 0) return 0;

  std::vector<uint8_t> row(m.recordLength, 0);
  uint8_t work[kLookupWorkSize] = {};
  LookupDataBlock data{};
  TagLookUp lookup{};

  uint32_t position = 0;
  if (a.keep && NxPosition(nx::kOpGetPosition, a.handle, &position) != 0) position = 0;

  PkKeyTable keys{};
  ScreenKeysInit(&keys, kKeysLookup | kKeysDelete | kKeysAdd | kKeysEdit | kKeysSwitchSort, 0);
  PkKeyUnbind(&keys, kPkKeyF5);
  lookup.keys = &keys;
  LookupRoutine keyRoutine = a.keyRoutine;
  if (m.file == kPriceBreakFile && SharedStateGet() && SharedStateGet()->reducedProductScreen) keyRoutine = nullptr;
  switch (m.keys) {
    case M::kRoutine:
      if (keyRoutine) {
        LookupKeyBind(&lookup, kPkKeyF8, keyRoutine);
        LookupKeyBind(&lookup, kPkKeyF9, keyRoutine);
      } else {
        PkKeyUnbind(&keys, kPkKeyF8);
        PkKeyUnbind(&keys, kPkKeyF9);
      }
      break;
    case M::kRoutineOrNull:
    case M::kNullRoutine:
      LookupKeyBind(&lookup, kPkKeyF8, m.keys == M::kRoutineOrNull ? keyRoutine : nullptr);
      LookupKeyBind(&lookup, kPkKeyF9, m.keys == M::kRoutineOrNull ? keyRoutine : nullptr);
      break;
    case M::kJournal:
      LookupKeyBind(&lookup, kPkKeyF8, &EditJournalCodes);
      LookupKeyBind(&lookup, kPkKeyF9, &EditJournalCodes);
      break;
  }
  switch (m.shiftF9) {
    case M::kSwitch: LookupKeyBind(&lookup, kPkKeyShiftF9, &LookupSwitch); break;
    case M::kSwitchOff: PkKeyEnable(&keys, kPkKeyShiftF9, false); break;
    case M::kSwitchNone: PkKeyUnbind(&keys, kPkKeyShiftF9); break;
  }

  data.fileNumber = static_cast<int16_t>(a.file);
  data.dataLength = static_cast<int16_t>(m.recordLength);
  data.handle = a.handle;
  data.record = row.data();
  data.keyNumber = static_cast<int16_t>(keyNumber);
  int16_t savedPath = 0, savedLock = 0;
  NxGetDefaults(a.handle, &savedPath, &savedLock);
  if (m.setsKeyPath) NxSetDefaults(a.handle, data.keyNumber, -1);
  else data.keyNumber = savedPath;

  ScreenColorsGet(lookup.colors, kColorsPickList);
  lookup.top = static_cast<int16_t>(a.top);
  lookup.left = static_cast<int16_t>(a.left);
  lookup.rows = static_cast<int16_t>(a.rows);
  lookup.width = static_cast<int16_t>(a.width);
  if (!PkTextIsBlank(a.start)) {
    PkTextCopy(data.keyBuffer, sizeof data.keyBuffer, a.start);
    lookup.startMode = kFdStartKey;
  } else if (!PkTextIsBlank(remembered)) {
    PkTextCopy(data.keyBuffer, sizeof data.keyBuffer, remembered);
    lookup.startMode = kFdStartKey;
  } else {
    lookup.startMode = kFdStartFirst;
  }
  lookup.fields = columns.data();
  lookup.title = title;
  lookup.data = &data;
  lookup.work = work;
  lookup.prompt = "Search:";
  switch (m.readers) {
    case M::kDefaults:
      lookup.readRecord = &LookupReadRecord;
      lookup.readSearch = &LookupReadSearch;
      lookup.rowPosition = &LookupReadPos;
      break;
    case M::kProduct:
      lookup.readRecord = activeOnly ? &ActiveProductRead : &ProductRead;
      lookup.readSearch = &ProductSearch;
      lookup.rowPosition = &LookupReadPos;
      break;
    case M::kLibrary: break;
  }

  // The active-only form is held to the status byte by the dialog's filter:
  // nothing is added to the file, so other stations and a crash see no index.
  const bool chosen = activeOnly ? LookupFilterRun(&lookup, filter, values) != 0 : LookupRun(&lookup) != 0;

  if (chosen) {
    std::memcpy(a.record, row.data(), m.recordLength);
    if (m.type >= 0) {
      const char* name = m.nameOffset >= 0 ? reinterpret_cast<const char*>(row.data() + m.nameOffset) : nullptr;
      LookupMasterChoiceSet(m.type, reinterpret_cast<const char*>(row.data()), name);
    }
    if (!m.stayOnCaller || !a.keep) {
      uint32_t chosenAt = 0;
      int st = NxPosition(nx::kOpGetPosition, a.handle, &chosenAt);
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpGetPosition, a.file, 0);
        chosenAt = 0;
      }
      // The journal list leaves the handle as the list left it.
      if (m.setsKeyPath) position = chosenAt;
    }
  }
  if (m.setsKeyPath) NxSetDefaults(a.handle, savedPath, -1);
  if (position) NxRead(nx::kOpGetDirect, a.handle, &position, row.data(), static_cast<uint16_t>(m.recordLength));
  return chosen ? 1 : 0;
}

Args Make(const char* start, int file, int keep, int16_t handle, void* record, int top, int left, int rows, int width,
          LookupRoutine keyRoutine, bool activeOnly) {
  return Args{start, file, keep, handle, record, top, left, rows, width, keyRoutine, activeOnly};
}

const FlyMember& Member(const char* name) { return *FlyMemberOf(name); }

}  // namespace

const FlyMember* FlyMembers(int* count) {
  if (count) *count = int(sizeof kMembers / sizeof kMembers[0]);
  return kMembers;
}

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
  FlyMember m = Member("FlyBiPoCodes");
  const int number = file == kBillingCodeFile ? kBillingCodeFile : kPurchaseCodeFile;
  if (number != kBillingCodeFile) {
    m.type = 6;
    m.title = 441;
  }
  return Run(m, Make(start, number, keep, handle, record, top, left, rows, width, keyRoutine, false)) != 0;
}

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
  return Run(Member("FlyServices"), Make(start, kServiceFile, keep, handle, record, top, left, rows, width, keyRoutine,
                                         activeOnly != 0)) != 0;
}

bool FlyWUCodes(const char* start, int file, int keep, int16_t handle, void* record, int top, int left, int rows,
                int width) {
  return Run(Member("FlyWUCodes"), Make(start, file > 0 ? file : kWeightUnitFile, keep, handle, record, top, left,
                                        rows, width, nullptr, false)) != 0;
}
