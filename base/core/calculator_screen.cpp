// The calculator's window "RSCALCULATOR": 24 buttons, the operator display
// and the value display. Keys reach the buttons as typed; Tab and the arrows
// move between buttons and a blank presses the one that has the focus.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/calculator.h"
#include "core/messages.h"
#include "core/msgscreens.h"
#include "core/screenkeys.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/winpos.h"

namespace {

// The key is the code handed to CalcState::Key; the control less kLayoutBase is the index into
// places_.
struct Button {
  char key;
  const char* label;
  int control;
};

// In tab order. Labels of 1018 to 1024 have their key as accelerator.
constexpr Button kButtons[24] = {
    {'1', "1", 1001},    {'2', "2", 1002},     {'3', "3", 1003},    {'4', "4", 1004},   {'5', "5", 1005},
    {'6', "6", 1006},    {'7', "7", 1007},     {'8', "8", 1008},    {'9', "9", 1009},   {'0', "0", 1010},
    {'.', ".", 1011},    {'=', "=", 1012},     {'/', "/", 1013},    {'*', "*", 1014},   {'-', "-", 1015},
    {'+', "+", 1016},    {'\\', "+\\-", 1017}, {'B', "&Back", 1018}, {'P', "&Paste", 1019}, {'F', "&Fmt", 1020},
    {'S', "&Sqr", 1021}, {'E', "&Exp", 1022},  {'M', "&Mem", 1023}, {'C', "&Clr", 1024},
};
constexpr int kOperatorControl = 1025;
constexpr int kValueControl = 1026;
// Layout fields are numbered from the control ids.
constexpr int kLayoutBase = 1000;
constexpr int kButtonWidth = 7;   // "[Paste]"
constexpr int kValueWidth = 28;
constexpr int kHelpTopic = 5;
constexpr char kPlaceName[] = "Calculator";
constexpr char kLayout[] = "RSCALCULATOR";
constexpr int kRows = 11, kColumns = 38;

std::string WithoutAccelerator(const char* label) {
  std::string text;
  for (const char* p = label; *p; ++p)
    if (*p != '&') text += *p;
  return text;
}

struct Place {
  int row = 0, col = 0;
};

// Draws the state that CalcState holds and feeds it keys; of its own it keeps only the window, the
// positions and the focus. The CalcState belongs to the caller and must outlive the window,
// because the pasted text is read from it after Run.
class CalculatorWindow {
 public:
  explicit CalculatorWindow(CalcState* calc) : calc_(calc) {}
  // Runs the window; true when Paste closed it.
  bool Run();

 private:
  bool Open();
  void Draw();
  void DrawButton(int index);
  // Runs one key of the calculator; true when it pasted.
  bool Press(int32_t key);

  CalcState* calc_;
  PkWindowBlock window_{};
  Place places_[27] = {};  // by control - 1000
  int focus_ = 0;
};

bool CalculatorWindow::Open() {
  PkLayout layout;
  if (!PkLayoutGet(kLayout, &layout)) return false;
  // Only the numbers 1 to 26 are kept: places_ has 27 slots, and slot 0 has no control.
  for (const PkLayoutField& f : layout.fields)
    if (f.number > 0 && f.number < 27) places_[f.number] = {f.row, f.col};
  // A dialog's grey; the button with the focus stands out.
  const uint8_t colors[5] = {0x70, 0x70, 0x1F, 0x74, 0x70};
  std::memcpy(window_.colors, colors, sizeof colors);
  std::snprintf(window_.resource, sizeof window_.resource, "%s", kLayout);
  if (PkWindowOpenKept(&window_, kPlaceName, kRows, kColumns, kPkFrameDouble, 1, nullptr) != 0) return false;
  PkWindowPrepare(&window_);
  return true;
}

void CalculatorWindow::DrawButton(int index) {
  const Button& b = kButtons[index];
  const Place& p = places_[b.control - kLayoutBase];
  std::string label = WithoutAccelerator(b.label);
  int pad = kButtonWidth - 2 - static_cast<int>(label.size());
  // An odd blank goes to the right: "Back" has one to spare and reads "[Back ]", while "Sqr" has
  // two and reads "[ Sqr ]".
  std::string text = "[" + std::string(pad / 2, ' ') + label + std::string(pad - pad / 2, ' ') + "]";
  bool focused = index == focus_;
  PkWindowWrite(&window_, p.row, p.col, focused ? window_.colors[kPkColorCurrent] : window_.colors[kPkColorText],
                text.c_str());
  const char* amp = std::strchr(b.label, '&');
  // The button with the focus keeps one colour throughout, so its accelerator is not drawn over.
  if (amp && !focused) {
    char hot[2] = {amp[1], 0};
    // The offset skips the bracket and the left blanks, which works because each accelerator is
    // the first letter of its label.
    PkWindowWrite(&window_, p.row, p.col + 1 + pad / 2, window_.colors[kPkColorHot], hot);
  }
}

void CalculatorWindow::Draw() {
  for (int i = 0; i < 24; ++i) DrawButton(i);
  const Place& op = places_[kOperatorControl - kLayoutBase];
  char text[8];
  std::snprintf(text, sizeof text, "%-3s", calc_->OperatorLabel());
  PkWindowWrite(&window_, op.row, op.col, -1, text);
  const Place& value = places_[kValueControl - kLayoutBase];
  char shown[kValueWidth + 1];
  // The text is right-aligned in all 28 columns, so that a shorter value wipes out the rest of a
  // longer one before it.
  std::snprintf(shown, sizeof shown, "%*.*s", kValueWidth, kValueWidth, calc_->DisplayFitting(kValueWidth).c_str());
  PkWindowWrite(&window_, value.row, value.col, -1, shown);
  PkCursorSet(0, 0, false);
}

// A result that is neither 0 nor kCalcPasted is a message number. After the message the window
// carries on with the calculation unchanged.
bool CalculatorWindow::Press(int32_t key) {
  int result = calc_->Key(key);
  if (result == kCalcPasted) return true;
  if (result != 0) {
    MsgShow(result, kMsgOwnHelp);  // the focus stays on its button
  }
  return false;
}

bool CalculatorWindow::Run() {
  if (!Open()) return false;
  bool pasted = false;
  for (;;) {
    // Everything is drawn again before each key, so neither the key handling nor the focus moves
    // have to track what changed.
    Draw();
    PkScreenFlush();
    int32_t key = PkKeyRead();
    if (key == kPkKeyNone || key == kPkKeyEsc) break;
    if (key == kPkKeyTab || key == kPkKeyRight || key == kPkKeyDown) {
      focus_ = (focus_ + 1) % 24;
    } else if (key == kPkKeyShiftTab || key == kPkKeyLeft || key == kPkKeyUp) {
      // Adding 23 modulo 24 is one step back without going negative: from button 0 to button 23.
      focus_ = (focus_ + 23) % 24;
    } else if (key == kPkKeyF1 || key == kPkKeyShiftF1) {
      HelpShowContext(kHelpTopic);
    } else if (key == kPkKeySpace) {
      // The blank has to be caught before Press, because CalcState::Key takes it for Clear. Enter
      // is not caught: it counts as "=" whichever button has the focus.
      pasted = Press(static_cast<unsigned char>(kButtons[focus_].key));
    } else {
      pasted = Press(key);
    }
    if (pasted) break;
  }
  PkWindowClose(&window_);
  // True only after a successful Paste. Leaving with Esc returns false, so the form's field stays
  // as it was.
  return pasted;
}

}  // namespace

// Shift+F2 of every screen's standard keys.
[[maybe_unused]] const PkRoutine g_previousShiftF2 = ScreenKeyRoutineSet(kPkKeyShiftF2, CalculatorRun);

// The state is new on each call, so neither memory nor accumulator survives the window. Without a
// form, or when the current field has no number format that SetTargetPicture accepts, table stays
// null and the calculator runs without a paste target.
int32_t CalculatorRun(TagForm* form) {
  CalcState calc;
  FieldTableEntry* table = nullptr;
  int number = 0;
  if (form && form->fields) {
    number = PkFieldCurrent(form);
    // The table ends at the entry whose number is 0.
    for (FieldTableEntry* f = form->fields; f->number; ++f)
      if (f->number == number && PkFormatIsNumeric(f->format) && calc.SetTargetPicture(f->format))
        table = form->fields;
  }
  CalculatorWindow window(&calc);
  if (window.Run() && table) {
    // Display is used and not DisplayFitting, so the field gets the text in its own format and not
    // one shortened for the window.
    std::string text = calc.Display();
    PkFieldSet(table, number, text.c_str());
  }
  return kPkStay;
}
