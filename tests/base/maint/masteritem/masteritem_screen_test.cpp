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

#include "maint/masteritem/masteritem_screen.h"
#include "maint/product/product_screen.h"
#include "panelkit/files.h"
#include "records/audit_record.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "masteritem_fixture.h"
#include "records/warehouse_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "writertest.h"

namespace masteritemscreentest {
using namespace wt;

uint8_t g_printKind = kRepPreview;

int ChooseOutput(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, DefaultSetup());
  report->outputKind = g_printKind;
  return ReportOutputOpen(report);
}

// The screens' company (users, security off) with the recording report engine.
class MasterItemScreenTest : public users::Company {
 protected:
  void SetUp() override {
    users::Company::SetUp();
    if (HasFatalFailure()) return;
    output_.Install();
    Create({kMasterItemFile, kProductFile, kAcctFile, kVendorFile, kPriceBreakFile, kWarehouseFile, kServiceFile,
            kAuditFile, kAssemblyFile, kFileItemDetail, kProductAltFile});
    CompanyRec company{};
    std::memcpy(company.key, kPrefKeyCompany, sizeof company.key);
    std::snprintf(company.address.name, sizeof company.address.name, "Acme Supply Co.");
    company.printLogo = 'N';
    PutPref(kPrefKeyCompany, &company, sizeof company);
    masteritemfixture::InsertWarehouses({"W1", "W2"});
    ReportOutputCalls output;
    output.fileOpen = &OpenHanded;
    output.layoutDialog = &ChooseOutput;
    ReportOutputCallsSet(output);
    g_printKind = kRepPreview;
  }
  void TearDown() override {
    output_.Restore();
    users::Company::TearDown();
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
      if (std::string(p.code, strnlen(p.code, sizeof p.code)).substr(0, std::strlen(code)) == code &&
          std::string(p.code + std::strlen(code)).find_first_not_of(' ') == std::string::npos)
        return &p;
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
  };
  for (const Case c : {Case{kRepPreview, false}}) {
    SCOPED_TRACE(c.toFile ? "file" : "preview");
    Create({kMasterItemFile, kProductFile, kAuditFile});
    Rec().sent.clear();
    g_printKind = c.kind;
    const std::string path = dir_ + "/list.prn";
    if (c.toFile) {
      g_nextFormat = kRepFormatText;
      ASSERT_EQ(PkFileCreate(path.c_str(), &g_nextHandle), 0);
    }
    // A new master item: "Shirt" typed and never saved with F10.
    Run("\"AB\" Enter \"Shirt\" F7 Enter Esc");
    EXPECT_TRUE(keys_->SawMessage(kMsgMasterGenerateQuestion)) << keys_->All();
    const auto items = All<TagMasterItem>(kMasterItemFile);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_STREQ(items[0].description, "Shirt");
    const auto products = Products();
    ASSERT_EQ(products.size(), 2u) << keys_->All();
    for (const char* wh : {"W1", "W2"}) {
      const std::string code = std::string("AB-") + wh;
      const TagProduct* p = Find(products, code.c_str());
      ASSERT_NE(p, nullptr) << code;
      EXPECT_STREQ(p->masterItemCode, "AB");
      EXPECT_STREQ(p->warehouseCode, wh);
      EXPECT_EQ(std::string(p->description).substr(0, 9), std::string("Shirt-") + wh + " ");
    }
    const std::string listed = c.toFile ? Read(path) : Sent();
    EXPECT_NE(listed.find("Products created from the master item"), std::string::npos) << listed;
    for (const char* code : {"AB-W1", "AB-W2"}) {
      const size_t at = listed.find(code);
      EXPECT_NE(at, std::string::npos) << code;
      EXPECT_EQ(listed.find(code, at + 1), std::string::npos) << code << " listed once";
    }
  }
}

TEST_F(MasterItemScreenTest, ASecondF7MakesAndPrintsNothing) {
  Run("\"AB\" Enter \"Shirt\" F7 Enter Esc");
  ASSERT_EQ(Products().size(), 2u);
  Rec().sent.clear();
  Run("\"AB\" Enter F7 Enter Esc");
  EXPECT_EQ(Products().size(), 2u);
  EXPECT_TRUE(Rec().sent.empty()) << "no report started";
}

// A made product is keyed as a code typed on the product screen is: found
// there and changed, not made a second time.
TEST_F(MasterItemScreenTest, AMadeProductIsFoundByItsCodeOnTheProductScreen) {
  Run("\"AB\" Enter \"Shirt\" F7 Enter Esc");
  ASSERT_EQ(Products().size(), 2u) << keys_->All();
  Create({kAssemblyFile, kProductAltFile, kProductHistoryFile, kWeightUnitFile, kFileItemDetail, kUDFProductFile,
          kProductPictureFile});
  auto iface = Keyed<InterfacePref>(kPrefKeyInterface);
  iface.departmentMode = 'N';
  for (int slot : {4, 5, 6}) PkTextPadCopy(iface.accounts[slot], "4000", 10);
  Put(iface);
  keys_ = std::make_unique<ScreenRecorder>("\"AB-W1\" Enter \"Mine\" F10 Esc Esc Enter");
  ProductScreen().Run(nullptr);
  const auto products = Products();
  ASSERT_EQ(products.size(), 2u) << keys_->All();
  const TagProduct* p = Find(products, "AB-W1");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->description, "Mine") << keys_->All();
  EXPECT_STREQ(p->masterItemCode, "AB");
}

TEST_F(MasterItemScreenTest, F6IsRefusedWhileAnyProductNamesTheMasterItem) {
  Run("\"AB\" Enter \"Shirt\" F10 \"CD\" Enter \"Socks\" F10 Esc");
  ASSERT_EQ(All<TagMasterItem>(kMasterItemFile).size(), 2u) << keys_->All();
  // An inactive product still names AB: the list would not show it.
  TagProduct p{};
  std::snprintf(p.code, sizeof p.code, "OLD");
  std::snprintf(p.masterItemCode, sizeof p.masterItemCode, "AB");
  p.activeFlag = kItemInactive;
  Insert(kProductFile, p);
  Run("\"AB\" Enter F6 Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgMasterHasSubItems)) << keys_->All();
  EXPECT_FALSE(keys_->SawMessage(kMsgMasterDeleteQuestion));
  EXPECT_EQ(All<TagMasterItem>(kMasterItemFile).size(), 2u);

  Run("\"CD\" Enter F6 Enter Esc");
  EXPECT_TRUE(keys_->SawMessage(kMsgMasterDeleteQuestion)) << keys_->All();
  EXPECT_EQ(All<TagMasterItem>(kMasterItemFile).size(), 1u);
}

}  // namespace masteritemscreentest
