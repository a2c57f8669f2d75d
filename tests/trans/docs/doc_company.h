// A company made by File > New in 2024 for the tests of the header page,
// and the helpers that type its chart, interface accounts and masters.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bookscheck.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "filenew.h"
#include "corefiles.h"
#include "docs/doc_kinds.h"
#include "gnrlfile.h"
#include "maint/forms/formsetup_screen.h"
#include "mastertyped.h"
#include "maint/salesperson/salesperson_screen.h"
#include "maint/taxcode/taxcode_screen.h"
#include "records/acctnumber.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "records/transinfopref_record.h"
#include "panelkit/util.h"
#include "screens.h"
#include "settings/systemdate.h"
#include "settingstyped.h"
#include "storedforms.h"

// The documents company's chart, typed in one run of the account screen (any
// extra rows after it).
inline std::vector<TagAccount> DocChartTyped(std::vector<mastertyped::DetailAccount> extra = {}) {
  std::vector<mastertyped::DetailAccount> chart = {{"1010", "Cash in bank", "A"},   {"1200", "Receivables", "A"},
                                                   {"1300", "Inventory", "A"},      {"2000", "Payables", "L"},
                                                   {"2300", "Sales tax", "L"},      {"4000", "Sales", "R"},
                                                   {"4100", "Sales returns", "R"},  {"4500", "Freight", "R"}};
  chart.insert(chart.end(), extra.begin(), extra.end());
  chart.push_back({"5000", "Cost of sales", "E"});
  return mastertyped::Accounts(chart);
}

// A new tax code typed on the tax code screen: its code, then each field's
// text where the cursor reaches it (name, freight taxable, the billing
// entries' accounts and percents, the purchasing account and percent). The
// record as stored.
inline TagTax DocTaxTyped(const char* code, std::vector<mastertyped::Typed> fields) {
  char key[sizeof(TagTax::code)] = {};
  TaxCodeForm(key, code);
  TaxCodeScreen screen;
  return mastertyped::TypedOn<TagTax>(screen, TaxCodeFieldTable(), code, std::move(fields), kTaxFile, key);
}

// A new salesperson typed on the salesperson screen: its code and name.
inline SalesPersonRec DocSalesPersonTyped(const char* code, const char* name) {
  char key[sizeof(SalesPersonRec::code)] = {};
  SalesPersonCodeForm(key, code);
  SalesPersonScreen screen;
  return mastertyped::SavedBy<SalesPersonRec>(screen, std::string("\"") + code + "\" Enter \"" + name + "\"",
                                              kSalesPersonFile, key);
}

// The interface accounts of the documents company typed on their screen;
// sales (slot 5) left blank when not complete.
inline void DocInterfaceTyped(bool complete = true) {
  settingstyped::Interface({{kIfaceCash, "1010"},
                            {kIfaceReceivables, "1200"},
                            {kIfacePayables, "2000"},
                            {kIfaceInventory, "1300"},
                            {kIfaceCostOfSales, "5000"},
                            {kIfaceSales, complete ? "4000" : ""},
                            {kIfaceSalesReturns, "4100"},
                            {kIfaceFreight, "4500"}});
}
// The documents company's chart typed, 1010 made a bank account, and the
// interface accounts then typed on their screen, as a user sets them once
// the chart is there (the screen takes a bank account for cash and one
// account for one slot only).
inline void DocChartAndInterface() {
  DocChartTyped();
  mastertyped::BankAccount("1010", 100);
  DocInterfaceTyped();
}

// The last number of the kind typed on the forms set-up screen (under its
// letter there, its numbering kept) so that the page proposes next; a
// lowered number is let go on with Continue. Nothing typed when the page
// already proposes it. Receivings show no counter there: none is typed.
inline void DocNumberNextTyped(int kind, int32_t next) {
  static constexpr std::pair<int, char> kLetters[] = {{kDocPurchaseOrder, 'O'}, {kDocPurchaseReturn, 'R'},
                                                      {kDocQuote, 'Q'},         {kDocInvoice, 'I'},
                                                      {kDocSalesReturn, 'S'}};
  const int entry = DocKindInfoOf(kind)->numberingEntry;
  char letter = 0;
  for (const auto& [k, l] : kLetters)
    if (k == entry) letter = l;
  ASSERT_NE(letter, 0) << "no letter for kind " << kind;
  TransInfoPref info{};
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  const uint32_t last = uint32_t(next - 1);
  if (info.lastNumbers[entry] == last) return;
  const char flag = info.entries[entry].numberingFlag;
  ScreenRecorder keys(std::string("\"") + letter + "\" Enter Enter Enter \"" + flag + "\" Enter \"" +
                      std::to_string(last) + "\" Enter F10" + (last < info.lastNumbers[entry] ? " Enter" : "") +
                      " Esc");
  EXPECT_EQ(EditFormSetup(), 0);
  ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
  EXPECT_EQ(info.lastNumbers[entry], last) << keys.All();
  EXPECT_EQ(info.entries[entry].numberingFlag, flag) << keys.All();
}

class DocCompany : public company::CompanyFolder {
 protected:
  // A company made by File > New on 15 January 2024, the month given made
  // current on the company screen.
  void DocSetUp(int currentMonth = 1) {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240115);
    filenew::Made(dir_, "Documents Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    settingstyped::CurrentPeriod(currentMonth);
    corefiles::Reports().clear();
  }
  // What the item, party and account screens read besides, for a test that
  // types its records on them.
  void MasterScreenFiles() {
    Create({kAssemblyFile, kProductAltFile, kProductHistoryFile, kUDFProductFile, kProductPictureFile, kShipViaFile,
            kUDFCustomerFile, kUDFVendorFile, kUDFServiceFile});
  }
  // The program date moved on the system date screen, as a user moves it
  // (MMDDYYYY); the session's dates are put back when the test ends.
  void DocProgramDate(const char* date) {
    if (!docDateMoved_) docDates_ = {SharedStateGet()->startDate, SharedStateGet()->workingDate, PkProgramDate()};
    docDateMoved_ = true;
    ScreenRecorder keys(std::string("\"") + date + "\" F10");
    EXPECT_EQ(EditSystemDate(0), kPkKeyF10) << keys.All();
  }
  // What the screens wrote is kept in the forms it is looked up by, and
  // every walk leaves the books agreeing.
  void TearDown() override {
    if (!skipBooks_ && !HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    if (docDateMoved_) {
      SharedStateGet()->startDate = docDates_[0];
      SharedStateGet()->workingDate = docDates_[1];
      PkProgramDateSet(docDates_[2]);
    }
    PkProgramDateSet(0);
    storedforms::ExpectStoredForms(dir_);
    CompanyFolder::TearDown();
  }

  bool skipBooks_ = false;  // a record planted or a routine run alone: no walk's books

 private:
  bool docDateMoved_ = false;
  std::array<int32_t, 3> docDates_{};
};
