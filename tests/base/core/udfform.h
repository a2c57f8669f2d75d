// A headless form of twelve fields (six texts, four amounts, two dates) from
// field 1 on, for the user-defined-field screen transfers.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"

namespace udfform {

inline int32_t End(TagForm*) { return kPkEnd; }

class Form {
 public:
  // allText: twelve text fields, as the label settings show them.
  explicit Form(bool allText = false) {
    for (uint8_t n = 1; n <= 12; ++n) {
      FieldTableEntry e{};
      e.number = n;
      e.row = n;
      e.column = 20;
      std::snprintf(e.format, sizeof e.format, "%s", n <= 6 || allText ? "%-40s" : n <= 10 ? "%10.2f" : "nn/nn/nn");
      fields_.push_back(e);
    }
    fields_.push_back(FieldTableEntry{});
    EXPECT_EQ(PkSessionStart(&form_), 0);
    EXPECT_NE(PkTemplateLoad(&form_, fields_.data(), 1), 0);
    EXPECT_EQ(PkWindowOpen(&form_.window, 1, 0, 15, 79, kPkFrameSingle, 0, 32, " Fields "), 0);
    PkKeyBind(&form_.keys, kPkKeyF10, End);
  }
  ~Form() {
    PkWindowClose(&form_.window);
    PkSessionEnd(&form_);
  }
  // Types the script; every key must be used.
  void Type(const std::string& script) {
    PkHeadless keys;
    ASSERT_TRUE(keys.Feed(script)) << keys.Error();
    PkFormRun(&form_, 1);
    EXPECT_FALSE(keys.Dry()) << keys.DryMessage();
  }
  std::string Text(int n) const { return PkFieldText(fields_.data(), n); }
  TagForm* get() { return &form_; }

 private:
  TagForm form_{};
  std::vector<FieldTableEntry> fields_;
};

}  // namespace udfform
