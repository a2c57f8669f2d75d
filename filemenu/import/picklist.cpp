/*
 * Keeps a scrolling pick list in memory: its entries, the current one and the part that shows in
 * the box. The functions that change the list set the end mark and the last visible index again
 * before they return. Current, first visible entry and cursor row must move together, the cursor
 * row being current less first visible. An empty list has last, current and cursor row at -1.
 */
#include "import/picklist.h"

#include <algorithm>

#include "core/screenkeys.h"

namespace {

// Writes one place past the last entry, so the array needs kPickListMax + 1 places for a full
// list.
void EndMark(PickList* l) { l->entries[l->last + 1] = PickEntry{}; }

void VisibleEnd(PickList* l) { l->lastVisible = std::min(l->firstVisible + l->rows - 1, l->last); }

}  // namespace

void PickListClear(PickList* l) {
  l->last = -1;
  l->current = -1;
  l->firstVisible = 0;
  l->cursorRow = -1;
  EndMark(l);
  VisibleEnd(l);
}

void PickListOpen(PickList* l, int top, int left, int bottom, int right, int colorKind, int* current, bool shrink,
                  const PickEntry* entries, int maximum) {
  const int max = std::min(maximum, kPickListMax);
  int n = 0;
  while (n < max && entries[n].name && entries[n].field != -1) {
    l->entries[n] = entries[n];
    ++n;
  }
  l->last = n - 1;
  EndMark(l);
  if (shrink && n < bottom - top - 1) bottom = top + 2 + l->last;
  l->top = top;
  l->left = left;
  l->bottom = bottom;
  l->right = right;
  ScreenColorsGet(l->colors, colorKind);
  const int width = right - left + 1;
  // Centers the title but keeps it off column 0: a width of 40 and a title of 10 give column 15.
  if (!l->title.empty()) l->titleColumn = std::max(1, (width - int(l->title.size())) / 2);
  l->rows = std::max(bottom - top - 2, 1);
  int want = current ? *current : 0;
  // An index out of range falls back to the first entry, and the index settled on is handed back
  // through current at the end.
  if (want < 1 || want > l->last) want = 0;
  l->firstVisible = 0;
  l->current = l->last < 0 ? -1 : want;
  if (l->current >= l->rows) l->firstVisible = l->current;
  l->cursorRow = l->current < 0 ? -1 : l->current - l->firstVisible;
  VisibleEnd(l);
  if (current) *current = l->current;
}

void PickListGoTo(int index, PickList* l) {
  if (index < 0 || index > l->last || index == l->current) return;
  // A target outside the box becomes its top row unless the end is near. With 10 entries and 5
  // rows, going from 0 to 8 shows 5 to 9 with the cursor on row 3.
  if (index < l->firstVisible || index >= l->firstVisible + l->rows) {
    l->current = index;
    l->firstVisible = index;
    // Near the end the box stays full rather than showing empty rows.
    if (l->last >= l->rows && l->last < l->firstVisible + l->rows) l->firstVisible = l->last - l->rows + 1;
    l->cursorRow = index - l->firstVisible;
    if (l->cursorRow < 0 || l->cursorRow >= l->rows) l->cursorRow = -1;
  } else {
    l->cursorRow += index - l->current;
    l->current = index;
  }
  VisibleEnd(l);
}

bool PickListInsert(const PickEntry& entry, PickList* l) {
  if (l->last + 1 >= kPickListMax) return false;
  if (l->last < 0) {
    l->entries[0] = entry;
    l->last = 0;
    l->current = 0;
    l->firstVisible = 0;
    l->cursorRow = 0;
  } else {
    const int at = l->current + 1;
    // Runs from the end backwards so that no entry is overwritten before it has moved.
    for (int i = l->last; i >= at; --i) l->entries[i + 1] = l->entries[i];
    l->entries[at] = entry;
    // Must grow before PickListGoTo, which ignores an index beyond last.
    ++l->last;
    l->current = at - 1;
    PickListGoTo(at, l);
  }
  EndMark(l);
  VisibleEnd(l);
  return true;
}

bool PickListRemove(PickList* l) {
  if (l->last < 0) return false;
  if (l->last == 0) {
    PickListClear(l);
    return true;
  }
  const int at = std::max(l->current, 0);
  for (int i = at; i < l->last; ++i) l->entries[i] = l->entries[i + 1];
  --l->last;
  // Only removing the final entry moves current. Otherwise the next entry slides into its place.
  if (at > l->last) {
    l->current = l->last;
    if (l->cursorRow == 0 && l->firstVisible > 0) --l->firstVisible;
    else if (l->cursorRow > 0) --l->cursorRow;
  }
  EndMark(l);
  VisibleEnd(l);
  return true;
}

int PickListFind(int32_t field, int* index, const PickList* l) {
  for (int i = 0; i <= l->last; ++i)
    if (l->entries[i].field == field) {
      if (index) *index = i;
      return 1;
    }
  if (index) *index = -1;
  return 0;
}

void PickListCopyRange(int first, int last, PickList* target, const PickList* source) {
  first = std::max(first, 0);
  last = std::min(last, source->last);
  int n = 0;
  // Copies forward with n never above i, so target may be the same list as source.
  for (int i = first; i <= last && n < kPickListMax; ++i) target->entries[n++] = source->entries[i];
  target->last = n - 1;
  target->current = n ? 0 : -1;
  target->firstVisible = 0;
  target->cursorRow = n ? 0 : -1;
  EndMark(target);
  // Uses the target's own row count, which must already be set.
  VisibleEnd(target);
}

std::string PickListTitleLine(const PickList* l) { return l->title + (l->focus ? '+' : ' '); }
