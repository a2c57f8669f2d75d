// Quotes from the menus as a new user meets them: Transactions > Quotes
// stores a quote, and on Transactions > Invoices Alt+Q turns it into an
// invoice that opens on its header.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "builders.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

#include "core/codekeys.h"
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
  void Put(const char* file, Record r) {
    FileHandle h = Open(file);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, &r, sizeof r), 0) << file;
  }
  template <class Record>
  bool First(const char* file, Record* r) {
    FileHandle h = Open(file);
    char key[nx::kMaxKeyLength] = {};
    return NxRead(nx::kOpGetFirst, h.get(), key, r, sizeof *r) == 0;
  }
};

TEST_F(QuoteMenu, AQuoteSavedFromTheMenuBecomesAnInvoiceWithAltQ) {
  Put("ZORACCT.DB", build::Account("1299"));
  // The sample company's own terms and tax code.
  TagCustVend c = build::PartyRecord({.code = "WALK", .controlAccount = "1299", .name = "Walk Stores Inc",
                                      .terms = "N30", .tax = "STAX"});
  Put("ZORCUST.DB", c);
  Put("ZORPROD.DB", build::ProductRecord({.code = "ZWIDGET", .price = 9, .cost = 2, .onHand = 20}));
  if (HasFatalFailure()) return;

  const testrun::Result saved = Keys("Alt+D \"q\" Enter Enter \"WALK\" Enter F10 Esc Esc Esc Esc");
  EXPECT_EQ(saved.exitCode, 0) << saved.err;
  TagBiPoHeader quote{};
  ASSERT_TRUE(First("ZORINQH.DB", &quote)) << saved.out;
  EXPECT_EQ(std::string(quote.custVendCode, 4), "WALK");
  // Its line, as the lines page keeps it.
  TagBiPoDetail line{};
  std::memcpy(&line, &quote, kBiPoHeaderKeySize);
  line.LineNo = 5;
  line.LineKind = kLineProduct;
  ItemCodeForm(line.ItemCode, "ZWIDGET");
  std::snprintf(line.Description, sizeof line.Description, "%-40s", "Blue widget");
  line.SellFraction = line.BuyFraction = 1;
  line.QtyOrdered = 2;
  line.UnitPrice = 8;
  Put("ZORINQD.DB", line);
  if (HasFatalFailure()) return;

  // Alt+Q, the second answer, the first quote of the list.
  const testrun::Result r = Keys("Alt+D \"i\" Alt+Q Right Enter Enter");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  TagBiPoHeader invoice{};
  ASSERT_TRUE(First("ZORINHD.DB", &invoice)) << r.out;
  EXPECT_EQ(invoice.docType, 'I');
  EXPECT_EQ(MemberBytes(invoice.custVendCode), MemberBytes("WALK      ", 11));
  EXPECT_EQ(MemberBytes(invoice.termsCode), MemberBytes("N30  ", 6));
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
}

}  // namespace quotehost
