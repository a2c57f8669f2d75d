// The keys of the customer and vendor screen that open other work: where
// each leads for either kind, with and without a caller's block, the keys
// refused for cash parties or without the change right, the command strings
// handed to the command runner, the defaults taken by a new record, notes
// and the mail merge without its library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builders.h"
#include "callerblock.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "links/mailmerge.h"
#include "maint/changecode/changecode_rewrite.h"
#include "maint/custvend/custvend_screen.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "memberbytes.h"
#include "peer.h"
#include "records/defaultspref_record.h"
#include "records/indexvaluespref_record.h"
#include "records/interfacepref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "filenew.h"
#include "mastertyped.h"
#include "settingstyped.h"
#include "records/acctnumber.h"
#include "core/codekeys.h"

namespace custvendkeystest {

constexpr bool kCust = true, kVend = false;

// What the command runner was handed; one handler per slot for the process.
struct Handed {
  int32_t command = 0;
  std::string params;
  int calls = 0;
};
Handed g_handed;
int Runner(const char* params) {
  g_handed.command = SharedStateGet()->command;
  g_handed.params = params ? params : "";
  ++g_handed.calls;
  return 0;
}

class CustVendKeysTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    // The build's program folder holds the mail-merge library: these tests
    // meet the key without it, through an office folder that has none.
    std::snprintf(SharedStateGet()->officeFolder, sizeof SharedStateGet()->officeFolder, "%s", dir_.c_str());
    // The beginning-balance screen books into an open period of this year:
    // the company's periods are those of the working date's year.
    PkProgramDateSet(20260315);
    filenew::Made(dir_, "Keys Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    settingstyped::CurrentPeriod(3);
    mastertyped::Accounts({{"1010", "Second vendor account", "A"},
                           {"1200", "Receivables", "A"},
                           {"2000", "Payables", "L"},
                           {"2100", "Sales tax", "L"},
                           {"4000", "Sales", "R"},
                           {"4100", "Cost of sales", "R"},
                           {"5000", "Sales returns", "E"}});
    settingstyped::Interface({{kIfaceReceivables, "1200"},
                              {kIfacePayables, "2000"},
                              {kIfaceCostOfSales, "4100"},
                              {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "5000"},
                              {kIfaceSecondVendorAccount, "1010"}});
    mastertyped::Tax("ST", "2100", "0");
    mastertyped::Terms("N30", "Net 30", 30);
    users::Opened();
    SessionDatesSet(0, PkDayNumber(PkDateMake(2026, 3, 15)));
    static const bool registered = MenuHandlerRegister(&Runner, 1) && MenuHandlerRegister(&Runner, 2);
    ASSERT_TRUE(registered) << "the runner's slots are taken";
    g_handed = Handed{};
  }

  void TearDown() override {
    SessionDatesSet(0, 0);
    PkProgramDateSet(0);
    SharedStateGet()->officeFolder[0] = 0;
    CompanyFolder::TearDown();
  }

  // A party typed on its screen, named "<code> Ltd", on tax ST and terms
  // N30, of the balance method given. The record as stored.
  static TagCustVend Typed(const char* code, bool customer, char method = kBalanceOpenItem) {
    return mastertyped::Party(customer, code,
                              {{kCVFieldName, std::string(code) + " Ltd"},
                               {kCVFieldMethod, std::string(1, method)},
                               {customer ? kCFieldTax : kVFieldTax, "ST"},
                               {customer ? kCFieldTerms : kVFieldTerms, "N30"}});
  }
  TagCustVend Stored(bool customer, const char* code) {
    TagCustVend r{};
    FileHandle h;
    EXPECT_EQ(h.Open(customer ? kCustomerFile : kVendorFile), 0);
    char key[nx::kMaxKeyLength] = {};
    CustVendCodeForm(key, code);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &r, sizeof r), 0) << code;
    h.Close();
    return r;
  }

  int32_t Run(bool customer, const std::string& script) {
    keys_ = std::make_unique<HookRecorder>(script);
    screen_ = std::make_unique<CustVendScreen>(customer);
    return screen_->Run(nullptr);
  }
  // The record handed in for a change (key cell F9), as a transaction screen does.
  int32_t RunWithCaller(bool customer, const std::string& script, TagCustVend* record) {
    keys_ = std::make_unique<HookRecorder>(script);
    const int file = customer ? kCustomerFile : kVendorFile;
    FileHandle h;
    EXPECT_EQ(h.Open(file), 0);
    CallerBlock caller;
    TagLookUp* block = caller.Set(file, kCustVendRecordSize, h.get(), record, kPkKeyF9);
    screen_ = std::make_unique<CustVendScreen>(customer);
    const int32_t r = screen_->Run(block);
    h.Close();
    return r;
  }
  bool Offered(int32_t key) {
    const int at = PkKeyLookup(&screen_->form.keys, key);
    return at >= 0 && screen_->form.keys.entries[at].routine != nullptr;
  }
  bool Saw(const std::string& text) const { return keys_ && keys_->Saw(text); }
  bool SawMessage(int n) const { return keys_ && keys_->SawMessage(n); }

  std::unique_ptr<HookRecorder> keys_;
  std::unique_ptr<CustVendScreen> screen_;
};

// ---------------------------------------------------------------- where each key leads

// What a key opens, for each kind: a text of its screen, "" when the kind
// has no such key. Command keys are seen by the runner instead.
struct KeyCase {
  const char* key;
  int32_t code;
  const char* customer;
  const char* vendor;
  enum { kSame, kNotWithCaller, kEndsWithCaller } caller;
};
const KeyCase kKeyCases[] = {
    {"Shift+F3", kPkKeyShiftF3, " Customer History ", " Vendor History ", KeyCase::kEndsWithCaller},
    {"Shift+F5", kPkKeyShiftF5, "Alternate Addresses", "Alternate Addresses", KeyCase::kNotWithCaller},
    {"F7", kPkKeyF7, "Disc.Date", "Disc.Date", KeyCase::kNotWithCaller},
    {"F3", kPkKeyF3, "C1.CST", "V1.VND", KeyCase::kSame},
    {"Shift+F4", kPkKeyShiftF4, " Note File ", " Note File ", KeyCase::kSame},
    {"F9", kPkKeyF9, " Dial ", " Dial ", KeyCase::kSame},
    {"Shift+F6", kPkKeyShiftF6, " Change Code ", " Change Code ", KeyCase::kSame},
    {"Shift+F9", kPkKeyShiftF9, " Customer Defaults ", " Vendor Defaults ", KeyCase::kSame},
    {"Shift+F7", kPkKeyShiftF7, "", " 1099 Amounts ", KeyCase::kNotWithCaller},
    {"Shift+F8", kPkKeyShiftF8, kMailMergeLibrary, kMailMergeLibrary, KeyCase::kSame},
    {"Alt+T", kPkKeyAltT, "Customer History: C1", "Vendor History: V1", KeyCase::kSame},
    {"Alt+B", kPkKeyAltB, "command 340", "", KeyCase::kSame},
    {"Alt+I", kPkKeyAltI, "command 230", "", KeyCase::kSame},
};

TEST_F(CustVendKeysTest, EachKeyReachesItsScreenForEachKindWithAndWithoutACaller) {
  Typed("C1", kCust);
  Typed("V1", kVend);
  for (const bool customer : {kCust, kVend}) {
    const char* code = customer ? "C1" : "V1";
    for (const bool caller : {false, true}) {
      for (const KeyCase& c : kKeyCases) {
        const std::string where = std::string(customer ? "customer " : "vendor ") + c.key +
                                  (caller ? " with a caller" : "");
        const std::string sees = customer ? c.customer : c.vendor;
        g_handed = Handed{};
        int32_t result = 0;
        if (caller) {
          TagCustVend rec = Stored(customer, code);
          result = RunWithCaller(customer, c.key, &rec);
        } else {
          Run(customer, std::string("\"") + code + "\" Enter " + c.key);
        }
        const bool offered = !sees.empty() && !(caller && c.caller == KeyCase::kNotWithCaller);
        EXPECT_EQ(Offered(c.code), offered) << where;
        bool reached = false;
        if (sees.rfind("command ", 0) == 0)
          reached = g_handed.calls == 1 && g_handed.command == std::stoi(sees.substr(8));
        else if (!sees.empty())
          reached = Saw(sees);
        const bool expected = offered && !(caller && c.caller == KeyCase::kEndsWithCaller);
        EXPECT_EQ(reached, expected) << where << "\n" << keys_->All();
        if (caller && c.caller == KeyCase::kEndsWithCaller) {
          EXPECT_EQ(result, kPkKeyF10) << where << ": the save ends the form for the caller";
        }
      }
    }
  }
}

TEST_F(CustVendKeysTest, TransactionsOnlyForOpenItemPartiesElseABeep) {
  const struct {
    bool customer;
    const char* code;
    char method;
    bool list;
  } cases[] = {
      {kCust, "C1", kBalanceOpenItem, true}, {kCust, "C2", kBalanceForward, false},
      {kCust, "C3", kBalanceCash, false},    {kVend, "V1", kBalanceForward, false},
  };
  for (const auto& c : cases) {
    Typed(c.code, c.customer, c.method);
    Run(c.customer, std::string("\"") + c.code + "\" Enter Alt+T");
    EXPECT_EQ(Saw(" History: "), c.list) << c.code << "\n" << keys_->All();
    EXPECT_EQ(keys_->Beeps() > 0, !c.list) << c.code;
  }
}

// The ship-to file that does not open is reported by name; no list opens.
TEST_F(CustVendKeysTest, ShipAddressWithoutItsFileSaysSoAndOpensNoList) {
  Typed("V1", kVend);
  ASSERT_EQ(NxDelete(FilePath(kVendAddressFile)), 0);
  corefiles::Reports().clear();
  Run(kVend, "\"V1\" Enter Shift+F5 Esc");
  ASSERT_EQ(corefiles::Reports().size(), 1u) << keys_->All();
  EXPECT_EQ(corefiles::Reports()[0].operation, -100);
  EXPECT_NE(corefiles::Reports()[0].path.find("ZORVENA"), std::string::npos) << corefiles::Reports()[0].path;
  EXPECT_FALSE(Saw("Alternate Addresses"));
}

// ---------------------------------------------------------------- cash customers, commands

TEST_F(CustVendKeysTest, ACashCustomerHasNoBalanceScreenAndNoInvoice) {
  ASSERT_EQ(Typed("C1", kCust, kBalanceCash).balanceMethod, kBalanceCash);
  Run(kCust, "\"C1\" Enter \"Renamed\" F7");
  EXPECT_TRUE(SawMessage(kMsgCVCashBalance)) << keys_->All();
  EXPECT_FALSE(Saw("Disc.Date"));
  EXPECT_STREQ(Stored(kCust, "C1").address.name, "C1 Ltd") << "nothing is saved";
  Run(kCust, "\"C1\" Enter Alt+I");
  EXPECT_TRUE(SawMessage(kMsgCVCashInvoice)) << keys_->All();
  EXPECT_EQ(g_handed.calls, 0);
}

// The balance and history screens rewrite the record: after them no lock of
// the balance screen stays, and a save of the record is no conflict with
// what they wrote.
TEST_F(CustVendKeysTest, AfterARewritingSubScreenNoLockStaysAndASaveIsNoConflict) {
  const struct {
    const char* code;
    const char* keys;
    size_t back;  // the key read back on the form
  } cases[] = {
      {"C1", "F7 \"INV1\" Enter Enter Enter Enter Enter \"100\" Enter Enter F10", 20},
      {"C2", "Shift+F3 \"7\" F10", 7},
  };
  for (const auto& c : cases) {
    Typed(c.code, kCust);
    corefiles::Reports().clear();
    const std::string path = FilePath(kCustomerFile), code = c.code;
    int peer = -1;
    std::string screen;
    keys_ = std::make_unique<HookRecorder>("\"" + code + "\" Enter " + c.keys + " \"Later\" F10 Esc");
    keys_->hookAt = c.back;
    keys_->hook = [&] {
      screen = PkScreenDump();
      Peer other([path, code](Peer&) {
        FileHandle h;
        PEER_CHECK(h.OpenPath(path.c_str()) == 0);
        TagCustVend r{};
        char key[nx::kMaxKeyLength] = {};
        CustVendCodeForm(key, code);
        PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), key, &r, sizeof r) == 0);
        h.Close();
        return 0;
      });
      peer = other.Join();
    };
    screen_ = std::make_unique<CustVendScreen>(kCust);
    screen_->Run(nullptr);
    EXPECT_TRUE(screen.find("Setup Balance") == std::string::npos && screen.find(" Customer History ") == std::string::npos)
        << c.code << ": the sub-screen is closed\n" << screen;
    EXPECT_EQ(peer, 0) << c.code << ": another station locks the record";
    for (const auto& r : corefiles::Reports()) ADD_FAILURE() << c.code << ": reported " << r.status << " on " << r.path;
    const TagCustVend t = Stored(kCust, c.code);
    EXPECT_STREQ(t.address.name, "Later") << keys_->All();
    EXPECT_TRUE(t.balance == 100 || t.historyInvoiceCounts[0] == 7) << c.code << ": as the sub-screen wrote it";
  }
}

TEST_F(CustVendKeysTest, BackordersAndInvoiceHandTheCodeToTheirCommands) {
  Typed("C100", kCust);
  Run(kCust, "\"C100\" Enter \"Not saved\" Alt+B");
  EXPECT_EQ(g_handed.command, kCmdCVBackorders);
  EXPECT_EQ(g_handed.params, "output='screen' input='default' sortby='2' cpbeg='C100' cpend='C100'");
  Run(kCust, "\"C100\" Enter \"Not saved\" Alt+I");
  EXPECT_EQ(g_handed.command, kCmdCVInvoices);
  EXPECT_EQ(g_handed.params, "cvno='C100'");
  EXPECT_EQ(g_handed.calls, 2);
  EXPECT_STREQ(Stored(kCust, "C100").address.name, "C100 Ltd") << "neither key saves first";
  // A code not on file is no customer to report on yet: both keys only beep.
  Run(kCust, "\"C200\" Enter Alt+B Alt+I");
  EXPECT_EQ(g_handed.calls, 2);
  EXPECT_EQ(keys_->Beeps(), 2);
}

// A quote in the code would end its value early in the command string.
TEST_F(CustVendKeysTest, ACodeWithAQuoteIsNotPassedOn) {
  Typed("O'NEIL", kCust);
  Run(kCust, "\"O'NEIL\" Enter Alt+B Alt+I");
  EXPECT_EQ(keys_->Count("cannot be passed on"), 2) << keys_->All();
  EXPECT_EQ(g_handed.calls, 0);
}

// The message-code and ship-via lists add and change through their screens;
// F8 on the message code opens its screen for a change.
TEST_F(CustVendKeysTest, TheMessageAndShipViaFieldsOpenTheirScreens) {
  Typed("C1", kCust);
  Typed("V1", kVend);
  const struct {
    bool customer;
    int field;
    const char* keys;
    const char* screen;
  } cases[] = {
      {kCust, kCFieldMessage, "F5 F8", " Messages "},
      {kCust, kCFieldMessage, "F8", " Messages "},
      {kCust, kCFieldShipVia, "F5 F8", " Shipping Methods "},
      {kVend, kVFieldMessage, "F5 F8", " Messages "},
      {kVend, kVFieldShipVia, "F5 F8", " Shipping Methods "},
  };
  for (const auto& c : cases) {
    // Enter from field 1 to the field, over the kind's input fields.
    std::string moves;
    for (int n = 1; n < c.field; ++n) {
      const bool other = c.customer ? n >= kVFieldDefaultAcct : (n >= kCFieldDepartment && n <= kCFieldShipVia);
      const bool shown = n == kCFieldTaxName || n == kCFieldTermsName || n == kVFieldTaxName || n == kVFieldTermsName;
      if (!other && !shown) moves += " Enter";
    }
    Run(c.customer, std::string("\"") + (c.customer ? "C1" : "V1") + "\"" + moves + " " + c.keys);
    EXPECT_TRUE(Saw(c.screen)) << c.field << " " << c.keys << "\n" << keys_->All();
  }
}

// After a code change the caller's record is shown under its new code; the
// old code is no new record to be written again.
TEST_F(CustVendKeysTest, AChangedCodeIsWhatTheCallerGetsBack) {
  Typed("C1", kCust);
  TagCustVend rec = Stored(kCust, "C1");
  EXPECT_EQ(RunWithCaller(kCust, "Shift+F6 \"C2\" Enter Right Enter Enter F10", &rec), kPkKeyF10) << keys_->All();
  char c2[sizeof rec.code];
  CustVendCodeForm(c2, "C2");
  EXPECT_STREQ(rec.code, c2);
  FileHandle h;
  ASSERT_EQ(h.Open(kCustomerFile), 0);
  EXPECT_EQ(NxRecordCount(h.get()), 1) << "C1 is not written again";
  h.Close();
  EXPECT_STREQ(Stored(kCust, "C2").address.name, "C1 Ltd");
}

// ---------------------------------------------------------------- rights, defaults, notes

// A refused save opens nothing after it.
TEST_F(CustVendKeysTest, WithoutTheChangeRightTheKeysThatSaveFirstOpenNothing) {
  Typed("C1", kCust);
  Typed("V1", kVend);
  users::SecurityOn();
  AddUser("CLERK", "pw", {kRightAddCustomer, kRightDeleteCustomer, kRightAddVendor, kRightDeleteVendor});
  SignedOnAs(0, "CLERK");
  const struct {
    bool customer;
    const char* key;
    const char* screen;
  } cases[] = {
      {kCust, "Shift+F3", " Customer History "}, {kCust, "F7", "Disc.Date"},
      {kCust, "Shift+F6", " Change Code "},
      {kVend, "Shift+F3", " Vendor History "},   {kVend, "F7", "Disc.Date"},
      {kVend, "Shift+F7", " 1099 Amounts "},
  };
  for (const auto& c : cases) {
    Run(c.customer, std::string("\"") + (c.customer ? "C1" : "V1") + "\" Enter " + c.key);
    EXPECT_TRUE(SawMessage(kMsgRightMissingChange)) << c.key << "\n" << keys_->All();
    EXPECT_FALSE(Saw(c.screen)) << c.key;
  }
  // Nor may this user run the backorder report or the invoices.
  Run(kCust, "\"C1\" Enter Alt+B Alt+I");
  EXPECT_EQ(keys_->Beeps(), 2);
  EXPECT_EQ(g_handed.calls, 0);
}

TEST_F(CustVendKeysTest, DefaultsGoIntoANewRecordButTheFaxAmountAndStatus) {
  Typed("C1", kCust);
  // The defaults change while the screen runs, as the defaults screen would.
  auto defaults = [] {
    DefaultsPref d = gnrlfile::Keyed<DefaultsPref>(kPrefKeyDefaults);
    TagCustVend& c = d.customer;
    CustVendPreset(&c, nullptr, nullptr, true);
    std::snprintf(c.address.city, sizeof c.address.city, "Dallas");
    std::snprintf(c.address.phone, sizeof c.address.phone, "(214) 555-0000");
    std::snprintf(c.address.fax, sizeof c.address.fax, "(214) 555-9999");
    CodeKeyForm(c.taxCode, "ST");
    CodeKeyForm(c.termsCode, "N30");
    c.creditLimit = 500;
    c.customerAmount = 55;
    c.activeFlag = kCustVendInactive;
    gnrlfile::Put(d);
  };
  keys_ = std::make_unique<HookRecorder>("\"C9\" Enter \"New one\" Shift+F9 Esc F10 Esc");
  keys_->hookAt = 4;  // the new code read, before Shift+F9
  keys_->hook = defaults;
  screen_ = std::make_unique<CustVendScreen>(kCust);
  screen_->Run(nullptr);
  const TagCustVend n = Stored(kCust, "C9");
  EXPECT_STREQ(n.address.name, "New one") << keys_->All();
  EXPECT_STREQ(n.address.city, "Dallas");
  EXPECT_STREQ(n.address.phone, "(214)");
  EXPECT_STREQ(n.address.fax, "") << "the fax is not taken";
  EXPECT_EQ(n.creditLimit, 500);
  EXPECT_EQ(n.customerAmount, 0) << "nor the amount";
  EXPECT_EQ(n.activeFlag, kCustVendActive) << "nor the status";
  EXPECT_EQ(MemberBytes(n.controlAccount), std::string("1200      \0", 11)) << "the control account of \"0Interface\"";

  // A record on file keeps what it has.
  Run(kCust, "\"C1\" Enter Shift+F9 Esc F10 Esc");
  const TagCustVend c = Stored(kCust, "C1");
  EXPECT_STREQ(c.address.city, "");
  EXPECT_EQ(c.creditLimit, 0);
}

// The name formed for a record without one is on file at once, so leaving
// the form without a save keeps the note with its record.
TEST_F(CustVendKeysTest, NotesFormTheNameAndKeepItOnFile) {
  Typed("C1", kCust);
  std::string stored = "?";
  keys_ = std::make_unique<HookRecorder>("\"C1\" Enter F3 Esc Esc Enter");
  keys_->hookAt = 6;  // back on the form after the note window
  keys_->hook = [&] { stored = Stored(kCust, "C1").noteFileName; };
  screen_ = std::make_unique<CustVendScreen>(kCust);
  screen_->Run(nullptr);
  EXPECT_EQ(stored, "C1.CST") << keys_->All();
  Run(kCust, "\"C1\" Enter F3 Esc Esc Enter");
  EXPECT_TRUE(Saw("C1.CST")) << "the same note again\n" << keys_->All();
  EXPECT_FALSE(Saw("C1-1.CST"));
  EXPECT_STREQ(Stored(kCust, "C1").noteFileName, "C1.CST");
}

// The prompt names a file of the kind's note extension; the next save keeps it.
TEST_F(CustVendKeysTest, EditNameNamesTheNoteOfTheKind) {
  Typed("C1", kCust);
  Typed("V1", kVend);
  Run(kCust, "\"C1\" Enter Shift+F4 Enter F10 Esc");
  EXPECT_STREQ(Stored(kCust, "C1").noteFileName, "C1.CST") << keys_->All();
  Run(kVend, "\"V1\" Enter Shift+F4 \"PAYNOTE\" F10 F10 Esc");
  EXPECT_STREQ(Stored(kVend, "V1").noteFileName, "PAYNOTE.VND") << keys_->All();
}

TEST_F(CustVendKeysTest, WithoutTheMailMergeLibraryTheKeySaysSoAndGivesNothing) {
  keys_ = std::make_unique<HookRecorder>("Enter Enter");
  EXPECT_EQ(CustomerMailMerge("C1"), 0);
  EXPECT_EQ(VendorMailMerge("V1"), 0);
  EXPECT_EQ(keys_->Count(kMailMergeLibrary), 2) << "each call says why";
  Typed("V1", kVend);
  Run(kVend, "\"V1\" Enter \"Merged\" Shift+F8 Esc");
  EXPECT_TRUE(Saw(kMailMergeLibrary)) << keys_->All();
  EXPECT_STREQ(Stored(kVend, "V1").address.name, "Merged") << "saved before the merge";
}

}  // namespace custvendkeystest
