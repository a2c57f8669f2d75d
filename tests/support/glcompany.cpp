#include "glcompany.h"

#include <tuple>

#include "bookscheck.h"
#include "builders.h"
#include "core/sharedstate.h"
#include "core/udflabels.h"
#include "core/users.h"
#include "mastertyped.h"
#include "filenew.h"
#include "panelkit/util.h"
#include "records/interfacepref_record.h"
#include "settingstyped.h"

namespace gltest {

std::string Pad(const char* text, int width) {
  char out[64];
  PkTextPadCopy(out, text, width);
  return out;
}

std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "{" << l.account << " " << l.side << " " << l.amount << "}";
}

void GLCompany::SetUp() {
  CompanyFolder::SetUp();
  if (HasFatalFailure()) return;
  // Every company file and the preference records a new company starts with
  // (its counters and periods of 2024 among them).
  const int32_t today = PkProgramDate();
  PkProgramDateSet(20240315);
  filenew::Made(dir_, "GL Test Company");
  PkProgramDateSet(today);
  if (HasFatalFailure()) return;
  Create({1, 3, 4, 6, 7, 12, 17, 18, 22, 23, 26, 27, 29, 31, 32, 37, 41, 43, 52, 58, 66});
  // What the customer and vendor screens read, and the audit trail their
  // saves are entered in.
  Create({kTermsFile, kMessageCodeFile, kShipViaFile, kSalesPersonFile, kOIFileReceivables, kOIFilePayables,
          kCustHistoryFile, kCustHistorySummaryFile, kVendHistoryFile, kVendHistorySummaryFile, kCustAddressFile,
          kVendAddressFile, kUDFCustomerFile, kUDFVendorFile, kAuditFile});
  // The label settings are read from this company, as opening it arranges.
  CKyUDFSMngr::ResetForTests();
  CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  const int32_t level = SharedStateGet()->accessLevel;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  // The chart typed on the account screen: detail accounts of level 1 (1000
  // the bank the interface's cash account must be), two group accounts.
  std::vector<mastertyped::ChartRow> chart;
  for (const char* a : {"1000", "1010", "1200", "1210", "1300", "2000", "2010", "4000", "4100", "4900", "5000",
                        "5900", "6000", "6100", "4000AB", "5000AB", "4100AB"})
    chart.push_back({.number = a, .bank = std::strcmp(a, "1000") == 0});
  chart.push_back({.number = "1900", .cls = "G"});
  chart.push_back({.number = "4100XY", .cls = "G"});
  mastertyped::Chart(chart);
  settingstyped::LedgerInterface();
  settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
  // C1 and V2 typed on their screens by a supervisor, on the open-item
  // method with the terms and tax code it asks for.
  mastertyped::Terms("N30", "Net 30 days", 30);
  mastertyped::Tax("T0", "6000", "0");
  for (const auto& [customer, code, account] :
       {std::tuple{true, "C1", "1210"}, std::tuple{false, "V2", "2010"}}) {
    mastertyped::Party(customer, code,
                       {{kCVFieldName, code},
                        {customer ? kCFieldControlAcct : kVFieldControlAcct, account},
                        {customer ? kCFieldTax : kVFieldTax, "T0"},
                        {customer ? kCFieldTerms : kVFieldTerms, "N30"}});
  }
  SharedStateGet()->accessLevel = level;
  // C2 and V1 typed as the others, their control account then blanked as
  // only older files bring it.
  Party(kCustomerFile, "C2", "");
  Party(kVendorFile, "V1", "");
}

void GLCompany::TearDown() {
  NxFaultClear();
  if (!skipBooks_ && !HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
  CompanyFolder::TearDown();
}

void GLCompany::SetOnLineOption(char flag) { settingstyped::Options({{kSysOptGLOnLine, flag}}); }

void GLCompany::Party(int file, const char* code, const char* account, const char* second) {
  const bool customer = file == kCustomerFile;
  std::vector<mastertyped::Typed> typed = {{kCVFieldName, code},
                                           {customer ? kCFieldControlAcct : kVFieldControlAcct,
                                            *account ? account : (customer ? "1200" : "2000")},
                                           {customer ? kCFieldTax : kVFieldTax, "T0"},
                                           {customer ? kCFieldTerms : kVFieldTerms, "N30"}};
  if (*second) typed.push_back({kVFieldSecondAcct, second});
  const int32_t level = SharedStateGet()->accessLevel;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  mastertyped::Party(customer, code, typed);
  SharedStateGet()->accessLevel = level;
  if (*account) return;
  // An older file's party: the screens refuse a blank control account.
  FileHandle h = company::Opened(file);
  char key[nx::kMaxKeyLength] = {};
  CustVendCodeForm(key, code);
  TagCustVend p{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0) << code;
  std::memset(p.controlAccount, 0, sizeof p.controlAccount);
  ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0) << code;
}

TagCashHeader GLCompany::Cash(const char* number, char mode, char payee, char source, const char* party,
                              double amount, double discount) {
  TagCashHeader h{};
  PkTextPadCopy(h.transNumber, number, 10);
  PkTextRightJustify(h.transNumber, 10);
  PkTextPadCopy(h.bankAccount, "1000", 10);
  std::strcpy(h.checkNumber, "1044");
  if (*party) PkTextPadCopy(h.custVendCode, party, 10);
  h.kind = source == 'R' ? 'R' : 'P';
  h.checkMode = mode;
  h.payeeType = payee;
  h.source = source;
  h.posted = 'N';
  h.deleted = 'N';
  h.transDate = 20240315;
  h.amount = amount;
  h.discount = discount;
  std::strcpy(h.payee.name, "Acme Supplies");
  return h;
}

TagCashDetail GLCompany::CashLine(const TagCashHeader& h, int16_t n, const char* account, double amount) {
  TagCashDetail d{};
  std::memcpy(&d, &h, kCashKeySize);
  d.lineNumber = n;
  PkTextPadCopy(d.account, account, 10);
  d.kind = h.kind;
  d.source = h.source;
  d.amount = amount;
  return d;
}

TagBiPoHeader GLCompany::OlderFileInvoice(const char* number, const char* party, double amount) {
  if (All<TagProduct>(kProductFile).empty()) {
    // The product the older file's line names, typed on its screen.
    const int32_t level = SharedStateGet()->accessLevel;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    mastertyped::Product("P1", {{kProdFieldDescription, "P1"}});
    SharedStateGet()->accessLevel = level;
  }
  return build::PutDocument({.number = number, .party = party, .lines = {{.price = amount}}}).header;
}

std::vector<Line> GLCompany::GLLines(const TagGLHeader& header) {
  std::vector<Line> out;
  for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile))
    if (std::memcmp(d.journalCode, header.journalCode, kGLTranKeySize) == 0)
      out.push_back({std::string(d.account, strnlen(d.account, 10)), d.side, d.amount});
  return out;
}

}  // namespace gltest
