// A company made by File > New whose records the pick lists read are typed
// on their screens, and its product history written by inventory
// transactions (only programs that link the File-menu and Transactions
// libraries use it).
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
#include "records/prodtran_record.h"
#include "records/systempref_record.h"
#include "settingstyped.h"
#include "transmenu.h"
#include "zormenu.h"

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
    settingstyped::LedgerInterface();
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
  explicit History(const void* record) { std::memcpy(bytes, record, kHistoryLength); }
  std::string TranNo() const { return Field(15, 11); }
  std::string Code() const { return Field(0, 15); }

 private:
  std::string Field(int offset, int size) const;
};

// A transaction number as stored: right-aligned in ten characters.
std::string TranNumber(int n);

// The company's product-history file on a handle of the test's own.
class HistoryFolder : public NewCompany {
 protected:
  void SetUp() override {
    NewCompany::SetUp();
    if (HasFatalFailure()) return;
    prog_ = corefiles::ProgDir();
  }
  void TearDown() override {
    h_.Close();
    NewCompany::TearDown();
  }
  // Opens the history file, closing what was open.
  void Open(int16_t mode = nx::kModeNormal) {
    h_.Close();
    ASSERT_EQ(h_.Open(kFileHistory, mode), 0);
  }
  // Four products whose stock is raised by inventory transactions typed on
  // their screen, out of product order: numbers 1 (GADGET, 1 March), 2
  // (BOLT, 10 March), 3 (WIDGET, 5 March, 2 at 15.00) and, after the
  // counter was raised on System Preferences, 10 (AXLE, 2 March). The file
  // opened.
  void FourTransactions() {
    for (const char* code : {"AXLE", "BOLT", "GADGET", "WIDGET"})
      mastertyped::Product(code, {{kProdFieldDescription, code}, {kProdFieldLastCost, "1"}});
    const struct {
      const char* item;
      const char* date;
      const char* quantity;
      const char* cost;
    } typed[] = {{"GADGET", "030124", "1", "12.50"}, {"BOLT", "031024", "100", "0.07"}, {"WIDGET", "030524", "2", "15.00"},
                 {"AXLE", "030224", "4", "20.00"}};
    for (const auto& t : typed) {
      if (std::string(t.item) == "AXLE") settingstyped::JournalCounter('I', 15, 1, 9);
      ScreenRecorder keys(std::string("Enter \"") + t.date + "\" Enter \"I\" Enter \"" + t.item +
                          "\" Enter Enter \"R1\" Enter \"" + t.quantity + "\" Enter \"" + t.cost +
                          "\" Enter \"6000\" Enter F10 Esc");
      SharedStateGet()->command = kCmdInventoryTransactions;
      EXPECT_EQ(TransMenuDispatch(""), 0);
    }
    ASSERT_EQ(All<ProdTranRec>(kProductHistoryFile).size(), 4u);
    Open();
  }
  int16_t KeyPath() {
    int16_t path = -1, lock = -1;
    NxGetDefaults(h_.get(), &path, &lock);
    return path;
  }
  uint32_t Position() {
    uint32_t p = 0;
    EXPECT_EQ(NxPosition(nx::kOpGetPosition, h_.get(), &p), 0);
    return p;
  }

  std::string prog_;
  FileHandle h_;
};

// Where the text first shows in a screen dump (npos when it does not).
inline size_t At(const std::string& screen, const std::string& text) { return screen.find(text); }

}  // namespace lookuptest
