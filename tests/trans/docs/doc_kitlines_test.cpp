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

std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// A company whose kits, components and service are typed
// on their screens, and invoice 1001 of C1's header. The invoice's lines are
// written as the lines page leaves them after rows were inserted between
// others: the numbers the kit routines meet, up to the highest.
class KitLines : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Create({kAssemblyLineFile});
    for (const char* kit : {"KIT", "KIT2"}) Product(kit, "Tool kit", "1");
    Product("HAMMER", "Claw hammer, steel handle", "1");
    Product("NAILS", "Nails", "12");
    ASSERT_EQ(mastertyped::Service("SETUP", {{kServFieldDescription, "Setup"}}).unitsCount, 1);
    DocHeaderInit(&header_, kDocInvoice, 0, false);
    DocNumberPut(header_.docNumber, "1001");
    CustVendCodeForm(header_.custVendCode, "C1");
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
  TagBiPoDetail Line(int16_t no, uint8_t kind = kLineProduct, const char* item = "OTHER", double shipped = 1) {
    TagBiPoDetail l{};
    l.DocType = header_.docType;
    std::memcpy(l.DocNumber, header_.docNumber, sizeof l.DocNumber);
    CustVendCodeForm(l.CustVendCode, "C1");
    l.LineNo = no;
    l.LineKind = kind;
    ItemCodeForm(l.ItemCode, item);
    l.QtyShipped = shipped;
    Insert(kDocInvoiceLineFile, l);
    return l;
  }
  // A line of another document right after this one's, which must not move.
  void Neighbour() {
    TagBiPoDetail l{};
    l.DocType = header_.docType;
    DocNumberPut(l.DocNumber, "1002");
    CustVendCodeForm(l.CustVendCode, "C1");
    l.LineNo = 5;
    Insert(kDocInvoiceLineFile, l);
  }
  std::vector<TagBiPoDetail> Lines(const char* number = "1001") {
    std::vector<TagBiPoDetail> out;
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocInvoiceLineFile))
      if (FieldTrimmedOf(l.DocNumber, sizeof l.DocNumber) == number) out.push_back(l);
    return out;
  }
  // The document's lines as number and description ("" for ordinary ones).
  std::vector<std::pair<int, std::string>> Numbers() {
    std::vector<std::pair<int, std::string>> out;
    for (const TagBiPoDetail& l : Lines())
      out.push_back({l.LineNo, l.LineKind == kLineDescription ? Text(l.Description, 41).substr(0, 6) : ""});
    return out;
  }
  int Insert_(const TagBiPoDetail& kit, int32_t* count, int kind = kDocInvoice) {
    FileHandle products = company::Opened(kProductFile);
    FileHandle services = company::Opened(kServiceFile);
    FileHandle detail = company::Opened(kind == kDocPurchaseOrder ? kDocOrderLineFile : kDocInvoiceLineFile);
    return DocInsertKitLines(kind, products.get(), services.get(), detail.get(), count, &kit, &header_);
  }
  TagBiPoHeader header_{};
};

TEST_F(KitLines, ComponentsFollowTheKitAndTheLinesAfterItMoveUpInOrder) {
  Bill("KIT", {{"HAMMER", "1"}, {"NAILS", "2"}, {"SETUP", "1"}});
  Bill("KIT2", {{"HAMMER", "1"}, {"NAILS", "2"}});
  using Rows = std::vector<std::pair<int, std::string>>;
  const struct {
    const char* name;
    const char* kit;
    std::vector<int16_t> after;
    Rows expected;
  } cases[] = {
      {"last line", "KIT", {}, {{25, ""}, {30, "Claw h"}, {35, "Nails "}, {40, "Setup "}}},
      {"5 apart", "KIT", {30, 35}, {{25, ""}, {30, "Claw h"}, {35, "Nails "}, {40, "Setup "}, {45, ""}, {50, ""}}},
      {"close after an insertion", "KIT2", {26, 27}, {{25, ""}, {30, "Claw h"}, {35, "Nails "}, {40, ""}, {41, ""}}},
      {"room enough", "KIT2", {60}, {{25, ""}, {30, "Claw h"}, {35, "Nails "}, {60, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const TagBiPoDetail& l : All<TagBiPoDetail>(kDocInvoiceLineFile)) {
      FileHandle h = company::Opened(kDocInvoiceLineFile);
      BiPoLineKey key{};
      std::memcpy(&key, &l, sizeof key);
      TagBiPoDetail r{};
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), &key, &r, sizeof r), 0);
      ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, &r, sizeof r), 0);
    }
    Neighbour();
    const TagBiPoDetail kit = Line(25, kLineProduct, c.kit, 2);
    for (int16_t n : c.after) Line(n);
    int32_t count = -1;
    ASSERT_EQ(Insert_(kit, &count), 0);
    EXPECT_EQ(count, static_cast<int32_t>(c.expected.size() - 1 - c.after.size()));
    EXPECT_EQ(Numbers(), c.expected);
    EXPECT_EQ(Lines("1002").at(0).LineNo, 5);
  }
  const TagBiPoDetail component = Lines()[1];
  EXPECT_EQ(Text(component.ItemCode, 15), "D             ");
  EXPECT_EQ(FieldTextOf(component.CustVendCode, sizeof component.CustVendCode), "C1");
  EXPECT_DOUBLE_EQ(component.QtyShipped, 0);
  // The quantity is the bill's times the kit's shipped, in the fraction form.
  EXPECT_EQ(Text(Lines()[2].Description, 41), "Nails" + std::string(18, ' ') + " Qty " + "        0.04");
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
  const TagBiPoDetail kit = Line(25, kLineProduct, "KIT");
  Line(30);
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
  Bill("KIT", {{"HAMMER", "1"}, {"NAILS", "1"}});
  // The kit with a line after it, and the last line as a kit of its own.
  const TagBiPoDetail kits[] = {Line(32760, kLineProduct, "KIT"), Line(32765, kLineProduct, "KIT")};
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
  Bill("KIT", {{"HAMMER", "1"}, {"NAILS", "1"}, {"SETUP", "1"}});
  const TagBiPoDetail kit = Line(25, kLineProduct, "KIT");
  Line(30);
  Line(35);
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
  const TagBiPoDetail kit = Line(10, kLineProduct, "KIT", 3);
  Line(15);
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
  EXPECT_EQ(Text(lines[1].Description, 41), DocKitComponentText("Nails", 6, 12));  // 2 x 3, of 12 a measure
  EXPECT_EQ(Text(lines[2].Description, 41), DocKitComponentText("Claw hammer, steel handle", 3, 1));
  EXPECT_EQ(lines[3].LineNo, 25);

  int32_t none = -1;
  ScreenRecorder screen({kPkKeyEsc});
  EXPECT_EQ(DocInsertAssmTranLines(kDocInvoice, products.get(), services.get(), detail.get(), &none, "99", &kit,
                                   &header_),
            nx::kKeyNotFound);
  EXPECT_EQ(none, 0);
}

TEST_F(KitLines, RemovalStopsAtTheFirstOrdinaryLineAndPutsThePositionBack) {
  const TagBiPoDetail kit = Line(10, kLineProduct, "KIT");
  Line(15, kLineDescription);
  Line(20, kLineHidden);
  Line(25, kLineProduct);
  Line(30, kLineDescription);
  FileHandle detail = company::Opened(kDocInvoiceLineFile);
  // The file stands on line 15, one of those removed.
  BiPoLineKey key{};
  std::memcpy(&key, &kit, sizeof key);
  key.lineNo = 15;
  TagBiPoDetail current{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, detail.get(), &key, &current, sizeof current), 0);
  EXPECT_EQ(DocDeleteKitLines(kDocInvoice, detail.get(), &kit), 0);
  EXPECT_EQ(Numbers(), (std::vector<std::pair<int, std::string>>{{10, ""}, {25, ""}, {30, ""}}));

  // Standing on a kept line, the file is back on it afterwards.
  key.lineNo = 10;
  ASSERT_EQ(NxRead(nx::kOpGetEqual, detail.get(), &key, &current, sizeof current), 0);
  EXPECT_EQ(DocDeleteKitLines(kDocInvoice, detail.get(), &kit), 0);
  TagBiPoDetail next{};
  ASSERT_EQ(NxRead(nx::kOpGetNext, detail.get(), &key, &next, sizeof next), 0);
  EXPECT_EQ(next.LineNo, 25);
}

}  // namespace dockitlinestest
