// Every screen of the resources laid out over its window: no field on
// another field, a label or a frame; fields, labels and titles inside the
// window; the window on the 80x25 screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/screenfields.h"
#include "layoutcheck.h"
#include "maint/account/account_screen.h"
#include "maint/altaddress/altaddress_screen.h"
#include "maint/assmadj/assmadj_screen.h"
#include "maint/bipocode/bipocode_screen.h"
#include "maint/bom/bomprint_screen.h"
#include "maint/cash/cashbalance_screen.h"
#include "maint/cash/openinv_balance_screen.h"
#include "maint/cash/voidcheck_screen.h"
#include "maint/changecode/changecode_screen.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/custvend/custvend_dialer.h"
#include "maint/custvend/custvend_history_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/custvend/custvend_udf_screen.h"
#include "maint/custvend/custvend_view_screen.h"
#include "maint/fixedasset/fixedasset_screen.h"
#include "maint/itemdescr/itemdescr_screen.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/journal/journal_screen.h"
#include "maint/msgcode/msgcode_screen.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "maint/product/product_balance_screen.h"
#include "maint/product/product_defaults.h"
#include "maint/product/product_history_screen.h"
#include "maint/promo/promo_report_screen.h"
#include "maint/promo/promo_screen.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/serial/serial_screen.h"
#include "maint/service/service_screen.h"
#include "maint/shipvia/shipvia_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "maint/terms/terms_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "maint/weightunit/weightunit_screen.h"
#include "settings/companyinfo.h"
#include "settings/interface_screen.h"
#include "settings/labellayout.h"
#include "settings/lookupsettings.h"
#include "maint/product/product_screen.h"
#include "settings/syspref_screen.h"
#include "settings/udfsettings.h"
#include "settings/useraccess.h"

namespace {

// A screen's window (as its code opens it: top, left, bottom, right) and the
// field table it runs with.
struct ScreenWindow {
  // The name to find among the resources. It may stand in more than one row, as RSEditCustUDF
  // does, when one layout runs with two field tables.
  const char* layout;
  // Counted from 0 with both ends included, so a window from column 0 to column 79 takes the full
  // 80 columns.
  int top, left, bottom, right;
  // A callable, so that a row can name a plain table function or wrap one that needs an argument.
  // The table is fetched only when the row is checked.
  std::function<const FieldBindings&()> table;
  // Rows that leave this out get the double frame. A screen opened with a single frame has to say
  // so in its last member.
  int frame = kPkFrameDouble;
};

// The dial screen runs the number and the dialing preferences as one form.
const FieldBindings& DialerScreenTable() {
  // Static because callers get a reference, which must still be good after the return. The joined
  // table is built on the first call only.
  static const FieldBindings table = [] {
    // Works on a copy, so appending the preferences leaves the dialer's own table as it was.
    FieldBindings t = DialerFieldTable();
    // The two ends come from separate calls. This holds only while DialerPrefsFieldTable returns
    // the same object each time; returned by value, the iterators would belong to two different
    // tables.
    t.insert(t.end(), DialerPrefsFieldTable().begin(), DialerPrefsFieldTable().end());
    return t;
  }();
  return table;
}

// For a row that gives no field table, here RSEditSPHistory. Its layout still goes through the
// check in its own window, only with no field entries to place.
const FieldBindings& NoFields() {
  static const FieldBindings none;
  return none;
}

// Both tests read this list: the first checks each row in its window, the second skips the layouts
// named here. Adding a row therefore moves a layout from the looser check to the strict one, and
// removing a row moves it back.
const std::vector<ScreenWindow>& Screens() {
  // The coordinates are written out here, not taken from the screens. When a screen's window is
  // moved or resized, its row must change too, or the check goes on measuring the old place. The
  // lambdas pick the customer or vendor form of tables that take a flag.
  static const std::vector<ScreenWindow> screens = {
      {"RSEditAccount", 3, 5, 17, 75, AccountFieldTable},
      {"RSEditAcctBal", 5, 20, 11, 60, AcctBalanceFieldTable},
      {"RSEditAcctBank", 5, 20, 12, 65, AcctBankFieldTable},
      {"RSEditAcctTemplates", 3, 12, 10, 68, AcctFormsFieldTable},
      {"RSEditAcctHist", 2, 0, 21, 79, AcctHistoryFieldTable},
      {"RSEditSTaxHistory", 2, 1, 20, 78, TaxHistoryFieldTable},
      {"RSEditPTaxHistory", 2, 1, 20, 78, TaxHistoryFieldTable},
      {"RSEditSPHistory", 2, 1, 21, 78, NoFields},
      {"RSEditCustomer", 1, 1, 23, 78, CustomerFieldTable},
      {"RSEditVendor", 1, 1, 22, 78, VendorFieldTable},
      {"RSEditProduct", 1, 1, 22, 78, ProductFieldTable},
      {"RSEditProductLookup", 1, 1, 22, 78, ProductLookupFieldTable},
      {"RSEditProductUDF", 4, 1, 19, 78, ProductUdfFieldTable},
      {"RSCustomerDefaults", 6, 1, 17, 78, []() -> const FieldBindings& { return CustVendDefaultsFieldTable(true); }},
      {"RSVendorDefaults", 6, 1, 17, 78, []() -> const FieldBindings& { return CustVendDefaultsFieldTable(false); }},
      {"RSEditCustHist", 11, 1, 21, 79, []() -> const FieldBindings& { return CustVendHistoryFieldTable(true); },
       kPkFrameSingle},
      {"RSEditVendHist", 11, 1, 19, 79, []() -> const FieldBindings& { return CustVendHistoryFieldTable(false); },
       kPkFrameSingle},
      {"RSViewCustHistory", 6, 1, 18, 77, CustViewFieldTable, kPkFrameSingle},
      {"RSEditCustUDF", 4, 1, 19, 78, []() -> const FieldBindings& { return CustVendUdfFieldTable(true); }},
      {"RSEditCustUDF", 4, 1, 19, 78, []() -> const FieldBindings& { return CustVendUdfFieldTable(false); }},
      {"RSEditDialer", 5, 6, 14, 72, DialerScreenTable},
      {"RSEditAlternative", 6, 1, 14, 78, AltAddressFieldTable, kPkFrameSingle},
      {"RSEditFixedAssets", 3, 1, 20, 77, FixedAssetFieldTable},
      {"RSEditSalesPerson", 3, 10, 11, 69, SalesPersonFieldTable},
      {"RSEditWarehouses", 5, 4, 18, 77, WarehouseFieldTable},
      {"RSEditMasterItems", 1, 0, kPkLastWindowRow, 79, MasterItemFieldTable},
      {"RSEditMItemPRMask", 5, 4, 11, 77, ProductMaskFieldTable},
      {"RSEditWeight", 3, 10, 12, 69, WeightUnitFieldTable},
      {"RSEditJournalCodes", 10, 25, 13, 55, JournalFieldTable},
      {"RSEditMsgCode", 3, 12, 10, 68, MsgCodeFieldTable},
      {"RSEditShipVia", 3, 12, 10, 68, ShipViaFieldTable},
      {"RSEditTaxCode", 3, 15, 20, 66, TaxCodeFieldTable},
      {"RSEditTermsCode", 3, 15, 13, 64, TermsFieldTable},
      {"RSSearchReplaceCode", 4, 7, 15, 72, ChangeCodeCustVendFieldTable},
      {"RSVoidCheck", 4, 2, 21, 77, VoidCheckFieldTable},
      {"RSCashOnLineBalance", 4, 14, 23, 79, CashBalanceFieldTable},
      {"RSOpenInvBalance", 4, 17, 18, 79, OpenInvBalanceFieldTable},
      {"RSEditCompanyId", 0, 1, kPkLastWindowRow, 78, CompanyInfoFieldTable},
      {"RSEditSystemLook", 2, 2, 16, 78, LookupSettingsFieldTable},
      {"RSEditInterface", 5, 3, 14, 77, InterfaceFieldTable},
      {"RSUDFSettings", 1, 1, 20, 70, UDFSettingsFieldTable},
      {"RSEDITSYSTEMPREF", 1, 3, 23, 77, SysPrefFieldTable},
      {"RSEditUserAccess", 3, 9, 10, 71, UserAccessFieldTable},
      {"RSEditPriceBreaks", 3, 10, 16, 69, PriceBreakFieldTable},
      {"RSProductDefaults", 5, 1, 17, 78, ProductDefaultsFieldTable},
      {"RSEditProdHist", 10, 1, 22, 79, ProductHistoryFieldTable, kPkFrameSingle},
      {"RSEditProdBal", 4, 23, 10, 57, ProductBalanceFieldTable, kPkFrameSingle},
      {"RSEditBillCode", 3, 10, 12, 69, BillCodeFieldTable},
      {"RSEditPOCode", 3, 10, 12, 69, POCodeFieldTable},
      {"RSEditService", 2, 1, 22, 78, ServiceFieldTable},
      {"RSPromoRepScreen", 6, 14, 19, 79, PromoReportFieldTable},
      {"RSEditServHist", 7, 0, 13, 79, ServiceHistoryFieldTable, kPkFrameSingle},
      {"RSEditSerialNumbers", 3, 0, 17, 79, SerialHeaderFieldTable, kPkFrameSingle},
      {"RSEditItemDescr", 4, 9, 20, 68, ItemDescrFieldTable, kPkFrameSingle},
      {"RSEditAssmAdj", 4, 3, 14, 76, AssmAdjFieldTable},
      {"RSErrAssemblyExists", 8, 16, 16, 62, AssmAdjQuestionFieldTable, kPkFrameSingle},
      {"RSPromotionalPrice", 1, 1, 22, 78, PromoHeaderFieldTable},
      {"RSEditLabelLayout", 7, 11, 18, 69, LabelLayoutFieldTable},
      {"RSGetPrnBOM", 4, 19, 10, 59, BomPrintFieldTable},
  };
  return screens;
}

TEST(ScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // Offences are gathered over all the screens before anything is judged, so that one run lists
  // every one instead of stopping at the first bad layout.
  std::vector<std::string> offences;
  for (const ScreenWindow& s : Screens())
    for (const std::string& o :
         ScreenOffences(res, s.layout, s.top, s.left, s.bottom, s.right, s.frame, FieldTableOf(s.table())))
      offences.push_back(o);
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

// Screens whose windows and tables are checked by the tests of their own
// libraries (tests/filemenu, tests/trans).
const char* const kCheckedElsewhere[] = {"RSFileCreate", "RSNewUserCID", "RSASKSTATIONID", "RSGLTran"};

// The other screens (message boxes, prompts whose tables are their screens'
// own) at least lie on the 80x25 screen: labels and field places inside it
// and no label on another.
TEST(ScreenLayout, EveryOtherScreenLiesOnTheScreen) {
  const PkScreenResources res = SourceScreens();
  // A set, since a layout may be listed twice above and only its presence matters here.
  std::set<std::string> checked;
  for (const ScreenWindow& s : Screens()) checked.insert(s.layout);
  for (const char* name : kCheckedElsewhere) checked.insert(name);
  std::vector<std::string> offences;
  for (const auto& [upper, layout] : res.layouts) {
    // Compares the layout's own name, case included, and not the key of the map. A name in either
    // list must be spelled as the layout spells it, or the layout is checked here as well, against
    // the whole screen.
    if (checked.count(layout.name)) continue;
    // No field table is at hand for these layouts, so one entry is made up for each field of the
    // layout, carrying just a number and a format.
    std::vector<FieldTableEntry> places;
    for (const PkLayoutField& f : layout.fields) {
      FieldTableEntry e{};
      // The entry holds the number in 8 bits, so only field numbers up to 255 come through
      // unchanged; 256 would become 0.
      e.number = static_cast<uint8_t>(f.number);
      // The doubled percent sign leaves the text %-1s, a field one character wide. Only the place
      // where a field starts is tested, because its real width is not known here.
      std::snprintf(e.format, sizeof e.format, "%%-1s");
      places.push_back(e);
    }
    // The area is the whole screen and not a window, as this test has no window coordinates for
    // these layouts. A label that would cross its own window's frame is therefore not noticed
    // here.
    for (const std::string& o : LayoutOffences(layout.name, layout, {kPkScreenRows, kPkScreenColumns, false}, places))
      offences.push_back(o);
  }
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

}  // namespace
