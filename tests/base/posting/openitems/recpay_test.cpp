// What a receivables or payables transaction makes of its header: the open
// item by type, and the control, default-account and source-document lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "memberbytes.h"
#include "panelkit/text.h"
#include "posting/openitems/recpay.h"
#include "records/acctnumber.h"
#include "records/doc_record.h"

namespace recpaytest {

// Zeroes the whole field before copying at most size - 1 characters, so the text stays terminated
// and no old bytes remain behind it; longer text is cut. The size must be at least 1, since 0
// would wrap in size - 1.
void Put(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}
// Takes the size from the field itself, so the argument must be a real array: a pointer would give
// the pointer's size instead.
#define PUT(field, text) Put(field, sizeof field, text)

// Builds the header that the open item and ledger line tests share. The three dates set here
// differ from each other and from the transaction date, so a value copied from the wrong member
// shows up. The rate and discount are exact in binary, which lets the tests compare them without a
// tolerance.
TagRecPayHeader Header(char type) {
  TagRecPayHeader h = RecPayHeaderNew(20260301);
  GLNumberAlign(h.transNumber, "1001");
  CustVendCodeForm(h.custVendCode, "ACME");
  OIInvoiceNumberPut(h.invoiceNumber, "INV-77");  // as the screen keeps a typed invoice
  SalesPersonCodeForm(h.salesOrType, "JS");
  PUT(h.reference, "REF9");
  h.transType = type;
  h.dueDate = 20260331;
  h.discountDate = 20260310;
  h.originalDate = 20260228;
  h.openItemId = 44;
  h.discountRate = 2.5f;
  h.discountAvailable = 3.75;
  return h;
}

// Type 'F' has no letter of its own: its item comes out as an invoice, 'I' with kind '1'.
// Precedence equals the kind in receivables, while in payables a 'C' of kind '3' gets '2' and a
// 'D' of kind '2' gets '3'.
TEST(RecPayOpenItem, TypeKindAndPrecedenceByTransactionType) {
  const struct {
    char type, letter, kind, arPrecedence, apPrecedence;
  } cases[] = {
      {'C', 'C', '3', '3', '2'},
      {'D', 'D', '2', '2', '3'},
      {'I', 'I', '1', '1', '1'},
      {'F', 'I', '1', '1', '1'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const TagRecPayHeader h = Header(c.type);
    const TagOpenInvoice ar = RecPayOpenItem(h, kOIFileReceivables, 0);
    EXPECT_EQ(ar.type, c.letter);
    EXPECT_EQ(ar.kind, c.kind);
    EXPECT_EQ(ar.source, 'A');
    EXPECT_EQ(ar.precedence, c.arPrecedence);
    EXPECT_EQ(RecPayOpenItem(h, kOIFilePayables, 0).precedence, c.apPrecedence) << "payables swap 2 and 3";
  }
}

TEST(RecPayOpenItem, EveryFieldComesFromTheHeader) {
  const TagRecPayHeader h = Header('C');
  // The amount is the caller's third argument, not a header member, so 120.5 has to come back
  // unchanged.
  const TagOpenInvoice item = RecPayOpenItem(h, kOIFileReceivables, 120.5);
  EXPECT_EQ(MemberBytes(item.code), MemberBytes(h.custVendCode));
  EXPECT_EQ(MemberBytes(item.invoiceNumber), MemberBytes(h.invoiceNumber));
  EXPECT_EQ(MemberBytes(item.salesperson), MemberBytes(h.salesOrType));
  // The header's own reference lands in reference2, because reference carries the transaction
  // number.
  EXPECT_STREQ(item.reference2, "REF9");
  EXPECT_EQ(item.recordId, 44);
  EXPECT_EQ(item.dueDate, 20260331);
  EXPECT_EQ(item.discountDate, 20260310);
  EXPECT_EQ(item.documentDate, 20260228);
  float rate;
  // The item keeps the discount rate as raw float bits in a date member, so the bytes are copied
  // out. Read as an integer, 2.5 would appear as 1075838976.
  std::memcpy(&rate, &item.otherDate, sizeof rate);
  EXPECT_EQ(rate, 2.5f) << "the rate's four bytes";
  EXPECT_EQ(item.amount, 120.5);
  EXPECT_EQ(item.discountAvailable, 3.75);
  EXPECT_EQ(item.discountTaken, 0.0);
  EXPECT_STREQ(item.reference, h.transNumber);
  EXPECT_EQ(item.origin, 'A');
  EXPECT_EQ(item.documentRecord, 0);
}

TEST(RecPayLines, ControlLineOnTheLedgerAccountOrTheInterfaceAccount) {
  TagCustVend party{};
  // At 22 characters the name is long enough to be cut: the first 13 give "Acme Hardware", then a
  // dash and the invoice number follow.
  PUT(party.address.name, "Acme Hardware Supplies");
  AcctNumberPut(party.controlAccount, "1200");
  InterfacePref iface{};
  AcctNumberPut(iface.accounts[kIfaceReceivables], "1100");
  AcctNumberPut(iface.accounts[kIfacePayables], "2100");
  const TagRecPayHeader h = Header('I');

  TagLedgerDetail line = RecPayControlLine(true, h, party, iface);
  EXPECT_EQ(MemberBytes(line.journalCode), MemberBytes(GLTranKeyMake("AR", "").journalCode));
  EXPECT_STREQ(line.transNumber, h.transNumber);
  EXPECT_EQ(line.lineNumber, 0);
  EXPECT_STREQ(line.account, party.controlAccount);
  // The invoice is kept blank-padded, so its blanks trail the description.
  EXPECT_EQ(FieldTrimmedOf(line.description, sizeof line.description), "Acme Hardware-INV-77")
      << "13 characters of the name";
  EXPECT_EQ(line.side, 'D');
  EXPECT_EQ(line.amount, 0.0);
  EXPECT_EQ(line.date, h.transDate);

  AcctNumberPut(party.controlAccount, "");
  // The account now comes from the interface preferences, where the flag picks the entry: true
  // gives receivables, 1100, and false gives payables, 2100.
  EXPECT_STREQ(RecPayControlLine(true, h, party, iface).account, iface.accounts[kIfaceReceivables]);
  EXPECT_STREQ(RecPayControlLine(false, h, party, iface).account, iface.accounts[kIfacePayables]);
  EXPECT_EQ(MemberBytes(RecPayControlLine(false, h, party, iface).journalCode),
            MemberBytes(GLTranKeyMake("AP", "").journalCode));
}

TEST(RecPayLines, DefaultLineOnlyWithADefaultAccount) {
  TagCustVend party{};
  PUT(party.address.name, "Acme");
  const TagRecPayHeader h = Header('I');
  TagLedgerDetail line{};
  // A zeroed party has no default account, so the call returns false; callers must test the result
  // before using the line.
  EXPECT_FALSE(RecPayDefaultLine(true, h, party, &line));
  AcctNumberPut(party.defaultAccount, "4000");
  ASSERT_TRUE(RecPayDefaultLine(true, h, party, &line));
  EXPECT_EQ(line.lineNumber, 5);
  EXPECT_STREQ(line.account, party.defaultAccount);
  EXPECT_EQ(FieldTrimmedOf(line.description, sizeof line.description), "Acme-INV-77");
  EXPECT_EQ(line.side, 'D');
  EXPECT_EQ(line.amount, 0.0);
}

TEST(RecPayLines, SourceDocumentDescriptions) {
  // The description is 24 characters padded with blanks, plus the terminator.
  char out[25], number[11];
  DocNumberPut(number, "1234");
  RecPaySourceDescription(true, number, 3, out);
  EXPECT_STREQ(out, "MR       1234-  3       ");
  // The payables form leaves out the line number even though 3 is passed; in the receivables form
  // only a negative number drops the "-  3" part.
  RecPaySourceDescription(false, number, 3, out);
  EXPECT_STREQ(out, "PR       1234           ");
  RecPaySourceDescription(true, number, -1, out);
  EXPECT_STREQ(out, "MR       1234           ") << "the control line's form";
}

}  // namespace recpaytest
