// The open items of one customer, one row per item or per invoice, the
// invoice navigation, and the overdue open-invoice headers of the credit
// check, over real files.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "lookups/flyopenitems.h"
#include "lookups/lookupprefs.h"
#include "mastertest.h"
#include "panelkit/util.h"
#include "reports/writer/writer.h"
#include "screens.h"

namespace flyopenitemstest {

std::string Pad(const char* text) {
  char out[11] = {};
  std::snprintf(out, sizeof out, "%-10s", text);
  return out;
}

class OpenItems : public mastertest::Masters {
 protected:
  void SetUp() override {
    Masters::SetUp();
    for (int t = 0; t < kLookupTypes; ++t) std::memset(LookupTranChoiceGet(t), 0, sizeof(LookupTranChoice));
    h_ = Open(kOIFileReceivables);
  }
  void Item(const char* code, const char* invoice, char type, double amount) {
    TagOpenInvoice r{};
    std::memcpy(r.code, Pad(code).c_str(), 11);
    std::memcpy(r.invoiceNumber, Pad(invoice).c_str(), 11);
    r.type = type;
    r.kind = type == kOITypeInvoice ? '1' : type == kOITypePayment ? '4' : '3';
    r.recordId = ++id_;
    r.documentDate = 20260110 + id_;
    r.amount = amount;
    ASSERT_EQ(NxWrite(nx::kOpInsert, h_, nullptr, &r, sizeof r), 0);
  }
  void Header(const char* code, const char* invoice, int32_t due, double net) {
    TagOpenInvoiceHdr r{};
    std::memcpy(r.code, Pad(code).c_str(), 11);
    std::memcpy(r.invoiceNumber, Pad(invoice).c_str(), 11);
    r.dueDate = due;
    r.balance = net;
    r.balanceLessDiscounts = net;
    ASSERT_EQ(NxWrite(nx::kOpInsert, Open(kOIHdrFileReceivables), nullptr, &r, sizeof r), 0);
  }
  // Rows of the list on one screen that show the text.
  static int Rows(const std::string& screen, const std::string& text) {
    std::istringstream in(screen);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find(text) != std::string::npos;
    return n;
  }
  // The record the handle stands on.
  TagOpenInvoice CurrentItem() {
    TagOpenInvoice r{};
    uint32_t at = 0;
    EXPECT_EQ(NxPosition(nx::kOpGetPosition, h_, &at), 0);
    EXPECT_EQ(NxRead(nx::kOpGetDirect, h_, &at, &r, sizeof r), 0);
    return r;
  }
  int Read(int op, const char* code, TagOpenInvoice* out, uint32_t* position) {
    return OpenItemReadInvoice(op, kOIFileReceivables, h_, 20260601, code, key_, out, position);
  }
  int16_t h_ = 0;
  int32_t id_ = 0;
  char key_[255] = {};
};

TEST_F(OpenItems, ThreeItemsOfOneInvoiceAreThreeRowsOrOneAndF9Switches) {
  Item("C1", "1001", kOITypeInvoice, 100);
  Item("C1", "1001", kOITypePayment, 30);
  Item("C1", "1001", kOITypeCreditMemo, 5);
  Item("C2", "1001", kOITypeInvoice, 70);
  NxSetDefaults(h_, 0, 0);
  TagOpenInvoice out{};
  ScreenRecorder keys("F9 F9 Esc");
  EXPECT_EQ(FlyOpenItems("C1", nullptr, kOpenItemsEvery, h_, &out, kOIFileReceivables, 5, 0, 10, 80), 0);
  ASSERT_EQ(keys.Waits(), 3u) << keys.All();
  EXPECT_EQ(Rows(keys.Seen()[0], "1001"), 3) << keys.Seen()[0];
  EXPECT_EQ(Rows(keys.Seen()[1], "1001"), 1) << "one row per invoice after F9\n" << keys.Seen()[1];
  EXPECT_NE(keys.Seen()[1].find("65.00"), std::string::npos) << "the invoice's balance" << keys.Seen()[1];
  EXPECT_EQ(Rows(keys.Seen()[2], "1001"), 3) << keys.Seen()[2];
  EXPECT_EQ(Path(kOIFileReceivables), 0) << "the caller's key path back";
}

TEST_F(OpenItems, AdvanceItemsOfOneNumberAreRowsOfTheirOwnAndEndStaysInTheCode) {
  Item("C1", "1001", kOITypeInvoice, 100);
  Item("C1", "ADVANCE1", kOITypePayment, 20);
  Item("C1", "ADVANCE1", kOITypePayment, 25);
  Item("C2", "2001", kOITypeInvoice, 70);
  TagOpenInvoice out{};
  // The code with and without its blanks finds the same items, End included.
  for (const char* code : {"C1", "C1        "}) {
    ScreenRecorder keys("End Enter");
    ASSERT_EQ(FlyOpenItems(code, nullptr, kOpenItemsPerInvoice, h_, &out, kOIFileReceivables, 4, 5, 10, 60), 1)
        << keys.All();
    EXPECT_EQ(Rows(keys.Seen()[0], "ADVANCE1"), 2) << keys.Seen()[0];
    EXPECT_EQ(Rows(keys.Seen()[0], "2001"), 0);
    EXPECT_EQ(std::string(out.code), Pad("C1"));
    EXPECT_EQ(std::string(out.invoiceNumber), Pad("ADVANCE1")) << "End stops on the code's last invoice";
    EXPECT_DOUBLE_EQ(out.amount, -25) << "an advance lowers the balance";
  }
}

TEST_F(OpenItems, NavigationWalksInvoicesAndStandsOnTheirFirstItems) {
  Item("C1", "1001", kOITypeInvoice, 100);
  Item("C1", "1001", kOITypePayment, 40);
  Item("C1", "1002", kOITypeInvoice, 50);
  Item("C1", "1002", kOITypePayment, 10);
  Item("C2", "2001", kOITypeInvoice, 70);
  NxSetDefaults(h_, kOIKeyKind, -1);
  TagOpenInvoice r{};
  uint32_t first = 0, at = 0;
  ASSERT_EQ(Read(12, "C1", &r, &first), 0);
  EXPECT_EQ(std::string(r.invoiceNumber), Pad("1001"));
  EXPECT_DOUBLE_EQ(r.amount, 60) << "the invoice's balance";
  at = first;
  ASSERT_EQ(Read(6, "C1", &r, &at), 0);
  EXPECT_EQ(std::string(r.invoiceNumber), Pad("1002"));
  EXPECT_DOUBLE_EQ(r.amount, 40);
  EXPECT_EQ(CurrentItem().recordId, 3) << "the handle on the invoice's first item";
  const uint32_t second = at;

  // Previous from the file's first customer's second invoice: the first,
  // which is the first record of the file.
  ASSERT_EQ(Read(7, "C1", &r, &at), 0);
  EXPECT_EQ(std::string(r.invoiceNumber), Pad("1001"));
  EXPECT_EQ(at, first);
  EXPECT_EQ(CurrentItem().recordId, 1);
  EXPECT_EQ(Read(7, "C1", &r, &at), 9) << "nothing before the first";

  // Next from the last invoice: 9, and the handle back on its first item.
  at = second;
  EXPECT_EQ(Read(6, "C1", &r, &at), 9);
  EXPECT_EQ(at, second);
  EXPECT_EQ(CurrentItem().recordId, 3);

  ASSERT_EQ(Read(13, "C1", &r, &at), 0);
  EXPECT_EQ(std::string(r.invoiceNumber), Pad("1002"));
  EXPECT_EQ(at, second) << "the last invoice's first item";
  EXPECT_EQ(Read(12, "C9", &r, &at), 9);
  EXPECT_EQ(Read(13, "C0", &r, &at), 9);
}

TEST_F(OpenItems, OverdueInvoicesListOnlyHeadersDueBeforeTodayWithAnAmount) {
  const int32_t today = PkToday();
  const int32_t yesterday = PkDateAddDays(today, -1);
  Header("C1", "OLD1", yesterday, 10);
  Header("C1", "TODAY", today, 20);
  Header("C1", "LATER", PkDateAddDays(today, 5), 30);
  Header("C1", "ZERO", yesterday, 0);
  Header("C1", "CREDIT", yesterday, -5);
  Header("C1", "OLD2", PkDateAddDays(today, -9), 40);
  Header("C2", "OTHER", yesterday, 50);
  const int16_t h = Open(kOIHdrFileReceivables);
  TagOpenInvoiceHdr out{};
  const std::vector<std::string> hidden = {"TODAY", "LATER", "ZERO", "CREDIT", "OTHER"};
  {
    ScreenRecorder keys("End Enter");
    ASSERT_EQ(FlyCustOpenInvoices("C1", 0, h, &out, 5, 5, 10, 60, kOIHdrFileReceivables), 1) << keys.All();
    for (const std::string& screen : keys.Seen()) {
      EXPECT_NE(screen.find("OLD1"), std::string::npos) << screen;
      EXPECT_NE(screen.find("OLD2"), std::string::npos) << screen;
      for (const std::string& no : hidden) EXPECT_EQ(screen.find(no), std::string::npos) << no << "\n" << screen;
    }
    EXPECT_EQ(std::string(out.invoiceNumber), Pad("OLD2")) << "End: the last qualifying header (key: code, balance)";
    EXPECT_NE(keys.Seen()[0].find("Overdue Invoices of C1"), std::string::npos) << keys.Seen()[0];
  }
  const auto* slot = reinterpret_cast<const char*>(LookupTranChoiceGet(12));
  EXPECT_EQ(std::string(slot), Pad("C1"));
  EXPECT_EQ(std::string(slot + 11), Pad("OLD2"));
  {
    ScreenRecorder keys("Esc");
    EXPECT_EQ(FlyCustOpenInvoices("C3", 0, h, &out, 5, 5, 10, 60, kOIHdrFileReceivables), 0);
    EXPECT_EQ(Rows(keys.Seen()[0], "OLD"), 0) << "a customer without overdue headers: an empty list";
  }
}

std::string g_printTitle;
int NoOutput(TagRepInfo*, const char*, const char*, const char* title) {
  g_printTitle = title ? title : "";
  return 0;
}

TEST_F(OpenItems, F7PrintsTheOverdueListUnderItsPrintTitle) {
  Header("C1", "OLD1", PkDateAddDays(PkToday(), -3), 10);
  gnrlfile::Put(gnrlfile::Keyed<CompanyRec>(kPrefKeyCompany));  // a report starts only in a company
  ReportOutputCalls calls;
  calls.layoutDialog = &NoOutput;
  const ReportOutputCalls before = ReportOutputCallsSet(calls);
  g_printTitle.clear();
  TagOpenInvoiceHdr out{};
  ScreenRecorder keys("F7 Esc");
  EXPECT_EQ(FlyCustOpenInvoices("C1", 0, Open(kOIHdrFileReceivables), &out, 5, 5, 10, 60, kOIHdrFileReceivables), 0);
  ReportOutputCallsSet(before);
  EXPECT_EQ(g_printTitle, "Overdue Invoices");
  EXPECT_EQ(keys.KeysLeft(), 0u) << "the list went on after the cancelled output";
}

TEST_F(OpenItems, ALongCodeCannotOverrunTheOverdueTitle) {
  const int16_t h = Open(kOIHdrFileReceivables);
  TagOpenInvoiceHdr out{};
  const std::string code(300, 'X');
  ScreenRecorder keys("Esc");
  EXPECT_EQ(FlyCustOpenInvoices(code.c_str(), 0, h, &out, 5, 5, 10, 60, kOIHdrFileReceivables), 0);
  EXPECT_TRUE(keys.Saw("Overdue Invoices of XXXXXXXXXX")) << keys.All();
  EXPECT_FALSE(keys.Saw("XXXXXXXXXXX")) << "the code is cut to its ten characters";
}

}  // namespace flyopenitemstest
