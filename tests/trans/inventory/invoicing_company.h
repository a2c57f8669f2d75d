// A ledger company that writes sales invoices: the files an invoice reads
// and writes, the numbers, periods and index preferences, terms NET, tax
// EXEMP and the default message THX; customers typed on their screen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builders.h"
#include "core/datafiletable.h"
#include "core/filesets.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "glcompany.h"
#include "mastertyped.h"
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
  // The invoicing files and codes, the fixture's own files (more) besides;
  // the terms carry termsDescription.
  void InvoicingSetUp(std::initializer_list<int> more, const char* termsDescription) {
    GLCompany::SetUp();
    if (HasFatalFailure()) return;
    Create(more);
    Create({kTaxFile, kTermsFile, kMessageCodeFile, kSalesPersonFile, kServiceFile, kAltAddressFile, kPriceBreakFile,
            kOIFileReceivables, KyOIHeader::GetHdrFileId(kOIFileReceivables), kDocInvoiceHeaderFile,
            kDocInvoiceLineFile, kProductFile, kFileGnrl, kAuditFile});
    // What the customer screen reads besides.
    Create({kShipViaFile, kCustAddressFile, kUDFCustomerFile, kCustHistoryFile, kCustHistorySummaryFile});
    TransInfoPref numbers{};
    std::memcpy(numbers.key, kPrefKeyTransInfo, sizeof numbers.key);
    PutPref(kPrefKeyTransInfo, &numbers, sizeof numbers);
    Periods();
    IndexValuesRec ids{};
    std::memcpy(ids.key, kPrefKeyIndexValues, sizeof ids.key);
    PutPref(kPrefKeyIndexValues, &ids, sizeof ids);
    // The codes typed on their screens by a supervisor; EXEMP books its
    // nothing to an expense account.
    SharedStateGet()->accessLevel = kAccessSupervisor;
    mastertyped::Terms("NET", termsDescription, 30);
    mastertyped::Tax("EXEMP", "6000", "0");
    mastertyped::Message("THX", "Thank you", 'Y');
  }
  void TearDown() override {
    NxFaultClear();
    handles_.Close();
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

  // Twelve monthly periods of 2024, March the current one.
  static void Periods() {
    PeriodsRec p = gnrlfile::TwelvePeriods(2024, 3);
    PutPref(kPrefKeyPeriods, &p, sizeof p);
  }
  // Inserts the record, or replaces the one of its key (its first 11 bytes).
  static void Upsert(int file, void* record, int size) {
    FileHandle h = company::Opened(file);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, record, 11);
    std::vector<char> old(size);
    if (NxRead(nx::kOpGetEqual, h.get(), key, old.data(), size) == 0)
      EXPECT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, record, size), 0);
    else
      EXPECT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, record, size), 0);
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
