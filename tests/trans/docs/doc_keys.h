// The keys a user types on a document window's header and lines pages, for
// fixtures of any folder that type their documents.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "docs/doc_lines.h"
#include "panelkit/panelkit.h"
#include "records/doc_record.h"
#include "screens.h"

namespace dockeys {

// Where a row's keys walk the cursor to the price field: the quantities
// before it differ by kind (a receiving has one, an invoice three) and by
// line, so the walk watches the cursor instead of counting Enters.
inline constexpr char kToPrice[] = " ToPrice ";

// Keys that empty a numeric field and type the text.
inline std::string Typed(const std::string& text) {
  std::string keys;
  for (int i = 0; i < 13; ++i) keys += "Del ";
  return keys + "\"" + text + "\"";
}

// A new row of the lines page: the item, past its description the
// quantity, in the price field the price (none: the item's own); End keeps
// it. Type it with DocKeys.
inline std::string Row(const char* item, double qty, double price = -1) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", qty);
  std::string keys = "\"" + std::string(item) + "\" Enter Enter " + Typed(text);
  if (price >= 0) {
    std::snprintf(text, sizeof text, "%.2f", price);
    keys += kToPrice + Typed(text);
  }
  return keys + " End ";
}

// Keys on a receiving's stored line, from its item to the next line's: the
// quantity received typed over.
inline std::string Received(double qty) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", qty);
  return "Enter Enter " + Typed(text) + " Enter Enter Enter Enter ";
}

// The launch of a receiving by its order's number and its receipt.
inline std::string Receipt(const std::string& order, int receipt) {
  return "tranno='" + order + "' mrno='" + std::to_string(receipt) + "'";
}

// A document's number as typed, without the blanks of its stored form.
inline std::string Number(const TagBiPoHeader& h) {
  std::string n(h.docNumber, strnlen(h.docNumber, sizeof h.docNumber));
  return n.erase(0, std::min(n.size(), n.find_first_not_of(' ')));
}

// Types a script as a user who, at each kToPrice, presses Enter until the
// row's cursor stands on the price field and then goes on.
class DocKeys : public FormProbe {
 public:
  explicit DocKeys(const std::string& script) : FormProbe("") {
    const std::string mark = kToPrice;
    size_t at = 0;
    for (size_t found; (found = script.find(mark, at)) != std::string::npos; at = found + mark.size())
      parts_.push_back(script.substr(at, found - at));
    parts_.push_back(script.substr(at));
    EXPECT_TRUE(Feed(parts_[0])) << Error();
  }
  int32_t ReadKey() override {
    if (KeysLeft() == 0 && next_ < parts_.size()) {
      TagForm* form = PkFormCurrent();
      if (form && PkFieldCurrent(form) == kLfPrice) {
        EXPECT_TRUE(Feed(parts_[next_++])) << Error();
        enters_ = 0;
      } else if (++enters_ > kLfCount) {
        ADD_FAILURE() << "the cursor never reached the price field";
        parts_.resize(next_);
      } else {
        Feed("Enter");
      }
    }
    return FormProbe::ReadKey();
  }

 private:
  std::vector<std::string> parts_;
  size_t next_ = 1;
  int enters_ = 0;
};

}  // namespace dockeys
