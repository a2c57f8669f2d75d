// The header routines of generated invoices: the customer's blocks and codes,
// the terms, and the open item put on file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "docs/doc_genheader.h"
#include "docs/doc_session_fixture.h"
#include "mastertyped.h"
#include "memberbytes.h"
#include "records/salesperson_record.h"
#include "docs/doc_guards.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/altaddress_record.h"
#include "records/openinvoice_record.h"
#include "records/terms_record.h"

namespace docgenheadertest {

// Customer CUST1 typed on its screen with its tax code, terms, salesperson
// and department.
class GenHeader : public docsessiontest::DocSessionFixture {
 protected:
  // The tax code and the salesperson are put on file before the customer, because the customer's
  // screen is then given both codes.
  static TagCustVend Customer() {
    mastertyped::Tax("ST", "2300", "6", "6");
    {
      // The inner block ends the handle's life before the customer's screen is run, so the
      // salesperson file is not held open across it.
      FileHandle people = company::Opened(kSalesPersonFile);
      char code[kSalesPersonCodeSize] = {};
      SalesPersonCodeForm(code, "SP1");
      SalesPersonRec person{};
      EXPECT_EQ(SalesPersonCreate(people.get(), code, &person), 0);
    }
    return mastertyped::Customer("CUST1", {{kCVFieldName, "Customer Name"},
                                           {kCVFieldContact, "Customer Contact"},
                                           {kCFieldDepartment, "DEP"},
                                           {kCFieldControlAcct, "1200"},
                                           {kCFieldTax, "ST"},
                                           {kCFieldTerms, "N30"},
                                           {kCFieldSalesPerson, "SP1"}});
  }
};

TEST_F(GenHeader, CustomerFillsCodesAndTheShipToOrBlankLines) {
  TagCustVend c = Customer();
  FileHandle addresses = company::Opened(kCustAddressFile);
  TagBiPoHeader h;
  DocHeaderInit(&h, kDocInvoice, 'Y', false);
  // The ship-to starts with old text so that the checks below prove the call overwrites it. With
  // no default ship-to address on file, the contact, address, city and state each become a single
  // space, not an empty string.
  std::strcpy(h.shipTo.name, "Kept");
  std::strcpy(h.shipTo.addressLine1, "Old street");
  EXPECT_EQ(DocHeaderSetCustomer(addresses.get(), &c, nullptr, &h), 1);
  EXPECT_EQ(h.shipToMode, 'N');
  EXPECT_STREQ(h.shipTo.contact, " ");
  EXPECT_STREQ(h.shipTo.addressLine1, " ");
  EXPECT_STREQ(h.shipTo.addressLine2, " ");
  EXPECT_STREQ(h.shipTo.city, " ");
  EXPECT_STREQ(h.shipTo.state, " ");
  // The expected codes go through the same form routines as stored ones, so the comparison is with
  // the code as kept on file and not with the text typed.
  TagBiPoHeader want{};
  CustVendCodeForm(want.custVendCode, "CUST1");
  SalesPersonCodeForm(want.salesPerson, "SP1");
  TaxCodeForm(want.tax1.code, "ST");
  TermsCodeForm(want.termsCode, "N30");
  DepartmentCodeForm(want.department, "DEP");
  EXPECT_STREQ(h.custVendCode, want.custVendCode);
  EXPECT_EQ(MemberBytes(h.salesPerson), MemberBytes(want.salesPerson));
  EXPECT_STREQ(h.tax1.code, want.tax1.code);
  EXPECT_STREQ(h.termsCode, want.termsCode);
  EXPECT_STREQ(h.department, want.department);
  // A null quote was passed, so the bill-to block comes from the customer.
  EXPECT_STREQ(h.billTo.name, "Customer Name");

  // A default ship-to address on file, and a quote's own bill-to block.
  const AltAddressRec a = mastertyped::ShipTo(true, "CUST1", "Warehouse", true);
  // The 'S' mode expected below depends on this address being the customer's default.
  ASSERT_EQ(a.defaultFlag, kAltAddressDefault);
  TagBiPoHeader quote{};
  std::strcpy(quote.billTo.name, "Quoted To");
  // The same header is used again, so its mode has to move from 'N' to 'S'. The quote's bill-to
  // block now wins over the customer's own.
  EXPECT_EQ(DocHeaderSetCustomer(addresses.get(), &c, &quote, &h), 1);
  EXPECT_EQ(h.shipToMode, 'S');
  EXPECT_EQ(std::memcmp(&h.shipTo, &a.address, sizeof h.shipTo), 0);
  EXPECT_EQ(std::memcmp(&h.billTo, &quote.billTo, sizeof h.billTo), 0);
}

TEST_F(GenHeader, TermsGiveTheDatesAndTheDescription) {
  TermsRec t{};
  TermsCodeForm(t.code, "N30");
  std::strcpy(t.description, "Net 30, 2% 10");
  t.kind = kTermsNetDays;
  t.discountPercent = 2;
  t.discountDays = 10;
  t.netDays = 30;
  TagBiPoHeader h{};
  // From 1 March, 30 net days give 31 March and 10 discount days give 11 March.
  h.docDate = 20240301;
  h.taxableTotal2 = 100;
  EXPECT_EQ(DocHeaderSetTerms(&t, &h), 0);
  EXPECT_EQ(h.dueDate, 20240331);
  EXPECT_EQ(h.discountDate, 20240311);
  EXPECT_STREQ(h.termsDesc, "Net 30, 2% 10");

  char code[6];
  // The filler shows up any of the six bytes that the copy fails to write.
  std::memset(code, 'x', sizeof code);
  EXPECT_EQ(TermsCodeCopy(code, "N30  extra"), 0);
  // Five characters and a terminator fit, so "N30  extra" is cut after its two spaces. The
  // explicit length keeps the zero byte in the comparison.
  EXPECT_EQ(std::string(code, sizeof code), std::string("N30  \0", 6));
  EXPECT_EQ(TermsCodeCopy(code, "AB"), 0);
  // The buffer still held "N30  " from the call before, so a short code must also clear the bytes
  // after it, or the old characters would remain.
  EXPECT_EQ(std::string(code, sizeof code), std::string("AB\0\0\0\0", 6));
}

TEST_F(GenHeader, OpenItemOfAnInvoiceGoesOnFileAndIntoTheHeader) {
  skipBooks_ = true;  // the open-item routine run alone for a party not on file
  TagBiPoHeader h;
  DocHeaderInit(&h, kDocInvoice, 'Y', false);
  BiPoHeaderKey key = DocHeaderKeyBuild(kDocInvoice, "77", 0);
  // This relies on the header beginning with the key's fields in the same layout. The document
  // number compared further down comes from here.
  std::memcpy(&h, &key, sizeof key);
  CustVendCodeForm(h.custVendCode, "CUST1");
  SalesPersonCodeForm(h.salesPerson, "SP1");
  std::strcpy(h.yourRef, "PO-9");
  // The four amounts all differ, so an item field filled from the wrong total fails its check.
  h.taxableTotal1 = 100;
  h.taxableTotal2 = 123.45;
  h.costTotal = 60;
  h.netToPay = 130.25;
  FileHandle gnrl = company::Opened(kFileGnrl);
  FileHandle items = company::Opened(kOIFileReceivables);
  // The dates go in as document, discount and due date, and the last argument is the discount
  // percent.
  ASSERT_TRUE(DocInsertOpenItem(gnrl.get(), items.get(), 20240301, 20240311, 20240331, &h, kDocInvoice, 2.0f));
  EXPECT_GT(h.openItemId, 0);

  std::vector<TagOpenInvoice> all = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(all.size(), 1u);
  const TagOpenInvoice& i = all[0];
  // The header's id is the link to the item, so it must equal the id of the record on file.
  EXPECT_EQ(i.recordId, h.openItemId);
  EXPECT_STREQ(i.code, h.custVendCode);
  // Kept as a typed number, so a sales return naming the invoice joins it.
  char typed[sizeof i.invoiceNumber] = {};
  OIInvoiceNumberPut(typed, "77");
  EXPECT_EQ(MemberBytes(i.invoiceNumber), MemberBytes(typed));
  EXPECT_STREQ(i.reference, h.docNumber);
  EXPECT_EQ(MemberBytes(i.salesperson), MemberBytes(h.salesPerson));
  EXPECT_STREQ(i.reference2, "PO-9");
  EXPECT_EQ(std::string({i.type, i.source, i.kind}), "IB1");
  EXPECT_EQ(i.origin, 'I');
  EXPECT_EQ(i.documentDate, 20240301);
  EXPECT_EQ(i.discountDate, 20240311);
  EXPECT_EQ(i.dueDate, 20240331);
  EXPECT_DOUBLE_EQ(i.amount2, 100);
  EXPECT_DOUBLE_EQ(i.amount3, 60);
  EXPECT_DOUBLE_EQ(i.amount, 130.25);
  // The base is taxableTotal2: 2% of 123.45 is 2.469, where netToPay would give 2.605 and
  // taxableTotal1 2.00.
  EXPECT_DOUBLE_EQ(i.discountAvailable, 2.469);  // not rounded to the cent
  EXPECT_DOUBLE_EQ(i.discountTaken, 0);

  // A purchase kind's item goes to the payables.
  TagBiPoHeader r;
  DocHeaderInit(&r, kDocReceiving, 'Y', true);
  CustVendCodeForm(r.custVendCode, "VEND1");
  FileHandle payables = company::Opened(kOIFilePayables);
  // Zero discount and due dates and a zero percent are accepted here.
  ASSERT_TRUE(DocInsertOpenItem(gnrl.get(), payables.get(), 20240301, 0, 0, &r, kDocReceiving, 0));
  // The count is asserted first because the next check reads element 0.
  ASSERT_EQ(All<TagOpenInvoice>(kOIFilePayables).size(), 1u);
  EXPECT_EQ(All<TagOpenInvoice>(kOIFilePayables)[0].documentRecord, 1);
}

}  // namespace docgenheadertest
