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
#include "docs/doc_kinds.h"
#include "nexdb/nexdb.h"
#include "posting/trankind.h"
#include "records/doc_record.h"

namespace dockindstest {

std::string Number(const char (&n)[11]) { return std::string(n, strnlen(n, sizeof n)); }

// The records are written raw on purpose: these tests are of the files'
// keys and of every byte a record carries, reserved ones too, whatever
// page fills them.
class DocFiles : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kDocOrderHeaderFile, kDocOrderLineFile, kDocReceivingHeaderFile, kDocReceivingLineFile,
            kDocInvoiceHeaderFile, kDocInvoiceLineFile, kDocRecurringHeaderFile, kDocRecurringLineFile,
            kDocQuoteHeaderFile, kDocQuoteLineFile});
  }

  // A header of the kind with every region filled, the reserved bytes and a
  // text tail behind a NUL included, so that a lost byte shows.
  static TagBiPoHeader Header(int kind, const char* number, int32_t receipt) {
    TagBiPoHeader h;
    DocHeaderInit(&h, kind, 'Y', kind == kDocReceiving);
    BiPoHeaderKey key = DocHeaderKeyBuild(kind, number, receipt);
    std::memcpy(&h, &key, sizeof key);
    std::memcpy(h.custVendCode, "C1\0tail   ", 11);
    std::memset(h.reserved131, 0x5A, sizeof h.reserved131);
    std::memset(h.reserved1249, 0xA5, sizeof h.reserved1249);
    std::memset(h.reserved1292, 0x7E, sizeof h.reserved1292);
    std::strcpy(h.billTo.name, "Bill To");
    h.netToPay = 123.45;
    h.glTranKey = 77;
    h.regTranKey = 78;
    return h;
  }

  static TagBiPoDetail Line(const TagBiPoHeader& h, int kind, int16_t lineNo, const char* item) {
    TagBiPoDetail l{};
    BiPoLineKey key = DocLineKeyBuild(kind, DocHeaderKeyOf(h), lineNo);
    std::memcpy(&l, &key, sizeof key);
    l.LineKind = kLineProduct;
    ItemCodeForm(l.ItemCode, item);
    l.reserved253[2] = 0x33;
    l.QtyOrdered = lineNo;
    l.PostedFlag = 'N';
    return l;
  }

  // The document's lines as they come by get-greater-or-equal and next on the
  // 16-byte prefix.
  static std::vector<TagBiPoDetail> LinesOf(int kind, const BiPoHeaderKey& header) {
    const DocKindInfo* info = DocKindInfoOf(kind);
    FileHandle f = company::Opened(info->lineFile);
    BiPoLineKey start = DocLineKeyBuild(kind, header, 0);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &start, sizeof start);
    std::vector<TagBiPoDetail> out;
    TagBiPoDetail l{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, f.get(), key, &l, sizeof l);
    while (st == 0 && DocLineBelongs(l, start)) {
      out.push_back(l);
      st = NxRead(nx::kOpGetNext, f.get(), key, &l, sizeof l);
    }
    return out;
  }
};

TEST_F(DocFiles, EveryKindReadsBackItsHeaderAndLinesByteEqualInLineOrder) {
  for (const DocKindInfo& k : kDocKinds) {
    SCOPED_TRACE(k.kind);
    TagBiPoHeader h = Header(k.kind, "12", 3);
    Insert(k.headerFile, h);
    // Written out of order: the key orders them.
    TagBiPoDetail second = Line(h, k.kind, 10, "SECOND");
    TagBiPoDetail first = Line(h, k.kind, 5, "FIRST");
    Insert(k.lineFile, second);
    Insert(k.lineFile, first);

    BiPoHeaderKey key = DocHeaderKeyBuild(k.kind, "12", 3);
    EXPECT_EQ(key.docType, k.typeLetter);
    EXPECT_EQ(Number(key.docNumber), "        12");
    EXPECT_EQ(key.receiptNumber, k.kind == kDocReceiving ? 3 : 0);
    TagBiPoHeader back = ReadBack<TagBiPoHeader>(k.headerFile, &key, sizeof key);
    EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);

    std::vector<TagBiPoDetail> lines = LinesOf(k.kind, key);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::memcmp(&lines[0], &first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&lines[1], &second, sizeof second), 0);
  }
}

TEST_F(DocFiles, KindsSharingAFileKeepTheirLinesApart) {
  // An invoice and a sales return of one number in ZORINDT.
  TagBiPoHeader invoice = Header(kDocInvoice, "7", 0);
  TagBiPoHeader ret = Header(kDocSalesReturn, "7", 0);
  Insert(kDocInvoiceLineFile, Line(invoice, kDocInvoice, 5, "INV"));
  Insert(kDocInvoiceLineFile, Line(ret, kDocSalesReturn, 5, "RET"));
  Insert(kDocInvoiceLineFile, Line(ret, kDocSalesReturn, 10, "RET2"));
  std::vector<TagBiPoDetail> inv = LinesOf(kDocInvoice, DocHeaderKeyOf(invoice));
  ASSERT_EQ(inv.size(), 1u);
  EXPECT_EQ(MemberBytes(inv[0].ItemCode), ItemCodeBytes("INV"));
  EXPECT_EQ(LinesOf(kDocSalesReturn, DocHeaderKeyOf(ret)).size(), 2u);

  // A purchase order's lines under 'O'; a receiving of the same number, even
  // from a header still lettered 'O', reads its own under 'I'.
  TagBiPoHeader order = Header(kDocPurchaseOrder, "40", 0);
  TagBiPoHeader receiving = Header(kDocReceiving, "40", 0);
  receiving.receiptNumber = 0;
  Insert(kDocOrderLineFile, Line(order, kDocPurchaseOrder, 5, "ORDERED"));
  Insert(kDocReceivingLineFile, Line(receiving, kDocReceiving, 5, "RECEIVED"));
  std::vector<TagBiPoDetail> o = LinesOf(kDocPurchaseOrder, DocHeaderKeyOf(order));
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].DocType, 'O');
  std::vector<TagBiPoDetail> r = LinesOf(kDocReceiving, DocHeaderKeyOf(order));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(MemberBytes(r[0].ItemCode), ItemCodeBytes("RECEIVED"));
}

TEST(DocKinds, TableAgreesWithTheTransactionKinds) {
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
    if (TranKindOf(c.tran).oiFile != 0) {
      EXPECT_EQ(k->openItemsFile, TranKindOf(c.tran).oiFile) << c.kind;
    }
  }
  EXPECT_EQ(DocKindInfoOf(kDocRecurringInvoice)->numberingEntry, kDocInvoice);
  EXPECT_EQ(DocKindInfoOf(kDocRecurringInvoice)->printCommand, 0);
  EXPECT_EQ(DocKindInfoOf(6), nullptr);
  EXPECT_EQ(DocTypeLetter(6), '\0');
}

TEST(DocKeys, EveryNumberTakesTheStoredFormAndOnlyReceivingsKeepTheReceipt) {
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
    BiPoHeaderKey k = DocHeaderKeyBuild(c.kind, c.typed, 9);
    EXPECT_EQ(Number(k.docNumber), c.number) << c.typed;
    EXPECT_EQ(k.docType, c.letter) << c.kind;
    EXPECT_EQ(k.receiptNumber, 0) << c.kind;
    // Nothing behind the number: keys compare on the number alone.
    for (size_t i = std::strlen(c.number); i < sizeof k.docNumber; ++i) EXPECT_EQ(k.docNumber[i], 0) << c.typed;
  }
  EXPECT_EQ(DocHeaderKeyBuild(kDocReceiving, "1", 4).receiptNumber, 4);
  BiPoHeaderKey order = DocHeaderKeyBuild(kDocPurchaseOrder, "1", 0);
  EXPECT_EQ(DocLineKeyBuild(kDocPurchaseOrder, order, 5).header.docType, 'O');
  EXPECT_EQ(DocLineKeyBuild(kDocReceiving, order, 5).header.docType, 'I');
  EXPECT_EQ(DocLineKeyBuild(kDocSalesReturn, DocHeaderKeyBuild(kDocSalesReturn, "1", 0), 5).header.docType,
            'R');
}

TEST(DocHeader, NewHeadersStartFlaggedAndOnAccountByKind) {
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
  EXPECT_EQ(DocNextLineNo(12), 17);
  EXPECT_EQ(DocNextLineNo(32762), 32767);
  EXPECT_EQ(DocNextLineNo(32763), 0);  // no number left: the caller refuses the line
}

}  // namespace dockindstest
