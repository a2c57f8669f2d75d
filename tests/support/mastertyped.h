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
#include "maint/maintframe.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "records/custvend_record.h"
#include "records/msgcode_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "screens.h"

namespace mastertyped {

// A field of the screen and the text typed into it.
struct Typed {
  int field;
  std::string text;
};

// The screen run on the keys, then F10 and Esc: the record its save stored
// under the key.
template <typename Record, size_t N>
Record SavedBy(MaintFrame& screen, const std::string& keys, int file, const char (&key)[N]) {
  HookRecorder typed(keys + " F10 Esc");
  screen.Run(nullptr);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  return company::CompanyFolder::ReadBack<Record>(file, key, N);
}

// The customer or vendor screen's input fields in the order Enter takes them.
inline std::vector<int> PartyInputOrder(bool customer) {
  std::vector<int> order;
  for (int n = kCVFieldCode; n <= kCVFieldMethod; ++n) order.push_back(n);
  const int first = customer ? kCFieldDepartment : kVFieldDefaultAcct;
  const int last = customer ? kCFieldShipVia : kVFieldCreditLimit;
  for (int n = first; n <= last; ++n)
    if (n != kCFieldTaxName && n != kCFieldTermsName && n != kVFieldTaxName && n != kVFieldTermsName)
      order.push_back(n);
  return order;
}

// A customer or vendor: its code (one on file opens), then each field's
// text in the cursor's order, typed over what it shows. The record as
// stored.
inline TagCustVend Party(bool customer, const char* code, std::vector<Typed> fields) {
  const std::vector<int> order = PartyInputOrder(customer);
  auto at = [&](int field) { return std::find(order.begin(), order.end(), field) - order.begin(); };
  std::sort(fields.begin(), fields.end(), [&](const Typed& a, const Typed& b) { return at(a.field) < at(b.field); });
  std::string keys = std::string("\"") + code + "\"";
  auto cursor = at(kCVFieldCode);
  for (const Typed& f : fields) {
    for (; cursor < at(f.field); ++cursor) keys += " Enter";
    keys += " \"" + f.text + "\"";
  }
  char key[sizeof(TagCustVend::code)] = {};
  CustVendCodeForm(key, code);
  CustVendScreen screen(customer);
  return SavedBy<TagCustVend>(screen, keys, customer ? kCustomerFile : kVendorFile, key);
}
inline TagCustVend Customer(const char* code, std::vector<Typed> fields) { return Party(true, code, fields); }
inline TagCustVend Vendor(const char* code, std::vector<Typed> fields) { return Party(false, code, fields); }

// New terms of net days: the code, its description, Enter past the kind
// (net days) and the discount percent, the discount days when given, then
// the net days. The record as stored.
inline TermsRec Terms(const char* code, const char* description, int netDays, int discountDays = 0) {
  std::string keys = std::string("\"") + code + "\" Enter";
  if (*description) keys += std::string(" \"") + description + "\"";
  keys += " Enter Enter Enter";
  if (discountDays) keys += " \"" + std::to_string(discountDays) + "\"";
  char key[sizeof(TermsRec::code)] = {};
  TermsCodeForm(key, code);
  TermsScreen screen;
  return SavedBy<TermsRec>(screen, keys + " Enter \"" + std::to_string(netDays) + "\"", kTermsFile, key);
}

// A new tax code: the code, then the first billing entry's account and
// percent, and the purchasing account and percent (the last two fields).
// The record as stored.
inline TagTax Tax(const char* code, const char* account, const char* billingPercent,
                  const char* purchasePercent = "") {
  std::string keys = std::string("\"") + code + "\" Enter Enter Enter \"" + account + "\" Enter \"" +
                     billingPercent + "\" Enter Ctrl+End Up \"" + account + "\" Enter";
  if (*purchasePercent) keys += std::string(" \"") + purchasePercent + "\"";
  char key[sizeof(TagTax::code)] = {};
  TaxCodeForm(key, code);
  TaxCodeScreen screen;
  return SavedBy<TagTax>(screen, keys, kTaxFile, key);
}

// A new message code: its code, the first line, Enter past the others, and
// whether it is the default ('Y' or 'N'). The record as stored.
inline MessageCodeRec Message(const char* code, const char* line, char defaultFlag) {
  char key[sizeof(MessageCodeRec::code)] = {};
  CodeStoredForm(key, code, sizeof key - 1);
  MsgCodeScreen screen;
  return SavedBy<MessageCodeRec>(
      screen, std::string("\"") + code + "\" Enter \"" + line + "\" Enter Enter Enter \"" + defaultFlag + "\"",
      kMessageCodeFile, key);
}

// A new shipping method: its code and name.
inline void ShipVia(const char* code, const char* name) {
  ScreenRecorder typed(std::string("\"") + code + "\" Enter \"" + name + "\" F10 Esc");
  EditShipVia(nullptr);
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
}

}  // namespace mastertyped
