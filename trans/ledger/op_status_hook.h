// The operation-status object: answers an engine's progress hook with the
// progress dialog, for as long as one engine call runs. Made on the caller's
// stack around the call; a dialog the engine leaves open closes with it.
#pragma once
#include <cstdint>
#include <memory>

#include "core/progress.h"
#include "core/progresshook.h"

class OpStatusHook {
 public:
  OpStatusHook();
  virtual ~OpStatusHook();
  OpStatusHook(const OpStatusHook&) = delete;
  OpStatusHook& operator=(const OpStatusHook&) = delete;

  // The block to hand to the engine.
  const ProgressHook* GetHook() const { return &hook_; }
  // An open while a dialog is open closes the first: no dialog outlives the
  // job that opened it.
  void OpenDialog(int32_t low, int32_t high);
  void CloseDialog();
  void SetText(const char* text);
  // The bar advances by n; the screen is brought up to date and keys read.
  void Step(int32_t n);
  // Null while no dialog is open.
  const ProgDlg* Dialog() const { return dialog_.get(); }

 protected:
  // An object that answers more of the hook's types hands in its own
  // callback; the user data stays the object.
  explicit OpStatusHook(ProgressHook::Callback callback);

 private:
  ProgressHook hook_;
  std::unique_ptr<ProgDlg> dialog_;
};

// The hook function: user is the OpStatusHook. False for a null user; true
// otherwise, also for a type it does not know (which does nothing).
int OpStatusHookProc(intptr_t user, int32_t type, intptr_t a, intptr_t b);
