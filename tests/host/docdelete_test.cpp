// Documents of vantrel deleted with F6 on the footer, with the on-line ledger
// and register on: an invoice, a receiving and the two returns of a product
// made on its own screen, for parties with the shipped STAX and N30, saved, opened again and
// deleted. The stock (the invoice holds its quantity committed, the
// receiving adds to on hand), the open items and the ledger return to what
// they were and the books agree.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "docwalk.h"
#include "hostprog.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "run.h"

namespace docdeletehost {

using docwalk::kAce;
using docwalk::kSmith;
using docwalk::kWidget;
using docwalk::kWidgetStocked;

class DocDeleteMenu : public hostprog::CompanyTest {
 protected:
  DocDeleteMenu() : CompanyTest("docdelete") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  int LiveLedger() {
    int live = 0;
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) live += !GLIsDeleted(h);
    return live;
  }
  // The documents of a header file that are not marked deleted.
  int Live(const char* headers) {
    int live = 0;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>(headers)) live += h.deleted != 'Y';
    return live;
  }
  void Typed(std::initializer_list<const char*> scripts) { docwalk::Typed(Vantrel(), company_, scripts); }

};

TEST_F(DocDeleteMenu, ASavedDocumentDeletedWithF6LeavesTheBooksAsBefore) {
  const struct {
    const char* kind;
    const char* party;
    const char* save;    // a new document of 4 WIDGET, saved
    const char* remove;  // opened by its number, F6 on the footer, Yes
    const char* headers;
    const char* items;
    double onHand, committed;  // while the document is on file
  } cases[] = {
      {"invoice", kSmith,
       "Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter \"4\" Enter \"5\" Enter Enter "
       "F10 F10 Esc Esc Esc Esc Esc Esc",
       "Alt+D \"i\" \"1\" Enter F10 F10 F6 \"Y\" Esc", "ZORINHD.DB", "ZORAROP.DB", 10, 4},
      {"receiving", kAce,
       "Alt+D \"m\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter \"3\" Enter Enter Enter F10 F10 "
       "Esc Esc Esc Esc Esc Esc",
       "Alt+D \"m\" \"1\" Enter F10 F10 F6 \"Y\" Esc", "ZORPOHD.DB", "ZORAPOP.DB", 14, 0},
      // The parties made above; a sales return of 2 holds them back as
      // committed, a purchase return takes them out of stock.
      {"sales return", "",
       "Alt+D \"s\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"2\" Enter \"5\" Enter Enter F10 F10 F10 "
       "Esc Esc Esc Esc Esc Esc",
       "Alt+D \"s\" \"1\" Enter F10 F10 F6 \"Y\" Esc", "ZORINHD.DB", "ZORAROP.DB", 10, -2},
      {"purchase return", "",
       "Alt+D \"t\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"2\" Enter \"3\" Enter Enter Enter F10 F10 "
       "Esc Esc Esc Esc Esc Esc",
       "Alt+D \"t\" \"1\" Enter F10 F10 F6 \"Y\" Esc", "ZORPOHD.DB", "ZORAPOP.DB", 8, 0},
  };
  ASSERT_TRUE(LedgerOnLine());
  // WIDGET with 10 on hand from an inventory transaction.
  Typed({kWidget, kWidgetStocked});
  if (HasFatalFailure()) return;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const int ledger = LiveLedger();
    if (*c.party) Typed({c.party});
    if (HasFatalFailure()) return;
    const testrun::Result saved = Keys(c.save);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    std::vector<TagBiPoHeader> before;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>(c.headers))
      if (h.deleted != 'Y') before.push_back(h);
    ASSERT_EQ(before.size(), 1u) << saved.out;
    EXPECT_GT(before[0].glTranKey, 0) << saved.out;
    EXPECT_EQ(All<TagOpenInvoice>(c.items).size(), 1u) << saved.out;
    const auto stocked = All<TagProduct>("ZORPROD.DB");
    ASSERT_EQ(stocked.size(), 1u);
    EXPECT_DOUBLE_EQ(stocked[0].quantityOnHand, c.onHand) << saved.out;
    EXPECT_DOUBLE_EQ(stocked[0].quantityCommitted, c.committed) << saved.out;
    EXPECT_EQ(LiveLedger(), ledger + 1);
    EXPECT_BOOKS_AGREE(company_);

    const testrun::Result r = Keys(c.remove);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Live(c.headers), 0) << r.out;
    EXPECT_TRUE(All<TagOpenInvoice>(c.items).empty()) << r.out;
    const auto back = All<TagProduct>("ZORPROD.DB");
    EXPECT_DOUBLE_EQ(back[0].quantityOnHand, 10) << r.out;
    EXPECT_DOUBLE_EQ(back[0].quantityCommitted, 0) << r.out;
    EXPECT_EQ(LiveLedger(), ledger) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docdeletehost

namespace docdeletehost {

// A new sales return of 2 WIDGET for SMITH (STAX, N30), the ledger on: Esc
// on its lines goes to the footer, where Esc is refused until F10 saves the
// whole return. Input that ends there (a hang-up) leaves nothing of it: no
// header, line or committed stock without its ledger transaction and open
// item.
TEST_F(DocDeleteMenu, ANewSalesReturnIsKeptWholeOrNotAtAll) {
  ASSERT_TRUE(LedgerOnLine());
  Typed({kSmith, kWidget});
  if (HasFatalFailure()) return;
  const char* kLines = "Alt+D \"s\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"2\" Enter \"5\" Enter Enter ";
  const struct {
    const char* how;
    const char* tail;  // after the line
    int kept;          // live returns after it
  } cases[] = {
      {"input ends after Esc", "Esc Esc Esc", 0},
      {"Esc refused, then F10", "Esc Esc Enter F10 Esc Esc Esc Esc", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const testrun::Result r = Keys(std::string(kLines) + c.tail);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int live = 0;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>("ZORINHD.DB")) {
      if (h.deleted == 'Y') continue;
      ++live;
      EXPECT_GT(h.glTranKey, 0) << r.out;
    }
    EXPECT_EQ(live, c.kept) << r.out;
    EXPECT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), static_cast<size_t>(c.kept)) << r.out;
    EXPECT_DOUBLE_EQ(All<TagProduct>("ZORPROD.DB")[0].quantityCommitted, -2.0 * c.kept) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docdeletehost

namespace docdeletehost {

// The kinds that book nothing, saved and deleted with F6 the same way: a
// purchase order (its quantity on order goes back), a quote and a recurring
// invoice. Each leaves no live header, no line, and the ledger as it was.
TEST_F(DocDeleteMenu, ADocumentThatBooksNothingDeletedWithF6LeavesNoLine) {
  const struct {
    const char* kind;
    const char* save;
    const char* remove;
    const char* headers;
    const char* lines;
    double onOrder;  // while the document is on file
  } cases[] = {
      {"purchase order",
       "Alt+D \"p\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"5\" Enter \"3\" Enter Enter Enter F10 F10 "
       "Esc Esc Esc Esc Esc Esc",
       "Alt+D \"p\" \"1\" Enter F10 F10 F6 \"Y\" Esc", "ZORPURH.DB", "ZORPURD.DB", 5},
      {"quote",
       "Alt+D \"q\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"2\" Enter \"8\" Enter Enter F10 F10 Esc Esc "
       "Esc Esc Esc Esc",
       "Alt+D \"q\" \"1\" Enter F10 F10 F6 \"Y\" Esc", "ZORINQH.DB", "ZORINQD.DB", 0},
      {"recurring invoice",
       "Alt+D Down*11 Enter Enter Enter F10 \"WIDGET\" Enter Enter \"2\" Enter \"3\" Enter Enter F10 Esc",
       "Alt+D Down*11 Enter \"1\" Enter F10 F10 F6 \"Y\" Esc", "ZORINRH.DB", "ZORINRD.DB", 0},
  };
  ASSERT_TRUE(LedgerOnLine());
  Typed({kSmith, kAce, kWidget});
  if (HasFatalFailure()) return;
  const int ledger = LiveLedger();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const testrun::Result saved = Keys(c.save);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    ASSERT_EQ(All<TagBiPoHeader>(c.headers).size(), 1u) << saved.out;
    ASSERT_EQ(All<TagBiPoDetail>(c.lines).size(), 1u) << saved.out;
    EXPECT_DOUBLE_EQ(All<TagProduct>("ZORPROD.DB")[0].quantityOnOrder, c.onOrder) << saved.out;
    EXPECT_BOOKS_AGREE(company_);

    const testrun::Result r = Keys(c.remove);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Live(c.headers), 0) << r.out;
    EXPECT_TRUE(All<TagBiPoDetail>(c.lines).empty()) << r.out;
    EXPECT_DOUBLE_EQ(All<TagProduct>("ZORPROD.DB")[0].quantityOnOrder, 0) << r.out;
    EXPECT_EQ(LiveLedger(), ledger) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docdeletehost

namespace docdeletehost {

// A receiving of 4 WIDGET whose 4 an invoice then holds committed, the
// ledger and register on: F6 on the receiving is refused, since on hand may
// not go below committed, and the receiving keeps its lines, its payables
// item, its ledger entry and the stock; the books agree.
TEST_F(DocDeleteMenu, AReceivingWhoseStockIsCommittedCannotBeDeleted) {
  ASSERT_TRUE(LedgerOnLine());
  Typed({kSmith, kAce, kWidget,
         "Alt+D \"m\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter \"3\" Enter Enter Enter F10 F10 Esc Esc "
         "Esc Esc Esc Esc",
         "Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter Enter \"5\" Enter Enter F10 F10 Esc Esc "
         "Esc Esc Esc Esc"});
  if (HasFatalFailure()) return;
  const int ledger = LiveLedger();
  const testrun::Result refused = Keys("Alt+D \"m\" \"1\" Enter F10 F10 F6 \"Y\"");
  EXPECT_NE(refused.out.find("There is not enough stock of this product."), std::string::npos) << refused.out;
  // OK, then F10 saves the receiving as it stands.
  const testrun::Result r = Keys("Alt+D \"m\" \"1\" Enter F10 F10 F6 \"Y\" Enter F10 Esc Esc Esc Esc Esc Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Live("ZORPOHD.DB"), 1) << r.out;
  EXPECT_EQ(All<TagBiPoDetail>("ZORPODT.DB").size(), 1u) << r.out;
  const auto items = All<TagOpenInvoice>("ZORAPOP.DB");
  ASSERT_EQ(items.size(), 1u) << r.out;
  EXPECT_NEAR(items[0].amount, 12, 0.005) << r.out;
  EXPECT_EQ(LiveLedger(), ledger) << r.out;
  const auto products = All<TagProduct>("ZORPROD.DB");
  EXPECT_DOUBLE_EQ(products[0].quantityOnHand, 4) << r.out;
  EXPECT_DOUBLE_EQ(products[0].quantityCommitted, 4) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace docdeletehost
