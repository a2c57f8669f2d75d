// The history lists of one customer or vendor over real files: codes that
// share their first characters stay apart, old amounts are hidden on screen
// only, and the purchase history's fixed columns.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "lookups/flyhistory.h"
#include "mastertest.h"
#include "panelkit/util.h"
#include "records/history_record.h"
#include "screens.h"

namespace flyhistorytest {

std::string Pad(const char* text) {
  char out[11] = {};
  std::snprintf(out, sizeof out, "%-10s", text);
  return out;
}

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

class History : public mastertest::Masters {
 protected:
  void SetUp() override {
    Masters::SetUp();
    sum_ = Open(kCustHistorySummaryFile);
    det_ = Open(kCustHistoryFile);
  }
  void Summary(const char* code, const char* invoice, int32_t date = 20991231, double amount = 0,
               int file = kCustHistorySummaryFile) {
    TagHistSummary r{};
    std::memcpy(r.code, Pad(code).c_str(), 11);
    std::memcpy(r.invoiceNumber, Pad(invoice).c_str(), 11);
    r.mainDiscountDate = date;
    r.discountAvailable = amount;
    ASSERT_EQ(NxWrite(nx::kOpInsert, Open(file), nullptr, &r, sizeof r), 0);
  }
  void Detail(const char* code, const char* invoice, const char* tranNo) {
    TagHistDetail r{};
    std::memcpy(r.item.code, Pad(code).c_str(), 11);
    std::memcpy(r.item.invoiceNumber, Pad(invoice).c_str(), 11);
    r.item.discountDate = 20991231;
    std::snprintf(r.tranNumber, sizeof r.tranNumber, "%s", tranNo);
    ASSERT_EQ(NxWrite(nx::kOpInsert, det_, nullptr, &r, sizeof r), 0);
  }
  int16_t sum_ = 0, det_ = 0;
};

TEST_F(History, CodesSharingTheirFirstCharactersKeepTheirOwnRows) {
  // Each code's invoices carry the code's own letter.
  const struct { const char* code; const char* mark; } codes[] = {
      {"ABC", "INV-P"}, {"ABCD", "INV-Q"}, {"ABCDEFGHIJ", "INV-R"}, {"ABCDEFGHIK", "INV-S"}};
  for (const auto& c : codes) {
    Summary(c.code, (std::string(c.mark) + "1").c_str());
    Summary(c.code, (std::string(c.mark) + "2").c_str());
  }
  for (const auto& c : codes) {
    for (const std::string& code : {std::string(c.code), Pad(c.code)}) {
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

TEST_F(History, OldSummaryShowsNoAmountButTheFileKeepsIt) {
  Summary("C1", "OLD", 20000101, 77.77);
  Summary("C1", "NEW", 20991231, 88.88);
  ScreenRecorder keys(ScrollAcross());
  FlyCustHistory("C1", sum_, det_, 3, 2, 10, 76);
  EXPECT_FALSE(keys.Saw("77.77")) << keys.All();
  EXPECT_TRUE(keys.Saw("88.88")) << keys.All();
  TagHistSummary r{};
  char key[255] = {};
  std::memcpy(key, Pad("C1").c_str(), 11);
  std::memcpy(key + 11, Pad("OLD").c_str(), 11);
  ASSERT_EQ(NxRead(nx::kOpGetEqual, sum_, key, &r, sizeof r), 0);
  EXPECT_DOUBLE_EQ(r.discountAvailable, 77.77);
}

TEST_F(History, VendorListLacksTheSalesPersonColumn) {
  Summary("V1", "P1", 20991231, 0, kVendHistorySummaryFile);
  ScreenRecorder cust(ScrollAcross());
  FlyCustHistory("C1", sum_, det_, 3, 0, 10, 80);
  ScreenRecorder vend(ScrollAcross());
  FlyVendHistory("V1", Open(kVendHistorySummaryFile), Open(kVendHistoryFile), 3, 0, 10, 80);
  EXPECT_TRUE(cust.Saw("Sales Person")) << cust.All();
  EXPECT_FALSE(vend.Saw("Sales Person")) << vend.All();
  EXPECT_TRUE(vend.Saw("P1")) << vend.All();
}

TEST_F(History, DrillDownShowsTheHighlightedSummarysDetailsAndEmptyStaysEmpty) {
  Summary("C1", "I1");
  Summary("C1", "I2");
  Detail("C1", "I1", "T-ONE");
  Detail("C1", "I2", "T-TWO");
  Detail("C2", "I2", "T-OTHER");
  {
    ScreenRecorder keys("Down Shift+F7 Esc Esc");
    FlyCustHistory("C1", sum_, det_, 3, 0, 10, 80);
    ASSERT_EQ(keys.Waits(), 4u) << keys.All();
    const std::string& s = keys.Seen()[2];
    EXPECT_EQ(Rows(s, "T-TWO"), 1) << s;
    EXPECT_EQ(Rows(s, "T-"), 1) << s;
  }
  {
    // A customer without history: Shift+F7 opens an empty detail list.
    ScreenRecorder keys("Shift+F7 Esc Esc");
    FlyCustHistory("C9", sum_, det_, 3, 0, 10, 80);
    ASSERT_EQ(keys.Waits(), 3u) << keys.All();
    EXPECT_NE(keys.Seen()[1].find("Details"), std::string::npos) << keys.Seen()[1];
    EXPECT_EQ(Rows(keys.Seen()[1], "T-"), 0) << keys.Seen()[1];
  }
}

TEST_F(History, PurchaseHistoryF10TakesTheHighlightedRow) {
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
