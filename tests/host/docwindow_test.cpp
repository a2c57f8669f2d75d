// Documents > Invoices and the other documents of vantrel from the menus as
// a new user meets them: customers, products and invoices made on their own
// screens; the documents saved twice with the on-line ledger on (once off)
// end with the books agreeing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "records/checkreg_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"

#include "docwalk.h"
#include "hostprog.h"
#include "run.h"

namespace docwindowhost {

using docwalk::kAce;
using docwalk::kSmith;
using docwalk::kWidget;
using docwalk::kWidgetStocked;

class DocWindowMenu : public hostprog::TypedInvoices {
 protected:
  DocWindowMenu() : TypedInvoices("docwin") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  void Typed(std::initializer_list<const char*> scripts) { docwalk::Typed(Vantrel(), company_, scripts); }
};

TEST_F(DocWindowMenu, InvoicesOpenOnTheHeaderPageOfANewDocument) {
  const testrun::Result r = Keys("Alt+D \"i\"");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(" Invoices "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Net to pay"), std::string::npos) << "the totals strip\n" << r.out;
  EXPECT_NE(r.out.find("Not Posted"), std::string::npos) << "the header page\n" << r.out;
  EXPECT_NE(r.out.find("AltQ Quotes"), std::string::npos) << r.out;
}

// The number of a stored invoice opens its header; a blank number proposes
// the next one and starts a new document dated today.
TEST_F(DocWindowMenu, AStoredNumberOpensItsHeaderAndABlankOneProposesTheNext) {
  PartyAndProducts();
  if (HasFatalFailure()) return;
  const std::string number = InvoiceTyped("121026", {{"ZWIDGET", "1", "42.50"}});
  if (HasFailure()) return;
  const testrun::Result opened = Keys("Alt+D \"i\" \"" + number + "\" Enter");
  EXPECT_EQ(opened.exitCode, 0) << opened.err;
  EXPECT_NE(opened.out.find("Acme Supply Company"), std::string::npos) << opened.out;
  EXPECT_NE(opened.out.find("12/10/26"), std::string::npos) << opened.out;
  EXPECT_EQ(opened.out.find("rror"), std::string::npos) << opened.out;

  const testrun::Result fresh = Keys("Alt+D \"i\" Enter");
  EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
  EXPECT_EQ(fresh.out.find("Acme Supply Company"), std::string::npos) << fresh.out;
  EXPECT_EQ(fresh.out.find("This document was not found"), std::string::npos) << fresh.out;
  char today[16];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%m/%d/%y", std::localtime(&now));
  EXPECT_NE(fresh.out.find(today), std::string::npos) << "today's date on a new document\n" << fresh.out;
}

TEST_F(DocWindowMenu, LeavingKeepsNothingAndTheWindowsOpenAgain) {
  // Esc on the header of a new document ends it, and the window with it.
  const testrun::Result left = Keys("Alt+D \"i\" Esc");
  EXPECT_EQ(left.exitCode, 0) << left.err;
  EXPECT_NE(left.out.find("File   Edit   Setup   Transactions"), std::string::npos) << left.out;
  EXPECT_EQ(left.out.find(" Invoices "), std::string::npos) << left.out;
  // A second window finds nothing held by the first.
  const testrun::Result again = Keys("Alt+D \"i\" Esc Alt+D \"i\" Esc Alt+D \"q\"");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(" Quotes "), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("Not Posted"), std::string::npos) << "a quote shows no status\n" << again.out;
  EXPECT_EQ(again.out.find("rror"), std::string::npos) << again.out;
}

// F7 on a saved invoice prints it on the INVOICE form a new company gets;
// F10 takes the layout dialog's preview.
TEST_F(DocWindowMenu, F7PrintsASavedInvoiceOnItsShippedFormToThePreview) {
  PartyAndProducts();
  if (HasFatalFailure()) return;
  const std::string number = InvoiceTyped("121026", {{"ZWIDGET", "1", "42.50"}});
  if (HasFailure()) return;
  const testrun::Result r = Keys("Alt+D \"i\" \"" + number + "\" Enter F7 F10");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("ZWIDGET"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Blue widget"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Invoice No"), std::string::npos) << "the form's own text\n" << r.out;
  EXPECT_NE(r.out.find("ZWIDGET        Blue widget"), std::string::npos) << "the item on its template row\n" << r.out;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
}

}  // namespace docwindowhost

namespace docwindowhost {

// A new invoice for a customer takes the customer's bill-to, ship-to, terms
// and tax, and F10 stores its header.
TEST_F(DocWindowMenu, ANewInvoiceTakesTheCustomerAndF10StoresItsHeader) {
  // WALK made on its own screen with its address and the shipped STAX and N30.
  const testrun::Result made = Keys(
      "Alt+E \"c\" \"WALK\" Enter \"Walk Stores Inc\" Enter Enter Enter \"9 Side Road\" F10 Enter \"STAX\" Enter "
      "\"N30\" F10 Esc");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // The screen as the customer was taken.
  const testrun::Result shown = Keys("Alt+D \"i\" Enter Enter \"WALK\" Enter");
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("Walk Stores Inc"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("9 Side Road"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Net 30"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("6.000"), std::string::npos) << shown.out;
  const testrun::Result r = Keys("Alt+D \"i\" Enter Enter \"WALK\" Enter F10 Esc Esc Esc Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  FileHandle h;
  ASSERT_EQ(h.OpenPath((company_ + "/ZORINHD.DB").c_str()), 0);
  TagBiPoHeader stored{};
  char key[nx::kMaxKeyLength] = {};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, h.get(), key, &stored, sizeof stored), 0) << r.out;
  EXPECT_EQ(std::string(stored.custVendCode, 4), "WALK");
  EXPECT_STREQ(stored.billTo.name, "Walk Stores Inc");
  EXPECT_EQ(std::string(stored.termsCode, 3), "N30");
  EXPECT_EQ(std::string(stored.tax1.code, 4), "STAX");
  EXPECT_NE(stored.dueDate, 0);
}

}  // namespace docwindowhost

namespace docwindowhost {

// F10 on the header of a stored invoice goes on to its lines: the grid shows
// the stored line and the row keys of the lines page.
TEST_F(DocWindowMenu, InvoicesReachTheLinesPageAfterTheHeader) {
  PartyAndProducts();
  if (HasFatalFailure()) return;
  const std::string number = InvoiceTyped("121026", {{"ZWIDGET", "1", "42.50"}});
  if (HasFailure()) return;
  const testrun::Result r = Keys("Alt+D \"i\" \"" + number + "\" Enter F10 Home");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("AltH AutoReorder"), std::string::npos) << "the lines page's keys\n" << r.out;
  EXPECT_NE(r.out.find("ZWIDGET"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Blue widget"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("42.50"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
}

}  // namespace docwindowhost

namespace docwindowhost {

// A new invoice from the menus: a product line typed and left with Enter is
// stored with its quantity, and F10 goes on to the footer.
TEST_F(DocWindowMenu, ALineEnteredOnANewInvoiceIsSavedWhenItsRowIsLeft) {
  for (const char* script :
       {"Alt+E \"c\" \"WALK\" Enter \"Walk Stores Inc\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+E \"p\" \"ZBOLT\" Enter \"Steel bolt\" F10 Esc",
        "Alt+T Down*4 Enter Enter Enter Enter \"ZBOLT\" Enter Enter \"R1\" Enter \"50\" Enter \"1.00\" Enter "
        "\"6100\" F10"}) {
    const testrun::Result made = Keys(script);
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  // 4 at 3.00 typed on the row, left with Enter; F10 ends the lines and F10
  // on the footer saves.
  const testrun::Result r =
      Keys("Alt+D \"i\" Enter Enter \"WALK\" Enter F10 \"ZBOLT\" Enter Enter \"4\" Enter Enter \"3\" Enter Enter F10 "
           "F10 Esc Esc Esc Esc Esc Esc");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  FileHandle d;
  ASSERT_EQ(d.OpenPath((company_ + "/ZORINDT.DB").c_str()), 0);
  TagBiPoDetail line{};
  char key[nx::kMaxKeyLength] = {};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, d.get(), key, &line, sizeof line), 0) << r.out;
  EXPECT_EQ(std::string(line.ItemCode, 5), "ZBOLT");
  EXPECT_EQ(line.LineNo, 5);
  EXPECT_DOUBLE_EQ(line.QtyOrdered, 4);
  EXPECT_DOUBLE_EQ(line.ExtendedAmount, 12);
  EXPECT_EQ(std::string(line.CustVendCode, 4), "WALK");
  // F10 on the footer saved and posted it: the open item holds the total.
  FileHandle o;
  ASSERT_EQ(o.OpenPath((company_ + "/ZORAROP.DB").c_str()), 0);
  TagOpenInvoice item{};
  char first[nx::kMaxKeyLength] = {};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, o.get(), first, &item, sizeof item), 0) << r.out;
  EXPECT_NEAR(item.amount, 12.72, 0.005) << "12.00 and 6% STAX";
}

}  // namespace docwindowhost

namespace docwindowhost {

// Shift+F7 on the second of two lines of a stored invoice puts an empty line
// in between them.
TEST_F(DocWindowMenu, ShiftF7PutsALineInBetweenTwoLines) {
  PartyAndProducts();
  if (HasFatalFailure()) return;
  const std::string number = InvoiceTyped("121026", {{"ZWIDGET", "1", "42.50"}, {"ZWIDGET", "1", "42.50"}});
  if (HasFailure()) return;
  const testrun::Result r = Keys("Alt+D \"i\" \"" + number + "\" Enter F10 Home Down Shift+F7");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("not available"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  FileHandle d;
  ASSERT_EQ(d.OpenPath((company_ + "/ZORINDT.DB").c_str()), 0);
  std::vector<int> numbers;
  TagBiPoDetail line{};
  char key[nx::kMaxKeyLength] = {};
  for (int st = NxRead(nx::kOpGetFirst, d.get(), key, &line, sizeof line); st == 0;
       st = NxRead(nx::kOpGetNext, d.get(), key, &line, sizeof line))
    numbers.push_back(line.LineNo);
  EXPECT_EQ(numbers, (std::vector<int>{5, 8, 10})) << r.out;
}

}  // namespace docwindowhost

namespace docwindowhost {

// Alt+H on a line of a stored invoice lists what the customer bought on an
// earlier invoice and puts the chosen line in above it; the work file's
// folder under the temporary folder is gone afterwards.
TEST_F(DocWindowMenu, AltHTakesALineOfAnEarlierInvoiceIntoTheDocument) {
  PartyAndProducts();
  if (HasFatalFailure()) return;
  // An earlier invoice of ACME: 6 bolts at 3.00; then the one worked on.
  InvoiceTyped("120126", {{"ZBOLT", "6", "3.00"}});
  const std::string number = InvoiceTyped("121026", {{"ZWIDGET", "1", "42.50"}});
  if (HasFailure()) return;
  const std::string tmp = dir_ + "/tmp";
  std::filesystem::create_directories(tmp);
  const char* was = std::getenv("TMPDIR");
  const std::string kept = was ? was : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  const testrun::Result listed = Keys("Alt+D \"i\" \"" + number + "\" Enter F10 Home Alt+H");
  // The bolt has no price of its own: Enter takes the current one when
  // asked, F10 keeps the row.
  const testrun::Result r = Keys("Alt+D \"i\" \"" + number + "\" Enter F10 Home Alt+H F10 Enter F10");
  if (was) setenv("TMPDIR", kept.c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.out.find("Lookup Customer Purchase History"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Product ZBOLT          Steel bol"), std::string::npos) << listed.out;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find("not available"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "no work file is left";
  std::vector<std::pair<int, std::string>> lines;
  for (const TagBiPoDetail& l : All<TagBiPoDetail>("ZORINDT.DB"))
    if (hostprog::Trim(l.DocNumber, sizeof l.DocNumber) == number)
      lines.emplace_back(l.LineNo, std::string(l.ItemCode, strnlen(l.ItemCode, 5)));
  EXPECT_EQ(lines, (std::vector<std::pair<int, std::string>>{{2, "ZBOLT"}, {5, "ZWIDG"}})) << r.out;
}

}  // namespace docwindowhost

namespace docwindowhost {

// With the on-line ledger on, an invoice for a customer made on its own
// screen with the shipped STAX and N30, of a product stocked by an
// inventory transaction: saved, opened again and saved, then saved with more
// on its line, once more dated back a month, once with other terms and once
// with the exempt tax code; the open item and the ledger follow, and the
// books agree after each.
TEST_F(DocWindowMenu, AnInvoiceSavedTwiceWithTheLedgerOnKeepsTheBooks) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 Esc",
        "Alt+T Down*4 Enter Enter Enter Enter \"WIDGET\" Enter Enter \"R1\" Enter \"10\" Enter \"3.00\" Enter "
        "\"6100\" F10"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  ASSERT_EQ(All<TagProduct>("ZORPROD.DB").size(), 1u);
  EXPECT_BOOKS_AGREE(company_);
  // Typed, saved again as it stands, then its line raised to 6 (Up from
  // below the last line to it) and saved a third time.
  const struct {
    const char* script;
    double net, committed;
  } saves[] = {
      {"Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter Enter \"5\" Enter Enter F10 F10 "
       "Esc Esc Esc Esc Esc Esc",
       21.20, 4},  // 4 at 5.00 and 6% STAX
      {"Alt+D \"i\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 21.20, 4},
      {"Alt+D \"i\" \"1\" Enter F10 Up Enter Enter \"6\" Enter Enter Enter Enter F10 F10 Esc Esc Esc Esc Esc Esc", 31.80, 6},
      // Dated back into November on its header (the cursor starts on the date).
      {"Alt+D \"i\" \"1\" Enter \"112026\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 31.80, 6},
      // Its terms changed to the shipped DUE, up from its lines: due on its date.
      {"Alt+D \"i\" \"1\" Enter F10 Up Up Up*8 \"DUE\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 31.80, 6},
      // Its tax code changed to the shipped EXEMP the same way: no tax.
      {"Alt+D \"i\" \"1\" Enter F10 Up Up Up*9 \"EXEMP\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 30.00, 6},
  };
  int32_t typedOn = 0;
  for (const auto& [script, net, committed] : saves) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto invoices = All<TagBiPoHeader>("ZORINHD.DB");
    ASSERT_EQ(invoices.size(), 1u) << script << "\n" << r.out;
    if (!typedOn) typedOn = invoices[0].docDate;
    if (&script == &saves[3].script) {
      EXPECT_LT(invoices[0].docDate, typedOn) << r.out;
    }
    if (&script == &saves[4].script) {
      EXPECT_EQ(hostprog::Trim(invoices[0].termsCode, sizeof invoices[0].termsCode), "DUE") << r.out;
      EXPECT_EQ(invoices[0].dueDate, invoices[0].docDate) << r.out;
    }
    EXPECT_GT(invoices[0].glTranKey, 0) << script << "\n" << r.out;
    EXPECT_NEAR(invoices[0].netToPay, net, 0.005) << script << "\n" << r.out;
    const auto items = All<TagOpenInvoice>("ZORAROP.DB");
    ASSERT_EQ(items.size(), 1u) << script;
    EXPECT_NEAR(items[0].amount, net, 0.005) << script;
    EXPECT_DOUBLE_EQ(All<TagProduct>("ZORPROD.DB")[0].quantityCommitted, committed) << script << "\n" << r.out;
    EXPECT_EQ(items[0].documentDate, invoices[0].docDate) << script;
    EXPECT_EQ(items[0].dueDate, invoices[0].dueDate) << script;
    int entries = 0;
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) {
      if (std::strncmp(h.journalCode, "BI", 2) != 0 || GLIsDeleted(h)) continue;
      ++entries;
      EXPECT_EQ(h.transDate, invoices[0].docDate) << script;
    }
    EXPECT_EQ(entries, 1) << script;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// A receiving of 4 of a product made on its own screen, from a vendor with
// the shipped STAX and N30, with the on-line ledger on: the stock, the open
// item and the ledger agree after each of three saves and a fourth with more
// on its line.
TEST_F(DocWindowMenu, AReceivingSavedThreeTimesWithTheLedgerOnKeepsTheBooks) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script : {"Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
                             "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // Typed, saved twice more as it stands, then its line (the first one a
  // stored receiving opens on) raised to 6 and saved a fourth time.
  const struct {
    const char* script;
    double amount, onHand;
  } saves[] = {
      {"Alt+D \"m\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter \"3\" Enter Enter Enter F10 F10 Esc "
       "Esc Esc Esc Esc Esc",
       12, 4},
      {"Alt+D \"m\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 12, 4},
      {"Alt+D \"m\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 12, 4},
      {"Alt+D \"m\" \"1\" Enter F10 Enter Enter \"6\" Enter Enter Enter F10 F10 Esc Esc Esc Esc Esc Esc", 18, 6},
  };
  for (const auto& [script, amount, onHand] : saves) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto receivings = All<TagBiPoHeader>("ZORPOHD.DB");
    ASSERT_EQ(receivings.size(), 1u) << script << "\n" << r.out;
    EXPECT_GT(receivings[0].glTranKey, 0) << script << "\n" << r.out;
    const auto items = All<TagOpenInvoice>("ZORAPOP.DB");
    ASSERT_EQ(items.size(), 1u) << script;
    EXPECT_NEAR(items[0].amount, amount, 0.005) << script << "\n" << r.out;
    const auto products = All<TagProduct>("ZORPROD.DB");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_DOUBLE_EQ(products[0].quantityOnHand, onHand) << script << "\n" << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

// The row's own product taken again from the list (F5 away from the item
// field) keeps the row as typed: its quantity, its amount and the stock it
// received.
TEST_F(DocWindowMenu, TheRowsOwnProductTakenAgainFromTheListKeepsTheRow) {
  ASSERT_TRUE(LedgerOnLine());
  docwalk::Typed(Vantrel(), company_, {docwalk::kAce, docwalk::kWidget});
  if (HasFatalFailure()) return;
  const testrun::Result r = Keys(
      "Alt+D \"m\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter \"3\" Enter F5 Enter Enter Enter F10 F10 "
      "Esc Esc Esc Esc Esc Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = All<TagBiPoDetail>("ZORPODT.DB");
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_DOUBLE_EQ(lines[0].QtyShipped, 4) << r.out;
  EXPECT_NEAR(lines[0].ExtendedAmount, 12, 0.005) << r.out;
  const auto products = All<TagProduct>("ZORPROD.DB");
  ASSERT_EQ(products.size(), 1u);
  EXPECT_DOUBLE_EQ(products[0].quantityOnHand, 4) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace docwindowhost

namespace docwindowhost {

// An invoice saved, its page cleared, and a tax typed on the totals of the
// page with no document and F10: nothing is stored. The handle still stood
// on the invoice saved before, whose header the empty one took over, leaving
// its line without it and an open item of 100.00 for nobody.
TEST_F(DocWindowMenu, TheTotalsOfAClearedPageStoreNothingOverTheInvoiceBefore) {
  PartyAndProducts();
  if (HasFatalFailure()) return;
  const testrun::Result r = Keys(
      "Alt+D \"i\" Enter \"121026\" Enter \"ACME\" Enter F10 \"ZWIDGET\" Enter Enter \"1\" F3 Enter Enter \"42.50\" "
      "Down*10 Enter Enter Enter \"1200\" Enter \"100\" Enter F10 Enter Enter F10 F9 F10 \"Y\" Esc Esc "
      "Enter \"100\" Enter F10 Enter Esc Esc Esc Esc Esc");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto headers = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(headers.size(), 1u) << r.out;
  EXPECT_EQ(headers[0].docType, 'I') << r.out;
  EXPECT_DOUBLE_EQ(headers[0].total, 45.05) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

// A customer's name changed and not saved, an invoice begun from the
// customer (F2, then F7), and the keys ending in the invoice window (a
// terminal hung up): the program ends. The window launched for a customer
// started its document afresh for ever, at full speed. Replays keys found
// by mutating recorded walks.
TEST_F(DocWindowMenu, AHangUpInAnInvoiceBegunFromACustomerEndsTheProgram) {
  ASSERT_TRUE(CustomerTyped("C100", "Acme Ltd"));
  const testrun::Result r =
      testrun::Run({"/usr/bin/timeout", "30", Vantrel(), "--keys",
                    "Alt+E Down Enter Right F5 \"250\" Enter \"R1\" \"s\" Enter Up \"R2\" Enter Enter F2 End F7 Up "
                    "\"R2\" Enter Enter F2 End",
                    company_});
  EXPECT_EQ(r.exitCode, 0) << "124: still running after 30 s\n" << r.err;
  EXPECT_BOOKS_AGREE(company_);
}

// A purchase order of 5 moves nothing in the ledger and puts 5 on order,
// saved once and again.
TEST_F(DocWindowMenu, APurchaseOrderSavedTwicePutsItsQuantityOnOrder) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script : {"Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
                             "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  for (const char* script : {"Alt+D \"p\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"5\" Enter \"3\" Enter "
                             "Enter Enter F10 F10 Esc Esc Esc Esc Esc Esc",
                             "Alt+D \"p\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(All<TagBiPoHeader>("ZORPURH.DB").size(), 1u) << script << "\n" << r.out;
    const auto products = All<TagProduct>("ZORPROD.DB");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_DOUBLE_EQ(products[0].quantityOnOrder, 5) << script << "\n" << r.out;
    EXPECT_TRUE(All<TagGLHeader>("ZORGLTH.DB").empty()) << script;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// A sales return of 2 for a customer with the shipped STAX and N30, with the
// on-line ledger on: its credit item and ledger transaction, saved twice.
TEST_F(DocWindowMenu, ASalesReturnSavedTwiceWithTheLedgerOnKeepsTheBooks) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script : {"Alt+E \"c\" \"SMITH\" Enter \"Smith Hardware\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
                             "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  for (const char* script : {"Alt+D \"s\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"2\" Enter \"5\" Enter "
                             "Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc",
                             "Alt+D \"s\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto returns = All<TagBiPoHeader>("ZORINHD.DB");
    ASSERT_EQ(returns.size(), 1u) << script << "\n" << r.out;
    EXPECT_GT(returns[0].glTranKey, 0) << script << "\n" << r.out;
    EXPECT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), 1u) << script;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// With the on-line ledger left off, as the sample company ships: an invoice
// and a receiving, each saved twice, write their open item and move their
// stock, book no ledger transaction, and the books agree.
TEST_F(DocWindowMenu, DocumentsSavedTwiceWithTheLedgerOffBookNoLedgerTransaction) {
  Typed({kSmith, kAce, kWidget, kWidgetStocked});
  if (HasFatalFailure()) return;
  const size_t ledger = All<TagGLHeader>("ZORGLTH.DB").size();
  const struct {
    const char* menu;
    const char* typed;
    const char* headers;
    const char* items;
    double amount;
    double onHand, committed;
  } kinds[] = {
      {"i", "\"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter Enter \"5\" Enter Enter", "ZORINHD.DB", "ZORAROP.DB",
       21.20, 10, 4},  // 20.00 and 6% STAX
      {"m", "\"ACE\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter \"3\" Enter Enter Enter", "ZORPOHD.DB", "ZORAPOP.DB",
       12.00, 14, 4},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.menu);
    const std::string open = std::string("Alt+D \"") + k.menu + "\"";
    const std::string leave = " F10 F10 Esc Esc Esc Esc Esc Esc";
    for (const std::string& script :
         {open + " Enter Enter " + k.typed + leave, open + " \"1\" Enter F10" + leave}) {
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      const auto headers = All<TagBiPoHeader>(k.headers);
      ASSERT_EQ(headers.size(), 1u) << script << "\n" << r.out;
      EXPECT_EQ(headers[0].glTranKey, 0) << script << "\n" << r.out;
      EXPECT_EQ(All<TagGLHeader>("ZORGLTH.DB").size(), ledger) << script;
      const auto items = All<TagOpenInvoice>(k.items);
      ASSERT_EQ(items.size(), 1u) << script;
      EXPECT_NEAR(items[0].amount, k.amount, 0.005);
      const auto products = All<TagProduct>("ZORPROD.DB");
      ASSERT_EQ(products.size(), 1u);
      EXPECT_DOUBLE_EQ(products[0].quantityOnHand, k.onHand) << script;
      EXPECT_DOUBLE_EQ(products[0].quantityCommitted, k.committed) << script;
      EXPECT_BOOKS_AGREE(company_);
    }
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// A purchase return of 2 of a product stocked by an inventory transaction,
// to a vendor with the shipped STAX and N30, with the on-line ledger on:
// typed, saved, then opened by its number and saved twice more. It keeps one
// debit memo, one ledger transaction and takes the 2 out of stock once; a
// fourth save with 3 on its line moves both.
TEST_F(DocWindowMenu, APurchaseReturnSavedThreeTimesKeepsOneDebitMemo) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 Esc",
        "Alt+T Down*4 Enter Enter Enter Enter \"WIDGET\" Enter Enter \"R1\" Enter \"10\" Enter \"3.00\" Enter "
        "\"6100\" F10"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  EXPECT_BOOKS_AGREE(company_);
  const char* again = "Alt+D \"t\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc";
  // Then a fourth save with 3 on its line (Up from below the last line to
  // it).
  const struct {
    const char* script;
    double amount, onHand;
  } saves[] = {
      {"Alt+D \"t\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"2\" Enter \"3\" Enter Enter Enter F10 F10 Esc "
       "Esc Esc Esc Esc Esc",
       6, 8},  // 2 at 3.00, no tax on a purchase
      {again, 6, 8},
      {again, 6, 8},
      {"Alt+D \"t\" \"1\" Enter F10 Up Enter Enter \"3\" Enter Enter Enter F10 F10 Esc Esc Esc Esc Esc Esc", 9, 7},
  };
  for (const auto& [script, amount, onHand] : saves) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto returns = All<TagBiPoHeader>("ZORPOHD.DB");
    ASSERT_EQ(returns.size(), 1u) << script << "\n" << r.out;
    EXPECT_EQ(returns[0].docType, kDocTypeReturn) << r.out;
    EXPECT_GT(returns[0].glTranKey, 0) << script << "\n" << r.out;
    const auto items = All<TagOpenInvoice>("ZORAPOP.DB");
    ASSERT_EQ(items.size(), 1u) << script << "\n" << r.out;
    EXPECT_EQ(items[0].type, kOITypeDebitMemo) << r.out;
    EXPECT_NEAR(items[0].amount, amount, 0.005) << script << "\n" << r.out;
    const auto products = All<TagProduct>("ZORPROD.DB");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_DOUBLE_EQ(products[0].quantityOnHand, onHand) << script << "\n" << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// Up from the first row of the lines goes back to the header, which starts on
// its last field: an invoice, a receiving, a purchase return, a sales return
// and a purchase order take a reference and a ship-via there after their line
// is typed, then are saved; opened by number, Up from the lines again changes
// both before the second save. Each save keeps one document, one open item (a
// return's or receiving's numbered by its reference) and one ledger
// transaction (an order books neither), moves the stock once, and the books
// agree.
TEST_F(DocWindowMenu, GoingBackToTheHeaderAfterTheLinesKeepsTheLinesAndTheBooks) {
  ASSERT_TRUE(LedgerOnLine());
  Typed({kSmith, kAce, "Alt+E \"v\" \"RET\" Enter \"Return Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
         "Alt+E \"c\" \"JONES\" Enter \"Jones Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc", kWidget,
         kWidgetStocked});
  if (HasFatalFailure()) return;
  // An invoice and a sales return, a receiving and a purchase return share
  // their files: each kind is told by its type letter and its own party.
  const struct {
    const char* menu;
    char docType;
    const char* party;
    const char* line;     // the row typed and left with Enter
    const char* toRef;    // from the header's last field up to the reference
    const char* back;     // a stored document's lines up to its header
    const char* toShip;   // from the header's last field up to the ship-via
    const char* headers;
    const char* openItems;  // none: books nothing
    const char* itemNumber;  // of the open item; none: the reference
    double total;
    double TagProduct::*quantity;
    double quantityAfter;
  } kinds[] = {
      {"i", kDocTypeInvoice, "SMITH", "\"WIDGET\" Enter Enter \"4\" Enter Enter \"5\" Enter Enter", "Up*4", "Up Up",
       "Up*3", "ZORINHD.DB", "ZORAROP.DB", "1", 21.20, &TagProduct::quantityCommitted, 4},
      {"m", kDocTypeInvoice, "ACE", "\"WIDGET\" Enter Enter \"4\" Enter \"3\" Enter Enter Enter", "Up*3", "Up",
       "Up*2", "ZORPOHD.DB", "ZORAPOP.DB", nullptr, 12.00, &TagProduct::quantityOnHand, 14},
      {"t", kDocTypeReturn, "RET", "\"WIDGET\" Enter Enter \"2\" Enter \"3\" Enter Enter Enter", "Up*3", "Up Up",
       "Up*2", "ZORPOHD.DB", "ZORAPOP.DB", nullptr, 6.00, &TagProduct::quantityOnHand, 12},
      {"s", kDocTypeReturn, "JONES", "\"WIDGET\" Enter Enter \"2\" Enter \"5\" Enter Enter", "Up*4", "Up Up", "Up*3",
       "ZORINHD.DB", "ZORAROP.DB", nullptr, 10.60, &TagProduct::quantityCommitted, 2},
      {"p", kDocTypeOrder, "ACE", "\"WIDGET\" Enter Enter \"5\" Enter \"3\" Enter Enter", "Up*3", "Up Up",
       "Up*2", "ZORPURH.DB", nullptr, nullptr, 15.00, &TagProduct::quantityOnOrder, 5},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.menu);
    const std::string open = std::string("Alt+D \"") + k.menu + "\"";
    const std::string leave = " F10 F10 F10 Esc Esc Esc Esc Esc Esc";
    // The typed row leaves the cursor on the next one: Up to the line, Up
    // again to the header; F10 there returns to the lines. A stored receiving
    // opens its lines on the first one, the other kinds below the last.
    const std::string typed = open + " Enter Enter \"" + k.party + "\" Enter F10 " + k.line + " Up Up " + k.toRef +
                              " \"PO-9\" Enter \"TRUCK\"" + leave;
    // Opened again by the number the first save gave it.
    std::string number;
    const auto reopened = [&] {
      return open + " \"" + number + "\" Enter F10 " + k.back + " " + k.toShip + " \"UPS\" Up \"PO-10\"" + leave;
    };
    const struct {
      bool again;
      const char* ref;
      const char* shipVia;
    } saves[] = {{false, "PO-9", "TRUCK"}, {true, "PO-10", "UPS"}};
    for (const auto& [again, ref, shipVia] : saves) {
      const std::string script = again ? reopened() : typed;
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      std::vector<TagBiPoHeader> headers;
      for (const TagBiPoHeader& h : All<TagBiPoHeader>(k.headers))
        if (h.docType == k.docType) headers.push_back(h);
      ASSERT_EQ(headers.size(), 1u) << script << "\n" << r.out;
      number = hostprog::Trim(headers[0].docNumber, sizeof headers[0].docNumber);
      EXPECT_EQ(hostprog::Trim(headers[0].yourRef, sizeof headers[0].yourRef), ref) << script << "\n" << r.out;
      EXPECT_EQ(hostprog::Trim(headers[0].shipVia, sizeof headers[0].shipVia), shipVia) << script << "\n" << r.out;
      EXPECT_NEAR(k.openItems ? headers[0].netToPay : headers[0].subtotal, k.total, 0.005) << script << "\n" << r.out;
      const auto products = All<TagProduct>("ZORPROD.DB");
      ASSERT_EQ(products.size(), 1u);
      EXPECT_DOUBLE_EQ(products[0].*k.quantity, k.quantityAfter) << script << "\n" << r.out;
      EXPECT_BOOKS_AGREE(company_);
      if (!k.openItems) {
        EXPECT_EQ(headers[0].glTranKey, 0) << script << "\n" << r.out;
        continue;
      }
      EXPECT_GT(headers[0].glTranKey, 0) << script << "\n" << r.out;
      std::vector<TagOpenInvoice> items;
      for (const TagOpenInvoice& i : All<TagOpenInvoice>(k.openItems))
        if (hostprog::Trim(i.code, sizeof i.code) == k.party) items.push_back(i);
      ASSERT_EQ(items.size(), 1u) << script << "\n" << r.out;
      EXPECT_NEAR(items[0].amount, k.total, 0.005) << script;
      const std::string number = k.itemNumber ? k.itemNumber : ref;
      EXPECT_EQ(hostprog::Trim(items[0].invoiceNumber, sizeof items[0].invoiceNumber), number)
          << script << "\n" << r.out;
    }
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// The customer of an invoice changed on the way back from its lines: typed
// for SMITH and changed to JONES before the first save, then opened by its
// number and changed back to SMITH before the second. Each save leaves the
// header, its line and its one open item with the customer last typed, and
// the books agree.
TEST_F(DocWindowMenu, TheCustomerChangedAfterTheLinesTakesTheLinesAndTheOpenItem) {
  ASSERT_TRUE(LedgerOnLine());
  Typed({kSmith, "Alt+E \"c\" \"JONES\" Enter \"Jones Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc", kWidget,
         kWidgetStocked});
  if (HasFatalFailure()) return;
  // From the last field of the header, Up*19 reaches the customer.
  const std::string leave = " Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc";
  const std::pair<std::string, std::string> saves[] = {
      {"Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter Enter \"5\" Enter Enter Up Up "
       "Up*19 \"JONES\"" + leave,
       "JONES"},
      {"Alt+D \"i\" \"1\" Enter F10 Up Up Up*19 \"SMITH\"" + leave, "SMITH"},
  };
  for (const auto& [script, customer] : saves) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto invoices = All<TagBiPoHeader>("ZORINHD.DB");
    ASSERT_EQ(invoices.size(), 1u) << script << "\n" << r.out;
    EXPECT_EQ(hostprog::Trim(invoices[0].custVendCode, sizeof invoices[0].custVendCode), customer) << r.out;
    EXPECT_NEAR(invoices[0].netToPay, 21.20, 0.005) << r.out;
    EXPECT_GT(invoices[0].glTranKey, 0) << r.out;
    const auto lines = All<TagBiPoDetail>("ZORINDT.DB");
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(hostprog::Trim(lines[0].CustVendCode, sizeof lines[0].CustVendCode), customer) << r.out;
    const auto items = All<TagOpenInvoice>("ZORAROP.DB");
    ASSERT_EQ(items.size(), 1u) << script << "\n" << r.out;
    EXPECT_EQ(hostprog::Trim(items[0].code, sizeof items[0].code), customer) << r.out;
    EXPECT_NEAR(items[0].amount, 21.20, 0.005);
    EXPECT_DOUBLE_EQ(All<TagProduct>("ZORPROD.DB")[0].quantityCommitted, 4) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// Back on the header of a new invoice after its line, Esc is refused with a
// message: the invoice is left only by F10 (or F6). Input that ends there (a
// hang-up) leaves no live invoice, line or committed stock; OK and F10 save
// the whole invoice.
TEST_F(DocWindowMenu, BackOnTheHeaderAfterTheLinesEscIsRefusedAndTheInvoiceKeptWholeOrNotAtAll) {
  ASSERT_TRUE(LedgerOnLine());
  Typed({kSmith, kWidget, kWidgetStocked});
  if (HasFatalFailure()) return;
  const std::string back =
      "Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter Enter \"5\" Enter Enter Up Up Esc";
  const struct {
    const char* how;
    const char* tail;
    int kept;  // live invoices after it
  } cases[] = {
      {"input ends at the message", "", 0},
      {"OK, then F10", " Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const testrun::Result r = Keys(back + c.tail);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (!*c.tail) {
      EXPECT_NE(r.out.find("Save the entry with F10 or delete it with F6"), std::string::npos) << r.out;
    }
    int live = 0;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>("ZORINHD.DB")) {
      if (h.deleted == 'Y') continue;
      ++live;
      EXPECT_GT(h.glTranKey, 0) << r.out;
      EXPECT_NEAR(h.netToPay, 21.20, 0.005) << r.out;
    }
    EXPECT_EQ(live, c.kept) << r.out;
    EXPECT_EQ(All<TagBiPoDetail>("ZORINDT.DB").size(), static_cast<size_t>(c.kept)) << r.out;
    EXPECT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), static_cast<size_t>(c.kept)) << r.out;
    EXPECT_DOUBLE_EQ(All<TagProduct>("ZORPROD.DB")[0].quantityCommitted, 4.0 * c.kept) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// An invoice of 21.20 with freight of 7.50 and an advance payment of 10.00
// typed on its footer, the ledger and register on: saved, opened again and
// saved, the advance changed to 15.00, then to 0, and at last 15.00 again
// and the invoice deleted with F6. While an advance is kept the invoice holds a second open
// item and one register entry of its amount; at 0 both go, deleted nothing
// of it stays; the books agree after each.
TEST_F(DocWindowMenu, AnAdvancePaymentKeepsItsOpenItemAndRegisterEntryWithTheInvoice) {
  ASSERT_TRUE(LedgerOnLine());
  Typed({kSmith, kWidget, kWidgetStocked});
  if (HasFatalFailure()) return;
  const std::string stored = "Alt+D \"i\" \"1\" Enter F10 F10 ";
  const std::string leave = " F10 Esc Esc Esc Esc Esc Esc";
  const struct {
    std::string script;
    double advance;
    bool live;
  } steps[] = {
      {"Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter Enter \"5\" Enter Enter F10 "
       "\"7.50\" Enter Enter \"10\" Enter \"CK1\"" + leave,
       10, true},
      {stored + "F10 Esc Esc Esc Esc Esc Esc", 10, true},
      {stored + "Enter Enter \"15\" Enter" + leave, 15, true},
      {stored + "Enter Enter \"0\" Enter" + leave, 0, true},
      {stored + "Enter Enter \"15\" Enter" + leave, 15, true},
      {stored + "F6 \"Y\" Esc", 0, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.script);
    const testrun::Result r = Keys(s.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto invoices = All<TagBiPoHeader>("ZORINHD.DB");
    ASSERT_EQ(invoices.size(), 1u) << r.out;
    EXPECT_EQ(invoices[0].deleted == 'Y', !s.live) << r.out;
    const auto items = All<TagOpenInvoice>("ZORAROP.DB");
    const auto register_ = All<TagCheckRegister>("ZORCHCK.DB");
    if (!s.live) {
      EXPECT_TRUE(items.empty()) << r.out;
      EXPECT_TRUE(register_.empty()) << r.out;
      EXPECT_EQ(invoices[0].regTranKey, 0);
      EXPECT_EQ(invoices[0].glTranKey, 0);
    } else {
      EXPECT_NEAR(invoices[0].advPayment, s.advance, 0.005) << r.out;
      EXPECT_NEAR(invoices[0].freight, 7.50, 0.005) << r.out;
      EXPECT_NEAR(invoices[0].netToPay, 28.70 - s.advance, 0.005) << r.out;
      EXPECT_GT(invoices[0].glTranKey, 0) << r.out;
      EXPECT_EQ(items.size(), s.advance ? 2u : 1u) << r.out;
      ASSERT_EQ(register_.size(), s.advance ? 1u : 0u) << r.out;
      if (s.advance) {
        EXPECT_NEAR(std::abs(register_[0].amount), s.advance, 0.005) << r.out;
        EXPECT_EQ(register_[0].tranKey, invoices[0].regTranKey) << r.out;
      } else {
        EXPECT_EQ(invoices[0].regTranKey, 0) << r.out;
      }
    }
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// A purchase order of 5 WIDGET at 3.00 from ACE (STAX, N30), the ledger and
// register on, received in two parts by its number on Merchandise
// Receiving: 3 first, that receiving picked from the order's list and saved
// again, then a new one for the 2 left, which is deleted and made again.
// The stock on hand and on order, the payables items and the books follow
// each step.
TEST_F(DocWindowMenu, APurchaseOrderReceivedInTwoPartsKeepsTheBooks) {
  ASSERT_TRUE(LedgerOnLine());
  Typed({kAce, kWidget});
  if (HasFatalFailure()) return;
  const std::string leave = " F10 F10 Esc Esc Esc Esc Esc Esc";
  const struct {
    const char* what;
    std::string script;
    double onHand, onOrder;
    std::vector<double> items;  // the payables items, in the order of their keys
  } steps[] = {
      {"ordered", "Alt+D \"p\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"5\" Enter \"3\" Enter Enter" + leave, 0,
       5, {}},
      // Enter says yes to receiving the order; 3 typed as shipped.
      {"3 received", "Alt+D \"m\" \"1\" Enter Enter F10 Enter Enter \"3\" Enter" + leave, 3, 2, {9}},
      {"saved again", "Alt+D \"m\" \"1\" Enter Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 3, 2, {9}},
      // Add New, below the receiving in the order's list, and yes again.
      {"2 received", "Alt+D \"m\" \"1\" Enter Down Enter Enter F10 Enter Enter \"2\" Enter" + leave, 5, 0, {9, 6}},
      // The second receiving, below the first in the list, deleted with F6:
      // its 2 go back on order.
      {"second deleted", "Alt+D \"m\" \"1\" Enter Down Enter F10 F10 F6 \"Y\" Esc", 3, 2, {9}},
      // Add New, now below the deleted one: the 2 are back-ordered again.
      {"2 received again", "Alt+D \"m\" \"1\" Enter Down Down Enter Enter F10 Enter Enter \"2\" Enter" + leave, 5, 0,
       {9, 6}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const testrun::Result r = Keys(s.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
    const auto products = All<TagProduct>("ZORPROD.DB");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_DOUBLE_EQ(products[0].quantityOnHand, s.onHand) << r.out;
    EXPECT_DOUBLE_EQ(products[0].quantityOnOrder, s.onOrder) << r.out;
    size_t live = 0;
    for (const TagBiPoHeader& h : All<TagBiPoHeader>("ZORPOHD.DB")) {
      if (h.deleted == 'Y') continue;
      ++live;
      EXPECT_GT(h.glTranKey, 0) << r.out;
    }
    EXPECT_EQ(live, s.items.size()) << r.out;
    std::vector<double> items;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>("ZORAPOP.DB")) items.push_back(i.amount);
    EXPECT_EQ(items, s.items) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// A receiving paid at once (On account No) from vendor CASHV, whose
// pay-at-once account is the sample's checking account 1110, with STAX and
// N30, the ledger and register on: saved, opened again and saved, then
// deleted with F6. It makes no payables item; its stock, its ledger entry and
// the books follow each step.
TEST_F(DocWindowMenu, AReceivingPaidAtOnceKeepsTheBooks) {
  ASSERT_TRUE(LedgerOnLine());
  // The pay-at-once account lies above the tax code: from the field after
  // the terms, Up three times.
  Typed({"Alt+E \"v\" \"CASHV\" Enter \"Cash Supply\" F10 Enter \"STAX\" Enter \"N30\" Enter Up Up Up \"1110\" Enter F10 "
         "Esc",
         kWidget});
  if (HasFatalFailure()) return;
  const struct {
    const char* what;
    const char* script;
    bool live;
  } steps[] = {
      {"saved", "Alt+D \"m\" Enter Enter \"CASHV\" Enter Enter \"N\" F10 \"WIDGET\" Enter Enter \"4\" Enter \"3\" Enter Enter "
                "Enter F10 F10 Esc Esc Esc Esc Esc Esc",
       true},
      {"saved again", "Alt+D \"m\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", true},
      {"deleted", "Alt+D \"m\" \"1\" Enter F10 F10 F6 \"Y\" Esc", false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const testrun::Result r = Keys(s.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto receivings = All<TagBiPoHeader>("ZORPOHD.DB");
    ASSERT_EQ(receivings.size(), 1u) << r.out;
    EXPECT_EQ(receivings[0].onAccount, 'N') << r.out;
    EXPECT_EQ(receivings[0].deleted == 'Y', !s.live) << r.out;
    EXPECT_EQ(receivings[0].glTranKey > 0, s.live) << r.out;
    EXPECT_EQ(hostprog::Trim(receivings[0].payAccount, sizeof receivings[0].payAccount), "1110") << r.out;
    EXPECT_TRUE(All<TagOpenInvoice>("ZORAPOP.DB").empty()) << r.out;
    EXPECT_DOUBLE_EQ(All<TagProduct>("ZORPROD.DB")[0].quantityOnHand, s.live ? 4 : 0) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// An invoice of 4 WIDGET at 5.00 and 2 GADGET at 7.00 (36.04 with STAX),
// the ledger and register on; opened again, its GADGET line taken out with
// Shift+F6 (Up from below the last line to it) and saved: the line's stock
// goes back, the open item and the ledger come to 21.20, and the books
// agree.
TEST_F(DocWindowMenu, ALineTakenOutOfAStoredInvoiceLeavesItsTotalsAndTheBooks) {
  ASSERT_TRUE(LedgerOnLine());
  Typed({kSmith, "Alt+E \"p\" \"WIDGET\" Enter \"Blue widget\" F10 \"GADGET\" Enter \"Red gadget\" F10 Esc", kWidgetStocked,
         "Alt+T Down*4 Enter Enter Enter Enter \"GADGET\" Enter Enter \"R2\" Enter \"10\" Enter \"2.00\" Enter \"6100\" F10"});
  if (HasFatalFailure()) return;
  const struct {
    const char* what;
    const char* script;
    double net, gadgetCommitted;
    size_t lines;
  } steps[] = {
      {"saved", "Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter Enter \"5\" Enter Enter "
                "\"GADGET\" Enter Enter \"2\" Enter Enter \"7\" Enter Enter F10 F10 Esc Esc Esc Esc Esc Esc",
       36.04, 2, 2},
      {"line taken out", "Alt+D \"i\" \"1\" Enter F10 Up Shift+F6 F10 F10 Esc Esc Esc Esc Esc Esc", 21.20, 0, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const testrun::Result r = Keys(s.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto invoices = All<TagBiPoHeader>("ZORINHD.DB");
    ASSERT_EQ(invoices.size(), 1u) << r.out;
    EXPECT_NEAR(invoices[0].netToPay, s.net, 0.005) << r.out;
    EXPECT_EQ(All<TagBiPoDetail>("ZORINDT.DB").size(), s.lines) << r.out;
    const auto items = All<TagOpenInvoice>("ZORAROP.DB");
    ASSERT_EQ(items.size(), 1u) << r.out;
    EXPECT_NEAR(items[0].amount, s.net, 0.005) << r.out;
    for (const TagProduct& p : All<TagProduct>("ZORPROD.DB")) {
      const bool gadget = hostprog::Trim(p.code, sizeof p.code) == "GADGET";
      EXPECT_DOUBLE_EQ(p.quantityCommitted, gadget ? s.gadgetCommitted : 4) << p.code << "\n" << r.out;
    }
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost

namespace docwindowhost {

// Freight of 7.50 on an invoice of a company whose freight account was
// blanked on Setup > Interface Options, the ledger and register on: the
// footer warns that the freight will not reach the ledger, and F10 is
// refused with the ledger's failure shown; nothing of the invoice is booked
// (input that ends there leaves no live invoice, open item, ledger entry or
// committed stock), and the books agree.
TEST_F(DocWindowMenu, FreightWithoutAFreightAccountIsRefusedAndBooksNothing) {
  ASSERT_TRUE(LedgerOnLine());
  // The freight account is the fourteenth field; a space blanks it.
  Typed({"Alt+S \"i\" Enter*13 \" \" F10", kSmith, kWidget, kWidgetStocked});
  if (HasFatalFailure()) return;
  InterfacePref iface{};
  ASSERT_TRUE(Interface(&iface));
  ASSERT_EQ(hostprog::Trim(iface.accounts[kIfaceFreight], sizeof iface.accounts[kIfaceFreight]), "");
  const size_t ledger = All<TagGLHeader>("ZORGLTH.DB").size();
  const std::string typed =
      "Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"2\" Enter Enter \"5\" Enter Enter F10 \"7.50\" Enter";
  const testrun::Result warned = Keys(typed);
  EXPECT_NE(warned.out.find("The freight will not reach the general ledger."), std::string::npos) << warned.out;
  // OK on the warning, F10.
  const testrun::Result r = Keys(typed + " Enter F10");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("The general ledger could not be updated for this entry."), std::string::npos) << r.out;
  for (const TagBiPoHeader& h : All<TagBiPoHeader>("ZORINHD.DB")) EXPECT_EQ(h.deleted, 'Y') << r.out;
  EXPECT_TRUE(All<TagOpenInvoice>("ZORAROP.DB").empty()) << r.out;
  EXPECT_EQ(All<TagGLHeader>("ZORGLTH.DB").size(), ledger) << r.out;
  EXPECT_DOUBLE_EQ(All<TagProduct>("ZORPROD.DB")[0].quantityCommitted, 0) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace docwindowhost

namespace docwindowhost {

// The vendor of a stored receiving changed on the way back from its lines
// (ACE to RET), the ledger and register on: the header, its line and its
// one payables item follow the vendor last typed, the stock stays, and the
// books agree.
TEST_F(DocWindowMenu, TheVendorChangedOnAStoredReceivingTakesItsLineAndItsItem) {
  ASSERT_TRUE(LedgerOnLine());
  Typed({kAce, "Alt+E \"v\" \"RET\" Enter \"Return Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc", kWidget});
  if (HasFatalFailure()) return;
  // A stored receiving opens its lines on the first one: Up to the header's
  // last field, then Up*19 to the vendor.
  const std::pair<std::string, std::string> saves[] = {
      {"Alt+D \"m\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter \"3\" Enter Enter Enter F10 F10 Esc Esc Esc "
       "Esc Esc Esc",
       "ACE"},
      {"Alt+D \"m\" \"1\" Enter F10 Up Up*19 \"RET\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", "RET"},
  };
  for (const auto& [script, vendor] : saves) {
    SCOPED_TRACE(vendor);
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto receivings = All<TagBiPoHeader>("ZORPOHD.DB");
    ASSERT_EQ(receivings.size(), 1u) << r.out;
    EXPECT_EQ(hostprog::Trim(receivings[0].custVendCode, sizeof receivings[0].custVendCode), vendor) << r.out;
    EXPECT_GT(receivings[0].glTranKey, 0) << r.out;
    const auto lines = All<TagBiPoDetail>("ZORPODT.DB");
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(hostprog::Trim(lines[0].CustVendCode, sizeof lines[0].CustVendCode), vendor) << r.out;
    const auto items = All<TagOpenInvoice>("ZORAPOP.DB");
    ASSERT_EQ(items.size(), 1u) << r.out;
    EXPECT_EQ(hostprog::Trim(items[0].code, sizeof items[0].code), vendor) << r.out;
    EXPECT_NEAR(items[0].amount, 12, 0.005) << r.out;
    EXPECT_DOUBLE_EQ(All<TagProduct>("ZORPROD.DB")[0].quantityOnHand, 4) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace docwindowhost
