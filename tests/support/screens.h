// A headless front end for screen tests: keys from a list or a key script,
// and the screen as it stood at every key read, so a test can ask what was
// shown while the code waited. When the keys run out, boxes and screens end
// as after Esc.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "panelkit/boxes.h"
#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"

class Peer;

class ScreenRecorder : public PkHeadless {
 public:
  ScreenRecorder() = default;
  ScreenRecorder(std::initializer_list<int32_t> keys) { FeedKeys(keys); }
  explicit ScreenRecorder(const std::vector<int32_t>& keys) { FeedKeys(keys); }
  explicit ScreenRecorder(const std::string& script);
  int32_t ReadKey() override;
  // Keys are handed over only when the code reads one, so that every wait
  // is seen with the screen it showed.
  bool KeyWaiting() override { return false; }
  // Whether any screen shown while a key was awaited held the text.
  bool Saw(const std::string& text) const { return Count(text) > 0; }
  int Count(const std::string& text) const;
  const std::vector<std::string>& Seen() const { return seen_; }
  size_t Waits() const { return seen_.size(); }
  // Whether the first line of message n was on screen.
  bool SawMessage(int n) const;
  void Clear() { seen_.clear(); }
  // Every screen seen, for failure messages.
  std::string All() const;

 protected:
  void Record();

 private:
  std::vector<std::string> seen_;
};

// Runs hook just before the hookAt-th key read (1 is the first): a test's
// chance to change the files while a screen waits.
class HookRecorder : public ScreenRecorder {
 public:
  explicit HookRecorder(const std::string& script) : ScreenRecorder(script) {}
  int32_t ReadKey() override;
  std::function<void()> hook;
  size_t hookAt = 0;

 private:
  size_t reads_ = 0;
};

// The keys of before, then those of after: every record-manager report made
// until the first key of after is read is dropped, so that a test reads only
// the reports that part of the typing brought. Built with the reports'
// capture (corefiles.cpp).
class ReportsAfter : public HookRecorder {
 public:
  ReportsAfter(const std::string& before, const std::string& after);
};

// Closes every box and screen with Esc as it comes, keeping what it showed.
class EscRecorder : public ScreenRecorder {
 public:
  int32_t ReadKey() override;
};

// EscRecorder that counts the keys awaited while a write transaction is
// open: a box shown there would hold every other station's saves.
class TxnWatch : public EscRecorder {
 public:
  int32_t ReadKey() override;
  int insideTxn = 0;
};

// Keeps the field under the cursor of the waiting form at every key read
// (-1 when no form waits), and lets a test look at that form then.
class FormProbe : public ScreenRecorder {
 public:
  explicit FormProbe(const std::string& script) : ScreenRecorder(script) {}
  int32_t ReadKey() override;
  std::vector<int> visited;
  // The read's index and the waiting form; not called when none waits.
  std::function<void(int, TagForm*)> probe;
};

// Holds a screen open in a peer process: at the first key read it sends 'W'
// and waits for the other side's byte; then the keys run out.
class HoldingKeys : public ScreenRecorder {
 public:
  explicit HoldingKeys(Peer& peer) : peer_(peer) {}
  int32_t ReadKey() override;

 private:
  Peer& peer_;
  bool done_ = false;
};
