// Edit > Serial Numbers through the command runner: a serial and one
// movement typed in, saved and read back; an item without serial numbers
// refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "commandtable.h"
#include "core/datafiletable.h"
#include "core/screenfields.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "menucompany.h"

namespace serialcommandtest {

class SerialCommand : public MenuCompany {
 protected:
  void SetUp() override {
    SetUpWith({kSerialNumberFile, kSerialDetailFile, kProductFile, kServiceFile, kCustomerFile, kVendorFile});
    if (HasFatalFailure()) return;
    Insert(kProductFile, Product("CAM", 'Y'));
    Insert(kProductFile, Product("BOLT", 'N'));
  }
  static TagProduct Product(const char* code, char serialFlag) {
    TagProduct p{};
    std::snprintf(p.code, sizeof p.code, "%s", code);
    p.activeFlag = kItemActive;
    p.serialFlag = serialFlag;
    std::snprintf(p.warehouseCode, sizeof p.warehouseCode, "W1");
    return p;
  }
};

TEST_F(SerialCommand, ASerialAndItsMovementAreSavedAndReadBack) {
  users::Screens screens(
      "\"CAM\" Enter \"SN-1\" Enter Enter "       // item, serial, in stock: into the grid
      "Enter \"R100\" Enter \"V7\" Enter Enter Enter "  // a received unit, today, added
      "F10 Esc Esc");
  EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
  EXPECT_TRUE(screens.Saw("Serial Numbers")) << screens.All();
  EXPECT_TRUE(screens.Saw("W1")) << "the product's warehouse\n" << screens.All();

  const auto serials = All<SerialNumRec>(kSerialNumberFile);
  ASSERT_EQ(serials.size(), 1u) << screens.All();
  EXPECT_EQ(FieldTextOf(serials[0].itemCode, sizeof serials[0].itemCode), "CAM");
  EXPECT_EQ(FieldTextOf(serials[0].serialNumber, sizeof serials[0].serialNumber), "SN-1");
  EXPECT_EQ(serials[0].inStock, 'Y') << "the added unit is in stock";

  const auto moves = All<SerialNumMove>(kSerialDetailFile);
  ASSERT_EQ(moves.size(), 1u) << screens.All();
  const SerialNumMove& m = moves[0];
  EXPECT_EQ(FieldTextOf(m.serialNumber, sizeof m.serialNumber), "SN-1");
  EXPECT_EQ(m.source, 'P');
  EXPECT_EQ(m.docType, 'I');
  EXPECT_EQ(FieldTextOf(m.docNumber, sizeof m.docNumber), "R100");
  EXPECT_EQ(FieldTextOf(m.custVendCode, sizeof m.custVendCode), "V7");
  EXPECT_EQ(m.movement, kSerialMoveIn);
  EXPECT_EQ(m.link, 0);
  EXPECT_EQ(serials[0].lastDate, m.date);
  EXPECT_NE(m.date, 0);
}

TEST_F(SerialCommand, AnItemWithoutSerialNumbersIsRefused) {
  users::Screens screens("\"BOLT\" Enter Esc Esc Esc");
  EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
  EXPECT_TRUE(screens.SawMessage(1339)) << screens.All();
  EXPECT_TRUE(All<SerialNumRec>(kSerialNumberFile).empty());
}

}  // namespace serialcommandtest
