// The beginning balance of a product run headless: the preview on the
// product screen's fields, the posting of the golden case, the zero cases,
// the refusals and a failure that leaves ledger, totals, history and
// product as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "records/acctnumber.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/sessiondates.h"
#include "core/syspref.h"
#include "maint/product/product_balance_screen.h"
#include "maint/product/product_init.h"
#include "maint/product/product_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "records/gltran_record.h"
#include "records/indexvaluespref_record.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "records/prodtran_record.h"
#include "records/systempref_record.h"
#include "screens.h"
#include "storedforms.h"
#include "usersfolder.h"
#include "itemcompany.h"
#include "settingstyped.h"
#include "syspreftyped.h"
#include "bookscheck.h"

namespace prodbaltest {

// Posts a beginning balance for product P1 through EditProdBal and checks what it leaves in the
// ledger, the account totals, the product history and the product record. SetUp brings P1 to 24
// units worth 48.00 and counts the records that posting made, so the tests look only at what comes
// on top. Run reads P1 afresh into record_, loads the product form that takes the preview, and
// then calls the screen, which returns 0 when it posted and 32 when it did not. The checks then
// read the files again and do not rely on record_ alone.
std::string Account(const char* number) {
  char out[kAcctNumberChars + 1];
  return AcctNumberPut(out, number);
}

// Text of blanks alone comes out empty: the first erase takes all of it, and on the empty string
// npos + 1 is 0, so the second erase is still in range.
std::string Trim(std::string t) {
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

class ProdBal : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Product Balance Test Company");
    if (HasFatalFailure()) return;
    // The tests count history rows and ledger entries, so both options are switched on before any
    // stock is posted.
    syspreftyped::Change({{kSysOptProductHistory, 'Y'}, {kSysOptGLOnLine, 'Y'}});
    settingstyped::CurrentPeriod(3);
    SessionDatesSet(0, PkDayNumber(PkDateMake(2026, 3, 15)));
    // P1, Normal, bought by the dozen: 2 dozen at 24.00 a dozen.
    mastertyped::Product("P1", {{kProdFieldDescription, "Part"}, {kProdFieldBuyFraction, "12"}});
    // 2 dozen are 24 units on hand, and 2 x 24.00 gives the value of 48.00 asserted below.
    mastertyped::Stock("P1", "2", "24");
    users::Opened();
    for (int file : {kProductFile, kAcctFile}) {
      h_[file] = company::Opened(file);
      ASSERT_TRUE(h_[file].IsOpen());
    }
    const TagProduct p = Stored();
    // The figures in the tests build on 24 and 48.00, so a wrong start ends the test here.
    ASSERT_DOUBLE_EQ(p.quantityOnHand, 24);
    ASSERT_DOUBLE_EQ(p.inventoryValue, 48.00);
    headers_ = All<TagGLHeader>(kGLHeaderFile).size();
    lines_ = All<TagLedgerDetail>(kGLLineFile).size();
    rows_ = All<ProdTranRec>(kProductHistoryFile).size();
  }
  void TearDown() override {
    // First of all, so that a fault still set cannot strike the file reads of the checks below.
    NxFaultClear();
    EndProductForm();
    SessionDatesSet(0, 0);
    // Closes the account and product handles before the folder is checked and the base class takes
    // it down.
    h_.clear();
    storedforms::ExpectStoredForms(dir_);
    CompanyFolder::TearDown();
  }
  // What the opening stock's posting left: the balances below come after.
  size_t headers_ = 0, lines_ = 0, rows_ = 0;
  // The counts are unsigned: should a file ever hold fewer records than at the start, the
  // difference wraps to a huge number and the comparison fails.
  size_t NewHeaders() { return All<TagGLHeader>(kGLHeaderFile).size() - headers_; }
  size_t NewRows() { return All<ProdTranRec>(kProductHistoryFile).size() - rows_; }
  // Runs the screen on P1 as read, with the product screen's fields to preview on.
  int32_t Run(const std::string& script) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, "P1");
    // Read again for each run, so record_ starts as the stored product even after a test has
    // posted or rewritten it.
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h_[kProductFile].get(), key, &record_, sizeof record_), 0);
    // The form of the run before was loaded from productFields_, so it is ended before that table
    // is replaced.
    EndProductForm();
    productFields_ = FieldTableOf(ProductFieldTable());
    productForm_ = std::make_unique<TagForm>();
    PkSessionStart(productForm_.get());
    EXPECT_NE(PkTemplateLoad(productForm_.get(), productFields_.data(), 0), 0);
    return EditProdBal(h_[kAcctFile].get(), h_[kProductFile].get(), &record_, productFields_.data());
  }
  // The product screen's form, loaded but not run: its fields take the preview.
  void EndProductForm() {
    // The session is ended while the form still exists. Without a form nothing happens, so Run and
    // TearDown can both call this freely.
    if (productForm_) PkSessionEnd(productForm_.get());
    productForm_.reset();
  }
  // P1 is the only product these tests make, so it is the first record. On an empty file at()
  // throws instead of reading past the end.
  TagProduct Stored() { return All<TagProduct>(kProductFile).at(0); }
  TagAccount Acct(const char* number) {
    const std::string key = Account(number);
    return ReadBack<TagAccount>(kAcctFile, key.c_str(), 11);
  }
  std::string Shown(int field) { return Trim(PkFieldText(productFields_.data(), field)); }

  std::map<int, FileHandle> h_;
  std::unique_ptr<ScreenRecorder> keys_;
  TagProduct record_{};
  std::vector<FieldTableEntry> productFields_;
  std::unique_ptr<TagForm> productForm_;
};

// Continue on the stock question, then reference, quantity, unit cost.
constexpr char kGolden[] = "Enter \"R1\" Enter \"2\" Enter \"30\" Enter Enter ";

// 2 dozen at 30.00 add 24 units and 60.00. The product goes from 24 to 48 units and from 48.00 to
// 108.00, and the average per dozen is 108 / 48 x 12 = 27.00.
TEST_F(ProdBal, GoldenCasePreviewsPostsAndWritesEverythingOnce) {
  const TagAccount before = Acct("1300"), beforeD = Acct("D");
  EXPECT_EQ(Run(std::string(kGolden) + "F10"), 0) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(10971)) << "the product has stock";
  // The four figures are read from the product screen's table, not from the balance screen, and
  // already show the state after the posting.
  EXPECT_EQ(Shown(kProdFieldValue), "108.00");
  EXPECT_EQ(Shown(kProdFieldAverageCost), "27.0000");
  EXPECT_EQ(Shown(kProdFieldLastCost), "30.0000");
  EXPECT_EQ(Shown(kProdFieldOnHandSell), "48.0000");

  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headers.size(), headers_ + 1);
  EXPECT_EQ(std::string(headers.back().journalCode, 2), "SU");
  const auto all = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(all.size(), lines_ + 2);
  // Lines past the opening count are taken as the new ones, which holds as long as the file is
  // read in the order the lines were added.
  const std::vector<TagLedgerDetail> lines(all.begin() + lines_, all.end());
  double debit = 0, credit = 0;
  for (const TagLedgerDetail& l : lines) {
    // The account may fill its field without a closing zero, so its length is bounded by the
    // field.
    const std::string account = Trim(std::string(l.account, strnlen(l.account, sizeof l.account)));
    // Only a line with the expected account and side is added. With two new lines and 60.00 on
    // each side, a swapped side or a wrong account leaves a sum at 0.
    if (account == "1300" && l.side == 'D') debit += l.amount;
    if (account == "D" && l.side == 'C') credit += l.amount;
  }
  EXPECT_DOUBLE_EQ(debit, 60.00);
  EXPECT_DOUBLE_EQ(credit, 60.00);
  const TagAccount after = Acct("1300"), afterD = Acct("D");
  EXPECT_DOUBLE_EQ(after.balance - before.balance, 60.00);
  // Only the size of the change is compared for "D", not its sign.
  EXPECT_DOUBLE_EQ(std::fabs(afterD.balance - beforeD.balance), 60.00);

  const auto rows = All<ProdTranRec>(kProductHistoryFile);
  ASSERT_EQ(rows.size(), rows_ + 1);
  EXPECT_EQ(rows.back().TranType, kProdTranIncreaseQty);
  EXPECT_EQ(rows.back().Origin, kProdTranOriginBeginning);
  EXPECT_EQ(std::string(rows.back().Reference, 2), "R1");
  // The row counts in units but keeps the cost per dozen: 24 / 12 x 30.00 is the 60.00 of its
  // amount.
  EXPECT_DOUBLE_EQ(rows.back().Quantity, 24);
  EXPECT_DOUBLE_EQ(rows.back().Amount, 60.00);
  EXPECT_DOUBLE_EQ(rows.back().UnitCost, 30.00);

  const TagProduct p = Stored();
  EXPECT_DOUBLE_EQ(p.quantityOnHand, 48);
  EXPECT_DOUBLE_EQ(p.inventoryValue, 108.00);
  EXPECT_DOUBLE_EQ(p.averageCost, 27.0);
  EXPECT_DOUBLE_EQ(p.lastCost, 30.0);
  EXPECT_EQ(std::memcmp(&p, &record_, sizeof p), 0) << "the caller's record is what was written";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(ProdBal, ZeroAmountWritesOnlyTheRowAndZeroQuantityOnlyTheValue) {
  // Quantity 1 measure, no cost, no amount: Continue on 1099.
  EXPECT_EQ(Run("Enter \"R2\" Enter \"1\" Enter Enter Enter F10 Enter"), 0) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(1099));
  // With no amount there is nothing for the ledger, but the 12 units still get a history row: 24 +
  // 12 = 36, with the value left at 48.00.
  EXPECT_EQ(NewHeaders(), 0u);
  ASSERT_EQ(NewRows(), 1u);
  EXPECT_DOUBLE_EQ(Stored().quantityOnHand, 36);
  EXPECT_DOUBLE_EQ(Stored().inventoryValue, 48.00);

  // No quantity, 50.00: Continue on 1101; value and average rise, on hand stays.
  EXPECT_EQ(Run("Enter \"R3\" Enter Enter Enter \"50\" Enter F10 Enter"), 0) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(1101));
  // Both counts run from SetUp, so they cover the two runs: the header is from this one, the row
  // from the one before.
  EXPECT_EQ(NewHeaders(), 1u);
  EXPECT_EQ(NewRows(), 1u) << "no row for no quantity";
  const TagProduct p = Stored();
  EXPECT_DOUBLE_EQ(p.quantityOnHand, 36);
  EXPECT_DOUBLE_EQ(p.inventoryValue, 98.00);
  // 48.00 + 50.00 = 98.00 over 36 units is 32.6667 a dozen. The tolerance is half a unit in the
  // fourth decimal, the precision of the average shown on the screen.
  EXPECT_NEAR(p.averageCost, 98.0 / 36 * 12, 0.00005);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(ProdBal, RefusalsStayAndEscChangesNothing) {
  // A negative quantity with a positive amount, then a positive one with a negative amount.
  EXPECT_EQ(Run("Enter \"R\" Enter \"-1\" Enter Enter \"10\" Enter F10 Esc Enter"), 32) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(537)) << keys_->All();
  EXPECT_EQ(Run("Enter \"R\" Enter \"1\" Enter Enter \"-10\" Enter F10 Esc Enter"), 32) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(539)) << keys_->All();
  // Cancel on the stock question never opens the screen.
  EXPECT_EQ(Run("Right Enter"), 32);
  EXPECT_FALSE(keys_->Saw("Beginning Balance")) << keys_->All();
  EXPECT_EQ(NewHeaders(), 0u);
  EXPECT_EQ(NewRows(), 0u);
  EXPECT_DOUBLE_EQ(Stored().quantityOnHand, 24);

  // 4 committed, as a sales order leaves them (orders are not linked here):
  // -2 dozen leaves none on hand against them.
  TagProduct p = Stored();
  p.quantityCommitted = 4;
  char key[nx::kMaxKeyLength] = {};
  ItemCodeForm(key, "P1");
  // Written to the file and not to record_, because Run reads the product again.
  Rewrite(kProductFile, key, sizeof p.code, p);
  // 24 - 2 x 12 leaves 0 on hand, below the 4 committed. The script holds no F10, so the message
  // has to come while the entry is still being made.
  EXPECT_EQ(Run("Enter \"R\" Enter \"-2\" Enter Esc Enter"), 32) << keys_->All();
  EXPECT_TRUE(keys_->SawMessage(231)) << keys_->All();
  EXPECT_DOUBLE_EQ(Stored().quantityOnHand, 24);
}

// Each fault stops the posting at another file, and everything already written has to be undone,
// not just the step that failed.
TEST_F(ProdBal, AFailedPostingLeavesEverythingAsItWas) {
  struct Fault {
    const char* name;
    const char* file;
    int kind;
    int nth;
  };
  // ZORACCT: the inventory account is written first, then "D".
  const Fault faults[] = {{"the credit posting", "ZORACCT.DB", nx::kFaultWrite, 2},
                          {"the history row", "ZORPRTD.DB", nx::kFaultWrite, 1},
                          {"the product", "ZORPROD.DB", nx::kFaultWrite, 1}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    const TagAccount before = Acct("1300"), beforeD = Acct("D");
    const TagProduct beforeRec = Stored();
    // nth counts the writes to the named file. With 2 on the accounts file the inventory account
    // is already changed when "D" fails, so its old balance can only come from undoing that write.
    ASSERT_EQ(NxFaultSet(f.file, f.kind, f.nth, nx::kDiskFull), 0);
    EXPECT_EQ(Run(std::string(kGolden) + "F10"), 32) << keys_->All();
    // Cleared before the files are read, so that the checks see them without a fault in force.
    NxFaultClear();
    EXPECT_TRUE(keys_->Saw("Nothing was posted")) << keys_->All();
    EXPECT_EQ(NewHeaders(), 0u);
    EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), lines_);
    EXPECT_EQ(NewRows(), 0u);
    const TagAccount after = Acct("1300"), afterD = Acct("D");
    // Whole records are compared, so a field other than the balance left changed would fail too.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
    EXPECT_EQ(std::memcmp(&beforeD, &afterD, sizeof afterD), 0);
    const TagProduct afterRec = Stored();
    EXPECT_EQ(std::memcmp(&beforeRec, &afterRec, sizeof afterRec), 0);
    EXPECT_EQ(std::memcmp(&beforeRec, &record_, sizeof record_), 0) << "the caller's record unchanged";
  }
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace prodbaltest
