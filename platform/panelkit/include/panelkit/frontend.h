// Front ends of the run-time: they give keys and show the virtual screen.
// The headless one reads keys from a script, for tests; the terminal one
// runs on ncurses, for people.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/export.h"

// A front end that goes away is never left as the run-time's current one, and
// PkFrontEndLive tells whether one still exists (to hand back to a previous
// front end only when it does).
class PANELKIT_EXPORT PkFrontEnd {
 public:
  PkFrontEnd();
  PkFrontEnd(const PkFrontEnd&) = delete;
  PkFrontEnd& operator=(const PkFrontEnd&) = delete;
  virtual ~PkFrontEnd();
  // Blocks for the next key; kPkKeyNone when there will be none.
  virtual int32_t ReadKey() = 0;
  // Whether a key is waiting (the keyboard poll).
  virtual bool KeyWaiting() { return false; }
  // Throws away what was typed ahead: keys typed before now that nothing has
  // read yet. A question whose answer cannot be undone asks for it so that
  // only a key typed after it shows answers it.
  virtual void DiscardTypeAhead() {}
  // Whether the key last read was typed ahead of the screen, and goes with
  // the type-ahead while it waits unread in the run-time's queue.
  virtual bool LastKeyTypedAhead() const { return false; }
  // Shows the screen as the run-time holds it now.
  virtual void Present() {}
  virtual void Beep() {}
};

// The front end the run-time reads keys from (not owned); null: none, every
// key read gives kPkKeyNone.
PANELKIT_EXPORT void PkFrontEndSet(PkFrontEnd* frontEnd);
PANELKIT_EXPORT PkFrontEnd* PkFrontEndGet();
PANELKIT_EXPORT bool PkFrontEndLive(const PkFrontEnd* frontEnd);

// ---- Headless ---------------------------------------------------------------
// Key script: tokens separated by blanks. "text" types its characters (\" and
// \\ inside); key names: Enter Tab Shift+Tab Esc Backspace Del Ins Home End
// PgUp PgDn Up Down Left Right Space F1..F10 Shift+F1..Shift+F10 Alt+A..Alt+Z
// Alt+0..Alt+9 Ctrl+Home Ctrl+End Shift+Up Shift+Down Shift+Left Shift+Right
// Alt+Backspace, or a code such as 0x4400; Name*N repeats. A token led by
// '~' (~"y", ~Enter*2) stands for keys a person typed ahead, before the
// screen that reads them was drawn: a question that throws type-ahead away
// drops them when they are the next keys; every other key answers it.
class PANELKIT_EXPORT PkHeadless : public PkFrontEnd {
 public:
  PkHeadless();
  // Installs itself as the front end; the previous one comes back on destruction.
  explicit PkHeadless(const std::string& script);
  ~PkHeadless() override;
  // Appends keys; false (and Error() tells why) when the script is malformed.
  bool Feed(const std::string& script);
  void FeedKeys(const std::vector<int32_t>& keys);
  int32_t ReadKey() override;
  bool KeyWaiting() override;
  void DiscardTypeAhead() override;
  bool LastKeyTypedAhead() const override;
  void Beep() override { ++beeps_; }

  // The script ran out while the run-time waited for a key; DryMessage says where.
  bool Dry() const { return dry_; }
  const std::string& DryMessage() const { return dryMessage_; }
  const std::string& Error() const { return error_; }
  size_t KeysLeft() const { return keys_.size() - next_; }
  size_t KeysRead() const { return next_; }
  int Beeps() const { return beeps_; }
  // Keys thrown away as type-ahead.
  size_t KeysDiscarded() const { return discarded_; }

 private:
  std::vector<int32_t> keys_;
  std::vector<bool> ahead_;  // per key: typed ahead
  size_t discarded_ = 0;
  size_t next_ = 0;
  bool dry_ = false;
  std::string dryMessage_;
  std::string error_;
  int beeps_ = 0;
  PkFrontEnd* previous_ = nullptr;
};

// Parses a key script into key codes; false with a message naming the token.
// ahead, when given, gets one mark per key: typed ahead ('~').
PANELKIT_EXPORT bool PkKeyScriptParse(const std::string& script, std::vector<int32_t>* keys, std::string* error,
                                      std::vector<bool>* ahead = nullptr);

// ---- Character set ----------------------------------------------------------
// The Unicode character of a CP437 byte, and a CP437 text (a screen dump) as
// UTF-8 for people; '\n' stays a line break.
PANELKIT_EXPORT char16_t PkCp437Char(uint8_t ch);
PANELKIT_EXPORT std::string PkCp437ToUtf8(const std::string& text);
// Text from outside (a folder name, UTF-8) as the screen holds it: each
// character CP437 has becomes its byte; any other character, a control
// character, and any byte that is not UTF-8, becomes '?'.
PANELKIT_EXPORT std::string PkUtf8ToCp437(const std::string& text);
// UTF-8 text from outside (an imported file) as stored: 0 and every
// character as its CP437 byte in *out; kPkTextNotUtf8 at a byte that starts
// no UTF-8 character, kPkTextNotStored at a character CP437 has no byte for,
// with its byte offset in *at (out untouched).
inline constexpr int kPkTextNotUtf8 = 1;
inline constexpr int kPkTextNotStored = 2;
PANELKIT_EXPORT int PkUtf8ToStored(const std::string& text, std::string* out, size_t* at);
// A folder or file path as typed on the screen (CP437) for the file system
// (UTF-8). A '?' stands for a character the screen could not show: when the
// path is not there as typed, the one existing path it matches with each '?'
// as any one character is taken.
PANELKIT_EXPORT std::string PkScreenPath(const std::string& text);

// ---- Terminal ------------------------------------------------------------------
// Starts the ncurses front end and installs it. Returns null (with the reason
// in *error) when there is no terminal or it is smaller than 80x25; the
// terminal is then left as it was. The terminal is restored when the object is
// destroyed, at exit and on a fatal signal.
PANELKIT_EXPORT std::unique_ptr<PkFrontEnd> PkTerminalStart(std::string* error);
