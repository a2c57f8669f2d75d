// Every message the customer, vendor and defaults screens show says what
// those screens mean by it: a number another screen also uses (the automatic
// purchase orders' terms and tax messages, the chart's purge question) must
// not bring that screen's text here. Read from the compiled message file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maint/custvend/custvend_defaults.h"
#include "maint/custvend/custvend_screen.h"
#include "panelkit/boxes.h"

namespace {

// Joins the lines with a newline between them and none at the end, so a two-line message compares
// equal to one literal with a single \n in it. A separator goes in only once something has been
// collected, so an empty first line leaves no trace. A number with no message gives "(missing)"
// instead of an empty string, which keeps it apart from a message that is blank.
std::string Text(int number) {
  std::vector<std::string> lines;
  if (PkMessageLines(number, &lines) != 0) return "(missing)";
  std::string all;
  for (const std::string& l : lines) all += (all.empty() ? "" : "\n") + l;
  return all;
}

// The expected texts are written out here in full rather than taken from the screens' code.
// Rewording a message in the message file therefore fails this test until its row is changed to
// match.
TEST(CustVendMessages, EveryNumberTheScreensShowCarriesTheirText) {
  // One message number and the whole text it must carry, lines joined as Text joins them.
  struct Case {
    int number;
    const char* text;
  };
  // Where customer and vendor need different words, the constant is the customer's number and the
  // vendor's text sits two above it: kMsgCVCodeMissing asks for a customer code and
  // kMsgCVCodeMissing + 2 for a vendor code. A renumbering has to move both of the pair. Messages
  // that fit both kinds have a single row. Those listed by bare number are checked the same way.
  // Some texts appear twice, under a kMsgCV and a kMsgDefaults constant, because each screen's
  // constant is checked for itself.
  const Case cases[] = {
      // customer and vendor screen
      {kMsgCVInterfaceMissing, "An interface account needed here is missing or may not be used.\n"
                               "Set the interface accounts first."},
      {kMsgCVAccountMissing, "An account is required here."},
      {kMsgCVDepartmentMissing, "Enter a department code."},
      {kMsgCVCodeMissing, "Enter a customer code."},
      {kMsgCVCodeMissing + 2, "Enter a vendor code."},
      {kMsgCVTermsMissing, "Enter a terms code."},
      {kMsgCVTaxMissing, "Enter a tax code."},
      {kMsgCVAccountNotOnFile, "The account was not found in the chart of accounts."},
      {kMsgCVTermsNotOnFile, "These payment terms are not on file."},
      {kMsgCVTaxNotOnFile, "This tax code is not on file."},
      {kMsgCVMessageNotOnFile, "This message code is not on file."},
      {kMsgCVHasBalance, "This record still has a balance. Clear the balance first."},
      {kMsgCVCashBalance, "A cash customer or vendor has no beginning balances."},
      {kMsgCVCashInvoice, "This customer pays in cash only and cannot be used here."},
      {kMsgCVGroupAccount, "This is a heading account. Choose a detail account."},
      {kMsgCVNotANumber, "This is not a number the field takes.\n"
                          "Use digits and one point; a minus sign only where negatives are allowed."},
      {kMsgCVOpenItems, "This customer has open items."},
      {kMsgCVOpenItems + 2, "This vendor has open items."},
      {kMsgCVHistoryQuestion, "This record has history. Continue?"},
      {kMsgCVDeleteQuestion, "Delete this customer?"},
      {kMsgCVDeleteQuestion + 2, "Delete this vendor?"},
      {kMsgCVSalesPersonMissing, "The salesperson is not on file."},
      {kMsgCV1099DeleteQuestion, "This vendor has 1099 amounts. They will be deleted too. Continue?"},
      {kMsgCVSameAccounts, "The ledger account cannot be the receivables account."},
      {kMsgCVSameAccounts + 2, "The ledger account cannot be the payables account."},
      {kMsgCVControlOpenItems, "This customer has open items: the receivables account cannot be changed."},
      {kMsgCVControlOpenItems + 2, "This vendor has open items: the payables account cannot be changed."},
      {kMsgCVShipViaMissing, "This ship-via code is not on file."},
      {kMsgCVMethodOpenItems, "This customer has open items. Change the balance method anyway?"},
      {kMsgCVMethodOpenItems + 2, "This vendor has open items. Change the balance method anyway?"},
      {kMsgCVControlDifference, "The difference account cannot be a receivables account."},
      {kMsgCVControlDifference + 2, "The difference account cannot be a payables account."},
      {kMsgCVAmountTooLarge, "The amount is too large."},
      {kMsgCVPurgeQuestion, "Delete every inactive customer?\nCustomers with a balance or open items are kept."},
      {kMsgCVPurgeQuestion + 2,
       "Delete every inactive vendor?\nVendors with a balance, open items or 1099 amounts are kept."},
      {kMsgCV1099Amounts, "This vendor has 1099 amounts and cannot be made inactive."},
      {kMsgCVCodeNotPassable, "This code holds a quote and cannot be passed on.\n"
                              "Open the report or the invoice from the menu instead."},
      {563, "This account is an interface account or a customer's or vendor's account\nand cannot be used here."},
      {1115, "Delete the notes too?"},
      {1499, "This User Id is not on file, or it may not use this command."},
      // beginning balances
      {13, "The date is not valid.\nType it as MM/DD/YY or MM/DD/YYYY."},
      {53, "The invoice number may not be blank."},
      {1053, "Leave this screen without saving?"},
      // defaults
      {kMsgDefaultsNotNumber, "This is not a number the field takes.\n"
                               "Use digits and one point; a minus sign only where negatives are allowed."},
      {kMsgDefaultsAmountTooLarge, "The amount is too large."},
      {kMsgDefaultsTermsMissing, "These payment terms are not on file."},
      {kMsgDefaultsTaxMissing, "This tax code is not on file."},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists all the wrong
  // numbers. The number is added to the failure because the two texts alone would not tell which
  // row it was.
  for (const Case& c : cases) EXPECT_EQ(Text(c.number), c.text) << "message " << c.number;
}

}  // namespace
