// A scratch company folder with the product-history file, and a small list
// of its own over an array, for the pick-list tests; and a company made by
// File > New whose records the lists read are typed on their screens (only
// programs that link the File-menu and Transactions libraries use it).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "lookups/lookup.h"
#include "nexdb/nexdb.h"
#include "screens.h"

#include "company.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "filenew.h"
#include "mastertyped.h"
#include "panelkit/util.h"
#include "recpay_keys.h"
#include "records/interfacepref_record.h"
#include "records/systempref_record.h"
#include "settingstyped.h"

namespace lookuptest {

// A company as File > New makes it in March 2024 (period 3 current), the
// ledger and register on line, its chart, bank account 1000 (next check
// 1044), interface accounts, terms N30 and tax code STAX typed on their
// screens. Parties and transactions are typed by each test.
class NewCompany : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240315);
    filenew::Made(dir_, "Lookup Test Company");
    if (HasFatalFailure()) return;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    settingstyped::CurrentPeriod(3);
    mastertyped::Accounts({{"1000", "Cash", "A"},
                           {"1010", "Second bank", "A"},
                           {"1020", "Third bank", "A"},
                           {"1200", "Receivables", "A"},
                           {"1300", "Inventory", "A"},
                           {"2000", "Payables", "L"},
                           {"2300", "Sales tax", "L"},
                           {"4000", "Sales", "R"},
                           {"4100", "Sales returns", "R"},
                           {"4900", "Discounts taken", "R"},
                           {"5000", "Cost of sales", "E"},
                           {"5900", "Discounts given", "E"},
                           {"6000", "Expenses", "E"}});
    mastertyped::BankAccount("1000", 1044);
    settingstyped::Interface({{kIfaceCash, "1000"},
                              {kIfaceReceivables, "1200"},
                              {kIfacePayables, "2000"},
                              {kIfaceInventory, "1300"},
                              {kIfaceCostOfSales, "5000"},
                              {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "4100"},
                              {kIfaceReceiptDiscounts, "4900"},
                              {kIfacePaymentDiscounts, "5900"}});
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}, {kSysOptCheckRegisterOnLine, 'Y'}});
    if (HasFatalFailure()) return;
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Tax("STAX", "2300", "0");
  }
  void TearDown() override {
    handles_.clear();
    NxFaultClear();
    PkProgramDateSet(0);
    CompanyFolder::TearDown();
  }
  // A customer or vendor on the open-item method typed on its screen, with
  // the control account, tax code and terms it asks for.
  static TagCustVend Party(bool customer, const char* code, const char* name = nullptr) {
    return mastertyped::Party(customer, code,
                              {{kCVFieldName, name ? name : code},
                               {customer ? kCFieldControlAcct : kVFieldControlAcct, customer ? "1200" : "2000"},
                               {customer ? kCFieldTax : kVFieldTax, "STAX"},
                               {customer ? kCFieldTerms : kVFieldTerms, "N30"}});
  }
  // A receivables or payables transaction typed and saved on its screen.
  static void RecPay(const recpaykeys::Typed& t) {
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    recpaykeys::Enter(t);
    SharedStateGet()->accessLevel = level;
  }
  // The file opened once for the test, on a handle kept until it ends.
  int16_t Open(int file) {
    auto it = handles_.find(file);
    if (it != handles_.end()) return it->second.get();
    FileHandle& h = handles_[file];
    EXPECT_EQ(h.Open(file, nx::kModeNormal), 0) << file;
    return h.get();
  }
  int16_t Path(int file) {
    int16_t path = -9, lock = -9;
    NxGetDefaults(Open(file), &path, &lock);
    return path;
  }
  std::map<int, FileHandle> handles_;
};

inline constexpr int kFileHistory = kProductHistoryFile;
inline constexpr int kHistoryLength = 175;

// A product-history record with the fields the list shows.
struct History {
  uint8_t bytes[kHistoryLength] = {};
  History(const char* code, const char* tranNo, int32_t date, double qty = 1, double amount = 0);
  explicit History(const void* record) { std::memcpy(bytes, record, kHistoryLength); }
  std::string TranNo() const { return Field(15, 11); }
  std::string Code() const { return Field(0, 15); }

 private:
  void Text(int offset, int size, const char* text);
  std::string Field(int offset, int size) const;
};

class HistoryFolder : public corefiles::FolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the history file, closing what was open.
  void Open(int16_t mode = nx::kModeNormal);
  void Insert(const History& r);
  // Four transactions, inserted out of transaction-number order.
  void FourTransactions();
  int16_t KeyPath();
  uint32_t Position();

  std::string prog_;
  FileHandle h_;
};

// Where the text first shows in a screen dump (npos when it does not).
inline size_t At(const std::string& screen, const std::string& text) { return screen.find(text); }

}  // namespace lookuptest
