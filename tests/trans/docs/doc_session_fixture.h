// A company holding stored documents and a document session opened on one
// of them, as the header page leaves it: the kind's files, the periods, open
// items by record number, history open and an audit log.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builders.h"
#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/prefread.h"
#include "docs/doc_header.h"
#include "docs/doc_kinds.h"
#include "docs/doc_numbers.h"
#include "docs/doc_session.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "posting/openitems/histkeeping.h"
#include "posting/openitems/oiheader.h"
#include "records/acctnumber.h"
#include "records/audit_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"
#include "records/history_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "records/salesperson_record.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "storedforms.h"

namespace docsessiontest {


class DocSessionFixture : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kDocOrderHeaderFile, kDocOrderLineFile, kDocReceivingHeaderFile, kDocReceivingLineFile,
            kDocInvoiceHeaderFile, kDocInvoiceLineFile, kDocQuoteHeaderFile, kDocQuoteLineFile, kVendorFile,
            kCustomerFile, kOIFilePayables, kOIFileReceivables, KyOIHeader::GetHdrFileId(kOIFilePayables),
            KyOIHeader::GetHdrFileId(kOIFileReceivables), kPurchaseCodeFile, kBillingCodeFile, kMessageCodeFile,
            kProductFile, kServiceFile, kPriceBreakFile, kTermsFile, kTaxFile, kAltAddressFile, kVendAddressFile,
            kCustAddressFile, kSalesPersonFile, kSerialDetailFile, kMasterItemFile, kWeightUnitFile, kAcctFile,
            kAuditFile, kCustHistoryFile, kCustHistorySummaryFile, kVendHistoryFile, kVendHistorySummaryFile,
            kGLHeaderFile, kGLLineFile, kJournalFile, kCheckRegFile});
    SystemOptions({{kSysOptGLOnLine, 'Y'},
                   {kSysOptCheckRegisterOnLine, 'Y'},
                   {kSysOptCostingMethod, 'A'},
                   {kSysOptSalesPersonTotals, 'Y'},
                   {kSysOptCustomerHistory, 'Y'},
                   {kSysOptVendorHistory, 'Y'}});
    Security(true);
    EntryPrefs("");
    InterfacePref iface{};
    std::memcpy(iface.key, kPrefKeyInterface, sizeof iface.key);
    iface.departmentMode = 'N';
    const struct {
      int slot;
      const char* account;
    } slots[] = {{kIfaceCash, "1010"},          {kIfaceReceivables, "1200"}, {kIfacePayables, "2000"},
                 {kIfaceInventory, "1300"},     {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                 {kIfaceSalesReturns, "4100"}, {kIfaceFreight, "4500"}};
    for (const auto& s : slots) PkTextPadCopy(iface.accounts[s.slot], s.account, 10);
    PutPref(kPrefKeyInterface, &iface, sizeof iface);
    PeriodsRec periods = gnrlfile::TwelvePeriods(2024);
    PutPref(kPrefKeyPeriods, &periods, sizeof periods);
    for (const char* a : {"1010", "1200", "1300", "2000", "2300", "4000", "4100", "4500", "5000"})
      Insert(kAcctFile, build::Account(a, "", '1', kAcctTypeAsset, 'D'));
    build::PutCustomer({.code = "C1", .controlAccount = "1200"});
    build::PutVendor({.code = "V1", .controlAccount = "2000"});
    TagProduct p = build::ProductRecord({.code = "P1", .cost = 300.0});
    Insert(kProductFile, p);
    TagTax t{};
    TaxCodeForm(t.code, "T5");
    t.billingRate = t.purchaseRate = 5;
    AcctNumberPut(t.billing[0].account, "2300");
    t.billing[0].rate = 5;
    AcctNumberPut(t.purchase.account, "2300");
    t.purchase.rate = 5;
    t.freightTaxable = 'N';
    Insert(kTaxFile, t);
  }
  void TearDown() override {
    if (open_) Close();
    NxFaultClear();
    storedforms::ExpectStoredForms(dir_);
    CompanyFolder::TearDown();
  }

  // The invoice of the list: subtotal 500.00, tax 5 % 25.00, freight 10.00,
  // an advance of 100.00 paid into 1010.
  build::Document Invoice() {
    build::Document d = build::DocumentRecords({.kind = kDocInvoice, .number = "1001", .party = "C1",
                                               .lines = {{.item = "P1", .qty = 1, .price = 500}}});
    TagBiPoHeader& h = d.header;
    TaxCodeForm(h.tax1.code, "T5");
    h.tax1.rate = 5;
    h.tax1.taxable = 500;
    h.tax1.amount = 25;
    h.subtotal = 500;
    h.freight = 10;
    h.advPayment = 100;
    h.taxableTotal1 = 500;
    SalesPersonCodeForm(h.salesPerson, "S1");
    AcctNumberPut(h.advBankAcct, "1010");
    std::strcpy(h.advCheckNo, "     778");
    std::strcpy(h.advRef, "ADV1");
    h.posted = 'N';
    return d;
  }
  void Store(const build::Document& d, int kind = kDocInvoice) {
    Insert(DocKindInfoOf(kind)->headerFile, d.header);
    for (const TagBiPoDetail& l : d.lines) Insert(DocKindInfoOf(kind)->lineFile, l);
  }

  // A session of the kind holding the stored document, read as the header
  // page reads it.
  void Open(int kind, const TagBiPoHeader& stored) {
    w_ = std::make_unique<DocWindow>();
    w_->form.controller = w_.get();
    DocSession& s = w_->session;
    s.kind = kind;
    log_ = std::make_unique<AuditLog>();
    s.log = log_.get();
    s.auditEntity = DocKindInfoOf(kind)->auditEntity;
    s.auditOp = nx::kOpUpdate;
    ASSERT_TRUE(DocFileSetOpen(kind, &s.files));
    ASSERT_EQ(PrefRead(s.files[kDocSlotGnrl], &s.periods), 0);
    NxSetDefaults(s.files[kDocSlotOpenItems], 3, 0);
    HistOpen(DocKindIsPurchase(kind) ? kHistKindPurchasing : kHistKindBilling);
    open_ = true;
    Reload(stored);
  }
  void Reload(const TagBiPoHeader& stored) {
    DocSession& s = w_->session;
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &stored, kBiPoHeaderKeySize);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, s.files[kDocSlotHeader], key, &s.header, sizeof s.header), 0);
    s.existingLoaded = 1;
  }
  // The stored document opened as the header page opens a number typed:
  // what the page takes from it reaches the session as it does there.
  void OpenAsThePage(int kind, const TagBiPoHeader& stored) {
    Open(kind, stored);
    page_ = std::make_unique<DocHeaderState>();
    DocHeaderLayout(kind, page_->fields);
    w_->headerPage = page_.get();
    const int32_t opened = DocOpenStored(&w_->form, false);
    w_->headerPage = nullptr;
    ASSERT_NE(opened, kPkStay);
  }
  void Close() {
    HistClose();
    w_->session.files.Close();
    log_.reset();
    open_ = false;
  }
  int32_t Save(int32_t key = kPkKeyF10) {
    w_->session.footerKey = key;
    w_->session.footerField = 0;
    w_->session.footerTax = w_->session.header.tax1.amount;
    return DocSavePost(&w_->form);
  }
  TagBiPoHeader OnFile(const TagBiPoHeader& h, int kind = kDocInvoice) {
    return ReadBack<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile, &h, kBiPoHeaderKeySize);
  }
  DocSession& S() { return w_->session; }

  std::vector<std::vector<char>> Snapshot() {
    std::vector<std::vector<char>> out;
    auto add = [&](auto records) {
      std::vector<char> bytes;
      for (const auto& r : records) bytes.insert(bytes.end(), (const char*)&r, (const char*)&r + sizeof r);
      out.push_back(bytes);
    };
    add(All<TagBiPoHeader>(kDocInvoiceHeaderFile));
    add(All<TagOpenInvoice>(kOIFileReceivables));
    add(All<TagOpenInvoiceHdr>(KyOIHeader::GetHdrFileId(kOIFileReceivables)));
    add(All<TagHistDetail>(kCustHistoryFile));
    add(All<SalesPersonRec>(kSalesPersonFile));
    add(All<AuditEntry>(kAuditFile));
    add(All<TagCheckRegister>(kCheckRegFile));
    add(All<TagGLHeader>(kGLHeaderFile));
    return out;
  }

  std::unique_ptr<AuditLog> log_;
  std::unique_ptr<DocWindow> w_;
  std::unique_ptr<DocHeaderState> page_;
  bool open_ = false;
};

}  // namespace docsessiontest
