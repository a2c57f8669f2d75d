// A company where products, services and customers are typed on their
// screens: made as File > New makes it, then the accounts the product screen
// asks for (sales, sales returns, cost of sales), the inventory account a
// beginning balance is booked to, and receivables and payables accounts
// typed, each set as the interface's. Only programs that link the File-menu library
// include it.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company.h"
#include "core/users.h"
#include "filenew.h"
#include "mastertyped.h"
#include "records/interfacepref_record.h"
#include "settingstyped.h"

namespace itemcompany {

// The folder (a CompanyFolder's) made the company, the caller signed on as
// a supervisor.
inline void Made(const std::string& folder, const char* name) {
  filenew::Made(folder, name);
  if (::testing::Test::HasFatalFailure()) return;
  company::CompanyFolder::SignedOnAs(kAccessSupervisor, nullptr);
  mastertyped::Accounts({{"1200", "Receivables", "A"},
                         {"1300", "Inventory", "A"},
                         {"2000", "Payables", "L"},
                         {"4000", "Sales", "R"},
                         {"4100", "Sales returns", "R"},
                         {"5000", "Cost of sales", "E"}});
  settingstyped::Interface({{kIfaceReceivables, "1200"},
                            {kIfacePayables, "2000"},
                            {kIfaceInventory, "1300"},
                            {kIfaceCostOfSales, "5000"},
                            {kIfaceSales, "4000"},
                            {kIfaceSalesReturns, "4100"}});
}

// A customer on the cash method typed on its screen, named by its code, on
// the receivables account, with the other fields given. The record as stored.
inline TagCustVend Customer(const char* code, std::vector<mastertyped::Typed> fields = {}) {
  fields.insert(fields.end(), {{kCVFieldName, code}, {kCVFieldMethod, "C"}, {kCFieldControlAcct, "1200"}});
  return mastertyped::Customer(code, fields);
}

// A vendor on the cash method typed on its screen, as Customer.
inline TagCustVend Vendor(const char* code, std::vector<mastertyped::Typed> fields = {}) {
  fields.insert(fields.end(), {{kCVFieldName, code}, {kCVFieldMethod, "C"}, {kVFieldControlAcct, "2000"}});
  return mastertyped::Vendor(code, fields);
}

}  // namespace itemcompany
