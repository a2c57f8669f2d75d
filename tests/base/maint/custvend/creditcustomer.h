// The customer the credit checks ask about: C100 of a company made by
// File > New on 03/15/2024, on open items with tax ST (on 2200) and terms
// N30, a limit of 1000 typed on its screen, and a balance of 800 posted.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "itemcompany.h"
#include "maint/custvend/custvend_balance_screen.h"
#include "mastertyped.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"
#include "records/terms_record.h"
#include "screens.h"
#include "usersfolder.h"

namespace creditcustomer {

// A balance of 800 for C100, typed on its beginning-balance screen and
// posted: an invoice of 760 and a debit memo of 40 (neither counts as
// unposted), on the terms of the given code.
inline void PostedBalance(const char* termsCode) {
  TermsRec terms{};
  for (const TermsRec& t : company::CompanyFolder::All<TermsRec>(kTermsFile))
    if (std::strncmp(t.code, termsCode, std::strlen(termsCode)) == 0) terms = t;
  FileHandle customers = company::Opened(kCustomerFile), items = company::Opened(kOIFileReceivables),
             accounts = company::Opened(kAcctFile);
  char key[nx::kMaxKeyLength] = {};
  CustVendCodeForm(key, "C100");
  TagCustVend rec{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, customers.get(), key, &rec, sizeof rec), 0);
  ScreenRecorder keys(
      "\"INV2\" Enter Enter Enter Enter Enter \"760\" Enter Enter "
      "\"DM3\" Enter \"D\" Enter Enter Enter Enter \"40\" Enter Enter F10");
  EditCVBal(kCVBalSideCustomer, customers.get(), items.get(), accounts.get(), &terms, &rec);
  NxUnlock(nx::kOpUnlockAll, customers.get(), 0);
  ASSERT_DOUBLE_EQ(rec.balance, 800) << keys.All();
}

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
  PostedBalance("N30");
}

}  // namespace creditcustomer
