/*
 * Runs the pick lists of the time-billing allocation on FlyFrame. Four of them read the current
 * time-billing database through one runner, TbRun, which fits a template to the table and gives
 * the frame callbacks for reading, searching and positioning. Those callbacks reach the runner's
 * TbList through State and leave the current record in its row, which the columns show and from
 * which the chosen code is copied. The slip headers and slip lines run on file handles with the
 * frame's file readers instead.
 */
#include "inventory/timebill_lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dictionary.h"
#include "core/screenkeys.h"
#include "links/chrolink_calls.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/boxes.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"

namespace {

constexpr int kCodeWidth = 30, kNameWidth = 60;
constexpr int16_t kTableUsers = 21, kTableClients = 22, kTableActivities = 25, kTableFunds = 47;
constexpr int16_t kFieldCode = 101, kFieldFund = 102, kFieldName = 103;
constexpr int16_t kNameOrder = 4, kFundOrder = 2;
constexpr int kEndOfList = 9;

// Heading and format are cut to the size of their arrays. The offset counts from the start of the
// row buffer given to the frame, not from the start of a database record.
TagLookUpField Column(const char* heading, const char* format, int offset) {
  TagLookUpField c{};
  std::snprintf(c.heading, sizeof c.heading, "%s", heading);
  std::snprintf(c.format, sizeof c.format, "%s", format);
  c.type = kLookText;
  c.offset = offset;
  return c;
}

// ---- the time-billing lists ----

// A row as the list shows it: the code, then the name.
struct TbRow {
  // The code takes bytes 0 to 30 and the name starts at 31; RowRead expects the same places in the
  // template's buffer.
  char code[kCodeWidth + 1];
  char name[kNameWidth + 1];
};

struct TbList {
  int16_t table = 0;
  void* database = nullptr;
  void* rows = nullptr;
  void* tmpl = nullptr;
  // One more than the number of records, so 1 means an empty list and the last row is countPlus1 -
  // 1.
  int32_t countPlus1 = 0;
  int32_t position = 0;  // of the current row, 1-based
  int kind = 0;          // of the codes F8 creates; 0 none
  std::vector<char> buffer;
  TbRow row{};
};

TbList* State(TagLookUp* lookup) { return FlyStateOf<TbList>(lookup); }

// The current record through the template into the row; the template's
// buffer gives only what it holds (a fund account has no name).
void RowRead(TbList* t) {
  // Buffer and row are cleared first, so that a failed read leaves an empty row and not the text
  // of the record before.
  std::fill(t->buffer.begin(), t->buffer.end(), 0);
  t->row = TbRow{};
  if (DB_ReadWTmplt(t->tmpl, t->buffer.data()) != 0) return;
  const size_t size = t->buffer.size();
  std::memcpy(t->row.code, t->buffer.data(), std::min<size_t>(kCodeWidth, size));
  t->row.code[kCodeWidth] = 0;
  // The name fills bytes 31 to 90, so it is copied only from a buffer of more than 91 bytes. The
  // last byte of the row's name stays the NUL set above.
  if (size > kCodeWidth + 1 + kNameWidth) std::memcpy(t->row.name, t->buffer.data() + kCodeWidth + 1, kNameWidth);
}

// Moves the table's cursor and t->position together, then fills the row. An operation not listed
// here moves nothing and reads the current record again.
int32_t TbRead(TagLookUp* lookup) {
  TbList* t = State(lookup);
  int32_t st = 0;
  switch (lookup->data->operation) {
    case kFdOpFirst:
      t->position = 1;
      st = DB_First(t->rows, 1);
      break;
    case kFdOpLast:
      t->position = t->countPlus1 - 1;
      st = DB_Last(t->rows, 1);
      break;
    case kFdOpNext:
      // The records are counted again on each step forward, because F8 can add some while the list
      // is open. With 3 records countPlus1 is 4, and at position 3 the test 3 + 1 >= 4 ends the
      // list.
      t->countPlus1 = DB_GetNumRecords(t->rows) + 1;
      if (t->position + 1 >= t->countPlus1) return kEndOfList;
      ++t->position;
      st = DB_Next(t->rows, 1);
      break;
    case kFdOpPrevious:
      if (t->position <= 1) return kEndOfList;
      --t->position;
      st = DB_Previous(t->rows, 1);
      break;
    default: break;
  }
  // An empty table ends the list here even when the move itself reported no error.
  if (st != 0 || t->countPlus1 <= 1) return kEndOfList;
  RowRead(t);
  return 0;
}

// Saves and restores a row for the frame. The table counts from 0 and the list from 1: table
// position 4 is saved as 5 and set again as 4. A saved 0 therefore stands for no row; going to it
// moves nothing and leaves the row as it is.
int32_t TbPosition(TagLookUp* lookup) {
  TbList* t = State(lookup);
  LookupDataBlock* d = lookup->data;
  switch (d->operation) {
    case kFdOpSave1:
    case kFdOpSave2:
      t->position = DB_GetPosition(t->rows) + 1;
      (d->operation == kFdOpSave1 ? d->position1 : d->position2) = static_cast<uint32_t>(t->position);
      break;
    case kFdOpGoto1:
    case kFdOpGoto2:
      t->position = static_cast<int32_t>(d->operation == kFdOpGoto1 ? d->position1 : d->position2);
      if (t->position > 0 && DB_SetPosition(t->rows, t->position - 1, 1) != 0) return 1;
      break;
    default: return 1;
  }
  if (t->position > 0) RowRead(t);
  return 0;
}

// Gives 2 with the row filled when a record was found, and 3 when not; in that case position and
// row keep their values.
int32_t TbSearch(TagLookUp* lookup) {
  TbList* t = State(lookup);
  if (t->position > 0) DB_SetIndex(t->rows, kNameOrder);
  void* list = DB_NewKeyLookupList(1001, 1, 1);
  char text[kCodeWidth + 1] = {};
  // The key buffer may fill its width without a NUL; at most 30 characters go into the zeroed
  // text, so that one always ends.
  std::memcpy(text, lookup->data->keyBuffer, strnlen(lookup->data->keyBuffer, kCodeWidth));
  DB_AddToKeyLookupList(list, kFieldCode, text, kCodeWidth);
  const int32_t found = DB_GotoKey(t->rows, list, 1);
  DB_DisposeKeyLookupList(list);
  if (found < 1) return 3;
  t->position = DB_GetPosition(t->rows) + 1;
  RowRead(t);
  return 2;
}

// The new code goes into a local buffer and is dropped, so creating a code does not choose it.
int32_t TbCreate(TagLookUp* lookup) {
  TbList* t = State(lookup);
  char code[31] = {};
  if (t->kind) CtCodeCreate(t->kind, "", code);
  return 1;
}

constexpr unsigned kCodeListKeys = kKeysLookup | kKeysDelete | kKeysAdd | kKeysEdit | kKeysSwitchSort;

// The key groups are taken whole and the keys these lists do not serve are then unbound one by
// one. F8 gets TbCreate only in a list that can create codes.
FlyList TbListOf(const char* title, bool create) {
  FlyList list{.titleText = title, .keyGroups = create ? kCodeListKeys : 0u};
  list.recordLength = sizeof(TbRow);
  list.dialog = FlyList::kPlain;
  list.readRecord = &TbRead;
  list.readSearch = &TbSearch;
  list.rowPosition = &TbPosition;
  list.keys[0] = FlyUnbind(kPkKeyF5);
  if (create) {
    list.keys[1] = FlyUnbind(kPkKeyF9);
    list.keys[2] = FlyUnbind(kPkKeyShiftF9);
    list.keys[3] = FlyKey{kPkKeyF8, &TbCreate};
  }
  return list;
}

// Runs one list of the time-billing database; the chosen code (30 at most)
// into out.
int TbRun(int16_t table, const char* title, int kind, const char* fundClient, char* out, size_t outSize) {
  // Declared before the frame, which keeps pointers to it and to its row, so it outlives the
  // frame.
  TbList t;
  t.table = table;
  t.kind = kind;
  t.database = ChrolinkGetCurrentDatabase();
  if (!t.database) {
    char text[256] = {};
    DB_ErrMsg(text, 255);
    PkMessageBox({text}, nullptr, 0, kPkBoxPlain, "LOOKUP ERROR");
    return 0;
  }
  const bool funds = table == kTableFunds;
  t.rows = DB_GetTable(t.database, table);
  t.tmpl = DB_NewTemplate(t.database, table);
  if (funds) {
    DB_AddFieldTemplate(t.tmpl, table, kFieldFund, kCodeWidth);
    DB_SetIndex(t.rows, kFundOrder);
    // A missing client is looked up as an empty code.
    const int32_t id = ChrolinkGetClientID(fundClient ? fundClient : "");
    // Both ends of the range carry the same client id, which limits the list to that one client's
    // accounts. The key lists are given back as soon as the range is set.
    void* low = DB_NewKeyLookupList(100, id, 4);
    void* high = DB_NewKeyLookupList(100, id, 4);
    DB_SetRange(t.rows, low, high);
    DB_DisposeKeyLookupList(low);
    DB_DisposeKeyLookupList(high);
  } else {
    DB_AddFieldTemplate(t.tmpl, table, kFieldCode, kCodeWidth);
    DB_AddFieldTemplate(t.tmpl, table, kFieldName, kNameWidth);
    DB_CTNameIndexAndRange(t.rows, kNameOrder, 1);
  }
  t.countPlus1 = DB_GetNumRecords(t.rows) + 1;
  DB_AttachTemplate(t.rows, t.tmpl);
  DB_First(t.rows, 1);
  const int32_t size = DB_GetTemplateBufferSize(t.tmpl);
  // When the template reports no size, 256 bytes are taken, enough for a code and a name.
  t.buffer.assign(size > 0 ? static_cast<size_t>(size) + 1 : 256, 0);

  FlyFrame frame(TbListOf(title, kind != 0), 0, &t);
  // Fund accounts have no name, so only the first of the two columns is handed over for them.
  const TagLookUpField columns[] = {Column(funds ? "Account Name" : "Code", "%-30s", 0),
                                    Column("Full Name", "%-60s", offsetof(TbRow, name))};
  frame.OwnColumns(columns, funds ? 1 : 2);
  frame.RowBuffer(&t.row);
  frame.StartFirst();
  frame.Window(4, 21, 8, 38);
  const int chosen = frame.Ok() ? frame.Run() : 0;
  // Template and table are given back only after the run, since the callbacks use them, and also
  // when the frame could not be opened.
  DB_DisposeTemplate(t.tmpl);
  DB_ReleaseTable(t.rows);
  // The row still holds the chosen record. At most outSize - 1 bytes are copied into the cleared
  // field, so it ends with a NUL; without a choice it is not touched.
  if (chosen && out) {
    std::memset(out, 0, outSize);
    std::memcpy(out, t.row.code, std::min<size_t>(kCodeWidth, outSize - 1));
  }
  return chosen;
}

}  // namespace

// The start code is not used: the list opens on its first row. The 1 is the kind of code F8
// creates; users pass 3 and activities 2.
int CtClientLookup(const char*, CtSlipDetail* detail) {
  return TbRun(kTableClients, "LookUp Clients", 1, nullptr, detail->client, sizeof detail->client);
}

int CtUserLookup(const char*, CtSlipDetail* detail) {
  return TbRun(kTableUsers, "LookUp Users", 3, nullptr, detail->user, sizeof detail->user);
}

int CtActivityLookup(const char*, CtSlipDetail* detail) {
  return TbRun(kTableActivities, "LookUp Activities", 2, nullptr, detail->activity, sizeof detail->activity);
}

// Kind 0 leaves F8 out, so no fund account can be created from this list.
int CtFundAcctLookup(const char* client, CtSlipDetail* detail) {
  return TbRun(kTableFunds, "LookUp Fund Accounts", 0, client, detail->activity, sizeof detail->activity);
}

int CtSlipHeaderLookup(const char* journal, int keepPosition, CtSlipHeader* record) {
  const int16_t h = CLDbGetHandle(1);
  if (h == 0) return 0;
  uint32_t kept = 0;
  // A position of 0 means there is nothing to go back to, either because none was asked for or
  // because it could not be read.
  if (keepPosition && NxPosition(nx::kOpGetPosition, h, &kept) != 0) kept = 0;
  FlyList list{.recordLength = sizeof(CtSlipHeader), .titleText = "LookUp Transaction Headers",
               .keyGroups = kCodeListKeys};
  list.fileReaders = true;
  list.keys[0] = FlyUnbind(kPkKeyF5);
  list.keys[1] = FlyUnbind(kPkKeyF8);
  list.keys[2] = FlyUnbind(kPkKeyF9);
  list.keys[3] = FlyUnbind(kPkKeyShiftF9);
  CtSlipHeader row{};
  FlyFrame frame(list, h, nullptr);
  const TagLookUpField columns[] = {Column("Journal Code", "%-6s", 0),
                                    Column("Transaction", "%-10s", offsetof(CtSlipHeader, number))};
  frame.OwnColumns(columns, 2);
  frame.RowBuffer(&row);
  char key[sizeof row.journal] = {};
  std::snprintf(key, sizeof key, "%s", journal ? journal : "");
  // An empty or blank journal opens the list on the first slip.
  if (key[0] && key[0] != ' ')
    frame.StartOnKey(key, sizeof key);
  else
    frame.StartFirst();
  frame.Window(4, 21, 5, 37);
  const int chosen = frame.Ok() ? frame.Run() : 0;
  // Copied before the file is moved back below.
  if (chosen && record) *record = row;
  uint32_t now = 0;
  if (chosen) {
    if (const int st = NxPosition(nx::kOpGetPosition, h, &now)) MsgDbError(st, 1, nx::kOpGetPosition, 0, 0);
  }
  if (kept != 0) {
    // The record at the kept position is read into a throwaway, so neither the row nor the
    // caller's record changes.
    char k[nx::kMaxKeyLength + 1] = {};
    std::memcpy(k, &kept, sizeof kept);
    CtSlipHeader ignored{};
    NxRead(nx::kOpGetDirect, h, k, &ignored, sizeof ignored);
  }
  return chosen;
}

// Any journal not starting with "AP", a null one included, is handled as check lines. The record
// is cleared first and stays so when nothing is chosen.
int CtTranDetailLookup(const char* journal, int16_t handle, const char* number, void* record) {
  const bool payables = journal && std::strncmp(journal, "AP", 2) == 0;
  const int length = payables ? static_cast<int>(sizeof(TagLedgerDetail)) : static_cast<int>(sizeof(TagCashDetail));
  if (record) std::memset(record, 0, static_cast<size_t>(length));
  FlyList list{.file = payables ? kPayLineFile : kCashLineFile, .recordLength = length,
               .titleText = "LookUp Transaction Details"};
  list.columnsFile = list.filterFile = list.file;
  list.columnRows = 5;
  list.filterRows = 3;
  list.fileReaders = true;
  list.keys[0] = FlyUnbind(kPkKeyF5);
  if (payables) {
    const int fields[] = {4, 5, 7, 6};
    std::copy(std::begin(fields), std::end(fields), list.fields);
    list.filterFields[0] = 1;
    list.filterFields[1] = 2;
  } else {
    const int fields[] = {4, 10, 6};
    std::copy(std::begin(fields), std::end(fields), list.fields);
    list.filterFields[0] = 2;
  }
  FlyFrame frame(list, handle, nullptr);
  if (!frame.Ok()) return 0;
  char code[kJournalCodeSize] = {};
  std::snprintf(code, sizeof code, "%-6s", "AP");
  char transaction[kTransNumberSize] = {};
  std::memcpy(transaction, number ? number : "", number ? strnlen(number, kTransNumberSize) : 0);
  // The values follow the order of filterFields: journal code and number for payables, the number
  // alone for check lines, where the second value has no field.
  void* values[2] = {payables ? static_cast<void*>(code) : static_cast<void*>(transaction), transaction};
  frame.StartFirst();
  frame.Window(9, payables ? 6 : 10, 8, payables ? 67 : 60);
  const int chosen = frame.FilterRun(values);
  if (chosen && record) std::memcpy(record, frame.data.record, static_cast<size_t>(length));
  return chosen;
}

// The journal must be the one the line was chosen with, as it decides where the amount lies. The
// bytes are copied because offset 57 is not aligned for a double.
double CtTranDetailAmount(const char* journal, const void* record) {
  const bool payables = journal && std::strncmp(journal, "AP", 2) == 0;
  double amount = 0;
  std::memcpy(&amount, static_cast<const char*>(record) + (payables ? 57 : 80), sizeof amount);
  return amount;
}
