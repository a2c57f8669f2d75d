/*
 * Runs the pick lists for receivables, payables, assemblies, cash, ledger entries, documents,
 * document lines, product transactions and checks, and copies a chosen row into the caller's
 * buffer. The entry functions take a constant FlyList, adjust a copy where the call demands it,
 * build a FlyFrame on it, set the key and run it. State such as a type letter lives in a struct
 * local to the call, which the callbacks fetch with FlyStateOf. Search edits turn typed text into
 * key bytes, and prefix readers keep the rows to one letter or product code. Several lists also
 * remember the choice by type.
 */
#include "lookups/flytrans.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "lookups/flyframe.h"
#include "lookups/flyrestricted.h"
#include "lookups/lookupkeys.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/account_record.h"
#include "records/assembly_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/prodtran_record.h"
#include "records/recpay_record.h"

namespace {

constexpr unsigned kGroupsSwitch = 128;
constexpr unsigned kGroupsChecks = 35;
constexpr int kMsgNoOpenChecks = 1465;
constexpr int kMsgReceivingsOrOrders = 1159;
constexpr int kNumberWidth = 10;
constexpr int kCheckNumberWidth = 8;

// ---- the run state of the lists, each run's own ----

// The cash list: the type letter its keys 5 and 6 begin with (0 all).
struct CashRun {
  char type = 0;
};
// The document list of one kind: its type letter.
struct DocumentRun {
  char letter = 0;
};
struct ProductRun {
  char code[15] = {};
};
// The open-check list: the caller's select routine, the bank account its
// filter holds (F5 changes it), and a start key F5 built that the search
// edit leaves as it is.
struct CheckRun {
  LookupRoutine select = nullptr;
  char account[12] = {};
  bool keyReady = false;
};

// Whether segment `segment` of the list's key holds the first column.
bool SegmentHoldsFirstColumn(const TagLookUp* lookup, int segment) {
  const LookupDataBlock* db = lookup->data;
  if (!db || !lookup->fields) return false;
  nx::NxKeySpec spec[24] = {};
  int16_t count = 0;
  if (NxKeyDef(db->handle, spec, db->keyNumber, &count) != 0 || count <= segment) return false;
  // Segment positions count from 1 and field offsets from 0, so a first column at offset 0 matches
  // a segment at position 1.
  return spec[segment].position == lookup->fields[0].offset + 1;
}

// Replaces the key with its right-aligned form: "123" with a width of 10 ends up with its digits
// in places 8 to 10. A blank key is left as it is, so that an empty search does not become a
// search for a row of padding.
void RightAlign(char* key, int width) {
  char text[kFdKeyBufferSize] = {};
  std::memcpy(text, key, strnlen(key, kFdKeyBufferSize - 1));
  if (PkTextIsBlank(text)) return;
  char out[kFdKeyBufferSize] = {};
  PkTextCopy(out, sizeof out, text);
  PkTextRightJustify(out, width);
  std::memset(key, 0, kFdKeyBufferSize);
  std::memcpy(key, out, std::strlen(out));
}

// (a) and (c): a number in the first segment of the key.
int32_t NumberSearchEdit(TagLookUp* lookup) {
  // On a key that begins with another field the text is searched as typed, since number alignment
  // would spoil it.
  if (SegmentHoldsFirstColumn(lookup, 0)) RightAlign(lookup->data->keyBuffer, kNumberWidth);
  return 0;
}

// (b): the number, in its stored form, follows the type letter; the letter
// goes ahead of it so that the search stays among the kind's documents.
int32_t DocumentSearchEdit(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  const DocumentRun* run = FlyStateOf<DocumentRun>(lookup);
  // This test also turns away a list without a data block, so db must not be read ahead of it.
  if (!SegmentHoldsFirstColumn(lookup, 1)) return 0;
  char typed[kFdKeyBufferSize] = {};
  std::memcpy(typed, db->keyBuffer, strnlen(db->keyBuffer, kFdKeyBufferSize - 1));
  char number[sizeof TagBiPoHeader::docNumber] = {};
  DocNumberPut(number, typed);
  char key[kFdKeyBufferSize] = {};
  key[0] = run->letter;
  std::memcpy(key + 1, number, strnlen(number, sizeof number));
  std::memcpy(db->keyBuffer, key, sizeof key);
  return 0;
}

// The cash keys 5 and 6 begin with the type letter.
int32_t CashLetterSearchEdit(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  if (db->keyNumber != 5 && db->keyNumber != 6) return 0;
  char key[kFdKeyBufferSize] = {};
  key[0] = FlyStateOf<CashRun>(lookup)->type;
  // The letter moves the text one place to the right, so one character less than usual is taken.
  // That leaves the last byte of the buffer zero.
  std::memcpy(key + 1, db->keyBuffer, strnlen(db->keyBuffer, kFdKeyBufferSize - 2));
  std::memcpy(db->keyBuffer, key, sizeof key);
  return 0;
}

// (d): the check number, after the bank account, status, type digit and
// posted flag the key begins with.
int32_t CheckSearchEdit(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  CheckRun* run = FlyStateOf<CheckRun>(lookup);
  // The buffer already holds a full key built by CheckBankKey, which must not be taken for a typed
  // check number. The flag covers one search only, so the next typed number is edited again.
  if (run->keyReady) {
    run->keyReady = false;
    return 0;
  }
  nx::NxKeySpec spec[24] = {};
  int16_t count = 0;
  if (NxKeyDef(db->handle, spec, db->keyNumber, &count) != 0) return 0;
  TagCheckRegister filter{};
  std::memcpy(filter.bankAccount, run->account, sizeof filter.bankAccount);
  filter.status = 'O';
  filter.typeDigit = '3';
  filter.postedFlag = 'Y';
  const auto* bytes = reinterpret_cast<const char*>(&filter);
  char key[kFdKeyBufferSize] = {};
  int used = 0;
  // The key is built segment by segment from the filter record until the check number's turn
  // comes. With the layout CheckBankKey uses, the account fills bytes 0 to 10 and O, 3 and Y fill
  // bytes 11 to 13, so the aligned number starts at byte 14. Going by the key definition keeps
  // this right when the list reads on another index.
  for (int i = 0; i < count; ++i) {
    const int at = spec[i].position - 1;
    if (at == int(offsetof(TagCheckRegister, checkNumber))) {
      char number[kFdKeyBufferSize] = {};
      std::memcpy(number, db->keyBuffer, strnlen(db->keyBuffer, kFdKeyBufferSize - 1));
      RightAlign(number, kCheckNumberWidth);
      std::memcpy(key + used, number, std::min<size_t>(std::strlen(number), kFdKeyBufferSize - 1 - used));
      std::memcpy(db->keyBuffer, key, sizeof key);
      return 0;
    }
    // A segment that lies outside the record or does not fit the buffer ends the edit. The key
    // buffer is written only once the check number is reached, so until then the typed text is
    // intact.
    if (at < 0 || at + spec[i].length > kCheckRegSize || used + spec[i].length >= kFdKeyBufferSize) return 0;
    std::memcpy(key + used, bytes + at, spec[i].length);
    used += spec[i].length;
  }
  return 0;
}

// ---- readers that keep a list inside one key prefix ----

// reportOp: the operation a failing read is reported with (0: the read's).
int PrefixRead(TagLookUp* lookup, const void* prefix, int length, int reportOp = 0) {
  LookupDataBlock* db = lookup->data;
  int st;
  switch (db->operation) {
    case kFdOpFirst:
    case kFdOpLast:
      st = LookupPrefixRead(db->handle, prefix, length, db->operation == kFdOpLast, db->keyBuffer, db->record,
                            db->dataLength);
      break;
    case kFdOpNext:
    case kFdOpPrevious:
      st = LookupPrefixStep(db->handle, prefix, length, db->operation, db->keyBuffer, db->record, db->dataLength);
      break;
    default:
      return 0;
  }
  // A failing read would end the list as if it were complete.
  if (st != 0 && st != nx::kEndOfFile) {
    // The caller's operation wins if it gave one. Otherwise a first read is reported as
    // get-greater-or-equal, because the first row of a prefix is found by a search, and the other
    // operations are reported under their own number.
    const int op = reportOp ? reportOp : db->operation == kFdOpFirst ? nx::kOpGetGreaterOrEqual : db->operation;
    MsgDbError(st, 1, op, db->fileNumber, 0);
  }
  return st;
}

// The prefix is the single type letter, so the list must be on a key that begins with it, as keys
// 5 and 6 do.
int32_t CashRead(TagLookUp* lookup) { return PrefixRead(lookup, &FlyStateOf<CashRun>(lookup)->type, 1); }
int32_t ProductTranRead(TagLookUp* lookup) {
  // The whole 15-byte code is the prefix, so a short code does not bring in longer codes that
  // merely begin with the same characters.
  return PrefixRead(lookup, FlyStateOf<ProductRun>(lookup)->code, sizeof ProductRun::code);
}
// A deleted document stays on file, marked: the list passes over it, on in
// the direction it reads (first and next forward, last and previous back).
bool DocumentDeleted(const LookupDataBlock* db) {
  return static_cast<const TagBiPoHeader*>(db->record)->deleted == 'Y';
}
int32_t DocumentRead(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  const char* letter = &FlyStateOf<DocumentRun>(lookup)->letter;
  // PrefixRead returns 0 without reading for operations it does not handle. The cleared record
  // then carries no deletion mark, so the loop below is not entered on the strength of an earlier
  // row.
  std::memset(db->record, 0, db->dataLength);
  int st = PrefixRead(lookup, letter, 1, nx::kOpGetEqual);
  if (st != 0 || !DocumentDeleted(db)) return st;
  const int32_t asked = db->operation;
  // Repeating a first or last read would land on the same deleted row for ever, so the loop steps
  // instead. A last read that meets a deleted document goes on with previous, a first read with
  // next.
  db->operation = asked == kFdOpLast || asked == kFdOpPrevious ? kFdOpPrevious : kFdOpNext;
  while (st == 0 && DocumentDeleted(db)) st = PrefixRead(lookup, letter, 1, nx::kOpGetEqual);
  // The operation belongs to the list's data block, so the list must find it as it set it.
  db->operation = asked;
  return st;
}
// A search landing on a deleted document goes on to the next one of the kind.
int32_t DocumentSearch(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  int st = LookupReadSearch(lookup);
  if (st != 0 || !DocumentDeleted(db)) return st;
  const int32_t asked = db->operation;
  // The steps go through PrefixRead rather than a plain next, so the search ends with end of file
  // instead of running into documents of another letter.
  db->operation = kFdOpNext;
  while (st == 0 && DocumentDeleted(db))
    st = PrefixRead(lookup, &FlyStateOf<DocumentRun>(lookup)->letter, 1, nx::kOpGetEqual);
  db->operation = asked;
  return st;
}

// ---- key switches (Shift+F9) ----

int32_t Switch(TagLookUp* lookup, int16_t next) {
  LookupDataBlock* db = lookup->data;
  // The list's data block and the handle each carry a key number, and both must change or they
  // would follow different orders.
  db->keyNumber = next;
  NxSetDefaults(db->handle, next, -1);
  // The rows are read again in the new order, on the same row.
  return kFdReloadHere;
}

// Any key other than 0 leads to 0, so a list started on some other key joins the pair 0 and 1 at
// the first switch.
int32_t DocumentSwitch(TagLookUp* lookup) { return Switch(lookup, lookup->data->keyNumber ? 0 : 1); }

int32_t CashSwitch(TagLookUp* lookup) {
  const int16_t key = lookup->data->keyNumber;
  // A typed list may only move between 5 and 6, since CashRead and the search edit count on the
  // leading letter. An untyped list, which FlyCashTrans starts on key 9, goes to 0 and from then
  // on alternates between 0 and 1.
  if (FlyStateOf<CashRun>(lookup)->type) return Switch(lookup, key == 5 ? 6 : 5);
  return Switch(lookup, key == 0 ? 1 : 0);
}

// ---- the open-check list's keys ----

int32_t CheckSelect(TagLookUp* lookup) {
  // The caller's routine is called for its effect alone: its result is dropped and the list always
  // gets 0.
  if (LookupRoutine select = FlyStateOf<CheckRun>(lookup)->select) select(lookup);
  return 0;
}

int32_t CheckBankKey(TagLookUp* lookup) {
  FileHandle accounts;
  int st = accounts.Open(kAcctFile, nx::kModeNormal);
  if (st != 0) {
    MsgDbError(st, 1, -100, kAcctFile, 0);
    return 0;
  }
  LookupDataBlock* db = lookup->data;
  char current[sizeof TagCheckRegister::bankAccount + 1] = {};
  // The account list starts at the highlighted check's account. Without a row shown the record
  // buffer says nothing about the list, so the start text stays empty.
  if (lookup->rowShown) std::memcpy(current, db->record, sizeof TagCheckRegister::bankAccount);
  TagAccount account{};
  if (!FlyBankAccounts(current, accounts.get(), &account, 5, 5, 10, 45, nullptr)) return 0;
  char key[kFdKeyBufferSize] = {};
  std::memcpy(key, account.accountNumber, sizeof account.accountNumber);
  // The account takes bytes 0 to 10. The three flags behind it are the values FlyChecks filters on
  // and CheckSearchEdit builds into its key, so all three places must change together.
  key[11] = 'O';
  key[12] = '3';
  key[13] = 'Y';
  // The read gets a copy of the key to work on, so that the key handed to the list below is still
  // the one built here.
  char search[kFdKeyBufferSize];
  std::memcpy(search, key, sizeof search);
  TagCheckRegister row{};
  st = NxRead(nx::kOpGetGreaterOrEqual, db->handle, search, &row, sizeof row);
  // Get-greater-or-equal also succeeds on the next account or another status, so the row found
  // must match all four fields before the list may move.
  if (st == 0 && std::memcmp(row.bankAccount, account.accountNumber, sizeof row.bankAccount) == 0 &&
      row.status == 'O' && row.typeDigit == '3' && row.postedFlag == 'Y') {
    // The list moves to the account: its filter follows it.
    CheckRun* run = FlyStateOf<CheckRun>(lookup);
    std::memcpy(run->account, account.accountNumber, sizeof account.accountNumber);
    std::memcpy(db->keyBuffer, key, sizeof key);
    run->keyReady = true;
    return kFdStartAtKey;
  }
  if (st == 0 || st == nx::kEndOfFile || st == nx::kKeyNotFound) MsgShow(kMsgNoOpenChecks, 1);
  return 0;
}

// ---- the frame of these lists ----

void Remember(int type, const char* key, const char* text) { LookupTranChoiceSet(type, key, text); }

// A document's slot: its type letter, then its number.
void RememberDocument(int type, const uint8_t* row, int textOffset) {
  // The buffer is one byte longer than the slot, so the key stays terminated even when the
  // document number fills it.
  char key[sizeof(LookupTranChoice::key) + 1] = {};
  key[0] = static_cast<char>(row[0]);
  std::memcpy(key + 1, row + 1, sizeof(LookupTranChoice::key) - 1);
  Remember(type, key, reinterpret_cast<const char*>(row + textOffset));
}

// ---- the lists ----

// The transaction-list defaults of a type: its first columns, key and the
// key remembered.
struct TranDefaults {
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  explicit TranDefaults(int type) { LookupTranTypeDefaults(&first, &second, &keyNumber, remembered, type); }
};

// The list reads on key; so does the handle.
void OnKey(FlyFrame& frame, int16_t handle, int key) {
  frame.KeyNumber(static_cast<int16_t>(key));
  NxSetDefaults(handle, static_cast<int16_t>(key), -1);
}

constexpr FlyKey kNoF5 = FlyUnbind(kPkKeyF5);
constexpr FlyKey kSwitchKey{kPkKeyShiftF9, &LookupSwitch};

// FlyRecPayTrans supplies the file and title in its copy. The columns come from the payables
// header for both files, so the two headers must keep the same layout.
const FlyList kRecPayList{
    .recordLength = kRecPayHeaderSize,
    .columnsFile = kPayHeaderFile, .columnRows = 12, .fields = {1, 2, 5, 3, 6, 9, 7, 19},
    .keyGroups = kGroupsSwitch, .keys = {kNoF5, kSwitchKey},
    .fileReaders = true,
};
const FlyList kAssemblyList{
    .file = kAssemblyHeaderFile, .recordLength = kAssmHeaderSize, .title = 474,
    .columnsFile = kAssemblyHeaderFile, .columnRows = 10, .fields = {1, 2, 3, 7, 4, 9},
    .keyGroups = kGroupsSwitch, .keys = {kNoF5, kSwitchKey},
    .fileReaders = true,
};
const FlyList kHeadersList{
    .recordLength = kBiPoHeaderSize,
    .columnsFile = kDocInvoiceHeaderFile, .columnRows = 32, .fields = {2, 1, 4, 32, 52, 54, 9, 10, 25, 23},
    .keys = {kNoF5},
    .fileReaders = true, .searchEdit = &NumberSearchEdit,
};
// Declared for the list of all types. FlyCashTrans replaces the reader, the search reader and the
// search edit in its copy when a type letter is given.
const FlyList kCashList{
    .file = kCashHeaderFile, .recordLength = kCashHeaderSize,
    .columnsFile = kCashHeaderFile, .columnRows = 12, .fields = {2, 6, 5, 9, 4, 19, 15, 13, 3, 10},
    .keyGroups = kGroupsSwitch,
    .keys = {kNoF5, FlyUnbind(kPkKeyF8), FlyUnbind(kPkKeyF9), {kPkKeyShiftF9, &CashSwitch}},
    .readRecord = &LookupReadRecord, .rowPosition = &LookupReadPos, .searchEdit = &NumberSearchEdit,
};
const FlyList kRecurCashList{
    .file = kRecurCashHeaderFile, .recordLength = kCashHeaderSize, .title = 463,
    .columnsFile = kCashHeaderFile, .columnRows = 8, .fields = {1, 2, 9, 19, 5},
    .keyGroups = kGroupsChecks, .keys = {kNoF5, FlyUnbind(kPkKeyF8), FlyUnbind(kPkKeyF9)},
    .fileReaders = true,
};
const FlyList kRecurGLList{
    .file = kRecurGLHeaderFile, .recordLength = kGLRecurHeaderSize, .title = 452,
    .columnsFile = kRecurGLHeaderFile, .columnRows = 6, .fields = {1, 2},
    .keys = {kNoF5},
    .fileReaders = true,
};
const FlyList kGLList{
    .file = kGLHeaderFile, .recordLength = kGLHeaderSize, .title = 450,
    .columnsFile = kGLHeaderFile, .columnRows = 32, .fields = {1, 2, 3, 4, 10, 6},
    .keys = {kNoF5},
    .fileReaders = true,
};
// The columns follow the kind (FlyInvc).
const FlyList kDocumentList{
    .recordLength = kBiPoHeaderSize,
    .columnsFile = kDocInvoiceHeaderFile, .columnRows = 32,  // the fields are the kind's
    .filterFile = kDocInvoiceHeaderFile, .filterRows = 2, .filterFields = {1},
    .keyGroups = kGroupsSwitch, .keys = {kNoF5, {kPkKeyShiftF9, &DocumentSwitch}},
    .readRecord = &DocumentRead, .readSearch = &DocumentSearch, .rowPosition = &LookupReadPos,
    .searchEdit = &DocumentSearchEdit,
};
const FlyList kLinesList{
    .recordLength = kBiPoDetailSize,
    .columnsFile = kDocInvoiceLineFile, .columnRows = 12, .fields = {2, 1, 9, 7, 8, 5, 10, 34},
    .keyGroups = kGroupsSwitch, .keys = {kNoF5, kSwitchKey},
    .fileReaders = true, .searchEdit = &NumberSearchEdit,
};
// Declared without readers for the list of all products. FlyProductTrans adds the prefix reader,
// its companions and the filter when it is given a product.
const FlyList kProductTranList{
    .file = kProductHistoryFile, .recordLength = kProdTranRecSize, .title = 588,
    .columnsFile = kProductHistoryFile, .columnRows = 14, .fields = {1, 5, 7, 9, 10, 12, 13, 14},
    .keyGroups = 227, .keys = {kNoF5, FlyUnbind(kPkKeyF8), FlyUnbind(kPkKeyF9), kSwitchKey},
};
// The four filter fields stand in the same order as the values array in FlyChecks and as the first
// four fields of the index built there.
const FlyList kCheckList{
    .file = kCheckRegFile, .recordLength = kCheckRegSize, .title = 572,
    .columnsFile = kCheckRegFile, .columnRows = 12, .fields = {2, 5, 11, 12, 1, 15, 14},
    .filterFile = kCheckRegFile, .filterRows = 5, .filterFields = {1, 7, 10, 15},
    .keyGroups = kGroupsChecks,
    .keys = {kNoF5, {kPkKeyF5, &CheckBankKey}, FlyUnbind(kPkKeyF8), FlyUnbind(kPkKeyF9)},
    .searchEdit = &CheckSearchEdit,
};

// A list whose choice is all it gives: the row, and with backOnLeave the
// handle on its record again when nothing was chosen.
bool ChooseOne(const FlyList& declared, const char* start, int16_t handle, void* record, int top, int left, int rows,
               int width, bool backOnLeave) {
  if (!record || handle <= 0) return false;
  FlyFrame frame(declared, handle);
  if (!frame.Ok()) return false;
  const uint32_t position = backOnLeave ? FlyPositionOf(handle) : 0;
  frame.Window(top, left, rows, width);
  frame.Start(start);
  const bool chosen = frame.Run() != 0;
  // The caller's buffer must hold the list's full record length, because that many bytes are
  // copied whatever the caller needs.
  if (chosen) std::memcpy(record, frame.Row(), declared.recordLength);
  else FlyStandOn(handle, position, frame.Row(), declared.recordLength);
  return chosen;
}

}  // namespace

bool FlyRecPayTrans(const char* start, int16_t handle, void* record, int file, int top, int left, int rows,
                    int width) {
  if (!record || handle <= 0) return false;
  // Any file other than the receivables header is treated as payables, for the title, the file
  // read and the type remembered.
  const bool receivables = file == kRecHeaderFile;
  const int type = receivables ? 1 : 2;
  const TranDefaults defaults(type);
  FlyList declared = kRecPayList;
  declared.file = receivables ? kRecHeaderFile : kPayHeaderFile;
  declared.title = receivables ? 456 : 453;
  FlyFrame frame(declared, handle);
  if (!frame.Ok()) return false;
  FlyKeyPath caller(handle);
  OnKey(frame, handle, defaults.keyNumber);
  frame.Window(top, left, rows, width);
  frame.Start(start, defaults.remembered);
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kRecPayHeaderSize);
    const char* row = reinterpret_cast<const char*>(frame.Row());
    Remember(type, row, row + offsetof(TagRecPayHeader, custVendCode));
  }
  return chosen;
}

bool FlyAssemblyTrans(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                      int width) {
  if (!record || handle <= 0) return false;
  constexpr int kType = 10;
  const TranDefaults defaults(kType);
  FlyFrame frame(kAssemblyList, handle);
  if (!frame.Ok()) return false;
  uint32_t position = keep ? FlyPositionOf(handle) : 0;
  FlyKeyPath caller(handle);
  OnKey(frame, handle, 0);
  frame.Window(top, left, rows, width);
  frame.Start(start, defaults.remembered);
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kAssmHeaderSize);
    const char* row = reinterpret_cast<const char*>(frame.Row());
    Remember(kType, row, row + offsetof(TagAssmHeader, AssemblyCode));
    // A choice replaces the position even when keep is set, so keep matters only when the list is
    // left without one. FlyProductTrans treats keep differently.
    position = FlyChosenPosition(handle, kAssemblyHeaderFile);
  }
  // The caller's key path is put back first, so that the handle is stood on its record under that
  // path and not under the list's key.
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kAssmHeaderSize);
  return chosen;
}

// The start text is ignored: the list opens at the first row of the key path the handle is already
// on. The choice is remembered under type 0.
bool FlyInvcHeaders(const char*, int16_t handle, int file, void* record, int top, int left, int rows, int width) {
  if (!record || handle <= 0) return false;
  FlyList declared = kHeadersList;
  declared.file = file;
  declared.title = file == kDocInvoiceHeaderFile ? 577 : 498;
  FlyFrame frame(declared, handle);
  if (!frame.Ok()) return false;
  FlyKeyPath caller(handle);
  frame.KeyNumber(caller.Path());
  frame.data.operation = kFdOpFirst;
  frame.Window(top, left, rows, width);
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kBiPoHeaderSize);
    RememberDocument(0, frame.Row(), offsetof(TagBiPoHeader, custVendCode));
  }
  return chosen;
}

bool FlyCashTrans(const char* start, char type, int16_t handle, void* record, int top, int left, int rows,
                  int width) {
  if (!record || handle <= 0) return false;
  constexpr int kType = 3;
  // The frame gets a pointer to this local, which the callbacks read while the list runs, so it
  // has to outlive the frame.
  CashRun run{type};
  const TranDefaults defaults(kType);
  FlyList declared = kCashList;
  declared.title = type == 'P' ? 460 : type == 'R' ? 459 : 499;
  if (type) {
    // Keys 5 and 6 begin with the type letter: the list stays among its type.
    declared.readRecord = &CashRead;
    declared.readSearch = &LookupReadSearch;
    declared.searchEdit = &CashLetterSearchEdit;
  }
  FlyFrame frame(declared, handle, &run);
  if (!frame.Ok()) return false;
  // A choice does not change this position. The handle goes back to the caller's record either
  // way, and the chosen row is handed over through record.
  const uint32_t position = FlyPositionOf(handle);
  FlyKeyPath caller(handle);
  // Key 5 begins with the type letter and so suits the prefix reader set above; without a type the
  // list starts on key 9.
  OnKey(frame, handle, type ? 5 : 9);
  frame.Window(top, left, rows, width);
  frame.Start(start, defaults.remembered);
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kCashHeaderSize);
    const auto* row = reinterpret_cast<const TagCashHeader*>(frame.Row());
    Remember(kType, row->transNumber, row->custVendCode);
  }
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kCashHeaderSize);
  return chosen;
}

// The recurring lists and the ledger entries read on the handle's own path.
bool FlyRecurringCash(const char* start, int16_t handle, void* record, int top, int left, int rows, int width) {
  return ChooseOne(kRecurCashList, start, handle, record, top, left, rows, width, false);
}

bool FlyRecurringGL(const char* start, int16_t handle, void* record, int top, int left, int rows, int width) {
  return ChooseOne(kRecurGLList, start, handle, record, top, left, rows, width, false);
}

bool FlyGLTrans(const char* start, int, int16_t handle, void* record, int top, int left, int rows, int width) {
  // The second argument goes unused. Unlike the recurring lists, this one asks for the handle to
  // be put back when nothing is chosen.
  return ChooseOne(kGLList, start, handle, record, top, left, rows, width, true);
}

bool FlyInvc(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows, int width,
             int file, int kind, int* fromOrders, int skipQuestion) {
  if (fromOrders) *fromOrders = 0;
  if (!record || handle <= 0) return false;
  struct Kind {
    int kind;
    char letter;
    int type;
    int title;
    int further[8];
  };
  static const Kind kKinds[] = {
      {1, 'O', 4, 470, {32, 9, 52, 10, 23}},     {3, 'R', 6, 473, {32, 52, 9, 10, 25, 23}},
      {4, 'I', 7, 464, {32, 52, 54, 9, 10, 25, 23}}, {5, 'R', 8, 465, {32, 52, 9, 10, 25, 23}},
      {7, 'I', 9, 467, {52, 9, 10}},             {18, 'I', 13, 737, {32, 52, 54, 9, 10, 23}},
  };
  Kind k{};
  bool orders = false;
  if (kind == 2) {
    // A skipped question keeps this answer, which means the receivings. Answer 2 switches to the
    // purchase orders, and both answers share type 5 and therefore one remembered choice.
    int answer = 1;
    if (!skipQuestion && MsgAsk(kMsgReceivingsOrOrders, 1, &answer) != 0) return false;
    if (answer == 1) k = Kind{2, 'I', 5, 472, {3, 1, 32, 52, 9, 10, 25, 23}};
    else if (answer == 2) k = Kind{2, 'O', 5, 470, {1, 32, 9, 52, 10, 25, 23}}, orders = true;
    else return false;
  } else {
    for (const Kind& c : kKinds)
      if (c.kind == kind) k = c;
    // The letter is still zero when no table row matched, so an unknown kind ends here before a
    // list is built.
    if (!k.letter) return false;
  }

  const TranDefaults defaults(k.type);
  const int first = defaults.first, keyNumber = defaults.keyNumber;
  const char* remembered = defaults.remembered;
  // The type's two default columns lead and the kind's own follow, with zeros passed over. Kind 7
  // gives five columns: the two defaults, then 52, 9 and 10. Ten places are just enough for the
  // two defaults and a full row of eight.
  int fields[10] = {first, defaults.second};
  int count = 2;
  for (int f : k.further)
    if (f) fields[count++] = f;

  DocumentRun run{k.letter};
  FlyList declared = kDocumentList;
  declared.file = file;
  std::copy(fields, fields + count, declared.fields);
  FlyFrame frame(declared, handle, &run);
  if (!frame.Ok()) return false;
  // Purchase kinds take the number and vendor columns of the receivings.
  if (kind >= 1 && kind <= 3) {
    // The borrowed columns must follow the order of the defaults: with field 2 first they are
    // fields 2 and 4 of the receivings, otherwise 4 and 2. The second frame is never run; it only
    // supplies column definitions.
    const int a = first == 2 ? 2 : 4, b = first == 2 ? 4 : 2;
    FlyFrame purchase(FlyList{.columnsFile = kDocReceivingHeaderFile, .columnRows = 3, .fields = {a, b}}, handle);
    if (!purchase.Ok()) return false;
    TagLookUpField* columns = frame.ColumnRows();
    columns[0] = purchase.lookup.fields[0];
    columns[1] = purchase.lookup.fields[1];
  }

  FileHandle orderFile;
  // From here on h is the handle the list reads, which differs from the caller's only for purchase
  // orders. Positions, keys and the final record must go through h, or they would refer to the
  // wrong file.
  int16_t h = handle;
  if (orders) {
    int st = orderFile.Open(kDocOrderHeaderFile, nx::kModeNormal);
    if (st != 0) {
      MsgDbError(st, 1, -100, kDocOrderHeaderFile, 0);
      return false;
    }
    h = orderFile.get();
    file = kDocOrderHeaderFile;
  }
  FlyKeyPath caller(handle);

  // The purchase orders are read on a handle of their own.
  frame.data.handle = h;
  frame.data.fileNumber = static_cast<int16_t>(file);
  frame.data.operation = kFdOpFirst;
  // Taken before OnKey changes the key, so that it holds the path h came with.
  FlyKeyPath own(h);
  OnKey(frame, h, keyNumber);
  uint32_t position = keep ? FlyPositionOf(h) : 0;

  frame.Title(k.title);
  char title[kPkTextMaxChars + 1] = {};
  PkTextGet(k.title, title, sizeof title);
  std::string print = std::string(title) + (orders ? "-MR" : "") + "- FlyInvc ";
  print.resize(std::min<size_t>(print.size(), kPkTextMaxChars));
  frame.PrintTitle(print.c_str());
  frame.Window(top, left, rows, width);
  // The remembered key starts with the type letter, which the start text must not contain because
  // DocumentSearchEdit adds it. Eleven characters are taken and the twelfth byte stays zero.
  char number[12] = {};
  std::memcpy(number, remembered + 1, 11);
  frame.Start(start, number);
  char letter = k.letter;
  void* values[1] = {&letter};
  const bool chosen = frame.FilterRun(values) != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kBiPoHeaderSize);
    RememberDocument(k.type, frame.Row(), offsetof(TagBiPoHeader, custVendCode));
    position = FlyChosenPosition(h, file);
    // Tells the caller that the record came from the orders file and not from the file behind its
    // own handle.
    if (fromOrders) *fromOrders = orders ? 1 : 0;
  }
  own.Restore();
  caller.Restore();
  FlyStandOn(h, position, frame.Row(), kBiPoHeaderSize);
  return chosen;
}

bool FlyInvcDetail(const char* start, int keep, int16_t handle, void* record, int file, int top, int left, int rows,
                   int width, int) {
  if (!record || handle <= 0) return false;
  constexpr int kType = 11;
  const TranDefaults defaults(kType);
  FlyList declared = kLinesList;
  declared.file = file;
  declared.title = file == kDocInvoiceLineFile ? 466 : 471;
  FlyFrame frame(declared, handle);
  if (!frame.Ok()) return false;
  uint32_t position = keep ? FlyPositionOf(handle) : 0;
  FlyKeyPath caller(handle);
  OnKey(frame, handle, 0);
  frame.Window(top, left, rows, width);
  char number[12] = {};
  std::memcpy(number, defaults.remembered + 1, 11);
  frame.Start(start, number);
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kBiPoDetailSize);
    RememberDocument(kType, frame.Row(), offsetof(TagBiPoDetail, CustVendCode));
    // Any file other than the invoice lines counts as the receivings lines, matching the choice of
    // title above.
    position = FlyChosenPosition(handle, file == kDocInvoiceLineFile ? kDocInvoiceLineFile : kDocReceivingLineFile);
  }
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kBiPoDetailSize);
  return chosen;
}

bool FlyProductTrans(const char* product, int keep, int16_t handle, void* record, int top, int left, int rows,
                     int width) {
  if (!record || handle <= 0) return false;
  ProductRun run;
  // The rows' codes are in their stored form: so is the prefix.
  if (product) ItemCodeForm(run.code, CodeView(product, kItemCodeChars));
  const bool one = product != nullptr;
  FlyList declared = kProductTranList;
  // The filter and the prefix reader do the same job from two sides: the reader stops at the end
  // of the product's rows, and the filter run is given the same code.
  if (one) {
    // One product's transactions: its code is the key's prefix.
    declared.filterFile = kProductHistoryFile;
    declared.filterRows = 2;
    declared.filterFields[0] = 1;
    declared.readRecord = &ProductTranRead;
    declared.readSearch = &LookupReadSearch;
    declared.rowPosition = &LookupReadPos;
  }
  FlyFrame frame(declared, handle, &run);
  if (!frame.Ok()) return false;
  uint32_t position = keep ? FlyPositionOf(handle) : 0;
  FlyKeyPath caller(handle);
  OnKey(frame, handle, 1);
  frame.Window(top, left, rows, width);
  frame.Start(product);
  void* values[1] = {run.code};
  const bool chosen = (one ? frame.FilterRun(values) : frame.Run()) != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kProdTranRecSize);
    // With keep set the handle returns to its earlier record even after a choice, as in FlyTranP.
    if (!keep) position = FlyChosenPosition(handle, kProductHistoryFile);
  }
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kProdTranRecSize);
  return chosen;
}

bool FlyChecks(const char* bankAccount, const char* start, int16_t handle, void* record, int top, int left, int rows,
               int width, LookupRoutine select) {
  if (!record || handle <= 0) return false;
  CheckRun run;
  run.select = select;
  // At most 11 characters are copied into the zeroed 12 bytes, so the account stays terminated
  // when the caller's text is longer.
  if (bankAccount) std::strncpy(run.account, bankAccount, sizeof run.account - 1);
  FlyList declared = kCheckList;
  declared.select = select ? &CheckSelect : nullptr;
  FlyFrame frame(declared, handle, &run);
  if (!frame.Ok()) return false;
  TagLookUpField* columns = frame.ColumnRows();
  std::snprintf(columns[1].format, sizeof columns[1].format, "%%-35s");
  std::snprintf(columns[2].format, sizeof columns[2].format, "%%-8s");
  columns[2].type = 3;
  std::snprintf(columns[3].format, sizeof columns[3].format, "%%10.2f");
  frame.Window(top, left, rows, width);
  frame.Start(start);
  char open = 'O', type = '3', posted = 'Y';
  // The account is passed by its address in the run state, the same bytes CheckBankKey overwrites
  // when the user moves to another account.
  void* values[4] = {run.account, &open, &type, &posted};

  // The index is the handle's own; it goes on every way out, and the handle
  // is left on key 1.
  OnKey(frame, handle, 1);
  // The index orders the checks by the four filter fields and then by field 2, the list's first
  // column, so the open checks of one account lie together in that order. If it cannot be built,
  // the list still runs on key 1 with the same filter.
  const bool index = SupIndexCreateFields(kCheckRegFile, handle, 1, 7, 10, 15, 2, 0) == 0;
  if (index) {
    // The list must read on the new index, so its number is asked of the handle rather than
    // assumed; 1 is only the starting value.
    int16_t path = 1, lock = 0;
    NxGetDefaults(handle, &path, &lock);
    frame.KeyNumber(path);
  }
  const bool chosen = frame.FilterRun(values) != 0;
  if (index) NxTempIndexDrop(handle);
  NxSetDefaults(handle, 1, -1);
  if (chosen) std::memcpy(record, frame.Row(), kCheckRegSize);
  return chosen;
}
