// Master records typed on their maintenance screens and saved with F10, as
// a user adds them: the screen's own checks and save write the record.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "records/custvend_record.h"
#include "screens.h"

namespace mastertyped {

// A field of the screen and the text typed into it.
struct Typed {
  int field;
  std::string text;
};

// The customer screen's input fields in the order Enter takes them.
inline std::vector<int> CustomerInputOrder() {
  std::vector<int> order;
  for (int n = kCVFieldCode; n <= kCVFieldMethod; ++n) order.push_back(n);
  for (int n = kCFieldDepartment; n <= kCFieldShipVia; ++n)
    if (n != kCFieldTaxName && n != kCFieldTermsName) order.push_back(n);
  return order;
}

// A new customer: its code, then each field's text in the cursor's order,
// F10 and Esc. The record as stored.
inline TagCustVend Customer(const char* code, std::vector<Typed> fields) {
  const std::vector<int> order = CustomerInputOrder();
  auto at = [&](int field) { return std::find(order.begin(), order.end(), field) - order.begin(); };
  std::sort(fields.begin(), fields.end(), [&](const Typed& a, const Typed& b) { return at(a.field) < at(b.field); });
  std::string keys = std::string("\"") + code + "\"";
  auto cursor = at(kCVFieldCode);
  for (const Typed& f : fields) {
    for (; cursor < at(f.field); ++cursor) keys += " Enter";
    keys += " \"" + f.text + "\"";
  }
  HookRecorder typed(keys + " F10 Esc");
  CustVendScreen screen(true);
  screen.Run(nullptr);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  char key[sizeof(TagCustVend::code)] = {};
  CustVendCodeForm(key, code);
  return company::CompanyFolder::ReadBack<TagCustVend>(kCustomerFile, key, sizeof key);
}

// A new shipping method: its code and name.
inline void ShipVia(const char* code, const char* name) {
  ScreenRecorder typed(std::string("\"") + code + "\" Enter \"" + name + "\" F10 Esc");
  EditShipVia(nullptr);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
}

}  // namespace mastertyped
