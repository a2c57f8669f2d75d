// Kit component lines after a kit's billing line: from the bill of
// materials or an assembly transaction, the following lines moved up first,
// all or nothing; and their removal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/codekeys.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "docs/doc_kitlines.h"
#include "docs/doc_lineinsert.h"
#include "docs/doc_session_fixture.h"
#include "mastertyped.h"
#include "posting/assembly/assembly_lines.h"
#include "core/auditlog.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/product_record.h"
#include "screens.h"

namespace dockitlinestest {

std::string Cut(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// A company whose kits, components and service are typed on their screens,
// and invoices for C1 typed on their window before any kit had a bill: the
// kit routines then meet the lines as the lines page numbered them, gaps
// left by rows put in between others and rows taken out.
class KitLines : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kAssemblyLineFile});
    for (const char* kit : {"KIT", "KIT2"}) Product(kit, "Tool kit", "1");
    Product("HAMMER", "Claw hammer, steel handle", "1");
    Product("NAILS", "Nails", "12");
    // Stock on hand, so the invoices ship what they order.
    for (const char* code : {"KIT", "KIT2", "HAMMER"}) mastertyped::Stock(code, "100", "1");
    ASSERT_EQ(mastertyped::Service("SETUP", {{kServFieldDescription, "Setup"}}).unitsCount, 1);
  }
  void TearDown() override {
    NxFaultClear();
    DocSessionFixture::TearDown();
  }
  static void Product(const char* code, const char* description, const char* sellFraction) {
    const TagProduct p = mastertyped::Product(
        code, {{kProdFieldDescription, description}, {kProdFieldSellFraction, sellFraction}});
    ASSERT_EQ(p.sellFraction, std::stoi(sellFraction)) << code;
  }
  // The kit's bill typed on its product screen.
  static void Bill(const char* kit, std::vector<mastertyped::Component> components) {
    mastertyped::Bill(kit, components);
  }
  // An invoice of the rows typed on its window, then the keys typed on its
  // lines page once more (rows put in with Shift+F7, taken out with
  // Shift+F6); it becomes the document the kit routines work on.
  TagBiPoHeader Invoice(const std::string& rows, const std::string& changes = "") {
    header_ = Typed(kDocInvoice, "C1", rows);
    if (!changes.empty()) Changed(kDocInvoice, header_, changes);
    return header_;
  }
  // A row of an item ordered, shipped from stock; a text row ("D" or "H").
  static std::string Item(const char* item, double shipped = 1) { return Row(item, shipped); }
  static std::string Note(const char* code, const char* text) {
    return std::string("\"") + code + "\" Enter \"" + text + "\" End ";
  }
  std::vector<TagBiPoDetail> Lines() { return Lines(header_); }
  static std::vector<TagBiPoDetail> Lines(const TagBiPoHeader& h) {
    std::vector<TagBiPoDetail> out;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocInvoiceLineFile))
      if (std::memcmp(l.DocNumber, h.docNumber, sizeof l.DocNumber) == 0) out.push_back(l);
    return out;
  }
  const TagBiPoDetail& At(int16_t no) {
    lines_ = Lines();
    for (const TagBiPoDetail& l : lines_)
      if (l.LineNo == no) return l;
    ADD_FAILURE() << "no line " << no;
    return lines_.at(0);
  }
  // The document's lines as number and description ("" for ordinary ones).
  std::vector<std::pair<int, std::string>> Numbers() {
    std::vector<std::pair<int, std::string>> out;
    for (const TagBiPoDetail& l : Lines())
      out.push_back({l.LineNo, l.LineKind == kLineDescription ? Cut(l.Description, 41).substr(0, 6) : ""});
    return out;
  }
  int Insert_(const TagBiPoDetail& kit, int32_t* count, int kind = kDocInvoice) {
    FileHandle products = company::Opened(kProductFile);
    FileHandle services = company::Opened(kServiceFile);
    FileHandle detail = company::Opened(kind == kDocPurchaseOrder ? kDocOrderLineFile : kDocInvoiceLineFile);
    return DocInsertKitLines(kind, products.get(), services.get(), detail.get(), count, &kit, &header_);
  }
  TagBiPoHeader header_{};
  std::vector<TagBiPoDetail> lines_;
};

TEST_F(KitLines, ComponentsFollowTheKitAndTheLinesAfterItMoveUpInOrder) {
  // Rows put in before the line after the kit take half the gap (8, 7, 6);
  // those after them taken out leave the kit's neighbours one apart.
  const std::string closeUp = "Home Down Shift+F7 " + Item("HAMMER") + "Home Down Shift+F7 " + Item("HAMMER") +
                              "Home Down Shift+F7 " + Item("HAMMER") + "Home Down Down Down Shift+F6 Shift+F6";
  using Rows = std::vector<std::pair<int, std::string>>;
  const struct {
    const char* name;
    const char* kit;
    std::string rows;
    std::string changes;
    Rows expected;
  } cases[] = {
      {"last line", "KIT", "", "", {{5, ""}, {10, "Claw h"}, {15, "Nails "}, {20, "Setup "}}},
      {"5 apart", "KIT", Item("HAMMER") + Item("HAMMER"), "",
       {{5, ""}, {10, "Claw h"}, {15, "Nails "}, {20, "Setup "}, {25, ""}, {30, ""}}},
      {"close after an insertion", "KIT2", Item("HAMMER"), closeUp,
       {{5, ""}, {10, "Claw h"}, {15, "Nails "}, {20, ""}, {21, ""}}},
      {"room enough", "KIT2", Item("HAMMER") + Item("HAMMER") + Item("HAMMER"),
       "Home Down Shift+F6 Shift+F6", {{5, ""}, {10, "Claw h"}, {15, "Nails "}, {20, ""}}},
  };
  // Each invoice typed before the kits had bills, another one after the last:
  // every invoice has a neighbour whose lines must not move.
  std::vector<TagBiPoHeader> invoices;
  for (const auto& c : cases) invoices.push_back(Invoice(Item(c.kit, 2) + c.rows, c.changes));
  invoices.push_back(Invoice(Item("HAMMER")));
  Bill("KIT", {{"HAMMER", "1"}, {"NAILS", "2"}, {"SETUP", "1"}});
  Bill("KIT2", {{"HAMMER", "1"}, {"NAILS", "2"}});
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    header_ = invoices[i];
    const size_t typed = Lines().size();
    const TagBiPoDetail kit = Lines().at(0);
    ASSERT_EQ(FieldTrimmedOf(kit.ItemCode, kItemCodeSize), c.kit);
    int32_t count = -1;
    ASSERT_EQ(Insert_(kit, &count), 0);
    EXPECT_EQ(count, static_cast<int32_t>(c.expected.size() - typed));
    EXPECT_EQ(Numbers(), c.expected);
    EXPECT_EQ(Lines(invoices[i + 1]).at(0).LineNo, 5);
  }
  const TagBiPoDetail component = Lines()[1];
  char described[kItemCodeSize] = {};
  ItemCodeForm(described, "D");
  EXPECT_EQ(Cut(component.ItemCode, 15), Cut(described, 15));
  EXPECT_EQ(FieldTextOf(component.CustVendCode, sizeof component.CustVendCode), "C1");
  EXPECT_DOUBLE_EQ(component.QtyShipped, 0);
  // The quantity is the bill's times the kit's shipped, in the fraction form.
  EXPECT_EQ(Cut(Lines()[2].Description, 41), DocKitComponentText("Nails", 4, 12));  // 2 x 2, of 12 a measure
}

TEST(KitText, DescriptionCutAfter23QtyAt25AndTheQuantityEndingAt40) {
  const std::string t = DocKitComponentText("Claw hammer, steel handle", 3, 1);
  ASSERT_EQ(t.size(), 40u);
  EXPECT_EQ(t.substr(0, 23), "Claw hammer, steel hand");
  EXPECT_EQ(t.substr(24, 3), "Qty");
  EXPECT_EQ(t.substr(28), "      3.0000");
  EXPECT_EQ(DocKitComponentText("", 14, 12).substr(0, 28), std::string(24, ' ') + "Qty ");
  EXPECT_EQ(DocKitComponentText("", 14, 12).back(), '2');  // 1 dozen and 2
}

TEST_F(KitLines, EmptyBillAndKindsWithoutKits) {
  Invoice(Item("KIT") + Item("HAMMER"));
  const TagBiPoDetail kit = Lines().at(0);
  int32_t count = -1;
  EXPECT_EQ(Insert_(kit, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Lines().size(), 2u);
  Bill("KIT", {{"HAMMER", "1"}});
  EXPECT_EQ(Insert_(kit, &count, kDocPurchaseOrder), 1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(All<TagBiPoDetail>(kDocOrderLineFile).empty());
  FileHandle detail = company::Opened(kDocOrderLineFile);
  EXPECT_EQ(DocDeleteKitLines(kDocPurchaseOrder, detail.get(), &kit), 0);
}

TEST_F(KitLines, PastTheHighestLineNumberIsRefusedAndNothingWritten) {
  // The kit with a line after it, and the last line as a kit of its own.
  Invoice(Item("KIT") + Item("KIT"));
  {
    // Renumbered as an older file's lines are: no typing reaches the highest numbers.
    FileHandle f = company::Opened(kDocInvoiceLineFile);
    for (const auto& [from, to] : {std::pair<int16_t, int16_t>{10, 32765}, {5, 32760}}) {
      BiPoLineKey k = DocLineKeyBuild(kDocInvoice, DocHeaderKeyOf(header_), from);
      TagBiPoDetail l{};
      ASSERT_EQ(NxRead(nx::kOpGetEqual, f.get(), &k, &l, sizeof l), 0);
      l.LineNo = to;
      ASSERT_EQ(NxWrite(nx::kOpUpdate, f.get(), nullptr, &l, sizeof l), 0);
    }
  }
  Bill("KIT", {{"HAMMER", "1"}, {"NAILS", "1"}});
  const std::vector<TagBiPoDetail> kits = Lines();
  ASSERT_EQ(kits.size(), 2u);
  for (const TagBiPoDetail& kit : kits) {
    SCOPED_TRACE(kit.LineNo);
    const auto before = Numbers();
    int32_t count = -1;
    ScreenRecorder screen({kPkKeyEsc});
    EXPECT_EQ(Insert_(kit, &count), kMsgLineNumbersUsedUp);
    EXPECT_TRUE(screen.SawMessage(kMsgLineNumbersUsedUp)) << screen.All();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Numbers(), before);
  }
  EXPECT_EQ(DocLinesShift(32757, 2, {}), 0);  // 32767 itself is still a number
  EXPECT_EQ(DocLinesShift(32752, 2, {32765}), 2);
}

TEST_F(KitLines, AFailingThirdComponentLeavesNoComponentAndNoMovedLine) {
  Invoice(Item("KIT") + Item("HAMMER") + Item("HAMMER"));
  Bill("KIT", {{"HAMMER", "1"}, {"NAILS", "1"}, {"SETUP", "1"}});
  const TagBiPoDetail kit = Lines().at(0);
  const auto before = Numbers();
  // Two moves, then the components: the fifth write is the third component.
  ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultWrite, 5, nx::kDiskFull), 0);
  int32_t count = -1;
  {
    ScreenRecorder screen({kPkKeyEsc, kPkKeyEsc});
    EXPECT_EQ(Insert_(kit, &count), nx::kDiskFull);
    EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORINDT") || screen.Saw("ZORINDT")) << screen.All();
  }
  NxFaultClear();
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Numbers(), before);
}

TEST_F(KitLines, AssemblyTransactionComponentsPerAssemblyTimesShipped) {
  Invoice(Item("KIT", 3) + Item("HAMMER"));
  // Four kits built, saved unposted as the assembly transactions command
  // saves them: 8 nails and 4 hammers needed.
  Bill("KIT", {{"NAILS", "2"}, {"HAMMER", "1"}});
  TagAssmHeader h{};
  {
    company::OpenedFiles f(
        {kAssemblyFile, kAssemblyHeaderFile, kAssemblyLineFile, kProductFile, kServiceFile, kFileGnrl});
    const AssmTranFiles files{f[0], f[1], f[2], f[3], f[4], f[5]};
    ItemCodeForm(h.AssemblyCode, "KIT");
    std::vector<AssmTranRow> rows;
    ASSERT_EQ(AssmRowsBuild(files, h.AssemblyCode, 4, kAssmDirectionAssemble, nullptr, &rows), 0);
    ASSERT_TRUE(AssmTranNumberNext(files.gnrl, true, h.TranNumber));
    h.TranDate = 20240310;
    h.Direction = kAssmDirectionAssemble;
    h.Quantity = 4;
    h.BuyFraction = 1;
    AuditLog audit;
    ASSERT_EQ(AssmTranSave(files, &audit, &h, rows, nullptr), 0);
  }
  ASSERT_EQ(All<TagAssmDetail>(kAssemblyLineFile).size(), 2u);
  const TagBiPoDetail kit = Lines().at(0);
  FileHandle products = company::Opened(kProductFile);
  FileHandle services = company::Opened(kServiceFile);
  FileHandle detail = company::Opened(kDocInvoiceLineFile);
  int32_t count = -1;
  ASSERT_EQ(DocInsertAssmTranLines(kDocInvoice, products.get(), services.get(), detail.get(), &count,
                                   h.TranNumber, &kit, &header_),
            0);
  EXPECT_EQ(count, 2);
  const std::vector<TagBiPoDetail> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Cut(lines[1].Description, 41), DocKitComponentText("Nails", 6, 12));  // 2 x 3, of 12 a measure
  EXPECT_EQ(Cut(lines[2].Description, 41), DocKitComponentText("Claw hammer, steel handle", 3, 1));
  EXPECT_EQ(lines[3].LineNo, 20);

  int32_t none = -1;
  ScreenRecorder screen({kPkKeyEsc});
  EXPECT_EQ(DocInsertAssmTranLines(kDocInvoice, products.get(), services.get(), detail.get(), &none, "99", &kit,
                                   &header_),
            nx::kKeyNotFound);
  EXPECT_EQ(none, 0);
}

TEST_F(KitLines, RemovalStopsAtTheFirstOrdinaryLineAndPutsThePositionBack) {
  Invoice(Item("KIT") + Note("D", "Wrapped") + Note("H", "Inspect") + Item("HAMMER") + Note("D", "Boxed"));
  const TagBiPoDetail kit = Lines().at(0);
  ASSERT_EQ(Numbers(), (std::vector<std::pair<int, std::string>>{
                           {5, ""}, {10, "Wrappe"}, {15, ""}, {20, ""}, {25, "Boxed"}}));
  FileHandle detail = company::Opened(kDocInvoiceLineFile);
  // The file stands on line 10, one of those removed.
  BiPoLineKey key{};
  std::memcpy(&key, &kit, sizeof key);
  key.lineNo = 10;
  TagBiPoDetail current{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, detail.get(), &key, &current, sizeof current), 0);
  EXPECT_EQ(DocDeleteKitLines(kDocInvoice, detail.get(), &kit), 0);
  EXPECT_EQ(Numbers(), (std::vector<std::pair<int, std::string>>{{5, ""}, {20, ""}, {25, "Boxed"}}));

  // Standing on a kept line, the file is back on it afterwards.
  key.lineNo = 5;
  ASSERT_EQ(NxRead(nx::kOpGetEqual, detail.get(), &key, &current, sizeof current), 0);
  EXPECT_EQ(DocDeleteKitLines(kDocInvoice, detail.get(), &kit), 0);
  TagBiPoDetail next{};
  ASSERT_EQ(NxRead(nx::kOpGetNext, detail.get(), &key, &next, sizeof next), 0);
  EXPECT_EQ(next.LineNo, 20);
}

}  // namespace dockitlinestest
