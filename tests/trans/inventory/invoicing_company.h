// A ledger company made by File > New that writes sales invoices: March
// the current period, terms NET, tax EXEMP and the default message THX;
// customers and products typed on their screens, stock by typed inventory
// transactions, invoices on their window.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/datafiletable.h"
#include "core/filesets.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "docs/doc_session_fixture.h"
#include "glcompany.h"
#include "inventory/backorder_make.h"
#include "inventory/invtran_screen.h"
#include "maint/forms/formsetup_screen.h"
#include "mastertyped.h"
#include "settingstyped.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/openitems/oiheader.h"
#include "records/indexvaluespref_record.h"
#include "records/msgcode_record.h"
#include "records/periodspref_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"

namespace invoicingtest {

inline std::string Trim(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

inline constexpr int32_t kDate = 20240315;

class InvoicingCompany : public gltest::GLCompany {
 protected:
  // The invoicing codes, the fixture's own files (more) on file; the terms
  // carry termsDescription.
  void InvoicingSetUp(std::initializer_list<int> more, const char* termsDescription) {
    GLCompany::SetUp();
    if (HasFatalFailure()) return;
    // File > New made every company file.
    for (int file : more) ASSERT_TRUE(corefiles::DataFileExists(FilePath(file))) << file;
    // The codes typed on their screens by a supervisor; EXEMP books its
    // nothing to an expense account.
    SharedStateGet()->accessLevel = kAccessSupervisor;
    // The screens date what they write on the working date, in March made
    // current on the company screen.
    PkProgramDateSet(kDate);
    settingstyped::CurrentPeriod(3);
    if (HasFatalFailure()) return;
    mastertyped::Terms("NET", termsDescription, 30);
    mastertyped::Tax("EXEMP", "6000", "0");
    mastertyped::Message("THX", "Thank you", 'Y');
  }
  // Every walk leaves the books agreeing.
  void TearDown() override {
    NxFaultClear();
    handles_.Close();
    PkProgramDateSet(0);
    GLCompany::TearDown();
  }

  // A customer typed on its screen and saved with F10 (one on file opens and
  // is typed over): control account 1200, terms NET, the tax code and
  // method, the billing group and credit limit when given. The record as
  // stored.
  static TagCustVend Customer(const char* code, const char* group = "", char method = kBalanceOpenItem,
                              const char* tax = "EXEMP", const char* creditLimit = "") {
    std::vector<mastertyped::Typed> typed = {{kCVFieldMethod, std::string(1, method)},
                                             {kCFieldControlAcct, "1200"},
                                             {kCFieldTax, tax},
                                             {kCFieldTerms, "NET"}};
    if (*group) typed.push_back({kCFieldShortCode, group});
    if (*creditLimit) typed.push_back({kCFieldCreditLimit, creditLimit});
    const TagCustVend stored = mastertyped::Customer(code, typed);
    EXPECT_EQ(stored.balanceMethod, method) << code;
    return stored;
  }

  // A new product typed on the product screen: the price, and 2.00 for
  // each of its costs; the serial flag when asked. It has no stock.
  static TagProduct Item(const char* code, const char* price = "5", bool serial = false) {
    std::vector<mastertyped::Typed> fields = {{kProdFieldDescription, std::string("Item ") + code},
                                              {kProdFieldStandardCost, "2"},
                                              {kProdFieldAverageCost, "2"},
                                              {kProdFieldLastCost, "2"},
                                              {kProdFieldPrice, price}};
    if (serial) fields.push_back({kProdFieldSerial, "Y"});
    return mastertyped::Product(code, fields);
  }
  // The product's stock raised by qty: an increase typed on the inventory
  // transactions screen at 2.00 against 6100.
  static void Stock(const char* code, double qty) {
    const double before = ProductNow(code).quantityOnHand;
    char text[32];
    std::snprintf(text, sizeof text, "%g", qty);
    ScreenRecorder keys(std::string("Enter Enter \"I\" Enter \"") + code + "\" Enter Enter \"R1\" Enter \"" + text +
                        "\" Enter \"2.00\" Enter \"6100\" Enter F10 Esc");
    EXPECT_EQ(InvTranRun(""), 0);
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
    EXPECT_NEAR(ProductNow(code).quantityOnHand, before + qty, 1e-9) << keys.All();
  }
  // The product deleted on its screen with F6.
  static void Deleted(const char* code) {
    const size_t before = All<TagProduct>(kProductFile).size();
    HookRecorder keys(std::string("\"") + code + "\" Enter F6 Enter Esc");
    ProductScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(All<TagProduct>(kProductFile).size(), before - 1) << keys.All();
  }
  // On the forms set-up screen, invoices (type I): numbers typed by hand
  // when byHand, and the last number used when given (never lowered here).
  static void InvoiceNumbers(bool byHand, int32_t last = -1) {
    std::string keys = std::string("\"I\" Enter Enter Enter \"") + (byHand ? "Y" : "N") + "\" Enter";
    if (last >= 0) keys += " \"" + std::to_string(last) + "\" Enter";
    ScreenRecorder typed(keys + " F10 Esc");
    EXPECT_EQ(EditFormSetup(), 0);
    TransInfoPref info{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
    EXPECT_EQ(info.entries[kDocumentTypeInvoice].numberingFlag, byHand ? 'Y' : 'N') << typed.All();
    if (last >= 0) {
      EXPECT_EQ(info.lastNumbers[kDocumentTypeInvoice], uint32_t(last)) << typed.All();
    }
  }
  // An invoice typed on its window for the customer, dated kDate unless
  // given (MMDDYY): the rows
  // (dockeys::Row) and F10 past the footer. The header as stored.
  static TagBiPoHeader TypedInvoice(const char* customer, const std::string& rows, const char* date = "031524") {
    return docsessiontest::TypedDocument(kDocInvoice, customer, rows, "", date);
  }
  // An invoice typed for the customer of the rows, marked posted, its
  // lines with it.
  TagBiPoHeader PostedInvoice(const char* customer, const std::string& rows, const char* date = "031524") {
    skipBooks_ = true;  // a document marked posted by hand has no posting behind it
    // Only a posting program outside this system marks an invoice posted.
    const TagBiPoHeader h = docsessiontest::MarkedPosted(TypedInvoice(customer, rows, date));
    FileHandle lines = company::Opened(kDocInvoiceLineFile);
    char key[nx::kMaxKeyLength] = {};
    TagBiPoDetail l{};
    for (int st = NxRead(nx::kOpGetFirst, lines.get(), key, &l, sizeof l); st == 0;
         st = NxRead(nx::kOpGetNext, lines.get(), key, &l, sizeof l))
      if (std::memcmp(l.DocNumber, h.docNumber, sizeof l.DocNumber) == 0) {
        l.PostedFlag = 'Y';
        EXPECT_EQ(NxWrite(nx::kOpUpdate, lines.get(), nullptr, &l, sizeof l), 0);
      }
    return h;
  }
  // The back-order run over the posted invoices: the back orders it made.
  static int BackOrdersMade() {
    FileHandle headers = company::Opened(kDocInvoiceHeaderFile);
    FileHandle lines = company::Opened(kDocInvoiceLineFile);
    FileHandle backOrders = company::Opened(kBackOrderFile);
    int made = -1;
    EXPECT_EQ(BackOrdersMake(headers.get(), lines.get(), backOrders.get(), &made), 0);
    return made;
  }
  // Invoices on file now that were not in before.
  static std::vector<TagBiPoHeader> InvoicesSince(const std::vector<TagBiPoHeader>& before) {
    std::vector<TagBiPoHeader> out;
    for (const TagBiPoHeader& h : Invoices()) {
      bool old = false;
      for (const TagBiPoHeader& b : before) old = old || std::memcmp(b.docNumber, h.docNumber, sizeof h.docNumber) == 0;
      if (!old) out.push_back(h);
    }
    return out;
  }
  // The lines of the invoices.
  static std::vector<TagBiPoDetail> LinesOf(const std::vector<TagBiPoHeader>& invoices) {
    std::vector<TagBiPoDetail> out;
    for (const TagBiPoDetail& l : Lines())
      for (const TagBiPoHeader& h : invoices)
        if (std::memcmp(l.DocNumber, h.docNumber, sizeof l.DocNumber) == 0) out.push_back(l);
    return out;
  }

  static TagProduct ProductNow(const char* code) {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (Trim(p.code, sizeof p.code) == code) return p;
    return {};
  }
  static std::vector<TagBiPoHeader> Invoices() { return All<TagBiPoHeader>(kDocInvoiceHeaderFile); }
  static std::vector<TagBiPoDetail> Lines() { return All<TagBiPoDetail>(kDocInvoiceLineFile); }

  FileSet handles_;
};

}  // namespace invoicingtest
