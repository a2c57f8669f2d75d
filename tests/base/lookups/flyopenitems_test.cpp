// The open items of one customer, one row per item or per invoice, the
// invoice navigation, and the overdue open-invoice headers of the credit
// check, over real files: the items and headers written by receivables
// transactions and deposits typed on their screens in a company made by
// File > New (today is 15 March 2024).
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "cash_keys.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "lookupfolder.h"
#include "lookups/flyopenitems.h"
#include "lookups/lookupprefs.h"
#include "panelkit/util.h"
#include "posting/cash/cash_apply.h"
#include "records/cash_record.h"
#include "records/openinvoice_record.h"
#include "reports/writer/writer.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"

namespace flyopenitemstest {

// A customer code or invoice number in its stored form.
std::string Code(const char* typed) {
  char out[sizeof(TagOpenInvoice::code)] = {};
  CustVendCodeForm(out, typed);
  return out;
}
std::string Invoice(const char* typed) {
  char out[sizeof(TagOpenInvoice::invoiceNumber)] = {};
  CodeStoredForm(out, typed, sizeof out - 1);
  return out;
}

class OpenItems : public lookuptest::NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    for (int t = 0; t < kLookupTypes; ++t) std::memset(LookupTranChoiceGet(t), 0, sizeof(LookupTranChoice));
    Party(true, "C1");
    Party(true, "C2");
  }
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    NewCompany::TearDown();
  }
  // An invoice (type 'I') or credit memo ('C') of the customer typed on the
  // receivables screen, due as given (MMDDYY). Its item's record id.
  int32_t Item(const char* code, const char* invoice, char type, double amount, const char* due = "033124") {
    RecPay({.party = code, .type = type, .invoice = invoice, .amount = amount, .due = due,
            .discountDate = "030124"});
    return LastId();
  }
  // A deposit from the customer typed on Deposits: the amount paid on the
  // invoice rows down its list, or (row -1) kept as an advance with F3.
  int32_t Deposit(const char* code, const char* amount, int row = 0) {
    std::string script = cashkeys::Paying(kCashKindDeposit, code, amount, "", nullptr, row < 0 ? 0 : row);
    if (row < 0) script.replace(script.rfind("F7 F10"), 6, "F3 F10");
    ScreenRecorder keys(script);
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    SharedStateGet()->command = kCmdDeposits;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    SharedStateGet()->accessLevel = level;
    const int32_t id = LastId();
    const TagOpenInvoice last = All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId).back();
    EXPECT_EQ(last.type, kOITypePayment) << keys.All();
    EXPECT_DOUBLE_EQ(last.amount, std::stod(amount)) << keys.All();
    return id;
  }
  static int32_t LastId() {
    const std::vector<TagOpenInvoice> items = All<TagOpenInvoice>(kOIFileReceivables, kOIKeyRecordId);
    return items.empty() ? 0 : items.back().recordId;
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
    EXPECT_EQ(NxPosition(nx::kOpGetPosition, h(), &at), 0);
    EXPECT_EQ(NxRead(nx::kOpGetDirect, h(), &at, &r, sizeof r), 0);
    return r;
  }
  int Read(int op, const char* code, TagOpenInvoice* out, uint32_t* position) {
    return OpenItemReadInvoice(op, kOIFileReceivables, h(), 20260601, code, key_, out, position);
  }
  int16_t h() { return Open(kOIFileReceivables); }
  char key_[255] = {};
};

TEST_F(OpenItems, ThreeItemsOfOneInvoiceAreThreeRowsOrOneAndF9Switches) {
  Item("C1", "1001", 'I', 100);
  Deposit("C1", "30");
  Item("C1", "1001", 'C', 5);
  Item("C2", "1001", 'I', 70);
  NxSetDefaults(h(), 0, 0);
  TagOpenInvoice out{};
  ScreenRecorder keys("F9 F9 Esc");
  EXPECT_EQ(FlyOpenItems("C1", nullptr, kOpenItemsEvery, h(), &out, kOIFileReceivables, 5, 0, 10, 80), 0);
  ASSERT_EQ(keys.Waits(), 3u) << keys.All();
  EXPECT_EQ(Rows(keys.Seen()[0], "1001"), 3) << keys.Seen()[0];
  EXPECT_EQ(Rows(keys.Seen()[1], "1001"), 1) << "one row per invoice after F9\n" << keys.Seen()[1];
  EXPECT_NE(keys.Seen()[1].find("65.00"), std::string::npos) << "the invoice's balance" << keys.Seen()[1];
  EXPECT_EQ(Rows(keys.Seen()[2], "1001"), 3) << keys.Seen()[2];
  EXPECT_EQ(Path(kOIFileReceivables), 0) << "the caller's key path back";
}

// Deposits kept as advances all file their items under one number.
TEST_F(OpenItems, AdvanceItemsOfOneNumberAreRowsOfTheirOwnAndEndStaysInTheCode) {
  Item("C1", "1001", 'I', 100);
  Deposit("C1", "20", -1);
  Deposit("C1", "25", -1);
  Item("C2", "2001", 'I', 70);
  TagOpenInvoice out{};
  // The code with and without its blanks finds the same items, End included.
  for (const std::string& stored : {std::string("C1"), Code("C1")}) {
    const char* code = stored.c_str();
    ScreenRecorder keys("End Enter");
    ASSERT_EQ(FlyOpenItems(code, nullptr, kOpenItemsPerInvoice, h(), &out, kOIFileReceivables, 4, 5, 10, 60), 1)
        << keys.All();
    EXPECT_EQ(Rows(keys.Seen()[0], kCashAdvanceInvoice), 2) << keys.Seen()[0];
    EXPECT_EQ(Rows(keys.Seen()[0], "2001"), 0);
    EXPECT_EQ(std::string(out.code), Code("C1"));
    EXPECT_EQ(std::string(out.invoiceNumber), Invoice(kCashAdvanceInvoice)) << "End stops on the code's last invoice";
    EXPECT_DOUBLE_EQ(out.amount, -25) << "an advance lowers the balance";
  }
}

TEST_F(OpenItems, NavigationWalksInvoicesAndStandsOnTheirFirstItems) {
  const int32_t first1001 = Item("C1", "1001", 'I', 100);
  const int32_t first1002 = Item("C1", "1002", 'I', 50);
  Deposit("C1", "40");
  Deposit("C1", "10", 1);
  Item("C2", "2001", 'I', 70);
  NxSetDefaults(h(), kOIKeyKind, -1);
  TagOpenInvoice r{};
  uint32_t first = 0, at = 0;
  ASSERT_EQ(Read(12, "C1", &r, &first), 0);
  EXPECT_EQ(std::string(r.invoiceNumber), Invoice("1001"));
  EXPECT_DOUBLE_EQ(r.amount, 60) << "the invoice's balance";
  at = first;
  ASSERT_EQ(Read(6, "C1", &r, &at), 0);
  EXPECT_EQ(std::string(r.invoiceNumber), Invoice("1002"));
  EXPECT_DOUBLE_EQ(r.amount, 40);
  EXPECT_EQ(CurrentItem().recordId, first1002) << "the handle on the invoice's first item";
  const uint32_t second = at;

  // Previous from the file's first customer's second invoice: the first,
  // which is the first record of the file.
  ASSERT_EQ(Read(7, "C1", &r, &at), 0);
  EXPECT_EQ(std::string(r.invoiceNumber), Invoice("1001"));
  EXPECT_EQ(at, first);
  EXPECT_EQ(CurrentItem().recordId, first1001);
  EXPECT_EQ(Read(7, "C1", &r, &at), 9) << "nothing before the first";

  // Next from the last invoice: 9, and the handle back on its first item.
  at = second;
  EXPECT_EQ(Read(6, "C1", &r, &at), 9);
  EXPECT_EQ(at, second);
  EXPECT_EQ(CurrentItem().recordId, first1002);

  ASSERT_EQ(Read(13, "C1", &r, &at), 0);
  EXPECT_EQ(std::string(r.invoiceNumber), Invoice("1002"));
  EXPECT_EQ(at, second) << "the last invoice's first item";
  EXPECT_EQ(Read(12, "C9", &r, &at), 9);
  EXPECT_EQ(Read(13, "C0", &r, &at), 9);
}

TEST_F(OpenItems, OverdueInvoicesListOnlyHeadersDueBeforeTodayWithAnAmount) {
  // Due yesterday, today, later, nine days ago; one paid off by a memo and
  // a memo on its own.
  Item("C1", "OLD1", 'I', 10, "031424");
  Item("C1", "TODAY", 'I', 20, "031524");
  Item("C1", "LATER", 'I', 30, "032024");
  Item("C1", "ZERO", 'I', 15, "031424");
  Item("C1", "ZERO", 'C', 15, "031424");
  Item("C1", "CREDIT", 'C', 5, "031424");
  Item("C1", "OLD2", 'I', 40, "030624");
  Item("C2", "OTHER", 'I', 50, "031424");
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
    EXPECT_EQ(std::string(out.invoiceNumber), Invoice("OLD2")) << "End: the last qualifying header (key: code, balance)";
    EXPECT_NE(keys.Seen()[0].find("Overdue Invoices of C1"), std::string::npos) << keys.Seen()[0];
  }
  const auto* slot = reinterpret_cast<const char*>(LookupTranChoiceGet(12));
  EXPECT_EQ(std::string(slot), Code("C1"));
  EXPECT_EQ(std::string(slot + 11), Invoice("OLD2"));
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
  Item("C1", "OLD1", 'I', 10, "031224");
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
