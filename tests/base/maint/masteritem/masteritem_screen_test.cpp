// Command 123 run headless by key script: a master item saved, its products
// made for every warehouse with F7 (typed changes saved first) and listed to
// the preview and to a file, and F6 refused while products name it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/masteritem/masteritem_subitems.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "memberbytes.h"
#include "records/udf_record.h"
#include "core/productpicture.h"
#include "maint/product/product_screen.h"
#include "panelkit/files.h"
#include "records/audit_record.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "masteritem_fixture.h"
#include "records/warehouse_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "settings/interface_screen.h"
#include "writertest.h"
#include "records/acctnumber.h"

namespace masteritemscreentest {
using namespace wt;
using masteritemfixture::MasterCodeBytes;
using masteritemfixture::WarehouseCodeBytes;

uint8_t g_printKind = kRepPreview;

int ChooseOutput(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, DefaultSetup());
  report->outputKind = g_printKind;
  return ReportOutputOpen(report);
}

// The screens' company (users, security off) with the recording report engine.
class MasterItemScreenTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    output_.Install();
    itemcompany::Made(dir_, "Acme Supply Co.");
    if (HasFatalFailure()) return;
    users::Opened();
    masteritemfixture::Warehouses({"W1", "W2"});
    ReportOutputCalls output;
    output.fileOpen = &OpenHanded;
    output.layoutDialog = &ChooseOutput;
    ReportOutputCallsSet(output);
    g_printKind = kRepPreview;
  }
  void TearDown() override {
    output_.Restore();
    CompanyFolder::TearDown();
  }
  // Rows of the master item's list typed after its form (a new master item
  // takes the description first): each row's code, warehouse and
  // description "<code> item", saved with F10.
  void Rows(const char* master, std::vector<std::pair<const char*, const char*>> rows, const char* description = "") {
    std::string keys = std::string("\"") + master + "\" Enter ";
    if (*description) keys += std::string("\"") + description + "\" ";
    keys += "Ctrl+End Enter ";
    for (const auto& [code, wh] : rows)
      keys += std::string("\"") + code + "\" Enter \"" + wh + "\" Enter \"" + code + " item\" Enter Enter Enter Enter ";
    Run(keys + "F10 Esc");
    for (const auto& [code, wh] : rows)
      EXPECT_NE(Find(Products(), code), nullptr) << code << keys_->All();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<TagProduct> Products() { return All<TagProduct>(kProductFile); }
  static const TagProduct* Find(const std::vector<TagProduct>& all, const char* code) {
    for (const TagProduct& p : all)
      if (MemberBytes(p.code) == ItemCodeBytes(code)) return &p;
    return nullptr;
  }
  static std::string Sent() {
    std::string out;
    for (const wt::Sent& s : Rec().sent)
      if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) out += s.Text() + "\n";
    return out;
  }
  std::unique_ptr<ScreenRecorder> keys_;
  RecordingOutput output_;
  void Run(const std::string& script) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    EXPECT_EQ(EditMasterItems(nullptr), 0);
  }
};

TEST_F(MasterItemScreenTest, F7SavesTheFormAndMakesEachWarehousesProductOnceListingIt) {
  struct Case {
    uint8_t kind;
    bool toFile;
    const char* master;  // one of its own: the files are kept between cases
  };
  for (const Case c : {Case{kRepPreview, false, "AB"}, Case{kRepTextFile, true, "CD"}}) {
    SCOPED_TRACE(c.toFile ? "file" : "preview");
    Rec().sent.clear();
    g_printKind = c.kind;
    const std::string path = dir_ + "/list.prn";
    if (c.toFile) {
      g_nextFormat = kRepFormatText;
      ASSERT_EQ(PkFileCreate(path.c_str(), &g_nextHandle), 0);
    }
    // A new master item: "Shirt" typed and never saved with F10.
    Run("\"" + std::string(c.master) + "\" Enter \"Shirt\" F7 Enter Esc");
    EXPECT_TRUE(keys_->SawMessage(kMsgMasterGenerateQuestion)) << keys_->All();
    const auto items = All<TagMasterItem>(kMasterItemFile);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(MemberBytes(items.back().code), MasterCodeBytes(c.master));
    EXPECT_STREQ(items.back().description, "Shirt");
    const auto products = Products();
    std::vector<std::string> codes;
    for (const char* wh : {"W1", "W2"}) {
      const std::string code = std::string(c.master) + "-" + wh;
      codes.push_back(code);
      const TagProduct* p = Find(products, code.c_str());
      ASSERT_NE(p, nullptr) << code << keys_->All();
      EXPECT_EQ(MemberBytes(p->masterItemCode), MasterCodeBytes(c.master));
      EXPECT_EQ(MemberBytes(p->warehouseCode), WarehouseCodeBytes(wh));
      EXPECT_EQ(std::string(p->description).substr(0, 9), std::string("Shirt-") + wh + " ");
    }
    const std::string listed = c.toFile ? Read(path) : Sent();
    EXPECT_NE(listed.find("Products created from the master item"), std::string::npos) << listed;
    for (const std::string& code : codes) {
      const size_t at = listed.find(code);
      EXPECT_NE(at, std::string::npos) << code;
      EXPECT_EQ(listed.find(code, at + 1), std::string::npos) << code << " listed once";
    }
  }
  EXPECT_EQ(Products().size(), 4u);
}

TEST_F(MasterItemScreenTest, ASecondF7MakesAndPrintsNothing) {
  Run("\"AB\" Enter \"Shirt\" F7 Enter Esc");
  ASSERT_EQ(Products().size(), 2u);
  Rec().sent.clear();
  Run("\"AB\" Enter F7 Enter Esc");
  EXPECT_FALSE(keys_->SawMessage(kMsgMasterGenerateQuestion)) << "nothing to make: nothing asked";
  EXPECT_EQ(Products().size(), 2u);
  EXPECT_TRUE(Rec().sent.empty()) << "no report started";
}

// A made product is keyed as a code typed on the product screen is: found
// there and changed, not made a second time.
TEST_F(MasterItemScreenTest, AMadeProductIsFoundByItsCodeOnTheProductScreen) {
  Run("\"AB\" Enter \"Shirt\" F7 Enter Esc");
  ASSERT_EQ(Products().size(), 2u) << keys_->All();
  keys_ = std::make_unique<ScreenRecorder>("\"AB-W1\" Enter \"Mine\" F10 Esc Esc Enter");
  ProductScreen().Run(nullptr);
  const auto products = Products();
  ASSERT_EQ(products.size(), 2u) << keys_->All();
  const TagProduct* p = Find(products, "AB-W1");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->description, "Mine") << keys_->All();
  EXPECT_EQ(MemberBytes(p->masterItemCode), MasterCodeBytes("AB"));
}

TEST_F(MasterItemScreenTest, F6IsRefusedWhileAnyProductNamesTheMasterItem) {
  Run("\"AB\" Enter \"Shirt\" F10 \"CD\" Enter \"Socks\" F10 Esc");
  ASSERT_EQ(All<TagMasterItem>(kMasterItemFile).size(), 2u) << keys_->All();
  // An inactive product still names AB: the list would not show it.
  Rows("AB", {{"OLD", "W1"}});
  keys_ = std::make_unique<ScreenRecorder>("\"OLD\" Enter Enter \"Y\" F10 Esc");
  ProductScreen().Run(nullptr);
  ASSERT_EQ(Find(Products(), "OLD")->activeFlag, kItemInactive) << keys_->All();
  Run("\"AB\" Enter F6 Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgMasterHasSubItems)) << keys_->All();
  EXPECT_FALSE(keys_->SawMessage(kMsgMasterDeleteQuestion));
  EXPECT_EQ(All<TagMasterItem>(kMasterItemFile).size(), 2u);

  Run("\"CD\" Enter F6 Enter Esc");
  EXPECT_TRUE(keys_->SawMessage(kMsgMasterDeleteQuestion)) << keys_->All();
  EXPECT_EQ(All<TagMasterItem>(kMasterItemFile).size(), 1u);
}

// In department mode a master item is saved with its department only, by
// F10 as by F7.
TEST_F(MasterItemScreenTest, DepartmentModeWantsADepartmentBeforeTheSave) {
  // Departments of products take group accounts for the cost of sales,
  // sales and sales returns.
  mastertyped::Chart({{.number = "4500", .type = "R", .cls = "G"},
                      {.number = "4600", .type = "R", .cls = "G"},
                      {.number = "5500", .type = "E", .cls = "G"}});
  {
    ScreenRecorder typed("\"P\" Enter*5 \"5500\" Enter \"4500\" Enter \"4600\" F10");
    EditInterface();
    InterfacePref iface{};
    ASSERT_TRUE(Stored(kPrefKeyInterface, &iface));
    ASSERT_EQ(iface.departmentMode, 'I') << typed.All();
  }
  for (const char* keys : {"\"EF\" Enter \"Hats\" F10 Enter Esc", "\"EF\" Enter \"Hats\" F7 Enter Enter Esc"}) {
    SCOPED_TRACE(keys);
    Run(std::string(keys) + " Enter");
    EXPECT_TRUE(keys_->SawMessage(kMsgMasterDepartmentMissing)) << keys_->All();
    EXPECT_TRUE(All<TagMasterItem>(kMasterItemFile).empty());
    EXPECT_TRUE(Products().empty());
  }
}

// A price break made on the price-break screen is one the master item's
// price-break fields take, and the master item keeps its code as stored.
TEST_F(MasterItemScreenTest, APriceBreakMadeOnItsScreenIsTaken) {
  keys_ = std::make_unique<ScreenRecorder>("\"PC\" Enter \"Ten off\" Enter \"P\" Enter Enter \"10\" F10 Esc");
  EditPriceBreaks(nullptr);
  ASSERT_EQ(All<PriceBreakRec>(kPriceBreakFile).size(), 1u) << keys_->All();
  Run("\"GH\" Enter \"Caps\" Enter*19 \"PC\" F10 Esc");
  EXPECT_FALSE(keys_->SawMessage(kMsgMasterBreakNotOnFile)) << keys_->All();
  const auto items = All<TagMasterItem>(kMasterItemFile);
  ASSERT_EQ(items.size(), 1u) << keys_->All();
  char pc[sizeof items[0].priceBreakCodes[0]];
  PriceBreakCodeForm(pc, "PC");
  EXPECT_EQ(MemberBytes(items[0].priceBreakCodes[0]), MemberBytes(pc));
}

// The list of a master item's products below its form: leaving the last
// field saves the master item and enters the list.
class SubItemListScreen : public MasterItemScreenTest {
 protected:
  void SetUp() override {
    MasterItemScreenTest::SetUp();
    if (HasFatalFailure()) return;
    Run("\"AB\" Enter \"Shirt\" F10 Esc");
    const auto items = All<TagMasterItem>(kMasterItemFile);
    ASSERT_EQ(items.size(), 1u) << keys_->All();
    master_ = items[0];
  }
  static TagProduct Stored(const char* code) {
    const auto all = Products();
    const TagProduct* p = Find(all, code);
    return p ? *p : TagProduct{};
  }
  static constexpr const char* kIntoList = "\"AB\" Enter Ctrl+End Enter ";
  TagMasterItem master_{};
};

TEST_F(SubItemListScreen, ACodeTypedInTheListIsRefusedAsItsMessageSays) {
  Rows("ZZ", {{"X1", "W1"}}, "Other");
  mastertyped::Product("X2", {{kProdFieldBuyFraction, std::to_string(master_.buyFraction + 11)}});
  Rows("AB", {{"AB-W1", "W1"}});
  mastertyped::Service("SVC", {});
  const struct {
    const char* keys;
    int message;
  } cases[] = {
      // Below the listed AB-W1, on the new row.
      {"Down \"X1\" Enter Enter", kMsgSubItemOtherMaster},  // Yes: it stays with its own
      {"Down \"X2\" Enter", kMsgSubItemFractions},
      {"Down \"SVC\" Enter", kMsgSubItemIsService},
      {"Down \"AB-W1\" Enter", kMsgSubItemListed},
      {"Down \"AB-W3\" Enter \"W9\" Enter", kMsgSubItemWarehouseUnknown},
      {"\"ZZ\" Enter", kMsgSubItemCodeFixed},  // the listed row's code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(std::string(kIntoList) + c.keys);
    EXPECT_TRUE(keys_->SawMessage(c.message)) << keys_->All();
  }
  EXPECT_EQ(MemberBytes(Stored("X1").masterItemCode), MasterCodeBytes("ZZ"));
  EXPECT_EQ(MemberBytes(Stored("X2").masterItemCode), MasterCodeBytes(""));
  EXPECT_EQ(Products().size(), 3u) << "nothing made";
}

TEST_F(SubItemListScreen, ARowTypedBecomesAProductOfTheMasterItemWithItsAuditEntry) {
  Run(std::string(kIntoList) + "\"AB-W1\" Enter \"W1\" Enter \"Red\" Enter Enter Enter Enter F10 Esc");
  const TagProduct p = Stored("AB-W1");
  ASSERT_EQ(MemberBytes(p.code), ItemCodeBytes("AB-W1")) << keys_->All();
  EXPECT_EQ(MemberBytes(p.masterItemCode), MasterCodeBytes("AB"));
  EXPECT_EQ(MemberBytes(p.warehouseCode), WarehouseCodeBytes("W1"));
  EXPECT_EQ(std::string(p.description).substr(0, 3), "Red");
  EXPECT_EQ(p.buyFraction, master_.buyFraction);
  EXPECT_FALSE(keys_->SawMessage(kMsgMasterSaveToLeave)) << "F10 saved before Esc";

  // Read again, the master item lists it; a code not typed yet is made from
  // a warehouse by F5.
  Run(std::string(kIntoList) + "Down F5 Enter Down Enter Enter Enter Enter Enter Enter F10 Esc");
  EXPECT_TRUE(keys_->SawMessage(kMsgSubItemLookupQuestion)) << keys_->All();
  const TagProduct made = Stored("AB-W2");
  ASSERT_EQ(MemberBytes(made.code), ItemCodeBytes("AB-W2")) << keys_->All();
  EXPECT_EQ(MemberBytes(made.warehouseCode), WarehouseCodeBytes("W2"));
  EXPECT_EQ(MemberBytes(made.masterItemCode), MasterCodeBytes("AB"));
  EXPECT_EQ(std::string(made.description).substr(0, 8), "Shirt-W2");
}

TEST_F(SubItemListScreen, ShiftF6DetachesOrDeletesTheRowsProduct) {
  masteritemfixture::Warehouses({"W3"});
  Rows("AB", {{"AB-W1", "W1"}, {"AB-W2", "W2"}, {"AB-W3", "W3"}});
  mastertyped::Stock("AB-W1", "3", "1");
  // Cancel is the answer offered. Delete AB-W1 (refused: stock), detach
  // AB-W2, cancel on AB-W3 then delete it.
  Run(std::string(kIntoList) +
      "Shift+F6 Left Enter Enter Down Shift+F6 Left Left Enter Shift+F6 Enter Shift+F6 Left Enter F10 Esc");
  EXPECT_TRUE(keys_->SawMessage(kMsgSubItemRemoveQuestion)) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(kMsgProdHasValue));
  EXPECT_EQ(MemberBytes(Stored("AB-W1").masterItemCode), MasterCodeBytes("AB"));
  const TagProduct detached = Stored("AB-W2");
  ASSERT_EQ(MemberBytes(detached.code), ItemCodeBytes("AB-W2")) << keys_->All();
  EXPECT_EQ(MemberBytes(detached.masterItemCode), MasterCodeBytes(""));
  EXPECT_EQ(MemberBytes(detached.warehouseCode), WarehouseCodeBytes(""));
  EXPECT_STREQ(Stored("AB-W3").code, "") << "deleted";
}

// The buy fraction takes what is typed only while no product names the
// master item: with one, the cursor passes it for the selling measure.
TEST_F(SubItemListScreen, TheFractionsAreFixedOnceAProductBelongsToTheMasterItem) {
  Rows("AB", {{"AB-W1", "W1"}});
  Run("\"CD\" Enter \"Socks\" F10 Esc");
  for (const char* code : {"AB", "CD"}) {
    SCOPED_TRACE(code);
    Run("\"" + std::string(code) + "\" Enter Enter*6 \"12\" F10 Esc");
    for (const TagMasterItem& m : All<TagMasterItem>(kMasterItemFile)) {
      if (MemberBytes(m.code) != MasterCodeBytes(code)) continue;
      const bool fixed = std::string(code) == "AB";
      EXPECT_EQ(m.buyFraction, fixed ? master_.buyFraction : 12) << keys_->All();
      EXPECT_STREQ(m.sellMeasure, fixed ? "12" : "");
    }
  }
}

TEST_F(SubItemListScreen, OnceInTheListEscAsksForASaveFirst) {
  Run(std::string(kIntoList) + "Esc Enter Up Esc Enter F10 Esc");
  EXPECT_TRUE(keys_->SawMessage(kMsgMasterSaveToLeave)) << keys_->All();
  EXPECT_FALSE(keys_->SawMessage(kMsgMasterDeleteQuestion));
  // Saved, the form starts afresh and Esc leaves at once.
  Run("\"AB\" Enter Esc Enter");
  EXPECT_FALSE(keys_->SawMessage(kMsgMasterSaveToLeave)) << keys_->All();
}

}  // namespace masteritemscreentest
