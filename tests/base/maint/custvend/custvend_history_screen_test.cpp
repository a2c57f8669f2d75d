// The history editor of a customer or vendor record, run headless over real
// files: the change of slot 3 against slot 2, the vendor form, and a save
// that writes only what the user changed.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "maint/custvend/custvend_history_screen.h"
#include "nexdb/nexdb.h"
#include "records/custvend_record.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "screens.h"
#include "usersfolder.h"

namespace cvhisttest {

// Enter from field 1 to the slot-3 invoice count: five entry fields a slot.
std::string ToSlot3Count(int perSlot = 5) {
  std::string keys;
  for (int i = 0; i < 3 * perSlot; ++i) keys += "Enter ";
  return keys;
}

// A company made by File > New with customer and vendor C1, "First One",
// typed on their screens; their history amounts put in place.
class CVHist : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "History Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    for (int file : {kCustomerFile, kVendorFile}) {
      const bool customer = file == kCustomerFile;
      TagCustVend r = mastertyped::Party(customer, "C1",
                                         {{kCVFieldName, "First One"},
                                          {kCVFieldMethod, "C"},
                                          {customer ? kCFieldControlAcct : kVFieldControlAcct, customer ? "1200" : "2000"}});
      // The amounts posted invoices and payments and the year's close leave
      // (none of them linked here); slot 4 is posting's alone.
      r.historySales[2] = 1000;
      r.historySales[3] = 1200;
      r.historyPayments[0] = 12.34;
      r.historyCosts[0] = 5.55;
      r.historyCosts[3] = 7.77;
      r.historyInvoiceCounts[2] = 10;
      r.historyInvoiceCounts[3] = 10;
      r.historyInvoiceCounts[4] = 44;
      r.historySales[4] = 444.44;
      Rewrite(file, r.code, sizeof r.code, r);
      h_[file] = company::Opened(file);
      ASSERT_TRUE(h_[file].IsOpen());
    }
  }
  void TearDown() override {
    h_.clear();
    CompanyFolder::TearDown();
  }
  TagCustVend Read(int file) {
    TagCustVend r{};
    char key[sizeof r.code] = {};
    CustVendCodeForm(key, "C1");
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h_[file].get(), key, &r, sizeof r), 0);
    return r;
  }
  std::map<int, FileHandle> h_;
};

TEST_F(CVHist, ChangeAgainstThisYearAndASaveKeepsWhatWasNotTyped) {
  TagCustVend r = Read(kCustomerFile);
  {
    ScreenRecorder keys(ToSlot3Count() + "\"15\" Enter F10");
    EXPECT_EQ(EditCustVendHistory(kCustomerFile, h_[kCustomerFile].get(), &r), 32);
    ASSERT_GE(keys.Waits(), 2u) << keys.All();
    const std::string& first = keys.Seen()[0];
    EXPECT_NE(first.find("  200"), std::string::npos) << "field 28\n" << first;
    EXPECT_NE(first.find("20.00"), std::string::npos) << "field 34\n" << first;
    EXPECT_NE(first.find("First One"), std::string::npos) << first;
    // Leaving the slot-3 count: 5 more invoices, 50 % up, before any save.
    const std::string& after = keys.Seen()[keys.Waits() - 1];
    EXPECT_NE(after.find("50.00"), std::string::npos) << after;
  }
  const TagCustVend saved = Read(kCustomerFile);
  EXPECT_EQ(saved.historyInvoiceCounts[3], 15);
  EXPECT_DOUBLE_EQ(saved.historyPayments[0], 12.34) << "not typed: not rounded";
  EXPECT_DOUBLE_EQ(saved.historyCosts[0], 5.55);
  EXPECT_EQ(saved.historyInvoiceCounts[4], 44) << "slot 4 is posting's";
  EXPECT_DOUBLE_EQ(saved.historySales[4], 444.44);
  EXPECT_EQ(std::memcmp(&saved, &r, sizeof r), 0) << "the caller's buffer holds the saved record";
}

TEST_F(CVHist, ThisYearWithoutSalesGivesNoPercentage) {
  TagCustVend r = Read(kCustomerFile);
  // A year without sales, as the postings leave it.
  r.historySales[2] = 0;
  ASSERT_EQ(NxWrite(nx::kOpUpdate, h_[kCustomerFile].get(), nullptr, &r, sizeof r), 0);
  ScreenRecorder keys("Esc");
  EditCustVendHistory(kCustomerFile, h_[kCustomerFile].get(), &r);
  ASSERT_GE(keys.Waits(), 1u);
  EXPECT_EQ(keys.Seen()[0].find("inf"), std::string::npos) << keys.Seen()[0];
  EXPECT_NE(keys.Seen()[0].find(" 1200"), std::string::npos) << "field 28\n" << keys.Seen()[0];
}

TEST_F(CVHist, VendorFormHidesCostsAndSaveKeepsThem) {
  TagCustVend r = Read(kVendorFile);
  ScreenRecorder keys("F10");
  EXPECT_EQ(EditCustVendHistory(kVendorFile, h_[kVendorFile].get(), &r), 32);
  ASSERT_GE(keys.Waits(), 1u);
  EXPECT_EQ(keys.Seen()[0].find("7.77"), std::string::npos) << keys.Seen()[0];
  const TagCustVend saved = Read(kVendorFile);
  EXPECT_DOUBLE_EQ(saved.historyCosts[0], 5.55);
  EXPECT_DOUBLE_EQ(saved.historyCosts[3], 7.77);
  EXPECT_DOUBLE_EQ(saved.historyPayments[0], 12.34);
}

TEST_F(CVHist, RecordWithoutPositionIsRefused) {
  TagCustVend r{};
  FileHandle h = company::Opened(kCustomerFile);
  ScreenRecorder keys("Enter Esc Esc");
  EXPECT_EQ(EditCustVendHistory(kCustomerFile, h.get(), &r), 32);
}

}  // namespace cvhisttest
