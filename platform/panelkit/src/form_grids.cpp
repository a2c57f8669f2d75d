// Grids of a form: their definition and the doubly linked list of rows.
#include <algorithm>
#include <new>

#include "form_state.h"
#include "panelkit/panelkit.h"

using namespace pk;

// Finds the section of a table and refuses one that is no grid, so callers need a single null test
// for both cases.
SectionRt* pk::GridOf(const FieldTableEntry* grid) {
  const TableAt at = TableFind(grid);
  if (!at.st) return nullptr;
  SectionRt* s = &at.st->sec[at.slot];
  return s->grid ? s : nullptr;
}

int PkGridDefine(TagForm* form, int slot, FieldTableEntry* table, int top, int left, int height, int width,
                 int lineRows) {
  // Slot 0 is refused because PkTemplateLoad keeps the form's own table there.
  if (!form || !table || slot < 1 || slot >= kPkSections) return -1;
  if (!form->rt) PkSessionStart(form);
  SectionRt& s = form->rt->sec[slot];
  if (s.table) TableErase(s.table);
  s.Clear();
  LoadFields(s, table);
  s.grid = true;
  s.top = top;
  s.left = left;
  // Height and lineRows count as at least 1 here, while form->sections below gets them as passed.
  s.height = std::max(1, height);
  s.width = width;
  s.lineRows = std::max(1, lineRows);
  TableSet(table, form->rt, slot);
  form->sections[slot].fields = table;
  form->sections[slot].top = static_cast<int16_t>(top);
  form->sections[slot].left = static_cast<int16_t>(left);
  form->sections[slot].height = static_cast<int16_t>(height);
  form->sections[slot].width = static_cast<int16_t>(width);
  form->sections[slot].lineRows = static_cast<int16_t>(lineRows);
  return 0;
}

// The new row belongs to no grid, and its values get their size in PkGridRowAttach. Returns null
// when the allocation fails, as nothrow new does not throw.
PkGridRow* PkGridRowCreate(uint32_t position, void* payload) {
  PkGridRow* r = new (std::nothrow) PkGridRow();
  if (!r) return nullptr;
  r->position = position;
  r->payload = payload;
  r->stored = true;
  return r;
}

// The entry row is not a member of the list, so as before it stands for the end, just like null.
// In an empty list tail is null, and row becomes both head and tail.
static void LinkBefore(SectionRt* s, PkGridRow* row, PkGridRow* before) {
  if (!before || before == &s->entry) {  // at the end
    row->prev = s->tail;
    row->next = nullptr;
    if (s->tail) s->tail->next = row;
    else s->head = row;
    s->tail = row;
  } else {
    row->next = before;
    // Read before it is overwritten: between A and B, row takes A from B's prev, and then A's next
    // and B's prev become row.
    row->prev = before->prev;
    if (before->prev) before->prev->next = row;
    else s->head = row;
    before->prev = row;
  }
  ++s->count;
}

// Hands row to the grid. With kPkAttachHere on a listed row it is deleted, so the caller must not
// use it afterwards. On -1 it is neither linked nor deleted.
int PkGridRowAttach(FieldTableEntry* grid, PkGridRow* row, int where) {
  SectionRt* s = GridOf(grid);
  if (!s || !row) return -1;
  row->values.resize(s->fields.size());
  switch (where) {
    case kPkAttachHere:
      // On the entry row, row takes over the values held there and goes to the end, leaving the
      // entry row empty. A listed row keeps its values and takes just position and payload from
      // row.
      if (s->current == &s->entry) {
        row->values = s->entry.values;
        row->values.resize(s->fields.size());
        s->entry.values.assign(s->fields.size(), FieldValue{});
        s->entry.position = 0;
        if (!row->payload) row->payload = s->entry.payload;
        s->entry.payload = nullptr;
        LinkBefore(s, row, nullptr);
        s->current = row;
      } else {
        s->current->position = row->position;
        if (row->payload) s->current->payload = row->payload;
        s->current->stored = true;
        delete row;
      }
      break;
    case kPkAttachBefore:
      // With the entry row current, this puts row at the end.
      LinkBefore(s, row, s->current);
      s->current = row;
      break;
    case kPkAttachEnd:
      LinkBefore(s, row, nullptr);
      break;
    default:
      return -1;
  }
  // The index is worked out again because the new row may have shifted it: put before a current
  // row at 2, row itself is now at 2.
  s->SetCurrent(s->IndexOf(s->current));
  MarkDirty();
  return 0;
}

// Removes the current row and makes the one after it current, or the entry row after the last. The
// entry row itself cannot be removed.
int PkGridRowRemove(FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  if (!s || s->current == &s->entry) return -1;
  PkGridRow* r = s->current;
  PkGridRow* next = r->next ? r->next : &s->entry;
  if (r->prev) r->prev->next = r->next;
  else s->head = r->next;
  if (r->next) r->next->prev = r->prev;
  else s->tail = r->prev;
  --s->count;
  delete r;
  s->current = next;
  // With first at 5 and five rows, removal leaves four and first becomes 4.
  if (s->first > s->count) s->first = s->count;
  s->SetCurrent(s->IndexOf(next));
  MarkDirty();
  return 0;
}

int PkGridClear(FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  if (!s) return -1;
  s->Clear();
  MarkDirty();
  return 0;
}

int PkGridRowCount(const FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  return s ? s->count : 0;
}

bool PkGridRowStored(const FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  return s && s->Row() != &s->entry && s->Row()->stored;
}

uint32_t PkGridRowPosition(const FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  return s && s->Row() != &s->entry ? s->Row()->position : 0;
}

// The entry row has no position of its own to set; PkGridRowPosition reads it as 0.
int PkGridRowSetPosition(FieldTableEntry* grid, uint32_t position) {
  SectionRt* s = GridOf(grid);
  if (!s || s->Row() == &s->entry) return -1;
  s->Row()->position = position;
  return 0;
}

// Unlike the position, a payload can also sit on the entry row; kPkAttachHere passes it on to a
// row that has none.
void* PkGridRowPayload(const FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  return s ? s->Row()->payload : nullptr;
}

int PkGridRowSetPayload(FieldTableEntry* grid, void* payload) {
  SectionRt* s = GridOf(grid);
  if (!s) return -1;
  s->Row()->payload = payload;
  return 0;
}

// Walks from the head without moving the current row. An index equal to the row count gives -1,
// and either output may be null.
int PkGridRowAt(const FieldTableEntry* grid, int index, uint32_t* position, void** payload) {
  SectionRt* s = GridOf(grid);
  if (!s || index < 0) return -1;
  PkGridRow* r = s->head;
  for (int i = 0; r && i < index; ++i) r = r->next;
  if (!r) return -1;
  if (position) *position = r->position;
  if (payload) *payload = r->payload;
  return 0;
}

int PkGridCurrentIndex(const FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  return s ? s->IndexOf(s->Row()) : -1;
}

int PkGridFirstIndex(const FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  return s ? s->first : -1;
}

int PkGridVisibleRows(const FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  return s ? s->Visible() : 0;
}

// Index may equal the row count: with three rows, 3 is the place after the last, where the entry
// row stands. An unknown field number falls back to the first field.
int PkGridCursorMove(FieldTableEntry* grid, int index, int field) {
  SectionRt* s = GridOf(grid);
  if (!s) return -1;
  PkFormState* st = TableFind(grid).st;
  if (index < 0 || index > s->count) return -1;
  s->SetCurrent(index);
  int idx = 0;
  for (size_t i = 0; i < s->fields.size(); ++i)
    if (s->fields[i].entry->number == field) idx = static_cast<int>(i);
  st->pending = true;
  st->pendSec = s->slot;
  st->pendField = idx;
  MarkDirty();
  return 0;
}

int PkGridRedraw(FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  if (!s) return -1;
  LoopRowsDraw(TableFind(grid).st, s);
  MarkDirty();
  return 0;
}
