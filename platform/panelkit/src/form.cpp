// Forms: field tables, the grids of a form, and the input loop that obeys the
// routine results of panelkit.h.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "internal.h"
#include "panelkit/autofill.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

using namespace pk;

// What one field holds. A choice field uses choice, counted from 1 with 0 for none; the other
// kinds use text.
struct FieldValue {
  std::string text;
  int choice = 0;
  // Text shown over the field in place of its value (a range's FIRST/LAST
  // marker) until the value changes.
  bool overlaid = false;
  std::string overlay;
};

// One line of a grid, linked both ways. The values stand in the order of the section's fields and
// are resized on use, so a new row may start without any. The position is a number the caller
// gives the row.
struct PkGridRow {
  PkGridRow* prev = nullptr;
  PkGridRow* next = nullptr;
  uint32_t position = 0;
  bool stored = false;
  std::vector<FieldValue> values;
};

namespace {

// The working copy of a table entry. Mode, place and picture are copied so that they can change
// while the form runs without altering the table, but entry still points into it, so the table
// must live as long as the session.
struct FieldRt {
  FieldTableEntry* entry = nullptr;
  Picture pic;
  std::vector<std::string> choices;
  uint8_t mode = 0;
  uint8_t state = 0;
  int row = 0, col = 0;
  // Only such fields can take the cursor in normal movement and accept keys.
  bool Input() const { return mode == kPkModeInput && state == kPkStateOpen; }
  bool Hidden() const { return mode == kPkModeHidden; }
};

// Slot 0 is the header, with one set of values; the others are grids with a linked list of rows.
// Behind the last row stands the blank entry row, a member rather than a list node: it has index
// count, is not counted and is not deleted. current is never meant to be null.
struct SectionRt {
  int slot = 0;
  bool defined = false;
  bool grid = false;
  FieldTableEntry* table = nullptr;
  std::vector<FieldRt> fields;
  std::vector<FieldValue> values;  // the main table's
  PkGridRow* head = nullptr;
  PkGridRow* tail = nullptr;
  int count = 0;
  PkGridRow entry;
  PkGridRow* current = &entry;
  PkGridRow* ctx = nullptr;  // the row a redraw shows
  int first = 0;
  int top = 0, left = 0, height = 1, width = 0, lineRows = 1;

  // The row being redrawn goes before the cursor's row, so a row-show routine that sets fields
  // fills the row on display. The resize makes any field index valid even for a new row.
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
  // Whole rows only: a height of 10 with 3 lines per row shows 3. At least one row counts as
  // visible, which keeps the scrolling arithmetic sound.
  int Visible() const { return std::max(1, height / std::max<int>(1, lineRows)); }
  // Index count gives the entry row and anything outside gives null. Rows are reached by walking
  // the list from the head.
  PkGridRow* RowAt(int index) {
    if (index < 0) return nullptr;
    if (index >= count) return index == count ? &entry : nullptr;
    PkGridRow* r = head;
    while (index-- > 0 && r) r = r->next;
    return r;
  }
  // A row not in the list gives count, the same as the entry row.
  int IndexOf(const PkGridRow* row) const {
    if (row == &entry) return count;
    int i = 0;
    for (PkGridRow* r = head; r; r = r->next, ++i)
      if (r == row) return i;
    return count;
  }
  // Frees the rows and returns to a bare entry row; fields and layout stay. Pointers to rows of
  // this grid are invalid afterwards.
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
    current = &entry;
    ctx = nullptr;
    first = 0;
  }
  // Clamps the index, then scrolls just far enough. With 5 visible rows, first 0 and index 7,
  // first becomes 3 and rows 3 to 7 show.
  void SetCurrent(int index) {
    index = std::clamp(index, 0, count);
    current = RowAt(index);
    int vis = Visible();
    if (index < first) first = index;
    if (index >= first + vis) first = index - vis + 1;
    if (first > count) first = count;
  }
};

}  // namespace

// All that a session keeps between calls. edit and pos belong to the field under the cursor; fresh
// means no editing key has come yet, so the first typed character replaces the content. A pending
// target is a cursor move asked for by a routine but not yet made.
struct PkFormState {
  TagForm* form = nullptr;
  SectionRt sec[kPkSections];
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
  int dropSel = -1;
};

namespace {

// Leads from a table's address to its form and section, which is why the field functions need only
// table and number. A table can be registered for one section at a time; a later load takes it
// over.
std::unordered_map<const FieldTableEntry*, std::pair<PkFormState*, int>>& Tables() {
  static std::unordered_map<const FieldTableEntry*, std::pair<PkFormState*, int>> t;
  return t;
}
// Forms whose loops are running, the innermost last, since a routine may run another form.
std::vector<PkFormState*>& Running() {
  static std::vector<PkFormState*> r;
  return r;
}

std::string RTrim(std::string s) {
  // For a text of blanks the search gives npos, and adding 1 wraps to 0, so all of it is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Gives the first field with that number. When the table is known but the number is not, st and
// sec are set while idx is not, so the result must be checked first.
bool Find(const FieldTableEntry* table, int number, PkFormState** st, SectionRt** sec, int* idx) {
  auto it = Tables().find(table);
  if (it == Tables().end()) return false;
  *st = it->second.first;
  *sec = &(*st)->sec[it->second.second];
  for (size_t i = 0; i < (*sec)->fields.size(); ++i) {
    if ((*sec)->fields[i].entry->number == number) {
      *idx = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void LoadFields(SectionRt& s, FieldTableEntry* table) {
  s.fields.clear();
  s.table = table;
  // An entry with number 0 ends the table.
  for (FieldTableEntry* e = table; e && e->number; ++e) {
    FieldRt f;
    f.entry = e;
    bool choice = IsChoiceList(e->choices);
    f.pic = PictureParse(e->format, choice);
    if (f.pic.kind == Picture::kChoice) f.choices = ChoiceSplit(e->choices);
    f.mode = e->mode;
    f.row = e->row;
    f.col = e->column;
    s.fields.push_back(f);
  }
  s.values.assign(s.fields.size(), FieldValue{});
  for (size_t i = 0; i < s.fields.size(); ++i) {
    // The choices member has two uses: a choice list starts on its first choice, and any other
    // text becomes the field's first value.
    const FieldTableEntry* e = s.fields[i].entry;
    if (s.fields[i].pic.kind == Picture::kChoice)
      s.values[i].choice = s.fields[i].choices.empty() ? 0 : 1;
    else if (e->choices && !IsChoiceList(e->choices))
      s.values[i].text = e->choices;
  }
  s.defined = true;
}

// Text of a field as the screen shows it, width wide.
std::string Shown(const FieldRt& f, const FieldValue& v) {
  // The result has exactly the picture's width. A number "12" in a width of 5 becomes three blanks
  // and "12"; longer texts are cut on the right.
  const Picture& p = f.pic;
  std::string t;
  switch (p.kind) {
    case Picture::kChoice:
      t = v.choice >= 1 && v.choice <= static_cast<int>(f.choices.size()) ? f.choices[v.choice - 1] : "";
      break;
    case Picture::kDate:
    case Picture::kMask:
      t = v.text.empty() ? MaskBlank(p) : v.text;
      break;
    case Picture::kNumber:
      t = Trim(v.text);
      if (static_cast<int>(t.size()) < p.width) t = std::string(p.width - t.size(), ' ') + t;
      break;
    default:
      t = p.leftAlign ? v.text : Trim(v.text);
      if (!p.leftAlign && static_cast<int>(t.size()) < p.width) t = std::string(p.width - t.size(), ' ') + t;
      break;
  }
  t.resize(p.width, ' ');
  return t;
}

// What callers read: the value without padding, or the name of the choice. An overlay is not part
// of it.
std::string ValueText(const FieldRt& f, const FieldValue& v) {
  switch (f.pic.kind) {
    case Picture::kChoice:
      return RTrim(Shown(f, v));
    case Picture::kNumber:
      return Trim(v.text);
    default:
      return RTrim(v.text);
  }
}

// Tells a filled mask from one holding only its separators, which counts as empty.
bool AnySlot(const Picture& p, const std::string& text) {
  for (size_t i = 0; i < p.mask.size() && i < text.size(); ++i)
    if (IsMaskSlot(p.mask[i]) && text[i] != ' ') return true;
  return false;
}

// Moves the cursor, edits fields and obeys routine results for one form. It holds just pointers
// and keeps its state in PkFormState, so a short-lived second Loop can act on a form that is
// already running. Keys go from Run to HandleKey; results that move the cursor or end the form go
// mostly through Act.
class Loop {
 public:
  explicit Loop(PkFormState* st) : st_(st), form_(st->form) {}

  SectionRt& Sec() { return st_->sec[st_->curSec]; }
  // Null while no field is current, as during a row's enter routine, so callers must test it.
  FieldRt* Field() {
    SectionRt& s = Sec();
    return st_->curField >= 0 && st_->curField < static_cast<int>(s.fields.size()) ? &s.fields[st_->curField]
                                                                                     : nullptr;
  }
  FieldValue* Value() {
    SectionRt& s = Sec();
    if (!Field()) return nullptr;
    return &s.Values()[st_->curField];
  }

  // The search includes from itself and stops at either end without wrapping; -1 means that no
  // field there takes input.
  int InputField(int sec, int from, int dir) {
    SectionRt& s = st_->sec[sec];
    for (int i = from; i >= 0 && i < static_cast<int>(s.fields.size()); i += dir)
      if (s.fields[i].Input()) return i;
    return -1;
  }
  int FirstInput(int sec) { return InputField(sec, 0, 1); }
  int LastInput(int sec) { return InputField(sec, static_cast<int>(st_->sec[sec].fields.size()) - 1, -1); }
  int FirstGrid() {
    for (int i = 1; i < kPkSections; ++i)
      if (st_->sec[i].defined && st_->sec[i].grid) return i;
    return -1;
  }
  // The grid under the cursor, or from the header the first defined one; null when the form has
  // none.
  SectionRt* GridForAction() {
    if (Sec().grid) return &Sec();
    int g = FirstGrid();
    return g > 0 ? &st_->sec[g] : nullptr;
  }

  void End() {
    st_->ended = true;
    CloseDrop();
  }

  // Copies the cursor's place into the public form, so that a routine called next sees the section
  // it runs for.
  void SyncForm() {
    form_->fields = Sec().table;
    form_->mode = Sec().grid ? 2 : 1;
    form_->currentSlot = st_->curSec;
    form_->currentGrid = Sec().grid ? st_->curSec : 0;
  }

  // Loads the edit text anew from the stored value. It has to run after each change to the current
  // value from outside the keyboard, or the next key would write the old text back.
  void StartEdit() {
    FieldRt* f = Field();
    FieldValue* v = Value();
    st_->fresh = true;
    st_->pos = 0;
    if (!f || !v) return;
    switch (f->pic.kind) {
      case Picture::kDate:
      case Picture::kMask: {
        std::string t = v->text.empty() ? MaskBlank(f->pic) : v->text;
        t.resize(f->pic.mask.size(), ' ');
        st_->edit = t;
        // The cursor must start on a place that takes typing, not on a separator of the mask.
        st_->pos = 0;
        while (st_->pos < static_cast<int>(t.size()) && !IsMaskSlot(f->pic.mask[st_->pos])) ++st_->pos;
        break;
      }
      case Picture::kNumber:
        st_->edit = Trim(v->text);
        break;
      default:
        st_->edit = RTrim(v->text);
        break;
    }
  }

  // Puts the cursor on a field and runs its entry routine.
  void EnterField(int sec, int idx) {
    if (st_->ended) return;
    // A negative index asks for the first input field. If there is none the cursor still goes to
    // field 0, so the section has a current field.
    if (idx < 0) idx = FirstInput(sec);
    if (idx < 0) idx = 0;
    st_->curSec = sec;
    st_->curField = idx;
    SyncForm();
    StartEdit();

    // Cleared before the entry routine runs, so the flag tells only of changes made since this
    // entry.
    form_->sections[sec].fieldChanged = 0;
    CloseDrop();
    FieldRt* f = Field();
    if (!f || !f->entry->entryRoutine) return;
    // An entry routine may place the cursor elsewhere, which enters that field and runs its
    // routine inside this one. The limit stops two routines that send the cursor to each other.
    if (++st_->depth > 64) {  // routines that keep moving the cursor
      --st_->depth;
      return;
    }
    int32_t r = f->entry->entryRoutine(form_);
    AfterRoutine(r, false);
    --st_->depth;
  }

  void GotoPending() {
    if (!st_->pending) return;
    // Cleared before entering, because the entry routine may ask for a further move.
    st_->pending = false;
    int s = st_->pendSec, i = st_->pendField;
    // A direct jump from a grid to the header makes the remembered header field out of date.
    if (s != st_->curSec && s == 0) st_->headerReturn = -1;
    EnterField(s, i);
  }

  // Begins the form again: header, changed flags cleared, start routine, then the first field
  // unless the routine has placed the cursor. Rows and field values are left to the routine.
  void StartOver() {
    if (st_->ended) return;
    st_->curSec = 0;
    SyncForm();
    for (auto& sec : form_->sections) {
      sec.fieldChanged = 0;
      sec.sectionChanged = 0;
    }
    st_->pending = false;
    if (form_->startRoutine) {
      int32_t r = form_->startRoutine(form_);
      if (r == kPkEnd) {
        End();
        return;
      }
    }
    if (st_->pending) {
      GotoPending();
      return;
    }
    EnterField(0, st_->firstField);
  }

  void EnterRow(bool firstField) {
    if (st_->ended) return;
    form_->sections[st_->curSec].sectionChanged = 0;
    st_->pending = false;
    PkSection& hooks = form_->sections[st_->curSec];
    int32_t r = 0;
    // With no current field, values set by the routine do not touch the edit text; EnterField
    // loads it afterwards.
    st_->curField = -1;
    SyncForm();
    // A row without an enter routine is shown instead, so its fields are filled before the cursor
    // arrives.
    if (hooks.rowEnter)
      r = hooks.rowEnter(form_);
    else if (hooks.rowShow)
      r = hooks.rowShow(form_);
    if (st_->ended) return;
    // Of the results only a placed cursor and the end of the form count here; after any other one
    // the cursor goes to the first or last input field.
    if (r == kPkCursorPlaced && st_->pending) {
      GotoPending();
      return;
    }
    if (r == kPkEnd) {
      End();
      return;
    }
    EnterField(st_->curSec, firstField ? FirstInput(st_->curSec) : LastInput(st_->curSec));
  }

  // Remembers the header field for the way back. A slot of 0 or below is ignored, so the -1 of
  // FirstGrid can be passed straight in.
  void EnterGrid(int slot, int index) {
    if (slot <= 0) return;
    if (st_->curSec == 0) st_->headerReturn = st_->curField;
    st_->curSec = slot;
    Sec().SetCurrent(index);
    EnterRow(true);
  }

  void ToHeader() {
    int back = st_->headerReturn >= 0 ? st_->headerReturn : LastInput(0);
    st_->curSec = 0;
    EnterField(0, back);
  }

  void RedrawGrid(SectionRt* g) {
    if (!g) return;
    // The form's own redraw routine replaces the row-by-row drawing entirely.
    if (form_->redrawRoutine) {
      form_->redrawRoutine(form_);
      return;
    }
    DrawRows(g);
  }

  void DrawRows(SectionRt* g) {
    PkRoutine show = form_->sections[g->slot].rowShow;
    if (!show) return;
    int vis = g->Visible();
    for (int i = 0; i < vis; ++i) {
      PkGridRow* r = g->RowAt(g->first + i);
      if (!r) break;
      // While show runs, field reads and writes go to this row instead of the cursor's row. The
      // entry row gets its turn when it is in view.
      g->ctx = r;
      show(form_);
    }
    // Left set, ctx would send later field access to the last row drawn.
    g->ctx = nullptr;
  }

  // Results that act the same whoever returned them.
  void Act(int32_t r) {
    if (st_->ended) return;
    // Emptying the grid is a bit added to another result: it is done first and taken out, then the
    // rest is handled as usual.
    if (r & kPkGridEmpty) {
      if (SectionRt* g = GridForAction()) g->Clear();
      r &= ~kPkGridEmpty;
      if (r == 6) {
        StartOver();
        return;
      }
    }
    switch (r) {
      case kPkEnd: End(); break;
      case kPkStartOver: StartOver(); break;
      case kPkToGrid:
        // Goes back to the row the grid was last on. Ignored without a grid or when the cursor is
        // already in one.
        if (int g = FirstGrid(); g > 0 && !Sec().grid) EnterGrid(g, st_->sec[g].IndexOf(st_->sec[g].current));
        break;
      case kPkToHeader:
        if (Sec().grid) ToHeader();
        break;
      case kPkRestartFromGrid:
        StartOver();
        // The start routine may have ended the form, and then no row may be entered.
        if (!st_->ended) EnterGrid(FirstGrid(), 0);
        break;
      case kPkCursorPlaced: GotoPending(); break;
      default:
        if (r == kPkGridReload) {
          RedrawGrid(GridForAction());
        } else if (r == kPkGridEnter) {
          if (!Sec().grid) EnterGrid(FirstGrid(), 0);
        } else if (r == kPkGridRedraw) {
          // Unlike a reload, this also enters the current row again and so moves the cursor to its
          // first input field.
          RedrawGrid(GridForAction());
          if (Sec().grid) EnterRow(true);
        }
        break;
    }
  }

  // After an entry or start routine.
  void AfterRoutine(int32_t r, bool) {
    // The field has already been entered, so results that concern leaving a field have nothing to
    // do here.
    if (r == kPkGoOn || r == kPkStay || r == kPkAccepted || r == kPkFilled) return;
    Act(r);
  }

  // The picture's check and the exit routine of the field under the cursor.
  // Returns the routine's result, kPkStay when the field refuses to be left.
  int32_t LeaveChecks() {
    FieldRt* f = Field();
    FieldValue* v = Value();
    if (!f || !v) return kPkGoOn;
    // An open list belongs to the field being left and must not stay on the screen.
    CloseDrop();
    if (f->Input()) {
      std::string out;
      if (!PictureNormalise(f->pic, v->text, &out)) {
        PkBeep();
        return kPkStay;
      }
      // The tidied value is stored before the exit routine runs, so the routine reads the form the
      // picture demands.
      if (out != v->text) v->text = out;
      StartEdit();
    }
    PkSection& ps = form_->sections[st_->curSec];
    // Set again before each routine, which refuses by clearing it; a 0 left from an earlier
    // refusal would block the field.
    ps.accept = 1;
    if (!f->entry->exitRoutine) return kPkGoOn;
    int32_t r = f->entry->exitRoutine(form_);
    // Clearing accept outweighs the returned value, except that a routine can always end the form.
    if (!form_->sections[st_->curSec].accept && r != kPkEnd) return kPkStay;
    return r;
  }

  // Whether a move may go on after an exit or row-leave result; acts on the others.
  bool MayMove(int32_t r) {
    // False also after Act: the result has then made its own move, and the caller must not add
    // another.
    if (st_->ended) return false;
    if (r == kPkGoOn || r == kPkAccepted) return true;
    if (r == kPkStay || r == kPkFilled) return false;
    Act(r);
    return false;
  }

  // Goes to the next input field, from a row's last field to the next row, and from the header's
  // last field to the first grid. A header without grids wraps to its first field.
  void Forward(bool runExit) {
    int32_t r = runExit ? LeaveChecks() : kPkGoOn;
    if (!MayMove(r)) return;
    int n = InputField(st_->curSec, st_->curField + 1, 1);
    if (n >= 0) {
      EnterField(st_->curSec, n);
    } else if (Sec().grid) {
      // The field's checks have run already, hence false; otherwise its exit routine would be
      // called twice.
      RowMove(Sec().IndexOf(Sec().current) + 1, true, false);
    } else if (int g = FirstGrid(); g > 0) {
      EnterGrid(g, st_->sec[g].IndexOf(st_->sec[g].current));
    } else {
      EnterField(st_->curSec, FirstInput(st_->curSec));
    }
  }

  // Mirrors Forward, except that the header's first field leads to its last one and not into a
  // grid.
  void Backward() {
    int32_t r = LeaveChecks();
    if (!MayMove(r)) return;
    int p = st_->curField > 0 ? InputField(st_->curSec, st_->curField - 1, -1) : -1;
    if (p >= 0) {
      EnterField(st_->curSec, p);
    } else if (Sec().grid) {
      RowMove(Sec().IndexOf(Sec().current) - 1, false, false);
    } else {
      EnterField(st_->curSec, LastInput(st_->curSec));
    }
  }

  // Leaves the current grid row (row-leave routine) and goes to row `target`;
  // above the first row the cursor goes back to the header.
  void RowMove(int target, bool firstField, bool runExit) {
    if (runExit) {
      int32_t r = LeaveChecks();
      if (!MayMove(r)) return;
    }
    SectionRt& s = Sec();
    PkSection& hooks = form_->sections[st_->curSec];
    // Same rule as for fields: the row-leave routine starts from accepted and may clear it.
    hooks.accept = 1;
    int32_t r = hooks.rowLeave ? hooks.rowLeave(form_) : kPkGoOn;
    if (st_->ended) return;
    if (!hooks.accept || r == kPkStay || r == kPkFilled) {
      // The routine may have changed the current field before refusing, so the edit text is loaded
      // again.
      StartEdit();
      return;
    }
    if (r == kPkCursorPlaced) {
      GotoPending();
      return;
    }
    if (r == kPkGridReload) {
      RedrawGrid(&s);
    } else if (r != kPkGoOn && r != kPkStartOver && r != kPkAccepted) {
      Act(r);
      return;
    }
    if (target < 0) {
      ToHeader();
      return;
    }
    // The target is applied to the list as the row-leave routine left it. From the entry row of 3
    // rows the target is 4: if the routine attached the row, 4 is the new entry row; if not, it is
    // clamped to 3 and the cursor stays.
    s.SetCurrent(target);
    EnterRow(firstField);
  }

  void Escape() {
    form_->lastKey = kPkKeyEsc;
    PkSection& ps = form_->sections[st_->curSec];
    // The first of these that exists decides: the current grid's check, the form's leave routine,
    // the header's check. With none the form ends at once.
    PkRoutine check = Sec().grid && ps.leaveCheck ? ps.leaveCheck
                      : form_->leaveRoutine       ? form_->leaveRoutine
                                                  : form_->sections[0].leaveCheck;
    if (!check) {
      End();
      return;
    }
    int32_t r = check(form_);
    if (st_->ended) return;
    if (r == kPkGoOn || r == kPkEnd) {
      // Set again, since the check may have changed it, and lastKey is what Run returns.
      form_->lastKey = kPkKeyEsc;
      End();
    } else if (r == kPkCursorPlaced) {
      GotoPending();
    } else if (r != kPkStay && r != kPkFilled) {
      Act(r);
    }
  }

  // ---- Editing ----
  void Changed() {
    FieldRt* f = Field();
    FieldValue* v = Value();
    if (!f || !v) return;
    // A mask with all its places blank is stored as an empty text, so an untouched and an emptied
    // date read the same. A choice has been stored by EditKey already.
    if (f->pic.kind == Picture::kDate || f->pic.kind == Picture::kMask)
      v->text = AnySlot(f->pic, st_->edit) ? st_->edit : std::string();
    else if (f->pic.kind != Picture::kChoice)
      v->text = st_->edit;
    // A typed change ends the overlay, so the field shows its real value again.
    v->overlaid = false;

    form_->sections[st_->curSec].fieldChanged = 1;
    form_->sections[st_->curSec].sectionChanged = 1;
    if (f->entry->lookup) FillDrop();
  }

  // True means the key was used up; false hands it to the refuse routine or the beep.
  bool EditKey(int32_t key) {
    FieldRt* f = Field();
    FieldValue* v = Value();
    if (!f || !v || !f->Input()) return false;
    const Picture& p = f->pic;
    std::string& e = st_->edit;
    int& pos = st_->pos;
    if (p.kind == Picture::kChoice) {
      int n = static_cast<int>(f->choices.size());
      if (!n) return false;
      int c = v->choice < 1 ? 1 : v->choice;
      if (key == kPkKeySpace || key == kPkKeyRight || key == '+') {
        // Steps round the list: with 3 choices, 3 is followed by 1.
        c = c % n + 1;
      } else if (key == kPkKeyLeft || key == '-' || key == kPkKeyBackspace) {
        // The same backwards: with 3 choices, 1 gives (1 + 3 - 2) % 3 + 1 = 3.
        c = (c + n - 2) % n + 1;
      } else if (key > 32 && key < 256) {
        int found = 0;
        for (int k = 1; k <= n && !found; ++k) {
          // Begins after the current choice and comes to it last, so pressing a letter again goes
          // through all choices starting with it. With 4 choices and c = 2 the order is 3, 4, 1,
          // 2.
          int cand = (c - 1 + k) % n + 1;
          const std::string& name = f->choices[cand - 1];
          size_t b = name.find_first_not_of(' ');
          if (b != std::string::npos &&
              std::toupper(static_cast<unsigned char>(name[b])) == std::toupper(key))
            found = cand;
        }
        if (!found) return false;
        c = found;
      } else {
        return false;
      }
      // Landing on the same choice uses up the key but does not mark the field as changed.
      if (c != v->choice) {
        v->choice = c;
        Changed();
      }
      return true;
    }
    bool masked = p.kind == Picture::kDate || p.kind == Picture::kMask;
    auto slot = [&](int i) { return i >= 0 && i < static_cast<int>(p.mask.size()) && IsMaskSlot(p.mask[i]); };
    int len = static_cast<int>(e.size());
    switch (key) {
      case kPkKeyLeft:
        st_->fresh = false;
        // Skips separators on the way left. Where no place is left before the cursor, the next
        // lines bring it back to the first one; an unmasked text stops at 0.
        do --pos; while (masked && pos > 0 && !slot(pos));
        if (pos < 0 || (masked && !slot(pos))) pos = std::max(0, pos + 1);
        while (masked && pos < len && !slot(pos)) ++pos;
        return true;
      case kPkKeyRight:
        st_->fresh = false;
        // Unmasked, the cursor may stand behind the last character in order to append; in a mask
        // it stays on an existing place.
        if (pos < (masked ? len - 1 : len)) ++pos;
        while (masked && pos < len - 1 && !slot(pos)) ++pos;
        return true;
      case kPkKeyHome:
        st_->fresh = false;
        pos = 0;
        while (masked && pos < len && !slot(pos)) ++pos;
        return true;
      case kPkKeyEnd:
        st_->fresh = false;
        pos = masked ? len - 1 : len;
        return true;
      case kPkKeyIns:
        st_->insert = !st_->insert;
        return true;
      case kPkKeyBackspace:
        st_->fresh = false;
        if (masked) {
          int q = pos - 1;
          while (q >= 0 && !slot(q)) --q;
          if (q < 0) return true;
          // In a mask the place is blanked and nothing moves up, since the separators must keep
          // their columns.
          e[q] = ' ';
          pos = q;
        } else {
          if (pos == 0) return true;
          e.erase(pos - 1, 1);
          --pos;
        }
        Changed();
        return true;
      case kPkKeyDel:
        st_->fresh = false;
        if (masked) {
          if (slot(pos)) e[pos] = ' ';
        } else if (pos < len) {
          e.erase(pos, 1);
        }
        Changed();
        return true;
      default:
        break;
    }
    if (key < 32 || key > 255) return false;
    char c = static_cast<char>(key);
    if (p.upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (masked) {
      // Lets "1/" be typed for a short first group. In a mask like nn/nn the cursor goes from 0 to
      // the slash at 2 and on to 3; in the last group it stays.
      if (p.kind == Picture::kDate && c == '/') {  // jumps to the next group
        int q = pos;
        while (q < len && p.mask[q] != '/') ++q;
        while (q < len && !slot(q)) ++q;
        if (q < len) pos = q;
        st_->fresh = false;
        return true;
      }
      if (!slot(pos)) return false;
      if (p.mask[pos] == 'n' && !std::isdigit(static_cast<unsigned char>(c))) return false;
      // The first character typed into a just entered mask blanks the old value and starts at its
      // first place.
      if (st_->fresh) {
        e = MaskBlank(p);
        pos = 0;
        while (pos < len && !slot(pos)) ++pos;
        st_->fresh = false;
      }
      e[pos] = c;
      int q = pos + 1;
      while (q < len && !slot(q)) ++q;
      // After the last place the cursor stays, so further typing overwrites that place.
      if (q < len) pos = q;
      Changed();
      return true;
    }
    if (!PictureAccepts(p, c)) return false;
    // As with masks, the first typed character replaces the old text; any cursor key or deletion
    // before it keeps the text for editing.
    if (st_->fresh) {
      e.clear();
      pos = 0;
      st_->fresh = false;
    }
    // Inserting needs room and is refused at full width. Overwriting does not lengthen the text,
    // except at its end, where both ways append.
    if (st_->insert || pos >= static_cast<int>(e.size())) {
      if (static_cast<int>(e.size()) >= p.width) return false;
      e.insert(e.begin() + pos, c);
    } else {
      e[pos] = c;
    }
    ++pos;
    Changed();
    return true;
  }

  // ---- Type-ahead drop-down ----
  void CloseDrop() {
    // May be called with no list open: the items and the selection are cleared either way.
    if (st_->drop.id) PkWindowClose(&st_->drop);
    st_->dropItems.clear();
    st_->dropSel = -1;
  }

  void FillDrop() {
    FieldRt* f = Field();
    // The list is rebuilt on each change to the text, so the old window has to go first.
    CloseDrop();
    if (!f || !f->entry->lookup) return;
    AutoFill* a = f->entry->lookup;
    std::string typed = RTrim(st_->edit);
    if (typed.empty()) return;
    if (!a->FindOpen(typed.c_str())) return;
    AutoFill::Item item{};
    std::vector<std::string> rows;
    bool ok = a->FindFirst(item);
    // Eight rows at most. dropItems runs parallel to rows but holds just the first text, which is
    // what goes into the field.
    while (ok && rows.size() < 8) {
      std::string line = item.text1 ? item.text1 : "";
      if (item.text2) line += std::string("  ") + item.text2;
      rows.push_back(line);
      st_->dropItems.push_back(item.text1 ? item.text1 : "");
      ok = a->FindNext(item);
    }
    a->FindClose();
    if (rows.empty()) return;
    Win* w = WinOf(&form_->window);
    if (!w) return;
    size_t width = 10;
    for (auto& r : rows) width = std::max(width, r.size());
    // Leaves room for the frame on both sides; the minimum is 10 columns.
    width = std::min<size_t>(width, kPkScreenColumns - 2);
    int top = w->top + FieldRow() + 1;
    int left = std::min<int>(w->left + FieldCol(), kPkScreenColumns - static_cast<int>(width) - 2);
    // Below the field if it fits, else above. With 3 rows and the field on screen row 20 the
    // window would take 21 to 25; moved up it takes 15 to 19 and ends just over the field.
    if (top + static_cast<int>(rows.size()) + 1 >= kPkScreenRows) top = w->top + FieldRow() - static_cast<int>(rows.size()) - 2;
    std::memcpy(st_->drop.colors, w->colors, 5);
    PkWindowOpen(&st_->drop, top, left, top + static_cast<int>(rows.size()) + 1, left + static_cast<int>(width) + 1,
                 kPkFrameSingle, 0, 0, nullptr);
    for (size_t i = 0; i < rows.size(); ++i) PkWindowWrite(&st_->drop, static_cast<int>(i) + 1, 1, -1, rows[i].c_str());
    // Nothing is selected at first, so Enter keeps what was typed.
    st_->dropSel = -1;
  }

  void DropHighlight() {
    Win* d = WinOf(&st_->drop);
    if (!d) return;
    // Changes the colours alone, inside the frame; a selection of -1 leaves no row highlighted.
    for (int r = 1; r < d->rows - 1; ++r)
      for (int c = 1; c < d->cols - 1; ++c)
        d->At(r, c).attr = (r - 1 == st_->dropSel) ? d->colors[kPkColorCurrent] : d->colors[kPkColorText];
    MarkDirty();
  }

  // An open list sees the keys first. Keys that it does not use, ordinary typing among them, go on
  // to the field.
  bool DropKey(int32_t key) {
    if (!st_->drop.id || st_->dropItems.empty()) return false;
    int n = static_cast<int>(st_->dropItems.size());
    if (key == kPkKeyDown) {
      st_->dropSel = std::min(n - 1, st_->dropSel + 1);
      DropHighlight();
      return true;
    }
    if (key == kPkKeyUp) {
      // Up from the first row goes to -1, back to the typed text with no selection.
      st_->dropSel = std::max(-1, st_->dropSel - 1);
      DropHighlight();
      return true;
    }
    if (key == kPkKeyEsc) {
      CloseDrop();
      return true;
    }
    if (key == kPkKeyEnter && st_->dropSel >= 0) {
      // Copied first, because CloseDrop empties the list it comes from.
      std::string chosen = st_->dropItems[st_->dropSel];
      CloseDrop();
      if (FieldValue* v = Value()) {
        v->text = chosen;
        StartEdit();

        form_->sections[st_->curSec].fieldChanged = 1;
        form_->sections[st_->curSec].sectionChanged = 1;
      }
      return false;  // Enter then leaves the field as usual
    }
    return false;
  }

  int FieldRow() {
    FieldRt* f = Field();
    if (!f) return 0;
    SectionRt& s = Sec();
    if (!s.grid) return f->row;
    // Counts whole rows from the first visible one: with top 5, first 2, current row 4, two lines
    // per row and field row 1 it gives 5 + 2 * 2 + 1 = 10.
    return s.top + (s.IndexOf(s.current) - s.first) * s.lineRows + f->row;
  }
  int FieldCol() {
    FieldRt* f = Field();
    if (!f) return 0;
    return (Sec().grid ? Sec().left : 0) + f->col;
  }

  // ---- Keys ----
  void HandleKey(int32_t key) {
    // Keys are tried in a fixed order: open list, the form's key table, cursor movement, editing,
    // and at last the refuse routine or a beep. An entry in the key table thus overrides the
    // built-in meaning of its key.
    if (DropKey(key)) return;
    SectionRt& s = Sec();
    PkSection& ps = form_->sections[st_->curSec];
    ps.accept = 1;
    int k = PkKeyLookup(&form_->keys, key);
    if (k >= 0) {
      PkKeyEntry& e = form_->keys.entries[k];
      if (e.disabled) {
        PkBeep();
        return;
      }
      if (key == kPkKeyF5 && Field() && (Field()->entry->options & kPkOptNoLookup)) {
        PkBeep();
        return;
      }
      // Routines read what was typed as the field shows it once left.
      if (FieldRt* f = Field(); f && f->Input()) {
        FieldValue* v = Value();
        std::string out;
        if (PictureNormalise(f->pic, v->text, &out) && out != v->text) {
          v->text = out;
          StartEdit();
        }
      }
      if (!e.routine && key == kPkKeyF2) {
        // The chosen key is queued and comes back through Run as if it had been pressed.
        if (int32_t chosen = PkOptionsMenu(&form_->keys)) PkKeyQueue(chosen);
        return;
      }
      if (!e.routine && key == kPkKeyEsc) {
        Escape();
        return;
      }
      // Such a key needs the current field to pass its checks first; a refusal, or a result that
      // moves the cursor, drops the key.
      if (e.flags[1]) {
        int32_t r = LeaveChecks();
        if (st_->ended) return;
        if (r != kPkGoOn && r != kPkAccepted) {
          if (r != kPkStay && r != kPkFilled) Act(r);
          return;
        }
      }
      // Here the current row must be left in good order as well, so its row-leave routine runs
      // before the key's own.
      if (e.flags[2] && s.grid) {
        ps.accept = 1;
        int32_t r = ps.rowLeave ? ps.rowLeave(form_) : kPkGoOn;
        if (st_->ended) return;
        if (!ps.accept || (r != kPkGoOn && r != kPkStartOver && r != kPkAccepted)) {
          // A result that acts takes the place of the key's routine; a refusal does nothing more.
          if (r != kPkStay && r != kPkFilled && ps.accept) Act(r);
          return;
        }
      }
      form_->lastKey = key;
      if (!e.routine) {
        // A listed key without a routine ends the form, and the caller learns from Run's result
        // which key it was.
        End();
        return;
      }
      int32_t r = e.routine(form_);
      if (st_->ended) return;
      // By setting lastKey to Esc a routine can ask to leave; the leave check still applies, and
      // the routine's result is ignored.
      if (form_->lastKey == kPkKeyEsc) {
        Escape();
        return;
      }
      ApplyKeyResult(r);
      return;
    }
    switch (key) {
      case kPkKeyEsc: Escape(); return;
      case kPkKeyEnter:
      case kPkKeyTab: Forward(true); return;
      case kPkKeyShiftTab: Backward(); return;
      case kPkKeyDown:
        // In a grid, down moves by rows and the target may be one past the end, which RowMove
        // clamps. In the header it acts like Enter.
        if (s.grid) RowMove(s.IndexOf(s.current) + 1, true, true);
        else Forward(true);
        return;
      case kPkKeyUp:
        if (s.grid) RowMove(s.IndexOf(s.current) - 1, true, true);
        else Backward();
        return;
      case kPkKeyPgDn:
        if (s.grid) {
          // Paging stops at the entry row, whose index is count.
          RowMove(std::min(s.count, s.IndexOf(s.current) + s.Visible()), true, true);
          return;
        }
        break;
      case kPkKeyPgUp:
        if (s.grid) {
          RowMove(std::max(0, s.IndexOf(s.current) - s.Visible()), true, true);
          return;
        }
        break;
      case kPkKeyCtrlHome:
        if (s.grid) RowMove(0, true, true);
        else if (int32_t r = LeaveChecks(); MayMove(r)) EnterField(st_->curSec, FirstInput(st_->curSec));
        return;
      case kPkKeyCtrlEnd:
        if (s.grid) RowMove(s.count, true, true);
        else if (int32_t r = LeaveChecks(); MayMove(r)) EnterField(st_->curSec, LastInput(st_->curSec));
        return;
      default:
        break;
    }
    if (EditKey(key)) return;
    // The section's refuse routine goes before the form's. It can still act on the key; kPkStay
    // means that it had no use for it, hence the beep.
    PkRoutine refuse = ps.refuse ? ps.refuse : form_->refuseRoutine;
    if (refuse) {
      int32_t r = refuse(form_);
      if (r != kPkStay) ApplyKeyResult(r);
      else PkBeep();
      return;
    }
    PkBeep();
  }

  void ApplyKeyResult(int32_t r) {
    if (st_->ended) return;
    switch (r) {
      case kPkGoOn:
      case kPkStay:
      case kPkFilled:
        // The key's routine may have changed the current field, so its edit text is loaded again.
        StartEdit();
        return;
      case kPkAccepted:
        StartEdit();
        // The routine has vouched for the field, so the cursor moves on without the exit checks.
        Forward(false);
        return;
      default:
        Act(r);
    }
  }

  int32_t Run(int flag) {
    st_->running = true;
    st_->ended = false;
    // Pushed here and popped at the end, so the stack stays in order when a routine runs a further
    // form.
    Running().push_back(st_);
    // Bit 1 of the flag leaves out the start routine. With a pending cursor the first input field
    // is entered before the jump, so its entry routine runs too.
    if (flag & 1) {
      EnterField(0, st_->pending ? -1 : st_->firstField);
      if (st_->pending) GotoPending();
    } else {
      StartOver();
    }
    while (!st_->ended) {
      // Everything is painted before each wait, so routines only change values and need not draw.
      PkKeyBarShow(&form_->keys);
      PaintForm(st_);
      PkScreenFlush();
      int32_t key = PkKeyRead();
      // No key can be had any more: the form ends as if by Esc, but without asking the leave
      // check, which could otherwise keep the loop going for ever.
      if (key == kPkKeyNone) {
        form_->lastKey = kPkKeyEsc;
        End();
        break;
      }
      form_->lastKey = key;
      HandleKey(key);
    }
    CloseDrop();
    st_->running = false;
    Running().pop_back();
    // Painted once more after running is cleared, so that no field stays highlighted as current.
    PaintForm(st_);
    return form_->lastKey;
  }

 private:
  PkFormState* st_;
  TagForm* form_;
};

}  // namespace

// ---- Painting ---------------------------------------------------------------------

namespace pk {

void PaintForm(PkFormState* st) {
  TagForm* form = st->form;
  Win* w = WinOf(&form->window);
  // A form without an open window has nothing to paint on.
  if (!w) return;
  const uint8_t* col = w->colors;
  bool cursorSet = false;
  for (int si = 0; si < kPkSections; ++si) {
    SectionRt& s = st->sec[si];
    if (!s.defined) continue;
    auto paintRow = [&](PkGridRow* row, int baseRow, int baseCol, bool currentRow) {
      std::vector<FieldValue> empty;
      std::vector<FieldValue>* vals = &s.values;
      if (s.grid) {
        if (row) {
          row->values.resize(s.fields.size());
          vals = &row->values;
        } else {
          empty.resize(s.fields.size());
          vals = &empty;
        }
      } else {
        s.values.resize(s.fields.size());
      }
      // The first pass blanks the hidden fields and the second writes the others, so a visible
      // field sharing a place with a hidden one is not wiped.
      for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < s.fields.size(); ++i) {
          FieldRt& f = s.fields[i];
          if ((pass == 0) != f.Hidden()) continue;
          int r = baseRow + f.row, c = baseCol + f.col;
          if (f.Hidden()) {
            WinText(w, r, c, col[kPkColorText], "", f.pic.width);
            continue;
          }
          bool isCur = st->running && currentRow && st->curSec == si && st->curField == static_cast<int>(i);
          // Fields that take no input look like plain text. In a grid only the current row has the
          // input colour, and the field under the cursor has its own.
          uint8_t attr = !f.Input() ? col[kPkColorText]
                         : isCur    ? col[kPkColorCurrent]
                         : (s.grid && !currentRow) ? col[kPkColorText]
                                                   : col[kPkColorField];
          std::string text;
          if (isCur && f.pic.kind != Picture::kChoice) {
            const FieldValue& v = (*vals)[i];
            // Once editing has begun the edit text shows, left-aligned; before that the overlay or
            // the stored value does.
            text = !st->fresh ? st->edit : v.overlaid ? v.overlay : Shown(f, v);
            text.resize(f.pic.width, ' ');
            int cur = st->pos;
            if (st->fresh && f.pic.kind == Picture::kNumber) {
              // A number shows right-aligned until the first key; the cursor
              // waits at its first digit.
              size_t b = text.find_first_not_of(' ');
              cur = b == std::string::npos ? 0 : static_cast<int>(b);
            }
            // The edit position may lie one behind the last character; it is held to the field's
            // last column.
            PkCursorSet(w->top + r, w->left + c + std::min(cur, std::max(0, f.pic.width - 1)), true);
            cursorSet = true;
          } else {
            const FieldValue& v = (*vals)[i];
            text = v.overlaid ? v.overlay : Shown(f, v);
            if (isCur) {
              PkCursorSet(w->top + r, w->left + c, true);
              cursorSet = true;
            }
          }
          // Blanks stay blank, so the length of a hidden entry can still be seen.
          if (f.pic.secret)
            for (char& ch : text)
              if (ch != ' ') ch = '*';
          WinText(w, r, c, attr, text, f.pic.width);
        }
      }
    };
    if (!s.grid) {
      paintRow(nullptr, 0, 0, true);
      continue;
    }
    // A width of 0 means up to the right edge of the window, less one column for a frame.
    int width = s.width > 0 ? s.width : w->cols - s.left - (w->frame ? 1 : 0);
    // The whole area is cleared first, so rows that were removed or scrolled away leave nothing
    // behind.
    WinFill(w, s.top, s.left, s.height, width, ' ', col[kPkColorText]);
    int vis = s.Visible();
    for (int i = 0; i < vis; ++i) {
      PkGridRow* row = s.RowAt(s.first + i);
      if (!row) break;
      paintRow(row, s.top + i * s.lineRows, s.left, row == s.current);
    }
  }
  // With no field to stand on, the cursor is hidden but keeps its place.
  if (st->running && !cursorSet) {
    int r, c;
    PkCursor(&r, &c, nullptr);
    PkCursorSet(r, c, false);
  }
}

void FormForget(PkFormState* st) {
  for (auto it = Tables().begin(); it != Tables().end();) {
    // erase gives the next iterator; the erased one must not be advanced.
    if (it->second.first == st) it = Tables().erase(it);
    else ++it;
  }
}

}  // namespace pk

// ---- Sessions and templates ---------------------------------------------------------

int PkSessionStart(TagForm* form) {
  if (!form) return -1;
  if (form->rt) PkSessionEnd(form);
  form->rt = new PkFormState();
  form->rt->form = form;
  for (int i = 0; i < kPkSections; ++i) form->rt->sec[i].slot = i;
  return 0;
}

// Frees the session in order: the window lets go of it, the rows and the table entries go, then
// the state itself. The window is closed only if the session opened it.
void PkSessionEnd(TagForm* form) {
  if (!form || !form->rt) return;
  PkFormState* st = form->rt;
  if (st->running) return;  // a routine of the running loop cannot end its own session
  if (Win* w = WinOf(&form->window); w && w->form == st) w->form = nullptr;
  if (st->ownWindow) PkWindowClose(&form->window);
  for (auto& s : st->sec) s.Clear();
  FormForget(st);
  delete st;
  form->rt = nullptr;
}

// Loads the header table, starting a session if there is none. Unlike its neighbours it returns 1
// for success and 0 for failure.
int PkTemplateLoad(TagForm* form, FieldTableEntry* table, int firstField) {
  if (!form || !table) return 0;
  if (!form->rt) PkSessionStart(form);
  PkFormState* st = form->rt;
  SectionRt& s = st->sec[0];
  // The former table is taken out first, or lookups through it would land on the new fields.
  if (s.table) Tables().erase(s.table);
  LoadFields(s, table);
  if (s.fields.empty()) return 0;
  Tables()[table] = {st, 0};
  form->sections[0].fields = table;
  form->fields = table;
  form->mode = 1;
  st->firstField = -1;
  for (size_t i = 0; i < s.fields.size(); ++i)
    if (s.fields[i].entry->number == firstField) st->firstField = static_cast<int>(i);
  // An unknown number falls back to the first field that takes input, and without one to field 0.
  if (st->firstField < 0) {
    st->firstField = 0;
    for (size_t i = 0; i < s.fields.size(); ++i)
      if (s.fields[i].Input()) {
        st->firstField = static_cast<int>(i);
        break;
      }
  }
  return 1;
}

// Makes a section from 1 up a grid; slot 0 is kept for the header and is refused. Defining a slot
// again throws its rows away.
int PkGridDefine(TagForm* form, int slot, FieldTableEntry* table, int top, int left, int height, int width,
                 int lineRows) {
  if (!form || !table || slot < 1 || slot >= kPkSections) return -1;
  if (!form->rt) PkSessionStart(form);
  SectionRt& s = form->rt->sec[slot];
  if (s.table) Tables().erase(s.table);
  // Must come before the new fields: the values of existing rows are laid out for the old ones.
  s.Clear();
  LoadFields(s, table);
  s.grid = true;
  s.top = top;
  s.left = left;
  s.height = std::max(1, height);
  s.width = width;
  s.lineRows = std::max(1, lineRows);
  Tables()[table] = {form->rt, slot};
  form->sections[slot].fields = table;
  form->sections[slot].top = static_cast<int16_t>(top);
  form->sections[slot].left = static_cast<int16_t>(left);
  form->sections[slot].height = static_cast<int16_t>(height);
  form->sections[slot].width = static_cast<int16_t>(width);
  form->sections[slot].lineRows = static_cast<int16_t>(lineRows);
  return 0;
}

int32_t PkFormRun(TagForm* form, int flag) {
  if (!form || !form->rt || !form->rt->sec[0].defined) {
    PkLastErrorSet("the form has no field table");
    return -1;
  }
  PkFormState* st = form->rt;
  // A form that is already in its loop cannot be run a second time from one of its own routines.
  if (st->running) return -1;
  Win* w = WinOf(&form->window);
  if (!w) {
    if (PkWindowOpen(&form->window, 0, 0, kPkScreenRows - 2, kPkScreenColumns - 1, kPkFrameNone, 0, 0, nullptr))
      return -1;
    // Remembered so that PkSessionEnd closes this window but leaves one opened by the caller
    // alone.
    st->ownWindow = true;
    w = WinOf(&form->window);
  }
  if (w->layout != form->window.resource && form->window.resource[0]) {
    if (PkWindowPrepare(&form->window) != 0) {
      std::string err = PkLastError();
      PkMessageBox({err}, nullptr, 0, kPkBoxPlain, " Error ");
      return -1;
    }
  }
  // Fields the table leaves to the layout take their places from it.
  if (form->window.resource[0]) {
    PkLayout layout;
    if (LayoutFind(form->window.resource, &layout)) {
      for (FieldRt& f : st->sec[0].fields) {
        // Row and column both 0 mean that the table names no place. This covers the header fields;
        // grid fields keep the places from their table.
        if (f.entry->row || f.entry->column) continue;
        for (const PkLayoutField& lf : layout.fields)
          if (lf.number == f.entry->number) {
            f.row = lf.row;
            f.col = lf.col;
          }
      }
    }
  }
  w->form = st;
  Loop loop(st);
  return loop.Run(flag);
}

bool PkExitKeyTest(int32_t lastKey) { return lastKey == kPkKeyEsc; }

TagForm* PkFormCurrent() { return Running().empty() ? nullptr : Running().back()->form; }

// ---- Fields ---------------------------------------------------------------------------

static void EditingChanged(PkFormState* st, SectionRt* sec, int idx) {
  // When a program changes the field being edited, the edit text must follow, or the old text
  // would show and be stored at the next key. During a redraw the change belongs to another row,
  // so nothing is done.
  if (st->running && &st->sec[st->curSec] == sec && st->curField == idx && !sec->ctx) {
    Loop loop(st);
    loop.StartEdit();
  }
}

// Cuts the text to size - 1 characters. For an unknown field out becomes an empty text and the
// result is -1.
int PkFieldGet(const FieldTableEntry* table, int number, char* out, int size) {
  if (!out || size <= 0) return -1;
  std::string t = PkFieldText(table, number);
  std::snprintf(out, size, "%s", t.c_str());
  PkFormState* st;
  SectionRt* sec;
  int idx;
  return Find(table, number, &st, &sec, &idx) ? 0 : -1;
}

std::string PkFieldText(const FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return {};
  // In a grid this reads the row being redrawn, or else the row under the cursor.
  return ValueText(sec->fields[idx], sec->Values()[idx]);
}

int PkFieldSet(FieldTableEntry* table, int number, const char* text) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  FieldRt& f = sec->fields[idx];
  FieldValue& v = sec->Values()[idx];
  std::string t = text ? text : "";
  if (f.pic.kind == Picture::kChoice) {
    std::string want = Trim(t);
    // A text that matches no choice leaves the field without one. Blanks around the names do not
    // matter, and of equal names the last wins.
    v.choice = 0;
    for (size_t i = 0; i < f.choices.size(); ++i)
      if (Trim(f.choices[i]) == want) v.choice = static_cast<int>(i) + 1;
  } else {
    if (static_cast<int>(t.size()) > f.pic.width) t.resize(f.pic.width);
    // A mask with nothing filled in is stored as empty, the same rule as for typing.
    if ((f.pic.kind == Picture::kDate || f.pic.kind == Picture::kMask) && !AnySlot(f.pic, t)) t.clear();
    v.text = t;
  }
  v.overlaid = false;
  EditingChanged(st, sec, idx);
  MarkDirty();
  return 0;
}

// Shows a text over the field without touching its value; null takes it away. PkFieldSet and
// typing end it as well.
int PkFieldOverlay(FieldTableEntry* table, int number, const char* text) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  FieldValue& v = sec->Values()[idx];
  v.overlaid = text != nullptr;
  v.overlay = text ? text : "";
  if (static_cast<int>(v.overlay.size()) > sec->fields[idx].pic.width) v.overlay.resize(sec->fields[idx].pic.width);
  MarkDirty();
  return 0;
}

// An empty or unknown field counts as 0, so a missing value cannot be told from a zero.
double PkFieldNumber(const FieldTableEntry* table, int number) {
  std::string t = PkFieldText(table, number);
  return t.empty() ? 0.0 : std::strtod(t.c_str(), nullptr);
}

int PkFieldSetNumber(FieldTableEntry* table, int number, double value) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  // A copy of the picture, so a field of another kind can take a number with two decimals without
  // its own picture changing.
  Picture p = sec->fields[idx].pic;
  if (p.kind != Picture::kNumber) {
    p.kind = Picture::kNumber;
    p.decimals = 2;
  }
  return PkFieldSet(table, number, FormatNumber(p, value).c_str());
}

int32_t PkFieldDate(const FieldTableEntry* table, int number) {
  std::string t = PkFieldText(table, number);
  return t.empty() ? 0 : PkDateFromText(t.c_str());
}

int PkFieldSetDate(FieldTableEntry* table, int number, int32_t ymd) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  char buf[16] = {};
  // A date of 0 leaves the buffer empty and so clears the field.
  if (ymd) PkDateText(ymd, buf, sec->fields[idx].pic.longYear);
  return PkFieldSet(table, number, buf);
}

int PkFieldQuantity(const FieldTableEntry* table, int number, int factor, double* units) {
  std::string t = PkFieldText(table, number);
  return PkQtyParse(t.c_str(), factor, units);
}

int PkFieldSetQuantity(FieldTableEntry* table, int number, double units, int factor) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  char buf[64];
  PkQtyFormat(units, factor, sec->fields[idx].entry->format, buf, sizeof buf);
  return PkFieldSet(table, number, buf);
}

// Gives 0 for no choice, for a field that is no choice field and for an unknown one.
int PkChoiceGet(const FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx) || sec->fields[idx].pic.kind != Picture::kChoice) return 0;
  return sec->Values()[idx].choice;
}

int PkChoiceSet(FieldTableEntry* table, int number, int choice) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx) || sec->fields[idx].pic.kind != Picture::kChoice) return -1;
  // Stricter than PkFieldSet: a number outside the list is refused and the old choice stays.
  if (choice < 1 || choice > static_cast<int>(sec->fields[idx].choices.size())) return -1;
  sec->Values()[idx].choice = choice;
  MarkDirty();
  return 0;
}

int PkFieldState(FieldTableEntry* table, int number, int state) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  // Any value but 0 protects the field; it stays visible and the cursor passes over it.
  sec->fields[idx].state = state ? kPkStateProtected : kPkStateOpen;
  MarkDirty();
  return 0;
}

int PkFieldMode(FieldTableEntry* table, int number, int mode) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx) || mode < 0 || mode > 2) return -1;
  sec->fields[idx].mode = static_cast<uint8_t>(mode);
  MarkDirty();
  return 0;
}

int PkFieldShow(FieldTableEntry* table, int number, bool shown) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  FieldRt& f = sec->fields[idx];
  if (!shown) f.mode = kPkModeHidden;
  else if (f.mode == kPkModeHidden) f.mode = f.entry->mode == kPkModeHidden ? kPkModeInput : f.entry->mode;
  MarkDirty();
  return 0;
}

int PkFieldFormatSet(FieldTableEntry* table, int number, const char* picture) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx) || !picture) return -1;
  FieldRt& f = sec->fields[idx];
  // The stored value and the split choice list are kept; only the picture changes, so the value
  // shows in the new format.
  f.pic = PictureParse(picture, IsChoiceList(f.entry->choices));
  EditingChanged(st, sec, idx);
  MarkDirty();
  return 0;
}

// Records the move without making it: a running form goes there when the routine returns
// kPkCursorPlaced. Before the run a header field also becomes the first field.
int PkFieldCursor(FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  if (!Find(table, number, &st, &sec, &idx)) return -1;
  st->pending = true;
  st->pendSec = sec->slot;
  st->pendField = idx;
  if (!st->running && sec->slot == 0) st->firstField = idx;
  return 0;
}

int PkFieldRedisplay(FieldTableEntry* table, int number) {
  PkFormState* st;
  SectionRt* sec;
  int idx;
  // Number 0 stands for the whole form and is accepted without a lookup.
  if (number != 0 && !Find(table, number, &st, &sec, &idx)) return -1;
  MarkDirty();
  return 0;
}

// Gives the number from the table, or 0 while no field is current; 0 cannot be a field's number,
// since it ends the table.
int PkFieldCurrent(const TagForm* form) {
  if (!form || !form->rt) return 0;
  const PkFormState* st = form->rt;
  const SectionRt& s = st->sec[st->curSec];
  if (st->curField < 0 || st->curField >= static_cast<int>(s.fields.size())) return 0;
  return s.fields[st->curField].entry->number;
}

int PkSectionOf(const TagForm* form, const FieldTableEntry* table) {
  auto it = Tables().find(table);
  // A table registered for another form gives -1 as well.
  if (it == Tables().end() || !form || it->second.first != form->rt) return -1;
  return it->second.second;
}

// ---- Grids -----------------------------------------------------------------------------

static SectionRt* GridOf(const FieldTableEntry* grid) {
  auto it = Tables().find(grid);
  if (it == Tables().end()) return nullptr;
  SectionRt* s = &it->second.first->sec[it->second.second];
  // The header's table is known too, but it is no grid, so grid calls on it fail.
  return s->grid ? s : nullptr;
}

// The row belongs to the caller until PkGridRowAttach accepts it. Null when there is no memory.
PkGridRow* PkGridRowCreate(uint32_t position) {
  PkGridRow* r = new (std::nothrow) PkGridRow();
  if (!r) return nullptr;
  r->position = position;
  r->stored = true;
  return r;
}

static void LinkBefore(SectionRt* s, PkGridRow* row, PkGridRow* before) {
  // Null and the entry row both mean the end, because the entry row is not in the list.
  if (!before || before == &s->entry) {  // at the end
    row->prev = s->tail;
    row->next = nullptr;
    if (s->tail) s->tail->next = row;
    else s->head = row;
    s->tail = row;
  } else {
    row->next = before;
    row->prev = before->prev;
    if (before->prev) before->prev->next = row;
    else s->head = row;
    before->prev = row;
  }
  ++s->count;
}

// Takes over the row on success and then selects and scrolls anew. kPkAttachBefore makes the new
// row current, while kPkAttachEnd leaves the cursor on the row where it was.
int PkGridRowAttach(FieldTableEntry* grid, PkGridRow* row, int where) {
  SectionRt* s = GridOf(grid);
  if (!s || !row) return -1;
  row->values.resize(s->fields.size());
  switch (where) {
    case kPkAttachHere:
      if (s->current == &s->entry) {
        // What was typed in the entry row becomes the new row, and the entry row is blank again
        // for the next one.
        row->values = s->entry.values;
        row->values.resize(s->fields.size());
        s->entry.values.assign(s->fields.size(), FieldValue{});
        s->entry.position = 0;
        LinkBefore(s, row, nullptr);
        s->current = row;
      } else {
        // The cursor is on an existing row, which just takes over the position. The row passed in
        // is deleted, so the caller must not use it afterwards.
        s->current->position = row->position;
        s->current->stored = true;
        delete row;
      }
      break;
    case kPkAttachBefore:
      LinkBefore(s, row, s->current);
      s->current = row;
      break;
    case kPkAttachEnd:
      LinkBefore(s, row, nullptr);
      break;
    default:
      return -1;
  }
  s->SetCurrent(s->IndexOf(s->current));
  MarkDirty();
  return 0;
}

// The row after it becomes current, or the entry row if it was the last. The entry row itself
// cannot be removed.
int PkGridRowRemove(FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  if (!s || s->current == &s->entry) return -1;
  PkGridRow* r = s->current;
  // Worked out before the delete, since r is gone afterwards.
  PkGridRow* next = r->next ? r->next : &s->entry;
  if (r->prev) r->prev->next = r->next;
  else s->head = r->next;
  if (r->next) r->next->prev = r->prev;
  else s->tail = r->prev;
  --s->count;
  delete r;
  s->current = next;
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
  // The entry row does not count as stored, so a routine can tell a new line from an existing one.
  return s && s->Row() != &s->entry && s->Row()->stored;
}

uint32_t PkGridRowPosition(const FieldTableEntry* grid) {
  SectionRt* s = GridOf(grid);
  // 0 stands for the entry row and for an unknown grid.
  return s && s->Row() != &s->entry ? s->Row()->position : 0;
}

int PkGridRowSetPosition(FieldTableEntry* grid, uint32_t position) {
  SectionRt* s = GridOf(grid);
  if (!s || s->Row() == &s->entry) return -1;
  s->Row()->position = position;
  return 0;
}

// While rows are being redrawn this is the index of the row on display; the entry row gives the
// row count.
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

// The row becomes current at once, while the field waits as a pending move. An index equal to the
// row count means the entry row, and an unknown field number means the first field.
int PkGridCursorMove(FieldTableEntry* grid, int index, int field) {
  auto it = Tables().find(grid);
  SectionRt* s = GridOf(grid);
  if (!s) return -1;
  PkFormState* st = it->second.first;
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
  auto it = Tables().find(grid);
  SectionRt* s = GridOf(grid);
  if (!s) return -1;
  // Runs the row-show routine for the visible rows directly and passes over the form's redraw
  // routine, so that routine can call this without calling itself again.
  Loop loop(it->second.first);
  loop.DrawRows(s);
  MarkDirty();
  return 0;
}
