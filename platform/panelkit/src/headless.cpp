// The headless front end: keys from a script, the screen read by tests.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <utility>

#include "internal.h"

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace {

// Turns a text script into key codes and hands them out one per read, in place of a live keyboard.
// The parser fills a list of codes and a matching list of typed-ahead flags. Feeding appends both
// to two queues kept at the same length, and keys are not removed from them. Instead one index
// moves forward, both when a key is read and when typed-ahead keys are discarded. Constructing the
// object makes it the current front end, and destroying it gives the place back.
bool Space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// A script of a whole session is read once, a key at a time: no piece of it
// is copied.
bool PkKeyScriptParse(const std::string& script, std::vector<int32_t>* keys, std::string* error,
                      std::vector<bool>* ahead) {
  const std::string_view text(script);
  size_t i = 0;
  bool typedAhead = false;
  // The keys typed ahead, [from, to) in keys; marked once at the end.
  std::vector<std::pair<size_t, size_t>> marked;
  // Closes the group of codes pushed since from. The flag is cleared even when the group is empty,
  // as with "" or a repeat of 0, so a '~' never carries over to the next key.
  auto mark = [&](size_t from) {
    if (typedAhead && keys->size() > from) marked.emplace_back(from, keys->size());
    typedAhead = false;
  };
  keys->reserve(keys->size() + text.size());  // no more keys than characters but for repeats
  // The scans move j and leave i at the start of the key or quote, so the position reported is
  // where the faulty piece begins, counted from 1. Codes read before the error stay in keys; Feed
  // parses into a list of its own, so a script that fails queues nothing.
  auto fail = [&](const std::string& why) {
    if (error) *error = "key script, at character " + std::to_string(i + 1) + ": " + why;
    return false;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (Space(c)) {
      if (typedAhead) return fail("'~' stands before no key");
      ++i;
      continue;
    }
    if (c == '~') {
      if (typedAhead) return fail("'~' twice");
      typedAhead = true;
      ++i;
      continue;
    }
    const size_t first = keys->size();
    if (c == '"') {
      size_t j = i + 1;
      bool closed = false;
      while (j < text.size()) {
        char ch = text[j++];
        if (ch == '"') {
          closed = true;
          break;
        }
        // A backslash makes the next character literal, so \" does not close the text and \n is
        // the letter n.
        if (ch == '\\' && j < text.size()) ch = text[j++];
        keys->push_back(static_cast<unsigned char>(ch));
      }
      if (!closed) return fail("the quoted text is not closed");
      mark(first);
      i = j;
      continue;
    }
    size_t j = i;
    while (j < text.size() && !Space(text[j]) && text[j] != '"') ++j;
    const std::string_view whole = text.substr(i, j - i);
    std::string_view token = whole;
    int repeat = 1;
    // "Down*3" splits into the name "Down" and the count 3. Six digits at most keep the count
    // within an int.
    if (const size_t star = token.find('*'); star != std::string_view::npos) {
      const std::string_view n = token.substr(star + 1);
      token = token.substr(0, star);
      if (n.empty() || n.size() > 6) return fail("bad repeat in '" + std::string(whole) + "'");
      repeat = 0;
      for (char d : n) {
        if (d < '0' || d > '9') return fail("bad repeat in '" + std::string(whole) + "'");
        repeat = repeat * 10 + (d - '0');
      }
    }
    const int32_t code = pk::KeyFromName(token);
    if (!code) return fail("unknown key '" + std::string(token) + "'");
    keys->insert(keys->end(), static_cast<size_t>(std::max(repeat, 0)), code);
    mark(first);
    i = j;
  }
  if (typedAhead) return fail("'~' stands before no key");
  if (ahead) {
    ahead->resize(keys->size(), false);
    for (const auto& [from, to] : marked) std::fill(ahead->begin() + std::ptrdiff_t(from), ahead->begin() + std::ptrdiff_t(to), true);
  }
  return true;
}

PkHeadless::PkHeadless() {
  previous_ = PkFrontEndGet();
  PkFrontEndSet(this);
}

PkHeadless::PkHeadless(const std::string& script) : PkHeadless() { Feed(script); }

PkHeadless::~PkHeadless() {
  // A front end installed after this one is left in place. The earlier one is set again only if
  // PkFrontEndLive still accepts it.
  if (PkFrontEndGet() == this) PkFrontEndSet(PkFrontEndLive(previous_) ? previous_ : nullptr);
}

bool PkHeadless::Feed(const std::string& script) {
  std::vector<int32_t> keys;
  std::vector<bool> ahead;
  if (!PkKeyScriptParse(script, &keys, &error_, &ahead)) return false;
  FeedKeys(keys);
  // FeedKeys has just lengthened ahead_ with false for each new key, so this script's flags belong
  // at its very end.
  std::copy(ahead.begin(), ahead.end(), ahead_.end() - static_cast<std::ptrdiff_t>(ahead.size()));
  return true;
}

void PkHeadless::FeedKeys(const std::vector<int32_t>& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  ahead_.resize(keys_.size(), false);
  // Fresh keys end the dry spell, so running out again writes a new message.
  dry_ = false;
}

void PkHeadless::DiscardTypeAhead() {
  // Stops at the first key not marked: with flags true, true, false the index moves by two.
  for (; next_ < keys_.size() && ahead_[next_]; ++next_) ++discarded_;
}

bool PkHeadless::LastKeyTypedAhead() const { return next_ > 0 && next_ <= keys_.size() && ahead_[next_ - 1]; }

int32_t PkHeadless::ReadKey() {
  if (next_ < keys_.size()) return keys_[next_++];
  // The message is written once per dry spell; further reads just return kPkKeyNone.
  if (!dry_) {
    dry_ = true;
    TagForm* f = PkFormCurrent();
    dryMessage_ = "the key script ran dry after " + std::to_string(next_) + " keys while ";
    if (f)
      dryMessage_ += "a form waited on field " + std::to_string(PkFieldCurrent(f)) +
                     (f->window.resource[0] ? std::string(" of ") + f->window.resource : std::string());
    else
      dryMessage_ += "the run-time waited for a key";
  }
  return kPkKeyNone;
}

bool PkHeadless::KeyWaiting() { return next_ < keys_.size(); }
