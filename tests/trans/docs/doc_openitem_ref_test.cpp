// A document saved with no reference carries its own number on its open
// item: the memos, returns and payments a user types against that number
// belong to the document's invoice, one balance on the aging.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cash_keys.h"
#include "core/filehandle.h"
#include "core/screenfields.h"
#include "core/users.h"  // before the document fixture, which uses it
#include "docs/doc_session_fixture.h"
#include "records/cash_record.h"
#include "records/recpay_record.h"
#include "recpay_keys.h"
#include "transmenu.h"
#include "zormenu.h"

namespace docoirefs {

using docsessiontest::ToReference;

class DocOpenItemRef : public docsessiontest::DocSessionFixture {
 protected:
  // Checks ask for the discount accounts: typed with the others.
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    mastertyped::Accounts({{"4200", "Discounts given", "E"}, {"5200", "Discounts taken", "R"}});
    settingstyped::Interface({{kIfaceCash, "1010"},
                              {kIfaceReceivables, "1200"},
                              {kIfacePayables, "2000"},
                              {kIfaceInventory, "1300"},
                              {kIfaceCostOfSales, "5000"},
                              {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "4100"},
                              {kIfaceReceiptDiscounts, "4200"},
                              {kIfacePaymentDiscounts, "5200"},
                              {kIfaceFreight, "4500"}});
  }
  // A return of the kind for the party whose reference is typed as given;
  // saved. The header as stored.
  TagBiPoHeader TypedReturn(int kind, const char* party, const std::string& reference, const std::string& rows) {
    const int file = DocKindInfoOf(kind)->headerFile;
    const size_t before = All<TagBiPoHeader>(file).size();
    ToReference typed(std::string("Enter \"011624\" Enter \"") + party + "\" Enter",
                      "\"" + reference + "\" F10 " + rows + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    const std::vector<TagBiPoHeader> stored = All<TagBiPoHeader>(file);
    EXPECT_EQ(stored.size(), before + 1) << typed.All();
    return stored.empty() ? TagBiPoHeader{} : stored.back();
  }
  // A memo typed on Receivables or Payables Transactions against the number.
  static void TypedMemo(bool receivables, const std::string& invoice, double amount) {
    recpaykeys::Enter({.receivables = receivables,
                       .party = receivables ? "C1" : "V1",
                       .type = receivables ? 'C' : 'D',
                       .invoice = invoice.c_str(),
                       .amount = amount,
                       .date = "011624",
                       .due = "011624",
                       .discountDate = "011624",
                       .account = receivables ? "4100" : "5000"});
  }
  // The party's invoices as the aging groups them: one header each.
  std::vector<TagOpenInvoiceHdr> InvoicesOf(int hdrFile, const char* party) {
    char code[11] = {};
    CustVendCodeForm(code, party);
    std::vector<TagOpenInvoiceHdr> out;
    for (const TagOpenInvoiceHdr& h : All<TagOpenInvoiceHdr>(hdrFile))
      if (std::memcmp(h.code, code, sizeof code) == 0) out.push_back(h);
    return out;
  }
  // Every item of the file carries the number bytes of the document's item.
  void ExpectOneNumber(int oiFile, int32_t documentItem) {
    std::string number;
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(oiFile, kOIKeyRecordId))
      if (i.recordId == documentItem) number.assign(i.invoiceNumber, sizeof i.invoiceNumber);
    ASSERT_FALSE(number.empty());
    for (const TagOpenInvoice& i : All<TagOpenInvoice>(oiFile, kOIKeyRecordId))
      EXPECT_EQ(std::string(i.invoiceNumber, sizeof i.invoiceNumber), number) << "item " << i.recordId << " type "
                                                                              << i.type;
  }
};

// A receiving of V1 with no vendor reference (600.00 and 30.00 tax), paid
// with 50.00 by a check picked from the list, a debit memo of 100.00 typed
// on Payables Transactions and a return of one P1 (315.00) whose reference
// is the receiving's number: one invoice of 165.00.
TEST_F(DocOpenItemRef, PayablesMemoReturnAndCheckJoinAReceivingWithoutReference) {
  const TagBiPoHeader receiving = Typed(kDocReceiving, "V1", Row("P1", 2, 300));
  ASSERT_GT(receiving.openItemId, 0);
  ASSERT_DOUBLE_EQ(receiving.total, 630);
  const std::string number = Number(receiving);
  {
    // Written by hand (a new company's checks are by computer).
    std::string script = cashkeys::Paying(kCashKindCheck, "V1", "50", "1044");
    script.replace(0, std::string("Enter Enter Enter").size(), "Enter Enter \"M\" Enter");
    ScreenRecorder keys(script);
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    ASSERT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u) << keys.All();
  }
  TypedMemo(false, number, 100);
  ASSERT_FALSE(HasFailure());
  const TagBiPoHeader back = TypedReturn(kDocPurchaseReturn, "V1", number, Row("P1", 1));
  ASSERT_GT(back.openItemId, 0);
  ASSERT_DOUBLE_EQ(back.total, 315);

  const std::vector<TagOpenInvoiceHdr> invoices = InvoicesOf(kOIHdrFilePayables, "V1");
  ASSERT_EQ(invoices.size(), 1u) << "the memo, the return or the payment stands alone";
  EXPECT_DOUBLE_EQ(invoices[0].balance, 165);
  ExpectOneNumber(kOIFilePayables, receiving.openItemId);
  EXPECT_BOOKS_AGREE(dir_);
}

// An invoice of C1 (SRV 500.00, tax 25.00, freight 10.00), a credit memo of
// 100.00 typed on Receivables Transactions against its number and a sales
// return of S2 at 200.00 (210.00) whose reference is that number: one
// invoice of 225.00.
TEST_F(DocOpenItemRef, ReceivablesMemoAndReturnJoinAnInvoice) {
  const TagBiPoHeader invoice = TypedInvoice(0);
  ASSERT_GT(invoice.openItemId, 0);
  ASSERT_DOUBLE_EQ(invoice.total, 535);
  const std::string number = Number(invoice);
  TypedMemo(true, number, 100);
  ASSERT_FALSE(HasFailure());
  mastertyped::Service("S2", {{kServFieldDescription, "Fitting"}, {kServFieldPrice, "200"}});
  const TagBiPoHeader back = TypedReturn(kDocSalesReturn, "C1", number, Row("S2", 1));
  ASSERT_GT(back.openItemId, 0);
  ASSERT_DOUBLE_EQ(back.total, 210);

  const std::vector<TagOpenInvoiceHdr> invoices = InvoicesOf(kOIHdrFileReceivables, "C1");
  ASSERT_EQ(invoices.size(), 1u) << "the memo or the return stands alone";
  EXPECT_DOUBLE_EQ(invoices[0].balance, 225);
  ExpectOneNumber(kOIFileReceivables, invoice.openItemId);
  EXPECT_BOOKS_AGREE(dir_);
}

// An invoice whose item an earlier build wrote with the number right-aligned,
// paid 100.00 by a deposit picked from the list, then saved again on its
// window: its item keeps those bytes and the payment stays on it.
TEST_F(DocOpenItemRef, AnOlderItemKeepsItsNumberWhenItsInvoiceIsSavedAgain) {
  const TagBiPoHeader invoice = TypedInvoice(0);
  ASSERT_GT(invoice.openItemId, 0);
  {
    // Planted: the item and its header as an earlier build wrote them.
    FileHandle items = company::Opened(kOIFileReceivables), headers = company::Opened(kOIHdrFileReceivables);
    NxSetDefaults(items.get(), kOIKeyRecordId, 0);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &invoice.openItemId, sizeof invoice.openItemId);
    TagOpenInvoice item{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, items.get(), key, &item, sizeof item), 0);
    std::memcpy(item.invoiceNumber, invoice.docNumber, sizeof item.invoiceNumber);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, items.get(), nullptr, &item, sizeof item), 0);
    std::vector<TagOpenInvoiceHdr> all = All<TagOpenInvoiceHdr>(kOIHdrFileReceivables);
    ASSERT_EQ(all.size(), 1u);
    char hkey[nx::kMaxKeyLength] = {};
    std::memcpy(hkey, &all[0], sizeof all[0].code + sizeof all[0].invoiceNumber);
    TagOpenInvoiceHdr h{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, headers.get(), hkey, &h, sizeof h), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, headers.get(), hkey, nullptr, 0), 0);
    std::memcpy(h.invoiceNumber, invoice.docNumber, sizeof h.invoiceNumber);
    ASSERT_EQ(NxWrite(nx::kOpInsert, headers.get(), nullptr, &h, sizeof h), 0);
  }
  {
    ScreenRecorder keys(cashkeys::Paying(kCashKindDeposit, "C1", "100"));
    SharedStateGet()->command = kCmdDeposits;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    ASSERT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 1u) << keys.All();
  }
  Changed(kDocInvoice, invoice, "F10 F10");

  const std::vector<TagOpenInvoiceHdr> invoices = InvoicesOf(kOIHdrFileReceivables, "C1");
  ASSERT_EQ(invoices.size(), 1u) << "the payment was left behind";
  EXPECT_DOUBLE_EQ(invoices[0].balance, 435);
  EXPECT_EQ(std::string(invoices[0].invoiceNumber, sizeof invoices[0].invoiceNumber),
            std::string(invoice.docNumber, sizeof invoices[0].invoiceNumber));
  ExpectOneNumber(kOIFileReceivables, invoice.openItemId);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docoirefs
