// The interface options screen: the department-mode changes the files
// allow, the kind each interface account must be, the slots that stand
// alone, the last account, and a save that meets another station's lock.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "posting/ledger/acctutil.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "records/product_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "settings/interface_screen.h"
#include "settings/syspref_screen.h"
#include "filenew.h"
#include "mastertyped.h"
#include "records/acctnumber.h"
#include "records/taxcode_record.h"
#include "settingstyped.h"
#include "usersfolder.h"

namespace interface_screen_test {


// A company made by File > New, a supervisor signed on, its chart typed on
// the account screen (the bank 1000, the revenue group 4000 and sales 4100,
// the capital 3000), and the vendors' second account 2000 on the interface screen.
class InterfaceScreen : public company::CompanyFolder {
 protected:
  // The steps build on each other: the company must exist before the sign-on, and the chart before
  // account 2000 can go into an interface slot. Option 329 is set to N last, so every test starts
  // with the last account required.
  void SetUp() override {
    CompanyFolder::SetUp();
    // A fatal assertion inside a called function ends only that function, so the failure has to be
    // tested here before going on.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Interface Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    mastertyped::Chart({{.number = "1000", .bank = true},
                        {.number = "1100"},
                        {.number = "1200"},
                        {.number = "1300"},
                        {.number = "2000", .type = "L"},
                        {.number = "2100", .type = "L"},
                        {.number = "5000", .type = "E"},
                        {.number = "4000", .type = "R", .cls = "G"},
                        {.number = "4100", .type = "R"},
                        {.number = "3000", .type = "C"}});
    settingstyped::Interface({{kIfaceSecondVendorAccount, "2000"}});
    Option329('N');
    ASSERT_EQ(StoredInterface().departmentMode, 'N');
  }

  // A customer and a product typed on their screens (no departments yet),
  // the interface accounts their screens ask for typed first.
  static void ItemAccounts() {
    // Besides clearing old accounts, this puts the mode back to N. A test that needs another mode
    // must therefore call Interface again after Customer or Product.
    Interface('N', {{13, "2000"}});
    settingstyped::Interface({{kIfaceReceivables, "1200"},
                              {kIfacePayables, "2100"},
                              {kIfaceInventory, "1300"},
                              {kIfaceCostOfSales, "5000"},
                              {kIfaceSales, "4100"},
                              {kIfaceSalesReturns, "4100"}});
  }
  static void Customer() {
    // Customer can run several times in one test while the tax and terms records stay on file, so
    // they are typed only the first time.
    if (All<TagTax>(kTaxFile).empty()) {
      mastertyped::Tax("T1", "2000", "0");
      mastertyped::Terms("N30", "Net 30", 30);
    }
    ItemAccounts();
    mastertyped::Customer("C1", {{kCVFieldName, "C1"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T1"},
                                 {kCFieldTerms, "N30"}});
    // The count is exact, so a caller that adds a customer twice must empty the customer file in
    // between.
    ASSERT_EQ(All<TagCustVend>(kCustomerFile).size(), 1u);
  }
  static void Product() {
    ItemAccounts();
    mastertyped::Product("P1", {{kProdFieldDescription, "P1"}});
    ASSERT_EQ(All<TagProduct>(kProductFile).size(), 1u);
  }
  static void Option329(char c) { settingstyped::Options({{kSysOptAnyAccountEntry, c}}); }
  // The record the screen starts from, put in place: several cases start
  // from a mode and accounts the screen itself refuses to save.
  static void Interface(char mode, std::vector<std::pair<int, const char*>> slots) {
    // Reading the stored record first keeps its other fields; only the mode and the accounts are
    // replaced.
    InterfacePref r{};
    EXPECT_TRUE(Stored(kPrefKeyInterface, &r));
    r.departmentMode = mode;
    // Slots missing from the list end up empty, so nothing carries over from an earlier case.
    for (auto& a : r.accounts) std::memset(a, 0, sizeof a);
    // Slots count from 0 and the mode is field 1, so slot n is field n + 2 on the screen: slot 13
    // is field 15. A slot listed twice keeps the later number.
    for (auto [slot, number] : slots) AcctNumberPut(r.accounts[slot], number);
    Put(r);
  }
  // Reads from the file on each call, so the tests see what was saved and not what the screen
  // still shows.
  static InterfacePref StoredInterface() {
    InterfacePref r{};
    EXPECT_TRUE(Stored(kPrefKeyInterface, &r));
    return r;
  }
  // Reads at most 11 characters, as a full slot need not end in a zero byte, and drops trailing
  // blanks so that a padded 1200 compares equal to "1200". A cleared slot gives an empty string.
  static std::string Slot(const InterfacePref& r, int slot) {
    std::string s(r.accounts[slot], strnlen(r.accounts[slot], 11));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

TEST_F(InterfaceScreen, DepartmentModeChangesThatTheFilesRefuse) {
  struct Case {
    const char* name;
    char oldMode;
    const char* typed;
    bool customer, product;
    int message;  // 0: saved
    char stored;
  };
  const Case cases[] = {
      {"N to C with a customer", 'N', "C", true, false, kMsgIfaceCustomersExist, 'N'},
      {"N to C with none", 'N', "C", false, false, 0, 'C'},
      {"N to I with a product", 'N', "P", false, true, kMsgIfaceProductsExist, 'N'},
      {"C to I with a product", 'C', "P", true, true, kMsgIfaceProductsExist, 'C'},
      {"I to C with a customer", 'I', "C", true, true, kMsgIfaceCustomersExist, 'I'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files start empty in each pass; otherwise the records of an earlier case would decide
    // the result of a later one.
    ASSERT_EQ(FileCreate(kCustomerFile, 0, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(FileCreate(kProductFile, 0, nullptr, nullptr, nullptr), 0);
    if (c.customer) Customer();
    if (c.product) Product();
    // Comes after Customer and Product because both leave the mode at N.
    Interface(c.oldMode, {{13, "2000"}});
    corefiles::Reports().clear();
    FormProbe keys(std::string("\"") + c.typed + "\" F10 Enter Esc Enter");
    EditInterface();
    if (c.message) {
      EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
      ASSERT_GE(keys.visited.size(), 3u);
      EXPECT_EQ(keys.visited[2], 1) << "the cursor goes to the mode";
    }
    EXPECT_EQ(StoredInterface().departmentMode, c.stored);
  }
}

// Entering mode C with a customer on file is refused, but leaving it only asks. Enter alone
// answers No; Right and then Enter answers Yes. The No answer leaves C stored, so the second half
// starts from the same state.
TEST_F(InterfaceScreen, LeavingCustomerDepartmentsAsksAndNoKeepsTheMode) {
  Customer();
  Interface('C', {{13, "2000"}});
  FormProbe no("\"N\" F10 Enter Esc Enter");
  EditInterface();
  EXPECT_TRUE(no.SawMessage(kMsgIfaceLeaveCustomers)) << no.All();
  ASSERT_GE(no.visited.size(), 3u);
  EXPECT_EQ(no.visited[2], 1) << "No keeps the cursor on the mode";
  EXPECT_EQ(StoredInterface().departmentMode, 'C');

  ScreenRecorder yes("\"N\" F10 Right Enter");
  EditInterface();
  EXPECT_TRUE(yes.SawMessage(kMsgIfaceLeaveCustomers)) << yes.All();
  EXPECT_EQ(StoredInterface().departmentMode, 'N') << yes.All();
}

TEST_F(InterfaceScreen, EachAccountMustBeOfTheKindItsSlotNeeds) {
  struct Case {
    const char* name;
    char mode;  // typed into field 1
    int field;
    const char* account;
    int message;  // 0: saved
  };
  // The mode decides what a base account must be: 4000, a group, is accepted in field 6 under C
  // and refused there under N. The other slots keep their rule whatever the departments.
  const Case cases[] = {
      {"the suspense account", 'N', 4, kAcctDifferenceNumber, kMsgIfaceSuspense},
      {"not in the chart", 'N', 5, "7777", 69},
      {"cash that is not a bank account", 'N', 2, "1100", kMsgIfaceNotBank},
      {"cash on a bank account", 'N', 2, "1000", 0},
      {"capital that is not Capital", 'N', 12, "1200", kMsgIfaceCapitalNeeded},
      {"capital on a capital account", 'N', 12, "3000", 0},
      {"a group base with departments on customers", 'C', 6, "4000", 0},
      {"a group base with departments on products", 'I', 7, "4000", 0},
      {"a group base without departments", 'N', 6, "4000", kMsgIfaceDetailNeeded},
      {"a detail base with departments", 'C', 8, "1200", kMsgIfaceGroupNeeded},
      {"a group account in an ordinary slot", 'N', 10, "4000", kMsgIfaceDetailNeeded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what an earlier case saved. Slot 13 stays filled because option 329 is N, and an
    // empty last account would bring its own message.
    Interface('N', {{13, "2000"}});
    // Field 1 takes the mode; Enter goes on to the account fields.
    const char letter = c.mode == 'I' ? 'P' : c.mode;  // "Products/Services"
    std::string script = std::string("\"") + letter + "\" Enter ";
    // The Enter after the letter already reaches field 2, so field 6 takes four more and field 2
    // none.
    if (c.field > 2) script += "Enter*" + std::to_string(c.field - 2) + " ";
    FormProbe keys(script + "\"" + c.account + "\" F10 Enter Esc Enter");
    EditInterface();
    const InterfacePref r = StoredInterface();
    if (c.message) {
      EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
      // Counted from the end, since the number of fields passed on the way differs from case to
      // case.
      EXPECT_EQ(keys.visited[keys.visited.size() - 2], c.field) << "the cursor goes to the account";
      EXPECT_EQ(Slot(r, c.field - 2), "");
    } else {
      EXPECT_EQ(Slot(r, c.field - 2), c.account) << keys.All();
      EXPECT_EQ(r.departmentMode, c.mode);
    }
  }
}

TEST_F(InterfaceScreen, ReceivablesPayablesAndInventoryStandInNoOtherSlot) {
  struct Case {
    int uniqueSlot, otherSlot, message;
  };
  for (const Case c : {Case{1, 7, kMsgIfaceSameAsReceivables}, Case{2, 0, kMsgIfaceSameAsPayables},
                       Case{3, 13, kMsgIfaceSameAsInventory}}) {
    SCOPED_TRACE(c.message);
    // Slot 0 is the cash field, which takes only a bank account, so that pair uses 1000. With 1300
    // the bank message could come up instead of the one under test.
    const char* account = c.otherSlot == 0 ? "1000" : "1300";
    // In the inventory case the last pair replaces 2000 in slot 13, so 1300 stands in both slots 3
    // and 13.
    Interface('N', {{13, "2000"}, {c.uniqueSlot, account}, {c.otherSlot, account}});
    FormProbe keys("F10 Enter Esc Enter");
    EditInterface();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
    ASSERT_GE(keys.visited.size(), 3u);
    EXPECT_EQ(keys.visited[2], 2 + c.otherSlot) << "the cursor goes to the other field";
  }
}

TEST_F(InterfaceScreen, TheLastAccountIsRequiredUnlessOption329IsYes) {
  Interface('N', {});
  FormProbe refused("F10 Enter Esc Enter");
  EditInterface();
  EXPECT_TRUE(refused.SawMessage(kMsgIfaceLastMissing)) << refused.All();
  EXPECT_EQ(refused.visited[2], 15);

  Option329('Y');
  // Slot 13 is still empty here; only the option differs from the refused save. The changed mode
  // and the kept 1100 prove that the save went through, which a missing message alone would not.
  Interface('N', {{1, "1100"}});
  ScreenRecorder saved("\"C\" F10");
  EditInterface();
  EXPECT_FALSE(saved.SawMessage(kMsgIfaceLastMissing)) << saved.All();
  EXPECT_EQ(StoredInterface().departmentMode, 'C');
  EXPECT_EQ(Slot(StoredInterface(), 1), "1100");
}

TEST_F(InterfaceScreen, AChangeMadeMeanwhileIsShownNotOverwritten) {
  class Changer : public FormProbe {
   public:
    using FormProbe::FormProbe;
    int32_t ReadKey() override {
      // The other station's write happens while the screen waits for a key: after it has loaded
      // its record and before F10, so the save finds a record that has changed underneath it.
      if (visited.size() == 1) {
        InterfacePref r{};
        EXPECT_TRUE(gnrlfile::Stored(kPrefKeyInterface, &r));
        AcctNumberPut(r.accounts[kIfaceReceivables], "1200");
        gnrlfile::Put(r);
      }
      return FormProbe::ReadKey();
    }
  } keys("\"C\" F10 Enter Esc Enter");
  EditInterface();
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORGNRL")) << keys.All();
  EXPECT_EQ(StoredInterface().departmentMode, 'N') << "nothing is written";
  EXPECT_EQ(Slot(StoredInterface(), kIfaceReceivables), "1200");
  bool shown = false;
  // The first two recorded screens do not count; the number has to appear in a later one.
  for (size_t i = 2; i < keys.Seen().size(); ++i) shown |= keys.Seen()[i].find("1200") != std::string::npos;
  EXPECT_TRUE(shown) << "the stored values are shown\n" << keys.All();
}

TEST_F(InterfaceScreen, F8MakesANewAccountThroughTheChartOfAccounts) {
  settingstyped::CurrentPeriod(1);
  ASSERT_FALSE(HasFailure());
  // Field 5 is the inventory slot; the account screen takes a name, class,
  // level and type, then F10.
  ScreenRecorder keys("Enter*4 \"6100\" F8 Enter \"Stock\" Enter Enter \"D\" Enter \"1\" Enter \"L\" Enter F10 F10");
  EditInterface();
  TagAccount a{};
  FileHandle h;
  ASSERT_EQ(h.Open(kAcctFile), 0);
  // Looks in the account file itself, since a number in the slot would not prove that the account
  // was created.
  EXPECT_TRUE(AcctRead(h.get(), "6100", &a)) << keys.All();
  h.Close();
  EXPECT_EQ(Slot(StoredInterface(), kIfaceInventory), "6100") << keys.All();
}

// While the system preferences screen runs in another process it holds
// "0Interface": a save here is refused until that screen is left.
TEST_F(InterfaceScreen, ASaveWaitsForTheSystemPreferencesOfAnotherStation) {
  TransInfoPref info{};
  ASSERT_TRUE(Stored(kPrefKeyTransInfo, &info));
  Peer holder([](Peer& p) {
    HoldingKeys keys(p);
    EditSystemPref();
    return 0;
  });
  // Waits until the other process reports in from its screen; without this the save below could
  // run before the lock is held.
  ASSERT_EQ(holder.Recv(), 'W');
  // Drops earlier reports, so that the lock error checked below can only come from this save.
  corefiles::Reports().clear();
  ScreenRecorder refused("\"C\" F10 Enter Esc Enter");
  EditInterface();
  EXPECT_TRUE(ReportedOn(nx::kRecordLocked, "ZORGNRL") || ReportedOn(nx::kFileLocked, "ZORGNRL")) << refused.All();
  EXPECT_EQ(StoredInterface().departmentMode, 'N');
  holder.Send('Q');
  // The other process must have ended, and its lock with it, before the same keys are tried again.
  EXPECT_EQ(holder.Join(), 0);
  ScreenRecorder saved("\"C\" F10");
  EditInterface();
  EXPECT_EQ(StoredInterface().departmentMode, 'C') << saved.All();
}

}  // namespace interface_screen_test
