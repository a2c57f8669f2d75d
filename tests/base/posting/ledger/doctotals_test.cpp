// The ten document-total slots: how amounts net out, what each part of a
// document adds by kind, line costs under each costing method, and the tax
// distribution a document uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "posting/ledger/docaccts.h"

namespace {

struct Slot {
  char side;
  double amount;
};

// Leaves out the slot's account, which the tests with amounts do not compare.
Slot At(const DocAcctTotals& t, int slot) { return {t.slot[slot].side, t.slot[slot].amount}; }

// With no interface record only sides and amounts are set, and the account texts stay
// uninitialized. A test that reads accounts has to pass an InterfacePref to DocTotalsInit instead.
DocAcctTotals Empty() {
  DocAcctTotals t;
  DocTotalsInit(&t, nullptr, true);
  return t;
}

TEST(DocTotals, TotalAddNetsSides) {
  // Two amounts are added to one slot and the net is expected. Debit 20 and then debit -25 leaves
  // -5, which is kept as credit 5: stored amounts are not negative. A negated 'X' acts as a debit,
  // so 5 + 5 = 10. Debit 10 against credit 10.004 leaves less than half a cent, so the slot
  // becomes empty with a blank side.
  const struct {
    std::string name;
    char side1;
    double amount1;
    char side2;
    double amount2;
    char side;
    double amount;
  } cases[] = {
      {"equal sides cancel", 'D', 30.0, 'C', 30.0, ' ', 0.0},
      {"larger credit wins", 'D', 30.0, 'C', 45.0, 'C', 15.0},
      {"same side adds", 'C', 10.25, 'C', 0.75, 'C', 11.0},
      {"negative debit is a credit", 'D', 20.0, 'D', -25.0, 'C', 5.0},
      {"negative on an empty slot", 'D', -12.0, 'D', 0.0, 'C', 12.0},
      {"other letter negated is a debit", 'D', 5.0, 'X', -5.0, 'D', 10.0},
      {"cents below a half count as zero", 'D', 10.0, 'C', 10.004, ' ', 0.0},
  };
  for (const auto& c : cases) {
    // Each case starts from empty slots, so nothing is carried over from the one before.
    DocAcctTotals t = Empty();
    TotalAdd(&t, c.side1, c.amount1, 3);
    TotalAdd(&t, c.side2, c.amount2, 3);
    EXPECT_EQ(t.slot[3].side, c.side) << c.name;
    EXPECT_NEAR(t.slot[3].amount, c.amount, 1e-9) << c.name;
  }
  DocAcctTotals t = Empty();
  TotalAdd(&t, 'D', 1.0, kDocTotalSlots);  // outside the ten: ignored
  TotalAdd(&t, 'D', 1.0, -1);
  for (int i = 0; i < kDocTotalSlots; ++i) EXPECT_EQ(t.slot[i].side, ' ');
}

TEST(DocTotals, InitTakesInterfaceAccounts) {
  InterfacePref iface{};
  // Left-aligned to ten characters, which with the terminator fills the 11 bytes. Account i reads
  // 1000 + i, so an expected text names its source: 1012 for freight is interface entry 12.
  for (int i = 0; i < kInterfaceSlots; ++i) std::snprintf(iface.accounts[i], 11, "%-10d", 1000 + i);
  DocAcctTotals t;
  // Nonzero bytes beforehand show that the empty tax account and the zero amounts were written by
  // DocTotalsInit.
  std::memset(&t, 0x55, sizeof t);
  DocTotalsInit(&t, &iface, true);
  EXPECT_STREQ(t.slot[kDocSlotControl].account, "1001      ");
  EXPECT_STREQ(t.slot[kDocSlotCash].account, "1000      ");
  EXPECT_STREQ(t.slot[kDocSlotInventory].account, "1003      ");
  EXPECT_STREQ(t.slot[kDocSlotCostOfSales].account, "1004      ");
  EXPECT_STREQ(t.slot[kDocSlotReturns].account, "1006      ");
  EXPECT_STREQ(t.slot[kDocSlotSales].account, "1005      ");
  EXPECT_STREQ(t.slot[kDocSlotFreight].account, "1012      ");
  EXPECT_STREQ(t.slot[kDocSlotTax].account, "");
  for (int i = 0; i < kDocTotalSlots; ++i) {
    EXPECT_EQ(t.slot[i].side, ' ');
    EXPECT_EQ(t.slot[i].amount, 0.0);
  }
  // The last argument picks the control account: interface entry 1 when true, entry 2 when false.
  DocTotalsInit(&t, &iface, false);
  EXPECT_STREQ(t.slot[kDocSlotControl].account, "1002      ");
  // Without the record only sides and amounts are emptied.
  TotalAdd(&t, 'D', 5.0, kDocSlotSales);
  DocTotalsInit(&t, nullptr, true);
  EXPECT_EQ(t.slot[kDocSlotSales].side, ' ');
  EXPECT_STREQ(t.slot[kDocSlotSales].account, "1005      ");
}

// The invoice of the worked example: one product line of 100 at cost 60,
// tax 8, freight 5, nothing paid.
TEST(DocTotals, InvoiceSlots) {
  DocAcctTotals t = Empty();
  // The control slot gathers what is owed, 100 + 8 + 5 = 113, as a debit against credits to sales,
  // tax and freight. The cost of 60 is a pair of its own, debit cost of sales and credit
  // inventory. Both sides come to 173.
  DocTotalsProduct(&t, kDocInvoice, false, 100.0, 60.0);
  DocTotalsTax(&t, kDocInvoice, false, 8.0);
  DocTotalsPaid(&t, kDocInvoice, false, 0.0);
  DocTotalsFreight(&t, kDocInvoice, 5.0);
  EXPECT_EQ(At(t, kDocSlotControl).side, 'D');
  EXPECT_DOUBLE_EQ(At(t, kDocSlotControl).amount, 113.0);
  EXPECT_EQ(At(t, kDocSlotInventory).side, 'C');
  EXPECT_DOUBLE_EQ(At(t, kDocSlotInventory).amount, 60.0);
  EXPECT_EQ(At(t, kDocSlotCostOfSales).side, 'D');
  EXPECT_EQ(At(t, kDocSlotSales).side, 'C');
  EXPECT_DOUBLE_EQ(At(t, kDocSlotSales).amount, 100.0);
  EXPECT_EQ(At(t, kDocSlotTax).side, 'C');
  EXPECT_EQ(At(t, kDocSlotFreight).side, 'C');
  EXPECT_DOUBLE_EQ(At(t, kDocSlotFreight).amount, 5.0);
  // A payment of 0 leaves the cash slot with its blank side, so it counts as unused.
  EXPECT_EQ(At(t, kDocSlotCash).side, ' ');
}

// Each part on its own, by kind: the slots that end up non-empty.
TEST(DocTotals, PartsByKind) {
  using Add = void (*)(DocAcctTotals*, int kind, bool offset);
  // By the case names, kind 1 is an order, 2 a receiving, 3 a return, 4 an invoice and 5 a sales
  // return. Orders add nothing. The offset flag, "own account" in the names, moves the balancing
  // side from slot 0 to slot 9: a received product gives "0C 2D" without it and "2D 9C" with it.
  const struct {
    std::string name;
    Add add;
    int kind;
    bool offset;
    std::string expect;  // slot:side for each non-empty slot, in slot order
  } cases[] = {
      {"receiving product", [](DocAcctTotals* t, int k, bool o) { DocTotalsProduct(t, k, o, 10, 4); }, 2, false,
       "0C 2D"},
      {"receiving product, own account", [](DocAcctTotals* t, int k, bool o) { DocTotalsProduct(t, k, o, 10, 4); },
       2, true, "2D 9C"},
      {"return product", [](DocAcctTotals* t, int k, bool o) { DocTotalsProduct(t, k, o, 10, 4); }, 3, false,
       "0D 2C"},
      {"sales return product", [](DocAcctTotals* t, int k, bool o) { DocTotalsProduct(t, k, o, 10, 4); }, 5, false,
       "0C 2D 3C 4D"},
      {"order product", [](DocAcctTotals* t, int k, bool o) { DocTotalsProduct(t, k, o, 10, 4); }, 1, false, ""},
      {"invoice service", [](DocAcctTotals* t, int k, bool) { DocTotalsService(t, k, 10); }, 4, false, "0D 6C"},
      {"sales return service", [](DocAcctTotals* t, int k, bool) { DocTotalsService(t, k, 10); }, 5, false,
       "0C 4D"},
      {"receiving service", [](DocAcctTotals* t, int k, bool) { DocTotalsService(t, k, 10); }, 2, false, ""},
      {"receiving code", [](DocAcctTotals* t, int k, bool o) { DocTotalsCode(t, k, o, 10); }, 2, false, "0C 7D"},
      {"return code, own account", [](DocAcctTotals* t, int k, bool o) { DocTotalsCode(t, k, o, 10); }, 3, true,
       "7C 9D"},
      {"invoice code", [](DocAcctTotals* t, int k, bool o) { DocTotalsCode(t, k, o, 10); }, 4, false, "0D 7C"},
      {"sales return code", [](DocAcctTotals* t, int k, bool o) { DocTotalsCode(t, k, o, 10); }, 5, false,
       "0C 7D"},
      {"order code", [](DocAcctTotals* t, int k, bool o) { DocTotalsCode(t, k, o, 10); }, 1, false, ""},
      {"receiving tax, own account", [](DocAcctTotals* t, int k, bool o) { DocTotalsTax(t, k, o, 3); }, 2, true,
       "5D 9C"},
      {"return tax", [](DocAcctTotals* t, int k, bool o) { DocTotalsTax(t, k, o, 3); }, 3, false, "0D 5C"},
      {"sales return tax", [](DocAcctTotals* t, int k, bool o) { DocTotalsTax(t, k, o, 3); }, 5, false, "0C 5D"},
      {"order tax", [](DocAcctTotals* t, int k, bool o) { DocTotalsTax(t, k, o, 3); }, 1, false, ""},
      {"invoice paid", [](DocAcctTotals* t, int k, bool o) { DocTotalsPaid(t, k, o, 50); }, 4, false, "0C 1D"},
      {"receiving paid, own account", [](DocAcctTotals* t, int k, bool o) { DocTotalsPaid(t, k, o, 50); }, 2, true,
       "1C 9D"},
      {"return paid", [](DocAcctTotals* t, int k, bool o) { DocTotalsPaid(t, k, o, 50); }, 3, false, "0D 1C"},
      {"order paid", [](DocAcctTotals* t, int k, bool o) { DocTotalsPaid(t, k, o, 50); }, 1, false, ""},
      {"sales return freight", [](DocAcctTotals* t, int k, bool) { DocTotalsFreight(t, k, 5); }, 5, false,
       "0C 8D"},
      {"receiving freight", [](DocAcctTotals* t, int k, bool) { DocTotalsFreight(t, k, 5); }, 2, false, ""},
  };
  for (const auto& c : cases) {
    DocAcctTotals t = Empty();
    c.add(&t, c.kind, c.offset);
    std::string got;
    // Lists every slot in use in rising order, so a stray extra slot fails the comparison just as
    // a missing one does. Amounts are not compared here.
    for (int i = 0; i < kDocTotalSlots; ++i) {
      if (t.slot[i].side == ' ') continue;
      if (!got.empty()) got += ' ';
      got += std::to_string(i) + t.slot[i].side;
    }
    EXPECT_EQ(got, c.expect) << c.name;
  }
}

TEST(DocTotals, LineCostByMethod) {
  TagProduct p{};
  p.lastCost = 12.0;
  p.standardCost = 10.0;
  p.averageCost = 11.0;
  // The product's costs are for a whole case, so each is divided by 4 before the quantity is
  // applied. For 3 units: last 12 / 4 * 3 = 9.00, standard 10 / 4 * 3 = 7.50, average 11 / 4 * 3 =
  // 8.25.
  p.buyFraction = 4;  // a case of four
  EXPECT_DOUBLE_EQ(DocLineCost(kDocInvoice, kLineProduct, 'L', p, 3), 9.0);
  EXPECT_DOUBLE_EQ(DocLineCost(kDocInvoice, kLineProduct, 'S', p, 3), 7.5);
  EXPECT_DOUBLE_EQ(DocLineCost(kDocSalesReturn, kLineNegativeStock, 'A', p, 3), 8.25);
  // A method letter that is not known falls back to the average cost, 11 / 4 = 2.75.
  EXPECT_DOUBLE_EQ(DocLineCost(kDocInvoice, kLineProduct, 'X', p, 1), 2.75);
  EXPECT_DOUBLE_EQ(DocLineCost(kDocInvoice, kLineProduct, 'L', p, 1.0 / 3.0), 1.0);  // rounded to cents
  // A non-inventory line carries no cost, and neither does a product line on a receiving, although
  // the product has costs on file.
  EXPECT_EQ(DocLineCost(kDocInvoice, kLineNonInventory, 'L', p, 3), 0.0);
  EXPECT_EQ(DocLineCost(kDocReceiving, kLineProduct, 'L', p, 3), 0.0);
  p.buyFraction = 0;  // a broken factor costs nothing rather than failing
  EXPECT_EQ(DocLineCost(kDocInvoice, kLineProduct, 'L', p, 3), 0.0);
}

TEST(DocTotals, TaxDistributionKeepsNonBlankEntriesInOrder) {
  TagTax tax{};
  // Entry 0 stays empty and entry 2 holds only blanks. Both are dropped, so entries 1 and 5 move
  // up to places 0 and 1 with their rates.
  std::strcpy(tax.billing[1].account, "2310");
  tax.billing[1].rate = 1;
  std::strcpy(tax.billing[2].account, "   ");
  std::strcpy(tax.billing[5].account, "2320");
  tax.billing[5].rate = 2;
  std::strcpy(tax.purchase.account, "1450");
  // Has room for every billing entry, the most that can come back when none is blank.
  TaxDistEntry out[kTaxBillingEntries];
  ASSERT_EQ(TaxDistCompact(tax, true, out), 2);
  EXPECT_STREQ(out[0].account, "2310");
  EXPECT_STREQ(out[1].account, "2320");
  EXPECT_EQ(out[1].rate, 2.0f);
  // With false the purchase account is taken in place of the billing entries, so the count is 1,
  // or 0 once that account is empty.
  ASSERT_EQ(TaxDistCompact(tax, false, out), 1);
  EXPECT_STREQ(out[0].account, "1450");
  tax.purchase.account[0] = '\0';
  EXPECT_EQ(TaxDistCompact(tax, false, out), 0);
}

}  // namespace
