// Purchase utilities: choosing a receiving of an order (by key script where a
// list shows), creating one from an order whole or not at all, and the
// order-line context.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/purchase/purchase_lookup.h"
#include "posting/documents/purchase_util.h"
#include "nexdb/nexdb.h"
#include "screens.h"

namespace {

class Purchase : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kFileGnrl, kVendorFile, kDocOrderHeaderFile, kDocOrderLineFile, kDocReceivingHeaderFile,
            kDocReceivingLineFile});
    SystemOptions({});
    TagBiPoHeader order = Header(kDocTypeOrder, 0);
    order.subtotal = 30;  // the two lines below
    Insert(kDocOrderHeaderFile, order);
    Insert(kDocOrderLineFile, OrderLine(1, 10, 4, 101));
    Insert(kDocOrderLineFile, OrderLine(2, 5, 0, 102));
    ASSERT_EQ(recv_.Open(kDocReceivingHeaderFile), 0);
    ASSERT_EQ(recvLines_.Open(kDocReceivingLineFile), 0);
    ASSERT_EQ(vend_.Open(kVendorFile), 0);
  }
  void TearDown() override {
    NxFaultClear();
    recv_.Close();
    recvLines_.Close();
    vend_.Close();
    CompanyFolder::TearDown();
  }

  static TagBiPoHeader Header(char type, int32_t sequence) {
    TagBiPoHeader h{};
    h.docType = type;
    std::memcpy(h.docNumber, "PO100     ", 11);
    h.receiptNumber = sequence;
    std::memcpy(h.custVendCode, "V1        ", 11);
    h.posted = 'N';
    return h;
  }
  static TagBiPoDetail OrderLine(int16_t number, double ordered, double received, int32_t id) {
    TagBiPoDetail l{};
    l.DocType = kDocTypeOrder;
    std::memcpy(l.DocNumber, "PO100     ", 11);
    l.LineNo = number;
    l.LineKind = kLineProduct;
    l.QtyOrdered = ordered;
    l.QtyShipped = received;
    l.BuyFraction = 1;
    l.UnitPrice = 2;
    l.ExtendedAmount = 2 * ordered;
    l.OrderLineId = id;
    return l;
  }
  static PurchDocKey Key(char type, int32_t sequence) {
    PurchDocKey k{};
    k.type = type;
    std::memcpy(k.number, "PO100     ", 11);
    k.sequence = sequence;
    return k;
  }
  TagBiPoHeader Order() {
    PurchDocKey k = Key(kDocTypeOrder, 0);
    return ReadBack<TagBiPoHeader>(kDocOrderHeaderFile, &k, sizeof k);
  }
  int MakeReceiving() {
    TagBiPoHeader order = Order();
    PeriodsPref periods{};
    return PurchRecvCreateFromOrder(recv_.get(), recvLines_.get(), 0, vend_.get(), &periods, &order);
  }
  // Data files of the folder whose names begin with "IF": receiving lists.
  int ListFiles() {
    char names[8192] = {};
    int32_t count = 0;
    NxListFiles(dir_.c_str(), names, sizeof names, &count);
    int lists = 0;
    for (const char* p = names; count-- > 0; p += std::strlen(p) + 1)
      if ((p[0] == 'I' || p[0] == 'i') && (p[1] == 'F' || p[1] == 'f')) ++lists;
    return lists;
  }

  FileHandle vend_, recvLines_, recv_;
};

TEST_F(Purchase, ReceivingFromOrderTakesOpenQuantitiesAndRaisesTheCount) {
  ASSERT_EQ(MakeReceiving(), 0);
  auto lines = All<TagBiPoDetail>(kDocReceivingLineFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].DocType, kDocTypeInvoice);
  EXPECT_EQ(lines[0].ReceiptNo, 1);
  EXPECT_DOUBLE_EQ(lines[0].QtyShipped, 0);
  EXPECT_DOUBLE_EQ(lines[0].QtyBackOrdered, 6);
  EXPECT_DOUBLE_EQ(lines[1].QtyBackOrdered, 5);
  auto headers = All<TagBiPoHeader>(kDocReceivingHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].receiptSource, 'P');
  EXPECT_EQ(headers[0].docType, kDocTypeInvoice);
  EXPECT_DOUBLE_EQ(headers[0].subtotal, 0);  // nothing received yet

  ASSERT_EQ(MakeReceiving(), 0);
  ASSERT_EQ(MakeReceiving(), 0);
  EXPECT_EQ(Order().receiptCount, 3);
  headers = All<TagBiPoHeader>(kDocReceivingHeaderFile);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[2].receiptNumber, 3);
}

TEST_F(Purchase, AFailedLineLeavesNoReceivingAtAll) {
  NxFaultSet("ZORPODT.DB", nx::kFaultWrite, 2, nx::kDiskFull);
  EXPECT_EQ(MakeReceiving(), nx::kDiskFull);
  NxFaultClear();
  EXPECT_TRUE(All<TagBiPoDetail>(kDocReceivingLineFile).empty());
  EXPECT_TRUE(All<TagBiPoHeader>(kDocReceivingHeaderFile).empty());
  EXPECT_EQ(Order().receiptCount, 0);
  ASSERT_EQ(MakeReceiving(), 0);  // the next try meets no leftovers
  EXPECT_EQ(All<TagBiPoDetail>(kDocReceivingLineFile).size(), 2u);
}

TEST_F(Purchase, SelectWithoutAListWhereThereIsNothingToChoose) {
  PurchDocKey key = Key(kDocTypeInvoice, 0);
  TagBiPoHeader out{};
  EXPECT_EQ(PurchRecvDocSelect(recv_.get(), &key, &out, 1), kRecvNoneOrNew);
  EXPECT_EQ(ListFiles(), 0);

  ASSERT_EQ(MakeReceiving(), 0);
  EXPECT_EQ(PurchRecvDocSelect(recv_.get(), &key, &out, 0), kRecvChosen);
  EXPECT_EQ(out.receiptNumber, 1);
  EXPECT_EQ(ListFiles(), 0);

  PurchDocKey order = Key(kDocTypeInvoice, 0);
  TagBiPoHeader read{};
  EXPECT_EQ(PurchOrderRead(0, &order, &read), 0);
  EXPECT_EQ(read.docType, kDocTypeOrder);
}

TEST_F(Purchase, TwoReceivingsAndTheOfferMakeAListOfThree) {
  ASSERT_EQ(MakeReceiving(), 0);
  ASSERT_EQ(MakeReceiving(), 0);
  PurchDocKey key = Key(kDocTypeInvoice, 0);
  struct Case {
    const char* script;
    int result;
    int32_t sequence;
  } cases[] = {{"Down Enter", kRecvChosen, 2}, {"Down Down Enter", kRecvNoneOrNew, 0}, {"Esc", kRecvLeft, 0}};
  for (const Case& c : cases) {
    ScreenRecorder keys(c.script);
    TagBiPoHeader out{};
    EXPECT_EQ(PurchRecvDocSelect(recv_.get(), &key, &out, 1), c.result) << c.script;
    if (c.result == kRecvChosen) {
      EXPECT_EQ(out.receiptNumber, c.sequence);
    }
    EXPECT_TRUE(keys.Saw(kReceivingAddNew)) << keys.All();
    EXPECT_EQ(ListFiles(), 0) << c.script;
  }
}

TEST_F(Purchase, LineContextWritesOnlyWhatItRead) {
  PurchLineCtx ctx;
  int32_t id = 101;
  ASSERT_EQ(PurchOrderLineOpen(&ctx, &id, 0, 0, 0), 1);
  EXPECT_EQ(ctx.lineRead, 1);
  EXPECT_EQ(ctx.headerRead, 1);
  ctx.line.QtyShipped = 9;
  ctx.header.receiptCount = 7;
  EXPECT_EQ(PurchOrderLineClose(&ctx, 1, 1), 1);
  EXPECT_EQ(Order().receiptCount, 7);
  EXPECT_DOUBLE_EQ(All<TagBiPoDetail>(kDocOrderLineFile)[0].QtyShipped, 9);

  // A line whose order header is gone is not written back.
  TagBiPoDetail orphan = OrderLine(3, 1, 0, 103);
  orphan.DocNumber[0] = 'X';
  Insert(kDocOrderLineFile, orphan);
  id = 103;
  EXPECT_EQ(PurchOrderLineOpen(&ctx, &id, 0, 0, 0), 0);
  EXPECT_EQ(ctx.lineRead, 0);
  ctx.line = orphan;
  ctx.line.QtyShipped = 5;
  EXPECT_EQ(PurchOrderLineClose(&ctx, 1, 1), 1);
  for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocOrderLineFile))
    if (l.OrderLineId == 103) {
      EXPECT_DOUBLE_EQ(l.QtyShipped, 0);
    }

  id = 999;
  EXPECT_EQ(PurchOrderLineOpen(&ctx, &id, 0, 0, 0), 0);
  EXPECT_EQ(PurchOrderLineClose(&ctx, 0, 0), 1);
}

}  // namespace
