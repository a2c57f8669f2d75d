// The customer the credit checks ask about: C100 of a company made by
// File > New on 03/15/2024, on open items with tax ST (on 2200) and terms
// N30, a limit of 1000 typed on its screen, and a balance of 800.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "company.h"
#include "core/datafiletable.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "panelkit/util.h"
#include "usersfolder.h"

namespace creditcustomer {

inline void Made(const std::string& folder) {
  PkProgramDateSet(20240315);
  itemcompany::Made(folder, "Credit Test Company");
  if (::testing::Test::HasFatalFailure()) return;
  users::Opened();
  mastertyped::Accounts({{"2200", "Sales tax", "L"}});
  mastertyped::Tax("ST", "2200", "0");
  mastertyped::Terms("N30", "Net 30", 30);
  TagCustVend c = mastertyped::Customer("C100", {{kCVFieldName, "C100"},
                                                 {kCVFieldMethod, "O"},
                                                 {kCFieldTax, "ST"},
                                                 {kCFieldTerms, "N30"},
                                                 {kCFieldCreditLimit, "1000"}});
  ASSERT_EQ(c.balanceMethod, kBalanceOpenItem);
  ASSERT_DOUBLE_EQ(c.creditLimit, 1000);
  // The balance comes from invoices and receivables transactions, which
  // the maintenance tests do not link.
  c.balance = 800;
  company::CompanyFolder::Rewrite(kCustomerFile, c.code, sizeof c.code, c);
}

}  // namespace creditcustomer
