/*
 * Runs modal pick lists over data files the caller has already opened, and copies the chosen row
 * into the caller's buffer. Apart from the account mask, which goes through FlyAccounts, a call
 * builds a FlyFrame from one of the constant declarations, sets key, window and start text, runs
 * it with or without a field filter, and takes the row out of the frame before the file is
 * repositioned. Where a choice depends on the call, the declaration is copied and altered first.
 * Callbacks find their per-call data through FlyStateOf; that data lives on the stack of the
 * running call, so it must outlast the run.
 */
#include "lookups/flyrestricted.h"

#include <cstring>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "lookups/lookupkeys.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "records/user_record.h"

namespace {

constexpr unsigned kKeyGroups = 227;
constexpr int kMsgGroupAccount = 145;
constexpr int kDeptWidth = 5;

// The run of the master-item list with items: where the chosen item's
// product goes.
struct MasterItemRun {
  // Both members are set by FlyMasterItems, which hands the run to the frame just when items are
  // wanted; MasterItemSelect is installed under the same condition, so it finds a run.
  int16_t productHandle = 0;
  void* productRecord = nullptr;
};

// Opens the product list for the master item of the chosen row, on top of the running one. The
// result is 1 when a product was taken there and copied to productRecord, 0 when that list was
// left.
int32_t MasterItemSelect(TagLookUp* lookup) {
  const MasterItemRun* run = FlyStateOf<MasterItemRun>(lookup);
  TagMasterItem item;
  std::memcpy(&item, lookup->data->record, sizeof item);
  char code[kMasterCodeSize + 1] = {};  // a stored code may fill its width
  std::memcpy(code, item.code, kMasterCodeSize);
  // With keep 0, a choice leaves the product file on the chosen product instead of on its earlier
  // record.
  return FlyMItem(code, 0, run->productHandle, run->productRecord, 4, 19, 13, 80, nullptr) ? 1 : 0;
}

// The substitute list's product.
struct SubstituteRun {
  // Holds the full key width without a terminator, so it must be passed together with
  // kItemCodeSize and not as a C string.
  char product[kItemCodeSize] = {};
};

// Keeps the list inside the substitutes of its product: the product code
// over its whole width is the key's prefix.
int32_t SubstituteRead(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  const char* product = FlyStateOf<SubstituteRun>(lookup)->product;
  int st;
  switch (db->operation) {
    case kFdOpNext:
    case kFdOpPrevious:
      st = LookupPrefixStep(db->handle, product, kItemCodeSize, db->operation, db->keyBuffer, db->record,
                            db->dataLength);
      break;
    case kFdOpFirst:
    case kFdOpLast: {
      // The read goes into a local row while the list's record is cleared beforehand: a product
      // without substitutes leaves zeros there, not the row of an earlier read.
      TagAltProduct row{};
      std::memset(db->record, 0, db->dataLength);
      st = LookupPrefixRead(db->handle, product, kItemCodeSize, db->operation == kFdOpLast, db->keyBuffer,
                            &row, sizeof row);
      if (st == 0) {
        std::memcpy(db->record, &row, sizeof row);
        uint32_t at = 0;
        // The address itself is dropped; the status of the call is what counts. Returning from
        // here keeps a position error reported under its own operation, apart from the key read
        // errors handled at the end.
        st = NxPosition(nx::kOpGetPosition, db->handle, &at);
        if (st != 0) MsgDbError(st, 1, nx::kOpGetPosition, kProductAltFile, 0);
        return st;
      }
      break;
    }
    // Operations other than the four above leave the record untouched and report success.
    default:
      return 0;
  }
  // End of file is the normal edge of the product's range: it goes back to the list as a status,
  // without a message.
  if (st != 0 && st != nx::kEndOfFile) MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kProductAltFile, 0);
  return st;
}

// The lists' own keys after the groups: F5 out, and Shift+F9 as each has it;
// F8 and F9 are the call's (FlyFrame::AddEdit).
constexpr FlyKey kSwitchOn{kPkKeyShiftF9, &LookupSwitch};

// The filter fields pair by position with the values array of FlyBankAccounts: field 73 takes the
// status, field 10 the bank flag. The search edit works from a LookupKeyLead, so the frame must be
// given one as its state before it runs.
const FlyList kBankAccounts{
    .file = kAcctFile, .recordLength = kAccountRecordSize, .title = 580,
    .columnsFile = kAcctFile, .columnRows = 4, .fields = {1, 3},
    .filterFile = kAcctFile, .filterRows = 3, .filterFields = {73, 10},
    .keyGroups = kKeyGroups,
    .keys = {FlyUnbind(kPkKeyF5), FlyUnbind(kPkKeyShiftF9)},
    .keyNumber = 3,
    .searchEdit = &LookupLeadSearchEdit,
};

// Carries no key number, because FlyMasterItems sets the remembered one on the frame. The select
// routine is likewise added there, on a copy, when items are wanted.
const FlyList kMasterItems{
    .file = kMasterItemFile, .recordLength = kMasterItemRecordSize, .title = 672,
    .columnsFile = kMasterItemFile, .columnRows = 14, .fields = {1, 2, 37, 31, 8, 26, 33, 34, 5},
    .keyGroups = kKeyGroups,
    .keys = {FlyUnbind(kPkKeyF5), kSwitchOn},
    .fileReaders = true,
};

constexpr int kMItemTitle = 437;
// The product field that FlyMItem compares with the master item code it was called with.
constexpr int kMasterItemField = 81;
// Runs along the master item key, matching the filter field, so products of one master item lie
// together.
const FlyList kMItems{
    .file = kProductFile, .recordLength = kProductRecordSize, .title = kMItemTitle,
    .columnsFile = kProductFile, .columnRows = 14, .fields = {1, 82, 2, 39, 31, 8, 26, 33, 34, 45, 46, 48},
    .filterFile = kProductFile, .filterRows = 2, .filterFields = {kMasterItemField},
    .keyGroups = kKeyGroups,
    .keys = {FlyUnbind(kPkKeyF5), kSwitchOn},
    .keyNumber = kProductKeyMasterItem,
};

// Has no title number, since the title is looked up at run time. Its read routine takes the
// frame's state for a SubstituteRun, so a frame built from this needs one.
const FlyList kSubstitutes{
    .file = kProductAltFile, .recordLength = kSubstituteRecordSize,
    .columnsFile = kProductAltFile, .columnRows = 15, .fields = {1, 3, 4},
    .keys = {FlyUnbind(kPkKeyF5), FlyUnbind(kPkKeyF8), FlyUnbind(kPkKeyF9)},
    .keyNumber = 0,
    .fileReaders = true,
    .readRecord = &SubstituteRead,
};

constexpr int kSerialStatusField = 3;
// Incomplete without its call: FlySerialNumbers sets the key number and, for a single status, the
// filter and the search edit on a copy.
const FlyList kSerialNumbers{
    .file = kSerialNumberFile, .recordLength = kSerialNumRecSize, .title = 443,
    .columnsFile = kSerialNumberFile, .columnRows = 8, .fields = {1, 2},
    .keyGroups = kKeyGroups,
    .keys = {FlyUnbind(kPkKeyF5), FlyDisable(kPkKeyShiftF9)},
};

const FlyList kUsers{
    .file = kUserFile, .recordLength = kUserRecordSize, .title = 595,
    .columnsFile = kUserFile, .columnRows = 5, .fields = {1},
    .keyGroups = kKeyGroups,
    .keys = {FlyUnbind(kPkKeyF5), FlyUnbind(kPkKeyF8), FlyUnbind(kPkKeyF9), FlyDisable(kPkKeyShiftF9)},
    .keyNumber = 0,
    .fileReaders = true,
};

}  // namespace

// Offers accounts that are both active and flagged as bank accounts. Returns true with the account
// in record; when the list is left, record stays as it was.
bool FlyBankAccounts(const char* start, int16_t handle, void* record, int top, int left, int rows, int width,
                     LookupRoutine keyRoutine) {
  if (!record || handle <= 0) return false;
  FlyFrame frame(kBankAccounts, handle);
  if (!frame.Ok()) return false;
  frame.AddEdit(keyRoutine);
  // Taken before NxSetDefaults switches the key, so that Restore can give the caller's key path
  // back after the run.
  FlyKeyPath caller(handle);
  NxSetDefaults(handle, frame.data.keyNumber, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start);

  // In the order of the declaration's filter fields; swapping the two would compare the status
  // with the bank flag.
  char active = kAcctActive, bank = 'Y';
  void* values[2] = {&active, &bank};
  // Key 3 begins with the bank flag, the temporary index with the status
  // ahead of it: searches carry them.
  LookupKeyLead lead{handle, 3, {'Y'}, 1};
  // Optional: if the index is not made, the lead stays the single 'Y' of key 3 and the filter
  // still holds the status. Once made, the lead grows to two bytes, status first and then 'Y', to
  // match the index.
  LookupTempIndex index;
  if (frame.StartsOnKey() && index.Make(handle, offsetof(TagAccount, activeFlag), 1))
    lead = LookupKeyLead{handle, nx::kTempKeyNumber, {kAcctActive, 'Y'}, 2};
  // Handed over by address after the lead is settled; both the lead and the index have to live
  // until the run ends.
  frame.State(&lead);
  const bool chosen = frame.FilterRun(values) != 0;
  // The index goes before the caller's key path comes back, so the handle is not left with a
  // temporary key. The chosen row is still in the frame.
  index.Drop();
  if (chosen) std::memcpy(record, frame.Row(), kAccountRecordSize);
  caller.Restore();
  return chosen;
}

// Lets the user pick a department code by picking an account. Returns 0 when the list is left or
// an argument is null, 32 when the account is refused, otherwise the low byte of what FlyAccounts
// gave. dept must hold kDeptWidth + 1 bytes, here 6, and changes on acceptance alone; record may
// already hold the refused account.
uint8_t FlyAccountMask(char* dept, int, int16_t handle, void* record, int top, int left, int rows, int width,
                       LookupRoutine keyRoutine) {
  if (!dept || !record) return 0;
  InterfacePref iface{};
  PrefReadMode quiet;
  quiet.report = false;
  // Unreadable preferences are not an error here: the record is cleared, in case the read left
  // part of one, and the list runs in mode 'N' from an empty start number.
  if (PrefRead(0, kPrefKeyInterface, &iface, quiet) != 0) {
    iface = InterfacePref{};
    iface.departmentMode = 'N';
  }
  char base[sizeof iface.accounts[0] + 1] = {};
  std::memcpy(base, iface.accounts[kIfaceSales], sizeof iface.accounts[0]);
  char start[sizeof iface.accounts[0] + 1] = {};
  // Without departments the list starts on the sales account itself, otherwise on that account
  // joined with the department now in the field.
  if (iface.departmentMode == 'N') std::memcpy(start, base, sizeof start);
  else DeptAcctBuild(start, base, dept);

  const int16_t result = FlyAccounts(start, 1, handle, record, top, left, rows, width, keyRoutine, 1);
  if (!result) return 0;
  auto* account = static_cast<TagAccount*>(record);
  if (account->accountClass == kAcctClassGroup) {
    MsgShow(kMsgGroupAccount, 1);
    return 32;
  }
  char number[kAccountNumberSize + 1] = {};
  std::memcpy(number, account->accountNumber, kAccountNumberSize);
  char text[kDeptWidth + 2] = {};
  // In this mode the code is the first five characters of the account number: "1234567" gives
  // "12345".
  if (iface.departmentMode == 'N') {
    std::memcpy(text, number, kDeptWidth);
    text[kDeptWidth] = 0;
  } else {
    PkTextNormalize(number, kPkTrimBoth);
    PkTextNormalize(base, kPkTrimBoth);
    // At most a department's width after the base, never past the number.
    const size_t n = std::strlen(base);
    // With base "4000", account "4000120" gives "120", padded below to "120  ", and "40001234567"
    // is cut to "12345". Account "4000" leaves the text blank and is refused. The buffer was
    // zeroed and is two bytes longer than the width, so strncpy leaves it terminated.
    if (n < std::strlen(number)) std::strncpy(text, number + n, kDeptWidth);
    // The base account itself names no department: taking it would leave
    // the field as empty as before.
    if (PkTextIsBlank(text)) {
      MsgShow(kMsgDeptCodeNone, 1);
      return 32;
    }
    // Padding comes first so that the check sees the code at the width it will have in the field.
    PkTextPad(text, kDeptWidth);
    if (!DeptAcctCheck(handle, text, account)) return 32;
  }
  // Written only once the choice is accepted.
  std::memcpy(dept, text, kDeptWidth + 1);
  return static_cast<uint8_t>(result & 0xFF);
}

// Returns 1 for a choice, 0 when the list is left or its arguments do not serve, and 32 when items
// are wanted but there is no record to put one in. A nonzero keep brings the file back to the
// record it stood on before the call.
uint8_t FlyMasterItems(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                       int width, LookupRoutine keyRoutine, uint8_t withItems, int16_t productHandle,
                       void* productRecord) {
  if (withItems && !productRecord) return 32;
  if (!record || handle <= 0) return 0;
  constexpr int kType = 14;
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  // Fetches the key number and search text held for this list type; the same type number files the
  // new choice after the run.
  LookupTypeDefaults(&first, &second, &keyNumber, remembered, kType);
  MasterItemRun run{productHandle, productRecord};
  FlyList declared = kMasterItems;
  if (withItems) declared.select = &MasterItemSelect;
  FlyFrame frame(declared, handle, withItems ? &run : nullptr);
  if (!frame.Ok()) return 0;
  // Has to be read before the run moves the file. Without keep it stays 0 until a row is chosen.
  uint32_t position = keep ? FlyPositionOf(handle) : 0;
  frame.AddEdit(keyRoutine);
  FlyKeyPath caller(handle);
  frame.KeyNumber(static_cast<int16_t>(keyNumber));
  // The key is read back from the frame rather than from the local variable, so file and list use
  // the same one.
  NxSetDefaults(handle, frame.data.keyNumber, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start, remembered);
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    TagMasterItem item;
    std::memcpy(&item, frame.Row(), sizeof item);
    std::memcpy(record, &item, sizeof item);
    LookupMasterChoiceSet(kType, item.code, item.description);
    // Must precede Restore, while the file still stands where the list left it.
    if (!keep) position = FlyChosenPosition(handle, kMasterItemFile);
  }
  caller.Restore();
  // Runs after Restore, so the file is positioned under the caller's key path. The frame's row is
  // lent as the buffer, which is why record was filled earlier.
  FlyStandOn(handle, position, frame.Row(), kMasterItemRecordSize);
  return chosen ? 1 : 0;
}

// Lists the products of one master item. start serves twice, as the start text and as the value
// the filter compares; null gives an empty filter value.
bool FlyMItem(const char* start, int keep, int16_t productHandle, void* productRecord, int top, int left, int rows,
              int width, LookupRoutine keyRoutine) {
  if (!productRecord || productHandle <= 0) return false;
  constexpr int kType = 3;
  FlyFrame frame(kMItems, productHandle);
  char printTitle[kPkTextMaxChars + 1] = {};
  PkTextGet(kMItemTitle, printTitle, sizeof printTitle);
  // A title of "Items" would print as "Items - FlyMItem"; the joined text is cut to the longest
  // the panel kit takes.
  std::string print = std::string(printTitle) + " - FlyMItem";
  print.resize(std::min<size_t>(print.size(), kPkTextMaxChars));
  frame.PrintTitle(print.c_str());
  if (!frame.Ok()) return false;
  uint32_t position = keep ? FlyPositionOf(productHandle) : 0;
  frame.AddEdit(keyRoutine);
  FlyKeyPath caller(productHandle);
  NxSetDefaults(productHandle, kProductKeyMasterItem, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start);
  // Room for 11 characters and the terminator; a longer code is cut.
  char masterItem[12] = {};
  if (start) PkTextCopy(masterItem, sizeof masterItem, start);
  void* values[1] = {masterItem};
  const bool chosen = frame.FilterRun(values) != 0;
  if (chosen) {
    std::memcpy(productRecord, frame.Row(), kProductRecordSize);
    const char* row = reinterpret_cast<const char*>(frame.Row());
    // The product code opens the record, so the row's own address serves as the code.
    LookupMasterChoiceSet(kType, row, row + offsetof(TagProduct, description));
    if (!keep) position = FlyChosenPosition(productHandle, kProductFile);
  }
  caller.Restore();
  FlyStandOn(productHandle, position, frame.Row(), kProductRecordSize);
  return chosen;
}

// Lists the substitutes of product; start merely says where in them to begin. The unnamed argument
// has no effect, and the file is not put back on an earlier record.
bool FlyProductSubstitutes(const char* product, const char* start, int, int16_t handle, void* record, int top,
                           int left, int rows, int width) {
  if (!record || handle <= 0) return false;
  SubstituteRun run;
  // Must be filled before the run, because SubstituteRead uses it as the key prefix from the first
  // read on.
  ItemCodeForm(run.product, CodeView(product, kItemCodeChars));
  FlyFrame frame(kSubstitutes, handle, &run);
  char title[kPkTextMaxChars + 1] = {};
  // The literal title stands in when the text resource cannot be read.
  if (PkResourceTextGet("VtTitleSubstitutes", title, sizeof title) != 0)
    PkTextCopy(title, sizeof title, "Lookup Substitute Products");
  frame.Title(title);
  if (!frame.Ok()) return false;
  FlyKeyPath caller(handle);
  // Key 0 is the one the substitute reads search by prefix, so the number must agree with the
  // declaration.
  NxSetDefaults(handle, 0, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start);
  const bool chosen = frame.Run() != 0;
  if (chosen) std::memcpy(record, frame.Row(), kSubstituteRecordSize);
  caller.Restore();
  return chosen;
}

// Status 'L' lists the serial numbers unfiltered on key 0; another letter lists those with that
// status on key 1. For example, 'A' sets up a filter on field 3 with the value 'A' and puts 'A'
// ahead of searched text.
bool FlySerialNumbers(const char* start, int, int16_t handle, void* record, char status, int top, int left, int rows,
                      int width, LookupRoutine keyRoutine) {
  if (!record || handle <= 0) return false;
  constexpr int kType = 13;
  const bool all = status == 'L';
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  LookupTypeDefaults(&first, &second, &keyNumber, remembered, kType);
  FlyList declared = kSerialNumbers;
  declared.keyNumber = all ? 0 : 1;
  if (!all) {
    declared.filterFile = kSerialNumberFile;
    declared.filterRows = 2;
    declared.filterFields[0] = kSerialStatusField;
    declared.searchEdit = &LookupLeadSearchEdit;
  }
  // Key 1 begins with the status letter: searches carry it.
  LookupKeyLead lead{handle, 1, {status}, 1};
  // The unfiltered list gets no state, since the search edit that needs the lead was not installed
  // for it.
  FlyFrame frame(declared, handle, all ? nullptr : &lead);
  if (!frame.Ok()) return false;
  frame.AddEdit(keyRoutine);
  FlyKeyPath caller(handle);
  NxSetDefaults(handle, frame.data.keyNumber, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start, remembered);
  bool chosen;
  if (all) {
    chosen = frame.Run() != 0;
  } else {
    char value = status;
    void* values[1] = {&value};
    chosen = frame.FilterRun(values) != 0;
  }
  // There is no keep here: leaving the list without a choice passes 0 on to FlyStandOn.
  uint32_t position = 0;
  if (chosen) {
    const auto* row = reinterpret_cast<const SerialNumRec*>(frame.Row());
    std::memcpy(record, row, sizeof *row);
    LookupMasterChoiceSet(kType, row->itemCode, row->serialNumber);
    position = FlyChosenPosition(handle, kSerialNumberFile);
  }
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), sizeof(SerialNumRec));
  return chosen;
}

// Offers no add or edit keys, so it takes no key routine. It also saves no key path: the handle
// goes back to the caller with key 0 as its default.
bool FlyUsers(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows, int width) {
  if (!record || handle <= 0) return false;
  FlyFrame frame(kUsers, handle);
  if (!frame.Ok()) return false;
  uint32_t position = keep ? FlyPositionOf(handle) : 0;
  NxSetDefaults(handle, 0, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start);
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kUserRecordSize);
    if (!keep) position = FlyChosenPosition(handle, kUserFile);
  }
  FlyStandOn(handle, position, frame.Row(), kUserRecordSize);
  return chosen;
}
