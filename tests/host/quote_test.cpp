// Quotes from the menus as a new user meets them, with the on-line ledger
// on: Documents > Quotes stores a quote typed with its line and completed on
// its header after the lines, saved twice, and on Documents > Invoices Alt+Q
// turns it into an invoice that opens on its header and is saved; the books
// agree after each step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"

#include "hostprog.h"
#include "memberbytes.h"
#include "run.h"

namespace quotehost {

class QuoteMenu : public hostprog::CompanyTest {
 protected:
  QuoteMenu() : CompanyTest("quotes") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  FileHandle Open(const char* name) {
    FileHandle h;
    EXPECT_EQ(h.OpenPath((company_ + "/" + name).c_str()), 0) << name;
    return h;
  }
  template <class Record>
  bool First(const char* file, Record* r) {
    FileHandle h = Open(file);
    char key[nx::kMaxKeyLength] = {};
    return NxRead(nx::kOpGetFirst, h.get(), key, r, sizeof *r) == 0;
  }
};

TEST_F(QuoteMenu, AQuoteSavedFromTheMenuBecomesAnInvoiceWithAltQ) {
  // The ledger on line; customer WALK with the shipped STAX and N30 and
  // product ZWIDGET made on their screens, 20 of it stocked.
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"c\" \"WALK\" Enter \"Walk Stores Inc\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+E \"p\" \"ZWIDGET\" Enter \"Blue widget\" F10 Esc",
        "Alt+T Down*4 Enter Enter Enter Enter \"ZWIDGET\" Enter Enter \"R1\" Enter \"20\" Enter \"2.00\" Enter "
        "\"6100\" F10"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // The quote typed with its line of 2 at 8.00; Up from the lines goes back
  // to the header (on its last field), where the reference and ship-via are
  // typed, and F10 returns to the lines before it is saved. Opened again
  // through its header and lines and saved once more.
  for (const char* script : {"Alt+D \"q\" Enter Enter \"WALK\" Enter F10 \"ZWIDGET\" Enter Enter \"2\" Enter \"8\" Enter "
                             "Enter Up Up Up*3 \"PO-77\" Enter \"TRUCK\" F10 F10 F10 Esc Esc Esc Esc Esc Esc",
                             "Alt+D \"q\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto quotes = All<TagBiPoHeader>("ZORINQH.DB");
    ASSERT_EQ(quotes.size(), 1u) << script << "\n" << r.out;
    EXPECT_EQ(hostprog::Trim(quotes[0].custVendCode, sizeof quotes[0].custVendCode), "WALK");
    EXPECT_EQ(hostprog::Trim(quotes[0].yourRef, sizeof quotes[0].yourRef), "PO-77") << script << "\n" << r.out;
    EXPECT_EQ(hostprog::Trim(quotes[0].shipVia, sizeof quotes[0].shipVia), "TRUCK") << script << "\n" << r.out;
    EXPECT_EQ(All<TagBiPoDetail>("ZORINQD.DB").size(), 1u) << script << "\n" << r.out;
    EXPECT_TRUE(All<TagGLHeader>("ZORGLTH.DB").size() == 1u) << "a quote books nothing\n" << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }

  // Alt+Q, the second answer, the first quote of the list.
  const testrun::Result r = Keys("Alt+D \"i\" Alt+Q Right Enter Enter");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  TagBiPoHeader invoice{};
  ASSERT_TRUE(First("ZORINHD.DB", &invoice)) << r.out;
  EXPECT_EQ(invoice.docType, 'I');
  EXPECT_EQ(hostprog::Trim(invoice.custVendCode, sizeof invoice.custVendCode), "WALK");
  EXPECT_EQ(MemberBytes(invoice.termsCode), MemberBytes("N30  ", 6));
  EXPECT_EQ(hostprog::Trim(invoice.yourRef, sizeof invoice.yourRef), "PO-77") << "the quote's reference";
  EXPECT_EQ(hostprog::Trim(invoice.shipVia, sizeof invoice.shipVia), "TRUCK");
  EXPECT_NEAR(invoice.subtotal, 16, 1e-9);
  char number[12] = {};
  std::memcpy(number, invoice.docNumber, sizeof invoice.docNumber);
  PkTextTrim(number);
  EXPECT_NE(r.out.find(" Invoices "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Walk Stores Inc"), std::string::npos) << "the invoice opened on its header\n" << r.out;
  EXPECT_NE(r.out.find(number), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("rror"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("could not be updated"), std::string::npos) << r.out;
  TagBiPoDetail copied{};
  ASSERT_TRUE(First("ZORINDT.DB", &copied));
  EXPECT_NEAR(copied.QtyShipped, 2, 1e-9);
  EXPECT_BOOKS_AGREE(company_);

  // The invoice saved through its header, lines and footer.
  const testrun::Result saved =
      Keys(std::string("Alt+D \"i\" \"") + number + "\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc");
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  const auto invoices = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(invoices.size(), 1u) << saved.out;
  EXPECT_GT(invoices[0].glTranKey, 0) << saved.out;
  EXPECT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), 1u) << saved.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace quotehost

namespace quotehost {

// A quote of 30 ZWIDGET at 8.00 while 20 are in stock, the ledger and
// register on: Alt+Q asks whether to make the invoice anyway. No (or input
// that ends at the question) makes nothing; Yes makes it with 20 shipped and 10 back-ordered, booked at
// 169.60, and it is saved again as it stands; the books agree after each.
TEST_F(QuoteMenu, AQuoteForMoreThanIsInStockBecomesAnInvoiceOnlyWhenTheUserSaysSo) {
  ASSERT_TRUE(LedgerOnLine());
  for (const char* script :
       {"Alt+E \"c\" \"WALK\" Enter \"Walk Stores Inc\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
        "Alt+E \"p\" \"ZWIDGET\" Enter \"Blue widget\" F10 Esc",
        "Alt+T Down*4 Enter Enter Enter Enter \"ZWIDGET\" Enter Enter \"R1\" Enter \"20\" Enter \"2.00\" Enter \"6100\" F10",
        "Alt+D \"q\" Enter Enter \"WALK\" Enter F10 \"ZWIDGET\" Enter Enter \"30\" Enter \"8\" Enter Enter F10 F10 Esc Esc Esc Esc "
        "Esc Esc"}) {
    const testrun::Result r = Keys(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  const std::string convert = "Alt+D \"i\" Alt+Q Right Enter Enter";
  const struct {
    const char* what;
    std::string script;
    bool made;
  } steps[] = {
      {"asked", convert, false},
      {"No", convert + " Right Enter", false},
      {"Yes", convert + " Enter", true},
      {"saved again", "Alt+D \"i\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    const testrun::Result r = Keys(s.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    if (&s == &steps[0]) {
      EXPECT_NE(r.out.find("The quantity quoted of a product is more than is available."), std::string::npos) << r.out;
    }
    if (!s.made) {
      EXPECT_TRUE(All<TagBiPoHeader>("ZORINHD.DB").empty()) << r.out;
      EXPECT_TRUE(All<TagOpenInvoice>("ZORAROP.DB").empty()) << r.out;
    } else {
      const auto invoices = All<TagBiPoHeader>("ZORINHD.DB");
      ASSERT_EQ(invoices.size(), 1u) << r.out;
      EXPECT_NEAR(invoices[0].netToPay, 169.60, 0.005) << "20 at 8.00 and 6% STAX\n" << r.out;
      EXPECT_GT(invoices[0].glTranKey, 0) << r.out;
      const auto lines = All<TagBiPoDetail>("ZORINDT.DB");
      ASSERT_EQ(lines.size(), 1u) << r.out;
      EXPECT_DOUBLE_EQ(lines[0].QtyShipped, 20) << r.out;
      EXPECT_DOUBLE_EQ(lines[0].QtyBackOrdered, 10) << r.out;
      const auto items = All<TagOpenInvoice>("ZORAROP.DB");
      ASSERT_EQ(items.size(), 1u) << r.out;
      EXPECT_NEAR(items[0].amount, 169.60, 0.005) << r.out;
    }
    EXPECT_EQ(All<TagBiPoHeader>("ZORINQH.DB").size(), 1u) << "the quote stays\n" << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
}

}  // namespace quotehost
