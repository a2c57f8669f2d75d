// A company holding stored documents and a document session opened on one
// of them, as the header page leaves it: the kind's files, the periods, open
// items by record number, history open and an audit log.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bookscheck.h"
#include "builders.h"
#include "company.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/prefread.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/users.h"
#include "maint/custvend/creditcheck.h"
#include "doc_company.h"
#include "doc_keys.h"
#include "filenew.h"
#include "settingstyped.h"
#include "syspreftyped.h"
#include "docs/doc_header.h"
#include "docs/doc_lines.h"
#include "docs/doc_kinds.h"
#include "docs/doc_numbers.h"
#include "docs/doc_session.h"
#include "gnrlfile.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/openitems/histkeeping.h"
#include "posting/documents/salesterms.h"
#include "posting/openitems/oiheader.h"
#include "promosaved.h"
#include "records/account_record.h"
#include "records/acctnumber.h"
#include "records/audit_record.h"
#include "records/checkreg_record.h"
#include "records/companypref_record.h"
#include "records/gltran_record.h"
#include "records/history_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/product_record.h"
#include "records/promo_record.h"
#include "records/salesperson_record.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "settings/companyinfo.h"
#include "settings/systemdate.h"
#include "storedforms.h"

namespace docsessiontest {

using dockeys::DocKeys;

// A recurring invoice typed on its window for the party: its header takes
// no number (the invoice counter gives it under either numbering), date, tax
// or terms (the party brings the rest), F10 on the header stores it, the
// rows' keys, then F10 on the lines writes its totals back, for the window
// has no footer. The header as stored.
inline TagBiPoHeader TypedRecurring(const char* party, const std::string& rows) {
  DocKeys keys(std::string("Enter \"") + party + "\" Enter F10 " + rows + " F10 Esc Esc");
  TagBiPoHeader h{};
  keys.probe = [&](int, TagForm* form) {
    if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
  };
  EXPECT_EQ(DocEntrySession(kDocRecurringInvoice, {}), 1);
  EXPECT_NE(h.docNumber[0], '\0') << keys.All();
  EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
  const TagBiPoHeader stored =
      company::CompanyFolder::ReadBack<TagBiPoHeader>(kDocRecurringHeaderFile, &h, kBiPoHeaderKeySize);
  char code[sizeof stored.custVendCode] = {};
  CustVendCodeForm(code, party);
  EXPECT_EQ(std::memcmp(stored.custVendCode, code, sizeof code), 0) << keys.All();
  return stored;
}


// A new document of the kind typed on its window: the next number, the
// date (MMDDYY), the party, whose tax, terms and salesperson follow it,
// the rows' keys, F10 to the footer, the footer's keys and F10 to save.
// The header as stored.
inline TagBiPoHeader TypedDocument(int kind, const char* party, const std::string& rows,
                                   const std::string& footer = "", const char* date = "011524") {
  DocKeys keys(std::string("Enter \"") + date + "\" Enter \"" + party + "\" Enter F10 " + rows + " F10 " + footer +
               " F10 Esc Esc");
  TagBiPoHeader h{};
  keys.probe = [&](int, TagForm* form) {
    if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
  };
  EXPECT_EQ(DocEntrySession(kind, {}), 1);
  const TagBiPoHeader stored =
      company::CompanyFolder::ReadBack<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile, &h, kBiPoHeaderKeySize);
  EXPECT_NE(stored.docNumber[0], '\0') << keys.All();
  EXPECT_EQ(keys.All().find("rror"), std::string::npos) << keys.All();
  return stored;
}

// The stored document marked posted, as the conversion of older files
// carries one: no program run of this system leaves one so.
inline TagBiPoHeader MarkedPosted(TagBiPoHeader h, int kind = kDocInvoice) {
  FileHandle headers = company::Opened(DocKindInfoOf(kind)->headerFile);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &h, kBiPoHeaderKeySize);
  EXPECT_EQ(NxRead(nx::kOpGetEqual, headers.get(), key, &h, sizeof h), 0);
  h.posted = 'Y';
  EXPECT_EQ(NxWrite(nx::kOpUpdate, headers.get(), nullptr, &h, sizeof h), 0);
  return h;
}

// Types the keys before, then Enter until the header's cursor stands on the
// party's reference, then the keys after.
class ToReference : public FormProbe {
 public:
  ToReference(const std::string& before, const std::string& after) : FormProbe(""), after_(after) {
    EXPECT_TRUE(Feed(before)) << Error();
  }
  int32_t ReadKey() override {
    if (KeysLeft() == 0 && !reached_) {
      TagForm* form = PkFormCurrent();
      if (form && PkFieldCurrent(form) == kHfYourRef) {
        reached_ = true;
        EXPECT_TRUE(Feed(after_)) << Error();
      } else if (++enters_ > kHfSalesPerson) {
        ADD_FAILURE() << "the cursor never reached the reference";
        reached_ = true;
      } else {
        Feed("Enter");
      }
    }
    return FormProbe::ReadKey();
  }

 private:
  std::string after_;
  bool reached_ = false;
  int enters_ = 0;
};

class DocSessionFixture : public company::CompanyFolder {
 protected:
  // The fixture's system options typed on System Preferences (ledger and
  // register on line, average cost, salesperson totals, customer and vendor
  // history); the credit limit and past-due checks ('N', 'W' or 'E') and
  // the override as given, or as they stand.
  void SessionOptions(char limit = 0, char pastDue = 0, char override = 0) {
    std::vector<syspreftyped::Option> options{{kSysOptGLOnLine, 'Y'},          {kSysOptCheckRegisterOnLine, 'Y'},
                                              {kSysOptCostingMethod, 'A'},     {kSysOptSalesPersonTotals, 'Y'},
                                              {kSysOptCustomerHistory, 'Y'},   {kSysOptVendorHistory, 'Y'}};
    if (limit) options.push_back({kSysOptCreditLimitCheck, limit});
    if (pastDue) options.push_back({kSysOptPastDueCheck, pastDue});
    if (override) options.push_back({kSysOptCreditOverride, override});
    syspreftyped::Change(options);
  }
  // The ledger and register switched off line: the removal runs leave a
  // document's on-line GL transaction and register entry behind.
  void OffLineOptions() { syspreftyped::Change({{kSysOptGLOnLine, 'N'}, {kSysOptCheckRegisterOnLine, 'N'}}); }
  // The program date the company is made on (YYYYMMDD): its year's
  // periods, its month current.
  virtual int32_t CompanyDate() const { return 20240115; }
  // A company made by File > New on the company date (numbers from the
  // counters); its month made current, the chart, the bank account, the
  // interface accounts, the options and security typed on their screens,
  // then the masters the documents name.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(CompanyDate());
    filenew::Made(dir_, "Documents Test Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    settingstyped::CurrentPeriod(CompanyDate() / 100 % 100);
    const std::vector<TagAccount> accounts = DocChartTyped();
    ASSERT_EQ(accounts.back().accountType, kAcctTypeExpense);
    ASSERT_EQ(accounts.back().accountClass, kAcctClassDetail);
    const TagAccount bank = mastertyped::BankAccount("1010", 778);
    ASSERT_EQ(bank.bankFlag, 'Y');
    ASSERT_EQ(bank.nextCheckNumber, 778);
    DocInterfaceTyped();
    SessionOptions();
    settingstyped::SecurityOn();
    if (HasFatalFailure()) return;
    mastertyped::Terms("N30", "", 30);
    DocSalesPersonTyped("S1", "S1");
    const TagProduct p1 = mastertyped::Product("P1", {{kProdFieldDescription, "Item P1"},
                                                      {kProdFieldStandardCost, "300"},
                                                      {kProdFieldAverageCost, "300"},
                                                      {kProdFieldLastCost, "300"}});
    ASSERT_DOUBLE_EQ(p1.averageCost, 300);
    // A service needs no stock: its documents move no quantities.
    const ServiceRec service =
        mastertyped::Service("SRV", {{kServFieldDescription, "Labour"}, {kServFieldPrice, "500"}});
    ASSERT_DOUBLE_EQ(service.retailPrice, 500);
    ASSERT_EQ(service.taxableFlag, 'Y');
    mastertyped::Tax("T5", "2300", "5", "5");
    const TagCustVend c1 = mastertyped::Customer("C1", {{kCVFieldName, "C1"},
                                                        {kCFieldControlAcct, "1200"},
                                                        {kCFieldTax, "T5"},
                                                        {kCFieldTerms, "N30"},
                                                        {kCFieldSalesPerson, "S1"}});
    ASSERT_EQ(c1.balanceMethod, kBalanceOpenItem);
    mastertyped::Vendor("V1", {{kCVFieldName, "V1"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T5"}, {kVFieldTerms, "N30"}});
  }
  void TearDown() override {
    g_fixture = nullptr;
    if (open_) Close();
    NxFaultClear();
    // Every walk leaves the books agreeing.
    if (!skipBooks_ && !HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    if (dateMoved_) {
      SharedStateGet()->startDate = savedDates_[0];
      SharedStateGet()->workingDate = savedDates_[1];
      PkProgramDateSet(savedDates_[2]);
    }
    PkProgramDateSet(0);
    storedforms::ExpectStoredForms(dir_);
    CompanyFolder::TearDown();
  }

  // The program date moved on the system date screen, as a user moves it
  // (MMDDYYYY); the session's dates are put back when the test ends.
  void ProgramDate(const char* date) {
    if (!dateMoved_) savedDates_ = {SharedStateGet()->startDate, SharedStateGet()->workingDate, PkProgramDate()};
    dateMoved_ = true;
    ScreenRecorder keys(std::string("\"") + date + "\" F10");
    EXPECT_EQ(EditSystemDate(0), kPkKeyF10) << keys.All();
  }

  static void CurrentPeriod(int n) { settingstyped::CurrentPeriod(n); }
  // The page proposes next for the kind (its last number typed on the forms
  // set-up screen).
  static void NumberNext(int kind, int32_t next) { DocNumberNextTyped(kind, next); }
  // The kind's window run on the keys, launched as given ("tranno='5'"):
  // the screens seen.
  static std::string Window(int kind, const std::string& launch, const std::string& keys) {
    DocKeys typed(keys);
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(launch.c_str())), 1);
    EXPECT_EQ(typed.All().find("rror"), std::string::npos) << typed.All();
    return typed.All();
  }
  static std::string Receipt(const std::string& order, int receipt) { return dockeys::Receipt(order, receipt); }
  static std::string Received(double qty) { return dockeys::Received(qty); }
  static std::string Number(const TagBiPoHeader& h) { return dockeys::Number(h); }
  static std::string Typed(const std::string& text) { return dockeys::Typed(text); }
  static std::string Row(const char* item, double qty, double price = -1) { return dockeys::Row(item, qty, price); }
  TagBiPoHeader Typed(int kind, const char* party, const std::string& rows, const std::string& footer = "",
                      const char* date = "011524") {
    return TypedDocument(kind, party, rows, footer, date);
  }
  // P9 (cost 300, price 500) typed, 20 received from V1 on 15 March 2024,
  // and promotion 1 of 2024 typed on its screen: P9 at 10 percent off (450)
  // for C2 alone.
  void PromotedP9ForC2() {
    Create({kPromoHeaderFile, kPromoDetailFile, kPromoCustomerFile});
    mastertyped::Product("P9", {{kProdFieldDescription, "Item P9"},
                                {kProdFieldStandardCost, "300"},
                                {kProdFieldAverageCost, "300"},
                                {kProdFieldLastCost, "300"},
                                {kProdFieldPrice, "500"}});
    Typed(kDocReceiving, "V1", Row("P9", 20, 300), "", "031524");
    promosaved::PromoForC2 typed;
    EditPromotionalPrice();
    const auto lines = All<PromoLineRec>(kPromoDetailFile);
    ASSERT_EQ(lines.size(), 1u) << typed.All();
    ASSERT_DOUBLE_EQ(lines[0].promoPrice, 450);
    ASSERT_EQ(All<PromoCustomerRec>(kPromoCustomerFile).size(), 1u) << typed.All();
  }
  TagBiPoHeader MarkedPosted(TagBiPoHeader h, int kind = kDocInvoice) {
    skipBooks_ = true;  // a document marked posted by hand has no posting behind it
    return docsessiontest::MarkedPosted(h, kind);
  }
  // The footer's keys of an invoice: the freight, past the tax the advance
  // and its reference.
  static std::string InvoiceFooter(double freight, double advance, const char* reference = "ADV1") {
    char f[32], a[32];
    std::snprintf(f, sizeof f, "%.2f", freight);
    std::snprintf(a, sizeof a, "%.2f", advance);
    return Typed(f) + " Enter Enter " + Typed(a) + " Enter" + (*reference ? std::string(" \"") + reference + "\" Enter" : "");
  }
  // The invoice of the list typed on its window for C1 (tax T5, terms N30,
  // salesperson S1), dated 15 January 2024 unless given: the service SRV at 500.00, tax 5 % 25.00,
  // freight 10.00, an advance of 100.00 paid into 1010 under ADV1.
  TagBiPoHeader TypedInvoice(double advance = 100, const char* date = "011524") {
    return Typed(kDocInvoice, "C1", Row("SRV", 1), InvoiceFooter(10, advance), date);
  }

  // The stored document opened on its window from its number, as a user
  // opens it, and the keys typed (F10 past the header and lines); where the
  // footer would run, at() runs with S() and Save() on the window's session,
  // then the window ends as after Esc. The screens seen.
  std::string OnWindow(int kind, const TagBiPoHeader& stored, const std::function<void()>& at,
                       const std::string& keys = "F10 F10") {
    g_fixture = this;
    headerVisits_ = 0;
    footerReached_ = false;
    at_ = at;
    std::string number(stored.docNumber, strnlen(stored.docNumber, sizeof stored.docNumber));
    number.erase(0, std::min(number.size(), number.find_first_not_of(' ')));
    const std::string launch = "tranno='" + number + "'";
    DocKeys typed(keys);
    DocEntryParts parts;
    parts.pages = &kHookedPages;
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(launch.c_str()), parts), 1);
    EXPECT_TRUE(footerReached_) << typed.All();
    at_ = nullptr;
    return typed.All();
  }
  // Reopens the stored document on its whole window and types the keys
  // after F10 on its header (head: other keys there). The screens seen.
  std::string Changed(int kind, const TagBiPoHeader& stored, const std::string& keys, const std::string& head = "F10") {
    std::string number(stored.docNumber, strnlen(stored.docNumber, sizeof stored.docNumber));
    number.erase(0, std::min(number.size(), number.find_first_not_of(' ')));
    const std::string launch = "tranno='" + number + "'";
    DocKeys typed(head + " " + keys + " Esc Esc");
    EXPECT_EQ(DocEntrySession(kind, DocLaunchParse(launch.c_str())), 1);
    EXPECT_EQ(typed.All().find("rror"), std::string::npos) << typed.All();
    return typed.All();
  }

  // A session of the kind with the window's files open, as the window
  // starts one; the page opens its document.
  void Open(int kind) {
    w_ = std::make_unique<DocWindow>();
    w_->form.controller = w_.get();
    DocSession& s = w_->session;
    s.kind = kind;
    log_ = std::make_unique<AuditLog>();
    s.log = log_.get();
    s.auditEntity = DocKindInfoOf(kind)->auditEntity;
    ASSERT_TRUE(DocFileSetOpen(kind, &s.files));
    ASSERT_EQ(PrefRead(s.files[kDocSlotGnrl], &s.periods), 0);
    NxSetDefaults(s.files[kDocSlotOpenItems], 3, 0);
    HistOpen(DocKindIsPurchase(kind) ? kHistKindPurchasing : kHistKindBilling);
    open_ = true;
  }
  void Close() {
    HistClose();
    w_->session.files.Close();
    log_.reset();
    open_ = false;
  }
  int32_t Save(int32_t key = kPkKeyF10) {
    DocWindow* w = hooked_ ? hooked_ : w_.get();
    w->session.footerKey = key;
    w->session.footerField = 0;
    w->session.footerTax = w->session.header.tax1.amount;
    return DocSavePost(&w->form);
  }
  TagBiPoHeader OnFile(const TagBiPoHeader& h, int kind = kDocInvoice) {
    return ReadBack<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile, &h, kBiPoHeaderKeySize);
  }
  DocSession& S() { return hooked_ ? hooked_->session : w_->session; }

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

  static inline DocSessionFixture* g_fixture = nullptr;
  static int32_t HookedHeader(TagForm* form) {
    return ++g_fixture->headerVisits_ > 1 ? kPkKeyEsc : DocHeaderPage(form);
  }
  static int32_t HookedFooter(TagForm* form) {
    g_fixture->footerReached_ = true;
    g_fixture->hooked_ = DocWindowOf(form);
    if (g_fixture->at_) g_fixture->at_();
    g_fixture->hooked_ = nullptr;
    return kPkKeyEsc;
  }
  static constexpr DocPages kHookedPages{&HookedHeader, &DocLinesPage, &HookedFooter};
  int headerVisits_ = 0;
  bool footerReached_ = false;
  std::function<void()> at_;
  DocWindow* hooked_ = nullptr;

  bool dateMoved_ = false;
  std::array<int32_t, 3> savedDates_{};
  bool skipBooks_ = false;  // a record planted or a routine run alone: no walk's books

  std::unique_ptr<AuditLog> log_;
  std::unique_ptr<DocWindow> w_;
  bool open_ = false;
};

}  // namespace docsessiontest
