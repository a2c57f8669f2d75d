// The input loop of a form, which obeys the routine results of panelkit.h,
// and the sessions that run it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "form_state.h"
#include "panelkit/autofill.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

using namespace pk;

namespace {

// How long a number or a date may be typed past its width: what is typed
// stays to be refused with its reason, never cut.
constexpr int kTypedPastMost = 40;

// Whether the mask group starting at pos is still blank.
bool GroupBlank(const Picture& p, const std::string& e, int pos) {
  // Looks no further than the run of slots that begins at pos, and a position past the end of e
  // counts as blank. In a mask with slashes at 2 and 5, pos 3 looks at 3 and 4 and stops at the
  // second slash.
  for (size_t i = pos; i < p.mask.size() && IsMaskSlot(p.mask[i]); ++i)
    if (i < e.size() && e[i] != ' ') return false;
  return true;
}

// The stack of forms now running, the innermost last. Run pushes its state on the way in and pops
// it on the way out, so a form started by another form's routine sits above it until it ends.
std::vector<PkFormState*>& Running() {
  static std::vector<PkFormState*> r;
  return r;
}

// Holds nothing of its own but the two pointers: cursor, edit text and drop-down all live in
// PkFormState. That is why a second, short-lived Loop may be made on a state whose loop is already
// running, as LoopDropsSettle does.
class Loop {
 public:
  explicit Loop(PkFormState* st) : st_(st), form_(st->form) {}

  SectionRt& Sec() { return st_->sec[st_->curSec]; }
  // Null while curField is -1, as it is during a row's enter or show routine, and in a section
  // without fields. Callers have to test it.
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

  // The scan includes `from` itself. A start outside the fields, on either side, gives -1 at once,
  // so Forward can pass curField + 1 from the last field without a check.
  int InputField(int sec, int from, int dir) {
    SectionRt& s = st_->sec[sec];
    for (int i = from; i >= 0 && i < static_cast<int>(s.fields.size()); i += dir)
      if (s.fields[i].Input()) return i;
    return -1;
  }
  int FirstInput(int sec) { return InputField(sec, 0, 1); }
  int LastInput(int sec) { return InputField(sec, static_cast<int>(st_->sec[sec].fields.size()) - 1, -1); }
  // Section 0 is the header and is skipped; -1 means the form has no grid.
  int FirstGrid() {
    for (int i = 1; i < kPkSections; ++i)
      if (st_->sec[i].defined && st_->sec[i].grid) return i;
    return -1;
  }
  // The grid a result is meant for: the one the cursor is in, or the first one when the cursor is
  // in the header. Null when there is none.
  SectionRt* GridForAction() {
    if (Sec().grid) return &Sec();
    int g = FirstGrid();
    return g > 0 ? &st_->sec[g] : nullptr;
  }

  // Sets a flag and unwinds nothing. Run stops when the key handler has returned, so code that
  // goes on after calling a routine has to look at `ended` before it moves the cursor.
  void End() {
    st_->ended = true;
    CloseDrop();
  }

  // Copies the cursor's section into the TagForm that routines are handed. It must follow a change
  // of curSec and come before the next routine is called, or that routine would see the section
  // just left.
  void SyncForm() {
    form_->fields = Sec().table;
    form_->mode = Sec().grid ? 2 : 1;
    form_->currentSlot = st_->curSec;
    form_->currentGrid = Sec().grid ? st_->curSec : 0;
  }

  // Loads the edit text anew from the field's value. `fresh` makes the next typed character
  // replace the whole text, while an editing key such as Left or Backspace clears it first and so
  // keeps what is there.
  void StartEdit() {
    FieldRt* f = Field();
    FieldValue* v = Value();
    st_->fresh = true;
    st_->pos = 0;
    if (!f || !v) return;
    switch (f->pic.kind) {
      case Picture::kDate:
      case Picture::kMask: {
        // An empty value is edited as the blank mask, so the separators stand in place; Changed
        // turns a mask with no slot filled back into an empty value.
        std::string t = v->text.empty() ? MaskBlank(f->pic) : v->text;
        if (t.size() < f->pic.mask.size()) t.resize(f->pic.mask.size(), ' ');  // a date typed past its year stays whole
        st_->edit = t;
        st_->pos = 0;
        while (st_->pos < static_cast<int>(t.size()) && !IsMaskSlot(f->pic.mask[st_->pos])) ++st_->pos;
        break;
      }
      case Picture::kNumber:
        st_->edit = Trim(v->text);
        break;
      default:
        // Blanks in front belong to a text and are kept; a number loses them on both sides.
        st_->edit = RTrim(v->text);
        break;
    }
  }

  // Puts the cursor on a field and runs its entry routine.
  void EnterField(int sec, int idx) {
    // Every arrival on a field passes through here. Position, SyncForm and StartEdit come before
    // the entry routine, which may move the cursor again by its result and so come back into this
    // method.
    if (st_->ended) return;
    // A negative index asks for the section's first input field. When the section has none, index
    // 0 is used, and Field() is still null if it has no fields at all.
    if (idx < 0) idx = FirstInput(sec);
    if (idx < 0) idx = 0;
    st_->curSec = sec;
    st_->curField = idx;
    SyncForm();
    StartEdit();

    // Cleared on each arrival, so that an exit routine can tell whether this visit changed the
    // field. sectionChanged is left alone here; EnterRow and StartOver clear it.
    form_->sections[sec].fieldChanged = 0;
    CloseDrop();
    FieldRt* f = Field();
    if (!f || !f->entry->entryRoutine) return;
    // Each nested move adds one to depth. The 65th field is still entered, but its entry routine
    // is not run, which breaks a ring of routines that send the cursor to each other.
    if (++st_->depth > 64) {  // routines that keep moving the cursor
      --st_->depth;
      return;
    }
    int32_t r = f->entry->entryRoutine(form_);
    AfterRoutine(r, false);
    --st_->depth;
  }

  // Carries out the cursor placement a routine asked for. The request is cleared before
  // EnterField, because the entry routine there may place the cursor again and that new request
  // must survive.
  void GotoPending() {
    if (!st_->pending) return;
    st_->pending = false;
    int s = st_->pendSec, i = st_->pendField;
    // A jump from a grid to a chosen header field makes the remembered return field void. With -1,
    // ToHeader falls back to the last input field until EnterGrid remembers a new one.
    if (s != st_->curSec && s == 0) st_->headerReturn = -1;
    EnterField(s, i);
  }

  // Puts the cursor's section back to the header and clears the change flags before the start
  // routine runs. No field value is emptied by this method itself.
  void StartOver() {
    if (st_->ended) return;
    st_->curSec = 0;
    SyncForm();
    for (auto& sec : form_->sections) {
      sec.fieldChanged = 0;
      sec.sectionChanged = 0;
    }
    // A placement left from before is dropped, so the one obeyed below can come from the start
    // routine alone.
    st_->pending = false;
    if (form_->startRoutine) {
      int32_t r = form_->startRoutine(form_);
      // Of the start routine's results only the end is obeyed; a cursor placement is recognised by
      // `pending`, whatever was returned.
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

  // Runs the routine of the grid row that is already current, then places the cursor. firstField
  // is true when coming from above and false when stepping backward, which lands on the row's last
  // input field.
  void EnterRow(bool firstField) {
    if (st_->ended) return;
    form_->sections[st_->curSec].sectionChanged = 0;
    st_->pending = false;
    PkSection& hooks = form_->sections[st_->curSec];
    int32_t r = 0;
    // No field is under the cursor while the row's routine runs, so Field() and Value() give null
    // until EnterField sets one.
    st_->curField = -1;
    SyncForm();
    // rowShow stands in for rowEnter when the section has none; the two are not both called.
    if (hooks.rowEnter)
      r = hooks.rowEnter(form_);
    else if (hooks.rowShow)
      r = hooks.rowShow(form_);
    if (st_->ended) return;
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

  void EnterGrid(int slot, int index) {
    // FirstGrid's -1 may be passed straight in: a form without a grid then simply stays where it
    // is.
    if (slot <= 0) return;
    // Remembered only when coming from the header, so a move from one grid to another does not
    // overwrite the field to return to.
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

  // The form's own redraw routine takes precedence and replaces the row-by-row drawing altogether.
  void RedrawGrid(SectionRt* g) {
    if (!g) return;
    if (form_->redrawRoutine) {
      form_->redrawRoutine(form_);
      return;
    }
    DrawRows(g);
  }

  // Calls the show routine once for each visible row, from the first one in view, and stops at the
  // first row that does not exist. With first 5 and 10 visible rows it asks for rows 5 to 14.
  void DrawRows(SectionRt* g) {
    PkRoutine show = form_->sections[g->slot].rowShow;
    if (!show) return;
    int vis = g->Visible();
    for (int i = 0; i < vis; ++i) {
      PkGridRow* r = g->RowAt(g->first + i);
      if (!r) break;
      g->ctx = r;
      show(form_);
    }
    // ctx names the row being drawn during each call. Left set, it would go on pointing at the
    // last row drawn.
    g->ctx = nullptr;
  }

  // Results that act the same whoever returned them.
  void Act(int32_t r) {
    if (st_->ended) return;
    // This result is a bit that can be joined to another one. The grid is cleared first, then the
    // bit is taken off and the rest is obeyed as a result of its own.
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
        // Nothing happens when the cursor is already in a grid. From the header it goes back to
        // the row that was current, not to the top.
        if (int g = FirstGrid(); g > 0 && !Sec().grid) EnterGrid(g, st_->sec[g].IndexOf(st_->sec[g].current));
        break;
      case kPkToHeader:
        if (Sec().grid) ToHeader();
        break;
      case kPkRestartFromGrid:
        StartOver();
        // The start routine may have ended the form, and then no grid may be entered.
        if (!st_->ended) EnterGrid(FirstGrid(), 0);
        break;
      case kPkCursorPlaced: GotoPending(); break;
      default:
        // A reload draws the rows and leaves the cursor alone; a redraw also enters the current
        // row again, with its enter routine, when the cursor is in a grid. A result not named here
        // does nothing.
        if (r == kPkGridReload) {
          RedrawGrid(GridForAction());
        } else if (r == kPkGridEnter) {
          if (!Sec().grid) EnterGrid(FirstGrid(), 0);
        } else if (r == kPkGridRedraw) {
          RedrawGrid(GridForAction());
          if (Sec().grid) EnterRow(true);
        }
        break;
    }
  }

  // After an entry or start routine.
  void AfterRoutine(int32_t r, bool) {
    // These four ask for no move after an entry routine, since the cursor already stands on the
    // field.
    if (r == kPkGoOn || r == kPkStay || r == kPkAccepted || r == kPkFilled) return;
    Act(r);
  }

  // The picture's check and the exit routine of the field under the cursor.
  // Returns the routine's result, kPkStay when the field refuses to be left.
  int32_t LeaveChecks() {
    // Works in two stages: the picture judges the text and may rewrite it, then the exit routine
    // sees the rewritten value. A refusal by the picture means the exit routine is not run.
    FieldRt* f = Field();
    FieldValue* v = Value();
    if (!f || !v) return kPkGoOn;
    CloseDrop();
    if (f->Input()) {
      std::string out;
      if (int why = PictureCheck(f->pic, v->text, &out)) {
        PkBeep();
        PkMessageShow(why, nullptr, kPkBoxPlain);
        StartEdit();  // the value stays shown and the next key types a new one
        return kPkStay;
      }
      // PictureCheck hands back the text in its settled form; storing it before the exit routine
      // lets that routine read the same text the screen will show.
      if (out != v->text) v->text = out;
      StartEdit();
    }
    PkSection& ps = form_->sections[st_->curSec];
    // Set to 1 before the call, so a routine refuses by setting it to 0 and need not touch it
    // otherwise. An end result wins over such a refusal.
    ps.accept = 1;
    if (!f->entry->exitRoutine) return kPkGoOn;
    int32_t r = f->entry->exitRoutine(form_);
    if (!form_->sections[st_->curSec].accept && r != kPkEnd) return kPkStay;
    return r;
  }

  // Whether a move may go on after an exit or row-leave result; acts on the others.
  bool MayMove(int32_t r) {
    if (st_->ended) return false;
    if (r == kPkGoOn || r == kPkAccepted) return true;
    if (r == kPkStay || r == kPkFilled) return false;
    // These results move the cursor or end the form themselves, so the caller must not go on with
    // its own move as well.
    Act(r);
    return false;
  }

  // Goes to the next input field, else to the next grid row, else from the header into the first
  // grid, else round to the header's first field. runExit is false when a key routine has already
  // accepted the field.
  void Forward(bool runExit) {
    int32_t r = runExit ? LeaveChecks() : kPkGoOn;
    if (!MayMove(r)) return;
    int n = InputField(st_->curSec, st_->curField + 1, 1);
    if (n >= 0) {
      EnterField(st_->curSec, n);
    } else if (Sec().grid) {
      // LeaveChecks has been done above, so RowMove is told not to run it a second time.
      RowMove(Sec().IndexOf(Sec().current) + 1, true, false);
    } else if (int g = FirstGrid(); g > 0) {
      EnterGrid(g, st_->sec[g].IndexOf(st_->sec[g].current));
    } else {
      EnterField(st_->curSec, FirstInput(st_->curSec));
    }
  }

  // The mirror of Forward, except that the header wraps round to its own last field. From the
  // first field of row 0 the target is -1, which RowMove takes as the way back to the header.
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
    // The field is checked before the row: a row-leave routine does not run while the field under
    // the cursor refuses to be left.
    if (runExit) {
      int32_t r = LeaveChecks();
      if (!MayMove(r)) return;
    }
    SectionRt& s = Sec();
    PkSection& hooks = form_->sections[st_->curSec];
    hooks.accept = 1;
    int32_t r = hooks.rowLeave ? hooks.rowLeave(form_) : kPkGoOn;
    if (st_->ended) return;
    // A refusal keeps the cursor in place but loads the edit text again, since the routine may
    // have changed the value.
    if (!hooks.accept || r == kPkStay || r == kPkFilled) {
      StartEdit();
      return;
    }
    if (r == kPkCursorPlaced) {
      GotoPending();
      return;
    }
    // Here a reload does not stop the move: the rows are drawn and the cursor still goes to the
    // target.
    if (r == kPkGridReload) {
      RedrawGrid(&s);
    } else if (r != kPkGoOn && r != kPkStartOver && r != kPkAccepted) {
      Act(r);
      return;
    }
    // Tested after the row-leave routine, so going up into the header counts as leaving the row
    // like any other move.
    if (target < 0) {
      ToHeader();
      return;
    }
    s.SetCurrent(target);
    EnterRow(firstField);
  }

  // Asks one routine at most whether the form may be left: the grid's own check if the cursor is
  // in a grid that has one, then the form's leave routine, then the header's check. Without any of
  // them the form ends at once.
  void Escape() {
    form_->lastKey = kPkKeyEsc;
    PkSection& ps = form_->sections[st_->curSec];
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
      // Set again because the check may have changed it; Run returns lastKey, and PkExitKeyTest
      // tells a left form by it.
      form_->lastKey = kPkKeyEsc;
      End();
    } else if (r == kPkCursorPlaced) {
      GotoPending();
    } else if (r != kPkStay && r != kPkFilled) {
      Act(r);
    }
  }

  // ---- Editing ----
  void Changed() { Changed(Field(), Value()); }
  // The edit text becomes the value of field f, whose value is v.
  void Changed(FieldRt* f, FieldValue* v) {
    // A choice field keeps its state in v->choice, so its text is not touched here. A mask with no
    // slot filled is stored as an empty string, not as bare separators.
    if (!f || !v) return;
    if (f->pic.kind == Picture::kDate || f->pic.kind == Picture::kMask)
      v->text = AnySlot(f->pic, st_->edit) ? st_->edit : std::string();
    else if (f->pic.kind != Picture::kChoice)
      v->text = st_->edit;
    v->overlaid = false;

    form_->sections[st_->curSec].fieldChanged = 1;
    form_->sections[st_->curSec].sectionChanged = 1;
    if (f->entry->lookup) {
      // Typing on reads the list again: it is read once the typing stops.
      CloseDrop();
      // Has to come after CloseDrop, which clears this flag. The list is then read by DropSettle,
      // once for a run of keys and not once for each.
      st_->dropOwed = true;
    }
  }

  // True means the key was taken, even if it changed nothing. False sends it on to the refuse
  // routine or the beep in HandleKey.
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
      // Choices count from 1; a value below 1, not chosen yet, is treated as the first.
      int c = v->choice < 1 ? 1 : v->choice;
      if (key == kPkKeySpace || key == kPkKeyRight || key == '+') {
        // Wraps round at the end: with 3 choices, 3 goes to 1.
        c = c % n + 1;
      } else if (key == kPkKeyLeft || key == '-' || key == kPkKeyBackspace) {
        // The same the other way: with 3 choices, 1 gives (1 + 3 - 2) % 3 + 1 = 3, and 3 gives 2.
        c = (c + n - 2) % n + 1;
      } else if (key > 32 && key < 256) {
        int found = 0;
        const size_t hot = f->choiceKeys.find(static_cast<char>(std::toupper(key)));
        // When the field has choice keys, they alone decide: the character at index i picks choice
        // i + 1, and the names are not searched.
        if (!f->choiceKeys.empty()) found = hot != std::string::npos && int(hot) < n ? int(hot) + 1 : 0;
        for (int k = 1; k <= n && !found && f->choiceKeys.empty(); ++k) {
          // The search begins behind the current choice and reaches it last, so pressing the same
          // letter again steps through all names that start with it.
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
      // Picking the choice already set takes the key but does not mark the field as changed.
      if (c != v->choice) {
        v->choice = c;
        Changed(f, v);
      }
      return true;
    }
    bool masked = p.kind == Picture::kDate || p.kind == Picture::kMask;
    // False for any position outside the mask, so the part of a date typed past its year has no
    // slots.
    auto slot = [&](int i) { return i >= 0 && i < static_cast<int>(p.mask.size()) && IsMaskSlot(p.mask[i]); };
    int len = static_cast<int>(e.size());
    switch (key) {
      case kPkKeyLeft:
        st_->fresh = false;
        do --pos; while (masked && pos > 0 && !slot(pos));
        // No slot lay to the left, so the cursor goes forward again to the first one. From
        // position 0 it steps to -1 and comes back to 0.
        if (pos < 0 || (masked && !slot(pos))) pos = std::max(0, pos + 1);
        while (masked && pos < len && !slot(pos)) ++pos;
        return true;
      case kPkKeyRight:
        st_->fresh = false;
        // A masked text has its last stop on the last character; a plain one may stand behind it,
        // where typing appends.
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
        // Behind the mask there are no fixed places, so characters are really removed there.
        // Inside it a slot is blanked instead, because removing one would shift the separators.
        if (masked && pos > static_cast<int>(p.mask.size())) {  // typed past a date's year
          e.erase(pos - 1, 1);
          --pos;
        } else if (masked) {
          int q = pos - 1;
          while (q >= 0 && !slot(q)) --q;
          // Nothing to the left to blank: the key is taken without marking a change.
          if (q < 0) return true;
          e[q] = ' ';
          pos = q;
        } else {
          if (pos == 0) return true;
          e.erase(pos - 1, 1);
          --pos;
        }
        Changed(f, v);
        return true;
      case kPkKeyDel:
        st_->fresh = false;
        // Del follows the same split as Backspace, removing behind the mask and blanking inside
        // it, but the cursor stays where it is.
        if (masked && pos >= static_cast<int>(p.mask.size())) {
          if (pos < len) e.erase(pos, 1);
        } else if (masked) {
          if (slot(pos)) e[pos] = ' ';
        } else if (pos < len) {
          e.erase(pos, 1);
        }
        Changed(f, v);
        return true;
      default:
        break;
    }
    if (key == kPkKeyUnstorable) {
      DropSettle();
      PkMessageBox({"This character cannot be kept in the books' text.", "It was not typed; the field is as it was."},
                   nullptr, 0, kPkBoxPlain, nullptr);
      return true;
    }
    if (key < 32 || key > 255) return false;
    char c = static_cast<char>(key);
    // Raised to upper case before any test, so the mask and PictureAccepts judge the character
    // that would be stored.
    if (p.upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (masked) {
      if (p.kind == Picture::kDate && c == '/') {
        // The slash after a group typed full is the one the mask shows: the
        // cursor is already past it. Elsewhere it jumps to the next group.
        if (pos >= 2 && slot(pos) && !slot(pos - 1) && e[pos - 2] != ' ' && GroupBlank(p, e, pos)) return true;
        // With slashes at 2 and 5, typing 1 and then a slash finds the cursor at 1, passes the
        // slash at 2 and lands on 3. The slot skipped at 1 stays blank.
        int q = pos;
        while (q < len && p.mask[q] != '/') ++q;
        while (q < len && !slot(q)) ++q;
        if (q < len) pos = q;
        st_->fresh = false;
        return true;
      }
      if (p.kind == Picture::kDate && pos >= static_cast<int>(p.mask.size())) {
        // Typed past the year: taken, and judged with the rest when the field is left.
        if (len >= kTypedPastMost) return false;
        e.insert(e.begin() + pos, c);
        ++pos;
        Changed(f, v);
        return true;
      }
      // Refuses a character once a mask other than a date is full, since the cursor then stands
      // behind the last slot.
      if (!slot(pos)) return false;
      // A date takes any character and says why when it is left; a mask's digit slot only digits.
      if (p.kind != Picture::kDate && p.mask[pos] == 'n' && !std::isdigit(static_cast<unsigned char>(c))) return false;
      // The first character after StartEdit replaces the whole value, so the mask is blanked and
      // the cursor set to its first slot before the character is stored.
      if (st_->fresh) {
        e = MaskBlank(p);
        pos = 0;
        while (pos < len && !slot(pos)) ++pos;
        st_->fresh = false;
      }
      e[pos] = c;
      int q = pos + 1;
      while (q < len && !slot(q)) ++q;
      pos = q;  // after the last slot the next character is refused, or for a date taken past it
      Changed(f, v);
      return true;
    }
    if (!PictureAccepts(p, c)) return false;
    if (st_->fresh) {
      e.clear();
      pos = 0;
      st_->fresh = false;
    }
    // Overwriting inside the text does not lengthen it and so needs no width test; only inserting
    // and appending do.
    if (st_->insert || pos >= static_cast<int>(e.size())) {
      // A number takes digits past its width and says it is too large when left.
      const int most = p.kind == Picture::kNumber ? std::max(p.width, kTypedPastMost) : p.width;
      if (static_cast<int>(e.size()) >= most) return false;
      e.insert(e.begin() + pos, c);
    } else {
      e[pos] = c;
    }
    ++pos;
    Changed(f, v);
    return true;
  }

  // ---- Type-ahead drop-down ----
  void CloseDrop() {
    // Also withdraws a list that is owed but not yet read, so code that wants one read later must
    // set the flag afterwards.
    st_->dropOwed = false;
    if (st_->drop.id) PkWindowClose(&st_->drop);
    st_->dropItems.clear();
    st_->dropLines.clear();
    st_->dropHeading.clear();
    // -1 means no row is chosen and the typed text stands.
    st_->dropSel = -1;
    st_->dropTop = 0;
    st_->dropRows = 0;
  }

  static constexpr int kDropVisible = 8;
  static constexpr int kDropMaxRows = 200;

  static std::string Cell(const char* text, int width) {
    std::string s = text ? text : "";
    // Pads or cuts to exactly the column's width; a width of 0 leaves the text as it is.
    if (width > 0) s.resize(static_cast<size_t>(width), ' ');
    return s;
  }

  // Reads the list for what is typed now, from the edit text, and opens its window. It closes the
  // old list first, which also clears dropOwed, so a screen read during the lookup does not start
  // the same list again.
  void FillDrop() {
    FieldRt* f = Field();
    CloseDrop();
    if (!f || !f->entry->lookup) return;
    AutoFill* a = f->entry->lookup;
    std::string typed = RTrim(st_->edit);
    if (typed.empty()) return;
    // The columns first: a lookup reads its dictionary there.
    AutoFill::Columns cols{};
    const bool headed = a->DefineColumns(cols);
    if (!a->FindOpen(typed.c_str())) return;
    AutoFill::Item item{};
    bool ok = a->FindFirst(item);
    // Lines and items grow together, so one index serves both: the line is what is shown, the item
    // what goes into the field.
    while (ok && static_cast<int>(st_->dropLines.size()) < kDropMaxRows) {
      std::string line = Cell(item.text1, headed ? cols.width1 : 0);
      if (item.text2) line += std::string("  ") + Cell(item.text2, headed ? cols.width2 : 0);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      st_->dropLines.push_back(line);
      st_->dropItems.push_back(item.text1 ? item.text1 : "");
      ok = a->FindNext(item);
    }
    a->FindClose();
    // With no match no window is opened, and DropKey lets the keys through.
    if (st_->dropLines.empty()) return;
    if (headed) {
      st_->dropHeading = Cell(cols.heading1, cols.width1);
      if (cols.heading2) st_->dropHeading += std::string("  ") + Cell(cols.heading2, cols.width2);
      while (!st_->dropHeading.empty() && st_->dropHeading.back() == ' ') st_->dropHeading.pop_back();
    }
    Win* w = WinOf(&form_->window);
    if (!w) return;
    const int head = st_->dropHeading.empty() ? 0 : 1;
    st_->dropRows = std::min<int>(kDropVisible, static_cast<int>(st_->dropLines.size()));
    size_t width = std::max<size_t>(10, st_->dropHeading.size());
    for (auto& r : st_->dropLines) width = std::max(width, r.size());
    // Leaves two columns for the frame.
    width = std::min<size_t>(width, kPkScreenColumns - 2);
    const int height = st_->dropRows + head;
    int top = w->top + FieldRow() + 1;
    int left = std::min<int>(w->left + FieldCol(), kPkScreenColumns - static_cast<int>(width) - 2);
    // Below the field if it fits, otherwise above it. For a field on row 20 and a height of 9 the
    // window would take rows 21 to 31; moved up it takes 9 to 19 and still leaves the field in
    // view.
    if (top + height + 1 > kPkLastWindowRow) top = w->top + FieldRow() - height - 2;
    std::memcpy(st_->drop.colors, w->colors, 5);
    PkWindowOpen(&st_->drop, top, left, top + height + 1, left + static_cast<int>(width) + 1, kPkFrameSingle, 0, 0,
                 nullptr);
    st_->dropSel = -1;
    st_->dropTop = 0;
    DropPaint();
  }

  // Costs nothing when no list is owed, so it may be called before anything that needs the list to
  // be there.
  void DropSettle() {
    if (st_->dropOwed) FillDrop();
  }

  // Keys that type on or move along the text, or leave the field (which
  // closes the list): none of them needs the list that is owed.
  static bool TypingKey(int32_t key) {
    switch (key) {
      case kPkKeyBackspace: case kPkKeyDel: case kPkKeyLeft: case kPkKeyRight: case kPkKeyHome:
      case kPkKeyEnd: case kPkKeyIns: case kPkKeyEnter: case kPkKeyTab:
        return true;
      default:
        return key >= 32 && key <= 255;
    }
  }

  // The heading, then the rows from dropTop, the chosen one highlighted.
  void DropPaint() {
    Win* d = WinOf(&st_->drop);
    if (!d) return;
    const int head = st_->dropHeading.empty() ? 0 : 1;
    const int inner = d->cols - 2;
    // Each line is padded to the inner width, so it covers whatever the previous paint left in
    // that row.
    auto fit = [&](std::string s) {
      s.resize(static_cast<size_t>(std::max(inner, 0)), ' ');
      return s;
    };
    if (head) PkWindowWrite(&st_->drop, 1, 1, d->colors[kPkColorHot], fit(st_->dropHeading).c_str());
    for (int i = 0; i < st_->dropRows; ++i) {
      const int n = st_->dropTop + i;
      const std::string line = n < static_cast<int>(st_->dropLines.size()) ? st_->dropLines[n] : std::string();
      const int attr = n == st_->dropSel ? d->colors[kPkColorCurrent] : d->colors[kPkColorText];
      PkWindowWrite(&st_->drop, head + 1 + i, 1, attr, fit(line).c_str());
    }
    MarkDirty();
  }

  void DropHighlight() {
    // The chosen row stays in view: the rows scroll past the window's.
    if (st_->dropSel >= 0 && st_->dropSel < st_->dropTop) st_->dropTop = st_->dropSel;
    // With 8 rows shown from 0, choosing row 8 moves the top to 1, so the chosen row is the last
    // one in view.
    if (st_->dropSel >= st_->dropTop + st_->dropRows) st_->dropTop = st_->dropSel - st_->dropRows + 1;
    if (st_->dropSel < 0) st_->dropTop = 0;
    DropPaint();
  }

  // True when the list has used the key up. A false result lets HandleKey go on with it, also
  // after Enter has put the chosen item into the field.
  bool DropKey(int32_t key) {
    if (!st_->drop.id || st_->dropItems.empty()) return false;
    int n = static_cast<int>(st_->dropItems.size());
    if (key == kPkKeyDown) {
      st_->dropSel = std::min(n - 1, st_->dropSel + 1);
      DropHighlight();
      return true;
    }
    if (key == kPkKeyUp) {
      // Up from the first row gives -1, back to the typed text with nothing chosen.
      st_->dropSel = std::max(-1, st_->dropSel - 1);
      DropHighlight();
      return true;
    }
    // The first Esc closes the list and does not reach the form.
    if (key == kPkKeyEsc) {
      CloseDrop();
      return true;
    }
    if (key == kPkKeyEnter && st_->dropSel >= 0) {
      // Copied because CloseDrop empties dropItems.
      std::string chosen = st_->dropItems[st_->dropSel];
      CloseDrop();
      if (FieldValue* v = Value()) {
        v->text = chosen;
        StartEdit();

        // The flags are set here and not through Changed, which would owe a new list for the text
        // just picked.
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
    return s.top + (s.IndexOf(s.current) - s.first) * s.lineRows + f->row;
  }
  int FieldCol() {
    FieldRt* f = Field();
    if (!f) return 0;
    return (Sec().grid ? Sec().left : 0) + f->col;
  }

  // ---- Keys ----
  void FolderPrompt() {
    FieldRt* f = Field();
    char chosen[1024];
    const std::string start = f->folderStart;
    const std::string text = f->folderText;
    if (!PkFolderChoose(start.c_str(), text.c_str(), chosen, sizeof chosen)) return;
    TakeChosen(chosen);
  }

  // A path chosen by a prompt becomes the field's text.
  void TakeChosen(const char* chosen) {
    FieldValue* v = Value();
    std::string t = PkUtf8ToCp437(chosen);  // the field holds screen text
    // Cut after the conversion, when each character is one byte, so the width counts characters
    // and no UTF-8 sequence is split.
    if (static_cast<int>(t.size()) > Field()->pic.width) t.resize(Field()->pic.width);
    v->text = t;
    v->overlaid = false;
    StartEdit();
    MarkDirty();
  }

  void FilePrompt() {
    FieldRt* f = Field();
    PkFileDialog d;
    // The dialog record holds bare pointers, so these copies must live until PkFileChoose has
    // returned.
    const std::string title = f->fileTitle, filter = f->fileFilter, folder = f->fileFolder;
    d.title = title.c_str();
    d.filter = filter.empty() ? nullptr : filter.c_str();
    d.filterIndex = f->fileFilterIndex;
    d.flags = f->fileFlags;
    d.folder = folder.c_str();
    char chosen[1024];
    if (PkFileChoose(d, chosen, sizeof chosen)) TakeChosen(chosen);
  }

  // Offers the key in a fixed order: the drop-down, the F5 prompts, the form's key table, the
  // loop's own movement keys, editing, and last the refuse routine. The first one that takes it
  // ends the matter.
  void HandleKey(int32_t key) {
    // The list shows before a key that picks from it, closes it, or opens
    // anything over it.
    if (!TypingKey(key)) DropSettle();
    if (DropKey(key)) return;
    SectionRt& s = Sec();
    PkSection& ps = form_->sections[st_->curSec];
    ps.accept = 1;
    if (key == kPkKeyF5 && Field() && Field()->folderPrompt && Field()->Input()) {
      FolderPrompt();
      return;
    }
    if (key == kPkKeyF5 && Field() && Field()->filePrompt && Field()->Input()) {
      FilePrompt();
      return;
    }
    int k = PkKeyLookup(&form_->keys, key);
    if (k >= 0) {
      PkKeyEntry& e = form_->keys.entries[k];
      // A disabled key is used up with a beep; it does not fall through to the loop's own meaning
      // of that key.
      if (e.disabled) {
        PkBeep();
        return;
      }
      // A key's routine may open a list or a screen of its own: the
      // type-ahead list must not stay drawn under it.
      CloseDrop();
      if (key == kPkKeyF5 && Field() && (Field()->entry->options & kPkOptNoLookup)) {
        PkBeep();
        return;
      }
      // Routines read what was typed as the field shows it once left.
      if (FieldRt* f = Field(); f && f->Input()) {
        FieldValue* v = Value();
        std::string out;
        // Quiet on purpose of order: a text that fails its picture is left as typed without a
        // message, and no exit routine runs here. Keys with flags[1] set get the full check below.
        if (PictureCheck(f->pic, v->text, &out) == 0 && out != v->text) {
          v->text = out;
          StartEdit();
        }
      }
      if (!e.routine && key == kPkKeyF2) {
        // The chosen key is queued, so it comes back through the normal key read and meets the
        // same tests as if it had been pressed.
        if (int32_t chosen = PkOptionsMenu(&form_->keys)) PkKeyQueue(chosen);
        return;
      }
      if (!e.routine && key == kPkKeyEsc) {
        Escape();
        return;
      }
      // flags[1] makes the field pass its leave checks before the key acts, and flags[2] does the
      // same with the row-leave routine when the cursor is in a grid.
      if (e.flags[1]) {
        int32_t r = LeaveChecks();
        if (st_->ended) return;
        if (r != kPkGoOn && r != kPkAccepted) {
          if (r != kPkStay && r != kPkFilled) Act(r);
          return;
        }
      }
      if (e.flags[2] && s.grid) {
        ps.accept = 1;
        int32_t r = ps.rowLeave ? ps.rowLeave(form_) : kPkGoOn;
        if (st_->ended) return;
        if (!ps.accept || (r != kPkGoOn && r != kPkStartOver && r != kPkAccepted)) {
          if (r != kPkStay && r != kPkFilled && ps.accept) Act(r);
          return;
        }
      }
      // Set again since the routines above may have changed it. For a key without a routine it is
      // also what Run returns.
      form_->lastKey = key;
      if (!e.routine) {
        End();
        return;
      }
      int32_t r = e.routine(form_);
      if (st_->ended) return;
      // A routine that leaves Esc in lastKey asks to leave the form; its result is then not looked
      // at.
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
        if (s.grid) RowMove(s.IndexOf(s.current) + 1, true, true);
        else Forward(true);
        return;
      case kPkKeyUp:
        if (s.grid) RowMove(s.IndexOf(s.current) - 1, true, true);
        else Backward();
        return;
      case kPkKeyPgDn:
        if (s.grid) {
          // A page move stops at the ends. With 12 rows, 10 visible and the cursor on row 5, the
          // target is 12, not 15. PgUp stops at row 0, so unlike Up it does not lead to the
          // header.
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
    // The section's refuse routine comes before the form's.
    PkRoutine refuse = ps.refuse ? ps.refuse : form_->refuseRoutine;
    if (refuse) {
      DropSettle();
      int32_t r = refuse(form_);
      // kPkStay here beeps without StartEdit, so a half-typed text and its cursor place are kept.
      if (r != kPkStay) ApplyKeyResult(r);
      else PkBeep();
      return;
    }
    PkBeep();
  }

  // The edit text is loaded again after a key routine because the routine may have changed the
  // field's value. Accepted also moves on, without running the exit routine.
  void ApplyKeyResult(int32_t r) {
    if (st_->ended) return;
    switch (r) {
      case kPkGoOn:
      case kPkStay:
      case kPkFilled:
        StartEdit();
        return;
      case kPkAccepted:
        StartEdit();
        Forward(false);
        return;
      default:
        Act(r);
    }
  }

  int32_t Run(int flag) {
    st_->running = true;
    st_->ended = false;
    // Done before the first field is entered, so that start and entry routines already find this
    // form through PkFormCurrent.
    Running().push_back(st_);
    // Bit 1 of the flag enters the form without its start routine and honours a cursor placement
    // made before the run. Without the bit, StartOver drops such a placement.
    if (flag & 1) {
      EnterField(0, st_->pending ? -1 : st_->firstField);
      if (st_->pending) GotoPending();
    } else {
      StartOver();
    }
    while (!st_->ended) {
      // The form and its keys are painted by whoever looks at the screen
      // next, and by the key read when it has to wait.
      KeyBarShowLater(&form_->keys);
      int32_t key = PkKeyRead();
      // No key is to be had, so the form ends as if left with Esc and the caller does not take it
      // for completed.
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
    // Popped before the key bar is shown, so that back() is the form underneath.
    Running().pop_back();
    // The screen underneath, if any, shows its keys again.
    PkKeyBarShow(Running().empty() ? nullptr : &Running().back()->form->keys);
    PaintForm(st_);
    return form_->lastKey;
  }

 private:
  PkFormState* st_;
  TagForm* form_;
};

}  // namespace

namespace pk {

// Reads the lists that running forms still owe, so that whoever looks at the screen sees them. The
// guard turns away a call that comes from inside such a read, which would otherwise nest.
void LoopDropsSettle() {
  static bool settling = false;  // the lists' reads may look at the screen
  if (settling) return;
  settling = true;
  // By index: a list read may start another form.
  for (size_t i = 0; i < Running().size(); ++i)
    if (Running()[i]->dropOwed) Loop(Running()[i]).DropSettle();
  settling = false;
}

// Loads the edit text again from the value when code outside the loop has changed it; an edit in
// progress is replaced.
void LoopEditRestart(PkFormState* st) {
  Loop loop(st);
  loop.StartEdit();
}

void LoopRowsDraw(PkFormState* st, SectionRt* grid) {
  Loop loop(st);
  loop.DrawRows(grid);
}

void FormForget(PkFormState* st) {
  TablesForget(st);
}

}  // namespace pk

// ---- Sessions -----------------------------------------------------------------------

PkFormController::~PkFormController() = default;

int PkSessionStart(TagForm* form) {
  if (!form) return -1;
  if (form->rt) PkSessionEnd(form);
  form->rt = new PkFormState();
  form->rt->form = form;
  // Each section carries its own index, by which DrawRows finds the section's routines in the
  // form.
  for (int i = 0; i < kPkSections; ++i) form->rt->sec[i].slot = i;
  return 0;
}

// Everything that points to the state is undone before it is deleted: the window's link, the
// window itself if the run opened it, the sections' rows and what FormForget clears.
void PkSessionEnd(TagForm* form) {
  if (!form || !form->rt) return;
  PkFormState* st = form->rt;
  if (st->running) return;  // a routine of the running loop cannot end its own session
  // The window may by now belong to another form's state, and that link must be left alone.
  if (Win* w = WinOf(&form->window); w && w->form == st) w->form = nullptr;
  if (st->ownWindow) PkWindowClose(&form->window);
  for (auto& s : st->sec) s.Clear();
  FormForget(st);
  delete st;
  form->rt = nullptr;
}

AutoFill::~AutoFill() = default;

static PkFormStartHook& StartHook() {
  static PkFormStartHook hook = nullptr;
  return hook;
}

// Returns the key that ended the form, or -1 when it could not be started. Window, layout and
// field places are settled before the loop, since the first field entered may already run a
// routine.
int32_t PkFormRun(TagForm* form, int flag) {
  if (!form || !form->rt || !form->rt->sec[0].defined) {
    PkLastErrorSet("the form has no field table");
    return -1;
  }
  PkFormState* st = form->rt;
  if (st->running) return -1;
  Win* w = WinOf(&form->window);
  if (!w) {
    if (PkWindowOpen(&form->window, 0, 0, kPkLastWindowRow, kPkScreenColumns - 1, kPkFrameNone, 0, 0, nullptr))
      return -1;
    // Marks the window for PkSessionEnd to close. It stays open after the run, so running the same
    // session again finds it.
    st->ownWindow = true;
    w = WinOf(&form->window);
  }
  if (w->layout != form->window.resource && form->window.resource[0]) {
    if (PkWindowPrepare(&form->window) != 0) {
      // Copied before the message box opens, since calls made for the box could replace the last
      // error.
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
        // A row or column given in the table wins; the layout fills in a field where both are 0,
        // matched by the field's number.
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
  // Called once the window is linked to the form and the places are set, but before the form
  // counts as running.
  if (StartHook()) StartHook()(form);
  Loop loop(st);
  return loop.Run(flag);
}

// Hands back the hook it replaces, so that a caller can put it back or call it from its own. Null
// takes the hook away.
PkFormStartHook PkFormStartHookSet(PkFormStartHook hook) {
  PkFormStartHook previous = StartHook();
  StartHook() = hook;
  return previous;
}

bool PkExitKeyTest(int32_t lastKey) { return lastKey == kPkKeyEsc; }

// The innermost running form, or null when none runs; the forms beneath it are waiting for it to
// end.
TagForm* PkFormCurrent() { return Running().empty() ? nullptr : Running().back()->form; }

