// Automatic purchase orders over a company whose stock, orders, invoices and
// back orders were typed: what each product owes its customers counts from
// the open invoices and from the back-order file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "inventory/backorder_screen.h"
#include "invoicing_company.h"
#include "posting/documents/autopo.h"

namespace autopobackorderstest {

using dockeys::Row;

class AutoPoBackOrders : public invoicingtest::InvoicingCompany {
 protected:
  void SetUp() override {
    InvoicingSetUp({kBackOrderFile}, "Net 30");
    if (HasFatalFailure()) return;
    Customer("C1");
    for (const char* v : {"V1", "V2"})
      mastertyped::Vendor(v, {{kCVFieldName, std::string("Vendor ") + v},
                              {kVFieldControlAcct, "2000"},
                              {kVFieldTax, "EXEMP"},
                              {kVFieldTerms, "NET"}});
  }
  void TearDown() override {
    if (open_) AutoPoFinalize(&s_);
    InvoicingCompany::TearDown();
  }
  // A product of vendor V1 typed on its screen: the reorder level and the
  // reorder quantity.
  static void Reordered(const char* code, const char* level, const char* quantity) {
    mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code},
                                {kProdFieldMinimum, level},
                                {kProdFieldReorder, quantity},
                                {kProdFieldLastCost, "2"},
                                {kProdFieldVendor1, "V1"},
                                {kProdFieldPrice, "5"}});
  }
  // C1's back orders shipped on the back-order screen: qty typed on the
  // first row.
  static void Shipped(double qty) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", qty);
    ScreenRecorder keys(std::string("Enter \"C1\" Enter Enter \"") + text + "\" Enter F10 Esc");
    EXPECT_EQ(BackOrderScreen(), 0);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  std::vector<AutoPoLine> Proposal() {
    std::vector<AutoPoLine> out;
    EXPECT_EQ(AutoPoSortProducts(&s_, kAutoPoSortProduct), 0);
    AutoPoLine l;
    for (int st = AutoPoGetFirstProduct(&s_, &l); st == 0; st = AutoPoGetNextProduct(&s_, &l)) out.push_back(l);
    return out;
  }
  static std::string ItemText(const char* code) {
    char m[kItemCodeSize];
    ItemCodeForm(m, code);
    return m;
  }

  AutoPoSession s_{};
  bool open_ = false;
};

// Each product: 6 on hand of which 2 committed, 5 on order, level 10.
// P1 owes 2 on an open invoice and 1 in the back-order file; a back order
// shipped whole, a line shipped whole and a posted invoice count nothing.
// P2 owes 1 on an open invoice and 2 in the file.
TEST_F(AutoPoBackOrders, SelectionCountsBackOrdersFromBothFiles) {
  Reordered("P1", "10", "6");
  Reordered("P2", "10", "2");
  // Into the back-order file while nothing is on hand: P1 1 and 1, P2 2.
  PostedInvoice("C1", Row("P1", 1));
  PostedInvoice("C1", Row("P1", 1));
  PostedInvoice("C1", Row("P2", 2));
  ASSERT_EQ(BackOrdersMade(), 3);
  // Open invoices owing P1 2 and P2 1.
  TypedInvoice("C1", Row("P1", 2));
  TypedInvoice("C1", Row("P2", 1));
  // One of P1's back orders shipped whole on the back-order screen, which
  // runs the back-order run first: its record owes 0 and its invoice commits
  // the 1 taken in.
  Stock("P1", 1);
  Shipped(1);
  // 40 owed on a posted invoice no back-order run has taken yet.
  PostedInvoice("C1", Row("P1", 40));
  Stock("P1", 5);
  Stock("P2", 6);
  // One more of P1 and two of P2 shipped on invoices.
  TypedInvoice("C1", Row("P1", 1));
  TypedInvoice("C1", Row("P2", 2));
  docsessiontest::TypedDocument(kDocPurchaseOrder, "V1", Row("P1", 5) + Row("P2", 5), "", "031524");
  for (const char* code : {"P1", "P2"}) {
    const TagProduct p = ProductNow(code);
    ASSERT_NEAR(p.quantityOnHand, 6, 1e-9) << code;
    ASSERT_NEAR(p.quantityCommitted, 2, 1e-9) << code;
    ASSERT_NEAR(p.quantityOnOrder, 5, 1e-9) << code;
  }

  ASSERT_EQ(AutoPoInitialize(&s_, nullptr), 0);
  open_ = true;
  ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);
  auto lines = Proposal();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].productCode, ItemText("P1"));
  EXPECT_DOUBLE_EQ(lines[0].stock, 4);
  EXPECT_DOUBLE_EQ(lines[0].backOrders, 3);
  EXPECT_DOUBLE_EQ(lines[0].orderQty, 6);  // need 4
  EXPECT_DOUBLE_EQ(lines[1].backOrders, 3);
  EXPECT_DOUBLE_EQ(lines[1].orderQty, 4);  // need 4, reorder quantity 2
  char v1[kCustVendCodeChars + 1];
  CustVendCodeForm(v1, "V1");
  EXPECT_EQ(lines[1].vendorCode, std::string(v1));
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace autopobackorderstest
