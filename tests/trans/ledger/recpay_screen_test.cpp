// Receivables and payables transactions through commands 202 and 203,
// headless: a customer's invoice from its header to its balanced save, and
// the failures that must leave nothing half written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "builders.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/screenfields.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "docs/doc_keys.h"
#include "docs/doc_session.h"
#include "gnrlfile.h"
#include "gridshown.h"
#include "ledger/recpay_screen.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/terms/terms_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "peer.h"
#include "records/account_record.h"
#include "records/acctnumber.h"
#include "records/audit_record.h"
#include "records/companypref_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/history_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/recpay_record.h"
#include "recpay_keys.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "filenew.h"
#include "slip_link_fixture.h"
#include "transmenu.h"
#include "zormenu.h"

namespace recpaytest {

// A company made as File > New makes it, its settings typed on their
// screens: security, the on-line ledger and register on; bank 1000,
// receivables 1200, inventory 1300, payables 2000, sales 4000 (returns 4100,
// cost of sales 5000), accrued receipts 2100, sales tax 2300; receivables
// transactions numbered on from 130, payables from 40, orders and returns
// from 1233; customer C100 (default
// account 4000) and vendor V100 (receivings not on account wait on 2100),
// both on terms N30 and tax T0; product P1 at a cost of 1.00.
class RecPay : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240315);
    filenew::Made(dir_, "Harbor Test Company");
    if (HasFatalFailure()) return;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    settingstyped::CurrentPeriod(3);
    mastertyped::Accounts({{"1000", "Account 1000", "A"}, {"1200", "Account 1200", "A"}, {"1300", "Account 1300", "A"},
                           {"2000", "Account 2000", "L"}, {"2100", "Account 2100", "L"}, {"2300", "Account 2300", "L"},
                           {"4000", "Account 4000", "R"}, {"4100", "Account 4100", "R"}, {"5000", "Account 5000", "E"}});
    // The cash account must be a bank account.
    mastertyped::BankAccount("1000", 1);
    settingstyped::Interface({{kIfaceCash, "1000"}, {kIfaceReceivables, "1200"}, {kIfacePayables, "2000"},
                              {kIfaceInventory, "1300"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "4100"}});
    if (HasFatalFailure()) return;
    settingstyped::JournalCounter('R', 8, 4, 130);
    settingstyped::JournalCounter('P', 9, 4, 40);
    settingstyped::FormNumbering('O', kDocumentTypePurchaseOrder, 'N', 1233);
    settingstyped::FormNumbering('R', kDocumentTypePurchaseReturn, 'N', 1233);
    // Security on: changes are audited.
    settingstyped::SecurityOn();
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}, {kSysOptCheckRegisterOnLine, 'Y'}});
    if (HasFatalFailure()) return;
    // The parties are typed on their screens, which ask an open-item party
    // for a tax code and terms.
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Tax("T0", "2300", "0");
    Party(true, "C100", "Harbor Supply", "N30", "4000");
    Party(false, "V100", "Mill Works");
    const TagProduct p1 = mastertyped::Product("P1", {{kProdFieldDescription, "Item P1"},
                                                      {kProdFieldStandardCost, "1"},
                                                      {kProdFieldAverageCost, "1"},
                                                      {kProdFieldLastCost, "1"}});
    ASSERT_DOUBLE_EQ(p1.averageCost, 1);
  }
  void TearDown() override {
    NxFaultClear();
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }

  static int Run(int command) {
    SharedStateGet()->command = command;
    return TransMenuDispatch("");
  }
  uint32_t Counter(int kind) {
    char key[16];
    std::memcpy(key, kPrefKeyTransInfo, sizeof key);
    return ReadBack<TransInfoPref>(kFileGnrl, key, sizeof key).lastNumbers[kind];
  }
  std::vector<TagRecPayHeader> Headers(int file) { return All<TagRecPayHeader>(file); }
  std::vector<TagLedgerDetail> Lines(int file) { return All<TagLedgerDetail>(file); }
  std::vector<TagOpenInvoice> Items(int file) { return All<TagOpenInvoice>(file); }

  // A customer or vendor typed on its screen and saved with F10: its name,
  // the interface control account, tax T0, the terms and the default account
  // when given.
  static TagCustVend Party(bool customer, const char* code, const char* name, const char* terms = "N30",
                           const char* defaultAccount = "") {
    std::vector<mastertyped::Typed> typed = {{kCVFieldName, name},
                                             {customer ? kCFieldControlAcct : kVFieldControlAcct, customer ? "1200" : "2000"},
                                             {customer ? kCFieldTax : kVFieldTax, "T0"},
                                             {customer ? kCFieldTerms : kVFieldTerms, terms}};
    if (*defaultAccount) typed.push_back({customer ? kCFieldDefaultAcct : kVFieldDefaultAcct, defaultAccount});
    // Receivings not on account wait on accrued receipts.
    if (!customer) typed.push_back({kVFieldSecondAcct, "2100"});
    const TagCustVend stored = mastertyped::Party(customer, code, typed);
    EXPECT_STREQ(stored.address.name, name);
    return stored;
  }

  // The document window of the kind run on the keys.
  static void Window(int kind, const std::string& keys) {
    ScreenRecorder typed(keys);
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    EXPECT_EQ(typed.All().find("rror"), std::string::npos) << typed.All();
  }
  // A purchase order of V100 for qty of P1 at 1.00, typed on its window
  // under the number the counter gives (1234 first).
  static void Order(double qty) {
    Window(kDocPurchaseOrder, "Enter \"031524\" Enter \"V100\" Enter F10 " + dockeys::Row("P1", qty) + " F10 F10 Esc Esc");
  }
  // The next receipt of the order typed on the receiving window: its number,
  // Yes to receive it (receipts after the first: "Add New" below the
  // order's receipts first), qty of P1 received, on account or waiting on
  // accrued receipts (V100's 2100). The receipt as stored.
  static TagBiPoHeader Receipt(const char* order, int receipt, double qty, bool onAccount = false) {
    std::string keys = std::string("\"") + order + "\" Enter ";
    for (int i = 1; i < receipt; ++i) keys += "Down ";
    keys += receipt > 1 ? "Enter Enter " : "Enter ";
    // From the date past the party and its address to the on-account choice.
    if (!onAccount) {
      for (int i = 0; i < 11; ++i) keys += "Enter ";
      keys += "\"N\" ";
    }
    Window(kDocReceiving, keys + "F10 " + dockeys::Received(qty) + "F10 F10 Esc Esc");
    TagBiPoHeader key{};
    key.docType = kDocTypeInvoice;
    DocNumberPut(key.docNumber, order);
    key.receiptNumber = receipt;
    const TagBiPoHeader stored = ReadBack<TagBiPoHeader>(kDocReceivingHeaderFile, &key, kBiPoHeaderKeySize);
    EXPECT_EQ(stored.onAccount, onAccount ? 'Y' : 'N');
    EXPECT_DOUBLE_EQ(stored.total, qty);
    return stored;
  }
  // Keys of a new receiving or return on its header page past the number: the
  // date, V100, Enter past the ship-to choice to the on-account choice (No:
  // waiting on accrued receipts), then qty of P1 at its cost of 1.00.
  static std::string NewDocument(double qty, bool onAccount) {
    return std::string("\"031524\" Enter \"V100\" Enter Enter ") + (onAccount ? "" : "\"N\" ") + "F10 " +
           dockeys::Row("P1", qty) + " F10 F10 Esc Esc";
  }
  // A receiving not from an order, under the number typed (the window says
  // it found none, OK) or else the one the counter proposes.
  static void Receiving(const char* number, double qty, bool onAccount) {
    Window(kDocReceiving, (*number ? std::string("\"") + number + "\" Enter Enter " : "Enter ") + NewDocument(qty, onAccount));
    for (const TagBiPoHeader& d : All<TagBiPoHeader>(kDocReceivingHeaderFile))
      if (d.docType == kDocTypeInvoice && d.receiptSource != 'P') {
        EXPECT_EQ(d.onAccount, onAccount ? 'Y' : 'N');
        EXPECT_DOUBLE_EQ(d.total, qty);
      }
  }
  // A purchase return of qty of P1 to V100 under the number the counter
  // gives (1234 first), waiting on accrued receipts; the stock comes first
  // from a receiving on account.
  static void Return(double qty) {
    Receiving("", qty, true);
    Window(kDocPurchaseReturn, "Enter " + NewDocument(qty, false));
    std::vector<TagBiPoHeader> returns;
    for (const TagBiPoHeader& d : All<TagBiPoHeader>(kDocReceivingHeaderFile))
      if (d.docType == kDocTypeReturn) returns.push_back(d);
    ASSERT_FALSE(returns.empty());
    EXPECT_EQ(returns.back().onAccount, 'N');
    EXPECT_DOUBLE_EQ(returns.back().total, qty);
  }

  // A receivables transaction of the type typed and saved: the customer,
  // the type, the invoice number, then the amount on the control line and
  // on the default line, in its debit column for a credit memo, else in its
  // credit column. The header as stored (the newest number).
  TagRecPayHeader Saved(const char* customer, const char* type, const char* invoice, const char* amount) {
    const std::string toDefault = *type == 'C' ? "Enter Enter Enter " : "Enter Enter Enter Enter ";
    ScreenRecorder keys(std::string("Enter \"") + customer + "\" Enter \"" + type + "\" Enter \"" + invoice +
                        "\" Enter Enter Enter Enter Enter Enter Enter Enter Enter \"" + amount + "\" " + toDefault +
                        "\"" + amount + "\" F10 Esc");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    const auto headers = Headers(kRecHeaderFile);
    EXPECT_FALSE(headers.empty()) << keys.All();
    return headers.empty() ? TagRecPayHeader{} : headers.back();
  }

  // Header of a new receivables invoice for C100 up to the lines.
  static constexpr const char* kInvoiceHeader =
      "Enter \"C100\" Enter Enter \"INV1\" Enter Enter Enter Enter Enter Enter Enter Enter ";
  // Header of a new payables invoice for V100 (no receiving) up to the lines.
  static constexpr const char* kBillHeader =
      "Enter \"V100\" Enter Enter \"B77\" Enter Enter Enter Enter Enter Enter Enter Enter Enter ";
};

TEST_F(RecPay, ACustomerInvoiceIsWrittenWithItsOpenItemAndSavedBalanced) {
  // The peek leaves the counter alone until the header is written.
  ScreenRecorder keys(std::string(kInvoiceHeader) + "Enter \"250\" Enter " + "Enter Enter Enter \"250\" F10 Esc");
  EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  ASSERT_EQ(Headers(kRecHeaderFile).size(), 1u) << keys.All();
  const TagRecPayHeader h = Headers(kRecHeaderFile)[0];
  EXPECT_EQ(std::string(h.transNumber), "       131");
  EXPECT_EQ(FieldTrimmedOf(h.custVendCode, 11), "C100");
  EXPECT_EQ(h.transType, 'I');
  EXPECT_DOUBLE_EQ(h.invoiceAmount, 250);
  EXPECT_DOUBLE_EQ(h.transTotal, 250);
  EXPECT_EQ(Counter(8), 131u);
  const auto items = Items(kOIFileReceivables);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].type, 'I');
  EXPECT_EQ(items[0].kind, '1');
  EXPECT_DOUBLE_EQ(items[0].amount, 250);
  EXPECT_EQ(items[0].recordId, h.openItemId);
  const auto lines = Lines(kRecLineFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(FieldTrimmedOf(lines[0].account, 11), "1200");
  EXPECT_EQ(lines[0].side, 'D');
  EXPECT_DOUBLE_EQ(lines[0].amount, 250);
  EXPECT_EQ(FieldTrimmedOf(lines[1].account, 11), "4000");
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_EQ(FieldTrimmedOf(lines[0].description, 25), "Harbor Supply-INV1");
  const auto audit = All<AuditEntry>(kAuditFile);
  ASSERT_FALSE(audit.empty());
  EXPECT_EQ(audit.back().entity, 19);
  EXPECT_BOOKS_AGREE(dir_);
}

// Alt+P prints the voucher of a saved transaction. A new one has none yet,
// though its header is already written: nothing is printed, and the user is
// told why.
TEST_F(RecPay, AltPPrintsTheVoucherOfASavedTransactionOnly) {
  {
    ScreenRecorder keys(std::string(kInvoiceHeader) + "Enter \"250\" Enter Alt+P");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    EXPECT_TRUE(keys.SawMessage(6811)) << keys.All();
    EXPECT_FALSE(keys.Saw("Report Layout")) << keys.All();
  }
  const size_t unsaved = Headers(kRecHeaderFile).size();
  {
    std::string header = kInvoiceHeader;
    header.replace(header.find("INV1"), 4, "INV2");
    ScreenRecorder keys(header + "Enter \"250\" Enter Enter Enter Enter \"250\" F10 Esc");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  }
  const auto headers = Headers(kRecHeaderFile);
  ASSERT_EQ(headers.size(), unsaved + 1);
  std::string saved;
  for (const TagRecPayHeader& h : headers)
    if (PkRound(h.transTotal) == 250) saved = FieldTrimmedOf(h.transNumber, 11);
  ScreenRecorder keys("\"" + saved + "\" Enter F10 Alt+P");
  EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  EXPECT_FALSE(keys.SawMessage(6811)) << keys.All();
  EXPECT_TRUE(keys.Saw("Report Layout")) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// Back in the header of a new payables transaction whose header, control
// line and open item are written, the vendor can no longer change: Shift+Tab
// walks up past it to the number; the one transaction is saved with its one
// open item, nothing is left behind.
TEST_F(RecPay, AWrittenHeaderKeepsItsVendorWhenVisitedAgain) {
  Party(false, "V200", "Other Mill");
  // From the lines a user goes up the header for the vendor: Shift+Tab until
  // the cursor stands on it (and types V200 there) or on the number; F10
  // takes the header again, then the control line's amount and 90.00 on 5000
  // (V100 names no default account) in its debit column.
  constexpr int kNumberField = 1, kVendorField = 2;
  FormProbe keys(std::string(kBillHeader) + "Shift+Tab");
  bool walking = true, vendorReached = false;
  keys.probe = [&](int, TagForm* form) {
    if (!walking || keys.KeysLeft() != 0) return;
    const int field = PkFieldCurrent(form);
    if (field != kNumberField && field != kVendorField) {
      keys.Feed("Shift+Tab");
      return;
    }
    walking = false;
    vendorReached = field == kVendorField;
    keys.Feed(std::string(vendorReached ? "\"V200\" Enter " : "") +
              "F10 Enter \"90\" Enter \"5000\" Enter Enter \"90\" F10 Esc");
  };
  EXPECT_EQ(Run(kCmdPayablesTransactions), 0);
  const auto headers = Headers(kPayHeaderFile);
  ASSERT_EQ(headers.size(), 1u) << keys.All();
  EXPECT_FALSE(vendorReached) << keys.All();
  EXPECT_EQ(FieldTrimmedOf(headers[0].custVendCode, 11), "V100");
  EXPECT_DOUBLE_EQ(headers[0].transTotal, 90) << keys.All();
  const auto items = Items(kOIFilePayables);
  ASSERT_EQ(items.size(), 1u) << keys.All();
  EXPECT_EQ(FieldTrimmedOf(items[0].code, 11), "V100");
  EXPECT_EQ(items[0].recordId, headers[0].openItemId);
  // The save renumbers the lines: the control line is the one on 2000.
  const auto lines = Lines(kPayLineFile);
  EXPECT_EQ(lines.size(), 2u);
  size_t control = 0;
  for (const TagLedgerDetail& l : lines) control += FieldTrimmedOf(l.account, 11) == "2000";
  EXPECT_EQ(control, 1u);
  // Before the lines are typed the control line has no amount to show.
  for (const std::string& screen : keys.Seen())
    for (size_t at = screen.find("Mill Works   -B77"); at != std::string::npos;
         at = screen.find("Mill Works   -B77", at + 1))
      EXPECT_EQ(screen.substr(at, screen.find('\n', at) - at).find(" 0.00"), std::string::npos) << screen;
  EXPECT_BOOKS_AGREE(dir_);
}

// The ledger entry of a transaction cannot be removed: the deletion keeps
// the transaction whole, its open item and its GL key with it.
TEST_F(RecPay, ADeletionWhoseLedgerEntryStaysDeletesNothing) {
  {
    ScreenRecorder keys(std::string(kInvoiceHeader) + "Enter \"250\" Enter Enter Enter Enter \"250\" F10 Esc");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  }
  ASSERT_EQ(Headers(kRecHeaderFile).size(), 1u);
  const TagRecPayHeader before = Headers(kRecHeaderFile)[0];
  ASSERT_GT(before.glTranKey, 0);
  ASSERT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
  ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  // Taken again, accepted, F6 and Yes; the lines must then be saved to leave.
  ScreenRecorder keys("\"131\" Enter F10 F6 Enter Enter Esc Enter F10 Esc");
  EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  NxFaultClear();
  EXPECT_TRUE(keys.SawMessage(1817)) << keys.All();
  ASSERT_EQ(Headers(kRecHeaderFile).size(), 1u);
  const TagRecPayHeader after = Headers(kRecHeaderFile)[0];
  EXPECT_FALSE(RecPayIsDeleted(after));
  EXPECT_EQ(after.glTranKey, before.glTranKey);
  EXPECT_EQ(Items(kOIFileReceivables).size(), 1u);
  EXPECT_EQ(Lines(kRecLineFile).size(), 2u);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
  EXPECT_BOOKS_AGREE(dir_);
}

// Receipts 1 and 2 of order 1234 wait on accrued receipts, receipt 3 is paid:
// a vendor invoice takes two lines and the control line their sum (the save
// then puts the lines on the engine's steps of 10).
TEST_F(RecPay, AVendorInvoiceTakesTheLinesOfAnOrdersWaitingReceipts) {
  Order(1139);
  Receipt("1234", 1, 100);
  Receipt("1234", 2, 40);
  Receipt("1234", 3, 999, true);
  ScreenRecorder keys(
      "Enter \"V100\" Enter Enter \"B77\" Enter Enter Enter \"1234\" Enter Enter Enter Enter Enter Enter Enter "
      "F10 Esc");
  EXPECT_EQ(Run(kCmdPayablesTransactions), 0);
  ASSERT_EQ(Headers(kPayHeaderFile).size(), 1u) << keys.All();
  const auto lines = Lines(kPayLineFile);
  ASSERT_EQ(lines.size(), 3u) << keys.All();
  const struct {
    int16_t number;
    const char* account;
    char side;
    double amount;
    const char* text;
  } want[] = {{10, "2000", 'C', 140, "MR       1234"}, {20, "2100", 'D', 100, "MR       1234-  1"},
              {30, "2100", 'D', 40, "MR       1234-  2"}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].lineNumber, want[i].number);
    EXPECT_EQ(FieldTrimmedOf(lines[i].account, 11), want[i].account);
    EXPECT_EQ(lines[i].side, want[i].side);
    EXPECT_DOUBLE_EQ(lines[i].amount, want[i].amount);
    EXPECT_EQ(FieldTrimmedOf(lines[i].description, 25), want[i].text);
  }
  EXPECT_EQ(FieldTrimmedOf(Headers(kPayHeaderFile)[0].sourceDocNumber, 11), "1234");
  EXPECT_FALSE(All<TagHistDetail>(kVendHistoryFile).empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// The second document line cannot be written: the header, its open item and
// history and the first line go with it, and the counter keeps its number.
TEST_F(RecPay, AFailedDocumentLineLeavesNothingAndUsesNoNumber) {
  Order(140);
  Receipt("1234", 1, 100);
  Receipt("1234", 2, 40);
  ASSERT_EQ(NxFaultSet("ZORAPTD.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  // One accept only: a second would find the fault spent and write.
  ScreenRecorder keys(
      "Enter \"V100\" Enter Enter \"B77\" Enter Enter Enter \"1234\" Enter Enter Enter Enter Enter Enter "
      "Esc Esc");
  EXPECT_EQ(Run(kCmdPayablesTransactions), 0);
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORAPTD"));
  EXPECT_TRUE(All<TagHistDetail>(kVendHistoryFile).empty());
  EXPECT_TRUE(Headers(kPayHeaderFile).empty());
  EXPECT_TRUE(Lines(kPayLineFile).empty());
  EXPECT_TRUE(Items(kOIFilePayables).empty());
  EXPECT_EQ(Counter(9), 40u);
  EXPECT_BOOKS_AGREE(dir_);
}

// Only a return of that number: a receiving is looked for and none found.
TEST_F(RecPay, AReturnsNumberWithTypeInvoiceIsRefused) {
  Return(60);
  ScreenRecorder keys("Enter \"V100\" Enter Enter \"B77\" Enter Enter Enter \"1234\" Enter Esc Esc Esc");
  EXPECT_EQ(Run(kCmdPayablesTransactions), 0);
  EXPECT_TRUE(keys.SawMessage(1785)) << keys.All();
  EXPECT_TRUE(Headers(kPayHeaderFile).empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// The input ends (a hang-up) inside a new invoice whose header is written:
// with the ledger on line it goes whole; off, its header, control and
// default lines and open item stay, to be finished later from its number.
TEST_F(RecPay, AnInvoiceLeftByAHangUpStaysOnlyWithTheLedgerOff) {
  for (auto [online, number] : {std::pair{'Y', "131"}, {'N', "132"}}) {
    SCOPED_TRACE(online);
    settingstyped::Options({{kSysOptGLOnLine, online}});
    {
      ScreenRecorder keys(std::string(kInvoiceHeader) + "Enter \"250\"");
      EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    }
    const TagRecPayHeader h = Headers(kRecHeaderFile).back();
    ASSERT_EQ(FieldTrimmedOf(h.transNumber, 11), number);
    EXPECT_EQ(RecPayIsDeleted(h), online == 'Y');
    size_t items = 0, lines = 0;
    for (const TagOpenInvoice& i : Items(kOIFileReceivables)) items += i.recordId == h.openItemId && h.openItemId;
    for (const TagLedgerDetail& l : Lines(kRecLineFile)) lines += std::memcmp(l.transNumber, h.transNumber, sizeof l.transNumber) == 0;
    EXPECT_EQ(items, online == 'Y' ? 0u : 1u);
    EXPECT_EQ(lines, online == 'Y' ? 0u : 2u);
  }
  // Finished: taken again by its number, its lines typed and saved.
  ScreenRecorder keys("\"132\" Enter F10 Enter \"250\" Enter Enter Enter Enter \"250\" F10 Esc");
  EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  const TagRecPayHeader h = Headers(kRecHeaderFile).back();
  EXPECT_DOUBLE_EQ(h.transTotal, 250) << keys.All();
  EXPECT_EQ(Lines(kRecLineFile).size(), 2u);
  ASSERT_EQ(Items(kOIFileReceivables).size(), 1u);
  EXPECT_DOUBLE_EQ(Items(kOIFileReceivables)[0].amount, 250);
  EXPECT_BOOKS_AGREE(dir_);
}

// Another station puts the ledger on line as an invoice is begun here: the
// screen took the switch as off when it opened, yet when its input ends the
// invoice goes whole, as it does with the ledger on, rather than stay a
// transaction with no ledger transaction in a ledger kept on line.
TEST_F(RecPay, AnInvoiceBegunAsAnotherStationPutsTheLedgerOnLineGoesWhenItsInputEnds) {
  settingstyped::Options({{kSysOptGLOnLine, 'N'}});
  HookRecorder keys(std::string(kInvoiceHeader) + "Enter \"250\"");
  keys.hookAt = 1;
  int peer = -1;
  keys.hook = [&] {
    Peer other([](Peer&) {
      settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    peer = other.Join();
  };
  EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  EXPECT_EQ(peer, 0) << keys.All();
  ASSERT_EQ(Headers(kRecHeaderFile).size(), 1u) << keys.All();
  EXPECT_TRUE(RecPayIsDeleted(Headers(kRecHeaderFile)[0]));
  EXPECT_TRUE(Items(kOIFileReceivables).empty());
  EXPECT_TRUE(Lines(kRecLineFile).empty());
  EXPECT_BOOKS_AGREE(dir_);
}

// The number field: an unknown number (85) and a deleted one (255) are
// refused and the field blanked; the counter is not touched.
TEST_F(RecPay, UnknownAndDeletedNumbersBlankTheField) {
  {
    // Invoice 131 typed, saved, then taken again and deleted.
    ScreenRecorder keys(std::string(kInvoiceHeader) + "Enter \"10\" Enter Enter Enter Enter \"10\" F10 Esc");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    ScreenRecorder del("\"131\" Enter F10 F6 Enter Esc");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    ASSERT_EQ(Headers(kRecHeaderFile).size(), 1u) << keys.All() << del.All();
    ASSERT_TRUE(RecPayIsDeleted(Headers(kRecHeaderFile)[0])) << del.All();
  }
  ASSERT_EQ(Counter(8), 131u);
  for (auto [number, message] : {std::pair{"999", 85}, {"131", 255}}) {
    SCOPED_TRACE(number);
    ScreenRecorder keys(std::string("\"") + number + "\" Enter Esc Esc");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    EXPECT_TRUE(keys.SawMessage(message)) << keys.All();
    EXPECT_TRUE(keys.Saw("Number:                ")) << "blanked";
  }
  EXPECT_EQ(Counter(8), 131u);
  EXPECT_EQ(Headers(kRecHeaderFile).size(), 1u);
  EXPECT_BOOKS_AGREE(dir_);
}

// A posted transaction opens straight on its lines, read only: no editing
// keys, and F10 writes nothing.
TEST_F(RecPay, APostedTransactionIsShownAndNeverWritten) {
  TagRecPayHeader stored = Saved("C100", "I", "OLD1", "90");
  ASSERT_EQ(FieldTrimmedOf(stored.transNumber, 11), "131");
  recpaykeys::MarkedPosted(kRecHeaderFile, &stored);
  // The set-up's typed codes and parties are audited; the view adds nothing.
  const auto audited = All<AuditEntry>(kAuditFile);
  ScreenRecorder keys("\"131\" Enter F10 Esc Esc");
  EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  EXPECT_TRUE(keys.Saw("Posted")) << keys.All();
  EXPECT_TRUE(keys.Saw("90.00"));
  bool linesShown = false;
  for (const std::string& screen : keys.Seen()) {
    if (screen.find("Account 1200") == std::string::npos) continue;
    linesShown = true;
    EXPECT_EQ(screen.find("F6 Delete"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("F8 New"), std::string::npos) << screen;
  }
  EXPECT_TRUE(linesShown) << keys.All();
  EXPECT_NE(keys.Seen().back().find("F8 New"), std::string::npos) << "the next header has its keys back";
  const auto headers = Headers(kRecHeaderFile);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(std::memcmp(&headers[0], &stored, sizeof stored), 0);
  const auto audit = All<AuditEntry>(kAuditFile);
  ASSERT_EQ(audit.size(), audited.size());
  EXPECT_EQ(std::memcmp(audit.data(), audited.data(), audit.size() * sizeof(AuditEntry)), 0);
  EXPECT_EQ(Lines(kRecLineFile).size(), 2u);
}

// Opened again, a saved invoice shows its control line and its sales line,
// each in its own row, as soon as the cursor waits on the first.
TEST_F(RecPay, AnInvoiceOpenedAgainDrawsEveryLineAtOnce) {
  const TagRecPayHeader stored = Saved("C100", "I", "INV1", "250");
  ScreenRecorder keys("\"" + FieldTrimmedOf(stored.transNumber, 11) +
                      "\" Enter Enter Enter Enter Enter Enter Enter Enter Enter");
  EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  const auto inLines = std::find_if(keys.Seen().begin(), keys.Seen().end(), [](const std::string& screen) {
    return gridshown::Read(screen, {"Account", "Debit", "Credit"}).Under(0, "Account") == "1200";
  });
  ASSERT_NE(inLines, keys.Seen().end()) << keys.All();
  const gridshown::Grid grid = gridshown::Read(*inLines, {"Account", "Debit", "Credit"});
  EXPECT_EQ(grid.Under(0, "Debit"), "250.00") << *inLines;
  EXPECT_EQ(grid.Under(1, "Account"), "4000") << *inLines;
  EXPECT_EQ(grid.Under(1, "Credit"), "250.00") << *inLines;
  EXPECT_BOOKS_AGREE(dir_);
}

// 1799 asks only about a new invoice whose number the customer has on an
// open invoice of kind '1'; a credit memo of that number does not count.
TEST_F(RecPay, ADuplicateInvoiceNumberIsAskedAboutOnlyAgainstInvoices) {
  // Invoice INV1 and credit memo CM1 of C100 typed and saved.
  Saved("C100", "I", "INV1", "100");
  Saved("C100", "C", "CM1", "100");
  const auto items = Items(kOIFileReceivables);
  ASSERT_EQ(items.size(), 2u);
  std::vector<char> kinds;
  for (const TagOpenInvoice& i : items) kinds.push_back(i.kind);
  std::sort(kinds.begin(), kinds.end());
  std::vector<char> want = {kOIKindInvoice, kOIKindCreditMemo};
  std::sort(want.begin(), want.end());
  ASSERT_EQ(kinds, want);
  for (auto [invoice, asked] : {std::pair{"INV1", true}, {"CM1", false}, {"NEW9", false}}) {
    SCOPED_TRACE(invoice);
    // Cancel leaves the cursor on the invoice; Esc then leaves.
    ScreenRecorder keys(std::string("Enter \"C100\" Enter Enter \"") + invoice + "\" Enter Esc Esc Esc Esc");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    EXPECT_EQ(keys.SawMessage(1799), asked) << keys.All();
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// Terms of 2% on C200: an invoice takes the discount of its amount, a
// receivables credit memo none.
TEST_F(RecPay, ACreditMemoTakesNoDiscount) {
  {
    char key[sizeof(TermsRec::code)] = {};
    TermsCodeForm(key, "2P10");
    TermsScreen screen;
    const TermsRec terms = mastertyped::TypedOn<TermsRec>(
        screen, TermsFieldTable(), "2P10",
        {{kTermsFieldPercent, "2"}, {kTermsFieldDiscountDay, "10"}, {kTermsFieldNetDay, "30"}}, kTermsFile, key);
    ASSERT_DOUBLE_EQ(terms.discountPercent, 2);
    ASSERT_EQ(terms.discountDays, 10);
    ASSERT_EQ(terms.netDays, 30);
  }
  Party(true, "C200", "Dock Lane", "2P10", "4000");
  for (auto [type, discount] : {std::pair{"I", 2.0}, {"C", 0.0}}) {
    SCOPED_TRACE(type);
    const TagRecPayHeader saved = Saved("C200", type, "X1", "100");
    EXPECT_EQ(saved.transType, type[0]);
    EXPECT_DOUBLE_EQ(saved.discountAvailable, discount);
  }
  EXPECT_BOOKS_AGREE(dir_);
}

// A return taken with type Debit: its line is a credit on the accrual
// account and the control line a debit on the vendor's.
TEST_F(RecPay, AReturnGivesCreditLinesAndADebitControlLine) {
  Return(60);
  ScreenRecorder keys(
      "Enter \"V100\" Enter \"D\" Enter \"B78\" Enter Enter Enter \"1234\" Enter Enter Enter Enter Enter Enter "
      "F10 Esc");
  EXPECT_EQ(Run(kCmdPayablesTransactions), 0);
  ASSERT_EQ(Headers(kPayHeaderFile).size(), 1u) << keys.All();
  EXPECT_EQ(Headers(kPayHeaderFile)[0].transType, 'D');
  const auto lines = Lines(kPayLineFile);
  ASSERT_EQ(lines.size(), 2u) << keys.All();
  EXPECT_EQ(FieldTrimmedOf(lines[0].account, 11), "2000");
  EXPECT_EQ(lines[0].side, 'D');
  EXPECT_DOUBLE_EQ(lines[0].amount, 60);
  EXPECT_EQ(FieldTrimmedOf(lines[1].account, 11), "2100");
  EXPECT_EQ(lines[1].side, 'C');
  EXPECT_EQ(FieldTrimmedOf(lines[1].description, 25), "PR       1234");
  EXPECT_BOOKS_AGREE(dir_);
}

// Receiving numbers, typed by hand too, are kept in the documents' one form:
// "123" typed is looked for as "       123".
TEST_F(RecPay, AReceivingNumberIsSearchedInTheDocumentsStoredForm) {
  // Receiving numbers follow the purchase orders' numbering.
  settingstyped::FormNumbering('O', kDocumentTypePurchaseOrder, 'Y', 1233);
  Receiving("123", 75, false);
  ScreenRecorder keys(
      "Enter \"V100\" Enter Enter \"B79\" Enter Enter Enter \"123\" Enter Enter Enter Enter Enter Enter "
      "F10 Esc");
  EXPECT_EQ(Run(kCmdPayablesTransactions), 0);
  EXPECT_FALSE(keys.SawMessage(1785)) << keys.All();
  ASSERT_EQ(Headers(kPayHeaderFile).size(), 1u) << keys.All();
  EXPECT_EQ(std::string(Headers(kPayHeaderFile)[0].sourceDocNumber, 10), "       123");
  EXPECT_EQ(Lines(kPayLineFile).size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// Off, the link's fields stay hidden and nothing is asked of it; on, a
// payables invoice with Create inserts its slip when the header is first
// written and updates it at the save.
TEST_F(RecPay, TheTimeBillingSlipFollowsTheTransactionOnlyWhileTheLinkIsOn) {
  static const ChrolinkTable table = SlipLink::Table();
  const ChrolinkTable* before = ChrolinkTableSet(&table);
  const struct {
    int active;
    const char* choice;  // keys on field 10, when shown
    std::vector<int> ops;
  } cases[] = {{0, "", {}}, {1, "\"C\" ", {12, 13}}, {1, "", {}}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    const std::string order = std::to_string(1234 + n++);
    Order(100);
    Receipt(order.c_str(), 1, 100);
    SlipLink::active = c.active;
    SlipLink::ops.clear();
    const std::string field10 = c.active ? std::string(c.choice) + "Enter " : "";
    ScreenRecorder keys("Enter \"V100\" Enter Enter \"B" + order + "\" Enter Enter Enter \"" + order + "\" Enter " +
                        field10 + "Enter Enter Enter Enter Enter Enter F10 Esc");
    EXPECT_EQ(Run(kCmdPayablesTransactions), 0);
    EXPECT_EQ(keys.Saw("Chronotab Link:"), c.active != 0) << keys.All();
    EXPECT_EQ(SlipLink::ops, c.ops) << keys.All();
  }
  EXPECT_EQ(Headers(kPayHeaderFile).size(), 3u);
  SlipLink::active = 0;  // a later test's typing must not find the link on
  ChrolinkTableSet(before);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace recpaytest

namespace recpaytest {

// F5 fills the header from the lists: the customer, an invoice number of
// its open items and the salesperson; on field 1 a stored transaction.
TEST_F(RecPay, TheHeaderFieldsComeFromTheirLists) {
  // C100's one open item: credit memo OLD9.
  Saved("C100", "C", "OLD9", "40");
  ASSERT_EQ(Items(kOIFileReceivables).size(), 1u);
  {
    char key[kSalesPersonCodeSize] = {};
    SalesPersonCodeForm(key, "SP1");
    SalesPersonScreen screen;
    const SalesPersonRec sp =
        mastertyped::TypedOn<SalesPersonRec>(screen, SalesPersonFieldTable(), "SP1", {{2, "Ann Row"}}, kSalesPersonFile, key);
    ASSERT_STREQ(sp.name, "Ann Row");
  }
  {
    ScreenRecorder keys(
        "Enter F5 Enter Enter F5 Enter Enter Enter F5 Enter Enter Enter Enter Enter "
        "Enter \"250\" Enter Enter Enter Enter \"250\" F10 Esc");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    ASSERT_EQ(Headers(kRecHeaderFile).size(), 2u) << keys.All();
    const TagRecPayHeader h = Headers(kRecHeaderFile)[1];
    EXPECT_EQ(h.transType, 'I');
    EXPECT_EQ(FieldTrimmedOf(h.custVendCode, 11), "C100");
    EXPECT_EQ(FieldTrimmedOf(h.invoiceNumber, 11), "OLD9");
    EXPECT_EQ(FieldTrimmedOf(h.salesOrType, 6), "SP1");
    EXPECT_TRUE(keys.Saw("Harbor Supply")) << keys.All();
  }
  ScreenRecorder keys("F5 Enter Esc Esc \"Y\"");
  EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  EXPECT_TRUE(keys.Saw("OLD9")) << keys.All();
  EXPECT_BOOKS_AGREE(dir_);
}

// A receiving chosen from the list gives the same lines as its number typed.
TEST_F(RecPay, AReceivingComesFromTheList) {
  Order(100);
  Receipt("1234", 1, 100);
  ScreenRecorder keys(
      "Enter \"V100\" Enter Enter \"B77\" Enter Enter Enter F5 Enter Enter Enter Enter Enter Enter Enter Enter "
      "F10 Esc");
  EXPECT_EQ(Run(kCmdPayablesTransactions), 0);
  ASSERT_EQ(Headers(kPayHeaderFile).size(), 1u) << keys.All();
  EXPECT_EQ(FieldTrimmedOf(Headers(kPayHeaderFile)[0].sourceDocNumber, 11), "1234");
  EXPECT_EQ(Lines(kPayLineFile).size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// A note stays with a written transaction; one typed for a number never
// written goes when the screen is left.
TEST_F(RecPay, ANoteOfATransactionNeverWrittenGoesOnLeaving) {
  const std::string notes = dir_ + "/NOTES";
  auto noteFiles = [&] {
    std::vector<std::string> names;
    if (std::filesystem::is_directory(notes))
      for (const auto& e : std::filesystem::directory_iterator(notes)) names.push_back(e.path().filename());
    return names;
  };
  {
    ScreenRecorder keys("Alt+N Esc Esc \"Y\"");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    EXPECT_TRUE(keys.SawMessage(1889)) << keys.All();
  }
  {
    ScreenRecorder keys("Enter Alt+N \"kept\" F10 \"C100\" Enter Enter \"INV1\" Enter Enter Enter Enter Enter Enter "
                        "Enter Enter Enter \"250\" Enter Enter Enter Enter \"250\" F10 Esc \"Y\"");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
    ASSERT_EQ(Headers(kRecHeaderFile).size(), 1u) << keys.All();
  }
  ASSERT_EQ(noteFiles().size(), 1u);
  {
    ScreenRecorder keys("Enter Alt+N \"dropped\" F10 Esc \"Y\"");
    EXPECT_EQ(Run(kCmdReceivablesTransactions), 0);
  }
  EXPECT_EQ(noteFiles(), std::vector<std::string>{"AR131.ext"});
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace recpaytest
