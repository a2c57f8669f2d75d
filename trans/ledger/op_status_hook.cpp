/*
 * Turns the progress messages an engine sends through a plain callback into calls on one progress
 * dialog. The hook block carries the object's own address, which OpStatusHookProc casts back, so
 * the object must stay alive and in place while the block is in use.
 */
#include "ledger/op_status_hook.h"

OpStatusHook::OpStatusHook() : OpStatusHook(&OpStatusHookProc) {}

OpStatusHook::OpStatusHook(ProgressHook::Callback callback) {
  hook_.callback = callback;
  hook_.user = reinterpret_cast<intptr_t>(this);
}

OpStatusHook::~OpStatusHook() { CloseDialog(); }

void OpStatusHook::OpenDialog(int32_t low, int32_t high) {
  CloseDialog();
  dialog_ = std::make_unique<ProgDlg>(low, high, 1, false, true, true, "Operation Status");
}

void OpStatusHook::CloseDialog() { dialog_.reset(); }

void OpStatusHook::SetText(const char* text) {
  if (dialog_) dialog_->SetText(0, text);
}

void OpStatusHook::Step(int32_t n) {
  // A step with no dialog open, before an open or after a close, does nothing.
  if (!dialog_) return;
  dialog_->SetStep(n);
  // The step itself lets the run-time redraw and take waiting keys (Esc).
  dialog_->StepIt();
}

int OpStatusHookProc(intptr_t user, int32_t type, intptr_t a, intptr_t b) {
  auto* self = reinterpret_cast<OpStatusHook*>(user);
  if (!self) return 0;
  switch (type) {
    case kHookOpen:
      self->OpenDialog(static_cast<int32_t>(a), static_cast<int32_t>(b));
      break;
    case kHookClose:
      self->CloseDialog();
      break;
    case kHookText:
      self->SetText(reinterpret_cast<const char*>(a));
      break;
    case kHookStep:
      self->Step(static_cast<int32_t>(a));
      break;
    default:
      break;
  }
  return 1;
}
