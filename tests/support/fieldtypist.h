// Keys typed as a user who watches the cursor: Enter until it stands on
// each field in turn, the field's own keys there, then the tail's.
#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "panelkit/panelkit.h"
#include "screens.h"

namespace fieldtypist {

// Enter until the cursor stands on each field in turn, the field's keys
// there, then the tail's keys.
class Typist : public ScreenRecorder {
 public:
  Typist(std::vector<std::pair<int, std::string>> fields, std::string tail)
      : Typist(std::string(), std::move(fields), std::move(tail)) {}
  // lead: keys typed first, up to the form whose fields follow.
  Typist(std::string lead, std::vector<std::pair<int, std::string>> fields, std::string tail)
      : ScreenRecorder(std::move(lead)), fields_(std::move(fields)), tail_(std::move(tail)) {
    std::stable_sort(fields_.begin(), fields_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  int32_t ReadKey() override {
    if (KeysLeft() == 0) Next();
    return ScreenRecorder::ReadKey();
  }
  // The fields the cursor never reached.
  std::string Missed() const {
    std::string out;
    for (size_t i = next_; i < fields_.size(); ++i) out += " " + std::to_string(fields_[i].first);
    return out;
  }

 private:
  void Next() {
    TagForm* form = PkFormCurrent();
    if (next_ < fields_.size() && form && enters_ < 80) {
      if (PkFieldCurrent(form) == fields_[next_].first) {
        Feed(fields_[next_++].second);
        enters_ = 0;
      } else {
        Feed("Enter");
        ++enters_;
      }
      return;
    }
    if (tailFed_) return;
    tailFed_ = true;
    Feed(tail_);
  }

  std::vector<std::pair<int, std::string>> fields_;
  std::string tail_;
  size_t next_ = 0;
  int enters_ = 0;
  bool tailFed_ = false;
};

}  // namespace fieldtypist
