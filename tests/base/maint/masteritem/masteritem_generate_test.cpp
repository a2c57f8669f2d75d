// Generating a master item's products for every warehouse, listed on a report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/auditlog.h"
#include "maint/masteritem/masteritem_generate.h"
#include "masteritem_fixture.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "usersfolder.h"
#include "records/warehouse_record.h"
#include "writertest.h"

namespace masteritemgeneratetest {

// Makes products from a master item held in memory, one for each warehouse on file, and checks the
// counts returned, the stored products and the printed report against each other. SetUp leaves
// warehouses W1 and W2 and the item "AB" with a buy fraction of 2. Run opens its own set of files
// on each call, so a test can run it again and see what the first run left to do.
class Generate : public wt::WriterTest {
 protected:
  void SetUp() override {
    wt::WriterTest::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Generate Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    masteritemfixture::Warehouses({"W1", "W2"});
    masteritemfixture::ShirtMaster(item_, 2);
  }
  SubItemsMade Run(const std::string& path) {
    TagRepInfo r;
    StartOnFile(&r, kRepFormatText, path);
    company::OpenedFiles f({kProductFile, kWarehouseFile, kServiceFile});
    AuditLog audit;
    const SubItemsMade made =
        GenerateSubItems(item_, {f[0], f[1], f[2]}, audit, &r, {"Products made", "Too long: %s"});
    // The report is ended before Run returns, because the tests read its file straight afterwards.
    ReportEnd(&r);
    return made;
  }
  std::string Out(const char* name) const { return dir_ + "/" + name; }
  static bool Product(const char* code, TagProduct* out) {
    // On a match the product is copied out before true is returned; otherwise *out stays as it
    // was.
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (MemberBytes(p.code) == ItemCodeBytes(code)) return *out = p, true;
    return false;
  }
  CMasterItem item_;
};

TEST_F(Generate, MakesEachMissingProductOnceAndListsIt) {
  {
    company::OpenedFiles f({kProductFile, kWarehouseFile, kServiceFile});
    EXPECT_TRUE(SubItemsMissing(item_, {f[0], f[1], f[2]}));
  }
  const SubItemsMade made = Run(Out("gen.prn"));
  EXPECT_EQ(made.created, 2);
  EXPECT_EQ(made.status, 0);
  const std::string text = Read(Out("gen.prn"));
  EXPECT_NE(text.find("Products made"), std::string::npos);
  EXPECT_NE(text.find("AB-W1"), std::string::npos);
  EXPECT_NE(text.find("Shirt-W2"), std::string::npos);

  TagProduct p{};
  ASSERT_TRUE(Product("AB-W2", &p));
  EXPECT_EQ(MemberBytes(p.masterItemCode), masteritemfixture::MasterCodeBytes("AB"));
  EXPECT_EQ(MemberBytes(p.warehouseCode), masteritemfixture::WarehouseCodeBytes("W2"));
  // "Shirt-W2" has 8 characters, and 22 blanks fill the description to 30.
  EXPECT_EQ(std::string(p.description), "Shirt-W2" + std::string(22, ' '));
  EXPECT_EQ(p.buyFraction, 2);

  {
    company::OpenedFiles f({kProductFile, kWarehouseFile, kServiceFile});
    EXPECT_FALSE(SubItemsMissing(item_, {f[0], f[1], f[2]}));
  }
  const SubItemsMade again = Run(Out("again.prn"));
  EXPECT_EQ(again.created, 0);
  // A run that makes nothing does not print the heading either.
  EXPECT_EQ(Read(Out("again.prn")).find("Products made"), std::string::npos);
}

TEST_F(Generate, AServiceCodeIsNeverMadeAndALongCodeIsPrintedOnly) {
  mastertyped::Service("AB-W2", {});
  masteritemfixture::Warehouses({"W33"});
  // A stored code that fills its whole width, NUL included.
  std::memcpy(item_.pItem()->code, "ABCDEFGHIJK", kMasterCodeSize);
  SubItemsMade made = Run(Out("long.prn"));
  // Eleven characters, a dash and W33 come to 15, one more than fits. With W1 or W2 the code has
  // 14, so those two products are made.
  EXPECT_EQ(made.tooLong, 1) << "ABCDEFGHIJK-W33";
  EXPECT_EQ(made.created, 2);
  EXPECT_NE(Read(Out("long.prn")).find("Too long: ABCDEFGHIJK-W33"), std::string::npos);

  // Back to "AB", so that the code made for W2 meets the service AB-W2.
  MasterItemCodeForm(item_.pItem()->code, "AB");
  made = Run(Out("svc.prn"));
  EXPECT_EQ(made.services, 1);
  EXPECT_EQ(made.created, 2) << "W1 and W33";
  TagProduct p{};
  EXPECT_FALSE(Product("AB-W2", &p));
}

}  // namespace masteritemgeneratetest
