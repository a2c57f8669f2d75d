// Company settings typed on their screens headless, as a user sets them:
// the current period on the company screen, the interface accounts, the
// System Preferences switches and journal counters, the supervisor
// password with security on, and a kind's numbering on the forms set-up
// screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/syspref.h"
#include "core/users.h"
#include "fieldtypist.h"
#include "gnrlfile.h"
#include "panelkit/text.h"
#include "maint/forms/formsetup_screen.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "settings/companyinfo.h"
#include "settings/interface_screen.h"
#include "settings/password_screen.h"
#include "settings/syspref_screen.h"

namespace settingstyped {

// The month (1 to 12) of a company's twelve periods made current with F3 on
// its row of the company screen.
inline void CurrentPeriod(int month) {
  // The rows before the periods differ with the company's state (the number
  // of periods is offered until the year has postings): the cursor is watched.
  constexpr int kFirstPeriodRow = 15;
  fieldtypist::Typist keys({{kFirstPeriodRow + month - 1, "F3 Enter"}}, "F10");
  EditCompanyId();
  PeriodsRec periods{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyPeriods, &periods));
  ASSERT_EQ(periods.currentPeriod, month) << keys.All();
}

// The interface accounts of the slots (kIface...), in slot order, typed on
// the interface screen and saved; "" blanks a slot.
inline void Interface(std::initializer_list<std::pair<int, const char*>> slots) {
  // Field 1 is the department mode; the accounts follow in slot order.
  std::string script;
  int field = 1;
  for (const auto& [slot, account] : slots) {
    const int to = slot + 2;
    EXPECT_GT(to, field) << "slots in order";
    if (to > field + 1) script += "Enter*" + std::to_string(to - field - 1) + " ";
    // A space typed blanks the field.
    script += "Enter \"" + std::string(*account ? account : " ") + "\" ";
    field = to;
  }
  ScreenRecorder keys(script + "F10");
  EditInterface();
  InterfacePref stored{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyInterface, &stored));
  for (const auto& [slot, account] : slots) {
    if (!*account) {
      EXPECT_TRUE(PkTextIsBlank(std::string(stored.accounts[slot], strnlen(stored.accounts[slot], 11)).c_str()))
          << slot << "\n" << keys.All();
      continue;
    }
    char key[sizeof stored.accounts[0]] = {};
    AcctNumberPut(key, account);
    EXPECT_EQ(std::memcmp(stored.accounts[slot], key, sizeof key), 0) << slot << "\n" << keys.All();
  }
}

// The nine interface accounts of the usual ledger chart (cash 1000,
// receivables 1200, payables 2000, inventory 1300, cost of sales 5000, sales
// 4000, returns 4100, discounts 4900 and 5900), typed.
inline void LedgerInterface() {
  Interface({{kIfaceCash, "1000"},
             {kIfaceReceivables, "1200"},
             {kIfacePayables, "2000"},
             {kIfaceInventory, "1300"},
             {kIfaceCostOfSales, "5000"},
             {kIfaceSales, "4000"},
             {kIfaceSalesReturns, "4100"},
             {kIfaceReceiptDiscounts, "4900"},
             {kIfacePaymentDiscounts, "5900"}});
}

// Yes/No switches of the System Preferences screen typed and saved, each
// question answered Continue: the left column's (product history, security,
// ledger, posting at once, any account, register, cash posting at once) and
// the right column's (option 20: moves at last cost, 9, salesperson totals,
// 10, 12).
inline void Options(std::initializer_list<std::pair<int, char>> options) {
  // Option, field; field 16 is hidden, so Enter steps from 15 to 17.
  constexpr int kFieldOf[][2] = {{kSysOptProductHistory, 5},      {kSysOptUserSecurity, 6},
                                 {kSysOptGLOnLine, 7},            {kSysOptGLPostAtOnce, 8},
                                 {kSysOptAnyAccountEntry, 9},     {kSysOptCheckRegisterOnLine, 10},
                                 {kSysOptCashPostAtOnce, 11},     {20, 18},
                                 {9, 19},                         {kSysOptSalesPersonTotals, 20},
                                 {10, 21},                        {12, 22}};
  auto stop = [](int field) { return field <= 15 ? field : field - 1; };
  for (const auto& [option, value] : options) {
    bool known = false;
    for (const auto& [o, f] : kFieldOf) known = known || o == option;
    ASSERT_TRUE(known) << "option " << option << " is not typed here";
  }
  TagSystemPref before{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeySystem, &before));
  std::string script;
  int field = 1, questions = 0;
  for (const auto& [option, at] : kFieldOf) {
    for (const auto& [wanted, value] : options) {
      if (wanted != option) continue;
      if (at > field) script += "Enter*" + std::to_string(stop(at) - stop(field)) + " ";
      script += std::string("\"") + value + "\" ";
      field = at;
      // The ledger, the register and the product history ask when switched
      // (the history switched on once more when product transactions exist:
      // not typed here).
      const bool switched = (before.options[option] == 'Y') != (value == 'Y');
      if (switched && (option == kSysOptGLOnLine || option == kSysOptCheckRegisterOnLine ||
                       option == kSysOptProductHistory))
        ++questions;
    }
  }
  script += "F10";
  for (int i = 0; i < questions; ++i) script += " Enter";
  ScreenRecorder keys(script);
  EditSystemPref();
  TagSystemPref after{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeySystem, &after));
  for (const auto& [option, value] : options) {
    ASSERT_EQ(after.options[option], value) << option << "\n" << keys.All();
    ASSERT_EQ(SysPrefGetChar(option), value) << option << "\n" << keys.All();
  }
}

// The supervisor password set on its screen, then security switched on:
// changes are audited and rights checked.
inline void SecurityOn(const char* password = "Boss1") {
  {
    ScreenRecorder keys(std::string("\"") + password + "\" Enter \"" + password + "\" F10");
    EditPassword();
    ASSERT_TRUE(SupervisorPasswordIsSet()) << keys.All();
  }
  Options({{kSysOptUserSecurity, 'Y'}});
}

// A form kind's numbering typed on the forms set-up screen (its letter
// there: O purchase orders, R purchase returns, I invoices...): numbers
// typed by hand ('Y') or not ('N'), and the last number used, raised.
inline void FormNumbering(char letter, int kind, char byHand, uint32_t last) {
  ScreenRecorder keys(std::string("\"") + letter + "\" Enter Enter Enter \"" + byHand + "\" Enter \"" +
                      std::to_string(last) + "\" Enter F10 Esc");
  EXPECT_EQ(EditFormSetup(), 0);
  TransInfoPref info{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  EXPECT_EQ(info.entries[kind].numberingFlag, byHand) << keys.All();
  EXPECT_EQ(info.lastNumbers[kind], last) << keys.All();
}

// The last number of a journal's transactions typed in the journal area of
// the System Preferences screen, the journal picked by its name's first
// letter, past the options it shows before its counter: Receivables (R,
// kind 8) and Payables (P, kind 9) four with the ledger off line, Inventory
// Adjustments (I, kind 15) one.
inline void JournalCounter(char letter, int kind, int optionsBefore, uint32_t last) {
  ScreenRecorder keys(std::string("Enter*26 \"") + letter + "\" Enter Enter*" + std::to_string(optionsBefore) + " \"" +
                      std::to_string(last) + "\" F10");
  EditSystemPref();
  TransInfoPref info{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  EXPECT_EQ(info.lastNumbers[kind], last) << keys.All();
}

}  // namespace settingstyped
