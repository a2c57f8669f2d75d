// Document records on file by their keys for every kind, the kind table
// against the transaction kinds, the key builders, new headers and the line
// rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memberbytes.h"
#include "core/codekeys.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "doc_session_fixture.h"
#include "docs/doc_kinds.h"
#include "nexdb/nexdb.h"
#include "posting/trankind.h"
#include "records/doc_record.h"

namespace dockindstest {

// The bound of eleven bytes holds even when no terminator is found. Leading blanks are kept, so a
// result compares with the stored right-aligned form.
std::string Number(const char (&n)[11]) { return std::string(n, strnlen(n, sizeof n)); }

// Documents of every kind typed on their windows in a company made by
// File > New, found again by the keys the builders give.
class DocFiles : public docsessiontest::DocSessionFixture {
 protected:
  // The document's lines as they come by get-greater-or-equal and next on the
  // 16-byte prefix.
  static std::vector<TagBiPoDetail> LinesOf(int kind, const BiPoHeaderKey& header) {
    const DocKindInfo* info = DocKindInfoOf(kind);
    FileHandle f = company::Opened(info->lineFile);
    // Line number 0 lies below the first number a line is given, 5, so the greater-or-equal read
    // lands on the document's first line.
    BiPoLineKey start = DocLineKeyBuild(kind, header, 0);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &start, sizeof start);
    std::vector<TagBiPoDetail> out;
    TagBiPoDetail l{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, f.get(), key, &l, sizeof l);
    // Two ends: a nonzero status when the file has no further record, and the first line of
    // another document. Without the second test the scan would run on into its neighbours, since
    // kinds share line files.
    while (st == 0 && DocLineBelongs(l, start)) {
      out.push_back(l);
      st = NxRead(nx::kOpGetNext, f.get(), key, &l, sizeof l);
    }
    return out;
  }
};

TEST_F(DocFiles, EveryKindReadsBackItsHeaderAndLinesByTheirKeysInLineOrder) {
  // Stock first, so that the return and the invoice have P1 to take.
  Typed(kDocReceiving, "V1", Row("P1", 10, 300));
  // The initializers run from top to bottom and each one really stores its document, so the
  // receiving's stock is there before the return and the invoice draw on it. The sales return and
  // the quote are typed SRV before P1: lines coming back sorted by item code instead of by line
  // number would fail there.
  const struct {
    int kind;
    TagBiPoHeader stored;
    const char* first;
    const char* second;
  } cases[] = {
      {kDocPurchaseOrder, Typed(kDocPurchaseOrder, "V1", Row("P1", 2) + Row("P1", 3)), "P1", "P1"},
      {kDocReceiving, Typed(kDocReceiving, "V1", Row("P1", 2, 300) + Row("P1", 3, 300)), "P1", "P1"},
      {kDocPurchaseReturn, Typed(kDocPurchaseReturn, "V1", Row("P1", 1) + Row("P1", 1)), "P1", "P1"},
      {kDocInvoice, Typed(kDocInvoice, "C1", Row("P1", 1) + Row("SRV", 1)), "P1", "SRV"},
      {kDocSalesReturn, Typed(kDocSalesReturn, "C1", Row("SRV", 1) + Row("P1", 1)), "SRV", "P1"},
      {kDocQuote, Typed(kDocQuote, "C1", Row("SRV", 1) + Row("P1", 1)), "SRV", "P1"},
      {kDocRecurringInvoice, docsessiontest::TypedRecurring("C1", Row("P1", 1) + Row("SRV", 1)), "P1", "SRV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const DocKindInfo* k = DocKindInfoOf(c.kind);
    // An empty number would mean that the typed keys stored no document, and the lookups below
    // would then test nothing.
    ASSERT_NE(c.stored.docNumber[0], '\0');
    // A typed receiving is receipt 1 of its number; no other kind keeps one.
    const BiPoHeaderKey key = DocHeaderKeyBuild(c.kind, Number(c.stored).c_str(), 1);
    EXPECT_EQ(key.docType, k->typeLetter);
    EXPECT_EQ(key.receiptNumber, c.kind == kDocReceiving ? 1 : 0);
    const TagBiPoHeader back = ReadBack<TagBiPoHeader>(k->headerFile, &key, sizeof key);
    // Compares the whole record, so a header that differs from the stored one in any byte fails,
    // not only in its key.
    EXPECT_EQ(std::memcmp(&back, &c.stored, sizeof back), 0);

    const std::vector<TagBiPoDetail> lines = LinesOf(c.kind, key);
    ASSERT_EQ(lines.size(), 2u);
    // Numbers step by five from 0: the first line typed gets 5, the second 10.
    EXPECT_EQ(lines[0].LineNo, 5);
    EXPECT_EQ(lines[1].LineNo, 10);
    EXPECT_EQ(MemberBytes(lines[0].ItemCode), ItemCodeBytes(c.first));
    EXPECT_EQ(MemberBytes(lines[1].ItemCode), ItemCodeBytes(c.second));
  }
}

TEST_F(DocFiles, KindsSharingAFileKeepTheirLinesApart) {
  // An invoice and a sales return of one number in ZORINDT.
  NumberNext(kDocInvoice, 7);
  // Both counters stand at 7, so the two documents share their number and only the type letter,
  // 'I' against 'R', separates their lines.
  NumberNext(kDocSalesReturn, 7);
  const TagBiPoHeader invoice = Typed(kDocInvoice, "C1", Row("SRV", 1));
  const TagBiPoHeader ret = Typed(kDocSalesReturn, "C1", Row("SRV", 1) + Row("SRV", 2));
  ASSERT_EQ(Number(invoice), Number(ret));
  std::vector<TagBiPoDetail> inv = LinesOf(kDocInvoice, DocHeaderKeyOf(invoice));
  // The counts differ on purpose: one line for the invoice and two for the return, so a scan that
  // mixed them would give three.
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(inv[0].DocType, DocTypeLetter(kDocInvoice));
  EXPECT_EQ(LinesOf(kDocSalesReturn, DocHeaderKeyOf(ret)).size(), 2u);

  // A purchase order's lines under 'O'; its receipt 1, looked up from the
  // order's own header (still lettered 'O'), reads its own lines under 'I'.
  const TagBiPoHeader order = Typed(kDocPurchaseOrder, "V1", Row("P1", 10));
  // Receives 4 of the 10 ordered, so that the quantities also tell the order's line from the
  // receipt's.
  Window(kDocReceiving, "", "\"" + Number(order) + "\" Enter Enter F10 " + Received(4) + "F10 F10 Esc Esc");
  std::vector<TagBiPoDetail> o = LinesOf(kDocPurchaseOrder, DocHeaderKeyOf(order));
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].DocType, 'O');
  EXPECT_DOUBLE_EQ(o[0].QtyOrdered, 10);
  BiPoHeaderKey receipt = DocHeaderKeyOf(order);
  receipt.receiptNumber = 1;
  // The key still carries the order's 'O'; the line key builder called in LinesOf replaces it with
  // the letter of the kind asked for.
  std::vector<TagBiPoDetail> r = LinesOf(kDocReceiving, receipt);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].DocType, 'I');
  EXPECT_DOUBLE_EQ(r[0].QtyShipped, 4);
}

TEST(DocKinds, TableAgreesWithTheTransactionKinds) {
  // Pairs a document kind with the transaction kind whose files it must share. Both returns map to
  // the kind of the document they reverse.
  struct Case {
    int kind;
    TranKind tran;
  } shared[] = {{kDocPurchaseOrder, TranKind::kOrder},   {kDocReceiving, TranKind::kReceiving},
                {kDocPurchaseReturn, TranKind::kReceiving}, {kDocInvoice, TranKind::kInvoice},
                {kDocSalesReturn, TranKind::kInvoice}};
  for (const Case& c : shared) {
    const DocKindInfo* k = DocKindInfoOf(c.kind);
    ASSERT_NE(k, nullptr) << c.kind;
    EXPECT_EQ(k->headerFile, TranKindOf(c.tran).headerFile) << c.kind;
    EXPECT_EQ(k->lineFile, TranKindOf(c.tran).lineFile) << c.kind;
    // A zero here means the transaction kind names no open items file, so there is nothing to
    // compare.
    if (TranKindOf(c.tran).oiFile != 0) {
      EXPECT_EQ(k->openItemsFile, TranKindOf(c.tran).oiFile) << c.kind;
    }
  }
  EXPECT_EQ(DocKindInfoOf(kDocRecurringInvoice)->numberingEntry, kDocInvoice);
  EXPECT_EQ(DocKindInfoOf(kDocRecurringInvoice)->printCommand, 0);
  // 6 is a number without a kind: the table lookup gives null and the letter lookup a zero
  // character, so callers must test the result before using it.
  EXPECT_EQ(DocKindInfoOf(6), nullptr);
  EXPECT_EQ(DocTypeLetter(6), '\0');
}

TEST(DocKeys, EveryNumberTakesTheStoredFormAndOnlyReceivingsKeepTheReceipt) {
  // The number is trimmed and right-aligned in ten characters: "42" gets eight blanks before it,
  // "A-7" seven. Eleven digits lose the last one, and blank input gives an empty number, not ten
  // blanks.
  struct Case {
    int kind;
    const char* typed;
    const char* number;
    char letter;
  } cases[] = {
      {kDocInvoice, "42", "        42", 'I'},
      {kDocInvoice, "  42  ", "        42", 'I'},
      {kDocPurchaseOrder, "A-7", "       A-7", 'O'},
      {kDocSalesReturn, "12345678901", "1234567890", 'R'},
      {kDocQuote, "", "", 'I'},
      {kDocQuote, "   ", "", 'I'},
  };
  for (const Case& c : cases) {
    // Receipt 9 is passed for kinds that keep none, so the 0 expected below shows that the builder
    // drops it.
    BiPoHeaderKey k = DocHeaderKeyBuild(c.kind, c.typed, 9);
    EXPECT_EQ(Number(k.docNumber), c.number) << c.typed;
    EXPECT_EQ(k.docType, c.letter) << c.kind;
    EXPECT_EQ(k.receiptNumber, 0) << c.kind;
    // Nothing behind the number: keys compare on the number alone.
    for (size_t i = std::strlen(c.number); i < sizeof k.docNumber; ++i) EXPECT_EQ(k.docNumber[i], 0) << c.typed;
  }
  EXPECT_EQ(DocHeaderKeyBuild(kDocReceiving, "1", 4).receiptNumber, 4);
  BiPoHeaderKey order = DocHeaderKeyBuild(kDocPurchaseOrder, "1", 0);
  // The same order header gives 'O' or 'I' by the kind passed for the line, not by the letter in
  // the header.
  EXPECT_EQ(DocLineKeyBuild(kDocPurchaseOrder, order, 5).header.docType, 'O');
  EXPECT_EQ(DocLineKeyBuild(kDocReceiving, order, 5).header.docType, 'I');
  EXPECT_EQ(DocLineKeyBuild(kDocSalesReturn, DocHeaderKeyBuild(kDocSalesReturn, "1", 0), 5).header.docType,
            'R');
}

TEST(DocHeader, NewHeadersStartFlaggedAndOnAccountByKind) {
  // Receivings and purchase returns follow the option, with 'n' raised to 'N'; invoices and orders
  // start as 'Y' even when it is 'N'. Only a receiving with typed set starts at receipt 1 with
  // source 'M'.
  struct Case {
    int kind;
    char option;
    bool typed;
    char onAccount;
    int32_t receipt;
    char source;
  } cases[] = {
      {kDocReceiving, 'N', true, 'N', 1, 'M'},    {kDocReceiving, 'Y', false, 'Y', 0, '\0'},
      {kDocPurchaseReturn, 'n', false, 'N', 0, '\0'}, {kDocInvoice, 'N', true, 'Y', 0, '\0'},
      {kDocPurchaseOrder, 'N', true, 'Y', 0, '\0'},
  };
  for (const Case& c : cases) {
    TagBiPoHeader h;
    // Filled with a nonzero pattern first, so that a member the initializer fails to set shows up
    // instead of passing as zero.
    std::memset(&h, 0xEE, sizeof h);
    DocHeaderInit(&h, c.kind, c.option, c.typed);
    EXPECT_EQ(h.onAccount, c.onAccount) << c.kind;
    EXPECT_EQ(h.receiptNumber, c.receipt) << c.kind;
    EXPECT_EQ(h.receiptSource, c.source) << c.kind;
    EXPECT_EQ(std::string({h.deleted, h.printed, h.flag386, h.posted, h.flag388}), "NNNNN");
    EXPECT_EQ(h.taxFlag, 0);
    EXPECT_EQ(h.reserved1292[10], 0);
    EXPECT_EQ(h.regTranKey, 0);
  }
}

TEST(DocLines, KindsAndNumbers) {
  std::string quantity, stock, text;
  // Each digit accepted by a rule is appended to its string, so one comparison checks the full
  // set, including the kinds that must be refused: 0, 4 and 9 appear in none.
  for (int k = 0; k <= 9; ++k) {
    if (LineKindHasQuantity(k)) quantity += char('0' + k);
    if (LineKindIsStock(k)) stock += char('0' + k);
    if (LineKindIsText(k)) text += char('0' + k);
  }
  EXPECT_EQ(quantity, "1236");
  EXPECT_EQ(stock, "13");
  EXPECT_EQ(text, "578");

  EXPECT_EQ(DocNextLineNo(0), 5);
  EXPECT_EQ(DocNextLineNo(5), 10);
  // Five is added to the last number without rounding to a multiple of five: 12 gives 17, not 15.
  EXPECT_EQ(DocNextLineNo(12), 17);
  // 32767 is the largest signed 16-bit value: 32762 + 5 just reaches it, while 32763 + 5 would be
  // 32768.
  EXPECT_EQ(DocNextLineNo(32762), 32767);
  EXPECT_EQ(DocNextLineNo(32763), 0);  // no number left: the caller refuses the line
}

}  // namespace dockindstest
