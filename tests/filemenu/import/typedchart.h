// Accounts of level 1 typed on the account screen, as the import and
// export tests' companies need them: general or detail, with a description
// and a consolidation number where given.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mastertyped.h"

namespace typedchart {

struct Row {
  const char* number;
  const char* type;                 // A, L, C, R or E as typed
  std::string description = "";     // the number when blank; as typed (\" for a quote)
  const char* cls = "D";            // D detail or G general
  const char* consolidation = "";
};

// Typed in one run of the account screen, each saved with F10; the accounts
// as stored.
inline std::vector<TagAccount> Typed(const std::vector<Row>& rows) {
  std::vector<mastertyped::CursorTypist::Record> records;
  for (const Row& r : rows) {
    std::vector<mastertyped::Typed> fields = {{kAcctFieldDescription, r.description.empty() ? r.number : r.description},
                                              {kAcctFieldClass, r.cls},
                                              {kAcctFieldLevel, "1"},
                                              {kAcctFieldType, r.type}};
    if (*r.consolidation) fields.push_back({kAcctFieldConsolidation, r.consolidation});
    records.push_back({r.number, std::move(fields)});
  }
  mastertyped::CursorTypist typed(AccountFieldTable(), std::move(records), "F10", "F10 Esc");
  AccountScreen screen;
  screen.Run(nullptr);
  EXPECT_EQ(typed.Missed(), "") << typed.All();
  EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  std::vector<TagAccount> stored;
  for (const Row& r : rows) {
    char key[sizeof(TagAccount::accountNumber)] = {};
    AcctNumberPut(key, r.number);
    stored.push_back(company::CompanyFolder::ReadBack<TagAccount>(kAcctFile, key, sizeof key));
    EXPECT_EQ(stored.back().accountClass, *r.cls) << r.number << "\n" << typed.All();
  }
  return stored;
}

}  // namespace typedchart
