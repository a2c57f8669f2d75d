// Edit > Serial Numbers of vantrel, headless: a serial number entered for a
// serialised product with the receipt that brought it in.
#include <gtest/gtest.h>

#include <string>

#include "core/codekeys.h"
#include "hostprog.h"
#include "memberbytes.h"
#include "records/doc_record.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "run.h"

namespace serialhosttest {

class SerialNumbers : public hostprog::CompanyTest {
 protected:
  SerialNumbers() : CompanyTest("serial") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  // Vendor ACE with the shipped STAX and N30, and camera CAM made serialised
  // on the product screen; true when CAM is on file so.
  bool VendorAndCameraTyped() {
    for (const char* script : {"Alt+E \"v\" \"ACE\" Enter \"Ace Supply\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc",
                               "Alt+E \"p\" \"CAM\" Enter \"Camera\" Tab*34 \"Y\" F10 Esc"}) {
      const testrun::Result r = Keys(script);
      EXPECT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    }
    const auto products = All<TagProduct>("ZORPROD.DB");
    return products.size() == 1 && products[0].serialFlag == 'Y';
  }
};

TEST_F(SerialNumbers, ASerialNumberIsEnteredForASerialisedProduct) {
  ASSERT_TRUE(LedgerOnLine());
  ASSERT_TRUE(VendorAndCameraTyped());
  // Serial Numbers is the eleventh entry of the Edit menu. Passing In Stock
  // saves the serial and enters the movements; the row is written as it is
  // left; F10 saves the serial again.
  const testrun::Result r = testrun::Run(
      {Vantrel(), "--keys",
       "Alt+E Down*10 Enter \"CAM\" Enter \"SN-100\" Enter Enter "
       "Enter \"R100\" Enter \"ACE\" Enter Enter Enter F10",
       company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto serials = All<SerialNumRec>("ZORSNUM.DB");
  ASSERT_EQ(serials.size(), 1u) << r.out;
  EXPECT_EQ(MemberBytes(serials[0].itemCode), ItemCodeBytes("CAM"));
  EXPECT_EQ(hostprog::Trim(serials[0].serialNumber, sizeof serials[0].serialNumber), "SN-100");
  EXPECT_EQ(serials[0].inStock, 'Y') << "the received unit is in stock";
  const auto moves = All<SerialNumMove>("ZORSNDT.DB");
  ASSERT_EQ(moves.size(), 1u) << r.out;
  EXPECT_EQ(hostprog::Trim(moves[0].docNumber, sizeof moves[0].docNumber), "R100");
  EXPECT_EQ(moves[0].movement, kSerialMoveIn);
  EXPECT_EQ(hostprog::Trim(moves[0].custVendCode, sizeof moves[0].custVendCode), "ACE");
  EXPECT_EQ(serials[0].lastDate, moves[0].date);
  // The form starts over for the next serial after F10.
  EXPECT_NE(r.out.find("Serial Numbers"), std::string::npos) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

// With the ledger and register on: CAM made serialised on its own screen,
// vendor ACE and customer SMITH with the shipped STAX and N30. A receiving
// brings in unit SN-100 (its serial typed in the box the quantity opens),
// an invoice sells it; each is opened again through header, lines and
// footer and saved once more, and the invoice is deleted, which puts the
// unit back in stock. The books agree after each step.
TEST_F(SerialNumbers, AUnitReceivedAndInvoicedKeepsTheBooks) {
  ASSERT_TRUE(LedgerOnLine());
  ASSERT_TRUE(VendorAndCameraTyped());
  ASSERT_TRUE(CustomerTyped("SMITH", "Smith Hardware"));
  const struct {
    const char* step;
    const char* script;
    char inStock;
    double available;  // on hand less committed (an invoice commits until posted)
  } steps[] = {
      {"received", "Alt+D \"m\" Enter Enter \"ACE\" Enter F10 \"CAM\" Enter Enter \"1\" Enter \"SN-100\" F10 \"100\" "
                   "Enter Enter Enter F10 F10 Esc Esc Esc Esc Esc Esc",
       'Y', 1},
      {"receiving saved again", "Alt+D \"m\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 'Y', 1},
      {"invoiced", "Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"CAM\" Enter Enter \"1\" Enter \"SN-100\" F10 Enter "
                   "\"150\" Enter Enter F10 F10 Esc Esc Esc Esc Esc Esc",
       'N', 0},
      {"invoice saved again", "Alt+D \"i\" \"1\" Enter F10 F10 F10 Esc Esc Esc Esc Esc Esc", 'N', 0},
      {"invoice deleted", "Alt+D \"i\" \"1\" Enter F10 F10 F6 \"Y\" Esc", 'Y', 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    const testrun::Result r = Keys(s.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto serials = All<SerialNumRec>("ZORSNUM.DB");
    ASSERT_EQ(serials.size(), 1u) << r.out;
    EXPECT_EQ(hostprog::Trim(serials[0].serialNumber, sizeof serials[0].serialNumber), "SN-100");
    EXPECT_EQ(serials[0].inStock, s.inStock) << r.out;
    const TagProduct cam = All<TagProduct>("ZORPROD.DB")[0];
    EXPECT_DOUBLE_EQ(cam.quantityOnHand - cam.quantityCommitted, s.available) << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
  // The movement in alone: the saves again added none, and the deletion
  // took the one out away.
  const auto moves = All<SerialNumMove>("ZORSNDT.DB");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].movement, kSerialMoveIn);
  EXPECT_EQ(All<TagBiPoHeader>("ZORPOHD.DB").size(), 1u);
  const auto invoices = All<TagBiPoHeader>("ZORINHD.DB");
  ASSERT_EQ(invoices.size(), 1u);
  EXPECT_EQ(invoices[0].deleted, 'Y');
}

}  // namespace serialhosttest
