// The customer and vendor screen run headless: the presets, the round trip
// of the members no field shows, the save checks, the removal checks, the
// delete with its related rows, the purge, the rights, a peer's change and
// the vendor's 1099 totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "builders.h"
#include "core/codekeys.h"
#include "callerblock.h"
#include "core/auditlog.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/udflabels.h"
#include "fieldtypist.h"
#include "maint/custvend/custvend_history_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/terms/terms_screen.h"
#include "mastertyped.h"
#include "memberbytes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "peer.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/altaddress_record.h"
#include "records/history_record.h"
#include "records/openinvoice_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/udf_record.h"
#include "records/udflabelspref_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "filenew.h"
#include "mastertyped.h"
#include "settingstyped.h"
#include "settings/udfsettings.h"
#include "records/acctnumber.h"

namespace custvendscreentest {

// Names for the `customer` argument the helpers below take, so that a call shows which of the two
// files and screens it means.
constexpr bool kCust = true, kVend = false;

// Gives a code as the files hold it: Pad("C1") is "C1" and eight blanks. The string is built with
// an explicit length, so it can be compared with the ten code bytes of a record or serve as a key
// buffer. The width must stay below the 64 bytes of the local buffer.
std::string Pad(const char* code, int width = 10) {
  char out[64] = {};
  PkTextPadCopy(out, code, width);
  return std::string(out, width);
}

// The input fields in the order the cursor takes them.
std::vector<int> InputOrder(bool customer) {
  // Fields 1 to 16 are shared by both kinds; after them a customer goes on with 17 to 32 and a
  // vendor with 33 to 46.
  std::vector<int> order;
  for (int n = 1; n <= 16; ++n) order.push_back(n);
  if (customer) {
    // The cursor does not stop on 21 and 23, nor on 37 and 39 for a vendor. Counting them would
    // put one Enter too many into each script that goes past them.
    for (int n = 17; n <= 32; ++n)
      if (n != 21 && n != 23) order.push_back(n);
  } else {
    for (int n = 33; n <= 46; ++n)
      if (n != 37 && n != 39) order.push_back(n);
  }
  return order;
}

// Enter from one field to another.
std::string Moves(bool customer, int from, int to) {
  // Counts the steps in the input order, not the difference of the field numbers: from 2 to 22 for
  // a customer is 19 Enters, because 21 is passed over. The same field twice gives an empty
  // string. `from` must not come after `to`, since the loop walks forward and stops only on
  // meeting it.
  const std::vector<int> order = InputOrder(customer);
  const auto a = std::find(order.begin(), order.end(), from), b = std::find(order.begin(), order.end(), to);
  std::string s;
  for (auto i = a; i != b; ++i) s += " Enter ";
  return s;
}

// Gives each test a new company with a small chart, the interface accounts, tax code ST and terms
// N30, then runs the real screens on scripted keys. The recorder and the screen are kept as
// members after a run, so a test can ask what was shown and how the form was left. Parties come in
// two ways: typed on their screen, which leaves the books in agreement, or planted in the file,
// which sets planted_ and turns off the books check in TearDown.
class CustVendTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // An ASSERT that fails inside a called function returns from that function alone, so the
    // failure has to be asked for here before the next step builds on it.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Parties Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    mastertyped::Accounts({{"1010", "Second vendor account", "A"},
                           {"1200", "Receivables", "A"},
                           {"1300", "Other receivables", "A"},
                           {"2000", "Payables", "L"},
                           {"2100", "Sales tax", "L"},
                           {"4000", "Sales", "R"},
                           {"4100", "Cost of sales", "R"},
                           {"5000", "Sales returns", "E"},
                           {"6000", "Expenses", "E"}});
    // These name accounts of the chart typed just above, so the chart has to come first. The tests
    // rely on the numbers: a new customer is expected to take 1200, a new vendor 2000 and 1010.
    settingstyped::Interface({{kIfaceReceivables, "1200"},
                              {kIfacePayables, "2000"},
                              {kIfaceCostOfSales, "4100"},
                              {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "5000"},
                              {kIfaceSecondVendorAccount, "1010"}});
    mastertyped::Tax("ST", "2100", "0");
    mastertyped::Terms("N30", "Net 30", 30);
    users::Opened();
  }
  void TearDown() override {
    // A fault left set by a test that ended early would otherwise hit the reads of the books check
    // below or the next test.
    NxFaultClear();
    CKyUDFSMngr::ResetForTests();
    // The beginning balances posted keep the books; a party put or
    // rewritten with another program's state says it is not checked.
    if (!HasFatalFailure() && !planted_) EXPECT_BOOKS_AGREE(dir_);
    // The flag is static and outlives the fixture object, so it is put back here for the next
    // test.
    planted_ = false;
    CompanyFolder::TearDown();
  }

  // Builds a record in memory and writes nothing. The codes and the account go through the same
  // form functions the records use, so the bytes are padded as stored ones are. Tests change
  // single members of it and then pass it to Add.
  static TagCustVend Party(const char* code, bool customer) {
    TagCustVend r{};
    CustVendPreset(&r, nullptr, nullptr, customer);
    CustVendCodeForm(r.code, code);
    std::snprintf(r.address.name, sizeof r.address.name, "%s Ltd", code);
    AcctNumberPut(r.controlAccount, customer ? "1200" : "2000");
    TaxCodeForm(r.taxCode, "ST");
    TermsCodeForm(r.termsCode, "N30");
    r.activeFlag = kCustVendActive;
    return r;
  }
  // A party put directly with bytes no field of its kind shows, as another
  // program's record holds them.
  void Add(const TagCustVend& r, bool customer) {
    Insert(customer ? kCustomerFile : kVendorFile, r);
    planted_ = true;
  }
  // Static because Rewritten, which sets it, is a static function.
  static inline bool planted_ = false;
  // A party typed on its screen, named "<code> Ltd", on tax ST and terms
  // N30, with the other fields typed as given. The record as stored.
  static TagCustVend Typed(const char* code, bool customer, std::vector<mastertyped::Typed> fields = {}) {
    // The name, tax and terms come after the fields the test gave, so a test lists just what
    // differs from an ordinary party.
    fields.push_back({kCVFieldName, std::string(code) + " Ltd"});
    fields.push_back({customer ? kCFieldTax : kVFieldTax, "ST"});
    fields.push_back({customer ? kCFieldTerms : kVFieldTerms, "N30"});
    return mastertyped::Party(customer, code, fields);
  }
  // A balance with no open item and history come from invoices and
  // payments, which this program has not linked: the party on file
  // rewritten as they leave it.
  static void Rewritten(bool customer, const TagCustVend& r) {
    FileHandle h;
    ASSERT_EQ(h.Open(customer ? kCustomerFile : kVendorFile), 0);
    // The key is taken from the new record, so r must carry the code of a party already on file;
    // otherwise the read fails and nothing is written.
    std::string key(r.code, sizeof r.code);
    TagCustVend now{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key.data(), &now, sizeof now), 0);
    now = r;
    // The update is given no key: it rewrites the record the get-equal read above has just
    // positioned this handle on. Without that read there would be no current record to update.
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &now, sizeof now), 0);
    planted_ = true;
  }
  // Looks through the whole file and compares the ten padded code bytes. When the code is not
  // found it returns false and leaves *out as it was, which lets tests use it to show that a
  // record is absent.
  bool Get(bool customer, const char* code, TagCustVend* out) {
    for (const TagCustVend& r : All<TagCustVend>(customer ? kCustomerFile : kVendorFile))
      if (std::string(r.code, 10) == Pad(code)) {
        *out = r;
        return true;
      }
    return false;
  }
  // For parties that must be there: a missing one fails the test without stopping it, and the
  // caller goes on with a zeroed record.
  TagCustVend Stored(bool customer, const char* code) {
    TagCustVend r{};
    EXPECT_TRUE(Get(customer, code, &r)) << code;
    return r;
  }
  // Open items and no balance: an invoice of 100 and a credit note of 100
  // entered as the party's beginning balance (F7 on its screen).
  void OpenItem(bool customer, const char* code) {
    const int file = customer ? kOIFileReceivables : kOIFilePayables;
    // Counted before and after, since the invoice and the credit note are two separate items: 100
    // less 100 gives balance 0, but two more rows are on file. This is what lets a test tell the
    // open item checks from the balance check.
    const size_t before = All<TagOpenInvoice>(file).size();
    Balance(customer, code,
            "\"INV1\" Enter Enter Enter Enter Enter \"100\" Enter Enter "
            "\"CN1\" Enter \"C\" Enter Enter Enter Enter \"100\" Enter Enter");
    ASSERT_EQ(All<TagOpenInvoice>(file).size(), before + 2) << keys_->All();
    ASSERT_DOUBLE_EQ(Stored(customer, code).balance, 0);
  }
  // The lines typed on the party's beginning balance (F7), posted with F10.
  void Balance(bool customer, const char* code, const std::string& lines) {
    Run(customer, std::string("\"") + code + "\" Enter F7 " + lines + " F10 Esc");
    // Keys left over mean the screen closed or stopped taking input before the script was through,
    // so the balance may not have been posted as meant.
    EXPECT_EQ(keys_->KeysLeft(), 0u) << keys_->All();
  }
  // A 1099 total typed in the vendor's window (Shift+F7); a zero total the
  // window never keeps, as an older file may hold it.
  void Payment(const char* code, int32_t year, double amount) {
    // A total other than zero is typed as std::to_string writes it, so 100 goes in as
    // "100.000000". The recorder is declared before the screen and so outlives it. A zero total is
    // inserted straight into the file instead.
    if (amount != 0) {
      ScreenRecorder typed(std::string("\"") + code + "\" Enter Shift+F7 \"" + std::to_string(year) + "\" Enter \"" +
                           std::to_string(amount) + "\" F10 Esc");
      CustVendScreen screen(false);
      screen.Run(nullptr);
      EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
      return;
    }
    TagVendPmt p{};
    CustVendCodeForm(p.vendorCode, code);
    p.year = year;
    p.amount = amount;
    Insert(kVendPaymentFile, p);
  }
  // An address (typed) and a history row of each kind (as invoices, which
  // this program has not linked, write them) for the customer.
  void Related(const char* code) {
    // The same invoice number INV1 is used whichever customer is given. With rows for two
    // customers on file, a delete that went by anything but the customer code would take the other
    // one's rows too.
    mastertyped::ShipTo(true, code, "Depot", true);
    TagHistDetail d{};
    CustVendCodeForm(d.item.code, code);
    PkTextPadCopy(d.item.invoiceNumber, "INV1", 10);
    Insert(kCustHistoryFile, d);
    TagHistSummary s{};
    CustVendCodeForm(s.code, code);
    PkTextPadCopy(s.invoiceNumber, "INV1", 10);
    Insert(kCustHistorySummaryFile, s);
  }

  // Each run has its own recorder and screen, the recorder first so that the keys are in place
  // when the screen starts. The null argument means no calling list. Both stay after the run, and
  // what Saw reports belongs to the latest run alone.
  int32_t Run(bool customer, const std::string& script) {
    keys_ = std::make_unique<HookRecorder>(script);
    screen_ = std::make_unique<CustVendScreen>(customer);
    return screen_->Run(nullptr);
  }
  // Runs the screen as a list would call it, with the open file, the caller's record and the key
  // that was pressed: F8 for a new record, F9 for changing the one passed. The tests read the
  // result as kPkKeyF10 after a save and 0 when nothing was saved.
  int32_t RunWithCaller(bool customer, const std::string& script, int32_t key, TagCustVend* record) {
    keys_ = std::make_unique<HookRecorder>(script);
    const int file = customer ? kCustomerFile : kVendorFile;
    EXPECT_EQ(h_.Open(file), 0);
    TagLookUp* block = caller_.Set(file, kCustVendRecordSize, h_.get(), record, key);
    screen_ = std::make_unique<CustVendScreen>(customer);
    const int32_t r = screen_->Run(block);
    h_.Close();
    return r;
  }
  bool Saw(int message) const { return keys_ && keys_->SawMessage(message); }

  FileHandle h_;
  int32_t items_ = 0;
  std::unique_ptr<HookRecorder> keys_;
  std::unique_ptr<CustVendScreen> screen_;
  CallerBlock caller_;
};

// ---------------------------------------------------------------- record

TEST_F(CustVendTest, NewRecordsWithoutDefaultsTakeTheFlagsAndTheInterfaceAccounts) {
  // The screen is left with Esc at once, so whatever is in the caller's record afterwards comes
  // from the presets and not from typing.
  TagCustVend c{};
  EXPECT_EQ(RunWithCaller(kCust, "Esc", kPkKeyF8, &c), 0) << keys_->All();
  const char* bytes = reinterpret_cast<const char*>(&c);
  // Four one-byte flags side by side, read by their place in the record: price level N at 117,
  // then O for the open item method, and the 1099 flag N at 120. Moving a member in the record
  // breaks this check.
  EXPECT_EQ(std::string(bytes + 117, 4), "NOYN");
  EXPECT_EQ(std::string(c.controlAccount), Pad("1200"));
  // A customer takes no second account, while the vendor below takes the interface's 1010.
  EXPECT_EQ(c.secondAccount[0], 0);
  TagCustVend v{};
  EXPECT_EQ(RunWithCaller(kVend, "Esc", kPkKeyF8, &v), 0) << keys_->All();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&v) + 117, 4), "NOYN");
  EXPECT_EQ(std::string(v.controlAccount), Pad("2000"));
  EXPECT_EQ(std::string(v.secondAccount), Pad("1010"));
}

TEST_F(CustVendTest, DefaultsGiveTheAreaCodeAloneInEachPhone) {
  TagCustVend d{};
  CustVendPreset(&d, nullptr, nullptr, true);
  // "(512) 555-1234" has 14 characters and fits the 16 bytes with its terminator. The preset is
  // expected to cut it after the closing bracket, leaving "(512)".
  for (char* phone : {d.address.phone, d.address.phone2, d.address.fax}) std::snprintf(phone, 16, "(512) 555-1234");
  std::snprintf(d.address.city, sizeof d.address.city, "Austin");
  d.activeFlag = 'A';
  d.balanceMethod = kBalanceCash;
  TagCustVend r{};
  // Filled with 0x55, the letter U, so a member the preset failed to clear would show. On a zeroed
  // record the check of code[0] below would pass even if nothing had been cleared.
  std::memset(&r, 0x55, sizeof r);
  EXPECT_EQ(CustVendPreset(&r, &d, nullptr, true), 0);
  for (const char* phone : {r.address.phone, r.address.phone2, r.address.fax}) EXPECT_STREQ(phone, "(512)");
  EXPECT_STREQ(r.address.city, "Austin");
  EXPECT_EQ(r.balanceMethod, kBalanceCash);
  EXPECT_EQ(r.activeFlag, 'A');
  EXPECT_EQ(r.code[0], 0) << "the rest starts cleared";
}

// Saving a record as shown keeps every byte no field of its kind shows; a
// method byte of 0 is written back as 'O' and a price level 'Z' as 'N'.
TEST_F(CustVendTest, ARoundTripKeepsTheBytesNotOnTheScreen) {
  TagCustVend v = Party("V1", kVend);
  // Each member the vendor screen does not show gets a value of its own, so a save that rebuilt
  // the record from the fields would be seen to lose it.
  DepartmentCodeForm(v.departmentCode, "DPX");
  SalesPersonCodeForm(v.salesPersonCode, "SPX");
  std::snprintf(v.billingGroupCode, sizeof v.billingGroupCode, "BGX");
  v.priceLevel = 'C';
  v.customerRate = 2.5f;
  std::snprintf(v.address.customerText, sizeof v.address.customerText, "TEXT");
  v.customerAmount = 77.7;
  AcctNumberPut(v.secondAccount, "1010");
  Add(v, kVend);
  TagCustVend rec = v;
  // F10 is the one key of the script: the record is saved exactly as shown, and any byte that
  // differs was changed by the save itself.
  EXPECT_EQ(RunWithCaller(kVend, "F10", kPkKeyF9, &rec), kPkKeyF10) << keys_->All();
  const TagCustVend sv = Stored(kVend, "V1");
  // Offsets of the members set above, with their widths: six bytes for a code, one for the price
  // level at 117, four for the float at 122, eight for the two at 691 and 787. Comparing raw bytes
  // also covers what lies behind the end of a text.
  for (int offset : {40, 46, 64, 117, 122, 691, 787}) {
    const size_t width = offset == 117 ? 1 : offset == 122 ? 4 : offset == 691 || offset == 787 ? 8 : 6;
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&sv) + offset, reinterpret_cast<const char*>(&v) + offset,
                          width),
              0)
        << "vendor offset " << offset;
  }

  TagCustVend c = Party("C1", kCust);
  std::snprintf(c.territoryCode, sizeof c.territoryCode, "T1");
  std::snprintf(c.vendorTypeCode, sizeof c.vendorTypeCode, "T2");
  c.vendor1099 = 'Y';
  // 9999 is not on the chart set up for these tests. The save still goes through and keeps it,
  // because a customer's second account is neither shown nor checked.
  AcctNumberPut(c.secondAccount, "9999");
  std::snprintf(c.checkName, sizeof c.checkName, "CHECK NAME");
  // These two are meant to change. Both are shown on the customer screen, and the save writes back
  // the value shown: O for the empty method and N for the price level Z.
  c.balanceMethod = 0;
  c.priceLevel = 'Z';
  Add(c, kCust);
  rec = c;
  EXPECT_EQ(RunWithCaller(kCust, "F10", kPkKeyF9, &rec), kPkKeyF10) << keys_->All();
  const TagCustVend sc = Stored(kCust, "C1");
  for (int offset : {52, 58, 120, 735, 746}) {
    // One byte for the 1099 flag at 120, 11 for the account at 735 (ten characters and a
    // terminator), 41 for the check name that follows at 746, and six for the two codes.
    const size_t width = offset == 120 ? 1 : offset == 735 ? 11 : offset == 746 ? 41 : 6;
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&sc) + offset, reinterpret_cast<const char*>(&c) + offset,
                          width),
              0)
        << "customer offset " << offset;
  }
  EXPECT_EQ(sc.balanceMethod, kBalanceOpenItem);
  EXPECT_EQ(sc.priceLevel, 'N');
}

// ---------------------------------------------------------------- screen

// F8 in the list of a code field opens the screen of its codes, so a code
// missing from the list can be added without leaving the record.
TEST_F(CustVendTest, TheCodeListsOfTheFieldsAddThroughTheirOwnScreens) {
  // The field numbers are those of the input order: customers' own fields lie between 17 and 32,
  // vendors' between 33 and 46. The title is that of the screen F8 must open.
  const struct {
    bool customer;
    int field;
    const char* title;
  } cases[] = {
      {kCust, 22, "Payment Terms"}, {kCust, 20, "Tax Codes"},         {kCust, 26, "Sales Persons"},
      {kCust, 18, "Chart of Accounts"}, {kVend, 38, "Payment Terms"}, {kVend, 36, "Tax Codes"},
      {kVend, 33, "Chart of Accounts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // A new record is begun and its name typed, which leaves the cursor on field 2, where Moves
    // starts counting. F5 opens the field's list and F8 is pressed inside it.
    Run(c.customer, "\"X1\" Enter \"Acme\" " + Moves(c.customer, 2, c.field) + " F5 F8");
    EXPECT_TRUE(keys_->Saw(c.title)) << keys_->All();
  }
}

// F8 on a terms code not on file opens a new terms record in net days: its
// due day is taken and saved as typed.
TEST_F(CustVendTest, NewTermsFromF8StartInNetDays) {
  // The first F10 belongs to the terms screen. The customer is then left with Esc and Enter
  // without being saved, so the terms record is the one thing this run is meant to put on file.
  Run(kCust, "\"C1\" Enter \"Acme\" " + Moves(kCust, 2, 22) + " \"N45\" F8 Ctrl+End \"45\" F10 Esc Enter");
  EXPECT_FALSE(keys_->SawMessage(kMsgTermsDayMissing)) << keys_->All();
  bool found = false;
  for (const TermsRec& t : All<TermsRec>(kTermsFile)) {
    // Codes are stored padded with blanks, so the start is compared. The N30 terms of the set-up
    // are in the same file and have to be passed over.
    if (std::string(t.code).rfind("N45", 0) != 0) continue;
    found = true;
    EXPECT_EQ(t.kind, kTermsNetDays);
    EXPECT_EQ(t.nextMonth, 'N');
    EXPECT_EQ(t.netDays, 45);
  }
  EXPECT_TRUE(found) << keys_->All();
}

TEST_F(CustVendTest, AnOpenItemCustomerNeedsTaxAndTermsACashOneDoesNot) {
  // Neither code is typed, and the tax code is the one reported: it is checked before the terms.
  // That is why the second run supplies ST to get as far as the terms message. After a refused
  // save the record is still on the screen, so Esc needs an Enter to confirm leaving.
  Run(kCust, "\"C1\" Enter \"Acme\" F10 Esc Enter");
  EXPECT_TRUE(Saw(kMsgCVTaxMissing)) << keys_->All();
  Run(kCust, "\"C1\" Enter \"Acme\" " + Moves(kCust, 2, 20) + " \"ST\" F10 Esc Enter");
  EXPECT_TRUE(Saw(kMsgCVTermsMissing)) << keys_->All();
  TagCustVend r{};
  EXPECT_FALSE(Get(kCust, "C1", &r));
  // Method C saves with neither tax nor terms. Both refused runs used the same code, so the Get
  // before this one shows that they left nothing on file.
  Run(kCust, "\"C1\" Enter \"Acme\" " + Moves(kCust, 2, 16) + " \"C\" F10 Esc");
  ASSERT_TRUE(Get(kCust, "C1", &r)) << keys_->All();
  EXPECT_EQ(r.balanceMethod, kBalanceCash);
  EXPECT_STREQ(r.address.name, "Acme");
  EXPECT_EQ(r.activeFlag, kCustVendActive);
  EXPECT_EQ(std::string(r.controlAccount, 4), "1200");
}

TEST_F(CustVendTest, TypedAccountsAreKeptAsAccountsAreKeyed) {
  // Method C spares the tax and terms. Two Enters lead from the method at 16 to the ledger account
  // at 18, and the one after "6000" to the receivables account at 19.
  Run(kCust, "\"C1\" Enter \"Acme\" " + Moves(kCust, 2, 16) + " \"C\" " + Moves(kCust, 16, 18) +
                 " \"6000\" Enter \"1300\" F10 Esc");
  TagCustVend r{};
  ASSERT_TRUE(Get(kCust, "C1", &r)) << keys_->All();
  // Ten characters padded with blanks, then a zero byte. The length 11 has to be given, or the
  // string would end before that zero and the comparison would miss it.
  EXPECT_EQ(MemberBytes(r.defaultAccount), std::string("6000      \0", 11));
  EXPECT_EQ(MemberBytes(r.controlAccount), std::string("1300      \0", 11));
  // Found by the account-in-use check as the ledger looks it up, typed or stored.
  EXPECT_TRUE(CustVendAcctUsed("1300", 0, kCustomerFile));
  EXPECT_TRUE(CustVendAcctUsed(r.controlAccount, 0, kCustomerFile));
  // "130" is the beginning of 1300 but another account. The check has to compare whole padded
  // numbers, or an account would count as used because a longer one starts with it.
  EXPECT_FALSE(CustVendAcctUsed("130", 0, kCustomerFile));
}

// A vendor's two short codes are codes: kept blank-padded as every code is,
// so the payments ranked by them and the lists that look them up agree.
TEST_F(CustVendTest, TypedShortCodesOfAVendorAreKeptAsCodes) {
  const TagCustVend v = mastertyped::Vendor("V1", {{kCVFieldName, "Acme Stores"},
                                                   {kCVFieldMethod, "C"},
                                                   {kVFieldControlAcct, "2000"},
                                                   {kVFieldShortCode1, "TER"},
                                                   {kVFieldShortCode2, "TY"}});
  // Five characters padded with blanks and a terminator, six bytes in all: "TER" gets two blanks
  // and "TY" three.
  EXPECT_EQ(MemberBytes(v.territoryCode), std::string("TER  \0", 6));
  EXPECT_EQ(MemberBytes(v.vendorTypeCode), std::string("TY   \0", 6));
}

TEST_F(CustVendTest, TheLedgerAccountCannotBeTheReceivablesAccount) {
  // 1200 is typed just once. The receivables account already holds it from the interface presets,
  // so the clash is between a typed and a preset value.
  Run(kCust, "\"C1\" Enter \"Acme\" " + Moves(kCust, 2, 18) + " \"1200\" F10 Esc Enter");
  EXPECT_TRUE(Saw(kMsgCVSameAccounts)) << keys_->All();
  TagCustVend r{};
  EXPECT_FALSE(Get(kCust, "C1", &r));
}

TEST_F(CustVendTest, TheControlAccountOfACustomerWithOpenItemsStays) {
  Typed("C1", kCust);
  OpenItem(kCust, "C1");
  keys_ = std::make_unique<HookRecorder>("\"C1\" Enter " + Moves(kCust, 2, 19) + " \"1300\" Enter Enter Esc Enter");
  screen_ = std::make_unique<CustVendScreen>(kCust);
  std::string shown;
  // The hook runs while the screen waits for the key of this number. "C1" and Enter are 3 keys,
  // the 17 Enters from field 2 to 19 make 20, "1300" makes 24, and the two Enters that raise and
  // close the refusal make 26. The 27th is the Esc, so the field is read just before leaving. Any
  // change to the script or the field order moves this count.
  keys_->hookAt = 27;  // the refusal closed, back on the field
  keys_->hook = [&] { shown = PkFieldText(screen_->Fields(), kCFieldControlAcct); };
  screen_->Run(nullptr);
  EXPECT_TRUE(Saw(kMsgCVControlOpenItems)) << keys_->All();
  EXPECT_EQ(shown, "1200");
  EXPECT_EQ(std::string(Stored(kCust, "C1").controlAccount, 4), "1200");
}

TEST_F(CustVendTest, MarkingInactiveWithABalanceWritesNothing) {
  Typed("C1", kCust);
  Balance(kCust, "C1", "\"INV1\" Enter Enter Enter Enter Enter \"5\" Enter Enter");
  const TagCustVend c = Stored(kCust, "C1");
  ASSERT_DOUBLE_EQ(c.balance, 5);
  // Enter on the code leads to the name and a second Enter to the inactive box, where Y is typed.
  Run(kCust, "\"C1\" Enter Enter \"Y\" F10 Esc Enter");
  EXPECT_TRUE(Saw(kMsgCVHasBalance)) << keys_->All();
  const TagCustVend now = Stored(kCust, "C1");
  // The whole record is compared, so even a partial write, such as the flag alone, would be
  // noticed.
  EXPECT_EQ(std::memcmp(&c, &now, sizeof c), 0);
}

// The window as first shown: its title whole, the inactive box on a row of
// its own beside its label, not inside the contact field.
TEST_F(CustVendTest, TheTitleAndTheInactiveBoxShowWhole) {
  for (bool customer : {kCust, kVend}) {
    SCOPED_TRACE(customer ? "customers" : "vendors");
    Typed("C1", customer);
    Run(customer, "\"C1\" Enter");
    // The second screen recorded is used below, so at least two must exist before it is indexed.
    ASSERT_GE(keys_->Waits(), 2u);
    const std::string screen = keys_->Seen()[1];
    // \xCD is the double line of the window frame. Finding it one blank away on both sides shows
    // that the title was not cut off at either end.
    EXPECT_NE(screen.find(customer ? "\xCD Customers \xCD" : "\xCD Vendors \xCD"), std::string::npos) << screen;
    std::string inactive, contact;
    // Takes the screen apart row by row. The last row may lack a newline; its end is then the end
    // of the text, and the next start lies beyond it and ends the loop.
    for (size_t at = 0, end; at < screen.size(); at = end + 1) {
      end = screen.find('\n', at);
      if (end == std::string::npos) end = screen.size();
      const std::string row = screen.substr(at, end - at);
      if (row.find("Inactive:") != std::string::npos) inactive = row;
      if (row.find("Contact:") != std::string::npos) contact = row;
    }
    EXPECT_EQ(contact.find("Inactive:"), std::string::npos) << screen;
    const size_t label = inactive.find("Inactive:");
    ASSERT_NE(label, std::string::npos) << screen;
    // The search starts at the label, so a "No" further left on the same row does not count as the
    // box's value.
    EXPECT_NE(inactive.find("No", label), std::string::npos) << "the box shows its value\n" << screen;
  }
}

// PgDn: the user-defined fields in a window of their own; F10 there keeps
// what was typed for the record's save, Esc drops it.
TEST_F(CustVendTest, TheUserDefinedFieldsAreReachedInAWindowOfTheirOwn) {
  Typed("C1", kCust);
  Typed("C2", kCust);
  {
    // The label has to exist before the customer screen opens its window. The braces end this
    // recorder before Run sets up its own.
    ScreenRecorder typed("\"Region\" F10");
    EXPECT_EQ(EditUDFSettings(), 1);
    CKyUDFSMngr::ResetForTests();
    CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  }
  // For C1 the first F10 closes the window and keeps "Blue", and the second saves the customer.
  // For C2 Esc drops "Red", and F10 then saves the customer without it.
  Run(kCust, "\"C1\" Enter PgDn \"Blue\" F10 F10 \"C2\" Enter PgDn \"Red\" Esc F10 Esc Enter");
  EXPECT_TRUE(keys_->Saw(" User-Defined Fields ")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("Region")) << "the labels of the settings";
  std::vector<std::string> texts;
  // Each row becomes a short text such as "C1=Blue". strnlen stops at four characters, enough for
  // both typed values, so a row wrongly kept for C2 would read "C2=Red" and fail the comparison.
  for (const TagUDFCustVendRecord& r : All<TagUDFCustVendRecord>(kUDFCustomerFile))
    texts.push_back(std::string(r.code, 2) + "=" + std::string(r.values.texts[0], strnlen(r.values.texts[0], 4)));
  EXPECT_EQ(texts, std::vector<std::string>{"C1=Blue"}) << keys_->All();
}

TEST_F(CustVendTest, HistoryAsksBeforeADeleteContinueDeletesCancelKeeps) {
  Typed("C1", kCust);
  {
    // Three invoices in the second slot, typed on the history (Shift+F3).
    fieldtypist::Typist typed("\"C1\" Enter Shift+F3", {{kCVHistSlotFields + kCVHistInvoices, "\"3\" Enter"}}, "F10 Esc");
    CustVendScreen screen(kCust);
    screen.Run(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    ASSERT_EQ(Stored(kCust, "C1").historyInvoiceCounts[1], 3) << typed.All();
  }
  // The first Esc answers the history question with Cancel; the second Esc and the Enter leave the
  // screen.
  Run(kCust, "\"C1\" Enter F6 Esc Esc Enter");
  EXPECT_TRUE(Saw(kMsgCVHistoryQuestion)) << keys_->All();
  TagCustVend r{};
  EXPECT_TRUE(Get(kCust, "C1", &r)) << "Cancel keeps it";
  // One Enter continues past the history question and the next confirms the delete, so both
  // questions come one after the other.
  Run(kCust, "\"C1\" Enter F6 Enter Enter Esc");
  EXPECT_TRUE(Saw(kMsgCVDeleteQuestion)) << keys_->All();
  EXPECT_FALSE(Get(kCust, "C1", &r));
}

TEST_F(CustVendTest, LeavingOpenItemWithOpenItemsAsksBackToOpenDoesNot) {
  Typed("C1", kCust);
  OpenItem(kCust, "C1");
  // F10 brings up the question and the first Esc refuses it. The record on file must still have
  // the open item method.
  Run(kCust, "\"C1\" Enter " + Moves(kCust, 2, 16) + " \"B\" F10 Esc Esc Enter");
  EXPECT_TRUE(Saw(kMsgCVMethodOpenItems)) << keys_->All();
  EXPECT_EQ(Stored(kCust, "C1").balanceMethod, kBalanceOpenItem) << "Cancel writes nothing";
  // C2 starts on balance forward and gets the same open items as C1, so the direction of the
  // change is the one thing that differs between the two runs.
  ASSERT_EQ(Typed("C2", kCust, {{kCVFieldMethod, "B"}}).balanceMethod, kBalanceForward);
  OpenItem(kCust, "C2");
  Run(kCust, "\"C2\" Enter " + Moves(kCust, 2, 16) + " \"O\" F10 Esc");
  EXPECT_FALSE(Saw(kMsgCVMethodOpenItems)) << keys_->All();
  EXPECT_EQ(Stored(kCust, "C2").balanceMethod, kBalanceOpenItem);
}

TEST_F(CustVendTest, AnUnknownLaunchCodeIsReportedAndOpensNoScreen) {
  keys_ = std::make_unique<HookRecorder>("Enter");
  // Emptied first, so that a report left by an earlier step cannot pass for the one expected here.
  corefiles::Reports().clear();
  EXPECT_EQ(EditCustVendByParams("cdno='NOPE'", 1), 0);
  bool reported = false;
  for (const auto& r : corefiles::Reports())
    reported |= r.status == nx::kKeyNotFound && r.operation == nx::kOpGetEqual &&
                r.path.find("ZORCUST") != std::string::npos;
  EXPECT_TRUE(reported);
  // "Balance method:" is a label of the customer form; its absence shows that the form was not
  // opened.
  EXPECT_FALSE(keys_->Saw("Balance method:")) << keys_->All();
}

TEST_F(CustVendTest, RightsRemoveThePurgeKeyAndProtectTheInactiveFlag) {
  users::SecurityOn();
  // The clerk has the ordinary customer rights and nothing more, so what is missing below comes
  // from the purge needing more than add, change and delete.
  AddUser("CLERK", "pw", {kRightAddCustomer, kRightChangeCustomer, kRightDeleteCustomer});
  SignedOnAs(0, "CLERK");
  Run(kCust, "Esc");
  EXPECT_TRUE(screen_->FieldProtected(kCVFieldInactive)) << keys_->All();
  int at = PkKeyLookup(&screen_->form.keys, kPkKeyAltU);
  // The key may be absent from the table or present without a routine; either way Alt+U does
  // nothing. Testing for a negative index first keeps the array from being read at -1.
  EXPECT_TRUE(at < 0 || screen_->form.keys.entries[at].routine == nullptr);
  SignedOnAs(kAccessSupervisor, nullptr);
  Run(kCust, "Esc");
  EXPECT_FALSE(screen_->FieldProtected(kCVFieldInactive));
  at = PkKeyLookup(&screen_->form.keys, kPkKeyAltU);
  ASSERT_GE(at, 0);
  EXPECT_NE(screen_->form.keys.entries[at].routine, nullptr);
}

// A refused add or change right writes nothing and is no save for a caller.
TEST_F(CustVendTest, WithoutTheAddOrChangeRightNothingIsWritten) {
  // Typed while the supervisor is still signed on, since the clerk set up below could not add it.
  const TagCustVend c = Typed("C1", kCust);
  users::SecurityOn();
  AddUser("CLERK", "pw", {kRightDeleteCustomer});
  SignedOnAs(0, "CLERK");
  TagCustVend rec = c;
  // The result is 0 although F10 was pressed. A caller that got kPkKeyF10 would take its record as
  // saved.
  EXPECT_EQ(RunWithCaller(kCust, "Enter \"Changed\" F10 Enter Esc Enter", kPkKeyF9, &rec), 0) << keys_->All();
  EXPECT_TRUE(Saw(1865)) << "the change right's refusal";
  const TagCustVend now = Stored(kCust, "C1");
  EXPECT_EQ(std::memcmp(&c, &now, sizeof c), 0);
  TagCustVend fresh{};
  EXPECT_EQ(RunWithCaller(kCust, "\"C2\" Enter \"New\" F10 Enter Esc Enter", kPkKeyF8, &fresh), 0) << keys_->All();
  EXPECT_TRUE(Saw(1867)) << "the add right's refusal";
  TagCustVend r{};
  EXPECT_FALSE(Get(kCust, "C2", &r));
  // C1 was typed before security was switched on and has left no entry, so an entry here would
  // come from one of the clerk's refused saves.
  EXPECT_TRUE(All<AuditEntry>(kAuditFile).empty());
}

TEST_F(CustVendTest, ARecordAPeerChangedAfterItWasReadGives80AndShowsAsOnFile) {
  Typed("C1", kCust);
  keys_ = std::make_unique<HookRecorder>("\"C1\" Enter \"Mine\" F10 Esc Esc Enter");
  const std::string path = FilePath(kCustomerFile);
  // "C1", Enter and "Mine" are seven keys, so the eighth wait is the one for F10. By then the
  // screen has read the record, and the peer's write falls between that read and the save.
  keys_->hookAt = 8;  // the name typed, before F10
  keys_->hook = [path] {
    Peer peer([path](Peer&) {
      FileHandle h;
      PEER_CHECK(h.OpenPath(path.c_str()) == 0);
      TagCustVend r{};
      std::string key = Pad("C1");
      PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), key.data(), &r, sizeof r) == 0);
      std::snprintf(r.address.name, sizeof r.address.name, "Changed by peer");
      PEER_CHECK(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r) == 0);
      h.Close();
      return 0;
    });
    // Waits for the peer to finish, so its change is on file before the screen gets F10. Without
    // the wait the two writes could fall in either order.
    EXPECT_EQ(peer.Join(), 0);
  };
  screen_ = std::make_unique<CustVendScreen>(kCust);
  screen_->Run(nullptr);
  bool reported = false;
  // Status 80 is the conflict: the record changed after this screen read it. The peer's name must
  // survive on file, and the screen must show it in place of "Mine".
  for (const auto& r : corefiles::Reports()) reported |= r.status == 80;
  EXPECT_TRUE(reported) << keys_->All();
  EXPECT_STREQ(Stored(kCust, "C1").address.name, "Changed by peer");
  EXPECT_TRUE(keys_->Saw("Changed by peer")) << keys_->All();
}

// ---------------------------------------------------------------- vendors

TEST_F(CustVendTest, A1099VendorWithAmountsStaysActiveAndItsDeleteTakesThem) {
  Typed("V1", kVend, {{kVField1099, "Y"}});
  Typed("V2", kVend);
  // V1 has one total of 100 and one of zero, V2 a total of its own. The 100 keeps V1 from being
  // made inactive, and the delete must take both of V1's rows and leave V2's.
  Payment("V1", 2025, 100);
  Payment("V1", 2026, 0);
  Payment("V2", 2026, 50);
  Run(kVend, "\"V1\" Enter Enter \"Y\" F10 Esc Enter");
  EXPECT_TRUE(Saw(kMsgCV1099Amounts)) << keys_->All();
  EXPECT_EQ(Stored(kVend, "V1").activeFlag, kCustVendActive);
  Run(kVend, "\"V1\" Enter F6 Enter Enter Esc");
  EXPECT_TRUE(Saw(kMsgCV1099DeleteQuestion)) << keys_->All();
  TagCustVend r{};
  EXPECT_FALSE(Get(kVend, "V1", &r));
  const auto rows = All<TagVendPmt>(kVendPaymentFile);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::string(rows[0].vendorCode, 10), Pad("V2"));
}

// Runs the 1099 window by itself on vendor V1, without the vendor screen around it, so that its
// return value and its effect on the caller's record can be checked directly.
class Vend1099Test : public CustVendTest {
 protected:
  void SetUp() override {
    CustVendTest::SetUp();
    if (HasFatalFailure()) return;
    // Today's date comes as one number with the year in front, so dividing by 10000 drops month
    // and day: 20260314 gives 2026.
    year_ = PkToday() / 10000;
    Typed("V1", kVend);
  }
  int32_t Edit(const std::string& script) {
    keys_ = std::make_unique<HookRecorder>(script);
    // Read again for each call, so a second Edit in the same test starts from what the first left
    // on file. After the call it shows what the window did to the caller's copy.
    vendor_ = Stored(kVend, "V1");
    FileHandle h;
    EXPECT_EQ(h.Open(kVendorFile), 0);
    std::string key = Pad("V1");
    TagCustVend on{};
    // Positions the handle given to the window on V1's record. The bytes read into `on` are not
    // used; the window gets vendor_.
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key.data(), &on, sizeof on), 0);
    const int32_t r = EditVendor1099(h.get(), &vendor_);
    h.Close();
    return r;
  }
  int32_t year_ = 0;
  TagCustVend vendor_{};
};

TEST_F(Vend1099Test, ATotalForANewYearIsInsertedAndMarksTheVendor) {
  // Enter accepts the year the window proposes, which the check of rows[0].year shows to be the
  // current one. The amount is typed next.
  EXPECT_EQ(Edit("Enter \"600\" F10"), kPkKeyF10) << keys_->All();
  const auto rows = All<TagVendPmt>(kVendPaymentFile);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::string(rows[0].vendorCode, 10), Pad("V1"));
  EXPECT_EQ(rows[0].year, year_);
  EXPECT_DOUBLE_EQ(rows[0].amount, 600);
  EXPECT_EQ(Stored(kVend, "V1").vendor1099, 'Y');
  EXPECT_EQ(vendor_.vendor1099, 'Y') << "the caller's record too";
}

TEST_F(Vend1099Test, ZeroWritesNothingForANewYearAndDeletesAnExistingOne) {
  EXPECT_EQ(Edit("Enter \"0\" F10"), kPkKeyF10) << keys_->All();
  EXPECT_TRUE(All<TagVendPmt>(kVendPaymentFile).empty());
  EXPECT_EQ(Stored(kVend, "V1").vendor1099, 'N');
  // Now the year has a total, so the same keys as before meet an existing row: zero removes it
  // instead of being ignored.
  Payment("V1", year_, 250);
  EXPECT_EQ(Edit("Enter \"0\" F10"), kPkKeyF10) << keys_->All();
  EXPECT_TRUE(All<TagVendPmt>(kVendPaymentFile).empty());
}

TEST_F(Vend1099Test, EscGives27AndAFailedInsertKeepsTheFormAndTheVendorUnmarked) {
  EXPECT_EQ(Edit("Esc Enter"), 27) << keys_->All();
  ASSERT_EQ(NxFaultSet("ZORVPMT.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  // The failed insert does not end the window. F10 leaves it open, and the 27 comes from the Esc
  // that follows, just as when nothing was typed. Neither the vendor on file nor the caller's copy
  // may be marked for a total that was not stored.
  EXPECT_EQ(Edit("Enter \"600\" F10 Esc Enter"), 27) << keys_->All();
  NxFaultClear();
  EXPECT_TRUE(All<TagVendPmt>(kVendPaymentFile).empty());
  EXPECT_EQ(Stored(kVend, "V1").vendor1099, 'N');
  EXPECT_EQ(vendor_.vendor1099, 'N');
}

// The vendor on file is marked; the form starts over, so nothing stale of
// it stays on the screen.
TEST_F(Vend1099Test, AfterTheTotalIsSavedTheVendorIsMarkedAndTheFormStartsOver) {
  keys_ = std::make_unique<HookRecorder>("\"V1\" Enter Shift+F7 Enter \"600\" F10 Esc Enter");
  screen_ = std::make_unique<CustVendScreen>(kVend);
  // Starts as "?", so a hook that did not run fails the check instead of passing for an empty
  // field.
  std::string code = "?";
  // "V1", Enter, Shift+F7 and Enter are five keys, "600" makes eight and F10 nine; the tenth wait
  // is the one for Esc.
  keys_->hookAt = 10;  // back on the vendor screen, before Esc
  keys_->hook = [&] { code = PkFieldText(screen_->Fields(), kCVFieldCode); };
  screen_->Run(nullptr);
  EXPECT_EQ(code, "") << keys_->All();
  EXPECT_EQ(Stored(kVend, "V1").vendor1099, 'Y');
  EXPECT_EQ(All<TagVendPmt>(kVendPaymentFile).size(), 1u);
}

// ---------------------------------------------------------------- delete, purge

TEST_F(CustVendTest, ADeleteTakesTheAddressesAndHistoryOrNothing) {
  Typed("C1", kCust);
  Typed("C2", kCust);
  Related("C1");
  Related("C2");
  // The fault hits the history file, one of several files the delete writes. Rows already removed
  // from the others must come back, which is why both customers' addresses, details and summaries
  // are counted at two each afterwards.
  ASSERT_EQ(NxFaultSet("ZORCUHD.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  Run(kCust, "\"C1\" Enter F6 Enter Esc Esc Enter");
  NxFaultClear();
  TagCustVend r{};
  EXPECT_TRUE(Get(kCust, "C1", &r)) << keys_->All();
  EXPECT_EQ(All<AltAddressRec>(kCustAddressFile).size(), 2u);
  EXPECT_EQ(All<TagHistDetail>(kCustHistoryFile).size(), 2u);
  EXPECT_EQ(All<TagHistSummary>(kCustHistorySummaryFile).size(), 2u);

  // The same delete without the fault. Each file must now hold one row, and its code is checked
  // too, since a count of one would also fit if C2's row had gone instead.
  Run(kCust, "\"C1\" Enter F6 Enter Esc");
  EXPECT_FALSE(Get(kCust, "C1", &r)) << keys_->All();
  const auto addresses = All<AltAddressRec>(kCustAddressFile);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(std::string(addresses[0].ownerCode, 10), Pad("C2"));
  const auto details = All<TagHistDetail>(kCustHistoryFile);
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(std::string(details[0].item.code, 10), Pad("C2"));
  const auto summaries = All<TagHistSummary>(kCustHistorySummaryFile);
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(std::string(summaries[0].code, 10), Pad("C2"));
}

TEST_F(CustVendTest, ThePurgeTakesOnlyInactiveRecordsThatMayGo) {
  // The parties below differ in the one point that decides. I1 may go, I2 has a balance without
  // open items, I3 has open items with balance 0, and A1 is active. V9 has just a zero 1099 total,
  // and V8 has one of 40.
  users::SecurityOn();
  SignedOnAs(kAccessSupervisor, nullptr);
  Typed("I1", kCust, {{kCVFieldInactive, "Y"}});
  {
    ScreenRecorder typed("\"I1\" Enter F3 \"note\" F10 F10 Esc");
    CustVendScreen screen(kCust);
    screen.Run(nullptr);
  }
  // Shown to exist before the purge; otherwise its absence afterwards would prove nothing.
  ASSERT_TRUE(std::ifstream(std::string(DataPath()) + "/I1.CST").good()) << "the note typed";
  TagCustVend owing = Typed("I2", kCust, {{kCVFieldInactive, "Y"}});
  owing.balance = 10;
  Rewritten(kCust, owing);
  Typed("I3", kCust, {{kCVFieldInactive, "Y"}});
  OpenItem(kCust, "I3");
  Typed("A1", kCust);
  Typed("V9", kVend, {{kCVFieldInactive, "Y"}});
  Payment("V9", 2025, 0);
  Typed("V8", kVend, {{kCVFieldInactive, "Y"}});
  Payment("V8", 2025, 40);

  // The purge question needs Left before Enter, unlike the single delete, which takes Enter alone.
  // Enter by itself would not purge.
  Run(kCust, "Alt+U Left Enter Esc");
  TagCustVend r{};
  EXPECT_FALSE(Get(kCust, "I1", &r)) << keys_->All();
  EXPECT_TRUE(Get(kCust, "I2", &r));
  EXPECT_TRUE(Get(kCust, "I3", &r));
  EXPECT_TRUE(Get(kCust, "A1", &r));
  EXPECT_FALSE(std::ifstream(std::string(DataPath()) + "/I1.CST").good()) << "the note goes unasked";
  // A record that may not go is passed over without a message, so one held back does not stop the
  // purge of the rest.
  EXPECT_FALSE(Saw(kMsgCVHasBalance));
  Run(kVend, "Alt+U Left Enter Esc");
  EXPECT_FALSE(Get(kVend, "V9", &r)) << keys_->All();
  EXPECT_TRUE(Get(kVend, "V8", &r));
  // V9's zero total neither kept the vendor nor stayed behind; the row left is V8's.
  const auto rows = All<TagVendPmt>(kVendPaymentFile);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::string(rows[0].vendorCode, 10), Pad("V8"));
  int deletes = 0;
  for (const AuditEntry& e : All<AuditEntry>(kAuditFile)) deletes += e.changeType == nx::kOpDelete;
  // The two are I1 and V9. V9's 1099 row and I1's note went with them and add no entries of their
  // own.
  EXPECT_EQ(deletes, 2) << "one entry for each record purged";
}

}  // namespace custvendscreentest
