// Warehouses run headless: the product check before a delete and the bytes
// of the record the screen does not show.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/warehouse/warehouse_screen.h"
#include "records/product_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "itemcompany.h"
#include "masteritem/masteritem_fixture.h"

namespace warehousetest {

// Plays typed key scripts on the warehouse screen and checks the stored records through a separate
// handle, held open for the whole test. The company has to exist before that handle is opened, and
// the handle is closed before the base class tears down. Put types a warehouse and reads it back
// through Get, ProductIn makes a product that names one, and Run keeps its recorder so that a test
// can ask afterwards which messages appeared.
class WarehouseTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Warehouse Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    ASSERT_EQ(h_.Open(kWarehouseFile), 0);
  }
  void TearDown() override {
    // Members are destroyed only after TearDown has returned, so without this call the file would
    // still be open during the base class's TearDown.
    h_.Close();
    CompanyFolder::TearDown();
  }
  TagWarehouse Make(const char* code, const char* name) {
    // Starts from zeroed bytes, so fields a test doesn't set hold zeros; nothing is written to the
    // file here.
    TagWarehouse w{};
    WarehouseCodeForm(w.code, code);
    std::snprintf(w.lines[0], sizeof w.lines[0], "%s", name);
    return w;
  }
  // The warehouse typed on its screen: its code and first line.
  void Put(const TagWarehouse& w) {
    // The stored form of the code is turned back into plain text for typing, and Get converts it
    // again for the lookup.
    const std::string code = FieldTextOf(w.code, sizeof w.code);
    ScreenRecorder typed("\"" + code + "\" Enter \"" + w.lines[0] + "\" F10 Esc");
    EXPECT_EQ(EditWarehouses(nullptr), 0);
    TagWarehouse stored{};
    ASSERT_TRUE(Get(code.c_str(), &stored)) << typed.All();
    ASSERT_STREQ(stored.lines[0], w.lines[0]);
  }
  bool Get(const char* code, TagWarehouse* out) {
    // Selects key path 0 each time, so the lookup doesn't depend on how the handle was used
    // before.
    NxSetDefaults(h_.get(), 0, -1);
    char key[8] = {};
    WarehouseCodeForm(key, code);
    // False means any status other than 0, not only a missing record.
    return NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
  }
  // A product in the warehouse: a row typed in a master item's list.
  void ProductIn(const char* warehouse) {
    // For "MN" this gives master "MMN" holding product "P-MN", so each warehouse gets codes of its
    // own.
    const std::string master = std::string("M") + warehouse, product = std::string("P-") + warehouse;
    masteritemfixture::Master(master.c_str(), "Items", {{product.c_str(), warehouse}});
  }
  void Run(const std::string& script) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    EXPECT_EQ(EditWarehouses(nullptr), 0);
  }

  FileHandle h_;
  // Holds the recorder of the latest Run only; check its messages before the next Run replaces it.
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(WarehouseTest, AWarehouseAProductNamesIsKept) {
  Put(Make("MN", "Main"));
  Put(Make("NO", "North"));
  ProductIn("MN");
  Run("\"MN\" Enter F6 Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgWarehouseInUse)) << keys_->All();
  // The product check comes before the question, so a warehouse in use is refused without the user
  // being asked.
  EXPECT_FALSE(keys_->SawMessage(kMsgWarehouseDeleteQuestion));
  TagWarehouse w{};
  EXPECT_TRUE(Get("MN", &w));

  // No product names NO, so the same F6 reaches the question and the record goes; the refusal
  // above therefore depends on the product.
  Run("\"NO\" Enter F6 Enter Esc");
  EXPECT_TRUE(keys_->SawMessage(kMsgWarehouseDeleteQuestion)) << keys_->All();
  EXPECT_FALSE(Get("NO", &w));
}

TEST_F(WarehouseTest, AProductFileThatCannotBeReadKeepsTheWarehouse) {
  Put(Make("MN", "Main"));
  // With the product file gone the check cannot tell whether MN is used. The screen has to report
  // the error and keep the record, not take the failure for "no products".
  ASSERT_EQ(NxDelete(FilePath(kProductFile)), 0);
  Run("\"MN\" Enter F6 Enter Esc Enter");
  TagWarehouse w{};
  EXPECT_TRUE(Get("MN", &w)) << keys_->All();
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORPROD"));
}

TEST_F(WarehouseTest, BytesNotOnTheScreenSurviveAnEdit) {
  // Inserted directly because Put types just the code and the first line and could not fill the
  // other fields.
  TagWarehouse w = Make("MN", "Main");
  std::snprintf(w.lines[4], sizeof w.lines[4], "Fifth line");
  std::snprintf(w.email, sizeof w.email, "ops@example.co");
  // Neighbouring bytes differ, so a cleared or shifted block fails the comparison below.
  for (size_t i = 0; i < sizeof w.blockRest; ++i) w.blockRest[i] = static_cast<uint8_t>(0xA0 + i);
  std::snprintf(w.country, sizeof w.country, "Canada");
  // Bytes no field of the screen shows, as another program's record holds them.
  ASSERT_EQ(NxWrite(nx::kOpInsert, h_.get(), nullptr, &w, sizeof w), 0);
  // Only the first line is retyped; the checks below fail if saving rebuilds the record from the
  // screen's fields alone.
  Run("\"MN\" Enter \"Main Street\" F10 Esc");
  TagWarehouse now{};
  ASSERT_TRUE(Get("MN", &now));
  EXPECT_STREQ(now.lines[0], "Main Street") << keys_->All();
  EXPECT_STREQ(now.lines[4], "Fifth line");
  EXPECT_EQ(std::memcmp(now.blockRest, w.blockRest, sizeof w.blockRest), 0);
  EXPECT_STREQ(now.email, "ops@example.co");
  EXPECT_STREQ(now.country, "Canada");
}

}  // namespace warehousetest
