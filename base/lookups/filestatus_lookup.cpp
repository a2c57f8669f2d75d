/*
 * Shows the file status table in a pick list and returns the chosen entry. FileStatusLookup copies
 * the table into a local ListState, describes two columns and runs the frame, which calls back
 * into ListRead and ListPosition to move through the copy. Both go through Show, which formats one
 * entry into the single shared row buffer and records its index. That index is how the choice is
 * known once the frame returns.
 */
#include "lookups/filestatus_lookup.h"

#include <cstddef>
#include <cstdio>

#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"

namespace {

constexpr int kRows = kFileStatusCount - 1;  // without the terminator

#pragma pack(push, 1)
// Packed so that the fields follow each other without gaps: description at offset 2, records at 42
// where alignment would have moved it to 44. The columns take their offsets from this layout.
struct ListRow {
  int16_t id;
  char description[40];
  int32_t records;
  char status;
};
#pragma pack(pop)

// The list runs over a copy of the table taken when it opens.
struct ListState {
  FileStatusEntry entries[kFileStatusCount]{};
  // -1 until a row has been shown, so a first step forward lands on row 0.
  int index = -1;
  ListRow row{};
};

ListState* StateOf(TagLookUp* lk) { return static_cast<ListState*>(lk->routineData); }

int32_t Show(TagLookUp* lk, int index) {
  // Outside the table nothing is changed, so the current row stays current after a step past
  // either end.
  if (index < 0 || index >= kRows) return nx::kEndOfFile;
  ListState* s = StateOf(lk);
  const FileStatusEntry& e = s->entries[index];
  s->index = index;
  s->row = {};
  s->row.id = e.fileId;
  std::snprintf(s->row.description, sizeof s->row.description, "%s", e.description ? e.description : "");
  s->row.records = e.records;
  s->row.status = e.status;
  lk->data->record = &s->row;
  return 0;
}

int32_t ListRead(TagLookUp* lk) {
  const int i = StateOf(lk)->index;
  switch (lk->data->operation) {
    case kFdOpFirst: return Show(lk, 0);
    case kFdOpLast: return Show(lk, kRows - 1);
    case kFdOpNext: return Show(lk, i + 1);
    case kFdOpPrevious: return Show(lk, i - 1);
    default: return nx::kInvalidOperation;
  }
}

int32_t ListPosition(TagLookUp* lk) {
  LookupDataBlock* d = lk->data;
  // Positions are saved one higher than the index, which leaves 0 for "no row yet". Index 4 is
  // saved as 5 and comes back as 4; a saved 0 becomes -1, which Show refuses.
  const uint32_t here = uint32_t(StateOf(lk)->index + 1);
  switch (d->operation) {
    case kFdOpSave1: d->position1 = here; return 0;
    case kFdOpSave2: d->position2 = here; return 0;
    case kFdOpGoto1: return Show(lk, int(d->position1) - 1) == 0 ? 0 : nx::kInvalidPositioning;
    case kFdOpGoto2: return Show(lk, int(d->position2) - 1) == 0 ? 0 : nx::kInvalidPositioning;
    default: return 0;
  }
}

int32_t ListCount(TagLookUp*) { return kRows; }

const FlyList kFileStatusList{
    .recordLength = sizeof(ListRow),
    .title = kFileStatusTitle,
    .readRecord = &ListRead,
    .rowPosition = &ListPosition,
    .countRows = &ListCount,
    .noPrompt = true,
    .noSearchKey = true,
};

}  // namespace

bool FileStatusLookup(FileStatusEntry* entry, int row, int column, int height, int width) {
  TagLookUpField columns[2] = {};
  std::snprintf(columns[0].heading, sizeof columns[0].heading, "Description");
  std::snprintf(columns[0].format, sizeof columns[0].format, "%%-39s");
  columns[0].type = kLookText;
  columns[0].offset = int32_t(offsetof(ListRow, description));
  std::snprintf(columns[1].heading, sizeof columns[1].heading, "Number of Records");
  // The doubled percent sign survives snprintf as a single one, so the stored format is %6ld.
  std::snprintf(columns[1].format, sizeof columns[1].format, "%%6ld");
  columns[1].type = kLookLong;
  columns[1].offset = int32_t(offsetof(ListRow, records));

  ListState state;
  FileStatusCopy(state.entries);
  FlyFrame frame(kFileStatusList, 0, &state);
  frame.OwnColumns(columns, 2);
  frame.RowBuffer(&state.row);
  frame.Window(row, column, height, width);
  // Leaving the list without a choice and finishing with no row shown both count as nothing
  // chosen, and entry stays untouched.
  if (!frame.Run() || state.index < 0) return false;
  const FileStatusEntry& chosen = state.entries[state.index];
  if (entry) {
    entry->fileId = chosen.fileId;
    // This hands over the pointer and not the text, so the text has to outlive the local table
    // copy.
    entry->description = chosen.description;
    entry->records = chosen.records;
    entry->status = chosen.status;
  }
  return true;
}
