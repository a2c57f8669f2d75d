// Automatic purchase orders, writing them: the documents, their numbers and
// totals, the products' quantities on order, the report to the hook, and
// what a locked product, a failed write or a failed commit leave behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "autopo_company.h"
#include "maint/altaddress/altaddress_screen.h"
#include "maint/terms/terms_screen.h"
#include "memberbytes.h"
#include "syspreftyped.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "peer.h"

namespace autopo_generate_test {

using autopotest::AutoPoCompany;
using autopotest::ItemText;
using autopotest::VendorText;

// Proposes purchase orders from reorder units, has AutoPoGenerateOrders write them, and reads back
// what landed in the order, line and product files. SetUp supplies three products of V1 and one of
// V2, and Propose turns them into work lines held by the session s_, so it has to run before
// generation. Tests edit the work lines or plant file faults between those two steps. Headers and
// LinesOf then fetch the stored documents, while Hook notes each report event in the list that
// Seen keeps.
class AutoPoGenerate : public AutoPoCompany {
 protected:
  void SetUp() override {
    AutoPoCompany::SetUp();
    // Reorder units: P1 6, P2 4, P3 2 of V1; Q1 5 of V2.
    Products({{.code = "P1", .reorderQty = 6, .lastCost = 2},
              {.code = "P2", .reorderQty = 4, .lastCost = 3},
              {.code = "P3", .reorderQty = 2, .lastCost = 5},
              {.code = "Q1", .vendor = "V2", .reorderQty = 5, .lastCost = 1}});
  }
  // A failed assertion in here returns from this helper only, not from the test that called it.
  // The order date set here becomes the document date, from which the due date is worked out.
  void Propose() {
    Start();
    s_.selection.orderBasis = kAutoPoReorderUnits;
    s_.selection.orderDate = 20260315;
    ASSERT_EQ(AutoPoSelectProducts(&s_, nullptr), 0);
  }
  // The orders written by the run: all but the one typed.
  std::vector<TagBiPoHeader> Headers() {
    std::vector<TagBiPoHeader> out;
    // typed_ stays empty until a test types an order of its own, and then that one order is left
    // out.
    for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocOrderHeaderFile))
      if (dockeys::Number(h) != typed_) out.push_back(h);
    return out;
  }
  std::string typed_;
  // The number is wanted in its stored form, right-aligned in ten characters: "       101" finds
  // the lines of order 101, a bare "101" does not.
  std::vector<TagBiPoDetail> LinesOf(const char* number) {
    std::vector<TagBiPoDetail> out;
    for (const TagBiPoDetail& d : All<TagBiPoDetail>(kDocOrderLineFile))
      if (std::strncmp(d.DocNumber, number, 10) == 0) out.push_back(d);
    return out;
  }
  // Adds up the stored lines independently of the header, so that a line left out of an order must
  // be missing from the header's subtotal as well.
  static double Subtotal(const std::vector<TagBiPoDetail>& lines) {
    double sum = 0;
    for (const TagBiPoDetail& d : lines) sum += d.ExtendedAmount;
    return sum;
  }

  // Static because Hook is a plain function without a fixture to write to. The list outlives a
  // test, so a test that passes the hook clears it first.
  static std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
  }
  // Notes each event as its type number. The two pointers are read as session and order for a
  // finished order only, whose entry gains order number, total and line counter, as in "6:
  // 101/37.400000/15"; to_string gives the total six decimals.
  static int Hook(intptr_t, int32_t type, intptr_t a, intptr_t b) {
    std::string entry = std::to_string(type);
    if (type == kHookOrderDone) {
      const auto* session = reinterpret_cast<const AutoPoSession*>(a);
      const auto* order = reinterpret_cast<const AutoPoOrder*>(b);
      entry += std::string(":") + order->orderNumber + "/" + std::to_string(order->total) + "/" +
               std::to_string(session->lineCounter);
    }
    if (type == kHookOrdersBegin || type == kHookOrdersEnd) {
      EXPECT_NE(a, 0) << type;
    }
    Seen().push_back(entry);
    return 0;
  }
};

TEST_F(AutoPoGenerate, Golden) {
  Propose();
  // Cleared after Propose, so the list holds the events of the generation alone.
  Seen().clear();
  ProgressHook hook{&AutoPoGenerate::Hook, 0};
  ASSERT_EQ(AutoPoGenerateOrders(&s_, &hook), 0);

  auto headers = Headers();
  ASSERT_EQ(headers.size(), 2u);
  const TagBiPoHeader& h = headers[0];
  // A scratch header: the expected codes are put into its fields by the same padding routines and
  // at the same field sizes as stored ones, so they can be compared as text.
  TagBiPoHeader want{};
  DocNumberPut(want.docNumber, "102");
  EXPECT_STREQ(headers[1].docNumber, want.docNumber);
  DocNumberPut(want.docNumber, "101");
  EXPECT_STREQ(h.docNumber, want.docNumber);
  EXPECT_EQ(h.docType, kDocTypeOrder);
  CustVendCodeForm(want.custVendCode, "V1");
  TermsCodeForm(want.termsCode, "NET30");
  ShipViaCodeForm(want.shipVia, "TRUCK");
  TaxCodeForm(want.tax1.code, "TX");
  EXPECT_STREQ(h.custVendCode, want.custVendCode);
  EXPECT_STREQ(h.termsCode, want.termsCode);
  EXPECT_STREQ(h.termsDesc, "Net 30 days");
  EXPECT_STREQ(h.shipVia, want.shipVia);
  EXPECT_EQ(h.docDate, 20260315);
  // Net 30 days from 15 March: 16 days to the end of the month and 14 in April.
  EXPECT_EQ(h.dueDate, 20260414);
  EXPECT_EQ(h.posted, 'N');
  EXPECT_EQ(h.deleted, 'N');
  EXPECT_EQ(h.shipToMode, 'N');
  EXPECT_EQ(h.onAccount, 'Y');
  EXPECT_STREQ(h.tax1.code, want.tax1.code);
  EXPECT_FLOAT_EQ(h.tax1.rate, 10);
  EXPECT_STREQ(h.billTo.name, "Vendor V1");
  EXPECT_STREQ(h.billTo.addressLine3, "Springfield IL 62701");

  auto lines = LinesOf(h.docNumber);
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Line numbers go up in fives within an order (5, 10, 15), while OrderLineId goes up by one.
    EXPECT_EQ(lines[i].LineNo, 5 * (i + 1));
    EXPECT_EQ(lines[i].OrderLineId, 1 + i);
    EXPECT_EQ(lines[i].LineKind, kLineProduct);
    EXPECT_STREQ(lines[i].CustVendCode, want.custVendCode);
    EXPECT_EQ(lines[i].Tax1.taxable, 'Y');
    EXPECT_EQ(lines[i].DiscountableFlag, 'Y');
    EXPECT_EQ(lines[i].DiscountFlag, 'Y');
  }
  EXPECT_EQ(MemberBytes(lines[0].ItemCode), ItemCodeBytes("P1"));
  EXPECT_STREQ(lines[0].Measure, "BOX");
  EXPECT_STREQ(lines[0].VendorProductCode, "VP-1          ");
  EXPECT_DOUBLE_EQ(lines[0].QtyOrdered, 6);
  // The price is the product's last cost, and the extended amount comes from it: 6 x 2 = 12. The
  // average cost goes to UnitCost only.
  EXPECT_DOUBLE_EQ(lines[0].UnitPrice, 2);
  EXPECT_DOUBLE_EQ(lines[0].UnitCost, 2.5);  // average cost
  EXPECT_DOUBLE_EQ(lines[0].ExtendedAmount, 12);
  // P1 6 x 2, P2 4 x 3 and P3 2 x 5 make 34; the 10 percent tax adds 3.40, giving 37.40.
  EXPECT_DOUBLE_EQ(Subtotal(lines), 12 + 12 + 10);
  EXPECT_DOUBLE_EQ(h.subtotal, Subtotal(lines));
  EXPECT_NEAR(h.tax1.amount, 3.4, 0.005);
  EXPECT_NEAR(h.total, 37.4, 0.005);
  EXPECT_EQ(LinesOf(headers[1].docNumber).size(), 1u);
  // OrderLineId runs on from one order to the next: V1's lines took 1 to 3. LineNo starts again,
  // as the line counter of 5 in the second report entry shows.
  EXPECT_EQ(LinesOf(headers[1].docNumber)[0].OrderLineId, 4);

  EXPECT_DOUBLE_EQ(ProductNow("P1").quantityOnOrder, 6);
  EXPECT_DOUBLE_EQ(ProductNow("P2").quantityOnOrder, 4);
  EXPECT_DOUBLE_EQ(ProductNow("Q1").quantityOnOrder, 5);

  // The order of events matters as much as their content. V2's order is 5 x 1 plus 10 percent tax,
  // 5.50, and the last figure of each order entry is its highest line number: 15 for three lines,
  // 5 for one.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"4", "0", "2", "6:       101/37.400000/15", "3",
                                              "6:       102/5.500000/5", "3", "1", "5", "1"}));
  // The work file is as it was: the generated numbers went to the report only.
  for (const AutoPoLine& l : Lines()) EXPECT_STREQ(l.orderNumber, "");
}

TEST_F(AutoPoGenerate, OnOrderAddsToWhatIsThere) {
  // 12 of P1 already on order.
  typed_ = dockeys::Number(Typed(kDocPurchaseOrder, "", "V1", dockeys::Row("P1", 12)));
  ASSERT_DOUBLE_EQ(ProductNow("P1").quantityOnOrder, 12);
  Propose();
  // Each l is a copy, so the new quantity counts only once AutoPoUpdateProduct has stored it in
  // the work file.
  for (AutoPoLine l : Lines())
    if (l.productCode == ItemText("P1")) {
      l.orderQty = 8;
      AtuoPoUpdateOrderQty(&s_, &l);
      ASSERT_EQ(AutoPoUpdateProduct(&s_, &l), 0);
    }
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);
  // 12 from the typed order plus the 8 of this run; a run that overwrote the quantity would leave
  // 8.
  EXPECT_DOUBLE_EQ(ProductNow("P1").quantityOnOrder, 20);
}

TEST_F(AutoPoGenerate, VendorWithoutTermsGetsNoOrderAndTheNextOneIsWritten) {
  corefiles::Reports().clear();
  // V1 given terms that are then deleted on their screen.
  ASSERT_EQ(mastertyped::Terms("NONE", "Gone soon", 30).netDays, 30);
  char none[sizeof(TagCustVend::termsCode)] = {};
  TermsCodeForm(none, "NONE");
  // Makes sure the vendor really carries NONE before the code is deleted; otherwise the run would
  // have nothing to refuse.
  ASSERT_EQ(std::memcmp(mastertyped::Vendor("V1", {{kVFieldTerms, "NONE"}}).termsCode, none, sizeof none), 0);
  {
    // The recorder and the screen live in this block only, so both are gone before the orders are
    // generated.
    HookRecorder keys("\"NONE\" Enter F6 Enter Esc");
    TermsScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  ASSERT_TRUE(All<TermsRec>(kTermsFile).size() == 1u) << "NONE deleted, NET30 left";
  Propose();
  // A refused order does not fail the run: it still returns 0 and goes on to V2.
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);
  EXPECT_TRUE(screen_.SawMessage(kMsgAutoPoTermsMissing));
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].custVendCode, VendorText("V2"));
  EXPECT_STREQ(headers[0].docNumber, "       101");  // no number was drawn for V1
  EXPECT_DOUBLE_EQ(ProductNow("P1").quantityOnOrder, 0);
}

TEST_F(AutoPoGenerate, StandardCostingAndTheDefaultShipTo) {
  syspreftyped::Change({{kSysOptCostingMethod, 'S'}});
  // The company's default address with its ship-via and FOB.
  mastertyped::ShipVia("OWN VAN", "Own van");
  DefaultAddress("Enter*12 \"OWN VAN\" Enter \"DOCK 2\" Enter");
  // A fatal failure inside a helper does not stop the test by itself.
  if (HasFatalFailure()) return;
  Products({{.code = "R1", .vendor = "V2", .reorderQty = 2, .lastCost = 7, .buy = 4}});
  Propose();
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[1].shipToMode, 'S');
  EXPECT_STREQ(headers[1].shipTo.name, "Main warehouse");
  EXPECT_STREQ(headers[1].fob, "DOCK 2");
  char truck[sizeof headers[1].shipVia];
  ShipViaCodeForm(truck, "TRUCK");
  EXPECT_STREQ(headers[1].shipVia, truck);  // the vendor's comes first
  auto lines = LinesOf(headers[1].docNumber);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(MemberBytes(lines[1].ItemCode), ItemCodeBytes("R1"));
  // The unit cost is divided by the buy fraction, 3 / 4 = 0.75, while the price keeps the whole
  // last cost of 7. The 3.0 keeps the division out of integers, where it would give 0.
  EXPECT_DOUBLE_EQ(lines[1].UnitCost, 3.0 / 4);
  EXPECT_DOUBLE_EQ(lines[1].UnitPrice, 7);
  EXPECT_EQ(lines[1].BuyFraction, 4);
}

TEST_F(AutoPoGenerate, ManualNumbersAreWrittenInTheDocumentsStoredForm) {
  settingstyped::FormNumbering('O', kDocumentTypePurchaseOrder, 'Y', 100);
  Propose();
  AutoPoOrder order;
  // The first order is V1's, the one with three lines. The number is set on a copy and has to be
  // written back with AutoPoUpdateOrder before the run.
  ASSERT_EQ(AutoPoGetFirstOrder(&s_, &order), 0);
  AUTOPO_PUT(order.orderNumber, "MY-1");
  ASSERT_EQ(AutoPoUpdateOrder(&s_, &order), 0);
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);  // V2's order has no number: refused
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_STREQ(headers[0].docNumber, "      MY-1");
  EXPECT_EQ(LinesOf("      MY-1").size(), 3u);
  EXPECT_TRUE(screen_.SawMessage(kMsgAutoPoNumberEmpty));
}

TEST_F(AutoPoGenerate, ALineMovedToAnotherVendorAfterAWalkIsOrderedOnce) {
  Propose();
  AutoPoOrder order;
  // This walk groups the lines by vendor before P2 is moved, so the run must not rely on that
  // earlier grouping.
  ASSERT_EQ(AutoPoGetFirstOrder(&s_, &order), 0);  // P1, P2 and P3 in V1's group
  for (AutoPoLine l : Lines())
    if (l.productCode == ItemText("P2")) {
      ASSERT_EQ(AutoPoApplyVendor(&s_, &l, "V2"), 1);
      ASSERT_EQ(AutoPoUpdateProduct(&s_, &l), 0);
    }
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 2u);
  std::vector<std::string> first, second;
  for (const TagBiPoDetail& d : LinesOf(headers[0].docNumber)) first.push_back(d.ItemCode);
  for (const TagBiPoDetail& d : LinesOf(headers[1].docNumber)) second.push_back(d.ItemCode);
  EXPECT_EQ(first, (std::vector<std::string>{ItemText("P1"), ItemText("P3")}));
  EXPECT_EQ(second, (std::vector<std::string>{ItemText("P2"), ItemText("Q1")}));
  // Ordered under both vendors, P2 would show 8 here.
  EXPECT_DOUBLE_EQ(ProductNow("P2").quantityOnOrder, 4);
}

TEST_F(AutoPoGenerate, FailedProductUpdateLeavesItsLineOut) {
  Propose();
  // Set after Propose, so that the count covers the run's own product writes: P1 is the first, P2
  // the second and fails, P3 goes through.
  ASSERT_EQ(NxFaultSet("ZORPROD.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);
  NxFaultClear();
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 2u);
  auto lines = LinesOf(headers[0].docNumber);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(MemberBytes(lines[0].ItemCode), ItemCodeBytes("P1"));
  EXPECT_EQ(MemberBytes(lines[1].ItemCode), ItemCodeBytes("P3"));
  // The line left out keeps its number: P1 has 5, P3 has 15, and 10 is a gap.
  EXPECT_EQ(lines[1].LineNo, 15);
  // P2's 12 is missing from the total: 12 for P1 and 10 for P3.
  EXPECT_DOUBLE_EQ(headers[0].subtotal, 12 + 10);
  EXPECT_DOUBLE_EQ(headers[0].subtotal, Subtotal(lines));
  EXPECT_DOUBLE_EQ(ProductNow("P2").quantityOnOrder, 0);
  EXPECT_DOUBLE_EQ(ProductNow("P3").quantityOnOrder, 2);
  EXPECT_EQ(LinesOf(headers[1].docNumber).size(), 1u);
}

// Orders are committed in groups. A failed commit keeps none of its group:
// no order, line or quantity on order, no line of the report, and the
// number counters as they were, so that the next run draws the same
// numbers; the run ends.
TEST_F(AutoPoGenerate, AFailedGroupCommitKeepsNoneOfItsOrders) {
  Propose();
  Seen().clear();
  ProgressHook hook{&AutoPoGenerate::Hook, 0};
  // Fails the first commit on the order header file, after the orders of the group have been
  // written inside it.
  ASSERT_EQ(NxFaultSet("ZORPURH.DB", nx::kFaultCommit, 1, nx::kDiskFull), 0);
  EXPECT_NE(AutoPoGenerateOrders(&s_, &hook), 0);
  NxFaultClear();
  EXPECT_TRUE(Headers().empty());
  EXPECT_TRUE(All<TagBiPoDetail>(kDocOrderLineFile).empty());
  EXPECT_DOUBLE_EQ(ProductNow("P1").quantityOnOrder, 0);
  EXPECT_DOUBLE_EQ(ProductNow("P2").quantityOnOrder, 0);
  EXPECT_DOUBLE_EQ(ProductNow("Q1").quantityOnOrder, 0);
  // rfind with position 0 tests whether the entry starts with "6:", the mark of a finished order.
  // Orders may be reported only after their commit has succeeded.
  for (const std::string& e : Seen()) EXPECT_NE(e.rfind("6:", 0), 0u) << e;
  EXPECT_EQ(Seen().back(), "1");  // the report ended all the same

  // Run again without a new Propose: the work lines survive the failed run. The fault must be
  // cleared before this.
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_STREQ(headers[0].docNumber, "       101");
  EXPECT_STREQ(headers[1].docNumber, "       102");
  // The line ids were taken back too; had the failed run used them up, this would start at 5.
  EXPECT_EQ(LinesOf(headers[0].docNumber)[0].OrderLineId, 1);
  EXPECT_EQ(LinesOf(headers[1].docNumber)[0].OrderLineId, 4);
}

// An order that fails inside a group is taken back whole, its number and
// line numbers too; the orders before and after it land.
TEST_F(AutoPoGenerate, AFailedOrderInsideAGroupIsTakenBackWhole) {
  // A third vendor puts an order after the failing one, so that both of its neighbours can be
  // checked.
  TypedVendor("V3");
  Products({{.code = "R1", .vendor = "V3", .reorderQty = 3, .lastCost = 4}});
  Propose();
  // V1's header is inserted and updated; V2's insert is the third write.
  ASSERT_EQ(NxFaultSet("ZORPURH.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);
  NxFaultClear();
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0].custVendCode, VendorText("V1"));
  EXPECT_EQ(headers[1].custVendCode, VendorText("V3"));
  // V3 gets the number V2's order had drawn before it failed.
  EXPECT_STREQ(headers[1].docNumber, "       102");
  EXPECT_EQ(LinesOf(headers[0].docNumber).size(), 3u);
  ASSERT_EQ(LinesOf(headers[1].docNumber).size(), 1u);
  // V1 used ids 1 to 3, and the id drawn for V2's line is free again.
  EXPECT_EQ(LinesOf(headers[1].docNumber)[0].OrderLineId, 4);
  // Three lines of V1 and one of V3; a fifth would be V2's line left without a header.
  EXPECT_EQ(All<TagBiPoDetail>(kDocOrderLineFile).size(), 4u);
  EXPECT_DOUBLE_EQ(ProductNow("P1").quantityOnOrder, 6);
  EXPECT_DOUBLE_EQ(ProductNow("Q1").quantityOnOrder, 0);
  EXPECT_DOUBLE_EQ(ProductNow("R1").quantityOnOrder, 3);
}

// An order refused while its group is open shows its box once the group
// has ended, never inside its write transaction.
TEST_F(AutoPoGenerate, NothingAsksWhileAGroupOfOrdersIsOpen) {
  // V2 is the one refused, so its message arises between two good orders, with V1's already
  // written.
  TypedVendor("V3");
  Products({{.code = "R1", .vendor = "V3", .reorderQty = 3, .lastCost = 4}});
  // V2 given terms that are then deleted on their screen.
  ASSERT_EQ(mastertyped::Terms("NONE", "Gone soon", 30).netDays, 30);
  char none[sizeof(TagCustVend::termsCode)] = {};
  TermsCodeForm(none, "NONE");
  ASSERT_EQ(std::memcmp(mastertyped::Vendor("V2", {{kVFieldTerms, "NONE"}}).termsCode, none, sizeof none), 0);
  {
    HookRecorder keys("\"NONE\" Enter F6 Enter Esc");
    TermsScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  ASSERT_EQ(All<TermsRec>(kTermsFile).size(), 1u) << "NONE deleted, NET30 left";
  Propose();
  // Created after Propose, so it watches the messages of the generation only.
  TxnWatch watch;
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);
  // The message has to be seen first, or the count of 0 below would prove nothing.
  EXPECT_TRUE(watch.SawMessage(kMsgAutoPoTermsMissing)) << watch.All();
  EXPECT_EQ(watch.insideTxn, 0);
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[1].custVendCode, VendorText("V3"));
}

TEST_F(AutoPoGenerate, ProductLockedElsewhereIsLeftOutAndNoLockStaysBehind) {
  // The other station changes stock in place, as no screen does: the books
  // are not checked.
  outsideState_ = true;
  // The other station locks P2, sends 'L' and holds the lock until it gets 'U'. Only then does it
  // change the three products.
  Peer other([](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.Open(kProductFile) == 0);
    char key[255] = {};
    ItemCodeForm(key, "P2");
    TagProduct p;
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), key, &p, sizeof p) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'U');
    // Every product of the order can be changed once it is written.
    for (const char* code : {"P2", "P1", "P3"}) {
      std::memset(key, 0, sizeof key);
      ItemCodeForm(key, code);
      PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p) == 0);
      p.quantityOnHand += 1;  // another station's change in place (see above)
      PEER_CHECK(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p) == 0);
    }
    h.Close();
    return 0;
  });
  // The run may start only once P2 is known to be locked; without this wait the order could be
  // written in full.
  ASSERT_EQ(other.Recv(), 'L');
  corefiles::Reports().clear();
  Propose();
  ASSERT_EQ(AutoPoGenerateOrders(&s_, nullptr), 0);
  other.Send('U');
  // Joined before the files are read, so that the other station's stock changes are in.
  EXPECT_EQ(other.Join(), 0);

  for (const auto& r : corefiles::Reports())  // the locked record is not reported
    EXPECT_TRUE(r.status != nx::kRecordLocked && r.status != nx::kFileLocked) << r.path;
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 2u);
  auto lines = LinesOf(headers[0].docNumber);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(MemberBytes(lines[0].ItemCode), ItemCodeBytes("P1"));
  EXPECT_EQ(MemberBytes(lines[1].ItemCode), ItemCodeBytes("P3"));
  EXPECT_DOUBLE_EQ(headers[0].subtotal, Subtotal(lines));
  // P1 was changed by both stations. The 6 on order here and the 5 on hand below show that neither
  // write undid the other.
  EXPECT_DOUBLE_EQ(ProductNow("P1").quantityOnOrder, 6);
  EXPECT_DOUBLE_EQ(ProductNow("P2").quantityOnOrder, 0);
  EXPECT_DOUBLE_EQ(ProductNow("P2").quantityOnHand, 5);
  EXPECT_DOUBLE_EQ(ProductNow("P1").quantityOnHand, 5);
}

}  // namespace autopo_generate_test
