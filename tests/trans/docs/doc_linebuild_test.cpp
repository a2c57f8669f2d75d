// New document lines from a product, a code or nothing, and the item's
// messages put in after its invoice line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "company.h"
#include "memberbytes.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "docs/doc_linebuild.h"
#include "docs/doc_session_fixture.h"
#include "maint/itemdescr/itemdescr_screen.h"
#include "maint/msgcode/msgcode_screen.h"
#include "mastertyped.h"
#include "filenew.h"
#include "syspreftyped.h"
#include "core/syspref.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "records/itemmsg_record.h"
#include "records/msgcode_record.h"
#include "records/systempref_record.h"
#include "screens.h"

namespace doclinebuildtest {

// Bounding the length by the field's width reads a member filled to its last byte, with no
// terminator, without running past it. Padding blanks stay in the result, so expected values must
// carry them too.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }
// The expected department goes through the same DepartmentCodeForm that fills the product and the
// header, so the tests compare stored forms and not the text as typed.
std::string Department(const char* typed) {
  char code[sizeof(TagBiPoHeader::department)];
  DepartmentCodeForm(code, typed);
  return Text(code, sizeof code);
}
// The array is turned into a string up to its first zero byte, which DocNumberPut has to have
// written, as nothing clears the array first.
std::string Number(const char* typed) {
  char number[sizeof(TagBiPoHeader::docNumber)];
  DocNumberPut(number, typed);
  return number;
}

// The three costs differ and the two fractions differ, so a wrong cost or the wrong fraction shows
// in the result: 8, 12 and 20 over a buying fraction of 4 give 2, 3 and 5, while over the selling
// fraction of 2 they would give 4, 6 and 10.
TagProduct Product(uint8_t type = kProdTypeNormal) {
  TagProduct p{};
  ItemCodeForm(p.code, "BOLT");
  std::strcpy(p.description, "Hex bolt");
  std::strcpy(p.buyMeasure, "BOX");
  std::strcpy(p.sellMeasure, "EACH");
  DepartmentCodeForm(p.departmentCode, "HW");
  ItemCodeForm(p.vendorProductCodes[0], "V-BOLT");
  std::strcpy(p.taxCode1, "GST");
  std::strcpy(p.taxCode2, "PST");
  p.productType = type;
  p.buyFraction = 4;
  p.sellFraction = 2;
  p.reorderLevel = 3;
  p.averageCost = 8;
  p.lastCost = 12;
  p.standardCost = 20;
  p.salesPrice = 9.5;
  return p;
}

// A company made by File > New; the costing method typed on System
// Preferences as each case needs it.
class LineBuild : public company::CompanyFolder {
 protected:
  // A failed ASSERT in a called function returns only from that function, so HasFatalFailure is
  // asked after each step. Without it the next step would run on a folder or company that was not
  // made.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Line Build Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
  }
  // Builds one line of the kind from the product, with the costing option typed first when the
  // stored one differs. The header's department is EAST and the product's is HW, so a test can
  // tell which one the line took.
  TagBiPoDetail FromProduct(int kind, char costing, const TagProduct& p, char interfaceType = 'N') {
    if (SysPrefGetChar(kSysOptCostingMethod) != costing) syspreftyped::Change({{kSysOptCostingMethod, costing}});
    PriceCtx price;
    PriceCtxInit(&price, kind, 0, 0);
    TagBiPoHeader h{};
    DepartmentCodeForm(h.department, "EAST");
    TagBiPoDetail line{};
    // A marker from an earlier line: the builder must hand it back in old, and the new line must
    // not keep it, which the product test checks as LineNo 0.
    line.LineNo = 99;
    TagBiPoDetail old{};
    // Zero means success here, whereas DocLineFromCode and DocLineDescription return 1.
    EXPECT_EQ(DocLineFromProduct(&price, kind, interfaceType, h.department, Number("1001").c_str(), 0, &h, &line, &old,
                                 &p),
              0);
    EXPECT_EQ(old.LineNo, 99);
    return line;
  }
};

// Purchase kinds take the buying measure BOX and sales kinds the selling measure EACH. Only the
// purchase order starts with a quantity: a reorder level of 3 and a buying fraction of 4 go with
// the 12 expected.
TEST_F(LineBuild, ProductLineOrdersTheReorderQuantityOnPurchaseOrdersOnly) {
  const TagProduct p = Product();
  const struct {
    int kind;
    double ordered;
    char type;
    const char* measure;
  } cases[] = {{kDocPurchaseOrder, 12, 'O', "BOX"},
               {kDocReceiving, 0, 'I', "BOX"},
               {kDocPurchaseReturn, 0, 'R', "BOX"},
               {kDocInvoice, 0, 'I', "EACH"},
               {kDocSalesReturn, 0, 'R', "EACH"},
               {kDocQuote, 0, 'I', "EACH"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const TagBiPoDetail l = FromProduct(c.kind, 'A', p);
    EXPECT_DOUBLE_EQ(l.QtyOrdered, c.ordered);
    EXPECT_EQ(l.DocType, c.type);
    EXPECT_EQ(Text(l.Measure, sizeof l.Measure), c.measure);
    EXPECT_EQ(Text(l.DocNumber, sizeof l.DocNumber), Number("1001"));
    EXPECT_EQ(l.LineNo, 0);
    EXPECT_EQ(MemberBytes(l.ItemCode), ItemCodeBytes("BOLT"));
    EXPECT_EQ(Text(l.Description, sizeof l.Description), "Hex bolt");
    // The vendor's code keeps the blanks ItemCodeForm padded it with, since Text does not trim.
    EXPECT_EQ(Text(l.VendorProductCode, sizeof l.VendorProductCode), "V-BOLT        ");
    EXPECT_EQ(Text(l.Tax1.code, sizeof l.Tax1.code), "GST");
    EXPECT_EQ(Text(l.Tax2.code, sizeof l.Tax2.code), "PST");
    EXPECT_EQ(l.BuyFraction, 4);
    EXPECT_EQ(l.SellFraction, 2);
  }
  // The order's price is the last cost.
  EXPECT_DOUBLE_EQ(FromProduct(kDocPurchaseOrder, 'A', p).UnitPrice, 12);
}

// With a buying fraction of 4, 'A' gives 8 / 4 = 2, 'L' gives 12 / 4 = 3 and 'S' gives 20 / 4 = 5.
// A non-inventory product costs 0 even though its standard cost is 20.
TEST_F(LineBuild, UnitCostIsTheCostingOptionsCostOverTheBuyFraction) {
  const struct {
    char costing;
    uint8_t type;
    double cost;
  } cases[] = {{'A', kProdTypeNormal, 2},
               {'L', kProdTypeNormal, 3},
               {'S', kProdTypeNegative, 5},
               {'S', kProdTypeNonInventory, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.costing);
    const TagBiPoDetail l = FromProduct(kDocInvoice, c.costing, Product(c.type));
    EXPECT_DOUBLE_EQ(l.UnitCost, c.cost);
    EXPECT_DOUBLE_EQ(l.CostAmount, 0);
  }
}

// The given department wins only when both conditions hold, a billing document and type 'C'. Each
// of the other two calls changes one of them and gets the product's own department back.
TEST_F(LineBuild, BillingLinesTakeTheGivenDepartmentUnderInterfaceTypeC) {
  const TagProduct p = Product();
  EXPECT_EQ(Text(FromProduct(kDocInvoice, 'A', p, 'C').Department, 6), Department("EAST"));
  EXPECT_EQ(Text(FromProduct(kDocInvoice, 'A', p, 'N').Department, 6), Department("HW"));
  EXPECT_EQ(Text(FromProduct(kDocPurchaseOrder, 'A', p, 'C').Department, 6), Department("HW"));
}

TEST(LineBuilders, CodeAndDescriptionLines) {
  BiPoCodeRec code{};
  CodeStoredForm(code.code, "FRT", kBiPoCodeChars);
  std::strcpy(code.description, "Freight");
  TaxCodeForm(code.taxCode1, "GST");
  TaxCodeForm(code.taxCode2, "PST");
  code.amount = 12.5;
  TagBiPoDetail line{};
  // A leftover quantity that must come back in old and be gone from the new line.
  line.QtyOrdered = 3;
  TagBiPoDetail old{};
  EXPECT_EQ(DocLineFromCode(kDocSalesReturn, "R7", 0, &code, &line, &old), 1);
  EXPECT_DOUBLE_EQ(old.QtyOrdered, 3);
  char item[kItemCodeSize];
  CodeLineItemForm(item, "FRT");
  EXPECT_EQ(MemberBytes(line.ItemCode), MemberBytes(item));
  EXPECT_EQ(line.LineKind, kLineCode);
  EXPECT_DOUBLE_EQ(line.ExtendedAmount, 12.5);
  EXPECT_DOUBLE_EQ(line.QtyOrdered, 0);
  EXPECT_EQ(Text(line.Tax1.code, 7), Text(code.taxCode1, 7));
  EXPECT_EQ(Text(line.Tax2.code, 7), Text(code.taxCode2, 7));
  EXPECT_EQ(Text(line.Description, sizeof line.Description), "Freight");
  EXPECT_EQ(Text(line.Department, sizeof line.Department), "     ");
  EXPECT_EQ(line.DocType, 'R');
  // An amount below half a cent is stored as exactly 0, so the check needs no tolerance. This call
  // also shows that old may be null.
  code.amount = 0.001;
  DocLineFromCode(kDocInvoice, "R7", 0, &code, &line, nullptr);
  EXPECT_EQ(line.ExtendedAmount, 0);

  // A receiving keeps its receipt number; one made from an order keeps its
  // lines under 'I'.
  TagBiPoHeader h{};
  h.docType = 'O';
  DocNumberPut(h.docNumber, "PO5");
  h.receiptNumber = 2;
  CustVendCodeForm(h.custVendCode, "V1");
  // The line still holds the billing code from above. The description builder has to replace its
  // item and kind and clear this quantity.
  line.QtyOrdered = 4;
  EXPECT_EQ(DocLineDescription(kDocReceiving, &h, &line), 1);
  EXPECT_EQ(MemberBytes(line.ItemCode), ItemCodeBytes("D"));
  EXPECT_EQ(line.LineKind, kLineDescription);
  EXPECT_EQ(line.DocType, 'I');
  EXPECT_EQ(line.ReceiptNo, 2);
  EXPECT_EQ(Text(line.DocNumber, sizeof line.DocNumber), Text(h.docNumber, sizeof h.docNumber));
  EXPECT_EQ(Text(line.CustVendCode, sizeof line.CustVendCode), Text(h.custVendCode, sizeof h.custVendCode));
  EXPECT_DOUBLE_EQ(line.QtyOrdered, 0);
}

// Products BOLT and NUT and the message codes typed on their screens, their
// extra lines on the item description screen; an invoice of one BOLT typed
// on its window for C1 before the item had lines: its line as the lines page
// wrote it.
class ItemMsgs : public docsessiontest::DocSessionFixture {
 protected:
  // The order matters: message codes before the item lines that name them, and the invoice before
  // any item has such lines. The file then holds a single line, number 5, and the tests count from
  // there.
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    Message("M1", "\"Keep dry\" Enter Enter \"Fragile\"");
    Message("M2", "\"Pop-up text\"");
    for (const char* code : {"BOLT", "NUT"}) mastertyped::Product(code, {{kProdFieldDescription, code}});
    header_ = Typed(kDocInvoice, "C1", Row("BOLT", 1));
    const std::vector<TagBiPoDetail> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    item_ = lines[0];
    ASSERT_EQ(item_.LineNo, 5);
    ASSERT_EQ(item_.LineKind, kLineProduct);
  }
  // A message code: its lines' keys from the first, not the default.
  static void Message(const char* code, const std::string& lines) {
    // Zeroed and filled to one byte less than its size, so the key read back matches the stored
    // form with its terminator.
    char key[sizeof(MessageCodeRec::code)] = {};
    CodeStoredForm(key, code, sizeof key - 1);
    MsgCodeScreen screen;
    mastertyped::SavedBy<MessageCodeRec>(screen, std::string("\"") + code + "\" Enter " + lines, kMessageCodeFile, key);
  }
  // The item's extra lines typed on the item description screen.
  static void ItemLines(const char* item, const std::string& keys, size_t rows) {
    ScreenRecorder typed(keys + " F10");
    EXPECT_EQ(EditItemDescr(item, kProductFile), 1);
    size_t stored = 0;
    // The file holds the rows of every item, so only those under this item's code are counted;
    // each match adds 1.
    for (const ItemMsgRow& r : All<ItemMsgRow>(kFileItemDetail))
      stored += MemberBytes(r.itemCode, kItemCodeSize) == ItemCodeBytes(item);
    EXPECT_EQ(stored, rows) << typed.All();
  }
  std::vector<TagBiPoDetail> Lines(int file = kDocInvoiceLineFile) { return All<TagBiPoDetail>(file); }
  // Puts in the messages of whatever item_ describes, after the number it carries. A test picks
  // another place by changing item_ in memory, without touching the stored line.
  int Run(int kind, int32_t* count, int file = kDocInvoiceLineFile) {
    FileHandle detail = company::Opened(file);
    return DocItemMsgsInsert(kind, 0, 0, detail.get(), count, &item_, &header_);
  }
  TagBiPoHeader header_{};
  TagBiPoDetail item_{};
};

TEST_F(ItemMsgs, PopupsStayOutCodedLinesBecomeDescriptionsHiddenRowsHiddenLines) {
  // Two rows, the pop-up M2 and the coded M1. M2 adds nothing and M1 has an empty second text, so
  // "Keep dry" and "Fragile" make two lines, numbered 10 and 15 after the item's 5.
  ItemLines("BOLT", "\"P\" Enter \"M2\" Enter Enter Enter \"M1\" Enter", 2);
  // Another item's row, which must not turn up among BOLT's lines.
  ItemLines("NUT", "Enter Enter \"Not this item\"", 1);
  // Starts at a value no insert gives, so the count checked was really written by the call.
  int32_t count = -1;
  ASSERT_EQ(Run(kDocInvoice, &count), 0);
  EXPECT_EQ(count, 2);
  std::vector<TagBiPoDetail> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].LineNo, 10);
  EXPECT_EQ(lines[2].LineNo, 15);
  EXPECT_EQ(Text(lines[1].Description, 41), "Keep dry");
  EXPECT_EQ(Text(lines[2].Description, 41), "Fragile");
  for (int i : {1, 2}) {
    EXPECT_EQ(lines[i].LineKind, kLineDescription);
    EXPECT_EQ(MemberBytes(lines[i].ItemCode), ItemCodeBytes("D"));
    EXPECT_EQ(FieldTextOf(lines[i].CustVendCode, 11), "C1");
  }

  // A hidden row after a line that has a following one: that one moves on.
  ItemLines("NUT", "Enter Enter \"Not this item\" Enter \"H\" Enter Enter \"Inspect on arrival\"", 2);
  ItemCodeForm(item_.ItemCode, "NUT");
  item_.LineNo = 10;
  ASSERT_EQ(Run(kDocInvoice, &count), 0);
  EXPECT_EQ(count, 2);
  lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  const int numbers[] = {5, 10, 15, 20, 25};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].LineNo, numbers[i]);
  EXPECT_EQ(Text(lines[2].Description, 41), "Not this item");
  EXPECT_EQ(lines[3].LineKind, kLineHidden);
  EXPECT_EQ(lines[3].ItemCode[0], 'H');
  EXPECT_EQ(Text(lines[4].Description, 41), "Fragile");  // moved from 15
}

TEST_F(ItemMsgs, OtherKindsGetNone) {
  // BOLT does have a line to give, so a count of 0 below comes from the document kind and not from
  // an empty list.
  ItemLines("BOLT", "Enter Enter \"Keep dry\"", 1);
  for (int kind : {kDocPurchaseOrder, kDocSalesReturn, kDocQuote}) {
    int32_t count = -1;
    EXPECT_EQ(Run(kind, &count, kDocOrderLineFile), 0);
    EXPECT_EQ(count, 0);
  }
  EXPECT_TRUE(Lines(kDocOrderLineFile).empty());
  EXPECT_EQ(Lines().size(), 1u);
}

}  // namespace doclinebuildtest
