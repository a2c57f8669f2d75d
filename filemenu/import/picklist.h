// A list of fields to pick from, as the layout editor keeps its available
// and selected fields: numbered entries with names, the current entry and the
// part of the list a box of a few rows shows.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int kPickListMax = 45;

struct PickEntry {
  int32_t field = -1;          // -1 ends the list
  const char* name = nullptr;  // owned by the caller
};

struct PickList {
  PickEntry entries[kPickListMax + 1];
  int current = -1;       // -1 none
  int cursorRow = -1;     // row of the current entry in the visible part, -1 when not shown
  int firstVisible = 0;
  int lastVisible = -1;
  int rows = 0;           // visible rows
  int last = -1;          // index of the last entry, -1 when empty
  int top = 0, left = 0, bottom = 0, right = 0;
  int titleColumn = 1;
  uint8_t colors[5] = {};
  std::string title;
  bool focus = false;
};

// Takes the entries (up to maximum, or the first entry without a name) into
// a box from top to bottom; shrink lowers the bottom to the entries when
// they are fewer than the rows. The current entry becomes *current when it
// is in the list, else the first; *current receives it.
void PickListOpen(PickList* list, int top, int left, int bottom, int right, int colorKind, int* current, bool shrink,
                  const PickEntry* entries, int maximum);
// Makes index the current entry, scrolling the visible part when it is not
// shown.
void PickListGoTo(int index, PickList* list);
// Inserts after the current entry, which moves to it (into an empty list as
// its only entry). False when the list is full.
bool PickListInsert(const PickEntry& entry, PickList* list);
// Removes the current entry. False on an empty list.
bool PickListRemove(PickList* list);
// 1 with the index of the entry with that field number, else 0 with -1.
int PickListFind(int32_t field, int* index, const PickList* list);
// target becomes a copy of source's entries first to last.
void PickListCopyRange(int first, int last, PickList* target, const PickList* source);
// The title line: the title, then '+' when the list has the focus, else a
// blank.
std::string PickListTitleLine(const PickList* list);
// Empties the list.
void PickListClear(PickList* list);
