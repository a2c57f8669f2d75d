// Product-transaction history rows, the item-message and bill-of-materials
// checks and the product-record helpers, over real data files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "company.h"
#include "core/udflabels.h"
#include "itemcompany.h"
#include "maint/itemdescr/itemdescr_screen.h"
#include "maint/msgcode/msgcode_screen.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "memberbytes.h"
#include "panelkit/text.h"
#include "posting/documents/prodhist.h"
#include "records/bom_record.h"
#include "records/doc_record.h"
#include "records/itemmsg_record.h"
#include "records/msgcode_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"

namespace prodhist_test {

// Built in memory and not stored: the history writer takes the department, master item and
// warehouse from the record it is handed.
TagProduct Product(const char* code, double onHand, double value) {
  TagProduct p{};
  ProdInitRecord(&p);
  ItemCodeForm(p.code, code);
  std::strcpy(p.description, "Product");
  DepartmentCodeForm(p.departmentCode, "D1");
  MasterItemCodeForm(p.masterItemCode, "MASTER0001");
  WarehouseCodeForm(p.warehouseCode, "WH1");
  std::strcpy(p.weightUnit, "lb");
  p.quantityOnHand = onHand;
  p.inventoryValue = value;
  return p;
}

// A product transaction's number as the counter gives it: right-aligned in
// ten characters, as a document number is kept.
std::string Numbered(const char* number) {
  char member[sizeof(ProdTranRec::TranNumber)];
  DocNumberPut(member, number);
  return MemberBytes(member);
}

// The transaction type follows the sign of the quantity, and a quantity of 0 counts as an
// increase. Description and account are filled in, so a test can see whether the writer overwrites
// them.
ProdTranRec Row(const char* code, double qty, double amount) {
  ProdTranRec r{};
  ItemCodeForm(r.ProductCode, code);
  r.SourceKind = 'P';
  r.TranDate = 20240305;
  r.TranType = qty < 0 ? kProdTranDecreaseQty : kProdTranIncreaseQty;
  r.Quantity = qty;
  r.Amount = amount;
  std::strcpy(r.Description, "Kept description");
  std::strcpy(r.Account, "1400");
  return r;
}

// A company made as File > New makes it (product history kept), with the
// accounts the product screen asks for typed.
class ProdHist : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Product History Co.");
  }
  void TearDown() override {
    // The manager's state lasts beyond a single test, so it is reset before the company folder
    // goes.
    CKyUDFSMngr::ResetForTests();
    CompanyFolder::TearDown();
  }
  // The rows come back ordered by product code, not by the time they were written; tests that pick
  // one by its position rely on this.
  std::vector<ProdTranRec> Rows() { return All<ProdTranRec>(kProductHistoryFile); }
  // The item's description lines typed on its screen (Alt+A of the product
  // screen) and saved with F10.
  static void Described(const char* item, const std::string& keys) {
    // F10 is added here, so callers pass just the keys of the lines. The two checks together show
    // that the screen saved and used up the keys.
    ScreenRecorder typed(keys + " F10");
    EXPECT_EQ(EditItemDescr(item, kProductFile), 1) << typed.All();
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
};

TEST_F(ProdHist, WritesOnlyWhenHistoryIsKeptAndSomethingMoves) {
  TagProduct p = Product("BOLT", 0, 0);
  ProdTranRec row = Row("BOLT", 4, 10);

  settingstyped::Options({{kSysOptProductHistory, 'N'}});
  // Not writing is no error: the result is 0 with the history switched off as well, so a caller
  // cannot tell from it whether a row was added.
  EXPECT_EQ(ProdHistWrite(0, &p, nullptr, &row), 0);
  EXPECT_TRUE(Rows().empty());

  settingstyped::Options({{kSysOptProductHistory, 'Y'}});
  // No quantity and less than half a cent of value count as no movement.
  ProdTranRec nothing = Row("BOLT", 0, 0.004);
  EXPECT_EQ(ProdHistWrite(0, &p, nullptr, &nothing), 0);
  EXPECT_TRUE(Rows().empty());

  // A change of value alone is a movement and gets its row, even with quantity 0.
  ProdTranRec valueOnly = Row("BOLT", 0, 7.5);
  ASSERT_EQ(ProdHistWrite(0, &p, nullptr, &row), 0);
  ASSERT_EQ(ProdHistWrite(0, &p, nullptr, &valueOnly), 0);
  std::vector<ProdTranRec> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  // The numbers start at 1, so the two calls that wrote nothing have not used one up.
  EXPECT_EQ(MemberBytes(rows[0].TranNumber), Numbered("1"));
  EXPECT_EQ(MemberBytes(rows[1].TranNumber), Numbered("2"));
  EXPECT_EQ(rows[0].Posted, 'Y');
}

TEST_F(ProdHist, CopiesTheProductFieldsWithinTheRowsWidths) {
  TagProduct p = Product("BOLT", 0, 0);
  ProdTranRec row = Row("BOLT", 1, 2);
  ASSERT_EQ(ProdHistWrite(0, &p, nullptr, &row), 0);
  ProdTranRec stored = Rows().at(0);
  char department[sizeof stored.Department];
  DepartmentCodeForm(department, "D1");
  EXPECT_EQ(MemberBytes(stored.Department), MemberBytes(department));
  EXPECT_STREQ(stored.ProductLinkCode, "MASTER0001");
  EXPECT_STREQ(stored.Warehouse, "WH1");
  // The product's bytes after its warehouse code never reach the row.
  EXPECT_STREQ(stored.Description, "Kept description");
  EXPECT_STREQ(stored.Account, "1400");

  ServiceRec s{};
  ItemCodeForm(s.code, "LABOR");
  DepartmentCodeForm(s.departmentCode, "SV");
  ProdTranRec service = Row("LABOR", 1, 2);
  // For a service the product is null and the department comes from the service record.
  ASSERT_EQ(ProdHistWrite(0, nullptr, &s, &service), 0);
  EXPECT_EQ(MemberBytes(Rows().at(1).Department), MemberBytes(s.departmentCode));  // LABOR sorts after BOLT
}

TEST_F(ProdHist, ExistsAndDeleteKeepTheCallersPlace) {
  TagProduct p = Product("BOLT", 0, 0);
  // The rows get the numbers 1 to 4 in this order, so WASHER has 4 and the second NUT has 3. The
  // item code is taken from the row; the same product record serves for all four.
  for (const char* code : {"BOLT", "NUT", "NUT", "WASHER"}) {
    ProdTranRec r = Row(code, 1, 1);
    ASSERT_EQ(ProdHistWrite(0, &p, nullptr, &r), 0);
  }
  FileHandle h;
  ASSERT_EQ(h.Open(kProductHistoryFile), 0);
  // The caller stands on WASHER's row by number (key 3).
  ASSERT_EQ(NxSetDefaults(h.get(), kProdTranKeyTranNumber, -1), 0);
  char key[256] = {};
  const std::string fourth = Numbered("4");
  std::memcpy(key, fourth.data(), fourth.size());
  ProdTranRec current{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &current, sizeof current), 0);

  EXPECT_EQ(ProdHistExists("NAIL", h.get()), 0) << "NUT follows NAIL; it is not NAIL's";
  EXPECT_EQ(ProdHistExists("NUT", h.get()), 1);
  // With -1 in place of a handle the function does without the caller's open file.
  EXPECT_EQ(ProdHistExists("NUT", -1), 1);
  EXPECT_EQ(ProdHistExists("ZINC", -1), 0);
  int16_t path = -1;
  NxGetDefaults(h.get(), &path, nullptr);
  EXPECT_EQ(path, kProdTranKeyTranNumber);
  // The lookups above searched by product code on this same handle. Reading back from 4 to 3 works
  // only if they restored both the key and the position.
  ASSERT_EQ(NxRead(nx::kOpGetPrevious, h.get(), key, &current, sizeof current), 0);
  EXPECT_EQ(MemberBytes(current.TranNumber), Numbered("3")) << "the position is given back on key 3";

  // The result tells whether something was deleted, not how many rows: two NUT rows go and it is
  // 1. The second call finds none and returns 0.
  EXPECT_EQ(ProdHistDelete("NUT", -1), 1);
  EXPECT_EQ(ProdHistDelete("NUT", -1), 0);
  std::vector<std::string> left;
  for (const ProdTranRec& r : Rows()) left.push_back(MemberBytes(r.ProductCode));
  EXPECT_EQ(left, (std::vector<std::string>{ItemCodeBytes("BOLT"), ItemCodeBytes("WASHER")}));
}

TEST_F(ProdHist, ItemMessagesAreCountedTestedAndDeleted) {
  // M1 of three lines typed on the message screen.
  {
    char key[sizeof(MessageCodeRec::code)] = {};
    CodeStoredForm(key, "M1", sizeof key - 1);
    MsgCodeScreen screen;
    const MessageCodeRec m1 = mastertyped::SavedBy<MessageCodeRec>(
        screen, "\"M1\" Enter \"one\" Enter \"two\" Enter \"three\" Enter \"N\"", kMessageCodeFile, key);
    ASSERT_STREQ(m1.lines[2], "three");
  }
  // One code is the beginning of the other, so a lookup that compared only the length of the
  // shorter code would mix up their lines.
  for (const char* code : {"BOLT", "BOLTS"}) mastertyped::Product(code, {{kProdFieldDescription, code}});
  // BOLT: a line of its own text, then a pop-up line of M1; BOLTS a pop-up
  // line of its own.
  Described("BOLT", "Enter Enter \"Own text\" Enter \"P\" Enter \"M1\" Enter");
  Described("BOLTS", "\"P\" Enter Enter \"Another item\" Enter");

  int32_t count = -1;
  EXPECT_EQ(ItemMsgLineCount(0, 0, &count, "BOLT", false), 0);
  // The own line counts 1 and the M1 line counts as the three lines of its message, which makes 4.
  // Counting pop-up lines only leaves the 3 of M1.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(ItemMsgLineCount(0, 0, &count, "BOLT", true), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ItemMsgLineCount(0, 0, &count, "NUT", false), 0);
  EXPECT_EQ(count, 0);

  EXPECT_EQ(ItemMsgExists(0, "BOLT"), 1);
  EXPECT_EQ(ItemMsgExists(0, "BOL"), 0);
  EXPECT_EQ(ItemMsgNonPopupExists(0, "BOLT"), 1);
  // BOLTS has just a pop-up line. An answer of 1 would mean that BOLT's lines were counted in.
  EXPECT_EQ(ItemMsgNonPopupExists(0, "BOLTS"), 0);

  // The deletion runs until no further line is found, so its normal end is one of these two
  // statuses and not 0.
  const int st = ItemMsgDeleteAll(0, "BOLT");
  EXPECT_TRUE(st == nx::kKeyNotFound || st == nx::kEndOfFile) << st;
  EXPECT_EQ(ItemMsgExists(0, "BOLT"), 0);
  EXPECT_EQ(ItemMsgExists(0, "BOLTS"), 1);
}

TEST_F(ProdHist, ComponentFoundByItsCode) {
  for (const char* code : {"KIT", "BOLT"}) mastertyped::Product(code, {{kProdFieldDescription, code}});
  mastertyped::Bill("KIT", {{"BOLT", "2"}});
  FileHandle h;
  ASSERT_EQ(h.Open(kAssemblyFile), 0);
  EXPECT_EQ(AssmComponentExists("BOLT", h.get()), 1);
  // KIT is on file as the assembly but is a component of nothing; only the component side is
  // searched.
  EXPECT_EQ(AssmComponentExists("KIT", h.get()), 0);
  int16_t path = -1;
  NxGetDefaults(h.get(), &path, nullptr);
  // The search leaves the handle on key path 0, so later reads by the caller are not on the
  // component key.
  EXPECT_EQ(path, 0);
}

TEST_F(ProdHist, FlagsAndNewRecords) {
  struct Case {
    char in, out;
  };
  // Lower case y and other marks such as X or 1 become Y, while n and an unset zero byte become N.
  // After this a flag can be compared with a single letter.
  const Case cases[] = {{'y', 'Y'}, {'X', 'Y'}, {'1', 'Y'}, {'Y', 'Y'}, {'n', 'N'}, {0, 'N'}, {'N', 'N'}};
  for (const Case& c : cases) {
    TagProduct p{};
    for (char* f : {&p.assemblyFlag, &p.taxableFlag, &p.secondTotalFlag, &p.spareFlag, &p.serialFlag}) *f = c.in;
    p.kitFlag = 'q';
    ProdFlagsNormalize(&p);
    for (char f : {p.assemblyFlag, p.taxableFlag, p.secondTotalFlag, p.spareFlag, p.serialFlag})
      EXPECT_EQ(f, c.out) << int(c.in);
    EXPECT_EQ(p.kitFlag, 'q') << "only the five flags";
  }
  TagProduct fresh;
  // Filled with a byte that is no valid default, so a field the function forgot to set would show
  // up.
  std::memset(&fresh, 0x55, sizeof fresh);
  ProdInitRecord(&fresh);
  // Of the five flags, taxable alone starts as Y. The expected text is given with its length,
  // because it holds zero bytes for the kit flag and the type.
  EXPECT_EQ(std::string({fresh.assemblyFlag, fresh.taxableFlag, fresh.secondTotalFlag, fresh.spareFlag,
                         fresh.serialFlag, fresh.kitFlag, char(fresh.productType), fresh.codePrinting}),
            std::string("NYNNN\0\0Y", 8));
  EXPECT_EQ(fresh.buyFraction, 1);
  EXPECT_EQ(fresh.sellFraction, 1);
  EXPECT_EQ(fresh.activeFlag, 'A');
  EXPECT_EQ(fresh.quantityOnHand, 0.0);
}

// BOLT and NUT with stock typed as beginning balances; then a receiving line
// of a product not on file: the screens refuse one, older files may hold it.
TEST_F(ProdHist, RebuildCutShortChangesNoProduct) {
  for (const char* code : {"BOLT", "NUT"}) mastertyped::Product(code, {{kProdFieldDescription, code}});
  // The stock value is quantity times cost: 20 at 10 is 200, and 8 at 2 is 16. Both products thus
  // have balances that a rebuild could have changed.
  ASSERT_DOUBLE_EQ(mastertyped::Stock("BOLT", "20", "10").inventoryValue, 200);
  ASSERT_DOUBLE_EQ(mastertyped::Stock("NUT", "8", "2").inventoryValue, 16);
  TagBiPoHeader h{};
  h.docType = 'I';
  DocNumberPut(h.docNumber, "R1");
  h.posted = h.deleted = 'N';
  Insert(kDocReceivingHeaderFile, h);
  TagBiPoDetail d{};
  // The line begins with the same key bytes as its header, and copying them ties the two records
  // together.
  std::memcpy(&d, &h, kBiPoHeaderKeySize);
  d.LineKind = kLineProduct;
  ItemCodeForm(d.ItemCode, "GONE");  // no such product
  Insert(kDocReceivingLineFile, d);

  // The missing product makes the rebuild return 1. BOLT's base quantity must then still be 0, so
  // no result may be written to a product before the whole run has succeeded.
  EXPECT_EQ(ProdHistBaseRebuild(), 1);
  char key[kItemCodeSize];
  ItemCodeForm(key, "BOLT");
  EXPECT_DOUBLE_EQ(ReadBack<TagProduct>(kProductFile, key, sizeof key).historyBaseQuantity, 0.0);
}

}  // namespace prodhist_test
