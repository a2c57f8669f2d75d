// F1 on the screens: every screen layout names a help topic the built help
// file holds, and F1 on every field of the screens' field tables opens a
// topic (its own or its screen's).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/msgscreens.h"
#include "helpcheck.h"
#include "maint/account/account_screen.h"
#include "maint/altaddress/altaddress_screen.h"
#include "maint/bom/bomprint_screen.h"
#include "maint/cash/cashbalance_screen.h"
#include "maint/cash/voidcheck_screen.h"
#include "maint/changecode/changecode_screen.h"
#include "maint/custvend/custvend_balance_screen.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/custvend/custvend_dialer.h"
#include "maint/custvend/custvend_history_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/custvend/custvend_view_screen.h"
#include "maint/fixedasset/fixedasset_screen.h"
#include "maint/journal/journal_screen.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "maint/product/product_defaults.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "maint/weightunit/weightunit_screen.h"
#include "msgfolder.h"
#include "settings/companyinfo.h"
#include "settings/interface_screen.h"
#include "settings/lookupsettings.h"
#include "settings/syspref_screen.h"
#include "settings/udfsettings.h"
#include "settings/useraccess.h"

namespace {

using HelpTopics = msgtest::MsgTest;

// Compares the help numbers used by the screens with the topics in the help file. One test parses
// the screen sources from the source tree into a single set of resources and looks up the topic of
// each layout. Another pairs layout names with the field tables the program uses and leaves the
// check of each pair to helpcheck. The last one looks at fields that bring a topic of their own.
// They all need the help file that FilePath(kHelpTextFile) names.
TEST_F(HelpTopics, EveryScreenLayoutNamesATopicTheHelpFileHolds) {
  const std::string topics = FilePath(kHelpTextFile);
  // One object for all the sources: each parse adds its layouts to it, so the loop further down
  // sees every screen.
  PkScreenResources res;
  for (const auto& e : std::filesystem::directory_iterator(VANTREL_SOURCE_DIR "/resources/screens")) {
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // Stops at the first source that does not parse, with the parser's message, since a partly
    // filled set would make the checks below meaningless.
    ASSERT_TRUE(PkScreenSourceParse(text.str(), e.path().filename(), &res, &error)) << error;
  }
  // Guards against an empty or nearly empty set, for which the loop below would pass without
  // having checked anything.
  ASSERT_GT(res.layouts.size(), 100u) << "the screen sources were not found";
  for (const auto& [key, layout] : res.layouts)
    EXPECT_TRUE(PkHelpTopicExists(topics.c_str(), layout.help))
        << layout.name << " names help topic " << layout.help << ", which the help file lacks";
  // The main window's (F1 there and the File menu's Help).
  EXPECT_TRUE(PkHelpTopicExists(topics.c_str(), 2));
}

TEST_F(HelpTopics, F1OnEveryFieldOfTheScreensOpensATopic) {
  using Table = const FieldBindings& (*)();
  // Each table is reached through a function pointer and fetched only when its row is checked.
  // Where the table depends on a flag, a lambda without captures supplies it and converts to the
  // same pointer type; its return type is spelled out because it would otherwise return a copy and
  // no longer match. A layout that serves two tables, such as RSSearchReplaceCode, has a row for
  // each. A new screen is covered only once it has a row here.
  const struct {
    const char* layout;
    Table table;
  } screens[] = {
      {"RSEditTaxCode", &TaxCodeFieldTable},
      {"RSEditTermsCode", &TermsFieldTable},
      {"RSEditWarehouses", &WarehouseFieldTable},
      {"RSEditSalesPerson", &SalesPersonFieldTable},
      {"RSEditMsgCode", &MsgCodeFieldTable},
      {"RSEditJournalCodes", &JournalFieldTable},
      {"RSEditShipVia", &ShipViaFieldTable},
      {"RSEditAccount", &AccountFieldTable},
      {"RSEditAcctBank", &AcctBankFieldTable},
      {"RSEditAcctBal", &AcctBalanceFieldTable},
      {"RSEditAcctHist", &AcctHistoryFieldTable},
      {"RSEditSTaxHistory", &TaxHistoryFieldTable},
      {"RSEditWeight", &WeightUnitFieldTable},
      {"RSEditFixedAssets", &FixedAssetFieldTable},
      {"RSCashOnLineBalance", &CashBalanceFieldTable},
      {"RSVoidCheck", &VoidCheckFieldTable},
      {"RSEditCustomer", &CustomerFieldTable},
      {"RSEditVendor", &VendorFieldTable},
      {"RSEditCustHist", []() -> const FieldBindings& { return CustVendHistoryFieldTable(true); }},
      {"RSEditVendHist", []() -> const FieldBindings& { return CustVendHistoryFieldTable(false); }},
      {"RSCustomerDefaults", []() -> const FieldBindings& { return CustVendDefaultsFieldTable(true); }},
      {"RSVendorDefaults", []() -> const FieldBindings& { return CustVendDefaultsFieldTable(false); }},
      {"RSEditCVBal", []() -> const FieldBindings& { return CustVendBalanceFieldTable(true); }},
      {"RSViewCustHistory", &CustViewFieldTable},
      {"RSEditAlternative", &AltAddressFieldTable},
      {"RSSearchReplaceCode", &ChangeCodeCustVendFieldTable},
      {"RSSearchReplaceCode", &ChangeCodeProductFieldTable},
      {"RSEditDialer", &DialerFieldTable},
      {"RSEditUserAccess", &UserAccessFieldTable},
      {"RSUDFSettings", &UDFSettingsFieldTable},
      {"RSEditCompanyId", &CompanyInfoFieldTable},
      {"RSEditInterface", &InterfaceFieldTable},
      {"RSEditSystemLook", &LookupSettingsFieldTable},
      {"RSEDITSYSTEMPREF", &SysPrefFieldTable},
      {"RSEditPriceBreaks", &PriceBreakFieldTable},
      {"RSProductDefaults", &ProductDefaultsFieldTable},
      {"RSGetPrnBOM", &BomPrintFieldTable},
  };
  for (const auto& s : screens) {
    // The expectations sit in a shared helper, so without the layout's name a failure would not
    // tell which screen it came from.
    SCOPED_TRACE(s.layout);
    helpcheck::ExpectEveryFieldOpensATopic(s.layout, s.table());
  }
}

// Fields whose own topic says more than their screen's.
TEST_F(HelpTopics, FieldsWithATopicOfTheirOwnFindIt) {
  const std::string topics = FilePath(kHelpTextFile);
  // The form is zeroed and no layout is loaded into it, so a number that comes back unchanged
  // below must be the field's own and not one taken from a screen.
  TagForm form{};
  for (const FieldBinding& b : BomPrintFieldTable()) {
    // Fields with the value 1 are left out. For the others two things must hold: the topic exists
    // in the help file, and resolving it on a form gives the same number back instead of replacing
    // it.
    if (b.help == 1) continue;
    EXPECT_TRUE(PkHelpTopicExists(topics.c_str(), b.help)) << "bill-of-materials print field " << b.number;
    EXPECT_EQ(HelpTopicOnForm(&form, b.help), b.help) << "bill-of-materials print field " << b.number;
  }
}

}  // namespace
