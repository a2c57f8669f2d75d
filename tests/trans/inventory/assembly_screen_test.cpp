// Assembly transactions through command 204, headless: a build of 3 saved,
// opened again and deleted, with its lines, audit entry and reservations;
// the refusals of each field and at the start; a failed save and a screen
// left while a stored transaction's list is shown leaving the files as they
// were; two stations drawing numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "memberbytes.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "formtextout.h"
#include "gridshown.h"
#include "inventory/assembly_screen.h"
#include "journalcompany.h"
#include "records/acctnumber.h"
#include "layoutcheck.h"
#include "nexdb/nexdb.h"
#include "posting/assembly/assembly_lines.h"
#include "posting/assembly/assembly_post.h"
#include "inventory/assembly_fly_screen.h"
#include "records/interfacepref_record.h"
#include "records/journal_record.h"
#include "core/auditlog.h"
#include "docs/doc_keys.h"
#include "docs/doc_session.h"
#include "records/assembly_record.h"
#include "records/audit_record.h"
#include "records/bom_record.h"
#include "records/doc_record.h"
#include "records/physcount_record.h"
#include "records/product_record.h"
#include "maint/product/product_screen.h"
#include "maint/service/service_screen.h"
#include "mastertyped.h"
#include "screens.h"

namespace assemblyscreentest {

using journaltest::Trim;

class AssemblyScreenTest : public journaltest::JournalCompany {
 protected:
  void SetUp() override {
    JournalSetUp({.accounts = {{"1400", "1900", '2', kAcctTypeAsset, 'D'},
                               {"6100", "6900", '2', kAcctTypeExpense, 'D'},
                               {"5000", "6900", '2', kAcctTypeExpense, 'D'},
                               {"4000", "", '1', kAcctTypeRevenue, 'D'},
                               {"4100", "", '1', kAcctTypeRevenue, 'D'}},
                  .counter = 0,
                  .interfaceAccounts = false,
                  .postAtOnce = false});
    if (HasFatalFailure()) return;
    // The product screen asks for the sales, returns and cost accounts; a
    // beginning balance books to inventory.
    TypedInterface({{kIfaceInventory, "1400"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                    {kIfaceSalesReturns, "4100"}});
    Product("A", 0, 0, 1, true);
    Product("C", 10, 4, 1, false);
    Product("K", 10, 0, 2, true);
    mastertyped::Service("S", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "5"}});
    mastertyped::Bill("A", {{"C", "3"}, {"S", "1"}});
    mastertyped::Bill("K", {{"C", "1"}});
    for (const char* code : {"A", "K"}) ASSERT_EQ(Stored(code).assemblyFlag, 'Y') << code;
  }

  static TagProduct Stored(const char* code) {
    char key[kItemCodeSize] = {};
    ItemCodeForm(key, code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }
  // A product typed on its screen ("Item <code>", units per buying measure,
  // an average cost of 2.00 while it has no stock), its stock a beginning
  // balance at 2.00 a measure (F7). An assembly is one its bill makes so.
  void Product(const char* code, double onHand, double committed, int16_t fraction, bool assembly) {
    std::vector<mastertyped::Typed> fields = {{kProdFieldDescription, std::string("Item ") + code}};
    if (fraction != 1) fields.push_back({kProdFieldBuyFraction, std::to_string(fraction)});
    if (!onHand) fields.push_back({kProdFieldAverageCost, "2"});
    mastertyped::Product(code, fields);
    if (onHand) mastertyped::Stock(code, std::to_string(static_cast<int>(onHand) / fraction).c_str(), "2");
    if (committed) {
      // What other stations' invoices hold: an unposted invoice would keep
      // this screen shut, so the product is changed on file.
      char key[kItemCodeSize] = {};
      ItemCodeForm(key, code);
      FileHandle h = company::Opened(kProductFile);
      TagProduct p{};
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
      p.quantityCommitted = committed;
      ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
    }
    const TagProduct p = Stored(code);
    EXPECT_DOUBLE_EQ(p.quantityOnHand, onHand) << code;
    EXPECT_DOUBLE_EQ(p.averageCost, 2.00) << code;
    EXPECT_EQ(p.buyFraction, fraction) << code;
    (void)assembly;
  }
  // The audit trail's entries of assembly transactions; the chart typed for
  // the company left its own.
  static std::vector<AuditEntry> AssemblyAudit() {
    std::vector<AuditEntry> out;
    for (const AuditEntry& e : All<AuditEntry>(kAuditFile))
      if (e.entity == kEntityAssemblyTran) out.push_back(e);
    return out;
  }
  // A build of one A saved on this screen and deleted with F6 on its list.
  void Deleted() {
    ScreenRecorder keys(New("A", 1, "F10 Esc"));
    AssemblyTranEntry();
    const std::string number = Trim(Headers().back().TranNumber, kAssmTranNumberSize);
    ScreenRecorder again(Open(number.c_str(), "F6 Enter Esc"));
    AssemblyTranEntry();
    ASSERT_EQ(Headers().back().DeletedFlag, 'Y') << Failures() << keys.All() << again.All();
  }
  // A build of one A made and posted on the on-the-fly screen, as an invoice
  // line opens it, with the inventory and service accounts and journal AS
  // the posting takes.
  void Posted() {
    TypedInterface({{kAssmInventorySlot, "1400"}, {kAssmServiceSlot, "6100"}});
    TypedJournal(kAssmJournal, 0);
    FileHandle products = company::Opened(kProductFile), services = company::Opened(kServiceFile);
    TagProduct line{};
    ItemCodeForm(line.code, "A");
    char number[kAssmTranNumberSize] = {};
    ScreenRecorder keys("Enter \"POSTED\" Enter \"1\" Enter F10 Enter");
    AssemblyFlyTranEntry(&line, products.get(), services.get(), journaltest::kToday, number);
    ASSERT_EQ(Headers().back().PostedFlag, 'Y') << Failures() << keys.All();
  }
  double Committed(const char* code) {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (MemberBytes(p.code) == ItemCodeBytes(code)) return p.quantityCommitted;
    return -1;
  }
  std::vector<TagAssmHeader> Headers() { return All<TagAssmHeader>(kAssemblyHeaderFile); }
  std::vector<TagAssmDetail> Lines() { return All<TagAssmDetail>(kAssemblyLineFile); }

  // Field 1 left empty (the next number), a reference, today, the
  // direction, the assembly and the quantity; then the keys in the list.
  static std::string New(const char* assembly, int quantity, const std::string& list, bool disassemble = false) {
    return std::string("Enter \"BUILD\" Enter Enter ") + (disassemble ? "Space " : "") + "Enter \"" + assembly +
           "\" Enter \"" + std::to_string(quantity) + "\" Enter " + list;
  }
  // A stored transaction opened and its list built again.
  static std::string Open(const char* number, const std::string& list) {
    return std::string("\"") + number + "\" Enter Enter Enter Enter " + list;
  }
};

TEST_F(AssemblyScreenTest, SavedOpenedUnchangedAndDeleted) {
  {
    ScreenRecorder keys(New("A", 3, "F10 Esc"));
    EXPECT_EQ(AssemblyTranEntry(), 0);
    const auto headers = Headers();
    ASSERT_EQ(headers.size(), 1u) << Failures() << keys.All();
    const TagAssmHeader& h = headers[0];
    EXPECT_EQ(Trim(h.TranNumber, sizeof h.TranNumber), "1");
    EXPECT_EQ(MemberBytes(h.AssemblyCode), ItemCodeBytes("A"));
    EXPECT_STREQ(h.Reference, "BUILD");
    EXPECT_EQ(h.TranDate, journaltest::kToday);
    EXPECT_NE(h.PeriodDate, 0);
    EXPECT_DOUBLE_EQ(h.Amount, 27.00);
    EXPECT_DOUBLE_EQ(h.Quantity, 3);
    EXPECT_EQ(h.PostedFlag, 'N');
    EXPECT_EQ(h.DeletedFlag, 'N');
    EXPECT_EQ(h.Direction, 'A');
    const auto audit = AssemblyAudit();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].entity, kEntityAssemblyTran);
    EXPECT_EQ(audit[0].changeType, 2);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Sequence, 0);
    EXPECT_EQ(MemberBytes(lines[0].ComponentCode), ItemCodeBytes("C"));
    EXPECT_DOUBLE_EQ(lines[0].Available, 6);
    EXPECT_DOUBLE_EQ(lines[0].ShortQty, 3);
    EXPECT_DOUBLE_EQ(lines[0].AmountShifted, 12.00);
    EXPECT_EQ(lines[1].Sequence, 1);
    EXPECT_EQ(MemberBytes(lines[1].ComponentCode), ItemCodeBytes("S"));
    EXPECT_DOUBLE_EQ(lines[1].AmountShifted, 15.00);
    EXPECT_DOUBLE_EQ(Committed("C"), 10);
    // The list showed the figures.
    EXPECT_TRUE(keys.Saw("6.0000")) << keys.All();
  }
  {
    // Opened again, its list shows what it holds as available; saved unchanged.
    FormProbe keys(Open("1", "F10 Esc"));
    double whileShown = -1;
    keys.probe = [&](int, TagForm* form) {
      if (form->mode == 2 && whileShown < 0) whileShown = Committed("C");
    };
    EXPECT_EQ(AssemblyTranEntry(), 0);
    EXPECT_DOUBLE_EQ(whileShown, 10);
    EXPECT_DOUBLE_EQ(Committed("C"), 10) << Failures() << keys.All();
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_DOUBLE_EQ(Lines()[0].Available, 6);
    EXPECT_DOUBLE_EQ(Headers()[0].Amount, 27.00);
    EXPECT_EQ(AssemblyAudit().size(), 2u);
  }
  {
    ScreenRecorder keys(Open("1", "F6 Enter Esc"));
    EXPECT_EQ(AssemblyTranEntry(), 0);
    EXPECT_TRUE(keys.SawMessage(kMsgAssmDelete)) << keys.All();
    const auto headers = Headers();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_STREQ(headers[0].Reference, "DELETED") << Failures();
    EXPECT_EQ(headers[0].DeletedFlag, 'Y');
    EXPECT_EQ(headers[0].PostedFlag, 'N');
    EXPECT_DOUBLE_EQ(headers[0].Quantity, 0);
    EXPECT_DOUBLE_EQ(headers[0].Amount, 0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_DOUBLE_EQ(Committed("C"), 4);
    const auto audit = AssemblyAudit();
    ASSERT_EQ(audit.size(), 3u);
    EXPECT_EQ(audit[2].changeType, 4);
  }
  {
    // Deleted now: it cannot be opened.
    ScreenRecorder keys("\"1\" Enter Esc");
    AssemblyTranEntry();
    EXPECT_TRUE(keys.SawMessage(kMsgAssmDeleted)) << keys.All();
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A saved transaction opened again shows all its components at once, not only
// the row the cursor lands on.
TEST_F(AssemblyScreenTest, OpenedAgainItsListShowsEveryComponent) {
  { ScreenRecorder keys(New("A", 3, "F10 Esc")); AssemblyTranEntry(); }
  FormProbe keys(Open("1", "Esc F10 Esc"));
  int inList = -1;
  keys.probe = [&](int at, TagForm* form) {
    if (form->mode == 2 && inList < 0) inList = at;
  };
  AssemblyTranEntry();
  ASSERT_GE(inList, 0) << keys.All();
  ASSERT_LT(size_t(inList), keys.Seen().size());
  const std::string& list = keys.Seen()[inList];
  const gridshown::Grid grid = gridshown::Read(list, {"Component", "Available", "Needed"}, "F10 Save");
  const struct {
    const char* code;
    const char* needed;
  } want[] = {{"C", "9.0000"}, {"S", "3.0000"}, {"", ""}};
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grid.Under(i, "Component"), want[i].code) << list;
    EXPECT_EQ(grid.Under(i, "Needed"), want[i].needed) << list;
  }
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AssemblyScreenTest, HeaderAndListStandInTheWindow) {
  FormProbe keys(New("A", 3, "F10 Esc"));
  std::vector<std::string> offences;
  bool checked = false;
  keys.probe = [&](int, TagForm* form) {
    if (form->mode != 2 || checked) return;
    checked = true;
    offences = FormOffences(form);
  };
  AssemblyTranEntry();
  EXPECT_TRUE(checked) << keys.All();
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST_F(AssemblyScreenTest, QuantityChangedOnReopenMovesOnlyTheDifference) {
  { ScreenRecorder keys(New("A", 3, "F10 Esc")); AssemblyTranEntry(); }
  ASSERT_DOUBLE_EQ(Committed("C"), 10);
  Product("C2", 0, 0, 1, false);  // unrelated
  // 1 assembly now: 3 of C used, reserved 3 in place of 6.
  ScreenRecorder keys("\"1\" Enter Enter Enter \"1\" Enter F10 Esc");
  AssemblyTranEntry();
  EXPECT_DOUBLE_EQ(Committed("C"), 7) << Failures() << keys.All();
  EXPECT_DOUBLE_EQ(Headers()[0].Quantity, 1);
  EXPECT_DOUBLE_EQ(Headers()[0].Amount, 6.00 + 5.00);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AssemblyScreenTest, DisassemblyHoldsTheAssemblyAndChecksWhatIsAvailable) {
  // K: 10 single units on hand, 2 a measure: 5 can be taken apart, not 6.
  ScreenRecorder keys(New("K", 6, "Enter \"5\" Enter F10 Esc", true));
  AssemblyTranEntry();
  EXPECT_TRUE(keys.SawMessage(kMsgAssmTooMany)) << keys.All();
  const auto headers = Headers();
  ASSERT_EQ(headers.size(), 1u) << Failures() << keys.All();
  EXPECT_EQ(headers[0].Direction, 'D');
  EXPECT_DOUBLE_EQ(headers[0].Quantity, 5);
  EXPECT_EQ(headers[0].BuyFraction, 2);
  EXPECT_DOUBLE_EQ(Committed("K"), 10);
  EXPECT_DOUBLE_EQ(Committed("C"), 4) << "components of a breakdown hold nothing";
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_DOUBLE_EQ(Lines()[0].NewOnHand, 6 + 5);
  // Deleted: the assembly is free again.
  ScreenRecorder again(Open("1", "F6 Enter Esc"));
  AssemblyTranEntry();
  EXPECT_DOUBLE_EQ(Committed("K"), 0) << Failures() << again.All();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AssemblyScreenTest, FieldRefusals) {
  Deleted();  // number 1
  Posted();   // number 2
  const double committed = Committed("C");
  const struct {
    std::string keys;
    int message;
    bool shown;
  } cases[] = {
      {New("A", 0, "Esc"), kMsgAssmQuantityZero, true},
      {"Enter \"R\" Enter Enter Enter \"A\" Enter \"0\" Up Esc Esc", kMsgAssmQuantityZero, false},
      {"\"99\" Enter Esc", kMsgAssmNumberUnknown, true},
      {"\"1\" Enter Esc", kMsgAssmDeleted, true},
      {"\"2\" Enter Esc", kMsgAssmPosted, true},
      {"Enter \"R\" Enter Enter Enter \"NONE\" Enter Esc Esc", kMsgAssmProductMissing, true},
      {"Enter \"R\" Enter Enter Enter \"C\" Enter Esc Esc", kMsgAssmNotAssembly, true},
      {"Enter \"R\" Enter Enter Enter Enter Esc Esc", kMsgAssmProductBlank, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenRecorder keys(c.keys);
    EXPECT_EQ(AssemblyTranEntry(), 0);
    EXPECT_EQ(keys.SawMessage(c.message), c.shown) << keys.All();
  }
  EXPECT_EQ(Headers().size(), 2u) << "nothing saved";
  EXPECT_DOUBLE_EQ(Committed("C"), committed);
}

TEST_F(AssemblyScreenTest, AnAssemblyWithoutABillOrOfAnotherStockType) {
  // Raw on purpose: an assembly left without a bill and a non-inventory
  // assembly, as older files hold them; the bill screen makes neither.
  TagProduct nb{};
  ItemCodeForm(nb.code, "NB");
  nb.productType = kProdTypeNormal;
  nb.assemblyFlag = 'Y';
  nb.buyFraction = 1;
  nb.activeFlag = kItemActive;
  Insert(kProductFile, nb);
  TagProduct p{};
  ItemCodeForm(p.code, "NI");
  p.productType = kProdTypeNonInventory;
  p.assemblyFlag = 'Y';
  p.activeFlag = kItemActive;
  Insert(kProductFile, p);
  {
    ScreenRecorder keys(New("NB", 1, "Esc Esc"));
    AssemblyTranEntry();
    EXPECT_TRUE(keys.SawMessage(kMsgAssmNoBill)) << keys.All();
  }
  {
    ScreenRecorder keys("Enter \"R\" Enter Enter Enter \"NI\" Enter Esc Esc");
    AssemblyTranEntry();
    EXPECT_TRUE(keys.SawMessage(kMsgAssmStockType)) << keys.All();
  }
  // Neither built: the number proposed is still the next one.
  char next[kAssmTranNumberSize];
  ASSERT_TRUE(AssmTranNumberNext(0, false, next));
  EXPECT_EQ(Trim(next, sizeof next), "1");
}

TEST_F(AssemblyScreenTest, EscInTheListStaysUntilSavedOrDeleted) {
  ScreenRecorder keys(New("A", 1, "Esc Enter F10 Esc"));
  AssemblyTranEntry();
  EXPECT_TRUE(keys.SawMessage(kMsgAssmListEsc)) << keys.All();
  EXPECT_EQ(Headers().size(), 1u);
}

TEST_F(AssemblyScreenTest, ShiftF7SavesAndPrintsTheBillOfMaterials) {
  formtextout::BomFormOnFile(dir_, "BUILD {ASSM_CODE}\n{COMP_CODE} {NEEDED....}\n");
  formtextout::TextOutput text(dir_ + "/bom.txt");
  ScreenRecorder keys(New("A", 3, "Shift+F7 Enter Esc"));
  AssemblyTranEntry();
  ASSERT_EQ(Headers().size(), 1u);
  EXPECT_DOUBLE_EQ(Committed("C"), 10);
  const std::string printed = formtextout::ReadAll(dir_ + "/bom.txt");
  EXPECT_NE(printed.find("BUILD A"), std::string::npos) << printed << keys.All();
  EXPECT_NE(printed.find("C           9.0000"), std::string::npos) << printed;
  EXPECT_NE(printed.find("S           3.0000"), std::string::npos) << printed;
}

TEST_F(AssemblyScreenTest, PickListsOpenATransactionAndTakeAnAssembly) {
  { ScreenRecorder keys(New("A", 3, "F10 Esc")); AssemblyTranEntry(); }
  Deleted();
  {
    // F5 on field 1: the first transaction is chosen and shown.
    ScreenRecorder keys("F5 Enter Esc Esc");
    AssemblyTranEntry();
    EXPECT_TRUE(keys.Saw("BUILD")) << keys.All();
  }
  {
    // F5 on field 5 with nothing typed: the assembly chosen from the
    // products (the third, K), a component refused on the way.
    ScreenRecorder keys("Enter \"R\" Enter Enter Enter F5 Down Enter Enter F5 Down Down Enter \"1\" Enter F10 Esc");
    AssemblyTranEntry();
    const auto headers = Headers();
    ASSERT_EQ(headers.size(), 3u) << keys.All();
    EXPECT_STREQ(headers[2].Reference, "R") << "the next number, after the deleted one";
    EXPECT_EQ(MemberBytes(headers[2].AssemblyCode), ItemCodeBytes("K"));
    EXPECT_TRUE(keys.SawMessage(kMsgAssmNotAssembly)) << "C is no assembly";
  }
}

TEST_F(AssemblyScreenTest, OverrideYesIsStoredOnTheShortLine) {
  // Column 6 of the first row (C, short 3) to Yes, then the last row.
  ScreenRecorder keys(New("A", 3, "Space Down F10 Esc"));
  AssemblyTranEntry();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u) << Failures() << keys.All();
  EXPECT_EQ(lines[0].ShortOverride, 'Y');
  EXPECT_EQ(lines[1].ShortOverride, 'N');
}

TEST_F(AssemblyScreenTest, StartRefusedDuringACountOrWithUnpostedDocuments) {
  {
    // Raw: a count is started by the physical count program, not this one.
    TagPhysCount count{};
    ItemCodeForm(count.ProductCode, "C");
    Insert(kPhysicalCountFile, count);
    ScreenRecorder keys(New("A", 1, "F10 Esc"));
    EXPECT_EQ(AssemblyTranEntry(), 0);
    EXPECT_TRUE(keys.SawMessage(kMsgAssmPhysCount)) << keys.All();
    EXPECT_TRUE(Headers().empty());
  }
  {
    // A count file that cannot be read (another station holds it) refuses too.
    TagPhysCount key{};
    ItemCodeForm(key.ProductCode, "C");
    FileHandle counts = company::Opened(kPhysicalCountFile);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, counts.get(), key.ProductCode, &key, sizeof key), 0);
    ASSERT_EQ(NxWrite(nx::kOpDelete, counts.get(), nullptr, &key, sizeof key), 0);
    counts.Close();
    ASSERT_EQ(NxFaultSet("ZORPHYS.DB", nx::kFaultRead, 1, nx::kRecordLocked), 0);
    ScreenRecorder keys(New("A", 1, "F10 Esc"));
    EXPECT_EQ(AssemblyTranEntry(), 0);
    NxFaultClear();
    EXPECT_TRUE(ReportedOn(nx::kRecordLocked, "ZORPHYS")) << keys.All();
    EXPECT_TRUE(Headers().empty());
  }
  // An invoice and a receiving typed on their windows and left unposted
  // keep the screen shut; each deleted on its window with F6, the next
  // opens it.
  TypedAccounts({{"1200", "1900", '2', kAcctTypeAsset, 'D'}, {"2000", "2900", '2', kAcctTypeLiability, 'D'}});
  TypedInterface({{kIfaceCash, "1000"}, {kIfaceReceivables, "1200"}, {kIfacePayables, "2000"}});
  mastertyped::Terms("N30", "Net 30", 30);
  mastertyped::Tax("ST", "2100", "5");
  mastertyped::Customer("C1", {{kCVFieldName, "Customer C1"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "ST"},
                               {kCFieldTerms, "N30"}});
  mastertyped::Vendor("V1", {{kCVFieldName, "Vendor V1"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "ST"},
                             {kVFieldTerms, "N30"}});
  for (int kind : {kDocInvoice, kDocReceiving}) {
    SCOPED_TRACE(kind);
    const char* party = kind == kDocInvoice ? "C1" : "V1";
    std::string number;
    {
      dockeys::DocKeys keys(std::string("Enter \"031524\" Enter \"") + party + "\" Enter F10 " +
                            dockeys::Row("C", 1, 2) + " F10 F10 Esc Esc");
      keys.probe = [&](int, TagForm* form) {
        if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0])
          number = Trim(w->session.header.docNumber, sizeof w->session.header.docNumber);
      };
      EXPECT_EQ(DocEntrySession(kind, {}), 1);
      ASSERT_FALSE(number.empty()) << keys.All();
      ASSERT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
    }
    {
      ScreenRecorder keys(New("A", 1, "F10 Esc"));
      EXPECT_EQ(AssemblyTranEntry(), 0);
      EXPECT_TRUE(keys.SawMessage(kMsgAssmDocumentsPending)) << keys.All();
      EXPECT_TRUE(Headers().empty());
    }
    dockeys::DocKeys keys("F6 Enter Esc Esc Esc");
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(("tranno='" + number.substr(number.find_first_not_of(' ')) + "'").c_str())), 1);
  }
  // Deleted documents let it open.
  ScreenRecorder keys(New("A", 1, "F10 Esc"));
  AssemblyTranEntry();
  EXPECT_EQ(Headers().size(), 1u) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(AssemblyScreenTest, AFailedHeaderWriteLeavesEverythingAsBefore) {
  { ScreenRecorder keys(New("A", 3, "F10 Esc")); AssemblyTranEntry(); }
  const TagAssmHeader before = Headers().at(0);
  const auto linesBefore = Lines();
  ASSERT_DOUBLE_EQ(Committed("C"), 10);
  // A new one fails at its header: no lines, nothing reserved, still in the list.
  {
    FormProbe keys(New("A", 2, "F10 Esc"));
    bool armed = false;
    int inList = 0;
    keys.probe = [&](int, TagForm* form) {
      if (form->mode != 2) return;
      ++inList;
      if (!armed) armed = NxFaultSet("ZORASTH.DB", nx::kFaultWrite, 1, nx::kIoError) == 0;
    };
    AssemblyTranEntry();
    NxFaultClear();
    EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORASTH")) << keys.All();
    EXPECT_GE(inList, 2) << "the list stays after the failure";
  }
  EXPECT_EQ(Headers().size(), 1u);
  EXPECT_EQ(Lines().size(), linesBefore.size());
  EXPECT_DOUBLE_EQ(Committed("C"), 10);
  // The stored one changed to 1 assembly fails the same way: as it was.
  {
    FormProbe keys("\"1\" Enter Enter Enter \"1\" Enter F10 Esc");
    bool armed = false;
    keys.probe = [&](int, TagForm* form) {
      if (form->mode == 2 && !armed) armed = NxFaultSet("ZORASTH.DB", nx::kFaultWrite, 1, nx::kIoError) == 0;
    };
    AssemblyTranEntry();
    NxFaultClear();
  }
  const TagAssmHeader after = Headers().at(0);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  ASSERT_EQ(Lines().size(), linesBefore.size());
  for (size_t i = 0; i < linesBefore.size(); ++i)
    EXPECT_EQ(std::memcmp(&Lines()[i], &linesBefore[i], sizeof linesBefore[i]), 0) << i;
  EXPECT_DOUBLE_EQ(Committed("C"), 10);
}

TEST_F(AssemblyScreenTest, LeftWhileAStoredListIsShownKeepsWhatItHolds) {
  { ScreenRecorder keys(New("A", 3, "F10 Esc")); AssemblyTranEntry(); }
  // The keys run dry in the list: the screen ends as a closed terminal would.
  ScreenRecorder keys(Open("1", ""));
  AssemblyTranEntry();
  EXPECT_DOUBLE_EQ(Committed("C"), 10);
  EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(AssemblyScreenTest, TwoStationsShareAProposalAndEachBuildTakesItsOwnNumber) {
  FormProbe keys(New("A", 1, "F10 Esc"));
  std::string proposedHere, proposedThere, takenThere;
  keys.probe = [&](int, TagForm* form) {
    if (PkFieldCurrent(form) != 2 || !proposedThere.empty()) return;
    // This station shows its proposal; the other leaves field 1 empty too,
    // then builds its list and saves, through the routines its screen calls.
    proposedHere = PkFieldText(form->fields, 1);
    char number[kAssmTranNumberSize];
    ASSERT_TRUE(AssmTranNumberNext(0, false, number));
    proposedThere = Trim(number, sizeof number);
    ASSERT_TRUE(AssmTranNumberNext(0, true, number));
    takenThere = Trim(number, sizeof number);
    company::OpenedFiles other({kAssemblyFile, kAssemblyHeaderFile, kAssemblyLineFile, kProductFile, kServiceFile});
    const AssmTranFiles files{other[0], other[1], other[2], other[3], other[4], 0};
    std::vector<AssmTranRow> rows;
    char assembly[15] = {};
    ItemCodeForm(assembly, "A");
    ASSERT_EQ(AssmRowsBuild(files, assembly, 1, kAssmDirectionAssemble, nullptr, &rows), 0);
    TagAssmHeader h{};
    std::memcpy(h.TranNumber, number, sizeof h.TranNumber);
    ItemCodeForm(h.AssemblyCode, "A");
    std::strcpy(h.Reference, "OTHER");
    h.TranDate = journaltest::kToday;
    h.Direction = kAssmDirectionAssemble;
    h.Quantity = 1;
    h.BuyFraction = 1;
    AuditLog audit;
    ASSERT_EQ(AssmTranSave(files, &audit, &h, rows, nullptr), 0);
  };
  AssemblyTranEntry();
  EXPECT_EQ(proposedHere, "1");
  EXPECT_EQ(proposedThere, "1");
  EXPECT_EQ(takenThere, "1");
  const auto headers = Headers();
  ASSERT_EQ(headers.size(), 2u) << Failures() << keys.All();
  EXPECT_STREQ(headers[0].Reference, "OTHER");
  EXPECT_STREQ(headers[1].Reference, "BUILD");
  EXPECT_EQ(Trim(headers[1].TranNumber, sizeof headers[1].TranNumber), "2");
}

}  // namespace assemblyscreentest
