// The projection's working copy of the products: lazy copies from ZORPROD,
// changes kept apart from it, the reduced record, and the scratch folder that
// holds the file.
#include "core/codekeys.h"
#include "links/product_table.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bookscheck.h"
#include "company.h"
#include "core/datafiles.h"
#include "core/syspref.h"
#include "docs/doc_keys.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "fieldtypist.h"
#include "itemcompany.h"
#include "maint/product/product_screen.h"
#include "mastertyped.h"
#include "panelkit/util.h"
#include "processes.h"
#include "records/interfacepref_record.h"
#include "settingstyped.h"

namespace product_table_test {

namespace fs = std::filesystem;

class ProductTableTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    // The scratch folders of this test go under a temporary folder of its own.
    const char* old = getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    tmp_ = dir_ + "/tmp";
    fs::create_directories(tmp_);
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    products_.Close();
    NxFaultClear();
    PkProgramDateSet(0);
    if (hadTmp_)
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    CompanyFolder::TearDown();
  }
  // The company made as File > New makes it, the ledger on line; P1 typed
  // on the product screen (department HW, 12 units a buying and 3 a selling
  // measure, price 7, last cost 4), 9 units as its beginning balance, last
  // year's sales of 50 on its history screen, and 2 units held by an
  // unposted invoice to C1 (typed 0.2: no whole selling measure, 2 units).
  TagProduct TypedP1() {
    PkProgramDateSet(20240315);
    itemcompany::Made(dir_, "Product Table Company");
    if (HasFatalFailure()) return {};
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Accounts({{"1010", "Cash", "A"}, {"2300", "Sales tax", "L"}});
    mastertyped::BankAccount("1010", 1);
    settingstyped::Interface({{kIfaceCash, "1010"}});
    mastertyped::Tax("STAX", "2300", "0");
    mastertyped::Customer(
        "C1", {{kCVFieldName, "Customer C1"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "STAX"}, {kCFieldTerms, "N30"}});
    mastertyped::Product("P1", {{kProdFieldDescription, "Item P1"},
                                {kProdFieldDepartment, "HW"},
                                {kProdFieldLastCost, "4"},
                                {kProdFieldBuyFraction, "12"},
                                {kProdFieldSellFraction, "3"},
                                {kProdFieldPrice, "7"}});
    mastertyped::Stock("P1", "0.9", "4");
    {
      // Last year's sales, the third group of the history window.
      fieldtypist::Typist typed("\"P1\" Enter Shift+F3", {{16, "\"50\""}}, "Enter F10 Esc");
      ProductScreen screen;
      screen.Run(nullptr);
      EXPECT_EQ(typed.Missed(), "") << typed.All();
      EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    }
    dockeys::DocKeys keys("Enter \"031524\" Enter \"C1\" Enter F10 " + dockeys::Row("P1", 0.2) + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
    char key[kItemCodeSize] = {};
    ItemCodeForm(key, "P1");
    const TagProduct r = ReadBack<TagProduct>(kProductFile, key, sizeof key);
    EXPECT_EQ(r.quantityOnHand, 9);
    EXPECT_EQ(r.quantityCommitted, 2);
    EXPECT_EQ(r.historySales[2], 50);
    EXPECT_BOOKS_AGREE(dir_);
    return r;
  }
  std::string Raw(const char* code) {
    char key[256] = {};
    std::strcpy(key, code);
    TagProduct p;
    NxSetDefaults(products_.get(), 0, -1);
    if (NxRead(nx::kOpGetEqual, products_.get(), key, &p, sizeof p) != 0) return {};
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
  }
  static int Entries(const std::string& folder) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
  }

  FileHandle products_;
  std::string tmp_, oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(ProductTableTest, TheFirstReadCopiesAndChangesStayInTheTable) {
  const TagProduct p1 = TypedP1();
  products_ = company::Opened(kProductFile);
  const std::string before = Raw(p1.code);
  ProductTable table;
  ASSERT_EQ(table.Create(products_.get()), 0);

  TagProduct got;
  ASSERT_EQ(table.Read(p1.code, &got), 0);
  EXPECT_EQ(got.lastCost, 4);
  EXPECT_EQ(got.quantityOnHand, 9);
  got.lastCost = 12.50;
  got.quantityOnHand = 3;
  ASSERT_EQ(table.Modify(nx::kOpUpdate, &got), 0);

  // Gone from ZORPROD meanwhile (put directly: the product screen keeps a
  // product with stock): the table still has it.
  char key[256] = {};
  std::strcpy(key, p1.code);
  TagProduct scratch;
  ASSERT_EQ(NxRead(nx::kOpGetEqual, products_.get(), key, &scratch, sizeof scratch), 0);
  const std::string kept(reinterpret_cast<const char*>(&scratch), sizeof scratch);
  ASSERT_EQ(NxWrite(nx::kOpDelete, products_.get(), nullptr, &scratch, sizeof scratch), 0);
  std::memset(&got, 0x5A, sizeof got);
  ASSERT_EQ(table.Read(p1.code, &got), 0);
  EXPECT_EQ(got.lastCost, 12.50);
  EXPECT_EQ(got.quantityOnHand, 3);
  EXPECT_EQ(kept, before);  // ZORPROD held its own values all along
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(ProductTableTest, AReadGivesTheKeptFieldsAndZerosElsewhere) {
  const TagProduct p1 = TypedP1();
  products_ = company::Opened(kProductFile);
  ProductTable table;
  ASSERT_EQ(table.Create(products_.get()), 0);
  TagProduct got;
  std::memset(&got, 0x5A, sizeof got);
  ASSERT_EQ(table.Read(p1.code, &got), 0);

  TagProduct want{};
  std::memcpy(want.code, p1.code, sizeof want.code);
  DepartmentCodeForm(want.departmentCode, "HW");
  want.productType = p1.productType;
  want.buyFraction = 12;
  want.sellFraction = 3;
  want.salesPrice = 7;  // the one price carried
  want.lastCost = p1.lastCost;
  want.standardCost = p1.standardCost;
  want.averageCost = p1.averageCost;
  want.inventoryValue = p1.inventoryValue;
  want.quantityOnHand = 9;
  want.quantityCommitted = 2;
  EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
  EXPECT_EQ(got.historySales[2], 0);

  // A product neither file holds: reported once on ZORPROD.
  EXPECT_EQ(table.Read("NOPE", &got), 4);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].status, 4);
  EXPECT_EQ(corefiles::Reports()[0].operation, nx::kOpGetEqual);
  EXPECT_EQ(fs::path(corefiles::Reports()[0].path).filename(), "ZORPROD.DB");
}

TEST_F(ProductTableTest, WriteFailuresAreReportedOnceWithTheirOperation) {
  const TagProduct p1 = TypedP1();
  products_ = company::Opened(kProductFile);
  ProductTable table;
  ASSERT_EQ(table.Create(products_.get()), 0);
  TagProduct got;
  // An update of a product never read: the table has no such record.
  EXPECT_EQ(table.Modify(nx::kOpUpdate, &p1), 4);
  NxFaultSet(kProductTableFileName, nx::kFaultWrite, 1, nx::kDiskFull);
  EXPECT_EQ(table.Read(p1.code, &got), nx::kDiskFull);
  NxFaultClear();
  ASSERT_EQ(corefiles::Reports().size(), 2u);
  EXPECT_EQ(corefiles::Reports()[0].operation, nx::kOpUpdate);
  EXPECT_EQ(corefiles::Reports()[1].status, nx::kDiskFull);
  EXPECT_EQ(corefiles::Reports()[1].operation, nx::kOpInsert);
  EXPECT_EQ(table.Read(p1.code, &got), 0);
}

TEST_F(ProductTableTest, TheFileLivesInAScratchFolderThatGoesWithIt) {
  TypedP1();
  products_ = company::Opened(kProductFile);
  std::string folder;
  {
    ProductTable table;
    ASSERT_EQ(table.Create(products_.get()), 0);
    folder = fs::path(table.Path()).parent_path().string();
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(tmp_));
    EXPECT_EQ(fs::path(table.Path()).filename(), kProductTableFileName);
    EXPECT_EQ(NxExists((dir_ + "/" + kProductTableFileName).c_str()), nx::kFileNotFound);
    // Made again over a table: the first one goes.
    ASSERT_EQ(table.Create(products_.get()), 0);
    EXPECT_FALSE(fs::exists(folder));
    folder = fs::path(table.Path()).parent_path().string();
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(table.Delete(), 0);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(table.Delete(), 0);
    ASSERT_EQ(table.Create(products_.get()), 0);
    folder = fs::path(table.Path()).parent_path().string();
  }
  // Left without a delete: the table's end removes it.
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(Entries(tmp_), 0);
}

TEST_F(ProductTableTest, AFailedCreateLeavesNothingAndRemovesNothingElse) {
  TypedP1();
  products_ = company::Opened(kProductFile);
  // A file of that name in the company folder is none of the table's.
  const std::string stray = dir_ + "/" + kProductTableFileName;
  corefiles::Touch(stray);
  setenv("TMPDIR", (dir_ + "/missing").c_str(), 1);
  EXPECT_NE(ProductTableCreate(products_.get()), 0);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].operation, 0);
  EXPECT_FALSE(ProductTableOfProcess().IsOpen());
  EXPECT_EQ(ProductTableDelete(), 0);
  EXPECT_EQ(NxExists(stray.c_str()), 0);
  EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

TEST_F(ProductTableTest, TheExportsWorkOnTheProcessTable) {
  const TagProduct p1 = TypedP1();
  products_ = company::Opened(kProductFile);
  ASSERT_EQ(ProductTableCreate(products_.get()), 0);
  TagProduct got;
  ASSERT_EQ(ProductTableRead(p1.code, &got), 0);
  got.averageCost = 5.25;
  ASSERT_EQ(ProductTableModify(nx::kOpUpdate, &got), 0);
  ASSERT_EQ(ProductTableRead(p1.code, &got), 0);
  EXPECT_EQ(got.averageCost, 5.25);
  const std::string path = ProductTableOfProcess().Path();
  EXPECT_EQ(ProductTableDelete(), 0);
  EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
}

TEST_F(ProductTableTest, TwoStationsAtOnceNeverSeeEachOthersChanges) {
  const TagProduct p1 = TypedP1();
  const std::string company = dir_;
  // Each station waits at two points until the other is there too.
  auto meet = [&](int i, const char* point) {
    std::ofstream(company + "/" + point + std::to_string(i)).put('x');
    const std::string other = company + "/" + point + std::to_string(1 - i);
    for (int n = 0; n < 1000 && !fs::exists(other); ++n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(other);
  };
  bool ok = testproc::InProcesses(2, [&](int i) {
    FileHandle products;
    if (products.Open(kProductFile) != 0) return 1;
    ProductTable table;
    if (table.Create(products.get()) != 0) return 2;
    TagProduct got;
    if (table.Read(p1.code, &got) != 0) return 3;
    got.lastCost = 100 + i;
    got.quantityOnHand = 10 * (i + 1);
    if (table.Modify(nx::kOpUpdate, &got) != 0) return 4;
    if (!meet(i, "written")) return 5;
    if (table.Read(p1.code, &got) != 0 || got.lastCost != 100 + i || got.quantityOnHand != 10 * (i + 1)) return 6;
    if (!meet(i, "checked")) return 7;
    if (table.Delete() != 0) return 8;
    return 0;
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Entries(tmp_), 0);
  products_ = company::Opened(kProductFile);
  TagProduct onFile;
  char key[256] = {};
  std::strcpy(key, p1.code);
  ASSERT_EQ(NxRead(nx::kOpGetEqual, products_.get(), key, &onFile, sizeof onFile), 0);
  EXPECT_EQ(onFile.lastCost, p1.lastCost);
  EXPECT_EQ(onFile.quantityOnHand, 9);
}

}  // namespace product_table_test
