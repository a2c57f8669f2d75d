/*
 * Does the work behind the time-billing entries on top of the tbstore folder database, and holds
 * the current slip header and detail that the slip functions share. The link side works on one
 * current database: it must be opened before codes are added or looked up, and posting must be
 * started before a slip is stored. The database side hands out tables, templates and key lists as
 * plain addresses, kept in a set so that a stale one is refused. A table is a copy of its rows
 * taken when it is got; index and range arrange that copy, moves set its position, and a template
 * reads the row there into the caller's buffer.
 */
#include "timelink_work.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tbstore.h"

namespace timelink {
namespace {

// 108-byte client, user and activity records: code at 0, full name at 47.
constexpr size_t kRecordCode = 0, kRecordCodeSize = 31, kRecordName = 47, kRecordNameSize = 61;
// Index 4 orders by name; any other by code (fund accounts by client first).
constexpr int16_t kNameIndex = 4;
constexpr int16_t kEndOfList = 9;

// The link side's last failure. A later success leaves it standing; only an open clears it.
std::string g_error;
// Owns the current database. The address handed out by ChrolinkGetCurrentDatabase ends with the
// next close or successful open.
std::unique_ptr<tbstore::Database> g_current;
char g_slipHeader[kSlipHeaderSize];
char g_slipDetail[kSlipDetailSize];
bool g_posting = false;

// Reads a fixed-width text that may fill its field with no closing zero, so the length is bounded
// by size. Trailing blanks go and leading ones stay: "AB12  " becomes "AB12".
std::string Field(const void* record, size_t at, size_t size) {
  const char* p = static_cast<const char*>(record) + at;
  std::string s(p, strnlen(p, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A std::string must not be built from null, so a missing text becomes an empty one.
std::string Text(const char* t) { return t ? t : ""; }

// Hands the answer back so a caller can fail in one return; the value differs because CTDbOpen
// fails with 0 and the others with 1.
int32_t Fail(const std::string& why, int32_t answer) {
  g_error = why;
  return answer;
}

int32_t Create(int16_t table, const void* record) {
  if (!g_current) return Fail("No time-billing database is open.", 1);
  if (!record) return Fail("No record was given.", 1);
  if (tbstore::Add(g_current->folder, table, Field(record, kRecordCode, kRecordCodeSize),
                   Field(record, kRecordName, kRecordNameSize)) != 0)
    return Fail(tbstore::LastError().empty() ? "The code cannot be added." : tbstore::LastError(), 1);
  return 0;
}

int32_t Exists(int16_t table, const char* code) {
  return g_current && code && tbstore::IdOf(g_current->folder, table, Field(code, 0, tbstore::kCodeWidth)) >= 0;
}

// The detail must be kSlipDetailSize bytes long, as that many are stored whatever the kind.
int32_t Post(char kind, const void* detail) {
  if (!g_current || !g_posting) return Fail("Posting to time billing was not started.", 1);
  if (tbstore::SlipStore(g_current->folder, kind, detail, kSlipDetailSize) != 0)
    return Fail(tbstore::LastError(), 1);
  return 0;
}

// Objects handed out by the database side, known by their addresses: a
// handle that is not one of them is refused, never followed.
struct Table;
struct Template {
  struct FieldOf {
    int16_t field, width;
  };
  std::vector<FieldOf> fields;
  // Not owned. The table may be released first, so DB_ReadWTmplt looks it up again before using
  // it.
  Table* table = nullptr;
};
struct Table {
  int16_t number = 0;
  // Keeping all the rows lets a later, wider range bring back those an earlier one left out,
  // without reading the database again.
  std::vector<tbstore::Row> all, rows;  // rows: those in range, in order
  int16_t index = 0;
  // The widest bounds stand for no range.
  int32_t low = INT32_MIN, high = INT32_MAX;
  int32_t position = 0;
  int16_t error = 0;
};
// Serves two uses: DB_SetRange takes the value as a bound, DB_GotoKey takes the text to look for.
struct KeyList {
  int32_t value = 0;
  std::string text;
};

// Holds addresses without their types, so a handle must go to the calls of its own kind; Live
// casts it to whatever type is asked.
std::set<void*> g_objects;
std::set<tbstore::Database*> g_databases;
std::vector<tbstore::Database*> g_opened;  // in the order opened

template <class T>
T* Live(void* p) {
  return p && g_objects.count(p) ? static_cast<T*>(p) : nullptr;
}
template <class T>
T* Made(T* p) {
  g_objects.insert(p);
  return p;
}
template <class T>
int32_t Drop(void* p) {
  T* t = Live<T>(p);
  if (!t) return 1;
  g_objects.erase(p);
  delete t;
  return 0;
}

// Rebuilds the rows after a change of index or range. Bounds are inclusive and apply to fund
// accounts alone: low 3 and high 3 keep just the accounts of client 3.
void Arrange(Table* t) {
  t->rows.clear();
  for (const auto& r : t->all)
    if (t->number != tbstore::kFunds || (r.client >= t->low && r.client <= t->high)) t->rows.push_back(r);
  // Rows arrive in code order and the sort is stable, so equal names stay in code order.
  if (t->index == kNameIndex)
    std::stable_sort(t->rows.begin(), t->rows.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  // An old position would point at a different row once the order has changed.
  t->position = 0;
}

// Moves within the rows; past either end the position stays and the table
// keeps "end of list".
int32_t Move(void* table, int32_t to) {
  Table* t = Live<Table>(table);
  if (!t) return 1;
  // An empty table refuses even 0. With three rows and position 2, a step to 3 answers 9 and the
  // position stays 2.
  if (to < 0 || to >= static_cast<int32_t>(t->rows.size())) {
    t->error = kEndOfList;
    return kEndOfList;
  }
  t->position = to;
  t->error = 0;
  return 0;
}

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for a negative char, which accented letters can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void CLDbInitSlipHeader() { std::memset(g_slipHeader, 0, sizeof g_slipHeader); }
// This is the live buffer itself: writes through it change the current header, and a later set or
// init changes what the caller sees.
void* CLDbGetSlipHeader() { return g_slipHeader; }
void CLDbSetSlipHeader(const void* header) {
  if (header) std::memcpy(g_slipHeader, header, sizeof g_slipHeader);
}
void CLDbInitSlipDetail() { std::memset(g_slipDetail, 0, sizeof g_slipDetail); }
void* CLDbGetSlipDetail() { return g_slipDetail; }

// Each part is copied up to its width and the rest left zero, as the key's
// fields are stored.
void CLDbCreatePrimaryIndex(void* key, const char* journal, const char* number) {
  if (!key) return;
  char* k = static_cast<char*>(key);
  std::memset(k, 0, kSlipJournalSize + kSlipNumberSize);
  // One byte less than the field is copied at most, so a zero always closes each part, even when
  // the text is too long.
  if (journal) std::memcpy(k, journal, strnlen(journal, kSlipJournalSize - 1));
  if (number) std::memcpy(k + kSlipJournalSize, number, strnlen(number, kSlipNumberSize - 1));
}

int32_t CTDbExists(const char* folder) { return tbstore::Exists(Text(folder)) ? 1 : 0; }

int32_t CTDbOpen(const char* folder, void* window) {
  g_error.clear();
  // A failed open leaves the database opened before as the current one.
  if (!tbstore::Exists(Text(folder))) return Fail("No time-billing database is in " + Text(folder) + ".", 0);
  g_current.reset(new tbstore::Database{tbstore::kDatabaseMark, Text(folder)});
  return 1;
}

int32_t CTDbClose() {
  g_current.reset();
  // Posting belongs to the open database, so closing ends it and the next one must call
  // CTDbPostInit again.
  g_posting = false;
  return 0;
}

void* ChrolinkGetCurrentDatabase() { return g_current.get(); }

int32_t CTDbCreateClient(void* record) { return Create(tbstore::kClients, record); }
int32_t CTDbCreateActivity(void* record) { return Create(tbstore::kActivities, record); }
int32_t CTDbCreateUser(void* record) { return Create(tbstore::kUsers, record); }
int32_t ChrolinkClientExists(const char* code) { return Exists(tbstore::kClients, code); }
int32_t ChrolinkActivityExists(const char* code) { return Exists(tbstore::kActivities, code); }
int32_t ChrolinkUserExists(const char* code) { return Exists(tbstore::kUsers, code); }

// Answers -1 both when the code is unknown and when no database is open.
int32_t ChrolinkGetClientID(const char* code) {
  if (!g_current || !code) return -1;
  return tbstore::IdOf(g_current->folder, tbstore::kClients, Field(code, 0, tbstore::kCodeWidth));
}

int32_t ChrolinkFundAcctExists(const char* client, const char* account) {
  return g_current && client && account &&
         tbstore::FundExists(g_current->folder, Field(client, 0, tbstore::kCodeWidth),
                             Field(account, 0, tbstore::kCodeWidth));
}

int32_t CTDbPostInit() {
  if (!g_current) return Fail("No time-billing database is open.", 1);
  g_posting = true;
  return 0;
}

// Answers 1 when posting was not started, so a second close in a row reports failure.
int32_t CTDbPostClose() {
  if (!g_posting) return 1;
  g_posting = false;
  return 0;
}

int32_t CTDbCreateSlip(void* detail) { return Post('E', detail); }
int32_t CTDbCreateWithdrawal(void* detail) { return Post('W', detail); }

void ChrolinkGetErrorMsg(char* buffer, int16_t size) {
  if (!buffer || size <= 0) return;
  // Cuts a long message to size - 1 characters and always closes it with a zero.
  std::snprintf(buffer, static_cast<size_t>(size), "%s", g_error.c_str());
}

int32_t IsChronotabInstalled() { return 1; }

// Separate from the link's current database: each call makes a new handle, which the caller gives
// back through DB_ReleaseDatabase.
void* DB_CTOpenDefaultDatabase(const char* folder, void* window) {
  if (!tbstore::Exists(Text(folder))) return nullptr;
  auto* db = new tbstore::Database{tbstore::kDatabaseMark, Text(folder)};
  g_databases.insert(db);
  g_opened.push_back(db);
  return db;
}

// Number 0 is the database opened last and not yet released.
void* DB_GetDatabase(int16_t number) {
  // After A and then B are opened this gives B; once B is released it gives A.
  if (number != 0 || g_opened.empty()) return nullptr;
  return g_opened.back();
}

int32_t DB_ReleaseDatabase(void* database) {
  auto* db = static_cast<tbstore::Database*>(database);
  // Looked up by address before anything is read through it, so null or a handle already released
  // just answers 1. The link's current database is not in this set and is refused too.
  if (!g_databases.erase(db)) return 1;
  g_opened.erase(std::find(g_opened.begin(), g_opened.end(), db));
  delete db;
  return 0;
}

void* DB_GetTable(void* database, int16_t table) {
  // Takes a handle from either side, the link's current database or one opened here, since both
  // carry the mark. The pointer is read to check it, so it must still be alive.
  if (!tbstore::Valid(database)) return nullptr;
  auto t = std::make_unique<Table>();
  t->number = table;
  // The rows are copied, so the table stays usable after its database is released and does not
  // show codes added later.
  if (!tbstore::Rows(static_cast<tbstore::Database*>(database)->folder, table, &t->all)) return nullptr;
  Arrange(t.get());
  return Made(t.release());
}

int32_t DB_ReleaseTable(void* table) { return Drop<Table>(table); }

int32_t DB_GetNumRecords(void* table) {
  Table* t = Live<Table>(table);
  return t ? static_cast<int32_t>(t->rows.size()) : 0;
}

int32_t DB_First(void* table, int32_t flag) { return Move(table, 0); }
// An empty table asks for position -1, which Move answers with end of list.
int32_t DB_Last(void* table, int32_t flag) { return Move(table, timelink::DB_GetNumRecords(table) - 1); }
int32_t DB_Next(void* table, int32_t flag) {
  Table* t = Live<Table>(table);
  return t ? Move(table, t->position + 1) : 1;
}
int32_t DB_Previous(void* table, int32_t flag) {
  Table* t = Live<Table>(table);
  return t ? Move(table, t->position - 1) : 1;
}
int32_t DB_GetPosition(void* table) {
  Table* t = Live<Table>(table);
  return t ? t->position : 0;
}
int32_t DB_SetPosition(void* table, int32_t position, int32_t flag) { return Move(table, position); }

// Answers the position + 1 so that 0 can mean not found: a match in the third row sets position 2
// and answers 3.
int32_t DB_GotoRecordID(void* table, int32_t id, int32_t flag) {
  Table* t = Live<Table>(table);
  if (!t) return 0;
  for (size_t i = 0; i < t->rows.size(); ++i)
    if (t->rows[i].id == id) return Move(table, static_cast<int32_t>(i)) == 0 ? static_cast<int32_t>(i) + 1 : 0;
  return 0;
}

int32_t DB_SetIndex(void* table, int16_t index) {
  Table* t = Live<Table>(table);
  if (!t) return 1;
  t->index = index;
  // Also moves the table back to its first row.
  Arrange(t);
  return 0;
}

int32_t DB_CTNameIndexAndRange(void* table, int16_t index, uint8_t range) {
  Table* t = Live<Table>(table);
  if (!t) return 1;
  // The range must be widened before DB_SetIndex, which arranges the rows by the bounds it finds.
  t->low = INT32_MIN;
  t->high = INT32_MAX;
  return timelink::DB_SetIndex(table, index);
}

void* DB_NewTemplate(void* database, int16_t table) {
  return tbstore::Valid(database) ? Made(new Template) : nullptr;
}

int32_t DB_AddFieldTemplate(void* tmpl, int16_t table, int16_t field, int16_t width) {
  Template* t = Live<Template>(tmpl);
  if (!t || width <= 0) return 1;
  t->fields.push_back({field, width});
  return 0;
}

int32_t DB_AttachTemplate(void* table, void* tmpl) {
  Template* t = Live<Template>(tmpl);
  Table* tb = Live<Table>(table);
  if (!t || !tb) return 1;
  // A template reads one table at a time; attaching again replaces the earlier one.
  t->table = tb;
  return 0;
}

// Each field takes its width and one more byte: the text ends inside it.
int32_t DB_GetTemplateBufferSize(void* tmpl) {
  Template* t = Live<Template>(tmpl);
  if (!t) return 0;
  int32_t size = 0;
  // Widths 30 and 60 need 31 + 61 = 92 bytes.
  for (const auto& f : t->fields) size += f.width + 1;
  return size;
}

int32_t DB_ReadWTmplt(void* tmpl, void* buffer) {
  Template* t = Live<Template>(tmpl);
  if (!t || !buffer || !t->table || !Live<Table>(t->table)) return 1;
  Table* tb = t->table;
  if (tb->position < 0 || tb->position >= static_cast<int32_t>(tb->rows.size())) return kEndOfList;
  const tbstore::Row& r = tb->rows[static_cast<size_t>(tb->position)];
  char* out = static_cast<char*>(buffer);
  // Fields are laid end to end in the order they were added, so the buffer must hold
  // DB_GetTemplateBufferSize bytes. A client id is written as decimal text, and an unknown field
  // number as blank text.
  for (const auto& f : t->fields) {
    std::string value = f.field == tbstore::kFieldCode || f.field == tbstore::kFieldFund ? r.code
                        : f.field == tbstore::kFieldName ? r.name
                        : f.field == tbstore::kFieldClient ? std::to_string(r.client)
                                                            : std::string();
    std::memset(out, 0, static_cast<size_t>(f.width) + 1);
    // With width 3, "ABCD" is stored as "ABC" and a zero, and the next field starts 4 bytes on.
    std::memcpy(out, value.data(), std::min(value.size(), static_cast<size_t>(f.width)));
    out += f.width + 1;
  }
  return 0;
}

int32_t DB_DisposeTemplate(void* tmpl) { return Drop<Template>(tmpl); }

void* DB_NewKeyLookupList(int16_t kind, int32_t value, int16_t size) {
  auto* list = new KeyList;
  list->value = value;
  return Made(list);
}

int32_t DB_AddToKeyLookupList(void* list, int16_t field, const void* value, int16_t width) {
  KeyList* l = Live<KeyList>(list);
  if (!l || !value || width <= 0) return 1;
  // One text is held, so adding again replaces it.
  l->text = Field(value, 0, static_cast<size_t>(width));
  return 0;
}

int32_t DB_DisposeKeyLookupList(void* list) { return Drop<KeyList>(list); }

int32_t DB_SetRange(void* table, void* low, void* high) {
  Table* t = Live<Table>(table);
  KeyList* l = Live<KeyList>(low);
  KeyList* h = Live<KeyList>(high);
  if (!t || !l || !h) return 1;
  // The bounds are copied, so both lists may be disposed of right after. A low above the high
  // leaves no fund accounts.
  t->low = l->value;
  t->high = h->value;
  Arrange(t);
  return 0;
}

// The first row, in the table's order, whose name (name order) or code is
// not before the text: its position + 1, or 0 when there is none.
int32_t DB_GotoKey(void* table, void* list, int32_t flag) {
  Table* t = Live<Table>(table);
  KeyList* l = Live<KeyList>(list);
  if (!t || !l) return 0;
  // Both sides are lowered so that case does not matter. In code order over ADAMS, BAKER and
  // CLARK, "b" stops at BAKER and answers 2; an empty text stops at the first row.
  const std::string want = Lower(l->text);
  for (size_t i = 0; i < t->rows.size(); ++i) {
    const std::string have = Lower(t->index == kNameIndex ? t->rows[i].name : t->rows[i].code);
    if (have >= want) return Move(table, static_cast<int32_t>(i)) == 0 ? static_cast<int32_t>(i) + 1 : 0;
  }
  return 0;
}

int32_t DB_SearchKey(void* table, void* list, int32_t flag) { return timelink::DB_GotoKey(table, list, flag); }

int32_t DB_CTTestSecurity(void* database, int16_t right, int16_t flag) {
  return tbstore::Valid(database) && tbstore::RightHeld(static_cast<tbstore::Database*>(database)->folder, right);
}

int32_t DB_ErrMsg(char* buffer, int16_t size) {
  if (!buffer || size <= 0) return 1;
  // This side reports the store's own last error, not the text ChrolinkGetErrorMsg gives.
  std::snprintf(buffer, static_cast<size_t>(size), "%s", tbstore::LastError().c_str());
  return 0;
}

int16_t DB_ErrCode(void* table) {
  Table* t = Live<Table>(table);
  // Tells how the last move ended: 0 when it landed on a row, 9 when it would have left the rows.
  // A handle that is not known also answers 0.
  return t ? t->error : 0;
}

}  // namespace timelink
