// The progress callback a caller hands to the automatic payment and purchase
// order engines, and the small object through which a long operation talks
// to it. The engines show nothing themselves: the caller draws what the hook
// reports.
#pragma once
#include <cstdint>

// What a report means; a and b as listed.
enum ProgressHookType : int32_t {
  kHookOpen = 0,        // a 0, b the range
  kHookClose = 1,       // a 0, b 0
  kHookText = 2,        // a the zero-terminated text, b 0
  kHookStep = 3,        // a the steps, b the running total since the open
  kHookOrdersBegin = 4, // a copy of the session, b 0
  kHookOrdersEnd = 5,   // a copy of the session, b 0
  kHookOrderDone = 6,   // a copy of the session, b copy of the order written
};

// Owned by the caller. Called only when both the block and the callback are
// there; the result is not looked at.
struct ProgressHook {
  using Callback = int (*)(intptr_t user, int32_t type, intptr_t a, intptr_t b);
  Callback callback = nullptr;
  intptr_t user = 0;
};

// Made where a long operation opens its display: its end sends a close, so
// every open is followed by a close on every way out.
class HookProgress {
 public:
  explicit HookProgress(const ProgressHook* hook) : hook_(hook) {}
  ~HookProgress() { Send(kHookClose, 0, 0); }
  HookProgress(const HookProgress&) = delete;
  HookProgress& operator=(const HookProgress&) = delete;

  void Open(int32_t range) {
    total_ = 0;
    Send(kHookOpen, 0, range);
  }
  void Text(const char* text) { Send(kHookText, reinterpret_cast<intptr_t>(text), 0); }
  void Step(int32_t n) {
    total_ += n;
    Send(kHookStep, n, total_);
  }
  void Close() { Send(kHookClose, 0, 0); }
  void Send(int32_t type, intptr_t a, intptr_t b) const {
    if (hook_ && hook_->callback) hook_->callback(hook_->user, type, a, b);
  }
  int32_t Total() const { return total_; }

 private:
  const ProgressHook* hook_;
  int32_t total_ = 0;
};
