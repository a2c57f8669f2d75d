// The headless front end: keys from a script, the screen read by tests.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

bool PkKeyScriptParse(const std::string& script, std::vector<int32_t>* keys, std::string* error,
                      std::vector<bool>* ahead) {
  size_t i = 0;
  bool typedAhead = false;
  // Marks every key added since the token began.
  auto mark = [&](size_t from) {
    if (ahead) ahead->resize(keys->size(), false);
    if (ahead && typedAhead)
      for (size_t k = from; k < keys->size(); ++k) (*ahead)[k] = true;
    typedAhead = false;
  };
  auto fail = [&](const std::string& why) {
    if (error) *error = "key script, at character " + std::to_string(i + 1) + ": " + why;
    return false;
  };
  while (i < script.size()) {
    unsigned char c = static_cast<unsigned char>(script[i]);
    if (std::isspace(c)) {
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
      while (j < script.size()) {
        char ch = script[j++];
        if (ch == '"') {
          closed = true;
          break;
        }
        if (ch == '\\' && j < script.size()) ch = script[j++];
        keys->push_back(static_cast<unsigned char>(ch));
      }
      if (!closed) return fail("the quoted text is not closed");
      mark(first);
      i = j;
      continue;
    }
    size_t j = i;
    while (j < script.size() && !std::isspace(static_cast<unsigned char>(script[j])) && script[j] != '"') ++j;
    std::string token = script.substr(i, j - i);
    int repeat = 1;
    size_t star = token.find('*');
    if (star != std::string::npos) {
      std::string n = token.substr(star + 1);
      token = token.substr(0, star);
      if (n.empty() || n.size() > 6) return fail("bad repeat in '" + script.substr(i, j - i) + "'");
      for (char d : n)
        if (!std::isdigit(static_cast<unsigned char>(d))) return fail("bad repeat in '" + script.substr(i, j - i) + "'");
      repeat = std::stoi(n);
    }
    int32_t code = PkKeyFromName(token);
    if (!code) return fail("unknown key '" + token + "'");
    for (int k = 0; k < repeat; ++k) keys->push_back(code);
    mark(first);
    i = j;
  }
  if (typedAhead) return fail("'~' stands before no key");
  return true;
}

PkHeadless::PkHeadless() {
  previous_ = PkFrontEndGet();
  PkFrontEndSet(this);
}

PkHeadless::PkHeadless(const std::string& script) : PkHeadless() { Feed(script); }

PkHeadless::~PkHeadless() {
  if (PkFrontEndGet() == this) PkFrontEndSet(PkFrontEndLive(previous_) ? previous_ : nullptr);
}

bool PkHeadless::Feed(const std::string& script) {
  std::vector<int32_t> keys;
  std::vector<bool> ahead;
  if (!PkKeyScriptParse(script, &keys, &error_, &ahead)) return false;
  FeedKeys(keys);
  std::copy(ahead.begin(), ahead.end(), ahead_.end() - static_cast<std::ptrdiff_t>(ahead.size()));
  return true;
}

void PkHeadless::FeedKeys(const std::vector<int32_t>& keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  ahead_.resize(keys_.size(), false);
  dry_ = false;
}

void PkHeadless::DiscardTypeAhead() {
  for (; next_ < keys_.size() && ahead_[next_]; ++next_) ++discarded_;
}

bool PkHeadless::LastKeyTypedAhead() const { return next_ > 0 && next_ <= keys_.size() && ahead_[next_ - 1]; }

int32_t PkHeadless::ReadKey() {
  if (next_ < keys_.size()) return keys_[next_++];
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
