// A company keeping its check register on line, made as File > New makes it
// in March 2024: two bank accounts (1000 and 1010), a sales account (4000),
// receivables 1200, payables 2000 and the discount accounts the cash screens
// ask for, and the cash, ledger, receivables, payables and invoice files the
// register is built from.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../trans/docs/doc_session_fixture.h"
#include "docs/doc_header.h"
#include "builders.h"
#include "cash_keys.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "maint/cash/cash_post_screen.h"
#include "mastertyped.h"
#include "settingstyped.h"
#include "syspreftyped.h"
#include "company.h"
#include "glsave.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/register/checkreg.h"
#include "recpay_keys.h"
#include "records/cash_record.h"
#include "records/acctnumber.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "screens.h"
#include "transmenu.h"
#include "zormenu.h"

namespace regtest {

// An account number in its stored form.
inline std::string Account(const char* typed) {
  char out[kAccountNumberSize] = {};
  AcctNumberPut(out, typed);
  return out;
}

inline std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

class RegisterCompany : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    // A company as File > New makes it in March 2024, its chart, cash
    // account and register switch typed on their screens.
    PkProgramDateSet(20240315);
    filenew::Made(dir_, "Register Test Company");
    if (HasFatalFailure()) return;
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    settingstyped::CurrentPeriod(3);
    mastertyped::Chart({{.number = "1000", .bank = true},
                        {.number = "1010", .bank = true},
                        {.number = "1200"},
                        {.number = "2000", .type = "L"},
                        {.number = "4000", .type = "R"},
                        {.number = "4900", .type = "R"},
                        {.number = "5900", .type = "E"}});
    // The cash screens need receivables, payables and both discounts.
    settingstyped::Interface({{kIfaceCash, "1000"},
                              {kIfaceReceivables, "1200"},
                              {kIfacePayables, "2000"},
                              {kIfaceReceiptDiscounts, "4900"},
                              {kIfacePaymentDiscounts, "5900"}});
    settingstyped::Options({{kSysOptGLOnLine, 'N'}, {kSysOptCheckRegisterOnLine, 'Y'}});
    SharedStateGet()->accessLevel = level;
  }
  // The register switch typed on System Preferences.
  static void RegisterOnLine(char flag) { settingstyped::Options({{kSysOptCheckRegisterOnLine, flag}}); }
  void TearDown() override {
    NxFaultClear();
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }

  // A check written by hand (number 1044) or a deposit on bank 1000 to the
  // ledger payee "Acme Supplies", typed on Checks or Deposits with its lines
  // and saved: the save writes its register entries when the register is on
  // line. The header as stored.
  // A check number given is typed over the one offered (a deposit's is its
  // own number).
  TagCashHeader TypedCash(char kind, const char* amount, const std::vector<cashkeys::Split>& lines,
                          const char* check = nullptr) {
    const bool deposit = kind == kCashKindDeposit;
    const size_t before = All<TagCashHeader>(kCashHeaderFile).size();
    ScreenRecorder keys(cashkeys::LedgerPayee(kind, "1000", amount, lines, "Acme Supplies",
                                              check ? check : (deposit ? nullptr : "1044"), "031524"));
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    SharedStateGet()->command = deposit ? kCmdDeposits : kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    SharedStateGet()->accessLevel = level;
    const std::vector<TagCashHeader> headers = All<TagCashHeader>(kCashHeaderFile);
    EXPECT_EQ(headers.size(), before + 1) << keys.All();
    if (headers.size() != before + 1) return {};
    EXPECT_DOUBLE_EQ(headers.back().amount, std::stod(amount)) << keys.All();
    return headers.back();
  }
  // The stored transaction opened on its screen by its number typed, each
  // field's keys typed where the cursor reaches it, then saved with F10. The
  // header as stored after.
  TagCashHeader Retyped(const TagCashHeader& h, std::vector<std::pair<int, std::string>> fields) {
    std::string number = Text(h.transNumber, sizeof h.transNumber);
    number.erase(0, number.find_first_not_of(' '));
    fieldtypist::Typist keys("\"" + number + "\" Enter", std::move(fields), "F10 Esc");
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    SharedStateGet()->command = h.kind == kCashKindDeposit ? kCmdDeposits : kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    SharedStateGet()->accessLevel = level;
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    return StoredCash(h);
  }
  // Customer C1 and vendor V1 on the open-item method, typed on their
  // screens with terms N30 and tax code T0 (on account 2300), which they
  // ask for, after the inventory, sales, returns and cost-of-sales interface
  // accounts a customer and its documents need.
  static void Parties() {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    mastertyped::Accounts({{"1300", "Inventory", "A"},
                           {"2300", "Sales tax", "L"},
                           {"4100", "Sales", "R"},
                           {"4200", "Returns", "R"},
                           {"5000", "Cost of sales", "E"}});
    settingstyped::Interface(
        {{kIfaceInventory, "1300"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4100"}, {kIfaceSalesReturns, "4200"}});
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Tax("T0", "2300", "0");
    mastertyped::Customer("C1", {{kCVFieldName, "Bill To Ltd"}, {kCFieldTax, "T0"}, {kCFieldTerms, "N30"}});
    mastertyped::Vendor("V1", {{kCVFieldName, "V1"}, {kVFieldTax, "T0"}, {kVFieldTerms, "N30"}});
    SharedStateGet()->accessLevel = level;
  }
  // Product P1 ("Part", last cost 10.00) typed by a supervisor.
  static void PartAtTen() {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    mastertyped::Product("P1", {{kProdFieldDescription, "Part"}, {kProdFieldLastCost, "10"}});
    SharedStateGet()->accessLevel = level;
  }
  // A receivables (C1) or payables (V1) transaction typed and saved on its
  // screen: the type letter (I invoice, C credit memo), its invoice number,
  // amount and the account of its other line. The header as stored.
  static TagRecPayHeader TypedRecPay(bool receivables, char type, const char* invoice, double amount,
                                     const char* account, const char* reference = "RPREF") {
    const int file = receivables ? kRecHeaderFile : kPayHeaderFile;
    const size_t before = All<TagRecPayHeader>(file).size();
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    recpaykeys::Enter({.receivables = receivables, .party = receivables ? "C1" : "V1", .type = type,
                       .invoice = invoice, .amount = amount, .account = account, .reference = reference});
    SharedStateGet()->accessLevel = level;
    const std::vector<TagRecPayHeader> headers = All<TagRecPayHeader>(file);
    EXPECT_EQ(headers.size(), before + 1);
    return headers.empty() ? TagRecPayHeader{} : headers.back();
  }
  // Service SRV at 100.00 typed on its screen, after the parties.
  static void Billing() {
    Parties();
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    mastertyped::Service("SRV", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "100"}});
    SharedStateGet()->accessLevel = level;
  }
  // An invoice of one SRV to C1 of 22 March typed on the invoice window and
  // saved; in its footer F9 takes the payment into bank 1000 with the check
  // number, then no freight, the amount paid and its reference. The header
  // as stored.
  static TagBiPoHeader TypedInvoice(double paid, const char* check = "778", const char* reference = "PAYREF") {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", paid);
    const std::string footer = "F9 " + dockeys::Typed("1000") + " Enter " + dockeys::Typed(check) + " F10 " +
                               dockeys::Typed("0.00") + " Enter Enter " + dockeys::Typed(amount) + " Enter \"" +
                               reference + "\" Enter";
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    const TagBiPoHeader h =
        docsessiontest::TypedDocument(kDocInvoice, "C1", dockeys::Row("SRV", 1), paid ? footer : "", "032224");
    SharedStateGet()->accessLevel = level;
    EXPECT_DOUBLE_EQ(h.advPayment, paid);
    EXPECT_DOUBLE_EQ(h.total, 100.00);
    return h;
  }
  using ToReference = docsessiontest::ToReference;
  // A receiving from the vendor of 22 March typed on its window: Enter
  // pressed from the vendor until the cursor stands on the vendor's
  // reference, that typed, then the rows (at the prices they offer); saved.
  // The header as stored.
  static TagBiPoHeader TypedReceiving(const char* vendor, const char* reference, const std::string& rows) {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    const size_t before = All<TagBiPoHeader>(kDocReceivingHeaderFile).size();
    ToReference typed(std::string("Enter \"032224\" Enter \"") + vendor + "\" Enter",
                      std::string("\"") + reference + "\" F10 " + rows + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocReceiving, {}), 1);
    SharedStateGet()->accessLevel = level;
    const std::vector<TagBiPoHeader> stored = All<TagBiPoHeader>(kDocReceivingHeaderFile);
    EXPECT_EQ(stored.size(), before + 1) << typed.All();
    return stored.empty() ? TagBiPoHeader{} : stored.back();
  }
  // The lines of a receivables or payables transaction, in their order.
  std::vector<TagLedgerDetail> LinesOf(int file, const TagRecPayHeader& h) {
    std::vector<TagLedgerDetail> out;
    for (const TagLedgerDetail& l : Lines(file))
      if (std::memcmp(l.transNumber, h.transNumber, sizeof h.transNumber) == 0) out.push_back(l);
    return out;
  }
  // The cash transactions up to the program's date posted on the posting
  // screen (F10), the Cash journal's reference and check-first flags typed
  // off first: a hand-written check is not held back for them.
  static void PostedCash() {
    syspreftyped::Change({}, {{2, 'N'}, {6, 'N'}});
    ScreenRecorder keys("F10 Esc");
    CashPostScreen();
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  // The lines of a cash transaction, in their order.
  std::vector<TagCashDetail> CashLinesOf(const TagCashHeader& h) {
    std::vector<TagCashDetail> out;
    for (const TagCashDetail& l : CashLines())
      if (std::memcmp(&l, &h, kCashKeySize) == 0) out.push_back(l);
    return out;
  }
  // The stored transaction opened from its number and deleted with F6.
  TagCashHeader Deleted(const TagCashHeader& h) {
    std::string number = Text(h.transNumber, sizeof h.transNumber);
    number.erase(0, number.find_first_not_of(' '));
    ScreenRecorder keys("F6 Enter Esc");
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    SharedStateGet()->command = h.kind == kCashKindDeposit ? kCmdDeposits : kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(("cdno='" + number + "'").c_str()), 0);
    SharedStateGet()->accessLevel = level;
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    const TagCashHeader gone = StoredCash(h);
    EXPECT_EQ(gone.deleted, 'Y') << keys.All();
    return gone;
  }

  // The sources below are records as the cash, journal, receivables,
  // payables and document saves leave them before the register is updated:
  // each test calls the register's routine on the source itself, which a
  // save through the screens would already have called.
  // A cash transaction on bank 1000: mode 'M' manual check, 'D' deposit.
  static TagCashHeader Cash(const char* number, char mode, double amount) {
    TagCashHeader h{};
    const CashTranKey key = CashTranKeyMake("", number);
    std::memcpy(&h, &key, sizeof key);
    AcctNumberPut(h.bankAccount, "1000");
    std::strcpy(h.checkNumber, "1044");
    CustVendCodeForm(h.custVendCode, "V1");
    std::strcpy(h.reference, "REF7");
    h.kind = mode == kCashModeDeposit ? kCashKindDeposit : kCashKindCheck;
    h.checkMode = mode;
    h.payeeType = kCashPayeeGL;
    h.source = kCashSourceGL;
    h.posted = 'N';
    h.deleted = 'N';
    h.transDate = 20240315;
    h.amount = amount;
    std::strcpy(h.payee.name, "Acme Supplies");
    return h;
  }
  static TagCashDetail CashLine(const TagCashHeader& h, int16_t n, const char* account, double amount) {
    TagCashDetail d{};
    std::memcpy(&d, &h, kCashKeySize);
    d.lineNumber = n;
    AcctNumberPut(d.account, account);
    d.amount = amount;
    return d;
  }

  // A general-journal entry of 21 March referenced "JREF" saved through the
  // ledger writer; its number is the journal's next.
  static TagGLHeader SavedEntry(std::vector<build::GLLine> lines) {
    return glsave::Save({.date = 20240321, .lines = std::move(lines), .reference = "JREF"}).header;
  }
  // A ledger transaction as an import or an older file leaves it: numbered
  // by hand, posted or not, lines on any account.
  static TagGLHeader GLHeader(const char* number, char posted = kGLNotPosted) {
    return build::GLEntryRecordsOf({.number = number, .date = 20240320, .posted = posted, .reference = "JREF"}).header;
  }
  // A ledger line under a GL header, or under "AR"/"AP" and a number.
  static TagLedgerDetail Ledger(const char* journal, const char* number, int16_t n, const char* account, char side,
                                double amount) {
    TagLedgerDetail d =
        build::GLEntryRecordsOf({.journal = journal, .number = number, .date = 20240321,
                                 .lines = {{.account = account, .side = side, .amount = amount,
                                            .description = "Line text"}}})
            .lines[0];
    d.lineNumber = n;
    return d;
  }
  std::vector<TagCheckRegister> Entries() { return All<TagCheckRegister>(kCheckRegFile, kCheckRegKeyTranKey); }
  TagCheckRegister EntryOf(int32_t key) {
    for (const TagCheckRegister& e : Entries())
      if (e.tranKey == key) return e;
    ADD_FAILURE() << "no entry " << key;
    return {};
  }
  // Rewrites the stored record under key (keySize bytes of key path 0): a
  // planted fault or an import's change.
  template <typename T, typename F>
  void Change(int file, const T& record, int keySize, F change) {
    FileHandle h;
    ASSERT_EQ(h.Open(file), 0);
    char kb[256] = {};
    std::memcpy(kb, &record, keySize);
    T r{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), kb, &r, sizeof r), 0);
    change(r);  // the planted fault or the import's change
    EXPECT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r), 0);
  }

  TagCashHeader StoredCash(const TagCashHeader& h) { return ReadBack<TagCashHeader>(kCashHeaderFile, &h, kCashKeySize); }
  std::vector<TagCashDetail> CashLines() { return All<TagCashDetail>(kCashLineFile); }
  std::vector<TagLedgerDetail> Lines(int file) { return All<TagLedgerDetail>(file); }
};

}  // namespace regtest
