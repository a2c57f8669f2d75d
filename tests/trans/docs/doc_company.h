// A company holding every file of the document window, its company record,
// system options, interface accounts and the twelve periods of 2024, for the
// tests of the header page.
#pragma once
#include <cstring>
#include <vector>

#include "builders.h"
#include "company.h"
#include "core/datafiletable.h"
#include "core/users.h"
#include "corefiles.h"
#include "docs/doc_kinds.h"
#include "gnrlfile.h"
#include "mastertyped.h"
#include "panelkit/text.h"
#include "records/companypref_record.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"
#include "storedforms.h"

// The documents company's chart, typed in one run of the account screen (any
// extra rows after it), and the interface accounts on it.
inline std::vector<TagAccount> DocChartTyped(std::vector<mastertyped::DetailAccount> extra = {}) {
  std::vector<mastertyped::DetailAccount> chart = {{"1010", "Cash in bank", "A"},   {"1200", "Receivables", "A"},
                                                   {"1300", "Inventory", "A"},      {"2000", "Payables", "L"},
                                                   {"2300", "Sales tax", "L"},      {"4000", "Sales", "R"},
                                                   {"4100", "Sales returns", "R"},  {"4500", "Freight", "R"}};
  chart.insert(chart.end(), extra.begin(), extra.end());
  chart.push_back({"5000", "Cost of sales", "E"});
  return mastertyped::Accounts(chart);
}
inline void DocInterfaceAccounts() {
  company::CompanyFolder::InterfaceAccounts({{kIfaceCash, "1010"},
                                            {kIfaceReceivables, "1200"},
                                            {kIfacePayables, "2000"},
                                            {kIfaceInventory, "1300"},
                                            {kIfaceCostOfSales, "5000"},
                                            {kIfaceSales, "4000"},
                                            {kIfaceSalesReturns, "4100"},
                                            {kIfaceFreight, "4500"}});
}

class DocCompany : public company::CompanyFolder {
 protected:
  // periods: the periods record to keep (TwelvePeriods(2024) when none).
  void DocSetUp(const PeriodsRec* periods = nullptr) {
    CompanyFolder::SetUp();
    Create({kDocOrderHeaderFile, kDocOrderLineFile, kDocReceivingHeaderFile, kDocReceivingLineFile,
            kDocInvoiceHeaderFile, kDocInvoiceLineFile, kDocRecurringHeaderFile, kDocRecurringLineFile,
            kDocQuoteHeaderFile, kDocQuoteLineFile, kVendorFile, kCustomerFile, kOIFilePayables, kOIFileReceivables,
            kPurchaseCodeFile, kBillingCodeFile, kMessageCodeFile, kProductFile, kServiceFile, kPriceBreakFile,
            kTermsFile, kTaxFile, kAltAddressFile, kVendAddressFile, kCustAddressFile, kSalesPersonFile,
            kSerialDetailFile, kMasterItemFile, kWeightUnitFile, kAcctFile, kPhysicalCountFile,
            kAssemblyHeaderFile, kAuditFile, kCustHistoryFile, kCustHistorySummaryFile, kVendHistoryFile,
            kVendHistorySummaryFile, kUserFile, kUserWarehouseFile});
    CompanyRec company{};
    std::memcpy(company.key, kPrefKeyCompany, sizeof company.key);
    Put(company);
    SystemOptions({});
    InterfacePref iface{};
    std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
    iface.departmentMode = 'N';
    for (int slot = 0; slot <= 6; ++slot) PkTextPadCopy(iface.accounts[slot], "1000", 10);
    Put(iface);
    Put(periods ? *periods : gnrlfile::TwelvePeriods(2024));
    SignedOnAs(kAccessSupervisor, nullptr);
    corefiles::Reports().clear();
  }
  // What the screens wrote is kept in the forms it is looked up by.
  void TearDown() override {
    storedforms::ExpectStoredForms(dir_);
    CompanyFolder::TearDown();
  }

  // A stored document of the kind for the party, dated, its lines numbered
  // five apart.
  static TagBiPoHeader DocStoreDated(int kind, const char* number, const char* party, int32_t date,
                                     std::vector<build::DocLine> lines, char deleted = 'N') {
    build::Document d = build::DocumentRecords({.kind = kind, .number = number, .party = party, .lines = lines});
    d.header.docDate = date;
    d.header.deleted = deleted;
    Insert(DocKindInfoOf(kind)->headerFile, d.header);
    for (TagBiPoDetail& l : d.lines) {
      l.LineNo = static_cast<int16_t>(l.LineNo * 5);
      Insert(DocKindInfoOf(kind)->lineFile, l);
    }
    return d.header;
  }
};
