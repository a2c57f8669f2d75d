// Progress displays of long jobs: the progress dialog (two text lines, a bar
// and an optional Cancel that queues Esc for the job) and the counting box.
#pragma once
#include <cstdint>

#include "core/export.h"

// The dialog procedure's messages and command ids.
inline constexpr unsigned kDlgMsgDestroy = 0x0002;
inline constexpr unsigned kDlgMsgInit = 0x0110;
inline constexpr unsigned kDlgMsgCommand = 0x0111;
inline constexpr uintptr_t kDlgIdCancel = 2;
inline constexpr uintptr_t kDlgIdClose = 8;

class ZORBASE_API ProgDlg {
 public:
  // title is accepted for callers that pass one ("Operation Status"); the
  // dialog keeps its own caption.
  ProgDlg(int low, int high, int step, bool withCancel, bool greyClose, bool show, const char* title);
  ~ProgDlg();
  ProgDlg(const ProgDlg&) = delete;
  ProgDlg& operator=(const ProgDlg&) = delete;

  int Show();
  int Destroy();
  bool IsOpen() const;
  int ClearText();
  int ClearLine(int line);
  int SetText(int line, const char* text, int ignored = 0);
  // A named text of the screen resources (null: empty).
  int SetTextRes(int line, const char* name, int ignored = 0);
  // The whole range is kept: a high end above 65,535 still moves the bar.
  void SetRange(unsigned low, int high);
  void SetStep(int step);
  // Advances by one step; the position before.
  int StepIt();
  int32_t Position() const { return pos_; }
  int32_t High() const { return high_; }
  static int Line1Id() { return 1001; }
  static int Line2Id() { return 1002; }
  static int BarId() { return 1003; }

 private:
  void Open();
  bool exists_ = false;   // the dialog was made and not destroyed
  int box_ = 0;           // the run-time's progress box while shown
  bool withCancel_ = false;
  char lines_[2][261] = {};
  int32_t low_ = 0, high_ = 100, step_ = 1, pos_ = 0;
};

// The dialog procedure: init places and registers the dialog, Cancel or
// Close put Esc in the key queue (the dialog stays open), destroy
// unregisters. Returns 1 when it handled the message.
intptr_t ProgDlgProc(intptr_t window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Module handle of the library holding the dialog templates.
void* ProgDlgInstanceHandle();

// Counting box over a job that counts records.
class CProgress {
 public:
  ZORBASE_API CProgress(const char* name, int32_t total);
  ZORBASE_API ~CProgress();
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;
  ZORBASE_API void Step();
  int32_t Count() const { return count_; }

 private:
  int box_ = 0;
  int32_t count_ = 0;
};
