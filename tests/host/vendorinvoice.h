// A vendor's open invoice made as a user makes it: the vendor on its own
// screen with the shipped tax code STAX and the terms given, the invoice
// typed on Transactions > Payables Transactions and saved with F10.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"
#include "run.h"

namespace hostprog {

struct VendorInvoice {
  const char* vendor;
  const char* name;
  const char* invoice;
  double amount;
  const char* terms = "DUE";    // shipped: due on the invoice's date
  const char* account = "5201";  // the sample company's expense account
};

// A vendor already on file is kept.
inline void VendorInvoiceTyped(const std::string& vantrel, const std::string& company, const VendorInvoice& vi) {
  bool known = false;
  for (const TagCustVend& v : Records<TagCustVend>(company + "/ZORVEND.DB"))
    known = known || Trim(v.code, sizeof v.code) == vi.vendor;
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.2f", vi.amount);
  std::vector<std::string> scripts;
  if (!known)
    scripts.push_back("Alt+E \"v\" \"" + std::string(vi.vendor) + "\" Enter \"" + vi.name +
                      "\" F10 Enter \"STAX\" Enter \"" + vi.terms + "\" F10 Esc");
  scripts.push_back("Alt+T \"p\" Enter \"" + std::string(vi.vendor) + "\" Enter Enter \"" + vi.invoice +
                    "\" Enter*9 Enter \"" + amount + "\" Enter \"" + vi.account + "\" Enter Enter \"" + amount +
                    "\" F10");
  for (const std::string& script : scripts) {
    const testrun::Result r = testrun::Run({vantrel, "--keys", script, company});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  bool open = false;
  for (const TagOpenInvoice& item : Records<TagOpenInvoice>(company + "/ZORAPOP.DB"))
    open = open || (Trim(item.code, sizeof item.code) == vi.vendor &&
                    Trim(item.invoiceNumber, sizeof item.invoiceNumber) == vi.invoice);
  ASSERT_TRUE(open) << vi.vendor << " " << vi.invoice << " has no open item";
}

}  // namespace hostprog
