// The history lists of one customer or vendor over real files: codes that
// share their first characters stay apart, old amounts are hidden on screen
// only, and the purchase history's fixed columns. The history is written by
// receivables and payables transactions typed on their screens in a company
// made by File > New, which keeps customer and vendor history.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "lookupfolder.h"
#include "lookups/flyhistory.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/history_record.h"
#include "screens.h"

namespace flyhistorytest {

// Keys that scroll a wide list to its last column, then leave it.
std::string ScrollAcross(const char* then = "Esc") {
  std::string keys;
  for (int i = 0; i < 30; ++i) keys += "Right ";
  return keys + then;
}

int Rows(const std::string& screen, const std::string& text) {
  std::istringstream in(screen);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(text) != std::string::npos;
  return n;
}

class History : public lookuptest::NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    sum_ = Open(kCustHistorySummaryFile);
    det_ = Open(kCustHistoryFile);
  }
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    NewCompany::TearDown();
  }
  // A receivables invoice of the customer (a payables one of the vendor)
  // typed and saved: its history summary and detail follow.
  static void Invoice(const char* party, const char* invoice, double amount = 100, bool receivables = true) {
    RecPay({.receivables = receivables, .party = party, .invoice = invoice, .amount = amount});
  }
  int16_t sum_ = 0, det_ = 0;
};

TEST_F(History, CodesSharingTheirFirstCharactersKeepTheirOwnRows) {
  // Each code's invoices carry the code's own letter.
  const struct { const char* code; const char* mark; } codes[] = {
      {"ABC", "INV-P"}, {"ABCD", "INV-Q"}, {"ABCDEFGHIJ", "INV-R"}, {"ABCDEFGHIK", "INV-S"}};
  for (const auto& c : codes) {
    Party(true, c.code);
    Invoice(c.code, (std::string(c.mark) + "1").c_str());
    Invoice(c.code, (std::string(c.mark) + "2").c_str());
  }
  ASSERT_EQ(company::CompanyFolder::All<TagHistSummary>(kCustHistorySummaryFile).size(), 8u);
  for (const auto& c : codes) {
    char stored[sizeof(TagHistSummary::code)] = {};
    CustVendCodeForm(stored, c.code);
    for (const std::string& code : {std::string(c.code), std::string(stored)}) {
      // First screen, then End, then one more Down past the last.
      ScreenRecorder keys("End Down Esc");
      EXPECT_EQ(FlyCustHistory(code.c_str(), sum_, det_, 3, 2, 10, 76), 0);
      ASSERT_EQ(keys.Waits(), 3u) << keys.All();
      for (int w = 0; w < 3; ++w) {
        const std::string& s = keys.Seen()[w];
        EXPECT_EQ(Rows(s, "INV-"), 2) << "'" << code << "' wait " << w << "\n" << s;
        EXPECT_EQ(Rows(s, c.mark), 2) << "'" << code << "' wait " << w << "\n" << s;
      }
    }
  }
}

// The discount offered shows only while its date has not passed (today is
// 15 March 2024); the summary keeps it either way.
TEST_F(History, OldSummaryShowsNoAmountButTheFileKeepsIt) {
  Party(true, "C1");
  RecPay({.party = "C1", .invoice = "OLD", .amount = 777.70, .discount = 77.77, .discountDate = "031024"});
  RecPay({.party = "C1", .invoice = "NEW", .amount = 888.80, .discount = 88.88, .discountDate = "033124"});
  ScreenRecorder keys(ScrollAcross());
  FlyCustHistory("C1", sum_, det_, 3, 2, 10, 76);
  EXPECT_FALSE(keys.Saw("77.77")) << keys.All();
  EXPECT_TRUE(keys.Saw("88.88")) << keys.All();
  bool kept = false;
  char old[sizeof(TagHistSummary::invoiceNumber)] = {};
  OIInvoiceNumberPut(old, "OLD");  // a typed invoice as the transaction's screen keeps it
  for (const TagHistSummary& r : company::CompanyFolder::All<TagHistSummary>(kCustHistorySummaryFile))
    if (std::memcmp(r.invoiceNumber, old, sizeof old) == 0) {
      kept = true;
      EXPECT_DOUBLE_EQ(r.discountAvailable, 77.77);
    }
  EXPECT_TRUE(kept);
}

TEST_F(History, VendorListLacksTheSalesPersonColumn) {
  Party(true, "C1");
  Party(false, "V1");
  Invoice("C1", "I1");
  Invoice("V1", "P1", 100, false);
  ScreenRecorder cust(ScrollAcross());
  FlyCustHistory("C1", sum_, det_, 3, 0, 10, 80);
  ScreenRecorder vend(ScrollAcross());
  FlyVendHistory("V1", Open(kVendHistorySummaryFile), Open(kVendHistoryFile), 3, 0, 10, 80);
  EXPECT_TRUE(cust.Saw("Sales Person")) << cust.All();
  EXPECT_FALSE(vend.Saw("Sales Person")) << vend.All();
  EXPECT_TRUE(vend.Saw("P1")) << vend.All();
}

TEST_F(History, DrillDownShowsTheHighlightedSummarysDetailsAndEmptyStaysEmpty) {
  Party(true, "C1");
  Party(true, "C2");
  Invoice("C1", "I1", 111.11);
  Invoice("C1", "I2", 222.22);
  Invoice("C2", "I2", 333.33);
  {
    ScreenRecorder keys("Down Shift+F7 Esc Esc");
    FlyCustHistory("C1", sum_, det_, 3, 0, 10, 80);
    ASSERT_EQ(keys.Waits(), 4u) << keys.All();
    const std::string& s = keys.Seen()[2];
    EXPECT_EQ(Rows(s, "222.22"), 1) << s;
    EXPECT_EQ(Rows(s, "111.11"), 0) << s;
    EXPECT_EQ(Rows(s, "333.33"), 0) << "another customer's item of the same number\n" << s;
  }
  {
    // A customer without history: Shift+F7 opens an empty detail list.
    ScreenRecorder keys("Shift+F7 Esc Esc");
    FlyCustHistory("C9", sum_, det_, 3, 0, 10, 80);
    ASSERT_EQ(keys.Waits(), 3u) << keys.All();
    EXPECT_NE(keys.Seen()[1].find("Details"), std::string::npos) << keys.Seen()[1];
    EXPECT_EQ(Rows(keys.Seen()[1], ".11"), 0) << keys.Seen()[1];
    EXPECT_EQ(Rows(keys.Seen()[1], ".22"), 0) << keys.Seen()[1];
  }
}

TEST_F(History, PurchaseHistoryF10TakesTheHighlightedRow) {
  // Stays raw: the invoice window's scratch file of earlier lines, which it
  // fills and drops around the list; only the list's columns are looked at.
  const std::string path = dir_ + "/PURCHIST.DB";
  nx::NxFileSpec spec{};
  spec.recordLength = kPurchaseHistoryRowSize;
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec seg = {1, 4, nx::kKeyDuplicates, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(NxCreate(path.c_str(), &spec, &seg, sizeof seg), 0);
  FileHandle h;
  ASSERT_EQ(h.OpenPath(path.c_str()), 0);
  for (int i = 0; i < 3; ++i) {
    uint8_t row[kPurchaseHistoryRowSize] = {};
    const int32_t date = 20260101 + i;
    std::memcpy(row, &date, 4);
    std::snprintf(reinterpret_cast<char*>(row) + 17, 15, "ITEM%d", i);
    std::snprintf(reinterpret_cast<char*>(row) + 32, 41, "Thing %d", i);
    ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, row, sizeof row), 0);
  }
  uint8_t out[kPurchaseHistoryRowSize] = {};
  {
    ScreenRecorder keys(ScrollAcross("Down F10"));
    EXPECT_EQ(FlyCustPurchaseHistory(h.get(), out), 1) << keys.All();
    EXPECT_TRUE(keys.Saw("Item Description")) << keys.All();
    EXPECT_TRUE(keys.Saw("Thing 2")) << keys.All();
    EXPECT_TRUE(keys.Saw("Extended")) << keys.All();
  }
  EXPECT_STREQ(reinterpret_cast<char*>(out) + 17, "ITEM1");
  ScreenRecorder esc("Esc");
  EXPECT_EQ(FlyCustPurchaseHistory(h.get(), out), 0);
}

}  // namespace flyhistorytest
