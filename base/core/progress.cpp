/*
 * Progress displays for long work: ProgDlg is a box with two text lines and a stepping bar,
 * CProgress a plain counter. ProgDlg keeps its texts, range, step and position in its own members
 * and passes them on while a box is open, so it can be set up and stepped while hidden. Destroy
 * ends its use, and calls made after that do nothing.
 */
#include "core/progress.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

// exists_ is set before the body runs, because the setters return at once without it. Show comes
// last, so the box opens with its range and step already in place.
ProgDlg::ProgDlg(int low, int high, int step, bool withCancel, bool greyClose, bool show, const char* title)
    : exists_(true), withCancel_(withCancel) {
  ProgDlgProc(0, kDlgMsgInit, 0, 0);
  ClearText();
  SetRange(static_cast<unsigned>(low), high);
  SetStep(step);
  if (show) Show();
}

ProgDlg::~ProgDlg() { Destroy(); }

// Opens the box and brings it up to the state kept in the members. A box that fails to open leaves
// box_ at 0, and the dialog goes on working hidden.
void ProgDlg::Open() {
  if (box_ > 0) return;
  box_ = PkProgressOpen(nullptr, withCancel_);
  if (box_ <= 0) {
    box_ = 0;
    return;
  }
  PkProgressText(box_, 0, lines_[0]);
  PkProgressText(box_, 1, lines_[1]);
  PkProgressRange(box_, low_, high_);
  // Steps taken while hidden show at once.
  if (pos_ != low_) {
    // One step of the whole distance: from low 0, three hidden steps of 5 become a single step of
    // 15. The real step size is put back afterwards.
    PkProgressStepSet(box_, pos_ - low_);
    PkProgressStep(box_);
  }
  PkProgressStepSet(box_, step_);
}

int ProgDlg::Show() {
  if (!exists_) return 0;
  Open();
  return box_ > 0 ? 1 : 0;
}

// Runs its work once; a second call, such as the destructor's after an explicit Destroy, returns
// 0.
int ProgDlg::Destroy() {
  if (!exists_) return 0;
  if (box_ > 0) PkProgressClose(box_);
  box_ = 0;
  exists_ = false;
  ProgDlgProc(0, kDlgMsgDestroy, 0, 0);
  return 1;
}

bool ProgDlg::IsOpen() const { return exists_; }

int ProgDlg::ClearText() {
  if (!exists_) return 0;
  ClearLine(0);
  ClearLine(1);
  return 1;
}

int ProgDlg::ClearLine(int line) { return SetText(line, "", 0); }

int ProgDlg::SetText(int line, const char* text, int ignored) {
  if (!exists_ || line < 0 || line > 1) return 0;
  std::snprintf(lines_[line], sizeof lines_[line], "%s", text ? text : "");
  if (box_ > 0) PkProgressText(box_, line, lines_[line]);
  return 1;
}

int ProgDlg::SetTextRes(int line, const char* name, int ignored) {
  if (!exists_ || line < 0 || line > 1) return 0;
  char text[261] = {};
  // A text that cannot be read gives an empty line, not a partly filled one.
  if (name && PkResourceTextGet(name, text, sizeof text) != 0) text[0] = 0;
  return SetText(line, text, ignored);
}

void ProgDlg::SetRange(unsigned low, int high) {
  if (!exists_) return;
  low_ = static_cast<int32_t>(low);
  high_ = high;
  // A new range starts from its low end, so steps taken before are forgotten.
  pos_ = low_;
  if (box_ > 0) PkProgressRange(box_, low_, high_);
}

void ProgDlg::SetStep(int step) {
  if (!exists_) return;
  step_ = step;
  if (box_ > 0) PkProgressStepSet(box_, step_);
}

// Returns the position before the step. In a range of 0 to 100, a step of 5 from 98 reaches 103
// and continues at 3; exactly 100 stays at 100.
int ProgDlg::StepIt() {
  if (!exists_) return 0;
  int before = pos_;
  pos_ += step_;
  if (pos_ > high_) pos_ = low_ + (pos_ - high_);  // a full bar starts again, as the bar does
  if (box_ > 0) PkProgressStep(box_);
  PkMessagePump();
  return before;
}

intptr_t ProgDlgProc(intptr_t window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kDlgMsgInit:
      return 1;
    case kDlgMsgCommand:
      if ((wParam & 0xFFFF) == kDlgIdCancel || (wParam & 0xFFFF) == kDlgIdClose) {
        // Cancel and close become an Esc key in the queue, where the running work can find it like
        // a typed one.
        PkKeyQueue(kPkKeyEsc);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// Gives the load address of the module that contains this function, or null when dladdr cannot
// tell.
void* ProgDlgInstanceHandle() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ProgDlgInstanceHandle), &info)) return info.dli_fbase;
  return nullptr;
}

CProgress::CProgress(const char* name, int32_t total) {
  box_ = PkCountOpen(name, total);
  // A failed open is kept as 0, so the later calls skip the box.
  if (box_ < 0) box_ = 0;
}

CProgress::~CProgress() {
  if (box_ > 0) PkCountClose(box_);
}

void CProgress::Step() {
  // Counted even without a box; the box is given the running total, not an increment.
  ++count_;
  if (box_ > 0) PkCountStep(box_, count_);
}
