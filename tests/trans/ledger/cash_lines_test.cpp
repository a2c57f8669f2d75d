// The lines of checks and deposits, headless through a small cash screen
// over a header on file: applying the amount to open invoices (F7, advances,
// the list and its order), distribution lines and their account checks, and
// what a failed write leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "panelkit/text.h"
#include "bookscheck.h"
#include "cash_screen_company.h"
#include "cashlines_screen.h"
#include "core/users.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "ledger/cash_lines.h"
#include "ledger/cash_openlist.h"
#include "maint/cash/openinv_balance_screen.h"
#include "panelkit/sysquery.h"
#include "posting/cash/cash_apply.h"
#include "posting/ledger/acctutil.h"
#include "recpay_keys.h"
#include "records/systempref_record.h"
#include "screens.h"

namespace cashlinestest {

class CashLines : public cashposttest::CashScreenCompany {
 protected:
  // The lines run over a header on file, with the ledger off.
  CashLines() : CashScreenCompany({.ledgerOnLine = false, .registerOnLine = false}) {}
  void SetUp() override {
    CashScreenCompany::SetUp();
    if (HasFatalFailure()) return;
    // The company's order of the open-invoice list, as System Preferences
    // keeps it: the screens load it again.
    Option(kSysOptOpenListOrder, kOpenListByDueDate);
  }
  // An invoice of the party of 1 March with its discount through March,
  // typed on the receivables or payables screen; the id of its open item.
  int32_t Invoice(int file, const char* code, const char* invoice, double amount, double discount = 0,
                  int32_t due = 20240410) {
    char typedDue[16];
    std::snprintf(typedDue, sizeof typedDue, "%02d%02d%02d", due / 100 % 100, due % 100, due / 10000 % 100);
    recpaykeys::Enter({.receivables = file == kOIFileReceivables,
                       .party = code,
                       .invoice = invoice,
                       .amount = amount,
                       .discount = discount,
                       .due = typedDue});
    const std::vector<TagOpenInvoice> items = Items(file);
    return items.empty() ? 0 : items.back().recordId;
  }
  std::vector<TagOpenInvoice> Items(int file) { return All<TagOpenInvoice>(file, kOIKeyRecordId); }
  std::vector<TagOpenInvoice> CashItems(int file) {
    std::vector<TagOpenInvoice> out;
    for (const TagOpenInvoice& i : Items(file))
      if (i.source == kOISourceCash) out.push_back(i);
    return out;
  }
  TagCashHeader Header(char kind, char payeeType, const char* party, double amount, char mode = 0) {
    TagCashHeader h = kind == kCashKindDeposit ? Receipt("7", party, amount, 0)
                                               : Payment("7", party, amount, 0, mode ? mode : kCashModeManual);
    h.payeeType = payeeType;
    h.source = payeeType == kCashPayeeGL ? kCashSourceGL
                                         : (payeeType == kCashPayeeCustomer ? kCashSourceReceivables
                                                                            : kCashSourcePayables);
    if (mode) h.checkMode = mode;
    Put(h, {});
    return HeaderOf("7");
  }
  // The keys of a new deposit from the customer for the amount on the
  // Deposits screen, up to its lines.
  static std::string DepositFrom(const char* customer, const char* amount) {
    return std::string("Enter Enter Enter Enter Enter \"") + customer +
           "\" Enter Enter Enter Enter Enter Enter Enter Enter Enter \"" + amount + "\" Enter \"R1\" Enter ";
  }
  int32_t lastId_ = 100;
};

// F7 on the reference of an invoice of 150.00 with 3.00 discount available:
// a deposit of 100.00 pays 100.00 and takes the 3.00; leaving the row writes
// the payment item and its line together.
TEST_F(CashLines, ApplyPaysWhatIsLeftAndWritesTheItemWithItsLine) {
  Party(kCustomerFile, "CUST", "1200");
  const int32_t invoice = Invoice(kOIFileReceivables, "CUST", "INV1", 150, 3);
  // The deposit from CUST typed on the Deposits screen; the row as F7 leaves
  // it, then F10.
  double paid = 0, discount = 0, balance = 0;
  auto row = [&](TagForm* form) {
    CashScreen* s = PkController<CashScreen>(form);
    if (!s || !s->grid || form->currentSlot != 1) return;
    balance = PkFieldNumber(s->grid, kCashBalance);
    paid = PkFieldNumber(s->grid, kCashPaid);
    discount = PkFieldNumber(s->grid, kCashDiscountTaken);
  };
  FormProbe keys(
      "Enter Enter Enter Enter Enter \"CUST\" Enter Enter Enter Enter Enter Enter Enter Enter Enter \"100\" Enter "
      "\"R1\" Enter F7 F10 Esc");
  keys.probe = [&](int, TagForm* form) { row(form); };
  Run(kCmdDeposits);
  ASSERT_EQ(Headers().size(), 1u) << keys.All();
  const TagCashHeader h = Headers()[0];
  const std::string number = cashposttest::Trim(h.transNumber);
  EXPECT_DOUBLE_EQ(paid, 100);
  EXPECT_DOUBLE_EQ(discount, 3);
  const std::vector<TagOpenInvoice> items = CashItems(kOIFileReceivables);
  ASSERT_EQ(items.size(), 1u) << keys.All();
  const TagOpenInvoice& item = items[0];
  EXPECT_EQ(item.type, kOITypePayment);
  EXPECT_EQ(item.kind, kOIKindPayment);
  EXPECT_EQ(item.source, kOISourceCash);
  EXPECT_EQ(item.origin, kOIOriginCash);
  EXPECT_DOUBLE_EQ(item.amount, 100);
  EXPECT_DOUBLE_EQ(item.discountTaken, 3);
  EXPECT_EQ(item.documentDate, h.transDate);
  EXPECT_EQ(std::string(item.invoiceNumber, 4), "INV1");
  EXPECT_EQ(std::memcmp(item.reference, h.transNumber, sizeof item.reference), 0);
  EXPECT_NE(item.recordId, invoice);
  const std::vector<TagCashDetail> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].openItemId, item.recordId) << "the line names its item";
  EXPECT_DOUBLE_EQ(lines[0].amount, 100);
  EXPECT_DOUBLE_EQ(lines[0].discount, 3);
  EXPECT_BOOKS_AGREE(dir_);

  // Opened again by its number (on its lines), the invoice lists its balance
  // from before this deposit, with the deposit's amounts on its row.
  paid = discount = 0;
  FormProbe again("F10 Esc");
  again.probe = [&](int i, TagForm* form) {
    if (i == 0) row(form);
  };
  Run(kCmdDeposits, number);
  EXPECT_DOUBLE_EQ(balance, 150) << again.All();
  EXPECT_DOUBLE_EQ(paid, 100);
  EXPECT_DOUBLE_EQ(discount, 3);
  EXPECT_EQ(CashItems(kOIFileReceivables).size(), 1u) << "nothing changed, nothing written";

  // Both amounts taken to zero remove the line with its item as the row is
  // left; the invoice stays listed. The deposit is then given up with F6.
  size_t itemsLeft = 1, linesLeft = 1;
  FormProbe zero("Tab \"0\" Tab \"0\" Up F6 Enter Esc");
  zero.probe = [&](int i, TagForm*) {
    if (i != 5) return;
    itemsLeft = CashItems(kOIFileReceivables).size();
    linesLeft = Lines().size();
  };
  Run(kCmdDeposits, number);
  EXPECT_EQ(itemsLeft, 0u) << zero.All();
  EXPECT_EQ(linesLeft, 0u);
  EXPECT_DOUBLE_EQ(All<TagOpenInvoiceHdr>(kOIHdrFileReceivables)[0].balance, 150);
  EXPECT_BOOKS_AGREE(dir_);
}

// A second deposit of the payee lists every invoice with what the first one
// left of it.
TEST_F(CashLines, ASecondDepositListsWhatTheFirstLeft) {
  Party(kCustomerFile, "CUST", "1200");
  Invoice(kOIFileReceivables, "CUST", "INV1", 100, 0, 20240405);
  Invoice(kOIFileReceivables, "CUST", "INV2", 60, 0, 20240410);
  // Two deposits from CUST typed on the Deposits screen: the first pays
  // INV1 with F7; the second lists both invoices and pays INV2.
  const std::string header = "Enter Enter Enter Enter Enter \"CUST\" Enter Enter Enter Enter Enter Enter Enter Enter Enter ";
  {
    ScreenRecorder keys(header + "\"100\" Enter \"R1\" Enter F7 F10 Esc");
    Run(kCmdDeposits);
    ASSERT_EQ(Lines().size(), 1u) << keys.All();
  }
  std::vector<std::pair<std::string, double>> listed;
  FormProbe keys(header + "\"60\" Enter \"R2\" Enter Down F7 F10 Esc");
  keys.probe = [&](int, TagForm* form) {
    CashScreen* s = PkController<CashScreen>(form);
    if (!s || !s->grid || form->currentSlot != 1 || !listed.empty()) return;
    uint32_t position = 0;
    void* payload = nullptr;
    for (int i = 0; PkGridRowAt(s->grid, i, &position, &payload) == 0; ++i) {
      const auto* e = static_cast<const CashOpenInvoice*>(payload);
      listed.push_back({std::string(e->invoice, 4), static_cast<double>(e->balanceCents) / 100});
    }
  };
  Run(kCmdDeposits);
  const std::vector<std::pair<std::string, double>> expected = {{"INV1", 0}, {"INV2", 60}};
  EXPECT_EQ(listed, expected) << keys.All();
  EXPECT_EQ(Lines().size(), 2u) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// The item's sign by kind and payee: money back to a customer or from a
// vendor runs against the invoice.
TEST_F(CashLines, TheItemsSignFollowsKindAndPayee) {
  const struct {
    char kind;
    char payee;
    int file;
    double sign;
  } cases[] = {{kCashKindDeposit, kCashPayeeCustomer, kOIFileReceivables, 1},
               {kCashKindDeposit, kCashPayeeVendor, kOIFilePayables, -1},
               {kCashKindCheck, kCashPayeeVendor, kOIFilePayables, 1},
               {kCashKindCheck, kCashPayeeCustomer, kOIFileReceivables, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + c.payee);
    Fresh();
    ASSERT_FALSE(HasFatalFailure());
    Party(c.payee == kCashPayeeCustomer ? kCustomerFile : kVendorFile, "P1", "");
    Invoice(c.file, "P1", "INV1", 80, 2);
    // Typed on the Deposits or Checks screen: the payee's kind over the one
    // the screen offers, F7 on the invoice, saved.
    const bool deposit = c.kind == kCashKindDeposit;
    const std::string payee = std::string("\"") + c.payee + "\" Enter \"P1\" Enter ";
    ScreenRecorder keys((deposit ? "Enter Enter Enter Enter " : "Enter Enter Enter Enter \"1044\" Enter ") + payee +
                        "Enter Enter Enter Enter Enter Enter Enter " + (deposit ? "Enter " : "") +
                        "\"50\" Enter \"R1\" Enter F7 F10 Esc");
    Run(deposit ? kCmdDeposits : kCmdChecks);
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
    EXPECT_EQ(Headers()[0].kind, c.kind);
    EXPECT_EQ(Headers()[0].payeeType, c.payee);
    const std::vector<TagOpenInvoice> items = CashItems(c.file);
    ASSERT_EQ(items.size(), 1u) << keys.All();
    EXPECT_DOUBLE_EQ(items[0].amount, 50 * c.sign);
    EXPECT_DOUBLE_EQ(items[0].discountTaken, 2 * c.sign);
    EXPECT_DOUBLE_EQ(Lines()[0].amount, 50) << "the line keeps what the row shows";
    EXPECT_BOOKS_AGREE(dir_);
  }
}

TEST_F(CashLines, LargeBalancesListAsTheyAre) {
  Party(kCustomerFile, "CUST", "1200");
  Invoice(kOIFileReceivables, "CUST", "BIG", 30000000.00);
  // A deposit from CUST typed on the Deposits screen: the invoice's row as
  // the lines show it, then the deposit given up with F6.
  double balance = 0;
  FormProbe keys(
      "Enter Enter Enter Enter Enter \"CUST\" Enter Enter Enter Enter Enter Enter Enter Enter Enter \"100\" Enter "
      "\"R1\" Enter F6 Enter Esc");
  keys.probe = [&](int, TagForm* form) {
    if (CashScreen* s = PkController<CashScreen>(form); s && s->grid && form->currentSlot == 1)
      balance = PkFieldNumber(s->grid, kCashBalance);
  };
  Run(kCmdDeposits);
  EXPECT_DOUBLE_EQ(balance, 30000000.00) << keys.All();
  ASSERT_EQ(Headers().size(), 1u) << keys.All();
  EXPECT_EQ(Headers()[0].deleted, 'Y') << keys.All();
  EXPECT_TRUE(Lines().empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// A payee without open invoices: Yes makes the whole amount an advance; an
// amount of 0 gives the row without item or line.
TEST_F(CashLines, AnAdvanceTakesTheWholeAmountOrNothing) {
  Party(kCustomerFile, "CUST", "1200");
  {
    // A deposit of 250.00 typed on the Deposits screen: Yes (Left Enter) to
    // the advance as the header is left, then saved.
    std::string invoice;
    FormProbe keys(DepositFrom("CUST", "250") + "Left Enter F10 Esc");
    keys.probe = [&](int, TagForm* form) {
      CashScreen* s = PkController<CashScreen>(form);
      if (s && s->grid && form->currentSlot == 1 && invoice.empty()) invoice = PkFieldText(s->grid, kCashInvoice);
    };
    Run(kCmdDeposits);
    EXPECT_TRUE(keys.SawMessage(1237)) << keys.All();
    EXPECT_EQ(invoice, "ADVANCE");
    ASSERT_EQ(Headers().size(), 1u) << keys.All();
    const std::vector<TagOpenInvoice> items = CashItems(kOIFileReceivables);
    ASSERT_EQ(items.size(), 1u);
    char advance[sizeof items[0].invoiceNumber] = {};
    OIInvoiceNumberPut(advance, "ADVANCE");
    EXPECT_STREQ(items[0].invoiceNumber, advance);
    EXPECT_DOUBLE_EQ(items[0].amount, 250);
    EXPECT_EQ(items[0].dueDate, Headers()[0].transDate);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_DOUBLE_EQ(Lines()[0].amount, 250);
    EXPECT_EQ(Lines()[0].openItemId, items[0].recordId);
    EXPECT_BOOKS_AGREE(dir_);
  }
  // No screen types a deposit of 0 (the header refuses it): one from older
  // files, its lines run alone.
  Fresh();
  ASSERT_FALSE(HasFatalFailure());
  Party(kCustomerFile, "CUST", "1200");
  const TagCashHeader h = Header(kCashKindDeposit, kCashPayeeCustomer, "CUST", 0);
  ScreenRecorder keys("Enter Enter Esc");
  std::string invoice;
  RunCashLines(h, [&](TestCashScreen& s) { invoice = PkFieldText(s.grid, kCashInvoice); });
  EXPECT_TRUE(keys.SawMessage(1237)) << keys.All();
  EXPECT_EQ(invoice, "ADVANCE");
  EXPECT_TRUE(CashItems(kOIFileReceivables).empty());
  EXPECT_TRUE(Lines().empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// A line write forced to fail takes the item and its history back with it.
TEST_F(CashLines, AFailedLineWriteLeavesTheInvoiceAsItWas) {
  Party(kCustomerFile, "CUST", "1200");
  Invoice(kOIFileReceivables, "CUST", "INV1", 150, 3);
  const auto headersBefore = All<TagOpenInvoiceHdr>(kOIHdrFileReceivables);
  // A deposit from CUST typed on the Deposits screen, applied with F7; its
  // first line write fails at F10, Enter closes the report; the deposit is
  // then given up with F6. What the failed save left is read as F6 waits
  // (the fourth key read in the lines).
  std::vector<std::pair<size_t, size_t>> inLines;  // items and lines at each key read there
  NxFaultSet("ZORCHTD.DB", nx::kFaultWrite, 1, nx::kIoError);
  FormProbe keys(DepositFrom("CUST", "100") + "F7 F10 Enter F6 Enter Esc");
  keys.probe = [&](int, TagForm* form) {
    if (form->currentSlot == 1) inLines.push_back({CashItems(kOIFileReceivables).size(), Lines().size()});
  };
  Run(kCmdDeposits);
  NxFaultClear();
  ASSERT_GE(inLines.size(), 4u) << keys.All();
  EXPECT_EQ(inLines[3].first, 0u) << keys.All();
  EXPECT_EQ(inLines[3].second, 0u);
  const auto headersAfter = All<TagOpenInvoiceHdr>(kOIHdrFileReceivables);
  ASSERT_EQ(headersAfter.size(), headersBefore.size());
  EXPECT_DOUBLE_EQ(headersAfter[0].balance, headersBefore[0].balance);
  EXPECT_DOUBLE_EQ(headersAfter[0].payments, headersBefore[0].payments);
  EXPECT_BOOKS_AGREE(dir_);
}

// Distribution: the first line goes to the payee's default account for the
// amount; "C" makes a comment without amount; F7 on a new row's description
// fills the rest.
TEST_F(CashLines, DistributionLinesStartOnTheDefaultAccount) {
  ASSERT_EQ(mastertyped::Vendor("CASHV", {{kCVFieldName, "CASHV"},
                                          {kCVFieldMethod, std::string(1, kBalanceCash)},
                                          {kVFieldControlAcct, "2000"},
                                          {kVFieldDefaultAcct, "6000"}})
                .balanceMethod,
            kBalanceCash);
  // Typed on the Checks screen, which pays a vendor on the cash method
  // through ledger lines.
  const std::string number =
      Typed(kCashKindCheck,
            "Enter Enter Enter Enter \"1044\" Enter Enter \"CASHV\" Enter Enter Enter Enter Enter Enter Enter Enter "
            "\"300\" Enter \"R1\" Enter Tab Tab \"100\" Enter Enter Enter \"C\" Tab \"Thanks for the quick delivery\" "
            "Enter \"6100\" Tab F7 Enter Enter Enter Enter F10 Esc");
  ASSERT_FALSE(number.empty());
  const TagCashHeader h = HeaderOf(number.c_str());
  EXPECT_EQ(h.source, kCashSourceGL);
  EXPECT_DOUBLE_EQ(h.amount, 300);
  const std::vector<TagCashDetail> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(std::string(lines[0].account, 4), "6000");
  EXPECT_DOUBLE_EQ(lines[0].amount, 100);
  EXPECT_EQ(lines[1].account[0], 'C');
  EXPECT_DOUBLE_EQ(lines[1].amount, 0);
  EXPECT_EQ(std::string(lines[1].description, 10), "Thanks for");
  EXPECT_EQ(std::string(lines[2].account, 4), "6100");
  EXPECT_DOUBLE_EQ(lines[2].amount, 200) << "F7 gives the new line the rest";
  EXPECT_DOUBLE_EQ(lines[0].amount + lines[2].amount, h.amount);
  EXPECT_EQ(lines[2].lineNumber, 2);

  // Opened again by its number (on its lines), Shift+F6 takes the comment
  // line out of the file and the grid; the check is saved again.
  int rows = -1;
  FormProbe remove("Down Shift+F6 F10 Esc");
  remove.probe = [&](int i, TagForm* form) {
    CashScreen* s = PkController<CashScreen>(form);
    if (i == 2 && s && s->grid) rows = PkGridRowCount(s->grid);
  };
  Run(kCmdChecks, number);
  EXPECT_EQ(rows, 2) << remove.All();
  ASSERT_EQ(Lines().size(), 2u) << remove.All();
  EXPECT_EQ(std::string(Lines()[1].account, 4), "6100");
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(CashLines, DistributionAccountsThatAreRefused) {
  const struct {
    const char* typed;
    int message;
  } cases[] = {{" ", 27},       {"9999", 69}, {"1900", 145},
               {"1200", 563},   {kAcctDifferenceNumber, 607}, {"1010", 227}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Fresh();
    ASSERT_FALSE(HasFatalFailure());
    {
      // The difference account as the program makes it when it first needs one.
      FileHandle accounts = company::Opened(kAcctFile);
      ASSERT_TRUE(AcctDifferenceGet(accounts.get(), 0, nullptr));
    }
    Bank("1010");
    // A check by hand to a ledger payee on 1010, typed on the Checks screen.
    // An amount on the line first, so that a blank account is refused for
    // it; then 6000 again, and the check saves with that line alone.
    ScreenRecorder keys(std::string("Enter Enter \"M\" Enter \"1010\" Enter \"1044\" Enter \"G\" Enter Enter "
                                    "\"Walk-in\" Enter Enter Enter Enter Enter Enter Enter \"40\" Enter \"R1\" Enter "
                                    "\"6000\" Tab Tab \"40\" Shift+Tab Shift+Tab \"") +
                        c.typed + "\" Enter Enter \"6000\" Enter F10 Esc");
    Run(kCmdChecks);
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    const std::vector<TagCashDetail> lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << keys.All();
    EXPECT_EQ(cashposttest::Trim(lines[0].account), "6000");
    EXPECT_DOUBLE_EQ(lines[0].amount, 40);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A computer check's stub holds 14 lines: going past the 14th is refused,
// and the check saves with its 14.
TEST_F(CashLines, AComputerCheckStopsAtFourteenLines) {
  std::string script = "Enter Enter \"C\" Enter Enter \"G\" Enter Enter \"Walk-in\" Enter Enter Enter Enter Enter Enter "
                       "Enter \"R1\" Enter";
  for (int i = 0; i < 14; ++i) script += " \"6000\" Enter Enter \"10\" Enter Enter Enter";
  ScreenRecorder keys(script + " Enter F10 Esc");
  Run(kCmdChecks);
  ASSERT_EQ(Headers().size(), 1u) << keys.All();
  EXPECT_EQ(Lines().size(), 14u) << keys.All();
  EXPECT_TRUE(keys.SawMessage(3151)) << keys.All();
  EXPECT_DOUBLE_EQ(Headers()[0].amount, 140) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// The list's size: 2221 entries from 128 kilobytes; a payee who fills the
// list stays out of the lines with a message; the reserve in the shared
// state is used once.
TEST_F(CashLines, TheListIsSizedFromTheSettingAndFreeMemory) {
  CashOpenList list;
  ASSERT_EQ(list.SetUp(), 0);
  EXPECT_EQ(list.Capacity(), 2221);
  ASSERT_EQ(RsValueSet("Cash", "PreAllocateMemSize", "1"), 0);
  ASSERT_EQ(list.SetUp(), 0);
  EXPECT_EQ(list.Capacity(), 17);
  SharedState* st = SharedStateGet();
  st->listCapacity = 0;
  PkMemoryFreeSet(8192 + 5 * 59);
  ASSERT_EQ(list.SetUp(), 0);
  EXPECT_EQ(list.Capacity(), 5) << "8192 bytes kept back while the reserve is 0";
  st->listCapacity = 8192 + 5 * 59 - 2 * 59;
  ASSERT_EQ(list.SetUp(), 0);
  EXPECT_EQ(list.Capacity(), 2);
  EXPECT_EQ(st->listCapacity, 0) << "the reserve is used once";
  PkMemoryFreeSet(100);
  EXPECT_NE(list.SetUp(), 0) << "less free memory than the reserve";
  list.Free();

  PkMemoryFreeSet(64.0 * 1024 * 1024);
  Party(kCustomerFile, "CUST", "1200");
  char number[16];
  for (int i = 0; i < 17; ++i) {
    std::snprintf(number, sizeof number, "I%03d", i);
    Invoice(kOIFileReceivables, "CUST", number, 10);
  }
  // A deposit from CUST typed on the Deposits screen: its lines are not
  // reached; Esc and Yes leave the screen.
  int inLines = 0;
  FormProbe keys(DepositFrom("CUST", "10") + "Enter Esc Left Enter");
  keys.probe = [&](int, TagForm* form) { inLines += form->currentSlot == 1; };
  Run(kCmdDeposits);
  EXPECT_TRUE(keys.SawMessage(373)) << keys.All();
  EXPECT_EQ(inLines, 0) << keys.All();
  EXPECT_TRUE(Headers().empty()) << keys.All();
  EXPECT_TRUE(Lines().empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// Due-date order under "Due Date", Shift+F9 invoice order under "Invoice
// Date", and back.
TEST_F(CashLines, ShiftF9TogglesTheOrderAndTheDateHeading) {
  Party(kCustomerFile, "CUST", "1200");
  Invoice(kOIFileReceivables, "CUST", "A1", 100, 0, 20240420);
  Invoice(kOIFileReceivables, "CUST", "B1", 100, 0, 20240405);
  // Four deposits of 10.00 from CUST typed in one run of the Deposits
  // screen, each paying its first row with F7: the second and the fourth
  // re-sort with Shift+F9 first. For each, the first invoice listed, the
  // headings and the order flag as its lines last showed them.
  struct Seen {
    std::string first, heading;
    char order = 0;
  };
  std::vector<Seen> seen;
  std::string script;
  for (const char* keys : {"", "Shift+F9 ", "", "Shift+F9 "}) script += DepositFrom("CUST", "10") + keys + "F7 F10 ";
  FormProbe keys(script + "Esc");
  int slot = 0;
  keys.probe = [&](int, TagForm* form) {
    const int was = slot;
    slot = form->currentSlot;
    CashScreen* s = PkController<CashScreen>(form);
    if (!s || !s->grid || slot != 1) return;
    if (was != 1) seen.emplace_back();
    uint32_t position = 0;
    void* payload = nullptr;
    if (PkGridRowAt(s->grid, 0, &position, &payload) == 0)
      seen.back().first = std::string(static_cast<CashOpenInvoice*>(payload)->invoice, 2);
    seen.back().heading.clear();
    for (int row = 0; row < kPkScreenRows; ++row) seen.back().heading += PkScreenRow(row) + "|";
    seen.back().order = SysPrefGetChar(kSysOptOpenListOrder);
  };
  Run(kCmdDeposits);
  ASSERT_EQ(seen.size(), 4u) << keys.All();
  EXPECT_EQ(seen[0].first, "B1");
  EXPECT_NE(seen[0].heading.find("Due     Reference"), std::string::npos) << seen[0].heading;
  EXPECT_EQ(seen[1].first, "A1");
  EXPECT_NE(seen[1].heading.find("Invoice   Reference"), std::string::npos) << seen[1].heading;
  EXPECT_EQ(seen[1].order, kOpenListByInvoice);
  // The order is kept in the settings' cache only, and a save reads the
  // settings again: the next deposit lists in the stored order.
  EXPECT_EQ(seen[2].first, "B1");
  EXPECT_EQ(seen[2].order, kOpenListByDueDate);
  EXPECT_EQ(seen[3].first, "A1");
  EXPECT_EQ(seen[3].order, kOpenListByInvoice);
  EXPECT_EQ(SysPrefGetChar(kSysOptOpenListOrder), kOpenListByDueDate) << "the stored order";
  EXPECT_EQ(Headers().size(), 4u);
  EXPECT_BOOKS_AGREE(dir_);
}

// The invoices' headings stand apart; a deposit turned to ledger accounts
// shows the distribution's headings only, no date left from the invoices'.
TEST_F(CashLines, EachKindOfLinesShowsItsOwnHeadings) {
  Party(kCustomerFile, "CUST", "1200");
  Invoice(kOIFileReceivables, "CUST", "A1", 10, 0, 20240420);
  const TagCashHeader h = Header(kCashKindDeposit, kCashPayeeCustomer, "CUST", 10);
  auto rows = [] { return PkScreenRow(11) + "|" + PkScreenRow(12) + "|" + PkScreenRow(13); };
  std::string invoices, distribution;
  ScreenRecorder keys("Enter F10 Enter");
  RunCashLines(h, [&](TestCashScreen& s) {
    invoices = rows();
    s.state.source = kCashSourceGL;
    CashLinesLayoutSet(&s);
    distribution = rows();
  });
  EXPECT_NE(invoices.find("Balance Discount"), std::string::npos) << invoices;
  EXPECT_NE(distribution.find("Description"), std::string::npos) << distribution;
  EXPECT_EQ(distribution.find("Date"), std::string::npos) << distribution;
  EXPECT_BOOKS_AGREE(dir_);
}

// The balance pop-up: what is left after the row, dates 0 shown empty.
TEST_F(CashLines, TheBalancePopUpShowsWhatTheRowLeaves) {
  Party(kCustomerFile, "CUST", "1200");
  Invoice(kOIFileReceivables, "CUST", "INV1", 150, 3);
  ScreenRecorder keys(DepositFrom("CUST", "100") + "F7 F9 F10 F10 Esc");
  Run(kCmdDeposits);
  EXPECT_TRUE(keys.Saw("Open Invoice Balance")) << keys.All();
  EXPECT_EQ(Lines().size(), 1u) << keys.All();
  EXPECT_TRUE(keys.Saw("47.00")) << keys.All();

  TagOpenInvoice item{};
  std::strcpy(item.invoiceNumber, "INV9");
  item.amount = 12.5;
  ScreenRecorder popup("F10");
  OpenInvBalanceShow(&item);
  ASSERT_FALSE(popup.Seen().empty());
  const std::string& shown = popup.Seen().front();
  EXPECT_NE(shown.find("INV9"), std::string::npos) << shown;
  EXPECT_NE(shown.find("12.50"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("00/00/00"), std::string::npos) << "no date is shown as zeros";
  EXPECT_BOOKS_AGREE(dir_);
}

// The date change of a saved transaction moves every applied item to the
// new date, inside the caller's transaction: a failure leaves them all.
TEST_F(CashLines, AppliedItemsFollowTheDateOrStayWhole) {
  Party(kCustomerFile, "CUST", "1200");
  Invoice(kOIFileReceivables, "CUST", "INV1", 50);
  Invoice(kOIFileReceivables, "CUST", "INV2", 50);
  ScreenRecorder keys(DepositFrom("CUST", "100") + "F7 Down F7 F10 Esc");
  Run(kCmdDeposits);
  ASSERT_EQ(Lines().size(), 2u) << keys.All();
  ASSERT_EQ(Headers().size(), 1u);
  const TagCashHeader h = Headers()[0];

  company::OpenedFiles files({kFileGnrl, kOIFileReceivables, kCashLineFile});
  NxSetDefaults(files[1], kOIKeyRecordId, -1);
  CashApplyFiles f;
  f.gnrl = files[0];
  f.openItems = files[1];
  f.lines = files[2];
  f.openItemFile = kOIFileReceivables;
  f.lineFile = kCashLineFile;
  std::vector<uint32_t> positions;
  {
    char key[nx::kMaxKeyLength] = {};
    TagCashDetail l{};
    for (int st = NxRead(nx::kOpGetFirst, f.lines, key, &l, sizeof l); st == 0;
         st = NxRead(nx::kOpGetNext, f.lines, key, &l, sizeof l)) {
      uint32_t p = 0;
      NxPosition(nx::kOpGetPosition, f.lines, &p);
      positions.push_back(p);
    }
  }
  TagCashHeader moved = h;
  moved.transDate = 20240320;
  const TagCustVend payee = PartyOf(kCustomerFile, "CUST");
  for (bool fail : {true, false}) {
    SCOPED_TRACE(fail ? "failing" : "whole");
    {
      TxnScope txn(kCashHeaderFile);
      ASSERT_EQ(txn.Begin(), 0);
      if (fail) NxFaultSet("ZORAROP.DB", nx::kFaultWrite, 2, nx::kIoError);
      const int st = CashAppliedDatesMove(f, moved, payee, positions.data(), static_cast<int>(positions.size()));
      NxFaultClear();
      EXPECT_EQ(st != 0, fail);
      if (st == 0) {
        EXPECT_EQ(txn.Commit(), 0);
      }
    }
    for (const TagOpenInvoice& i : CashItems(kOIFileReceivables))
      EXPECT_EQ(i.documentDate, fail ? h.transDate : moved.transDate);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace cashlinestest
