/*
 * Keeps one table of files with their record counts, open status and descriptions, plus rows that
 * total the counts. FileStatusCheck loads the descriptions, counts file by file and then adds up
 * the totals, while FileStatusRecheck renews the open status. The lookups read what these left in
 * the table, so a file not yet counted shows -1. FileStatusRelease drops the descriptions but
 * leaves the counts.
 */
#include "core/filestatus.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/progress.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/resources.h"

namespace {

constexpr const char* kCheckingText = "Checking File Status";
constexpr int kRows = kFileStatusCount - 1;  // without the terminator

struct Row {
  int16_t id;
  const char* groups;  // digits of the groups whose totals count the file
  uint8_t last;
};

// Totals first, then the files in the order the list shows them.
constexpr Row kRowsTable[kRows] = {
    {-100, "", 1}, {-101, "", 1}, {-102, "", 1}, {-103, "", 1},
    {-104, "", 1}, {-105, "", 1}, {1, "12345", 1}, {2, "234", 1},
    {3, "24", 1}, {4, "24", 1}, {5, "134", 1}, {6, "14", 1},
    {7, "14", 1}, {8, "15", 1}, {9, "", 1}, {10, "5", 1},
    {11, "125", 1}, {12, "1", 1}, {13, "1", 1}, {14, "13", 1},
    {15, "3", 1}, {16, "34", 1}, {17, "123", 1}, {18, "1234", 1},
    {19, "134", 1}, {20, "134", 1}, {21, "14", 1}, {22, "134", 1},
    {23, "12345", 1}, {24, "4", 1}, {25, "4", 1}, {26, "12345", 1},
    {27, "12345", 1}, {28, "124", 1}, {29, "12345", 1}, {30, "", 1},
    {31, "145", 1}, {32, "145", 1}, {33, "15", 1}, {34, "1", 1},
    {35, "1234", 1}, {36, "125", 1}, {37, "2", 1}, {38, "245", 1},
    {39, "245", 1}, {40, "245", 1}, {41, "245", 1}, {42, "12", 1},
    {43, "125", 1}, {44, "", 1}, {45, "", 1}, {46, "", 1},
    {47, "", 1}, {48, "", 1}, {49, "", 1}, {50, "", 1},
    {51, "", 1}, {52, "12", 1}, {53, "1", 1}, {54, "15", 1},
    {55, "15", 1}, {56, "13", 1}, {57, "1234", 1}, {58, "1234", 1},
    {59, "234", 1}, {60, "234", 1}, {61, "124", 1}, {62, "124", 1},
    {63, "124", 1}, {64, "1234", 1}, {65, "125", 1}, {66, "1234", 1},
    {67, "134", 1}, {68, "1234", 1}, {69, "125", 1}, {70, "12", 1},
    {71, "234", 1}, {72, "234", 1}, {73, "125", 1}, {74, "125", 1},
    {75, "12345", 1}, {76, "125", 1}, {77, "1", 1}, {78, "1", 1},
    {79, "1", 1}, {80, "12345", 1}, {81, "1", 1}, {82, "1", 1},
    {83, "12345", 1}, {84, "12345", 1}, {85, "1234", 1}, {86, "12345", 1},
    {-1, "", 0}, {-2, "", 0}, {-3, "", 0}, {-4, "", 0},
    {-5, "", 0}, {-6, "", 0}, {87, "", 1}, {93, "", 1},
    {88, "", 0}, {91, "", 1}, {92, "", 1},
};

// Turns the group digits into flags, with digit '1' at index 0. File 3 with "24" sets groups[1]
// and groups[3], so FileStatusCheck adds its records to rows 2 and 4, besides the grand total in
// row 0.
FileStatusEntry MakeEntry(const Row& r) {
  FileStatusEntry e{r.id, "", -1, ' ', {}, r.last};
  for (const char* g = r.groups; *g; ++g) e.groups[*g - '1'] = 1;
  return e;
}

struct Table {
  FileStatusEntry entries[kFileStatusCount];
  Table() {
    for (int i = 0; i < kRows; ++i) entries[i] = MakeEntry(kRowsTable[i]);
    // The closing entry has id 0, where FileStatusFind and FileStatusCountRefresh stop.
    entries[kRows] = FileStatusEntry{0, "", -1, ' ', {}, 0};
  }
};

// The table is built on the first call and lives until the program ends, so pointers into it stay
// valid while its contents change.
FileStatusEntry* Entries() {
  static Table table;
  return table.entries;
}

// The description list: the lines of both messages one after the other.
char* g_descriptions[kFileStatusCount + 1] = {};

void DescriptionsFree() {
  FileStatusEntry* t = Entries();
  for (int i = 0; i < kFileStatusCount; ++i) t[i].description = "";
  PkMessageLinesFree(g_descriptions);
}

bool DescriptionsLoad() {
  DescriptionsFree();
  int first = 0, second = 0;
  if (PkMessageLinesLoad(kFileStatusDescFirst, g_descriptions, sizeof g_descriptions, &first, nullptr) != 0)
    return false;
  // The second message fills what the first left: after 50 lines of 8-byte pointers, 400 bytes
  // fewer remain.
  const int rest = int(sizeof g_descriptions) - first * int(sizeof(char*));
  if (PkMessageLinesLoad(kFileStatusDescSecond, g_descriptions + first, rest, &second, nullptr) != 0) {
    PkMessageLinesFree(g_descriptions);
    return false;
  }
  return true;
}

bool IsFile(const FileStatusEntry& e) { return e.fileId != 0 && e.fileId > kFileStatusGrandTotal; }

// Positive ids are numbered data files, negative ones auxiliary files; an empty path counts as
// missing in Exists.
std::string PathOf(int id) {
  if (id > 0) return FilePath(id);
  char path[kAuxPathSize] = {};
  return AuxFilePath(id, path, sizeof path);
}

bool Exists(const std::string& path) { return !path.empty() && NxExists(path.c_str()) == nx::kOk; }

// The caller's progress box, or an own counting box.
class Steps {
 public:
  // At most one indicator is used: the caller's box if positive, else a CProgress when ownCounting
  // is set, else a box opened here. The destructor closes what was made here and leaves the
  // caller's box open.
  Steps(const int* box, bool ownCounting) : box_(box && *box > 0 ? *box : 0) {
    if (box_) {
      PkProgressText(box_, 0, kCheckingText);
      PkProgressRange(box_, 0, kRows);
      PkProgressStepSet(box_, 1);
    } else if (ownCounting) {
      counting_ = new CProgress(kCheckingText, kRows);
    } else if ((own_ = PkProgressOpen("", false)) > 0) {
      PkProgressText(own_, 0, kCheckingText);
      PkProgressRange(own_, 0, kRows);
      PkProgressStepSet(own_, 1);
    }
  }
  ~Steps() {
    delete counting_;
    if (own_ > 0) PkProgressClose(own_);
  }
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;
  void Step() {
    if (box_) PkProgressStep(box_);
    if (counting_) counting_->Step();
    if (own_ > 0) PkProgressStep(own_);
  }

 private:
  int box_ = 0;
  int own_ = 0;
  CProgress* counting_ = nullptr;
};

}  // namespace

// Works in two passes, since the totals need the counts to be settled first. Returns 0 with the
// counts untouched when the descriptions cannot be loaded, otherwise 1, even if some files could
// not be counted.
int FileStatusCheck(const int* box) {
  if (!DescriptionsLoad()) return 0;
  FileStatusEntry* t = Entries();
  Steps steps(box, true);
  for (int i = 0; i < kRows; ++i) {
    FileStatusEntry& e = t[i];
    e.description = g_descriptions[i] ? g_descriptions[i] : "";
    if (!IsFile(e)) {
      // Totals start again from 0, or a second check would add to the sums of the first.
      e.records = 0;
    } else {
      const std::string path = PathOf(e.fileId);
      FileHandle file;
      if (!Exists(path) || file.OpenPath(path.c_str(), nx::kModeNormalAlt) != 0) {
        // Tells a file that is missing or will not open from an empty one, which has 0 records.
        e.records = -1;
      } else {
        // A failed count keeps what the entry held.
        const int32_t n = NxRecordCount(file.get());
        if (n >= 0) e.records = n;
      }
    }
    steps.Step();
  }
  for (int i = kFileStatusFirstFile; i < kRows; ++i) {
    // A count of -1 must not lower the totals: 10, -1 and 5 add up to 15.
    if (t[i].records < 0) continue;
    t[0].records += t[i].records;
    for (int g = 0; g < kFileStatusGroups; ++g)
      if (t[i].groups[g]) t[1 + g].records += t[i].records;
  }
  return 1;
}

int FileStatusRelease() {
  DescriptionsFree();
  return 1;
}

// With fileId 0 every row from the first file on is tried, otherwise just those with that id. A
// file that does not exist keeps its earlier status.
int FileStatusRecheck(int fileId, const int* box) {
  FileStatusEntry* t = Entries();
  // Only a check of every file shows its work.
  Steps steps(fileId == 0 ? box : nullptr, false);
  for (int i = kFileStatusFirstFile; i < kRows; ++i) {
    FileStatusEntry& e = t[i];
    if (fileId != 0 && e.fileId != fileId) continue;
    const std::string path = PathOf(e.fileId);
    if (Exists(path)) {
      FileHandle file;
      e.status = file.OpenPath(path.c_str(), nx::kModeNormalAlt) == 0 ? ' ' : kFileStatusFailed;
    }
    if (fileId == 0) steps.Step();
  }
  return 1;
}

const FileStatusEntry* FileStatusFind(int fileId) {
  if (fileId == 0) return nullptr;
  const FileStatusEntry* t = Entries();
  for (int i = 0; t[i].fileId != 0; ++i)
    if (t[i].fileId == fileId) return &t[i];
  return nullptr;
}

// An unknown id gives -1, the same as a file that could not be counted.
int32_t FileStatusRecords(int fileId) {
  const FileStatusEntry* e = FileStatusFind(fileId);
  return e ? e->records : -1;
}

bool FileStatusGet(int fileId, FileStatusEntry* entry) {
  const FileStatusEntry* e = FileStatusFind(fileId);
  if (!e) return false;
  if (entry) *entry = *e;
  return true;
}

int FileStatusCount() { return kFileStatusCount; }

// The caller's array must hold FileStatusCount() entries, the closing one included.
void FileStatusCopy(FileStatusEntry* entries) {
  if (!entries) return;
  const FileStatusEntry* t = Entries();
  for (int i = 0; i < kFileStatusCount; ++i) entries[i] = t[i];
}

// Takes two parallel arrays, ended by a 0 in fileIds, and puts fresh counts from files already
// open into their rows. A handle of 0 or less, or a failed count, leaves the row as it was; the
// totals keep the sums of the last check.
void FileStatusCountRefresh(const int16_t* handles, const int* fileIds) {
  FileStatusEntry* t = Entries();
  for (int i = 0; fileIds[i] != 0; ++i) {
    if (handles[i] <= 0) continue;
    const int32_t count = NxRecordCount(handles[i]);
    if (count < 0) continue;
    for (int e = kFileStatusFirstFile; t[e].fileId != 0; ++e)
      if (t[e].fileId == fileIds[i]) t[e].records = count;
  }
}
