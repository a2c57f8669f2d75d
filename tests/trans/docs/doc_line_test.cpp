// Line quantities and stock: the split of an invoice line by what is
// available, refusals of normal products, the receiving's effect on order,
// and taking a line's effect out again.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "memberbytes.h"
#include "core/codekeys.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "docs/doc_line.h"
#include "docs/doc_session_fixture.h"
#include "maint/bipocode/bipocode_screen.h"
#include "mastertyped.h"
#include "records/bipocode_record.h"
#include "records/msgcode_record.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "peer.h"
#include "screens.h"

namespace doclinetest {

// Builds product P1 in memory alone, with nothing on file. Both fractions are 1, so a quantity is
// also its number of measures; on order, value and average cost start at zero and a test sets the
// ones it needs.
TagProduct Stock(double onHand, double committed, uint8_t type = kProdTypeNormal) {
  TagProduct p{};
  ItemCodeForm(p.code, "P1");
  p.productType = type;
  p.quantityOnHand = onHand;
  p.quantityCommitted = committed;
  p.buyFraction = p.sellFraction = 1;
  return p;
}

// A line of P1 with just its kind and two quantities set. The remaining fields are zero, the order
// line id among them, so a test that receives against an order line by id fills that in itself.
TagBiPoDetail Line(double ordered, double shipped, uint8_t kind = kLineProduct) {
  TagBiPoDetail l{};
  ItemCodeForm(l.ItemCode, "P1");
  l.LineKind = kind;
  l.QtyOrdered = ordered;
  l.QtyShipped = shipped;
  return l;
}

// What a line may ship is on hand less committed, plus what the line already shipped, and not
// below zero. First row: 6 - 2 + 0 = 4 free of 10 ordered, so 4 ship, 6 are back-ordered and
// committed rises by 4. Last row: 6 - 6 + 4 = 4 ship again and committed stays at 6.
TEST(DocLineQty, InvoiceShipsWhatIsFreeAndBackOrdersTheRest) {
  const struct {
    double onHand, committed, ordered, oldShipped;
    double shipped, backOrdered, committedChange;
  } cases[] = {
      {6, 2, 10, 0, 4, 6, 4},
      {15, 2, 10, 0, 10, 0, 10},
      {5, 10, 2, 0, 0, 2, 0},  // committed elsewhere beyond what is on hand: nothing ships
      {6, 6, 10, 4, 4, 6, 0},  // the line's own shipment stays its own
  };
  for (const auto& c : cases) {
    TagProduct p = Stock(c.onHand, c.committed);
    // The old line is the baseline the change is measured from. The new line starts with the same
    // shipped quantity, as an edited line would, and the call replaces it with the split it works
    // out.
    TagBiPoDetail old = Line(0, c.oldShipped);
    TagBiPoDetail l = Line(c.ordered, c.oldShipped);
    ASSERT_TRUE(DocLineApplyQty({}, true, kDocInvoice, &p, &l, &old, nullptr));
    EXPECT_DOUBLE_EQ(l.QtyShipped, c.shipped) << c.onHand << "/" << c.committed;
    EXPECT_DOUBLE_EQ(l.QtyBackOrdered, c.backOrdered) << c.onHand << "/" << c.committed;
    EXPECT_DOUBLE_EQ(p.quantityCommitted - c.committed, c.committedChange) << c.onHand << "/" << c.committed;
  }
}

// With 1 on hand, a quote for 10 still ships 10 because no stock is looked at or reserved. The
// service line is handed the same product and must leave its committed quantity alone too. The
// null old line stands for a line that had no effect before.
TEST(DocLineQty, QuotesAndServicesShipAllAndQuotesCommitNothing) {
  TagProduct p = Stock(1, 0);
  TagBiPoDetail l = Line(10, 0);
  ASSERT_TRUE(DocLineApplyQty({}, false, kDocQuote, &p, &l, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(l.QtyShipped, 10);
  EXPECT_DOUBLE_EQ(l.QtyBackOrdered, 0);
  EXPECT_DOUBLE_EQ(p.quantityCommitted, 0);
  TagBiPoDetail s = Line(3, 0, kLineService);
  ASSERT_TRUE(DocLineApplyQty({}, false, kDocInvoice, &p, &s, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(s.QtyShipped, 3);
  EXPECT_DOUBLE_EQ(p.quantityCommitted, 0);
}

// Here the shipped quantity is entered directly rather than worked out from the order. Free stock
// is 6 - 2 = 4, so the 9 asked for becomes 4 with a message, the call still succeeds, and
// committed goes from 2 to 6.
TEST(DocLineShipped, AShipmentAboveWhatIsFreeIsCut) {
  TagProduct p = Stock(6, 2);
  TagBiPoDetail old = Line(10, 0);
  TagBiPoDetail l = Line(10, 9);
  ScreenRecorder screen({kPkKeyEsc});
  ASSERT_TRUE(DocLineApplyShipped({}, kDocInvoice, &p, &l, &old, nullptr, nullptr));
  EXPECT_TRUE(screen.SawMessage(kMsgShipmentCut));
  EXPECT_DOUBLE_EQ(l.QtyShipped, 4);
  EXPECT_DOUBLE_EQ(p.quantityCommitted, 6);
}

TEST(DocLineQty, APurchaseReturnBeyondFreeStockOfANormalProductIsRefused) {
  TagProduct p = Stock(10, 4);
  // A full copy, so that the comparison after the refusal covers all the product's bytes and not
  // just the quantities.
  const TagProduct before = p;
  TagBiPoDetail old = Line(2, 2);
  TagBiPoDetail l = Line(8.002, 8);  // 6.002 more out of 6 free
  {
    ScreenRecorder screen({kPkKeyEsc});
    EXPECT_FALSE(DocLineApplyQty({}, true, kDocPurchaseReturn, &p, &l, &old, nullptr));
    EXPECT_TRUE(screen.SawMessage(kMsgShortStock));
  }
  // Neither the line nor the product changed.
  EXPECT_DOUBLE_EQ(l.QtyOrdered, 2);
  // The refused line takes back the old line's quantities, 2 and 2, instead of keeping the 8.002
  // and 8 that were entered.
  EXPECT_DOUBLE_EQ(l.QtyShipped, 2);
  EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
  // Beyond by less than the tolerance passes.
  TagProduct edge = Stock(10, 4.0005);
  // 8 - 2 = 6 more go out against 10 - 4.0005 = 5.9995 free. On hand drops by those 6 to 4, while
  // committed stays at 4.0005.
  TagBiPoDetail six = Line(8, 8);
  EXPECT_TRUE(DocLineApplyQty({}, true, kDocPurchaseReturn, &edge, &six, &old, nullptr));  // ends at -0.0005
  EXPECT_DOUBLE_EQ(edge.quantityOnHand, 4);
  // Negative stock allowed: no refusal.
  TagProduct neg = Stock(1, 4, kProdTypeNegative);
  // Free stock is already 1 - 4 = -3 before this return, yet the 6 more are accepted because of
  // the product type.
  TagBiPoDetail more = Line(8, 8);
  EXPECT_TRUE(DocLineApplyQty({}, true, kDocPurchaseReturn, &neg, &more, &old, nullptr));
}

// On order moves by the change in what was received, each side capped at the order line's
// quantity. From 0 to 12 of 10 counts as 10, so 100 becomes 90; from 4 back to 0 gives 104; from
// 12 to 15 is 10 against 10, no change. On hand is not capped and moves by the whole difference.
// The line's back order is its own ordered quantity less the new receipt, not below zero.
TEST(DocLineShipped, ReceivingAgainstAnOrderLineMovesOnOrderByTheRule) {
  const struct {
    double orderOrdered, lineOrdered, oldReceived, newReceived;
    double onOrderAfter;  // from 100
    double lineBackOrder;
  } cases[] = {
      {10, 10, 0, 12, 90, 0},  // over-received: on order down by 10 at most
      {10, 10, 0, 4, 96, 6},
      {10, 10, 4, 0, 104, 10},
      {10, 10, 12, 15, 100, 0},  // past the order already: nothing
      {0, 10, 0, 4, 100, 6},     // an order line of nothing: on order stays
  };
  for (const auto& c : cases) {
    TagProduct p = Stock(50, 0);
    p.quantityOnOrder = 100;
    // The order line keeps the quantity received so far in its shipped field. It starts at the old
    // receipt and the call must bring it to the new one, even where on order does not move.
    TagBiPoDetail order = Line(c.orderOrdered, c.oldReceived);
    TagBiPoDetail old = Line(c.lineOrdered, c.oldReceived);
    TagBiPoDetail l = Line(c.lineOrdered, c.newReceived);
    ASSERT_TRUE(DocLineApplyShipped({}, kDocReceiving, &p, &l, &old, &order, nullptr));
    EXPECT_DOUBLE_EQ(p.quantityOnOrder, c.onOrderAfter) << c.oldReceived << "->" << c.newReceived;
    EXPECT_DOUBLE_EQ(p.quantityOnHand, 50 + c.newReceived - c.oldReceived);
    EXPECT_DOUBLE_EQ(l.QtyBackOrdered, c.lineBackOrder) << c.oldReceived << "->" << c.newReceived;
    EXPECT_DOUBLE_EQ(order.QtyShipped, c.newReceived);
  }
}

// The average is value over quantity on hand, 25 / 4 = 6.25, with nothing on hand giving 0 instead
// of a division by zero.
TEST(DocLineValues, AverageCostOverNothingOnHandIsZero) {
  TagProduct p = Stock(0, 0);
  p.inventoryValue = 25;
  EXPECT_EQ(ProductAverageCost(p), 0);
  p.quantityOnHand = 4;
  p.buyFraction = 0;  // read as 1
  EXPECT_DOUBLE_EQ(ProductAverageCost(p), 6.25);
  TagBiPoDetail l = Line(0, 4);
  l.ExtendedAmount = 25;
  // Taking out a receipt of 4 worth 25 empties the stock. Value and average cost must then be
  // exactly zero, with no remainder left on a product that has no stock.
  DocLineStockEffectRemove(kDocReceiving, 2, &p, &l, nullptr);
  EXPECT_EQ(p.quantityOnHand, 0);
  EXPECT_EQ(p.averageCost, 0);
  EXPECT_EQ(p.inventoryValue, 0);
}

// The digits after the point count loose units of a measure of 12, so they run up to 11: 3.11 is 3
// measures and 11 units, while 3.12 would be a fourth measure. A point with nothing after it is
// accepted.
TEST(DocLineText, FractionDigitsAndAmountsClear) {
  EXPECT_TRUE(FractionDigitsValid(12, "3"));
  EXPECT_TRUE(FractionDigitsValid(12, "3.11"));
  EXPECT_FALSE(FractionDigitsValid(12, "3.12"));
  EXPECT_TRUE(FractionDigitsValid(12, "3."));

  TagBiPoHeader h{};
  TagBiPoDetail l = Line(2, 2);
  l.UnitPrice = 5;
  l.ExtendedAmount = 10;
  l.DiscountPct = 3;
  h.subtotal = 10;
  h.total = 10;
  // The line's extended amount of 10 comes off the header's subtotal of 10 as the line's quantity
  // and amount are zeroed. The discount percentage is not an amount and stays.
  DocLineAmountsClear(&h, &l);
  EXPECT_EQ(l.QtyOrdered, 0);
  EXPECT_EQ(l.ExtendedAmount, 0);
  EXPECT_FLOAT_EQ(l.DiscountPct, 3);
  EXPECT_DOUBLE_EQ(h.subtotal, 0);
}

// Applying a line and taking it out again gives the product back as it was.
// P1 typed with 40 in stock at 10.00 (a beginning balance), 6 of them on an
// invoice and 20 on order (purchase order lines of 10 each, the first the
// one receipts are taken against); P3 of the negative-stock kind with the
// same stock and on order, P2 of no stock at all; service S1.
class LineUndo : public docsessiontest::DocSessionFixture {
 protected:
  // The handles are closed and the fault cleared before the base teardown, so it runs without this
  // test's open files or a fault that a failed assertion left set.
  void TearDown() override {
    products_.Close();
    services_.Close();
    NxFaultClear();
    DocSessionFixture::TearDown();
  }
  // Stock is entered before the documents, and the product and service handles are opened last,
  // once the typed screens and windows have done their own work on the files. The asserted
  // quantities are the baseline for the arithmetic in the tests below.
  void SetUp() override {
    DocSessionFixture::SetUp();
    // A fatal assertion in the base setup returns from that function alone, so it has to be asked
    // for here before going on.
    if (HasFatalFailure()) return;
    Create({kSerialNumberFile});
    mastertyped::Product("P2", {{kProdFieldDescription, "Item P2"}, {kProdFieldType, "I"}});
    mastertyped::Product("P3", {{kProdFieldDescription, "Item P3"}, {kProdFieldType, "G"}});
    // The opening stock is dated on the working date: one of the periods.
    ProgramDate("01152024");
    for (const char* code : {"P1", "P3"}) {
      const TagProduct p = mastertyped::Stock(code, "40", "10");
      ASSERT_DOUBLE_EQ(p.inventoryValue, 400) << code;
    }
    ASSERT_EQ(mastertyped::Service("S1", {{kServFieldDescription, "Setup"}}).unitsCount, 1);
    Typed(kDocInvoice, "C1", Row("P1", 6));
    const TagBiPoHeader order =
        Typed(kDocPurchaseOrder, "V1", Row("P1", 10) + " " + Row("P1", 10) + " " + Row("P3", 20));
    product_ = OnFile();
    ASSERT_DOUBLE_EQ(product_.quantityOnHand, 40);
    ASSERT_DOUBLE_EQ(product_.quantityCommitted, 6);
    ASSERT_DOUBLE_EQ(product_.quantityOnOrder, 20);
    ASSERT_DOUBLE_EQ(product_.averageCost, 10);
    // Takes the first line of this order and stops, which is the first of the two P1 lines. The
    // document number is compared because the file may hold lines of other orders.
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocOrderLineFile))
      if (std::memcmp(l.DocNumber, order.docNumber, sizeof l.DocNumber) == 0) {
        orderLine_ = l;
        break;
      }
    // Receipt lines name their order line by this id. Zero is what a line built by Line carries,
    // so a zero here could not be told from no order line.
    ASSERT_NE(orderLine_.OrderLineId, 0);
    products_ = company::Opened(kProductFile);
    services_ = company::Opened(kServiceFile);
  }
  // The key must be in the stored form of an item code, not the plain text, or the read would not
  // match the record.
  TagProduct OnFile(const char* code = "P1") {
    char key[kItemCodeSize];
    ItemCodeForm(key, code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }
  // The product written back as the lines page's save of the row writes it.
  void Write(TagProduct p) {
    // An update rewrites the record the handle stands on, so the record is read by key first. What
    // that read returns is thrown away; the caller's copy replaces it whole.
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, p.code, sizeof p.code);
    TagProduct cur{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, products_.get(), key, &cur, sizeof cur), 0);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, products_.get(), nullptr, &p, sizeof p), 0);
  }
  // The key is copied from the front of the record, which relies on a line record beginning with
  // its key fields in key order. The handle is local, so the product handle's position is not
  // touched.
  static void SaveOrderLine(TagBiPoDetail order) {
    FileHandle ol = company::Opened(kDocOrderLineFile);
    BiPoLineKey k{};
    std::memcpy(&k, &order, sizeof k);
    TagBiPoDetail cur{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, ol.get(), &k, &cur, sizeof cur), 0);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, ol.get(), nullptr, &order, sizeof order), 0);
  }
  TagProduct product_{};
  TagBiPoDetail orderLine_{};
  FileHandle products_, services_;
};

// Twenty rounds, five document kinds by four line kinds. Each applies a line of 3, saves the
// product, undoes the line from the file and compares the whole record with the copy taken at the
// start of that round, so a field that drifts in value, cost or history shows up as well as a
// wrong quantity.
TEST_F(LineUndo, EveryKindAndLineKindComesBackByteForByte) {
  for (int kind : {kDocPurchaseOrder, kDocReceiving, kDocPurchaseReturn, kDocInvoice, kDocSalesReturn}) {
    for (uint8_t lineKind : {kLineProduct, kLineNonInventory, kLineNegativeStock, kLineService}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " line kind " << int(lineKind));
      const char* code = lineKind == kLineNonInventory ? "P2" : lineKind == kLineNegativeStock ? "P3" : "P1";
      TagProduct p = OnFile(code);
      const TagProduct before = p;
      TagBiPoDetail l = Line(3, 0, lineKind);
      ItemCodeForm(l.ItemCode, lineKind == kLineService ? "S1" : code);
      const TagBiPoDetail none = Line(0, 0, lineKind);
      // The old line is all zeros, so the full 3 count as the change.
      ASSERT_TRUE(DocLineApplyQty({}, false, kind, &p, &l, &none, nullptr));
      const bool stock = lineKind == kLineProduct || lineKind == kLineNegativeStock;
      // A receiving needs a second step: the first call applied the ordered quantity, this one the
      // received quantity. Lines without stock have no order line to move, hence the null.
      if (kind == kDocReceiving && !stock) {
        l.QtyShipped = 3;
        ASSERT_TRUE(DocLineApplyShipped({}, kind, &p, &l, &none, nullptr, nullptr));
      } else if (kind == kDocReceiving) {
        l.QtyShipped = 3;
        l.OrderLineId = orderLine_.OrderLineId;
        TagBiPoDetail order = orderLine_;
        ASSERT_TRUE(DocLineApplyShipped({}, kind, &p, &l, &none, &order, nullptr));
        // The order line is saved with the receipt, as the lines page does.
        SaveOrderLine(order);
      }
      // What the line's save adds to a purchasing product's value and year columns.
      if ((kind == kDocReceiving || kind == kDocPurchaseReturn) && stock) {
        // A receipt of 3 adds 3 to the purchased quantity and a return of 3 subtracts 3. The undo
        // has to reverse this as well, or the byte comparison below fails.
        const double s = kind == kDocReceiving ? 1 : -1;
        p.historyQtyPurchased[2] += s * (kind == kDocReceiving ? l.QtyShipped : l.QtyOrdered);
      }
      // The undo gets the file handle and not this copy, so the applied product has to be on file
      // before it runs.
      Write(p);
      int reported = 0;
      TagBiPoHeader h{};
      ASSERT_TRUE(DocLineStockUndo(kind, services_.get(), products_.get(), 2, &reported, &h, &l, nullptr));
      const TagProduct after = OnFile(code);
      EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0)
          << after.quantityOnHand << " " << after.quantityCommitted << " " << after.quantityOnOrder;
      EXPECT_EQ(l.QtyOrdered, 0);
      // In the stock receiving rounds the order line went to 3 received and must be back at 0. In
      // the other rounds this shows that the undo did not touch it.
      const TagBiPoDetail order = ReadBack<TagBiPoDetail>(kDocOrderLineFile, static_cast<const void*>(&orderLine_), kBiPoDetailKeySize);
      EXPECT_DOUBLE_EQ(order.QtyShipped, 0);
    }
  }
}

// The undo changes two records, the product and the order line, and must change both or neither.
// The order line is set to 4 received beforehand so that there is something to take back.
TEST_F(LineUndo, AFailingOrderLineWriteLeavesTheProductAsWell) {
  skipBooks_ = true;  // the undo routine run alone on a line of no document
  TagBiPoDetail order = orderLine_;
  order.QtyShipped = 4;
  SaveOrderLine(order);
  TagBiPoDetail l = Line(4, 4);
  l.OrderLineId = orderLine_.OrderLineId;
  int reported = 0;
  TagBiPoHeader h{};
  // The first write to the order line file fails with disk full. Whatever was done to the product
  // by then must not remain on file.
  ASSERT_EQ(NxFaultSet("ZORPURD.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_FALSE(DocLineStockUndo(kDocReceiving, 0, products_.get(), 2, &reported, &h, &l, nullptr));
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORPURD"));
  const TagProduct after = OnFile();
  EXPECT_EQ(std::memcmp(&after, &product_, sizeof after), 0);
  const TagBiPoDetail kept = ReadBack<TagBiPoDetail>(kDocOrderLineFile, static_cast<const void*>(&orderLine_),
                                                     kBiPoDetailKeySize);
  EXPECT_DOUBLE_EQ(kept.QtyShipped, 4);
  // Without the fault both change.
  l = Line(4, 4);
  l.OrderLineId = orderLine_.OrderLineId;
  ASSERT_TRUE(DocLineStockUndo(kDocReceiving, 0, products_.get(), 2, &reported, &h, &l, nullptr));
  // No receipt was ever applied to the product here, so undoing one of 4 goes below the setup's
  // figures: 40 - 4 = 36 on hand and 20 + 4 = 24 on order, with the order line at 4 - 4 = 0
  // received.
  EXPECT_DOUBLE_EQ(OnFile().quantityOnHand, 36);
  EXPECT_DOUBLE_EQ(OnFile().quantityOnOrder, 24);
  EXPECT_DOUBLE_EQ(ReadBack<TagBiPoDetail>(kDocOrderLineFile, static_cast<const void*>(&orderLine_),
                                           kBiPoDetailKeySize).QtyShipped, 0);
}

// The serial-number entry runs for serialised products and its refusal
// refuses the change.
bool RefuseSerials(void* owner, const TagBiPoHeader*, TagBiPoDetail*, int) {
  // The owner pointer carries the test's counter, which tells a refusal that came from this call
  // from one made without asking.
  ++*static_cast<int*>(owner);
  return false;
}

// The entry is asked for when the product's serial flag is set and the document moves stock, and
// its false answer becomes the result of the whole call. The count goes to 1 for the invoice,
// stays there for the quote and reaches 2 for the receipt, so both ways of applying a line are
// covered.
TEST(DocLineSerials, ASerialisedProductAsksAndARefusalRefuses) {
  int asked = 0;
  DocLineServices s;
  s.serialEntry = RefuseSerials;
  s.serialOwner = &asked;
  TagProduct p = Stock(10, 0);
  TagBiPoDetail l = Line(2, 0);
  EXPECT_TRUE(DocLineApplyQty(s, false, kDocInvoice, &p, &l, nullptr, nullptr));  // not serialised
  EXPECT_EQ(asked, 0);
  p.serialFlag = 'Y';
  TagBiPoDetail again = Line(3, 0);
  EXPECT_FALSE(DocLineApplyQty(s, false, kDocInvoice, &p, &again, &l, nullptr));
  EXPECT_EQ(asked, 1);
  TagBiPoDetail quote = Line(3, 0);
  EXPECT_TRUE(DocLineApplyQty(s, false, kDocQuote, &p, &quote, nullptr, nullptr));  // quotes never ask
  TagBiPoDetail none = Line(0, 0);
  TagBiPoDetail received = Line(3, 3);
  EXPECT_FALSE(DocLineApplyShipped(s, kDocReceiving, &p, &received, &none, nullptr, nullptr));
  EXPECT_EQ(asked, 2);
}

// Built on the bare company folder and not on LineUndo, whose setup creates the serial-number file
// that must be absent here.
class SerialEntryMissing : public company::CompanyFolder {};

TEST_F(SerialEntryMissing, TheDocumentsSerialListThatCannotStartRefusesTheLine) {
  Create({kProductFile, kServiceFile});  // no serial-number files
  FileHandle products = company::Opened(kProductFile), services = company::Opened(kServiceFile);
  // The real entry routine receives these handles through the untyped owner pointer, so they must
  // outlive the call.
  DocSerialHandles handles{products.get(), services.get()};
  DocLineServices s;
  s.serialEntry = DocLineSerialEntry;
  s.serialOwner = &handles;
  TagProduct p = Stock(10, 0);
  p.serialFlag = 'Y';
  TagBiPoDetail l = Line(2, 0);
  TagBiPoHeader h{};
  ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc, kPkKeyEsc});
  EXPECT_FALSE(DocLineApplyQty(s, false, kDocInvoice, &p, &l, nullptr, &h));
}

// Undoing the receipt would take 38 off hand, but only 40 - 6 = 34 are free. The refusal leaves
// the line's 38 in place, whereas a successful undo clears the line's quantities.
TEST_F(LineUndo, UndoingAReceivingBeyondFreeStockIsRefusedAndWritesNothing) {
  TagBiPoDetail l = Line(0, 38);  // 40 on hand, 6 committed
  int reported = 0;
  TagBiPoHeader h{};
  ScreenRecorder screen({kPkKeyEsc});
  EXPECT_FALSE(DocLineStockUndo(kDocReceiving, 0, products_.get(), 2, &reported, &h, &l, nullptr));
  EXPECT_TRUE(screen.SawMessage(kMsgShortStock));
  const TagProduct after = OnFile();
  EXPECT_EQ(std::memcmp(&after, &product_, sizeof after), 0);
  EXPECT_DOUBLE_EQ(l.QtyShipped, 38);
}

// An item text is tried as a product code, a vendor's product code or a service; "C " and "M "
// lead to a billing code or a message, and a lone D or H, blanks around it allowed, makes a text
// line. Mode 'Y' does not accept the vendor's code and mode 'V' does not accept the product's own.
// "DX" shows that the letter has to stand alone.
TEST_F(LineUndo, ItemTextNamesAProductServiceCodeMessageOrTextLine) {
  // P2's vendor code, the billing code and the message typed on their screens.
  const TagProduct p2 = mastertyped::Product("P2", {{kProdFieldVendor1, "V1"}, {kProdFieldVendorCode1, "VP-9"}});
  ASSERT_EQ(FieldTextOf(p2.vendorProductCodes[0], sizeof p2.vendorProductCodes[0]), "VP-9");
  {
    char key[sizeof(BiPoCodeRec::code)] = {};
    CodeStoredForm(key, "FRT", 5);
    BiPoCodeScreen screen(kBillingCodeFile);
    mastertyped::TypedOn<BiPoCodeRec>(screen, BillCodeFieldTable(), "FRT",
                                      {{kBiPoFieldDescription, "Freight"}, {kBiPoFieldAccount, "4500"}},
                                      kBillingCodeFile, key);
  }
  mastertyped::Message("THX", "Thank you", 'N');
  FileHandle codes = company::Opened(kBillingCodeFile), msgs = company::Opened(kMessageCodeFile);
  const DocLineItemTargets files{products_.get(), services_.get(), codes.get(), msgs.get()};
  const struct {
    const char* text;
    char mode;
    int kind;
  } cases[] = {
      {"P1", 0, kLineProduct},       {"P2", 0, kLineNonInventory}, {"P3", 0, kLineNegativeStock},
      {"VP-9", 0, kLineNonInventory}, {"VP-9", 'Y', 0},             {"P1", 'V', 0},
      {"S1", 0, kLineService},       {"C FRT", 0, kLineCode},      {"M THX", 0, kLineMessage},
      {" D ", 0, kLineDescription},  {"H", 0, kLineHidden},        {"C ZZZ", 0, 0},
      {"DX", 0, 0},
  };
  for (const auto& c : cases) {
    TagProduct item{};
    BiPoCodeRec codeRecord{};
    MessageCodeRec msgRecord{};
    ScreenRecorder screen({kPkKeyEsc});
    EXPECT_EQ(DocLineItemResolve(files, kDocInvoice, c.text, &item, &codeRecord, &msgRecord, c.mode), c.kind)
        << c.text << " " << c.mode;
    // The message must appear exactly when nothing was resolved, so a hit that also complained
    // would fail as well.
    EXPECT_EQ(screen.SawMessage(kMsgItemNotFound), c.kind == 0) << c.text;
    if (c.kind == kLineService) {
      // A service has no record argument of its own; its code comes back in the product record.
      EXPECT_EQ(MemberBytes(item.code), ItemCodeBytes("S1"));
    }
    if (c.kind == kLineCode) {
      EXPECT_EQ(std::memcmp(codeRecord.code, "FRT", 3), 0);
    }
    // Resolving a stock product leaves it locked, so the locks are released before the next case.
    NxUnlock(nx::kOpUnlockAll, products_.get(), 0);
  }
}

// Another station's no-wait lock on the product: 0 when it got it.
int LockElsewhere(const char* code) {
  // The lock is tried from a separate peer because the question is what another station would
  // meet. The no-wait form returns the status at once instead of hanging on a record this test
  // holds.
  Peer peer([code](Peer&) {
    FileHandle f = company::Opened(kProductFile);
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, code);
    TagProduct p{};
    return static_cast<int>(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, f.get(), key, &p, sizeof p));
  });
  return peer.Join();
}

// The item is read once, under the lock a stock product needs: a product
// found inactive or not stock is not left locked, and one another station
// holds is still found when it needs no lock.
TEST_F(LineUndo, OnlyAStockProductStaysLockedAndOneHeldElsewhereIsFoundWhenItNeedsNoLock) {
  ASSERT_EQ(mastertyped::Product("P4", {{kProdFieldInactive, "Y"}}).activeFlag, kItemInactive);
  const DocLineItemTargets files{products_.get(), services_.get(), 0, 0};
  const struct {
    const char* text;
    bool heldElsewhere;
    int kind;
    bool lockedAfter;  // the resolving window holds the product's lock
  } cases[] = {
      {"P1", false, kLineProduct, true},
      {"P3", false, kLineNegativeStock, true},
      {"P2", false, kLineNonInventory, false},
      {"P4", false, 0, false},  // inactive: not found, and not left locked
      {"P2", true, kLineNonInventory, false},
      {"P1", true, 0, false},  // a stock product held elsewhere is refused, as before
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.heldElsewhere ? " held elsewhere" : ""));
    TagProduct item{};
    ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc});
    // Starts at a value that no case expects, so a result that was never set cannot pass for "not
    // found".
    int kind = -1;
    if (c.heldElsewhere) {
      // The two sides take turns: the peer sends L once it holds the lock and keeps it until it
      // receives D. Without the wait for L, the resolve could run before the record is locked and
      // the case would prove nothing.
      Peer holder([&](Peer& p) {
        FileHandle f = company::Opened(kProductFile);
        char key[nx::kMaxKeyLength] = {};
        ItemCodeForm(key, c.text);
        TagProduct held{};
        PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, f.get(), key, &held, sizeof held) == 0);
        p.Send('L');
        PEER_CHECK(p.Recv() == 'D');
        return 0;
      });
      ASSERT_EQ(holder.Recv(), 'L');
      kind = DocLineItemResolve(files, kDocInvoice, c.text, &item, nullptr, nullptr, 0);
      // The peer is released and joined before the results are checked, so the later lock probe
      // cannot be meeting the holder's lock.
      holder.Send('D');
      EXPECT_EQ(holder.Join(), 0);
    } else {
      kind = DocLineItemResolve(files, kDocInvoice, c.text, &item, nullptr, nullptr, 0);
    }
    EXPECT_EQ(kind, c.kind) << screen.All();
    if (kind != 0) {
      EXPECT_EQ(MemberBytes(item.code), ItemCodeBytes(c.text));
    }
    // Only the inactive P4 counts as not found. P1 held elsewhere also gives 0, but without this
    // message, since the product does exist.
    EXPECT_EQ(screen.SawMessage(kMsgItemNotFound), std::string(c.text) == "P4") << screen.All();
    // A record-locked status here means the resolving window still holds the product. For P2 and
    // P4 the probe must get the lock, which shows that nothing was left behind.
    EXPECT_EQ(LockElsewhere(c.text), c.lockedAfter ? nx::kRecordLocked : 0);
    NxUnlock(nx::kOpUnlockAll, products_.get(), 0);
  }
}

}  // namespace doclinetest
