// Edit > Serial Numbers of vantrel, headless: a serial number entered for a
// serialised product with the receipt that brought it in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "run.h"

namespace serialhosttest {

class SerialNumbers : public hostprog::CompanyTest {
 protected:
  SerialNumbers() : CompanyTest("serial") {}
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    // The sample keeps no products: one whose units carry serial numbers.
    FileHandle h;
    ASSERT_EQ(h.OpenPath((company_ + "/ZORPROD.DB").c_str()), 0);
    TagProduct p{};
    std::snprintf(p.code, sizeof p.code, "CAM");
    std::snprintf(p.description, sizeof p.description, "Camera");
    std::snprintf(p.warehouseCode, sizeof p.warehouseCode, "W1");
    p.activeFlag = kItemActive;
    p.serialFlag = 'Y';
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, &p, sizeof p), 0);
  }
};

TEST_F(SerialNumbers, ASerialNumberIsEnteredForASerialisedProduct) {
  // Serial Numbers is the eleventh entry of the Edit menu. Passing In Stock
  // saves the serial and enters the movements; the row is written as it is
  // left; F10 saves the serial again.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+E Down*10 Enter \"CAM\" Enter \"SN-100\" Enter Enter "
       "Enter \"R100\" Enter \"V1\" Enter Enter Enter F10",
       company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto serials = All<SerialNumRec>("ZORSNUM.DB");
  ASSERT_EQ(serials.size(), 1u) << r.out;
  EXPECT_EQ(hostprog::Trim(serials[0].itemCode, sizeof serials[0].itemCode), "CAM");
  EXPECT_EQ(hostprog::Trim(serials[0].serialNumber, sizeof serials[0].serialNumber), "SN-100");
  EXPECT_EQ(serials[0].inStock, 'Y') << "the received unit is in stock";
  const auto moves = All<SerialNumMove>("ZORSNDT.DB");
  ASSERT_EQ(moves.size(), 1u) << r.out;
  EXPECT_EQ(hostprog::Trim(moves[0].docNumber, sizeof moves[0].docNumber), "R100");
  EXPECT_EQ(moves[0].movement, kSerialMoveIn);
  EXPECT_EQ(serials[0].lastDate, moves[0].date);
  // The form starts over for the next serial after F10.
  EXPECT_NE(r.out.find("Serial Numbers"), std::string::npos) << r.out;
}

}  // namespace serialhosttest
