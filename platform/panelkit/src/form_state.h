// The run-time's state of a form, shared by its input loop, painting, fields
// and grids.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "internal.h"

struct FieldValue {
  std::string text;
  int choice = 0;
  // Text shown over the field in place of its value (a range's FIRST/LAST
  // marker) until the value changes.
  bool overlaid = false;
  std::string overlay;
};

struct PkGridRow {
  PkGridRow* prev = nullptr;
  PkGridRow* next = nullptr;
  uint32_t position = 0;
  bool stored = false;
  void* payload = nullptr;  // the screen's, never freed here
  std::vector<FieldValue> values;
};

namespace pk {

struct FieldRt {
  FieldTableEntry* entry = nullptr;
  Picture pic;
  std::string picFormat;  // what pic was read from, as PictureParse reads it
  bool picChoice = false;
  std::vector<std::string> choices;
  uint8_t mode = 0;
  uint8_t state = 0;
  int row = 0, col = 0;
  bool folderPrompt = false;  // F5 chooses a folder (PkFieldFolderPrompt)
  std::string folderStart, folderText;
  bool filePrompt = false;  // F5 chooses a file (PkFieldFilePrompt)
  std::string fileTitle, fileFilter, fileFolder;
  int fileFilterIndex = 1;
  unsigned fileFlags = 0;
  std::string choiceKeys;  // a choice field's hot keys, one a choice (PkFieldChoiceKeys)
  bool Input() const { return mode == kPkModeInput && state == kPkStateOpen; }
  bool Hidden() const { return mode == kPkModeHidden; }
};

struct SectionRt {
  int slot = 0;
  bool defined = false;
  bool grid = false;
  FieldTableEntry* table = nullptr;
  std::vector<FieldRt> fields;
  bool numberedInOrder = false;  // field i is number i + 1: found by its number without a search
  std::vector<FieldValue> values;  // the main table's
  PkGridRow* head = nullptr;
  PkGridRow* tail = nullptr;
  int count = 0;
  PkGridRow entry;
  PkGridRow* current = &entry;
  PkGridRow* ctx = nullptr;  // the row a redraw shows
  int first = 0;
  int top = 0, left = 0, height = 1, width = 0, lineRows = 1;

  std::vector<FieldValue>& Values() {
    if (!grid) {
      values.resize(fields.size());
      return values;
    }
    PkGridRow* r = ctx ? ctx : current;
    r->values.resize(fields.size());
    return r->values;
  }
  PkGridRow* Row() { return ctx ? ctx : current; }
  int Visible() const { return std::max(1, height / std::max<int>(1, lineRows)); }
  PkGridRow* RowAt(int index) {
    if (index < 0) return nullptr;
    if (index >= count) return index == count ? &entry : nullptr;
    PkGridRow* r = head;
    while (index-- > 0 && r) r = r->next;
    return r;
  }
  int IndexOf(const PkGridRow* row) const {
    if (row == &entry) return count;
    int i = 0;
    for (PkGridRow* r = head; r; r = r->next, ++i)
      if (r == row) return i;
    return count;
  }
  void Clear() {
    for (PkGridRow* r = head; r;) {
      PkGridRow* n = r->next;
      delete r;
      r = n;
    }
    head = tail = nullptr;
    count = 0;
    entry.values.clear();
    entry.position = 0;
    entry.payload = nullptr;
    current = &entry;
    ctx = nullptr;
    first = 0;
  }
  void SetCurrent(int index) {
    index = std::clamp(index, 0, count);
    current = RowAt(index);
    int vis = Visible();
    if (index < first) first = index;
    if (index >= first + vis) first = index - vis + 1;
    if (first > count) first = count;
  }
};

}  // namespace pk

struct PkFormState {
  TagForm* form = nullptr;
  pk::SectionRt sec[kPkSections];
  int firstField = 0;
  int curSec = 0;
  int curField = -1;
  bool pending = false;
  int pendSec = 0, pendField = 0;
  std::string edit;
  int pos = 0;
  bool fresh = true;
  bool insert = true;
  int headerReturn = -1;
  bool running = false;
  bool ended = false;
  bool ownWindow = false;
  int depth = 0;
  // Type-ahead drop-down.
  PkWindowBlock drop{};
  std::vector<std::string> dropItems;
  std::vector<std::string> dropLines;  // every row read, shown dropRows at a time
  std::string dropHeading;
  int dropSel = -1;
  int dropTop = 0;   // first row shown
  int dropRows = 0;  // rows the window shows
  // Typed text whose list is not read yet: read when the screen is looked at,
  // or by a key that would use or cover it.
  bool dropOwed = false;
};

namespace pk {

// Each field table of a running session: its form and section (st null
// when the table is none of them).
struct TableAt {
  PkFormState* st = nullptr;
  int slot = 0;
};
TableAt TableFind(const FieldTableEntry* table);
void TableSet(const FieldTableEntry* table, PkFormState* st, int slot);
void TableErase(const FieldTableEntry* table);
void TablesForget(const PkFormState* st);

inline std::string RTrim(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
inline std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool Find(const FieldTableEntry* table, int number, PkFormState** st, SectionRt** sec, int* idx);
void LoadFields(SectionRt& s, FieldTableEntry* table);
// Text of a field as the screen shows it, width wide.
std::string Shown(const FieldRt& f, const FieldValue& v);
std::string ValueText(const FieldRt& f, const FieldValue& v);
inline bool AnySlot(const Picture& p, std::string_view text) {
  for (size_t i = 0; i < p.mask.size() && i < text.size(); ++i)
    if (IsMaskSlot(p.mask[i]) && text[i] != ' ') return true;
  return false;
}
SectionRt* GridOf(const FieldTableEntry* grid);

// Reads the type-ahead lists the running forms owe, before the screen is looked at.
void LoopDropsSettle();
// The input loop's steps that fields and grids call from outside it: the
// edit text of the field under the cursor starts again from its value, and a
// grid's visible rows are shown again through its row-show routine.
void LoopEditRestart(PkFormState* st);
void LoopRowsDraw(PkFormState* st, SectionRt* grid);

}  // namespace pk
