// Billing line and total calculations: the cases the document screens rely
// on to the cent. The walks over stored invoices are typed in the
// Transactions tests (tests/trans/docs/billing_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "memberbytes.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/screenfields.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "posting/documents/billing_calc.h"
#include "core/syspref.h"
#include "maint/weightunit/weightunit_screen.h"
#include "filenew.h"
#include "mastertyped.h"
#include "settingstyped.h"
#include "syspreftyped.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "records/transinfopref_record.h"
#include "records/weightunit_record.h"
#include "screens.h"

namespace {

// A company with one product, WIDGET, weighing 2.5 lb, which the line calculations read from file.
// Tests of plain arithmetic use the BillingCalc suite and need no company.
class Billing : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal failure in a called function does not end this one, so it is looked at after each of
    // the larger steps.
    if (HasFatalFailure()) return;
    // A company made as File > New makes it; the product screen opens only
    // once the sales interface accounts are typed.
    filenew::Made(dir_, "Billing Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    // The accounts come first, because the interface settings below refer to them by number.
    mastertyped::Accounts({{"4000", "Sales", "R"}, {"4100", "Returns", "R"}, {"5000", "Cost of sales", "E"}});
    settingstyped::Interface({{kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"}, {kIfaceSalesReturns, "4100"}});
    {
      // The unit must be on file before the product names it.
      ScreenRecorder typed("\"lb\" Enter \"Pound\" Enter \"1\" Enter F10 Esc");
      WeightUnitScreen units;
      units.Run(nullptr);
      ASSERT_EQ(typed.KeysLeft(), 0u) << typed.All();
    }
    const TagProduct widget = mastertyped::Product(
        "WIDGET", {{kProdFieldDescription, "Widget"}, {kProdFieldWeight, "2.5"}, {kProdFieldWeightUnit, "lb"}});
    // Checked here, so that a product stored wrongly fails the set-up and not a weight test
    // further down.
    ASSERT_DOUBLE_EQ(widget.weight, 2.5);
    ASSERT_EQ(FieldTextOf(widget.weightUnit, sizeof widget.weightUnit), "lb");
  }

  // The number of units goes into both the selling and the buying measure, so the same line serves
  // sales and purchase documents. A price is for one whole measure.
  static TagBiPoDetail Line(uint8_t kind, double ordered, double shipped, double price, int16_t units = 1) {
    TagBiPoDetail l{};
    l.LineKind = kind;
    ItemCodeForm(l.ItemCode, "WIDGET");
    l.QtyOrdered = ordered;
    l.QtyShipped = shipped;
    l.UnitPrice = price;
    l.SellFraction = units;
    l.BuyFraction = units;
    return l;
  }
};

// The order matters: 3 at 10.00 is 30, the 10 percent discount takes 3, and the tax is 5 percent
// of the remaining 27, which is 1.35. Tax on the gross would give 1.50.
TEST_F(Billing, InvoiceLineTakesDiscountThenTaxUnrounded) {
  TagBiPoDetail l = Line(kLineProduct, 3, 3, 10.00);
  l.DiscountFlag = 'Y';
  l.DiscountPct = 10;
  l.Tax2.taxable = 'Y';
  l.Tax2.rate = 5;
  l.Tax1.taxable = 'N';
  // An amount from before on a tax that does not apply; the calculation must clear it, or it would
  // be added to the document.
  l.Tax1.amount = 9;
  ASSERT_EQ(BillingLineCompute(kDocInvoice, &l), 0);
  EXPECT_DOUBLE_EQ(l.DiscountAmount, 3.00);
  EXPECT_DOUBLE_EQ(l.ExtendedAmount, 27.00);
  EXPECT_NEAR(l.Tax2.amount, 1.35, 1e-12);
  EXPECT_DOUBLE_EQ(l.Tax1.amount, 0);

  // A rate that leaves more than two decimals keeps them on the line.
  l.Tax2.rate = 7.25f;
  // The line is computed a second time from its quantities, so the discount is not taken twice.
  // The tax is 27 * 0.0725 = 1.9575 and must not become 1.96.
  BillingLineCompute(kDocInvoice, &l);
  EXPECT_NEAR(l.Tax2.amount, 27 * 0.0725, 1e-6);
  EXPECT_NE(l.Tax2.amount, 1.96);
}

TEST_F(Billing, BackOrdersPriceUnitsAndWeight) {
  struct Case {
    const char* name;
    int kind;
    double ordered, shipped, backBefore;
    double back;
  } backs[] = {
      {"order 10 received 4", kDocPurchaseOrder, 10, 4, 0, 6},
      {"order 4 received 10", kDocPurchaseOrder, 4, 10, 0, 0},
      {"receiving keeps its back order", kDocReceiving, 10, 4, 99, 99},
  };
  for (const Case& c : backs) {
    TagBiPoDetail l = Line(kLineProduct, c.ordered, c.shipped, 1);
    // 99 is a value no calculation here would give, so the receiving row shows that its back order
    // is left untouched while the purchase orders work theirs out anew.
    l.QtyBackOrdered = c.backBefore;
    BillingLineCompute(c.kind, &l);
    EXPECT_DOUBLE_EQ(l.QtyBackOrdered, c.back) << c.name;
  }

  // One unit of a dozen priced 12.00 costs 1.00. Nothing is received yet, so a purchase order is
  // priced by the ordered quantity.
  TagBiPoDetail dozen = Line(kLineProduct, 1, 0, 12.00, 12);
  BillingLineCompute(kDocPurchaseOrder, &dozen);
  EXPECT_DOUBLE_EQ(dozen.ExtendedAmount, 1.00);
  // A measure of 0 units must give an amount of 0 and not a division by zero.
  TagBiPoDetail none = Line(kLineProduct, 1, 0, 12.00, 0);
  BillingLineCompute(kDocPurchaseOrder, &none);
  EXPECT_DOUBLE_EQ(none.ExtendedAmount, 0);

  // Weight belongs to the measure, as the price does: 4 units at 2 to the measure are 2 measures
  // of 2.5, which is 5.0.
  TagBiPoDetail quote = Line(kLineProduct, 4, 0, 1, 2);
  BillingLineCompute(kDocQuote, &quote);
  EXPECT_DOUBLE_EQ(quote.Weight, 5.0);

  // A product kept without a weight unit weighs nothing and reports no error.
  // Older files carry one; the product screen never leaves a weight without its unit.
  TagProduct bare{};
  ItemCodeForm(bare.code, "LOOSE");
  bare.weight = 3;
  bare.activeFlag = 'A';
  Insert(kProductFile, bare);
  int reports = 0;
  // The hook is a lambda without captures, so it reaches the local counter through this static
  // pointer.
  static int* counted;
  counted = &reports;
  DbErrorHook before = DbErrorHookSet([](const DbErrorReport&) { ++*counted; });
  TagBiPoDetail loose = Line(kLineProduct, 4, 0, 1);
  ItemCodeForm(loose.ItemCode, "LOOSE");
  BillingLineCompute(kDocQuote, &loose);
  // The earlier hook is put back before the checks, because the pointer would outlive the counter
  // if the hook stayed in place after the test.
  DbErrorHookSet(before);
  EXPECT_DOUBLE_EQ(loose.Weight, 0) ;
  EXPECT_EQ(reports, 0);

  TagBiPoDetail message = Line(kLineMessage, 4, 0, 1);
  // A message line returns 1 instead of 0 and gets no amount, although it carries a quantity and a
  // price.
  EXPECT_EQ(BillingLineCompute(kDocQuote, &message), 1);
  EXPECT_DOUBLE_EQ(message.ExtendedAmount, 0);
}

TEST(BillingCalc, FlagOffClearsAPercentButKeepsALineTax) {
  BillingPct p{'Y', 10, 0};
  BillingPctApply(&p, 50, true);
  EXPECT_DOUBLE_EQ(p.amount, 5);
  p.flag = 'N';
  BillingPctApply(&p, 50, true);
  EXPECT_DOUBLE_EQ(p.amount, 0);

  TagBiPoDetail l{};
  l.ExtendedAmount = 100;
  TagBiPoDetailTax t{};
  t.taxable = 'N';
  t.rate = 5;
  t.amount = 4.25;
  BillingLineTaxCompute(&l, &t, true);
  // With the flag off the entered 4.25 stays, even though a rate of 5 is set. A percent in the
  // same state is cleared, as the first half shows. Once the flag is on, the rate decides: 5
  // percent of 100 is 5.
  EXPECT_DOUBLE_EQ(t.amount, 4.25);
  t.taxable = 'Y';
  BillingLineTaxCompute(&l, &t, true);
  EXPECT_DOUBLE_EQ(t.amount, 5);
}

TEST(BillingCalc, ReplacingALineMovesSubtotalTaxesAndBalance) {
  TagBiPoHeader h{};
  h.tax1.rate = 10;
  h.tax1.taxable = 100;
  h.tax2.rate = 5;
  h.tax2.taxable = 100;
  h.subtotal = 100;
  h.taxableTotal1 = 100;
  h.advPayment = 20;
  // Only the extended amount differs between the two lines, so the header must move by exactly 50.
  TagBiPoDetail before{};
  before.LineKind = kLineProduct;
  before.ExtendedAmount = 100;
  before.Tax1.taxable = before.Tax2.taxable = 'Y';
  before.TaxableTotalFlag = 'Y';
  TagBiPoDetail after = before;
  after.ExtendedAmount = 150;
  // The old line is taken out and the new one added: 100 - 100 + 150 = 150. Taxes of 10 and 5
  // percent give 15 and 7.5, the total is 172.5, and the advance payment of 20 leaves 152.5 to
  // pay.
  ASSERT_EQ(BillingTotalsUpdate(&h, &after, &before), 1);
  EXPECT_DOUBLE_EQ(h.subtotal, 150);
  EXPECT_DOUBLE_EQ(h.taxableTotal1, 150);
  EXPECT_DOUBLE_EQ(h.tax1.amount, 15);
  EXPECT_DOUBLE_EQ(h.tax2.amount, 7.5);
  EXPECT_DOUBLE_EQ(h.total, 172.5);
  EXPECT_DOUBLE_EQ(h.netToPay, 152.5);

  TagBiPoDetail text = after;
  text.LineKind = kLineNoTotals;
  // A replacement of this kind returns 0 and leaves the header's subtotal at 150.
  EXPECT_EQ(BillingTotalsUpdate(&h, &text, &after), 0);
  EXPECT_DOUBLE_EQ(h.subtotal, 150);
}

TEST(BillingCalc, DocumentNumberLosesLeadingZeros) {
  TagBiPoHeader h{};
  std::memcpy(h.docNumber, "00042", 6);
  char out[11] = {};
  DocNumberTrimZeros(&h, out);
  EXPECT_STREQ(out, "42");
}

}  // namespace

namespace {

TEST(BillingCalc, ServiceGoesIntoTheProductFormAndBack) {
  ServiceRec s{};
  ItemCodeForm(s.code, "CONSULT");
  std::memcpy(s.departmentCode, "D1", 3);
  s.taxableFlag = 'Y';
  s.serialFlag = 'N';
  s.unitsCount = 3;
  s.lastSaleDate = 20240102;
  s.retailPrice = 80;
  s.wholesalePrice = 60;
  s.historyAmounts[2] = 1234;
  s.historyQuantities[2] = 7;  // no place in the product form
  TagProduct p{};
  // Set beforehand to show that the conversion starts from an empty product and keeps nothing of
  // the one passed in.
  p.weight = 9;
  ItemRecordFromService(&p, &s);
  EXPECT_EQ(MemberBytes(p.code), ItemCodeBytes("CONSULT"));
  EXPECT_STREQ(p.departmentCode, "D1");
  EXPECT_EQ(p.productType, kProdTypeService);
  // A service has one unit count, which fills both measures of the product form.
  EXPECT_EQ(p.buyFraction, 3);
  EXPECT_EQ(p.sellFraction, 3);
  EXPECT_EQ(p.taxableFlag, 'Y');
  EXPECT_EQ(p.serialFlag, 'N');
  EXPECT_DOUBLE_EQ(p.wholesalePrice, 60);
  EXPECT_DOUBLE_EQ(p.weight, 0);  // cleared first

  ServiceRec back{};
  ItemRecordToService(&p, &back);
  // The quantity is lost on the way through the product form, so it is taken out of the expected
  // record. The rest is compared byte by byte and must come back unchanged.
  s.historyQuantities[2] = 0;
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
}

}  // namespace

namespace {

TEST_F(Billing, SettingsCarryTheKindTheOptionAndTransInfo) {
  // The billing-settings option: no screen of this program sets it, only an
  // older file carries it.
  TagSystemPref sys = syspreftyped::Stored();
  sys.options[kSysOptBillingSettings] = 'Y';
  PutPref(kPrefKeySystem, &sys, sizeof sys);
  // The record was written straight to the file, so the preferences are loaded again before the
  // settings are read.
  SysPrefLoad(0, nullptr);
  // The purchase returns' last number typed on the forms set-up screen.
  settingstyped::FormNumbering('R', kDocumentTypePurchaseReturn, 'N', 4711);
  BillingSettings s{};
  ASSERT_TRUE(BillingSettingsRead(kDocInvoice, 0, &s));
  EXPECT_EQ(s.docKind, kDocInvoice);
  EXPECT_EQ(s.billingOption, 1);
  EXPECT_EQ(s.transInfo.lastNumbers[3], 4711u);
}

// A dozen to the measure at 24.00 a measure: 2.5 typed is 29 single units.
TEST_F(Billing, FractionPriceDiscountAndNoNegativeBackOrder) {
  TagBiPoDetail l = Line(kLineProduct, 29, 29, 24.00, 12);
  l.DiscountFlag = 'Y';
  l.DiscountPct = 10;
  ASSERT_EQ(BillingLineCompute(kDocInvoice, &l), 0);
  // 29 single units are 29 / 12 of a measure, and at 24.00 that makes 58.00. The discount of 10
  // percent is 5.80 and leaves 52.20.
  EXPECT_NEAR(l.DiscountAmount, 5.80, 1e-9);
  EXPECT_DOUBLE_EQ(l.ExtendedAmount, 52.20);
  EXPECT_NEAR(l.ExtendedAmount + l.DiscountAmount, 58.00, 1e-9);  // the gross

  // 10 ordered less 12 shipped would be -2; the back order stops at 0.
  TagBiPoDetail over = Line(kLineProduct, 10, 12, 1.00);
  BillingLineCompute(kDocInvoice, &over);
  EXPECT_DOUBLE_EQ(over.QtyBackOrdered, 0);
}

}  // namespace
