// Purchase utilities over a purchase order typed on its window: choosing a
// receiving of the order (by key script where a list shows), creating one
// from the order whole or not at all, and the order-line context.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "doc_session_fixture.h"
#include "maint/purchase/purchase_lookup.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "posting/documents/purchase_util.h"
#include "screens.h"

namespace purchasetest {

// Gives each test a freshly typed purchase order of two lines, 10 P1 and 5 P2, with the receiving
// and vendor files already open. The routines under test are called directly on these handles, and
// their results are then read back from the files.
class Purchase : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so it has to be tested
    // here before anything is typed.
    if (HasFatalFailure()) return;
    mastertyped::Product("P2", {{kProdFieldDescription, "Item P2"}, {kProdFieldLastCost, "2"}});
    ProgramDate("01202024");
    order_ = Typed(kDocPurchaseOrder, "V1", Row("P1", 10, 2) + Row("P2", 5, 2), "", "012024");
    ASSERT_EQ(OrderLines().size(), 2u);
    ASSERT_EQ(recv_.Open(kDocReceivingHeaderFile), 0);
    ASSERT_EQ(recvLines_.Open(kDocReceivingLineFile), 0);
    ASSERT_EQ(vend_.Open(kVendorFile), 0);
  }
  void TearDown() override {
    // Cleared first, since a test that stops at a failed ASSERT may leave its write fault armed
    // for the closing steps.
    NxFaultClear();
    recv_.Close();
    recvLines_.Close();
    vend_.Close();
    DocSessionFixture::TearDown();
  }

  // Receipt 1 of the order typed on the receiving window: 4 of the 10 P1.
  void FourReceived() {
    Window(kDocReceiving, "", "\"" + Number(order_) + "\" Enter Enter F10 " + Received(4) + "F10 F10 Esc Esc");
    ASSERT_DOUBLE_EQ(OrderLines()[0].QtyShipped, 4);
    ASSERT_EQ(Order().receiptCount, 1);
  }
  std::vector<TagBiPoDetail> OrderLines() { return All<TagBiPoDetail>(kDocOrderLineFile); }
  // Sequence 0 addresses the order's own header, as Order() uses it; the number comes from the
  // header saved in SetUp.
  PurchDocKey Key(char type, int32_t sequence) {
    PurchDocKey k{};
    k.type = type;
    std::memcpy(k.number, order_.docNumber, sizeof k.number);
    k.sequence = sequence;
    return k;
  }
  TagBiPoHeader Order() {
    PurchDocKey k = Key(kDocTypeOrder, 0);
    return ReadBack<TagBiPoHeader>(kDocOrderHeaderFile, &k, sizeof k);
  }
  // The order is read again on each call, so a second receiving starts from the receipt count the
  // first one stored. Returns 0 or the file error.
  int MakeReceiving() {
    TagBiPoHeader order = Order();
    PeriodsPref periods{};
    return PurchRecvCreateFromOrder(recv_.get(), recvLines_.get(), 0, vend_.get(), &periods, &order);
  }
  template <class T>
  static std::vector<T> OfReceipt(const std::vector<T>& all, int32_t receipt) {
    std::vector<T> out;
    for (const T& r : all)
      if (Sequence(r) == receipt) out.push_back(r);
    return out;
  }
  // Lines and headers keep the receipt number under different names; this pair of overloads lets
  // OfReceipt filter both.
  static int32_t Sequence(const TagBiPoDetail& l) { return l.ReceiptNo; }
  static int32_t Sequence(const TagBiPoHeader& h) { return h.receiptNumber; }
  // Data files of the folder whose names begin with "IF": receiving lists.
  int ListFiles() {
    char names[8192] = {};
    int32_t count = 0;
    NxListFiles(dir_.c_str(), names, sizeof names, &count);
    int lists = 0;
    // The names lie end to end, each closed by a zero byte, so the step is the name's length plus
    // one and count ends the walk.
    for (const char* p = names; count-- > 0; p += std::strlen(p) + 1)
      if ((p[0] == 'I' || p[0] == 'i') && (p[1] == 'F' || p[1] == 'f')) ++lists;
    return lists;
  }

  // The header as first typed, kept for its number; Order() gives the current one.
  TagBiPoHeader order_{};
  FileHandle vend_, recvLines_, recv_;
};

TEST_F(Purchase, ReceivingFromOrderTakesOpenQuantitiesAndRaisesTheCount) {
  FourReceived();
  ASSERT_EQ(MakeReceiving(), 0);
  auto lines = OfReceipt(All<TagBiPoDetail>(kDocReceivingLineFile), 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].DocType, kDocTypeInvoice);
  EXPECT_DOUBLE_EQ(lines[0].QtyShipped, 0);
  // Ordered 10 less the 4 on receipt 1 leaves 6 open; P2 has had no receipt, so its whole 5 stay
  // open.
  EXPECT_DOUBLE_EQ(lines[0].QtyBackOrdered, 6);
  EXPECT_DOUBLE_EQ(lines[1].QtyBackOrdered, 5);
  auto headers = All<TagBiPoHeader>(kDocReceivingHeaderFile);
  ASSERT_EQ(headers.size(), 2u);
  auto made = OfReceipt(headers, 2);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].receiptSource, 'P');
  EXPECT_EQ(made[0].docType, kDocTypeInvoice);
  EXPECT_DOUBLE_EQ(made[0].subtotal, 0);  // nothing received yet

  ASSERT_EQ(MakeReceiving(), 0);
  ASSERT_EQ(MakeReceiving(), 0);
  // One receipt typed and three created make 4, matching the four headers.
  EXPECT_EQ(Order().receiptCount, 4);
  headers = All<TagBiPoHeader>(kDocReceivingHeaderFile);
  ASSERT_EQ(headers.size(), 4u);
  EXPECT_EQ(headers[3].receiptNumber, 4);
}

TEST_F(Purchase, AFailedLineLeavesNoReceivingAtAll) {
  FourReceived();
  const auto headers = All<TagBiPoHeader>(kDocReceivingHeaderFile);
  const auto lines = All<TagBiPoDetail>(kDocReceivingLineFile);
  // The second write fails, so the creation is broken off partway and has work to undo.
  NxFaultSet("ZORPODT.DB", nx::kFaultWrite, 2, nx::kDiskFull);
  EXPECT_EQ(MakeReceiving(), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(All<TagBiPoDetail>(kDocReceivingLineFile).size(), lines.size());
  EXPECT_EQ(All<TagBiPoHeader>(kDocReceivingHeaderFile).size(), headers.size());
  // The count must stay at 1 so that the retry takes receipt number 2 again.
  EXPECT_EQ(Order().receiptCount, 1);
  ASSERT_EQ(MakeReceiving(), 0);  // the next try meets no leftovers
  EXPECT_EQ(OfReceipt(All<TagBiPoDetail>(kDocReceivingLineFile), 2).size(), 2u);
}

TEST_F(Purchase, SelectWithoutAListWhereThereIsNothingToChoose) {
  PurchDocKey key = Key(kDocTypeInvoice, 0);
  TagBiPoHeader out{};
  EXPECT_EQ(PurchRecvDocSelect(recv_.get(), &key, &out, 1), kRecvNoneOrNew);
  EXPECT_EQ(ListFiles(), 0);

  ASSERT_EQ(MakeReceiving(), 0);
  // With one receiving and no offer of a new one there is nothing to choose between, so it is
  // returned without a list.
  EXPECT_EQ(PurchRecvDocSelect(recv_.get(), &key, &out, 0), kRecvChosen);
  EXPECT_EQ(out.receiptNumber, 1);
  EXPECT_EQ(ListFiles(), 0);

  PurchDocKey order = Key(kDocTypeInvoice, 0);
  TagBiPoHeader read{};
  // The key carries the invoice type, yet the order's header is what comes back.
  EXPECT_EQ(PurchOrderRead(0, &order, &read), 0);
  EXPECT_EQ(read.docType, kDocTypeOrder);
}

TEST_F(Purchase, TwoReceivingsAndTheOfferMakeAListOfThree) {
  ASSERT_EQ(MakeReceiving(), 0);
  ASSERT_EQ(MakeReceiving(), 0);
  PurchDocKey key = Key(kDocTypeInvoice, 0);
  // The list holds receipt 1, receipt 2 and the offer, with the cursor starting on the first: one
  // Down reaches receipt 2, two reach the offer. The sequence is compared just for a chosen
  // receiving.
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
    // The list's work file must be gone however the list was left, Esc included.
    EXPECT_EQ(ListFiles(), 0) << c.script;
  }
}

TEST_F(Purchase, LineContextWritesOnlyWhatItRead) {
  skipBooks_ = true;  // the line routines run alone, and an orphan line is planted
  PurchLineCtx ctx;
  const TagBiPoDetail first = OrderLines()[0];
  int32_t id = first.OrderLineId;
  ASSERT_EQ(PurchOrderLineOpen(&ctx, &id, 0, 0, 0), 1);
  EXPECT_EQ(ctx.lineRead, 1);
  EXPECT_EQ(ctx.headerRead, 1);
  // Changed in the context alone; the values reach the files through the close.
  ctx.line.QtyShipped = 9;
  ctx.header.receiptCount = 7;
  EXPECT_EQ(PurchOrderLineClose(&ctx, 1, 1), 1);
  EXPECT_EQ(Order().receiptCount, 7);
  EXPECT_DOUBLE_EQ(OrderLines()[0].QtyShipped, 9);

  // A line whose order header is gone is not written back: a line left by
  // an older program's crash, which no screen leaves.
  TagBiPoDetail orphan = OrderLines()[1];
  orphan.DocNumber[0] = 'X';
  orphan.LineNo = 99;
  // Larger than either existing id, so the lookup by id cannot meet a real line.
  orphan.OrderLineId = 1000 + first.OrderLineId + OrderLines()[1].OrderLineId;
  Insert(kDocOrderLineFile, orphan);
  id = orphan.OrderLineId;
  // The line itself exists, but without its header the open fails and leaves lineRead at 0.
  EXPECT_EQ(PurchOrderLineOpen(&ctx, &id, 0, 0, 0), 0);
  EXPECT_EQ(ctx.lineRead, 0);
  // Filled by hand so that a close ignoring lineRead would store the 5; the stored quantity must
  // remain 0.
  ctx.line = orphan;
  ctx.line.QtyShipped = 5;
  EXPECT_EQ(PurchOrderLineClose(&ctx, 1, 1), 1);
  for (const TagBiPoDetail& l : OrderLines())
    if (l.OrderLineId == orphan.OrderLineId) {
      EXPECT_DOUBLE_EQ(l.QtyShipped, 0);
    }

  id = 999999;
  EXPECT_EQ(PurchOrderLineOpen(&ctx, &id, 0, 0, 0), 0);
  // Closing after a failed open still returns 1.
  EXPECT_EQ(PurchOrderLineClose(&ctx, 0, 0), 1);
}

}  // namespace purchasetest
