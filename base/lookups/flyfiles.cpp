/*
 * Runs two pick lists that need no data file: the files of one folder, held in a linked list, and
 * a fixed table of audit entities. Each entry function builds its list state on the stack, hands
 * the address to a FlyFrame and runs the dialog, which calls the read, search and position
 * routines. These find the state again through FlyStateOf, move its current place and put out the
 * row there. The folder must be loaded and its current entry set before the run, and the choice is
 * copied out before the state goes.
 */
#include "lookups/flyfiles.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/dictionary.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "lookups/flyframe.h"
#include "panelkit/resources.h"

namespace {

constexpr int kMsgNoMemory = 1;
constexpr int kTextFilesTitle = 480;
// One byte more than the longest name, so that the closing zero fits and FolderLoad does not cut a
// name.
constexpr size_t kFileNameSize = NAME_MAX + 1;

// One file of the folder. Names are kept whole; the size is what the list's
// long column can show.
struct FolderEntry {
  char name[kFileNameSize];
  int64_t size;
  FolderEntry* next;
  FolderEntry* previous;
};

// Owns its entries: Insert takes over a pointer made with new, and the destructor deletes it.
// current is only a place in the list; null means there is no row to read.
struct FolderList {
  FolderEntry* head = nullptr;
  FolderEntry* tail = nullptr;
  FolderEntry* current = nullptr;

  ~FolderList() {
    for (FolderEntry* e = head; e;) {
      FolderEntry* next = e->next;
      delete e;
      e = next;
    }
  }
  // Before the first entry whose name is >= the new one (byte order).
  void Insert(FolderEntry* e) {
    FolderEntry* at = head;
    while (at && std::strcmp(at->name, e->name) < 0) at = at->next;
    e->next = at;
    // At the end of the list at is null, so the old tail comes before the new entry. In an empty
    // list the tail is null too, and e becomes both head and tail.
    e->previous = at ? at->previous : tail;
    (e->previous ? e->previous->next : head) = e;
    (at ? at->previous : tail) = e;
  }
};

FolderList* ListOf(TagLookUp* lookup) { return FlyStateOf<FolderList>(lookup); }

// Moves current, then points the data block's record at it. A step past either end gives 1 but
// leaves current alone, so the record is still the first or last entry. With no current entry the
// result is 1 whatever the operation, and the record is not touched.
int32_t FolderRead(TagLookUp* lookup) {
  FolderList* list = ListOf(lookup);
  if (!list->current) return 1;
  int32_t result = 0;
  switch (lookup->data->operation) {
    case kFdOpNext:
      if (list->current->next) list->current = list->current->next;
      else result = 1;
      break;
    case kFdOpPrevious:
      if (list->current->previous) list->current = list->current->previous;
      else result = 1;
      break;
    case kFdOpFirst: list->current = list->head; break;
    case kFdOpLast: list->current = list->tail; break;
    default: break;
  }
  lookup->data->record = list->current;
  return result;
}

// Rows are saved by their place in the list (from 1), which is what the
// dialog keeps for each row it shows.
uint32_t Ordinal(const FolderList* list, const FolderEntry* at) {
  uint32_t n = 1;
  for (const FolderEntry* e = list->head; e; e = e->next, ++n)
    if (e == at) return n;
  // A null place or one outside the list gives 0, which AtOrdinal turns back into null.
  return 0;
}

// Walks n - 1 steps from the head: with three entries, 3 gives the last one, while 4 runs off the
// end and gives null.
FolderEntry* AtOrdinal(const FolderList* list, uint32_t n) {
  FolderEntry* e = list->head;
  for (uint32_t i = 1; e && i < n; ++i) e = e->next;
  return n ? e : nullptr;
}

int32_t FolderPosition(TagLookUp* lookup) {
  FolderList* list = ListOf(lookup);
  LookupDataBlock* db = lookup->data;
  switch (db->operation) {
    case kFdOpSave1: db->position1 = Ordinal(list, list->current); break;
    case kFdOpSave2: db->position2 = Ordinal(list, list->current); break;
    case kFdOpGoto1:
    case kFdOpGoto2:
      // A saved place that names no entry leaves current where it is; the record is set again
      // either way.
      if (FolderEntry* e = AtOrdinal(list, db->operation == kFdOpGoto1 ? db->position1 : db->position2))
        list->current = e;
      db->record = list->current;
      break;
    default: break;
  }
  return 0;
}

// Gives 2 with current on the nearest name, or 3 with current on the last row when all names sort
// before the text. An empty folder gives 2 and moves nothing.
int32_t FolderSearch(TagLookUp* lookup) {
  FolderList* list = ListOf(lookup);
  if (!list->head) return 2;
  // The rows are in byte order, the search ignores case: the nearest name
  // at or after the text, wherever it stands ("al" finds "alpha" after "Zeta").
  FolderEntry* best = nullptr;
  for (FolderEntry* e = list->head; e; e = e->next) {
    // The whole list is walked because a later row can be nearer: for "b" over "Zeta", "alpha",
    // "beta", Zeta is taken first and beta then replaces it. The strict < keeps the earlier row
    // when two names differ only in case.
    if (strcasecmp(e->name, lookup->data->keyBuffer) >= 0 && (!best || strcasecmp(e->name, best->name) < 0)) best = e;
  }
  if (best) {
    list->current = best;
    lookup->data->record = best;
    return 2;
  }
  list->current = list->tail;
  lookup->data->record = list->tail;
  return 3;
}

// Starts from a zeroed field and cuts heading and format to the room they have. offset counts from
// the start of the row's record.
TagLookUpField Column(const char* heading, const char* format, int32_t type, int32_t offset) {
  TagLookUpField f{};
  std::snprintf(f.heading, sizeof f.heading, "%s", heading);
  std::snprintf(f.format, sizeof f.format, "%s", format);
  f.type = type;
  f.offset = offset;
  return f;
}

// Every entry of the folder matching the pattern, sub-folders included; "."
// and ".." are no files to choose. False when memory ran out.
bool FolderLoad(FolderList* list, const std::string& folder, const char* pattern) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  // A folder that cannot be opened counts as an empty one; false is kept for lack of memory, which
  // the caller reports.
  if (!dir) return true;
  bool ok = true;
  while (const dirent* d = readdir(dir)) {
    if (!std::strcmp(d->d_name, ".") || !std::strcmp(d->d_name, "..")) continue;
    // Ignoring case, "*.txt" also matches "README.TXT".
    if (fnmatch(pattern, d->d_name, FNM_CASEFOLD) != 0) continue;
    FolderEntry* e = new (std::nothrow) FolderEntry{};
    if (!e) {
      // The entries loaded so far stay in the list, whose destructor frees them.
      ok = false;
      break;
    }
    std::snprintf(e->name, sizeof e->name, "%s", d->d_name);
    struct stat st {};
    // The path is a plain joining, so folder must be empty or end in a slash. When stat fails the
    // size stays 0; a size of 3000000000 is held as 2147483647.
    if (stat((folder + d->d_name).c_str(), &st) == 0)
      e->size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int64_t>(st.st_size);
    list->Insert(e);
  }
  closedir(dir);
  return ok;
}

// ---- audit entities ----

#define E(n, text) TagAuditEntity{n, text}
// Numbers run from 1 in table order, so index 4 holds number 5. The list moves by index but hands
// out the number.
const TagAuditEntity kEntities[kAuditEntities] = {
    E(1, "Accounts"),           E(2, "Customers"),           E(3, "Vendors"),
    E(4, "Products"),           E(5, "Services"),            E(6, "Master Items"),
    E(7, "Fixed Assets"),       E(8, "Purchasing Codes"),    E(9, "Billing Codes"),
    E(10, "Salespersons"),      E(11, "Messages"),           E(12, "Price Breaks"),
    E(13, "Shipping Methods"),  E(14, "Terms"),              E(15, "Taxes"),
    E(16, "Warehouses"),        E(17, "Weight Units"),       E(18, "General Ledger"),
    E(19, "Accounts Receivable"), E(20, "Accounts Payable"), E(21, "Cash Receipts"),
    E(22, "Cash Autopay"),      E(23, "Cash Payments"),      E(24, "Cash Adjustments"),
    E(25, "Cash Reconciliation"), E(26, "Cash Void Checks"), E(27, "Merchandise Receipts"),
    E(28, "Merchandise Returns"), E(29, "Invoice"),          E(30, "Sales Returns"),
    E(31, "Inventory Adjustments"), E(32, "Assembly"),       E(33, "Physical Inventory"),
};
#undef E

// row is a copy of the table entry at index; the dialog shows it and the chosen number is taken
// from it.
struct EntityList {
  int index = 0;
  TagAuditEntity row{};
};

// The ends are tested before index moves, so a result of 9 leaves index and row as they were.
int32_t EntityRead(TagLookUp* lookup) {
  EntityList* list = FlyStateOf<EntityList>(lookup);
  switch (lookup->data->operation) {
    case kFdOpNext:
      if (list->index >= kAuditEntities - 1) return 9;
      ++list->index;
      break;
    case kFdOpPrevious:
      if (list->index <= 0) return 9;
      --list->index;
      break;
    case kFdOpFirst: list->index = 0; break;
    case kFdOpLast: list->index = kAuditEntities - 1; break;
    default: break;
  }
  list->row = kEntities[list->index];
  return 0;
}

// Saves the index itself, counted from 0, where the folder list counts its places from 1.
int32_t EntityPosition(TagLookUp* lookup) {
  EntityList* list = FlyStateOf<EntityList>(lookup);
  LookupDataBlock* db = lookup->data;
  switch (db->operation) {
    case kFdOpSave1: db->position1 = static_cast<uint32_t>(list->index); break;
    case kFdOpSave2: db->position2 = static_cast<uint32_t>(list->index); break;
    case kFdOpGoto1:
    case kFdOpGoto2: {
      const uint32_t at = db->operation == kFdOpGoto1 ? db->position1 : db->position2;
      // A position outside the table is ignored, and the row at the old index is given again.
      if (at < static_cast<uint32_t>(kAuditEntities)) list->index = static_cast<int>(at);
      list->row = kEntities[list->index];
      break;
    }
    default: break;
  }
  return 0;
}

const FlyList kFolderList{
    .title = kTextFilesTitle,
    .readRecord = &FolderRead,
    .readSearch = &FolderSearch,
    .rowPosition = &FolderPosition,
    .dialog = FlyList::kPlain,
};

const FlyList kEntityList{
    .recordLength = int(sizeof kEntities),
    .titleText = "Audit Trail Log Entities",
    .readRecord = &EntityRead,
    .rowPosition = &EntityPosition,
    .noPrompt = true,
};

}  // namespace

const TagAuditEntity* AuditEntityTable() { return kEntities; }

// folder is input and output: it brings the folder to list and takes the full path of the chosen
// file. Its buffer must have room for the folder, a slash, the longest name and the zero. When the
// result is 0 it is unchanged.
int FlyFiles(char* folder, const char* pattern, int top, int left, int rows, int width) {
  if (!folder) return 0;
  std::string dir = folder;
  // "docs" becomes "docs/" so that names can be joined to it. An empty folder stays empty: the
  // current directory is listed and the bare name is given back.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  FolderList list;
  if (!FolderLoad(&list, dir, pattern && *pattern ? pattern : "*")) {
    MsgShow(kMsgNoMemory, 1);
    return 0;
  }
  // Must follow the loading, as FolderRead gives no row while current is null.
  list.current = list.head;

  const TagLookUpField fields[] = {
      Column(" File ", "%-14s", kLookText, offsetof(FolderEntry, name)),
      Column(" Bytes ", "%6ld", kLookLong, offsetof(FolderEntry, size)),
  };
  FlyFrame frame(kFolderList, 0, &list);
  frame.OwnColumns(fields, 2);
  frame.Window(top, left, rows, width);
  frame.RowBuffer(list.head);
  if (!frame.Run()) return 0;
  // The chosen row is the record the dialog stands on, not the last one read.
  const FolderEntry* chosen = static_cast<const FolderEntry*>(frame.data.record);
  if (!chosen) return 0;
  // dir is a copy, so writing over folder does not disturb the text being read. The size is that
  // of the result, not of the caller's buffer: "docs/" and "a.txt" need 11 bytes with the zero.
  std::snprintf(folder, dir.size() + std::strlen(chosen->name) + 1, "%s%s", dir.c_str(), chosen->name);
  return 1;
}

// out takes the number as decimal text, "18" for General Ledger, and may be null when only the
// result matters.
int FlyAuditEntities(void*, char* out, int top, int left, int rows, int width) {
  EntityList list;
  const TagLookUpField fields[] = {
      Column("Entity Name", "%-40s", kLookText, offsetof(TagAuditEntity, name)),
      Column("Entity Id", "%-10d", kLookShort, offsetof(TagAuditEntity, number)),
  };
  FlyFrame frame(kEntityList, 0, &list);
  frame.OwnColumns(fields, 2);
  frame.Window(top, left, rows, width);
  frame.RowBuffer(&list.row);
  if (!frame.Run()) return 0;
  if (out) std::sprintf(out, "%d", list.row.number);
  return 1;
}
