#include "lookups/flytrans.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/prefread.h"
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
#include "records/transinfopref_record.h"

namespace {

constexpr unsigned kGroupsSwitch = 128;
constexpr unsigned kGroupsChecks = 35;
constexpr int kMsgNoOpenChecks = 1465;
constexpr int kMsgReceivingsOrOrders = 1159;
constexpr int kNumberWidth = 10;
constexpr int kCheckNumberWidth = 8;

// ---- module state of the running lists ----

char g_cashType = 0;
char g_docLetter = 0;
char g_productCode[15] = {};
LookupRoutine g_checkSelect = nullptr;
// The open-check list: the bank account its filter holds (F5 changes it),
// and a start key F5 built that the search edit leaves as it is.
char g_checkAccount[12] = {};
bool g_checkKeyReady = false;

// The numbering flag says whether the kind's numbers are right-aligned.
bool Numeric(const TagLookUp* lookup) {
  const auto* flag = static_cast<const char*>(lookup->routineData);
  return !flag || *flag == 'N' || *flag == 'n' || *flag == 0;
}

// Whether segment `segment` of the list's key holds the first column.
bool SegmentHoldsFirstColumn(const TagLookUp* lookup, int segment) {
  const LookupDataBlock* db = lookup->data;
  if (!db || !lookup->fields) return false;
  nx::NxKeySpec spec[24] = {};
  int16_t count = 0;
  if (NxKeyDef(db->handle, spec, db->keyNumber, &count) != 0 || count <= segment) return false;
  return spec[segment].position == lookup->fields[0].offset + 1;
}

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
  if (SegmentHoldsFirstColumn(lookup, 0) && Numeric(lookup)) RightAlign(lookup->data->keyBuffer, kNumberWidth);
  return 0;
}

// (b): the number follows the type letter; the letter goes ahead of it so
// that the search stays among the kind's documents.
int32_t DocumentSearchEdit(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  if (!SegmentHoldsFirstColumn(lookup, 1)) return 0;
  if (Numeric(lookup)) RightAlign(db->keyBuffer, kNumberWidth);
  char key[kFdKeyBufferSize] = {};
  key[0] = g_docLetter;
  std::memcpy(key + 1, db->keyBuffer, strnlen(db->keyBuffer, kFdKeyBufferSize - 2));
  std::memcpy(db->keyBuffer, key, sizeof key);
  return 0;
}

// The cash keys 5 and 6 begin with the type letter.
int32_t CashLetterSearchEdit(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  if (db->keyNumber != 5 && db->keyNumber != 6) return 0;
  char key[kFdKeyBufferSize] = {};
  key[0] = g_cashType;
  std::memcpy(key + 1, db->keyBuffer, strnlen(db->keyBuffer, kFdKeyBufferSize - 2));
  std::memcpy(db->keyBuffer, key, sizeof key);
  return 0;
}

// (d): the check number, after the bank account, status, type digit and
// posted flag the key begins with.
int32_t CheckSearchEdit(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  if (g_checkKeyReady) {
    g_checkKeyReady = false;
    return 0;
  }
  nx::NxKeySpec spec[24] = {};
  int16_t count = 0;
  if (NxKeyDef(db->handle, spec, db->keyNumber, &count) != 0) return 0;
  TagCheckRegister filter{};
  std::memcpy(filter.bankAccount, g_checkAccount, sizeof filter.bankAccount);
  filter.status = 'O';
  filter.typeDigit = '3';
  filter.postedFlag = 'Y';
  const auto* bytes = reinterpret_cast<const char*>(&filter);
  char key[kFdKeyBufferSize] = {};
  int used = 0;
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
    if (at < 0 || at + spec[i].length > kCheckRegSize || used + spec[i].length >= kFdKeyBufferSize) return 0;
    std::memcpy(key + used, bytes + at, spec[i].length);
    used += spec[i].length;
  }
  return 0;
}

// ---- readers that keep a list inside one key prefix ----

int DocumentRead(TagLookUp* lookup) {
  LookupDataBlock* db = lookup->data;
  std::memset(db->record, 0, db->dataLength);
  int st;
  switch (db->operation) {
    case kFdOpFirst:
    case kFdOpLast:
      st = LookupPrefixRead(db->handle, &g_docLetter, 1, db->operation == kFdOpLast, db->keyBuffer, db->record,
                            db->dataLength);
      break;
    case kFdOpNext:
    case kFdOpPrevious:
      st = LookupPrefixStep(db->handle, &g_docLetter, 1, db->operation, db->keyBuffer, db->record, db->dataLength);
      break;
    default:
      return 0;
  }
  if (st != 0 && st != nx::kEndOfFile) MsgDbError(st, 1, nx::kOpGetEqual, db->fileNumber, 0);
  return st;
}

int PrefixRead(TagLookUp* lookup, const void* prefix, int length) {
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
    const int op = db->operation == kFdOpFirst ? nx::kOpGetGreaterOrEqual : db->operation;
    MsgDbError(st, 1, op, db->fileNumber, 0);
  }
  return st;
}

int32_t CashRead(TagLookUp* lookup) { return PrefixRead(lookup, &g_cashType, 1); }
int32_t ProductTranRead(TagLookUp* lookup) { return PrefixRead(lookup, g_productCode, sizeof g_productCode); }

// ---- key switches (Shift+F9) ----

int32_t Switch(TagLookUp* lookup, int16_t next) {
  LookupDataBlock* db = lookup->data;
  db->keyNumber = next;
  NxSetDefaults(db->handle, next, -1);
  // The rows are read again in the new order, on the same row.
  return kFdReloadHere;
}

int32_t DocumentSwitch(TagLookUp* lookup) { return Switch(lookup, lookup->data->keyNumber ? 0 : 1); }

int32_t CashSwitch(TagLookUp* lookup) {
  const int16_t key = lookup->data->keyNumber;
  if (g_cashType) return Switch(lookup, key == 5 ? 6 : 5);
  return Switch(lookup, key == 0 ? 1 : 0);
}

// ---- the open-check list's keys ----

int32_t CheckSelect(TagLookUp* lookup) {
  if (g_checkSelect) g_checkSelect(lookup);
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
  if (lookup->rowShown) std::memcpy(current, db->record, sizeof TagCheckRegister::bankAccount);
  TagAccount account{};
  if (!FlyBankAccounts(current, accounts.get(), &account, 5, 5, 10, 45, nullptr)) return 0;
  char key[kFdKeyBufferSize] = {};
  std::memcpy(key, account.accountNumber, sizeof account.accountNumber);
  key[11] = 'O';
  key[12] = '3';
  key[13] = 'Y';
  char search[kFdKeyBufferSize];
  std::memcpy(search, key, sizeof search);
  TagCheckRegister row{};
  st = NxRead(nx::kOpGetGreaterOrEqual, db->handle, search, &row, sizeof row);
  if (st == 0 && std::memcmp(row.bankAccount, account.accountNumber, sizeof row.bankAccount) == 0 &&
      row.status == 'O' && row.typeDigit == '3' && row.postedFlag == 'Y') {
    // The list moves to the account: its filter follows it.
    std::memcpy(g_checkAccount, account.accountNumber, sizeof account.accountNumber);
    std::memcpy(db->keyBuffer, key, sizeof key);
    g_checkKeyReady = true;
    return kFdStartAtKey;
  }
  if (st == 0 || st == nx::kEndOfFile || st == nx::kKeyNotFound) MsgShow(kMsgNoOpenChecks, 1);
  return 0;
}

// ---- the frame of these lists ----

void Remember(int type, const char* key, const char* text) { LookupTranChoiceSet(type, key, text); }

// A document's slot: its type letter, then its number.
void RememberDocument(int type, const uint8_t* row, int textOffset) {
  char key[sizeof(LookupTranChoice::key) + 1] = {};
  key[0] = static_cast<char>(row[0]);
  std::memcpy(key + 1, row + 1, sizeof(LookupTranChoice::key) - 1);
  Remember(type, key, reinterpret_cast<const char*>(row + textOffset));
}

}  // namespace

bool FlyRecPayTrans(const char* start, int16_t handle, void* record, int file, int top, int left, int rows,
                    int width) {
  if (!record || handle <= 0) return false;
  const bool receivables = file == kRecHeaderFile;
  file = receivables ? kRecHeaderFile : kPayHeaderFile;
  const int type = receivables ? 1 : 2;
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  LookupTranTypeDefaults(&first, &second, &keyNumber, remembered, type);
  FlyFrame frame(file, kRecPayHeaderSize, handle);
  frame.Title(receivables ? 456 : 453);
  if (!frame.Columns(kPayHeaderFile, 12, {1, 2, 5, 3, 6, 9, 7, 19})) return false;
  frame.Keys(kGroupsSwitch);
  LookupKeyBind(&frame.lookup, kPkKeyShiftF9, &LookupSwitch);
  FlyKeyPath caller(handle);
  frame.data.keyNumber = static_cast<int16_t>(keyNumber);
  NxSetDefaults(handle, frame.data.keyNumber, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start, remembered);
  frame.DefaultReaders();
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
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  LookupTranTypeDefaults(&first, &second, &keyNumber, remembered, kType);
  FlyFrame frame(kAssemblyHeaderFile, kAssmHeaderSize, handle);
  frame.Title(474);
  if (!frame.Columns(kAssemblyHeaderFile, 10, {1, 2, 3, 7, 4, 9})) return false;
  uint32_t position = keep ? FlyPositionOf(handle) : 0;
  frame.Keys(kGroupsSwitch);
  LookupKeyBind(&frame.lookup, kPkKeyShiftF9, &LookupSwitch);
  FlyKeyPath caller(handle);
  frame.data.keyNumber = 0;
  NxSetDefaults(handle, 0, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start, remembered);
  frame.DefaultReaders();
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kAssmHeaderSize);
    const char* row = reinterpret_cast<const char*>(frame.Row());
    Remember(kType, row, row + offsetof(TagAssmHeader, AssemblyCode));
    position = FlyChosenPosition(handle, kAssemblyHeaderFile);
  }
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kAssmHeaderSize);
  return chosen;
}

bool FlyInvcHeaders(const char*, int16_t handle, int file, void* record, int top, int left, int rows, int width) {
  if (!record || handle <= 0) return false;
  FlyFrame frame(file, kBiPoHeaderSize, handle);
  frame.Title(file == kDocInvoiceHeaderFile ? 577 : 498);
  if (!frame.Columns(kDocInvoiceHeaderFile, 32, {2, 1, 4, 32, 52, 54, 9, 10, 25, 23})) return false;
  frame.Keys(0);
  FlyKeyPath caller(handle);
  frame.data.keyNumber = caller.Path();
  frame.data.operation = kFdOpFirst;
  frame.Window(top, left, rows, width);
  frame.DefaultReaders();
  frame.lookup.searchEdit = &NumberSearchEdit;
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
  g_cashType = type;
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  LookupTranTypeDefaults(&first, &second, &keyNumber, remembered, kType);
  FlyFrame frame(kCashHeaderFile, kCashHeaderSize, handle);
  frame.Title(type == 'P' ? 460 : type == 'R' ? 459 : 499);
  if (!frame.Columns(kCashHeaderFile, 12, {2, 6, 5, 9, 4, 19, 15, 13, 3, 10})) return false;
  const uint32_t position = FlyPositionOf(handle);
  frame.Keys(kGroupsSwitch);
  frame.AddEdit(nullptr);
  LookupKeyBind(&frame.lookup, kPkKeyShiftF9, &CashSwitch);
  FlyKeyPath caller(handle);
  frame.data.keyNumber = type ? 5 : 9;
  NxSetDefaults(handle, frame.data.keyNumber, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start, remembered);
  if (type) {
    frame.lookup.readRecord = &CashRead;
    frame.lookup.readSearch = &LookupReadSearch;
    frame.lookup.rowPosition = &LookupReadPos;
    frame.lookup.searchEdit = &CashLetterSearchEdit;
  } else {
    frame.lookup.readRecord = &LookupReadRecord;
    frame.lookup.rowPosition = &LookupReadPos;
    frame.lookup.searchEdit = &NumberSearchEdit;
  }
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

bool FlyRecurringCash(const char* start, int16_t handle, void* record, int top, int left, int rows, int width) {
  if (!record || handle <= 0) return false;
  FlyFrame frame(kRecurCashHeaderFile, kCashHeaderSize, handle);
  frame.Title(463);
  if (!frame.Columns(kCashHeaderFile, 8, {1, 2, 9, 19, 5})) return false;
  frame.Keys(kGroupsChecks);
  frame.AddEdit(nullptr);
  frame.Window(top, left, rows, width);
  frame.Start(start);
  frame.DefaultReaders();
  const bool chosen = frame.Run() != 0;
  if (chosen) std::memcpy(record, frame.Row(), kCashHeaderSize);
  return chosen;
}

bool FlyRecurringGL(const char* start, int16_t handle, void* record, int top, int left, int rows, int width) {
  if (!record || handle <= 0) return false;
  FlyFrame frame(kRecurGLHeaderFile, kGLRecurHeaderSize, handle);
  frame.Title(452);
  if (!frame.Columns(kRecurGLHeaderFile, 6, {1, 2})) return false;
  frame.Keys(0);
  frame.Window(top, left, rows, width);
  frame.Start(start);
  frame.DefaultReaders();
  const bool chosen = frame.Run() != 0;
  if (chosen) std::memcpy(record, frame.Row(), kGLRecurHeaderSize);
  return chosen;
}

bool FlyGLTrans(const char* start, int, int16_t handle, void* record, int top, int left, int rows, int width) {
  if (!record || handle <= 0) return false;
  FlyFrame frame(kGLHeaderFile, kGLHeaderSize, handle);
  frame.Title(450);
  if (!frame.Columns(kGLHeaderFile, 32, {1, 2, 3, 4, 10, 6})) return false;
  const uint32_t position = FlyPositionOf(handle);
  frame.Keys(0);
  frame.Window(top, left, rows, width);
  frame.Start(start);
  frame.DefaultReaders();
  const bool chosen = frame.Run() != 0;
  if (chosen) std::memcpy(record, frame.Row(), kGLHeaderSize);
  else FlyStandOn(handle, position, frame.Row(), kGLHeaderSize);
  return chosen;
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
    int answer = 1;
    if (!skipQuestion && MsgAsk(kMsgReceivingsOrOrders, 1, &answer) != 0) return false;
    if (answer == 1) k = Kind{2, 'I', 5, 472, {3, 1, 32, 52, 9, 10, 25, 23}};
    else if (answer == 2) k = Kind{2, 'O', 5, 470, {1, 32, 9, 52, 10, 25, 23}}, orders = true;
    else return false;
  } else {
    for (const Kind& c : kKinds)
      if (c.kind == kind) k = c;
    if (!k.letter) return false;
  }

  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  LookupTranTypeDefaults(&first, &second, &keyNumber, remembered, k.type);
  int fields[10] = {first, second};
  int count = 2;
  for (int f : k.further)
    if (f) fields[count++] = f;

  // Purchase kinds take the number and vendor columns of the receivings.
  FlyFrame frame(file, kBiPoHeaderSize, handle);
  const int dictFile = kDocInvoiceHeaderFile;
  if (!frame.Columns(dictFile, 32, fields, count) || !frame.FilterColumns(dictFile, 2, {1})) return false;
  if (kind >= 1 && kind <= 3) {
    const int a = first == 2 ? 2 : 4, b = first == 2 ? 4 : 2;
    FlyFrame purchase(kDocReceivingHeaderFile, kBiPoHeaderSize, handle);
    if (!purchase.Columns(kDocReceivingHeaderFile, 3, {a, b})) return false;
    auto* columns = const_cast<TagLookUpField*>(frame.lookup.fields);
    columns[0] = purchase.lookup.fields[0];
    columns[1] = purchase.lookup.fields[1];
  }

  FileHandle orderFile;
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
  g_docLetter = k.letter;
  TransInfoPref info{};
  PrefReadMode quiet;
  quiet.report = false;
  const bool haveInfo = PrefRead(0, &info, quiet) == 0;
  char numbering = haveInfo && kind >= 0 && kind < kTransKinds ? info.entries[kind].numberingFlag : 'N';
  frame.lookup.routineData = haveInfo ? &numbering : nullptr;

  frame.data.handle = h;
  frame.data.fileNumber = static_cast<int16_t>(file);
  frame.data.keyNumber = static_cast<int16_t>(keyNumber);
  frame.data.operation = kFdOpFirst;
  FlyKeyPath own(h);
  NxSetDefaults(h, frame.data.keyNumber, -1);
  uint32_t position = keep ? FlyPositionOf(h) : 0;

  frame.Title(k.title);
  char title[kPkTextMaxChars + 1] = {};
  PkTextGet(k.title, title, sizeof title);
  std::string print = std::string(title) + (orders ? "-MR" : "") + "- FlyInvc ";
  print.resize(std::min<size_t>(print.size(), kPkTextMaxChars));
  frame.lookup.printTitle = print.c_str();

  frame.Keys(kGroupsSwitch);
  LookupKeyBind(&frame.lookup, kPkKeyShiftF9, &DocumentSwitch);
  frame.Window(top, left, rows, width);
  char number[12] = {};
  std::memcpy(number, remembered + 1, 11);
  frame.Start(start, number);
  frame.lookup.readRecord = &DocumentRead;
  frame.lookup.readSearch = &LookupReadSearch;
  frame.lookup.rowPosition = &LookupReadPos;
  frame.lookup.searchEdit = &DocumentSearchEdit;
  char letter = k.letter;
  void* values[1] = {&letter};
  const bool chosen = frame.FilterRun(values) != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kBiPoHeaderSize);
    RememberDocument(k.type, frame.Row(), offsetof(TagBiPoHeader, custVendCode));
    position = FlyChosenPosition(h, file);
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
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  LookupTranTypeDefaults(&first, &second, &keyNumber, remembered, kType);
  FlyFrame frame(file, kBiPoDetailSize, handle);
  frame.Title(file == kDocInvoiceLineFile ? 466 : 471);
  if (!frame.Columns(kDocInvoiceLineFile, 12, {2, 1, 9, 7, 8, 5, 10, 34})) return false;
  uint32_t position = keep ? FlyPositionOf(handle) : 0;
  frame.Keys(kGroupsSwitch);
  LookupKeyBind(&frame.lookup, kPkKeyShiftF9, &LookupSwitch);
  FlyKeyPath caller(handle);
  frame.data.keyNumber = 0;
  NxSetDefaults(handle, 0, -1);
  frame.Window(top, left, rows, width);
  char number[12] = {};
  std::memcpy(number, remembered + 1, 11);
  frame.Start(start, number);
  frame.DefaultReaders();
  frame.lookup.searchEdit = &NumberSearchEdit;
  const bool chosen = frame.Run() != 0;
  if (chosen) {
    std::memcpy(record, frame.Row(), kBiPoDetailSize);
    RememberDocument(kType, frame.Row(), offsetof(TagBiPoDetail, CustVendCode));
    position = FlyChosenPosition(handle, file == kDocInvoiceLineFile ? kDocInvoiceLineFile : kDocReceivingLineFile);
  }
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kBiPoDetailSize);
  return chosen;
}

bool FlyProductTrans(const char* product, int keep, int16_t handle, void* record, int top, int left, int rows,
                     int width) {
  if (!record || handle <= 0) return false;
  std::memset(g_productCode, 0, sizeof g_productCode);
  if (product) std::strncpy(g_productCode, product, sizeof g_productCode - 1);
  FlyFrame frame(kProductHistoryFile, kProdTranRecSize, handle);
  frame.Title(588);
  if (!frame.Columns(kProductHistoryFile, 14, {1, 5, 7, 9, 10, 12, 13, 14})) return false;
  const bool one = product != nullptr;
  if (one && !frame.FilterColumns(kProductHistoryFile, 2, {1})) return false;
  uint32_t position = keep ? FlyPositionOf(handle) : 0;
  frame.Keys(227);
  frame.AddEdit(nullptr);
  LookupKeyBind(&frame.lookup, kPkKeyShiftF9, &LookupSwitch);
  FlyKeyPath caller(handle);
  frame.data.keyNumber = 1;
  NxSetDefaults(handle, 1, -1);
  frame.Window(top, left, rows, width);
  frame.Start(product);
  bool chosen;
  if (one) {
    frame.lookup.readRecord = &ProductTranRead;
    frame.lookup.readSearch = &LookupReadSearch;
    frame.lookup.rowPosition = &LookupReadPos;
    void* values[1] = {g_productCode};
    chosen = frame.FilterRun(values) != 0;
  } else {
    frame.lookup.startMode = kFdStartFirst;
    chosen = frame.Run() != 0;
  }
  if (chosen) {
    std::memcpy(record, frame.Row(), kProdTranRecSize);
    if (!keep) position = FlyChosenPosition(handle, kProductHistoryFile);
  }
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kProdTranRecSize);
  return chosen;
}

bool FlyChecks(const char* bankAccount, const char* start, int16_t handle, void* record, int top, int left, int rows,
               int width, LookupRoutine select) {
  if (!record || handle <= 0) return false;
  FlyFrame frame(kCheckRegFile, kCheckRegSize, handle);
  frame.Title(572);
  if (!frame.Columns(kCheckRegFile, 12, {2, 5, 11, 12, 1, 15, 14}) ||
      !frame.FilterColumns(kCheckRegFile, 5, {1, 7, 10, 15}))
    return false;
  auto* columns = const_cast<TagLookUpField*>(frame.lookup.fields);
  std::snprintf(columns[1].format, sizeof columns[1].format, "%%-35s");
  std::snprintf(columns[2].format, sizeof columns[2].format, "%%-8s");
  columns[2].type = 3;
  std::snprintf(columns[3].format, sizeof columns[3].format, "%%10.2f");

  g_checkSelect = select;
  g_checkKeyReady = false;
  std::memset(g_checkAccount, 0, sizeof g_checkAccount);
  if (bankAccount) std::strncpy(g_checkAccount, bankAccount, sizeof g_checkAccount - 1);

  frame.Keys(kGroupsChecks);
  LookupKeyBind(&frame.lookup, kPkKeyF5, &CheckBankKey);
  PkKeyUnbind(&frame.keys, kPkKeyF8);
  PkKeyUnbind(&frame.keys, kPkKeyF9);
  frame.Window(top, left, rows, width);
  frame.Start(start);
  frame.lookup.searchEdit = &CheckSearchEdit;
  frame.lookup.select = select ? &CheckSelect : nullptr;
  char open = 'O', type = '3', posted = 'Y';
  void* values[4] = {g_checkAccount, &open, &type, &posted};

  // The index is the handle's own; it goes on every way out, and the handle
  // is left on key 1.
  NxSetDefaults(handle, 1, -1);
  frame.data.keyNumber = 1;
  const bool index = SupIndexCreateFields(kCheckRegFile, handle, 1, 7, 10, 15, 2, 0) == 0;
  if (index) {
    int16_t path = 1, lock = 0;
    NxGetDefaults(handle, &path, &lock);
    frame.data.keyNumber = path;
  }
  const bool chosen = frame.FilterRun(values) != 0;
  if (index) NxTempIndexDrop(handle);
  NxSetDefaults(handle, 1, -1);
  g_checkKeyReady = false;
  if (chosen) std::memcpy(record, frame.Row(), kCheckRegSize);
  return chosen;
}
