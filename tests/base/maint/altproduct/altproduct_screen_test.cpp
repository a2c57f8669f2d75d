// The alternative products of a product, reached with Alt+P from the product
// screen run headless: the list saved in order, the codes refused, F6 and
// Esc, and a failed insert keeping the rows already on file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/udflabels.h"
#include "maint/altproduct/altproduct_screen.h"
#include "maint/product/product_init.h"
#include "maint/product/product_screen.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/altproduct_record.h"
#include "records/interfacepref_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "records/acctnumber.h"

namespace altproducttest {

constexpr int kMsgAltIsProduct = 1832;
constexpr int kMsgAltNonInventory = 5652;
constexpr int kMsgAltTwice = 1759;

class AltProductTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Alternatives Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    for (const char* code : {"P1", "A", "B", "C"})
      mastertyped::Product(code, {{kProdFieldDescription, std::string(code) + " item"}});
    mastertyped::Product("N", {{kProdFieldDescription, "N item"}, {kProdFieldType, "I"}});
  }
  void TearDown() override {
    NxFaultClear();
    CKyUDFSMngr::ResetForTests();
    CompanyFolder::TearDown();
  }

  // P1's alternatives typed on their screen and saved.
  void OldRows(std::initializer_list<const char*> codes) {
    std::string keys;
    for (const char* code : codes) keys += std::string("\"") + code + "\" Enter ";
    Run(keys + "F10 Esc Esc");
    ASSERT_EQ(Rows().size(), codes.size()) << keys_->All();
  }
  // "product line code description" of each row on file, in key order.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (const TagAltProduct& r : All<TagAltProduct>(kProductAltFile))
      out.push_back(ItemCodeShown(r.productCode) + " " + std::to_string(r.line) + " " + ItemCodeShown(r.altCode) + " " +
                    r.description);
    return out;
  }
  // Alt+P on product P1, then the keys of the alternatives screen.
  void Run(const std::string& keys) {
    keys_ = std::make_unique<ScreenRecorder>("\"P1\" Enter Alt+P " + keys);
    ProductScreen screen;
    screen.Run(nullptr);
  }
  bool Saw(int message) const { return keys_->SawMessage(message); }

  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(AltProductTest, TheListIsSavedInItsOrderNumberedWithoutGaps) {
  Run("\"A\" Enter \"B\" Enter \"C\" Enter Up Up Shift+F6 F10");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"P1 0 A A item", "P1 1 C C item"})) << keys_->All();
  EXPECT_TRUE(keys_->Saw(" Alternative Products "));
}

TEST_F(AltProductTest, TheLinesOnFileAreShownAndKeptWhenLeftAlone) {
  OldRows({"A", "B"});
  Run("\"C\" Enter F10");
  for (const char* shown : {"A              A item", "B              B item"})
    EXPECT_TRUE(keys_->Saw(shown)) << shown << keys_->All();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"P1 0 A A item", "P1 1 B B item", "P1 2 C C item"}))
      << keys_->All();
}

// A refused code is blanked and the empty line is no line.
TEST_F(AltProductTest, CodesThatCannotBeAlternativesAreRefused) {
  const struct {
    const char* keys;
    int message;
    std::vector<std::string> rows;
  } cases[] = {
      {"\"P1\" Enter Enter \"A\" Enter F10", kMsgAltIsProduct, {"P1 0 A A item"}},
      {"\"N\" Enter Enter F10", kMsgAltNonInventory, {}},
      {"\"ZZ\" Enter Enter F10", kMsgProdAltNotOnFile, {}},
      {"\"A\" Enter \"A\" Enter Enter F10", kMsgAltTwice, {"P1 0 A A item"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(c.keys);
    EXPECT_TRUE(Saw(c.message)) << keys_->All();
    EXPECT_EQ(Rows(), c.rows);
    FileHandle alts;
    ASSERT_EQ(alts.Open(kProductAltFile), 0);
    ASSERT_EQ(AltProductsDelete(alts.get(), "P1"), 0);
  }
}

TEST_F(AltProductTest, AnEmptiedListAndF6LeaveNoRowEscLeavesTheRowsAlone) {
  OldRows({"A", "B"});
  Run("Esc Enter");
  EXPECT_EQ(Rows().size(), 2u) << "Esc writes nothing";
  Run("\"C\" Enter Esc Enter");
  EXPECT_EQ(Rows().size(), 2u) << "nor a typed line";
  Run("Up Up Shift+F6 Shift+F6 F10");
  EXPECT_TRUE(Rows().empty()) << keys_->All();
  OldRows({"A", "B"});
  Run("F6 Enter");
  EXPECT_TRUE(Rows().empty()) << keys_->All();
}

// The old rows go and the new come in one transaction.
TEST_F(AltProductTest, AFailedInsertKeepsTheRowsOnFile) {
  OldRows({"A", "B", "C"});
  // Three deletes, then the second insert.
  ASSERT_EQ(NxFaultSet("ZORPALT.DB", nx::kFaultWrite, 5, nx::kDiskFull), 0);
  Run("Up Up Up Shift+F6 F10 Esc Enter");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"P1 0 A A item", "P1 1 B B item", "P1 2 C C item"}))
      << keys_->All();
}

}  // namespace altproducttest
